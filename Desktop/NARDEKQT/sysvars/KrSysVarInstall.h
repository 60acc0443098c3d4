#pragma once
// Putting a system variable into the drawing kit's variable dictionary: the
// entry, the installer, the registrar of a variable whose entry the kit had
// made itself, and CTAB's conversion callback.
#include "KrDatabaseVariables.h"
#include "KrString.h"
#include "OdSysVarDict.h"

// The dictionary's callbacks in their plain form.
using KrSysVarGetter = OdResBufPtr (*)(OdDbDatabase* database);
using KrSysVarSetter = void (*)(OdDbDatabase* database, const OdResBuf* value);

// A new, empty entry (all three callbacks null) held by the one reference
// that the answer keeps. Out of memory: std::bad_alloc, nothing made.
OdSysVarInfoPtr CreateSysVarInfo();

// Installs one variable under its name, letter case included:
// 1. looks the name up; an entry found there is taken over (an object of
//    another class is no entry and is replaced by a new one);
// 2. otherwise makes a new entry (CreateSysVarInfo) and stores it under the
//    name;
// 3. clears the conversion callback and sets the getter;
// 4. sets the setter for a read-write variable and clears it for a
//    read-only one: an entry that the kit or an earlier install left with a
//    setter would otherwise stay writable by name behind the holder's back.
// On return `entry` holds the variable's entry (what it held before is
// released); the dictionary reference of the call is released. Exceptions
// of the dictionary pass on; `entry` then holds what it held at that point.
void InstallSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdSysVarInfoPtr& entry, const CKrString& name,
                   KrSysVarGetter getter, KrSysVarSetter setter);

// Takes over the kit's own entry of a drawing variable: when the dictionary
// holds an entry under the name, its getter and setter go into `saved` (the
// kit's kept pair that the database object calls) and the entry is taken
// out; then the variable is installed afresh (InstallSysVar). Without such
// an entry `saved` is left alone (null callbacks stay null). An entry that
// already carries this variable's own getter (a second build) is the
// program's, not the kit's: it is replaced without being kept, so the kept
// pair never leads back to the program's own callbacks.
void ReplaceSdkSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdSysVarInfoPtr& entry, const CKrString& name,
                      CKrSavedSdkSysVar* saved, KrSysVarGetter getter, KrSysVarSetter setter);

// CTAB's conversion callback: maps the value between the layout's object id
// and its name through the database's layout dictionary (direction 0 after
// a read, 1 before a write; map_type_DICT_ITEM_ID). A null database throws
// OdError(eNotApplicable).
void ConvertCTAB(OdDbDatabase* database, OdResBuf* value, int direction);
