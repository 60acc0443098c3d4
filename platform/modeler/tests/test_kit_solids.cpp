// The kit's solids, regions, surfaces and 3D faces on the modeler: made
// from the kit's curves, measured against the maths, sliced, sectioned,
// and stored in DXF and read back.
#include "KrModeler.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHelix.h"
#include "OdDbPolylines.h"
#include "OdDbHostAppServices.h"
#include "OdRxDynamicLinker.h"
#include "OdTestUndoMemory.h"
#include "OdWblock.h"
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <clocale>
#include <cmath>
#include <string>

// Named, so that the helpers of the unity batch's other files do not
// meet these.
namespace kit_solid_cases {

// The expected volumes, areas and helix points below are worked out from this value, so they carry
// its full double precision and the tolerances cover just the modeler's own error.
const double kPi = 3.141592653589793;

// Test cases call this first, since the modeler's service has to be registered before a body can
// be made. Repeated calls in one process are fine, because the factory is registered once at most.
// The two REQUIREs end the test case at once when the module does not load or leaves no creator
// behind.
void loadModeler()
{
    krRegisterModelerModule();
    REQUIRE(odrxDynamicLinker()->loadModule(OdString("ModelerGeometry"), false));
    REQUIRE(odrxModelerGeometryCreator());
}

// The corners run counter-clockwise when x0 < x1 and y0 < y1. With y0 equal to y1 the outline
// collapses and encloses nothing, and with `closed` false the side from the fourth corner back to
// the first is left out; the cases of refused profiles use both.
OdDbPolylinePtr rectangle(double x0, double y0, double x1, double y1, bool closed = true)
{
    OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
    p->addVertexAt(0, {x0, y0});
    p->addVertexAt(1, {x1, y0});
    p->addVertexAt(2, {x1, y1});
    p->addVertexAt(3, {x0, y1});
    p->setClosed(closed);
    return p;
}

OdSmartPtr<OdDbCircle> circle(const OdGePoint3d& center, double radius)
{
    OdSmartPtr<OdDbCircle> c = OdRxObjectImpl<OdDbCircle>::createObject();
    c->setCenter(center);
    c->setRadius(radius);
    return c;
}

OdSmartPtr<OdDbLine> line(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return OdRxObjectImpl<OdDbLine>::createObject(a, b);
}

// Ends the test case if the mass properties cannot be had, so callers may compare the answer
// without checking a status. The solid must not be null. The centroid is asked for because the
// call fills it, and is then dropped.
double volumeOf(const OdDb3dSolid* solid)
{
    double volume = -1;
    OdGePoint3d centroid;
    REQUIRE(solid->getMassProp(volume, centroid) == eOk);
    return volume;
}

// One corner lies at the origin and the opposite one at (10, 20, 5), which gives the volume 10 *
// 20 * 5 = 1000. The slices, sections and extents below count on these numbers, so a change here
// means working them out again.
OdDb3dSolidPtr box()
{
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    REQUIRE(solid->createExtrudedSolid(rectangle(0, 0, 10, 20).get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
    return solid;
}

// A drawing with a temporary folder for its files. Members are destroyed in reverse order, so the
// database goes first, then the services that made it, and the folder with its files last; keep
// the declarations in this order.
struct Drawing
{
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;

    // A drawing with its tables and layouts: an empty one written and read.
    Drawing()
    {
        // The path goes through `dir`, so the file vanishes with the drawing. The database made
        // for writing is a temporary; `db` holds the one that was read.
        const QString path = dir.filePath(QStringLiteral("empty.dxf"));
        services.createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        db = services.readFile(OdString(path));
    }

    // Entities are appended in the order of the calls, and `first` and the ezdxf listings depend
    // on that order. The id returned serves to open the entity again later, as the undo steps do.
    OdDbObjectId add(OdDbEntity* entity)
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(entity);
    }
    // Leaves the file in the folder under `name`, where `bytes` and the ezdxf scripts find it
    // afterwards. The database returned is built from the file alone, so a check on it shows what
    // was really stored. Using the same name again overwrites the file.
    OdDbDatabasePtr saveAndRead(OdDbDatabase* database, const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        database->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        return services.readFile(OdString(path));
    }
    // The raw text of a file saved before, for checks on what stands in it that a reader would
    // turn into objects. A file that cannot be opened ends the test case.
    QByteArray bytes(const char* name) const
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        REQUIRE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// The first entity of model space of that class.
template <class T> OdSmartPtr<T> first(OdDbDatabase* db, OdDb::OpenMode mode = OdDb::kForRead)
{
    // Goes through the ids in the order of the space and stops at the first match; the pointer is
    // null when there is none. The match is by dynamic_cast, so a base class finds its derived
    // ones: `first<OdDbSurface>` also answers an extruded surface.
    OdDbObjectPtr space = db->getModelSpaceId().openObject();
    for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds()) {
        // Objects passed over on the way are opened in `mode` as well, and let go at the end of
        // their turn. Pass kForWrite when the entity found is to be changed.
        OdDbObjectPtr object = id.openObject(mode);
        if (T* t = dynamic_cast<T*>(object.get()))
            return OdSmartPtr<T>(t);
    }
    return OdSmartPtr<T>();
}


TEST_CASE("solids from the kit's curves have the volumes of the maths")
{
    loadModeler();
    // One row of the table: `make` fills the empty solid it is given and answers the status, and
    // `volume` is the value from the formula. The curves are made inside `make`, so they need to
    // live no longer than the call.
    struct Case
    {
        const char* name;
        std::function<OdResult(OdDb3dSolid*)> make;
        double volume;
    };
    // Extrusions are area times height. The turned square follows Pappus: its area 1 times the
    // path of its centre, 2 * pi * 2.5, gives 5 * pi.
    const Case cases[] = {
        {"rectangle pulled 5", [](OdDb3dSolid* s) { return s->createExtrudedSolid(rectangle(0, 0, 10, 20).get(), {0, 0, 5}, OdDbSweepOptions()); }, 1000},
        {"circle r 1 pulled 5", [](OdDb3dSolid* s) { return s->createExtrudedSolid(circle({1, 1, 0}, 1).get(), {0, 0, 5}, OdDbSweepOptions()); }, 5 * kPi},
        {"rounded slot: polyline with two half-circle bulges",
         [](OdDb3dSolid* s) {
             // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 4 * atan(1) =
             // pi, a half circle. It belongs to the segment that starts at its vertex: (4,0) to
             // (4,2), and the closing one from (0,2) to (0,0). The 4 x 2 rectangle gives 8 and two
             // half discs of radius 1 give pi, at height 1.
             OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
             p->addVertexAt(0, {0, 0}, 0.0);
             p->addVertexAt(1, {4, 0}, 1.0);
             p->addVertexAt(2, {4, 2}, 0.0);
             p->addVertexAt(3, {0, 2}, 1.0);
             p->setClosed(true);
             return s->createExtrudedSolid(p.get(), {0, 0, 1}, OdDbSweepOptions());
         },
         8 + kPi},
        {"square x 2..3 turned about Y",
         [](OdDb3dSolid* s) { return s->createRevolvedSolid(rectangle(2, 0, 3, 1).get(), {0, 0, 0}, {0, 1, 0}, 2 * kPi, 0.0, OdDbRevolveOptions()); },
         5 * kPi},
        {"circle swept along a line elsewhere",
         [](OdDb3dSolid* s) {
             // The circle lies at the origin and the path starts at (30, 40, 0), so the sweep has
             // to bring the two together. The volume depends on the path's length alone: pi * 1 *
             // 10.
             OdDbSweepOptions options;
             options.setAlign(3);
             options.setAlignStart(true);
             return s->createSweptSolid(circle({0, 0, 0}, 1).get(), line({30, 40, 0}, {30, 40, 10}).get(), options);
         },
         10 * kPi},
        {"circle swept along a quarter arc",
         [](OdDb3dSolid* s) {
             // Centre (-10, 0, 0), radius 10 and start angle 0 put the start of the arc at the
             // origin, the centre of the circle. The arc is 10 * pi / 2 = 5 * pi long, and a disc
             // of area pi standing across it sweeps 5 * pi * pi.
             OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
             arc->setCenter({-10, 0, 0});
             arc->setRadius(10);
             arc->setStartAngle(0);
             arc->setEndAngle(kPi / 2);
             OdDbSweepOptions options;
             options.setAlign(3);
             return s->createSweptSolid(circle({0, 0, 0}, 1).get(), arc.get(), options);
         },
         5 * kPi * kPi},
        {"loft of two circles",
         [](OdDb3dSolid* s) {
             // Two equal circles 4 apart make a cylinder of volume pi * 4. The empty list is for
             // guide curves and the null pointer for a path; this loft has neither.
             return s->createLoftedSolid({circle({0, 0, 0}, 1), circle({0, 0, 4}, 1)}, {}, nullptr, OdDbLoftOptions());
         },
         4 * kPi},
        {"box 2 x 3 x 4", [](OdDb3dSolid* s) { return s->createBox(2, 3, 4); }, 24},
    };
    for (const Case& c : cases) {
        // Prints the row's name with a failed check, since the line number is the same for the
        // whole table.
        CAPTURE(c.name);
        // A new solid for each row, so that no body is left over from the row before.
        OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
        REQUIRE(c.make(solid.get()) == eOk);
        CHECK(solid->isValid());
        // The epsilon of Approx is relative: doctest allows epsilon * (1 + the larger value), so
        // 1e-4 at a volume of 1000 accepts a difference of about 0.1.
        CHECK(volumeOf(solid.get()) == doctest::Approx(c.volume).epsilon(1e-4));
    }

    // doctest runs the test case again from its top for each subcase, so the table above is gone
    // through once more for the next one, and subcases share no state.
    SUBCASE("the box's extents")
    {
        OdGeExtents3d extents;
        REQUIRE(box()->getGeomExtents(extents) == eOk);
        // The extents have to fit the body closely: the tolerance is an absolute distance of 1e-6,
        // with no room for a margin around the box.
        CHECK(extents.minPoint().distanceTo({0, 0, 0}) < 1e-6);
        CHECK(extents.maxPoint().distanceTo({10, 20, 5}) < 1e-6);
    }
    SUBCASE("profiles that make no solid: a status, no exception, the solid unchanged")
    {
        // Starts from a solid that already has a body, because a failed creation must leave that
        // body alone. The refused profiles are an outline without height, a single line, an open
        // outline, a sweep without a path and a loft with a guide curve.
        OdDb3dSolidPtr solid = box();
        CHECK(solid->createExtrudedSolid(rectangle(0, 0, 10, 0).get(), {0, 0, 5}, OdDbSweepOptions()) != eOk);
        CHECK(solid->createExtrudedSolid(line({0, 0, 0}, {10, 0, 0}).get(), {0, 0, 5}, OdDbSweepOptions()) != eOk);
        CHECK(solid->createExtrudedSolid(rectangle(0, 0, 1, 1, false).get(), {0, 0, 5}, OdDbSweepOptions()) != eOk);
        CHECK(solid->createSweptSolid(circle({0, 0, 0}, 1).get(), nullptr, OdDbSweepOptions()) != eOk);
        // The line between the two circles is a guide curve. The exact status matters here: guides
        // are unsupported, which differs from a profile that is bad.
        CHECK(solid->createLoftedSolid({circle({0, 0, 0}, 1), circle({0, 0, 4}, 1)}, {line({1, 0, 0}, {1, 0, 4})},
                                       nullptr, OdDbLoftOptions())
              == eNotImplemented);
        // Still the 1000 of the box after five refused calls, so none of them emptied or replaced
        // the body.
        CHECK(volumeOf(solid.get()) == doctest::Approx(1000).epsilon(1e-4));
    }
}

TEST_CASE("regions from curves, slices and sections")
{
    loadModeler();
    SUBCASE("lines in any order and sense close one region; a figure eight none")
    {
        // Bottom, top, right and left side of a 10 x 20 rectangle, with ends that do not follow on
        // from one another, so the loop must be found by matching end points. The fifth line
        // touches none of them: it adds no region and does not make the call fail.
        OdArray<OdRxObjectPtr> curves = {line({0, 0, 0}, {10, 0, 0}), line({0, 20, 0}, {10, 20, 0}),
                                         line({10, 20, 0}, {10, 0, 0}), line({0, 0, 0}, {0, 20, 0}),
                                         line({50, 50, 0}, {60, 60, 0})};
        OdArray<OdRxObjectPtr> regions;
        REQUIRE(OdDbRegion::createFromCurves(curves, regions) == eOk);
        REQUIRE(regions.size() == 1);
        double area = 0;
        REQUIRE(OdDbRegion::cast(regions[0].get())->getArea(area) == eOk);
        CHECK(area == doctest::Approx(200).epsilon(1e-6));
        OdGeVector3d normal;
        REQUIRE(OdDbRegion::cast(regions[0].get())->getNormal(normal) == eOk);
        // The sign is left open, since the sense of the loop depends on how the lines were joined;
        // a region in the XY plane may face up or down.
        CHECK(std::fabs(normal.z) == doctest::Approx(1));

        OdDbPolylinePtr eight = OdRxObjectImpl<OdDbPolyline>::createObject();
        // The path (0,0), (2,2), (2,0), (0,2) has its two diagonals crossing at (1,1), so the
        // closed outline cuts itself.
        for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(2, 2), OdGePoint2d(2, 0), OdGePoint2d(0, 2)})
            eight->addVertexAt(eight->numVerts(), p);
        eight->setClosed(true);
        CHECK(OdDbRegion::createFromCurves({OdRxObjectPtr(eight.get())}, regions) != eOk);
        // The array still held the rectangle's region from the call before, so a failed call must
        // clear its result and not just leave it as it was.
        CHECK(regions.isEmpty());
    }
    SUBCASE("a plane through the box: the side of its normal stays, the other comes back")
    {
        // The plane at z = 2 faces up, so the solid keeps the part above it, 10 * 20 * 3 = 600,
        // and the part below, 10 * 20 * 2 = 400, comes back in `negative`.
        OdDb3dSolidPtr solid = box();
        OdDb3dSolidPtr negative;
        REQUIRE(solid->getSlice(OdGePlane({0, 0, 2}, {0, 0, 1}), true, negative) == eOk);
        CHECK(volumeOf(solid.get()) == doctest::Approx(600).epsilon(1e-4));
        REQUIRE(negative);
        CHECK(volumeOf(negative.get()) == doctest::Approx(400).epsilon(1e-4));
        // Without asking for the other part nothing comes back.
        solid = box();
        // `negative` still holds the lower part of the first cut. It has to be null afterwards, so
        // the call clears it even when the other part is not asked for.
        REQUIRE(solid->getSlice(OdGePlane({0, 0, 2}, {0, 0, 1}), false, negative) == eOk);
        CHECK_FALSE(negative);
        CHECK(volumeOf(solid.get()) == doctest::Approx(600).epsilon(1e-4));
    }
    SUBCASE("the section at z = 2")
    {
        // The cut across the box is its full 10 x 20 base, area 200, and the extents show that the
        // region lies in the cutting plane, flat at z = 2, and not moved to the origin.
        OdDbRegionPtr section;
        REQUIRE(box()->getSection(OdGePlane({0, 0, 2}, {0, 0, 1}), section) == eOk);
        double area = 0;
        REQUIRE(section->getArea(area) == eOk);
        CHECK(area == doctest::Approx(200).epsilon(1e-4));
        OdGeExtents3d extents;
        REQUIRE(section->getGeomExtents(extents) == eOk);
        CHECK(extents.minPoint().distanceTo({0, 0, 2}) < 1e-6);
        CHECK(extents.maxPoint().distanceTo({10, 20, 2}) < 1e-6);
    }
    SUBCASE("a 3D face bounds a region")
    {
        // The corners form a 3 x 2 rectangle at z = 1, so the region's area must be 6.
        OdDbFacePtr face = OdRxObjectImpl<OdDbFace>::createObject();
        const OdGePoint3d corners[] = {{0, 0, 1}, {3, 0, 1}, {3, 2, 1}, {0, 2, 1}};
        for (OdUInt16 i = 0; i < 4; ++i)
            REQUIRE(face->setVertexAt(i, corners[i]) == eOk);
        // Corners are numbered 0 to 3; index 4 is the first one outside and is refused with a
        // status.
        CHECK(face->setVertexAt(4, {}) == eInvalidIndex);
        OdArray<OdRxObjectPtr> regions;
        REQUIRE(OdDbRegion::createFromCurves({OdRxObjectPtr(face.get())}, regions) == eOk);
        double area = 0;
        REQUIRE(OdDbRegion::cast(regions[0].get())->getArea(area) == eOk);
        CHECK(area == doctest::Approx(6).epsilon(1e-9));
    }
}

