#include "KrCommandContextImpl.h"
#include "KrCommandParser.h"
#include "KrInterfaces.h"
#include "KrRoutingTestSupport.h"
#include "KrScriptEngineTestSupport.h"
#include "KrUserIOImpl.h"
#include <QTimer>

using namespace KrRoutingTest;

namespace {
// Collects the services' output.
struct Output : CKrOutputListener
{
    QStringList messages;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

CKrCommandExpressionPtr typed(const QString& text, bool nested = false)
{
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    if (nested)
        data.setOption(CKrExpressionParserData::kNestedInput, 1);
    return std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString(text)), data);
}

OdResBufPtr line(const char* text)
{
    return OdResBuf::newRb(kDxfText, OdString(text));
}
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "the pump takes the newest input first and answers none without input")
{
    QStringList ran;
    // It runs also where no document is (the list of the application below).
    AddCommand(QStringLiteral("KROLD"), [&](OdEdCommandContext*) { ran << "old"; }, CKrCommandParser::kRunsWithoutDocument);
    AddCommand(QStringLiteral("KRNEW"), [&](OdEdCommandContext*) { ran << "new"; });
    CKrExecutionContext* pump = services().GetCommandExecutionContext();
    CHECK(pump->Start()->restype() == kRtNone);

    document->GetInputList1() << typed(QStringLiteral("KROLD\n")) << typed(QStringLiteral("KRNEW\n"));
    CHECK(pump->Start()->restype() == kRtNorm);
    CHECK(ran == QStringList({"new", "old"}));
    CHECK(document->GetInputList1().isEmpty());

    // Without a document the application's list feeds the pump.
    documents().CloseAllDocuments();
    app.GetExpressionList() << typed(QStringLiteral("KRNEW\n")) << typed(QStringLiteral("KROLD\n"));
    pump->Start();
    // A command that needs a document does not run without one.
    CHECK(ran == QStringList({"new", "old", "old"}));
    CHECK(app.GetExpressionList().isEmpty());
}

TEST_CASE_FIXTURE(RoutingFixture, "while a prompt waits only input queued for it is processed")
{
    KR_REQUIRE_EVENT_LOOPS();
    bool unmarkedTaken = true;
    QTimer::singleShot(0, [&] {
        // Queued earlier, not for the prompt: it stays.
        document->GetInputList1() << typed(QStringLiteral("later\n"));
        CKrCommandExpression out;
        unmarkedTaken = GetAndProcess(document->GetInputList1(), out, false, false, &services());
        Type(document, QStringLiteral("now\n"));
    });
    const OdResBufPtr answer = document->GetUserIO()->GetString(CKrString());
    CHECK_FALSE(unmarkedTaken);
    CHECK(answer->getString() == "now");
    REQUIRE(document->GetInputList1().size() == 1);
    CHECK(document->GetInputList1().first()->GetBuffer()->getString() == "later\n");
}

TEST_CASE_FIXTURE(RoutingFixture, "a script of three lines gives three results in order, then stops once")
{
    KrShellTest::FakeScriptEngine engine;
    QStringList ran;
    QList<bool> activeWhileRunning;
    for (const char* name : {"KRS1", "KRS2", "KRS3"})
        AddCommand(QString::fromLatin1(name), [&, name](OdEdCommandContext*) {
            ran << name;
            activeWhileRunning << engine.IsScriptActive();
        });
    OdResBufPtr chain = line("KRS1\n");
    chain->setNext(line("KRS2\n"))->setNext(line("KRS3\n"))->setNext(OdResBuf::newRb(kRtNone));
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    engine.queue << std::make_shared<CKrCommandExpression>(chain, data);

    CKrCommandExpression out;
    CKrExecutionContext& pump = *services().GetCommandExecutionContext();
    QStringList results;
    for (int i = 0; i < 3; ++i) {
        pump.GetNextExpression(out);
        results << QString::number(out.GetBuffer()->restype());
    }
    CHECK(ran == QStringList({"KRS1", "KRS2", "KRS3"}));
    CHECK(results == QStringList({"5100", "5100", "5100"}));
    CHECK(activeWhileRunning == QList<bool>({true, true, true}));
    CHECK(engine.stops == 1);
    pump.GetNextExpression(out);
    CHECK(out.IsEmpty());
    CHECK(engine.stops == 1);
}

TEST_CASE_FIXTURE(RoutingFixture, "a cancel inside a nested context clears the continuous command and resumes the outer one")
{
    int continued = 0;
    AddCommand(QStringLiteral("KRCONT"), [&](OdEdCommandContext*) { ++continued; });
    AddCommand(QStringLiteral("KRCANCEL"), [](OdEdCommandContext*) { throw OdEdCancel(); });
    struct Outer : CKrExecutionContext
    {
        std::function<OdResBufPtr()> run;
        int runs = 0;
        CKrExpressionParser* GetExpressionParser() override { return nullptr; }
        OdResBufPtr Execute() override
        {
            ++runs;
            return runs == 1 ? run() : OdResBufPtr();
        }
        int GetKind() const override { return 2; }
        void SetKind(int) override {}
        void GetNextExpression(CKrCommandExpression&) override {}
    } outer;
    const CKrCommandExpressionPtr continuous = typed(QStringLiteral("KRCONT\n"), true);
    continuous->SetContinuousCommand(true);
    document->GetInputList1() << continuous << typed(QStringLiteral("KRCANCEL\n"), true);
    OdResBufPtr result;
    outer.run = [&] { return result = services().GetCommandExecutionContext()->Start(); };
    outer.Start();
    CHECK(result->restype() == kRtCancel);
    CHECK(outer.runs >= 2); // resumed
    CHECK(continuous->IsEmpty());
    CHECK(continued == 0);
}

