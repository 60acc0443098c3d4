/*
 * Checks how CKrStartupSwitchesImpl turns a list of argument texts into drawings, flags, values
 * and errors. A case usually hands its texts to Parse and then reads the getters; the last one
 * builds the object directly to see where the texts come from. Looking up templates, scripts,
 * drawings and sheet sets waits until a getter is called, so it matters whether the fake services
 * are registered before or after that call. Services, resources, the kernel's working folder and
 * the current directory are shared by the whole process, so guard objects put them back when a
 * test ends.
 */
#include "KrStartupSwitchesImpl.h"
#include "KrSystemServicesStub.h"

#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrWinProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers file searches from a table and records what it is asked, so tests can count lookups and
// alerts. It is registered by address and must outlive its ServicesGuard, which is why tests
// declare it first.
class FakeServices : public CKrSystemServicesStub
{
public:
    struct AlertRecord
    {
        CKrString text, title;
        unsigned flags;
    };
    QMap<QString, QString> files; // name -> found path
    // In call order with repeats kept: a single entry after two getter calls proves that the
    // second call did not search again.
    QStringList searches;
    std::vector<AlertRecord> alerts;

    // Looks at the name alone. The other three arguments are ignored, so these tests do not notice
    // a change in what is passed there.
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override
    {
        searches << name;
        // QMap::value gives an empty string for a name that has no entry, and the getters take
        // that as "not found".
        return files.value(name);
    }
    // Records the alert and returns at once with a fixed 1, so a test never waits for a user to
    // close a box.
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts.push_back({text, title, flags});
        return 1;
    }
};

// Fixed, neutral answers apart from the Wv API flag, the one thing the /activex tests need to
// vary.
class FakeResources : public CKrResources
{
public:
    explicit FakeResources(bool wvApi) : m_wvApi(wvApi) {}
    CKrString appProgramName() const override { return {}; }
    CKrString appProgramNamePretty() const override { return {}; }
    CKrString appManufacturer() const override { return {}; }
    CKrString appUrl() const override { return {}; }
    CKrString appFolder() const override { return {}; }
    bool appDarkStyleSupported() const override { return false; }
    bool featureMechanical() const override { return false; }
    bool featureCloudStorage() const override { return false; }
    bool apiWvAPI() const override { return m_wvApi; }
    int productId() const override { return 1; }
    bool isProduct(int product) const override { return product == 1; }

private:
    bool m_wvApi;
};

// Registrations and the kernel's working folder as they were before a test.
struct ServicesGuard
{
    // Member initializers run before the constructor body, so the old pointer is read before it is
    // replaced. Guards can therefore nest: one inside an Isolated test puts back null, and
    // Isolated then puts back the original.
    CKrSystemServices* previous = GetKrSystemServices();
    explicit ServicesGuard(CKrSystemServices* s) { SetKrSystemServices(s); }
    ~ServicesGuard() { SetKrSystemServices(previous); }
};

// Tests set this up before calling Parse, because whether /activex counts as a switch decides how
// the texts around it are read.
struct ResourcesGuard
{
    CKrResources* previous = GetKrResources();
    explicit ResourcesGuard(CKrResources* r) { SetKrResources(r); }
    ~ResourcesGuard() { SetKrResources(previous); }
};

// Only saves the path and leaves it unchanged at the start. The change comes from parsing, which
// can set or clear the kernel's folder even in tests that never look at it.
struct WorkingDirGuard
{
    CKrString previous = CKrUtils::GetWorkingDirPath();
    ~WorkingDirGuard() { CKrUtils::SetWorkingDirPath(previous); }
};

struct CurrentDirGuard
{
    QString previous = QDir::currentPath();
    ~CurrentDirGuard() { QDir::setCurrent(previous); }
};

