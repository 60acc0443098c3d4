/*
 * Shows a progress window while the default application data is created, and holds the manager of
 * the process in one slot that owns it. The getter fills an empty slot with the dialog, and the
 * setter deletes the manager it replaces. The shown flag has to be on before Show and Step, which
 * otherwise return at once. Finish ends the sequence and deletes the object, so pointers to it
 * must not be used afterwards.
 */
#include "KrAppDataManager.h"
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplashScreen>
#include <QVBoxLayout>

namespace {
CKrAppDataManager*& instanceSlot()
{
    static CKrAppDataManager* instance = nullptr;
    return instance;
}
} // namespace

CKrAppDataManager* GetKrAppDataManager()
{
    CKrAppDataManager*& slot = instanceSlot();
    if (!slot)
        slot = new CKrAppDataManagerDlg;
    return slot;
}

void SetKrAppDataManager(CKrAppDataManager* manager)
{
    CKrAppDataManager*& slot = instanceSlot();
    // Setting the same manager again must not delete it, or the slot would keep a dangling
    // pointer.
    if (slot == manager)
        return;
    delete slot;
    slot = manager;
}

void CKrAppDataManager::RepaintSplash()
{
    if (m_splash)
        m_splash->repaint();
}

CKrAppDataManagerDlg::CKrAppDataManagerDlg()
{
    // Closing this window must not end the application when no other window is open yet.
    setAttribute(Qt::WA_QuitOnClose, false);
}

int CKrAppDataManagerDlg::GetProgressValue() const { return m_bar ? m_bar->value() : -1; }

void CKrAppDataManagerDlg::Show()
{
    if (!m_shown)
        return;
    if (!m_bar) {
        m_label = new QLabel(tr("Application data is being updated. This can take some time."), this);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_bar->setMinimumWidth(400);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
    }
    setWindowFlags(windowFlags() | Qt::SplashScreen);
    const QSize size = sizeHint();
    resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    }
    show();
    // Paints at once, without waiting for the event loop.
    repaint();
}

void CKrAppDataManagerDlg::Step()
{
    if (!m_shown)
        return;
    if (m_bar) {
        // Integer division: with 3 steps the bar shows 33, 66 and 99. A count of zero or less goes
        // straight to 100.
        const int step = m_stepCount > 0 ? 100 / m_stepCount : 100;
        m_bar->setValue(qMin(100, step * m_currentStep));
        m_bar->repaint();
    }
    ++m_currentStep;
}

void CKrAppDataManagerDlg::Finish()
{
    close();
    RepaintSplash();
    m_splash = nullptr;
    m_currentStep = 1;
    m_stepCount = 1;
    m_shown = false;
    // Emptied before the delete, so that the next GetKrAppDataManager call creates a new dialog.
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
    delete this;
}
