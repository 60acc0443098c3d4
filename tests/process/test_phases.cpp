// velmc as a process: the phases of its start and shut-down, and its exit status.
#include "KrProcessTestKit.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <csignal>
#include <string>
#include <utility>
#include <doctest/doctest.h>

using namespace KrProcessTest;

TEST_CASE("a unit-test run goes through the start-up and shut-down phases")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"),
                {QStringLiteral("/ut"), QStringLiteral("x"), QStringLiteral("-tc=group-code classes")});
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK(status == 0);
    const QStringList phases = folders.phases(QStringLiteral("a"));
    // Without an "OutputOverride" the crash folder lies in the user data folder.
    const QString crashFolder = QDir::toNativeSeparators(folders.appData(QStringLiteral("a")) + QStringLiteral("/crashes"));
    CHECK(InOrder(phases, {QStringLiteral("Crash handler: not started"),
                           QStringLiteral("Collecting crash reports in ") + crashFolder,
                           QStringLiteral("Start application"), QStringLiteral("HDPI Scaling enabled"),
                           QStringLiteral("Application Initialize"), QStringLiteral("Initialize DWGDirect"),
                           QStringLiteral("Load LISP Module"), QStringLiteral("Create Main Window"),
                           QStringLiteral("Execute Application Initiation"), QStringLiteral("Destroy Main Window"),
                           QStringLiteral("Uninitialize DWGDirect"), QStringLiteral("Shut down Crash Reporter"),
                           QStringLiteral("Exit Done")}));
    CHECK_FALSE(phases.contains(QStringLiteral("Execute Application")));
    REQUIRE_FALSE(phases.isEmpty());
    CHECK(phases.last() == QStringLiteral("Exit Done"));

    // The session ended normally: its folder moved to "good" with both records.
    CHECK(folders.sessionFolder(QStringLiteral("a")).contains(QStringLiteral("/sessions/good/session_")));
    const QString text = folders.sessionFile(QStringLiteral("a"), QStringLiteral("log.txt"));
    CHECK(text.contains(QStringLiteral("started at ")));
    CHECK(text.contains(QStringLiteral("ended at ")));

    // The test framework's option after /ut's own argument names no drawing.
    const QString said = folders.log(QStringLiteral("a")) + velmc.output() +
                         folders.sessionFile(QStringLiteral("a"), QStringLiteral("history.txt"));
    CHECK_FALSE(said.contains(QStringLiteral("Cannot find drawing")));
    CHECK_FALSE(said.contains(QStringLiteral("-tc=group-code classes.")));
}

TEST_CASE("the exit status of a unit-test run is the test result")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"),
                {QStringLiteral("/ut"), QStringLiteral("x"), QStringLiteral("-ns"),
                 QStringLiteral("-tc=deliberate failure for exit status checks")});
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK(status == 1);
}

TEST_CASE("a quit during the drawing-kit start skips the main window and still shuts down")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {},
                {{QStringLiteral("KR_STANDIN_MISSING_MODULES"), QStringLiteral("KRCommands")}});
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK(status == 0);
    const QStringList phases = folders.phases(QStringLiteral("a"));
    CHECK(InOrder(phases, {QStringLiteral("Initialize DWGDirect"), QStringLiteral("Load LISP Module"),
                           QStringLiteral("Deallocate Render Threads"), QStringLiteral("Deallocate GL Contexts"),
                           QStringLiteral("Unload LISP Module"), QStringLiteral("Shut down Crash Reporter"),
                           QStringLiteral("Exit Done")}));
    CHECK_FALSE(phases.contains(QStringLiteral("Create Main Window")));
    CHECK_FALSE(phases.contains(QStringLiteral("Execute Application")));
}

TEST_CASE("NardekArgs replaces the switches while doctest keeps the process's own arguments")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("-tc=group-code classes")},
                {{QStringLiteral("NardekArgs"), QStringLiteral("/ut \"x y\"")}});
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK(status == 0);
    CHECK(velmc.output().contains(QRegularExpression(QStringLiteral("test cases:\\s+1 \\|\\s+1 passed"))));
    CHECK_FALSE(folders.phases(QStringLiteral("a")).contains(QStringLiteral("Execute Application")));
}

