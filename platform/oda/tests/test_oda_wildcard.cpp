// The kit's wildcard match.
#include "OdWildcard.h"
#include <doctest/doctest.h>

// Each row is matched with and without regard to case. The row "DXF" against "~DWG,DXF" shows that
// ~ turns round just its own alternative, "[]]" that a bracket right after the opening one is an
// ordinary character, and "[" that an unclosed one stands for itself.
TEST_CASE("the kit's wildcard match: its pattern characters, alternatives, escapes and letter case")
{
    const struct
    {
        const char* text;
        const char* pattern;
        // The two results differ where case alone decides, as for "dwg" against "DWG".
        bool match, noCaseMatch;
    } rows[] = {
        {"DWG", "DWG,DXF", true, true},
        {"DXF", "DWG,DXF", true, true},
        {"DWF", "DWG,DXF", false, false},
        {"dwg", "DWG", false, true},
        {"", "", true, true},
        {"A1", "@#", true, true},
        {"1A", "@#", false, false},
        {"A-", "@.", true, true},
        {"AB", "@.", false, false},
        {"layer12", "layer*", true, true},
        {"layer", "layer*", true, true},
        {"xlayer", "layer*", false, false},
        {"abc", "*b*", true, true},
        {"abc", "a?c", true, true},
        {"ac", "a?c", false, false},
        {"abc", "~a*", false, false},
        {"xbc", "~a*", true, true},
        {"b", "[abc]", true, true},
        {"d", "[a-c]", false, false},
        {"B", "[a-c]", false, true},
        {"d", "[~a-c]", true, true},
        {"b", "[~a-c]", false, false},
        {"*", "`*", true, true},
        {"x", "`*", false, false},
        {"a,b", "a`,b", true, true},
        {"]", "[]]", true, true},
        {"[", "[", true, true},
        {",", "[,]", true, true},
        {"DXF", "~DWG,DXF", true, true},
        {"ABC", "~DWG,DXF", true, true},
        {"#", "`#", true, true},
        {"7", "`#", false, false},
        {"\xC3\xA9t\xC3\xA9", "@?@", true, true},
        {"\xF0\x9F\x93\x90", "?", true, true},
    };
    for (const auto& row : rows) {
        INFO(row.text);
        INFO(row.pattern);
        // The rows hold UTF-8 bytes. Decoded first, an accented letter of two bytes counts as one
        // letter for @, and the four-byte character at the end fits a single ?.
        const OdString text = QString::fromUtf8(row.text), pattern = QString::fromUtf8(row.pattern);
        CHECK(odutWcMatch(text, pattern) == row.match);
        CHECK(odutWcMatchNoCase(text, pattern) == row.noCaseMatch);
    }
}
