#pragma once
// A tab of the ribbon: a page of the ribbon kit holding panels, made from a
// ribbon tab definition by the UI manager, by the bar for a contextual tab
// and by the builder for the maker's libraries.
#include "KrRibbonWidget.h"
#include "QtnRibbonPage.h"

class CKrUIRibbonTab;

class CKrRibbonTabImpl : public CKrRibbonWidget<Qtitan::RibbonPage, CKrRibbonTab, CKrRibbonItem::kTab>
{
    Q_OBJECT
public:
    // A page of the bar (null: of none yet), titled, of the contextual type
    // (0 ordinary, 1 selection, 2 editing mode).
    CKrRibbonTabImpl(Qtitan::RibbonBar* bar, const QString& title, int contextualType = 0);

    int GetContextualType() const { return m_contextualType; }

    // The kit's page visibility (whether the tab shows on the bar).
    bool IsVisible() const override { return isPageVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }

    CKrString GetAccessibleName() const override { return CKrString(accessibleName()); }
    void SetAccessibleName(const CKrString& name) override { setAccessibleName(name); }
    CKrString GetTitle() const override { return CKrString(title()); }
    void SetTitle(const CKrString& text) override { setTitle(text); }
    bool IsActive() const override { return m_active; }
    void SetActive(bool active) override;
    void AddPanel(CKrRibbonPanel* panel) override;
    void RemovePanelAt(int index) override;
    void RemovePanel(CKrRibbonPanel* panel) override;
    void InsertPanel(int index, CKrRibbonPanel* panel) override;
    int GetPanelCount() const override { return groupCount(); }
    CKrRibbonPanel* GetPanel(int index) const override;

    // The panels of the definition (hidden ones, the macro panel without a
    // macro host, the tablet panel without a tablet and the table-formula
    // panels without that feature left out); always true.
    bool CreatePanels(CKrUIRibbonTab* tab);

protected:
    bool event(QEvent* event) override;

private:
    int m_contextualType;
    bool m_active = false;
};
