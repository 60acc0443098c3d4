#pragma once
// The ribbon of the main window: the kit's bar with the tabs of the
// current workspace, the contextual tabs of the selection and of the
// editing modes, the tabs' remembered states, the style switch and the
// list of commands the ribbon does not offer; around the tabs the
// application button and its menu, the quick access bar with the workspace
// combo box, the help button, the minimise toggle and the "Menu" drop-down.
#include "KrUI.h"
#include "QtnRibbonBar.h"
#include <QHash>
#include <QPointer>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QToolButton;

class CKrUIItemDefinition;

// Watches the recent-documents page of the application menu: a release of
// the right mouse button on it (or passed on to it by an entry) asks for
// the page's context menu at the cursor.
class CKrRecentFileMenuHandler : public QObject
{
    Q_OBJECT
public:
    explicit CKrRecentFileMenuHandler(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CKrRibbonBarImpl : public Qtitan::RibbonBar, public CKrRibbonBar
{
    Q_OBJECT
public:
    explicit CKrRibbonBarImpl(QWidget* parent);
    ~CKrRibbonBarImpl() override;

    // --- the kernel's face: tabs and contextual tabs ------------------------------------
    int GetCurrentTabIndex() const override { return currentPageIndex(); }
    void SetCurrentTabIndex(int index) override { setCurrentPageIndex(index); }
    void AddTab(CKrRibbonTab* tab) override;
    void RemoveTabAt(int index) override;
    void RemoveTabPage(CKrRibbonTab* tab) override;
    int GetTabCount() const override { return getPageCount(); }
    void InsertTab(int index, CKrRibbonTab* tab) override;
    bool ContainsTab(CKrRibbonTab* tab) const override;
    CKrRibbonTab* GetTab(int index) const override;
    void SetItemEventHandler(const CKrRibbonClickHandler& handler) override;
    void ShowContextualTab(CKrUIRibbonTab* tab, int type, bool force, bool everyPage) override;
    void HideContextualTabs(int type) override;
    bool HasSelectionContextualTabs() const override { return m_selectionTabs; }
    bool HasEditingContextualTabs() const override { return m_editingTabs; }
    void SetReturnTabIndex(int index) override;
    bool IsCommandSupported(const CKrString& id) const override;
    QString GetCurrentPageTitle() const override;
    QString GetPageTitle(int index) const override;
    // Where HideContextualTabs returns to: the first and the second
    // remembered page (-1 none).
    int GetFirstReturnIndex() const { return m_firstReturn; }
    int GetSecondReturnIndex() const { return m_secondReturn; }
    // Set when construction has finished.
    bool IsBuilt() const { return m_built != 0; }

    // --- the kernel's face: the frame and the bar's parts ---------------------------------
    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return isFrameThemeEnabled(); }
    void SetFrameThemeEnabled(bool on) override { setFrameThemeEnabled(on); }
    bool IsTitleBarVisible() const override { return isTitleBarVisible(); }
    void SetTitleBarVisible(bool visible) override { setTitleBarVisible(visible); }
    bool IsKeyTipsEnabled() const override { return isKeyTipsEnabled(); }
    void SetKeyTipsEnabled(bool on) override { setKeyTipsEnabled(on); }
    bool IsKeyTipsShowing() const override { return isKeyTipsShowing(); }
    void ShowKeyTips(bool show) override { showKeyTips(show); }
    // The key tips shown now (tests).
    QStringList GetKeyTips() const { return keyTipKeys(); }
    void UpdateEnable(bool enable) override { m_ribbonEnabled = enable; }
    bool IsRibbonEnabled() const override { return m_ribbonEnabled; }
    void setClassicWSpace(bool classic) override { Qtitan::RibbonBar::setClassicWSpace(classic); }
    bool isClassicWSpace() const override { return Qtitan::RibbonBar::isClassicWSpace(); }
    void RemoveQuickAccessItem(CKrUIRibbonQuickAccessBarItem* item) override;
    bool IsRebuildPending() const override { return m_rebuildPending; }
    void SetRebuildPending(bool pending) override { m_rebuildPending = pending; }
    CKrRibbonTab* AddPage(CKrUIRibbonTab* tab, const QString& title, const QString& name) override;
    void ClearPages() override;
    void SetMinimized(bool minimized) override;
    bool IsMinimized() const override { return isMinimized(); }
    int GetMinimizedHeight() const override { return minimizedRibbonHeight(); }
    void CleanUp() override;
    void StorePageStates(bool store) override;
    void SetupSystemButton(CKrUIRibbonSystemMenuItem* item) override;
    void CreateWorkspaceControls(CKrUIRibbonQuickAccessBar* bar) override;
    void BuildQuickAccessBar(bool extras) override;
    void CreateSystemMenu() override;
    QMenu* GetApplicationMenu() const override;
    QAction* GetMenuAction() const override { return m_menuAction; }
    QWidget* GetQuickAccessBar() const override;
    QWidget* GetSystemButton() const override;
    void SetSystemDefaultMenuBar(QWidget* menuBar) override { setSystemDefaultMenuBar(menuBar); }
    QWidget* GetSystemDefaultMenuBar() const override { return systemDefaultMenuBar(); }
    void SetSystemDefaultMenuBarVisible(bool visible) override { setSystemDefaultMenuBarVisible(visible); }
    bool IsSystemDefaultMenuBarVisible() const override { return isSystemDefaultMenuBarVisible(); }
    QAction* GetQuickAccessShowHideAction() const override { return m_showHideAction; }

    // --- the workspaces of the quick access bar -----------------------------------------------
    // The quick access bar's workspace switcher (made on the first build in
    // the document state; null before) and the action that shows it.
    QComboBox* GetWorkspaceCombo() const { return m_workspaceCombo; }
    QAction* GetWorkspaceAction() const { return m_workspaceAction; }
    // The combo box's choice: the workspace at the index (the UI manager's
    // workspaces in name order, the start-up workspace left out) becomes
    // current through WSCURRENT, after what runs in the active drawing is
    // cancelled twice.
    void ChangeWorkspace(int index);
    // The switcher's last entry, "Save current workspace...": the current
    // workspace saved under a name the user gives, in its folder, becomes
    // the workspace in force; the current workspace's file keeps its
    // content. The name is asked through the kernel's new-workspace face
    // (KrNewWorkspaceName.h, the documents' dialog in the program).
    void SaveCurrentWorkspaceAs();

signals:
    void updateRecentFileActions(const QStringList& files);

public slots:
    // The style menu's choice: the action's text names the UI style
    // ("Light Style", "Light Style 2", "Dark Style", any other the fourth),
    // kept in the display preference "StyleMode" and in COLORTHEME; the
    // menu's entries then check the style in force.
    void switchStyle(QAction* action);
    // Ctrl+F1: the ribbon minimised or full, the state kept in the display
    // preference "RibbonMinimizedMode".
    void maximizeToggle();
    // The application menu opens: its entries show their written texts
    // evaluated as DIESEL.
    void OnSystemMenuShow();
    // The recent-documents page of the application menu lists the current
    // profile's recent files (10 at most) with their pins.
    void updateRecentDocuments();
    // An entry of the page opens its file (an exact match first, then one
    // that differs in case only).
    void OpenRecentDocument(const QString& fileName);
    // The page's pins are kept.
    void updatePinnedList();
    // An entry of the application menu or of the help menu was chosen: its
    // command runs through the system services ("_WEBHELP_ON"/"_WEBHELP_OFF"
    // as a command with its name as argument, an entry without command
    // through its definition's handler); the application menu closes.
    void OnClick(bool checked);
    // The hovered entry's status tip shows in the status line.
    void OnHover(QAction* action);
    // The help button itself: "_HELP".
    void OpenHelpWindow(bool checked);
    // The ribbon was minimised or restored: the docked toolbars and dock
    // windows of the main window keep their distance to its bottom edge.
    void minimizationChanged(bool minimized);
    // The context menu of the recent-documents entry under the mouse, at
    // the position (global).
    void ShowContextMenu(const QPoint& position);

protected:
    // Alt passes unfiltered while the ribbon is off (RIBBONSTATE 0); a
    // non-client release in the bar's window reaches that window as a
    // plain release too; the kit's key-tip events go to the item event
    // handler.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize minimumSizeHint() const override;
    // Minimises or restores on a tab only while the ribbon is on.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Places the main window's menu bar over the ribbon.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Application-menu entries of an item's children: a bound item an
    // entry, a separator a separator, an item "RSM" (any case) its own
    // children at this level, any other item a sub-page.
    void AddSystemMenuEntries(QMenu* menu, CKrUIRibbonSystemMenuItem* item, bool top);
    // The action's command (or, without one, its definition) for OnClick.
    void AddActionMacro(QAction* action, CKrUIItemDefinition* definition);
    bool RelayKitEvent(QEvent* event);
    void PlaceSystemMenuBar();
    // The minimise toggle's text, icon and check for the ribbon's state.
    void ShowMinimizeStep();
    void RefreshWorkspaceCombo();
    // The combo box shows the workspace of the name (signals blocked).
    void ShowWorkspaceInCombo(const QString& name);

    int m_firstReturn = -1;
    int m_secondReturn = -1;
    bool m_selectionTabs = false;
    bool m_editingTabs = false;
    bool m_cloudSection = false;
    char m_built = 0;
    CKrRibbonClickHandler m_itemEventHandler;
    const QEvent* m_nonClientSeen = nullptr;

    bool m_rebuildPending = true;
    bool m_ribbonEnabled = false;
    // The quick access toolbar's actions and the entries they show.
    std::vector<std::pair<QAction*, CKrUIRibbonQuickAccessBarItem*>> m_quickAccessMap;
    // The application and help menus' entries and what they run.
    struct ActionMacro
    {
        QPointer<QAction> action;
        QString command;
        QPointer<QObject> definition;
    };
    QHash<QAction*, ActionMacro> m_actionMacros;
    CKrRecentFileMenuHandler* m_recentFileMenuHandler = nullptr;
    // Drop-down buttons the toolbar made for entries with sub-entries.
    std::vector<QAction*> m_quickAccessDropDowns;
    QComboBox* m_workspaceCombo = nullptr;
    QAction* m_workspaceAction = nullptr;
    QAction* m_helpAction = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_minimizeAction = nullptr;
    QAction* m_menuAction = nullptr;
    QMenu* m_menuActionMenu = nullptr;
    // Shows or hides the system menu bar; kept on the quick access toolbar.
    QAction* m_showHideAction = nullptr;
};
