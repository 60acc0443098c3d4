/*
 * Keeps the contents of ribbon rows and split buttons in owning lists, and moves them between
 * memory, customization files and overlay records. A full read goes down from a row list to each
 * row and on to its item list, where the element name selects the kind the factory makes; writing
 * takes the same path back. Overlays go through small adapter classes that give the shared record
 * algorithms a uniform view of either list. New objects get their group before they are read, and
 * their owner once they have a place. An object belongs to the list that holds it, so code that
 * takes one out, or has one refused, must release it through the factory.
 */
#include "KrUIRibbonRowImpl.h"
#include "KrUIOverrides.h"
#include "KrUIRibbonRowItemsImpl.h"

// The operations interface is a separate base from the public face, so this is a cast across the
// class hierarchy. It gives null for a null item and for an item whose class lacks the interface;
// callers use that to turn away foreign items.
CKrUIRibbonRowItemOps* KrUIRibbonOps(CKrUIRibbonRowItem* item)
{
    return dynamic_cast<CKrUIRibbonRowItemOps*>(item);
}

const CKrUIRibbonRowItemOps* KrUIRibbonOps(const CKrUIRibbonRowItem* item)
{
    return dynamic_cast<const CKrUIRibbonRowItemOps*>(item);
}

// Goes from the public face to this implementation, with null for a null face or a row of another
// class.
CKrUIRibbonRowImpl* KrUIRibbonRowImpl(CKrUIRibbonRow* row)
{
    return dynamic_cast<CKrUIRibbonRowImpl*>(row);
}

namespace {
// These names serve the reading and the writing code alike, so changing one changes both
// directions of the file format.
const QString kRibbonUid = QStringLiteral("UID");
const QString kRibbonRowElement = QStringLiteral("ribbonrow");
const QString kRibbonPanelBreak = QStringLiteral("panelbreak");
const QString kRibbonType = QStringLiteral("type");

// The record algorithms' view of a row-item list.
class RibbonRowItemRecords
{
public:
    explicit RibbonRowItemRecords(CKrUIRibbonRowItemListImpl& list) : m_list(list) {}

    QString RecordKey() const { return kRibbonUid; }
    bool Ordered() const { return true; }
    CKrString Key(const CKrUIRibbonRowItem& item) const { return item.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUIRibbonRowItem&) const { return nullptr; }
    int Position(const QString& text) const { return KrUIRibbonRecordPosition(text); }
    // The list decides what a record may create, because MakeAdded is virtual: a row looks the
    // type up among its kinds, a split button makes only command buttons and separators.
    CKrUIRibbonRowItem* MakeFromRecord(const CKrXmlElement& record) { return m_list.MakeAdded(record); }
    bool Add(CKrUIRibbonRowItem*) { return false; }
    // Goes through the list's virtual Remove and not straight to the container, so a command
    // button removed from a split button by a record also drops its definition.
    void Remove(CKrUIRibbonRowItem* item) { m_list.Remove(item); }
    void Destroy(CKrUIRibbonRowItem* item) { KrUIRibbonDeleteRowItem(item); }
    void ApplyChanges(CKrUIRibbonRowItem& item, const CKrXmlElement& record)
    {
        // A record aimed at a kind the list does not change is ignored. In a row that is the plain
        // button; in a split button it is everything but the command button.
        if (m_list.AppliesChanges(item.GetType()))
            if (CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(&item))
                ops->ApplyChanged(record);
    }
    bool WriteChanges(const CKrUIRibbonRowItem& item, const CKrUIRibbonRowItem& base, CKrXmlElement& record) const
    {
        // Two items with one UID but different kinds have no comparable fields, so no change is
        // reported for them.
        if (item.GetType() != base.GetType() || !m_list.AppliesChanges(item.GetType()))
            return false;
        const CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(&item);
        return ops && ops->WriteChanges(record, base);
    }
    // The item's element and its "type"; a plain button, which no record
    // can make, leaves only its UID and place.
    void Write(const CKrUIRibbonRowItem& item, CKrXmlElement& record, const CKrString&) const
    {
        const KrUIRibbonKindNames* names = KrUIRibbonKindNamesOf(item.GetType());
        const CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(&item);
        // The test on the first character catches kinds whose added type is an empty text; for
        // those neither a child element nor a type is written.
        if (!names || !ops || !*names->addedType)
            return;
        // The item's element becomes a child of the record while the type goes on the record
        // itself. MakeAdded needs both: the type to choose the kind, the child to fill the item.
        ops->WriteXML(record);
        record.setAttribute(kRibbonType, QLatin1String(names->addedType));
    }

private:
    // Held by reference, so the view must not outlive the list; the list methods create it as a
    // local for a single pass.
    CKrUIRibbonRowItemListImpl& m_list;
};

// The record algorithms' view of a row list.
class RibbonRowRecords : public CKrUIRibbonListRecords<CKrUIRibbonRowImpl, CKrUIRibbonRowCollectionImpl>
{
public:
    using CKrUIRibbonListRecords::CKrUIRibbonListRecords;
    CKrUIRibbonRowImpl* MakeFromRecord(const CKrXmlElement& record)
    {
        // A record without a row element passes null on, and MakeRead then reads an empty row
        // instead of failing.
        return m_list.MakeRead(record.firstChildElement(kRibbonRowElement));
    }
    void Destroy(CKrUIRibbonRowImpl* row) { KrUIRibbonDeleteRow(row); }
};
} // namespace

