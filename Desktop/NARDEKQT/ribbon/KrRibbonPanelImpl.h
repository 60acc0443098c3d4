#pragma once
// Ribbon panels: a group of the ribbon kit on a tab that shows one panel
// definition as stacked rows. Rows the definition places after the panel
// break go into a small pop-up that opens under the panel from its option
// button. The customization editor shows panels through a preview whose
// items can be picked with the mouse.
#include "KrRibbonWidget.h"
#include "QtnRibbonPage.h"
#include <QMetaObject>
#include <QPointer>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;
class CKrRibbonRowImpl;
class CKrUIRibbonPanel;

class CKrRibbonPanelImplBase : public Qtitan::RibbonGroup
{
    Q_OBJECT
public:
    explicit CKrRibbonPanelImplBase(QWidget* parent = nullptr) : Qtitan::RibbonGroup(parent) {}
    virtual void BuildFromDefinition(CKrUIRibbonPanel* panel) = 0;
};

// The kit control that carries a row in a group.
class RibbonRowControl : public Qtitan::RibbonWidgetControl
{
    Q_OBJECT
public:
    RibbonRowControl(Qtitan::RibbonGroup* group, QWidget* row);
};

class CKrRibbonPanelBreakImpl;

class CKrRibbonPanelImpl : public CKrRibbonWidget<CKrRibbonPanelImplBase, CKrRibbonPanel, CKrRibbonItem::kPanel>
{
    Q_OBJECT
public:
    // With a page the panel is appended to it.
    CKrRibbonPanelImpl(Qtitan::RibbonPage* page, const QString& title, int contextualType);
    ~CKrRibbonPanelImpl() override;

    int GetContextualType() const { return m_contextualType; }
    // The rows built for definitions after the panel break.
    const std::vector<CKrRibbonRowImpl*>& GetOverflowRows() const { return m_overflowRows; }

    void BuildFromDefinition(CKrUIRibbonPanel* panel) override;

    CKrString GetAccessibleName() const override { return CKrString(accessibleName()); }
    void SetAccessibleName(const CKrString& name) override { setAccessibleName(name); }
    CKrString GetTitle() const override { return CKrString(title()); }
    void SetTitle(const CKrString& text) override { setTitle(text); }
    void AddRow(CKrRibbonRow* row) override;
    void RemoveRow(CKrRibbonRow* row) override;
    int GetRowCount() const override { return controlCount(); }
    CKrRibbonRow* GetRow(int index) const override;
    CKrRibbonPanelBreak* GetPanelBreak() const override;
    void SetPanelBreak(CKrRibbonPanelBreak* panelBreak) override;
    void SetPanelBreakVisible(bool visible) override;

public slots:
    // Opens the pop-up under the panel, inside the screen.
    void ShowPanelBreak();

signals:
    // The pop-up was opened.
    void panelBreakShown();

private:
    void ConnectOptionButton();

    std::vector<CKrRibbonRowImpl*> m_overflowRows;
    int m_contextualType;
    QPointer<CKrRibbonPanelBreakImpl> m_panelBreak;
    QMetaObject::Connection m_optionConnection;
};

class CKrRibbonPanelBreakImpl : public CKrRibbonWidget<QWidget, CKrRibbonPanelBreak, CKrRibbonItem::kPanelBreak>
{
    Q_OBJECT
public:
    explicit CKrRibbonPanelBreakImpl(QWidget* parent = nullptr);

    void AttachToPanel(CKrRibbonPanel* panel) override;
    void SetTitle(const CKrString& title) override;
    void AddRow(CKrRibbonRow* row) override;
    int GetRowCount() const override;
    CKrRibbonRow* GetRow(int index) const override;
    void RemoveRow(CKrRibbonRow* row) override;

    QString GetTitleText() const;
    // Hides the pop-up once it has run (1000 ms after the mouse left).
    QTimer* GetHideTimer() const { return m_hideTimer; }

protected:
    bool event(QEvent* event) override;

private:
    void MakePopup(QWidget* parent);

    QVBoxLayout* m_layout;
    QLabel* m_title;
    QTimer* m_hideTimer;
};

class CKrRibbonPanelPreviewImpl : public CKrRibbonPanelImplBase
{
    Q_OBJECT
public:
    // With a tree owner, the preview's selectTreeViewItem reaches the
    // owner's signal of that name.
    CKrRibbonPanelPreviewImpl(QWidget* parent, QObject* treeOwner);
    ~CKrRibbonPanelPreviewImpl() override;

    void BuildFromDefinition(CKrUIRibbonPanel* panel) override;
    // The first descendant (depth first, in child order) whose "UID" equals
    // the id ignoring case; an empty or unknown id selects nothing.
    void SelectItem(const QString& id);
    QWidget* GetSelectedItem() const { return m_selected; }

signals:
    void selectTreeViewItem(QString uid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_selected;
    QPointer<QObject> m_treeOwner;
};
