// The frame's command-window state and the active drawing's scroll bars,
// docks around UI objects, the properties window's custom widgets, the
// current image transform, the icons of the window's docks, the style's
// usage record, and the top-level mode's status bar in the command window.
#include "KrCIP.h"
#include "KrCommandWindow.h"
#include "KrCustomImageTransform.h"
#include "KrCustomPropertiesWidgets.h"
#include "KrDockWidgetImpl.h"
#include "KrInkShare.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrPropertiesWindow.h"
#include "KrStatusBar.h"
#include "KrUIDockWidget.h"
#include "KrUtils.h"
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QResource>
#include <QScrollBar>
#include <QWindow>
#include <doctest/doctest.h>
#include <functional>
#include <memory>

namespace {
using namespace KrMainWindowEventsWorld;

// Pumps the event loop until done() holds or five seconds have passed, then runs ten more rounds
// for the events which that change posts in turn. A timeout is not reported, so a caller has to
// check its condition again afterwards, as the cases here do.
void uiDocksSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A drawing window with its own two scroll bars.
struct ScrollWindow : CKrDocumentWindow
{
    void ShowScrollBars(bool) override {}
    void ShowSheetTabs(bool) override {}
    QWidget* GetHorizontalScrollBarWidget() const override { return horizontal.get(); }
    QWidget* GetVerticalScrollBarWidget() const override { return vertical.get(); }
    // The bars have no Qt parent and belong to these pointers. The getters hand out raw addresses,
    // which stay valid while the ScrollWindow lives.
    std::unique_ptr<QScrollBar> horizontal = std::make_unique<QScrollBar>(Qt::Horizontal);
    std::unique_ptr<QScrollBar> vertical = std::make_unique<QScrollBar>(Qt::Vertical);
};

struct ScrollDocument : Document
{
    using Document::Document;
    CKrDocumentWindow* GetDocumentWindow() const override { return window; }
    // Not owned. It stays null until a case sets it, and that null is the state of a drawing
    // without a window.
    CKrDocumentWindow* window = nullptr;
};

// The color theme the services keep.
struct ThemeServices : Services
{
    int GetColorTheme() const override { return theme; }
    // Keeps the value so that a case can read back which theme the main window settled on after
    // the COLORTHEME variable was set.
    void SetColorTheme(int value) override { theme = value; }
    int theme = 0;
};

// Puts its own services in place for its lifetime. Declare it before a main window, so that the
// window is destroyed while these services are still registered.
struct ThemeScope
{
    ThemeServices services;
    // Read by the member initializer, which runs before the constructor body registers the new
    // services. Read any later, it would hold the scope's own services and the destructor would
    // restore nothing.
    CKrSystemServices* previous = GetKrSystemServices();
    ThemeScope() { SetKrSystemServices(&services); }
    ~ThemeScope() { SetKrSystemServices(previous); }
};

// The drawings' windows shown each in its own window: every dock of the
// main window is then a tool window.
struct TopLevelManager : QObject, CKrDocumentWindowManager
{
    // The parent is the main window, so Qt deletes the manager with it at the latest.
    explicit TopLevelManager(QObject* parent) : QObject(parent) {}
    bool IsTopLevelMode() const override { return true; }
    QList<QWidget*> GetTopLevelWindows() const override { return {}; }
};

struct TopLevelScope
{
    TopLevelScope()
    {
        // The maker has to be registered before the main window is constructed, because the window
        // is asked for its mode right after construction. The destructor takes the maker away
        // again, so later cases get the ordinary mode.
        SetKrDocumentWindowManagerMaker(
            [](QMainWindow* window, bool) -> CKrDocumentWindowManager* { return new TopLevelManager(window); });
    }
    ~TopLevelScope() { SetKrDocumentWindowManagerMaker(nullptr); }
};
} // namespace