// --- row items -------------------------------------------------------------------------

CKrUIRibbonRowItemListImpl::~CKrUIRibbonRowItemListImpl()
{
    auto& items = Items();
    while (!items.isEmpty()) {
        // Each item leaves the list before it is deleted, so the list never holds a pointer to a
        // destroyed item while the release runs.
        CKrUIRibbonRowItem* item = items.back();
        items.pop_back();
        KrUIRibbonDeleteRowItem(item);
    }
}

bool CKrUIRibbonRowItemListImpl::InsertAt(CKrUIRibbonRowItem* item, unsigned index)
{
    // Only the definitions' own items (which the lists can read and write).
    if (!item || Contains(item) || !Holds(item->GetType()) || !KrUIRibbonOps(item))
        return false;
    // Placement comes after all the checks, so a refused item is left untouched and still belongs
    // to the caller. The duplicate check matters for ownership: an item listed twice would be
    // deleted twice by the destructor.
    Place(item, index);
    if (CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item))
        ops->SetOwner(Owner());
    return true;
}

bool CKrUIRibbonRowItemListImpl::Remove(CKrUIRibbonRowItem* item)
{
    if (!item || !Contains(item))
        return false;
    if (CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item))
        ops->SetOwner(nullptr);
    // Only the pointer goes. From here the caller owns the item and has to insert it elsewhere or
    // delete it.
    Items().remove(item);
    return true;
}

void CKrUIRibbonRowItemListImpl::Clear(bool release)
{
    auto& items = Items();
    // Without release the pointers are merely dropped, so the caller must already hold them
    // elsewhere or the items leak.
    if (release)
        for (CKrUIRibbonRowItem* item : items)
            KrUIRibbonDeleteRowItem(item);
    items.clear();
}

bool CKrUIRibbonRowItemListImpl::ContainsUID(const CKrString& uid) const
{
    return HasUID(uid);
}

void CKrUIRibbonRowItemListImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIRibbonCollectionImpl::SetGroup(group);
    for (CKrUIRibbonRowItem* item : Items())
        if (item)
            item->SetGroup(group);
}

