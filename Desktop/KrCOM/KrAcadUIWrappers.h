#pragma once
// The members that the automation wrappers of menus and toolbars answer
// alike, written once over the interface and the model's item type:
//  - CKrAcadBoundWrapper: bound to one item of the UI model (a group, a
//    menu item, a toolbar item); a wrapper whose item went answers E_FAIL
//    from every member that needs it;
//  - CKrAcadEntryWrapper: one entry of a popup menu or a toolbar (name,
//    tag, macro, help, position, delete);
//  - CKrAcadContainerWrapper: a popup menu or a toolbar, the collection of
//    its entries;
//  - CKrAcadGroupCollection: the popup menus or toolbars of a menu group.
#include "KrAcadMenuSupport.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrUIItems.h"

// The position of the item among the collection's items; the count when it
// is not there.
template <class Collection, class Item>
LONG KrAcadIndexOf(Collection* items, const Item* item)
{
    const unsigned count = items ? items->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        if (items->GetAt(i) == item)
            return LONG(i);
    return LONG(count);
}

template <class Itf, class Model>
class CKrAcadBoundWrapper : public IDispatchImpl<Itf>, public CKrAcadUIBound
{
public:
    void SetItem(Model* item) { KrAcadRebind(m_item, item, this); }
    Model* GetItem() const { return m_item; }
    void OnUIItemGone(const void* item) override
    {
        if (item == m_item)
            m_item = nullptr;
    }

    HRESULT get_Application(IDispatch** application) override
    {
        return KR_COM_API_CALL("get_Application", [&] { return KrAcadHandOutApplication(application); });
    }

protected:
    Model& Bound() const
    {
        if (!m_item)
            throw KrComError(E_FAIL);
        return *m_item;
    }

    Model* m_item = nullptr;
};

// An entry of a container whose interface is ParentItf.
template <class Itf, class Model, class ParentItf>
class CKrAcadEntryWrapper : public CKrAcadBoundWrapper<Itf, Model>
{
public:
    void FinalRelease()
    {
        this->SetItem(nullptr);
        m_parent.Clear();
    }
    // The container that holds the entry (held: a reference is kept).
    void SetParent(ParentItf* parent, bool hold) { m_parent.Set(parent, hold); }

    HRESULT get_Parent(IDispatch** parent) override
    {
        return KR_COM_API_CALL("get_Parent", [&] { return HandOutParent(parent); });
    }
    HRESULT get_TagString(BSTR* tag) override
    {
        return KR_COM_API_CALL("get_TagString", [&] { return KrAcadHandOutText(this->Bound().GetUID(), tag); });
    }
    HRESULT put_TagString(BSTR tag) override
    {
        return KR_COM_API_CALL("put_TagString", [&]() -> HRESULT {
            this->Bound().SetUID(CKrString(KrQStringFromBstr(tag)));
            return S_OK;
        });
    }
    HRESULT get_Macro(BSTR* macro) override
    {
        return KR_COM_API_CALL("get_Macro",
                               [&] { return HandOutDefinitionText(&CKrUIItemDefinition::GetCommand, macro); });
    }
    HRESULT put_Macro(BSTR macro) override
    {
        return KR_COM_API_CALL("put_Macro",
                               [&] { return PutDefinitionText(&CKrUIItemDefinition::SetCommand, macro); });
    }
    HRESULT get_HelpString(BSTR* help) override
    {
        return KR_COM_API_CALL("get_HelpString",
                               [&] { return HandOutDefinitionText(&CKrUIItemDefinition::GetDescription, help); });
    }
    HRESULT put_HelpString(BSTR help) override
    {
        return KR_COM_API_CALL("put_HelpString",
                               [&] { return PutDefinitionText(&CKrUIItemDefinition::SetDescription, help); });
    }
    HRESULT get_Index(LONG* index) override
    {
        return KR_COM_API_CALL("get_Index", [&]() -> HRESULT {
            if (!index)
                return E_INVALIDARG;
            Model& item = this->Bound();
            // An entry that left its container has no position.
            Model* parent = item.GetParent();
            if (!parent)
                return E_FAIL;
            *index = KrAcadIndexOf(parent->GetItems(), &item);
            return S_OK;
        });
    }
    HRESULT Delete() override
    {
        return KR_COM_API_CALL("Delete", [&]() -> HRESULT {
            Model& item = this->Bound();
            if (Model* parent = item.GetParent())
                parent->GetItems()->Remove(&item);
            // The item is not deleted here: this wrapper keeps standing for
            // it. One that automation added goes, with its definition, once
            // no wrapper does.
            KrAcadOwnEntryRemoved(&item);
            return S_OK;
        });
    }

protected:
    // The container as ParentItf: E_FAIL without one.
    HRESULT HandOutParent(IDispatch** parent) const
    {
        if (!parent)
            return E_INVALIDARG;
        *parent = nullptr;
        if (!m_parent.Get())
            return E_FAIL;
        return m_parent.Get()->QueryInterface(ParentItf::iid(), reinterpret_cast<void**>(parent));
    }
    // A text of the item's definition (empty without one), and its change
    // (nothing without one).
    HRESULT HandOutDefinitionText(const CKrString& (CKrUIItemDefinition::*get)() const, BSTR* text)
    {
        CKrUIItemDefinition* definition = this->Bound().GetDefinition();
        return KrAcadHandOutText(definition ? QString((definition->*get)()) : QString(), text);
    }
    HRESULT PutDefinitionText(void (CKrUIItemDefinition::*set)(const CKrString&), BSTR text)
    {
        if (CKrUIItemDefinition* definition = this->Bound().GetDefinition())
            (definition->*set)(CKrString(KrQStringFromBstr(text)));
        return S_OK;
    }
    // The item's name (a menu entry's label, a toolbar entry's name).
    HRESULT HandOutName(BSTR* name) { return KrAcadHandOutText(this->Bound().GetName(), name); }
    HRESULT PutName(BSTR name)
    {
        this->Bound().SetName(CKrString(KrQStringFromBstr(name)));
        return S_OK;
    }

