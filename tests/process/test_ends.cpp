// How a running velmc ends: through its normal shut-down at a signal, at
// once at a second one, or by its watchdog.
#include "KrProcessTestKit.h"
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// True when either tool is absent from PATH, since findExecutable() then returns an empty string.
// It has to stand above the test case that skips on it: doctest reads a case's decorators during
// static initialization, which runs in order of definition within a file.
const bool kNoVirtualScreen = QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
                              QStandardPaths::findExecutable(QStringLiteral("setsid")).isEmpty();
} // namespace

TEST_CASE("a running velmc reports a named drawing it cannot find, and SIGTERM ends it through the normal shut-down")
{
    // The missing drawing is no reason to end: the start has to go on to the event loop, whose
    // record is awaited before the signal is sent. A signal sent sooner would run the start-up
    // path, which the next case covers.
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("missing-drawing.dwg")});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("Cannot find drawing missing-drawing.dwg.")), velmc.report());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());

    velmc.signal(SIGTERM);
    const int status = velmc.finish();
    INFO(velmc.report());
    // Death by the signal itself is told apart from an exit with a status, and it stops the case
    // here, because the status and the phases below mean something only after an orderly end.
    REQUIRE_MESSAGE(!velmc.crashed(), "velmc did not handle SIGTERM (are its signal handlers installed?)");
    CHECK(status == 0);
    CHECK(velmc.log().contains(QStringLiteral("Signal 15 (Terminated): close and exit")));
    const QStringList phases = folders.phases(QStringLiteral("a"));
    CHECK(InOrder(phases, {QStringLiteral("Execute Application"), QStringLiteral("Exit Application Initiation"),
                           QStringLiteral("Destroy Main Window"), QStringLiteral("Exit Done")}));
    // Ask for the folder only after the process has ended. A session that is still running lies
    // under bad, as the crash case shows, and a normal end is what puts it under good.
    CHECK(folders.sessionFolder(QStringLiteral("a")).contains(QStringLiteral("/sessions/good/session_")));
}

TEST_CASE("SIGTERM during the start-up, before the system services exist, ends velmc through its shut-down")
{
    // The signal's handler is installed just before the splash screen; the
    // start-up processes events from then on (the splash, the profiles), so
    // the close is taken up before the services of the drawing kit exist.
    // It used to be lost there: the main window came up and stayed.
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("Show Splash screen")), velmc.report());
    velmc.signal(SIGTERM);
    const int status = velmc.finish();
    INFO(velmc.report());
    REQUIRE_MESSAGE(!velmc.crashed(), "velmc did not end after SIGTERM during its start-up");
    CHECK(status == 0);
    const QStringList phases = folders.phases(QStringLiteral("a"));
    // The main window's phases are left out of this list, unlike in the case above: a close taken
    // up this early can come before any window was made.
    CHECK(InOrder(phases, {QStringLiteral("Uninitialize DWGDirect"), QStringLiteral("Exit Done")}));
    CHECK(folders.sessionFolder(QStringLiteral("a")).contains(QStringLiteral("/sessions/good/session_")));
}

