#pragma once
// The user-input service of a document: commands ask it for input, and it
// waits in a modal event loop until a point is picked, queued input answers
// or the wait is cancelled.
#include "KrCommandToken.h"
#include <QList>
#include <memory>
#include <vector>

class CKrDocument;
class CKrDocumentImpl;
class CKrExecutionContext;
class CKrNoteEditorTracker;

// Told when the document's quiescent state (no command runs) begins and ends.
class CKrInputContextReactor
{
public:
    virtual ~CKrInputContextReactor() = default;
    virtual void beginQuiescentState(CKrDocument* /*document*/) {}
    virtual void endQuiescentState(CKrDocument* /*document*/) {}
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

class CKrUserIOImpl : public CKrUserIO
{
public:
    explicit CKrUserIOImpl(CKrDocumentImpl* document);
    ~CKrUserIOImpl() override;

    // The innermost request, or null.
    CKrInputContext* GetCurrentInputContext() const;
    // A request exists (a prompt is asked).
    bool IsPending() const { return !m_requests.empty(); }
    // The innermost request waits in a modal loop.
    bool IsWaiting() const;

    // One wait: the prompt is written; input already queued answers at
    // once; otherwise events 1265 and 1266 frame the modal loop, and the
    // loop's result comes back (5009 a picked point, 5005
    // typed text, -5002 cancel, -5001 error, 5027 a modeless interruption,
    // 5000 none). While a quit is requested nothing waits: -5002.
    OdResBufPtr WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease);
    OdResBufPtr GetString(const CKrString& prompt) override;
    // A picked point, or typed "x,y" or "x,y,z" (asked again until valid);
    // other results as they come.
    OdResBufPtr GetPoint(const CKrString& prompt);
    // The prompt text to the command line (listeners' prompt operation).
    void Write(const CKrString& text) override;

    // While an in-place text editor owns the input, waits hand it the events.
    void SetTextEditorTracker(CKrNoteEditorTracker* tracker) { m_textEditorTracker = tracker; }
    CKrNoteEditorTracker* GetTextEditorTracker() const { return m_textEditorTracker; }

    void FireBeginQuiescentState();
    void FireEndQuiescentState();
    void AddInputContextReactor(CKrInputContextReactor* reactor);
    void RemoveInputContextReactor(CKrInputContextReactor* reactor);

private:
    CKrDocumentImpl* m_document;
    std::vector<std::unique_ptr<CKrInputContext>> m_requests;
    QList<CKrInputContextReactor*> m_reactors;
    CKrNoteEditorTracker* m_textEditorTracker = nullptr;
};
