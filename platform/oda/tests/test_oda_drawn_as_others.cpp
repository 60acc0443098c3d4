// What other programs' drawings store and the kit draws all the same: block
// references with a zero Z scale, dimensions stored with their definition
// points only, and hatches whose groups leave things out.
#include "OdDbDrawSupport.h"
#include "OdDbDrawables.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices2.h"
#include "OdGiRecorder.h"
#include "OdStreamBuf.h"
#include "OdaDxfText.h"
#include "OdaKit.h"
#include "OdaTestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

// Named, not anonymous: the tests of this folder share unity batches.
namespace drawnasothers {
using P = OdGiRecordedPrimitive;
using Segment = std::pair<OdGePoint3d, OdGePoint3d>;

struct Drawing
{
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices2> services;
    OdDbDatabasePtr db;
    QString path;

    // A file of tests/dxf/data, or the file of that path.
    explicit Drawing(const char* fixture) : Drawing(QStringLiteral(KR_DXF_TEST_DATA "/") + QLatin1String(fixture)) {}
    explicit Drawing(const QString& file) : path(file)
    {
        db = services.readFile(OdString(path));
        REQUIRE(db);
    }
    // A drawing of release 12 with the blocks and entities given as groups.
    Drawing(const QByteArray& blocks, const QByteArray& entities)
    {
        REQUIRE(dir.isValid());
        path = dir.filePath(QStringLiteral("drawing.dxf"));
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1009\n0|ENDSEC\n0|SECTION\n2|BLOCKS\n" + blocks +
                             "\n0|ENDSEC\n0|SECTION\n2|ENTITIES\n" + entities + "\n0|ENDSEC\n0|EOF"));
        file.close();
        db = services.readFile(OdString(path));
        REQUIRE(db);
    }
    template <class T = OdDbEntity>
    OdSmartPtr<T> entity(OdUInt64 handle) const
    {
        OdDbObjectPtr object;
        REQUIRE(db->getOdDbObjectId(OdDbHandle(handle)).openObject(object) == eOk);
        OdSmartPtr<T> entity(T::cast(object.get()));
        REQUIRE(entity);
        return entity;
    }
    // The drawing saved as DXF text of its version.
    QByteArray saved()
    {
        const QString out = dir.isValid() ? dir.filePath(QStringLiteral("saved.dxf")) : QString();
        REQUIRE(!out.isEmpty());
        db->writeFile(OdString(out), OdDb::kDxf, db->originalFileVersion());
        QFile file(out);
        REQUIRE(file.open(QIODevice::ReadOnly));
        return file.readAll().replace("\r\n", "\n");
    }
};

// The straight segments the drawable draws, in world coordinates (nested
// drawables expanded, through the transforms in force).
std::vector<Segment> segmentsOf(const OdGiDrawable* drawable)
{
    OdGiRecorder recorder;
    recorder.draw(drawable);
    std::vector<OdGeMatrix3d> stack{OdGeMatrix3d()};
    std::vector<Segment> out;
    for (const OdGiRecordedPrimitive& p : recorder.primitives()) {
        if (p.kind == P::kPushTransform)
            stack.push_back(stack.back() * (p.transform ? *p.transform : OdGeMatrix3d()));
        else if (p.kind == P::kPopTransform && stack.size() > 1)
            stack.pop_back();
        else if (p.kind == P::kPolyline)
            for (size_t i = 0; i + 1 < p.points.size(); ++i)
                out.emplace_back(stack.back() * p.points[i], stack.back() * p.points[i + 1]);
    }
    return out;
}

bool drawsSegment(const std::vector<Segment>& segments, const OdGePoint3d& a, const OdGePoint3d& b)
{
    for (const Segment& s : segments)
        if ((near(s.first, a, 1e-9) && near(s.second, b, 1e-9)) || (near(s.first, b, 1e-9) && near(s.second, a, 1e-9)))
            return true;
    return false;
}

struct CollectingAudit : OdDbAuditInfo
{
    QStringList names;
    void printError(const OdString& name, const OdString&, const OdString&, const OdString&) override
    {
        names << QString(name);
    }
};


