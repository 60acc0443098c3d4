#include "KrAPIHelperImpl.h"
#include "KrCommandContextImpl.h"
#include "KrCommandParser.h"
#include "KrCommandWindow.h"
#include "KrCustomEvent.h"
#include "KrDocumentStub.h"
#include "KrEventFilter.h"
#include "KrHvtWrapper.h"
#include "KrMainWindowImpl.h"
#include "KrModalEventLoop.h"
#include "KrQueueExpression.h"
#include "KrRoutingTestSupport.h"
#include "KrScriptEngineTestSupport.h"
#include "KrUserIOImpl.h"
#include <QLineEdit>
#include <QTimer>

using namespace KrRoutingTest;

namespace {
struct CmdProcOutput : CKrOutputListener
{
    QStringList messages, prompts;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString& text, CKrDocument*) override { prompts << text; }
};

// One token through a command parser of its own; the expression it drains
// is handed back for a look at what the token left in it.
OdResBufPtr cmdProcToken(CKrDocument* document, const OdResBufPtr& in,
                         const CKrExpressionParserData& data = CKrExpressionParserData(),
                         CKrCommandExpressionPtr* drained = nullptr)
{
    auto expression = std::make_shared<CKrCommandExpression>(OdResBufPtr(), data);
    CKrCommandParser parser(document, expression);
    parser.SetParserData(data);
    const OdResBufPtr out = parser.ProcessToken(in);
    if (drained)
        *drained = expression;
    return out;
}

OdResBufPtr cmdProcText(const char* text)
{
    return OdResBuf::newRb(kRtString, OdString(text));
}

int cmdProcType(const OdResBufPtr& rb)
{
    return rb ? rb->restype() : 0;
}

// A document without a drawing, with a command context.
class CmdProcBareDocument : public CKrDocumentStub
{
public:
    CKrCommandContext* GetCommandContext() const override { return &context; }
    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
};

// Logs the point prompts it is told of; may act when one begins.
class CmdProcReactor : public CKrInputContextReactor
{
public:
    CmdProcReactor(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}
    void BeginGetPoint(CKrUserIO*) override
    {
        m_log << m_name + QStringLiteral(" begin");
        if (onBegin)
            onBegin();
    }
    void EndGetPoint(int result, CKrUserIO*, const OdGePoint3d&) override
    {
        m_log << m_name + QStringLiteral(" end %1").arg(result);
    }
    std::function<void()> onBegin;

private:
    QString m_name;
    QStringList& m_log;
};

// An execution context whose next expression raises an error.
class CmdProcFailingContext : public CKrExecutionContext
{
public:
    std::function<void()> body;
    bool armed = false;
    CKrExpressionParser* GetExpressionParser() override { return nullptr; }
    OdResBufPtr Execute() override
    {
        body();
        return OdResBufPtr();
    }
    int GetKind() const override { return 0; }
    void SetKind(int) override {}
    void GetNextExpression(CKrCommandExpression&) override
    {
        if (armed)
            throw OdError(eInvalidInput);
    }
};

