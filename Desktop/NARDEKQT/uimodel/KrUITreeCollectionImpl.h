#pragma once
// The list of items that menus and toolbars share: a group's (or a
// workspace's) top level or the children of one item. Items know the item
// that holds the list as their parent; a group-owned list gives the items it
// takes UIDs of their own.
#include "KrUICollectionImpl.h"
#include "KrUIModelServices.h"
#include <QSet>

// `DropDefinitionOnRemove`: an item that Remove takes out lets go of its
// definition too (toolbars; a menu item keeps its).
template <class C, class T, void (*DeleteItem)(typename C::Item*), bool DropDefinitionOnRemove>
class CKrUITreeCollectionImpl : public CKrUICollectionImpl<C, T>
{
public:
    using Face = typename C::Item;
    using Base = CKrUICollectionImpl<C, T>;

    CKrUITreeCollectionImpl(const CKrString& uidPrefix, T* owner) : Base(uidPrefix), m_owner(owner) {}
    // Destroys the items (runtime items are only detached).
    ~CKrUITreeCollectionImpl() override { DetachAll(true, false); }

    bool InsertAfter(Face* previous, Face* item) override
    {
        if (!previous)
            return InsertAt(item, 0);
        const int index = IndexOf(previous);
        if (index < 0)
            return false;
        return InsertAt(item, unsigned(index) + 1);
    }
    bool Add(Face* item) override { return InsertAt(item, this->Items().length()); }
    void Clear(bool deleteItems) override { DetachAll(deleteItems, true); }
    bool Contains(const Face* item) const override
    {
        for (const T* held : this->Items())
            if (held == item)
                return true;
        return false;
    }
    Face* FindByName(const CKrString& name) const override
    {
        for (T* item : this->Items())
            if (item->GetName() == name)
                return item;
        return nullptr;
    }
    // Stores the group and hands it to every item (down the whole tree).
    void SetGroup(CKrUIGroup* group) override
    {
        Base::SetGroup(group);
        for (T* item : this->Items())
            item->SetGroup(group);
    }

    // Inserts at the position (past the end: appended). Refuses null, items
    // already in, items that do not fit (FitsAt) and an item of another
    // implementation of the face (no item of this kind). In a group-owned
    // collection an item that is no separator and has no UID gets one that no
    // item of the collection has;
    // an item without group takes the collection's; every item takes the
    // owner as parent.
    bool InsertAt(Face* face, unsigned position)
    {
        T* item = dynamic_cast<T*>(face);
        if (!item || Contains(item) || !FitsAt(*item))
            return false;
        if (m_groupOwned && !item->IsSeparator() && item->GetUID().isEmpty()) {
            CKrString uid = KrUICreateUID();
            while (this->HasUID(uid))
                uid = KrUICreateUID();
            item->SetUID(uid);
        }
        if (!item->GetGroup() && this->GetGroup())
            item->SetGroup(this->GetGroup());
        OdArray<T*>& items = this->Items();
        if (position >= items.length())
            items.append(item);
        else
            items.insert(items.begin() + position, item);
        item->SetParent(m_owner);
        return true;
    }
    // Appends an item that was just made (it is in no list yet) as Add
    // does, with the UIDs of the list given and kept (the new item's
    // added): no walk through the list for each item, so that a reader
    // appends in time linear in the items.
    bool AppendNew(Face* face, QSet<QString>& uids)
    {
        T* item = static_cast<T*>(face);
        if (!item)
            return false;
        if (m_groupOwned && !item->IsSeparator() && item->GetUID().isEmpty()) {
            CKrString uid = KrUICreateUID();
            while (uids.contains(uid))
                uid = KrUICreateUID();
            item->SetUID(uid);
        }
        uids.insert(item->GetUID());
        if (!item->GetGroup() && this->GetGroup())
            item->SetGroup(this->GetGroup());
        this->Items().append(item);
        item->SetParent(m_owner);
        return true;
    }
    // Takes the item out of the list; it is not destroyed. It loses its
    // parent (and, as the kind says, its definition first), and an item that
    // leaves a group's list leaves every workspace's menus and toolbars too.
    // False for null or an item the list does not hold.
    bool Remove(Face* face) override
    {
        const int index = IndexOf(face);
        if (index < 0)
            return false;
        T* item = this->Items()[unsigned(index)];
        this->Items().removeAt(unsigned(index));
        if (DropDefinitionOnRemove)
            item->SetDefinition(nullptr);
        item->SetParent(nullptr);
        if (m_groupOwned)
            KrUIRemoveFromWorkspaces(item);
        return true;
    }
    void SetGroupOwned(bool owned) { m_groupOwned = owned; }

protected:
    // Whether the item may go into the list (InsertAt refuses it otherwise).
    virtual bool FitsAt(const T& /*item*/) const { return true; }

public:
    bool IsGroupOwned() const { return m_groupOwned; }
    T* GetOwner() const { return m_owner; }

private:
    // The position of the item, found by address; -1 when the list does not
    // hold it.
    int IndexOf(const Face* face) const
    {
        const OdArray<T*>& items = this->Items();
        for (unsigned i = 0; face && i < items.length(); ++i)
            if (static_cast<const Face*>(items[i]) == face)
                return int(i);
        return -1;
    }

    // Empties the list; every item loses its parent, and with `deleteItems`
    // all but the runtime ones are destroyed (first letting go of their
    // definitions when `dropDefinitions`).
    void DetachAll(bool deleteItems, bool dropDefinitions)
    {
        OdArray<T*> items;
        items.swap(this->Items());
        for (T* item : items) {
            item->SetParent(nullptr);
            if (deleteItems && !item->IsRuntime()) {
                if (dropDefinitions)
                    item->SetDefinition(nullptr);
                DeleteItem(item);
            }
        }
    }

    T* m_owner;
    bool m_groupOwned = false;
};
