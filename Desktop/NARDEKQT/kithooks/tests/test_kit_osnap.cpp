// Object-snap points and intersections of the kit's entities, answered by
// the kernel through the entity hook. Expected points are worked by hand
// from the geometry (noted beside each row).
#include "KrDbExtensionImpl.h"
#include "KrKitExtensions.h"
#include "KrOsnapPoints.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include <algorithm>
#include <cmath>
#include <doctest/doctest.h>
#include <vector>

namespace {

// The hook installed for a case, the previous one put back afterwards.
class OsnapHookScope
{
public:
    // The previous hook is read in the initialiser list, before the body installs m_hook; the
    // other way round the scope would save its own hook and put that back.
    OsnapHookScope() : m_previous(GetKrDbExtension()) { SetKrDbExtension(&m_hook); }
    // The destructor body runs before the members are destroyed, so the global pointer has already
    // left m_hook when m_hook goes away.
    ~OsnapHookScope() { SetKrDbExtension(m_previous); }

private:
    CKrDbExtensionImpl m_hook;
    // Borrowed, not owned. Scopes have to end in the reverse order of their creation, or an older
    // hook is put back over a newer one.
    CKrDbExtension* m_previous;
};

// Compares without regard to order but counts duplicates: expected is taken by value so that each
// match can be struck off the copy. A polyline that reports (10,0,0) for two segments therefore
// has to report it twice.
bool osnapSamePoints(const OdArray<OdGePoint3d>& actual, std::vector<OdGePoint3d> expected, double tol = 1e-6)
{
    // With equal counts, striking off one expected point for each actual one leaves none over, so
    // the loop needs no check for unmatched expected points at its end.
    if (actual.size() != expected.size())
        return false;
    for (const OdGePoint3d& p : actual) {
        auto it = std::find_if(expected.begin(), expected.end(),
                               [&](const OdGePoint3d& q) { return q.distanceTo(p) <= tol; });
        if (it == expected.end())
            return false;
        // Without this a single expected point could satisfy two actual ones. The iterator is not
        // used again after the erase.
        expected.erase(it);
    }
    return true;
}

// Text for the failure messages. std::to_string prints six decimals, so a deviation close to the
// 1e-6 tolerance may not be visible in it.
std::string osnapDescribe(const OdArray<OdGePoint3d>& points)
{
    std::string text;
    for (const OdGePoint3d& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ") ";
    return text;
}

// The entity belongs to no database; the smart pointer returned is what keeps it alive. The
// database tests below pass such a temporary to appendEntity, where it lives until the end of the
// statement.
OdDbEntityPtr osnapLine(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdSmartPtr<OdDbLine> entity = OdRxObjectImpl<OdDbLine>::createObject();
    entity->setStartPoint(a);
    entity->setEndPoint(b);
    return entity;
}

// The normal is left at its default, and the expected points of the rows that use this circle lie
// in a plane parallel to XY.
OdDbEntityPtr osnapCircle(const OdGePoint3d& center, double radius)
{
    OdSmartPtr<OdDbCircle> entity = OdRxObjectImpl<OdDbCircle>::createObject();
    entity->setCenter(center);
    entity->setRadius(radius);
    return entity;
}

// Angles are in radians, counter-clockwise from the X axis: 0 to pi/2 with radius 5 about the
// origin runs from (5,0) to (0,5).
OdDbEntityPtr osnapArc(const OdGePoint3d& center, double radius, double start, double end)
{
    OdSmartPtr<OdDbArc> entity = OdRxObjectImpl<OdDbArc>::createObject();
    entity->setCenter(center);
    entity->setRadius(radius);
    entity->setStartAngle(start);
    entity->setEndAngle(end);
    return entity;
}

// The limits are ellipse parameters, not angles seen from the centre: parameter t gives (4 cos t,
// 2 sin t). At t = pi/4 that is (2.83, 1.41), which lies at about 27 degrees, not 45.
OdDbEntityPtr osnapEllipse(double startParam, double endParam)
{
    // Centre at the origin, major radius 4 along X, minor radius 2.
    OdSmartPtr<OdDbEllipse> entity = OdRxObjectImpl<OdDbEllipse>::createObject();
    entity->set(OdGePoint3d(), OdGeVector3d(0, 0, 1), OdGeVector3d(4, 0, 0), 0.5, startParam, endParam);
    return entity;
}

// (0,0) with bulge 1 (a half circle turning counter-clockwise, centre
// (5,0), radius 5, through (5,-5)) to (10,0), then straight to (10,10).
OdDbEntityPtr osnapBulgedPolyline()
{
    OdSmartPtr<OdDbPolyline> entity = OdRxObjectImpl<OdDbPolyline>::createObject();
    // A bulge is the tangent of a quarter of the arc's included angle, positive for
    // counter-clockwise: 1 = tan 45 degrees, so the arc spans 180 degrees. It belongs to the
    // segment that starts at this vertex.
    entity->addVertexAt(0, OdGePoint2d(0, 0), 1.0);
    entity->addVertexAt(1, OdGePoint2d(10, 0), 0.0);
    entity->addVertexAt(2, OdGePoint2d(10, 10), 0.0);
    return entity;
}

OdDbEntityPtr osnapPointAt(const OdGePoint3d& at)
{
    OdSmartPtr<OdDbPoint> entity = OdRxObjectImpl<OdDbPoint>::createObject();
    entity->setPosition(at);
    return entity;
}

// Position and alignment point are both set, and differ in the rows below, so the answer shows
// which was taken: mode 0 is expected to give the position, mode 1 the alignment point.
OdDbEntityPtr osnapText(const OdGePoint3d& position, OdInt16 horizontal, const OdGePoint3d& alignment)
{
    OdSmartPtr<OdDbText> entity = OdRxObjectImpl<OdDbText>::createObject();
    entity->setTextString(OdString("A"));
    entity->setPosition(position);
    entity->setHorizontalMode(horizontal);
    entity->setAlignmentPoint(alignment);
    return entity;
}

OdDbEntityPtr osnapMText(const OdGePoint3d& location)
{
    OdSmartPtr<OdDbMText> entity = OdRxObjectImpl<OdDbMText>::createObject();
    entity->setLocation(location);
    return entity;
}

OdDbEntityPtr osnapBlockReference(const OdGePoint3d& position)
{
    OdSmartPtr<OdDbBlockReference> entity = OdRxObjectImpl<OdDbBlockReference>::createObject();
    entity->setPosition(position);
    return entity;
}

// A closed polyline through the points, with a bulge on each segment.
OdDbEntityPtr osnapClosedPolyline(const std::vector<OdGePoint2d>& points, const std::vector<double>& bulges,
                                  bool closed = true)
{
    OdSmartPtr<OdDbPolyline> entity = OdRxObjectImpl<OdDbPolyline>::createObject();
    // bulges needs at least as many entries as points, since the index is not checked. Entry i
    // shapes the segment from point i to the next; the last one shapes the closing segment and has
    // no effect when closed is false.
    for (unsigned i = 0; i < points.size(); ++i)
        entity->addVertexAt(i, points[i], bulges[i]);
    entity->setClosed(closed);
    return entity;
}

constexpr double kOsnapPi = 3.141592653589793;
// The sine of 60 degrees, for tangent points seen from two radii away.
const double kOsnapRoot3Half = std::sqrt(3.0) / 2.0;
// Sine and cosine of 45 degrees, for the middle of the quarter arc and the ends of the elliptical
// arc.
const double kOsnapRoot2Half = std::sqrt(2.0) / 2.0;

} // namespace

// One table drives all modes. The entities are shared between rows, so a snap query must leave its
// entity as it was for the later rows to hold.
TEST_CASE("the kit's entities answer their snap points of every mode")
{
    // Has to stand before the first query and last to the end of the case, because getOsnapPoints
    // gets its answers through the installed hook.
    const OsnapHookScope hook;
    struct Case
    {
        const char* name;
        OdDbEntityPtr entity;
        OdDb::OsnapMode mode;
        // The cursor, which decides the nearest-point rows. It does not filter the others: the
        // "line ends" row picks near one end and still expects both.
        OdGePoint3d pick;
        // The point drawn from, which the perpendicular and tangent rows depend on. Rows of other
        // modes leave it at the origin.
        OdGePoint3d last;
        // Empty means that the mode finds nothing on this entity; the call must still return eOk.
        std::vector<OdGePoint3d> expected;
    };
    const OdDbEntityPtr slanted = osnapLine({0, 0, 0}, {10, 4, 0});
    // Centre (1,2), radius 5. From (11,2), 10 away, the tangent points lie at 60 degrees because
    // cos = 5/10, which gives x = 1 + 5 * 0.5 = 3.5. The point (2,2) is 1 from the centre and so
    // has no tangent.
    const OdDbEntityPtr round = osnapCircle({1, 2, 0}, 5.0);
    // The sweep covers 0 to 90 degrees. From (-3,-4) the end (5,0) is 8.94 away and (0,5) is 9.49,
    // so the first is the nearest. From (10,0) the tangent points lie at plus and minus 60
    // degrees, and the lower one is off the arc.
    const OdDbEntityPtr quarter = osnapArc({0, 0, 0}, 5.0, 0.0, kOsnapPi / 2);
    const OdDbEntityPtr bulged = osnapBulgedPolyline();
    const OdDbEntityPtr fullEllipse = osnapEllipse(0.0, 2 * kOsnapPi);
    // An arc about the vertex (4,0), parameters within 45 degrees of it. The tangent points from
    // (8,0) have cos t = 2/4, so t = 60 degrees falls outside. The normals from (10,0) meet the
    // full ellipse at (4,0) and (-4,0), and the arc holds just the first.
    const OdDbEntityPtr ellipseArc = osnapEllipse(-kOsnapPi / 4, kOsnapPi / 4);
    const Case cases[] = {
        {"line ends", slanted, OdDb::kOsModeEnd, {9, 3, 0}, {}, {{0, 0, 0}, {10, 4, 0}}},
        {"line middle", slanted, OdDb::kOsModeMid, {}, {}, {{5, 2, 0}}},
        // t = (3,5).(10,4) / |(10,4)|^2 = 50/116 = 25/58.
        {"nearest on a line", slanted, OdDb::kOsModeNear, {3, 5, 0}, {}, {{250.0 / 58, 100.0 / 58, 0}}},
        {"nearest beyond a line's end is the end", slanted, OdDb::kOsModeNear, {20, 0, 0}, {}, {{10, 4, 0}}},
        // t = (0,10).(10,4) / 116 = 10/29.
        {"perpendicular foot on a line", slanted, OdDb::kOsModePerp, {}, {0, 10, 0}, {{100.0 / 29, 40.0 / 29, 0}}},
        {"no perpendicular foot beyond a line's end", slanted, OdDb::kOsModePerp, {}, {30, 0, 0}, {}},
        {"a line has no centre", slanted, OdDb::kOsModeCen, {}, {}, {}},
        // Seen from above, the line's middle lies under the pick.
        {"nearest on a rising line, as seen from above", osnapLine({0, 0, 0}, {10, 0, 10}), OdDb::kOsModeNear,
         {5, 1, 100}, {}, {{5, 0, 5}}},
        {"circle centre", round, OdDb::kOsModeCen, {}, {}, {{1, 2, 0}}},
        {"circle quadrants", round, OdDb::kOsModeQuad, {}, {}, {{6, 2, 0}, {1, 7, 0}, {-4, 2, 0}, {1, -3, 0}}},
        {"a circle has no ends", round, OdDb::kOsModeEnd, {}, {}, {}},
        {"nearest on a circle", round, OdDb::kOsModeNear, {1, 12, 0}, {}, {{1, 7, 0}}},
        {"perpendicular on a circle: both points on the line through the centre", round, OdDb::kOsModePerp, {},
         {11, 2, 0}, {{6, 2, 0}, {-4, 2, 0}}},
        // From 10 away, radius 5: the tangent points lie 60 degrees off.
        {"tangents to a circle", round, OdDb::kOsModeTan, {}, {11, 2, 0},
         {{3.5, 2 + 5 * kOsnapRoot3Half, 0}, {3.5, 2 - 5 * kOsnapRoot3Half, 0}}},
        {"no tangent from inside a circle", round, OdDb::kOsModeTan, {}, {2, 2, 0}, {}},
        {"arc ends", quarter, OdDb::kOsModeEnd, {}, {}, {{5, 0, 0}, {0, 5, 0}}},
        {"arc middle", quarter, OdDb::kOsModeMid, {}, {}, {{5 * kOsnapRoot2Half, 5 * kOsnapRoot2Half, 0}}},
        {"arc quadrants on the arc only", quarter, OdDb::kOsModeQuad, {}, {}, {{5, 0, 0}, {0, 5, 0}}},
        {"nearest off an arc's sweep is its nearer end", quarter, OdDb::kOsModeNear, {-3, -4, 0}, {},
         {{5, 0, 0}}},
        {"only the tangent point on the arc", quarter, OdDb::kOsModeTan, {}, {10, 0, 0},
         {{2.5, 5 * kOsnapRoot3Half, 0}}},
        {"polyline ends of each segment", bulged, OdDb::kOsModeEnd, {}, {},
         {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"polyline middles: the bulge's and the straight segment's", bulged, OdDb::kOsModeMid, {}, {},
         {{5, -5, 0}, {10, 5, 0}}},
        {"polyline centre of its arc segment", bulged, OdDb::kOsModeCen, {}, {}, {{5, 0, 0}}},
        {"nearest on a polyline: on its bulge", bulged, OdDb::kOsModeNear, {5, -9, 0}, {}, {{5, -5, 0}}},
        {"ellipse quadrants", fullEllipse, OdDb::kOsModeQuad, {}, {}, {{4, 0, 0}, {0, 2, 0}, {-4, 0, 0}, {0, -2, 0}}},
        {"nearest on an ellipse", fullEllipse, OdDb::kOsModeNear, {0, 5, 0}, {}, {{0, 2, 0}}},
        {"ellipse centre", fullEllipse, OdDb::kOsModeCen, {}, {}, {{0, 0, 0}}},
        {"elliptical arc ends", ellipseArc, OdDb::kOsModeEnd, {}, {},
         {{4 * kOsnapRoot2Half, -2 * kOsnapRoot2Half, 0}, {4 * kOsnapRoot2Half, 2 * kOsnapRoot2Half, 0}}},
        // The arc is symmetric about the major axis: half its length is there.
        {"elliptical arc middle", ellipseArc, OdDb::kOsModeMid, {}, {}, {{4, 0, 0}}},
        // From (8, 0) the tangent points of x^2/16 + y^2/4 = 1 lie on its
        // polar x 8/16 = 1: x = 2, y = +-sqrt 3.
        {"tangents to an ellipse", fullEllipse, OdDb::kOsModeTan, {}, {8, 0, 0},
         {{2, std::sqrt(3.0), 0}, {2, -std::sqrt(3.0), 0}}},
        {"no tangent from inside an ellipse", fullEllipse, OdDb::kOsModeTan, {}, {3, 0, 0}, {}},
        {"no tangent point off an elliptical arc", ellipseArc, OdDb::kOsModeTan, {}, {8, 0, 0}, {}},
        // From (0, 5): (b^2 - a^2) sin t cos t - b 5 cos t = 0 gives
        // cos t = 0 and sin t = -5/6.
        {"perpendicular feet on an ellipse", fullEllipse, OdDb::kOsModePerp, {}, {0, 5, 0},
         {{0, 2, 0}, {0, -2, 0}, {2 * std::sqrt(11.0) / 3, -5.0 / 3, 0}, {-2 * std::sqrt(11.0) / 3, -5.0 / 3, 0}}},
        {"perpendicular feet on an elliptical arc only", ellipseArc, OdDb::kOsModePerp, {}, {10, 0, 0}, {{4, 0, 0}}},
        {"geometric centre of a closed square", osnapClosedPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 0, 0, 0}),
         OdDb::OsnapMode(KrCurvesHelper::kOsModeGeomCen), {}, {}, {{5, 5, 0}}},
        // Up the Y axis, then half a circle of radius 5 clockwise back
        // down: a half disc, its centroid 4 r / (3 pi) off the diameter.
        {"geometric centre of a half disc", osnapClosedPolyline({{0, 0}, {0, 10}}, {0, -1}),
         OdDb::OsnapMode(KrCurvesHelper::kOsModeGeomCen), {}, {}, {{20.0 / (3 * kOsnapPi), 5, 0}}},
        {"an open polyline has no geometric centre",
         osnapClosedPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 0, 0, 0}, false),
         OdDb::OsnapMode(KrCurvesHelper::kOsModeGeomCen), {}, {}, {}},
        {"a closed polyline of no area has none", osnapClosedPolyline({{0, 0}, {10, 0}}, {0, 0}),
         OdDb::OsnapMode(KrCurvesHelper::kOsModeGeomCen), {}, {}, {}},
        {"node of a point", osnapPointAt({3, 4, 5}), OdDb::kOsModeNode, {}, {}, {{3, 4, 5}}},
        {"a line has no node", slanted, OdDb::kOsModeNode, {}, {}, {}},
        {"insertion of left text", osnapText({1, 1, 0}, 0, {9, 9, 0}), OdDb::kOsModeIns, {}, {}, {{1, 1, 0}}},
        {"insertion of centred text is its alignment point", osnapText({1, 1, 0}, 1, {5, 1, 0}), OdDb::kOsModeIns, {},
         {}, {{5, 1, 0}}},
        {"insertion of paragraph text", osnapMText({2, 3, 0}), OdDb::kOsModeIns, {}, {}, {{2, 3, 0}}},
        {"insertion of a block reference", osnapBlockReference({7, 8, 0}), OdDb::kOsModeIns, {}, {}, {{7, 8, 0}}},
    };
    const OdGeMatrix3d plan; // world and eye axes agree
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A fresh array for each row, so that points of an earlier row cannot be counted in a
        // later one.
        OdArray<OdGePoint3d> points;
        // eOk is required for the empty rows too. It tells a known entity without such a point
        // from a kind that is not handled, which the next test expects as eNotApplicable.
        CHECK(c.entity->getOsnapPoints(c.mode, 0, c.pick, c.last, plan, points) == eOk);
        // Stands after the query, so the points are reported with the comparison below and not
        // with the status check above.
        CAPTURE(osnapDescribe(points));
        CHECK(osnapSamePoints(points, c.expected));
    }
}

