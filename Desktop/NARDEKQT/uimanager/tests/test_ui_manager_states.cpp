// The UI manager's document and no-document states, the current workspace,
// the clean screen, the deferred reload and the layouts and tool-matrix
// state it keeps in the profile's settings.
#include "KrDebugSettings.h"
#include "KrLogger.h"
#include "KrMainFrameStub.h"
#include "KrSettingsImpl.h"
#include "KrTestSupport.h"
#include "KrToolBars.h"
#include "KrUIFilesTestWorld.h"
#include "KrVariableSources.h"
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QElapsedTimer>
#include <QToolBar>
#include <doctest/doctest.h>
#include <functional>
#include <optional>
#include <set>

namespace {
// A status bar that keeps whether its toggle buttons are enabled.
class UIStatesStatusBar : public CKrStatusBar
{
public:
    void BeginProgress(const CKrString&) override {}
    void EndProgress() override {}
    void SetProgress(double) override {}
    void EnableButtons(bool enable) override { buttons = enable ? 1 : 0; }
    // Holds -1 until the first EnableButtons call, then 0 or 1, so a check against 0 also proves
    // that the call was made.
    int buttons = -1;
};

// The main window of a case: a QMainWindow that is its own frame.
class UIStatesWindow : public QMainWindow, public CKrMainFrameStub
{
public:
    QWidget* GetWidget() override { return this; }
    CKrStatusBar* GetStatusBar() override { return &statusBar; }
    bool IsProcessingFullScreen() const override { return processing; }
    // The flag is only stored. The clean-screen case reads what the manager put here and also sets
    // the field itself to play a window that is busy with a switch of its own.
    void SetProcessingFullScreen(bool on) override { processing = on; }
    // Sizes are appended and not overwritten, so the list gives the number of fits as well as
    // their sizes.
    void UpdateQuickAccessBarGeometry(const QSize& size) override { fitted << size; }
    QMdiArea* GetMdiArea() const override { return mdi; }
    CKrDocumentWindowManager* GetDocumentWindowManager() const override { return windowManager; }
    // Both pointers stay null except in the tab control case, which lends the window objects of
    // its own. Nothing here deletes them.
    QMdiArea* mdi = nullptr;
    CKrDocumentWindowManager* windowManager = nullptr;
    UIStatesStatusBar statusBar;
    QList<QSize> fitted;
    bool processing = false;
    bool event(QEvent* e) override
    {
        // A posted update request arrives here through the event loop. The counter rises for each
        // delivery, even when DoUpdate then finds nothing to do, so it measures how many events
        // were posted and not how many reloads ran.
        if (int(e->type()) == CKrUI::kUpdateEvent) {
            ++updates;
            // The manager is looked up when the event arrives and not kept by the window, so a
            // world that has renewed its manager in the meantime still reaches the one in service.
            // Without a manager the event is counted and used up.
            if (CKrUI* ui = GetKrSystemServices()->GetUI())
                ui->DoUpdate();
            return true;
        }
        return QMainWindow::event(e);
    }
    int updates = 0;
};

// A dock of the window as the kernel sees it.
class UIStatesDock : public CKrDockWidget
{
public:
    // The pointer is borrowed: the QDockWidget is a child of the main window, which deletes it.
    // This object must therefore not be used after the window is gone.
    explicit UIStatesDock(QDockWidget* dock) : m_dock(dock) {}
    CKrString GetName() const override { return CKrString(m_dock->objectName()); }
    QObject* GetDockWidget() const override { return m_dock; }
    QObject* GetContentWidget() const override { return m_dock->widget(); }
    void SetAutohideDisabled(bool disabled) override { autohideDisabled = disabled ? 1 : 0; }
    // Starts at -1, so a dock that was never told can be distinguished from one told false (0) or
    // true (1).
    int autohideDisabled = -1;

private:
    QDockWidget* m_dock;
};

// Offers the window's docks and nothing else: no properties window, no command window, no ribbon
// controls. The list holds borrowed pointers to the objects in UIStatesWorld::dockFaces, and
// UIStatesLayout reaches the docks through it as well.
class UIStatesWindowState : public CKrMainWindowState
{
public:
    QList<CKrDockWidget*> GetDockWidgets() const override { return docks; }
    QObject* GetPropertiesWindow() const override { return nullptr; }
    QObject* GetCommandWindow() const override { return nullptr; }
    bool HasRibbonMenuBarControls() const override { return false; }
    void SetSystemMenuBarVisible(bool) override {}
    void SetMenuBarActionText(const QString&) override {}
    QList<CKrDockWidget*> docks;
};

// Notes the two notifications as words in one list, so a single comparison checks their number and
// their order.
class UIStatesReactor : public CKrUIReactor
{
public:
    void OnInterfaceAboutToReload() override { told << QStringLiteral("about"); }
    void OnInterfaceReloaded() override { told << QStringLiteral("reloaded"); }
    QStringList told;
};

// A case with files, a main window with three docks and a toolbar, and the
// profile's settings in a file of the case.
struct UIStatesWorld : UIFilesWorld
{
    // Members are destroyed in reverse order, so the dock faces and the settings go before the
    // window whose docks they refer to. The base class, which holds the manager, goes last.
    UIStatesWindow window;
    UIStatesWindowState windowState;
    // Read in the member initializer, before the constructor body replaces the global state.
    // Reading it later would save this world's own state as the previous one.
    CKrMainWindowState* previousState = GetKrMainWindowState();
    std::unique_ptr<CKrSettingsImpl> settings;
    QList<QDockWidget*> docks;
    std::vector<std::unique_ptr<UIStatesDock>> dockFaces;

