// The Wv API helper's solids and surfaces on the real modeler: profiles,
// extrusions and walls, revolutions, sweeps, lofts, slices and sections,
// their volumes and areas against the maths and what becomes of the
// sources.
#include "KrCommandBase.h"
#include "KrKitPlaneDocument.h"
#include "KrUtils.h"
#include "KrModeler.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHelix.h"
#include "OdDbHostAppServices2.h"
#include "OdDbPolylines.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <doctest/doctest.h>

// Named, so that the helpers of the unity batch's other files do not meet
// these.
namespace kit_solid_ops {

const double kOpsPi = 3.14159265358979323846;

// The tolerance is relative: an expected 1000 allows 0.1 either way. An expected 0 would allow no
// difference at all, which is why points are compared by nearPoint instead.
bool closeTo(double value, double expected) { return std::fabs(value - expected) <= 1e-4 * std::fabs(expected); }

// Members are destroyed from the last to the first: the drawing is let go before the host services
// it points to, and the directory goes last.
struct Drawing
{
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices2> services;
    OdDbDatabasePtr db;
    CKrWvAPIHelperImpl helper;

    // A drawing with its tables, DELOBJ as asked.
    explicit Drawing(bool delobj = true)
    {
        // The module is registered before it is loaded by name. Without a modeler geometry creator
        // the solids below would have no bodies to measure, so the constructor stops the test case
        // there.
        krRegisterModelerModule();
        REQUIRE(odrxDynamicLinker()->loadModule(OdString("ModelerGeometry"), false));
        REQUIRE(odrxModelerGeometryCreator());
        const QString path = dir.filePath(QStringLiteral("empty.dxf"));
        services.createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        // The drawing used by the tests is the one read back from the file, not the one that was
        // created and written.
        db = services.readFile(OdString(path));
        db->setAppServices(&services);
        // DELOBJ is set on this drawing's own host services, so drawings with different settings
        // can follow each other in one test case.
        services.setDELOBJ(delobj);
    }
    // Model space is open for writing only during the append and closes on return, so the helper
    // can open it afterwards. The returned id is what the tests pass on.
    OdDbObjectId add(OdDbEntity* entity)
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(entity);
    }
    // Takes the smart pointer by reference, so that a temporary from createObject lives until the
    // append is done.
    template <class T>
    OdDbObjectId add(const OdSmartPtr<T>& entity)
    {
        return add(static_cast<OdDbEntity*>(entity.get()));
    }
    // The vertices are 2D; the height of the whole polyline comes from its elevation z.
    OdDbObjectId polyline(std::initializer_list<OdGePoint2d> points, bool closed, double z = 0.0)
    {
        OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
        unsigned i = 0;
        for (const OdGePoint2d& point : points)
            p->addVertexAt(i++, point);
        p->setClosed(closed);
        p->setElevation(z);
        return add(p);
    }
    OdDbObjectId rectangle(double x0, double y0, double x1, double y1, double z = 0.0)
    {
        // The corners run counter-clockwise when x0 < x1 and y0 < y1, and the closed flag supplies
        // the fourth side, so no vertex is repeated.
        return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, z);
    }
    OdDbObjectId circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal = {0, 0, 1})
    {
        OdSmartPtr<OdDbCircle> c = OdRxObjectImpl<OdDbCircle>::createObject();
        c->setCenter(center);
        c->setRadius(radius);
        c->setNormal(normal);
        return add(c);
    }
    OdDbObjectId line(const OdGePoint3d& a, const OdGePoint3d& b)
    {
        return add(OdRxObjectImpl<OdDbLine>::createObject(a, b));
    }
    // The angles are in radians, counter-clockwise from the X axis: 0 to pi / 2 is a quarter, 0 to
    // pi a half circle.
    OdDbObjectId arc(const OdGePoint3d& center, double radius, double start, double end)
    {
        OdSmartPtr<OdDbArc> a = OdRxObjectImpl<OdDbArc>::createObject();
        a->setCenter(center);
        a->setRadius(radius);
        a->setStartAngle(start);
        a->setEndAngle(end);
        return add(a);
    }
    // A default text serves as the entity that is no curve, for the calls that must skip or refuse
    // it.
    OdDbObjectId text()
    {
        return add(OdRxObjectImpl<OdDbText>::createObject());
    }
    // A polyline of vertex entities at the height: 2D (its elevation), or
    // a 3D polyline (the points raised by it), by default when it lies
    // above the XY plane.
    OdDbObjectId oldPolyline(std::initializer_list<OdGePoint3d> points, double z = 0.0, bool closed = true)
    {
        // A height of 0 gives the 2D kind, 2 the 3D kind. Callers that need the other pairing,
        // such as a 2D polyline at height 2, use the overload with the explicit flag.
        return oldPolyline(points, z, closed, z != 0.0);
    }
    OdDbObjectId oldPolyline(std::initializer_list<OdGePoint3d> points, double z, bool closed, bool threeD)
    {
        if (threeD) {
            OdDb3dPolylinePtr p = OdRxObjectImpl<OdDb3dPolyline>::createObject();
            // The polyline joins the drawing first and gets its vertices afterwards, through the
            // pointer that is still open.
            const OdDbObjectId id = add(p);
            for (const OdGePoint3d& point : points)
                p->appendPoint(OdGePoint3d(point.x, point.y, point.z + z));
            p->setClosed(closed);
            return id;
        }
        OdSmartPtr<OdDb2dPolyline> p = OdRxObjectImpl<OdDb2dPolyline>::createObject();
        // Flag bit 1 marks the polyline closed.
        p->setPolylineFlags(closed ? 1 : 0);
        p->setElevation(z);
        const OdDbObjectId id = add(p);
        OdDbObjectPtr open = id.openObject(OdDb::kForWrite);
        for (const OdGePoint3d& point : points) {
            OdSmartPtr<OdDbVertex> v = OdRxObjectImpl<OdDbVertex>::createObject();
            // The vertex is flat; the height is in the polyline's elevation and would count twice
            // if it were added here too.
            v->setPosition(OdGePoint3d(point.x, point.y, 0.0));
            OdDb2dPolyline::cast(open.get())->appendVertex(v.get());
        }
        return id;
    }
    // The axis is parallel to Z and the curve starts at the axis point shifted by the radius along
    // X. The whole rise is turns times turnHeight: 1 turn of 2 climbs 2.
    OdDbObjectId helix(const OdGePoint3d& axisPoint, double radius, double turns, double turnHeight)
    {
        OdDbHelixPtr h = OdRxObjectImpl<OdDbHelix>::createObject();
        REQUIRE(h->setHelix(axisPoint, {0, 0, 1}, axisPoint + OdGeVector3d(radius, 0, 0), radius, turns, turnHeight,
                            true) == eOk);
        return add(h);
    }
    // The 10 x 20 x 5 box from the origin, in the drawing.
    OdDbObjectId box()
    {
        OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
        OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
        p->addVertexAt(0, {0, 0});
        p->addVertexAt(1, {10, 0});
        p->addVertexAt(2, {10, 20});
        p->addVertexAt(3, {0, 20});
        p->setClosed(true);
        // Made by the kit itself rather than by ExtrudeProfiles, so the slicing tests do not hang
        // on the extrusion code. Its volume is 1000: 400 below z = 2 and 600 above.
        REQUIRE(solid->createExtrudedSolid(p.get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
        return add(solid);
    }
    bool erased(const OdDbObjectId& id) const { return id.isErased(); }
};

// The volume starts at -1, which no expected value matches, so a call that says eOk without
// filling it in still fails. A null object or one that is no solid stops at REQUIRE.
double volumeOf(const OdRxObject* object)
{
    const auto* solid = OdDb3dSolid::cast(const_cast<OdRxObject*>(object));
    REQUIRE(solid);
    double volume = -1;
    OdGePoint3d centroid;
    REQUIRE(solid->getMassProp(volume, centroid) == eOk);
    return volume;
}
// The opened object lives until the inner call has returned. An erased id does not open and so
// ends the test case, which is why callers look at erased() first where it matters.
double volumeOf(const OdDbObjectId& id) { return volumeOf(id.openObject().get()); }

// Goes through the class that solids, surfaces and regions share, so one function measures a
// region's face and a surface's skin alike.
double areaOf(const OdRxObject* object)
{
    const auto* entity = dynamic_cast<const OdDbModelerEntity*>(object);
    REQUIRE(entity);
    double area = -1;
    REQUIRE(entity->getArea(area) == eOk);
    return area;
}

OdGeExtents3d extentsOf(const OdRxObject* object)
{
    OdGeExtents3d box;
    REQUIRE(OdDbEntity::cast(const_cast<OdRxObject*>(object))->getGeomExtents(box) == eOk);
    return box;
}

// An absolute distance, since many expected coordinates are 0 and a relative tolerance would then
// allow nothing.
bool nearPoint(const OdGePoint3d& a, const OdGePoint3d& b, double tolerance = 1e-4)
{
    return a.distanceTo(b) <= tolerance;
}

} // namespace kit_solid_ops

using namespace kit_solid_ops;

