#pragma once
// The walk over a drawing's entities that the C interface offers its
// clients: the entities of model space and of the paper space block in the
// order they were added to the drawing (by handle), each complex entity
// followed by its sub-entities (a polyline's vertices, a block reference's
// attributes, then the sequence end); erased entities are left out.
#include "OdDbObject.h"

class OdDbDatabase;

// The entity after `id` in the walk; the first one for the null id; null
// after the last. OdError(eInvalidInput) when `id` names no entity of the
// walk (erased, of another drawing, or no entity of either space).
OdDbObjectId oddbEntNext(OdDbDatabase* database, const OdDbObjectId& id = OdDbObjectId());
// The main entity added last (never a sub-entity), null when the drawing
// has none.
OdDbObjectId oddbEntLast(OdDbDatabase* database);
