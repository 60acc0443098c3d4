#include "KrSolids.h"
#include "KrCurves.h"
#include "OdDbPolylines.h"
#include "OdRxServiceDictionary.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace kr_kernel_solids {

OdDbEntity* entityOf(const OdDbEntity* entity) { return const_cast<OdDbEntity*>(entity); }

OdDbSweepOptions draftOptions(double angle)
{
    OdDbSweepOptions options;
    options.setDraftAngle(angle);
    options.setAlign(OdDbSweepOptions::kTranslatePathToSweepEntity);
    options.setAlignStart(true);
    return options;
}

// The vector of that length along the direction; false for a direction
// or height that makes none.
bool sweepVector(const OdGeVector3d& direction, double height, OdGeVector3d& vector)
{
    if (!std::isfinite(height) || height == 0.0 || direction.isZeroLength(1e-12))
        return false;
    vector = direction.normal() * height;
    return true;
}

OdDb3dSolidPtr extrudedSolid(const OdDbEntity* profile, double height, const OdGeVector3d& direction,
                             double taperAngle, OdResult& status, bool checkValid)
{
    OdGeVector3d vector;
    if (!profile) {
        status = eNullPtr;
        return OdDb3dSolidPtr();
    }
    if (!sweepVector(direction, height, vector)) {
        status = eInvalidInput;
        return OdDb3dSolidPtr();
    }
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    status = solid->createExtrudedSolid(entityOf(profile), vector, draftOptions(taperAngle));
    if (status == eOk && checkValid && !solid->isValid())
        status = eInvalidInput;
    return status == eOk ? solid : OdDb3dSolidPtr();
}

OdDb3dSolidPtr revolvedSolid(const OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                             double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status)
{
    if (!profile) {
        status = eNullPtr;
        return OdDb3dSolidPtr();
    }
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    status = solid->createRevolvedSolid(entityOf(profile), axisPoint, axisDir, angle, startAngle, options);
    return status == eOk ? solid : OdDb3dSolidPtr();
}

OdDbExtrudedSurfacePtr extrudedSurface(const OdDbEntity* profile, double height, const OdGeVector3d& direction,
                                       double taperAngle, OdResult& status)
{
    OdGeVector3d vector;
    if (!profile) {
        status = eNullPtr;
        return OdDbExtrudedSurfacePtr();
    }
    if (!sweepVector(direction, height, vector)) {
        status = eInvalidInput;
        return OdDbExtrudedSurfacePtr();
    }
    OdDbExtrudedSurfacePtr surface = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
    status = surface->createExtrudedSurface(entityOf(profile), vector, draftOptions(taperAngle));
    return status == eOk ? surface : OdDbExtrudedSurfacePtr();
}

OdDbRevolvedSurfacePtr revolvedSurface(const OdDbEntity* profile, const OdGePoint3d& axisPoint,
                                       const OdGeVector3d& axisDir, double angle, double startAngle,
                                       const OdDbRevolveOptions& options, OdResult& status)
{
    if (!profile) {
        status = eNullPtr;
        return OdDbRevolvedSurfacePtr();
    }
    OdDbRevolvedSurfacePtr surface = OdRxObjectImpl<OdDbRevolvedSurface>::createObject();
    status = surface->createRevolvedSurface(entityOf(profile), axisPoint, axisDir, angle, startAngle, options);
    return status == eOk ? surface : OdDbRevolvedSurfacePtr();
}

OdDbSweptSurfacePtr sweptSurface(const OdDbEntity* profile, OdDbCurvePtr& path, double draftAngle, OdResult& status)
{
    if (!profile || !path) {
        status = eNullPtr;
        return OdDbSweptSurfacePtr();
    }
    OdDbSweptSurfacePtr surface = OdRxObjectImpl<OdDbSweptSurface>::createObject();
    status = surface->createSweptSurface(entityOf(profile), path.get(), draftOptions(draftAngle));
    return status == eOk ? surface : OdDbSweptSurfacePtr();
}

