// A module file of the kit for the module-loading cases: it counts the
// calls of its initApp and uninitApp, which the cases read through the
// exported counters.
#include "OdRxModuleFile.h"

namespace {
int g_inits = 0;
int g_uninits = 0;

void initApp() { ++g_inits; }
void uninitApp() { ++g_uninits; }

const OdRxModuleFileEntry kEntry = {ODRX_MODULE_ENTRY_VERSION, &initApp, &uninitApp};
} // namespace

extern "C" __attribute__((visibility("default"))) const OdRxModuleFileEntry* odrxModuleEntry()
{
    return &kEntry;
}

extern "C" __attribute__((visibility("default"))) int krTestModuleInits()
{
    return g_inits;
}

extern "C" __attribute__((visibility("default"))) int krTestModuleUninits()
{
    return g_uninits;
}