    UIStatesWorld()
    {
        services.frame = &window;
        SetKrMainWindowState(&windowState);
        settings = std::make_unique<CKrSettingsImpl>(0, CKrString(path(QStringLiteral("user/profile.xml"))), 0);
        // The services get a plain pointer while the unique_ptr above keeps the ownership, so the
        // settings live exactly as long as the world.
        services.profiles.settings = settings.get();
        // The cases rely on this order: docks[1] is "Properties" and docks[2] is "ToolPalettes",
        // and visibleDocks() reports names in the same sequence.
        for (const char* name : {"commandwindow", "Properties", "ToolPalettes"}) {
            auto* dock = new QDockWidget(&window);
            dock->setObjectName(QLatin1String(name));
            dock->setWidget(new QWidget(dock));
            window.addDockWidget(Qt::BottomDockWidgetArea, dock);
            docks << dock;
            dockFaces.push_back(std::make_unique<UIStatesDock>(dock));
            // The faces are held by unique_ptr, so this raw pointer stays good when the vector
            // grows and moves its elements.
            windowState.docks << dockFaces.back().get();
        }
        window.addToolBar(new QToolBar(QStringLiteral("Draw"), &window));
        // A child widget counts as visible only while its window is shown, so without this
        // visibleDocks() would be empty.
        window.show();
    }
    ~UIStatesWorld()
    {
        // The manager belongs to the base class and outlives this class's members. Clearing its
        // interface here lets it let go while the window, the docks and the settings still exist.
        if (ui)
            ui->ClearInterface();
        // Puts the global back, or a later case would find a pointer to a destroyed member.
        SetKrMainWindowState(previousState);
        services.frame = nullptr;
    }
    // A main file with a toolbar, a workspace "WS" showing its menu.
    CKrUIImpl& load(const QString& toolbars = QStringLiteral("<toolbar UID='TB1' name='Draw'/>"))
    {
        QByteArray main = groupXml(QStringLiteral("MAIN"), QStringLiteral("{00000000-0000-4000-8000-0000000000a1}"),
                                   QStringLiteral("<menu UID='M1' name='Edit'/>"));
        // Swaps the group's empty toolbars element for a filled one. With the default argument the
        // file then holds <toolbars><toolbar UID='TB1' name='Draw'/></toolbars>.
        main.replace("<toolbars/>", ("<toolbars>" + toolbars + "</toolbars>").toUtf8());
        profile.locations.menuFile = CKrString(write(QStringLiteral("ui/main.xml"), main));
        // The workspace names its menu by the pair of group identifier and menu UID. Both must
        // match the main file written above, here the group ending in a1 and M1, or the reference
        // would point at nothing.
        write(QStringLiteral("ws/WS.xml"), workspaceXml(QStringLiteral("WS"), {{QStringLiteral("{00000000-0000-4000-8000-0000000000a1}"), QStringLiteral("M1")}}));
        profile.locations.workspaces = KrPathList{CKrString(path(QStringLiteral("ws")))};
        profile.workspaceName = CKrString("WS");
        // The new manager is made and loaded only after the files are written and the profile
        // names them, since loading works from those locations.
        CKrUIImpl& manager = renew();
        manager.LoadInterface();
        // Takes in toolbars that exist in the window once loading is done, among them the "Draw"
        // bar the constructor added.
        for (QToolBar* bar : window.findChildren<QToolBar*>())
            manager.RegisterToolBar(bar);
        return manager;
    }
    // Searches the main group by UID and returns nullptr when there is no match. The main group
    // itself must be loaded, because it is used without a check.
    CKrUIToolbarItem* toolbar(CKrUIImpl& manager, const char* uid)
    {
        CKrUIToolbarItemCollection* toolbars = manager.GetMainGroup()->GetToolbars();
        // A missing collection ends the loop before its first step, so it gives the same nullptr
        // as an unknown UID.
        for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
            if (toolbars->GetAt(i)->GetUID() == QLatin1String(uid))
                return toolbars->GetAt(i);
        return nullptr;
    }
    // The names come in creation order, so the cases can compare the result with a fixed list and
    // need no sorting.
    QStringList visibleDocks() const
    {
        QStringList names;
        for (QDockWidget* dock : docks)
            if (dock->isVisible())
                names << dock->objectName();
        return names;
    }
};
// A layout record that keeps the docks' own records (the main window's
// module, which has the program's record, is not linked here); a case may
// look at the window each time a layout is restored.
class UIStatesLayout : public CKrMainWindowLayout
{
public:
    explicit UIStatesLayout(int kind) : m_kind(kind) {}
    // One hook is shared by the layouts of both kinds, and the kind passed tells them apart. It
    // may capture a case's locals, so the case must empty it before those locals go.
    static inline std::function<void(int kind, int parts)> restored;
    int GetKind() const override { return m_kind; }
    bool Restore(QWidget*, int parts, CKrDockWidget* onlyDock) override
    {
        // Called before a dock is touched and whatever parts are asked for, so the case sees the
        // window as it was when the restore began.
        if (restored)
            restored(m_kind, parts);
        // A dock without a record is left as it stands, and onlyDock narrows the work to a single
        // dock. With nothing saved yet, a restore therefore changes no dock and still returns
        // true.
        if (parts & kDockWidgets)
            for (CKrDockWidget* dock : GetKrMainWindowState()->GetDockWidgets())
                if (DockWidgetData* record = FindDockWidgetData(dock->GetName()))
                    if (!onlyDock || onlyDock == dock)
                        dock->SetData(*record);
        return true;
    }
    void Save(QWidget*, int parts, bool) override
    {
        // Replaces the record of each dock the window has now and leaves records under other names
        // in place.
        if (parts & kDockWidgets)
            for (CKrDockWidget* dock : GetKrMainWindowState()->GetDockWidgets())
                m_docks[QString(dock->GetName()).toLower()] = dock->GetData();
    }
    void LoadFromWorkspace(int parts, bool) override
    {
        // Only forgets what was saved. A restore that follows finds no records and leaves the
        // docks alone until the next Save.
        if (parts & kDockWidgets)
            m_docks.clear();
    }
    DockWidgetData* FindDockWidgetData(const CKrString& name) override
    {
        // The key is lower-cased just as in Save, so "ToolPalettes" and "toolpalettes" find the
        // same record. The pointer leads into the map and is good until LoadFromWorkspace clears
        // it.
        const auto found = m_docks.find(QString(name).toLower());
        return found == m_docks.end() ? nullptr : &found->second;
    }
    ToolBarData* GetToolBarData(const CKrString&, bool) override { return nullptr; }
    int GetDockWidgetCount() const override { return int(m_docks.size()); }
    bool IsGeometryEmpty() const override { return m_geometry.isEmpty(); }
    const QByteArray& GetGeometry() const override { return m_geometry; }
    void SetGeometry(const QByteArray& geometry) override { m_geometry = geometry; }
    int GetScreenIndex() const override { return -1; }
    void LoadSettings(CKrSettings&, int, CKrString) override {}
    // Nothing reaches the settings, so the records last only as long as this layout object.
    void SaveSettings(CKrSettings&, int) override {}

private:
    int m_kind;
    std::map<QString, DockWidgetData> m_docks;
    QByteArray m_geometry;
};

// The UI manager's trace lines written while it lives (the "uilogs"
// channel, switched on meanwhile).
class UIStatesTrace
{
public:
    // The former value is read before the body switches the channel on, so the destructor can
    // restore it.
    UIStatesTrace() : m_before(CKrDebugSettings::Get(CKrString("logui")))
    {
        CKrDebugSettings::Set(CKrString("logui"), CKrString("enabled"));
        // Remembers how many lines the log already has. With 40 lines at this point and 52 later,
        // lines() returns the last 12.
        m_skip = all().size();
    }
    ~UIStatesTrace() { CKrDebugSettings::Set(CKrString("logui"), m_before); }
    // The file is read again on each call, so lines written since the previous call are included.
    QStringList lines() const { return all().mid(m_skip); }
    // Whether the lines hold the texts in this order (others between).
    bool inOrder(const QStringList& texts) const
    {
        const QStringList written = lines();
        int at = 0;
        for (const QString& text : texts) {
            while (at < written.size() && !written[at].contains(text))
                ++at;
            // Steps past the matched line, so two equal texts need two separate lines. For the
            // texts A, B and the lines x, A, y, B the index goes 0, 1, 2, 3, 4 and the result is
            // true; for the lines B, A it reaches 2 after A and B is not found.
            if (at++ >= written.size())
                return false;
        }
        return true;
    }

private:
    static QStringList all()
    {
        QFile log(GetNewLogger().logFilePath(CKrString("uilogs.log")));
        // A log that cannot be opened counts as empty, so the skip count is 0 when no file exists
        // yet.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // Empty pieces are dropped, including the one after the final line break, so the counts
        // are of lines with text.
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    CKrString m_before;
    int m_skip = 0;
};

// Runs the event loop for the time.
void uiStatesWait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // A single processEvents call can return as soon as nothing is pending, so the loop keeps
    // calling it until the time has passed. Timers that fall due in the meantime get to fire.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

// The state number runs -1 (unset), 0 (no document), 1 (document), then 0 and 1 twice more as
// documents go and come. The calls in between that repeat a state or have nothing to cancel must
// leave it unchanged.
TEST_CASE("states: unset, no-document and document; the workspace in force; the layout of the state" *
          kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    REQUIRE(ui.GetCurrentWorkspace());
    REQUIRE(ui.GetStartupWorkspace());
    CHECK(ui.GetNoDocumentState() == -1);
    // An argument that is neither 0 nor 1 selects the layout of the present state: layout 1 while
    // the state is unset, layout 0 once the no-document state is entered. The addresses are
    // compared because the call returns a reference.
    CHECK(&ui.GetMainWindowLayout(5) == &ui.GetMainWindowLayout(1));
    CHECK(ui.GetMenus() == ui.GetCurrentWorkspace()->GetMenus());

    ui.SetNoDocumentState(true, false);
    CHECK(ui.GetNoDocumentState() == 0);
    CHECK(ui.IsInNoDocumentState());
    // Auto-hide is held off on every dock while no document is open.
    for (const auto& dock : world.dockFaces)
        CHECK(dock->autohideDisabled);
    CHECK(&ui.GetMainWindowLayout(5) == &ui.GetMainWindowLayout(0));
    // The start-up menu's workspace is in force although a current one exists.
    CHECK(ui.GetMenus() == ui.GetStartupWorkspace()->GetMenus());
    CHECK(ui.GetToolbars() == ui.GetStartupWorkspace()->GetToolbars());
    ui.SetNoDocumentState(true, false); // the same state again: nothing
    CHECK(ui.GetNoDocumentState() == 0);

    // A document comes: the document state with the current workspace.
    auto shared = std::make_shared<UIModelDocument>();
    // The manager is given the plain object, but the services' document list further down takes
    // the shared pointer, so both are kept.
    UIModelDocument& document = *shared;
    ui.DocumentCreated(&document);
    CHECK(ui.GetNoDocumentState() == 1);
    CHECK(ui.GetMenus() == ui.GetCurrentWorkspace()->GetMenus());
    for (const auto& dock : world.dockFaces)
        CHECK_FALSE(dock->autohideDisabled);
    ui.DocumentCreated(&document); // already there: nothing
    CHECK(ui.GetNoDocumentState() == 1);

    // The last one goes: the document layout is recorded (the docks shown
    // then come back with the next document).
    world.docks[2]->hide();
    QApplication::processEvents();
    ui.DocumentDestroyed(&document, CKrString());
    CHECK(ui.GetNoDocumentState() == 0);
    ui.DocumentCreated(&document);
    CHECK(ui.GetNoDocumentState() == 1);

    // A creation cancelled with one document left goes back to the
    // no-document state; with none it does nothing.
    world.services.documents.documents.push_back(shared);
    // With one document listed, the cancelled one is taken to be the last, and the state goes from
    // 1 to 0.
    ui.DocumentCreateCanceled(&document);
    CHECK(ui.GetNoDocumentState() == 0);
    world.services.documents.documents.clear();
    // Returns to state 1 with the list empty, so that the next cancellation would have a switch to
    // make and its staying at 1 means something.
    ui.SetNoDocumentState(false, false);
    ui.DocumentCreateCanceled(&document);
    CHECK(ui.GetNoDocumentState() == 1);
}

TEST_CASE("states: a new document after the last one closed gets the docks as they were" * kKrRunnerOnly)
{
    // The factory is set before the world exists, so the layouts its manager uses are
    // UIStatesLayout objects.
    SetKrMainWindowLayoutFactory(
        [](int kind) -> std::unique_ptr<CKrMainWindowLayout> { return std::make_unique<UIStatesLayout>(kind); });
    {
        UIStatesWorld world;
        CKrUIImpl& ui = world.load();
        ui.SetNoDocumentState(true, false);
        auto document = std::make_shared<UIModelDocument>();
        ui.DocumentCreated(document.get());
        QApplication::processEvents();
        REQUIRE(world.visibleDocks().size() == 3);
        // Hidden while the drawing was open: the record of the last one's
        // close keeps it hidden.
        world.docks[1]->hide();
        // Saves the document layout while "Properties" is hidden, then enters the no-document
        // state.
        ui.DocumentDestroyed(document.get(), CKrString());
        REQUIRE(ui.GetNoDocumentState() == 0);
        // Makes the dock differ from its record. Only a restore of the document layout can hide it
        // again, which is what the final check looks for.
        world.docks[1]->show();
        ui.SetNoDocumentState(false, false);
        QApplication::processEvents();
        CHECK(world.visibleDocks() == QStringList({"commandwindow", "ToolPalettes"}));
    }
    // The inner block has ended the world by now, so the factory is taken away only after the
    // manager that used it is finished.
    SetKrMainWindowLayoutFactory(nullptr);
}

namespace {
// The drawing windows' manager of a case: its drawing tab control.
class UIStatesWindowManager : public CKrDocumentWindowManager
{
public:
    bool IsTopLevelMode() const override { return topLevel; }
    // Stays empty even when topLevel is set; that mode is conveyed by the flag alone.
    QList<QWidget*> GetTopLevelWindows() const override { return {}; }
    QWidget* GetDrawingTabControl() const override { return tabControl; }
    bool topLevel = false;
    QWidget* tabControl = nullptr;
};
} // namespace

TEST_CASE("states: the drawing tab control is hidden while a state's layout is applied and shown again after" *
          kKrRunnerOnly)
{
    struct Case
    {
        const char* name;
        bool shown;    // the tab control is shown before
        bool topLevel; // the drawings are in windows of their own
        // What each restore should see for a control that was shown before. The check also accepts
        // the starting state: a control hidden beforehand is expected hidden in either mode.
        bool hiddenWhileRestored;
        bool shownAfter;
    };
    SetKrMainWindowLayoutFactory(
        [](int kind) -> std::unique_ptr<CKrMainWindowLayout> { return std::make_unique<UIStatesLayout>(kind); });
    for (const Case c : {Case{"shown", true, false, true, true}, Case{"hidden before", false, false, true, false},
                         Case{"top-level windows", true, true, false, true}}) {
        CAPTURE(c.name);
        QMdiArea mdi;
        // Declared after its parent, so it is destroyed first and leaves the parent's child list.
        // In the opposite order the parent would try to delete an object on the stack.
        QWidget tabControl(&mdi);
        UIStatesWindowManager manager;
        manager.topLevel = c.topLevel;
        manager.tabControl = &tabControl;
        tabControl.setVisible(c.shown);
        // Every restore of either layout sees the control hidden (or, in
        // top-level mode, left alone).
        std::vector<bool> hidden;
        // Asks isHidden() and not isVisible(): the parent area is not shown by the case, so the
        // control could report itself invisible even when it was never hidden explicitly.
        UIStatesLayout::restored = [&](int, int) { hidden.push_back(tabControl.isHidden()); };
        struct Forget
        {
            // This object is declared after the locals the hook captures and before the world. The
            // hook therefore still works while the world is torn down and is dropped before the
            // captured locals go, also when a failed REQUIRE leaves the case early.
            ~Forget() { UIStatesLayout::restored = nullptr; }
        } forget;
        UIStatesWorld world;
        world.window.mdi = &mdi;
        world.window.windowManager = &manager;
        CKrUIImpl& ui = world.load();
        // Discards restores made during loading, so the first step is judged by its own switch
        // alone.
        hidden.clear();
        const auto check = [&](const char* step) {
            CAPTURE(step);
            CHECK_FALSE(hidden.empty());
            // The number of restores in a step is left open; at least one must happen, and they
            // must agree. For "shown" the expected value is true || false, so true; for "top-level
            // windows" it is false || false, so false.
            CHECK(hidden == std::vector<bool>(hidden.size(), c.hiddenWhileRestored || !c.shown));
            CHECK(tabControl.isHidden() == !c.shownAfter);
            // Empties the record for the next step, or restores from an earlier switch would be
            // counted again.
            hidden.clear();
        };
        ui.SetNoDocumentState(true, false);
        check("no drawing");
        auto document = std::make_shared<UIModelDocument>();
        ui.DocumentCreated(document.get());
        check("a drawing opened");
        ui.SetNoDocumentState(true, true);
        check("the last one closed");
        ui.SetNoDocumentState(false, false);
        check("a drawing activated");
    }
    SetKrMainWindowLayoutFactory(nullptr);
}

TEST_CASE("states: the drawing's status-bar buttons and the docks' auto-hide follow the state" * kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    // Gathers the values into a set, so {1} means that each dock was told to hold auto-hide off. A
    // dock left out would add -1, and docks that disagree would give {0, 1}.
    const auto autohide = [&world]() {
        std::set<int> states;
        for (const auto& dock : world.dockFaces)
            states.insert(dock->autohideDisabled);
        return states;
    };
    ui.SetNoDocumentState(true, false);
    CHECK(world.window.statusBar.buttons == 0);
    CHECK(autohide() == std::set<int>{1});
    auto document = std::make_shared<UIModelDocument>();
    ui.DocumentCreated(document.get());
    CHECK(world.window.statusBar.buttons == 1);
    CHECK(autohide() == std::set<int>{0});
    ui.SetNoDocumentState(true, false);
    CHECK(world.window.statusBar.buttons == 0);
    ui.SetNoDocumentState(false, false);
    CHECK(world.window.statusBar.buttons == 1);
    CHECK(autohide() == std::set<int>{0});
}

TEST_CASE("states: each switch fits the quick access bar to the window after the new ribbon, not without one" *
          kKrRunnerOnly)
{
    struct Case
    {
        const char* name;
        int debugMode;
        int fits; // per switch
    };
    for (const Case c : {Case{"ribbon", 0, 1}, Case{"menu bar (DEBUGMODE 0x40000000)", 0x40000000, 0}}) {
        CAPTURE(c.name);
        UIStatesWorld world;
        // Set before load(), so the manager is created and loaded with this mode in force.
        world.host.debugMode = c.debugMode;
        CKrUIImpl& ui = world.load();
        world.window.resize(900, 600);
        QApplication::processEvents();
        // The size is read back after the events have run, because the window system need not
        // grant exactly the size asked for.
        const QSize size = world.window.size();
        // Builds the expected list for the switches made since the start, as the window's list is
        // not cleared in between. Two switches give two sizes with the ribbon (2 * 1) and an empty
        // list with the menu bar (2 * 0).
        const auto fitsAfter = [&](int switches) {
            QList<QSize> fits;
            for (int i = 0; i < switches * c.fits; ++i)
                fits << size;
            return fits;
        };
        ui.SetNoDocumentState(true, false);
        CHECK(world.window.fitted == fitsAfter(1));
        auto document = std::make_shared<UIModelDocument>();
        ui.DocumentCreated(document.get());
        CHECK(world.window.fitted == fitsAfter(2));
        ui.DocumentCreated(document.get()); // no switch: no fit
        ui.SetNoDocumentState(false, true);
        // Still two: the document state was already in force, so neither call above made a switch.
        // The next two calls do, which makes four.
        CHECK(world.window.fitted == fitsAfter(2));
        ui.SetNoDocumentState(true, true);
        ui.SetNoDocumentState(false, true);
        CHECK(world.window.fitted == fitsAfter(4));
    }
}

TEST_CASE("states: nothing switches without a main window")
{
    // The plain files world is used because UIStatesWorld would supply a frame. The state must
    // then stay at -1 and not move to 0.
    UIFilesWorld world;
    world.ui->SetNoDocumentState(true, false);
    CHECK(world.ui->GetNoDocumentState() == -1);
    world.ui->PostUpdate(1); // the flags are set, no event is posted
    CHECK_FALSE(world.ui->IsUpToDate());
}

TEST_CASE("the current workspace: RIBBONSTATE follows its ribbon tabs, the profile keeps its name" * kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    CKrUIWorkspace* workspace = ui.GetCurrentWorkspace();
    REQUIRE(workspace);
    REQUIRE(workspace->GetRibbonTabs()->GetCount() == 0);
    // Starts from the opposite value, so the 0 read below must have been written by the call. The
    // profile's name is emptied for the same reason.
    world.host.setRIBBONSTATE(1);
    world.profile.workspaceName = CKrString();
    // Setting the workspace that is already current still updates the variable and the profile;
    // the case depends on this again after adding the tab.
    ui.SetCurrentWorkspace(workspace);
    CHECK(world.host.getRIBBONSTATE() == 0);
    CHECK(world.profile.workspaceName == QStringLiteral("WS"));

    // The workspace only shows the tab: the case, its maker, deletes it.
    CKrUIRibbonTab* tab = ui.CreateRibbonTab(CKrString("TAB1"));
    REQUIRE(workspace->GetRibbonTabs()->Add(tab));
    ui.SetCurrentWorkspace(workspace);
    CHECK(world.host.getRIBBONSTATE() == 1);
    // The tab is taken out before it is deleted, so the workspace is not left with a pointer to
    // it.
    CHECK(workspace->GetRibbonTabs()->Remove(tab));
    ui.DeleteItem(tab);
}

TEST_CASE("reload: posted requests give one update that saves, clears and loads" * kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    UIStatesReactor reactor;
    ui.AddUIReactor(&reactor);
    world.host.setMENUBAR(1);
    world.write(QStringLiteral("ws/Other.xml"), UIFilesWorld::workspaceXml(QStringLiteral("Other")));
    // A first reload makes the manager pick up the workspace file just written. Its notifications
    // and its event are wiped below, so the counts cover only the reload under test.
    ui.PostUpdate(1);
    QApplication::processEvents();
    REQUIRE(world.workspaceNames().contains(QStringLiteral("Other")));
    reactor.told.clear();
    world.window.updates = 0;

    // An optional lets the case start a fresh trace with emplace() and end it with reset() while
    // the world is still alive.
    std::optional<UIStatesTrace> trace(std::in_place);
    // The three requests are made before the event loop runs, so they must merge into a single
    // event even though their arguments differ.
    ui.PostUpdate(0);
    ui.PostUpdate(1);
    ui.PostUpdate(0);
    CHECK_FALSE(ui.IsUpToDate());
    // Removed through the manager (its file goes too): the save before the
    // reload does not bring it back.
    CKrUIWorkspace* other = ui.GetWorkspace(CKrString("Other"));
    REQUIRE(ui.RemoveWorkspace(other));
    // Once removed, the workspace belongs to the caller. The REQUIRE above keeps it from being
    // deleted while the manager still holds it.
    delete other;
    // Set to 1 again after the first reload, so the 0 checked below comes from the second one.
    world.host.setMENUBAR(1);
    QApplication::processEvents();
    CHECK(world.window.updates == 1);
    CHECK(reactor.told == QStringList({"about", "reloaded"}));
    // Saved, cleared and loaded, told around it, in that order.
    CHECK(trace->inOrder({"CKrUIImpl::DoUpdate started ", "CKrUIImpl::DoUpdate Fire_OnInterfaceAboutToReload() ",
                          "CKrUIImpl::DoUpdate SaveState( GetSettingsImpl() ) ", "CKrUIImpl::DoUpdate SaveInterface() ",
                          "CKrUIImpl::DoUpdate SaveToolBarLayout( GetSettingsImpl(), sUIFile ) ",
                          "CKrUIImpl::DoUpdate ClearInterface() ", "CKrUIImpl::DoUpdate LoadInterface() ",
                          "CKrUIImpl::DoUpdate ClearRibbon() ",
                          "CKrUIImpl::DoUpdate LoadToolBarLayout( GetSettingsImpl() ) ",
                          "CKrUIImpl::DoUpdate RestoreState() ", "CKrUIImpl::DoUpdate Fire_OnInterfaceReloaded() ",
                          "CKrUIImpl::DoUpdate ApplyWorkspaceSettings() ", "CKrUIImpl::DoUpdate updated succesfully "}));
    // inOrder() passes over extra lines and would accept a second run, so the number of starts is
    // counted separately.
    CHECK(trace->lines().filter(QStringLiteral("CKrUIImpl::DoUpdate started ")).size() == 1);
    CHECK(ui.IsUpToDate());
    CHECK(world.host.getMENUBAR() == 0);
    CHECK_FALSE(world.workspaceNames().contains(QStringLiteral("Other")));
    CHECK(ui.GetMainGroup());

    // Up to date: an event of its own does nothing but trace so.
    reactor.told.clear();
    // emplace() destroys the old trace first and then builds the new one, which skips the lines
    // logged so far.
    trace.emplace();
    QEvent update(QEvent::Type(CKrUI::kUpdateEvent));
    // Sent directly and without PostUpdate, so DoUpdate runs before the call returns and finds the
    // manager still marked up to date.
    QCoreApplication::sendEvent(&world.window, &update);
    CHECK(reactor.told.isEmpty());
    const QStringList traced = trace->lines();
    REQUIRE(traced.size() == 2);
    CHECK(traced[0].contains(QStringLiteral("CKrUIImpl::DoUpdate started ")));
    CHECK(traced[1].contains(QStringLiteral("CKrUIImpl::DoUpdate if ( m_bIsUpToDate ) failed ")));
    trace.reset();
    // The reactor is destroyed before the world, whose destructor still clears the interface. It
    // must be taken off here, or the manager would keep a pointer to a dead object.
    ui.RemoveUIReactor(&reactor);
}

TEST_CASE("reload: a save that fails keeps the customization loaded and the files as they were" * kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    CKrUIGroup* main = ui.GetMainGroup();
    REQUIRE(main);
    // Nobody can replace the main file: a folder stands in its place.
    const QString mainFile = world.profile.locations.menuFile;
    REQUIRE(QFile::remove(mainFile));
    // The file has to be removed first, since a folder cannot be created where a file of that name
    // exists.
    REQUIRE(QDir().mkpath(mainFile));
    ui.PostUpdate(1);
    QApplication::processEvents();
    // The same pointer shows that the group was neither cleared nor loaded anew: the failed save
    // stopped the reload before that step.
    CHECK(ui.GetMainGroup() == main);
    CHECK(ui.GetCurrentWorkspace());
    CHECK(QFileInfo(mainFile).isDir());
    // The request is used up although the save failed, so the reload is not left pending.
    CHECK(ui.IsUpToDate());
}

TEST_CASE("reload: a resource file registered once is registered again" * kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    const QString rcc = QStringLiteral(KR_PROGRAM_RESOURCES);
    REQUIRE(ui.RegisterResourceFile(CKrString(rcc)));
    // The reload clears the interface before it loads again, and clearing is the step that
    // releases the registered file.
    ui.PostUpdate(1);
    QApplication::processEvents();
    // The manager let go of it while clearing: registering is possible again.
    CHECK(ui.RegisterResourceFile(CKrString(rcc)));
}

TEST_CASE("clean screen: only the command window stays, toolbars hide, the window goes full screen" *
          kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    ui.SetNoDocumentState(false, false);
    QApplication::processEvents();
    CHECK(world.visibleDocks().size() == 3);
    // Kept for the last check, since leaving the clean screen must bring back the state the window
    // had before.
    const Qt::WindowStates before = world.window.windowState();

    ui.SetFullScreen(true);
    CHECK(ui.IsCleanScreen());
    CHECK(GetKrUIWorkspaces()->IsFullScreen());
    CHECK(world.visibleDocks() == QStringList({"commandwindow"}));
    for (QToolBar* bar : world.window.findChildren<QToolBar*>())
        CHECK_FALSE(bar->isVisible());
    CHECK(world.window.windowState().testFlag(Qt::WindowFullScreen));
    // In the clean screen the manager reports no toolbars and no ribbon tabs as null, while the
    // menus stay available. Code that asks for the first two must expect null.
    CHECK(ui.GetToolbars() == nullptr);
    CHECK(ui.GetRibbonTabs() == nullptr);
    CHECK(ui.GetMenus() != nullptr);

    // SaveState only traces meanwhile.
    const QByteArray geometry = ui.GetMainWindowLayout(1).GetGeometry();
    {
        UIStatesTrace trace;
        ui.SaveState(world.settings.get());
        const QStringList traced = trace.lines();
        REQUIRE(traced.size() == 1);
        CHECK(traced[0].contains(QStringLiteral("CKrUIImpl::SaveState if ( m_bCleanScreenState ) returned ")));
    }
    CHECK(ui.GetMainWindowLayout(1).GetGeometry() == geometry);

    // A second switch within the guard time is dropped; the window holds
    // the flag meanwhile (its own switches ask it).
    CHECK(world.window.processing);
    ui.SetFullScreen(false);
    CHECK(ui.IsCleanScreen());
    // Waits for the guard time, 150 milliseconds passed through KrUITimerModifier, with 100 more
    // to spare. The event loop must run meanwhile so that the window's flag can be cleared.
    uiStatesWait(KrUITimerModifier(150) + 100);
    CHECK_FALSE(world.window.processing);
    // While the window reports a switch of its own, none starts here.
    world.window.processing = true;
    ui.SetFullScreen(false);
    CHECK(ui.IsCleanScreen());
    world.window.processing = false;
    ui.SetFullScreen(false);
    CHECK_FALSE(ui.IsCleanScreen());
    CHECK(world.window.windowState() == before);
}

TEST_CASE("tool-matrix state: read defaults, the UID key, removal from the settings being written")
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load(QStringLiteral("<toolbar UID='TB1' name='Draw'/><toolbar UID='TB2' name='Modify'/>"));
    CKrUIToolbarItem* draw = world.toolbar(ui, "TB1");
    CKrUIToolbarItem* modify = world.toolbar(ui, "TB2");
    REQUIRE(draw);
    REQUIRE(modify);
    CKrSettings& settings = *world.settings;
    const CKrString drawGroup(QStringLiteral("preferences_matrixtoolbar/toolbars/TB1"));
    const CKrString modifyGroup(QStringLiteral("preferences_matrixtoolbar/toolbars/TB2"));
    // "index" not a number, no "visible": index 0, shown.
    settings.SetVariant(drawGroup, CKrString("index"), QVariant(QStringLiteral("x")));
    settings.SetIntValue(drawGroup, CKrString("expanded"), 1);
    // Put into the matrix by hand, so that loading settings without a group for it has something
    // to undo.
    modify->SetInToolMatrix(true);
    ui.LoadToolBarSettings(&settings);
    CHECK(draw->IsInToolMatrix());
    CHECK(draw->GetMatrixIndex() == 0);
    CHECK(draw->IsExpanded());
    CHECK(draw->IsVisibleInToolMatrix());
    CHECK_FALSE(modify->IsInToolMatrix()); // no group: out of the matrix

