/*
 * Answers geometric questions about drawing entities and makes copies, offsets and regions from
 * them. The plane queries go through entityPlane, which samples an entity into points, finds a
 * normal and checks that the points lie flat; commonPlane compares such results across a list.
 * isSmooth and GetSignedDistance instead split a curve into lines and arcs and use their exact
 * tangents. Tolerances on sampled points are scaled by pointsSize. Nothing is kept between calls,
 * and of the entities passed in, GetNormalizedEntity moves its own.
 */
#include "KrCurves.h"
#include "KrCurvesHelper.h"
#include "KrIntersect.h"
#include "OdDbDrawables.h"
#include <algorithm>
#include <cmath>

namespace kr_curves_planes {

constexpr double kCurvesTwoPi = 6.283185307179586;

// Points along the edges, each piece's end once: lines by their ends,
// arcs, ellipses and NURBS curves by enough points to follow them.
OdArray<OdGePoint3d> wirePoints(const OdModelerWire& wire)
{
    OdArray<OdGePoint3d> points;
    for (const OdModelerEdge& edge : wire) {
        // The start point is added for the first edge alone; a later edge is taken to begin where
        // the one before it ended.
        if (points.isEmpty())
            points.push_back(edge.startPoint());
        if (edge.kind == OdModelerEdge::kLine) {
            points.push_back(edge.end);
            continue;
        }
        const bool nurbs = edge.kind == OdModelerEdge::kNurbs;
        const double from = nurbs ? edge.nurbs.startParam() : edge.startAngle;
        const double to = nurbs ? edge.nurbs.endParam() : edge.endAngle;
        // Angular edges get 48 steps for a full turn and no fewer than 4: an arc of 2 radians gets
        // 16, one of 0.1 radian gets 4. A NURBS edge gets 96 whatever its length.
        const int steps = nurbs ? 96 : std::max(4, int(std::ceil((to - from) / kCurvesTwoPi * 48)));
        for (int i = 1; i <= steps; ++i) {
            const double t = from + (to - from) * i / steps;
            points.push_back(nurbs ? edge.nurbs.evalPoint(t) : edge.pointAt(t));
        }
    }
    return points;
}

// The normal the entity declares for its plane, when it has one.
bool declaredNormal(const OdDbEntity* entity, OdGeVector3d& normal)
{
    // The casts want a non-const pointer; the entity is read here and not changed. The circle test
    // takes arcs as well.
    auto* e = const_cast<OdDbEntity*>(entity);
    if (const auto* c = OdDbCircle::cast(e))
        normal = c->normal();
    else if (const auto* el = OdDbEllipse::cast(e))
        normal = el->normal();
    else if (const auto* p = OdDbPolyline::cast(e))
        normal = p->normal();
    else if (const auto* p2 = OdDb2dPolyline::cast(e)) {
        // The vertices of a 3D polyline are free in space, so its normal is left to be worked out
        // from the points.
        if (p2->is3d())
            return false;
        normal = p2->normal();
    } else
        return false;
    // A zero normal counts as none declared, which sends entityPlane to the computed one.
    normal.normalize();
    return !normal.isZeroLength();
}

// Newell's normal of the points taken as a polygon (zero when they lie on
// a line).
OdGeVector3d newellNormal(const OdArray<OdGePoint3d>& points)
{
    // The sum runs round the polygon and joins the last point to the first; its length is twice
    // the enclosed area, and it points to the side from which the points run counter-clockwise.
    // The unit square (0,0), (1,0), (1,1), (0,1) gives (0,0,2).
    OdGeVector3d n;
    const unsigned count = points.size();
    for (unsigned i = 0; i < count; ++i) {
        const OdGePoint3d& a = points[i];
        const OdGePoint3d& b = points[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The largest absolute coordinate, but at least 1. Multiplied by a tolerance it lets the allowance
// grow with the distance from the origin, where doubles are coarser: 1e-10 at x = 50000 allows
// 5e-6. The floor of 1 keeps the allowance from vanishing near the origin.
double pointsSize(const OdArray<OdGePoint3d>& points)
{
    double size = 1.0;
    for (const OdGePoint3d& p : points)
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return size;
}

// The cross product of two unit vectors has the length of the sine of their angle, so opposite
// normals count as parallel too.
bool parallel(const OdGeVector3d& a, const OdGeVector3d& b, double tolerance)
{
    return a.normal().crossProduct(b.normal()).length() <= tolerance;
}

// A unit vector square to the direction, as near the wish as can be.
OdGeVector3d squareTo(const OdGeVector3d& direction, const OdGeVector3d& wish)
{
    const OdGeVector3d d = direction.normal();
    // Takes from the wish its part along the direction. For the direction (1,0,1) and the wish
    // (0,0,1) this leaves (-0.5,0,0.5), which is square to the direction and leans towards the
    // wish.
    OdGeVector3d n = wish - d * wish.dotProduct(d);
    if (n.length() <= 1e-9)
        n = odgeArbitraryXAxis(d);
    return n.normal();
}

// The entity's plane and whether it is its own (false for straight ones).
bool entityPlane(const OdDbEntity* entity, const OdGeVector3d& fallback, OdGePlane& plane, bool& unique,
                 OdArray<OdGePoint3d>* pointsOut, double tolerance)
{
    // A region states its plane itself. It hands out no points, so callers that test points must
    // test the region's plane separately.
    if (const auto* region = OdDbRegion::cast(const_cast<OdDbEntity*>(entity))) {
        unique = true;
        return region->getPlane(plane) == eOk;
    }
    OdModelerWire wire;
    if (!entity || !odDbModelerWireOf(entity, wire))
        return false;
    const OdArray<OdGePoint3d> points = wirePoints(wire);
    if (pointsOut)
        *pointsOut = points;
    OdGeVector3d normal;
    unique = true;
    if (!declaredNormal(entity, normal)) {
        normal = newellNormal(points);
        // The normal's length is an area, so the limit grows with the square of the size.
        if (normal.length() <= 1e-12 * pointsSize(points) * pointsSize(points)) {
            // Straight: every plane through the line holds it.
            unique = false;
            // The direction comes from the point farthest from the first, so that repeated points
            // at the start don't spoil it.
            OdGeVector3d along;
            for (const OdGePoint3d& p : points)
                if ((p - points.front()).length() > along.length())
                    along = p - points.front();
            normal = squareTo(along, fallback);
        }
    }
    plane = OdGePlane(points.front(), normal.normal());
    // A curve bent in space also yields a Newell normal, and a declared normal need not fit the
    // points, so flatness is checked point by point.
    const double allowed = tolerance * pointsSize(points);
    for (const OdGePoint3d& p : points)
        if (std::fabs(plane.signedDistanceTo(p)) > allowed)
            return false;
    return true;
}

// Turns the normal to the reference's side. One exactly square to the reference is left as it is.
OdGeVector3d towards(const OdGeVector3d& normal, const OdGeVector3d& reference)
{
    return normal.dotProduct(reference) < 0.0 ? -normal : normal;
}

// What the entities' planes have in common: `same` asks for one plane,
// otherwise parallel planes do.
bool commonPlane(const OdArray<OdRxObjectPtr>& entities, const OdGePlane& workingPlane, OdGePlane& plane,
                 const OdGeTol& tolerance, bool same)
{
    struct Known
    {
        OdGePlane plane;
        bool unique = false;
        OdArray<OdGePoint3d> points;
    };
    std::vector<Known> known;
    // The floor keeps a tolerance of zero from failing on rounding alone.
    const double tol = std::max(tolerance.equalPoint(), 1e-12);
    for (const OdRxObjectPtr& object : entities) {
        Known k;
        // One entity without a plane makes the whole answer false.
        if (!entityPlane(OdDbEntity::cast(object.get()), workingPlane.normal(), k.plane, k.unique, &k.points, tol))
            return false;
        known.push_back(k);
    }
    // The first entity with a plane of its own gives the reference; straight ones have many
    // possible planes and need only fit it.
    const auto first = std::find_if(known.begin(), known.end(), [](const Known& k) { return k.unique; });
    if (first == known.end()) {
        // An empty list comes here too and answers true with the working plane.
        plane = workingPlane;
        // Straight curves only: they share the working plane's direction
        // when all are square to its normal.
        for (const Known& k : known)
            for (const OdGePoint3d& p : k.points) {
                const double d = (p - k.points.front()).dotProduct(workingPlane.normal());
                if (std::fabs(d) > tol * pointsSize(k.points))
                    return false;
            }
        return true;
    }
    // Turned to the working plane's side, so the direction of the answer does not depend on which
    // way the first entity happens to face.
    plane = OdGePlane(first->plane.pointOnPlane(), towards(first->plane.normal(), workingPlane.normal()));
    for (const Known& k : known) {
        // The normal of a straight entity was merely chosen by squareTo, so it is not compared;
        // its points decide.
        if (k.unique && !parallel(k.plane.normal(), plane.normal(), std::max(tolerance.equalVector(), 1e-12)))
            return false;
        const double allowed = tol * pointsSize(k.points);
        for (const OdGePoint3d& p : k.points) {
            // With `same` the distance is from the common plane, otherwise from a parallel plane
            // through the entity's own first point. A horizontal circle at z = 5 against a plane
            // at z = 0 fails the first test and passes the second.
            const double d = same ? plane.signedDistanceTo(p) : (p - k.points.front()).dotProduct(plane.normal());
            if (std::fabs(d) > allowed)
                return false;
        }
        // A region brought no points through the loop above, so for it this is the test of
        // position.
        if (k.unique && same && std::fabs(plane.signedDistanceTo(k.plane.pointOnPlane())) > allowed)
            return false;
    }
    return true;
}

// One piece of a curve: a line segment or a circular arc, with its sense
// of travel.
struct CurvePiece
{
    bool arc = false;
    // In the order of travel. When forward is false, the circle's start angle belongs to end and
    // its end angle to start.
    OdGePoint3d start, end;
    OdGeCircArc3d circle;
    bool forward = true; // the arc travelled with its angles
};

OdGePoint3d arcPoint(const OdGeCircArc3d& arc, double angle)
{
    // The direction at 90 degrees: angle 0 lies on the reference vector, and angles grow
    // counter-clockwise about the normal.
    const OdGeVector3d side = arc.normal().crossProduct(arc.refVec());
    return arc.center() + arc.refVec() * (arc.radius() * std::cos(angle)) + side * (arc.radius() * std::sin(angle));
}

// The unit tangent in the sense of travel at the angle.
OdGeVector3d arcTangent(const CurvePiece& piece, double angle)
{
    const OdGeCircArc3d& arc = piece.circle;
    const OdGeVector3d side = arc.normal().crossProduct(arc.refVec());
    // The derivative of arcPoint by the angle, made a unit vector, so the radius drops out.
    const OdGeVector3d t = (arc.refVec() * (-std::sin(angle)) + side * std::cos(angle)).normal();
    return piece.forward ? t : -t;
}

// The pieces of a line, arc, circle or lightweight polyline; false for
// other curves.
bool curvePieces(const OdDbCurve* curve, std::vector<CurvePiece>& pieces)
{
    auto* c = const_cast<OdDbCurve*>(curve);
    if (const auto* line = OdDbLine::cast(c)) {
        pieces.push_back({false, line->startPoint(), line->endPoint(), OdGeCircArc3d(), true});
        return true;
    }
    if (const auto* circle = OdDbCircle::cast(c)) {
        const OdGeVector3d normal = circle->normal().normal();
        // The circle cast accepts arcs as well; a full circle keeps the range 0 to two pi.
        const bool isArc = OdDbArc::cast(c) != nullptr;
        double start = 0.0, end = kCurvesTwoPi;
        if (isArc) {
            const auto* arc = OdDbArc::cast(c);
            start = arc->startAngle();
            end = arc->endAngle();
            // Puts the end after the start, which closestOnPiece needs for its range test. An arc
            // from 350 to 10 degrees becomes 350 to 370, and equal angles become a full turn.
            while (end <= start)
                end += kCurvesTwoPi;
        }
        CurvePiece piece;
        piece.arc = true;
        piece.circle = OdGeCircArc3d(circle->center(), normal, odgeArbitraryXAxis(normal), circle->radius(), start, end);
        piece.start = arcPoint(piece.circle, start);
        piece.end = arcPoint(piece.circle, end);
        pieces.push_back(piece);
        return true;
    }
    const auto* pline = OdDbPolyline::cast(c);
    if (!pline)
        return false;
    const unsigned n = pline->numVerts();
    // A closed polyline has as many segments as vertices, an open one has one fewer. The inner
    // test keeps the unsigned n - 1 from wrapping when there are no vertices.
    const unsigned count = pline->isClosed() ? n : (n ? n - 1 : 0);
    for (unsigned i = 0; i < count; ++i) {
        CurvePiece piece;
        piece.start = pline->worldPoint(i);
        piece.end = pline->worldPoint((i + 1) % n);
        if (pline->segType(i) == OdDbPolyline::kArc) {
            piece.arc = true;
            pline->getArcSegAt(i, piece.circle);
            // The sense is read off the geometry: the arc runs forward when the point at its start
            // angle is at least as near the segment's first vertex as the point at its end angle.
            piece.forward = arcPoint(piece.circle, piece.circle.startAng()).distanceTo(piece.start)
                            <= arcPoint(piece.circle, piece.circle.endAng()).distanceTo(piece.start);
        }
        pieces.push_back(piece);
    }
    return true;
}

// The tangent at the piece's start or end, in its sense of travel; zero
// for a piece of no length.
OdGeVector3d pieceTangent(const CurvePiece& piece, bool atEnd)
{
    if (!piece.arc)
        return (piece.end - piece.start).normal();
    if (!(piece.circle.radius() > 0.0))
        return OdGeVector3d();
    // The travel ends at the end angle of a forward arc and at the start angle of a backward one,
    // and begins at the opposite one. For the end of a backward arc the two flags differ, which
    // picks the start angle.
    const double a = (atEnd == piece.forward) ? piece.circle.endAng() : piece.circle.startAng();
    return arcTangent(piece, a);
}

// The point of the piece closest to p and the tangent there.
OdGePoint3d closestOnPiece(const CurvePiece& piece, const OdGePoint3d& p, OdGeVector3d& tangent)
{
    if (!piece.arc) {
        const OdGeVector3d d = piece.end - piece.start;
        const double len2 = d.lengthSqrd();
        // The projection onto the segment as a fraction of its length, held between its ends. For
        // the segment (0,0) to (10,0) and the point (12,3), t is 1.2 and becomes 1, so the answer
        // is (10,0). A segment of no length answers its start.
        const double t = len2 > 0.0 ? std::clamp((p - piece.start).dotProduct(d) / len2, 0.0, 1.0) : 0.0;
        tangent = d.normal();
        return piece.start + d * t;
    }
    const OdGeCircArc3d& arc = piece.circle;
    const OdGeVector3d side = arc.normal().crossProduct(arc.refVec());
    const OdGeVector3d v = p - arc.center();
    // The part of v along the normal drops out, so a point off the arc's plane is taken by its
    // projection.
    double a = std::atan2(v.dotProduct(side), v.dotProduct(arc.refVec()));
    // atan2 answers between minus pi and pi, while the arc's range may lie higher. For an arc from
    // 3 to 5 radians, an angle of -2 becomes 4.28 and is found inside.
    while (a < arc.startAng())
        a += kCurvesTwoPi;
    if (a > arc.endAng()) {
        // Outside the arc: the nearer end.
        const OdGePoint3d s = arcPoint(arc, arc.startAng()), e = arcPoint(arc, arc.endAng());
        a = s.distanceTo(p) <= e.distanceTo(p) ? arc.startAng() : arc.endAng();
    }
    tangent = arcTangent(piece, a);
    return arcPoint(arc, a);
}

} // namespace kr_curves_planes

namespace KrCurves {

using namespace kr_curves_planes;

bool GetEntityPlane(const OdDbEntity* entity, const OdGeVector3d& fallbackNormal, OdGePlane& plane, bool& unique,
                    double tolerance)
{
    return entityPlane(entity, fallbackNormal, plane, unique, nullptr, tolerance);
}

bool GetNormalAndOrigin(const OdDbEntity* entity, const OdGePlane& workingPlane, OdGeVector3d& normal,
                        OdGePoint3d& origin, bool& orient, bool straightToPlane, double tolerance)
{
    OdGePlane plane;
    bool unique = false;
    // For a straight entity this picks, among the planes through its line, the one nearest to the
    // working plane or to the world's XY plane.
    const OdGeVector3d fallback = straightToPlane ? workingPlane.normal() : OdGeVector3d(0.0, 0.0, 1.0);
    if (!entityPlane(entity, fallback, plane, unique, nullptr, tolerance)) {
        orient = false;
        return false;
    }
    normal = plane.normal();
    origin = plane.pointOnPlane();
    // orient is both question and answer: it comes in as the wish to face the working plane's side
    // and goes out telling whether the normal was turned.
    const bool turn = orient && normal.dotProduct(workingPlane.normal()) < 0.0;
    if (turn)
        normal = -normal;
    orient = turn;
    return true;
}

bool AreAllEntitiesInSamePlane(const OdArray<OdRxObjectPtr>& entities, const OdGePlane& workingPlane,
                               OdGePlane& plane, const OdGeTol& tolerance)
{
    return commonPlane(entities, workingPlane, plane, tolerance, true);
}

bool AreAllEntitiesInParallelPlanes(const OdArray<OdRxObjectPtr>& entities, const OdGePlane& workingPlane,
                                    OdGePlane& plane, const OdGeTol& tolerance)
{
    return commonPlane(entities, workingPlane, plane, tolerance, false);
}

bool IsEntityInPlane(const OdGePlane& plane, const OdDbEntity* entity, bool parallelEnough, double tolerance)
{
    OdGePlane own;
    bool unique = false;
    OdArray<OdGePoint3d> points;
    // An entity that is not flat is refused here. Beyond that its own plane matters for regions
    // alone; other entities are judged by their points against the given plane.
    if (!entityPlane(entity, plane.normal(), own, unique, &points, tolerance))
        return false;
    if (OdDbRegion::cast(const_cast<OdDbEntity*>(entity))) {
        if (!parallel(own.normal(), plane.normal(), tolerance))
            return false;
        return parallelEnough || std::fabs(plane.signedDistanceTo(own.pointOnPlane())) <= tolerance;
    }
    const double allowed = tolerance * pointsSize(points);
    for (const OdGePoint3d& p : points) {
        // Measured from the entity's first point when parallel is enough, so its height above the
        // plane does not count.
        const double d = parallelEnough ? (p - points.front()).dotProduct(plane.normal()) : plane.signedDistanceTo(p);
        if (std::fabs(d) > allowed)
            return false;
    }
    return true;
}

bool isSmooth(const OdDbPolyline* polyline)
{
    std::vector<CurvePiece> pieces;
    if (!polyline || !curvePieces(polyline, pieces))
        return false;
    auto same = [](const OdGeVector3d& a, const OdGeVector3d& b) {
        // A segment of no length has no tangent, so it makes the polyline count as not smooth.
        return !a.isZeroLength() && !b.isZeroLength() && a.isEqualTo(b, 1e-9);
    };
    for (size_t k = 0; k + 1 < pieces.size(); ++k)
        if (!same(pieceTangent(pieces[k], true), pieceTangent(pieces[k + 1], false)))
            return false;
    // A closed polyline has one more joint, from its last segment back to its first.
    if (polyline->isClosed() && !pieces.empty())
        return same(pieceTangent(pieces.front(), false), pieceTangent(pieces.back(), true));
    // The free ends of an open polyline need not match, and one with fewer than two segments has
    // no joint that could fail.
    return true;
}

bool offsetCurve(const OdDbCurve* curve, double distance, int copies, OdArray<OdRxObjectPtr>& results,
                 bool /*eraseOriginal*/)
{
    if (!curve || !std::isfinite(distance))
        return false;
    auto* c = const_cast<OdDbCurve*>(curve);
    const unsigned before = results.size();
    for (int k = 1; k <= std::max(1, copies); ++k) {
        // Measured from the original and not from the copy before: a distance of 2 with 3 copies
        // gives offsets of 2, 4 and 6. A count below 1 still makes one copy.
        const double d = distance * k;
        OdDbEntityPtr made;
        if (const auto* line = OdDbLine::cast(c)) {
            // The normal crossed with the direction of travel points to the left, so a positive
            // distance goes left. It is zero for a line of no length, which has no side to move
            // to.
            const OdGeVector3d left = line->normal().crossProduct(line->endPoint() - line->startPoint()).normal();
            if (left.isZeroLength())
                break;
            OdSmartPtr<OdDbLine> copy =
                OdRxObjectImpl<OdDbLine>::createObject(line->startPoint() + left * d, line->endPoint() + left * d);
            copy->setNormal(line->normal());
            made = copy;
        } else if (const auto* circle = OdDbCircle::cast(c)) {
            // Counter-clockwise about its normal: its left is its centre.
            if (!(circle->radius() - d > 0.0))
                break;
            // Arcs come this way too and keep their angles. A circle of radius 5 with distance 2
            // and 4 copies gives radii 3 and 1; the third would be negative, so the loop ends and
            // the two made so far stay in the results.
            made = KrCurvesHelper::CopyEntity(circle);
            OdDbCircle::cast(made.get())->setRadius(circle->radius() - d);
        } else if (const auto* pline = OdDbPolyline::cast(c)) {
            const unsigned n = pline->numVerts();
            OdArray<OdGePoint3d> points;
            for (unsigned i = 0; i < n; ++i) {
                // A bulged segment is an arc, which the straight-run offset cannot follow. The
                // bulge at the last vertex of an open polyline belongs to no segment and is passed
                // over.
                if ((pline->isClosed() || i + 1 < n) && pline->getBulgeAt(i) != 0.0)
                    return false;
                OdGePoint2d p;
                pline->getPointAt(i, p);
                points.push_back(OdGePoint3d(p.x, p.y, 0.0));
            }
            if (points.size() < 2)
                return false;
            // In the polyline's own plane coordinates: its normal is Z there.
            const OdArray<OdGePoint3d> moved =
                KrCurvesHelper::OffsetStraightRun(points, OdGeVector3d(0, 0, 1), d, pline->isClosed());
            OdDbPolylinePtr copy = OdRxObjectImpl<OdDbPolyline>::createObject();
            for (unsigned i = 0; i < moved.size(); ++i)
                copy->addVertexAt(i, OdGePoint2d(moved[i].x, moved[i].y));
            copy->setClosed(pline->isClosed());
            copy->setNormal(pline->normal());
            copy->setElevation(pline->elevation());
            made = copy;
        } else
            return false;
        made->setPropertiesFrom(curve);
        results.push_back(OdRxObjectPtr(made.get()));
    }
    // Compared with the count on entry, because the list may already hold other objects. It is
    // true as soon as one copy was made.
    return results.size() > before;
}

bool ConvertToRegions(const OdDbEntity* entity, std::vector<OdDbRegionPtr>& regions, const OdGeVector3d& normal)
{
    OdGePlane plane;
    bool unique = false;
    // A straight entity has no plane of its own and bounds no area, so it is refused together with
    // curves that are not flat.
    if (!entityPlane(entity, normal, plane, unique, nullptr, 1e-6) || !unique)
        return false;
    // A cosine of about zero means the plane is seen edge-on along the given normal.
    if (std::fabs(plane.normal().dotProduct(normal.normal())) <= 1e-10)
        return false;
    if (const auto* region = OdDbRegion::cast(const_cast<OdDbEntity*>(entity))) {
        if (region->isNull())
            return false;
        OdDbRegionPtr copy = OdRxObjectImpl<OdDbRegion>::createObject();
        // The new region gets a copy of the body and does not take over the entity's own.
        copy->setBody(region->body()->copy());
        regions.push_back(copy);
        return true;
    }
    const auto* curve = OdDbCurve::cast(const_cast<OdDbEntity*>(entity));
    if (!curve || !KrCurvesHelper::IsDbCurveClosed(curve, OdGeTol(1e-6, 1e-6)))
        return false;
    OdArray<OdRxObjectPtr> made;
    if (OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(const_cast<OdDbEntity*>(entity))}, made)
        != eOk)
        return false;
    for (const OdRxObjectPtr& object : made)
        if (OdDbRegion* region = OdDbRegion::cast(object.get()))
            regions.push_back(OdDbRegionPtr(region));
    return !regions.empty();
}

} // namespace KrCurves

namespace KrCurvesHelper {

using namespace kr_curves_planes;

// Copies the geometry by type and then the common properties. The order of the tests matters: the
// circle cast accepts arcs as well, so arcs must come first or they would be copied as full
// circles. A null region or a type without a branch gives a null pointer.
OdDbEntityPtr CopyEntity(const OdDbEntity* entity)
{
    auto* e = const_cast<OdDbEntity*>(entity);
    OdDbEntityPtr made;
    if (const auto* line = OdDbLine::cast(e)) {
        OdSmartPtr<OdDbLine> copy = OdRxObjectImpl<OdDbLine>::createObject(line->startPoint(), line->endPoint());
        copy->setNormal(line->normal());
        copy->setThickness(line->thickness());
        made = copy;
    } else if (const auto* arc = OdDbArc::cast(e)) {
        OdSmartPtr<OdDbArc> copy = OdRxObjectImpl<OdDbArc>::createObject();
        copy->setCenter(arc->center());
        copy->setRadius(arc->radius());
        copy->setNormal(arc->normal());
        copy->setThickness(arc->thickness());
        copy->setStartAngle(arc->startAngle());
        copy->setEndAngle(arc->endAngle());
        made = copy;
    } else if (const auto* circle = OdDbCircle::cast(e)) {
        OdSmartPtr<OdDbCircle> copy = OdRxObjectImpl<OdDbCircle>::createObject();
        copy->setCenter(circle->center());
        copy->setRadius(circle->radius());
        copy->setNormal(circle->normal());
        copy->setThickness(circle->thickness());
        made = copy;
    } else if (const auto* ellipse = OdDbEllipse::cast(e)) {
        OdSmartPtr<OdDbEllipse> copy = OdRxObjectImpl<OdDbEllipse>::createObject();
        copy->set(ellipse->center(), ellipse->normal(), ellipse->majorAxis(), ellipse->radiusRatio(),
                  ellipse->startParam(), ellipse->endParam());
        made = copy;
    } else if (const auto* pline = OdDbPolyline::cast(e)) {
        OdDbPolylinePtr copy = OdRxObjectImpl<OdDbPolyline>::createObject();
        const OdArray<OdDbPolyline::Vertex>& vertices = pline->vertices();
        for (unsigned i = 0; i < vertices.size(); ++i)
            copy->addVertexAt(i, vertices[i].point, vertices[i].bulge, vertices[i].startWidth, vertices[i].endWidth);
        copy->setClosed(pline->isClosed());
        copy->setNormal(pline->normal());
        copy->setElevation(pline->elevation());
        made = copy;
    } else if (const auto* spline = dynamic_cast<const OdDbSplineImpl*>(entity)) {
        made = spline->copy();
    } else if (const auto* region = OdDbRegion::cast(e)) {
        if (region->isNull())
            return OdDbEntityPtr();
        OdDbRegionPtr copy = OdRxObjectImpl<OdDbRegion>::createObject();
        copy->setBody(region->body()->copy());
        made = copy;
    } else if (const auto* face = OdDbFace::cast(e)) {
        OdDbFacePtr copy = OdRxObjectImpl<OdDbFace>::createObject();
        for (OdUInt16 i = 0; i < 4; ++i) {
            OdGePoint3d p;
            face->getVertexAt(i, p);
            copy->setVertexAt(i, p);
        }
        copy->setInvisibleEdges(face->invisibleEdges());
        made = copy;
    } else
        return OdDbEntityPtr();
    made->setPropertiesFrom(entity);
    return made;
}

// Moves the entity itself, not a copy, until the centre of its extents lies at the origin. A box
// from (10,20,0) to (30,40,0) is moved by (-20,-30,0); the inverse of `applied` takes it back.
bool GetNormalizedEntity(OdDbEntity* entity, OdGeMatrix3d& applied)
{
    applied.setToIdentity();
    OdGeExtents3d box;
    if (!entity || entity->getGeomExtents(box) != eOk || !box.isValidExtents())
        return false;
    const OdGePoint3d& lo = box.minPoint();
    const OdGePoint3d& hi = box.maxPoint();
    const OdGeVector3d move(-(lo.x + hi.x) / 2, -(lo.y + hi.y) / 2, -(lo.z + hi.z) / 2);
    const OdGeMatrix3d matrix = OdGeMatrix3d::translation(move);
    if (entity->transformBy(matrix) != eOk)
        return false;
    // Handed out after the move has succeeded; on failure the caller holds the identity and has
    // nothing to undo.
    applied = matrix;
    return true;
}

bool ConvertToDbPolyline(const OdDbCurve* curve, OdDbPolylinePtr& polyline, bool reuse)
{
    const auto* poly = OdDb2dPolyline::cast(const_cast<OdDbCurve*>(curve));
    // Meshes come as this same class, but they are not single runs of vertices.
    if (!poly || poly->isPolygonMesh() || poly->isPolyFaceMesh())
        return false;
    OdArray<OdGePoint3d> points;
    OdArray<double> bulges;
    for (const OdDbObjectId& id : poly->vertexIds()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* vertex = OdDbVertex::cast(object.get());
        if (!vertex)
            return false;
        if (vertex->vertexFlags() & 16)
            continue; // a frame point of a fitted polyline
        points.push_back(vertex->position());
        bulges.push_back(poly->is3d() ? 0.0 : vertex->bulge());
    }
    if (points.isEmpty())
        return false;
    double elevation = poly->elevation();
    OdGeVector3d normal = poly->normal();
    // A 3D polyline converts only when its vertices share one height; that height becomes the
    // elevation, and the normal is the world's Z.
    if (poly->is3d()) {
        elevation = points.front().z;
        for (const OdGePoint3d& p : points)
            if (std::fabs(p.z - elevation) > 1e-10 * pointsSize(points))
                return false;
        normal = OdGeVector3d(0.0, 0.0, 1.0);
    }
    // A polyline passed in is filled when it is still empty.
    OdDbPolylinePtr made = reuse && polyline && polyline->numVerts() == 0
                               ? polyline
                               : OdDbPolylinePtr(OdRxObjectImpl<OdDbPolyline>::createObject());
    for (unsigned i = 0; i < points.size(); ++i)
        made->addVertexAt(i, OdGePoint2d(points[i].x, points[i].y), bulges[i]);
    made->setClosed(poly->isClosed());
    made->setElevation(elevation);
    made->setNormal(normal);
    made->setPropertiesFrom(poly);
    // Assigned last, so a failure leaves the caller's pointer and the polyline behind it as they
    // were.
    polyline = made;
    return true;
}

bool IsSelfIntersectingCurve(const OdDbCurve* curve, const OdGeTol& tolerance)
{
    // Fewer than four points make at most two segments, which can meet at their shared joint. A
    // curve that is not flat answers false as well, so false does not prove that it is free of
    // crossings.
    OdGePlane plane;
    bool unique = false;
    OdArray<OdGePoint3d> points;
    if (!entityPlane(curve, OdGeVector3d(0.0, 0.0, 1.0), plane, unique, &points, 1e-6) || points.size() < 4)
        return false;
    // Into the curve's plane; repeated points dropped.
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(plane.normal());
    // For a flat curve the coordinate along the normal is the same throughout, so dropping it
    // loses no crossing and invents none.
    OdArray<OdGePoint2d> flat;
    const double allowed = std::max(tolerance.equalPoint(), 1e-12) * pointsSize(points);
    for (const OdGePoint3d& p : points) {
        const OdGePoint3d q = toPlane * p;
        if (flat.isEmpty() || std::hypot(flat.back().x - q.x, flat.back().y - q.y) > allowed)
            flat.push_back(OdGePoint2d(q.x, q.y));
    }
    // Closing is judged 10000 times more loosely than repetition: with a tolerance of 1e-10 and a
    // size of 1, ends up to 1e-6 apart count as closed.
    const bool closed = flat.size() > 2 && std::hypot(flat.front().x - flat.back().x, flat.front().y - flat.back().y) <= allowed * 1e4;
    // Makes the ends meet exactly, so the last segment runs into the first point without a gap.
    if (closed)
        flat.back() = flat.front();
    const int segments = int(flat.size()) - 1;
    // Neighbouring segments share a point and would be reported as meeting, so j starts two
    // further on. The remaining pairs are all tried, and the work grows with the square of the
    // count: 96 segments make about 4500 tests.
    for (int i = 0; i < segments; ++i)
        for (int j = i + 2; j < segments; ++j) {
            if (closed && i == 0 && j == segments - 1)
                continue; // the joint where the curve closes
            if (KrIntersect::SegmentsIntersect2d(flat[i], flat[i + 1], flat[j], flat[j + 1]))
                return true;
        }
    return false;
}

// Turns a distance that means outwards for closed shapes into the left-positive distance of
// offsetCurve. For a circle of radius 5, 2 becomes -2 and offsetCurve then makes radius 7. Arcs,
// open polylines and other objects keep the distance as given.
double GetOffsetDistanceByObjectType(const OdDbObject* object, double distance)
{
    auto* o = const_cast<OdDbObject*>(object);
    if (OdDbCircle::cast(o) && !OdDbArc::cast(o))
        return -distance;
    if (const auto* pline = OdDbPolyline::cast(o)) {
        if (!pline->isClosed())
            return distance;
        // The sign of the area in the polyline's own plane: positive runs
        // counter-clockwise, its left inside.
        double twice = 0.0;
        const unsigned n = pline->numVerts();
        for (unsigned i = 0; i < n; ++i) {
            OdGePoint2d a, b;
            pline->getPointAt(i, a);
            pline->getPointAt((i + 1) % n, b);
            // Twice the signed area of the polygon through the vertices. The unit square run
            // counter-clockwise sums to 2, so the distance is negated and the offset goes
            // outwards; run clockwise it sums to -2, and left is already outside.
            twice += a.x * b.y - b.x * a.y;
        }
        return twice > 0.0 ? -distance : distance;
    }
    return distance;
}

OdResult GetSignedDistance(const OdGePoint3d& point, const OdDbCurve* curve, const OdGeVector3d& up,
                           double& distance)
{
    std::vector<CurvePiece> pieces;
    if (!curve || !curvePieces(curve, pieces) || pieces.empty())
        return eNotApplicable;
    double best = -1.0;
    for (const CurvePiece& piece : pieces) {
        OdGeVector3d tangent;
        const OdGePoint3d closest = closestOnPiece(piece, point, tangent);
        const double d = closest.distanceTo(point);
        // On a tie the earlier piece stays and decides the sign. This happens at a corner, where
        // both neighbours give the same closest point.
        if (best >= 0.0 && d >= best)
            continue;
        best = d;
        // Positive lies left of the travel, seen with `up` towards the viewer. For a line along +X
        // with up Z, the point (3,2) gives (1,0,0) x (0,2,0) = (0,0,2) and so +2, while (3,-2)
        // gives -2. A value of exactly zero counts as positive.
        const double side = tangent.crossProduct(point - closest).dotProduct(up);
        distance = side < 0.0 ? -d : d;
    }
    return eOk;
}

OdArray<OdGePoint3d> OffsetStraightRun(const OdArray<OdGePoint3d>& points, const OdGeVector3d& normal, double offset,
                                       bool closed)
{
    OdArray<OdGePoint3d> result;
    const unsigned n = points.size();
    for (unsigned k = 0; k < n; ++k) {
        // The first and last points of an open run have one neighbour and are moved square to that
        // single edge.
        const bool hasBefore = closed || k > 0;
        const bool hasAfter = closed || k + 1 < n;
        // n is added before the subtraction because k is unsigned; for k = 0 the index comes round
        // to the last point.
        const OdGeVector3d before = hasBefore ? (points[k] - points[(k + n - 1) % n]).normal() : OdGeVector3d();
        const OdGeVector3d after = hasAfter ? (points[(k + 1) % n] - points[k]).normal() : OdGeVector3d();
        const OdGeVector3d leftBefore = normal.crossProduct(before).normal();
        const OdGeVector3d leftAfter = normal.crossProduct(after).normal();
        OdGeVector3d shift;
        if (!hasBefore)
            shift = leftAfter * offset;
        else if (!hasAfter)
            shift = leftBefore * offset;
        else {
            // The corner moves along the bisector of both left directions, stretched so that both
            // edges shift by the full offset. On the path (0,0), (10,0), (10,10) with offset 1 and
            // normal Z, `along` is 0.707, the shift is (-1,1), and the corner lands on (9,1).
            const OdGeVector3d mitre = (leftBefore + leftAfter).normal();
            const double along = mitre.dotProduct(leftAfter);
            // Where the path turns straight back the two left directions cancel and there is no
            // bisector to follow; the limit avoids dividing by almost zero and steps aside from
            // the next edge instead.
            shift = along > 1e-6 ? mitre * (offset / along) : leftAfter * offset;
        }
        result.push_back(points[k] + shift);
    }
    return result;
}

OdGeTol GetNormalizedTolerance(const OdDbEntity* entity)
{
    OdGeExtents3d box;
    // Used as it stands when the entity is null or has no valid extents, which gives 1e-10.
    // Extents reaching to a coordinate of 5000 give 5e-7.
    double size = 1.0;
    if (entity && entity->getGeomExtents(box) == eOk && box.isValidExtents())
        for (const OdGePoint3d& p : {box.minPoint(), box.maxPoint()})
            size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return OdGeTol(1e-10 * size, 1e-10 * size);
}

// The looser value wins for points and for vectors separately, so the result may take one part
// from each argument.
OdGeTol GetEffectiveTolerance(const OdGeTol& first, const OdGeTol& second)
{
    return OdGeTol(std::max(first.equalPoint(), second.equalPoint()),
                   std::max(first.equalVector(), second.equalVector()));
}

} // namespace KrCurvesHelper