TEST_CASE("profiles: closed, open and skipped entities")
{
    Drawing d;
    // Five vertices without the closed flag, the last one on the first: closed in shape but not by
    // flag.
    const OdDbObjectId repeated = d.polyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, false);
    const OdDbObjectId old = d.oldPolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // The first and third sides run along the diagonals of a square and cross at (5, 5), so the
    // outline bounds no simple area.
    const OdDbObjectId eight = d.polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
    OdDbFacePtr face = OdRxObjectImpl<OdDbFace>::createObject();
    face->setVertexAt(0, {0, 0, 0});
    face->setVertexAt(1, {3, 0, 0});
    face->setVertexAt(2, {3, 3, 0});
    face->setVertexAt(3, {0, 3, 0});
    const OdDbObjectId faceId = d.add(face);
    const OdDbObjectId open = d.line({0, 0, 0}, {5, 0, 0});
    const OdDbObjectId text = d.text();

    OdArray<OdDbObjectPtr> objects;
    // The records are expected in this order. Of the six entities the figure-eight and the text
    // must turn up in neither list, which leaves three closed profiles and one open.
    for (const OdDbObjectId& id : {repeated, old, eight, faceId, open, text})
        objects.push_back(id.openObject());
    std::vector<ProfileRecord> closed, opened;
    CKrWvAPIHelperImpl::ClassifyProfiles(objects, closed, opened);
    REQUIRE(closed.size() == 3);
    REQUIRE(opened.size() == 1);

    // The repeated last vertex goes and the flag is set.
    CHECK(closed[0].sourceId == repeated);
    const auto* light = OdDbPolyline::cast(closed[0].profile.get());
    REQUIRE(light);
    CHECK(light->isClosed());
    CHECK(light->numVerts() == 4);
    // A closed polyline of vertices becomes a lightweight one.
    CHECK(closed[1].sourceId == old);
    REQUIRE(OdDbPolyline::cast(closed[1].profile.get()));
    CHECK(OdDbPolyline::cast(closed[1].profile.get())->numVerts() == 3);
    // The figure-eight is gone; the face gives a region without source.
    REQUIRE(OdDbRegion::cast(closed[2].profile.get()));
    // A null source id leaves the caller nothing to erase; the 3D face is tested for that in the
    // extrusions below.
    CHECK(closed[2].sourceId.isNull());
    CHECK(closeTo(areaOf(closed[2].profile.get()), 9.0));
    CHECK(opened[0].sourceId == open);
    // The copies lie near the origin; their way back puts them where their
    // sources are.
    OdGeExtents3d box;
    REQUIRE(light->getGeomExtents(box) == eOk);
    // The 4 x 3 rectangle is centred on the origin in the copy, so its lower corner is at (-2,
    // -1.5), and toSource carries that corner back to (0, 0).
    CHECK(nearPoint(box.minPoint(), {-2, -1.5, 0}));
    CHECK(nearPoint(closed[0].toSource * box.minPoint(), {0, 0, 0}));
}

TEST_CASE("extrusion: solids and surfaces pulled from the working plane")
{
    SUBCASE("rectangle and circle, erased or kept by DELOBJ")
    {
        for (const bool delobj : {true, false}) {
            CAPTURE(delobj);
            Drawing d(delobj);
            const OdDbObjectId rect = d.rectangle(0, 0, 10, 20);
            OdArray<OdDbObjectId> ids{rect};
            double height = 5, taper = 0;
            bool surfaces = false, created = false;
            const OdArray<OdRxObjectPtr> made =
                d.helper.ExtrudeProfiles(nullptr, d.db.get(), ids, height, taper, surfaces, created);
            REQUIRE(made.size() == 1);
            CHECK(created);
            // 10 x 20 x 5 = 1000.
            CHECK(closeTo(volumeOf(made[0].get()), 1000));
            const OdGeExtents3d box = extentsOf(made[0].get());
            CHECK(nearPoint(box.minPoint(), {0, 0, 0}));
            CHECK(nearPoint(box.maxPoint(), {10, 20, 5}));
            // The source goes exactly when DELOBJ is on; the solid is the same either way.
            CHECK(d.erased(rect) == delobj);
        }
        Drawing d;
        OdArray<OdDbObjectId> ids{d.circle({3, 4, 0}, 1)};
        double height = 5, taper = 0;
        bool surfaces = false, created = false;
        const OdArray<OdRxObjectPtr> made =
            d.helper.ExtrudeProfiles(nullptr, d.db.get(), ids, height, taper, surfaces, created);
        REQUIRE(made.size() == 1);
        CHECK(closeTo(volumeOf(made[0].get()), 5 * kOpsPi));
        // The circle about (3, 4) with radius 1 begins at (2, 3): the solid stands where its
        // source was, although the profiles are worked on near the origin.
        CHECK(nearPoint(extentsOf(made[0].get()).minPoint(), {2, 3, 0}));
    }
    SUBCASE("an open line makes no solid; surfaces come open profiles first")
    {
        Drawing d;
        const OdDbObjectId circle = d.circle({0, 0, 0}, 1);
        const OdDbObjectId line = d.line({20, 0, 0}, {30, 0, 0});
        OdArray<OdDbObjectId> ids{line};
        double height = 5, taper = 0;
        // Set to true beforehand, so that the false checked below must come from the helper.
        bool surfaces = false, created = true;
        CHECK(d.helper.ExtrudeProfiles(nullptr, d.db.get(), ids, height, taper, surfaces, created).isEmpty());
        CHECK_FALSE(created);
        CHECK_FALSE(d.erased(line));

        ids = {circle, line};
        surfaces = true;
        const OdArray<OdRxObjectPtr> made =
            d.helper.ExtrudeProfiles(nullptr, d.db.get(), ids, height, taper, surfaces, created);
        REQUIRE(made.size() == 2);
        CHECK(created);
        // The ids name the circle first, yet the line's surface comes first: 10 long by 5 high is
        // 50. The circle's follows with 2 pi times 5.
        CHECK(OdDbExtrudedSurface::cast(made[0].get()));
        CHECK(closeTo(areaOf(made[0].get()), 50));
        CHECK(closeTo(areaOf(made[1].get()), 10 * kOpsPi));
    }
    SUBCASE("a profile that fails the check ends the call with every source kept")
    {
        // The working plane stands upright (normal X). The tilted circle
        // can be pulled; the flat one stands edge-on to the working
        // plane's normal, which ends the call: no solid, nothing erased.
        Drawing d;
        CKrTestPlaneDocument document;
        document.db = d.db;
        // The normal is X axis cross Y axis: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
        document.plane.xAxis = {0, 1, 0};
        document.plane.yAxis = {0, 0, 1};
        const OdDbObjectId tilted = d.circle({0, 0, 0}, 1, OdGeVector3d(1, 0, 1).normal());
        const OdDbObjectId flat = d.circle({5, 0, 0}, 1);
        // The usable circle stands first, so anything made or erased for it before the flat one is
        // reached would show. The tilted normal has 0.707 along the plane's normal, the flat one
        // 0.
        OdArray<OdDbObjectId> ids{tilted, flat};
        double height = 5, taper = 0;
        bool surfaces = false, created = false;
        CHECK(d.helper.ExtrudeProfiles(&document, d.db.get(), ids, height, taper, surfaces, created).isEmpty());
        CHECK_FALSE(created);
        CHECK_FALSE(d.erased(tilted));
        CHECK_FALSE(d.erased(flat));
        // Alone, the tilted circle is pulled along its own normal.
        ids = {tilted};
        const OdArray<OdRxObjectPtr> made =
            d.helper.ExtrudeProfiles(&document, d.db.get(), ids, height, taper, surfaces, created);
        REQUIRE(made.size() == 1);
        // The full area pi times 5 shows the direction of the pull: 5 units along the working
        // plane's normal would give 0.707 of that.
        CHECK(closeTo(volumeOf(made[0].get()), 5 * kOpsPi));
        CHECK(d.erased(tilted));
    }
    SUBCASE("a 3D face is pulled as its region and never erased")
    {
        Drawing d;
        OdDbFacePtr face = OdRxObjectImpl<OdDbFace>::createObject();
        face->setVertexAt(0, {0, 0, 0});
        face->setVertexAt(1, {3, 0, 0});
        face->setVertexAt(2, {3, 3, 0});
        face->setVertexAt(3, {0, 3, 0});
        const OdDbObjectId faceId = d.add(face);
        OdArray<OdDbObjectId> ids{faceId};
        double height = 5, taper = 0;
        bool surfaces = false, created = false;
        const OdArray<OdRxObjectPtr> made =
            d.helper.ExtrudeProfiles(nullptr, d.db.get(), ids, height, taper, surfaces, created);
        REQUIRE(made.size() == 1);
        CHECK(created);
        // The 3 x 3 face pulled by 5 gives 45. DELOBJ is on here, so the face that stays behind is
        // kept for what it is, not for the setting.
        CHECK(closeTo(volumeOf(made[0].get()), 45));
        CHECK_FALSE(d.erased(faceId));
    }
    SUBCASE("a rectangle without area gives nothing and erases nothing")
    {
        Drawing d;
        // Four vertices on two places: the outline is closed by flag but runs out and back along
        // one line.
        const OdDbObjectId flat = d.polyline({{0, 0}, {10, 0}, {10, 0}, {0, 0}}, true);
        OdArray<OdDbObjectId> ids{flat};
        double height = 5, taper = 0;
        bool surfaces = false, created = false;
        OdArray<OdRxObjectPtr> made;
        CHECK_NOTHROW(made = d.helper.ExtrudeProfiles(nullptr, d.db.get(), ids, height, taper, surfaces, created));
        CHECK(made.isEmpty());
        CHECK_FALSE(created);
        CHECK_FALSE(d.erased(flat));
    }
}

TEST_CASE("wall: along a copy of the curve run the other way")
{
    Drawing d;
    // The line is never added to the drawing; it is passed by pointer with a null id, so the
    // helper must do without a database object.
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    struct Case
    {
        // 0 centres the wall on the curve, 1 puts it to the left and 2 to the right, as seen along
        // the reversed copy.
        int side;
        double minY, maxY;
    };
    // Seen along B to A with the normal up, the left is -Y.
    for (const Case& c : {Case{0, -0.1, 0.1}, Case{1, -0.2, 0.0}, Case{2, 0.0, 0.2}}) {
        CAPTURE(c.side);
        const OdDb3dSolidPtr wall =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(line.get()), 3, 0.2, c.side);
        REQUIRE(wall);
        // Length 10 x thickness 0.2 x height 3 = 6, whichever side the wall is on.
        CHECK(closeTo(volumeOf(wall.get()), 6));
        const OdGeExtents3d box = extentsOf(wall.get());
        CHECK(nearPoint(box.minPoint(), {0, c.minY, 0}));
        CHECK(nearPoint(box.maxPoint(), {10, c.maxY, 3}));
    }
    // The direction is turned round on a copy, so the caller's line must keep its start and end.
    CHECK(line->startPoint() == OdGePoint3d(0, 0, 0));
    CHECK(line->endPoint() == OdGePoint3d(10, 0, 0));
}

