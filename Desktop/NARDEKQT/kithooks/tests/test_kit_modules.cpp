/*
 * Checks how CODASystemServices finds, loads, shares and unloads the kit's module files.
 * ModuleFolder lays out a temporary program folder and connects a recording logger, a blocking
 * handler and a counting security object to the services; the tests then put files there, load
 * them by name and compare what was logged, asked and shown. A load turns the name into a path,
 * has to get past the handler and the security, and is remembered under its path until it is
 * unloaded. The last test starts the kit itself and goes through its linker, so it needs a process
 * in which the kit is not yet initialized.
 */
#include "KrEventHelperInfo.h"
#include "KrInterfaces.h"
#include "KrKitHooksTestServices.h"
#include "KrLogger.h"
#include "KrODASystemServices.h"
#include "KrObjectRenderer.h"
#include "KrTestSupport.h"
#include "OdaKit.h"
#include "OdRxStandInModules.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <atomic>
#include <doctest/doctest.h>
#include <thread>
#include <vector>

namespace {
class RecordingLogger : public CKrLogger
{
public:
    void record(const CKrLogRecord& rec) override
    {
        // Modules are loaded on several threads in some tests, so records can arrive at the same
        // time.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << rec.function + QLatin1String(": ") + rec.message;
        // Checked for each record, so every test that loads something also proves that its records
        // go to this channel and file.
        CHECK(rec.channel == "vc-system-logfile");
        CHECK(rec.fileName == "vc_system_logfile.log");
    }
    CKrString logFilePath(const CKrString&) const override { return CKrString(); }
    // Hands over the records and clears them, so each comparison sees only what was logged since
    // the previous take().
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList lines = m_lines;
        m_lines.clear();
        return lines;
    }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

class CountingSecurity : public CKrSecurity
{
public:
    bool CanLoad(const CKrString& path) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Records the path even when the answer is no, so the tests can tell a refusal from a
        // question never asked.
        asked << path;
        return allow;
    }
    QStringList asked;
    bool allow = true;

private:
    std::mutex m_mutex;
};

// Blocks modules by their base name without the build suffix, in any
// letter case.
class BlockingHandler : public CKrModuleHandler
{
public:
    void BlockModules(const QStringList& names) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocked << names;
    }
    void UnblockModules(const QStringList& names) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removes all copies of a name, so one call frees a module even if it was blocked several
        // times.
        for (const QString& name : names)
            m_blocked.removeAll(name);
    }
    bool IsModuleBlocked(const QString& name) const override
    {
        // The complete base name ends at the last dot. TD_Foo_24.7_17.tx becomes TD_Foo_24.7_17
        // and, without the suffix, TD_Foo; a cut at the first dot would leave TD_Foo_24, and the
        // suffix would not be recognised.
        QString key = QFileInfo(name).completeBaseName();
        if (key.endsWith(QLatin1String(CODASystemServices::kModuleSuffix)))
            key.chop(int(qstrlen(CODASystemServices::kModuleSuffix)));
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocked.contains(key, Qt::CaseInsensitive);
    }
    QStringList GetBlockedModules() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocked;
    }

private:
    // Mutable so that the const queries can lock it too.
    mutable std::mutex m_mutex;
    QStringList m_blocked;
};

// Registers the security object for its lifetime.
class SecurityScope
{
public:
    // The previous object is fetched in the initializer list, before the body replaces it, so the
    // destructor can put it back.
    explicit SecurityScope(CKrSecurity* security) : m_previous(GetKrSecurity()) { SetKrSecurity(security); }
    ~SecurityScope() { SetKrSecurity(m_previous); }

private:
    CKrSecurity* m_previous;
};

// A program folder with module files, and the kit's services over it.
struct ModuleFolder
{
    QTemporaryDir root;
    // One level below the temporary folder, which leaves room for files that are outside the
    // program folder and still belong to the test.
    QString folder = root.filePath("program");
    OdStaticRxObject<CODASystemServices> services;
    RecordingLogger log;
    BlockingHandler handler;
    CountingSecurity security;
    // Declared after the security object, so the registration ends before that object is
    // destroyed.
    SecurityScope securityScope{&security};

    ModuleFolder()
    {
        REQUIRE(QDir().mkpath(folder + "/sub"));
        services.SetProgramFolder(CKrString(folder));
        services.SetLogger(&log);
        services.SetModuleHandler(&handler);
    }
    // A copy of the test module file.
    QString addModule(const QString& relative)
    {
        const QString path = folder + '/' + relative;
        // QFile::copy does not overwrite, so adding the same name twice to one folder fails here.
        REQUIRE(QFile::copy(QStringLiteral(KR_TEST_MODULE_FILE), path));
        return path;
    }
    QString addFile(const QString& path, const QByteArray& bytes = "not a module")
    {
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString resolve(const QString& name) { return services.ResolveModulePath(CKrString(name)); }
};
} // namespace

