/*
 * Checks how AEC module names become bits, how the loader passes those bits to the property
 * module, and how the mouse hook is set up and taken down. The linker, the services pointer and
 * the command stack belong to the whole process, so the cases that register something there take
 * it out again before they end.
 */
#include "KrAutoModuleLoader.h"
#include "KrHostAppServicesImpl.h"
#include "KrMouseHook.h"
#include "KrSystemServicesStub.h"
#include "OdError.h"
#include "KrServices.h"
#include "OdEdCommandStack.h"
#include <QStringList>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

TEST_CASE("AEC module names give their bits by prefix, letter case significant")
{
    struct Row { const char* name; int bit; };
    // "AecArchDACHBase" does not begin with "AecArchBase", so it passes the first table entries
    // and gets 8. "AecBaseEx" begins with "AecBase" and gets 1.
    const Row rows[] = {
        {"AecArchDACHBase_24.7_17.dbx", 8},
        {"/opt/x/AecArchBase_24.7_17.tx", 2},
        {"AecBaseEx", 1},
        {"AecStructureBase", 4},
        {"aecbase", 0},
        {"KrCurves_24.7_17.tx", 0},
    };
    for (const Row& r : rows) {
        CAPTURE(r.name);
        CHECK(CKrAutoModuleLoader::AecModuleBit(OdString(r.name)) == r.bit);
    }
}

namespace {
QStringList g_told;

struct RecordingProperties : CKrAecPropertiesModule
{
    void OnAecModuleLoaded(int bit) override { g_told << QStringLiteral("loaded %1").arg(bit); }
    void OnAecModuleUnloading(int bit) override { g_told << QStringLiteral("unloading %1").arg(bit); }
};
} // namespace

TEST_CASE("the companion loader loads the property module and tells it about AEC modules" * kKrRunnerOnly)
{
    REQUIRE_FALSE(GetKrSystemServices());
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const OdString aec("AecStructureBase"), properties(CKrAutoModuleLoader::kPropertyModule);
    // The factory lets the linker make the recording module under the property module's name, with
    // no library file.
    odrxRegisterModuleFactory(properties, [] { return OdRxModulePtr(OdRxObjectImpl<RecordingProperties>::createObject()); });
    linker->setModuleAvailability(aec, OdRxModuleAvailability::kPresent);
    OdStaticRxObject<CKrAutoModuleLoader> loader;
    linker->addReactor(&loader);
    g_told.clear();

    linker->loadApp(aec);
    CHECK(linker->isModuleLoaded(properties));
    linker->unloadModule(aec);
    linker->unloadModule(properties);
    linker->loadApp(aec);
    linker->unloadModule(properties);
    linker->unloadModule(properties); // gone before the AEC module: nothing to tell
    linker->unloadModule(aec);
    // In the first round the property module is still there when the AEC module goes, so
    // "unloading 4" is told. In the second round it goes first, and the list ends with "loaded 4".
    CHECK(g_told == QStringList({"loaded 4", "unloading 4", "loaded 4"}));

    // The reactor lives on this stack frame and must leave the linker before the case returns.
    linker->removeReactor(&loader);
    linker->setModuleAvailability(aec, OdRxModuleAvailability::kDefault);
    odrxUnregisterModuleFactory(properties);
}

namespace {
// Services with host variables.
struct HookServices : CKrSystemServicesStub
{
    mutable OdStaticRxObject<CKrHostAppServicesImpl> host;
    // This initializer runs before the constructor's body, so it still sees the services that are
    // replaced there.
    CKrSystemServices* before = GetKrSystemServices();
    HookServices() { SetKrSystemServices(this); }
    ~HookServices() override { SetKrSystemServices(before); }
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
};

int throwingHook(int, const double*, const double*)
{
    throw OdError(eInvalidInput);
}
} // namespace

// The hook's modes, the events that reach it and SHORTCUTMENU while it runs
// are tried through the typed command in a running drawing (the process
// cases of the C interface). Here: what no client can reach, the services'
// registration and removal and a callback that raises the kit's error.
TEST_CASE("the mouse hook lives between its registration and removal; a callback's kit error answers -5001 and "
          "SHORTCUTMENU comes back" * kKrRunnerOnly)
{
    REQUIRE_FALSE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    RegisterMouseHookCommand();
    REQUIRE(GetMouseReactor());
    CHECK(GetKrMouseHookFace() == GetMouseReactor());
    CHECK(GetMouseReactor()->mode == 0);
    CHECK_FALSE(GetMouseReactor()->HasMouseHook());
    REQUIRE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    // Outside a document's command the command has nothing to read.
    odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK"))->execute(nullptr);

    CKrMouseHookFace* hook = GetKrMouseHookFace();
    HookServices world;
    world.host.setSHORTCUTMENU(11);
    hook->SetMouseHook(&throwingHook, 1);
    // Code 1 meets mode 1, so the callback runs and throws. The dispatcher turns the error into
    // -5001, and its scope object puts SHORTCUTMENU back from 32 to 11.
    CHECK(hook->DispatchMouseEvent(1, OdGePoint3d(), OdGePoint3d()) == -5001);
    CHECK(world.host.getSHORTCUTMENU() == 11);
    // A null callback takes the hook away whatever the mode says.
    hook->SetMouseHook(nullptr, 7);
    CHECK_FALSE(hook->HasMouseHook());

    UnregisterMouseHookCommand();
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    CHECK(GetMouseReactor() == nullptr);
    CHECK(GetKrMouseHookFace() == nullptr);
}