// Tests start without system services or resources, whoever runs them.
struct Isolated
{
    // Members are destroyed in reverse order, so the working folder is restored last. doctest
    // builds a new fixture for each run of a test case, including the repeated runs for its
    // subcases, so no subcase sees the registrations of another.
    WorkingDirGuard workingDir;
    ServicesGuard services{nullptr};
    ResourcesGuard resources{nullptr};
};

// Parses a hand-over style list (no argv); the program path is prepended.
std::unique_ptr<CKrStartupSwitches> Parse(const QStringList& args)
{
    // The count matches the list and argv is null, so the texts come from the list. The first
    // entry is skipped as the program path: Parse({}) passes a count of 1 and yields no drawing.
    const QStringList all = QStringList{QStringLiteral("velmc")} + args;
    return std::make_unique<CKrStartupSwitchesImpl>(all.size(), nullptr, all);
}

} // namespace

TEST_CASE_FIXTURE(Isolated, "switches: defaults of an empty command line")
{
    const auto sw = Parse({});
    CHECK(sw->GetDrawingFiles().isEmpty());
    CHECK(sw->GetDrawingFile().isEmpty());
    CHECK(sw->GetErrors().isEmpty());
    CHECK(sw->IsIgnoreAll());
    CHECK_FALSE(sw->IsHeadless());
    CHECK_FALSE(sw->IsNoLogo());
    // Having no level differs from level 0, which is a real value that "/assertlevel 1" produces.
    CHECK_FALSE(sw->GetAssertLevel().has_value());
    CHECK(sw->GetDebugPort() == 0);
    CHECK(CKrUtils::GetWorkingDirPath().isEmpty());
}

TEST_CASE_FIXTURE(Isolated, "switches: drawings, template and flags mixed")
{
    // /t takes tmpl.dwt as its value, so that name is not a drawing. -NOLOGO matches in spite of
    // its dash and capitals and takes no value. That leaves a.dwg and b.dwg, in the order given.
    const auto sw = Parse({"a.dwg", "/t", "tmpl.dwt", "-NOLOGO", "b.dwg"});
    CHECK(sw->GetDrawingFiles() == QStringList{"a.dwg", "b.dwg"});
    CHECK(sw->GetTemplateFile() == "tmpl.dwt");
    CHECK(sw->IsNoLogo());
    // The single-drawing getter follows the last drawing. Without system services it returns the
    // name as typed.
    CHECK(sw->GetDrawingFile() == "b.dwg");
    CHECK(sw->GetErrors().isEmpty());
}

TEST_CASE_FIXTURE(Isolated, "switches: a blank bare argument keeps the last drawing")
{
    // SplitArguments leaves an empty argument after a closing quote.
    const auto sw = Parse({"a b.dwg", ""});
    // A blank bare text is neither listed nor made the last drawing. A blank value after /d
    // behaves differently and does clear the last drawing.
    CHECK(sw->GetDrawingFiles() == QStringList{"a b.dwg"});
    CHECK(sw->GetDrawingFile() == "a b.dwg");
}

TEST_CASE_FIXTURE(Isolated, "switches: a switch given as a value is an error and the switch stays pending")
{
    // /p is waiting for a value when /nologo arrives. Being a known switch, /nologo is reported
    // and dropped without taking effect, and /p goes on waiting and takes x. That is why x is not
    // a drawing.
    const auto sw = Parse({"/p", "/nologo", "x"});
    CHECK(sw->GetErrors() == QStringList{"Invalid arguments for parameter /nologo"});
    CHECK_FALSE(sw->IsNoLogo());
    CHECK(sw->GetProfileName() == "x");
    CHECK(sw->GetDrawingFiles().isEmpty());

    // -importprintconfig counts as a switch; /importprintconfig does not.
    const auto sw2 = Parse({"/w", "-importprintconfig", "/importprintconfig"});
    // /w rejects the first text and stays pending, so the second one becomes the workspace name.
    CHECK(sw2->GetErrors() == QStringList{"Invalid arguments for parameter -importprintconfig"});
    CHECK(sw2->GetWorkspace() == "/importprintconfig");
    // The rejected text has no effect of its own, although as a bare argument it would turn on
    // headless mode.
    CHECK_FALSE(sw2->IsHeadless());
}