TEST_CASE_FIXTURE(RoutingFixture, "command tokens: cancel, pause, repeat, unknown names and the nesting limit")
{
    Output output;
    services().AddOutputListener(&output);
    QStringList ran;
    AddCommand(QStringLiteral("KRREP"), [&](OdEdCommandContext*) { ran << "rep"; });

    CHECK(Type(document, QStringLiteral("^c\n"))->restype() == kRtCancel);
    CHECK(Type(document, QStringLiteral("\\\n"))->restype() == kRtNone);
    CHECK(ran.isEmpty());

    // Enter with no command run yet asks for help; after one it repeats it.
    CHECK(Type(document, QStringLiteral("\n"))->restype() == kRtNorm);
    // Inside the running program (velmc /ut) the command module answers HELP.
    if (!odedRegCmds()->lookupCmd(OdString("HELP"), OdEdCommandStack::kGlobalNames))
        CHECK(output.messages.value(output.messages.size() - 1).startsWith(QStringLiteral("\nUnrecognized command HELP. Press ")));
    else
        CHECK_FALSE(output.messages.join(QString()).contains(QStringLiteral("Unrecognized command HELP")));
    Type(document, QStringLiteral("krrep\n"));
    Type(document, QStringLiteral("\n"));
    CHECK(ran == QStringList({"rep", "rep"}));

    CHECK(Type(document, QStringLiteral("KRNOSUCH\n"))->restype() == kRtNorm);
    CHECK(output.messages.last() ==
          QStringLiteral("\nUnrecognized command KRNOSUCH. Press %1 for help.\n")
              .arg(QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText)));

    // Each run starts the same command transparently inside itself.
    int depth = 0, deepest = 0;
    OdResBufPtr refused;
    AddCommand(
        QStringLiteral("KRDEEP"),
        [&](OdEdCommandContext*) {
            ++depth;
            deepest = std::max(deepest, document->GetCommandContext()->GetTokenCount());
            const OdResBufPtr r = Type(document, QStringLiteral("'KRDEEP\n"));
            if (r && r->restype() == kRtError)
                refused = r;
        },
        OdEdCommand::kTransparent);
    Type(document, QStringLiteral("KRDEEP\n"));
    CHECK(depth == 11);
    CHECK(deepest == 11);
    REQUIRE(refused);
    CHECK(output.messages.contains(
        QStringLiteral("\nExceeded maximum command stack depth ''KRDEEP' was not executed.\n")));
    CHECK(output.messages.contains(QStringLiteral("\nResuming KRDEEP command.\n")));
    CHECK(document->GetCommandContext()->IsEmpty());
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "the rest of the input answers the prompts of the command it started")
{
    QStringList seen;
    AddCommand(QStringLiteral("KRFED"), [&](OdEdCommandContext* ctx) {
        CKrUserIO* io = dynamic_cast<CKrCommandContext*>(ctx)->userIO();
        seen << io->GetString(CKrString("First: "))->getString();
        seen << io->GetString(CKrString("Second: "))->getString();
    });
    CHECK(services().ExecuteExpression(CKrString("^C^C_KRFED;1,2;;"))->restype() == kRtNorm);
    CHECK(seen == QStringList({"1,2", ""}));
    CHECK(document->GetInputList1().isEmpty());
}

TEST_CASE_FIXTURE(RoutingFixture, "a running command gets typed answers; a quoted command runs inside it")
{
    KR_REQUIRE_EVENT_LOOPS();
    QStringList seen;
    AddCommand(QStringLiteral("KRASK"), [&](OdEdCommandContext* ctx) {
        CKrUserIO* io = dynamic_cast<CKrCommandContext*>(ctx)->userIO();
        seen << io->GetString(CKrString("First: "))->getString();
        seen << io->GetString(CKrString("Second: "))->getString();
    });
    AddCommand(
        QStringLiteral("KRPEEK"),
        [&](OdEdCommandContext*) { seen << document->GetCommandContext()->GetCommandNames(); },
        OdEdCommand::kTransparent);
    QTimer::singleShot(0, [&] {
        Type(document, QStringLiteral("one\n"));
        QTimer::singleShot(0, [&] {
            Type(document, QStringLiteral("'KRPEEK\n"));
            Type(document, QStringLiteral("two\n"));
        });
    });
    CHECK(Type(document, QStringLiteral("KRASK\n"))->restype() == kRtNorm);
    CHECK(seen == QStringList({"one", "KRASK'KRPEEK", "two"}));
}
