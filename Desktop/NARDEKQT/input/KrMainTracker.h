#pragma once
// The default tracker of a document's view: outside prompts it zooms with
// the wheel, pans with the middle button, picks entities into the
// pickfirst set, cancels with Escape, and turns right clicks, double
// clicks and holds into posted commands and the UI manager's actions.
#include "KrGeometryDrag.h"
#include "KrInputPointManager.h"
#include "OdGsView.h"
#include <QPoint>
#include <memory>

class CKrDocument;
class CKrSelectionSetImplPrivate;
class OdGsView;

class CKrMainTracker : public CKrTracker
{
public:
    explicit CKrMainTracker(CKrDocument* document);
    ~CKrMainTracker() override;
    CKrMainTracker(const CKrMainTracker&) = delete;
    CKrMainTracker& operator=(const CKrMainTracker&) = delete;

    const char* GetName() const override { return "CKrMainTracker"; }
    CKrDocument* GetDocument() const { return m_document; }
    bool DoAction(CKrHitTestInfo& info) override;

    // What a hold of the left button would drag.
    CKrSelectionSetImplPrivate* GetDragSet() const { return m_dragSet.get(); }
    bool IsButtonConsumed() const { return m_buttonConsumed; }

    // The zoom of a wheel delta: the factor of the whole notches counted
    // so far (the rest stays in the program's accumulator); 1 for none.
    static double WheelZoomFactor(int delta);
    // Members that are erased or gone leave the set.
    static void RemoveInvalidMembers(CKrSelectionSetImplPrivate& set);
    // The zoom of a pinch that scaled by the factor: ZOOMFACTOR / 300 of
    // the change (a pinch of 2 with ZOOMFACTOR 60 zooms by 1.2).
    static double PinchZoomFactor(double scale);
    // How a hold's drag runs (null: a real drag from the drawing window).
    void SetDragExec(CKrGeometryDrag::Exec exec) { m_dragExec = std::move(exec); }

private:
    bool Act(CKrHitTestInfo& info, bool& endDrag);
    bool WheelZoom(const CKrHitTestInfo& info, OdGsView* view);
    bool Gesture(const CKrHitTestInfo& info, OdGsView* view);
    // Names the view change's undo record when no command runs.
    void NameViewChange(const char* name) const;
    bool StartDrag(const CKrHitTestInfo& info, OdGsView* view);
    bool LeftPress(const CKrHitTestInfo& info, OdGsView* view);
    bool Escape();
    bool RightRelease(CKrHitTestInfo& info, bool& endDrag);
    bool CommandActive() const;
    // The C interface's mouse hook: the event's code (1 left, 4 middle, 2
    // right button) when a hook wants it, else 0; and its posting.
    static int MouseHookCode(const CKrHitTestInfo& info);
    void PostMouseHook(int code, const CKrHitTestInfo& info, OdGsView* view);
    // The view of the document's device under the cursor (the last one
    // whose viewport holds it), or null; its viewport's number (1 the
    // paper sheet itself, 0 unknown).
    OdGsView* ViewUnderCursor(const QPoint& cursor, int* number) const;
    // The innermost running command may not switch viewports (flag
    // 0x8000000).
    bool CommandKeepsViewport() const;
    int ViewportNumberOf(const OdGsView* view) const;

    CKrDocument* m_document;
    struct DragSetDeleter
    {
        void operator()(CKrSelectionSetImplPrivate* set) const;
    };
    std::unique_ptr<CKrSelectionSetImplPrivate, DragSetDeleter> m_dragSet;
    bool m_buttonConsumed = false;
    // Where the last step of a pinch was (device pixels).
    QPoint m_lastGesture;
    // The state of the last gesture (1 started, 2 updated, 3 finished).
    int m_gestureState = 0;
    // The view whose interactive change a pinch holds, from its start to
    // its end.
    OdGsViewPtr m_gestureView;
    void EndGestureChange();
    CKrGeometryDrag::Exec m_dragExec;
};
