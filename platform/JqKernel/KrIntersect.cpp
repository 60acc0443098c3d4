/*
 * Finds the points where two drawing curves meet, writes geometry curves back into entities, and
 * answers 2D questions about segments and polygons. For an intersection, both entities are broken
 * into lines, arcs and elliptical arcs, widened where extension is asked; pairs of pieces go to a
 * routine for their kinds, and the collected hits are then filtered by tangency, box and
 * duplicates. The 3D part works with the caller's distance tolerance, rescaled to a line parameter
 * or an angle where needed. The 2D tests at the end are independent of it and compare without a
 * tolerance.
 */
#include "KrIntersect.h"
#include "KrCurvesHelper.h"
#include "OdDbPolylines.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace krintersect_detail {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double dot(const OdGeVector3d& a, const OdGeVector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

OdGeVector3d scaled(const OdGeVector3d& v, double t)
{
    return {v.x * t, v.y * t, v.z * t};
}

bool finitePoint(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// One piece of a curve: a line p + t d (t in [t0, t1], either end may be
// without end), a circular arc (angles in [a0, a1] from its reference
// vector) or an elliptical arc (parameters in [a0, a1]).
struct Piece
{
    enum Kind
    {
        kLine,
        kArc,
        kEllipse,
    } kind = kLine;
    OdGePoint3d p;
    OdGeVector3d d;
    // For a segment d is the full vector from start to end, so 0 to 1 covers it. For a ray d is a
    // unit vector and t is a distance.
    double t0 = 0.0, t1 = 1.0;
    OdGeCircArc3d arc;
    OdGeEllipArc3d ellipse;
    // Kept apart from the angles inside arc and ellipse, so that extending a piece changes only
    // these two numbers and leaves the geometry as it was.
    double a0 = 0.0, a1 = 0.0;
};

// A point found on a piece, with whether it is a touching point.
struct Hit
{
    OdGePoint3d point;
    // Hits with this flag are dropped at the end of intersectCurveCurve unless the caller asked
    // for tangents.
    bool tangent = false;
};

// The tolerance is a length while t counts in lengths of d, hence the division: with d 10 long and
// a tolerance of 0.01 the slack is 0.001. Infinite ends pass the comparison by themselves. The
// direction must not have zero length.
bool lineRangeHolds(const Piece& line, double t, double tol)
{
    const double slack = tol / line.d.length();
    return t >= line.t0 - slack && t <= line.t1 + slack;
}

// The angle of the point about the arc's centre, from its reference
// vector, counter-clockwise about its normal.
double angleOn(const OdGePoint3d& center, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
               const OdGePoint3d& q)
{
    const OdGeVector3d v = q - center;
    return std::atan2(dot(v, yAxis), dot(v, xAxis));
}

// Tells whether an angle lies in the sweep from a0 to a1, whatever full turns separate them. For
// a0 = 6.0, a1 = 7.0 and an angle of 0.2, the difference -5.8 becomes about 0.48 after adding a
// turn, which is within the sweep of 1.0.
bool angleRangeHolds(double angle, double a0, double a1, double angularTol)
{
    if (a1 - a0 >= kTwoPi - angularTol)
        return true;
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn to
    // land in the range from 0 to two pi.
    double a = std::fmod(angle - a0, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    // An angle just short of a0 has wrapped to nearly a full turn; the second test lets it in as
    // being within tolerance of the start.
    return a <= (a1 - a0) + angularTol || a >= kTwoPi - angularTol;
}

// Checks the angle only, not the distance from the centre, so callers must pass points already
// known to lie on the circle. Dividing the tolerance by the radius turns a length along the arc
// into an angle.
bool onArc(const Piece& piece, const OdGePoint3d& q, double tol)
{
    const OdGeCircArc3d& arc = piece.arc;
    const OdGeVector3d y = odgeCross(arc.normal(), arc.refVec());
    const double angle = angleOn(arc.center(), arc.refVec(), y, q);
    return angleRangeHolds(angle, piece.a0, piece.a1, tol / arc.radius());
}

// Line with line: the closest points of the two lines when they lie
// within the tolerance. Parallel lines add nothing.
void lineLine(const Piece& l1, const Piece& l2, double tol, std::vector<Hit>& hits)
{
    const OdGeVector3d w = l1.p - l2.p;
    const double a = dot(l1.d, l1.d), b = dot(l1.d, l2.d), c = dot(l2.d, l2.d);
    const double d = dot(l1.d, w), e = dot(l2.d, w);
    // Equals the squared lengths of both directions times the squared sine of the angle between
    // them. Comparing it with a * c makes the parallel test independent of the lengths; it also
    // protects the divisions below. Overlapping collinear segments end here too, without a hit.
    const double denominator = a * c - b * b;
    if (denominator <= 1e-12 * a * c)
        return;
    // s and t are the parameters of the closest points. For a line from (0,0,0) along (10,0,0) and
    // one from (5,-5,0) along (0,10,0), a = c = 100, b = 0, d = -50 and e = 50, so both are 0.5
    // and both points are (5,0,0).
    const double s = (b * e - c * d) / denominator;
    const double t = (a * e - b * d) / denominator;
    const OdGePoint3d q1 = l1.p + scaled(l1.d, s), q2 = l2.p + scaled(l2.d, t);
    if (q1.distanceTo(q2) > tol || !lineRangeHolds(l1, s, tol) || !lineRangeHolds(l2, t, tol))
        return;
    // The midpoint treats both lines alike when they pass each other with a small gap.
    hits.push_back({q1 + scaled(q2 - q1, 0.5), false});
}

// Line with a circle of the centre, radius and axes: in the circle's
// plane a quadratic; across it the one point where the line meets it.
void lineCircle(const Piece& line, const OdGePoint3d& center, const OdGeVector3d& normal, double radius,
                double tol, std::vector<OdGePoint3d>& points, std::vector<bool>& touching)
{
    const double along = dot(line.d, normal);
    const double length = line.d.length();
    // With a unit normal, along / length is the sine of the angle between line and plane. Below
    // the limit the line counts as parallel to the plane, since the division by along would give a
    // useless parameter.
    if (std::fabs(along) > 1e-12 * length) {
        const double t = dot(center - line.p, normal) / along;
        const OdGePoint3d q = line.p + scaled(line.d, t);
        if (std::fabs(q.distanceTo(center) - radius) <= tol && lineRangeHolds(line, t, tol)) {
            points.push_back(q);
            touching.push_back(false);
        }
        return;
    }
    // The line runs parallel to the circle's plane; farther off than the tolerance it cannot meet
    // the circle.
    if (std::fabs(dot(line.p - center, normal)) > tol)
        return;
    // The foot of the centre on the line, and the half chord.
    const double tFoot = dot(center - line.p, line.d) / (length * length);
    const OdGePoint3d foot = line.p + scaled(line.d, tFoot);
    const double h = foot.distanceTo(center);
    if (h > radius + tol)
        return;
    // Near the radius the two crossings merge into one touching point at the foot, which may lie
    // off the circle by up to the tolerance. Taking this case out first also keeps the root below
    // real, because h is then smaller than the radius.
    if (std::fabs(h - radius) <= tol) {
        if (lineRangeHolds(line, tFoot, tol)) {
            points.push_back(foot);
            touching.push_back(true);
        }
        return;
    }
    // Half the chord, divided by the length of d to become a step in t. With radius 5, h = 3 and d
    // of length 2, the half chord is 4 and the step is 2.
    const double half = std::sqrt(radius * radius - h * h) / length;
    // The ends are tested one by one, so a segment that stops inside the circle yields a single
    // point.
    for (double t : {tFoot - half, tFoot + half})
        if (lineRangeHolds(line, t, tol)) {
            points.push_back(line.p + scaled(line.d, t));
            touching.push_back(false);
        }
}

void lineArc(const Piece& line, const Piece& arcPiece, double tol, std::vector<Hit>& hits)
{
    // lineCircle has already applied the line's range and the distance to the circle, which leaves
    // only the arc's sweep to check.
    const OdGeCircArc3d& arc = arcPiece.arc;
    std::vector<OdGePoint3d> points;
    std::vector<bool> touching;
    lineCircle(line, arc.center(), arc.normal(), arc.radius(), tol, points, touching);
    for (size_t i = 0; i < points.size(); ++i)
        if (onArc(arcPiece, points[i], tol))
            hits.push_back({points[i], touching[i]});
}

// Line with an elliptical arc: in the ellipse's frame the line is
// x = px + t dx, y = py + t dy and (x/a)^2 + (y/b)^2 = 1.
void lineEllipse(const Piece& line, const Piece& ellipsePiece, double tol, std::vector<Hit>& hits)
{
    const OdGeEllipArc3d& el = ellipsePiece.ellipse;
    const OdGeVector3d u = el.majorAxis(), v = el.minorAxis(), n = odgeNormalized(odgeCross(u, v));
    const double a = el.majorRadius(), b = el.minorRadius();
    // Written as a negated comparison so that NaN radii are turned away together with zero and
    // negative ones.
    if (!(a > 0.0) || !(b > 0.0))
        return;
    // Gives the ellipse's parameter, not the plain angle, by dividing each coordinate by its
    // radius. With radii 2 and 1 the point (1.414, 0.707) has the parameter pi / 4, though its
    // angle is smaller.
    const auto paramOf = [&](const OdGePoint3d& q) {
        const OdGeVector3d w = q - el.center();
        return std::atan2(dot(w, v) / b, dot(w, u) / a);
    };
    // Last gate for a candidate. A parameter exists even for a point off the ellipse, so the curve
    // is evaluated there and must come back within the tolerance of q. Dividing by the smaller
    // radius makes the parameter slack worth at least the tolerance along the curve.
    const auto accept = [&](const OdGePoint3d& q, double t, bool tangent) {
        const double param = paramOf(q);
        if (el.evalPoint(param).distanceTo(q) > tol || !lineRangeHolds(line, t, tol) ||
            !angleRangeHolds(param, ellipsePiece.a0, ellipsePiece.a1, tol / b))
            return;
        hits.push_back({q, tangent});
    };
    const double along = dot(line.d, n);
    const double length = line.d.length();
    // A line that crosses the plane has one point in it, and accept decides whether that point is
    // on the arc.
    if (std::fabs(along) > 1e-12 * length) {
        const double t = dot(el.center() - line.p, n) / along;
        accept(line.p + scaled(line.d, t), t, false);
        return;
    }
    const OdGeVector3d w = line.p - el.center();
    if (std::fabs(dot(w, n)) > tol)
        return;
    // Dividing by the radii turns the ellipse into a unit circle, while t keeps its meaning on the
    // original line.
    const double px = dot(w, u) / a, py = dot(w, v) / b;
    const double dx = dot(line.d, u) / a, dy = dot(line.d, v) / b;
    // Coefficients of qa t^2 + qb t + qc = 0. With radii 2 and 1 and a line from (-3,0) along
    // (6,0), px = -1.5 and dx = 3, so qa = 9, qb = -9, qc = 1.25, the discriminant is 36 and t is
    // 1/6 and 5/6, that is x = -2 and x = 2.
    const double qa = dx * dx + dy * dy, qb = 2.0 * (px * dx + py * dy), qc = px * px + py * py - 1.0;
    const double discriminant = qb * qb - 4.0 * qa * qc;
    // A touching line has a double root; the tolerance is taken in the
    // scale of the smaller radius.
    const double tFoot = -qb / (2.0 * qa);
    const OdGePoint3d foot = line.p + scaled(line.d, tFoot);
    const double footParam = paramOf(foot);
    // The foot is the middle of the chord. When it lies practically on the ellipse, the two roots
    // are reported as one touching point, and a line that misses by less than the tolerance still
    // counts.
    const bool nearTouch = el.evalPoint(footParam).distanceTo(foot) <= tol;
    if (discriminant < 0.0 || nearTouch) {
        if (nearTouch)
            accept(foot, tFoot, true);
        return;
    }
    const double root = std::sqrt(discriminant);
    for (double t : {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)})
        accept(line.p + scaled(line.d, t), t, false);
}

// Two circular arcs: coplanar circles meet in up to two points; circles
// of planes that cross meet where the planes' common line meets both.
void arcArc(const Piece& p1, const Piece& p2, double tol, std::vector<Hit>& hits)
{
    const OdGeCircArc3d &c1 = p1.arc, &c2 = p2.arc;
    const OdGeVector3d n1 = c1.normal(), n2 = c2.normal();
    const OdGeVector3d cross = odgeCross(n1, n2);
    // For unit normals this length is the sine of the angle between the planes; close to zero the
    // planes are parallel and have no usable common line.
    if (cross.length() > 1e-12) {
        // The common line: through the point of both planes nearest the
        // first centre.
        const double h1 = dot(n1, c1.center() - OdGePoint3d()), h2 = dot(n2, c2.center() - OdGePoint3d());
        const double nn = dot(n1, n2);
        const double det = 1.0 - nn * nn;
        // Solves for the point k1 n1 + k2 n2 that satisfies both plane equations; among the points
        // of the common line it is the one nearest the origin. Planes z = 2 and x = 3 give nn = 0,
        // k1 = 2, k2 = 3 and the point (3,0,2).
        const double k1 = (h1 - h2 * nn) / det, k2 = (h2 - h1 * nn) / det;
        Piece line;
        line.p = OdGePoint3d() + (scaled(n1, k1) + scaled(n2, k2));
        line.d = odgeNormalized(cross);
        // The line is only a construction aid, so its range must not cut off any candidate.
        line.t0 = -kInfinity;
        line.t1 = kInfinity;
        std::vector<OdGePoint3d> points;
        std::vector<bool> touching;
        // The line lies in the first circle's plane, so this gives up to two points on that
        // circle. The loop then keeps those on the second circle and within both sweeps. The
        // touching flag tells how the line meets the first circle.
        lineCircle(line, c1.center(), n1, c1.radius(), tol, points, touching);
        for (size_t i = 0; i < points.size(); ++i)
            if (std::fabs(points[i].distanceTo(c2.center()) - c2.radius()) <= tol && onArc(p1, points[i], tol) &&
                onArc(p2, points[i], tol))
                hits.push_back({points[i], touching[i]});
        return;
    }
    // Parallel planes that are farther apart than the tolerance share no points.
    if (std::fabs(dot(c2.center() - c1.center(), n1)) > tol)
        return;
    const OdGeVector3d between = c2.center() - c1.center();
    const double d = between.length();
    const double r1 = c1.radius(), r2 = c2.radius();
    if (d <= tol)
        return; // concentric: no points, or the same circle
    // Either the circles are too far apart, or one lies inside the other without reaching it.
    if (d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol)
        return;
    // x points from the first centre to the second and y is perpendicular to it in the common
    // plane; the points below are built in this frame.
    const OdGeVector3d x = scaled(between, 1.0 / d);
    const OdGeVector3d y = odgeCross(n1, x);
    std::vector<Hit> found;
    if (std::fabs(d - (r1 + r2)) <= tol || std::fabs(d - std::fabs(r1 - r2)) <= tol) {
        // Signed distance from the first centre along x. Radii 5 and 3 at distance 8 give 5. Radii
        // 3 and 5 at distance 2 give -3, a touching point on the far side of the first centre.
        const double along = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
        found.push_back({c1.center() + scaled(x, along), true});
    } else {
        const double along = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
        // Half the common chord: two radii of 5 at distance 6 give along = 3 and h = 4. The lower
        // bound of zero keeps rounding from producing the root of a negative number.
        const double h = std::sqrt(std::max(0.0, r1 * r1 - along * along));
        found.push_back({c1.center() + (scaled(x, along) + scaled(y, h)), false});
        found.push_back({c1.center() + (scaled(x, along) + scaled(y, -h)), false});
    }
    for (const Hit& hit : found)
        if (onArc(p1, hit.point, tol) && onArc(p2, hit.point, tol))
            hits.push_back(hit);
}

// False for a pair that is not intersected here.
bool intersectPieces(const Piece& a, const Piece& b, double tol, std::vector<Hit>& hits)
{
    using K = Piece::Kind;
    // The line goes first in the mixed routines, so the arguments are swapped where needed. An
    // ellipse paired with an arc or another ellipse falls through to false; true means only that
    // the pair was handled, not that it met.
    if (a.kind == K::kLine && b.kind == K::kLine)
        lineLine(a, b, tol, hits);
    else if (a.kind == K::kLine && b.kind == K::kArc)
        lineArc(a, b, tol, hits);
    else if (a.kind == K::kArc && b.kind == K::kLine)
        lineArc(b, a, tol, hits);
    else if (a.kind == K::kArc && b.kind == K::kArc)
        arcArc(a, b, tol, hits);
    else if (a.kind == K::kLine && b.kind == K::kEllipse)
        lineEllipse(a, b, tol, hits);
    else if (a.kind == K::kEllipse && b.kind == K::kLine)
        lineEllipse(b, a, tol, hits);
    else
        return false;
    return true;
}

Piece linePiece(const OdGePoint3d& start, const OdGePoint3d& end)
{
    Piece piece;
    piece.p = start;
    piece.d = end - start;
    return piece;
}

// Takes over the arc's own sweep, whose angles count from its reference vector, as onArc expects.
Piece arcPiece(const OdGeCircArc3d& arc)
{
    Piece piece;
    piece.kind = Piece::kArc;
    piece.arc = arc;
    piece.a0 = arc.startAng();
    piece.a1 = arc.endAng();
    return piece;
}

OdGePoint3d pieceStart(const Piece& piece)
{
    switch (piece.kind) {
    case Piece::kLine: return piece.p + scaled(piece.d, piece.t0);
    case Piece::kArc: return piece.arc.evalPoint(piece.a0);
    case Piece::kEllipse: return piece.ellipse.evalPoint(piece.a0);
    }
    return piece.p;
}

OdGePoint3d pieceEnd(const Piece& piece)
{
    switch (piece.kind) {
    case Piece::kLine: return piece.p + scaled(piece.d, piece.t1);
    case Piece::kArc: return piece.arc.evalPoint(piece.a1);
    case Piece::kEllipse: return piece.ellipse.evalPoint(piece.a1);
    }
    return piece.p;
}

// Opens the piece beyond its start. An arc or ellipse is widened to a full turn that still ends at
// a1, so a sweep from 1 to 2 becomes 2 - two pi to 2. Doing extendEnd afterwards changes nothing
// more on such a piece.
void extendStart(Piece& piece)
{
    if (piece.kind == Piece::kLine)
        piece.t0 = -kInfinity;
    else
        piece.a0 = piece.a1 - kTwoPi;
}

void extendEnd(Piece& piece)
{
    if (piece.kind == Piece::kLine)
        piece.t1 = kInfinity;
    else
        piece.a1 = piece.a0 + kTwoPi;
}

// Whether a polyline is closed: by its flag, or by a last vertex that lies
// on its first.
bool polylineClosed(const OdDbEntity* entity, double tol)
{
    if (const auto* lw = OdDbPolyline::cast(const_cast<OdDbEntity*>(entity))) {
        const unsigned n = lw->numVerts();
        if (lw->isClosed())
            return true;
        // A single vertex would coincide with itself and pass for closed.
        if (n < 2)
            return false;
        OdGePoint2d first, last;
        lw->getPointAt(0, first);
        lw->getPointAt(n - 1, last);
        return std::hypot(last.x - first.x, last.y - first.y) <= tol;
    }
    const auto* polyline = OdDb2dPolyline::cast(const_cast<OdDbEntity*>(entity));
    if (!polyline)
        return false;
    if (polyline->isClosed())
        return true;
    const OdArray<OdDbObjectId>& ids = polyline->vertexIds();
    if (ids.length() < 2)
        return false;
    OdDbObjectPtr first, last;
    // A vertex that cannot be opened leaves the polyline counted as open.
    if (ids[0].openObject(first) != eOk || ids[ids.length() - 1].openObject(last) != eOk)
        return false;
    const auto* a = OdDbVertex::cast(first.get());
    const auto* b = OdDbVertex::cast(last.get());
    return a && b && a->position().distanceTo(b->position()) <= tol;
}

// The pieces of a curve, extended as asked. False for an entity that is
// not a curve of this routine or whose data makes none (a degenerate line
// has no pieces and is a curve without points).
bool piecesOf(const OdDbEntity* entity, KrIntersect::ExtendPoint extend, const OdGeTol& tol,
              std::vector<Piece>& pieces)
{
    if (!entity)
        return false;
    bool closed = false;
    if (const auto* line = OdDbLine::cast(const_cast<OdDbEntity*>(entity))) {
        if (line->startPoint().distanceTo(line->endPoint()) > tol.equalPoint())
            pieces.push_back(linePiece(line->startPoint(), line->endPoint()));
    } else if (const auto* ray = OdDbRay::cast(const_cast<OdDbEntity*>(entity))) {
        // The default t0 = 0 puts the start at the base point; only an xline also runs without end
        // backwards.
        Piece piece;
        piece.p = ray->basePoint();
        piece.d = ray->unitDir();
        piece.t1 = kInfinity;
        if (OdDbXline::cast(const_cast<OdDbEntity*>(entity)))
            piece.t0 = -kInfinity;
        pieces.push_back(piece);
    } else if (const auto* arc = OdDbArc::cast(const_cast<OdDbEntity*>(entity))) {
        // Arcs have to be matched before circles, because an arc entity also passes the cast to
        // OdDbCircle and would be treated as closed there.
        OdGeCircArc3d curve;
        if (!KrCurvesHelper::ConvertToGeCurve(*arc, curve))
            return false;
        // A zero radius yields no piece, since later steps divide by the radius.
        if (curve.radius() > 0.0)
            pieces.push_back(arcPiece(curve));
    } else if (const auto* circle = OdDbCircle::cast(const_cast<OdDbEntity*>(entity))) {
        OdGeCircArc3d curve;
        if (!KrCurvesHelper::ConvertToGeCurve(*circle, curve))
            return false;
        if (curve.radius() > 0.0)
            pieces.push_back(arcPiece(curve));
        // A circle has no ends, so the extension flags are ignored for it.
        closed = true;
    } else if (const auto* ellipse = OdDbEllipse::cast(const_cast<OdDbEntity*>(entity))) {
        OdGeEllipArc3d curve;
        if (!KrCurvesHelper::ConvertToGeCurve(*ellipse, curve))
            return false;
        Piece piece;
        piece.kind = Piece::kEllipse;
        piece.ellipse = curve;
        piece.a0 = curve.startAng();
        piece.a1 = curve.endAng();
        closed = piece.a1 - piece.a0 >= kTwoPi;
        pieces.push_back(piece);
    } else if (OdDbPolyline::cast(const_cast<OdDbEntity*>(entity)) ||
               OdDb2dPolyline::cast(const_cast<OdDbEntity*>(entity))) {
        OdArray<KrCurvesHelper::GePolylineSegment3d> segments;
        if (KrCurvesHelper::ExplodePolylineToGeCurves(entity, segments) != eOk)
            return false;
        // Segment type 0 carries an arc; other types are read as straight lines.
        for (const KrCurvesHelper::GePolylineSegment3d& segment : segments)
            pieces.push_back(segment.type == 0
                                 ? arcPiece(segment.arc)
                                 : linePiece(segment.line.startPoint(), segment.line.endPoint()));
        // By the polyline's own vertices: the arc of a clockwise segment
        // runs from its end to its start, so the pieces' ends tell nothing.
        closed = polylineClosed(entity, tol.equalPoint());
    } else {
        return false;
    }
    for (const Piece& piece : pieces) {
        // Lines are judged by point and direction, not by their ends, because rays have an
        // infinite t1 on purpose.
        const bool finite = piece.kind == Piece::kLine
                                ? finitePoint(piece.p) && std::isfinite(piece.d.x) && std::isfinite(piece.d.y) &&
                                      std::isfinite(piece.d.z)
                                : finitePoint(pieceStart(piece)) && finitePoint(pieceEnd(piece));
        if (!finite)
            return false;
    }
    // Only the outer ends of an open curve can grow, so a polyline extends its first and last
    // piece. An arc piece becomes a full circle whichever end is extended, so a clockwise
    // segment's reversed direction does no harm here.
    if (!closed && !pieces.empty()) {
        if (extend & KrIntersect::kExtendStart)
            extendStart(pieces.front());
        if (extend & KrIntersect::kExtendEnd)
            extendEnd(pieces.back());
    }
    return true;
}

bool insideGrown(const OdGeExtents3d& box, const OdGePoint3d& q, double tol)
{
    const OdGePoint3d &lo = box.minPoint(), &hi = box.maxPoint();
    return q.x >= lo.x - tol && q.y >= lo.y - tol && q.z >= lo.z - tol && q.x <= hi.x + tol && q.y <= hi.y + tol &&
           q.z <= hi.z + tol;
}

} // namespace krintersect_detail