TEST_CASE_FIXTURE(Isolated, "switches: leftovers and unknown names")
{
    SUBCASE("a trailing switch with no argument is dropped without error")
    {
        const auto sw = Parse({"a.dwg", "/t"});
        CHECK(sw->GetTemplateFile().isEmpty());
        CHECK(sw->GetErrors().isEmpty());
        CHECK(sw->GetDrawingFiles() == QStringList{"a.dwg"});
    }
    SUBCASE("an unknown switch is a drawing")
    {
        // A lone dash or slash has no name behind it, so it matches no switch and is listed like
        // any other text.
        const auto sw = Parse({"/foo", "-", "/"});
        CHECK(sw->GetDrawingFiles() == QStringList{"/foo", "-", "/"});
        CHECK(sw->GetErrors().isEmpty());
    }
    SUBCASE("/ut and /unittesting swallow the next argument")
    {
        const auto sw = Parse({"/ut", "a.dwg", "b.dwg"});
        CHECK(sw->IsUnitTesting());
        CHECK(sw->GetDrawingFiles() == QStringList{"b.dwg"});
        const auto sw2 = Parse({"-UnitTesting", "x"});
        CHECK(sw2->IsUnitTesting());
        CHECK(sw2->GetDrawingFiles().isEmpty());
    }
    SUBCASE("in a test run the test framework's options, before or after /ut, are no drawings")
    {
        // The first option stands before /ut, so it cannot be settled as a drawing when it is
        // reached: the result depends on a switch that comes later. /ut swallows x, the three
        // framework options are left out, and b.dwg remains.
        const auto sw = Parse({"-tc=a case", "/ut", "x", "--success", "-sc=one", "b.dwg"});
        CHECK(sw->IsUnitTesting());
        CHECK(sw->GetDrawingFiles() == QStringList{"b.dwg"});
        CHECK(sw->GetErrors().isEmpty());
        // Outside a test run such a name is a drawing's, as any unknown switch.
        CHECK(Parse({"-tc=a case"})->GetDrawingFiles() == QStringList{"-tc=a case"});
    }
    SUBCASE("missing list entries read as empty")
    {
        // The count says 4 but the list has 2 entries, so positions 2 and 3 lie past its end. /p
        // takes the first of them as an empty profile name, and the second is a blank bare
        // argument, which adds no drawing.
        const auto sw = std::make_unique<CKrStartupSwitchesImpl>(4, nullptr, QStringList{"velmc", "/p"});
        CHECK(sw->GetProfileName().isEmpty());
        CHECK(sw->GetDrawingFiles().isEmpty());
        CHECK(sw->GetErrors().isEmpty());
    }
}

TEST_CASE_FIXTURE(Isolated, "switches: import-print-config only with a dash")
{
    // Capitals do not matter, but the dash does. This one switch sets two flags, headless and
    // import.
    const auto dash = Parse({"-ImportPrintConfig"});
    CHECK(dash->IsHeadless());
    CHECK(dash->IsImportPrintConfig());
    CHECK(dash->GetDrawingFiles().isEmpty());

    const auto slash = Parse({"/importprintconfig"});
    CHECK_FALSE(slash->IsHeadless());
    CHECK_FALSE(slash->IsImportPrintConfig());
    CHECK(slash->GetDrawingFiles() == QStringList{"/importprintconfig"});

    // The link goes one way: importing implies headless, while headless alone does not import.
    const auto h = Parse({"-h"});
    CHECK(h->IsHeadless());
    CHECK_FALSE(h->IsImportPrintConfig());
}

