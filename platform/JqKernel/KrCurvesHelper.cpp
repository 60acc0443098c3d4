/*
 * Finds an object's type by its class, boxes arcs, segments and splines, turns drawing arcs,
 * circles and ellipses into geometry curves, splits polylines into segments and finds the nearest
 * point on an elliptical arc. Arc angles pass through normalSweep first, since the later steps
 * count on an end above the start. Circular and elliptical arcs then share one box routine, and
 * flat polylines of vertex entities are rebuilt as lightweight ones to share their segment code.
 * Boxes and segment lists are added to, not reset, so a caller who wants one object's result must
 * pass in empty ones.
 */
#include "KrCurvesHelper.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the angle lies on the sweep from start to end (end above start).
bool onSweep(double angle, double start, double end)
{
    // A sweep of a full turn or more holds each angle; the remainder test below could not tell it
    // from a shorter one.
    if (end - start >= kTwoPi)
        return true;
    // The remainder keeps the sign of its first argument, so a negative one is lifted by a turn.
    // With a sweep from 3pi/2 to 5pi/2, angle 0 gives -3pi/2, then pi/2, which is within the width
    // pi and so on the sweep.
    double a = std::fmod(angle - start, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    return a <= end - start;
}

// Box of c + u cos t + v sin t for t on the sweep: the ends and, per axis,
// the two angles where the coordinate is extreme.
void boundTrigCurve(const OdGePoint3d& c, const OdGeVector3d& u, const OdGeVector3d& v, double start, double end,
                    OdGeExtents3d& extents)
{
    const auto at = [&](double t) { return c + std::cos(t) * u + std::sin(t) * v; };
    extents.addPoint(at(start));
    extents.addPoint(at(end));
    const double us[3] = {u.x, u.y, u.z};
    const double vs[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        // The coordinate is constant along this axis, and the two ends have already added it.
        if (us[k] == 0.0 && vs[k] == 0.0)
            continue;
        // On one axis u cos t + v sin t peaks at atan2(v, u) and is lowest half a turn on. With u
        // = 3 and v = 4 that is 5 at about 0.927 and -5 opposite. An extreme off the sweep is left
        // out, or a short arc would get the box of the whole curve.
        const double t = std::atan2(vs[k], us[k]);
        for (double candidate : {t, t + kPi})
            if (onSweep(candidate, start, end))
                extents.addPoint(at(candidate));
    }
}

// The sweep of an arc as start and an end above it.
void normalSweep(double& start, double& end)
{
    // An end already above the start is left as it is, even by more than a turn. Otherwise it is
    // raised to within one turn above: 3pi/2 to pi/2 becomes 3pi/2 to 5pi/2. Equal angles become a
    // full turn, not an empty arc.
    if (!(end > start)) {
        end = start + std::fmod(end - start, kTwoPi);
        if (end <= start)
            end += kTwoPi;
    }
}
} // namespace

void KrCurvesHelper::OdRxClassMapToObjectType::InsertRxClass(const OdRxClass* cls, DbObjectType type)
{
    if (cls)
        m_types.insert(cls, type);
}

KrCurvesHelper::DbObjectType KrCurvesHelper::GetDbObjectType(const OdDbObject* object, DbObjectTypeGroup /*group*/,
                                                             const OdRxClassMapToObjectType& map,
                                                             bool exactClassOnly)
{
    if (!object)
        return kUnknownType;
    // Walks from the object's own class up through its parents, so the nearest registered class
    // wins. With exactClassOnly the walk ends after the first step. A class the map holds as
    // kUnknownType counts as not registered.
    for (const OdRxClass* cls = object->isA(); cls; cls = exactClassOnly ? nullptr : cls->myParent()) {
        DbObjectType type = map.Find(cls);
        if (type == kUnknownType)
            continue;
        // Both kinds of vertex polyline can arrive here under the same class, so the object itself
        // is asked which one it is.
        if (type == k2dPolylineType) {
            const auto* polyline = OdDb2dPolyline::cast(const_cast<OdDbObject*>(object));
            if (polyline && polyline->is3d())
                type = k3dPolylineType;
        }
        return type;
    }
    return kUnknownType;
}

