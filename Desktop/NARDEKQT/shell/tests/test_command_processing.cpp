/*
 * Feeds single tokens and typed lines to the command processor and checks what comes back: result
 * codes, messages and prompts, the command stack, history records, notices and usage counts. A
 * token goes either straight to a parser of its own through cmdProcToken, which returns that
 * parser's answer, or onto the document's queue through Type and SubmitCommandExpression, where a
 * waiting prompt can take it. A prompt blocks its caller, so whatever has to happen during one is
 * posted with a zero timer beforehand and runs in the prompt's own event loop. The small
 * documents, contexts, reactors and kernels record what they see or fail on demand. Listeners,
 * reactors and callbacks are passed by address or capture locals by reference, so each test takes
 * them off before its locals go.
 */
#include "KrActionRecorderStub.h"
#include "KrAPIHelperImpl.h"
#include "KrActionRecorder.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandContextImpl.h"
#include "KrCommandLine.h"
#include "KrCommandParser.h"
#include "KrCommandsHistory.h"
#include "KrCommandWindow.h"
#include "KrCustomEvent.h"
#include "KrDocumentStub.h"
#include "KrEventFilter.h"
#include "KrHvtWrapper.h"
#include "KrInputPointManager.h"
#include "KrLISPKernel.h"
#include "KrMainWindowImpl.h"
#include "KrModalEventLoop.h"
#include "KrNoteEditorTracker.h"
#include "KrQueueExpression.h"
#include "KrRoutingTestSupport.h"
#include "KrSelectionSet.h"
#include "KrScriptEngineTestSupport.h"
#include "KrSession.h"
#include "KrUserIOImpl.h"
#include <QKeyEvent>
#include <QTimer>

using namespace KrRoutingTest;

namespace {
struct CmdProcOutput : CKrOutputListener
{
    // Both lists keep the order of arrival, and the document argument is dropped. Tests clear them
    // between table rows, so an index such as value(0) refers to the current row.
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
    // Starts with no buffer, so anything found in it afterwards was put there by the token, such
    // as the command that repeat mode queues again. It is shared because the parser is gone by the
    // time the caller looks at it.
    auto expression = std::make_shared<CKrCommandExpression>(OdResBufPtr(), data);
    CKrCommandParser parser(document, expression);
    // The token is passed directly and not read from the expression, so its marks (secret,
    // literal, result wanted) have to be set on the parser itself.
    parser.SetParserData(data);
    const OdResBufPtr out = parser.ProcessToken(in);
    if (drained)
        *drained = expression;
    return out;
}

OdResBufPtr cmdProcText(const char* text)
{
    // No line feed is added. An empty text still gives a value of type kRtString, which is how a
    // test enters an empty line as opposed to passing no value.
    return OdResBuf::newRb(kRtString, OdString(text));
}

int cmdProcType(const OdResBufPtr& rb)
{
    // A null answer becomes 0, so a check against 0 means that the parser returned no value at
    // all, which differs from a value of type kRtNone. A transparent command run inside another
    // gives 0, for example.
    return rb ? rb->restype() : 0;
}

QString krProcValueText(const OdResBufPtr& rb)
{
    // The null case is spelled out so that a missing value fails a comparison with readable text
    // and is not dereferenced.
    return rb ? KrShownValueText(*rb) : QStringLiteral("null");
}

// A document without a drawing, with a command context.
class CmdProcBareDocument : public CKrDocumentStub
{
public:
    CKrCommandContext* GetCommandContext() const override { return &context; }
    // Mutable because the const getter has to hand out a non-const pointer. As a static Rx object
    // it lives and dies with the document and is not deleted by a smart pointer's release.
    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
};

// Logs the point prompts it is told of; may act when one begins.
class CmdProcReactor : public CKrInputContextReactor
{
public:
    // The log is held by reference so that several reactors can write to one list and their order
    // among each other shows. It has to outlive them.
    CmdProcReactor(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}
    void BeginGetPoint(CKrUserIO*) override
    {
        m_log << m_name + QStringLiteral(" begin");
        // Called after the log entry is made, so the begin is on record even when the callback
        // throws or takes this reactor off the list.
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
    // The whole of what the context executes. Starting the context therefore runs test code with
    // this context as the active one, which a plain function call would not do.
    std::function<void()> body;
    // Set only once a prompt is waiting, so that the error comes from handing over queued input
    // and not from an earlier request for an expression.
    bool armed = false;
    CKrExpressionParser* GetExpressionParser() override { return nullptr; }
    OdResBufPtr Execute() override
    {
        body();
        return OdResBufPtr();
    }
    int GetKind() const override { return 0; }
    void SetKind(int) override {}
    // Unarmed, it leaves the expression as it was, so queued input stays in the document's list.
    // The deferred expression test relies on that as well.
    void GetNextExpression(CKrCommandExpression&) override
    {
        if (armed)
            throw OdError(eInvalidInput);
    }
};

bool cmdProcInnermostDone()
{
    // The emptiness test comes first because back() on an empty container is undefined. With no
    // loop running the answer is false, so a caller that wants to know whether a loop still waits
    // must test for emptiness too.
    return !CKrEventFilter::ModalLoops().empty() && CKrEventFilter::ModalLoops().back()->IsDone();
}
} // namespace

// The rows build on each other: what an empty line does depends on the commands run before it. The
// stack is then filled by hand to reach the nesting limit, and last a document without a drawing
// shows which text gets past the gate.
TEST_CASE_FIXTURE(RoutingFixture, "a token: cancel, nothing, help or repeat, the drawing gate and the nesting limit")
{
    CmdProcOutput output;
    services().AddOutputListener(&output);
    int runs = 0;
    AddCommand(QStringLiteral("CPREP"), [&](OdEdCommandContext*) { ++runs; }, OdEdCommand::kTransparent);
    CKrCommandContext* context = document->GetCommandContext();
    // The key's text differs between platforms, so the expected message is built from the same
    // standard key and not from a fixed name.
    const QString help = QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText);

    struct Row
    {
        const char* text;
        int result;
        // The running total of CPREP since the test began, not the runs of this row: it goes 0, 0,
        // 0, 0, 1, 2, 3. Moving or adding a row changes the totals of those after it.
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
        // Each row gets a new parser, so the command that an empty line repeats must be remembered
        // by the document and not by the parser.
        CHECK(cmdProcType(cmdProcToken(document, cmdProcText(row.text))) == row.result);
        CHECK(runs == row.runs);
        // Inside the running program (velmc /ut) the command module answers
        // HELP: the line then runs it.
        if (row.message && !odedRegCmds()->lookupCmd(OdString("HELP"), OdEdCommandStack::kGlobalNames))
            CHECK(output.messages.value(0) == QString::fromLatin1(row.message).arg(help));
        else if (row.message)
            CHECK_FALSE(output.messages.join(QString()).contains(QStringLiteral("Unrecognized command")));
    }

