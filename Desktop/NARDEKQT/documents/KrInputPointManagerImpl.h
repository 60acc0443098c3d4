#pragma once
// The input point manager of a document: follows the cursor over the
// document's view, takes the program's custom input events, and tells
// whether it consumed an event (a press may belong to a grip or tracking
// point that it handles itself).
#include "OdGe.h"
#include <QHash>
#include <functional>

class CKrDocumentImpl;
class QEvent;
class QObject;

class CKrInputPointManagerImpl
{
public:
    explicit CKrInputPointManagerImpl(CKrDocumentImpl* document);

    // Custom events (types 1257-1521) are taken and consumed; mouse events
    // over the view move the cursor point and are consumed only when the
    // press hook takes them.
    bool HandleEvent(QObject* receiver, QEvent* event);
    // How many custom events of a type were handed over.
    int GetEventCount(int type) const { return m_eventCounts.value(type); }
    // Between events 1265 and 1266 (an interaction of the user).
    bool IsInteracting() const { return m_interacting; }

    // The current input point is to be skipped: a wait it ends answers none.
    bool IsSkipCurrentInputPoint() const { return m_skip; }
    void SetSkipCurrentInputPoint(bool skip) { m_skip = skip; }
    void ResetSkipCurrentInputPoint() { m_skip = false; }

    // Cursor tracking (snap markers follow the moves) is suspended (false)
    // and restored (true) around synthetic moves.
    void Suspend(bool restore) { m_tracking = restore; }
    bool IsTracking() const { return m_tracking; }
    // Moves seen while tracking was on.
    int GetTrackedMoveCount() const { return m_trackedMoves; }

    // The cursor point in drawing coordinates (y upwards from the bottom of
    // the view).
    OdGePoint3d GetCursorPoint() const { return m_cursor; }

    // Decides whether a press or release over the view is taken here.
    using PressHook = std::function<bool(QEvent* event)>;
    void SetPressHook(PressHook hook) { m_pressHook = std::move(hook); }

private:
    CKrDocumentImpl* m_document;
    QHash<int, int> m_eventCounts;
    OdGePoint3d m_cursor;
    PressHook m_pressHook;
    int m_trackedMoves = 0;
    bool m_interacting = false;
    bool m_skip = false;
    bool m_tracking = true;
};

// The cursor as commands see it.
class CKrCursor
{
public:
    // The point a pick gives: the input point manager's cursor point (the
    // origin without a manager).
    static OdGePoint3d GetFinalPoint(const CKrInputPointManagerImpl* points);
};
