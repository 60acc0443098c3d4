#pragma once
// Module files of the kit: shared libraries that export the C function
// "odrxModuleEntry" (ODRX_MODULE_ENTRY_NAME), which answers the module's
// entry record. The record is plain C, so that a module file needs nothing
// of the kit to be built. The kit calls initApp after loading the module and
// uninitApp before unloading it.
#include <stdint.h>

#define ODRX_MODULE_ENTRY_NAME "odrxModuleEntry"
#define ODRX_MODULE_ENTRY_VERSION 1u

extern "C" {
struct OdRxModuleFileEntry
{
    uint32_t version; // ODRX_MODULE_ENTRY_VERSION
    void (*initApp)(void);   // may be null
    void (*uninitApp)(void); // may be null
};
typedef const OdRxModuleFileEntry* (*OdRxModuleEntryFunc)(void);
}

#ifndef ODRX_MODULE_FILE_ONLY
#include "OdRxDynamicLinker.h"

// Loads the module file at an absolute path. Null when there is no such
// file; a file that is no module file of this kit (it does not load as a
// shared library, lacks the entry or answers another version) gives null
// too, or throws OdError(eInvalidInput) naming the reason unless silent.
// The library stays loaded until the process ends, also after its module
// is unloaded, since objects that it made may outlive its module.
OdRxModulePtr odrxLoadModuleFile(const OdString& path, bool silent);
#endif
