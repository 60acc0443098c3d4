// The usage-data recorders against the local service: commands by origin,
// drawing tabs, errors of commands, add-ins and ribbon tabs; what each
// sends, once.
#include "KrApplications.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCIPRecorders.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace {
// Makes a local service the current one for the length of a test and puts the previous one back in
// the destructor, so the global pointer is restored even when a REQUIRE ends the test early.
struct ServiceScope
{
    CKrCIPLocalService service;
    // Initialised before the constructor's body runs, so it holds the pointer as it was before
    // SetKrCIP replaces it.
    CKrCIP* previous = GetKrCIP();
    ServiceScope() { SetKrCIP(&service); }
    ~ServiceScope() { SetKrCIP(previous); }
};

// Builds an expected event for comparison with what the service received. The pairs stay a list in
// the order given and a key may repeat, which the ribbon event needs; an empty list gives an event
// with just a name.
CKrCIPEvent usageEvent(const char* name, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    CKrCIPEvent event;
    event.name = CKrString(name);
    for (const auto& pair : pairs)
        event.pairs.emplace_back(CKrString(pair.first), CKrString(QString::fromUtf8(pair.second)));
    return event;
}

class UsageAppInfo : public CKrAppInfo
{
public:
    UsageAppInfo(const char* name, int type) : m_name(name), m_type(type) {}
    const CKrString& GetModulePath() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetName() const override { return m_name; }
    void SetLoadControls(int) override {}
    int GetLoadControls() const override { return 0; }
    void SetDescription(const CKrString&) override {}
    const CKrString& GetDescription() const override { return m_name; }
    void SetManaged(bool) override {}
    bool IsManaged() const override { return false; }
    void SetGroups(const QStringList&) override {}
    const QStringList& GetGroups() const override { return m_list; }
    void SetCommandValues(const QStringList&) override {}
    const QStringList& GetCommandValues() const override { return m_list; }
    void SetCommandNames(const QStringList&) override {}
    const QStringList& GetCommandNames() const override { return m_list; }
    bool IsLoaded() const override { return true; }
    int GetAppType() const override { return m_type; }

private:
    CKrString m_name;
    int m_type;
    QStringList m_list;
};
} // namespace

TEST_CASE("usage data of commands: counted per origin and command, sent once per collection")
{
    ServiceScope scope;
    CKrCIPCommandsOriginRecorder recorder;
    // The recorder is local, so it starts without counts and has to be registered by hand for
    // Collect to reach it.
    scope.service.RegisterRecorder(&recorder);
    // Three starts from the ribbon (a dot and the cancels dropped), one
    // typed.
    for (const char* macro : {"^C^C_LINE", "^C^C._LINE", "^C^C_LINE"})
        recorder.AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString(macro));
    recorder.AddCommand(CKrCIPCommandsOriginRecorder::kCommandLine, CKrString("_LINE"));
    scope.service.Collect();
    // The typed command was added last but comes first, as events go by ascending origin. The
    // three ribbon macros all clean to "_LINE" and so share one count of 3.
    const std::vector<CKrCIPEvent> expected = {
        usageEvent("CommandFromCommandLine", {{"Execute", "_LINE"}, {"Count", "1"}}),
        usageEvent("CommandFromRibbon", {{"Execute", "_LINE"}, {"Count", "3"}}),
    };
    CHECK(scope.service.Events() == expected);
    // A second collection in the run: nothing new, nothing sent again.
    scope.service.ClearEvents();
    scope.service.Collect();
    CHECK(scope.service.Events().empty());
    // The recorder is declared after the scope and is destroyed before it, so it has to leave the
    // service here or the service would be left with a pointer to a dead object.
    scope.service.UnregisterRecorder(&recorder);
}

