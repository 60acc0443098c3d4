// Curve fitting of polylines through the C interface (the cardinal spline
// through the vertices with a tension and a density, the kit's spline fit,
// the removal of fitted vertices) and the curve questions of polylines of
// vertex entities.
#include "KrCApiTestSupport.h"
#include "KrAPIRecords.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdTestUndoMemory.h"
#include <doctest/doctest.h>
#include <cmath>
#include <vector>

using namespace KrCApiTest;

namespace krPolylineFitCases {

struct Vertex
{
    double x, y, z;
};

// A polyline of vertex entities in model space, made the way a client
// makes it (POLYLINE, VERTEX lists, SEQEND); its entity name.
void makePolyline(ApiDrawing& drawing, int flags, const std::vector<Vertex>& vertices, hvt_name name)
{
    // KrAPIAppendW reports success as 0, unlike the interface's entity calls, which answer 5100.
    const auto append = [](hvt_resbufW** chain, int code, int kind, hvt_valueW value) {
        REQUIRE(KrAPIAppendW(chain, code, kind, value) == 0);
    };
    // The list is released before the status goes back, so a REQUIRE that fails on the status does
    // not leave the list behind.
    const auto send = [&](hvt_resbufW* list, hvt_name out) {
        const int status = drawing.api.EntMake(list, out);
        KrAPIReleaseW(list);
        return status;
    };
    // One value object serves each append and is cleared before it takes another kind of value, so
    // nothing of the earlier one is left in it.
    hvt_valueW v{};
    hvt_resbufW* polyline = nullptr;
    v.rstring = const_cast<wchar_t*>(L"POLYLINE");
    append(&polyline, 0, 5005, v);
    v = {};
    // The flags become group 70 of the header: the cases use 0 for open, 1 for closed and 8 for a
    // 3D polyline.
    v.rint = short(flags);
    append(&polyline, 70, 5003, v);
    hvt_name ignored{0, 0};
    REQUIRE(send(polyline, ignored) == 5100);
    for (const Vertex& p : vertices) {
        hvt_resbufW* vertex = nullptr;
        v = {};
        v.rstring = const_cast<wchar_t*>(L"VERTEX");
        append(&vertex, 0, 5005, v);
        v = {};
        v.rpoint[0] = p.x;
        v.rpoint[1] = p.y;
        v.rpoint[2] = p.z;
        append(&vertex, 10, 5009, v);
        v = {};
        // A vertex has to match its header: with flags 8 it carries 32 as a 3D polyline vertex,
        // with flags 0 or 1 it carries 0.
        v.rint = short(flags & 8 ? 32 : 0);
        append(&vertex, 70, 5003, v);
        REQUIRE(send(vertex, ignored) == 5100);
    }
    hvt_resbufW* seqend = nullptr;
    v = {};
    v.rstring = const_cast<wchar_t*>(L"SEQEND");
    append(&seqend, 0, 5005, v);
    // Only the call that completes the sequence gives the name the tests use; those from the
    // header and the vertices go into a throwaway.
    REQUIRE(send(seqend, name) == 5100);
}

// Opens the object afresh by its name, so each call sees the drawing's present state. The cast
// gives null for anything but a 2D polyline, a 3D or lightweight one included, so callers that may
// meet those must test the pointer.
OdSmartPtr<OdDb2dPolyline> polylineOf(ApiDrawing& drawing, const hvt_name name)
{
    OdDbObjectId id;
    REQUIRE(CKrAPI::GetObjectId(id, name, drawing.database.get()) == 5100);
    OdDbObjectPtr object;
    REQUIRE(id.openObject(object) == eOk);
    return OdSmartPtr<OdDb2dPolyline>(OdDb2dPolyline::cast(object.get()));
}

// The polyline's vertices of one type, in order.
std::vector<OdGePoint3d> verticesOfType(const OdDb2dPolyline* polyline, int type)
{
    // The cases ask for three types: 0 is a plain vertex, 1 a control vertex kept by a fit and 2 a
    // vertex the fit made.
    std::vector<OdGePoint3d> points;
    for (const OdDbObjectId& id : polyline->liveVertexIds()) {
        OdDbObjectPtr object;
        REQUIRE(id.openObject(object) == eOk);
        const auto* vertex = OdDbVertex::cast(object.get());
        if (vertex->vertexType() == type)
            points.push_back(vertex->position());
    }
    return points;
}

// Computed samples carry rounding errors, so points count as equal when less than 1e-9 apart.
bool near(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

} // namespace krPolylineFitCases

TEST_CASE("curve fit of an open polyline: samples per segment by density, the doubled ends, control vertices of type 1")
{
    using namespace krPolylineFitCases;
    // Samples per segment from the step of the density: 1 / step, but 11
    // for 0.1 (ten additions stay just below 1); other densities use 0.05.
    const struct
    {
        // Density 6 steps by 0.5 and samples a segment at 0 and 0.5, hence 2; density 0 steps by
        // 0.01, hence 100. The values 9 and -1 lie outside the known densities and get the 20
        // samples of step 0.05.
        int density;
        size_t samples;
    } cases[] = {{0, 100}, {1, 50}, {2, 25}, {3, 20}, {4, 11}, {5, 5}, {6, 2}, {9, 20}, {-1, 20}};
    for (const auto& c : cases) {
        CAPTURE(c.density);
        // Each case has its own drawing, so the counts cannot include vertices of an earlier fit.
        ApiDrawing drawing;
        hvt_name name{0, 0};
        makePolyline(drawing, 0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, name);
        REQUIRE(drawing.api.CurveFitPolyline(name, c.density, 0.5) == 5100);
        const auto polyline = polylineOf(drawing, name);
        CHECK(polyline->polyType() == 1);
        const std::vector<OdGePoint3d> control = verticesOfType(polyline.get(), 1);
        REQUIRE(control.size() == 3);
        const std::vector<OdGePoint3d> fitted = verticesOfType(polyline.get(), 2);
        // The first vertex, two segments of samples, the curve's end, the
        // last vertex.
        REQUIRE(fitted.size() == 2 * c.samples + 3);
        // With density 6 there are 2 * 2 + 3 = 7 points: 0 is the first vertex, 1 the same place
        // as the first sample, 2 to 4 the other samples, 5 the curve's end and 6 the last vertex
        // again.
        CHECK(near(fitted[0], OdGePoint3d(0, 0, 0)));
        CHECK(near(fitted[1], OdGePoint3d(0, 0, 0)));
        CHECK(near(fitted[fitted.size() - 2], OdGePoint3d(10, 10, 0)));
        CHECK(near(fitted.back(), OdGePoint3d(10, 10, 0)));
        if (c.density == 6) {
            // Catmull-Rom halfway: (-p0 + 9 p1 + 9 p2 - p3) / 16, with the
            // control list A, A, B, C, C.
            CHECK(near(fitted[2], OdGePoint3d(5, -0.625, 0))); // A, A, B, C
            // Worked out: x = (-0 + 90 + 90 - 10) / 16 = 10.625 and y = (-0 + 0 + 90 - 10) / 16 =
            // 5, so the curve swings out past the corner at x = 10.
            CHECK(near(fitted[4], OdGePoint3d(10.625, 5, 0))); // A, B, C, C
        }
    }
}

TEST_CASE("curve fit: tension 0 is straight, a closed polyline is traced once, a second fit starts afresh, decurve undoes it")
{
    using namespace krPolylineFitCases;
    ApiDrawing drawing;
    hvt_name name{0, 0};
    makePolyline(drawing, 0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, name);
    REQUIRE(drawing.api.CurveFitPolyline(name, 4, 0.0) == 5100);
    // The points come back by value, so they stay valid after the polyline opened just for this
    // expression is let go.
    for (const OdGePoint3d& p : verticesOfType(polylineOf(drawing, name).get(), 2)) {
        CAPTURE(p.x);
        CAPTURE(p.y);
        // On the leg from (0,0) to (10,0) or on the one from (10,0) to (10,10).
        CHECK(((std::fabs(p.y) < 1e-9 && p.x > -1e-9 && p.x < 10 + 1e-9) ||
               (std::fabs(p.x - 10) < 1e-9 && p.y > -1e-9 && p.y < 10 + 1e-9)));
    }
    // Fitted again (density 6): the earlier samples go first.
    REQUIRE(drawing.api.CurveFitPolyline(name, 6, 0.5) == 5100);
    // Density 4 left 2 * 11 + 3 = 25 fitted vertices. Were they kept, this count would be 32 and
    // not 7.
    CHECK(verticesOfType(polylineOf(drawing, name).get(), 2).size() == 2 * 2 + 3);
    // A second fit must take the control vertices as its input and not the earlier samples, so
    // there are still three.
    CHECK(verticesOfType(polylineOf(drawing, name).get(), 1).size() == 3);
    // Decurved: the control vertices plain again, nothing fitted.
    CHECK(drawing.api.DecurvePolyline(name) == 5100);
    CHECK(polylineOf(drawing, name)->polyType() == 0);
    CHECK(verticesOfType(polylineOf(drawing, name).get(), 0).size() == 3);
    // This counts vertices of every type, so it would catch a leftover that the count of type 0
    // above does not see.
    CHECK(polylineOf(drawing, name)->liveVertexIds().length() == 3);
    // A simple polyline cannot be decurved.
    CHECK(drawing.api.DecurvePolyline(name) == -5001);
    CHECK(drawing.api.DecurvePolylineChecked(name) == -5001);

    // A closed square: the curve starts on the last control vertex and
    // stops before tracing its first segment again.
    hvt_name square{0, 0};
    // Call the corners A (0,0), B (4,0), C (4,4) and D (0,4); flag 1 closes the square from D back
    // to A.
    makePolyline(drawing, 1, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, square);
    REQUIRE(drawing.api.CurveFitPolyline(square, 6, 0.5) == 5100);
    const std::vector<OdGePoint3d> fitted = verticesOfType(polylineOf(drawing, square).get(), 2);
    // Four segments of two samples make 8, without the three extra points of an open curve. Even
    // places hold the corners in the order D, A, B, C and odd places the points halfway between
    // them.
    REQUIRE(fitted.size() == 8);
    // The point after this one lies halfway from D to A: x = (-4 - 4) / 16 = -0.5 and y = (-4 +
    // 36) / 16 = 2, so the curve bulges outside the square.
    CHECK(near(fitted[0], OdGePoint3d(0, 4, 0)));
    CHECK(near(fitted[2], OdGePoint3d(0, 0, 0)));
    CHECK(near(fitted[6], OdGePoint3d(4, 4, 0)));
    // Catmull-Rom between D and A with C before and B after.
    CHECK(near(fitted[1], OdGePoint3d((-4 + 0 + 0 - 4) / 16.0, (-4 + 36 + 0 - 0) / 16.0, 0)));
}

TEST_CASE("curve fit refusals change nothing; one undo takes a fit back")
{
    using namespace krPolylineFitCases;
    ApiDrawing drawing;
    hvt_name name{0, 0}, single{0, 0}, spatial{0, 0};
    makePolyline(drawing, 0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, name);
    // One subject for each kind of refusal: this polyline has too few vertices, the next is 3D,
    // and the first is sound, so it can fail only through its arguments.
    makePolyline(drawing, 0, {{1, 1, 0}}, single);
    makePolyline(drawing, 8, {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}}, spatial);
    const hvt_name bad{0, 123456789};
    // The tension is refused on both sides of its range, at -0.1 and at 1.5; the other cases show
    // that 0 itself is accepted.
    CHECK(drawing.api.CurveFitPolyline(name, 4, -0.1) == -5001);
    CHECK(drawing.api.CurveFitPolyline(name, 4, 1.5) == -5001);
    CHECK(drawing.api.CurveFitPolyline(single, 4, 0.5) == -5001);
    CHECK(drawing.api.CurveFitPolyline(spatial, 4, 0.5) == -5001);
    // The refused search yields the error number 106 first, so the 0 after the failed fit is not
    // just a number that was never set.
    REQUIRE(drawing.RefuseASearch() == 106);
    CHECK(drawing.api.CurveFitPolyline(bad, 4, 0.5) == -5001);
    CHECK(drawing.Errno() == 0);
    CHECK(polylineOf(drawing, name)->liveVertexIds().length() == 3);
    CHECK(polylineOf(drawing, single)->liveVertexIds().length() == 1);
    // The count alone would miss a fit given up halfway, which could leave the one vertex marked
    // as a control vertex; its type must still be 0.
    CHECK(verticesOfType(polylineOf(drawing, single).get(), 0).size() == 1);

