#pragma once
// Loading the program's own module libraries without a search: a library
// is loaded from an absolute path only, never by a bare name that the
// platform's loader would look for along its search path (the working
// folder, LD_LIBRARY_PATH), where a planted library could stand.

#include "KrString.h"

// The absolute path from which the module of that name loads: an absolute
// name as it is; a relative name inside the program's module folder
// (CKrUtils::applicationDirPath()) when a file of that name is there, or
// for a name ending in ".dll" the ".so" file of the same base name. Empty
// for a relative name that is not there or that leads out of the folder.
CKrString KrModuleLibraryPath(const CKrString& name);

// Loads the library at KrModuleLibraryPath(name) through the application's
// loader (KrLoadLibrary). Null when there is no such path or the library
// does not load.
void* KrLoadModuleLibrary(const CKrString& name);
