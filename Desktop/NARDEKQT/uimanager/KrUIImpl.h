#pragma once
// The UI manager: customization files, menus, toolbars and the ribbon.
//
// It owns the loaded customization groups and workspaces (by name), the
// start-up menu's group and workspace, loads them from the customization
// files and writes them back under the customization lock, makes and
// deletes every object of the customization model (telling the UI reactors
// of those other modules follow), and runs definitions through its context.
// It switches between the document and the no-document state, the clean
// screen and the deferred reload, keeps the main window's layouts, and
// answers the mouse (buttons, right click, double click). The menus of the
// workspace in force are built into the menu bar.
// The toolbars, shortcuts and the ribbon are built from the workspace in
// force. What the
// manager keeps besides is its state, the main-window layout records, the
// toolbars registered with it and the ribbon bar with the classic menu bar
// it replaced.
#include "KrUI.h"
#include "KrUIMouseActions.h"
#include "KrUIUsageRecorder.h"
#include "KrVariableSources.h"
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CKrSelectionSet;
class CKrUILiveSide;
class OdRxClass;
class CKrXmlDocument;
class QMenuBar;

// A UI delay in milliseconds stretched by the factor of the environment
// variable "KR_TIMER_MODIFIER" (a positive number; 1 without it), for slow
// machines such as test runners.
int KrUITimerModifier(int milliseconds);

// The context every definition made without one gets: it posts the
// definition's command macro to the active drawing.
class CKrUIContextImpl : public CKrUIContext
{
public:
    // Nothing for an obsolete definition, for one that needs a drawing
    // while none is open, and for an empty macro. Otherwise the macro is
    // posted as (1000, macro) with the parser flags: 0 and 1 from bit 1 of
    // MENUECHO, 8 for "ID_DESELECTALL", 0, 1, 2, 5 and 8 for the web-help
    // switches "_WEBHELP_ON" and "_WEBHELP_OFF" (one leading "'" aside).
    // For "ID_SAVEAS", and "ID_SAVE" of a drawing that has no file of its
    // own, while an embedding object serves the active drawing, the
    // object's file name follows the macro as an answer of its own (type
    // 5005), never as part of the macro text.
    void Execute(CKrUIItemDefinition* definition) override;
};

class CKrUIImpl;

// What IsInputPending asks beyond the cursor's move: whether input of the
// kinds waits in the program's queue.
class CKrUIImplEventHandler
{
public:
    virtual ~CKrUIImplEventHandler() = default;
    virtual bool PeekInput(bool mouseMove, bool wheel, bool buttons, bool keys) = 0;
    virtual void Reset() = 0;
};

// The window system's queue cannot be looked into here without taking the
// input from it: the handler watches the input that reaches the program
// instead (from the window system, not what the program posts itself) and
// answers whether input of the kinds asked for came since the last reset.
// Nothing is taken from the queue; the record stays until the next reset.
class CKrUIImplEventHandlerLinux : public QObject, public CKrUIImplEventHandler
{
public:
    CKrUIImplEventHandlerLinux();
    ~CKrUIImplEventHandlerLinux() override;
    CKrUIImplEventHandlerLinux(const CKrUIImplEventHandlerLinux&) = delete;
    CKrUIImplEventHandlerLinux& operator=(const CKrUIImplEventHandlerLinux&) = delete;
    bool PeekInput(bool mouseMove, bool wheel, bool buttons, bool keys) override;
    void Reset() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the application's input once there is an application.
    void Watch();
    bool m_watching = false;
    bool m_move = false, m_wheel = false, m_buttons = false, m_keys = false;
};

// The manager's workspaces as the system variables see them.
class CKrUIWorkspacesImpl : public CKrUIWorkspaces
{
public:
    explicit CKrUIWorkspacesImpl(CKrUIImpl& ui) : m_ui(ui) {}
    CKrUIWorkspace* GetCurrentWorkspace() const override;
    QList<CKrUIWorkspace*> GetWorkspaces() const override;
    // A loaded workspace becomes current, then the interface is rebuilt
    // (deferred).
    void ActivateWorkspace(CKrUIWorkspace* workspace) override;
    void PostUpdate(bool fullReload) override;
    // The menu bar is built again (MENUBAR was set).
    void OnMenuBarChanged() override;
    bool IsFullScreen() const override;

private:
    CKrUIImpl& m_ui;
};

