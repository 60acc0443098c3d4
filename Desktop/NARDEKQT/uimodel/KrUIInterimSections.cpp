/*
 * Keeps group sections as copies of their XML elements and writes those copies back. Panels and
 * tabs also take a hidden flag or a panel list from their element. Panels have to be read before
 * tabs, because a tab looks its panels up in the group.
 */
#include "KrUIInterimSections.h"
#include "KrUIModel.h"

bool CKrUIOpaqueSection::ReadXML(const CKrXmlElement* section, bool merge)
{
    // Clearing comes before the null test, so a missing section read without merging leaves the
    // list empty.
    if (!merge)
        m_items.clear();
    if (!section)
        return true;
    for (const CKrXmlElement* item : section->childElements(m_itemName))
        m_items.push_back(item->clone());
    return true;
}

void CKrUIOpaqueSection::WriteXML(CKrXmlElement& section) const
{
    for (const auto& item : m_items)
        section.appendCopy(*item);
}

// --- the interim ribbon definitions ----------------------------------------------------

namespace {
bool ribbonReadsHidden(const CKrXmlElement& element)
{
    return element.attribute(QStringLiteral("hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
} // namespace

void CKrUIRibbonPanelElementImpl::ReadElement(const CKrXmlElement& element, CKrUIGroup* group)
{
    CKrUIRibbonElementItem::ReadElement(element, group);
    m_hidden = ribbonReadsHidden(element);
}

CKrXmlElement& CKrUIRibbonPanelElementImpl::WriteElement(CKrXmlElement& section) const
{
    CKrXmlElement& written = CKrUIRibbonElementItem::WriteElement(section);
    // The meaning is compared, not the text: "TRUE" keeps its spelling, and a visible panel
    // without the attribute does not gain one.
    if (ribbonReadsHidden(written) != m_hidden)
        written.setAttribute(QStringLiteral("hidden"), m_hidden ? QStringLiteral("true") : QStringLiteral("false"));
    return written;
}

void CKrUIRibbonTabElementImpl::ReadElement(const CKrXmlElement& element, CKrUIGroup* group)
{
    CKrUIRibbonElementItem::ReadElement(element, group);
    // A merge can read a known tab again; its earlier panels must go first.
    m_panels.Clear();
    CKrUIRibbonPanelCollection* panels = group ? group->GetRibbonPanels() : nullptr;
    for (const CKrXmlElement* reference : element.childElements(QStringLiteral("ribbonpanelref")))
        if (CKrUIRibbonPanel* panel = FindUIItemById(panels, CKrString(reference->attribute(QStringLiteral("refId")))))
            m_panels.Add(panel);
}

void KrUIForgetRibbonItem(CKrUIGroup* group, CKrUIRibbonPanel* panel)
{
    CKrUIRibbonTabCollection* tabs = group ? group->GetRibbonTabs() : nullptr;
    // Remove is repeated until it fails, so no second mention of the panel stays in a tab.
    for (unsigned i = 0; tabs && i < tabs->GetCount(); ++i)
        if (CKrUIRibbonTab* tab = tabs->GetAt(i))
            while (tab->GetPanels()->Remove(panel)) {
            }
}

CKrUIInterimRibbonLists::CKrUIInterimRibbonLists(CKrUIGroup* group)
{
    // The sections hand their group to each item they read, so it is set before any reading.
    m_panels.SetGroup(group);
    m_tabs.SetGroup(group);
    m_quickAccessBars.SetGroup(group);
    m_systemMenuItems.SetGroup(group);
}

bool CKrUIInterimRibbonLists::ReadRibbon(const CKrXmlElement* section, bool merge)
{
    // The && chain fixes the order, panels before tabs, and stops at the first failure.
    return m_panels.ReadXML(section, merge) && m_tabs.ReadXML(section, merge) &&
           m_quickAccessBars.ReadXML(section, merge) &&
           m_systemMenuItems.ReadXML(section ? section->firstDescendant(QStringLiteral("systemmenu")) : nullptr, merge);
}

void CKrUIInterimRibbonLists::WriteRibbon(CKrXmlElement& section) const
{
    m_panels.WriteXML(section);
    m_tabs.WriteXML(section);
    m_quickAccessBars.WriteXML(section);
    // The "systemmenu" element is appended even when there are no items.
    m_systemMenuItems.WriteXML(section.appendElement(QStringLiteral("systemmenu")));
}
