// The C interface's printing, wildcard match and character classes.
#include "KrCApiTestSupport.h"
#include <doctest/doctest.h>

using namespace KrCApiTest;

TEST_CASE("the C interface prints to the active document's command line: formatted text shown as written")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    Utf8Locale utf8;
    CKrAPI2& api = drawing.api;

    // Leaves ERRNO at 106, so the 0 read after the print proves that the call cleared it.
    REQUIRE(drawing.RefuseASearch() == 106);
    // Formatted output is escaped, so the tags reach the command line as &lt;b&gt;, whereas PrintW
    // below passes its markup on untouched.
    CHECK(api.PrintFormattedW(L"%ls", L"<b>x</b>") == 5100);
    CHECK(drawing.Errno() == 0);
    CHECK(api.PrintW(L"<b>x</b>") == 5100);
    // In a wide format %s takes wide text, and %% gives one percent sign: "a&b" and 42 become
    // a&amp;b=42% after escaping.
    CHECK(api.PrintFormattedW(L"%s=%d%%", L"a&b", 42) == 5100);
    CHECK(api.PrintFormattedA("%s %ls %c", "n\xC3\xA4rrow", L"wide", 'c') == 5100);
    CHECK(api.PrintA("plain <i>") == 5100);
    // A format never writes through its arguments: "%n" is text.
    int untouched = 5;
    CHECK(api.PrintFormattedW(L"%n", &untouched) == 5100);
    CHECK(untouched == 5);
    CHECK(services.written == QStringList({QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), QStringLiteral("<b>x</b>"),
                                           QStringLiteral("a&amp;b=42%"), QString::fromUtf8("n\xC3\xA4rrow wide c"),
                                           QStringLiteral("plain <i>"), QStringLiteral("%n")}));
    // For whichever document is active: none is named.
    CHECK(services.writtenFor == std::vector<CKrDocument*>(6, nullptr));
}

TEST_CASE("the C interface's wildcard match: alternatives, the kit's pattern characters, no ERRNO on a mismatch")
{
    ApiDrawing drawing;
    CKrAPI2& api = drawing.api;
    REQUIRE(drawing.RefuseASearch() == 106);
    CHECK(api.WcMatchW(L"DWG", L"DWG,DXF") == 5100);
    CHECK(drawing.Errno() == 0);
    REQUIRE(drawing.RefuseASearch() == 106);
    // A mismatch answers -5001 but leaves ERRNO at 0, so the 106 set just before must be gone.
    CHECK(api.WcMatchW(L"DWG", L"DXF") == -5001);
    CHECK(drawing.Errno() == 0);
    // Each # stands for one digit, and letters are compared with their case, so "part-12" fails
    // against the same pattern.
    CHECK(api.WcMatchA("PART-12", "PART-##") == 5100);
    CHECK(api.WcMatchA("part-12", "PART-##") == -5001);
}

TEST_CASE("the C interface's character classes and case changes")
{
    ApiDrawing drawing;
    CKrAPI2& api = drawing.api;
    // The width of the argument matters: IsAlpha looks at the low 16 bits, so 0x10041 counts as
    // 'A', while IsDigit refuses 0x10037 although its low bits are '7'. ToUpper returns 40000 as a
    // signed 16-bit number, 40000 - 65536 = -25536.
    const struct
    {
        const char* what;
        // A member pointer lets one loop run all the functions, which share the same signature.
        int (CKrAPI2::*test)(int);
        int code, result;
    } rows[] = {
        {"alpha of 0x10041 tests 0x0041", &CKrAPI2::IsAlpha, 0x10041, 1},
        {"alpha of a digit", &CKrAPI2::IsAlpha, '5', 0},
        {"digit of -1", &CKrAPI2::IsDigit, -1, 0},
        {"digit of 55", &CKrAPI2::IsDigit, 55, 1},
        {"digit beyond a byte", &CKrAPI2::IsDigit, 0x10037, 0},
        {"upper of 97", &CKrAPI2::ToUpper, 97, 65},
        {"lower of 65", &CKrAPI2::ToLower, 65, 97},
        {"upper beyond a byte stays, 16 bits sign-extended", &CKrAPI2::ToUpper, 40000, 40000 - 65536},
        {"upper of -1 stays", &CKrAPI2::ToUpper, -1, -1},
        {"hex digit", &CKrAPI2::IsHexDigit, 'f', 1},
        {"space", &CKrAPI2::IsSpace, '\t', 1},
        {"punctuation", &CKrAPI2::IsPunct, '!', 1},
        {"control", &CKrAPI2::IsCntrl, 7, 1},
        {"upper", &CKrAPI2::IsUpper, 'a', 0},
        {"lower", &CKrAPI2::IsLower, 'a', 1},
        {"alnum", &CKrAPI2::IsAlnum, '_', 0},
        {"print", &CKrAPI2::IsPrint, ' ', 1},
        {"graph", &CKrAPI2::IsGraph, ' ', 0},
    };
    for (const auto& row : rows) {
        INFO(row.what);
        // Set anew for each row, because the previous call has already cleared it.
        REQUIRE(drawing.RefuseASearch() == 106);
        CHECK((api.*row.test)(row.code) == row.result);
        CHECK(drawing.Errno() == 0);
    }
}
