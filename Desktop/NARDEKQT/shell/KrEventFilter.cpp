/*
 * Handles the program's own Qt events, such as opening, closing, exit and queued work, and offers
 * the other events to the modal loop of the document concerned. eventFilter lets only the
 * registered application's filter act and stops exceptions, Dispatch chooses by event type, and
 * ModalLoopStep picks the loop. Deferred expressions run one per event, each posting the event for
 * the next; while a modal window blocks the main window, the native filter waits and posts that
 * event once the window is usable. Payloads arrive as plain pointers and are taken over and freed
 * here.
 */
#include "KrEventFilter.h"
#include "KrInputPointManager.h"
#include "KrApplicationImpl.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrDocumentsModule.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrModalEventLoop.h"
#include "KrResBufList.h"
#include "KrUIClickLog.h"
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <exception>

namespace {

void logFailure(int type, const QString& what)
{
    KR_LOG("VELM", "velm.log", "CKrEventFilter::eventFilter", 0x21, 4,
           QStringLiteral("Event %1 failed: %2").arg(type).arg(what));
}

void postDeferredEvent()
{
    // Posted and not sent, so the expression runs from the event loop and not inside the caller.
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::Type(kEvtDeferredExpression)));
}

// Types handed to the input point manager of their document.
bool isInputPointEvent(int type)
{
    // 1292 and 1295 are posted by the editor reactor after a command has ended or was cancelled.
    switch (type) {
    case 1257: case 1260: case 1261: case 1262: case 1263: case 1265: case 1266:
    case 1270: case 1292: case 1295: case 1306: case 1518:
        return true;
    default:
        return false;
    }
}
} // namespace

// Hands a counted reference to the active document to the event queue. The release branch of
// Dispatch deletes the holder, so if this was the last reference the document goes there and not
// in the caller.
void KrPostDocumentRelease(CKrApplication* app)
{
    QCoreApplication* qapp = QCoreApplication::instance();
    if (!app || !qapp || !GetKrSystemServices() || !app->GetMainFrame())
        return;
    // The manager's active reference may be read from any thread.
    std::shared_ptr<CKrDocument> active = app->GetSystemServices().GetDocumentManager().GetActiveDocumentRef();
    // Taken before the move below, which empties the shared pointer; the order in which the call's
    // arguments are evaluated is not fixed.
    CKrDocument* document = active.get();
    QCoreApplication::postEvent(qapp, new CKrCustomEvent(kEvtReleaseDocument, document,
                                                         new CKrDocumentHolder{std::move(active)}));
}

// --- native filter ---------------------------------------------------------

CKrNativeEventFilter::CKrNativeEventFilter(QWidget* mainWindow) : m_window(mainWindow)
{
    if (!mainWindow)
        return;
    mainWindow->installEventFilter(this);
    // The handle is null until the native window has been created; until then only the widget is
    // watched.
    if (QWindow* handle = mainWindow->windowHandle()) {
        m_handle = handle;
        handle->installEventFilter(this);
    }
}

CKrNativeEventFilter::~CKrNativeEventFilter()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
}

bool CKrNativeEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    bool usable = false;
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowUnblocked:
        usable = true;
        break;
    case QEvent::EnabledChange:
        // This event comes for disabling as well as enabling, so the present state decides.
        usable = m_window && m_window->isEnabled();
        break;
    default:
        break;
    }
    // One event 1512 for the wait; the handler of that event ends the wait.
    if (usable && !m_posted) {
        // A window that becomes usable often gets several of these events in a row; the mark keeps
        // them from posting more than one. If the window is blocked again on delivery,
        // DeferredExpressionEvent rearms the filter.
        m_posted = true;
        postDeferredEvent();
    }
    // The window's events are only observed here and go on to their receiver.
    return QObject::eventFilter(watched, event);
}

// --- event filter ----------------------------------------------------------

CKrEventFilter::CKrEventFilter() = default;

CKrEventFilter::~CKrEventFilter() = default;

