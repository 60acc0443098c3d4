/*
 * Waits for one answer of the user in a nested Qt event loop. The constructor appends the loop to
 * the list in CKrEventFilter and the destructor takes it out. eventFilter turns a fitting event
 * into m_expression, sets m_done and leaves the loop through Finish or exit, so that the exec
 * started by Run returns and the expression can be read. While a delegate is set, what follows the
 * common part goes to DelegateFilter, where a text editor can fill the same two members.
 */
#include "KrModalEventLoop.h"
#include "KrActiveDocument.h"
#include "KrInputPointManager.h"
#include "KrApplicationImpl.h"
#include "KrCommandToken.h"
#include "KrCustomEvent.h"
#include "KrDocumentManager.h"
#include "KrEventFilter.h"
#include "KrExecutionContextImpl.h"
#include "KrHostAppServices.h"
#include "KrDocumentsModule.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrNoteEditorTracker.h"
#include "KrSystemServices.h"
#include "OdSysVarDict.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <algorithm>

namespace {
CKrDocument* activeDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The open document an event of the types 1257-1511 names, else none.
CKrDocument* eventDocument(QEvent* event)
{
    auto* custom = dynamic_cast<CKrCustomEvent*>(event);
    CKrSystemServices* services = GetKrSystemServices();
    // The open check comes before the cast below: dynamic_cast reads the object, which may be gone
    // if the document was closed while the event was queued.
    if (!custom || !services || !services->GetDocumentManager().IsOpenDocument(custom->GetDocument()))
        return nullptr;
    return dynamic_cast<CKrDocument*>(custom->GetDocument());
}

OdResBufPtr pointResult(CKrInputPointManager* points)
{
    return OdResBuf::newRb(kRt3dPoint, CKrCursor::GetFinalPoint(points));
}
} // namespace

CKrModalEventLoop::CKrModalEventLoop(QObject* parent) : QEventLoop(parent)
{
    CKrEventFilter::ModalLoops().push_back(this);
}

CKrModalEventLoop::~CKrModalEventLoop()
{
    auto& loops = CKrEventFilter::ModalLoops();
    // Searched by address instead of popped, so loops that end out of order take out only
    // themselves.
    const auto it = std::find(loops.begin(), loops.end(), this);
    if (it != loops.end())
        loops.erase(it);
}

int CKrModalEventLoop::Run()
{
    // An exit() made before exec() is lost, because exec() clears it. Without the test a wait
    // answered early would block with nothing left to end it.
    return m_done ? 0 : exec();
}

void CKrModalEventLoop::Finish()
{
    // If the active document's point manager asks to skip the current point, the answer already
    // set is replaced by none. The request is reset here, so it counts for one wait only.
    CKrDocument* active = activeDocument();
    CKrInputPointManager* points = active ? active->GetInputPointManager() : nullptr;
    if (points && points->IsSkipCurrentInputPoint()) {
        m_expression.SetBuffer(OdResBuf::newRb(kRtNone));
        points->ResetSkipCurrentInputPoint();
    }
    exit(0);
}

