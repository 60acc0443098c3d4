#pragma once
// Ribbon rows: a horizontal strip of ribbon widgets built from one row
// definition, item by item; the live row of the ribbon and the row of the
// customization editor's preview share the layout and the insertion rule.
#include "KrRibbonWidget.h"
#include <QToolButton>

class QAction;
class QHBoxLayout;
class QSpacerItem;
class CKrUIRibbonButton;
class CKrUIRibbonDataBoundDropDown;
class CKrUIRibbonRowPanel;
class CKrUIRibbonSplitButton;
class CKrUIRibbonToggleButton;
namespace Qtitan {
class RibbonGroup;
}

class CKrRibbonRowBaseImpl : public QWidget
{
    Q_OBJECT
public:
    explicit CKrRibbonRowBaseImpl(QWidget* parent);

    // Before the trailing spacer. A combo box stops the spacer from taking
    // the width left; a tool button's triggered action lays the row, its
    // parent and the main window's ribbon out again.
    virtual void AddWidget(QWidget* widget);
    // Builds the widgets of the definition's items, owned by the group (the
    // live ribbon's panel, or the preview); always true.
    virtual bool Build(CKrUIRibbonRow* row, Qtitan::RibbonGroup* group) = 0;
    // The creators: the widget of one item, or null.
    virtual QWidget* CreateCommandButton(CKrUIRibbonCommandButton* item) = 0;
    virtual QWidget* CreateSplitButton(CKrUIRibbonSplitButton* item) = 0;
    virtual QWidget* CreateRowPanel(CKrUIRibbonRowPanel* item, Qtitan::RibbonGroup* group) = 0;
    virtual QWidget* CreateControl(const CKrString& controlId, const CKrString& text) = 0;
    virtual QWidget* CreateToggleButton(CKrUIRibbonToggleButton* item) = 0;
    virtual QWidget* CreateButton(CKrUIRibbonButton* item) = 0;
    virtual QWidget* CreateDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item) = 0;

    QHBoxLayout* GetLayout() const { return m_layout; }
    QSpacerItem* GetSpacer() const { return m_spacer; }
    // The widgets of the row (the layout's items that hold one), in order.
    QList<QWidget*> Widgets() const;

protected:
    // Inserts before the widget at the position among the row's widgets
    // (appends for a position at or past their number).
    void InsertWidgetAt(int position, QWidget* widget);

private:
    QHBoxLayout* m_layout;
    QSpacerItem* m_spacer;
};

// The UI manager's action of a command definition, owned by the owner;
// null without a UI manager or a definition.
QAction* KrRibbonDefinitionAction(CKrUIItemDefinition* definition, QObject* owner);

// The item face of a ribbon widget by its exact class (the face of its
// own kind for a command button); null for any other widget, a subclass
// with a class name of its own included.
CKrRibbonItem* KrRibbonItemFace(QWidget* widget);

// The row of the live ribbon.
class CKrRibbonRowImpl : public CKrRibbonWidget<CKrRibbonRowBaseImpl, CKrRibbonRow, CKrRibbonItem::kRow>
{
    Q_OBJECT
public:
    explicit CKrRibbonRowImpl(QWidget* parent = nullptr);

    bool Build(CKrUIRibbonRow* row, Qtitan::RibbonGroup* group) override;
    QWidget* CreateCommandButton(CKrUIRibbonCommandButton* item) override;
    QWidget* CreateSplitButton(CKrUIRibbonSplitButton* item) override;
    QWidget* CreateRowPanel(CKrUIRibbonRowPanel* item, Qtitan::RibbonGroup* group) override;
    QWidget* CreateControl(const CKrString& controlId, const CKrString& text) override;
    QWidget* CreateToggleButton(CKrUIRibbonToggleButton* item) override;
    QWidget* CreateButton(CKrUIRibbonButton* item) override;
    QWidget* CreateDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item) override;
    QWidget* CreateDialogToggleButton(CKrUIRibbonToggleButton* item);
    // The icon label of a control item "KrRibbonLabel" (any case) whose UID
    // names a definition of group "MAIN"; null otherwise.
    QWidget* CreateLabel(CKrUIRibbonRowItem* item);
    // The hatch control of a control item's id (any case), registered by
    // number in the hatch settings, the item's enabled flag set from them;
    // null for an id that names none.
    QWidget* CreateHatchControl(CKrUIRibbonRowItem* item);
    // Sets the checked state of the annotative or associative hatch toggle
    // and the item's enabled flag from the hatch settings or the hatch
    // being edited.
    void UpdateHatchModeToggle(CKrUIRibbonToggleButton* item, QAbstractButton* button);

    void AddItem(CKrRibbonItem* item) override;
    void RemoveItemAt(int index) override;
    void RemoveItem(CKrRibbonItem* item) override;
    void InsertItem(int index, CKrRibbonItem* item) override;
    int GetItemCount() const override;
    CKrRibbonItem* GetItemAt(int index) const override;

    // Whether an item of the kind sits in rows (the row kinds).
    static bool IsRowKind(int kind);

private:
    // The hatch part of a command button or toggle of these ids: its number
    // in the hatch settings, its first state and its handler slot.
    void SetUpHatchCommandButton(CKrUIRibbonCommandButton* item, const QString& commandId, QWidget* widget);
    void SetUpHatchToggle(CKrUIRibbonToggleButton* item, QWidget* widget);
};

// The row of the customization editor's preview: every widget carries the
// UID of its definition item (property "UID") and reports to the preview.
class CKrRibbonRowPreviewImpl : public CKrRibbonRowBaseImpl
{
    Q_OBJECT
public:
    explicit CKrRibbonRowPreviewImpl(QWidget* parent = nullptr);

    bool Build(CKrUIRibbonRow* row, Qtitan::RibbonGroup* owner) override;
    QWidget* CreateCommandButton(CKrUIRibbonCommandButton* item) override;
    QWidget* CreateSplitButton(CKrUIRibbonSplitButton* item) override;
    QWidget* CreateRowPanel(CKrUIRibbonRowPanel* item, Qtitan::RibbonGroup* owner) override;
    QWidget* CreateControl(const CKrString& controlId, const CKrString& text) override;
    QWidget* CreateToggleButton(CKrUIRibbonToggleButton* item) override;
    QWidget* CreateButton(CKrUIRibbonButton* item) override;
    QWidget* CreateDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item) override;
};
