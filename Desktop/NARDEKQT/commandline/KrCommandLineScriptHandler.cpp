#include "KrCommandLineScriptHandler.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {
CKrCommandLineScriptHandler*& scriptHandlerCurrent()
{
    static CKrCommandLineScriptHandler* current = nullptr;
    return current;
}

CKrScriptEngine* scriptHandlerEngine()
{
    return GetKrScriptEngine();
}
} // namespace

CKrCommandLineScriptHandler* CKrCommandLineScriptHandler::Current()
{
    return scriptHandlerCurrent();
}

CKrCommandLineScriptHandler::~CKrCommandLineScriptHandler()
{
    CKrScriptEngine* engine = scriptHandlerEngine();
    // Stopped while expressions were still queued (cancelled): no tail.
    if (!m_tail.isEmpty() && (!engine || engine->GetQueueCount() == 0)) {
        // The last script line is handed over as the engine lets go: the
        // tail follows once it has been processed.
        QTimer::singleShot(0, [tail = m_tail] { KrPutIntoCommandLine(tail); });
    }
    if (scriptHandlerCurrent() == this)
        scriptHandlerCurrent() = nullptr;
    if (engine)
        engine->RemoveHandler(this);
}

void CKrCommandLineScriptHandler::OnScriptsStopped()
{
    delete this;
}

bool KrHandleMultiLinePaste(const QString& text)
{
    CKrScriptEngine* engine = scriptHandlerEngine();
    if (CKrCommandLineScriptHandler* old = scriptHandlerCurrent()) {
        // Replaced: its tail never reaches the line.
        old->DropTail();
        delete old;
    }
    const int first = text.indexOf(QLatin1Char('\n'));
    const int last = text.lastIndexOf(QLatin1Char('\n'));
    if (first < 0 || first == last)
        return false;
    if (!engine)
        return true; // no script engine to run the lines: nothing is pasted
    const QString head = text.left(first + 1);
    const QString middle = text.mid(first + 1, last - first);
    auto* handler = new CKrCommandLineScriptHandler(text.mid(last + 1));
    scriptHandlerCurrent() = handler;
    engine->AddHandler(handler);
    engine->RunScriptText(CKrString(middle));
    engine->SetScriptActive(true);
    KrInsertIntoCommandLine(head);
    return true;
}

void KrInsertIntoCommandLine(const QString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr;
    if (window)
        window->GetCommandLine()->InsertPlainText(text);
}

void KrPutIntoCommandLine(const QString& text)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr;
    // The line's input becomes the text: what the paste's first line left
    // there was entered already, and must not be entered again with it.
    if (window)
        window->GetCommandLine()->SetInputText(CKrString(text), false);
}
