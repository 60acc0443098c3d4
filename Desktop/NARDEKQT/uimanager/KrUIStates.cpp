// The UI manager's two states (the document state with the current
// workspace, the no-document state with the start-up menu's), the switch of
// the current workspace, the clean-screen state and the deferred reload of
// the customization.
#include "KrUIImpl.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemServices.h"
#include "KrTimer.h"
#include "KrToolBars.h"
#include "KrUtils.h"
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
CKrMainFrame* uiStatesFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

QMainWindow* uiStatesWindow()
{
    CKrMainFrame* frame = uiStatesFrame();
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

CKrHostAppServices* uiStatesHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrProfile* uiStatesProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
}

CKrSettings* uiStatesProfileSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetProfileManager().GetCurrentProfileSettings() : nullptr;
}

CKrDocumentWindowManager* uiStatesWindowManager()
{
    CKrMainFrame* frame = uiStatesFrame();
    return frame ? frame->GetDocumentWindowManager() : nullptr;
}

bool uiStatesTopLevel()
{
    CKrDocumentWindowManager* manager = uiStatesWindowManager();
    return manager && manager->IsTopLevelMode();
}

QList<CKrDockWidget*> uiStatesDocks()
{
    CKrMainWindowState* state = GetKrMainWindowState();
    return state ? state->GetDockWidgets() : QList<CKrDockWidget*>();
}

// What serves a drawing only: the status bar's toggle buttons, and the
// second command window (hidden when no drawing is open, never shown here).
void uiStatesShowDrawingControls(bool drawing)
{
    CKrMainFrame* frame = uiStatesFrame();
    if (!frame)
        return;
    if (!drawing)
        if (CKrCommandWindow* commandWindow = frame->GetCommandWindow())
            commandWindow->ShowSecondWindow(false);
    if (CKrStatusBar* statusBar = frame->GetStatusBar())
        statusBar->EnableButtons(drawing);
}

// The drawing tab control (shown while FILETABSTATE asks for the drawing
// tabs) is hidden while a layout is applied, so that it does not follow the
// docks and toolbars as they come and go; it shows again afterwards when it
// was shown before.
class UIStatesTabControlHidden
{
public:
    UIStatesTabControlHidden()
    {
        CKrMainFrame* frame = uiStatesFrame();
        CKrDocumentWindowManager* manager = uiStatesWindowManager();
        if (!frame || !frame->GetMdiArea() || !manager || manager->IsTopLevelMode())
            return;
        QWidget* control = manager->GetDrawingTabControl();
        if (control && !control->isHidden()) {
            m_control = control;
            control->hide();
        }
    }
    ~UIStatesTabControlHidden() { end(); }
    UIStatesTabControlHidden(const UIStatesTabControlHidden&) = delete;
    UIStatesTabControlHidden& operator=(const UIStatesTabControlHidden&) = delete;
    // Shows it again (once).
    void end()
    {
        if (m_control)
            m_control->show();
        m_control = nullptr;
    }

private:
    QPointer<QWidget> m_control;
};

// A new ribbon of the state, its quick access bar fitted to the window.
void uiStatesRebuildRibbon(CKrUIImpl& ui, QMainWindow* window)
{
    ui.RebuildRibbon();
    if (CKrMainFrame* frame = uiStatesFrame())
        frame->UpdateQuickAccessBarGeometry(window->size());
}
} // namespace

int KrUITimerModifier(int milliseconds) { return CKrUtils::TimerModifier(milliseconds); }

// ---------------------------------------------------------------------------
// The two states

void CKrUIImpl::SetNoDocumentState(bool noDocument, bool saveLayout)
{
    const int asked = noDocument ? 0 : 1;
    QMainWindow* window = uiStatesWindow();
    if (m_documentState == asked || !window)
        return;
    m_documentState = asked;
    if (!noDocument) {
        // Only the persistent docks carry their state into the document
        // layout; the others keep the records it had (a palette the start-up
        // layout shows does not follow into the drawing's layout).
        if (saveLayout)
            GetMainWindowLayout(1).Save(window, CKrMainWindowLayout::kDockWidgets, false);
    } else if (m_startupGroup) {
        if (saveLayout) {
            GetMainWindowLayout(1).Save(window, CKrMainWindowLayout::kAll, true);
            SaveMatrixToolBarState(uiStatesProfileSettings());
        }
        ApplyNoDocSettings();
        uiStatesShowDrawingControls(false);
    }
    if (IsRibbonInUse())
        uiStatesRebuildRibbon(*this, window);
    else
        CreateMenu(window->menuWidget());
    if (!noDocument || !m_startupGroup) {
        ApplyWorkspaceSettings();
        uiStatesShowDrawingControls(true);
    }
}

