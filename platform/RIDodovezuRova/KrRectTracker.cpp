/*
 * Keeps a rubber-band rectangle between a fixed anchor and the cursor. Update stores the moved
 * corner and asks for a repaint, and DrawTracker later projects both corners and paints the
 * outline.
 */
#include "KrRectTracker.h"
#include "OdGsView.h"
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QWidget>
#include <algorithm>

void CKrRectTracker::Update(const CKrTrackerContext& context, CKrHitTestInfo& /*info*/)
{
    if (!context.points)
        return;
    const OdGePoint3d cursor = context.points->GetCursorPoint();
    if (cursor == m_corner)
        return;
    m_corner = cursor;
    // Only schedules a paint; nothing is drawn at this point.
    if (context.widget)
        context.widget->update();
}

QRectF CKrRectTracker::DeviceRect(const OdGsView* view) const
{
    if (!view)
        return QRectF();
    const OdGePoint2d a = view->worldToDevice(m_anchor);
    const OdGePoint2d b = view->worldToDevice(m_corner);
    // Normalized because the cursor may lie on either side of the anchor, which would give a
    // negative width or height.
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
}

void CKrRectTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (!context.view)
        return;
    painter.save();
    QPen pen(Qt::white);
    // Keeps the line width the same under any scaling of the painter.
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(DeviceRect(context.view));
    painter.restore();
}

void CKrRectTracker::BoxOf(const OdGePoint3d& first, const OdGePoint3d& second, OdGePoint3d& minPoint,
                           OdGePoint3d& maxPoint)
{
    // (5,1,0) and (2,4,0) give (2,1,0) and (5,4,0). The outputs must not be the input points,
    // which are read again after minPoint is written.
    minPoint = OdGePoint3d(std::min(first.x, second.x), std::min(first.y, second.y), std::min(first.z, second.z));
    maxPoint = OdGePoint3d(std::max(first.x, second.x), std::max(first.y, second.y), std::max(first.z, second.z));
}
