#include "KrCommandParser.h"
#include "KrCommandWindow.h"
#include "KrDebugSettings.h"
#include "KrMainWindowImpl.h"
#include "KrRoutingTestSupport.h"
#include "KrSession.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <thread>

using namespace KrRoutingTest;

namespace {
struct Output : CKrOutputListener
{
    QStringList messages, prompts;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString& text, CKrDocument*) override { prompts << text; }
};

// Records the command history for the scope.
class HistorySession : public CKrSession
{
public:
    HistorySession() : m_old(krSession()) { krSetSession(this); }
    ~HistorySession() override { krSetSession(m_old); }
    CKrString GetSessionFolder() const override { return CKrString(folder.path()); }
    void CmdHistory(const CKrString& text) override { lines << text; }
    QStringList lines;
    QTemporaryDir folder;

private:
    CKrSession* m_old;
};

// Turns the command window's transcript on for the scope.
struct TranscriptOn
{
    const CKrString key{QStringLiteral("commandtranscript")};
    TranscriptOn() { CKrDebugSettings::Set(key, CKrString(QStringLiteral("1"))); }
    ~TranscriptOn() { CKrDebugSettings::Unset(key); }
};

QString outputTestReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes a parser of the document the running one for the scope.
struct RunningParser
{
    CKrCommandParser parser;
    CKrExpressionParser* previous = CKrExpressionParser::GetStaticExpressionParser();
    explicit RunningParser(CKrDocument* document) : parser(document, CKrCommandExpressionPtr())
    {
        CKrExpressionParser::SetStaticExpressionParser(&parser);
    }
    ~RunningParser() { CKrExpressionParser::SetStaticExpressionParser(previous); }
};
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "command-line output reaches the command window and the listeners")
{
    HistorySession history;
    CKrMainWindowImpl window;
    CKrCommandWindow* commandWindow = window.GetCommandWindow();
    REQUIRE(commandWindow);
    Output output;
    services().AddOutputListener(&output);

    {
        // The developer transcript holds each finished line as shown.
        TranscriptOn transcript;
        services().WriteMessage(CKrString("a<b>c"));
    }
    services().WriteMessage(CKrString("abc"));
    services().WriteToCommandLine(CKrString("abc"));
    CHECK(output.messages == QStringList({"\na<b>c\n", "\nabc\n", "abc"}));
    // The idle prompt ends its line before the message; a text without a
    // line feed joins the prompt line, which the next idle prompt ends.
    CHECK(commandWindow->GetHistoryText() == QStringLiteral("Command:\na<b>c\nCommand:\nabc\nCommand: abc"));
    CHECK(commandWindow->GetPromptLineText() == QStringLiteral("Command: "));
    // The session's history takes command records, not printed lines.
    CHECK(history.lines.isEmpty());
    CHECK(outputTestReadFile(history.folder.filePath(QStringLiteral("transcript.txt"))) ==
          QStringLiteral("Command:\na<b>c\n"));

    output.messages.clear();
    SUBCASE("the running parser suppresses output, except the command window's own")
    {
        RunningParser running(document);
        running.parser.SetCommandOutputSuppressed(true);
        services().WriteMessage(CKrString("hidden"));
        services().WriteToCommandLine(CKrString("hidden"));
        services().WriteToCommandWindow(CKrString("shown"), document, false);
        services().WriteMessageToCommandWindow(CKrString("told"), document, true);
        CHECK(output.messages == QStringList({"\ntold\n"}));
        CHECK(output.prompts == QStringList({"shown"}));
        CHECK_FALSE(commandWindow->GetHistoryText().contains(QStringLiteral("hidden")));
        CHECK(commandWindow->GetHistoryText().endsWith(QStringLiteral("Command: shown\nCommand:\ntold")));
    }
    SUBCASE("output asked for on another thread is printed by the GUI thread")
    {
        std::thread worker([this] {
            services().WriteMessage(CKrString("x1"));
            services().WriteToCommandLine(CKrString("x2\n"));
            services().WriteToCommandWindow(CKrString("x3\n"), nullptr, true);
            services().PrintString(CKrString("x4"));
        });
        worker.join();
        CHECK(output.messages.isEmpty()); // nothing was told on the worker
        Drain();
        CHECK(output.messages == QStringList({"\nx1\n", "x2\n", "x3\n", "\nx4\n"}));
        const QString shown = commandWindow->GetHistoryText();
        for (const char* text : {"x1", "x2", "x3", "x4"})
            CHECK(shown.contains(QLatin1String(text)));
    }
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "posting operations queue exactly what they were given")
{
    // A second document, made while commands run; the first is active again.
    CKrDocument* other = documents().NewDocument(CKrString());
    REQUIRE(other);
    documents().ActivateDocument(document);
    // Without a command execution context nothing runs: the queues show it.
    services().DestroyCommandExecutionContext();
    services().ExecuteExpression(CKrString("LINE"), nullptr);
    REQUIRE(document->GetInputList1().size() == 1);
    int texts = 0;
    for (OdResBufPtr rb = document->GetInputList1().first()->GetBuffer(); rb; rb = rb->next())
        texts += rb->restype() == kDxfText ? 1 : 0;
    CHECK(texts == 1);
    CHECK(document->GetInputList1().first()->GetBuffer()->getString() == "LINE");

    // Input for another document is queued on the active one, marked with its target.
    documents().ActivateDocument(other);
    Type(document, QStringLiteral("X\n"));
    REQUIRE(other->GetInputList1().size() == 1);
    CHECK(other->GetInputList1().first()->GetDocOverride() == document);

    // On pause: the document's second list, as command-line text.
    services().ExecuteStringOnPause(other, CKrString("0,0"), nullptr);
    REQUIRE(other->GetInputList2().size() == 1);
    CHECK(other->GetInputList2().first()->GetParserData().IsCommandLineText());

    CHECK(services().SendStringToExecute(other, nullptr, OdResBufPtr())->restype() == kRtNone);
    CHECK(other->GetInputList1().size() == 1);

    // From a worker thread the GUI thread queues it while the caller waits.
    std::thread worker([this] { services().SendCommandArgs(nullptr, kRtString, CKrString("FROMWORKER")); });
    QElapsedTimer waited;
    waited.start();
    while (other->GetInputList1().size() == 1 && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    worker.join();
    CHECK(other->GetInputList1().last()->GetBuffer()->getString() == "FROMWORKER");
}