    // Ten tokens running: an eleventh still runs; with eleven it is refused.
    for (int i = 0; i < 10; ++i)
        context->PushToken(CKrCommandToken(CKrString("CPREP")));
    // With ten tokens on the stack this command becomes the eleventh, runs, and comes off again,
    // taking runs from 3 to 4. The answer is null and not kRtNorm because a command below it is
    // resumed.
    CHECK(cmdProcType(cmdProcToken(document, cmdProcText("'CPREP"))) == 0); // ran, resumed the one below
    CHECK(runs == 4);
    // Now eleven tokens really lie on the stack, so the next one would be the twelfth. It is
    // refused before its handler is called, and runs stays at 4.
    context->PushToken(CKrCommandToken(CKrString("CPREP")));
    output.messages.clear();
    CHECK(cmdProcType(cmdProcToken(document, cmdProcText("'CPREP"))) == kRtError);
    CHECK(runs == 4);
    // The doubled apostrophe is right: the message puts the entered text in quotes, and that text
    // itself starts with an apostrophe.
    CHECK(output.messages ==
          QStringList({QStringLiteral("\nExceeded maximum command stack depth ''CPREP' was not executed.\n")}));
    // No running command owns these tokens, so nothing else takes them off. Left there, they would
    // make the document look as if commands were still running.
    while (!context->IsEmpty())
        context->PopToken();

    // Without a drawing only "._DOCINIT", in exactly that case, gets through.
    CmdProcBareDocument bare;
    for (const char* text : {"CPREP", "._docinit", ""}) {
        CAPTURE(text);
        const OdResBufPtr in = cmdProcText(text);
        // Compares pointers, not texts: a token stopped at the gate comes back as the very same
        // value. A copy with equal text would fail here.
        CHECK(cmdProcToken(&bare, in) == in);
    }
    const OdResBufPtr docInit = cmdProcText("._DOCINIT");
    CHECK(cmdProcToken(&bare, docInit) != docInit);
    // The count from before the bare document was used, so the CPREP entered there did not run.
    CHECK(runs == 4);
    services().RemoveOutputListener(&output);
}

