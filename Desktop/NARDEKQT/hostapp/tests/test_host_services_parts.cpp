/*
 * Exercises the services around the host application: module blocking, format modules loaded from
 * a folder, the progress meter, the answers given to the drawing kit, file search, font mapping
 * and the link from a database back to its services. Most cases build a Fixture, call its host and
 * compare what came back with what the fixture's system services recorded. Several cases change
 * process-wide state, such as the application folder, module factories or the service dictionary,
 * and put it back in a destructor or in their last lines. Steps inside a case build on each other,
 * since later checks rely on modules, references and records left by earlier ones.
 */
#include "KrHostProgressor.h"
#include "KrHostTestSupport.h"
#include "KrIOImpl.h"
#include "KrKitExtensions.h"
#include "KrMainFrame.h"
#include "KrModuleHandlerImpl.h"
#include "KrModuleLibrary.h"
#include "KrProgressor.h"
#include "KrResources.h"
#include "KrThreadUtils.h"
#include "KrUtils.h"
#include "KrWinLibrary.h"
#include "OdRxServiceDictionary.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <doctest/doctest.h>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace KrHostTest;

TEST_CASE("blocked modules are known by their exact file name without the kit's suffix")
{
    CKrModuleHandlerImpl handler;
    CHECK_FALSE(handler.IsModuleBlocked("AcmSymBB"));
    // The same module by name, path and suffixed name is one entry; another
    // letter case is another module.
    handler.BlockModules({"AcmSymBB", "Ge", "/opt/kit/AcmSymBB_24.7_17.tx", "AcmSymBB_24.7_17.tx", "acmsymbb"});
    // Five names give three entries: the path and the suffixed name both reduce to AcmSymBB, and
    // the list keeps the order of first arrival.
    CHECK(handler.GetBlockedModules() == QStringList({"AcmSymBB", "Ge", "acmsymbb"}));
    struct Row
    {
        const char* name;
        bool blocked;
    };
    // A plain extension is not dropped, so AcmSymBB.tx does not match the entry AcmSymBB. Text
    // after the version part does not matter, so AcmSymBB_24.7_17_extra.tx does match.
    for (const Row& row : {Row{"/opt/kit/AcmSymBB_24.7_17.tx", true}, Row{"AcmSymBB_24.7_17.tx", true},
                           Row{"AcmSymBB", true}, Row{"AcmSymBB.tx", false}, Row{"ACMSYMBB_24.7_17.tx", false},
                           Row{"Ge_Acad", false}, Row{"ge", false}, Row{"AcmSymBB_24.7_17_extra.tx", true}}) {
        CAPTURE(row.name);
        CHECK(handler.IsModuleBlocked(row.name) == row.blocked);
    }
    // Neither name hits an entry: Missing was not blocked and GE differs from Ge by case. Unknown
    // names are passed over and leave the list alone.
    handler.UnblockModules({"Missing", "GE_24.7_17.tx"});
    CHECK(handler.GetBlockedModules() == QStringList({"AcmSymBB", "Ge", "acmsymbb"}));
    // Unblocking reduces its names as blocking does, so the full path removes the entry Ge.
    handler.UnblockModules({"/opt/kit/Ge_24.7_17.tx", "acmsymbb"});
    CHECK(handler.GetBlockedModules() == QStringList({"AcmSymBB"}));
}

namespace {
// A module folder of the program with format modules in it.
struct ModuleFolder
{
    QTemporaryDir dir;
    // Read before the constructor body redirects the folder, so the destructor can restore the
    // earlier one.
    CKrString previous = CKrUtils::applicationDirPath();
    ModuleFolder()
    {
        CKrUtils::SetApplicationDirPath(CKrString(dir.path()));
        // Copies are separate files to the dynamic loader, so loading one name does not hand back
        // the library loaded under another.
        for (const char* name : {"KRQMZIO.so", "KRDWFIO.so", "KrColladaIO.so"})
            REQUIRE(QFile::copy(QStringLiteral(KR_FORMAT_STANDIN), dir.filePath(QString::fromLatin1(name))));
        REQUIRE(QFile::copy(QStringLiteral(KR_FORMAT_STANDIN_EMPTY), dir.filePath(QStringLiteral("KRSHPIO.so"))));
    }
    ~ModuleFolder() { CKrUtils::SetApplicationDirPath(previous); }