TEST_CASE("the frame answers the command window's state and the active drawing's scroll bars" * kRunnerOnly)
{
    Scope scope;
    CKrMainWindowImpl window;
    KrCommandWindowState state;
    state.lines = 99;
    // The same value comes back here and after the window is shown, so a hidden command window is
    // an answer and not a failure. The state itself tells the two apart through its visible field.
    REQUIRE(window.GetCommandWindowState(state) == 5100);
    // Not shown yet; no second window.
    CHECK_FALSE(state.visible);
    CHECK_FALSE(state.secondVisible);
    CHECK(state.secondLines == -1);
    window.resize(900, 600);
    window.show();
    window.SetUIReady();
    window.ShowCommandWindow(true);
    // Becoming visible can take several rounds of events, so the second query waits for it. The
    // same state object is filled again, which shows that visible is rewritten and not left at its
    // earlier false.
    uiDocksSettle([&] { return window.GetCommandWindow()->isVisible(); });
    REQUIRE(window.GetCommandWindowState(state) == 5100);
    CHECK(state.visible);
    CHECK_FALSE(state.secondVisible);

    // Scroll bars: none without an active drawing or without its window.
    CHECK(window.GetHorizontalScrollBar() == nullptr);
    CHECK(window.GetVerticalScrollBar() == nullptr);
    auto drawing = std::make_shared<ScrollDocument>(QStringLiteral("a.dwg"));
    scope.services.documents.list.push_back(drawing);
    scope.services.documents.active = drawing.get();
    // There is an active drawing now, but its window pointer is still null. The getter has to test
    // both steps before it asks for a bar.
    CHECK(window.GetHorizontalScrollBar() == nullptr);
    ScrollWindow drawingWindow;
    drawing->window = &drawingWindow;
    CHECK(window.GetHorizontalScrollBar() == drawingWindow.horizontal.get());
    CHECK(window.GetVerticalScrollBar() == drawingWindow.vertical.get());
    // Another drawing becomes the active one: its bars.
    auto other = std::make_shared<ScrollDocument>(QStringLiteral("b.dwg"));
    ScrollWindow otherWindow;
    other->window = &otherWindow;
    scope.services.documents.list.push_back(other);
    // The bars are looked up through the active document at the time of the call. A pointer kept
    // from the first drawing would fail the next check.
    scope.services.documents.active = other.get();
    CHECK(window.GetVerticalScrollBar() == otherWindow.vertical.get());
}

TEST_CASE("docks around UI objects: the object's widget is the content, the dock object's handle the dock" *
          kRunnerOnly)
{
    Scope scope;
    CKrMainWindowImpl window;
    // Without an object there is not even a dock object, and the result is null. Further down, an
    // object whose handle is no widget gives a dock object with a null handle, so callers have two
    // different outcomes to test.
    CHECK(window.CreateUIDockWidget(nullptr, Qt::RightDockWidgetArea, Qt::AllDockWidgetAreas, CKrString("T"),
                                    CKrString("UIPanel"), -1, -1, -1, -1, -1, -1, false, false, false, CKrString(),
                                    CKrString()) == nullptr);

    auto* content = new QLabel(QStringLiteral("panel"));
    CKrUIHandleObject object(content);
    // The caller owns the returned dock object. The QDockWidget behind its handle is a separate
    // thing that stands in the main window, and the label becomes its content.
    std::unique_ptr<CKrUIDockWidget> dock(window.CreateUIDockWidget(
        &object, Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, CKrString("Panel"),
        CKrString("UIPanel"), 100, 50, -1, -1, -1, -1, false, false, false, CKrString(), CKrString()));
    REQUIRE(dock);
    CHECK(dock->GetArea() == Qt::LeftDockWidgetArea);
    auto* dockWidget = qobject_cast<QDockWidget*>(dock->GetHandle());
    REQUIRE(dockWidget);
    CHECK(dockWidget->objectName() == QStringLiteral("UIPanel"));
    CHECK(dockWidget->windowTitle() == QStringLiteral("Panel"));
    CHECK(window.dockWidgetArea(dockWidget) == Qt::LeftDockWidgetArea);
    CKrDockWidgetImpl* face = window.GetDockWidgetOf(dockWidget);
    REQUIRE(face);
    CHECK(face->GetContentWidget() == content);

    // A handle that is no widget is no content: no dock for a new name.
    QObject notAWidget;
    CKrUIHandleObject plain(&notAWidget);
    std::unique_ptr<CKrUIDockWidget> none(window.CreateUIDockWidget(
        &plain, Qt::RightDockWidgetArea, Qt::AllDockWidgetAreas, CKrString("None"), CKrString("NoPanel"), -1, -1,
        -1, -1, -1, -1, false, false, false, CKrString(), CKrString()));
    REQUIRE(none);
    CHECK(none->GetHandle() == nullptr);
    // The requested area is still reported although no dock was made, so the area alone does not
    // prove that a dock exists. Test the handle for that.
    CHECK(none->GetArea() == Qt::RightDockWidgetArea);

    // Removed through the dock object: out of the window, the content out
    // of the dock, neither deleted.
    const int docks = window.GetDockWidgets().size();
    window.RemoveUIDockWidget(dock.get());
    // After the removal neither widget has a parent, so the case must delete both. If
    // RemoveUIDockWidget deleted one of them itself, these pointers would delete it a second time.
    std::unique_ptr<QWidget> removedDock(dockWidget);
    std::unique_ptr<QWidget> removedContent(content);
    CHECK(window.GetDockWidgets().size() == docks - 1);
    CHECK(content->parent() == nullptr);
    CHECK(dockWidget->parent() == nullptr);
    window.RemoveUIDockWidget(nullptr);
    // Null and an object that stands for no dock are both ignored. The count stays at docks - 1,
    // the value left by the one real removal.
    window.RemoveUIDockWidget(&plain);
    CHECK(window.GetDockWidgets().size() == docks - 1);
}