// Results are compared with their inputs by pointer. The same object coming back means the text is
// left for the prompt to take; a different one means the parser consumed it.
TEST_CASE_FIXTURE(RoutingFixture, "while a prompt waits: plain and literal text answer it, a LISP expression does not")
{
    KR_REQUIRE_EVENT_LOOPS();
    QList<OdResBufPtr> results;
    QList<OdResBufPtr> inputs;
    AddCommand(QStringLiteral("CPASK"), [&](OdEdCommandContext* ctx) {
        // Posted before GetString blocks, so it runs inside the prompt's loop while CPASK is still
        // on the stack.
        QTimer::singleShot(0, [&] {
            CKrExpressionParserData literal;
            literal.SetLiteral(true);
            // The LISP text is made twice so that the literal and the evaluated case each have an
            // input of their own to compare pointers with.
            inputs << cmdProcText("") << cmdProcText("CPASK") << cmdProcText("(+ 1 2)") << cmdProcText("(+ 1 2)");
            results << cmdProcToken(document, inputs[0]) << cmdProcToken(document, inputs[1])
                    << cmdProcToken(document, inputs[2], literal) << cmdProcToken(document, inputs[3]);
            // The four tokens above went through separate parsers and answered nothing to the
            // prompt itself. This line is what ends GetString.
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
    // The input did not ask for the value, so the evaluation reports kRtNone and the prompt goes
    // on waiting.
    CHECK(cmdProcType(results[3]) == kRtNone);
}

TEST_CASE_FIXTURE(RoutingFixture, "an unknown name is reported in one message, yields 5100 and cancels a running script")
{
    CmdProcOutput output;
    services().AddOutputListener(&output);
    KrShellTest::FakeScriptEngine scripts;
    scripts.active = true;
    // The answer is kRtNorm although nothing ran: an unknown name is dealt with by its message and
    // is not an error of the token.
    CHECK(cmdProcType(cmdProcToken(document, cmdProcText("FOO"))) == kRtNorm);
    // Comparing the whole list, not just looking for the text, is what proves that exactly one
    // message was written.
    CHECK(output.messages ==
          QStringList({QStringLiteral("\nUnrecognized command FOO. Press %1 for help.\n")
                           .arg(QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText))}));
    CHECK(scripts.stops == 1);
    services().RemoveOutputListener(&output);
}

namespace {
// Records the session's history for the scope.
class CmdProcSession : public CKrSession
{
public:
    // The member initializer reads the current session before the body replaces it; the other way
    // round this object would restore itself. Nested sessions must end in reverse order.
    CmdProcSession() : m_old(krSession()) { krSetSession(this); }
    ~CmdProcSession() override { krSetSession(m_old); }
    CKrString GetSessionFolder() const override { return CKrString(); }
    void CmdHistory(const CKrString& text) override { lines << text; }
    QStringList lines;

private:
    CKrSession* m_old;
};
} // namespace

// Five tokens are entered but three top-level records result: CPRECIN becomes a child of CPRECOUT,
// and the two secret entries, one a known command and one not, leave nothing.
TEST_CASE_FIXTURE(RoutingFixture, "each command and unknown name is a closed command record, a command run inside "
                                  "another its child; a secret entry leaves none")
{
    CmdProcSession session;
    CKrCommandsHistory* history = document->GetCommandsHistory();
    REQUIRE(history);
    // Taken while CPRECIN runs, to show later that the record open at that moment is the same
    // object that ends up as the child.
    const CKrHistoryCommand* openInside = nullptr;
    AddCommand(QStringLiteral("CPRECIN"), [&](OdEdCommandContext*) { openInside = history->GetCurrentRecord(); },
               OdEdCommand::kTransparent);
    AddCommand(QStringLiteral("CPRECOUT"),
               [&](OdEdCommandContext*) { cmdProcToken(document, cmdProcText("'CPRECIN")); });
    AddCommand(QStringLiteral("CPRECFAIL"), [](OdEdCommandContext*) { throw OdError(eInvalidInput); });
    AddCommand(QStringLiteral("CPRECPW"), [](OdEdCommandContext*) {});
    CKrExpressionParserData secret;
    secret.SetSecret(true);
    // Records may exist already, so positions are counted from here: before, before + 1 and before
    // + 2 are the three new ones.
    const size_t before = history->GetRecords().size();

    cmdProcToken(document, cmdProcText("CPRECOUT"));
    cmdProcToken(document, cmdProcText("CPRECFAIL"));
    cmdProcToken(document, cmdProcText("CPRECNOSUCH"));
    cmdProcToken(document, cmdProcText("CPRECPW"), secret);
    cmdProcToken(document, cmdProcText("CPRECSECRET"), secret);

    // Each record is closed however its command ended.
    CHECK(history->GetCurrentRecord() == nullptr);
    const auto& records = history->GetRecords();
    REQUIRE(records.size() == before + 3);
    const CKrHistoryCommand& outer = *records[before];
    CHECK(QString(outer.GetGlobalName()) == QStringLiteral("CPRECOUT"));
    REQUIRE(outer.GetChildren().size() == 1);
    CHECK(openInside == outer.GetChildren()[0].get());
    CHECK(QString(outer.GetChildren()[0]->GetGlobalName()) == QStringLiteral("CPRECIN"));
    CHECK(QString(records[before + 1]->GetGlobalName()) == QStringLiteral("CPRECFAIL"));
    // An unknown name: no names, flags -1, the text its input.
    CHECK(QString(records[before + 2]->GetGlobalName()).isEmpty());
    CHECK(records[before + 2]->GetFlags() == -1);
    // The entered token had no line feed; the record's text closes with one.
    CHECK(records[before + 2]->GetText() == QStringLiteral("CPRECNOSUCH\n"));

    // Only the top-level records reach the session's history.
    const QString prefix = QStringLiteral("[%1] {").arg(document->GetDocumentId());
    // Three lines for four records, since the child CPRECIN is not passed on. The secret entries
    // have no record to pass on.
    REQUIRE(session.lines.size() == 3);
    for (const QString& line : session.lines)
        CHECK(line.startsWith(prefix));
    CHECK(session.lines[0].endsWith(QStringLiteral("} CPRECOUT")));
    CHECK(session.lines[1].endsWith(QStringLiteral("} CPRECFAIL")));
    CHECK(session.lines[2].endsWith(QStringLiteral("} CPRECNOSUCH")));
}

TEST_CASE_FIXTURE(RoutingFixture, "a command's answers go to its record and to the value lists of their prompt "
                                  "kinds, a secret answer to neither")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrCommandsHistory* history = document->GetCommandsHistory();
    REQUIRE(history);
    // Cleared so that the value lists can be checked for exact counts: one point and one string
    // after the command.
    history->Clear();
    CKrExpressionParserData secret;
    secret.SetSecret(true);
    // Captures by copy because the timer fires after this lambda has returned. Only the pointers
    // are copied, so the secret data and the literal texts have to live until then, which they do.
    auto answer = [&](const char* text, const CKrExpressionParserData* data) {
        QTimer::singleShot(0, [=] { SubmitCommandExpression(document, data, cmdProcText(text), false); });
    };
    AddCommand(QStringLiteral("CPRECASK"), [&](OdEdCommandContext* ctx) {
        CKrUserIO* io = dynamic_cast<CKrCommandContext*>(ctx)->userIO();
        // Each answer is posted just before its prompt and is picked up by that prompt's loop.
        // Posting all three at once would let one prompt's loop run the timers of the others.
        answer("10,10", nullptr);
        io->GetPoint(CKrString("Point: "));
        answer("pw", &secret);
        io->GetString(CKrString("Password: "));
        answer("open", nullptr);
        io->GetString(CKrString("Name: "));
    });
    const size_t before = history->GetRecords().size();
    cmdProcToken(document, cmdProcText("CPRECASK"));
    REQUIRE(history->GetRecords().size() == before + 1);
    // The record joins the command and its answers with spaces and ends with a line feed. The
    // password prompt was answered between the two that appear, yet leaves no trace, not even a
    // gap.
    CHECK(history->GetRecords().back()->GetText() == QStringLiteral("CPRECASK 10,10 open\n"));
    CHECK(history->GetValueCount(CKrCommandsHistory::kPoints) == 1);
    REQUIRE(history->GetValueCount(CKrCommandsHistory::kStrings) == 1);
    // The string prompt's list offers the one remembered string.
    history->BeginGetString(document->GetUserIO());
    // A value list is read between a begin and an end call for its kind of prompt. The newest
    // entry comes first, and with a count of one it has to be "open".
    const OdResBufPtr remembered = history->GetPreviousValue(false);
    history->EndGetString(kRtCancel, document->GetUserIO(), CKrString());
    REQUIRE(remembered);
    CHECK(remembered->getString() == "open");
}

// Walks one history through a series of entries and compares three memories after each: the last
// command, the newest recent command and the list of command names. The rows add up, so each
// expectation includes what earlier rows left.
TEST_CASE_FIXTURE(RoutingFixture, "the history remembers entered commands: the last command, the recent commands "
                                  "and the command names, by where and how they were entered")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrCommandsHistory* history = document->GetCommandsHistory();
    REQUIRE(history);
    history->Clear();
    AddCommand(QStringLiteral("CPHONE"), [](OdEdCommandContext*) {});
    AddCommand(QStringLiteral("+CPHPLUS"), [](OdEdCommandContext*) {});
    AddCommand(QStringLiteral("CPHQUIET"), [](OdEdCommandContext*) {}, 0x800000);
    AddCommand(QStringLiteral("CPHZOOM"), [](OdEdCommandContext*) {}, OdEdCommand::kTransparent);
    // Lives outside the command so that its answer can be checked after the command has ended. The
    // second CPHASK, run under a script, overwrites it.
    OdResBufPtr pointAnswer;
    AddCommand(QStringLiteral("CPHASK"), [&](OdEdCommandContext* ctx) {
        QTimer::singleShot(0, [&] {
            // The transparent command comes before the point on purpose: its name then enters the
            // waiting prompt's list first and is found behind the point when the list is read from
            // the newest entry back.
            cmdProcToken(document, cmdProcText("'CPHZOOM"));
            SubmitCommandExpression(document, nullptr, cmdProcText("5,5"), false);
        });
        pointAnswer = dynamic_cast<CKrCommandContext*>(ctx)->userIO()->GetPoint(CKrString("Point: "));
    });
    CKrExpressionParserData secret;
    secret.SetSecret(true);
    // GetPreviousValue walks from the newest entry to older ones, so prepending each gives the
    // order of entry: read as CPHPLUS, CPHONE, the result is CPHONE CPHPLUS. The cursor is reset
    // before the walk to start at the newest, and after it so that the next reader does too.
    auto names = [&] {
        QStringList out;
        history->ResetValueCursor();
        for (int i = 0; i < history->GetValueCount(CKrCommandsHistory::kCommandNames); ++i)
            out.prepend(QString(history->GetPreviousValue(false)->getString()));
        history->ResetValueCursor();
        return out;
    };

    struct Row
    {
        const char* entered;
        bool secret;
        const char* last;    // the last command afterwards
        const char* recent;  // the newest recent command afterwards
        const char* names;   // the command-name list afterwards
    };
    const Row rows[] = {
        {"CPHONE", false, "CPHONE", "CPHONE", "CPHONE"},
        {"cphone", false, "CPHONE", "CPHONE", "CPHONE"}, // the same name once in a row
        // A leading "+" goes.
        {"+CPHPLUS", false, "CPHPLUS", "CPHPLUS", "CPHONE CPHPLUS"},
        // A name not echoed is not remembered, nor is unknown text a command.
        {"CPHQUIET", false, "CPHPLUS", "CPHPLUS", "CPHONE CPHPLUS"},
        {"CPHNOSUCH", false, "CPHPLUS", "CPHPLUS", "CPHONE CPHPLUS CPHNOSUCH"},
        // A secret entry leaves nothing.
        {"CPHONE", true, "CPHPLUS", "CPHPLUS", "CPHONE CPHPLUS CPHNOSUCH"},
        // A transparent command inside another is a command name but never
        // the last or a recent command.
        {"CPHASK", false, "CPHASK", "CPHASK", "CPHONE CPHPLUS CPHNOSUCH CPHASK CPHZOOM"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.entered);
        CKrExpressionParserData data;
        if (row.secret)
            data.SetSecret(true);
        cmdProcToken(document, cmdProcText(row.entered), data);
        // The flag selects between the last command (false) and the newest recent command (true).
        // They agree in each row here, as neither a transparent command nor a secret entry changes
        // either one.
        CHECK(QString(history->GetLastCommand(false)) == QString::fromLatin1(row.last));
        CHECK(QString(history->GetLastCommand(true)) == QString::fromLatin1(row.recent));
        CHECK(names().join(QLatin1Char(' ')) == QString::fromLatin1(row.names));
    }
    // The transparent command's name went to the waiting point prompt's list
    // too, before its answer.
    REQUIRE(cmdProcType(pointAnswer) == kRt3dPoint);
    history->BeginGetPoint(document->GetUserIO());
    // The typed "5,5" was stored as a point, so it is shown with its third coordinate, 0.
    CHECK(krProcValueText(history->GetPreviousValue(false)) == QStringLiteral("5,5,0"));
    CHECK(krProcValueText(history->GetPreviousValue(false)) == QStringLiteral("CPHZOOM"));
    history->EndGetPoint(kRtCancel, document->GetUserIO(), OdGePoint3d());

    // An empty entry repeats the last command.
    int runs = 0;
    AddCommand(QStringLiteral("CPHAGAIN"), [&](OdEdCommandContext*) { ++runs; });
    cmdProcToken(document, cmdProcText("CPHAGAIN"));
    // The first entry runs CPHAGAIN and the empty one runs it again, which makes two.
    cmdProcToken(document, cmdProcText(""));
    CHECK(runs == 2);

    // While a script runs, a command's answers are not remembered.
    KrShellTest::FakeScriptEngine scripts;
    scripts.active = true;
    // The count is compared and not the contents: under the script neither the point nor the name
    // of the transparent command may raise it.
    const int points = history->GetValueCount(CKrCommandsHistory::kPoints);
    cmdProcToken(document, cmdProcText("CPHASK"));
    CHECK(cmdProcType(pointAnswer) == kRt3dPoint);
    CHECK(history->GetValueCount(CKrCommandsHistory::kPoints) == points);
    // The command itself is still remembered under a script; before this run the last command was
    // CPHAGAIN. It is the answers that are left out.
    CHECK(QString(history->GetLastCommand(false)) == QStringLiteral("CPHASK"));
}

// Each row turns repeat mode on afresh, runs one command and compares the notices, the token's
// result and whether repeat mode survived. A success keeps it and queues the command again, while
// a cancel or an error ends it.
TEST_CASE_FIXTURE(RoutingFixture, "the C interface is told when a command starts and how it ended; cancel and error end repeat mode")
{
    AddCommand(QStringLiteral("CPOK"), [](OdEdCommandContext*) {});
    AddCommand(QStringLiteral("CPCANCEL"), [](OdEdCommandContext*) { throw OdEdCancel(); });
    AddCommand(QStringLiteral("CPFAIL"), [](OdEdCommandContext*) { throw OdError(eInvalidInput); });
    CHvtWrapper* api = services().GetHvtWrapper(document);
    REQUIRE(api);
    QStringList seen;
    // The callback writes to a local list by reference, so the id is kept to take it off before
    // the test ends.
    const int id = api->AddNoticeCallback([&](int code, const OdResBuf& value) {
        // A start notice (10) carries the command's name as a string and an end notice (11) a
        // number. Both are written as one text, such as "10 CPOK" and "11 5000".
        seen << QStringLiteral("%1 %2").arg(code).arg(value.restype() == kRtString ? QString(value.getString())
                                                                                  : QString::number(value.getInt16()));
    });
    CKrCommandContext* context = document->GetCommandContext();

    struct Row
    {
        const char* name;
        int result;
        // The number in the end notice is not the token's result: a command that ends well answers
        // kRtNorm to the parser but is told as 5000.
        const char* end;
        bool repeatAfter;
    };
    const Row rows[] = {
        {"CPOK", kRtNorm, "11 5000", true},
        {"CPCANCEL", kRtCancel, "11 -5002", false},
        {"CPFAIL", kRtError, "11 -5001", false},
    };
    // The command named _REPEAT starts repeat mode once it has run.
    AddCommand(QStringLiteral("_REPEAT"), [](OdEdCommandContext*) {});
    for (const Row& row : rows) {
        CAPTURE(row.name);
        cmdProcToken(document, cmdProcText("_REPEAT"));
        REQUIRE(context->IsRepeatActive());
        // _REPEAT is a command too and sends notices of its own, so the list is cleared after it.
        seen.clear();
        CKrCommandExpressionPtr drained;
        CHECK(cmdProcType(cmdProcToken(document, cmdProcText(row.name), CKrExpressionParserData(), &drained)) ==
              row.result);
        CHECK(seen == QStringList({QStringLiteral("10 ") + row.name, QString::fromLatin1(row.end)}));
        CHECK(context->IsRepeatActive() == row.repeatAfter);
        if (row.repeatAfter) {
            // Repeat mode queues the command again after it.
            REQUIRE(drained->GetBuffer());
            // Repeat mode works by leaving the command in the expression the parser was draining.
            // The line feed makes it a finished entry for whoever reads the expression next.
            CHECK(drained->GetBuffer()->getString() == QStringLiteral("CPOK\n"));
        }
        // Escape at the top level ends it.
        cmdProcToken(document, OdResBuf::newRb(kRtCancel));
        CHECK_FALSE(context->IsRepeatActive());
    }
    // An unknown name is no command: only its end is told.
    seen.clear();
    cmdProcToken(document, cmdProcText("CPNOSUCH"));
    // The end value is the same 5000 as for a command that ran well, so the missing 10 notice is
    // what tells the two apart.
    CHECK(seen == QStringList({QStringLiteral("11 5000")}));
    api->RemoveNoticeCallback(id);
}

TEST_CASE_FIXTURE(RoutingFixture, "a command run by LISP or a script counts for the usage data as started by a program")
{
    AddCommand(QStringLiteral("CPUSAGE"), [](OdEdCommandContext*) {});
    AddCommand(QStringLiteral("CPUSAGEFAIL"), [](OdEdCommandContext*) { throw OdError(eInvalidInput); });
    CKrCIPCommandsOriginRecorder* recorder = GetCommandsOriginRecorder();
    // A name that was not counted yet is absent from the map and reads as 0, which lets a row
    // compare before and after without a special case.
    const auto counted = [&](const char* name) {
        const auto commands = recorder->Commands(CKrCIPCommandsOriginRecorder::kAPI);
        const auto it = commands.find(CKrString(name));
        return it == commands.end() ? 0 : it->second;
    };
    CKrCommandContext* context = document->GetCommandContext();
    KrShellTest::FakeScriptEngine scripts;

    struct Row
    {
        // A label for the failure output; the text that is entered is in command.
        const char* name;
        bool lisp, script;
        const char* command;
        int added;
    };
    const Row rows[] = {
        {"typed", false, false, "CPUSAGE", 0},
        {"from LISP", true, false, "CPUSAGE", 1},
        {"from a script", false, true, "CPUSAGE", 1},
        {"failed, from LISP", true, false, "CPUSAGEFAIL", 1},
        {"an unknown name, from LISP", true, false, "CPUSAGENOSUCH", 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        context->SetLISPActive(row.lisp);
        scripts.active = row.script;
        // The recorder is reached through a global function and keeps its counts between rows, so
        // each row checks the increase and not the total. CPUSAGE stands one higher before the
        // script row than before the LISP row.
        const int before = counted(row.command);
        cmdProcToken(document, cmdProcText(row.command));
        // The count depends on a command having been started, not on its outcome: the failing one
        // adds 1, and the unknown name adds 0 because no command was found.
        CHECK(counted(row.command) == before + row.added);
    }
    // The flag was set by hand on the document's own context, so it is put back by hand.
    context->SetLISPActive(false);
}

// Two tokens arrive while CPLINE's prompt waits, both with the apostrophe that asks for a
// transparent run. Only the command registered as transparent may run; in both cases the parser
// keeps the token from becoming the prompt's answer.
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
            // The apostrophe alone is not enough: CPOTHER was added without the transparent flag,
            // so it is turned away and its handler is not called.
            refused = cmdProcToken(document, cmdProcText("'CPOTHER"));
            Type(document, QStringLiteral("end\n"));
        });
        dynamic_cast<CKrCommandContext*>(ctx)->userIO()->GetString(CKrString("Next: "));
    });
    Type(document, QStringLiteral("CPLINE\n"));
    CHECK(names == QStringLiteral("CPLINE'CPZOOM"));
    CHECK(transparent.isNull());
    CHECK(output.messages.contains(QStringLiteral("\nResuming CPLINE command.\n")));
    // The refused one answers the prompt no more than a transparent one.
    CHECK(refused.isNull());
    CHECK_FALSE(otherRan);
    CHECK(output.prompts.contains(QStringLiteral("*Command cannot be activated while another command is active*\n")));
    // CPLINE, CPZOOM and the refused entry have each left the stack balanced.
    CHECK(document->GetCommandContext()->IsEmpty());
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "a point prompt waits for queued input: events in pairs, reactors told once each")
{
    KR_REQUIRE_EVENT_LOOPS();
    EventCounter begins(kEvtInteractionBegin), ends(kEvtInteractionEnd);
    QStringList log;
    // The three share one log, so the single comparison below covers both who was told and in
    // which order.
    CmdProcReactor first(QStringLiteral("first"), log), second(QStringLiteral("second"), log),
        third(QStringLiteral("third"), log);
    CKrUserIO* io = document->GetUserIO();
    io->AddInputContextReactor(&first);
    io->AddInputContextReactor(&second);
    io->AddInputContextReactor(&third);
    // The first takes itself and the not yet told third away.
    first.onBegin = [&] {
        // The list changes while the begin notices are going round it. The second reactor must
        // still be told, the third must not, and the first, no longer on the list, hears nothing
        // of the end.
        io->RemoveInputContextReactor(&first);
        io->RemoveInputContextReactor(&third);
    };
    bool waitingAfterNothing = false;
    QTimer::singleShot(0, [&] {
        // A value of type kRtNone or kRtNorm holds nothing a point prompt could take, so the loop
        // must still be waiting after both. The third submission carries the point that ends it.
        SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRtNone), false);
        SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRtNorm), false);
        // Both halves are needed, since cmdProcInnermostDone is also false when no loop runs at
        // all.
        waitingAfterNothing = !CKrEventFilter::ModalLoops().empty() && !cmdProcInnermostDone();
        SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), false);
    });
    const OdResBufPtr point = io->GetPoint(CKrString("Point: "));
    REQUIRE(cmdProcType(point) == kRt3dPoint);
    CHECK(point->getPoint3d() == OdGePoint3d(1, 2, 3));
    CHECK(waitingAfterNothing);
    // Three inputs were handed over, but one prompt gives one pair of events.
    CHECK(begins.count == 1);
    CHECK(ends.count == 1);
    CHECK(log == QStringList({"first begin", "second begin", "second end 5100"}));
    // The first and third took themselves off earlier; this is the one still registered, and it
    // goes before the locals do.
    io->RemoveInputContextReactor(&second);

    // A wait for a document that is not the active one answers a cancel at once.
    CKrDocument* other = documents().NewDocument(CKrString());
    REQUIRE(other);
    documents().SetActiveDocument(other);
    // No timer is posted here, so a prompt that did start to wait would have nothing to end it.
    // The unchanged counts below show that the refusal comes before the begin event.
    CHECK(cmdProcType(io->GetPoint(CKrString("Point: "))) == kRtCancel);
    CHECK(begins.count == 1);
    CHECK(ends.count == 1);
}

