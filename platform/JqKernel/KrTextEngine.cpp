/*
 * Lays text out, finds a glyph for each character, then draws or measures the result; both uses
 * share the same steps. layOut turns UTF-16 and %% codes into characters, shapeText gives them
 * faces, glyphs and pen positions in cell units, where a capital letter is 1 high, and the drawing
 * functions carry these to the world along u and v. When no face can be had, plain boxes one unit
 * apart stand for the characters. Chosen faces are cached under m_faceMutex and dropped when
 * another database comes into use. findFace, the search for a substitute face, also answers the
 * fallback questions about fonts.
 */
#include "KrTextEngine.h"
#include "KrTTFDatabase.h"
#include "KrTTFGlyphs.h"
#include "OdGiTextMeasure.h"
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {
// Handed to the kit by the initialiser of g_engineMeasures, whose comma expression makes the call
// and yields true. The engine itself is built only when it is first asked for.
bool engineTextExtents(const OdGiTextStyle* style, const char16_t* text, int length, bool raw, OdGeExtents3d& box,
                       double& advance)
{
    return CKrTextEngine::Instance()->textExtents(style, text, length, raw, box, advance);
}
// The kit measures text with the engine that draws it, whenever the engine
// is linked in.
[[maybe_unused]] const bool g_engineMeasures = (odgiSetTextExtentsFunction(&engineTextExtents), true);
} // namespace

CKrTextEngine* CKrTextEngine::Instance()
{
    // Lives as long as the process: the kit may draw until its very end.
    static CKrTextEngine* const engine = new CKrTextEngine;
    return engine;
}

void CKrTextEngine::SetFontDatabase(CKrTTFDatabase* database)
{
    // The pointer is stored before the flag. The other way round, fonts() on another thread could
    // see the flag and still load the old pointer.
    m_fonts = database;
    m_fontsSet = true;
}

void CKrTextEngine::ResetFontDatabase()
{
    // The flag goes first here, else fonts() could meet a set flag with a null pointer.
    m_fontsSet = false;
    m_fonts = nullptr;
}

CKrTTFDatabase* CKrTextEngine::fonts() const
{
    // A database set to null stays null and is not replaced by the system's, so text is then drawn
    // as cells.
    return m_fontsSet ? m_fonts.load() : CKrTTFDatabase::instance();
}

std::vector<CKrTextEngine::Character> CKrTextEngine::layOut(const char16_t* text, int length, bool raw)
{
    std::vector<Character> out;
    if (!text)
        return out;
    // A negative length means that the text ends at its first zero.
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    // Both states belong to the whole run: a code flips them, each character records them as they
    // are, and a line left open runs to the end.
    bool underline = false, overline = false;
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (int i = 0; i < length; ++i) {
        OdUInt32 c = text[i];
        // The bound makes sure that the character after %% exists; a %% at the very end is
        // therefore ordinary text.
        if (!raw && c == u'%' && i + 2 < length && text[i + 1] == u'%') {
            const char16_t code = text[i + 2];
            switch (code) {
            // With the loop's own step, i += 2 passes all three characters of the code: 45%%d
            // gives 4, 5 and the degree sign.
            case u'd': case u'D': out.push_back({0x00B0, underline, overline}); i += 2; continue;
            case u'p': case u'P': out.push_back({0x00B1, underline, overline}); i += 2; continue;
            case u'c': case u'C': out.push_back({0x2205, underline, overline}); i += 2; continue;
            case u'%': out.push_back({u'%', underline, overline}); i += 2; continue;
            // Switching codes add no character, so they take up no width.
            case u'u': case u'U': underline = !underline; i += 2; continue;
            case u'o': case u'O': overline = !overline; i += 2; continue;
            default:
                if (i + 4 < length && isDigit(code) && isDigit(text[i + 3]) && isDigit(text[i + 4])) {
                    // Three decimal digits name a code: %%065 gives 0 + 60 + 5 = 65, the letter A.
                    const OdUInt32 value = OdUInt32((code - u'0') * 100 + (text[i + 3] - u'0') * 10 + (text[i + 4] - u'0'));
                    out.push_back({value, underline, overline});
                    i += 4;
                    continue;
                }
                // Leaves only the switch. The first % is then added as itself and the loop goes on
                // with the second, so %%x comes out as its three characters.
                break;
            }
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The halves D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its
            // partner fails the test above and is kept as its own value.
            c = 0x10000 + ((c - 0xD800) << 10) + (OdUInt32(text[i + 1]) - 0xDC00);
            ++i;
        }
        out.push_back({c, underline, overline});
    }
    return out;
}

