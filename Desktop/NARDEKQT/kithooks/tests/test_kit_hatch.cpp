// Hatches made by the Wv API helper: patterns, boundaries around points,
// loops from objects and the assembly with its density check.
#include "KrSelectionSetStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrKitHookObjects.h"
#include "KrKitHooksTestServices.h"
#include "KrKitPlaneDocument.h"
#include "KrProfileStubs.h"
#include "KrTestSupport.h"
#include "OdDbPolylines.h"
#include "OdHatchPatternManager.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include "KrSelectionSet.h"
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <doctest/doctest.h>

namespace {
// Expected values below derive from it: 4 * kHatchPi is the area of the radius-2 circle, and
// kHatchPi / 2 is the quarter turn of a working plane.
constexpr double kHatchPi = 3.14159265358979323846;

using PlaneManager = CKrTestPlaneManager;
using Document = CKrTestPlaneDocument;

// Hands back whatever paths the test has put in the public list. It sits at the end of a chain of
// by-value members, Services > Profiles > Profile > SupportFiles, so the fixture can write the
// list directly while other code reaches it through the service interfaces.
class SupportFiles : public CKrSystemFilesStub
{
public:
    KrPathList GetSupportPaths() const override { return paths; }
    KrPathList paths;
};
class Profile : public CKrProfileStub
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    SupportFiles files;
};
class Profiles : public CKrProfileManagerStub
{
public:
    // The interface method is const but returns a mutable profile, hence the cast. The profile is
    // a member, so the pointer stays valid as long as the manager does and nobody may delete it.
    CKrProfile* GetActiveProfile() const override { return const_cast<Profile*>(&profile); }
    Profile profile;
};
class Services : public CKrTestServices
{
public:
    CKrProfileManager& GetProfileManager() override { return profiles; }
    Profiles profiles;
};

// A drawing with tables, its host with the project's pattern files, and a
// support folder for custom patterns.
struct Fixture
{
    // Declaration order matters in this struct, because members are destroyed in reverse. The
    // document goes before the host its database points to, the scope goes before the services it
    // was given, and the temporary folder goes last, after everything that could still refer to
    // files in it.
    QTemporaryDir support;
    Services services;
    CKrTestServicesScope scope{&services};
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    Document doc;
    CKrWvAPIHelperImpl helper;

    Fixture()
    {
        services.host = &host;
        // Both standard pattern files are registered under their bare lower-case names and point
        // to the project's copies, so the tests don't depend on files installed on the machine.
        services.files.insert(QStringLiteral("acad.pat"), CKrString(QStringLiteral(KR_PATTERN_DIR "/acad.pat")));
        services.files.insert(QStringLiteral("acadiso.pat"), CKrString(QStringLiteral(KR_PATTERN_DIR "/acadiso.pat")));
        services.profiles.profile.files.paths = {CKrString(support.path())};
        // The drawing is created, written as DXF and read back, so the tests work on a database
        // that came from a file. The kit's own services do this part; the host under test takes
        // over afterwards.
        OdDbDatabasePtr fresh = kit.createDatabase();
        const QString path = support.filePath(QStringLiteral("drawing.dxf"));
        fresh->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        doc.db = kit.readFile(OdString(path));
        // The DXF shares the support folder with the custom patterns, so it is removed once read
        // and leaves just the pattern files there.
        QFile::remove(path);
        // From here on the database answers to the host under test. That is the object on which
        // later cases set HPSEPARATE and MAXHATCHDENSITY, so those settings apply to this drawing.
        doc.db->setAppServices(&host);
    }
    // A pattern file of the support folder, found by its name.
    void pattern(const QString& file, const QByteArray& text)
    {
        const QString path = support.filePath(file);
        QFile f(path);
        // REQUIRE ends the test case here if the file can't be created; otherwise a later lookup
        // would fail for a reason unrelated to the helper.
        REQUIRE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing flushes the text to disk before the name is registered, so a reader finds the
        // whole file.
        f.close();
        services.files.insert(file, CKrString(path));
    }
    OdSmartPtr<OdDbBlockTableRecord> model()
    {
        return OdDbBlockTableRecord::cast(doc.db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    }
    OdDbObjectId add(OdDbEntity* e) { return model()->appendEntity(e); }
    // Accepts a smart pointer to any entity class and forwards to the overload above, so the
    // builders below can pass their typed pointers as they are.
    template <class T>
    OdDbObjectId add(const OdSmartPtr<T>& e) { return add(static_cast<OdDbEntity*>(e.get())); }
    OdDbObjectId line(double x0, double y0, double x1, double y1)
    {
        OdSmartPtr<OdDbLine> l = OdRxObjectImpl<OdDbLine>::createObject();
        l->setStartPoint(OdGePoint3d(x0, y0, 0));
        l->setEndPoint(OdGePoint3d(x1, y1, 0));
        return add(l);
    }
    OdDbObjectId circle(double x, double y, double r)
    {
        OdSmartPtr<OdDbCircle> c = OdRxObjectImpl<OdDbCircle>::createObject();
        c->setCenter(OdGePoint3d(x, y, 0));
        c->setRadius(r);
        return add(c);
    }
    // Four corners, given counterclockwise when x0 < x1 and y0 < y1. The closed flag supplies the
    // last side, so the first corner isn't repeated.
    OdDbObjectId rectangle(double x0, double y0, double x1, double y1)
    {
        OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
        p->addVertexAt(0, OdGePoint2d(x0, y0));
        p->addVertexAt(1, OdGePoint2d(x1, y0));
        p->addVertexAt(2, OdGePoint2d(x1, y1));
        p->addVertexAt(3, OdGePoint2d(x0, y1));
        p->setClosed(true);
        return add(p);
    }
    // A block of that name holding the entities, and a reference to it in
    // model space at the position.
    OdDbObjectId insert(const char* name, const std::vector<OdDbEntityPtr>& members, const OdGePoint3d& at)
    {
        OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString(name));
        OdSmartPtr<OdDbSymbolTable> table =
            OdDbSymbolTable::cast(doc.db->getBlockTableId().openObject(OdDb::kForWrite).get());
        // The block joins the drawing's table before its members are appended, so they go into a
        // record that already belongs to the database. The name has to be set before this, since
        // the table finds its records by name.
        table->add(block.get());
        for (const OdDbEntityPtr& e : members)
            block->appendEntity(e.get());
        OdSmartPtr<OdDbBlockReference> ref = OdRxObjectImpl<OdDbBlockReference>::createObject();
        ref->setBlockName(OdString(name));
        // Members keep their block coordinates and are shifted by this position: a circle at the
        // block's origin inserted at (100, 50) appears with its centre at (100, 50).
        ref->setPosition(at);
        return add(ref);
    }
    // Collects the hatches in model space in the order of its entity ids and skips other entities.
    // This is how a test sees what was really added, independently of the hatch the helper
    // returns.
    std::vector<OdDbHatchPtr> hatches()
    {
        std::vector<OdDbHatchPtr> out;
        for (const OdDbObjectId& id : model()->entityIds())
            if (OdDbHatch* h = OdDbHatch::cast(id.openObject().get()))
                out.emplace_back(h);
        return out;
    }
    // The second argument asks for erased objects too. Without it, opening an erased id yields a
    // null pointer, and the call on it would fail in just the case being asked about.
    bool erased(const OdDbObjectId& id) { return id.openObject(OdDb::kForRead, true)->isErased(); }
    // Runs the helper with a request that sets nothing but the name, so angle, scale and
    // storeInDrawing keep their defaults. Unless noAppend is passed as true, the hatch is meant to
    // end up in model space.
    OdDbHatchPtr fromObjects(const OdArray<OdDbObjectId>& ids, const char* name, bool& ok, bool noAppend = false)
    {
        HatchPatternRequest r;
        r.name = CKrString(QString::fromLatin1(name));
        return helper.CreateHatchFromObjects(&doc, model(), ids, noAppend, r, ok);
    }
};

