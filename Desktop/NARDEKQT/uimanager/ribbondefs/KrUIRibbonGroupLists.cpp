/*
 * Holds a group's five ribbon lists and carries them between the group file, overlay records and
 * CUI imports. Panels are read, written and imported before tabs because tabs refer to panels, and
 * they are emptied after the tabs for the same reason. The lists share the group pointer, and the
 * panel and tab lists also know each other. A list that refuses a new definition leaves it with
 * this code, which then deletes it.
 */
#include "KrUIRibbonGroupLists.h"
#include "KrUI.h"
#include "KrUIModelServices.h"
#include "KrXmlTree.h"

// Links the panel and tab lists both ways, so neither may be used after the other is gone without
// undoing the link. Only these two lists are told to give new UIDs to items that come without one.
CKrUIRibbonGroupLists::CKrUIRibbonGroupLists(CKrUIGroup* group) : m_group(group)
{
    m_panels.SetGroup(group);
    m_panels.SetAssignUIDs(true);
    m_panels.SetTabs(&m_tabs);
    m_tabs.SetGroup(group);
    m_tabs.SetAssignUIDs(true);
    m_tabs.SetPanelSource(&m_panels);
    m_selectors.SetGroup(group);
    m_quickAccessBars.SetGroup(group);
    m_systemMenuItems.SetGroup(group);
}

CKrUIRibbonGroupLists::~CKrUIRibbonGroupLists()
{
    // The tabs go first (their lists refer to the panels).
    m_tabs.Clear(true);
    // Members are destroyed in reverse order of declaration, so the tab list goes before the panel
    // list. Cutting the link here keeps the panel list from reaching into a destroyed one.
    m_panels.SetTabs(nullptr);
}

bool CKrUIRibbonGroupLists::ReadTabSelectors(const CKrXmlElement& section, bool merge)
{
    // Remove takes the selector out without deleting it, hence the separate release; taking it out
    // first keeps the list free of dangling pointers.
    if (!merge)
        while (m_selectors.GetCount() > 0) {
            CKrUIRibbonTabSelector* selector = m_selectors.GetAt(0);
            m_selectors.Remove(selector);
            KrUIDeleteItem(selector);
        }
    return m_selectors.ReadXML(section, m_group, merge);
}

void CKrUIRibbonGroupLists::WriteTabSelectors(CKrXmlElement& section) const
{
    m_selectors.WriteXML(section);
}

// Without merge the lists are emptied first, then filled from the section; with merge the read
// items are combined with those already held.
bool CKrUIRibbonGroupLists::ReadRibbon(const CKrXmlElement* section, bool merge)
{
    if (!merge) {
        // What leaves the group leaves its tabs and the workspaces too.
        while (m_quickAccessBars.GetCount() > 0) {
            CKrUIRibbonQuickAccessBar* bar = m_quickAccessBars.GetAt(0);
            m_quickAccessBars.Remove(bar);
            KrUIDeleteItem(bar);
        }
        while (m_systemMenuItems.GetCount() > 0) {
            CKrUIRibbonSystemMenuItem* item = m_systemMenuItems.GetAt(0);
            m_systemMenuItems.Remove(item);
            KrUIDeleteItem(item);
        }
        // Tabs go before panels, so no tab is left showing a deleted panel.
        while (m_tabs.GetCount() > 0) {
            CKrUIRibbonTab* tab = m_tabs.GetAt(0);
            m_tabs.Remove(tab);
            KrUIDeleteItem(tab);
        }
        while (m_panels.GetCount() > 0) {
            CKrUIRibbonPanel* panel = m_panels.GetAt(0);
            m_panels.Remove(panel);
            KrUIRibbonDeletePanel(panel);
        }
    }
    // A null section is no error: without merge it leaves the group empty, with merge it changes
    // nothing.
    if (!section)
        return true;
    // Tabs look their panels up, so the panels must be read first. The first list that fails ends
    // the reading, and what was read up to then stays.
    if (!m_panels.ReadXML(*section, m_group, merge) || !m_tabs.ReadXML(*section, m_group, merge) ||
        !m_quickAccessBars.ReadXML(*section, m_group, merge))
        return false;
    // A section without a menu element counts as a success.
    const CKrXmlElement* menu = section->firstDescendant(QStringLiteral("systemmenu"));
    return !menu || m_systemMenuItems.ReadXML(*menu, m_group, merge);
}

