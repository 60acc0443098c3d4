// The C interface's operations on toolbars, the customization groups and the
// tool matrix. They act on the application's user interface (the UI
// manager's groups and workspaces, the main window's toolbar registry and
// tool matrix), not on the object's document, and need no drawing.
#include "KrAPIRecords.h"
#include "KrHvtWrapper.h"
#include "KrKernelFeatures.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include <QDir>
#include <memory>
#include <vector>

namespace KrAPIToolBarOpsLocal {

// Lets C callers list, show, hide, dock, load and unload toolbars by name or id. A name is
// resolved by walking the UI manager's groups and their toolbar collections, and the matching
// items are then handed to the main window's toolbar registry or tool matrix. Narrow entry points
// that take a name widen it and call their wide twin, while the narrow list calls convert the wide
// result back. Results are 5100 for success and -5001 for failure, apart from the command call,
// which passes on the command's own result. Nothing is cached between calls: the services, the
// registry and the matrix are looked up afresh each time.
CKrUI* UserInterface()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// Registry() and Matrix() test this before they touch the main window's objects, so their callers
// need only check for null. The services object itself may be null, hence the two-step test.
bool HasMainWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && services->GetMainFrame();
}

// The registry and the matrix of the main window; null without one.
CKrToolBars* Registry() { return HasMainWindow() ? krToolBars() : nullptr; }
CKrMatrixToolbar* Matrix() { return HasMainWindow() ? krMatrixToolbar() : nullptr; }

// A toolbar item answers to its name and to its id, letter case ignored.
bool Matches(const CKrUIToolbarItem* item, const QString& name)
{
    // Either match is enough, so one text can hit several items, for instance one by its name and
    // another by its id. Callers have to be ready for more than one result. A null item matches
    // nothing.
    return item && (name.compare(QString(item->GetName()), Qt::CaseInsensitive) == 0 ||
                    name.compare(QString(item->GetUID()), Qt::CaseInsensitive) == 0);
}

// The loaded groups in the UI manager's order.
std::vector<CKrUIGroup*> Groups()
{
    // The result is a snapshot of pointers that the caller doesn't own. Walking it instead of the
    // live iterator lets UnloadUIGroupW remove a group in the middle of its loop.
    std::vector<CKrUIGroup*> groups;
    CKrUI* ui = UserInterface();
    // The iterator belongs to this function and is deleted on return. Without a UI manager the
    // pointer stays empty, the loop is skipped and the caller gets an empty vector.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui ? ui->GetGroups() : nullptr);
    for (; it && !it->IsDone(); it->Next())
        if (CKrUIGroup* group = it->Current())
            groups.push_back(group);
    return groups;
}

// Every toolbar of every group (each group's own toolbar collection), in
// order; none while there is no main window when `needsMainWindow`.
std::vector<std::pair<CKrUIGroup*, CKrUIToolbarItem*>> ToolBars(bool needsMainWindow)
{
    std::vector<std::pair<CKrUIGroup*, CKrUIToolbarItem*>> items;
    // Returning nothing here lets operations that need a window fail through their ordinary "no
    // match" test. The list calls pass false, so they work from the groups alone.
    if (needsMainWindow && !HasMainWindow())
        return items;
    for (CKrUIGroup* group : Groups()) {
        CKrUIToolbarItemCollection* toolBars = group->GetToolbars();
        for (unsigned i = 0; toolBars && i < toolBars->GetCount(); ++i)
            if (CKrUIToolbarItem* item = toolBars->GetAt(i))
                items.emplace_back(group, item);
    }
    return items;
}

// Keeps group order, then toolbar order within the group. That order matters to callers that use
// only the first match, such as SetToolBarVisibleByName, and to those where the last match decides
// the answer, such as GetToolBarDockPositionW.
std::vector<CKrUIToolbarItem*> Matching(const QString& name, bool needsMainWindow)
{
    std::vector<CKrUIToolbarItem*> found;
    for (const auto& entry : ToolBars(needsMainWindow))
        if (Matches(entry.second, name))
            found.push_back(entry.second);
    return found;
}

