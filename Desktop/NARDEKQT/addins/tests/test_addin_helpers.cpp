#include "KrAutoModuleLoader.h"
#include "KrBagFilerImpl.h"
#include "KrMouseHook.h"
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

TEST_CASE("bag filers are made through their registered class only" * kKrRunnerOnly)
{
    REQUIRE_FALSE(odrxFindClass(OdString("CKrBagFilerImpl")));
    try {
        CKrBagFilerImpl::createObject();
        FAIL("made without its class");
    } catch (const OdError& e) {
        CHECK(e.code() == 255);
    }
    CKrBagFiler::rxInit();
    CKrBagFilerImpl::rxInit();
    {
        OdSmartPtr<CKrBagFilerImpl> filer = CKrBagFilerImpl::createObject();
        CHECK(filer->GetVersion() == 33);
        CHECK(filer->isKindOf(CKrBagFiler::desc()));
        OdResBufPtr chain = OdResBuf::newRb(kRtShort, OdInt16(5));
        filer->Init(nullptr, 27, chain.get());
        chain->setInt16(6);
        CHECK(filer->GetChain()->getInt16() == 5); // a copy of the chain
        CHECK(filer->GetVersion() == 27);
    }
    CKrBagFilerImpl::rxUninit();
    CKrBagFiler::rxUninit();
}

TEST_CASE("the mouse hook command lives between its registration and removal" * kKrRunnerOnly)
{
    REQUIRE_FALSE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    RegisterMouseHookCommand();
    REQUIRE(GetMouseReactor());
    CHECK(GetMouseReactor()->mode == 0);
    OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK"));
    REQUIRE(command);
    int seen = -1;
    GetMouseReactor()->callback = [&](int mode) { seen = mode; };
    command->execute(nullptr);
    CHECK(seen == 0);
    UnregisterMouseHookCommand();
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK")));
    CHECK(GetMouseReactor() == nullptr);
}
