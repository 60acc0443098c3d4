/*
 * Builds a group's ribbon panels, tabs and tab selectors from CUI elements or from the program's
 * own XML, writes them back, and records or replays what changed against a base version. The
 * group's panel list owns the panels; a tab's list only points at them and is stored as references
 * by UID, so the panels have to be read before the tabs. A merging read parses an element into a
 * fresh item, looks its UID up in the list, and on a match drops the fresh item and reads the
 * element again into the existing one. The group is handed down from list to item to nested list.
 */
#include "KrUIRibbonTabsImpl.h"
#include <algorithm>
#include "KrUI.h"
#include "KrUIInterimSections.h"
#include "KrUIOverrides.h"
#include <map>

CKrUIRibbonPanel* NewKrUIRibbonPanel(const CKrString& uid)
{
    return new CKrUIRibbonPanelImpl(uid);
}

CKrUIRibbonTab* NewKrUIRibbonTab(const CKrString& uid)
{
    return new CKrUIRibbonTabImpl(uid);
}

CKrUIRibbonTabSelector* NewKrUIRibbonTabSelector(const CKrString& uid)
{
    return new CKrUIRibbonTabSelectorImpl(uid);
}

// Gives null for a null panel and also for a panel of another implementation, which is how the
// lists refuse what they cannot hold.
CKrUIRibbonPanelImpl* KrUIRibbonPanelImpl(CKrUIRibbonPanel* panel)
{
    return dynamic_cast<CKrUIRibbonPanelImpl*>(panel);
}

CKrUIRibbonTabImpl* KrUIRibbonTabImpl(CKrUIRibbonTab* tab)
{
    return dynamic_cast<CKrUIRibbonTabImpl*>(tab);
}

// Ends a panel exactly once. With a manager and a tab link the manager does the deleting; in the
// three other combinations the delete below does it. Callers that need the panel freed here
// therefore clear its tab link first.
void KrUIRibbonDeletePanel(CKrUIRibbonPanel* panel)
{
    if (!panel)
        return;
    // Handed to the UI manager, which deletes a panel placed on a tab; the
    // group's lists free the panels they take out (no tab holds them then)
    // themselves.
    CKrUI* ui = KrUIManager();
    // Has to be read before the manager is called, because a placed panel may be gone when that
    // call returns.
    const bool placed = panel->GetTab() != nullptr;
    if (ui)
        ui->DeleteRibbonPanel(panel);
    if (!ui || !placed)
        delete panel;
}

namespace {
// The panel and tab vocabulary of the program's own XML; files already saved depend on these
// spellings. "UID" and "DefaultDisplay" also serve the CUI import, whose other attributes are
// capitalised differently and are spelled out where they are read.
const QString kTabsUid = QStringLiteral("UID");
const QString kTabsName = QStringLiteral("name");
const QString kTabsText = QStringLiteral("text");
const QString kTabsPanelElement = QStringLiteral("ribbonpanel");
const QString kTabsTabElement = QStringLiteral("ribbontab");
const QString kTabsPanelRef = QStringLiteral("ribbonpanelref");
const QString kTabsRefId = QStringLiteral("refId");
const QString kTabsDisplayType = QStringLiteral("displayType");
const QString kTabsDefaultDisplay = QStringLiteral("DefaultDisplay");
const QLatin1String kTabsDoNotAdd("DoNotAddToWorkspace");

// Prefers the UI manager as the maker and falls back to direct construction when there is none. An
// object that is not this implementation is destroyed and null returned, so callers need only one
// check. The panel is in no list yet: the caller has to add it or delete it.
CKrUIRibbonPanelImpl* tabsMakePanel()
{
    CKrUI* ui = KrUIManager();
    CKrUIRibbonPanel* made = ui ? ui->CreateRibbonPanel(CKrString()) : NewKrUIRibbonPanel(CKrString());
    CKrUIRibbonPanelImpl* panel = KrUIRibbonPanelImpl(made);
    if (!panel)
        KrUIRibbonDeletePanel(made);
    return panel;
}

// Follows the same rules as tabsMakePanel: null when the made object is of another class,
// otherwise a tab the caller has to place or delete.
CKrUIRibbonTabImpl* tabsMakeTab()
{
    CKrUI* ui = KrUIManager();
    CKrUIRibbonTab* made = ui ? ui->CreateRibbonTab(CKrString()) : NewKrUIRibbonTab(CKrString());
    CKrUIRibbonTabImpl* tab = KrUIRibbonTabImpl(made);
    if (!tab)
        KrUIDeleteItem(made);
    return tab;
}

// "Merged" ignoring case is 1, any other text 0.
int tabsReadDisplayType(const QString& text)
{
    return text.compare(QLatin1String("Merged"), Qt::CaseInsensitive) == 0 ? CKrUIRibbonTabImpl::kMerged
                                                                            : CKrUIRibbonTabImpl::kFull;
}

// An unknown type has an empty name. WriteChanges compares these names rather than the numbers, so
// two different unknown types count as equal there.
QString tabsDisplayTypeName(int type)
{
    switch (type) {
    case CKrUIRibbonTabImpl::kFull: return QStringLiteral("Full");
    case CKrUIRibbonTabImpl::kMerged: return QStringLiteral("Merged");
    default: return QString();
    }
}

// The text of the first element of the name at any depth below the element.
CKrString tabsFirstText(const CKrXmlElement& element, const char* name)
{
    const CKrXmlElement* found = element.firstDescendant(QLatin1String(name));
    return CKrString(found ? found->text() : QString());
}

// The record algorithms' view of a group's panels.
class RibbonPanelRecords : public CKrUIRibbonListRecords<CKrUIRibbonPanelImpl, CKrUIRibbonPanelCollectionImpl>
{
public:
    using CKrUIRibbonListRecords::CKrUIRibbonListRecords;
    // The record of an added panel carries the whole panel as a nested element; when that is
    // absent, MakeRead gets null and reads an empty element instead.
    CKrUIRibbonPanelImpl* MakeFromRecord(const CKrXmlElement& record)
    {
        return m_list.MakeRead(record.firstChildElement(kTabsPanelElement));
    }
    void Destroy(CKrUIRibbonPanelImpl* panel) { KrUIRibbonDeletePanel(panel); }
};

// The record algorithms' view of a group's tabs.
class RibbonTabRecords : public CKrUIRibbonListRecords<CKrUIRibbonTabImpl, CKrUIRibbonTabCollectionImpl>
{
public:
    using CKrUIRibbonListRecords::CKrUIRibbonListRecords;
    CKrUIRibbonTabImpl* MakeFromRecord(const CKrXmlElement& record)
    {
        return m_list.MakeRead(record.firstChildElement(kTabsTabElement));
    }
    void Destroy(CKrUIRibbonTabImpl* tab) { KrUIDeleteItem(tab); }
    // A tab's record names its panels by UID only, so the group's panel list has to go along to
    // resolve them.
    void ApplyChanges(CKrUIRibbonTabImpl& tab, const CKrXmlElement& record)
    {
        tab.ApplyChanged(record, m_list.PanelSource());
    }
};
} // namespace