TEST_CASE("while the window lives other modules' widgets reach its properties window and the current image "
          "transform is kept")
{
    // Both registrations are read before the window exists, since constructing it replaces the
    // properties widget manager. They are compared again once the inner block has destroyed the
    // window.
    CKrCustomPropertiesWidgetManager* before = GetCustomPropertiesWidgetManager();
    CKrCustomImageTransformHelper* transformsBefore = GetCustomImageTransformHelper();
    auto widget = std::make_unique<QLabel>(QStringLiteral("extra"));
    {
        CKrMainWindowImpl window;
        auto* properties = qobject_cast<CKrPropertiesWindow*>(window.GetPropertiesWindow());
        REQUIRE(properties);
        CKrCustomPropertiesWidgetManager* manager = GetCustomPropertiesWidgetManager();
        REQUIRE(manager);
        CHECK(manager != before);
        manager->AddCustomWidget(widget.get());
        // Adding the same widget twice and adding null leave a single entry in the list, so
        // callers need not keep track of what they have added.
        manager->AddCustomWidget(widget.get());
        manager->AddCustomWidget(nullptr);
        CHECK(properties->GetCustomWidgets() == QList<QWidget*>{widget.get()});
        CHECK(widget->parent() == properties);
        // The widget has to leave before the window goes. As a child of the properties window it
        // would be deleted along with it, and the unique_ptr of the case would then delete it
        // again.
        manager->RemoveCustomWidget(widget.get());
        CHECK(properties->GetCustomWidgets().isEmpty());
        CHECK(widget->parent() == nullptr);

        CKrCustomImageTransformHelper* transforms = GetCustomImageTransformHelper();
        REQUIRE(transforms);
        CHECK(transforms->GetCurrentTransform() == nullptr);
        int marker = 0;
        auto* transform = reinterpret_cast<CKrImageTransform*>(&marker); // only compared
        transforms->SetCurrentTransform(transform);
        CHECK(transforms->GetCurrentTransform() == transform);
        // Setting the current transform also makes it the active one, and clearing it resets the
        // active one to null.
        CHECK(transforms->GetActiveTransform() == transform);
        transforms->ClearCurrentTransform();
        CHECK(transforms->GetActiveTransform() == nullptr);
    }
    // Gone with the window: the registrations from before come back.
    CHECK(GetCustomPropertiesWidgetManager() == before);
    CHECK(GetCustomImageTransformHelper() == transformsBefore);
}

