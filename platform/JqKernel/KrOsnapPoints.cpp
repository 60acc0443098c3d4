/*
 * Computes the snap points of curves, texts and block references, and the tracking paths of
 * acquired curves. FindOsnapPoint opens the entities, gathers candidates mode by mode from
 * GetOsnapPoints or the pairwise crossing helpers, and keeps the one that the view shows nearest
 * the pick. When there is none it turns to FindTrackingPoint, which asks TrackingPathPoint for the
 * paths of the acquired curves. AcquireTrackingCurve supplies the segment number by which a
 * polyline's path is asked for later, so the numbering made by curvePieces must stay the same
 * between the two. Both halves work with a unit view direction.
 */
#include "KrOsnapPoints.h"
#include "KrCurvesHelper.h"
#include "KrIntersect.h"
#include "OdDbPolylines.h"
#include "OdGeTol.h"
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// In radians. It lets an angle that rounding has put just outside a sweep still count as on it,
// and a sweep this close to a whole turn count as closed.
constexpr double kAngleTol = 1e-10;

bool finitePoint(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The view direction as a unit vector (plan view for a null one).
OdGeVector3d unitDirection(const OdGeVector3d& direction)
{
    // A length that is zero, tiny or not a finite number falls back to the plan view, so the
    // helpers below can take n as a unit vector. (0, 0, -2) becomes (0, 0, -1).
    const double length = direction.length();
    return length > 1e-300 && std::isfinite(length) ? direction / length : OdGeVector3d(0.0, 0.0, 1.0);
}

// The part of the vector across the view direction.
OdGeVector3d across(const OdGeVector3d& v, const OdGeVector3d& n) { return v - n * v.dotProduct(n); }

// The distance of two points as the screen shows it.
double screenDistance(const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& n)
{
    // The part along the view is dropped: in plan view (0, 0, 0) and (3, 4, 100) are 5 apart.
    return across(a - b, n).length();
}

// Whether the angle lies on the sweep from start to end (end above start).
bool angleOnSweep(double angle, double start, double end)
{
    if (end - start >= kTwoPi - kAngleTol)
        return true;
    // The angle is counted from start and wrapped to 0 up to a whole turn before it is compared.
    // On a sweep from 350 to 370 degrees, 5 degrees becomes -345, then 15, which is within the 20
    // of the sweep; 340 becomes -10, then 350, and is off it.
    double a = std::fmod(angle - start, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    // The second test catches an angle a hair below start, which the wrap has turned into almost a
    // whole turn.
    return a <= end - start + kAngleTol || a >= kTwoPi - kAngleTol;
}

// The pick point moved along the view direction into the plane (straight
// down onto it when the plane stands edge-on to the view).
OdGePoint3d pickInPlane(const OdGePoint3d& pick, const OdGePoint3d& origin, const OdGeVector3d& normal,
                        const OdGeVector3d& n)
{
    // Close to edge-on the quotient below would grow without bound, hence the threshold. In the
    // quotient the length of the normal cancels out, but the fallback needs a unit normal. In plan
    // view a pick at height 0 and a level plane at height 5 move the pick up by 5.
    const double facing = n.dotProduct(normal);
    if (std::fabs(facing) > 1e-9)
        return pick + n * ((origin - pick).dotProduct(normal) / facing);
    return pick - normal * (pick - origin).dotProduct(normal);
}

// The angle of a point of the arc's plane, measured from its reference
// direction about its normal; false at the centre.
bool angleInArcPlane(const OdGeCircArc3d& arc, const OdGePoint3d& point, double& angle)
{
    const OdGeVector3d v = point - arc.center();
    const OdGeVector3d x = arc.refVec();
    const OdGeVector3d y = arc.normal().crossProduct(x);
    const double u = v.dotProduct(x), w = v.dotProduct(y);
    // At the centre no direction is defined, and the caller's angle is left as it was. The limit
    // grows with the radius, to 1e-9 for a radius of 1000. The angle found otherwise lies between
    // -pi and pi; angleOnSweep does the wrapping.
    if (std::hypot(u, w) <= 1e-12 * std::max(1.0, arc.radius()))
        return false;
    angle = std::atan2(w, u);
    return true;
}

// Appends the points of one straight piece, a line or a polyline segment. The near point depends
// on how the view shows the line, while the perpendicular foot is found in space from the last
// point; a mode without a case adds nothing.
void lineSnaps(const OdGePoint3d& a, const OdGePoint3d& b, int mode, const OdGePoint3d& pick, const OdGePoint3d& last,
               const OdGeVector3d& n, OdArray<OdGePoint3d>& points)
{
    switch (mode) {
    case KrCurvesHelper::kOsModeEnd:
        points.push_back(a);
        points.push_back(b);
        break;
    case KrCurvesHelper::kOsModeMid:
        points.push_back(a + (b - a) * 0.5);
        break;
    case KrCurvesHelper::kOsModeNear: {
        const OdGeVector3d d = across(b - a, n);
        const double len2 = d.dotProduct(d);
        // The ratio is measured on the line as seen and applied to the line in space, since
        // projection keeps ratios along a line. For a line from (0, 0, 0) to (10, 0, 10) in plan
        // view and a pick at (4, 3, 0), t is 40 / 100 = 0.4 and the point is (4, 0, 4). A line
        // seen end-on has no seen length and gives its start.
        double t = len2 > 0.0 ? across(pick - a, n).dotProduct(d) / len2 : 0.0;
        // A pick beyond an end gives that end.
        t = std::min(1.0, std::max(0.0, t));
        points.push_back(a + (b - a) * t);
        break;
    }
    case KrCurvesHelper::kOsModePerp: {
        const OdGeVector3d d = b - a;
        const double len2 = d.dotProduct(d);
        // Written as a negation so that a length that is not a number leaves here too, not only a
        // zero one.
        if (!(len2 > 0.0))
            break;
        const double t = (last - a).dotProduct(d) / len2;
        // Unlike the near point, a foot beyond the ends is dropped and not moved to the end. The
        // small margin keeps a foot that falls right on an end from being lost to rounding.
        if (t >= -1e-12 && t <= 1.0 + 1e-12)
            points.push_back(a + d * t);
        break;
    }
    default:
        break;
    }
}

// Serves arcs, whole circles and the arc segments of polylines. Points that are computed as angles
// go through pushOnArc, which drops those off the sweep; a whole turn has neither ends nor a
// middle.
void arcSnaps(const OdGeCircArc3d& arc, int mode, const OdGePoint3d& pick, const OdGePoint3d& last,
              const OdGeVector3d& n, OdArray<OdGePoint3d>& points)
{
    const double start = arc.startAng(), end = arc.endAng();
    const bool full = end - start >= kTwoPi - kAngleTol;
    // For an arc from 0 to 180 degrees the quadrant angles 0, 90 and 180 pass and 270 is dropped.
    const auto pushOnArc = [&](double angle) {
        if (angleOnSweep(angle, start, end))
            points.push_back(arc.evalPoint(angle));
    };
    switch (mode) {
    case KrCurvesHelper::kOsModeEnd:
        if (!full) {
            points.push_back(arc.evalPoint(start));
            points.push_back(arc.evalPoint(end));
        }
        break;
    case KrCurvesHelper::kOsModeMid:
        if (!full)
            points.push_back(arc.evalPoint((start + end) * 0.5));
        break;
    case KrCurvesHelper::kOsModeCen:
        points.push_back(arc.center());
        break;
    case KrCurvesHelper::kOsModeQuad:
        for (int k = 0; k < 4; ++k)
            pushOnArc(k * kPi * 0.5);
        break;
    case KrCurvesHelper::kOsModeNear: {
        double angle = start;
        // The order matters: the angle is valid only once angleInArcPlane has succeeded. A pick at
        // the centre has no angle and goes the way of one off the sweep, so on a whole circle it
        // gives the start point.
        if (!angleInArcPlane(arc, pickInPlane(pick, arc.center(), arc.normal(), n), angle) ||
            !angleOnSweep(angle, start, end)) {
            // Off the sweep: the nearer end.
            const OdGePoint3d s = arc.evalPoint(start), e = arc.evalPoint(end);
            points.push_back(screenDistance(s, pick, n) <= screenDistance(e, pick, n) ? s : e);
            break;
        }
        points.push_back(arc.evalPoint(angle));
        break;
    }
    case KrCurvesHelper::kOsModePerp: {
        double angle = 0.0;
        // The last point may lie above or below the arc's plane; it is dropped straight onto it
        // first, because angles are measured in that plane.
        const OdGePoint3d foot = last - arc.normal() * (last - arc.center()).dotProduct(arc.normal());
        if (!angleInArcPlane(arc, foot, angle))
            break;
        // The line from the foot through the centre meets the circle on the near and on the far
        // side, and it is square to the circle at both.
        pushOnArc(angle);
        pushOnArc(angle + kPi);
        break;
    }
    case KrCurvesHelper::kOsModeTan: {
        double angle = 0.0;
        const OdGePoint3d foot = last - arc.normal() * (last - arc.center()).dotProduct(arc.normal());
        if (!angleInArcPlane(arc, foot, angle))
            break;
        const double d = foot.distanceTo(arc.center());
        // Two tangent points exist only for a foot outside the circle; the test also keeps the
        // argument of acos below 1.
        if (!(d > arc.radius() * (1.0 + 1e-12)))
            break;
        // The centre, the foot and a tangent point form a right triangle with its right angle at
        // the tangent point, so cos alpha = radius / d. With radius 5 and d 10 alpha is 60
        // degrees, and the points lie 60 degrees to either side of the foot's direction.
        const double alpha = std::acos(arc.radius() / d);
        pushOnArc(angle + alpha);
        pushOnArc(angle - alpha);
        break;
    }
    default:
        break;
    }
}

// The parameter of the elliptical arc that halves its length.
double ellipseMidParameter(const OdGeEllipArc3d& arc)
{
    // Equal parameter steps cover unequal lengths on an ellipse, so the mean of start and end does
    // not halve the arc in general. The length is summed up over small steps into a table, and the
    // parameter is then read off where the table passes half the total.
    const double a = arc.majorRadius(), b = arc.minorRadius();
    const double start = arc.startAng(), end = arc.endAng();
    const auto speed = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
    constexpr int kSteps = 4096;
    const double h = (end - start) / kSteps;
    double lengths[kSteps + 1];
    lengths[0] = 0.0;
    for (int i = 1; i <= kSteps; ++i) {
        // Simpson's rule on each step.
        const double t0 = start + h * (i - 1);
        lengths[i] = lengths[i - 1] + h / 6.0 * (speed(t0) + 4.0 * speed(t0 + h * 0.5) + speed(t0 + h));
    }
    const double half = lengths[kSteps] * 0.5;
    for (int i = 1; i <= kSteps; ++i)
        if (lengths[i] >= half) {
            const double piece = lengths[i] - lengths[i - 1];
            // Within the step the length is taken to grow evenly: with 2 before the step, 6 after
            // it and a half of 3, f is (3 - 2) / 4 = 0.25. A step of no length would divide by
            // zero and uses its start.
            const double f = piece > 0.0 ? (half - lengths[i - 1]) / piece : 0.0;
            return start + h * (i - 1 + f);
        }
    // Reached only when the comparisons fail throughout, as they do with lengths that are not
    // numbers.
    return (start + end) * 0.5;
}

// The parameters t of the ellipse (a cos t, b sin t) where the point
// (lx, ly) of its plane sees it at a right angle: the roots of
// (b^2 - a^2) sin t cos t + a lx sin t - b ly cos t, found by sign changes
// over the whole turn and halving.
std::vector<double> ellipseFeet(double a, double b, double lx, double ly)
{
    // This is, up to its sign, the dot product of the ellipse's tangent at t with the way from the
    // ellipse point to (lx, ly); it is zero where the two are square. For a = 2, b = 1 and the
    // point (5, 0) it becomes sin t (10 - 3 cos t), with roots at 0 and 180 degrees, the nearest
    // and the farthest point.
    const auto f = [&](double t) {
        const double c = std::cos(t), s = std::sin(t);
        return (b * b - a * a) * s * c + a * lx * s - b * ly * c;
    };
    constexpr int kSamples = 1440;
    // The size of the function's terms, so that the test for a function that is zero throughout
    // does not depend on how large the ellipse is drawn.
    const double scale = std::max({a * a, b * b, std::fabs(a * lx), std::fabs(b * ly)});
    std::vector<double> roots;
    double t0 = 0.0, f0 = f(t0);
    bool allZero = std::fabs(f0) <= 1e-12 * scale;
    for (int i = 1; i <= kSamples; ++i) {
        const double t1 = kTwoPi * i / kSamples;
        const double f1 = f(t1);
        allZero = allZero && std::fabs(f1) <= 1e-12 * scale;
        // A sample that is exactly zero is taken as the start of the step after it. The branch
        // below leaves out steps that end in such a zero, or the same root would be returned
        // twice.
        if (f0 == 0.0) {
            roots.push_back(t0);
        } else if ((f0 < 0.0) != (f1 < 0.0) && f1 != 0.0) {
            // Halving keeps the sign change between lo and hi. A step is a quarter of a degree,
            // and 80 halvings bring it down to the precision of a double.
            double lo = t0, hi = t1, flo = f0;
            for (int k = 0; k < 80; ++k) {
                const double mid = (lo + hi) * 0.5;
                const double fm = f(mid);
                if ((fm < 0.0) == (flo < 0.0)) {
                    lo = mid;
                    flo = fm;
                } else {
                    hi = mid;
                }
            }
            roots.push_back((lo + hi) * 0.5);
        }
        t0 = t1;
        f0 = f1;
    }
    // A circle seen from its centre is at a right angle everywhere: no
    // one foot.
    return allZero ? std::vector<double>() : roots;
}

void ellipseSnaps(const OdGeEllipArc3d& arc, int mode, const OdGePoint3d& pick, const OdGePoint3d& last,
                  const OdGeVector3d& n, OdArray<OdGePoint3d>& points)
{
    const double start = arc.startAng(), end = arc.endAng();
    const bool full = end - start >= kTwoPi - kAngleTol;
    const double a = arc.majorRadius(), b = arc.minorRadius();
    const OdGeVector3d toLast = last - arc.center();
    // The coordinates of the last point along the two axes. Its height over the ellipse's plane
    // drops out, so perpendicular and tangent points are found for its foot in that plane.
    const double lx = toLast.dotProduct(arc.majorAxis()), ly = toLast.dotProduct(arc.minorAxis());
    switch (mode) {
    case KrCurvesHelper::kOsModePerp:
        if (a > 0.0 && b > 0.0)
            for (double t : ellipseFeet(a, b, lx, ly))
                if (angleOnSweep(t, start, end))
                    points.push_back(arc.evalPoint(t));
        break;
    case KrCurvesHelper::kOsModeTan: {
        // The line from `last` touches the ellipse where
        // b lx cos t + a ly sin t = a b: only from outside it.
        const double r = std::hypot(b * lx, a * ly);
        // The equation is r cos(t - phi) = a b, which has two solutions only while r is larger
        // than a b. For a = 2, b = 1 and the last point at (4, 0), r is 4, phi is 0 and alpha is
        // acos(2 / 4) = 60 degrees, so both tangent points have x = 2 cos 60 = 1.
        if (!(a > 0.0 && b > 0.0) || !(r > a * b * (1.0 + 1e-12)))
            break;
        const double phi = std::atan2(a * ly, b * lx);
        const double alpha = std::acos(a * b / r);
        for (double t : {phi + alpha, phi - alpha})
            if (angleOnSweep(t, start, end))
                points.push_back(arc.evalPoint(t));
        break;
    }
    case KrCurvesHelper::kOsModeEnd:
        if (!full) {
            points.push_back(arc.evalPoint(start));
            points.push_back(arc.evalPoint(end));
        }
        break;
    case KrCurvesHelper::kOsModeMid:
        if (!full)
            points.push_back(arc.evalPoint(ellipseMidParameter(arc)));
        break;
    case KrCurvesHelper::kOsModeCen:
        points.push_back(arc.center());
        break;
    case KrCurvesHelper::kOsModeQuad:
        for (int k = 0; k < 4; ++k)
            if (angleOnSweep(k * kPi * 0.5, start, end))
                points.push_back(arc.evalPoint(k * kPi * 0.5));
        break;
    case KrCurvesHelper::kOsModeNear: {
        const OdGeVector3d normal = arc.majorAxis().crossProduct(arc.minorAxis());
        OdGePoint3d closest;
        // The pick is first moved along the sight line into the ellipse's plane, so that a tilted
        // ellipse gives the point under the cursor. If the search fails, no point is added.
        if (KrCurvesHelper::GetClosestPointTo(arc, pickInPlane(pick, arc.center(), normal, n), closest,
                                              OdGeContext::gTol))
            points.push_back(closest);
        break;
    }
    default:
        break;
    }
}

// The centroid of the area a closed lightweight polyline encloses: the
// polygon of its vertices plus, for each bulged segment, the circular
// segment between chord and arc (added on the side the arc bulges to).
// False for an open polyline or an area of no size.
bool polylineCentroid(const OdDbPolyline& polyline, OdGePoint3d& centre)
{
    // The last vertex is joined to the first by the index modulo count. Two vertices are enough,
    // since bulged segments between them can enclose an area.
    const unsigned count = polyline.numVerts();
    if (!polyline.isClosed() || count < 2)
        return false;
    // The signed area and its first moments. A clockwise outline makes all three negative, and the
    // sign cancels in the division at the end.
    double area = 0.0, mx = 0.0, my = 0.0;
    double size = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        OdGePoint2d p, q;
        polyline.getPointAt(i, p);
        polyline.getPointAt((i + 1) % count, q);
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
        // Twice the signed area of the triangle of the origin, p and q. For the square (0, 0), (2,
        // 0), (2, 2), (0, 2) the values are 0, 4, 4, 0: the area is 4, mx is 16 / 6 + 8 / 6 = 4,
        // and the centroid's x is 4 / 4 = 1.
        const double cross = p.x * q.y - q.x * p.y;
        area += cross / 2.0;
        mx += (p.x + q.x) * cross / 6.0;
        my += (p.y + q.y) * cross / 6.0;
        const double bulge = polyline.getBulgeAt(i);
        const double chord = std::hypot(q.x - p.x, q.y - p.y);
        if (bulge == 0.0 || !(chord > 0.0))
            continue;
        // A positive bulge runs counter-clockwise and lies right of the
        // way from p to q.
        const double sweep = 4.0 * std::atan(std::fabs(bulge));
        // The bulge is the tangent of a quarter of the sweep. A bulge of 1 gives a sweep of pi and
        // a radius of half the chord, a half circle.
        const double radius = chord / (2.0 * std::sin(sweep / 2.0));
        const double ux = (q.x - p.x) / chord, uy = (q.y - p.y) / chord;
        // The height of the arc over its chord, with the bulge's sign. For bulge 1 from (0, 0) to
        // (2, 0) it is 1, the arc's middle is (1, -1), the unit vector w from the centre to that
        // middle is (0, -1), and the centre comes out at (1, 0).
        const double sagitta = bulge * chord / 2.0;
        const double arcMidX = (p.x + q.x) / 2.0 + uy * sagitta, arcMidY = (p.y + q.y) / 2.0 - ux * sagitta;
        const double wx = uy * (bulge > 0.0 ? 1.0 : -1.0), wy = -ux * (bulge > 0.0 ? 1.0 : -1.0);
        const double cx = arcMidX - wx * radius, cy = arcMidY - wy * radius;
        // The area between chord and arc, pi / 2 for a half circle of radius 1. Its centroid lies
        // on w at fromCentre from the arc's centre, 4 / (3 pi), or about 0.424, for that half
        // circle.
        const double piece = radius * radius / 2.0 * (sweep - std::sin(sweep));
        const double s = std::sin(sweep / 2.0);
        const double fromCentre = 4.0 * radius * s * s * s / (3.0 * (sweep - std::sin(sweep)));
        // The sign makes a bulge work with either winding: a negative one cuts into a
        // counter-clockwise outline and lowers its positive area, and it widens a clockwise one,
        // whose area is negative already.
        const double signedPiece = bulge > 0.0 ? piece : -piece;
        area += signedPiece;
        mx += signedPiece * (cx + wx * fromCentre);
        my += signedPiece * (cy + wy * fromCentre);
    }
    // The limit grows with the square of the largest coordinate, as the rounding in the cross
    // products does: it is 1e-6 for coordinates up to 1000. It also guards the divisions below.
    if (!(std::fabs(area) > 1e-12 * std::max(1.0, size * size)))
        return false;
    OdGeVector3d normal = polyline.normal();
    if (!(normal.length() > 0.0))
        normal = OdGeVector3d(0.0, 0.0, 1.0);
    // The sums were made in the polyline's own plane, so the result is given the elevation there
    // and then turned into world coordinates.
    centre = OdGeMatrix3d::planeToWorld(normal) * OdGePoint3d(mx / area, my / area, polyline.elevation());
    return true;
}

// Where the two curves cross as seen along the view direction, within
// their ends: both laid flat onto the plane across the view, crossed
// there, and each crossing taken back along the view onto the first
// curve. Lines, arcs and circles (a polyline's segments are taken one by
// one by apparentCrossingsOfPieces).
void apparentCrossings(const OdDbEntity* first, const OdDbEntity* second, const OdGeVector3d& n,
                       OdArray<OdGePoint3d>& points);

// A polyline as its segments (lines and arcs; null where a segment makes
// none), any other curve as itself.
std::vector<OdDbEntityPtr> curvePieces(const OdDbEntity* entity)
{
    auto* object = const_cast<OdDbEntity*>(entity);
    if (!OdDbPolyline::cast(object) && !OdDb2dPolyline::cast(object))
        return {OdDbEntityPtr(object)};
    std::vector<OdDbEntityPtr> pieces;
    OdArray<KrCurvesHelper::GePolylineSegment3d> segments;
    // A polyline that cannot be taken apart gives an empty list, so the callers find no crossing
    // and no path on it.
    if (KrCurvesHelper::ExplodePolylineToGeCurves(entity, segments) != eOk)
        return pieces;
    for (const KrCurvesHelper::GePolylineSegment3d& segment : segments) {
        OdDbEntityPtr piece;
        if (segment.type == 1)
            piece = OdRxObjectImpl<OdDbLine>::createObject();
        else
            piece = OdRxObjectImpl<OdDbArc>::createObject();
        const OdGeEntity3d& curve = segment.type == 1 ? static_cast<const OdGeEntity3d&>(segment.line)
                                                        : static_cast<const OdGeEntity3d&>(segment.arc);
        // A segment that makes no curve stays as a gap, so that the pieces
        // keep the segments' numbers.
        pieces.push_back(KrCurvesHelper::ConvertToDbObject(curve, piece.get()) == eOk ? piece : OdDbEntityPtr());
    }
    return pieces;
}

// The apparent crossings of two curves, polylines segment by segment.
void apparentCrossingsOfPieces(const OdDbEntity* first, const OdDbEntity* second, const OdGeVector3d& n,
                               OdArray<OdGePoint3d>& points)
{
    // Tests the pieces of one curve against the pieces of the other, so polylines of 10 and 20
    // segments make up to 200 tests. Gaps in the lists are passed over.
    for (const OdDbEntityPtr& a : curvePieces(first))
        for (const OdDbEntityPtr& b : curvePieces(second))
            if (a && b)
                apparentCrossings(a.get(), b.get(), n, points);
}

void apparentCrossings(const OdDbEntity* first, const OdDbEntity* second, const OdGeVector3d& n,
                       OdArray<OdGePoint3d>& points)
{
    // Both curves are laid onto the same plane through the origin. This is what lets curves at
    // different heights, which only seem to cross in the view, meet in the intersection test.
    const OdGePlane plane(OdGePoint3d(), n);
    const OdDbEntityPtr flatFirst = KrIntersect::ProjectCurveOntoPlane(first, plane);
    const OdDbEntityPtr flatSecond = KrIntersect::ProjectCurveOntoPlane(second, plane);
    if (!flatFirst || !flatSecond)
        return;
    OdArray<OdGePoint3d> flat;
    if (KrIntersect::intersectCurveCurve(flatFirst.get(), flatSecond.get(), KrIntersect::kExtendNone,
                                         KrIntersect::kExtendNone, nullptr, &flat, nullptr, OdGeContext::gTol, true,
                                         true, false) <= 0)
        return;
    auto* object = const_cast<OdDbEntity*>(first);
    for (const OdGePoint3d& p : flat) {
        if (const OdDbLine* line = OdDbLine::cast(object)) {
            // The point of the line that the sight line through p meets.
            const OdGePoint3d a = line->startPoint();
            const OdGeVector3d d = across(line->endPoint() - a, n);
            const double len2 = d.dotProduct(d);
            // A first line seen end-on is only a point in the view, so the place of the crossing
            // along it cannot be told.
            if (!(len2 > 0.0))
                continue;
            // The flat crossing and the wanted point differ only along the view, so the ratio on
            // the seen line also holds on the line in space.
            const double t = across(p - a, n).dotProduct(d) / len2;
            points.push_back(a + (line->endPoint() - a) * t);
        } else {
            OdGePoint3d centre;
            OdGeVector3d normal;
            if (const OdDbArc* arc = OdDbArc::cast(object)) {
                centre = arc->center();
                normal = arc->normal();
            } else if (const OdDbCircle* circle = OdDbCircle::cast(object)) {
                centre = circle->center();
                normal = circle->normal();
            } else {
                continue;
            }
            // Slides the crossing along the sight line back into the curve's plane. In plan view,
            // a circle at height 10 crossed by a line at height 0 gives points at height 10 when
            // the circle is the first curve.
            points.push_back(pickInPlane(p, centre, normal.normal(), n));
        }
    }
}

} // namespace

