#pragma once
// The kernel's view of the UI manager (customization files, menus, toolbars
// and the ribbon) and of the ribbon builder with its ribbon bar. The
// application implements them.
#include "KrDocumentManager.h"
#include "KrInterfaces.h"
#include "KrString.h"
#include "KrToolBars.h"
#include "KrVariableSources.h"
#include "KrUIItems.h"
#include "KrUIRibbonItems.h"
#include <QByteArray>
#include <QList>
#include <memory>

class CKrSettings;
class CKrUIRibbonLists;
class QMainWindow;
class QObject;
class QPoint;
class QKeySequence;
class QMenu;
class QToolBar;
class QWidget;

// A saved arrangement of the main window: the state of every named dock
// widget, the place of every toolbar and the window's geometry, copied
// between the record and the live window, filled from the customization
// workspace and moved to and from a settings store. Dock and toolbar names
// are keys lower-cased. The UI manager owns two, made through
// CreateKrMainWindowLayout: kind 1 of the document state, kind 0 of the
// no-document state.
class CKrMainWindowLayout
{
public:
    // The parts mask of every operation.
    enum LayoutParts
    {
        kToolBars = 1,
        kDockWidgets = 2,
        kGeometry = 4,
        kAll = 7,
    };
    virtual ~CKrMainWindowLayout() = default;
    virtual int GetKind() const = 0;
    // Applies the parts to the window (may be null: the geometry is then
    // left); onlyDock limits the dock records applied to that dock's.
    virtual bool Restore(QWidget* window, int parts, CKrDockWidget* onlyDock = nullptr) = 0;
    // Records the live window; all false records only the persistent docks.
    virtual void Save(QWidget* window, int parts, bool all) = 0;
    // Refills the parts from the customization workspace.
    virtual void LoadFromWorkspace(int parts, bool reset = false) = 0;
    // The record of the dock / the valid record of the toolbar of the name
    // (any letter case), or null; create: a toolbar without a valid record
    // gets one from its live state, else the default one.
    virtual DockWidgetData* FindDockWidgetData(const CKrString& name) = 0;
    virtual ToolBarData* GetToolBarData(const CKrString& name, bool create) = 0;
    virtual int GetDockWidgetCount() const = 0;
    virtual bool IsGeometryEmpty() const = 0;
    // The window geometry (QWidget::saveGeometry's form) and the number of
    // the screen that showed it (-1: none recorded).
    virtual const QByteArray& GetGeometry() const = 0;
    virtual void SetGeometry(const QByteArray& geometry) = 0;
    virtual int GetScreenIndex() const = 0;
    // Reads the parts from the store's group "window", converting an older
    // form; layoutName only finds an older form's layout blob.
    virtual void LoadSettings(CKrSettings& store, int parts, CKrString layoutName) = 0;
    // Writes the parts into the store (in memory; saving the file is the
    // store's).
    virtual void SaveSettings(CKrSettings& store, int parts) = 0;
};
using KrMainWindowLayoutFactory = std::unique_ptr<CKrMainWindowLayout> (*)(int kind);
// The main window's module registers its maker at start-up; until then
// (and in programs without it) the records made keep nothing and restore
// nothing.
void SetKrMainWindowLayoutFactory(KrMainWindowLayoutFactory factory);
std::unique_ptr<CKrMainWindowLayout> CreateKrMainWindowLayout(int kind);

// Told by the UI manager of what happens to the items other modules follow.
// Every operation does nothing unless overridden.
class CKrUIReactor
{
public:
    virtual ~CKrUIReactor() = default;
    // After the item was made / before it goes.
    virtual void OnToolbarCreated(CKrUIToolbarItem* /*toolbar*/) {}
    virtual void OnItemDefinitionCreated(CKrUIItemDefinition* /*definition*/) {}
    virtual void OnMenuItemCreated(CKrUIMenuItem* /*item*/) {}
    virtual void OnToolbarAboutToBeDeleted(CKrUIToolbarItem* /*toolbar*/) {}
    virtual void OnItemDefinitionAboutToBeDeleted(CKrUIItemDefinition* /*definition*/) {}
    virtual void OnMenuItemAboutToBeDeleted(CKrUIMenuItem* /*item*/) {}
    // A toolbar was shown or hidden / its widget was made.
    virtual void OnToolBarVisibilityChanged(CKrUIToolbarItem* /*toolbar*/, bool /*visible*/) {}
    virtual void OnToolBarWidgetCreated(CKrUIToolbarItem* /*toolbar*/, QToolBar* /*widget*/) {}
    // A menu is about to be filled again.
    virtual void OnMenuAboutToBeFilled(CKrUIMenuItem* /*menu*/) {}
    // The customization is about to be read again / was read and built.
    virtual void OnInterfaceAboutToReload() {}
    virtual void OnInterfaceReloaded() {}
    // The ribbon made the control of the id.
    virtual void OnRibbonControlCreated(const CKrString& /*controlId*/, QWidget* /*widget*/) {}
};

