#pragma once
// A group's ribbon definitions as the UI manager makes them for every group
// (CKrUI::CreateRibbonLists): the panels, the tabs that show them, the tab
// selectors, the quick access bars and the application-menu items, read
// from and written to the group file's sections, compared and merged as
// overlay records and imported from CUI files.
#include "KrUIRibbonLists.h"
#include "KrUIRibbonMenusImpl.h"
#include "KrUIRibbonTabsImpl.h"

class CKrUIRibbonGroupLists : public CKrUIRibbonLists
{
public:
    explicit CKrUIRibbonGroupLists(CKrUIGroup* group);
    ~CKrUIRibbonGroupLists() override;

    CKrUIRibbonPanelCollection* GetPanels() override { return &m_panels; }
    CKrUIRibbonTabCollection* GetTabs() override { return &m_tabs; }
    CKrUIRibbonTabSelectorCollection* GetTabSelectors() override { return &m_selectors; }
    CKrUIRibbonQuickAccessBarCollection* GetQuickAccessBars() override { return &m_quickAccessBars; }
    CKrUIRibbonSystemMenuItemCollection* GetSystemMenuItems() override { return &m_systemMenuItems; }

    bool ReadTabSelectors(const CKrXmlElement& section, bool merge) override;
    void WriteTabSelectors(CKrXmlElement& section) const override;
    bool ReadRibbon(const CKrXmlElement* section, bool merge) override;
    void WriteRibbon(CKrXmlElement& section) const override;
    void ApplyOverrides(int section, const CKrXmlElement& records) override;
    bool WriteOverrides(int section, CKrXmlElement& records, const CKrUIRibbonLists& base) const override;
    void ImportCUI(const CKrXmlElement& element) override;

    CKrUIRibbonPanelCollectionImpl& Panels() { return m_panels; }
    CKrUIRibbonTabCollectionImpl& Tabs() { return m_tabs; }
    CKrUIRibbonTabSelectorCollectionImpl& TabSelectors() { return m_selectors; }
    CKrUIRibbonQuickAccessBarCollectionImpl& QuickAccessBars() { return m_quickAccessBars; }
    CKrUIRibbonSystemMenuItemCollectionImpl& SystemMenuItems() { return m_systemMenuItems; }

private:
    CKrUIGroup* m_group;
    // The panels outlive the tabs that show them.
    CKrUIRibbonPanelCollectionImpl m_panels;
    CKrUIRibbonTabCollectionImpl m_tabs;
    CKrUIRibbonTabSelectorCollectionImpl m_selectors;
    CKrUIRibbonQuickAccessBarCollectionImpl m_quickAccessBars;
    CKrUIRibbonSystemMenuItemCollectionImpl m_systemMenuItems;
};
