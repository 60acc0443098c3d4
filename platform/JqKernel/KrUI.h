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
#include <cstdint>
#include <memory>

class CKrSettings;
class CKrTracker;
class CKrUIRibbonLists;
class QIcon;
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
    // The loaded group is about to be unloaded and deleted with its items.
    virtual void OnGroupAboutToBeRemoved(CKrUIGroup* /*group*/) {}
    // The customization is about to be read again / was read and built.
    virtual void OnInterfaceAboutToReload() {}
    virtual void OnInterfaceReloaded() {}
    // The ribbon made the control of the id.
    // The reactor may replace the widget (deleting the one it replaces) or
    // supply one where there is none.
    virtual void OnRibbonControlCreated(const CKrString& /*controlId*/, QWidget*& /*widget*/) {}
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
    // Why the last LoadResourceFile that failed did so, as a sentence for
    // the user; empty after one that succeeded.
    virtual CKrString GetLoadProblem() const { return CKrString(); }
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
    // Clears the main window's classic menu bar and builds it again from
    // the workspace in force; nothing without a main window or menu bar.
    virtual void UpdateMenus() {}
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
    // A new runtime menu item of the type, without keys and UID: never
    // saved, and no collection deletes it (DeleteMenuItem does). Null where
    // the model makes none.
    virtual CKrUIMenuItem* CreateRuntimeMenuItem(int /*type*/) { return nullptr; }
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
    // Shows the image menu of the name (any letter case) that a loaded
    // group holds, through the command macro "^C^CIMAGEMENU;<group>;<name>;"
    // (<group> the base name of the group's file), which `text` receives:
    // 5100 when it was shown, and for an empty name (nothing is run then);
    // -5001 when no loaded group holds such an image menu.
    virtual int CreateImageMenu(const CKrString& /*name*/, CKrString& /*text*/) { return -5001; }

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
    // editor of other modules (the ribbon builder's, CKrRibbonUI::
    // CreatePanelPreview); null where none is made.
    virtual QWidget* CreateRibbonPanelPreview(CKrUIRibbonPanel* /*panel*/, QWidget* /*parent*/,
                                              QObject* /*treeOwner*/, const CKrString& /*selectedId*/)
    {
        return nullptr;
    }

    // The ribbon's row-item factory made the control of the id: the UI
    // reactors hear of it.
    virtual void NotifyRibbonControlCreated(const CKrString& /*controlId*/, QWidget*& /*widget*/) {}

protected:
    static void RecordEnabled(CKrUIRibbonRowItem* item, bool enable)
    {
        if (item)
            item->SetEnabled(enable);
    }
};

// --- the ribbon's widgets as the other modules see them --------------------------
// Every ribbon widget is a Qt widget with one of these faces as a second
// base; the builder (CKrRibbonUI) makes them without a parent and the
// caller hands each to its container (a tab to the bar, a panel to a tab, a
// row to a panel, an item to a row), which owns it from then on as its Qt
// child. What a create operation returned goes back through the delete
// operation of its family while no container holds it.
class CKrRibbonItem;

// What a widget reports to its handler: kind 0 button clicked, 1 command
// button clicked (after 0), 2 split-button entry chosen, 3 combo-box entry
// chosen, 4 check box of a check list changed, 5 toggle button clicked, 6
// check box changed, 7 text box editing finished, 8 and 9 text box focus
// gained and lost, 10 and 11 check-list button pressed and its menu closed;
// the bar relays the kit's key-tip events as 12 (a tip is about to show,
// its text may be changed) and 13 (a tip was pressed).
struct CKrRibbonItemEvent
{
    int32_t kind = 0;
    int32_t value = 0;
    CKrString text;
};

// Whoever built a widget through the faces may have it call back instead
// of (or besides) running its command. Neither pointer is owned; the
// context must outlive the widget. Installed when both are set.
struct CKrRibbonClickHandler
{
    using Function = void (*)(void* context, CKrRibbonItem* item, CKrRibbonItemEvent* event);
    void* context = nullptr;
    Function function = nullptr;
    bool IsSet() const { return context && function; }
    // Calls the function with the context (nothing when not installed).
    void Call(CKrRibbonItem* item, CKrRibbonItemEvent& event) const
    {
        if (IsSet())
            function(context, item, &event);
    }
};