TEST_CASE_FIXTURE(Isolated, "switches: flags")
{
    using Getter = bool (CKrStartupSwitches::*)() const;
    // Pairs a switch with a pointer to the getter it should turn on, so a new flag needs just one
    // more row in the table.
    struct Case
    {
        const char* arg;
        Getter getter;
    };
    const Case cases[] = {
        {"/r", &CKrStartupSwitches::IsRFlag},
        {"/NOLOGO", &CKrStartupSwitches::IsNoLogo},
        {"-i", &CKrStartupSwitches::IsMinimized},
        {"/nossm", &CKrStartupSwitches::IsNoSheetSetManager},
        {"/Embedding", &CKrStartupSwitches::IsEmbedding},
        {"/perfmon", &CKrStartupSwitches::IsPerformanceMonitor},
        {"/h", &CKrStartupSwitches::IsHeadless},
        {"/migration", &CKrStartupSwitches::IsMigration},
        {"/resetprofile", &CKrStartupSwitches::IsResetProfile},
        {"/skipdriverwarnings", &CKrStartupSwitches::IsSkipDriverWarnings},
        {"/atfbomb", &CKrStartupSwitches::IsAtfBomb},
        {"/crashpad", &CKrStartupSwitches::IsCrashPad},
        {"/crashonexit", &CKrStartupSwitches::IsCrashOnExit},
        {"/log", &CKrStartupSwitches::IsLog},
        {"/perflog", &CKrStartupSwitches::IsPerformanceLog},
        {"/resetui", &CKrStartupSwitches::IsResetUi},
        {"/regenttfcache", &CKrStartupSwitches::IsRegenTtfCache},
        {"/memleaks", &CKrStartupSwitches::IsMemoryLeakDetection},
    };
    for (const Case& c : cases) {
        CAPTURE(c.arg);
        // Checked first without the switch, so that a flag which is on by default could not pass
        // the second check by accident.
        const auto off = Parse({"a.dwg"});
        // The inner parentheses are required, since a call binds more tightly than the .*
        // operator.
        CHECK_FALSE(((*off).*c.getter)());
        // A flag takes no argument: the next text is a drawing.
        const auto on = Parse({c.arg, "a.dwg"});
        CHECK(((*on).*c.getter)());
        CHECK(on->GetDrawingFiles() == QStringList{"a.dwg"});
        CHECK(on->GetErrors().isEmpty());
    }

    // /ia and /sa set the same state and the last one wins: "/ia" then "-SA" ends with it off.
    CHECK_FALSE(Parse({"/sa"})->IsIgnoreAll());
    CHECK(Parse({"/sa", "/ia"})->IsIgnoreAll());
    CHECK_FALSE(Parse({"/ia", "-SA"})->IsIgnoreAll());
    // On by default, but given only when the last of /ia and /sa is /ia:
    // only that hides message boxes and drawing frames.
    CHECK_FALSE(Parse({"a.dwg"})->IsIgnoreAllGiven());
    CHECK(Parse({"/sa", "/IA"})->IsIgnoreAllGiven());
    CHECK_FALSE(Parse({"/ia", "/sa"})->IsIgnoreAllGiven());

    // Accepted and without effect here.
    const auto dpi = Parse({"/dpiunaware"});
    // An empty list shows that the switch was recognised, as an unknown name would have been
    // listed as a drawing.
    CHECK(dpi->GetDrawingFiles().isEmpty());
    CHECK(dpi->GetErrors().isEmpty());
}

