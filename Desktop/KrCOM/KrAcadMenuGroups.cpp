/*
 * Presents the UI manager's customization groups as automation objects and keeps those objects in
 * step as groups come and go. The collection reads the group list anew for lookups and counts
 * through KrAcadLoadedGroups, and Wrapper turns a group into its object from the map. A group
 * object binds itself and its two child collections in SetGroup, and drops its plain pointer when
 * OnUIItemGone reports the group gone. Load reads a file, merges its menus, toolbars and ribbon
 * tabs into the workspaces, updates the user interface and then refreshes the map.
 */
#include "KrAcadMenuGroups.h"
#include "KrActiveDocument.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrResources.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include <memory>

namespace krcom_menu_groups {

// When this bit is set in DEBUGMODE, Load updates the menus even if the ribbon feature is present.
const qint32 kMgPlainMenusDebugBit = 0x40000000;

// The null tests are part of the loop condition, so a missing collection on either side simply
// appends nothing.
void mgAppendTo(CKrUIMenuItemCollection* target, CKrUIMenuItemCollection* source)
{
    for (unsigned i = 0; target && source && i < source->GetCount(); ++i)
        target->Add(source->GetAt(i));
}

} // namespace krcom_menu_groups

using namespace krcom_menu_groups;

// The order of the result defines the positions that Item accepts. Without a UI manager the list
// is empty, so get_Count answers 0 instead of failing.
std::vector<CKrUIGroup*> KrAcadLoadedGroups()
{
    std::vector<CKrUIGroup*> groups;
    CKrUI* ui = KrAcadUI();
    if (!ui)
        return groups;
    // The iterator belongs to the caller, and unique_ptr deletes it on the way out. It may be
    // null, which the loop condition covers.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui->GetGroups());
    // The runtime group is recognised both by its own flag and by comparison with the one the
    // manager names; either is enough to leave it out.
    for (; it && !it->IsDone(); it->Next())
        if (CKrUIGroup* group = it->Current(); group && !group->IsRuntime() && group != ui->GetRuntimeGroup())
            groups.push_back(group);
    return groups;
}

// ---------------------------------------------------------------------------
// One menu group

HRESULT CKrAcadMenuGroup::FinalConstruct()
{
    // Both children are created before either gets its parent. If one cannot be created, the
    // members may be left partly null, which is why the code below tests them before use.
    return KR_COM_API_CALL("FinalConstruct", [&]() -> HRESULT {
        HRESULT hr = KrComNewObject(m_menus);
        if (SUCCEEDED(hr))
            hr = KrComNewObject(m_toolbars);
        if (FAILED(hr))
            return hr;
        m_menus->SetParent(this);
        m_toolbars->SetParent(this);
        return S_OK;
    });
}

void CKrAcadMenuGroup::FinalRelease()
{
    // The watch list in the menu support code holds plain pointers to its wrappers, so this object
    // must be unbound before it is destroyed. The children may outlive it in a client's hands,
    // hence their parent is cleared before they are released.
    SetGroup(nullptr);
    if (m_menus)
        m_menus->SetParent(nullptr);
    if (m_toolbars)
        m_toolbars->SetParent(nullptr);
    m_menus.Release();
    m_toolbars.Release();
}

// The group object and both children change together, so they do not answer for different groups.
// Passing null unbinds all three.
void CKrAcadMenuGroup::SetGroup(CKrUIGroup* group)
{
    KrAcadRebind(m_group, group, this);
    if (m_menus)
        m_menus->SetGroup(group);
    if (m_toolbars)
        m_toolbars->SetGroup(group);
}

void CKrAcadMenuGroup::OnUIItemGone(const void* item)
{
    // The watch has removed its entry before it calls this, so clearing the pointer is enough. The
    // comparison ignores a notice about an item this object is no longer bound to.
    if (item == m_group)
        m_group = nullptr;
}

HRESULT CKrAcadMenuGroup::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&] { return KrAcadHandOutApplication(application); });
}

