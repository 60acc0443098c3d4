// The main window as it is built: classic menu bar or ribbon with its menu
// bar action, its four docks, the frame's command-window operations, the
// command window's close question with Ctrl+9, and how the floating command
// window hands shortcuts and the focus back to the main window.
#include "KrAutocomplete.h"
#include "KrCommandContextImpl.h"
#include "KrCommandNameList.h"
#include "KrDynamicInputTrackerStub.h"
#include "OdSysVarDict.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDockWidgetImpl.h"
#include "KrInkShare.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrMessageBox.h"
#include "KrNotifications.h"
#include "KrOutputWindow.h"
#include "KrPropertiesWindow.h"
#include "KrServices.h"
#include "KrUI.h"
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gsl/gsl>
#include "KrUtils.h"
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <doctest/doctest.h>
#include <set>

namespace {
using namespace KrMainWindowEventsWorld;

// Services that keep the command lists sent and the lines written.
struct FrameServices : Services
{
    // Flattens the command chain into one line for comparison: strings as they are, 16-bit values
    // as "short n", other items as their type number, joined with a bar. Setting MENUBAR to 1
    // gives "_MENUBAR|short 1|5000". This form replaces the one of the base services, so expected
    // texts cannot be copied between the two. The answer is a null result.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        QStringList items;
        for (OdResBufPtr item = chain; item; item = item->next()) {
            if (item->restype() == kRtString)
                items << QString(item->getString());
            else if (item->restype() == kRtShort)
                items << QStringLiteral("short %1").arg(item->getInt16());
            else
                items << QString::number(item->restype());
        }
        sent << items.join(QLatin1Char('|'));
        return {};
    }
    void WriteToCommandLine(const CKrString& text, CKrDocument* document) override
    {
        written << QString(text);
        // Filled together with written, so the entry at the same position tells which document a
        // line was meant for.
        writtenFor.push_back(document);
    }
    QStringList written;
    std::vector<CKrDocument*> writtenFor;
};

// Registers the services for as long as the scope lives. previous is read by its initialiser
// before the constructor's body installs the new services. Declare the scope before the window, so
// the window is destroyed while the services are still registered.
struct FrameScope
{
    FrameServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    FrameScope() { SetKrSystemServices(&services); }
    ~FrameScope() { SetKrSystemServices(previous); }
};

// A ribbon bar with a quick access bar holding the show/hide action.
struct FrameRibbonBar : QWidget, CKrRibbonBar
{
    // The window becomes the Qt parent and so owns the bar, and the quick access bar belongs to
    // this widget in turn. Nothing here is deleted by hand.
    explicit FrameRibbonBar(QMainWindow* window) : QWidget(window)
    {
        quickAccess = new QToolBar(this);
        action = quickAccess->addAction(QString());
    }
    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return frameTheme; }
    void SetFrameThemeEnabled(bool on) override { frameTheme = on; }
    bool IsTitleBarVisible() const override { return titleBar; }
    void SetTitleBarVisible(bool visible) override { titleBar = visible; }
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    void SetSystemDefaultMenuBar(QWidget* bar) override { menuBar = bar; }
    QWidget* GetSystemDefaultMenuBar() const override { return menuBar; }
    void SetSystemDefaultMenuBarVisible(bool visible) override { menuBarVisible = visible; }
    bool IsSystemDefaultMenuBarVisible() const override { return menuBarVisible; }
    QAction* GetQuickAccessShowHideAction() const override { return action; }
    QWidget* GetQuickAccessBar() const override { return quickAccess; }
    QWidget* GetSystemButton() const override { return systemButton; }
    int GetMinimizedHeight() const override { return minimizedHeight; }
    QToolBar* quickAccess;
    // Minus one stands for a ribbon that cannot tell its minimized height; the menu bar is then
    // left where it is.
    int minimizedHeight = -1;
    // Null means that there is no application button, and the quick access bar's width is then not
    // limited. The widget is not owned: a case that sets a local one has to take it out again.
    QWidget* systemButton = nullptr;
    QAction* action;
    QWidget* menuBar = nullptr;
    bool menuBarVisible = false;
    // This and titleBar start as the opposite of what the window has to set, so the checks after
    // construction pass only if the window made both calls.
    bool frameTheme = false;
    bool titleBar = true;
};

struct FrameRibbonUI : CKrRibbonUI
{
    CKrRibbonBar* CreateRibbonBar(QMainWindow* window) override { return new FrameRibbonBar(window); }
    // A widget and a ribbon bar are unrelated base types, so the conversion goes through the class
    // that has both. Other widgets give null.
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return dynamic_cast<FrameRibbonBar*>(widget); }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
};

// Has to exist before the window is constructed, because the window asks for the ribbon builder
// while it is being built.
struct FrameRibbonScope
{
    FrameRibbonUI ribbonUI;
    CKrRibbonUI* previous = GetKrRibbonUI();
    FrameRibbonScope() { SetKrRibbonUI(&ribbonUI); }
    ~FrameRibbonScope() { SetKrRibbonUI(previous); }
};

struct BoxRecord
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the message boxes with the answer given and keeps what they said.
struct BoxScope
{
    // In the order in which the boxes were asked. The number of entries is how the cases tell a
    // question from a silent close.
    std::vector<BoxRecord> boxes;
    QMessageBox::StandardButton answer = QMessageBox::No;
    CKrMessageBox::Hook previous = CKrMessageBox::GetHook();
    BoxScope()
    {
        // The hook keeps a pointer to this scope, so the scope must not move and must be alive
        // whenever a box can appear. The answer is read when the box is asked, so a case can
        // change it between two calls.
        CKrMessageBox::SetHook([this](QMessageBox::Icon icon, const QString& title, const QString& text,
                                      QMessageBox::StandardButtons buttons) {
            boxes.push_back({icon, title, text, buttons});
            return answer;
        });
    }
    ~BoxScope() { CKrMessageBox::SetHook(previous); }
};

