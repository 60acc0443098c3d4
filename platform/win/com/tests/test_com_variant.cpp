// Text, VARIANT coercions and safe arrays.
#include "KrComVariant.h"
#include <QLocale>
#include <clocale>
#include <doctest/doctest.h>
#include <string>
#include <utility>

namespace {
// Runs the process in the German locale (decimal comma) for a while.
struct GermanLocale
{
    // The member initialisers run before the constructor's body, so both members hold the settings
    // from before the switch. The name is copied into a string because a later setlocale call may
    // overwrite the text it returned.
    QLocale before = QLocale();
    std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    GermanLocale()
    {
        // Two settings are needed: the default QLocale governs Qt's locale-aware conversions,
        // LC_NUMERIC those of the C library such as strtod and printf. A conversion that leaned on
        // either would be caught.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~GermanLocale()
    {
        QLocale::setDefault(before);
        std::setlocale(LC_NUMERIC, numeric.c_str());
    }
};

// A VARIANT of a type without a value (VT_EMPTY, VT_NULL).
CComVariant ofType(VARTYPE vt)
{
    // Only the tag is set. A new CComVariant is VT_EMPTY and owns nothing, so nothing is lost, but
    // for a VT_BYREF type the caller must fill in the pointer before use.
    CComVariant v;
    v.vt = vt;
    return v;
}

// The value as text for comparison, read field by field (not through the
// conversions under test).
std::string describe(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return "empty";
    case VT_I2:
        return "I2 " + std::to_string(v.iVal);
    case VT_I4:
        return "I4 " + std::to_string(v.lVal);
    case VT_UI2:
        return "UI2 " + std::to_string(v.uiVal);
    case VT_R8:
        // QString::number always writes a decimal point, so the expected texts hold under the
        // German locale. 17 significant digits are enough to tell any two doubles apart.
        return "R8 " + QString::number(v.dblVal, 'g', 17).toStdString();
    case VT_BOOL:
        // True is stored as -1 in a VARIANT, so it reads "BOOL -1", not 1.
        return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR:
        return "BSTR " + KrQStringFromBstr(v.bstrVal).toStdString();
    default:
        return "vt " + std::to_string(v.vt);
    }
}
} // namespace