// Each row answers the same prompt in another way and looks at the text printed after it. The
// second half lets the handing over of input fail and expects the prompt to turn that into an
// answer of its own.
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
        // Runs in the prompt's loop, so it may use anything a user or a script could do at that
        // moment, including a real key press.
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
             // The text is put on the command line and sent with a real Return key. It is then
             // visible already, so the echo is a bare line feed; the same text from a script would
             // be printed in full.
             commandWindow->GetCommandLine()->SetInputText(CKrString("typed"), false);
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(commandWindow->GetCommandLine(), &enter);
         },
         "\n"},
    };
    // The prompts are asked while a command runs.
    document->GetCommandContext()->PushToken(CKrCommandToken(CKrString("CPECHO")));
    for (const Row& row : rows) {
        CAPTURE(row.name);
        output.prompts.clear();
        // The timer gets its own copy of the function and fires once GetString has opened its
        // loop.
        QTimer::singleShot(0, row.answer);
        io->GetString(CKrString("Ask: "));
        // Index 0 is the prompt "Ask: " and index 1 the echo. value() gives an empty string when
        // no echo came, which fails the check without reading past the end.
        CHECK(output.prompts.value(1) == QString::fromLatin1(row.echo));
    }
    document->GetCommandContext()->PopToken();
    // The typed text stands on the command line, the echo ended its line.
    CAPTURE(commandWindow->GetHistoryText().toStdString());
    CHECK(commandWindow->GetHistoryText().endsWith(QStringLiteral("Ask: typed")));
    // The secret answer showed up as a line feed only, so its text must not be found anywhere in
    // the window's history.
    CHECK_FALSE(commandWindow->GetHistoryText().contains(QStringLiteral("pw")));

    // An error raised while queued input is handed over ends the wait with
    // an error after the loop, without the exception crossing it.
    output.prompts.clear();
    CmdProcFailingContext failing;
    OdResBufPtr answer;
    // The prompt is opened from inside the failing context, which makes that context the one asked
    // for the next expression when queued input is announced.
    failing.body = [&] {
        QTimer::singleShot(0, [&] {
            failing.armed = true;
            // May live on the stack because sendEvent delivers it before returning and does not
            // take ownership, unlike postEvent.
            CKrCustomEvent queued(kEvtQueuedInput, document);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &queued);
        });
        answer = io->GetString(CKrString("Ask: "));
    };
    // Qt does not support exceptions passing through its event delivery, so the error must be
    // caught inside and reported as the prompt's result, kRtError.
    CHECK_NOTHROW(failing.Start());
    CHECK(cmdProcType(answer) == kRtError);
    CHECK(output.prompts.value(1) == QStringLiteral("*Error*\n"));
    services().RemoveOutputListener(&output);
}