bool KrCurvesHelper::GetGeObjectExtents(const OdGeCircArc3d& arc, OdGeExtents3d& extents, bool geometric)
{
    const double r = arc.radius();
    if (!std::isfinite(r) || r < 0.0 || !finite(arc.center()) || !finite(arc.refVec()) || !finite(arc.normal()))
        return false;
    double start = arc.startAng(), end = arc.endAng();
    // Without `geometric` the box is that of the whole circle the arc is part of, whatever its own
    // angles.
    if (!geometric) {
        start = 0.0;
        end = kTwoPi;
    }
    normalSweep(start, end);
    // The normal crossed with the reference direction points a quarter turn on, so angles grow
    // counterclockwise about the normal. Both vectors must have unit length for r to be the true
    // radius in the box.
    const OdGeVector3d y = odgeCross(arc.normal(), arc.refVec());
    boundTrigCurve(arc.center(), r * arc.refVec(), r * y, start, end, extents);
    return true;
}

bool KrCurvesHelper::GetGeObjectExtents(const OdGeEllipArc3d& arc, OdGeExtents3d& extents, bool geometric)
{
    const double a = arc.majorRadius(), b = arc.minorRadius();
    if (!std::isfinite(a) || !std::isfinite(b) || a < 0.0 || b < 0.0 || !finite(arc.center()) ||
        !finite(arc.majorAxis()) || !finite(arc.minorAxis()))
        return false;
    double start = arc.startAng(), end = arc.endAng();
    if (!geometric) {
        start = 0.0;
        end = kTwoPi;
    }
    normalSweep(start, end);
    // The angles are parameters of the cosine and sine form, not directions seen from the centre;
    // the two differ wherever the radii do.
    boundTrigCurve(arc.center(), a * arc.majorAxis(), b * arc.minorAxis(), start, end, extents);
    return true;
}

bool KrCurvesHelper::GetGeObjectExtents(const OdGeLineSeg3d& segment, OdGeExtents3d& extents, bool /*geometric*/)
{
    if (!finite(segment.startPoint()) || !finite(segment.endPoint()))
        return false;
    extents.addPoint(segment.startPoint());
    extents.addPoint(segment.endPoint());
    return true;
}

bool KrCurvesHelper::ConvertToGeCurve(const OdDbArc& arc, OdGeCircArc3d& curve)
{
    const OdGeVector3d n = arc.normal();
    // Written as a negated test so that a length that is not a number is refused along with zero.
    if (!(n.length() > 0.0))
        return false;
    double start = arc.startAngle(), end = arc.endAngle();
    normalSweep(start, end);
    // The arc's angles are counted from the arbitrary X axis of its normal, so that axis must be
    // the reference direction; any other would turn the arc about its centre.
    curve = OdGeCircArc3d(arc.center(), n, odgeArbitraryXAxis(n), arc.radius(), start, end);
    return true;
}

bool KrCurvesHelper::ConvertToGeCurve(const OdDbCircle& circle, OdGeCircArc3d& curve)
{
    const OdGeVector3d n = circle.normal();
    if (!(n.length() > 0.0))
        return false;
    curve = OdGeCircArc3d(circle.center(), n, odgeArbitraryXAxis(n), circle.radius(), 0.0, kTwoPi);
    return true;
}

bool KrCurvesHelper::ConvertToGeCurve(const OdDbEllipse& ellipse, OdGeEllipArc3d& curve)
{
    const OdGeVector3d major = ellipse.majorAxis();
    const OdGeVector3d n = ellipse.normal();
    const double a = major.length();
    if (!(a > 0.0) || !(n.length() > 0.0))
        return false;
    // Normal cross major axis gives the direction the parameter moves towards from the major axis,
    // which keeps the sweep's sense. Only the direction is taken here; the length comes from the
    // ratio, so a = 2 and ratio 0.5 give a minor radius of 1.
    const OdGeVector3d minor = odgeNormalized(odgeCross(n, major));
    double start = ellipse.startParam(), end = ellipse.endParam();
    normalSweep(start, end);
    curve = OdGeEllipArc3d(ellipse.center(), major, minor, a, a * ellipse.radiusRatio(), start, end);
    return true;
}

