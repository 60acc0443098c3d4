#pragma once
// The ribbon bar of the main window, the ribbon builder and the block
// editor's UI reactor.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>
#include "KrUI.h"
#include "OdEditor.h"
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

class QAction;
class QKeyEvent;
class QComboBox;
class QMainWindow;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class CKrRibbonBarImpl;

// A page of the ribbon bar: an ordinary page (kind 0) or a contextual one
// (1 or 2), holding one group widget per panel. Its tab is shown or hidden
// with setVisible (the page itself shows only while it is current) and
// enabled with setEnabled.
class CKrRibbonTabImpl : public QWidget
{
    Q_OBJECT
public:
    CKrRibbonTabImpl(CKrRibbonBarImpl* bar, const QString& title, int kind = 0);
    int GetKind() const { return m_kind; }
    bool IsTabShown() const { return m_shown; }
    void setVisible(bool visible) override;
    // One group widget per shown panel of the tab, named by the panel's id,
    // with the panel's rows and their items.
    void CreatePanels(CKrUIRibbonTab* tab);
    // Shows the page when it is current and its tab is shown.
    void Present(bool current);

protected:
    void changeEvent(QEvent* event) override;

private:
    CKrRibbonBarImpl* m_bar;
    int m_kind;
    bool m_shown = true;
};

// A row of a panel: its layout holds the row items' widgets, named by the
// items' ids, and ends with a stretch.
class CKrRibbonRowBaseImpl : public QWidget
{
    Q_OBJECT
public:
    explicit CKrRibbonRowBaseImpl(QWidget* parent);
};

// A split button: one action per entry, named by the entry's id; the first
// entry is the button's own action.
class CKrRibbonSplitButtonBaseImpl : public QToolButton
{
    Q_OBJECT
public:
    explicit CKrRibbonSplitButtonBaseImpl(QWidget* parent);
};

// The ribbon bar of the main window: a menu bar (the classic menus may be
// put on its menu row) whose top-left corner holds the application button,
// the quick access toolbar and the help button, with the tabs and the pages
// below the menu row.
class CKrRibbonBarImpl : public QMenuBar, public CKrRibbonBar
{
    Q_OBJECT
public:
    explicit CKrRibbonBarImpl(QMainWindow* window);
    ~CKrRibbonBarImpl() override;

    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return m_frameTheme; }
    void SetFrameThemeEnabled(bool on) override { m_frameTheme = on; }
    bool IsTitleBarVisible() const override { return m_titleBarVisible; }
    void SetTitleBarVisible(bool visible) override { m_titleBarVisible = visible; }
    bool IsKeyTipsEnabled() const override { return m_keyTips; }
    void SetKeyTipsEnabled(bool on) override;
    bool IsKeyTipsShowing() const override { return !m_keyTipLabels.empty(); }
    void ShowKeyTips(bool show) override;
    // The key tips shown now and what each runs (tests).
    QStringList GetKeyTips() const;
    void UpdateEnable(bool enable) override { m_ribbonEnabled = enable; }
    bool IsRibbonEnabled() const override { return m_ribbonEnabled; }
    // The classic workspace hides the tabs and pages.
    void setClassicWSpace(bool classic) override;
    bool isClassicWSpace() const override { return m_classicWorkspace; }
    void RemoveQuickAccessItem(CKrUIRibbonQuickAccessBarItem* item) override;

    int GetPageCount() const override { return int(m_pages.size()); }
    int GetCurrentPageIndex() const override { return m_current; }
    void SetCurrentPageIndex(int index) override;
    QString GetCurrentPageTitle() const override;
    QString GetPageTitle(int index) const override;
    void Repaint() override { update(); }
    void AddContextualTab(CKrUIRibbonTab* tab, int kind, bool force, bool allPages) override;
    void RemoveContextualPages(int kind) override;
    bool IsContextualTabShown(int kind = 1) const override;

    bool IsRebuildPending() const override { return m_rebuildPending; }
    void SetRebuildPending(bool pending) override { m_rebuildPending = pending; }
    QWidget* GetPage(int index) const override;
    int GetPageKind(int index) const override;
    bool IsPageVisible(int index) const override;
    QWidget* AddPage(CKrUIRibbonTab* tab, const QString& title, const QString& name) override;
    void ClearPages() override;
    void SetMinimized(bool minimized) override;
    bool IsMinimized() const override { return m_minimized; }
    void CleanUp() override;
    void StorePageStates(bool store) override;
    void SetupSystemButton(CKrUIRibbonSystemMenuItem* item) override;
    void CreateWorkspaceControls(CKrUIRibbonQuickAccessBar* bar) override;
    void BuildQuickAccessBar(bool extras) override;
    void CreateSystemMenu() override;
    QMenu* GetApplicationMenu() const override { return m_appMenu; }
    QAction* GetMenuAction() const override { return m_menuAction; }
    QWidget* GetQuickAccessBar() const override;
    QWidget* GetSystemButton() const override;

    // The menu row, then the tabs and (unless minimized) the current page.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // The menu row and the tabs (nothing of the tabs in the classic
    // workspace).
    int GetMinimizedHeight() const override;

    // A page's tab follows its shown and enabled states.
    void PageStateChanged(CKrRibbonTabImpl* page);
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
    // content. The name is asked through the module's asker
    // (SetKrRibbonWorkspaceNameAsker).
    void SaveCurrentWorkspaceAs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Key tips: Alt alone, their keys, Escape, clicks and the window losing
    // the keyboard, seen for this bar's window; the corner kept (below).
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The classic menu bar the ribbon shows as its system menu bar, with its
    // visibility, and the quick access toolbar's action that shows or hides it.
    void SetSystemDefaultMenuBar(QWidget* menuBar) override { m_systemMenuBar = menuBar; }
    QWidget* GetSystemDefaultMenuBar() const override { return m_systemMenuBar; }
    void SetSystemDefaultMenuBarVisible(bool visible) override;
    bool IsSystemDefaultMenuBarVisible() const override { return m_systemMenuBarVisible; }
    QAction* GetQuickAccessShowHideAction() const override { return m_showHideAction; }