// --- panels ------------------------------------------------------------------------------

void CKrUIRibbonPanelImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIItemImpl::SetGroup(group);
    // The rows share the panel's group. Callers set the group on a fresh panel before reading it,
    // so rows made during the read find it in place.
    m_rows.SetGroup(group);
    m_rows.SetAssignUIDs(true);
}

// Expects a freshly made panel: the alias and the rows are appended to what is there, while the
// other fields are overwritten. Child elements are told apart by local name, ignoring case, and
// unknown ones are skipped.
bool CKrUIRibbonPanelImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    SetUID(CKrString(element.attribute(kTabsUid)));
    m_description = CKrString(element.attribute(QStringLiteral("Text")));
    m_hidden = KrUIRibbonNumberIsTrue(element.attribute(QStringLiteral("HiddenInEditor")));
    m_tip = CKrString(element.attribute(QStringLiteral("KeyTip")));
    m_name = tabsFirstText(element, "Name");
    // One alias, empty when the source names none.
    m_aliases.append(tabsFirstText(element, "Alias"));
    // Set at the first break and never cleared, so it marks each later row as well: for row,
    // break, row, row the flags are false, true, true.
    bool afterBreak = false;
    for (const CKrXmlElement* child : element.childElements()) {
        const QString name = KrUIRibbonLocalName(child->tagName());
        if (name.compare(QLatin1String("RibbonPanelBreak"), Qt::CaseInsensitive) == 0) {
            afterBreak = true;
            continue;
        }
        if (name.compare(QLatin1String("RibbonRow"), Qt::CaseInsensitive) != 0)
            continue;
        CKrUIRibbonRowImpl* row = KrUIRibbonRowImpl(KrUIRibbonCreateRow(CKrString()));
        if (!row)
            continue;
        row->SetPanelBreak(afterBreak);
        row->ImportCUI(*child, group);
        // A refused row belongs to no list and would leak, so it is deleted here.
        if (!m_rows.Add(row))
            KrUIRibbonDeleteRow(row);
    }
    return true;
}

// The plain fields are replaced even in a merge, without a check that the attribute is there.
// Aliases and rows are the parts that build on what the panel already has.
bool CKrUIRibbonPanelImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    SetUID(CKrString(element.attribute(kTabsUid)));
    m_name = CKrString(element.attribute(kTabsName));
    m_description = CKrString(element.attribute(QStringLiteral("description")));
    m_hidden = KrUIRibbonIsTrue(element.attribute(QStringLiteral("hidden")));
    m_tip = CKrString(element.attribute(QStringLiteral("tip")));
    if (const CKrXmlElement* aliases = element.firstChildElement(QStringLiteral("aliases")))
        for (const CKrXmlElement* alias : aliases->childElements(QStringLiteral("alias"))) {
            const CKrString text(alias->attribute(QStringLiteral("Alias")));
            // Only a merge looks for repeats, and it ignores case: a panel with "Home" that merges
            // "HOME" and "View" ends with "Home" and "View". A plain read keeps the aliases as the
            // file lists them.
            const bool known = merge && std::any_of(m_aliases.begin(), m_aliases.end(), [&](const CKrString& had) {
                                   return had.compare(text, Qt::CaseInsensitive) == 0;
                               });
            if (!known)
                m_aliases.append(text);
        }
    SetObsolete(KrUIReadsObsolete(element));
    m_rows.ReadXML(element, group, merge);
    return true;
}