// The new item is not in the list yet; whoever called must place it or delete it. The result of
// the read is not passed on, so a non-null return means only that the item was made.
CKrUIRibbonRowItem* CKrUIRibbonRowItemListImpl::MakeRead(int kind, const CKrXmlElement* element)
{
    CKrUIRibbonRowItem* item = KrUIRibbonCreateRowItem(kind, CKrString());
    CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item);
    if (!ops) {
        KrUIRibbonDeleteRowItem(item);
        return nullptr;
    }
    item->SetGroup(GetGroup());
    // With no element to read, an empty one bearing the kind's own element name stands in, so the
    // item goes through its normal reading code and takes whatever that gives for absent
    // attributes.
    const CKrXmlElement empty(KrUIRibbonKindNamesOf(kind) ? QLatin1String(KrUIRibbonKindNamesOf(kind)->element)
                                                         : QString());
    ops->ReadXML(element ? *element : empty, GetGroup(), false);
    return item;
}

bool CKrUIRibbonRowItemListImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    bool result = true;
    for (const CKrXmlElement* child : element.childElements()) {
        const int kind = KrUIRibbonKindOfElement(child->tagName());
        // Elements of unknown name and kinds this list does not read are passed over without
        // affecting the result.
        if (kind < 0 || !Reads(kind))
            continue;
        CKrUIRibbonRowItem* item = KrUIRibbonCreateRowItem(kind, CKrString());
        CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item);
        if (!ops) {
            KrUIRibbonDeleteRowItem(item);
            continue;
        }
        item->SetGroup(group);
        bool ok = false;
        // After a failure no further item is read, yet each is still created and offered to the
        // list. With three children of which the second fails, the first is read, the third is
        // added unread, and the result is false.
        if (result)
            ok = ops->ReadXML(*child, group, merge);
        result = ok;
        bool merged = false;
        if (merge && ok) {
            // The UID and kind are known only after a read, so the element is first read into a
            // temporary item. If the list has a match, the temporary is deleted and the element is
            // read again into the existing item, which keeps its place and its address. A match of
            // another kind is not merged, and the new item goes on to Add.
            CKrUIRibbonRowItem* existing = FindUIItemById(this, item->GetUID());
            if (existing && existing->GetType() == item->GetType()) {
                KrUIRibbonDeleteRowItem(item);
                item = existing;
                result = KrUIRibbonOps(item)->ReadXML(*child, group, merge);
                merged = true;
            }
        }
        // An obsolete element acts as a deletion. A merged item is still in the list and must be
        // taken out before it is deleted, or the list would keep a dangling pointer; a fresh one
        // never joined it.
        if (item->IsObsolete()) {
            if (merged)
                Remove(item);
            KrUIRibbonDeleteRowItem(item);
        } else if (!merged && !Add(item)) {
            // Add refused the item, so nobody else owns it.
            KrUIRibbonDeleteRowItem(item);
        }
    }
    return result;
}

void CKrUIRibbonRowItemListImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonRowItem* item : Items())
        if (item && Writes(item->GetType()))
            if (const CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item))
                ops->WriteXML(element);
}

void CKrUIRibbonRowItemListImpl::OwnItems()
{
    for (CKrUIRibbonRowItem* item : Items())
        if (CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item))
            ops->SetOwner(Owner());
}

void CKrUIRibbonRowItemListImpl::ApplyOverrides(const CKrXmlElement& element)
{
    RibbonRowItemRecords records(*this);
    // The algorithm is handed the container itself, so items can arrive without passing through
    // InsertAt, which is where an owner is normally set.
    KrUIApplyOverrides(element, Items(), records);
    // Items that records placed belong to this list like any other.
    OwnItems();
}

bool CKrUIRibbonRowItemListImpl::WriteOverrides(CKrXmlElement& element, const CKrUIRibbonRowItemListImpl& base) const
{
    // The view keeps a non-const reference because ApplyOverrides uses it too, hence the cast. The
    // view's own Write and WriteChanges leave the list as it is, and must stay that way.
    RibbonRowItemRecords records(const_cast<CKrUIRibbonRowItemListImpl&>(*this));
    return KrUIWriteOverrides(element, Items(), base.Items(), records);
}