// Measures a polyline loop by rebuilding it as a closed polyline, which takes the bulges into
// account. Two vertices 4 apart with bulges of 1 are two half circles of radius 2, so the area is
// 4 * pi. It needs one bulge for each vertex and doesn't apply to loops made of edges.
double loopArea(const OdDbHatch::Loop& loop)
{
    OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
    for (unsigned i = 0; i < loop.vertices.length(); ++i)
        p->addVertexAt(i, loop.vertices[i], loop.bulges[i]);
    p->setClosed(true);
    double area = 0.0;
    REQUIRE(p->getArea(area) == eOk);
    return area;
}
} // namespace

TEST_CASE("hatches from objects: the request's pattern, the loops and what is added")
{
    // doctest runs the body again for each subcase, so each starts with its own drawing, helper
    // and message list.
    Fixture f;
    SUBCASE("a circle with the predefined pattern asked in lower case")
    {
        const OdDbObjectId c = f.circle(0, 0, 5);
        // The flag starts at the opposite of the expected result, here and in most cases below, so
        // the check also proves that the helper wrote it.
        bool ok = false;
        OdDbHatchPtr h = f.fromObjects({c}, "ansi31", ok);
        CHECK(ok);
        // A predefined name takes the spelling of the pattern file, not that of the request:
        // \"ansi31\" becomes \"ANSI31\". Type 1 marks a predefined pattern, type 2 a custom one.
        CHECK(f.helper.GetHatchSettings().name == "ANSI31");
        CHECK(f.helper.GetHatchSettings().patternType == 1);
        REQUIRE(f.hatches().size() == 1);
        CHECK(h->objectId() == f.hatches().front()->objectId());
        REQUIRE(h->numLoops() == 1);
        // Bit 1 is the external flag. The other bits are masked out because this test doesn't care
        // how the loop is stored.
        CHECK((h->loopTypeAt(0) & 1) == 1);
        CHECK(h->patternName() == OdString("ANSI31"));
        CHECK(h->numHatchLines() > 0);
        CHECK_FALSE(f.erased(c));
    }
    SUBCASE("no objects: nothing")
    {
        bool ok = true;
        f.fromObjects({}, "ANSI31", ok);
        CHECK_FALSE(ok);
        CHECK(f.hatches().empty());
        CHECK(f.helper.LastHatchFailure() == CKrWvAPIHelper::HatchFailure::NoBoundary);
    }
    SUBCASE("a document without a drawing: a hatch of no drawing")
    {
        Document empty;
        bool ok = true;
        // The object list is empty as well, yet the failure is Error and not NoBoundary, so the
        // missing drawing takes precedence. The caller still gets a hatch object rather than null,
        // one that belongs to no database.
        OdDbHatchPtr h = f.helper.CreateHatchFromObjects(&empty, f.model(), {}, false, HatchPatternRequest(), ok);
        CHECK_FALSE(ok);
        CHECK(f.helper.LastHatchFailure() == CKrWvAPIHelper::HatchFailure::Error);
        REQUIRE(h);
        CHECK(h->database() == nullptr);
    }
    SUBCASE("replacing a circle: the hatch follows it, the circle goes")
    {
        const OdDbObjectId c = f.circle(1, 2, 3);
        HatchPatternRequest r;
        r.name = CKrString("SOLID");
        bool ok = false;
        OdDbHatchPtr h = f.helper.CreateHatchReplacingObjects(&f.doc, f.model(), {c}, false, r, ok);
        CHECK(ok);
        // The hatch can't stay associative, because the object it would follow is erased by the
        // same call.
        CHECK_FALSE(h->associative());
        CHECK(f.erased(c));
        REQUIRE(h->numLoops() == 1);
        const OdDbHatch::Loop& loop = h->loops()[0];
        REQUIRE(loop.edges.size() == 1);
        CHECK(loop.edges[0].type == OdDbHatch::Edge::kCircularArc);
        // For a circular arc edge, the field named start holds the centre, so (1, 2) is the
        // circle's centre and not a point on it.
        CHECK(loop.edges[0].start == OdGePoint2d(1, 2));
        CHECK(loop.edges[0].radius == 3.0);
        // No reference to an erased object is kept.
        CHECK(loop.sourceIds.isEmpty());
    }
    SUBCASE("replacing without appending keeps the boundary")
    {
        const OdDbObjectId c = f.circle(0, 0, 3);
        HatchPatternRequest r;
        r.name = CKrString("SOLID");
        bool ok = false;
        // With noAppend set, the hatch is built with its loop but joins no drawing. The circle
        // must then survive, or the boundary would be lost with nothing in the drawing to take its
        // place.
        OdDbHatchPtr h = f.helper.CreateHatchReplacingObjects(&f.doc, f.model(), {c}, true, r, ok);
        CHECK(ok);
        CHECK(h->database() == nullptr);
        CHECK(h->numLoops() == 1);
        CHECK_FALSE(f.erased(c));
    }
    SUBCASE("a failed replacement leaves a later hatch's boundary alone")
    {
        const OdDbObjectId c = f.circle(0, 0, 3);
        HatchPatternRequest bad;
        bad.name = CKrString("NOSUCHPATTERN");
        bool ok = true;
        // The unknown pattern stops this call after it has been told to replace the circle. The
        // ordinary hatch that follows uses the same helper and circle, so a leftover request to
        // erase would show up as an erased circle.
        f.helper.CreateHatchReplacingObjects(&f.doc, f.model(), {c}, false, bad, ok);
        CHECK_FALSE(ok);
        f.fromObjects({c}, "SOLID", ok);
        CHECK(ok);
        CHECK_FALSE(f.erased(c));
    }
}

