// The UI manager's layouts of the main window (recorded from it, restored
// onto it, refilled from the current workspace, kept in the profile's
// settings) and the toolbars' tool-matrix state.
#include "KrUIImpl.h"
#include "KrActiveDocument.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUIModel.h"
#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QToolBar>
#include <memory>

namespace {
CKrMainFrame* uiLayoutsFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

QMainWindow* uiLayoutsWindow()
{
    CKrMainFrame* frame = uiLayoutsFrame();
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

CKrSettings* uiLayoutsProfileSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetProfileManager().GetCurrentProfileSettings() : nullptr;
}

// The toolbars whose matrix state is kept: those of the loaded groups (the
// start-up menu's are never in the matrix).
template <class F>
void uiLayoutsForEachToolbar(CKrUIImpl& ui, F visit)
{
    // The iterator is a heap object that the caller owns, so the unique_ptr frees it after the
    // walk. A group without a toolbar collection ends the inner loop at its first test.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui.GetGroups(false));
    for (; !it->IsDone(); it->Next()) {
        CKrUIToolbarItemCollection* toolbars = it->Current()->GetToolbars();
        for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
            if (CKrUIToolbarItem* toolbar = toolbars->GetAt(i))
                visit(toolbar);
    }
}

// The keys under a toolbar's own settings group. LoadMatrixToolBarState and SaveMatrixToolBarState
// share them, so a changed word would leave settings already stored unread.
const CKrString kMatrixIndex(QStringLiteral("index"));
const CKrString kMatrixExpanded(QStringLiteral("expanded"));
const CKrString kMatrixVisible(QStringLiteral("visible"));
} // namespace

// Fills the toolbar part of layout 1 from the store; the window itself does not move until the
// layout is restored. An empty fileName stands for the menu file of the current profile, and stays
// empty when there are no services, profile or system files to ask.
void CKrUIImpl::LoadToolBarLayout(CKrSettings* store, const CKrString& fileName)
{
    if (!store)
        return;
    QString file = QDir::toNativeSeparators(fileName);
    if (file.isEmpty()) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
        CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
        file = files ? QDir::toNativeSeparators(files->GetMenuFile()) : QString();
    }
    GetMainWindowLayout(1).LoadSettings(*store, CKrMainWindowLayout::kToolBars, CKrString(file));
}

// Reads toolbars, dock widgets and geometry into layout 1, then sets the matrix flags straight on
// the toolbar items. RestoreState is what puts the layout onto the window.
void CKrUIImpl::LoadToolBarSettings(CKrSettings* store)
{
    if (!store)
        return;
    LoadToolBarLayout(store, CKrString());
    CKrMainWindowLayout& layout = GetMainWindowLayout(1);
    layout.LoadSettings(*store, CKrMainWindowLayout::kDockWidgets, CKrString());
    layout.LoadSettings(*store, CKrMainWindowLayout::kGeometry, CKrString());
    LoadMatrixToolBarState(store);
}

// The file name plays no part in saving; a null store saves nothing.
void CKrUIImpl::SaveToolBarLayout(CKrSettings* store, const CKrString& /*fileName*/)
{
    if (store)
        GetMainWindowLayout(1).SaveSettings(*store, CKrMainWindowLayout::kToolBars);
}

void CKrUIImpl::SaveToolBarSettings(CKrSettings* store)
{
    if (!store)
        return;
    SaveToolBarLayout(store, CKrString());
    CKrMainWindowLayout& layout = GetMainWindowLayout(1);
    layout.SaveSettings(*store, CKrMainWindowLayout::kGeometry);
    layout.SaveSettings(*store, CKrMainWindowLayout::kDockWidgets);
    // In any other document state the matrix values already in the store stay as they are.
    if (m_documentState == 1)
        SaveMatrixToolBarState(store);
}

// A toolbar is in the matrix exactly when the store has a group for it, so a missing group takes
// it out and leaves its index and flags alone.
void CKrUIImpl::LoadMatrixToolBarState(CKrSettings* store)
{
    if (!store)
        return;
    uiLayoutsForEachToolbar(*this, [store](CKrUIToolbarItem* toolbar) {
        const CKrString group = KrUIMatrixToolbarGroup(toolbar->GetUID());
        if (!store->ContainsGroup(group)) {
            toolbar->SetInToolMatrix(false);
            return;
        }
        const int index = store->GetValue<int>(group, kMatrixIndex);
        const int expanded = store->GetValue<int>(group, kMatrixExpanded);
        // A group without the visible key counts as shown: index 2 and expanded 1 alone give a
        // visible, expanded toolbar at index 2.
        const int visible = store->ContainsKey(group, kMatrixVisible) ? store->GetValue<int>(group, kMatrixVisible) : 1;
        toolbar->SetInToolMatrix(true);
        toolbar->SetMatrixIndex(index);
        toolbar->SetExpanded(expanded != 0);
        toolbar->SetVisibleInToolMatrix(visible != 0);
    });
}

void CKrUIImpl::SaveMatrixToolBarState(CKrSettings* store)
{
    if (!store)
        return;
    // The store being written is the one asked whether a group is there:
    // another profile's store keeps no stale group of a toolbar that left
    // the matrix.
    uiLayoutsForEachToolbar(*this, [store](CKrUIToolbarItem* toolbar) {
        const CKrString group = KrUIMatrixToolbarGroup(toolbar->GetUID());
        // Flags are written as 1 or 0 because loading reads them back as int. An expanded, hidden
        // toolbar at index 3 gives expanded 1, index 3, visible 0.
        if (toolbar->IsInToolMatrix()) {
            store->SetVariant(group, kMatrixExpanded, QVariant(toolbar->IsExpanded() ? 1 : 0));
            store->SetVariant(group, kMatrixIndex, QVariant(toolbar->GetMatrixIndex()));
            store->SetVariant(group, kMatrixVisible, QVariant(toolbar->IsVisibleInToolMatrix() ? 1 : 0));
        } else if (store->ContainsGroup(group)) {
            // The group has to go, since its mere presence would put the toolbar back into the
            // matrix at the next load.
            store->RemoveGroup(group);
        }
    });
}