HRESULT CKrAcadMenuGroup::get_Parent(IDispatch** parent)
{
    return KR_COM_API_CALL("get_Parent", [&]() -> HRESULT {
        if (!parent)
            return E_INVALIDARG;
        *parent = nullptr;
        // The parent is a plain back pointer without a reference of its own, so it has to be
        // tested. The group is not needed here: an unloaded group can still name its collection.
        if (!m_parent)
            return E_FAIL;
        return m_parent->QueryInterface(IAcadMenuGroups::iid(), reinterpret_cast<void**>(parent));
    });
}

HRESULT CKrAcadMenuGroup::get_Name(BSTR* name)
{
    return KR_COM_API_CALL("get_Name", [&]() -> HRESULT {
        if (!name)
            return E_INVALIDARG;
        if (!m_group)
            return E_FAIL;
        return KrAcadHandOutText(m_group->GetName(), name);
    });
}

HRESULT CKrAcadMenuGroup::get_Type(LONG* type)
{
    return KR_COM_API_CALL("get_Type", [&]() -> HRESULT {
        if (!type)
            return E_INVALIDARG;
        if (!m_group)
            return E_FAIL;
        *type = m_group->IsMainGroup() ? 0 : 1;
        return S_OK;
    });
}

HRESULT CKrAcadMenuGroup::get_MenuFileName(BSTR* name)
{
    return KR_COM_API_CALL("get_MenuFileName", [&]() -> HRESULT {
        if (!name)
            return E_INVALIDARG;
        if (!m_group)
            return E_FAIL;
        return KrAcadHandOutText(m_group->GetFileName(), name);
    });
}

HRESULT CKrAcadMenuGroup::get_Menus(IAcadPopupMenus** menus)
{
    return KR_COM_API_CALL("get_Menus", [&]() -> HRESULT {
        if (!menus)
            return E_INVALIDARG;
        *menus = nullptr;
        // The child collection exists even when the group has gone, so testing m_menus alone would
        // hand out the menus of an unloaded group.
        if (!m_group || !m_menus)
            return E_FAIL;
        return m_menus->QueryInterface(IAcadPopupMenus::iid(), reinterpret_cast<void**>(menus));
    });
}

HRESULT CKrAcadMenuGroup::get_Toolbars(IAcadToolbars** toolbars)
{
    return KR_COM_API_CALL("get_Toolbars", [&]() -> HRESULT {
        if (!toolbars)
            return E_INVALIDARG;
        *toolbars = nullptr;
        if (!m_group || !m_toolbars)
            return E_FAIL;
        return m_toolbars->QueryInterface(IAcadToolbars::iid(), reinterpret_cast<void**>(toolbars));
    });
}

HRESULT CKrAcadMenuGroup::Unload()
{
    return KR_COM_API_CALL("Unload", [&]() -> HRESULT {
        // The main group stays loaded: that is a failure, not a success.
        if (!m_group)
            return E_FAIL;
        // The name is copied first because removing the group notifies the wrappers, and
        // OnUIItemGone then sets m_group to null. The messages below must not read it through
        // m_group.
        const CKrString name = m_group->GetName();
        if (m_group->IsMainGroup())
            return KrComReportError(E_FAIL, QStringLiteral("The main customization group %1 stays loaded: it cannot "
                                                           "be unloaded.")
                                                .arg(QString(name)));
        if (!KrAcadRequireUI().RemoveGroup(name))
            return KrComReportError(E_FAIL, QStringLiteral("The menu group %1 could not be unloaded.")
                                                .arg(QString(name)));
        return S_OK;
    });
}

