/*
 * Each item class joins a Qt widget base, an item interface and a kind constant through the
 * CKrRibbonWidget template, so one object serves both as widget in a layout and as item for
 * callers. Calls on the interface are forwarded to the Qt widget or to child widgets. The check
 * box, check list and text box also hold a click handler and report through it with event kinds
 * that do not overlap: 6 for the box, 4, 10 and 11 for the list, 7 to 9 for the text box. Where an
 * item has no text or tool tip, the getter answers an empty string and the setter drops its
 * argument.
 */
#pragma once
// The small generic row items of the ribbon, made for whoever builds ribbon
// content through the item interfaces and by the row factory: the row panel
// (rows stacked at one place of a row), the separator, the label, the menu
// button, the check box and the check list, the form that hosts a native
// window, the gallery strip of widgets, and the text box.
#include "KrRibbonWidget.h"
#include "QWinHost.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;
class CKrUIRibbonRowPanel;

// Positions in this interface count rows only; the layout also holds a spacer, so its own indexes
// must not be passed in or handed out.
class CKrRibbonRowPanelImpl : public CKrRibbonWidget<QWidget, CKrRibbonRowPanel, CKrRibbonItem::kRowPanel>
{
    Q_OBJECT
public:
    explicit CKrRibbonRowPanelImpl(QWidget* parent = nullptr);

    CKrString GetText() const override { return CKrString(); }
    void SetText(const CKrString&) override {}
    CKrString GetToolTip() const override { return CKrString(); }
    void SetToolTip(const CKrString&) override {}
    void AddRow(CKrRibbonRow* row) override;
    void InsertRow(int index, CKrRibbonRow* row) override;
    void RemoveRowAt(int index) override;
    void RemoveRow(CKrRibbonRow* row) override;
    int GetRowCount() const override;
    CKrRibbonRow* GetRow(int index) const override;

    // Builds a row per row definition on the parent and stacks them; a
    // panel of one or two built rows is filled up to three with empty rows.
    bool BuildFromDefinition(CKrUIRibbonRowPanel* definition, QWidget* parent, bool preview);

private:
    QList<QWidget*> RowWidgets() const;

    OdInt32 m_value = 0;
    QVBoxLayout* m_layout;
};

// The two ways to ask for style 1 differ: the constructor draws an upright line for use within a
// row, SetStyle a lying one for use in a menu.
class CKrRibbonSeparatorImpl : public CKrRibbonWidget<QWidget, CKrRibbonSeparator, CKrRibbonItem::kSeparator>
{
    Q_OBJECT
public:
    // Style 0 shows nothing, 1 a vertical line, 2 a spacer.
    explicit CKrRibbonSeparatorImpl(QWidget* parent = nullptr, int style = 0);

    CKrString GetText() const override { return CKrString(); }
    void SetText(const CKrString&) override {}
    CKrString GetToolTip() const override { return CKrString(); }
    void SetToolTip(const CKrString&) override {}
    // 1 adds a horizontal line (the form a check list's menu shows).
    void SetStyle(int style) override;
    int GetStyle() const override { return 1; }

private:
    QHBoxLayout* m_layout;
};

// Both inner labels exist in either mode, so text set on an icon-only label can be read back
// although it is not shown. Being in the layout decides which label is visible and who deletes it.
class CKrRibbonLabelImpl : public CKrRibbonWidget<QWidget, CKrRibbonLabel, CKrRibbonItem::kLabel>
{
    Q_OBJECT
public:
    explicit CKrRibbonLabelImpl(QWidget* parent = nullptr, bool iconOnly = false);
    ~CKrRibbonLabelImpl() override;

    CKrString GetText() const override;
    void SetText(const CKrString& text) override;
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    QIcon GetIcon() const override { return m_icon; }
    void SetIcon(const QIcon& icon) override;

    QLabel* GetIconLabel() const { return m_iconLabel; }
    QLabel* GetTextLabel() const { return m_textLabel; }

private:
    QHBoxLayout* m_layout;
    // Without a parent until SetIcon is given an icon that is not null.
    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    QIcon m_icon;
    bool m_iconOnly;
};

// Tracks clicks and the menu's visibility apart from each other, because the menu can also close
// without a click on the button.
class CKrRibbonMenuButtonImpl : public CKrRibbonWidget<QToolButton, CKrRibbonMenuButton, CKrRibbonItem::kMenuButton>
{
    Q_OBJECT
public:
    explicit CKrRibbonMenuButtonImpl(QWidget* parent = nullptr);
    ~CKrRibbonMenuButtonImpl() override;

    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& text) override { setText(text); }
    CKrString GetToolTip() const override { return CKrString(); }
    void SetToolTip(const CKrString&) override {}
    QMenu* GetMenu() const override { return m_menu; }
    void SetMenu(QMenu* menu) override;
    QIcon GetIcon() const override { return icon(); }
    void SetIcon(const QIcon& icon) override { setIcon(icon); }
    int GetButtonSize() const override { return m_buttonSize; }
    void SetButtonSize(int size) override;

