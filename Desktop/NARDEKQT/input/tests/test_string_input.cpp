/*
 * Feeds scripted answers to the string request and the message-box prompt and checks the returned
 * code, the text and the last keyword. Answers must be queued before the call, since the request
 * takes them from the script while it runs. Text comes back as 5100, a keyword or an empty answer
 * as -5005, a cancel as -5002 and an error as -5001. The last test shows a real box instead, from
 * the GUI thread and then from a worker.
 */
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include <QCoreApplication>
#include <atomic>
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
    // A pair of quotes is stripped, so "" leaves nothing and gives -5005, while a lone quote is
    // kept as text. Without allowSpaces trailing blanks go too; with it "a b  \n\n" loses only its
    // newlines.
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
        // Has to come before GetString, which matches the answer against these keywords: "ye" fits
        // Yes and comes back as _Yes.
        io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
        // Filled beforehand so that the rows expecting empty text, cancel and error among them,
        // prove the old value is cleared.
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
    // The point is refused and uses up the first answer; "y" then meets the second asking.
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

TEST_CASE("message-box prompts on the command line answer with the button set's keywords" * kKrRunnerOnly)
{
    struct Row
    {
        unsigned type;
        const char* typed;
        int code;
        const char* keyword;
    };
    // A cancel returns -5002 but still leaves _Cancel as the last keyword, so the code and the
    // keyword are checked separately.
    const Row rows[] = {
        {9, "_Yes", -5005, "_Yes"}, // accepted although not shown
        {9, "_Cancel", -5002, "_Cancel"},
        {9, "s", -5005, "_Save"},
        {4, "n", -5005, "_No"},
        {2, "r", -5005, "_Retry"},
        {1, "c", -5002, "_Cancel"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.type);
        CAPTURE(row.typed);
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << stringAnswer(row.typed);
        // The row's type fills the low four bits, so 9 is passed as 0x39 and must still select the
        // same button set.
        CHECK(io.MessageBoxPrompt(false, "Save changes?", "Drawing", 0x30 | row.type) == row.code);
        CHECK(io.GetLastKeyword() == row.keyword);
    }
    // An answer that is no keyword is refused and asked again; Enter gives
    // no keyword.
    {
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        // The first call takes "maybe" and "y", the second takes the empty answer.
        world.services.script.answers << stringAnswer("maybe") << stringAnswer("y") << stringAnswer("");
        CHECK(io.MessageBoxPrompt(false, "Overwrite?", "File", 4) == -5005);
        CHECK(io.GetLastKeyword() == "_Yes");
        CHECK(world.services.commandWindow.contains("\nInvalid option keyword."));
        CHECK(io.MessageBoxPrompt(false, "Overwrite?", "File", 4) == -5005);
        // The _Yes of the call before must not linger here, because -5005 alone does not tell
        // Enter from a keyword.
        CHECK(io.GetLastKeyword().isEmpty());
    }
    // The prompt shows only the set's own keywords.
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    world.services.script.answers << stringAnswer("_Discard");
    CHECK(io.MessageBoxPrompt(false, "Save changes?", "Drawing", 9) == -5005);
    // Stops the test here if nothing was written, as front() needs a non-empty list.
    REQUIRE(!world.services.commandWindow.isEmpty());
    const QString prompt = world.services.commandWindow.front();
    CHECK(prompt.contains("<u>S</u>ave"));
    CHECK(prompt.contains("<u>D</u>iscard"));
    CHECK_FALSE(prompt.contains("Yes"));
}

TEST_CASE("a message box asked from a worker thread is shown on the GUI thread" * kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    world.services.alertButton = 6;
    CHECK(io.MessageBoxPrompt(true, "Overwrite?", "File", 4) == -5005);
    // The box path gives its keyword in capitals, unlike the _Yes of the command-line path.
    CHECK(io.GetLastKeyword() == "_YES");
    world.services.alertButton = 2;
    CHECK(io.MessageBoxPrompt(true, "Overwrite?", "File", 4) == -5002);

    world.services.alertButton = 7;
    // Forgets the boxes shown above, so that the count of one below covers the worker's call
    // alone.
    world.services.alertThreads.clear();
    std::atomic<int> code{0};
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        code = io.MessageBoxPrompt(true, "Overwrite?", "File", 4);
        done = true;
    });
    worker->start();
    // The GUI thread has to keep handling events here: blocking in wait() at once would leave the
    // worker's box unshown and both threads stuck. Since done is set after code, the result is
    // ready when the loop ends.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // done is set just before the thread finishes, and a QThread must not be deleted while it
    // still runs.
    worker->wait();
    delete worker;
    CHECK(code == -5005);
    CHECK(io.GetLastKeyword() == "_NO");
    REQUIRE(world.services.alertThreads.size() == 1);
    CHECK(world.services.alertThreads.front() == QCoreApplication::instance()->thread());
}