// The helper's count of input calls shows whether a request's arguments are registered. It is read
// once during a request that an exception cuts short, and again after a request that is answered
// normally.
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
        // Read before the throw, as this is the one moment in the request that the test can look
        // at. It must be 1 here and 0 once the exception has left GetPoint.
        countInside = helper.GetInputCallCount();
        throw OdError(eInvalidInput);
    };
    // The error leaves at the begin notice, before the prompt waits, so no answer has to be posted
    // for it.
    CHECK_THROWS_AS(io->GetPoint(CKrString("Point: ")), OdError);
    CHECK(countInside == 1);
    CHECK(helper.GetInputCallCount() == 0);

    // Replaces the throwing callback so that nothing cuts the next request short.
    reactor.onBegin = [&] { countInside = helper.GetInputCallCount(); };
    QTimer::singleShot(0, [&] { Type(document, QStringLiteral("x\n")); });
    io->GetString(CKrString("Text: "));
    CHECK(helper.GetInputCallCount() == 0);
    io->RemoveInputContextReactor(&reactor);
}

TEST_CASE_FIXTURE(RoutingFixture, "a request has its kind's tracking switches and the input flags of InitGet, which only it gets")
{
    KR_REQUIRE_EVENT_LOOPS();
    struct Seen
    {
        // A copy of the request's fields. The request exists only while its prompt is open, so the
        // values are taken inside and checked after the command has ended.
        int kind, switches;
        std::uint32_t flags, reported;
    };
    QList<Seen> seen;
    CKrUserIO* io = document->GetUserIO();
    // Posts a look at the prompt about to open and then answers it, so it has to be called before
    // each request.
    const auto look = [&] {
        QTimer::singleShot(0, [&] {
            const CKrInputContext* request = io->GetCurrentInputContext();
            REQUIRE(request);
            seen << Seen{request->kind, request->switches, request->inputFlags, io->GetInputFlags()};
            // The entry was appended just above, so a size of 1 means the point prompt is open and
            // gets "1,2"; at size 2 the string prompt gets "text".
            Type(document, seen.size() == 1 ? QStringLiteral("1,2\n") : QStringLiteral("text\n"));
        });
    };
    AddCommand(QStringLiteral("CPKINDS"), [&](OdEdCommandContext*) {
        // Called once for two requests: the point takes the flags 0x801 with it, and the string
        // after it has to start from 0.
        io->InitGet(0x801);
        look();
        io->GetPoint(CKrString("Point: "));
        look();
        io->GetString(CKrString("Text: "));
    });
    Type(document, QStringLiteral("CPKINDS\n"));
    REQUIRE(seen.size() == 2);
    // Point: every switch of its kind (0xFF) but the third, which 0x800 keeps off.
    CHECK(seen[0].kind == 4);
    // 0x37 is 0x01, 0x02, 0x04, 0x10 and 0x20. The bit 0x08 is missing, the same one that 0x800
    // removes from a corner request at the end of this test.
    CHECK(seen[0].switches == 0x37);
    CHECK(seen[0].flags == 0x801);
    CHECK(seen[0].reported == 0x801);
    // The string request after it starts without flags.
    CHECK(seen[1].kind == 5);
    CHECK(seen[1].switches == 0x03);
    CHECK(seen[1].flags == 0);
    CHECK(io->GetInputFlags() == 0); // no request open any more
    // A corner's kind selects bits 0x01, 0x02, 0x08 and 0x20.
    CHECK(CKrUserIOImpl::RequestSwitches(12, 0) == 0x2B);
    // 0x2B without 0x08 is 0x23; the other three bits are untouched.
    CHECK(CKrUserIOImpl::RequestSwitches(12, 0x800) == 0x23);
}