TEST_CASE("module names resolve in the program folder, with the build suffix when the file needs it")
{
    ModuleFolder m;
    const QString foo = m.addFile(m.folder + "/TD_Foo_24.7_17.tx");
    const QString plain = m.addFile(m.folder + "/Plain.tx");
    const QString inner = m.addFile(m.folder + "/sub/Inner.tx");
    const QString lib = m.addFile(m.folder + "/Lib_24.7_17.tx");
    // A name without an extension is looked up with the suffix and a closing dot, so "Bare" leads
    // to this file.
    const QString dotted = m.addFile(m.folder + "/Bare_24.7_17.");
    const QString outside = m.addFile(m.root.filePath("escape.tx"));
    // Would be the result of suffixing a suffixed name a second time.
    m.addFile(m.folder + "/TD_Bar_24.7_17_24.7_17.tx");

    struct Row
    {
        QString name;
        QString resolved;
    };
    // The refused relative names point at escape.tx, which does exist above the program folder, so
    // their empty result is a refusal and not a missing file. For elsewhere/Lib.tx there is no
    // such file; only its name is used, and Lib_24.7_17.tx is found in the program folder.
    const Row rows[] = {
        {"TD_Foo.tx", foo},
        {"TD_Foo_24.7_17.tx", foo},
        {"Plain.tx", plain},
        {"sub/Inner.tx", inner},
        {"sub\\Inner.tx", inner},
        {"Bare", dotted},
        {"TD_Bar_24.7_17.tx", ""},
        {"Missing.tx", ""},
        {"", ""},
        // A relative name never leaves the program folder.
        {"../escape.tx", ""},
        {"..\\escape.tx", ""},
        {"sub/../../escape.tx", ""},
        {"sub/../Plain.tx", plain},
        // An absolute name is taken as it is, or suffixed in the program folder.
        {outside, outside},
        {m.root.filePath("elsewhere/Lib.tx"), lib},
        {m.root.filePath("elsewhere/Missing.tx"), ""},
    };
    for (const Row& r : rows) {
        CAPTURE(r.name);
        CHECK(m.resolve(r.name) == r.resolved);
    }

    // Not the current folder's file.
    const QString current = QDir::currentPath();
    REQUIRE(QDir::setCurrent(m.root.path()));
    // escape.tx does exist in what is now the current folder, so a lookup relative to it would
    // succeed.
    CHECK(m.resolve("escape.tx").isEmpty());
    // Put back before the temporary folder is deleted; a failed CHECK above does not prevent it.
    QDir::setCurrent(current);
}

TEST_CASE("a module loads once, logged, and is forgotten when unloaded" * kKrRunnerOnly)
{
    ModuleFolder m;
    const QString path = m.addModule("TD_Foo_24.7_17.tx");
    CKrTestMainFrame frame;
    CKrTestServices services;
    services.frame = &frame;
    const CKrTestServicesScope scope(&services);
    // The text the status bar has to return to once the load is over.
    frame.bar.text = CKrString("Ready");

    OdRxModulePtr module = m.services.loadModule(OdString("TD_Foo.tx"), true);
    REQUIRE(module);
    CHECK(m.log.take() == QStringList{"loadModule: Loading " + path, "loadModule:   --> succeeded"});
    // The security is asked once, and about the full path that was found, not the name that was
    // requested.
    CHECK(m.security.asked == QStringList{path});
    CHECK(frame.bar.shown == QStringList{"Loading " + path + "...", "Ready"});
    CHECK(frame.repaints == 2);
    CHECK_FALSE(CKrObjectRendererImpl::IsSceneUpdatingLocked());

    // Answered from the map: no record, no question, no status.
    m.security.allow = false;
    // Both spellings lead to the same file and so to the same module. With permission withdrawn, a
    // second question to the security would make this load fail.
    CHECK(m.services.loadModule(OdString("TD_Foo_24.7_17.tx"), true).get() == module.get());
    CHECK(m.log.take().isEmpty());
    CHECK(m.security.asked.size() == 1);
    CHECK(frame.bar.shown.size() == 2);

    // The module reports no name of its own here: it is found by itself.
    REQUIRE(module->moduleName().isEmpty());
    m.services.unloadModule(module.get());
    CHECK(m.log.take() == QStringList{"unloadModule: Unloading " + path});
    CHECK(m.services.GetLoadedModule(CKrString(path)) == nullptr);
    m.security.allow = true;
    OdRxModulePtr again = m.services.loadModule(OdString("TD_Foo.tx"), true);
    REQUIRE(again);
    // The old module is still held by its pointer, so the new one cannot have been given the same
    // address by chance.
    CHECK(again.get() != module.get());
    CHECK(m.log.take().size() == 2);
    m.services.unloadModule(again.get());
}

