#pragma once
// The companion module loader: a dynamic-linker reactor that keeps the
// property module "KrAecProperties" told about the AEC base modules that
// are loaded and about to be unloaded.
#include "OdRxDynamicLinker.h"

// What the property module offers after the standard module operations.
class CKrAecPropertiesModule : public OdRxModule
{
public:
    virtual void OnAecModuleLoaded(int bit) = 0;
    virtual void OnAecModuleUnloading(int bit) = 0;
};

class CKrAutoModuleLoader : public OdRxDLinkerReactor
{
public:
    static constexpr const char* kPropertyModule = "KrAecProperties";

    // The bit of a module name: its base name (no folder, no last suffix)
    // without "_24.7_17", compared by prefix with "AecArchBase" (2),
    // "AecBase" (1), "AecStructureBase" (4) and "AecArchDACHBase" (8) in
    // that order, letter case significant; 0 for any other name.
    static int AecModuleBit(const OdString& moduleName);

    void rxAppLoaded(OdRxModule* module) override;
    void rxAppWillBeUnloaded(OdRxModule* module) override;
};
