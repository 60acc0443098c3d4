#pragma once
// Bounded reads of TrueType and OpenType font files, shared by the font
// database (faces and character maps) and the glyph reader: big-endian
// values that fail past the end of the data, the table directory of a face
// and its fullest Unicode character map.
#include <QByteArray>
#include <QtEndian>

namespace krttf {

struct FontData
{
    const QByteArray& bytes;
    bool u16(qint64 at, quint16& v) const
    {
        if (at < 0 || at + 2 > bytes.size())
            return false;
        v = qFromBigEndian<quint16>(bytes.constData() + at);
        return true;
    }
    bool s16(qint64 at, qint16& v) const
    {
        quint16 u = 0;
        if (!u16(at, u))
            return false;
        v = qint16(u);
        return true;
    }
    bool u32(qint64 at, quint32& v) const
    {
        if (at < 0 || at + 4 > bytes.size())
            return false;
        v = qFromBigEndian<quint32>(bytes.constData() + at);
        return true;
    }
    bool u8(qint64 at, quint8& v) const
    {
        if (at < 0 || at + 1 > bytes.size())
            return false;
        v = quint8(bytes.at(int(at)));
        return true;
    }
};

// The offset and length of a table of the font at `font`; false without it
// or when it does not lie inside the data.
inline bool findTable(const FontData& d, qint64 font, const char* tag, quint32& offset, quint32& length)
{
    quint16 count = 0;
    if (!d.u16(font + 4, count))
        return false;
    const quint32 wanted = qFromBigEndian<quint32>(tag);
    for (quint16 i = 0; i < count; ++i) {
        const qint64 record = font + 12 + 16 * qint64(i);
        quint32 recordTag = 0;
        if (!d.u32(record, recordTag) || !d.u32(record + 8, offset) || !d.u32(record + 12, length))
            return false;
        if (recordTag == wanted)
            return qint64(offset) + length <= d.bytes.size();
    }
    return false;
}

// Where the face of that index starts: 0 for a single font file, its
// offset in a collection; false for an index the file does not have.
inline bool faceOffset(const FontData& d, int faceIndex, qint64& font)
{
    quint32 tag = 0;
    if (!d.u32(0, tag) || faceIndex < 0)
        return false;
    if (tag == 0x74746366 /*ttcf*/) {
        quint32 count = 0, offset = 0;
        if (!d.u32(8, count) || quint32(faceIndex) >= count || !d.u32(12 + 4 * qint64(faceIndex), offset))
            return false;
        font = offset;
        return true;
    }
    font = 0;
    return faceIndex == 0;
}

// The fullest Unicode map of the face (format 12 before format 4): its
// offset and format; false when it has none.
inline bool unicodeMap(const FontData& d, qint64 font, qint64& map, quint16& mapFormat)
{
    quint32 cmap = 0, cmapLength = 0;
    quint16 count = 0;
    if (!findTable(d, font, "cmap", cmap, cmapLength) || !d.u16(cmap + 2, count))
        return false;
    map = -1;
    mapFormat = 0;
    for (quint16 i = 0; i < count; ++i) {
        const qint64 record = cmap + 4 + 8 * qint64(i);
        quint16 platform = 0, encoding = 0, format = 0;
        quint32 offset = 0;
        if (!d.u16(record, platform) || !d.u16(record + 2, encoding) || !d.u32(record + 4, offset) ||
            !d.u16(qint64(cmap) + offset, format))
            return false;
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || (format != 4 && format != 12) || format <= mapFormat)
            continue;
        map = qint64(cmap) + offset;
        mapFormat = format;
    }
    return map >= 0;
}

} // namespace krttf