TEST_CASE("a module built into the program loads under its name, logged, without the security's question" *
          kKrRunnerOnly)
{
    ModuleFolder m;
    const OdString name("KrBuiltInTestModule");
    odrxRegisterModuleFactory(name, [] { return OdRxModulePtr(OdRxObjectImpl<OdRxStandInModule>::createObject()); });
    // With permission withdrawn, the load succeeds only if the security is not consulted for a
    // module that has no file.
    m.security.allow = false;
    OdRxModulePtr module = m.services.loadModule(name, true);
    REQUIRE(module);
    CHECK(m.log.take() == QStringList{"loadModule: Loading KrBuiltInTestModule", "loadModule:   --> succeeded"});
    CHECK(m.security.asked.isEmpty());
    m.services.unloadModule(module.get());
    CHECK(m.log.take() == QStringList{"unloadModule: Unloading KrBuiltInTestModule"});
    // Without its factory the same name has nothing behind it, which sets up the last check.
    odrxUnregisterModuleFactory(name);
    // Neither a file nor a factory: nothing is loaded, logged or asked.
    CHECK_FALSE(m.services.loadModule(name, true));
    CHECK(m.log.take().isEmpty());
}

TEST_CASE("refused, missing and broken modules" * kKrRunnerOnly)
{
    ModuleFolder m;
    const QString path = m.addModule("TD_Foo_24.7_17.tx");
    const QString broken = m.addFile(m.folder + "/Broken_24.7_17.tx");

    SUBCASE("the module handler and the security refuse before anything is shown or logged")
    {
        // The handler knows modules by their bare name, so this also covers the file with the
        // build suffix.
        m.handler.BlockModules({"TD_Foo"});
        CHECK_FALSE(m.services.loadModule(OdString("TD_Foo.tx"), true));
        CHECK(m.services.resolveModuleName(OdString("TD_Foo.tx")).isEmpty());
        // Unblocked again, so that the next refusal can come only from the security.
        m.handler.UnblockModules({"TD_Foo"});
        m.security.allow = false;
        CHECK_FALSE(m.services.loadModule(OdString("TD_Foo.tx"), true));
        CHECK(m.log.take().isEmpty());
        CHECK(m.services.GetLoadedModule(CKrString(path)) == nullptr);
    }
    SUBCASE("a name without a file")
    {
        CHECK_FALSE(m.services.loadModule(OdString("Missing.tx"), true));
        CHECK_FALSE(m.services.loadModule(OdString("../TD_Foo_24.7_17.tx"), true));
        CHECK(m.security.asked.isEmpty());
        CHECK(m.log.take().isEmpty());
    }
    SUBCASE("a file that is no module fails, logged; not silently it throws")
    {
        CHECK_FALSE(m.services.loadModule(OdString("Broken.tx"), true));
        CHECK(m.log.take() == QStringList{"loadModule: Loading " + broken, "loadModule:   --> failed"});
        CHECK_THROWS_AS(m.services.loadModule(OdString("Broken.tx"), false), OdError);
        // When the load throws there is no "failed" record: the exception reports the failure, and
        // only the first line is logged.
        CHECK(m.log.take() == QStringList{"loadModule: Loading " + broken});
        // The lock on scene updates has to be released on the throwing path as well.
        CHECK_FALSE(CKrObjectRendererImpl::IsSceneUpdatingLocked());
        CHECK(m.services.GetLoadedModule(CKrString(broken)) == nullptr);
    }
}

TEST_CASE("the status text shows only for a load of its own on the GUI thread outside painting" * kKrRunnerOnly)
{
    ModuleFolder m;
    m.addModule("TD_Foo_24.7_17.tx");
    CKrTestMainFrame frame;
    CKrTestServices services;
    services.frame = &frame;
    const CKrTestServicesScope scope(&services);

    // The number of records of a load and an unload (-1: no module).
    auto loadAndUnload = [&m] {
        OdRxModulePtr module = m.services.loadModule(OdString("TD_Foo.tx"), true);
        if (!module)
            return -1;
        m.services.unloadModule(module.get());
        // Three records are expected: loading, succeeded and unloading.
        return int(m.log.take().size());
    };
    {
        const CKrSceneUpdateLocker outer;
        REQUIRE(outer.OwnsLock());
        CHECK(loadAndUnload() == 3);
        // The load found the lock already held, so it must neither show a status nor release a
        // lock that belongs to the outer scope.
        CHECK(CKrObjectRendererImpl::IsSceneUpdatingLocked());
    }
    {
        const CKrEventHelperInfo::PaintScope painting;
        CHECK(loadAndUnload() == 3);
    }
    int onWorker = 0;
    std::thread worker([&] { onWorker = loadAndUnload(); });
    worker.join();
    CHECK(onWorker == 3);
    // Checked once for all three situations: each load worked and was logged, but none touched the
    // status bar.
    CHECK(frame.bar.shown.isEmpty());
    CHECK(frame.repaints == 0);
}

