#pragma once
// The nested event loop in which a document's user-input service waits for a
// point, typed input, a cancel or an error. The application's event filter
// hands each event to the innermost loop of the event's document.
#include "KrApplication.h"
#include "KrCommandExpression.h"
#include <QEventLoop>

class CKrDocument;
class CKrNoteEditorTracker;

class CKrModalEventLoop : public QEventLoop, public CKrInputLoop
{
public:
    // Registers the loop as the innermost one.
    explicit CKrModalEventLoop(QObject* parent = nullptr);
    ~CKrModalEventLoop() override;

    // Whether the event was consumed; sets the result and ends the loop when
    // the wait is answered. Keys that come between the answer and the end
    // of the wait are posted again, for what follows.
    bool eventFilter(QObject* receiver, QEvent* event) override;
    // Runs the loop unless the wait has already been answered.
    int Run() override;

    void SetDocument(CKrDocument* document) override { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }
    void SetPickOnPress(bool on) override { m_pickOnPress = on; }
    void SetPickOnRelease(bool on) override { m_pickOnRelease = on; }
    // While an in-place text editor owns the input its tracker gets the events.
    void SetDelegate(bool on, CKrNoteEditorTracker* tracker) override
    {
        m_delegate = on;
        m_textEditorTracker = on ? tracker : nullptr;
    }
    // What ended the wait: 5009 a point, 5027 a modeless interruption, 5000
    // none, -5001 error, -5002 cancel, or the input handed over by event 1264.
    const CKrCommandExpression& GetExpression() const override { return m_expression; }
    bool IsDone() const { return m_done; }

    // Bit of DEBUGMODE2 that makes presses synthesized from touch pick nothing.
    static constexpr qint32 kTouchDebugBit = 0x100000;

private:
    void Finish();
    bool DelegateFilter(QObject* receiver, QEvent* event);

    CKrDocument* m_document = nullptr;
    bool m_pickOnPress = false;
    bool m_pickOnRelease = false;
    CKrCommandExpression m_expression;
    bool m_done = false;
    bool m_delegate = false;
    CKrNoteEditorTracker* m_textEditorTracker = nullptr;
};
