#pragma once
// The kernel's faces of the UI customization model: customization groups,
// command definitions and the items of a group, with their collections and
// iterators. The customization model implements them; every other module
// holds these faces only, and the UI manager (CKrUI, KrUI.h) makes and
// deletes the objects.
#include "KrDockWidgetData.h"
#include "KrString.h"
#include "OdArray.h"

class QIcon;
class QKeySequence;
class QObject;
class CKrUIGroup;
class CKrUIRibbonTabSelector;
class CKrUIItemDefinition;
class CKrUIMenuItem;

// Executes a definition when one of its items is used; the UI manager hands
// its own to every definition made without one.
class CKrUIContext
{
public:
    virtual ~CKrUIContext() = default;
    // Runs the definition's command macro in the active drawing (or does
    // nothing, as the context decides).
    virtual void Execute(CKrUIItemDefinition* definition) = 0;
};

// An iterator over objects that its creator keeps; the caller deletes it.
template <class T>
class CKrUIIterator
{
public:
    virtual ~CKrUIIterator() = default;
    virtual bool IsDone() const = 0;
    virtual void Next() = 0;
    virtual void First() = 0;
    virtual T* Current() const = 0;
};

// What every item of a customization shares: its unique id among the items
// of its kind, its owning group, and the obsolete and runtime flags (the
// runtime flag is set only by the UI manager's runtime factory: such an item
// belongs to the program that made it, and no collection destroys it).
class CKrUIItem
{
public:
    virtual ~CKrUIItem() = default;
    virtual const CKrString& GetUID() const = 0;
    // No uniqueness check.
    virtual void SetUID(const CKrString& uid) = 0;
    virtual bool IsObsolete() const = 0;
    virtual void SetObsolete(bool obsolete) = 0;
    virtual bool IsRuntime() const = 0;
    // Stores the owning group; an item that refers to a definition then
    // makes sure that the definition is one of that group.
    virtual void SetGroup(CKrUIGroup* group) = 0;
    virtual CKrUIGroup* GetGroup() const = 0;
};

// A collection of one item kind. It owns its items (runtime items aside);
// items that enter it without owning group get the collection's, and items
// without UID get a new one that no item of the collection has.
template <class T>
class CKrUICollection
{
public:
    using Item = T;

    virtual ~CKrUICollection() = default;
    // False for null and for items the kind refuses.
    virtual bool Add(T* item) = 0;
    // Takes the item out without destroying it; false when it was not in.
    virtual bool Remove(T* item) = 0;
    virtual unsigned GetCount() const = 0;
    virtual T* GetAt(unsigned index) const = 0;
    virtual void SetGroup(CKrUIGroup* group) = 0;
    virtual CKrString GetUidPrefix() const = 0;
};

// The first item of the collection whose UID is exactly the text, else
// null (the workspaces and the ribbon find their items by it).
template <class Collection>
typename Collection::Item* FindUIItemById(const Collection* collection, const CKrString& uid)
{
    for (unsigned i = 0; collection && i < collection->GetCount(); ++i) {
        typename Collection::Item* item = collection->GetAt(i);
        if (item && item->GetUID().compare(uid) == 0)
            return item;
    }
    return nullptr;
}

// A command definition: what the items that name it show, and the command
// macro that using one of them posts. Ids compare ignoring case within a
// group.
class CKrUIItemDefinition : public CKrUIItem
{
public:
    // The collection is not re-keyed.
    virtual void SetId(const CKrString& id) = 0;
    virtual const CKrString& GetId() const = 0;
    virtual CKrUIContext* GetContext() const = 0;
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual const CKrString& GetCommand() const = 0;
    // Stored without trailing white space.
    virtual void SetCommand(const CKrString& command) = 0;
    // The icon of the colour theme (dark from theme value 2 on), of the dark
    // or the light icon name, from the icon handler at the size; the
    // reference stays valid in the handler's cache.
    virtual const QIcon& GetIcon(int size) const = 0;
    virtual const QIcon& GetDarkIcon(int size) const = 0;
    virtual const QIcon& GetLightIcon(int size) const = 0;
    // The name; the resource both names are looked up in goes to `resource`.
    virtual CKrString GetDarkIconName(CKrString& resource) const = 0;
    virtual void SetDarkIcon(const CKrString& name, const CKrString& resource) = 0;
    virtual CKrString GetLightIconName(CKrString& resource) const = 0;
    virtual void SetLightIcon(const CKrString& name, const CKrString& resource) = 0;
    virtual const CKrString& GetDescription() const = 0;
    virtual void SetDescription(const CKrString& description) = 0;
    // How many items refer to the definition now.
    virtual int GetUseCount() const = 0;
    // Whether the command may run only while a drawing is open: false for
    // the file, help and application commands that run without one and for
    // the definitions of the UI manager's runtime group.
    virtual bool RequiresDocument() const = 0;
    // A new action of the definition (a QAction, or the command library's
    // control for the few ids that have one), owned by the caller; null
    // when none can be made (no live side).
    virtual QObject* CreateAction() { return nullptr; }
    // The drop-down list widget the definition stands for (the current
    // layer, colour, styles ...), made with the parent (a QWidget); null
    // when the definition names no control or there is no live side.
    virtual QObject* CreateControl(QObject* /*parent*/) { return nullptr; }
    // The one action the definition lends to menus, not owned (the menus
    // make it); null when there is none or it was destroyed.
    virtual QObject* GetMenuAction() const { return nullptr; }
    virtual void SetMenuAction(QObject* /*action*/) {}
    // The command that running the definition posts until the next
    // SetCommand, as given (trailing blanks kept); the customization keeps
    // the command it had before.
    virtual void SetLiveCommand(const CKrString& /*command*/) {}
};

