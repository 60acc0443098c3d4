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
class CKrTracker
{
public:
    virtual ~CKrTracker() = default;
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

    // Decides whether a press or release over the view is taken here.
    using PressHook = std::function<bool(QEvent* event)>;
    virtual void SetPressHook(PressHook hook) = 0;
};