    OdSmartPtr<OdTestUndoMemory> controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    // The controller is attached only now, so making the three polylines is not among the changes
    // it has to take back.
    drawing.database->setUndoController(controller.get());
    drawing.api.ResetUndoRecordFlag();
    REQUIRE(drawing.api.CurveFitPolyline(name, 5, 0.5) == 5100);
    // A new record is begun after the fit, and the single undo that follows has to restore the
    // polyline's type, its control vertices and the vertex count together.
    drawing.database->startUndoRecord();
    REQUIRE(drawing.database->undo());
    const auto polyline = polylineOf(drawing, name);
    CHECK(polyline->polyType() == 0);
    CHECK(polyline->liveVertexIds().length() == 3);
    CHECK(verticesOfType(polyline.get(), 0).size() == 3);
    // Locals are destroyed in reverse order, so the controller's pointer goes before the drawing;
    // the database is detached from it first.
    drawing.database->setUndoController(nullptr);
}

TEST_CASE("curve fit of a lightweight polyline: the same entity name, a 2D polyline from then on, one undo brings it back")
{
    using namespace krPolylineFitCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    OdSmartPtr<OdTestUndoMemory> controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    OdDbObjectId id;
    {
        // The inner scope lets go of the entity and of model space, so neither is still open for
        // write when the interface opens the entity by name.
        auto light = OdRxObjectImpl<OdDbPolyline>::createObject();
        light->addVertexAt(0, OdGePoint2d(0, 0));
        // The bulge is what a polyline rebuilt from bare points would lose, so finding it again
        // after the undo shows that the old entity itself came back.
        light->addVertexAt(1, OdGePoint2d(10, 0), 0.5);
        light->addVertexAt(2, OdGePoint2d(10, 10));
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        id = OdDbBlockTableRecord::cast(space.get())->appendEntity(light.get());
    }
    hvt_name name{0, 0};
    REQUIRE(CKrAPI::GetADSName(name, id) == 5100);
    // The record starts after the entity was appended, so the undo below takes back the fit and
    // not the polyline's creation.
    db->startUndoRecord();
    drawing.api.ResetUndoRecordFlag();

    REQUIRE(drawing.api.CurveFitPolyline(name, 4, 0.5) == 5100);
    const auto polyline = polylineOf(drawing, name);
    // The name was made for the lightweight polyline. A null here would mean that it still leads
    // to one, or to some other kind of entity.
    REQUIRE(polyline);
    // The kind of object changes but its id and owner do not, so ids and entity names kept
    // elsewhere still lead to the fitted polyline.
    CHECK(polyline->objectId() == id);
    CHECK(QString(polyline->isA()->name()) == QLatin1String("OdDb2dPolyline"));
    CHECK(polyline->ownerId() == db->getModelSpaceId());
    CHECK(polyline->polyType() == 1);
    const std::vector<OdGePoint3d> control = verticesOfType(polyline.get(), 1);
    REQUIRE(control.size() == 3);
    // The lightweight polyline's flat points become control vertices with z = 0.
    CHECK(near(control[1], OdGePoint3d(10, 0, 0)));
    // The same fit as a 2D polyline of those vertices: 2 x 11 samples, the
    // curve's end and the two end vertices.
    CHECK(verticesOfType(polyline.get(), 2).size() == 2 * 11 + 3);

    db->startUndoRecord();
    REQUIRE(db->undo());
    OdDbObjectPtr back;
    // The object is opened again through its id, because the pointer held above still refers to
    // the 2D polyline of the fit.
    REQUIRE(id.openObject(back) == eOk);
    const auto* light = OdDbPolyline::cast(back.get());
    REQUIRE(light);
    REQUIRE(light->numVerts() == 3);
    CHECK(light->getBulgeAt(1) == 0.5);
    // The 2D polyline's vertices went with the fit.
    for (const OdDbObjectId& vertex : polyline->vertexIds())
        CHECK(vertex.isErased());
    db->setUndoController(nullptr);
}

