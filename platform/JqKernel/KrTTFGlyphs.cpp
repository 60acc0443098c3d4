/*
 * Reads glyph outlines, advances and character codes straight from the bytes of a TrueType face.
 * load caches faces by path and index and builds a new one through fromData, which hands out a
 * face only if read accepts its tables; read stores the table positions the other methods rely on.
 * A caller maps a code with glyphIndex and passes the result to advance or outline; outline
 * decodes through readGlyph, which recurses into composites and flattens curves with
 * flattenContour. Lookups and outlines are cached per face under m_mutex, which is released while
 * the font data is decoded.
 */
#include "KrTTFGlyphs.h"
#include "KrTTFData.h"
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace {
using krttf::FontData;

// Quadratic curves become at most this many segments each: as many as keep
// the flattened curve within the tolerance of the curve.
constexpr int kCurveSegments = 8;

// Appends the points of one contour of TrueType points (on or off the
// curve; two off-curve points have an implied on-curve point between them)
// as a flattened closed contour, within `tolerance` (font units) of it.
void flattenContour(const std::vector<std::pair<OdGePoint2d, bool>>& pts, CKrTTFGlyphFace::Contour& out,
                    double tolerance)
{
    // Fewer than two points enclose nothing, and the all-off case below needs pts[1] to exist.
    const size_t n = pts.size();
    if (n < 2)
        return;
    // Start at an on-curve point, or the middle of the first two off ones.
    size_t first = n;
    for (size_t i = 0; i < n; ++i)
        if (pts[i].second) {
            first = i;
            break;
        }
    const auto mid = [](const OdGePoint2d& a, const OdGePoint2d& b) {
        return OdGePoint2d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    };
    OdGePoint2d start;
    size_t begin = 0;
    // With off-curve points only, the walk starts at pts[1] and ends at pts[0], whose curve back
    // to the start is drawn after the loop.
    if (first == n) {
        start = mid(pts[0].first, pts[1].first);
        begin = 1;
    } else {
        start = pts[first].first;
        begin = first + 1;
    }
    out.push_back(start);
    OdGePoint2d current = start;
    bool haveControl = false;
    OdGePoint2d control;
    const auto curveTo = [&](const OdGePoint2d& c, const OdGePoint2d& end) {
        // A quadratic strays from its chord by a quarter of this at most;
        // n segments bring that down by n squared.
        const double stray = std::hypot(current.x - 2.0 * c.x + end.x, current.y - 2.0 * c.y + end.y) / 4.0;
        // Example: from (0, 0) over control (50, 100) to (100, 0) the stray is 200 / 4 = 50; with
        // a tolerance of 2 that gives sqrt(25) = 5 segments. The lower bound on the tolerance
        // avoids a division by zero.
        const int segments =
            std::max(1, std::min(kCurveSegments, int(std::ceil(std::sqrt(stray / std::max(tolerance, 1e-9))))));
        for (int s = 1; s <= segments; ++s) {
            const double t = double(s) / segments, u = 1.0 - t;
            out.emplace_back(u * u * current.x + 2 * u * t * c.x + t * t * end.x,
                             u * u * current.y + 2 * u * t * c.y + t * t * end.y);
        }
        // Must follow the loop, which still computes its points from the old position.
        current = end;
    };
    for (size_t k = 0; k < n; ++k) {
        // Wraps round so that the on-curve start is visited last, which closes the contour: with n
        // = 4 and first = 1 the order is 2, 3, 0, 1. The output therefore ends with a copy of its
        // first point.
        const auto& p = pts[(begin + k) % n];
        if (p.second) {
            if (haveControl)
                curveTo(control, p.first);
            else {
                out.push_back(p.first);
                current = p.first;
            }
            haveControl = false;
        } else {
            if (haveControl) {
                const OdGePoint2d m = mid(control, p.first);
                curveTo(control, m);
            }
            // Replaced only after curveTo has run, since curveTo takes the old control point by
            // reference.
            control = p.first;
            haveControl = true;
        }
    }
    if (haveControl)
        curveTo(control, start);
    else if (out.back() != start)
        out.push_back(start);
}

std::mutex& faceCacheMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

std::shared_ptr<const CKrTTFGlyphFace> CKrTTFGlyphFace::load(const QString& path, int faceIndex)
{
    // Allocated once and not deleted, so no destructor empties the cache at exit while other code
    // may still use it.
    static QHash<QString, std::shared_ptr<const CKrTTFGlyphFace>>* cache =
        new QHash<QString, std::shared_ptr<const CKrTTFGlyphFace>>;
    const QString key = path + QLatin1Char('|') + QString::number(faceIndex);
    {
        std::lock_guard<std::mutex> lock(faceCacheMutex());
        const auto it = cache->constFind(key);
        if (it != cache->constEnd())
            return *it;
    }
    std::shared_ptr<const CKrTTFGlyphFace> face;
    QFile file(path);
    constexpr qint64 kLargestFont = 256 * 1024 * 1024;
    if (file.size() <= kLargestFont && file.open(QIODevice::ReadOnly))
        face = fromData(file.readAll(), faceIndex);
    // Taken again only for the insert, so a slow read does not hold up other faces. Once 256
    // entries are stored, null ones included, further faces are still returned but read from disk
    // at each call.
    std::lock_guard<std::mutex> lock(faceCacheMutex());
    // A process draws with a few dozen faces at most; a bad path is
    // remembered too (null), so that it is not read again.
    if (cache->size() < 256)
        cache->insert(key, face);
    return face;
}

// The face keeps its own QByteArray, since the glyph methods go on reading from it long after this
// call. Null means that read refused the data.
std::shared_ptr<const CKrTTFGlyphFace> CKrTTFGlyphFace::fromData(const QByteArray& data, int faceIndex)
{
    std::shared_ptr<CKrTTFGlyphFace> face(new CKrTTFGlyphFace);
    face->m_data = data;
    if (!face->read(faceIndex))
        return nullptr;
    return face;
}

// Checks the tables once and stores their positions, so that later methods can rely on a nonzero
// glyph count, a nonzero metric count and a complete loca table. The steps are ordered: the
// capital height comes last because measuring "H" calls glyphIndex and outline, which need the
// map, the locations and the units per em.
bool CKrTTFGlyphFace::read(int faceIndex)
{
    const FontData d{m_data};
    qint64 font = 0;
    if (!krttf::faceOffset(d, faceIndex, font))
        return false;
    quint32 offset = 0, length = 0;
    // The header: units per em and the form of the glyph locations.
    quint16 units = 0;
    qint16 locFormat = 0;
    if (!krttf::findTable(d, font, "head", offset, length) || length < 54 || !d.u16(offset + 18, units) ||
        !d.s16(offset + 50, locFormat) || units < 16 || units > 16384)
        return false;
    m_unitsPerEm = units;
    m_longLoca = locFormat != 0;
    quint16 glyphs = 0;
    if (!krttf::findTable(d, font, "maxp", offset, length) || length < 6 || !d.u16(offset + 4, glyphs) || glyphs == 0)
        return false;
    m_glyphCount = glyphs;
    quint16 metrics = 0;
    qint16 ascender = 0, descender = 0;
    if (!krttf::findTable(d, font, "hhea", offset, length) || length < 36 || !d.s16(offset + 4, ascender) ||
        !d.s16(offset + 6, descender) || !d.u16(offset + 34, metrics) || metrics == 0)
        return false;
    m_ascender = ascender;
    m_descender = descender;
    // Each full metric takes 4 bytes, the advance width and the side bearing.
    if (!krttf::findTable(d, font, "hmtx", offset, length) || qint64(length) < 4 * qint64(metrics))
        return false;
    m_hmtx = offset;
    m_metricCount = metrics;
    quint32 locaLength = 0, glyfLength = 0;
    quint32 loca = 0, glyf = 0;
    // A font whose outlines are only in a CFF table has neither of these and is refused here.
    if (!krttf::findTable(d, font, "loca", loca, locaLength) || !krttf::findTable(d, font, "glyf", glyf, glyfLength))
        return false;
    // One entry more than there are glyphs, because a glyph ends where the next one starts: 100
    // glyphs need 202 bytes in the short form and 404 in the long one.
    if (qint64(locaLength) < (m_longLoca ? 4 : 2) * (qint64(glyphs) + 1))
        return false;
    m_loca = loca;
    m_glyf = glyf;
    if (!krttf::unicodeMap(d, font, m_map, m_mapFormat))
        return false;
    // The capital height: the OS/2 table's (version 2 and later), else the
    // top of "H", else 70 % of the em.
    m_capHeight = 0.7 * m_unitsPerEm;
    quint16 version = 0;
    qint16 cap = 0;
    // The length of 90 covers the two bytes of the capital height at offset 88.
    if (krttf::findTable(d, font, "OS/2", offset, length) && length >= 90 && d.u16(offset, version) && version >= 2 &&
        d.s16(offset + 88, cap) && cap > 0) {
        m_capHeight = cap;
    } else {
        double top = 0.0;
        for (const Contour& c : outline(glyphIndex('H')))
            for (const OdGePoint2d& p : c)
                top = std::max(top, p.y);
        // An empty outline leaves top at 0, and the 70 % set above stays.
        if (top > 0.0)
            m_capHeight = top;
    }
    return true;
}

// Answers 0, the missing-character glyph, for a code the map does not have. The search differs by
// map format; its result, 0 included, is remembered in m_glyphs.
quint32 CKrTTFGlyphFace::glyphIndex(OdUInt32 c) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_glyphs.find(c);
        if (it != m_glyphs.end())
            return it->second;
    }
    const FontData d{m_data};
    quint32 glyph = 0;
    if (m_mapFormat == 12) {
        quint32 groups = 0;
        if (d.u32(m_map + 12, groups) && groups <= 0x100000) {
            // Groups ascend: a binary search by their first code.
            quint32 low = 0, high = groups;
            // The half-open range [low, high) shrinks until it is empty or a group holds the code.
            // For a group from 0x20 to 0x7E starting at glyph 3, code 0x41 gives 3 + 33 = 36.
            while (low < high) {
                const quint32 mid = (low + high) / 2;
                quint32 first = 0, last = 0, start = 0;
                const qint64 at = m_map + 16 + 12 * qint64(mid);
                if (!d.u32(at, first) || !d.u32(at + 4, last) || !d.u32(at + 8, start))
                    break;
                if (c < first)
                    high = mid;
                else if (c > last)
                    low = mid + 1;
                else {
                    glyph = start + (c - first);
                    break;
                }
            }
        }
    } else if (m_mapFormat == 4 && c <= 0xFFFF) {
        quint16 segX2 = 0;
        if (d.u16(m_map + 6, segX2)) {
            const qint64 ends = m_map + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                         offsets = deltas + segX2;
            // Segments ascend by end code, so the first one whose end reaches c is the only
            // candidate. If c lies before its start, it falls in a gap and the glyph stays 0.
            for (quint16 s = 0; s < segX2 / 2; ++s) {
                quint16 end = 0, start = 0, delta = 0, rangeOffset = 0;
                if (!d.u16(ends + 2 * s, end))
                    break;
                if (c > end)
                    continue;
                if (!d.u16(starts + 2 * s, start) || !d.u16(deltas + 2 * s, delta) ||
                    !d.u16(offsets + 2 * s, rangeOffset) || c < start)
                    break;
                // The sum is taken modulo 65536, which lets a delta act as a negative number: code
                // 65 with delta 0xFFE0 gives glyph 33.
                if (rangeOffset == 0) {
                    glyph = quint16(c + delta);
                } else {
                    quint16 g = 0;
                    // The range offset is relative to its own position in the array. A stored 0
                    // means no character and must not have the delta added.
                    if (d.u16(offsets + 2 * s + rangeOffset + 2 * qint64(c - start), g) && g)
                        glyph = quint16(g + delta);
                }
                break;
            }
        }
    }
    // The map may name glyphs beyond the count in maxp; they become the missing glyph.
    if (glyph >= m_glyphCount)
        glyph = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bounds the memory; codes beyond the limit are searched anew at each call.
    if (m_glyphs.size() < 65536)
        m_glyphs.emplace(c, glyph);
    return glyph;
}

