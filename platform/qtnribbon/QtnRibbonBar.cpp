/*
 * Lays a ribbon over QMenuBar: the title row stays the menu bar's own, with the application button
 * and the quick access bar in its left corner, and below it come the painted tabs, a strip for a
 * classic menu bar and the page area. m_pages and m_current are the shared state, and
 * presentPages() has to follow a change of them, as it shows the right page and asks for a new
 * layout. While the bar is minimized, a clicked tab moves its page into a pop-up window, and
 * popupClosed() brings it back. Key tips run through an event filter on the whole application,
 * which turns a lone press and release of Alt into labels and a typed key into the action of its
 * tip.
 */
#include "QtnRibbonBar.h"
#include "QtnRibbonSystemPopup.h"
#include <QAbstractButton>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace Qtitan {

namespace {
// The dynamic property that setKeyTip() writes and explicitKey() reads, on actions, widgets and
// pages alike.
const char* const kKeyTipProperty = "qtn-keytip";

int tabRowHeight(const QWidget* widget)
{
    return widget->fontMetrics().height() + 10;
}

// The pages' area: every page it holds fills it.
class RibbonPageArea : public QWidget
{
public:
    explicit RibbonPageArea(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("RibbonPageArea")); }

protected:
    // The pages lie on top of each other without a layout, so their size is set by hand. Pages
    // added later get theirs in insertPage(), as adding one causes no resize here.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* page : findChildren<RibbonPage*>(QString(), Qt::FindDirectChildrenOnly))
            page->setGeometry(rect());
    }
};
} // namespace

// The tabs, painted; the bar's own buttons sit at its right end.
class RibbonTabRowWidget : public QWidget
{
public:
    // The bar is the parent just at first; its constructor moves the row into the content widget,
    // while m_bar keeps pointing to the bar for the pages.
    explicit RibbonTabRowWidget(RibbonBar* bar) : QWidget(bar), m_bar(bar)
    {
        setObjectName(QStringLiteral("RibbonTabs"));
        m_buttons = new QHBoxLayout;
        m_buttons->setContentsMargins(0, 0, 2, 0);
        m_buttons->setSpacing(1);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the free width, which pushes the buttons to the right end and leaves
        // the left for the painted tabs.
        layout->addStretch(1);
        layout->addLayout(m_buttons);
    }
    QSize sizeHint() const override
    {
        // Two pixels before the first tab and two after the last. The empty rectangle of a hidden
        // page adds a width of zero.
        int width = 4;
        for (int i = 0; i < m_bar->getPageCount(); ++i)
            width += tabRect(i).width();
        return QSize(width + m_buttons->sizeHint().width(), tabRowHeight(this));
    }
    // A width of zero lets the window become narrower than its tabs.
    QSize minimumSizeHint() const override { return QSize(0, tabRowHeight(this)); }
    // Adds up the widths of the visible pages before the wanted one, in the row's own coordinates.
    // With titles 40 and 60 pixels wide the tabs are 60 and 80 wide, and the second starts at 2 +
    // 60 = 62. A hidden page or an index out of range gives an empty rectangle, which the callers
    // take as "no tab".
    QRect tabRect(int index) const
    {
        int x = 2;
        for (int i = 0; i < m_bar->getPageCount(); ++i) {
            RibbonPage* page = m_bar->getPage(i);
            if (!page->isPageVisible())
                continue;
            const int width = fontMetrics().horizontalAdvance(page->title()) + 20;
            if (i == index)
                return QRect(x, 2, width, height() - 2);
            x += width;
        }
        return QRect();
    }
    int tabAt(const QPoint& point) const
    {
        for (int i = 0; i < m_bar->getPageCount(); ++i)
            if (tabRect(i).contains(point))
                return i;
        return -1;
    }
    QHBoxLayout* buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colors = palette();
        painter.setPen(colors.color(QPalette::Mid));
        // Drawn before the tabs, so that the fill of the current one covers it and the tab looks
        // open towards its page.
        painter.drawLine(0, height() - 1, width(), height() - 1);
        for (int i = 0; i < m_bar->getPageCount(); ++i) {
            const QRect tab = tabRect(i);
            if (tab.isEmpty())
                continue;
            RibbonPage* page = m_bar->getPage(i);
            // A minimized bar shows no page, so no tab stands out until its page pops up.
            const bool current = i == m_bar->currentPageIndex() && (!m_bar->isMinimized() || m_bar->isPagePoppedUp());
            if (current) {
                painter.fillRect(tab.adjusted(0, 0, 0, 1), colors.color(QPalette::Button));
                painter.setPen(colors.color(QPalette::Mid));
                painter.drawLine(tab.topLeft(), tab.bottomLeft());
                painter.drawLine(tab.topLeft(), tab.topRight());
                painter.drawLine(tab.topRight(), tab.bottomRight());
            }
            // An invalid colour means that the page has no context, and the strip of three pixels
            // at the top is left out.
            const QColor context = RibbonPage::contextColorValue(page->contextColor());
            if (context.isValid())
                painter.fillRect(QRect(tab.left() + 1, tab.top(), tab.width() - 1, 3), context);
            const bool enabled = page->isEnabled() && isEnabled();
            painter.setPen(colors.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            painter.drawText(tab, Qt::AlignCenter, page->title());
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Another button, or a place beside the tabs, counts as no tab; the ignored event then
        // travels on to the parent widgets.
        const int index = event->button() == Qt::LeftButton ? tabAt(event->pos()) : -1;
        if (index < 0) {
            event->ignore();
            return;
        }
        m_bar->tabClicked(index);
    }
    // The bar decides what a double click does.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->ignore(); }

private:
    RibbonBar* m_bar;
    QHBoxLayout* m_buttons;
};

// The window that shows the current page while the bar is minimized.
class RibbonPagePopup : public QFrame
{
public:
    // As a Qt::Popup window it closes by itself on a click outside, without a call from the bar;
    // hideEvent() is what tells the bar.
    explicit RibbonPagePopup(RibbonBar* bar) : QFrame(bar, Qt::Popup), m_bar(bar)
    {
        setObjectName(QStringLiteral("RibbonPagePopup"));
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
    }
    // Takes the page over as a child until popupClosed() gives it back. The global rectangle is in
    // screen coordinates, as a pop-up is a window of its own.
    void showPage(RibbonPage* page, const QRect& global)
    {
        m_page = page;
        page->setParent(this);
        page->setGeometry(contentsRect().isEmpty() ? QRect(QPoint(), global.size()) : contentsRect());
        // Comes after setParent(), because a change of parent hides a widget.
        page->showPage(true);
        setGeometry(global);
        // Set a second time: only now does the pop-up have its final size, and the frame takes its
        // part of it.
        page->setGeometry(contentsRect());
        show();
    }
    RibbonPage* page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (m_page)
            m_page->setGeometry(contentsRect());
    }
    // Runs however the window was closed, so the page goes back to the bar in each case.
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        m_bar->popupClosed();
    }