template <class T>
std::vector<T> one(const T& made)
{
    std::vector<T> list;
    if (made)
        list.push_back(made);
    return list;
}

// The offsets of the wall's two faces from the curve, to its left.
void wallOffsets(double thickness, int side, double& first, double& second)
{
    switch (side) {
    case 1:
        first = thickness;
        second = 0.0;
        break;
    case 2:
        first = 0.0;
        second = -thickness;
        break;
    default:
        first = thickness / 2;
        second = -thickness / 2;
        break;
    }
}

void appendLines(OdModelerWire& wire, const OdArray<OdGePoint3d>& points)
{
    for (unsigned i = 0; i + 1 < points.size(); ++i)
        wire.push_back(OdModelerEdge::line(points[i], points[i + 1]));
}

// Twice the signed area of a polygon seen along the normal.
double polygonTwiceArea(const OdArray<OdGePoint3d>& points, const OdGeVector3d& normal)
{
    OdGeVector3d sum;
    for (unsigned i = 0; i < points.size(); ++i)
        sum += (points[i] - points[0]).crossProduct(points[(i + 1) % points.size()] - points[0]);
    return sum.dotProduct(normal);
}

OdModelerWire closedPolygon(const OdArray<OdGePoint3d>& points)
{
    OdModelerWire wire;
    OdArray<OdGePoint3d> loop = points;
    loop.push_back(points.front());
    appendLines(wire, loop);
    return wire;
}

using WallPt = OdGePoint3d; // z stays 0 in the wall plane's frame

// One segment of a bulged polyline, or its offset, in the 2D frame of the
// wall's plane: a line, or an arc about a centre turning counter-clockwise
// (sense 1) or clockwise (sense -1) from its start to its end.
struct WallSegment
{
    WallPt start, end, center;
    double radius = 0.0;
    int sense = 0; // 0 for a line
};

OdGeVector3d wallLeftOf(const OdGeVector3d& along) { return OdGeVector3d(-along.y, along.x, 0.0); }

// The segment moved by that distance to its left; false when an arc's
// radius would vanish.
bool wallOffsetSegment(const WallSegment& s, double distance, WallSegment& moved)
{
    moved = s;
    if (s.sense == 0) {
        const OdGeVector3d shift = wallLeftOf((s.end - s.start).normal()) * distance;
        moved.start = s.start + shift;
        moved.end = s.end + shift;
        return true;
    }
    // The left of a counter-clockwise arc is towards its centre.
    moved.radius = s.radius - s.sense * distance;
    if (!(moved.radius > 1e-9))
        return false;
    moved.start = s.center + (s.start - s.center).normal() * moved.radius;
    moved.end = s.center + (s.end - s.center).normal() * moved.radius;
    return true;
}

// The crossings of the two segments' whole lines or circles.
OdArray<WallPt> wallCrossings(const WallSegment& a, const WallSegment& b)
{
    OdArray<WallPt> points;
    if (a.sense == 0 && b.sense == 0) {
        const OdGeVector3d da = a.end - a.start, db = b.end - b.start;
        const double den = da.x * db.y - da.y * db.x;
        if (std::fabs(den) > 1e-12 * da.length() * db.length()) {
            const OdGeVector3d w = b.start - a.start;
            points.push_back(a.start + da * ((w.x * db.y - w.y * db.x) / den));
        }
        return points;
    }
    if (a.sense == 0 || b.sense == 0) {
        const WallSegment& line = a.sense == 0 ? a : b;
        const WallSegment& circle = a.sense == 0 ? b : a;
        const OdGeVector3d u = (line.end - line.start).normal();
        const double t0 = (circle.center - line.start).dotProduct(u);
        const WallPt foot = line.start + u * t0;
        const double h2 = circle.radius * circle.radius - (circle.center - foot).dotProduct(circle.center - foot);
        if (h2 >= 0.0) {
            const double h = std::sqrt(h2);
            points.push_back(foot + u * h);
            points.push_back(foot - u * h);
        }
        return points;
    }
    const OdGeVector3d between = b.center - a.center;
    const double d = between.length();
    if (d < 1e-12 || d > a.radius + b.radius || d < std::fabs(a.radius - b.radius))
        return points;
    const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2 * d);
    const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const OdGeVector3d u = between / d;
    const WallPt foot = a.center + u * along;
    points.push_back(foot + wallLeftOf(u) * h);
    points.push_back(foot - wallLeftOf(u) * h);
    return points;
}