int KrCurvesHelper::OsnapModeBit(int mode)
{
    // Mode 1 is the value 1, mode 4 is 8 and mode 14 is 8192. Other numbers give 0, which matches
    // no setting when it is tested against osmode.
    return mode >= 1 && mode <= 14 ? 1 << (mode - 1) : 0;
}

// Appends to points without clearing it. A known type that has no point for the mode still returns
// eOk with nothing added; a null entity, a type not handled here or a polyline that cannot be
// taken apart returns eNotApplicable.
OdResult KrCurvesHelper::GetOsnapPoints(const OdDbEntity* entity, int mode, const OdGePoint3d& pick,
                                        const OdGePoint3d& last, const OdGeVector3d& viewDirection,
                                        OdArray<OdGePoint3d>& points)
{
    if (!entity)
        return eNotApplicable;
    auto* object = const_cast<OdDbEntity*>(entity);
    const OdGeVector3d n = unitDirection(viewDirection);
    // Marks where this call's points begin, so that the check at the end leaves the caller's
    // earlier points alone. That check runs backwards because a removal shifts the points behind
    // it.
    const unsigned before = points.length();
    OdResult result = eOk;
    if (const OdDbLine* line = OdDbLine::cast(object)) {
        lineSnaps(line->startPoint(), line->endPoint(), mode, pick, last, n, points);
    } else if (const OdDbArc* arc = OdDbArc::cast(object)) {
        OdGeCircArc3d curve;
        if (KrCurvesHelper::ConvertToGeCurve(*arc, curve))
            arcSnaps(curve, mode, pick, last, n, points);
    } else if (const OdDbCircle* circle = OdDbCircle::cast(object)) {
        OdGeCircArc3d curve;
        if (KrCurvesHelper::ConvertToGeCurve(*circle, curve))
            arcSnaps(curve, mode, pick, last, n, points);
    } else if (const OdDbEllipse* ellipse = OdDbEllipse::cast(object)) {
        OdGeEllipArc3d curve;
        if (KrCurvesHelper::ConvertToGeCurve(*ellipse, curve))
            ellipseSnaps(curve, mode, pick, last, n, points);
    } else if (OdDbPolyline::cast(object) || OdDb2dPolyline::cast(object)) {
        // The centroid belongs to the outline as a whole, so this mode is dealt with before the
        // polyline is split into segments.
        if (mode == KrCurvesHelper::kOsModeGeomCen) {
            if (const OdDbPolyline* polyline = OdDbPolyline::cast(object)) {
                OdGePoint3d centre;
                if (polylineCentroid(*polyline, centre))
                    points.push_back(centre);
            }
            return eOk;
        }
        OdArray<GePolylineSegment3d> segments;
        if (KrCurvesHelper::ExplodePolylineToGeCurves(entity, segments) != eOk)
            return eNotApplicable;
        // Collected apart from the caller's list, because in near mode the segments each offer a
        // point of their own and only one of them may be passed on.
        OdArray<OdGePoint3d> all;
        for (const GePolylineSegment3d& segment : segments) {
            if (segment.type == 1)
                lineSnaps(segment.line.startPoint(), segment.line.endPoint(), mode, pick, last, n, all);
            else
                arcSnaps(segment.arc, mode, pick, last, n, all);
        }
        if (mode == kOsModeNear && !all.isEmpty()) {
            // The nearest of the segments' nearest points.
            const OdGePoint3d* best = &all[0];
            for (const OdGePoint3d& p : all)
                if (screenDistance(p, pick, n) < screenDistance(*best, pick, n))
                    best = &p;
            points.push_back(*best);
        } else {
            for (const OdGePoint3d& p : all)
                points.push_back(p);
        }
    } else if (const OdDbPoint* point = OdDbPoint::cast(object)) {
        if (mode == kOsModeNode)
            points.push_back(point->position());
    } else if (const OdDbText* text = OdDbText::cast(object)) {
        if (mode == kOsModeIns) {
            // Left-aligned on the base line, aligned and fitted text start
            // at the insertion point; other justifications at the
            // alignment point.
            const int h = text->horizontalMode(), v = text->verticalMode();
            const bool atPosition = (h == 0 && v == 0) || (v == 0 && (h == 3 || h == 5));
            points.push_back(atPosition ? text->position() : text->alignmentPoint());
        }
    } else if (const OdDbMText* mtext = OdDbMText::cast(object)) {
        if (mode == kOsModeIns)
            points.push_back(mtext->location());
    } else if (const OdDbBlockReference* reference = OdDbBlockReference::cast(object)) {
        if (mode == kOsModeIns)
            points.push_back(reference->position());
    } else {
        result = eNotApplicable;
    }
    // Nothing that is not a number leaves here.
    for (unsigned i = points.length(); i > before; --i)
        if (!finitePoint(points[i - 1]))
            points.removeAt(i - 1);
    return result;
}

