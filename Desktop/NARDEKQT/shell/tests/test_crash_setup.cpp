/*
 * Exercises session records, the choice of the crash folder, the writing of crash reports and the
 * early signal hooks, using real processes and temporary folders. Crashes happen in forked
 * children, which inherit the parent's handler, manager and parameters, while the parent checks
 * the ending signal and reads the files left behind. Whatever a child needs must therefore be set
 * up before the fork. The registered session, crash handler, crash manager, registry files and
 * TMPDIR are process-wide, so tests that change them put them back, many through the shared
 * fixture.
 */
#include "KrCrashClient.h"
#include "KrCrashRpt.h"
#include "KrCrashSetup.h"
#include "KrPathMacros.h"
#include "KrServices.h"
#include "KrSessionImpl.h"
#include "KrWinRegistry.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include <doctest/doctest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Gives an empty string both for an empty file and for one that cannot be opened, so a comparison
// with expected text fails in either case.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Searches at any depth, since reports share one file name and so lie in separate folders. The
// order is whatever the directory iterator yields; callers count the reports, go through them all,
// or take the first after checking that there is just one.
QStringList crashReports(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("crash.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Runs body in a child process and answers how it ended: the signal that
// ended it, or 0 when it exited.
int signalOfChild(void (*body)())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A zero limit keeps the deliberate crashes from leaving core files.
        struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Silences what the child prints to the error stream as it dies, so that it does not mix
        // with the test output.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2(devNull, 2);
        // If body returns, _exit ends the child at once. Returning into the test instead would run
        // the copied fixture's destructor and delete the temporary folder the parent still uses.
        body();
        ::_exit(0);
    }
    int status = 0;
    // Polls up to 200 times with 50 ms between, about 10 seconds, so a child that hangs in its
    // crash handler cannot block the test run.
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        QThread::msleep(50);
    // Once the loop has reaped the child, this call fails with -1 and leaves status as it was. A
    // result of 0 means the child still runs, so it is killed and reaped.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        // Neither a signal number nor the 0 of a normal exit, so a hang fails every comparison the
        // callers make.
        return -1;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A private registry and temporary folder for one test.
struct CrashFixture
{
    // Members are destroyed after the destructor body, so the handler is stopped and the paths are
    // reset before the folder is removed.
    QTemporaryDir dir;
    QByteArray oldTmp = qgetenv("TMPDIR");
    // qgetenv gives an empty array for an unset variable as well as for an empty one; this flag
    // lets the destructor choose between setting and unsetting.
    bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    CKrSession* previousSession = krSession();
    // Like the other saved values, taken in the member initializers, before the constructor body
    // or a test changes anything.
    KrCrashHandlerSettings previousHandler = GetCrashHandlerSettings();

    // The folder dir already exists when TMPDIR is changed, so it lies in the previous temporary
    // location, and fallback folders made by the tests lie inside it and go with it.
    CrashFixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        KrWin::SetRegistryFiles(dir.filePath(QStringLiteral("machine.ini")), dir.filePath(QStringLiteral("user.ini")));
        qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    }
    ~CrashFixture()
    {
        // The test's handler goes first; a handler from before the test is then started again with
        // its saved settings, but only if one was installed.
        StopCrashHandler();
        if (previousHandler.installed)
            StartCrashHandler(previousHandler.handlerPath, previousHandler.crashFolder, previousHandler.parameters);
        KrWin::SetRegistryFiles(QString(), QString());
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
        krSetSession(previousSession);
    }
    // Writes into the registry files the constructor selected, so it must run before the code that
    // looks up the crash folder.
    void setOverride(const QString& folder)
    {
        KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Velm\\CrashHandling"));
        REQUIRE(key.setValue(QStringLiteral("OutputOverride"), folder));
    }
    // programName turns up in the name of the fallback folder. product2 changes both the crash
    // subfolder and the application name reported, as the tests below show.
    KrCrashProductData product(bool product2 = false) const
    {
        KrCrashProductData p;
        p.programName = QStringLiteral("velmc");
        p.programNameAndVersion = QStringLiteral("Velm CAD 1.2");
        p.version = QStringLiteral("1.2.3");
        p.manufacturer = QStringLiteral("Velm");
        p.mailList = QStringLiteral("a@x;b@x");
        p.reportTitle = QStringLiteral("Crash");
        p.reportUrl = QStringLiteral("https://crash.example");
        p.product2 = product2;
        return p;
    }
};
} // namespace