TEST_CASE("a crash leaves crash.xml with the fourteen crash parameters in the crash folder, and the session under "
          "bad without its end record")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    // The session folder and the process id are taken while velmc still runs, to be compared
    // afterwards with what the crash report says about them.
    const QString session = folders.sessionFolder(QStringLiteral("a"));
    const qint64 pid = velmc.pid();
    velmc.signal(SIGSEGV);
    // The returned status is dropped on purpose: a process that a signal killed has no exit status
    // of its own, so crashed() is the check.
    velmc.finish();
    CHECK(velmc.crashed());

    // No "OutputOverride": the crash folder is in the user data folder.
    const QString crashFolder = folders.appData(QStringLiteral("a")) + QStringLiteral("/crashes");
    CHECK(velmc.log().contains(QStringLiteral("| main | Collecting crash reports in %1\n").arg(crashFolder)));
    // The search goes through subfolders, so the case does not depend on the name of the folder
    // that holds the report. hasNext() must be required before next() is called.
    QDirIterator reports(crashFolder, {QStringLiteral("crash.xml")}, QDir::Files, QDirIterator::Subdirectories);
    REQUIRE(reports.hasNext());
    QFile report(reports.next());
    REQUIRE(report.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(report.readAll());
    CAPTURE(xml.toStdString());
    QStringList keys;
    // Takes the name and the value of each parameter element. The value may be empty:
    // name="urlUTF8" value="" still gives the key urlUTF8 with an empty string, so a parameter
    // without content counts as present.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<parameter name=\"([^\"]+)\" value=\"([^\"]*)\"/>")).globalMatch(xml);
    // The names are kept in a list beside this map because the map would merge duplicates. A
    // parameter written twice makes the list fifteen long, and the comparison fails.
    QMap<QString, QString> values;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        keys << m.captured(1);
        values.insert(m.captured(1), m.captured(2));
    }
    // Sorting makes the order in the file irrelevant. The expected names below must therefore stay
    // in sorted order when one is added.
    keys.sort();
    CHECK(keys == QStringList({"appManufacturerUTF8", "appNameUTF8", "appVersionUTF8", "historyFileNameUTF8",
                               "imageDirUTF8", "imageNameUTF8", "mailSubjectUTF8", "mailToUTF8", "manufacturerUTF8",
                               "programNameUTF8", "rootFolderUTF8", "sessionFolderUTF8", "urlUTF8", "userNameUTF8"}));
    CHECK(values.value(QStringLiteral("rootFolderUTF8")) == crashFolder);
    CHECK(values.value(QStringLiteral("sessionFolderUTF8")) == session);
    CHECK(values.value(QStringLiteral("historyFileNameUTF8")) == session + QStringLiteral("/history.txt"));
    // The canonical path has links resolved, so the report must name the real program file even
    // where VELMC_PATH leads through a link.
    CHECK(values.value(QStringLiteral("imageNameUTF8")) == QFileInfo(QStringLiteral(VELMC_PATH)).canonicalFilePath());
    CHECK(xml.contains(QStringLiteral("<process id=\"%1\"").arg(pid)));
    CHECK(xml.contains(QStringLiteral("name=\"SIGSEGV\"")));

    // The session stays under bad, started and never ended.
    CHECK(session.contains(QStringLiteral("/sessions/bad/session_")));
    CHECK(QFileInfo(session).isDir());
    const QString records = folders.sessionFile(QStringLiteral("a"), QStringLiteral("log.txt"));
    CHECK(records.contains(QStringLiteral("started at ")));
    CHECK_FALSE(records.contains(QStringLiteral("ended at ")));
}

TEST_CASE("a second signal ends velmc at once")
{
    Folders folders;
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());
    // Both arrive before the event loop takes up the first one's close.
    velmc.signal(SIGTERM);
    // A different signal from the first, because two pending signals of the same number merge into
    // one on Linux, and a second SIGTERM could be lost.
    velmc.signal(SIGHUP);
    const int status = velmc.finish();
    INFO(velmc.report());
    REQUIRE_MESSAGE(!velmc.crashed(), "velmc did not handle the signals (are its signal handlers installed?)");
    // Either status is right, as two pending signals may be delivered in either order: 128 + 15 =
    // 143 for SIGTERM, 128 + 1 = 129 for SIGHUP. The extra parentheses are needed, since doctest
    // cannot take apart an expression with ||.
    CHECK((status == 128 + SIGTERM || status == 128 + SIGHUP));
    CHECK_FALSE(folders.phases(QStringLiteral("a")).contains(QStringLiteral("Exit Done")));
}

TEST_CASE("a start after a killed run says in the system log that the previous session did not end normally")
{
    // One set of folders serves both runs, so that the second start finds the records of the
    // first. The inner block destroys the first process object before the second start.
    Folders folders;
    {
        Velmc killed(folders, QStringLiteral("a"), {});
        REQUIRE(killed.started());
        REQUIRE_MESSAGE(killed.waitForLog(QStringLiteral("| Execute Application\n")), killed.report());
        // SIGKILL cannot be handled, so the run gets no chance to do any of its shut-down.
        killed.signal(SIGKILL);
        killed.finish();
    }
    Velmc next(folders, QStringLiteral("a"), {});
    REQUIRE(next.started());
    REQUIRE_MESSAGE(next.waitForLog(QStringLiteral("The previous session did not end normally; its records are in ")),
                    next.report());
    // Both runs write to one system log: wait for the second run's own record.
    WaitFor([&] { return next.log().count(QStringLiteral("| Execute Application\n")) >= 2; });
    REQUIRE_MESSAGE(next.log().count(QStringLiteral("| Execute Application\n")) == 2, next.report());
    next.signal(SIGTERM);
    CHECK(next.finish() == 0);
}

