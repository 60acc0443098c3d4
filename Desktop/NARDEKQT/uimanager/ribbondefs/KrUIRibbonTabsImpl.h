#pragma once
// Ribbon panels, tabs and tab selectors: the panels a group defines (their
// texts, aliases and rows), the tabs that show some of them by reference,
// and the rules that pick tabs. Each group list owns its definitions; a
// tab's panel list only refers to panels of its group.
#include "KrUIRibbonRowImpl.h"

class CKrUIRibbonTabCollectionImpl;

// The factory's release of a panel (directly without a UI manager); null is
// ignored.
void KrUIRibbonDeletePanel(CKrUIRibbonPanel* panel);

class CKrUIRibbonPanelImpl : public CKrUIItemImpl<CKrUIRibbonPanel>
{
public:
    // An empty UID stays empty (the group's list gives it one).
    explicit CKrUIRibbonPanelImpl(const CKrString& uid) : CKrUIItemImpl<CKrUIRibbonPanel>(uid) {}

    int GetType() const override { return kPanel; }
    bool IsHidden() const override { return m_hidden; }
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    // Hands the group to the rows, which then give new rows UIDs.
    void SetGroup(CKrUIGroup* group) override;

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) { m_name = name; }
    const CKrString& GetDescription() const { return m_description; }
    void SetDescription(const CKrString& description) { m_description = description; }
    const CKrString& GetTip() const { return m_tip; }
    void SetTip(const CKrString& tip) { m_tip = tip; }
    OdArray<CKrString>& Aliases() { return m_aliases; }
    const OdArray<CKrString>& Aliases() const { return m_aliases; }
    CKrUIRibbonRowCollectionImpl& Rows() { return m_rows; }
    CKrUIRibbonRowCollection* GetRows() override { return &m_rows; }
    const CKrUIRibbonRowCollectionImpl& Rows() const { return m_rows; }
    // The tab whose panel list last took the panel in (null: none).
    CKrUIRibbonItem* GetTab() const override { return m_tab; }
    void SetTab(CKrUIRibbonItem* tab) { m_tab = tab; }
    // Run-time states of the ribbon, never saved.
    bool IsVisible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }

    // From a "RibbonPanelSource" element of a CUI file.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);
    // A "ribbonpanel" element; with merge, aliases known ignoring case are
    // not added again.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& parent) const;
    void ApplyChanged(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonPanelImpl& base) const;

private:
    CKrString m_name;
    CKrString m_description;
    CKrString m_tip;
    bool m_hidden = false;
    OdArray<CKrString> m_aliases;
    CKrUIRibbonItem* m_tab = nullptr;
    CKrUIRibbonRowCollectionImpl m_rows{this};
    bool m_visible = true;
    bool m_enabled = true;
};

CKrUIRibbonPanelImpl* KrUIRibbonPanelImpl(CKrUIRibbonPanel* panel);

// A list of panels. Without owner it is a group's list: it owns its panels
// (whatever tab shows them), gives panels without UID one and, when a panel
// leaves it, takes the panel out of the group's tabs. With a tab as owner
// it refers to panels of the tab's group and never destroys one.
class CKrUIRibbonPanelCollectionImpl : public CKrUIRibbonCollectionImpl<CKrUIRibbonPanel, CKrUIRibbonPanelImpl>
{
public:
    explicit CKrUIRibbonPanelCollectionImpl(CKrUIRibbonItem* owner = nullptr) : CKrUIRibbonCollectionImpl(owner) {}
    ~CKrUIRibbonPanelCollectionImpl() override;

    // Refuses null, a panel of another implementation and (a group's list)
    // one already in; the panel's tab link becomes the owner.
    bool InsertAt(CKrUIRibbonPanel* panel, unsigned index) override;
    // Clears the tab link (a group's list also takes the panel out of the
    // group's tabs). The panel is not destroyed.
    bool Remove(CKrUIRibbonPanel* panel) override;
    // A group's list destroys its panels when asked; a tab's never.
    void Clear(bool release) override;
    bool ContainsUID(const CKrString& uid) const override;
    void SetGroup(CKrUIGroup* group) override;

    bool OwnsPanels() const { return Owner() == nullptr; }
    // The tabs that show the group's panels (without: the group's).
    void SetTabs(CKrUIRibbonTabCollectionImpl* tabs) { m_tabs = tabs; }
    CKrUIRibbonPanelImpl* FindItem(const CKrString& uid) const;

    // The "ribbonpanel" children of the element (a group's list).
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    void ApplyOverrides(const CKrXmlElement& element);
    bool WriteOverrides(CKrXmlElement& element, const CKrUIRibbonPanelCollectionImpl& base) const;
    // A new panel of the list's group read from the element (an empty one
    // when null).
    CKrUIRibbonPanelImpl* MakeRead(const CKrXmlElement* element);

    // A tab's list: the panels that the tab element's "ribbonpanelref"
    // children name, looked up in `panels` (the group's list).
    bool ReadPanelRefs(const CKrXmlElement& tab, const CKrUIRibbonPanelCollectionImpl* panels, bool merge);
    void WritePanelRefs(CKrXmlElement& tab) const;
    // The reference records of a tab's "changed" record ("refId" keys, no
    // "changed" records); placing keeps the panels' tab links.
    void ApplyPanelRefOverrides(const CKrXmlElement& record, const CKrUIRibbonPanelCollectionImpl* panels);
    bool WritePanelRefOverrides(CKrXmlElement& record, const CKrUIRibbonPanelCollectionImpl& base) const;
    // Empties the list, destroying nothing.
    // The tab goes: the panels it showed are on no tab then (the group's
    // list keeps them).
    void ReleasePanelRefs()
    {
        for (CKrUIRibbonPanelImpl* panel : Items())
            if (panel && panel->GetTab() == Owner())
                panel->SetTab(nullptr);
        Items().clear();
    }

private:
    CKrUIRibbonTabCollectionImpl* m_tabs = nullptr;
};

