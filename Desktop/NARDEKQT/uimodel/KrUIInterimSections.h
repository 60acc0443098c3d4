#pragma once
// What a group keeps of the item kinds that are not modelled yet: their
// section elements' items as opaque copies, written back unchanged, so
// that a group file survives a load and a save whole.
// TODO(uimodel): double-click actions, mouse and tablet buttons, tablet
// menus, temporary override keys and image menus replace their opaque
// sections with their collections.
// TODO(uimanager): the ribbon definitions (panels, tabs, quick access bars,
// system-menu items, tab selectors) replace theirs, and the help-menu item
// below becomes the ribbon's.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include "KrXmlTree.h"
#include <memory>
#include <vector>

class CKrUIOpaqueSection
{
public:
    // The items are the direct child elements of the section of the name
    // (every child element when empty).
    explicit CKrUIOpaqueSection(const QString& itemName = QString()) : m_itemName(itemName) {}

    // Keeps copies of the section's items, after those kept so far when
    // merging, in place of them otherwise. True.
    bool ReadXML(const CKrXmlElement* section, bool merge);
    // Appends copies of the items kept.
    void WriteXML(CKrXmlElement& section) const;
    void Clear() { m_items.clear(); }
    // The items kept, in order.
    std::vector<const CKrXmlElement*> Items() const
    {
        std::vector<const CKrXmlElement*> items;
        for (const auto& item : m_items)
            items.push_back(item.get());
        return items;
    }
    int GetCount() const { return int(m_items.size()); }

private:
    QString m_itemName;
    std::vector<std::unique_ptr<CKrXmlElement>> m_items;
};

// An entry of the ribbon's help menu: a definition, or a separator without.
class CKrUIRibbonHelpMenuItemImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIRibbonHelpMenuItem>>
{
public:
    using CKrHasDefinition::CKrHasDefinition;
};

class CKrUIRibbonHelpMenuItemCollectionImpl
    : public CKrUICollectionImpl<CKrUIRibbonHelpMenuItemCollection, CKrUIRibbonHelpMenuItemImpl>
{
};