// The definitions of a group, one per id ignoring case, in the order of
// their ids ignoring case.
class CKrUIItemDefinitionCollection
{
public:
    virtual ~CKrUIItemDefinitionCollection() = default;
    // False for null, an empty id, an id already present, and
    // "ID_EDITPATTERN" while the drawing kit has no module "KrAssocPattern"
    // loaded. The caller keeps a refused definition.
    virtual bool Add(CKrUIItemDefinition* definition) = 0;
    // Over the definitions in id order; the caller deletes it.
    virtual CKrUIIterator<CKrUIItemDefinition>* NewIterator() = 0;
    virtual CKrUIItemDefinition* Find(const CKrString& id) const = 0;
    virtual bool Contains(const CKrUIItemDefinition* definition) const = 0;
    virtual void SetGroup(CKrUIGroup* group) = 0;
    virtual CKrString GetUidPrefix() const = 0;
    // Takes the definition out without deleting it; true when it was in.
    virtual bool Remove(CKrUIItemDefinition* definition) = 0;
    virtual unsigned GetCount() const = 0;
    // The first definition in id order whose command macro is exactly the
    // text, else null.
    virtual CKrUIItemDefinition* FindByCommand(const CKrString& command) const = 0;
};

// What every ribbon definition shares: the item of the customization and
// its kind.
template <class T>
class CKrUIRibbonItemCollection;
class CKrUIRibbonRow;

// The empty text the faces answer where an item has none.
inline const CKrString& KrUIEmptyText()
{
    static const CKrString empty;
    return empty;
}

class CKrUIRibbonItem : public CKrUIItem
{
public:
    enum Kind
    {
        kTab = 0,
        kPanel = 1,
        kRow = 2,
        kSplitButton = 3,
        kCommandButton = 4,
        kControl = 5,
        kGallery = 6,
        kRowPanel = 7,
        kSeparator = 8,
        kButton = 9,
        kToggleButton = 10,
        kDataBoundDropDown = 11,
        kQuickAccessBar = 12,
        kApplicationMenuItem = 13,
        kQuickAccessBarEntry = 14,
        kHelpMenuItem = 15,
        kTabSelector = 16,
    };
    virtual int GetType() const = 0;
};

// The ribbon's definitions as groups hold them and workspaces refer to them:
// panels, tabs (each showing some of its group's panels), quick access bars
// and the items of the application (system) menu.
// The panels' and tabs' texts and rows are on the UI manager's definitions
// (its core library); the kernel shows what the workspaces need.
class CKrUIRibbonPanel : public CKrUIRibbonItem
{
public:
    // The ribbon leaves hidden panels out.
    virtual bool IsHidden() const = 0;
    virtual void SetHidden(bool hidden) = 0;
    // The title, the rows, and the run-time states the ribbon shows the
    // panel in (never saved); a panel kept as read has no title or rows and
    // is always shown and enabled.
    virtual const CKrString& GetName() const { return KrUIEmptyText(); }
    virtual CKrUIRibbonItemCollection<CKrUIRibbonRow>* GetRows() { return nullptr; }
    virtual bool IsVisible() const { return true; }
    virtual void SetVisible(bool /*visible*/) {}
    virtual bool IsEnabled() const { return true; }
    virtual void SetEnabled(bool /*enabled*/) {}
    // The tab whose panel list last took the panel in; null: none.
    virtual CKrUIRibbonItem* GetTab() const { return nullptr; }
};

using CKrUIRibbonPanelCollection = CKrUICollection<CKrUIRibbonPanel>;

class CKrUIRibbonTab : public CKrUIRibbonItem
{
public:
    // The panels the tab shows, in order: its group's panels, not owned.
    virtual CKrUIRibbonPanelCollection* GetPanels() = 0;
    // Shown as a contextual tab, its panels join the ribbon's existing
    // pages instead of making a page of their own (never saved).
    virtual bool JoinsExistingPages() const { return false; }
    virtual void SetJoinsExistingPages(bool /*join*/) {}
    // The page title, and the run-time states the ribbon shows the page in
    // (never saved); a tab kept as read has no title and is always shown
    // and enabled.
    virtual const CKrString& GetText() const { return KrUIEmptyText(); }
    virtual bool IsVisible() const { return true; }
    virtual void SetVisible(bool /*visible*/) {}
    virtual bool IsEnabled() const { return true; }
    virtual void SetEnabled(bool /*enabled*/) {}
    // The tab's name ("name" in the customization file), which callers
    // match against the title of the ribbon's current page; empty for a tab
    // kept as read.
    virtual const CKrString& GetName() const { return KrUIEmptyText(); }
};