void CKrUIImpl::ApplyNoDocSettings()
{
    QMainWindow* window = uiStatesWindow();
    if (!window || !m_startupWorkspace)
        return;
    // The workspace area is not painted while the layout changes. It stays
    // shown: a layout pass of the main window without its central widget
    // hands the whole window to the docks, and the dock areas keep that size
    // once the area is back (the command window filled the main window).
    CKrMainFrame* frame = uiStatesFrame();
    QPointer<QMdiArea> mdi = frame ? frame->GetMdiArea() : nullptr;
    const bool mdiPainted = mdi && mdi->updatesEnabled();
    if (mdi)
        mdi->setUpdatesEnabled(false);
    UIStatesTabControlHidden tabControl;
    // The docks shown now keep their own records through the change of
    // layout: the no-document layout may show them elsewhere.
    const QList<CKrDockWidget*> docks = uiStatesDocks();
    QList<DockWidgetData> records;
    for (CKrDockWidget* dock : docks)
        if (dock->IsVisible())
            records << dock->GetData();
    // A dock the no-document layout has no record of keeps its state (the
    // command window stays where a start-up menu names no docks).
    CKrMainWindowLayout& noDocument = GetMainWindowLayout(0);
    for (CKrDockWidget* dock : docks)
        if (noDocument.FindDockWidgetData(dock->GetName()))
            dock->SetVisible(false);
    GetMainWindowLayout(0).Restore(window, CKrMainWindowLayout::kToolBars | CKrMainWindowLayout::kDockWidgets);
    if (IsRibbonInUse())
        RebuildRibbon();
    tabControl.end();
    if (mdi && mdiPainted)
        mdi->setUpdatesEnabled(true);
    for (CKrDockWidget* dock : docks)
        if (dock->IsVisible() && !records.isEmpty())
            dock->SetData(records.takeFirst());
    // Auto-hide is switched off and held off on every dock outside the
    // top-level mode.
    if (!uiStatesTopLevel())
        for (CKrDockWidget* dock : uiStatesDocks())
            dock->SetAutohideDisabled(true);
}

void CKrUIImpl::ApplyWorkspaceSettings()
{
    QMainWindow* window = uiStatesWindow();
    if (!window)
        return;
    UIStatesTabControlHidden tabControl;
    CKrMainWindowLayout& layout = GetMainWindowLayout(1);
    layout.Restore(window, CKrMainWindowLayout::kToolBars);
    layout.Restore(window, CKrMainWindowLayout::kDockWidgets);
    m_layoutFromWorkspace = false;
    LoadMatrixToolBarState(uiStatesProfileSettings());
    ApplyToolBarVisibility();
    tabControl.end();
    // Auto-hide is allowed again on every dock outside the top-level mode.
    if (!uiStatesTopLevel())
        for (CKrDockWidget* dock : uiStatesDocks())
            dock->SetAutohideDisabled(false);
}

void CKrUIImpl::DocumentCreated(CKrDocument* document)
{
    if (m_documentState != 0)
        return;
    QMainWindow* window = uiStatesWindow();
    if (window) {
        m_documentState = 1;
        GetMainWindowLayout(1).Save(window, CKrMainWindowLayout::kDockWidgets, false);
        if (IsRibbonInUse())
            uiStatesRebuildRibbon(*this, window);
        else
            CreateMenu(window->menuWidget());
        ApplyWorkspaceSettings();
        uiStatesShowDrawingControls(true);
    }
    // The drawing's sub-window takes the size of the MDI area.
    QWidget* view = document ? document->GetDocumentWidget() : nullptr;
    CKrMainFrame* frame = uiStatesFrame();
    QMdiArea* mdi = frame ? frame->GetMdiArea() : nullptr;
    if (view && view->parentWidget() && window && mdi && !uiStatesTopLevel())
        view->parentWidget()->resize(mdi->size());
}

void CKrUIImpl::DocumentDestroyed(CKrDocument* /*document*/, const CKrString& /*fileName*/)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || services->GetDocumentManager().GetDocumentCount() != 0 || services->IsQuitting())
        return;
    if (CKrDocumentWindowManager* manager = uiStatesWindowManager())
        if (!manager->IsTopLevelMode())
            manager->ResetCascadeOffset();
    SetNoDocumentState(true, true);
}

void CKrUIImpl::DocumentCreateCanceled(CKrDocument* /*document*/)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || services->GetDocumentManager().GetDocumentCount() != 1 || services->IsQuitting())
        return;
    if (CKrDocumentWindowManager* manager = uiStatesWindowManager())
        if (!manager->IsTopLevelMode())
            manager->ResetCascadeOffset();
    m_inCreateCancel = true;
    SetNoDocumentState(true, true);
    if (QWidget* window = uiStatesWindow())
        window->setFocus();
    m_inCreateCancel = false;
}

