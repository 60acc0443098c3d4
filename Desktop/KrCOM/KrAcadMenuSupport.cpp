#include "KrAcadMenuSupport.h"
#include "KrAcadApplication.h"
#include "KrComError.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include <set>
#include <utility>

namespace krcom_menu_support {

// The watched items and the wrappers that stand for them, the entries that
// automation made, and the reactor that tells the wrappers when the UI
// manager deletes items and deletes the entries with what holds them. The
// reactor is registered with the UI manager while anything is watched or
// owned.
class MsWatch : public CKrUIReactor
{
public:
    struct Owned
    {
        CKrUIMenuItem* menuItem = nullptr;
        CKrUIToolbarItem* button = nullptr;
        CKrUIItemDefinition* definition = nullptr;
        // Taken out of its menu or toolbar by Delete: it goes once no
        // wrapper stands for it any more.
        bool removed = false;
        CKrUIItem* Item() const
        {
            return menuItem ? static_cast<CKrUIItem*>(menuItem) : static_cast<CKrUIItem*>(button);
        }
    };
    std::multimap<const void*, CKrAcadUIBound*> watched;
    std::map<const void*, Owned> owned;
    CKrUI* registeredWith = nullptr;

    void UnregisterWhenIdle()
    {
        if (watched.empty() && owned.empty())
            Unregister();
    }

    // Deletes an entry that is no longer listed as owned, then its
    // definition (the entry lets go of it first), through the UI manager
    // that made them.
    static void DeleteEntry(const Owned& entry, CKrUI* ui)
    {
        if (!ui)
            return;
        if (entry.menuItem) {
            entry.menuItem->SetDefinition(nullptr);
            ui->DeleteMenuItem(entry.menuItem);
        } else if (entry.button) {
            entry.button->SetDefinition(nullptr);
            ui->DeleteToolbarItem(entry.button);
        }
        if (entry.definition)
            ui->DeleteItemDefinition(entry.definition);
    }

    // The owned entries among the items go: those the model deletes itself
    // (`deleting`) only lose their definitions, the others are deleted
    // with theirs.
    void DropOwned(const std::set<const void*>& items, const void* deleting)
    {
        // The deletions below tell this reactor again, which may unregister
        // it once nothing is watched or owned: the manager is taken first.
        CKrUI* ui = registeredWith;
        std::vector<Owned> dropped;
        for (auto it = owned.begin(); it != owned.end();) {
            if (items.count(it->first)) {
                Owned entry = it->second;
                if (it->first == deleting) {
                    entry.menuItem = nullptr;
                    entry.button = nullptr;
                    if (CKrUIMenuItem* item = it->second.menuItem)
                        item->SetDefinition(nullptr);
                    if (CKrUIToolbarItem* button = it->second.button)
                        button->SetDefinition(nullptr);
                }
                dropped.push_back(entry);
                it = owned.erase(it);
            } else {
                ++it;
            }
        }
        for (const Owned& entry : dropped)
            DeleteEntry(entry, ui);
    }

    bool IsWatched(const void* item) const { return watched.find(item) != watched.end(); }

    // An entry that Delete took out goes once no wrapper stands for it.
    void DeleteIfUnused(const void* item)
    {
        const auto found = owned.find(item);
        if (found == owned.end() || !found->second.removed || IsWatched(item))
            return;
        const Owned entry = found->second;
        owned.erase(found);
        DeleteEntry(entry, registeredWith);
        UnregisterWhenIdle();
    }

    void Register()
    {
        CKrUI* ui = KrAcadUI();
        if (ui == registeredWith)
            return;
        // Entries of another UI manager's model are not ours to delete.
        owned.clear();
        Unregister();
        if (ui)
            ui->AddUIReactor(this);
        registeredWith = ui;
    }
    void Unregister()
    {
        // A UI manager that the services no longer hand out is gone.
        if (registeredWith && registeredWith == KrAcadUI())
            registeredWith->RemoveUIReactor(this);
        registeredWith = nullptr;
    }

