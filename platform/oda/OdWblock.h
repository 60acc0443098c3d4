#pragma once
// Writing entities of a drawing out into a new drawing.
#include "OdDbDatabase.h"

// A new database of the source's host services holding the given entities
// of the source (and the tables and blocks they may use), its INSBASE at
// the base point. Proxy entities among them throw OdError(OdResult(209));
// an entity of another database eInvalidInput; a source without host
// services eNullPtr.
OdDbDatabasePtr odDbWblock(OdDbDatabase* source, const OdArray<OdDbObjectId>& ids, const OdGePoint3d& basePoint);