// The direction a segment runs in at one of its points.
OdGeVector3d wallTangentAt(const WallSegment& s, const WallPt& at)
{
    if (s.sense == 0)
        return (s.end - s.start).normal();
    return wallLeftOf((at - s.center).normal()) * double(s.sense);
}

// The mitre of a join whose offsets part without crossing: where the
// first segment's tangent line at its end meets the second's at its
// start, ahead of the one and behind the other; false when they meet
// elsewhere or further than `reach` from the vertex.
bool wallMitre(const WallSegment& a, const WallSegment& b, const WallPt& vertex, double reach, WallPt& mitre)
{
    const OdGeVector3d ta = wallTangentAt(a, a.end), tb = wallTangentAt(b, b.start);
    const double den = ta.x * tb.y - ta.y * tb.x;
    if (std::fabs(den) <= 1e-12)
        return false;
    const OdGeVector3d r = b.start - a.end;
    const double ahead = (r.x * tb.y - r.y * tb.x) / den;
    const double behind = (r.x * ta.y - r.y * ta.x) / den;
    if (!(ahead > 1e-12) || !(behind < -1e-12))
        return false;
    mitre = a.end + ta * ahead;
    return mitre.distanceTo(vertex) <= reach;
}

// One side of the wall: the segments offset and joined where they meet
// (trimmed to their crossing nearest the vertex; where they part without
// one, carried on along their tangents to the mitre, or bridged by a line
// when that lies too far); false when an arc's offset vanishes.
bool wallOffsetSide(const std::vector<WallSegment>& run, bool closed, double distance, double reach,
                    std::vector<WallSegment>& side)
{
    side.clear();
    for (const WallSegment& s : run) {
        WallSegment moved;
        if (!wallOffsetSegment(s, distance, moved))
            return false;
        side.push_back(moved);
    }
    const size_t n = side.size();
    const size_t joins = closed ? n : n - 1;
    std::vector<bool> bridged(n, false), mitred(n, false);
    std::vector<WallPt> mitres(n);
    for (size_t k = 0; k < joins; ++k) {
        WallSegment& a = side[k];
        WallSegment& b = side[(k + 1) % n];
        if (a.end.distanceTo(b.start) <= 1e-9)
            continue;
        const WallPt vertex = run[k].end;
        const OdArray<WallPt> crossings = wallCrossings(a, b);
        const WallPt* best = nullptr;
        for (const WallPt& p : crossings)
            if (p.distanceTo(vertex) <= reach && (!best || p.distanceTo(vertex) < best->distanceTo(vertex)))
                best = &p;
        if (best) {
            a.end = *best;
            b.start = *best;
        } else if (wallMitre(a, b, vertex, reach, mitres[k]))
            mitred[k] = true;
        else
            bridged[k] = true;
    }
    // The lines that mitre or bridge joins without a crossing, each after
    // its segment, so that the side runs end to end.
    std::vector<WallSegment> joined;
    for (size_t k = 0; k < n; ++k) {
        joined.push_back(side[k]);
        if (mitred[k]) {
            WallSegment in, out;
            in.start = side[k].end;
            in.end = mitres[k];
            out.start = mitres[k];
            out.end = side[(k + 1) % n].start;
            joined.push_back(in);
            joined.push_back(out);
        } else if (bridged[k]) {
            WallSegment bridge;
            bridge.start = side[k].end;
            bridge.end = side[(k + 1) % n].start;
            joined.push_back(bridge);
        }
    }
    side.swap(joined);
    return true;
}