// A contributor of context-menu entries, registered with the UI manager by
// the module that owns it (never deleted by the manager). Each time a
// context menu is built it is asked for its entries and then told that the
// request is over.
class CKrUIContextMenuExtension
{
public:
    virtual ~CKrUIContextMenuExtension() = default;
    // A new item (owned by the menu from then on) for the menu of the name
    // and the selected objects, or null: with an empty label its children
    // join the menu, else the item joins it as a submenu.
    virtual CKrUIMenuItem* Contribute(const CKrString& /*menuName*/, const OdArray<OdDbObjectId>& /*ids*/)
    {
        return nullptr;
    }
    // After every Contribute request.
    virtual void Finish() {}
};

// A contributor of the default-mode context menu's entries.
class CKrUIHook : public CKrUIContextMenuExtension
{
};

// The UI manager; it also follows the documents as a document-manager
// reactor.
class QAction;
class CKrUI : public CKrDocumentManagerReactor
{
public:
    // True when the saved document layout holds no dock-widget records.
    virtual bool IsDocumentLayoutEmpty() const = 0;
    virtual void LoadInterface() = 0;
    virtual bool IsInterfaceLoaded() const = 0;
    // Builds the menus into the widget and the toolbars into the window.
    virtual void CreateMenu(QWidget* menuWidget) = 0;
    virtual void CreateToolBars(QMainWindow* window) = 0;
    // Writes every loaded group and workspace back to its own file under the
    // customization lock; false when a file could not be written (its old
    // bytes stay) or the lock was not taken (nothing is written then).
    virtual bool SaveXMLFile() = 0;
    // As SaveXMLFile, for any module that asks.
    virtual bool SaveInterface() { return SaveXMLFile(); }
    // Loads one further customization file as a group (a partial file):
    // true when a group was loaded and added (then handed out through
    // `group` when given).
    virtual bool LoadResourceFile(const CKrString& /*path*/, CKrUIGroup** /*group*/ = nullptr) { return false; }
    virtual void ClearInterface() = 0;
    // One keyword action per keyword of the active document's current
    // prompt, made with the parent; triggered, an action answers the prompt
    // with its keyword. For a toolbar (the options toolbar) "_FENCE" is
    // left out, and a selection or a request taking arbitrary input offers
    // its request's keywords when the prompt lists none. Empty without a
    // document or keywords.
    virtual QList<QAction*> BuildKeywordActions(QObject* /*parent*/, bool /*toolbar*/ = true) { return {}; }
    // The UI state: -1 before the first switch, 1 the document state, 0 the
    // no-document state (the start-up menu's layout while no drawing is
    // open). saveLayout records the document layout on the way out of the
    // document state. Nothing happens without a main window.
    virtual void SetNoDocumentState(bool noDocument, bool saveLayout) = 0;
    virtual int GetNoDocumentState() const = 0;
    bool IsInNoDocumentState() const { return GetNoDocumentState() == 0; }
    // The layout records: 1 of the document state, 0 of the no-document
    // state, any other kind the record of the state in force.
    virtual CKrMainWindowLayout& GetMainWindowLayout(int kind) = 0;
    // Toolbars that the manager built, which the interface lock disables.
    virtual void RegisterToolBar(QToolBar* toolBar) = 0;
    virtual QList<QToolBar*> GetToolBars() const = 0;
    // The ribbon bar and the classic menu bar it replaced (owned by the
    // manager while it has no parent).
    virtual void SetRibbonBar(QWidget* ribbonBar) = 0;
    virtual QWidget* GetRibbonBar() const = 0;
    virtual void SetClassicMenuBar(QWidget* menuBar) = 0;
    virtual QWidget* GetClassicMenuBar() const = 0;
    // Builds the ribbon again from the current workspace; nothing without a
    // ribbon.
    virtual void UpdateRibbon() {}
    // Rebuilds the toolbars of every workspace so that they take the current
    // icon size; nothing without a main window.
    virtual void RefreshToolBars() {}
    // Toolbars the maker's modules make at run time: one in the main group
    // shown at once (answers its toolbar name), one added to a named group
    // (null when no group bears the name), and their removal.
    virtual CKrString CreateRuntimeToolBar(const CKrString& /*name*/) { return CKrString(); }
    virtual CKrUIToolbarItem* AddRuntimeToolBar(const CKrString& /*name*/, const CKrString& /*groupName*/)
    {
        return nullptr;
    }
    virtual void RemoveRuntimeToolBar(const CKrString& /*name*/) {}
    virtual void RemoveToolBar(CKrUIToolbarItem* /*toolbar*/) {}
    // LOCKUI changed: the classic toolbars take the lock again.
    virtual void OnLockUIChanged() {}
    // The viewport toolbar: the toolbar builder hands over the items of the
    // last toolbar it built with one of the viewport toolbar ids ("TTB_47"
    // to "TTB_50", "TTB_511", "TTB_512"); their tiled-viewport items and
    // scale list then follow the active layout (called when a toolbar
    // changes, a document is activated and TILEMODE changes).
    virtual void SetViewportToolBarItems(CKrUIToolbarItemCollection* /*items*/) {}
    virtual void UpdateToolBarViewportItems() {}