TEST_CASE_FIXTURE(Isolated, "switches: text values")
{
    const auto sw = Parse({"/c", "cv", "/v", "vv", "/pl", "plv", "/glprofile", "gl", "/angleplatform", "d3d11",
                           "/defaultfiles", "/opt/df", "-P", "My Profile", "/w", "Drafting", "/url", "kr://open  ",
                           "/bimurl", "bim://x\t ", "/ld", "a.krx;b.krx", "/LD", "c.krx"});
    CHECK(sw->GetErrors().isEmpty());
    CHECK(sw->GetCValue() == "cv");
    CHECK(sw->GetVValue() == "vv");
    CHECK(sw->GetPlValue() == "plv");
    CHECK(sw->GetGraphicsProfile() == "gl");
    CHECK(sw->GetAnglePlatform() == "d3d11");
    CHECK(sw->GetDefaultFilesPath() == "/opt/df");
    CHECK(sw->GetProfileName() == "My Profile");
    CHECK(sw->GetWorkspace() == "Drafting");
    // Trailing spaces and tabs are cut from both URL values.
    CHECK(sw->GetUrl() == "kr://open");
    CHECK(sw->GetBimUrl() == "bim://x");
    // Each /ld appends its text whole. "a.krx;b.krx" is not split, so two switches give two
    // entries, whereas /s splits at semicolons and replaces the earlier list.
    CHECK(sw->GetLoadModules() == QStringList{"a.krx;b.krx", "c.krx"});
    CHECK(sw->GetDrawingFiles().isEmpty());
}

TEST_CASE_FIXTURE(Isolated, "switches: script file suffix")
{
    struct Case
    {
        QStringList args;
        const char* expected;
    };
    // ".scr" is added when the file name itself has no suffix. The dot in the folder "dir.v2" does
    // not count, so "dir.v2/run" becomes "dir.v2/run.scr". An empty value stays empty and does not
    // turn into ".scr".
    const Case cases[] = {
        {{"/b", "setup"}, "setup.scr"},
        {{"/b", "setup.lsp"}, "setup.lsp"},
        {{"/m", "dir.v2/run"}, "dir.v2/run.scr"},
        {{"/b", ""}, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.args.join(' ').toStdString());
        // No services are registered here, so the getter returns the completed name without
        // searching for it.
        CHECK(Parse(c.args)->GetScriptFile() == c.expected);
    }
}

TEST_CASE_FIXTURE(Isolated, "switches: numbers")
{
    SUBCASE("assert level")
    {
        struct Case
        {
            const char* value;
            int level; // -1: none, with an error
        };
        // The typed number is one higher than the stored level: "1" gives 0 and "3" gives 2. "0"
        // and "7" fall outside that range, and "x" and the empty text are no numbers; all four
        // leave the level unset and add an error.
        const Case cases[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"0", -1}, {"7", -1}, {"x", -1}, {"", -1}};
        for (const Case& c : cases) {
            CAPTURE(c.value);
            const auto sw = Parse({"/assertlevel", c.value});
            if (c.level < 0) {
                CHECK_FALSE(sw->GetAssertLevel().has_value());
                CHECK(sw->GetErrors() ==
                      QStringList{QStringLiteral("Invalid argument for AssertLevel parameter: %1").arg(c.value)});
            } else {
                // Stops the test here on failure, because reading an empty optional on the next
                // line would be undefined behaviour.
                REQUIRE(sw->GetAssertLevel().has_value());
                CHECK(int(*sw->GetAssertLevel()) == c.level);
                CHECK(sw->GetErrors().isEmpty());
            }
        }
    }
    SUBCASE("debug port")
    {
        CHECK(Parse({"/debugport", "5005"})->GetDebugPort() == 5005u);
        // The largest unsigned 32-bit number is still accepted. One more, on the next line, reads
        // as 0 and is neither wrapped nor cut to the maximum.
        CHECK(Parse({"/debugport", "4294967295"})->GetDebugPort() == 4294967295u);
        CHECK(Parse({"/debugport", "4294967296"})->GetDebugPort() == 0u);
        CHECK(Parse({"/debugport", "port"})->GetDebugPort() == 0u);
        // A later bad value replaces the earlier 12 with 0. Unlike /assertlevel, this adds no
        // error.
        const auto sw = Parse({"/debugport", "12", "/debugport", "x"});
        CHECK(sw->GetDebugPort() == 0u);
        CHECK(sw->GetErrors().isEmpty());
    }
}