// The live toolbar built for this very item, or null.
CKrToolBar* LiveToolBar(CKrToolBars* registry, const CKrUIToolbarItem* item)
{
    // The lookup goes by object name, which may lead to a toolbar built for a different item.
    // Comparing the item pointer afterwards rejects that one, so callers never dock or show the
    // wrong toolbar.
    CKrToolBar* live = registry && item ? registry->FindToolBar(item->GetObjectName()) : nullptr;
    return live && live->GetItem() == item ? live : nullptr;
}

// False without a main window, so a toolbar found from the groups alone then counts as not shown.
bool IsShown(const CKrUIToolbarItem* item)
{
    CKrToolBars* registry = Registry();
    return registry && registry->IsToolBarVisible(item);
}

// A main window area (Qt's 1 left, 2 right, 4 top, 8 bottom) as the dock
// position the interface reports.
int DockPositionOfArea(int area)
{
    // The areas are bit values while the reported positions run in sequence: area 4 (top) becomes
    // 3 and area 8 (bottom) becomes 4. Any other value, including a combination of areas, gives 0.
    switch (area) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 8:
        return 4;
    default:
        return 0;
    }
}

// Appends (list begin, id, name, group name, list end); false when the
// memory ran out.
bool AppendToolBar(hvt_resbufW** list, const CKrUIGroup* group, const CKrUIToolbarItem* item)
{
    // One toolbar adds five records: the begin mark, three texts and the end mark. Two toolbars
    // therefore make a flat chain of ten, which a reader splits at the marks. The marks carry no
    // value, so the same zeroed one serves both.
    hvt_valueW none{};
    if (KrAPIAppendW(list, 5016, 5016, none) != 0)
        return false;
    for (const QString& text : {QString(item->GetUID()), QString(item->GetName()), QString(group->GetName())}) {
        // The wide text needs a named local so that the pointer stored in the record value is
        // still valid during the append call.
        const std::wstring wide = text.toStdWString();
        hvt_valueW value{};
        value.rstring = const_cast<wchar_t*>(wide.c_str());
        if (KrAPIAppendW(list, 5005, 5005, value) != 0)
            return false;
    }
    return KrAPIAppendW(list, 5017, 5017, none) == 0;
}

// The wide list of the toolbars (only those in the tool matrix when
// `matrixOnly`); the caller's head must be empty. 5100, or -5001 with the
// head untouched.
int ListToolBars(hvt_resbufW** head, bool matrixOnly)
{
    // A head that already points to a list is refused, since overwriting it would lose the
    // caller's only pointer to that list.
    if (!head || *head)
        return -5001;
    // Built in a local and handed over only when complete, so a failure halfway can release the
    // partial chain and leave the head as it was. With no toolbars the head stays null and the
    // result is still 5100, so callers must accept an empty list.
    hvt_resbufW* list = nullptr;
    for (const auto& entry : ToolBars(false)) {
        if (matrixOnly && !entry.second->IsInToolMatrix())
            continue;
        if (!AppendToolBar(&list, entry.first, entry.second)) {
            KrAPIReleaseW(list);
            return -5001;
        }
    }
    *head = list;
    return 5100;
}

// A group that holds nothing a user could still reach (ribbon definitions
// aside).
bool IsEmptyGroup(CKrUIGroup* group)
{
    // A group may have no collection of some kind; a null collection counts as zero items.
    const auto count = [](auto* collection) { return collection ? collection->GetCount() : 0u; };
    if (count(group->GetToolbars()) || count(group->GetMenus()) || count(group->GetContextMenus()) ||
        count(group->GetDoubleClickActions()) || count(group->GetAccelerators()) ||
        count(group->GetTempOverrideKeys()) || count(group->GetTabletMenus()) || count(group->GetImageMenus()))
        return false;
    // Button sets are stored per kind, so each has to be asked in turn; a single button in any of
    // them keeps the group alive.
    for (int set = 0; set < CKrUIGroup::kButtonSetCount; ++set)
        if (count(group->GetButtons(CKrUIGroup::ButtonSet(set))))
            return false;
    return true;
}