// ---------------------------------------------------------------------------
// The workspace in force

CKrUIWorkspace* CKrUIImpl::GetWorkspaceInForce() const
{
    if (m_documentState == 0 && m_startupWorkspace)
        return m_startupWorkspace;
    return m_currentWorkspace;
}

CKrUIMenuItemCollection* CKrUIImpl::GetMenus()
{
    CKrUIWorkspace* workspace = GetWorkspaceInForce();
    return workspace ? workspace->GetMenus() : nullptr;
}

CKrUIToolbarItemCollection* CKrUIImpl::GetToolbars()
{
    CKrUIWorkspace* workspace = m_cleanScreen ? nullptr : GetWorkspaceInForce();
    return workspace ? workspace->GetToolbars() : nullptr;
}

CKrUIRibbonTabCollection* CKrUIImpl::GetRibbonTabs()
{
    CKrUIWorkspace* workspace = m_cleanScreen ? nullptr : GetWorkspaceInForce();
    return workspace ? workspace->GetRibbonTabs() : nullptr;
}

void CKrUIImpl::SetCurrentWorkspace(CKrUIWorkspace* workspace)
{
    SetCurrentWorkspaceInternal(workspace);
    SaveMatrixToolBarState(uiStatesProfileSettings());
}

void CKrUIImpl::SetCurrentWorkspaceInternal(CKrUIWorkspace* workspace)
{
    m_currentWorkspace = workspace;
    if (QMainWindow* window = uiStatesWindow())
        if ((window->windowState() & Qt::WindowFullScreen) || m_cleanScreen) {
            m_cleanScreen = false;
            window->setWindowState(m_stateBeforeFullScreen);
        }
    if (workspace) {
        if (CKrProfile* profile = uiStatesProfile())
            profile->SetWorkspaceName(workspace->GetName());
        if (CKrHostAppServices* host = uiStatesHost()) {
            CKrUIRibbonTabCollection* tabs = workspace->GetRibbonTabs();
            const bool hasTabs = tabs && tabs->GetCount() > 0;
            if (host->getRIBBONSTATE() != 0 && !hasTabs)
                host->setRIBBONSTATE(0);
            else if (host->getRIBBONSTATE() == 0 && hasTabs)
                host->setRIBBONSTATE(1);
        }
    }
    CKrMainWindowLayout& layout = GetMainWindowLayout(1);
    layout.LoadFromWorkspace(CKrMainWindowLayout::kToolBars);
    layout.LoadFromWorkspace(CKrMainWindowLayout::kDockWidgets);
    m_layoutFromWorkspace = true;
}

// ---------------------------------------------------------------------------
// The clean screen

void CKrUIImpl::SetFullScreen(bool on)
{
    QMainWindow* window = uiStatesWindow();
    CKrMainFrame* frame = uiStatesFrame();
    if (!window || m_processingFullScreen || (frame && frame->IsProcessingFullScreen()) || on == m_cleanScreen)
        return;
    // The window's flag holds off its own switches (the shortcuts) too.
    m_processingFullScreen = true;
    if (frame)
        frame->SetProcessingFullScreen(true);
    if (CKrDocumentWindowManager* manager = uiStatesWindowManager())
        manager->SetFullScreen(on);
    if (on) {
        SaveVisibleLayout(uiStatesProfileSettings());
        if (CKrToolBars* toolBars = krToolBars())
            for (QToolBar* bar : toolBars->GetToolBarWidgets())
                bar->hide();
        for (QToolBar* bar : GetToolBars())
            bar->hide();
        for (CKrDockWidget* dock : uiStatesDocks())
            if (dock->GetName().compare(QLatin1String("CommandWindow"), Qt::CaseInsensitive) != 0)
                dock->SetVisible(false);
        m_stateBeforeFullScreen = window->windowState();
        window->setWindowState(Qt::WindowNoState);
        window->setWindowState(Qt::WindowFullScreen);
        m_cleanScreen = true;
    } else {
        window->setWindowState(m_stateBeforeFullScreen);
        // The layout is restored as in the document state.
        m_cleanScreen = false;
        RestoreState();
    }
    if (IsRibbonInUse())
        RebuildRibbon();
    else
        CreateMenu(window->menuWidget());
    // Switches asked for while this one settles are dropped.
    QTimer::singleShot(KrUITimerModifier(150), window, [this, window] {
        m_processingFullScreen = false;
        if (window->metaObject()->indexOfSlot("EndProcessingFullScreen()") >= 0)
            QMetaObject::invokeMethod(window, "EndProcessingFullScreen");
        else if (CKrMainFrame* ended = uiStatesFrame())
            ended->SetProcessingFullScreen(false);
    });
}

