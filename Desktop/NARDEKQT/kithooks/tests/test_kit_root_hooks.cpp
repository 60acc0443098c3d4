// The root-database hook's text, fallback fonts and shade-plot set-up, the
// core hook's graphics model, thumbnails and undo-block question, and the
// geometry hook's closest point of a 2D elliptical arc.
#include "KrDatabase.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrExportSettings.h"
#include "KrExtensionsImpl.h"
#include "KrGsModel.h"
#include "KrGsModelSource.h"
#include "KrPrivateHeap.h"
#include "KrKitHooksTestServices.h"
#include "KrRasterImageAccess.h"
#include "KrTTFDatabase.h"
#include "KrTestSupport.h"
#include "KrTextEngine.h"
#include "KrDisplayDevice.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDxfGroups.h"
#include "OdGsModel.h"
#include "OdStreamBuf.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <doctest/doctest.h>

namespace {
constexpr double kRootPi = 3.14159265358979323846;

// A coordinate that is not a number makes the comparison false, so such a result never passes as
// near.
bool nearPoint(const OdGePoint2d& a, const OdGePoint2d& b, double tol = 1e-6)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tol;
}
} // namespace

TEST_CASE("the closest point of a 2D elliptical arc lies on the arc itself")
{
    CKrGeExtensionImpl ge;
    const OdGeTol tol(1e-9);
    struct Row
    {
        const char* what;
        // The values in order are the centre, the major and minor directions, the two radii and
        // the start and end angles in radians.
        OdGeEllipArc2d arc;
        OdGePoint2d point;
        OdGePoint2d expected;
    };
    // In the quarter arc the circle's own nearest point (-1, 1) lies outside the angles, so an end
    // must win: (1, 3) is about 6.32 from the point and (3, 1) is 8. In the fourth row the minor
    // direction points down, so angles from 0 to pi pass through (0, -1) and not (0, 1).
    const Row rows[] = {
        {"full circle, point outside", {{1, 1}, {1, 0}, {0, 1}, 2, 2, 0, 2 * kRootPi}, {5, 1}, {3, 1}},
        {"quarter arc, nearest end", {{1, 1}, {1, 0}, {0, 1}, 2, 2, 0, kRootPi / 2}, {-5, 1}, {1, 3}},
        {"ellipse, point on the minor axis", {{0, 0}, {1, 0}, {0, 1}, 2, 1, 0, 2 * kRootPi}, {0, 5}, {0, 1}},
        {"minor axis pointing the other way", {{0, 0}, {1, 0}, {0, -1}, 2, 1, 0, kRootPi}, {0, -5}, {0, -1}},
        {"rotated major axis", {{0, 0}, {0, 1}, {-1, 0}, 3, 1, 0, 2 * kRootPi}, {0, 7}, {0, 3}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // Starts far from every expected point, so a call that reports success without writing the
        // result fails the check.
        OdGePoint2d closest(99, 99);
        REQUIRE(ge.GetClosestPointOnEllipse2d(row.arc, row.point, closest, tol));
        CHECK(nearPoint(closest, row.expected));
    }

    // A zero axis or a point that is not finite finds nothing; the output
    // stays as it was.
    OdGePoint2d untouched(7, 7);
    CHECK_FALSE(ge.GetClosestPointOnEllipse2d(OdGeEllipArc2d({0, 0}, {0, 0}, {0, 1}, 2, 1, 0, kRootPi), {1, 1},
                                              untouched, tol));
    CHECK_FALSE(ge.GetClosestPointOnEllipse2d(OdGeEllipArc2d({0, 0}, {1, 0}, {0, 1}, 2, 1, 0, kRootPi),
                                              {std::nan(""), 1}, untouched, tol));
    // Compared exactly, as a failed call may not write to the output at all.
    CHECK(untouched == OdGePoint2d(7, 7));
}

// ---------------------------------------------------------------------------
// Text

namespace {
// What the conveyor was given: one entry per polyline.
struct RecordingConveyor : OdGiConveyorGeometry
{
    void polylineProc(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d* normal,
                      const OdGeVector3d* extrusion, OdGsMarker) override
    {
        // The points are copied, because the caller's array need not outlive the call.
        lines.emplace_back(points, points + n);
        // A null normal is stored as a default vector, so the three lists keep one entry per
        // polyline and share their indices.
        normals.push_back(normal ? *normal : OdGeVector3d());
        // The pointer itself is kept, so that a test can tell whether the caller's extrusion was
        // passed on. It is compared and not followed.
        extrusions.push_back(extrusion);
    }
    // Counts filled shapes, so that a test can show that text without faces is made of lines
    // alone.
    void polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override { ++polygons; }

    std::vector<std::vector<OdGePoint3d>> lines;
    std::vector<OdGeVector3d> normals;
    std::vector<const OdGeVector3d*> extrusions;
    int polygons = 0;
};

// Keeps the polylines and drops circles and polygons, which is enough for text drawn as cell
// outlines.
struct RecordingGeometry : OdGiGeometry
{
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void polyline(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d*, OdGsMarker) override
    {
        lines.emplace_back(points, points + n);
    }
    void polygon(OdInt32, const OdGePoint3d*) override {}
    std::vector<std::vector<OdGePoint3d>> lines;
};

struct RecordingDraw : OdGiCommonDraw
{
    OdGiGeometry& rawGeometry() const override { return geometry; }
    // Throws, so a text call that asked for the traits would fail the test instead of passing
    // unnoticed.
    OdGiSubEntityTraits& subEntityTraits() const override { throw OdError(eNotImplemented); }
    bool isDragging() const override { return false; }
    // Mutable because rawGeometry is const and still returns a geometry that records.
    mutable RecordingGeometry geometry;
};

bool sameTextPoint(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

// The engine without faces to draw with (a font database of none): each
// character is its cell's outline.
struct NoFaces
{
    // The engine is a single shared object that is given the address of this member, so the
    // destructor has to reset it before the database goes, or later tests would run with a
    // dangling font database.
    NoFaces() { CKrTextEngine::Instance()->SetFontDatabase(&database); }
    ~NoFaces() { CKrTextEngine::Instance()->ResetFontDatabase(); }
    CKrTTFDatabase database;
};
} // namespace

TEST_CASE("without faces text is drawn through the conveyor, one cell per character, control codes replaced unless raw")
{
    NoFaces noFaces;
    CKrDbRootExtensionImpl root;
    CHECK(root.GetTextEngine() == CKrTextEngine::Instance());
    // One cell is u wide and v high, here 2 by 3. Both the advance and the outline follow from
    // these vectors, so no style is needed.
    const OdGeVector3d u(2, 0, 0), v(0, 3, 0), extrusion(0, 0, 4);
    const OdGePoint3d at(10, 0, 0);

    RecordingConveyor conveyor;
    REQUIRE(root.DrawText(&conveyor, at, u, v, u"A b", 3, false, nullptr, &extrusion));
    REQUIRE(conveyor.lines.size() == 2); // the space has no glyph
    // The outline leaves a tenth of the cell free on both sides: 0.2 of a width of 2, so it runs
    // from 10.2 to 11.8.
    CHECK(sameTextPoint(conveyor.lines[0].front(), OdGePoint3d(10.2, 0, 0)));
    // The third point is the corner opposite the first, at the full height of the cell.
    CHECK(sameTextPoint(conveyor.lines[0][2], OdGePoint3d(11.8, 3, 0)));
    CHECK(sameTextPoint(conveyor.lines[0].back(), conveyor.lines[0].front())); // closed outline
    // The space draws nothing but still takes up a cell: 10 + 2 * 2 + 0.2 = 14.2.
    CHECK(sameTextPoint(conveyor.lines[1].front(), OdGePoint3d(14.2, 0, 0)));  // third cell
    // The unit vector perpendicular to u and v: their cross product (0, 0, 6) brought to length 1.
    CHECK(conveyor.normals[0] == OdGeVector3d(0, 0, 1));
    CHECK(conveyor.extrusions[0] == &extrusion);
    CHECK(conveyor.polygons == 0);

    struct Row
    {
        const char16_t* text;
        bool raw;
        std::vector<OdUInt32> characters;
        int underlined;
    };
    // A pair of percent signs starts a code: d, p and c give a symbol, a third percent sign gives
    // one percent sign, u switches underlining on or off, and three digits name a character, so
    // 065 is A. Raw text keeps all of them as they stand. The last row joins a surrogate pair:
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    const Row rows[] = {
        {u"%%d%%p%%c%%%", false, {0xB0, 0xB1, 0x2205, u'%'}, 0},
        {u"%%d", true, {u'%', u'%', u'd'}, 0},
        {u"%%uAB%%uC", false, {u'A', u'B', u'C'}, 2},
        {u"%%065x", false, {u'A', u'x'}, 0},
        {u"%%6", false, {u'%', u'%', u'6'}, 0}, // too short for a code
        {u"\xD83D\xDE00!", false, {0x1F600, u'!'}, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(QString::fromUtf16(row.text));
        // The length -1 lays out the text up to its null character.
        const auto laidOut = CKrTextEngine::layOut(row.text, -1, row.raw);
        std::vector<OdUInt32> codes;
        int underlined = 0;
        for (const auto& c : laidOut) {
            codes.push_back(c.codePoint);
            // Only the number of underlined characters is compared. In the third row A and B
            // count, and C comes after the second switch.
            underlined += c.underline ? 1 : 0;
        }
        CHECK(codes == row.characters);
        CHECK(underlined == row.underlined);
    }

    // An underline is a line of its own under each underlined cell.
    RecordingConveyor underlined;
    REQUIRE(root.DrawText(&underlined, at, u, v, u"%%uAB", -1, false, nullptr, nullptr));
    // Two cell outlines and two underlines; the code itself takes up no cell.
    CHECK(underlined.lines.size() == 4);

    // Nothing to draw with, or no direction: false and nothing drawn.
    RecordingConveyor none;
    CHECK_FALSE(root.DrawText(nullptr, at, u, v, u"A", 1, false, nullptr, nullptr));
    CHECK_FALSE(root.DrawText(&none, at, u, v, nullptr, 1, false, nullptr, nullptr));
    CHECK_FALSE(root.DrawText(&none, at, OdGeVector3d(), v, u"A", 1, false, nullptr, nullptr));
    // The two failed calls before this one share the conveyor, so neither may have sent even part
    // of a text.
    CHECK(none.lines.empty());
}

TEST_CASE("text drawn through a draw context takes the style's size and moves the position to its end")
{
    NoFaces noFaces;
    CKrDbRootExtensionImpl root;
    OdGiTextStyle style;
    // The cell height is the text size, 2, and its width is the size times the x scale, 2 * 0.5 =
    // 1.
    style.setTextSize(2.0);
    style.setXScale(0.5);
    RecordingDraw draw;
    OdGePoint3d position(1, 1, 0);
    // The position is both input and output: the text starts there, and it comes back moved on by
    // the width of all cells, so that a next piece of text can follow.
    REQUIRE(root.DrawText(&draw, position, u"%%dAB", -1, &style, 0));
    CHECK(sameTextPoint(position, OdGePoint3d(4, 1, 0))); // three cells of width 1
    REQUIRE(draw.geometry.lines.size() == 3);
    // The third cell runs from x = 3 to 4. Less a tenth of its width the right side is 3.9, and
    // the top is 1 + 2 = 3.
    CHECK(sameTextPoint(draw.geometry.lines[2][2], OdGePoint3d(3.9, 3, 0)));

    OdGePoint3d raw(0, 0, 0);
    REQUIRE(root.DrawText(&draw, raw, u"%%dAB", -1, &style, CKrTextEngine::kRawText));
    // In raw text the percent signs and the d are characters too, so five cells are passed instead
    // of three.
    CHECK(sameTextPoint(raw, OdGePoint3d(5, 0, 0)));

    OdGePoint3d kept(1, 2, 3);
    style.setTextSize(0.0);
    CHECK_FALSE(root.DrawText(&draw, kept, u"A", 1, &style, 0));
    // A text size of zero gives the cells no extent. The call fails and must leave the position
    // alone, so that a caller can go on from where it was.
    CHECK(kept == OdGePoint3d(1, 2, 3));
}

namespace {
// Font files store their numbers with the high byte first on every machine. The offset is not
// checked, so the array must already have its full size.
void fontPut16(QByteArray& b, int at, quint16 v) { qToBigEndian(v, b.data() + at); }
void fontPut32(QByteArray& b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }

// A font of three tables: "head" (style bits), "name" (the family) and a
// Unicode "cmap" of format 4 with the given ranges of characters.
QByteArray makeCmapFont(const QString& family, quint16 macStyle, const std::vector<std::pair<quint16, quint16>>& chars)
{
    // Format 4 ends with a segment for 0xFFFF, hence one more than the ranges given. The ranges
    // are written in the order passed, and the format wants them ascending and not overlapping.
    const int segments = int(chars.size()) + 1;
    // The 12-byte header and three records of 16 bytes put "head" at 60, and its 54 bytes put
    // "name" at 114.
    const int headAt = 12 + 3 * 16, nameAt = headAt + 54;
    // A header of 6 bytes, one record of 12 and two bytes for each UTF-16 unit. For "Latin Sans"
    // that is 6 + 12 + 20 = 38, so "cmap" starts at 152.
    const int nameLength = 6 + 12 + 2 * family.size();
    // The subtable follows a 4-byte header and one 8-byte record. It has 16 fixed bytes and four
    // 2-byte values for each segment, so one range with the closing segment takes 32 bytes.
    const int cmapAt = nameAt + nameLength, subtable = 12, format4Length = 16 + 8 * segments;
    const int cmapLength = subtable + format4Length;
    // Filled with zeros, so each field not written below, such as the checksums and the segments'
    // range offsets, reads as 0.
    QByteArray b(cmapAt + cmapLength, '\0');
    fontPut32(b, 0, 0x00010000);
    fontPut16(b, 4, 3);
    // Writes one entry of the table directory: the tag, then the offset at 8 and the length at 12.
    // The checksum at 4 stays 0.
    const auto record = [&](int i, const char* tag, int offset, int length) {
        std::memcpy(b.data() + 12 + 16 * i, tag, 4);
        fontPut32(b, 12 + 16 * i + 8, quint32(offset));
        fontPut32(b, 12 + 16 * i + 12, quint32(length));
    };
    // The directory is sorted by tag, as the format asks, although the tables themselves lie in
    // another order in the file.
    record(0, "cmap", cmapAt, cmapLength);
    record(1, "head", headAt, 54);
    record(2, "name", nameAt, nameLength);
    // The style bits of "head"; the lowest one marks a bold face, which is how "Bold Symbols"
    // becomes bold.
    fontPut16(b, headAt + 44, macStyle);
    fontPut16(b, nameAt + 2, 1);
    // The characters of the name start 18 bytes into the table, right after the header and the
    // single record.
    fontPut16(b, nameAt + 4, 18);
    fontPut16(b, nameAt + 6, 3);
    fontPut16(b, nameAt + 8, 1);
    fontPut16(b, nameAt + 10, 0x409);
    fontPut16(b, nameAt + 12, 1);
    // The length counts bytes, not characters.
    fontPut16(b, nameAt + 14, quint16(2 * family.size()));
    for (int i = 0; i < family.size(); ++i)
        fontPut16(b, nameAt + 18 + 2 * i, family[i].unicode());
    fontPut16(b, cmapAt + 2, 1);
    fontPut16(b, cmapAt + 4, 3);
    fontPut16(b, cmapAt + 6, 1);
    fontPut32(b, cmapAt + 8, quint32(subtable));
    const int f = cmapAt + subtable;
    fontPut16(b, f, 4);
    fontPut16(b, f + 2, quint16(format4Length));
    fontPut16(b, f + 6, quint16(2 * segments));
    // A reserved 2-byte field separates the end codes from the start codes, hence the + 2. The
    // deltas follow directly, and the range offsets after them stay 0, so the glyph number comes
    // from the delta alone.
    const int ends = f + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments;
    for (int s = 0; s < segments; ++s) {
        const bool last = s == segments - 1;
        fontPut16(b, ends + 2 * s, last ? 0xFFFF : chars[size_t(s)].second);
        fontPut16(b, starts + 2 * s, last ? 0xFFFF : chars[size_t(s)].first);
        // Glyph number = character + 1, modulo 65536. A character in a range gets a glyph other
        // than 0, while 0xFFFF wraps round to 0, the missing glyph.
        fontPut16(b, deltas + 2 * s, 1);
    }
    return b;
}

void writeFontFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when it goes out of scope, so its bytes are on disk before the folder is
    // searched for fonts.
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The text engine chooses from these fonts while the fixture lives.
struct FallbackFonts
{
    FallbackFonts()
    {
        REQUIRE(dir.isValid());
        // The three fonts differ in what they cover: plain Latin alone, capitals with three
        // symbols, and a bold face with the degree sign alone. A fallback's name therefore tells
        // which rule picked it.
        writeFontFile(dir.filePath("latin.ttf"), makeCmapFont(QStringLiteral("Latin Sans"), 0, {{0x20, 0x7E}}));
        writeFontFile(dir.filePath("symbols.ttf"),
                  makeCmapFont(QStringLiteral("Symbol Extra"), 0, {{0x41, 0x5A}, {0xB0, 0xB1}, {0x2205, 0x2205}}));
        writeFontFile(dir.filePath("symbolsb.ttf"),
                  makeCmapFont(QStringLiteral("Bold Symbols"), 1, {{0xB0, 0xB0}}));
        // All three files have to be written first. The count shows that each generated font was
        // accepted, without which the fallback checks would mean little.
        REQUIRE(database.addFontFolders({dir.path()}) == 3);
        CKrTextEngine::Instance()->SetFontDatabase(&database);
    }
    // Runs before the members are destroyed, so the engine never holds the address of a database
    // that is gone.
    ~FallbackFonts() { CKrTextEngine::Instance()->ResetFontDatabase(); }

    // Deletes the font files when destroyed. The database is declared after it and so goes first.
    QTemporaryDir dir;
    CKrTTFDatabase database;
};

// A TrueType font that is no kernel-loaded one: no character map.
struct OtherTrueType : OdFont
{
    bool isShxFont() const override { return false; }
    bool hasCharacter(OdUInt32) const override { return false; }
};
} // namespace

TEST_CASE("a fallback face has every character that the font lacks" * kKrRunnerOnly)
{
    FallbackFonts fonts;
    CKrDbRootExtensionImpl root;
    // A shape font here is a name and the list of characters it has, so a test decides exactly
    // which ones are missing.
    const OdShxFont shapes(OdString("txt.shx"), {u'A', u'B'});
    const OdShxFont bigFont(OdString("big.shx"), {0xB0});

    SUBCASE("shape fonts: only when a TrueType face may stand in")
    {
        // The hook takes pointers that are not const, while the sample fonts are shared as const
        // objects.
        auto* font = const_cast<OdShxFont*>(&shapes);
        CHECK(root.GetFallbackFont(font, nullptr, u"AB", 2, true).isEmpty());
        // Only the degree sign is missing. Both symbol fonts have it, and the one of regular
        // weight is chosen.
        const CKrDbRootExtension::ttf face = root.GetFallbackFont(font, nullptr, u"A\u00B0", 2, true);
        CHECK(face.typeface == "Symbol Extra");
        CHECK(face.fileName == "symbols.ttf");
        CHECK(face.path == fonts.dir.filePath("symbols.ttf"));
        // The last argument decides whether a TrueType face may replace a shape font's characters.
        // With false the missing sign stays without a fallback.
        CHECK(root.GetFallbackFont(font, nullptr, u"A\u00B0", 2, false).isEmpty());
        // The big font has the degree sign: nothing is missing.
        CHECK(root.GetFallbackFont(font, const_cast<OdShxFont*>(&bigFont), u"A\u00B0", 2, true).isEmpty());
        // A character that no face has.
        CHECK(root.GetFallbackFont(font, nullptr, u"\u4E00", 1, true).isEmpty());
    }

    SUBCASE("TrueType fonts: another face, the font's own weight first")
    {
        const auto latin = CKrTextEngine::loadFont(fonts.database, OdTtfDescriptor(OdString("Latin Sans"), false, false));
        REQUIRE(latin);
        CHECK(latin->hasCharacter(u'~'));
        CHECK_FALSE(latin->hasCharacter(0xB0));
        CHECK(root.GetFallbackFont(latin.get(), nullptr, u"Az~", -1, false).isEmpty());
        // The last argument is false here too and a face is still found: it restricts shape fonts
        // and not TrueType ones.
        CHECK(root.GetFallbackFont(latin.get(), nullptr, u"x\u00B0", 2, false).typeface == "Symbol Extra");

        // No bold "Latin Sans" exists, and asking for it still gives a font. Its path goes into
        // the font built by hand below, which calls itself bold.
        const auto bold = CKrTextEngine::loadFont(fonts.database, OdTtfDescriptor(OdString("Latin Sans"), true, false));
        REQUIRE(bold);
        OdTrueTypeFont boldLatin(OdTtfDescriptor(OdString("Latin Sans"), true, false), bold->path(), 0,
                                 {{0x20, 0x7E}});
        // The same degree sign as above now leads to the bold face, because the font that lacks it
        // is bold.
        CHECK(root.GetFallbackFont(&boldLatin, nullptr, u"\u00B0", 1, false).typeface == "Bold Symbols");
        // Its own face is never its fallback.
        const auto symbols =
            CKrTextEngine::loadFont(fonts.database, OdTtfDescriptor(OdString("Symbol Extra"), false, false));
        REQUIRE(symbols);
        // The font has U+2205 itself and lacks only U+4E00, which none of the three fonts covers.
        CHECK(root.GetFallbackFont(symbols.get(), nullptr, u"\u2205\u4E00", 2, false).isEmpty());
    }

    SUBCASE("no font, or a TrueType font without a character map")
    {
        OtherTrueType other;
        CHECK(root.GetFallbackFont(nullptr, nullptr, u"\u00B0", 1, true).isEmpty());
        CHECK(root.GetFallbackFont(&other, nullptr, u"\u00B0", 1, true).isEmpty());
    }
}

// The folder's runner has no GUI application, so the kernel has no font
// database.
TEST_CASE("without a font database no fallback face is found" * kKrRunnerOnly)
{
    CKrDbRootExtensionImpl root;
    OdShxFont shapes(OdString("txt.shx"), {u'A'});
    CHECK(root.GetFallbackFont(&shapes, nullptr, u"\u00B0", 1, true).isEmpty());
}

// ---------------------------------------------------------------------------
// Shade plots

TEST_CASE("a device is set up to shade the plot of a layout by its plot settings")
{
    CKrDbRootExtensionImpl root;
    OdStaticRxObject<OdDbDatabase> db;
    // Adds a layout whose shade mode is present only as kept DXF text of group 76. A null mode
    // leaves the group out altogether.
    const auto addLayout = [&](const char* shadeMode) {
        OdDbLayoutPtr layout = OdRxObjectImpl<OdDbLayout>::createObject();
        if (shadeMode) {
            OdDbDxfKept& kept = layout->dxfKeptForWrite();
            kept.residue.append(76, shadeMode);
            kept.anchors.push_back({1, 0});
        }
        return db.addOdDbObject(layout.get());
    };
    // The value is padded with blanks, as DXF files write their integers, and must still be read
    // as 2.
    const OdDbObjectId hidden = addLayout("     2");
    const OdDbObjectId plain = addLayout(nullptr);
    const OdDbObjectId unknown = addLayout("9");
    // An object of the same database that is not a layout, so its id is valid but leads to no plot
    // settings.
    const OdDbObjectId other = db.addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());

    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    root.SetupDeviceShadePlot(device.get(), hidden);
    CHECK(device->shadePlotType() == CKrExportSettings::kHidden);
    // The device gets the layout's handle as a number, next to the shade type.
    CHECK(device->shadePlotLayout() == OdUInt64(hidden.getHandle()));
    root.SetupDeviceShadePlot(device.get(), plain);
    CHECK(device->shadePlotType() == CKrExportSettings::kAsDisplayed);
    CHECK(device->shadePlotLayout() == OdUInt64(plain.getHandle()));
    root.SetupDeviceShadePlot(device.get(), unknown);
    // A mode that is not known falls back to the type for a layout without the group.
    CHECK(device->shadePlotType() == CKrExportSettings::kAsDisplayed);
    for (const OdDbObjectId& id : {other, OdDbObjectId()}) {
        // Sets the hidden type and a layout first. Otherwise the state left by the call before
        // could pass for a reset.
        root.SetupDeviceShadePlot(device.get(), hidden);
        root.SetupDeviceShadePlot(device.get(), id);
        CHECK(device->shadePlotType() == CKrExportSettings::kAsDisplayed);
        // A handle of 0 means no layout, so nothing of the hidden layout remains.
        CHECK(device->shadePlotLayout() == 0);
    }
    root.SetupDeviceShadePlot(nullptr, hidden); // no device: nothing to set up
}

// ---------------------------------------------------------------------------
// Graphics model

namespace {
// A program database with a graphics model, as the program's own has.
class ModelDatabase : public CKrDatabase, public CKrGsModelSource
{
public:
    // The model is created on the heap member, so heap is declared before it: built first, and
    // destroyed after the model that uses it.
    ModelDatabase() : model(CreateModel(this, &heap)) {}
    CKrGsModel* GetGsModel() const override { return model.get(); }
    CKrPrivateHeapResource heap;
    std::unique_ptr<CKrGsModel> model;
};

// An entity that the graphics system draws.
struct DrawableLine : OdDbLine, OdDbDrawableEntity
{
    // Both base classes take part in drawing, so the call is passed on to the line by its
    // qualified name; an unqualified call would come back here for ever.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override
    {
        return OdDbLine::subSetAttributes(traits);
    }
    bool getGeomExtents(OdGePoint3d& min, OdGePoint3d& max) const override
    {
        min = startPoint();
        max = endPoint();
        return true;
    }
};

// Counts the updates and does nothing else, which is enough to tell whether a graphics change got
// as far as the device.
struct CountingDevice : CKrDisplayDeviceBase
{
    bool isViewportNumberAdded(OdInt16) const override { return false; }
    void Update() override { ++updates; }
    void Rebuild() override {}
    void Regenerate(const OdDbObjectId&) override {}
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return {}; }
    void RenderToImage(QImage&) override {}
    OdUInt32 GetBackgroundColor() const override { return 0; }
    int updates = 0;
};

struct DeviceDocument : CKrDocumentStub
{
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrDisplayDeviceBase* GetDevice() const override { return device; }
    OdDbDatabasePtr database;
    // Not owned: the device has to outlive its use by the document.
    CKrDisplayDeviceBase* device = nullptr;
};


struct DocumentServices : CKrTestServices
{
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrDocumentManagerStub documents;
};
} // namespace

TEST_CASE("a drawing's graphics change reaches its graphics model and the device of the active document")
{
    CKrDbCoreExtensionImpl core;
    OdSmartPtr<ModelDatabase> db = OdRxObjectImpl<ModelDatabase>::createObject();
    OdSmartPtr<ModelDatabase> other = OdRxObjectImpl<ModelDatabase>::createObject();
    CountingDevice device;
    const auto document = std::make_shared<DeviceDocument>();
    document->database = db;
    document->device = &device;
    DocumentServices services;
    CKrTestServicesScope scope(&services);

    // Services without an active document: the change must still reach the drawing's own model,
    // since only the device depends on the document.
    core.OnDatabaseGraphicsChange(db.get(), 1);
    CHECK(db->model->IsRegenPending());
    CHECK_FALSE(other->model->IsRegenPending());
    CHECK(device.updates == 0); // no active document

    services.documents.document = document;
    // Clears what the first call left, so the check below shows that a change to the other drawing
    // does not touch this model.
    db->model->ClearInvalidated();
    core.OnDatabaseGraphicsChange(other.get(), 1);
    CHECK(other->model->IsRegenPending());
    CHECK_FALSE(db->model->IsRegenPending());
    CHECK(device.updates == 0); // the active document shows another drawing
    core.OnDatabaseGraphicsChange(db.get(), 1);
    // Exactly one update after three calls: only the last one named the drawing that the active
    // document shows.
    CHECK(device.updates == 1);

    // A plain database of the kit is no program database: nothing happens.
    OdStaticRxObject<OdDbDatabase> plain;
    // The plain database becomes that of the active document, so the missing update comes from its
    // kind and not from a document that shows another drawing.
    document->database = OdDbDatabasePtr(&plain);
    core.OnDatabaseGraphicsChange(&plain, 1);
    CHECK(device.updates == 1);
    // The document was declared before the plain database and outlives it, so it has to let go of
    // that stack object here.
    document->database = OdDbDatabasePtr();
}

TEST_CASE("the model flag of a drawable is set in the model that owns its cache node")
{
    CKrDbCoreExtensionImpl core;
    OdSmartPtr<ModelDatabase> db = OdRxObjectImpl<ModelDatabase>::createObject();
    OdSmartPtr<DrawableLine> line = OdRxObjectImpl<DrawableLine>::createObject();
    const OdDbObjectId lineId = db->addOdDbObject(line.get());
    OdSmartPtr<OdDbLine> door = OdRxObjectImpl<OdDbLine>::createObject();
    const OdDbObjectId doorId = db->addOdDbObject(door.get());
    CKrGsModel& model = *db->model;

    // No node yet, then a node of no model: nothing to set.
    core.SetDrawableModelFlag(line.get(), true);
    // This node was not made by a model and has no owner, so there is no place to set the flag.
    line->setGsNode(std::make_shared<OdGsCacheNode>());
    core.SetDrawableModelFlag(line.get(), true);
    // Checked after both calls; neither may have found its way to the model through the line's
    // database.
    CHECK(model.GetObjectFlags(lineId) == 0);

    // A node made by the model leads back to it, and this link is how the flag finds its model.
    line->setGsNode(model.createNode());
    CHECK(OdGsModel::ownerOf(line->gsNode()) == &model);
    // Sets another flag beforehand, to show that the calls below change bit 2 alone: 8 becomes 10
    // and then 8 again.
    model.UpdateObjectFlags({lineId}, 8, 0);
    core.SetDrawableModelFlag(line.get(), true);
    CHECK(model.GetObjectFlags(lineId) == (8 | 2));
    core.SetDrawableModelFlag(line.get(), false);
    CHECK(model.GetObjectFlags(lineId) == 8);

    // With a handle the flag goes to the handle's object.
    core.SetDrawableModelFlag(line.get(), true, doorId);
    // The door has no cache node. The model is found through the line's node, and only the object
    // whose flag is set differs.
    CHECK(model.GetObjectFlags(doorId) == 2);
    CHECK(model.GetObjectFlags(lineId) == 8);

    // A node outlives its model without an owner.
    OdSmartPtr<DrawableLine> loose = OdRxObjectImpl<DrawableLine>::createObject();
    {
        // The database and its model end with this block, while the line outside keeps the node
        // alive through its shared pointer.
        OdSmartPtr<ModelDatabase> gone = OdRxObjectImpl<ModelDatabase>::createObject();
        loose->setGsNode(gone->model->createNode());
        CHECK(OdGsModel::ownerOf(loose->gsNode()) == gone->model.get());
    }
    CHECK(OdGsModel::ownerOf(loose->gsNode()) == nullptr);
    // With no owner left the call has to return without touching the destroyed model.
    core.SetDrawableModelFlag(loose.get(), true);
}

// ---------------------------------------------------------------------------
// Thumbnails

namespace {
// A raster image of the kernel's kind made here (the kernel's own lives in
// its GUI library).
class TestRasterImage : public OdGiRasterImage, public CKrRasterImageAccess
{
public:
    // Code 4 converts the picture to 32-bit colour and any other code keeps it as it is.
    void Fill(const QImage& image, int formatCode) override
    {
        m_image = formatCode == 4 ? image.convertToFormat(QImage::Format_ARGB32) : image;
        // Remembers the format before the conversion, so a test can still see that it was handed a
        // picture of 256 colours.
        filledFrom = image.format();
    }
    const QImage& GetImage() const override { return m_image; }
    OdUInt32 pixelWidth() const override { return OdUInt32(m_image.width()); }
    OdUInt32 pixelHeight() const override { return OdUInt32(m_image.height()); }
    QImage::Format filledFrom = QImage::Format_Invalid;

private:
    QImage m_image;
};

// A plain raster image that is no kernel image.
struct ForeignRasterImage : OdGiRasterImage
{
    OdUInt32 pixelWidth() const override { return 1; }
    OdUInt32 pixelHeight() const override { return 1; }
};

// The raster services make test images while the scope lives.
struct RasterFactoryScope
{
    // The factory is global, so the one in force is saved first and put back at the end. Scopes
    // can therefore be nested, as the thumbnail test does.
    explicit RasterFactoryScope(OdRxRasterImageFactory factory) : previous(odrxGetRasterImageFactory())
    {
        odrxSetRasterImageFactory(std::move(factory));
    }
    ~RasterFactoryScope() { odrxSetRasterImageFactory(previous); }
    OdRxRasterImageFactory previous;
};

// A core hook whose preview is a prepared picture: its left half
// transparent, its right half red.
class PreviewCore : public CKrDbCoreExtensionImpl
{
public:
    // Replaces only the preview step, so the inherited CreateThumbnailBitmap runs on a picture
    // whose pixels are known.
    OdSmartPtr<OdGiRasterImage> CreatePreviewImage(OdDbDatabase*, int width, int height) override
    {
        ++previews;
        // Stands for a preview that could not be made.
        if (!makePreview)
            return OdSmartPtr<OdGiRasterImage>();
        OdSmartPtr<TestRasterImage> image = OdRxObjectImpl<TestRasterImage>::createObject();
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // For a width of 40, columns 20 to 39 become red and 0 to 19 stay transparent.
        for (int y = 0; y < height; ++y)
            for (int x = width / 2; x < width; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        // Code 0 keeps the picture unconverted, so its transparency is still there when the
        // background is put behind it.
        image->Fill(picture, 0);
        return image;
    }
    bool makePreview = true;
    int previews = 0;
};
} // namespace

TEST_CASE("a thumbnail is the preview over the background of the active viewport's space, in 256 colours" *
          kKrRunnerOnly)
{
    RasterFactoryScope factory([] { return OdRxObjectPtr(OdRxObjectImpl<TestRasterImage>::createObject()); });
    PreviewCore core;
    OdSmartPtr<OdDbDatabase> model = OdRxObjectImpl<OdDbDatabase>::createObject();
    model->readFile(OdFileBuf::open(OdString(QStringLiteral(KR_DXF_TEST_DATA "/model_2018.dxf")), Oda::kFileRead,
                                    Oda::kOpenExisting)
                        .get());
    OdSmartPtr<OdDbDatabase> sheet = OdRxObjectImpl<OdDbDatabase>::createObject();
    // TILEMODE 0 makes a layout current instead of model space, so this otherwise empty database
    // asks for the other background.
    sheet->initHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(0)).get());

    struct Row
    {
        const char* what;
        OdDbDatabase* database;
        QRgb background;
    };
    const Row rows[] = {
        {"model space: the model background (black by default)", model.get(), qRgb(0, 0, 0)},
        {"a layout: the layout background (white by default)", sheet.get(), qRgb(255, 255, 255)},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        const OdSmartPtr<OdGiRasterImage> thumbnail = core.CreateThumbnailBitmap(row.database, 40, 20);
        const auto* image = dynamic_cast<const TestRasterImage*>(thumbnail.get());
        // The casts below need the image made by the factory; a null thumbnail stops the test
        // here.
        REQUIRE(image);
        CHECK(image->filledFrom == QImage::Format_Indexed8);
        CHECK(image->GetImage().size() == QSize(40, 20));
        // Column 5 lies in the transparent half and so shows the background. Going through QColor
        // drops the alpha value, so only the colour is compared.
        CHECK(QColor(image->GetImage().pixel(5, 10)).rgb() == row.background);
        // Column 35 lies in the red half, and its red must come through the reduction to 256
        // colours unchanged.
        CHECK(QColor(image->GetImage().pixel(35, 10)).rgb() == qRgb(255, 0, 0));
    }

    // No preview: no thumbnail.
    core.makePreview = false;
    CHECK(core.CreateThumbnailBitmap(model.get(), 40, 20).isNull());
    core.makePreview = true;

    // Raster services that make no kernel image: the kit hears of it.
    {
        RasterFactoryScope foreign([] { return OdRxObjectPtr(OdRxObjectImpl<ForeignRasterImage>::createObject()); });
        // A wrong kind of image throws, where a missing preview above gave a null result. The
        // inner scope then puts the working factory back for the rest of the test.
        CHECK_THROWS_AS(core.CreateThumbnailBitmap(model.get(), 40, 20), OdError_NotThatKindOfClass);
    }

    // The core's own preview is the kit's picture of model space, in any
    // process: a thumbnail of the drawing on the model background.
    CKrDbCoreExtensionImpl plain;
    // Uses the hook without the replaced preview, so the drawing itself has to be rendered.
    const OdSmartPtr<OdGiRasterImage> drawn = plain.CreateThumbnailBitmap(model.get(), 40, 20);
    const auto* image = dynamic_cast<const TestRasterImage*>(drawn.get());
    REQUIRE(image);
    CHECK(image->GetImage().size() == QSize(40, 20));
    int ink = 0;
    // Counts the pixels that differ from the black background. A single one is enough, so the
    // check does not depend on how the lines fall on so small a picture.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ink += QColor(image->GetImage().pixel(x, y)).rgb() != qRgb(0, 0, 0);
    CHECK(ink > 0);
}

// ---------------------------------------------------------------------------
// Undo blocks

TEST_CASE("the kit undoes a block of one database between its begin and end, nested")
{
    CKrDbCoreExtensionImpl core;
    OdStaticRxObject<OdDbDatabase> db, other;
    CHECK_FALSE(core.IsUndoingBlock(&db));
    // The stray end must not be carried over as a debt: with a count of -1, the two begins and one
    // end below would come to 0 and the block would look finished.
    core.EndUndoingBlock(&db); // an end without a begin changes nothing
    core.BeginUndoingBlock(&db);
    core.BeginUndoingBlock(&db);
    core.EndUndoingBlock(&db);
    // Two begins less one end leave one level open, so the block is still being undone.
    CHECK(core.IsUndoingBlock(&db));
    // The nesting is kept for each database by itself, and null is in no block.
    CHECK_FALSE(core.IsUndoingBlock(&other));
    CHECK_FALSE(core.IsUndoingBlock(nullptr));
    core.EndUndoingBlock(&db);
    CHECK_FALSE(core.IsUndoingBlock(&db));
    // After its last end a database can begin a new block as if it had never had one.
    core.BeginUndoingBlock(&db);
    CHECK(core.IsUndoingBlock(&db));
}
