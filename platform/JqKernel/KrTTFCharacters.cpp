/*
 * Turns the character map of one font face into a sorted list of code point ranges, and hands out
 * the known styles. characterRanges looks in a process-wide cache first; on a miss it reads the
 * whole file and passes the bytes to readRanges, which finds the face, its cmap table and the
 * preferred Unicode map, then lets readFormat4 or readFormat12 collect the ranges. A failed read
 * on that path yields an empty list, which is cached like a good one.
 */
#include "KrTTFDatabase.h"
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <algorithm>

std::vector<CKrTTFStylePtr> CKrTTFDatabase::styles() const
{
    // Concurrent first callers wait in call_once until the scan ends. It comes before m_mutex is
    // taken: std::mutex is not recursive, so a scan that locked it under this lock would deadlock.
    if (m_scanSystemFonts)
        std::call_once(m_scanned, [this] {
            const_cast<CKrTTFDatabase*>(this)->addFontFolders(systemFontFolders());
        });
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_styles;
}

namespace {
using Ranges = std::vector<std::pair<OdUInt32, OdUInt32>>;

// Big-endian reads that fail (false) past the end of the data.
struct Bytes
{
    const QByteArray& data;
    bool u16(qint64 at, quint16& v) const
    {
        if (at < 0 || at + 2 > data.size())
            return false;
        v = qFromBigEndian<quint16>(data.constData() + at);
        return true;
    }
    bool u32(qint64 at, quint32& v) const
    {
        if (at < 0 || at + 4 > data.size())
            return false;
        v = qFromBigEndian<quint32>(data.constData() + at);
        return true;
    }
};

// The offset of the "cmap" table of the font at `font`; -1 without one.
qint64 cmapTable(const Bytes& d, qint64 font)
{
    quint16 count = 0;
    if (!d.u16(font + 4, count))
        return -1;
    for (quint16 i = 0; i < count; ++i) {
        // Records of 16 bytes follow a 12-byte header, so record 2 of a font at 0 lies at 44. The
        // offset in a record counts from the start of the file, also inside a collection.
        const qint64 record = font + 12 + 16 * qint64(i);
        quint32 tag = 0, offset = 0;
        if (!d.u32(record, tag) || !d.u32(record + 8, offset))
            return -1;
        if (tag == 0x636D6170 /*cmap*/)
            return offset;
    }
    return -1;
}

// Format 4: segments of 16-bit codes. A segment maps a code to glyph 0 (no
// character) only through its delta or its glyph array; both are read.
bool readFormat4(const Bytes& d, qint64 at, Ranges& ranges)
{
    quint16 segX2 = 0;
    if (!d.u16(at + 6, segX2))
        return false;
    // Four parallel arrays of segX2 bytes each, with two padding bytes after the end codes. With
    // segX2 = 4 (two segments) they lie 14, 20, 24 and 28 bytes into the map.
    const qint64 ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, offsets = deltas + segX2;
    for (quint16 s = 0; s < segX2 / 2; ++s) {
        quint16 end = 0, start = 0, delta = 0, rangeOffset = 0;
        if (!d.u16(ends + 2 * s, end) || !d.u16(starts + 2 * s, start) || !d.u16(deltas + 2 * s, delta) ||
            !d.u16(offsets + 2 * s, rangeOffset))
            return false;
        if (start > end || (start == 0xFFFF && end == 0xFFFF))
            continue;
        // The counter is 32 bits wide because a segment may end at 0xFFFF, where a 16-bit one
        // would wrap to 0 and loop forever.
        for (quint32 c = start; c <= end; ++c) {
            quint16 glyph = 0;
            if (rangeOffset == 0) {
                glyph = quint16(c + delta);
            } else {
                // A range offset counts bytes from its own place in the offsets array, hence the 2
                // * s.
                const qint64 glyphAt = offsets + 2 * s + rangeOffset + 2 * qint64(c - start);
                if (!d.u16(glyphAt, glyph))
                    return false;
                if (glyph)
                    glyph = quint16(glyph + delta);
            }
            if (!glyph)
                continue;
            if (!ranges.empty() && ranges.back().second + 1 == c)
                ranges.back().second = c;
            else
                ranges.emplace_back(c, c);
        }
    }
    return true;
}

// Format 12: groups of 32-bit codes mapped to consecutive glyphs.
bool readFormat12(const Bytes& d, qint64 at, Ranges& ranges)
{
    quint32 groups = 0;
    if (!d.u32(at + 12, groups) || groups > 0x100000)
        return false;
    for (quint32 g = 0; g < groups; ++g) {
        quint32 first = 0, last = 0, glyph = 0;
        const qint64 group = at + 16 + 12 * qint64(g);
        if (!d.u32(group, first) || !d.u32(group + 4, last) || !d.u32(group + 8, glyph))
            return false;
        if (first > last || last > 0x10FFFF)
            continue;
        // Glyph 0 is the missing-character glyph.
        if (glyph == 0 && ++first > last)
            continue;
        // A group that starts at glyph 0 has lost its first code by here: 0x20 to 0x7E is stored
        // as 0x21 to 0x7E.
        ranges.emplace_back(first, last);
    }
    return true;
}

Ranges readRanges(const QByteArray& bytes, int faceIndex)
{
    const Bytes d{bytes};
    quint32 tag = 0;
    if (!d.u32(0, tag) || faceIndex < 0)
        return {};
    qint64 font = 0;
    if (tag == 0x74746366 /*ttcf*/) {
        quint32 count = 0, offset = 0;
        if (!d.u32(8, count) || quint32(faceIndex) >= count || !d.u32(12 + 4 * qint64(faceIndex), offset))
            return {};
        font = offset;
    } else if (faceIndex != 0) {
        return {};
    }
    const qint64 cmap = cmapTable(d, font);
    quint16 count = 0;
    if (cmap < 0 || !d.u16(cmap + 2, count))
        return {};
    // The fullest Unicode map: format 12 before format 4.
    qint64 best = -1;
    quint16 bestFormat = 0;
    for (quint16 i = 0; i < count; ++i) {
        const qint64 record = cmap + 4 + 8 * qint64(i);
        quint16 platform = 0, encoding = 0, format = 0;
        quint32 offset = 0;
        if (!d.u16(record, platform) || !d.u16(record + 2, encoding) || !d.u32(record + 4, offset) ||
            !d.u16(cmap + offset, format))
            return {};
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Only a higher format replaces the choice, so of two maps with the same format the first
        // stays.
        if (!unicode || (format != 4 && format != 12) || format <= bestFormat)
            continue;
        best = cmap + offset;
        bestFormat = format;
    }
    Ranges ranges;
    const bool read = bestFormat == 12 ? readFormat12(d, best, ranges) : bestFormat == 4 && readFormat4(d, best, ranges);
    if (!read)
        return {};
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}
} // namespace

std::vector<std::pair<OdUInt32, OdUInt32>> CKrTTFDatabase::characterRanges(const QString& path, int faceIndex)
{
    static std::mutex mutex;
    static QHash<QString, Ranges> cache;
    const QString key = path + QLatin1Char('|') + QString::number(faceIndex);
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QFile file(path);
    constexpr qint64 kLargestFont = 256 * 1024 * 1024;
    Ranges ranges;
    if (file.size() <= kLargestFont && file.open(QIODevice::ReadOnly))
        ranges = readRanges(file.readAll(), faceIndex);
    // The lock is not held while the file is read, so two threads may both read the same face; the
    // later insert then replaces the earlier entry.
    std::lock_guard<std::mutex> lock(mutex);
    cache.insert(key, ranges);
    return ranges;
}
