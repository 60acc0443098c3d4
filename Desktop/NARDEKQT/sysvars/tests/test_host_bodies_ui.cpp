/*
 * Checks host variables whose reads or writes pass through the user interface: drawing tabs,
 * language, menu bar, highlighting, workspaces, palettes and recorder. Fake UI objects are
 * registered by free functions such as SetKrUIWorkspaces; they answer from fields that a test sets
 * and log the calls they receive. Each case builds a Fixture, adds the fakes it needs, calls the
 * host's setters and getters, then compares values with the event log, messages, undo records or
 * the fakes' own logs. The fakes must be unregistered before they are destroyed, because the
 * setters take plain pointers. Where a case has subcases, doctest reruns it from the top for each
 * one, so every subcase starts with a new Fixture.
 */
#include "KrHostBodiesTestSupport.h"
#include "KrUtils.h"
#include <doctest/doctest.h>

namespace KrHostBodiesTest {

namespace {
// Both kinds start as supported, so a test has to switch off only the one it is about.
struct Gate : CViReveroVaroGate
{
    bool dashed = true, colored = true;
    // Any type other than kKrHighlightColored gets the dashed answer.
    bool IsHighlightSupported(int type) const override { return type == kKrHighlightColored ? colored : dashed; }
};

// Registers its own gate for one scope. The destructor body runs before the member is destroyed,
// so the registered pointer is cleared while the gate still exists.
struct GateScope
{
    Gate gate;
    GateScope() { SetViReveroVaroGate(&gate); }
    ~GateScope() { SetViReveroVaroGate(nullptr); }
};

// Records only what a workspace switch does to it: dock states stored and menu-bar state written.
// The remaining overrides return the name, an empty value or a constant, or do nothing.
struct Workspace : CKrUIWorkspace
{
    CKrString name;
    int storedDocks = 0;
    // Counts writes, not changes: setting false over false leaves menuBar as it was but still adds
    // one. That is how the WSCURRENT test sees a write that alters nothing.
    int menuBarStates = 0;
    bool menuBar = false;
    explicit Workspace(const char* n) : name(QString::fromLatin1(n)) {}
    const CKrString& GetName() const override { return name; }
    void SetName(const CKrString&) override {}
    CKrString GetLocalName() const override { return name; }
    void SetLocalName(const CKrString&) override {}
    const CKrString& GetFileName() const override { return name; }
    void SetFileName(const CKrString&) override {}
    CKrString GetDescription() const override { return CKrString(); }
    void SetDescription(const CKrString&) override {}
    CKrUIMenuItemCollection* GetMenus() override { return nullptr; }
    CKrUIToolbarItemCollection* GetToolbars() override { return nullptr; }
    CKrUIToolbarItemCollection* GetSecondaryToolbars() override { return nullptr; }
    CKrUIRibbonTabCollection* GetRibbonTabs() override { return nullptr; }
    CKrUIRibbonQuickAccessBar* GetQuickAccessBar() const override { return nullptr; }
    CKrUIRibbonSystemMenuItem* GetSystemMenu() const override { return nullptr; }
    void SetQuickAccessBar(CKrUIRibbonQuickAccessBar*, const CKrString&) override {}
    void RemoveFile() override {}
    CKrUIDockableWindowCollection* GetDockableWindows() override { return nullptr; }
    bool IsStatusBarVisible() const override { return true; }
    void SetStatusBarVisible(bool) override {}
    bool GetMenuBarState() const override { return menuBar; }
    void UpdateAndStoreDockStates() override { ++storedDocks; }
    void SetMenuBarState(bool shown) override
    {
        ++menuBarStates;
        menuBar = shown;
    }
};

// Owns the workspaces and logs activations, updates and menu-bar notices in one list, so that a
// test can check their order as well as their number.
struct Workspaces : CKrUIWorkspaces
{
    std::vector<std::unique_ptr<Workspace>> all;
    // Points into the list above without owning. It stays valid because the list is filled once,
    // in the constructor, and the objects sit on the heap.
    Workspace* current = nullptr;
    QStringList calls;
    bool fullScreen = false;
    Workspaces()
    {
        // The last two names differ only in letter case, so a lookup that ignores case has two
        // candidates, at index 1 and index 2.
        for (const char* name : {"Drafting", "Modeling", "modeling"})
            all.push_back(std::make_unique<Workspace>(name));
        current = all.front().get();
        SetKrUIWorkspaces(this);
    }
    ~Workspaces() override { SetKrUIWorkspaces(nullptr); }
    CKrUIWorkspace* GetCurrentWorkspace() const override { return current; }
    QList<CKrUIWorkspace*> GetWorkspaces() const override
    {
        QList<CKrUIWorkspace*> list;
        for (const auto& w : all)
            list << w.get();
        return list;
    }
    void ActivateWorkspace(CKrUIWorkspace* w) override
    {
        calls << QStringLiteral("activate ") + w->GetName();
        // The cast holds because GetWorkspaces hands out nothing but Workspace objects.
        current = static_cast<Workspace*>(w);
    }
    // The flag is written as a digit: PostUpdate(false) is logged as "update 0".
    void PostUpdate(bool full) override { calls << QStringLiteral("update %1").arg(full); }
    void OnMenuBarChanged() override { calls << QStringLiteral("menu bar"); }
    bool IsFullScreen() const override { return fullScreen; }
};

// A dock widget whose windows are plain objects with a "visible" property,
// as widgets have.
struct Dock : CKrDockWidget
{
    CKrString name;
    std::unique_ptr<QObject> dock = std::make_unique<QObject>();
    // Borrowed from the caller, unlike the dock object, and null when the dock hosts nothing.
    QObject* content = nullptr;
    Dock(const char* n, bool shown, QObject* hosted = nullptr) : name(QString::fromLatin1(n)), content(hosted)
    {
        // A plain QObject has no such property, so this creates a dynamic one. Tests later show or
        // hide the dock by setting it again.
        dock->setProperty("visible", shown);
    }
    CKrString GetName() const override { return name; }
    QObject* GetDockWidget() const override { return dock.get(); }
    QObject* GetContentWidget() const override { return content; }
};

// Serves docks in the order they were added, which matters where two share a name. Registration
// lasts from constructor to destructor, so a nested block is enough to test the states with and
// without a main window.
struct MainWindow : CKrMainWindowState
{
    std::vector<std::unique_ptr<Dock>> docks;
    // Neither object has a "visible" property until a test sets one; reading it before then gives
    // an invalid QVariant, which converts to false.
    QObject properties, command;
    bool ribbon = true;
    QStringList calls;
    MainWindow() { SetKrMainWindowState(this); }
    ~MainWindow() override { SetKrMainWindowState(nullptr); }
    // The returned reference survives later additions, since the vector moves only the pointers.
    // It ends when that dock is erased.
    Dock& add(const char* name, bool shown, QObject* hosted = nullptr)
    {
        docks.push_back(std::make_unique<Dock>(name, shown, hosted));
        return *docks.back();
    }
    QList<CKrDockWidget*> GetDockWidgets() const override
    {
        QList<CKrDockWidget*> list;
        for (const auto& d : docks)
            list << d.get();
        return list;
    }
    // The getter is const but must return a mutable QObject, hence the cast; the same goes for the
    // command window.
    QObject* GetPropertiesWindow() const override { return const_cast<QObject*>(&properties); }
    QObject* GetCommandWindow() const override { return const_cast<QObject*>(&command); }
    bool HasRibbonMenuBarControls() const override { return ribbon; }
    void SetSystemMenuBarVisible(bool visible) override { calls << QStringLiteral("system menu %1").arg(visible); }
    void SetMenuBarActionText(const QString& text) override { calls << text; }
};
} // namespace

TEST_CASE("SDI and FILETABSTATE keep the drawing tabs off in single-document mode" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    const auto undo = f.open();
    // The subcases look for the step from 1 to 0 and back, so a start at 0 would make them
    // meaningless.
    REQUIRE(host.getFILETABSTATE() == 1);

    SUBCASE("SDI on with one drawing: FILETABSTATE goes to 0 first, with its own events and undo")
    {
        host.setSDI(true);
        CHECK(f.log.events == QStringList{"will FILETABSTATE", "changed FILETABSTATE", "will SDI", "changed SDI"});
        // One undo record for each of the two variables changed by the single set.
        CHECK(undo->records.size() == 2);
        CHECK(host.getFILETABSTATE() == 0);

        // Tabs cannot be switched on while SDI is on: the text, and a refusal.
        f.log.events.clear();
        CHECK(refusal([&] { host.setFILETABSTATE(1); }) == "FILETABSTATE");
        CHECK(f.services.messages == QStringList{"Value not supported when SDI = 1"});
        CHECK(f.log.events.isEmpty());
        // Writing the value it already has is accepted under SDI and logs nothing: the log is not
        // cleared after this line, yet the next check finds only the events of the SDI switch.
        host.setFILETABSTATE(0);

        // Off again: SDI first, then FILETABSTATE back to 1.
        host.setSDI(false);
        CHECK(f.log.events == QStringList{"will SDI", "changed SDI", "will FILETABSTATE", "changed FILETABSTATE"});
        CHECK(host.getFILETABSTATE() == 1);
    }
    SUBCASE("SDI on with two drawings is refused and stores nothing")
    {
        // The second drawing is what makes the refusal apply; the first came from the open at the
        // top of the case.
        f.open();
        CHECK(refusal([&] { host.setSDI(true); }) == "SDI");
        CHECK(f.services.messages ==
              QStringList{"The SDI variable cannot be reset unless there is only one drawing open."});
        CHECK_FALSE(host.getSDI());
        CHECK(host.getFILETABSTATE() == 1);
        // An empty log shows that the drawing count is checked before FILETABSTATE is touched and
        // before any "will" event goes out.
        CHECK(f.log.events.isEmpty());
    }
    SUBCASE("FILETABSTATE outside 0..1 is refused with SDI off")
    {
        CHECK(refusal([&] { host.setFILETABSTATE(2); }) == "FILETABSTATE");
        CHECK(refusal([&] { host.setFILETABSTATE(-1); }) == "FILETABSTATE");
        // The range refusal has no text, unlike the refusal of 1 while SDI is on.
        CHECK(f.services.messages.isEmpty());
    }
}

TEST_CASE("LANGUAGE takes only languages that the language manager knows" * kKrRunnerOnly)
{
    Fixture f;
    f.open();
    CKrHostAppServices& host = f.host();
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    // The manager is reached by reference and is not part of the fixture, so its table is saved
    // here and put back on the last line. A failed CHECK does not end the case, so the restore
    // still runs.
    const QList<CKrLanguageInfo> before = languages.GetLanguages();
    // Three ids for three outcomes: 2 is listed and in range, 30 is listed but above 24, and 7,
    // tried below, is in range but not listed.
    languages.SetLanguages({CKrLanguageInfo(0, CKrString(), CKrString("System"), CKrString()),
                            CKrLanguageInfo(2, CKrString("de"), CKrString("German"), CKrString()),
                            CKrLanguageInfo(30, CKrString("xx"), CKrString("Other"), CKrString())});

    host.setLANGUAGE(2);
    CHECK(host.getLANGUAGE() == 2);
    CHECK(f.log.events == QStringList{"will LANGUAGE", "changed LANGUAGE"});
    CHECK(refusal([&] { host.setLANGUAGE(7); }) == "LANGUAGE");
    CHECK(f.services.messages == QStringList{"Specified language: 7 is not supported."});
    // Known to the manager but outside 0..24: refused without a text.
    CHECK(refusal([&] { host.setLANGUAGE(30); }) == "LANGUAGE");
    CHECK(f.services.messages.size() == 1);
    CHECK(host.getLANGUAGE() == 2);
    // The current language set again holds even when the table lost it.
    languages.SetLanguages({});
    host.setLANGUAGE(2);
    CHECK(f.services.messages.size() == 1);
    languages.SetLanguages(before);
}

TEST_CASE("MENUBAR sets the ribbon's menu-bar controls on every set" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    MainWindow window;
    Workspaces ui;
    // The action text offers the opposite of the new state: with the bar shown it reads "Hide Menu
    // Bar", with 0 it reads "Show Menu Bar".
    host.setMENUBAR(1);
    CHECK(window.calls == QStringList{"system menu 1", "Hide Menu Bar"});
    CHECK(ui.calls == QStringList{"menu bar"});
    // Unchanged: no event, yet the controls are set again.
    f.log.events.clear();
    host.setMENUBAR(1);
    CHECK(f.log.events.isEmpty());
    CHECK(ui.calls.size() == 2);
    host.setMENUBAR(0);
    // Each set logs two window calls, so the two sets before this one fill indexes 0 to 3 and the
    // third starts at 4.
    CHECK(window.calls.mid(4) == QStringList{"system menu 0", "Show Menu Bar"});
    // Without the ribbon's controls the value is stored and nothing else.
    window.ribbon = false;
    window.calls.clear();
    host.setMENUBAR(1);
    CHECK(window.calls.isEmpty());
    CHECK(host.getMENUBAR() == 1);
    CHECK(refusal([&] { host.setMENUBAR(2); }) == "MENUBAR");
}

TEST_CASE("PRESELECTIONEFFECT and SELECTIONEFFECT end equal, unless the hardware cannot show the kind"
          * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    const auto undo = f.open();
    // Registered before the first set below, so those writes already meet a gate that supports
    // both kinds.
    GateScope gate;
    // Bring both variables to a known 0, then empty the log and the undo records so that the
    // subcases count only their own changes.
    host.setPRESELECTIONEFFECT(0);
    host.setSELECTIONEFFECT(0);
    f.log.events.clear();
    undo->records.clear();

    SUBCASE("supported: the partner follows, with its own events")
    {
        host.setPRESELECTIONEFFECT(1);
        CHECK(f.log.events == QStringList{"will PRESELECTIONEFFECT", "changed PRESELECTIONEFFECT",
                                          "will SELECTIONEFFECT", "changed SELECTIONEFFECT"});
        CHECK(undo->records.size() == 2);
        CHECK(host.getSELECTIONEFFECT() == 1);
        // The kit's own copy follows the variable.
        CHECK(host.OdDbHostAppServices2::getSELECTIONEFFECT() == 1);
    }
    SUBCASE("coloured highlighting unsupported: the text, success, nothing changes")
    {
        gate.gate.colored = false;
        // Not wrapped in refusal: the setter returns normally although the value stays at 0.
        host.setPRESELECTIONEFFECT(1);
        CHECK(f.services.messages == QStringList{"Colored entity highlighting is not supported by detected hardware."});
        CHECK(host.getPRESELECTIONEFFECT() == 0);
        CHECK(host.getSELECTIONEFFECT() == 0);
        CHECK(f.log.events.isEmpty());
    }
    SUBCASE("a value outside 0..1 is refused before the hardware is asked")
    {
        // With this kind off, asking the gate about it could produce a text. The empty message
        // list below shows that 2 fails the range check first.
        gate.gate.dashed = false;
        CHECK(refusal([&] { host.setSELECTIONEFFECT(2); }) == "SELECTIONEFFECT");
        CHECK(f.services.messages.isEmpty());
    }
}

TEST_CASE("WSCURRENT switches workspaces by name, letter case ignored" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    Workspaces ui;
    CHECK(host.getWSCURRENT() == "Drafting");

    // The current name in other letters: no switch, no events.
    host.setWSCURRENT(OdString("DRAFTING"));
    CHECK(ui.calls.isEmpty());
    CHECK(f.log.events.isEmpty());

    // An unknown name and an empty one are both refused before anything is activated, so the call
    // log stays empty.
    CHECK(refusal([&] { host.setWSCURRENT(OdString("Nowhere")); }) == "WSCURRENT");
    CHECK(refusal([&] { host.setWSCURRENT(OdString()); }) == "WSCURRENT");
    CHECK(ui.calls.isEmpty());

    // The first of two names that differ in letter case; the leaving
    // workspace keeps its menu-bar state only with the preference on.
    f.profile->user.SetAutoSaveOnSwitchingWorksapces(true);
    host.setWSCURRENT(OdString("MODELING"));
    CHECK(ui.current == ui.all[1].get());
    // Activation comes before the update, and the update is asked for with false, not as a full
    // one.
    CHECK(ui.calls == QStringList{"activate Modeling", "update 0"});
    CHECK(f.log.events == QStringList{"will WSCURRENT", "changed WSCURRENT"});
    CHECK(ui.all[0]->storedDocks == 1);
    CHECK(ui.all[0]->menuBarStates == 1);

    f.profile->user.SetAutoSaveOnSwitchingWorksapces(false);
    host.setWSCURRENT(OdString("Drafting"));
    // Dock states are stored on leaving whatever the preference says; only the menu-bar write
    // depends on it. Here "Modeling" is left with the preference off, giving one store and no
    // menu-bar write.
    CHECK(ui.all[1]->storedDocks == 1);
    CHECK(ui.all[1]->menuBarStates == 0);
}

TEST_CASE("WSCURRENT without a UI manager reads empty and refuses every name" * kKrRunnerOnly)
{
    Fixture f;
    CHECK(f.host().getWSCURRENT().isEmpty());
    // "Drafting" is a name that the fake manager would offer, so the refusal comes from the absent
    // manager and not from the name.
    CHECK(refusal([&] { f.host().setWSCURRENT(OdString("Drafting")); }) == "WSCURRENT");
}

TEST_CASE("palette and window states read the main window's docks" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    // With no main window registered these states read 0 instead of failing.
    CHECK(host.getTPSTATE() == 0);
    CHECK(host.getOPMSTATE() == 0);
    CHECK(host.getLAYERMANAGERSTATE() == 0);
    {
        MainWindow window;
        // Two names that differ in case, the first hidden and the second shown. TPSTATE reads 1,
        // so the search ignores case and does not stop at the hidden one.
        window.add("Tools Palette", false);
        window.add("tools palette", true);
        CHECK(host.getTPSTATE() == 1);
        CHECK(host.getADCSTATE() == 0);

        // OPMSTATE: no dock 0; dock shown and window hidden 2; both shown 1.
        CHECK(host.getOPMSTATE() == 0);
        Dock& properties = window.add("Properties", true, &window.properties);
        window.properties.setProperty("visible", false);
        CHECK(host.getOPMSTATE() == 2);
        window.properties.setProperty("visible", true);
        CHECK(host.getOPMSTATE() == 1);
        // The hosted window still says visible here; a hidden dock gives 0 all the same.
        properties.dock->setProperty("visible", false);
        CHECK(host.getOPMSTATE() == 0);

        // No dock is added for the command window: CLISTATE follows the window's own property.
        window.command.setProperty("visible", true);
        CHECK(host.getCLISTATE() == 1);

        // The first "LayerManager" dock is remembered, shown or not, until
        // it goes.
        window.add("LayerManager", false);
        window.add("LayerManager", true);
        CHECK(host.getLAYERMANAGERSTATE() == 0);
        // The docks are now two palettes, Properties and two LayerManagers, so end() - 2 is the
        // hidden LayerManager. Destroying it makes the host look again and find the shown one.
        window.docks.erase(window.docks.end() - 2);
        CHECK(host.getLAYERMANAGERSTATE() == 1);
    }
    // The window and its docks are gone, so the remembered LayerManager dock must not be used any
    // more.
    CHECK(host.getTPSTATE() == 0);
    CHECK(host.getCLISTATE() == 0);
    CHECK(host.getLAYERMANAGERSTATE() == 0);
}

TEST_CASE("the clean-screen, viewport and recorder states" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    struct Recorder : CKrActionRecorderState
    {
        // Separate flags, so that a test can set both at once and see which one wins.
        bool recording = false, playing = false;
        bool IsRecording() const override { return recording; }
        bool IsPlaying() const override { return playing; }
    };
    // Ignores the document it is given, so a 0 read before a drawing is open comes from the host
    // and not from these answers.
    struct States : CKrDocumentStates
    {
        Recorder recorder;
        const CKrActionRecorderState* GetActionRecorder(const CKrDocument*) const override { return &recorder; }
        bool IsViewportMaximized(const CKrDocument*) const override { return true; }
        bool GetActiveViewSize(const CKrDocument*, OdGePoint2d& size) const override
        {
            size = OdGePoint2d(800.0, 600.0);
            return true;
        }
    } states;
    SetKrDocumentStates(&states);
    states.recorder.recording = true;
    CHECK(host.getACTRECORDERSTATE() == 0); // no active drawing
    CHECK(host.getVPMAXIMIZEDSTATE() == 0);
    f.open();
    CHECK(host.getACTRECORDERSTATE() == 1);
    states.recorder.playing = true;
    // Recording wins when both flags are set; 2 appears only once recording is off and playing
    // remains.
    CHECK(host.getACTRECORDERSTATE() == 1);
    states.recorder.recording = false;
    CHECK(host.getACTRECORDERSTATE() == 2);
    CHECK(host.getVPMAXIMIZEDSTATE() == 1);
    CHECK(host.getSCREENSIZE() == OdGePoint2d(800.0, 600.0));
    // Cleared by hand because this local struct, unlike the other fakes, has no destructor that
    // unregisters it.
    SetKrDocumentStates(nullptr);

    Workspaces ui;
    CHECK(host.getCLEANSCREENSTATE() == 0);
    // Changed on the fake directly, with no notice to the host, so the state has to be read from
    // the manager at each call.
    ui.fullScreen = true;
    CHECK(host.getCLEANSCREENSTATE() == 1);
}

} // namespace KrHostBodiesTest
