#include "KrGripPoints.h"
#include "KrOsnapPoints.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr double kGripPi = 3.14159265358979323846;

// The plane of a circle or arc: its centre, its own x axis (the normal's
// arbitrary axis, from which its angles are measured), y and the normal.
struct GripPlane
{
    OdGePoint3d origin;
    OdGeVector3d x, y;
    explicit GripPlane(const OdDbCircle& circle)
        : origin(circle.center()), x(odgeArbitraryXAxis(circle.normal())),
          y(odgeCross(odgeNormalized(circle.normal()), odgeArbitraryXAxis(circle.normal())))
    {
    }
    // A point's place in the plane (what lies off the plane is dropped).
    OdGePoint2d At(const OdGePoint3d& point) const
    {
        const OdGeVector3d v = point - origin;
        return OdGePoint2d(v.dotProduct(x), v.dotProduct(y));
    }
    OdGePoint3d Back(const OdGePoint2d& point) const { return origin + x * point.x + y * point.y; }
};

// The centre of the circle through three points; false when they lie on a
// line (or two coincide).
bool circleThrough(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, double tolerance,
                   OdGePoint2d& centre)
{
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double det = 2.0 * (bx * cy - by * cx);
    const double span = std::max({std::hypot(bx, by), std::hypot(cx, cy), std::hypot(c.x - b.x, c.y - b.y)});
    if (!(std::abs(det) > tolerance * span) || !(span > tolerance))
        return false;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    centre = OdGePoint2d(a.x + (cy * b2 - by * c2) / det, a.y + (bx * c2 - cx * b2) / det);
    return true;
}

// A quadrant grip sets the radius to the new point's distance from the
// centre in the circle's plane; nothing for a radius of no size.
bool setRadiusThrough(OdDbCircle& circle, const OdGePoint3d& to, double tolerance)
{
    const GripPlane plane(circle);
    const OdGePoint2d at = plane.At(to);
    const double radius = std::hypot(at.x, at.y);
    if (!(radius > tolerance))
        return false;
    circle.setRadius(radius);
    return true;
}

// An arc's end or middle grip: the arc runs through its three end and
// middle grips with the moved one in its new place, in its plane and in the
// order start, middle, end. Nothing when the three points lie on a line.
bool reshapeArc(OdDbArc& arc, int which, const OdGePoint3d& to, double tolerance)
{
    const GripPlane plane(arc);
    const double start = arc.startAngle();
    double end = arc.endAngle();
    while (end <= start)
        end += 2.0 * kGripPi;
    const double r = arc.radius();
    OdGePoint2d points[3] = {OdGePoint2d(r * std::cos(start), r * std::sin(start)),
                             OdGePoint2d(r * std::cos((start + end) / 2), r * std::sin((start + end) / 2)),
                             OdGePoint2d(r * std::cos(end), r * std::sin(end))};
    points[which] = plane.At(to);
    OdGePoint2d centre;
    if (!circleThrough(points[0], points[1], points[2], tolerance, centre))
        return false;
    // Counter-clockwise from the first through the middle to the last, or
    // the other way round.
    const double turn = (points[1].x - points[0].x) * (points[2].y - points[0].y) -
                        (points[1].y - points[0].y) * (points[2].x - points[0].x);
    const OdGePoint2d& from = turn > 0 ? points[0] : points[2];
    const OdGePoint2d& till = turn > 0 ? points[2] : points[0];
    arc.setCenter(plane.Back(centre));
    arc.setRadius(std::hypot(from.x - centre.x, from.y - centre.y));
    arc.setStartAngle(std::atan2(from.y - centre.y, from.x - centre.x));
    arc.setEndAngle(std::atan2(till.y - centre.y, till.x - centre.x));
    return true;
}

// A polyline's vertex grip moves the vertices there (in the polyline's
// plane, bulges and widths kept); false when no vertex lies there.
bool moveVertices(OdDbPolyline& polyline, const OdGePoint3d& grip, const OdGeVector3d& offset, double tolerance)
{
    const OdGeVector3d n = odgeNormalized(polyline.normal());
    const OdGeVector3d x = odgeArbitraryXAxis(n), y = odgeCross(n, x);
    bool moved = false;
    for (unsigned i = 0; i < polyline.numVerts(); ++i) {
        if (polyline.worldPoint(i).distanceTo(grip) > tolerance)
            continue;
        const OdGeVector3d to = (polyline.worldPoint(i) + offset).asVector();
        const OdDbPolyline::Vertex vertex = polyline.vertices()[i];
        polyline.removeVertexAt(i);
        polyline.addVertexAt(i, OdGePoint2d(to.dotProduct(x), to.dotProduct(y)), vertex.bulge, vertex.startWidth,
                             vertex.endWidth);
        moved = true;
    }
    return moved;
}

