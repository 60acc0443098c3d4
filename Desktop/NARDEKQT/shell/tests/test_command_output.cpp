#include "KrCommandParser.h"
#include "KrCommandWindow.h"
#include "KrMainWindowImpl.h"
#include "KrRoutingTestSupport.h"
#include "KrSession.h"
#include <QElapsedTimer>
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
    CKrString GetSessionFolder() const override { return CKrString(); }
    void CmdHistory(const CKrString& text) override { lines << text; }
    QStringList lines;

private:
    CKrSession* m_old;
};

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

    services().WriteMessage(CKrString("abc"));
    services().WriteToCommandLine(CKrString("abc"));
    CHECK(output.messages == QStringList({"\nabc\n", "abc"}));
    CHECK(commandWindow->GetText() == QStringLiteral("\nabc\nabc"));
    // Each completed line goes to the session's history.
    CHECK(history.lines == QStringList({"", "abc"}));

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
        CHECK_FALSE(commandWindow->GetText().contains(QStringLiteral("hidden")));
        CHECK(commandWindow->GetText().endsWith(QStringLiteral("shown\ntold\n")));
    }
    SUBCASE("output asked for on another thread is dropped")
    {
        std::thread worker([this] {
            services().WriteMessage(CKrString("x"));
            services().WriteToCommandLine(CKrString("x"));
            services().WriteToCommandWindow(CKrString("x"), nullptr, true);
            services().PrintString(CKrString("x"));
        });
        worker.join();
        CHECK(output.messages.isEmpty());
        CHECK_FALSE(commandWindow->GetText().contains(QLatin1Char('x')));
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