// Runs the event loop until the condition holds, for at most five seconds, and then once more for
// what the change has set off. It reports nothing when time runs out, so the caller has to check
// the condition afterwards. A condition that is constantly false waits the full five seconds,
// which the screen cases use to let painting finish.
void frameSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

// Compares the widget's object name, capitals included: "CommandWindow" is found, "commandwindow"
// is not. The answer is null when no dock has the name.
QDockWidget* frameDock(CKrMainWindowImpl& window, const char* name)
{
    for (CKrDockWidget* dock : window.GetDockWidgets())
        if (dock->GetDockWidget()->objectName() == QLatin1String(name))
            return qobject_cast<QDockWidget*>(dock->GetDockWidget());
    return nullptr;
}
} // namespace

// The variables are set before each window is built, because they decide there between the classic
// menu bar and the ribbon. The loop covers the combinations; after it come a ribbon without a
// builder and then the four docks of a classic window.
TEST_CASE("main window construction: classic or ribbon menu bar, the menu bar action, the four docks" * kRunnerOnly)
{
    FrameScope scope;
    scope.services.host.setCOLORTHEME(0);
    struct Case
    {
        // Puts 0x40000000 into DEBUGMODE. With it the classic menu bar appears even though
        // RIBBONSTATE is 1 and a ribbon builder is registered.
        bool plainBit;
        int menuBar;
        bool ribbon;
        const char* actionText;
        // The value the action's command carries, the opposite of the current MENUBAR: at 0 the
        // text offers to show the bar and 1 is sent, at 1 it offers to hide it and 0 is sent.
        int sentValue;
    };
    const Case cases[] = {{true, 0, false, "", 0}, {true, 1, false, "", 0},
                          {false, 0, true, "Show Menu Bar", 1}, {false, 1, true, "Hide Menu Bar", 0}};
    for (const Case& c : cases) {
        CAPTURE(c.plainBit);
        CAPTURE(c.menuBar);
        FrameRibbonScope ribbonScope;
        scope.services.host.setDEBUGMODE(c.plainBit ? 0x40000000 : 0);
        scope.services.host.setMENUBAR(OdInt16(c.menuBar));
        // Set again for each row, since a classic window writes 0 into it while it is built.
        scope.services.host.setRIBBONSTATE(1);
        // The services outlive the rows, and the check of a single sent command below would
        // otherwise count those of earlier rows.
        scope.services.sent.clear();
        CKrMainWindowImpl window;
        CHECK(CKrMainWindowImpl::IsRibbonUIOn() == c.ribbon);
        REQUIRE(window.GetMenuBar());
        CHECK(qobject_cast<CKrMenuBarImpl*>(window.GetMenuBar()));
        if (!c.ribbon) {
            CHECK(window.GetRibbonBar() == nullptr);
            CHECK(scope.services.host.getRIBBONSTATE() == 0);
            CHECK(window.menuWidget() == window.GetMenuBar());
            // The rest of the loop concerns the ribbon's controls, which a classic window does not
            // have.
            continue;
        }
        auto* ribbon = dynamic_cast<FrameRibbonBar*>(window.GetRibbonBar());
        REQUIRE(ribbon);
        CHECK(window.menuWidget() == ribbon);
        CHECK(scope.services.host.getRIBBONSTATE() == 1);
        CHECK_FALSE(ribbon->titleBar);
        CHECK(ribbon->frameTheme);
        CHECK(window.minimumWidth() == 200);
        CHECK(ribbon->menuBar == window.GetMenuBar());
        CHECK(ribbon->menuBarVisible == (c.menuBar != 0));
        CHECK(ribbon->action->text() == c.actionText);
        // The action does not touch the variable itself; it sends a command, which is therefore
        // what gets compared.
        ribbon->action->trigger();
        REQUIRE(scope.services.sent.size() == 1);
        CHECK(scope.services.sent.front() == QStringLiteral("_MENUBAR|short %1|5000").arg(c.sentValue));
        // The variables' reactor reaches the same controls through the
        // window's registration.
        REQUIRE(GetKrMainWindowState());
        CHECK(GetKrMainWindowState()->HasRibbonMenuBarControls());
        GetKrMainWindowState()->SetMenuBarActionText(QStringLiteral("Toggled"));
        CHECK(ribbon->action->text() == "Toggled");
        // Asks for the opposite of the state the window was built with, so the next check cannot
        // pass on the old value.
        GetKrMainWindowState()->SetSystemMenuBarVisible(c.menuBar == 0);
        CHECK(ribbon->menuBarVisible == (c.menuBar == 0));
    }

    // The ribbon on but no ribbon builder: the menu bar stands in the
    // window, RIBBONSTATE is left alone.
    {
        // The loop's builder is already deregistered here, so this keeps whatever was registered
        // before the case and puts it back at the end of the block.
        CKrRibbonUI* registered = GetKrRibbonUI();
        SetKrRibbonUI(nullptr);
        scope.services.host.setDEBUGMODE(0);
        scope.services.host.setRIBBONSTATE(1);
        CKrMainWindowImpl window;
        CHECK(window.GetRibbonBar() == nullptr);
        CHECK(window.menuWidget() == window.GetMenuBar());
        // Here the ribbon is wanted and merely cannot be built, so the setting survives. In the
        // classic rows above it was changed to 0.
        CHECK(scope.services.host.getRIBBONSTATE() == 1);
        SetKrRibbonUI(registered);
    }

    // The docks, each in its area with its own index.
    scope.services.host.setDEBUGMODE(0x40000000);
    CKrMainWindowImpl window;
    CHECK(window.dockOptions() == QMainWindow::ForceTabbedDocks);
    CHECK(window.windowTitle() == QString(scope.services.host.product()));
    CHECK_FALSE(GetKrMainWindowState()->HasRibbonMenuBarControls());
    struct DockCase
    {
        const char* name;
        Qt::DockWidgetArea area;
        QSize minimum;
    };
    // A default QSize is invalid, which marks a dock whose minimum is not compared.
    const DockCase docks[] = {{"PropertyWindow", Qt::RightDockWidgetArea, QSize(300, 142)},
                              {"CommandWindow", Qt::BottomDockWidgetArea, QSize(344, 18)},
                              {"OptionToolBar", Qt::TopDockWidgetArea, QSize()},
                              {"MatrixToolbarWindow", Qt::RightDockWidgetArea, QSize()}};
    std::set<int> indices;
    for (const DockCase& d : docks) {
        CAPTURE(d.name);
        QDockWidget* dock = frameDock(window, d.name);
        REQUIRE(dock);
        CHECK(window.dockWidgetArea(dock) == d.area);
        if (d.minimum.isValid())
            CHECK(dock->minimumSize() == d.minimum);
        bool ok = false;
        // A missing property also converts to 0, but then ok is false; so index 0 can be told from
        // no index at all.
        indices.insert(dock->property("index").toInt(&ok));
        CHECK(ok);
    }
    // The set drops duplicates, so four entries mean that no two docks share an index.
    CHECK(indices.size() == 4);
    QDockWidget* properties = frameDock(window, "PropertyWindow");
    CHECK(properties->widget() == window.GetPropertiesWindow());
    CHECK(properties->windowTitle() == "Properties");
    CHECK(window.GetDockWidgetOf(properties)->GetDescription() ==
          "Controls properties of existing entities:  PROPERTIES");
    CHECK(properties->allowedAreas() == (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea));
    CHECK(GetKrMainWindowState()->GetPropertiesWindow() == window.GetPropertiesWindow());
    CHECK(window.tabPosition(Qt::LeftDockWidgetArea) == QTabWidget::West);
    CHECK(window.tabPosition(Qt::RightDockWidgetArea) == QTabWidget::East);

    // Shown, the properties dock reads the selection again; the command
    // line keeps the keyboard.
    auto* content = qobject_cast<CKrPropertiesWindow*>(window.GetPropertiesWindow());
    REQUIRE(content);
    window.show();
    window.SetUIReady();
    frameSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    // Taken after the window has settled, so readings made while it was being shown are not
    // mistaken for the one that the dock causes.
    const int updates = content->GetUpdateCount();
    window.ShowPropertiesWindow(true);
    frameSettle([&] { return properties->isVisible(); });
    CHECK(properties->isVisible());
    CHECK(content->GetUpdateCount() > updates);
    window.ShowPropertiesWindow(false);
    CHECK(properties->isHidden());
}

