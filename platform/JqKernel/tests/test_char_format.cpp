// Legacy text files are decoded by what their bytes say: a byte order mark,
// else UTF-8 when the text is valid UTF-8, else the legacy code page.
#include "KrUtils.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

TEST_CASE("the character format of a legacy text file comes from its bytes")
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* codec;
    };
    const Case cases[] = {
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9"), "UTF-8"},
        {"UTF-16LE mark", QByteArray("\xFF\xFE" "a\0", 4), "UTF-16LE"},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0a", 4), "UTF-16BE"},
        {"plain ASCII", QByteArray("***MENUGROUP=X\n"), "UTF-8"},
        {"valid UTF-8", QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), "UTF-8"},
        {"a lone high byte", QByteArray("caf\xE9"), "windows-1252"},
        {"an overlong form", QByteArray("\xC0\xAF"), "windows-1252"},
        {"a surrogate in UTF-8", QByteArray("\xED\xA0\x80"), "windows-1252"},
        {"a sequence cut at the end", QByteArray("ab\xC3"), "windows-1252"},
    };
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    for (const Case& c : cases) {
        CAPTURE(c.what);
        CHECK(CKrUtils::DetermineCharFormat(c.bytes) == QLatin1String(c.codec));
        QFile file(dir.filePath(QStringLiteral("probe.txt")));
        REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        REQUIRE(file.open(QIODevice::ReadOnly));
        CHECK(CKrUtils::DetermineCharFormat(&file) == QLatin1String(c.codec));
        // The file is read from where it was.
        CHECK(file.pos() == 0);
    }
    QFile closed(dir.filePath(QStringLiteral("probe.txt")));
    CHECK(CKrUtils::DetermineCharFormat(&closed).isEmpty());

    // The legacy code page is the one set; an unknown codec is refused.
    CHECK_FALSE(CKrUtils::SetLegacyCodePage(CKrString(QStringLiteral("no-such-codec"))));
    REQUIRE(CKrUtils::SetLegacyCodePage(CKrString(QStringLiteral("windows-1251"))));
    CHECK(CKrUtils::DetermineCharFormat(QByteArray("\xE9")) == QLatin1String("windows-1251"));
    REQUIRE(CKrUtils::SetLegacyCodePage(CKrString(QStringLiteral("windows-1252"))));
}
