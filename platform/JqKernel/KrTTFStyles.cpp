/*
 * Builds the list of font styles from font files and answers which style fits a descriptor and
 * which characters a face maps. Folders are walked for files, a file is split into its faces, and
 * a face with a readable family name becomes a style. Parsing goes through FontData, whose reads
 * report failure, so a cut-off table is noticed rather than read past. A database with the scan
 * flag walks the system folders once, at its first query. The object's mutex guards the style
 * list, a static one the cache of character ranges.
 */
#include "KrTTFDatabase.h"
#include "KrTTFData.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHash>
#include <QtEndian>
#include <algorithm>

CKrTTFDatabase* makeKernelFontDatabase()
{
    auto* database = new CKrTTFDatabase;
    database->m_scanSystemFonts = true;
    return database;
}

CKrTTFDatabase* CKrTTFDatabase::instance()
{
    // Lives as long as the process: the kit may ask until its very end.
    static CKrTTFDatabase* const database = makeKernelFontDatabase();
    // Asked again at each call, so an application made later turns the database on. Without a GUI
    // application the answer is null, which makes the text engine fall back to plain cells.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") ? database : nullptr;
}

QStringList CKrTTFDatabase::systemFontFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    for (const QString& folder : {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts")})
        if (!folders.contains(folder))
            folders << folder;
    return folders;
}

int CKrTTFDatabase::addFontFolders(const QStringList& folders)
{
    // Counts faces, not files: a collection with four readable faces adds four, and a face that
    // replaces a known one counts too.
    int added = 0;
    for (const QString& folder : folders) {
        // The name patterns match without regard to case, so FONT.TTF is found as well.
        QDirIterator it(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.ttc"), QStringLiteral("*.otf")},
                        QDir::Files | QDir::Readable, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            added += addFontFile(it.next());
    }
    return added;
}

namespace {
using krttf::FontData;
using krttf::findTable;

// What readFace learns of one face. Both style flags stay false when the header table is absent or
// too short.
struct Face
{
    QString family;
    bool bold = false;
    bool italic = false;
};

// The family name (name id 1): a Windows Unicode record, US English first,
// else a Macintosh Roman one.
QString familyName(const FontData& d, qint64 table)
{
    quint16 count = 0, storage = 0;
    if (!d.u16(table + 2, count) || !d.u16(table + 4, storage))
        return QString();
    QString windows, english, mac;
    for (quint16 i = 0; i < count; ++i) {
        // Records of 12 bytes follow the 6-byte table header, so record 2 starts at table + 30.
        const qint64 r = table + 6 + 12 * qint64(i);
        quint16 platform = 0, encoding = 0, language = 0, nameId = 0, length = 0, offset = 0;
        if (!d.u16(r, platform) || !d.u16(r + 2, encoding) || !d.u16(r + 4, language) || !d.u16(r + 6, nameId) ||
            !d.u16(r + 8, length) || !d.u16(r + 10, offset))
            return QString();
        if (nameId != 1)
            continue;
        // String offsets count from the storage area, not from the record. A string that would run
        // past the file is passed over, since a later record may still give a name.
        const qint64 at = table + storage + offset;
        if (at + length > d.bytes.size())
            continue;
        if (platform == 3 && (encoding == 1 || encoding == 0 || encoding == 10)) {
            QString text;
            // The text is big-endian 16-bit units; testing k + 1 drops the odd last byte of a
            // damaged length.
            for (quint16 k = 0; k + 1 < length; k += 2)
                text += QChar(qFromBigEndian<quint16>(d.bytes.constData() + at + k));
            // A later US English record replaces an earlier one, while for the other languages and
            // for Macintosh the first text that is not empty stays.
            if (language == 0x409)
                english = text;
            else if (windows.isEmpty())
                windows = text;
        } else if (platform == 1 && encoding == 0 && mac.isEmpty()) {
            mac = QString::fromLatin1(d.bytes.constData() + at, length);
        }
    }
    return !english.isEmpty() ? english : !windows.isEmpty() ? windows : mac;
}

bool readFace(const FontData& d, qint64 font, Face& face)
{
    quint32 version = 0;
    if (!d.u32(font, version) || (version != 0x00010000 && version != 0x4F54544F /*OTTO*/ &&
                                  version != 0x74727565 /*true*/))
        return false;
    // Both variables are used again for the head table below, so the name must be read before that
    // search.
    quint32 offset = 0, length = 0;
    if (!findTable(d, font, "name", offset, length))
        return false;
    face.family = familyName(d, offset);
    if (face.family.isEmpty())
        return false;
    // The style bits of the header's macStyle: 1 bold, 2 italic.
    quint16 macStyle = 0;
    // macStyle fills bytes 44 and 45 of the table, hence the length of at least 46. A face without
    // it is still accepted, as upright and of normal weight.
    if (findTable(d, font, "head", offset, length) && length >= 46 && d.u16(offset + 44, macStyle)) {
        face.bold = (macStyle & 1) != 0;
        face.italic = (macStyle & 2) != 0;
    }
    return true;
}

using CharacterRanges = std::vector<std::pair<OdUInt32, OdUInt32>>;

// Adds the code point to the ranges, which grow in ascending order.
void addCharacter(CharacterRanges& ranges, OdUInt32 c)
{
    // Codes 65, 66 and 68 become the ranges 65-66 and 68-68. Only the last range is looked at, so
    // codes must arrive in ascending order.
    if (!ranges.empty() && ranges.back().second + 1 == c)
        ranges.back().second = c;
    else
        ranges.emplace_back(c, c);
}

// Format 4: segments of 16-bit codes. A segment maps a code to glyph 0 (no
// character) only through its delta or its glyph array; both are read.
// The segments of a sound map ascend without overlapping; the codes of a
// damaged map that an earlier segment covered already are not read again,
// so no map reads more than the 65536 codes.
bool readFormat4(const FontData& d, qint64 at, CharacterRanges& ranges)
{
    quint16 segX2 = 0;
    if (!d.u16(at + 6, segX2))
        return false;
    // Four parallel arrays of segX2 bytes each, with 2 bytes of padding after the first. For three
    // segments segX2 is 6, and they start at 14, 22, 28 and 34 from the map.
    const qint64 ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, offsets = deltas + segX2;
    qint32 covered = -1; // the highest code that a segment before covered
    for (quint16 s = 0; s < segX2 / 2; ++s) {
        quint16 end = 0, start = 0, delta = 0, rangeOffset = 0;
        if (!d.u16(ends + 2 * s, end) || !d.u16(starts + 2 * s, start) || !d.u16(deltas + 2 * s, delta) ||
            !d.u16(offsets + 2 * s, rangeOffset))
            return false;
        // The segment 0xFFFF-0xFFFF only closes the list and holds no character.
        if (start > end || (start == 0xFFFF && end == 0xFFFF))
            continue;
        // After a segment that ended at 100, one from 90 to 120 is read from 101. This also keeps
        // the codes ascending for addCharacter.
        const qint32 first = std::max<qint32>(start, covered + 1);
        covered = std::max<qint32>(covered, end);
        for (qint32 c = first; c <= qint32(end); ++c) {
            quint16 glyph = 0;
            if (rangeOffset == 0) {
                // The sum wraps at 65536: code 65 with delta 65500 gives glyph 29.
                glyph = quint16(c + delta);
            } else {
                // The range offset is a byte distance from its own place in the offsets array, so
                // that place is part of the address. The index counts from start, not first,
                // because the glyph array begins with the segment even when its first codes are
                // skipped.
                const qint64 glyphAt = offsets + 2 * s + rangeOffset + 2 * qint64(c - start);
                if (!d.u16(glyphAt, glyph))
                    return false;
                // An entry of 0 means no character and must stay 0; adding the delta would turn it
                // into a glyph.
                if (glyph)
                    glyph = quint16(glyph + delta);
            }
            if (glyph)
                addCharacter(ranges, OdUInt32(c));
        }
    }
    return true;
}

// Format 12: groups of 32-bit codes mapped to consecutive glyphs.
bool readFormat12(const FontData& d, qint64 at, CharacterRanges& ranges)
{
    quint32 groups = 0;
    // The bound keeps a damaged count from driving the loop for long.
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
        // Only the first code of a group can map to glyph 0, as glyphs count up with the codes: a
        // group 10-12 starting at glyph 0 leaves 11-12.
        ranges.emplace_back(first, last);
    }
    return true;
}

// The characters of the face of the font file as sorted ranges that
// neither overlap nor touch; empty without a Unicode map of format 4 or
// 12, or when the map cannot be read whole.
CharacterRanges readCharacterRanges(const QByteArray& bytes, int faceIndex)
{
    const FontData d{bytes};
    qint64 font = 0, best = -1;
    quint16 bestFormat = 0;
    if (!krttf::faceOffset(d, faceIndex, font) || !krttf::unicodeMap(d, font, best, bestFormat))
        return {};
    CharacterRanges ranges;
    // A format other than 4 and 12 counts as unread, and a map that fails halfway drops the ranges
    // gathered so far.
    const bool read = bestFormat == 12 ? readFormat12(d, best, ranges) : bestFormat == 4 && readFormat4(d, best, ranges);
    if (!read)
        return {};
    // Groups or segments of a damaged map may overlap: merged, the ranges
    // can be searched by their first code.
    std::sort(ranges.begin(), ranges.end());
    CharacterRanges merged;
    for (const auto& range : ranges) {
        // The + 1 joins ranges that merely touch: 10-20, 21-30 and 25-28 become 10-30. It cannot
        // overflow, as both readers store codes of at most 0x10FFFF.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}
} // namespace

int CKrTTFDatabase::addFontFile(const QString& path)
{
    QFile file(path);
    // Font files are small enough to read whole; anything larger is no font.
    constexpr qint64 kLargestFont = 256 * 1024 * 1024;
    if (file.size() > kLargestFont || !file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const FontData d{bytes};
    quint32 tag = 0;
    if (!d.u32(0, tag))
        return 0;
    std::vector<qint64> fonts;
    if (tag == 0x74746366 /*ttcf*/) {
        quint32 count = 0;
        if (!d.u32(8, count) || count > 4096)
            return 0;
        // The list of offsets is read completely before any style is added, so a cut-off
        // collection adds nothing.
        for (quint32 i = 0; i < count; ++i) {
            quint32 offset = 0;
            if (!d.u32(12 + 4 * qint64(i), offset))
                return 0;
            fonts.push_back(offset);
        }
    } else {
        fonts.push_back(0);
    }
    int added = 0;
    // The index counts skipped faces too. When face 0 cannot be read, the next one is still stored
    // as face 1, the number by which the file is opened again.
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        Face face;
        if (!readFace(d, fonts[i], face))
            continue;
        addStyle(CKrTTFStyle(face.family, QFileInfo(path).absoluteFilePath(), face.bold, face.italic, 0, int(i)));
        ++added;
    }
    return added;
}

CKrTTFStyle::CKrTTFStyle(const QString& typeface, const QString& fullPath, bool bold, bool italic,
                         OdUInt8 pitchAndFamily, int faceIndex)
    : m_typeface(typeface), m_fileName(QFileInfo(fullPath).fileName()), m_fullPath(fullPath), m_bold(bold),
      m_italic(italic), m_pitchAndFamily(pitchAndFamily), m_faceIndex(faceIndex)
{
}

bool CKrTTFStyle::isFromFile(const QString& file) const
{
    if (file.isEmpty())
        return false;
    const bool hasFolder = file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'));
    // A name with a folder must match the full path, a bare name matches in any folder: arial.ttf
    // fits /a/Arial.ttf, while \a\arial.ttf is first turned to forward slashes.
    const QString own = hasFolder ? QString(m_fullPath) : QString(m_fileName);
    QString given = file;
    given.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return own.compare(given, Qt::CaseInsensitive) == 0;
}

void CKrTTFDatabase::addStyle(const CKrTTFStyle& style)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Path and face index identify a style. A repeat replaces the pointer in place, so the order
    // holds and callers with the old pointer keep an unchanged object.
    for (CKrTTFStylePtr& known : m_styles)
        if (known->fullPath().compare(style.fullPath(), Qt::CaseInsensitive) == 0 &&
            known->faceIndex() == style.faceIndex()) {
            known = std::make_shared<const CKrTTFStyle>(style);
            return;
        }
    m_styles.push_back(std::make_shared<const CKrTTFStyle>(style));
}

CKrTTFStylePtr CKrTTFDatabase::findByDescriptor(const OdTtfDescriptor& descriptor, bool exact) const
{
    // The scan must run before the lock below is taken: it ends in addStyle, which locks the same
    // mutex.
    if (m_scanSystemFonts)
        std::call_once(m_scanned, [this] {
            const_cast<CKrTTFDatabase*>(this)->addFontFolders(systemFontFolders());
        });
    const QString typeface = descriptor.typeface();
    const QString file = descriptor.fileName();
    std::lock_guard<std::mutex> lock(m_mutex);
    CKrTTFStylePtr best;
    int bestScore = -1;
    for (const CKrTTFStylePtr& style : m_styles) {
        // An empty typeface selects by file alone; when both are empty nothing matches, as
        // isFromFile refuses an empty name.
        if (typeface.isEmpty() ? !style->isFromFile(file)
                               : style->typeface().compare(typeface, Qt::CaseInsensitive) != 0)
            continue;
        // Weight counts 2, slant 1, and the named file 4, more than both together. Asked for bold
        // upright, a bold upright face scores 3, but a regular one from the named file scores 5.
        const int score = (style->isBold() == descriptor.isBold() ? 2 : 0) +
                          (style->isItalic() == descriptor.isItalic() ? 1 : 0) +
                          (!typeface.isEmpty() && style->isFromFile(file) ? 4 : 0);
        // The mask leaves out the file's 4, so an exact search needs both weight and slant to
        // agree.
        if (exact && (score & 3) != 3)
            continue;
        // Strictly greater, so the style added first wins a tie; starting at -1 lets a score of 0
        // win when nothing is better.
        if (score > bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

std::vector<CKrTTFStylePtr> CKrTTFDatabase::styles() const
{
    if (m_scanSystemFonts)
        std::call_once(m_scanned, [this] {
            const_cast<CKrTTFDatabase*>(this)->addFontFolders(systemFontFolders());
        });
    // The list is copied under the lock, so callers can sort and walk it while fonts are being
    // added.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_styles;
}

std::vector<std::pair<OdUInt32, OdUInt32>> CKrTTFDatabase::characterRanges(const QString& path, int faceIndex)
{
    static std::mutex mutex;
    static QHash<QString, CharacterRanges> cache;
    const QString key = path + QLatin1Char('|') + QString::number(faceIndex);
    {
        // The lock is released before the file is read, so a slow read holds up no other face. Two
        // threads may then read the same face, and the later insert replaces the earlier.
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QFile file(path);
    constexpr qint64 kLargestFont = 256 * 1024 * 1024;
    CharacterRanges ranges;
    if (file.size() <= kLargestFont && file.open(QIODevice::ReadOnly))
        ranges = readCharacterRanges(file.readAll(), faceIndex);
    std::lock_guard<std::mutex> lock(mutex);
    // An unreadable file is stored too, as empty ranges, and is not tried again in this process.
    cache.insert(key, ranges);
    return ranges;
}