TEST_CASE("the watchdog ends a stuck automated run with status 124")
{
    Folders folders;
    // The case sends no signal, so status 124 and the two log records have to come from the
    // watchdog.
    Velmc velmc(folders, QStringLiteral("a"), {QStringLiteral("/atfbomb")},
                {{QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"), QStringLiteral("0.0001")}});
    REQUIRE(velmc.started());
    const int status = velmc.finish();
    INFO(velmc.report());
    CHECK(status == 124);
    CHECK(velmc.log().contains(QStringLiteral("Automated-test watchdog expired")));
    CHECK(velmc.log().contains(QStringLiteral("ends the process with status 124")));
}

TEST_CASE("on a virtual screen of its own, as run.sh starts it without a display, Ctrl+C ends velmc through its "
          "normal shut-down: the settings typed in the session are there at the next start, and the session ends "
          "as a good one" *
          doctest::skip(kNoVirtualScreen) * doctest::description("needs xvfb-run and setsid"))
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    QProcessEnvironment environment = folders.environment(QStringLiteral("a"));
    // Without these variables the script finds no display to use, neither the tester's own screen
    // nor a Qt platform chosen for the test run, and has to bring up a virtual one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QString::fromLatin1(name));
    QProcess screen;
    screen.setProcessEnvironment(environment);
    screen.setProcessChannelMode(QProcess::MergedChannels);
    // As a terminal runs it: in a process group of its own, which Ctrl+C
    // reaches as a whole.
    screen.start(QStringLiteral("setsid"),
                 {QStringLiteral("bash"), QStringLiteral(KR_VIRTUAL_SCREEN_SCRIPT), QStringLiteral(VELMC_PATH)});
    REQUIRE(screen.waitForStarted());
    // setsid runs its command in its own process unless it already leads a group, and a child of
    // QProcess does not. The process id is therefore also the id of the new group.
    const qint64 group = screen.processId();
    // readAll() empties the buffer, so a later call shows only the output that came since,
    // followed by the whole system log.
    const auto said = [&] { return QString::fromLocal8Bit(screen.readAll()) + folders.log(QStringLiteral("a")); };
    REQUIRE_MESSAGE(WaitFor([&] { return folders.log(QStringLiteral("a")).contains(QStringLiteral("| Execute Application\n")); }),
                    said().toStdString());
    // Its display, as its system log names it.
    const QRegularExpressionMatch display =
        QRegularExpression(QStringLiteral("for display (x11:\\S+) and user data folder")).match(folders.log(QStringLiteral("a")));
    REQUIRE_MESSAGE(display.hasMatch(), said().toStdString());
    // The display goes along because this velmc runs on the virtual screen, not on the display of
    // the test's own environment.
    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("FILEDIA;0;LOCKUI;1;"), 1, 30000,
                        display.captured(1)));
    // LOCKUI is the second command sent, so its answered prompt shows that FILEDIA has had its
    // answer too. Interrupting sooner could lose a setting.
    REQUIRE(WaitFor([&] {
        return folders.sessionFile(QStringLiteral("a"), kTranscriptFile)
            .contains(QStringLiteral("Enter new value for LOCKUI <0>: 1"));
    }));

    // Ctrl+C in the terminal.
    REQUIRE(::kill(pid_t(-group), SIGINT) == 0);
    const bool ended = screen.waitForFinished(kLimitMs);
    INFO(said().toStdString());
    REQUIRE(ended);
    CHECK(screen.exitStatus() == QProcess::NormalExit);
    // This is the status of the script, so it has to hand on a clean end as 0 even though Ctrl+C
    // reached the script as well.
    CHECK(screen.exitCode() == 0);
    const QStringList phases = folders.phases(QStringLiteral("a"));
    CHECK(InOrder(phases, {QStringLiteral("Exit Application Initiation"), QStringLiteral("Destroy Main Window"),
                           QStringLiteral("Uninitialize DWGDirect"), QStringLiteral("Exit Done")}));
    CHECK(folders.sessionFolder(QStringLiteral("a")).contains(QStringLiteral("/sessions/good/session_")));
    QFile profile(folders.appData(QStringLiteral("a")) + QStringLiteral("/Profiles/__unnamed profile__/profile.xml"));
    REQUIRE(profile.open(QIODevice::ReadOnly));
    // The FILEDIA 0 typed above is stored as the word false.
    CHECK(QString::fromUtf8(profile.readAll()).contains(QStringLiteral("name=\"filedia\" value=\"false\"")));

    // The next start has them. Both runs write to one system log: its own
    // record of the event loop tells that it runs.
    Velmc next(folders, QStringLiteral("a"), {});
    REQUIRE(next.started());
    REQUIRE_MESSAGE(WaitFor([&] { return next.log().count(QStringLiteral("| Execute Application\n")) >= 2; }),
                    next.report());
    // The command is sent for its prompt, which shows the stored value in angle brackets; x merely
    // answers it.
    REQUIRE(SendCommand(folders, QStringLiteral("a"), QStringLiteral("LOCKUI;x;")));
    CHECK_MESSAGE(next.waitForSessionFile(kTranscriptFile, QStringLiteral("Enter new value for LOCKUI <1>: ")),
                  next.report());
    next.signal(SIGTERM);
    CHECK(next.finish() == 0);
}