TEST_CASE("wall: polylines of vertices run as their lightweight copies")
{
    // An L of legs 10 and 5, the wall centred, 0.2 thick and 3 high: its
    // mitred outline has the thickness times the centre line's length, 15.
    Drawing d;
    struct Case
    {
        const char* name;
        OdDbObjectId curve;
        double z;
    };
    for (const Case& c : {Case{"3D polyline", d.oldPolyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 2, false), 2},
                          Case{"2D polyline", d.oldPolyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 0, false), 0}}) {
        CAPTURE(c.name);
        // Keeps the polyline open while the helper works on the curve pointer taken from it.
        const OdDbObjectPtr object = c.curve.openObject();
        const OdDb3dSolidPtr wall = d.helper.CreateWallSolid(nullptr, d.db.get(), c.curve,
                                                             OdDbCurvePtr(OdDbCurve::cast(object.get())), 3, 0.2, 0);
        REQUIRE(wall);
        // 15 x 0.2 x 3 = 9.
        CHECK(closeTo(volumeOf(wall.get()), 9));
        const OdGeExtents3d box = extentsOf(wall.get());
        // The wall stands at the curve's own height, 2 or 0. The outer edges lie half the
        // thickness off the centre line, hence -0.1 and 10.1, while the free end is cut square at
        // y = 5.
        CHECK(nearPoint(box.minPoint(), {0, -0.1, c.z}));
        CHECK(nearPoint(box.maxPoint(), {10.1, 5, c.z + 3}));
    }
    // A 3D polyline that climbs lies in no plane facing the working plane:
    // no wall.
    const OdDbObjectId climbing = d.add(OdRxObjectImpl<OdDb3dPolyline>::createObject());
    {
        // Three points do share a plane, but with heights 0, 1 and 2 that plane is tilted. The
        // inner scope closes the polyline before it is opened again for reading.
        OdDbObjectPtr open = climbing.openObject(OdDb::kForWrite);
        for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 1), OdGePoint3d(10, 5, 2)})
            OdDb3dPolyline::cast(open.get())->appendPoint(p);
    }
    const OdDbObjectPtr object = climbing.openObject();
    CHECK_FALSE(d.helper.CreateWallSolid(nullptr, d.db.get(), climbing, OdDbCurvePtr(OdDbCurve::cast(object.get())),
                                         3, 0.2, 0));
}

TEST_CASE("wall: closed curves give rings")
{
    Drawing d;
    // A closed square, and the same square without the flag, its last
    // vertex on the first.
    OdDbPolylinePtr square = OdRxObjectImpl<OdDbPolyline>::createObject();
    OdDbPolylinePtr returning = OdRxObjectImpl<OdDbPolyline>::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)}) {
        square->addVertexAt(square->numVerts(), p);
        returning->addVertexAt(returning->numVerts(), p);
    }
    square->setClosed(true);
    // The fifth vertex repeats the first and the flag stays off, so the helper has to see from the
    // points that the curve is closed.
    returning->addVertexAt(4, {0, 0});
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter({0, 0, 0});
    circle->setRadius(5);
    const double pi = 3.141592653589793;
    struct Case
    {
        const char* name;
        // A plain pointer; the smart pointers above own the curves and outlive the table.
        OdDbCurve* curve;
        // The ring's area with the wall centred, inside and outside the
        // curve (thickness 0.2).
        double centred, inside, outside;
        OdGePoint3d min, max; // the centred wall's box
    };
    // For the squares the ring areas are 104.04 - 96.04 = 8, 100 - 92.16 = 7.84 and 108.16 - 100 =
    // 8.16. For the circle they are 2 pi, 1.96 pi and 2.04 pi. The solids are 3 high, so the
    // volumes are three times these.
    const Case cases[] = {
        {"closed square", square.get(), 10.2 * 10.2 - 9.8 * 9.8, 100 - 9.6 * 9.6, 10.4 * 10.4 - 100,
         {-0.1, -0.1, 0}, {10.1, 10.1, 3}},
        {"last vertex on the first", returning.get(), 10.2 * 10.2 - 9.8 * 9.8, 100 - 9.6 * 9.6, 10.4 * 10.4 - 100,
         {-0.1, -0.1, 0}, {10.1, 10.1, 3}},
        {"circle", circle.get(), pi * (5.1 * 5.1 - 4.9 * 4.9), pi * (25 - 4.8 * 4.8), pi * (5.2 * 5.2 - 25),
         {-5.1, -5.1, 0}, {5.1, 5.1, 3}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const OdDb3dSolidPtr centred =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(c.curve), 3, 0.2, 0);
        REQUIRE(centred);
        CHECK(closeTo(volumeOf(centred.get()), 3 * c.centred));
        const OdGeExtents3d box = extentsOf(centred.get());
        CHECK(nearPoint(box.minPoint(), c.min));
        CHECK(nearPoint(box.maxPoint(), c.max));
        // Left and right: one side inside the curve, the other outside,
        // whichever way the curve runs.
        const OdDb3dSolidPtr left =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(c.curve), 3, 0.2, 1);
        const OdDb3dSolidPtr right =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(c.curve), 3, 0.2, 2);
        REQUIRE(left);
        REQUIRE(right);
        // Comparing the smaller and the larger volume leaves open which side lies inside, as that
        // depends on the direction in which each curve was drawn.
        const double small = std::min(volumeOf(left.get()), volumeOf(right.get()));
        const double large = std::max(volumeOf(left.get()), volumeOf(right.get()));
        CHECK(closeTo(small, 3 * c.inside));
        CHECK(closeTo(large, 3 * c.outside));
    }
    // A centred wall thicker than the circle is wide: no wall.
    CHECK_FALSE(d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(circle.get()), 3, 12, 0));
}

TEST_CASE("wall: polylines with arc segments follow the arcs on both sides")
{
    Drawing d;
    const double pi = 3.141592653589793;
    // A straight run of 10 then a half circle of radius 5 turning left
    // (bulge 1), tangent at the join: the centre line is 10 + 5 pi long.
    OdDbPolylinePtr hook = OdRxObjectImpl<OdDbPolyline>::createObject();
    // A bulge belongs to the segment that starts at its vertex and is the tangent of a quarter of
    // the arc's angle. 1 is tan 45 degrees, a half circle; a positive value turns
    // counter-clockwise, a negative one clockwise. From (10, 0) to (10, 10) the radius is
    // therefore 5.
    hook->addVertexAt(0, {0, 0});
    hook->addVertexAt(1, {10, 0}, 1.0);
    hook->addVertexAt(2, {10, 10});
    // A straight run of 10 then a quarter circle of radius 5 turning right
    // (bulge -tan(pi/8)), tangent at the join.
    OdDbPolylinePtr bend = OdRxObjectImpl<OdDbPolyline>::createObject();
    bend->addVertexAt(0, {0, 0});
    // tan(pi / 8) stands for a quarter circle, a quarter of 90 degrees being 22.5. The minus sign
    // turns it right, about the centre (5, 10).
    bend->addVertexAt(1, {0, 10}, -std::tan(pi / 8));
    bend->addVertexAt(2, {5, 15});
    // A closed stadium: two straight runs of 10 and two half circles of
    // radius 5.
    OdDbPolylinePtr stadium = OdRxObjectImpl<OdDbPolyline>::createObject();
    stadium->addVertexAt(0, {0, 0});
    stadium->addVertexAt(1, {10, 0}, 1.0);
    stadium->addVertexAt(2, {10, 10});
    // The second half circle has no end vertex of its own: the closed flag leads it from (0, 10)
    // back to (0, 0).
    stadium->addVertexAt(3, {0, 10}, 1.0);
    stadium->setClosed(true);
    struct Case
    {
        const char* name;
        OdDbCurve* curve;
        // The outline's area with the wall centred, on the arcs' inner and
        // outer sides (thickness 0.2): straight strips plus annulus parts.
        double centred, inner, outer;
        OdGePoint3d min, max; // the centred wall's box
    };
    // For the hook the straight run adds 10 x 0.2 = 2 on any side. The half ring adds pi / 2 x (25
    // - 23.04) = 0.98 pi inside and 1.02 pi outside, and centred exactly pi. The free ends are cut
    // square, so the hook begins at x = 0 and not at -0.1.
    const Case cases[] = {
        {"line and half circle", hook.get(), 0.2 * (10 + 5 * pi), 2 + pi / 2 * (25 - 4.8 * 4.8),
         2 + pi / 2 * (5.2 * 5.2 - 25), {0, -0.1, 0}, {15.1, 10.1, 3}},
        {"line and quarter circle", bend.get(), 0.2 * (10 + 2.5 * pi), 2 + pi / 4 * (25 - 4.8 * 4.8),
         2 + pi / 4 * (5.2 * 5.2 - 25), {-0.1, 0, 0}, {5, 15.1, 3}},
        {"closed stadium", stadium.get(), 0.2 * (20 + 10 * pi), 4 + pi * (25 - 4.8 * 4.8),
         4 + pi * (5.2 * 5.2 - 25), {-5.1, -0.1, 0}, {15.1, 10.1, 3}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const OdDb3dSolidPtr centred =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(c.curve), 3, 0.2, 0);
        REQUIRE(centred);
        CHECK(closeTo(volumeOf(centred.get()), 3 * c.centred));
        const OdGeExtents3d box = extentsOf(centred.get());
        CHECK(nearPoint(box.minPoint(), c.min));
        CHECK(nearPoint(box.maxPoint(), c.max));
        const OdDb3dSolidPtr left =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(c.curve), 3, 0.2, 1);
        const OdDb3dSolidPtr right =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(c.curve), 3, 0.2, 2);
        REQUIRE(left);
        REQUIRE(right);
        // As with the rings, the sizes are compared and not the names of the sides, because the
        // curves turn different ways.
        CHECK(closeTo(std::min(volumeOf(left.get()), volumeOf(right.get())), 3 * c.inner));
        CHECK(closeTo(std::max(volumeOf(left.get()), volumeOf(right.get())), 3 * c.outer));
    }

    // A square corner from a line into a half circle: the sides meet where
    // their offsets cross, so the volume stays near thickness x height x
    // the centre line's length (exact for straight mitred corners).
    OdDbPolylinePtr corner = OdRxObjectImpl<OdDbPolyline>::createObject();
    corner->addVertexAt(0, {0, 0});
    // The chord to (20, 0) carries on along the line, so the half circle leaves at right angles to
    // it, heading for -Y. This join is a real corner, unlike those above.
    corner->addVertexAt(1, {10, 0}, 1.0);
    corner->addVertexAt(2, {20, 0});
    const OdDb3dSolidPtr cornered =
        d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(corner.get()), 3, 0.2, 0);
    REQUIRE(cornered);
    CHECK(cornered->isValid());
    // The expected volume is about 15.42, and one per cent either way is allowed because a corner
    // between a line and an arc does not balance out exactly.
    CHECK(std::fabs(volumeOf(cornered.get()) - 0.6 * (10 + 5 * pi)) < 0.01 * 0.6 * (10 + 5 * pi));

    // A straight run of 10 turning 150 degrees right into a quarter circle
    // of radius 1 that turns left. On the outer side the offsets of the
    // line and the arc do not meet: they carry on along their tangents to
    // the mitre, 0.2 tan 75 degrees beyond the corner. The wall on that
    // side alone: the strip 10 x 0.2, the mitre's kite 0.2^2 tan 75 and
    // the quarter annulus from radius 0.8 to 1.
    OdDbPolylinePtr turn = OdRxObjectImpl<OdDbPolyline>::createObject();
    turn->addVertexAt(0, {0, 0});
    turn->addVertexAt(1, {10, 0}, std::tan(pi / 8));
    // After the turn the path heads for -150 degrees. The quarter circle's chord is sqrt 2 long
    // and lies 45 degrees further left, at -105 degrees, so its direction is (-sin 15, -cos 15)
    // and it ends near (9.63, -1.37).
    turn->addVertexAt(2, {10 - std::sin(pi / 12) * std::sqrt(2.0), -std::cos(pi / 12) * std::sqrt(2.0)});
    const double tan75 = std::tan(5 * pi / 12);
    double mitredVolume = 0, mitredReach = 0, otherReach = 0;
    // The mitred side is known by its reach along X rather than by its number. When the second
    // wall reaches further, the first one's reach moves to otherReach.
    for (const int side : {1, 2}) {
        const OdDb3dSolidPtr wall =
            d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(turn.get()), 3, 0.2, side);
        REQUIRE(wall);
        CHECK(wall->isValid());
        const double reach = extentsOf(wall.get()).maxPoint().x;
        if (reach > mitredReach) {
            otherReach = mitredReach;
            mitredReach = reach;
            mitredVolume = volumeOf(wall.get());
        } else
            otherReach = reach;
    }
    // The mitre's tip is 0.2 x 3.732 = 0.746 beyond the corner, so the wall reaches x = 10.746. On
    // the other side the offsets cross before the corner region ends and the reach stays below
    // 10.2.
    CHECK(mitredReach == doctest::Approx(10 + 0.2 * tan75).epsilon(1e-6));
    CHECK(otherReach < 10.2);
    // 2 + 0.149 + 0.283 = 2.432, times the height 3 gives about 7.296.
    CHECK(closeTo(mitredVolume, 3 * (2 + 0.04 * tan75 + pi / 4 * (1 - 0.64))));

    // An arc tighter than the wall is thick on its inner side: no wall.
    OdDbPolylinePtr tight = OdRxObjectImpl<OdDbPolyline>::createObject();
    // The half circle from 0 to 0.1 has radius 0.05, while half the wall is 0.1 thick: the inner
    // radius would be -0.05.
    tight->addVertexAt(0, {0, 0}, 1.0);
    tight->addVertexAt(1, {0.1, 0});
    CHECK_FALSE(d.helper.CreateWallSolid(nullptr, d.db.get(), OdDbObjectId(), OdDbCurvePtr(tight.get()), 3, 0.2, 0));
}