    // An exported function of a loaded module.
    template <class F>
    static F fn(void* module, const char* name)
    {
        // F has to match the real signature of the exported function, because the cast cannot
        // check it.
        return reinterpret_cast<F>(KrWin::GetProcAddress(module, name));
    }
    bool stillLoaded(const char* name) const
    {
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking the
        // question loads nothing.
        void* h = ::dlopen(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(),
                           RTLD_NOW | RTLD_NOLOAD);
        // Even a RTLD_NOLOAD open raises the library's reference count. Without this close the
        // probe itself would keep the module loaded.
        if (h)
            ::dlclose(h);
        return h != nullptr;
    }
};
} // namespace

TEST_CASE("format modules load from the module folder only, once, and answer through their entry points" *
          kKrRunnerOnly)
{
    Fixture f;
    // Declared after the fixture, so the application folder is restored before the fixture is
    // destroyed.
    ModuleFolder folder;
    // Nothing outside the module folder, however it is named.
    CHECK(KrModuleLibraryPath(CKrString("KRDWFIO.DLL")) == QDir(folder.dir.path()).filePath("KRDWFIO.DLL"));
    CHECK(KrModuleLibraryPath(CKrString("../KRDWFIO.DLL")).isEmpty());
    CHECK(KrModuleLibraryPath(CKrString("libc.so.6")).isEmpty());
    // The system loader would find libm by its own search, so null shows that there is no fallback
    // to that search.
    CHECK(KrLoadModuleLibrary(CKrString("libm.so.6")) == nullptr);

    CKrIOImpl io;
    // Collada stays untouched while DEBUGMODE2 bit 0 is clear.
    CHECK_FALSE(io.ReadColladaFile(CKrString("a.dae")));
    CHECK_FALSE(io.WriteColladaFile(OdDbDatabasePtr(), CKrString("a.dae")));
    // GetFormatLibrary reports a handle without loading anything, so null proves that the two
    // refused calls never reached the module.
    CHECK(io.GetFormatLibrary(CKrIOImpl::kCollada) == nullptr);

    // Two DWF reads: one load, two calls of the entry point.
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    CHECK_FALSE(io.ReadDwfFile(CKrString("a.dwf")));
    void* dwf = io.GetFormatLibrary(CKrIOImpl::kDwf);
    REQUIRE(dwf);
    db->addRef(); // the entry point hands one reference over
    ModuleFolder::fn<void (*)(OdDbDatabase*)>(dwf, "KrStandInSetRead")(db.get());
    CHECK(io.ReadDwfFile(CKrString("b.dwf")) == db);
    CHECK(io.GetFormatLibrary(CKrIOImpl::kDwf) == dwf);
    CHECK(ModuleFolder::fn<int (*)()>(dwf, "KrStandInCalls")() == 2);
    // The database starts with one reference, addRef makes it two, and the pointer returned by the
    // second read drops the one it took over. A count of 2 here would be a leak.
    CHECK(db->numRefs() == 1);

    // A write hands the database over and releases it however it ends.
    CHECK_FALSE(io.WriteDwfFile(db, CKrString("c.dwf")));
    // The module did receive this database, so the false result above is the entry point's own
    // answer and not a failed call.
    CHECK(ModuleFolder::fn<OdDbDatabase* (*)()>(dwf, "KrStandInWritten")() == db.get());
    ModuleFolder::fn<void (*)(bool)>(dwf, "KrStandInSetWrite")(true);
    CHECK(io.WriteDwfFile(db, CKrString("c.dwf")));
    // One failed and one successful write have passed, and the reference held by db is again the
    // sole one.
    CHECK(db->numRefs() == 1);

    OdInt32 version = 0;
    CHECK_FALSE(io.ReadQmzFile(CKrString("a.qmz"), version));
    // The version starts at 0, so 7 must have come through the reference parameter even though the
    // read gave no database.
    CHECK(version == 7);

    // A module without the entry points answers nothing and stays loaded.
    CHECK_FALSE(io.ReadShpFile(CKrString("a.shp")));
    CHECK_FALSE(io.WriteShpFile(db, CKrString("a.shp")));
    // The handle tells a module that loaded but lacks its entry points from one that could not be
    // loaded at all.
    CHECK(io.GetFormatLibrary(CKrIOImpl::kShp) != nullptr);
    CHECK(db->numRefs() == 1);

    f.host->setDEBUGMODE2(1);
    // Bit 0 is set now, so the module is loaded, although the read still brings no database.
    CHECK_FALSE(io.ReadColladaFile(CKrString("a.dae")));
    void* collada = io.GetFormatLibrary(CKrIOImpl::kCollada);
    CHECK(collada != nullptr);

    io.FreeModules();
    for (int module : {CKrIOImpl::kQmz, CKrIOImpl::kDwf, CKrIOImpl::kShp})
        CHECK(io.GetFormatLibrary(module) == nullptr);
    // FreeModules drops the other three modules but leaves Collada loaded, under the same handle.
    CHECK(io.GetFormatLibrary(CKrIOImpl::kCollada) == collada);
    // Asks the dynamic loader itself, since a cleared handle in CKrIOImpl would not prove that the
    // library left the process.
    CHECK_FALSE(folder.stillLoaded("KRDWFIO.so"));
    CHECK(folder.stillLoaded("KrColladaIO.so"));
}