// Entries are put directly into the application's deferred queue and followed from there in three
// settings: at the top level, under a foreign execution context, and while a command waits at a
// prompt.
TEST_CASE_FIXTURE(RoutingFixture, "a deferred expression waits until no command runs and then follows the token that ended it")
{
    KR_REQUIRE_EVENT_LOOPS();
    QStringList ran;
    QList<int> states;
    AddCommand(QStringLiteral("CPFIRST"), [&](OdEdCommandContext*) {
        ran << "CPFIRST";
        const CKrExecutionContext* running = CKrExecutionContext::GetActiveKrExecutionContext();
        // Samples the active context's kind while the command runs, with -1 for no context at all.
        states << (running ? running->GetKind() : -1);
    });
    AddCommand(QStringLiteral("CPSECOND"), [&](OdEdCommandContext*) { ran << "CPSECOND"; });
    AddCommand(QStringLiteral("CPTHIRD"), [&](OdEdCommandContext*) { ran << "CPTHIRD"; });
    // Marks the entry as command-line text and appends it to the queue without running it.
    // Something else has to finish before it is handed on.
    const auto defer = [&](const char* name) {
        CKrExpressionParserData data;
        data.SetCommandLineText(true);
        app.GetDeferredQueue().append({data, cmdProcText(name)});
    };

    // Each command that leaves the stack empty hands on the next entry, in
    // the order they were posted.
    defer("CPSECOND");
    defer("CPTHIRD");
    Type(document, QStringLiteral("CPFIRST\n"));
    // CPFIRST leaves the stack empty and hands on CPSECOND, which on ending hands on CPTHIRD. One
    // typed line therefore runs all three before Type returns.
    CHECK(ran == QStringList({"CPFIRST", "CPSECOND", "CPTHIRD"}));
    CHECK(app.GetDeferredQueue().isEmpty());
    CHECK(document->GetInputList1().isEmpty());
    // The context that ran the command was in state 1 meanwhile, 0 again after.
    CHECK(states == QList<int>({1}));
    CHECK(services().GetCommandExecutionContext()->GetKind() == 0);

    // Handed on while a loop runs, it waits in the document's queue for that
    // loop: the token that handed it on has returned before it runs.
    ran.clear();
    defer("CPSECOND");
    // Starts as true so that the check below also fails if the body did not run.
    bool ranInsideToken = true;
    // Not armed here: it serves as a running context that takes nothing from the document's list,
    // so the entry handed on can be seen waiting there.
    CmdProcFailingContext loop;
    loop.body = [&] {
        cmdProcToken(document, cmdProcText("CPFIRST"));
        ranInsideToken = ran.contains("CPSECOND");
    };
    loop.Start();
    CHECK_FALSE(ranInsideToken);
    CHECK(app.GetDeferredQueue().isEmpty());
    // The entry has moved from the application's queue to the document's list. It is recognised
    // there by its deferred mark.
    REQUIRE(document->GetInputList1().size() == 1);
    CHECK(document->GetInputList1().first()->GetParserData().IsDeferred());
    // The regular context is started by hand to empty the list, as the loop above left it alone.
    services().GetCommandExecutionContext()->Start();
    CHECK(ran == QStringList({"CPFIRST", "CPSECOND"}));

    // While a command runs, a transparent command inside it hands nothing on;
    // the entry runs once the command has ended.
    ran.clear();
    AddCommand(QStringLiteral("CPWAIT"), [&](OdEdCommandContext* ctx) {
        QTimer::singleShot(0, [&] {
            defer("CPSECOND");
            Type(document, QStringLiteral("'CPPEEK\n"));
            // CPPEEK has ended by now, but CPWAIT is still on the stack, so the entry must remain
            // in the queue. The size is logged between the commands to fix the moment.
            ran << QStringLiteral("queued %1").arg(app.GetDeferredQueue().size());
            Type(document, QStringLiteral("answer\n"));
        });
        dynamic_cast<CKrCommandContext*>(ctx)->userIO()->GetString(CKrString("Ask: "));
        ran << "CPWAIT";
    }, OdEdCommand::kNoFlags);
    AddCommand(QStringLiteral("CPPEEK"), [&](OdEdCommandContext*) { ran << "CPPEEK"; }, OdEdCommand::kTransparent);
    Type(document, QStringLiteral("CPWAIT\n"));
    // CPPEEK runs inside the prompt, the queue still holds 1, the answer lets CPWAIT finish, and
    // only then does CPSECOND run.
    CHECK(ran == QStringList({"CPPEEK", "queued 1", "CPWAIT", "CPSECOND"}));
    CHECK(app.GetDeferredQueue().isEmpty());
}

