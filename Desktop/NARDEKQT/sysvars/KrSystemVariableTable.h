#pragma once
// The table of system variables: every name with its read-only flag and its
// getter and setter, installed in the drawing kit's variable dictionary
// ("ODDB_SYSVARDICT") so that the kit, the command line, LISP, DIESEL, the C
// interface and automation reach each variable by name (the rows:
// KrSystemVariableList.h; the callbacks: KrSysVarCallbacks.h).
#include "OdResBuf.h"
#include <QStringList>

class OdDbDatabase;

// Builds the table, once per process, after the kit has started (its
// dictionary exists) and the host application services are registered in
// the system services, before anything reads a variable by name:
// - fills the value bodies of the variables (KrRegisterVariableBodies), the
//   first time only;
// - installs MENUNAME (read-only), then every row in order, the kit's own
//   entries of its drawing variables taken over (their getters and setters
//   kept for the database object), each row's bindings set right after its
//   install;
// - moves the entry installed as RE_INIT to the key "RE-INIT";
// - gives CTAB's entry its conversion callback (ConvertCTAB); every other
//   entry of the table has none.
// No dictionary in the kit's registry: OdError(eNotApplicable); something
// else under its key: OdError_NotThatKindOfClass. An exception ends the
// build; the rows installed so far stay.
void RegisterSystemVariables();
// The same (the name under which the start-up calls it).
inline void BuildSystemVariableTable()
{
    RegisterSystemVariables();
}

// The 606 keys of the table in installation order ("RE-INIT" with its
// hyphen), as they stand in the dictionary after the build.
QStringList GetSystemVariableTableNames();
// Whether the table installs that exact key without a setter (read-only
// by name); false for a key that is no row.
bool IsSystemVariableReadOnly(const QString& key);

// Reading and writing a variable by name through the dictionary, the road
// of every reader by name. The name is found exactly, else by the
// dictionary's rule for names whose letter case was not kept
// (OdSysVarDictionary::findInfo). An unknown name throws
// OdError(eKeyNotFound); writing a read-only variable OdError(eNotApplicable)
// and changes nothing; the callbacks' errors pass on (KrSysVarCallbacks.h).
// With convert, the entry's conversion callback (CTAB's only) runs on the
// value: after the read (direction 0) or before the write (direction 1, on
// a copy: the writer's buffer stays as it was).
OdResBufPtr KrGetSystemVariable(const OdString& name, OdDbDatabase* database, bool convert = false);
void KrSetSystemVariable(const OdString& name, OdDbDatabase* database, const OdResBuf* value, bool convert = false);
