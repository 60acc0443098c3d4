// Vertex types, poly types and the spline fit of polylines of vertex
// entities. Expected points are those of the B-spline worked out by hand: a
// clamped spline of one span is a Bezier curve, a uniform periodic cubic
// spline passes (P0 + 4 P1 + P2) / 6 at each knot.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdaTestSupport.h"
#include <doctest/doctest.h>
#include <tuple>
#include <vector>

// Named: the test files are built together, and their helpers' names meet.
namespace oda_polyline_fit {

// A 2D polyline (3D with flags 8) in model space with plain vertices.
OdDbObjectId polylineWith(OdDbDatabase* db, const std::vector<OdGePoint3d>& points, OdInt16 flags = 0)
{
    OdDbObjectPtr space;
    REQUIRE(db->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    OdSmartPtr<OdDb2dPolyline> polyline = flags & 8 ? OdSmartPtr<OdDb2dPolyline>(OdRxObjectImpl<OdDb3dPolyline>::createObject())
                                                    : OdRxObjectImpl<OdDb2dPolyline>::createObject();
    polyline->setPolylineFlags(flags);
    const OdDbObjectId id = OdDbBlockTableRecord::cast(space.get())->appendEntity(polyline.get());
    for (const OdGePoint3d& p : points) {
        OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
        vertex->setPosition(p);
        polyline->appendVertex(vertex.get());
    }
    return id;
}

std::vector<OdGePoint3d> pointsOfType(const OdDb2dPolyline* polyline, int type)
{
    std::vector<OdGePoint3d> points;
    for (const OdDbObjectId& id : polyline->liveVertexIds()) {
        OdDbObjectPtr object;
        REQUIRE(id.openObject(object) == eOk);
        if (OdDbVertex::cast(object.get())->vertexType() == type)
            points.push_back(OdDbVertex::cast(object.get())->position());
    }
    return points;
}

} // namespace oda_polyline_fit

TEST_CASE("vertex types and poly types are the flags of the drawing's format")
{
    OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
    const struct
    {
        OdInt16 flags;
        int type;
    } vertexCases[] = {{0, 0}, {16, 1}, {8, 2}, {1, 3}};
    for (const auto& c : vertexCases) {
        CAPTURE(c.type);
        vertex->setVertexFlags(OdInt16(32 | 8));
        vertex->setVertexType(c.type);
        CHECK(vertex->vertexFlags() == (32 | c.flags)); // other flags stay
        CHECK(vertex->vertexType() == c.type);
    }
    CHECK_THROWS_AS(vertex->setVertexType(4), OdError);

    OdSmartPtr<OdDb2dPolyline> polyline = OdRxObjectImpl<OdDb2dPolyline>::createObject();
    polyline->setPolylineFlags(1);
    const struct
    {
        int type;
        OdInt16 flags;
    } polyCases[] = {{1, 1 | 2}, {2, 1 | 4}, {3, 1 | 4}, {0, 1}};
    for (const auto& c : polyCases) {
        CAPTURE(c.type);
        polyline->setPolyType(c.type);
        CHECK(polyline->polylineFlags() == c.flags);
        CHECK(polyline->polyType() == c.type);
    }
    CHECK_THROWS_AS(polyline->setPolyType(-1), OdError);
}

TEST_CASE("spline fit: control vertices of type 1, fit vertices of type 2 on the B-spline; refusals change nothing")
{
    using namespace oda_polyline_fit;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    db->initialize(OdDb::kEnglish);
    // Quadratic, one span: the Bezier curve, its middle (P0 + 2 P1 + P2) / 4.
    const OdDbObjectId quadratic = polylineWith(db.get(), {{0, 0, 0}, {4, 8, 0}, {8, 0, 0}});
    {
        OdDbObjectPtr object;
        REQUIRE(quadratic.openObject(object, OdDb::kForWrite) == eOk);
        auto* polyline = OdDb2dPolyline::cast(object.get());
        REQUIRE(polyline->splineFit(2, 2) == eOk);
        CHECK(polyline->polyType() == 2);
        CHECK(pointsOfType(polyline, 1).size() == 3);
        const std::vector<OdGePoint3d> fit = pointsOfType(polyline, 2);
        REQUIRE(fit.size() == 3);
        CHECK(near(fit[0], OdGePoint3d(0, 0, 0)));
        CHECK(near(fit[1], OdGePoint3d(4, 4, 0)));
        CHECK(near(fit[2], OdGePoint3d(8, 0, 0)));
        // A second fit replaces the first one's vertices.
        REQUIRE(polyline->splineFit(2, 4) == eOk);
        CHECK(pointsOfType(polyline, 1).size() == 3);
        CHECK(pointsOfType(polyline, 2).size() == 5);
    }
    // Closed cubic through a square: periodic, one point per knot.
    const OdDbObjectId closed = polylineWith(db.get(), {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}}, 1);
    {
        OdDbObjectPtr object;
        REQUIRE(closed.openObject(object, OdDb::kForWrite) == eOk);
        auto* polyline = OdDb2dPolyline::cast(object.get());
        REQUIRE(polyline->splineFit(3, 1) == eOk);
        const std::vector<OdGePoint3d> fit = pointsOfType(polyline, 2);
        REQUIRE(fit.size() == 4);
        // (P0 + 4 P1 + P2) / 6 for P0 = (0,0), P1 = (6,0), P2 = (6,6).
        CHECK(near(fit[0], OdGePoint3d(5, 1, 0)));
        CHECK(near(fit[1], OdGePoint3d(5, 5, 0)));
    }
    for (const auto& [id, type, segments] : std::vector<std::tuple<OdDbObjectId, int, int>>{
             {quadratic, 1, 4}, {quadratic, 3, 0}, {polylineWith(db.get(), {{0, 0, 0}, {1, 1, 0}}), 2, 4}}) {
        OdDbObjectPtr object;
        REQUIRE(id.openObject(object, OdDb::kForWrite) == eOk);
        auto* polyline = OdDb2dPolyline::cast(object.get());
        const auto before = polyline->liveVertexIds();
        const OdInt16 flags = polyline->polylineFlags();
        CHECK(polyline->splineFit(type, segments) == eInvalidInput);
        CHECK(polyline->liveVertexIds() == before);
        CHECK(polyline->polylineFlags() == flags);
    }
    // Outside a database: nothing to add vertices to.
    OdSmartPtr<OdDb2dPolyline> loose = OdRxObjectImpl<OdDb2dPolyline>::createObject();
    CHECK(loose->splineFit(3, 4) == eNotInDatabase);
}