TEST_CASE("pattern names resolve against the predefined and the custom files")
{
    Fixture f;
    const OdDbObjectId c = f.circle(0, 0, 50);
    f.pattern(QStringLiteral("MyPat.pat"), "*MyPat, mine\n0, 0,0, 0,1\n");
    f.pattern(QStringLiteral("ISOLATE.pat"), "*ISOLATE, starts with ISO\n90, 0,0, 0,2\n");
    // These two names match the standard files except for case. Their patterns must not be listed
    // as custom ones, which the SKIPPED checks further down confirm.
    f.pattern(QStringLiteral("ACAD.PAT"), "*SKIPPED1\n0, 0,0, 0,1\n");
    f.pattern(QStringLiteral("AcadIso.pat"), "*SKIPPED2\n0, 0,0, 0,1\n");
    // The rows cover how a name is resolved. \"ISO02W100\" is found as predefined with the prefix
    // ACAD_ added. \"ISOLATE\" also starts with ISO but must reach its custom file unchanged. A
    // custom name keeps the request's spelling, so \"mypat\" stays lower case, while predefined
    // \"ansi37\" becomes \"ANSI37\".
    const struct
    {
        const char* request;
        const char* name;
        int type;
    } cases[] = {
        {"ISO02W100", "ACAD_ISO02W100", 1},
        {"MyPat", "MyPat", 2},
        {"mypat", "mypat", 2},
        {"ISOLATE", "ISOLATE", 2},
        {"ansi37", "ANSI37", 1},
    };
    for (const auto& c0 : cases) {
        CAPTURE(c0.request);
        bool ok = false;
        f.fromObjects({c}, c0.request, ok);
        CHECK(ok);
        CHECK(QString(f.helper.GetHatchSettings().name) == QString::fromLatin1(c0.name));
        CHECK(f.helper.GetHatchSettings().patternType == c0.type);
    }
    const QStringList names = f.helper.CollectCustomPatternNames(OdDb::kEnglish);
    CHECK(names.contains(QStringLiteral("MyPat")));
    CHECK_FALSE(names.contains(QStringLiteral("SKIPPED1")));
    CHECK_FALSE(names.contains(QStringLiteral("SKIPPED2")));

    bool ok = true;
    // The circle is a valid boundary, so the name alone causes this failure, and the reason is
    // NoPattern rather than NoBoundary.
    f.fromObjects({c}, "NOSUCHPATTERN", ok);
    CHECK_FALSE(ok);
    CHECK(f.helper.LastHatchFailure() == CKrWvAPIHelper::HatchFailure::NoPattern);
}

