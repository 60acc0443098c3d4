#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct Run
{
    int exitCode = -1;
    QString output;
    QStringList phases;
    QString tempRoot;
};

// Starts velmc without a screen in private folders and collects the
// messages of its system log.
Run runVelmc(const QTemporaryDir& dir, const QStringList& args, const QMap<QString, QString>& extraEnv = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KR_HOLVANE_APPDATA_DIR"), dir.filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    // A private runtime folder: no hand-over to another running velmc.
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("NardekArgs"));
    for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    QDir().mkpath(dir.filePath(QStringLiteral("tmp")));

    Run run;
    run.tempRoot = dir.filePath(QStringLiteral("tmp"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VELMC_PATH), args);
    REQUIRE(process.waitForStarted(30000));
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        FAIL("velmc did not end");
    }
    run.output = QString::fromUtf8(process.readAll());
    INFO(run.output.toStdString());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;

    QFile log(dir.filePath(QStringLiteral("appdata/logs/vc_system_logfile.log")));
    REQUIRE(log.open(QIODevice::ReadOnly));
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('|');
        if (fields.size() >= 6 && fields.at(4).trimmed() == "main")
            run.phases << QString::fromUtf8(line.mid(line.indexOf(fields.at(5)))).trimmed();
    }
    return run;
}

// Whether expected appears in phases in this order (other records between).
bool inOrder(const QStringList& phases, const QStringList& expected)
{
    int at = 0;
    for (const QString& p : phases)
        if (at < expected.size() && p == expected.at(at))
            ++at;
    return at == expected.size();
}
} // namespace

TEST_CASE("a unit-test run goes through the start-up and shut-down phases")
{
    QTemporaryDir dir;
    const Run run = runVelmc(dir, {QStringLiteral("/ut"), QStringLiteral("x"),
                                   QStringLiteral("-tc=group-code classes")});
    CAPTURE(run.phases.join(QLatin1Char('\n')).toStdString());
    CHECK(run.exitCode == 0);
    // Without an "OutputOverride" the crash folder lies in the user data folder.
    const QString crashFolder = QDir::toNativeSeparators(dir.filePath(QStringLiteral("appdata/crashes")));
    CHECK(inOrder(run.phases, {QStringLiteral("Crash handler: not started"),
                               QStringLiteral("Collecting crash reports in ") + crashFolder,
                               QStringLiteral("Start application"), QStringLiteral("HDPI Scaling enabled"),
                               QStringLiteral("Application Initialize"), QStringLiteral("Initialize DWGDirect"),
                               QStringLiteral("Load LISP Module"), QStringLiteral("Create Main Window"),
                               QStringLiteral("Execute Application Initiation"),
                               QStringLiteral("Destroy Main Window"), QStringLiteral("Uninitialize DWGDirect"),
                               QStringLiteral("Shut down Crash Reporter"), QStringLiteral("Exit Done")}));
    CHECK_FALSE(run.phases.contains(QStringLiteral("Execute Application")));
    CHECK(run.phases.last() == QStringLiteral("Exit Done"));

    // The session ended normally: its folder moved to "good" with both records.
    QDirIterator it(crashFolder, {QStringLiteral("log.txt")}, QDir::Files, QDirIterator::Subdirectories);
    REQUIRE(it.hasNext());
    const QString sessionLog = it.next();
    CHECK(sessionLog.contains(QStringLiteral("/sessions/good/session_")));
    QFile file(sessionLog);
    REQUIRE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    CHECK(text.contains(QStringLiteral("started at ")));
    CHECK(text.contains(QStringLiteral("ended at ")));
}

TEST_CASE("the exit status of a unit-test run is the test result")
{
    QTemporaryDir dir;
    const Run run = runVelmc(dir, {QStringLiteral("/ut"), QStringLiteral("x"), QStringLiteral("-ns"),
                                   QStringLiteral("-tc=deliberate failure for exit status checks")});
    CHECK(run.exitCode == 1);
}

TEST_CASE("a quit during the drawing-kit start skips the main window and still shuts down")
{
    QTemporaryDir dir;
    const Run run = runVelmc(dir, {}, {{QStringLiteral("KR_STANDIN_MISSING_MODULES"), QStringLiteral("KRCommands")}});
    CAPTURE(run.phases.join(QLatin1Char('\n')).toStdString());
    CHECK(run.exitCode == 0);
    CHECK(inOrder(run.phases, {QStringLiteral("Initialize DWGDirect"), QStringLiteral("Load LISP Module"),
                               QStringLiteral("Deallocate Render Threads"), QStringLiteral("Deallocate GL Contexts"),
                               QStringLiteral("Unload LISP Module"), QStringLiteral("Shut down Crash Reporter"),
                               QStringLiteral("Exit Done")}));
    CHECK_FALSE(run.phases.contains(QStringLiteral("Create Main Window")));
    CHECK_FALSE(run.phases.contains(QStringLiteral("Execute Application")));
}

TEST_CASE("NardekArgs replaces the switches while doctest keeps the process's own arguments")
{
    QTemporaryDir dir;
    const Run run = runVelmc(dir, {QStringLiteral("-tc=group-code classes")},
                             {{QStringLiteral("NardekArgs"), QStringLiteral("/ut \"x y\"")}});
    CHECK(run.exitCode == 0);
    CHECK(run.output.contains(QRegularExpression(QStringLiteral("test cases:\\s+1 \\|\\s+1 passed"))));
    CHECK_FALSE(run.phases.contains(QStringLiteral("Execute Application")));
}

TEST_CASE("start-up opens the named drawings and the watchdog ends a stuck automated run")
{
    QTemporaryDir dir;
    const Run run = runVelmc(dir, {QStringLiteral("/atfbomb"), QStringLiteral("missing-drawing.dwg")},
                             {{QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"), QStringLiteral("0.05")}});
    CHECK(run.exitCode == 124);
    CHECK(run.phases.contains(QStringLiteral("Execute Application")));
    QFile log(dir.filePath(QStringLiteral("appdata/logs/vc_system_logfile.log")));
    REQUIRE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    CHECK(text.contains(QStringLiteral("Cannot find drawing missing-drawing.dwg.")));
    CHECK(text.contains(QStringLiteral("ends the process with status 124")));
}