private:
    // A maximized drawing window puts its window buttons into the corners
    // of the window's menu bar, which is this bar: its icon would take the
    // top-left corner, where the application button, the quick access bar
    // and the help button are. The bar keeps that corner (the drawing's
    // minimize, restore and close buttons stay in the top-right one).
    void ReclaimCorner();
    void KeepCornerSoon();
    bool m_cornerCheckPosted = false;

    struct KeyTip
    {
        QString key;
        // Where it shows under, in the bar's coordinates.
        QRect area;
        std::function<void()> run;
    };
    std::vector<KeyTip> CollectKeyTips() const;
    bool HandleKeyTipKey(QKeyEvent* event);
    std::vector<QPointer<QWidget>> m_keyTipLabels;
    std::vector<KeyTip> m_keyTipsShown;
    bool m_altAlone = false;
    bool m_filtering = false;

    struct Page
    {
        CKrRibbonTabImpl* widget;
        int kind;
    };
    void AppendPage(CKrRibbonTabImpl* page);
    void PresentPages();
    int IndexOf(const CKrRibbonTabImpl* page) const;
    int MenuRowHeight() const;

    std::vector<Page> m_pages;
    int m_current = -1;
    // Per contextual kind: the page current before its first page came.
    std::map<int, int> m_currentBefore;
    // Panels joined to existing pages, with their kind.
    std::vector<std::pair<QPointer<QWidget>, int>> m_joinedPanels;
    QWidget* m_corner = nullptr;
    QToolButton* m_systemButton = nullptr;
    QMenu* m_appMenu = nullptr;
    QToolBar* m_quickAccess = nullptr;
    // The quick access toolbar's actions and the entries they show.
    std::vector<std::pair<QAction*, CKrUIRibbonQuickAccessBarItem*>> m_quickAccessMap;
    // Drop-down buttons the toolbar made for entries with sub-entries.
    std::vector<QAction*> m_quickAccessDropDowns;
    QComboBox* m_workspaceCombo = nullptr;
    QAction* m_workspaceAction = nullptr;
    void RefreshWorkspaceCombo();
    // The combo box shows the workspace of the name (signals blocked).
    void ShowWorkspaceInCombo(const QString& name);
    QToolButton* m_helpButton = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_minimizeAction = nullptr;
    QAction* m_menuAction = nullptr;
    QMenu* m_menuActionMenu = nullptr;
    QWidget* m_content = nullptr;
    QTabBar* m_tabBar = nullptr;
    QWidget* m_pageArea = nullptr;
    bool m_rebuildPending = true;
    bool m_minimized = false;
    bool m_classicWorkspace = false;
    bool m_frameTheme = false;
    bool m_titleBarVisible = true;
    bool m_keyTips = false;
    bool m_ribbonEnabled = false;
    QPointer<QWidget> m_systemMenuBar;
    bool m_systemMenuBarVisible = false;
    // Shows or hides the system menu bar; kept on the quick access toolbar.
    QAction* m_showHideAction = nullptr;
};

// The block editor's UI reactor: an editor reactor and a document-manager
// reactor, registered with both while it exists.
class CKrBEditUIReactor : public OdEditorReactor, public CKrDocumentManagerReactor
{
};

// Builds ribbon tabs from their definitions for the maker's libraries.
class CKrRibbonUIImpl : public CKrRibbonUI
{
public:
    CKrRibbonBar* CreateRibbonBar(QMainWindow* window) override;
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override;
    void CreateBEditUIReactor() override;
    void DestroyBEditUIReactor() override;
    void InitRibbonButtonStyle() override;
    void InitRibbonLargeIconMenuStyle() override;
};

// The single block-editor UI reactor, or null.
CKrBEditUIReactor* GetBEditUIReactor();