bool cmdProcInnermostDone()
{
    return !CKrEventFilter::ModalLoops().empty() && CKrEventFilter::ModalLoops().back()->IsDone();
}
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "a token: cancel, nothing, help or repeat, the drawing gate and the nesting limit")
{
    CmdProcOutput output;
    services().AddOutputListener(&output);
    int runs = 0;
    AddCommand(QStringLiteral("CPREP"), [&](OdEdCommandContext*) { ++runs; }, OdEdCommand::kTransparent);
    CKrCommandContext* context = document->GetCommandContext();
    const QString help = QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText);

    struct Row
    {
        const char* text;
        int result;
        int runs;
        const char* message; // the last message afterwards, or null
    };
    const Row rows[] = {
        {"^c", kRtCancel, 0, nullptr},
        {"^C\n", kRtCancel, 0, nullptr},
        {"\\", kRtNone, 0, nullptr},
        // Nothing run yet: help is asked for.
        {"", kRtNorm, 0, "\nUnrecognized command HELP. Press %1 for help.\n"},
        {"CPREP", kRtNorm, 1, nullptr},
        // Then an empty line repeats the last command.
        {"", kRtNorm, 2, nullptr},
        {"\n  ", kRtNorm, 3, nullptr}, // blanks go first, then line feeds
    };
    for (const Row& row : rows) {
        CAPTURE(row.text);
        output.messages.clear();
        CHECK(cmdProcType(cmdProcToken(document, cmdProcText(row.text))) == row.result);
        CHECK(runs == row.runs);
        if (row.message)
            CHECK(output.messages.value(0) == QString::fromLatin1(row.message).arg(help));
    }

    // Ten tokens running: an eleventh still runs; with eleven it is refused.
    for (int i = 0; i < 10; ++i)
        context->PushToken(CKrCommandToken(CKrString("CPREP")));
    CHECK(cmdProcType(cmdProcToken(document, cmdProcText("'CPREP"))) == 0); // ran, resumed the one below
    CHECK(runs == 4);
    context->PushToken(CKrCommandToken(CKrString("CPREP")));
    output.messages.clear();
    CHECK(cmdProcType(cmdProcToken(document, cmdProcText("'CPREP"))) == kRtError);
    CHECK(runs == 4);
    CHECK(output.messages ==
          QStringList({QStringLiteral("\nExceeded maximum command stack depth ''CPREP' was not executed.\n")}));
    while (!context->IsEmpty())
        context->PopToken();

    // Without a drawing only "._DOCINIT", in exactly that case, gets through.
    CmdProcBareDocument bare;
    for (const char* text : {"CPREP", "._docinit", ""}) {
        CAPTURE(text);
        const OdResBufPtr in = cmdProcText(text);
        CHECK(cmdProcToken(&bare, in) == in);
    }
    const OdResBufPtr docInit = cmdProcText("._DOCINIT");
    CHECK(cmdProcToken(&bare, docInit) != docInit);
    CHECK(runs == 4);
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "while a prompt waits: plain and literal text answer it, a LISP expression does not")
{
    KR_REQUIRE_EVENT_LOOPS();
    QList<OdResBufPtr> results;
    QList<OdResBufPtr> inputs;
    AddCommand(QStringLiteral("CPASK"), [&](OdEdCommandContext* ctx) {
        QTimer::singleShot(0, [&] {
            CKrExpressionParserData literal;
            literal.SetLiteral(true);
            inputs << cmdProcText("") << cmdProcText("CPASK") << cmdProcText("(+ 1 2)") << cmdProcText("(+ 1 2)");
            results << cmdProcToken(document, inputs[0]) << cmdProcToken(document, inputs[1])
                    << cmdProcToken(document, inputs[2], literal) << cmdProcToken(document, inputs[3]);
            Type(document, QStringLiteral("done\n"));
        });
        dynamic_cast<CKrCommandContext*>(ctx)->userIO()->GetString(CKrString("Ask: "));
    });
    Type(document, QStringLiteral("CPASK\n"));
    REQUIRE(results.size() == 4);
    CHECK(results[0] == inputs[0]); // the empty line goes to the prompt
    CHECK(results[1] == inputs[1]); // a plain command name answers it
    CHECK(results[2] == inputs[2]); // literal: the text as typed, not evaluated
    CHECK(results[3] != inputs[3]); // evaluated instead
    CHECK(cmdProcType(results[3]) == kRtNone);
}