bool KrCurvesHelper::GetSplineExtents(const OdDbSplineImpl& spline, OdGeExtents3d& extents, bool geometric)
{
    // Samples follow the curve itself but can fall slightly short of an extreme between two of
    // them. Control points give a box that can be larger than the curve; fit points stand in when
    // there are none.
    const OdArray<OdGePoint3d> points = geometric ? spline.samplePoints(32) : (spline.controlPoints().isEmpty()
                                                                                    ? spline.fitPoints()
                                                                                    : spline.controlPoints());
    if (points.isEmpty())
        return false;
    for (const OdGePoint3d& p : points) {
        if (!finite(p))
            return false;
        extents.addPoint(p);
    }
    return true;
}

namespace {
// Reads x and y along the normal's arbitrary axes and z along the normal. For the normal (0, 0,
// -1) the X axis is (-1, 0, 0) and Y is (0, 1, 0), so (1, 2, 3) becomes (-1, 2, -3).
OdGePoint3d ocsToWorld(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    const OdGeVector3d n = odgeNormalized(normal);
    const OdGeVector3d x = odgeArbitraryXAxis(n);
    const OdGeVector3d y = odgeCross(n, x);
    return OdGePoint3d() + (p.x * x + p.y * y + p.z * n);
}

// The type tells which member holds the geometry, 1 for `line` and 0 for `arc`, so it must be read
// before either.
void appendLwSegments(const OdDbPolyline& polyline, OdArray<KrCurvesHelper::GePolylineSegment3d>& segments)
{
    for (unsigned i = 0; i < polyline.numVerts(); ++i) {
        KrCurvesHelper::GePolylineSegment3d segment;
        switch (polyline.segType(i)) {
        case OdDbPolyline::kLine:
            segment.type = 1;
            polyline.getLineSegAt(i, segment.line);
            break;
        case OdDbPolyline::kArc:
            segment.type = 0;
            polyline.getArcSegAt(i, segment.arc);
            break;
        // Entries that are neither line nor arc are dropped, so a segment's index need not match
        // its vertex's.
        default: continue;
        }
        segments.append(segment);
    }
}

// A polyline of vertex entities as a lightweight one (2D) or as lines (3D).
bool appendVertexSegments(const OdDb2dPolyline& polyline, OdArray<KrCurvesHelper::GePolylineSegment3d>& segments)
{
    // Points and bulges grow together and must keep the same index. All vertices are read before
    // any segment is appended, so a failed read leaves the caller's list as it was.
    OdArray<OdGePoint3d> points;
    OdArray<double> bulges;
    for (const OdDbObjectId& id : polyline.vertexIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            return false;
        const auto* vertex = OdDbVertex::cast(object.get());
        if (!vertex)
            return false;
        // Curve-fit frame points are no part of the curve.
        if (vertex->vertexFlags() & 16)
            continue;
        points.append(vertex->position());
        bulges.append(vertex->bulge());
    }
    if (polyline.is3d()) {
        const unsigned n = points.length();
        // A closed polyline has one more segment, from the last vertex back to the first. The test
        // for zero keeps the unsigned n - 1 from wrapping to a huge count.
        const unsigned count = polyline.isClosed() ? n : (n ? n - 1 : 0);
        for (unsigned i = 0; i < count && n > 1; ++i) {
            const OdGePoint3d& a = points[i];
            const OdGePoint3d& b = points[(i + 1) % n];
            if (a == b)
                continue;
            KrCurvesHelper::GePolylineSegment3d segment;
            segment.line = OdGeLineSeg3d(a, b);
            segments.append(segment);
        }
        return true;
    }
    OdSmartPtr<OdDbPolyline> flat = OdRxObjectImpl<OdDbPolyline>::createObject();
    for (unsigned i = 0; i < points.length(); ++i)
        flat->addVertexAt(i, OdGePoint2d(points[i].x, points[i].y), bulges[i]);
    flat->setClosed(polyline.isClosed());
    // Height comes from the polyline's elevation; the vertices' own z is not used for a flat
    // polyline.
    flat->setElevation(polyline.elevation());
    // The flat copy lies in the world's XY plane; its segments are brought
    // into the polyline's plane.
    OdArray<KrCurvesHelper::GePolylineSegment3d> flatSegments;
    appendLwSegments(*flat, flatSegments);
    // The flat points carry the elevation as z, which ocsToWorld turns into a shift along this
    // normal.
    const OdGeVector3d n = polyline.normal();
    for (KrCurvesHelper::GePolylineSegment3d& s : flatSegments) {
        if (s.type == 1) {
            s.line = OdGeLineSeg3d(ocsToWorld(s.line.startPoint(), n), ocsToWorld(s.line.endPoint(), n));
        } else {
            s.arc = OdGeCircArc3d(ocsToWorld(s.arc.center(), n), n, odgeArbitraryXAxis(n), s.arc.radius(),
                                  s.arc.startAng(), s.arc.endAng());
        }
        segments.append(s);
    }
    return true;
}
} // namespace

