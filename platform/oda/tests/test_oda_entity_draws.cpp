// The world draw of the entities beyond lines, circles and arcs: what each
// kind hands to the geometry, recorded, for drawings read from DXF text
// and for entities made here.
#include "OdDbDrawables.h"
#include "OdDbHatchLines.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiRecorder.h"
#include "OdGiTextMeasure.h"
#include "OdaDxfText.h"
#include "OdaKit.h"
#include "OdaTestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <doctest/doctest.h>
#include <limits>

// Named, not anonymous: the tests of this folder share unity batches.
namespace entitydraws {
using P = OdGiRecordedPrimitive;

// Both vectors are brought to unit length first, so their lengths do not matter but their sense
// does: opposite directions differ by 2 and fail.
bool sameDirection(const OdGeVector3d& a, const OdGeVector3d& b) { return (a.normal() - b.normal()).length() < 1e-9; }

// A drawing of that version with the entities (and blocks) given as groups.
QByteArray drawing(const char* version, const QByteArray& entities, const QByteArray& blocks = QByteArray())
{
    // The arguments are written as code|value lines and carry no header of their own; the version
    // goes into $ACADVER, which tells the reader which form of the entities to expect.
    QByteArray text = dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|" + QByteArray(version) +
                                 "\n9|$DWGCODEPAGE\n3|ANSI_1252\n0|ENDSEC");
    // Block definitions come ahead of the entities that refer to them, and the section is left out
    // when a drawing has none.
    if (!blocks.isEmpty())
        text += dxfGroups("0|SECTION\n2|BLOCKS\n" + blocks + "\n0|ENDSEC");
    return text + dxfGroups("0|SECTION\n2|ENTITIES\n" + entities + "\n0|ENDSEC\n0|EOF");
}

// Writes the text to a temporary file and reads it back through the host services, so entities
// arrive the way they would from a real drawing. The members are destroyed in reverse order: the
// database goes before the services that read it and the folder that holds its file.
struct Drawing
{
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;

    explicit Drawing(const QByteArray& text)
    {
        REQUIRE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("drawing.dxf")));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Must come before the read, as buffered text might not yet be in the file.
        file.close();
        db = services.readFile(OdString(file.fileName()));
        REQUIRE(db);
    }
    // The handle is the hexadecimal number of the entity's group 5, so "5|A0" is asked for as
    // 0xA0. An unknown handle, or an object that is no entity, ends the test here instead of
    // giving a null pointer to the draw.
    OdDbEntityPtr entity(OdUInt64 handle) const
    {
        OdDbObjectPtr object;
        REQUIRE(db->getOdDbObjectId(OdDbHandle(handle)).openObject(object) == eOk);
        OdDbEntityPtr entity(OdDbEntity::cast(object.get()));
        REQUIRE(entity);
        return entity;
    }
    void setHeader(const char* name, const OdResBufPtr& value) { db->initHeaderVar(OdString(name), value.get()); }
};

std::vector<OdGiRecordedPrimitive::Kind> drawnKinds(const OdGiRecorder& recorder)
{
    // Transform pushes and pops are skipped, so a test can compare what is drawn without depending
    // on how an entity nests its coordinate systems.
    std::vector<OdGiRecordedPrimitive::Kind> out;
    for (const OdGiRecordedPrimitive& p : recorder.primitives())
        if (p.kind != P::kPushTransform && p.kind != P::kPopTransform)
            out.push_back(p.kind);
    return out;
}

// The primitives of a kind, their points taken through the transforms
// pushed before them (world points).
std::vector<OdGiRecordedPrimitive> inWorld(const OdGiRecorder& recorder, P::Kind kind)
{
    // The identity at the bottom stands for world space and is never popped, so a surplus pop does
    // no harm and back() has something to return.
    std::vector<OdGeMatrix3d> stack{OdGeMatrix3d()};
    std::vector<OdGiRecordedPrimitive> out;
    for (const OdGiRecordedPrimitive& p : recorder.primitives()) {
        // The new transform is multiplied on the right, so a point goes through the innermost one
        // first and then through those around it. A push without a matrix counts as the identity
        // and still needs its pop.
        if (p.kind == P::kPushTransform)
            stack.push_back(stack.back() * (p.transform ? *p.transform : OdGeMatrix3d()));
        else if (p.kind == P::kPopTransform && stack.size() > 1)
            stack.pop_back();
        else if (p.kind == kind) {
            // Only the points of the copy are moved to world space. Radius, normal, text direction
            // and curve objects stay as recorded, in the coordinates of the innermost transform.
            OdGiRecordedPrimitive copy = p;
            for (OdGePoint3d& q : copy.points)
                q = stack.back() * q;
            out.push_back(copy);
        }
    }
    return out;
}

// A measure of text for the tests: one text height (times the width
// factor) per character, the box as high as the text; the engine's own is
// put back afterwards.
struct CellMeasure
{
    // The measuring function is global, so it is saved and put back by the destructor. A test must
    // keep this object alive for as long as it draws text whose layout it checks.
    CellMeasure() : m_before(odgiTextExtentsFunction()) { odgiSetTextExtentsFunction(&measure); }
    ~CellMeasure() { odgiSetTextExtentsFunction(m_before); }
    static bool measure(const OdGiTextStyle* style, const char16_t* text, int length, bool, OdGeExtents3d& box,
                        double& advance)
    {
        // A negative length means that the text ends at its zero character, so it is counted here.
        if (length < 0)
            for (length = 0; text[length]; ++length) {
            }
        // With "ABCD" at size 2 and width factor 1 the advance is 4 * 2 * 1 = 8, and the box below
        // runs from y = -0.5 to y = 2. The expected positions in the text tests follow from these
        // numbers.
        advance = length * style->textSize() * style->xScale();
        box.set(OdGePoint3d(0, -0.25 * style->textSize(), 0), OdGePoint3d(advance, style->textSize(), 0));
        return true;
    }
    OdGiTextExtentsFunction m_before;
};

const OdGiRecordedText& onlyText(const OdGiRecorder& recorder, OdGePoint3d* position = nullptr)
{
    // Fails unless exactly one text was drawn. The position handed out is the world point, while
    // the text's direction and style are as recorded.
    const std::vector<OdGiRecordedPrimitive> texts = inWorld(recorder, P::kText);
    REQUIRE(texts.size() == 1);
    if (position)
        *position = texts[0].points[0];
    return *texts[0].text;
}
} // namespace entitydraws

using namespace entitydraws;

