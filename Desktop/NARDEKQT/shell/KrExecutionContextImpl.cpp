#include "KrExecutionContextImpl.h"
#include "KrApplicationImpl.h"
#include "KrCommandToken.h"
#include "KrCommandParser.h"
#include "KrDocumentManager.h"
#include "KrInterfaces.h"
#include "KrMacroParser.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include <memory>

namespace {
CKrDocument* activeDocument(CKrSystemServices* services)
{
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}
} // namespace

bool GetAndProcess(QList<CKrCommandExpressionPtr>& list, CKrCommandExpression& out, bool takeFront,
                   bool useScriptSettings, CKrSystemServices* services, bool* paused)
{
    if (paused)
        *paused = false;
    if (list.isEmpty())
        return false;
    if (!services)
        services = GetKrSystemServices();
    const CKrCommandExpressionPtr entry = takeFront ? list.first() : list.last();

    CKrDocument* document = entry->GetDocOverride();
    if (document && services && !services->GetDocumentManager().IsOpenDocument(document))
        document = nullptr; // the document has gone: the input goes to the active one
    if (!document)
        document = activeDocument(services);
    auto* own = dynamic_cast<CKrDocument*>(document);
    if (!entry->IsPromptInput() && own && own->GetUserIO()->IsWaiting())
        return false;

    // Removes empty entries from the same end, up to the processed one.
    struct CleanUp
    {
        QList<CKrCommandExpressionPtr>& list;
        const CKrCommandExpressionPtr& entry;
        bool front;
        ~CleanUp()
        {
            while (!list.isEmpty()) {
                const CKrCommandExpressionPtr end = front ? list.first() : list.last();
                if (!end->IsEmpty())
                    break;
                if (front)
                    list.removeFirst();
                else
                    list.removeLast();
                if (end == entry)
                    return;
            }
            // Input queued while it ran (a deferred expression handed on)
            // stands behind it: the spent entry goes all the same.
            if (entry->IsEmpty())
                list.removeOne(entry);
        }
    } cleanUp{list, entry, takeFront};

    std::unique_ptr<CKrCommandParser> parser;
    if (entry->GetParserData().IsCommandLineText())
        parser = std::make_unique<CKrCommandParser>(document, entry);
    else
        parser = std::make_unique<CKrMacroParser>(document, entry);
    const bool ignoreQuotes = parser->GetIgnoreDoubleQuotes();
    const bool ignoreBlanks = parser->GetIgnoreWhiteSpace();
    CKrExpressionParser* previous = CKrExpressionParser::GetStaticExpressionParser();
    if (useScriptSettings && previous) {
        parser->SetIgnoreDoubleQuotes(previous->GetIgnoreDoubleQuotes());
        parser->SetIgnoreWhiteSpace(previous->GetIgnoreWhiteSpace());
    }
    // A request whose answer keeps its blanks reads to the line end.
    if (document && document->GetUserIO() && document->GetUserIO()->KeepsBlanks())
        parser->SetIgnoreWhiteSpace(true);
    // A text request's answer is text: LISP typed for it is not evaluated.
    if (document && document->GetUserIO() && document->GetUserIO()->IgnoresLISP())
        parser->SetIgnoreLISP(true);

    const OdResBufPtr token = parser->GetToken();
    if (!token) {
        parser->SetIgnoreDoubleQuotes(ignoreQuotes);
        parser->SetIgnoreWhiteSpace(ignoreBlanks);
        return false;
    }

    CKrScriptEngine* engine = GetKrScriptEngine();
    const bool scriptWasActive = engine && engine->IsScriptActive();
    if (useScriptSettings && engine)
        engine->SetScriptActive(true);
    // Restores the static parser, the settings and the script flag on every path.
    struct Restore
    {
        CKrExpressionParser* previous;
        CKrCommandParser* parser;
        bool quotes, blanks, script, useScript;
        CKrScriptEngine* engine;
        ~Restore()
        {
            CKrExpressionParser::SetStaticExpressionParser(previous);
            parser->SetIgnoreDoubleQuotes(quotes);
            parser->SetIgnoreWhiteSpace(blanks);
            if (useScript && engine && GetKrScriptEngine() == engine)
                engine->SetScriptActive(script);
        }
    } restore{previous, parser.get(), ignoreQuotes, ignoreBlanks, scriptWasActive, useScriptSettings, engine};
    // A macro's pause (a lone backslash: LISP's pause in a command call, a
    // menu's "\\") hands the rest of its entry to the user first.
    if (paused && !entry->GetParserData().IsCommandLineText() && token->restype() == kRtString)
        *paused = QString(token->getString()) == QLatin1String("\\");
    CKrExpressionParser::SetStaticExpressionParser(parser.get());
    const OdResBufPtr result = parser->ProcessToken(token);
    out.SetBuffer(result);
    out.SetParserData(parser->GetParserData());
    return true;
}

