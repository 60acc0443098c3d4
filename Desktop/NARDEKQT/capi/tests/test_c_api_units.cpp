// The C interface's unit conversion through the units file, and reals and
// angles as text in the drawing's units.
#include "KrCApiTestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <cmath>

using namespace KrCApiTest;

namespace krApiUnitsTest {

// Services whose support search finds "tovm.unt" in a folder of the case,
// and that record the alerts shown.
struct UnitsFileServices : ActiveDocument
{
    explicit UnitsFileServices(std::shared_ptr<ApiDocument> document) : ActiveDocument(std::move(document)) {}
    // The request is recorded before the look-up, so failed searches are counted too. An empty
    // string stands for "not found".
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override
    {
        asked << QString(name);
        const QString path = folder.filePath(QString(name));
        return QFile::exists(path) ? CKrString(path) : CKrString();
    }
    // Title and text are joined so that one string comparison covers both.
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts << QString(title) + QLatin1String(": ") + QString(text);
        alertFlags = flags;
        return 1;
    }
    // Any earlier content is replaced. The file is closed when the local object goes out of scope,
    // so the text is on disk before a conversion looks for it.
    void WriteUnits(const char* text)
    {
        QFile file(folder.filePath(QStringLiteral("tovm.unt")));
        REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Has to be declared before the folder, whose initializer takes its path. The directory is
    // removed with this object.
    QTemporaryDir temporary;
    QDir folder{temporary.path()};
    QStringList asked, alerts;
    unsigned alertFlags = 0;
};

} // namespace krApiUnitsTest

using namespace krApiUnitsTest;

TEST_CASE("the C interface converts units through the units file")
{
    // A relation reads as factor and offset: 100 celsius is 100 * 1.8 + 32 = 212 fahrenheit, and
    // going backward subtracts the offset before dividing. A chain repeats this per step: 373.15
    // kelvin - 273.15 = 100 celsius, then 212 fahrenheit, then 212 + 459.67 = 671.67 rankine. Rows
    // with -5001 expect the input value back as the result.
    const struct
    {
        const char* file;
        double value;
        const wchar_t* from;
        const wchar_t* to;
        int status;
        double result;
    } cases[] = {
        {"%inch,in,inches\n$foot,ft\n=12 inch\n", 2, L"ft", L"in", 5100, 24},
        {"%inch,in,inches\n$foot,ft\n=12 inch\n", 24, L"inch", L"FT", 5100, 2},
        {"%inch,in,inches\n$foot,ft\n=12 inch\n", 5, L"Inches", L"inch", 5100, 5}, // a synonym of itself
        {"%inch,in,inches\n$foot,ft\n=12inch\n", 2, L"ft", L"in", -5001, 2},         // relation "2INCH"
        {"$inch\n=1 inch\n$foot\n=12 inch\n", 2, L"foot", L"in", -5001, 2},          // "in" is not "inch"
        // chains, forward and backward, with the offset in each step
        {"$yard\n=3 foot\n$foot\n=12 inch\n", 2, L"yard", L"inch", 5100, 72},
        {"$yard\n=3 foot\n$foot\n=12 inch\n", 72, L"inch", L"yard", 5100, 2},
        {"$celsius\n=1.8 fahrenheit\n>32\n$kelvin\n=1 celsius\n>-273.15\n", 373.15, L"kelvin", L"fahrenheit", 5100,
         212},
        {"$celsius\n=1.8 fahrenheit\n>32\n$kelvin\n=1 celsius\n>-273.15\n", 212, L"fahrenheit", L"kelvin", 5100,
         373.15},
        {"$celsius\n=1.8 fahrenheit\n>32\n", 100, L"celsius", L"fahrenheit", 5100, 212},
        {"$celsius\n=1.8 fahrenheit\n>32\n", 212, L"fahrenheit", L"celsius", 5100, 100},
        // two units defined in a common one meet there, also after several
        // steps on either side
        {"%meter,m\n$inch\n=0.0254 meter\n$centimeter,cm\n=0.01 meter\n", 1, L"inch", L"cm", 5100, 2.54},
        {"%meter,m\n$inch\n=0.0254 meter\n$centimeter,cm\n=0.01 meter\n", 2.54, L"cm", L"inch", 5100, 1},
        {"%meter\n$inch\n=0.0254 meter\n$foot\n=12 inch\n$mm\n=0.001 meter\n$cm\n=10 mm\n", 1, L"foot", L"cm",
         5100, 30.48},
        {"$celsius\n=1.8 fahrenheit\n>32\n$kelvin\n=1 celsius\n>-273.15\n$rankine\n=1 fahrenheit\n>-459.67\n", 373.15,
         L"kelvin", L"rankine", 5100, 671.67},
        // relations in a circle end the walk
        {"$a\n=2 b\n$b\n=3 a\n", 1, L"a", L"c", -5001, 1},
        {"$a\n=2 b\n$b\n=3 c\n$c\n=4 a\n", 1, L"c", L"d", -5001, 1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.file);
        CAPTURE(QString::fromWCharArray(c.from));
        // A new drawing for each row, since the units file is read once and a kept list would hide
        // the next row's text.
        ApiDrawing drawing;
        UnitsFileServices services(drawing.document);
        services.WriteUnits(c.file);
        // No row expects -1, so an output that was not written is noticed.
        double result = -1;
        CHECK(drawing.api.ConvertUnitW(c.value, c.from, c.to, &result) == c.status);
        CHECK(result == doctest::Approx(c.result));
        // Unknown units and unconnected chains are answered by the status alone; an alert is kept
        // for faults in the file.
        CHECK(services.alerts.isEmpty());
    }
}