public slots:
    void OnButtonClick();
    void OnMenuHide();
    void OnMenuShow();

private:
    // Owned: the destructor deletes it.
    QMenu* m_menu = nullptr;
    // Set by the click that opens the menu and cleared only by a click that finds it still open.
    // After the menu was closed with Escape it stays true, but m_menuShown is false by then, so
    // the next click opens the menu again.
    bool m_openedByClick = false;
    bool m_menuShown = false;
    // The style number as last passed in, kept even when itemsApplyButtonStyle has no text
    // placement for it.
    OdInt32 m_buttonSize = 0;
};

class CKrRibbonCheckBoxImpl : public CKrRibbonWidget<QCheckBox, CKrRibbonCheckBox, CKrRibbonItem::kCheckBox>
{
    Q_OBJECT
public:
    explicit CKrRibbonCheckBoxImpl(QWidget* parent = nullptr);

    // Points at the handler in use, so a change made through the pointer takes effect with the
    // next event. It is valid only as long as the item lives.
    CKrRibbonClickHandler* GetClickHandler() override { return &m_clickHandler; }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override { m_clickHandler = handler; }
    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& text) override;
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    bool IsChecked() const override { return isChecked(); }
    void SetChecked(bool checked) override { setChecked(checked); }
    bool IsTristate() const override { return isTristate(); }
    void SetTristate(bool tristate) override { setTristate(tristate); }

public slots:
    // Public because it is connected to the widget's own stateChanged signal in the constructor;
    // calling it directly sends an event without any change of state.
    void OnStateChanged(int stateIndex);

private:
    CKrRibbonClickHandler m_clickHandler;
};

// A drop-down button whose entries are menu actions: check boxes sit in widget actions, and
// separators are actions marked as such. No separate list of items is kept, so the menu's action
// order is the item order.
class CKrRibbonCheckListImpl : public CKrRibbonWidget<QToolButton, CKrRibbonCheckList, CKrRibbonItem::kCheckList>
{
    Q_OBJECT
public:
    explicit CKrRibbonCheckListImpl(QWidget* parent = nullptr);

    CKrRibbonClickHandler* GetClickHandler() override { return &m_clickHandler; }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override { m_clickHandler = handler; }
    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& text) override;
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    QIcon GetIcon() const override { return icon(); }
    void SetIcon(const QIcon& icon) override { setIcon(icon); }
    int GetButtonStyle() const override { return m_buttonStyle; }
    void SetButtonStyle(int style) override;
    // Appends, while InsertItem places by index; both connect a check box to OnCheckBoxClicked, so
    // a new way of adding boxes has to do the same or their ticks go unreported.
    void AddItem(CKrRibbonItem* item) override;
    void AddCheckBox(const CKrString& name) override;
    void InsertItem(int index, CKrRibbonItem* item) override;
    void InsertCheckBox(int index, const CKrString& name) override;
    void RemoveItemAt(int index) override;
    void RemoveItem(CKrRibbonItem* item) override;
    int GetItemCount() const override;
    // Null for an index out of range and for entries that do not lead back to a ribbon item.
    CKrRibbonItem* GetItemAt(int index) const override;
    CKrRibbonCheckBox* GetActiveItem() const override;
    void SetActiveItem(CKrRibbonCheckBox* item) override;

    QMenu* GetMenu() const { return m_menu; }

public slots:
    void OnButtonClick();
    void OnMenuHide();
    void OnMenuShow();
    void OnCheckBoxClicked(int state);

private:
    // The action that shows the widget; placed before the action at the
    // index (appended outside the list).
    QAction* MakeWidgetAction(QWidget* widget);
    void Place(QAction* action, int index);
    // True also when no entry is active at all; it decides whether a click on the button is
    // reported.
    bool NoWidgetActionActive() const;

    // A child of the button, so no destructor is needed here, unlike in CKrRibbonMenuButtonImpl.
    QMenu* m_menu;
    // Raised after showMenu has returned, so it is false during the first opening. It matters only
    // together with m_menuShown: a click that finds both true lowers it and opens nothing.
    bool m_reopenGuard = false;
    bool m_menuShown = false;
    CKrRibbonClickHandler m_clickHandler;
    OdInt32 m_buttonStyle = 0;
};

// The widget that hosts a native window in a form.
class CKrFormControl : public QWinHost
{
    Q_OBJECT
public:
    explicit CKrFormControl(QWidget* parent = nullptr) : QWinHost(parent) {}
};

// Stays an empty widget until SetWindow supplies the native window to show.
class CKrRibbonFormImpl : public CKrRibbonWidget<QWidget, CKrRibbonForm, CKrRibbonItem::kForm>
{
    Q_OBJECT
public:
    explicit CKrRibbonFormImpl(QWidget* parent = nullptr);

    void ApplyRibbonStyle() override;
    CKrString GetText() const override { return CKrString(); }
    void SetText(const CKrString&) override {}
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    void SetWindow(quintptr window, int minimumWidth, int minimumHeight) override;