// The room is the width less the application button, three caption buttons and a visible
// notification button. Of ample room 100 pixels stay free; when the room is scarce the bar gets
// all of it, and never less than zero. All results are read from the quick access bar's maximum
// width.
TEST_CASE("the quick access bar leaves 100 pixels of the title area beside the application and caption buttons" *
          kRunnerOnly)
{
    FrameScope scope;
    scope.services.host.setMENUBAR(0);
    scope.services.host.setRIBBONSTATE(1);
    FrameRibbonScope ribbonScope;
    // This width is shared by the whole program, so it is set back to 0 at the end of the case.
    CKrUtils::SetCaptionWidth(40);
    CKrMainWindowImpl window;
    auto* ribbon = dynamic_cast<FrameRibbonBar*>(window.GetRibbonBar());
    REQUIRE(ribbon);
    QWidget systemButton;
    systemButton.resize(50, 20);
    // Without an application button nothing is limited.
    window.UpdateQuickAccessBarGeometry(QSize(1000, 700));
    CHECK(ribbon->quickAccess->maximumWidth() == QWIDGETSIZE_MAX);
    ribbon->systemButton = &systemButton;
    struct Case
    {
        int width;
        int limit;
    } const cases[] = {
        {1000, 730}, // 1000 - 50 - 3 x 40 = 830, less the 100 kept free
        {260, 90},   // 90 available: no more is kept free
        {100, 0},    // nothing available: nothing shown
    };
    for (const Case& c : cases) {
        CAPTURE(c.width);
        window.UpdateQuickAccessBarGeometry(QSize(c.width, 700));
        CHECK(ribbon->quickAccess->maximumWidth() == c.limit);
    }
    // Maximized, the ribbon's own width counts.
    window.setWindowState(Qt::WindowMaximized);
    ribbon->resize(1000, 120);
    window.UpdateQuickAccessBarGeometry(QSize(300, 700));
    CHECK(ribbon->quickAccess->maximumWidth() == 730);
    window.setWindowState(Qt::WindowNoState);

    // A notification centre's visible button takes its width from the room,
    // and its popup opens from the button, six button widths to the left
    // and 20 pixels down; a hidden button takes nothing.
    KrNotifications::CKrNotificationManager notifications;
    KrNotifications::CKrNotificationManager* previousCentre = KrNotifications::GetKrNotificationManager();
    KrNotifications::SetKrNotificationManager(&notifications);
    // The button needs a parent that is shown, since a widget counts as visible only when its
    // parents are.
    QWidget title;
    auto* bell = new QToolButton(&title);
    // Its width of 30 enters twice: once as room taken away, and six times over in the popup's
    // offset of 180.
    bell->setGeometry(400, 5, 30, 20);
    QWidget popup;
    notifications.GetPopupNotifier().SetView(bell);
    notifications.GetPopupNotifier().SetPopup(&popup);
    title.resize(600, 40);
    title.show();
    window.UpdateQuickAccessBarGeometry(QSize(1000, 700));
    CHECK(ribbon->quickAccess->maximumWidth() == 700); // 1000 - 50 - 120 - 30, less 100
    CHECK(popup.pos() == bell->mapToGlobal(QPoint(0, 0)) + QPoint(-180, 20));
    bell->hide();
    // A position the calculation would not give, so the popup staying there shows that a hidden
    // button leaves it alone.
    popup.move(1, 1);
    window.UpdateQuickAccessBarGeometry(QSize(1000, 700));
    CHECK(ribbon->quickAccess->maximumWidth() == 730);
    CHECK(popup.pos() == QPoint(1, 1));
    // The manager registered here is a local object, as is the application button taken out below;
    // both pointers have to go before the objects do.
    KrNotifications::SetKrNotificationManager(previousCentre);
    ribbon->systemButton = nullptr;
    CKrUtils::SetCaptionWidth(0);
}