TEST_CASE("surfaces keep the area of the maths")
{
    loadModeler();
    double area = 0;
    // A line of length 10 pulled by 5 gives a 10 x 5 sheet, area 50. The same open line is refused
    // as the profile of a solid above, but is a valid one for a surface.
    OdDbExtrudedSurfacePtr extruded = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
    REQUIRE(extruded->createExtrudedSurface(line({0, 0, 0}, {10, 0, 0}).get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
    REQUIRE(extruded->getArea(area) == eOk);
    CHECK(area == doctest::Approx(50).epsilon(1e-6));

    // The line stands at distance 2 from the Y axis and is 1 high, so a full turn gives 2 * pi * 2
    // * 1 = 4 * pi.
    OdDbRevolvedSurfacePtr revolved = OdRxObjectImpl<OdDbRevolvedSurface>::createObject();
    REQUIRE(revolved->createRevolvedSurface(line({2, 0, 0}, {2, 1, 0}).get(), {0, 0, 0}, {0, 1, 0}, 2 * kPi, 0.0,
                                            OdDbRevolveOptions())
            == eOk);
    REQUIRE(revolved->getArea(area) == eOk);
    CHECK(area == doctest::Approx(4 * kPi).epsilon(1e-4));

    // The area is that of the tube's wall alone: circumference 2 * pi times length 10. Caps at the
    // ends would add 2 * pi, far beyond the tolerance.
    OdDbSweptSurfacePtr swept = OdRxObjectImpl<OdDbSweptSurface>::createObject();
    OdDbSweepOptions options;
    options.setAlign(3);
    REQUIRE(swept->createSweptSurface(circle({0, 0, 0}, 1).get(), line({5, 5, 5}, {5, 5, 15}).get(), options) == eOk);
    REQUIRE(swept->getArea(area) == eOk);
    CHECK(area == doctest::Approx(20 * kPi).epsilon(1e-4));

    // Again the wall without caps: 2 * pi * 1 * 3 = 6 * pi.
    OdDbLoftedSurfacePtr lofted = OdRxObjectImpl<OdDbLoftedSurface>::createObject();
    REQUIRE(lofted->createLoftedSurface({circle({0, 0, 0}, 1), circle({0, 0, 3}, 1)}, {}, nullptr, OdDbLoftOptions())
            == eOk);
    REQUIRE(lofted->getArea(area) == eOk);
    CHECK(area == doctest::Approx(6 * kPi).epsilon(1e-4));

    SUBCASE("a solid cut by a surface keeps the pieces on one side")
    {
        // The wall stands at x = 4 and reaches beyond the box on its sides, top and bottom: y from
        // -5 to 25, z from -1 to 9. It therefore parts the box completely, into 4 * 20 * 5 = 400
        // and 6 * 20 * 5 = 600.
        OdDbExtrudedSurfacePtr wall = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
        REQUIRE(wall->createExtrudedSurface(line({4, -5, -1}, {4, 25, -1}).get(), {0, 0, 10}, OdDbSweepOptions())
                == eOk);
        OdDb3dSolidPtr solid = box(), other;
        REQUIRE(solid->getSlice(wall.get(), true, other) == eOk);
        REQUIRE(other);
        // The sum is compared and not the single volumes, so the check does not settle which side
        // of the wall the solid keeps.
        CHECK(volumeOf(solid.get()) + volumeOf(other.get()) == doctest::Approx(1000).epsilon(1e-4));
    }
}

TEST_CASE("bodies are stored in DXF and read back")
{
    loadModeler();
    Drawing d;
    d.add(box().get());
    // Corners 2 and 3 coincide, which is how a 3D face stores a triangle.
    OdDbFacePtr face = OdRxObjectImpl<OdDbFace>::createObject();
    face->setVertexAt(1, {1, 0, 0});
    face->setVertexAt(2, {1, 1, 0});
    face->setVertexAt(3, {1, 1, 0});
    face->setInvisibleEdges(2);
    d.add(face.get());

    OdDbDatabasePtr back = d.saveAndRead(d.db.get(), "box.dxf");
    const OdSmartPtr<OdDb3dSolid> solid = first<OdDb3dSolid>(back.get());
    REQUIRE(solid);
    // A solid can be read as an entity and still have no body that this modeler can use, as the
    // subcase with another modeler's data shows; the volume is asked for after this is ruled out.
    REQUIRE_FALSE(solid->isNull());
    CHECK(volumeOf(solid.get()) == doctest::Approx(1000).epsilon(1e-4));
    const OdDbFacePtr faceBack = first<OdDbFace>(back.get());
    REQUIRE(faceBack);
    OdGePoint3d corner;
    REQUIRE(faceBack->getVertexAt(2, corner) == eOk);
    CHECK(corner == OdGePoint3d(1, 1, 0));
    CHECK(faceBack->invisibleEdges() == 2);
    // The marker line that opens the body's data in the file. The subcase with the plain text
    // searches for the same marker.
    CHECK(d.bytes("box.dxf").contains("AcDbModelerGeometry"));

    SUBCASE("a changed body goes into the file in place of the old one")
    {
        // Taken from `back`, so it is a solid that came from a file and still has its stored text
        // when the cut changes it. Writing that old text again would give 1000 instead of 600.
        OdSmartPtr<OdDb3dSolid> cut = first<OdDb3dSolid>(back.get(), OdDb::kForWrite);
        OdDb3dSolidPtr none;
        REQUIRE(cut->getSlice(OdGePlane({0, 0, 2}, {0, 0, 1}), false, none) == eOk);
        // Lets go of the entity opened for write before its drawing is saved.
        cut.release();
        OdDbDatabasePtr again = d.saveAndRead(back.get(), "cut.dxf");
        CHECK(volumeOf(first<OdDb3dSolid>(again.get()).get()) == doctest::Approx(600).epsilon(1e-4));
    }
    SUBCASE("under a comma-decimal LC_NUMERIC")
    {
        // Copied into a string, because the pointer setlocale returns may be overwritten by the
        // next call.
        const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        // The spelling of the encoding differs between systems, so both names are tried.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
            doctest::skip();
            MESSAGE("skipped: no de_DE locale (scripts/deps.sh makes one)");
            return;
        }
        // Both the writing and the reading run under the comma locale. C functions that follow it
        // would print 2.5 as 2,5 and read the text 2.5 as 2, which would spoil the body.
        OdDbDatabasePtr comma = d.saveAndRead(d.db.get(), "comma.dxf");
        // The locale belongs to the whole process, so it is put back before the check and the test
        // cases that follow.
        std::setlocale(LC_NUMERIC, saved.c_str());
        CHECK(volumeOf(first<OdDb3dSolid>(comma.get()).get()) == doctest::Approx(1000).epsilon(1e-4));
    }
    SUBCASE("the text as it was written before it went through the character map")
    {
        // The body's groups 1 in plain text, one line each.
        std::string plain;
        // The body's text as the modeler gives it, without the character map. The steps below put
        // it into a copy of the file in place of the mapped text.
        REQUIRE(solid->body()->write(plain) == eOk);
        // Latin-1 maps each byte to one character and back, so the lines that are copied unchanged
        // come out with the same bytes when the file is written below.
        const QStringList lines = QString::fromLatin1(d.bytes("box.dxf")).split(QLatin1Char('\n'));
        QStringList legacy;
        int i = 0;
        // Copies what stands before the body. The search takes the first marker in the file, which
        // belongs to the box, as it is the one modeler body in this drawing.
        while (i < lines.size() && lines[i].trimmed() != QLatin1String("AcDbModelerGeometry"))
            legacy << lines[i++];
        REQUIRE(i + 2 < lines.size());
        // Three lines: the marker, then a group code and its value. The steps of `i` rely on <<
        // evaluating its operands from left to right, as C++17 guarantees.
        legacy << lines[i++] << lines[i++] << lines[i++]; // the marker and the version
        // DXF is made of pairs, a line with the group code and a line with the value, so the skip
        // goes two lines at a time. The stored text is in groups 1 and 3; the first pair with
        // another code ends it.
        while (i + 1 < lines.size() && (lines[i].trimmed() == QLatin1String("1") || lines[i].trimmed() == QLatin1String("3")))
            i += 2;
        QStringList plainLines = QString::fromStdString(plain).split(QLatin1Char('\n'));
        // A line break at the end of the text leaves an empty piece after the split, which would
        // become an empty group 1 of its own.
        if (plainLines.last().isEmpty())
            plainLines.removeLast();
        for (const QString& line : plainLines)
            legacy << QStringLiteral("  1") << line;
        // The rest of the file follows from the first pair after the old text, unchanged.
        legacy << lines.mid(i);
        QFile file(d.dir.filePath(QStringLiteral("legacy.dxf")));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(legacy.join(QLatin1Char('\n')).toLatin1());
        // Closed here so that the text has reached the file before it is read below.
        file.close();
        OdDbDatabasePtr old = d.services.readFile(OdString(file.fileName()));
        REQUIRE(first<OdDb3dSolid>(old.get()));
        CHECK(volumeOf(first<OdDb3dSolid>(old.get()).get()) == doctest::Approx(1000).epsilon(1e-4));
    }
    SUBCASE("another modeler's data: kept as it came, operations refused")
    {
        const QByteArray text = d.bytes("box.dxf");
        // The body's text in the file goes through the format's character
        // map: "KrBRep 1" is stored as "T-]M:/ n". It is replaced by
        // another modeler's header, "21800 0 1 0" mapped.
        const char* const storedMarker = "T-]M:/ n";
        // The marker in plain text must not appear, which shows that the body went through the
        // character map on its way into the file.
        CHECK_FALSE(text.contains(odModelerTextMarker()));
        QByteArray foreign = text;
        const int at = foreign.indexOf(storedMarker);
        // indexOf answers -1 when the marker is missing; without this check the replacement would
        // work on a wrong place and the case would test nothing.
        REQUIRE(at > 0);
        // The new header is longer than the old one, which does no harm: a value in a DXF file
        // ends at the line break and has no stored length.
        foreign.replace(at, int(strlen(storedMarker)), "mngoo o n o");
        QFile file(d.dir.filePath(QStringLiteral("foreign.dxf")));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(foreign);
        file.close();
        OdDbDatabasePtr other = d.services.readFile(OdString(file.fileName()));
        OdSmartPtr<OdDb3dSolid> kept = first<OdDb3dSolid>(other.get(), OdDb::kForWrite);
        REQUIRE(kept);
        // The entity is there but counts as having no body, since this modeler did not recognise
        // the text.
        CHECK(kept->isNull());
        OdDb3dSolidPtr negative;
        // The refusals have to be plain statuses with empty results; the entity's own data must
        // come through them unchanged, as the file written next shows.
        CHECK(kept->getSlice(OdGePlane({0, 0, 2}, {0, 0, 1}), true, negative) != eOk);
        CHECK_FALSE(negative);
        OdDbRegionPtr section;
        CHECK(kept->getSection(OdGePlane({0, 0, 2}, {0, 0, 1}), section) != eOk);
        kept.release();
        // The database returned is not needed; what counts is the text in the file.
        d.saveAndRead(other.get(), "foreign-again.dxf");
        const QByteArray again = d.bytes("foreign-again.dxf");
        // The foreign header is written back in its stored form, and this modeler's own marker has
        // not taken its place.
        CHECK(again.contains("mngoo o n o"));
        CHECK_FALSE(again.contains(storedMarker));
    }
}

TEST_CASE("regions and surfaces are read back as regions and surfaces")
{
    loadModeler();
    Drawing d;
    OdArray<OdRxObjectPtr> regions;
    REQUIRE(OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(rectangle(0, 0, 4, 5).get())}, regions)
            == eOk);
    d.add(OdDbEntity::cast(regions[0].get()));
    OdDbExtrudedSurfacePtr surface = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
    REQUIRE(surface->createExtrudedSurface(line({0, 0, 0}, {10, 0, 0}).get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
    d.add(surface.get());

    OdDbDatabasePtr back = d.saveAndRead(d.db.get(), "kinds.dxf");
    // Solids, regions and surfaces share the modeler's data format, so the class has to come from
    // the entity's type in the file. This drawing has no solid in it, and none may appear.
    CHECK_FALSE(first<OdDb3dSolid>(back.get()));
    const OdDbRegionPtr region = first<OdDbRegion>(back.get());
    REQUIRE(region);
    CHECK(region->dxfName() == "REGION");
    double area = 0;
    REQUIRE(region->getArea(area) == eOk);
    CHECK(area == doctest::Approx(20).epsilon(1e-4));
    // Asked for by the base class; the DXF name below then tells that it is the extruded kind.
    const OdDbSurfacePtr surfaceBack = first<OdDbSurface>(back.get());
    REQUIRE(surfaceBack);
    CHECK(surfaceBack->dxfName() == "EXTRUDEDSURFACE");
    REQUIRE(surfaceBack->getArea(area) == eOk);
    CHECK(area == doctest::Approx(50).epsilon(1e-4));
    // Written again, each keeps its kind.
    OdDbDatabasePtr again = d.saveAndRead(back.get(), "kinds-again.dxf");
    CHECK(first<OdDbRegion>(again.get()));
    CHECK(first<OdDbSurface>(again.get()));
    CHECK(d.bytes("kinds-again.dxf").contains("EXTRUDEDSURFACE"));
}

namespace {
// Runs the bodies script of ezdxf on a drawing (saving ezdxf's own copy of
// it when a name is given); the lines of its listing.
QStringList ezdxfBodies(const QString& drawing, const QString& listing, const QString& saved = QString())
{
    // The script takes the drawing to read, the listing to write and, if given, the path for
    // ezdxf's own copy.
    QStringList arguments{QString::fromUtf8(KR_MODELER_EZDXF_SCRIPT), drawing, listing};
    if (!saved.isEmpty())
        arguments << saved;
    QProcess python;
    python.start(QString::fromUtf8(KR_MODELER_EZDXF_PYTHON), arguments);
    REQUIRE(python.waitForFinished(120000));
    // Shown if a check further down in this function fails, so the script's error message comes
    // with the failed exit code.
    INFO(python.readAllStandardError().toStdString());
    REQUIRE(python.exitCode() == 0);
    QFile file(listing);
    REQUIRE(file.open(QIODevice::ReadOnly));
    // Empty pieces are kept: a line break at the end of the listing gives an empty last line,
    // hence the comma at the end of the expected texts below.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}
} // namespace

TEST_CASE("another program's DXF reader reads the bodies written here")
{
    if (QString::fromUtf8(KR_MODELER_EZDXF_PYTHON).isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    loadModeler();
    Drawing d;
    // The order in which the entities are added from here on is the order of the listings compared
    // below: box, region, extruded surface, cylinder, revolved, swept and lofted surface.
    d.add(box().get());
    OdArray<OdRxObjectPtr> regions;
    REQUIRE(OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(rectangle(0, 0, 4, 5).get())}, regions)
            == eOk);
    d.add(OdDbEntity::cast(regions[0].get()));
    OdDbExtrudedSurfacePtr surface = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
    REQUIRE(surface->createExtrudedSurface(line({0, 0, 0}, {10, 0, 0}).get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
    const OdDbObjectId surfaceId = d.add(surface.get());
    OdDb3dSolidPtr cylinder = OdRxObjectImpl<OdDb3dSolid>::createObject();
    REQUIRE(cylinder->createExtrudedSolid(circle({20, 0, 0}, 1).get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
    d.add(cylinder.get());
    OdDbRevolvedSurfacePtr turned = OdRxObjectImpl<OdDbRevolvedSurface>::createObject();
    REQUIRE(turned->createRevolvedSurface(line({2, 0, 0}, {2, 1, 0}).get(), {0, 0, 0}, {0, 1, 0}, 2 * kPi, 0,
                                          OdDbRevolveOptions())
            == eOk);
    d.add(turned.get());
    OdDbSweptSurfacePtr swept = OdRxObjectImpl<OdDbSweptSurface>::createObject();
    REQUIRE(swept->createSweptSurface(circle({0, 0, 0}, 1).get(), line({0, 0, 0}, {0, 0, 10}).get(),
                                      OdDbSweepOptions())
            == eOk);
    d.add(swept.get());
    OdDbLoftedSurfacePtr lofted = OdRxObjectImpl<OdDbLoftedSurface>::createObject();
    REQUIRE(lofted->createLoftedSurface(OdDbEntityPtrArray{OdDbEntityPtr(circle({0, 0, 0}, 1).get()),
                                                           OdDbEntityPtr(circle({0, 0, 4}, 1).get())},
                                        OdDbEntityPtrArray(), nullptr, OdDbLoftOptions())
            == eOk);
    d.add(lofted.get());
    // A change undone: the surface's own groups are read back from the
    // undo record, not kept and written twice.
    OdStaticRxObject<OdTestUndoMemory> undo;
    // Set after the entities were added, so the record started next holds just the move and the
    // undo cannot take the entities out again.
    d.db->setUndoController(&undo);
    d.db->startUndoRecord();
    {
        // The block ends the write access to the surface before the undo runs.
        OdDbObjectPtr changed = surfaceId.openObject(OdDb::kForWrite);
        REQUIRE(static_cast<OdDbEntity*>(changed.get())->transformBy(OdGeMatrix3d::translation({0, 0, 1})) == eOk);
    }
    REQUIRE(d.db->undo());
    // The sweep vector and the area must be those the surface was made with, which shows that its
    // data came back whole from the undo record.
    CHECK(surface->getSweepVec() == OdGeVector3d(0, 0, 5));
    double undoneArea = 0;
    REQUIRE(surface->getArea(undoneArea) == eOk);
    CHECK(undoneArea == doctest::Approx(50).epsilon(1e-4));
    // `undo` is declared after `d` and so is destroyed before the drawing; the database must not
    // keep a pointer to it.
    d.db->setUndoController(nullptr);
    // Written, read (the file's surfaces kept as their groups) and written
    // again.
    d.saveAndRead(d.saveAndRead(d.db.get(), "first.dxf").get(), "bodies.dxf");

    const QString listing = d.dir.filePath(QStringLiteral("bodies.txt"));
    const QStringList lines = ezdxfBodies(d.dir.filePath(QStringLiteral("bodies.dxf")), listing);
    REQUIRE(lines.size() > 1);
    CHECK(lines[0] == QStringLiteral("audit 0"));

    // Every kind in its place, the surfaces' transform matrices included
    // (without them ezdxf refuses the whole file). The bodies' text itself
    // is this program's own, measured by the cases above.
    CHECK(lines.mid(1).join(QLatin1Char(',')) == QStringLiteral("entity 3DSOLID,entity REGION,entity EXTRUDEDSURFACE,"
                                                                "entity 3DSOLID,entity REVOLVEDSURFACE,"
                                                                "entity SWEPTSURFACE,entity LOFTEDSURFACE,"));

    // Up to R2010 other readers take a body's text from its groups 1 and 3
    // through the format's character map: ezdxf reads this program's text,
    // and the drawing ezdxf saves again gives the same bodies back here.
    d.db->writeFile(OdString(d.dir.filePath(QStringLiteral("bodies2010.dxf"))), OdDb::kDxf, OdDb::kDHL_1024);
    // The first line, the audit, is dropped. Each entity line now also carries the start of the
    // body's text, so it shows that ezdxf could undo the character map.
    CHECK(ezdxfBodies(d.dir.filePath(QStringLiteral("bodies2010.dxf")), listing,
                      d.dir.filePath(QStringLiteral("ezdxf2010.dxf")))
              .mid(1)
              .join(QLatin1Char(','))
          == QStringLiteral("entity 3DSOLID | KrBRep 1 solid,entity REGION | KrBRep 1 region,"
                            "entity EXTRUDEDSURFACE | KrBRep 1 surface,entity 3DSOLID | KrBRep 1 solid,"
                            "entity REVOLVEDSURFACE | KrBRep 1 surface,entity SWEPTSURFACE | KrBRep 1 surface,"
                            "entity LOFTEDSURFACE | KrBRep 1 surface,"));
    OdDbDatabasePtr fromEzdxf = d.services.readFile(OdString(d.dir.filePath(QStringLiteral("ezdxf2010.dxf"))));
    REQUIRE(fromEzdxf);
    // The drawing holds two solids. The box was added first, so 1000 is expected here and not the
    // cylinder's 5 * pi.
    const OdSmartPtr<OdDb3dSolid> boxBack = first<OdDb3dSolid>(fromEzdxf.get());
    REQUIRE(boxBack);
    CHECK(volumeOf(boxBack.get()) == doctest::Approx(1000).epsilon(1e-4));
    const OdSmartPtr<OdDbRegion> regionBack = first<OdDbRegion>(fromEzdxf.get());
    REQUIRE(regionBack);
    double regionArea = 0;
    REQUIRE(regionBack->getArea(regionArea) == eOk);
    CHECK(regionArea == doctest::Approx(20).epsilon(1e-4));
}

namespace {
// Runs the curves script of ezdxf; its listing's lines.
QStringList ezdxfCurves(const QStringList& arguments)
{
    QProcess python;
    python.start(QString::fromUtf8(KR_MODELER_EZDXF_PYTHON),
                 QStringList{QString::fromUtf8(KR_MODELER_EZDXF_CURVES_SCRIPT)} + arguments);
    REQUIRE(python.waitForFinished(120000));
    INFO(python.readAllStandardError().toStdString());
    REQUIRE(python.exitCode() == 0);
    // The first argument is the mode. "read" takes a drawing and, as its last argument, the
    // listing to write; "write" makes a drawing and leaves no listing, so there is nothing to
    // return. The list must not be empty.
    if (arguments.front() != QStringLiteral("read"))
        return QStringList();
    QFile file(arguments.back());
    REQUIRE(file.open(QIODevice::ReadOnly));
    // Empty pieces are dropped here, unlike in `ezdxfBodies`, so the callers can count the lines
    // exactly.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool nearPoint(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) <= 1e-6; }
} // namespace

TEST_CASE("3D polylines and helixes: their own classes, in DXF as ezdxf reads and writes them")
{
    if (QString::fromUtf8(KR_MODELER_EZDXF_PYTHON).isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    loadModeler();
    Drawing d;
    OdDb3dPolylinePtr poly = OdRxObjectImpl<OdDb3dPolyline>::createObject();
    d.add(poly.get());
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 1), OdGePoint3d(4, 3, 2)})
        poly->appendPoint(p);
    poly->setClosed(true);
    // Two turns of radius 5 rising 2 each; one and a half turns narrowing
    // from 3 to 1, turning the other way, rising 4 each.
    OdDbHelixPtr right = OdRxObjectImpl<OdDbHelix>::createObject();
    // The arguments are a point on the axis, its direction, the start point, the top radius, the
    // turns, the rise of each turn and whether it is right-handed. The base radius is not given:
    // it is the start point's distance from the axis, 5 here and 13 - 10 = 3 for the cone.
    REQUIRE(right->setHelix({0, 0, 0}, {0, 0, 1}, {5, 0, 0}, 5, 2, 2, true) == eOk);
    d.add(right.get());
    OdDbHelixPtr cone = OdRxObjectImpl<OdDbHelix>::createObject();
    REQUIRE(cone->setHelix({10, 0, 0}, {0, 0, 1}, {13, 0, 0}, 1, 1.5, 4, false) == eOk);
    d.add(cone.get());
    // Values that make no helix are refused and change nothing.
    CHECK(cone->setHelix({10, 0, 0}, {0, 0, 1}, {10, 0, 7}, 1, 1, 1, true) == eInvalidInput); // start on the axis
    // Refused as well: an axis without direction, no turns at all and a number of turns beyond
    // what a helix may have.
    CHECK(cone->setHelix({10, 0, 0}, {0, 0, 0}, {13, 0, 0}, 1, 1, 1, true) == eInvalidInput);
    CHECK(cone->setHelix({10, 0, 0}, {0, 0, 1}, {13, 0, 0}, 1, 0, 1, true) == eInvalidInput);
    CHECK(cone->setHelix({10, 0, 0}, {0, 0, 1}, {13, 0, 0}, 1, 1e9, 1, true) == eInvalidInput);
    CHECK(cone->turns() == 1.5);
    CHECK(cone->baseRadius() == doctest::Approx(3));
    // The angle counts from the start, so 3 * pi is the end of 1.5 turns: radius 1, opposite the
    // start, at height 1.5 * 4 = 6. That is x = 10 - 1 = 9.
    CHECK(nearPoint(cone->pointAt(3 * kPi), {9, 0, 6}));
    CHECK(nearPoint(right->pointAt(kPi / 2), {0, 5, 0.5}));
    // A quarter turn is a sixth of the 1.5 turns, so the radius has shrunk by 2 / 6 and the height
    // is 4 / 4 = 1. The negative y comes from turning left.
    CHECK(nearPoint(cone->pointAt(kPi / 2), {10, -(3 - 2.0 / 6), 1}));

    // Written here, read by ezdxf: a 3D polyline and helixes whose splines
    // follow their parameters within a hundred-thousandth of the radius.
    const OdDbDatabasePtr back = d.saveAndRead(d.db.get(), "curves.dxf");
    const QString listing = d.dir.filePath(QStringLiteral("curves.txt"));
    const QStringList lines = ezdxfCurves({QStringLiteral("read"), d.dir.filePath(QStringLiteral("curves.dxf")), listing});
    // The audit line, the polyline and the two helixes, in the order they were added.
    REQUIRE(lines.size() == 4);
    CHECK(lines[0] == QStringLiteral("audit 0"));
    CHECK(lines[1] == QStringLiteral("polyline3d 1 0,0,0 4,0,1 4,3,2"));
    const QStringList a = lines[2].split(QLatin1Char(' '));
    REQUIRE(a.size() == 10);
    CHECK(a.mid(0, 8).join(QLatin1Char(' ')) == QStringLiteral("helix 5 2 2 1 0,0,0 5,0,0 0,0,1"));
    // The first eight fields are the helix's parameters and are compared as text. The ninth is a
    // computed deviation of the spline and can just be held under a bound; the tenth is the end
    // point, checked for the cone below.
    CHECK(a[8].toDouble() < 5e-6);
    const QStringList b = lines[3].split(QLatin1Char(' '));
    REQUIRE(b.size() == 10);
    CHECK(b.mid(0, 8).join(QLatin1Char(' ')) == QStringLiteral("helix 1 1.5 4 0 10,0,0 13,0,0 0,0,1"));
    CHECK(b[8].toDouble() < 3e-5);
    const QStringList end = b[9].split(QLatin1Char(','));
    REQUIRE(end.size() == 3);
    // The same end point as `pointAt(3 * kPi)` gave above, now taken from the spline in the file.
    CHECK(nearPoint({end[0].toDouble(), end[1].toDouble(), end[2].toDouble()}, {9, 0, 6}));

    // Read back here as the same classes.
    const OdSmartPtr<OdDb3dPolyline> polyBack = first<OdDb3dPolyline>(back.get());
    REQUIRE(polyBack);
    CHECK(polyBack->isClosed());
    OdArray<OdGePoint3d> points;
    REQUIRE(polyBack->getPoints(points) == eOk);
    CHECK(points.size() == 3);
    CHECK(first<OdDbHelix>(back.get()));

    // Written by ezdxf, read here: the 3D polyline, and the helix made from
    // its parameters (ezdxf's own spline strays 0.015 from them): a circle
    // of radius 0.5 swept along it encloses its area times the helix's
    // length, 2 turns of sqrt((2 pi 5)^2 + 2^2).
    const QString written = d.dir.filePath(QStringLiteral("ezdxf-curves.dxf"));
    ezdxfCurves({QStringLiteral("write"), written});
    const OdDbDatabasePtr fromEzdxf = d.services.readFile(OdString(written));
    REQUIRE(fromEzdxf);
    const OdSmartPtr<OdDb3dPolyline> polyline = first<OdDb3dPolyline>(fromEzdxf.get());
    REQUIRE(polyline);
    CHECK(polyline->isClosed());
    REQUIRE(polyline->getPoints(points) == eOk);
    REQUIRE(points.size() == 4);
    CHECK(points[2] == OdGePoint3d(4, 3, 2));
    const OdSmartPtr<OdDbHelix> helix = first<OdDbHelix>(fromEzdxf.get());
    REQUIRE(helix);
    CHECK(helix->topRadius() == 5);
    CHECK(helix->turns() == 2);
    CHECK(helix->turnHeight() == 2);
    CHECK(helix->isRightHanded());
    // The circle is drawn away from the helix, so the options move the path to it. The tube's
    // volume is pi * 0.25 times the length of about 62.96, roughly 49.4; a path taken from ezdxf's
    // spline would follow a different curve.
    OdDb3dSolidPtr tube = OdRxObjectImpl<OdDb3dSolid>::createObject();
    OdDbSweepOptions options;
    options.setAlign(OdDbSweepOptions::kTranslatePathToSweepEntity);
    options.setAlignStart(true);
    REQUIRE(tube->createSweptSolid(circle({30, 0, 0}, 0.5).get(), helix.get(), options) == eOk);
    const double length = 2 * std::sqrt(std::pow(2 * kPi * 5, 2) + 4);
    CHECK(volumeOf(tube.get()) == doctest::Approx(kPi * 0.25 * length).epsilon(1e-4));
}


TEST_CASE("a solid of this modeler kept as read is copied into another drawing and moved with its body")
{
    loadModeler();
    Drawing d;
    d.add(box().get());
    const OdDbDatabasePtr read = d.saveAndRead(d.db.get(), "box.dxf");
    const auto solid = first<OdDb3dSolid>(read.get());
    REQUIRE(solid);
    // Measured before the copy, so the result can be compared with the source moved by 100 in x.
    OdGeExtents3d before;
    REQUIRE(solid->getGeomExtents(before) == eOk);
    Drawing target;
    OdDbObjectPtr space = target.db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdArray<OdDbObjectId> copies;
    CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{solid->objectId()}, static_cast<OdDbBlockTableRecord*>(space.get()),
                           OdGeVector3d(100, 0, 0), &copies) == 0);
    // Ends the write access to the model space before the target drawing is saved.
    space = OdDbObjectPtr();
    REQUIRE(copies.size() == 1);
    // Written and read again, the body is the moved box.
    const auto copy = first<OdDb3dSolid>(target.saveAndRead(target.db.get(), "copy.dxf").get());
    REQUIRE(copy);
    OdGeExtents3d after;
    REQUIRE(copy->getGeomExtents(after) == eOk);
    // The box now reaches from (100, 0, 0) to (110, 20, 5). Had just the entity's own data moved
    // and not the body, the extents read back would still start at the origin.
    CHECK(after.minPoint().isEqualTo(before.minPoint() + OdGeVector3d(100, 0, 0), 1e-9));
    CHECK(after.maxPoint().isEqualTo(before.maxPoint() + OdGeVector3d(100, 0, 0), 1e-9));
    CHECK(volumeOf(copy.get()) == doctest::Approx(1000).epsilon(1e-4));
}

TEST_CASE("a surface of this modeler, made here or kept as read, is copied into another drawing or its own and "
          "moved with its body")
{
    loadModeler();
    // One way to copy a surface: `keptAsRead` takes it from a file instead of straight from its
    // creation, and `otherDrawing` copies it into a second drawing instead of its own.
    struct Row
    {
        bool keptAsRead;
        bool otherDrawing;
    };
    for (const Row row : {Row{false, true}, Row{true, true}, Row{true, false}}) {
        CAPTURE(row.keptAsRead);
        CAPTURE(row.otherDrawing);
        Drawing d;
        OdDbExtrudedSurfacePtr made = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
        REQUIRE(made->createExtrudedSurface(line({0, 0, 0}, {10, 0, 0}).get(), {0, 0, 5}, OdDbSweepOptions()) == eOk);
        d.add(made.get());
        const OdDbDatabasePtr from = row.keptAsRead ? d.saveAndRead(d.db.get(), "surface.dxf") : d.db;
        const auto surface = first<OdDbSurface>(from.get());
        REQUIRE(surface);
        OdGeExtents3d before;
        REQUIRE(surface->getGeomExtents(before) == eOk);
        // Needed in the row with a single drawing too, because its folder takes the file with the
        // copy.
        Drawing target;
        const OdDbDatabasePtr to = row.otherDrawing ? target.db : from;
        OdDbObjectPtr space = to->getModelSpaceId().openObject(OdDb::kForWrite);
        OdArray<OdDbObjectId> copies;
        CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{surface->objectId()}, static_cast<OdDbBlockTableRecord*>(space.get()),
                               OdGeVector3d(100, 0, 0), &copies) == 0);
        space = OdDbObjectPtr();
        REQUIRE(copies.size() == 1);
        // Written and read again, the copy's body is the moved surface.
        const OdDbDatabasePtr back = target.saveAndRead(to.get(), "copy.dxf");
        OdDbObjectPtr backSpace = back->getModelSpaceId().openObject();
        const OdArray<OdDbObjectId> ids = static_cast<OdDbBlockTableRecord*>(backSpace.get())->entityIds();
        REQUIRE(!ids.isEmpty());
        // The copy is appended after what was there, so it is the last entity. Looking for the
        // first surface would find the original in the row that copies within one drawing.
        const OdDbObjectPtr last = ids[ids.size() - 1].openObject();
        const auto* copy = dynamic_cast<const OdDbSurface*>(last.get());
        REQUIRE(copy);
        CHECK(copy->dxfName() == "EXTRUDEDSURFACE");
        OdGeExtents3d after;
        REQUIRE(copy->getGeomExtents(after) == eOk);
        CHECK(after.minPoint().isEqualTo(before.minPoint() + OdGeVector3d(100, 0, 0), 1e-9));
        CHECK(after.maxPoint().isEqualTo(before.maxPoint() + OdGeVector3d(100, 0, 0), 1e-9));
        double area = 0;
        REQUIRE(copy->getArea(area) == eOk);
        CHECK(area == doctest::Approx(50).epsilon(1e-4));
        // Without ezdxf just this last part is left out; the checks above have run for the row by
        // then.
        if (QString::fromUtf8(KR_MODELER_EZDXF_PYTHON).isEmpty())
            continue;
        // Another program's reader takes the written copy.
        const QString listing = target.dir.filePath(QStringLiteral("copy.txt"));
        const QStringList lines = ezdxfBodies(target.dir.filePath(QStringLiteral("copy.dxf")), listing);
        // `value(0)` answers an empty string for an empty list, so a missing listing line fails
        // the check instead of stopping the program.
        CHECK(lines.value(0) == QStringLiteral("audit 0"));
        // A copy within the same drawing leaves the original beside it, so two surfaces are
        // listed; the other drawing was empty and holds just the copy.
        CHECK(lines.count(QStringLiteral("entity EXTRUDEDSURFACE")) == (row.otherDrawing ? 1 : 2));
    }
}

} // namespace kit_solid_cases
