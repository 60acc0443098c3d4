#pragma once
// The one table of the modules that exist in this kit as stand-ins: the
// modules whose loading the application's start-up needs in order to go
// on. Every other module name is not found unless a factory or the system
// services make it. A stand-in module does nothing of the real module's
// work; the table says, for each, what its callers rely on.
#include "OdArray.h"
#include "OdRxDynamicLinker.h"

// The module object of a stand-in.
class OdRxStandInModule : public OdRxModule
{
    ODKIT_DECLARE_MEMBERS(OdRxStandInModule)
};

struct OdRxStandInModuleEntry
{
    const char* name; // as the application asks for it
    const char* note; // what its callers rely on
};

const OdArray<OdRxStandInModuleEntry>& odrxStandInModules();
// Whether the name (exactly, as asked) is in the table.
bool odrxIsStandInModuleName(const OdString& name);
// A new stand-in of that name, or null when the name is not in the table.
OdRxModulePtr odrxCreateStandInModule(const OdString& name);