TEST_CASE("pattern angles, the drawing's variables and the working plane's turn" * kKrRunnerOnly)
{
    Fixture f;
    const OdDbObjectId c = f.circle(0, 0, 5);
    // Negative angles are raised by full turns until they are no longer negative: -0.5 + 2 pi =
    // 5.783..., and -7 needs two turns, -7 + 4 pi = 5.566.... A positive angle is left alone even
    // beyond a full turn, so 7.0 stays 7.0.
    const struct
    {
        double in, out;
    } angles[] = {{-0.5, 5.783185307179586}, {-7.0, 5.5663706143591725}, {7.0, 7.0}};
    for (const auto& a : angles) {
        HatchPatternRequest r;
        r.name = CKrString("ANSI31");
        r.angle = a.in;
        // Resolving fills the helper's settings without making a hatch, so the angle can be
        // checked before the working plane's turn comes into it.
        CHECK(f.helper.ResolveHatchPattern(f.doc.db.get(), r));
        CHECK(f.helper.GetHatchSettings().angle == doctest::Approx(a.out).epsilon(1e-15));
    }
    // The variables start with values that all differ from the request's, so any write to the
    // drawing would be noticed. The first resolve must leave them alone; the second, with
    // storeInDrawing set, must replace all three.
    f.doc.db->setSysVar(OdString("HPNAME"), OdResBuf::newRb(kRtString, OdString("LINE")));
    f.doc.db->setSysVar(OdString("HPSCALE"), OdResBuf::newRb(kRtReal, 3.0));
    f.doc.db->setSysVar(OdString("HPANG"), OdResBuf::newRb(kRtReal, 0.5));
    HatchPatternRequest r;
    r.name = CKrString("ANSI37");
    r.angle = 0.25;
    r.scale = 2.0;
    REQUIRE(f.helper.ResolveHatchPattern(f.doc.db.get(), r));
    CHECK(f.doc.db->headerVar(OdString("HPNAME"))->getString() == OdString("LINE"));
    CHECK(f.doc.db->headerVar(OdString("HPSCALE"))->getDouble() == 3.0);
    CHECK(f.doc.db->headerVar(OdString("HPANG"))->getDouble() == 0.5);
    r.storeInDrawing = true;
    REQUIRE(f.helper.ResolveHatchPattern(f.doc.db.get(), r));
    CHECK(f.doc.db->headerVar(OdString("HPNAME"))->getString() == OdString("ANSI37"));
    CHECK(f.doc.db->headerVar(OdString("HPSCALE"))->getDouble() == 2.0);
    CHECK(f.doc.db->headerVar(OdString("HPANG"))->getDouble() == 0.25);

    // The working plane's X axis is the world's Y axis: the pattern turns by
    // a quarter once.
    f.doc.plane.xAxis = OdGeVector3d(0, 1, 0);
    f.doc.plane.yAxis = OdGeVector3d(-1, 0, 0);
    HatchPatternRequest turned;
    turned.name = CKrString("ANSI31");
    turned.angle = 0.25;
    bool ok = false;
    OdDbHatchPtr h = f.helper.CreateHatchFromObjects(&f.doc, f.model(), {c}, false, turned, ok);
    REQUIRE(ok);
    // The sum is about 1.82. If the plane's turn were applied both to the settings and to the
    // hatch, the result would be pi + 0.25, about 3.39.
    CHECK(h->patternAngle() == doctest::Approx(kHatchPi / 2 + 0.25));
}

TEST_CASE("picked points find their contours, islands and duplicates")
{
    Fixture f;
    // Four separate lines form a square of side 10 with a circle of radius 2 in its middle. The
    // contour therefore has to be traced from several entities, and the circle is its island.
    f.line(0, 0, 10, 0);
    f.line(10, 0, 10, 10);
    f.line(10, 10, 0, 10);
    f.line(0, 10, 0, 0);
    f.circle(5, 5, 2);
    HatchPatternRequest r;
    r.name = CKrString("SOLID");
    bool ok = false;
    // The three picks give three outcomes: (1, 1) lies between square and circle and is accepted,
    // (20, 20) is outside everything, and (9, 9) lies in the region already found.
    OdDbHatchPtr h = f.helper.CreateHatchFromPoints(&f.doc, f.model(), {OdGePoint3d(1, 1, 0), OdGePoint3d(20, 20, 0),
                                                                          OdGePoint3d(9, 9, 0)},
                                                    false, r, ok);
    // Two of the three picks add nothing, yet the operation succeeds because one of them gave a
    // boundary.
    CHECK(ok);
    // Each pick announces its analysis first, and a rejected one adds its reason straight after.
    // That makes one message for the first pick and two for each of the others.
    const QStringList expected = {CKrWvAPIHelperImpl::AnalyzingText(), CKrWvAPIHelperImpl::AnalyzingText(),
                                  CKrWvAPIHelperImpl::NotEnclosedText(), CKrWvAPIHelperImpl::AnalyzingText(),
                                  CKrWvAPIHelperImpl::DuplicateText()};
    CHECK(f.services.messageTexts() == expected);
    CHECK(CKrWvAPIHelperImpl::NotEnclosedText() == QStringLiteral("Contour does not enclose selected point.\n"));
    CHECK(CKrWvAPIHelperImpl::DuplicateText() == QStringLiteral("Boundary duplicates an existing boundary\n"));
    REQUIRE(h->numLoops() == 2);
    // The flags are bits: 1 external, 2 polyline, 4 derived from a picked point, 16 outermost. The
    // square is the external loop; the circle within it is the outermost island.
    CHECK(h->loopTypeAt(0) == (1 | 2 | 4));
    CHECK(h->loopTypeAt(1) == (16 | 2 | 4));
    CHECK(loopArea(h->loops()[0]) == doctest::Approx(100.0));
    CHECK(loopArea(h->loops()[1]) == doctest::Approx(4 * kHatchPi));
    // The circle comes back as a polyline of two vertices, each with a bulge of 1, which is a half
    // circle.
    REQUIRE(h->loops()[1].bulges.size() == 2);
    CHECK(h->loops()[1].bulges[0] == doctest::Approx(1.0));
    CHECK(h->loops()[1].bulges[1] == doctest::Approx(1.0));
    REQUIRE(h->numSeedPoints() >= 1);
    CHECK(h->seedPoints()[0] == OdGePoint2d(1, 1));

    // The operation's boundaries stay until the next one starts: the same
    // pick again is a duplicate.
    CHECK_FALSE(f.helper.AnalyzePickedPoint(&f.doc, OdGePoint3d(2, 2, 0), {}, OdGeMatrix3d(), true));
    CHECK(f.services.messageTexts().back() == CKrWvAPIHelperImpl::DuplicateText());

    // One pick's records: a polyline loop per contour, each naming its own
    // entry of the boundary map, with the seed in the (world XY) plane.
    CKrWvAPIHelperImpl fresh;
    CHECK(fresh.AnalyzePickedPoint(&f.doc, OdGePoint3d(1, 1, 0), {}, OdGeMatrix3d(), true));
    const std::vector<HatchLoopRecord>& loops = fresh.GetHatchLoops();
    REQUIRE(loops.size() == 2);
    for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        CHECK(loops[size_t(i)].boundaryIndex == i);
        // 6 is 2 | 4, polyline and derived. A pick's record doesn't yet say where the loop is in
        // the nesting; the bits 1 and 16 seen on the finished hatch above are added during
        // assembly.
        CHECK(loops[size_t(i)].loopFlags == 6);
        CHECK(loops[size_t(i)].seedPoint == OdGePoint2d(1, 1));
        REQUIRE(loops[size_t(i)].entity);
        CHECK(loops[size_t(i)].entity->database() == nullptr); // never added to a block here
    }
    double area = 0.0;
    REQUIRE(OdDbPolyline::cast(loops[0].entity.get())->getArea(area) == eOk);
    CHECK(area == doctest::Approx(100.0));
    REQUIRE(OdDbPolyline::cast(loops[1].entity.get())->getArea(area) == eOk);
    CHECK(area == doctest::Approx(4 * kHatchPi));
}