// The point and mode are written only when something is found. The aperture limits the tracking
// paths alone; snap points of the given entities count at any distance, so the caller chooses the
// entities by what is near the cursor.
bool KrCurvesHelper::FindOsnapPoint(const std::vector<OdDbObjectId>& entities, int osmode, const OdGePoint3d& pick,
                                    const OdGePoint3d* last, const OdGeVector3d& viewDirection, OdGePoint3d& point,
                                    int& mode, const std::vector<AcquiredCurve>* acquired, double aperture)
{
    // This bit is the next above mode 14's 8192; while it is set, nothing is snapped whatever the
    // other bits say.
    if ((osmode & 16384) != 0)
        return false;
    const OdGeVector3d n = unitDirection(viewDirection);
    std::vector<OdDbEntityPtr> opened;
    for (const OdDbObjectId& id : entities) {
        const OdDbObjectPtr object = id.openObject();
        if (OdDbEntity* entity = object.isNull() ? nullptr : OdDbEntity::cast(object.get()))
            opened.emplace_back(entity);
    }
    double best = std::numeric_limits<double>::max();
    bool found = false;
    const auto consider = [&](const OdArray<OdGePoint3d>& candidates, int candidateMode) {
        for (const OdGePoint3d& p : candidates) {
            const double d = screenDistance(p, pick, n);
            // The comparison is strict, so at equal distance the earlier candidate stays. As the
            // modes are tried in rising order, an end point wins over a later mode's point at the
            // same spot.
            if (d < best) {
                best = d;
                point = p;
                mode = candidateMode;
                found = true;
            }
        }
    };
    for (int m = kOsModeEnd; m <= kOsModeApint; ++m) {
        if ((osmode & OsnapModeBit(m)) == 0)
            continue;
        if (m == kOsModeApint) {
            // With j starting after i a pair is tested once and no curve against itself: three
            // entities make three pairs. The resulting points lie on the entity that comes first
            // in the list.
            for (size_t i = 0; i < opened.size(); ++i)
                for (size_t j = i + 1; j < opened.size(); ++j) {
                    OdArray<OdGePoint3d> crossings;
                    apparentCrossingsOfPieces(opened[i].get(), opened[j].get(), n, crossings);
                    consider(crossings, m);
                }
            continue;
        }
        if (m == kOsModeIntersec) {
            for (size_t i = 0; i < opened.size(); ++i)
                for (size_t j = i + 1; j < opened.size(); ++j) {
                    OdArray<OdGePoint3d> crossings;
                    if (KrIntersect::intersectCurveCurve(opened[i].get(), opened[j].get(), KrIntersect::kExtendNone,
                                                         KrIntersect::kExtendNone, nullptr, &crossings, nullptr,
                                                         OdGeContext::gTol, true, true, false) > 0)
                        consider(crossings, m);
                }
            continue;
        }
        // Both need a point to draw from. Without this test the call below would hand over the
        // pick in its place and find feet and tangents that belong to no drawn line.
        if ((m == kOsModePerp || m == kOsModeTan) && !last)
            continue;
        for (const OdDbEntityPtr& entity : opened) {
            OdArray<OdGePoint3d> candidates;
            GetOsnapPoints(entity.get(), m, pick, last ? *last : pick, n, candidates);
            consider(candidates, m);
        }
    }
    // Extension and parallel: the paths of the acquired curves, where the
    // entities under the cursor give no snap point of their own.
    if (!found && acquired && !acquired->empty() &&
        (osmode & (OsnapModeBit(kOsModeExtension) | OsnapModeBit(kOsModeParallel))) != 0) {
        OdGePoint3d tracked;
        TrackingCurve first, second;
        if (FindTrackingPoint(*acquired, osmode, pick, last, n, aperture, tracked, first, &second)) {
            OdArray<OdGePoint3d> candidates;
            candidates.push_back(tracked);
            // Nothing was found before, so best still has its starting value and the tracked point
            // is accepted; FindTrackingPoint has already held it to the aperture. The mode
            // reported is that of the first path, even where the point is a crossing with a second
            // one.
            consider(candidates, first.snapMode);
        }
    }
    return found;
}

