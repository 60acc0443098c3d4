/*
 * Feeds queued script answers to GetDouble and checks the return code, the number stored and the
 * messages in the command window. InitGet sets the flags and keywords of the next request;
 * GetDouble then takes answers in turn, writing a message for each one it refuses, until one
 * settles the request. In these cases 5100 comes with a number, -5005 with a keyword, free text or
 * an empty answer, and -5002 with a cancel. The last case shows which units formatter reads the
 * typed text.
 */
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOImpl.h"
#include "OdSmartPtr.h"
#include <doctest/doctest.h>

namespace {
// An answer as typed text, which still has to be parsed, unlike the numeric and point buffers some
// rows use.
OdResBufPtr realTyped(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }
} // namespace

TEST_CASE("real input: values, refusals and the messages between the answers" * kKrRunnerOnly)
{
    using Range = CKrUserIO::CKrRange<double>;
    const Range unit{0.0, 1.0};
    const double five = 5.0;
    struct Row
    {
        const char* name;
        std::uint32_t flags;
        const double* defaultValue;
        // Both ends belong to the range: 0 and 1 are accepted, 1.5 is refused.
        const Range* range;
        QList<OdResBufPtr> answers;
        int code;
        double value;
        QStringList messages;
    };
    // Worked values: 1'6-1/2" is 12 + 6 + 0.5 = 18.5 inches. Flag 0x04 refuses -1 but lets 0
    // through. An empty answer takes the default even under 0x01; without a default, that flag
    // refuses it and the request goes on.
    const Row rows[] = {
        {"typed number", 0, nullptr, nullptr, {realTyped("2.5  ")}, 5100, 2.5, {}},
        {"feet and inches", 0, nullptr, nullptr, {realTyped("1'6-1/2\"")}, 5100, 18.5, {}},
        {"script integer", 0, nullptr, nullptr, {OdResBuf::newRb(kRtShort, OdInt16(3))}, 5100, 3.0, {}},
        {"zero refused", 0x02, nullptr, nullptr, {realTyped("0"), realTyped("4")}, 5100, 4.0,
         {"\nValue must be nonzero."}},
        {"negative refused", 0x04, nullptr, nullptr, {realTyped("-1"), realTyped("0")}, 5100, 0.0,
         {"\nValue must be positive."}},
        {"range bounds", 0, nullptr, &unit, {realTyped("1.5"), realTyped("1")}, 5100, 1.0,
         {"\nRequires a number between 0 and 1."}},
        {"lower bound", 0, nullptr, &unit, {realTyped("0")}, 5100, 0.0, {}},
        {"point refused", 0, nullptr, nullptr, {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), realTyped("7")},
         5100, 7.0, {"\nRequires numeric value."}},
        {"text refused", 0, nullptr, nullptr, {realTyped("abc"), realTyped("7")}, 5100, 7.0,
         {"\nRequires numeric value."}},
        {"text as keyword", 0x80, nullptr, nullptr, {realTyped("abc")}, -5005, 0.0, {}},
        {"empty with default", 0x01, &five, nullptr, {realTyped("")}, 5100, 5.0, {}},
        {"empty allowed", 0, nullptr, nullptr, {realTyped("")}, -5005, 0.0, {}},
        {"empty refused", 0x01, nullptr, nullptr, {realTyped(""), realTyped("1")}, 5100, 1.0,
         {"\nRequires numeric value."}},
        {"cancel", 0, nullptr, nullptr, {OdResBuf::newRb(kRtCancel)}, -5002, 0.0, {"*Cancel*\n"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // A new world for each row keeps the command window free of earlier messages.
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers = row.answers;
        io.InitGet(row.flags);
        // A value no row expects: the rows ending in a keyword code or a cancel show that the
        // result is set to 0 even then.
        double value = -99.0;
        CHECK(io.GetDouble("\nNumber: ", row.defaultValue, &value, row.range) == row.code);
        CHECK(value == row.value);
        // Queued answers are taken without a modal wait, each after its prompt.
        CHECK(world.services.script.answers.isEmpty());
        // Prompts and bare line feeds are taken out, which leaves just the refusals to compare.
        QStringList messages = world.services.commandWindow;
        messages.removeAll("\nNumber: ");
        messages.removeAll("\n");
        CHECK(messages.join('|').toStdString() == row.messages.join('|').toStdString());
        // Every answer has its own prompt, so a refused one makes the prompt appear again.
        CHECK(world.services.commandWindow.count("\nNumber: ") == row.answers.size());
    }
}

TEST_CASE("real input: a keyword of the request, and the caller's own message" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    // Shared by both requests: the first takes "a", the second goes through "x" and "2" before it
    // accepts "5.5".
    world.services.script.answers << realTyped("a") << realTyped("x") << realTyped("2") << realTyped("5.5");
    io.InitGet(0, {"_All"}, {"All"});
    double value = 0;
    // "a" is enough to match the keyword All, which is then reported by its global name.
    CHECK(io.GetDouble("N", nullptr, &value) == -5005);
    CHECK(io.GetLastKeyword() == "_All");
    io.InitGet(0, {"_All"}, {"All"});
    const CKrUserIO::CKrRange<double> range{5, 6};
    CHECK(io.GetDouble("N", nullptr, &value, &range, nullptr, "\nMine.") == 5100);
    CHECK(value == 5.5);
    CHECK(world.services.commandWindow.contains("\nMine."));
    // The range message mentions option keywords because this request has some.
    CHECK(world.services.commandWindow.contains("\nRequires a number between 5 and 6, or option keyword."));
}

TEST_CASE("real input reads typed numbers with the drawing's own units formatter" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    // A drawing without one of its own: the service's, bound to it.
    CHECK(io.GetUnitsFormatter().GetKrDatabase() == world.document->Database());
    // The drawing's own one reads the answers.
    OdStaticRxObject<CKrUnitsFormatter> own;
    world.document->Database()->unitsFormatter = &own;
    CHECK(&io.GetUnitsFormatter() == &own);
    world.services.script.answers << realTyped("3/4");
    double value = 0;
    CHECK(io.GetDouble("\nNumber: ", nullptr, &value) == 5100);
    CHECK(value == 0.75);
    // The database holds a plain pointer to a local object that is destroyed before the world is,
    // so it must be cleared first.
    world.document->Database()->unitsFormatter = nullptr;
}