private:
    friend class RibbonBar;
    RibbonBar* m_bar;
    // A QPointer, since the page may be deleted while it is popped up.
    QPointer<RibbonPage> m_page;
};

// --- quick access bar ---------------------------------------------------------------------------

RibbonQuickAccessBar::RibbonQuickAccessBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("QuickAccessBar"));
    setMovable(false);
    setFloatable(false);
    m_customize = new QAction(tr("Customize Quick Access Toolbar"), this);
    m_customize->setObjectName(QStringLiteral("CustomizeQuickAccessBar"));
    auto* menu = new QMenu(this);
    m_customize->setMenu(menu);
    // Filled each time the menu opens, so it shows the entries and their visibility as they are
    // then.
    connect(menu, &QMenu::aboutToShow, this, &RibbonQuickAccessBar::fillCustomizeMenu);
    QToolBar::addAction(m_customize);
    // The tool bar makes the button itself when the action is added, so it can be fetched only
    // afterwards.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(m_customize)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// The customize action is an action of the tool bar as well, but not an entry that a user could
// hide or that gets a key tip.
QList<QAction*> RibbonQuickAccessBar::entries() const
{
    QList<QAction*> list = actions();
    list.removeAll(m_customize);
    return list;
}

// Leaves the customize button alone, as hiding it would take away the way to bring entries back.
// Actions of other widgets and null are passed over too.
void RibbonQuickAccessBar::setActionVisible(QAction* action, bool visible)
{
    if (action && action != m_customize && actions().contains(action))
        action->setVisible(visible);
}

bool RibbonQuickAccessBar::isActionVisible(QAction* action) const
{
    return action && actions().contains(action) && action->isVisible();
}

void RibbonQuickAccessBar::fillCustomizeMenu()
{
    QMenu* menu = m_customize->menu();
    // Also deletes the items of the last time, which the menu owns, and their connections with
    // them.
    menu->clear();
    for (QAction* entry : entries()) {
        if (entry->isSeparator() || entry->text().isEmpty())
            continue;
        QAction* item = menu->addAction(entry->text());
        item->setCheckable(true);
        // Set before the connection is made; otherwise checking the item would already call
        // setActionVisible().
        item->setChecked(entry->isVisible());
        // Holds the entry by a QPointer, as it may be deleted between the filling of the menu and
        // the click.
        connect(item, &QAction::toggled, this, [this, entry = QPointer<QAction>(entry)](bool on) {
            if (entry)
                setActionVisible(entry, on);
        });
    }
}

void RibbonQuickAccessBar::actionEvent(QActionEvent* event)
{
    // The tool bar has to make or remove its button first; the code below works on the finished
    // state.
    QToolBar::actionEvent(event);
    // Moving the customize action sends action events of its own, which would lead back in here.
    if (m_moving)
        return;
    // The customize button stays last, and comes back after the bar was
    // emptied.
    const QList<QAction*> all = actions();
    if (event->type() == QEvent::ActionAdded && event->action() != m_customize &&
        (all.isEmpty() || all.last() != m_customize)) {
        // With the customize action alone, adding A gives customize, A; removing and adding again
        // makes it A, customize. After the bar was emptied, the removal does nothing and the
        // adding brings the action back.
        m_moving = true;
        removeAction(m_customize);
        QToolBar::addAction(m_customize);
        // Adding the action again makes a new button, which does not have the pop-up mode set in
        // the constructor.
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(m_customize)))
            button->setPopupMode(QToolButton::InstantPopup);
        m_moving = false;
    }
}

// --- bar ----------------------------------------------------------------------------------------