// Finds the point of one curve's tracking path for the cursor. The outputs count only when it
// returns true; origin and direction describe the path's line and are meant for straight paths
// alone. A parallel path also needs a base point.
bool KrCurvesHelper::TrackingPathPoint(const OdDbEntity* entity, int mode, const OdGePoint3d& cursor,
                                       const OdGePoint3d* base, const OdGeVector3d& viewDirection,
                                       OdGePoint3d& point, OdGePoint3d& from, bool& straight, OdGePoint3d& origin,
                                       OdGeVector3d& direction, int segment)
{
    if (!entity)
        return false;
    auto* object = const_cast<OdDbEntity*>(entity);
    const OdGeVector3d n = unitDirection(viewDirection);
    if (OdDbPolyline::cast(object) || OdDb2dPolyline::cast(object)) {
        // A segment as a line or arc of its own; without one the segment
        // whose path passes nearest the cursor.
        const std::vector<OdDbEntityPtr> pieces = curvePieces(entity);
        bool found = false;
        double best = 0.0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // A segment below 0 means any. Otherwise it is an index into curvePieces, whose gaps
            // keep the numbers in step with the polyline's segments.
            if ((segment >= 0 && int(i) != segment) || !pieces[i])
                continue;
            OdGePoint3d p, f, o;
            OdGeVector3d d;
            bool s = false;
            // The call goes one level deep only, since the pieces are lines and arcs. Results go
            // to local variables first, so that a farther segment does not overwrite the best one.
            if (!TrackingPathPoint(pieces[i].get(), mode, cursor, base, n, p, f, s, o, d))
                continue;
            const double distance = screenDistance(p, cursor, n);
            if (found && !(distance < best))
                continue;
            found = true;
            best = distance;
            point = p;
            from = f;
            straight = s;
            origin = o;
            direction = d;
        }
        return found;
    }
    if (const OdDbLine* line = OdDbLine::cast(object)) {
        const OdGePoint3d a = line->startPoint();
        const OdGeVector3d d = line->endPoint() - a;
        const OdGeVector3d seen = across(d, n);
        const double len2 = seen.dotProduct(seen);
        // A line seen end-on shows no direction to follow, and dividing by its seen length would
        // fail.
        if (!(len2 > 1e-24) || !std::isfinite(len2))
            return false;
        if (mode == kOsModeExtension) {
            // For a line from (0, 0) to (10, 0), a cursor at (15, 1) gives t = 1.5, the point (15,
            // 0) and the end (10, 0) as the start of the path. A cursor at (5, 1) gives t = 0.5,
            // which is beside the line.
            const double t = across(cursor - a, n).dotProduct(seen) / len2;
            if (t >= -1e-9 && t <= 1.0 + 1e-9)
                return false; // beside the line itself: no extension
            origin = a;
            point = a + d * t;
            from = t < 0.0 ? a : a + d;
        } else if (mode == kOsModeParallel && base) {
            // The same ratio as for the extension, but counted from the base point. It has no
            // bounds, so the path runs both ways from there.
            const double t = across(cursor - *base, n).dotProduct(seen) / len2;
            origin = *base;
            point = *base + d * t;
            from = *base;
        } else {
            return false;
        }
        straight = true;
        direction = d;
        return finitePoint(point);
    }
    // Only a line has a direction to be parallel to; arcs and ellipses go on with the extension
    // alone.
    if (mode != kOsModeExtension)
        return false;
    if (const OdDbEllipse* ellipse = OdDbEllipse::cast(object)) {
        // The ellipse off the elliptical arc's sweep: its point nearest the
        // cursor (one of the feet of the perpendiculars from the cursor
        // laid into its plane), unless that lies on the arc itself.
        OdGeEllipArc3d curve;
        if (!KrCurvesHelper::ConvertToGeCurve(*ellipse, curve))
            return false;
        const double start = curve.startAng(), end = curve.endAng();
        const double a = curve.majorRadius(), b = curve.minorRadius();
        if (end - start >= kTwoPi - kAngleTol || !(a > 0.0 && b > 0.0))
            return false;
        const OdGeVector3d normal = curve.majorAxis().crossProduct(curve.minorAxis());
        const OdGePoint3d inPlane = pickInPlane(cursor, curve.center(), normal.normal(), n);
        const OdGeVector3d v = inPlane - curve.center();
        const std::vector<double> feet = ellipseFeet(a, b, v.dotProduct(curve.majorAxis()), v.dotProduct(curve.minorAxis()));
        if (feet.empty())
            return false;
        double nearest = feet.front();
        // The feet include farthest points as well as the nearest, so the distances decide. They
        // can be measured in space, because the cursor has been moved into the ellipse's plane.
        for (const double t : feet)
            if (curve.evalPoint(t).distanceTo(inPlane) < curve.evalPoint(nearest).distanceTo(inPlane))
                nearest = t;
        if (angleOnSweep(nearest, start, end))
            return false; // beside the arc itself
        straight = false;
        point = curve.evalPoint(nearest);
        const OdGePoint3d s = curve.evalPoint(start), e = curve.evalPoint(end);
        from = s.distanceTo(point) <= e.distanceTo(point) ? s : e;
        return finitePoint(point);
    }
    const OdDbArc* arc = OdDbArc::cast(object);
    OdGeCircArc3d curve;
    if (!arc || !KrCurvesHelper::ConvertToGeCurve(*arc, curve))
        return false;
    const double start = curve.startAng(), end = curve.endAng();
    double angle = 0.0;
    // The angle must be computed before it is tested against the sweep. For an arc from 0 to 90
    // degrees, a cursor at 100 degrees gives the circle's point at 100 degrees and a path that
    // starts from the arc's end at 90.
    if (end - start >= kTwoPi - kAngleTol ||
        !angleInArcPlane(curve, pickInPlane(cursor, curve.center(), curve.normal(), n), angle) ||
        angleOnSweep(angle, start, end))
        return false;
    straight = false;
    point = curve.evalPoint(angle);
    const OdGePoint3d s = curve.evalPoint(start), e = curve.evalPoint(end);
    from = s.distanceTo(point) <= e.distanceTo(point) ? s : e;
    return finitePoint(point);
}

