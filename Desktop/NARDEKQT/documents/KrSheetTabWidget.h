#pragma once
// The sheet tabs of a drawing window: one tab for the model layout and one
// for each sheet (paper layout), in tab order. The tabs never change the
// drawing themselves: every change is posted to the document as a chain of
// the "_.SHEET_CONTROL" command, and the tabs are rebuilt from the layouts
// when the drawing window refreshes. CKrTabBar holds the logic (the
// rebuild and activation in KrSheetTabWidget.cpp, the menus and
// their commands in KrSheetTabCommands.cpp, the mouse in
// KrSheetTabMouse.cpp); its look is KrSheetTabStyle.h. GUI thread only.
#include "KrDocumentManager.h"
#include "OdDbObject.h"
#include <QList>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <map>
#include <memory>

class CKrTabBar;
class CKrTabBarWinStyle;
class QAction;

class QMouseEvent;
class QResizeEvent;
class QToolButton;
class OdDbDatabase;

class CKrSheetTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    CKrSheetTabWidget(CKrDocument* document, QWidget* parent);
    ~CKrSheetTabWidget() override;

    // Rebuilds the tabs, then fits the width.
    void UpdateTabs();
    // Fits the width to the drawing window's new width (the window's resize).
    void FitWidth(int width);
    // Fits the width to the parent's width.
    void FitWidth() { FitWidth(0); }
    void DetachDocument();
    CKrDocument* GetDocument() const { return m_document; }
    CKrTabBar* GetTabBar() const { return m_bar; }
    QToolButton* GetAddButton() const { return m_addButton; }
    // The height of the tab row.
    int GetTabBarHeight() const;

    // The width rule: w is the size hint's width; available the parent's
    // width, or newWidth - 15 - the horizontal scroll bar's width when a
    // new width above 0 is given. Scroll buttons are on when w >= available.
    // The result is available when it lies in (0, w), else w; without a
    // parent it is w and the scroll buttons stay off.
    static int FitRule(int hintWidth, int parentWidth, bool hasParent, int newWidth, int scrollBarWidth,
                       bool* scrollButtons);

public slots:
    void onCustomContextMenuRequested(const QPoint& position);

private:
    int ApplyWidthRule(int newWidth);

    CKrTabBar* m_bar = nullptr;
    CKrDocument* m_document;
    QToolButton* m_addButton = nullptr;
};

class CKrTabBar : public QTabBar, public CKrDocumentManagerReactor
{
    Q_OBJECT
public:
    // The drop-position arrow: a small window that only paints.
    class ArrowWidget : public QWidget
    {
    public:
        explicit ArrowWidget(QWidget* parent);

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    // Keys of the context-menu actions.
    enum ActionKey
    {
        kNew = 0,
        kFromTemplate,
        kDelete,
        kRename,
        kMoveCopy,
        kSelectAll,
        kActivatePrevious,
        kActivateModel,
        kPageSetupManager,
        kPlot,
        kImportSheet,
        kExportSheet,
        kHide,
        kActionCount
    };

    CKrTabBar(CKrDocument* document, CKrSheetTabWidget* parent);
    ~CKrTabBar() override;

    // Rebuilds the tabs from the drawing's layouts (nothing while rebuilding
    // is off, without a current profile or without GUI).
    void UpdateTabs();
    // The layouts by position: 0 the model layout, then the sheets in tab
    // order (equal tab orders in dictionary order, gaps closed).
    std::map<int, OdDbObjectId> CollectLayouts() const;
    // The name for a new sheet (New, From Template...).
    QString GetNewSheetName() const;

    // The workers of the menu commands and the drops: one chain per sheet.
    void DeleteSheets(const QList<int>& tabs);
    void CopySheets(const QList<int>& tabs, int position, const QList<bool>& copyConfigurations);
    void MoveSheets(const QList<int>& tabs, int position);

    // What the workers compute, for any caller.
    // The shown text of each layout name in position order (index 0 the
    // model layout); simplified: the simplified user interface.
    static QStringList DisplayNames(const QStringList& names, bool simplified);
    // The new sheet's name among the drawing's layout names.
    static QString NewSheetName(const QStringList& names, bool simplified);
    // The copy's name of a sheet; exists tells the names taken.
    static QString CopyName(const QString& name, const std::function<bool(const QString&)>& exists);
    // The new position of each moved tab (ascending) before the tab at
    // target; -1 for a tab that stays.
    static QList<int> MovePositions(const QList<int>& tabs, int target);

    // Posts a "_.SHEET_CONTROL" chain with the option and its arguments to
    // the document: two cancels first, parser flags 8 and 11 set, and the
    // literal mark, so that a layout name (from a file of any origin) is
    // taken as typed by the command and never evaluated.
    static void PostSheetControl(CKrDocument* document, const QString& option, const QStringList& arguments);

