// The glyphs of TrueType faces and the text engine drawing and measuring
// with them: outlines with holes, quadratic curves, composite glyphs,
// damaged glyph tables, and faces chosen for text styles.
#include "KrTTFDatabase.h"
#include "KrTTFGlyphs.h"
#include "KrTestSupport.h"
#include "KrTextEngine.h"
#include "OdGiTextMeasure.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cstring>
#include <doctest/doctest.h>
#include <map>

// Named, not anonymous: the tests of this folder share unity batches.
namespace ttfglyphs {
void put16(QByteArray& b, int at, quint16 v) { qToBigEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }
void append16(QByteArray& b, quint16 v)
{
    b.append(2, '\0');
    put16(b, b.size() - 2, v);
}

// A simple glyph: contours of (x, y, on the curve) points.
struct GlyphPoint
{
    qint16 x, y;
    bool on;
};
QByteArray simpleGlyph(const std::vector<std::vector<GlyphPoint>>& contours)
{
    QByteArray g;
    append16(g, quint16(contours.size()));
    for (int i = 0; i < 4; ++i)
        append16(g, 0); // the box: not read
    int end = -1;
    for (const auto& c : contours)
        append16(g, quint16(end += int(c.size())));
    append16(g, 0); // no instructions
    for (const auto& c : contours)
        for (const GlyphPoint& p : c)
            g.append(char(p.on ? 1 : 0)); // long coordinates, each given
    qint16 last = 0;
    for (const auto& c : contours)
        for (const GlyphPoint& p : c) {
            append16(g, quint16(qint16(p.x - last)));
            last = p.x;
        }
    last = 0;
    for (const auto& c : contours)
        for (const GlyphPoint& p : c) {
            append16(g, quint16(qint16(p.y - last)));
            last = p.y;
        }
    if (g.size() % 2)
        g.append('\0');
    return g;
}

// A composite glyph of components (glyph, x offset, y offset).
QByteArray compositeGlyph(const std::vector<std::array<qint16, 3>>& parts)
{
    QByteArray g;
    append16(g, quint16(qint16(-1)));
    for (int i = 0; i < 4; ++i)
        append16(g, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        append16(g, quint16(1 | 2 | (i + 1 < parts.size() ? 0x20 : 0)));
        append16(g, quint16(parts[i][0]));
        append16(g, quint16(parts[i][1]));
        append16(g, quint16(parts[i][2]));
    }
    return g;
}

// A font named "Glyph Test": 'A' a square with a square hole, 'B' a
// shape of quadratic curves, 'C' the 'A' moved right by 100, glyph 4 a
// composite of itself (no character); 1000 units to the em, capitals 700
// high, each glyph 600 wide.
QByteArray makeGlyphFont(bool damagedLocations = false)
{
    std::vector<QByteArray> glyphs = {
        QByteArray(),
        simpleGlyph({{{0, 0, true}, {600, 0, true}, {600, 700, true}, {0, 700, true}},
                     {{200, 200, true}, {200, 500, true}, {400, 500, true}, {400, 200, true}}}),
        simpleGlyph({{{0, 350, true}, {0, 0, false}, {300, 0, true}, {600, 0, false}, {600, 350, true}, {600, 700, false},
                      {0, 700, false}}}),
        compositeGlyph({{1, 100, 0}}),
        compositeGlyph({{4, 0, 0}}),
    };
    QByteArray glyf, loca;
    for (const QByteArray& g : glyphs) {
        append16(loca, quint16(glyf.size() / 2));
        glyf += g;
    }
    append16(loca, quint16(glyf.size() / 2));
    if (damagedLocations)
        put16(loca, 2 * 1, 0x7FFF); // glyph 1 starts far past its end
    QByteArray head(54, '\0');
    put16(head, 18, 1000);
    put16(head, 50, 0);
    QByteArray maxp(6, '\0');
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, quint16(glyphs.size()));
    QByteArray hhea(36, '\0');
    put16(hhea, 4, 800);
    put16(hhea, 6, quint16(qint16(-200)));
    put16(hhea, 34, quint16(glyphs.size()));
    QByteArray hmtx;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        append16(hmtx, 600);
        append16(hmtx, 0);
    }
    QByteArray os2(96, '\0');
    put16(os2, 0, 2);
    put16(os2, 88, 700);
    // One segment of format 4: 'A'..'C' to glyphs 1..3.
    QByteArray map(16 + 8 * 2, '\0');
    put16(map, 0, 4);
    put16(map, 2, quint16(map.size()));
    put16(map, 6, 4);
    put16(map, 14, 'C');
    put16(map, 16, 0xFFFF);
    put16(map, 20, 'A');
    put16(map, 22, 0xFFFF);
    put16(map, 24, quint16(1 - 'A'));
    put16(map, 26, 1);
    QByteArray cmap(12, '\0');
    put16(cmap, 2, 1);
    put16(cmap, 4, 3);
    put16(cmap, 6, 1);
    put32(cmap, 8, 12);
    cmap += map;
    const QString family = QStringLiteral("Glyph Test");
    QByteArray name(18 + 2 * family.size(), '\0');
    put16(name, 2, 1);
    put16(name, 4, 18);
    put16(name, 6, 3);
    put16(name, 8, 1);
    put16(name, 10, 0x409);
    put16(name, 12, 1);
    put16(name, 14, quint16(2 * family.size()));
    for (int i = 0; i < family.size(); ++i)
        put16(name, 18 + 2 * i, family[i].unicode());

    const std::map<QByteArray, QByteArray> tables = {{"OS/2", os2}, {"cmap", cmap}, {"glyf", glyf}, {"head", head},
                                                     {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp},
                                                     {"name", name}};
    QByteArray font(12 + 16 * int(tables.size()), '\0');
    put32(font, 0, 0x00010000);
    put16(font, 4, quint16(tables.size()));
    int i = 0;
    for (const auto& t : tables) {
        while (font.size() % 4)
            font.append('\0');
        std::memcpy(font.data() + 12 + 16 * i, t.first.constData(), 4);
        put32(font, 12 + 16 * i + 8, quint32(font.size()));
        put32(font, 12 + 16 * i + 12, quint32(t.second.size()));
        font += t.second;
        ++i;
    }
    return font;
}

