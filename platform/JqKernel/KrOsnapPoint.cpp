/*
 * Draws a snap marker between a save and a restore of the painter, so that the caller's pen and
 * brush survive.
 */
#include "KrOsnapPoint.h"
#include <QPainter>

bool CKrOsnapPoint::DrawIcon(QPainter& painter, int kind, const QPoint& at, int size)
{
    if (kind != 5 && kind != 7)
        return false;
    const int s = size > 0 ? size : 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The snap markers' colour.
    painter.setPen(QPen(QColor(255, 200, 0), 2, Qt::SolidLine, Qt::SquareCap));
    const int x = at.x(), y = at.y();
    painter.drawLine(x - s, y - s, x + s, y + s);
    painter.drawLine(x - s, y + s, x + s, y - s);
    if (kind == 7)
        painter.drawRect(x - s, y - s, 2 * s, 2 * s);
    // The plus of the extended form, beside the upper right corner.
    const int px = x + s + 4, py = y - s - 4, arm = s > 4 ? 3 : 2;
    // For a marker at (100, 100) with s = 5 the plus is centred at (109, 91) and its arms reach
    // from 106 to 112, clear of the square's edge at 105.
    painter.drawLine(px - arm, py, px + arm, py);
    painter.drawLine(px, py - arm, px, py + arm);
    painter.restore();
    return true;
}