using CKrUIRibbonTabCollection = CKrUICollection<CKrUIRibbonTab>;

// An entry of a quick access bar: a command definition, or the workspace
// switcher; it may hold entries of its own (a drop-down).
class CKrUIRibbonQuickAccessBarItem : public CKrUIRibbonItem
{
public:
    // The bar whose entry list holds it; null for sub-entries.
    virtual CKrUIRibbonItem* GetOwner() const = 0;
    virtual CKrUICollection<CKrUIRibbonQuickAccessBarItem>* GetItems() = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    // Binds the definition (null unbinds); once the entry has a group, the
    // definition is one of that group (a copy is added when needed).
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual bool IsWorkspaceControl() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsEnabled() const = 0;
    // Also the state of the entry's action.
    virtual void SetEnabled(bool enabled) = 0;
    // The entry's QAction (the entry owns it): made on first use and again
    // only when the entry is bound to another definition; it carries the
    // definition's name. Null while unbound.
    virtual QObject* GetAction() = 0;
};

using CKrUIRibbonQuickAccessBarItemCollection = CKrUICollection<CKrUIRibbonQuickAccessBarItem>;

// A named quick access bar: its entries in order.
class CKrUIRibbonQuickAccessBar : public CKrUIRibbonItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual CKrUIRibbonQuickAccessBarItemCollection* GetItems() = 0;
};

using CKrUIRibbonQuickAccessBarCollection = CKrUICollection<CKrUIRibbonQuickAccessBar>;

// An item of the application menu: a command entry (bound), a sub-page
// (unbound, named) or a separator (neither); the item "RSM" is the
// standard root whose sub-items form the menu.
class CKrUIRibbonSystemMenuItem : public CKrUIRibbonItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    // The item whose sub-items hold it; null in a group's list.
    virtual CKrUIRibbonSystemMenuItem* GetOwner() const = 0;
    virtual CKrUICollection<CKrUIRibbonSystemMenuItem>* GetItems() = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual bool IsSeparator() const = 0;
    // Shown in the application menu's bottom row.
    virtual bool IsAtBottom() const = 0;
};

using CKrUIRibbonSystemMenuItemCollection = CKrUICollection<CKrUIRibbonSystemMenuItem>;

// An entry of the ribbon's help menu (a flat list, never stored in a file):
// a command entry (bound) or, unbound and without a name, a separator.
class CKrUIRibbonHelpMenuItem : public CKrUIRibbonItem
{
public:
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    // The owner of the list that holds it; null in a group's list.
    virtual CKrUIRibbonItem* GetOwner() const = 0;
    virtual bool IsSeparator() const = 0;
};

using CKrUIRibbonHelpMenuItemCollection = CKrUICollection<CKrUIRibbonHelpMenuItem>;

class CKrUIMenuItemCollection;

// One node of a menu tree: a menu of the menu bar or a context menu, a
// popup (an item with children), a command entry (an item with a
// definition) or a separator (neither definition nor name). A name may
// begin with "~" (disabled) or "!." (checked).
class CKrUIMenuItem : public CKrUIItem
{
public:
    // Types: 0 menu-bar menus and their entries; context menus shown with
    // nothing selected (2), with a selection (3), while a command runs (4),
    // for an object class (5) and for a second key (6).
    enum Type
    {
        kOrdinary = 0,
        kContextDefault = 2,
        kContextSelection = 3,
        kContextCommand = 4,
        kContextObject = 5,
        kContextKey = 6,
    };

    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    // The aliases (callers may change the list; the group's alias map is
    // not told).
    virtual OdArray<CKrString>& GetAliases() = 0;
    // Appends a non-empty alias, without duplicate test.
    virtual void AddAlias(const CKrString& alias) = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    // The item whose children hold this one; null at the top.
    virtual CKrUIMenuItem* GetParent() const = 0;
    virtual CKrUIMenuItemCollection* GetItems() = 0;
    // No children.
    virtual bool IsEmpty() const = 0;
    // Neither definition nor name.
    virtual bool IsSeparator() const = 0;
    // Drops the definition and the name; children, aliases and keys stay.
    virtual void MakeSeparator() = 0;
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    // The class name an object context menu answers to, and the key a
    // type-6 context menu answers to.
    virtual const CKrString& GetObjectClassKey() const = 0;
    virtual const CKrString& GetSecondKey() const = 0;
    // The check mark: set once the item was shown with a "!." label or by
    // SetChecked; while it is set, using the entry toggles the prefix.
    virtual bool HasCheckMark() const = 0;
    // Check mark set and the name beginning with "!.".
    virtual bool IsChecked() const = 0;
    // Sets the check mark and puts "!." in front of the name (true) or
    // removes a leading one (false).
    virtual void SetChecked(bool checked) = 0;
    // Removes a leading "~" (true) or puts one in front of the name (false).
    virtual void SetEnabled(bool enabled) = 0;
    // The disabled mark that other modules store on the item (through the UI
    // manager's EnableMenuItem); the label is not touched.
    virtual bool IsDisabled() const { return false; }
    virtual void SetDisabled(bool /*disabled*/) {}
    // The check mark alone (the menu builder sets it for "!." labels).
    virtual void SetCheckMark(bool /*on*/) {}
    // The enabled state of the section entries of the building model.
    virtual bool GetEnabledState() const { return true; }
    // The submenu widget shown for the item (not owned; gone with its
    // parent widget).
    virtual QObject* GetLiveMenu() const { return nullptr; }
    virtual void SetLiveMenu(QObject* /*menu*/) {}
};

