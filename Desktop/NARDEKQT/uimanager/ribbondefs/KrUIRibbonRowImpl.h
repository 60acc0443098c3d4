#pragma once
// Ribbon rows and the lists that hold rows and row items: a panel's or row
// panel's rows, a row's items and a split button's entries. Each list owns
// what it holds, reads and writes it in the customization files, and applies
// and writes the override records of the overlays.
#include "KrUIRibbonFrameImpl.h"

// What the lists ask of every row-item class beyond its face.
class CKrUIRibbonRowItemOps
{
public:
    virtual ~CKrUIRibbonRowItemOps() = default;
    // The row or split button whose list holds the item (null: none).
    virtual void SetOwner(CKrUIRibbonItem* owner) = 0;
    // Fills the item from an element of a CUI file; the group is that of
    // the importing customization (unused by some kinds).
    virtual bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group) = 0;
    // Reads the item's own element of a customization file.
    virtual bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge) = 0;
    // Appends the item's element to the parent.
    virtual void WriteXML(CKrXmlElement& parent) const = 0;
    // Applies a "changed" record (the plain button has none).
    virtual void ApplyChanged(const CKrXmlElement& record) = 0;
    // Sets into the record what differs from the base item of the same
    // kind; true when anything does.
    virtual bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& base) const = 0;
};
// The row-item class's side of an item (every row item is one).
CKrUIRibbonRowItemOps* KrUIRibbonOps(CKrUIRibbonRowItem* item);
const CKrUIRibbonRowItemOps* KrUIRibbonOps(const CKrUIRibbonRowItem* item);

// The items of a row or the entries of a split button: what both share.
class CKrUIRibbonRowItemListImpl : public CKrUIRibbonCollectionImpl<CKrUIRibbonRowItem>
{
public:
    explicit CKrUIRibbonRowItemListImpl(CKrUIRibbonItem* owner) : CKrUIRibbonCollectionImpl(owner) {}
    // Releases every item through the factory.
    ~CKrUIRibbonRowItemListImpl() override;

    // Refuses null, an item already in the list, a kind the list does not
    // hold and an item of another implementation; the item's owner becomes
    // the list's owner.
    bool InsertAt(CKrUIRibbonRowItem* item, unsigned index) override;
    // Takes the item out (not destroyed) and clears its owner.
    bool Remove(CKrUIRibbonRowItem* item) override;
    // Owner links stay as they are.
    void Clear(bool release) override;
    bool ContainsUID(const CKrString& uid) const override;
    // Stores the group and hands it to the items.
    void SetGroup(CKrUIGroup* group) override;

    // Reads the item elements below the element (with merge, an item of a
    // known UID and the same kind is read again in place); false once an
    // item did not read (later ones then keep their first values).
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    // The override records below the element (the owner's "changed"
    // record).
    void ApplyOverrides(const CKrXmlElement& element);
    // Appends the records that turn the base list into this one.
    virtual bool WriteOverrides(CKrXmlElement& element, const CKrUIRibbonRowItemListImpl& base) const;

    // The kinds the list holds / reads from files and records / whose
    // "changed" records it applies / writes.
    virtual bool Holds(int kind) const = 0;
    virtual bool Reads(int kind) const = 0;
    virtual bool AppliesChanges(int kind) const = 0;
    virtual bool Writes(int kind) const = 0;
    // A new item of the list's group from an "added" record, or null.
    virtual CKrUIRibbonRowItem* MakeAdded(const CKrXmlElement& record) = 0;

protected:
    // An item of the kind (of the list's group) read from the element (an
    // empty one when null); null for a kind the factory does not make.
    CKrUIRibbonRowItem* MakeRead(int kind, const CKrXmlElement* element);
    // Gives every item the list's owner.
    void OwnItems();
};

