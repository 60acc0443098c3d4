// Quit, user break, the interface lock and the ribbon frame.
#include "QtnRibbonBar.h"
#include "KrApplication.h"
#include "KrCloseRequest.h"
#include "KrHostAppServices.h"
#include "KrKitExtensions.h"
#include "KrMainFrame.h"
#include "KrUI.h"
#include "KrServicesParts.h"
#include "KrSystemServicesImpl.h"
#include "KrTestUtils.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QThread>
#include <QToolBar>

namespace {
int g_lockCount = 0;

// Refuses the close requests of the window it filters.
class CloseGuard : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};
} // namespace

void CKrSystemServicesImpl::Quit(int exitCode)
{
    OdSmartPtr<OdEditorImpl> editor(odedEditor());
    if (editor) {
        bool proceed = true;
        // beginQuit fires quitAborted itself when a reactor vetoes.
        CKrDbCoreExtension::StaticExecuteInMainThread([&] { proceed = editor->beginQuit(); });
        if (!proceed)
            return;
        CKrDbCoreExtension::StaticExecuteInMainThread([&] { editor->fire_quitWillStart(); });
    }
    // Ends the running event loops of the GUI thread. With none running
    // (a quit during start-up) the quitting flag alone tells main; exiting
    // then would leave Qt's quit request set and end every later loop,
    // modal dialogs included, at once.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        auto exitRunningLoops = [exitCode] {
            if (QThread::currentThread()->loopLevel() > 0)
                QCoreApplication::exit(exitCode);
        };
        if (QThread::currentThread() == app->thread())
            exitRunningLoops();
        else
            QMetaObject::invokeMethod(app, exitRunningLoops, Qt::QueuedConnection);
    }
    m_quitExitCode = exitCode;
    m_quitting = true;
    editor.release();
}

bool CKrSystemServicesImpl::UserBreak()
{
    if (m_userBreakPending) {
        m_userBreakPending = false;
        return true;
    }
    // A program that quits (a close signal taken while the poll let the
    // events run), or a close signal that the event loop has not taken up
    // yet (the work that asks may never let it run), stops the work that
    // asks.
    return m_quitting || KrIsCloseRequested() || m_odaServices.PollUserBreak() || m_quitting;
}

int CKrSystemServicesImpl::GetUserInterfaceLockCount()
{
    return g_lockCount;
}

void CKrSystemServicesImpl::DisableUserInterface(bool disable, bool includeCommandWindow, bool /*includeFileTabs*/,
                                                 bool /*includeFramePanel*/)
{
    if (!disable) {
        if (g_lockCount == 0)
            return; // an unmatched enable
        --g_lockCount;
    }
    if (g_lockCount == 0)
        LockUserInterface(disable, includeCommandWindow);
    if (disable)
        ++g_lockCount;
}

void CKrSystemServicesImpl::LockUserInterface(bool disable, bool includeCommandWindow)
{
    QMainWindow* window = MainWindow();
    if (!window)
        return;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        QWidget* inner = dock->widget();
        if (inner && inner->property("KR_NO_RECORDING").isValid())
            continue;
        if (dock->objectName().compare(QLatin1String("CommandWindow"), Qt::CaseInsensitive) == 0) {
            if (includeCommandWindow && inner)
                inner->setDisabled(disable);
            continue;
        }
        dock->setDisabled(disable);
    }
    if (QWidget* central = window->centralWidget())
        central->setContextMenuPolicy(disable ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    if (m_ui)
        for (QToolBar* toolBar : m_ui->GetToolBars())
            toolBar->setDisabled(disable);
    QWidget* menuBar = qobject_cast<QMenuBar*>(window->menuWidget());
    if (!menuBar && m_ui)
        menuBar = m_ui->GetClassicMenuBar();
    if (menuBar)
        menuBar->setDisabled(disable);
    const CKrHostAppServices* host = GetHostAppServices();
    if (QWidget* ribbon = m_ui ? m_ui->GetRibbonBar() : nullptr)
        if (!host || !(host->getDEBUGMODE() & 0x40000000))
            ribbon->setDisabled(disable);
    // The close entry: close requests are refused while locked.
    if (disable) {
        m_parts->closeGuard = std::make_unique<CloseGuard>();
        window->installEventFilter(m_parts->closeGuard.get());
    } else {
        m_parts->closeGuard.reset();
    }
}

void CKrSystemServicesImpl::UpdateRibbonFrame(bool enable)
{
    if (!CKrTestUtils::IsGUIEnabled())
        return;
    QMainWindow* window = MainWindow();
    if (!window || !m_ui || !m_ribbonUI)
        return;
    CKrRibbonBar* ribbon = m_ribbonUI->AsRibbonBar(m_ui->GetRibbonBar());
    if (!ribbon || ribbon->GetWidget()->window() != window) {
        // The classic menu widget leaves the window and stays with the UI manager.
        if (QWidget* classic = window->menuWidget()) {
            window->layout()->setMenuBar(nullptr);
            classic->setParent(nullptr);
            m_ui->SetClassicMenuBar(classic);
        }
        ribbon = m_ribbonUI->CreateRibbonBar(window);
        m_ui->SetRibbonBar(ribbon->GetWidget());
        // The kit's bar is the window's menu bar.
        auto* ribbonWindow = qobject_cast<Qtitan::RibbonMainWindow*>(window);
        auto* kitBar = qobject_cast<Qtitan::RibbonBar*>(ribbon->GetWidget());
        if (ribbonWindow && kitBar)
            ribbonWindow->setRibbonBar(kitBar);
        else
            window->setMenuWidget(ribbon->GetWidget());
        window->setMinimumWidth(200);
    }
    if (!ribbon->IsFrameThemeEnabled()) {
        ribbon->SetTitleBarVisible(false);
        ribbon->SetFrameThemeEnabled(true);
    }
    ribbon->UpdateEnable(enable);
    if (enable) {
        // The classic bar stays only as the ribbon's own menu strip, while
        // MENUBAR shows it.
        if (QWidget* classic = m_ui->GetClassicMenuBar()) {
            const CKrHostAppServices* host = GetHostAppServices();
            if (classic == ribbon->GetSystemDefaultMenuBar())
                ribbon->SetSystemDefaultMenuBarVisible(host && host->getMENUBAR() != 0);
            else
                classic->hide();
        }
        if (ribbon->GetWidget()->isHidden())
            ribbon->GetWidget()->show();
    }
    ribbon->SetKeyTipsEnabled(enable);
}