TEST_CASE("nearest follows the view direction; unknown kinds and a missing library find nothing")
{
    {
        // The inner block ends this scope before the second half of the test, which reads the
        // previous hook and removes it itself.
        const OsnapHookScope hook;
        // Looking along X the line (0,0,0)-(10,10,0) is seen as running up
        // the screen; the pick at height 5 meets its middle.
        const OdGeMatrix3d alongX = OdGeMatrix3d::worldToPlane(OdGeVector3d(1, 0, 0));
        OdArray<OdGePoint3d> points;
        // The pick's x of 100 lies along the view direction and must not matter. Measured in
        // space, the nearest point would be the end (10,10,0) instead of (5,5,0).
        CHECK(osnapLine({0, 0, 0}, {10, 10, 0})->getOsnapPoints(OdDb::kOsModeNear, 0, {100, 5, 0}, {}, alongX, points) ==
              eOk);
        CHECK(osnapSamePoints(points, {{5, 5, 0}}));

        // A ray stands for the kinds the hook does not handle: the status says so, although a ray
        // does have a start point.
        OdSmartPtr<OdDbRay> ray = OdRxObjectImpl<OdDbRay>::createObject();
        // The array still holds (5,5,0) from the query above, which would make the emptiness check
        // fail.
        points.clear();
        CHECK(ray->getOsnapPoints(OdDb::kOsModeEnd, 0, {}, {}, OdGeMatrix3d(), points) == eNotApplicable);
        CHECK(points.isEmpty());
    }
    // Removes the hook by hand, since OsnapHookScope can only install one. The line queried would
    // otherwise answer with its two ends.
    CKrDbExtension* previous = GetKrDbExtension();
    SetKrDbExtension(nullptr);
    OdArray<OdGePoint3d> points;
    const OdResult without = osnapLine({0, 0, 0}, {1, 0, 0})->getOsnapPoints(OdDb::kOsModeEnd, 0, {}, {}, OdGeMatrix3d(),
                                                                         points);
    // Put back before the checks, so that their outcome cannot leave later tests without the
    // previous hook.
    SetKrDbExtension(previous);
    CHECK(without == eNotApplicable);
    CHECK(points.isEmpty());
}

