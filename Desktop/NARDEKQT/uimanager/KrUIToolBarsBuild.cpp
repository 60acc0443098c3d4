// The classic toolbars of the loaded groups: one live toolbar per toolbar
// item, named by its group's id and its UID; the icon size after a change of
// the preferences; toolbars that modules add and remove at run time.
#include "KrUIImpl.h"
#include "KrMainFrame.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRibbonStyle.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTimer.h"
#include "KrToolBars.h"
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <memory>

namespace {
// Null when the services, the main frame or a QMainWindow behind it is lacking. The methods below
// take that as having no live window to work on.
QMainWindow* uiToolBarsWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

// Group id, underscore, UID: group "MAIN" with UID "Draw" gives "MAIN_Draw", and a null group
// gives "_Draw". The toolbar itself must not be null.
CKrString uiToolBarName(const CKrUIGroup* group, const CKrUIToolbarItem* toolbar)
{
    return CKrString((group ? QString(group->GetId()) : QString()) + QLatin1Char('_') + QString(toolbar->GetUID()));
}

// Each toolbar item of the group named and given its live toolbar (one per
// name: a second build makes none).
void uiCreateGroupToolBars(CKrUIGroup* group, CKrToolBars* toolBars)
{
    // A null group, or one without a toolbar collection, ends here: the loop condition tests the
    // collection before its count.
    CKrUIToolbarItemCollection* toolbars = group ? group->GetToolbars() : nullptr;
    for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i) {
        CKrUIToolbarItem* toolbar = toolbars->GetAt(i);
        // The name has to be set before the lookup below, which goes by it. It is set even when
        // there is no toolbar manager, and it replaces whatever name the item had.
        toolbar->SetObjectName(uiToolBarName(group, toolbar));
        if (toolBars && !toolBars->FindToolBar(toolbar->GetObjectName()))
            toolBars->CreateToolBar(toolbar);
    }
}
} // namespace

namespace {
// A square icon size read from the active profile's display preferences by
// "UseLargeToolbarsButtons"; (-1, -1) without a profile.
QSize uiDisplayIconSize(int (CKrPreferencesDisplay::*large)() const, int (CKrPreferencesDisplay::*small)() const)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    CKrPreferencesDisplay* display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
    if (!display)
        return QSize(-1, -1);
    // The caller passes both getters and the preference picks one: with sizes 32 and 16, the large
    // setting gives 32 x 32 and the other 16 x 16.
    const int size = display->GetUseLargeToolbarsButtons() ? (display->*large)() : (display->*small)();
    return QSize(size, size);
}
} // namespace

QSize CKrUIImpl::GetToolBarIconSize()
{
    return uiDisplayIconSize(&CKrPreferencesDisplay::GetLargeToolbarsIconSize,
                             &CKrPreferencesDisplay::GetSmallToolbarsIconSize);
}

// Both ribbon sizes come from the ribbon style, so the large toolbar button preference read above
// has no part in them here.
QSize CKrUIImpl::GetRibbonBigButtonIconSize() { return CKrRibbonStyle::RibbonBigButtonIconSize(); }

QSize CKrUIImpl::GetRibbonSmallButtonIconSize() { return CKrRibbonStyle::RibbonSmallButtonIconSize(); }

// Builds the loaded groups first, then refreshes, then builds the start-up group. The refresh
// needs the live toolbars and the names given in the first step, as it looks toolbars up by name.
// Calling this again is harmless for toolbars that exist, since the helper skips a name already
// found.
void CKrUIImpl::CreateToolBars(QMainWindow* /*window*/)
{
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrUIImpl::CreateToolBars")));
    CKrToolBars* toolBars = krToolBars();
    for (const auto& entry : m_groups)
        uiCreateGroupToolBars(entry.second, toolBars);
    if (uiToolBarsWindow() && krMatrixToolbar())
        RefreshToolBars();
    uiCreateGroupToolBars(m_startupGroup, toolBars);
}

// Works in two passes: the first walks the groups, refills matrix toolbars and collects the
// visible classic ones; the second gives the collected ones the current icon size. Without a main
// window nothing is touched.
void CKrUIImpl::RefreshToolBars()
{
    if (!uiToolBarsWindow())
        return;
    CKrToolBars* toolBars = krToolBars();
    QList<CKrUIToolbarItem*> shown;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups(true));
    for (; !groups->IsDone(); groups->Next()) {
        CKrUIGroup* group = groups->Current();
        CKrUIToolbarItemCollection* toolbars = group->GetToolbars();
        for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i) {
            CKrUIToolbarItem* toolbar = toolbars->GetAt(i);
            if (toolbar->IsObsolete())
                continue;
            // An item that came in after the build may have no name yet, and the lookup below
            // depends on it. A name already given, such as that of a runtime toolbar, is kept.
            if (toolbar->GetObjectName().isEmpty())
                toolbar->SetObjectName(uiToolBarName(group, toolbar));
            // A toolbar of the tool matrix is filled again in its row and
            // takes no icon size of its own.
            if (toolbar->IsInToolMatrix()) {
                if (CKrMatrixToolbar* matrix = krMatrixToolbar())
                    matrix->SyncToolBar(toolbar->GetUID());
                continue;
            }
            // Toolbars that are hidden or have no live widget are left out, so their icon size is
            // not changed here.
            if (toolBars && toolBars->FindToolBar(toolbar->GetObjectName()) && toolBars->IsToolBarVisible(toolbar))
                shown << toolbar;
        }
    }
    // Read once for all toolbars. Without a profile the size is (-1, -1), which Qt treats as
    // invalid and replaces with its default icon size.
    const QSize size = GetToolBarIconSize();
    const QList<QToolBar*> widgets = toolBars ? toolBars->GetToolBarWidgets() : QList<QToolBar*>();
    for (CKrUIToolbarItem* toolbar : shown)
        for (QToolBar* widget : widgets)
            if (widget && QString(toolbar->GetObjectName()).compare(widget->objectName(), Qt::CaseInsensitive) == 0)
                widget->setIconSize(size);
    // The rows are laid out once, after every matrix toolbar has been synchronized above.
    if (CKrMatrixToolbar* matrix = krMatrixToolbar())
        matrix->LayoutRows();
}