TEST_CASE("curve fit refuses a lightweight polyline of one vertex and leaves it as it was")
{
    using namespace krPolylineFitCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    auto light = OdRxObjectImpl<OdDbPolyline>::createObject();
    light->addVertexAt(0, OdGePoint2d(3, 4));
    OdDbObjectId id;
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        id = OdDbBlockTableRecord::cast(space.get())->appendEntity(light.get());
    }
    // The test's own pointer is dropped before the fit, so the interface does not meet an entity
    // that is still held open for write.
    light.release();
    hvt_name name{0, 0};
    REQUIRE(CKrAPI::GetADSName(name, id) == 5100);
    CHECK(drawing.api.CurveFitPolyline(name, 4, 0.5) == -5001);
    OdDbObjectPtr still;
    REQUIRE(id.openObject(still) == eOk);
    // A 2D polyline under this id would give null here, so the cast also shows that the refusal
    // came without a conversion left behind.
    CHECK(OdDbPolyline::cast(still.get()) != nullptr);
}

TEST_CASE("spline fit through the kit: a cubic spline with SPLINESEGS vertices per span; only 2D polylines")
{
    using namespace krPolylineFitCases;
    ApiDrawing drawing;
    hvt_name name{0, 0}, spatial{0, 0};
    makePolyline(drawing, 0, {{0, 0, 0}, {0, 8, 0}, {8, 8, 0}, {8, 0, 0}}, name);
    // This one has four vertices as well, so its refusal comes from being 3D and not from having
    // too few points for a cubic.
    makePolyline(drawing, 8, {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {2, 2, 2}}, spatial);
    // With 2 set here, one span is drawn as two segments, which means three fitted vertices.
    OdResBufPtr segments = OdResBuf::newRb(kRtShort, OdInt16(2));
    drawing.database->setHeaderVar(OdString("SPLINESEGS"), segments.get());
    REQUIRE(drawing.api.SplineFitPolyline(name) == 5100);
    const auto polyline = polylineOf(drawing, name);
    CHECK(polyline->polyType() == 3);
    CHECK(verticesOfType(polyline.get(), 1).size() == 4);
    const std::vector<OdGePoint3d> fitted = verticesOfType(polyline.get(), 2);
    // One span of four control points: the Bezier curve, its middle at
    // (P0 + 3 P1 + 3 P2 + P3) / 8.
    REQUIRE(fitted.size() == 3);
    CHECK(near(fitted[0], OdGePoint3d(0, 0, 0)));
    // The middle by that formula: x = (0 + 0 + 24 + 8) / 8 = 4 and y = (0 + 24 + 24 + 0) / 8 = 6.
    CHECK(near(fitted[1], OdGePoint3d(4, 6, 0)));
    CHECK(near(fitted[2], OdGePoint3d(8, 0, 0)));
    CHECK(drawing.api.SplineFitPolyline(spatial) == -5001);
    CHECK(drawing.api.DecurvePolylineChecked(name) == 5100);
    // The four control vertices are all that remain, so the three fitted ones are gone.
    CHECK(polylineOf(drawing, name)->liveVertexIds().length() == 4);
}