TEST_CASE("a zero Z scale draws a flat block with its X and Y scales; a zero X or Y scale draws nothing")
{
    // FLAT: a line without Z values, base point (1, 1); HIGH: flat at z 5;
    // DEEP: a line rising in Z.
    Drawing d(R"(0|BLOCK
8|0
2|FLAT
70|0
10|1
20|1
30|0
3|FLAT
0|LINE
8|0
10|1
20|1
11|3
21|1
0|ENDBLK
8|0
0|BLOCK
8|0
2|HIGH
70|0
10|1
20|1
30|0
3|HIGH
0|LINE
8|0
10|1
20|1
30|5
11|3
21|1
31|5
0|ENDBLK
8|0
0|BLOCK
8|0
2|DEEP
70|0
10|0
20|0
30|0
3|DEEP
0|LINE
8|0
10|0
20|0
30|0
11|1
21|0
31|2
0|ENDBLK
8|0)",
              R"(0|INSERT
5|A1
8|0
2|FLAT
10|10
20|0
30|0
41|2
42|3
43|0
70|1
71|1
44|0
45|0
0|INSERT
5|A2
8|0
2|HIGH
10|10
20|0
30|0
41|2
42|3
43|0
0|INSERT
5|A3
8|0
2|FLAT
10|10
20|0
30|0
41|-1
43|0
50|90
0|INSERT
5|A4
8|0
2|FLAT
10|10
20|0
30|0
41|2
42|3
0|INSERT
5|A5
8|0
2|DEEP
10|10
20|0
30|0
43|0
0|INSERT
5|A6
8|0
2|FLAT
10|10
20|0
30|0
41|0
0|INSERT
5|A7
8|0
2|FLAT
10|10
20|0
30|0
42|0
43|0)");
    struct Case
    {
        OdUInt64 handle;
        const char* what;
        bool draws;
        OdGePoint3d a, b;
    };
    const Case cases[] = {
        {0xA1, "zero Z, with counts 1 and spacings 0", true, {10, 0, 0}, {14, 0, 0}},
        {0xA2, "zero Z, a block flat at z 5: laid into the reference's plane", true, {10, 0, 0}, {14, 0, 0}},
        {0xA3, "zero Z, mirrored and turned", true, {10, 0, 0}, {10, -2, 0}},
        {0xA4, "Z scale 1 (the same picture)", true, {10, 0, 0}, {14, 0, 0}},
        {0xA5, "zero Z of a block that is not flat", false, {}, {}},
        {0xA6, "zero X", false, {}, {}},
        {0xA7, "zero Y", false, {}, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const std::vector<Segment> drawn = segmentsOf(d.entity(c.handle).get());
        if (c.draws) {
            REQUIRE(drawn.size() == 1);
            CHECK(drawsSegment(drawn, c.a, c.b));
        } else {
            CHECK(drawn.empty());
        }
    }

    // The file's values are written back as they were.
    const QByteArray saved = d.saved();
    const QByteArray entities = saved.mid(saved.indexOf("\nENTITIES\n"));
    CHECK(entities.count("\n 43\n0.0\n") == 5);
    CHECK(entities.count("\n 41\n0.0\n") == 1);
    CHECK(entities.count("\n 42\n0.0\n") == 1);

    // The recovering read names each reference that draws nothing for a
    // zero X or Y scale, and leaves it as it is.
    OdStreamBufPtr stream = OdFileBuf::open(OdString(d.path), Oda::kFileRead, Oda::kOpenExisting);
    CollectingAudit audit;
    OdDbDatabasePtr recovered = d.services.recoverFile(stream.get(), &audit);
    REQUIRE(recovered);
    CHECK(audit.numErrors() == 2);
    CHECK(audit.numFixes() == 0);
    CHECK(audit.names == QStringList({QStringLiteral("Block reference A6"), QStringLiteral("Block reference A7")}));
}

TEST_CASE("a plan of references with zero Z scales draws nested references, attributes, arrays and base points")
{
    Drawing d("zero_z_scale_plan.dxf");
    // A door at (5, 0): its jamb from the base point up.
    CHECK(drawsSegment(segmentsOf(d.entity(0x5A).get()), {5, 0, 0}, {5, 9, 0}));
    // A window whose base point is (5, 1) of its block, at (40, 0).
    CHECK(drawsSegment(segmentsOf(d.entity(0x5E).get()), {35, -1, 0}, {45, -1, 0}));
    // A room at (60, 0): its walls and its nested door at (4, 0) of the room.
    const std::vector<Segment> room = segmentsOf(d.entity(0x5F).get());
    CHECK(drawsSegment(room, {60, 0, 0}, {90, 0, 0}));
    CHECK(drawsSegment(room, {64, 0, 0}, {64, 9, 0}));
    // The 2 x 3 array of desks 8 apart: six outlines of four lines.
    const std::vector<Segment> desks = segmentsOf(d.entity(0x61).get());
    CHECK(desks.size() == 6 * 4);
    CHECK(drawsSegment(desks, {38, 24, 0}, {44, 24, 0}));
    // A tag draws its circle and its attribute's text.
    OdGiRecorder recorder;
    recorder.draw(d.entity(0x62).get());
    int circles = 0, texts = 0;
    for (const OdGiRecordedPrimitive& p : recorder.primitives()) {
        circles += p.kind == P::kCircle;
        if (p.kind == P::kText && p.text)
            texts += p.text->text == OdString("101");
    }
    CHECK(circles == 1);
    CHECK(texts == 1);
}

