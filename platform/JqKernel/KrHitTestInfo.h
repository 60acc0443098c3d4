#pragma once
// What the input point manager tells its trackers about one event of a
// drawing view: the kind of event, the buttons and keys, the cursor in
// device pixels and the states that keep hooks, grips, picks and drags out.
#include <QPoint>

class CKrDocument;

struct CKrHitTestInfo
{
    CKrDocument* document = nullptr;
    QPoint cursor;

    bool wheelEvent = false;
    int wheelDelta = 0; // 120 per notch

    bool moveEvent = false;
    bool leftPress = false, leftRelease = false, leftHeld = false, leftDoubleClick = false;
    bool middlePress = false, middleRelease = false, middleHeld = false, middleDoubleClick = false;
    bool rightPress = false, rightRelease = false, rightHeld = false;
    bool shift = false, ctrl = false;
    bool escape = false;
    // A key press of the document (not a mouse or gesture event).
    bool keyboardEvent = false;
    // A command of the document waits for the user's input.
    bool commandInput = false;
    // A tick of the continuous-event timer while a button stays down.
    bool holdEvent = false;

    bool firstBlocking = false, secondBlocking = false, selectionBlocking = false;
    // Geometry is being dragged over the view.
    bool draggedGeometry = false;
    // How often the end of a drag event was told (see EndDragEvent).
    int dragEventsEnded = 0;
    void EndDragEvent() { ++dragEventsEnded; }
    // Set by a tracker that wants the continuous-event timer stopped.
    bool continuousTimerStopped = false;

    // A touch gesture: a pan (the fingers moved by the pan delta, pixels)
    // or a pinch (the fingers' distance changed by the scale factor since
    // the last step), in its state (1 started, 2 updated, 3 finished) at
    // the gesture position (device pixels, also the cursor).
    bool gestureEvent = false;
    bool panGesture = false, pinchGesture = false;
    int gestureState = 0;
    double panDeltaX = 0.0, panDeltaY = 0.0;
    double pinchScale = 1.0;
    QPoint gesturePosition;
};