class CKrRibbonItem
{
public:
    // The ribbon item kinds: one per widget class (not the kinds of the
    // ribbon definitions, CKrUIRibbonItem::Kind). 6 and 16 to 20 are not
    // used.
    enum Kind : int
    {
        kTab = 0,
        kPanel = 1,
        kRow = 2,
        kPanelBreak = 3,
        kSplitButton = 4,
        kCommandButton = 5,
        kGallery = 7,
        kRowPanel = 8,
        kComboBox = 9,
        kSlider = 10,
        kCheckBox = 11,
        kCheckList = 12,
        kSeparator = 13,
        kButton = 14,
        kToggleButton = 15,
        kTextBox = 21,
        kMenuButton = 22,
        kLabel = 23,
        kSplitButtonItem = 24,
        kForm = 25,
    };
    virtual ~CKrRibbonItem() = default;
    // The widget's Qt object name.
    virtual CKrString GetId() const = 0;
    virtual void SetId(const CKrString& id) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual int GetKind() const = 0;
    // The stored handler, or null for a widget that takes none (which
    // ignores SetClickHandler).
    virtual CKrRibbonClickHandler* GetClickHandler() = 0;
    virtual void SetClickHandler(const CKrRibbonClickHandler& handler) = 0;
    // The ribbon look, for text boxes and forms once a row holds them;
    // nothing for the others.
    virtual void ApplyRibbonStyle() = 0;
};

// The widget behind a face (every ribbon item is one); null for null.
QWidget* KrRibbonItemWidget(CKrRibbonItem* item);

// A widget that sits in a row.
class CKrRibbonRowItem : public CKrRibbonItem
{
public:
    virtual CKrString GetText() const = 0;
    virtual void SetText(const CKrString& text) = 0;
    virtual CKrString GetToolTip() const = 0;
    virtual void SetToolTip(const CKrString& tip) = 0;
};

// Button styles of the faces: 1 large, text under the icon; 2 large icon
// only; 3 small, text beside the icon; 4 small icon only. A command button
// has both faces, each with an item part of its own: a handler told of its
// click sees which face reported (kind 0 the button face, 1 the command
// button's).
class CKrRibbonButton : public CKrRibbonRowItem
{
public:
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
};

// A button bound to a command definition (the style and icon operations in
// an order of their own).
class CKrRibbonCommandButton : public CKrRibbonRowItem
{
public:
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual CKrUIItemDefinition* GetDefinition() const = 0;
    // Shows the definition (null unbinds); not owned.
    virtual void SetDefinition(CKrUIItemDefinition* definition) = 0;
};

// An entry of a split button's list.
class CKrRibbonSplitButtonItem : public CKrRibbonRowItem
{
public:
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual bool IsSeparator() const = 0;
    virtual void SetSeparator(bool separator) = 0;
};

// A button with a drop-down list of entries; its main part runs the
// current entry. Indexes count the list's entries, separators included.
class CKrRibbonSplitButton : public CKrRibbonRowItem
{
public:
    virtual int GetListKind() const = 0;
    virtual void SetListKind(int kind) = 0;
    virtual int GetListShape() const = 0;
    virtual void SetListShape(int shape) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    virtual void AddSplitButtonItem(CKrRibbonSplitButtonItem* item) = 0;
    virtual void InsertSplitButtonItem(int index, CKrRibbonSplitButtonItem* item) = 0;
    virtual void RemoveSplitButtonItemAt(int index) = 0;
    virtual void RemoveSplitButtonItem(CKrRibbonSplitButtonItem* item) = 0;
    virtual int GetSplitButtonItemCount() const = 0;
    virtual CKrRibbonSplitButtonItem* GetSplitButtonItemAt(int index) const = 0;
    virtual CKrRibbonSplitButtonItem* GetCurrentSplitButtonItem() const = 0;
    virtual void SetCurrentSplitButtonItem(CKrRibbonSplitButtonItem* item) = 0;
};

// A two-state button (kind 15).
class CKrRibbonToggleButton : public CKrRibbonRowItem
{
};

class CKrRibbonRow;

// A stack of rows at one place of a row (kind 8).
class CKrRibbonRowPanel : public CKrRibbonRowItem
{
public:
    virtual void AddRow(CKrRibbonRow* row) = 0;
    // An index below 0 or past the last row appends.
    virtual void InsertRow(int index, CKrRibbonRow* row) = 0;
    virtual void RemoveRowAt(int index) = 0;
    virtual void RemoveRow(CKrRibbonRow* row) = 0;
    virtual int GetRowCount() const = 0;
    virtual CKrRibbonRow* GetRow(int index) const = 0;
};

// A line or a space between items (kind 13): style 0 nothing shown, 1 a
// vertical line, 2 a spacer.
class CKrRibbonSeparator : public CKrRibbonRowItem
{
public:
    virtual void SetStyle(int style) = 0;
    virtual int GetStyle() const = 0;
};

