#include "KrQueueExpression.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrDocumentTransition.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include <QCoreApplication>

namespace {
OdResBufPtr none()
{
    return OdResBuf::newRb(kRtNone);
}

OdResBufPtr orNone(const OdResBufPtr& result)
{
    return result ? result : none();
}

// Hands queued input on: to the prompt that waits for it, to the context
// that runs, or to the command execution.
OdResBufPtr handOn(CKrSystemServices& services, CKrDocument* document, const CKrCommandExpressionPtr& expression,
                   const CKrExpressionParserData& parserData, bool onPause)
{
    CKrDocumentManager& documents = services.GetDocumentManager();
    CKrDocument* active = documents.GetActiveDocument();
    CKrExecutionContext* activeContext = CKrExecutionContext::GetActiveKrExecutionContext();
    CKrExecutionContext* parent = activeContext ? activeContext->GetParentExecutionContext() : nullptr;
    CKrDocument* target = document;
    if (document && document != active)
        expression->SetDocOverride(document);
    if (!onPause && target && documents.IsOpenDocument(target) && target->GetUserIO()->IsWaiting())
        expression->SetPromptInput(true);

    if (active && active->GetUserIO()->IsPending()) {
        const CKrInputContext* request = active->GetUserIO()->GetCurrentInputContext();
        if (request->executionContext == activeContext || !parent) {
            // The waiting prompt takes it.
            CKrCustomEvent event(kEvtQueuedInput, target && documents.IsOpenDocument(target) ? target : active);
            if (QCoreApplication* app = QCoreApplication::instance())
                QCoreApplication::sendEvent(app, &event);
            return none();
        }
        expression->SetResumed(true);
        return orNone(parent->Resume());
    }
    if (parent) {
        expression->SetResumed(true);
        return orNone(parent->Resume());
    }
    const bool commandActive = active && !active->GetCommandContext()->IsQuiescent();
    if (!onPause || !commandActive) {
        CKrExecutionContext* runner = activeContext;
        if (!runner)
            runner = services.GetCommandExecutionContext();
        // A deferred expression handed on while the loop already runs (the
        // parser passes it on once a command has ended) is that loop's next
        // input: it never runs inside the token that handed it on.
        if (runner && parserData.IsDeferred() && runner->IsRunning())
            return none();
        if (runner)
            return orNone(runner->Start());
    }
    return none();
}
} // namespace

OdResBufPtr SubmitCommandExpression(CKrDocument* document, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain, bool onPause)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return none();
    return SubmitCommandExpression(*services, document, data, chain, onPause);
}

OdResBufPtr SubmitCommandExpression(CKrSystemServices& services, CKrDocument* document,
                                    const CKrExpressionParserData* data, const OdResBufPtr& chain, bool onPause)
{
    if (!chain)
        return none();
    if (onPause) {
        CKrScriptEngine* engine = GetKrScriptEngine();
        if (engine && engine->GetQueueCount() > 0)
            return none();
    }
    CKrExpressionParserData parserData = data ? *data : CKrExpressionParserData();
    if (!data || onPause)
        parserData.SetCommandLineText(true);

    CKrDocumentManager& documents = services.GetDocumentManager();
    CKrDocument* active = documents.GetActiveDocument();
    const auto expression = std::make_shared<CKrCommandExpression>(chain, parserData);
    if (active)
        (onPause ? active->GetInputList2() : active->GetInputList1()).append(expression);
    else if (CKrApplication* app = services.GetApplication())
        app->GetExpressionList().append(expression);
    else
        return none();

    // While a drawing is switched, closed or opened, the input waits in its
    // queue: a command started now would run in the middle of that change.
    // Input of a drawing that the change closed goes to the drawing active
    // then.
    if (KrDocumentTransition::IsActive()) {
        KrDocumentTransition::RunAfter([queuedIn = std::weak_ptr<CKrDocument>(documents.GetDocumentRef(active)),
                                        wanted = std::weak_ptr<CKrDocument>(documents.GetDocumentRef(document)),
                                        expression, parserData, onPause, queuedInDocument = active != nullptr] {
            CKrSystemServices* services = GetKrSystemServices();
            if (!services || expression->IsEmpty())
                return;
            if (queuedInDocument && !queuedIn.lock()) {
                if (CKrDocument* now = services->GetDocumentManager().GetActiveDocument())
                    (onPause ? now->GetInputList2() : now->GetInputList1()).append(expression);
                else if (CKrApplication* app = services->GetApplication())
                    app->GetExpressionList().append(expression);
                else
                    return;
            }
            const std::shared_ptr<CKrDocument> target = wanted.lock();
            handOn(*services, target.get(), expression, parserData, onPause);
        });
        return none();
    }
    return handOn(services, document, expression, parserData, onPause);
}
