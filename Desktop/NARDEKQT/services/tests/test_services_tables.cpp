/*
 * Pins the fixed tables of the services library by size, by position and by value, so an entry
 * that is inserted, dropped or moved shows up here.
 */
#include "KrServicesTables.h"
#include <doctest/doctest.h>

TEST_CASE("civil object enablers: 155 names, families with their numbered forms")
{
    const QList<CKrString>& names = KrCivilEnablerModules();
    REQUIRE(names.size() == 155);
    CHECK(names[0] == "AecCivilBase");
    CHECK(names[1] == "AecCivilBase10");
    CHECK(names[12] == "AecCivilBase80");
    CHECK(names[13] == "AecCivilBase90");
    CHECK(names[112] == "AeccUiLand");
    CHECK(names[113] == "AeccvBase");
    CHECK(names.last() == "AeccBuildingSite90");
}

TEST_CASE("default folder pairs and single-file defaults")
{
    for (int i = 0; i < kKrDefaultFolderPairCount; ++i) {
        CAPTURE(i);
        // Pairs 6, 7 and 8 have no user folder. Comparing two truth values tests both directions:
        // an empty user folder at index 5 fails just as a filled one at index 7 does.
        CHECK(QString::fromUtf16(kKrDefaultFolderPairs[i].userFolder).isEmpty() == (i >= 6 && i <= 8));
    }
    CHECK(QString::fromUtf16(kKrDefaultFolderPairs[16].programFolder) == "Drawing Components/Frames/");
    CHECK(QString::fromUtf16(kKrDefaultFolderPairs[16].userFolder) == "Drawing Components/Mechanical/Frames/");
    CHECK(kKrFilesGroup == "files");
    CHECK(KrDefaultSingleFileLocation(QStringLiteral("text_editor")) == "Internal");
    CHECK(KrDefaultSingleFileLocation(QStringLiteral("main_dictionary")) == "enu");
    CHECK(KrDefaultSingleFileLocation(QStringLiteral("alt_font_file")) == "vesimp.shx");
    // An unknown key gives an empty text.
    CHECK(KrDefaultSingleFileLocation(QStringLiteral("no_such_location")).isEmpty());
}
