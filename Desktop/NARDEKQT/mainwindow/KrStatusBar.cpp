#include "KrStatusBar.h"
#include "KrModelSheetControls.h"
#include "KrStatusText.h"
#include "KrProductStyle.h"
#include "KrQtProgressBar.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {
// The size-hint width of a label holding the text, in the label's font.
int statusBarLabelWidth(const QLabel* like, const QString& text)
{
    QLabel probe(text);
    probe.setFont(like->font());
    return probe.sizeHint().width();
}
} // namespace

CKrStatusBarImpl::CKrStatusBarImpl(QStatusBar* bar)
    : QObject(bar), m_bar(bar), m_text(new QLabel(bar)), m_coordinates(new QLabel(bar)), m_progress(new CKrQtProgressBar)
{
    setObjectName(QStringLiteral("CKrStatusBarImpl"));
    m_text->setObjectName(QStringLiteral("left_label"));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bar->addWidget(m_text, 1);
    m_statusText = new CKrStatusText(m_text, m_bar);
    // TODO(mainwindow): the drafting toggle groups, the annotation area and
    // the model and sheet buttons stand between the status text and the
    // coordinates.
    // TODO(mainwindow): the MODEL toggle stands in the second toggle group.
    m_modelSheet = new CKrModelSheetControls(m_bar);
    m_bar->addWidget(m_modelSheet->GetModelToggleButton(), 0);
    m_bar->addWidget(m_modelSheet->GetGroup3Widget(), 0);
    m_coordinates->setObjectName(QStringLiteral("right_label"));
    m_coordinates->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_coordinates->setMinimumWidth(statusBarLabelWidth(m_coordinates, CoordinatesSample()));
    m_bar->addPermanentWidget(m_coordinates, 1);

    CKrSystemServices* services = GetKrSystemServices();
    if (services && services->GetColorTheme() >= 2)
        m_progress->setStyleSheet(QStringLiteral("QProgressBar {    border: 1px solid black;    border-radius: 0px;"
                                                 "    color: white;    text-align: center;"
                                                 "    background: transparent;}"
                                                 "QProgressBar::chunk{    background-color: %1;}")
                                      .arg(KrProductStyle::GetQuorelColor(0).name()));
    m_progress->setRange(0, 100);
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_progress->setFocusPolicy(Qt::NoFocus);
    m_progress->setAlignment(Qt::AlignCenter);
    m_bar->addPermanentWidget(m_progress, 1);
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

CKrString CKrStatusBarImpl::GetText(bool left) const
{
    return CKrString(left ? m_text->text() : m_coordinates->text());
}

void CKrStatusBarImpl::SetText(const CKrString& text, bool left)
{
    const QString shown = text;
    if (left) {
        m_statusText->SetText(text);
        return;
    }
    // The read-out widens for a longer text and never narrows, so that the
    // bar does not jump while the cursor moves.
    const int width = statusBarLabelWidth(m_coordinates, shown);
    if (m_coordinates->width() < width)
        m_coordinates->setMinimumWidth(width);
    m_coordinates->setText(shown);
}

QWidget* CKrStatusBarImpl::GetWidget()
{
    return m_bar;
}

quintptr CKrStatusBarImpl::GetWindowId()
{
    return m_bar->winId();
}

void CKrStatusBarImpl::ShowModelSheetButtons(bool show)
{
    m_modelSheet->ShowModelSheetButtons(show);
}

void CKrStatusBarImpl::RefreshAfterSysVarChange(OdDbDatabase* database)
{
    if (!KrThreadUtils::IsMainThread())
        return;
    // TODO(mainwindow): the annotation scale text is refreshed first.
    m_statusText->RefreshAfterSysVarChange(database);
}

void CKrStatusBarImpl::SetMODELState(bool paperActive)
{
    m_modelSheet->SetMODELState(paperActive);
}

QLabel* CKrStatusBarImpl::GetLabel(int which)
{
    return which == 1 ? m_coordinates : nullptr;
}

void CKrStatusBarImpl::BeginProgress(const CKrString& caption)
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
    m_coordinates->hide();
    m_progress->reset();
    m_progress->show();
    window->setUpdatesEnabled(updates);
    SetText(caption, true);
}

void CKrStatusBarImpl::SetProgress(double percent)
{
    if (!KrThreadUtils::IsMainThread() || !m_progressOn)
        return;
    m_progress->setValue(int(qBound(0.0, percent, 100.0)));
}

void CKrStatusBarImpl::EndProgress()
{
    if (!KrThreadUtils::IsMainThread() || !m_startedWithInterface)
        return;
    QWidget* window = m_bar->window();
    const bool updates = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    m_progress->hide();
    m_coordinates->show();
    window->setUpdatesEnabled(updates);
    SetText(CKrString(QStringLiteral(" ")), true);
    SetText(CKrString(QStringLiteral(" ")), false);
    m_progressOn = false;
    m_startedWithInterface = false;
}