TEST_CASE_FIXTURE(Isolated, "switches: support folders and drawing folders")
{
    QTemporaryDir temp;
    REQUIRE(temp.isValid());
    // Built from an absolute path with forward slashes, so the plain string comparisons below can
    // match.
    const QString folder = QDir(temp.path()).absolutePath();
    const QString missing = folder + "/missing";
    const QString drawing = folder + "/a.dwg";
    QFile file(drawing);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();

    SUBCASE("only existing folders, each ending in a separator")
    {
        // Of the four pieces, the missing folder, the empty text between the two semicolons and
        // the drawing, which is a file, are dropped. The real folder stays and gains its
        // separator.
        const auto sw = Parse({"/s", missing + ";" + folder + ";;" + drawing});
        CHECK(sw->GetSupportFolders() == QStringList{folder + "/"});
        // A later /s replaces the list.
        const auto sw2 = Parse({"/s", folder, "/s", missing});
        CHECK(sw2->GetSupportFolders().isEmpty());
    }
    SUBCASE("an existing drawing sets the kernel's working folder")
    {
        // Starts from a non-empty path, so the check shows that parsing replaced it.
        CKrUtils::SetWorkingDirPath("/elsewhere");
        // The trailing space and tab must be cut before the file is tested, or the name would
        // match no file and the folder would not be set.
        const auto sw = Parse({"/d", drawing + " \t"});
        CHECK(sw->GetDrawingFiles() == QStringList{drawing});
        // Here the folder has no closing separator, unlike the entries of the support folder list.
        CHECK(CKrUtils::GetWorkingDirPath() == folder);
    }
    SUBCASE("a missing drawing leaves the working folder cleared")
    {
        CKrUtils::SetWorkingDirPath("/elsewhere");
        const auto sw = Parse({missing + "/b.dwg"});
        CHECK(sw->GetDrawingFiles() == QStringList{missing + "/b.dwg"});
        CHECK(CKrUtils::GetWorkingDirPath().isEmpty());
    }
    SUBCASE("an explicit empty /d clears the last drawing but is not listed")
    {
        // The value after /d is empty once trimmed. It resets the last drawing but leaves the list
        // alone, so the two getters can disagree: one still holds a.dwg, the other is empty.
        const auto sw = Parse({"a.dwg", "/d", " "});
        CHECK(sw->GetDrawingFiles() == QStringList{"a.dwg"});
        CHECK(sw->GetDrawingFile().isEmpty());
    }
}

TEST_CASE_FIXTURE(Isolated, "switches: /activex only with the Wv API")
{
    SUBCASE("no resources")
    {
        CHECK(Parse({"/activex"})->GetDrawingFiles() == QStringList{"/activex"});
    }
    SUBCASE("resources without the Wv API")
    {
        FakeResources resources(false);
        ResourcesGuard guard(&resources);
        CHECK(Parse({"/activex"})->GetDrawingFiles() == QStringList{"/activex"});
        // Without the Wv API /activex is ordinary text, so /p accepts it as a profile name. With
        // the API the same text is refused as a switch.
        CHECK(Parse({"/p", "/activex"})->GetProfileName() == "/activex");
    }
    SUBCASE("resources with the Wv API")
    {
        FakeResources resources(true);
        ResourcesGuard guard(&resources);
        // The switch takes no argument, so a.dwg after it remains a drawing.
        const auto sw = Parse({"-ActiveX", "a.dwg"});
        CHECK(sw->GetDrawingFiles() == QStringList{"a.dwg"});
        const auto sw2 = Parse({"/p", "/activex", "x"});
        CHECK(sw2->GetErrors() == QStringList{"Invalid arguments for parameter /activex"});
        CHECK(sw2->GetProfileName() == "x");
    }
}