// The placement is a side effect of updating the quick access bar. Each row parks the menu bar at
// a known rectangle, calls the update, and looks whether the bar was moved.
TEST_CASE("with no drawing open the classic menu bar stands on the minimized ribbon's lower edge" * kRunnerOnly)
{
    FrameScope scope;
    scope.services.host.setMENUBAR(1);
    scope.services.host.setRIBBONSTATE(1);
    FrameRibbonScope ribbonScope;
    CKrMainWindowImpl window;
    auto* ribbon = dynamic_cast<FrameRibbonBar*>(window.GetRibbonBar());
    REQUIRE(ribbon);
    auto* menuBar = qobject_cast<QMenuBar*>(window.GetMenuBar());
    REQUIRE(menuBar);
    menuBar->addMenu(QStringLiteral("File"));
    menuBar->addMenu(QStringLiteral("Edit"));
    window.resize(900, 600);
    ribbon->setGeometry(0, 0, 900, 120);
    ribbon->quickAccess->move(70, 2);
    // Doubles the 60 pixels kept free at the right end, so a value that is not scaled would show:
    // the bar is 900 - 70 - 120 = 710 wide. The scale holds for the whole program and is reset at
    // the end.
    CKrUtils::SetDpiScale(2.0);
    // Lies far below the ribbon, so it cannot be confused with a calculated place.
    const QRect untouched(5, 300, 50, 10);
    struct Case
    {
        const char* what;
        int minimized;
        bool drawing;
        bool placed;
    } const cases[] = {
        {"no drawing", 64, false, true},
        {"a drawing open", 64, true, false},
        {"a ribbon that cannot tell its height", -1, false, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        ribbon->minimizedHeight = c.minimized;
        if (c.drawing)
            scope.services.documents.Add(QStringLiteral("a.dwg"));
        menuBar->setGeometry(untouched);
        window.UpdateQuickAccessBarGeometry(window.size());
        // Goes through screen coordinates, so the comparison holds whatever parent the menu bar
        // has at that moment.
        const QRect placed(ribbon->mapFromGlobal(menuBar->mapToGlobal(QPoint(0, 0))), menuBar->size());
        if (c.placed) {
            // From the quick access bar's x, bottom on the minimized height,
            // 2 x 60 pixels short of the ribbon's right end.
            CHECK(placed == QRect(70, 64 - menuBar->sizeHint().height(), 900 - 70 - 120, menuBar->sizeHint().height()));
        } else {
            CHECK(menuBar->geometry() == untouched);
        }
        // Without this the drawing of the second row would still be open in the third, and that
        // row would pass for the wrong reason.
        scope.services.documents.list.clear();
    }
    CKrUtils::SetDpiScale(1.0);
}

// Checks the same placement as a real window system shows it, in two steps: first the geometry,
// then the pixels of the screen against what the menu bar draws by itself.
TEST_CASE("the ribbon's title area on the screen: with no drawing the menu bar shows on the ribbon's tab row" *
          doctest::skip(qgetenv("QT_QPA_PLATFORM") != "xcb") *
          doctest::description("only a window system (xcb) lays the ribbon and the menu bar out as a person sees them"))
{
    FrameScope scope;
    scope.services.host.setMENUBAR(1);
    scope.services.host.setRIBBONSTATE(1);
    FrameRibbonScope ribbonScope;
    CKrMainWindowImpl window;
    auto* ribbon = dynamic_cast<FrameRibbonBar*>(window.GetRibbonBar());
    REQUIRE(ribbon);
    ribbon->setMinimumHeight(90);
    // The ribbon's tab row, drawn in a colour of its own.
    ribbon->setAutoFillBackground(true);
    QPalette tabRow = ribbon->palette();
    // A ground that differs from the menu bar's, so that the bar can be told from the ribbon
    // around it.
    tabRow.setColor(QPalette::Window, QColor(200, 215, 235));
    ribbon->setPalette(tabRow);
    ribbon->minimizedHeight = 60;
    ribbon->quickAccess->move(90, 4);
    auto* menuBar = qobject_cast<QMenuBar*>(window.GetMenuBar());
    REQUIRE(menuBar);
    menuBar->addMenu(QStringLiteral("File"));
    menuBar->addMenu(QStringLiteral("Edit"));
    menuBar->addMenu(QStringLiteral("Dimension"));
    menuBar->show();
    window.resize(900, 600);
    window.show();
    window.SetUIReady();
    frameSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    window.UpdateQuickAccessBarGeometry(window.size());
    // The condition never holds, so this always waits the full five seconds for layout and
    // painting before the screen is read.
    frameSettle([] { return false; });

    // Where a person sees it: over the ribbon, from the quick access bar's
    // x, its lower edge on the minimized ribbon's.
    const QRect onRibbon(ribbon->mapFromGlobal(menuBar->mapToGlobal(QPoint(0, 0))), menuBar->size());
    CHECK(onRibbon.left() == 90);
    // QRect's bottom and right are the last pixels inside, so one is added to get the edge: a bar
    // ending on the ribbon's lower edge at 60 has its bottom at 59.
    CHECK(onRibbon.bottom() + 1 == 60);
    CHECK(onRibbon.right() + 1 == 900 - 60);
    CHECK(menuBar->isVisible());
    const QRect at(menuBar->mapToGlobal(QPoint(0, 0)), menuBar->size());
    // Takes the pixels from the screen and not from the widget, so a bar that is hidden behind the
    // ribbon would show the ribbon here.
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage own = menuBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP")) {
        screen.save(QStringLiteral("/tmp/ribbon_menu_screen.png"));
        own.save(QStringLiteral("/tmp/ribbon_menu_own.png"));
    }
    const QRgb back = menuBar->palette().color(QPalette::Window).rgb();
    // Ink is what is clearly darker than the bar's ground, by more than 60 of 255 grey levels.
    // Faint edges and small differences in shade do not count.
    const auto isInk = [back](QRgb p) { return qGray(p) < qGray(back) - 60; };
    const auto ownInk = KrInkShare(own, screen, isInk);
    // Compares the other way round as well: the first call finds menu text missing from the
    // screen, this one finds marks on the screen that the bar did not draw.
    const auto screenInk = KrInkShare(screen, own, isInk);
    CHECK(ownInk.first > 20);
    CHECK(ownInk.second >= 0.9);
    CHECK(screenInk.second >= 0.9);
}

