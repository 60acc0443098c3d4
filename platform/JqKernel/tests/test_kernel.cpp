/*
 * Exercises the kernel's common services: logging, environment and user data folders, registered
 * service pointers, debug settings, languages, exception texts, timers, tasks for the GUI thread,
 * message boxes and assertion handling. Much of this state belongs to the whole process, so tests
 * save the current value, set their own and put the old one back, with EnvGuard doing so for
 * environment variables. Output sent to the shared log is found again through a unique marker
 * placed in the message. Tests that involve a worker thread go through runOnWorker, which keeps
 * the GUI thread's event loop turning meanwhile.
 */
#include "KrCommandExpression.h"
#include "KrDebugSettings.h"
#include "KrInternal.h"
#include "KrLogger.h"
#include "KrEventHelperInfo.h"
#include "KrMessageBox.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrTestUtils.h"
#include "KrThreadUtils.h"
#include "KrTimer.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <doctest/doctest.h>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// Sets or removes an environment variable for one scope.
class EnvGuard
{
public:
    // Remembers the old value only if the variable was set. An empty m_old therefore means it was
    // missing, and the destructor removes it instead of leaving it set to nothing. The name is
    // kept as a bare pointer and must outlive the guard.
    EnvGuard(const char* name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        apply(value);
    }
    ~EnvGuard() { apply(m_old); }

private:
    // No value removes the variable, while an empty byte array is passed on as a value.
    void apply(const std::optional<QByteArray>& v)
    {
        if (v)
            qputenv(m_name, *v);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A file that cannot be opened gives an empty list, so a missing log shows up as a wrong line
// count. Empty parts are skipped because the line end after the last record would otherwise count
// as one more line.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Lines of a log file of the process-wide logger that contain the marker.
QStringList logLinesWith(const char* fileName, const QString& marker)
{
    // Other tests write to the same log, and it may hold lines from earlier on, so only lines with
    // the marker are returned.
    return readLines(GetNewLogger().logFilePath(CKrString(fileName))).filter(marker);
}

QString uniqueMarker() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Runs work on a worker thread while the GUI thread keeps handling events.
void runOnWorker(const std::function<void()>& work)
{
    QThread* worker = QThread::create(work);
    QEventLoop loop;
    // Connected before the start, so that a worker that finishes at once still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // After 10 seconds the loop ends even if the work hangs, and the wait below then reports the
    // failure instead of blocking the test run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The thread object may be deleted only once the thread has ended. If the wait fails, REQUIRE
    // leaves the function before the delete.
    REQUIRE(worker->wait(1000));
    delete worker;
}
} // namespace

TEST_CASE("logger writes one flushed line per record with every field")
{
    QTemporaryDir root;
    REQUIRE(root.isValid());
    CKrFileLogger logger(CKrString(root.path()));
    const QString path = root.path() + "/logs/unit.log";
    CHECK(logger.logFilePath(CKrString("unit.log")) == path);
    // Only a plain name is used: a record never leaves the logs folder.
    CHECK(logger.logFilePath(CKrString("../sub/evil.log")) == root.path() + "/logs/evil.log");

    // The line break in the message is written as a backslash and an n, which keeps the record on
    // one line. The source path is cut to its file name and joined with the line number as
    // main.cpp:42.
    logger.record(CKrLogRecord{CKrString("first line\nsecond line"), CKrString("/src/deep/dir/main.cpp"), 42,
                               CKrString("vc-system-logfile"), CKrString("main"), 777, 0x21, 1,
                               CKrString("unit.log")});
    QStringList lines = readLines(path); // read back while the logger lives: already on disk
    REQUIRE(lines.size() == 1);
    const QStringList fields = lines[0].split(" | ");
    // Time, thread id, category, source position, function and message. The two numbers 0x21 and 1
    // of the record do not appear.
    REQUIRE(fields.size() == 6);
    CHECK(QDateTime::fromString(fields[0], "yyyy-MM-dd hh:mm:ss.zzz").isValid());
    CHECK(fields[1] == "777");
    CHECK(fields[2] == "vc-system-logfile");
    CHECK(fields[3] == "main.cpp:42");
    CHECK(fields[4] == "main");
    CHECK(fields[5] == "first line\\nsecond line");

    // A path with backslashes is shortened to its file name too, whatever the platform. The umlaut
    // and the euro sign must survive the trip through the file, which is read back as UTF-8.
    logger.record(CKrLogRecord{CKrString(u"Zeichen \u00e4\u20ac"), CKrString("C:\\src\\win.cpp"), 7,
                               CKrString("VELM"), CKrString("f"), 1, 0, 0, CKrString("unit.log")});
    lines = readLines(path);
    REQUIRE(lines.size() == 2);
    CHECK(lines[1].endsWith(CKrString(u" | win.cpp:7 | f | Zeichen \u00e4\u20ac")));
}

TEST_CASE("logger keeps records whole when threads write at once")
{
    QTemporaryDir root;
    CKrFileLogger logger(CKrString(root.path()));
    std::vector<std::thread> threads;
    // Four threads with 50 records each make the 200 lines expected below.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 50; ++i)
                logger.record(CKrLogRecord{CKrString("record %1-%2").arg(t).arg(i), CKrString("x.cpp"), i,
                                           CKrString("c"), CKrString("f"), krCurrentThreadId(), 0, 0,
                                           CKrString("mt.log")});
        });
    }
    // All writers must have ended before the file is read, or the count would depend on timing.
    for (auto& th : threads)
        th.join();
    const QStringList lines = readLines(root.path() + "/logs/mt.log");
    CHECK(lines.size() == 200);
    // Anchored at both ends, so a line that holds parts of two records fails to match.
    const QRegularExpression shape(R"(^\S+ \S+ \| \d+ \| c \| x\.cpp:\d+ \| f \| record \d-\d+$)");
    for (const QString& line : lines)
        CHECK_MESSAGE(shape.match(line).hasMatch(), line.toStdString());
}