// The polyline's segments in the wall plane's 2D frame; false for a
// polyline that does not lie in a plane facing the wall's normal.
bool wallBulgedRun(const OdDbPolyline* pline, const OdGeVector3d& normal, OdGePoint3d& origin, OdGeVector3d& xAxis,
                   OdGeVector3d& yAxis, std::vector<WallSegment>& run, bool& closed)
{
    const OdGeVector3d own = pline->normal().normal();
    const double facing = own.dotProduct(normal);
    if (std::fabs(facing) < 1.0 - 1e-9 || pline->numVerts() < 2)
        return false;
    origin = pline->worldPoint(0);
    xAxis = odgeArbitraryXAxis(normal);
    yAxis = normal.crossProduct(xAxis).normal();
    auto flat = [&](const OdGePoint3d& p) {
        return WallPt((p - origin).dotProduct(xAxis), (p - origin).dotProduct(yAxis), 0.0);
    };
    closed = pline->isClosed();
    const unsigned count = pline->numVerts();
    const unsigned segments = closed ? count : count - 1;
    for (unsigned i = 0; i < segments; ++i) {
        WallSegment s;
        s.start = flat(pline->worldPoint(i));
        s.end = flat(pline->worldPoint((i + 1) % count));
        const double chord = s.start.distanceTo(s.end);
        if (chord <= 1e-12)
            continue;
        // A positive bulge turns counter-clockwise about the polyline's own
        // normal; seen along the wall's normal the sense follows the facing.
        const double bulge = pline->getBulgeAt(i) * (facing > 0 ? 1.0 : -1.0);
        if (bulge != 0.0) {
            const OdGeVector3d u = (s.end - s.start) / chord;
            const WallPt mid(0.5 * (s.start.x + s.end.x), 0.5 * (s.start.y + s.end.y), 0.0);
            s.center = mid + wallLeftOf(u) * (chord / 2 * (1 - bulge * bulge) / (2 * bulge));
            s.radius = chord / 2 * (1 + bulge * bulge) / (2 * std::fabs(bulge));
            s.sense = bulge > 0 ? 1 : -1;
        }
        run.push_back(s);
    }
    if (!closed && run.size() > 0 && run.front().start.distanceTo(run.back().end) <= 1e-12)
        closed = true;
    return !run.empty() && (!closed || run.size() > 1);
}

// Twice the signed area inside a closed run, its arcs' segments included.
double wallRunTwiceArea(const std::vector<WallSegment>& run)
{
    double sum = 0.0;
    for (const WallSegment& s : run) {
        sum += s.start.x * s.end.y - s.end.x * s.start.y;
        if (s.sense != 0) {
            const double half = std::asin(std::min(1.0, s.start.distanceTo(s.end) / (2 * s.radius)));
            // The arc's included angle: the long way round when its centre
            // lies on the side it bulges to.
            const OdGeVector3d u = (s.end - s.start).normal();
            const bool major = (s.center - s.start).dotProduct(wallLeftOf(u)) * s.sense < 0;
            const double angle = major ? 2 * (3.141592653589793 - half) : 2 * half;
            sum += s.sense * s.radius * s.radius * (angle - std::sin(angle));
        }
    }
    return sum;
}

