/*
 * Paints a label's text turned a quarter turn counter-clockwise and swaps width and height in the
 * size hints to match.
 */
#include "KrVerticalLabel.h"
#include "KrProductStyle.h"
#include "KrSystemServices.h"
#include <QPainter>

CKrVerticalLabel::CKrVerticalLabel(QWidget* parent) : QLabel(parent)
{
    QFont f = parent ? parent->font() : font();
    f.setBold(true);
    setFont(f);
}

QSize CKrVerticalLabel::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize CKrVerticalLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

QColor CKrVerticalLabel::TextColor()
{
    const CKrSystemServices* services = GetKrSystemServices();
    const int theme = services ? services->GetColorTheme() : 0;
    return KrProductStyle::GetQuorelColor(theme > 1 ? 7 : 8);
}

void CKrVerticalLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    // With the origin at the widget's centre, a rectangle of swapped sides covers the widget once
    // turned: a 20 by 100 label gets a 100 by 20 text box, whose left edge lands at the bottom.
    painter.translate(QRectF(r).center());
    painter.rotate(270);
    QRectF turned(0, 0, r.height(), r.width());
    turned.translate(-turned.center());
    painter.setPen(TextColor());
    painter.setBrush(Qt::NoBrush);
    painter.drawText(turned, Qt::AlignLeft | Qt::AlignVCenter, text());
}
