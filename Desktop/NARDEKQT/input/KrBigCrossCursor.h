#pragma once
// The big cross at the cursor: while a window, polygon, fence or lasso
// prompt of a selection waits, a horizontal and a vertical line run across
// the whole view through the cursor, so that the corner or vertex being
// placed can be lined up with the drawing.
#include "KrCursorTracker.h"

class CKrBigCrossCursor : public CKrCursorTracker
{
public:
    CKrBigCrossCursor() = default;
    const char* GetName() const override { return "CKrBigCrossCursor"; }

    // Each move over the view moves the two lines: the view paints again
    // the row and the column they leave and the ones they reach.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    // The two lines across the painted area, one pixel wide.
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
};