TEST_CASE("VariantChangeType converts numbers and text in the C locale, rounding half to even and refusing "
          "what does not fit")
{
    // Stays in force to the end of the test case, so the in-place and failure checks after the
    // table run under it as well.
    GermanLocale german;
    // The by-reference variants hold just an address, so referenced and inner have to outlive the
    // rows that are copied from them.
    LONG referenced = 12;
    CComVariant byRefLong = ofType(VT_BYREF | VT_I4);
    byRefLong.plVal = &referenced;
    CComVariant inner(u"7");
    CComVariant byRefVariant = ofType(VT_BYREF | VT_VARIANT); // 0x400C
    byRefVariant.pvarVal = &inner;
    REQUIRE(byRefVariant.vt == 0x400C);

    struct Row
    {
        const char* name;
        CComVariant from;
        VARTYPE to;
        HRESULT result;
        std::string expected;
    };
    // Text that is no number gives a type mismatch, a number out of range an overflow: 70000 is
    // above 32767, the top of I2, and -1 is below 0, the bottom of UI2. A tie goes to the even
    // neighbour, so 3.5 becomes 4 but 2.5 becomes 2. A failing row leaves expected empty, as it
    // isn't read.
    Row rows[] = {
        {"a digit as text to UI2", CComVariant(u"1"), VT_UI2, S_OK, "UI2 1"},
        {"letters to UI2", CComVariant(u"abc"), VT_UI2, DISP_E_TYPEMISMATCH, ""},
        {"-1 to UI2", CComVariant(-1), VT_UI2, DISP_E_OVERFLOW, ""},
        {"70000 to I2", CComVariant(70000), VT_I2, DISP_E_OVERFLOW, ""},
        {"3.5 to I4 rounds up to even", CComVariant(3.5), VT_I4, S_OK, "I4 4"},
        {"2.5 to I4 rounds down to even", CComVariant(2.5), VT_I4, S_OK, "I4 2"},
        {"-2.5 to I4", CComVariant(-2.5), VT_I4, S_OK, "I4 -2"},
        {"1.5 as text to R8 under a German locale", CComVariant(u"1.5"), VT_R8, S_OK, "R8 1.5"},
        {"a German decimal comma is no number", CComVariant(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH, ""},
        {"1.5 to text under a German locale", CComVariant(1.5), VT_BSTR, S_OK, "BSTR 1.5"},
        {"a text number with blanks to I4", CComVariant(u" 42 "), VT_I4, S_OK, "I4 42"},
        {"true to I4", CComVariant(true), VT_I4, S_OK, "I4 -1"},
        {"True as text to BOOL", CComVariant(u"True"), VT_BOOL, S_OK, "BOOL -1"},
        {"0 to BOOL", CComVariant(0), VT_BOOL, S_OK, "BOOL 0"},
        {"empty to I4", CComVariant(), VT_I4, S_OK, "I4 0"},
        {"empty to text", CComVariant(), VT_BSTR, S_OK, "BSTR "},
        {"null to I4", ofType(VT_NULL), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"a referenced long to R8", byRefLong, VT_R8, S_OK, "R8 12"},
        {"a referenced VARIANT holding text to I4", byRefVariant, VT_I4, S_OK, "I4 7"},
    };
    for (Row& row : rows) {
        CAPTURE(row.name);
        VARIANT to;
        // The destination starts as VT_EMPTY, which lets the failure branch below check that a
        // refused conversion put nothing there.
        VariantInit(&to);
        CHECK(VariantChangeType(&to, &row.from, 0, row.to) == row.result);
        if (row.result == S_OK)
            CHECK(describe(to) == row.expected);
        else
            CHECK(to.vt == VT_EMPTY);
        // Frees the string that a conversion to VT_BSTR allocated; a plain VARIANT has no
        // destructor to do it.
        VariantClear(&to);
    }

    // In place: the source is the destination.
    CComVariant v(u"5");
    // The text "5" has to be read before the destination is cleared, because here both are the
    // same VARIANT.
    REQUIRE(VariantChangeType(&v, &v, 0, VT_I2) == S_OK);
    CHECK(describe(v) == "I2 5");
    // A failed conversion leaves the destination as it was.
    CComVariant keep(u"kept");
    const CComVariant bad(u"x");
    // Works only if the old content is released after the conversion has succeeded; clearing it
    // first would lose "kept".
    CHECK(VariantChangeType(&keep, &bad, 0, VT_I4) == DISP_E_TYPEMISMATCH);
    CHECK(describe(keep) == "BSTR kept");
}

TEST_CASE("BSTRs keep UTF-16 text and its length through QString and copies")
{
    const QString size = QStringLiteral("Gr\u00f6\u00dfe");
    BSTR bstr = KrBstrFromQString(size);
    REQUIRE(bstr);
    // Five UTF-16 units of two bytes each make 10 bytes. The terminating null at index 5 is in
    // neither count.
    CHECK(SysStringLen(bstr) == 5);
    CHECK(SysStringByteLen(bstr) == 10);
    CHECK(bstr[5] == 0);
    CHECK(KrQStringFromBstr(bstr) == size);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // From here v owns the string. VariantClear(&v) frees it, so there is no SysFreeString for
    // bstr.
    v.bstrVal = bstr;
    VARIANT copy;
    VariantInit(&copy);
    REQUIRE(VariantCopy(&copy, &v) == S_OK);
    // The copy must have a string of its own: both variants are cleared below, and a shared one
    // would be freed twice.
    CHECK(copy.bstrVal != bstr);
    CHECK(KrQStringFromBstr(copy.bstrVal) == size);
    VariantClear(&copy);
    VariantClear(&v);

    // Null is the empty text; an empty text is a BSTR of its own.
    CHECK(KrQStringFromBstr(nullptr).isEmpty());
    CHECK(SysStringLen(nullptr) == 0);
    BSTR empty = KrBstrFromQString(QString());
    // An empty QString still gives an allocated BSTR of length 0, not null, so it has to be freed
    // like the others.
    CHECK(empty != nullptr);
    CHECK(SysStringLen(empty) == 0);
    SysFreeString(empty);
    // Text with an embedded null keeps its length.
    const char16_t withNull[] = {u'a', 0, u'b'};
    // The length is passed explicitly because SysAllocString would stop at the null and keep only
    // the "a".
    BSTR embedded = SysAllocStringLen(withNull, 3);
    CHECK(KrQStringFromBstr(embedded).size() == 3);
    SysFreeString(embedded);
}

TEST_CASE("safe arrays keep their bounds and elements through copies, any lower bound, one or two dimensions")
{
    // The bounds of a dimension, or (-1, -1) when the dimension is refused.
    auto bounds = [](SAFEARRAY* psa, UINT dimension) {
        // Dimensions count from 1. The pair (-1, -1) can't be mistaken for a real result here,
        // since no array below has those bounds.
        LONG low = -1, high = -1;
        if (SafeArrayGetLBound(psa, dimension, &low) != S_OK || SafeArrayGetUBound(psa, dimension, &high) != S_OK)
            return std::make_pair(LONG(-1), LONG(-1));
        return std::make_pair(low, high);
    };
    // The array as a VARIANT (which frees it when it goes), and the
    // VARIANT's copy.
    auto copied = [](SAFEARRAY* psa, VARTYPE vt) {
        // original takes over psa and destroys it on return, so the caller must not use its own
        // pointer afterwards. Whatever is then read from the result has survived the end of the
        // source array.
        CComVariant original;
        original.vt = VARTYPE(VT_ARRAY | vt);
        original.parray = psa;
        return CComVariant(original);
    };

    // A 4 x 4 matrix: rows 0..3, columns 10..13.
    const SAFEARRAYBOUND matrixBounds[] = {{4, 0}, {4, 10}};
    SAFEARRAY* matrix = SafeArrayCreate(VT_R8, 2, matrixBounds);
    REQUIRE(matrix);
    for (LONG i = 0; i < 4; ++i)
        for (LONG j = 10; j < 14; ++j) {
            const LONG at[] = {i, j};
            // Each cell gets a value of its own, such as 213 for row 2, column 13, so swapped
            // indices or a shifted column would show.
            const double value = i * 100 + j;
            REQUIRE(SafeArrayPutElement(matrix, at, &value) == S_OK);
        }
    const CComVariant m = copied(matrix, VT_R8);
    // 8197 is 0x2000 (VT_ARRAY) plus 5 (VT_R8).
    CHECK(m.vt == 8197);
    CHECK(SafeArrayGetDim(m.parray) == 2);
    CHECK(bounds(m.parray, 1) == std::make_pair(LONG(0), LONG(3)));
    CHECK(bounds(m.parray, 2) == std::make_pair(LONG(10), LONG(13)));
    CHECK(bounds(m.parray, 3) == std::make_pair(LONG(-1), LONG(-1)));
    for (LONG i = 0; i < 4; ++i)
        for (LONG j = 10; j < 14; ++j) {
            const LONG at[] = {i, j};
            double value = -1;
            REQUIRE(SafeArrayGetElement(m.parray, at, &value) == S_OK);
            CHECK(value == i * 100 + j);
        }
    // Row 4 is one past the last row, while column 10 is valid, so the row alone causes the
    // refusal.
    const LONG outside[] = {4, 10};
    double unused = 0;
    CHECK(SafeArrayGetElement(m.parray, outside, &unused) == DISP_E_BADINDEX);

    // A vector of texts from 1: the copy has texts of its own.
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 1, 3);
    REQUIRE(names);
    const char16_t* words[] = {u"Layer", u"Gr\u00f6\u00dfe", u"0"};
    for (LONG k = 1; k <= 3; ++k) {
        BSTR word = SysAllocString(words[k - 1]);
        // The array stores a copy of the text, so word is still the caller's and is freed right
        // after.
        REQUIRE(SafeArrayPutElement(names, &k, word) == S_OK);
        SysFreeString(word);
    }
    CComVariant n = copied(names, VT_BSTR);
    // 8192 for VT_ARRAY plus 8 for VT_BSTR.
    CHECK(n.vt == 8200);
    CHECK(bounds(n.parray, 1) == std::make_pair(LONG(1), LONG(3)));
    for (LONG k = 1; k <= 3; ++k) {
        BSTR word = nullptr;
        // Reading hands out a copy as well, which the caller frees.
        REQUIRE(SafeArrayGetElement(n.parray, &k, &word) == S_OK);
        CHECK(KrQStringFromBstr(word) == QString::fromUtf16(words[k - 1]));
        SysFreeString(word);
    }
    // Index 0 lies below this vector's lower bound of 1, so it is refused although it would be the
    // first element of a zero-based array.
    const LONG zero = 0;
    BSTR none = nullptr;
    CHECK(SafeArrayGetElement(n.parray, &zero, &none) == DISP_E_BADINDEX);

    // A locked array is not destroyed.
    void* data = nullptr;
    // Access locks the array until SafeArrayUnaccessData. The unlock has to come before Clear,
    // which destroys the array and could not succeed while it is locked.
    REQUIRE(SafeArrayAccessData(n.parray, &data) == S_OK);
    CHECK(SafeArrayDestroy(n.parray) == DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(n.parray);
    CHECK(n.Clear() == S_OK);

    // Every index a LONG: the last one of the largest lower bound, none past
    // it, nor an empty dimension below the smallest.
    SAFEARRAY* last = SafeArrayCreateVector(VT_I4, 0x7fffffff, 1);
    REQUIRE(last);
    CHECK(bounds(last, 1) == std::make_pair(LONG(0x7fffffff), LONG(0x7fffffff)));
    SafeArrayDestroy(last);
    CHECK(SafeArrayCreateVector(VT_I4, 0x7fffffff, 2) == nullptr);
    CHECK(SafeArrayCreateVector(VT_I4, LONG(-0x7fffffff - 1), 0) == nullptr);
    // The smallest LONG is written as -0x7fffffff - 1 because the literal 0x80000000 would be
    // unsigned. With one element, both bounds are that value.
    SAFEARRAY* first = SafeArrayCreateVector(VT_I4, LONG(-0x7fffffff - 1), 1);
    REQUIRE(first);
    CHECK(bounds(first, 1) == std::make_pair(LONG(-0x7fffffff - 1), LONG(-0x7fffffff - 1)));
    SafeArrayDestroy(first);
}
