#include "KrActionRecorderStub.h"
#include "KrActionRecorder.h"
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include <doctest/doctest.h>
#include <cmath>

namespace {
OdResBufPtr pointTyped(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }
OdResBufPtr pointPicked(double x, double y, double z = 0) { return OdResBuf::newRb(kRt3dPoint, OdGePoint3d(x, y, z)); }

// What the command window showed, without the prompts and bare line feeds.
QStringList pointMessages(const InputTestWorld& world, const QStringList& prompts)
{
    QStringList messages = world.services.commandWindow;
    for (const QString& prompt : prompts)
        messages.removeAll(prompt);
    messages.removeAll("\n");
    return messages;
}

std::string pointText(const OdGePoint3d& p)
{
    return QStringLiteral("%1,%2,%3").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12).arg(p.z, 0, 'g', 12).toStdString();
}

class PreviewTracker : public CKrEdInputTracker
{
public:
    void EnablePreview(bool on) override { preview = on; }
    void setValueFinal(const OdGePoint3d& point) override { final = point; }
    bool preview = false;
    OdGePoint3d final{-1, -1, -1};
};
} // namespace

TEST_CASE("distance input: numbers, two points and the second point's rules" * kKrRunnerOnly)
{
    using Range = CKrUserIO::CKrRange<double>;
    const Range oneToTen{1, 10};
    const Range positive{2.2250738585072014e-308, 1.7976931348623157e308};
    const OdGePoint3d origin(0, 0, 0);
    struct Row
    {
        const char* name;
        std::uint32_t flags;
        const OdGePoint3d* base;
        const Range* range;
        QList<OdResBufPtr> answers;
        int code;
        double value;
        QStringList messages;
    };
    const Row rows[] = {
        {"two points", 0, nullptr, nullptr, {pointPicked(0, 0, 0), pointPicked(3, 4, 12)}, 5100, 13.0, {}},
        {"two points in XY", 0x40, nullptr, nullptr, {pointPicked(0, 0, 0), pointPicked(3, 4, 12)}, 5100, 5.0, {}},
        {"typed points", 0, nullptr, nullptr, {pointTyped("1,1"), pointTyped("@3,4")}, 5100, 5.0, {}},
        {"range", 0, nullptr, &oneToTen, {pointTyped("11"), pointTyped("10")}, 5100, 10.0,
         {"\nRequires a number between 1 and 10."}},
        {"positive range", 0, nullptr, &positive, {pointTyped("0"), pointTyped("2")}, 5100, 2.0,
         {"\nRequires a positive non zero value."}},
        {"negative at the second point", 0x04, nullptr, nullptr, {pointPicked(1, 1), pointTyped("-5")}, 5100, 5.0, {}},
        {"negative with a base point", 0x04, &origin, nullptr, {pointTyped("-5"), pointTyped("4")}, 5100, 4.0,
         {"\nValue must be positive."}},
        {"base point", 0, &origin, nullptr, {pointPicked(6, 8)}, 5100, 10.0, {}},
        {"equal points refused", 0x02, nullptr, nullptr, {pointPicked(2, 2), pointPicked(2, 2), pointPicked(2, 3)},
         5100, 1.0, {"\nValue must be nonzero."}},
        {"text refused", 0, nullptr, nullptr, {pointTyped("abc"), pointTyped("3")}, 5100, 3.0,
         {"\nRequires valid numeric distance or two points."}},
        {"cancel", 0, nullptr, nullptr, {OdResBuf::newRb(kRtCancel)}, -5002, 0.0, {"*Cancel*\n"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.document->Database()->lastPoint = OdGePoint3d(7, 7, 7);
        world.services.script.answers = row.answers;
        io.InitGet(row.flags);
        double value = -1;
        CHECK(io.GetDist("\nDistance: ", nullptr, row.base, &value, row.range) == row.code);
        CHECK(value == doctest::Approx(row.value));
        CHECK(world.services.script.answers.isEmpty());
        CHECK(pointMessages(world, {"\nDistance: ", "Specify second point: "}).join('|').toStdString()
              == row.messages.join('|').toStdString());
        // The request leaves LASTPOINT as it found it.
        CHECK(pointText(world.document->Database()->lastPoint) == "7,7,7");
        // A caller's base point keeps the caller's prompt.
        if (row.base)
            CHECK_FALSE(world.services.commandWindow.contains("Specify second point: "));
    }
}

// Typed angles, numbers and two points under ANGBASE and ANGDIR, and the
// text rules of the two prompts, are answered in the running program
// (tests/process/test_user_input.cpp). What no prompt of the program leads
// to stays here: a caller's default (only an automation client's prompt
// text gives one) and LASTPOINT around a caller's base point (no command
// of the program asks for an angle; LISP's requests keep LASTPOINT).
TEST_CASE("angle and orientation input: a caller's default and base point" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    double value = 0;
    // The default comes back as it is, with no conversion by the drawing's
    // angle direction.
    world.document->Database()->setInt("ANGDIR", 1);
    const double fallback = 1.25;
    world.services.script.answers << pointTyped("");
    CHECK(io.GetOrient("O", &fallback, nullptr, &value) == 5100);
    CHECK(value == 1.25);
    world.services.script.answers << pointTyped("");
    CHECK(io.GetAngle("A", &fallback, nullptr, &value) == 5100);
    CHECK(value == 1.25);

    // A base point that succeeds stays LASTPOINT; one that fails does not.
    world.document->Database()->setInt("ANGDIR", 0);
    world.document->Database()->lastPoint = OdGePoint3d(9, 9, 9);
    const OdGePoint3d base(1, 1, 0);
    world.services.script.answers << OdResBuf::newRb(kRtCancel);
    CHECK(io.GetAngle("A", nullptr, &base, &value) == -5002);
    CHECK(pointText(world.document->Database()->lastPoint) == "9,9,9");
    world.services.script.answers << pointPicked(1, 2);
    CHECK(io.GetAngle("A", nullptr, &base, &value) == 5100);
    CHECK(pointText(world.document->Database()->lastPoint) == "1,1,0");
}

TEST_CASE("point input: defaults, limits, direct distance, drag and LASTPOINT" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    InputTestDatabase* db = world.document->Database();
    db->setInt("LIMCHECK", 1);
    db->setPoint("LIMMIN", OdGePoint3d(0, 0, 0));
    db->setPoint("LIMMAX", OdGePoint3d(10, 10, 0));
    OdGePoint3d point;

    // Enter gives the default, outside the limits too.
    const OdGePoint3d fallback(50, 50, 0);
    world.services.script.answers << pointTyped("");
    CHECK(io.GetPoint("P", &fallback, nullptr, &point) == 5100);
    CHECK(pointText(point) == "50,50,0");

    // A point outside the limits is refused and asked again.
    world.services.commandWindow.clear();
    world.services.script.answers << pointPicked(20, 20) << pointTyped("5,5");
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(pointText(point) == "5,5,0");
    CHECK(pointMessages(world, {"P"}) == QStringList{"\nOutside drawing boundaries\n"});
    CHECK(pointText(db->lastPoint) == "5,5,0");
    // On a sheet (a layout with no viewport current) the model's limits do
    // not hold; inside a viewport of it they do.
    db->setInt("TILEMODE", 0);
    db->setInt("CVPORT", 1);
    world.services.commandWindow.clear();
    world.services.script.answers << pointPicked(20, 20);
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(pointText(point) == "20,20,0");
    CHECK(pointMessages(world, {"P"}).isEmpty());
    db->setInt("CVPORT", 2);
    world.services.script.answers << pointPicked(20, 20) << pointTyped("5,5");
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(pointText(point) == "5,5,0");
    db->setInt("TILEMODE", 1);
    db->setInt("LIMCHECK", 0);

    // A number typed after a base point goes that far toward the cursor
    // (architectural units read it as they read any distance).
    db->setInt("LUNITS", 4);
    world.document->points.cursor = OdGePoint3d(0, 3, 0);
    const OdGePoint3d base(0, 0, 0);
    world.services.script.answers << pointTyped("12");
    CHECK(io.GetPoint("P", nullptr, &base, &point) == 5100);
    CHECK(pointText(point) == "0,12,0");
    CHECK(pointText(db->lastPoint) == "0,12,0");
    // The cursor on the start point: the start point itself.
    world.document->points.cursor = base;
    world.services.script.answers << pointTyped("12");
    CHECK(io.GetPoint("P", nullptr, &base, &point) == 5100);
    CHECK(pointText(point) == "0,0,0");

    // "drag" turns the command's preview on and asks again, silently.
    PreviewTracker tracker;
    world.services.commandWindow.clear();
    world.services.script.answers << pointTyped("DRAG") << pointPicked(1, 2);
    CHECK(io.GetPoint("P", nullptr, nullptr, &point, &tracker) == 5100);
    CHECK(tracker.preview);
    CHECK(pointText(tracker.final) == "1,2,0");
    CHECK(pointMessages(world, {"P"}).isEmpty());

    // After a cancel LASTPOINT is what it was, also with a base point.
    world.services.script.answers << OdResBuf::newRb(kRtCancel);
    const OdGePoint3d other(4, 4, 4);
    CHECK(io.GetPoint("P", nullptr, &other, &point) == -5002);
    CHECK(pointText(db->lastPoint) == "1,2,0");

    // Relative input starts at LASTPOINT; empty answers and refusals.
    world.services.script.answers << pointTyped("@1,1");
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(pointText(point) == "2,3,0");
    world.services.script.answers << pointTyped("");
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == -5005);
    world.services.commandWindow.clear();
    world.services.script.answers << pointTyped("") << pointTyped("xyz") << pointPicked(0, 0);
    io.InitGet(0x01);
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(pointMessages(world, {"P"}) == QStringList{"\nInvalid point.", "\nInvalid point."});
    world.services.commandWindow.clear();
    world.services.script.answers << pointTyped("xyz") << pointTyped("Al");
    io.InitGet(0, {"_All"}, {"All"});
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == -5005);
    CHECK(io.GetLastKeyword() == "_All");
    CHECK(pointMessages(world, {"P"}) == QStringList{"\nPoint or option keyword required."});
}

