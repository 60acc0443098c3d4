// The ribbon kit: pages and their tabs, the minimized bar with its pop-up
// page, groups with their controls and option button, the quick access
// bar, the application menu's recent files, the key tips with their
// events, the main window and the two-line split of button texts.
#include "QtnRibbonBar.h"
#include "QtnRibbonStyle.h"
#include "QtnRibbonSystemPopup.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <doctest/doctest.h>
#include <functional>

using namespace Qtitan;

namespace {
struct KitWindow
{
    RibbonMainWindow window;
    RibbonBar* bar = new RibbonBar;
    QLineEdit* line = new QLineEdit;
    KitWindow()
    {
        window.setRibbonBar(bar);
        window.setCentralWidget(line);
        window.resize(900, 600);
    }
    void show()
    {
        window.show();
        line->setFocus();
        QApplication::processEvents();
    }
};

void kitClick(QWidget* widget, const QPoint& at, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void kitKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent event(type, key, modifiers, text);
    QCoreApplication::sendEvent(to, &event);
}

// Lets the event loop run until the condition holds (at most 5 seconds).
bool WaitForKit(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void kitAlt(QWidget* to)
{
    kitKey(to, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    kitKey(to, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
}
} // namespace

TEST_CASE("ribbon kit pages: the first page becomes current, removing and detaching keep the current page sound")
{
    KitWindow w;
    RibbonBar& bar = *w.bar;
    QSignalSpy changed(&bar, &RibbonBar::currentPageIndexChanged);
    CHECK(bar.currentPageIndex() == -1);
    CHECK(bar.getPage(0) == nullptr);
    RibbonPage* home = bar.addPage(QStringLiteral("Home"));
    CHECK(bar.currentPageIndex() == 0);
    REQUIRE(changed.size() == 1);
    RibbonPage* insert = bar.addPage(QStringLiteral("Insert"));
    auto* view = new RibbonPage(nullptr, QStringLiteral("View"));
    // Past the end appends; 0 goes first and the current page moves along.
    bar.insertPage(7, view);
    auto* first = new RibbonPage(nullptr, QStringLiteral("First"));
    bar.insertPage(0, first);
    REQUIRE(bar.getPageCount() == 4);
    CHECK(bar.getPage(1) == home);
    CHECK(bar.currentPageIndex() == 1);
    CHECK(bar.getPage(4) == nullptr);

    bar.setCurrentPageIndex(2);
    CHECK(changed.last().at(0).toInt() == 2);
    // Out of range changes nothing.
    bar.setCurrentPageIndex(9);
    CHECK(bar.currentPageIndex() == 2);

    // The current page removed: its place is taken by the next one.
    bar.removePage(insert);
    CHECK(bar.getPageCount() == 3);
    CHECK(bar.getPage(bar.currentPageIndex()) == view);
    // A detached page lives on without parent; a page deleted elsewhere
    // leaves the list by itself.
    bar.detachPage(first);
    CHECK(first->parentWidget() == nullptr);
    CHECK(bar.pageIndex(first) == -1);
    delete first;
    delete home;
    REQUIRE(bar.getPageCount() == 1);
    CHECK(bar.getPage(0) == view);
    CHECK(bar.currentPageIndex() == 0);
    bar.removePage(0);
    CHECK(bar.currentPageIndex() == -1);
    CHECK(w.window.ribbonBar() == &bar);
    CHECK(w.window.menuBar() == &bar);
}

TEST_CASE("ribbon kit tabs: hidden pages have no tab, a double click on a tab minimizes, a minimized tab pops its "
          "page up until Escape")
{
    KitWindow w;
    RibbonBar& bar = *w.bar;
    RibbonPage* home = bar.addPage(QStringLiteral("Home"));
    RibbonPage* hidden = bar.addPage(QStringLiteral("Hidden"));
    RibbonPage* view = bar.addPage(QStringLiteral("View"));
    auto* button = new QToolButton;
    button->setText(QStringLiteral("Zoom"));
    view->addGroup(QStringLiteral("Navigate"))->addWidget(button);
    hidden->setVisible(false);
    w.show();
    CHECK_FALSE(hidden->isPageVisible());
    CHECK(bar.tabRect(1).isEmpty());
    // The visible tabs side by side; the current page shows under them.
    CHECK(bar.tabRect(0).right() < bar.tabRect(2).left());
    CHECK(home->isVisible());
    CHECK_FALSE(view->isVisible());
    const int full = bar.height();

    // A click on the View tab.
    kitClick(bar.tabRow(), bar.tabRow()->mapFrom(&bar, bar.tabRect(2).center()));
    CHECK(bar.currentPageIndex() == 2);
    CHECK(view->isVisible());

    // A double click on a tab minimizes: the title row and the tabs remain.
    QSignalSpy minimized(&bar, &RibbonBar::minimizationChanged);
    kitClick(bar.tabRow(), bar.tabRow()->mapFrom(&bar, bar.tabRect(0).center()), QEvent::MouseButtonDblClick);
    REQUIRE(bar.isMinimized());
    CHECK(minimized.size() == 1);
    QApplication::processEvents();
    CHECK(bar.sizeHint().height() == bar.minimizedRibbonHeight());
    CHECK(bar.sizeHint().height() < full);
    CHECK_FALSE(view->isVisible());

    // Minimized, a click pops the page up; Escape from inside the page
    // closes it and the page returns to the bar.
    kitClick(bar.tabRow(), bar.tabRow()->mapFrom(&bar, bar.tabRect(2).center()));
    REQUIRE(bar.isPagePoppedUp());
    CHECK(view->window() == bar.pagePopup());
    CHECK(button->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(button->parentWidget(), &escape);
    CHECK_FALSE(bar.isPagePoppedUp());
    CHECK(view->window() == &w.window);
    CHECK_FALSE(view->isVisible());
    // Its tab stays, and pops the page up again.
    CHECK(view->isPageVisible());
    REQUIRE_FALSE(bar.tabRect(2).isEmpty());
    kitClick(bar.tabRow(), bar.tabRow()->mapFrom(&bar, bar.tabRect(2).center()));
    CHECK(bar.isPagePoppedUp());
    kitClick(bar.tabRow(), bar.tabRow()->mapFrom(&bar, bar.tabRect(2).center()));
    CHECK_FALSE(bar.isPagePoppedUp());
    CHECK(view->isPageVisible());

    // Restored by a second double click; the classic workspace leaves the
    // title row alone.
    kitClick(bar.tabRow(), bar.tabRow()->mapFrom(&bar, bar.tabRect(0).center()), QEvent::MouseButtonDblClick);
    CHECK_FALSE(bar.isMinimized());
    CHECK(bar.sizeHint().height() > bar.minimizedRibbonHeight());
    const int titleRow = bar.minimizedRibbonHeight() - bar.tabRow()->sizeHint().height();
    bar.setClassicWSpace(true);
    CHECK(bar.minimizedRibbonHeight() == titleRow);
    CHECK(bar.sizeHint().height() == titleRow);
}

TEST_CASE("ribbon kit groups: controls stack in order, the option button triggers its action, the title is painted")
{
    RibbonPage page(nullptr, QStringLiteral("Home"));
    RibbonGroup* group = page.addGroup(QStringLiteral("Draw and Modify"));
    auto* a = new QToolButton;
    auto* b = new QToolButton;
    RibbonControl* first = group->addWidget(a);
    RibbonControl* second = group->addWidget(b);
    CHECK(group->controlCount() == 2);
    CHECK(group->controlByIndex(1) == second);
    CHECK(group->controlByWidget(a) == first);
    CHECK(group->controlByWidget(second) == second);
    CHECK(group->controlByIndex(2) == nullptr);
    group->removeControl(first);
    CHECK(group->controlCount() == 1);
    CHECK(first->parentWidget() == nullptr);
    delete first;
    // Deleted by someone else: out of the list.
    delete second;
    CHECK(group->controlCount() == 0);

    auto* c = new QToolButton;
    c->setFixedSize(40, 40);
    group->addWidget(c);
    QSignalSpy options(group->optionButtonAction(), &QAction::triggered);
    CHECK_FALSE(group->isOptionButtonVisible());
    group->setOptionButtonVisible(true);
    page.resize(400, 120);
    page.show();
    QApplication::processEvents();
    CHECK(group->optionButton()->isVisible());
    group->optionButton()->click();
    CHECK(options.size() == 1);

    // The title in the strip under the controls: dark ink there, and the
    // title widens the group.
    const QImage picture = group->grab().toImage();
    const int strip = group->titleHeight();
    int ink = 0;
    for (int y = picture.height() - strip; y < picture.height(); ++y)
        for (int x = 0; x < picture.width() - strip; ++x)
            ink += qGray(picture.pixel(x, y)) < 100;
    CHECK(ink > 20);
    CHECK(group->sizeHint().width() >= group->fontMetrics().horizontalAdvance(QStringLiteral("Draw and Modify")));
    // Insert and remove by index; an index past the end appends.
    auto* other = new RibbonGroup(nullptr);
    page.insertGroup(5, other);
    CHECK(page.getGroup(1) == other);
    page.removeGroup(0);
    CHECK(page.groupCount() == 1);
    CHECK(page.getGroup(0) == other);
}

TEST_CASE("ribbon kit quick access bar: the customize button stays last and its menu shows and hides entries")
{
    RibbonQuickAccessBar bar;
    QAction* save = bar.addAction(QStringLiteral("Save"));
    QAction* undo = bar.addAction(QStringLiteral("Undo"));
    CHECK(bar.actions().last() == bar.actionCustomizeButton());
    CHECK(bar.entries() == QList<QAction*>({save, undo}));
    bar.clear();
    QAction* open = bar.addAction(QStringLiteral("Open"));
    CHECK(bar.actions() == QList<QAction*>({open, bar.actionCustomizeButton()}));
    bar.setActionVisible(open, false);
    CHECK_FALSE(bar.isActionVisible(open));
    QMenu* menu = bar.actionCustomizeButton()->menu();
    REQUIRE(menu);
    emit menu->aboutToShow();
    REQUIRE(menu->actions().size() == 1);
    CHECK_FALSE(menu->actions().first()->isChecked());
    menu->actions().first()->setChecked(true);
    CHECK(bar.isActionVisible(open));
}

TEST_CASE("ribbon kit application menu: the system button's popup, recent files numbered with the pinned first, "
          "a click opens one")
{
    KitWindow w;
    QAction* system = w.bar->addSystemButton(QIcon(), QStringLiteral("Application"));
    CHECK(w.bar->addSystemButton(QIcon(), QStringLiteral("App")) == system);
    REQUIRE(w.bar->getSystemButton());
    CHECK(w.bar->getSystemButton()->text() == QStringLiteral("App"));
    RibbonSystemPopupBar* popup = w.bar->systemPopupBar();
    REQUIRE(popup);
    CHECK(w.bar->getSystemButton()->menu() == popup);
    RibbonPageSystemRecentFileList* recent = popup->addPageRecentFile(QStringLiteral("Recent Documents"));
    CHECK(popup->addPageRecentFile(QStringLiteral("Other")) == recent);
    CHECK(recent->caption() == QStringLiteral("Recent Documents"));

    recent->setSize(2);
    recent->SetPinnedLists({{QStringLiteral("/d/c.dxf"), true}});
    recent->updateRecentFileActions({QStringLiteral("/d/a.dxf"), QStringLiteral("/d/b.dxf"), QStringLiteral("/d/c.dxf")});
    const QList<QAction*> actions = recent->getRecentFileActions();
    REQUIRE(actions.size() == 2);
    CHECK(actions[0]->text() == QStringLiteral("&1 c.dxf"));
    CHECK(actions[1]->text() == QStringLiteral("&2 a.dxf"));
    QSignalSpy opened(recent, &RibbonPageSystemRecentFileList::openRecentFile);
    actions[1]->trigger();
    REQUIRE(opened.size() == 1);
    CHECK(opened.first().at(0).toString() == QStringLiteral("/d/a.dxf"));

    // Pinning a file announces the pinned list and moves it up.
    QSignalSpy pinned(recent, &RibbonPageSystemRecentFileList::updatePinnedList);
    auto* pin = recent->findChild<QToolButton*>(QStringLiteral("RecentFilePin2"));
    REQUIRE(pin);
    pin->click();
    CHECK(pinned.size() == 1);
    CHECK(recent->GetPinnedLists().value(QStringLiteral("/d/a.dxf")));
    // The entries are made again once the click is over: the old rows and
    // their buttons go.
    QApplication::processEvents();
    QStringList shown;
    for (QAction* action : recent->getRecentFileActions())
        shown << action->text();
    CHECK(shown == QStringList({"&1 a.dxf", "&2 c.dxf"}));
    CHECK(recent->findChildren<QToolButton*>().size() == 4);

    QAction* close = popup->addPopupBarAction(QStringLiteral("Exit"));
    CHECK(popup->popupBarActions() == QList<QAction*>({close}));
    // The bottom row shows a button for it, and goes with its last button.
    auto* row = popup->findChild<QWidget*>(QStringLiteral("PopupBar"));
    REQUIRE(row);
    const QList<QToolButton*> rowButtons = row->findChildren<QToolButton*>();
    REQUIRE(rowButtons.size() == 1);
    CHECK(rowButtons[0]->defaultAction() == close);
    QPointer<QAction> removed = close;
    popup->removePopupBarActions();
    CHECK(popup->popupBarActions().isEmpty());
    CHECK(removed.isNull());
    CHECK_FALSE(popup->findChild<QWidget*>(QStringLiteral("PopupBar")));
    CHECK(popup->contentsMargins().bottom() == 0);
    close = popup->addPopupBarAction(QStringLiteral("Exit"));
    CHECK(popup->popupBarActions() == QList<QAction*>({close}));
    OfficePopupMenu* page = popup->addPageSystemPopup(QStringLiteral("Export"), system, false);
    REQUIRE(page);
    CHECK(system->menu() == page);
    CHECK(page->title() == QStringLiteral("Export"));
    // The page and the bottom row stand beside and under the entries.
    popup->addAction(QStringLiteral("New"));
    // The page keeps at least its minimum width, and the entries' rects
    // (their shortcut column included) stay left of it.
    const int pageWidth = qMax(recent->sizeHint().width(), recent->minimumWidth());
    CHECK(popup->sizeHint().width() >= pageWidth);
    CHECK(popup->contentsMargins().right() == pageWidth);
    QAction* open = popup->addAction(QStringLiteral("Open\tCtrl+O"));
    recent->updateRecentFileActions({QStringLiteral("/d/a_drawing_with_a_long_name_that_widens_the_page_of_recent_files.dxf")});
    popup->resize(popup->sizeHint());
    CHECK(popup->contentsMargins().right() == qMax(recent->sizeHint().width(), recent->minimumWidth()));
    CHECK(popup->actionGeometry(open).right() < popup->width() - popup->contentsMargins().right());
}

TEST_CASE("ribbon kit key tips: Alt alone shows them, a tab's tip shows its page's tips, the kit's events may rename "
          "a tip and hear it pressed")
{
    KitWindow w;
    RibbonBar& bar = *w.bar;
    bar.addSystemButton(QIcon(), QStringLiteral("Application"));
    QAction* show = bar.quickAccessBar()->addAction(QStringLiteral("Show"));
    int shown = 0;
    QObject::connect(show, &QAction::triggered, [&] { ++shown; });
    bar.addPage(QStringLiteral("Home"));
    RibbonPage* draw = bar.addPage(QStringLiteral("Draw"));
    auto* line = new QToolButton;
    line->setText(QStringLiteral("Line"));
    auto* circle = new QToolButton;
    circle->setText(QStringLiteral("Circle"));
    RibbonGroup* group = draw->addGroup(QStringLiteral("Shapes"));
    group->addWidget(line);
    group->addWidget(circle);
    int lines = 0;
    QObject::connect(line, &QToolButton::clicked, [&] { ++lines; });

    // Whoever filters the bar's kit events renames the circle's tip and
    // hears the tips pressed.
    struct Listener : QObject
    {
        QStringList heard;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != RibbonKeyTipEvent::KeyTipQueryEvent &&
                event->type() != RibbonKeyTipEvent::KeyTipActivateEvent)
                return false;
            auto* tip = static_cast<RibbonKeyTipEvent*>(event);
            heard << QString::number(int(event->type())) + QLatin1Char(':') + tip->widget()->objectName() +
                         QLatin1Char(':') + tip->text();
            if (tip->widget()->objectName() == QLatin1String("circle"))
                tip->setText(QStringLiteral("Q"));
            return true;
        }
    } listener;
    line->setObjectName(QStringLiteral("line"));
    circle->setObjectName(QStringLiteral("circle"));
    bar.installEventFilter(&listener);
    w.show();

    // Disabled: Alt does nothing.
    kitAlt(w.line);
    CHECK_FALSE(bar.isKeyTipsShowing());
    bar.setKeyTipsEnabled(true);
    kitAlt(w.line);
    REQUIRE(bar.isKeyTipsShowing());
    // The application button, the quick access entry, the tabs by their
    // first free letter.
    CHECK(bar.keyTipKeys() == QStringList({"F", "1", "H", "D"}));
    // A key without a tip reaches the line.
    kitKey(w.line, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    CHECK(w.line->text() == QStringLiteral("x"));
    kitKey(w.line, QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    CHECK(shown == 1);
    CHECK_FALSE(bar.isKeyTipsShowing());

    // The Draw tab's tip: its page and the page's own tips.
    kitAlt(w.line);
    kitKey(w.line, QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    CHECK(bar.currentPageIndex() == 1);
    CHECK(bar.keyTipKeys() == QStringList({"L", "Q"}));
    CHECK(listener.heard == QStringList({"1310:line:L", "1310:circle:C"}));
    kitKey(w.line, QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    CHECK(lines == 1);
    CHECK(listener.heard.last() == QStringLiteral("1311:line:L"));
    CHECK_FALSE(bar.isKeyTipsShowing());

    // Escape, a click and disabling put them away.
    for (const std::function<void()>& away : std::vector<std::function<void()>>{
             [&] { kitKey(w.line, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); },
             [&] { kitClick(w.line, QPoint(2, 2)); },
             [&] { bar.setKeyTipsEnabled(false); }}) {
        bar.setKeyTipsEnabled(true);
        kitAlt(w.line);
        REQUIRE(bar.isKeyTipsShowing());
        away();
        CHECK_FALSE(bar.isKeyTipsShowing());
    }
}

TEST_CASE("ribbon kit styles: a button text splits at the space nearest its middle")
{
    const struct
    {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"Zoom Extents", "Zoom", "Extents"},
        {"Match Properties Now", "Match", "Properties Now"},
        {"Layer Properties Manager", "Layer Properties", "Manager"},
        // Two spaces equally near: the earlier.
        {"abc d ef", "abc", "d ef"},
        {"Line", "Line", ""},
        {"", "", ""},
        {"A  B", "A ", "B"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        QString first, second;
        CommonStyle::splitString(QString::fromLatin1(c.text), first, second);
        CHECK(first == QLatin1String(c.first));
        CHECK(second == QLatin1String(c.second));
    }
    OfficeStyle style;
    style.setTheme(17);
    CHECK(style.getTheme() == 17);
}

TEST_CASE("ribbon kit corner: a maximized MDI window leaves the application button and the quick access bar in the "
          "title row; its own buttons take the right-hand corner")
{
    KitWindow w;
    RibbonBar& bar = *w.bar;
    bar.addSystemButton(QIcon(), QStringLiteral("Application"));
    bar.quickAccessBar()->addAction(QStringLiteral("Save"));
    auto* area = new QMdiArea;
    w.window.setCentralWidget(area);
    QMdiSubWindow* drawing = area->addSubWindow(new QWidget);
    drawing->setWindowTitle(QStringLiteral("drawing.dwg"));
    bar.addPage(QStringLiteral("Home"));
    w.window.show();
    QApplication::processEvents();
    QWidget* corner = bar.quickAccessBar()->parentWidget();
    REQUIRE(bar.cornerWidget(Qt::TopLeftCorner) == corner);
    const auto inTitleRow = [&] { return corner->geometry().bottom() < bar.tabRow()->mapTo(&bar, QPoint(0, 0)).y(); };
    CHECK(bar.height() > corner->height() + 20);
    CHECK(inTitleRow());
    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        drawing->showMaximized();
        QApplication::processEvents();
        QApplication::processEvents();
        CHECK(bar.cornerWidget(Qt::TopLeftCorner) == corner);
        CHECK(corner->isVisible());
        CHECK(inTitleRow());
        CHECK(bar.getSystemButton()->isVisible());
        QWidget* buttons = bar.cornerWidget(Qt::TopRightCorner);
        REQUIRE(buttons);
        CHECK(buttons->isVisible());
        // Nothing else of the drawing's shows over the corner.
        for (QWidget* child : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != corner && child != buttons && child->isVisible() && !child->isWindow())
                CHECK_FALSE(child->geometry().intersects(corner->geometry()));
        drawing->showNormal();
        QApplication::processEvents();
        CHECK(bar.cornerWidget(Qt::TopLeftCorner) == corner);
        CHECK(corner->isVisible());
    }
}

TEST_CASE("ribbon kit title row: entries added to the shown quick access bar widen it, its customize button stays "
          "in sight; the update-notification button follows it; a bar with tab-row buttons goes cleanly")
{
    KitWindow w;
    RibbonBar& bar = *w.bar;
    bar.addSystemButton(QIcon(), QStringLiteral("Application"));
    RibbonQuickAccessBar* quick = bar.quickAccessBar();
    quick->addAction(QStringLiteral("Save"));
    QAction* help = bar.addAction(QIcon(), QStringLiteral("Help"), Qt::ToolButtonTextOnly, new QMenu(&bar));
    REQUIRE(bar.tabRowButton(help));
    bar.addPage(QStringLiteral("Home"));
    w.show();
    QApplication::processEvents();
    QWidget* customize = quick->widgetForAction(quick->actionCustomizeButton());
    REQUIRE(customize);
    CHECK(customize->isVisible());

    // Rebuilt with longer entries while on the screen (as a workspace
    // switch does): the menu bar lays its corner out again.
    quick->clear();
    for (const char* text : {"Workspace switcher entry", "Save", "Hide Menu Bar", "Redo"})
        quick->addAction(QString::fromLatin1(text));
    REQUIRE(WaitForKit([&] { return quick->width() >= quick->sizeHint().width(); }));
    customize = quick->widgetForAction(quick->actionCustomizeButton());
    REQUIRE(customize);
    CHECK(customize->isVisible());
    const auto extensions = quick->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    for (QToolButton* extension : extensions)
        CHECK_FALSE(extension->isVisible());

    // The notification button given to the bar comes after the quick
    // access bar, raised under the pointer only and shown; another one takes
    // its place.
    auto* bell = new QToolButton;
    bell->hide();
    bar.addUpdateNotificationButton(bell);
    CHECK(bar.updateNotificationButton() == bell);
    CHECK(bell->parentWidget() == quick->parentWidget());
    CHECK(bell->autoRaise());
    REQUIRE(WaitForKit([&] { return bell->isVisible(); }));
    CHECK(bell->x() >= quick->geometry().right());
    auto* second = new QToolButton;
    bar.addUpdateNotificationButton(second);
    bar.addUpdateNotificationButton(nullptr);
    CHECK(bar.updateNotificationButton() == second);
    CHECK(quick->parentWidget()->layout()->indexOf(bell) < 0);
    CHECK(quick->parentWidget()->layout()->indexOf(second) >= 0);
    delete bell;

    // The bar goes with its tab-row action and button (a sanitized run
    // reports any use of the bar's own lists after they went).
    QPointer<QToolButton> button = bar.tabRowButton(help);
    w.window.setMenuBar(new QMenuBar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(button.isNull());
}