// ---------------------------------------------------------------------------
// The deferred reload

void CKrUIImpl::PostUpdate(int reload)
{
    if (reload)
        m_reloadInterface = true;
    m_upToDate = false;
    CKrMainFrame* frame = uiStatesFrame();
    QWidget* widget = frame ? frame->GetWidget() : nullptr;
    if (!widget)
        return;
    QCoreApplication::removePostedEvents(widget, kUpdateEvent);
    QCoreApplication::postEvent(widget, new QEvent(QEvent::Type(kUpdateEvent)));
}

void CKrUIImpl::DoUpdate()
{
    LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate started "));
    if (m_upToDate) {
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate if ( m_bIsUpToDate ) failed "));
        return;
    }
    CKrMainFrame* frame = uiStatesFrame();
    QMainWindow* window = uiStatesWindow();
    if (!frame || !window) {
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate !GetApp()->GetMainFrameImpl() failed "));
        return;
    }
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::DoUpdate")));
    CKrSettings* settings = uiStatesProfileSettings();
    // An update that keeps the customization shows the toolbars and docks
    // that show now (the palettes and toolbars the user opened since the
    // layout was last recorded stay), unless a workspace switch gave the
    // layout to apply.
    if (!m_reloadInterface && !m_layoutFromWorkspace)
        SaveState(settings);
    if (m_reloadInterface) {
        for (CKrUIReactor* reactor : std::vector<CKrUIReactor*>(Reactors()))
            if (reactor)
                reactor->OnInterfaceAboutToReload();
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate Fire_OnInterfaceAboutToReload() "));
        CKrProfile* profile = uiStatesProfile();
        CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        const CKrString layoutFile = files ? files->GetMenuFile() : CKrString();
        // The quick access entries keep their shown states, and the toolbar
        // lets their actions go before the entries do.
        if (CKrRibbonBar* ribbon = GetRibbonBarFace()) {
            ribbon->CleanUp();
            LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate GetApp()->GetMainFrameImpl()->GetRibbonBarImpl()->CleanUp() "));
        }
        SaveState(settings);
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate SaveState( GetSettingsImpl() ) "));
        const bool saved = SaveInterface();
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate SaveInterface() "));
        SaveToolBarLayout(settings, layoutFile);
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate SaveToolBarLayout( GetSettingsImpl(), sUIFile ) "));
        if (saved) {
            ClearInterface();
            LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate ClearInterface() "));
            LoadInterface();
            LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate LoadInterface() "));
        } else {
            // The customization in memory is all there is of the user's
            // unsaved changes: reading the files would lose them.
            LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate SaveInterface() failed: the customization is kept "));
        }
    }
    // The pages go (their widgets show definitions of the old load).
    CKrRibbonBar* ribbon = GetRibbonBarFace();
    if (ribbon)
        ribbon->SetRebuildPending(true);
    ClearRibbon();
    LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate ClearRibbon() "));
    if (ribbon)
        ribbon->Repaint();
    if (IsRibbonInUse()) {
        UpdateRibbon();
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate ribbon succesfully "));
    } else {
        CreateMenu(window->menuWidget());
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate updated menus succesfully "));
    }
    if (m_documentState != 0 && m_currentWorkspace)
        if (QStatusBar* bar = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->setVisible(m_currentWorkspace->IsStatusBarVisible());
    if (m_reloadInterface) {
        LoadToolBarLayout(settings, CKrString());
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate LoadToolBarLayout( GetSettingsImpl() ) "));
        GetMainWindowLayout(1).Restore(window, CKrMainWindowLayout::kGeometry);
        RestoreState();
        if (CKrHostAppServices* host = uiStatesHost())
            host->setMENUBAR(0);
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate RestoreState() "));
        for (CKrUIReactor* reactor : std::vector<CKrUIReactor*>(Reactors()))
            if (reactor)
                reactor->OnInterfaceReloaded();
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate Fire_OnInterfaceReloaded() "));
        m_reloadInterface = false;
    }
    if (m_documentState != 0) {
        ApplyWorkspaceSettings();
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate ApplyWorkspaceSettings() "));
    } else {
        ApplyNoDocSettings();
        LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate ApplyNoDocSettings() "));
    }
    if (CKrAPIHelper* helper = GetKrAPIHelper())
        if (CKrAPIUIHook* hook = helper->GetUIHook()) {
            hook->OnWorkSpaceLoaded();
            LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate GetKrAPIHelper()->GetUIHook()->OnWorkSpaceLoaded() "));
        }
    m_upToDate = true;
    LogUICalls(QStringLiteral("CKrUIImpl::DoUpdate updated succesfully "));
}