TEST_CASE("integer and keyword input: ranges, script values and defaults" * kKrRunnerOnly)
{
    using Range = CKrUserIO::CKrRange<int>;
    const Range bit{0, 1};
    const Range oneToTen{1, 10};
    struct Row
    {
        const char* name;
        std::uint32_t flags;
        const Range* range;
        QList<OdResBufPtr> answers;
        int code;
        int value;
        QStringList messages;
    };
    const Row rows[] = {
        {"two choices", 0, &bit, {pointTyped("2"), pointTyped("1")}, 5100, 1, {"\nRequires 0 or 1 only."}},
        {"between", 0, &oneToTen, {pointTyped("11"), pointTyped("10")}, 5100, 10,
         {"\nRequires an integer between 1 and 10."}},
        {"script whole real", 0, nullptr, {OdResBuf::newRb(kRtReal, 2.0)}, 5100, 2, {}},
        {"script real with a fraction", 0, nullptr, {OdResBuf::newRb(kRtReal, 2.5)}, -5001, 2, {}},
        {"script real too large", 0, nullptr, {OdResBuf::newRb(kRtReal, 3e10)}, -5001, 0, {}},
        {"typed real", 0, nullptr, {pointTyped("2.5"), pointTyped("3")}, 5100, 3, {"\nRequires an integer value."}},
        {"sign refused", 0x06, &oneToTen, {pointTyped("0"), pointTyped("-3"), pointTyped("4")}, 5100, 4,
         {"\nValue must be positive and nonzero.", "\nValue must be positive and nonzero."}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers = row.answers;
        io.InitGet(row.flags);
        int value = -1;
        CHECK(io.GetInt("\nInteger: ", nullptr, &value, row.range) == row.code);
        CHECK(value == row.value);
        CHECK(pointMessages(world, {"\nInteger: "}).join('|').toStdString() == row.messages.join('|').toStdString());
    }

    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    CKrString keyword;
    world.services.script.answers << pointTyped("");
    io.InitGet(0, {"_Last", "_First"}, {"Last", "First"});
    CHECK(io.GetKeyword("K", "last", &keyword) == 5100);
    CHECK(keyword == "LAST");
    world.services.script.answers << pointTyped("x") << pointTyped("f");
    io.InitGet(0, {"_Last", "_First"}, {"Last", "First"});
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    CHECK(keyword == "_First");
    CHECK(world.services.commandWindow.contains("\nInvalid option keyword."));
    world.services.script.answers << pointTyped("");
    io.InitGet(0, {"_Last"}, {"Last"});
    CHECK(io.GetKeyword("K", "", &keyword) == -5005);
    CHECK(keyword.isEmpty());
    // The requests compute no snaps while they ask; the switches are back
    // afterwards, so a point asked next snaps again.
    CHECK(world.document->points.IsOsnapCalculationEnabled());
    CHECK(world.document->points.IsOtrackCalculationEnabled());
    world.document->points.EnableOtrackCalculation(false);
    world.services.script.answers << pointTyped("4");
    int value = 0;
    CHECK(io.GetInt("\nInteger: ", nullptr, &value) == 5100);
    CHECK(world.document->points.IsOsnapCalculationEnabled());
    CHECK_FALSE(world.document->points.IsOtrackCalculationEnabled());
}

TEST_CASE("corner input: relative to the first corner, direct distance and LASTPOINT" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    InputTestDatabase* db = world.document->Database();
    db->lastPoint = OdGePoint3d(9, 9, 9);
    const OdGePoint3d corner(1, 1, 0);
    OdGePoint3d point;
    world.services.script.answers << pointTyped("@2,3");
    CHECK(io.GetCorner("C", nullptr, &corner, &point) == 5100);
    CHECK(pointText(point) == "3,4,0");
    CHECK(pointText(db->lastPoint) == "1,1,0");

    db->lastPoint = OdGePoint3d(9, 9, 9);
    world.services.script.answers << OdResBuf::newRb(kRtCancel);
    CHECK(io.GetCorner("C", nullptr, &corner, &point) == -5002);
    CHECK(pointText(db->lastPoint) == "9,9,9");

    // An integer from a script is a distance toward the cursor.
    world.document->points.cursor = OdGePoint3d(1, 5, 0);
    world.services.script.answers << OdResBuf::newRb(kRtShort, OdInt16(300));
    CHECK(io.GetCorner("C", nullptr, &corner, &point) == 5100);
    CHECK(pointText(point) == "1,301,0");

    world.services.commandWindow.clear();
    world.services.script.answers << pointTyped("what") << pointPicked(4, 4);
    CHECK(io.GetCorner("C", nullptr, &corner, &point) == 5100);
    CHECK(pointMessages(world, {"C"}) == QStringList{"\nInvalid point."});
}

TEST_CASE("angles in a plane's own frame" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    double value = 0;
    // The world's plane: the same angle as a plain angle request.
    world.services.script.answers << pointPicked(0, 0) << pointPicked(0, 1);
    CHECK(io.GetAngleInOcs("A", nullptr, nullptr, &value) == 5100);
    CHECK(value == doctest::Approx(M_PI / 2));
    // A tilted plane: the default comes back as it went in, through the
    // plane's frame and back.
    const OdGePlane tilted(OdGePoint3d(1, 2, 3), OdGeVector3d(1, -2, 0.5));
    const double fallback = 0.7;
    world.services.script.answers << pointTyped("");
    CHECK(io.GetAngleInOcs("A", &fallback, nullptr, &value, nullptr, nullptr, CKrString(), false, nullptr, &tilted)
          == 5100);
    CHECK(value == doctest::Approx(0.7));
}

TEST_CASE("an answer that fits several keywords is clarified" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        QList<OdResBufPtr> answers;
        const char* keyword;
        bool invalidShown;
    };
    const Row rows[] = {
        {"the longer answer decides", {pointTyped("s"), pointTyped("si")}, "_SIngle", false},
        {"an empty answer asks again", {pointTyped("s"), pointTyped(""), pointTyped("su")}, "_SUbobject", true},
        {"still ambiguous asks again", {pointTyped("s"), pointTyped("s"), pointTyped("su")}, "_SUbobject", false},
        // Unclear in the end: the typed text is taken as text, which no
        // keyword fits, and the request asks again.
        {"an answer that fits none", {pointTyped("s"), pointTyped("x"), pointTyped("c")}, "_Crossing", true},
        {"cancel at the clarification", {pointTyped("s"), OdResBuf::newRb(kRtCancel), pointTyped("c")}, "_Crossing",
         true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers = row.answers;
        io.InitGet(0, {"_SIngle", "_SUbobject", "_Crossing"}, {"SIngle", "SUbobject", "Crossing"});
        CKrString keyword;
        CHECK(io.GetKeyword("K", "", &keyword) == 5100);
        CHECK(keyword.toStdString() == row.keyword);
        CHECK(world.services.script.answers.isEmpty());
        const QStringList& shown = world.services.commandWindow;
        CHECK(shown.contains("\nAmbiguous response, please clarify..."));
        CHECK(shown.contains("\nSIngle or SUbobject? "));
        CHECK(shown.contains("\nInvalid option keyword.") == row.invalidShown);
    }
}

namespace {
// Keeps each request end it is told, while it records.
class ResultRecorder : public CKrActionRecorderStub
{
public:
    bool IsRecording() const override { return recording; }
    void StartRecording(bool, int) override { recording = true; }
    void RecordInputResult(int code, CKrUserIO* io, const OdGePoint3d& point) override
    {
        const CKrString keyword = code == -5005 && io ? io->GetLastKeyword() : CKrString();
        ends << QStringLiteral("%1 %2 %3,%4").arg(code).arg(keyword).arg(point.x).arg(point.y);
    }
    bool recording = false;
    QStringList ends;
};
} // namespace

TEST_CASE("a point request's end reaches the recording action recorder" * kKrRunnerOnly)
{
    InputTestWorld world;
    ResultRecorder recorder;
    world.document->recorder = &recorder;
    CKrUserIOImpl io(world.document.get());
    OdGePoint3d point;
    world.services.script.answers << pointTyped("1,2");
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(recorder.ends.isEmpty()); // not recording

    recorder.recording = true;
    world.services.script.answers << pointTyped("3,4") << pointTyped("w") << OdResBuf::newRb(kRtCancel);
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    io.InitGet(0, {"_Window"}, {"Window"});
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == -5005);
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == -5002);
    CHECK(recorder.ends.join('|').toStdString() == "5100  3,4|-5005 _Window 0,0|-5002  0,0");
}