// One list for all filters. ModalLoopStep searches it from the back, so a nested loop has to be
// appended after the one it runs in.
std::vector<CKrModalEventLoop*>& CKrEventFilter::ModalLoops()
{
    static std::vector<CKrModalEventLoop*> loops;
    return loops;
}

void CKrEventFilter::SetCloudProtocolHandler(CKrProtocolHandler* handler)
{
    SetKrCloudStorageProtocolHandler(handler);
}

void CKrEventFilter::SetBimProtocolHandler(CKrProtocolHandler* handler)
{
    SetKrBIMProtocolHandler(handler);
}

// Blocked means disabled, or another window is the active modal one. Without a main window nothing
// counts as blocked.
bool CKrEventFilter::IsMainWindowBlocked(QWidget* mainWindow)
{
    if (!mainWindow)
        return false;
    if (!mainWindow->isEnabled())
        return true;
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != mainWindow;
}

CKrDocument* CKrEventFilter::EventDocument(CKrApplication* app, QEvent* event)
{
    auto* custom = dynamic_cast<CKrCustomEvent*>(event);
    if (!custom || !app)
        return nullptr;
    CKrDocumentManager& documents = app->GetSystemServices().GetDocumentManager();
    // The look-up among the open documents must come first: the event may have outlived its
    // document, and dynamic_cast would read the object behind the stale pointer.
    return documents.IsOpenDocument(custom->GetDocument()) ? dynamic_cast<CKrDocument*>(custom->GetDocument())
                                                           : nullptr;
}

bool CKrEventFilter::eventFilter(QObject* receiver, QEvent* event)
{
    // Another application object's filter (a test's) may be installed as
    // well: only the registered application's filter acts.
    CKrApplicationImpl* app = KrApp();
    if (!app || &app->GetEventFilter() != this)
        return QObject::eventFilter(receiver, event);
    try {
        return Dispatch(app, receiver, event);
    } catch (const OdError& error) {
        logFailure(int(event->type()), error.description());
    } catch (const std::exception& error) {
        logFailure(int(event->type()), QString::fromLocal8Bit(error.what()));
    }
    // Exceptions cannot travel through Qt's event dispatch: the event is done.
    return true;
}

bool CKrEventFilter::Dispatch(CKrApplication* app, QObject* receiver, QEvent* event)
{
    const int type = int(event->type());
    CKrSystemServices& services = app->GetSystemServices();
    if (isInputPointEvent(type) || type == kEvtQueuedInput) {
        // An event whose document has closed in the meantime is still consumed, just without being
        // handled.
        CKrDocument* document = EventDocument(app, event);
        if (document && document->IsOpen())
            document->GetInputPointManager()->HandleEvent(receiver, event);
        // Queued input goes on to the modal loop after the manager has seen it; the other input
        // types end here.
        if (type != kEvtQueuedInput)
            return true;
        return ModalLoopStep(receiver, event);
    }
    switch (type) {
    case QEvent::MouseButtonPress:
        LogClickEvent(receiver, static_cast<QMouseEvent*>(event));
        return ModalLoopStep(receiver, event);
    case kEvtOpenRequest:
        OpenRequest(app, event);
        return true;
    case kEvtCloseDocument: {
        auto* custom = dynamic_cast<CKrCustomEvent*>(event);
        // An earlier event may have closed the document already, so it is looked up before the
        // close.
        if (custom && services.GetDocumentManager().IsOpenDocument(custom->GetDocument()))
            services.GetDocumentManager().CloseDocument(custom->GetDocument());
        return ModalLoopStep(receiver, event);
    }
    case kEvtExit:
        // The two cancels go ahead of _EXIT, so that a command in progress is ended first.
        services.SendCommandArgs(nullptr, BuildResBufList(kRtCancel, kRtCancel, kRtString,
                                                          CKrString(QStringLiteral("_EXIT")), kRtNone));
        return true;
    case kEvtReleaseDocument:
        if (auto* custom = dynamic_cast<CKrCustomEvent*>(event)) {
            // Deleting the holder gives up the reference taken by KrPostDocumentRelease. The
            // payload is then cleared so that nothing uses or frees it again.
            delete static_cast<CKrDocumentHolder*>(custom->GetPayload());
            custom->SetPayload(nullptr);
        }
        return ModalLoopStep(receiver, event);
    case kEvtCheckXrefs:
        if (CKrDocument* active = services.GetDocumentManager().GetActiveDocument())
            services.GetDocumentManager().CheckAndReportXrefFileNotFound(active->GetDatabase().get());
        return ModalLoopStep(receiver, event);
    case kEvtRunCallable:
        if (auto* custom = dynamic_cast<CKrCustomEvent*>(event)) {
            // The payload has no type of its own, so whoever posts this event must put a
            // CKrCallable there. The unique_ptr frees it even when run throws.
            std::unique_ptr<CKrCallable> callable(static_cast<CKrCallable*>(custom->GetPayload()));
            custom->SetPayload(nullptr);
            if (callable)
                callable->run();
        }
        return true;
    case kEvtCloudRequest:
        // No table editor exists in this program, so no table edit is cancelled.
        if (CKrProtocolHandler* handler = GetKrCloudStorageProtocolHandler())
            handler->ProcessPendingRequest();
        return ModalLoopStep(receiver, event);
    case kEvtBimRequest:
        if (CKrProtocolHandler* handler = GetKrBIMProtocolHandler())
            handler->ProcessPendingRequest();
        return ModalLoopStep(receiver, event);
    case kEvtDeferredExpression:
        DeferredExpressionEvent(app);
        return true;
    case kEvtSynthesizeMouseMove:
        SynthesizeMouseMove(app, event);
        return ModalLoopStep(receiver, event);
    case kEvtCloseAndExit:
        CloseAndExit(app, event);
        return ModalLoopStep(receiver, event);
    default:
        return ModalLoopStep(receiver, event);
    }
}