double CKrTTFGlyphFace::advance(quint32 glyph) const
{
    const FontData d{m_data};
    // Glyphs past the last metric share its width, as in monospaced fonts: with 3 metrics, glyph
    // 10 uses index 2. The subtraction cannot wrap because read refuses a count of 0.
    const quint32 index = std::min(glyph, m_metricCount - 1);
    quint16 width = 0;
    return d.u16(m_hmtx + 4 * qint64(index), width) ? double(width) : 0.0;
}

// Gives the place of a glyph's data, counted from the start of the file, from two neighbouring
// loca entries. A length of 0 is valid and means a glyph without outline.
bool CKrTTFGlyphFace::glyphRange(quint32 glyph, qint64& offset, qint64& length) const
{
    if (glyph >= m_glyphCount)
        return false;
    const FontData d{m_data};
    qint64 a = 0, b = 0;
    if (m_longLoca) {
        quint32 x = 0, y = 0;
        if (!d.u32(m_loca + 4 * qint64(glyph), x) || !d.u32(m_loca + 4 * qint64(glyph) + 4, y))
            return false;
        a = x;
        b = y;
    } else {
        quint16 x = 0, y = 0;
        if (!d.u16(m_loca + 2 * qint64(glyph), x) || !d.u16(m_loca + 2 * qint64(glyph) + 2, y))
            return false;
        // The short form stores half the offset: entries 50 and 80 stand for bytes 100 to 160.
        a = 2 * qint64(x);
        b = 2 * qint64(y);
    }
    if (b < a || m_glyf + b > m_data.size())
        return false;
    offset = m_glyf + a;
    length = b - a;
    return true;
}