class CKrUIImpl : public CKrUI, public CKrUIMouseActions
{
public:
    CKrUIImpl();
    ~CKrUIImpl() override;

    bool IsDocumentLayoutEmpty() const override;
    void LoadInterface() override;
    bool IsInterfaceLoaded() const override { return m_loaded; }
    // One pull-down menu per menu of the current workspace, in order, added
    // to the widget (a menu bar, else its actions): the label is evaluated
    // and a leading "~" disables the menu; a menu built before for the same
    // item among the widget's children is used again. The tablet menu
    // ("ID_MnTablet") needs a tablet device; the File menu ("ID_MnFile") is
    // left out for an automation server with the simplified interface.
    void CreateMenu(QWidget* menuWidget) override;
    // --- toolbars (KrUIToolBarsBuild.cpp) ----------------------------------------------
    // A live toolbar for every toolbar item of the groups (the start-up
    // group's last), named by the group's id, "_" and its UID; none twice.
    void CreateToolBars(QMainWindow* window) override;
    // The shown classic toolbars take the icon size of the preferences.
    void RefreshToolBars() override;
    // Square, 24 or 20 by "UseLargeToolbarsButtons"; (-1, -1) without a
    // profile.
    static QSize GetToolBarIconSize();
    // The ribbon style's icon sizes: big buttons "Large"/"SmallRibbonBigButtonIconSize"
    // (32, 32), small buttons "Large"/"SmallRibbonSmallButtonIconSize" (24, 20).
    static QSize GetRibbonBigButtonIconSize();
    static QSize GetRibbonSmallButtonIconSize();
    CKrString CreateRuntimeToolBar(const CKrString& name) override;
    CKrUIToolbarItem* AddRuntimeToolBar(const CKrString& name, const CKrString& groupName) override;
    void RemoveRuntimeToolBar(const CKrString& name) override;
    void RemoveToolBar(CKrUIToolbarItem* toolbar) override;
    // The registry's toolbars take LOCKUI again; nothing without a main
    // window.
    void OnLockUIChanged() override;

    // --- the menu bar after a change (KrUIMenuBar.cpp) ---------------------------------
    // The main window's classic menu bar (kept by the manager while the
    // ribbon is the window's menu widget), or null.
    QMenuBar* GetMainMenuBar() const;
    // The menu bar is cleared and built again; with the ribbon in use it is
    // shown over the ribbon while the workspace has menus, else hidden.
    void UpdateMenus() override;
    // After MENUBAR was set: the menu bar again, and the ribbon's "Menu"
    // entry shown exactly while MENUBAR is 0.
    void OnMenuBarChanged();
    // After the menu definitions changed: the ribbon (RIBBONSTATE 0) or the
    // menu bar is built again.
    void RefreshMenus();
    // Pops the selected cursor menu ("P0=group.alias") up at the pointer as
    // a menu of copies of its entries, each UID once, owned by the menu;
    // false without one (or without entries or main window).
    bool PopupCursorMenu();
    // The manager's workspaces as the system variables see them.
    CKrUIWorkspaces& GetWorkspacesFace() { return m_workspacesFace; }
    bool SaveXMLFile() override;
    bool SaveInterface() override;
    bool LoadResourceFile(const CKrString& path, CKrUIGroup** group = nullptr) override;
    CKrString GetLoadProblem() const override { return m_loadProblem; }
    // Deletes every group and workspace (the start-up ones too).
    void ClearInterface() override;
    // KrUIKeywordActions.cpp.
    QList<QAction*> BuildKeywordActions(QObject* parent, bool toolbar = true) override;
    CKrMainWindowLayout& GetMainWindowLayout(int kind) override;