    QAction* GetAction(int key) const { return m_actions.value(key); }
    QMenu* GetContextMenu() const { return m_contextMenu; }
    const QList<int>& GetSelection() const { return m_selection; }
    void SetSelection(const QList<int>& selection) { m_selection = selection; }
    const QList<int>& GetPendingClicks() const { return m_pendingClicks; }
    int GetPressedTab() const { return m_pressedTab; }
    void SetPressedTab(int tab) { m_pressedTab = tab; }
    int GetDropTarget() const { return m_dropTarget; }
    bool GetDropBefore() const { return m_dropBefore; }
    ArrowWidget* GetArrow() const { return m_arrow; }
    const OdDbObjectId& GetPreviousLayout() const { return m_previousLayout; }
    bool IsRebuildEnabled() const { return m_rebuildEnabled; }
    CKrTabBarWinStyle* GetStyle() const { return m_style.get(); }
    CKrDocument* GetDocument() const { return m_document; }
    // The document goes: the bar stops listening to the manager it was
    // added to.
    void DetachDocument();
    // The layout of a tab (its data); null for a tab without one.
    OdDbObjectId LayoutIdOf(int index) const;
    // The name of a tab's layout (read from the drawing).
    QString LayoutNameOf(int index) const;
    // The sheets a menu command works on (see the menu's rules): the
    // selection when the pressed tab is in it, else the pressed tab.
    QList<int> ChosenSheets(bool descending) const;
    // Builds the sheet tab menu for the tab at the position (in the bar's
    // coordinates) with its entries' states; null over no tab.
    QMenu* BuildSheetMenu(const QPoint& position);
    // Builds the "New Sheet" button's menu.
    QMenu* BuildAddButtonMenu();

    // Document-manager reactor: Ctrl+PageUp and Ctrl+PageDown follow the
    // active document.
    void DocumentActivated(CKrDocument* document) override;
    void DocumentToBeDeactivated(CKrDocument* document) override;

public slots:
    void onMousePressEvent(QMouseEvent* mouseEvent);
    void onMouseReleaseEvent(QMouseEvent* mouseEvent);
    void onMouseMoveEvent(QMouseEvent* mouseEvent);
    void onMouseDblClickEvent();
    void onDblClickTimeOut();
    void onDblClick();
    void OnTabChanged(int index);
    void OnNewLayout();
    void OnFromTemplate();
    void OnDelete();
    void OnRename();
    void OnMoveCopy();
    void OnSelectAll();
    void OnActivatePrevious();
    void OnActivateModel();
    void OnPageSetupManager();
    void OnPlot();
    void OnHide();
    void OnTabRenamingTextChanged(const QString& text, int index);
    void OnTabRenamingFinished();
    void OnImportSheet();
    void OnExportSheet();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildActions();
    QAction* CreateAction(int key, const char* text, void (CKrTabBar::*slot)());
    OdDbDatabase* Database() const;
    // Previous layout := the layout of the active layout's block.
    void RememberActiveLayout();
    // Rebuilds through the owning widget with rebuilding on, tab slides off.
    void RebuildAfterDrop();
    // Starts the double-click timer of a pending click.
    void StartClickTimer();
    // Posts a command text (menu macro) to the active document.
    static void PostCommandText(const QString& text);

    CKrDocument* m_document;
    // The document manager this bar listens to (null once it stopped): the
    // one it was added to, which need not be the current one when it goes.
    CKrDocumentManager* m_reactorManager = nullptr;
    std::shared_ptr<CKrTabBarWinStyle> m_style;
    OdDbObjectId m_previousLayout;
    QMap<int, QAction*> m_actions;
    QList<int> m_selection;
    bool m_rebuildEnabled = true;
    bool m_selectionFollowsCurrent = true;
    QList<int> m_pendingClicks;
    int m_pressedTab = -1;
    int m_dropTarget = -1;
    bool m_dropBefore = false;
    bool m_leftButtonDown = false;
    int m_pressModifiers = 0;
    int m_eventModifiers = 0;
    // Under the main window, which may go first.
    QPointer<ArrowWidget> m_arrow;
    QPointer<QMenu> m_contextMenu;
    CKrSheetTabWidget* m_tabWidget;
};

// The tab bar's tab-slide animation switch of the maker's widget library;
// the stock library has no slide animation, so there is nothing to switch.
namespace QTabBarKr {
inline void setAutoSlideTabBarTab(QTabBar* /*bar*/, bool /*on*/) {}
} // namespace QTabBarKr
