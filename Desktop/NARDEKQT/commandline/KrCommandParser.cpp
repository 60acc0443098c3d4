#include "KrCommandParser.h"
#include "KrARXEngine.h"
#include "KrApplication.h"
#include "KrActionRecorder.h"
#include "KrApplications.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCIPRecorders.h"
#include "KrCommandWindow.h"
#include "KrCommandsHistory.h"
#include "KrCustBlockUtils.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrInterfaces.h"
#include "KrLISPKernel.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUserIO.h"
#include "KrUtils.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QKeySequence>
#include <gsl/gsl>

namespace {
QString parserTr(const char* text)
{
    return QCoreApplication::translate("CKrCommandParser", text);
}

OdResBufPtr parserRb(int type)
{
    return OdResBuf::newRb(type);
}

void parserWriteMessage(const QString& text, CKrDocument* document)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(text), document);
}

void parserWriteToCommandWindow(const QString& text, CKrDocument* document)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(CKrString(text), document, false);
}

// Outside the automated-test mode a running script is cancelled.
void parserCancelScripts()
{
    CKrScriptEngine* engine = GetKrScriptEngine();
    if (engine && engine->IsScriptActive() && !CKrTestUtils::IsATFMode())
        engine->StopScripts();
}

// The text cut of trailing blanks, then of trailing line feeds (a blank
// before the last line feed stays).
QString parserTrimmed(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    while (!text.isEmpty() && text.back() == QLatin1Char('\n'))
        text.chop(1);
    return text;
}

// The typed name as it may name the command: without a leading "'" and
// then a leading ".".
QString parserBareName(const QString& text)
{
    QString name = parserTrimmed(text);
    if (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

CHvtWrapper* parserApi(CKrDocument* document)
{
    CKrSystemServices* services = GetKrSystemServices();
    return services && document ? services->GetHvtWrapper(document) : nullptr;
}

// The command a name stands for in the document: the first, group by group,
// of the groups that are not another document's LISP group; null for none.
OdEdCommandPtr parserVisibleCommand(const OdString& name, CKrDocument* document)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack || name.isEmpty())
        return OdEdCommandPtr();
    const QString own = CKrLISPKernel::GetLISPGroupName(document->GetDocumentId());
    for (const OdString& group : stack->groupNames()) {
        const QString text(group);
        if (text.contains(QLatin1String("LISP")) && text != own)
            continue;
        if (OdEdCommandPtr command =
                stack->lookupCmd(name, OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames, group))
            return command;
    }
    return OdEdCommandPtr();
}

// A nested execution context that runs one evaluation: LISP (state 2) or a
// command of an add-in. Input it asks for comes from the context it runs in.
template <class F>
class CKrLISPExecutionContextImpl : public CKrExecutionContext
{
public:
    explicit CKrLISPExecutionContextImpl(F run) : m_run(std::move(run)) {}
    CKrExpressionParser* GetExpressionParser() override { return CKrExpressionParser::GetStaticExpressionParser(); }
    OdResBufPtr Execute() override { return m_run(); }
    int GetKind() const override { return 2; }
    void SetKind(int) override {}
    void GetNextExpression(CKrCommandExpression& out) override
    {
        CKrExecutionContext* outer = GetNextExecutionContext();
        if (!outer)
            if (CKrSystemServices* services = GetKrSystemServices())
                outer = services->GetCommandExecutionContext();
        if (outer && outer != this)
            outer->GetNextExpression(out);
        else
            out.ClearBuffer();
    }

private:
    F m_run;
};

struct ParserStartRecord
{
    OdResBufPtr result;
    bool started = false;
};

// Starts a context for the evaluation unless the active context runs
// inside another one (an evaluation is nested already).
template <class F>
ParserStartRecord parserStartInContext(CKrExecutionContext* parent, F run)
{
    const CKrExecutionContext* active = CKrExecutionContext::GetActiveKrExecutionContext();
    if (active && (active->GetNextExecutionContext() || active->GetParentExecutionContext()))
        return {};
    CKrLISPExecutionContextImpl<F> context(std::move(run));
    ParserStartRecord record;
    record.result = context.Start(parent);
    record.started = true;
    return record;
}

