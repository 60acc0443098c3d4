#pragma once
// The table build's walk over the rows (KrSystemVariableList.h).
#include "OdSysVarDict.h"

// Installs every row after MENUNAME, in order, each with its read-only flag
// (GUARDED counts as read-only) and its callbacks, the rows of the kit's
// drawing variables through their registrar, and right after each install
// sets the row's getter and setter bindings. `entry` is lent to every
// install and holds the last row's entry on return.
void KrInstallSystemVariableRows(const OdRxDictionaryPtr& dictionary, OdSysVarInfoPtr& entry);

// Whether the row of that exact name is read-only by name (MENUNAME
// included); false for a name that is no row.
bool KrSystemVariableRowReadOnly(const OdString& name);
