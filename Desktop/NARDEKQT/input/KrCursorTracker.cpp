/*
 * Keeps the latest cursor position for trackers and returns the previous one with the view to
 * repaint; an event that is no move changes nothing.
 */
#include "KrCursorTracker.h"
#include "KrDocumentManager.h"
#include "KrHitTestInfo.h"

CKrCursorTracker::Move CKrCursorTracker::FollowMove(const CKrTrackerContext& context, const CKrHitTestInfo& info)
{
    Move move;
    if (!info.moveEvent)
        return move;
    // Saved before m_cursor is overwritten below.
    move.previous = m_cursor;
    move.hadCursor = m_hasCursor;
    m_cursor = info.cursor;
    m_hasCursor = true;
    move.view = context.widget;
    if (!move.view) {
        CKrDocument* document = context.document ? context.document : info.document;
        move.view = document ? document->FindViewWidget() : nullptr;
    }
    return move;
}