// The call of its own C: function that a command LISP defined makes when
// it runs: the command's name was shown as it was given, the call is not.
bool parserIsOwnLispCall(const CKrCommandToken& token, const CKrCommandContext* context, CKrDocument* document)
{
    const CKrCommandToken* running = context && document ? context->GetTopToken() : nullptr;
    if (!running || !running->GetCommand())
        return false;
    const OdEdCommandPtr& command = running->GetCommand();
    if (QString(command->groupName()) != QString(CKrLISPKernel::GetLISPGroupName(document->GetDocumentId())))
        return false;
    const QString call = QStringLiteral("(C:") + QString(command->globalName()) + QLatin1Char(')');
    return parserTrimmed(token.GetToken()).compare(call, Qt::CaseInsensitive) == 0;
}
} // namespace

// Pops the token it pushed on every path.
struct ParserTokenScope
{
    CKrCommandContext* context;
    bool pushed = false;
    ParserTokenScope(CKrCommandContext* c, const CKrCommandToken& token) : context(c)
    {
        if (context) {
            context->PushToken(token);
            pushed = true;
        }
    }
    void pop()
    {
        if (pushed)
            context->PopToken();
        pushed = false;
    }
    ~ParserTokenScope() { pop(); }
};

CKrCommandParser::CKrCommandParser(CKrDocument* document, const CKrCommandExpressionPtr& expression)
    : CKrExpressionParser(document, expression)
{
}

CKrDocument* CKrCommandParser::Document() const
{
    return GetDocument();
}

CKrCommandWindow* CKrCommandParser::CommandWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetCommandWindow() : nullptr;
}

void CKrCommandParser::EchoText(const CKrString& text)
{
    // Nothing of a secret entry is echoed (the echo lands in the session's
    // history file too).
    if (IsCommandOutputSuppressed() || IsCommandNamesSuppressed() || GetParserData().IsSecret())
        return;
    CKrDocument* document = Document();
    const QString shown = parserTrimmed(text);
    CKrCommandWindow* window = CommandWindow();
    // Without a document the window's own line (no drawing is open) shows
    // what was typed.
    if (!shown.isEmpty() && window && (document || !window->GetDocument()) && window->HasPendingInput(document)) {
        // The typed text stands on the command line already: its line ends.
        parserWriteToCommandWindow(QStringLiteral("\n"), document);
        return;
    }
    parserWriteToCommandWindow(shown + QLatin1Char('\n'), document);
}

OdResBufPtr CKrCommandParser::ProcessToken(const OdResBufPtr& in)
{
    CKrDocument* document = Document();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    // A cancel at the top level ends repeat mode.
    if (context && context->IsEmpty() && in && in->restype() == kRtCancel)
        context->EndRepeatMode();
    if (!in || in->restype() != kRtString)
        return in;
    // The typed input becomes the line's committed text: the document's
    // line, or the window's own while no drawing is open.
    if (CKrCommandWindow* window = CommandWindow())
        if (document || !window->GetDocument())
            window->CommitInput(document);

    CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    const bool pending = io && io->IsPending();
    // A literal entry answers a prompt as it was typed.
    if (pending && GetParserData().IsLiteral()) {
        return in;
    }

    QString text = parserTrimmed(in->getString());
    if (text.compare(QLatin1String("^C"), Qt::CaseInsensitive) == 0)
        return parserRb(kRtCancel);
    if (text == QLatin1String("\\"))
        return parserRb(kRtNone);

    if (text.isEmpty() && context && !pending) {
        CKrCommandsHistory* history = document->GetCommandsHistory();
        text = history ? QString(history->GetLastCommand(false)) : QString();
        if (text.isEmpty())
            text = QStringLiteral("_HELP");
    }
    if (document && !document->GetDatabase() && text != QLatin1String("._DOCINIT"))
        return in;

    const CKrCommandToken token{CKrString(text), this};
    if (pending) {
        // A prompt waits: plain text answers it; a transparent command or a
        // LISP expression runs (a text request takes LISP as its text).
        if (!token.IsQuoted() && !(token.IsLISP() && !token.GetCommand() && !GetIgnoreLISP())) {
            return in;
        }
        // A command that must not restart itself while it waits gets the text.
        const CKrCommandToken* running = context ? context->GetTopToken() : nullptr;
        const OdEdCommandPtr& command = token.GetCommand();
        if (command && (command->flags() & kNoSelfRestart) && running && running->GetCommand().get() == command.get() &&
            (running->GetCommand()->flags() & kNoSelfRestart))
            return in;
    }
    if (context && context->GetTokenCount() > kMaxDepth) {
        parserWriteMessage(parserTr("Exceeded maximum command stack depth '%1' was not executed.").arg(text), document);
        return parserRb(kRtError);
    }
    const OdResBufPtr out = token.IsLISP() ? EvaluateLISP(token) : RunCommand(token, text);
    PostDeferredExpression();
    return out;
}