// "This" is the entity the method is called on and "Arg" the one passed in, so swapping first and
// second in a row changes its meaning.
TEST_CASE("the kit's intersections extend the operands asked for, and intersect as seen along a plane's normal")
{
    const OsnapHookScope hook;
    // Runs along y = 0 from x = 0 to 1 and falls short of x = 5, where both other lines stand.
    // Only when it is extended can a meeting at (5,0) come about.
    const OdDbEntityPtr shortLine = osnapLine({0, 0, 0}, {1, 0, 0});
    const OdDbEntityPtr across = osnapLine({5, -1, 0}, {5, 2, 0});
    // Starts at y = 1, so it does not reach y = 0 unless it is extended as well. That is what sets
    // kExtendThis apart from kExtendBoth.
    const OdDbEntityPtr above = osnapLine({5, 1, 0}, {5, 2, 0});
    struct Case
    {
        const char* name;
        // Plain pointers into the smart pointers above, which have to outlive the table.
        const OdDbEntity* first;
        const OdDbEntity* second;
        OdDb::Intersect type;
        std::vector<OdGePoint3d> expected;
    };
    const Case cases[] = {
        {"within both: apart", shortLine.get(), across.get(), OdDb::kOnBothOperands, {}},
        {"this one extended reaches the other", shortLine.get(), across.get(), OdDb::kExtendThis, {{5, 0, 0}}},
        {"the other extended does not reach this one", shortLine.get(), across.get(), OdDb::kExtendArg, {}},
        {"this one extended misses the other's segment", shortLine.get(), above.get(), OdDb::kExtendThis, {}},
        {"both extended", shortLine.get(), above.get(), OdDb::kExtendBoth, {{5, 0, 0}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        OdArray<OdGePoint3d> points;
        // Finding no intersection is still a success: the rows with an empty expectation require
        // eOk as well.
        CHECK(c.first->intersectWith(c.second, c.type, points) == eOk);
        CAPTURE(osnapDescribe(points));
        CHECK(osnapSamePoints(points, c.expected));
    }

    // Skew lines pass each other in space but cross as seen from above, on
    // the plane through the origin.
    const OdDbEntityPtr low = osnapLine({0, 0, 0}, {10, 0, 0});
    // Passes over low at height 3, above (5,0,0).
    const OdDbEntityPtr high = osnapLine({5, -5, 3}, {5, 5, 3});
    OdArray<OdGePoint3d> points;
    // Without a plane the lines are intersected in space, where they stay 3 apart.
    CHECK(low->intersectWith(high.get(), OdDb::kOnBothOperands, points) == eOk);
    CHECK(points.isEmpty());
    // With a plane both lines are seen along its normal, and the point expected is the one on the
    // plane, (5,0,0), not the one on high at z = 3.
    CHECK(low->intersectWith(high.get(), OdDb::kOnBothOperands, OdGePlane(OdGePoint3d(), OdGeVector3d(0, 0, 1)),
                             points) == eOk);
    CHECK(osnapSamePoints(points, {{5, 0, 0}}));
    // A circle standing edge-on to the plane would flatten to a line: not
    // intersected here.
    OdSmartPtr<OdDbCircle> standing = OdRxObjectImpl<OdDbCircle>::createObject();
    // The circle stands in the YZ plane because its normal is X, and the projection runs along Z.
    // The refusal has to be eNotApplicable; eOk with no points would claim that the two do not
    // meet.
    standing->setRadius(2.0);
    standing->setNormal(OdGeVector3d(1, 0, 0));
    points.clear();
    CHECK(low->intersectWith(standing.get(), OdDb::kOnBothOperands, OdGePlane(OdGePoint3d(), OdGeVector3d(0, 0, 1)),
                             points) == eNotApplicable);
    CHECK(points.isEmpty());
}

// Calls KrCurvesHelper directly, so no hook is installed here. The curves are passed by id and
// therefore have to live in a database.
TEST_CASE("running snaps: apparent intersections as the view shows them, geometric centres")
{
    // Declared before the database it creates, so it is destroyed after it.
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    // Keeps the model space open for writing. The plain pointer taken from it on the next line is
    // valid only as long as this smart pointer holds the object.
    const OdDbObjectPtr spaceObject = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord* space = OdDbBlockTableRecord::cast(spaceObject.get());
    // Skew lines: they pass each other in space and cross as seen from
    // above at x = 5, y = 0; the snap lies on the first of the two.
    const OdDbObjectId low = space->appendEntity(osnapLine({0, 0, 0}, {10, 0, 0}).get());
    const OdDbObjectId high = space->appendEntity(osnapLine({5, -5, 3}, {5, 5, 3}).get());
    // Ends at y = 1, so seen from above it stops short of low at y = 0, although its extension
    // would cross it.
    const OdDbObjectId shortHigh = space->appendEntity(osnapLine({5, 1, 3}, {5, 5, 3}).get());
    const OdDbObjectId square =
        space->appendEntity(osnapClosedPolyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, {0, 0, 0, 0}).get());
    // Crosses the square's lower edge at (25,0) from 3 above. It ends at y = 5, inside the square,
    // so there is no second crossing on the upper edge.
    const OdDbObjectId across = space->appendEntity(osnapLine({25, -5, 3}, {25, 5, 3}).get());
    const OdGeVector3d fromAbove(0, 0, 1);
    struct Case
    {
        const char* name;
        // The order matters for apparent intersections: the point lies on the first curve, so
        // swapping low and high moves it from z = 0 to z = 3.
        std::vector<OdDbObjectId> entities;
        // A sum of mode bits, where 16384 switches the snaps off whatever else is set.
        int osmode;
        OdGePoint3d pick;
        OdGeVector3d view;
        bool found;
        OdGePoint3d point;
        // The mode that answered, as a number and not as a bit: in the found rows it is the bit's
        // exponent plus one, so 1024 = 2^10 gives 11 and 2048 = 2^11 gives 12.
        int mode;
    };
    const Case cases[] = {
        {"apparent intersection on the first", {low, high}, 2048, {5.2, 0.3, 0}, fromAbove, true, {5, 0, 0}, 12},
        {"apparent intersection on the other first", {high, low}, 2048, {5.2, 0.3, 0}, fromAbove, true, {5, 0, 3}, 12},
        {"no real intersection of skew lines", {low, high}, 32, {5.2, 0.3, 0}, fromAbove, false, {}, 0},
        {"no apparent intersection where they do not cross on screen", {low, shortHigh}, 2048, {5, 0.5, 0}, fromAbove,
         false, {}, 0},
        {"apparent intersection with a polyline's segment", {square, across}, 2048, {25.2, 0.3, 0}, fromAbove, true,
         {25, 0, 0}, 12},
        {"geometric centre", {square}, 1024, {21, 1, 0}, fromAbove, true, {25, 5, 0}, 11},
        {"snaps off", {low, high}, 2048 | 16384, {5, 0, 0}, fromAbove, false, {}, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Start values that match no expected result: a call that returns true without writing its
        // outputs fails the checks below.
        OdGePoint3d point(-1, -1, -1);
        int mode = 0;
        CHECK(KrCurvesHelper::FindOsnapPoint(c.entities, c.osmode, c.pick, nullptr, c.view, point, mode) == c.found);
        // When nothing is found the row's point and mode are placeholders, and what the call
        // leaves in its outputs is not examined.
        if (c.found) {
            // The distance includes the height, so a point on the wrong one of two skew lines, 3
            // above or below, is caught.
            CHECK(point.distanceTo(c.point) < 1e-9);
            CHECK(mode == c.mode);
        }
    }
}

// Each row acquires curves, moves the cursor near their extension or parallel paths and checks
// both the tracked point and the curves it was derived from.
TEST_CASE("tracking paths: extensions and parallels of acquired curves as the view shows them")
{
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    const OdDbObjectPtr spaceObject = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord* space = OdDbBlockTableRecord::cast(spaceObject.get());
    const OdDbObjectId low = space->appendEntity(osnapLine({0, 0, 0}, {10, 0, 0}).get());
    // Parallel to low, 0.5 away. With the cursor at y = 0.2 low's path is 0.2 away and twin's 0.3,
    // so low wins although the row lists twin first.
    const OdDbObjectId twin = space->appendEntity(osnapLine({0, 0.5, 0}, {10, 0.5, 0}).get());
    // Above the others and upright: its extension crosses low's at x = 20
    // as seen from above.
    const OdDbObjectId raised = space->appendEntity(osnapLine({20, 5, 3}, {20, 10, 3}).get());
    const OdDbObjectId gone = space->appendEntity(osnapLine({0, -3, 0}, {10, -3, 0}).get());
    // The id outlives the erased entity, so a row can still pass it in, as happens when a curve is
    // deleted after it was acquired.
    gone.openObject(OdDb::kForWrite)->erase(true);
    // Needs an address that lasts as long as the table, since the rows hold a pointer to it.
    const OdGePoint3d base(0, 5, 0);
    struct Case
    {
        const char* name;
        std::vector<OdDbObjectId> acquired;
        int osmode;
        OdGePoint3d cursor;
        // Null when no point has been given yet; the parallel mode then has nothing to run its
        // path through and finds nothing.
        const OdGePoint3d* base;
        // The reach around the cursor as seen in the view. From (20.3,-0.4) the crossing at (20,0)
        // is sqrt(0.09 + 0.16) = 0.5 away: inside 1.0 but outside 0.45, where the foot on the
        // nearer path, (20,-0.4,3), is taken instead.
        double aperture;
        bool found;
        OdGePoint3d point;
        int mode;
        // For an extension this is the end it continues from, (10,0,0) on low; for a parallel it
        // is the base point itself.
        OdGePoint3d from; // where the first curve's path leaves it
        bool twoCurves;
    };
    const Case cases[] = {
        // The cursor's height does not count: the foot as seen from above.
        {"beyond the end", {low}, 4096, {14, 0.3, 7}, nullptr, 1.0, true, {14, 0, 0}, 13, {10, 0, 0}, false},
        {"parallel paths never cross: the nearer", {twin, low}, 4096, {14, 0.2, 0}, nullptr, 1.0, true, {14, 0, 0},
         13, {10, 0, 0}, false},
        // raised's path (0.3 away) is nearer than low's (0.4): the crossing
        // lies on raised, at its height; 0.5 away it is out of a smaller
        // aperture.
        {"crossing of two paths, on the nearer", {low, raised}, 4096, {20.3, -0.4, 0}, nullptr, 1.0, true, {20, 0, 3},
         13, {20, 5, 3}, true},
        {"crossing beyond the aperture", {low, raised}, 4096, {20.3, -0.4, 0}, nullptr, 0.45, true, {20, -0.4, 3}, 13,
         {20, 5, 3}, false},
        {"parallel through the base point", {low}, 8192, {3, 5.4, 0}, &base, 1.0, true, {3, 5, 0}, 14, {0, 5, 0},
         false},
        {"parallel without a base point", {low}, 8192, {3, 5.4, 0}, nullptr, 1.0, false, {}, 0, {}, false},
        {"an erased curve is let go", {gone}, 4096, {14, -3, 0}, nullptr, 1.0, false, {}, 0, {}, false},
        {"snaps off", {low}, 4096 | 16384, {14, 0, 0}, nullptr, 1.0, false, {}, 0, {}, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        OdGePoint3d point(-1, -1, -1);
        // Made anew for each row, so that a second curve set by a crossing cannot show up in a
        // later row with a single path.
        KrCurvesHelper::TrackingCurve first, second;
        CHECK(KrCurvesHelper::FindTrackingPoint(c.acquired, c.osmode, c.cursor, c.base, OdGeVector3d(0, 0, 1),
                                                c.aperture, point, first, &second) == c.found);
        if (c.found) {
            CHECK(point.distanceTo(c.point) < 1e-9);
            CHECK(first.snapMode == c.mode);
            CHECK(first.snapPoint.distanceTo(c.from) < 1e-9);
            // The second curve's id is set only when the point is a crossing of two paths; a null
            // id tells the caller that a single path was used.
            CHECK(second.id.isNull() == !c.twoCurves);
        }
    }
}
