/*
 * Draws the marks that accompany a waiting request: crosses at tracked curves, lines to the cursor
 * and snap icons. Each drawing point is turned into a pixel first, and one that is not finite or
 * lies about a million pixels out is dropped. Lines to the cursor need the point that Update
 * stores, so they are missing until the first move. Pen changes stay between save and restore, so
 * later drawing keeps its own settings.
 */
#include "KrUserIOTracker.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrOsnapPoint.h"
#include "OdGsView.h"
#include <QPainter>
#include <cmath>

namespace {
// Half the length of a marker's arms, in pixels.
constexpr int kMarkerArm = 4;
} // namespace

void CKrUserIOTracker::DrawOtrackMarkers(const CKrTrackerContext& context, QPainter& painter)
{
    if (!context.points || !context.view)
        return;
    std::vector<OdGePoint3d> markers;
    context.points->GetOtrackMarkers(markers);
    if (markers.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 200, 0), 1));
    for (const OdGePoint3d& marker : markers) {
        const OdGePoint2d at = context.view->worldToDevice(marker);
        // Tested before rounding, because a value that does not fit the integer type has no
        // defined result there.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > 1e6 || std::fabs(at.y) > 1e6)
            continue;
        const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
        // With an arm of 4, a marker at x 100 runs from 96 to 104.
        painter.drawLine(x - kMarkerArm, y, x + kMarkerArm, y);
        painter.drawLine(x, y - kMarkerArm, x, y + kMarkerArm);
    }
    painter.restore();
}

void CKrUserIOTracker::DrawDragAnchors(const CKrTrackerContext& context, QPainter& painter)
{
    if (!context.points || !m_haveCursor)
        return;
    for (const OdGePoint3d& anchor : context.points->GetDragAnchors())
        DrawRubberLine(context, painter, anchor, false);
}

void CKrUserIOTracker::DrawRubberLine(const CKrTrackerContext& context, QPainter& painter, const OdGePoint3d& from,
                                      bool dashed) const
{
    if (!context.view || !m_haveCursor)
        return;
    const auto pixel = [&](const OdGePoint3d& point, QPointF& at) {
        const OdGePoint2d device = context.view->worldToDevice(point);
        at = QPointF(device.x, device.y);
        return std::isfinite(device.x) && std::isfinite(device.y) && std::fabs(device.x) < 1e6 &&
               std::fabs(device.y) < 1e6;
    };
    QPointF a, b;
    // If either end is off the range, the whole line is left out; it is not clipped.
    if (!pixel(from, a) || !pixel(m_cursor, b))
        return;
    // White over a dark background, black over a light one (as the
    // cross-hairs).
    const CKrDisplayDeviceBase* device = context.document ? context.document->GetDevice() : nullptr;
    // Without a device the background counts as 0, which gives a white line.
    const OdUInt32 background = device ? device->GetBackgroundColor() : 0;
    // The weights 11, 16 and 5 add up to 32, so grey stays within 0 to 255. Pure green gives 255 *
    // 16 / 32 = 127, just under 128, and so a white line; a white background gives 255 and a black
    // line.
    const int grey = (int(ODGETRED(background)) * 11 + int(ODGETGREEN(background)) * 16 +
                      int(ODGETBLUE(background)) * 5) / 32;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(grey < 128 ? QColor(Qt::white) : QColor(Qt::black), 1, dashed ? Qt::DashLine : Qt::SolidLine));
    painter.drawLine(a, b);
    painter.restore();
}

void CKrUserIOTracker::DrawTrackIcon(const CKrTrackerContext& context, QPainter& painter, const OdGePoint3d& point,
                                     int kind, int size)
{
    if (!context.view)
        return;
    const OdGePoint2d at = context.view->worldToDevice(point);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > 1e6 || std::fabs(at.y) > 1e6)
        return;
    CKrOsnapPoint::DrawIcon(painter, kind, QPoint(int(std::lround(at.x)), int(std::lround(at.y))), size);
}