namespace {
bool finite(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Control characters, the space, the no-break space and the ideographic space draw nothing
// themselves, but an under- or overline still passes through them.
bool isBlank(OdUInt32 c) { return c <= 0x20 || c == 0x3000 || c == 0xA0; }

// The typefaces tried, in order, for text whose own font cannot be drawn
// (shape fonts, fonts the system lacks): common sans faces.
const char* const kDefaultTypefaces[] = {"DejaVu Sans", "Liberation Sans", "Arial", "Noto Sans", "FreeSans"};

// Each call gives one closed outline or line in world points.
template <class Polyline>
void drawCells(const std::vector<CKrTextEngine::Character>& characters, const OdGePoint3d& position,
               const OdGeVector3d& u, const OdGeVector3d& v, double oblique, Polyline polyline)
{
    const double shear = std::isfinite(oblique) ? std::tan(oblique) : 0.0;
    // Maps cell units to the world. Obliquing moves a point sideways in proportion to its height:
    // at 45 degrees a point at height 1 moves by one unit, one on the base line stays.
    const auto at = [&](double x, double y) -> OdGePoint3d { return position + (x + y * shear) * u + y * v; };
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const double x = double(i);
        const CKrTextEngine::Character& c = characters[i];
        if (!isBlank(c.codePoint)) {
            // The box leaves a tenth of the cell free on each side so that neighbours stay apart;
            // the fifth point repeats the first to close the line.
            const OdGePoint3d box[5] = {at(x + 0.1, 0.0), at(x + 0.9, 0.0), at(x + 0.9, 1.0), at(x + 0.1, 1.0),
                                        at(x + 0.1, 0.0)};
            polyline(5, box);
        }
        if (c.underline) {
            const OdGePoint3d line[2] = {at(x, -0.15), at(x + 1.0, -0.15)};
            polyline(2, line);
        }
        if (c.overline) {
            const OdGePoint3d line[2] = {at(x, 1.15), at(x + 1.0, 1.15)};
            polyline(2, line);
        }
    }
}
} // namespace

// The laid-out glyphs: for each character its face and glyph (none for a
// blank), its pen position and advance in cell units.
struct CKrTextEngine::Glyphs
{
    struct Item
    {
        // Null for a blank, which has an advance but no outline; drawing and measuring both test
        // this before they ask for the glyph.
        std::shared_ptr<const CKrTTFGlyphFace> face;
        quint32 glyph = 0;
        double x = 0.0;
        double advance = 0.0;
        double scale = 0.0; // cell units per font unit
        bool underline = false;
        bool overline = false;
    };
    std::vector<Item> items;
    double advance = 0.0;
};

