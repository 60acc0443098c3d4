/*
 * Loads compiled shape files and fills a drawing text style from a database text style. The
 * style's font names are resolved to paths, through the host services when there is a database,
 * and the paths go to a process-wide cache. On a miss the cache reads the whole file and has its
 * bytes parsed into a font. The parser accepts a file completely or returns null, so a partly read
 * font never reaches the cache.
 */
#include "OdFont.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <mutex>

void OdShxFont::getAvailableShapes(std::vector<OdUInt16>& numbers) const
{
    numbers.clear();
    for (const Shape& shape : m_shapes)
        numbers.push_back(shape.number);
}

OdString OdShxFont::getShapeName(OdUInt16 number) const
{
    // The first match wins if a number occurs twice.
    for (const Shape& shape : m_shapes)
        if (shape.number == number)
            return shape.name;
    return OdString();
}

namespace {
OdUInt16 le16(const QByteArray& data, int at)
{
    // The low byte comes first: bytes 34 12 (hex) give 0x1234. The casts to unsigned keep bytes
    // from 0x80 up from being sign-extended. The caller must have checked that at + 1 lies within
    // the data.
    return OdUInt16(OdUInt8(data[at]) | (OdUInt8(data[at + 1]) << 8));
}
} // namespace

std::unique_ptr<OdShxFont> odShxFontFromData(const OdString& fileName, const QByteArray& data)
{
    // A signature line ending in "shapes 1.0" or "shapes 1.1", CR LF and
    // the end-of-text byte 0x1A; then the first and last number and the
    // count, the index (number, length of its definition) and the
    // definitions, each opening with its NUL-terminated name.
    const int end = data.left(64).indexOf("\r\n\x1a");
    // The whole three-byte terminator has to lie in the first 64 bytes, so other files are turned
    // away without searching them to the end.
    if (end < 0)
        return nullptr;
    const QByteArray signature = data.left(end);
    if (!signature.endsWith(" shapes 1.0") && !signature.endsWith(" shapes 1.1"))
        return nullptr;
    int at = end + 3;
    if (data.size() < at + 6)
        return nullptr;
    // The first and last numbers, at offsets 0 and 2, are passed over; the count alone drives the
    // loops below.
    const int count = le16(data, at + 4);
    at += 6;
    // An index entry takes four bytes, so a count of 3 needs 12 more. The count is at most 65535,
    // so the product can't overflow an int.
    if (data.size() < at + 4 * count)
        return nullptr;
    // The definitions start only after the complete index and follow its order, so the index is
    // read in full before the first of them can be located.
    std::vector<std::pair<OdUInt16, int>> index;
    for (int i = 0; i < count; ++i, at += 4)
        index.emplace_back(le16(data, at), le16(data, at + 2));
    std::set<OdUInt32> characters;
    std::vector<OdShxFont::Shape> shapes;
    for (const auto& entry : index) {
        if (data.size() < at + entry.second)
            return nullptr;
        const QByteArray definition = data.mid(at, entry.second);
        at += entry.second;
        const int nul = definition.indexOf('\0');
        // This also rejects an entry of length zero, as it has no room for the terminator.
        if (nul < 0)
            return nullptr;
        shapes.push_back({entry.first, OdString(QString::fromLatin1(definition.left(nul)))});
        // Number 0 stays in the list of shapes but is not offered as a character.
        if (entry.first != 0)
            characters.insert(entry.first);
    }
    return std::make_unique<OdShxFont>(fileName, std::move(characters), std::move(shapes));
}

const OdShxFont* odShxFontFromFile(const OdString& path)
{
    // The lock is held while a file is read as well, so two threads asking for the same new path
    // don't both load it. Entries are never removed, which keeps the returned pointers valid;
    // callers must not delete them.
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<OdShxFont>> fonts;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = fonts.constFind(path);
    if (found != fonts.constEnd())
        return found.value().get();
    QFile file(path);
    std::shared_ptr<OdShxFont> font;
    // Shape files are small; a larger file is no shape file.
    if (file.open(QIODevice::ReadOnly) && file.size() <= (64 << 20))
        font = odShxFontFromData(path, file.readAll());
    // A file that could not be read is tried again next time.
    if (font)
        fonts.insert(path, font);
    return font.get();
}

void giFromDbTextStyle(const OdDbTextStyleTableRecord* style, OdGiTextStyle& giStyle)
{
    // Resetting first means that no setting of an earlier style survives, and a null style leaves
    // plain defaults.
    giStyle = OdGiTextStyle();
    if (!style)
        return;
    giStyle.setTextSize(style->textSize());
    giStyle.setXScale(style->xScale());
    giStyle.setObliquingAngle(style->obliquingAngle());
    giStyle.setFileName(style->fileName());
    const QString suffix = QFileInfo(style->fileName()).suffix().toLower();
    if (suffix == QLatin1String("ttf") || suffix == QLatin1String("ttc") || suffix == QLatin1String("otf")) {
        // The typeface is taken from the file name without its last suffix: "arial.ttf" gives
        // "arial".
        OdTtfDescriptor descriptor(OdString(QFileInfo(style->fileName()).completeBaseName()), false, false);
        descriptor.setFileName(style->fileName());
        giStyle.setTtfDescriptor(descriptor);
    }
    // Shape fonts and files of shapes; TrueType faces are the text
    // engine's.
    auto load = [&](const OdString& name, bool shapes) -> OdFont* {
        if (name.isEmpty())
            return nullptr;
        OdString file = name;
        // A name without a suffix is taken as a shape file, so "txt" is looked up as "txt.shx".
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".shx");
        if (file.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive)
            || file.endsWith(QStringLiteral(".ttc"), Qt::CaseInsensitive))
            return nullptr;
        // Without a database or its services no search is made, and the name has to exist as a
        // path just as it is written.
        OdDbDatabase* db = style->database();
        OdDbHostAppServices* services = db ? db->appServices() : nullptr;
        const OdString path =
            services ? services->findFile(file, db,
                                          shapes ? OdDbHostAppServices::kCompiledShapeFile
                                                 : OdDbHostAppServices::kFontFile)
                     : (QFileInfo::exists(file) ? file : OdString());
        // The cast removes const from a font that every style naming this path shares, so it must
        // be treated as read-only.
        return path.isEmpty() ? nullptr : const_cast<OdShxFont*>(odShxFontFromFile(path));
    };
    giStyle.setFonts(load(style->fileName(), style->isShapeFile()), load(style->bigFontFileName(), false));
}
