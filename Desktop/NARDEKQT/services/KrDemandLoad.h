#pragma once
// Demand-load entries of add-ins: the keys that add-in installers write
// below "<root>\SOFTWARE\<organisation>\<application>\Applications".
#include "KrString.h"

class CKrApplications;

// Reads every add-in key below the root ("HKEY_LOCAL_MACHINE" or
// "HKEY_CURRENT_USER") and creates one add-in entry in the manager for each
// that names a module ("LOADER"). The names are the Qt organisation and
// application names. Loading is left to the manager, which lets no module
// pass its load gate unchecked.
void LoadDemandLoadEntries(const CKrString& rootKeyName, CKrApplications& applications);