TEST_CASE("revolution: solids by Pappus, surfaces, order and dropped entities")
{
    struct Case
    {
        const char* name;
        double angle;
        double volume;
    };
    // The unit square between x = 2 and 3 has its centroid 2.5 from the Y axis. Area 1 times the
    // way of the centroid, 2 pi x 2.5, is 5 pi for a full turn and half of that for a half turn.
    for (const Case& c : {Case{"full turn", 2 * kOpsPi, 5 * kOpsPi}, Case{"half turn", kOpsPi, 2.5 * kOpsPi}}) {
        CAPTURE(c.name);
        Drawing d;
        const OdDbObjectId square = d.rectangle(2, 0, 3, 1);
        OdArray<OdDbObjectId> ids{square};
        // The default point is the origin, so together with the direction below the axis is the Y
        // axis.
        OdGePoint3d axisPoint;
        OdGeVector3d axis(0, 1, 0);
        double angle = c.angle;
        bool surfaces = false;
        const OdArray<OdRxObjectPtr> made = d.helper.RevolveProfiles(nullptr, d.db.get(), ids, axisPoint, axis, angle,
                                                                    surfaces);
        REQUIRE(made.size() == 1);
        CHECK(closeTo(volumeOf(made[0].get()), c.volume));
        CHECK(d.erased(square));
    }
    // DELOBJ is off for the rest, so no call erases what it was given.
    Drawing d(false);
    OdGePoint3d axisPoint;
    OdGeVector3d axis(0, 1, 0);
    double angle = 2 * kOpsPi;
    bool surfaces = true;
    // A region and a line: the region's surfaces first.
    const OdDbObjectId line = d.line({2, 0, 0}, {2, 1, 0});
    OdArray<OdRxObjectPtr> regions;
    OdSmartPtr<OdDbCircle> c = OdRxObjectImpl<OdDbCircle>::createObject();
    c->setCenter({5, 0, 0});
    c->setRadius(1);
    // The region is built from a circle that is not in the drawing; only the region is added, as a
    // profile of its own.
    REQUIRE(OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(c.get())}, regions) == eOk);
    const OdDbObjectId region = d.add(OdDbEntity::cast(regions[0].get()));
    OdArray<OdDbObjectId> ids{line, region};
    OdArray<OdRxObjectPtr> made = d.helper.RevolveProfiles(nullptr, d.db.get(), ids, axisPoint, axis, angle, surfaces);
    REQUIRE(made.size() == 2);
    // The line was named first but its surface comes second: a cylinder of radius 2 and height 1
    // has 2 pi x 2 x 1 = 4 pi.
    CHECK(closeTo(areaOf(made[1].get()), 4 * kOpsPi));
    // The torus of the circle r 1 at distance 5: 4 pi^2 R r.
    CHECK(closeTo(areaOf(made[0].get()), 4 * kOpsPi * kOpsPi * 5));

    // A figure-eight spline, a point, a text: nothing.
    OdArray<OdGePoint3d> fit{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, -1, 0}, {4, 0, 0},
                             {3, 1, 0}, {2, 0, 0}, {1, -1, 0}, {0, 0, 0}};
    // The curve ends where it began and passes (2, 0) twice, so it is closed but crosses itself.
    const OdDbObjectId spline = d.add(OdDbSplineImpl::createByFitPoints(fit));
    const OdDbObjectId point = d.add(OdRxObjectImpl<OdDbPoint>::createObject());
    for (const OdDbObjectId& id : {spline, point, d.text()}) {
        // Solids and surfaces are both asked for, as a rule that drops an entity in one mode could
        // miss it in the other.
        for (const bool mode : {false, true}) {
            ids = {id};
            surfaces = mode;
            CHECK(d.helper.RevolveProfiles(nullptr, d.db.get(), ids, axisPoint, axis, angle, surfaces).isEmpty());
        }
    }
}

TEST_CASE("sweep: profiles moved along a path that comes to them")
{
    struct Case
    {
        const char* name;
        bool arcPath;
        // A number used as a switch: 0 asks for solids, 1 for surfaces. Minus zero equals 0 and
        // must give a solid, which a test of the sign would get wrong.
        double mode;
        double expected; // volume, or area for surfaces
    };
    // The circle has area pi and girth 2 pi. Along the line of 10 that is a volume of 10 pi or a
    // surface of 20 pi; along the quarter arc of radius 10, whose length is 5 pi, a volume of 5 pi
    // squared.
    for (const Case& c : {Case{"line", false, 0.0, 10 * kOpsPi}, Case{"quarter arc", true, 0.0, 5 * kOpsPi * kOpsPi},
                          Case{"minus zero", false, -0.0, 10 * kOpsPi}, Case{"surface", false, 1.0, 20 * kOpsPi}}) {
        CAPTURE(c.name);
        Drawing d;
        // New solids take the drawing's current colour (red); surfaces keep
        // what they were made with (by layer).
        d.db->setCECOLOR(OdCmEntityColor::byACI(1));
        const OdDbObjectId circle = d.circle({5, 5, 0}, 1);
        OdDbObjectId path = c.arcPath ? d.arc({50, 0, 0}, 10, 0, kOpsPi / 2) : d.line({100, 0, 0}, {100, 0, 10});
        OdArray<OdDbObjectId> ids{circle};
        double draft = 0, mode = c.mode;
        bool created = false;
        const OdArray<OdRxObjectPtr> made = d.helper.SweepProfiles(nullptr, d.db.get(), ids, path, draft, mode, created);
        REQUIRE(made.size() == 1);
        CHECK(created);
        CHECK(d.erased(circle));
        // Colour index 256 means by layer and 1 is the red set above.
        CHECK(OdDbEntity::cast(made[0].get())->colorIndex() == (c.mode != 0.0 ? 256 : 1));
        if (c.mode != 0.0) {
            CHECK(OdDbSweptSurface::cast(made[0].get()));
            CHECK(closeTo(areaOf(made[0].get()), c.expected));
        } else {
            CHECK(closeTo(volumeOf(made[0].get()), c.expected));
            if (!c.arcPath) {
                const OdGeExtents3d box = extentsOf(made[0].get());
                // The line stands at x = 100, yet the solid stands on the circle about (5, 5): the
                // path is moved to the profile and the profile stays where it was drawn.
                CHECK(nearPoint(box.minPoint(), {4, 4, 0}));
                CHECK(nearPoint(box.maxPoint(), {6, 6, 10}));
            }
        }
    }
    {
        // Along one turn of a helix of radius 5 rising 2: a tube of the
        // circle's area times the helix's length, sqrt((2 pi 5)^2 + 2^2).
        Drawing d;
        const OdDbObjectId circle = d.circle({5, 5, 0}, 0.5);
        OdDbObjectId path = d.helix({40, 0, 0}, 5, 1, 2);
        OdArray<OdDbObjectId> ids{circle};
        double draft = 0, mode = 0;
        bool created = false;
        const OdArray<OdRxObjectPtr> made = d.helper.SweepProfiles(nullptr, d.db.get(), ids, path, draft, mode, created);
        REQUIRE(made.size() == 1);
        // The circle of radius 0.5 has area 0.25 pi and the helix is about 31.48 long, which gives
        // about 24.72.
        CHECK(closeTo(volumeOf(made[0].get()), kOpsPi * 0.25 * std::sqrt(100 * kOpsPi * kOpsPi + 4)));
        CHECK(d.erased(circle));
        // DELOBJ is on, but it takes the profile and not the path.
        CHECK_FALSE(d.erased(path));
    }
    Drawing d;
    // A half circle without its chord is an open profile, and mode 0 asks for a solid, so nothing
    // is made and the arc is kept.
    const OdDbObjectId arc = d.arc({0, 0, 0}, 3, 0, kOpsPi);
    OdDbObjectId path = d.line({0, 0, 0}, {0, 0, 10});
    OdArray<OdDbObjectId> ids{arc};
    double draft = 0, mode = 0;
    bool created = false;
    CHECK(d.helper.SweepProfiles(nullptr, d.db.get(), ids, path, draft, mode, created).isEmpty());
    CHECK_FALSE(created);
    CHECK_FALSE(d.erased(arc));
    const OdDbObjectId circle = d.circle({0, 0, 0}, 1);
    ids = {circle};
    // Now the profile is good and the path is no curve: the call must again give nothing and leave
    // the circle.
    path = d.text();
    CHECK(d.helper.SweepProfiles(nullptr, d.db.get(), ids, path, draft, mode, created).isEmpty());
    CHECK_FALSE(d.erased(circle));
}