TEST_CASE_FIXTURE(RoutingFixture, "an unknown name is reported in one message, yields 5100 and cancels a running script")
{
    CmdProcOutput output;
    services().AddOutputListener(&output);
    KrShellTest::FakeScriptEngine scripts;
    scripts.active = true;
    CHECK(cmdProcType(cmdProcToken(document, cmdProcText("FOO"))) == kRtNorm);
    CHECK(output.messages ==
          QStringList({QStringLiteral("\nUnrecognized command FOO. Press %1 for help.\n")
                           .arg(QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText))}));
    CHECK(scripts.stops == 1);
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "the C interface is told when a command starts and how it ended; cancel and error end repeat mode")
{
    AddCommand(QStringLiteral("CPOK"), [](OdEdCommandContext*) {});
    AddCommand(QStringLiteral("CPCANCEL"), [](OdEdCommandContext*) { throw OdEdCancel(); });
    AddCommand(QStringLiteral("CPFAIL"), [](OdEdCommandContext*) { throw OdError(eInvalidInput); });
    CHvtWrapper* api = services().GetHvtWrapper(document);
    REQUIRE(api);
    QStringList seen;
    const int id = api->AddNoticeCallback([&](int code, const OdResBuf& value) {
        seen << QStringLiteral("%1 %2").arg(code).arg(value.restype() == kRtString ? QString(value.getString())
                                                                                  : QString::number(value.getInt16()));
    });
    CKrCommandContext* context = document->GetCommandContext();

    struct Row
    {
        const char* name;
        int result;
        const char* end;
        bool repeatAfter;
    };
    const Row rows[] = {
        {"CPOK", kRtNorm, "11 5000", true},
        {"CPCANCEL", kRtCancel, "11 -5002", false},
        {"CPFAIL", kRtError, "11 -5001", false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        seen.clear();
        context->SetRepeatActive(true);
        CKrCommandExpressionPtr drained;
        CHECK(cmdProcType(cmdProcToken(document, cmdProcText(row.name), CKrExpressionParserData(), &drained)) ==
              row.result);
        CHECK(seen == QStringList({QStringLiteral("10 ") + row.name, QString::fromLatin1(row.end)}));
        CHECK(context->IsRepeatActive() == row.repeatAfter);
        if (row.repeatAfter) {
            // Repeat mode queues the command again after it.
            REQUIRE(drained->GetBuffer());
            CHECK(drained->GetBuffer()->getString() == QStringLiteral("CPOK\n"));
        }
        context->EndRepeatMode();
    }
    // An unknown name is no command: only its end is told.
    seen.clear();
    cmdProcToken(document, cmdProcText("CPNOSUCH"));
    CHECK(seen == QStringList({QStringLiteral("11 5000")}));
    api->RemoveNoticeCallback(id);
}

TEST_CASE_FIXTURE(RoutingFixture, "a transparent command inside another: its name in the list, the prompt resumed, a plain one refused")
{
    KR_REQUIRE_EVENT_LOOPS();
    CmdProcOutput output;
    services().AddOutputListener(&output);
    QString names;
    bool otherRan = false;
    OdResBufPtr transparent, refused;
    AddCommand(
        QStringLiteral("CPZOOM"), [&](OdEdCommandContext*) { names = document->GetCommandContext()->GetCommandNames(); },
        OdEdCommand::kTransparent);
    AddCommand(QStringLiteral("CPOTHER"), [&](OdEdCommandContext*) { otherRan = true; });
    AddCommand(QStringLiteral("CPLINE"), [&](OdEdCommandContext* ctx) {
        QTimer::singleShot(0, [&] {
            transparent = cmdProcToken(document, cmdProcText("'CPZOOM"));
            refused = cmdProcToken(document, cmdProcText("'CPOTHER"));
            Type(document, QStringLiteral("end\n"));
        });
        dynamic_cast<CKrCommandContext*>(ctx)->userIO()->GetString(CKrString("Next: "));
    });
    Type(document, QStringLiteral("CPLINE\n"));
    CHECK(names == QStringLiteral("CPLINE'CPZOOM"));
    CHECK(transparent.isNull());
    CHECK(output.messages.contains(QStringLiteral("\nResuming CPLINE command.\n")));
    CHECK(cmdProcType(refused) == kRtNone);
    CHECK_FALSE(otherRan);
    CHECK(output.prompts.contains(QStringLiteral("*Command cannot be activated while another command is active*\n")));
    CHECK(document->GetCommandContext()->IsEmpty());
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "a point prompt waits for queued input: events in pairs, reactors told once each")
{
    KR_REQUIRE_EVENT_LOOPS();
    EventCounter begins(kEvtInteractionBegin), ends(kEvtInteractionEnd);
    QStringList log;
    CmdProcReactor first(QStringLiteral("first"), log), second(QStringLiteral("second"), log),
        third(QStringLiteral("third"), log);
    CKrUserIO* io = document->GetUserIO();
    io->AddInputContextReactor(&first);
    io->AddInputContextReactor(&second);
    io->AddInputContextReactor(&third);
    // The first takes itself and the not yet told third away.
    first.onBegin = [&] {
        io->RemoveInputContextReactor(&first);
        io->RemoveInputContextReactor(&third);
    };
    bool waitingAfterNothing = false;
    QTimer::singleShot(0, [&] {
        SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRtNone), false);
        SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRtNorm), false);
        waitingAfterNothing = !CKrEventFilter::ModalLoops().empty() && !cmdProcInnermostDone();
        SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), false);
    });
    const OdResBufPtr point = io->GetPoint(CKrString("Point: "));
    REQUIRE(cmdProcType(point) == kRt3dPoint);
    CHECK(point->getPoint3d() == OdGePoint3d(1, 2, 3));
    CHECK(waitingAfterNothing);
    CHECK(begins.count == 1);
    CHECK(ends.count == 1);
    CHECK(log == QStringList({"first begin", "second begin", "second end 5100"}));
    io->RemoveInputContextReactor(&second);

    // A wait for a document that is not the active one answers a cancel at once.
    CKrDocument* other = documents().NewDocument(CKrString());
    REQUIRE(other);
    documents().SetActiveDocument(other);
    CHECK(cmdProcType(io->GetPoint(CKrString("Point: "))) == kRtCancel);
    CHECK(begins.count == 1);
    CHECK(ends.count == 1);
}