    CKrAcadParentLink m_parent;
};

// A popup menu or a toolbar: Entry wraps its entries, as EntryItf.
template <class Itf, class Model, class Entry, class EntryItf>
class CKrAcadContainerWrapper : public CKrAcadBoundWrapper<Itf, Model>
{
public:
    void FinalRelease()
    {
        this->SetItem(nullptr);
        m_entries.ForgetParent();
        m_entries.Clear();
        m_parent.Clear();
    }
    // The object that handed it out (held: a reference is kept); null: none.
    void SetParent(IDispatch* parent, bool hold) { m_parent.Set(parent, hold); }

    HRESULT Item(VARIANT index, EntryItf** item) override
    {
        return KR_COM_API_CALL("Item", [&]() -> HRESULT {
            if (!item)
                return E_INVALIDARG;
            *item = nullptr;
            auto* children = this->Bound().GetItems();
            const USHORT position = KrAcadPosition(index);
            const int count = children ? int(children->GetCount()) : 0;
            auto* child = position < count ? children->GetAt(position) : nullptr;
            // Nothing at the position is a refusal, never a success with no
            // object.
            if (!child)
                return KrComReportError(E_FAIL, QStringLiteral("No entry at position %1: it holds %2.")
                                                    .arg(position)
                                                    .arg(count));
            CComObject<Entry>* wrapper = nullptr;
            const HRESULT hr = m_entries.Obtain(child, &wrapper);
            if (FAILED(hr))
                return hr;
            wrapper->SetParent(this, false);
            wrapper->SetItem(child);
            return wrapper->QueryInterface(EntryItf::iid(), reinterpret_cast<void**>(item));
        });
    }
    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        return KR_COM_API_CALL("get__NewEnum", [&] { return m_entries.template Enumerate<EntryItf>(enumerator); });
    }
    HRESULT get_Count(LONG* count) override
    {
        return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
            if (!count)
                return E_INVALIDARG;
            auto* children = this->Bound().GetItems();
            *count = children ? LONG(children->GetCount()) : 0;
            return S_OK;
        });
    }
    HRESULT get_Parent(IDispatch** parent) override
    {
        return KR_COM_API_CALL("get_Parent", [&]() -> HRESULT {
            if (!parent)
                return E_INVALIDARG;
            *parent = nullptr;
            // One reached through an entry, or on the menu bar, has none.
            if (!m_parent.Get())
                return E_FAIL;
            return m_parent.Get()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(parent));
        });
    }
    HRESULT get_Name(BSTR* name) override
    {
        return KR_COM_API_CALL("get_Name", [&] { return KrAcadHandOutText(this->Bound().GetName(), name); });
    }
    HRESULT put_Name(BSTR name) override
    {
        return KR_COM_API_CALL("put_Name", [&]() -> HRESULT {
            this->Bound().SetName(CKrString(KrQStringFromBstr(name)));
            return S_OK;
        });
    }
    HRESULT get_TagString(BSTR* tag) override
    {
        return KR_COM_API_CALL("get_TagString", [&] { return KrAcadHandOutText(this->Bound().GetUID(), tag); });
    }

protected:
    // A new entry wrapper of this container for the item (holding it),
    // queried into the result.
    HRESULT HandOutEntry(Model* item, EntryItf** result)
    {
        CComPtr<CComObject<Entry>> wrapper;
        const HRESULT hr = KrComNewObject(wrapper);
        if (FAILED(hr))
            return hr;
        wrapper->SetItem(item);
        wrapper->SetParent(this, true);
        return wrapper->QueryInterface(EntryItf::iid(), reinterpret_cast<void**>(result));
    }

    CKrAcadParentLink m_parent;
    CKrAcadWrapperMap<Model, Entry> m_entries;
};

// The popup menus or the toolbars of a menu group.
template <class Itf>
class CKrAcadGroupCollection : public CKrAcadBoundWrapper<Itf, CKrUIGroup>
{
public:
    void SetGroup(CKrUIGroup* group) { this->SetItem(group); }
    void SetParent(IAcadMenuGroup* parent) { m_parent = parent; }

    HRESULT get_Parent(IDispatch** parent) override
    {
        return KR_COM_API_CALL("get_Parent", [&]() -> HRESULT {
            if (!parent)
                return E_INVALIDARG;
            *parent = nullptr;
            if (!m_parent)
                return E_FAIL;
            return m_parent->QueryInterface(IAcadMenuGroup::iid(), reinterpret_cast<void**>(parent));
        });
    }

protected:
    IAcadMenuGroup* m_parent = nullptr;
};