// The ordered items of a menu, a group's menus or context menus, or a
// workspace's menus. It owns its items (runtime items aside); an item that
// enters a collection of a group and is no separator gets a UID when it has
// none.
class CKrUIMenuItemCollection : public CKrUICollection<CKrUIMenuItem>
{
public:
    // Inserts the item behind `previous` (first without one); false when
    // `previous` is not in the collection, or for null or an item already in.
    virtual bool InsertAfter(CKrUIMenuItem* previous, CKrUIMenuItem* item) = 0;
    // Empties the collection, destroying the items (runtime items aside)
    // when asked.
    virtual void Clear(bool deleteItems) = 0;
    virtual bool Contains(const CKrUIMenuItem* item) const = 0;
    // The first item of exactly that name, else null.
    virtual CKrUIMenuItem* FindByName(const CKrString& name) const = 0;
    // The context menu that answers to a request: the first item of the
    // type; for type 5 the first whose object-class key equals the class
    // ignoring case or, ending in "$", matches in it as a pattern; for type
    // 6 the first whose second key equals the key ignoring case. Null for
    // type 5 without class, type 6 without key, and when none answers.
    virtual CKrUIMenuItem* FindContextMenu(int type, const CKrString& objectClass,
                                           const CKrString& secondKey) const = 0;
};

class CKrUIToolbarItemCollection;

// A classic toolbar and everything on it: one kind of item for both levels.
// A toolbar is an item of a group's (or a workspace's) toolbar list; its
// buttons, separators, controls and flyouts are the items of its own list.
// A button runs its definition; a control is the widget its definition
// makes; a flyout opens another toolbar of the model (its flyout target: the
// toolbar's UID, or an alias of an imported toolbar) as a pop-up row.
class CKrUIToolbarItem : public CKrUIItem
{
public:
    // Kinds: a button (also a separator and a toolbar), a control, a
    // flyout. Other values are kept and written back but build nothing.
    enum Kind
    {
        kButton = 0,
        kControl = 1,
        kFlyout = 2,
    };
    // A toolbar's place: the dock areas (Qt::ToolBarArea's values) or
    // floating.
    enum Orientation
    {
        kLeft = 1,
        kRight = 2,
        kTop = 4,
        kBottom = 8,
        kFloating = 16,
    };

    virtual const CKrString& GetName() const = 0;
    // Stores the name; a bound action shows it.
    virtual void SetName(const CKrString& name) = 0;
    virtual const OdArray<CKrString>& GetAliases() const = 0;
    // Appends a non-empty alias.
    virtual void AddAlias(const CKrString& alias) = 0;
    // A button takes the definition's name whenever the definition is
    // renamed.
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    // The item whose list holds this one; null for a toolbar.
    virtual CKrUIToolbarItem* GetParent() const = 0;
    virtual CKrUIToolbarItemCollection* GetItems() = 0;
    virtual int GetType() const = 0;
    virtual bool IsEmpty() const = 0;
    // A button without definition, flyout target and name (blanks and line
    // feeds aside).
    virtual bool IsSeparator() const = 0;
    virtual void MakeSeparator() = 0;
    virtual bool IsOnByDefault() const = 0;
    virtual void SetOnByDefault(bool on) = 0;
    virtual int GetOrientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
    virtual bool IsMovable() const = 0;
    // Nothing without a main window; else the flag, which the toolbar's
    // live widget takes.
    virtual void SetMovable(bool movable) = 0;
    virtual int GetDefaultXLocation() const = 0;
    virtual void SetDefaultXLocation(int x) = 0;
    virtual int GetDefaultYLocation() const = 0;
    virtual void SetDefaultYLocation(int y) = 0;
    // The toolbar shows as a row of the tool matrix instead of as a classic
    // toolbar; the live toolbar follows.
    virtual bool IsInToolMatrix() const = 0;
    virtual void SetInToolMatrix(bool in) = 0;
    virtual int GetMatrixIndex() const = 0;
    virtual void SetMatrixIndex(int index) = 0;
    virtual bool IsExpanded() const = 0;
    virtual void SetExpanded(bool expanded) = 0;
    virtual bool IsVisibleInToolMatrix() const = 0;
    virtual void SetVisibleInToolMatrix(bool visible) = 0;
    virtual int GetRows() const = 0;
    virtual void SetRows(int rows) = 0;
    virtual const CKrString& GetFlyoutTarget() const = 0;
    // A non-empty target makes the item a flyout.
    virtual void SetFlyoutTarget(const CKrString& target) = 0;
    virtual int GetDockRow() const = 0;
    virtual void SetDockRow(int row) = 0;
    virtual int GetDockColumn() const = 0;
    virtual void SetDockColumn(int column) = 0;
    // The group's id, "_" and the UID: the name under which the main
    // window's toolbar registry finds the live toolbar.
    virtual const CKrString& GetObjectName() const = 0;
    // The UI manager names the toolbars it builds (a runtime toolbar
    // "ID_TbRuntime" and its name).
    virtual void SetObjectName(const CKrString& name) = 0;
    // A toolbar shows its own definition's icon on the flyouts that name it
    // ("use_icon").
    virtual bool GetUseIcon() const { return false; }
    // The live object bound to the item, refreshed from its definition: a
    // button's action (icon, texts and tips), a control's widget as it is;
    // null for other kinds and while nothing is bound.
    virtual QObject* RefreshAction() { return nullptr; }
    // The action (button) or widget (control) that the live toolbar made
    // for the item, as it is; null while nothing is bound.
    virtual QObject* GetQtObject() const { return nullptr; }
    // The live toolbar binds a button to its action (which then shows the
    // item's texts) and a control to its widget; the item does not own them.
    virtual void SetAction(QObject* /*action*/) {}
    virtual void SetWidget(QObject* /*widget*/) {}
    // Forgets the live objects of the toolbar, of its items and of the
    // toolbars its flyouts open.
    virtual void ClearQtObjects() {}
    // The button's name is a DIESEL expression that the live toolbar
    // evaluates on the active drawing (a leading "~" disables the button).
    virtual bool IsDieselLabel() const { return false; }
    virtual void SetDieselLabel(bool /*diesel*/) {}
};