bool KrCurvesHelper::FindTrackingPoint(const std::vector<OdDbObjectId>& acquired, int osmode,
                                       const OdGePoint3d& cursor, const OdGePoint3d* base,
                                       const OdGeVector3d& viewDirection, double aperture, OdGePoint3d& point,
                                       TrackingCurve& first, TrackingCurve* second)
{
    // Wraps bare ids as acquired curves, leaving the segment at its default, and then shares the
    // search below.
    std::vector<AcquiredCurve> curves;
    for (const OdDbObjectId& id : acquired) {
        AcquiredCurve curve;
        curve.id = id;
        curves.push_back(curve);
    }
    return FindTrackingPoint(curves, osmode, cursor, base, viewDirection, aperture, point, first, second);
}

bool KrCurvesHelper::FindTrackingPoint(const std::vector<AcquiredCurve>& acquired, int osmode,
                                       const OdGePoint3d& cursor, const OdGePoint3d* base,
                                       const OdGeVector3d& viewDirection, double aperture, OdGePoint3d& point,
                                       TrackingCurve& first, TrackingCurve* second)
{
    if ((osmode & 16384) != 0)
        return false;
    // Reset before the search, so that a curve left over from an earlier call is not taken for a
    // crossing when only one path is found.
    if (second)
        *second = TrackingCurve();
    const OdGeVector3d n = unitDirection(viewDirection);
    // One path that passes near enough to the cursor. Origin and direction are kept because the
    // search for crossings needs the whole line, not only its point nearest the cursor.
    struct Path
    {
        TrackingCurve curve;
        OdGePoint3d point;
        bool straight = false;
        OdGePoint3d origin;
        OdGeVector3d direction;
        double distance = 0.0;
    };
    std::vector<Path> paths;
    for (const AcquiredCurve& curve : acquired) {
        const OdDbObjectId& id = curve.id;
        OdDbObjectPtr object;
        const OdDbEntity* entity = id.openObject(object) == eOk && !object.isNull() ? OdDbEntity::cast(object.get())
                                                                                   : nullptr;
        if (!entity)
            continue; // erased meanwhile
        // One acquired line can give two paths, its own extension and the parallel through the
        // base point.
        for (const int mode : {kOsModeExtension, kOsModeParallel}) {
            if ((osmode & OsnapModeBit(mode)) == 0)
                continue;
            Path path;
            if (!TrackingPathPoint(entity, mode, cursor, base, n, path.point, path.curve.snapPoint, path.straight,
                                   path.origin, path.direction, curve.segment))
                continue;
            path.distance = screenDistance(path.point, cursor, n);
            if (path.distance > aperture)
                continue;
            path.curve.id = id;
            path.curve.snapMode = mode;
            path.curve.segment = curve.segment;
            paths.push_back(path);
        }
    }
    if (paths.empty())
        return false;
    size_t best = 0;
    // At equal distance the curve that comes first in the acquired list stays the first path.
    for (size_t i = 1; i < paths.size(); ++i)
        if (paths[i].distance < paths[best].distance)
            best = i;
    first = paths[best].curve;
    point = paths[best].point;
    if (!second || !paths[best].straight)
        return true;
    // Where two straight paths cross as the view shows them, the point on
    // the first: the nearest such crossing within the aperture.
    const Path& a = paths[best];
    double nearest = aperture;
    for (const Path& b : paths) {
        // Leaves out the best path itself and the other path of the same curve. The segment is
        // compared as well, so that the extensions of two segments of one polyline can cross.
        if (!b.straight || (b.curve.id == a.curve.id && b.curve.segment == a.curve.segment))
            continue;
        const OdGeVector3d u1 = across(a.direction, n), u2 = across(b.direction, n);
        const double denominator = u1.crossProduct(u2).dotProduct(n);
        // The cross product is the two seen lengths times the sine of the angle between them.
        // Comparing it with the lengths makes this a test of the angle alone, whatever the lines'
        // sizes.
        if (std::fabs(denominator) <= 1e-12 * u1.length() * u2.length())
            continue; // parallel paths never cross
        // In plan view, with the first path from (0, 0) along (10, 0) and the second from (5, -5)
        // along (0, 10), the denominator is 100, the other product is 50, and s = 0.5 gives the
        // crossing (5, 0). In space the second path may pass above or below that point.
        const double s = across(b.origin - a.origin, n).crossProduct(u2).dotProduct(n) / denominator;
        const OdGePoint3d crossing = a.origin + a.direction * s;
        const double d = screenDistance(crossing, cursor, n);
        // The limit starts at the aperture and shrinks with each crossing accepted. If none is
        // within reach, point keeps the best path's own point and second stays reset.
        if (!finitePoint(crossing) || d > nearest)
            continue;
        nearest = d;
        point = crossing;
        *second = b.curve;
    }
    return true;
}