// The document decides which loop gets the event: custom types from 1257 to 1511 bring their own,
// and for the rest, such as a key press, it is the active one.
bool CKrEventFilter::ModalLoopStep(QObject* receiver, QEvent* event)
{
    const std::vector<CKrModalEventLoop*>& loops = ModalLoops();
    if (loops.empty())
        return QObject::eventFilter(receiver, event);
    const int type = int(event->type());
    CKrApplication* app = GetKrApplication();
    CKrDocument* document = nullptr;
    if (type >= 1257 && type <= 1511)
        document = EventDocument(app, event);
    else if (app)
        document = app->GetSystemServices().GetDocumentManager().GetActiveDocument();
    // From the back, so that of several loops for the same document the one started last gets the
    // event.
    for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        if ((*it)->GetDocument() == document)
            return (*it)->eventFilter(receiver, event);
    // Loops are running, but none for this document: input events are held back, anything else
    // reaches its receiver.
    return isInputPointEvent(type) || type == kEvtQueuedInput;
}

void CKrEventFilter::DeferredExpressionEvent(CKrApplication* app)
{
    QWidget* main = app->GetMainWindow();
    // The queue is left untouched while the window is blocked. The first time a native filter is
    // created; if the window is blocked again when its event arrives, the same filter is rearmed.
    if (main && IsMainWindowBlocked(main)) {
        // A modal window is open: wait until the main window is usable again.
        if (!m_nativeFilter)
            m_nativeFilter = std::make_unique<CKrNativeEventFilter>(main);
        else
            m_nativeFilter->Rearm();
        return;
    }
    // The wait is over before the expression runs, so an expression that opens a modal window
    // starts a new wait.
    m_nativeFilter.reset();
    RunOneDeferredExpression();
}

void CKrEventFilter::RunOneDeferredExpression()
{
    CKrApplication* app = GetKrApplication();
    if (!app || app->GetDeferredQueue().isEmpty())
        return;
    // Taken out before it runs, so an expression that fails is not tried again.
    CKrApplication::DeferredEntry entry = app->GetDeferredQueue().takeFirst();
    // The chain goes on even when this expression fails.
    struct PostNext
    {
        CKrApplication* app;
        // Runs on leaving the function, by an exception too. It looks at the queue only then, so
        // expressions added during the run are also reached.
        ~PostNext()
        {
            if (!app->GetDeferredQueue().isEmpty())
                postDeferredEvent();
        }
    } postNext{app};
    // An entry without its second part is dropped and the chain moves on.
    if (entry.second) {
        entry.first.SetDeferred(true);
        app->GetSystemServices().SendStringToActiveDocument(&entry.first, entry.second);
    }
}