RibbonBar::RibbonBar(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("RibbonBar"));
    // A desktop with a global menu would take a native menu bar out of the
    // window.
    setNativeMenuBar(false);
    m_corner = new QWidget(this);
    m_corner->setObjectName(QStringLiteral("RibbonCorner"));
    auto* cornerLayout = new QHBoxLayout(m_corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->setSpacing(2);
    m_quickAccess = new RibbonQuickAccessBar(m_corner);
    cornerLayout->addWidget(m_quickAccess);
    setCornerWidget(m_corner, Qt::TopLeftCorner);
    // Told when something else takes the corner and hides it.
    m_corner->installEventFilter(this);

    // Not part of the menu bar's own layout: placeContent() puts it below the title row by hand.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("RibbonContent"));
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Constructed with the bar, which it needs as its source of pages, and then moved into the
    // content widget.
    m_tabRow = new RibbonTabRowWidget(this);
    m_tabRow->setParent(m_content);
    contentLayout->addWidget(m_tabRow);
    m_menuStrip = new QWidget(m_content);
    m_menuStrip->setObjectName(QStringLiteral("RibbonMenuStrip"));
    m_menuStrip->hide();
    contentLayout->addWidget(m_menuStrip);
    m_pageArea = new RibbonPageArea(m_content);
    contentLayout->addWidget(m_pageArea, 1);
    m_popup = new RibbonPagePopup(this);
}

RibbonBar::~RibbonBar()
{
    // The application object may be gone before the bar, and then there is nothing to remove the
    // filter from.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    hideTips();
    // The tab-row actions are children deleted after this body, when the
    // list that their handlers walk is gone already (and their buttons with
    // it).
    for (const auto& entry : m_tabRowButtons)
        disconnect(entry.first, &QObject::destroyed, this, nullptr);
    m_tabRowButtons.clear();
    // The pages go before the widgets that hold them, so that each leaves
    // the list first.
    const std::vector<RibbonPage*> pages = m_pages;
    // Emptied before the pages are deleted, so that pageDestroyed() finds no index and returns at
    // once, without signals from a bar that is going. The loop runs over the copy.
    m_pages.clear();
    for (RibbonPage* page : pages)
        delete page;
}

RibbonPage* RibbonBar::addPage(const QString& title)
{
    return insertPage(-1, title);
}

void RibbonBar::addPage(RibbonPage* page)
{
    insertPage(-1, page);
}

RibbonPage* RibbonBar::insertPage(int index, const QString& title)
{
    // Made without a parent; insertPage() gives it one, and the bar deletes it in its destructor
    // if it is still there.
    auto* page = new RibbonPage(nullptr, title);
    insertPage(index, page);
    return page;
}

// Null and a page already in the bar are passed over. An index out of range, such as the -1 of
// addPage(), means the end: with three pages, 7 becomes 3.
void RibbonBar::insertPage(int index, RibbonPage* page)
{
    if (!page || pageIndex(page) >= 0)
        return;
    if (index < 0 || index > getPageCount())
        index = getPageCount();
    // Hidden as a widget before the parent changes, for the reason given in popupClosed():
    // otherwise the page would count as hidden and lose its tab.
    page->showPage(false);
    page->setParent(m_pageArea);
    page->setGeometry(m_pageArea->rect());
    m_pages.insert(m_pages.begin() + index, page);
    connect(page, &RibbonPage::titleChanged, m_tabRow, qOverload<>(&QWidget::update));
    // The state of a page can change the widths and places of the tabs, so the layout is asked
    // again and not just the painting.
    connect(page, &RibbonPage::pageStateChanged, this, [this] {
        m_tabRow->updateGeometry();
        m_tabRow->update();
    });
    // Keeps the same page current: with page 1 current, an insertion at 0 moves it to 2. No signal
    // goes out, as the page shown did not change.
    if (m_current >= index && m_current >= 0)
        ++m_current;
    if (m_current < 0) {
        // The first page becomes the current one by itself. The signal comes after presentPages(),
        // so a listener finds the page already shown.
        m_current = index;
        presentPages();
        emit currentPageIndexChanged(m_current);
    } else {
        presentPages();
    }
}

int RibbonBar::pageIndex(const RibbonPage* page) const
{
    const auto at = std::find(m_pages.begin(), m_pages.end(), page);
    return at == m_pages.end() ? -1 : int(at - m_pages.begin());
}

RibbonPage* RibbonBar::getPage(int index) const
{
    // Null for an index out of range, including the -1 that m_current has without pages; the
    // callers rely on this check.
    return index >= 0 && index < getPageCount() ? m_pages[size_t(index)] : nullptr;
}

// Takes the page out of the list without calling it: the pointer is just compared, so a page in
// the middle of its destructor may be passed too.
void RibbonBar::pageDestroyed(RibbonPage* page)
{
    const int index = pageIndex(page);
    if (index < 0)
        return;
    m_pages.erase(m_pages.begin() + index);
    if (m_popup->m_page == page)
        m_popup->m_page = nullptr;
    // A page before the current one went, so the current page is the same but its number is one
    // less.
    if (index < m_current) {
        --m_current;
    } else if (index == m_current) {
        // The next page moves up into the place, or the new last one is taken. If C goes from A,
        // B, C with 2 current, qMin(2, 1) gives B; if the last page goes, the result is -1. The
        // signal is sent even when the number stays, as it now means another page.
        m_current = qMin(m_current, getPageCount() - 1);
        presentPages();
        emit currentPageIndexChanged(m_current);
        return;
    }
    presentPages();
}