namespace {
// A status bar that writes each call down as text, so a case can compare the whole display
// history, order included, with one list.
struct Bar : CKrStatusBar
{
    QStringList shown;
    void BeginProgress(const CKrString& message) override { shown << QStringLiteral("start ") + message; }
    void SetProgress(double percent) override { shown << QString::number(percent); }
    void EndProgress() override { shown << QStringLiteral("stop"); }
};

// Copies the depth out of the shared progressor inside the callback, so no reference to the
// progressor is kept after the read.
int staticDepth()
{
    int depth = 0;
    KrThreadUtils::Task::ReadStaticProgressor([&depth](const KrProgressorUtils::Progressor& p) { depth = p.Depth(); });
    return depth;
}

// Runs f on a worker thread (the meter's worker calls need no GUI thread).
void onWorker(const std::function<void()>& f)
{
    std::thread worker(f);
    // Joining before the return lets callers capture locals by reference and check the effect on
    // the next line.
    worker.join();
}
} // namespace

TEST_CASE("the progress meter: whole percentages after the first second, per thread, without a division by zero" *
          kKrRunnerOnly)
{
    REQUIRE(QCoreApplication::instance());
    // The meter reads its clock from this variable in seconds, so a case moves time on by adding
    // to it and never waits.
    qint64 now = 1000;
    Bar bar;
    // Both callbacks hold references, so now and bar are declared before the meter and outlive it.
    CKrProgressor meter([&now] { return now; }, [&bar] { return &bar; });

    SUBCASE("200 steps: the bar moves on every second step, 1 % to 100 %")
    {
        meter.start(OdString("Reading"));
        meter.setLimit(200);
        // Moves the clock past the first second; otherwise no percentage would be shown, as in the
        // next subcase.
        now += 1;
        // Step 1 is 0.5 % and shows nothing, step 2 is 1 % and step 200 is 100 %, so 200 steps
        // give 100 entries between start and stop.
        for (int i = 0; i < 200; ++i)
            meter.meterProgress();
        meter.stop();
        QStringList expected{"start Reading"};
        for (int p = 1; p <= 100; ++p)
            expected << QString::number(p);
        expected << "stop";
        CHECK(bar.shown == expected);
    }
    SUBCASE("100 steps within the first second show no percentage")
    {
        meter.start(OdString("Quick"));
        meter.setLimit(100);
        // The clock stands still at 1000, so even the last step, at 100 %, is not shown.
        for (int i = 0; i < 100; ++i)
            meter.meterProgress();
        CHECK(bar.shown == QStringList({"start Quick"}));
    }
    SUBCASE("a limit of 0 or less shows nothing, and a worker's 0 reaches no display")
    {
        for (int limit : {0, -5}) {
            meter.setLimit(limit);
            // Time moves on before each step, so it is the limit and not the one-second wait that
            // keeps the bar empty.
            now += 2;
            meter.meterProgress();
        }
        CHECK(bar.shown.isEmpty());
        // The depth is compared with this starting value: a worker's limit of 0 leaves it as it
        // is, and a limit of 3 adds one level.
        const int depth = staticDepth();
        onWorker([&meter] { meter.setLimit(0); });
        CHECK(staticDepth() == depth);
        onWorker([&meter] { meter.setLimit(3); });
        CHECK(staticDepth() == depth + 1);
        onWorker([&meter] { meter.stop(); });
        CHECK(staticDepth() == 0);
    }
    SUBCASE("only the GUI thread's stop forgets the records of 101 threads")
    {
        // The threads live together, so that each keeps a record of its own.
        std::mutex mutex;
        std::condition_variable allIn;
        int in = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < 101; ++i)
            threads.emplace_back([&] {
                // Called before the mutex is taken, so several threads may be inside the meter at
                // once.
                meter.setLimit(10);
                std::unique_lock<std::mutex> lock(mutex);
                ++in;
                allIn.notify_all();
                // Each thread waits here until all 101 have set a limit. If one ended early, its
                // thread id could be given to a later thread and the two would share a record. The
                // predicate also covers a notification sent before this wait began.
                allIn.wait(lock, [&in] { return in == 101; });
            });
        for (std::thread& t : threads)
            t.join();
        onWorker([&meter] { meter.stop(); });
        // A worker's stop leaves all 101 records in place and adds none of its own.
        CHECK(meter.RecordCount() == 101);
        meter.meterProgress();
        meter.stop();
        // The stop on the test's own thread clears the records, although the threads they belong
        // to have already ended.
        CHECK(meter.RecordCount() == 0);
    }
}

