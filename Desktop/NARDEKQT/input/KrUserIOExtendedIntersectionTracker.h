#pragma once
// The tracker of the intersection and virtual-intersection overrides: the
// first pick names one curve, the second another, and the answer is the
// intersection of both curves extended that lies nearest the cursor; the
// virtual one intersects them as seen along the view direction. A curve
// inside block references counts where the references show it.
#include "KrInputPointManager.h"
#include "OdDbObject.h"
#include <vector>

class CKrUserIOExtendedIntersectionTracker : public CKrTracker
{
public:
    // mode: 6 intersection, 12 virtual intersection.
    CKrUserIOExtendedIntersectionTracker(CKrTracker* inner, int mode) : m_inner(inner), m_mode(mode) {}
    // The snap tooltip goes with the tracker.
    ~CKrUserIOExtendedIntersectionTracker() override;
    const char* GetName() const override { return "CKrUserIOExtendedIntersectionTracker"; }
    // The tracker of the interrupted prompt updates and draws first. Each
    // cursor move over a view computes anew at the cursor's drawing point;
    // in the first stage the snap tooltip shows while a first curve is
    // under the cursor.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    // In the first stage, with a first curve: its icon at the curve's point
    // nearest the cursor.
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;

    // The second stage hides the snap tooltip.
    void SetSecondStage(bool on);
    // One step after a pick (or a cursor move): the first stage takes the
    // snap point at the cursor or the single curve under it; the second the
    // curve under the cursor, and intersects both. `viewDirection` is the
    // direction the view looks along (virtual intersections).
    void Compute(CKrInputPointManager* points, const OdGeVector3d& viewDirection);
    bool IsFound() const { return m_found; }
    const OdGePoint3d& GetResultPoint() const { return m_result; }
    bool HasFirstCurve() const { return !m_firstCurve.empty(); }
    CKrTracker* GetInnerTracker() const { return m_inner; }

private:
    // The first curve's points nearest the primary point (none without a
    // first curve).
    bool FirstCurveNearest(CKrInputPointManager* points, OdGePoint3d& nearest) const;
    // The icon and tooltip kind: 5 intersection, 7 virtual intersection.
    int IconKind() const { return m_mode == 12 ? 7 : 5; }

    CKrTracker* m_inner;
    int m_mode;
    // Each curve as the path it was picked by: the block references it sits
    // in, outermost first, then the curve.
    std::vector<OdDbObjectId> m_firstCurve;
    std::vector<OdDbObjectId> m_secondCurve;
    OdGePoint3d m_firstPick;
    OdGePoint3d m_secondPick;
    OdGePoint3d m_result;
    bool m_secondStage = false;
    bool m_found = false;
};