// What the conveyor was given: filled glyphs (their loops) and lines.
struct GlyphConveyor : OdGiConveyorGeometry
{
    void polylineProc(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d*, const OdGeVector3d*,
                      OdGsMarker) override
    {
        lines.emplace_back(points, points + n);
    }
    void polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override {}
    void polygonsProc(OdInt32 numLoops, const OdInt32* sizes, const OdGePoint3d* points, const OdGeVector3d*) override
    {
        std::vector<std::vector<OdGePoint3d>> glyph;
        for (OdInt32 i = 0; i < numLoops; ++i) {
            glyph.emplace_back(points, points + sizes[i]);
            points += sizes[i];
        }
        glyphs.push_back(glyph);
    }
    std::vector<std::vector<std::vector<OdGePoint3d>>> glyphs;
    std::vector<std::vector<OdGePoint3d>> lines;
};
} // namespace ttfglyphs


TEST_CASE("glyph outlines: holes, curves flattened through their points, composites, bounds on damage")
{
    const auto face = CKrTTFGlyphFace::fromData(ttfglyphs::makeGlyphFont(), 0);
    REQUIRE(bool(face));
    CHECK(face->unitsPerEm() == 1000);
    CHECK(face->capHeight() == 700);
    CHECK(face->glyphIndex('A') == 1);
    CHECK(face->glyphIndex('C') == 3);
    CHECK(face->glyphIndex('Z') == 0);
    CHECK(face->advance(1) == 600);

    const auto& square = face->outline(1);
    REQUIRE(square.size() == 2);
    CHECK(square[0].front() == OdGePoint2d(0, 0));
    CHECK(square[1].front() == OdGePoint2d(200, 200));

    // Quadratic pieces pass through their on-curve points and the middles
    // of two off-curve ones, never outside the control polygon's box.
    const auto& curved = face->outline(2);
    REQUIRE(curved.size() == 1);
    bool throughTop = false;
    for (const OdGePoint2d& p : curved[0]) {
        CHECK(p.x >= 0);
        CHECK(p.x <= 600);
        CHECK(p.y >= 0);
        CHECK(p.y <= 700);
        throughTop = throughTop || p == OdGePoint2d(300, 700);
    }
    CHECK(throughTop);

    const auto& moved = face->outline(3);
    REQUIRE(moved.size() == 2);
    CHECK(moved[0].front() == OdGePoint2d(100, 0));
    // A composite made of itself reads as no outline.
    CHECK(face->outline(4).empty());

    // Locations past the glyph table: that glyph has no outline; data cut
    // short is no face.
    const auto damaged = CKrTTFGlyphFace::fromData(ttfglyphs::makeGlyphFont(true), 0);
    REQUIRE(bool(damaged));
    CHECK(damaged->outline(1).empty());
    CHECK(damaged->outline(2).size() == 1);
    CHECK_FALSE(bool(CKrTTFGlyphFace::fromData(ttfglyphs::makeGlyphFont().left(40), 0)));
    CHECK_FALSE(bool(CKrTTFGlyphFace::fromData(ttfglyphs::makeGlyphFont(), 1)));
}

