/*
 * Holds the menu tree of a group: items that each own a child list, read from and written to
 * "menu" elements. Item and list call each other down the tree, the item handling its attributes
 * and aliases, the list deciding which items to keep, merge or delete. Customizations of a base
 * tree travel as "added", "changed", "moved" and "removed" records, written by comparing two lists
 * and applied through MenuKind. An item should have its group before it is read, so that its
 * definition becomes one of that group.
 */
#include "KrUIMenuItemImpl.h"
#include "KrUI.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUIOverrides.h"
#include "KrXmlTree.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {
const QString kMenu = QStringLiteral("menu");
const QString kMenuUid = QStringLiteral("UID");
const QString kMenuName = QStringLiteral("name");
const QString kMenuDefinitionRef = QStringLiteral("definition_ref");
const QString kMenuType = QStringLiteral("type");
const QString kMenuObsolete = QStringLiteral("obsolete");
const QString kMenuAliases = QStringLiteral("aliases");
const QString kMenuAlias = QStringLiteral("alias");
// The element is "alias" but its attribute "Alias"; XML names are case-sensitive, so the two
// constants are not interchangeable.
const QString kMenuAliasValue = QStringLiteral("Alias");
const QLatin1String kCheckedPrefix("!.");
const QLatin1Char kDisabledPrefix('~');

// An item without a definition gives an empty id, so two items can be compared by id without
// testing for null.
CKrString definitionId(const CKrUIMenuItem& item)
{
    const CKrUIItemDefinition* definition = item.GetDefinition();
    return definition ? definition->GetId() : CKrString();
}

// The record kind of the menu lists for the generic record algorithms.
struct MenuKind
{
    CKrUIMenuItemCollectionImpl& list;

    QString RecordKey() const { return kMenuUid; }
    bool Ordered() const { return true; }
    CKrString Key(const CKrUIMenuItemImpl& item) const { return item.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUIMenuItemImpl& item) const { return item.GetDefinition(); }
    // Makes the item of an "added" record. An element that is missing or is no "menu" leaves a
    // bare item that has just the UID and the group.
    CKrUIMenuItemImpl* Make(const CKrXmlElement* element, const CKrString& uid)
    {
        CKrUIMenuItemImpl* item = KrUIMenuItemImpl(KrUICreateMenuItem(0, CKrString(), CKrString(), uid));
        // A record without UID stands for a separator.
        if (uid.isEmpty()) {
            item->MakeSeparator();
        } else {
            // The group comes first: ReadXML sets the definition, and only an item with a group
            // exchanges a main-group definition for one of its own group. ReadXML also overwrites
            // the UID with the element's, so record and element must carry the same one.
            item->SetGroup(list.GetGroup());
            if (element && element->tagName() == kMenu)
                item->ReadXML(*element, list.GetGroup(), false);
        }
        item->SetParent(list.GetOwner());
        return item;
    }
    bool Add(CKrUIMenuItemImpl* item) { return list.Add(item); }
    void Remove(CKrUIMenuItemImpl* item) { list.Remove(item); }
    void Destroy(CKrUIMenuItemImpl* item)
    {
        // Make sets the parent before the item is in the list, so the link is undone here before
        // the item goes.
        item->SetParent(nullptr);
        KrUIDeleteMenuItem(item);
    }
    void ApplyChanges(CKrUIMenuItemImpl& item, const CKrXmlElement& changed) { item.ApplyChanges(changed); }
};
} // namespace

// ---------------------------------------------------------------------------
// Label prefixes

void ParseMenuLabelPrefix(const CKrString& label, CKrString& text, bool& disabled, bool& checked)
{
    // The outputs are reset before the label is read, so `text` must not be the same string as
    // `label`.
    text.clear();
    disabled = checked = false;
    if (label.isEmpty())
        return;
    if (label.at(0) == kDisabledPrefix) {
        disabled = true;
        text = label.mid(1);
    } else if (label.startsWith(kCheckedPrefix)) {
        checked = true;
        text = label.mid(2);
    } else {
        text = label;
    }
}

// ---------------------------------------------------------------------------
// Item

CKrUIMenuItemImpl::CKrUIMenuItemImpl(int type, const CKrString& objectClass, const CKrString& secondKey,
                                     const CKrString& uid)
    : CKrHasDefinition(uid), m_type(type), m_objectClass(objectClass), m_secondKey(secondKey)
{
    // Typed items, such as context menus, get a UID at once. An item of type 0 may stay without
    // one, as the readers here fill it in afterwards and a separator record has none.
    if (type != 0 && uid.isEmpty())
        SetUID(KrUICreateUID());
}

