#pragma once
// The ribbon kit's bar: a menu bar whose own row (the title row) holds the
// application button and the quick access bar in its top-left corner and
// the menus after them; below it the tab row with one tab per visible page
// and, at its right end, the bar's own buttons; below that the current
// page. Minimized, only the title row and the tabs show, and a click on a
// tab pops its page up under the tabs until a click elsewhere or Escape.
//
// Key tips: while they are enabled, Alt pressed and released alone in the
// bar's window shows a letter or digit over the application button ("F"),
// the quick access entries (1 to 9), the tab-row buttons and the tabs; a
// tip's key runs what it marks. A tab's tip makes its page current and
// shows the tips of the page's buttons. Escape, a click or the window
// losing the keyboard put them away. Before a page button's tip shows, the
// bar is sent a RibbonKeyTipEvent of type KeyTipQueryEvent (the receiver
// may change the text); before a page button runs through its tip, one of
// type KeyTipActivateEvent.
#include "QtnRibbonPage.h"
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <vector>

class QToolButton;

namespace Qtitan {
class RibbonSystemPopupBar;

// The kit's events about a widget of a page, sent to the bar.
class RibbonKeyTipEvent : public QEvent
{
public:
    // Both in Qt's user range.
    static constexpr QEvent::Type KeyTipQueryEvent = QEvent::Type(1310);
    static constexpr QEvent::Type KeyTipActivateEvent = QEvent::Type(1311);
    RibbonKeyTipEvent(QEvent::Type type, QWidget* widget, const QString& text)
        : QEvent(type), m_widget(widget), m_text(text)
    {
    }
    QWidget* widget() const { return m_widget; }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    QWidget* m_widget;
    QString m_text;
};

// The quick access bar: a tool bar with a customize button at its end,
// whose menu lists the other entries with their visibility.
class RibbonQuickAccessBar : public QToolBar
{
    Q_OBJECT
public:
    explicit RibbonQuickAccessBar(QWidget* parent = nullptr);
    void setActionVisible(QAction* action, bool visible);
    bool isActionVisible(QAction* action) const;
    // The customize button's action (its menu lists the entries).
    QAction* actionCustomizeButton() const { return m_customize; }
    // The entries without the customize button.
    QList<QAction*> entries() const;

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void fillCustomizeMenu();
    QAction* m_customize;
    bool m_moving = false;
};

class RibbonBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    // --- pages ----------------------------------------------------------------------------
    // The first page added becomes current.
    RibbonPage* addPage(const QString& title);
    void addPage(RibbonPage* page);
    // An index below 0 or past the end appends.
    RibbonPage* insertPage(int index, const QString& title);
    void insertPage(int index, RibbonPage* page);
    // Removes and deletes the page.
    void removePage(RibbonPage* page);
    void removePage(int index);
    // Takes the page out without deleting it (a hidden widget without
    // parent).
    void detachPage(RibbonPage* page);
    // Null past the end.
    RibbonPage* getPage(int index) const;
    int getPageCount() const { return int(m_pages.size()); }
    int pageIndex(const RibbonPage* page) const;
    // -1 without a page.
    int currentPageIndex() const { return m_current; }
    void setCurrentPageIndex(int index);

    // --- title row and tab row -------------------------------------------------------------
    RibbonQuickAccessBar* quickAccessBar() const { return m_quickAccess; }
    // The application button (made at the first call; later calls give it
    // the icon and text): its action's menu is the system popup.
    QAction* addSystemButton(const QIcon& icon, const QString& text);
    QToolButton* getSystemButton() const { return m_systemButton; }
    RibbonSystemPopupBar* systemPopupBar() const;
    // The key tip of an action of the bar, or of a widget of a page.
    void setKeyTip(QAction* action, const QString& keyTip);
    void setKeyTip(QWidget* widget, const QString& keyTip);
    // A button at the right end of the tab row for the action made here;
    // with a menu it drops the menu down in the given popup mode. The
    // button goes with the action.
    using QMenuBar::addAction;
    QAction* addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style, QMenu* menu = nullptr,
                       QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    // The tool button of a tab-row action, or null.
    QToolButton* tabRowButton(QAction* action) const;
    // The update-notification button: the given tool button goes into the
    // title row after the quick access bar, raised only under the pointer
    // and shown (another one given later takes its place; the bar keeps
    // the one it holds as its child). Null leaves the row as it is.
    void addUpdateNotificationButton(QToolButton* button);
    QToolButton* updateNotificationButton() const { return m_notificationButton; }
    // The classic workspace hides the tabs and the pages.
    void setClassicWSpace(bool classic);
    bool isClassicWSpace() const { return m_classic; }