TEST_CASE_FIXTURE(Isolated, "switches: lazy resolution through the system services")
{
    // Not registered yet: each subcase places its own guard, since the moment of registration is
    // part of what is tested.
    FakeServices services;
    services.files.insert("found.dwt", "/support/found.dwt");
    services.files.insert("run.scr", "/support/run.scr");

    SUBCASE("before the services exist the raw value is kept and resolved later")
    {
        const auto sw = Parse({"/t", "found.dwt"});
        // This early read must not mark the name as resolved, or the next call would go on
        // returning the raw text.
        CHECK(sw->GetTemplateFile() == "found.dwt");
        ServicesGuard guard(&services);
        // The first read with services searches and keeps the result. The second returns the kept
        // path, as a new search would add another entry to the list checked below.
        CHECK(sw->GetTemplateFile() == "/support/found.dwt");
        CHECK(sw->GetTemplateFile() == "/support/found.dwt");
        CHECK(services.searches == QStringList{"found.dwt"});
        CHECK(services.alerts.empty());
    }
    SUBCASE("a missing template alerts once and reads empty")
    {
        ServicesGuard guard(&services);
        const auto sw = Parse({"/t", "tmpl.dwt"});
        CHECK(sw->GetTemplateFile().isEmpty());
        CHECK(sw->GetTemplateFile().isEmpty());
        // Two reads give one alert, so the empty result counts as resolved too. REQUIRE also
        // protects the index access that follows.
        REQUIRE(services.alerts.size() == 1);
        CHECK(services.alerts[0].text == "Cannot find drawing tmpl.dwt.");
        CHECK(services.alerts[0].title == "Error");
        CHECK(services.alerts[0].flags == 0x10u);
        CHECK(services.searches == QStringList{"tmpl.dwt"});
    }
    SUBCASE("last drawing and script")
    {
        ServicesGuard guard(&services);
        // The suffix is added before the search, so "run" is looked up as "run.scr", the key in
        // the fake table.
        const auto sw = Parse({"/b", "run", "gone.dwg"});
        CHECK(sw->GetScriptFile() == "/support/run.scr");
        CHECK(sw->GetDrawingFile().isEmpty());
        CHECK(sw->GetDrawingFile().isEmpty());
        // The list keeps the name as given.
        CHECK(sw->GetDrawingFiles() == QStringList{"gone.dwg"});
        REQUIRE(services.alerts.size() == 1);
        CHECK(services.alerts[0].text == "Cannot find drawing gone.dwg.");

        // The caller may clear the script; it stays cleared.
        sw->GetScriptFile().clear();
        CHECK(sw->GetScriptFile().isEmpty());

        const auto missing = Parse({"/b", "setup"});
        CHECK(missing->GetScriptFile().isEmpty());
        // Uses the last record because the alert for gone.dwg is still at the front of the list.
        CHECK(services.alerts.back().text == "Cannot find script setup.scr");
    }
    SUBCASE("empty values are neither searched nor reported")
    {
        ServicesGuard guard(&services);
        const auto sw = Parse({});
        CHECK(sw->GetScriptFile().isEmpty());
        CHECK(sw->GetTemplateFile().isEmpty());
        CHECK(sw->GetDrawingFile().isEmpty());
        CHECK(sw->GetSheetSetFile().isEmpty());
        CHECK(services.searches.isEmpty());
        CHECK(services.alerts.empty());
    }
    SUBCASE("sheet-set file is tested directly")
    {
        QTemporaryDir temp;
        REQUIRE(temp.isValid());
        // Declared after the temporary folder, so the old directory is restored before that folder
        // is deleted. Some systems refuse to remove a directory while it is current.
        CurrentDirGuard cwd;
        QDir::setCurrent(temp.path()); // relative names below
        QFile file(temp.filePath("set.dst"));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString folder = QDir(temp.path()).absolutePath();

        ServicesGuard guard(&services);
        const auto found = Parse({"/set", "set.dst"});
        // The relative name is resolved against the current directory, not through a search by the
        // services.
        CHECK(found->GetSheetSetFile() == folder + "/set.dst");
        CHECK(services.alerts.empty());

        const auto missing = Parse({"/set", "none.dst"});
        // A missing sheet set still reads as its absolute path, while a missing template or
        // drawing reads empty. The alert shows the name as typed and appears once for the two
        // reads.
        CHECK(missing->GetSheetSetFile() == folder + "/none.dst");
        CHECK(missing->GetSheetSetFile() == folder + "/none.dst");
        REQUIRE(services.alerts.size() == 1);
        CHECK(services.alerts[0].text == "Cannot find paper set none.dst");
        CHECK(services.searches.isEmpty());
    }
}