void CKrEventFilter::OpenRequest(CKrApplication* app, QEvent* event)
{
    auto* custom = dynamic_cast<CKrCustomEvent*>(event);
    if (!custom)
        return;
    // Owns the request from here on, so each way out frees it; the event must no longer point to
    // it.
    std::unique_ptr<CKrOpenRequest> request(static_cast<CKrOpenRequest*>(custom->GetPayload()));
    custom->SetPayload(nullptr);
    event->accept();
    if (!request)
        return;
    CKrDocumentManager& documents = app->GetSystemServices().GetDocumentManager();
    for (int i = 0; i < request->fileNames.size(); ++i) {
        // There may be fewer observers than file names: with three files and one observer, the
        // second and third are opened without one.
        const std::shared_ptr<CKrOpenObserver> observer =
            i < request->observers.size() ? request->observers.at(i) : nullptr;
        bool flag = false;
        if (observer) {
            flag = !observer->GetState();
            // A skipped file is neither opened nor reported to its observer; the remaining files
            // still follow.
            if (observer->Skip(true))
                continue;
        }
        const CKrString path(request->fileNames.at(i));
        // A drawing that is open already is shown, not read a second time.
        CKrDocument* document = documents.FindDocumentByPath(path);
        if (document) {
            documents.ActivateDocument(document);
        } else {
            CKrOpenDocumentRequest open;
            open.flags = CKrOpenDocumentRequest::kOpen;
            open.documentNumber = -1;
            open.openMode = request->mode;
            open.cloudStorage = flag;
            document = documents.OpenDocument(path, nullptr, open, OdString());
        }
        // Reported for a drawing that was merely activated as well as for a new one, but not when
        // opening gave no document or no database.
        if (document && document->GetDatabase() && observer)
            observer->Opened(document, 0x100);
    }
}

void CKrEventFilter::SynthesizeMouseMove(CKrApplication* app, QEvent* event)
{
    CKrDocument* active = app->GetSystemServices().GetDocumentManager().GetActiveDocument();
    // The event has a type of its own but must be a QMouseEvent object, since its position is
    // used.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (active && mouse) {
        // Can live on the stack because it is handled at once and not posted.
        QMouseEvent move(QEvent::MouseMove, mouse->localPos(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        CKrInputPointManager* points = active->GetInputPointManager();
        // The manager takes this one move and is suspended again straight after it.
        points->Suspend(false);
        points->HandleEvent(active->FindViewWidget(), &move);
        points->Suspend(true);
    }
    // Starts the deferred expressions again, whether or not a move was made.
    if (!app->GetDeferredQueue().isEmpty())
        postDeferredEvent();
}

void CKrEventFilter::CloseAndExit(CKrApplication* app, QEvent* event)
{
    CKrSystemServices& services = app->GetSystemServices();
    CKrDocumentManager& documents = services.GetDocumentManager();
    if (CKrDocument* document = EventDocument(app, event)) {
        documents.CloseDocument(document);
        // Only the pointer's value is looked up, because a successful close may have destroyed the
        // document.
        if (documents.IsOpenDocument(document))
            return; // the close was refused
    }
    // With no document left the program quits directly and the event's result tells the sender so.
    // Otherwise _EXIT is posted as a command to deal with the documents still open.
    if (documents.GetDocumentCount() == 0) {
        if (auto* custom = dynamic_cast<CKrCustomEvent*>(event))
            custom->SetResult(true);
        services.Quit(0);
    } else {
        services.PostCommand(nullptr, BuildResBufList(kRtString, CKrString(QStringLiteral("_EXIT"))));
    }
}