// Takes the first reference that answers to the name out of the
// workspace's toolbars.
void RemoveReference(CKrUIWorkspace* workspace, const QString& name)
{
    // Only the workspace's reference is taken out here; the item remains in its group's own
    // collection. Returning straight after the removal matters, because the indexes behind it
    // shift.
    CKrUIToolbarItemCollection* toolBars = workspace ? workspace->GetToolbars() : nullptr;
    for (unsigned i = 0; toolBars && i < toolBars->GetCount(); ++i) {
        CKrUIToolbarItem* item = toolBars->GetAt(i);
        if (Matches(item, name)) {
            toolBars->Remove(item);
            return;
        }
    }
}

// The narrow form of a toolbar list: the caller's head must be empty; the
// wide list is converted whole (-5001 when it cannot be).
int NarrowList(CKrAPIImpl& api, hvt_resbufA** head, int (CKrAPIImpl::*listW)(hvt_resbufW**))
{
    // Reset here as well as in the wide call, because a bad head returns before the wide call is
    // reached.
    api.ResetErrno();
    if (!head || *head)
        return -5001;
    hvt_resbufW* wide = nullptr;
    const int result = (api.*listW)(&wide);
    // A null wide list with 5100 means there are no toolbars, and the narrow head is then null
    // too. Only a non-null list that converts to null is a failure.
    if (result == 5100) {
        *head = wide ? api.ConvertChainToA(wide, 0) : nullptr;
        if (wide && !*head) {
            KrAPIReleaseW(wide);
            return -5001;
        }
    }
    // The wide chain is just an intermediate and is released here whatever the result; the caller
    // receives only the narrow one.
    KrAPIReleaseW(wide);
    return result;
}

} // namespace KrAPIToolBarOpsLocal

using namespace KrAPIToolBarOpsLocal;

// No text is provided: the narrow form leaves an empty text, the wide form
// the buffer as it was.
int CKrAPIImpl::GetUnavailableTextA(char* buffer, int size)
{
    ResetErrno();
    // With a size of 0 or less there is no room even for the terminator, so nothing is written.
    if (buffer && size > 0)
        buffer[0] = '\0';
    return -5001;
}

int CKrAPIImpl::GetUnavailableTextW(wchar_t*, int)
{
    ResetErrno();
    return -5001;
}

int CKrAPIImpl::ListToolBarsA(hvt_resbufA** head)
{
    return KrAPIToolBarOpsLocal::NarrowList(*this, head, &CKrAPIImpl::ListToolBarsW);
}

int CKrAPIImpl::ListToolBarsW(hvt_resbufW** head)
{
    ResetErrno();
    return ListToolBars(head, false);
}

int CKrAPIImpl::LoadUIGroupA(const char* path)
{
    // The widened text lives in a local because the pointer passed on points into it until the
    // call returns. c_str() is never null, so a null argument is passed on explicitly as null and
    // the wide form can still tell it from an empty text. The other narrow forms that take a name
    // follow the same pattern.
    const std::wstring wide = KrAPIText(path).toStdWString();
    return LoadUIGroupW(path ? wide.c_str() : nullptr);
}