TEST_CASE("session user name from the home location")
{
    struct Case
    {
        QStringList homes;
        const char* user;
    };
    // Exactly one home location gives its last path part, "/home/bob" giving "bob". No location,
    // two locations or a bare root give "user".
    const Case cases[] = {
        {{}, "user"},
        {{QStringLiteral("/home/bob")}, "bob"},
        {{QStringLiteral("/home/bob/"), QStringLiteral("/home/eve")}, "user"},
        {{QStringLiteral("/")}, "user"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.homes.join(QLatin1Char(',')).toStdString());
        CHECK(CKrSessionImpl::SessionUserName(c.homes) == QLatin1String(c.user));
    }
}

TEST_CASE("a session keeps one record per line and ends once")
{
    QTemporaryDir root;
    CKrSession* previous = krSession();
    {
        CKrSessionImpl session;
        REQUIRE(session.Start(root.path()));
        CHECK(krSession() == &session);
        const QString user = CKrSessionImpl::SessionUserName(QStandardPaths::standardLocations(QStandardPaths::HomeLocation));
        CHECK(session.GetUserFolder() == QDir::toNativeSeparators(root.path() + QLatin1Char('/') + user));
        // The folder name ends in a 14-digit time and 16 hexadecimal digits. The user folder is
        // escaped because a temporary path can contain characters with a meaning in a pattern.
        CHECK(QRegularExpression(QStringLiteral("^%1/sessions/bad/session_\\d{14}_[0-9a-f]{16}$")
                                     .arg(QRegularExpression::escape(session.GetUserFolder())))
                  .match(session.GetSessionFolder())
                  .hasMatch());
        // Others cannot read the user's sessions.
        CHECK((QFile::permissions(session.GetUserFolder()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)) == 0);

        session.CmdHistory(CKrString(QStringLiteral("Command: LINE\nSpecify first point:")));
        session.End();
        // A second End() must add no second record; the count of "ended at" below proves it.
        session.End();
        CHECK(krSession() == nullptr);
        const QString log = readAll(session.GetLogFileName());
        CHECK(log.count(QStringLiteral("started at ")) == 1);
        CHECK(log.count(QStringLiteral("ended at ")) == 1);
        CHECK(QRegularExpression(QStringLiteral("^started at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\n"))
                  .match(log)
                  .hasMatch());
        // A line break inside the text is written as a backslash and an n, so the two-line entry
        // stays one record and the only real line break is the one at its end.
        CHECK(readAll(session.GetHistoryFileName()) == QStringLiteral("Command: LINE\\nSpecify first point:\n"));
        session.CmdHistory(CKrString(QStringLiteral("after the end")));
        CHECK_FALSE(readAll(session.GetHistoryFileName()).contains(QStringLiteral("after the end")));
    }
    SUBCASE("a folder that cannot be made leaves the session unregistered")
    {
        // A plain file stands where the root folder should be, so no folder can be made beneath
        // it.
        QFile blocker(root.filePath(QStringLiteral("file")));
        REQUIRE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        CKrSessionImpl session;
        // Cleared first, so that the null found afterwards shows that the failed Start()
        // registered nothing.
        krSetSession(nullptr);
        CHECK_FALSE(session.Start(blocker.fileName()));
        CHECK(krSession() == nullptr);
        session.End();
    }
    krSetSession(previous);
}