TEST_CASE("dimensions without their block: a picture of each kind from its points, its style and its overrides")
{
    Drawing d("dimensions_without_blocks.dxf");
    struct Case
    {
        OdUInt64 handle;
        const char* text;
        int lines, arcs, arrows;
    };
    // Lines: extension lines, dimension lines (one broken by its text
    // counts twice) and leaders; arrows: what arrows and ticks are made of
    // (a polyline, or the drawing's block of the arrow).
    const Case cases[] = {
        {0x39, "12.50", 3, 0, 2},             // rotated, 12.5 long, DIMDEC 2
        {0x3A, "20.00", 3, 0, 2},             // vertical
        {0x3B, "19.21", 3, 0, 2},             // aligned
        {0x3C, "45\u00B0", 0, 1, 2},          // angular by two lines: the arc ends on them
        {0x3D, "45\u00B0", 2, 1, 2},          // three points: an extension line to the arc from each
        {0x3E, "R10.00", 2, 0, 1},            // radius: from the centre, on under the text
        {0x3F, "\u220520.00", 2, 0, 2},       // diameter
        {0x40, "15.00", 3, 0, 0},             // ordinate of X: a leader with a jog
        {0x41, "10.00", 3, 0, 0},             // ordinate of Y
        {0x42, "30.250 mm", 4, 0, 2},         // overrides: DIMTAD 0 breaks the line, DIMDEC 3, red
        {0x43, "20.0", 3, 0, 2},              // ticks
    };
    for (const Case& c : cases) {
        CAPTURE(c.handle);
        const auto dimension = d.entity<OdDbDimension>(c.handle);
        CHECK(dimension->blockName().isEmpty());
        CHECK(QString(dimension->computedText()) == QString::fromUtf8(c.text));
        int lines = 0, arcs = 0, arrows = 0, texts = 0;
        for (const OdDbEntityPtr& part : dimension->computedPicture()) {
            CHECK(part->objectId().isNull());
            lines += OdDbLine::cast(part.get()) != nullptr;
            arcs += OdDbArc::cast(part.get()) != nullptr;
            if (const auto* text = OdDbMText::cast(part.get())) {
                ++texts;
                CHECK(QString(text->contents()) == QString::fromUtf8(c.text));
            } else if (!OdDbLine::cast(part.get()) && !OdDbArc::cast(part.get())) {
                ++arrows;
            }
        }
        CHECK(lines == c.lines);
        CHECK(arcs == c.arcs);
        CHECK(arrows == c.arrows);
        CHECK(texts == 1);
    }

    // The rotated one, as the style lays it out: extension lines from 0.625
    // off the points to 1.25 past the dimension line at y 8, arrows with
    // their tips on the extension lines, the text 2.5 high above the line.
    const OdArray<OdDbEntityPtr> picture = d.entity<OdDbDimension>(0x39)->computedPicture();
    std::vector<Segment> lines;
    for (const OdDbEntityPtr& part : picture)
        if (const auto* line = OdDbLine::cast(part.get()))
            lines.emplace_back(line->startPoint(), line->endPoint());
    CHECK(drawsSegment(lines, {0, 0.625, 0}, {0, 9.25, 0}));
    CHECK(drawsSegment(lines, {12.5, 0.625, 0}, {12.5, 9.25, 0}));
    CHECK(drawsSegment(lines, {0, 8, 0}, {12.5, 8, 0}));
    for (const OdDbEntityPtr& part : picture) {
        if (const auto* arrow = OdDbPolyline::cast(part.get())) {
            REQUIRE(arrow->numVerts() == 2);
            const OdGePoint3d tip = arrow->worldPoint(1);
            CHECK((near(tip, {0, 8, 0}) || near(tip, {12.5, 8, 0})));
            CHECK(arrow->worldPoint(0).distanceTo(tip) == doctest::Approx(2.5));
        }
        if (const auto* text = OdDbMText::cast(part.get())) {
            CHECK(near(text->location(), {6.25, 8 + 1.25 + 0.625, 0}));
            CHECK(text->textHeight() == doctest::Approx(2.5));
            CHECK(text->attachment() == 5);
        }
    }
    // The override's red dimension line; the extension lines stay ByBlock.
    for (const OdDbEntityPtr& part : d.entity<OdDbDimension>(0x42)->computedPicture())
        if (const auto* line = OdDbLine::cast(part.get()))
            CHECK(line->colorIndex() == (line->startPoint().y == line->endPoint().y ? 1 : 0));

    // Drawn: the picture, nested; the one with its block draws its block.
    OdGiRecorder recorder;
    recorder.draw(d.entity(0x39).get());
    int texts = 0;
    for (const OdGiRecordedPrimitive& p : recorder.primitives())
        texts += p.kind == P::kText && p.text && p.text->text == OdString("12.50");
    CHECK(texts == 1);
    recorder.clear();
    recorder.draw(d.entity(0x4B).get());
    texts = 0;
    for (const OdGiRecordedPrimitive& p : recorder.primitives())
        if (p.kind == P::kText && p.text)
            texts += p.text->text == OdString("D1") ? 1 : 100;
    CHECK(texts == 1);

    // A style that names its text style and its arrow block where their
    // handles belong: the text takes the style's fixed height, the arrows
    // are the drawing's block of that name (drawn at the tips).
    Drawing named("style_names_for_handles.dxf");
    const auto dimension = named.entity<OdDbDimension>(0x33);
    CHECK(QString(dimension->computedText()) == QStringLiteral("30.00"));
    int dots = 0;
    for (const OdDbEntityPtr& part : dimension->computedPicture()) {
        if (const auto* text = OdDbMText::cast(part.get()))
            CHECK(text->textHeight() == doctest::Approx(3.5));
        if (OdDbLine::cast(part.get()) || OdDbMText::cast(part.get()))
            continue;
        ++dots;
        const OdGeExtents3d box = OdDbDraw::drawnExtents(part.get(), named.db.get());
        REQUIRE(box.isValidExtents());
        // The dot's ring (0.25 wide about a circle of 0.125) reaches 0.25
        // times the arrow size of 3 about the tip, its tail 3 along the line.
        CHECK(box.maxPoint().y - box.minPoint().y == doctest::Approx(1.5).epsilon(0.01));
        CHECK(box.maxPoint().x - box.minPoint().x == doctest::Approx(3.75).epsilon(0.01));
    }
    CHECK(dots == 2);

    // A dimension without its block and without the points of its kind
    // draws nothing.
    Drawing bare(QByteArray(), R"(0|DIMENSION
5|B1
8|0
10|0
20|0
30|0
70|0
1|)");
    CHECK(bare.entity<OdDbDimension>(0xB1)->computedPicture().isEmpty());

    // Saved, the picture stays out of the file: no block is added, the
    // dimensions still name none.
    const unsigned blocks = d.db->objectIds(OdDbBlockTableRecord::desc()).size();
    const QByteArray saved = d.saved();
    Drawing again(d.dir.filePath(QStringLiteral("saved.dxf")));
    CHECK(again.db->objectIds(OdDbBlockTableRecord::desc()).size() == blocks);
    CHECK(again.entity<OdDbDimension>(0x39)->blockName().isEmpty());
    CHECK(again.entity<OdDbDimension>(0x4B)->blockName() == OdString("*D1"));
    CHECK_FALSE(saved.contains("*D2"));
}

} // namespace drawnasothers

