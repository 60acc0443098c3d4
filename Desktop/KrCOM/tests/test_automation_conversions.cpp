/*
 * Feeds automation VARIANTs to the point, matrix and prompt converters and compares both the
 * HRESULT and the value written. Small helpers build VARIANTs that own their array or text, and
 * the larger cases walk tables of such inputs with their expected results. Output variables are
 * often filled with a telltale value beforehand, so a converter that leaves them alone can be told
 * from one that resets them. The coordinate-system case also needs a drawing read from the test
 * data folder, and it changes that drawing's user system between its checks.
 */
#include "KrAutomationConversions.h"
#include "KrComAtl.h"
#include "KrComVariant.h"
#include "KrKeywordArray.h"
#include "KrString.h"
#include "OdDbDatabase.h"
#include "OdDbHeaderSetters.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include <clocale>
#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace conversion_tests {

// A one-dimensional array of doubles with lower bound 0.
CComVariant doubles(const std::vector<double>& values)
{
    // The VARIANT owns the array from here on and destroys it when it is cleared, so callers free
    // nothing.
    CComVariant v;
    v.vt = VT_ARRAY | VT_R8;
    v.parray = SafeArrayCreateVector(VT_R8, 0, ULONG(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const LONG index = LONG(i);
        // The call copies the double out of the vector, so the array does not depend on the
        // vector's lifetime.
        SafeArrayPutElement(v.parray, &index, &values[i]);
    }
    return v;
}

CComVariant text(const char16_t* t)
{
    CComVariant v;
    v.vt = VT_BSTR;
    // The BSTR is a copy of the text, freed together with the VARIANT.
    v.bstrVal = SysAllocString(t);
    return v;
}

bool same(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return a.isEqualTo(b, 1e-12);
}

// Switches the C library's numeric locale for the case's lifetime (when the
// system has the locale).
struct NumericLocale
{
    // A copy is needed because a later setlocale may overwrite the returned text. Declared before
    // the flag, it is also initialised before the constructor switches the locale.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool set;
    explicit NumericLocale(const char* name) : set(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous.c_str()); }
};

