/*
 * Checks reading and writing of INI text by section and key, down to the exact bytes on disk and
 * the exact character counts returned. The first case builds one file step by step and compares it
 * whole, so each write depends on those before it. The second fills a small file once and then
 * reads it through a table of names, defaults and buffer sizes.
 */
#include "KrPrivateProfile.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace privateprofiletest {
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// The default size of 100 is larger than the texts asked for here, so no cutting gets in the way.
// The null default means that a missing key gives an empty text.
QString value(const QString& section, const QString& key, const QString& file, int size = 100,
              const QString& def = QString())
{
    return KrWin::GetProfileString(section, key, def, size, file).text;
}
} // namespace privateprofiletest

using namespace privateprofiletest;

TEST_CASE("private profile: first write makes the file, sections keep slashes, names ignore case, order is kept")
{
    QTemporaryDir dir;
    const QString file = dir.filePath("APPDATA.INI");
    CHECK_FALSE(QFile::exists(file));
    REQUIRE(KrWin::WriteProfileString("APPDATA/Tools", "Width", "5", file));
    REQUIRE(KrWin::WriteProfileString("APPDATA", "Name", QString::fromUtf8("Grüße"), file));
    // The section is found despite the different case, so no second one is made. The new key goes
    // to the end of that section, not to the end of the file, and keeps the case it was given.
    REQUIRE(KrWin::WriteProfileString("appdata/tools", "HEIGHT", "7", file));
    // Replaces the value where it stands: "Width" keeps its first spelling and its place before
    // HEIGHT.
    REQUIRE(KrWin::WriteProfileString("APPDATA/TOOLS", "width", "6", file));
    // The literal is split before the "e" because a hex escape takes in all hex digits that follow
    // it.
    CHECK(readAll(file) == QByteArray("[APPDATA/Tools]\nWidth=6\nHEIGHT=7\n\n[APPDATA]\nName=Gr\xc3\xbc\xc3\x9f" "e\n"));
    CHECK(value("Appdata/Tools", "WIDTH", file) == "6");
    CHECK(value("APPDATA", "name", file) == QString::fromUtf8("Grüße"));
    CHECK(KrWin::GetProfileInt("APPDATA/Tools", "Height", -1, file) == 7);

    // Null key removes the section, null value the key; comments stay.
    QFile f(file);
    REQUIRE(f.open(QIODevice::Append));
    // These lines go in behind the functions' back, with a form they did not write themselves: an
    // indented key and a quoted value. The comment line falls into [APPDATA], the last section at
    // this point.
    f.write("; a comment\n[Other]\n  a = ' spaced '  \n");
    f.close();
    // The quotes are taken off and the blanks inside them stay.
    CHECK(value("other", "A", file) == " spaced ");
    REQUIRE(KrWin::WriteProfileString("APPDATA/Tools", "height", QString(), file));
    REQUIRE(KrWin::WriteProfileString("APPDATA", QString(), QString(), file));
    // The appended comment line goes together with the [APPDATA] section it stood in, while
    // [Other] keeps its indent and quotes byte for byte.
    CHECK(readAll(file) == QByteArray("[APPDATA/Tools]\nWidth=6\n\n[Other]\n  a = ' spaced '  \n"));

    // The folder is never made.
    CHECK_FALSE(KrWin::WriteProfileString("S", "k", "v", dir.filePath("missing/x.ini")));
    CHECK_FALSE(QFile::exists(dir.filePath("missing")));
}

TEST_CASE("private profile reads: defaults, listings and cutting to the buffer")
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ini");
    REQUIRE(KrWin::WriteProfileString("One", "alpha", "abcdef", file));
    REQUIRE(KrWin::WriteProfileString("One", "beta", "-12", file));
    REQUIRE(KrWin::WriteProfileString("Two", "gamma", "x", file));

    // A null name or default differs from an empty one: a null key asks for a listing of keys, a
    // null section for one of sections. `size` includes the closing zero, `count` does not.
    struct Row
    {
        const char* section;
        const char* key;
        const char* def;
        int size;
        QString text;
        int count;
    };
    // Built from a QChar, since a zero inside a plain C string would end it.
    const QString z(QChar(0));
    // The section listing counts 4 + 4 = 8, each name with its zero, and the key listing 6 + 5 =
    // 11. With size 6 the key listing keeps 6 - 2 = 4 characters, "alph", and the zero after them
    // is in the text but not in the count.
    const Row rows[] = {
        {"One", "alpha", nullptr, 100, "abcdef", 6},
        {"One", "alpha", nullptr, 4, "abc", 3},                       // cut, room for the zero
        {"One", "missing", "d  ", 100, "d", 1},                        // default without trailing blanks
        {"One", "missing", nullptr, 100, "", 0},                      // no default: empty
        {"Nope", "alpha", "", 100, "", 0},
        {"One", "alpha", nullptr, 0, "", 0},                          // no buffer
        {nullptr, nullptr, nullptr, 100, "One" + z + "Two" + z, 8},   // section names
        {"one", nullptr, nullptr, 100, "alpha" + z + "beta" + z, 11}, // key names
        {"One", nullptr, nullptr, 6, "alph" + z, 4},                  // listing cut: size - 2 and two zeros
    };
    for (const Row& row : rows) {
        CAPTURE(row.section ? row.section : "(null)");
        CAPTURE(row.size);
        const KrWin::ProfileRead read =
            KrWin::GetProfileString(row.section ? QString(row.section) : QString(),
                                    row.key ? QString(row.key) : QString(),
                                    row.def ? QString(row.def) : QString(), row.size, file);
        CHECK(read.text == row.text);
        CHECK(read.count == row.count);
        // The closing zero is not part of the text, so one more character has to fit. With size 0
        // not even that fits, hence the exception.
        CHECK((row.size == 0 || read.text.size() + 1 <= row.size));
    }
    CHECK(KrWin::GetProfileInt("One", "beta", 0, file) == -12);
    // Text that is no number gives 0. The default is only for a key or a file that is missing.
    CHECK(KrWin::GetProfileInt("One", "alpha", 5, file) == 0);
    CHECK(KrWin::GetProfileInt("One", "absent", 5, file) == 5);
    CHECK(KrWin::GetProfileInt("One", "absent", 5, dir.filePath("none.ini")) == 5);
}
