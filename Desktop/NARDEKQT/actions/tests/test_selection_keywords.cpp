/*
 * Checks that selection keywords are recognised with their leading underscore whatever the case,
 * that bare words, other commands and empty text are refused, and that the list holds twelve.
 */
#include "KrSelectionKeywords.h"
#include <doctest/doctest.h>

TEST_CASE("selection keywords: underscore forms in any case, never the bare word")
{
    const std::pair<const char*, bool> rows[] = {
        {"_WINDOW", true}, {"_window", true}, {"_WiNdOw", true}, {"window", false},
        {"_CPOLYGON", true}, {"_remove", true}, {"_LINE", false}, {"", false},
    };
    for (const auto& row : rows) {
        CAPTURE(row.first);
        CHECK(KrIsSelectionKeyword(OdString(QLatin1String(row.first))) == row.second);
    }
    CHECK(KrSelectionKeywords().size() == 12);
}