    // --- UI states, workspaces, clean screen and reload (KrUIStates.cpp) --------------
    void SetNoDocumentState(bool noDocument, bool saveLayout) override;
    int GetNoDocumentState() const override { return m_documentState; }
    void ApplyWorkspaceSettings();
    void ApplyNoDocSettings();
    void DocumentCreated(CKrDocument* document) override;
    void DocumentDestroyed(CKrDocument* document, const CKrString& fileName) override;
    void DocumentCreateCanceled(CKrDocument* document) override;
    // The viewport toolbar's items follow the activated drawing's layout.
    void DocumentActivated(CKrDocument* /*document*/) override { UpdateToolBarViewportItems(); }
    void SetCurrentWorkspaceInternal(CKrUIWorkspace* workspace);
    void SetFullScreen(bool on) override;
    bool IsCleanScreen() const override { return m_cleanScreen; }
    void PostUpdate(int reload) override;
    void DoUpdate() override;
    bool IsUpToDate() const { return m_upToDate; }
    // The workspace in force: the start-up one in the no-document state,
    // else the current one. Its menus; its toolbars and ribbon tabs, none in
    // the clean-screen state.
    CKrUIWorkspace* GetWorkspaceInForce() const;
    CKrUIMenuItemCollection* GetMenus();
    CKrUIToolbarItemCollection* GetToolbars();
    CKrUIRibbonTabCollection* GetRibbonTabs();

    // --- mouse buttons, double clicks and the right click (KrUIMouseActionsImpl.cpp) ---
    // The button's action of the first group that has one in the modifier
    // combination's set; without modifiers a click whose shortcut menu is
    // off acts as Enter for the typed text.
    void DoMouseButton(int button, int modifiers) override;
    // Enter for typed text where the right click's menu is off or not
    // needed; false where a menu would be shown.
    bool CreateEntityContextMenu() override;
    // The double-click action of the one selected object's kind (the object
    // is opened for read only); false when none ran.
    bool RunDoubleClickAction(const QPoint& cursor, bool ctrl) override;
    void RunMiddleButtonDoubleClick() override;

    // --- context menus (KrUIContextMenus.cpp) -----------------------------------------
    // A new menu item of the kind (owned by the caller) holding copies of
    // the entries of every group's context menu of the kind (and, for kind
    // 5, the object name), groups in ascending name order, then the entries
    // the hooks (kind 2), the object extensions of the name (kinds 3 and 5)
    // or the command's extension (kind 4) contribute; null when empty.
    CKrUIMenuItem* CreateContextMenu(int kind, const CKrString& name, const CKrString& command,
                                     const OdArray<OdDbObjectId>& ids = OdArray<OdDbObjectId>());
    void AddContextMenuExtension(const CKrString& name, CKrUIContextMenuExtension* extension) override;
    void RemoveContextMenuExtension(const CKrString& name, CKrUIContextMenuExtension* extension) override;
    void SetCommandContextMenuExtension(const CKrString& command, CKrUIContextMenuExtension* extension) override;
    void RemoveCommandContextMenuExtension(const CKrString& command) override;
    // The object menu's name for the selection (KrUIObjectNames.cpp): the
    // DXF name of the selection's common class, or the name of its kind
    // (a viewport in paper space, a cloud, a block with attributes, an
    // external reference, a dynamic or custom block, a pattern, a
    // constrained dimension, a hatch); empty without a common class. cls
    // is the class the name was chosen for.
    static QString GetContextObjectName(CKrDocument* document, const CKrSelectionSet& selection,
                                        const OdRxClass*& cls);
    // Marks ("!." before the label) the entries of the menu whose ids
    // tell the viewport's state (on, off, locked, unlocked, shade plot);
    // nothing unless the class is or derives from the viewport class.
    static void MarkViewportStateItems(CKrUIMenuItem* menu, const OdRxClass* cls, const OdDbObjectId& viewport);
    // Pops the item up at the cursor as a menu that owns it; the sixth menu
    // shown deletes the oldest.
    bool ShowContextMenu(CKrUIMenuItem* item, QWidget* parent);
    int GetShownContextMenuCount() const;