bool CKrTextEngine::shapeText(const std::vector<Character>& characters, const OdGiTextStyle* style, Glyphs& out)
{
    const CKrTTFDatabase* database = fonts();
    // False here, or below without a primary face, tells the callers to use cells instead.
    if (!database)
        return false;
    // Held until the end, because the caches and the iterator into them are used throughout.
    // findFace is called under this lock and so must not take it itself.
    std::lock_guard<std::mutex> lock(m_faceMutex);
    // Faces chosen from one database mean nothing for another, so both caches start afresh when
    // the pointer differs.
    if (m_facesOf != database) {
        m_styleFaces.clear();
        m_fallbackFaces.clear();
        m_facesOf = database;
    }
    // The style's face: its typeface, else its font file when that is a
    // TrueType file; anything else (shape fonts) the default face.
    OdTtfDescriptor descriptor = style ? style->ttfDescriptor() : OdTtfDescriptor();
    const QString file = style ? QString(style->fileName()) : QString();
    const bool trueTypeFile = file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) ||
                              file.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive) ||
                              file.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
    // Bold upright Arial without a TrueType file gives the key Arial||10. Shape file names are
    // left out, so styles that differ only in them share one entry.
    const QString key = QString(descriptor.typeface()) + QLatin1Char('|') + (trueTypeFile ? file : QString()) +
                        QLatin1Char('|') + QString::number(descriptor.isBold()) + QString::number(descriptor.isItalic());
    auto known = m_styleFaces.find(key);
    if (known == m_styleFaces.end()) {
        std::shared_ptr<const CKrTTFGlyphFace> face;
        if (!descriptor.typeface().isEmpty() || trueTypeFile) {
            // Without a typeface the search goes by the bare file name, so the font is found
            // whichever folder it lies in.
            if (descriptor.typeface().isEmpty())
                descriptor.setFileName(OdString(QFileInfo(file).fileName()));
            if (const CKrTTFStylePtr found = database->findByDescriptor(descriptor, false))
                face = CKrTTFGlyphFace::load(found->fullPath(), found->faceIndex());
        }
        // Also reached when a style was found but its file gave no usable outlines.
        if (!face) {
            // The exact search accepts only upright faces of normal weight, so default text is not
            // bold by accident. A typeface whose file does not load passes the turn to the next.
            for (const char* typeface : kDefaultTypefaces)
                if (const CKrTTFStylePtr found =
                        database->findByDescriptor(OdTtfDescriptor(OdString(typeface), false, false), true))
                    if ((face = CKrTTFGlyphFace::load(found->fullPath(), found->faceIndex())))
                        break;
        }
        if (!face) {
            // Any upright face of normal weight, by typeface.
            std::vector<CKrTTFStylePtr> styles = database->styles();
            std::stable_sort(styles.begin(), styles.end(), [](const CKrTTFStylePtr& a, const CKrTTFStylePtr& b) {
                return a->typeface().compare(b->typeface(), Qt::CaseInsensitive) < 0;
            });
            // Goes on until a face really loads, as a listed style need not have outlines that can
            // be read.
            for (const CKrTTFStylePtr& candidate : styles)
                if (!candidate->isBold() && !candidate->isItalic())
                    if ((face = CKrTTFGlyphFace::load(candidate->fullPath(), candidate->faceIndex())))
                        break;
        }
        // A null face is stored as well, so a search that found nothing is not repeated for each
        // text.
        known = m_styleFaces.emplace(key, face).first;
    }
    const std::shared_ptr<const CKrTTFGlyphFace> primary = known->second;
    if (!primary)
        return false;
    // A face for a character the primary face lacks: the first face of
    // the database, by typeface, that has it (chosen once per character).
    const auto fallbackFor = [&](OdUInt32 c) -> std::shared_ptr<const CKrTTFGlyphFace> {
        const auto it = m_fallbackFaces.find(c);
        if (it != m_fallbackFaces.end())
            return it->second;
        std::shared_ptr<const CKrTTFGlyphFace> face;
        // Bounds the cache: once 4096 characters are stored, a new one is not searched for and
        // shows the primary face's missing glyph.
        if (m_fallbackFaces.size() < 4096) {
            // An empty path with index -1 leaves no face out of the search.
            const OdTtfFallbackFont choice = findFace({c}, OdString(), -1, false, false);
            if (!choice.isEmpty())
                face = CKrTTFGlyphFace::load(choice.path, choice.faceIndex);
            // Stored even when null, so that a character no face has costs one search only.
            m_fallbackFaces.emplace(c, face);
        }
        return face;
    };
    out.items.clear();
    out.items.reserve(characters.size());
    double pen = 0.0;
    const double spaceAdvance = [&] {
        const quint32 g = primary->glyphIndex(0x20);
        // Dividing by the capital height gives cell units: an advance of 512 in a face with
        // capitals 1024 high is 0.5. A face without a space glyph gets 0.35.
        return g ? primary->advance(g) / primary->capHeight() : 0.35;
    }();
    for (const Character& c : characters) {
        Glyphs::Item item;
        item.x = pen;
        item.underline = c.underline;
        item.overline = c.overline;
        if (isBlank(c.codePoint)) {
            // Control characters take no width, and the ideographic space takes that of two
            // spaces.
            item.advance = c.codePoint < 0x20 ? 0.0 : spaceAdvance * (c.codePoint == 0x3000 ? 2.0 : 1.0);
        } else {
            std::shared_ptr<const CKrTTFGlyphFace> face = primary;
            quint32 glyph = primary->glyphIndex(c.codePoint);
            if (!glyph)
                if (std::shared_ptr<const CKrTTFGlyphFace> other = fallbackFor(c.codePoint)) {
                    const quint32 g = other->glyphIndex(c.codePoint);
                    // The face was chosen by the database's ranges, not by its own character map,
                    // so its answer is checked before it replaces the primary face.
                    if (g) {
                        face = other;
                        glyph = g;
                    }
                }
            // The missing glyph of the primary face when none has it.
            item.face = face;
            item.glyph = glyph;
            // Each face is scaled by its own capital height, so capitals from a fallback face
            // stand as high as those of the primary one.
            item.scale = 1.0 / face->capHeight();
            item.advance = face->advance(glyph) * item.scale;
        }
        pen += item.advance;
        out.items.push_back(std::move(item));
    }
    // The pen's final place is the width of the whole text, blanks at its end included.
    out.advance = pen;
    return true;
}