TEST_CASE("thread ids are stable per thread and differ between threads")
{
    const std::uint64_t mine = krCurrentThreadId();
    CHECK(mine == krCurrentThreadId());
    std::uint64_t other = 0;
    // The calling thread is still alive while the other one runs, so their ids cannot be the same
    // one reused.
    std::thread([&other] { other = krCurrentThreadId(); }).join();
    CHECK(other != 0);
    CHECK(other != mine);
}

TEST_CASE("user data root comes from the environment at process start")
{
    const CKrString root = CKrUtils::userDataRoot();
    CHECK(!root.isEmpty());
    CHECK(!root.endsWith('/'));
    // Which of the two rules applies depends on how the test run was started: a non-empty variable
    // gives the root as it stands, otherwise the default is used.
    const QByteArray atStart = qgetenv("KR_HOLVANE_APPDATA_DIR");
    if (!atStart.isEmpty())
        CHECK(root == QString::fromLocal8Bit(atStart));
    else
        CHECK(root == CKrUtils::DefaultUserDataRoot());

    SUBCASE("changing the variable later has no effect")
    {
        QTemporaryDir other;
        // The root was already determined, so neither it nor the log path built on it follows the
        // new value.
        EnvGuard env("KR_HOLVANE_APPDATA_DIR", other.path().toLocal8Bit());
        CHECK(CKrUtils::userDataRoot() == root);
        CHECK(GetNewLogger().logFilePath(CKrString("velm.log")) == root + "/logs/velm.log");
    }
    SUBCASE("the default is the product folder beside the per-user settings file")
    {
        // QSettings is asked for the file it would use for this user, and only the folder part of
        // that path is kept. This avoids spelling out each platform's settings location here.
        const QString settingsDir =
            QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                                QString())
                          .fileName())
                .path();
        CKrResources* before = GetKrResources();
        // The folder name must not depend on the registered resources: it is the same with none
        // and with the mechanical edition.
        SetKrResources(nullptr);
        CHECK(CKrUtils::DefaultUserDataRoot() == settingsDir + "/velmc x64");
        CKrResourcesImpl resources(CKrString("/opt/velm"), true);
        SetKrResources(&resources);
        CHECK(CKrUtils::DefaultUserDataRoot() == settingsDir + "/velmc x64");
        // The resources object is local to this subcase, so the pointer to it must be replaced
        // before the block ends.
        SetKrResources(before);
    }
}

TEST_CASE("KR_LOG writes to the process-wide logger below the user data root")
{
    const QString marker = uniqueMarker();
    // The macro fills in what the call does not pass: the source file, its line and the calling
    // thread's id, which the checks below look for in the written line.
    KR_LOG("VELM", "velm.log", "probe", 0x31, 0x3f, marker);
    const QStringList lines = logLinesWith("velm.log", marker);
    REQUIRE(lines.size() == 1);
    CHECK(lines[0].contains(" | VELM | test_kernel.cpp:"));
    CHECK(lines[0].contains(QString(" | %1 | VELM | ").arg(krCurrentThreadId())));
    CHECK(GetNewLogger().logFilePath(CKrString("velm.log")) == CKrUtils::userDataRoot() + "/logs/velm.log");
}

