#pragma once
// What a group keeps of the item kinds that are not modelled yet: their
// section elements' items as opaque copies, written back unchanged, so
// that a group file survives a load and a save whole.
// A group made without the UI manager's ribbon definitions (the model's own
// tools: the profile migration, the model's cases) keeps its ribbon sections
// this way (CKrUIInterimRibbonLists); the UI manager's groups hold the real
// definitions (CKrUI::CreateRibbonLists).
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include "KrUIRibbonLists.h"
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
    bool JoinsExistingPages() const override { return m_joinsPages; }
    void SetJoinsExistingPages(bool join) override { m_joinsPages = join; }

private:
    CKrUIViewCollectionImpl<CKrUIRibbonPanelCollection> m_panels;
    bool m_joinsPages = false;
};

// A quick access bar / an application-menu item kept as its element: its
// name from the element, no entries or sub-items, unbound.
class CKrUIRibbonQuickAccessBarElementImpl : public CKrUIRibbonElementItem<CKrUIRibbonQuickAccessBar>
{
public:
    void ReadElement(const CKrXmlElement& element, CKrUIGroup* group) override
    {
        CKrUIRibbonElementItem::ReadElement(element, group);
        m_name = CKrString(element.attribute(QStringLiteral("name")));
    }
    int GetType() const override { return kQuickAccessBar; }
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    CKrUIRibbonQuickAccessBarItemCollection* GetItems() override { return &m_items; }

private:
    CKrString m_name;
    CKrUIViewCollectionImpl<CKrUIRibbonQuickAccessBarItemCollection> m_items;
};

class CKrUIRibbonSystemMenuItemElementImpl : public CKrUIRibbonElementItem<CKrUIRibbonSystemMenuItem>
{
public:
    void ReadElement(const CKrXmlElement& element, CKrUIGroup* group) override
    {
        CKrUIRibbonElementItem::ReadElement(element, group);
        m_name = CKrString(element.attribute(QStringLiteral("name")));
    }
    int GetType() const override { return kApplicationMenuItem; }
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    CKrUIRibbonSystemMenuItem* GetOwner() const override { return nullptr; }
    CKrUICollection<CKrUIRibbonSystemMenuItem>* GetItems() override { return &m_items; }
    CKrUIItemDefinition* GetDefinition() const override { return nullptr; }
    void SetDefinition(CKrUIItemDefinition*) override {}
    bool IsSeparator() const override { return m_name.isEmpty(); }
    bool IsAtBottom() const override { return false; }

private:
    CKrString m_name;
    CKrUIViewCollectionImpl<CKrUICollection<CKrUIRibbonSystemMenuItem>> m_items;
};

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
    CKrUIRibbonSectionImpl<CKrUIRibbonQuickAccessBar, CKrUIRibbonQuickAccessBarElementImpl>;
using CKrUIRibbonSystemMenuSectionImpl =
    CKrUIRibbonSectionImpl<CKrUIRibbonSystemMenuItem, CKrUIRibbonSystemMenuItemElementImpl>;

// The ribbon sections of a group without the ribbon definitions: panels,
// tabs, quick access bars and system-menu items as their elements, the tab
// selectors opaque; no overlay records and no CUI import.
class CKrUIInterimRibbonLists : public CKrUIRibbonLists
{
public:
    explicit CKrUIInterimRibbonLists(CKrUIGroup* group);

    CKrUIRibbonPanelCollection* GetPanels() override { return &m_panels; }
    CKrUIRibbonTabCollection* GetTabs() override { return &m_tabs; }
    CKrUIRibbonTabSelectorCollection* GetTabSelectors() override { return nullptr; }
    CKrUIRibbonQuickAccessBarCollection* GetQuickAccessBars() override { return &m_quickAccessBars; }
    CKrUIRibbonSystemMenuItemCollection* GetSystemMenuItems() override { return &m_systemMenuItems; }
    bool ReadTabSelectors(const CKrXmlElement& section, bool merge) override
    {
        return m_tabSelectors.ReadXML(&section, merge);
    }
    void WriteTabSelectors(CKrXmlElement& section) const override { m_tabSelectors.WriteXML(section); }
    bool ReadRibbon(const CKrXmlElement* section, bool merge) override;
    void WriteRibbon(CKrXmlElement& section) const override;
    void ApplyOverrides(int, const CKrXmlElement&) override {}
    bool WriteOverrides(int, CKrXmlElement&, const CKrUIRibbonLists&) const override { return false; }
    void ImportCUI(const CKrXmlElement&) override {}

private:
    // Tabs go before the panels they show.
    CKrUIRibbonPanelSectionImpl m_panels{QStringLiteral("ribbonpanel")};
    CKrUIRibbonTabSectionImpl m_tabs{QStringLiteral("ribbontab")};
    CKrUIRibbonQuickAccessBarSectionImpl m_quickAccessBars{QStringLiteral("ribbonquickaccessbar")};
    CKrUIRibbonSystemMenuSectionImpl m_systemMenuItems{QStringLiteral("systemmenuitem")};
    CKrUIOpaqueSection m_tabSelectors{QStringLiteral("ribbontabselector")};
};
