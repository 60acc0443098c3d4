// Command posting and command-line output of the system services.
#include "KrApplication.h"
#include "KrCommandWindow.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrExpressionParser.h"
#include "KrMainFrame.h"
#include "KrQueueExpression.h"
#include "KrSystemServicesImpl.h"
#include "KrThreadUtils.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {
// Without an application object there is no GUI thread to hand work to, so the calling thread then
// counts as it and the output is done on the spot.
bool onGuiThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Output asked for on another thread: the GUI thread prints it, once it
// gets there, while these services and the document are still there.
template <class Print>
void printOnGuiThread(CKrSystemServices* services, CKrDocument* document, Print print)
{
    // Queued, so the asking thread goes on without waiting for the print.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [services, document, print] {
            // Both pointers may have gone stale while the call waited in the queue. The services
            // are compared with the current ones before they are used, and the document is looked
            // up among the open ones, so output for a closed document is dropped.
            if (GetKrSystemServices() != services)
                return;
            if (document && !services->GetDocumentManager().IsOpenDocument(document))
                return;
            print();
        },
        Qt::QueuedConnection);
}

// A chain of a single kRtNone buffer, handed back where a submission gave no result, so that those
// callers get a buffer instead of null.
OdResBufPtr none()
{
    return OdResBuf::newRb(kRtNone);
}

// The parser data of deferred input posted without any.
const CKrExpressionParserData& defaultParserData()
{
    static const CKrExpressionParserData data;
    return data;
}

// Puts the text on lines of its own: "Done" becomes a line feed, "Done" and another line feed.
CKrString framed(const CKrString& text)
{
    return CKrString(QLatin1Char('\n') + text + QLatin1Char('\n'));
}
} // namespace

// --- execution context -------------------------------------------------------

void CKrSystemServicesImpl::CreateCommandExecutionContext()
{
    // Repeated calls keep the existing context. Without a maker the context stays null.
    if (!m_commandContext && m_makeCommandContext)
        m_commandContext = m_makeCommandContext(this);
}

void CKrSystemServicesImpl::DestroyCommandExecutionContext()
{
    m_commandContext.reset();
}

// --- output ------------------------------------------------------------------

CKrCommandWindow* CKrSystemServicesImpl::CommandWindow() const
{
    CKrMainFrame* frame = m_application ? m_application->GetMainFrame() : nullptr;
    return frame ? frame->GetCommandWindow() : nullptr;
}

// Picks the document whose output this is: the one given, else the one the command window shows,
// else the active one.
CKrDocument* CKrSystemServicesImpl::OutputDocument(CKrDocument* document) const
{
    if (document)
        return document;
    if (CKrCommandWindow* window = CommandWindow())
        if (CKrDocument* shown = window->GetDocument())
            return shown;
    return m_documents->GetActiveDocument();
}

// Suppression holds for the document the static parser is working on; output for other documents
// still appears.
bool CKrSystemServicesImpl::IsOutputSuppressed(CKrDocument* document)
{
    const CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
    return parser && parser->GetDocument() == document && parser->IsCommandOutputSuppressed();
}

void CKrSystemServicesImpl::NotifyListeners(const CKrString& text, CKrDocument* document, bool message)
{
    // A listener may remove itself (or another) while it is told.
    const QList<CKrOutputListener*> listeners = m_listeners;
    for (CKrOutputListener* listener : listeners) {
        // The copy can still hold a listener that was removed, and perhaps destroyed, by one told
        // earlier in this loop. Checking the live list skips it. A listener added during the loop
        // is first told about the next text.
        if (!m_listeners.contains(listener))
            continue;
        if (message)
            listener->OnMessage(text, document);
        else
            listener->OnPrompt(text, document);
    }
}

void CKrSystemServicesImpl::PrintString(const CKrString& text)
{
    WriteMessage(text, nullptr);
}

// Prints the text without adding line feeds. Suppression is judged by the resolved document, while
// the listeners receive the document as it was passed, null included.
void CKrSystemServicesImpl::WriteToCommandLine(const CKrString& text, CKrDocument* document)
{
    if (!onGuiThread())
        return printOnGuiThread(this, document, [this, text, document] { WriteToCommandLine(text, document); });
    CKrDocument* target = OutputDocument(document);
    if (IsOutputSuppressed(target))
        return;
    if (CKrCommandWindow* window = CommandWindow())
        window->PutString(text, target);
    NotifyListeners(text, document, true);
}

// Like WriteToCommandLine, but framed by line feeds, and the listeners hear the text before the
// window shows it.
void CKrSystemServicesImpl::WriteMessage(const CKrString& text, CKrDocument* document)
{
    if (!onGuiThread())
        return printOnGuiThread(this, document, [this, text, document] { WriteMessage(text, document); });
    CKrDocument* target = OutputDocument(document);
    if (IsOutputSuppressed(target))
        return;
    const CKrString message = framed(text);
    NotifyListeners(message, document, true);
    if (CKrCommandWindow* window = CommandWindow())
        window->PutString(message, target);
}

