// The characters of a font face, read from its "cmap" table: sound and
// damaged maps of formats 4 and 12.
#include "KrTTFDatabase.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <doctest/doctest.h>

// Named, not anonymous: the tests of this folder share unity batches.
namespace ttfcharacters {
using Ranges = std::vector<std::pair<OdUInt32, OdUInt32>>;

void mapPut16(QByteArray& b, int at, quint16 v) { qToBigEndian(v, b.data() + at); }
void mapPut32(QByteArray& b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }

// A font whose only table is a "cmap" with one Unicode map (platform 3,
// encoding 10) whose bytes are given.
QByteArray makeMapFont(const QByteArray& map)
{
    const int cmapAt = 12 + 16, cmapLength = 12 + map.size();
    QByteArray b(cmapAt + 12, '\0');
    mapPut32(b, 0, 0x00010000);
    mapPut16(b, 4, 1);
    std::memcpy(b.data() + 12, "cmap", 4);
    mapPut32(b, 12 + 8, quint32(cmapAt));
    mapPut32(b, 12 + 12, quint32(cmapLength));
    mapPut16(b, cmapAt + 2, 1);
    mapPut16(b, cmapAt + 4, 3);
    mapPut16(b, cmapAt + 6, 10);
    mapPut32(b, cmapAt + 8, 12);
    return b + map;
}

struct Segment
{
    quint16 start, end, delta;
    std::vector<quint16> glyphs; // a glyph array of its own when not empty
};

// A map of format 4 with the segments (the closing 0xFFFF one added).
QByteArray format4(std::vector<Segment> segments)
{
    segments.push_back({0xFFFF, 0xFFFF, 1, {}});
    const int n = int(segments.size());
    int glyphCount = 0;
    for (const Segment& s : segments)
        glyphCount += int(s.glyphs.size());
    QByteArray b(16 + 8 * n + 2 * glyphCount, '\0');
    mapPut16(b, 0, 4);
    mapPut16(b, 2, quint16(b.size()));
    mapPut16(b, 6, quint16(2 * n));
    const int ends = 14, starts = ends + 2 * n + 2, deltas = starts + 2 * n, offsets = deltas + 2 * n;
    int glyphAt = offsets + 2 * n;
    for (int i = 0; i < n; ++i) {
        const Segment& s = segments[size_t(i)];
        mapPut16(b, ends + 2 * i, s.end);
        mapPut16(b, starts + 2 * i, s.start);
        mapPut16(b, deltas + 2 * i, s.delta);
        if (!s.glyphs.empty()) {
            mapPut16(b, offsets + 2 * i, quint16(glyphAt - (offsets + 2 * i)));
            for (quint16 glyph : s.glyphs) {
                mapPut16(b, glyphAt, glyph);
                glyphAt += 2;
            }
        }
    }
    return b;
}

struct Group
{
    quint32 first, last, glyph;
};

QByteArray format12(const std::vector<Group>& groups)
{
    QByteArray b(16 + 12 * int(groups.size()), '\0');
    mapPut16(b, 0, 12);
    mapPut32(b, 4, quint32(b.size()));
    mapPut32(b, 12, quint32(groups.size()));
    for (int i = 0; i < int(groups.size()); ++i) {
        mapPut32(b, 16 + 12 * i, groups[size_t(i)].first);
        mapPut32(b, 16 + 12 * i + 4, groups[size_t(i)].last);
        mapPut32(b, 16 + 12 * i + 8, groups[size_t(i)].glyph);
    }
    return b;
}

// The characters of a font of these bytes, written to a file of its own
// (the ranges of a file are kept once read).
Ranges rangesOf(const QByteArray& font)
{
    static int files = 0;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("face%1.ttf").arg(++files));
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(font);
    file.close();
    return CKrTTFDatabase::characterRanges(path, 0);
}

bool within(const Ranges& part, const Ranges& whole)
{
    for (const auto& range : part) {
        bool inside = false;
        for (const auto& w : whole)
            inside = inside || (w.first <= range.first && range.second <= w.second);
        if (!inside)
            return false;
    }
    return true;
}

TEST_CASE("a face's characters come from its Unicode map as ranges that neither overlap nor touch")
{
    struct Row
    {
        const char* name;
        QByteArray map;
        Ranges expected;
    };
    const std::vector<Row> rows = {
        {"format 4 by delta and by glyph array, glyph 0 leaving gaps",
         format4({{0x41, 0x43, 1, {}}, {0x44, 0x46, 0, {5, 0, 7}}, {0x100, 0x102, 0xFF01, {}}}),
         {{0x41, 0x44}, {0x46, 0x46}, {0x100, 0x102}}},
        {"format 4 with a delta that maps a code to glyph 0", format4({{0x30, 0x32, quint16(-0x31), {}}}),
         {{0x30, 0x30}, {0x32, 0x32}}},
        // A damaged map: the second segment lies inside the first, the third
        // reaches back into it.
        {"format 4 with overlapping segments", format4({{0x41, 0x5A, 1, {}}, {0x41, 0x45, 1, {}}, {0x50, 0x60, 1, {}}}),
         {{0x41, 0x60}}},
        {"format 12, the glyph 0 of a group's first code left out",
         format12({{0x20, 0x7E, 1}, {0x1F600, 0x1F602, 0}}), {{0x20, 0x7E}, {0x1F601, 0x1F602}}},
        {"format 12 with overlapping and touching groups",
         format12({{0x20, 0x7F, 1}, {0x41, 0x41, 200}, {0x80, 0x90, 300}, {0x2000, 0x2000, 5}}),
         {{0x20, 0x90}, {0x2000, 0x2000}}},
        {"format 12 groups beyond Unicode or reversed are left out",
         format12({{0x110000, 0x110005, 1}, {0x60, 0x50, 1}, {0x41, 0x41, 1}}), {{0x41, 0x41}}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(rangesOf(makeMapFont(row.map)) == row.expected);
    }
}

TEST_CASE("a font file cut short anywhere gives no character that the whole file lacks")
{
    const QByteArray whole = makeMapFont(format4({{0x41, 0x43, 1, {}}, {0x44, 0x46, 0, {5, 0, 7}}}));
    const Ranges all = rangesOf(whole);
    REQUIRE(all == Ranges{{0x41, 0x44}, {0x46, 0x46}});
    for (int length = 0; length < whole.size(); ++length) {
        CAPTURE(length);
        CHECK(within(rangesOf(whole.left(length)), all));
    }
    // A face index that the file does not have, and a collection whose
    // offset leads past its end.
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("one.ttf")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(whole);
    file.close();
    CHECK(CKrTTFDatabase::characterRanges(file.fileName(), 1).empty());
    CHECK(CKrTTFDatabase::characterRanges(file.fileName(), -1).empty());
    QByteArray collection(16, '\0');
    mapPut32(collection, 0, 0x74746366);
    mapPut32(collection, 8, 1);
    mapPut32(collection, 12, 0x7FFFFFF0);
    CHECK(rangesOf(collection).empty());
}

} // namespace ttfcharacters
