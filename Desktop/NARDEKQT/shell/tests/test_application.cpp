/*
 * Exercises helpers around the application's life: the command channel, the exit status, the
 * watchdog's wait, library loading and the performance logger. The channel and library tests build
 * a bare application on a made-up argument list, because they depend on Qt's event handling; the
 * others call free or static functions. Several tests change process-wide state, such as an
 * environment variable, a debug setting or the loading mode, and put the old value back for the
 * tests that follow.
 */
#include "KrATFBomb.h"
#include "KrApplicationImpl.h"
#include "KrShellTestSupport.h"
#include "KrDebugSettings.h"
#include "KrUtils.h"
#include "KrWinIpc.h"
#include "KrWinLibrary.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <doctest/doctest.h>

namespace {
using TestApplication = KrShellTest::BareApplication;

// Sets the debug setting for one scope. The old value is read in the initialiser list, before the
// body overwrites it.
struct ChannelSetting
{
    explicit ChannelSetting(bool on)
        : m_old(CKrDebugSettings::Get(CKrString(QStringLiteral("commandchannel"))))
    {
        CKrDebugSettings::Set(CKrString(QStringLiteral("commandchannel")), CKrString(on ? QStringLiteral("1") : QString()));
    }
    ~ChannelSetting() { CKrDebugSettings::Set(CKrString(QStringLiteral("commandchannel")), m_old); }
    CKrString m_old;
};

} // namespace

TEST_CASE("the command channel holds the texts that come before the drawings of the start are open, then runs them "
          "in their order")
{
    char arg0[] = "velmc";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    TestApplication app(argc, argv);
    ChannelSetting on(true);
    // A reference, not a copy: the same list is watched while texts are held (empty), after the
    // channel opens (two) and after a direct delivery (three).
    auto& queued = app.GetExpressionList();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    REQUIRE(dispatcher != nullptr);
    // As the message window hands a message on: to the installed filters.
    const auto deliver = [dispatcher](quint64 dwData, const QByteArray& text) {
        KrWin::COPYDATASTRUCT cds;
        cds.dwData = dwData;
        // The count includes the closing zero byte, so LINE is sent as 5 bytes. The text belongs
        // to the caller's temporary, so a receiver that holds it for later has to copy it before
        // deliver returns.
        cds.cbData = quint32(text.size() + 1);
        cds.lpData = text.constData();
        KrWin::MSG msg;
        msg.message = KrWin::WM_COPYDATA;
        msg.lParam = reinterpret_cast<qintptr>(&cds);
        long result = 0;
        return dispatcher->filterNativeEvent(QByteArray(KrWin::kNativeEventType), &msg, &result);
    };

    // An event loop of the opening receives them: taken, not yet run.
    CHECK(deliver(1, "LINE"));
    CHECK(deliver(1, "CIRCLE"));
    // A message with another dwData is reported as not taken, and the size check after the opening
    // shows that its text was not held either.
    CHECK_FALSE(deliver(0xBAD0BAD0u, "HANDOVER"));
    CHECK(queued.isEmpty());

    app.OpenCommandChannel();
    REQUIRE(queued.size() == 2);
    CHECK(queued.at(0)->GetResBuf()->getString() == "LINE");
    CHECK(queued.at(1)->GetResBuf()->getString() == "CIRCLE");
    // Afterwards the application's own filter runs each text as it comes.
    CHECK(deliver(1, "ARC"));
    REQUIRE(queued.size() == 3);
    CHECK(queued.at(2)->GetResBuf()->getString() == "ARC");
}

TEST_CASE("exit codes beyond eight bits get their own status")
{
    // Codes from 0 to 255 fit the eight bits of a process status and pass unchanged. 256 would be
    // cut to 0 and read as success, so it becomes 125, as does -1; the watchdog's code gets 124
    // for itself.
    CHECK(KrProcessExitStatus(0) == 0);
    CHECK(KrProcessExitStatus(3) == 3);
    CHECK(KrProcessExitStatus(255) == 255);
    CHECK(KrProcessExitStatus(CKrATFBomb::kExitCode) == 124);
    CHECK(KrProcessExitStatus(256) == 125);
    CHECK(KrProcessExitStatus(-1) == 125);
}