TEST_CASE("a text inside a picked contour is a text-box loop")
{
    Fixture f;
    f.line(0, 0, 10, 0);
    f.line(10, 0, 10, 10);
    f.line(10, 10, 0, 10);
    f.line(0, 10, 0, 0);
    OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
    text->setPosition(OdGePoint3d(4, 4, 0));
    text->setHeight(1.0);
    text->setTextString(OdString("AB"));
    const OdDbObjectId textId = f.add(text);
    // Analysing a pick directly leaves its records in the helper, where the flags can be read
    // before a hatch is assembled from them.
    REQUIRE(f.helper.AnalyzePickedPoint(&f.doc, OdGePoint3d(1, 1, 0), {}, OdGeMatrix3d(), true));
    const std::vector<HatchLoopRecord>& loops = f.helper.GetHatchLoops();
    REQUIRE(loops.size() == 2);
    CHECK(loops[0].loopFlags == 6);
    // 14 is 2 | 4 | 8: the flags of a picked contour plus 8 for a text box. The record names the
    // text as its source because the box itself is no entity of the drawing.
    CHECK(loops[1].loopFlags == 14);
    CHECK(loops[1].sourceIds == OdArray<OdDbObjectId>{textId});

    // Hatched, the box is a loop that refers to the text.
    HatchPatternRequest r;
    r.name = CKrString("SOLID");
    bool ok = false;
    // The same helper picks the same point again and must succeed, so a new operation has to drop
    // the boundaries left by the analysis above. Otherwise the pick would be a duplicate.
    OdDbHatchPtr h = f.helper.CreateHatchFromPoints(&f.doc, f.model(), {OdGePoint3d(1, 1, 0)}, false, r, ok);
    REQUIRE(ok);
    REQUIRE(h->numLoops() == 2);
    CHECK(h->loopTypeAt(0) == (1 | 2 | 4));
    // In the finished hatch the text box is 16 | 8 alone: the polyline and derived bits of its
    // record are gone, unlike those of the square, which keeps both.
    CHECK(h->loopTypeAt(1) == (16 | 8));
    CHECK(h->loops()[1].sourceIds == OdArray<OdDbObjectId>{textId});
}

TEST_CASE("an associative text-box loop follows the first object under the pick box at the text's middle")
{
    // What the pick at the text finds, in order; the view shows 5 pixels a
    // unit, so PICKBOX 3 is 0.6 units.
    struct PickSet : CKrSelectionSetStub
    {
        std::vector<OdDbObjectId> under;
        // The results are written through pointers to variables of the test, since the set is
        // created on request and the test keeps no hold on it. Both must be set before
        // SelectByPoint is called.
        OdGePoint3d* at = nullptr;
        double* size = nullptr;
        // Records where and how widely it was asked to pick, then reports the prepared ids in
        // their given order. It does no geometric test, so the row alone decides what lies under
        // the box.
        bool SelectByPoint(const OdGePoint3d& point, double s, OdGsView*) override
        {
            *at = point;
            *size = s;
            for (const OdDbObjectId& id : under)
                Append(id);
            return !under.empty();
        }
    };
    enum Under { Text, HatchThenLine, Nothing, NoView };
    const struct
    {
        const char* name;
        Under under;
    } rows[] = {{"the text itself", Text},
                {"a hatch under the box is passed over", HatchThenLine},
                {"nothing there: no associated object", Nothing},
                {"no view to pick in: the loop keeps its text", NoView}};
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        // A new fixture for each row, so that no hatch, view or message of one row can affect the
        // next.
        Fixture f;
        f.line(0, 0, 10, 0);
        f.line(10, 0, 10, 10);
        f.line(10, 10, 0, 10);
        f.line(0, 10, 0, 0);
        OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
        text->setPosition(OdGePoint3d(4, 4, 0));
        text->setHeight(1.0);
        text->setTextString(OdString("AB"));
        const OdDbObjectId textId = f.add(text);
        const OdDbObjectId inner = f.line(3, 3, 7, 3);
        const OdDbObjectId otherHatch = f.add(OdRxObjectImpl<OdDbHatch>::createObject());
        OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
        // The device is 400 by 200 pixels and the window zoomed to below is 80 by 40 units. Both
        // have the same proportions, so the scale is exactly 5 pixels a unit in both directions.
        device->onSize(OdGsDCRect(0, 400, 0, 200));
        OdGsViewPtr view = device->createView();
        device->addView(view.get());
        REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));
        REQUIRE(view->pixelsPerUnit() == doctest::Approx(5.0));
        // The NoView row leaves the document's view unset, so there is nothing to pick in and the
        // recorded point and size are not checked for it.
        if (row.under != NoView)
            f.doc.view = view.get();
        OdGePoint3d at;
        double size = 0.0;
        // The lambda refers to the row and to the two result variables, which live until the end
        // of this pass, longer than the hatch call that uses it. It makes a new set at each
        // request and hands it over by raw pointer.
        f.doc.makeSet = [&] {
            auto* set = new PickSet;
            set->at = &at;
            set->size = &size;
            if (row.under == Text)
                set->under = {textId};
            else if (row.under == HatchThenLine)
                set->under = {otherHatch, inner, textId};
            return set;
        };
        HatchPatternRequest r;
        r.name = CKrString("SOLID");
        bool ok = false;
        OdDbHatchPtr h = f.helper.CreateHatchFromPoints(&f.doc, f.model(), {OdGePoint3d(1, 1, 0)}, false, r, ok);
        REQUIRE(ok);
        REQUIRE(h->numLoops() == 2);
        CHECK(h->loopTypeAt(1) == (16 | 8));
        OdArray<OdDbObjectId> associated;
        h->getAssocObjIdsAt(1, associated);
        // An empty pick and a missing view end differently: a pick that finds nothing clears the
        // association, while no pick at all leaves the text that the loop came from.
        switch (row.under) {
        case Text:
        case NoView:
            CHECK(associated == OdArray<OdDbObjectId>{textId});
            break;
        case HatchThenLine:
            CHECK(associated == OdArray<OdDbObjectId>{inner});
            break;
        case Nothing:
            CHECK(associated.isEmpty());
            break;
        }
        if (row.under != NoView) {
            OdGeExtents3d box;
            REQUIRE(text->getGeomExtents(box) == eOk);
            // The pick is aimed at the middle of the text's extents, not at its insertion point
            // (4, 4). The size is PICKBOX divided by the scale, 3 / 5 = 0.6.
            CHECK(at.distanceTo(box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5) < 1e-9);
            CHECK(size == doctest::Approx(0.6));
        }
    }
}

