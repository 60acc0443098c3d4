#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include <doctest/doctest.h>

namespace {
OdResBufPtr stringAnswer(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }
} // namespace

TEST_CASE("string input: quotes, blanks, defaults and keywords of the answer" * kKrRunnerOnly)
{
    struct Row
    {
        bool allowSpaces;
        const char* defaultText;
        OdResBufPtr answer;
        int code;
        const char* text;
    };
    const Row rows[] = {
        {false, "", stringAnswer("\"two words\""), 5100, "two words"},
        {false, "", stringAnswer("\""), 5100, "\""},
        {false, "", stringAnswer("\"\""), -5005, ""},
        {false, "", stringAnswer("abc  "), 5100, "abc"},
        {false, "", stringAnswer("abc\n\n"), 5100, "abc"},
        {true, "", stringAnswer("a b  \n\n"), 5100, "a b  "},
        {false, "abc", stringAnswer(""), 5100, "abc"},
        {false, "", stringAnswer(""), -5005, ""},
        {false, "", OdResBuf::newRb(kRtShort, OdInt16(7)), 5100, "7"},
        {false, "", OdResBuf::newRb(kRtCancel), -5002, ""},
        {false, "", OdResBuf::newRb(kRtError), -5001, ""},
        {false, "", stringAnswer("ye"), -5005, "_Yes"},   // a keyword of the request
        {false, "", stringAnswer("_no"), -5005, "_No"},
        {false, "", stringAnswer("maybe"), 5100, "maybe"},
        {false, "", OdResBuf::newRb(kRtKeyword, OdString("_No")), -5005, "_No"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.answer->getString().toStdString());
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << row.answer;
        io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
        CKrString result("left over");
        CHECK(io.GetString(row.allowSpaces, "Name", row.defaultText, &result) == row.code);
        CHECK(result.toStdString() == std::string(row.text));
        CHECK(world.services.script.answers.isEmpty());
    }
}

TEST_CASE("string input refuses a point and asks again with the same keywords" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 0)) << stringAnswer("y");
    io.InitGet(0, {"_Yes"}, {"Yes"});
    CKrString result;
    CHECK(io.GetString(false, "Name", "", &result) == -5005);
    CHECK(result == "_Yes");
    CHECK(io.GetLastKeyword() == "_Yes");
    CHECK(world.services.commandWindow.contains("\nInvalid string value."));
    // The request's keywords are its own: the next one offers none.
    world.services.script.answers << stringAnswer("y");
    CHECK(io.GetString(false, "Name", "", &result) == 5100);
    CHECK(result == "y");
}
