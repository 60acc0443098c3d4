#include "KrStatusBar.h"
#include "KrThreadUtils.h"
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

CKrStatusBarImpl::CKrStatusBarImpl(QStatusBar* bar)
    : QObject(bar), m_bar(bar), m_text(new QLabel(bar)), m_progress(new QProgressBar(bar))
{
    setObjectName(QStringLiteral("CKrStatusBarImpl"));
    m_bar->addWidget(m_text, 1);
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(200);
    m_bar->addPermanentWidget(m_progress);
    m_progress->hide();
}

CKrStatusBarImpl* CKrStatusBarImpl::ForMainWindow(QMainWindow* window)
{
    if (!window)
        return nullptr;
    QStatusBar* bar = window->statusBar();
    if (auto* existing = bar->findChild<CKrStatusBarImpl*>(QStringLiteral("CKrStatusBarImpl"), Qt::FindDirectChildrenOnly))
        return existing;
    return new CKrStatusBarImpl(bar);
}

QString CKrStatusBarImpl::GetStatusText() const
{
    return m_text->text();
}

void CKrStatusBarImpl::ProgressStart(const CKrString& message)
{
    if (!KrThreadUtils::IsMainThread())
        return;
    m_startedWithInterface = m_bar->isEnabled();
    m_progressOn = m_startedWithInterface;
    if (!m_progressOn)
        return;
    // Hold back repaints (the drawing views among them) while the widgets change.
    QWidget* window = m_bar->window();
    const bool updates = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    if (m_swapped)
        m_swapped->hide();
    m_progress->reset();
    m_progress->show();
    m_text->setText(message);
    window->setUpdatesEnabled(updates);
}

void CKrStatusBarImpl::ProgressSetValue(double percent)
{
    if (!KrThreadUtils::IsMainThread() || !m_progressOn)
        return;
    m_progress->setValue(int(qBound(0.0, percent, 100.0)));
}

void CKrStatusBarImpl::ProgressStop()
{
    if (!KrThreadUtils::IsMainThread() || !m_startedWithInterface)
        return;
    m_progress->hide();
    if (m_swapped)
        m_swapped->show();
    m_text->setText(QStringLiteral(" "));
    m_progressOn = false;
    m_startedWithInterface = false;
}