namespace {
// Hands out a new device on request, so a device coming back proves that this module was found and
// asked.
struct GraphicsModule : OdGsModule
{
    OdGsDevicePtr createBitmapDevice() override { return OdRxObjectImpl<OdGsDevice>::createObject(); }
};

// Returns the requested kind as its result code, so a caller can see that the argument arrived.
// The remaining operations answer eNotImplemented.
struct Modeler : OdModelerGeometryCreator
{
    OdResult createModeler(OdRxObjectPtr& modeler, OdInt32 kind) override
    {
        modeler = OdRxObjectImpl<OdRxObject>::createObject();
        return OdResult(kind);
    }
    OdResult read(const std::string&, OdModelerGeometryPtr&) override { return eNotImplemented; }
    OdResult makeWire(const OdModelerWire&, OdModelerGeometryPtr&) override { return eNotImplemented; }
    OdResult makeRegion(const OdArray<OdModelerWire>&, OdModelerGeometryPtr&) override { return eNotImplemented; }
    OdResult loft(const OdArray<OdModelerGeometryPtr>&, const OdModelerGeometry*, bool, bool,
                  OdModelerGeometryPtr&) override
    {
        return eNotImplemented;
    }
};

// A class of that name with a constructor: the registered one, else one
// registered for the life of this object.
class ClassWithConstructor
{
public:
    ClassWithConstructor(const char* name, OdRxClass::Constructor ctor) : m_class(odrxFindClass(OdString(name)))
    {
        // m_own is set only when the name was not found. The destructor goes by it, so a class
        // registered elsewhere is never deleted here.
        if (!m_class)
            m_class = m_own = newOdRxClass(OdString(name), OdDbUndoController::desc(), ctor);
    }
    ~ClassWithConstructor()
    {
        if (m_own)
            deleteOdRxClass(m_own);
    }
    // Two copies with the same m_own would both delete the class.
    ClassWithConstructor(const ClassWithConstructor&) = delete;
    ClassWithConstructor& operator=(const ClassWithConstructor&) = delete;
    const OdRxClass* operator->() const { return m_class; }

private:
    OdRxClass* m_class;
    OdRxClass* m_own = nullptr;
};

// Which of the two classes made the last controller.
const char* g_madeBy = nullptr;

// An undo controller that keeps nothing: HasRecords is false, and PopRecord throws end of file
// because there is no record to give.
struct Controller : OdDbUndoController
{
    void PushRecord(OdStreamBuf*, OdUInt32, OdUInt32) override {}
    bool HasRecords() const override { return false; }
    OdUInt32 PopRecord(OdStreamBuf*) override { throw OdError(eEndOfFile); }
    void ClearRecords() override {}
};
} // namespace

