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
struct CornerDrawing
{
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    OdDbObjectPtr spaceObject = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord* space = OdDbBlockTableRecord::cast(spaceObject.get());
    CKrWvAPIHelperImpl helper;

    void length(const char* name, double value) { db->setHeaderVar(OdString(name), OdResBuf::newRb(40, value).get()); }
    OdDbObjectId line(OdGePoint3d from, OdGePoint3d to)
    {
        auto made = OdRxObjectImpl<OdDbLine>::createObject();
        made->setStartPoint(from);
        made->setEndPoint(to);
        return space->appendEntity(made.get());
    }
    OdDbLine* open(const OdDbObjectId& id)
    {
        held = id.openObject();
        return OdDbLine::cast(held.get());
    }
    int count() const { return int(space->entityIds().size()); }
    OdDbObjectPtr held;
};

bool cornerNear(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) < 1e-9; }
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

    // Parallel lines, an arc with a chamfer and a wrong count join nothing.
    CornerDrawing d;
    d.length("FILLETRAD", 1.0);
    OdArray<OdDbObjectId> parallel;
    parallel.push_back(d.line({0, 0, 0}, {8, 0, 0}));
    parallel.push_back(d.line({0, 2, 0}, {8, 2, 0}));
    OdArray<OdGePoint3d> picks;
    picks.push_back({1, 0, 0});
    picks.push_back({1, 2, 0});
    CHECK_FALSE(d.helper.FilletEntities(nullptr, d.space, parallel, picks));
    auto arc = OdRxObjectImpl<OdDbArc>::createObject();
    arc->setRadius(1.0);
    OdArray<OdDbObjectId> withArc;
    withArc.push_back(parallel[0]);
    withArc.push_back(d.space->appendEntity(arc.get()));
    CHECK_FALSE(d.helper.ChamferEntities(nullptr, d.space, withArc, picks));
    withArc.resize(1);
    CHECK_FALSE(d.helper.ChamferEntities(nullptr, d.space, withArc, picks));
    CHECK(d.count() == 3);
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
    const double quarter = std::tan(M_PI / 8.0); // a quarter circle's bulge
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
        CHECK((row.fillet ? d.helper.FilletPolyline(nullptr, d.space, id)
                          : d.helper.ChamferPolyline(nullptr, d.space, id)) == row.done);
        const OdDbObjectPtr object = id.openObject();
        const OdDbPolyline* result = OdDbPolyline::cast(object.get());
        REQUIRE(result->numVerts() == row.points.size());
        for (unsigned i = 0; i < result->numVerts(); ++i) {
            CAPTURE(i);
            OdGePoint2d point;
            result->getPointAt(i, point);
            CHECK(point.x == doctest::Approx(row.points[i].x));
            CHECK(point.y == doctest::Approx(row.points[i].y));
            CHECK(result->getBulgeAt(i) == doctest::Approx(row.bulges[i]));
        }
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
    CHECK(cornerNear(start, {-root5, 0, 0}));
    CHECK(cornerNear(end, onArc));
}