TEST_CASE("service accessors answer what was registered, null once cleared")
{
    CKrResources* beforeResources = GetKrResources();
    CKrSession* beforeSession = krSession();
    CKrSystemServices* beforeServices = GetKrSystemServices();

    CKrResourcesImpl resources(CKrString("/opt/velm"), false);
    SetKrResources(&resources);
    CHECK(GetKrResources() == &resources);
    SetKrResources(nullptr);
    CHECK(GetKrResources() == nullptr);

    int token = 0; // stands in for objects whose classes live elsewhere
    // The address serves only for comparison. The fake object must not be used as a real service,
    // and it is cleared again right after the check.
    auto* services = reinterpret_cast<CKrSystemServices*>(&token);
    SetKrSystemServices(services);
    CHECK(GetKrSystemServices() == services);
    SetKrSystemServices(nullptr);
    CHECK(GetKrSystemServices() == nullptr);

    auto* session = reinterpret_cast<CKrSession*>(&token);
    krSetSession(session);
    CHECK(krSession() == session);
    krSetSession(nullptr);
    CHECK(krSession() == nullptr);

    // Later tests rely on the real services, so all three pointers go back to what they were.
    SetKrResources(beforeResources);
    krSetSession(beforeSession);
    SetKrSystemServices(beforeServices);
}

TEST_CASE("resources of the two editions")
{
    // The second argument chooses the mechanical edition. It changes the display name, the product
    // id and the feature flag, but not the program name.
    const CKrResourcesImpl plain(CKrString("/opt/velm"), false);
    const CKrResourcesImpl mechanical(CKrString("/opt/velm"), true);
    CHECK(plain.appProgramName() == "velmc");
    CHECK(mechanical.appProgramName() == "velmc");
    CHECK(plain.appProgramNamePretty() == "Velm CAD");
    CHECK(mechanical.appProgramNamePretty() == "Velm CAD Mechanical");
    CHECK(plain.productId() == 1);
    CHECK(mechanical.productId() == 2);
    CHECK(plain.isProduct(1));
    CHECK_FALSE(plain.isProduct(2));
    CHECK(mechanical.featureMechanical());
    CHECK(plain.appFolder() == "/opt/velm");
}

TEST_CASE("getenv tells an empty variable from a missing one; putenv sets and removes")
{
    const char* name = "KR_KERNEL_TEST_VARIABLE";
    // Starts without the variable and restores its earlier state at the end, whatever the calls in
    // between set.
    EnvGuard guard(name, std::nullopt);
    // Starts as true so that the check proves the call itself wrote false.
    bool exists = true;
    CHECK(CKrUtilsBase::getenv(CKrString(name), &exists).isEmpty());
    CHECK_FALSE(exists);

    // The value reads as empty exactly as before, so the flag is the only thing that tells the two
    // cases apart.
    qputenv(name, "");
    CHECK(CKrUtilsBase::getenv(CKrString(name), &exists).isEmpty());
    CHECK(exists);

    CKrUtilsBase::putenv(CKrString(name), CKrString(u"v\u00e4lue"));
    CHECK(CKrUtilsBase::getenv(CKrString(name), &exists) == CKrString(u"v\u00e4lue"));
    CHECK(exists);
    // An empty string removes the variable instead of setting it to nothing, so the flag turns
    // false.
    CKrUtilsBase::putenv(CKrString(name), CKrString());
    CKrUtilsBase::getenv(CKrString(name), &exists);
    CHECK_FALSE(exists);

    // An equals sign cannot be part of a variable's name. Passed on as it is, the text could have
    // set A to a value starting with B.
    CKrUtilsBase::putenv(CKrString("A=B"), CKrString("1")); // not a name: left alone
    CHECK_FALSE(qEnvironmentVariableIsSet("A"));
}