// Records the window into layout 1 and, through SaveVisibleLayout, the matrix state into the
// store. In clean screen nothing is recorded, so the earlier layout survives.
void CKrUIImpl::SaveState(CKrSettings* store)
{
    if (m_cleanScreen) {
        LogUICalls(QStringLiteral("CKrUIImpl::SaveState if ( m_bCleanScreenState ) returned "));
        return;
    }
    CKrMainFrame* frame = uiLayoutsFrame();
    QWidget* widget = frame ? frame->GetWidget() : nullptr;
    if (!widget)
        return;
    CKrDocumentWindowManager* manager = frame->GetDocumentWindowManager();
    // A window that is not visible still counts when the document windows are top-level and the UI
    // is ready.
    if (m_documentState == 1 && (widget->isVisible() || (manager && manager->IsTopLevelMode() && frame->IsUIReady())))
        SaveVisibleLayout(store);
    // The geometry is recorded even when the test above fails.
    GetMainWindowLayout(1).Save(widget, CKrMainWindowLayout::kGeometry, true);
}

// Records the whole layout if the window counts as shown and clean screen is off. The matrix state
// goes to the store in either case, once there is a main window widget.
void CKrUIImpl::SaveVisibleLayout(CKrSettings* store)
{
    CKrMainFrame* frame = uiLayoutsFrame();
    QWidget* widget = frame ? frame->GetWidget() : nullptr;
    if (!widget)
        return;
    CKrDocumentWindowManager* manager = frame->GetDocumentWindowManager();
    if ((widget->isVisible() || (manager && manager->IsTopLevelMode() && frame->IsUIReady())) && !m_cleanScreen)
        GetMainWindowLayout(1).Save(widget, CKrMainWindowLayout::kAll, true);
    SaveMatrixToolBarState(store);
}

// The order matters: the matrix is emptied, the layout put back, the matrix flags read again from
// the profile, and the visibility applied last because it depends on those flags.
void CKrUIImpl::RestoreState()
{
    QMainWindow* window = uiLayoutsWindow();
    if (!window)
        return;
    if (CKrMatrixToolbar* matrix = krMatrixToolbar())
        uiLayoutsForEachToolbar(*this, [matrix](CKrUIToolbarItem* toolbar) { matrix->RemoveToolBar(toolbar->GetUID()); });
    // In clean screen whatever else kAll covers is left as the window has it.
    GetMainWindowLayout(1).Restore(window, m_cleanScreen ? CKrMainWindowLayout::kToolBars |
                                                               CKrMainWindowLayout::kDockWidgets
                                                         : CKrMainWindowLayout::kAll);
    LoadMatrixToolBarState(uiLayoutsProfileSettings());
    ApplyToolBarVisibility();
}

// Refills the toolbar and dock widget parts of layout 1 from the workspace. In clean screen the
// window does not get them now, but the layout holds them for a later restore.
void CKrUIImpl::ResetLayoutFromWorkspace()
{
    QMainWindow* window = uiLayoutsWindow();
    if (!window)
        return;
    CKrMainWindowLayout& layout = GetMainWindowLayout(1);
    layout.LoadFromWorkspace(CKrMainWindowLayout::kToolBars);
    layout.LoadFromWorkspace(CKrMainWindowLayout::kDockWidgets);
    if (!m_cleanScreen) {
        layout.Restore(window, CKrMainWindowLayout::kToolBars);
        layout.Restore(window, CKrMainWindowLayout::kDockWidgets);
    }
    LoadMatrixToolBarState(uiLayoutsProfileSettings());
    ApplyToolBarVisibility();
}

void CKrUIImpl::ResetToolBarState()
{
    QMainWindow* window = uiLayoutsWindow();
    if (!window)
        return;
    // RestoreState leaves this part out in clean screen, so it is restored here on its own first.
    GetMainWindowLayout(1).Restore(window, CKrMainWindowLayout::kGeometry);
    RestoreState();
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr)
        host->setMENUBAR(0);
}

// Toolbars are gathered first and switched afterwards, so no toolbar changes while the groups are
// being walked. Those to hide go before those to show.
void CKrUIImpl::ApplyToolBarVisibility()
{
    CKrToolBars* toolBars = krToolBars();
    if (!toolBars)
        return;
    QList<CKrUIToolbarItem*> shown, hidden;
    uiLayoutsForEachToolbar(*this, [&](CKrUIToolbarItem* toolbar) {
        // A toolbar outside the matrix, or without a counterpart in the main window, keeps the
        // visibility it has.
        if (!toolbar->IsInToolMatrix() || !toolBars->FindToolBar(toolbar->GetObjectName()))
            return;
        (toolbar->IsVisibleInToolMatrix() ? shown : hidden) << toolbar;
    });
    for (CKrUIToolbarItem* toolbar : hidden)
        toolBars->SetToolBarVisible(toolbar, false);
    for (CKrUIToolbarItem* toolbar : shown)
        toolBars->SetToolBarVisible(toolbar, true);
    // The tool matrix, when the main window has one, brings itself up to
    // date for the rows shown and hidden.
    if (CKrMatrixToolbar* matrix = krMatrixToolbar())
        if (QWidget* widget = matrix->GetWidget())
            widget->update();
}
