#pragma once
// The kernel's face of a document's input point manager: it follows the
// cursor over the document's view, takes the program's custom input events,
// and tells whether it consumed an event (a press may belong to a grip or
// tracking point that it handles itself).
#include "OdGe.h"
#include <functional>

class QEvent;
class QObject;

// A tracker of a document's input: told of the cursor and the input events
// by the input point manager it is registered with.
struct CKrHitTestInfo;

class CKrTracker
{
public:
    virtual ~CKrTracker() = default;
    // An event of the view that the trackers before this one left; true
    // when this tracker handled it.
    virtual bool DoAction(CKrHitTestInfo& /*info*/) { return false; }
};

class CKrInputPointManager
{
public:
    virtual ~CKrInputPointManager() = default;

    // Custom events (types 1257-1521) are taken and consumed; mouse events
    // over the view move the cursor point and are consumed only when the
    // press hook takes them.
    virtual bool HandleEvent(QObject* receiver, QEvent* event) = 0;
    // How many custom events of a type were handed over.
    virtual int GetEventCount(int type) const = 0;
    // Between events 1265 and 1266 (an interaction of the user).
    virtual bool IsInteracting() const = 0;

    // The current input point is to be skipped: a wait it ends answers none.
    virtual bool IsSkipCurrentInputPoint() const = 0;
    virtual void SetSkipCurrentInputPoint(bool skip) = 0;
    virtual void ResetSkipCurrentInputPoint() = 0;

    // Cursor tracking (snap markers follow the moves) is suspended (false)
    // and restored (true) around synthetic moves.
    virtual void Suspend(bool restore) = 0;
    virtual bool IsTracking() const = 0;
    // Moves seen while tracking was on.
    virtual int GetTrackedMoveCount() const = 0;

    // The cursor point in drawing coordinates (y upwards from the bottom of
    // the view).
    virtual OdGePoint3d GetCursorPoint() const = 0;

    // The drawing kit changes an object behind the views' back: the
    // manager stops refreshing the views for the cursor (markers and
    // tracking) until its next input point. A manager that draws nothing
    // into the views has nothing to stop.
    virtual void DisableViewUpdates() {}

    // The working plane: the plane of the current coordinate system, in
    // which points are given (origin and unit axes). World XY unless a
    // manager knows better.
    virtual void GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
    {
        origin = OdGePoint3d();
        xAxis = OdGeVector3d(1.0, 0.0, 0.0);
        yAxis = OdGeVector3d(0.0, 1.0, 0.0);
    }
    // The plane of that system (its coordinate system the origin and axes).
    virtual OdGePlane GetWorkingPlane() const
    {
        OdGePoint3d origin;
        OdGeVector3d x, y;
        GetWorkingPlaneSystem(origin, x, y);
        return OdGePlane(origin, x, y);
    }
    // From world coordinates to those of the working plane (x and y along
    // its axes, z along its normal).
    virtual OdGeMatrix3d WorldToWorkingPlaneMatrix() const
    {
        OdGePoint3d origin;
        OdGeVector3d x, y;
        GetWorkingPlaneSystem(origin, x, y);
        OdGeMatrix3d toWorld;
        toWorld.setCoordSystem(origin, x, y, x.crossProduct(y));
        return toWorld.inverse();
    }

    // Lets the manager's trackers see an event (the key releases that reach
    // a window while a shortcut key's command is submitted). A manager
    // without trackers has nothing to update.
    virtual void UpdateTrackers(QEvent* /*event*/) {}

    // The trackers that see the input: each once, one added with `last`
    // after the others, otherwise before them. A manager without trackers
    // keeps none.
    virtual void AddTracker(CKrTracker* /*tracker*/, bool /*last*/) {}
    virtual void RemoveTracker(CKrTracker* /*tracker*/) {}
    virtual bool HasTracker(const CKrTracker* /*tracker*/) const { return false; }

    // Decides whether a press or release over the view is taken here.
    using PressHook = std::function<bool(QEvent* event)>;
    virtual void SetPressHook(PressHook hook) = 0;
};