TEST_CASE("automated-test mode and GUI flag follow the environment")
{
    struct Row { std::optional<QByteArray> id, noGui; bool atf, gui; };
    // An empty instance id counts as not being in automated mode. In that mode the GUI is off when
    // ATFNOGUI is 1, while 0 or a missing variable leaves it on.
    const Row rows[] = {
        {std::nullopt, std::nullopt, false, true},
        {QByteArray(""), std::nullopt, false, true},
        {QByteArray("17"), std::nullopt, true, true},
        {QByteArray("17"), QByteArray("1"), true, false},
        {QByteArray("17"), QByteArray("0"), true, true},
    };
    for (const Row& row : rows) {
        // The guards live for one pass of the loop, so each row starts from the original
        // environment and not from the row before.
        EnvGuard id("ATFINSTANCEID", row.id);
        EnvGuard noGui("ATFNOGUI", row.noGui);
        CHECK(CKrTestUtils::IsATFMode() == row.atf);
        CHECK(CKrTestUtils::IsGUIEnabled() == row.gui);
    }
}

TEST_CASE("debug settings are matched without regard to case")
{
    const CKrString name("KernelTest.Setting");
    CKrDebugSettings::Set(name, CKrString("on"));
    CHECK(CKrDebugSettings::Get(CKrString("kerneltest.setting")) == "on");
    CHECK(CKrDebugSettings::IsValueSet(CKrString("KERNELTEST.SETTING")));
    // Storing an empty value has the same effect as Unset: the setting no longer counts as set.
    CKrDebugSettings::Set(name, CKrString());
    CHECK_FALSE(CKrDebugSettings::IsValueSet(name));
    CKrDebugSettings::Set(name, CKrString("1"));
    CKrDebugSettings::Unset(CKrString("kernelTEST.setting"));
    CHECK_FALSE(CKrDebugSettings::IsValueSet(name));
    CHECK(CKrDebugSettings::Get(name).isEmpty());

    // A description is looked up without regard to case, like a value, and needs no value to have
    // been set.
    CKrDebugSettings::SetDescription(CKrString("KernelTest.Described"), CKrString("What it does"));
    CHECK(CKrDebugSettings::GetDescription(CKrString("kerneltest.described")) == "What it does");
}

TEST_CASE("debug settings file: group-less lines, names in lower case, commas kept")
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/debug_settings.ini";
    QFile f(path);
    REQUIRE(f.open(QIODevice::WriteOnly));
    // Hidden stands below a section heading and is therefore not read. The list must stay one
    // string, although QSettings would split an unquoted INI value at its commas.
    f.write("StartPage=1\nList=a,b,c\nEmpty=\n[Other]\nHidden=1\n");
    // Closing writes out the buffered text, so the reader below finds the full file.
    f.close();
    const QHash<QString, QString> values = KrInternal::readDebugSettingsFile(path);
    CHECK(values.value("startpage") == "1");
    CHECK(values.value("list") == "a,b,c");
    // A name with nothing after the equals sign is kept with an empty value, which only contains
    // can tell from a name that is not there.
    CHECK(values.contains("empty"));
    CHECK(values.value("empty").isEmpty());
    CHECK_FALSE(values.contains("hidden"));
    // A missing file counts as one without settings, not as an error.
    CHECK(KrInternal::readDebugSettingsFile(dir.path() + "/missing.ini").isEmpty());
}

TEST_CASE("dialog switches are kept in the user data root")
{
    const CKrString name("KernelTestDialog");
    CKrUtils::SetDialogEnabled(name, false);
    CHECK_FALSE(CKrUtils::IsDialogEnabled(name));
    // The switch is also read straight from the file, to show that it is stored there under the
    // dialog's own name.
    const QString file = CKrUtils::userDataRoot() + "/dialog_switches.ini";
    CHECK(QSettings(file, QSettings::IniFormat).value(name).toBool() == false);
    CKrUtils::SetDialogEnabled(name, true);
    CHECK(CKrUtils::IsDialogEnabled(name));
    CHECK(QSettings(file, QSettings::IniFormat).value(name).toBool() == true);
    // A dialog that was never switched off counts as enabled, so only those somebody turned off
    // need an entry.
    CHECK(CKrUtils::IsDialogEnabled(CKrString("KernelTestNeverSeenDialog")));
}

