/*
 * Drives the module linker through loads, unloads and failures, and watches it from three sides:
 * counters in small test modules, a reactor that logs the notifications, and the linker's own
 * journal of requests. The linker is one shared object, so each test sets up its names, factories
 * and reactor through a fixture that takes them back at the end. The fixture doesn't unload
 * modules; a test has to do that itself. Some tests leave early or skip parts when the kit is
 * already initialized or modules are loaded, because then an application's services and modules
 * would take part.
 */
#include "OdaKit.h"
#include <doctest/doctest.h>
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace {
// The linker makes the instance, so the counters are static to be readable from the test. They
// carry over between tests, and a test that relies on them sets them to zero first.
struct ProbeModule : OdRxModule
{
    static int inits;
    static int uninits;
    void initApp() override { ++inits; }
    void uninitApp() override { ++uninits; }
};
int ProbeModule::inits = 0;
int ProbeModule::uninits = 0;

// The counter is atomic because this module is loaded from several threads at once.
struct SharedModule : OdRxModule
{
    static std::atomic<int> inits;
    void initApp() override { ++inits; }
};
std::atomic<int> SharedModule::inits{0};

// The text of this error is compared later, so it has to reach the caller of a loud load
// unchanged.
struct FailingModule : OdRxModule
{
    void initApp() override { throw OdError(eInvalidInput, OdString("init failed")); }
};

// Loads a dependency in its initApp and keeps it referenced.
struct DependentModule : OdRxModule
{
    // This reference is what keeps the dependency from counting as unreferenced.
    OdRxModulePtr dependency;
    void initApp() override { dependency = odrxDynamicLinker()->loadModule(OdString("KrOdaTestDep")); }
    // Dropping the reference here, while the user is being unloaded, lets the dependency go in the
    // same sweep.
    void uninitApp() override { dependency.release(); }
};

// Writes each notification as one text with the module's name, so a test can compare the whole
// order of events or look for a single one.
struct LinkerLog : OdRxDLinkerReactor
{
    QStringList events;
    void rxAppWillBeLoaded(const OdString& n) override { events << "will load " + n; }
    void rxAppLoaded(OdRxModule* m) override { events << "loaded " + m->moduleName(); }
    void rxAppLoadAborted(const OdString& n) override { events << "aborted " + n; }
    void rxAppWillBeUnloaded(OdRxModule* m) override { events << "will unload " + m->moduleName(); }
    void rxAppUnloaded(const OdString& n) override { events << "unloaded " + n; }
};

// Restores the test declarations, factories and reactor it set up.
struct LinkerFixture
{
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    OdStaticRxObject<LinkerLog> log;
    // Must stay declared after linker, because members are initialized in order of declaration and
    // this one uses it.
    size_t journalStart = linker->requestJournal().size();
    QStringList declared;
    QStringList factories;

    LinkerFixture() { linker->addReactor(&log); }
    // The log leaves the linker first, since it is a member and is about to be destroyed. Names go
    // back to the default availability rather than to an earlier setting.
    ~LinkerFixture()
    {
        linker->removeReactor(&log);
        for (const QString& n : declared)
            linker->setModuleAvailability(OdString(n), OdRxModuleAvailability::kDefault);
        for (const QString& n : factories)
            odrxUnregisterModuleFactory(OdString(n));
    }
    void declare(const char* name, OdRxModuleAvailability a)
    {
        // Each declaration is recorded, so the destructor can take it back. Declaring a name twice
        // is harmless, as the reset is merely repeated.
        linker->setModuleAvailability(OdString(name), a);
        declared << name;
    }
    // Test modules are declared present, so that the running application's
    // services can't refuse them.
    void present(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            declare(n, OdRxModuleAvailability::kPresent);
    }
    // The name under which the linker keeps a module.
    static OdString key(const char* name)
    {
        // Without services the name stands for itself. With services their resolved name is used,
        // except that an empty answer, which is a refusal, falls back to the plain name, as the
        // linker does for a module declared present.
        OdRxSystemServices* services = odrxSystemServices();
        const OdString resolved = services ? services->resolveModuleName(OdString(name)) : OdString(name);
        return resolved.isEmpty() ? OdString(name) : resolved;
    }
    template <class M>
    void factory(const char* name)
    {
        // The factory makes a new instance at each call, so a repeated load that went back to it
        // would show as a second initApp.
        odrxRegisterModuleFactory(OdString(name), [] { return OdRxModulePtr(OdRxObjectImpl<M>::createObject()); });
        factories << name;
    }
    std::vector<OdRxModuleRequest> newRequests() const
    {
        // The journal is copied once, so both iterators belong to the same container. Skipping the
        // entries from before the fixture makes index 0 the first request of this test.
        auto all = linker->requestJournal();
        return std::vector<OdRxModuleRequest>(all.begin() + long(journalStart), all.end());
    }
};
} // namespace