namespace {
// Draws shaped glyphs: outlines through `fill` (loops of world points),
// under- and overlines through `line`.
template <class Glyphs, class Fill, class Line>
void drawShaped(const Glyphs& glyphs, const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                double oblique, Fill fill, Line line)
{
    const double shear = std::isfinite(oblique) ? std::tan(oblique) : 0.0;
    const auto at = [&](double x, double y) -> OdGePoint3d { return position + (x + y * shear) * u + y * v; };
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> sizes;
    for (const auto& item : glyphs.items) {
        if (item.face) {
            // The two buffers are emptied but keep their memory from glyph to glyph.
            points.clear();
            sizes.clear();
            for (const auto& contour : item.face->outline(item.glyph)) {
                for (const OdGePoint2d& p : contour)
                    points.push_back(at(item.x + p.x * item.scale, p.y * item.scale));
                // One size per contour, while the points of all contours lie one after another.
                // The receiver needs both to tell the loops apart.
                sizes.push_back(OdInt32(contour.size()));
            }
            if (!sizes.empty())
                fill(OdInt32(sizes.size()), sizes.data(), points.data());
        }
        if (item.underline) {
            // The line spans the whole advance, so the pieces of neighbouring characters meet.
            // Blanks get theirs too, as this stands outside the test for a face.
            const OdGePoint3d segment[2] = {at(item.x, -0.15), at(item.x + item.advance, -0.15)};
            line(2, segment);
        }
        if (item.overline) {
            const OdGePoint3d segment[2] = {at(item.x, 1.15), at(item.x + item.advance, 1.15)};
            line(2, segment);
        }
    }
}
} // namespace

bool CKrTextEngine::drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                             const OdGeVector3d& v, const char16_t* text, int length, bool raw,
                             const OdGiTextStyle* style, const OdGeVector3d* extrusion)
{
    // Vectors without length would press the text into a line or a point, so they are refused
    // before anything is drawn.
    if (!geometry || !text || !finite(position) || !finite(u) || !finite(v) || u.length() == 0.0 ||
        v.length() == 0.0)
        return false;
    const OdGeVector3d normal = odgeNormalized(odgeCross(u, v));
    // Parallel u and v span no plane; a normal without length is passed on as null.
    const OdGeVector3d* normalOrNull = normal.length() > 0.0 ? &normal : nullptr;
    const std::vector<Character> characters = layOut(text, length, raw);
    const double oblique = style ? style->obliquingAngle() : 0.0;
    Glyphs glyphs;
    if (shapeText(characters, style, glyphs)) {
        drawShaped(
            glyphs, position, u, v, oblique,
            [&](OdInt32 loops, const OdInt32* sizes, const OdGePoint3d* points) {
                // All loops of a glyph go out in one call, so that the inner contour of an O
                // belongs to the same shape as the outer.
                geometry->polygonsProc(loops, sizes, points, normalOrNull);
            },
            [&](OdInt32 n, const OdGePoint3d* points) { geometry->polylineProc(n, points, normalOrNull, extrusion, -1); });
        return true;
    }
    // Cells are drawn as open polylines rather than filled polygons, and the call still counts as
    // success.
    drawCells(characters, position, u, v, oblique, [&](OdInt32 n, const OdGePoint3d* points) {
        geometry->polylineProc(n, points, normalOrNull, extrusion, -1);
    });
    return true;
}