TEST_CASE("the C interface's units file: faults stop the reading with a warning, the list is read once")
{
    const struct
    {
        const char* file;
        const char* alert;
    } faults[] = {
        {"; comment\n$foot,ft\n\n%inch,in\n", "WARNING: Invalid relation in line 4."},
        {"$foot,ft\n", "WARNING: Invalid relation in line 1."},
        {"$foot\n=0 inch\n", "WARNING: Invalid relation in line 2."},
        {"%inch\n=12 inch\n", "WARNING: Error in file tovm.unt (line: 2)."},
        {"%inch\n>3\n", "WARNING: Error in file tovm.unt (line: 2)."},
        {"$foot\n=\n", "WARNING: Error in file tovm.unt (line: 2)."},
    };
    for (const auto& c : faults) {
        CAPTURE(c.file);
        ApiDrawing drawing;
        UnitsFileServices services(drawing.document);
        services.WriteUnits(c.file);
        double result = -1;
        CHECK(drawing.api.ConvertUnitW(1, L"foot", L"inch", &result) == -5001);
        // Without a usable list the result is 0, unlike an unknown unit in a good list, which
        // returns the input value.
        CHECK(result == 0);
        CHECK(services.alerts == QStringList{QString::fromLatin1(c.alert)});
        CHECK(services.alertFlags == 0x2010);
    }

    ApiDrawing drawing;
    UnitsFileServices services(drawing.document);
    double result = -1;
    // Even a unit converted to itself fails while there is no list. The failure is not remembered,
    // so the next call searches again and finds the file written in between.
    CHECK(drawing.api.ConvertUnitA(1, "ft", "ft", &result) == -5001); // no file: nothing to convert with
    CHECK(result == 0);
    CHECK(services.alerts.isEmpty());
    services.WriteUnits("%inch,in\n$foot,ft\n=12 inch\n");
    CHECK(drawing.api.ConvertUnitA(1, "ft", "ft", &result) == 5100);
    CHECK(result == 1);
    services.WriteUnits("$foot,ft\n=10 inch\n"); // read once: a later file changes nothing
    CHECK(drawing.api.ConvertUnitA(1, "ft", "in", &result) == 5100);
    // The later file would have given 10 and does not know "in" at all; 12 comes from the list
    // already held.
    CHECK(result == 12);
    // One entry for the search that failed and one for the search that succeeded; the third
    // conversion did not search.
    CHECK(services.asked == QStringList({QStringLiteral("tovm.unt"), QStringLiteral("tovm.unt")}));
}

TEST_CASE("the C interface writes and reads reals and angles in the drawing's units")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    CKrAPI2& api = drawing.api;
    wchar_t text[40];
    // An eighth of a turn in radians, which is 45 degrees or 50 gradians.
    const double quarter = std::atan(1.0);
    const struct
    {
        bool angle;
        double value;
        int mode, precision;
        const wchar_t* expected;
    } cases[] = {
        {false, 1234.5678, 2, 2, L"1234.57"},
        {false, 1234.5678, 1, 3, L"1.235E+03"},
        {false, 15.5, 5, 1, L"15 1/2"},
        {true, quarter, 0, 1, L"45.0"},
        {true, quarter, 2, 0, L"50g"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.value);
        CAPTURE(c.mode);
        const int status = c.angle ? api.AngleToStringW(c.value, c.mode, c.precision, text, 40)
                                   : api.RealToStringW(c.value, c.mode, c.precision, text, 40);
        CHECK(status == 5100);
        CHECK(QString::fromWCharArray(text) == QString::fromWCharArray(c.expected));
    }
    // A small buffer takes what fits and the terminating zero.
    wchar_t small[6];
    // The filler makes a write past the stated size visible.
    std::fill(std::begin(small), std::end(small), L'#');
    // With a size of 4, three characters and the zero fill indexes 0 to 3, so index 4 must keep
    // its filler. Cutting the text short still counts as success.
    CHECK(api.AngleToStringW(quarter * 1.0001, 0, 6, small, 4) == 5100); // "45.004500"
    CHECK(QString::fromWCharArray(small) == QStringLiteral("45."));
    CHECK(small[4] == L'#');
    char narrow[20];
    CHECK(api.RealToStringA(2.5, 2, 1, narrow, 20) == 5100);
    CHECK(QString::fromLatin1(narrow) == QStringLiteral("2.5"));
    // A value that is not a number is refused instead of being written as text.
    CHECK(api.RealToStringW(std::nan(""), 2, 2, text, 40) == -5001);

    double value = 0;
    CHECK(api.StringToAngleW(L"90", 0, &value) == 5100);
    CHECK(value == doctest::Approx(2 * quarter));
    // 1 foot 6 inches is 12 + 6 = 18, whichever of these modes is given. The value is reset on
    // each pass so an earlier result cannot satisfy the check.
    for (int mode : {1, 2, 4}) {
        value = 0;
        CHECK(api.StringToDistanceW(L"1'6\"", mode, &value) == 5100);
        CHECK(value == 18);
    }
    // The leading blank is skipped and reading stops after the number; the words behind it are no
    // error.
    CHECK(api.ReadRealW(L" 2.5e1 apples", &value) == 5100);
    CHECK(value == 25);
    value = 3;
    CHECK(api.ReadRealW(L"apples", &value) == -5001); // the formatter's answer, not success
    CHECK(value == 3);
    CHECK(api.ReadRealA("-0.5", &value) == 5100);
    CHECK(value == -0.5);

    // This interface was given no document, so there are no units to format or read with.
    CHvtWrapper detached;
    CHECK(detached.RealToStringW(1, 2, 2, text, 40) == -5001);
    CHECK(detached.ReadRealW(L"1", &value) == -5001);
}