// The ordered items of a toolbar, or a group's or a workspace's toolbars.
// A group's list and the lists below it own their items (runtime items
// aside); a workspace's list owns none.
class CKrUIToolbarItemCollection : public CKrUICollection<CKrUIToolbarItem>
{
public:
    // Inserts the item behind `previous` (first without one); false when
    // `previous` is not in the collection, or for null or an item already in.
    virtual bool InsertAfter(CKrUIToolbarItem* previous, CKrUIToolbarItem* item) = 0;
    // Empties the collection, destroying the items (runtime items aside)
    // when asked.
    virtual void Clear(bool deleteItems) = 0;
    virtual bool Contains(const CKrUIToolbarItem* item) const = 0;
    // The first item of exactly that name / with exactly that alias / UID,
    // else null.
    virtual CKrUIToolbarItem* FindByName(const CKrString& name) const = 0;
    virtual CKrUIToolbarItem* FindByAlias(const CKrString& alias) const = 0;
    virtual CKrUIToolbarItem* FindById(const CKrString& uid) const = 0;
};

// A shortcut key: a key sequence that runs a definition. While the main
// window exists, every accelerator that is not obsolete has a live shortcut
// on every shortcut window.
class CKrUIAccelerator : public CKrUIItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    virtual QKeySequence GetKeySequence() const = 0;
    // Takes the key: the live shortcuts follow, and a binding that held the
    // key before loses it.
    virtual void SetKeySequence(const QKeySequence& key) = 0;
};

// The accelerators of a group, in the order of adding. An accelerator
// without definition is refused; GetAt past the end raises
// OdError(eInvalidIndex).
class CKrUIAcceleratorsCollection : public CKrUICollection<CKrUIAccelerator>
{
public:
    // Takes the first accelerator of the key other than `keep` out (it is
    // kept aside, not destroyed, and keeps its key) and answers it; null
    // when none has the key.
    virtual CKrUIAccelerator* DetachByKeySequence(const QKeySequence& key, const CKrUIAccelerator* keep = nullptr) = 0;
    // The key of the first accelerator of the definition object itself /
    // of a definition of the same id ignoring case; false, leaving `key`,
    // when none has one.
    virtual bool FindKeyByDefinition(const CKrUIItemDefinition* definition, QKeySequence& key) const = 0;
    virtual bool FindKeyByDefinitionId(const CKrUIItemDefinition* definition, QKeySequence& key) const = 0;
};

// A mouse or tablet button, alone or with Shift, Ctrl or both, bound to a
// definition. Button numbers need not be unique: a click runs the first
// button of its number.
class CKrUIButton : public CKrUIItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    virtual int GetButtonNumber() const = 0;
};

// The buttons of one device and modifier combination, in the order of
// adding; GetAt past the end raises OdError(eInvalidIndex).
class CKrUIButtonsCollection : public CKrUICollection<CKrUIButton>
{
public:
    // The first button of the number, or null.
    virtual CKrUIButton* FindByButtonNumber(int number) const = 0;
};

// A double-click action: the definition that runs when an object of the
// class (compared exactly) is double-clicked.
class CKrUIDoubleClickAction : public CKrUIItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual const CKrString& GetClass() const = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
};

class CKrUIDoubleClickActionsCollection : public CKrUICollection<CKrUIDoubleClickAction>
{
public:
    // The first action whose class is exactly the name; null for an empty
    // name or when none has it.
    virtual CKrUIDoubleClickAction* FindByClass(const CKrString& className) const = 0;
};