// Decides whether a curve can be acquired for tracking and where its marker goes, the point on it
// nearest the cursor. For a polyline, segment receives the number that TrackingPathPoint expects
// later; for a single curve it stays -1.
bool KrCurvesHelper::AcquireTrackingCurve(const OdDbEntity* entity, const OdGePoint3d& cursor,
                                          const OdGeVector3d& viewDirection, int& segment, OdGePoint3d& marker)
{
    segment = -1;
    if (!entity)
        return false;
    auto* object = const_cast<OdDbEntity*>(entity);
    const OdGeVector3d n = unitDirection(viewDirection);
    const auto nearestOn = [&](const OdDbEntity* curve, OdGePoint3d& at) {
        OdArray<OdGePoint3d> nearest;
        // The cursor also fills the place of the last point, which the near mode does not read.
        GetOsnapPoints(curve, kOsModeNear, cursor, cursor, n, nearest);
        if (nearest.isEmpty())
            return false;
        at = nearest[0];
        return true;
    };
    if (OdDbPolyline::cast(object) || OdDb2dPolyline::cast(object)) {
        const std::vector<OdDbEntityPtr> pieces = curvePieces(entity);
        double best = 0.0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            OdGePoint3d at;
            if (!pieces[i] || !nearestOn(pieces[i].get(), at))
                continue;
            const double distance = screenDistance(at, cursor, n);
            // The segment doubles as the mark that something was found: while it is -1, the first
            // piece with a point is taken without looking at best. At equal distance the lower
            // number stays.
            if (segment >= 0 && !(distance < best))
                continue;
            segment = int(i);
            best = distance;
            marker = at;
        }
        return segment >= 0;
    }
    if (OdDbLine::cast(object) || OdDbArc::cast(object))
        return nearestOn(entity, marker);
    if (const OdDbEllipse* ellipse = OdDbEllipse::cast(object)) {
        // A whole ellipse has no extension.
        OdGeEllipArc3d curve;
        if (!KrCurvesHelper::ConvertToGeCurve(*ellipse, curve) || curve.endAng() - curve.startAng() >= kTwoPi - kAngleTol)
            return false;
        return nearestOn(entity, marker);
    }
    // Whatever else the entity is, no path is followed from it, and the marker is left as it was.
    return false;
}