int CKrAPIImpl::LoadUIGroupW(const wchar_t* path)
{
    ResetErrno();
    CKrUI* ui = UserInterface();
    const QString file = KrAPIText(path);
    if (!ui || file.isEmpty())
        return -5001;
    CKrUIGroup* group = nullptr;
    if (!ui->LoadResourceFile(CKrString(QDir::toNativeSeparators(file)), &group))
        return -5001;
    // The load can succeed without reporting a group. The last group in the UI manager's order is
    // then taken as the loaded one.
    if (!group) {
        const std::vector<CKrUIGroup*> groups = Groups();
        group = groups.empty() ? nullptr : groups.back();
    }
    CKrUIToolbarItemCollection* toolBars = group ? group->GetToolbars() : nullptr;
    CKrUIWorkspace* workspace = ui->GetCurrentWorkspace();
    CKrUIToolbarItemCollection* references = workspace ? workspace->GetToolbars() : nullptr;
    // A loaded toolbar must also be referenced by the current workspace. The Contains test keeps a
    // toolbar that is already there from being listed twice. Without a current workspace this step
    // is skipped and the load still succeeds.
    for (unsigned i = 0; toolBars && references && i < toolBars->GetCount(); ++i) {
        CKrUIToolbarItem* item = toolBars->GetAt(i);
        if (item && !references->Contains(item))
            references->Add(item);
    }
    ui->PostUpdate(0);
    // The new toolbars start out hidden, and callers show them by name afterwards. Without a main
    // window there is nothing to hide. The interface is saved last, after the references and the
    // visibility have been set.
    if (CKrToolBars* registry = Registry())
        for (unsigned i = 0; toolBars && i < toolBars->GetCount(); ++i)
            if (CKrUIToolbarItem* item = toolBars->GetAt(i))
                registry->SetToolBarVisible(item, false);
    ui->SaveInterface();
    return 5100;
}

int CKrAPIImpl::UnloadUIGroupA(const char* name)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return UnloadUIGroupW(name ? wide.c_str() : nullptr);
}

// The name may be that of a toolbar or of a whole group, and both are tried. References in the
// workspaces go first, then the toolbar in its group, then the group if it was named or has just
// been emptied.
int CKrAPIImpl::UnloadUIGroupW(const wchar_t* name)
{
    ResetErrno();
    CKrUI* ui = UserInterface();
    const QString wanted = KrAPIText(name);
    if (!ui || wanted.isEmpty())
        return -5001;
    {
        // The inner block ends the iterator's life before the groups are changed below.
        std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(ui->GetAllWorkspaces(false));
        for (; workspaces && !workspaces->IsDone(); workspaces->Next())
            RemoveReference(workspaces->Current(), wanted);
    }
    // The startup workspace is fetched separately, so its reference is taken out by a call of its
    // own.
    RemoveReference(ui->GetStartupWorkspace(), wanted);

    bool removed = false;
    // A toolbar match alone doesn't end this loop, so groups further on that hold a toolbar of the
    // same name lose theirs too. It ends early once a group has been named or emptied.
    for (CKrUIGroup* group : Groups()) {
        bool emptied = false;
        CKrUIToolbarItemCollection* toolBars = group->GetToolbars();
        for (unsigned i = 0; toolBars && i < toolBars->GetCount(); ++i) {
            CKrUIToolbarItem* item = toolBars->GetAt(i);
            if (Matches(item, wanted)) {
                // Out of the group; the UI manager then takes it out of the
                // workspaces, the main window and the matrix, and deletes it.
                toolBars->Remove(item);
                ui->RemoveToolBar(item);
                removed = emptied = true;
                // At most one toolbar goes per group and call. Leaving the loop also avoids
                // walking on with indexes that the removal has shifted.
                break;
            }
        }
        // The name is read before RemoveGroup is called, so the group pointer isn't needed from
        // then on.
        const CKrString groupName = group->GetName();
        if (wanted.compare(QString(groupName), Qt::CaseInsensitive) == 0) {
            // A toolbar removed earlier keeps the result a success even when removing the group
            // fails. RemoveGroup stands first in the expression so that it runs in either case.
            removed = ui->RemoveGroup(groupName) || removed;
            break;
        }
        // Only a group this call left with nothing goes; another group that
        // happens to be empty (a group of ribbon definitions only) stays.
        if (emptied && IsEmptyGroup(group)) {
            ui->RemoveGroup(groupName);
            break;
        }
    }
    ui->PostUpdate(0);
    ui->SaveInterface();
    // A name that matched neither a toolbar nor a group gives -5001, though the update and the
    // save above have run by then.
    return removed ? 5100 : -5001;
}