TEST_CASE("main window frame: the command line's text, posted text, handles, history and focus" * kRunnerOnly)
{
    FrameScope scope;
    CKrMainWindowImpl window;
    CKrCommandWindow* commandWindow = window.GetCommandWindow();
    REQUIRE(commandWindow);
    CHECK(window.GetCommandLine() == commandWindow->GetCommandLine());
    // Posted, not sent: the key press arrives when the events run.
    struct Keys : QObject
    {
        std::vector<std::pair<int, QString>> seen;
        // Only watches, and so returns false; the command line still receives the key. The checks
        // inside run at delivery, as the event does not outlive it.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                seen.emplace_back(key->key(), key->text());
                CHECK(key->modifiers() == Qt::NoModifier);
                CHECK_FALSE(key->isAutoRepeat());
                CHECK(key->count() == 1);
            }
            return false;
        }
    } keys;
    commandWindow->GetCommandLine()->installEventFilter(&keys);
    window.PostTextToCommandLine(CKrString(QStringLiteral("LINE")));
    // Still empty here: a direct send would already have been recorded.
    CHECK(keys.seen.empty());
    QApplication::processEvents();
    REQUIRE(keys.seen.size() == 1);
    // The whole text travels in one key press without a key code, not as one press for each
    // letter, so the receiver has to go by the text.
    CHECK(keys.seen.front().first == 0);
    CHECK(keys.seen.front().second == QStringLiteral("LINE"));
    commandWindow->GetCommandLine()->removeEventFilter(&keys);
    // The handles are the widgets' native ids.
    CHECK(window.GetWindowHandle() == quintptr(window.winId()));
    // Asking a widget for winId() gives it a native window of its own if it had none, so these
    // handles are distinct even for child widgets.
    CHECK(window.GetCommandLineHandle() == quintptr(commandWindow->GetCommandLine()->winId()));
    CHECK(window.GetCommandHistoryHandle() ==
          quintptr(static_cast<QWidget*>(commandWindow->GetOutputWindow())->winId()));
    CHECK(window.GetCommandLineHandle() != window.GetWindowHandle());
    // The drawings' MDI workspace.
    REQUIRE(window.GetMdiArea());
    CHECK(window.GetWorkspaceHandle() == quintptr(window.GetMdiArea()->winId()));
    window.SetTitleSuffix(QStringLiteral(" - [a.dwg]"));
    CHECK(window.windowTitle() == QString(scope.services.host.product()) + QStringLiteral(" - [a.dwg]"));
    window.ClearCommandHistory();
    CHECK(commandWindow->GetHistoryText().trimmed().isEmpty());
}