TEST_CASE("language table")
{
    CKrLanguageManager languages;
    languages.ResetToDefaults();
    const QString dir = CKrUtils::applicationDirPath() + "/translations";
    struct Row { int id; const char* code; QString translatorDir; };
    // Id 0 has no code and uses the translations folder itself. The others use a subfolder named
    // after their code, such as de for id 2.
    const Row rows[] = {{0, "", dir}, {1, "en", dir + "/en"}, {2, "de", dir + "/de"}, {3, "fr", dir + "/fr"}};
    for (const Row& row : rows) {
        const CKrLanguageInfo* info = languages.GetInfoByLangId(row.id);
        REQUIRE(info != nullptr);
        CHECK(info->GetCode() == row.code);
        CHECK(info->GetTranslatorDir() == row.translatorDir);
    }
    // Ids just outside the table on either side give null, so callers must check the result before
    // using it.
    CHECK(languages.GetInfoByLangId(4) == nullptr);
    CHECK(languages.GetInfoByLangId(-1) == nullptr);

    SUBCASE("system language: the table's id of the locale's language, else 1")
    {
        // The part before the underscore is the language: de_DE gives de. The table is then built
        // to hold that code under id 7, an id the default table does not use, so finding 7 proves
        // the lookup.
        const QString code = QLocale::system().name().section('_', 0, 0);
        languages.SetLanguages({CKrLanguageInfo(0, CKrString(), CKrString("System"), CKrString("/t")),
                                CKrLanguageInfo(7, CKrString(code), CKrString("Local"), CKrString("/t/x"))});
        // The C locale names no real language, so nothing is expected of the lookup there.
        if (!code.isEmpty() && code != "C")
            CHECK(languages.GetSystemLangId() == 7);
        // Only the system entry is left, so no language can match and the fallback id 1 is
        // returned.
        languages.SetLanguages({CKrLanguageInfo(0, CKrString(), CKrString("System"), CKrString("/t"))});
        CHECK(languages.GetSystemLangId() == 1);
        // An id set by hand wins over the one worked out from the locale, even though this table
        // has no entry 3.
        languages.SetSystemLangId(3);
        CHECK(languages.GetSystemLangId() == 3);
    }
    SUBCASE("the kernel's table follows the program folder")
    {
        const CKrString before = CKrUtils::applicationDirPath();
        // Changing the program folder must also rebuild the paths in the kernel's own language
        // table, not just the folder that is reported.
        CKrUtils::SetApplicationDirPath(CKrString("/opt/velm/bin"));
        const CKrLanguageInfo* de = CKrUtils::GetLanguageManager().GetInfoByLangId(2);
        REQUIRE(de != nullptr);
        CHECK(de->GetTranslatorDir() == "/opt/velm/bin/translations/de");
        // The folder applies to the whole process. The check after it shows that the table follows
        // the way back as well.
        CKrUtils::SetApplicationDirPath(before);
        CHECK(CKrUtils::GetLanguageManager().GetInfoByLangId(2)->GetTranslatorDir() == before + "/translations/de");
    }
}

TEST_CASE("Lippincott names the exception in flight and logs it")
{
    const QString marker = uniqueMarker();
    struct Row { std::function<void()> raise; QString text; };
    // An OdError without a text of its own gives the standard text of its code, and one with a
    // text gives that text. A thrown value that is no known exception type, such as 42, still gets
    // a fixed answer.
    const Row rows[] = {
        {[] { throw OdError(eInvalidInput); }, "Invalid input"},
        {[&] { throw OdError(eFileNotFound, OdString(marker)); }, marker},
        {[] { throw std::runtime_error("plain failure"); }, "plain failure"},
        {[] { throw 42; }, "Unknown exception"},
    };
    for (const Row& row : rows) {
        CKrString text;
        try {
            row.raise();
        } catch (...) {
            // Lippincott takes no argument: it works on the exception being handled, so it has to
            // be called from inside a catch block.
            text = CKrUtils::Lippincott();
        }
        CHECK(text == row.text);
    }
    // No handler is active here, so there is nothing to name and the function answers with a fixed
    // text.
    CHECK(CKrUtils::Lippincott() == "No exception");
    const QStringList lines = logLinesWith("vc_system_logfile.log", marker);
    // Only the second row carries the marker, so exactly one line shows that each exception is
    // logged once.
    REQUIRE(lines.size() == 1);
    CHECK(lines[0].contains(" | vc-system-logfile | "));
    CHECK(lines[0].endsWith(" | Lippincott | " + marker));
}

