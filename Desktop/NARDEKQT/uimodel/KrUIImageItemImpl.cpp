/*
 * Reads, writes and compares trees of image menus, with item and collection calling each other for
 * every nested level. WriteOverrides compares a list with its base and records the differences as
 * "added", "changed", "moved" and "removed" elements; ApplyOverrides replays such records on a
 * list, mostly through KrUIApplyOverrides with ImageMenuKind as the adapter. Items are matched by
 * UID, but separators by position, so they need steps of their own in both directions.
 */
#include "KrUIImageItemImpl.h"
#include "KrUIModelServices.h"
#include "KrUI.h"
#include "KrUIOverrides.h"
#include "KrXmlTree.h"
#include <QLoggingCategory>
#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcImageMenus, "velmc.uimodel.imagemenus")

const QString kImageMenu = QStringLiteral("imagemenu");
const QString kImageUid = QStringLiteral("UID");
const QString kImageSeparator = QStringLiteral("IsSeparator");
const QString kImageName = QStringLiteral("name");
const QString kImageDefinitionRef = QStringLiteral("definition_ref");
const QString kImageLibrary = QStringLiteral("imagelib");
const QString kImageImage = QStringLiteral("image");
const QString kImageTitle = QStringLiteral("dialog_title_name");
const QString kImageColumns = QStringLiteral("columns");
const QString kImageRows = QStringLiteral("rows");

CKrString imageDefinitionId(const CKrUIImageItemImpl& item)
{
    // An item without a definition gives an empty id, so two such items compare equal in
    // WriteChanges.
    const CKrUIItemDefinition* definition = item.GetDefinition();
    return definition ? definition->GetId() : CKrString();
}

// A new item from the UI manager's factory (KrUIDeleteItem destroys it).
CKrUIImageItemImpl* imageNewItem(const CKrString& uid)
{
    CKrUIImageItem* made = KrUICreateImageItem(CKrString(), uid);
    // When the factory's result is not of this class, it is given up and a plain instance takes
    // its place, so callers need no null check.
    if (auto* item = dynamic_cast<CKrUIImageItemImpl*>(made))
        return item;
    KrUIDeleteItem(made);
    return new CKrUIImageItemImpl(CKrString(), uid);
}

// The record kind of the image-menu lists for the generic record algorithms.
struct ImageMenuKind
{
    CKrUIImageItemCollectionImpl& list;

    QString RecordKey() const { return kImageUid; }
    bool Ordered() const { return true; }
    CKrString Key(const CKrUIImageItemImpl& item) const { return item.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUIImageItemImpl& item) const { return item.GetDefinition(); }
    CKrUIImageItemImpl* Make(const CKrXmlElement* element, const CKrString& uid)
    {
        CKrUIImageItemImpl* item = imageNewItem(uid);
        // A record without UID stands for a separator.
        if (uid.isEmpty()) {
            item->MakeSeparator();
        } else {
            item->SetGroup(list.GetGroup());
            // Without an "imagemenu" element the new item has just its UID and the list's group.
            // With one, ReadXML sets the UID again from that element.
            if (element && element->tagName() == kImageMenu)
                item->ReadXML(*element, list.GetGroup(), false);
        }
        return item;
    }
    bool Add(CKrUIImageItemImpl* item) { return list.Add(item); }
    void Remove(CKrUIImageItemImpl* item) { list.Remove(item); }
    void Destroy(CKrUIImageItemImpl* item) { KrUIDeleteItem(item); }
    void ApplyChanges(CKrUIImageItemImpl& item, const CKrXmlElement& changed) { item.ApplyChanges(changed); }
};

bool imageNegativePlace(const CKrXmlElement& record, const QString& attribute)
{
    // The last operand reads ok after toInt has set it, since && works from left to right. "-1"
    // gives true; "x" converts to 0 and gives false, as does an absent attribute.
    bool ok = false;
    return record.hasAttribute(attribute) && record.attribute(attribute).toInt(&ok) < 0 && ok;
}
} // namespace

// ---------------------------------------------------------------------------
// Item

CKrUIImageItemImpl::CKrUIImageItemImpl(const CKrString& name, const CKrString& uid) : m_name(name)
{
    SetUID(uid);
}

// Only the definition and the name are dropped. The UID, the image fields and the entries stay in
// the object, but WriteXML leaves them out once the flag is set.
void CKrUIImageItemImpl::MakeSeparator()
{
    m_separator = true;
    SetDefinition(nullptr);
    m_name.clear();
}

void CKrUIImageItemImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIItemImpl::SetGroup(group);
    // The collection calls SetGroup on each of its items, so the group reaches every depth of
    // nested menus.
    m_items.SetGroup(group);
    EnsureDefinitionInGroup();
}

bool CKrUIImageItemImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    // Only the exact text "true" counts. The element's other attributes and children are then not
    // read.
    if (element.attribute(kImageSeparator) == QLatin1String("true")) {
        MakeSeparator();
        return true;
    }
    SetUID(CKrString(element.attribute(kImageUid)));
    SetName(CKrString(element.attribute(kImageName)));
    const CKrString id(element.attribute(kImageDefinitionRef));
    if (!id.isEmpty()) {
        // A reference needs a group to be resolved in. On this failure the UID and name are
        // already replaced, while the definition, the image fields and the entries are as before.
        if (!group)
            return false;
        SetDefinition(KrUIResolveDefinitionRef(group, id));
        m_imageLibrary = element.attribute(kImageLibrary);
        m_image = element.attribute(kImageImage);
    } else {
        SetDefinition(nullptr);
        m_dialogTitle = element.attribute(kImageTitle);
        // Columns and rows change only when their text is a number. A missing or malformed value
        // keeps what the item had, which is 4 for a new item.
        bool ok = false;
        if (const int columns = element.attribute(kImageColumns).toInt(&ok); ok)
            m_columns = columns;
        if (const int rows = element.attribute(kImageRows).toInt(&ok); ok)
            m_rows = rows;
    }
    m_items.ReadXML(&element, group, merge);
    return true;
}

bool CKrUIImageItemImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kImageMenu);
    if (m_separator) {
        element.setAttribute(kImageSeparator, QStringLiteral("true"));
        return true;
    }
    if (!GetUID().isEmpty())
        element.setAttribute(kImageUid, GetUID());
    element.setAttribute(kImageName, m_name);
    // Written even when the id is empty: ReadXML takes an empty reference as the sign of a menu
    // and then reads title, columns and rows instead of the image fields.
    element.setAttribute(kImageDefinitionRef, imageDefinitionId(*this));
    if (GetDefinition()) {
        element.setAttribute(kImageLibrary, m_imageLibrary);
        element.setAttribute(kImageImage, m_image);
    } else {
        element.setAttribute(kImageTitle, m_dialogTitle);
        element.setAttribute(kImageColumns, qlonglong(m_columns));
        element.setAttribute(kImageRows, qlonglong(m_rows));
    }
    return m_items.WriteXML(element);
}

// Only attributes present in the record are taken over, so an absent one means unchanged and an
// empty one clears the field.
void CKrUIImageItemImpl::ApplyChanges(const CKrXmlElement& changed)
{
    if (changed.hasAttribute(kImageName))
        SetName(CKrString(changed.attribute(kImageName)));
    if (changed.hasAttribute(kImageDefinitionRef)) {
        const CKrString id(changed.attribute(kImageDefinitionRef));
        // The id is looked up through the UI manager, not through the item's group. An empty id or
        // a missing manager leaves the item without a definition.
        CKrUI* ui = KrUIManager();
        SetDefinition(ui && !id.isEmpty() ? ui->GetItemDefinition(CKrString(), id) : nullptr);
    }
    if (changed.hasAttribute(kImageTitle))
        m_dialogTitle = changed.attribute(kImageTitle);
    if (changed.hasAttribute(kImageImage))
        m_image = changed.attribute(kImageImage);
    if (changed.hasAttribute(kImageLibrary))
        m_imageLibrary = changed.attribute(kImageLibrary);
    // The same element carries the records of the entries as children, so each nested "changed"
    // leads one menu level deeper.
    m_items.ApplyOverrides(changed);
}

bool CKrUIImageItemImpl::WriteChanges(CKrXmlElement& changed, const CKrUIImageItemImpl& base) const
{
    bool any = false;
    const auto differs = [&](const QString& attribute, const CKrString& now, const CKrString& was) {
        // A value that became empty is recorded too, because ApplyChanges goes by the presence of
        // the attribute and not by its text.
        if (now != was) {
            changed.setAttribute(attribute, now);
            any = true;
        }
    };
    differs(kImageName, m_name, base.m_name);
    differs(kImageDefinitionRef, imageDefinitionId(*this), imageDefinitionId(base));
    differs(kImageTitle, m_dialogTitle, base.m_dialogTitle);
    differs(kImageImage, m_image, base.m_image);
    differs(kImageLibrary, m_imageLibrary, base.m_imageLibrary);
    if (!m_items.Items().isEmpty() && m_items.WriteOverrides(changed, base.m_items))
        any = true;
    return any;
}

