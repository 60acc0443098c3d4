#include "KrCommandParser.h"
#include "KrDocumentManager.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUserIO.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QKeySequence>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("CKrCommandParser", text);
}

OdResBufPtr rb(int type)
{
    return OdResBuf::newRb(type);
}

void writeMessage(const QString& text, CKrDocument* document)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(text), document);
}

void stopRunningScripts()
{
    CKrScriptEngine* engine = GetKrScriptEngine();
    if (engine && engine->IsScriptActive() && !CKrTestUtils::IsATFMode())
        engine->StopScripts();
}

// Pops the token it pushed on every path.
struct TokenScope
{
    CKrCommandContext* context;
    bool pushed = false;
    TokenScope(CKrCommandContext* c, const CKrCommandToken& token) : context(c)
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
    ~TokenScope() { pop(); }
};
} // namespace

CKrCommandParser::CKrCommandParser(CKrDocument* document, const CKrCommandExpressionPtr& expression)
    : CKrExpressionParser(document, expression)
{
}

CKrDocument* CKrCommandParser::Document() const
{
    return GetDocument();
}

void CKrCommandParser::Echo(const CKrString& text)
{
    if (IsCommandOutputSuppressed())
        return;
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(CKrString(text + QLatin1Char('\n')), GetDocument(), false);
}

OdResBufPtr CKrCommandParser::ProcessToken(const OdResBufPtr& in)
{
    if (!in || in->restype() != kRtString)
        return in;
    CKrDocument* document = Document();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    CKrUserIO* io = document ? document->GetUserIO() : nullptr;

    QString text = in->getString();
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    while (!text.isEmpty() && text.back() == QLatin1Char('\n'))
        text.chop(1);
    if (text.compare(QLatin1String("^C"), Qt::CaseInsensitive) == 0)
        return rb(kRtCancel);
    if (text == QLatin1String("\\"))
        return rb(kRtNone);

    const bool pending = io && io->IsPending();
    if (text.isEmpty() && context && !pending) {
        text = context->GetLastCommand();
        if (text.isEmpty())
            text = QStringLiteral("_HELP");
    }
    if (document && !document->GetDatabase() && text != QLatin1String("._DOCINIT"))
        return in;

    const CKrCommandToken token{CKrString(text), this};
    // A prompt waits: plain text answers it.
    if (pending && !token.IsQuoted() && !(token.IsLISP() && !token.GetCommand()))
        return in;
    if (context && context->GetTokenCount() > kMaxDepth) {
        writeMessage(tr("Exceeded maximum command stack depth '%1' was not executed.").arg(text), document);
        return rb(kRtError);
    }
    return token.IsLISP() ? EvaluateLISP(token) : RunCommand(token);
}

OdResBufPtr CKrCommandParser::EvaluateLISP(const CKrCommandToken& token)
{
    CKrDocument* document = Document();
    if (!document)
        return rb(kRtError);
    CKrCommandContext* context = document->GetCommandContext();
    TokenScope scope(context, token);
    OdEditorPtr editor = odedEditor();
    if (editor)
        editor->fire_lispWillStart(context, OdString(token.GetToken()));
    // No LISP engine is part of this program: the evaluation yields nothing.
    // TODO(addins): hand the expression to the LISP engine of the document.
    writeMessage(tr("LISP evaluation is not available."), document);
    if (editor)
        editor->fire_lispEnded(context);
    return rb(kRtNone);
}

OdResBufPtr CKrCommandParser::RunCommand(const CKrCommandToken& token)
{
    CKrDocument* document = Document();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    OdEdCommandPtr command = token.GetCommand();
    TokenScope scope(context, token);
    if (command && (command->flags() & kSuppressOutput))
        SetCommandOutputSuppressed(true);
    Echo(token.GetToken());

    OdEdCommandStackPtr stack = odedRegCmds();
    if (!command)
        command = odedFireUnknownCommand(stack.get(), OdString(token.GetCommandName()), context);
    if (!command) {
        stopRunningScripts();
        const QString help = QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText);
        writeMessage(tr("Unrecognized command") + QLatin1Char(' ') + token.GetCommandName() + QStringLiteral(". ") +
                         tr("Press %1 for help.").arg(help),
                     document);
        return rb(kRtNorm);
    }
    if (token.IsQuoted() && !(command->flags() & OdEdCommand::kTransparent) && context &&
        context->GetTokenCount() > 1) {
        if (CKrUserIO* io = document->GetUserIO())
            io->Write(CKrString(tr("Command cannot be activated while another command is active")));
        return rb(kRtNone);
    }

    OdResBufPtr out;
    if (document)
        document->PushModelessFlag((command->flags() & kInterruptible) != 0);
    const int savedState = context ? context->GetStateValue() : 0;
    if (context)
        context->SetStateValue(1);
    try {
        stack->executeCommand(command.get(), context);
        out = rb(kRtNorm);
        if (context && !token.IsQuoted() && !token.IsSetVarCommand())
            context->SetLastCommand(token.GetToken());
    } catch (const OdEdCancel&) {
        out = rb(kRtCancel);
    } catch (const OdError&) {
        out = rb(kRtError);
        stopRunningScripts();
    } catch (...) {
        if (document)
            document->PopModelessFlag();
        if (context)
            context->SetStateValue(savedState);
        throw;
    }
    if (document)
        document->PopModelessFlag();
    if (context)
        context->SetStateValue(0);
    scope.pop();
    if (token.IsQuoted() && context && !context->IsEmpty()) {
        // A transparent command never answers the prompt it interrupted.
        writeMessage(tr("Resuming %1 command.").arg(context->GetCommandName()), document);
        return OdResBufPtr();
    }
    return out;
}