TEST_CASE("loft: options, checks and what is erased")
{
    struct OptionCase
    {
        int fit, choice;
        int normal;
        bool ruled;
    };
    // The choice counts only with fit 2, where 4, 5, 6 and 7 become the normals 1, 4, 2 and 3 and
    // another value such as 3 becomes 0. Fit 0 alone is ruled. Fit 3 ignores the choice, as its
    // row with 5 shows, and lets the draft values through.
    for (const OptionCase& c : {OptionCase{0, 0, 0, true}, OptionCase{1, 0, 0, false}, OptionCase{2, 4, 1, false},
                                OptionCase{2, 5, 4, false}, OptionCase{2, 6, 2, false}, OptionCase{2, 7, 3, false},
                                OptionCase{2, 3, 0, false}, OptionCase{3, 5, 0, false}}) {
        CAPTURE(c.fit);
        CAPTURE(c.choice);
        const OdDbLoftOptions o = CKrWvAPIHelperImpl::LoftOptions(c.fit, c.choice, 0.1, 0.2, 0.3, 0.4);
        CHECK(o.normal() == c.normal);
        CHECK(o.ruled() == c.ruled);
        CHECK(o.noTwist());
        // The first of the four numbers is the draft at the start and the last the magnitude at
        // the end; with the other fits both must stay 0, though the same numbers are passed.
        CHECK(o.draftStart() == (c.fit == 3 ? 0.1 : 0.0));
        CHECK(o.draftEndMag() == (c.fit == 3 ? 0.4 : 0.0));
    }

    // Shared by the blocks below: a smooth fit, sections only, no drafts and a solid as the
    // result.
    int fit = 1, choice = 0;
    bool only = true, surface = false, isPath = false, created = false;
    double a = 0, b = 0, m = 0, n = 0;
    {
        Drawing d;
        const OdDbObjectId low = d.circle({0, 0, 0}, 1);
        const OdDbObjectId high = d.circle({0, 0, 4}, 1);
        OdArray<OdDbObjectId> sections{low, high}, none;
        const OdDbEntityPtr made = d.helper.LoftSections(nullptr, d.db.get(), sections, none, fit, choice, only, a, b,
                                                         m, n, surface, isPath, created);
        REQUIRE(made);
        CHECK(created);
        // Two equal circles 4 apart make a cylinder of volume 4 pi, and both sections go with
        // DELOBJ on.
        CHECK(closeTo(volumeOf(made.get()), 4 * kOpsPi));
        const OdGeExtents3d box = extentsOf(made.get());
        CHECK(nearPoint(box.minPoint(), {-1, -1, 0}));
        CHECK(nearPoint(box.maxPoint(), {1, 1, 4}));
        CHECK(d.erased(low));
        CHECK(d.erased(high));
    }
    {
        Drawing d;
        OdArray<OdDbObjectId> sections{d.rectangle(-1, -1, 1, 1), d.rectangle(-0.5, -0.5, 0.5, 0.5, 3)}, none;
        int ruled = 0;
        const OdDbEntityPtr made = d.helper.LoftSections(nullptr, d.db.get(), sections, none, ruled, choice, only, a,
                                                         b, m, n, surface, isPath, created);
        REQUIRE(made);
        // With straight sides this is a frustum: height 3 over bases 4 and 1, so 3 / 3 x (4 + 1 +
        // sqrt(4 x 1)) = 7. Another fit could bulge and miss the number.
        CHECK(closeTo(volumeOf(made.get()), 7));
    }
    for (const bool threeD : {false, true}) {
        // Polylines of vertices (two 2D ones; a 2D and a 3D one) loft as
        // their lightweight copies and stay: a 2 x 2 x 2 cube.
        CAPTURE(threeD);
        Drawing d;
        const OdDbObjectId low = d.oldPolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
        // The explicit flag is needed, because the default would make a 3D polyline of anything at
        // height 2.
        const OdDbObjectId high = d.oldPolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 2, true, threeD);
        OdArray<OdDbObjectId> sections{low, high}, none;
        const OdDbEntityPtr made = d.helper.LoftSections(nullptr, d.db.get(), sections, none, fit, choice, only, a, b,
                                                         m, n, surface, isPath, created);
        REQUIRE(made);
        CHECK(created);
        CHECK(closeTo(volumeOf(made.get()), 8));
        CHECK(nearPoint(extentsOf(made.get()).maxPoint(), {2, 2, 2}));
        // DELOBJ is on here as well, and still the polylines stay, unlike the circles lofted
        // above.
        CHECK_FALSE(d.erased(low));
        CHECK_FALSE(d.erased(high));
    }
    Drawing d;
    const OdDbObjectId circle = d.circle({0, 0, 0}, 1);
    const OdDbObjectId high = d.circle({0, 0, 4}, 1);
    OdArray<OdDbObjectId> none;
    struct Refused
    {
        const char* name;
        OdArray<OdDbObjectId> sections, second;
        // Tells whether the second list is a path or holds guides.
        bool path;
    };
    // Each row breaks one condition and is otherwise fit for lofting, so the refusal can be put
    // down to the entity named. The point stands between two good circles: one unsuitable section
    // refuses the whole call instead of being skipped.
    const Refused refused[] = {
        {"one section", {circle}, {}, false},
        {"an open arc", {circle, d.arc({0, 0, 4}, 1, 0, kOpsPi)}, {}, false},
        {"a point", {circle, d.add(OdRxObjectImpl<OdDbPoint>::createObject()), high}, {}, false},
        {"a sharp polyline path", {circle, high}, {d.polyline({{0, 0}, {5, 0}, {5, 5}}, false)}, true},
        {"a circle as guide", {circle, high}, {d.circle({0, 0, 2}, 3)}, false},
        {"a helix as guide", {circle, high}, {d.helix({0, 0, 0}, 3, 1, 4)}, false},
        {"a helix as section", {circle, d.helix({0, 0, 0}, 3, 1, 4)}, {}, false},
    };
    for (const Refused& r : refused) {
        CAPTURE(r.name);
        // The rows are const, so the helper gets copies of the lists.
        OdArray<OdDbObjectId> sections = r.sections, second = r.second;
        bool sectionsOnly = false, pathMode = r.path;
        // Set to true before each call, so that the false below is the helper's own answer.
        created = true;
        CHECK_FALSE(d.helper.LoftSections(nullptr, d.db.get(), sections, second, fit, choice, sectionsOnly, a, b, m, n,
                                          surface, pathMode, created));
        CHECK_FALSE(created);
        CHECK_FALSE(d.erased(circle));
    }
    // Guides make the modeler answer a status: the empty solid comes back,
    // not created, nothing erased.
    {
        // The guide touches both circles at x = 1, so it passes the checks and the call gets as
        // far as the modeler.
        OdArray<OdDbObjectId> sections{circle, d.circle({0, 0, 4}, 1)}, guides{d.line({1, 0, 0}, {1, 0, 4})};
        bool sectionsOnly = false, pathMode = false;
        created = true;
        const OdDbEntityPtr made = d.helper.LoftSections(nullptr, d.db.get(), sections, guides, fit, choice,
                                                         sectionsOnly, a, b, m, n, surface, pathMode, created);
        // Unlike the refusals above, which give a null pointer, this gives an object without a
        // body. A caller has to go by the created flag and not by the pointer.
        REQUIRE(made);
        CHECK_FALSE(created);
        CHECK(OdDb3dSolid::cast(made.get())->isNull());
        CHECK_FALSE(d.erased(circle));
    }
    // A helix and a 3D polyline pass as paths (the lofting along them is
    // the modeler's; what it makes is returned).
    for (const OdDbObjectId& path : {d.helix({0, 0, 0}, 3, 1, 4), d.oldPolyline({{0, 0, 0}, {0, 0.5, 2}, {0, 0, 4}}, 0, false, true)}) {
        // Fresh circles for each path, since a loft that works erases its sections. The 3D
        // polyline has a corner at half height, so the smoothness asked of the lightweight
        // polyline above is not asked of it.
        OdArray<OdDbObjectId> sections{d.circle({0, 0, 0}, 1), d.circle({0, 0, 4}, 1)}, second{path};
        bool sectionsOnly = false, pathMode = true;
        CHECK(d.helper.LoftSections(nullptr, d.db.get(), sections, second, fit, choice, sectionsOnly, a, b, m, n,
                                    surface, pathMode, created));
    }
}