// ---------------------------------------------------------------------------
// Collection

bool CKrUIImageItemCollectionImpl::Remove(CKrUIImageItem* item)
{
    // If the base class takes nothing out, the item keeps its definition.
    if (!item || !CKrUICollectionImpl::Remove(item))
        return false;
    item->SetDefinition(nullptr);
    return true;
}

void CKrUIImageItemCollectionImpl::Clear(bool destroy)
{
    // The swap empties the list before an item is destroyed, so the list holds no pointer to a
    // deleted item at any time. With destroy false the items stay alive with their definitions,
    // and the caller must already hold them to keep track of them.
    OdArray<CKrUIImageItemImpl*> items;
    items.swap(Items());
    if (!destroy)
        return;
    for (CKrUIImageItemImpl* item : items) {
        item->DetachObject();
        item->SetDefinition(nullptr);
        KrUIDeleteItem(item);
    }
}

bool CKrUIImageItemCollectionImpl::Contains(const CKrUIImageItem* item) const
{
    // Compares addresses, and only on this level; an entry inside a nested menu is not found.
    return std::find(Items().begin(), Items().end(), item) != Items().end();
}

void CKrUIImageItemCollectionImpl::SetGroup(CKrUIGroup* group)
{
    CKrUICollectionImpl::SetGroup(group);
    for (CKrUIImageItemImpl* item : Items())
        item->SetGroup(group);
}

bool CKrUIImageItemCollectionImpl::ReadXML(const CKrXmlElement* parent, CKrUIGroup* group, bool merge)
{
    if (!parent)
        return false;
    // Nothing is cleared when merge is false; elements are appended in both modes, and merge only
    // adds the search for an item with the same UID.
    bool result = true;
    for (const CKrXmlElement* element : parent->childElements(kImageMenu)) {
        CKrUIImageItemImpl* item = imageNewItem(CKrString());
        item->SetGroup(group);
        // Each element is first read into a new item. If merging finds a held item with its UID,
        // the new one is deleted and the element is read again into the held one, which keeps its
        // address and its place. An item with an empty UID is not searched for.
        result = item->ReadXML(*element, group, merge);
        if (merge && !item->GetUID().isEmpty()) {
            CKrUIImageItemImpl* present = nullptr;
            for (CKrUIImageItemImpl* held : Items())
                if (held->GetUID() == item->GetUID()) {
                    present = held;
                    break;
                }
            if (present) {
                KrUIDeleteItem(item);
                result = present->ReadXML(*element, group, true);
                continue;
            }
        }
        // An item the list refuses has no other owner here and must be deleted.
        if (!Add(item))
            KrUIDeleteItem(item);
    }
    return result;
}

bool CKrUIImageItemCollectionImpl::WriteXML(CKrXmlElement& parent) const
{
    // A runtime item is left out together with everything below it.
    for (const CKrUIImageItemImpl* item : Items())
        if (!item->IsRuntime())
            item->WriteXML(parent);
    return true;
}

void CKrUIImageItemCollectionImpl::ApplyOverrides(const CKrXmlElement& section)
{
    // A copy is used because the records dealt with here are taken out before the generic
    // algorithm gets the rest; the caller's section stays as it was.
    std::unique_ptr<CKrXmlElement> records = section.clone();
    // Base separators that are gone, by position, from the last one back.
    std::vector<int> separators;
    for (CKrXmlElement* record : records->childElements()) {
        const QString& name = record->tagName();
        if ((name == QLatin1String("added") && imageNegativePlace(*record, QStringLiteral("index"))) ||
            (name == QLatin1String("moved") && imageNegativePlace(*record, QStringLiteral("new_index"))) ||
            (name == QLatin1String("removed") && !record->hasAttribute(kImageUid) &&
             imageNegativePlace(*record, QStringLiteral("index")))) {
            qCWarning(lcImageMenus).noquote() << "An image-menu record" << name << "with a negative place is skipped";
            records->takeChild(record);
        } else if (name == QLatin1String("removed") && !record->hasAttribute(kImageUid)) {
            separators.push_back(record->attribute(QStringLiteral("index")).toInt());
            records->takeChild(record);
        }
    }
    // Sorting through reverse iterators gives descending order: 1, 4, 2 becomes 4, 2, 1. Removing
    // from the back keeps the smaller positions valid; if 1 went first, the separator at 4 would
    // have slid to 3.
    std::sort(separators.rbegin(), separators.rend());
    // The positions refer to the base list, so this has to run before other records add or move
    // items. A position past the end, or one that holds no separator, is ignored.
    for (int index : separators)
        if (index >= 0 && unsigned(index) < Items().length() && Items()[unsigned(index)]->IsSeparator()) {
            CKrUIImageItemImpl* separator = Items()[unsigned(index)];
            // Remove only takes the separator out of the list; it still has to be destroyed.
            Remove(separator);
            KrUIDeleteItem(separator);
        }
    ImageMenuKind kind{*this};
    KrUIApplyOverrides(*records, Items(), kind);
}