    // Every watch of the items leaves, and its wrapper is told.
    void Gone(const std::set<const void*>& items)
    {
        std::vector<std::pair<const void*, CKrAcadUIBound*>> told;
        for (auto it = watched.begin(); it != watched.end();) {
            if (items.count(it->first)) {
                told.emplace_back(*it);
                it = watched.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [item, wrapper] : told)
            wrapper->OnUIItemGone(item);
        UnregisterWhenIdle();
    }

    static void AddMenuTree(CKrUIMenuItem* item, std::set<const void*>& items)
    {
        if (!item || !items.insert(item).second)
            return;
        CKrUIMenuItemCollection* children = item->GetItems();
        for (unsigned i = 0; children && i < children->GetCount(); ++i)
            AddMenuTree(children->GetAt(i), items);
    }
    static void AddToolbarTree(CKrUIToolbarItem* item, std::set<const void*>& items)
    {
        if (!item || !items.insert(item).second)
            return;
        CKrUIToolbarItemCollection* children = item->GetItems();
        for (unsigned i = 0; children && i < children->GetCount(); ++i)
            AddToolbarTree(children->GetAt(i), items);
    }

    void OnMenuItemAboutToBeDeleted(CKrUIMenuItem* item) override
    {
        std::set<const void*> items;
        AddMenuTree(item, items);
        Gone(items);
        DropOwned(items, item);
        UnregisterWhenIdle();
    }
    void OnToolbarAboutToBeDeleted(CKrUIToolbarItem* toolbar) override
    {
        std::set<const void*> items;
        AddToolbarTree(toolbar, items);
        Gone(items);
        DropOwned(items, toolbar);
        UnregisterWhenIdle();
    }
    void OnGroupAboutToBeRemoved(CKrUIGroup* group) override
    {
        std::set<const void*> items{group};
        for (CKrUIMenuItemCollection* menus : {group->GetMenus(), group->GetContextMenus()})
            for (unsigned i = 0; menus && i < menus->GetCount(); ++i)
                AddMenuTree(menus->GetAt(i), items);
        for (CKrUIToolbarItemCollection* toolbars : {group->GetToolbars(), group->GetSecondaryToolbars()})
            for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
                AddToolbarTree(toolbars->GetAt(i), items);
        // The entries of the group that Delete took out, which no list of
        // the group holds any more, go with it too.
        for (const auto& entry : owned)
            if (entry.second.removed && entry.second.Item()->GetGroup() == group)
                items.insert(entry.first);
        Gone(items);
        DropOwned(items, nullptr);
        UnregisterWhenIdle();
    }
    void OnInterfaceAboutToReload() override
    {
        std::set<const void*> items;
        for (const auto& entry : watched)
            items.insert(entry.first);
        Gone(items);
        // What automation added to the menus and toolbars read before goes
        // with them.
        std::set<const void*> entries;
        for (const auto& entry : owned)
            entries.insert(entry.first);
        DropOwned(entries, nullptr);
        UnregisterWhenIdle();
    }
};

MsWatch& msWatch()
{
    static MsWatch watch;
    return watch;
}

template <class Collection, class Item>
bool msInsertAt(Collection* items, unsigned position, Item* item)
{
    if (!items || !item)
        return false;
    if (position >= items->GetCount())
        return items->Add(item);
    return items->InsertAfter(position == 0 ? nullptr : items->GetAt(position - 1), item);
}

CComVariant msCoerced(const VARIANT& index, VARTYPE vt, HRESULT& hr)
{
    CComVariant copy;
    hr = VariantCopy(&copy, &index);
    if (FAILED(hr))
        return CComVariant();
    CComVariant result;
    hr = VariantChangeType(&result, &copy, 0, vt);
    return result;
}

} // namespace krcom_menu_support

using namespace krcom_menu_support;

CKrUI* KrAcadUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

CKrUI& KrAcadRequireUI()
{
    CKrUI* ui = KrAcadUI();
    if (!ui)
        throw KrComError(E_FAIL);
    return *ui;
}

USHORT KrAcadPosition(const VARIANT& index)
{
    HRESULT hr = S_OK;
    const CComVariant position = msCoerced(index, VT_UI2, hr);
    if (FAILED(hr))
        throw KrComError(hr);
    return position.uiVal;
}

bool KrAcadTryPosition(const VARIANT& index, USHORT& position)
{
    HRESULT hr = S_OK;
    const CComVariant coerced = msCoerced(index, VT_UI2, hr);
    if (FAILED(hr))
        return false;
    position = coerced.uiVal;
    return true;
}

QString KrAcadText(const VARIANT& index)
{
    HRESULT hr = S_OK;
    const CComVariant text = msCoerced(index, VT_BSTR, hr);
    if (FAILED(hr))
        throw KrComError(hr);
    return KrQStringFromBstr(text.bstrVal);
}

HRESULT KrAcadHandOutApplication(IDispatch** application)
{
    if (!application)
        return E_INVALIDARG;
    *application = nullptr;
    CKrAcadApplication* object = GetAcadApplicationObject();
    if (!object)
        return E_FAIL;
    return object->GetUnknown()->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(application));
}

