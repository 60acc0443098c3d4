// Command posting and command-line output of the system services.
#include "KrApplication.h"
#include "KrCustomEvent.h"
#include "KrSystemServicesImpl.h"
#include "KrThreadUtils.h"
#include <QCoreApplication>
#include <QThread>

namespace {
bool onGuiThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

void CKrSystemServicesImpl::PrintString(const CKrString& text)
{
    WriteMessage(text, nullptr);
}

void CKrSystemServicesImpl::WriteToCommandLine(const CKrString& text, CKrDocument* document)
{
    if (!onGuiThread())
        return;
    for (CKrOutputListener* listener : m_listeners)
        listener->OnMessage(text, document);
}

void CKrSystemServicesImpl::WriteMessage(const CKrString& text, CKrDocument* document)
{
    WriteToCommandLine(CKrString(QLatin1Char('\n') + text + QLatin1Char('\n')), document);
}

OdResBufPtr CKrSystemServicesImpl::SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                                       const OdResBufPtr& chain)
{
    if (!chain)
        return OdResBuf::newRb(kRtNone);
    const CKrExpressionParserData parserData = data ? *data : CKrExpressionParserData();
    OdResBufPtr copy = chain->copyChain();
    KrThreadUtils::Task::StaticExecuteInMainThread([&] {
        auto expression = std::make_shared<CKrCommandExpression>(copy, parserData);
        CKrDocument* active = m_documents.GetActiveDocument();
        if (document && document != active)
            expression->SetTargetDocument(document);
        if (active)
            m_documents.QueueInput(active, expression);
        else if (m_application)
            m_application->GetExpressionList().append(expression);
    });
    // Nothing runs queued input yet: the answer is "none", not "normal".
    return OdResBuf::newRb(kRtNone);
}

OdResBufPtr CKrSystemServicesImpl::SendStringToActiveDocument(const CKrExpressionParserData* data,
                                                              const OdResBufPtr& chain)
{
    return SendStringToExecute(m_documents.GetActiveDocument(), data, chain);
}

OdResBufPtr CKrSystemServicesImpl::ExecuteExpression(const CKrString& text, const CKrExpressionParserData* data)
{
    OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString(text));
    chain->setNext(OdResBuf::newRb(kRtNone));
    return SendCommandArgs(data, chain);
}

void CKrSystemServicesImpl::PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain)
{
    if (!m_application)
        return;
    auto& queue = m_application->GetDeferredQueue();
    queue.append({data ? *data : CKrExpressionParserData(), chain});
    if (queue.size() == 1)
        QCoreApplication::postEvent(QCoreApplication::instance(), new CKrCustomEvent(kEvtDeferredExpression));
}

void CKrSystemServicesImpl::AddOutputListener(CKrOutputListener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void CKrSystemServicesImpl::RemoveOutputListener(CKrOutputListener* listener)
{
    m_listeners.removeAll(listener);
}