OdModelerWire wallEdges(const std::vector<WallSegment>& side, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                        const OdGeVector3d& yAxis, const OdGeVector3d& normal)
{
    auto lift = [&](const WallPt& p) { return origin + xAxis * p.x + yAxis * p.y; };
    OdModelerWire wire;
    for (const WallSegment& s : side) {
        if (s.sense == 0) {
            wire.push_back(OdModelerEdge::line(lift(s.start), lift(s.end)));
            continue;
        }
        // Counter-clockwise from the start, or from the end for a clockwise
        // arc: the modeler joins edges whichever way they run.
        const WallPt& from = s.sense > 0 ? s.start : s.end;
        const WallPt& to = s.sense > 0 ? s.end : s.start;
        const double a0 = std::atan2(from.y - s.center.y, from.x - s.center.x);
        double a1 = std::atan2(to.y - s.center.y, to.x - s.center.x);
        while (a1 <= a0)
            a1 += 6.283185307179586;
        wire.push_back(OdModelerEdge::arc(lift(s.center), normal, xAxis, s.radius, a0, a1));
    }
    return wire;
}

// The outline of a wall along a polyline with arc segments: the two offset
// sides joined by the end caps when open, two loops when closed.
bool wallBulgedOutline(const OdDbPolyline* pline, const OdGeVector3d& normal, double first, double second,
                       OdArray<OdModelerWire>& loops)
{
    OdGePoint3d origin;
    OdGeVector3d xAxis, yAxis;
    std::vector<WallSegment> run, a, b;
    bool closed = false;
    if (!wallBulgedRun(pline, normal, origin, xAxis, yAxis, run, closed))
        return false;
    const double reach = 10 * (std::fabs(first) + std::fabs(second)) + 1e-9;
    if (!wallOffsetSide(run, closed, first, reach, a) || !wallOffsetSide(run, closed, second, reach, b))
        return false;
    if (closed) {
        // Left of a counter-clockwise run is inside: the side moved less to
        // the left is outside.
        const bool ccw = wallRunTwiceArea(run) > 0;
        const bool aOuter = ccw ? first < second : first > second;
        loops.push_back(wallEdges(aOuter ? a : b, origin, xAxis, yAxis, normal));
        loops.push_back(wallEdges(aOuter ? b : a, origin, xAxis, yAxis, normal));
        return true;
    }
    // One side forward, the end cap, the other side back, the start cap:
    // the edges in the order they join.
    auto lift = [&](const WallPt& p) { return origin + xAxis * p.x + yAxis * p.y; };
    OdModelerWire outline = wallEdges(a, origin, xAxis, yAxis, normal);
    const OdModelerWire other = wallEdges(b, origin, xAxis, yAxis, normal);
    outline.push_back(OdModelerEdge::line(lift(a.back().end), lift(b.back().end)));
    for (unsigned i = other.size(); i-- > 0;)
        outline.push_back(other[i]);
    outline.push_back(OdModelerEdge::line(lift(b.front().start), lift(a.front().start)));
    loops.push_back(outline);
    return true;
}