TEST_CASE("the text engine draws and measures with the face of the style's typeface" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("glyphtest.ttf")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(ttfglyphs::makeGlyphFont());
    file.close();
    CKrTTFDatabase database;
    REQUIRE(database.addFontFile(file.fileName()) == 1);
    CKrTextEngine* engine = CKrTextEngine::Instance();
    engine->SetFontDatabase(&database);
    struct Reset
    {
        ~Reset() { CKrTextEngine::Instance()->ResetFontDatabase(); }
    } reset;

    OdGiTextStyle style;
    style.setTextSize(7.0);
    style.setTtfDescriptor(OdTtfDescriptor(OdString("Glyph Test"), false, false));
    // Capitals 7 high: a unit of the font is a hundredth; each glyph
    // advances 6.
    ttfglyphs::GlyphConveyor conveyor;
    REQUIRE(engine->drawText(&conveyor, {10, 0, 0}, {7, 0, 0}, {0, 7, 0}, u"A B", 3, false, &style, nullptr));
    REQUIRE(conveyor.glyphs.size() == 2);
    REQUIRE(conveyor.glyphs[0].size() == 2); // the square and its hole, filled together
    CHECK(conveyor.glyphs[0][0][2].isEqualTo({16, 7, 0}));
    // A space the face lacks advances by 0.35 of the height; B starts
    // after it.
    double left = 1e9;
    for (const OdGePoint3d& p : conveyor.glyphs[1][0])
        left = std::min(left, p.x);
    CHECK(left == doctest::Approx(10 + 6 + 0.35 * 7));

    OdGeExtents3d box;
    double advance = 0.0;
    REQUIRE(engine->textExtents(&style, u"AB", 2, false, box, advance));
    CHECK(advance == doctest::Approx(12));
    CHECK(box.maxPoint().y == doctest::Approx(7));
    // The kit measures through the engine.
    odgiTextExtents(style, u"AB", 2, false, box, advance);
    CHECK(advance == doctest::Approx(12));

    // A shape font is drawn with a face of the database (the only one).
    OdGiTextStyle shapes;
    shapes.setTextSize(7.0);
    shapes.setFileName(OdString("txt"));
    ttfglyphs::GlyphConveyor other;
    REQUIRE(engine->drawText(&other, {0, 0, 0}, {7, 0, 0}, {0, 7, 0}, u"A", 1, false, &shapes, nullptr));
    CHECK(other.glyphs.size() == 1);
}