CKrUIMenuItemImpl::~CKrUIMenuItemImpl() = default;

// Empty aliases are dropped; duplicates are not looked for.
void CKrUIMenuItemImpl::AddAlias(const CKrString& alias)
{
    if (!alias.isEmpty())
        m_aliases.append(alias);
}

CKrUIMenuItem* CKrUIMenuItemImpl::GetParent() const
{
    return m_parent;
}

// Letting go of the definition also lowers its use count. The UID stays.
void CKrUIMenuItemImpl::MakeSeparator()
{
    SetDefinition(nullptr);
    m_name.clear();
}

// The prefix alone is not enough: the flag that SetChecked keeps must be set too.
bool CKrUIMenuItemImpl::IsChecked() const
{
    return m_checkMark && m_name.startsWith(kCheckedPrefix);
}

// The state is kept in the name itself and so is saved with it. Repeated calls do not pile up
// prefixes.
void CKrUIMenuItemImpl::SetChecked(bool checked)
{
    m_checkMark = checked;
    if (checked) {
        if (!m_name.startsWith(kCheckedPrefix))
            m_name.prepend(kCheckedPrefix);
    } else if (m_name.startsWith(kCheckedPrefix)) {
        m_name.remove(0, 2);
    }
}

// The prefix goes in front of whatever is there: disabling "Grid" gives "~Grid", and enabling it
// gives "Grid" again.
void CKrUIMenuItemImpl::SetEnabled(bool enabled)
{
    if (enabled) {
        if (m_name.startsWith(kDisabledPrefix))
            m_name.remove(0, 1);
    } else if (!m_name.startsWith(kDisabledPrefix)) {
        m_name.prepend(kDisabledPrefix);
    }
}

void CKrUIMenuItemImpl::SetGroup(CKrUIGroup* group)
{
    // Calls the item base directly, past the override in CKrHasDefinition, so that the children
    // get the group before the definition is checked; the last line does what the skipped override
    // would have done.
    CKrUIItemImpl::SetGroup(group);
    m_children.SetGroup(group);
    m_children.SetGroupOwned(true);
    EnsureDefinitionInGroup();
}

// Copies the whole subtree, as the child list copies its items through this method. The UID is not
// taken here; the list's CopyFrom makes each copy with it. A copy without a group shares the
// source's definition until SetGroup exchanges it.
void CKrUIMenuItemImpl::CopyFrom(const CKrUIMenuItemImpl& other)
{
    m_children.CopyFrom(other.m_children);
    // The copy refers to the same definition and counts as one of its users
    // (it lets go of it when destroyed).
    SetDefinition(other.GetDefinition());
    m_name = other.m_name;
    m_type = other.m_type;
    m_objectClass = other.m_objectClass;
    m_secondKey = other.m_secondKey;
    SetObsolete(other.IsObsolete());
}

// Overwrites UID, definition, type, name and the obsolete flag even in a merge, a missing
// attribute included; only aliases and children are merged with what is there. The obsolete flag
// is just recorded: the calling list decides whether the item stays.
bool CKrUIMenuItemImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    SetUID(CKrString(element.attribute(kMenuUid)));
    SetDefinition(KrUIResolveDefinitionRef(group, CKrString(element.attribute(kMenuDefinitionRef))));
    m_type = 0;
    if (element.hasAttribute(kMenuType))
        m_type = KrUIDecimal(element.attribute(kMenuType));
    m_name = element.attribute(kMenuName);

    if (const CKrXmlElement* aliases = element.firstChildElement(kMenuAliases)) {
        for (const CKrXmlElement* entry : aliases->childElements(kMenuAlias)) {
            const CKrString alias(entry->attribute(kMenuAliasValue));
            // "OBJECT_LINE" has its first underscore at 6: the left part is "OBJECT" and the class
            // "LINE". "OBJECTS_LINE" does not count, since the part before the underscore must
            // match exactly. With several such aliases the last one wins.
            const int underscore = alias.indexOf(QLatin1Char('_'));
            if (underscore >= 0 && alias.left(underscore) == QLatin1String("OBJECT"))
                m_objectClass = alias.mid(underscore + 1);
            if (merge) {
                bool present = false;
                for (const CKrString& known : m_aliases)
                    present = present || known.compare(alias, Qt::CaseInsensitive) == 0;
                if (present) {
                    // The list has it; the group's map points the text at this
                    // item again (a merge reads every element into a new item
                    // first, which entered the alias before it was dropped).
                    if (group)
                        group->SetMenuAlias(alias, this);
                    continue;
                }
            }
            m_aliases.append(alias);
            if (group)
                group->SetMenuAlias(alias, this);
        }
    }
    SetObsolete(KrUIReadsObsolete(element));
    return m_children.ReadXML(element, group, merge);
}

