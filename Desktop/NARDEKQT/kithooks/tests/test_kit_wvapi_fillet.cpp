// The Wv helper's fillets and chamfers through the command base's engines:
// corners worked by hand.
#include "KrWvAPIHelperImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbPolylines.h"
#include <doctest/doctest.h>
#include <cmath>

namespace {
// Each test case builds one of these fresh drawings, sets the size variables in its header,
// appends entities to model space and runs a fillet or chamfer call of the helper on their ids.
// The results are read back from the database by id and compared with coordinates worked out by
// hand, mostly from tables of rows. Member order matters: the database comes from kit, spaceObject
// from the database, and space is a bare pointer that lives on spaceObject. Since the drawing is
// shared within a row, sizes must be set before the helper call that reads them.
struct CornerDrawing
{
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    OdDbObjectPtr spaceObject = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord* space = OdDbBlockTableRecord::cast(spaceObject.get());
    CKrWvAPIHelperImpl helper;

    // The value travels as a result buffer of group code 40, the code for a real number.
    void length(const char* name, double value) { db->setHeaderVar(OdString(name), OdResBuf::newRb(40, value).get()); }
    // The line becomes the last entity of model space. Tests rely on that append order when they
    // look up a new fillet or chamfer as entityIds()[2], after the two source curves.
    OdDbObjectId line(OdGePoint3d from, OdGePoint3d to)
    {
        auto made = OdRxObjectImpl<OdDbLine>::createObject();
        made->setStartPoint(from);
        made->setEndPoint(to);
        return space->appendEntity(made.get());
    }
    // The returned pointer is borrowed from held, so it is good until the next call of open(),
    // which replaces held. Use the result within one expression, as the checks do, and do not keep
    // two at once. An id of another type gives a null cast.
    OdDbLine* open(const OdDbObjectId& id)
    {
        held = id.openObject();
        return OdDbLine::cast(held.get());
    }
    int count() const { return int(space->entityIds().size()); }
    OdDbObjectPtr held;
};

// This is an absolute distance in drawing units, far tighter than doctest::Approx, which the
// scalar checks use with its default tolerance of about 1e-5.
bool cornerNear(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

// Fillets (else chamfers) the polyline's corners and compares its vertices
// and bulges with the expected ones.
void checkPolylineCorners(CornerDrawing& d, const OdDbObjectId& id, bool fillet, bool done,
                          const std::vector<OdGePoint2d>& points, const std::vector<double>& bulges)
{
    // The vertices below are compared whatever done says, so a row that expects a refusal must
    // list the polyline as it was drawn.
    CHECK((fillet ? d.helper.FilletPolyline(nullptr, d.space, id) : d.helper.ChamferPolyline(nullptr, d.space, id)) ==
          done);
    const OdDbObjectPtr object = id.openObject();
    const OdDbPolyline* result = OdDbPolyline::cast(object.get());
    // Stopping here on a wrong count keeps the loop from indexing past the end of points and
    // bulges.
    REQUIRE(result->numVerts() == points.size());
    for (unsigned i = 0; i < result->numVerts(); ++i) {
        CAPTURE(i);
        OdGePoint2d point;
        result->getPointAt(i, point);
        CHECK(point.x == doctest::Approx(points[i].x));
        CHECK(point.y == doctest::Approx(points[i].y));
        CHECK(result->getBulgeAt(i) == doctest::Approx(bulges[i]));
    }
}
} // namespace

TEST_CASE("two lines are filleted or chamfered at the corner their picks lie beside")
{
    struct Row
    {
        const char* name;
        bool fillet;
        double first, second; // FILLETRAD, or CHAMFERA and CHAMFERB
        bool done;
        OdGePoint3d aEnd, bStart; // the lines' new ends at the corner
        int entities;             // afterwards, with the two lines
    };
    // Extended, both lines meet at (10, 0), where neither reaches as drawn. At a right angle a
    // fillet's touch points lie one radius from the corner, so radius 2 gives (8, 0) and (10, 2),
    // the ends already there, and just the arc is new. Radius 20 would need 20 units of legs that
    // are 10 long from the corner. Chamfer 1 and 3 lengthens the first line to (9, 0) and shortens
    // the second to start at (10, 3). Sizes of zero add no entity, hence a count of 2.
    const Row rows[] = {
        {"fillet of radius 2", true, 2.0, 0.0, true, {8, 0, 0}, {10, 2, 0}, 3},
        {"radius 0: the lines meet", true, 0.0, 0.0, true, {10, 0, 0}, {10, 0, 0}, 2},
        {"a radius the legs cannot hold", true, 20.0, 0.0, false, {8, 0, 0}, {10, 2, 0}, 2},
        {"chamfer 1 and 3", false, 1.0, 3.0, true, {9, 0, 0}, {10, 3, 0}, 3},
        {"chamfer 0 and 0: they meet", false, 0.0, 0.0, true, {10, 0, 0}, {10, 0, 0}, 2},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CornerDrawing d;
        if (row.fillet)
            d.length("FILLETRAD", row.first);
        d.length("CHAMFERA", row.first);
        d.length("CHAMFERB", row.second);
        OdArray<OdDbObjectId> ids;
        ids.push_back(d.line({0, 0, 0}, {8, 0, 0}));
        ids.push_back(d.line({10, 2, 0}, {10, 10, 0}));
        OdArray<OdGePoint3d> picks;
        // Each pick belongs to the id at the same index and lies on the part of its line that is
        // to stay.
        picks.push_back({4, 0, 0});
        picks.push_back({10, 6, 0});
        const bool done = row.fillet ? d.helper.FilletEntities(nullptr, d.space, ids, picks)
                                     : d.helper.ChamferEntities(nullptr, d.space, ids, picks);
        CHECK(done == row.done);
        CHECK(cornerNear(d.open(ids[0])->startPoint(), {0, 0, 0}));
        CHECK(cornerNear(d.open(ids[0])->endPoint(), row.aEnd));
        CHECK(cornerNear(d.open(ids[1])->startPoint(), row.bStart));
        CHECK(cornerNear(d.open(ids[1])->endPoint(), {10, 10, 0}));
        CHECK(d.count() == row.entities);
        // The centre is 2 above y = 0 and 2 left of x = 10. Arcs run counterclockwise, so this one
        // starts on the first line at 270 degrees and ends on the second at 360.
        if (row.entities == 3 && row.fillet) {
            const OdDbObjectPtr object = d.space->entityIds()[2].openObject();
            const OdDbArc* arc = OdDbArc::cast(object.get());
            REQUIRE(arc);
            CHECK(cornerNear(arc->center(), {8, 2, 0}));
            CHECK(arc->radius() == doctest::Approx(2.0));
            OdGePoint3d start, end;
            arc->getStartPoint(start);
            arc->getEndPoint(end);
            CHECK(cornerNear(start, {8, 0, 0}));
            CHECK(cornerNear(end, {10, 2, 0}));
        }
    }

    // Parallel lines, a circle (no curve with ends) and a wrong count join
    // nothing.
    CornerDrawing d;
    // The lines are 2 apart, so a half circle of radius 1 would just fit between them; the refusal
    // is therefore about their being parallel, not about the size.
    d.length("FILLETRAD", 1.0);
    OdArray<OdDbObjectId> parallel;
    parallel.push_back(d.line({0, 0, 0}, {8, 0, 0}));
    parallel.push_back(d.line({0, 2, 0}, {8, 2, 0}));
    OdArray<OdGePoint3d> picks;
    picks.push_back({1, 0, 0});
    picks.push_back({1, 2, 0});
    CHECK_FALSE(d.helper.FilletEntities(nullptr, d.space, parallel, picks));
    CHECK_FALSE(d.helper.ChamferEntities(nullptr, d.space, parallel, picks));
    auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setRadius(1.0);
    OdArray<OdDbObjectId> withCircle;
    withCircle.push_back(parallel[0]);
    withCircle.push_back(d.space->appendEntity(circle.get()));
    CHECK_FALSE(d.helper.ChamferEntities(nullptr, d.space, withCircle, picks));
    // One id is left against two picks.
    withCircle.resize(1);
    CHECK_FALSE(d.helper.ChamferEntities(nullptr, d.space, withCircle, picks));
    // The two lines and the circle: none of the refused calls left a joining entity behind.
    CHECK(d.count() == 3);
    CHECK(cornerNear(d.open(parallel[0])->endPoint(), {8, 0, 0}));
}

TEST_CASE("a line and an arc are chamfered along each from their crossing next to the picks")
{
    // The line y = 0 crosses the circle of radius 5 about (0, 3) at (-4, 0)
    // and (4, 0); the picks lie next to (-4, 0), the arc's at 0.3 past pi.
    // The chamfer cuts CHAMFERA off the line and CHAMFERB along the arc.
    const double atCrossing = M_PI + std::atan2(3.0, 4.0);
    struct Row
    {
        const char* name;
        double arcEnd;    // the arc as drawn ends here (starts at pi)
        double a, b;
        bool done;
        double lineEnd;   // x of the line's new end
        double arcNewEnd; // the arc's new end angle
    };
    // An arc length divided by the radius 5 is the angle to take off, so CHAMFERB 2 removes 0.4.
    // The kept arc from pi to the crossing is about 3.22 long, which holds 2 but not 4; the kept
    // line from -10 to -4 is 6 long, which holds 1 but not 7. In the short-arc row the distance
    // still counts from the crossing: measured from the drawn end at pi + 0.3, a cut of 0.4 would
    // pass the arc's start.
    const Row rows[] = {
        {"1 and 2", 2.0 * M_PI, 1.0, 2.0, true, -5.0, atCrossing - 2.0 / 5.0},
        {"0 and 0: they meet", 2.0 * M_PI, 0.0, 0.0, true, -4.0, atCrossing},
        {"an arc short of the line reaches out first", M_PI + 0.3, 1.0, 2.0, true, -5.0, atCrossing - 2.0 / 5.0},
        {"longer than the arc's part", 2.0 * M_PI, 1.0, 4.0, false, 10.0, 2.0 * M_PI},
        {"longer than the line's part", 2.0 * M_PI, 7.0, 1.0, false, 10.0, 2.0 * M_PI},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CornerDrawing d;
        d.length("CHAMFERA", row.a);
        d.length("CHAMFERB", row.b);
        OdArray<OdDbObjectId> ids;
        ids.push_back(d.line({-10, 0, 0}, {10, 0, 0}));
        auto arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter({0, 3, 0});
        arc->setRadius(5.0);
        arc->setStartAngle(M_PI);
        arc->setEndAngle(row.arcEnd);
        ids.push_back(d.space->appendEntity(arc.get()));
        OdArray<OdGePoint3d> picks;
        picks.push_back({-8, 0, 0});
        // This is the point at angle pi + 0.2. It lies on the arc in all the rows, even the one
        // ending at pi + 0.3, and before the crossing, so the stretch starting at pi is the one
        // kept.
        picks.push_back({-5.0 * std::cos(0.2), 3.0 - 5.0 * std::sin(0.2), 0});
        CHECK(d.helper.ChamferEntities(nullptr, d.space, ids, picks) == row.done);
        // A refused chamfer must leave both curves exactly as drawn.
        const double lineEnd = row.done ? row.lineEnd : 10.0;
        const double arcEnd = row.done ? row.arcNewEnd : row.arcEnd;
        CHECK(cornerNear(d.open(ids[0])->startPoint(), {-10, 0, 0}));
        CHECK(cornerNear(d.open(ids[0])->endPoint(), {lineEnd, 0, 0}));
        const OdGePoint3d onArc(5.0 * std::cos(arcEnd), 3.0 + 5.0 * std::sin(arcEnd), 0);
        {
            const OdDbObjectPtr object = ids[1].openObject();
            const OdDbArc* cut = OdDbArc::cast(object.get());
            OdGePoint3d start, end;
            cut->getStartPoint(start);
            cut->getEndPoint(end);
            CHECK(cornerNear(start, {-5, 3, 0}));
            CHECK(cornerNear(end, onArc));
        }
        // With both distances 0 the curves meet in the crossing itself and no chamfer line is
        // added. One distance above 0 would be enough to need one.
        const bool joined = row.done && (row.a > 0.0 || row.b > 0.0);
        REQUIRE(d.count() == (joined ? 3 : 2));
        if (joined) {
            const OdDbObjectPtr object = d.space->entityIds()[2].openObject();
            const OdDbLine* chamfer = OdDbLine::cast(object.get());
            REQUIRE(chamfer);
            // The chamfer runs from the first id's curve to the second's.
            CHECK(cornerNear(chamfer->startPoint(), {lineEnd, 0, 0}));
            CHECK(cornerNear(chamfer->endPoint(), onArc));
        }
    }
}

TEST_CASE("a polyline's corners between straight segments are filleted or chamfered")
{
    struct Row
    {
        const char* name;
        bool fillet;
        bool done;
        std::vector<OdGePoint2d> points;
        std::vector<double> bulges;
    };
    // A bulge is the tangent of a quarter of the segment's included angle, here (pi / 2) / 4, and
    // positive for counterclockwise. It is stored at the vertex where the segment starts.
    const double quarter = std::tan(M_PI / 8.0); // a quarter circle's bulge
    // The corner vertex (10, 0) gives way to two vertices, so three become four. The fillet's
    // bulge sits on the first of them, index 1. For the chamfer, CHAMFERA is measured back along
    // the incoming segment to (9, 0) and CHAMFERB forward along the outgoing one to (10, 3).
    const Row rows[] = {
        {"fillet of radius 2", true, true, {{0, 0}, {8, 0}, {10, 2}, {10, 10}}, {0, quarter, 0, 0}},
        {"chamfer 1 and 3", false, true, {{0, 0}, {9, 0}, {10, 3}, {10, 10}}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CornerDrawing d;
        d.length("FILLETRAD", 2.0);
        d.length("CHAMFERA", 1.0);
        d.length("CHAMFERB", 3.0);
        auto polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        polyline->addVertexAt(0, {0, 0});
        polyline->addVertexAt(1, {10, 0});
        polyline->addVertexAt(2, {10, 10});
        const OdDbObjectId id = d.space->appendEntity(polyline.get());
        checkPolylineCorners(d, id, row.fillet, row.done, row.points, row.bulges);
    }
    // A radius too large for the segments changes nothing.
    CornerDrawing d;
    d.length("FILLETRAD", 50.0);
    auto polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
    polyline->addVertexAt(0, {0, 0});
    polyline->addVertexAt(1, {10, 0});
    polyline->addVertexAt(2, {10, 10});
    const OdDbObjectId id = d.space->appendEntity(polyline.get());
    CHECK_FALSE(d.helper.FilletPolyline(nullptr, d.space, id));
    CHECK_FALSE(d.helper.FilletPolyline(nullptr, d.space, d.db->getModelSpaceId())); // no polyline
}

TEST_CASE("a line and an arc are filleted by the arc touching both next to the picks")
{
    // The arc's lowest point is (0, 1), so it never reaches the line y = 0. The fillet has to be
    // found from touching both curves, not from a crossing.
    CornerDrawing d;
    d.length("FILLETRAD", 1.0);
    OdArray<OdDbObjectId> ids;
    ids.push_back(d.line({-10, 0, 0}, {10, 0, 0}));
    auto lower = OdRxObjectImpl<OdDbArc>::createObject();
    lower->setCenter({0, 3, 0});
    lower->setRadius(2.0);
    lower->setStartAngle(M_PI);
    lower->setEndAngle(2.0 * M_PI);
    ids.push_back(d.space->appendEntity(lower.get()));
    OdArray<OdGePoint3d> picks;
    // Two circles of radius 1 fit outside the arc and above the line, centred at x = -sqrt 5 and x
    // = sqrt 5, and these picks on the left choose the first. The arc's pick is at 45 degrees past
    // pi, just beyond the touch point at about 41.8, so the stretch up to 2 pi is kept and the
    // arc's start moves instead of its end.
    picks.push_back({-5, 0, 0});
    picks.push_back({-std::sqrt(2.0), 3.0 - std::sqrt(2.0), 0});
    REQUIRE(d.helper.FilletEntities(nullptr, d.space, ids, picks));

    // The fillet's centre lies 1 above the line and 2 + 1 from the arc's:
    // (-sqrt 5, 1). It touches the line at (-sqrt 5, 0) and the arc a
    // third of the way from (0, 3) to it, scaled to 2.
    const double root5 = std::sqrt(5.0);
    const OdGePoint3d onArc(-2.0 * root5 / 3.0, 3.0 - 4.0 / 3.0, 0);
    CHECK(cornerNear(d.open(ids[0])->startPoint(), {-10, 0, 0}));
    CHECK(cornerNear(d.open(ids[0])->endPoint(), {-root5, 0, 0}));
    {
        const OdDbObjectPtr object = ids[1].openObject();
        const OdDbArc* trimmed = OdDbArc::cast(object.get());
        OdGePoint3d start, end;
        trimmed->getStartPoint(start);
        trimmed->getEndPoint(end);
        CHECK(cornerNear(start, onArc)); // the part beyond the touch point is gone
        CHECK(cornerNear(end, {2, 3, 0}));
    }
    REQUIRE(d.count() == 3);
    const OdDbObjectPtr object = d.space->entityIds()[2].openObject();
    const OdDbArc* fillet = OdDbArc::cast(object.get());
    REQUIRE(fillet);
    CHECK(cornerNear(fillet->center(), {-root5, 1, 0}));
    CHECK(fillet->radius() == doctest::Approx(1.0));
    OdGePoint3d start, end;
    fillet->getStartPoint(start);
    fillet->getEndPoint(end);
    // The fillet runs counterclockwise from straight below its centre, at 270 degrees, round to
    // the direction of the arc's centre. That is why its start is on the line and its end on the
    // arc.
    CHECK(cornerNear(start, {-root5, 0, 0}));
    CHECK(cornerNear(end, onArc));
}

TEST_CASE("a polyline's corners next to arc segments are filleted or chamfered along the segments")
{
    // Open: (0, 0) straight to (10, 0), then the half circle about (15, 0)
    // through (15, 5) to (20, 0), clockwise (bulge -1).
    // Fillet of radius 1: its centre lies 1 above the line and 5 + 1 from
    // (15, 0), at (15 - sqrt 35, 1); it touches the line below it and the
    // circle a sixth of the way from (15, 0) to it, times 5.
    const double r35 = std::sqrt(35.0);
    // The line joining the two centres rises 1 over a run of sqrt 35. This angle shortens both
    // sweeps: the fillet turns pi / 2 less it, and the half circle keeps pi less it.
    const double touchAngle = std::atan(1.0 / r35); // below the fillet's end, seen from the centres
    const OdGePoint2d onCircle(15.0 - 5.0 * r35 / 6.0, 5.0 / 6.0);
    // Chamfer 1 and 5 pi / 6 (a twelfth of the circle, along the arc).
    const OdGePoint2d chamferOnCircle(15.0 - 5.0 * std::sqrt(3.0) / 2.0, 2.5);
    struct Row
    {
        const char* name;
        bool fillet;
        // Used as FILLETRAD and as CHAMFERB; CHAMFERA stays 1, which puts the chamfer's first
        // point at (9, 0).
        double size;
        bool done;
        std::vector<OdGePoint2d> points;
        std::vector<double> bulges;
    };
    // The fillet bends counterclockwise and the half circle clockwise, hence the opposite signs of
    // their bulges. Chamfer length 5 pi / 6 over radius 5 takes pi / 6 off the half circle,
    // leaving 5 pi / 6 and a bulge of -tan(5 pi / 24). A fillet of radius 30 would touch the line
    // at x = 15 - sqrt 325, about -3, before its start at 0. The half circle is 5 pi, about 15.7,
    // long, so a chamfer of 20 does not fit.
    const Row rows[] = {
        {"fillet of radius 1",
         true,
         1.0,
         true,
         {{0, 0}, {15.0 - r35, 0}, onCircle, {20, 0}},
         {0, std::tan((M_PI / 2.0 - touchAngle) / 4.0), -std::tan((M_PI - touchAngle) / 4.0), 0}},
        {"chamfer 1 and a twelfth of the circle",
         false,
         5.0 * M_PI / 6.0,
         true,
         {{0, 0}, {9, 0}, chamferOnCircle, {20, 0}},
         {0, 0, -std::tan(5.0 * M_PI / 24.0), 0}},
        {"a fillet the line cannot hold", true, 30.0, false, {{0, 0}, {10, 0}, {20, 0}}, {0, -1, 0}},
        {"a chamfer longer than the arc", false, 20.0, false, {{0, 0}, {10, 0}, {20, 0}}, {0, -1, 0}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CornerDrawing d;
        d.length("FILLETRAD", row.size);
        d.length("CHAMFERA", 1.0);
        d.length("CHAMFERB", row.size);
        auto polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        polyline->addVertexAt(0, {0, 0});
        // The bulge belongs to the segment leaving this vertex: tan(pi / 4) = 1 is a half circle,
        // and the minus sign takes it clockwise over (15, 5).
        polyline->addVertexAt(1, {10, 0}, -1.0);
        polyline->addVertexAt(2, {20, 0});
        const OdDbObjectId id = d.space->appendEntity(polyline.get());
        checkPolylineCorners(d, id, row.fillet, row.done, row.points, row.bulges);
    }

    // Closed: up from (0, 0) to (0, 10), then the half circle about (0, 5)
    // clockwise back down. A chamfer of 1 and 1 at both corners cuts the
    // half circle at both of its ends (0.2 of a turn of radius 5 each):
    // what is left of it keeps pi - 0.4.
    CornerDrawing d;
    // Going round, the half circle enters the corner at (0, 0) but leaves the one at (0, 10), so
    // it takes the first distance at one and the second at the other. Equal distances keep the
    // expected points symmetric about y = 5.
    d.length("CHAMFERA", 1.0);
    d.length("CHAMFERB", 1.0);
    auto polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
    polyline->addVertexAt(0, {0, 0});
    polyline->addVertexAt(1, {0, 10}, -1.0);
    polyline->setClosed(true);
    const OdDbObjectId id = d.space->appendEntity(polyline.get());
    REQUIRE(d.helper.ChamferPolyline(nullptr, d.space, id));
    const OdDbObjectPtr object = id.openObject();
    const OdDbPolyline* result = OdDbPolyline::cast(object.get());
    const double s = 5.0 * std::sin(0.2), c = 5.0 * std::cos(0.2);
    // Each corner yields its incoming cut and then its outgoing one, starting with the corner at
    // (0, 0). The half circle's end near that corner therefore comes first, and what remains of
    // the arc is the closing segment from the last vertex back to the first, so its bulge stands
    // at index 3.
    const OdGePoint2d points[] = {{s, 5.0 - c}, {0, 1}, {0, 9}, {s, 5.0 + c}};
    // Length 1 over radius 5 is 0.2 radians off each end, which leaves pi - 0.4 of the half turn,
    // still clockwise.
    const double bulges[] = {0, 0, 0, -std::tan((M_PI - 0.4) / 4.0)};
    REQUIRE(result->numVerts() == 4u);
    CHECK(result->isClosed());
    for (unsigned i = 0; i < 4; ++i) {
        CAPTURE(i);
        OdGePoint2d point;
        result->getPointAt(i, point);
        CHECK(point.x == doctest::Approx(points[i].x));
        CHECK(point.y == doctest::Approx(points[i].y));
        CHECK(result->getBulgeAt(i) == doctest::Approx(bulges[i]));
    }
}