TEST_CASE("polyline paths are smooth when their segments meet tangentially")
{
    // Each pair is a vertex and the bulge of the segment that starts there; the last bulge counts
    // only when the polyline is closed.
    auto make = [](std::initializer_list<std::pair<OdGePoint2d, double>> vertices, bool closed) {
        OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
        unsigned i = 0;
        for (const auto& v : vertices)
            p->addVertexAt(i++, v.first, v.second);
        p->setClosed(closed);
        return p;
    };
    struct Case
    {
        const char* name;
        OdDbPolylinePtr polyline;
        bool smooth;
    };
    // A half circle of bulge 1 from (5, 0) to (5, 4) starts out along +X, the direction in which
    // the line arrives, so that join is smooth. A single segment has no join at all. For the
    // closed ones the join at the first vertex counts too.
    const Case cases[] = {
        {"one segment", make({{{0, 0}, 0}, {{5, 0}, 0}}, false), true},
        {"sharp corner", make({{{0, 0}, 0}, {{5, 0}, 0}, {{5, 5}, 0}}, false), false},
        {"line into a tangent arc", make({{{0, 0}, 0}, {{5, 0}, 1}, {{5, 4}, 0}}, false), true},
        // A slot: two lines and two half circles meeting tangentially.
        {"rounded closed slot", make({{{0, 0}, 0}, {{4, 0}, 1}, {{4, 2}, 0}, {{0, 2}, 1}}, true), true},
        {"closed rectangle", make({{{0, 0}, 0}, {{4, 0}, 0}, {{4, 2}, 0}, {{0, 2}, 0}}, true), false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(CKrWvAPIHelperImpl::IsTangentContinuousPath(c.polyline.get()) == c.smooth);
    }
}

TEST_CASE("slicing and sections of the box")
{
    const OdGePlane plane(OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 1));
    struct Case
    {
        const char* name;
        bool bothSides;
        OdGePoint3d keep;
        bool boxErased;
        // 0 marks a null entry, which no part of the box could have as its volume.
        double result; // volume of the returned part; 0 for a null entry
    };
    // The plane at z = 2 parts the box into 400 below and 600 above. With the point above, the box
    // itself becomes the upper part and the lower one is dropped. With the point on the plane, the
    // box is erased and the lower part is returned. With both sides, the box keeps the upper part
    // and the lower one is returned.
    for (const Case& c : {Case{"point above", false, {0, 0, 4}, false, 0}, Case{"point on the plane", false, {0, 0, 2}, true, 400},
                          Case{"both sides", true, {0, 0, 4}, false, 400}}) {
        CAPTURE(c.name);
        Drawing d;
        const OdDbObjectId box = d.box();
        OdDbEntity::cast(box.openObject(OdDb::kForWrite).get())->setColorIndex(3);
        const OdDbObjectId line = d.line({0, 0, 0}, {1, 0, 0});
        // The line adds no entry to the result, so the size of 1 checked below is the box's alone.
        OdArray<OdDbObjectId> ids{line, box};
        const OdArray<OdRxObjectPtr> made = d.helper.SliceSolids(ids, OdDbObjectId(), plane, c.bothSides, c.keep);
        REQUIRE(made.size() == 1);
        if (c.result == 0)
            CHECK_FALSE(made[0]);
        else {
            CHECK(closeTo(volumeOf(made[0].get()), c.result));
            // The part cut off has the box's properties.
            CHECK(OdDbEntity::cast(made[0].get())->colorIndex() == 3);
        }
        CHECK(d.erased(box) == c.boxErased);
        // An erased box cannot be opened and measured.
        if (!c.boxErased)
            CHECK(closeTo(volumeOf(box), 600));
    }
    Drawing d;
    const OdDbObjectId box = d.box();
    const OdDbObjectId line = d.line({0, 0, 0}, {1, 0, 0});
    OdArray<OdDbObjectId> ids{line};
    CHECK(d.helper.SliceSolids(ids, OdDbObjectId(), plane, false, {0, 0, 2}).isEmpty());
    // The section call takes a plane that is not const; with no solid among the ids there is
    // nothing to cut.
    CHECK(d.helper.SectionSolids(ids, const_cast<OdGePlane*>(&plane)).isEmpty());
    ids = {box};
    OdResult thrown = eOk;
    try {
        // The second argument names an object to cut with, and a line is not one. The volume of
        // 1000 checked below shows that the throw comes before the box is touched.
        d.helper.SliceSolids(ids, line, plane, false, {0, 0, 2});
    } catch (const OdError& e) {
        thrown = e.code();
    }
    CHECK(thrown == eNotThatKindOfClass);
    CHECK(closeTo(volumeOf(box), 1000));

    OdGePlane section = plane;
    const OdArray<OdRxObjectPtr> regions = d.helper.SectionSolids(ids, &section);
    REQUIRE(regions.size() == 1);
    // The cut through the box is its full base, 10 x 20 = 200, and it lies at the height of the
    // plane.
    CHECK(closeTo(areaOf(regions[0].get()), 200));
    const OdGeExtents3d outline = extentsOf(regions[0].get());
    CHECK(nearPoint(outline.minPoint(), {0, 0, 2}));
    CHECK(nearPoint(outline.maxPoint(), {10, 20, 2}));

    // An erased id is passed over; a solid whose body cannot be cut fails
    // the call and leaves the solids cut so far as they were.
    const OdDbObjectId gone = d.box();
    gone.openObject(OdDb::kForWrite)->erase(true);
    // A solid object without a body. It stands after the box in the list, so the box has been cut
    // by the time this one fails.
    const OdDbObjectId hollow = d.add(OdRxObjectImpl<OdDb3dSolid>::createObject());
    ids = {gone, box, hollow};
    CHECK(d.helper.SliceSolids(ids, OdDbObjectId(), plane, true, {0, 0, 4}).isEmpty());
    // Still whole: the cut already made for the box was taken back.
    CHECK(closeTo(volumeOf(box), 1000));
    ids = {gone, box};
    // The same list without the bodiless solid succeeds, and the erased id gives no entry, not
    // even a null one.
    CHECK(d.helper.SliceSolids(ids, OdDbObjectId(), plane, true, {0, 0, 4}).size() == 1);
    CHECK(closeTo(volumeOf(box), 600));
}

TEST_CASE("a solid of a file whose body the modeler cannot read is refused and kept as it came")
{
    // The box written to a drawing, its body's text then replaced by
    // another modeler's header (both as the format's character map
    // stores them: "KrBRep 1" as "T-]M:/ n", "21800 0 1 0" as
    // "mngoo o n o").
    Drawing d;
    d.box();
    const QString path = d.dir.filePath(QStringLiteral("box.dxf"));
    d.db->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    QFile file(path);
    REQUIRE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const int at = text.indexOf("T-]M:/ n");
    // indexOf answers -1 when the text is not found, so this also proves that the file holds the
    // body in the expected form.
    REQUIRE(at > 0);
    // Only the first place is changed. The new text is three characters longer, which does no harm
    // in a text DXF, where values are parted by line ends and not found by offsets.
    text.replace(at, 8, "mngoo o n o");
    const QString foreignPath = d.dir.filePath(QStringLiteral("foreign.dxf"));
    QFile foreign(foreignPath);
    REQUIRE(foreign.open(QIODevice::WriteOnly));
    foreign.write(text);
    foreign.close();
    OdDbDatabasePtr other = d.services.readFile(OdString(foreignPath));
    REQUIRE(other);
    OdArray<OdDbObjectId> ids;
    {
        OdDbObjectPtr space = other->getModelSpaceId().openObject();
        // The ids of the first drawing mean nothing in this one, so the solid is looked up in the
        // new model space.
        for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds())
            if (OdDb3dSolid::cast(id.openObject().get()))
                ids.push_back(id);
    }
    REQUIRE(ids.size() == 1);
    const OdGePlane plane(OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 1));
    OdArray<OdRxObjectPtr> made;
    // The result is assigned inside the macro, so that a throw is reported as a failed check and
    // the list can still be looked at afterwards.
    CHECK_NOTHROW(made = d.helper.SliceSolids(ids, OdDbObjectId(), plane, true, {0, 0, 4}));
    CHECK(made.isEmpty());
    CHECK_FALSE(ids[0].isErased());
    // Written again, the file's own data stand as they came.
    const QString againPath = d.dir.filePath(QStringLiteral("foreign-again.dxf"));
    other->writeFile(OdString(againPath), OdDb::kDxf, OdDb::kDHL_1032);
    QFile again(againPath);
    REQUIRE(again.open(QIODevice::ReadOnly));
    // The body's text survived reading, the refused cut and writing, so the drawing can go back to
    // the program it came from without loss.
    CHECK(again.readAll().contains("mngoo o n o"));
}

namespace kit_solid_ops {

// A compiled file of shapes (each drawn as one end byte after its name).
QByteArray shapeFileBytes(std::initializer_list<std::pair<OdUInt16, const char*>> shapes)
{
    QByteArray data("TEST shapes 1.0\r\n\x1a");
    // Low byte first: 258, which is 0x0102, is stored as 02 01.
    auto put16 = [&](int v) {
        data.append(char(v & 0xFF));
        data.append(char((v >> 8) & 0xFF));
    };
    // The lowest and the highest number are taken from the first and the last entry, so callers
    // must list the shapes in rising order.
    put16(shapes.begin()->first);
    put16((shapes.end() - 1)->first);
    put16(int(shapes.size()));
    for (const auto& s : shapes) {
        put16(s.first);
        // The length counts the name, the zero that ends it and the one end byte: "BOX" takes 3 +
        // 2 = 5.
        put16(int(strlen(s.second)) + 2);
    }
    for (const auto& s : shapes) {
        data.append(s.second);
        // The first zero ends the name, the second is the shape's end byte. The shapes must follow
        // in the order of the index above, which gives lengths and no positions.
        data.append(QByteArray(2, '\0'));
    }
    return data;
}

} // namespace kit_solid_ops