TEST_CASE("a start tells whether the newest earlier session ended under bad")
{
    QTemporaryDir root;
    const QString sessions = root.path();
    auto make = [&](const char* state, const char* name) {
        REQUIRE(QDir().mkpath(sessions + QLatin1Char('/') + QLatin1String(state) + QLatin1Char('/') + QLatin1String(name)));
    };
    CHECK(CKrSessionImpl::PreviousBadSession(sessions).isEmpty());
    // Folders are made in date order and the newest one decides. Bad on the 1st then good on the
    // 2nd gives nothing; bad on the 3rd gives that folder; good on the 4th gives nothing again.
    make("bad", "session_20260101090000_00000000000000aa");
    make("good", "session_20260102090000_00000000000000bb");
    CHECK(CKrSessionImpl::PreviousBadSession(sessions).isEmpty());
    make("bad", "session_20260103090000_00000000000000cc");
    CHECK(CKrSessionImpl::PreviousBadSession(sessions) ==
          QDir::toNativeSeparators(sessions + QStringLiteral("/bad/session_20260103090000_00000000000000cc")));
    make("good", "session_20260104090000_00000000000000dd");
    CHECK(CKrSessionImpl::PreviousBadSession(sessions).isEmpty());

    // A session that still runs (another instance) has not ended: it is
    // passed over. Once its process is gone, it is the newest bad one.
    int ready[2];
    // The pipe tells the parent when the child's Start() is done; looking for the folder earlier
    // would be a race.
    REQUIRE(::pipe(ready) == 0);
    const pid_t other = ::fork();
    REQUIRE(other >= 0);
    if (other == 0) {
        // The child pauses until it is killed and so never reaches End(), which leaves its session
        // folder under bad.
        CKrSessionImpl session;
        const char byte = session.Start(root.path()) ? 's' : 'n';
        (void)::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a child that dies before writing gives end of file here
    // instead of an endless wait.
    REQUIRE(::read(ready[0], &byte, 1) == 1);
    ::close(ready[0]);
    REQUIRE(byte == 's');
    const QString user = CKrSessionImpl::SessionUserName(QStandardPaths::standardLocations(QStandardPaths::HomeLocation));
    // A started session lies under root, user name and sessions, apart from the folders made by
    // hand directly under root, so only the child's session is found here.
    const QString own = root.filePath(user + QStringLiteral("/sessions"));
    const QStringList started = QDir(own + QStringLiteral("/bad")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    REQUIRE(started.size() == 1);
    const QString otherFolder = QDir::toNativeSeparators(own + QStringLiteral("/bad/") + started.first());
    CHECK(CKrSessionImpl::IsSessionRunning(otherFolder));
    CHECK(CKrSessionImpl::PreviousBadSession(own).isEmpty());
    {
        CKrSession* previous = krSession();
        CKrSessionImpl second;
        REQUIRE(second.Start(root.path()));
        // A session counts as running also when the asking process is the one that owns it, until
        // its End().
        CHECK(CKrSessionImpl::IsSessionRunning(second.GetSessionFolder()));
        second.End();
        CHECK_FALSE(CKrSessionImpl::IsSessionRunning(second.GetSessionFolder()));
        krSetSession(previous);
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    // SIGKILL takes effect asynchronously, so this is asked only after waitpid has confirmed that
    // the child is gone.
    CHECK_FALSE(CKrSessionImpl::IsSessionRunning(otherFolder));
    // The second session began later and ended properly. Its folder under good is removed so that
    // it cannot count as the newest and hide the killed child's session.
    REQUIRE(QDir(own + QStringLiteral("/good")).removeRecursively());
    CHECK(CKrSessionImpl::PreviousBadSession(own) == otherFolder);
}

TEST_CASE_FIXTURE(CrashFixture, "crash folder from the registry, the user data folder or a private temporary folder")
{
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    SUBCASE("an existing override gets crashes, or Crash Logs/crashes for product 2")
    {
        setOverride(dir.path());
        CHECK(KrCrashFolder(product()) == QDir::toNativeSeparators(dir.path() + QStringLiteral("/crashes")));
        CHECK(KrCrashFolder(product(true)) == QDir::toNativeSeparators(dir.path() + QStringLiteral("/Crash Logs/crashes")));
    }
    SUBCASE("a missing override falls back to the temporary folder, not the user data folder")
    {
        setOverride(dir.filePath(QStringLiteral("missing")));
        const QString folder = KrCrashFolder(product());
        CHECK(folder == QDir::toNativeSeparators(tmp + QStringLiteral("/velmc_crash_database")));
        struct stat st;
        // lstat does not follow links, so the mode checked is that of the entry itself: full
        // access for the owner and none for anyone else.
        REQUIRE(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
        CHECK((st.st_mode & 0777) == 0700);
    }
    SUBCASE("without an override the user data folder is used")
    {
        // No override is set here, and the fixture's registry files are new, so the lookup goes on
        // to the user data folder, which is made beforehand.
        const QString userData = GetKrUserDataPath(0, false, true, false);
        QDir().mkpath(userData);
        CHECK(KrCrashFolder(product()) == QDir::toNativeSeparators(userData + QStringLiteral("/crashes")));
    }
    SUBCASE("a link or an open folder at the shared name is not taken as it is")
    {
        setOverride(dir.filePath(QStringLiteral("missing")));
        const QString shared = tmp + QStringLiteral("/velmc_crash_database");
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        // A link at the shared name must not be followed. The folder then gets the user id as a
        // suffix, so for id 1000 the name ends in "velmc_crash_database_1000".
        REQUIRE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), shared));
        const QString folder = KrCrashFolder(product());
        CHECK(folder == QDir::toNativeSeparators(QStringLiteral("%1_%2").arg(shared).arg(::getuid())));
        CHECK(QFileInfo(folder).isDir());

        // Removes the link itself, not its target, which frees the name for a real folder.
        QFile::remove(shared);
        QDir().mkpath(shared);
        // A real folder of the same user that others can read keeps its name, but loses that
        // access when it is chosen.
        QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        CHECK(KrCrashFolder(product()) == QDir::toNativeSeparators(shared));
        CHECK((QFile::permissions(shared) & QFileDevice::ReadOther) == 0);
    }
}

TEST_CASE("crash mail address by system language")
{
    struct Case
    {
        const char* list;
        int lang;
        const char* mail;
    };
    // The language number is a zero-based index into the list. An index out of range or an empty
    // entry falls back to the first: "a;b" with 5 gives "a", and "a;;c" with 1 gives "a". In ";b"
    // the first entry is itself empty, so the result is empty.
    const Case cases[] = {
        {"a;b", 5, "a"}, {"a;b", -1, "a"}, {"a;b", 1, "b"}, {"a;;c", 1, "a"}, {"a;;c", 2, "c"}, {"", 0, ""}, {";b", 0, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.list);
        CAPTURE(c.lang);
        CHECK(KrCrashMailAddress(QString::fromLatin1(c.list), c.lang) == QLatin1String(c.mail));
    }
}

TEST_CASE_FIXTURE(CrashFixture, "crash reporting starts the session in the crash folder with the fourteen parameters")
{
    setOverride(dir.path());
    CKrSessionImpl session;
    // This path is never created. The handler is expected in the program's own folder, so
    // bin/velmc leads to bin/KrCrashHandler, which does not exist either.
    const QString program = dir.filePath(QStringLiteral("bin/velmc"));
    const KrCrashReporting reporting = KrStartCrashReporting(session, product(), program);
    CHECK(reporting.handlerPath == QDir::toNativeSeparators(dir.filePath(QStringLiteral("bin/KrCrashHandler"))));
    // Concerns the running test program with links resolved, not the made-up program path above.
    CHECK(KrProgramFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    CHECK(reporting.crashFolder == QDir::toNativeSeparators(dir.path() + QStringLiteral("/crashes")));
    // No handler program: not started, but the signals are caught.
    CHECK_FALSE(reporting.started);
    CHECK(IsCrashHandlerInstalled());
    CHECK(GetCrashManager() != nullptr);
    // The session is started with the crash folder as its root, so its records lie beneath the
    // place where the reports go.
    CHECK(session.GetSessionFolder().startsWith(reporting.crashFolder));

    const auto params = KrCrashParameters(product(), session, program);
    CHECK(params.size() == 14);
    CHECK(params.at("appNameUTF8") == "Velm CAD 1.2");
    CHECK(KrCrashParameters(product(true), session, program).at("appNameUTF8") == "velmc");
    CHECK(params.at("mailSubjectUTF8") == "Crash");
    CHECK(params.at("urlUTF8") == "https://crash.example");
    CHECK(params.at("appVersionUTF8") == "1.2.3");
    CHECK(params.at("manufacturerUTF8") == "Velm");
    CHECK(params.at("imageNameUTF8") == program.toStdString());
    CHECK(params.at("imageDirUTF8") == dir.filePath(QStringLiteral("bin")).toStdString());
    CHECK(params.at("rootFolderUTF8") == reporting.crashFolder.toStdString());
    CHECK(params.at("sessionFolderUTF8") == session.GetSessionFolder().toStdString());
    CHECK(params.at("sessionFolderUTF8").find("/sessions/bad/session_") != std::string::npos);
    CHECK(params.at("historyFileNameUTF8") == session.GetHistoryFileName().toStdString());
    // Only its presence is checked, because the address picked from the list depends on the
    // language of the system.
    CHECK(params.count("mailToUTF8") == 1);
    // Stopping also clears the current crash manager, as the next check shows.
    StopCrashHandler();
    CHECK(GetCrashManager() == nullptr);
    session.End();
}

TEST_CASE_FIXTURE(CrashFixture, "a crashing process leaves a crash report and its session under bad")
{
    CKrSessionImpl session;
    REQUIRE(session.Start(dir.path()));
    // The second value holds the characters that XML reserves, to show that parameter values are
    // escaped on the way into the report.
    std::map<std::string, std::string> params{{"sessionFolderUTF8", session.GetSessionFolder().toStdString()},
                                              {"note", "a<b & \"c\""}};
    // There is no program at this path, so the result is false, but the signals are caught all the
    // same and the children below still write reports.
    CHECK_FALSE(StartCrashHandler(dir.filePath(QStringLiteral("KrCrashHandler")), dir.path(), params));

    struct Case
    {
        void (*body)();
        int signal;
        const char* name;
    };
    // Lambdas without captures convert to the plain function pointer that signalOfChild takes. The
    // signal expected is the one raised, so after writing its report the handler must still let
    // the process die of it.
    const Case cases[] = {
        {[] { ::raise(SIGSEGV); }, SIGSEGV, "SIGSEGV"},
        {[] { std::abort(); }, SIGABRT, "SIGABRT"},
        {[] {
             // Installed inside the child, so the parent keeps its own message handler. qFatal
             // ends in an abort, hence SIGABRT.
             qInstallMessageHandler(KrQtMessageHandler);
             qFatal("fatal state");
         },
         SIGABRT, "SIGABRT"},
    };
    int expectedReports = 0;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(signalOfChild(c.body) == c.signal);
        const QStringList reports = crashReports(dir.path());
        // Every child must add exactly one report, so the total goes 1, 2, 3; a second report for
        // one crash would fail here.
        REQUIRE(reports.size() == ++expectedReports);
    }
    for (const QString& report : crashReports(dir.path())) {
        const QString text = readAll(report);
        CHECK(text.startsWith(QStringLiteral("<?xml")));
        CHECK(text.contains(QStringLiteral("value=\"%1\"").arg(session.GetSessionFolder())));
        CHECK(text.contains(QStringLiteral("value=\"a&lt;b &amp; &quot;c&quot;\"")));
        CHECK(text.contains(QStringLiteral("<signal number=")));
        CHECK(text.endsWith(QStringLiteral("</crash>\n")));
        CHECK((QFile::permissions(report) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)) == 0);
    }
    QString all;
    for (const QString& report : crashReports(dir.path()))
        all += readAll(report);
    CHECK(all.count(QStringLiteral("name=\"SIGSEGV\"")) == 1);
    // One comes from the direct abort and one from qFatal.
    CHECK(all.count(QStringLiteral("name=\"SIGABRT\"")) == 2);
    // The process that crashed never ended its session.
    CHECK(session.GetSessionFolder().contains(QStringLiteral("/sessions/bad/")));
    // This process has the same session open and ends it only below, so an end record here could
    // only come from a crashed child.
    CHECK_FALSE(readAll(session.GetLogFileName()).contains(QStringLiteral("ended at")));
    StopCrashHandler();
    session.End();
}