bool CKrModalEventLoop::eventFilter(QObject* receiver, QEvent* event)
{
    const int type = int(event->type());
    if (m_done) {
        // The answer is taken but the wait has not returned yet: keys typed
        // meanwhile belong to what follows (the next prompt), not to the
        // line of the answer. They come again once this wait is over.
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            // Qt keeps ownership of the event being dispatched, so a copy is posted; the event
            // queue deletes that copy after delivery.
            QCoreApplication::postEvent(receiver, new QKeyEvent(*static_cast<QKeyEvent*>(event)));
            return true;
        }
        return false;
    }
    CKrDocument* active = activeDocument();

    // Common part: queued input, modeless interruptions.
    bool consumed = false;
    try {
        if (type == kEvtQueuedInput) {
            // Set before the fetch, so an event filtered while GetNextExpression runs finds the
            // wait answered. It is taken back below when the fetch brings an empty, kRtNone or
            // kRtNorm result, and the wait goes on.
            m_done = true;
            m_expression = CKrCommandExpression();
            CKrExecutionContext* context = CKrExecutionContext::GetActiveKrExecutionContext();
            if (!context)
                if (CKrSystemServices* services = GetKrSystemServices())
                    context = services->GetCommandExecutionContext();
            if (context)
                context->GetNextExpression(m_expression);
            const int result = m_expression.IsEmpty() ? kRtNone : m_expression.GetBuffer()->restype();
            if (m_expression.IsEmpty() || result == kRtNone || result == kRtNorm)
                m_done = false;
        } else if (type == kEvtModelessInterrupt && active && active->IsModelessOperation()) {
            m_expression.SetBuffer(OdResBuf::newRb(5027));
            m_done = true;
            consumed = true;
        }
        if (m_done)
            Finish();
    } catch (const OdError& error) {
        // Qt's event dispatch cannot carry the exception: the wait ends with
        // the error and the error is logged.
        KR_LOG("VELM", "velm.log", "CKrModalEventLoop::eventFilter", 0x21, 4,
               QStringLiteral("Input failed: %1").arg(error.description()));
        // Leaves through exit, not Finish, which could replace the error by none.
        m_expression.SetBuffer(OdResBuf::newRb(kRtError));
        m_done = true;
        exit(0);
        return true;
    }
    if (consumed)
        return true;

    // Also reached when queued input has just ended the wait; DelegateFilter then sees m_done and
    // leaves the editor out.
    if (m_delegate)
        return DelegateFilter(receiver, event);

    // Normal mode.
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && active &&
        dynamic_cast<CKrNoteEditorTracker*>(active->GetEditorTrackerObject())) {
        // Escape in a note editor cancels the whole wait. Finish is bypassed, so a pending skip
        // cannot turn the cancel into none.
        m_expression.SetBuffer(OdResBuf::newRb(kRtCancel));
        m_done = true;
        exit(0);
        return QEventLoop::eventFilter(receiver, event);
    }
    CKrDocument* document = type >= 1257 && type <= 1511 ? eventDocument(event) : active;
    if (m_done)
        return QEventLoop::eventFilter(receiver, event);

    if (type != QEvent::Gesture && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QEventLoop::eventFilter(receiver, event);
    const bool touchDebug = (KrReadVariableNumber("DEBUGMODE2") & kTouchDebugBit) != 0;
    // In touch mode a press picks nothing; the pick waits for the release.
    bool touch = KrReadVariableNumber("TOUCHSCREENMODE") != 0;
    QWidget* view = document ? document->FindViewWidget() : nullptr;
    CKrInputPointManager* points = m_document ? m_document->GetInputPointManager() : nullptr;

    if (type == QEvent::Gesture && touchDebug && view && receiver == view) {
        if (document->GetCommandContext()->GetCommandName().contains(QLatin1String("_MAINSELECT"))) {
            m_expression.SetBuffer(OdResBuf::newRb(kRtCancel));
            m_done = true;
        }
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // With the debug bit set, a mouse event that was synthesized counts as touch even when
        // TOUCHSCREENMODE is 0.
        if (touchDebug && mouse->source() != Qt::MouseEventNotSynthesized)
            touch = true;
        const bool press = type == QEvent::MouseButtonPress;
        // A press answers only outside touch mode and inside the active view. A release answers
        // with m_pickOnRelease, or in touch mode in place of the press: with only m_pickOnPress
        // set and touch on, the press passes and the release gives the point.
        if (mouse->button() == Qt::LeftButton && view && receiver == view &&
            (press ? !touch && m_pickOnPress && document->IsInsideActiveView(mouse->pos())
                   : (touch && m_pickOnPress) || m_pickOnRelease)) {
            // The point manager sees the click first; if it takes it, the wait stays open.
            if (points && points->HandleEvent(receiver, event))
                return true;
            m_expression.SetBuffer(pointResult(points));
            m_done = true;
        }
    }
    if (!m_done)
        return QEventLoop::eventFilter(receiver, event);
    Finish();
    return QEventLoop::eventFilter(receiver, event);
}

bool CKrModalEventLoop::DelegateFilter(QObject* receiver, QEvent* event)
{
    const int type = int(event->type());
    // While a message box is the active modal window, the editor gets nothing, so keys meant for
    // the box reach it.
    if (m_textEditorTracker && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && !m_done) {
        CKrApplication* app = GetKrApplication();
        QWidget* main = app ? app->GetMainWindow() : nullptr;
        // With the main window active only keys are offered to the editor; otherwise events of any
        // type are.
        if (!main || !main->isActiveWindow() || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            CKrNoteEditor* editor = CKrNoteEditorManager::GetCurrentEditor();
            const bool taken = editor && editor->GetState() == 1
                                   ? editor->eventFilter(receiver, event, m_done, m_expression)
                                   : m_textEditorTracker->eventFilter(receiver, event, m_done, m_expression);
            if (taken) {
                if (m_done)
                    exit(0);
                return true;
            }
        }
    }
    return QEventLoop::eventFilter(receiver, event);
}