// Levels in the subtree, 1 for an item without children. An explicit stack replaces recursion, so
// a very deep tree, which this count is there to detect, does not use up the call stack.
int CKrUIMenuItemImpl::TreeHeight() const
{
    int height = 0;
    std::vector<std::pair<const CKrUIMenuItemImpl*, int>> pending{{this, 1}};
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (const CKrUIMenuItemImpl* child : item->m_children.Items())
            pending.emplace_back(child, level + 1);
    }
    return height;
}

// Counts from 1 for an item without a parent. It follows the parent links, so it is right only
// once SetParent has been called.
int CKrUIMenuItemImpl::Level() const
{
    int level = 1;
    for (const CKrUIMenuItemImpl* above = m_parent; above; above = above->m_parent)
        ++level;
    return level;
}

// The item's own level is counted in both terms, hence the - 1: below an owner at level 2 an item
// of height 2 starts at level 3 and reaches 3 + 2 - 1 = 4.
bool CKrUIMenuItemCollectionImpl::FitsAt(const CKrUIMenuItemImpl& item) const
{
    const int level = GetOwner() ? GetOwner()->Level() + 1 : 1;
    return level + item.TreeHeight() - 1 <= kKrUIMaxMenuDepth;
}

// Name and definition_ref are written even when empty; a type of 0 is left out, as ReadXML takes a
// missing type for 0.
bool CKrUIMenuItemImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kMenu);
    if (!GetUID().isEmpty())
        element.setAttribute(kMenuUid, GetUID());
    element.setAttribute(kMenuName, m_name);
    element.setAttribute(kMenuDefinitionRef, definitionId(*this));
    if (m_type != 0)
        element.setAttribute(kMenuType, qlonglong(m_type));
    if (IsObsolete())
        element.setAttribute(kMenuObsolete, QStringLiteral("true"));
    if (!m_aliases.isEmpty()) {
        CKrXmlElement& aliases = element.appendElement(kMenuAliases);
        for (const CKrString& alias : m_aliases)
            aliases.appendElement(kMenuAlias).setAttribute(kMenuAliasValue, alias);
    }
    return m_children.WriteXML(element);
}

// Unlike ReadXML, a missing attribute leaves the present value alone. An empty definition_ref is a
// value of its own and removes the definition.
void CKrUIMenuItemImpl::ApplyChanges(const CKrXmlElement& changed)
{
    if (changed.hasAttribute(kMenuName))
        m_name = changed.attribute(kMenuName);
    if (changed.hasAttribute(kMenuDefinitionRef)) {
        const CKrString id(changed.attribute(kMenuDefinitionRef));
        CKrUI* ui = KrUIManager();
        // Without a UI manager the definition is dropped as well, since the id cannot be looked
        // up.
        SetDefinition(ui && !id.isEmpty() ? ui->GetItemDefinition(CKrString(), id) : nullptr);
    }
    if (changed.hasAttribute(kMenuType))
        m_type = KrUIDecimal(changed.attribute(kMenuType));
    if (const CKrXmlElement* aliases = changed.firstDescendant(kMenuAliases))
        KrUIApplyStringListOverrides(*aliases, m_aliases);
    m_children.ApplyOverrides(changed);
}

// Returns whether anything differed, so that the caller can take out a record that says nothing.
bool CKrUIMenuItemImpl::WriteChanges(CKrXmlElement& changed, const CKrUIMenuItemImpl& base) const
{
    bool any = false;
    if (m_name != base.m_name) {
        changed.setAttribute(kMenuName, m_name);
        any = true;
    }
    const CKrString id = definitionId(*this);
    if (id != definitionId(base)) {
        changed.setAttribute(kMenuDefinitionRef, id);
        any = true;
    }
    if (m_type != base.m_type) {
        changed.setAttribute(kMenuType, qlonglong(m_type));
        any = true;
    }
    // The element has to exist before the comparison can write into it; when the lists turn out
    // equal it is taken out again.
    if (!m_aliases.isEmpty()) {
        CKrXmlElement& aliases = changed.appendElement(kMenuAliases);
        if (KrUIWriteStringListOverrides(aliases, m_aliases, base.m_aliases))
            any = true;
        else
            changed.takeChild(&aliases);
    }
    if (!m_children.Items().isEmpty() && m_children.WriteOverrides(changed, base.m_children))
        any = true;
    return any;
}

// ---------------------------------------------------------------------------
// Collection

