#pragma once
// The grips of drawing entities: the points shown on a selected entity by
// which it is edited, and what moving one of them does.
#include "OdArray.h"
#include "OdDbEntities.h"

namespace KrCurvesHelper {

// The grips of the entity, each once, in world coordinates: the end and
// middle points, centres, quadrants, nodes and insertion points that its
// object snaps find. None for kinds without snap points.
void GetGripPoints(const OdDbEntity* entity, OdArray<OdGePoint3d>& points);

// Moves the entity's grip that lies at `grip` (within `tolerance`) by
// `offset`: an end grip of a line moves that end alone; any other grip
// moves the whole entity. False, with the entity unchanged, when it has no
// grip there or cannot be moved.
bool MoveGripPoint(OdDbEntity* entity, const OdGePoint3d& grip, const OdGeVector3d& offset, double tolerance);

} // namespace KrCurvesHelper
