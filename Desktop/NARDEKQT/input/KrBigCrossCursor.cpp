/*
 * Moves and paints the cross in two steps: Update stores the new position through FollowMove and
 * only requests repaints, and DrawTracker later draws at the stored position.
 */
#include "KrBigCrossCursor.h"
#include <QPainter>
#include <QWidget>

void CKrBigCrossCursor::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    const Move move = FollowMove(context, info);
    QWidget* widget = move.view;
    if (!widget || (move.hadCursor && move.previous == m_cursor))
        return;
    // Only the strips of the old and the new lines (a pixel either side).
    const int width = widget->width();
    const int height = widget->height();
    const auto strips = [&](const QPoint& at) {
        // With y at 100 the strip covers rows 99 to 101.
        widget->update(QRect(0, at.y() - 1, width, 3));
        widget->update(QRect(at.x() - 1, 0, 3, height));
    };
    // On the first move there are no old lines to clear.
    if (move.hadCursor)
        strips(move.previous);
    strips(m_cursor);
}

void CKrBigCrossCursor::DrawTracker(const CKrTrackerContext& /*context*/, QPainter& painter)
{
    if (!m_hasCursor)
        return;
    const QRect area = painter.window();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(Qt::white), 1));
    painter.drawLine(QPoint(area.left(), m_cursor.y()), QPoint(area.right(), m_cursor.y()));
    painter.drawLine(QPoint(m_cursor.x(), area.top()), QPoint(m_cursor.x(), area.bottom()));
    painter.restore();
}
