#include "KrCommandContextImpl.h"
#include "KrCommandParser.h"
#include "KrInterfaces.h"
#include "KrRoutingTestSupport.h"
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

CKrCommandExpressionPtr typed(const QString& text)
{
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    return std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString(text)), data);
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

// Input that waits while a prompt waits (the rest of LISP's command call
// behind its pause), a script's lines in order with the script counted while
// it runs, and a cancel inside LISP's command call that reaches the LISP
// function and drops the rest of the call: the running program's cases in
// tests/process/test_command_line.cpp.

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