TEST_CASE("the docks' icons are the program's pictures for the scheme in force; the style is recorded once" *
          kRunnerOnly)
{
    // The icon paths point into these resources, so they are registered before the first window is
    // made. The same path is unregistered at the end of the case.
    const bool resources = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    REQUIRE(resources);
    ThemeScope scope;
    CKrCIPLocalService usage;
    CKrCIP* previousUsage = GetKrCIP();
    // Registered before the window is constructed, because the style is recorded during
    // construction. The earlier service is put back at the end, before the local one goes out of
    // scope.
    SetKrCIP(&usage);
    scope.services.host.setCOLORTHEME(0);
    {
        CKrMainWindowImpl window;
        REQUIRE(scope.services.theme == 0);
        struct Case
        {
            QWidget* dock;
            const char* icon;
        };
        const Case cases[] = {
            {window.GetPropertiesDock(), ":/images/svg_icons/light/command/properties.svg"},
            {window.GetCommandWindowDock(), ":/images/svg_icons/light/command/command_prompt.svg"},
            {window.GetToolMatrixDock(), ":/images/svg_icons/light/matrixtoolbar/tool_matrix.svg"}};
        for (const Case& c : cases) {
            CAPTURE(c.icon);
            CKrDockWidgetImpl* dock = window.GetDockWidgetOf(c.dock);
            REQUIRE(dock);
            CHECK(dock->GetIconFileName() == QLatin1String(c.icon));
        }
        // The comparison covers the whole list: one event with one Style pair and a count of 1. A
        // second record made while the docks fetch their icons would fail it.
        const std::vector<CKrCIPEvent> expected{
            {CKrString("UserInterface"), {{CKrString("Style"), CKrString("LIGHT")}}, 1}};
        CHECK(usage.Events() == expected);
    }

    // The dark scheme's pictures; a window's icon may be a small picture;
    // nothing for a name without a picture or another kind of window.
    scope.services.theme = 3;
    // The folder carries its own trailing slash, and an empty path means that no picture was
    // found. The two help rows differ in the window type alone: type 1 finds the small picture,
    // type 0 finds nothing.
    struct PathCase
    {
        const char* name;
        const char* folder;
        int windowType;
        const char* path;
    };
    const PathCase paths[] = {
        {"properties", "command/", 1, ":/images/svg_icons/dark/command/properties.svg"},
        {"tool_matrix", "matrixtoolbar/", 0, ":/images/svg_icons/dark/matrixtoolbar/tool_matrix.svg"},
        {"pin", "AutohidePalettes/", 0, ":/images/svg_icons/dark/AutohidePalettes/pin.svg"},
        {"help", "command/", 1, ":/images/small_icons/command/help.png"},
        {"help", "command/", 0, ""},
        {"properties", "command/", 2, ""},
        {"no_such_icon", "command/", 1, ""},
        {"", "command/", 1, ""}};
    for (const PathCase& c : paths) {
        CAPTURE(QString::fromLatin1(c.name));
        CAPTURE(c.windowType);
        CHECK(QString(CKrUtils::getIconPath(CKrString(c.name), CKrString(c.folder), CKrString(":/images"),
                                            c.windowType)) == QLatin1String(c.path));
    }
    // The dark scheme has no picture of it: the light scheme's is taken;
    // the light scheme falls back to none.
    QTemporaryDir root;
    // The temporary tree holds a light folder and no dark one. The file stays empty, which is
    // enough because getIconPath returns a path and the picture is not loaded here.
    REQUIRE(QDir().mkpath(root.filePath(QStringLiteral("svg_icons/light/x"))));
    QFile light(root.filePath(QStringLiteral("svg_icons/light/x/only_light.svg")));
    REQUIRE(light.open(QIODevice::WriteOnly));
    light.close();
    CHECK(QString(CKrUtils::getIconPath(CKrString("only_light"), CKrString("x/"), CKrString(root.path()), 0)) ==
          root.filePath(QStringLiteral("svg_icons/light/x/only_light.svg")));
    // The fallback goes one way. The pin picture was found above under the dark theme, but with
    // theme 0 the same name gives an empty path, while only_light was found from the dark side.
    scope.services.theme = 0;
    CHECK(QString(CKrUtils::getIconPath(CKrString("pin"), CKrString("AutohidePalettes/"), CKrString(":/images"), 0))
              .isEmpty());
    // Drops the first window's record, so that the list compared below holds what the second
    // window adds.
    usage.ClearEvents();
    scope.services.host.setCOLORTHEME(1);
    {
        CKrMainWindowImpl window;
        // Dark only where the resources offer the dark style.
        const char* style = scope.services.theme >= 2 ? "DARK" : "LIGHT";
        const std::vector<CKrCIPEvent> expected{
            {CKrString("UserInterface"), {{CKrString("Style"), CKrString(style)}}, 1}};
        CHECK(usage.Events() == expected);
    }
    SetKrCIP(previousUsage);
    QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
}

