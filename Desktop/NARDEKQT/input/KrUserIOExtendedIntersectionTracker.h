#pragma once
// The tracker of the intersection and virtual-intersection overrides: the
// first pick names one curve, the second another, and the answer is the
// intersection of both curves extended that lies nearest the cursor; the
// virtual one intersects them as seen along the view direction.
#include "KrInputPointManager.h"
#include "OdDbObject.h"

class CKrUserIOExtendedIntersectionTracker : public CKrTracker
{
public:
    // mode: 6 intersection, 12 virtual intersection.
    CKrUserIOExtendedIntersectionTracker(CKrTracker* inner, int mode) : m_inner(inner), m_mode(mode) {}
    const char* GetName() const override { return "CKrUserIOExtendedIntersectionTracker"; }
    // The tracker of the interrupted prompt updates and draws first.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override
    {
        if (m_inner)
            m_inner->Update(context, info);
    }
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override
    {
        if (m_inner)
            m_inner->DrawTracker(context, painter);
    }

    void SetSecondStage(bool on) { m_secondStage = on; }
    // One step after a pick (or a cursor move): the first stage takes the
    // snap point at the cursor or the single curve under it; the second the
    // curve under the cursor, and intersects both. `viewDirection` is the
    // direction the view looks along (virtual intersections).
    void Compute(CKrInputPointManager* points, const OdGeVector3d& viewDirection);
    bool IsFound() const { return m_found; }
    const OdGePoint3d& GetResultPoint() const { return m_result; }
    bool HasFirstCurve() const { return !m_firstCurve.isNull(); }
    CKrTracker* GetInnerTracker() const { return m_inner; }

private:
    CKrTracker* m_inner;
    int m_mode;
    OdDbObjectId m_firstCurve;
    OdDbObjectId m_secondCurve;
    OdGePoint3d m_firstPick;
    OdGePoint3d m_secondPick;
    OdGePoint3d m_result;
    bool m_secondStage = false;
    bool m_found = false;
};