    // Null before the first SetWindow call, so callers have to check it.
    CKrFormControl* GetHost() const { return m_host; }

private:
    CKrFormControl* m_host = nullptr;
};

// A strip that holds any widgets, either passed in by the caller or made by SetGalleryType.
// Positions count the widgets and leave out the spacer that closes the strip.
class CKrRibbonGalleryControlImpl
    : public CKrRibbonWidget<QWidget, CKrRibbonGalleryControl, CKrRibbonItem::kGallery>
{
    Q_OBJECT
public:
    explicit CKrRibbonGalleryControlImpl(QWidget* parent = nullptr);

    CKrString GetText() const override { return CKrString(); }
    void SetText(const CKrString&) override {}
    CKrString GetToolTip() const override { return CKrString(); }
    void SetToolTip(const CKrString&) override {}
    void AddWidget(QWidget* widget) override;
    void InsertWidget(int position, QWidget* widget) override;
    void RemoveWidgetAt(int position) override;
    void RemoveWidget(QWidget* widget) override;
    int GetWidgetCount() const override;
    QWidget* GetWidgetAt(int position) const override;
    int GetGalleryType() const override { return m_galleryType; }
    void SetGalleryType(int type) override;

private:
    QList<QWidget*> Widgets() const;

    QHBoxLayout* m_layout;
    // The type last asked for, also when it is one that only yields an empty widget. Its start
    // value 0 does not mean that a font box exists, since the constructor makes no control.
    OdInt32 m_galleryType = 0;
};

class CKrRibbonTextBoxImpl;

namespace KrRibbon {
// The text box's field: reports focus changes to the text box's handler and
// shows the icon inside for icon modes 0 (left) and 1 (right).
class CKrLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CKrLineEdit(QWidget* parent);
    void SetIcon(const QIcon& icon) { m_icon = icon; }
    // Stores the mode without repainting; the text margins and the icon follow when the field is
    // next painted.
    void SetIconMode(int mode) { m_iconMode = mode; }
    int GetIconMode() const { return m_iconMode; }
    // While the field handles the loss of the focus (its own handling ends
    // the editing once more, which is no edit of the user's).
    bool IsLosingFocus() const { return m_losingFocus; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    // Mode 2 draws nothing in the field and matches the text box's initial label style, in which
    // the icon has a label of its own.
    OdInt32 m_iconMode = 2;
    bool m_losingFocus = false;
    // Not owned, and null when the parent is no text box.
    CKrRibbonTextBoxImpl* m_owner;
};
} // namespace KrRibbon

// Combines an optional icon label, a caption and the field. The constructor fills no layout: the
// parts are placed by ApplyRibbonStyle, which SetLabel and SetLabelStyle call as well and which
// needs a parent widget to do anything.
class CKrRibbonTextBoxImpl : public CKrRibbonWidget<QWidget, CKrRibbonTextBox, CKrRibbonItem::kTextBox>
{
    Q_OBJECT
public:
    explicit CKrRibbonTextBoxImpl(QWidget* parent = nullptr);
    ~CKrRibbonTextBoxImpl() override;

    CKrRibbonClickHandler* GetClickHandler() override { return &m_clickHandler; }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override { m_clickHandler = handler; }
    void ApplyRibbonStyle() override;
    CKrString GetText() const override { return CKrString(m_lineEdit->text()); }
    void SetText(const CKrString& text) override;
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    QIcon GetIcon() const override { return m_icon; }
    void SetIcon(const QIcon& icon) override;
    int GetLabelStyle() const override { return m_labelStyle; }
    void SetLabelStyle(int style) override;
    CKrString GetLabel() const override;
    void SetLabel(const CKrString& label) override;
    CKrString GetPlaceholderText() const override { return CKrString(m_lineEdit->placeholderText()); }
    void SetPlaceholderText(const CKrString& text) override { m_lineEdit->setPlaceholderText(text); }

    KrRibbon::CKrLineEdit* GetLineEdit() const { return m_lineEdit; }
    QLabel* GetIconLabel() const { return m_iconLabel; }
    QLabel* GetCaptionLabel() const { return m_captionLabel; }
    // Reports an event of the kind to the handler (focus and editing).
    void Report(int kind);

public slots:
    // Connected to the field's editingFinished signal, so it runs when an edit is completed and
    // not at every key press.
    void OnTextChange();

private:
    CKrRibbonClickHandler m_clickHandler;
    QIcon m_icon;
    // 2 shows the icon in its own label; 0 and 1 have the field draw it at its left or right edge.
    OdInt32 m_labelStyle = 2;
    KrRibbon::CKrLineEdit* m_lineEdit;
    QHBoxLayout* m_layout;
    // Like the caption label, without a parent until ApplyRibbonStyle first gets past its parent
    // check; the destructor deletes whichever is still unadopted.
    QLabel* m_iconLabel;
    QLabel* m_captionLabel;
};