// The items of a row: all nine kinds; its UID search goes into row panels
// and split buttons.
class CKrUIRibbonRowItemCollectionImpl : public CKrUIRibbonRowItemListImpl
{
public:
    explicit CKrUIRibbonRowItemCollectionImpl(CKrUIRibbonItem* owner) : CKrUIRibbonRowItemListImpl(owner) {}
    bool ContainsUID(const CKrString& uid) const override;
    bool Holds(int kind) const override;
    bool Reads(int kind) const override { return Holds(kind); }
    bool AppliesChanges(int kind) const override { return Holds(kind) && kind != CKrUIRibbonItem::kButton; }
    bool Writes(int kind) const override { return Holds(kind); }
    CKrUIRibbonRowItem* MakeAdded(const CKrXmlElement& record) override;
};

// The entries of a split button: command buttons and separators (split
// buttons and row panels are held too, and written by none of its writers).
// Separators are compared by position when overrides are written.
class CKrUIRibbonSplitButtonItemCollectionImpl : public CKrUIRibbonRowItemListImpl
{
public:
    explicit CKrUIRibbonSplitButtonItemCollectionImpl(CKrUIRibbonItem* owner) : CKrUIRibbonRowItemListImpl(owner) {}
    // A command button taken out also loses its definition.
    bool Remove(CKrUIRibbonRowItem* item) override;
    bool Holds(int kind) const override;
    bool Reads(int kind) const override;
    bool AppliesChanges(int kind) const override { return kind == CKrUIRibbonItem::kCommandButton; }
    bool Writes(int kind) const override { return Reads(kind); }
    CKrUIRibbonRowItem* MakeAdded(const CKrXmlElement& record) override;
    bool WriteOverrides(CKrXmlElement& element, const CKrUIRibbonRowItemListImpl& base) const override;
};

// A row: its items and the panel break before it.
class CKrUIRibbonRowImpl : public CKrUIItemImpl<CKrUIRibbonRow>
{
public:
    // An empty UID stays empty (a row list gives it one).
    explicit CKrUIRibbonRowImpl(const CKrString& uid);

    int GetType() const override { return kRow; }
    CKrUIRibbonRowItemCollection* GetItems() override { return &m_items; }
    CKrUIRibbonItem* GetOwner() const override { return m_owner; }
    bool GetPanelBreak() const override { return m_panelBreak; }
    void SetPanelBreak(bool panelBreak) override { m_panelBreak = panelBreak; }
    // Hands the group to the items.
    void SetGroup(CKrUIGroup* group) override;

    void SetOwner(CKrUIRibbonItem* owner) { m_owner = owner; }
    CKrUIRibbonRowItemCollectionImpl& Items() { return m_items; }
    const CKrUIRibbonRowItemCollectionImpl& Items() const { return m_items; }

    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& parent) const;
    void ApplyChanged(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowImpl& base) const;

private:
    CKrUIRibbonItem* m_owner = nullptr;
    CKrUIRibbonRowItemCollectionImpl m_items{this};
    bool m_panelBreak = false;
};

// The rows of a panel or a row panel. A row that enters it without UID
// gets one that no row of the list has.
class CKrUIRibbonRowCollectionImpl : public CKrUIRibbonCollectionImpl<CKrUIRibbonRow, CKrUIRibbonRowImpl>
{
public:
    explicit CKrUIRibbonRowCollectionImpl(CKrUIRibbonItem* owner) : CKrUIRibbonCollectionImpl(owner) {}
    // Releases every row through the factory.
    ~CKrUIRibbonRowCollectionImpl() override;

    bool InsertAt(CKrUIRibbonRow* row, unsigned index) override;
    // Clears the row's owner.
    bool Remove(CKrUIRibbonRow* row) override;
    // Clears every owner link, releasing the rows when asked.
    void Clear(bool release) override;
    bool ContainsUID(const CKrString& uid) const override;
    void SetGroup(CKrUIGroup* group) override;

    // The "ribbonrow" children of the element.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    void ApplyOverrides(const CKrXmlElement& element);
    bool WriteOverrides(CKrXmlElement& element, const CKrUIRibbonRowCollectionImpl& base) const;

    // A new row of the list's group read from the element (an empty one
    // when null).
    CKrUIRibbonRowImpl* MakeRead(const CKrXmlElement* element);
};

CKrUIRibbonRowImpl* KrUIRibbonRowImpl(CKrUIRibbonRow* row);