namespace {
// A LISP kernel that answers what it is given, or fails or refuses.
class CmdProcLispKernel : public CKrLISPKernel
{
public:
    void AttachEngine(CHvtWrapper*) override {}
    void ReleaseEngine() override {}
    void* GetLISPEngine() const override { return nullptr; }
    // Notes the call and its surroundings before it may throw, so a failing evaluation can be
    // checked too. The flag is written as 1 or 0, which gives texts such as "(+ 1 2) 1".
    bool Evaluate(const CKrString& text, OdResBufPtr& result, bool wanted) override
    {
        seen << QStringLiteral("%1 %2").arg(text).arg(wanted);
        const CKrExecutionContext* active = CKrExecutionContext::GetActiveKrExecutionContext();
        kindInside = active ? active->GetKind() : -1;
        tokensInside = context ? context->GetTokenCount() : -1;
        if (fail)
            throw OdError(eInvalidInput);
        result = value;
        // False tells the caller that there is no interpreter, which leads to the message that
        // evaluation is not available.
        return evaluates;
    }
    QStringList seen;
    OdResBufPtr value;
    bool evaluates = true, fail = false;
    int kindInside = -1, tokensInside = -1;
    CKrCommandContext* context = nullptr;
};

// A document with a drawing, a command context and that LISP kernel.
class CmdProcLispDocument : public CKrDocumentStub
{
public:
    explicit CmdProcLispDocument(OdDbDatabasePtr database) : m_database(std::move(database))
    {
        // The kernel keeps the address of this document's own context to count tokens during an
        // evaluation, so the object must stay where it was made.
        kernel.context = &context;
    }
    OdDbDatabasePtr GetDatabase() const override { return m_database; }
    CKrCommandContext* GetCommandContext() const override { return &context; }
    CKrLISPKernel* GetLISPKernel() const override { return &kernel; }
    CKrCommandsHistory* GetCommandsHistory() const override { return &history; }
    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
    mutable CmdProcLispKernel kernel;
    mutable CKrCommandsHistory history;

private:
    OdDbDatabasePtr m_database;
};
} // namespace

// The kernel's answer is set for each row, so the table tests the handling around it: whether the
// value is asked for, what becomes of it, and whether the token stack, the active context and the
// history record are restored after an error too.
TEST_CASE_FIXTURE(RoutingFixture, "a LISP expression goes to the document's LISP kernel in an execution context of its own")
{
    // It borrows the fixture's drawing because a document without one would hand the text back at
    // the gate and the kernel would not be reached.
    CmdProcLispDocument lisp(document->GetDatabase());
    REQUIRE(lisp.GetDatabase());
    CmdProcOutput output;
    services().AddOutputListener(&output);
    CKrExpressionParserData wantedData;
    wantedData.SetLispResultWanted(true);

    struct Row
    {
        const char* name;
        bool commandWaits;    // a command's token lies below the expression
        // Counts only with a command waiting below: in the first row the input asks for the value,
        // yet the kernel is told 0 since nobody could receive it.
        bool resultWanted;    // the input asks for the value
        int value;            // what the kernel answers (0: nothing)
        bool evaluates, fails;
        const char* seen;
        int result;
    };
    const Row rows[] = {
        {"top level: the value is dropped", false, true, kRtReal, true, false, "(+ 1 2) 0", kRtNone},
        {"a waiting command not asking", true, false, kRtReal, true, false, "(+ 1 2) 0", kRtNone},
        {"a waiting command asking", true, true, kRtReal, true, false, "(+ 1 2) 1", kRtReal},
        {"nil is nothing", true, true, kRtNil, true, false, "(+ 1 2) 1", kRtNone},
        {"a cancel is nothing", true, true, kRtCancel, true, false, "(+ 1 2) 1", kRtNone},
        {"an error", false, false, 0, true, true, "(+ 1 2) 0", kRtError},
        {"no interpreter", false, false, 0, false, false, "(+ 1 2) 0", kRtNone},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        lisp.kernel.seen.clear();
        // A value of 0 in the table becomes a null pointer, the kernel's way of answering nothing.
        lisp.kernel.value = row.value ? OdResBuf::newRb(row.value) : OdResBufPtr();
        if (row.value == kRtReal)
            lisp.kernel.value->setDouble(3.0);
        lisp.kernel.evaluates = row.evaluates;
        lisp.kernel.fail = row.fails;
        output.messages.clear();
        if (row.commandWaits)
            lisp.context.PushToken(CKrCommandToken(CKrString("CPOUTER")));
        const OdResBufPtr out = cmdProcToken(&lisp, cmdProcText("(+ 1 2)"),
                                             row.resultWanted ? wantedData : CKrExpressionParserData());
        CHECK(cmdProcType(out) == row.result);
        CHECK(lisp.kernel.seen == QStringList({QString::fromLatin1(row.seen)}));
        // It ran in a LISP context above the expression's own token.
        CHECK(lisp.kernel.kindInside == 2);
        // The expression's own token is counted as well: 2 with the waiting CPOUTER, 1 at the top
        // level.
        CHECK(lisp.kernel.tokensInside == (row.commandWaits ? 2 : 1));
        // One less than during the evaluation, in the row that throws as well.
        CHECK(lisp.context.GetTokenCount() == (row.commandWaits ? 1 : 0));
        CHECK(CKrExecutionContext::GetActiveKrExecutionContext() == nullptr);
        // Compares two truth values, so it demands the message when there is no interpreter and
        // forbids it in the other rows, including the one that fails.
        CHECK(output.messages.contains(QStringLiteral("\nLISP evaluation is not available.\n")) == !row.evaluates);
        if (row.commandWaits)
            lisp.context.PopToken();
    }
    // Each evaluation was a record of its own, closed again, also after an
    // error.
    REQUIRE(lisp.history.GetRecords().size() == std::size(rows));
    for (const auto& record : lisp.history.GetRecords())
        CHECK(record->GetText() == QStringLiteral("(+ 1 2)\n"));
    CHECK(lisp.history.GetCurrentRecord() == nullptr);

    // Inside a context that runs within another (an evaluation already
    // nested), nothing is evaluated and the token comes off again.
    lisp.kernel.seen.clear();
    OdResBufPtr nested;
    CmdProcFailingContext outer, inner;
    inner.body = [&] { nested = cmdProcToken(&lisp, cmdProcText("(+ 1 2)")); };
    // Two contexts are needed: the expression is then reached from one context running within
    // another, the state in which evaluation is declined. The rows above ran with none active.
    outer.body = [&] { inner.Start(); };
    outer.Start();
    CHECK(cmdProcType(nested) == kRtNone);
    CHECK(lisp.kernel.seen.isEmpty());
    CHECK(lisp.context.IsEmpty());
    services().RemoveOutputListener(&output);
}

