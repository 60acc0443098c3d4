#pragma once
// What the automation objects of the menus and toolbars share: the UI
// manager, the coercion of positions, placing an item at a position of a
// collection, and the watch that unbinds a wrapper when the UI model
// deletes the item it stands for.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrComVariant.h"
#include <QString>
#include <map>
#include <utility>
#include <vector>

class CKrUI;
class CKrUIMenuItem;
class CKrUIMenuItemCollection;
class CKrUIToolbarItem;
class CKrUIToolbarItemCollection;

// The UI manager of the system services; null without one.
CKrUI* KrAcadUI();
// The same, throwing KrComError E_FAIL without one.
CKrUI& KrAcadRequireUI();

// A position: the index copied and coerced to a 16-bit unsigned number.
// KrAcadPosition throws KrComError with the coercion's HRESULT;
// KrAcadTryPosition answers false instead.
USHORT KrAcadPosition(const VARIANT& index);
bool KrAcadTryPosition(const VARIANT& index, USHORT& position);
// The index coerced to a text (throws KrComError with the coercion's
// HRESULT).
QString KrAcadText(const VARIANT& index);

// The process-wide application's IAcadApplication (E_INVALIDARG for a null
// result, E_FAIL without application).
HRESULT KrAcadHandOutApplication(IDispatch** application);
// A new BSTR of the text (E_INVALIDARG for a null result).
HRESULT KrAcadHandOutText(const QString& text, BSTR* result);
inline VARIANT_BOOL KrAcadBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Puts the item at the position of the collection (0: first); a position at
// or past the end appends. False when the collection refuses the item (one
// it holds already).
bool KrAcadInsertAt(CKrUIMenuItemCollection* items, unsigned position, CKrUIMenuItem* item);
bool KrAcadInsertAt(CKrUIToolbarItemCollection* items, unsigned position, CKrUIToolbarItem* item);
// The menus of the current workspace's menu bar; null without workspace.
CKrUIMenuItemCollection* KrAcadMenuBarMenus();

// An automation object that stands for items of the UI model (a group, a
// menu item, a toolbar item). It watches them while it is bound; when the
// model is about to delete one (directly, with the menu or toolbar above
// it, with its group, or by a reload of the customization) the object is
// told and forgets it.
class CKrAcadUIBound
{
public:
    virtual void OnUIItemGone(const void* item) = 0;

protected:
    ~CKrAcadUIBound() = default;
};
void KrAcadWatchUIItem(const void* item, CKrAcadUIBound* wrapper);
void KrAcadUnwatchUIItem(const void* item, CKrAcadUIBound* wrapper);

// The entries that automation puts into menus and toolbars (runtime menu
// items, sub-menus, separators and toolbar buttons, with the runtime
// definitions made for them; null for none). The UI model leaves runtime
// items to their maker, so automation deletes them: one that Delete took
// out once no wrapper stands for it any more (until then its wrappers keep
// answering for it), and any of them when the menu or toolbar that holds
// it, its group or the loaded customization goes.
class CKrUIItemDefinition;
void KrAcadOwnEntry(CKrUIMenuItem* item, CKrUIItemDefinition* definition);
void KrAcadOwnEntry(CKrUIToolbarItem* item, CKrUIItemDefinition* definition);
// Delete took the entry out of its menu or toolbar: when automation made it,
// it goes with its definition as soon as no wrapper stands for it. Nothing
// for any other item, which stays its maker's.
void KrAcadOwnEntryRemoved(CKrUIMenuItem* item);
void KrAcadOwnEntryRemoved(CKrUIToolbarItem* item);
// Moves the watch of the wrapper from one item to another (null: none).
template <class T>
void KrAcadRebind(T*& slot, T* item, CKrAcadUIBound* wrapper)
{
    if (slot == item)
        return;
    if (slot)
        KrAcadUnwatchUIItem(slot, wrapper);
    slot = item;
    if (slot)
        KrAcadWatchUIItem(slot, wrapper);
}

// The object that handed a wrapper out. A wrapper that its parent keeps in
// a map only names it (the parent forgets it before it goes, so there is no
// cycle of references); any other wrapper holds a reference on it.
class CKrAcadParentLink
{
public:
    void Set(IDispatch* parent, bool hold)
    {
        CComPtr<IDispatch> old = m_held;
        m_parent = parent;
        m_held = hold ? parent : nullptr;
    }
    IDispatch* Get() const { return m_parent; }
    void Clear() { Set(nullptr, false); }

private:
    IDispatch* m_parent = nullptr;
    CComPtr<IDispatch> m_held;
};

// A collection's map from the model's item to its wrapper (one reference
// each). Obtain looks the item up, or makes the wrapper and enters it; a
// wrapper found unbound (its old item went, and a new one took the
// address) is replaced.
template <class Item, class Wrapper>
class CKrAcadWrapperMap
{
public:
    using Map = std::map<Item*, CComObject<Wrapper>*>;
    ~CKrAcadWrapperMap() { Clear(); }
    CComObject<Wrapper>* Find(Item* item) const
    {
        const auto found = m_map.find(item);
        return found == m_map.end() ? nullptr : found->second;
    }
    HRESULT Obtain(Item* item, CComObject<Wrapper>** wrapper)
    {
        *wrapper = nullptr;
        auto found = m_map.find(item);
        if (found != m_map.end() && found->second->GetItem() == item) {
            *wrapper = found->second;
            return S_OK;
        }
        CComObject<Wrapper>* made = nullptr;
        const HRESULT hr = CComObject<Wrapper>::CreateInstance(&made);
        if (FAILED(hr))
            return hr;
        made->AddRef();
        if (found != m_map.end()) {
            CComObject<Wrapper>* old = found->second;
            found->second = made;
            old->Release();
        } else {
            m_map.emplace(item, made);
        }
        *wrapper = made;
        return S_OK;
    }
    // Enters a wrapper made elsewhere (the map takes a reference).
    void Enter(Item* item, CComObject<Wrapper>* wrapper)
    {
        wrapper->AddRef();
        if (CComObject<Wrapper>* old = std::exchange(m_map[item], wrapper))
            old->Release();
    }
    // Every wrapper forgets the parent that named it, before the parent goes.
    void ForgetParent()
    {
        for (const auto& entry : m_map)
            entry.second->SetParent(nullptr, false);
    }
    void Clear()
    {
        Map old;
        old.swap(m_map);
        for (const auto& entry : old)
            entry.second->Release();
    }
    Map& Entries() { return m_map; }
    // An enumerator over the bound wrappers, in the order of their items'
    // addresses, each as its interface.
    template <class Itf>
    HRESULT Enumerate(IUnknown** enumerator) const
    {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        std::vector<IDispatch*> objects;
        for (const auto& entry : m_map)
            if (entry.second->GetItem())
                objects.push_back(static_cast<Itf*>(entry.second));
        return KrComCreateEnumVARIANT(objects, enumerator);
    }

private:
    Map m_map;
};