int CKrAPIImpl::ShowToolBarA(const char* name)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return ShowToolBarW(name ? wide.c_str() : nullptr);
}

int CKrAPIImpl::ShowToolBarW(const wchar_t* name)
{
    ResetErrno();
    return SetToolBarVisibleByName(name, 1);
}

int CKrAPIImpl::HideToolBarA(const char* name)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return HideToolBarW(name ? wide.c_str() : nullptr);
}

int CKrAPIImpl::HideToolBarW(const wchar_t* name)
{
    ResetErrno();
    return SetToolBarVisibleByName(name, 0);
}

int CKrAPIImpl::ConfigureToolBars()
{
    ResetErrno();
    // The list is a type code followed by its value, closed by 0. It stays owned here and is
    // released once the command has run, whether or not that succeeded.
    hvt_resbufW* command = KrAPIBuildList(5005, L"_TBCONFIG", 0);
    if (!command)
        return -5001;
    const int result = RunCommandListW(command);
    KrAPIReleaseW(command);
    return result;
}

int CKrAPIImpl::ListMatrixToolBarsA(hvt_resbufA** head)
{
    return KrAPIToolBarOpsLocal::NarrowList(*this, head, &CKrAPIImpl::ListMatrixToolBarsW);
}

int CKrAPIImpl::ListMatrixToolBarsW(hvt_resbufW** head)
{
    ResetErrno();
    return ListToolBars(head, true);
}

int CKrAPIImpl::AddToolBarToMatrixA(const char* name, int position)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return AddToolBarToMatrixW(name ? wide.c_str() : nullptr, position);
}

int CKrAPIImpl::AddToolBarToMatrixW(const wchar_t* name, int position)
{
    ResetErrno();
    CKrToolBars* registry = Registry();
    // The name is looked up before the null check below, so the result counts only once that check
    // has passed. CloseToolBarW and the docking calls use the same order.
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), true);
    if (!registry || !name || items.empty())
        return -5001;
    CKrMatrixToolbar* matrix = Matrix();
    for (CKrUIToolbarItem* item : items) {
        // A toolbar already in the matrix is taken out first, then flagged, given its index and
        // shown again. Flag and index must be set before the show call, so that they are in place
        // when the toolbar appears. Every match gets the same index: with position 2 and two
        // matches, both are set to 2.
        if (item->IsInToolMatrix() && matrix)
            matrix->RemoveToolBar(item->GetUID());
        item->SetInToolMatrix(true);
        item->SetMatrixIndex(position);
        registry->SetToolBarVisible(item, true);
    }
    return 5100;
}

int CKrAPIImpl::CloseToolBarA(const char* name)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return CloseToolBarW(name ? wide.c_str() : nullptr);
}

int CKrAPIImpl::CloseToolBarW(const wchar_t* name)
{
    ResetErrno();
    CKrToolBars* registry = Registry();
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), true);
    if (!registry || !name || items.empty())
        return -5001;
    CKrMatrixToolbar* matrix = Matrix();
    // Every match is hidden and then taken out of the matrix, without first asking whether it is
    // in there.
    for (CKrUIToolbarItem* item : items) {
        registry->SetToolBarVisible(item, false);
        if (matrix)
            matrix->RemoveToolBar(item->GetUID());
    }
    return 5100;
}

int CKrAPIImpl::GetMatrixToolBarExpandedA(const char* name, int* expanded)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return GetMatrixToolBarExpandedW(name ? wide.c_str() : nullptr, expanded);
}

