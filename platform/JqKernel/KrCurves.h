#pragma once
// The kernel's plane work on curves and regions for the solid and surface
// operations: the plane an entity lies in, tests of several entities'
// planes, regions from closed curves, normalising copies, polylines of
// vertex entities as lightweight polylines, self-intersection, and the
// tolerances suited to an entity. Curves are taken as the modeler's edges
// (odDbModelerWireOf): lines, arcs, circles, ellipses, polylines, splines.
#include "OdDbEntities.h"
#include "OdGeTol.h"
#include <vector>

namespace KrCurves {

// The plane of the entity: a region's own; a circle's, arc's, ellipse's
// or polyline's by its normal (through its first point); any other curve's
// by its points. `unique` is false for a straight curve, which lies in
// every plane through it (the plane given then holds it and has the
// fallback normal, or one square to the line when the fallback lies
// along it). False when the entity is no curve or region, or its points
// leave the plane by more than the tolerance.
bool GetEntityPlane(const OdDbEntity* entity, const OdGeVector3d& fallbackNormal, OdGePlane& plane, bool& unique,
                    double tolerance);

// The normal of the entity's plane and a point of it (as GetEntityPlane,
// the working plane's normal as the fallback). With `orient` set the normal
// is turned to agree with the working plane's normal; afterwards it tells
// whether it was turned. `straightToPlane`: a straight curve takes the
// working plane's normal when that is square to it. False when the entity
// has no plane.
bool GetNormalAndOrigin(const OdDbEntity* entity, const OdGePlane& workingPlane, OdGeVector3d& normal,
                        OdGePoint3d& origin, bool& orient, bool straightToPlane, double tolerance);

// Whether all the entities lie in one plane; that plane (its normal turned
// towards the working plane's) is filled in. When they do not, the plane
// is the first entity's that has one (the working plane when none has).
bool AreAllEntitiesInSamePlane(const OdArray<OdRxObjectPtr>& entities, const OdGePlane& workingPlane,
                               OdGePlane& plane, const OdGeTol& tolerance);
// Whether all the entities lie in planes parallel to each other (straight
// curves: square to their normal); the common plane as above.
bool AreAllEntitiesInParallelPlanes(const OdArray<OdRxObjectPtr>& entities, const OdGePlane& workingPlane,
                                    OdGePlane& plane, const OdGeTol& tolerance);
// Whether the entity lies in the plane; with `parallelEnough`, whether it
// lies in a plane parallel to it.
bool IsEntityInPlane(const OdGePlane& plane, const OdDbEntity* entity, bool parallelEnough, double tolerance);

// The regions of the entity: a region's copy, or the region a closed
// planar curve bounds. Refused when the entity's plane stands edge-on to
// the normal (the regions would be seen as lines along it). True when at
// least one region came out.
bool ConvertToRegions(const OdDbEntity* entity, std::vector<OdDbRegionPtr>& regions, const OdGeVector3d& normal);

// Whether the polyline turns smoothly at every vertex: at each joint (the
// closing one of a closed polyline included) the segment that ends and the
// one that starts run the same way. False for a null polyline and for one
// with a segment of no length.
bool isSmooth(const OdDbPolyline* polyline);

// Copies of the curve offset to its left (looking along it with its
// normal up) by the distance, `copies` of them at 1, 2, ... times the
// distance (at least one), appended to `results`: lines, arcs and circles
// (concentric; a radius that would vanish ends the copies), lightweight
// polylines of straight segments (joints mitred). False when the curve is
// of another kind or no copy could be made.
bool offsetCurve(const OdDbCurve* curve, double distance, int copies, OdArray<OdRxObjectPtr>& results,
                 bool eraseOriginal);

} // namespace KrCurves

namespace KrCurvesHelper {

// A copy of the entity outside any database, with its properties: lines,
// arcs, circles, ellipses, lightweight polylines, splines, regions and 3D
// faces. Null for other kinds.
OdDbEntityPtr CopyEntity(const OdDbEntity* entity);

// Moves the entity so that the centre of its box lies at the origin (far
// geometry is built near the origin, where the modeler is exact); the
// matrix receives the move. False, nothing moved, when the entity has no
// box or cannot be moved.
bool GetNormalizedEntity(OdDbEntity* entity, OdGeMatrix3d& applied);

// A lightweight polyline equal to a 2D polyline (vertices, bulges,
// elevation, normal, closed flag) or to a 3D polyline whose vertices lie
// in a plane parallel to the XY plane (straight segments). `polyline`
// gets it; an empty polyline passed in is filled when `reuse` is set.
// False, `polyline` untouched, for other curves and 3D polylines off such
// a plane; the vertices are opened for read.
bool ConvertToDbPolyline(const OdDbCurve* curve, OdDbPolylinePtr& polyline, bool reuse);

// Whether the curve crosses or touches itself away from the joints of its
// neighbouring pieces (its drawn form in its plane, the segments tested
// pairwise). False for curves that are not planar.
bool IsSelfIntersectingCurve(const OdDbCurve* curve, const OdGeTol& tolerance);

// A tolerance for the entity's size: 1e-10 scaled by its largest
// coordinate (at least 1).
OdGeTol GetNormalizedTolerance(const OdDbEntity* entity);
// The larger of the two tolerances, point and vector apart.
OdGeTol GetEffectiveTolerance(const OdGeTol& first, const OdGeTol& second);

// The distance offsetCurve takes to move the object's outline outwards by
// `distance`: closed curves (circles, closed polylines) whose left lies
// inside take it negated; other objects take it as it is.
double GetOffsetDistanceByObjectType(const OdDbObject* object, double distance);

// The distance from the point to the curve (lines, arcs, circles and
// lightweight polylines), positive when the point lies to the curve's left
// looking along it with `up` as the normal. eOk, or eNotApplicable for
// other curves.
OdResult GetSignedDistance(const OdGePoint3d& point, const OdDbCurve* curve, const OdGeVector3d& up,
                           double& distance);

// The points of a straight run (open, or closed without repeating its
// first point) offset to its left by `offset` in the plane of the normal,
// joints mitred.
OdArray<OdGePoint3d> OffsetStraightRun(const OdArray<OdGePoint3d>& points, const OdGeVector3d& normal, double offset,
                                       bool closed);

} // namespace KrCurvesHelper