// Searches depth first through nested containers. A UID inside a split button in a row panel is
// reached from the row's items to the panel's rows, to that row's items and then to the button's
// entries. The empty checks only save a descent that could find nothing.
bool CKrUIRibbonRowItemCollectionImpl::ContainsUID(const CKrString& uid) const
{
    for (CKrUIRibbonRowItem* item : Items()) {
        if (!item)
            continue;
        if (item->GetUID() == uid)
            return true;
        if (item->GetType() == CKrUIRibbonItem::kRowPanel) {
            CKrUIRibbonRowCollection* rows = static_cast<CKrUIRibbonRowPanel*>(item)->GetRows();
            if (rows->GetCount() && rows->ContainsUID(uid))
                return true;
        } else if (item->GetType() == CKrUIRibbonItem::kSplitButton) {
            CKrUIRibbonRowItemCollection* entries = static_cast<CKrUIRibbonSplitButton*>(item)->GetItems();
            if (entries->GetCount() && entries->ContainsUID(uid))
                return true;
        }
    }
    return false;
}

bool CKrUIRibbonRowItemCollectionImpl::Holds(int kind) const
{
    // A range test, so it relies on the order of the kind enumerators: a kind inserted between
    // these two is accepted at once, and one placed outside them is not.
    return kind >= CKrUIRibbonItem::kSplitButton && kind <= CKrUIRibbonItem::kDataBoundDropDown;
}

CKrUIRibbonRowItem* CKrUIRibbonRowItemCollectionImpl::MakeAdded(const CKrXmlElement& record)
{
    const int kind = KrUIRibbonKindOfAddedType(record.attribute(kRibbonType));
    if (kind < 0)
        return nullptr;
    // The names entry is used without a null check, so every kind that can come from an added type
    // needs one. A missing child element is allowed and yields an item read from an empty element.
    return MakeRead(kind, record.firstChildElement(QLatin1String(KrUIRibbonKindNamesOf(kind)->element)));
}

bool CKrUIRibbonSplitButtonItemCollectionImpl::Remove(CKrUIRibbonRowItem* item)
{
    // Membership is checked before the definition is cleared, so a command button that belongs to
    // another list keeps its definition.
    if (!item || !Contains(item))
        return false;
    if (item->GetType() == CKrUIRibbonItem::kCommandButton)
        static_cast<CKrUIRibbonCommandButton*>(item)->SetDefinition(nullptr);
    return CKrUIRibbonRowItemListImpl::Remove(item);
}

bool CKrUIRibbonSplitButtonItemCollectionImpl::Holds(int kind) const
{
    return kind == CKrUIRibbonItem::kSplitButton || kind == CKrUIRibbonItem::kCommandButton ||
           kind == CKrUIRibbonItem::kRowPanel || kind == CKrUIRibbonItem::kSeparator;
}

bool CKrUIRibbonSplitButtonItemCollectionImpl::Reads(int kind) const
{
    // Narrower than Holds, and it also decides what is written, since Writes forwards here. A kind
    // added to this line must be supported in both directions.
    return kind == CKrUIRibbonItem::kCommandButton || kind == CKrUIRibbonItem::kSeparator;
}

