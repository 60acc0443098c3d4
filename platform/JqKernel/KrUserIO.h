#pragma once
// The kernel's face of a document's user-input service: commands ask it for
// input, and it waits in a modal event loop until a point is picked, queued
// input answers or the wait is cancelled.
#include "KrString.h"
#include "OdResBuf.h"

class CKrDocument;
class CKrExecutionContext;
class CKrNoteEditorTracker;
class CKrUserIO;

// Told when the document's quiescent state (no command runs) begins and
// ends, and when a prompt of a kind begins (after its prompt text is set)
// and ends (with the result code it returns and its value).
class CKrInputContextReactor
{
public:
    virtual ~CKrInputContextReactor() = default;
    virtual void beginQuiescentState(CKrDocument* /*document*/) {}
    virtual void endQuiescentState(CKrDocument* /*document*/) {}
    virtual void BeginGetPoint(CKrUserIO* /*io*/) {}
    virtual void EndGetPoint(int /*result*/, CKrUserIO* /*io*/, const OdGePoint3d& /*point*/) {}
    virtual void BeginGetString(CKrUserIO* /*io*/) {}
    virtual void EndGetString(int /*result*/, CKrUserIO* /*io*/, const CKrString& /*text*/) {}
};

// One input request: a prompt being asked.
struct CKrInputContext
{
    CKrString prompt;
    // Set while the request waits in a modal loop.
    bool waiting = false;
    // The execution context that was active when the request began.
    CKrExecutionContext* executionContext = nullptr;
};

class CKrUserIO
{
public:
    virtual ~CKrUserIO() = default;

    // Waits for a text answer: a string (5005), or -5002 cancel, -5001
    // error, 5000 none.
    virtual OdResBufPtr GetString(const CKrString& prompt) = 0;
    // A picked point, or typed "x,y" or "x,y,z" (asked again until valid);
    // other results as they come.
    virtual OdResBufPtr GetPoint(const CKrString& prompt) = 0;
    // One wait: the prompt is written; input already queued answers at
    // once; otherwise events 1265 and 1266 frame the modal loop, and the
    // loop's result comes back (5009 a picked point, 5005 typed text, -5002
    // cancel, -5001 error, 5027 a modeless interruption, 5000 none). While
    // a quit is requested, or for a document that is not the active one,
    // nothing waits: -5002.
    virtual OdResBufPtr WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease) = 0;
    // Writes a prompt text to the command line.
    virtual void Write(const CKrString& text) = 0;

    // The innermost request, or null.
    virtual CKrInputContext* GetCurrentInputContext() const = 0;
    // A request exists (a prompt is asked).
    virtual bool IsPending() const = 0;
    // The innermost request waits in a modal loop.
    virtual bool IsWaiting() const = 0;

    // While an in-place text editor owns the input, waits hand it the events.
    virtual void SetTextEditorTracker(CKrNoteEditorTracker* tracker) = 0;
    virtual CKrNoteEditorTracker* GetTextEditorTracker() const = 0;

    // The service's document became the active one.
    virtual void DocumentActivated() {}

    virtual void FireBeginQuiescentState() = 0;
    virtual void FireEndQuiescentState() = 0;
    virtual void AddInputContextReactor(CKrInputContextReactor* reactor) = 0;
    virtual void RemoveInputContextReactor(CKrInputContextReactor* reactor) = 0;
};