void CKrCommandParser::PostDeferredExpression()
{
    CKrDocument* document = Document();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    CKrApplication* app = GetKrApplication();
    if (!context || !context->IsEmpty() || !app || app->GetDeferredQueue().isEmpty())
        return;
    // No command runs any more: the application's next deferred expression
    // goes to the document. Marked deferred, it waits in the document's queue
    // for the loop that runs this token, never inside it.
    CKrApplication::DeferredEntry entry = app->GetDeferredQueue().takeFirst();
    if (!entry.second)
        return;
    entry.first.SetDeferred(true);
    if (CKrSystemServices* services = GetKrSystemServices())
        services->SendStringToExecute(document, &entry.first, entry.second);
}

void CKrCommandParser::RememberToken(const CKrCommandToken& token)
{
    // A secret entry is never remembered.
    CKrDocument* document = Document();
    CKrCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    if (history && !GetParserData().IsSecret())
        history->AddCommand(token);
}

void CKrCommandParser::DropRest()
{
    if (const CKrCommandExpressionPtr& expression = GetExpression())
        expression->ClearBuffer();
}

OdResBufPtr CKrCommandParser::EvaluateLISP(const CKrCommandToken& token)
{
    CKrDocument* document = Document();
    if (!document) {
        // Each drawing has its LISP: without one nothing is evaluated.
        EchoText(token.GetToken());
        ShowIdlePrompt(nullptr);
        return parserRb(kRtError);
    }
    CKrCommandContext* context = document->GetCommandContext();
    const bool ownCall = parserIsOwnLispCall(token, context, document);
    RememberToken(token);
    ParserTokenScope scope(context, token);
    if (!ownCall)
        EchoText(token.GetToken());
    // The evaluation runs in an execution context of its own, inside the one
    // that runs this token; only one evaluation runs at a time.
    const CKrExpressionParserData data = GetParserData();
    const ParserStartRecord start = parserStartInContext(CKrExecutionContext::GetActiveKrExecutionContext(),
                                                         [&] { return EvaluateLISPToken(token, data, scope); });
    if (!start.started) {
        scope.pop();
        return parserRb(kRtNone);
    }
    return start.result ? start.result : parserRb(kRtNone);
}