void CKrUIRibbonGroupLists::WriteRibbon(CKrXmlElement& section) const
{
    m_panels.WriteXML(section);
    m_tabs.WriteXML(section);
    m_quickAccessBars.WriteXML(section);
    // The element is written even for an empty menu; the other lists write straight into the
    // section.
    m_systemMenuItems.WriteXML(section.appendElement(QStringLiteral("systemmenu")));
}

void CKrUIRibbonGroupLists::ApplyOverrides(int section, const CKrXmlElement& records)
{
    switch (section) {
    case kOverlayPanels: m_panels.ApplyOverrides(records); break;
    case kOverlayTabs: m_tabs.ApplyOverrides(records); break;
    case kOverlayQuickAccessBars: m_quickAccessBars.ApplyOverrides(records); break;
    case kOverlaySystemMenu: m_systemMenuItems.ApplyOverrides(records); break;
    default: break;
    }
}

bool CKrUIRibbonGroupLists::WriteOverrides(int section, CKrXmlElement& records, const CKrUIRibbonLists& base) const
{
    // Only lists of this same class can be compared; for others the result is false, as when
    // nothing was written.
    const auto* other = dynamic_cast<const CKrUIRibbonGroupLists*>(&base);
    if (!other)
        return false;
    switch (section) {
    case kOverlayPanels: return m_panels.WriteOverrides(records, other->m_panels);
    case kOverlayTabs: return m_tabs.WriteOverrides(records, other->m_tabs);
    case kOverlayQuickAccessBars: return m_quickAccessBars.WriteOverrides(records, other->m_quickAccessBars);
    case kOverlaySystemMenu: return m_systemMenuItems.WriteOverrides(records, other->m_systemMenuItems);
    default: return false;
    }
}

