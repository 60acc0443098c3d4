#pragma once
// The object-snap points of drawing entities: end, mid, centre, node,
// quadrant, insertion, perpendicular, tangent and nearest points of lines,
// arcs, circles, polylines (bulged segments as arcs), ellipses, points,
// texts and block references; and the snap point the running modes find
// among the entities under the cursor. All points are in world
// coordinates; "near" is measured across the view direction, as the
// screen shows it.
#include "OdArray.h"
#include "OdDbEntities.h"
#include <vector>

namespace KrCurvesHelper {

// The snap modes are the drawing kit's.
using OsnapMode = OdDb::OsnapMode;
using OdDb::kOsModeCen;
using OdDb::kOsModeEnd;
using OdDb::kOsModeIns;
using OdDb::kOsModeIntersec;
using OdDb::kOsModeMid;
using OdDb::kOsModeNear;
using OdDb::kOsModeNode;
using OdDb::kOsModePerp;
using OdDb::kOsModeQuad;
using OdDb::kOsModeTan;
using OdDb::kOsModeApint;
// The geometric centre of a closed polyline (the kit has no name for it).
constexpr int kOsModeGeomCen = 11;
// The snaps along the paths of acquired curves: extension and parallel.
constexpr int kOsModeExtension = 13;
constexpr int kOsModeParallel = 14;

// The OSMODE bit of a snap mode (1 end, 2 mid, 4 centre, 8 node,
// 16 quadrant, 32 intersection, 64 insert, 128 perpendicular,
// 256 tangent, 512 nearest, 1024 geometric centre, 2048 apparent
// intersection, 4096 extension, 8192 parallel); 0 for other numbers.
int OsnapModeBit(int mode);

// The snap points of one mode of the entity, appended to `points`:
// - end: the ends of lines, arcs, open ellipses and of every polyline
//   segment; mid: their middles (an arc's at half its sweep, an
//   elliptical arc's at half its length); centre: of arcs, circles,
//   ellipses and of the polyline's arc segments;
// - quadrant: the points at 0, 90, 180 and 270 degrees of circles, arcs
//   and ellipses (arcs: those on the arc), measured in the curve's own
//   plane from its reference direction (an ellipse: its major axis);
// - node: a point entity's position; insert: a text's insertion point
//   (its alignment point when it is not left-aligned on the base line),
//   a paragraph text's location, a block reference's position;
// - nearest: the point of the curve nearest the pick point as seen along
//   the view direction; perpendicular: the feet of the perpendicular from
//   `last` on lines and segments (within them) and on circles and arcs;
//   tangent: the points where a line from `last` touches a circle or arc
//   (`last` outside it, in or above its plane); both also of ellipses
//   and elliptical arcs (the points on the arc only);
// - geometric centre: the centroid of the area a closed polyline encloses
//   (arc segments included), none for an area of no size.
// eOk when the entity is of a kind this knows (even when it has no point
// of this mode), eNotApplicable otherwise.
OdResult GetOsnapPoints(const OdDbEntity* entity, int mode, const OdGePoint3d& pick, const OdGePoint3d& last,
                        const OdGeVector3d& viewDirection, OdArray<OdGePoint3d>& points);


// The point of an acquired curve's tracking path nearest the cursor (as the
// view shows it):
// - extension (13): a line's own line beyond its ends, an arc's circle
//   off its sweep, an elliptical arc's ellipse off its sweep (none for a
//   circle, a whole ellipse or for the cursor beside the curve itself);
// - parallel (14): the line through `base` parallel to a line (none
//   without a base point).
// `from` is where the path leaves the curve (the end nearer the point;
// for a parallel the base point). A straight path also gives its origin
// and direction. A polyline's segment (numbered from 0) is taken as a line
// or arc of its own; with `segment` -1 every segment is tried and the path
// point nearest the cursor wins. False when the entity has no path of the
// mode (only lines, arcs, elliptical arcs and polyline segments have one).
bool TrackingPathPoint(const OdDbEntity* entity, int mode, const OdGePoint3d& cursor, const OdGePoint3d* base,
                       const OdGeVector3d& viewDirection, OdGePoint3d& point, OdGePoint3d& from, bool& straight,
                       OdGePoint3d& origin, OdGeVector3d& direction, int segment = -1);

// A curve that object tracking follows: its snap point is where its path
// leaves it (see TrackingPathPoint), with that path's snap mode.
struct TrackingCurve
{
    OdDbObjectId id;
    OdGePoint3d snapPoint;
    int snapMode = 0;
    // A polyline's segment (from 0); -1 for other curves.
    int segment = -1;
};

// A curve acquired for object tracking: the entity, the polyline segment
// the cursor rested on (-1 for other curves) and the point of the curve
// nearest the cursor then, where its marker shows.
struct AcquiredCurve
{
    OdDbObjectId id;
    int segment = -1;
    OdGePoint3d marker;
};

// Whether the entity under the cursor can be acquired for the extension
// and parallel snaps: lines, arcs, elliptical arcs (not whole ellipses)
// and the segments of polylines. Gives the polyline segment nearest the
// cursor (-1 for the others) and the point of the curve (or segment)
// nearest the cursor as the view shows it.
bool AcquireTrackingCurve(const OdDbEntity* entity, const OdGePoint3d& cursor, const OdGeVector3d& viewDirection,
                          int& segment, OdGePoint3d& marker);

// The tracking point that the extension (4096) and parallel (8192) bits
// of OSMODE find for the acquired curves at the cursor: of the paths
// passing within `aperture` of the cursor the nearest one gives the point
// and the first curve; when the straight path of another curve also
// passes within the aperture and crosses the first's (straight) path
// within it, the crossing is the point and that curve the second. False
// when none is found or OSMODE has its off bit (16384).
bool FindTrackingPoint(const std::vector<OdDbObjectId>& acquired, int osmode, const OdGePoint3d& cursor,
                       const OdGePoint3d* base, const OdGeVector3d& viewDirection, double aperture,
                       OdGePoint3d& point, TrackingCurve& first, TrackingCurve* second);
// The same for acquired curves that name their polyline segments (the
// whole entity is taken as above for a segment of -1).
bool FindTrackingPoint(const std::vector<AcquiredCurve>& acquired, int osmode, const OdGePoint3d& cursor,
                       const OdGePoint3d* base, const OdGeVector3d& viewDirection, double aperture,
                       OdGePoint3d& point, TrackingCurve& first, TrackingCurve* second);

// The snap point that the OSMODE bits find among the entities at the pick
// point: of all modes' points (intersection: the crossings of two of the
// entities, within their ends; apparent intersection: where two of them
// cross as the view shows them, the point on the first of the two) the
// one nearest the pick point across the view direction, with its mode. `last` (when given) is the point that
// perpendicular and tangent snaps start from, and the base point of the
// parallel snap. With acquired curves, where the entities give no snap
// point, the extension (4096) and parallel (8192) bits find the tracking
// point of FindTrackingPoint (within `aperture`), with the mode of the
// path that gives it. False when none is found or OSMODE has its off bit
// (16384).
bool FindOsnapPoint(const std::vector<OdDbObjectId>& entities, int osmode, const OdGePoint3d& pick,
                    const OdGePoint3d* last, const OdGeVector3d& viewDirection, OdGePoint3d& point, int& mode,
                    const std::vector<AcquiredCurve>* acquired = nullptr, double aperture = 0.0);

} // namespace KrCurvesHelper