void RibbonBar::detachPage(RibbonPage* page)
{
    if (pageIndex(page) < 0)
        return;
    // Hiding calls popupClosed(), which gives the page back to the page area. This has to happen
    // while the page is still in the list, as a page that is not listed is left in the pop-up.
    if (m_popup->page() == page)
        m_popup->hide();
    // insertPage() connected the page to two receivers, the bar and the tab row; both connections
    // have to go before the page belongs to someone else.
    disconnect(page, nullptr, this, nullptr);
    disconnect(page, nullptr, m_tabRow, nullptr);
    pageDestroyed(page);
    page->showPage(false);
    // The page has no parent from here on, so the caller has to delete it or give it a new one.
    page->setParent(nullptr);
}

void RibbonBar::removePage(RibbonPage* page)
{
    if (pageIndex(page) < 0)
        return;
    // Detached first, so the bar has dropped its pointers and connections before the page is
    // deleted.
    detachPage(page);
    delete page;
}

void RibbonBar::removePage(int index)
{
    // An index out of range gives null, which is not in the list and is passed over.
    removePage(getPage(index));
}

// Setting the index that is current already does nothing, so the signal stands for a real change.
// The enabled state is checked in tabClicked() and not here.
void RibbonBar::setCurrentPageIndex(int index)
{
    if (index < 0 || index >= getPageCount() || index == m_current)
        return;
    m_current = index;
    presentPages();
    emit currentPageIndexChanged(index);
}

void RibbonBar::tabClicked(int index)
{
    RibbonPage* page = getPage(index);
    if (!page || !page->isEnabled())
        return;
    if (!m_minimized) {
        setCurrentPageIndex(index);
        return;
    }
    // Minimized: the page pops up under the tabs (a second click on the
    // tab of the page shown closes it).
    const bool shown = isPagePoppedUp() && index == m_current;
    // Sends the earlier page back through popupClosed() before another one moves in. "shown" had
    // to be worked out before, as hiding clears the page that it asks for.
    m_popup->hide();
    if (shown)
        return;
    setCurrentPageIndex(index);
    // The pop-up opens at the lower edge of the tab row and is as wide as the bar.
    const QPoint at = m_tabRow->mapToGlobal(QPoint(0, m_tabRow->height()));
    m_popup->showPage(page, QRect(at, QSize(width(), pageAreaHeight())));
    m_tabRow->update();
}

void RibbonBar::popupClosed()
{
    // Kept in a local before m_page is cleared. With m_page empty, isPagePoppedUp() is false, and
    // the resize of the pop-up no longer touches the page.
    RibbonPage* page = m_popup->page();
    m_popup->m_page = nullptr;
    // A page that has left the list is no longer the bar's to put back.
    if (page && pageIndex(page) >= 0) {
        // Hidden as a widget first: the change of parent would otherwise
        // hide it as a page, and its tab would go.
        page->showPage(false);
        page->setParent(m_pageArea);
        page->setGeometry(m_pageArea->rect());
    }
    presentPages();
    m_tabRow->update();
}

bool RibbonBar::isPagePoppedUp() const
{
    // Both are needed, as the window alone may still be visible when its page has been deleted or
    // taken out.
    return m_popup->isVisible() && m_popup->page();
}

QWidget* RibbonBar::tabRow() const
{
    return m_tabRow;
}

QWidget* RibbonBar::pagePopup() const
{
    return m_popup;
}

// Brings the widgets in line with m_current and m_minimized: at most one page is visible in the
// page area, and none while the bar is minimized. It then has the height asked again, since that
// depends on both.
void RibbonBar::presentPages()
{
    for (int i = 0; i < getPageCount(); ++i) {
        RibbonPage* page = m_pages[size_t(i)];
        // The popped-up page is shown by its window; hiding it here would leave that window empty.
        if (page->parentWidget() == m_popup)
            continue;
        page->showPage(i == m_current && !m_minimized);
    }
    m_pageArea->setVisible(!m_minimized);
    m_tabRow->update();
    updateGeometry();
    placeContent();
}

void RibbonBar::setMinimized(bool minimized)
{
    if (minimized == m_minimized)
        return;
    // The pop-up gives its page back first, so that restoring the bar finds the page in the page
    // area.
    m_popup->hide();
    m_minimized = minimized;
    presentPages();
    emit minimizationChanged(minimized);
}

// In this state the title row alone remains: the size hints leave out the tabs, the strip and the
// page while m_classic is set.
void RibbonBar::setClassicWSpace(bool classic)
{
    m_classic = classic;
    m_content->setVisible(!classic);
    updateGeometry();
    placeContent();
}

void RibbonBar::setSystemDefaultMenuBarVisible(bool visible)
{
    // Remembered even when there is no menu bar to show, since menuStripHeight() asks for both.
    m_systemMenuBarVisible = visible;
    if (m_systemMenuBar)
        m_systemMenuBar->setVisible(visible);
    m_menuStrip->setVisible(visible && m_systemMenuBar);
    updateLayout();
}

int RibbonBar::menuStripHeight() const
{
    // Zero leaves no gap between the tabs and the page when there is no menu bar or it is switched
    // off.
    return m_systemMenuBar && m_systemMenuBarVisible ? m_systemMenuBar->sizeHint().height() : 0;
}