TEST_CASE("the kit's questions: undo controller, bitmap device, modeler, names, keys and messages" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServicesImpl& host = *f.host;
    SUBCASE("the undo controller by DEBUGMODE bit 19")
    {
        // The database subsystem's classes, when this runner has not got them.
        const ClassWithConstructor standard("CKrUndoControllerImpl", [] {
            g_madeBy = "standard";
            return OdRxObjectPtr(OdRxObjectImpl<Controller>::createObject());
        });
        // Both constructors build the same Controller type, so the label in g_madeBy is what tells
        // which class was used.
        const ClassWithConstructor numbered("CXeUndoControllerImpl", [] {
            g_madeBy = "numbered";
            return OdRxObjectPtr(OdRxObjectImpl<Controller>::createObject());
        });
        REQUIRE(static_cast<bool>(standard->constructor()));
        REQUIRE(static_cast<bool>(numbered->constructor()));
        CKrDbCoreExtension* core = GetKrDbCoreExtension();
        // 0x80000 is 1 << 19, the bit that selects the numbered class and permanent undo.
        host.setDEBUGMODE(0x80000);
        OdDbUndoControllerPtr controller = host.newUndoController();
        REQUIRE(controller);
        CHECK(QString::fromLatin1(g_madeBy) == "numbered");
        // The core extension may be absent, in which case just the choice of class is checked.
        if (core)
            CHECK(core->IsPermanentUndoEnabled());
        host.setDEBUGMODE(0);
        controller = host.newUndoController();
        REQUIRE(controller);
        CHECK(QString::fromLatin1(g_madeBy) == "standard");
        if (core)
            CHECK_FALSE(core->IsPermanentUndoEnabled());
    }
    SUBCASE("the bitmap device: which graphics module is asked first")
    {
        OdRxDynamicLinker* linker = odrxDynamicLinker();
        // Gives the name of the oldest request in the journal, or an empty string if no module was
        // asked for.
        const auto firstRequest = [linker] {
            const std::vector<OdRxModuleRequest> journal = linker->requestJournal();
            return journal.empty() ? QString() : QString(journal.front().name);
        };
        linker->clearRequestJournal();
        CHECK_FALSE(host.gsBitmapDevice(nullptr, nullptr, 6));
        // An empty journal shows that the value 6 is turned down before any module is asked for.
        CHECK(linker->requestJournal().empty());
        if (odrxHasModuleFactory(OdString("WinBitmap.txv")) || odrxHasModuleFactory(OdString("WinOpenGL.txv"))) {
            // The running application's graphics modules answer.
            CHECK(host.gsBitmapDevice(nullptr, nullptr, 2));
            CHECK(firstRequest() == "WinOpenGL.txv");
            CHECK(host.gsBitmapDevice(nullptr, nullptr, 0));
            // The checks below expect neither module to have a factory, and they would unregister
            // WinBitmap.txv from the running application.
            return;
        }
        CHECK_FALSE(host.gsBitmapDevice(nullptr, nullptr, 2));
        CHECK(firstRequest() == "WinOpenGL.txv");
        // Without this, the front of the journal would still be the request of the previous call.
        linker->clearRequestJournal();
        CHECK_FALSE(host.gsBitmapDevice(nullptr, nullptr, 0));
        CHECK(firstRequest() == "WinBitmap.txv");

        odrxRegisterModuleFactory(OdString("WinBitmap.txv"),
                                  [] { return OdRxModulePtr(OdRxObjectImpl<GraphicsModule>::createObject()); });
        CHECK(host.gsBitmapDevice(nullptr, nullptr, 0));
        // The module is unloaded and its factory removed, so later cases find no WinBitmap.txv
        // left over from here.
        linker->unloadModule(OdString("WinBitmap.txv"));
        odrxUnregisterModuleFactory(OdString("WinBitmap.txv"));
    }
    SUBCASE("the modeler through its service")
    {
        const OdString key("OdModelerGeometryCreator");
        // The service already registered, if there is one, is kept in old and put back at the end.
        const OdRxObjectPtr old = odrxServiceDictionary()->remove(key);
        OdRxObjectPtr modeler;
        // With no service under the key, the host answers with code 10 itself.
        CHECK(host.newModeler(modeler, 3) == OdResult(10));
        odrxServiceDictionary()->putAt(key, OdRxObjectImpl<Modeler>::createObject());
        CHECK(host.newModeler(modeler, 3) == OdResult(3));
        CHECK(modeler);
        // An object of the wrong class under the key raises an exception instead of an error code.
        odrxServiceDictionary()->putAt(key, OdRxObjectImpl<OdRxObject>::createObject());
        CHECK_THROWS_AS(host.newModeler(modeler, 3), OdError_NotThatKindOfClass);
        odrxServiceDictionary()->remove(key);
        if (old)
            odrxServiceDictionary()->putAt(key, old);
    }
    SUBCASE("names, settings keys, messages and the progress meter's release")
    {
        CHECK(host.product() == KrResourcesOrDefault().appProgramNamePretty());
        CHECK(host.companyName() == KrResourcesOrDefault().appManufacturer());
        CHECK(host.releaseMajorMinorString() == "24.7");
        CHECK(host.GetSettingsKey(CKrString("3DMSENSITIVITY")) == "3DMSENSITIVITY");
        CHECK(host.GetSettingsKey(CKrString("TABLEINDICATOR")) == "TABLEINDICATOR");
        // The two spellings differ in case alone, and just the mixed-case one gets the suffix, so
        // keys are compared with their case.
        CHECK(host.GetSettingsKey(CKrString("TableIndicator")) == "TableIndicator_4714");
        host.PrintMessage(OdString("\nhello"));
        CHECK(f.services.printed == QStringList({"\nhello"}));
        host.warning(OdError(eInvalidInput, OdString("bad input")));
        // Stops the case on an empty list, because back() must not be called on one.
        REQUIRE_FALSE(host.warnings().empty());
        CHECK(host.warnings().back() == "bad input");
        host.releaseProgressMeter(host.newProgressMeter());
        // Releasing the meter does not leave the host without one for the next request.
        CHECK(host.newProgressMeter() != nullptr);
    }
}