// A text, an icon or both (kind 23).
class CKrRibbonLabel : public CKrRibbonRowItem
{
public:
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
};

// A tool button that opens a menu (kind 22); sizes as the button styles.
class CKrRibbonMenuButton : public CKrRibbonRowItem
{
public:
    virtual QMenu* GetMenu() const = 0;
    // The button owns the menu from then on.
    virtual void SetMenu(QMenu* menu) = 0;
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual int GetButtonSize() const = 0;
    virtual void SetButtonSize(int size) = 0;
};

// A check box (kind 11); its changes go to the click handler (kind 6).
class CKrRibbonCheckBox : public CKrRibbonRowItem
{
public:
    virtual bool IsChecked() const = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual bool IsTristate() const = 0;
    virtual void SetTristate(bool tristate) = 0;
};

// A button with a drop-down list of check boxes and separators (kind 12).
class CKrRibbonCheckList : public CKrRibbonRowItem
{
public:
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual int GetButtonStyle() const = 0;
    virtual void SetButtonStyle(int style) = 0;
    // A ribbon check box or a separator.
    virtual void AddItem(CKrRibbonItem* item) = 0;
    virtual void AddCheckBox(const CKrString& name) = 0;
    virtual void InsertItem(int index, CKrRibbonItem* item) = 0;
    virtual void InsertCheckBox(int index, const CKrString& name) = 0;
    virtual void RemoveItemAt(int index) = 0;
    virtual void RemoveItem(CKrRibbonItem* item) = 0;
    virtual int GetItemCount() const = 0;
    virtual CKrRibbonItem* GetItemAt(int index) const = 0;
    virtual CKrRibbonCheckBox* GetActiveItem() const = 0;
    virtual void SetActiveItem(CKrRibbonCheckBox* item) = 0;
};

// A native window hosted in a row (kind 25).
class CKrRibbonForm : public CKrRibbonRowItem
{
public:
    // The window (its native id, a WId) right-aligned at its minimum size;
    // once.
    virtual void SetWindow(quintptr window, int minimumWidth, int minimumHeight) = 0;
};

// A strip of widgets (kind 7); positions count widgets.
class CKrRibbonGalleryControl : public CKrRibbonRowItem
{
public:
    virtual void AddWidget(QWidget* widget) = 0;
    virtual void InsertWidget(int position, QWidget* widget) = 0;
    virtual void RemoveWidgetAt(int position) = 0;
    virtual void RemoveWidget(QWidget* widget) = 0;
    virtual int GetWidgetCount() const = 0;
    virtual QWidget* GetWidgetAt(int position) const = 0;
    virtual int GetGalleryType() const = 0;
    // Adds one of the text-formatting widgets (0 to 6) by type.
    virtual void SetGalleryType(int type) = 0;
};

// A labelled text field (kind 21): focus in and out give kinds 8 and 9,
// the end of editing kind 7.
class CKrRibbonTextBox : public CKrRibbonRowItem
{
public:
    virtual QIcon GetIcon() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual int GetLabelStyle() const = 0;
    virtual void SetLabelStyle(int style) = 0;
    virtual CKrString GetLabel() const = 0;
    virtual void SetLabel(const CKrString& label) = 0;
    virtual CKrString GetPlaceholderText() const = 0;
    virtual void SetPlaceholderText(const CKrString& text) = 0;
};

// A drop-down list of a row (kind 9): entries of an icon and a text.
class CKrRibbonComboBox : public CKrRibbonRowItem
{
public:
    virtual bool IsEditable() const = 0;
    virtual void SetEditable(bool editable) = 0;
    virtual void AddEntry(const QIcon& icon, const CKrString& text) = 0;
    virtual void InsertEntry(int index, const QIcon& icon, const CKrString& text) = 0;
    virtual void RemoveEntry(int index) = 0;
    virtual int GetCount() const = 0;
    // Reserved; 0.
    virtual int GetReserved() const = 0;
};

// A slider with a value field beside it (kind 10). Identity, visibility and
// enabled state are the slider's; the text is the value field's.
class CKrRibbonSlider : public CKrRibbonRowItem
{
public:
    virtual int GetMinimum() const = 0;
    virtual void SetMinimum(int minimum) = 0;
    virtual int GetMaximum() const = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
    virtual bool IsTextBoxReadOnly() const = 0;
    virtual void SetTextBoxReadOnly(bool readOnly) = 0;
    virtual bool IsTextBoxVisible() const = 0;
    virtual void SetTextBoxVisible(bool visible) = 0;
    virtual int GetTextBoxWidth() const = 0;
    virtual void SetTextBoxWidth(int width) = 0;
};