    // --- toolbar, dock and tool-matrix persistence (KrUILayouts.cpp) ------------------
    void LoadToolBarSettings(CKrSettings* store) override;
    void SaveToolBarSettings(CKrSettings* store) override;
    void LoadToolBarLayout(CKrSettings* store, const CKrString& fileName) override;
    void SaveToolBarLayout(CKrSettings* store, const CKrString& fileName) override;
    void LoadMatrixToolBarState(CKrSettings* store);
    void SaveMatrixToolBarState(CKrSettings* store) override;
    void SaveState(CKrSettings* store) override;
    void SaveVisibleLayout(CKrSettings* store);
    void RestoreState();
    void ResetLayoutFromWorkspace() override;
    void ResetToolBarState() override;
    void ApplyToolBarVisibility();
    // The tiled-viewport items of the viewport toolbar (the last toolbar
    // built with one of the viewport toolbar ids) are enabled, its scale
    // list disabled, while a paper layout is active, and the other way
    // round in the model layout (KrUIViewportItems.cpp).
    void UpdateToolBarViewportItems() override;
    void SetViewportToolBarItems(CKrUIToolbarItemCollection* items) override { m_viewportToolBarItems = items; }
    void RegisterToolBar(QToolBar* toolBar) override;
    QList<QToolBar*> GetToolBars() const override;
    void SetRibbonBar(QWidget* ribbonBar) override { m_ribbonBar = ribbonBar; }
    QWidget* GetRibbonBar() const override { return m_ribbonBar; }
    void SetClassicMenuBar(QWidget* menuBar) override;
    QWidget* GetClassicMenuBar() const override { return m_classicMenuBar; }

    CKrString CreateUID() override;
    CKrUIItemDefinition* CreateItemDefinition(const CKrString& id, CKrUIContext* context = nullptr) override;
    CKrUIItemDefinition* CreateRuntimeItemDefinition(const CKrString& id, CKrUIContext* context = nullptr) override;
    void DeleteItemDefinition(CKrUIItemDefinition* definition) override;
    bool RemoveItemDefinition(CKrUIItemDefinition* definition) override;
    CKrUIRibbonHelpMenuItem* CreateRibbonHelpMenuItem(const CKrString& uid) override;
    void DeleteItem(CKrUIItem* item) override;
    CKrUIRibbonRow* CreateRibbonRow(const CKrString& uid) override;
    CKrUIRibbonRowItem* CreateRibbonRowItem(int kind, const CKrString& uid) override;
    void DeleteRibbonRowItem(CKrUIRibbonRowItem* item) override;
    CKrUIRibbonPanel* CreateRibbonPanel(const CKrString& uid) override;
    CKrUIRibbonTab* CreateRibbonTab(const CKrString& uid) override;
    CKrUIRibbonTabSelector* CreateRibbonTabSelector(const CKrString& uid) override;
    void DeleteRibbonPanel(CKrUIRibbonPanel* panel) override;
    CKrUIRibbonLists* CreateRibbonLists(CKrUIGroup* group) override;
    CKrUIRibbonQuickAccessBar* CreateRibbonQuickAccessBar(const CKrString& uid) override;
    CKrUIRibbonQuickAccessBarItem* CreateRibbonQuickAccessBarItem(const CKrString& uid) override;
    CKrUIRibbonSystemMenuItem* CreateRibbonSystemMenuItem(const CKrString& uid) override;
    // The ribbon bar forgets the entry first.
    void DeleteRibbonQuickAccessBarItem(CKrUIRibbonQuickAccessBarItem* item) override;
    QObject* CreateDefinitionAction(CKrUIItemDefinition* definition) override;

