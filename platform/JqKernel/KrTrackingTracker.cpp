/*
 * Snaps a cursor direction to one of two axes, either way, and measures points along it from a
 * fixed start. Cursor moves and explicit points both go through SetCursorPoint, which updates the
 * direction that the GetTrackingPoint overloads use.
 */
#include "KrTrackingTracker.h"
#include "KrDocumentManager.h"
#include "KrHitTestInfo.h"
#include "OdGsView.h"
#include <cmath>

namespace {
OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
    const double length = v.length();
    // A near-zero or non-finite vector cannot be normalized, so the fallback is used.
    return length > 1e-12 && std::isfinite(length) ? v / length : fallback;
}
} // namespace

CKrTrackingTracker::CKrTrackingTracker(const OdGePoint3d& start, const OdGeVector3d& xAxis,
                                       const OdGeVector3d& yAxis)
    : m_start(start), m_x(unitOr(xAxis, OdGeVector3d(1.0, 0.0, 0.0))), m_y(unitOr(yAxis, OdGeVector3d(0.0, 1.0, 0.0))),
      m_direction(m_x)
{
}

bool CKrTrackingTracker::DoAction(CKrHitTestInfo& info)
{
    if (!info.moveEvent || !info.document)
        return false;
    if (OdGsView* view = info.document->GetActiveView())
        SetCursorPoint(view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y())));
    return false;
}

void CKrTrackingTracker::SetCursorPoint(const OdGePoint3d& point)
{
    const OdGeVector3d d = point - m_start;
    const double u = d.dotProduct(m_x), v = d.dotProduct(m_y);
    if (!std::isfinite(u) || !std::isfinite(v) || (std::fabs(u) <= 1e-12 && std::fabs(v) <= 1e-12))
        return;
    // The larger component wins and a tie goes to the first axis: u = 3, v = -5 gives -m_y.
    if (std::fabs(u) >= std::fabs(v))
        m_direction = u >= 0.0 ? m_x : -m_x;
    else
        m_direction = v >= 0.0 ? m_y : -m_y;
}

void CKrTrackingTracker::SetDirection(const OdGeVector3d& direction)
{
    m_direction = unitOr(direction, m_direction);
}

OdGePoint3d CKrTrackingTracker::GetTrackingPoint(double distance) const
{
    return std::isfinite(distance) ? m_start + m_direction * distance : m_start;
}

OdGePoint3d CKrTrackingTracker::GetTrackingPoint(const OdGePoint3d& point)
{
    SetCursorPoint(point);
    // The direction has unit length, so the dot product is the distance. From the origin with the
    // default axes, (3, -5, 0) gives 5 along -Y, hence (0, -5, 0).
    return GetTrackingPoint((point - m_start).dotProduct(m_direction));
}