// A tablet menu: a grid of rows x columns command cells (at most 32766
// cells), each naming a definition or nothing. Every filled cell counts as
// one user of its definition.
class CKrUITabletMenu : public CKrUIItem
{
public:
    virtual int GetRowsNumber() const = 0;
    // False, changing nothing, for a negative number or more than 32766
    // cells; rows taken away release their definitions.
    virtual bool SetRowsNumber(int rows) = 0;
    virtual int GetColumnsNumber() const = 0;
    virtual bool SetColumnsNumber(int columns) = 0;
    // Null for an empty cell or a position outside the grid.
    virtual CKrUIItemDefinition* GetItem(int row, int column) const = 0;
    // False for a position outside the grid.
    virtual bool SetItem(int row, int column, CKrUIItemDefinition* definition) = 0;
    // The name of the definition of the first cell; empty without one.
    virtual CKrString GetFirstItemName() const = 0;
};

// A group's tablet menus; Remove empties the menu's grid.
class CKrUITabletMenusCollection : public CKrUICollection<CKrUITabletMenu>
{
};

// An image menu (a title and a grid of columns x rows, no definition) or
// one of its entries (a definition, an image library and an image name), or
// a separator among the entries.
class CKrUIImageItemCollection;
class CKrUIImageItem : public CKrUIItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual const CKrString& GetDialogTitleName() const = 0;
    virtual void SetDialogTitleName(const CKrString& title) = 0;
    virtual const CKrString& GetImageLibrary() const = 0;
    virtual void SetImageLibrary(const CKrString& library) = 0;
    virtual const CKrString& GetImage() const = 0;
    virtual void SetImage(const CKrString& image) = 0;
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    // Not owned; nothing in the model sets it.
    virtual void* GetAttachedObject() const = 0;
    virtual CKrUIImageItemCollection* GetItems() = 0;
    virtual bool IsSeparator() const = 0;
    // Clears the definition and the name.
    virtual void MakeSeparator() = 0;
    virtual int GetColumns() const = 0;
    virtual void SetColumns(int columns) = 0;
    virtual int GetRows() const = 0;
    virtual void SetRows(int rows) = 0;
};

class CKrUIImageItemCollection : public CKrUICollection<CKrUIImageItem>
{
public:
    // Empties the collection; with `destroy` the items lose their
    // definitions and are destroyed.
    virtual void Clear(bool destroy) = 0;
    virtual bool Contains(const CKrUIImageItem* item) const = 0;
};

// A temporary override key: held down, it submits its down macro; the up
// macro belongs to its release. While the main window exists, a key that is
// not obsolete and is no plain function key has a live shortcut.
class CKrUITempOverrideKey : public CKrUIItem
{
public:
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual const CKrString& GetDescription() const = 0;
    virtual void SetDescription(const CKrString& description) = 0;
    virtual QKeySequence GetKeySequence() const = 0;
    // Stores the key and renews the live shortcut.
    virtual void SetKeySequence(const QKeySequence& key) = 0;
    virtual const CKrString& GetMacroDown() const = 0;
    virtual void SetMacroDown(const CKrString& macro) = 0;
    virtual const CKrString& GetMacroUp() const = 0;
    virtual void SetMacroUp(const CKrString& macro) = 0;
    // The live shortcut's context (Qt::ShortcutContext); nothing without one.
    virtual void SetShortcutContext(int context) = 0;
};

// GetAt past the end raises OdError(eInvalidIndex). Remove takes the key's
// live shortcut away.
class CKrUITempOverrideKeysCollection : public CKrUICollection<CKrUITempOverrideKey>
{
public:
    // The first key of exactly the sequence, or null.
    virtual CKrUITempOverrideKey* FindByKeySequence(const QKeySequence& key) const = 0;
    // Takes the first key of the sequence other than `keep` out of the
    // collection (its live shortcut goes; the collection still owns it) and
    // answers it; null when none has the key.
    virtual CKrUITempOverrideKey* DetachByKeySequence(const QKeySequence& key,
                                                      const CKrUITempOverrideKey* keep = nullptr) = 0;
};

// A workspace's record of one dock widget of the main window: whether it
// is shown, on top of its dock group, dockable, and its dock area. Records
// are keyed by the dock widget's object name, ignoring case; a record is
// bound to the live dock widget of that name while there is one.
class CKrUIDockableWindow
{
public:
    virtual ~CKrUIDockableWindow() = default;
    virtual bool IsVisible() const = 0;
    // Stores the flag and shows or hides the bound dock widget at once.
    virtual void SetVisible(bool visible) = 0;
    // The dock areas the bound dock widget allows (bits 1 left, 2 right,
    // 4 top, 8 bottom); 31 while none is bound.
    virtual int GetAllowedAreas() const = 0;
    // The dock area (16: floating).
    virtual int GetOrientation() const = 0;
    // False, changing nothing, when the value has no bit in common with the
    // allowed areas.
    virtual bool SetOrientation(int orientation) = 0;
    virtual bool IsDockable() const = 0;
    virtual void SetDockable(bool dockable) = 0;
    // The dock's title (the file's name while no dock is bound), its object
    // name (lower-cased), and the description and icon path of the bound
    // dock.
    virtual const CKrString& GetName() const = 0;
    virtual const CKrString& GetObjectName() const = 0;
    virtual const CKrString& GetDescription() const = 0;
    virtual const CKrString& GetIconPath() const = 0;
    // Whether a live dock widget is bound to the record, and the dock's
    // state with this record's shown and on-top flags (the kernel's fresh
    // record while none is bound).
    virtual bool HasDockWidget() const { return false; }
    virtual DockWidgetData GetDockWidgetData() const { return DockWidgetData(); }
};