TEST_CASE("a running session lies under bad with its records; at a normal end it moves to good with its end record")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    const QString running = folders.sessionFolder(QStringLiteral("a"));
    CHECK(running.contains(QStringLiteral("/sessions/bad/session_")));
    // The start time and 16 hexadecimal digits.
    CHECK(QRegularExpression(QStringLiteral("/session_\\d{14}_[0-9a-f]{16}$")).match(running).hasMatch());
    CHECK(QFile::exists(running + QStringLiteral("/log.txt")));
    // A command line goes to the session's history.
    CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("LINE;0,0;1,1;;")));
    REQUIRE_MESSAGE(velmc.waitForSessionFile(QStringLiteral("history.txt"), QStringLiteral("} LINE")), velmc.report());

    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
    const QString ended = folders.sessionFolder(QStringLiteral("a"));
    CHECK(ended.contains(QStringLiteral("/sessions/good/session_")));
    CHECK(QFileInfo(ended).fileName() == QFileInfo(running).fileName());
    CHECK_FALSE(QFileInfo::exists(running));
    const QStringList lines =
        folders.sessionFile(QStringLiteral("a"), QStringLiteral("log.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    REQUIRE(lines.size() == 2);
    CHECK(lines.at(0).startsWith(QStringLiteral("started at ")));
    CHECK(lines.at(1).startsWith(QStringLiteral("ended at ")));
    CHECK(folders.sessionFile(QStringLiteral("a"), QStringLiteral("history.txt")).contains(QStringLiteral("} LINE")));
}

TEST_CASE("the splash keeps its seed and count of starts in the application's settings: a seed serves 13 starts, "
          "then the generator's next output is the seed; /nologo counts no start")
{
    Folders folders;
    const QString config = folders.path(QStringLiteral("config"));
    const QString settingsFile = config + QStringLiteral("/Velm/Velm CAD.conf");
    QDir().mkpath(config + QStringLiteral("/Velm"));
    {
        QFile file(settingsFile);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("[SplashScreen]\nseed=12345\ncalls=12\n");
    }
    const auto stored = [&] {
        QSettings settings(settingsFile, QSettings::IniFormat);
        return std::make_pair(settings.value(QStringLiteral("SplashScreen/seed")).toUInt(),
                              settings.value(QStringLiteral("SplashScreen/calls")).toUInt());
    };
    struct Row
    {
        QStringList args;
        unsigned seed, calls;
    };
    // One image (n = 1): the 13th start of seed 12345 (calls 12) takes a new
    // seed, the output of x := x * 48271 mod (2^31 - 1) after the 13 draws.
    const Row rows[] = {{{}, 578275548u, 0u}, {{}, 578275548u, 1u}, {{QStringLiteral("/nologo")}, 578275548u, 1u}};
    int runs = 0;
    for (const Row& row : rows) {
        INFO(row.args.join(QLatin1Char(' ')).toStdString() << " after seed " << stored().first << ", calls "
                                                               << stored().second);
        Velmc velmc(folders, QStringLiteral("a"), row.args, {{QStringLiteral("XDG_CONFIG_HOME"), config}});
        REQUIRE(velmc.started());
        // The starts share one system log: this one's record of the event loop.
        ++runs;
        REQUIRE_MESSAGE(WaitFor([&] { return velmc.log().count(QStringLiteral("| Execute Application\n")) >= runs; }),
                        velmc.report());
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
        CHECK(stored() == std::make_pair(row.seed, row.calls));
    }
    // The offscreen screen is 800 pixels wide, without a scale: both widths.
    CHECK(folders.log(QStringLiteral("a")).count(QStringLiteral("| doSplash | Show Splash screen O-Width 800 C-Width 800\n")) == 2);
}

TEST_CASE("NardekArgs names the drawings of the start also when the process has as many arguments of its own; "
          "its text is split at blanks outside double quotes, a backslash making the next character plain")
{
    struct Row
    {
        const char* nardekArgs;
        QStringList opened; // the drawings that open
        const char* missing; // the name of the one reported missing, if any
    };
    // The process's own command line names b.dxf: two arguments, as many as
    // the rebuilt ones (program path and one argument) in the first rows.
    const QStringList none;
    for (const Row& row : {Row{"a.dxf", {QStringLiteral("a.dxf")}, nullptr}, Row{"", none, nullptr},
                           // Leading and repeated blanks, a quoted name with a blank, an escaped blank, an
                           // escaped quote and a final blank (an empty argument, which opens nothing).
                           Row{"  \"a b.dxf\"  c\\ d.dxf e\\\"f.dxf ",
                               {QStringLiteral("a b.dxf"), QStringLiteral("c d.dxf"), QStringLiteral("e\"f.dxf")},
                               nullptr},
                           // A closing quote ends its argument: what follows is one of its own.
                           Row{"\"a\"b.dxf", {QStringLiteral("b.dxf")}, "a"}}) {
        INFO("NardekArgs=" << std::string(row.nardekArgs));
        Folders folders;
        const QString work = folders.path(QStringLiteral("work"));
        QDir().mkpath(work);
        for (const char* name : {"a.dxf", "b.dxf", "a b.dxf", "c d.dxf", "e\"f.dxf"}) {
            QFile file(work + QLatin1Char('/') + QLatin1String(name));
            REQUIRE(file.open(QIODevice::WriteOnly));
            file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n");
        }
        EnableCommandChannel(folders, QStringLiteral("a"));
        Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("b.dxf")},
                    {{QStringLiteral("NardekArgs"), QString::fromLatin1(row.nardekArgs)}}, work);
        REQUIRE(velmc.started());
        REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
        // The channel opens once the drawings of the start are open.
        CHECK(SendCommand(folders, QStringLiteral("a"), QStringLiteral("DWGNAME")));
        REQUIRE_MESSAGE(velmc.waitForSessionFile(kTranscriptFile, QStringLiteral("Command: DWGNAME")), velmc.report());
        const QString log = velmc.log();
        // Drawings are named by their full name once they are open.
        QStringList opened;
        for (const QString& line : log.split(QLatin1Char('\n')).filter(QStringLiteral("Opened drawing \"")))
            opened << line.section(QStringLiteral("Opened drawing \"") + work + QLatin1Char('/'), 1)
                          .section(QStringLiteral("\": version"), 0, 0);
        CHECK(opened == row.opened);
        const QStringList missing = log.split(QLatin1Char('\n')).filter(QStringLiteral("Cannot find drawing"));
        CHECK(missing.size() == (row.missing ? 1 : 0));
        if (row.missing)
            CHECK(missing.value(0).contains(QStringLiteral("Cannot find drawing %1.").arg(QLatin1String(row.missing))));
        velmc.signal(SIGTERM);
        CHECK(velmc.finish() == 0);
    }
}