bool CKrTextEngine::drawText(OdGiCommonDraw* draw, OdGePoint3d& position, const char16_t* text, int length,
                             const OdGiTextStyle* style, OdUInt32 flags)
{
    const double height = style ? style->textSize() : 1.0;
    const double width = height * (style ? style->xScale() : 1.0);
    // Refusing comes before any change, so a failed call leaves the caller's position as it was.
    if (!draw || !text || !finite(position) || !std::isfinite(height) || !std::isfinite(width) || height == 0.0 ||
        width == 0.0)
        return false;
    const OdGeVector3d u(width, 0.0, 0.0), v(0.0, height, 0.0), normal(0.0, 0.0, height > 0 ? 1.0 : -1.0);
    const std::vector<Character> characters = layOut(text, length, (flags & kRawText) != 0);
    OdGiGeometry& geometry = draw->rawGeometry();
    const double oblique = style ? style->obliquingAngle() : 0.0;
    Glyphs glyphs;
    if (shapeText(characters, style, glyphs)) {
        std::vector<OdInt32> faces;
        drawShaped(
            glyphs, position, u, v, oblique,
            [&](OdInt32 loops, const OdInt32* sizes, const OdGePoint3d* points) {
                // One face with the other loops as its holes: even-odd.
                faces.clear();
                OdInt32 at = 0, total = 0;
                for (OdInt32 i = 0; i < loops; ++i)
                    total += sizes[i];
                for (OdInt32 i = 0; i < loops; ++i) {
                    // A face is its point count followed by point indices, and a negative count
                    // marks a hole. Loops of 4 and 3 points give 4, 0, 1, 2, 3, -3, 4, 5, 6.
                    faces.push_back(i == 0 ? sizes[i] : -sizes[i]);
                    for (OdInt32 k = 0; k < sizes[i]; ++k)
                        faces.push_back(at + k);
                    // Indices run on through all loops, so the next loop starts after the points
                    // of this one.
                    at += sizes[i];
                }
                geometry.shell(total, points, OdInt32(faces.size()), faces.data());
            },
            [&](OdInt32 n, const OdGePoint3d* points) { geometry.polyline(n, points, &normal); });
        // The position moves along the base line by the text's advance, so a following call
        // continues where this one ended.
        position = position + glyphs.advance * u;
        return true;
    }
    drawCells(characters, position, u, v, oblique,
              [&](OdInt32 n, const OdGePoint3d* points) { geometry.polyline(n, points, &normal); });
    // Every laid-out character moves the position by one cell, blanks too, to match the places
    // drawCells used.
    position = position + double(characters.size()) * u;
    return true;
}

bool CKrTextEngine::textExtents(const OdGiTextStyle* style, const char16_t* text, int length, bool raw,
                                OdGeExtents3d& box, double& advance)
{
    const double height = style ? style->textSize() : 1.0;
    const double width = style && std::isfinite(style->xScale()) && style->xScale() > 0.0 ? style->xScale() : 1.0;
    // Both results are reset before the checks, so a refused call leaves an empty box and no
    // advance instead of old values.
    box = OdGeExtents3d();
    advance = 0.0;
    if (!text || !std::isfinite(height) || height == 0.0)
        return false;
    const std::vector<Character> characters = layOut(text, length, raw);
    Glyphs glyphs;
    if (!shapeText(characters, style, glyphs)) {
        // Cells: one text height, times the width factor, per character.
        advance = double(characters.size()) * height * width;
        for (std::size_t i = 0; i < characters.size(); ++i)
            if (!isBlank(characters[i].codePoint)) {
                // The same tenths as in drawCells: with height 2 and width factor 1, character 3
                // reaches from 6.2 to 7.8.
                box.addPoint(OdGePoint3d((double(i) + 0.1) * height * width, 0.0, 0.0));
                box.addPoint(OdGePoint3d((double(i) + 0.9) * height * width, height, 0.0));
            }
        return true;
    }
    // Only outline points enter the box. Text of blanks alone therefore keeps an empty box but
    // still has an advance.
    for (const Glyphs::Item& item : glyphs.items) {
        if (!item.face)
            continue;
        for (const auto& contour : item.face->outline(item.glyph))
            for (const OdGePoint2d& p : contour)
                box.addPoint(OdGePoint3d((item.x + p.x * item.scale) * height * width, p.y * item.scale * height, 0.0));
    }
    // An advance of 2.5 cells at height 10 and width factor 0.8 gives 20.
    advance = glyphs.advance * height * width;
    return true;
}

namespace {
// The characters of the text that the fonts lack, each once; spaces and
// control characters need no font.
std::vector<OdUInt32> missingCharacters(const char16_t* text, int length, const OdFont* font, const OdFont* bigFont)
{
    std::vector<OdUInt32> missing;
    // Laid out as raw text, so %% codes are not interpreted and their characters are looked up as
    // written.
    for (const CKrTextEngine::Character& c : CKrTextEngine::layOut(text, length, true)) {
        if (c.codePoint <= 0x20 || (font && font->hasCharacter(c.codePoint)) ||
            (bigFont && bigFont->hasCharacter(c.codePoint)))
            continue;
        if (std::find(missing.begin(), missing.end(), c.codePoint) == missing.end())
            missing.push_back(c.codePoint);
    }
    return missing;
}

bool covers(const std::vector<std::pair<OdUInt32, OdUInt32>>& ranges, OdUInt32 c)
{
    // Finds the first range that starts after c, so only the one before it can hold c. With 65-90
    // and 97-122, code 95 leads back to 65-90 and is not covered. This needs sorted ranges that do
    // not overlap, as characterRanges returns them.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(c, OdUInt32(0xFFFFFFFF)));
    return it != ranges.begin() && std::prev(it)->first <= c && c <= std::prev(it)->second;
}
} // namespace