bool CKrUIImageItemCollectionImpl::WriteOverrides(CKrXmlElement& section,
                                                  const CKrUIImageItemCollectionImpl& base) const
{
    // The section may already have children, so the result depends on whether their number has
    // grown.
    const int before = section.childCount();
    const OdArray<CKrUIImageItemImpl*>& items = Items();
    const OdArray<CKrUIImageItemImpl*>& old = base.Items();
    // One flag for each base position. Those still false after the first loop become "removed"
    // records.
    std::vector<bool> matched(old.size(), false);
    const auto added = [&](const CKrUIImageItemImpl& item, unsigned index, const CKrString& uid) {
        CKrXmlElement& record = section.appendElement(QStringLiteral("added"));
        record.setAttribute(kImageUid, uid);
        record.setAttribute(QStringLiteral("index"), qlonglong(index));
        item.WriteXML(record);
        // ReadXML takes the UID from this inner element, so it must agree with the record.
        // Otherwise an entry recorded under a fresh UID would get its old one back when read.
        if (CKrXmlElement* element = record.firstChildElement(kImageMenu); element && !uid.isEmpty())
            element->setAttribute(kImageUid, uid);
    };
    for (unsigned i = 0; i < items.length(); ++i) {
        const CKrUIImageItemImpl& item = *items[i];
        if (item.IsSeparator()) {
            // With the base A, separator, B and the list A, X, separator, B, position 2 of the
            // base holds B. The separator is therefore recorded as added at 2, and the base one at
            // 1 is later recorded as removed.
            if (i < old.length() && old[i]->IsSeparator())
                matched[i] = true;
            else
                section.appendElement(QStringLiteral("added")).setAttribute(QStringLiteral("index"), qlonglong(i));
            continue;
        }
        int found = -1;
        for (unsigned j = 0; j < old.length(); ++j)
            if (!old[j]->IsSeparator() && old[j]->GetUID() == item.GetUID()) {
                found = int(j);
                break;
            }
        if (found < 0) {
            added(item, i, item.GetUID());
            continue;
        }
        const CKrUIImageItemImpl& was = *old[unsigned(found)];
        // An entry bound to another definition is recorded as a new item under a fresh UID; the
        // item itself keeps its UID. Its base position stays unmatched, so the old entry also gets
        // a "removed" record.
        if (item.GetDefinition() && was.GetDefinition() && imageDefinitionId(item) != imageDefinitionId(was)) {
            added(item, i, KrUICreateUID());
            continue;
        }
        matched[size_t(found)] = true;
        CKrXmlElement& changed = section.appendElement(QStringLiteral("changed"));
        changed.setAttribute(kImageUid, item.GetUID());
        // The record must exist before the comparison because the entries' records are nested in
        // it. It is taken out again when nothing differs.
        if (!item.WriteChanges(changed, was))
            section.takeChild(&changed);
        // Plain positions are compared, so an insertion also moves what follows: from A, B to X,
        // A, B, A gets "new_index" 1 and B gets 2.
        if (unsigned(found) != i) {
            CKrXmlElement& moved = section.appendElement(QStringLiteral("moved"));
            moved.setAttribute(kImageUid, item.GetUID());
            moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
        }
    }
    for (unsigned j = 0; j < old.length(); ++j) {
        if (matched[j])
            continue;
        CKrXmlElement& removed = section.appendElement(QStringLiteral("removed"));
        // The index is the position in the base, which is what ApplyOverrides expects when it
        // removes separators first.
        if (old[j]->IsSeparator())
            removed.setAttribute(QStringLiteral("index"), qlonglong(j));
        else
            removed.setAttribute(kImageUid, old[j]->GetUID());
    }
    return section.childCount() > before;
}