TEST_CASE("kinds kept as groups draw from their groups; unknown kinds draw nothing")
{
    Drawing d(drawing("AC1032", R"(0|RAY
5|A0
100|AcDbEntity
8|0
100|AcDbRay
10|1
20|2
30|0
11|1
21|0
31|0
0|XLINE
5|A1
100|AcDbEntity
8|0
100|AcDbXline
10|0
20|0
30|0
11|0
21|1
31|0
0|SOLID
5|A2
100|AcDbEntity
8|0
100|AcDbTrace
10|0
20|0
30|0
11|4
21|0
31|0
12|0
22|3
32|0
13|4
23|3
33|0
0|3DFACE
5|A3
100|AcDbEntity
8|0
100|AcDbFace
10|0
20|0
30|0
11|1
21|0
31|0
12|1
22|1
32|1
13|0
23|1
33|1
70|1
0|LEADER
5|A4
100|AcDbEntity
8|0
100|AcDbLeader
71|1
72|0
76|3
10|0
20|0
30|0
10|10
20|0
30|0
10|10
20|5
30|0
0|IMAGE
5|A5
100|AcDbEntity
8|0
100|AcDbRasterImage
90|0
10|1
20|1
30|0
11|0.5
21|0
31|0
12|0
22|0.5
32|0
13|20
23|10
70|1
280|0
0|KRSHAPE
5|A6
100|AcDbEntity
8|0
10|5
20|5
30|0
0|OLE2FRAME
5|A7
100|AcDbEntity
8|0
100|AcDbOle2Frame
70|2
10|0
20|4
30|0
11|3
21|0
31|0)"));
    OdGiRecorder recorder;
    // The recorder adds up what it is given, so it is cleared first; checks after a call then see
    // that entity's primitives alone.
    const auto draw = [&](OdUInt64 handle) {
        recorder.clear();
        recorder.draw(d.entity(handle).get());
    };

    draw(0xA0);
    REQUIRE(drawnKinds(recorder) == std::vector<P::Kind>{P::kRay});
    // An infinite line is recorded as its base point and a second point one direction vector on:
    // (1, 2) plus (1, 0) gives (2, 2).
    CHECK(recorder.primitives()[0].points == std::vector<OdGePoint3d>{{1, 2, 0}, {2, 2, 0}});
    draw(0xA1);
    REQUIRE(drawnKinds(recorder) == std::vector<P::Kind>{P::kXline});
    CHECK(recorder.primitives()[0].points == std::vector<OdGePoint3d>{{0, 0, 0}, {0, 1, 0}});

    // A solid's corners go 1, 2, 4, 3 around; filled while the fill mode is on.
    draw(0xA2);
    std::vector<OdGiRecordedPrimitive> solids = inWorld(recorder, P::kPolygon);
    REQUIRE(solids.size() == 1);
    // The file lists the corners as (0,0), (4,0), (0,3), (4,3). Taken in that order the outline
    // would cross itself, so the last two change places.
    CHECK(solids[0].points == std::vector<OdGePoint3d>{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
    CHECK(solids[0].traits.fillType == kOdGiFillAlways);
    d.setHeader("FILLMODE", OdResBuf::newRb(70, OdInt16(0)));
    draw(0xA2);
    solids = inWorld(recorder, P::kPolyline);
    REQUIRE(solids.size() == 1);
    // The header change takes effect on the next draw of the same entity. The four corners are
    // followed by the first one again, which makes five points and closes the outline.
    CHECK(solids[0].points.size() == 5);
    CHECK(solids[0].points.front() == solids[0].points.back());

    // The first edge of the face is hidden: three edges are drawn.
    draw(0xA3);
    const std::vector<OdGiRecordedPrimitive> edges = inWorld(recorder, P::kPolyline);
    REQUIRE(edges.size() == 3);
    // Group 70 is 1, which hides the edge from corner 1 to corner 2, so the first edge drawn runs
    // from corner 2 to corner 3.
    CHECK(edges[0].points == std::vector<OdGePoint3d>{{1, 0, 0}, {1, 1, 1}});

    // A leader: its path, and a filled arrow (metric-less default size)
    // whose tip is the first vertex.
    draw(0xA4);
    const std::vector<OdGiRecordedPrimitive> path = inWorld(recorder, P::kPolyline);
    REQUIRE(path.size() == 1);
    CHECK(path[0].points.size() == 3);
    const std::vector<OdGiRecordedPrimitive> arrow = inWorld(recorder, P::kPolygon);
    REQUIRE(arrow.size() == 1);
    CHECK(arrow[0].points[0] == OdGePoint3d(0, 0, 0));
    // The arrow lies back along the first segment, from its tip at (0, 0) towards (10, 0), so its
    // length shows directly as the x of its next corner.
    CHECK(arrow[0].points[1].x == doctest::Approx(0.18));
    CHECK(arrow[0].traits.fillType == kOdGiFillAlways);

    // An image's frame: 20 x 10 pixels of half a unit from (1, 1).
    draw(0xA5);
    const std::vector<OdGiRecordedPrimitive> frame = inWorld(recorder, P::kPolyline);
    REQUIRE(frame.size() == 1);
    // 20 pixels of 0.5 are 10 units wide and 10 pixels of 0.5 are 5 high, so from (1, 1) the frame
    // spans x 1 to 11 and y 1 to 6. It starts at the upper left and returns there.
    CHECK(frame[0].points == std::vector<OdGePoint3d>{{1, 6, 0}, {11, 6, 0}, {11, 1, 0}, {1, 1, 0}, {1, 6, 0}});

    draw(0xA6);
    // An entity type that the reader does not know still opens as an entity, but it adds nothing
    // to the recording.
    CHECK(recorder.primitives().empty());

    draw(0xA7);
    const std::vector<OdGiRecordedPrimitive> ole = inWorld(recorder, P::kPolyline);
    REQUIRE(ole.size() == 1);
    // The file holds two opposite corners, (0, 4) and (3, 0); the frame is the rectangle between
    // them, closed at its first corner.
    CHECK(ole[0].points == std::vector<OdGePoint3d>{{0, 4, 0}, {3, 4, 0}, {3, 0, 0}, {0, 0, 0}, {0, 4, 0}});
}

TEST_CASE("points take the drawing's point style and size, relative sizes from the view")
{
    Drawing d(drawing("AC1032", "0|POINT\n5|B0\n100|AcDbEntity\n8|0\n100|AcDbPoint\n10|5\n20|5\n30|0"));
    const OdDbEntityPtr point = d.entity(0xB0);
    struct Row
    {
        int mode;
        double size;
        std::vector<P::Kind> kinds;
        // The cross and the x reach the full size from the point, while the tick, the circle and
        // the square go half of it. So size 4 gives 4 for mode 2 but 2 for mode 4.
        double reach; // how far the figure reaches from the point (as ezdxf draws it)
    };
    // Modes add a frame to a figure: 35 is 32 for the circle plus 3 for the x, and 66 is 64 for
    // the square plus 2 for the cross. At 10 pixels a unit the 800 pixels are 80 units, so size 0
    // gives 5 % or 4 units and -10 gives 8.
    const Row rows[] = {
        {0, 2, {P::kPolyline}, 0},                               // a dot
        {1, 2, {}, 0},                                           // nothing
        {2, 4, {P::kPolyline, P::kPolyline}, 4},                 // a cross
        {4, 4, {P::kPolyline}, 2},                               // a tick up
        {35, 2, {P::kPolyline, P::kPolyline, P::kCircle}, 2},    // an x over a circle
        {66, 2, {P::kPolyline, P::kPolyline, P::kPolyline}, 2},  // a cross over a square
        {3, 0, {P::kPolyline, P::kPolyline}, 4},                 // 5 % of a view 800 pixels high, 10 a unit
        {3, -10, {P::kPolyline, P::kPolyline}, 8},               // 10 % of it
    };
    for (const Row& row : rows) {
        CAPTURE(row.mode);
        CAPTURE(row.size);
        d.setHeader("PDMODE", OdResBuf::newRb(70, OdInt16(row.mode)));
        d.setHeader("PDSIZE", OdResBuf::newRb(40, row.size));
        OdGiRecorder recorder;
        // Ten pixels per unit in both directions; needed by the rows whose size is zero or
        // negative.
        recorder.setPixelArea(OdGePoint2d(10, 10));
        recorder.draw(point.get());
        CHECK(drawnKinds(recorder) == row.kinds);
        // A relative size can be resolved only against a view, so such points are drawn in the
        // viewport pass. Modes 0 and 1 have no figure to scale and do without it even at a
        // relative size.
        CHECK(recorder.viewportDrawCalled() == (row.size <= 0 && row.mode != 0 && row.mode != 1));
        double reach = 0.0;
        // Measures the larger of the x and y distances from (5, 5) over the polylines; circles are
        // checked by their kind alone. The dot is a polyline that stays on the point, so it gives
        // 0.
        for (const OdGiRecordedPrimitive& p : inWorld(recorder, P::kPolyline))
            for (const OdGePoint3d& q : p.points)
                reach = std::max(reach, std::max(std::fabs(q.x - 5), std::fabs(q.y - 5)));
        CHECK(reach == doctest::Approx(row.reach));
    }
}

TEST_CASE("ellipses draw as elliptical arcs; broken ones draw nothing")
{
    OdDbEllipse ellipse;
    // Centre (1, 2), major axis 10 along x and ratio 0.5, hence a minor radius of 5. Parameter
    // pi/2 lies at (1, 2 + 5) and pi at (1 - 10, 2), the two end points checked below.
    ellipse.set({1, 2, 0}, {0, 0, 1}, {10, 0, 0}, 0.5, kPi / 2, kPi);
    OdGiRecorder recorder;
    recorder.draw(&ellipse);
    REQUIRE(recorder.primitives().size() == 1);
    const OdGeEllipArc3d& arc = *recorder.primitives()[0].ellipArc;
    CHECK(arc.majorRadius() == doctest::Approx(10));
    CHECK(arc.minorRadius() == doctest::Approx(5));
    CHECK(near(arc.evalPoint(arc.startAng()), {1, 7, 0}));
    CHECK(near(arc.evalPoint(arc.endAng()), {-9, 2, 0}));

    // Equal parameters make the whole ellipse.
    ellipse.set({0, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5, 0.0, 0.0);
    recorder.clear();
    recorder.draw(&ellipse);
    REQUIRE(recorder.primitives().size() == 1);
    CHECK(recorder.primitives()[0].ellipArc->endAng() - recorder.primitives()[0].ellipArc->startAng() ==
          doctest::Approx(2 * kPi));

    // The major axis has no defined length, so neither radius can be worked out and the entity is
    // left out altogether.
    ellipse.set({0, 0, 0}, {0, 0, 1}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}, 0.5);
    recorder.clear();
    recorder.draw(&ellipse);
    CHECK(recorder.primitives().empty());
}

TEST_CASE("polylines with widths draw filled outlines, mitred at their joins; outlines without fill mode")
{
    // Three polylines for the sections below: a closed square of constant width 1, a segment that
    // widens from 0 to 2, and a half circle of width 1. doctest runs the test case anew for each
    // section, so every one reads a fresh drawing and the FILLMODE change of the last one cannot
    // leak into another.
    Drawing d(drawing("AC1032", R"(0|LWPOLYLINE
5|C0
100|AcDbEntity
8|0
100|AcDbPolyline
90|4
70|1
43|1
10|0
20|0
10|10
20|0
10|10
20|10
10|0
20|10
0|LWPOLYLINE
5|C1
100|AcDbEntity
8|0
100|AcDbPolyline
90|2
70|0
10|0
20|0
40|0
41|2
10|10
20|0
0|LWPOLYLINE
5|C2
100|AcDbEntity
8|0
100|AcDbPolyline
90|2
70|0
10|0
20|0
40|1
41|1
42|1
10|10
20|0)"));
    OdGiRecorder recorder;
    SUBCASE("a closed square of constant width: four quadrilaterals that meet at the corners")
    {
        recorder.draw(d.entity(0xC0).get());
        const std::vector<OdGiRecordedPrimitive> sides = inWorld(recorder, P::kPolygon);
        REQUIRE(sides.size() == 4);
        CHECK(sides[0].traits.fillType == kOdGiFillAlways);
        // Half the width is 0.5. At a right-angled corner the mitre moves the join by 0.5 in both
        // x and y, so the inner edge runs from (0.5, 0.5) to (9.5, 0.5) and the outer one comes
        // back from (10.5, -0.5) to (-0.5, -0.5).
        const std::vector<OdGePoint3d> first{{0.5, 0.5, 0}, {9.5, 0.5, 0}, {10.5, -0.5, 0}, {-0.5, -0.5, 0}};
        REQUIRE(sides[0].points.size() == 4);
        for (size_t i = 0; i < 4; ++i)
            CHECK(near(sides[0].points[i], first[i]));
        // The second side begins where the inner edge of the first one ends, so neighbours share
        // the mitre line with neither gap nor overlap.
        CHECK(near(sides[1].points[0], {9.5, 0.5, 0}));
    }
    SUBCASE("a width growing from nothing")
    {
        recorder.draw(d.entity(0xC1).get());
        const std::vector<OdGiRecordedPrimitive> side = inWorld(recorder, P::kPolygon);
        REQUIRE(side.size() == 1);
        REQUIRE(side[0].points.size() == 4);
        // The end width of 2 puts the corners one unit to either side of (10, 0). The start width
        // is 0, yet the outline still has four points, two of them at the start.
        CHECK(near(side[0].points[1], {10, 1, 0}));
        CHECK(near(side[0].points[2], {10, -1, 0}));
    }
    SUBCASE("a bulged segment of width 1: a half ring between radii 4.5 and 5.5")
    {
        recorder.draw(d.entity(0xC2).get());
        const std::vector<OdGiRecordedPrimitive> ring = inWorld(recorder, P::kPolygon);
        REQUIRE(ring.size() == 1);
        // A bulge of 1 is a half circle: over a chord of 10 its radius is 5 and its centre (5, 0).
        // Half the width to either side gives 4.5 and 5.5, and no outline point may lie between
        // the two.
        for (const OdGePoint3d& q : ring[0].points) {
            const double r = q.distanceTo({5, 0, 0});
            CHECK((r == doctest::Approx(4.5) || r == doctest::Approx(5.5)));
            CHECK(q.y <= 1e-9); // a bulge of 1 from left to right runs below the chord
        }
    }
    SUBCASE("without fill mode each wide segment is its closed outline")
    {
        d.setHeader("FILLMODE", OdResBuf::newRb(70, OdInt16(0)));
        recorder.draw(d.entity(0xC0).get());
        CHECK(inWorld(recorder, P::kPolygon).empty());
        const std::vector<OdGiRecordedPrimitive> outlines = inWorld(recorder, P::kPolyline);
        REQUIRE(outlines.size() == 4);
        // Each outline repeats its first point at the end, since a polyline, unlike a polygon,
        // does not close by itself.
        CHECK(outlines[0].points.front() == outlines[0].points.back());
    }
}

TEST_CASE("polylines of vertices: 2D with bulges in their plane, 3D through their points, meshes as wires")
{
    Drawing d(drawing("AC1032", R"(0|POLYLINE
5|D0
100|AcDbEntity
8|0
100|AcDb2dPolyline
66|1
10|0
20|0
30|3
70|0
0|VERTEX
5|D1
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDb2dVertex
10|0
20|0
30|0
42|1
0|VERTEX
5|D2
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDb2dVertex
10|10
20|0
30|0
0|SEQEND
5|D3
100|AcDbEntity
8|0
0|POLYLINE
5|E0
100|AcDbEntity
8|0
100|AcDb3dPolyline
66|1
10|0
20|0
30|0
70|9
0|VERTEX
5|E1
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDb3dPolylineVertex
10|0
20|0
30|0
70|32
0|VERTEX
5|E2
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDb3dPolylineVertex
10|1
20|1
30|1
70|32
0|VERTEX
5|E3
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDb3dPolylineVertex
10|2
20|0
30|2
70|32
0|SEQEND
5|E4
100|AcDbEntity
8|0
0|POLYLINE
5|F0
100|AcDbEntity
8|0
100|AcDbPolyFaceMesh
66|1
10|0
20|0
30|0
70|64
71|4
72|1
0|VERTEX
5|F1
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDbPolyFaceMeshVertex
10|0
20|0
30|0
70|192
0|VERTEX
5|F2
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDbPolyFaceMeshVertex
10|1
20|0
30|0
70|192
0|VERTEX
5|F3
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDbPolyFaceMeshVertex
10|1
20|1
30|0
70|192
0|VERTEX
5|F4
100|AcDbEntity
8|0
100|AcDbVertex
100|AcDbPolyFaceMeshVertex
10|0
20|1
30|0
70|192
0|VERTEX
5|F5
100|AcDbEntity
8|0
100|AcDbFaceRecord
10|0
20|0
30|0
70|128
71|1
72|2
73|3
74|-4
0|SEQEND
5|F6
100|AcDbEntity
8|0)"));
    OdGiRecorder recorder;
    recorder.draw(d.entity(0xD0).get());
    const std::vector<OdGiRecordedPrimitive> arcs = inWorld(recorder, P::kCircularArc);
    REQUIRE(arcs.size() == 1);
    // The bulge of 1 between (0, 0) and (10, 0) makes a half circle of radius 5 about (5, 0). The
    // z of 3 comes from group 30 of the polyline, as its vertices give 0.
    CHECK(near(arcs[0].points[0], {5, 0, 3})); // the centre, at the elevation
    CHECK(arcs[0].radius == doctest::Approx(5));
    CHECK(arcs[0].sweep == doctest::Approx(kPi));

    recorder.clear();
    recorder.draw(d.entity(0xE0).get());
    const std::vector<OdGiRecordedPrimitive> wire = inWorld(recorder, P::kPolyline);
    REQUIRE(wire.size() == 1);
    // The flags 9 are 8 for a 3D polyline plus 1 for closed, so the path ends at its first vertex
    // again. It goes through the points at their own heights.
    CHECK(wire[0].points == std::vector<OdGePoint3d>{{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {0, 0, 0}});

    // The face's edge from its fourth vertex (negative) is hidden.
    recorder.clear();
    recorder.draw(d.entity(0xF0).get());
    const std::vector<OdGiRecordedPrimitive> faces = inWorld(recorder, P::kPolyline);
    // The face record names vertices 1, 2, 3 and -4. Four edges less the hidden one from vertex 4
    // to vertex 1 leave three, and the last of them runs from vertex 3 to vertex 4.
    REQUIRE(faces.size() == 3);
    CHECK(faces[2].points == std::vector<OdGePoint3d>{{1, 1, 0}, {0, 1, 0}});
}

TEST_CASE("splines draw as NURBS curves: through their fit points, by their control points, or not at all")
{
    // Both splines store fit points and no control points or knots, so the curve has to be
    // computed before it can be drawn. The second one also gives a start tangent of (0, 1) and an
    // end tangent of (1, 0).
    Drawing d(drawing("AC1032", R"(0|SPLINE
5|100
100|AcDbEntity
8|0
100|AcDbSpline
70|8
71|3
72|0
73|0
74|4
11|0
21|0
31|0
11|10
21|10
31|0
11|20
21|0
31|0
11|30
21|10
31|0
0|SPLINE
5|101
100|AcDbEntity
8|0
100|AcDbSpline
70|8
71|3
72|0
73|0
74|3
12|0
22|1
32|0
13|1
23|0
33|0
11|0
21|0
31|0
11|5
21|5
31|0
11|10
21|0
31|0)"));
    OdGiRecorder recorder;
    // The curve passes through each fit point at its chord-length parameter.
    recorder.draw(d.entity(0x100).get());
    REQUIRE(drawnKinds(recorder) == std::vector<P::Kind>{P::kNurbs});
    const OdGeNurbCurve3d& curve = *recorder.primitives()[0].nurbs;
    REQUIRE(curve.isValid());
    CHECK(curve.degree() == 3);
    const double chord = std::sqrt(200.0);
    const OdGePoint3d fit[] = {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}};
    // Neighbouring fit points are sqrt(200) apart throughout, so the chord-length parameters are
    // 0, 1/3, 2/3 and 1 from the start. The formula relies on a parameter range of length 1.
    for (int i = 0; i < 4; ++i)
        CHECK(near(curve.evalPoint(curve.startParam() + i * chord / (3 * chord)), fit[i], 1e-9));

    // Tangents given: the curve leaves along the first and arrives along
    // the second.
    recorder.clear();
    recorder.draw(d.entity(0x101).get());
    REQUIRE(drawnKinds(recorder) == std::vector<P::Kind>{P::kNurbs});
    const OdGeNurbCurve3d& tangent = *recorder.primitives()[0].nurbs;
    // Three fit points and two tangents are five conditions, met by five control points, so
    // indices 3 and 4 are the last two. The first and last legs of the control polygon give the
    // end tangents of the curve.
    const OdGeVector3d leaving = tangent.controlPoints()[1] - tangent.controlPoints()[0];
    const OdGeVector3d arriving = tangent.controlPoints()[4] - tangent.controlPoints()[3];
    CHECK(sameDirection(leaving, {0, 1, 0}));
    CHECK(sameDirection(arriving, {1, 0, 0}));

    // A spline made here by its control points keeps them.
    OdArray<OdGePoint3d> control;
    // The fit points from above serve as plain control points here. The curve need not pass
    // through the inner two, so the comparison is with the stored control points and not with
    // points on the curve.
    for (const OdGePoint3d& p : fit)
        control.append(p);
    const OdDbSplineImplPtr made = OdDbSplineImpl::createByControlPoints(control, 3);
    recorder.clear();
    recorder.draw(made.get());
    REQUIRE(drawnKinds(recorder) == std::vector<P::Kind>{P::kNurbs});
    CHECK(recorder.primitives()[0].nurbs->controlPoints() == control);
    // The last sample is the end of the curve, which falls on the last control point.
    CHECK(near(made->samplePoints(4).back(), {30, 10, 0}));
}

TEST_CASE("text takes its alignment, rotation and mirroring; attributes show by the attribute mode")
{
    CellMeasure cells;
    OdGiRecorder recorder;
    struct Row
    {
        OdInt16 horizontal, vertical;
        double rotation;
        OdGePoint3d position;
    };
    // "ABCD" of height 2 at the alignment point (10, 0): 8 long, 2 high,
    // its descent a quarter of its height (the test's measure).
    const Row rows[] = {
        {1, 0, 0, {6, 0, 0}},        // centre
        {2, 0, 0, {2, 0, 0}},        // right
        {4, 0, 0, {6, -1, 0}},       // middle
        {0, 3, 0, {10, -2, 0}},      // top left
        {0, 1, 0, {10, 0.5, 0}},     // bottom left: above the descent
        {1, 0, kPi / 2, {10, -4, 0}}, // centre, turned a quarter
    };
    for (const Row& row : rows) {
        CAPTURE(row.horizontal);
        CAPTURE(row.vertical);
        OdDbText text;
        text.setTextString(OdString("ABCD"));
        text.setHeight(2);
        text.setPosition({0, 0, 0});
        // Each row has a mode other than plain left and baseline, so this point governs and the
        // position set above must have no effect on the result.
        text.setAlignmentPoint({10, 0, 0});
        text.setHorizontalMode(row.horizontal);
        text.setVerticalMode(row.vertical);
        text.setRotation(row.rotation);
        recorder.clear();
        recorder.draw(&text);
        OdGePoint3d position;
        const OdGiRecordedText& drawn = onlyText(recorder, &position);
        CHECK(near(position, row.position));
        CHECK(drawn.text == "ABCD");
        CHECK(drawn.style.textSize() == doctest::Approx(2));
        CHECK(sameDirection(drawn.direction, {std::cos(row.rotation), std::sin(row.rotation), 0}));
    }

    // Two texts stretched between (0, 0) and (16, 0) in the two ways, one backwards text, and two
    // attribute definitions of which the second is flagged invisible.
    Drawing d(drawing("AC1032", R"(0|TEXT
5|110
100|AcDbEntity
8|0
100|AcDbText
10|0
20|0
30|0
40|1
1|ABCD
72|3
11|16
21|0
31|0
100|AcDbText
0|TEXT
5|111
100|AcDbEntity
8|0
100|AcDbText
10|0
20|0
30|0
40|1
1|ABCD
72|5
11|16
21|0
31|0
100|AcDbText
0|TEXT
5|112
100|AcDbEntity
8|0
100|AcDbText
10|3
20|0
30|0
40|1
1|AB
71|2
100|AcDbText
0|ATTDEF
5|113
100|AcDbEntity
8|0
100|AcDbText
10|0
20|0
30|0
40|1
1|value
100|AcDbAttributeDefinition
3|Prompt
2|TAG
70|0
0|ATTDEF
5|114
100|AcDbEntity
8|0
100|AcDbText
10|0
20|0
30|0
40|1
1|value
100|AcDbAttributeDefinition
3|Prompt
2|HIDDEN
70|1)"));
    const auto draw = [&](OdUInt64 handle) {
        recorder.clear();
        recorder.draw(d.entity(handle).get());
    };
    // Aligned between its two points: the height grows with the width;
    // fit: the width factor does.
    draw(0x110);
    // "ABCD" of height 1 is 4 long and has 16 to fill, a factor of 4. Aligned text puts that
    // factor into the height, fitted text into the width factor while its height stays 1.
    CHECK(onlyText(recorder).style.textSize() == doctest::Approx(4));
    draw(0x111);
    CHECK(onlyText(recorder).style.textSize() == doctest::Approx(1));
    CHECK(onlyText(recorder).style.xScale() == doctest::Approx(4));
    // Backwards: mirrored in x (both the direction and the normal turned).
    draw(0x112);
    const std::vector<OdGiRecordedPrimitive> mirrored = inWorld(recorder, P::kText);
    REQUIRE(mirrored.size() == 1);
    CHECK(sameDirection(mirrored[0].text->direction, {-1, 0, 0}));
    CHECK(sameDirection(mirrored[0].normal, {0, 0, -1}));
    // A definition shows its tag; an invisible one only in the mode that
    // shows all.
    draw(0x113);
    CHECK(onlyText(recorder).text == "TAG");
    draw(0x114);
    CHECK(recorder.primitives().empty());
    // The header is changed in the open drawing and the same definition is drawn again, so the
    // difference comes from the mode alone.
    d.setHeader("ATTMODE", OdResBuf::newRb(70, OdInt16(2)));
    draw(0x114);
    CHECK(onlyText(recorder).text == "HIDDEN");
}

TEST_CASE("multiline text: paragraphs, wrapping at its width, its attachment, colours and stacked fractions")
{
    CellMeasure cells;
    OdGiRecorder recorder;
    // Clears, draws and returns the text pieces in world coordinates, so it can be called again
    // after each change to the same object.
    const auto texts = [&](OdDbMText& mtext) {
        recorder.clear();
        recorder.draw(&mtext);
        return inWorld(recorder, P::kText);
    };
    OdDbMText mtext;
    mtext.setLocation({20, 20, 0});
    mtext.setTextHeight(2.5);
    mtext.setContents(OdString("Line one\\PLine two"));
    std::vector<OdGiRecordedPrimitive> lines = texts(mtext);
    REQUIRE(lines.size() == 4); // each word with its space
    // With the text hung from its top left, the first baseline is one text height below the point:
    // 20 - 2.5 = 17.5. The third piece opens the second line, 5/3 of the height further down,
    // which is about 4.17.
    CHECK(near(lines[0].points[0], {20, 17.5, 0}));
    CHECK(near(lines[2].points[0], {20, 17.5 - 2.5 * 5.0 / 3.0, 0}));

    // Middle centre: the block's middle at the point, each line centred.
    mtext.setAttachment(5);
    mtext.setContents(OdString("AB\\PABCD"));
    lines = texts(mtext);
    REQUIRE(lines.size() == 2);
    // The block is one height plus one line step tall, 2.5 + 4.17 = 6.67, and half of that is
    // 3.33. Centring lifts both baselines by this much from where a top attachment would put them.
    const double middle = (2.5 + 2.5 * 5.0 / 3.0) / 2.0;
    // At 2.5 a character "AB" is 5 wide and starts 2.5 left of the point; "ABCD" on the next line
    // is 10 wide and starts 5 left of it.
    CHECK(near(lines[0].points[0], {20 - 2.5, 20 - 2.5 + middle, 0}));
    CHECK(near(lines[1].points[0], {20 - 5, 20 - 2.5 - 2.5 * 5.0 / 3.0 + middle, 0}));

    // Words wrap at the width: "aa bb" fits 5, "cc" goes on.
    mtext.setAttachment(1);
    mtext.setTextHeight(1);
    mtext.setWidth(5);
    mtext.setContents(OdString("aa bb cc"));
    lines = texts(mtext);
    // One piece per word. "aa bb" fills exactly five cells, so a line that just reaches the width
    // still fits, while "cc" would need eight and moves down to the left edge.
    REQUIRE(lines.size() == 3);
    CHECK(lines[1].points[0].y == doctest::Approx(lines[0].points[0].y));
    CHECK(lines[2].points[0].x == doctest::Approx(20));
    CHECK(lines[2].points[0].y < lines[0].points[0].y);

    // A colour for a group, a height relative to the text's, a fraction.
    mtext.setWidth(0);
    // The braces limit the colour and the height to "red". The height code 2x doubles the text
    // height of 1.
    mtext.setContents(OdString("{\\C1;\\H2x;red} \\S1/2;"));
    recorder.clear();
    recorder.draw(&mtext);
    lines = inWorld(recorder, P::kText);
    // "red", the space after the group, and the two halves of the fraction. The space lies outside
    // the braces and is therefore back to the colour by layer.
    REQUIRE(lines.size() == 4);
    CHECK(lines[0].text->text == "red");
    CHECK(lines[0].traits.color == OdCmEntityColor::byACI(1));
    CHECK(lines[0].text->style.textSize() == doctest::Approx(2));
    CHECK(lines[1].traits.color == OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer));
    CHECK(lines[2].text->text == "1");
    CHECK(lines[3].text->text == "2");
    CHECK(lines[2].points[0].y > lines[3].points[0].y);
    CHECK(inWorld(recorder, P::kPolyline).size() == 1); // the fraction's bar

    // Text beyond the bound is cut, not drawn to its end.
    mtext.setContents(OdString(QString(1000000, QLatin1Char('x'))));
    // The exact limit is left open; the text must be shortened, but ten thousand characters still
    // have to come through.
    lines = texts(mtext);
    REQUIRE(lines.size() == 1);
    CHECK(lines[0].text->text.size() < 1000000);
    CHECK(lines[0].text->text.size() >= 10000);
}

namespace entitydraws {
OdDbHatch::Loop squareLoop(double from, double to)
{
    // Corners run counterclockwise from the lower left, and the first is not repeated, so the loop
    // counts as closed without it. squareLoop(3, 7) is a square of side 4.
    OdDbHatch::Loop loop;
    loop.type = OdDbHatch::kPolyline;
    for (const OdGePoint2d& p : {OdGePoint2d(from, from), OdGePoint2d(to, from), OdGePoint2d(to, to),
                                 OdGePoint2d(from, to)})
        loop.vertices.append(p);
    return loop;
}

// The one outline a loop makes.
OdHatchLoopPoints outlineOf(const OdDbHatch::Loop& loop)
{
    // A loop can give several outlines when its edges form separate chains, so this helper ends
    // the test unless there is exactly one.
    const std::vector<OdHatchLoopPoints> outlines = odHatchLoopOutlines(loop);
    REQUIRE(outlines.size() == 1);
    return outlines.front();
}

OdHatchPattern horizontalLines(double spacing, std::initializer_list<double> dashes = {})
{
    // The offset is the step from one line to the next, so spacing 1 repeats the line at y = 0, 1,
    // 2 and so on. Positive dashes are drawn and negative ones are gaps; with none the line is
    // unbroken.
    OdDbHatch::PatternLine line;
    line.offset = OdGePoint2d(0, spacing);
    for (double d : dashes)
        line.dashes.append(d);
    OdHatchPattern pattern;
    pattern.append(line);
    return pattern;
}
} // namespace entitydraws

TEST_CASE("hatch lines are clipped to the loops by the even-odd rule, dashed, and refused when too many")
{
    const std::vector<OdHatchLoopPoints> square{outlineOf(squareLoop(0, 10))};
    std::vector<std::pair<OdGePoint2d, OdGePoint2d>> segments;
    // Returning true asks the clipper to go on, so in these calls the limits are what can stop the
    // work early.
    const auto collect = [&](const OdGePoint2d& a, const OdGePoint2d& b) {
        segments.emplace_back(a, b);
        return true;
    };
    OdHatchLineStats stats;
    // Counts the lines at y = 0 to 10 before clipping, both edges included, which is 11. Clipping
    // then leaves 10 segments.
    CHECK(odHatchLineCount(square, horizontalLines(1)) == 11);
    REQUIRE(odHatchClipLines(square, horizontalLines(1), 100, 1000, collect, &stats));
    REQUIRE(segments.size() == 10); // the line on the top edge leaves nothing inside
    for (const auto& s : segments) {
        CHECK(std::fabs(s.second.x - s.first.x) == doctest::Approx(10));
        CHECK(s.first.y == s.second.y);
    }

    // An island splits the lines that cross it.
    segments.clear();
    const std::vector<OdHatchLoopPoints> island{outlineOf(squareLoop(0, 10)),
                                                outlineOf(squareLoop(3, 7))};
    REQUIRE(odHatchClipLines(island, horizontalLines(1), 100, 1000, collect));
    // The lines at y = 3, 4, 5 and 6 meet the inner square and fall into two pieces, one more
    // segment each. The line at y = 7 lies on its top edge and stays whole.
    CHECK(segments.size() == 10 + 4);

    // Dashes of 1 and gaps of 1 from the line's origin.
    segments.clear();
    REQUIRE(odHatchClipLines(square, horizontalLines(5, {1, -1}), 100, 1000, collect));
    // Spacing 5 leaves lines at y = 0 and y = 5, the one at 10 being the top edge. A dash and a
    // gap take 2 units, so 10 units hold five dashes, the second from 2 to 3.
    REQUIRE(segments.size() == 10); // two lines, five dashes each
    CHECK(segments[1].first.x == doctest::Approx(2));
    CHECK(segments[1].second.x == doctest::Approx(3));

    // A pattern of 10^9 lines is refused whole; one of no spacing is no
    // pattern; the segment limit stops the work.
    segments.clear();
    CHECK(odHatchLineCount(square, horizontalLines(1e-8)) > 100000000);
    // The line count is checked against the limit of 100000 before clipping starts, so the
    // callback is not called even once.
    CHECK_FALSE(odHatchClipLines(square, horizontalLines(1e-8), 100000, 1000000, collect));
    CHECK(segments.empty());
    // A spacing of zero would put endless lines in one place, so the family is skipped and
    // reported in the statistics.
    CHECK(odHatchLineCount(square, horizontalLines(0), &stats) == 0);
    CHECK(stats.skippedFamilies == 1);
    // The limit of 3 segments is different from the line limit: the call still succeeds, keeps the
    // segments found so far, and tells of the cut through stopped.
    REQUIRE(odHatchClipLines(square, horizontalLines(1), 100, 3, collect, &stats));
    CHECK(segments.size() == 3);
    CHECK(stats.stopped);

    // The hatch styles: normal fills both, ignore the outer loop alone.
    CHECK(odHatchLoopsByStyle(island, 0) == std::vector<int>{0, 1});
    CHECK(odHatchLoopsByStyle(island, 2) == std::vector<int>{0});
}

TEST_CASE("hatches draw solid fills as shells, patterns as lines, patterns too dense for their lines filled")
{
    OdDbHatch hatch;
    hatch.appendLoop(squareLoop(0, 10));
    hatch.appendLoop(squareLoop(3, 7));
    OdGiRecorder recorder;
    recorder.draw(&hatch);
    std::vector<OdGiRecordedPrimitive> shells = inWorld(recorder, P::kShell);
    REQUIRE(shells.size() == 1);
    CHECK(shells[0].traits.fillType == kOdGiFillAlways);
    // A face list gives a corner count and then that many indices. The negative count makes the
    // second square, corners 4 to 7, a hole in the face before it.
    CHECK(shells[0].faces == std::vector<OdInt32>{4, 0, 1, 2, 3, -4, 4, 5, 6, 7});

    hatch.setPattern(OdDbHatch::kUserDefined, OdString("_USER"));
    hatch.setRawPattern(horizontalLines(1));
    recorder.clear();
    recorder.draw(&hatch);
    CHECK(inWorld(recorder, P::kShell).empty());
    // The same pattern and squares as in the clipping test, hence 10 lines plus 4 more where the
    // inner square splits them.
    CHECK(inWorld(recorder, P::kPolyline).size() == 14);

    // Lines closer than MAXHATCHDENSITY allows are ink all over: the loops
    // are filled as a solid hatch's.
    hatch.setRawPattern(horizontalLines(1e-8));
    recorder.clear();
    recorder.draw(&hatch);
    CHECK(inWorld(recorder, P::kPolyline).empty());
    shells = inWorld(recorder, P::kShell);
    REQUIRE(shells.size() == 1);
    CHECK(shells[0].traits.fillType == kOdGiFillAlways);
    CHECK(shells[0].faces == std::vector<OdInt32>{4, 0, 1, 2, 3, -4, 4, 5, 6, 7});
}

TEST_CASE("a patterned hatch that holds only its lines, as a file gives them, follows a new scale and angle")
{
    // Lines at 45 degrees, 2 apart, dashed 1 and -0.5, of scale 1: a named
    // pattern read from a file, without its definition.
    OdDbHatch hatch;
    hatch.appendLoop(squareLoop(0, 10));
    hatch.setPattern(OdDbHatch::kPreDefined, OdString("KRLINES"));
    OdDbHatch::PatternLine line;
    line.angle = 45.0;
    line.base = OdGePoint2d(1, 0);
    line.offset = OdGePoint2d(0, 2);
    line.dashes.append(1.0);
    line.dashes.append(-0.5);
    OdHatchPattern lines;
    lines.append(line);
    // The pattern is set first and its lines after it. With no definition to scale from, later
    // changes have to be worked out from these lines and the scale and angle they belong to.
    hatch.setRawPattern(lines);

    hatch.setPatternScale(2.0);
    CHECK(hatch.patternScale() == 2.0);
    REQUIRE(hatch.patternLines().size() == 1);
    // Scale acts on lengths: the base goes from 1 to 2, the offset from 2 to 4 and the dashes from
    // 1 and -0.5 to 2 and -1. The gap keeps its sign and the line angle is untouched.
    OdDbHatch::PatternLine scaled = hatch.patternLines()[0];
    CHECK(scaled.angle == doctest::Approx(45.0));
    CHECK(scaled.base.x == doctest::Approx(2.0));
    CHECK(scaled.offset.y == doctest::Approx(4.0));
    REQUIRE(scaled.dashes.size() == 2);
    CHECK(scaled.dashes[0] == doctest::Approx(2.0));
    CHECK(scaled.dashes[1] == doctest::Approx(-1.0));

    // A quarter turn more: the lines turn with it, still at scale 2.
    hatch.setPatternAngle(kPi / 2);
    // The hatch angle is in radians and the line angles in degrees, so pi/2 adds 90 to 45. The
    // base (2, 0) turns to (0, 2) and the offset (0, 4) to (-4, 0).
    const OdDbHatch::PatternLine turned = hatch.patternLines()[0];
    CHECK(turned.angle == doctest::Approx(135.0));
    CHECK(turned.base.x == doctest::Approx(0.0).epsilon(1e-9));
    CHECK(turned.base.y == doctest::Approx(2.0));
    // The offset turns with the lines: from straight up to straight left.
    CHECK(turned.offset.x == doctest::Approx(-4.0));
    CHECK(turned.offset.y == doctest::Approx(0.0).epsilon(1e-9));

    // Back to scale 1 and angle 0: the lines as read.
    hatch.setPatternScale(1.0);
    hatch.setPatternAngle(0.0);
    // Coming back gives the first values again, so setting a scale or angle replaces the earlier
    // one instead of piling up on it.
    const OdDbHatch::PatternLine back = hatch.patternLines()[0];
    CHECK(back.angle == doctest::Approx(45.0));
    CHECK(back.base.x == doctest::Approx(1.0));
    CHECK(back.offset.y == doctest::Approx(2.0));
    CHECK(back.dashes[0] == doctest::Approx(1.0));
}

TEST_CASE("dimensions and tables draw their block; without it nothing")
{
    Drawing d(drawing("AC1009", R"(0|DIMENSION
5|120
8|0
2|*D1
10|0
20|0
30|0
70|0
1|
0|DIMENSION
5|121
8|0
2|*D9
10|0
20|0
30|0
70|0
1|)",
                      R"(0|BLOCK
5|130
8|0
2|*D1
70|1
10|0
20|0
30|0
3|*D1
0|LINE
5|131
8|0
10|0
20|0
30|0
11|10
21|0
31|0
0|ENDBLK
5|132
8|0)"));
    OdGiRecorder recorder;
    recorder.draw(d.entity(0x120).get());
    // The dimension has no geometry of its own here: what is drawn is the line inside the block
    // that its group 2 names.
    const std::vector<OdGiRecordedPrimitive> lines = inWorld(recorder, P::kPolyline);
    REQUIRE(lines.size() == 1);
    CHECK(lines[0].points == std::vector<OdGePoint3d>{{0, 0, 0}, {10, 0, 0}});
    recorder.clear();
    // Names *D9, which the drawing does not define, so nothing is recorded and the draw still
    // returns normally.
    recorder.draw(d.entity(0x121).get());
    CHECK(recorder.primitives().empty());

    // A table: its block at its point, turned to its direction.
    Drawing t(drawing("AC1015", R"(0|ACAD_TABLE
5|122
100|AcDbEntity
8|0
100|AcDbBlockReference
2|*T1
10|5
20|5
30|0
100|AcDbTable
11|0
21|1
31|0)",
                      R"(0|BLOCK
5|133
100|AcDbEntity
8|0
100|AcDbBlockBegin
2|*T1
70|1
10|0
20|0
30|0
3|*T1
1|
0|LINE
5|134
100|AcDbEntity
8|0
100|AcDbLine
10|0
20|0
30|0
11|10
21|0
31|0
0|ENDBLK
5|135
100|AcDbEntity
8|0
100|AcDbBlockEnd)"));
    recorder.clear();
    recorder.draw(t.entity(0x122).get());
    const std::vector<OdGiRecordedPrimitive> cells = inWorld(recorder, P::kPolyline);
    REQUIRE(cells.size() == 1);
    // The block's line runs from (0, 0) to (10, 0). The direction (0, 1) turns it to point up, and
    // the insertion point (5, 5) moves its end to (5, 15).
    CHECK(near(cells[0].points[1], {5, 15, 0}));
}

namespace entitydraws {
// Proxy graphics: little-endian commands after a size and a count.
struct ProxyCommands
{
    QByteArray bytes;
    // Kept beside the bytes because the header written by graphics() states how many commands
    // follow.
    int count = 0;
    void i32(OdInt32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    void real(double v)
    {
        quint64 u;
        // The bits are copied into an integer of the same size so that the byte order can be set
        // without changing the value.
        std::memcpy(&u, &v, 8);
        char b[8];
        qToLittleEndian(u, b);
        bytes.append(b, 8);
    }
    void point(const OdGePoint3d& p)
    {
        real(p.x);
        real(p.y);
        real(p.z);
    }
    // A command of that type whose data the function writes.
    template <class F>
    void command(OdInt32 type, F data)
    {
        // The data goes into a separate buffer first, because its size has to be written ahead of
        // it.
        ProxyCommands body;
        data(body);
        // The size includes the 8 bytes of the size and type fields. A polyline of two points has
        // 4 + 2 * 24 = 52 bytes of data and is written as 60.
        i32(8 + body.bytes.size());
        i32(type);
        bytes += body.bytes;
        ++count;
    }
    QByteArray graphics() const
    {
        ProxyCommands all;
        // The size in the header likewise counts the header's own 8 bytes.
        all.i32(8 + bytes.size());
        all.i32(count);
        return all.bytes + bytes;
    }
};
} // namespace entitydraws

TEST_CASE("proxies draw their stored graphics as far as they can be read")
{
    ProxyCommands c;
    c.command(2, [](ProxyCommands& b) { // a circle
        b.point({1, 2, 0});
        b.real(3);
        b.point({0, 0, 1});
    });
    c.command(6, [](ProxyCommands& b) { // a polyline
        b.i32(2);
        b.point({0, 0, 0});
        b.point({5, 5, 0});
    });
    c.command(6, [](ProxyCommands& b) { b.i32(1000000); }); // a count beyond its data
    QByteArray graphics = c.graphics();
    // Wraps the bytes in a proxy entity as hexadecimal text. The length in group 92 is taken from
    // the data passed in, so for the shortened graphics it matches the bytes present while the
    // inner header still promises more.
    const auto proxy = [](const QByteArray& data) {
        return "0|ACAD_PROXY_ENTITY\n5|140\n100|AcDbEntity\n8|0\n100|AcDbProxyEntity\n90|498\n91|500\n92|" +
               QByteArray::number(data.size()) + "\n310|" + data.toHex().toUpper() + "\n93|0\n";
    };
    {
        Drawing d(drawing("AC1032", proxy(graphics)));
        OdGiRecorder recorder;
        recorder.draw(d.entity(0x140).get());
        // The third command claims a million points but holds none, so it is left out, and the two
        // sound ones before it are kept.
        CHECK(drawnKinds(recorder) == std::vector<P::Kind>{P::kCircle, P::kPolyline});
        CHECK(recorder.primitives()[0].radius == 3);
    }
    // Cut in the middle of its second command: the first is drawn.
    graphics.chop(30);
    Drawing cut(drawing("AC1032", proxy(graphics)));
    OdGiRecorder recorder;
    recorder.draw(cut.entity(0x140).get());
    CHECK(drawnKinds(recorder) == std::vector<P::Kind>{P::kCircle});
}

TEST_CASE("bad entities draw what is sound and leave out the rest")
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    OdGiRecorder recorder;
    SUBCASE("a spline of degree 50 over a million knots draws nothing")
    {
        // The count in group 72 says 32767 while a million knots follow. A curve of degree 50 on
        // 51 control points needs just 51 + 50 + 1 = 102, so the data cannot form a valid curve.
        QByteArray spline = "0|SPLINE\n5|150\n100|AcDbEntity\n8|0\n100|AcDbSpline\n70|8\n71|50\n72|32767\n73|51\n74|0\n";
        // Room is set aside at the start, as growing the text step by step through a million lines
        // would copy it over and over.
        spline.reserve(spline.size() + 12 * 1000000 + 51 * 40);
        for (int i = 0; i < 1000000; ++i)
            spline += "40|" + QByteArray::number(i) + '\n';
        for (int i = 0; i < 51; ++i)
            spline += "10|" + QByteArray::number(i) + "\n20|0\n30|0\n";
        Drawing d(drawing("AC1032", spline));
        recorder.draw(d.entity(0x150).get());
        CHECK(recorder.primitives().empty());
    }
    SUBCASE("values that are not finite, and huge ones")
    {
        OdDbText text;
        text.setTextString(OdString("A"));
        text.setHeight(1);
        text.setPosition({nan, 0, 0});
        recorder.draw(&text);
        CHECK(recorder.primitives().empty());

        OdDbPolyline pline;
        pline.addVertexAt(0, {0, 0}, 0, 1, 1);
        // Two of the three segments touch this vertex. The one from (10, 0) to (10, 10) has sound
        // ends and is the single polygon expected.
        pline.addVertexAt(1, {nan, 0}, 0, 1, 1);
        pline.addVertexAt(2, {10, 0}, 0, 1, 1);
        pline.addVertexAt(3, {10, 10}, 0, 1, 1);
        recorder.clear();
        recorder.draw(&pline);
        // The segments touching the broken vertex are left out.
        CHECK(inWorld(recorder, P::kPolygon).size() == 1);

        OdDbHatch hatch;
        OdDbHatch::Loop loop = squareLoop(0, 1e300);
        // One corner is not a number and is dropped; the others are huge but finite and stay, so
        // the shell has three points.
        loop.vertices[2] = OdGePoint2d(nan, nan);
        hatch.appendLoop(loop);
        recorder.clear();
        recorder.draw(&hatch);
        const std::vector<OdGiRecordedPrimitive> shells = inWorld(recorder, P::kShell);
        REQUIRE(shells.size() == 1);
        CHECK(shells[0].points.size() == 3);

        OdDbMText mtext;
        mtext.setLocation({0, 0, 0});
        mtext.setTextHeight(nan);
        mtext.setContents(OdString("x"));
        recorder.clear();
        recorder.draw(&mtext);
        // A height that makes no sense is the drawing's text size.
        CHECK(onlyText(recorder).style.textSize() == doctest::Approx(2.5));
    }
}

TEST_CASE("hatch loops of edges: lines, arcs both ways round, ellipses; gradients as bands of blended colour")
{
    OdDbHatch::Loop loop;
    // This loop is given by edges instead of polyline vertices: the bottom line, a half circle on
    // the right and the top line. The left side is not given and comes from closing the outline.
    loop.type = OdDbHatch::kExternal;
    OdDbHatch::Edge edge;
    edge.type = OdDbHatch::Edge::kLine;
    edge.start = OdGePoint2d(0, 0);
    edge.end = OdGePoint2d(10, 0);
    loop.edges.append(edge);
    OdDbHatch::Edge arc;
    arc.type = OdDbHatch::Edge::kCircularArc;
    // Arc edges keep their centre in start and their angles in degrees. From -90 to 90 the arc
    // leaves (10, 0), passes (15, 5) and ends at (10, 10).
    arc.start = OdGePoint2d(10, 5); // the centre
    arc.radius = 5;
    arc.startAngle = -90;
    arc.endAngle = 90;
    loop.edges.append(arc);
    edge.start = OdGePoint2d(10, 10);
    edge.end = OdGePoint2d(0, 10);
    loop.edges.append(edge);
    const OdHatchLoopPoints points = outlineOf(loop);
    bool reachesRight = false;
    for (const OdGePoint2d& p : points) {
        if (p.x > 10) {
            CHECK(std::hypot(p.x - 10, p.y - 5) == doctest::Approx(5));
        }
        // The rightmost point has to be among the samples, which shows that the arc bulges
        // outwards and was not replaced by its chord.
        reachesRight = reachesRight || (std::fabs(p.x - 15) < 1e-9 && std::fabs(p.y - 5) < 1e-9);
    }
    CHECK(reachesRight);
    CHECK(points.front() == OdGePoint2d(0, 0));

    // A clockwise arc's angles are mirrored: from (1, 0) down to (0, -1).
    OdDbHatch::Loop clockwise;
    arc.start = OdGePoint2d(0, 0);
    arc.radius = 1;
    arc.startAngle = 0;
    arc.endAngle = 90;
    arc.counterClockwise = false;
    clockwise.edges.append(arc);
    edge.start = OdGePoint2d(0, -1);
    edge.end = OdGePoint2d(0, 0);
    clockwise.edges.append(edge);
    const OdHatchLoopPoints cw = outlineOf(clockwise);
    REQUIRE(cw.size() > 3);
    CHECK(std::fabs(cw[1].y) > 0);
    // The first point is the arc's start on the x axis. The next lies below it, so the arc was
    // followed clockwise; taken the other way round it would be above.
    CHECK(cw[1].y < 0);

    // A whole ellipse: its points between its radii.
    OdDbHatch::Loop ring;
    OdDbHatch::Edge ellipse;
    ellipse.type = OdDbHatch::Edge::kEllipticalArc;
    ellipse.start = OdGePoint2d(0, 0);
    // For an ellipse end is the major axis as a vector from the centre, and radius is the ratio of
    // the axes. Radii of 2 and 2 * 0.5 = 1 give the equation x*x/4 + y*y = 1 checked below.
    ellipse.end = OdGePoint2d(2, 0);
    ellipse.radius = 0.5;
    ellipse.startAngle = 0;
    ellipse.endAngle = 360;
    ring.edges.append(ellipse);
    for (const OdGePoint2d& p : outlineOf(ring))
        CHECK(p.x * p.x / 4 + p.y * p.y == doctest::Approx(1));

    // A gradient from red to blue: filled bands, the first reddest.
    OdDbHatch hatch;
    hatch.appendLoop(squareLoop(0, 10));
    hatch.setGradient(OdCmEntityColor(255, 0, 0), OdCmEntityColor(0, 0, 255));
    OdGiRecorder recorder;
    recorder.draw(&hatch);
    const std::vector<OdGiRecordedPrimitive> bands = inWorld(recorder, P::kShell);
    REQUIRE(bands.size() > 8);
    CHECK(bands.front().traits.fillType == kOdGiFillAlways);
    CHECK(bands.front().traits.color.red() > 200);
    CHECK(bands.front().traits.color.blue() < 50);
    CHECK(bands.back().traits.color.blue() > 200);
    // The bands set their own colours while drawing; afterwards the colour by layer must be back,
    // or the next thing drawn would come out in the last band's blue.
    CHECK(recorder.currentTraits().color == OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer));
}

namespace entitydraws {
OdDbHatch::Edge lineEdge(const OdGePoint2d& from, const OdGePoint2d& to)
{
    OdDbHatch::Edge edge;
    edge.type = OdDbHatch::Edge::kLine;
    edge.start = from;
    edge.end = to;
    return edge;
}

OdDbHatch::Edge arcEdge(const OdGePoint2d& center, double radius, double startDegrees, double endDegrees)
{
    OdDbHatch::Edge edge;
    edge.type = OdDbHatch::Edge::kCircularArc;
    // The edge type has no separate centre field in use here: start holds it. The arc's direction
    // is left at the default of the edge.
    edge.start = center;
    edge.radius = radius;
    edge.startAngle = startDegrees;
    edge.endAngle = endDegrees;
    return edge;
}

OdDbHatch::Loop edgeLoop(std::initializer_list<OdDbHatch::Edge> edges)
{
    OdDbHatch::Loop loop;
    loop.type = OdDbHatch::kExternal;
    for (const OdDbHatch::Edge& e : edges)
        loop.edges.append(e);
    return loop;
}

double outlineArea(const OdHatchLoopPoints& points)
{
    // Adds up the cross products of neighbouring corners, with the remainder leading from the last
    // corner to the first. For (0,0), (30,0), (10,35) the sum is 30 * 35 = 1050, so the area is
    // 525. The absolute value at the end makes the direction of the outline irrelevant.
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const OdGePoint2d& a = points[i];
        const OdGePoint2d& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}
} // namespace entitydraws

TEST_CASE("a hatch loop's edges are joined where their ends meet, in any order and either way round: an outline "
          "for each chain that closes, a gap crossed to the next edge, and the hatch drawn over them")
{
    const OdGePoint2d a(0, 0), b(30, 0), c(10, 35);
    const OdGePoint2d p(0, 0), q(10, 0), r(10, 10), s(0, 10);
    const OdGePoint2d i(2, 2), j(4, 2), k(4, 4), l(2, 4);
    struct Case
    {
        const char* what;
        OdDbHatch::Loop loop;
        // One area per expected outline, in the order in which the outlines come back.
        std::vector<double> areas;
    };
    // The triangle has an area of 525 however its edges are listed or turned. In the mixed case
    // the big square's edge comes first, so its 100 stands before the island's 4. The gap case
    // closes to (0,0), (30,0), (30,20), (10,35), (0,20), which has an area of 825.
    const Case cases[] = {
        {"A-B, B-C, C-A", edgeLoop({lineEdge(a, b), lineEdge(b, c), lineEdge(c, a)}), {525}},
        {"A-B, A-C, B-C", edgeLoop({lineEdge(a, b), lineEdge(a, c), lineEdge(b, c)}), {525}},
        {"each edge turned round", edgeLoop({lineEdge(b, a), lineEdge(c, b), lineEdge(a, c)}), {525}},
        {"a square's edges out of order", edgeLoop({lineEdge(p, q), lineEdge(r, s), lineEdge(r, q), lineEdge(s, p)}),
         {100}},
        {"a square and an island, their edges mixed",
         edgeLoop({lineEdge(p, q), lineEdge(i, j), lineEdge(q, r), lineEdge(k, j), lineEdge(r, s), lineEdge(k, l),
                   lineEdge(s, p), lineEdge(l, i)}),
         {100, 4}},
        {"a half disc: its diameter from right to left, then its arc",
         edgeLoop({lineEdge(OdGePoint2d(20, 0), OdGePoint2d(0, 0)), arcEdge(OdGePoint2d(10, 0), 10, 0, 180)}),
         {M_PI * 50}},
        // As other readers do: the chain runs on across the gap, and the
        // last edge's end goes straight back to the first one's start.
        {"a gap after the second edge",
         edgeLoop({lineEdge(a, OdGePoint2d(30, 0)), lineEdge(OdGePoint2d(30, 0), OdGePoint2d(30, 20)),
                   lineEdge(OdGePoint2d(10, 35), OdGePoint2d(0, 20))}),
         {825}},
    };
    for (const Case& t : cases) {
        CAPTURE(t.what);
        const std::vector<OdHatchLoopPoints> outlines = odHatchLoopOutlines(t.loop);
        REQUIRE(outlines.size() == t.areas.size());
        // The half disc is made of chords and falls slightly short of 50 pi, hence the tolerance
        // of half a percent.
        for (size_t n = 0; n < outlines.size(); ++n)
            CHECK(outlineArea(outlines[n]) == doctest::Approx(t.areas[n]).epsilon(0.005));
    }

    // Ends meet within the point tolerance, which grows far from the
    // origin; ends farther apart are two corners of the outline.
    struct Near
    {
        double origin, apart;
        // Three when the two ends at the apex are taken as one point, four when both stay as
        // corners.
        size_t corners;
    };
    // Near the origin a gap of 1e-11 is closed and one of 1e-6 is not. At a million units out 1e-4
    // is still closed, where doubles are coarser, but 1e-2 is not.
    for (const Near& n : {Near{0, 1e-11, 3}, Near{0, 1e-6, 4}, Near{1e6, 1e-4, 3}, Near{1e6, 1e-2, 4}}) {
        CAPTURE(n.origin);
        CAPTURE(n.apart);
        const OdGePoint2d o(n.origin, n.origin);
        const OdGePoint2d a1(o.x, o.y), b1(o.x + 30, o.y), c1(o.x + 10, o.y + 35), c2(c1.x + n.apart, c1.y);
        const std::vector<OdHatchLoopPoints> outlines =
            odHatchLoopOutlines(edgeLoop({lineEdge(a1, b1), lineEdge(a1, c1), lineEdge(b1, c2)}));
        REQUIRE(outlines.size() == 1);
        CHECK(outlines[0].size() == n.corners);
    }

    // Drawn: the solid triangle is one shell of its three corners, the
    // pattern's lines lie inside it; the edges stay as they were given.
    OdDbHatch solid;
    solid.appendLoop(edgeLoop({lineEdge(a, b), lineEdge(a, c), lineEdge(b, c)}));
    OdGiRecorder recorder;
    recorder.draw(&solid);
    const std::vector<OdGiRecordedPrimitive> shells = inWorld(recorder, P::kShell);
    REQUIRE(shells.size() == 1);
    // One face of three corners: the apex, where the ends of two edges meet, appears once.
    CHECK(shells[0].faces == std::vector<OdInt32>{3, 0, 1, 2});
    // Joining works on a copy. The second edge still runs from A to C as it was given, although
    // the outline follows it the other way round.
    REQUIRE(solid.loops()[0].edges.size() == 3);
    CHECK(solid.loops()[0].edges[1].start == a);
    CHECK(solid.loops()[0].edges[1].end == c);

    OdDbHatch lined;
    lined.appendLoop(edgeLoop({lineEdge(a, b), lineEdge(a, c), lineEdge(b, c)}));
    lined.setPattern(OdString("_U"), false);
    lined.setRawPattern(horizontalLines(1));
    OdGiRecorder lines;
    lines.draw(&lined);
    const std::vector<OdGiRecordedPrimitive> segments = inWorld(lines, P::kPolyline);
    CHECK(segments.size() == 35); // y = 0 to 34: the line through the apex leaves nothing inside
    for (const OdGiRecordedPrimitive& segment : segments)
        for (const OdGePoint3d& point : segment.points) {
            // Inside the triangle: above A-B, right of A-C, left of B-C.
            CHECK(point.y >= -1e-9);
            // Cross products of a side with the way to the point: the sign tells on which side of
            // the line the point lies. They grow with the length of the side, so the tolerance is
            // wider than the one for y.
            CHECK((c.x - a.x) * (point.y - a.y) - (c.y - a.y) * (point.x - a.x) <= 1e-6);
            CHECK((c.x - b.x) * (point.y - b.y) - (c.y - b.y) * (point.x - b.x) >= -1e-6);
        }
    // The hatch's own count of its lines has to agree with what was drawn.
    CHECK(lined.numHatchLines() == 35);
}

TEST_CASE("multiple inserts draw a copy of their block per column and row, along the rotated axes")
{
    // The same grid as a MINSERT, and as an INSERT carrying the counts (as
    // some writers store it): 3 columns 10 apart, 2 rows 5 apart, turned 90 degrees.
    for (const char* kind : {"MINSERT", "INSERT"}) {
        CAPTURE(kind);
        Drawing d(drawing("AC1009", "0|" + QByteArray(kind) + R"(
5|120
8|0
2|P
10|100
20|0
30|0
50|90
70|3
71|2
44|10
45|5)",
                          R"(0|BLOCK
5|130
8|0
2|P
70|0
10|0
20|0
30|0
3|P
0|LINE
5|131
8|0
10|0
20|0
30|0
11|1
21|0
31|0
0|ENDBLK
5|132
8|0)"));
        OdGiRecorder recorder;
        recorder.draw(d.entity(0x120).get());
        std::vector<OdGePoint3d> starts;
        for (const OdGiRecordedPrimitive& line : inWorld(recorder, P::kPolyline)) {
            REQUIRE(line.points.size() == 2);
            // The block's line along x must come out along world y in each copy, so the rotation
            // reaches the contents of the block and not just the grid.
            CHECK(near(line.points[1], line.points[0] + OdGeVector3d(0, 1, 0)));
            starts.push_back(line.points[0]);
        }
        // Columns run along the turned x axis (world y), rows along the turned y axis (world -x).
        const std::vector<OdGePoint3d> expected{{100, 0, 0}, {100, 10, 0}, {100, 20, 0},
                                                {95, 0, 0},  {95, 10, 0},  {95, 20, 0}};
        // The copies are compared in drawing order: along the columns of one row, then the next
        // row. The first row starts at (100, 0) and steps by 10 in y; the second lies 5 further
        // along negative x, at 95.
        REQUIRE(starts.size() == expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            CHECK(near(starts[i], expected[i], 1e-9));
    }
}

TEST_CASE("text, attributes and inserts with a normal other than Z draw at their points in the plane of the normal")
{
    CellMeasure cells;
    // The file gives object coordinates; the drawing holds world points and
    // the draw lays the text out in the plane again. Expected world points by
    // the arbitrary axis rule, worked by hand: for -Z the plane's axes are
    // x (-1,0,0), y (0,1,0); for the normal (0,-1,1)/sqrt 2 they are
    // x (1,0,0), y (0,a,a), z (0,-a,a) with a = 1/sqrt 2.
    const double a = std::sqrt(0.5);
    const struct
    {
        const char* normal;
        // For the normal -Z the object point (1, 2, 3) is 1 * (-1,0,0) + 2 * (0,1,0) + 3 *
        // (0,0,-1) = (-1, 2, -3). For the tilted normal y is 2a - 3a = -a and z is 2a + 3a = 5a.
        OdGePoint3d at123, at023, at223; // object (1,2,3), (0,2,3), (2,2,3)
    } cases[] = {
        {"210|0\n220|0\n230|-1", {-1, 2, -3}, {0, 2, -3}, {-2, 2, -3}},
        {"210|0\n220|-0.70710678118654752\n230|0.70710678118654752", {1, -a, 5 * a}, {0, -a, 5 * a},
         {2, -a, 5 * a}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.normal);
        // Added to each text, insert and attribute as its extrusion groups, with no line break at
        // its end, so the pieces joined to it begin with one.
        const QByteArray n(c.normal);
        // A left text at (1,2,3); "AB" centred on (1,2,3), so starting one
        // unit before it along the plane's x axis; an insert at (1,2,3) of a
        // block holding a unit line along its x axis, with an attribute at (1,2,3).
        Drawing d(drawing("AC1009", "0|TEXT\n5|140\n8|0\n10|1\n20|2\n30|3\n40|1\n1|AB\n" + n +
                                        "\n0|TEXT\n5|141\n8|0\n10|0\n20|0\n30|0\n40|1\n1|AB\n72|1\n11|1\n21|2\n31|3\n" +
                                        n + "\n0|INSERT\n5|142\n8|0\n66|1\n2|U\n10|1\n20|2\n30|3\n" + n +
                                        "\n0|ATTRIB\n5|143\n8|0\n10|1\n20|2\n30|3\n40|1\n1|V\n2|TAG\n70|0\n" + n +
                                        "\n0|SEQEND\n5|144\n8|0",
                          "0|BLOCK\n5|150\n8|0\n2|U\n70|0\n10|0\n20|0\n30|0\n3|U\n0|LINE\n5|151\n8|0\n10|0\n20|0\n30|"
                          "0\n11|1\n21|0\n31|0\n0|ENDBLK\n5|152\n8|0"));
        OdGiRecorder recorder;
        OdGePoint3d position;
        recorder.draw(d.entity(0x140).get());
        onlyText(recorder, &position);
        CHECK(near(position, c.at123));
        recorder.clear();
        recorder.draw(d.entity(0x141).get());
        onlyText(recorder, &position);
        // "AB" of height 1 is 2 wide, so centring starts it one unit back along the plane's x
        // axis, at object (0, 2, 3).
        CHECK(near(position, c.at023));
        recorder.clear();
        recorder.draw(d.entity(0x142).get());
        const std::vector<OdGiRecordedPrimitive> lines = inWorld(recorder, P::kPolyline);
        REQUIRE(lines.size() == 1);
        CHECK(near(lines[0].points[0], c.at123));
        // The far end of the unit line is object (2, 2, 3). It shows that the contents of the
        // block are laid along the plane's x axis, beyond the insertion point being right.
        CHECK(near(lines[0].points[1], c.at223));
        // Drawing the insert draws its attribute as well. The attribute has its own point in the
        // file and must land there, not be moved a second time by the insert's transform.
        CHECK(onlyText(recorder, &position).text == "V");
        CHECK(near(position, c.at123));
    }
}