// Appends the contours of a glyph in font units. The points counter is shared by the whole tree of
// components, so kMaxPoints limits the composite as a whole and not each part. On false, out may
// already hold some contours, which the caller has to discard.
bool CKrTTFGlyphFace::readGlyph(quint32 glyph, int depth, std::vector<Contour>& out, int& points) const
{
    qint64 at = 0, length = 0;
    if (depth > kMaxComponentDepth || !glyphRange(glyph, at, length))
        return false;
    if (length == 0)
        return true; // a glyph without outline (a space)
    const FontData d{m_data};
    qint16 contours = 0;
    if (length < 10 || !d.s16(at, contours))
        return false;
    const qint64 end = at + length;
    if (contours >= 0) {
        std::vector<quint16> ends(static_cast<size_t>(contours));
        // The end indexes must not decrease, or the slices cut below would run backwards. Equal
        // neighbours pass and give an empty contour, which flattenContour drops.
        for (qint16 i = 0; i < contours; ++i)
            if (!d.u16(at + 10 + 2 * qint64(i), ends[size_t(i)]) || (i > 0 && ends[size_t(i)] < ends[size_t(i - 1)]))
                return false;
        const int count = contours ? int(ends.back()) + 1 : 0;
        // Checked before the vectors for flags and points are sized.
        if (count > kMaxPoints - points)
            return false;
        points += count;
        quint16 instructions = 0;
        qint64 p = at + 10 + 2 * qint64(contours);
        if (!d.u16(p, instructions))
            return false;
        p += 2 + instructions;
        // Flags, with repeats; then x and y, each short or long, same or
        // changed.
        std::vector<quint8> flags;
        flags.reserve(size_t(count));
        while (int(flags.size()) < count) {
            quint8 f = 0;
            if (p >= end || !d.u8(p++, f))
                return false;
            flags.push_back(f);
            // The next byte says how many more times the flag applies, so a repeat of 3 makes four
            // flags in all. Copies beyond the point count are dropped.
            if (f & 8) {
                quint8 repeat = 0;
                if (p >= end || !d.u8(p++, repeat))
                    return false;
                for (int r = 0; r < repeat && int(flags.size()) < count; ++r)
                    flags.push_back(f);
            }
        }
        std::vector<std::pair<OdGePoint2d, bool>> pts(static_cast<size_t>(count));
        // All x values are stored before the first y value, so p runs on from one pass to the
        // next.
        for (int axis = 0; axis < 2; ++axis) {
            const quint8 shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            qint32 value = 0;
            for (int i = 0; i < count; ++i) {
                const quint8 f = flags[size_t(i)];
                // For a short value the same bit is the sign: byte 30 means +30 with it and -30
                // without. For a long value a set bit means no change and no bytes stored;
                // otherwise a signed 16-bit difference follows.
                if (f & shortBit) {
                    quint8 delta = 0;
                    if (p >= end || !d.u8(p++, delta))
                        return false;
                    value += (f & sameBit) ? delta : -qint32(delta);
                } else if (!(f & sameBit)) {
                    qint16 delta = 0;
                    if (p + 2 > end || !d.s16(p, delta))
                        return false;
                    p += 2;
                    value += delta;
                }
                if (axis == 0)
                    pts[size_t(i)].first.x = value;
                else
                    pts[size_t(i)].first.y = value;
                pts[size_t(i)].second = (f & 1) != 0;
            }
        }
        // Ends of 3 and 7 cut the points into 0 to 3 and 4 to 7.
        int from = 0;
        for (qint16 c = 0; c < contours; ++c) {
            const int to = ends[size_t(c)];
            std::vector<std::pair<OdGePoint2d, bool>> one(pts.begin() + from, pts.begin() + to + 1);
            Contour flat;
            // A 500th of the em: below a pixel for text under 500 pixels.
            flattenContour(one, flat, m_unitsPerEm / 500.0);
            if (flat.size() >= 3)
                out.push_back(std::move(flat));
            from = to + 1;
        }
        return true;
    }
    // A composite: components placed by offsets (or matched points, taken
    // as offsets here) and scaled.
    qint64 p = at + 10;
    // A glyph that still announces more parts after 256 components fails.
    for (int component = 0; component < 256; ++component) {
        quint16 flags = 0, index = 0;
        if (!d.u16(p, flags) || !d.u16(p + 2, index))
            return false;
        p += 4;
        double dx = 0.0, dy = 0.0;
        if (flags & 1) {
            qint16 a = 0, b = 0;
            if (!d.s16(p, a) || !d.s16(p + 2, b))
                return false;
            dx = a;
            dy = b;
            p += 4;
        } else {
            quint8 a = 0, b = 0;
            if (!d.u8(p, a) || !d.u8(p + 1, b))
                return false;
            dx = qint8(a);
            dy = qint8(b);
            p += 2;
        }
        // Without this flag the two arguments are point numbers, not distances. They have been
        // read all the same, to move p past them.
        if (!(flags & 2))
            dx = dy = 0.0; // point matching is not followed
        double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0;
        const auto f2dot14 = [&](qint64 q, double& v) {
            qint16 raw = 0;
            if (!d.s16(q, raw))
                return false;
            // Fixed point with 14 fraction bits: 0x4000 is 1.0 and 0x2000 is 0.5.
            v = raw / 16384.0;
            return true;
        };
        // One scale for both axes, one per axis, or a full 2 by 2 matrix; without any of these
        // flags the identity stays.
        if (flags & 8) {
            if (!f2dot14(p, xx))
                return false;
            yy = xx;
            p += 2;
        } else if (flags & 0x40) {
            if (!f2dot14(p, xx) || !f2dot14(p + 2, yy))
                return false;
            p += 4;
        } else if (flags & 0x80) {
            if (!f2dot14(p, xx) || !f2dot14(p + 2, xy) || !f2dot14(p + 4, yx) || !f2dot14(p + 6, yy))
                return false;
            p += 8;
        }
        std::vector<Contour> part;
        // The growing depth ends a chain of components that refers back to itself. One failed
        // component fails the whole glyph.
        if (!readGlyph(index, depth + 1, part, points))
            return false;
        for (Contour& c : part) {
            // The offset is added after scaling and is not scaled itself: at scale 0.5 with dx =
            // 100, the point (200, 400) moves to (200, 200).
            for (OdGePoint2d& q : c)
                q = OdGePoint2d(q.x * xx + q.y * yx + dx, q.x * xy + q.y * yy + dy);
            out.push_back(std::move(c));
        }
        if (!(flags & 0x20))
            return true;
        if (p >= end)
            return false;
    }
    return false;
}

// The reference is valid as long as the face lives, so a caller must keep its shared pointer. A
// glyph that cannot be decoded is cached as an empty outline and not tried again.
const std::vector<CKrTTFGlyphFace::Contour>& CKrTTFGlyphFace::outline(quint32 glyph) const
{
    static const std::vector<Contour> none;
    if (glyph >= m_glyphCount)
        return none;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_outlines.find(glyph);
        if (it != m_outlines.end())
            return it->second;
    }
    std::vector<Contour> contours;
    int points = 0;
    if (!readGlyph(glyph, 0, contours, points))
        contours.clear();
    // If another thread has stored the same glyph meanwhile, emplace keeps that entry and
    // references already handed out are unaffected.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries are never removed, so the reference stays good.
    return m_outlines.emplace(glyph, std::move(contours)).first->second;
}
