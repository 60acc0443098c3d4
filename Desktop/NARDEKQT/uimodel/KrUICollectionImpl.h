#pragma once
// The collection base of the item kinds: an ordered array of items that the
// collection owns (runtime items excepted), the UID rule of Add, and the
// owning group that items entering the collection take.
#include "KrUIItems.h"
#include "KrUIModelServices.h"
#include "OdError.h"

// C is the kind's collection face (a CKrUICollection of the item face), T
// the kind's item class. A kind refuses items in Accepts, and adds its own
// clean-up to Remove. A kind whose items need more than the UI manager's
// DeleteItem to go destroys them in its own destructor and clears the array.
template <class C, class T>
class CKrUICollectionImpl : public C
{
public:
    using Face = typename C::Item;

    // With `throwsOnBadIndex`, GetAt past the end raises
    // OdError(eInvalidIndex); otherwise it answers null.
    explicit CKrUICollectionImpl(const CKrString& uidPrefix = CKrString(), bool throwsOnBadIndex = false)
        : m_prefix(uidPrefix), m_throwsOnBadIndex(throwsOnBadIndex)
    {
    }
    ~CKrUICollectionImpl() override
    {
        for (T* item : m_items)
            if (!item->IsRuntime())
                KrUIDeleteItem(item);
    }
    CKrUICollectionImpl(const CKrUICollectionImpl&) = delete;
    CKrUICollectionImpl& operator=(const CKrUICollectionImpl&) = delete;

    // An item of another implementation of the face is refused: it is no
    // item of this kind.
    bool Add(Face* face) override
    {
        T* item = dynamic_cast<T*>(face);
        if (!item || !Accepts(*item))
            return false;
        if (!item->GetGroup() && m_group)
            item->SetGroup(m_group);
        if (item->GetUID().isEmpty())
            item->SetUID(FreshUID());
        m_items.append(item);
        return true;
    }
    // Found by address: an item of another kind is simply not in the list.
    bool Remove(Face* face) override
    {
        for (unsigned i = 0; i < m_items.length(); ++i)
            if (static_cast<Face*>(m_items[i]) == face) {
                m_items.removeAt(i);
                return true;
            }
        return false;
    }
    unsigned GetCount() const override { return m_items.length(); }
    Face* GetAt(unsigned index) const override
    {
        if (index >= m_items.length()) {
            if (m_throwsOnBadIndex)
                throw OdError(eInvalidIndex);
            return nullptr;
        }
        return m_items[index];
    }
    void SetGroup(CKrUIGroup* group) override { m_group = group; }
    CKrString GetUidPrefix() const override { return m_prefix; }

    CKrUIGroup* GetGroup() const { return m_group; }
    bool HasUID(const CKrString& uid) const
    {
        for (const T* item : m_items)
            if (item->GetUID() == uid)
                return true;
        return false;
    }
    // The items in their order (the display order of ordered kinds).
    OdArray<T*>& Items() { return m_items; }
    const OdArray<T*>& Items() const { return m_items; }

protected:
    virtual bool Accepts(const T& /*item*/) const { return true; }
    // A UID that no item of the list has.
    CKrString FreshUID() const
    {
        CKrString uid = KrUICreateUID();
        while (HasUID(uid))
            uid = KrUICreateUID();
        return uid;
    }
    // Places the item without further rules (an index past the end appends).
    void Place(T* item, unsigned index)
    {
        if (index >= m_items.length())
            m_items.append(item);
        else
            m_items.insert(m_items.begin() + index, item);
    }
    // Places an item that is not in the list yet: a fresh UID when it
    // wants one and has none, the list's group when it has none. False
    // when the item is in the list already.
    bool PlaceNew(T* item, unsigned index, bool wantsUID)
    {
        if (!item || m_items.contains(item))
            return false;
        if (wantsUID && item->GetUID().isEmpty())
            item->SetUID(FreshUID());
        if (!item->GetGroup() && m_group)
            item->SetGroup(m_group);
        Place(item, index);
        return true;
    }

private:
    OdArray<T*> m_items;
    CKrUIGroup* m_group = nullptr;
    CKrString m_prefix;
    bool m_throwsOnBadIndex;
};

// A collection that shows items other collections own: it never destroys
// them (a tab's panels, a workspace's ribbon tabs).
template <class C>
class CKrUIViewCollectionImpl : public CKrUICollectionImpl<C, typename C::Item>
{
public:
    ~CKrUIViewCollectionImpl() override { this->Items().clear(); }
    void Clear() { this->Items().clear(); }
};