TEST_CASE("keywords with flag 0x4000 serve the next request too" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    CKrString keyword;
    world.services.script.answers << pointTyped("l") << pointTyped("l") << pointTyped("f");
    io.InitGet(0x4000, {"_Last", "_First"}, {"Last", "First"});
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    CHECK(keyword == "_Last");
    // No InitGet: the same keywords again.
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    CHECK(keyword == "_Last");
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    CHECK(keyword == "_First");

    // Once the service is quiescent again (the caller's prompt call or
    // command is over) the handed-on keywords and flags are gone: "l" is
    // no keyword, Enter is taken although the set refused it.
    world.services.script.answers << pointTyped("l") << pointTyped("");
    io.InitGet(0x4001, {"_Last"}, {"Last"});
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    io.FireBeginQuiescentState();
    CHECK(io.GetKeyword("K", "", &keyword) == -5005);
    CHECK(keyword.isEmpty());
    CHECK(world.services.script.answers.isEmpty());
    // A set InitGet made that no request took yet outlasts it.
    world.services.script.answers << pointTyped("l");
    io.InitGet(0x4000, {"_Last"}, {"Last"});
    io.FireBeginQuiescentState();
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    CHECK(keyword == "_Last");

    // Without the flag the next request has no keywords.
    world.services.script.answers << pointTyped("l") << pointTyped("");
    io.InitGet(0, {"_Last"}, {"Last"});
    CHECK(io.GetKeyword("K", "", &keyword) == 5100);
    CHECK(io.GetKeyword("K", "", &keyword) == -5005);
}