// An empty UID is left out, whereas the other attributes are written even when empty, since
// ReadXML overwrites those fields in any case.
void CKrUIRibbonPanelImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kTabsPanelElement);
    if (!GetUID().isEmpty())
        element.setAttribute(kTabsUid, GetUID());
    element.setAttribute(kTabsName, m_name);
    element.setAttribute(QStringLiteral("description"), m_description);
    element.setAttribute(QStringLiteral("hidden"), KrUIRibbonBoolText(m_hidden));
    element.setAttribute(QStringLiteral("tip"), m_tip);
    if (!m_aliases.isEmpty()) {
        CKrXmlElement& aliases = element.appendElement(QStringLiteral("aliases"));
        for (const CKrString& alias : m_aliases)
            aliases.appendElement(QStringLiteral("alias")).setAttribute(QStringLiteral("Alias"), alias);
    }
    m_rows.WriteXML(element);
}

// Replays a record made by WriteChanges. An attribute that is absent means unchanged, hence the
// check before each field, unlike ReadXML.
void CKrUIRibbonPanelImpl::ApplyChanged(const CKrXmlElement& record)
{
    if (record.hasAttribute(kTabsName))
        m_name = CKrString(record.attribute(kTabsName));
    if (record.hasAttribute(QStringLiteral("description")))
        m_description = CKrString(record.attribute(QStringLiteral("description")));
    if (record.hasAttribute(QStringLiteral("tip")))
        m_tip = CKrString(record.attribute(QStringLiteral("tip")));
    // Records compare exactly.
    if (record.hasAttribute(QStringLiteral("hidden")))
        m_hidden = record.attribute(QStringLiteral("hidden")) == QLatin1String("true");
    // The rows may have been left without a group although the panel has one; they need it before
    // the overrides can add rows to them.
    if (!m_rows.GetGroup() && GetGroup()) {
        m_rows.SetGroup(GetGroup());
        m_rows.SetAssignUIDs(true);
    }
    m_rows.ApplyOverrides(record);
}

// Writes only what differs from the base and returns whether anything was written, so that the
// caller can tell an empty record. Aliases are not compared. The rows' call stands before "||
// result" on purpose: the other way round, an earlier difference would skip writing the row
// changes.
bool CKrUIRibbonPanelImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonPanelImpl& base) const
{
    bool result = false;
    const auto text = [&](const char* name, const CKrString& now, const CKrString& was) {
        if (now != was) {
            record.setAttribute(QLatin1String(name), now);
            result = true;
        }
    };
    text("name", m_name, base.m_name);
    text("description", m_description, base.m_description);
    text("tip", m_tip, base.m_tip);
    if (m_hidden != base.m_hidden) {
        record.setAttribute(QStringLiteral("hidden"), KrUIRibbonBoolText(m_hidden));
        result = true;
    }
    // A panel whose rows all went records nothing of them.
    if (m_rows.GetCount() != 0)
        result = m_rows.WriteOverrides(record, base.m_rows) || result;
    return result;
}

// --- panel lists -------------------------------------------------------------------------

CKrUIRibbonPanelCollectionImpl::~CKrUIRibbonPanelCollectionImpl()
{
    auto& panels = Items();
    // Only the group's list frees panels. A tab's list just forgets its pointers, because the same
    // panels are still defined by the group.
    if (OwnsPanels())
        while (!panels.isEmpty()) {
            CKrUIRibbonPanelImpl* panel = panels.back();
            // Taken out before it is freed, so the list never holds a pointer to a deleted panel.
            panels.pop_back();
            // Its tabs go with the group: the panel is freed here.
            panel->SetTab(nullptr);
            KrUIRibbonDeletePanel(panel);
        }
    panels.clear();
}

// Serves both kinds of list. The group's list also completes the panel with a UID and a group
// where it has none; a tab's list only places the pointer and sets the link. On false the panel
// was not taken and stays with the caller.
bool CKrUIRibbonPanelCollectionImpl::InsertAt(CKrUIRibbonPanel* face, unsigned index)
{
    CKrUIRibbonPanelImpl* panel = KrUIRibbonPanelImpl(face);
    // A tab may show a panel twice; a group defines it once.
    if (!panel || (OwnsPanels() && Contains(panel)))
        return false;
    if (OwnsPanels()) {
        // A UID that came from a file is kept, since the tabs' references and the override records
        // find the panel by it.
        if (panel->GetUID().isEmpty() && AssignsUIDs())
            panel->SetUID(FreshUID());
        if (!panel->GetGroup() && GetGroup())
            panel->SetGroup(GetGroup());
    }
    Place(panel, index);
    panel->SetTab(Owner());
    return true;
}