TEST_CASE_FIXTURE(CrashFixture, "the crash-handler program runs on the report")
{
    const QString handler = dir.filePath(QStringLiteral("KrCrashHandler"));
    const QString seen = dir.filePath(QStringLiteral("seen.txt"));
    {
        // The inner scope flushes and closes the script before it is started as a program.
        QFile script(handler);
        REQUIRE(script.open(QIODevice::WriteOnly));
        // The script stores its first argument in seen.txt, which lets the test compare it with
        // the path of the report.
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(seen).toUtf8());
    }
    QFile::setPermissions(handler, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CHECK(StartCrashHandler(handler, dir.path(), {}));
    CHECK(signalOfChild([] { ::raise(SIGBUS); }) == SIGBUS);
    StopCrashHandler();
    const QStringList reports = crashReports(dir.path());
    REQUIRE(reports.size() == 1);
    // Read as soon as the crashed child has been reaped, so this also requires the handler program
    // to have finished by then.
    CHECK(readAll(seen).trimmed() == reports.first());
    CHECK(readAll(reports.first()).contains(QStringLiteral("name=\"SIGBUS\"")));
}

TEST_CASE_FIXTURE(CrashFixture, "crash reporting is not started without a crash folder")
{
    // Unlike a missing handler program, a missing crash folder stops the whole setup: no signal is
    // caught and no manager is set.
    CHECK_FALSE(StartCrashHandler(QString(), dir.filePath(QStringLiteral("missing")), {}));
    CHECK_FALSE(IsCrashHandlerInstalled());
    CHECK(GetCrashManager() == nullptr);
}