// A true answer does not mean that intersectCurveCurve can handle the entity: splines count as
// curves here, but piecesOf has no branch for them and the intersection returns -1.
bool KrIntersect::IsCurve(const OdDbEntity* entity)
{
    if (!entity)
        return false;
    for (const OdRxClass* cls : {OdDbLine::desc(), OdDbRay::desc(), OdDbCircle::desc(), OdDbEllipse::desc(),
                                 OdDbPolyline::desc(), OdDb2dPolyline::desc(), OdDbSpline::desc()})
        if (entity->isKindOf(cls))
            return true;
    return false;
}

// Returns the number of points found, or -1 when an entity or a pair of pieces is not handled; in
// that case count and points stay untouched. Both pointers may be null, as may extents, which then
// sets no limit. A curve without pieces gives 0.
int KrIntersect::intersectCurveCurve(const OdDbEntity* first, const OdDbEntity* second, ExtendPoint extendFirst,
                                     ExtendPoint extendSecond, int* count, OdArray<OdGePoint3d>* points,
                                     const OdGeExtents3d* extents, const OdGeTol& tolerance, bool unique,
                                     bool tangents, bool append)
{
    using namespace krintersect_detail;
    std::vector<Piece> firstPieces, secondPieces;
    if (!piecesOf(first, extendFirst, tolerance, firstPieces) ||
        !piecesOf(second, extendSecond, tolerance, secondPieces))
        return -1;
    const double tol = tolerance.equalPoint();
    std::vector<Hit> hits;
    for (const Piece& a : firstPieces)
        for (const Piece& b : secondPieces)
            if (!intersectPieces(a, b, tol, hits))
                return -1;
    std::vector<OdGePoint3d> found;
    for (const Hit& hit : hits) {
        if (hit.tangent && !tangents)
            continue;
        if (extents && !insideGrown(*extents, hit.point, tol))
            continue;
        // Neighbouring polyline segments both report a hit at their shared vertex; unique merges
        // such hits and keeps the first. Points already in the caller's array are not compared.
        bool seen = false;
        if (unique)
            for (const OdGePoint3d& q : found)
                if (q.distanceTo(hit.point) <= tol) {
                    seen = true;
                    break;
                }
        if (!seen)
            found.push_back(hit.point);
    }
    if (points) {
        if (!append)
            points->clear();
        for (const OdGePoint3d& q : found)
            points->append(q);
    }
    // Counts this call's points only, also when they were appended to earlier ones.
    const int n = int(found.size());
    if (count)
        *count = n;
    return n;
}