TEST_CASE("timers add up only while timing is enabled")
{
    const bool before = CKrIncrementalTimerManager::isEnabled();
    // The marker makes the name unique, so totals from other timers cannot add to the counts
    // below.
    const CKrString name("kerneltest::" + uniqueMarker());

    CKrIncrementalTimerManager::enable(false);
    { CKrIncrementalTimerHelper off(name, true, true, false); }
    // A timer created while timing is off leaves no entry at all, not even one with a count of
    // zero.
    CHECK_FALSE(CKrIncrementalTimerManager::totals().contains(name));

    CKrIncrementalTimerManager::enable(true);
    {
        CKrIncrementalTimerHelper on(name);
        QThread::msleep(2);
        on.stop();
        on.stop(); // counted once, also at destruction
    }
    CKrTimerTotal total = CKrIncrementalTimerManager::totals().value(name);
    CHECK(total.count == 1);
    // The sleep of 2 milliseconds is 2,000,000 nanoseconds, the least the total can hold.
    CHECK(total.nanoseconds >= 2000000);

    // Measured or not is decided when the timer starts.
    CKrIncrementalTimerManager::enable(false);
    {
        // Created while timing is off, so it adds nothing although timing is switched on during
        // its life. The count for this name stays at the 1 from the block above.
        CKrIncrementalTimerHelper started(name);
        CKrIncrementalTimerManager::enable(true);
        // Created while timing is on, so it is counted when the block ends, even though timing is
        // off again by then.
        CKrIncrementalTimerHelper notStarted(name + "x");
        CKrIncrementalTimerManager::enable(false);
    }
    CHECK(CKrIncrementalTimerManager::totals().value(name).count == 1);
    CHECK(CKrIncrementalTimerManager::totals().value(name + "x").count == 1);
    // The switch applies to the whole process, so it returns to what it was.
    CKrIncrementalTimerManager::enable(before);
}

