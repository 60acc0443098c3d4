#pragma once
// The trackers a point or value request installs for its waits around the
// command's own tracker: a plain wrapper, and one that also draws the
// rubber band from a base point.
#include "KrInputPointManager.h"
#include "KrSelectionFilter.h"
#include <QPoint>
#include <functional>
#include <vector>

class CKrSelectionSetImplPrivate;

class CKrUserIOTracker : public CKrTracker
{
public:
    explicit CKrUserIOTracker(CKrEdInputTracker* user) : m_user(user) {}
    const char* GetName() const override { return "CKrUserIOTracker"; }
    CKrEdInputTracker* GetUserTracker() const { return m_user; }
    // Follows the cursor: each move over the view hands the command's
    // tracker the drawing's point under the cursor, and the view is drawn
    // again when this tracker shows something that follows it.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    // The command's tracker draws its preview as the drag mode says: the
    // input point manager's client mode while one is set, else DRAGMODE;
    // 0 never, 1 once "drag" was typed at the request (RequestPreview), 2
    // always. With the preview come the rubber lines from the client's
    // anchor points to the cursor.
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
    void RequestPreview() { m_previewRequested = true; }
    // Whether the preview is drawn now under the context's drag mode.
    bool ShowsPreview(const CKrTrackerContext& context) const;
    // Draws the icon of a snap kind (the kernel's CKrOsnapPoint icons) at a
    // drawing point of the context's view, `size` its half width in
    // pixels. Nothing without a view or off any sensible pixel.
    static void DrawTrackIcon(const CKrTrackerContext& context, QPainter& painter, const OdGePoint3d& point, int kind,
                              int size);

protected:
    // Whether something this tracker draws follows the cursor.
    virtual bool FollowsCursor(const CKrTrackerContext& context) const;
    // A line from the drawing point to the cursor's point, in the colour
    // that stands out from the view's background; dashed when asked.
    void DrawRubberLine(const CKrTrackerContext& context, QPainter& painter, const OdGePoint3d& from,
                        bool dashed) const;

private:
    // While the request waits: a small cross at each curve that the
    // extension and parallel snaps follow (the input point manager's
    // markers), in the context's view.
    void DrawOtrackMarkers(const CKrTrackerContext& context, QPainter& painter);
    void DrawDragAnchors(const CKrTrackerContext& context, QPainter& painter);

    CKrEdInputTracker* m_user;
    OdGePoint3d m_cursor;
    bool m_haveCursor = false;
    bool m_previewRequested = false;
};

class CKrUserIOLineTracker : public CKrUserIOTracker
{
public:
    // The two flags are the rubber band's drawing switches (the request's
    // input flag 0x20 and the caller's line flag).
    CKrUserIOLineTracker(CKrEdInputTracker* user, const OdGePoint3d& basePoint, bool firstFlag, bool secondFlag)
        : CKrUserIOTracker(user), m_basePoint(basePoint), m_firstFlag(firstFlag), m_secondFlag(secondFlag)
    {
    }
    const char* GetName() const override { return "CKrUserIOLineTracker"; }
    const OdGePoint3d& GetBasePoint() const { return m_basePoint; }
    bool GetFirstFlag() const { return m_firstFlag; }
    bool GetSecondFlag() const { return m_secondFlag; }
    // The command's preview as the wrapper draws it, and the rubber band
    // from the base point to the cursor (dashed with the first flag).
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

protected:
    bool FollowsCursor(const CKrTrackerContext&) const override { return true; }

private:
    OdGePoint3d m_basePoint;
    bool m_firstFlag;
    bool m_secondFlag;
};