// Copies a segment or circular arc into an existing entity of the matching type. The checks come
// before the first setter, so an error return leaves the entity unchanged.
OdResult KrCurvesHelper::ConvertToDbObject(const OdGeEntity3d& curve, OdDbEntity* object)
{
    using namespace krintersect_detail;
    if (!object)
        return eNullPtr;
    if (curve.type() == OdGe::kLineSeg3d) {
        auto* line = OdDbLine::cast(object);
        if (!line)
            return eNotApplicable;
        const auto& segment = static_cast<const OdGeLineSeg3d&>(curve);
        if (!finitePoint(segment.startPoint()) || !finitePoint(segment.endPoint()))
            return eInvalidInput;
        line->setStartPoint(segment.startPoint());
        line->setEndPoint(segment.endPoint());
        return eOk;
    }
    if (curve.type() == OdGe::kCircArc3d) {
        auto* circle = OdDbCircle::cast(object);
        if (!circle)
            return eNotApplicable;
        const auto& arc = static_cast<const OdGeCircArc3d&>(curve);
        const bool whole = arc.endAng() - arc.startAng() >= krintersect_detail::kTwoPi;
        auto* dbArc = OdDbArc::cast(object);
        // A full turn needs a plain circle and a partial sweep needs an arc; the two mixed cases
        // are refused.
        if (whole == (dbArc != nullptr))
            return eNotApplicable;
        if (!finitePoint(arc.center()) || !std::isfinite(arc.radius()) || !(arc.normal().length() > 0.0))
            return eInvalidInput;
        circle->setCenter(arc.center());
        circle->setRadius(arc.radius());
        circle->setNormal(arc.normal());
        if (dbArc) {
            // The entity's angles start at the arbitrary X axis of its
            // normal; the arc's at its own reference vector.
            const OdGeVector3d x = odgeArbitraryXAxis(arc.normal());
            const OdGeVector3d y = odgeCross(arc.normal(), x);
            const double offset = std::atan2(dot(arc.refVec(), y), dot(arc.refVec(), x));
            // Both angles shift by the angle from the entity's X axis to the reference vector. If
            // that vector lies along y, the offset is pi / 2 and a start of 0 is stored as pi / 2.
            dbArc->setStartAngle(arc.startAng() + offset);
            dbArc->setEndAngle(arc.endAng() + offset);
        }
        return eOk;
    }
    return eNotApplicable;
}