TEST_CASE("a file search of the system services that asks the host services again ends in the kit's search" *
          kKrRunnerOnly)
{
    Fixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.shx"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. An empty file is enough for the search.
    QFile(file).open(QIODevice::WriteOnly);
    CHECK(QString(f.host->findFile(OdString(file))) == QDir::toNativeSeparators(file));
    CHECK(f.services.searched == QStringList{file});
    f.services.searched.clear();
    CHECK(f.host->findFile(OdString(dir.filePath(QStringLiteral("missing.shx")))).isEmpty());
    // One entry, even when nothing is found: the nested request does not go round through the
    // system services again.
    CHECK(f.services.searched.size() == 1);
}

TEST_CASE("the font map: the key stands in for its value, names upper-cased, read once from the map file")
{
    Kit kit;
    const KrHostTest::FontMapFile map("[SHX Map]\nsimplex.shx=txt.shx\n");
    const QString file = map.path();
    // The map must be on disk before the first lookup, since its content is read once and then
    // kept.
    REQUIRE(QFile::exists(file));
    const auto host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    CKrString mapped;
    CHECK_FALSE(host->GetMappedFontName(CKrString(), mapped, false));
    // The line reads simplex.shx=txt.shx, so asking for the value, in whatever case, gives the
    // key.
    REQUIRE(host->GetMappedFontName(CKrString("Txt.Shx"), mapped, false));
    CHECK(mapped == "simplex.shx");
    QFile::remove(file);
    // Answered from memory, as the file is gone by now.
    CHECK(host->GetMappedFontName(CKrString("TXT.SHX"), mapped, false));
    CHECK_FALSE(host->GetMappedFontName(CKrString("simplex.shx"), mapped, true));
}

TEST_CASE("a database that outlives the host services no longer points at them" * kKrRunnerOnly)
{
    Kit kit;
    OdDbDatabasePtr kept, dropped;
    {
        // This scope ends the life of the host while kept lives on outside it.
        const auto host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
        kept = host->createDatabase(false);
        dropped = host->createDatabase(false);
        CHECK(kept->appServices() == host.get());
        dropped.release(); // gone before the services: nothing to tell
    }
    // The host clears the back pointer as it goes; otherwise kept would point at a destroyed
    // object.
    CHECK(kept->appServices() == nullptr);
}