    // What the profiles ask of the UI manager; nothing until it is built.
    // A deferred rebuild of the user interface: the event of this type is
    // posted to the main frame's widget, whose handler calls DoUpdate
    // (reload: the customization files are saved and read again). Several
    // requests before the event is handled give one rebuild.
    static constexpr int kUpdateEvent = 1516;
    virtual void PostUpdate(int /*reload*/) {}
    virtual void DoUpdate() {}
    // The clean-screen state (the main window full screen, toolbars and
    // docks but the command window hidden).
    virtual bool IsCleanScreen() const { return false; }
    // Records the main window, the toolbar settings and the toolbar layout
    // of the menu file into a profile's store / restores them from it.
    virtual void SaveState(CKrSettings* /*store*/) {}
    virtual void SaveToolBarSettings(CKrSettings* /*store*/) {}
    virtual void SaveToolBarLayout(CKrSettings* /*store*/, const CKrString& /*menuFile*/) {}
    virtual void LoadToolBarSettings(CKrSettings* /*store*/) {}
    virtual void LoadToolBarLayout(CKrSettings* /*store*/, const CKrString& /*menuFile*/) {}
    virtual void ResetToolBarState() {}
    virtual void SaveMatrixToolBarState(CKrSettings* /*store*/) {}
    virtual void SetFullScreen(bool /*on*/) {}
    // Context-menu hooks (the same hook may stand twice; one removal takes
    // one entry out) and UI reactors (each once), neither owned.
    virtual void AddHook(CKrUIHook* /*hook*/) {}
    virtual void RemoveHook(CKrUIHook* /*hook*/) {}
    virtual void AddUIReactor(CKrUIReactor* /*reactor*/) {}
    virtual void RemoveUIReactor(CKrUIReactor* /*reactor*/) {}
    // Tells the UI reactors that the menu item is about to be shown (a menu
    // fills itself from it next).
    virtual void NotifyMenuAboutToBeFilled(CKrUIMenuItem* /*menu*/) {}
    // The extensions of the edit-mode and object menus, by menu name (any
    // letter case; several per name, in registration order, a pair once),
    // and of the command-mode menu, one per command name (any letter case).
    virtual void AddContextMenuExtension(const CKrString& /*name*/, CKrUIContextMenuExtension* /*extension*/) {}
    virtual void RemoveContextMenuExtension(const CKrString& /*name*/, CKrUIContextMenuExtension* /*extension*/) {}
    virtual void SetCommandContextMenuExtension(const CKrString& /*command*/, CKrUIContextMenuExtension* /*extension*/)
    {
    }
    virtual void RemoveCommandContextMenuExtension(const CKrString& /*command*/) {}
    // Input waiting for the program (for long-running code of other
    // modules): true when the cursor moved since ResetInputCheck (asked for
    // with mouseMove), else what the input-poll handler finds.
    virtual bool IsInputPending(bool /*mouseMove*/, bool /*wheel*/, bool /*buttons*/, bool /*keys*/)
    {
        return false;
    }
    virtual void ResetInputCheck() {}
    // Whether a workspace of the name exists / the current one's name
    // (empty without one).
    virtual bool HasWorkspace(const CKrString& /*name*/) const { return false; }
    virtual CKrString GetCurrentWorkspaceName() const { return CKrString(); }