OdResBufPtr CKrCommandParser::EvaluateLISPToken(const CKrCommandToken& token, const CKrExpressionParserData& data,
                                                ParserTokenScope& scope)
{
    CKrDocument* document = Document();
    if (!document)
        return parserRb(kRtError);
    CKrCommandContext* context = document->GetCommandContext();
    // A command that LISP defined runs as its C: function.
    QString text = token.GetToken();
    if (const OdEdCommandPtr& command = token.GetCommand())
        text = QStringLiteral("(C:") + QString(command->globalName()) + QStringLiteral(")\n");
    OdEditorPtr editor = odedEditor();
    if (editor)
        editor->fire_lispWillStart(context, OdString(text));
    // Only a prompt that waits takes the value, and only when the input asks
    // for it.
    const bool wanted = data.IsLispResultWanted() && context && context->GetTokenCount() > 1;
    OdResBufPtr result = parserRb(kRtNone);
    CKrExecutionContext* running = CKrExecutionContext::GetActiveKrExecutionContext();
    if (running)
        running->SetKind(2);
    if (CKrLISPKernel* kernel = document->GetLISPKernel()) {
        // The expression is a record of its own while it runs (none for a
        // secret entry).
        CKrCommandsHistory* history = data.IsSecret() ? nullptr : document->GetCommandsHistory();
        if (history)
            history->BeginUnknownCommandRecord(CKrString(parserTrimmed(text)));
        const auto closeRecord = gsl::finally([&] {
            if (history)
                history->EndCommandRecord();
        });
        try {
            OdResBufPtr value;
            if (!kernel->Evaluate(CKrString(text), value, wanted))
                parserWriteMessage(parserTr("LISP evaluation is not available."), document);
            else if (value && (wanted || value->restype() == kRtCancel))
                result = value; // a cancel also when no value is wanted
        } catch (const OdError&) {
            result = parserRb(kRtError);
        }
    }
    if (result->restype() == kRtCancel || result->restype() == kRtNil) {
        result = parserRb(kRtNone);
        if (editor)
            editor->fire_lispCancelled(context);
    }
    if (running)
        running->SetKind(0);
    if (editor)
        editor->fire_lispEnded(context);
    scope.pop();
    // The prompt that waits is shown again below the evaluation's output;
    // at the top level the idle prompt comes back.
    const CKrExpressionParser* current = GetStaticExpressionParser();
    CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    const CKrInputContext* request = io ? io->GetCurrentInputContext() : nullptr;
    if ((!current || !current->IsCommandOutputSuppressed()) && context && !context->IsEmpty() && request &&
        !request->prompt.isEmpty())
        parserWriteToCommandWindow(request->prompt, document);
    ShowIdlePrompt(document);
    return result;
}

void CKrCommandParser::ShowIdlePrompt(CKrDocument* document)
{
    const CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    CKrCommandWindow* window = CommandWindow();
    // Without a document the command typed on the window's own line (no
    // drawing is open) has ended.
    if ((!document || (context && context->IsEmpty())) && window && window->GetDocument() == document &&
        !IsCommandOutputSuppressed())
        window->ShowIdlePrompt();
}

bool CKrCommandParser::IsRefused(const OdEdCommand& command, CKrDocument* document, CKrCommandContext* context)
{
    // A transparent command inside a running command is not checked against
    // the editing states: the command it interrupts was.
    const bool topLevel = !context || context->IsEmpty() || context->IsLISPActive();
    const QString name = command.localName();
    QString refusal;
    if (topLevel && document && (command.flags() & kRefusedInRefEdit) && document->IsInReferenceEditing()) {
        CKrSystemServices* services = GetKrSystemServices();
        const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        const OdString key("REFEDITNAME");
        const bool pattern = host && host->HasVariable(key) &&
                             host->GetVariable(key)->getString().compare(QLatin1String("EDITPATTERN"),
                                                                         Qt::CaseInsensitive) == 0;
        refusal = pattern ? parserTr("%1 command not allowed during pattern editing.\n").arg(name)
                          : parserTr("%1 command not allowed during reference editing.\n").arg(name);
    } else if (topLevel && (command.flags() & kRefusedInBlockEditor) && CKrCustBlockUtils::Get() &&
               CKrCustBlockUtils::Get()->IsInBlockEditor(document)) {
        refusal = parserTr("%1 command not allowed during block editing.\n").arg(name);
    }
    if (refusal.isEmpty())
        return false;
    parserWriteMessage(refusal, document);
    DropRest();
    return true;
}