CKrSystemServices* CKrExecutionContextImpl::Services() const
{
    return m_services ? m_services : GetKrSystemServices();
}

CKrExpressionParser* CKrExecutionContextImpl::GetExpressionParser()
{
    return CKrExpressionParser::GetStaticExpressionParser();
}

void CKrExecutionContextImpl::GetNextExpression(CKrCommandExpression& out)
{
    CKrSystemServices* services = Services();
    out.ClearBuffer();
    while (out.IsEmpty()) {
        CKrDocument* active = activeDocument(services);
        // Keeps the active document alive for the step.
        const std::shared_ptr<CKrDocument> hold =
            services ? services->GetDocumentManager().GetDocumentRef(active) : nullptr;

        if (active && !active->GetUserIO()->IsWaiting() && GetNextExecutionContext()) {
            bool nested = false;
            for (const CKrCommandExpressionPtr& e : active->GetInputList1())
                nested = nested || (!e->IsEmpty() && e->GetParserData().IsNestedInput());
            if (!nested)
                GetNextExecutionContext()->Resume();
        }

        QList<CKrCommandExpressionPtr>* first = nullptr;
        if (active)
            first = &active->GetInputList1();
        else if (services && services->GetApplication())
            first = &services->GetApplication()->GetExpressionList();
        bool paused = false;
        if (first && GetAndProcess(*first, out, false, false, services, &paused)) {
            if (out.IsEmpty())
                continue;
            if (out.GetBuffer()->restype() != kRtNone)
                return;
            out.ClearBuffer();
            // A token that answered nothing (a LISP expression typed at a
            // prompt) leaves the rest of its entry next: it answers before
            // anything queued later. A pause and an entry used up fall
            // through to the next source: after a pause the prompt waits for
            // the user.
            if (!paused && !first->isEmpty() && !first->last()->IsEmpty())
                continue;
        }

        if (CKrScriptEngine* engine = GetKrScriptEngine()) {
            QList<CKrCommandExpressionPtr>& scripts = engine->GetQueue();
            const bool hadScripts = !scripts.isEmpty();
            const bool processed = GetAndProcess(scripts, out, false, true, services);
            if (hadScripts && scripts.isEmpty()) {
                // The script's last line may have answered a prompt of a
                // command that one of its lines started: that command is
                // still the script's until it ends (its line's processing
                // then sets the flag back), so nobody is asked meanwhile.
                const bool commandOfScriptRuns = engine->IsScriptActive();
                engine->StopScripts();
                if (commandOfScriptRuns)
                    engine->SetScriptActive(true);
            }
            if (processed) {
                if (!out.IsEmpty())
                    return;
                continue;
            }
        }

        if (!active)
            return;
        if (GetAndProcess(active->GetInputList2(), out, true, false, services)) {
            if (!out.IsEmpty())
                return;
            continue;
        }
        return;
    }
}

OdResBufPtr CKrCommandExecutionContextImpl::Execute()
{
    CKrSystemServices* services = Services();
    OdResBufPtr result = OdResBuf::newRb(kRtNone);
    CKrDocument* active = activeDocument(services);
    const std::shared_ptr<CKrDocument> hold =
        services ? services->GetDocumentManager().GetDocumentRef(active) : nullptr;
    int limit = 0;
    if (active) {
        if (active->GetCommandContext()->IsQuiescent())
            active->GetUserIO()->FireEndQuiescentState();
        else
            limit = active->GetInputList1().size();
    }
    CKrCommandExpression next;
    for (;;) {
        GetNextExpression(next);
        if (next.IsEmpty())
            break;
        result = next.GetBuffer();
        SetOutput(result);
        const int type = result->restype();
        if (GetNextExecutionContext() && (type == kRtCancel || type == kRtError)) {
            if (active)
                for (const CKrCommandExpressionPtr& e : active->GetInputList1())
                    if (e->IsContinuousCommand()) {
                        e->ClearBuffer();
                        break;
                    }
            GetNextExecutionContext()->Resume();
        }
        // A cancel inside input that an inner context handed over (the
        // arguments of LISP's command call) cancels that caller too: what is
        // left of its input goes, so that it neither runs at the command
        // prompt (an empty answer there would repeat the last command) nor
        // hides the cancel from the caller.
        if (type == kRtCancel && active)
            for (const CKrCommandExpressionPtr& e : active->GetInputList1())
                if (e->IsResumed())
                    e->ClearBuffer();
        if (active && active->GetInputList1().size() < limit)
            break;
    }
    // The document may have closed meanwhile: only a live one is told.
    if (active && active->IsOpen() && services && services->GetDocumentManager().IsOpenDocument(active) &&
        active->GetCommandContext()->IsQuiescent())
        active->GetUserIO()->FireBeginQuiescentState();
    return result;
}