OdResult KrCurvesHelper::ExplodePolylineToGeCurves(const OdDbObject* object, OdArray<GePolylineSegment3d>& segments)
{
    auto* mutableObject = const_cast<OdDbObject*>(object);
    if (const auto* lw = OdDbPolyline::cast(mutableObject)) {
        appendLwSegments(*lw, segments);
        return eOk;
    }
    if (const auto* polyline = OdDb2dPolyline::cast(mutableObject))
        return appendVertexSegments(*polyline, segments) ? eOk : eNotApplicable;
    return eNotApplicable;
}

double KrCurvesHelper::NormalizeGeometricTolerance(const OdGeTol& tolerance, const OdGeExtents3d& extents)
{
    // The size never drops below 1, so the tolerance is only ever widened. Both corners count, as
    // the largest coordinate may be negative: 1e-10 with a box reaching -5000 gives 5e-7. A box
    // that is not valid leaves the tolerance unscaled.
    double size = 1.0;
    if (extents.isValidExtents())
        for (const OdGePoint3d& p : {extents.minPoint(), extents.maxPoint()})
            size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return tolerance.equalPoint() * size;
}

bool KrCurvesHelper::GetClosestPointTo(const OdGeEllipArc3d& arc, const OdGePoint3d& point, OdGePoint3d& closest,
                                       const OdGeTol& tolerance)
{
    if (!finite(point) || !finite(arc.center()) || !std::isfinite(arc.majorRadius()) ||
        !std::isfinite(arc.minorRadius()))
        return false;
    double start = arc.startAng(), end = arc.endAng();
    normalSweep(start, end);
    // A coarse search over the sweep, then golden-section refinement around
    // the best sample.
    constexpr int kSamples = 720;
    // The distance along an ellipse can have several valleys, and the refinement below follows
    // just one, so the samples choose which. Over a full turn they lie half a degree apart.
    const double step = (end - start) / kSamples;
    double best = start;
    double bestDistance = point.distanceTo(arc.evalPoint(start));
    for (int i = 1; i <= kSamples; ++i) {
        const double t = start + step * i;
        const double d = point.distanceTo(arc.evalPoint(t));
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    // One step to each side of the best sample, cut at the ends so that the answer cannot leave
    // the arc.
    double lo = std::max(start, best - step), hi = std::min(end, best + step);
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    // The floor gives the loop a width it can aim for when the tolerance is zero.
    const double precision = std::max(tolerance.equalPoint(), 1e-15);
    // The parameter width times the major radius bounds the length still in doubt. The pass limit
    // ends the loop when rounding stops the bracket from shrinking that far.
    for (int i = 0; i < 200 && (hi - lo) * std::max(arc.majorRadius(), 1.0) > precision; ++i) {
        // Each pass keeps about 0.618 of the bracket: from 0 to 1 the probes are 0.382 and 0.618,
        // and the part beyond the farther probe is dropped.
        const double m1 = hi - ratio * (hi - lo), m2 = lo + ratio * (hi - lo);
        if (point.distanceTo(arc.evalPoint(m1)) <= point.distanceTo(arc.evalPoint(m2)))
            hi = m2;
        else
            lo = m1;
    }
    closest = arc.evalPoint((lo + hi) / 2.0);
    return true;
}