TEST_CASE("loops from selected objects: closed curves, chains and their tests")
{
    Fixture f;
    // Wraps each object in a record of its own with no edges, the state in which selected objects
    // are before they are chained.
    const auto records = [](const OdArray<OdDbObjectId>& ids) {
        std::vector<HatchLoopRecord> list;
        for (const OdDbObjectId& id : ids) {
            HatchLoopRecord r;
            r.sourceIds.append(id);
            list.push_back(r);
        }
        return list;
    };
    // The sides of a 4 by 3 rectangle, created out of order: a is the bottom, b the top, c the
    // right side, d the left. Subcases hand them over in various orders to show that chaining goes
    // by end points.
    const OdDbObjectId a = f.line(0, 0, 4, 0), b = f.line(4, 3, 0, 3), c = f.line(4, 0, 4, 3), d = f.line(0, 3, 0, 0);
    SUBCASE("a rectangle of lines is one loop in chaining order")
    {
        auto list = records({a, b, c, d});
        const auto out = f.helper.NormalizeHatchLoops(list, true);
        REQUIRE(out.size() == 1);
        // From a the chain reaches (4, 0), where c starts; c leads to (4, 3) and b, and b to (0,
        // 3) and d, which returns to (0, 0). The given order a, b, c, d therefore becomes a, c, b,
        // d.
        CHECK(out[0].sourceIds == OdArray<OdDbObjectId>{a, c, b, d});
    }
    SUBCASE("an open U: no solid loop, one loop of three otherwise")
    {
        auto list = records({a, c, b});
        // The second argument demands closed loops, as a solid fill needs. This chain runs from
        // (0, 0) to (0, 3) and never closes, so nothing is left. Without the demand it is kept as
        // one open loop.
        CHECK(f.helper.NormalizeHatchLoops(list, true).empty());
        // The records are built anew, so the second call doesn't depend on what the first did with
        // the list.
        list = records({a, c, b});
        const auto out = f.helper.NormalizeHatchLoops(list, false);
        REQUIRE(out.size() == 1);
        CHECK(out[0].sourceIds.size() == 3);
    }
    SUBCASE("ends within 1e-9 do not chain")
    {
        // The gap of 1e-9 is well above the rounding of a double near 11, so the ends really
        // differ. Both lines stay separate records, which shows that joining needs closer
        // agreement than that.
        const OdDbObjectId p = f.line(10, 10, 11, 10), q = f.line(11 + 1e-9, 10, 12, 11);
        auto list = records({p, q});
        CHECK(f.helper.NormalizeHatchLoops(list, false).size() == 2);
    }
    SUBCASE("a single open arc is a loop only with an area")
    {
        OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setRadius(2);
        arc->setStartAngle(0);
        // A half circle of radius 2 encloses 2 pi with its chord, so it counts although it is
        // open. The straight line below encloses nothing and is dropped.
        arc->setEndAngle(kHatchPi);
        auto list = records({f.add(arc)});
        CHECK(f.helper.NormalizeHatchLoops(list, false).size() == 1);
        list = records({f.line(20, 20, 30, 20)});
        CHECK(f.helper.NormalizeHatchLoops(list, false).empty());
    }
    SUBCASE("a block reference's closed shapes: one record each, naming the reference")
    {
        OdSmartPtr<OdDbCircle> ring = OdRxObjectImpl<OdDbCircle>::createObject();
        ring->setRadius(1);
        OdDbPolylinePtr square = OdRxObjectImpl<OdDbPolyline>::createObject();
        square->addVertexAt(0, OdGePoint2d(5, 0));
        square->addVertexAt(1, OdGePoint2d(7, 0));
        square->addVertexAt(2, OdGePoint2d(7, 2));
        square->addVertexAt(3, OdGePoint2d(5, 2));
        square->setClosed(true);
        OdSmartPtr<OdDbLine> stroke = OdRxObjectImpl<OdDbLine>::createObject(); // open: no loop
        stroke->setEndPoint(OdGePoint3d(3, 3, 0));
        const OdDbObjectId ref = f.insert("TWO", {ring, square, stroke}, OdGePoint3d(100, 50, 0));
        auto list = records({ref});
        // The circle and the square each become a record, while the open line contributes none.
        // Both carry the id of the reference, not those of the shapes in the block, because the
        // reference is what was selected.
        const auto out = f.helper.NormalizeHatchLoops(list, true);
        REQUIRE(out.size() == 2);
        for (const HatchLoopRecord& r : out)
            CHECK(r.sourceIds == OdArray<OdDbObjectId>{ref});
        REQUIRE(out[0].edges.size() == 1);
        CHECK(out[0].edges[0].type == OdDbHatch::Edge::kCircularArc);
        // The edges are in world coordinates: the ring's centre moves from the origin to (100,
        // 50), and the square from 5..7 by 0..2 to 105..107 by 50..52.
        CHECK(out[0].edges[0].start == OdGePoint2d(100, 50));
        CHECK(out[0].edges[0].radius == doctest::Approx(1.0));
        REQUIRE(out[1].edges.size() == 4);
        const OdGeExtents3d box = CKrWvAPIHelperImpl::GetEdgesExtents(out[1].edges);
        CHECK(box.minPoint() == OdGePoint3d(105, 50, 0));
        CHECK(box.maxPoint() == OdGePoint3d(107, 52, 0));
        // Hatched: two external edge loops.
        bool ok = false;
        OdDbHatchPtr h = f.fromObjects({ref}, "SOLID", ok);
        REQUIRE(ok);
        REQUIRE(h->numLoops() == 2);
        for (unsigned i = 0; i < 2; ++i) {
            // The shapes lie apart, so both are external. The polyline bit is absent even for the
            // square, because shapes from a block are passed on as edges.
            CHECK(h->loopTypeAt(i) == 1);
            CHECK(h->loops()[i].edges.size() == (i == 0 ? 1u : 4u));
        }
        // Other kinds of entity give no edges: one record with the id alone.
        OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
        text->setTextString(OdString("A"));
        list = records({f.add(text)});
        const auto plain = f.helper.NormalizeHatchLoops(list, true);
        REQUIRE(plain.size() == 1);
        CHECK(plain[0].edges.isEmpty());
    }
    SUBCASE("ends that differ along the working plane's normal chain")
    {
        f.doc.plane.xAxis = OdGeVector3d(1, 0, 0);
        f.doc.plane.yAxis = OdGeVector3d(0, 0, 1); // the plane XZ: its normal is -Y
        bool ok = false;
        // The settings' working matrix is set by an operation.
        f.fromObjects({}, "SOLID", ok);
        OdSmartPtr<OdDbLine> l1 = OdRxObjectImpl<OdDbLine>::createObject();
        l1->setStartPoint(OdGePoint3d(0, 0, 0));
        l1->setEndPoint(OdGePoint3d(5, 0, 0));
        OdSmartPtr<OdDbLine> l2 = OdRxObjectImpl<OdDbLine>::createObject();
        l2->setStartPoint(OdGePoint3d(5, 7, 0)); // differs along Y only
        l2->setEndPoint(OdGePoint3d(5, 0, 4));
        auto list = records({f.add(l1), f.add(l2)});
        // Seen along the plane's normal, (5, 0, 0) and (5, 7, 0) are the same point, so the lines
        // join into one chain. It stays open, hence the false.
        const auto out = f.helper.NormalizeHatchLoops(list, false);
        REQUIRE(out.size() == 1);
        CHECK(out[0].sourceIds.size() == 2);
    }
}