int CKrAPIImpl::GetMatrixToolBarExpandedW(const wchar_t* name, int* expanded)
{
    ResetErrno();
    if (!expanded)
        return -5001;
    *expanded = -1;
    // The lookup works without a main window, but IsShown is then false. The answer is 5100 with
    // -1, meaning that the toolbar exists and isn't showing in the matrix. An unknown name gives
    // -1 with -5001. If several matches are shown in the matrix, the last one decides.
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), false);
    for (CKrUIToolbarItem* item : items)
        if (item->IsInToolMatrix() && IsShown(item))
            *expanded = item->IsExpanded() ? 1 : 0;
    return name && !items.empty() ? 5100 : -5001;
}

int CKrAPIImpl::SetMatrixToolBarExpandedA(const char* name, int expand)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return SetMatrixToolBarExpandedW(name ? wide.c_str() : nullptr, expand);
}

int CKrAPIImpl::SetMatrixToolBarExpandedW(const wchar_t* name, int expand)
{
    ResetErrno();
    CKrMatrixToolbar* matrix = Matrix();
    if (!matrix)
        return -5001;
    // In small view there is nothing to expand, and the call succeeds before the name is even
    // checked, so an unknown name gives 5100 here.
    if (matrix->IsSmallView())
        return 5100;
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), true);
    if (!name || items.empty())
        return -5001;
    // Matches outside the matrix or not shown are passed over without an error. Only a value above
    // 0 expands; 0 and negative values collapse.
    for (CKrUIToolbarItem* item : items)
        if (item->IsInToolMatrix() && IsShown(item))
            matrix->SetToolBarExpanded(item->GetUID(), expand > 0);
    return 5100;
}

int CKrAPIImpl::GetToolBarDockPositionA(const char* name, int* position)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return GetToolBarDockPositionW(name ? wide.c_str() : nullptr, position);
}

int CKrAPIImpl::GetToolBarDockPositionW(const wchar_t* name, int* position)
{
    ResetErrno();
    if (!position)
        return -5001;
    *position = -1;
    CKrToolBars* registry = Registry();
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), true);
    if (!registry || !name || items.empty())
        return -5001;
    // The position stays -1 while no match is visible. Otherwise it is 5 in the matrix, 1 to 4 for
    // a docked toolbar and 0 for a floating one or one without a live toolbar. A toolbar docked at
    // the bottom has area 8 and reports 4. The last visible match decides.
    for (CKrUIToolbarItem* item : items) {
        if (!registry->IsToolBarVisible(item))
            continue;
        if (item->IsInToolMatrix()) {
            *position = 5;
        } else {
            // A floating toolbar is in no area (whatever area it left).
            CKrToolBar* live = LiveToolBar(registry, item);
            *position = live && !live->IsFloating() ? DockPositionOfArea(live->GetArea()) : 0;
        }
    }
    return 5100;
}

int CKrAPIImpl::DockToolBarA(const char* name, int position)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return DockToolBarW(name ? wide.c_str() : nullptr, position);
}

int CKrAPIImpl::DockToolBarW(const wchar_t* name, int position)
{
    // Docks at offset 0, 0. The last two arguments only fill the parameter list, as DockToolBarAtW
    // ignores them. Errno is reset there too.
    return DockToolBarAtW(name, position, 0, 0, 1, -1);
}

int CKrAPIImpl::GetToolMatrixDockPositionA(int* position) { return GetToolMatrixDockPositionW(position); }

int CKrAPIImpl::GetToolMatrixDockPositionW(int* position)
{
    ResetErrno();
    if (!position)
        return -5001;
    *position = -1;
    CKrMatrixToolbar* matrix = Matrix();
    if (!matrix)
        return -5001;
    // Two area values are special and never reach the mapping: -1 leaves the position at -1 and
    // succeeds, while -2 sets it to 0 and fails. Callers should therefore check the result before
    // trusting a 0.
    const int area = matrix->GetDockArea();
    if (area == -1)
        return 5100;
    *position = 0;
    if (area == -2)
        return -5001;
    *position = DockPositionOfArea(area);
    return 5100;
}