HRESULT CKrAcadMenuGroup::Save(LONG)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadMenuGroup::SaveAs(BSTR, LONG)
{
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
// The collection

void CKrAcadMenuGroups::FinalRelease()
{
    m_wrappers.ForgetParent();
    m_wrappers.Clear();
}

// Parent and group are set on each request, so a wrapper already in the map is bound again just
// like a new one. The group must not be null; Item and Load make sure of that before they call.
HRESULT CKrAcadMenuGroups::Wrapper(CKrUIGroup* group, CComObject<CKrAcadMenuGroup>** wrapper)
{
    const HRESULT hr = m_wrappers.Obtain(group, wrapper);
    if (FAILED(hr))
        return hr;
    (*wrapper)->SetParent(this, false);
    (*wrapper)->SetGroup(group);
    return S_OK;
}

// Builds a new map and reuses the wrappers that still fit, so clients keep seeing the same object
// for a group. If the map held A and C and the loaded groups are A and B, A's wrapper is carried
// over, B gets a new one and C's is left out.
void CKrAcadMenuGroups::RefreshMap()
{
    const std::vector<CKrUIGroup*> groups = KrAcadLoadedGroups();
    CKrAcadWrapperMap<CKrUIGroup, CKrAcadMenuGroup> fresh;
    for (CKrUIGroup* group : groups) {
        CComObject<CKrAcadMenuGroup>* wrapper = m_wrappers.Find(group);
        // The map is keyed by address, and a new group may be allocated where a deleted one was.
        // The old wrapper has lost its group by then, so comparing GetItem() keeps it from being
        // taken for the new group's.
        if (!wrapper || wrapper->GetItem() != group) {
            // A wrapper that cannot be created leaves its group out of the map but does not stop
            // the refresh.
            if (FAILED(CComObject<CKrAcadMenuGroup>::CreateInstance(&wrapper)))
                continue;
        }
        wrapper->SetParent(this);
        wrapper->SetGroup(group);
        fresh.Enter(group, wrapper);
    }
    // After the swap `fresh` holds the old entries and drops them at the end of the scope, when
    // the new map is already in place.
    m_wrappers.Entries().swap(fresh.Entries());
}

HRESULT CKrAcadMenuGroups::Item(VARIANT index, IAcadMenuGroup** item)
{
    return KR_COM_API_CALL("Item", [&]() -> HRESULT {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        const std::vector<CKrUIGroup*> groups = KrAcadLoadedGroups();
        CKrUIGroup* found = nullptr;
        // Only text is taken as a name: the string "2" looks for a group called "2", while the
        // number 2 asks for the third group.
        if (index.vt == VT_BSTR || index.vt == (VT_BSTR | VT_BYREF)) {
            const QString name = KrAcadText(index);
            for (CKrUIGroup* group : groups)
                if (QString(group->GetName()).compare(name, Qt::CaseInsensitive) == 0) {
                    found = group;
                    break;
                }
            if (!found)
                return KrComReportError(E_FAIL, QStringLiteral("No menu group is named \"%1\".").arg(name));
        } else {
            // Throws KrComError if the value does not convert, so no position is made up for a
            // wrong type.
            const USHORT position = KrAcadPosition(index);
            if (position < groups.size())
                found = groups[position];
            else
                return KrComReportError(E_FAIL, QStringLiteral("No menu group at position %1: %2 are loaded.")
                                                    .arg(position)
                                                    .arg(groups.size()));
        }
        CComObject<CKrAcadMenuGroup>* wrapper = nullptr;
        const HRESULT hr = Wrapper(found, &wrapper);
        if (FAILED(hr))
            return hr;
        return wrapper->QueryInterface(IAcadMenuGroup::iid(), reinterpret_cast<void**>(item));
    });
}

HRESULT CKrAcadMenuGroups::get__NewEnum(IUnknown** enumerator)
{
    return KR_COM_API_CALL("get__NewEnum", [&]() -> HRESULT {
        // Item creates wrappers only for the groups asked for, so the map may be incomplete. It is
        // brought up to date before it is enumerated.
        RefreshMap();
        return m_wrappers.Enumerate<IAcadMenuGroup>(enumerator);
    });
}

HRESULT CKrAcadMenuGroups::get_Count(LONG* count)
{
    return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
        if (!count)
            return E_INVALIDARG;
        *count = LONG(KrAcadLoadedGroups().size());
        return S_OK;
    });
}