// The first main group in the order of the map wins; null entries are passed over. Returns null
// when no group is marked as main.
CKrUIGroup* CKrUIImpl::FindMainGroupInOrder() const
{
    for (const auto& entry : m_groups)
        if (entry.second && entry.second->IsMainGroup())
            return entry.second;
    return nullptr;
}

// Makes the item, files it under the main group and shows its live toolbar at once. The returned
// name is the one RemoveRuntimeToolBar looks up, not the bare name passed in: "Tools" in main
// group "MAIN" comes back as "MAIN_Tools", or as "_Tools" without a main group.
CKrString CKrUIImpl::CreateRuntimeToolBar(const CKrString& name)
{
    CKrUIToolbarItem* toolbar = CreateRuntimeToolbarItem(0);
    toolbar->SetUID(name);
    CKrUIGroup* main = FindMainGroupInOrder();
    if (main)
        main->GetToolbars()->Add(toolbar);
    const CKrString toolBarName = uiToolBarName(main, toolbar);
    toolbar->SetObjectName(toolBarName);
    if (CKrToolBars* toolBars = krToolBars()) {
        if (!toolBars->FindToolBar(toolBarName))
            toolBars->CreateToolBar(toolbar);
        toolBars->SetToolBarVisible(toolbar, true);
    }
    // Without a main group the manager keeps it until it is removed or the
    // interface is cleared.
    if (!main)
        m_orphanToolbars.push_back(toolbar);
    return toolBarName;
}

// Adds an item to the first group of that name but creates no live toolbar. An unknown group
// returns null before an item is made, so nothing is left over.
CKrUIToolbarItem* CKrUIImpl::AddRuntimeToolBar(const CKrString& name, const CKrString& groupName)
{
    CKrUIGroup* group = nullptr;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups(true));
    for (; !groups->IsDone() && !group; groups->Next())
        if (groups->Current()->GetName().compare(groupName) == 0)
            group = groups->Current();
    if (!group)
        return nullptr;
    CKrUIToolbarItem* toolbar = CreateRuntimeToolbarItem(0);
    toolbar->SetUID(name);
    group->GetToolbars()->Add(toolbar);
    // This name does not follow the group and UID pattern: "Draw" becomes "ID_TbRuntimeDraw".
    // RefreshToolBars leaves it alone because it is not empty.
    toolbar->SetObjectName(CKrString(QStringLiteral("ID_TbRuntime") + QString(name)));
    return toolbar;
}

// Expects the name of the live toolbar, not the UID. The item is reached through that live
// toolbar, so without one the call does nothing.
void CKrUIImpl::RemoveRuntimeToolBar(const CKrString& name)
{
    CKrToolBars* toolBars = krToolBars();
    CKrToolBar* live = toolBars ? toolBars->FindToolBar(name) : nullptr;
    CKrUIToolbarItem* toolbar = live ? live->GetItem() : nullptr;
    if (!toolbar)
        return;
    // Out of every group's list (not only the main group's, where a toolbar
    // added to another group would stay behind, deleted) and of the
    // workspaces'.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups(true));
    for (; !groups->IsDone(); groups->Next())
        groups->Current()->GetToolbars()->Remove(toolbar);
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(GetAllWorkspaces(true));
    for (; !workspaces->IsDone(); workspaces->Next())
        workspaces->Current()->GetToolbars()->Remove(toolbar);
    // Has no effect for a toolbar that was filed under a main group, as it was never put in this
    // list.
    m_orphanToolbars.erase(std::remove(m_orphanToolbars.begin(), m_orphanToolbars.end(), toolbar),
                           m_orphanToolbars.end());
    // Last, once the lists above have let go of the pointer.
    DeleteToolbarItem(toolbar);
}

// Hides the toolbar, takes it out of the workspaces and the tool matrix, then deletes the item.
// The deletion must stay last: each step before it still uses the item or its UID. The caller's
// pointer is invalid afterwards.
void CKrUIImpl::RemoveToolBar(CKrUIToolbarItem* toolbar)
{
    if (!toolbar)
        return;
    if (CKrToolBars* toolBars = krToolBars())
        toolBars->SetToolBarVisible(toolbar, false);
    std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(GetAllWorkspaces(true));
    for (; !workspaces->IsDone(); workspaces->Next())
        workspaces->Current()->GetToolbars()->Remove(toolbar);
    if (CKrMatrixToolbar* matrix = uiToolBarsWindow() ? krMatrixToolbar() : nullptr)
        matrix->RemoveToolBar(toolbar->GetUID());
    DeleteToolbarItem(toolbar);
}

void CKrUIImpl::OnLockUIChanged()
{
    if (!uiToolBarsWindow())
        return;
    if (CKrToolBars* toolBars = krToolBars())
        toolBars->ApplyLock();
}