// The wall's outline in the curve's plane, the outer loop first (a closed
// curve gives a ring of two loops); false for curves that take no wall.
bool wallOutline(const OdDbCurve* curve, const OdGeVector3d& normal, double first, double second,
                 OdArray<OdModelerWire>& loops)
{
    auto* c = const_cast<OdDbCurve*>(curve);
    OdArray<OdGePoint3d> run;
    bool closed = false;
    if (const auto* line = OdDbLine::cast(c)) {
        run.push_back(line->startPoint());
        run.push_back(line->endPoint());
    } else if (const auto* pline = OdDbPolyline::cast(c)) {
        closed = pline->isClosed();
        for (unsigned i = 0; i < pline->numVerts(); ++i)
            if ((closed || i + 1 < pline->numVerts()) && pline->getBulgeAt(i) != 0.0)
                return wallBulgedOutline(pline, normal, first, second, loops);
        for (unsigned i = 0; i < pline->numVerts(); ++i) {
            const OdGePoint3d p = pline->worldPoint(i);
            if (run.isEmpty() || run.back().distanceTo(p) > 1e-12)
                run.push_back(p);
        }
        // A last vertex on the first closes the run as well.
        if (run.size() > 2 && run.front().distanceTo(run.back()) <= 1e-12) {
            run.removeAt(run.size() - 1);
            closed = true;
        }
        if (closed && run.size() < 3)
            return false;
    } else if (OdDbCircle::cast(c)) {
        // Concentric arcs: a left offset is towards the centre when the
        // arc turns counter-clockwise about the normal.
        const auto* arc = OdDbArc::cast(c);
        const auto* circle = arc ? nullptr : OdDbCircle::cast(c);
        const auto* round = OdDbCircle::cast(c);
        const OdGeVector3d own = round->normal().normal();
        const OdGePoint3d center = round->center();
        const double radius = round->radius();
        const double sense = own.dotProduct(normal) >= 0.0 ? 1.0 : -1.0;
        const double r1 = radius - sense * first, r2 = radius - sense * second;
        if (!(r1 > 0.0) || !(r2 > 0.0))
            return false;
        double start = 0.0, end = 6.283185307179586;
        if (arc) {
            start = arc->startAngle();
            end = arc->endAngle();
            while (end <= start)
                end += 6.283185307179586;
        }
        const OdGeVector3d ref = odgeArbitraryXAxis(own);
        const OdModelerEdge outer = OdModelerEdge::arc(center, own, ref, std::max(r1, r2), start, end);
        const OdModelerEdge inner = OdModelerEdge::arc(center, own, ref, std::min(r1, r2), start, end);
        if (circle) {
            loops.push_back(OdModelerWire{outer});
            loops.push_back(OdModelerWire{inner});
            return true;
        }
        OdModelerWire outline;
        outline.push_back(outer);
        outline.push_back(OdModelerEdge::line(outer.endPoint(), inner.endPoint()));
        // The modeler joins edges by their ends whichever way they run.
        outline.push_back(inner);
        outline.push_back(OdModelerEdge::line(inner.startPoint(), outer.startPoint()));
        loops.push_back(outline);
        return true;
    } else
        return false;
    if (run.size() < 2)
        return false;
    const OdArray<OdGePoint3d> a = KrCurvesHelper::OffsetStraightRun(run, normal, first, closed);
    const OdArray<OdGePoint3d> b = KrCurvesHelper::OffsetStraightRun(run, normal, second, closed);
    if (closed) {
        // Two loops, the wider one outside.
        const bool aOuter = std::fabs(polygonTwiceArea(a, normal)) >= std::fabs(polygonTwiceArea(b, normal));
        loops.push_back(closedPolygon(aOuter ? a : b));
        loops.push_back(closedPolygon(aOuter ? b : a));
        return true;
    }
    OdArray<OdGePoint3d> loop = a;
    for (unsigned i = b.size(); i-- > 0;)
        loop.push_back(b[i]);
    loop.push_back(a.front());
    OdModelerWire outline;
    appendLines(outline, loop);
    loops.push_back(outline);
    return true;
}

} // namespace kr_kernel_solids