    // --- the customization model's objects ----------------------------------
    // Every object is returned unowned; the model's collections and groups
    // give theirs back through the deleting operations.
    // A new random UUID in Qt's text form: lower-case 8-4-4-4-12 in braces.
    virtual CKrString CreateUID() = 0;
    // A new definition of the id with the context (the manager's own when
    // null); never null. The runtime one is never saved, and no collection
    // deletes it.
    virtual CKrUIItemDefinition* CreateItemDefinition(const CKrString& id, CKrUIContext* context = nullptr) = 0;
    virtual CKrUIItemDefinition* CreateRuntimeItemDefinition(const CKrString& id,
                                                             CKrUIContext* context = nullptr) = 0;
    // Deletes the definition; null is ignored.
    virtual void DeleteItemDefinition(CKrUIItemDefinition* definition) = 0;
    // Takes the definition out of every group's definitions without
    // deleting it; true when some group held it.
    virtual bool RemoveItemDefinition(CKrUIItemDefinition* definition) = 0;
    // A new entry of the ribbon's help menu (the UID may be empty).
    virtual CKrUIRibbonHelpMenuItem* CreateRibbonHelpMenuItem(const CKrString& uid) = 0;
    // Destroys an item; null is ignored.
    virtual void DeleteItem(CKrUIItem* item) = 0;
    // A new ribbon row with the UID (an empty one stays empty); DeleteItem
    // destroys it with its items. Never null.
    virtual CKrUIRibbonRow* CreateRibbonRow(const CKrString& uid) = 0;
    // A new item of a row of the kind (3 to 11, CKrUIRibbonItem::Kind)
    // with the UID (a new one when empty); null for any other kind.
    virtual CKrUIRibbonRowItem* CreateRibbonRowItem(int kind, const CKrString& uid) = 0;
    // Destroys a row item with what it holds; null is ignored.
    virtual void DeleteRibbonRowItem(CKrUIRibbonRowItem* item) = 0;
    // A new ribbon panel / tab / tab selector with the UID (a new one when
    // empty); never null. DeleteItem destroys a tab (not the panels it
    // shows) and a selector.
    virtual CKrUIRibbonPanel* CreateRibbonPanel(const CKrString& uid) = 0;
    virtual CKrUIRibbonTab* CreateRibbonTab(const CKrString& uid) = 0;
    virtual CKrUIRibbonTabSelector* CreateRibbonTabSelector(const CKrString& uid) = 0;
    // Destroys a panel with its rows, whatever tab shows it (the tabs that
    // show it must have let it go); null is ignored.
    virtual void DeleteRibbonPanel(CKrUIRibbonPanel* panel) = 0;
    // The ribbon definitions of a new group (KrUIRibbonLists.h), owned by
    // the group; null where there are none (the group then keeps its ribbon
    // sections as read).
    virtual CKrUIRibbonLists* CreateRibbonLists(CKrUIGroup* /*group*/) { return nullptr; }
    // A new quick access bar / bar entry / application-menu item with the
    // UID (an empty one stays empty); null where the ribbon definitions
    // make their own. DeleteItem destroys a bar and an application-menu
    // item; an entry goes through DeleteRibbonQuickAccessBarItem, which
    // takes it off the ribbon's quick access toolbar first.
    virtual CKrUIRibbonQuickAccessBar* CreateRibbonQuickAccessBar(const CKrString& /*uid*/) { return nullptr; }
    virtual CKrUIRibbonQuickAccessBarItem* CreateRibbonQuickAccessBarItem(const CKrString& /*uid*/) { return nullptr; }
    virtual CKrUIRibbonSystemMenuItem* CreateRibbonSystemMenuItem(const CKrString& /*uid*/) { return nullptr; }
    virtual void DeleteRibbonQuickAccessBarItem(CKrUIRibbonQuickAccessBarItem* item) { DeleteItem(item); }
    // A new QAction for the definition, owned by the caller; null where no
    // actions are made (no widgets).
    virtual QObject* CreateDefinitionAction(CKrUIItemDefinition* /*definition*/) { return nullptr; }
    // The ribbon's run-time state of a row item: the live widget follows,
    // and the item records the state (the UI manager records it only when
    // the item's widget is on the ribbon). Here each records it.
    virtual void EnableRibbonButton(CKrUIRibbonButton* item, bool enable) { RecordEnabled(item, enable); }
    virtual void EnableRibbonCommandButton(CKrUIRibbonCommandButton* item, bool enable) { RecordEnabled(item, enable); }
    virtual void EnableRibbonSplitButton(CKrUIRibbonSplitButton* item, bool enable) { RecordEnabled(item, enable); }
    virtual void EnableRibbonToggleButton(CKrUIRibbonToggleButton* item, bool enable) { RecordEnabled(item, enable); }
    virtual void EnableRibbonDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item, bool enable)
    {
        RecordEnabled(item, enable);
    }
    virtual void EnableRibbonControl(CKrUIRibbonControl* item, bool enable) { RecordEnabled(item, enable); }
    virtual void EnableRibbonGalleryControl(CKrUIRibbonGalleryControl* item, bool enable)
    {
        RecordEnabled(item, enable);
    }
    virtual void EnableRibbonRowPanel(CKrUIRibbonRowPanel* item, bool enable) { RecordEnabled(item, enable); }
    // The ribbon page (group) of the tab (panel) follows, and the tab
    // (panel) keeps the state, once the UI manager builds the ribbon.
    virtual void EnableRibbonTab(CKrUIRibbonTab* /*tab*/, bool /*enable*/) {}
    virtual void EnableRibbonPanel(CKrUIRibbonPanel* /*panel*/, bool /*enable*/) {}
    // A new menu item of the type with its keys and UID (a context menu of
    // a type other than 0 made without UID gets a new one); never null.
    virtual CKrUIMenuItem* CreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                          const CKrString& uid) = 0;
    // Destroys a menu item with its children (runtime children aside);
    // null is ignored.
    virtual void DeleteMenuItem(CKrUIMenuItem* item) = 0;
    // A new toolbar item of the kind with the UID; the runtime one (empty
    // UID) is never saved, and no collection deletes it.
    virtual CKrUIToolbarItem* CreateToolbarItem(int kind, const CKrString& uid) = 0;
    virtual CKrUIToolbarItem* CreateRuntimeToolbarItem(int kind) = 0;
    // Takes the item's live toolbar out of the main window (when the
    // registry's toolbar of the item's object name is this item's), then
    // destroys the item with its children (runtime children aside); null is
    // ignored. No collection is told.
    virtual void DeleteToolbarItem(CKrUIToolbarItem* item) = 0;
    // A new accelerator with the UID and the definition (may be null);
    // DeleteItem destroys it.
    virtual CKrUIAccelerator* CreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid) = 0;
    // A new button of the number holding the definition (may be null),
    // without UID (the text is not used); DeleteItem destroys it.
    virtual CKrUIButton* CreateButton(CKrUIItemDefinition* definition, int number, const CKrString& text) = 0;
    // A new double-click action for the class (the second text is not
    // used); DeleteItem destroys it.
    virtual CKrUIDoubleClickAction* CreateDoubleClickAction(const CKrString& className, const CKrString& unused) = 0;
    // A new temporary override key with the UID; DeleteItem destroys it.
    virtual CKrUITempOverrideKey* CreateTempOverrideKey(const CKrString& uid) = 0;
    // The live shortcuts of every group's accelerators, and the fixed
    // function keys that no accelerator claims, on a window made after the
    // accelerators were read.
    virtual void CreateShortcuts(QWidget* window) = 0;
    // Takes the key (of a live shortcut about to go) away from the first
    // accelerator (group by group in the manager's order) other than `keep`
    // that holds it; the accelerator leaves its collection but is not
    // destroyed. Answers the item that lost the key, or null.
    virtual CKrUIItem* UnbindShortcut(const QKeySequence& key, CKrUIItem* keep) = 0;
    // A new group of the name saved to the file; the runtime one has no file.
    virtual CKrUIGroup* CreateGroup(const CKrString& name, const CKrString& fileName) = 0;
    virtual CKrUIGroup* CreateRuntimeGroup(const CKrString& name) = 0;
    // Imports a legacy menu file ("mnu", "mns", "mnp", "mni" by its suffix)
    // into the group; false when the file's kind has no importer or the
    // import fails.
    virtual bool ImportLegacyMenuFile(CKrUIGroup* group, const CKrString& path) = 0;
    // Runs one menu command of the C interface ("P2.4=~", "G<group>.<id>=?",
    // "P3=+<group>.<alias>", "I=<group>.<name>", "I=*", "M=$(...)"): 5100
    // done (a query's answer in `result`), 5000 nothing to do, -5001 an
    // error (an empty DIESEL value, a position or item number that is no
    // number of 1 or more).
    virtual int MenuCommand(const CKrString& command, CKrString& result) = 0;

    // --- the loaded groups ----------------------------------------------------
    // Takes the group over under its name; false, adding nothing, when a
    // group of that name (ignoring case) is loaded. A group that is neither
    // the main nor the runtime group is listed in the main group's partial
    // files.
    virtual bool AddGroup(CKrUIGroup* group) = 0;
    // Moves the group's entry to the new name (the group's own name is not
    // touched); false when the group is not loaded under its name or another
    // loaded group has the new one.
    virtual bool RenameGroupKey(CKrUIGroup* group, const CKrString& name) = 0;
    // The loaded group of the name ignoring case / of the id (exact), or null.
    virtual CKrUIGroup* GetGroup(const CKrString& name) const = 0;
    virtual CKrUIGroup* GetGroupById(const CKrString& id) const = 0;
    // Over the loaded groups in the manager's order; the caller deletes it.
    virtual CKrUIIterator<CKrUIGroup>* GetGroups() = 0;
    virtual CKrUIGroup* GetMainGroup() const = 0;
    virtual CKrUIGroup* GetRuntimeGroup() const = 0;
    // The group of the start-up menu (shown while no drawing is open); it is
    // none of the loaded groups.
    virtual CKrUIGroup* GetStartupGroup() const { return nullptr; }
    // Unloads the group of the name (letter case counting): its items leave
    // every workspace, and it is deleted. False for a missing group and for
    // the main group.
    virtual bool RemoveGroup(const CKrString& /*name*/) { return false; }
    // The definition of the id in the named group, or with an empty name in
    // the first group in the manager's order that has one; null for an empty
    // id or when there is none.
    virtual CKrUIItemDefinition* GetItemDefinition(const CKrString& groupName, const CKrString& id) const = 0;

    // --- the cursor menu of menu macros ("$P0=alias", "$P0=*") -------------------
    // Only area 0, the cursor menu, is kept; other areas are ignored.
    virtual void SetPopupMenu(int /*area*/, CKrUIMenuItem* /*menu*/) {}
    virtual CKrUIMenuItem* GetPopupMenu(int /*area*/) const { return nullptr; }
    // Builds the menu of the item on the main window and pops it up at the
    // screen position; it deletes itself once hidden. False when no menu
    // could be built (no item, no main window).
    virtual bool PopupMenuAt(CKrUIMenuItem* /*menu*/, const QPoint& /*globalPos*/) { return false; }

    // --- the workspaces ----------------------------------------------------------
    // A new workspace of the name and file (status bar shown, menu bar off,
    // nothing referenced); the caller adds it.
    virtual CKrUIWorkspace* CreateWorkspace(const CKrString& name, const CKrString& fileName) = 0;
    // Takes it over under its name; false, adding nothing, when the name is
    // taken.
    virtual bool AddWorkspace(CKrUIWorkspace* workspace) = 0;
    // Forgets the workspace and deletes the workspace's file; false when it
    // is not the workspace loaded under its name (another object of that
    // name stays loaded). The object is not destroyed.
    virtual bool RemoveWorkspace(CKrUIWorkspace* workspace) = 0;
    virtual void SetCurrentWorkspace(CKrUIWorkspace* workspace) = 0;
    virtual CKrUIWorkspace* GetCurrentWorkspace() const = 0;
    // The workspace of the name (letter case counting), or null.
    virtual CKrUIWorkspace* GetWorkspace(const CKrString& /*name*/) const { return nullptr; }
    // The start-up workspace "StartUP" (the start-up menu's items), which is
    // none of the loaded workspaces.
    virtual CKrUIWorkspace* GetStartupWorkspace() const { return nullptr; }
    // Over the workspaces in name order (then the start-up workspace when
    // asked); the caller deletes it.
    virtual CKrUIIterator<CKrUIWorkspace>* GetAllWorkspaces(bool withStartup) = 0;
    // The view over the workspaces; never null.
    virtual CKrUIWorkspaceCollection* GetWorkspaceCollection() = 0;

    // The quick access bar and the application menu of the workspace in
    // force (null while it has none).
    virtual CKrUIRibbonQuickAccessBar* GetRibbonQuickAccessBar() { return nullptr; }
    virtual CKrUIRibbonSystemMenuItem* GetRibbonSystemMenu() { return nullptr; }
    // The main window's docks and toolbars as the workspace in force lays
    // them out.
    virtual void ResetLayoutFromWorkspace() {}
    // The menu entry's enabled state, kept in the entry's disabled mark
    // (nothing for null); its label stays as it is.
    virtual void EnableMenuItem(CKrUIMenuItem* item, bool enable)
    {
        if (item)
            item->SetDisabled(!enable);
    }

    // A new empty tablet menu / image-menu entry of the name with the UID;
    // DeleteItem destroys them. Null where the model makes its own.
    virtual CKrUITabletMenu* CreateTabletMenu() { return nullptr; }
    virtual CKrUIImageItem* CreateImageItem(const CKrString& /*name*/, const CKrString& /*uid*/) { return nullptr; }
    // The ribbon help menu's entries of the main group, or null without one.
    virtual CKrUIRibbonHelpMenuItemCollection* GetRibbonHelpMenuItems() { return nullptr; }
    // Registers the compiled Qt resource file of the name once (the path
    // itself, else a file of the custom icon folder); false when none was
    // found or it did not register.
    virtual bool RegisterResourceFile(const CKrString& /*name*/) { return false; }
    // Tell the UI reactors that the live widget of a toolbar item was made /
    // that its visibility changed.
    virtual void NotifyToolBarWidgetCreated(CKrUIToolbarItem* /*toolbar*/, QToolBar* /*widget*/) {}
    virtual void NotifyToolBarVisibilityChanged(CKrUIToolbarItem* /*toolbar*/, bool /*visible*/) {}
    // A preview of the panel's rows on the parent for the customization
    // editor of other modules; null where none is made.
    // TODO(ribbon): the ribbon widgets build the preview group.
    virtual QWidget* CreateRibbonPanelPreview(CKrUIRibbonPanel* /*panel*/, QWidget* /*parent*/,
                                              QObject* /*treeOwner*/, const CKrString& /*selectedId*/)
    {
        return nullptr;
    }

    // The ribbon's row-item factory made the control of the id: the UI
    // reactors hear of it.
    virtual void NotifyRibbonControlCreated(const CKrString& /*controlId*/, QWidget* /*widget*/) {}