TEST_CASE("usage data of drawings, errors, add-ins and ribbon tabs: what each reports, and nothing without a "
          "service" *
          KrRunnerOnly("the process's drawing-tabs and error recorders register with the first service they find, "
                       "which in the running program is its own"))
{
    // Without a service: no drawing-tabs or error recorder to update.
    {
        // This has to run before the first successful call below: the getters return null while
        // there is no service, and they still create and register their recorders once there is
        // one.
        CKrCIP* previous = GetKrCIP();
        SetKrCIP(nullptr);
        CHECK(GetDrawingTabsRecorder() == nullptr);
        CHECK(GetExceptionRecorder() == nullptr);
        SetKrCIP(previous);
    }
    ServiceScope scope;
    CKrCIPDrawingTabsRecorder* tabs = GetDrawingTabsRecorder();
    REQUIRE(tabs);
    CHECK(tabs == GetDrawingTabsRecorder());
    CHECK(scope.service.IsRegistered(tabs));
    // The report below expects 2 documents, so the later, smaller count does not lower the number
    // already noted.
    tabs->NoteDocuments(2);
    tabs->NoteDocuments(1);
    tabs->NoteLayouts(3);
    // Extents within the limits, then beyond them in one of the ways.
    tabs->NoteExtents(-100, -100, 5e8, 5e8);
    CHECK_FALSE(tabs->largeCoordinates);
    const struct
    {
        // The first four rows each put one coordinate at 2e9 in size. In the last no coordinate
        // goes beyond 6e8, but the width is 6e8 - (-6e8) = 1.2e9.
        double minX, minY, maxX, maxY;
    } large[] = {{0, 0, 2e9, 1}, {-2e9, 0, 0, 1}, {0, -2e9, 1, 0}, {0, 0, 1, 2e9}, {-6e8, 0, 6e8, 1}};
    for (const auto& e : large) {
        CAPTURE(e.minX);
        CAPTURE(e.maxY);
        // A fresh recorder for each row keeps a flag set by an earlier row from passing a later
        // one, and leaves the shared recorder at "No" for the report below.
        CKrCIPDrawingTabsRecorder local;
        local.NoteExtents(e.minX, e.minY, e.maxX, e.maxY);
        CHECK(local.largeCoordinates);
    }
    tabs->Report();
    CHECK(scope.service.Events() ==
          std::vector<CKrCIPEvent>{usageEvent(
              "Drawings", {{"Documents", "2"}, {"Layouts", "3"}, {"Large_Coordinates", "No"}})});
    scope.service.ClearEvents();

    // An error is sent at once.
    CKrCIPExceptionRecorder* errors = GetExceptionRecorder();
    REQUIRE(errors);
    // RecordException sends the event itself. The Report that follows adds nothing, which is why
    // exactly one event is expected.
    errors->RecordException(CKrString("LINE"), CKrString("Invalid input"));
    errors->Report();
    CHECK(scope.service.Events() ==
          std::vector<CKrCIPEvent>{usageEvent("Exception", {{"Name", "LINE"}, {"Description", "Invalid input"}})});
    scope.service.ClearEvents();

    // Add-ins joined in their order of loading; none: a bare event.
    CKrCIPPluginRecorder plugins;
    // This recorder is never registered, yet its event arrives: Report can be called directly,
    // without going through Collect.
    plugins.Report();
    CHECK(scope.service.Events() == std::vector<CKrCIPEvent>{usageEvent("Plugin", {})});
    scope.service.ClearEvents();
    UsageAppInfo first("Tools", 1), second("Lisp Kit", 2);
    plugins.AddPlugin(&first);
    // A null add-in is skipped and leaves no empty entry between the joined names or types.
    plugins.AddPlugin(nullptr);
    plugins.AddPlugin(&second);
    plugins.Report();
    // Names and types are joined separately but in the same order, so type 1 gives "KRX" for the
    // first name and type 2 gives "LISP" for the second.
    CHECK(scope.service.Events() ==
          std::vector<CKrCIPEvent>{usageEvent("Plugin", {{"Name", "Tools + Lisp Kit"}, {"Type", "KRX + LISP"}})});
    // The type is matched as a whole value, not as a set of bits: 3 gives an empty text rather
    // than a mix of types 1 and 2.
    for (const auto& type : std::vector<std::pair<int, const char*>>{{4, "DLL"}, {8, "TX"}, {3, ""}, {0, ""}})
        CHECK(AppTypeToString(type.first) == QLatin1String(type.second));
    scope.service.ClearEvents();

    // Ribbon tabs: counted per identifier, in identifier order, once.
    CKrCIPRibbonBarRecorder ribbon;
    ribbon.AddUse(CKrString("ID_TabInsert"));
    ribbon.AddUse(CKrString("ID_TabHome"));
    ribbon.AddUse(CKrString("ID_TabHome"));
    CHECK(ribbon.Uses(CKrString("ID_TabHome")) == 2);
    ribbon.Report();
    // All tabs go into one event, with an id pair followed by a count pair for each, so the keys
    // repeat. Home comes before Insert although it was used later.
    CHECK(scope.service.Events() ==
          std::vector<CKrCIPEvent>{usageEvent("RibbonBar", {{"RibbonId", "ID_TabHome"},
                                                            {"RibbonCount", "2"},
                                                            {"RibbonId", "ID_TabInsert"},
                                                            {"RibbonCount", "1"}})});
    scope.service.ClearEvents();
    ribbon.AddUse(CKrString("ID_TabHome"));
    ribbon.Report();
    // The count is 1 and not 3, because the previous report emptied the recorder.
    CHECK(scope.service.Events() ==
          std::vector<CKrCIPEvent>{usageEvent("RibbonBar", {{"RibbonId", "ID_TabHome"}, {"RibbonCount", "1"}})});
    // Without a sink nothing is sent and the uses are kept.
    scope.service.ClearEvents();
    scope.service.SetCollecting(false);
    ribbon.AddUse(CKrString("ID_TabView"));
    ribbon.Report();
    CHECK(scope.service.Events().empty());
    CHECK(ribbon.Uses(CKrString("ID_TabView")) == 1);
    // These two recorders belong to the process and outlive the service, which goes with the scope
    // at the end of the test, so they are unregistered while it still exists.
    scope.service.UnregisterRecorder(tabs);
    scope.service.UnregisterRecorder(errors);
}