QAction* RibbonBar::addSystemButton(const QIcon& icon, const QString& text)
{
    // Button, action and menu are made on the first call; later calls just change the icon and the
    // text, and the same action is returned.
    if (!m_systemButton) {
        m_systemButton = new QToolButton(m_corner);
        m_systemButton->setObjectName(QStringLiteral("SystemButton"));
        m_systemButton->setPopupMode(QToolButton::InstantPopup);
        m_systemButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_systemAction = new QAction(this);
        m_systemAction->setObjectName(QStringLiteral("SystemButtonAction"));
        auto* popup = new RibbonSystemPopupBar(m_systemButton);
        popup->setObjectName(QStringLiteral("ApplicationMenu"));
        // The action and the button share one menu: systemPopupBar() finds it through the action,
        // and a click opens it through the button.
        m_systemAction->setMenu(popup);
        m_systemButton->setMenu(popup);
        // At place 0, so it stands before the quick access bar, which the constructor added.
        static_cast<QHBoxLayout*>(m_corner->layout())->insertWidget(0, m_systemButton);
    }
    m_systemAction->setIcon(icon);
    m_systemAction->setText(text);
    m_systemButton->setIcon(icon);
    m_systemButton->setText(text);
    m_systemButton->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    return m_systemAction;
}

RibbonSystemPopupBar* RibbonBar::systemPopupBar() const
{
    return m_systemAction ? qobject_cast<RibbonSystemPopupBar*>(m_systemAction->menu()) : nullptr;
}

void RibbonBar::setKeyTip(QAction* action, const QString& keyTip)
{
    // Stored in upper case, because handleKeyTipKey() compares it with the typed text in upper
    // case.
    if (action)
        action->setProperty(kKeyTipProperty, keyTip.toUpper());
}

void RibbonBar::setKeyTip(QWidget* widget, const QString& keyTip)
{
    if (widget)
        widget->setProperty(kKeyTipProperty, keyTip.toUpper());
}

QAction* RibbonBar::addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style, QMenu* menu,
                              QToolButton::ToolButtonPopupMode mode)
{
    // The bar is the parent, but the caller may delete the action sooner; the connection below
    // takes care of the button then.
    auto* action = new QAction(icon, text, this);
    auto* button = new RibbonButton(m_tabRow);
    button->setToolButtonStyle(style);
    if (menu) {
        action->setMenu(menu);
        button->setPopupMode(mode);
    }
    button->setDefaultAction(action);
    m_tabRow->buttons()->addWidget(button);
    m_tabRowButtons.emplace_back(action, button);
    // Deletes the button with its action and drops the pair. The action pointer is compared but
    // not used, as the object is at its end by then. The loop stops right after erase(), which
    // makes the iterator invalid.
    connect(action, &QObject::destroyed, this, [this, action] {
        for (auto it = m_tabRowButtons.begin(); it != m_tabRowButtons.end(); ++it)
            if (it->first == action) {
                delete it->second;
                m_tabRowButtons.erase(it);
                break;
            }
    });
    updateLayout();
    return action;
}

QToolButton* RibbonBar::tabRowButton(QAction* action) const
{
    for (const auto& entry : m_tabRowButtons)
        if (entry.first == action)
            return entry.second;
    return nullptr;
}

void RibbonBar::addUpdateNotificationButton(QToolButton* button)
{
    if (!button)
        return;
    // A call with the same button again just shows it and does not add it to the layout a second
    // time.
    if (button != m_notificationButton) {
        if (m_notificationButton)
            m_corner->layout()->removeWidget(m_notificationButton);
        m_notificationButton = button;
        if (button->objectName().isEmpty())
            button->setObjectName(QStringLiteral("UpdateNotificationButton"));
        // The layout makes the button a child of the corner, which owns it from then on.
        m_corner->layout()->addWidget(button);
    }
    button->setAutoRaise(true);
    button->setVisible(true);
}

int RibbonBar::menuRowHeight() const
{
    // Asks the base class by name: the bar's own sizeHint() includes the tabs and the page and
    // itself builds on the height of this row.
    return QMenuBar::sizeHint().height();
}

int RibbonBar::pageAreaHeight() const
{
    // Three rows of items, the groups' margins and titles (as a group
    // measures its title), the page's.
    const int title = fontMetrics().height() + 4;
    // With three rows of 24 pixels and a font 16 high, the title takes 20 and the sum is 72 + 3 +
    // 20 + 1 + 2 = 98. A current page that asks for more wins.
    int height = rowItemCount() * rowItemHeight() + 3 + title + 1 + 2;
    if (RibbonPage* page = getPage(m_current))
        height = qMax(height, page->sizeHint().height());
    return height;
}

int RibbonBar::minimizedRibbonHeight() const
{
    return menuRowHeight() + (m_classic ? 0 : m_tabRow->sizeHint().height() + menuStripHeight());
}

QSize RibbonBar::sizeHint() const
{
    const QSize menuRow = QMenuBar::sizeHint();
    if (m_classic)
        return menuRow;
    // Adds up the same parts that placeContent() gives room to; a part counted here but not shown
    // there would leave a gap.
    const int content = m_tabRow->sizeHint().height() + menuStripHeight() + (m_minimized ? 0 : pageAreaHeight());
    return QSize(qMax(menuRow.width(), m_tabRow->sizeHint().width()), menuRow.height() + content);
}

QSize RibbonBar::minimumSizeHint() const
{
    const QSize menuRow = QMenuBar::minimumSizeHint();
    if (m_classic)
        return menuRow;
    const int content = m_tabRow->minimumSizeHint().height() + menuStripHeight() + (m_minimized ? 0 : pageAreaHeight());
    // The width comes from the title row alone, so long tabs do not keep the window from getting
    // narrow.
    return QSize(menuRow.width(), menuRow.height() + content);
}

