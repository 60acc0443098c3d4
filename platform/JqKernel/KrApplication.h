#pragma once
// The kernel's view of the application object, which every module reaches
// through GetKrApplication(): it owns the system services, the start-up
// switches, the script engine and the queues of deferred input, knows the
// main window, and makes the nested event loops in which prompts wait.
// The application implements it.
#include "KrCommandExpression.h"
#include "KrServices.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class CKrDocument;
class CKrMainFrame;
class CKrNoteEditorTracker;
class CKrStartupSwitches;
class CKrSystemServices;
class QMainWindow;
class QTranslator;
template <class T> class OdArray;

// A nested event loop in which a document's prompt waits for a point,
// typed input, a cancel or an error. The application's event filter hands
// each event to the innermost loop of the event's document.
class CKrInputLoop
{
public:
    virtual ~CKrInputLoop() = default;
    virtual void SetDocument(CKrDocument* document) = 0;
    virtual void SetPickOnPress(bool on) = 0;
    virtual void SetPickOnRelease(bool on) = 0;
    // While an in-place text editor owns the input its tracker gets the events.
    virtual void SetDelegate(bool on, CKrNoteEditorTracker* tracker) = 0;
    // Runs the loop unless the wait has already been answered.
    virtual int Run() = 0;
    // What ended the wait: 5009 a point, 5027 a modeless interruption, 5000
    // none, -5001 error, -5002 cancel, or the input handed over by event 1264.
    virtual const CKrCommandExpression& GetExpression() const = 0;
};

class CKrApplication
{
public:
    using DeferredEntry = QPair<CKrExpressionParserData, OdResBufPtr>;

    virtual ~CKrApplication() = default;

    virtual CKrSystemServices& GetSystemServices() = 0;
    virtual CKrStartupSwitches& GetStartupSwitches() = 0;
    // True when the program was started as an automation server.
    virtual bool IsEmbedding() const = 0;
    virtual void SetStartupComplete() = 0;
    virtual bool IsStartupComplete() const = 0;
    virtual void SetTranslators(const OdArray<QTranslator*>& translators) = 0;
    virtual void ReleaseATFBomb() = 0;

    // The main window and its frame; null before it exists and after it is
    // gone. The main window registers its frame itself.
    virtual QMainWindow* GetMainWindow() const = 0;
    virtual CKrMainFrame* GetMainFrame() const = 0;
    virtual void SetMainFrame(CKrMainFrame* frame) = 0;

    // Commands posted while no document takes them (run one per event
    // 1512), and the application's own list of queued expressions.
    virtual QList<DeferredEntry>& GetDeferredQueue() = 0;
    virtual QList<CKrCommandExpressionPtr>& GetExpressionList() = 0;

    // A new nested event loop for a prompt of the document.
    virtual std::unique_ptr<CKrInputLoop> CreateInputLoop() = 0;
    // Loads a library, on a worker thread once threaded loading is on.
    virtual void* LoadLibrary(const QString& path) = 0;
};

// Loads a library through the application (KrWin's loader without one).
void* KrLoadLibrary(const QString& path);