OdResBufPtr CKrCommandParser::RunCommand(const CKrCommandToken& token, const QString& text)
{
    CKrDocument* document = Document();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    const OdEdCommandPtr command = token.GetCommand();
    if (command && IsRefused(*command, document, context))
        return OdResBufPtr();

    RememberToken(token);
    ParserTokenScope scope(context, token);
    if (command && (command->flags() & kSuppressOutput)) {
        SuppressCommandNames();
        SuppressSystemOutput();
        SetCommandOutputSuppressed(true);
    }
    if (command && (command->flags() & kNameNotEchoed))
        SuppressCommandNames();
    EchoText(token.GetToken());
    // An alias or a prefixed name shows the real command on a line of its own.
    if (command && !token.IsSetVarCommand() && !IsCommandNamesSuppressed() && !GetParserData().IsSecret()) {
        const QString bare = parserBareName(text);
        if (bare.compare(command->localName(), Qt::CaseInsensitive) != 0 &&
            bare.compare(command->globalName(), Qt::CaseInsensitive) != 0 &&
            bare.compare(QLatin1Char('_') + command->globalName(), Qt::CaseInsensitive) != 0)
            parserWriteToCommandWindow(QString(command->localName()) + QLatin1Char('\n'), document);
    }

    // Without a document only a command that needs none runs.
    if (!document && !(command && (command->flags() & kRunsWithoutDocument))) {
        ShowIdlePrompt(nullptr);
        return OdResBufPtr();
    }
    // A command that cannot run transparently is refused; the command it
    // would interrupt goes on waiting, and its prompt is asked again below.
    const bool refused = command && token.IsQuoted() && !(command->flags() & OdEdCommand::kTransparent) && context &&
                         context->GetTokenCount() > 1;
    OdResBufPtr out;
    CKrARXEngine* engine = GetKrARXEngine();
    if (refused) {
        if (CKrUserIO* io = document ? document->GetUserIO() : nullptr)
            io->Write(CKrUtils::quoteString(
                CKrString(parserTr("Command cannot be activated while another command is active")), true));
        scope.pop();
        out = parserRb(kRtNone);
    } else if (token.IsKrARX() && engine && !engine->IsActive()) {
        // An add-in's command runs in an execution context of its own, unless
        // add-in code runs already; nothing runs while an evaluation is nested.
        const ParserStartRecord start = parserStartInContext(
            CKrExecutionContext::GetActiveKrExecutionContext(), [&] { return ExecuteCommandToken(token, scope, true); });
        if (!start.started) {
            scope.pop();
            out = parserRb(kRtNone);
        } else {
            out = start.result ? start.result : parserRb(kRtNone);
        }
    } else {
        out = ExecuteCommandToken(token, scope, false);
    }
    // No command runs any more (a name nobody knew, a command that ended):
    // the idle prompt comes back at once.
    if (!command || QString(command->globalName()) != QLatin1String("_SETACTIVEDOCUMENT"))
        ShowIdlePrompt(document);

    if (!refused && context && context->IsRepeatActive() && (!command || !(command->flags() & kNoRepeat)))
        QueueRepeat(*context, command);
    if (token.IsQuoted() && context) {
        if (!context->IsEmpty()) {
            // A transparent command never answers the prompt it interrupted.
            if (!command || !(command->flags() & kSuppressOutput))
                parserWriteMessage(parserTr("Resuming %1 command.").arg(context->GetCommandName()), document);
            out = OdResBufPtr();
        }
    }
    const bool cancelled = refused || (out && out->restype() == kRtCancel);
    if (context && command && !cancelled &&
        QString(command->globalName()).compare(QLatin1String("_REPEAT"), Qt::CaseInsensitive) == 0)
        context->SetRepeatActive(true);
    // A document's initialising command that was not cancelled loads its
    // start-up add-ins and the start-up script.
    if (command && (OdUInt32(command->flags()) & kKrCommandLoadsStartupApplications) && !cancelled && document) {
        if (CKrSystemServices* services = GetKrSystemServices()) {
            try {
                services->GetApplications().LoadDocumentStartupApplications(document);
            } catch (const OdError&) {
                // Services without an add-in manager.
            }
        }
    }
    // Something still runs (the command a transparent one interrupted, the
    // LISP expression that called this one): the prompt that waits is
    // shown again, or the command's last line ends, so that what follows
    // starts a line of its own. At the top level the idle prompt came back
    // above.
    if (document && context && !context->IsEmpty() && !IsCommandOutputSuppressed() &&
        (!command || QString(command->globalName()) != QLatin1String("_SETACTIVEDOCUMENT"))) {
        // Under a LISP expression the prompt comes back when it ends.
        const CKrCommandToken* top = context->GetTopToken();
        CKrUserIO* io = top && !top->IsLISP() ? document->GetUserIO() : nullptr;
        const CKrInputContext* request = io ? io->GetCurrentInputContext() : nullptr;
        const QString prompt = request ? QString(request->prompt) : QString();
        parserWriteToCommandWindow(QString(prompt).trimmed().isEmpty() ? QStringLiteral("\n") : prompt, document);
    }
    return out;
}