TEST_CASE("top-level mode on the screen: every dock is a tool window and the status bar sits at the bottom of the "
          "command window" *
          KrRunnerOnly{"the running program's own main window and docks stand where this case's window is grabbed"})
{
    Scope scope;
    // Has to stand before the main window, which takes its manager from the registered maker. The
    // REQUIRE below stops the case if the window came up in the ordinary mode.
    TopLevelScope topLevel;
    scope.services.host.setCOLORTHEME(0);
    CKrMainWindowImpl window;
    REQUIRE(window.IsTopLevelWindowsMode());
    // The bare area in the middle is no workspace.
    CHECK(window.GetWorkspaceHandle() == 0);
    for (CKrDockWidget* dock : window.GetDockWidgets()) {
        auto* tool = qobject_cast<CKrDockWidgetMac*>(static_cast<QWidget*>(dock->GetDockWidget()));
        CAPTURE(QString(dock->GetName()));
        REQUIRE(tool);
        CHECK(tool->windowFlags().testFlag(Qt::Tool));
    }
    // The command window's tool window (no QDockWidget in this mode).
    CKrDockWidgetMac* commandWindow = nullptr;
    for (CKrDockWidget* dock : window.GetDockWidgets())
        if (dock->GetName() == QLatin1String("commandwindow"))
            commandWindow = qobject_cast<CKrDockWidgetMac*>(static_cast<QWidget*>(dock->GetDockWidget()));
    REQUIRE(commandWindow);
    auto* bar = static_cast<CKrStatusBarImpl*>(window.GetStatusBarImpl());
    REQUIRE(bar);
    CHECK(window.GetStatusBar() == bar);
    CHECK(commandWindow->statusBar() == bar);
    CHECK(bar->window() == commandWindow);
    // The command window grew by the bar.
    CHECK(commandWindow->minimumHeight() > 18);
    // The minimum width is the larger of 344 and the bar's own hint. With a hint of 500 the window
    // may not become narrower than 500, with a hint of 200 not narrower than 344.
    CHECK(commandWindow->minimumWidth() >= std::max(344, bar->sizeHint().width()));

    window.resize(900, 500);
    window.show();
    window.SetUIReady();
    commandWindow->resize(std::max(commandWindow->minimumWidth(), 900), 220);
    commandWindow->show();
    bar->SetText(CKrString("Ready"), true);
    // The native window handle may not exist before the first show, so it is tested before
    // isExposed() is called on it.
    uiDocksSettle([&] {
        return commandWindow->windowHandle() && commandWindow->windowHandle()->isExposed() && bar->isVisible();
    });
    REQUIRE(bar->isVisible());
    // The bar stands across the bottom of the command window, below the
    // command lines, and shows what it draws on its own.
    const QRect barRect(bar->mapTo(commandWindow, QPoint(0, 0)), bar->size());
    // QRect::bottom() is top + height - 1, so in a window 220 high a flush bar ends at 219. The
    // check accepts 217 and more, which leaves room for a thin border.
    CHECK(barRect.bottom() >= commandWindow->height() - 3);
    CHECK(barRect.width() >= commandWindow->width() - 4);
    QWidget* lines = window.GetCommandWindow();
    CHECK(QRect(lines->mapTo(commandWindow, QPoint(0, 0)), lines->size()).bottom() < barRect.top());
    const QImage shown = commandWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP"))
        shown.save(QStringLiteral("/tmp/mw51_toplevel.png"));
    // The bar drawn by itself is the reference for the strip cut out of the window's picture. Both
    // have the same size because barRect is built from bar->size().
    const QImage alone = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb back = commandWindow->palette().color(QPalette::Window).rgb();
    // A pixel counts as ink when its grey value lies more than 60 away from the window background.
    // On a background of 240, values below 180 count, so slight shading does not.
    const auto isInk = [back](QRgb p) { return std::abs(qGray(p) - qGray(back)) > 60; };
    const auto there = KrInkShare(alone, shown.copy(barRect), isInk);
    CHECK(there.first > 20);
    CHECK(there.second > 0.9);
    // The main window itself has no status bar.
    CHECK(window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) == nullptr);
}
