#pragma once
// The big cross at the cursor: while a window, polygon, fence or lasso
// prompt of a selection waits, a horizontal and a vertical line run across
// the whole view through the cursor, so that the corner or vertex being
// placed can be lined up with the drawing.
#include "KrInputPointManager.h"
#include <QPoint>
#include <QSize>

class CKrBigCrossCursor : public CKrTracker
{
public:
    CKrBigCrossCursor() = default;
    const char* GetName() const override { return "CKrBigCrossCursor"; }

    // Whether a move told it where the cursor is, and where (view pixels).
    bool HasCursor() const { return m_hasCursor; }
    QPoint GetCursor() const { return m_cursor; }

    // Each move over the view moves the two lines: the view paints again
    // the row and the column they leave and the ones they reach.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    // The two lines across the painted area, one pixel wide.
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

private:
    bool m_hasCursor = false;
    QPoint m_cursor;
};