// The base class knows just the menu items, which may wrap, so the ribbon's part is added. With a
// row of 22 and a size hint of 146 the ribbon takes 124; a width at which the items need 44 gives
// 168.
int RibbonBar::heightForWidth(int width) const
{
    return QMenuBar::heightForWidth(width) + (sizeHint().height() - menuRowHeight());
}

void RibbonBar::placeContent()
{
    const int top = menuRowHeight();
    // Before the first layout the bar may be lower than its title row, and the height must not
    // become negative then.
    m_content->setGeometry(0, top, width(), qMax(0, height() - top));
    m_menuStrip->setFixedHeight(menuStripHeight());
}

void RibbonBar::updateLayout()
{
    updateGeometry();
    placeContent();
    m_tabRow->update();
}

void RibbonBar::resizeEvent(QResizeEvent* event)
{
    // The base class places the menu items and the corner first; the content then goes below them.
    QMenuBar::resizeEvent(event);
    placeContent();
}

QRect RibbonBar::tabRect(int index) const
{
    const QRect tab = m_tabRow->tabRect(index);
    // Moved from the tab row's coordinates into the bar's. An empty rectangle is returned as it
    // is, since moving it would give a place to a tab that does not exist.
    return tab.isEmpty() ? QRect() : tab.translated(m_tabRow->mapTo(const_cast<RibbonBar*>(this), QPoint(0, 0)));
}

int RibbonBar::tabAt(const QPoint& point) const
{
    return m_tabRow->tabAt(m_tabRow->mapFrom(const_cast<RibbonBar*>(this), point));
}

void RibbonBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a tab minimizes the bar or restores it.
    if (event->button() == Qt::LeftButton && tabAt(event->pos()) >= 0) {
        // The press before the double click has already gone through tabClicked(), so the page has
        // been chosen by now.
        setMinimized(!m_minimized);
        return;
    }
    QMenuBar::mouseDoubleClickEvent(event);
}

void RibbonBar::keepCornerSoon()
{
    // After whoever took the corner has finished (it shows its widget
    // after placing it).
    if (m_cornerCheckPosted)
        return;
    // Several hides in one pass of the event loop lead to a single check. The timer is bound to
    // the bar, so nothing runs if the bar is deleted before.
    m_cornerCheckPosted = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a hide that happens during it can post the next check.
        m_cornerCheckPosted = false;
        reclaimCorner();
    });
}

void RibbonBar::fitCornerSoon()
{
    if (m_cornerLayoutPosted)
        return;
    m_cornerLayoutPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_cornerLayoutPosted = false;
        // Stops the circle: the resize may bring another layout request, which ends here once the
        // corner has its size hint.
        if (!m_corner->isVisible() || m_corner->size() == m_corner->sizeHint())
            return;
        // A resize to the same size is what makes the menu bar place its
        // corner widget at its size hint again.
        QResizeEvent resize(size(), size());
        QCoreApplication::sendEvent(this, &resize);
    });
}

void RibbonBar::reclaimCorner()
{
    // A maximized drawing window of an MDI area puts its window buttons
    // into the corners of the window's menu bar, which is this bar: its
    // icon would take the top-left corner, where the application button
    // and the quick access bar are. The bar keeps that corner (the other
    // window's buttons stay in the top-right one).
    QWidget* other = cornerWidget(Qt::TopLeftCorner);
    // Does nothing if the corner is still this bar's own; it then just has to be made visible
    // again below.
    if (other != m_corner) {
        setCornerWidget(m_corner, Qt::TopLeftCorner);
        // Left a hidden child of the bar: the drawing window takes it back
        // or deletes it.
        if (other)
            other->hide();
    }
    // Asks for the hidden flag of the widget itself and not isVisible(), which would be false as
    // well while the whole window is hidden.
    if (m_corner->isHidden())
        m_corner->show();
}

// --- key tips -----------------------------------------------------------------------------------

void RibbonBar::setKeyTipsEnabled(bool on)
{
    // The filter goes on the application because key events are sent to the widget with the focus,
    // which may be anywhere in the window. m_filtering keeps it from being installed twice.
    m_keyTips = on;
    if (!on)
        hideTips();
    QCoreApplication* app = QCoreApplication::instance();
    if (on && !m_filtering && app) {
        app->installEventFilter(this);
        m_filtering = true;
    } else if (!on && m_filtering && app) {
        app->removeEventFilter(this);
        m_filtering = false;
    }
}

namespace {
// The first letter of the text (then the first digit 1-9) that no tip has
// yet; empty when none is left.
QString freeKey(const QString& text, const QStringList& taken)
{
    // The text is searched from the front: "Home" gives H, or O if H is taken. Letters outside
    // ASCII are passed over, and a text without a free letter falls back to the digits.
    for (const QChar c : text.toUpper())
        if (c.isLetter() && c.unicode() < 128 && !taken.contains(QString(c)))
            return QString(c);
    for (char c = '1'; c <= '9'; ++c)
        if (!taken.contains(QString(QLatin1Char(c))))
            return QString(QLatin1Char(c));
    return QString();
}

QString explicitKey(const QObject* object)
{
    return object ? object->property(kKeyTipProperty).toString() : QString();
}
} // namespace

