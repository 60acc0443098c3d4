#pragma once
// The application-wide event filter: it sees every event of every object
// first, dispatches the program's custom events and hands input events to
// the innermost waiting loop of the right document.
#include "KrProtocolHandler.h"
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class CKrApplication;
class CKrDocument;
class CKrModalEventLoop;
class QWidget;

// Waits for the main window to be usable again after a modal window
// blocked it, then posts one event 1512. Linux form of the watch on the
// main window's native activation and enabling messages: it watches the
// window's activation, unblocking and enabling events.
class CKrNativeEventFilter : public QObject
{
public:
    explicit CKrNativeEventFilter(QWidget* mainWindow);
    ~CKrNativeEventFilter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool HasPosted() const { return m_posted; }
    // The event posted found the window blocked again (a second modal window
    // followed the first): the next usable moment posts anew.
    void Rearm() { m_posted = false; }

private:
    QPointer<QWidget> m_window;
    QPointer<QObject> m_handle;
    bool m_posted = false;
};


// Posts event 1297 with a counted reference to the active document: what
// the application's dispatch does for every event on a thread other than the
// GUI thread, while the services and the main frame exist.
void KrPostDocumentRelease(CKrApplication* app);

class CKrEventFilter : public QObject
{
public:
    CKrEventFilter();
    ~CKrEventFilter() override;

    // Acts only as the filter of the registered application object.
    bool eventFilter(QObject* receiver, QEvent* event) override;
    // Pops the first deferred expression and sends it to the active document;
    // posts another event while more are queued.
    static void RunOneDeferredExpression();
    // Whether a modal window blocks the main window now.
    static bool IsMainWindowBlocked(QWidget* mainWindow);

    // The running modal loops in the order of creation (the last is the
    // innermost); process-wide, GUI thread only.
    static std::vector<CKrModalEventLoop*>& ModalLoops();
    CKrNativeEventFilter* GetNativeFilter() const { return m_nativeFilter.get(); }

    // The handlers behind events 1308 and 1320; none by default.
    static void SetCloudProtocolHandler(CKrProtocolHandler* handler);
    static void SetBimProtocolHandler(CKrProtocolHandler* handler);

private:
    bool Dispatch(CKrApplication* app, QObject* receiver, QEvent* event);
    bool ModalLoopStep(QObject* receiver, QEvent* event);
    void DeferredExpressionEvent(CKrApplication* app);
    void OpenRequest(CKrApplication* app, QEvent* event);
    void SynthesizeMouseMove(CKrApplication* app, QEvent* event);
    void CloseAndExit(CKrApplication* app, QEvent* event);
    // The open document that an event of the types 1257-1511 names.
    static CKrDocument* EventDocument(CKrApplication* app, QEvent* event);

    std::unique_ptr<CKrNativeEventFilter> m_nativeFilter;
};