TEST_CASE_FIXTURE(RoutingFixture, "an answer is echoed by its kind and its origin")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrMainWindowImpl window;
    CKrCommandWindow* commandWindow = window.GetCommandWindow();
    REQUIRE(commandWindow);
    CmdProcOutput output;
    services().AddOutputListener(&output);
    CKrUserIO* io = document->GetUserIO();
    CKrExpressionParserData secret;
    secret.SetSecret(true);

    struct Row
    {
        const char* name;
        std::function<void()> answer;
        const char* echo;
    };
    const Row rows[] = {
        {"cancel", [&] { Type(document, QStringLiteral("^C\n")); }, "*Cancel*\n"},
        {"queued by a script", [&] { SubmitCommandExpression(document, nullptr, cmdProcText("scripted"), false); },
         "scripted\n"},
        {"secret", [&] { SubmitCommandExpression(document, &secret, cmdProcText("pw"), false); }, "\n"},
        {"typed in the command window",
         [&] {
             commandWindow->GetInputLine()->setText(QStringLiteral("typed"));
             commandWindow->Submit();
         },
         "\n"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        output.prompts.clear();
        QTimer::singleShot(0, row.answer);
        io->GetString(CKrString("Ask: "));
        CHECK(output.prompts.value(1) == QString::fromLatin1(row.echo));
    }
    // The typed text stands on the command line, the echo ended its line.
    CHECK(commandWindow->GetText().endsWith(QStringLiteral("Ask: typed\n")));
    CHECK_FALSE(commandWindow->GetText().contains(QStringLiteral("pw")));

    // An error raised while queued input is handed over ends the wait with
    // an error after the loop, without the exception crossing it.
    output.prompts.clear();
    CmdProcFailingContext failing;
    OdResBufPtr answer;
    failing.body = [&] {
        QTimer::singleShot(0, [&] {
            failing.armed = true;
            CKrCustomEvent queued(kEvtQueuedInput, document);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &queued);
        });
        answer = io->GetString(CKrString("Ask: "));
    };
    CHECK_NOTHROW(failing.Start());
    CHECK(cmdProcType(answer) == kRtError);
    CHECK(output.prompts.value(1) == QStringLiteral("*Error*\n"));
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "a Get request registers its arguments while it runs and takes them off on every way out")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrAPIHelperImpl helper;
    QStringList log;
    CmdProcReactor reactor(QStringLiteral("r"), log);
    CKrUserIO* io = document->GetUserIO();
    io->AddInputContextReactor(&reactor);
    int countInside = -1;
    reactor.onBegin = [&] {
        countInside = helper.GetInputCallCount();
        throw OdError(eInvalidInput);
    };
    CHECK_THROWS_AS(io->GetPoint(CKrString("Point: ")), OdError);
    CHECK(countInside == 1);
    CHECK(helper.GetInputCallCount() == 0);

    reactor.onBegin = [&] { countInside = helper.GetInputCallCount(); };
    QTimer::singleShot(0, [&] { Type(document, QStringLiteral("x\n")); });
    io->GetString(CKrString("Text: "));
    CHECK(helper.GetInputCallCount() == 0);
    io->RemoveInputContextReactor(&reactor);
}
