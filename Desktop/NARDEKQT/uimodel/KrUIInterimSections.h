#pragma once
// What a group keeps of the item kinds that are not modelled yet: their
// section elements' items as opaque copies, written back unchanged, so
// that a group file survives a load and a save whole.
// TODO(uimanager): the group takes its panels, tabs and tab selectors from
// the UI manager's ribbon definitions (CKrUIRibbonPanelCollectionImpl,
// CKrUIRibbonTabCollectionImpl, CKrUIRibbonTabSelectorCollectionImpl, made
// through the manager's factory) in place of the tab selectors' opaque
// section and the interim panels and tabs below; the quick access bars and
// system-menu items kept as their elements, and the help-menu item, become
// the ribbon's.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include "KrXmlTree.h"
#include <memory>
#include <vector>

// A ribbon definition that left its group's list leaves what shows it: a
// panel the group's tabs; a tab every workspace's tabs; a quick access bar
// or system-menu item every workspace that uses it (which keeps naming it,
// as it does one of a group that is not loaded).
void KrUIForgetRibbonItem(CKrUIGroup* group, CKrUIRibbonPanel* panel);
void KrUIForgetRibbonItem(CKrUIGroup* group, CKrUIItem* item);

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

// A ribbon definition of a group's "ribbon" section, kept as its element:
// what the workspaces and the ribbon need of it (UID, owning group, a
// panel's hidden flag, a tab's panels) is read from the element, and the
// element is written back as read, with the UID and the hidden flag as they
// now are.
template <class Face>
class CKrUIRibbonElementItem : public CKrUIItemImpl<Face>
{
public:
    // Keeps a copy of the element; its "UID" becomes the UID.
    virtual void ReadElement(const CKrXmlElement& element, CKrUIGroup* /*group*/)
    {
        m_element = element.clone();
        this->SetUID(CKrString(element.attribute(QStringLiteral("UID"))));
    }
    virtual CKrXmlElement& WriteElement(CKrXmlElement& section) const
    {
        CKrXmlElement& written = section.appendCopy(*m_element);
        if (!this->GetUID().isEmpty() && written.attribute(QStringLiteral("UID")) != this->GetUID())
            written.setAttribute(QStringLiteral("UID"), this->GetUID());
        return written;
    }

protected:
    std::unique_ptr<CKrXmlElement> m_element = std::make_unique<CKrXmlElement>();
};

class CKrUIRibbonPanelElementImpl : public CKrUIRibbonElementItem<CKrUIRibbonPanel>
{
public:
    // "hidden" is "true" in any letter case.
    void ReadElement(const CKrXmlElement& element, CKrUIGroup* group) override;
    // "hidden" is written "true" or "false" once the flag differs from the
    // element's.
    CKrXmlElement& WriteElement(CKrXmlElement& section) const override;
    int GetType() const override { return kPanel; }
    bool IsHidden() const override { return m_hidden; }
    void SetHidden(bool hidden) override { m_hidden = hidden; }

private:
    bool m_hidden = false;
};

class CKrUIRibbonTabElementImpl : public CKrUIRibbonElementItem<CKrUIRibbonTab>
{
public:
    // The panels are the group's panels that the "ribbonpanelref" children
    // name by "refId" (exactly), in order; unknown ones are left out.
    void ReadElement(const CKrXmlElement& element, CKrUIGroup* group) override;
    int GetType() const override { return kTab; }
    CKrUIRibbonPanelCollection* GetPanels() override { return &m_panels; }

private:
    CKrUIViewCollectionImpl<CKrUIRibbonPanelCollection> m_panels;
};

using CKrUIRibbonQuickAccessBarImpl = CKrUIRibbonElementItem<CKrUIRibbonQuickAccessBar>;
using CKrUIRibbonSystemMenuItemImpl = CKrUIRibbonElementItem<CKrUIRibbonSystemMenuItem>;

// A group's list of one ribbon definition kind, read from the direct child
// elements of the item's name. An element whose UID an item has already,
// read while merging, is read into that item; other elements are appended.
// An item that leaves the list leaves what shows it: a panel its group's
// tabs, a tab, bar or system-menu item the workspaces.
template <class Face, class ItemImpl>
class CKrUIRibbonSectionImpl : public CKrUICollectionImpl<CKrUICollection<Face>, ItemImpl>
{
    using Base = CKrUICollectionImpl<CKrUICollection<Face>, ItemImpl>;

public:
    explicit CKrUIRibbonSectionImpl(const QString& itemName) : m_itemName(itemName) {}

    // In place of the items when not merging. True.
    bool ReadXML(const CKrXmlElement* section, bool merge)
    {
        if (!merge)
            while (this->GetCount() > 0) {
                ItemImpl* item = this->Items()[0];
                Remove(item);
                KrUIDeleteItem(item);
            }
        if (!section)
            return true;
        for (const CKrXmlElement* element : section->childElements(m_itemName)) {
            const CKrString uid(element->attribute(QStringLiteral("UID")));
            ItemImpl* known = merge && !uid.isEmpty() ? static_cast<ItemImpl*>(FindUIItemById(this, uid)) : nullptr;
            if (known) {
                known->ReadElement(*element, this->GetGroup());
                continue;
            }
            auto* item = new ItemImpl();
            item->SetGroup(this->GetGroup());
            item->ReadElement(*element, this->GetGroup());
            this->Add(item);
        }
        return true;
    }
    void WriteXML(CKrXmlElement& section) const
    {
        for (const ItemImpl* item : this->Items())
            item->WriteElement(section);
    }
    bool Remove(Face* face) override
    {
        if (!Base::Remove(face))
            return false;
        KrUIForgetRibbonItem(this->GetGroup(), face);
        return true;
    }

private:
    QString m_itemName;
};

using CKrUIRibbonPanelSectionImpl = CKrUIRibbonSectionImpl<CKrUIRibbonPanel, CKrUIRibbonPanelElementImpl>;
using CKrUIRibbonTabSectionImpl = CKrUIRibbonSectionImpl<CKrUIRibbonTab, CKrUIRibbonTabElementImpl>;
using CKrUIRibbonQuickAccessBarSectionImpl =
    CKrUIRibbonSectionImpl<CKrUIRibbonQuickAccessBar, CKrUIRibbonQuickAccessBarImpl>;
using CKrUIRibbonSystemMenuSectionImpl =
    CKrUIRibbonSectionImpl<CKrUIRibbonSystemMenuItem, CKrUIRibbonSystemMenuItemImpl>;