// Takes the panel out without deleting it: after removal from the group's list the caller has to
// free it, as ReadXML does with obsolete panels. False when the panel is null, of another class or
// not in the list.
bool CKrUIRibbonPanelCollectionImpl::Remove(CKrUIRibbonPanel* face)
{
    CKrUIRibbonPanelImpl* panel = KrUIRibbonPanelImpl(face);
    if (!panel || !Contains(panel))
        return false;
    Items().remove(panel);
    panel->SetTab(nullptr);
    // A panel the group no longer defines is shown by none of its tabs.
    if (OwnsPanels() && m_tabs) {
        // The removal is repeated for each tab until nothing is found, because a tab may list the
        // same panel twice and one leftover pointer would dangle once the panel is freed.
        for (CKrUIRibbonTabImpl* tab : m_tabs->Items())
            if (tab)
                while (tab->GetPanels()->Items().remove(panel)) {
                }
    } else if (OwnsPanels()) {
        // Without a tab list to walk, the tabs that still show the panel are left to the
        // group-wide clean-up.
        KrUIForgetRibbonItem(GetGroup(), static_cast<CKrUIRibbonPanel*>(panel));
    }
    return true;
}

void CKrUIRibbonPanelCollectionImpl::Clear(bool release)
{
    auto& panels = Items();
    // A release asked of a tab's list deletes nothing, because those panels belong to the group.
    const bool destroy = release && OwnsPanels();
    for (CKrUIRibbonPanelImpl* panel : panels) {
        if (!panel)
            continue;
        // Clearing the link comes first: KrUIRibbonDeletePanel leaves a panel with a tab link to
        // the manager and frees one without it directly.
        panel->SetTab(nullptr);
        if (destroy)
            KrUIRibbonDeletePanel(panel);
    }
    panels.clear();
}

// Searches deeper than FindItem: a UID used by anything the panel's rows report also counts as
// taken.
bool CKrUIRibbonPanelCollectionImpl::ContainsUID(const CKrString& uid) const
{
    for (const CKrUIRibbonPanelImpl* panel : Items()) {
        if (!panel)
            continue;
        if (panel->GetUID() == uid)
            return true;
        if (panel->Rows().GetCount() && panel->Rows().ContainsUID(uid))
            return true;
    }
    return false;
}

void CKrUIRibbonPanelCollectionImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIRibbonCollectionImpl::SetGroup(group);
    for (CKrUIRibbonPanelImpl* panel : Items())
        if (panel)
            panel->SetGroup(group);
}

// Compares the panels' own UIDs only and returns the first match, or null. Tab references and
// merges resolve through this.
CKrUIRibbonPanelImpl* CKrUIRibbonPanelCollectionImpl::FindItem(const CKrString& uid) const
{
    for (CKrUIRibbonPanelImpl* panel : Items())
        if (panel && panel->GetUID() == uid)
            return panel;
    return nullptr;
}

// Makes a panel from an override record. It is not yet in the list, so the caller has to place it
// or destroy it; null when no panel could be made.
CKrUIRibbonPanelImpl* CKrUIRibbonPanelCollectionImpl::MakeRead(const CKrXmlElement* element)
{
    CKrUIRibbonPanelImpl* panel = tabsMakePanel();
    if (!panel)
        return nullptr;
    panel->SetGroup(GetGroup());
    // Stands in for a missing element, so the read runs the same way and leaves the fields as an
    // empty panel element gives them.
    const CKrXmlElement empty(kTabsPanelElement);
    panel->ReadXML(element ? *element : empty, GetGroup(), false);
    return panel;
}

// Reads each panel element, and in a merge folds it into the panel with the same UID. A panel
// marked obsolete ends up deleted whether it is new or was already in the list, so an overlay file
// can take out a panel that an earlier file defined.
bool CKrUIRibbonPanelCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    for (const CKrXmlElement* child : element.childElements(kTabsPanelElement)) {
        CKrUIRibbonPanelImpl* panel = tabsMakePanel();
        if (!panel)
            continue;
        panel->SetGroup(group);
        panel->ReadXML(*child, group, merge);
        bool merged = false;
        if (merge)
            if (CKrUIRibbonPanelImpl* existing = FindItem(panel->GetUID())) {
                // The fresh panel served only to learn the UID. It is in no list and on no tab, so
                // it can go at once; the second read then works on the existing panel.
                KrUIRibbonDeletePanel(panel);
                panel = existing;
                panel->ReadXML(*child, group, true);
                merged = true;
            }
        // Decided after the second read, so for a merged panel this is the state the current
        // element gave it.
        if (panel->IsObsolete()) {
            // Removal has to come before deletion: it takes the panel off the tabs and clears its
            // tab link, which the deletion below relies on.
            if (merged)
                Remove(panel);
            KrUIRibbonDeletePanel(panel);
        } else if (!merged && !Add(panel)) {
            KrUIRibbonDeletePanel(panel);
        }
    }
    return true;
}

void CKrUIRibbonPanelCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonPanelImpl* panel : Items())
        if (panel)
            panel->WriteXML(element);
}