// The expression still holds "REST" when the command's token is processed. The run without a
// playing macro comes first and shows that the rest is otherwise kept.
TEST_CASE_FIXTURE(RoutingFixture, "while the document's action recorder plays a macro, a command drops the rest of "
                                  "its expression")
{
    AddCommand(QStringLiteral("CPPLAYED"), [](OdEdCommandContext*) {});
    struct Recorder : CKrActionRecorderStub
    {
        bool playing = false;
        bool IsPlaying() const override { return playing; }
    };
    struct Document : CmdProcLispDocument
    {
        using CmdProcLispDocument::CmdProcLispDocument;
        mutable Recorder recorder;
        CKrActionRecorder* GetActionRecorder() const override { return &recorder; }
    } bare(document->GetDatabase());
    for (const bool playing : {false, true}) {
        CAPTURE(playing);
        bare.recorder.playing = playing;
        // The token is passed to ProcessToken separately, so this buffer is purely what would come
        // after the command.
        auto expression = std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kRtString, OdString("REST\n")),
                                                                 CKrExpressionParserData());
        CKrCommandParser parser(&bare, expression);
        CHECK(cmdProcType(parser.ProcessToken(cmdProcText("CPPLAYED"))) == kRtNorm);
        // Not playing leaves the buffer in place; playing empties it, although the command itself
        // ends with kRtNorm both times.
        CHECK(bool(expression->GetBuffer()) == !playing);
    }
}

namespace {
// Has no behaviour of its own. The test needs distinct objects whose presence can be looked up by
// address.
class CmdProcTracker : public CKrTracker
{
};

// An in-place editor's tracker that ends its wait with the text of the
// first letter key pressed.
class CmdProcEditorTracker : public CKrNoteEditorTracker
{
public:
    // Returning true takes the event away from the widget, and done ends the wait with what was
    // put in the expression. Events other than key presses pass through untouched.
    bool eventFilter(QObject*, QEvent* event, bool& done, CKrCommandExpression& expression) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        expression.SetBuffer(OdResBuf::newRb(kRtString, OdString(static_cast<QKeyEvent*>(event)->text())));
        done = true;
        return true;
    }
};
} // namespace

// An inner wait is opened from within an outer one and the state is looked at four times: in the
// outer, in the inner, back in the outer, and after both. The editor's wait follows separately.
TEST_CASE_FIXTURE(RoutingFixture, "raw input and the editor's wait: each wait shows only its own trackers, selections may be aborted")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrUserIO* io = document->GetUserIO();
    CKrInputPointManager* points = document->GetInputPointManager();
    CKrSelectionSet* selection = document->GetWorkingSelectionSet();
    REQUIRE(selection);
    // Checked first so that the later true can only come from the waits, and the final false shows
    // that it was put back.
    REQUIRE_FALSE(selection->IsAbortAllowed());
    EventCounter begins(kEvtInteractionBegin), ends(kEvtInteractionEnd);
    CmdProcTracker outerTracker, outerListed, innerTracker, innerListed;
    // Each wait gets one tracker directly and one through a list, because both ways have to be
    // shown and taken off together.
    const CKrTrackerList outerList{&outerListed}, innerList{&innerListed};

    struct Look
    {
        bool outerShown, innerShown, abortable;
        int kind;
    };
    QList<Look> looks;
    // Each flag requires both trackers of a wait, and the kind is -1 when no request is open.
    const auto look = [&] {
        const CKrInputContext* request = io->GetCurrentInputContext();
        looks << Look{points->HasTracker(&outerTracker) && points->HasTracker(&outerListed),
                      points->HasTracker(&innerTracker) && points->HasTracker(&innerListed),
                      selection->IsAbortAllowed(), request ? request->kind : -1};
    };
    OdResBufPtr outerAnswer, innerAnswer;
    // This timer fires in the outer wait's loop. The one posted inside it fires in the inner
    // wait's loop, since GetRawInput blocks there until the point arrives.
    QTimer::singleShot(0, [&] {
        look();
        QTimer::singleShot(0, [&] {
            look();
            SubmitCommandExpression(document, nullptr, OdResBuf::newRb(kRt3dPoint, OdGePoint3d(4, 5, 6)), false);
        });
        io->GetRawInput(false, false, &innerTracker, innerAnswer, &innerList);
        // The inner wait is over, so the outer one's trackers must be back before its own answer
        // is typed.
        look();
        Type(document, QStringLiteral("typed\n"));
    });
    io->GetRawInput(true, false, &outerTracker, outerAnswer, &outerList);
    look();

    REQUIRE(looks.size() == 4);
    CHECK((looks[0].outerShown && !looks[0].innerShown && looks[0].abortable && looks[0].kind == 15));
    CHECK((!looks[1].outerShown && looks[1].innerShown && looks[1].abortable && looks[1].kind == 15));
    CHECK((looks[2].outerShown && !looks[2].innerShown && looks[2].abortable)); // the outer one's back
    // Everything is undone: no trackers, aborting not allowed again, and no request open.
    CHECK((!looks[3].outerShown && !looks[3].innerShown && !looks[3].abortable && looks[3].kind == -1));
    CHECK(cmdProcType(innerAnswer) == kRt3dPoint);
    REQUIRE(cmdProcType(outerAnswer) == kRtString);
    CHECK(QString(outerAnswer->getString()) == QStringLiteral("typed"));
    CHECK(begins.count == 2);
    CHECK(ends.count == 2);
    // The tracker's caller goes on reading: a prompt counts as pending until
    // no command runs any more.
    CHECK(io->IsPending());
    // Fired by hand to report that no command runs any more, which is what clears the pending
    // state.
    io->FireBeginQuiescentState();
    CHECK_FALSE(io->IsPending());

    // The editor's wait: the editor takes the keys and ends it; no request
    // is asked for it, only the list's trackers are shown.
    CmdProcEditorTracker editor;
    CKrCommandExpression edited;
    // Both start with the value that would fail the checks, so a timer that did not run is
    // noticed.
    bool requestInside = true, listShown = false;
    QTimer::singleShot(0, [&] {
        requestInside = io->GetCurrentInputContext() != nullptr;
        listShown = points->HasTracker(&outerListed);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // Sent to the view's widget, where the wait passes it to the editor's filter first; the
        // filter turns the key's text "a" into the result.
        QCoreApplication::sendEvent(document->GetViewWidget(), &key);
    });
    io->WaitForEditorInput(false, false, &editor, edited, &outerList);
    CHECK_FALSE(requestInside);
    CHECK(listShown);
    CHECK_FALSE(points->HasTracker(&outerListed));
    REQUIRE(cmdProcType(edited.GetBuffer()) == kRtString);
    CHECK(QString(edited.GetBuffer()->getString()) == QStringLiteral("a"));
    // Although no request is made for it, the editor's wait raises its own pair of events, the
    // third after the two raw input waits.
    CHECK(begins.count == 3);
    CHECK(ends.count == 3);
}