namespace KrSolids {

using namespace kr_kernel_solids;

OdDb3dSolidPtr MakeSolidExtrude(const OdDbCurve* curve, const OdGePlane& /*workingPlane*/, double height,
                                const OdGeVector3d& direction, double taperAngle, OdResult& status, bool checkValid)
{
    return extrudedSolid(curve, height, direction, taperAngle, status, checkValid);
}

OdDb3dSolidPtr MakeSolidExtrude(const OdDbRegion* region, const OdGePlane& /*workingPlane*/, double height,
                                const OdGeVector3d& direction, double taperAngle, OdResult& status, bool checkValid)
{
    return extrudedSolid(region, height, direction, taperAngle, status, checkValid);
}

OdDb3dSolidPtr MakeSolidRevolve(const OdDbRegion* region, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status)
{
    return revolvedSolid(region, axisPoint, axisDir, angle, startAngle, options, status);
}

OdDb3dSolidPtr MakeSolidRevolve(const OdDbCurve* curve, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status)
{
    return revolvedSolid(curve, axisPoint, axisDir, angle, startAngle, options, status);
}

OdDb3dSolidPtr MakeWall(const OdDbCurve* curve, const OdGePlane& /*workingPlane*/, double height,
                        const OdGeVector3d& normal, double thickness, int side, OdResult& status, bool checkValid)
{
    OdGeVector3d up;
    if (!curve) {
        status = eNullPtr;
        return OdDb3dSolidPtr();
    }
    if (!sweepVector(normal, height, up) || !std::isfinite(thickness) || !(thickness > 0.0)) {
        status = eInvalidInput;
        return OdDb3dSolidPtr();
    }
    const OdModelerGeometryCreatorPtr creator = odrxModelerGeometryCreator();
    if (!creator) {
        status = eNotApplicable;
        return OdDb3dSolidPtr();
    }
    double first = 0.0, second = 0.0;
    wallOffsets(thickness, side, first, second);
    OdArray<OdModelerWire> loops;
    if (!wallOutline(curve, normal.normal(), first, second, loops)) {
        status = eNotImplemented;
        return OdDb3dSolidPtr();
    }
    OdModelerGeometryPtr region, body;
    status = creator->makeRegion(loops, region);
    if (status == eOk)
        status = region->extrude(up, 0.0, body);
    if (status == eOk && checkValid && !body->isValid())
        status = eInvalidInput;
    if (status != eOk)
        return OdDb3dSolidPtr();
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    solid->setBody(body);
    return solid;
}

} // namespace KrSolids

namespace KrSurfaces {

using namespace kr_kernel_solids;

OdDbExtrudedSurfacePtr MakeSurfaceExtrude(const OdDbCurve* curve, const OdGePlane& /*workingPlane*/, double height,
                                          const OdGeVector3d& direction, double taperAngle, OdResult& status)
{
    return extrudedSurface(curve, height, direction, taperAngle, status);
}

std::vector<OdDbExtrudedSurfacePtr> MakeSurfaceExtrude(const OdDbRegion* region, const OdGePlane& /*workingPlane*/,
                                                       double height, const OdGeVector3d& direction,
                                                       double taperAngle, OdResult& status)
{
    return one(extrudedSurface(region, height, direction, taperAngle, status));
}

OdDbRevolvedSurfacePtr MakeSurfaceRevolve(const OdDbCurve* curve, const OdGePoint3d& axisPoint,
                                          const OdGeVector3d& axisDir, double angle, double startAngle,
                                          const OdDbRevolveOptions& options, OdResult& status)
{
    return revolvedSurface(curve, axisPoint, axisDir, angle, startAngle, options, status);
}

std::vector<OdDbRevolvedSurfacePtr> MakeSurfaceRevolve(const OdDbRegion* region, const OdGePoint3d& axisPoint,
                                                       const OdGeVector3d& axisDir, double angle, double startAngle,
                                                       const OdDbRevolveOptions& options, OdResult& status)
{
    return one(revolvedSurface(region, axisPoint, axisDir, angle, startAngle, options, status));
}

OdDbSweptSurfacePtr MakeSurfaceSwept(const OdDbCurve* curve, OdDbCurvePtr& path, double draftAngle, OdResult& status)
{
    return sweptSurface(curve, path, draftAngle, status);
}

std::vector<OdDbSweptSurfacePtr> MakeSurfaceSwept(const OdDbRegion* region, OdDbCurvePtr& path, double draftAngle,
                                                  OdResult& status)
{
    return one(sweptSurface(region, path, draftAngle, status));
}

} // namespace KrSurfaces

namespace KrFaces {

OdDbRegionPtr face2region(const OdDbFace* face)
{
    if (!face)
        return OdDbRegionPtr();
    OdArray<OdRxObjectPtr> regions;
    if (OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(const_cast<OdDbFace*>(face))}, regions)
            != eOk
        || regions.isEmpty())
        return OdDbRegionPtr();
    return OdDbRegionPtr(OdDbRegion::cast(regions.front().get()));
}

} // namespace KrFaces