TEST_CASE("tasks for the GUI thread")
{
    // Without an application object there is no GUI thread to compare with, and the next line
    // would use a null pointer.
    REQUIRE(QCoreApplication::instance() != nullptr);
    QThread* gui = QCoreApplication::instance()->thread();
    CHECK(KrThreadUtils::IsMainThread());

    SUBCASE("on the GUI thread the task runs at once")
    {
        bool ran = false;
        // The flag is read right after the call, without running the event loop, so a task that
        // was merely queued would fail the check.
        KrThreadUtils::Task::StaticExecuteInMainThread([&] { ran = true; });
        CHECK(ran);
    }
    SUBCASE("from a worker it runs on the GUI thread before the call returns")
    {
        QThread* ranOn = nullptr;
        bool ranBeforeReturn = false, workerIsMain = true;
        // The GUI thread has to keep handling events here. If it simply waited for the worker, the
        // task could never run, and both threads would wait for each other.
        runOnWorker([&] {
            workerIsMain = KrThreadUtils::IsMainThread();
            KrThreadUtils::Task::StaticExecuteInMainThread([&] {
                // The pause gives a call that does not wait time to return early. ranOn would then
                // still be null on the worker and ranBeforeReturn false.
                QThread::msleep(20);
                ranOn = QThread::currentThread();
            });
            ranBeforeReturn = ranOn != nullptr;
        });
        CHECK_FALSE(workerIsMain);
        CHECK(ranOn == gui);
        CHECK(ranBeforeReturn);
    }
    SUBCASE("an exception of the task reaches the caller on the worker")
    {
        QString caught;
        OdResult code = eOk;
        // Both exceptions are thrown on the GUI thread and caught on the worker by their own
        // types, so the type and the error code have to survive the change of thread. Neither may
        // escape into the event loop.
        runOnWorker([&] {
            try {
                KrThreadUtils::Task::StaticExecuteInMainThread([] { throw std::runtime_error("from the task"); });
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
            try {
                KrThreadUtils::Task::StaticExecuteInMainThread([] { throw OdError(eUserBreak); });
            } catch (const OdError& e) {
                code = e.code();
            }
        });
        CHECK(caught == "from the task");
        CHECK(code == eUserBreak);
    }
}

TEST_CASE("message boxes never block without a screen")
{
    const CKrMessageBox::Hook before = CKrMessageBox::GetHook();
    // Each subcase starts without a hook, so one installed earlier cannot answer in its place.
    CKrMessageBox::SetHook(nullptr);

    SUBCASE("a hook answers in place of the dialog")
    {
        QString seen;
        CKrMessageBox::SetHook([&](QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons) {
            // The hook gets all that a dialog would show. Joining it into one string lets a single
            // comparison cover the icon, title, text and buttons.
            seen = QString("%1|%2|%3|%4").arg(int(icon)).arg(title, text).arg(int(buttons));
            return QMessageBox::Abort;
        });
        CHECK(CKrMessageBox::critical(nullptr, "Title", "Text", QMessageBox::Abort | QMessageBox::Ignore) ==
              QMessageBox::Abort);
        CHECK(seen == QString("%1|Title|Text|%2")
                          .arg(int(QMessageBox::Critical))
                          .arg(int(QMessageBox::Abort | QMessageBox::Ignore)));
    }
    SUBCASE("automated tests without GUI answer the default button and log the text")
    {
        // Both variables are needed: the first turns on automated mode, the second takes away the
        // GUI.
        EnvGuard id("ATFINSTANCEID", QByteArray("1"));
        EnvGuard noGui("ATFNOGUI", QByteArray("1"));
        const QString marker = uniqueMarker();
        CHECK(CKrMessageBox::question(nullptr, "Ask", marker, QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No) == QMessageBox::No);
        // With neither buttons nor a default given, a question is answered Yes. The warning below,
        // which has no buttons at all, is answered Ok.
        CHECK(CKrMessageBox::question(nullptr, "Ask", marker) == QMessageBox::Yes);
        CHECK(CKrMessageBox::warning(nullptr, "Warn", marker, QMessageBox::NoButton) == QMessageBox::Ok);
        const QStringList lines = logLinesWith("vc_system_logfile.log", marker);
        // Each of the three calls logs its text, even though nobody sees a box.
        CHECK(lines.size() == 3);
        CHECK(lines.value(0).endsWith("MessageBox Ask: " + marker));
    }
    SUBCASE("an automation client's call gets no box, not even a hook's: the text is noted for the client and "
            "logged, and a question takes its default, else the button that refuses")
    {
        int asked = 0;
        // The hook would answer Yes and count the call, so a No together with a count of 0 proves
        // it was passed over.
        CKrMessageBox::SetHook([&](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
            ++asked;
            return QMessageBox::Yes;
        });
        const QString first = uniqueMarker();
        const QString second = uniqueMarker();
        {
            // The automation call lasts as long as this object. The surrounding braces end it
            // before the hook is tried again below.
            const CKrEventHelperInfo::Scope call;
            // Notes how many alerts there are already, so that AlertsSince returns just the ones
            // added from here on.
            const int before = CKrEventHelperInfo::Get().AlertCount();
            // No default is given, so the refusing button is taken: the answer is No, not the
            // hook's Yes.
            CHECK(CKrMessageBox::question(nullptr, "Ask", first, QMessageBox::Yes | QMessageBox::No) == QMessageBox::No);
            {
                // A command that reports the reason itself collects it.
                const CKrEventHelperInfo::AlertCollector collected;
                CHECK(CKrMessageBox::warning(nullptr, "Warn", second, QMessageBox::Retry | QMessageBox::Cancel,
                                             QMessageBox::Retry) == QMessageBox::Retry);
                // The collector was created after the first message and holds only the second.
                // Collecting does not remove it from the client's list, which has both in order.
                CHECK(collected.Texts() == QStringList{second});
            }
            CHECK(CKrEventHelperInfo::Get().AlertsSince(before) == QStringList({first, second}));
            CHECK(asked == 0);
        }
        const QStringList lines = logLinesWith("vc_system_logfile.log", first);
        REQUIRE(lines.size() == 1);
        CHECK(lines.first().endsWith("Alert during an automation call: Ask: " + first));
        // Outside the call the hook answers again.
        CHECK(CKrMessageBox::question(nullptr, "Ask", uniqueMarker()) == QMessageBox::Yes);
        CHECK(asked == 1);
    }
    SUBCASE("the offscreen platform answers without a dialog")
    {
        // The platform is chosen when the program starts, so this can be checked only in a run
        // that uses the offscreen one. The instance id is removed so that automated mode cannot be
        // what gives the answer.
        if (QGuiApplication::platformName() == "offscreen") {
            EnvGuard id("ATFINSTANCEID", std::nullopt);
            CHECK(CKrMessageBox::information(nullptr, "Info", uniqueMarker(), QMessageBox::Ok | QMessageBox::Cancel,
                                             QMessageBox::Cancel) == QMessageBox::Cancel);
        }
    }
    // Also drops the hooks set above, which refer to local variables of their subcases.
    CKrMessageBox::SetHook(before);
}

TEST_CASE("doctest assertions outside test cases go to the kernel's assert function")
{
    const KrDoctest::AssertFunc before = KrDoctest::GetAssertFunc();
    // Static, so that the function below can write to them without capturing anything.
    static std::string seenExpression, seenFile;
    static int seenLine = 0;
    KrDoctest::SetAssertFunc([](const char* expression, const char* file, int line) {
        seenExpression = expression;
        seenFile = file;
        seenLine = line;
    });
    CHECK(KrDoctest::IsAssertFuncSet());

    // The failure is built by hand and passed straight to the handler, so a failing assertion can
    // be examined without making this test fail.
    doctest::AssertData data(doctest::assertType::DT_CHECK_EQ, "probe.cpp", 12, "a, b", nullptr, doctest::String(""));
    data.m_failed = true;
    data.m_decomp = "1, 2";
    doctest_assert_handler(data);
    // The text is put together from the assertion's name, its expression and, after the word with,
    // the compared values.
    CHECK(seenExpression == "CHECK_EQ( a, b ) with 1, 2");
    CHECK(seenFile == "probe.cpp");
    CHECK(seenLine == 12);

    // Without a function of its own the failure is logged and the run goes on.
    KrDoctest::SetAssertFunc(nullptr);
    const QString marker = uniqueMarker();
    const QByteArray expr = marker.toUtf8();
    // The assertion keeps only a pointer to the expression, so expr must live until the handler
    // has run. No compared values are set, and the logged text has no with part.
    doctest::AssertData plain(doctest::assertType::DT_REQUIRE, "/src/probe.cpp", 34, expr.constData(), nullptr, doctest::String(""));
    doctest_assert_handler(plain);
    const QStringList lines = logLinesWith("vc_system_logfile.log", marker);
    REQUIRE(lines.size() == 1);
    // The position column holds just the file name, while the message keeps the full path.
    CHECK(lines[0].contains(" | probe.cpp:34 | "));
    CHECK(lines[0].endsWith("Assertion failed: REQUIRE( " + marker + " ) at /src/probe.cpp:34"));

    KrDoctest::SetAssertFunc(before);
}

TEST_CASE("debug setting reactors hear the settings they watch, as switched on or off")
{
    struct Watcher : CKrDebugSettings::IReactor
    {
        QStringList heard;
        void OnDebugSettingChanged(const CKrString& key, bool value) override
        {
            // The key is recorded as it arrives, so the checks also show that reactors get it in
            // lower case whatever case the setter used.
            heard << QString(key) + (value ? "=on" : "=off");
        }
    } watcher;
    // Registered twice in different case. The single entry expected for each change shows that the
    // second call added nothing.
    CKrDebugSettings::AddReactor(CKrString("KernelTest.Watched"), &watcher);
    CKrDebugSettings::AddReactor(CKrString("kerneltest.watched"), &watcher); // once per name
    const struct
    {
        const char* value;
        bool on;
    } values[] = {{"1", true}, {"Enabled", true}, {"TRUE", true}, {"0", false}, {"no", false}, {"", false}};
    // A reactor hears only on or off, not the text itself: 1, Enabled and TRUE count as on, while
    // 0, no and an empty value count as off. Each Set is reported, even when the state stays the
    // same, as between the first two rows.
    for (const auto& v : values) {
        CAPTURE(v.value);
        watcher.heard.clear();
        CKrDebugSettings::Set(CKrString("KERNELTEST.WATCHED"), CKrString(v.value));
        CHECK(watcher.heard == QStringList{QStringLiteral("kerneltest.watched") + (v.on ? "=on" : "=off")});
    }
    watcher.heard.clear();
    // Removing a setting is reported as switched off. The change of the other setting is not
    // heard, because the watcher did not register for that name.
    CKrDebugSettings::Unset(CKrString("kerneltest.watched"));
    CKrDebugSettings::Set(CKrString("kerneltest.other"), CKrString("1"));
    CHECK(watcher.heard == QStringList{"kerneltest.watched=off"});
    // The watcher is a local object and has to be removed before it goes out of scope, or a later
    // change would call into a dead object. One call drops it without naming the setting, and the
    // count stays at 1.
    CKrDebugSettings::RemoveReactor(&watcher);
    CKrDebugSettings::Set(CKrString("kerneltest.watched"), CKrString("1"));
    CHECK(watcher.heard.size() == 1);
}