TEST_CASE_FIXTURE(CrashFixture, "a crash manager that goes is no longer the one a fatal signal reaches")
{
    CKrCrashManager* previousManager = GetCrashManager();
    {
        // Destroyed at the end of this scope while it is the current manager. It must take itself
        // out, or a later fatal signal would reach a destroyed object.
        CKrCrashManager manager;
        REQUIRE(manager.Configure(dir.path(), {}, QString()));
        SetCrashManager(&manager);
        CHECK(GetCrashManager() == &manager);
    }
    CHECK(GetCrashManager() == nullptr);
    // Another manager's end leaves the current one in place.
    CKrCrashManager current;
    SetCrashManager(&current);
    { CKrCrashManager other; }
    CHECK(GetCrashManager() == &current);
    // Put back while current still exists, so its destruction finds another manager registered.
    SetCrashManager(previousManager);
}

TEST_CASE_FIXTURE(CrashFixture, "early hooks hand a context to the crash manager")
{
    CKrCrashManager* previousManager = GetCrashManager();
    CKrCrashManager manager;
    REQUIRE(manager.Configure(dir.path(), {}, QString()));
    // The context holds only a pointer to this, so it must live as long as the context is used.
    // Zeroed registers are enough for these reports.
    ucontext_t machine{};
    KrCrashContext context;
    context.signal = SIGSEGV;
    context.machine = &machine;
    // The translator reports once until it is reset, so a call made before this test would
    // otherwise use up that one report.
    KrResetEarlyTranslator();

    SUBCASE("nothing without a manager")
    {
        SetCrashManager(nullptr);
        KrEarlyVectoredFilter(7, context);
        KrEarlyTranslator(&context);
        CHECK(crashReports(dir.path()).isEmpty());
    }
    SUBCASE("the vectored form: per thread, a repeated key or key 0 is not reported")
    {
        SetCrashManager(&manager);
        // Key 0 reports nothing, the first 7 brings the count to 1, and the second 7 is a repeat.
        KrEarlyVectoredFilter(0, context);
        KrEarlyVectoredFilter(7, context);
        KrEarlyVectoredFilter(7, context);
        CHECK(manager.ReportCount() == 1);
        // An empty context adds no report but still replaces the remembered key: the 7 that
        // follows is no longer a repeat and brings the count to 2.
        KrEarlyVectoredFilter(8, KrCrashContext());
        CHECK(manager.ReportCount() == 1);
        KrEarlyVectoredFilter(7, context);
        CHECK(manager.ReportCount() == 2);
        // The last key is remembered per thread, so 7 is new to this thread and the count becomes
        // 3.
        QThread* other = QThread::create([&] { KrEarlyVectoredFilter(7, context); });
        other->start();
        other->wait();
        delete other;
        CHECK(manager.ReportCount() == 3);
    }
    SUBCASE("the translator form: once, with a captured context when none is given")
    {
        SetCrashManager(&manager);
        // The call without a context comes first and is the one reported, with registers captured
        // on the spot; the second call is ignored although it brings a context.
        KrEarlyTranslator(nullptr);
        KrEarlyTranslator(&context);
        CHECK(manager.ReportCount() == 1);
        const QStringList reports = crashReports(dir.path());
        REQUIRE(reports.size() == 1);
        CHECK(readAll(reports.first()).contains(QStringLiteral("instruction=\"0x")));
    }
    // Takes the local manager out before it is destroyed and allows the translator to report again
    // for later code.
    SetCrashManager(previousManager);
    KrResetEarlyTranslator();

    SUBCASE("installing and removing the early hooks restores the previous handlers")
    {
        // The test runner's own handler steps aside: a crash of the child
        // then takes the default course.
        struct sigaction runner, before;
        // Sets the default action for SIGSEGV and keeps the runner's handler in runner, which is
        // put back at the end.
        std::memset(&before, 0, sizeof(before));
        before.sa_handler = SIG_DFL;
        ::sigaction(SIGSEGV, &before, &runner);
        KrInstallEarlyExceptionHandlers();
        struct sigaction during;
        ::sigaction(SIGSEGV, nullptr, &during);
        CHECK(KrEarlyExceptionHandlersInstalled());
        CHECK(reinterpret_cast<void*>(during.sa_sigaction) != reinterpret_cast<void*>(before.sa_sigaction));
        // The child passes through the early hook and must still end by SIGSEGV, because the
        // action that was in place before the hooks is the default one.
        CHECK(signalOfChild([] { ::raise(SIGSEGV); }) == SIGSEGV);
        KrRemoveEarlyExceptionHandlers();
        struct sigaction after;
        ::sigaction(SIGSEGV, nullptr, &after);
        CHECK_FALSE(KrEarlyExceptionHandlersInstalled());
        // Removal must bring back the action found at installation, here the default, and not the
        // runner's handler.
        CHECK(reinterpret_cast<void*>(after.sa_handler) == reinterpret_cast<void*>(SIG_DFL));
        ::sigaction(SIGSEGV, &runner, nullptr);
    }
}