// A workspace's records of the dock widgets, in order; it owns them.
class CKrUIDockableWindowCollection
{
public:
    virtual ~CKrUIDockableWindowCollection() = default;
    virtual unsigned GetCount() const = 0;
    // Null past the end.
    virtual CKrUIDockableWindow* GetAt(unsigned index) const = 0;
    // Takes whether each dock of the main window is shown and on top into
    // its record, while the profile's "AutoSaveOnSwitchingWorksapces" is on.
    virtual void UpdateFromDockWidgets() = 0;
};

// A workspace: a named arrangement of the user interface (the menus of the
// menu bar, the toolbars, the ribbon's tabs, quick access bar and system
// menu, the dock records, the status bar and the menu bar). It owns none of
// the items it shows: it refers to them by their group's id and their UID.
// Its name and description have translations by interface language.
class CKrUIWorkspace
{
public:
    virtual ~CKrUIWorkspace() = default;
    // The name the UI manager keeps it under (SetName does not re-key it).
    virtual const CKrString& GetName() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    // The name / description of the current interface language, else the
    // stored one. SetLocalName sets only the translation; SetDescription
    // sets the translation and the stored description.
    virtual CKrString GetLocalName() const = 0;
    virtual void SetLocalName(const CKrString& name) = 0;
    virtual const CKrString& GetFileName() const = 0;
    virtual void SetFileName(const CKrString& fileName) = 0;
    virtual CKrString GetDescription() const = 0;
    virtual void SetDescription(const CKrString& description) = 0;
    // The root menus of the menu bar (a view: the items are the groups').
    virtual CKrUIMenuItemCollection* GetMenus() = 0;
    // The toolbars (a view), and a second toolbar list that nothing fills.
    virtual CKrUIToolbarItemCollection* GetToolbars() = 0;
    virtual CKrUIToolbarItemCollection* GetSecondaryToolbars() = 0;
    // The ribbon's tabs (a view: the tabs are the groups'), and the quick
    // access bar and application menu in use (null while there is none or
    // while the one named is in no loaded group).
    virtual CKrUIRibbonTabCollection* GetRibbonTabs() = 0;
    virtual CKrUIRibbonQuickAccessBar* GetQuickAccessBar() const = 0;
    virtual CKrUIRibbonSystemMenuItem* GetSystemMenu() const = 0;
    // Makes the bar the one in use, named by the loaded group of that name
    // (ignoring case; else the UI manager's runtime group of that name);
    // with a name no such group has, nothing changes. Null clears it.
    virtual void SetQuickAccessBar(CKrUIRibbonQuickAccessBar* bar, const CKrString& groupName) = 0;
    // Makes the item the application menu in use, named by the id of its
    // group; null changes nothing.
    virtual void SetSystemMenu(CKrUIRibbonSystemMenuItem* /*item*/, const CKrString& /*groupId*/) {}
    // The dock records, first brought in line with the main window's docks.
    virtual CKrUIDockableWindowCollection* GetDockableWindows() = 0;
    virtual bool IsStatusBarVisible() const = 0;
    virtual void SetStatusBarVisible(bool visible) = 0;
    // Brings the dock records in line with the main window's docks, then
    // lets them take the docks' states (which they do only while the
    // profile's "AutoSaveOnSwitchingWorksapces" is on).
    virtual void UpdateAndStoreDockStates() = 0;
    // The last MENUBAR value remembered for the workspace.
    virtual bool GetMenuBarState() const = 0;
    virtual void SetMenuBarState(bool shown) = 0;
    // Deletes the workspace's file when it exists (the UI manager's removal
    // of a workspace).
    virtual void RemoveFile() = 0;
    // Writes the workspace to its file / reads it from its file again;
    // false when that fails or the workspace does not do it.
    virtual bool SaveToFile() { return false; }
    virtual bool LoadFromFile() { return false; }
};

// The UI manager's workspaces as other components see them: a view over
// its map from name to workspace, in name order. It owns nothing.
class CKrUIWorkspaceCollection
{
public:
    virtual ~CKrUIWorkspaceCollection() = default;
    // The UI manager's answer: false when the name is taken / the workspace
    // is not among its workspaces.
    virtual bool Add(CKrUIWorkspace* workspace) = 0;
    virtual bool Remove(CKrUIWorkspace* workspace) = 0;
    virtual unsigned GetCount() const = 0;
    // Null for an index out of range.
    virtual CKrUIWorkspace* GetAt(int index) const = 0;
    // Makes it current; whether it then is.
    virtual bool SetCurrent(CKrUIWorkspace* workspace) = 0;
    // Whether a workspace of its name is there.
    virtual bool Contains(const CKrUIWorkspace* workspace) const = 0;
    virtual void SetGroup(CKrUIGroup* group) = 0;
    virtual CKrString GetUidPrefix() const = 0;
};