namespace drawnasothers {
TEST_CASE("hatches whose groups leave out an arc's direction, a loop's source count, a pattern line's dash count or "
          "a polyline loop's data are read and drawn with their pattern")
{
    Drawing d("hatch_sheet.dxf");
    struct Case
    {
        OdUInt64 handle;
        const char* what;
        int loops;
    };
    const Case cases[] = {
        {0x105, "an arc edge without its direction", 1},
        {0x106, "a loop without its source count", 1},
        {0x107, "a pattern line without its dash count", 1},
        {0x108, "a polyline loop without its data beside an edge loop", 2},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const OdSmartPtr<OdDbHatch> hatch = d.entity<OdDbHatch>(c.handle);
        CHECK(hatch->numLoops() == c.loops);
        REQUIRE(hatch->patternLines().size() == 1);
        CHECK(hatch->patternLines()[0].angle == doctest::Approx(45));
        CHECK(hatch->patternLines()[0].offset.x == doctest::Approx(-1.1225));
        // The pattern's lines fill it, not the boundary alone.
        CHECK(segmentsOf(hatch.get()).size() > 20);
    }
    // An arc without its direction runs counter-clockwise.
    const OdSmartPtr<OdDbHatch> rounded = d.entity<OdDbHatch>(0x105);
    CHECK(rounded->loops()[0].edges[1].counterClockwise);
}
} // namespace drawnasothers
