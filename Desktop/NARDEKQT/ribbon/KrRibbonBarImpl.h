#pragma once
// The ribbon bar of the main window, the ribbon builder and the block
// editor's UI reactor.
#include <QPointer>
#include <map>
#include <vector>
#include "KrUI.h"
#include "OdEditor.h"
#include <QWidget>

class QAction;
class QMainWindow;
class QToolBar;

class CKrRibbonBarImpl : public QWidget, public CKrRibbonBar
{
public:
    explicit CKrRibbonBarImpl(QMainWindow* window);

    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return m_frameTheme; }
    void SetFrameThemeEnabled(bool on) override { m_frameTheme = on; }
    bool IsTitleBarVisible() const override { return m_titleBarVisible; }
    void SetTitleBarVisible(bool visible) override { m_titleBarVisible = visible; }
    bool IsKeyTipsEnabled() const override { return m_keyTips; }
    void SetKeyTipsEnabled(bool on) override { m_keyTips = on; }
    void UpdateEnable(bool enable) override { m_ribbonEnabled = enable; }
    bool IsRibbonEnabled() const override { return m_ribbonEnabled; }
    // TODO(ribbon): the ribbon shows or hides its tabs for the classic
    // workspace; until it has tabs, the switch is only kept.
    void setClassicWSpace(bool classic) override { m_classicWorkspace = classic; }
    bool isClassicWSpace() const override { return m_classicWorkspace; }
    // TODO(ribbon): the quick access toolbar's map from actions to entries
    // forgets the entry; until the ribbon has a quick access toolbar there
    // is nothing to forget.
    void RemoveQuickAccessItem(CKrUIRibbonQuickAccessBarItem* /*item*/) override {}

    // The pages: a child widget each, named by its tab's UID, holding one
    // child widget per shown panel, named by the panel's UID.
    // TODO(ribbon): the ribbon widgets build the ordinary pages (kind 0),
    // their rows and items; this bar holds the contextual ones.
    int GetPageCount() const override { return int(m_pages.size()); }
    int GetCurrentPageIndex() const override { return m_current; }
    void SetCurrentPageIndex(int index) override;
    QString GetCurrentPageTitle() const override;
    void AddContextualTab(CKrUIRibbonTab* tab, int kind, bool force, bool allPages) override;
    void RemoveContextualPages(int kind) override;
    bool IsContextualTabShown(int kind = 1) const override;
    // The page's widget and kind (0 ordinary, 1 or 2 contextual).
    QWidget* GetPage(int index) const;
    int GetPageKind(int index) const;
    // TODO(ribbon): the ribbon's own quick access bar and system menu bar;
    // until then a plain toolbar holds the show/hide action, and the menu
    // bar is only kept with its visibility.
    void SetSystemDefaultMenuBar(QWidget* menuBar) override { m_systemMenuBar = menuBar; }
    QWidget* GetSystemDefaultMenuBar() const override { return m_systemMenuBar; }
    void SetSystemDefaultMenuBarVisible(bool visible) override;
    bool IsSystemDefaultMenuBarVisible() const override { return m_systemMenuBarVisible; }
    QAction* GetQuickAccessShowHideAction() const override { return m_showHideAction; }
    QToolBar* GetQuickAccessBar() const { return m_quickAccessBar; }

private:
    struct Page
    {
        QWidget* widget;
        int kind;
    };
    // A widget per panel the tab shows (hidden panels left out).
    void AddPanels(QWidget* page, CKrUIRibbonTab* tab, int kind);

    std::vector<Page> m_pages;
    int m_current = -1;
    // Per contextual kind: the page current before its first page came.
    std::map<int, int> m_currentBefore;
    // Panels joined to existing pages, with their kind.
    std::vector<std::pair<QPointer<QWidget>, int>> m_joinedPanels;
    bool m_classicWorkspace = false;
    bool m_frameTheme = false;
    bool m_titleBarVisible = true;
    bool m_keyTips = false;
    bool m_ribbonEnabled = false;
    QPointer<QWidget> m_systemMenuBar;
    bool m_systemMenuBarVisible = false;
    QToolBar* m_quickAccessBar = nullptr;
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
};

// The single block-editor UI reactor, or null.
CKrBEditUIReactor* GetBEditUIReactor();