// The order of the groups decides who gets a letter first: the application button, the quick
// access bar, the buttons of the tab row, then the tabs. "taken" grows on the way, so a later
// freeKey() avoids the keys given before it.
std::vector<RibbonBar::KeyTip> RibbonBar::collectKeyTips() const
{
    std::vector<KeyTip> tips;
    auto* self = const_cast<RibbonBar*>(this);
    QStringList taken;
    const auto shown = [self](const QWidget* widget) { return widget && widget->isVisibleTo(self); };
    const auto placeOf = [self](QWidget* widget) { return QRect(widget->mapTo(self, QPoint(0, 0)), widget->size()); };
    // An empty key, as freeKey() gives when nothing is left, means that the element gets no tip.
    const auto add = [&](QString key, const QRect& area, std::function<void()> run) {
        if (key.isEmpty())
            return;
        taken << key;
        tips.push_back({key, area, nullptr, std::move(run)});
    };
    if (shown(m_systemButton)) {
        const QString key = explicitKey(m_systemAction);
        add(key.isEmpty() ? QStringLiteral("F") : key, placeOf(m_systemButton),
            [button = m_systemButton] { button->showMenu(); });
    }
    // Counts only the entries that get a tip, so hidden ones and separators leave no gap; from the
    // tenth on there is none.
    int number = 1;
    for (QAction* action : m_quickAccess->entries()) {
        auto* button = qobject_cast<QToolButton*>(m_quickAccess->widgetForAction(action));
        if (number > 9 || action->isSeparator() || !action->isVisible() || !shown(button))
            continue;
        add(QString::number(number++), placeOf(button), [action] { action->trigger(); });
    }
    for (const auto& entry : m_tabRowButtons) {
        if (!shown(entry.second) || !entry.first->isEnabled())
            continue;
        const QString key = explicitKey(entry.first);
        add(key.isEmpty() ? freeKey(entry.first->text(), taken) : key, placeOf(entry.second),
            [button = entry.second] { button->click(); });
    }
    if (shown(m_tabRow))
        for (int i = 0; i < getPageCount(); ++i) {
            RibbonPage* page = m_pages[size_t(i)];
            const QRect tab = tabRect(i);
            if (tab.isEmpty() || !page->isEnabled())
                continue;
            const QString key = explicitKey(page);
            // Opening the tab comes first: the buttons get tips only while their page is visible,
            // in the bar or in the pop-up.
            add(key.isEmpty() ? freeKey(page->title(), taken) : key, tab, [self, i] {
                self->tabClicked(i);
                // The page's own tips follow.
                std::vector<KeyTip> inner = self->collectPageKeyTips();
                if (!inner.empty())
                    self->showTips(std::move(inner));
            });
        }
    return tips;
}

std::vector<RibbonBar::KeyTip> RibbonBar::collectPageKeyTips()
{
    std::vector<KeyTip> tips;
    RibbonPage* page = getPage(m_current);
    if (!page || !page->isVisible())
        return tips;
    // Starts empty: these tips replace those of the bar, so the bar's letters are free again.
    QStringList taken;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // The buttons named OptionButton are left out, as are hidden and disabled ones.
        if (!button->isVisible() || !button->isEnabled() || button->objectName() == QLatin1String("OptionButton"))
            continue;
        QString key = explicitKey(button);
        if (key.isEmpty())
            key = freeKey(button->text(), taken);
        // Whoever listens may give the tip another text.
        RibbonKeyTipEvent query(RibbonKeyTipEvent::KeyTipQueryEvent, button, key);
        QCoreApplication::sendEvent(this, &query);
        key = query.text().toUpper();
        // A listener can clear the text to leave the button without a tip. If two buttons end up
        // with the same key, the first one keeps it.
        if (key.isEmpty() || taken.contains(key))
            continue;
        taken << key;
        // A QPointer, as the button may be deleted between showing the tip and the key press.
        QPointer<QAbstractButton> target(button);
        tips.push_back({key, QRect(), button, [target] {
                            if (target)
                                target->click();
                        }});
    }
    return tips;
}

void RibbonBar::showKeyTips(bool show)
{
    // Old tips go in any case, so a call with false just hides them.
    hideTips();
    if (!show || !m_keyTips || !isVisible())
        return;
    showTips(collectKeyTips());
}

void RibbonBar::hideTips()
{
    // The labels of page widgets are children of another window and may have been deleted with it;
    // the QPointer is null then, and deleting null does nothing.
    for (const QPointer<QWidget>& label : m_keyTipLabels)
        delete label.data();
    m_keyTipLabels.clear();
    m_keyTipsShown.clear();
}

void RibbonBar::showTips(std::vector<KeyTip> tips)
{
    // Also empties m_keyTipsShown; the new list is safe from that because it came in by value.
    hideTips();
    m_keyTipsShown = std::move(tips);
    for (const KeyTip& tip : m_keyTipsShown) {
        // A tip of a page widget stands in that widget's window (the
        // pop-up of a minimized bar), the others in the bar.
        QWidget* host = tip.pageWidget && tip.pageWidget->window() != window() ? tip.pageWidget->window()
                                                                               : static_cast<QWidget*>(this);
        // Page tips were collected without an area. It is worked out now, in the coordinates of
        // the window that holds the label.
        QRect area = tip.area;
        if (tip.pageWidget)
            area = QRect(tip.pageWidget->mapTo(host, QPoint(0, 0)), tip.pageWidget->size());
        auto* label = new QLabel(tip.key, host);
        label->setObjectName(QStringLiteral("KeyTip_") + tip.key);
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        // The size has to be known before the label is placed. It straddles the lower edge of its
        // element but stays inside the host: with the edge at 100, a label 20 high and a host 105
        // high, the top is the lower of 90 and 85.
        label->adjustSize();
        // Under the middle of what it marks.
        label->move(area.center().x() - label->width() / 2,
                    qMin(area.bottom() - label->height() / 2, host->height() - label->height()));
        label->show();
        label->raise();
        m_keyTipLabels.emplace_back(label);
    }
}