TEST_CASE_FIXTURE(Isolated, "switches: where argument texts come from")
{
    const QStringList qtArgs = QCoreApplication::arguments();
    const QStringList wide = KrWin::CommandLineToArgvW();
    // The test program's own arguments differ from run to run, so no fixed results can be written
    // down. Instead, two objects that should have read the same texts are compared through a few
    // getters.
    const auto sameParse = [](const CKrStartupSwitches& a, const CKrStartupSwitches& b) {
        CHECK(a.GetDrawingFiles() == b.GetDrawingFiles());
        CHECK(a.GetErrors() == b.GetErrors());
        CHECK(a.IsUnitTesting() == b.IsUnitTesting());
        CHECK(a.GetProfileName() == b.GetProfileName());
    };

    SUBCASE("argv is decoded when the Qt arguments are too few")
    {
        // Larger than both lists, so neither can supply enough texts and argv has to be used. With
        // one entry in each, argc is 3.
        const int argc = int(std::max(qtArgs.size(), wide.size())) + 2;
        std::vector<std::string> texts{"velmc"};
        for (int i = 1; i < argc; ++i)
            texts.push_back("argv-" + std::to_string(i));
        // Holds pointers into the strings of texts, so that vector must stay unchanged until
        // parsing is done.
        std::vector<const char*> argv;
        for (const std::string& t : texts)
            argv.push_back(t.c_str());
        const CKrStartupSwitchesImpl sw(argc, argv.data());
        // No "argv-" text matches a switch, so each one becomes a drawing except position 0, the
        // program path.
        CHECK(sw.GetDrawingFiles().size() == argc - 1);
        CHECK(sw.GetDrawingFiles().constLast() == QString::fromStdString(texts.back()));
    }
    SUBCASE("the Qt arguments replace argv when there are enough of them")
    {
        // Exactly as many texts as Qt has arguments, which is enough for Qt's list to be
        // preferred.
        std::vector<std::string> texts;
        for (int i = 0; i < qtArgs.size(); ++i)
            texts.push_back("argv-only-" + std::to_string(i));
        std::vector<const char*> argv;
        for (const std::string& t : texts)
            argv.push_back(t.c_str());
        // A non-empty list keeps the wide command line out of it.
        const CKrStartupSwitchesImpl sw(qtArgs.size(), argv.data(), QStringList{"unused"});
        for (const QString& d : sw.GetDrawingFiles())
            CHECK_FALSE(d.startsWith("argv-only-"));
        // The reference object gets the Qt arguments as an explicit list and no argv, so equal
        // results show that the first one read them too.
        sameParse(sw, CKrStartupSwitchesImpl(qtArgs.size(), nullptr, qtArgs));
    }
    SUBCASE("without a list the process's own wide arguments are used")
    {
        // An empty list here would make the count 0, and the comparison below would prove nothing.
        REQUIRE_FALSE(wide.isEmpty());
        const CKrStartupSwitchesImpl sw(wide.size(), nullptr);
        sameParse(sw, CKrStartupSwitchesImpl(wide.size(), nullptr, wide));

        // With another count they don't apply and the missing texts read empty.
        const CKrStartupSwitchesImpl other(wide.size() + 1, nullptr);
        CHECK(other.GetDrawingFiles().isEmpty());
    }
}
