#include "KrUIInterimSections.h"
#include "KrUIModel.h"

bool CKrUIOpaqueSection::ReadXML(const CKrXmlElement* section, bool merge)
{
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

CKrUIRibbonHelpMenuItem* NewKrUIRibbonHelpMenuItem(const CKrString& uid)
{
    return new CKrUIRibbonHelpMenuItemImpl(uid);
}