// The points by which a spline is edited.
const OdArray<OdGePoint3d>& splineGrips(const OdDbSplineImpl& spline)
{
    return spline.type() == OdDbSplineImpl::kFitPoints ? spline.fitPoints() : spline.controlPoints();
}

} // namespace

namespace KrCurvesHelper {

void GetGripPoints(const OdDbEntity* entity, OdArray<OdGePoint3d>& points)
{
    if (!entity)
        return;
    // A spline is edited by its control points, or by its fit points when
    // it is defined by them.
    if (const auto* spline = dynamic_cast<const OdDbSplineImpl*>(entity)) {
        for (const OdGePoint3d& point : splineGrips(*spline))
            if (std::none_of(points.begin(), points.end(), [&](const OdGePoint3d& p) { return p.isEqualTo(point); }))
                points.push_back(point);
        return;
    }
    for (const OsnapMode mode : {kOsModeEnd, kOsModeMid, kOsModeCen, kOsModeQuad, kOsModeNode, kOsModeIns}) {
        OdArray<OdGePoint3d> found;
        if (GetOsnapPoints(entity, mode, OdGePoint3d(), OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0), found) != eOk)
            return;
        for (const OdGePoint3d& point : found) {
            bool known = false;
            for (const OdGePoint3d& other : points)
                known = known || other.isEqualTo(point);
            if (!known)
                points.push_back(point);
        }
    }
}

bool MoveGripPoint(OdDbEntity* entity, const OdGePoint3d& grip, const OdGeVector3d& offset, double tolerance)
{
    if (!entity)
        return false;
    const auto at = [&grip, tolerance](const OdGePoint3d& point) { return point.distanceTo(grip) <= tolerance; };
    if (auto* spline = dynamic_cast<OdDbSplineImpl*>(entity)) {
        // Every point at the grip moves (a closed spline's first and last).
        const OdArray<OdGePoint3d> grips = splineGrips(*spline);
        bool moved = false;
        for (int i = 0; i < int(grips.size()); ++i) {
            if (!at(grips[i]))
                continue;
            moved = spline->type() == OdDbSplineImpl::kFitPoints ? spline->setFitPointAt(i, grips[i] + offset)
                                                                : spline->setControlPointAt(i, grips[i] + offset);
        }
        return moved;
    }
    if (auto* line = OdDbLine::cast(entity)) {
        if (at(line->startPoint())) {
            line->setStartPoint(line->startPoint() + offset);
            return true;
        }
        if (at(line->endPoint())) {
            line->setEndPoint(line->endPoint() + offset);
            return true;
        }
    }
    OdArray<OdGePoint3d> grips;
    GetGripPoints(entity, grips);
    bool found = false;
    for (const OdGePoint3d& point : grips)
        found = found || at(point);
    if (!found)
        return false;
    auto* circle = OdDbCircle::cast(entity);
    if (circle && !at(circle->center())) {
        if (auto* arc = OdDbArc::cast(entity)) {
            OdGePoint3d start, end;
            arc->getStartPoint(start);
            arc->getEndPoint(end);
            const GripPlane plane(*arc);
            double from = arc->startAngle(), till = arc->endAngle();
            while (till <= from)
                till += 2.0 * kGripPi;
            const OdGePoint3d middle = plane.Back(OdGePoint2d(arc->radius() * std::cos((from + till) / 2),
                                                              arc->radius() * std::sin((from + till) / 2)));
            const int which = at(start) ? 0 : at(middle) ? 1 : at(end) ? 2 : -1;
            if (which >= 0)
                return reshapeArc(*arc, which, grip + offset, tolerance);
        }
        // A quadrant.
        return setRadiusThrough(*circle, grip + offset, tolerance);
    }
    if (auto* polyline = OdDbPolyline::cast(entity))
        if (moveVertices(*polyline, grip, offset, tolerance))
            return true;
    return entity->transformBy(OdGeMatrix3d::translation(offset)) == eOk;
}

} // namespace KrCurvesHelper