TEST_CASE("modules load through factories, count repeated loads and unload at the last unload")
{
    LinkerFixture f;
    f.factory<ProbeModule>("KrOdaTestProbe");
    f.present({"KrOdaTestProbe"});
    ProbeModule::inits = ProbeModule::uninits = 0;
    const OdString name("KrOdaTestProbe");
    const QString key = LinkerFixture::key("KrOdaTestProbe");

    OdRxModulePtr first = f.linker->loadApp(name);
    REQUIRE(first);
    CHECK(dynamic_cast<ProbeModule*>(first.get()) != nullptr);
    CHECK(first->moduleName() == key);
    // loadApp and loadModule share one module and one count, so this gives the same object without
    // a second initApp.
    OdRxModulePtr second = f.linker->loadModule(name);
    CHECK(second.get() == first.get());
    CHECK(ProbeModule::inits == 1);
    // Looking a module up is not a load: it adds neither to the count nor to the journal.
    CHECK(f.linker->getModule(name).get() == first.get());

    // Two loads need two unloads. The first one only lowers the count and returns false, the
    // second unloads and returns true. The pointers first and second are still held here and don't
    // prevent it.
    CHECK_FALSE(f.linker->unloadModule(name));
    CHECK(f.linker->isModuleLoaded(name));
    CHECK(f.linker->unloadModule(name));
    CHECK_FALSE(f.linker->isModuleLoaded(name));
    CHECK(ProbeModule::uninits == 1);
    // Also false, but this time because nothing is loaded. The result alone can't tell this from
    // "still loaded"; the journal does.
    CHECK_FALSE(f.linker->unloadModule(name));

    // The second load and the first unload announce nothing, so four events are all there are for
    // five requests.
    CHECK(f.log.events == QStringList{"will load " + key, "loaded " + key, "will unload " + key, "unloaded " + key});
    const auto requests = f.newRequests();
    // Two loads and three unloads.
    REQUIRE(requests.size() == 5);
    CHECK(requests[0].loader() == "app");
    CHECK(requests[0].resultText() == "loaded");
    CHECK(requests[1].loader() == "module");
    CHECK(requests[2].resultText() == "still loaded");
    CHECK(requests[3].loader() == "unload");
    CHECK(requests[3].resultText() == "unloaded");
    CHECK(requests[4].resultText() == "not loaded");

    // A name that already has a factory can't be given another one.
    CHECK_THROWS_AS(odrxRegisterModuleFactory(name, [] { return OdRxModulePtr(); }), OdError);
}

