#pragma once
// The user-input service of a document: commands ask it for input, and it
// waits in a modal event loop until a point is picked, queued input answers
// or the wait is cancelled.
#include "KrCommandExpression.h"
#include "KrUserIO.h"
#include <QList>
#include <memory>
#include <utility>
#include <vector>

class CKrSelectionSet;

class CKrUserIOImpl : public CKrUserIO
{
public:
    explicit CKrUserIOImpl(CKrDocument* document);
    ~CKrUserIOImpl() override;

    void InitGet(std::uint32_t flags) override { m_pendingFlags = flags; }
    std::uint32_t GetInputFlags() const override;
    CKrInputContext* GetCurrentInputContext() const override;
    bool IsPending() const override { return !m_requests.empty() || m_rawPending; }
    bool IsWaiting() const override;
    bool IsAnswerPrivate() const override { return m_answerPrivate; }

    OdResBufPtr WaitForInput(const CKrString& prompt, bool pickOnPress, bool pickOnRelease) override;
    OdResBufPtr GetString(const CKrString& prompt) override;
    OdResBufPtr GetPoint(const CKrString& prompt) override;
    // The prompt text to the command line (listeners' prompt operation).
    void Write(const CKrString& text) override;
    void GetRawInput(bool pickOnPress, bool ignoreWhiteSpace, CKrTracker* tracker, OdResBufPtr& out,
                     const CKrTrackerList* trackers) override;
    void WaitForEditorInput(bool pickOnPress, bool pickOnRelease, CKrNoteEditorTracker* tracker,
                            CKrCommandExpression& answer, const CKrTrackerList* trackers) override;

    // One wait with the whole answer (its buffer and the parser data it
    // came with); the buffer is empty when nothing answered. A wait for a
    // document that is not the active one answers -5002 at once.
    // The request lives for the wait, with the given kind and input flags.
    // The caller's tracker and tracker list (either may be null) see the
    // input while the loop runs.
    CKrCommandExpression Wait(const CKrString& prompt, bool pickOnPress, bool pickOnRelease, int kind = 0,
                              std::uint32_t inputFlags = 0, CKrTracker* tracker = nullptr,
                              const CKrTrackerList* trackers = nullptr);
    // The waits running, innermost last: the tracker list and tracker each
    // installed.
    using TrackerEntry = std::pair<const CKrTrackerList*, CKrTracker*>;
    const std::vector<TrackerEntry>& GetTrackerStack() const { return m_trackerStack; }
    // The tracking switches of a request kind: the kind's bits of the
    // prompt-option table, the third switch (0x08) kept off by input flag
    // 0x800.
    static int RequestSwitches(int kind, std::uint32_t inputFlags);
    // Shows an answer that ended a prompt in the command window: the quoted
    // "Cancel" or "Error", else the answer's text and a line feed; only a
    // line feed when the command window shows the typed text already, when
    // there is no command window, or for a secret entry.
    void EchoAnswer(const CKrCommandExpression& answer);
    // An answer read for a command goes to the command's open record of the
    // document's history, unless it came with the secret mark.
    void RecordAnswer(const CKrCommandExpression& answer);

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
    // The flags InitGet set, which only the next request gets.
    std::uint32_t TakePendingFlags();
    // A wait's trackers go to the input point manager in place of those of
    // the wait it runs inside; RemoveTrackers takes them off again and
    // brings the enclosing wait's back.
    void InstallTrackers(CKrTracker* tracker, const CKrTrackerList* trackers);
    void RemoveTrackers(CKrTracker* tracker, const CKrTrackerList* trackers);
    // The selection set that a selection in progress works in (the
    // document's working set), or null.
    CKrSelectionSet* CurrentSelectionSet() const;

    CKrDocument* m_document;
    std::vector<std::unique_ptr<CKrInputContext>> m_requests;
    QList<CKrInputContextReactor*> m_reactors;
    CKrNoteEditorTracker* m_textEditorTracker = nullptr;
    std::uint32_t m_pendingFlags = 0;
    std::vector<TrackerEntry> m_trackerStack;
    // Left by GetRawInput: a prompt counts as pending until the next request
    // has been answered or the document becomes quiescent.
    bool m_rawPending = false;
    // The answer read last came with the secret mark.
    bool m_answerPrivate = false;
};