QStringList RibbonBar::keyTipKeys() const
{
    QStringList keys;
    for (const KeyTip& tip : m_keyTipsShown)
        keys << tip.key;
    return keys;
}

bool RibbonBar::handleKeyTipKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes on to its receiver as well.
        hideTips();
        return false;
    }
    const QString key = event->text().toUpper();
    // Keys without text, such as Shift, give an empty string and match nothing.
    for (const KeyTip& tip : m_keyTipsShown)
        if (!key.isEmpty() && tip.key == key) {
            // A copy, because hideTips() below empties the list that holds this tip and its
            // function.
            const std::function<void()> run = tip.run;
            if (tip.pageWidget) {
                // Sent while the tip still exists, as it names the widget of the tip.
                RibbonKeyTipEvent activate(RibbonKeyTipEvent::KeyTipActivateEvent, tip.pageWidget, key);
                QCoreApplication::sendEvent(this, &activate);
            }
            // Before run(), since the action of a tab shows the tips of its page, which a later
            // call would take away again.
            hideTips();
            run();
            return true;
        }
    return false;
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // Whoever hides the corner is about to put its own widget there.
    if (watched == m_corner && event->type() == QEvent::Hide)
        keepCornerSoon();
    // The menu bar sizes its corner only when its own items change or it is
    // resized: a quick access bar that grew later would hide its last
    // entries behind its extension button.
    if (watched == m_corner && event->type() == QEvent::LayoutRequest)
        fitCornerSoon();
    // The menu bar centres its left corner in its whole height, which here
    // holds the tabs and the page too: the corner belongs to the title row.
    if (watched == m_corner && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // With a row 30 high and a corner 24 high the top is 3. The move causes another Move
        // event, which finds the right place and ends there.
        const int top = qMax(0, (menuRowHeight() - m_corner->height()) / 2);
        if (m_corner->y() != top)
            m_corner->move(m_corner->x(), top);
    }
    // The filter sees the events of the whole application, so widgets of other windows, dialogs
    // for example, are left out here.
    const bool ours = watched->isWidgetType() && (static_cast<QWidget*>(watched)->window() == window() ||
                                                  static_cast<QWidget*>(watched)->window() == m_popup);
    // This part concerns the filter on the application; the corner is watched above whether key
    // tips are on or not.
    if (m_keyTips && ours) {
        // An event that travels up to the parents is seen once: at the
        // widget it was sent to.
        static const QEvent* seen = nullptr;
        // Kept between calls, because the filter is called once for each widget that the same
        // event passes on its way up.
        static QEvent::Type seenType = QEvent::None;
        static QPointer<QWidget> seenAt;
        auto* at = static_cast<QWidget*>(watched);
        // An event counts as seen if its address and type are the last ones and this widget is a
        // parent of the one seen before. The address alone would not do, as a later event may lie
        // at the same place in memory.
        const bool first =
            event != seen || event->type() != seenType || !seenAt || at == seenAt || !at->isAncestorOf(seenAt);
        if (first) {
            seen = event;
            seenType = event->type();
            seenAt = at;
        }
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (!first)
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            // Alt counts as alone only without Ctrl, Shift or other modifiers; the repeats of a
            // held key do not start it again.
            if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() &&
                (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
                m_altAlone = true;
                break;
            }
            // Any other key ends the wait, so a combination such as Alt+F4 does not bring up the
            // tips when Alt is let go.
            m_altAlone = false;
            // A key that belongs to a tip is swallowed here and does not reach the widget with the
            // focus.
            if (isKeyTipsShowing() && handleKeyTipKey(key))
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (first && key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
                m_altAlone = false;
                // The tips come with the release and not with the press; a second Alt takes them
                // away.
                showKeyTips(!isKeyTipsShowing());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // A click while Alt is held makes the release mean nothing, and tips on screen go with
            // the click.
            m_altAlone = false;
            if (isKeyTipsShowing())
                hideTips();
            break;
        case QEvent::WindowDeactivate:
            // On a switch with Alt+Tab the release may go to another window, so the wait must not
            // last until the user comes back.
            m_altAlone = false;
            if (watched == window() && isKeyTipsShowing())
                hideTips();
            break;
        default:
            break;
        }
        // The key tips stand for the menu bar's own Alt navigation: the
        // keys of this window are not the menu bar's.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride)
            return false;
    }
    // The remaining events still reach the filter of the menu bar, which does work of its own
    // there.
    return QMenuBar::eventFilter(watched, event);
}

// --- main window --------------------------------------------------------------------------------

RibbonMainWindow::RibbonMainWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}

void RibbonMainWindow::setRibbonBar(RibbonBar* bar)
{
    // The main window takes ownership of the bar. A null pointer is passed over and does not
    // remove the bar in place.
    if (bar)
        setMenuBar(bar);
}

RibbonBar* RibbonMainWindow::ribbonBar() const
{
    // Null if the window has no menu bar or an ordinary one, so callers have to check the result.
    return qobject_cast<RibbonBar*>(menuWidget());
}
} // namespace Qtitan