// --- 2D tests of device points ---------------------------------------------------

bool KrIntersect::ClipSegmentToRect(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& rectMin,
                                    const OdGePoint2d& rectMax, double& t0, double& t1)
{
    // Liang-Barsky.
    t0 = 0.0;
    t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Non-finite input is refused first, as NaN would slip through the comparisons below.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(a.x) || !std::isfinite(a.y))
        return false;
    // One entry per side, left, right, bottom, top: the point at t is inside that side while p * t
    // <= q.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - rectMin.x, rectMax.x - a.x, a.y - rectMin.y, rectMax.y - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it is wholly inside or wholly outside it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // Negative p means entering, which raises t0; positive means leaving, which lowers t1.
        // From (0,5) to (10,5) against (2,0)-(6,10), the left side gives -2 / -10 = 0.2 and the
        // right 6 / 10 = 0.6. After a false return t0 and t1 may be partly narrowed.
        if (p[i] < 0.0) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
    }
    return t0 <= t1;
}

namespace {
// Twice the signed area of the triangle: positive when c lies left of the direction a to b with y
// upwards, zero when the three are in line.
double orient2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Tests only the bounding box, so p must already be known to lie in line with a and b.
bool onSegment2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}
} // namespace

bool KrIntersect::SegmentsIntersect2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                                      const OdGePoint2d& d)
{
    const double d1 = orient2d(c, d, a), d2 = orient2d(c, d, b), d3 = orient2d(a, b, c), d4 = orient2d(a, b, d);
    // Proper crossing: the ends of each segment lie strictly on opposite sides of the other.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Touching and collinear cases, by exact zeros. For (0,0)-(4,0) and (2,0)-(6,0) all four
    // values are zero, and c within the first segment makes the answer true.
    return (d1 == 0 && onSegment2d(c, d, a)) || (d2 == 0 && onSegment2d(c, d, b)) ||
           (d3 == 0 && onSegment2d(a, b, c)) || (d4 == 0 && onSegment2d(a, b, d));
}

// Even-odd test: counts the edges crossed by a ray going from the point towards larger x. The
// polygon closes itself, as j starts at the last vertex.
bool KrIntersect::PointInPolygon2d(const OdGePoint2d& point, const OdGePoint2d* polygon, int count)
{
    bool inside = false;
    if (!polygon || count < 3)
        return false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const OdGePoint2d& a = polygon[i];
        const OdGePoint2d& b = polygon[j];
        // Treating only one end of the height range as inclusive counts a vertex at the ray's
        // height once for a passing outline, and skips horizontal edges, which would divide by
        // zero. In the square (0,0)-(4,4) the point (1,2) passes only the right edge, so it is
        // inside.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Tests the outline only, so a segment lying wholly inside a closed polyline gives false.
bool KrIntersect::SegmentCrossesPolyline2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d* points,
                                           int count, bool closed)
{
    if (!points || count < 2)
        return false;
    // A closed polyline has one more edge, from the last point back to the first, which the modulo
    // below supplies.
    const int edges = closed ? count : count - 1;
    for (int i = 0; i < edges; ++i)
        if (SegmentsIntersect2d(a, b, points[i], points[(i + 1) % count]))
            return true;
    return false;
}
