#pragma once
// The pick box at the cursor: while a request that picks waits, a square of
// PICKBOX pixels either side of the cursor follows it over the view, the
// area a pick there looks in. A hidden pick box draws nothing and hides the
// view's own cursor as well (a drag whose client shows no cursor); the
// cursor comes back when the pick box goes.
#include "KrCursorTracker.h"
#include <QCursor>
#include <QPointer>
#include <QWidget>

class CKrPickboxCursor : public CKrCursorTracker
{
public:
    explicit CKrPickboxCursor(bool visible = true) : m_visible(visible) {}
    ~CKrPickboxCursor() override;
    CKrPickboxCursor(const CKrPickboxCursor&) = delete;
    CKrPickboxCursor& operator=(const CKrPickboxCursor&) = delete;
    const char* GetName() const override { return "CKrPickboxCursor"; }

    bool IsVisible() const { return m_visible; }
    // Showing it again gives the view its cursor back.
    void SetVisible(bool visible);
    // Half the box's side in pixels: PICKBOX (0 to 50; 3 without host
    // services). 0 draws no box.
    static int HalfSize();

    // Each move over the view moves the box (the view paints it again);
    // a hidden box takes the view's cursor away.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

private:
    void RestoreCursor();

    bool m_visible;
    // The view whose cursor a hidden box replaced, and that cursor.
    QPointer<QWidget> m_hiddenOn;
    QCursor m_savedCursor;
    bool m_hadCursor = false;
};