namespace {
QStringList g_asserts;
void recordAssert(const char* expression, const char*, int) { g_asserts << expression; }
} // namespace

TEST_CASE("loads on several threads at once share one module and give the assertion handler back" * kKrRunnerOnly)
{
    ModuleFolder m;
    const QString path = m.addModule("TD_Foo_24.7_17.tx");
    // Gives the test a handler it can recognise, to find out whether overlapping loads leave the
    // one they started with in place.
    const OdAssertFunc previous = odSetAssertFunc(recordAssert);

    constexpr int kThreads = 8;
    // Sized beforehand so that each thread writes to an element of its own and the vector never
    // moves.
    std::vector<OdRxModulePtr> results(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            // Holds each thread back until all eight have started, so that the loads really
            // overlap.
            while (ready < kThreads)
                std::this_thread::yield();
            // Odd and even threads use different spellings of the same file, which must still end
            // in one shared module.
            results[size_t(i)] = m.services.loadModule(OdString(i % 2 ? "TD_Foo.tx" : "TD_Foo_24.7_17.tx"), true);
        });
    for (std::thread& t : threads)
        t.join();

    // odSetAssertFunc returns the handler it replaces, so one call both puts the previous handler
    // back and tells whether ours was still installed.
    const bool restored = odSetAssertFunc(previous) == recordAssert;
    CHECK(restored);
    OdRxModule* loaded = m.services.GetLoadedModule(CKrString(path));
    REQUIRE(loaded);
    for (const OdRxModulePtr& r : results)
        CHECK(r.get() == loaded);
    m.services.unloadModule(loaded);
}

namespace {
// A counter of the module file loaded from that path.
int moduleCounter(const QString& path, const char* name)
{
    // Opens a file that the process may have loaded already, and then reads the counters of that
    // same copy. QLibrary's destructor does not unload it, so the counters can still be read after
    // the kit has unloaded the module.
    QLibrary library(path);
    auto counter = reinterpret_cast<int (*)()>(library.resolve(name));
    return counter ? counter() : -1;
}
} // namespace

TEST_CASE("the kit's linker loads module files through the services; stand-ins never replace a refused file" *
          kKrRunnerOnly)
{
    REQUIRE_FALSE(odIsInitialized());
    ModuleFolder m;
    const QString path = m.addModule("TD_Foo_24.7_17.tx");
    // A file under the name of a module of the kit's stand-in table.
    m.addModule("KrCurves_24.7_17.tx");
    odInitialize(&m.services);
    OdRxDynamicLinker* linker = odrxDynamicLinker();

    // Taken before the load, so the check counts the change of one and does not depend on where
    // the counter stood.
    const int inits = moduleCounter(path, "krTestModuleInits");
    OdRxModulePtr module = linker->loadModule(OdString("TD_Foo.tx"));
    REQUIRE(module);
    // Loaded through the linker, the module carries its full path as its name, whereas loaded
    // directly from the services it has none.
    CHECK(module->moduleName() == path);
    CHECK_FALSE(linker->isStandInModule(OdString("TD_Foo.tx")));
    CHECK(moduleCounter(path, "krTestModuleInits") == inits + 1);
    CHECK(m.log.take() == QStringList{"loadModule: Loading " + path, "loadModule:   --> succeeded"});

    // The table's stand-in for a name without a file of its own.
    CHECK(linker->loadModule(OdString("KRCommands")));
    CHECK(linker->isStandInModule(OdString("KRCommands")));
    // A file refused, or a name blocked, is not found.
    m.security.allow = false;
    // The file exists and the name is also in the kit's table, but a refusal has to stand: the
    // linker may not fall back to the table's module.
    CHECK_FALSE(linker->loadModule(OdString("KrCurves.tx")));
    m.handler.BlockModules({"KRProperties"});
    CHECK_FALSE(linker->loadModule(OdString("KRProperties")));
    m.security.allow = true;

    const int uninits = moduleCounter(path, "krTestModuleUninits");
    // Gives up the test's own reference first, so that the linker's unloading can really end the
    // module.
    module.release();
    CHECK(linker->unloadModule(OdString("TD_Foo.tx")));
    CHECK(moduleCounter(path, "krTestModuleUninits") == uninits + 1);
    CHECK(m.services.GetLoadedModule(CKrString(path)) == nullptr);
    odUninitialize();
    // Looks for one record among possibly several, since shutting the kit down comes before the
    // log is read.
    CHECK(m.log.take().contains("unloadModule: Unloading " + path));
}
