/*
 * Joins Qt's event dispatch to the application's own start-up and shut-down steps. On the main
 * thread, notify redirects a few event types to the main window, swallows input for disabled
 * windows and passes the rest to Qt. Messages that arrive early wait in a list until
 * ReplayPendingMessages emits them again. The drawing kit and main window overrides wrap the base
 * class's steps, so their order around the base call matters.
 */
#include "KrGuiApplication.h"
#include "KrModelessDialogHook.h"
#include "KrApplicationPeerSteps.h"
#include <QMainWindow>
#include "KrCustomEvent.h"
#include "KrDebugSettings.h"
#include "KrDocumentManager.h"
#include "KrEventFilter.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrUtils.h"
#include "KrWindowsStyle.h"
#include "OdaKit.h"
#include <QDialog>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

CKrGuiApplication::CKrGuiApplication(int& argc, char** argv)
    : CKrSingleApplication(argc, argv, QStringLiteral("CAD Application")), CKrApplicationImpl(argc, argv)
{
    addLibraryPath(applicationDirPath());
    // The original reads the Windows message font; here the platform font's
    // size is kept with the program's family.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Tahoma"));
    QApplication::setFont(font);
    // Replaces the style only when it is of another class; QApplication takes ownership of the new
    // one.
    if (!qobject_cast<CKrWindowsStyle*>(QApplication::style()))
        QApplication::setStyle(new CKrWindowsStyle);
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { m_aboutToQuit = true; });
    // The keyboard hook of the C interface's modeless dialogs.
    SetKrModelessDialogHook(KrWidgetModelessDialogHook());
}

CKrGuiApplication::~CKrGuiApplication()
{
    SetKrModelessDialogHook(nullptr);
}

void CKrGuiApplication::delayHandleMessage(const QString& message, bool& result)
{
    m_pendingMessages << message;
    result = true;
}

void CKrGuiApplication::ReplayPendingMessages()
{
    // The list is copied and emptied before emitting, so a message that a slot holds again waits
    // for the next replay and does not disturb this loop.
    const QStringList messages = m_pendingMessages;
    m_pendingMessages.clear();
    for (const QString& message : messages) {
        bool result = false;
        emit messageReceived(message, result);
    }
}

bool CKrGuiApplication::notify(QObject* receiver, QEvent* event)
{
    // Other threads skip the heartbeat, the document reference and the widget checks below. Their
    // release posts stop once aboutToQuit has been emitted.
    if (QThread::currentThread() != thread()) {
        if (!m_aboutToQuit)
            KrPostDocumentRelease(this);
        return QApplication::notify(receiver, event);
    }
    WriteHeartbeat();
    // The active document stays alive for the dispatch.
    std::shared_ptr<CKrDocument> active;
    // Events can arrive before the system services exist; the document reference then stays null.
    if (GetKrSystemServices())
        active = GetSystemServices().GetDocumentManager().GetActiveDocumentRef();

    switch (int(event->type())) {
    case 1287:
    case 1288:
    case 1293:
    case 1513:
        // Calling the base class directly keeps the redirected event from passing through this
        // override again. Without a main window it goes to its own receiver.
        if (QMainWindow* window = GetMainWindow())
            return QApplication::notify(window, event);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        // Only input from the window system is filtered; events the program sends itself pass. The
        // walk stops at the first window: a click on a child of a disabled main window is
        // swallowed, while one inside a QDialog is delivered.
        if (event->spontaneous() && receiver->isWidgetType()) {
            // Input for a window that a modal native window has disabled.
            for (auto* w = static_cast<QWidget*>(receiver); w; w = w->parentWidget()) {
                if (w->isWindow() && !w->isEnabled() && !qobject_cast<QDialog*>(w))
                    return true;
                if (w->isWindow())
                    break;
            }
        }
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

bool CKrGuiApplication::event(QEvent* event)
{
    // Main posts this event before the event loop starts, so the files open once events are
    // processed.
    if (int(event->type()) == kEvtStartupFiles) {
        OpenStartupFiles();
        return true;
    }
    return QApplication::event(event);
}

void CKrGuiApplication::OpenStartupFiles()
{
    KrOpenStartupFiles(*this, this);
}

void CKrGuiApplication::InitializeDrawingSdk(CKrExtendedApiModule* extendedApi)
{
    CKrApplicationImpl::InitializeDrawingSdk(extendedApi);
    KrStartEventProcessor(*this);
}

void CKrGuiApplication::UninitializeDrawingSdk()
{
    // Reverse of the start: the event processor stops while the drawing kit is still initialised.
    KrStopEventProcessor(*this);
    CKrApplicationImpl::UninitializeDrawingSdk();
}

void CKrGuiApplication::StartMainFramePeers(QWidget* window)
{
    KrStartMainWindowPeers(*this, window);
}

void CKrGuiApplication::MainWindowDestroyed(QWidget* window)
{
    KrStopMainWindowWordLists(*this);
    CKrApplicationImpl::MainWindowDestroyed(window);
    KrStopMainWindowPeers();
}