// Follows one window through its states: refused, closed, shown again by the key, closed by the
// key, and closed while LISP runs. The counts of boxes and written lines add up over the whole
// case, so the order of the steps matters.
TEST_CASE("closing the command window asks first; Ctrl+9 shows it again and closes it the same way" * kRunnerOnly)
{
    FrameScope scope;
    // Has to be in place before the first close; without the hook the question would be a real box
    // waiting for a person.
    BoxScope boxes;
    Document* drawing = scope.services.documents.Add(QStringLiteral("a.dwg"));
    scope.services.documents.active = drawing;
    CKrMainWindowImpl window;
    window.resize(900, 600);
    window.show();
    window.SetUIReady();
    QDockWidget* dock = window.GetCommandWindowDock();
    REQUIRE(dock);
    dock->show();
    frameSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed() && dock->isVisible(); });
    REQUIRE(dock->isVisible());
    // Shortcuts act only for the active window, and the key presses below depend on that.
    QApplication::setActiveWindow(&window);

    // No: the dock stays, nothing is written.
    boxes.answer = QMessageBox::No;
    window.ShowCommandWindow(false);
    REQUIRE(boxes.boxes.size() == 1);
    // A reference into the vector, valid only until the next box is added, since that may move the
    // entries. It is therefore used up before the next call.
    const BoxRecord& box = boxes.boxes.front();
    CHECK(box.icon == QMessageBox::Warning);
    CHECK(box.title == "Close Command Window");
    CHECK(box.buttons == (QMessageBox::Yes | QMessageBox::No));
    // The text shows the key in the platform's own spelling, so the expected text is built in the
    // same way.
    const QString ctrl9 = QKeySequence(QStringLiteral("CTRL+9")).toString(QKeySequence::NativeText);
    CHECK(box.text == QStringLiteral("Closing the command window means you will no longer see command line feedback. "
                                     "\nOnce closed, pressing %1 will display the command window again.\n"
                                     "Do you want to proceed?")
                          .arg(ctrl9));
    CHECK(dock->isVisible());
    CHECK(scope.services.written.isEmpty());

    // Yes: closed, and said on the command line for the drawing.
    boxes.answer = QMessageBox::Yes;
    window.ShowCommandWindow(false);
    CHECK(boxes.boxes.size() == 2);
    CHECK(dock->isHidden());
    REQUIRE(scope.services.written.size() == 1);
    CHECK(scope.services.written.front() == "\"Command Window\" palette closed ");
    // The message is addressed to the document that was active when the dock closed.
    CHECK(scope.services.writtenFor.front() == drawing);

    // A hidden dock closes silently.
    dock->close();
    CHECK(boxes.boxes.size() == 2);
    CHECK(scope.services.written.size() == 1);

    // Ctrl+9 from the window shows it again, and closes it through the
    // question while it shows.
    QTest::keyClick(&window, Qt::Key_9, Qt::ControlModifier);
    frameSettle([&] { return dock->isVisible(); });
    CHECK(dock->isVisible());
    CHECK(boxes.boxes.size() == 2);
    boxes.answer = QMessageBox::No;
    // No event loop is needed before the check: the hook answers at once, so the question has been
    // asked and refused when keyClick returns.
    QTest::keyClick(&window, Qt::Key_9, Qt::ControlModifier);
    CHECK(boxes.boxes.size() == 3);
    CHECK(dock->isVisible());
    // From the drawing's widget as well.
    QWidget drawingWidget(&window);
    boxes.answer = QMessageBox::Yes;
    QTest::keyClick(&drawingWidget, Qt::Key_9, Qt::ControlModifier);
    CHECK(boxes.boxes.size() == 4);
    CHECK(dock->isHidden());

    // While LISP runs there is no question; other docks never ask.
    QTest::keyClick(&window, Qt::Key_9, Qt::ControlModifier);
    frameSettle([&] { return dock->isVisible(); });
    REQUIRE(dock->isVisible());
    // Gives the document a command context that can report running LISP. The context needs the
    // document's address, so it is created after the document and not in its constructor.
    struct LispDocument : Document
    {
        using Document::Document;
        CKrCommandContext* GetCommandContext() const override { return context.get(); }
        std::unique_ptr<CKrCommandContextImpl> context;
    };
    auto lisp = std::make_shared<LispDocument>(QStringLiteral("b.dwg"));
    lisp->context = std::make_unique<CKrCommandContextImpl>(lisp.get());
    lisp->context->SetLISPActive(true);
    scope.services.documents.list.push_back(lisp);
    scope.services.documents.active = lisp.get();
    // Counted afresh, because from here on the number must not grow, whichever dock is closed.
    const size_t asked = boxes.boxes.size();
    window.ShowCommandWindow(false);
    CHECK(boxes.boxes.size() == asked);
    CHECK(dock->isHidden());
    window.ShowPropertiesWindow(true);
    QDockWidget* properties = qobject_cast<QDockWidget*>(window.GetPropertiesDock());
    frameSettle([&] { return properties->isVisible(); });
    properties->close();
    CHECK(boxes.boxes.size() == asked);
    // The properties dock also reports its closing on the command line, only without asking first.
    CHECK(scope.services.written.back() == "\"Properties\" palette closed ");
    // The active document is a plain pointer, so it is cleared before the document leaves the
    // list.
    scope.services.documents.active = nullptr;
    scope.services.documents.list.pop_back();
}

TEST_CASE("a key typed in a floating dock reaches the main window, which is activated unless it is the layer manager" *
          kRunnerOnly)
{
    FrameScope scope;
    CKrMainWindowImpl window;
    struct Keys : QObject
    {
        QStringList seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                seen << static_cast<QKeyEvent*>(event)->text();
            return false;
        }
    } keys;
    window.installEventFilter(&keys);
    // Both names are held to the same delivery: the list must contain the letter once, so a key
    // that is lost fails as well as one that arrives twice.
    for (const char* name : {"Floating", "LayerManager"}) {
        CAPTURE(name);
        QWidget* widget = window.CreateDockWidget(new QWidget, Qt::LeftDockWidgetArea, Qt::AllDockWidgetAreas,
                                                  CKrString(QString::fromLatin1(name)),
                                                  CKrString(QString::fromLatin1(name)), 50, 50, -1, -1, -1, -1, false,
                                                  false, false, CKrString(), CKrString());
        auto* dock = qobject_cast<QDockWidget*>(widget);
        REQUIRE(dock);
        dock->setFloating(true);
        keys.seen.clear();
        QKeyEvent floating(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        // Sent to the dock itself, so the filter on the main window sees the key only if the dock
        // passes it on.
        QApplication::sendEvent(dock, &floating);
        CHECK(keys.seen == QStringList{QStringLiteral("b")});
    }
}