TEST_CASE("VariantToPoint3d reads texts, arrays and the empty forms")
{
    CComVariant twoD;
    {
        // Each bound gives the element count first and the lower bound second, so this is a 2 x 2
        // array starting at 0.
        const SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
        twoD.vt = VT_ARRAY | VT_R8;
        twoD.parray = SafeArrayCreate(VT_R8, 2, bounds);
    }
    CComVariant pair = doubles({7, 8});
    CComVariant byRefArray;
    // A by-reference VARIANT only borrows: clearing it does not free the array, which stays with
    // pair. Pair must therefore outlive it.
    byRefArray.vt = VT_ARRAY | VT_R8 | VT_BYREF;
    byRefArray.pparray = &pair.parray;
    CComVariant inner = text(u"9,10,11");
    CComVariant byRefVariant;
    byRefVariant.vt = VT_BYREF | VT_VARIANT;
    byRefVariant.pvarVal = &inner;
    CComVariant falseBool(false);
    CComVariant trueBool(true);
    CComVariant number(3.0);
    struct Row
    {
        const char* what;
        const VARIANT* variant;
        HRESULT expected;
        // Failing rows list (0, 0, 0) as well, because the converter is expected to reset its
        // output even when it refuses the input.
        OdGePoint3d point;
    };
    const CComVariant t123 = text(u"1,2,3"), tLetter = text(u"4, x, 6"), tAbc = text(u"abc"), tBlank = text(u""),
                      tSpaced = text(u" -1.5e1 ,+.5"), tTwoCommas = text(u"1,,3"), three = doubles({1, 2, 3}),
                      four = doubles({1, 2, 3, 4});
    const CComVariant empty;
    // The text rows show where reading stops. In "4, x, 6" only the 4 is read and the other two
    // coordinates become 0, while "abc" yields no number and fails. The blank before a comma in "
    // -1.5e1 ,+.5" does no harm and gives -15 and 0.5.
    const Row rows[] = {
        {"three numbers", &t123, S_OK, {1, 2, 3}},
        {"a letter ends the reading", &tLetter, S_OK, {4, 0, 0}},
        {"letters", &tAbc, E_INVALIDARG, {0, 0, 0}},
        {"an empty text", &tBlank, E_INVALIDARG, {0, 0, 0}},
        {"blanks, signs and exponents", &tSpaced, S_OK, {-15, 0.5, 0}},
        {"an empty middle part ends the reading", &tTwoCommas, S_OK, {1, 0, 0}},
        {"two doubles", &pair, S_OK, {7, 8, 0}},
        {"three doubles", &three, S_OK, {1, 2, 3}},
        {"four doubles", &four, S_OK, {1, 2, 3}},
        {"a two-dimensional array", &twoD, E_INVALIDARG, {0, 0, 0}},
        {"an array by reference", &byRefArray, S_OK, {7, 8, 0}},
        {"a variant by reference", &byRefVariant, S_OK, {9, 10, 11}},
        {"empty", &empty, S_OK, {0, 0, 0}},
        {"false", &falseBool, S_OK, {0, 0, 0}},
        {"true", &trueBool, E_INVALIDARG, {0, 0, 0}},
        {"a number", &number, E_INVALIDARG, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // Starting from 5 shows that coordinates absent from the input are set to 0 rather than
        // left as they were.
        OdGePoint3d point(5, 5, 5);
        CHECK(VariantToPoint3d(*row.variant, point) == row.expected);
        CHECK(same(point, row.point));
    }
}

TEST_CASE("VariantToPoint3d reads decimal points whatever the process's locale")
{
    // In this locale the decimal sign is a comma, so a reader that follows the C locale would stop
    // at the point in "1.5". The destructor puts the former locale back for later cases.
    const NumericLocale german("de_DE.UTF-8");
    if (!german.set)
        MESSAGE("de_DE.UTF-8 is not installed; the C locale's reading is checked alone");
    OdGePoint3d point;
    CHECK(VariantToPoint3d(text(u"1.5,2"), point) == S_OK);
    CHECK(same(point, OdGePoint3d(1.5, 2, 0)));
    // A comma is always the separator, never a decimal sign.
    CHECK(VariantToPoint3d(text(u"1,5"), point) == S_OK);
    CHECK(same(point, OdGePoint3d(1, 5, 0)));
}

TEST_CASE("the exact array readers answer the first failing element and keep what they read")
{
    const CComVariant pair = doubles({7, 8});
    OdGePoint3d point(5, 5, 5);
    // The array has indices 0 and 1 only. x and y are read, index 2 fails, and z keeps the 5 it
    // started with.
    const HRESULT hr = SafeArrayToPoint3d(pair, point);
    CHECK(hr == DISP_E_BADINDEX);
    CHECK(point.x == 7);
    CHECK(point.y == 8);
    CHECK(point.z == 5);

    OdGePoint2d flat;
    CHECK(SafeArrayToPoint2d(pair, flat) == S_OK);
    CHECK((flat.x == 7 && flat.y == 8));
    // By reference or as text: not the exact form.
    CComVariant byRef;
    byRef.vt = VT_ARRAY | VT_R8 | VT_BYREF;
    // The reference needs the address of a modifiable SAFEARRAY pointer, so the pointer of the
    // const VARIANT is copied into a local first.
    SAFEARRAY* array = pair.parray;
    byRef.pparray = &array;
    CHECK(SafeArrayToPoint3d(byRef, point) == E_INVALIDARG);
    byRef.vt = VT_EMPTY;
    CHECK(SafeArrayToPoint2d(text(u"1,2"), flat) == E_INVALIDARG);

    OdGePoint3dArray points;
    // The old point must disappear: the converter replaces the list's content instead of appending
    // to it.
    points.push_back(OdGePoint3d(9, 9, 9));
    // Seven doubles make two points, and the seventh is dropped without an error.
    CHECK(VariantToPoint3dArray(doubles({1, 2, 3, 4, 5, 6, 7}), points) == S_OK);
    REQUIRE(points.size() == 2);
    CHECK(same(points[0], OdGePoint3d(1, 2, 3)));
    CHECK(same(points[1], OdGePoint3d(4, 5, 6)));
    // Fewer than three doubles still succeed, with no points, and the two from the previous call
    // are gone.
    CHECK(VariantToPoint3dArray(doubles({1, 2}), points) == S_OK);
    CHECK(points.empty());
    CHECK(VariantToPoint3dArray(text(u"1,2,3"), points) == E_INVALIDARG);
}

TEST_CASE("points and matrices become arrays of doubles with lower bound 0, element (i, j) row i, column j")
{
    CComVariant v;
    REQUIRE(Point3dToVariant(OdGePoint3d(1, 2, 3), v) == S_OK);
    OdGePoint3d back;
    CHECK(SafeArrayToPoint3d(v, back) == S_OK);
    CHECK(same(back, OdGePoint3d(1, 2, 3)));
    CComVariant v2;
    REQUIRE(Point2dToVariant(OdGePoint2d(4, 5), v2) == S_OK);
    LONG upper = 0;
    CHECK(SafeArrayGetUBound(v2.parray, 1, &upper) == S_OK);
    CHECK(upper == 1);

    OdGeMatrix3d m;
    // Each element gets a value of its own, so swapped indices show up: row 2, column 3 holds 23,
    // its mirror 32.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m(i, j) = 10 * i + j;
    CComVariant mv;
    REQUIRE(MatrixToVariant(m, mv) == S_OK);
    CHECK(mv.vt == (VT_ARRAY | VT_R8));
    CHECK(SafeArrayGetDim(mv.parray) == 2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const LONG indices[] = {i, j};
            double value = -1;
            REQUIRE(SafeArrayGetElement(mv.parray, const_cast<LONG*>(indices), &value) == S_OK);
            CHECK(value == 10 * i + j);
        }

    CComVariant none;
    // The type is preset so that the check below proves an empty id list writes VT_EMPTY rather
    // than leaving the VARIANT untouched.
    none.vt = VT_I4;
    CHECK(ObjectIdsToVariant(OdArray<OdDbObjectId>(), none, nullptr) == S_OK);
    CHECK(none.vt == VT_EMPTY);
}

TEST_CASE("the coordinate-system matrices of a drawing in model space")
{
    // Declared before the database so that it is destroyed after it.
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.readFile(OdString(QStringLiteral(KR_DXF_TEST_DATA "/kept_2018.dxf")));
    REQUIRE(db);
    CComVariant missing;

    CHECK(GetCoordinateSystemMatrix(0, missing, db.get()).isEqualTo(OdGeMatrix3d()));

    // A user system at (10, 20, 0) turned by 90 degrees: its x axis is the
    // world's y axis.
    odDbSetUCSORG(db.get(), OdGePoint3d(10, 20, 0));
    odDbSetUCSXDIR(db.get(), OdGeVector3d(0, 1, 0));
    odDbSetUCSYDIR(db.get(), OdGeVector3d(-1, 0, 0));
    const OdGeMatrix3d user = GetCoordinateSystemMatrix(1, missing, db.get());
    // The point (1, 0, 0) goes one unit along the user x axis, the world's y: (10, 20, 0) + (0, 1,
    // 0) = (10, 21, 0).
    CHECK(same(OdGePoint3d(1, 0, 0).transformBy(user), OdGePoint3d(10, 21, 0)));
    CHECK(same(OdGePoint3d(0, 0, 1).transformBy(user), OdGePoint3d(10, 20, 1)));

    // The object system of the normal (0, 0, 1) is the world; a normal that
    // cannot be read counts as none given.
    CHECK(GetCoordinateSystemMatrix(4, doubles({0, 0, 1}), db.get()).isEqualTo(OdGeMatrix3d()));
    const OdGeMatrix3d ocs = GetCoordinateSystemMatrix(4, doubles({1, 0, 0}), db.get());
    // The system's z axis is its normal, so (0, 0, 1) lands on (1, 0, 0).
    CHECK(OdGePoint3d(0, 0, 1).transformBy(ocs).isEqualTo(OdGePoint3d(1, 0, 0)));

    // The display system: the origin of the eye system lies at the view's
    // target, shifted by the view's centre.
    CHECK_NOTHROW(GetCoordinateSystemMatrix(2, missing, db.get()));

    CHECK_THROWS_AS(GetCoordinateSystemMatrix(3, missing, db.get()), OdError_NotThatKindOfClass);
    // The case also needs the error's code, hence the explicit catch. FAIL throws something other
    // than OdError, so a call that returns normally still fails the case.
    try {
        GetCoordinateSystemMatrix(7, missing, db.get());
        FAIL("kind 7 raised nothing");
    } catch (const OdError& error) {
        CHECK(error.code() == 5);
    }
}

TEST_CASE("ParsePromptText splits a prompt into message, default and keywords")
{
    struct Row
    {
        const char* prompt;
        bool withKeywords;
        const char* message;
        const char* defaultText;
        std::vector<const char*> keywords;
    };
    // In the first row the bracketed default is cut out of the message. In the row with "(On/Off)
    // <On>" the list is cut and only the "<" after it goes, which leaves two blanks and "On>". The
    // backslashes before r and n are doubled, so the parser sees the two-character sequences and
    // removes them.
    const Row rows[] = {
        {"Width <2.5>: ", false, "Width :", "2.5", {}},
        {"Side (Left/Right)", true, "Side ", "", {"Left", "Right"}},
        {"Side (Left/Right)", false, "Side (Left/Right)", "", {}},
        {"Side (Left/<Right>)", true, "Side ", "Right", {"Left", "Right"}},
        // Angle brackets before the list stay; a "<" after it goes.
        {"Size <3> (Big/Small)", true, "Size <3> ", "", {"Big", "Small"}},
        {"Mode (On/Off) <On>", true, "Mode  On>", "", {"On", "Off"}},
        {"Pick (A//B)", true, "Pick ", "", {"A", "", "B"}},
        {"\\r\\nNext\\n point <0,0>:", false, "Next point :", "0,0", {}},
        // A bracket at the very start counts as absent.
        {"<1>", false, "<1>", "", {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.prompt);
        // The stale text must be overwritten even when the prompt has no default.
        CKrString defaultText("stale");
        CKrString message;
        CKrKeywordArray keywords;
        // With a null keyword list the parenthesised part is left in the message instead of being
        // split off.
        ParsePromptText(CKrString(row.prompt), defaultText, message, row.withKeywords ? &keywords : nullptr);
        CHECK(message == CKrString(row.message));
        CHECK(defaultText == CKrString(row.defaultText));
        REQUIRE(keywords.size() == int(row.keywords.size()));
        for (int i = 0; i < keywords.size(); ++i) {
            const QString word = QString::fromLatin1(row.keywords[std::size_t(i)]);
            CHECK(keywords.global(i) == CKrString(word));
            // The local form holds the word twice, separated by a comma, for example "Left,Left".
            CHECK(keywords.local(i) == CKrString(word + ',' + word));
        }
    }
}
} // namespace conversion_tests
