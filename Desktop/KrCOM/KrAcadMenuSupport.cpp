#include "KrAcadMenuSupport.h"
#include "KrAcadApplication.h"
#include "KrComError.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include <set>
#include <utility>

namespace krcom_menu_support {

// The watched items and the wrappers that stand for them, and the reactor
// that tells them when the UI manager deletes items. The reactor is
// registered with the UI manager while anything is watched.
class MsWatch : public CKrUIReactor
{
public:
    std::multimap<const void*, CKrAcadUIBound*> watched;
    CKrUI* registeredWith = nullptr;

    void Register()
    {
        CKrUI* ui = KrAcadUI();
        if (ui == registeredWith)
            return;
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
        if (watched.empty())
            Unregister();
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
    }
    void OnToolbarAboutToBeDeleted(CKrUIToolbarItem* toolbar) override
    {
        std::set<const void*> items;
        AddToolbarTree(toolbar, items);
        Gone(items);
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
        Gone(items);
    }
    void OnInterfaceAboutToReload() override
    {
        std::set<const void*> items;
        for (const auto& entry : watched)
            items.insert(entry.first);
        Gone(items);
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
    if (watch.watched.empty())
        watch.Unregister();
}
