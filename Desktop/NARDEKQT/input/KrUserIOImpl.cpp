#include "KrUserIOImpl.h"
#include "KrApplication.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrInputModule.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QCursor>
#include <QRegularExpression>
#include <QWidget>

CKrUserIOImpl::CKrUserIOImpl(CKrDocument* document) : m_document(document) {}

CKrUserIOImpl::~CKrUserIOImpl() = default;

CKrInputContext* CKrUserIOImpl::GetCurrentInputContext() const
{
    return m_requests.empty() ? nullptr : m_requests.back().get();
}

bool CKrUserIOImpl::IsWaiting() const
{
    const CKrInputContext* current = GetCurrentInputContext();
    return current && current->waiting;
}

void CKrUserIOImpl::Write(const CKrString& text)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(text, m_document, false);
}

OdResBufPtr CKrUserIOImpl::WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (services && services->IsQuitting())
        return OdResBuf::newRb(kRtCancel);

    // The request lives for the wait, also when it ends by an exception.
    struct Request
    {
        std::vector<std::unique_ptr<CKrInputContext>>& requests;
        CKrInputContext* context;
        ~Request() { requests.pop_back(); }
    };
    m_requests.push_back(std::make_unique<CKrInputContext>());
    Request request{m_requests, m_requests.back().get()};
    request.context->prompt = prompt;
    request.context->executionContext = CKrExecutionContext::GetActiveKrExecutionContext();
    if (!prompt.isEmpty())
        Write(prompt);

    // Input queued before the wait (the rest of a macro or script, text
    // typed ahead) answers at once.
    CKrExecutionContext* pump = request.context->executionContext;
    if (!pump && services)
        pump = services->GetCommandExecutionContext();
    if (pump) {
        for (;;) {
            CKrCommandExpression queued;
            pump->GetNextExpression(queued);
            if (queued.IsEmpty())
                break;
            const int type = queued.GetBuffer()->restype();
            if (type != kRtNone && type != kRtNorm)
                return queued.GetBuffer();
        }
    }

    // The application makes the loops; without one nothing can answer.
    CKrApplication* application = GetKrApplication();
    const std::unique_ptr<CKrInputLoop> loop = application ? application->CreateInputLoop() : nullptr;
    if (!loop)
        return OdResBuf::newRb(kRtError);
    loop->SetDocument(m_document);
    loop->SetPickOnPress(pickOnPress);
    loop->SetPickOnRelease(pickOnRelease);
    if (m_textEditorTracker)
        loop->SetDelegate(true, m_textEditorTracker);

    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    const QCursor cursor = view ? view->cursor() : QCursor();
    QCoreApplication* app = QCoreApplication::instance();
    CKrCustomEvent begin(kEvtInteractionBegin, m_document);
    if (app)
        QCoreApplication::sendEvent(app, &begin);
    request.context->waiting = true;
    loop->Run();
    request.context->waiting = false;
    CKrCustomEvent end(kEvtInteractionEnd, m_document);
    if (app)
        QCoreApplication::sendEvent(app, &end);
    if (view && m_document->FindViewWidget() == view)
        view->setCursor(cursor);

    const OdResBufPtr result = loop->GetExpression().GetBuffer();
    return result ? result : OdResBuf::newRb(kRtNone);
}

OdResBufPtr CKrUserIOImpl::GetString(const CKrString& prompt)
{
    return WaitForInput(prompt, false, false);
}

OdResBufPtr CKrUserIOImpl::GetPoint(const CKrString& prompt)
{
    static const QRegularExpression coordinates(QStringLiteral(
        "^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*,\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"
        "\\s*(?:,\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?))?\\s*$"));
    for (;;) {
        OdResBufPtr answer = WaitForInput(prompt, true, false);
        if (answer->restype() != kRtString)
            return answer;
        const QRegularExpressionMatch m = coordinates.match(answer->getString());
        if (m.hasMatch())
            return OdResBuf::newRb(kRt3dPoint, OdGePoint3d(m.captured(1).toDouble(), m.captured(2).toDouble(),
                                                           m.captured(3).isEmpty() ? 0.0 : m.captured(3).toDouble()));
        Write(CKrString(QCoreApplication::translate("CKrUserIOImpl", "\nInvalid point.\n")));
    }
}

void CKrUserIOImpl::FireBeginQuiescentState()
{
    const QList<CKrInputContextReactor*> reactors = m_reactors;
    for (CKrInputContextReactor* r : reactors)
        if (m_reactors.contains(r))
            r->beginQuiescentState(m_document);
}

void CKrUserIOImpl::FireEndQuiescentState()
{
    const QList<CKrInputContextReactor*> reactors = m_reactors;
    for (CKrInputContextReactor* r : reactors)
        if (m_reactors.contains(r))
            r->endQuiescentState(m_document);
}

void CKrUserIOImpl::AddInputContextReactor(CKrInputContextReactor* reactor)
{
    if (reactor && !m_reactors.contains(reactor))
        m_reactors.append(reactor);
}

void CKrUserIOImpl::RemoveInputContextReactor(CKrInputContextReactor* reactor)
{
    m_reactors.removeAll(reactor);
}

std::unique_ptr<CKrUserIO> CreateKrUserIO(CKrDocument* document)
{
    return std::make_unique<CKrUserIOImpl>(document);
}