    // Another profile's store: the group of a toolbar that left the matrix
    // goes from the store being written, whatever the current one holds.
    CKrSettingsImpl other(0, CKrString(world.path(QStringLiteral("user/other.xml"))), 0);
    // An old entry for a toolbar that is no longer in the matrix. Saving must remove it from this
    // store although the profile's own settings never held it.
    other.SetIntValue(modifyGroup, CKrString("index"), 4);
    draw->SetMatrixIndex(3);
    draw->SetVisibleInToolMatrix(false);
    ui.SaveMatrixToolBarState(&other);
    CHECK_FALSE(other.ContainsGroup(modifyGroup));
    CHECK(other.GetValue<int>(drawGroup, CKrString("index")) == 3);
    CHECK(other.GetValue<int>(drawGroup, CKrString("visible")) == 0);
    // The value was not changed by the case after loading, so it shows that the state read from
    // one store is carried over into the other.
    CHECK(other.GetValue<int>(drawGroup, CKrString("expanded")) == 1);
    // No group keyed by the toolbar's name.
    CHECK_FALSE(other.ContainsGroup(CKrString(QStringLiteral("preferences_matrixtoolbar/toolbars/Draw"))));

    // A new UI manager reading that store finds the same state.
    CKrUIImpl& next = world.renew();
    next.LoadInterface();
    next.LoadToolBarSettings(&other);
    // The items are looked up again, since those found earlier belong to the former manager.
    CKrUIToolbarItem* again = world.toolbar(next, "TB1");
    REQUIRE(again);
    CHECK(again->IsInToolMatrix());
    CHECK(again->GetMatrixIndex() == 3);
    CHECK_FALSE(again->IsVisibleInToolMatrix());
    CHECK_FALSE(world.toolbar(next, "TB2")->IsInToolMatrix());
}

TEST_CASE("states: closing the last drawing writes the tool-matrix state into the profile's settings" *
          kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    CKrUIToolbarItem* draw = world.toolbar(ui, "TB1");
    REQUIRE(draw);
    // Entering state 0 first makes the document's arrival and its later departure two real
    // switches.
    ui.SetNoDocumentState(true, false);
    auto document = std::make_shared<UIModelDocument>();
    ui.DocumentCreated(document.get());
    // Docked into the matrix while the drawing was open.
    draw->SetInToolMatrix(true);
    draw->SetMatrixIndex(2);
    const CKrString group(QStringLiteral("preferences_matrixtoolbar/toolbars/TB1"));
    // Changing the toolbar alone writes nothing. This makes sure that the group found at the end
    // was written by the close.
    REQUIRE_FALSE(world.settings->ContainsGroup(group));
    ui.DocumentDestroyed(document.get(), CKrString());
    REQUIRE(ui.GetNoDocumentState() == 0);
    CHECK(world.settings->GetValue<int>(group, CKrString("index")) == 2);
}

TEST_CASE("ResetToolBarState sets MENUBAR to 0" * kKrRunnerOnly)
{
    UIStatesWorld world;
    CKrUIImpl& ui = world.load();
    // Set after load(), so only the reset can account for the 0.
    world.host.setMENUBAR(1);
    ui.ResetToolBarState();
    CHECK(world.host.getMENUBAR() == 0);
}