void CKrCommandParser::QueueRepeat(CKrCommandContext& context, const OdEdCommandPtr& command)
{
    const OdResBufPtr held = context.GetRepeatExpression();
    if (!held && (!command || (command->flags() & kRunsWithoutDocument))) {
        context.EndRepeatMode();
        return;
    }
    OdResBufPtr item;
    if (held) {
        // A copy of the whole held chain.
        OdResBufPtr last;
        for (OdResBufPtr rb = held; rb; rb = rb->next()) {
            OdResBufPtr copy = OdResBuf::newRb(rb->restype());
            copy->setValue(rb->value());
            if (!item)
                item = copy;
            else
                last->setNext(copy);
            last = copy;
        }
        // The held chain is what a menu macro ("*^C") repeats: it is read
        // as a macro, whatever input ran the command that ended, and runs
        // next in the document once this input has been handled.
        if (CKrSystemServices* services = GetKrSystemServices()) {
            CKrExpressionParserData data;
            data.SetDeferred(true);
            services->SendStringToExecute(Document(), &data, item);
        }
        return;
    }
    item = OdResBuf::newRb(kDxfText, OdString(QString(command->globalName()) + QLatin1Char('\n')));
    const CKrCommandExpressionPtr& expression = GetExpression();
    if (!expression)
        return;
    if (const OdResBufPtr& buffer = expression->GetBuffer())
        buffer->setNext(item); // what followed the first element is dropped
    else
        expression->SetBuffer(item);
}

