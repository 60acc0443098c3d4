/*
 * Runs KrParseDataVersion over a table of good and bad version texts and compares the three
 * numbers only where the text is accepted.
 */
#include "KrPreferencesModule.h"
#include <doctest/doctest.h>

TEST_CASE("data version texts")
{
    struct Row { const char* text; bool ok; int major, minor, build; };
    const Row rows[] = {
        {"2024.1.7", true, 24, 1, 7}, {"24.1.2.9", true, 24, 1, 9}, {"1999.2.3", true, 1999, 2, 3},
        {"24.1", false, 0, 0, 0},     {"24.x.1", false, 0, 0, 0},   {"1.2.3.4.5", false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        CAPTURE(r.text);
        int a = 0, b = 0, c = 0;
        CHECK(KrParseDataVersion(CKrString(QString::fromLatin1(r.text)), a, b, c) == r.ok);
        if (r.ok) {
            CHECK(a == r.major);
            CHECK(b == r.minor);
            CHECK(c == r.build);
        }
    }
}
