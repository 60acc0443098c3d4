#pragma once
// The kernel's intersection of curves of a drawing: lines, rays,
// construction lines, circles, arcs and polylines (lightweight, 2D and 3D)
// with each other, and ellipses with the straight ones. Splines and the
// other pairs with ellipses are not intersected here.
#include "OdArray.h"
#include "OdDbEntities.h"
#include "OdGeEntity3d.h"
#include "OdGeTol.h"
#include "OdGiExtents.h"

namespace KrIntersect {

// How a curve is extended beyond its ends: a line or ray without end, an
// arc to its whole circle. Closed curves are not extended.
enum ExtendPoint : int
{
    kExtendNone = 0,
    kExtendStart = 1,
    kExtendEnd = 2,
    kExtendBoth = 3,
};

// Whether the entity is a curve: a line, ray, construction line, circle,
// arc, ellipse, polyline or spline.
bool IsCurve(const OdDbEntity* entity);

// Intersects two curves. The points found are added to `points` (which is
// emptied first unless `append`), each once when `unique` (points within
// the tolerance of one found before in this call are left out), touching
// points of a tangent line or circle only when `tangents`, and only points
// inside `extents` (grown by the tolerance) when extents are given.
// Overlapping collinear lines and concentric circles of one radius have no
// points of their own and add none. Answers the number of points added
// (also written to `count` when given), or -1, with `points` untouched,
// for an entity that is not a curve or a pair that is not intersected here.
int intersectCurveCurve(const OdDbEntity* first, const OdDbEntity* second, ExtendPoint extendFirst,
                        ExtendPoint extendSecond, int* count, OdArray<OdGePoint3d>* points,
                        const OdGeExtents3d* extents, const OdGeTol& tolerance, bool unique, bool tangents,
                        bool append);

// A copy of a line, or of a circle or arc whose plane faces the plane's
// normal, laid flat onto the plane along its normal (what the curve looks
// like seen along that direction); null for other curves and for a circle
// or arc that would flatten into an ellipse.
OdDbEntityPtr ProjectCurveOntoPlane(const OdDbEntity* entity, const OdGePlane& plane);

// --- 2D tests of device points (picking and clipping) ----------------------

// The part of the segment a-b inside the rectangle (edges included) as the
// parameters t0 <= t1 of a + t (b - a); false when no part is inside or a
// value is not finite.
bool ClipSegmentToRect(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& rectMin,
                       const OdGePoint2d& rectMax, double& t0, double& t1);
// Whether the segments a-b and c-d have a point in common (touching counts).
bool SegmentsIntersect2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& d);
// Whether the point lies inside the polygon (closed by its last to first
// point; even-odd rule; points on an edge may answer either way).
bool PointInPolygon2d(const OdGePoint2d& point, const OdGePoint2d* polygon, int count);
// Whether the segment crosses or touches an edge of the polygon (closed) or
// of the polyline (open).
bool SegmentCrossesPolyline2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d* points, int count,
                              bool closed);

} // namespace KrIntersect

namespace KrCurvesHelper {

// Gives the drawing object the geometry of the geometric curve: a line
// segment to a line, a circular arc to an arc (a whole one to a circle).
// eOk; eNullPtr for a null object; eNotApplicable when the object's kind
// does not take the curve; eInvalidInput for a curve that is not finite.
OdResult ConvertToDbObject(const OdGeEntity3d& curve, OdDbEntity* object);

} // namespace KrCurvesHelper
