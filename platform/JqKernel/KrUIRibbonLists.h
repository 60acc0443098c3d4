#pragma once
// A customization group's ribbon definitions as one unit: its panels, tabs,
// tab selectors, quick access bars and application-menu items, with their
// group-file sections, overlay records and CUI import. The group asks the
// UI manager's factory for them (CKrUI::CreateRibbonLists); a group made
// without the ribbon definitions keeps its ribbon sections as it read them.
#include "KrUIRibbonItems.h"

class CKrXmlElement;

class CKrUIRibbonLists
{
public:
    // The overlay file's ribbon sections, in file order.
    enum OverlaySection
    {
        kOverlayPanels,
        kOverlayTabs,
        kOverlayQuickAccessBars,
        kOverlaySystemMenu,
        kOverlaySectionCount
    };
    static const char* OverlaySectionName(int section)
    {
        static const char* const names[] = {"ribbonpanels", "ribbontabs", "ribbonsQA", "ribbonsSM"};
        return section >= 0 && section < kOverlaySectionCount ? names[section] : "";
    }

    virtual ~CKrUIRibbonLists() = default;

    virtual CKrUIRibbonPanelCollection* GetPanels() = 0;
    virtual CKrUIRibbonTabCollection* GetTabs() = 0;
    // Null where the selectors are kept as read.
    virtual CKrUIRibbonTabSelectorCollection* GetTabSelectors() = 0;
    virtual CKrUIRibbonQuickAccessBarCollection* GetQuickAccessBars() = 0;
    virtual CKrUIRibbonSystemMenuItemCollection* GetSystemMenuItems() = 0;

    // The "ribbon_tab_selectors" section.
    virtual bool ReadTabSelectors(const CKrXmlElement& section, bool merge) = 0;
    virtual void WriteTabSelectors(CKrXmlElement& section) const = 0;
    // The "ribbon" section (null: the file has none): the panels, then,
    // when they read, the tabs and the quick access bars, then the items of
    // its first "systemmenu" element. In place of the lists' items unless
    // merging.
    virtual bool ReadRibbon(const CKrXmlElement* section, bool merge) = 0;
    // Panels, tabs and quick access bars, then a "systemmenu" element.
    virtual void WriteRibbon(CKrXmlElement& section) const = 0;
    // The records of one overlay section (OverlaySection).
    virtual void ApplyOverrides(int section, const CKrXmlElement& records) = 0;
    // Records of how the section's list differs from the base's; false when
    // nothing was written (also for a base of another kind).
    virtual bool WriteOverrides(int section, CKrXmlElement& records, const CKrUIRibbonLists& base) const = 0;
    // The ribbon content of a CUI menu group element (panels, tabs, tab
    // selectors, quick access bars).
    virtual void ImportCUI(const CKrXmlElement& element) = 0;
};