// Starts with the dock docked, then floats it and goes through shortcut overrides, the return of
// the focus and the autocomplete list. Activation is up to the window system, so every step that
// needs it waits and then checks.
TEST_CASE("the floating command window hands shortcuts and the focus back to the main window" * kRunnerOnly)
{
    FrameScope scope;
    Document* drawing = scope.services.documents.Add(QStringLiteral("a.dwg"));
    scope.services.documents.active = drawing;
    // Dynamic input on, with a tooltip that is not on the screen.
    const OdString variable("DYNMODE");
    const OdSysVarInfoPtr previous = odSysVarDictionary()->getInfo(variable);
    qint32 dynmode = 3;
    // The variable reads and writes the local dynmode by reference. The entry must therefore be
    // removed or replaced by the old one before that variable goes, which the restoring action
    // below does.
    odSysVarDictionary()->putInfo(
        variable, OdSysVarInfo::createObject(
                      variable, [&dynmode](OdDbDatabase*) { return OdResBuf::newRb(kRtShort, OdInt16(dynmode)); },
                      [&dynmode](OdDbDatabase*, const OdResBuf* v) { dynmode = v->getInt16(); }));
    CKrDynamicInputTracker::SetCreator([](CKrDocument*) { return std::make_unique<CKrDynamicInputTrackerStub>(); });
    // The cast relies on the creator set just before, which makes nothing but this stub.
    auto* tooltip = static_cast<CKrDynamicInputTrackerStub*>(CKrDynamicInputTracker::CreateFor(drawing));
    REQUIRE(tooltip);
    tooltip->shown = false;
    tooltip->takes = false;
    // Runs on every way out, including a failed REQUIRE. It is declared before the window, so the
    // window is destroyed first and the tracker, the variable and the active document last.
    const auto restore = gsl::finally([&] {
        CKrDynamicInputTracker::DestroyFor(drawing);
        CKrDynamicInputTracker::SetCreator(nullptr);
        if (previous)
            odSysVarDictionary()->putInfo(variable, previous);
        else
            odSysVarDictionary()->remove(variable);
        scope.services.documents.active = nullptr;
    });

    CKrMainWindowImpl window;
    window.resize(900, 600);
    window.show();
    window.SetUIReady();
    QDockWidget* dock = window.GetCommandWindowDock();
    REQUIRE(dock);
    dock->show();
    frameSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed() && dock->isVisible(); });
    struct Overrides : QObject
    {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen += event->type() == QEvent::ShortcutOverride ? 1 : 0;
            return false;
        }
    } overrides;
    window.installEventFilter(&overrides);
    // Reports whether the window really became active within the waiting time, so that callers can
    // require it.
    const auto activate = [&](QWidget* which) {
        which->activateWindow();
        frameSettle([&] { return QApplication::activeWindow() == which; });
        return QApplication::activeWindow() == which;
    };

    // The dock's own handling of an override (Qt itself passes an override
    // that nobody accepts on to the parents of a docked dock).
    const auto dockOverride = [dock] {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // Calling event() directly avoids the application's delivery, which would pass the
        // override on to the parents and blur the result. The cast is needed because event() is
        // public in QObject but protected in QDockWidget.
        static_cast<QObject*>(dock)->event(&override);
    };
    // Docked, the dock keeps its shortcut overrides.
    dockOverride();
    CHECK(overrides.seen == 0);

    dock->setFloating(true);
    dock->show();
    frameSettle([&] { return dock->isWindow() && dock->windowHandle() && dock->windowHandle()->isExposed(); });
    REQUIRE(dock->isWindow());

    // Floating, the override goes to the main window, which becomes active.
    REQUIRE(activate(dock));
    dockOverride();
    CHECK(overrides.seen == 1);
    frameSettle([&] { return QApplication::activeWindow() == &window; });
    CHECK(QApplication::activeWindow() == &window);

    // Leaving the floating window, or releasing a button on its frame,
    // gives the focus back unless something is typed on its line.
    CKrCommandLine* line = window.GetCommandWindow()->GetCommandLine();
    // Typed text decides: with "LI" on the line, leaving keeps the focus in the floating window,
    // while an empty line gives it back.
    struct Row
    {
        const char* name;
        QEvent::Type type;
        const char* typed;
        bool returned;
    };
    const Row rows[] = {
        {"leave, nothing typed", QEvent::Leave, "", true},
        {"leave with typed text", QEvent::Leave, "LI", false},
        {"a button released on the frame", QEvent::NonClientAreaMouseButtonRelease, "", true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        line->SetInputText(CKrString(row.typed), false);
        // Set anew for each row, since a returned focus sets it to false and the next row could
        // then not show any change.
        tooltip->focusExternal = true;
        REQUIRE(activate(dock));
        QEvent event(row.type);
        QApplication::sendEvent(dock, &event);
        // For a row that keeps the focus the condition holds at once, so pending events are run
        // once and no five seconds are lost waiting for something that must not happen.
        frameSettle([&] { return !row.returned || QApplication::activeWindow() == &window; });
        CHECK((QApplication::activeWindow() == &window) == row.returned);
        CHECK(tooltip->focusExternal == !row.returned);
    }
    line->SetInputText(CKrString(), false);

    // A press on the floating command window's frame puts the autocomplete
    // list away.
    QTemporaryDir folder;
    QFile aliases(folder.path() + QStringLiteral("/alias.xml"));
    REQUIRE(aliases.open(QIODevice::WriteOnly));
    // A single alias with an unusual start, so that typing "qz" finds something whatever commands
    // the program has.
    aliases.write("<aliases><record alias='qzone'/></aliases>");
    aliases.close();
    // The list of names is shared by the whole program: emptied before loading and again at the
    // end, so the alias does not reach other cases.
    CKrCommandNameList::Instance().Reset();
    CKrCommandNameList::Instance().Load(folder.path());
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("qz"));
    CKrAutocompleteHandler* handler = CKrAutocompleteHandler::instance();
    // There may be no handler before something has been typed; the null is passed on, and the
    // REQUIRE below stops the case.
    CKrAutocompleteContainer* container = handler ? handler->getContainer() : nullptr;
    REQUIRE(container);
    CHECK(container->isListVisible());
    QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to the dock and not to the command line, as a press on the window's frame would be.
    QApplication::sendEvent(dock, &press);
    CHECK_FALSE(container->isListVisible());
    // So does a dock that goes out of sight.
    QTest::keyClicks(line, QStringLiteral("o"));
    REQUIRE(container->isListVisible());
    dock->hide();
    CHECK_FALSE(container->isListVisible());
    line->SetInputText(CKrString(), false);
    CKrCommandNameList::Instance().Reset();
    window.removeEventFilter(&overrides);
}