TEST_CASE("the watchdog waits the ratio of a minute")
{
    const CKrString name(QStringLiteral("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO"));
    bool had = false;
    const CKrString old = CKrUtils::getenv(name, &had);
    // 2.5 times 60000 ms gives 150000.
    CKrUtils::putenv(name, CKrString(QStringLiteral("2.5")));
    CHECK(CKrATFBomb::WaitMilliseconds() == 150000);
    // A text that is no number counts like an unset variable: one minute.
    CKrUtils::putenv(name, CKrString(QStringLiteral("fast")));
    CHECK(CKrATFBomb::WaitMilliseconds() == 60000);
    // Also the clean-up for a variable that was unset at the start; an old value is written back
    // only when there was one.
    qunsetenv("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO");
    CHECK(CKrATFBomb::WaitMilliseconds() == 60000);
    if (had)
        CKrUtils::putenv(name, old);
}

// Run only on request (velmc /ut x -ns -tc=...): shows that the exit status
// of a unit-test run is the test result.
TEST_CASE("deliberate failure for exit status checks" * doctest::skip() *
          doctest::description("runs on request only (-ns): it fails on purpose"))
{
    FAIL("deliberate failure");
}

TEST_CASE("threaded library loading delivers posted events first and gives the same handle")
{
    // Counts the User events that reach it and leaves other events to QObject.
    struct Receiver : QObject
    {
        int seen = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User) {
                ++seen;
                return true;
            }
            return QObject::event(e);
        }
    } receiver;
    char arg0[] = "velmc";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    TestApplication app(argc, argv);
    const bool wasThreaded = KrIsThreadedLibraryLoading();
    KrSetThreadedLibraryLoading(true);
    // No event loop runs in this test, so the posted event can arrive only if LoadLibrary itself
    // delivers events. The count of 1 right after the call shows that it did.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    void* handle = app.LoadLibrary(QStringLiteral("libm.so.6"));
    CHECK(receiver.seen == 1);
    CHECK(handle != nullptr);
    CHECK(app.LoadLibrary(QStringLiteral("no_such_library_x.dll")) == nullptr);
    KrSetThreadedLibraryLoading(wasThreaded);
    KrWin::FreeLibrary(handle);
}

TEST_CASE("the performance logger is started only from the program's folder, with the profile's temporary folder")
{
    QTemporaryDir root;
    REQUIRE(root.isValid());
    const QString program = root.filePath(QStringLiteral("bin"));
    const QString onPath = root.filePath(QStringLiteral("path"));
    const QString temp = root.filePath(QStringLiteral("profile temp"));
    for (const QString& folder : {program, onPath, temp})
        REQUIRE(QDir().mkpath(folder));
    // A logger that writes its arguments beside itself.
    const auto placeLogger = [](const QString& folder, bool executable) {
        QFile script(folder + QStringLiteral("/KrPerfLogger"));
        REQUIRE(script.open(QIODevice::WriteOnly));
        // Writes one argument per line to a temporary file and then renames it, so the polling
        // reader never finds a half-written KrPerfLogger.args. $0 is the script's own path, which
        // puts the result beside the logger that ran.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
        script.close();
        QFile::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        script.setPermissions(permissions);
    };
    const auto argumentsSeen = [](const QString& folder) {
        QFile args(folder + QStringLiteral("/KrPerfLogger.args"));
        QElapsedTimer clock;
        clock.start();
        // The logger is a separate process, so its file may appear some time after the start has
        // returned. The wait ends after 20 seconds; a missing file then gives an empty list, which
        // fails the comparison.
        while (!args.exists() && clock.elapsed() < 20000)
            QThread::msleep(20);
        return args.open(QIODevice::ReadOnly) ? QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                              : QStringList();
    };
    placeLogger(onPath, true);
    const QByteArray oldPath = qgetenv("PATH");
    // Placed first on the search path, so a start by bare name would find this logger.
    qputenv("PATH", QFile::encodeName(onPath) + ':' + oldPath);

    // None in the program's folder: the one on the search path is not taken.
    CHECK_FALSE(KrStartPerfLogger(program, temp, 41, 7));
    // The right folder is not enough: a file without execute permission must be refused too.
    placeLogger(program, false);
    CHECK_FALSE(KrStartPerfLogger(program, temp, 41, 7));
    placeLogger(program, true);
    // The logger could run now; the empty temporary folder alone prevents the start.
    CHECK_FALSE(KrStartPerfLogger(program, QString(), 41, 7));

    REQUIRE(KrStartPerfLogger(program, temp, 41, 7));
    // The folder name contains a space, so the -f entry stays one line only if it was passed as a
    // single argument.
    CHECK(argumentsSeen(program) ==
          QStringList({QStringLiteral("-p41"), QStringLiteral("-t7"), QStringLiteral("-f") + temp + QLatin1Char('/')}));
    qputenv("PATH", oldPath);
    CHECK_FALSE(QFile::exists(onPath + QStringLiteral("/KrPerfLogger.args")));
}
