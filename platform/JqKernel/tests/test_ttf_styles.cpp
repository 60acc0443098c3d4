// The kernel's TrueType styles: faces read from font files and collections,
// and their look-up by descriptor.
#include "KrTTFDatabase.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <doctest/doctest.h>

namespace {
void put16(QByteArray& b, int at, quint16 v) { qToBigEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }

// A font of two tables ("head" with its style bits, "name" with the family)
// whose offsets count from `base` (its place inside a collection).
QByteArray makeFont(const QString& family, quint16 macStyle, int base)
{
    // The two table records follow the 12-byte header, so "head" starts at 12 + 32 = 44 and
    // "name", after its 54 bytes, at 98.
    const int headAt = 12 + 2 * 16, nameAt = headAt + 54;
    // A 6-byte name header, one 12-byte record, then two bytes per UTF-16 unit: "Test Sans" takes
    // 18 + 18 = 36 bytes.
    const int nameLength = 6 + 12 + 2 * family.size();
    QByteArray b(nameAt + nameLength, '\0');
    put32(b, 0, 0x00010000);
    put16(b, 4, 2);
    const auto record = [&](int i, const char* tag, int offset, int length) {
        std::memcpy(b.data() + 12 + 16 * i, tag, 4);
        // Table offsets count from the start of the file, even inside a collection. With base 156
        // the "head" record holds 200, though its bytes are written at 44 of this array.
        put32(b, 12 + 16 * i + 8, quint32(base + offset));
        put32(b, 12 + 16 * i + 12, quint32(length));
    };
    record(0, "head", headAt, 54);
    record(1, "name", nameAt, nameLength);
    // Bit 0 of these style bits means bold and bit 1 italic, so 1 makes a bold face and 2 an
    // italic one.
    put16(b, headAt + 44, macStyle);
    put16(b, nameAt + 2, 1);
    put16(b, nameAt + 4, 18);
    // Platform 3 with encoding 1 makes the name big-endian UTF-16; name id 1 further down marks it
    // as the family.
    put16(b, nameAt + 6, 3);
    put16(b, nameAt + 8, 1);
    put16(b, nameAt + 10, 0x409);
    put16(b, nameAt + 12, 1);
    put16(b, nameAt + 14, quint16(2 * family.size()));
    for (int i = 0; i < family.size(); ++i)
        put16(b, nameAt + 18 + 2 * i, family[i].unicode());
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this object goes out of scope, so its bytes are on disk before a
    // database reads them.
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST_CASE("font files and collections give their faces, found by descriptor")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    writeFile(dir.filePath("sans.ttf"), makeFont(QStringLiteral("Test Sans"), 0, 0));
    // The collection header is 12 bytes plus two 4-byte face offsets, hence the base of 20 for the
    // bold face.
    const QByteArray first = makeFont(QStringLiteral("Test Serif"), 1, 20);
    QByteArray collection(20, '\0');
    put32(collection, 0, 0x74746366);
    put32(collection, 4, 0x00010000);
    put32(collection, 8, 2);
    put32(collection, 12, 20);
    // The first face is 98 + 38 = 136 bytes long, so the second, italic one begins at 156. The
    // base given to makeFont below must be the same number.
    put32(collection, 16, quint32(20 + first.size()));
    collection += first;
    collection += makeFont(QStringLiteral("Test Serif"), 2, 20 + first.size());
    writeFile(dir.filePath("serif.TTC"), collection);
    // The header announces nine tables but ends after six bytes. The explicit length keeps the
    // zero bytes, which would otherwise end the string.
    writeFile(dir.filePath("broken.ttf"), QByteArray("\x00\x01\x00\x00\x00\x09", 6));
    writeFile(dir.filePath("notes.txt"), QByteArray("no font"));

    CKrTTFDatabase fonts;
    // Faces are counted, not files: one from sans.ttf and two from serif.TTC, none from the broken
    // font or the text file.
    CHECK(fonts.addFontFolders({dir.path()}) == 3);
    CHECK(fonts.addFontFile(dir.filePath("missing.ttf")) == 0);

    const CKrTTFStylePtr sans = fonts.findByDescriptor(OdTtfDescriptor(OdString("test sans"), false, false), true);
    REQUIRE(sans.get() != nullptr);
    CHECK(sans->typeface() == "Test Sans");
    CHECK(sans->fileName() == "sans.ttf");
    // A bare file name matches in any letter case, while a name with a folder has to agree in the
    // folder too.
    CHECK(sans->isFromFile(QStringLiteral("SANS.TTF")));
    CHECK(sans->isFromFile(dir.filePath("sans.ttf")));
    CHECK_FALSE(sans->isFromFile(QStringLiteral("/elsewhere/sans.ttf")));

    const CKrTTFStylePtr italic = fonts.findByDescriptor(OdTtfDescriptor(OdString("Test Serif"), false, true), true);
    REQUIRE(italic.get() != nullptr);
    CHECK(italic->faceIndex() == 1);
    CHECK(italic->isItalic());
    const CKrTTFStylePtr bold = fonts.findByDescriptor(OdTtfDescriptor(OdString("Test Serif"), true, false), true);
    REQUIRE(bold.get() != nullptr);
    CHECK(bold->faceIndex() == 0);
    // Not exact: the closest style of the family.
    CHECK(fonts.findByDescriptor(OdTtfDescriptor(OdString("Test Sans"), true, true), true).get() == nullptr);
    CHECK(fonts.findByDescriptor(OdTtfDescriptor(OdString("Test Sans"), true, true), false).get() == sans.get());

    // Without a typeface: by the file.
    OdTtfDescriptor byFile;
    byFile.setFileName(OdString("serif.ttc"));
    // Both faces share the file, so the italic flag decides between them.
    byFile.setItalic(true);
    CHECK(fonts.findByDescriptor(byFile, false).get() == italic.get());
}
