// Icons inside icon resource libraries.
#include "KrLoadIconsFromDll.h"
#include <QIcon>
#include <QTemporaryDir>
#include <doctest/doctest.h>

TEST_CASE("an icon resource library delivers the icons it holds, and only those")
{
    const CKrString library(QStringLiteral(KR_TEST_ICON_LIBRARY));
    QIcon icon;
    // loadQIcon answers 0 when the icon was delivered and 1 on a miss, so its result must not be
    // read as a bool.
    CHECK(CKrLoadIconsFromDll::loadQIcon(library, CKrString("icons/square.png"), icon) == 0);
    CHECK_FALSE(icon.pixmap(16).isNull());
    // Registered once: a second question answers the same.
    QIcon again;
    CHECK(CKrLoadIconsFromDll::loadQIcon(library, CKrString("icons/square.png"), again) == 0);
    CHECK_FALSE(again.isNull());

    // The directory stays empty, so the path to none.rcc made from it below names a file that does
    // not exist.
    QTemporaryDir dir;
    // Each row spoils one thing: an unknown name, an empty name, an empty library path, a missing
    // library, a file of the wrong kind.
    struct Miss
    {
        CKrString resource;
        CKrString name;
    };
    const Miss misses[] = {
        {library, CKrString("icons/none.png")},
        {library, CKrString()},
        {CKrString(), CKrString("icons/square.png")},
        {CKrString(dir.filePath(QStringLiteral("none.rcc"))), CKrString("icons/square.png")},
        // A plain image is no library.
        {CKrString(QStringLiteral(KR_TEST_ICON_FILE)), CKrString("icons/square.png")},
    };
    for (const Miss& miss : misses) {
        CAPTURE(QString(miss.resource).toStdString());
        CAPTURE(QString(miss.name).toStdString());
        // Made anew for each row, so a null icon afterwards is the result of that row alone.
        QIcon untouched;
        CHECK(CKrLoadIconsFromDll::loadQIcon(miss.resource, miss.name, untouched) == 1);
        CHECK(untouched.isNull());
    }
}