TEST_CASE("assembly: nesting, separate hatches and the density check" * kKrRunnerOnly)
{
    Fixture f;
    // One family of horizontal lines at a spacing of 1 through the origin, so the lines lie at
    // whole values of y and the counts below can be worked out by hand.
    f.pattern(QStringLiteral("ONE.pat"), "*ONE, one family\n0, 0,0, 0,1\n");
    SUBCASE("nested loops are external, inner and outermost by their boxes")
    {
        const OdDbObjectId rect = f.rectangle(0, 0, 100, 100);
        const OdDbObjectId middle = f.circle(50, 50, 30), small = f.circle(50, 50, 10);
        // The given order must not matter, as the first two rows show. With three levels the
        // middle circle is the outermost island (16) and the small one inside it gets 0. The loops
        // are appended external first, then the 0 loop, then the outermost one.
        const struct
        {
            const char* name;
            OdArray<OdDbObjectId> given;
            std::vector<std::pair<OdDbObjectId, OdInt32>> loops; // in appending order
        } cases[] = {
            {"a rectangle with a circle inside", {rect, middle}, {{rect, 1}, {middle, 16}}},
            {"circle first", {middle, rect}, {{rect, 1}, {middle, 16}}},
            {"rectangle > middle > small", {rect, middle, small}, {{rect, 1}, {small, 0}, {middle, 16}}},
        };
        for (const auto& c : cases) {
            CAPTURE(c.name);
            bool ok = false;
            OdDbHatchPtr h = f.fromObjects(c.given, "SOLID", ok);
            REQUIRE(ok);
            REQUIRE(h->numLoops() == int(c.loops.size()));
            for (int i = 0; i < h->numLoops(); ++i) {
                CAPTURE(i);
                CHECK((h->loopTypeAt(i) & ~2) == c.loops[size_t(i)].second); // 2: a polyline's own loop
                CHECK(h->loops()[unsigned(i)].sourceIds == OdArray<OdDbObjectId>{c.loops[size_t(i)].first});
            }
        }
    }
    SUBCASE("separate hatches: one per group, the returned one empty")
    {
        // With this set, squares that don't contain each other go into hatches of their own. These
        // are appended directly, so they have to be fetched from model space; the returned hatch
        // carries nothing.
        f.host.setHPSEPARATE(1);
        const OdDbObjectId r1 = f.rectangle(0, 0, 10, 10), r2 = f.rectangle(20, 0, 30, 10);
        bool ok = false;
        OdDbHatchPtr h = f.fromObjects({r1, r2}, "SOLID", ok);
        CHECK(ok);
        CHECK(h->numLoops() == 0);
        CHECK(h->database() == nullptr);
        const auto made = f.hatches();
        REQUIRE(made.size() == 2);
        for (const OdDbHatchPtr& m : made) {
            REQUIRE(m->numLoops() == 1);
            CHECK((m->loopTypeAt(0) & 1) == 1);
        }
    }
    SUBCASE("the line count against MAXHATCHDENSITY")
    {
        f.host.setMAXHATCHDENSITY(1000);
        const struct
        {
            double top;
            OdUInt32 lines;
            bool ok;
        } cases[] = {{1000.5, 1000, true}, {1001.5, 1001, false}};
        for (const auto& c : cases) {
            CAPTURE(c.top);
            const OdDbObjectId rect = f.rectangle(0, 0.5, 10, c.top);
            bool ok = !c.ok;
            OdDbHatchPtr h = f.fromObjects({rect}, "ONE", ok);
            // A refused hatch still reports its full count: the lines are generated first and
            // compared with the limit afterwards.
            CHECK(h->numHatchLines() == c.lines);
            CHECK(ok == c.ok);
            CHECK(f.services.messageTexts().contains(CKrWvAPIHelperImpl::TooDenseText()) == !c.ok);
            CHECK(f.helper.LastHatchFailure() == (c.ok ? CKrWvAPIHelper::HatchFailure::None : CKrWvAPIHelper::HatchFailure::Refused));
            // Refused means that the hatch is no live object of the drawing: it either has no
            // database or is erased. The rectangle must remain in both cases.
            CHECK((h->database() != nullptr && !h->isErased()) == c.ok);
            CHECK_FALSE(f.erased(rect));
        }
    }
    SUBCASE("separate hatches over the limit together: all of them go")
    {
        f.host.setMAXHATCHDENSITY(1000);
        f.host.setHPSEPARATE(1);
        // Each rectangle takes 400 lines, well within the limit, but three make 1200. The limit
        // therefore applies to the sum over the operation, and the hatches that would fit are
        // removed along with the rest, with a single message.
        const OdArray<OdDbObjectId> rects{f.rectangle(0, 0.5, 10, 400.5), f.rectangle(20, 0.5, 30, 400.5),
                                          f.rectangle(40, 0.5, 50, 400.5)};
        bool ok = true;
        f.fromObjects(rects, "ONE", ok);
        CHECK_FALSE(ok);
        CHECK(f.hatches().empty());
        CHECK(f.services.messageTexts() == QStringList{CKrWvAPIHelperImpl::TooDenseText()});
        CHECK(f.helper.LastHatchFailure() == CKrWvAPIHelper::HatchFailure::Refused);
    }
    SUBCASE("a pattern with no line inside fails with its own message")
    {
        // The lines lie 1000 apart at y = 0, 1000 and so on, so none crosses a rectangle from y =
        // 1 to 2. This is refused like a hatch that is too dense, and the message alone tells the
        // two apart.
        f.pattern(QStringLiteral("SPARSE.pat"), "*SPARSE\n0, 0,0, 0,1000\n");
        bool ok = true;
        f.fromObjects({f.rectangle(0, 1, 10, 2)}, "SPARSE", ok);
        CHECK_FALSE(ok);
        CHECK(f.hatches().empty());
        CHECK(f.services.messageTexts() == QStringList{CKrWvAPIHelperImpl::NoLineText()});
        CHECK(f.helper.LastHatchFailure() == CKrWvAPIHelper::HatchFailure::Refused);
    }
}