namespace {
// The part of the window's grab that the widget covers.
QImage framePart(const QImage& grab, QWidget* window, QWidget* widget)
{
    // The rectangle is in the window's logical pixels and the image is cut in its own, so the two
    // agree at a device pixel ratio of 1.
    return grab.copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}
} // namespace

// Takes three pictures of one window: before closing, with the command window closed, and after
// Ctrl+9. Positions are checked on the widgets and contents on the pictures, so a dock that stands
// in its place but stays blank fails too.
TEST_CASE("the main window on the screen: menu bar on top, command window at the bottom, properties on the right, "
          "the same again after closing and Ctrl+9" *
          KrRunnerOnly{"the running program's own main window and docks stand where this case's window is grabbed"})
{
    FrameScope scope;
    BoxScope boxes;
    boxes.answer = QMessageBox::Yes;
    // Chooses the classic menu bar, which the positions below expect at the top edge.
    scope.services.host.setDEBUGMODE(0x40000000);
    scope.services.host.setCOLORTHEME(0);
    Document* drawing = scope.services.documents.Add(QStringLiteral("a.dwg"));
    scope.services.documents.active = drawing;
    CKrMainWindowImpl window;
    REQUIRE(scope.services.GetColorTheme() == 0);
    auto* menuBar = qobject_cast<QMenuBar*>(window.GetMenuBar());
    REQUIRE(menuBar);
    menuBar->addMenu(QStringLiteral("File"));
    menuBar->addMenu(QStringLiteral("Edit"));
    menuBar->addMenu(QStringLiteral("View"));
    window.resize(1000, 700);
    window.show();
    window.SetUIReady();
    QDockWidget* command = window.GetCommandWindowDock();
    auto* properties = qobject_cast<QDockWidget*>(window.GetPropertiesDock());
    REQUIRE(command);
    REQUIRE(properties);
    command->show();
    window.ShowPropertiesWindow(true);
    frameSettle([&] {
        return window.windowHandle() && window.windowHandle()->isExposed() && command->isVisible() &&
               properties->isVisible();
    });
    QApplication::setActiveWindow(&window);
    frameSettle([] { return false; });

    const QImage before = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb back = window.palette().color(QPalette::Window).rgb();
    // Counts both lighter and darker pixels as ink, since the docks may draw on grounds of
    // different brightness.
    const auto isInk = [back](QRgb p) { return std::abs(qGray(p) - qGray(back)) > 60; };

    // Where a person sees each part.
    const QRect menuRect(menuBar->mapTo(&window, QPoint(0, 0)), menuBar->size());
    // Kept for later: it cuts the command window's place out of the picture taken while the dock
    // is hidden, and it is what the reopened dock is compared with.
    const QRect commandRect(command->mapTo(&window, QPoint(0, 0)), command->size());
    const QRect propertiesRect(properties->mapTo(&window, QPoint(0, 0)), properties->size());
    CHECK(menuRect.top() <= 2);
    CHECK(menuRect.width() >= window.width() - 4);
    CHECK(window.dockWidgetArea(command) == Qt::BottomDockWidgetArea);
    CHECK(commandRect.top() > window.height() / 2);
    CHECK(commandRect.left() <= 4);
    // The right end is the last pixel inside, so at a width of 1000 it may lie at 995 or beyond, a
    // margin of four pixels.
    CHECK(commandRect.right() >= window.width() - 5);
    CHECK(window.dockWidgetArea(properties) == Qt::RightDockWidgetArea);
    CHECK(propertiesRect.right() >= window.width() - 5);
    CHECK(propertiesRect.left() > window.width() / 2);
    // The command window spans the full width, so the properties dock has to end above it and does
    // not reach the lower right corner.
    CHECK(propertiesRect.bottom() < commandRect.top());
    CHECK(propertiesRect.top() > menuRect.bottom());

    // Each part shows what the widget draws on its own: the menus' names,
    // the properties' text, the command window's title and lines.
    struct Part
    {
        const char* what;
        QWidget* widget;
    };
    for (const Part& part : {Part{"menu bar", menuBar}, Part{"properties", properties}, Part{"command", command}}) {
        CAPTURE(part.what);
        // Cuts the part out of the picture of the whole window, while the next line lets the
        // widget draw by itself. Something lying over the dock would be in the first picture only.
        const QImage shown = framePart(before, &window, part.widget);
        const QImage alone = part.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto there = KrInkShare(alone, shown, isInk);
        CHECK(there.first > 20);
        CHECK(there.second > 0.9);
    }

    // Closed with Yes, then Ctrl+9: the same picture again.
    window.ShowCommandWindow(false);
    REQUIRE(boxes.boxes.size() == 1);
    frameSettle([&] { return command->isHidden(); });
    CHECK(command->isHidden());
    const QImage closed = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A counter-check: if the closed window still matched the old picture here, the comparison
    // could not tell an open dock from a closed one.
    CHECK(KrInkShare(framePart(before, &window, command), closed.copy(commandRect), isInk).second < 0.9);
    QTest::keyClick(&window, Qt::Key_9, Qt::ControlModifier);
    frameSettle([&] { return command->isVisible(); });
    REQUIRE(command->isVisible());
    frameSettle([] { return false; });
    const QImage after = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pictures are compared place by place, so a window of another size would make the shares
    // below meaningless.
    REQUIRE(after.size() == before.size());
    CHECK(QRect(command->mapTo(&window, QPoint(0, 0)), command->size()) == commandRect);
    const auto forth = KrInkShare(before, after, isInk);
    // Both directions are needed: the first finds what was lost by closing and reopening, this one
    // finds what has been added.
    const auto back2 = KrInkShare(after, before, isInk);
    // Makes sure that there was something to compare, since two nearly blank pictures would agree
    // as well.
    CHECK(forth.first > 100);
    CHECK(forth.second > 0.97);
    CHECK(back2.second > 0.97);
}