HRESULT KrAcadHandOutText(const QString& text, BSTR* result)
{
    if (!result)
        return E_INVALIDARG;
    *result = KrBstrFromQString(text);
    return *result || text.isEmpty() ? S_OK : E_OUTOFMEMORY;
}

bool KrAcadInsertAt(CKrUIMenuItemCollection* items, unsigned position, CKrUIMenuItem* item)
{
    return msInsertAt(items, position, item);
}

bool KrAcadInsertAt(CKrUIToolbarItemCollection* items, unsigned position, CKrUIToolbarItem* item)
{
    return msInsertAt(items, position, item);
}

CKrUIMenuItemCollection* KrAcadMenuBarMenus()
{
    CKrUI* ui = KrAcadUI();
    CKrUIWorkspace* workspace = ui ? ui->GetCurrentWorkspace() : nullptr;
    return workspace ? workspace->GetMenus() : nullptr;
}

void KrAcadWatchUIItem(const void* item, CKrAcadUIBound* wrapper)
{
    if (!item || !wrapper)
        return;
    MsWatch& watch = msWatch();
    watch.Register();
    watch.watched.emplace(item, wrapper);
}

void KrAcadUnwatchUIItem(const void* item, CKrAcadUIBound* wrapper)
{
    MsWatch& watch = msWatch();
    auto [first, last] = watch.watched.equal_range(item);
    for (auto it = first; it != last; ++it)
        if (it->second == wrapper) {
            watch.watched.erase(it);
            break;
        }
    watch.DeleteIfUnused(item);
    watch.UnregisterWhenIdle();
}

void KrAcadOwnEntry(CKrUIMenuItem* item, CKrUIItemDefinition* definition)
{
    if (!item)
        return;
    MsWatch& watch = msWatch();
    watch.Register();
    watch.owned[item] = MsWatch::Owned{item, nullptr, definition};
}

void KrAcadOwnEntry(CKrUIToolbarItem* item, CKrUIItemDefinition* definition)
{
    if (!item)
        return;
    MsWatch& watch = msWatch();
    watch.Register();
    watch.owned[item] = MsWatch::Owned{nullptr, item, definition};
}

namespace krcom_menu_support {
void msRemovedOwn(const void* item)
{
    MsWatch& watch = msWatch();
    const auto found = watch.owned.find(item);
    if (found == watch.owned.end())
        return;
    found->second.removed = true;
    watch.DeleteIfUnused(item);
}
} // namespace krcom_menu_support

void KrAcadOwnEntryRemoved(CKrUIMenuItem* item)
{
    msRemovedOwn(item);
}

void KrAcadOwnEntryRemoved(CKrUIToolbarItem* item)
{
    msRemovedOwn(item);
}
