#pragma once
// The point and distance requests of a document's user-input service, with
// their options, beside its plain requests (the service implements both
// faces; KrPointUserIO finds this one). The keywords of a request are set
// before it with CKrUserIO::InitGet.
#include "KrInputPointManager.h"
#include "KrInterfaces.h"
#include "KrUserIO.h"
#include "OdGe.h"

class CKrPointUserIO
{
public:
    virtual ~CKrPointUserIO() = default;
    // A point: picked (with the running object snaps), typed (absolute,
    // relative to the base point or LASTPOINT, polar), a number typed as a
    // distance along the cursor's direction, or a point modifier's. With a
    // base point the rubber band runs from it to the cursor. 5100 with the
    // point, -5005 a keyword of the request or an empty answer
    // (GetLastKeyword tells which: empty for Enter), -5002 cancel, -5001
    // error. LASTPOINT is the point after 5100.
    virtual int GetPoint(const CKrString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                         OdGePoint3d* result, CKrEdInputTracker* tracker = nullptr,
                         const CKrString& invalidMessage = CKrString(), bool lineFlag = false,
                         const CKrTrackerList* trackers = nullptr, const OdGePlane* plane = nullptr) = 0;
    // A distance: a typed number, or two points (the first may be the base
    // point, from which the rubber band runs). Answers as GetPoint;
    // LASTPOINT is unchanged.
    virtual int GetDist(const CKrString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                        double* result, const CKrUserIO::CKrRange<double>* range = nullptr,
                        CKrEdInputTracker* tracker = nullptr, const CKrString& invalidMessage = CKrString(),
                        bool lineFlag = false, const CKrTrackerList* trackers = nullptr,
                        const OdGePlane* plane = nullptr) = 0;
};

// The point face of a user-input service; null when it has none.
inline CKrPointUserIO* KrPointUserIO(CKrUserIO* io) { return dynamic_cast<CKrPointUserIO*>(io); }