int CKrAPIImpl::SetToolMatrixDockPositionA(int position) { return SetToolMatrixDockPositionW(position); }

int CKrAPIImpl::SetToolMatrixDockPositionW(int position)
{
    ResetErrno();
    CKrMatrixToolbar* matrix = Matrix();
    // The position goes to the matrix as given, without a range check here; a refusal by PlaceDock
    // becomes -5001.
    return matrix && matrix->PlaceDock(position) ? 5100 : -5001;
}

int CKrAPIImpl::SetAllToolBarsVisibleA(int show) { return SetAllToolBarsVisibleW(show); }

int CKrAPIImpl::SetAllToolBarsVisibleW(int show)
{
    ResetErrno();
    CKrToolBars* registry = Registry();
    // Having no main window counts as success here, unlike in the calls that work by name.
    if (!registry)
        return 5100;
    CKrSystemServices* services = GetKrSystemServices();
    // The macro toolbar only shows where the macro environment is there.
    const bool macros = KrResourcesApiVsta() && services && services->InvokeHostCallback();
    QList<CKrToolBar*> toolBars;
    for (const auto& entry : ToolBars(true)) {
        CKrUIToolbarItem* item = entry.second;
        // When macros are unavailable, this toolbar is hidden whatever `show` says and is kept out
        // of the batch, so that showing all toolbars can't bring it back.
        if (!macros && QString(item->GetUID()).compare(QLatin1String("ID_TbVSTA"), Qt::CaseInsensitive) == 0) {
            registry->SetToolBarVisible(item, false);
            continue;
        }
        // Items without a live toolbar of their own are left as they are. The rest are collected
        // so that the registry changes them in one call.
        if (CKrToolBar* live = LiveToolBar(registry, item))
            toolBars << live;
    }
    if (!toolBars.isEmpty())
        registry->SetToolBarsVisible(toolBars, show != 0, 0);
    return 5100;
}

int CKrAPIImpl::ToolBarExistsA(const char* name, char* exists)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return ToolBarExistsW(name ? wide.c_str() : nullptr, exists);
}

int CKrAPIImpl::ToolBarExistsW(const wchar_t* name, char* exists)
{
    ResetErrno();
    if (!exists)
        return -5001;
    *exists = name && !Matching(KrAPIText(name), true).empty() ? 1 : 0;
    return 5100;
}

int CKrAPIImpl::DockToolBarAtA(const char* name, int position, int x, int y, int first, int second)
{
    const std::wstring wide = KrAPIText(name).toStdWString();
    return DockToolBarAtW(name ? wide.c_str() : nullptr, position, x, y, first, second);
}

int CKrAPIImpl::DockToolBarAtW(const wchar_t* name, int position, int x, int y, int, int)
{
    ResetErrno();
    CKrToolBars* registry = Registry();
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), true);
    if (!registry || !name || items.empty())
        return -5001;
    // The position goes to DockAt unconverted. A match without a live toolbar is skipped, so 5100
    // means that the name was found, not that something moved.
    for (CKrUIToolbarItem* item : items)
        if (CKrToolBar* live = LiveToolBar(registry, item))
            live->DockAt(position, x, y);
    return 5100;
}

int CKrAPIImpl::SetToolBarVisibleByName(const wchar_t* name, int show)
{
    CKrToolBars* registry = Registry();
    const std::vector<CKrUIToolbarItem*> items = Matching(KrAPIText(name), false);
    if (!registry || !name || items.empty())
        return -5001;
    // Only the first match is changed, unlike in the matrix and docking calls. Just the low byte
    // of `show` counts, so 1 shows while 0 and 256 both hide.
    registry->SetToolBarVisible(items.front(), (show & 0xff) != 0);
    return 5100;
}
