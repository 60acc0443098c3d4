#pragma once
// The grips of drawing entities: the points shown on a selected entity by
// which it is edited, and what moving one of them does.
#include "OdArray.h"
#include "OdDbEntities.h"

namespace KrCurvesHelper {

// The grips of the entity, each once, in world coordinates: the end and
// middle points, centres, quadrants, nodes and insertion points that its
// object snaps find; a spline's control points (its fit points when it is
// defined by them). None for kinds without snap points.
void GetGripPoints(const OdDbEntity* entity, OdArray<OdGePoint3d>& points);

// Moves the entity's grip that lies at `grip` (within `tolerance`) by
// `offset`: an end grip of a line moves that end alone; a quadrant of a
// circle or arc sets the radius (the centre stays); an end or middle grip
// of an arc makes the arc run through its ends and middle with that one
// moved; a vertex of a lightweight polyline or a spline's control or fit
// point moves that point; a centre and
// any other grip move the whole entity. False, with the entity unchanged,
// when it has no grip there or the edit would leave no curve (a radius of
// nothing, an arc through three points on a line).
bool MoveGripPoint(OdDbEntity* entity, const OdGePoint3d& grip, const OdGeVector3d& offset, double tolerance);

} // namespace KrCurvesHelper