protected:
    static void RecordEnabled(CKrUIRibbonRowItem* item, bool enable)
    {
        if (item)
            item->SetEnabled(enable);
    }
};

// The ribbon bar of the main window.
class CKrRibbonBar
{
public:
    virtual ~CKrRibbonBar() = default;
    virtual QWidget* GetWidget() = 0;
    virtual bool IsFrameThemeEnabled() const = 0;
    virtual void SetFrameThemeEnabled(bool on) = 0;
    virtual bool IsTitleBarVisible() const = 0;
    virtual void SetTitleBarVisible(bool visible) = 0;
    virtual bool IsKeyTipsEnabled() const = 0;
    virtual void SetKeyTipsEnabled(bool on) = 0;
    // The ribbon takes the place of the classic menus (true) or not.
    virtual void UpdateEnable(bool enable) = 0;
    virtual bool IsRibbonEnabled() const = 0;
    // The pages (tabs) of the ribbon; a ribbon without pages answers 0 and
    // ignores the selection.
    virtual int GetPageCount() const { return 0; }
    virtual int GetCurrentPageIndex() const { return 0; }
    virtual void SetCurrentPageIndex(int /*index*/) {}
    // The title of the current page; empty without a page.
    virtual QString GetCurrentPageTitle() const { return QString(); }
    // Paints the ribbon again.
    virtual void Repaint() {}
    // Whether the classic workspace (menus and toolbars, no ribbon tabs) is
    // in force.
    virtual void setClassicWSpace(bool /*classic*/) {}
    virtual bool isClassicWSpace() const { return false; }
    // Drops the quick access toolbar's actions of the entry before the
    // entry is deleted, so that the toolbar keeps no deleted entry.
    virtual void RemoveQuickAccessItem(CKrUIRibbonQuickAccessBarItem* /*item*/) {}
    // Contextual pages, of kind 1 (the tools of what is selected) or 2
    // (component editing). AddContextualTab opens the tab as a new page of
    // the kind and makes it current, or, for a tab whose panels join
    // existing pages, adds its panels to the current page (to every page
    // with allPages); without force nothing happens while a page or panels
    // of the kind are shown.
    virtual void AddContextualTab(CKrUIRibbonTab* /*tab*/, int /*kind*/, bool /*force*/, bool /*allPages*/) {}
    // Removes the pages and panels of the kind and makes the page current
    // again that was current before they came.
    virtual void RemoveContextualPages(int /*kind*/) {}
    virtual bool IsContextualTabShown(int /*kind*/ = 1) const { return false; }