CKrUIMenuItemCollectionImpl::CKrUIMenuItemCollectionImpl(CKrUIMenuItemImpl* owner)
    : CKrUITreeCollectionImpl(CKrString(QStringLiteral("PMI")), owner)
{
}

CKrUIMenuItemCollectionImpl::~CKrUIMenuItemCollectionImpl() = default;

// The first fitting item in list order wins, so a pattern placed early goes before an exact class
// name further down. Types other than object and key are matched by type alone.
CKrUIMenuItem* CKrUIMenuItemCollectionImpl::FindContextMenu(int type, const CKrString& objectClass,
                                                            const CKrString& secondKey) const
{
    // An empty key would equal that of an item that has no key set, so it is refused first.
    if ((type == CKrUIMenuItem::kContextObject && objectClass.isEmpty()) ||
        (type == CKrUIMenuItem::kContextKey && secondKey.isEmpty()))
        return nullptr;
    for (CKrUIMenuItemImpl* item : Items()) {
        if (item->GetType() != type)
            continue;
        if (type == CKrUIMenuItem::kContextObject) {
            const CKrString& key = item->GetObjectClassKey();
            if (key.compare(objectClass, Qt::CaseInsensitive) == 0)
                return item;
            // A key ending in "$" is also tried as a regular expression. It is case-sensitive and
            // free at the front: "LINE$" finds "MLINE" but not "LINES".
            if (!key.isEmpty() && key.endsWith(QLatin1Char('$'))) {
                const QRegularExpression pattern(key);
                if (pattern.isValid() && pattern.match(objectClass).hasMatch())
                    return item;
            }
            continue;
        }
        if (type == CKrUIMenuItem::kContextKey) {
            if (item->GetSecondKey().compare(secondKey, Qt::CaseInsensitive) == 0)
                return item;
            continue;
        }
        return item;
    }
    return nullptr;
}

// Each element is first read into a new item, which in a merge serves to learn its UID. If the
// list has that UID, the new item is deleted and the present one reads the element again, its
// children merging in turn. New items that are obsolete, or that AppendNew refuses, are deleted
// with all they have read.
bool CKrUIMenuItemCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    // The list's UIDs, and its first item of each, kept as items come: a
    // group file may hold millions of items, and no element walks the list.
    QSet<QString> uids;
    QHash<QString, CKrUIMenuItemImpl*> firstOf;
    for (CKrUIMenuItemImpl* held : Items()) {
        uids.insert(held->GetUID());
        if (!firstOf.contains(held->GetUID()))
            firstOf.insert(held->GetUID(), held);
    }
    for (const CKrXmlElement* entry : element.childElements(kMenu)) {
        CKrUIMenuItemImpl* item = KrUIMenuItemImpl(KrUICreateMenuItem(0, CKrString(), CKrString(), CKrString()));
        item->SetGroup(group);
        item->ReadXML(*entry, group, merge);
        if (merge) {
            if (CKrUIMenuItemImpl* present = firstOf.value(item->GetUID(), nullptr)) {
                KrUIDeleteMenuItem(item);
                // This second read also points the group's aliases at the present item, after the
                // first read had entered them for the deleted one.
                present->ReadXML(*entry, group, true);
                if (present->IsObsolete()) {
                    const QString uid = present->GetUID();
                    Remove(present);
                    // The map still points at the deleted item here, so its entry must be replaced
                    // before the next element is looked up.
                    KrUIDeleteMenuItem(present);
                    // The next item of that UID, if any, is the first now.
                    firstOf.remove(uid);
                    for (CKrUIMenuItemImpl* held : Items())
                        if (held->GetUID() == uid) {
                            firstOf.insert(uid, held);
                            break;
                        }
                }
                continue;
            }
        }
        if (item->IsObsolete() || !AppendNew(item, uids)) {
            KrUIDeleteMenuItem(item);
            continue;
        }
        // Entered only once the list has accepted the item, so the map never leads to a rejected
        // one; an earlier item of the same UID keeps its entry.
        if (!firstOf.contains(item->GetUID()))
            firstOf.insert(item->GetUID(), item);
    }
    return true;
}

bool CKrUIMenuItemCollectionImpl::WriteXML(CKrXmlElement& parent) const
{
    // Runtime items are left out together with everything below them.
    for (const CKrUIMenuItemImpl* item : Items())
        if (!item->IsRuntime())
            item->WriteXML(parent);
    return true;
}

void CKrUIMenuItemCollectionImpl::ApplyOverrides(const CKrXmlElement& section)
{
    MenuKind kind{*this};
    KrUIApplyOverrides(section, Items(), kind);
}

