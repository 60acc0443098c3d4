#pragma once
// The dictionary callbacks of every system variable: SysVarGet_<NAME> and
// SysVarSet_<NAME> (RE_INIT's keep the underscore although the variable is
// found as "RE-INIT").
//
// A getter reads the variable through its getter binding on its holder and
// answers a new result buffer of the value (CKrResBufVariant::GetResBuf):
// the host application services of the registered system services for an
// application-wide variable (whatever database is given), the database
// given for a drawing variable.
//
// A setter converts the buffer to the variable's value type first and only
// then reaches the holder. It refuses, with OdError_InvalidSysvarValue
// naming the variable and nothing changed:
// - a buffer that does not hold a value of the type (a text for a number, a
//   number out of the type's range, a fraction for an integer); a negative
//   number for an unsigned 32-bit variable is the signed form of its bits,
//   as the getter answers it, and is taken;
// - a value that the holder refuses: the host's public setter throws it
//   itself; a drawing variable's setter answers false, which is reported
//   the same way instead of being dropped.
// The settings that the kit's host services keep (TRACEOSNAP and the other
// 14) go through the program's public setters as well, which check the
// value, record undo, tell the editor and copy it into the kit's base.
//
// Failures of the target: no registered system services or host services
// throw OdError(eNotApplicable); a null database for a drawing variable
// eNotApplicable, a database of another class than the program's
// OdError_NotThatKindOfClass; a variable whose bindings the table build has
// not set yet eNotApplicable.
#include "KrSystemVariableList.h"
#include "OdResBuf.h"

class OdDbDatabase;

#define KR_SV_DECLARE_CALLBACKS(NAME, HOLDER, ACCESS)  \
    OdResBufPtr SysVarGet_##NAME(OdDbDatabase* database); \
    void SysVarSet_##NAME(OdDbDatabase* database, const OdResBuf* value);
KR_SYSTEM_VARIABLES(KR_SV_DECLARE_CALLBACKS)
#undef KR_SV_DECLARE_CALLBACKS

// MENUNAME: the drawing's menu name as the kit keeps it in the header (an
// empty text when it has none); there is no setter.
OdResBufPtr SysVarGet_MENUNAME(OdDbDatabase* database);