CKrUIRibbonRowItem* CKrUIRibbonSplitButtonItemCollectionImpl::MakeAdded(const CKrXmlElement& record)
{
    // The absence of a UID is what marks a separator, matching WriteOverrides, which gives an
    // added separator only an index. A record with index 2 and no UID therefore makes a separator;
    // one with a UID must name the command button type, in any letter case.
    if (record.attribute(kRibbonUid).isEmpty())
        return MakeRead(CKrUIRibbonItem::kSeparator, record.firstChildElement(QStringLiteral("ribbonseparator")));
    if (record.attribute(kRibbonType).compare(QLatin1String("RibbonCommandButton"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return MakeRead(CKrUIRibbonItem::kCommandButton, record.firstChildElement(QStringLiteral("ribboncommandbutton")));
}

bool CKrUIRibbonSplitButtonItemCollectionImpl::WriteOverrides(CKrXmlElement& element,
                                                               const CKrUIRibbonRowItemListImpl& base) const
{
    const auto& items = Items();
    const auto& baseItems = base.Items();
    // One flag per base entry, true until a current entry accounts for it; what is still true at
    // the end is recorded as removed.
    std::vector<bool> left(baseItems.length(), true);
    const int before = element.childCount();
    const auto isSeparator = [](const CKrUIRibbonRowItem* item) {
        return item && item->GetType() == CKrUIRibbonItem::kSeparator;
    };
    // Records come out in the order of the current entries. With base A, B and current A,
    // separator, B, the separator at 1 faces B and is added with index 1, and B, found at 1 but
    // now at 2, is moved with new_index 2.
    for (unsigned i = 0; i < items.length(); ++i) {
        const CKrUIRibbonRowItem* item = items[i];
        if (!item)
            continue;
        if (isSeparator(item)) {
            // Separators are compared by place: one where the base has one
            // is the same, any other is new.
            if (i < baseItems.length() && isSeparator(baseItems[i]))
                left[i] = false;
            else
                element.appendElement(QStringLiteral("added")).setAttribute(QStringLiteral("index"), qlonglong(i));
            continue;
        }
        int found = -1;
        // Separators on the base side are skipped, so a UID can match only a real entry. The first
        // match wins.
        for (unsigned j = 0; j < baseItems.length(); ++j)
            if (baseItems[j] && !isSeparator(baseItems[j]) && baseItems[j]->GetUID() == item->GetUID()) {
                found = int(j);
                break;
            }
        if (found >= 0) {
            const CKrUIRibbonRowItem* old = baseItems[unsigned(found)];
            left[size_t(found)] = false;
            if (item->GetType() == CKrUIRibbonItem::kCommandButton && old->GetType() == item->GetType()) {
                // The record is appended before it is known to be needed, then taken out again if
                // nothing differs. That also keeps the child count right for the return value.
                CKrXmlElement& changed = element.appendElement(QStringLiteral("changed"));
                changed.setAttribute(kRibbonUid, item->GetUID());
                if (!KrUIRibbonOps(item)->WriteChanges(changed, *old))
                    element.takeChild(&changed);
            }
            // Independent of the change above: an entry that was both edited and shifted gets two
            // records, the changed one first.
            if (unsigned(found) != i) {
                CKrXmlElement& moved = element.appendElement(QStringLiteral("moved"));
                moved.setAttribute(kRibbonUid, item->GetUID());
                moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
            }
        } else if (item->GetType() == CKrUIRibbonItem::kCommandButton) {
            CKrXmlElement& added = element.appendElement(QStringLiteral("added"));
            added.setAttribute(kRibbonUid, item->GetUID());
            added.setAttribute(QStringLiteral("index"), qlonglong(i));
            // Writes the command button's own element below the record, where MakeAdded looks for
            // it; the type set next is what lets MakeAdded accept the record.
            KrUIRibbonOps(item)->WriteXML(added);
            added.setAttribute(kRibbonType, QStringLiteral("RibbonCommandButton"));
        }
    }
    for (unsigned j = 0; j < baseItems.length(); ++j)
        if (left[j] && baseItems[j])
            element.appendElement(QStringLiteral("removed")).setAttribute(kRibbonUid, baseItems[j]->GetUID());
    // Compares with the count at entry, so records already below the element do not count as a
    // difference of this list.
    return element.childCount() > before;
}

// --- rows ----------------------------------------------------------------------------------

CKrUIRibbonRowImpl::CKrUIRibbonRowImpl(const CKrString& uid) : CKrUIItemImpl<CKrUIRibbonRow>(uid) {}

void CKrUIRibbonRowImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIItemImpl::SetGroup(group);
    m_items.SetGroup(group);
    // UID assignment for the items is switched on here, so a row needs its group before items are
    // added. The row list's MakeRead and ReadXML both call this before they read.
    m_items.SetAssignUIDs(true);
}

bool CKrUIRibbonRowImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    // A missing attribute leaves the row with an empty UID, which the row list fills in when the
    // row is inserted.
    SetUID(CKrString(element.attribute(kRibbonUid)));
    for (const CKrXmlElement* child : element.childElements()) {
        const int kind = KrUIRibbonKindOfCuiElement(child->tagName());
        // Children that match no known kind are skipped, and the import still succeeds.
        if (kind < 0)
            continue;
        CKrUIRibbonRowItem* item = KrUIRibbonCreateRowItem(kind, CKrString());
        CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(item);
        if (!ops) {
            KrUIRibbonDeleteRowItem(item);
            continue;
        }
        ops->ImportCUI(*child, group);
        if (!m_items.Add(item))
            KrUIRibbonDeleteRowItem(item);
    }
    return true;
}

bool CKrUIRibbonRowImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    SetUID(CKrString(element.attribute(kRibbonUid)));
    m_panelBreak = KrUIRibbonNumberIsTrue(element.attribute(kRibbonPanelBreak));
    SetObsolete(KrUIReadsObsolete(element));
    // The result of the items is not handed on, and a row always reports success. An item that
    // fails therefore stops the reading of items in its own row only, and the row list goes on
    // with the next row.
    m_items.ReadXML(element, group, merge);
    return true;
}

void CKrUIRibbonRowImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kRibbonRowElement);
    if (!GetUID().isEmpty())
        element.setAttribute(kRibbonUid, GetUID());
    // Written even when false. Full elements use 1 and 0 here, while a changed record is compared
    // with the word true.
    element.setAttribute(kRibbonPanelBreak, m_panelBreak ? QStringLiteral("1") : QStringLiteral("0"));
    m_items.WriteXML(element);
}

void CKrUIRibbonRowImpl::ApplyChanged(const CKrXmlElement& record)
{
    // A record without the attribute leaves the break as it was. When it is present, only the
    // exact text true sets it; any other text, 1 included, clears it.
    if (record.hasAttribute(kRibbonPanelBreak))
        m_panelBreak = record.attribute(kRibbonPanelBreak) == QLatin1String("true");
    m_items.ApplyOverrides(record);
}

bool CKrUIRibbonRowImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowImpl& base) const
{
    // Kept apart from the item result because of the order in the return: the items are compared
    // first, then this flag is joined. The other way round, a changed panel break would
    // short-circuit the comparison and the item records would be lost.
    bool result = false;
    if (m_panelBreak != base.m_panelBreak) {
        record.setAttribute(kRibbonPanelBreak, KrUIRibbonBoolText(m_panelBreak));
        result = true;
    }
    // An emptied row is diffed too: its base items are recorded as removed.
    return m_items.WriteOverrides(record, base.m_items) || result;
}

CKrUIRibbonRowCollectionImpl::~CKrUIRibbonRowCollectionImpl()
{
    auto& rows = Items();
    while (!rows.isEmpty()) {
        CKrUIRibbonRowImpl* row = rows.back();
        rows.pop_back();
        KrUIRibbonDeleteRow(row);
    }
}

bool CKrUIRibbonRowCollectionImpl::InsertAt(CKrUIRibbonRow* face, unsigned index)
{
    // Every row of a list has a UID, so that the overlays can name it.
    CKrUIRibbonRowImpl* row = KrUIRibbonRowImpl(face);
    // The owner is set only after the row has been placed, so a refused row keeps the owner it
    // had.
    if (!PlaceNew(row, index, true))
        return false;
    row->SetOwner(Owner());
    return true;
}

bool CKrUIRibbonRowCollectionImpl::Remove(CKrUIRibbonRow* face)
{
    CKrUIRibbonRowImpl* row = KrUIRibbonRowImpl(face);
    if (!row || !Contains(row))
        return false;
    row->SetOwner(nullptr);
    Items().remove(row);
    return true;
}