class CKrUIRibbonTabImpl : public CKrUIItemImpl<CKrUIRibbonTab>
{
public:
    enum DisplayType
    {
        kFull = 0,
        kMerged = 1,
    };

    explicit CKrUIRibbonTabImpl(const CKrString& uid) : CKrUIItemImpl<CKrUIRibbonTab>(uid) {}
    ~CKrUIRibbonTabImpl() override { m_panels.ReleasePanelRefs(); }

    int GetType() const override { return kTab; }
    CKrUIRibbonPanelCollectionImpl* GetPanels() override { return &m_panels; }
    // Hands the group to the panel list (and through it to its panels).
    void SetGroup(CKrUIGroup* group) override;

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) { m_name = name; }
    const CKrString& GetText() const override { return m_text; }
    void SetText(const CKrString& text) { m_text = text; }
    int GetDisplayType() const { return m_displayType; }
    bool GetDefaultDisplay() const { return m_defaultDisplay; }
    const CKrUIRibbonPanelCollectionImpl& Panels() const { return m_panels; }
    bool IsVisible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool JoinsExistingPages() const override { return m_joinsPages; }
    void SetJoinsExistingPages(bool join) override { m_joinsPages = join; }

    // From a "RibbonTabSource" element (the panel references are the
    // importer's).
    bool ImportCUI(const CKrXmlElement& element);
    // A "ribbontab" element; its references resolve in `panels`.
    bool ReadXML(const CKrXmlElement& element, const CKrUIRibbonPanelCollectionImpl* panels, bool merge);
    void WriteXML(CKrXmlElement& parent) const;
    void ApplyChanged(const CKrXmlElement& record, const CKrUIRibbonPanelCollectionImpl* panels);
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonTabImpl& base) const;

private:
    CKrString m_name;
    CKrString m_text;
    CKrUIRibbonPanelCollectionImpl m_panels{this};
    int m_displayType = kFull;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_defaultDisplay = true;
    bool m_joinsPages = false;
};

CKrUIRibbonTabImpl* KrUIRibbonTabImpl(CKrUIRibbonTab* tab);

// A group's tabs: it owns them; a tab that leaves it leaves every
// workspace's tabs too. Runtime tabs are kept but not written.
class CKrUIRibbonTabCollectionImpl : public CKrUIRibbonCollectionImpl<CKrUIRibbonTab, CKrUIRibbonTabImpl>
{
public:
    CKrUIRibbonTabCollectionImpl() : CKrUIRibbonCollectionImpl(nullptr) {}
    ~CKrUIRibbonTabCollectionImpl() override;

    // Refuses null, a tab of another implementation and one already in.
    bool InsertAt(CKrUIRibbonTab* tab, unsigned index) override;
    bool Remove(CKrUIRibbonTab* tab) override;
    void Clear(bool release) override;
    bool ContainsUID(const CKrString& uid) const override;
    void SetGroup(CKrUIGroup* group) override;

    // The panels the tabs' references resolve in (the group's list).
    void SetPanelSource(const CKrUIRibbonPanelCollectionImpl* panels) { m_panels = panels; }

    // The "ribbontab" children of the element.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    void ApplyOverrides(const CKrXmlElement& element);
    bool WriteOverrides(CKrXmlElement& element, const CKrUIRibbonTabCollectionImpl& base) const;
    CKrUIRibbonTabImpl* MakeRead(const CKrXmlElement* element);
    const CKrUIRibbonPanelCollectionImpl* PanelSource() const { return m_panels; }

private:
    const CKrUIRibbonPanelCollectionImpl* m_panels = nullptr;
};

class CKrUIRibbonTabSelectorImpl : public CKrUIItemImpl<CKrUIRibbonTabSelector>
{
public:
    explicit CKrUIRibbonTabSelectorImpl(const CKrString& uid) : CKrUIItemImpl<CKrUIRibbonTabSelector>(uid) {}

    int GetType() const override { return kTabSelector; }
    const CKrString& GetRule() const override { return m_rule; }
    void SetRule(const CKrString& rule) override { m_rule = rule; }
    const OdArray<CKrString>& GetTabs() const override { return m_tabs; }
    void AddTabs(const CKrString& text) override;

    // A "RibbonTabSelector" element of a CUI file.
    bool ImportCUI(const CKrXmlElement& element);
    bool ReadXML(const CKrXmlElement& element);
    void WriteXML(CKrXmlElement& parent) const;

private:
    CKrString m_rule;
    OdArray<CKrString> m_tabs;
};

// A group's tab selectors: it owns them. No overlay records.
class CKrUIRibbonTabSelectorCollectionImpl
    : public CKrUICollectionImpl<CKrUIRibbonTabSelectorCollection, CKrUIRibbonTabSelectorImpl>
{
public:
    // Appends (also a selector already in) and gives the selector the
    // list's group, none included.
    bool Add(CKrUIRibbonTabSelector* selector) override;
    // False when the selector is not in the list.
    bool Remove(CKrUIRibbonTabSelector* selector) override;

    // The "ribbontabselector" children of the element; with merge, one of a
    // UID already listed is read again into that selector.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
};