// A strip of widgets in a panel.
class CKrRibbonRow : public CKrRibbonItem
{
public:
    // Items of the row kinds (4, 5, 7 to 15, 21 to 23, 25) only.
    virtual void AddItem(CKrRibbonItem* item) = 0;
    // Take the widget out of the row, not deleted.
    virtual void RemoveItemAt(int index) = 0;
    virtual void RemoveItem(CKrRibbonItem* item) = 0;
    // At the index among the row's widgets; an index below 0 or at or past
    // the number of widgets appends.
    virtual void InsertItem(int index, CKrRibbonItem* item) = 0;
    virtual int GetItemCount() const = 0;
    // The face of the widget at the index, or null.
    virtual CKrRibbonItem* GetItemAt(int index) const = 0;
};

class CKrRibbonPanel;

// The pop-up of a panel with the rows after its break.
class CKrRibbonPanelBreak : public CKrRibbonItem
{
public:
    virtual void AttachToPanel(CKrRibbonPanel* panel) = 0;
    virtual void SetTitle(const CKrString& title) = 0;
    virtual void AddRow(CKrRibbonRow* row) = 0;
    virtual int GetRowCount() const = 0;
    virtual CKrRibbonRow* GetRow(int index) const = 0;
    virtual void RemoveRow(CKrRibbonRow* row) = 0;
};

class CKrRibbonPanel : public CKrRibbonItem
{
public:
    virtual CKrString GetAccessibleName() const = 0;
    virtual void SetAccessibleName(const CKrString& name) = 0;
    virtual CKrString GetTitle() const = 0;
    virtual void SetTitle(const CKrString& title) = 0;
    virtual void AddRow(CKrRibbonRow* row) = 0;
    virtual void RemoveRow(CKrRibbonRow* row) = 0;
    virtual int GetRowCount() const = 0;
    virtual CKrRibbonRow* GetRow(int index) const = 0;
    virtual CKrRibbonPanelBreak* GetPanelBreak() const = 0;
    // Keeps the pop-up and gives it the panel's title.
    virtual void SetPanelBreak(CKrRibbonPanelBreak* panelBreak) = 0;
    // Shows or hides the option button that opens the pop-up.
    virtual void SetPanelBreakVisible(bool visible) = 0;
};

