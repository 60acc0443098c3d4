#pragma once
// The kernel's faces of the ribbon's row content: rows, the items a row
// holds (split buttons, command buttons, controls, galleries, row panels,
// separators, plain buttons, toggle buttons and data-bound drop-downs) and
// their lists. The UI manager's ribbon definitions implement them and its
// factory (CKrUI, KrUI.h) makes and deletes the objects; every other module
// holds these faces only.
#include "KrUIItems.h"

class QIcon;

// An ordered list of ribbon definitions; it owns them (a list that only
// shows another list's items says so).
template <class T>
class CKrUIRibbonItemCollection : public CKrUICollection<T>
{
public:
    // Behind `existing` (first without one); false, changing nothing, when
    // `existing` is not in the list, and for null or an item already in.
    virtual bool InsertAfter(T* existing, T* item) = 0;
    // Empties the list, destroying the items when asked.
    virtual void Clear(bool release) = 0;
    virtual bool Contains(const T* item) const = 0;
    // Whether an item of the list, or an item of the lists below it, has
    // exactly the UID.
    virtual bool ContainsUID(const CKrString& uid) const = 0;
};

// What every item of a row shares: a text and an id, the row (or split
// button) whose list holds it, and the run-time state the ribbon shows it
// in (never saved; a separator is always shown and enabled).
class CKrUIRibbonRowItem : public CKrUIRibbonItem
{
public:
    virtual const CKrString& GetText() const = 0;
    // A text beginning with "~" is stored without it and disables the item
    // (how each kind takes texts: see its face).
    virtual void SetText(const CKrString& text) = 0;
    virtual const CKrString& GetId() const = 0;
    virtual void SetId(const CKrString& id) = 0;
    virtual CKrUIRibbonItem* GetOwner() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

using CKrUIRibbonRowItemCollection = CKrUIRibbonItemCollection<CKrUIRibbonRowItem>;

// A row of a panel or a row panel: its items, and whether the panel is
// broken in two before it.
class CKrUIRibbonRow : public CKrUIRibbonItem
{
public:
    virtual CKrUIRibbonRowItemCollection* GetItems() = 0;
    // The panel or row panel whose rows hold it, or null.
    virtual CKrUIRibbonItem* GetOwner() const = 0;
    virtual bool GetPanelBreak() const = 0;
    virtual void SetPanelBreak(bool panelBreak) = 0;
};

using CKrUIRibbonRowCollection = CKrUIRibbonItemCollection<CKrUIRibbonRow>;

// Button styles (also of split buttons, toggle buttons and drop-downs).
enum KrUIRibbonButtonStyle
{
    kKrRibbonStyleNotSet = 0,
    kKrRibbonStyleLargeWithText = 1,
    kKrRibbonStyleLargeWithoutText = 2,
    kKrRibbonStyleSmallWithText = 3,
    kKrRibbonStyleSmallWithoutText = 4,
};

// A plain button: its own id, text, key tip and style. The text rule: an
// empty text changes nothing, "~text" stores text and disables the button,
// any other text enables it again.
class CKrUIRibbonButton : public CKrUIRibbonRowItem
{
public:
    virtual const CKrString& GetTip() const = 0;
    virtual void SetTip(const CKrString& tip) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
};

// A button that runs a command definition of its group (its id is a class
// id); the plain button's text rule. A hidden one gets no widget.
class CKrUIRibbonCommandButton : public CKrUIRibbonRowItem
{
public:
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    virtual const CKrString& GetTip() const = 0;
    virtual void SetTip(const CKrString& tip) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    // Binds the definition (null unbinds); once the button has a group, the
    // definition is one of that group (a copy is added when needed).
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual bool IsHidden() const = 0;
    virtual void SetHidden(bool hidden) = 0;
};

// A control of the ribbon's control factory, named by its id. "~text"
// disables it for good (no text enables it again); an empty text changes
// nothing.
class CKrUIRibbonControl : public CKrUIRibbonRowItem
{
};

// A gallery: shown as a combo box (1) or a window (2), else not set (0).
// Its text is stored as given.
class CKrUIRibbonGalleryControl : public CKrUIRibbonRowItem
{
public:
    virtual const CKrString& GetTip() const = 0;
    virtual void SetTip(const CKrString& tip) = 0;
    virtual int GetDisplayMode() const = 0;
    virtual void SetDisplayMode(int mode) = 0;
};

// A drop-down of its own data; list types 1 icon, 2 icon and text,
// 3 descriptive, 0 not set. The plain button's text rule.
class CKrUIRibbonDataBoundDropDown : public CKrUIRibbonRowItem
{
public:
    virtual const CKrString& GetTip() const = 0;
    virtual void SetTip(const CKrString& tip) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    virtual int GetListType() const = 0;
    virtual void SetListType(int type) = 0;
};

// A button with a drop-down of command buttons and separators. Behaviours:
// 1 split, not following; 2 split, following; 3 split, following with
// static text; 4 drop-down, following; 5 drop-down, not following; 0 not
// set. List types 1 icon, 2 icon and text, 3 text, 0 not set. The plain
// button's text rule.
class CKrUIRibbonSplitButton : public CKrUIRibbonRowItem
{
public:
    virtual const CKrString& GetTip() const = 0;
    virtual void SetTip(const CKrString& tip) = 0;
    // The icon of the colour theme (dark from theme value 2 on), of the
    // dark or the light icon name, from the icon handler at the size.
    virtual const QIcon& GetIcon(int size) const = 0;
    virtual const QIcon& GetDarkIcon(int size) const = 0;
    virtual const QIcon& GetLightIcon(int size) const = 0;
    // The name; the resource both names are looked up in goes to
    // `resource` (one resource for both: the last setter decides it).
    virtual const CKrString& GetDarkIconName(CKrString& resource) const = 0;
    virtual void SetDarkIcon(const CKrString& name, const CKrString& resource) = 0;
    virtual const CKrString& GetLightIconName(CKrString& resource) const = 0;
    virtual void SetLightIcon(const CKrString& name, const CKrString& resource) = 0;
    virtual int GetBehavior() const = 0;
    virtual void SetBehavior(int behavior) = 0;
    virtual int GetListType() const = 0;
    virtual void SetListType(int type) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    virtual bool IsAssorting() const = 0;
    virtual void SetAssorting(bool assorting) = 0;
    // The drop-down's entries (command buttons and separators).
    virtual CKrUIRibbonRowItemCollection* GetItems() = 0;
};

// A two-state button that the ribbon chooses by its id; the definition
// reference is kept as text. The plain button's text rule.
class CKrUIRibbonToggleButton : public CKrUIRibbonRowItem
{
public:
    virtual const CKrString& GetTip() const = 0;
    virtual void SetTip(const CKrString& tip) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    virtual const CKrString& GetDefinitionRef() const = 0;
};

// A line (1) or a blank space (2) between items, else not set (0); its id
// is a class id, its text is stored as given.
class CKrUIRibbonSeparator : public CKrUIRibbonRowItem
{
public:
    virtual void SetSeparatorStyle(int style) = 0;
    virtual int GetSeparatorStyle() const = 0;
};

// A stack of rows at one place of a row. Its text and id are kept for the
// overlays only: GetText and GetId answer empty texts.
class CKrUIRibbonRowPanel : public CKrUIRibbonRowItem
{
public:
    virtual const CKrString& GetResizeType() const = 0;
    virtual void SetResizeType(const CKrString& type) = 0;
    virtual int GetPriority() const = 0;
    virtual void SetPriority(int priority) = 0;
    virtual const bool& GetTop() const = 0;
    virtual void SetTop(const bool& top) = 0;
    virtual CKrUIRibbonRowCollection* GetRows() = 0;
};

// A rule of the ribbon and the tabs (by UID) that belong to the situation
// it names.
class CKrUIRibbonTabSelector : public CKrUIRibbonItem
{
public:
    virtual const CKrString& GetRule() const = 0;
    virtual void SetRule(const CKrString& rule) = 0;
    virtual const OdArray<CKrString>& GetTabs() const = 0;
    // Appends the comma-separated parts of the text (the text itself when
    // it has none), also those already listed.
    virtual void AddTabs(const CKrString& text) = 0;
};

using CKrUIRibbonTabSelectorCollection = CKrUICollection<CKrUIRibbonTabSelector>;

// The object name the ribbon gives a row item's widget (and a split
// button's entry action): the item's id, or its UID when it has no id.
inline CKrString KrUIRibbonItemName(const CKrUIRibbonRowItem* item)
{
    if (!item)
        return CKrString();
    return item->GetId().isEmpty() ? item->GetUID() : item->GetId();
}