void CKrUIRibbonPanelCollectionImpl::ApplyOverrides(const CKrXmlElement& element)
{
    RibbonPanelRecords records(*this);
    KrUIApplyOverrides(element, Items(), records);
}

bool CKrUIRibbonPanelCollectionImpl::WriteOverrides(CKrXmlElement& element,
                                                    const CKrUIRibbonPanelCollectionImpl& base) const
{
    // The record view is built on a list it may change, since applying overrides uses the same
    // class; that is why the const is cast away here.
    RibbonPanelRecords records(const_cast<CKrUIRibbonPanelCollectionImpl&>(*this));
    return KrUIWriteOverrides(element, Items(), base.Items(), records);
}

// Turns references into pointers to the group's panels. A reference to an unknown or obsolete
// panel is skipped, and with no panel list nothing is added.
bool CKrUIRibbonPanelCollectionImpl::ReadPanelRefs(const CKrXmlElement& tab,
                                                   const CKrUIRibbonPanelCollectionImpl* panels, bool merge)
{
    for (const CKrXmlElement* reference : tab.childElements(kTabsPanelRef)) {
        const CKrString refId(reference->attribute(kTabsRefId));
        CKrUIRibbonPanelImpl* panel = panels ? panels->FindItem(refId) : nullptr;
        if (!panel || panel->IsObsolete())
            continue;
        // Merging the same tab again must not show its panels twice. Outside a merge a repeated
        // reference is kept, since a tab may show a panel more than once.
        if (merge && FindItem(refId))
            continue;
        Add(panel);
    }
    return true;
}

void CKrUIRibbonPanelCollectionImpl::WritePanelRefs(CKrXmlElement& tab) const
{
    for (const CKrUIRibbonPanelImpl* panel : Items())
        if (panel)
            tab.appendElement(kTabsPanelRef).setAttribute(kTabsRefId, panel->GetUID());
}

// Replays the records of WritePanelRefOverrides: removals first, then additions and moves
// together, ordered by target place. Records whose panel the group does not define are ignored.
void CKrUIRibbonPanelCollectionImpl::ApplyPanelRefOverrides(const CKrXmlElement& record,
                                                            const CKrUIRibbonPanelCollectionImpl* panels)
{
    const auto find = [&](const CKrXmlElement& child) {
        return panels ? panels->FindItem(CKrString(child.attribute(kTabsRefId))) : nullptr;
    };
    auto& items = Items();
    for (const CKrXmlElement* child : record.childElements(QStringLiteral("removed")))
        if (CKrUIRibbonPanelImpl* panel = find(*child))
            items.remove(panel);
    // The same placing rule as every ribbon list's records (a place past the
    // end, a negative one included, appends); placing keeps tab links.
    std::map<int, CKrUIRibbonPanelImpl*> placed;
    // Keyed by place, so of two records with the same target the later one wins; moves are entered
    // after additions and replace them.
    for (const CKrXmlElement* child : record.childElements(QStringLiteral("added")))
        if (CKrUIRibbonPanelImpl* panel = find(*child))
            placed[KrUIRibbonRecordPosition(child->attribute(QStringLiteral("index")))] = panel;
    for (const CKrXmlElement* child : record.childElements(QStringLiteral("moved")))
        if (CKrUIRibbonPanelImpl* panel = find(*child))
            placed[KrUIRibbonRecordPosition(child->attribute(QStringLiteral("new_index")))] = panel;
    // Places are final ones, so they have to be filled from the lowest up. With A, B and the
    // records "added X at 1" and "moved B to 2", X goes in at 1, giving A, X, B; then B is taken
    // out and, as 2 equals the remaining length, appended.
    for (const auto& entry : placed) {
        // Taking the panel out first makes a move and an addition the same step, and keeps an
        // added panel that is already there from appearing twice.
        items.remove(entry.second);
        // The cast turns a negative place into a huge number, so it takes the append branch and
        // never reaches the iterator arithmetic.
        if (unsigned(entry.first) >= items.length())
            items.append(entry.second);
        else
            items.insert(items.begin() + entry.first, entry.second);
    }
}

// Compares by UID and position. With the base A, B, C and the list now A, C, it records C as moved
// to 1, because it stood at 2, and B as removed. Applied to A, B, C this gives A, C again.
bool CKrUIRibbonPanelCollectionImpl::WritePanelRefOverrides(CKrXmlElement& record,
                                                            const CKrUIRibbonPanelCollectionImpl& base) const
{
    // The record may already hold other children, so only the growth from here on tells whether
    // this method wrote something.
    const int before = record.childCount();
    const auto& items = Items();
    const auto& baseItems = base.Items();
    // Marks base entries already paired, so each one answers for a single current entry even if a
    // UID occurs several times.
    std::vector<bool> matched(baseItems.length(), false);
    for (unsigned i = 0; i < items.length(); ++i) {
        if (!items[i])
            continue;
        int found = -1;
        for (unsigned j = 0; j < baseItems.length(); ++j)
            if (!matched[j] && baseItems[j] && baseItems[j]->GetUID() == items[i]->GetUID()) {
                found = int(j);
                break;
            }
        if (found < 0) {
            CKrXmlElement& added = record.appendElement(QStringLiteral("added"));
            added.setAttribute(kTabsRefId, items[i]->GetUID());
            added.setAttribute(QStringLiteral("index"), qlonglong(i));
            continue;
        }
        matched[size_t(found)] = true;
        if (unsigned(found) != i) {
            CKrXmlElement& moved = record.appendElement(QStringLiteral("moved"));
            moved.setAttribute(kTabsRefId, items[i]->GetUID());
            moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
        }
    }
    // Base entries left unpaired are those the current list no longer shows.
    for (unsigned j = 0; j < baseItems.length(); ++j)
        if (!matched[j] && baseItems[j])
            record.appendElement(QStringLiteral("removed")).setAttribute(kTabsRefId, baseItems[j]->GetUID());
    return record.childCount() > before;
}

