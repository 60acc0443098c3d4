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
    CHECK(g_told == QStringList({"loaded 4", "unloading 4", "loaded 4"}));

    linker->removeReactor(&loader);
    linker->setModuleAvailability(aec, OdRxModuleAvailability::kDefault);
    odrxUnregisterModuleFactory(properties);
}

namespace {
// Services with host variables.
struct HookServices : CKrSystemServicesStub
{
    mutable OdStaticRxObject<CKrHostAppServicesImpl> host;
    CKrSystemServices* before = GetKrSystemServices();
    HookServices() { SetKrSystemServices(this); }
    ~HookServices() override { SetKrSystemServices(before); }
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
};

int g_hookCalls = 0;
int g_hookShortcutMenu = -1;
double g_hookPoints[6] = {};
int recordingHook(int code, const double* first, const double* second)
{
    ++g_hookCalls;
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrHostAppServices* host = services->GetHostAppServices())
            g_hookShortcutMenu = host->getSHORTCUTMENU();
    std::copy(first, first + 3, g_hookPoints);
    std::copy(second, second + 3, g_hookPoints + 3);
    return code == 4 ? -5002 : 5100;
}
int throwingHook(int, const double*, const double*)
{
    throw OdError(eInvalidInput);
}
} // namespace

TEST_CASE("the mouse hook lives between its registration and removal; the mode is clamped, only wanted events "
          "reach the callback, SHORTCUTMENU is 32 while it runs" * kKrRunnerOnly)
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
    const std::pair<int, int> modes[] = {{9, 7}, {-1, 0}, {0x10003, 3}, {5, 5}};
    for (const auto& mode : modes) {
        hook->SetMouseHook(&recordingHook, mode.first);
        CHECK(hook->GetMouseHookMode() == mode.second);
    }
    CHECK(hook->HasMouseHook());
    HookServices world;
    world.host.setSHORTCUTMENU(11);
    g_hookCalls = 0;
    // Mode 5: left presses and middle presses, not right releases.
    CHECK(hook->DispatchMouseEvent(2, OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)) == 5100);
    CHECK(g_hookCalls == 0);
    CHECK(hook->DispatchMouseEvent(4, OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)) == -5002);
    CHECK(g_hookCalls == 1);
    CHECK(g_hookShortcutMenu == 32);
    CHECK(world.host.getSHORTCUTMENU() == 11);
    CHECK(std::vector<double>(g_hookPoints, g_hookPoints + 6) == std::vector<double>{1, 2, 3, 4, 5, 6});
    // A callback's error answers -5001 and still puts SHORTCUTMENU back.
    hook->SetMouseHook(&throwingHook, 1);
    CHECK(hook->DispatchMouseEvent(1, OdGePoint3d(), OdGePoint3d()) == -5001);
    CHECK(world.host.getSHORTCUTMENU() == 11);
    hook->SetMouseHook(nullptr, 7);
    CHECK_FALSE(hook->HasMouseHook());
    CHECK(hook->DispatchMouseEvent(1, OdGePoint3d(), OdGePoint3d()) == 5100);

    UnregisterMouseHookCommand();
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    CHECK(GetMouseReactor() == nullptr);
    CHECK(GetKrMouseHookFace() == nullptr);
}