TEST_CASE("declared names override factories; unknown names are not found")
{
    LinkerFixture f;
    f.factory<ProbeModule>("KrOdaTestHidden");
    // The factory is registered, yet the declaration of absence must win over it.
    f.declare("KrOdaTestHidden", OdRxModuleAvailability::kMissing);
    f.declare("KrOdaTestGone", OdRxModuleAvailability::kMissing);

    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaTestHidden")));
    CHECK_FALSE(f.linker->loadModule(OdString("KrOdaTestGone")));
    try {
        // The second argument false asks for an error instead of a null pointer.
        f.linker->loadModule(OdString("KrOdaTestGone"), false);
        FAIL("a loud load of a missing module must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == eFileNotFound);
    }
    const auto requests = f.newRequests();
    // The load that threw is in the journal as well.
    REQUIRE(requests.size() == 3);
    CHECK(requests[0].loader() == "app");
    CHECK(requests[0].resultText() == "not found");
    CHECK(requests[1].resultText() == "not found");
    // A missing module is refused before anything is announced.
    CHECK(f.log.events.filter("KrOdaTestHidden").isEmpty());

    // Left out when the kit is initialized, because services could then provide the module.
    if (!odIsInitialized()) {
        // An undeclared name that no factory, service or stand-in makes is
        // not found; names match exactly, so another letter case of a
        // declared name is another module.
        f.declare("KrOdaTestHere", OdRxModuleAvailability::kPresent);
        // Unlike a name declared missing, an unknown one is announced first and then reported as
        // aborted.
        CHECK_FALSE(f.linker->loadModule(OdString("KRODATESTHERE")));
        CHECK(f.linker->lastRequest().result == OdRxModuleRequest::kNotFound);
        CHECK(f.log.events.contains("will load KRODATESTHERE"));
        CHECK(f.log.events.contains("aborted KRODATESTHERE"));
    }
}

TEST_CASE("the modules of the stand-in table load as stand-ins, and the journal says so")
{
    LinkerFixture f;
    const OdArray<OdRxStandInModuleEntry>& table = odrxStandInModules();
    // An empty table would let the loop below pass without testing anything.
    REQUIRE_FALSE(table.isEmpty());
    for (const OdRxStandInModuleEntry& entry : table) {
        const OdString name(entry.name);
        CAPTURE(name);
        CHECK(odrxIsStandInModuleName(name));
        // Where the program registered the real module (the modeler inside
        // the running program), its factory wins; that is checked below.
        if (odrxHasModuleFactory(name))
            continue;
        OdRxModulePtr module = f.linker->loadApp(name);
        REQUIRE(module);
        CHECK(module->isKindOf(OdRxStandInModule::desc()));
        CHECK(f.linker->isStandInModule(name));
        CHECK(f.linker->lastRequest().result == OdRxModuleRequest::kStandIn);
        CHECK(f.linker->lastRequest().resultText() == "stand-in");
        // The result of the unload isn't checked, because a module that was loaded before this
        // test stays loaded for its other users.
        module.release();
        f.linker->unloadModule(name);
    }
    CHECK_FALSE(odrxIsStandInModuleName(OdString("krcommands")));
    CHECK_FALSE(odrxCreateStandInModule(OdString("KrOdaNoSuchModule")));
    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaNoSuchModule")));
    CHECK(f.linker->lastRequest().resultText() == "not found");
    CHECK_FALSE(f.linker->isStandInModule(OdString("KrOdaNoSuchModule")));

    // A factory of the program makes the real module in a stand-in's place,
    // and a declaration of absence takes the stand-in away.
    const OdString curves("KrCurves");
    // Skipped when the module is loaded already, since a repeated load would give that instance
    // and not ask the factory.
    if (!f.linker->isModuleLoaded(curves)) {
        f.factory<ProbeModule>("KrCurves");
        OdRxModulePtr real = f.linker->loadApp(curves);
        REQUIRE(real);
        CHECK(dynamic_cast<ProbeModule*>(real.get()) != nullptr);
        CHECK_FALSE(f.linker->isStandInModule(curves));
        CHECK(f.linker->lastRequest().resultText() == "loaded");
        real.release();
        CHECK(f.linker->unloadModule(curves));
        f.declare("KrCurves", OdRxModuleAvailability::kMissing);
        CHECK_FALSE(f.linker->loadApp(curves));
        CHECK(f.linker->lastRequest().resultText() == "not found");
    }
}

TEST_CASE("the missing-module list of the environment is honoured and yields to declarations")
{
    LinkerFixture f;
    // The value alone can't tell an empty variable from an unset one, so whether it was set is
    // kept too.
    const QByteArray saved = qgetenv("KR_STANDIN_MISSING_MODULES");
    const bool hadValue = qEnvironmentVariableIsSet("KR_STANDIN_MISSING_MODULES");
    // The space after the first semicolon and the empty entry at the end are there to be
    // tolerated.
    qputenv("KR_STANDIN_MISSING_MODULES", "KrOdaEnvA; KrOdaEnvB;KRDimCommands;");
    // The linker takes the list up at this call, so it has to follow each change of the variable,
    // including the restoring one at the end.
    f.linker->reloadMissingModulesFromEnvironment();

    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaEnvA")));
    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaEnvB")));
    // The list takes stand-ins away too.
    if (!f.linker->isModuleLoaded(OdString("KRDimCommands")))
        CHECK_FALSE(f.linker->loadApp(OdString("KRDimCommands")));
    f.declare("KrOdaEnvB", OdRxModuleAvailability::kPresent);
    // No factory is registered for this name. A declaration of presence is enough to get a module,
    // even against the list.
    CHECK(f.linker->loadApp(OdString("KrOdaEnvB")));
    CHECK(f.linker->unloadModule(OdString("KrOdaEnvB")));

    // Puts the variable back for the tests that follow. A failed CHECK doesn't end a test, so this
    // is reached after one as well.
    if (hadValue)
        qputenv("KR_STANDIN_MISSING_MODULES", saved);
    else
        qunsetenv("KR_STANDIN_MISSING_MODULES");
    f.linker->reloadMissingModulesFromEnvironment();
}

TEST_CASE("names are resolved through the system services")
{
    // Plays an application that refuses one name with an empty answer, adds a suffix to the
    // others, and makes modules only for resolved names that start with "KrOdaResolved".
    struct SuffixServices : OdRxSystemServices
    {
        OdString resolveModuleName(const OdString& name) override
        {
            return name == "KrOdaRefused" ? OdString() : name + OdString("_24.7_17.tx");
        }
        OdRxModulePtr loadModule(const OdString& resolved, bool) override
        {
            if (!resolved.startsWith(QLatin1String("KrOdaResolved")))
                return OdRxModulePtr();
            return OdRxObjectImpl<OdRxModule>::createObject();
        }
    };
    if (odIsInitialized())
        return; // the running application's services decide there
    LinkerFixture f;
    OdStaticRxObject<SuffixServices> services;
    // The services must outlive this initialization; odUninitialize at the end comes before they
    // go out of scope.
    odInitialize(&services);
    f.declare("KrOdaTestMissing", OdRxModuleAvailability::kMissing);

    OdRxModulePtr m = f.linker->loadApp(OdString("KrOdaResolved"));
    REQUIRE(m);
    CHECK(m->moduleName() == "KrOdaResolved_24.7_17.tx");
    CHECK(f.linker->lastRequest().resultText() == "loaded"); // made by the services
    // The name does resolve, but the services return null for it, so the load fails one step later
    // than for the refused name.
    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaUnknown")));
    // Asked by the plain name although the module is kept under the suffixed one, so the query is
    // resolved as well.
    CHECK(f.linker->isModuleLoaded(OdString("KrOdaResolved")));
    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaRefused")));
    // A declaration of presence overrides the refusal and keeps the name.
    f.present({"KrOdaRefused"});
    OdRxModulePtr forced = f.linker->loadApp(OdString("KrOdaRefused"));
    REQUIRE(forced);
    CHECK(forced->moduleName() == "KrOdaRefused");
    CHECK(f.linker->unloadModule(OdString("KrOdaRefused")));
    // A declaration of the bare name still applies after resolution.
    CHECK_FALSE(f.linker->loadApp(OdString("KrOdaTestMissing")));
    const auto requests = f.newRequests();
    // Five loads and one unload, counting those that were refused.
    REQUIRE(requests.size() == 6);
    CHECK(requests[0].name == "KrOdaResolved");
    CHECK(requests[0].resolvedName == "KrOdaResolved_24.7_17.tx");
    odUninitialize();
    // The full name is needed now, since no services are left to add the suffix. The module has
    // gone with odUninitialize although m still refers to it.
    CHECK_FALSE(f.linker->isModuleLoaded(OdString("KrOdaResolved_24.7_17.tx")));
}

TEST_CASE("a module whose initApp throws is not kept")
{
    LinkerFixture f;
    f.factory<FailingModule>("KrOdaTestFailing");
    f.present({"KrOdaTestFailing"});
    // By default a load is quiet, so the exception of initApp becomes a null pointer.
    CHECK_FALSE(f.linker->loadModule(OdString("KrOdaTestFailing")));
    CHECK_FALSE(f.linker->isModuleLoaded(OdString("KrOdaTestFailing")));
    // The loud load lets the module's own error through. It also shows that the failed first
    // attempt left nothing behind that a second load would return.
    CHECK_THROWS_WITH(f.linker->loadModule(OdString("KrOdaTestFailing"), false), "init failed");
    CHECK(f.newRequests().back().resultText() == "failed");
    CHECK(f.log.events.contains("aborted " + LinkerFixture::key("KrOdaTestFailing")));
}

TEST_CASE("unreferenced modules are unloaded, dependencies after their users")
{
    LinkerFixture f;
    if (!f.linker->loadedModuleNames().empty())
        return; // would unload the running application's modules
    f.factory<DependentModule>("KrOdaTestUser");
    f.present({"KrOdaTestUser", "KrOdaTestDep", "KrOdaTestHeld"});
    // The returned pointer is dropped at once, so nothing outside the linker refers to the user
    // module. Its initApp loads the dependency from inside this load.
    REQUIRE(f.linker->loadApp(OdString("KrOdaTestUser")));
    CHECK(f.linker->isModuleLoaded(OdString("KrOdaTestDep")));
    // Keeping this pointer is what protects the module from the sweep, in contrast to
    // unloadModule, which goes by the count of loads.
    OdRxModulePtr held = f.linker->loadApp(OdString("KrOdaTestHeld"));

    // The dependency is held by its user and goes once the user has gone.
    CHECK(f.linker->unloadUnreferenced() == 2);
    CHECK_FALSE(f.linker->isModuleLoaded(OdString("KrOdaTestUser")));
    CHECK_FALSE(f.linker->isModuleLoaded(OdString("KrOdaTestDep")));
    CHECK(f.linker->isModuleLoaded(OdString("KrOdaTestHeld")));
    CHECK(f.log.events.indexOf("unloaded " + LinkerFixture::key("KrOdaTestUser"))
          < f.log.events.indexOf("unloaded " + LinkerFixture::key("KrOdaTestDep")));
    // The sweep left the load count alone, so the one load is matched by one unload.
    held.release();
    CHECK(f.linker->unloadModule(OdString("KrOdaTestHeld")));
}

TEST_CASE("a reactor may remove itself while the linker notifies")
{
    // Changes the linker's list of reactors from within a notification, which the linker has to
    // survive while it is still going through that list.
    struct SelfRemoving : OdRxDLinkerReactor
    {
        int calls = 0;
        void rxAppWillBeLoaded(const OdString&) override
        {
            ++calls;
            odrxDynamicLinker()->removeReactor(this);
        }
    };
    LinkerFixture f;
    OdStaticRxObject<SelfRemoving> once;
    f.linker->addReactor(&once);
    f.present({"KrOdaTestOnceA", "KrOdaTestOnceB"});
    REQUIRE(f.linker->loadApp(OdString("KrOdaTestOnceA")));
    REQUIRE(f.linker->loadApp(OdString("KrOdaTestOnceB")));
    // The second load must no longer reach the removed reactor, while the log, added before it,
    // goes on receiving events.
    CHECK(once.calls == 1);
    CHECK(f.log.events.contains("loaded " + LinkerFixture::key("KrOdaTestOnceB")));
    f.linker->unloadModule(OdString("KrOdaTestOnceA"));
    f.linker->unloadModule(OdString("KrOdaTestOnceB"));
}

TEST_CASE("concurrent loads of one module make it once and count every load")
{
    LinkerFixture f;
    f.factory<SharedModule>("KrOdaTestShared");
    f.present({"KrOdaTestShared"});
    // Set before the threads start, so the count covers just their loads.
    SharedModule::inits = 0;
    const OdString name("KrOdaTestShared");
    constexpr int kThreads = 8;
    constexpr int kLoads = 50;
    std::vector<std::thread> threads;
    std::atomic<int> distinct{0};
    OdRxModule* seen = nullptr;
    std::mutex seenMutex;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kLoads; ++i) {
                // Loaded outside the lock, so that the threads really compete in the linker. The
                // mutex guards only seen.
                OdRxModulePtr m = odrxDynamicLinker()->loadModule(name);
                std::lock_guard<std::mutex> lock(seenMutex);
                // Counts changes of the pointer. The first load differs from null and makes it 1;
                // a second instance would raise it further.
                if (m.get() != seen) {
                    seen = m.get();
                    ++distinct;
                }
            }
        });
    // All threads must have finished before the counters are read and the unloads begin.
    for (auto& t : threads)
        t.join();
    CHECK(SharedModule::inits == 1);
    CHECK(distinct == 1);
    // 8 threads with 50 loads each make 400. The loop does 399 unloads, none of which may be the
    // last; the 400th, after it, must return true. A lost count would unload early, and one too
    // many would make that final check fail.
    int early = 0;
    for (int i = 1; i < kThreads * kLoads; ++i)
        early += f.linker->unloadModule(name) ? 1 : 0;
    CHECK(early == 0);
    CHECK(f.linker->unloadModule(name));
}