TEST_CASE("2D and 3D polylines answer the curve questions by vertex number; a fitted one through its fitted vertices")
{
    using namespace krPolylineFitCases;
    ApiDrawing drawing;
    hvt_name flat{0, 0}, spatial{0, 0};
    makePolyline(drawing, 0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, flat);
    makePolyline(drawing, 8, {{0, 0, 0}, {0, 0, 10}, {0, 6, 10}}, spatial);
    // None of the checks expects -1, so a first call that succeeds without writing its result
    // would be noticed.
    double value = -1;
    double point[3] = {0, 0, 0};
    CHECK(drawing.api.GetCurveEndParam(flat, &value) == 5100);
    // Parameters count vertices from 0, so three vertices end at 2.0, and the two legs of 10 make
    // the length of 20 below.
    CHECK(value == doctest::Approx(2.0));
    CHECK(drawing.api.GetCurveDistAtParam(flat, 2.0, &value) == 5100);
    CHECK(value == doctest::Approx(20.0));
    // A distance of 15 is the whole first leg of 10 and 5 up the second, which is (10,5,0).
    CHECK(drawing.api.GetCurvePointAtDist(flat, 15.0, point) == 5100);
    CHECK(near(OdGePoint3d(point[0], point[1], point[2]), OdGePoint3d(10, 5, 0)));
    CHECK(drawing.api.GetCurvePointAtParam(spatial, 0.5, point) == 5100);
    CHECK(near(OdGePoint3d(point[0], point[1], point[2]), OdGePoint3d(0, 0, 5)));
    // This point is 3 along the second leg's 6, so its parameter is 1 + 3 / 6 = 1.5.
    const double at[3] = {0, 3, 10};
    CHECK(drawing.api.GetCurveParamAtPoint(spatial, at, &value) == 5100);
    CHECK(value == doctest::Approx(1.5));
    // Fitted with tension 0: the same legs, now through the fitted vertices.
    REQUIRE(drawing.api.CurveFitPolyline(flat, 6, 0.0) == 5100);
    // The fit doubles the first vertex, so parameter 0 starts a step of no length; the question
    // must still be answered there.
    CHECK(drawing.api.GetCurveDistAtParam(flat, 0.0, &value) == 5100);
    // The end is asked for and not assumed to be 2, since the parameter now counts the fitted
    // vertices. The length stays 20 because tension 0 keeps the points on the straight legs.
    CHECK(drawing.api.GetCurveEndParam(flat, &value) == 5100);
    const double end = value;
    CHECK(drawing.api.GetCurveDistAtParam(flat, end, &value) == 5100);
    CHECK(value == doctest::Approx(20.0));
}
