#pragma once
// Entities and objects made by the type name that drawing files give them
// (group 0).
#include "OdDbObject.h"

// A new entity, not in any drawing, of the type ("LINE", "CIRCLE",
// "INSERT", ...; letter case ignored); null for a type the kit keeps no
// class for.
OdDbObjectPtr oddbNewEntityOfDxfType(const OdString& type);
// A new non-graphical object, not in any drawing, of the type that a
// drawing file's objects section gives it ("XRECORD", "DICTIONARY",
// "GROUP", ...; letter case ignored); null for a type the kit keeps no class
// for, and for layouts and proxies, which are made in other ways.
OdDbObjectPtr oddbNewObjectOfDxfType(const OdString& type);
