#pragma once
// The ribbon's help menu: a flat list of command entries and separators that
// the main group fills each time it is loaded; it has no file form.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"

class CKrUIRibbonHelpMenuItemImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIRibbonHelpMenuItem>>
{
public:
    // The UID is kept as given, even empty.
    explicit CKrUIRibbonHelpMenuItemImpl(const CKrString& uid = CKrString()) : CKrHasDefinition(uid) {}

    int GetType() const override { return kHelpMenuItem; }
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    CKrUIRibbonItem* GetOwner() const override { return m_owner; }
    bool IsSeparator() const override { return !GetDefinition() && m_name.isEmpty(); }

    void SetOwner(CKrUIRibbonItem* owner) { m_owner = owner; }

private:
    CKrString m_name;
    CKrUIRibbonItem* m_owner = nullptr;
};

// A help-menu list (a group's has no owner). It owns its items. A separator
// keeps its empty UID; any other item without one gets a UID no item of the
// list has.
class CKrUIRibbonHelpMenuItemCollectionImpl
    : public CKrUICollectionImpl<CKrUIRibbonHelpMenuItemCollection, CKrUIRibbonHelpMenuItemImpl>
{
public:
    explicit CKrUIRibbonHelpMenuItemCollectionImpl(CKrUIRibbonItem* owner = nullptr) : m_owner(owner) {}

    bool Add(CKrUIRibbonHelpMenuItem* item) override { return InsertAt(item, GetCount()); }
    // False for null and for an item in the list already; an index past the
    // end appends. The item takes the list's group (when it has none) and
    // the list's owner.
    bool InsertAt(CKrUIRibbonHelpMenuItem* item, unsigned index);
    // Unbinds the item, clears its owner and takes it out (not destroyed);
    // false when it is not in the list.
    bool Remove(CKrUIRibbonHelpMenuItem* item) override;

private:
    CKrUIRibbonItem* m_owner;
};