TEST_CASE("shapes of the drawing's shape files and names of block references")
{
    Drawing d;
    // Returns the full path, so that the text styles below can name the file without a search
    // path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(d.dir.filePath(QString::fromLatin1(name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString first = write("first.shx", shapeFileBytes({{1, "BOX"}, {2, "STAR"}}));
    const QString second = write("second.shx", shapeFileBytes({{7, "star"}, {8, "BOX"}}));
    CHECK(d.helper.IsShapeFile(first));
    CHECK_FALSE(d.helper.IsShapeFile(d.dir.filePath(QStringLiteral("missing.shx"))));

    // The old entry shows that the list is replaced, not added to. A drawing without shape styles
    // is a success with an empty list; a null drawing is a failure.
    QStringList names{QStringLiteral("old entry")};
    CHECK(d.helper.GetShapeNames(d.db, names));
    CHECK(names.isEmpty());
    CHECK_FALSE(d.helper.GetShapeNames(OdDbDatabasePtr(), names));

    auto addStyle = [&](const char* name, const QString& file) {
        OdDbObjectPtr table = d.db->getTextStyleTableId().openObject(OdDb::kForWrite);
        OdSmartPtr<OdDbTextStyleTableRecord> style = OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
        style->setName(OdString(name));
        style->setIsShapeFile(true);
        style->setFileName(OdString(file));
        // The table is open only inside this function, so the helper can open it afterwards.
        return OdDbSymbolTable::cast(table.get())->add(style.get());
    };
    const OdDbObjectId styleA = addStyle("SHAPES_A", first);
    const OdDbObjectId styleB = addStyle("SHAPES_B", second);
    names = QStringList{QStringLiteral("old entry")};
    CHECK(d.helper.GetShapeNames(d.db, names));
    // The names come style by style, in the order the styles were added, with spelling and repeats
    // kept: "STAR" and "star" are both listed, and "BOX" twice.
    CHECK(names == QStringList({QStringLiteral("BOX"), QStringLiteral("STAR"), QStringLiteral("star"),
                                QStringLiteral("BOX")}));

    // Both outputs start with values other than those expected, so a call that leaves them alone
    // is found out.
    OdDbObjectId style = styleB;
    OdInt16 number = 99;
    // Case is ignored and the first style wins: "Star" finds number 2 of the first file, not
    // number 7 of the second.
    CHECK(d.helper.FindShapeByName(QStringLiteral("Star"), d.db, style, number));
    CHECK(style == styleA);
    CHECK(number == 2);
    CHECK_FALSE(d.helper.FindShapeByName(QStringLiteral("CIRCLE"), d.db, style, number));
    // A failed search clears both outputs instead of leaving the last hit in them.
    CHECK(style.isNull());
    CHECK(number == 0);

    // Block references answer their block's name; other objects nothing.
    OdDbObjectPtr blocks = d.db->getBlockTableId().openObject(OdDb::kForWrite);
    OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->setName(OdString("DOOR"));
    OdDbSymbolTable::cast(blocks.get())->add(block.get());
    // Closes the block table, so that it is no longer open for writing when the block is looked up
    // by name.
    blocks.release();
    OdSmartPtr<OdDbBlockReference> reference = OdRxObjectImpl<OdDbBlockReference>::createObject();
    reference->setBlockName(OdString("DOOR"));
    const OdDbObjectId referenceId = d.add(reference);
    CHECK(d.helper.GetBlockReferenceName(referenceId) == QStringLiteral("DOOR"));
    CHECK(d.helper.GetBlockReferenceName(d.line({0, 0, 0}, {1, 0, 0})).isEmpty());
    CHECK(d.helper.GetBlockReferenceName(OdDbObjectId()).isEmpty());
    // Support is off unless it is switched on; the next test case counts on that and switches it
    // off again when done.
    CHECK_FALSE(d.helper.IsDynBlockSupportEnabled());
}

TEST_CASE("dynamic block references answer the dynamic block's name while dynamic blocks are supported")
{
    Drawing d;
    auto addBlock = [&](const char* name) {
        OdDbObjectPtr blocks = d.db->getBlockTableId().openObject(OdDb::kForWrite);
        OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString(name));
        return OdDbSymbolTable::cast(blocks.get())->add(block.get());
    };
    auto setXData = [](const OdDbObjectId& id, const char* application, const OdResBufPtr& item) {
        // Extended data start with the 1001 item, the application's name, and the data items hang
        // behind it.
        OdResBufPtr head = OdResBuf::newRb(1001, OdString(application));
        head->setNext(item);
        id.openObject(OdDb::kForWrite)->setXData(head.get());
    };
    // "DOOR" is a dynamic block; "*U7" the anonymous block of a changed
    // reference, which names "DOOR" by its handle.
    const OdDbObjectId door = addBlock("DOOR");
    setXData(door, "AcDbDynamicBlockGUID", OdResBuf::newRb(1000, OdString("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}")));
    const OdDbObjectId anonymous = addBlock("*U7");
    // The chain becomes 1001, 1070, 1005, where 1005 carries a handle as hexadecimal text. That
    // handle is the way from the anonymous block back to "DOOR".
    OdResBufPtr tag = OdResBuf::newRb(1070, OdInt16(1));
    tag->setNext(OdResBuf::newRb(1005, OdString(QString::number(quint64(OdUInt64(door.getHandle())), 16))));
    setXData(anonymous, "AcDbBlockRepBTag", tag);
    (void)addBlock("PLAIN");
    auto reference = [&](const char* block) {
        OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
        insert->setBlockName(OdString(block));
        return d.add(insert);
    };
    // Three ways to a name: through the anonymous block, by an ordinary block, and straight to the
    // dynamic block itself.
    const OdDbObjectId changed = reference("*U7"), plain = reference("PLAIN"), direct = reference("DOOR");

    struct Case
    {
        bool supported;
        OdDbObjectId reference;
        const char* name;
    };
    // The switch matters for the anonymous block alone: "*U7" when off, "DOOR" when on. An
    // ordinary block gives its own name either way.
    for (const Case& c : {Case{false, changed, "*U7"}, Case{true, changed, "DOOR"}, Case{true, direct, "DOOR"},
                          Case{true, plain, "PLAIN"}, Case{false, plain, "PLAIN"}}) {
        CAPTURE(c.name);
        CKrUtils::SetDynBlockSupportEnabled(c.supported);
        CHECK(d.helper.IsDynBlockSupportEnabled() == c.supported);
        CHECK(d.helper.GetBlockReferenceName(c.reference) == QString::fromLatin1(c.name));
    }
    // The setting is static and would otherwise be seen by later test cases. The loop uses CHECK,
    // which does not end the case on a failure, so this line is still reached.
    CKrUtils::SetDynBlockSupportEnabled(false);
}

TEST_CASE("block names, units texts, transforms and the command base's stand-ins")
{
    Drawing d;
    // A fresh block name is one the table does not hold yet.
    const CKrString first = d.helper.GenerateUniqueBlockName(d.db.get());
    // Eight digits follow the prefix, counting from 1.
    CHECK(first == QStringLiteral("A$C00000001"));
    {
        OdDbObjectPtr blocks = d.db->getBlockTableId().openObject(OdDb::kForWrite);
        OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        // Making a name does not reserve it: it counts as taken once a block in the table carries
        // it, and then the next call moves on to 2.
        block->setName(first);
        OdDbSymbolTable::cast(blocks.get())->add(block.get());
    }
    CHECK(d.helper.GenerateUniqueBlockName(d.db.get()) == QStringLiteral("A$C00000002"));
    CHECK(d.helper.GenerateUniqueBlockName(nullptr).isEmpty());

    // The stored numbers of the drawing units (INSUNITS).
    struct Units
    {
        int value;
        const char* text;
    };
    // 0 stands for no unit and has no text, and numbers that are not in the list, such as 99 and
    // -1, give an empty text as well.
    for (const Units& u : {Units{0, ""}, Units{1, "in"}, Units{2, "ft"}, Units{4, "mm"}, Units{5, "cm"},
                           Units{6, "m"}, Units{7, "km"}, Units{10, "yd"}, Units{99, ""}, Units{-1, ""}})
        CHECK(d.helper.GetUnitsScaleText(OdDb::UnitsValue(u.value)) == QString::fromUtf8(u.text));

    // Transforms move the entities where they lie; ids of no entity, or
    // none, change nothing.
    CKrDatabase* program = nullptr; // the helper's drawing is a plain kit drawing
    const OdDbObjectId line = d.line({0, 0, 0}, {10, 0, 0});
    OdGeMatrix3d move;
    move.setToTranslation(OdGeVector3d(0, 5, 0));
    // Without a program drawing the helper refuses and leaves the line where it is.
    CHECK_FALSE(d.helper.TransformObjects(program, OdArray<OdDbObjectId>{line}, move));
    CHECK(OdDbLine::cast(line.openObject().get())->startPoint() == OdGePoint3d(0, 0, 0));
    CHECK_FALSE(CKrCommandBase::TransformSelectionSet(d.db.get(), {}, move, false));
    // The same selection and matrix as in the call below that succeeds; the last argument alone
    // makes this one refuse.
    CHECK_FALSE(CKrCommandBase::TransformSelectionSet(d.db.get(), {line}, move, true));
    CHECK(OdDbLine::cast(line.openObject().get())->startPoint() == OdGePoint3d(0, 0, 0));
    CHECK(CKrCommandBase::TransformSelectionSet(d.db.get(), {line}, move, false));
    CHECK(OdDbLine::cast(line.openObject().get())->startPoint() == OdGePoint3d(0, 5, 0));
    CHECK(OdDbLine::cast(line.openObject().get())->endPoint() == OdGePoint3d(10, 5, 0));
    // An erased id among them: nothing moves.
    const OdDbObjectId gone = d.line({0, 0, 0}, {1, 0, 0});
    gone.openObject(OdDb::kForWrite)->erase(true);
    // The good line comes first, so it would already have moved if the ids were checked one at a
    // time. It must stay at y = 5 and not go on to 10.
    CHECK_FALSE(CKrCommandBase::TransformSelectionSet(d.db.get(), {line, gone}, move, false));
    CHECK(OdDbLine::cast(line.openObject().get())->startPoint() == OdGePoint3d(0, 5, 0));

    // Attributes need a block and a reference; a line is no reference to
    // synchronise. No command module makes flat projections here: nothing
    // claims success.
    CHECK(d.helper.HandleAttributeDefinitions(OdDbBlockTableRecordPtr(), OdDbBlockReferencePtr()) == 0);
    // A list with a wrong entity and an empty list both answer false, so a true means that
    // references were really dealt with.
    CHECK_FALSE(d.helper.SynchronizeBlockAttributes(OdArray<OdDbObjectId>{line}));
    CHECK_FALSE(d.helper.SynchronizeBlockAttributes(OdArray<OdDbObjectId>()));
    CHECK(d.helper.FlatShot(OdDbBlockTableRecordPtr(), nullptr, OdArray<OdDbEntityPtr>()) == eNotImplemented);
}

namespace {
// The position is in the block's own coordinates, before the base point is taken off. The height
// of 0.5 is the same for each definition, so heights read back from a reference show its scale.
OdDbObjectId addDefinition(const OdDbObjectId& blockId, const char* tag, const char* value, const OdGePoint3d& at)
{
    OdSmartPtr<OdDbAttributeDefinition> definition = OdRxObjectImpl<OdDbAttributeDefinition>::createObject();
    definition->setTag(OdString(tag));
    definition->setPrompt(OdString("Number"));
    definition->setTextString(OdString(value));
    definition->setPosition(at);
    definition->setHeight(0.5);
    OdDbObjectPtr block = blockId.openObject(OdDb::kForWrite);
    return OdDbBlockTableRecord::cast(block.get())->appendEntity(definition.get());
}

// The reference's attributes that are not erased: "TAG=value at x,y height h rotation deg".
QStringList attributesOf(const OdDbObjectId& referenceId)
{
    QStringList shown;
    const OdDbObjectPtr object = referenceId.openObject();
    for (const OdDbObjectId& id : OdDbBlockReference::cast(object.get())->attributeIds()) {
        OdDbObjectPtr attributeObject;
        // Asking for a status instead of a pointer lets erased attributes be passed over; the
        // reference still lists their ids.
        if (id.openObject(attributeObject) != eOk) // erased
            continue;
        const auto* attribute = OdDbAttribute::cast(attributeObject.get());
        if (!attribute)
            continue;
        // Turning by pi / 2 leaves remainders such as 1e-16. They are written as 0 so that the
        // texts can be compared exactly, and nine digits hide the rest of the rounding.
        const auto n = [](double v) { return QString::number(std::abs(v) < 1e-9 ? 0.0 : v, 'g', 9); };
        shown << QStringLiteral("%1=%2 at %3,%4 height %5 rotation %6")
                     .arg(QString(attribute->tag()), QString(attribute->textString()), n(attribute->position().x),
                          n(attribute->position().y), n(attribute->height()), n(attribute->rotation() * 180.0 / M_PI));
    }
    return shown;
}
} // namespace