// A page of the ribbon.
class CKrRibbonTab : public CKrRibbonItem
{
public:
    virtual CKrString GetAccessibleName() const = 0;
    virtual void SetAccessibleName(const CKrString& name) = 0;
    virtual CKrString GetTitle() const = 0;
    virtual void SetTitle(const CKrString& title) = 0;
    virtual bool IsActive() const = 0;
    // True: the main window's first page titled as this tab becomes
    // current; false: its first page does.
    virtual void SetActive(bool active) = 0;
    virtual void AddPanel(CKrRibbonPanel* panel) = 0;
    // Take the panel out of the page, not deleted.
    virtual void RemovePanelAt(int index) = 0;
    virtual void RemovePanel(CKrRibbonPanel* panel) = 0;
    // An index below 0 or past the last panel appends.
    virtual void InsertPanel(int index, CKrRibbonPanel* panel) = 0;
    virtual int GetPanelCount() const = 0;
    virtual CKrRibbonPanel* GetPanel(int index) const = 0;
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
    // --- the tabs ---------------------------------------------------------------------
    // The current page's index (-1 without a page); a bar without pages
    // answers 0 tabs and ignores the selection.
    virtual int GetCurrentTabIndex() const { return 0; }
    virtual void SetCurrentTabIndex(int /*index*/) {}
    // Appends the tab's page; while RIBBONSTATE is 0 the tab is then hidden.
    virtual void AddTab(CKrRibbonTab* /*tab*/) {}
    // Take the page out of the bar (not deleted: the caller gives it back
    // through the builder); null or a foreign tab removes nothing.
    virtual void RemoveTabAt(int /*index*/) {}
    virtual void RemoveTabPage(CKrRibbonTab* /*tab*/) {}
    virtual int GetTabCount() const { return 0; }
    // An index below 0 or past the end appends.
    virtual void InsertTab(int /*index*/, CKrRibbonTab* /*tab*/) {}
    virtual bool ContainsTab(CKrRibbonTab* /*tab*/) const { return false; }
    // The tab of the page at the index, or null.
    virtual CKrRibbonTab* GetTab(int /*index*/) const { return nullptr; }
    // The handler of the kit's key-tip events of the ribbon's widgets
    // (records 12 and 13; the handler may change the text); installed when
    // both its pointers are set.
    virtual void SetItemEventHandler(const CKrRibbonClickHandler& /*handler*/) {}
    // Contextual tabs of type 1 (the tools of what is selected) or 2 (an
    // editing mode). ShowContextualTab opens the definition as a new page
    // of the type and makes it current, or, for a definition whose panels
    // join existing pages, adds its panels to the current page (to every
    // page with everyPage); without force nothing happens while tabs of the
    // type are shown.
    virtual void ShowContextualTab(CKrUIRibbonTab* /*tab*/, int /*type*/, bool /*force*/, bool /*everyPage*/) {}
    // Removes the pages and panels of the type and makes the page current
    // again that was current before they came.
    virtual void HideContextualTabs(int /*type*/) {}
    virtual bool HasSelectionContextualTabs() const { return false; }
    virtual bool HasEditingContextualTabs() const { return false; }
    // Where HideContextualTabs returns to (the later remembered page when
    // one is kept, else the first).
    virtual void SetReturnTabIndex(int /*index*/) {}
    // False for a command id (exact) that the ribbon does not offer.
    virtual bool IsCommandSupported(const CKrString& /*id*/) const { return true; }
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
    // --- the pages built from the workspace in force ------------------------
    // Set when the bar is made and before a full rebuild; a finished build
    // clears it.
    virtual bool IsRebuildPending() const { return false; }
    virtual void SetRebuildPending(bool /*pending*/) {}
    // A new ordinary tab behind the others (AddTab), titled and named, with
    // the panels of the definition (each named by the panel's id, holding
    // its rows and their item widgets named by the items' ids). Null where
    // the bar makes no pages.
    virtual CKrRibbonTab* AddPage(CKrUIRibbonTab* /*tab*/, const QString& /*title*/, const QString& /*name*/)
    {
        return nullptr;
    }
    // Removes and deletes every page (and the menus added to the bar itself).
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
    // A new ribbon tracker of the document (the caller owns it): it keeps
    // the contextual tabs in step with the document's selection, commands
    // and editing modes; null where the ribbon makes none.
    virtual CKrTracker* CreateRibbonTracker(CKrDocument* /*document*/) { return nullptr; }
    // The shared styles of the ribbon's buttons and of its split buttons'
    // large-icon menus: each made once per process with the ribbon theme of
    // the UI style of that moment (CKrRibbonStyle::ThemeForUIStyle); later
    // calls change nothing.
    virtual void InitRibbonButtonStyle() {}
    virtual void InitRibbonLargeIconMenuStyle() {}

    // --- the widgets of the ribbon, for every module ------------------------------
    // The main window's ribbon bar, or null while it has none (asked again
    // on the next call).
    virtual CKrRibbonBar* GetRibbonBar() { return nullptr; }
    // A new widget without parent, named by the id (a new unique id when
    // empty).
    virtual CKrRibbonTab* CreateTab(CKrString /*id*/) { return nullptr; }
    virtual CKrRibbonPanel* CreatePanel(CKrString /*id*/) { return nullptr; }
    virtual CKrRibbonPanelBreak* CreatePanelBreak(CKrString /*id*/) { return nullptr; }
    virtual CKrRibbonRow* CreateRow(CKrString /*id*/) { return nullptr; }
    virtual CKrRibbonSplitButtonItem* CreateSplitButtonItem(CKrString /*id*/) { return nullptr; }
    // A row item of the kind (CKrRibbonItem::Kind of the row kinds); null,
    // making nothing, for any other kind and for a kind without a class.
    virtual CKrRibbonItem* CreateRowItem(uint32_t /*kind*/, CKrString /*id*/) { return nullptr; }
    // Deletes the widget; null is ignored (and an item of a kind that
    // CreateRowItem does not make is left alone).
    virtual void DeleteTab(CKrRibbonTab* /*tab*/) {}
    virtual void DeletePanel(CKrRibbonPanel* /*panel*/) {}
    virtual void DeleteRow(CKrRibbonRow* /*row*/) {}
    virtual void DeleteSplitButtonItem(CKrRibbonSplitButtonItem* /*item*/) {}
    virtual void DeleteRowItem(CKrRibbonItem* /*item*/) {}
    // The customization editor's preview of a panel definition on the
    // parent: its rows as preview rows; a click on an item emits the
    // preview's signal selectTreeViewItem(QString) with the item's UID
    // (connected to the tree owner's signal of that name when one is
    // given), and the item of selectedId shows framed. Null where none is
    // made.
    virtual QWidget* CreatePanelPreview(CKrUIRibbonPanel* /*panel*/, QWidget* /*parent*/, QObject* /*treeOwner*/,
                                        const CKrString& /*selectedId*/)
    {
        return nullptr;
    }
};