// --- tabs --------------------------------------------------------------------------------

void CKrUIRibbonTabImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIItemImpl::SetGroup(group);
    m_panels.SetGroup(group);
    m_panels.SetAssignUIDs(true);
}

// Reads the tab's own fields only; no panel references are taken from the element here.
bool CKrUIRibbonTabImpl::ImportCUI(const CKrXmlElement& element)
{
    SetUID(CKrString(element.attribute(kTabsUid)));
    m_text = CKrString(element.attribute(QStringLiteral("Text")));
    // Without the attribute the type stays as it was, instead of falling back to full.
    if (element.hasAttribute(QStringLiteral("DisplayType")))
        m_displayType = tabsReadDisplayType(element.attribute(QStringLiteral("DisplayType")));
    if (element.attribute(kTabsDefaultDisplay).compare(kTabsDoNotAdd, Qt::CaseInsensitive) == 0)
        m_defaultDisplay = false;
    m_name = tabsFirstText(element, "Name");
    return true;
}

// The group's panel list must be complete by now, because references to panels that are not in it
// are dropped and not looked up again. Name and text are replaced even in a merge, while display
// type and default display change only when the element says so.
bool CKrUIRibbonTabImpl::ReadXML(const CKrXmlElement& element, const CKrUIRibbonPanelCollectionImpl* panels,
                                 bool merge)
{
    SetUID(CKrString(element.attribute(kTabsUid)));
    m_name = CKrString(element.attribute(kTabsName));
    m_text = CKrString(element.attribute(kTabsText));
    if (element.hasAttribute(kTabsDisplayType))
        m_displayType = tabsReadDisplayType(element.attribute(kTabsDisplayType));
    // Can only switch the default display off: an element without the marker, or with another
    // value, leaves it alone.
    if (element.attribute(kTabsDefaultDisplay).compare(kTabsDoNotAdd, Qt::CaseInsensitive) == 0)
        m_defaultDisplay = false;
    SetObsolete(KrUIReadsObsolete(element));
    m_panels.ReadPanelRefs(element, panels, merge);
    return true;
}

void CKrUIRibbonTabImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kTabsTabElement);
    if (!GetUID().isEmpty())
        element.setAttribute(kTabsUid, GetUID());
    element.setAttribute(kTabsName, m_name);
    element.setAttribute(kTabsText, m_text);
    // Only the merged type is written, and only a switched-off default display; for other values
    // the attribute is simply absent.
    if (m_displayType == kMerged)
        element.setAttribute(kTabsDisplayType, QStringLiteral("Merged"));
    if (!m_defaultDisplay)
        element.setAttribute(kTabsDefaultDisplay, kTabsDoNotAdd);
    m_panels.WritePanelRefs(element);
}

// Replays a record of WriteChanges; absent attributes leave their fields alone. The panel list is
// needed to resolve the recorded panel UIDs.
void CKrUIRibbonTabImpl::ApplyChanged(const CKrXmlElement& record, const CKrUIRibbonPanelCollectionImpl* panels)
{
    if (record.hasAttribute(kTabsName))
        m_name = CKrString(record.attribute(kTabsName));
    if (record.hasAttribute(kTabsText))
        m_text = CKrString(record.attribute(kTabsText));
    if (record.hasAttribute(kTabsDisplayType))
        m_displayType = tabsReadDisplayType(record.attribute(kTabsDisplayType));
    // Unlike ReadXML this sets the flag both ways: a value other than the marker turns the default
    // display on.
    if (record.hasAttribute(kTabsDefaultDisplay))
        m_defaultDisplay = record.attribute(kTabsDefaultDisplay).compare(kTabsDoNotAdd, Qt::CaseInsensitive) != 0;
    m_panels.ApplyPanelRefOverrides(record, panels);
}