// Adds to what the lists hold and clears nothing. Each part is optional, and the order counts
// because tabs look up panels imported just before.
void CKrUIRibbonGroupLists::ImportCUI(const CKrXmlElement& element)
{
    CKrUI* ui = KrUIManager();
    if (const CKrXmlElement* sources = element.firstDescendant(QStringLiteral("RibbonPanelSourceCollection")))
        for (const CKrXmlElement* source : sources->descendants(QStringLiteral("RibbonPanelSource"))) {
            CKrUIRibbonPanelImpl* panel =
                KrUIRibbonPanelImpl(ui ? ui->CreateRibbonPanel(CKrString()) : NewKrUIRibbonPanel(CKrString()));
            if (!panel)
                continue;
            // The group is set before the import and before Add, so both work on a definition that
            // already knows where it belongs.
            panel->SetGroup(m_group);
            panel->ImportCUI(*source, m_group);
            if (!m_panels.Add(panel))
                KrUIRibbonDeletePanel(panel);
        }
    if (const CKrXmlElement* sources = element.firstDescendant(QStringLiteral("RibbonTabSourceCollection")))
        for (const CKrXmlElement* source : sources->childElements(QStringLiteral("RibbonTabSource"))) {
            CKrUIRibbonTabImpl* tab =
                KrUIRibbonTabImpl(ui ? ui->CreateRibbonTab(CKrString()) : NewKrUIRibbonTab(CKrString()));
            if (!tab)
                continue;
            tab->SetGroup(m_group);
            // References are resolved against this group's panels alone; one whose "PanelId" is
            // unknown there is dropped, and the tab is kept without it.
            tab->ImportCUI(*source);
            // A reference's "UID" and "ResizeStyle" say nothing the tab keeps.
            for (const CKrXmlElement* reference : source->childElements(QStringLiteral("RibbonPanelSourceReference")))
                if (CKrUIRibbonPanelImpl* panel = m_panels.FindItem(CKrString(reference->attribute(QStringLiteral("PanelId")))))
                    tab->GetPanels()->Add(panel);
            if (!m_tabs.Add(tab))
                KrUIDeleteItem(tab);
        }
    if (const CKrXmlElement* selectors = element.firstDescendant(QStringLiteral("RibbonTabSelectors")))
        for (const CKrXmlElement* source : selectors->childElements(QStringLiteral("RibbonTabSelector"))) {
            CKrUIRibbonTabSelector* made =
                ui ? ui->CreateRibbonTabSelector(CKrString()) : NewKrUIRibbonTabSelector(CKrString());
            auto* selector = dynamic_cast<CKrUIRibbonTabSelectorImpl*>(made);
            if (!selector) {
                // An object of another class cannot be filled here, so it is released instead of
                // added.
                KrUIDeleteItem(made);
                continue;
            }
            selector->ImportCUI(*source);
            m_selectors.Add(selector);
        }
    // Quick access bars come only from a file of quick access bars: the
    // element is their root ("QuickAccessToolbarRoot", its own children).
    // Such a group brings the application menu along: a copy of the first
    // item of the group "MAIN".
    QString rootName = element.tagName();
    // Without a colon indexOf gives -1, so mid(0) keeps the whole name; "x:QuickAccessToolbarRoot"
    // has its colon at 1 and is cut from 2.
    rootName = rootName.mid(rootName.indexOf(QLatin1Char(':')) + 1);
    const std::vector<CKrXmlElement*> sources = rootName == QLatin1String("QuickAccessToolbarRoot")
                                                    ? element.childElements(QStringLiteral("QuickAccessToolbar"))
                                                    : std::vector<CKrXmlElement*>();
    for (const CKrXmlElement* source : sources) {
        CKrUIRibbonQuickAccessBarImpl* bar = KrUIRibbonMakeQuickAccessBar(CKrString());
        if (!bar)
            continue;
        bar->SetGroup(m_group);
        bar->ImportCUI(*source, m_group);
        if (!m_quickAccessBars.Add(bar))
            KrUIDeleteItem(bar);
    }
    // Only a file that brings at least one bar gets here, and "MAIN" itself is left out so that it
    // does not copy its own item.
    CKrUIGroup* main = ui && !sources.empty() ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
    CKrUIRibbonSystemMenuItemCollection* mainItems = main && main != m_group ? main->GetRibbonSystemMenuItems() : nullptr;
    auto* first = mainItems ? dynamic_cast<CKrUIRibbonSystemMenuItemImpl*>(mainItems->GetAt(0)) : nullptr;
    if (CKrUIRibbonSystemMenuItemImpl* copy = first ? first->Clone() : nullptr) {
        // The clone still names "MAIN" as its group; SetGroup moves it and its children over
        // before it joins this list.
        copy->SetGroup(m_group);
        if (!m_systemMenuItems.Add(copy))
            KrUIDeleteItem(copy);
    }
}

CKrUIRibbonLists* KrUIMakeRibbonGroupLists(CKrUIGroup* group)
{
    return new CKrUIRibbonGroupLists(group);
}

void KrUIReadDefaultSystemMenu(CKrUIGroup* group, const CKrXmlElement& menu)
{
    // The cast yields null for lists of another class, and then nothing is read. The group itself
    // must not be null.
    auto* items = dynamic_cast<CKrUIRibbonSystemMenuItemCollectionImpl*>(group->GetRibbonSystemMenuItems());
    // Merge is false, yet nothing is cleared: the collection's own ReadXML adds only, and the
    // emptying is done in ReadRibbon.
    if (items && !items->FindItem(CKrString(QStringLiteral("RSM"))))
        items->ReadXML(menu, group, false);
}