TEST_CASE("attributes of a new reference come from its block's definitions, placed by the reference, and "
          "synchronising brings them in line with changed definitions, keeping the values given")
{
    Drawing d;
    OdDbObjectId blockId;
    {
        OdDbObjectPtr blocks = d.db->getBlockTableId().openObject(OdDb::kForWrite);
        OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString("DOOR"));
        // The block gets its id here, and the begin and end objects need that id as their owner.
        blockId = OdDbSymbolTable::cast(blocks.get())->add(block.get());
        // Its base point (1,0).
        OdSmartPtr<OdDbBlockBegin> begin = OdRxObjectImpl<OdDbBlockBegin>::createObject();
        begin->setBlockName(OdString("DOOR"));
        // Points of the block are measured from this origin when a reference places them; (1, -1)
        // is therefore (0, -1) from the base.
        begin->setOrigin(OdGePoint3d(1, 0, 0));
        OdSmartPtr<OdDbBlockEnd> end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
        block->setBlockEnds(d.db->addOdDbObject(begin.get(), blockId), d.db->addOdDbObject(end.get(), blockId));
    }
    const OdDbObjectId number = addDefinition(blockId, "NUMBER", "D-?", OdGePoint3d(1, -1, 0));
    const OdDbObjectId old = addDefinition(blockId, "OLD", "x", OdGePoint3d(1, -2, 0));

    // At 10,10, twice the size, turned a quarter: the block's (0,-1) from
    // its base point becomes (2,0) from the insertion point.
    OdSmartPtr<OdDbBlockReference> made = OdRxObjectImpl<OdDbBlockReference>::createObject();
    made->setBlockName(OdString("DOOR"));
    made->setPosition(OdGePoint3d(10, 10, 0));
    made->setScaleFactors(OdGeVector3d(2, 2, 2));
    made->setRotation(M_PI / 2);
    const OdDbObjectId referenceId = d.add(made);
    {
        OdDbObjectPtr reference = referenceId.openObject(OdDb::kForWrite);
        OdDbObjectPtr block = blockId.openObject();
        CHECK(d.helper.HandleAttributeDefinitions(OdDbBlockTableRecord::cast(block.get()),
                                                  OdDbBlockReference::cast(reference.get())) == 2);
    }
    // Two attributes were reported and two are found. OLD, (0, -2) from the base, doubles to (0,
    // -4) and turns to (4, 0), which puts it at (14, 10). The height 0.5 doubles to 1.
    CHECK(attributesOf(referenceId) == QStringList{QStringLiteral("NUMBER=D-? at 12,10 height 1 rotation 90"),
                                                   QStringLiteral("OLD=x at 14,10 height 1 rotation 90")});

    // A value given; then NUMBER moves and grows, OLD goes, NEW comes.
    {
        OdDbObjectPtr reference = referenceId.openObject();
        // The first attribute is NUMBER, as the definitions were added in that order.
        OdDbObjectPtr attribute = OdDbBlockReference::cast(reference.get())->attributeIds()[0].openObject(OdDb::kForWrite);
        OdDbAttribute::cast(attribute.get())->setTextString(OdString("A-1"));
        OdDbObjectPtr definition = number.openObject(OdDb::kForWrite);
        OdDbText::cast(definition.get())->setPosition(OdGePoint3d(2, -1, 0));
        OdDbText::cast(definition.get())->setHeight(1.0);
        old.openObject(OdDb::kForWrite)->erase(true);
    }
    addDefinition(blockId, "NEW", "n", OdGePoint3d(1, 0, 0));
    CHECK(d.helper.SynchronizeBlockAttributes(OdArray<OdDbObjectId>{referenceId}));
    // NUMBER is now (1, -1) from the base: doubled and turned it is (2, 2), so it moves to (12,
    // 12), and its height of 1 doubles to 2. It keeps the value A-1 instead of the default D-?.
    // NEW sits on the base point and so on the insertion point, and it arrives with its default
    // value.
    CHECK(attributesOf(referenceId) == QStringList{QStringLiteral("NUMBER=A-1 at 12,12 height 2 rotation 90"),
                                                   QStringLiteral("NEW=n at 10,10 height 1 rotation 90")});
    // A line among the references: nothing changes.
    CHECK_FALSE(d.helper.SynchronizeBlockAttributes(OdArray<OdDbObjectId>{referenceId, d.line({0, 0, 0}, {1, 0, 0})}));
    // The list with the line in it is refused as a whole, so the attributes stay two.
    CHECK(attributesOf(referenceId).size() == 2);
}

TEST_CASE("curve operations: offsets, signed distances, smoothness and conversion")
{
    Drawing d;
    CKrWvAPIHelperImpl& helper = d.helper;
    // The list starts with an entry, so that an empty one afterwards shows that the helper cleared
    // it. A missing object and one that is no curve both answer status 0 with no copies.
    OdArray<OdRxObjectPtr> made{OdRxObjectPtr(OdRxObjectImpl<OdDbLine>::createObject())};
    CHECK(helper.OffsetCurveCopies(OdRxObjectPtr(), 1.0, 1, made) == 0);
    CHECK(made.isEmpty());
    made.push_back(OdRxObjectPtr(OdRxObjectImpl<OdDbLine>::createObject()));
    CHECK(helper.OffsetCurveCopies(OdRxObjectPtr(OdRxObjectImpl<OdDbText>::createObject()), 1.0, 1, made) == 0);
    CHECK(made.isEmpty());

    // A line to its left, twice.
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    CHECK(helper.OffsetCurveCopies(OdRxObjectPtr(line.get()), 2.0, 2, made) == 0);
    REQUIRE(made.size() == 2);
    // The copies lie one and two distances away: the second is at 2 x 2 = 4. A positive distance
    // goes to the left of the line's direction.
    CHECK(OdDbLine::cast(made[1].get())->startPoint() == OdGePoint3d(0, 4, 0));
    // A square, counter-clockwise: outwards is to its right.
    OdDbPolylinePtr square = OdRxObjectImpl<OdDbPolyline>::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)})
        square->addVertexAt(square->numVerts(), p);
    square->setClosed(true);
    const double outwards = helper.OffsetDistanceForObject(square.get(), 1.0);
    // Run counter-clockwise, the square has its inside on the left, so going outwards by 1 is -1.
    CHECK(outwards == -1.0);
    CHECK(helper.OffsetCurveCopies(OdRxObjectPtr(square.get()), outwards, 1, made) == 0);
    REQUIRE(made.size() == 1);
    double area = 0;
    REQUIRE(OdDbPolyline::cast(made[0].get())->getArea(area) == eOk);
    // Each side of 4 grows by 1 at both ends: 6 x 6 = 36. The wrong sign would give 2 x 2 = 4.
    CHECK(closeTo(area, 36));
    // A circle's outside is to its right too; a bulged polyline is not
    // offset here.
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setRadius(5);
    CHECK(helper.OffsetDistanceForObject(circle.get(), 1.0) == -1.0);
    CHECK(helper.OffsetCurveCopies(OdRxObjectPtr(circle.get()), 1.0, 1, made) == 0);
    // A positive distance goes left, which is towards the centre: 5 - 1 = 4.
    CHECK(OdDbCircle::cast(made[0].get())->radius() == 4.0);
    OdDbPolylinePtr bulged = OdRxObjectImpl<OdDbPolyline>::createObject();
    bulged->addVertexAt(0, {0, 0}, 1.0);
    bulged->addVertexAt(1, {4, 0});
    // An answer of its own kind: unlike the null object and the text above, a bulged polyline is
    // told to be unsupported and not passed over with 0.
    CHECK(helper.OffsetCurveCopies(OdRxObjectPtr(bulged.get()), 1.0, 1, made) == eNotImplemented);

    struct Distance
    {
        const OdDbCurve* curve;
        OdGePoint3d point;
        double expected;
    };
    // Positive is left of the curve, which for the circle and the square means inside. The third
    // point lies beyond the line's end: 3 along and 4 up from (10, 0) gives 5, so the distance is
    // taken to the end point and not to the line carried on.
    for (const Distance& c : {Distance{line.get(), {5, 3, 0}, 3}, Distance{line.get(), {5, -2, 0}, -2},
                              Distance{line.get(), {13, 4, 0}, 5}, Distance{circle.get(), {1, 0, 0}, 4},
                              Distance{circle.get(), {0, 7, 0}, -2}, Distance{square.get(), {2, 1, 0}, 1}}) {
        double distance = 0;
        CHECK(helper.SignedDistanceToCurve(c.point, c.curve, {0, 0, 1}, distance) == eOk);
        CHECK(distance == doctest::Approx(c.expected));
    }
    double distance = 0;
    CHECK(helper.SignedDistanceToCurve({0, 0, 0}, nullptr, {0, 0, 1}, distance) != eOk);

    // The square is refused for its sharp corners, the line because it is no polyline at all.
    CHECK_FALSE(helper.IsPolylineSmooth(OdRxObjectPtr(square.get())));
    CHECK_FALSE(helper.IsPolylineSmooth(OdRxObjectPtr(line.get())));

    // The conversion answers; the caller's pointer stays as it was.
    const OdDbObjectId old = d.oldPolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    const OdDbObjectPtr oldObject = old.openObject();
    // Starts null and must still be null after a conversion that answers true. A caller learns
    // from the answer that the curve can be converted but gets no polyline through this pointer.
    OdRxObjectPtr given;
    CHECK(helper.CurveToPolyline(OdDbCurve::cast(oldObject.get()), given, false));
    CHECK_FALSE(given);
    CHECK_FALSE(helper.CurveToPolyline(line.get(), given, false));
}
