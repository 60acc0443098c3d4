#pragma once
// Entities made by the type name that drawing files give them (group 0).
#include "OdDbObject.h"

// A new entity, not in any drawing, of the type ("LINE", "CIRCLE",
// "INSERT", ...; letter case ignored); null for a type the kit keeps no
// class for.
OdDbObjectPtr oddbNewEntityOfDxfType(const OdString& type);
