#pragma once
// Inference points: points the user placed in a drawing (temporary tracking
// points) that object tracking may start from. Each is a point entity of
// the drawing on a locked layer of its own, tagged with extended data of a
// registered application of its own. They are the session's, not the
// drawing's: a drawing is saved without them.
#include "OdGe.h"

class OdDbDatabase;
class OdGsView;
struct CKrHitTestInfo;

class CKrInferencePointManager
{
public:
    // The layer of the points, the registered application of their
    // extended data, and the key of a dictionary of the drawing's
    // named-objects dictionary that erasing them removes too.
    static const char* const KR_POINTS_LAYER;
    static const char* const KR_POINTS_XDATA_APP;
    static const char* const KR_INFERENCE_POINTS;

    virtual ~CKrInferencePointManager() = default;

    // Adds a point entity at the point to the current space of a registered
    // drawing (the layer and the application are made when missing).
    virtual void AddPoint(OdDbDatabase* database, const OdGePoint3d& point) = 0;
    // Offers every visible point of the drawing as an object-tracking base
    // point to the input point manager of the hit-test information's
    // document (nothing without information or a view).
    virtual void AddTrackingPoints(OdDbDatabase* database, OdGsView* view, CKrHitTestInfo* info) = 0;
    // Erases the drawing's points (and the dictionary named above).
    virtual void ErasePoints(OdDbDatabase* database) = 0;
    // Makes the points visible again and offers them to object tracking.
    virtual void ShowPoints(OdDbDatabase* database, OdGsView* view) = 0;
    virtual void HidePoints(OdDbDatabase* database) = 0;

    // The drawing's life: registered while it exists (the program's editor
    // reactor tells); the operations above ignore drawings not registered.
    virtual void RegisterDatabase(OdDbDatabase* database) = 0;
    virtual void UnregisterDatabase(OdDbDatabase* database) = 0;
};