// The rubber-band rectangle of a corner request, from its first corner;
// for a selection also the rubber polygon or fence line of a point series
// and the lasso that a drag traces (KrSelectionTrackers.cpp).
class CKrFrameTracker : public CKrTracker
{
public:
    // colourMode: -1 with input flag 0x20, -2 without (the two frame
    // colours of window and crossing selection).
    CKrFrameTracker(const OdGePoint3d& corner, int colourMode) : m_corner(corner), m_colourMode(colourMode)
    {
        m_points.push_back(corner);
    }
    // The window a pick starts at `start`; an implied one is a window when
    // the cursor lies right of the start and a crossing when it lies left.
    CKrFrameTracker(CKrSelectionSetImplPrivate* set, const CKrSelectionFilter& filter, const OdGePoint3d& start,
                    bool implied);
    // An explicit frame: frame mode 0 a rectangle, 1 a polygon, 2 a fence
    // line through the points; colour mode 1 window, 2 crossing, -1 fence.
    // singlePoint: the series holds its first point only (a drag from it
    // may trace a lasso).
    CKrFrameTracker(CKrSelectionSetImplPrivate* set, const CKrSelectionFilter& filter, int frameMode, int colourMode,
                    const std::vector<OdGePoint3d>& points, bool singlePoint);
    const char* GetName() const override { return "CKrFrameTracker"; }
    const OdGePoint3d& GetCorner() const { return m_corner; }
    int GetColourMode() const { return m_colourMode; }
    int GetFrameMode() const { return m_frameMode; }
    // A corner request only draws the frame: it selects nothing.
    void DisableSelection(bool off) { m_selectionDisabled = off; }
    bool IsSelectionDisabled() const { return m_selectionDisabled; }

    // Follows the cursor (and, for a lasso, traces its path) and draws the
    // frame over the view.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
    // Every move of the cursor traces the lasso, button held or not.
    void ForceLassoSelection() { m_lasso = m_lassoForced = true; }
    // A move with the left button held away from the start turns the frame
    // into a lasso that the drag traces.
    void AllowLasso(bool on) { m_lassoAllowed = on; }
    bool IsLasso() const { return m_lasso; }
    // True when the frame makes the selection itself: a lasso with a path
    // that encloses something (three points at least).
    bool NeedCustomSelection() const;
    // Selects through the lasso (window or crossing polygon by the frame's
    // colour mode, for an implied frame clockwise a window and
    // counter-clockwise a crossing; a fence lasso selects what its path
    // crosses) and gives the path as the outline; false when there is no
    // lasso to select by.
    bool DoCustomSelection(OdGsView* view, std::vector<OdGePoint3d>& outline, bool flag = false);
    const std::vector<OdGePoint3d>& GetLassoPath() const { return m_path; }
    // The left button was let go since the frame began (and where).
    bool IsReleased() const { return m_released; }
    const OdGePoint3d& GetReleasePoint() const { return m_releasePoint; }
    // The cursor's drawing point last seen, and whether one was seen.
    bool GetCursorPoint(OdGePoint3d& point) const
    {
        point = m_cursorPoint;
        return m_haveCursor;
    }
    // The corners or vertices the frame draws now (the cursor last).
    std::vector<OdGePoint3d> GetOutline() const;

private:
    OdGePoint3d m_corner;
    int m_colourMode;
    bool m_selectionDisabled = false;
    CKrSelectionSetImplPrivate* m_set = nullptr;
    CKrSelectionFilter m_filter;
    int m_frameMode = 0;
    bool m_implied = false;
    bool m_singlePoint = false;
    std::vector<OdGePoint3d> m_points;
    bool m_lasso = false;
    bool m_lassoForced = false;
    bool m_lassoAllowed = false;
    std::vector<OdGePoint3d> m_path;
    QPoint m_lastPathPixel;
    OdGePoint3d m_cursorPoint;
    bool m_haveCursor = false;
    bool m_released = false;
    OdGePoint3d m_releasePoint;
};

// Tells a click from a press-and-drag: it follows the left button from the
// press that answers a pick until the release (a click) or until the
// cursor moves the drag distance with the button held (a press-and-drag).
class CKrClickTracker : public CKrTracker
{
public:
    const char* GetName() const override { return "CKrClickTracker"; }
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    bool DoAction(CKrHitTestInfo& info) override;
    bool IsPressed() const { return m_pressed; }
    bool IsReleased() const { return m_released; }
    bool IsPressAndDrag() const { return m_dragged; }
    // While the press seen is neither released nor dragged, waits (the
    // view's events go on) until one of the two happens or the button is
    // up; the tracker is in the manager meanwhile.
    void Settle(CKrInputPointManager* points);
    // Pixels the cursor moves with the button held before it is a drag.
    static int DragDistance();

private:
    void Follow(const CKrHitTestInfo& info);
    bool m_pressed = false;
    bool m_released = false;
    bool m_dragged = false;
    QPoint m_pressPixel;
};

// Runs the view's events until `done` answers true or the left mouse
// button is up; the trackers given are in the manager meanwhile.
void KrWaitWhileLeftHeld(CKrInputPointManager* points, const std::vector<CKrTracker*>& trackers,
                         const std::function<bool()>& done);