// Compares by UID and writes indices as positions in the new list. From base A, B, C to C, A: C is
// moved to 0, A to 1, and B, matched by nothing, is removed. "changed" is written only for items
// whose content differs.
bool CKrUIMenuItemCollectionImpl::WriteOverrides(CKrXmlElement& section,
                                                 const CKrUIMenuItemCollectionImpl& base) const
{
    // The section may already have children, such as the aliases of a "changed" record, so the
    // answer rests on the growth and not on the count.
    const int before = section.childCount();
    const OdArray<CKrUIMenuItemImpl*>& items = Items();
    const OdArray<CKrUIMenuItemImpl*>& old = base.Items();
    std::vector<bool> matched(old.size(), false);
    const auto added = [&](const CKrUIMenuItemImpl& item, unsigned index, const CKrString& uid) {
        CKrXmlElement& record = section.appendElement(QStringLiteral("added"));
        record.setAttribute(kMenuUid, uid);
        record.setAttribute(QStringLiteral("index"), qlonglong(index));
        item.WriteXML(record);
        // The element carries the record's UID (a new one when the item's
        // definition changed its id).
        if (CKrXmlElement* element = record.firstChildElement(kMenu); element && !uid.isEmpty())
            element->setAttribute(kMenuUid, uid);
    };
    for (unsigned i = 0; i < items.length(); ++i) {
        const CKrUIMenuItemImpl& item = *items[i];
        if (item.IsSeparator()) {
            // Separators are compared by position and not by UID: one at index 1 counts as kept
            // only if the base has one at index 1 too.
            if (i < old.length() && old[i]->IsSeparator()) {
                matched[i] = true;
            } else {
                section.appendElement(QStringLiteral("added")).setAttribute(QStringLiteral("index"), qlonglong(i));
            }
            continue;
        }
        int found = -1;
        for (unsigned j = 0; j < old.length(); ++j)
            if (old[j]->GetUID() == item.GetUID()) {
                found = int(j);
                break;
            }
        if (found < 0) {
            added(item, i, item.GetUID());
            continue;
        }
        const CKrUIMenuItemImpl& was = *old[unsigned(found)];
        if (item.GetDefinition() && was.GetDefinition() && definitionId(item) != definitionId(was)) {
            // Another definition makes it another entry: the base item stays unmatched and is
            // written as removed below. The new UID keeps the two records apart. If either side
            // has no definition, the difference goes into a "changed" record instead.
            added(item, i, KrUICreateUID());
            continue;
        }
        matched[size_t(found)] = true;
        CKrXmlElement& changed = section.appendElement(QStringLiteral("changed"));
        changed.setAttribute(kMenuUid, item.GetUID());
        // The record is appended first so that WriteChanges, which recurses into the children, has
        // somewhere to write; an empty one is taken out.
        if (!item.WriteChanges(changed, was))
            section.takeChild(&changed);
        if (unsigned(found) != i) {
            CKrXmlElement& moved = section.appendElement(QStringLiteral("moved"));
            moved.setAttribute(kMenuUid, item.GetUID());
            moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
        }
    }
    // Runs last, since only now is it known which base items no new item has claimed.
    for (unsigned j = 0; j < old.length(); ++j)
        if (!matched[j])
            section.appendElement(QStringLiteral("removed")).setAttribute(kMenuUid, old[j]->GetUID());
    return section.childCount() > before;
}

void CKrUIMenuItemCollectionImpl::CopyFrom(const CKrUIMenuItemCollectionImpl& other)
{
    Clear(true);
    for (const CKrUIMenuItemImpl* source : other.Items()) {
        CKrUIMenuItemImpl* copy = KrUIMenuItemImpl(KrUICreateMenuItem(
            source->GetType(), source->GetObjectClassKey(), source->GetSecondKey(), source->GetUID()));
        copy->CopyFrom(*source);
        // Appended straight to the list, not through Add, so order and UIDs stay those of the
        // source. The parent must then be set by hand.
        Items().append(copy);
        copy->SetParent(GetOwner());
    }
    SetGroupOwned(false);
}

// ---------------------------------------------------------------------------
// Constructor offered to the UI manager

CKrUIMenuItem* NewKrUIMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                               const CKrString& uid)
{
    return new CKrUIMenuItemImpl(type, objectClass, secondKey, uid);
}

CKrUIMenuItem* NewKrUIRuntimeMenuItem(int type)
{
    auto* item = new CKrUIMenuItemImpl(type, CKrString(), CKrString(), CKrString());
    // The mark keeps the item out of the saved file, as the list's WriteXML skips it.
    item->MarkRuntime();
    return item;
}