    // --- the ribbon built from the workspace in force (KrUIRibbonBuild.cpp) ---
    // A full rebuild: the ribbon bar's rebuild flag set, then RebuildRibbon.
    void UpdateRibbon() override;
    // The light path (quick access bar, application button, page states)
    // while the rebuild flag is clear, else the full one: the ribbon or the
    // menu bar by the workspace's tabs, RIBBONSTATE following. Nothing off
    // the GUI thread, without main window or ribbon bar, or in the
    // automated-test mode.
    void RebuildRibbon();
    // One page per tab of the workspace in force (the tabs of the first
    // group's tab selectors are contextual and get none); false while the
    // rebuild flag is clear or without workspace or tabs.
    bool CreateRibbon(CKrRibbonBar* bar);
    // Empties the ribbon while its rebuild flag is set.
    void ClearRibbon();
    // The ribbon bar of the main window, or null.
    CKrRibbonBar* GetRibbonBarFace() const;
    // The last page whose name is the tab id or ends with "." and the id.
    QWidget* FindRibbonPage(const CKrString& tabId) const;
    // The last group of the page named by the panel id (ignoring case).
    QWidget* FindRibbonGroup(const CKrString& panelId, QWidget* page) const;
    // The tab and panel an item stands on, and whether a split button
    // holds it; empty ids where its parents do not reach a panel.
    void GetRibbonItemLocation(CKrUIRibbonItem* item, CKrString& tabId, CKrString& panelId, bool& inSplitButton) const;
    // The live widget (or split-button action) follows, and the item keeps
    // the state, only when the widget was found.
    void EnableRibbonButton(CKrUIRibbonButton* item, bool enable) override;
    void EnableRibbonCommandButton(CKrUIRibbonCommandButton* item, bool enable) override;
    void EnableRibbonSplitButton(CKrUIRibbonSplitButton* item, bool enable) override;
    void EnableRibbonToggleButton(CKrUIRibbonToggleButton* item, bool enable) override;
    void EnableRibbonDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item, bool enable) override;
    void EnableRibbonControl(CKrUIRibbonControl* item, bool enable) override;
    void EnableRibbonGalleryControl(CKrUIRibbonGalleryControl* item, bool enable) override;
    void EnableRibbonRowPanel(CKrUIRibbonRowPanel* item, bool enable) override;
    void EnableRibbonTab(CKrUIRibbonTab* tab, bool enable) override;
    void EnableRibbonPanel(CKrUIRibbonPanel* panel, bool enable) override;
    void ShowRibbonRowItem(CKrUIRibbonRowItem* item, bool show);
    void ShowRibbonButton(CKrUIRibbonButton* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonCommandButton(CKrUIRibbonCommandButton* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonSplitButton(CKrUIRibbonSplitButton* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonToggleButton(CKrUIRibbonToggleButton* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonControl(CKrUIRibbonControl* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonGalleryControl(CKrUIRibbonGalleryControl* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonRowPanel(CKrUIRibbonRowPanel* item, bool show) { ShowRibbonRowItem(item, show); }
    void ShowRibbonTab(CKrUIRibbonTab* tab, bool show);
    void ShowRibbonPanel(CKrUIRibbonPanel* panel, bool show);
    // The quick access bar and application menu of the workspace in force.
    CKrUIRibbonQuickAccessBar* GetRibbonQuickAccessBar() override;
    CKrUIRibbonSystemMenuItem* GetRibbonSystemMenu() override;
    // The main group's help-menu entries; null without main group.
    CKrUIRibbonHelpMenuItemCollection* GetRibbonHelpMenuItems() override;
    // The stored enabled / visible state of a ribbon tab or panel; false
    // for null.
    static bool IsRibbonTabEnabled(const CKrUIRibbonTab* tab) { return tab && tab->IsEnabled(); }
    static bool IsRibbonTabVisible(const CKrUIRibbonTab* tab) { return tab && tab->IsVisible(); }
    static bool IsRibbonPanelEnabled(const CKrUIRibbonPanel* panel) { return panel && panel->IsEnabled(); }
    static bool IsRibbonPanelVisible(const CKrUIRibbonPanel* panel) { return panel && panel->IsVisible(); }
    CKrUITabletMenu* CreateTabletMenu() override;
    CKrUIImageItem* CreateImageItem(const CKrString& name, const CKrString& uid) override;

    CKrUIMenuItem* CreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                  const CKrString& uid) override;
    void DeleteMenuItem(CKrUIMenuItem* item) override;
    CKrUIMenuItem* CreateRuntimeMenuItem(int type) override;
    CKrUIToolbarItem* CreateToolbarItem(int kind, const CKrString& uid) override;
    CKrUIToolbarItem* CreateRuntimeToolbarItem(int kind) override;
    void DeleteToolbarItem(CKrUIToolbarItem* item) override;
    CKrUIAccelerator* CreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid) override;
    CKrUIButton* CreateButton(CKrUIItemDefinition* definition, int number, const CKrString& text) override;
    CKrUIDoubleClickAction* CreateDoubleClickAction(const CKrString& className, const CKrString& unused) override;
    CKrUITempOverrideKey* CreateTempOverrideKey(const CKrString& uid) override;
    void CreateShortcuts(QWidget* window) override;
    // Searches the groups in the manager's order: each group's accelerators,
    // then its temporary override keys.
    CKrUIItem* UnbindShortcut(const QKeySequence& key, CKrUIItem* keep) override;
    CKrUIGroup* CreateGroup(const CKrString& name, const CKrString& fileName) override;
    CKrUIGroup* CreateRuntimeGroup(const CKrString& name) override;
    bool ImportLegacyMenuFile(CKrUIGroup* group, const CKrString& path) override;
    int MenuCommand(const CKrString& command, CKrString& result) override;
    int CreateImageMenu(const CKrString& name, CKrString& text) override;
    bool AddGroup(CKrUIGroup* group) override;
    bool RenameGroupKey(CKrUIGroup* group, const CKrString& name) override;
    CKrUIGroup* GetGroup(const CKrString& name) const override;
    CKrUIGroup* GetGroupById(const CKrString& id) const override;
    CKrUIIterator<CKrUIGroup>* GetGroups() override;
    CKrUIGroup* GetMainGroup() const override { return m_mainGroup; }
    CKrUIGroup* GetRuntimeGroup() const override { return m_runtimeGroup; }
    CKrUIGroup* GetStartupGroup() const override { return m_startupGroup; }
    // The first group in the manager's order that says it is the main one
    // (it need not be the first group).
    CKrUIGroup* FindMainGroupInOrder() const;
    // Over the loaded groups, then the start-up group when asked.
    CKrUIIterator<CKrUIGroup>* GetGroups(bool withStartup);
    bool RemoveGroup(const CKrString& name) override;
    CKrUIItemDefinition* GetItemDefinition(const CKrString& groupName, const CKrString& id) const override;
    // The workspaces by name (letter case counting), the current one and the
    // view over them.
    CKrUIWorkspace* CreateWorkspace(const CKrString& name, const CKrString& fileName) override;
    bool AddWorkspace(CKrUIWorkspace* workspace) override;
    bool RemoveWorkspace(CKrUIWorkspace* workspace) override;
    // The internal switch, then the tool-matrix state is saved.
    void SetCurrentWorkspace(CKrUIWorkspace* workspace) override;
    CKrUIWorkspace* GetCurrentWorkspace() const override { return m_currentWorkspace; }
    CKrUIWorkspace* GetWorkspace(const CKrString& name) const override;
    CKrUIWorkspace* GetStartupWorkspace() const override { return m_startupWorkspace; }
    CKrUIIterator<CKrUIWorkspace>* GetAllWorkspaces(bool withStartup) override;
    CKrUIWorkspaceCollection* GetWorkspaceCollection() override { return m_workspaceCollection.get(); }
    // A workspace of the name ignoring case / the current one's name.
    bool HasWorkspace(const CKrString& name) const override;
    CKrString GetCurrentWorkspaceName() const override;

    // --- hooks and UI reactors -----------------------------------------------------
    void AddHook(CKrUIHook* hook) override;
    void RemoveHook(CKrUIHook* hook) override;
    void AddUIReactor(CKrUIReactor* reactor) override;
    void RemoveUIReactor(CKrUIReactor* reactor) override;
    const std::vector<CKrUIHook*>& Hooks() const { return m_hooks; }
    const std::vector<CKrUIReactor*>& Reactors() const { return m_reactors; }
    void NotifyToolBarVisibilityChanged(CKrUIToolbarItem* toolbar, bool visible) override;
    void NotifyToolBarWidgetCreated(CKrUIToolbarItem* toolbar, QToolBar* widget) override;
    void NotifyMenuAboutToBeFilled(CKrUIMenuItem* menu) override;
    void NotifyRibbonControlCreated(const CKrString& controlId, QWidget*& widget) override;
    // Through the ribbon builder registered with the kernel.
    QWidget* CreateRibbonPanelPreview(CKrUIRibbonPanel* panel, QWidget* parent, QObject* treeOwner,
                                      const CKrString& selectedId) override;

    // --- loading and saving (beyond the kernel's face) ------------------------------
    // Appends the group's menus, toolbars and ribbon tabs to the workspace's
    // and makes the group's first quick access bar and application-menu
    // item the workspace's.
    void AddGroupItemsToWorkspace(CKrUIGroup* group, CKrUIWorkspace* workspace);
    // Reads the built-in ribbon's command definitions into the group, and
    // its application menu "RSM" when the group has none.
    void LoadDefaultRibbon(CKrUIGroup* group);
    // Whether the group's file is never written (it did not load, so its
    // bytes are the user's to keep).
    bool IsUnsaved(const CKrUIGroup* group) const { return m_unsavedGroups.count(group) != 0; }
    // The file a group is written to: the file its reader last loaded.
    static CKrString GroupTargetFile(const CKrUIGroup* group);
    // The ribbon is shown: the product has it and DEBUGMODE's plain-UI bit
    // is clear.
    static bool IsRibbonInUse();
    // One trace line to the channel "uilogs" while the debug setting
    // "logui" is exactly "enabled".
    static void LogUICalls(const QString& message);
    static bool IsUILoggingOn();
    // The traces of a save: a group's menus and toolbars with their
    // children, a menu's tree, a workspace's counts.
    static void LogUIGroupData(CKrUIGroup* group);
    static void CheckMenuChildren(CKrUIMenuItem* menu);
    static void LogWorkspaceData(CKrUIWorkspace* workspace);

    // --- CUI and CUIX import ------------------------------------------------------------
    // Imports the archive's "WorkspaceRoot.cui" (its root entry of exactly
    // that name, read into memory) as if it lay beside the archive. False
    // without a current profile; true otherwise, also when the archive is
    // unreadable (reported) or has no such entry.
    bool ExtractCuix(const CKrString& archive);
    // Loads the partial files the CUI file names, adds a group per menu
    // group and a workspace per workspace; true when one of them imported.
    // False without a main window, for a missing file, and for one that does
    // not parse (reported).
    bool ImportCUI(const CKrString& path, bool asMainGroup);
    // The largest workspace root an archive may hold.
    static constexpr qint64 kCuixRootMaxBytes = qint64(32) << 20;

    // --- input poll ------------------------------------------------------------------
    bool IsInputPending(bool mouseMove, bool wheel, bool buttons, bool keys) override;
    void ResetInputCheck() override;
    // Takes the handler over (tests give a scripted one); null: none.
    void SetEventHandler(std::unique_ptr<CKrUIImplEventHandler> handler) { m_eventHandler = std::move(handler); }

    // --- resource files of icons ------------------------------------------------------
    // Registers the compiled resource file of the name (a path, or a file of
    // the custom icon folder) once; false when none was found or it did not
    // register. ClearInterface unregisters them all.
    bool RegisterResourceFile(const CKrString& name) override;
    const QMap<QString, QString>& ResourceFiles() const { return m_resourceFiles; }

    // --- the menu-macro parser's pull-down menu (area 0 only) ------------------------
    void SetPopupMenu(int area, CKrUIMenuItem* menu) override;
    CKrUIMenuItem* GetPopupMenu(int area) const override;
    bool PopupMenuAt(CKrUIMenuItem* menu, const QPoint& globalPos) override;

private:
    // Deletes every loaded group.
    void DeleteGroups();
    // Deletes every workspace (the start-up one too).
    void DeleteWorkspaces();
    void LoadStartupMenu();
    CKrUIMenuItem* CopyContextMenuItem(CKrUIMenuItem* source, int kind);
    // Tells the ribbon bar whether the classic workspace is in force.
    void UpdateClassicWorkspace();
    void LoadWorkspaces();
    void ChooseCurrentWorkspace();
    // The path a partial file names (as a customization file writes it),
    // resolved: the path, the file search, then beside the main file;
    // empty when none exists.
    QString ResolvePartialPath(const CKrString& path) const;
    bool ImportCUIDocument(const CKrXmlDocument& document, const QString& cuiPath, bool asMainGroup);
    // A partial file a CUI file names: "\" read as "/", relative to the CUI
    // file's folder, a drive path by its file name; one outside that folder
    // and the support folders only when the user says so (else empty).
    QString ResolveCuiPartialFile(const QString& text, const QString& cuiPath) const;
    template <class F>
    void NotifyReactors(F notify);

    // The context every definition made without one gets.
    CKrUIContextImpl m_context;
    // The live side the model used before this manager installed its own.
    CKrUILiveSide* m_previousLiveSide = nullptr;
    std::map<CKrString, CKrUIGroup*> m_groups;
    std::map<CKrString, CKrUIWorkspace*> m_workspaces;
    std::unique_ptr<CKrUIWorkspaceCollection> m_workspaceCollection;
    CKrUIWorkspace* m_currentWorkspace = nullptr;
    CKrUIGroup* m_mainGroup = nullptr;
    // Why the last LoadResourceFile failed (empty after a success).
    CKrString m_loadProblem;
    // The document layout was refilled from the current workspace and not
    // applied since: the next update applies it as it is.
    bool m_layoutFromWorkspace = false;
    CKrUIGroup* m_runtimeGroup = nullptr;
    CKrUIGroup* m_startupGroup = nullptr;
    CKrUIWorkspace* m_startupWorkspace = nullptr;
    // Groups whose reader failed: their files are never written.
    std::set<const CKrUIGroup*> m_unsavedGroups;
    std::vector<CKrUIHook*> m_hooks;
    std::vector<CKrUIReactor*> m_reactors;
    CKrUIMenuItem* m_popupMenu = nullptr;
    CKrUIWorkspacesImpl m_workspacesFace{*this};
    std::unique_ptr<CKrUIImplEventHandler> m_eventHandler{std::make_unique<CKrUIImplEventHandlerLinux>()};
    QPoint m_lastCursorPos;
    QMap<QString, QString> m_resourceFiles;
    CKrUIWorkspaces* m_previousWorkspacesFace = nullptr;
    bool m_loaded = false;
    // -1 before the first switch, 1 the document state, 0 the no-document
    // state.
    int m_documentState = -1;
    bool m_cleanScreen = false;
    bool m_reloadInterface = false;
    bool m_upToDate = false;
    // A clean-screen switch is being carried out (150 ms, stretched).
    bool m_processingFullScreen = false;
    bool m_inCreateCancel = false;
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
    // Made through the kernel's factory when first asked for (the main
    // window's module registers its maker at start-up).
    mutable std::unique_ptr<CKrMainWindowLayout> m_layouts[2];
    QList<QPointer<QToolBar>> m_toolBars;
    // The context menus shown last, newest last (at most five).
    QList<QPointer<QMenu>> m_contextMenus;
    // Context-menu contributions (not owned): by upper-cased menu name
    // (several each, in order) and by upper-cased command name (one each).
    std::vector<std::pair<CKrString, CKrUIContextMenuExtension*>> m_contextMenuExtensions;
    std::map<CKrString, CKrUIContextMenuExtension*> m_commandContextMenuExtensions;
    // The viewport toolbar's items as the toolbar builder handed them over
    // (used only while a loaded group's toolbar still holds them).
    CKrUIToolbarItemCollection* m_viewportToolBarItems = nullptr;
    QPointer<QWidget> m_ribbonBar;
    QPointer<QWidget> m_classicMenuBar;
    // The menu commands' selections: the image menu ("I=group.name", kept
    // by names; `m_imageMenuFound` while the group had it) and the cursor
    // menu ("P0=group.alias", a context menu found again by its group's
    // name and its UID).
    CKrString m_selectedImageGroup;
    CKrString m_selectedImageMenu;
    bool m_imageMenuFound = false;
    CKrString m_cursorMenuGroup;
    CKrString m_cursorMenuUid;
    QPointer<QMenu> m_cursorPopup;
    // Runtime toolbars made while no main group was loaded.
    std::vector<CKrUIToolbarItem*> m_orphanToolbars;
    int m_cuiImportDepth = 0;

public:
    // The usage-data recorder of the UI state (registered with the
    // usage-data service at every load).
    CKrCIPUIRecorder& GetUsageRecorder() { return m_usageRecorder; }

private:
    CKrCIPUIRecorder m_usageRecorder{*this};
};

// The name the ribbon builder gives the page of a tab: its group's name,
// "." and the tab's UID (the bare UID for a tab without group).
QString KrUIRibbonPageName(CKrUIRibbonTab* tab);
