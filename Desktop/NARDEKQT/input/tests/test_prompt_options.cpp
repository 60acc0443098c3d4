/*
 * Checks the numbers kept for several prompt kinds, and that merely asking for an unknown kind
 * adds it, so it counts as present afterwards.
 */
#include "KrPromptOptions.h"
#include <doctest/doctest.h>

TEST_CASE("prompt options by kind; an unknown kind reads 0 and is added")
{
    const std::pair<int, int> rows[] = {{0, 1}, {2, 3}, {4, 255}, {11, 0}, {12, 43}, {15, 0}};
    for (const auto& row : rows) {
        CAPTURE(row.first);
        CHECK(KrGetPromptOptions(row.first) == row.second);
    }
    // Has to come before the lookup, which adds the kind.
    CHECK_FALSE(KrHasPromptOptions(-7));
    CHECK(KrGetPromptOptions(-7) == 0);
    CHECK(KrHasPromptOptions(-7));
    CHECK(KrGetPromptOptions(16) == 0);
    CHECK(KrHasPromptOptions(16));
}