HRESULT CKrAcadMenuGroups::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&] { return KrAcadHandOutApplication(application); });
}

HRESULT CKrAcadMenuGroups::get_Parent(IDispatch** parent)
{
    return KR_COM_API_CALL("get_Parent", [&] { return KrAcadHandOutApplication(parent); });
}

// The second argument is ignored. The steps depend on their order: the workspaces receive the
// group's content before the user interface is updated from them, and the map is refreshed once
// the group is loaded.
HRESULT CKrAcadMenuGroups::Load(BSTR fileName, VARIANT, IAcadMenuGroup** result)
{
    return KR_COM_API_CALL("Load", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUI& ui = KrAcadRequireUI();
        CKrUIGroup* group = nullptr;
        // A file that did not load is a failure, with the reason its reader
        // found (a damaged file, a missing one, a group name taken).
        const QString file = KrQStringFromBstr(fileName);
        if (!ui.LoadResourceFile(CKrString(file), &group) || !group) {
            const QString why = QString(ui.GetLoadProblem());
            return KrComReportError(
                E_FAIL, why.isEmpty()
                            ? QStringLiteral("The customization file \"%1\" was not loaded.").arg(file)
                            : QStringLiteral("The customization file \"%1\" was not loaded: %2").arg(file, why));
        }
        CKrUIRibbonTabCollection* groupTabs = group->GetRibbonTabs();
        std::unique_ptr<CKrUIIterator<CKrUIWorkspace>> workspaces(ui.GetAllWorkspaces(false));
        for (; workspaces && !workspaces->IsDone(); workspaces->Next()) {
            CKrUIWorkspace* workspace = workspaces->Current();
            if (!workspace)
                continue;
            mgAppendTo(workspace->GetMenus(), group->GetMenus());
            CKrUIToolbarItemCollection* toolbars = group->GetToolbars();
            // A workspace receives only the toolbars that are on by default; the others stay
            // available in the group.
            for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
                if (CKrUIToolbarItem* toolbar = toolbars->GetAt(i); toolbar && toolbar->IsOnByDefault())
                    workspace->GetToolbars()->Add(toolbar);
            CKrUIRibbonTabCollection* tabs = workspace->GetRibbonTabs();
            // Tabs go to a workspace that already has some, or to one without menus. The menus
            // were appended above and count here: 5 menus and no tabs means a menu-only workspace,
            // which gets none; 5 menus and 3 tabs gets them, and so does a workspace with neither.
            if (groupTabs && tabs && (workspace->GetMenus()->GetCount() == 0 || tabs->GetCount() != 0))
                for (unsigned i = 0; i < groupTabs->GetCount(); ++i) {
                    CKrUIRibbonTab* tab = groupTabs->GetAt(i);
                    if (tab)
                        tabs->Add(tab);
                }
        }
        // This pass covers the group's whole toolbar list, so those that are off by default are
        // explicitly hidden and not just left out of the workspaces.
        if (CKrToolBars* toolBars = krToolBars()) {
            CKrUIToolbarItemCollection* toolbars = group->GetToolbars();
            for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
                if (CKrUIToolbarItem* toolbar = toolbars->GetAt(i))
                    toolBars->SetToolBarVisible(toolbar, toolbar->IsOnByDefault());
        }
        if (KrResourcesOrDefault().featureRibbonUI() && !(KrReadVariableNumber("DEBUGMODE") & kMgPlainMenusDebugBit))
            ui.UpdateRibbon();
        else
            ui.UpdateMenus();
        // The new group is among the loaded ones now, so the refresh gives it an entry and drops
        // those of groups that are no longer loaded.
        RefreshMap();
        CComObject<CKrAcadMenuGroup>* wrapper = nullptr;
        const HRESULT hr = Wrapper(group, &wrapper);
        if (FAILED(hr))
            return hr;
        return wrapper->QueryInterface(IAcadMenuGroup::iid(), reinterpret_cast<void**>(result));
    });
}