TEST_CASE("an idle velmc has not loaded the modeler's library: solids load it when they are first made")
{
    // OpenCASCADE comes with the modeler's library file; a start without
    // solids, regions or surfaces loads neither.
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(velmc.pid()));
    REQUIRE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    CHECK_FALSE(mapped.contains("libkrmodeler"));
    CHECK_FALSE(mapped.contains("libTKernel"));
    // The module "ModelerGeometry" itself loaded for real (a stand-in, a
    // failure or a missing module would have its record).
    CHECK_FALSE(velmc.log().contains(QStringLiteral("Module ModelerGeometry:")));
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
}

TEST_CASE("a normal start and stop writes each module load to the system log with its outcome, and each unload")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    velmc.signal(SIGTERM);
    CHECK(velmc.finish() == 0);
    INFO(velmc.report());
    // The records of the module loader: its function and its text.
    QStringList records;
    for (const QString& line : velmc.log().split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('|'));
        const QString function = fields.value(4).trimmed();
        if (fields.size() >= 6 && (function == QLatin1String("loadModule") || function == QLatin1String("unloadModule")))
            records << function + QLatin1Char(' ') + fields.mid(5).join(QLatin1Char('|')).trimmed();
    }
    // The command module: its load, then its outcome, and its unload at the end.
    const int loading = records.indexOf(QStringLiteral("loadModule Loading ExtCommands"));
    REQUIRE(loading >= 0);
    CHECK(records.value(loading + 1) == QStringLiteral("loadModule --> succeeded"));
    CHECK(records.indexOf(QStringLiteral("unloadModule Unloading ExtCommands"), loading) > loading);
    // Every load has its outcome.
    CHECK(records.filter(QStringLiteral("loadModule Loading ")).size() ==
          records.filter(QStringLiteral("loadModule --> ")).size());
}