bool CKrUIRibbonTabImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonTabImpl& base) const
{
    bool result = false;
    if (m_name != base.m_name) {
        record.setAttribute(kTabsName, m_name);
        result = true;
    }
    if (m_text != base.m_text) {
        record.setAttribute(kTabsText, m_text);
        result = true;
    }
    // Only a change to "do not add" is recorded.
    if (m_defaultDisplay != base.m_defaultDisplay && !m_defaultDisplay) {
        record.setAttribute(kTabsDefaultDisplay, kTabsDoNotAdd);
        result = true;
    }
    // Compared by name because the name is what gets stored; a difference the text could not
    // express is not recorded.
    if (tabsDisplayTypeName(m_displayType) != tabsDisplayTypeName(base.m_displayType)) {
        record.setAttribute(kTabsDisplayType, tabsDisplayTypeName(m_displayType));
        result = true;
    }
    // The panel call comes first in the expression so that it runs even when an earlier field
    // already differed. A tab without panels records nothing of them.
    if (m_panels.GetCount() != 0)
        result = m_panels.WritePanelRefOverrides(record, base.m_panels) || result;
    return result;
}

// --- tab lists ---------------------------------------------------------------------------

CKrUIRibbonTabCollectionImpl::~CKrUIRibbonTabCollectionImpl()
{
    auto& tabs = Items();
    // Each tab leaves the list before it is deleted, so nothing that runs during the deletion can
    // find it there. The panels the tabs point at are not freed here.
    while (!tabs.isEmpty()) {
        CKrUIRibbonTabImpl* tab = tabs.back();
        tabs.pop_back();
        KrUIDeleteItem(tab);
    }
}

bool CKrUIRibbonTabCollectionImpl::InsertAt(CKrUIRibbonTab* face, unsigned index)
{
    return PlaceNew(KrUIRibbonTabImpl(face), index, AssignsUIDs());
}

// Takes the tab out but does not delete it; the caller owns it afterwards.
bool CKrUIRibbonTabCollectionImpl::Remove(CKrUIRibbonTab* face)
{
    CKrUIRibbonTabImpl* tab = KrUIRibbonTabImpl(face);
    if (!tab || !Contains(tab))
        return false;
    Items().remove(tab);
    // No workspace shows a tab its group no longer defines.
    KrUIForgetRibbonItem(GetGroup(), static_cast<CKrUIItem*>(tab));
    return true;
}

// Without release the tabs stay alive and only the list is emptied, so someone else has to hold
// them.
void CKrUIRibbonTabCollectionImpl::Clear(bool release)
{
    auto& tabs = Items();
    if (release)
        for (CKrUIRibbonTabImpl* tab : tabs)
            KrUIDeleteItem(tab);
    tabs.clear();
}

// Descends from the tabs to their panels and the panels' rows, so a UID counts as taken at each of
// these levels.
bool CKrUIRibbonTabCollectionImpl::ContainsUID(const CKrString& uid) const
{
    for (const CKrUIRibbonTabImpl* tab : Items()) {
        if (!tab)
            continue;
        if (tab->GetUID() == uid)
            return true;
        if (tab->Panels().GetCount() && tab->Panels().ContainsUID(uid))
            return true;
    }
    return false;
}

void CKrUIRibbonTabCollectionImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIRibbonCollectionImpl::SetGroup(group);
    for (CKrUIRibbonTabImpl* tab : Items())
        if (tab)
            tab->SetGroup(group);
}

// Counterpart of the panel list's MakeRead: the tab is read from the record's element, or from an
// empty one, with its references resolved in the group's panels, and is left for the caller to
// place.
CKrUIRibbonTabImpl* CKrUIRibbonTabCollectionImpl::MakeRead(const CKrXmlElement* element)
{
    CKrUIRibbonTabImpl* tab = tabsMakeTab();
    if (!tab)
        return nullptr;
    tab->SetGroup(GetGroup());
    const CKrXmlElement empty(kTabsTabElement);
    tab->ReadXML(element ? *element : empty, m_panels, false);
    return tab;
}

// Works like the panel list's read: a fresh tab reveals the UID, a match in a merge is read again
// in place, and an obsolete tab is removed and deleted. Tabs that the list refuses are deleted as
// well.
bool CKrUIRibbonTabCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    for (const CKrXmlElement* child : element.childElements(kTabsTabElement)) {
        CKrUIRibbonTabImpl* tab = tabsMakeTab();
        if (!tab)
            continue;
        tab->SetGroup(group);
        tab->ReadXML(*child, m_panels, merge);
        bool merged = false;
        if (merge)
            if (CKrUIRibbonTabImpl* existing = KrUIRibbonTabImpl(FindUIItemById(this, tab->GetUID()))) {
                KrUIDeleteItem(tab);
                tab = existing;
                tab->ReadXML(*child, m_panels, true);
                merged = true;
            }
        if (tab->IsObsolete()) {
            // Only a merged tab is in the list; a fresh obsolete one was never added and just
            // needs deleting.
            if (merged)
                Remove(tab);
            KrUIDeleteItem(tab);
        } else if (!merged && !Add(tab)) {
            KrUIDeleteItem(tab);
        }
    }
    return true;
}

void CKrUIRibbonTabCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    // Tabs made at run time are left out, so they do not reappear from the saved file.
    for (const CKrUIRibbonTabImpl* tab : Items())
        if (tab && !tab->IsRuntime())
            tab->WriteXML(element);
}