    // --- the pages built from the workspace in force ------------------------
    // Set when the bar is made and before a full rebuild; a finished build
    // clears it.
    virtual bool IsRebuildPending() const { return false; }
    virtual void SetRebuildPending(bool /*pending*/) {}
    // The page widget and its kind (0 ordinary, 1 or 2 contextual); null and
    // -1 out of range.
    virtual QWidget* GetPage(int /*index*/) const { return nullptr; }
    virtual int GetPageKind(int /*index*/) const { return -1; }
    // Whether the page's tab is shown (a page that is not current is out of
    // sight either way).
    virtual bool IsPageVisible(int /*index*/) const { return false; }
    // A new ordinary page behind the others, titled and named, holding one
    // group widget per shown panel of the tab (named by the panel's id) with
    // its rows and their item widgets (named by the items' ids). Null where
    // the bar makes no pages.
    virtual QWidget* AddPage(CKrUIRibbonTab* /*tab*/, const QString& /*title*/, const QString& /*name*/)
    {
        return nullptr;
    }
    // Removes every page (and the menus added to the bar itself).
    virtual void ClearPages() {}
    // Minimized, only the tabs show.
    virtual void SetMinimized(bool /*minimized*/) {}
    virtual bool IsMinimized() const { return false; }
    // The quick access entries keep their actions' visibility; the quick
    // access toolbar is emptied.
    virtual void CleanUp() {}
    // True: remembers every page's enabled state and disables the pages;
    // false: gives every page its remembered state back (later pages are
    // enabled) and forgets the states.
    virtual void StorePageStates(bool /*store*/) {}
    // The application button's menu from the application-menu item.
    virtual void SetupSystemButton(CKrUIRibbonSystemMenuItem* /*item*/) {}
    // The quick access toolbar from the bar's entries.
    virtual void CreateWorkspaceControls(CKrUIRibbonQuickAccessBar* /*bar*/) {}
    // The quick access toolbar and application button of the workspace in
    // force; with the extras, the help button, the minimize toggle and the
    // "Menu" action too (CreateSystemMenu).
    virtual void BuildQuickAccessBar(bool /*extras*/) {}
    virtual void CreateSystemMenu() {}
    // The application button's menu and the "Menu" action, or null.
    virtual QMenu* GetApplicationMenu() const { return nullptr; }
    virtual QAction* GetMenuAction() const { return nullptr; }
    // The quick access toolbar, or null.
    virtual QWidget* GetQuickAccessBar() const { return nullptr; }
    // The application button, or null.
    virtual QWidget* GetSystemButton() const { return nullptr; }
    // The classic menu bar the ribbon shows as its system menu bar, and
    // whether it shows it.
    virtual void SetSystemDefaultMenuBar(QWidget* /*menuBar*/) {}
    virtual QWidget* GetSystemDefaultMenuBar() const { return nullptr; }
    virtual void SetSystemDefaultMenuBarVisible(bool /*visible*/) {}
    virtual bool IsSystemDefaultMenuBarVisible() const { return false; }
    // The quick access bar's action that shows or hides the menu bar; null
    // without a quick access bar.
    virtual QAction* GetQuickAccessShowHideAction() const { return nullptr; }
    // Key tips: while they are enabled, pressing and releasing Alt alone
    // shows them (a letter over the application button, the quick access
    // entries, the help button and each tab); a tip's key runs what it
    // marks, Escape, a click or the window losing the keyboard put them away.
    // Whether they show now (never while they are disabled).
    virtual bool IsKeyTipsShowing() const { return false; }
    virtual void ShowKeyTips(bool /*show*/) {}
    // The title of the page at the index; empty out of range.
    virtual QString GetPageTitle(int /*index*/) const { return QString(); }
    // The bar's height while minimized (its title row and the tabs, no
    // page); -1 when the bar cannot tell.
    virtual int GetMinimizedHeight() const { return -1; }
};

// Builds the ribbon for the program and the maker's libraries.
class CKrRibbonUI
{
public:
    virtual ~CKrRibbonUI() = default;
    // A new ribbon bar, a child of the window; the window owns it.
    virtual CKrRibbonBar* CreateRibbonBar(QMainWindow* window) = 0;
    // The ribbon bar that a widget is, or null.
    virtual CKrRibbonBar* AsRibbonBar(QWidget* widget) const = 0;
    // The block editor's UI reactor: made once and registered with the kit's
    // editor and the document manager; unregistered and deleted.
    virtual void CreateBEditUIReactor() = 0;
    virtual void DestroyBEditUIReactor() = 0;
    // The shared styles of the ribbon's buttons and of its split buttons'
    // large-icon menus: each made once per process with the ribbon theme of
    // the UI style of that moment (CKrRibbonStyle::ThemeForUIStyle); later
    // calls change nothing.
    virtual void InitRibbonButtonStyle() {}
    virtual void InitRibbonLargeIconMenuStyle() {}
};