OdTtfFallbackFont CKrTextEngine::findFace(const std::vector<OdUInt32>& missing, const OdString& skipPath,
                                          int skipFace, bool bold, bool italic) const
{
    const CKrTTFDatabase* database = fonts();
    // An empty list must stop here: every face would cover it, and the first would be taken for no
    // reason.
    if (missing.empty() || !database)
        return {};
    std::vector<CKrTTFStylePtr> styles = database->styles();
    // The font's own weight and slant first, then by typeface, so that the
    // choice does not depend on the order the fonts were found in.
    std::stable_sort(styles.begin(), styles.end(), [&](const CKrTTFStylePtr& a, const CKrTTFStylePtr& b) {
        const bool aSame = a->isBold() == bold && a->isItalic() == italic;
        const bool bSame = b->isBold() == bold && b->isItalic() == italic;
        if (aSame != bSame)
            return aSame;
        return a->typeface().compare(b->typeface(), Qt::CaseInsensitive) < 0;
    });
    for (const CKrTTFStylePtr& style : styles) {
        // Passes over the very face that lacks the characters. An empty path or an index of -1
        // excludes none.
        if (style->faceIndex() == skipFace && !skipPath.isEmpty() &&
            style->fullPath().compare(skipPath, Qt::CaseInsensitive) == 0)
            continue;
        const auto ranges = CKrTTFDatabase::characterRanges(style->fullPath(), style->faceIndex());
        // One face must have all the characters; a face that covers only some of them is not
        // taken.
        if (std::all_of(missing.begin(), missing.end(), [&](OdUInt32 c) { return covers(ranges, c); })) {
            OdTtfFallbackFont face;
            face.typeface = OdString(style->typeface());
            face.fileName = OdString(style->fileName());
            face.path = OdString(style->fullPath());
            face.faceIndex = style->faceIndex();
            face.bold = style->isBold();
            face.italic = style->isItalic();
            return face;
        }
    }
    return {};
}

OdTtfFallbackFont CKrTextEngine::getFallbackFont(OdFont* font, OdFont* bigFont, const char16_t* text, int length,
                                                 bool ttfAllowed)
{
    if (!ttfAllowed || !text)
        return {};
    // A shape font has no path or TrueType style to compare with, so no face is left out and
    // upright normal faces come first.
    return findFace(missingCharacters(text, length, font, bigFont), OdString(), -1, false, false);
}

OdTtfFallbackFont CKrTextEngine::getFallbackFont(OdTrueTypeFont* font, const char16_t* text, int length)
{
    if (!text)
        return {};
    const std::vector<OdUInt32> missing = missingCharacters(text, length, font, nullptr);
    // Without a font all characters above the space count as missing, and the search runs as for a
    // shape font.
    return font ? findFace(missing, font->path(), font->faceIndex(), font->descriptor().isBold(),
                           font->descriptor().isItalic())
                : findFace(missing, OdString(), -1, false, false);
}

std::unique_ptr<OdTrueTypeFont> CKrTextEngine::loadFont(const CKrTTFDatabase& database,
                                                        const OdTtfDescriptor& descriptor)
{
    const CKrTTFStylePtr style = database.findByDescriptor(descriptor, false);
    if (!style)
        return nullptr;
    // The descriptor is rewritten to the face really found: asked for bold with only a regular
    // face at hand, the font says that it is not bold.
    OdTtfDescriptor own = descriptor;
    own.setTypeFace(OdString(style->typeface()));
    own.setFileName(OdString(style->fileName()));
    own.setBold(style->isBold());
    own.setItalic(style->isItalic());
    return std::make_unique<OdTrueTypeFont>(own, OdString(style->fullPath()), style->faceIndex(),
                                            CKrTTFDatabase::characterRanges(style->fullPath(), style->faceIndex()));
}