void CKrUIRibbonRowCollectionImpl::Clear(bool release)
{
    auto& rows = Items();
    for (CKrUIRibbonRowImpl* row : rows) {
        if (!row)
            continue;
        // The link is cleared before a possible delete, since the row must not be touched
        // afterwards. Rows that are not released survive without pointing to this list's owner.
        row->SetOwner(nullptr);
        if (release)
            KrUIRibbonDeleteRow(row);
    }
    rows.clear();
}

bool CKrUIRibbonRowCollectionImpl::ContainsUID(const CKrString& uid) const
{
    for (const CKrUIRibbonRowImpl* row : Items()) {
        if (!row)
            continue;
        // Tests the row itself, then its items. Together with the item list's search this covers
        // the whole tree, since row panels lead back to a row list.
        if (row->GetUID() == uid)
            return true;
        if (row->Items().GetCount() && row->Items().ContainsUID(uid))
            return true;
    }
    return false;
}

void CKrUIRibbonRowCollectionImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIRibbonCollectionImpl::SetGroup(group);
    for (CKrUIRibbonRowImpl* row : Items())
        if (row)
            row->SetGroup(group);
}

CKrUIRibbonRowImpl* CKrUIRibbonRowCollectionImpl::MakeRead(const CKrXmlElement* element)
{
    CKrUIRibbonRowImpl* row = KrUIRibbonRowImpl(KrUIRibbonCreateRow(CKrString()));
    if (!row)
        return nullptr;
    // Must precede the read: it gives the row its group and switches on UID assignment for the
    // items about to be added.
    row->SetGroup(GetGroup());
    const CKrXmlElement empty(kRibbonRowElement);
    row->ReadXML(element ? *element : empty, GetGroup(), false);
    return row;
}

bool CKrUIRibbonRowCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    bool result = true;
    for (const CKrXmlElement* child : element.childElements(kRibbonRowElement)) {
        CKrUIRibbonRowImpl* row = KrUIRibbonRowImpl(KrUIRibbonCreateRow(CKrString()));
        if (!row)
            continue;
        row->SetGroup(group);
        bool ok = false;
        if (result)
            ok = row->ReadXML(*child, group, merge);
        result = ok;
        bool merged = false;
        if (merge && ok) {
            // As with items, the temporary row is read only to learn its UID. The second read goes
            // into the existing row with merge still set, so its items are matched by UID in turn
            // and those the element does not mention stay.
            CKrUIRibbonRowImpl* existing = KrUIRibbonRowImpl(FindUIItemById(this, row->GetUID()));
            if (existing) {
                KrUIRibbonDeleteRow(row);
                row = existing;
                result = row->ReadXML(*child, group, merge);
                merged = true;
            }
        }
        if (row->IsObsolete()) {
            // After a merge the variable names the existing row, which is still listed and has to
            // leave the list before it is deleted below.
            if (merged)
                Remove(row);
            KrUIRibbonDeleteRow(row);
        } else if (!merged && !Add(row)) {
            KrUIRibbonDeleteRow(row);
        }
    }
    return result;
}

void CKrUIRibbonRowCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonRowImpl* row : Items())
        if (row)
            row->WriteXML(element);
}

void CKrUIRibbonRowCollectionImpl::ApplyOverrides(const CKrXmlElement& element)
{
    RibbonRowRecords records(*this);
    KrUIApplyOverrides(element, Items(), records);
    // Rows placed by records have not gone through InsertAt, so the owner is set on all of them
    // again; for rows that were here before, this changes nothing.
    for (CKrUIRibbonRowImpl* row : Items())
        if (row)
            row->SetOwner(Owner());
}

bool CKrUIRibbonRowCollectionImpl::WriteOverrides(CKrXmlElement& element, const CKrUIRibbonRowCollectionImpl& base) const
{
    // The cast is needed because the view is shared with ApplyOverrides, which does modify the
    // list.
    RibbonRowRecords records(const_cast<CKrUIRibbonRowCollectionImpl&>(*this));
    return KrUIWriteOverrides(element, Items(), base.Items(), records);
}
