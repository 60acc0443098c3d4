#include "KrTextEngine.h"
#include "KrTTFDatabase.h"
#include <algorithm>
#include <cmath>

CKrTextEngine* CKrTextEngine::Instance()
{
    // Lives as long as the process: the kit may draw until its very end.
    static CKrTextEngine* const engine = new CKrTextEngine;
    return engine;
}

void CKrTextEngine::SetFontDatabase(CKrTTFDatabase* database)
{
    m_fonts = database;
    m_fontsSet = true;
}

void CKrTextEngine::ResetFontDatabase()
{
    m_fontsSet = false;
    m_fonts = nullptr;
}

CKrTTFDatabase* CKrTextEngine::fonts() const
{
    return m_fontsSet ? m_fonts.load() : CKrTTFDatabase::instance();
}

std::vector<CKrTextEngine::Character> CKrTextEngine::layOut(const char16_t* text, int length, bool raw)
{
    std::vector<Character> out;
    if (!text)
        return out;
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    bool underline = false, overline = false;
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (int i = 0; i < length; ++i) {
        OdUInt32 c = text[i];
        if (!raw && c == u'%' && i + 2 < length && text[i + 1] == u'%') {
            const char16_t code = text[i + 2];
            switch (code) {
            case u'd': case u'D': out.push_back({0x00B0, underline, overline}); i += 2; continue;
            case u'p': case u'P': out.push_back({0x00B1, underline, overline}); i += 2; continue;
            case u'c': case u'C': out.push_back({0x2205, underline, overline}); i += 2; continue;
            case u'%': out.push_back({u'%', underline, overline}); i += 2; continue;
            case u'u': case u'U': underline = !underline; i += 2; continue;
            case u'o': case u'O': overline = !overline; i += 2; continue;
            default:
                if (i + 4 < length && isDigit(code) && isDigit(text[i + 3]) && isDigit(text[i + 4])) {
                    const OdUInt32 value = OdUInt32((code - u'0') * 100 + (text[i + 3] - u'0') * 10 + (text[i + 4] - u'0'));
                    out.push_back({value, underline, overline});
                    i += 4;
                    continue;
                }
                break;
            }
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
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

// The cells of laid-out text: each call gives one closed outline or line
// in world points.
template <class Polyline>
void drawCells(const std::vector<CKrTextEngine::Character>& characters, const OdGePoint3d& position,
               const OdGeVector3d& u, const OdGeVector3d& v, double oblique, Polyline polyline)
{
    const double shear = std::isfinite(oblique) ? std::tan(oblique) : 0.0;
    const auto at = [&](double x, double y) -> OdGePoint3d { return position + (x + y * shear) * u + y * v; };
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const double x = double(i);
        const CKrTextEngine::Character& c = characters[i];
        if (c.codePoint > 0x20 && c.codePoint != 0x3000) {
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

bool CKrTextEngine::drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                             const OdGeVector3d& v, const char16_t* text, int length, bool raw,
                             const OdGiTextStyle* style, const OdGeVector3d* extrusion)
{
    if (!geometry || !text || !finite(position) || !finite(u) || !finite(v) || u.length() == 0.0 ||
        v.length() == 0.0)
        return false;
    const OdGeVector3d normal = odgeNormalized(odgeCross(u, v));
    const OdGeVector3d* normalOrNull = normal.length() > 0.0 ? &normal : nullptr;
    drawCells(layOut(text, length, raw), position, u, v, style ? style->obliquingAngle() : 0.0,
              [&](OdInt32 n, const OdGePoint3d* points) {
                  geometry->polylineProc(n, points, normalOrNull, extrusion, -1);
              });
    return true;
}

bool CKrTextEngine::drawText(OdGiCommonDraw* draw, OdGePoint3d& position, const char16_t* text, int length,
                             const OdGiTextStyle* style, OdUInt32 flags)
{
    const double height = style ? style->textSize() : 1.0;
    const double width = height * (style ? style->xScale() : 1.0);
    if (!draw || !text || !finite(position) || !std::isfinite(height) || !std::isfinite(width) || height == 0.0 ||
        width == 0.0)
        return false;
    const OdGeVector3d u(width, 0.0, 0.0), v(0.0, height, 0.0), normal(0.0, 0.0, height > 0 ? 1.0 : -1.0);
    const std::vector<Character> characters = layOut(text, length, (flags & kRawText) != 0);
    OdGiGeometry& geometry = draw->rawGeometry();
    drawCells(characters, position, u, v, style ? style->obliquingAngle() : 0.0,
              [&](OdInt32 n, const OdGePoint3d* points) { geometry.polyline(n, points, &normal); });
    position = position + double(characters.size()) * u;
    return true;
}

namespace {
// The characters of the text that the fonts lack, each once; spaces and
// control characters need no font.
std::vector<OdUInt32> missingCharacters(const char16_t* text, int length, const OdFont* font, const OdFont* bigFont)
{
    std::vector<OdUInt32> missing;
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
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(c, OdUInt32(0xFFFFFFFF)));
    return it != ranges.begin() && std::prev(it)->first <= c && c <= std::prev(it)->second;
}
} // namespace

OdTtfFallbackFont CKrTextEngine::findFace(const std::vector<OdUInt32>& missing, const OdString& skipPath,
                                          int skipFace, bool bold, bool italic) const
{
    const CKrTTFDatabase* database = fonts();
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
        if (style->faceIndex() == skipFace && !skipPath.isEmpty() &&
            style->fullPath().compare(skipPath, Qt::CaseInsensitive) == 0)
            continue;
        const auto ranges = CKrTTFDatabase::characterRanges(style->fullPath(), style->faceIndex());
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
    return findFace(missingCharacters(text, length, font, bigFont), OdString(), -1, false, false);
}

OdTtfFallbackFont CKrTextEngine::getFallbackFont(OdTrueTypeFont* font, const char16_t* text, int length)
{
    if (!text)
        return {};
    const std::vector<OdUInt32> missing = missingCharacters(text, length, font, nullptr);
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
    OdTtfDescriptor own = descriptor;
    own.setTypeFace(OdString(style->typeface()));
    own.setFileName(OdString(style->fileName()));
    own.setBold(style->isBold());
    own.setItalic(style->isItalic());
    return std::make_unique<OdTrueTypeFont>(own, OdString(style->fullPath()), style->faceIndex(),
                                            CKrTTFDatabase::characterRanges(style->fullPath(), style->faceIndex()));
}
