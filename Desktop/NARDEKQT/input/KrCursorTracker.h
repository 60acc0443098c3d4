#pragma once
// A tracker drawn at the cursor (the pick box, the big cross): it keeps
// where the last move over the view put the cursor.
#include "KrInputPointManager.h"
#include <QPoint>

class QWidget;

class CKrCursorTracker : public CKrTracker
{
public:
    // Whether a move told it where the cursor is, and where (view pixels).
    bool HasCursor() const { return m_hasCursor; }
    QPoint GetCursor() const { return m_cursor; }

protected:
    // What a move did: the view it moved over (null for an event that is no
    // move, or without a view) and where the cursor was before it.
    struct Move
    {
        QWidget* view = nullptr;
        bool hadCursor = false;
        QPoint previous;
    };
    // Takes the cursor of a move; any other event leaves it. The view is the
    // context's widget, else the view of the context's document or the move's.
    Move FollowMove(const CKrTrackerContext& context, const CKrHitTestInfo& info);

    bool m_hasCursor = false;
    QPoint m_cursor;
};