TEST_CASE("the helper's stored values start defined")
{
    CKrWvAPIHelperImpl helper;
    CHECK(helper.GetBoundarySet().isEmpty());
    // The flags don't share one default: B starts at 1, the other two at 0.
    CHECK(helper.GetStoredFlagA() == 0);
    CHECK(helper.GetStoredFlagB() == 1);
    CHECK(helper.GetStoredFlagC() == 0);
    // The set holds one null id. It has to come back as given, so the setter neither filters nor
    // checks the ids.
    const OdArray<OdDbObjectId> set{OdDbObjectId()};
    helper.SetBoundarySet(set);
    CHECK(helper.GetBoundarySet() == set);
    // The setter returns the value just stored, not the previous one, which was 0.
    CHECK(helper.SetStoredFlagA(1) == 1);
    CHECK(helper.GetStoredFlagA() == 1);
}

TEST_CASE("pattern files are outside input")
{
    QList<OdHatchPatternManager::Pattern> patterns;
    SUBCASE("numbers that are not finite leave their pattern out")
    {
        // The first pattern has a nan, and in the second 1e400 is too large for a double. Each
        // costs just its own pattern: parsing still succeeds and the valid one after them is kept.
        REQUIRE(OdHatchPatternManager::parsePatterns("*BAD\n0, 0,0, nan,1\n*GOOD\n0,0,0,0,1, 1e400,-1\n*FINE\n45, 0,0, 0,1\n",
                                                     patterns));
        REQUIRE(patterns.size() == 1);
        CHECK(patterns[0].name == OdString("FINE"));
    }
    SUBCASE("an over-long line or an oversized file refuses the file")
    {
        // The digits alone reach the maximum length, so the ten characters before them push the
        // line over it. Unlike a bad number, this rejects the whole text, and so does a text one
        // byte over the size limit.
        CHECK_FALSE(OdHatchPatternManager::parsePatterns(
            "*X\n0,0,0,0,1," + QByteArray(OdHatchPatternManager::kMaxLineLength, '1') + "\n", patterns));
        CHECK_FALSE(OdHatchPatternManager::parsePatterns(QByteArray(OdHatchPatternManager::kMaxFileBytes + 1, ';'),
                                                         patterns));
    }
}
