#pragma once
// The tracker of the tracking point modifier: from the current tracking
// point it follows the cursor along the working plane's axes (the axis,
// either way, that lies nearest the direction to the cursor) and gives the
// next tracking point along that direction.
#include "KrInputPointManager.h"
#include "OdGe.h"

class CKrTrackingTracker : public CKrTracker
{
public:
    // From `start`, along the plane's axes (X first).
    CKrTrackingTracker(const OdGePoint3d& start, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis);

    const char* GetName() const override { return "CKrTrackingTracker"; }
    // A cursor move over the document's active view turns the direction
    // towards the cursor; the event is left to the trackers after this.
    bool DoAction(CKrHitTestInfo& info) override;

    // Turns the direction towards the point (nothing for the start point
    // itself).
    void SetCursorPoint(const OdGePoint3d& point);
    OdGeVector3d GetDirection() const { return m_direction; }
    // Goes on along the direction another tracker had (a null one is
    // ignored).
    void SetDirection(const OdGeVector3d& direction);
    OdGePoint3d GetStartPoint() const { return m_start; }

    // The point the distance away from the start along the direction.
    OdGePoint3d GetTrackingPoint(double distance) const;
    // The point turned into the direction towards it and then projected
    // onto the line from the start along that direction.
    OdGePoint3d GetTrackingPoint(const OdGePoint3d& point);

private:
    OdGePoint3d m_start;
    OdGeVector3d m_x;
    OdGeVector3d m_y;
    OdGeVector3d m_direction;
};