    // The title bar and the frame theme of the window are kept as stored
    // flags: the window manager draws the window's frame here.
    void setTitleBarVisible(bool visible) { m_titleBarVisible = visible; }
    bool isTitleBarVisible() const { return m_titleBarVisible; }
    void setFrameThemeEnabled(bool on) { m_frameTheme = on; }
    bool isFrameThemeEnabled() const { return m_frameTheme; }

    // A menu bar of the window shown with the ribbon (the bar keeps a
    // strip under its tabs for it while it is shown; whoever set it places
    // it there).
    void setSystemDefaultMenuBar(QWidget* menuBar) { m_systemMenuBar = menuBar; }
    QWidget* systemDefaultMenuBar() const { return m_systemMenuBar; }
    void setSystemDefaultMenuBarVisible(bool visible);
    bool isSystemDefaultMenuBarVisible() const { return m_systemMenuBarVisible; }

    bool isMinimized() const { return m_minimized; }
    void setMinimized(bool minimized);
    // The height of the title row and the tab row (with the menu strip
    // while it shows); the title row alone in the classic workspace.
    int minimizedRibbonHeight() const;
    // The rows a group holds and the height of one.
    int rowItemCount() const { return 3; }
    int rowItemHeight() const { return 22; }
    // Lays the bar out again.
    void updateLayout();
    // The tab row, the page area and the pop-up that shows a page while
    // the bar is minimized.
    QWidget* tabRow() const;
    QWidget* pagePopup() const;
    bool isPagePoppedUp() const;
    // The tab of a page in the bar's coordinates; empty for a hidden page.
    QRect tabRect(int index) const;
    // The page whose tab is at the point (bar coordinates), or -1.
    int tabAt(const QPoint& point) const;

    // --- key tips ------------------------------------------------------------------------------
    void setKeyTipsEnabled(bool on);
    bool isKeyTipsEnabled() const { return m_keyTips; }
    void showKeyTips(bool show);
    bool isKeyTipsShowing() const { return !m_keyTipLabels.empty(); }
    // The keys of the tips shown now, in order.
    QStringList keyTipKeys() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void currentPageIndexChanged(int index);
    void minimizationChanged(bool minimized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class RibbonPage;
    friend class RibbonTabRowWidget;
    friend class RibbonPagePopup;
    void pageDestroyed(RibbonPage* page);
    void tabClicked(int index);
    void popupClosed();
    void presentPages();
    int menuRowHeight() const;
    int pageAreaHeight() const;
    int menuStripHeight() const;
    void placeContent();
    void reclaimCorner();
    void keepCornerSoon();
    // Lays the title row out again once the corner's content asked for
    // another size.
    void fitCornerSoon();

    struct KeyTip
    {
        QString key;
        QRect area; // in the bar's coordinates
        QPointer<QWidget> pageWidget;
        std::function<void()> run;
    };
    std::vector<KeyTip> collectKeyTips() const;
    std::vector<KeyTip> collectPageKeyTips();
    void showTips(std::vector<KeyTip> tips);
    void hideTips();
    bool handleKeyTipKey(QKeyEvent* event);

    std::vector<RibbonPage*> m_pages;
    int m_current = -1;
    bool m_minimized = false;
    bool m_classic = false;
    bool m_titleBarVisible = true;
    bool m_frameTheme = false;
    QPointer<QWidget> m_systemMenuBar;
    bool m_systemMenuBarVisible = false;

    QWidget* m_corner = nullptr;
    QToolButton* m_systemButton = nullptr;
    QAction* m_systemAction = nullptr;
    RibbonQuickAccessBar* m_quickAccess = nullptr;
    QPointer<QToolButton> m_notificationButton;
    QWidget* m_content = nullptr;
    class RibbonTabRowWidget* m_tabRow = nullptr;
    QWidget* m_menuStrip = nullptr;
    QWidget* m_pageArea = nullptr;
    class RibbonPagePopup* m_popup = nullptr;
    std::vector<std::pair<QAction*, QToolButton*>> m_tabRowButtons;
    bool m_cornerCheckPosted = false;
    bool m_cornerLayoutPosted = false;

    bool m_keyTips = false;
    bool m_filtering = false;
    bool m_altAlone = false;
    std::vector<QPointer<QWidget>> m_keyTipLabels;
    std::vector<KeyTip> m_keyTipsShown;
};

// A main window whose menu bar is a ribbon bar.
class RibbonMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit RibbonMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The bar becomes the window's menu bar (the window owns it; a menu
    // bar there before is deleted).
    void setRibbonBar(RibbonBar* bar);
    // The window's menu bar when it is a ribbon bar, else null.
    RibbonBar* ribbonBar() const;
};
} // namespace Qtitan