OdResBufPtr CKrCommandParser::ExecuteCommandToken(const CKrCommandToken& token, ParserTokenScope& scope,
                                                  bool inOwnContext)
{
    CKrDocument* document = Document();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    OdEdCommandPtr command = token.GetCommand();
    // The commands of another document's LISP are not visible here: the
    // name stands for this document's own command of that name, or for one
    // that no document's LISP defined (each drawing that loads a file
    // defines its commands in its own group).
    if (command && document && QString(command->groupName()).contains(QLatin1String("LISP")) &&
        QString(command->groupName()) != CKrLISPKernel::GetLISPGroupName(document->GetDocumentId()))
        command = parserVisibleCommand(OdString(token.GetCommandName()), document);

    CHvtWrapper* api = parserApi(document);
    if (command && api)
        api->NotifyTextEvent(kApiCommandStarts, CKrString(command->globalName()));

    const bool secret = GetParserData().IsSecret();
    // The execution context that runs the command is in state 1 meanwhile.
    CKrExecutionContext* running = CKrExecutionContext::GetActiveKrExecutionContext();
    const int savedState = running ? running->GetKind() : 0;
    if (running)
        running->SetKind(1);
    OdResBufPtr out;
    {
        // The state is restored and the token popped on every path.
        const auto restore = gsl::finally([&] {
            if (running)
                running->SetKind(savedState);
        });
        try {
            OdEdCommandStackPtr stack = odedRegCmds();
            if (!command) {
                command = odedFireUnknownCommand(stack.get(), OdString(token.GetCommandName()), context);
                if (!command)
                    parserCancelScripts();
            }
            // A secret entry leaves no command record: its text and the
            // answers given to it are never written anywhere.
            CKrCommandsHistory* history = document && !secret ? document->GetCommandsHistory() : nullptr;
            if (!command) {
                const QString help = QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText);
                if (history) {
                    history->BeginUnknownCommandRecord(token.GetCommandName());
                    history->EndCommandRecord();
                }
                if (secret) {
                    // A secret entry's text is never shown, and what follows
                    // it is not run as commands either.
                    parserWriteMessage(
                        parserTr("Unrecognized command.") + QLatin1Char(' ') + parserTr("Press %1 for help.").arg(help),
                        document);
                    DropRest();
                    out = parserRb(kRtError);
                } else {
                    parserWriteMessage(parserTr("Unrecognized command") + QLatin1Char(' ') + token.GetCommandName() +
                                           QStringLiteral(". ") + parserTr("Press %1 for help.").arg(help),
                                       document);
                    out = parserRb(kRtNorm);
                    // Repeating a name that is no command would run it
                    // again and again, never waiting for anything.
                    if (context)
                        context->EndRepeatMode();
                    // The items after the name in a list that a program
                    // posted (LISP's command, the C interface's command
                    // list) are its command's answers: without the command
                    // the list ends, they are not run as commands.
                    if (GetParserData().IsCommandList())
                        DropRest();
                }
            } else {
                // A command run in a context of its own is not interrupted.
                const bool flagged = document && !inOwnContext;
                if (flagged)
                    document->PushModelessFlag((command->flags() & kInterruptible) != 0);
                const auto popFlag = gsl::finally([&] {
                    if (flagged)
                        document->PopModelessFlag();
                });
                if (history)
                    history->BeginCommandRecord(CKrString(command->localName()), CKrString(command->globalName()),
                                                command->flags());
                // The record closes however the command ends.
                const auto closeRecord = gsl::finally([&] {
                    if (history)
                        history->EndCommandRecord();
                });
                if (context)
                    context->MarkTopTokenStarted();
                stack->executeCommand(command.get(), context);
                out = parserRb(kRtNorm);
            }
        } catch (const OdEdCancel&) {
            out = parserRb(kRtCancel);
            if (context)
                context->EndRepeatMode();
        } catch (const OdError& error) {
            // The usage data hears of the error (any but a cancel).
            if (CKrCIPExceptionRecorder* recorder = command ? GetExceptionRecorder() : nullptr)
                recorder->RecordException(CKrString(command->globalName()), CKrString(error.description()));
            out = parserRb(kRtError);
            if (context)
                context->EndRepeatMode();
            parserCancelScripts();
        }
    }
    // The answers a failed command of a secret entry left are not run as
    // commands.
    if (secret && out->restype() != kRtNorm)
        DropRest();
    // While the document's action recorder plays a macro the rest of the
    // expression is dropped: the macro gives the next input itself.
    if (const CKrActionRecorder* recorder = document ? document->GetActionRecorder() : nullptr;
        recorder && recorder->IsPlaying())
        DropRest();
    if (api) {
        const int type = out->restype();
        api->NotifyShortEvent(kApiCommandEnded,
                              type == kRtNone || type == kRtNorm ? kRtNone : type == kRtCancel ? kRtCancel : kRtError);
    }
    // A command run from LISP, a script or an add-in counts for the usage
    // data as started by a program.
    if (document && command) {
        CKrScriptEngine* engine = GetKrScriptEngine();
        if ((context && context->IsLISPActive()) || (engine && engine->IsScriptActive()) || token.IsKrARX())
            GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kAPI,
                                                    CKrString(command->globalName()));
    }
    if (context)
        context->SetStateValue(0);
    scope.pop();
    return out;
}