// Does not ask IsOutputSuppressed, unlike WriteToCommandLine and WriteMessage, so the text appears
// even while the parser suppresses output. The flag chooses whether listeners get OnMessage or
// OnPrompt.
void CKrSystemServicesImpl::WriteToCommandWindow(const CKrString& text, CKrDocument* document, bool message)
{
    if (!onGuiThread())
        return printOnGuiThread(this, document,
                                [this, text, document, message] { WriteToCommandWindow(text, document, message); });
    // The user-input service's prompt formatters build HTML (a coloured
    // default, the options, the bold message ending in the guillemet); any
    // other text is shown as written.
    const QString& shown = text;
    // Both marks are required: a text with just the bold tag or just the guillemet entity is
    // passed on as plain text.
    const bool formattedPrompt =
        shown.contains(QLatin1String("&raquo;")) && shown.contains(QLatin1String("<b>"));
    if (CKrCommandWindow* window = CommandWindow())
        window->PutString(text, OutputDocument(document), formattedPrompt);
    NotifyListeners(text, document, message);
}

// The framed form of WriteToCommandWindow: it ignores suppression too, but passes no format flag
// to the window.
void CKrSystemServicesImpl::WriteMessageToCommandWindow(const CKrString& text, CKrDocument* document, bool message)
{
    if (!onGuiThread())
        return printOnGuiThread(
            this, document, [this, text, document, message] { WriteMessageToCommandWindow(text, document, message); });
    const CKrString framedText = framed(text);
    NotifyListeners(framedText, document, message);
    if (CKrCommandWindow* window = CommandWindow())
        window->PutString(framedText, OutputDocument(document));
}

void CKrSystemServicesImpl::AddOutputListener(CKrOutputListener* listener)
{
    // Null and repeated listeners are ignored, so one added twice is told once. The list holds
    // bare pointers: a listener has to be removed before it is destroyed.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void CKrSystemServicesImpl::RemoveOutputListener(CKrOutputListener* listener)
{
    m_listeners.removeAll(listener);
}

// --- input -------------------------------------------------------------------

OdResBufPtr CKrSystemServicesImpl::SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                                       const OdResBufPtr& chain)
{
    OdResBufPtr result;
    // The lambda captures by reference and the result is read right after, so this relies on the
    // call returning only once the lambda has run on the main thread.
    KrThreadUtils::Task::StaticExecuteInMainThread(
        [&] { result = SubmitCommandExpression(*this, document, data, chain, false); });
    return result ? result : none();
}

OdResBufPtr CKrSystemServicesImpl::SendStringToActiveDocument(const CKrExpressionParserData* data,
                                                              const OdResBufPtr& chain)
{
    return SendStringToExecute(m_documents->GetActiveDocument(), data, chain);
}

OdResBufPtr CKrSystemServicesImpl::SendCommandList(const CKrExpressionParserData* data, const KrResBufItems& items)
{
    const OdResBufPtr chain = BuildResBufList(items);
    return SendStringToActiveDocument(data, chain);
}

OdResBufPtr CKrSystemServicesImpl::ExecuteExpression(const CKrString& text, const CKrExpressionParserData* data)
{
    // Serves when the caller passes no parser data. It lives until this function returns, so the
    // pointer to it is valid throughout the call below.
    const CKrExpressionParserData fresh;
    // One text buffer and the end mark.
    OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString(text));
    chain->setNext(OdResBuf::newRb(kRtNone));
    return SendCommandArgs(data ? data : &fresh, chain);
}

// Works like SendStringToExecute, but the chain is one text buffer without an end mark, and the
// last argument of the submission is true instead of false.
OdResBufPtr CKrSystemServicesImpl::ExecuteStringOnPause(CKrDocument* document, const CKrString& text,
                                                        const CKrExpressionParserData* data)
{
    const OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString(text));
    OdResBufPtr result;
    KrThreadUtils::Task::StaticExecuteInMainThread(
        [&] { result = SubmitCommandExpression(*this, document, data, chain, true); });
    return result ? result : none();
}

void CKrSystemServicesImpl::PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain)
{
    if (!onGuiThread()) {
        // The queue belongs to the GUI thread: the post is handed over to it.
        const CKrExpressionParserData copy = data ? *data : defaultParserData();
        // The lambda owns a copy of the parser data, because the caller's pointer may be invalid
        // by the time the event runs. The chain is shared through its smart pointer, so the caller
        // should not change it after posting.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [copy, chain] {
                // Looks the services up again instead of capturing this, since they may have been
                // destroyed in the meantime; the post is then dropped.
                if (CKrSystemServicesImpl* services = KrServices())
                    services->PostCommand(&copy, chain);
            },
            Qt::QueuedConnection);
        return;
    }
    if (!m_application)
        return;
    auto& queue = m_application->GetDeferredQueue();
    // Must be read before the append, after which the queue is not empty and no event would be
    // posted. Three posts in a row to an empty queue give three entries and one event; the second
    // and third rely on the events already under way.
    const bool wasEmpty = queue.isEmpty();
    queue.append({data ? *data : defaultParserData(), chain});
    // One chain of events drains the queue: only the first entry posts.
    if (wasEmpty)
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::postEvent(app, new QEvent(QEvent::Type(kEvtDeferredExpression)));
}
