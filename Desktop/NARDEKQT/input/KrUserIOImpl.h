#pragma once
// The user-input service of a document: commands ask it for input, and it
// waits in a modal event loop until a point is picked, queued input answers
// or the wait is cancelled.
#include "KrCommandExpression.h"
#include "KrUserIO.h"
#include <QList>
#include <memory>
#include <vector>

class CKrUserIOImpl : public CKrUserIO
{
public:
    explicit CKrUserIOImpl(CKrDocument* document);
    ~CKrUserIOImpl() override;

    CKrInputContext* GetCurrentInputContext() const override;
    bool IsPending() const override { return !m_requests.empty(); }
    bool IsWaiting() const override;

    OdResBufPtr WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease) override;
    OdResBufPtr GetString(const CKrString& prompt) override;
    OdResBufPtr GetPoint(const CKrString& prompt) override;
    // The prompt text to the command line (listeners' prompt operation).
    void Write(const CKrString& text) override;

    // One wait with the whole answer (its buffer and the parser data it
    // came with); the buffer is empty when nothing answered. A wait for a
    // document that is not the active one answers -5002 at once.
    CKrCommandExpression Wait(const CKrString& prompt, bool pickOnPress, bool pickOnRelease);
    // Shows an answer that ended a prompt in the command window: the quoted
    // "Cancel" or "Error", else the answer's text and a line feed; only a
    // line feed when the command window shows the typed text already, when
    // there is no command window, or for a secret entry.
    void EchoAnswer(const CKrCommandExpression& answer);

    void SetTextEditorTracker(CKrNoteEditorTracker* tracker) override { m_textEditorTracker = tracker; }
    CKrNoteEditorTracker* GetTextEditorTracker() const override { return m_textEditorTracker; }

    void FireBeginQuiescentState() override;
    void FireEndQuiescentState() override;
    void AddInputContextReactor(CKrInputContextReactor* reactor) override;
    void RemoveInputContextReactor(CKrInputContextReactor* reactor) override;

private:
    // Calls each registered reactor still registered when its turn comes.
    template <class F>
    void NotifyReactors(F&& notify);

    CKrDocument* m_document;
    std::vector<std::unique_ptr<CKrInputContext>> m_requests;
    QList<CKrInputContextReactor*> m_reactors;
    CKrNoteEditorTracker* m_textEditorTracker = nullptr;
};