void CKrUIRibbonTabCollectionImpl::ApplyOverrides(const CKrXmlElement& element)
{
    RibbonTabRecords records(*this);
    KrUIApplyOverrides(element, Items(), records);
}

bool CKrUIRibbonTabCollectionImpl::WriteOverrides(CKrXmlElement& element, const CKrUIRibbonTabCollectionImpl& base) const
{
    RibbonTabRecords records(const_cast<CKrUIRibbonTabCollectionImpl&>(*this));
    return KrUIWriteOverrides(element, Items(), base.Items(), records);
}

// --- tab selectors -----------------------------------------------------------------------

void CKrUIRibbonTabSelectorImpl::AddTabs(const CKrString& text)
{
    // A tab the selector holds already is not added again: merging the same
    // overlay at every start would otherwise grow the list (and the user's
    // file it is saved into) each time, and a list saved with repeats is
    // read without them.
    const auto add = [this](const CKrString& tab) {
        if (std::find(m_tabs.begin(), m_tabs.end(), tab) == m_tabs.end())
            m_tabs.append(tab);
    };
    // Empty parts are dropped but blanks are kept: "A,,B,A" gives "A" and "B", and "A, B" gives
    // "A" and " B" with its leading blank.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A text with nothing between its commas is kept whole, so an empty text becomes one empty
    // entry, and again only once.
    if (parts.isEmpty()) {
        add(text);
        return;
    }
    for (const QString& part : parts)
        add(CKrString(part));
}

bool CKrUIRibbonTabSelectorImpl::ImportCUI(const CKrXmlElement& element)
{
    SetUID(CKrString(element.attribute(kTabsUid)));
    m_rule = CKrString(element.attribute(QStringLiteral("Rule")));
    AddTabs(CKrString(element.attribute(QStringLiteral("Tabs"))));
    return true;
}

// The rule is replaced but the tabs accumulate, which is what a merge relies on: a selector with
// "A,B" that reads "B,C" holds A, B and C.
bool CKrUIRibbonTabSelectorImpl::ReadXML(const CKrXmlElement& element)
{
    SetUID(CKrString(element.attribute(kTabsUid)));
    m_rule = CKrString(element.attribute(QStringLiteral("rule")));
    AddTabs(CKrString(element.attribute(QStringLiteral("tabs"))));
    return true;
}

void CKrUIRibbonTabSelectorImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(QStringLiteral("ribbontabselector"));
    if (!GetUID().isEmpty())
        element.setAttribute(kTabsUid, GetUID());
    element.setAttribute(QStringLiteral("rule"), m_rule);
    QStringList tabs;
    for (const CKrString& tab : m_tabs)
        tabs << tab;
    element.setAttribute(QStringLiteral("tabs"), tabs.join(QLatin1Char(',')));
}

// Accepts only this implementation, which lets ReadXML cast what it finds in the list without a
// check. It does not look for repeated UIDs; a merging read does that before it gets here.
bool CKrUIRibbonTabSelectorCollectionImpl::Add(CKrUIRibbonTabSelector* face)
{
    auto* selector = dynamic_cast<CKrUIRibbonTabSelectorImpl*>(face);
    if (!selector)
        return false;
    Items().append(selector);
    selector->SetGroup(GetGroup());
    return true;
}

// Unlinks the selector without deleting it, so the caller has to. False when it is null, of
// another class or not in the list.
bool CKrUIRibbonTabSelectorCollectionImpl::Remove(CKrUIRibbonTabSelector* face)
{
    auto* selector = dynamic_cast<CKrUIRibbonTabSelectorImpl*>(face);
    return selector && Items().remove(selector);
}

// Selectors have no obsolete handling, so a merge can extend or change one but not remove it.
// Objects of another class are deleted and their element skipped.
bool CKrUIRibbonTabSelectorCollectionImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    for (const CKrXmlElement* child : element.childElements(QStringLiteral("ribbontabselector"))) {
        CKrUI* ui = KrUIManager();
        CKrUIRibbonTabSelector* made =
            ui ? ui->CreateRibbonTabSelector(CKrString()) : NewKrUIRibbonTabSelector(CKrString());
        auto* selector = dynamic_cast<CKrUIRibbonTabSelectorImpl*>(made);
        if (!selector) {
            KrUIDeleteItem(made);
            continue;
        }
        selector->SetGroup(group);
        selector->ReadXML(*child);
        if (merge)
            if (auto* existing = static_cast<CKrUIRibbonTabSelectorImpl*>(FindUIItemById(this, selector->GetUID()))) {
                // The fresh selector was needed only for its UID; reading the element into the
                // existing one replaces the rule and adds the tabs it lacks.
                KrUIDeleteItem(selector);
                existing->ReadXML(*child);
                continue;
            }
        Add(selector);
    }
    return true;
}

void CKrUIRibbonTabSelectorCollectionImpl::WriteXML(CKrXmlElement& element) const
{
    for (const CKrUIRibbonTabSelectorImpl* selector : Items())
        if (selector)
            selector->WriteXML(element);
}