// A customization group: the content of one customization file (the main
// file, a partial file, an imported file) or of what programs add at run
// time. It owns one collection per item kind.
class CKrUIGroup
{
public:
    virtual ~CKrUIGroup() = default;
    virtual const CKrString& GetName() const = 0;
    // The ".xml" file the group is saved to.
    virtual const CKrString& GetFileName() const = 0;
    virtual bool IsMainGroup() const = 0;
    virtual CKrUIItemDefinitionCollection* GetItemDefinitions() = 0;
    // The menu bar's menus and the context menus.
    virtual CKrUIMenuItemCollection* GetMenus() = 0;
    virtual CKrUIMenuItemCollection* GetContextMenus() = 0;
    // The toolbars; the secondary toolbars, which nothing fills.
    virtual CKrUIToolbarItemCollection* GetToolbars() = 0;
    virtual CKrUIToolbarItemCollection* GetSecondaryToolbars() = 0;
    virtual CKrUIAcceleratorsCollection* GetAccelerators() = 0;
    // The button collections by device and modifiers.
    enum ButtonSet
    {
        kButtonsMouse,
        kButtonsMouseShift,
        kButtonsMouseCtrl,
        kButtonsMouseCtrlShift,
        kButtonsTablet,
        kButtonsTabletShift,
        kButtonsTabletCtrl,
        kButtonsTabletCtrlShift,
        kButtonSetCount
    };
    virtual CKrUIButtonsCollection* GetButtons(ButtonSet set) = 0;
    virtual CKrUIDoubleClickActionsCollection* GetDoubleClickActions() = 0;
    virtual CKrUITempOverrideKeysCollection* GetTempOverrideKeys() = 0;
    virtual CKrUITabletMenusCollection* GetTabletMenus() = 0;
    virtual CKrUIImageItemCollection* GetImageMenus() = 0;
    // The ribbon's definitions.
    virtual CKrUIRibbonPanelCollection* GetRibbonPanels() = 0;
    virtual CKrUIRibbonTabCollection* GetRibbonTabs() = 0;
    virtual CKrUIRibbonQuickAccessBarCollection* GetRibbonQuickAccessBars() = 0;
    virtual CKrUIRibbonSystemMenuItemCollection* GetRibbonSystemMenuItems() = 0;
    virtual CKrUIRibbonHelpMenuItemCollection* GetRibbonHelpMenuItems() = 0;
    virtual CKrUIItemDefinition* GetMiddleButtonDoubleClickAction() const = 0;
    virtual void SetMiddleButtonDoubleClickAction(CKrUIItemDefinition* definition) = 0;
    virtual bool IsRuntime() const = 0;

    // The group's id (workspaces name its items by it): a new UID when the
    // group is made, the file's when one is read.
    virtual const CKrString& GetId() const = 0;
    virtual void SetId(const CKrString& id) = 0;
    // Assigns the name; the UI manager's map is not told.
    virtual void SetName(const CKrString& name) = 0;
    // Moves the UI manager's entry of the group to the new name and takes
    // the name; false, changing nothing, when another loaded group has it.
    virtual bool Rename(const CKrString& name) = 0;
    virtual void SetMainGroup(bool main) = 0;
    virtual void SetRuntime(bool runtime) = 0;
    // The file last handed to LoadFile (the ".xml" beside an imported file).
    virtual const CKrString& GetSourcePath() const = 0;

    // The partial customization files of the main group, as stored.
    virtual const OdArray<CKrString>& GetPartialFiles() const = 0;
    // Appends unless an equal (exact) entry is present.
    virtual void AddPartialFile(const CKrString& fileName) = 0;
    virtual void RemovePartialFile(const CKrString& fileName) = 0;

    // Aliases of imported pop-up menus. An alias looked up with a group
    // prefix ("GROUP.ALIAS") finds what the bare alias finds; letter case
    // counts.
    virtual void SetMenuAlias(const CKrString& alias, CKrUIMenuItem* menu) = 0;
    virtual CKrUIMenuItem* FindMenuByAlias(const CKrString& alias) const = 0;

    // Fills the ribbon's help menu with the program's default entries.
    virtual void FillDefaultHelpMenu() = 0;

    // Files. LoadFile reads any supported file into this new, empty group
    // (with the overlay index of the main file, when given); LoadXMLFile one
    // group file, on top of what the group holds when merging; SaveXMLFile
    // writes the group file through a temporary file. Each answers whether
    // it succeeded.
    virtual bool LoadFile(const CKrString& path, const CKrString& overrideListPath = CKrString()) = 0;
    virtual bool LoadXMLFile(const CKrString& path, bool merge) = 0;
    virtual bool SaveXMLFile(const CKrString& path) = 0;
    // The ribbon's tab selectors; null where the group keeps them as read.
    virtual CKrUICollection<CKrUIRibbonTabSelector>* GetRibbonTabSelectors() { return nullptr; }
};
