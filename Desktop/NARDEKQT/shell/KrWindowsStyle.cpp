/*
 * Forwards style calls to a wrapped Qt style that is chosen once, at construction, and draws one
 * primitive, the dock-widget resize handle, with its own lines. The wrapped style is called
 * directly as an object of its own, so virtual calls made inside it stay there and do not come
 * back to this class. A QStyle virtual that is not overridden here is answered by the QCommonStyle
 * base, not by the wrapped style.
 */
#include "KrWindowsStyle.h"
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
// Tries the styles in order of preference. The factory answers null for a name it does not know,
// which moves on to the next; the last choice needs no plugin, so m_style is never null. The
// caller owns the result.
QStyle* createWrappedStyle()
{
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windowsxp")))
        return style;
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windows")))
        return style;
    return new QCommonStyle;
}
} // namespace

CKrWindowsStyle::CKrWindowsStyle() : m_style(createWrappedStyle()) {}

CKrWindowsStyle::~CKrWindowsStyle()
{
    // The factory hands its style over to the caller and no parent is set, so it has to be deleted
    // here.
    delete m_style;
}

// Polish and unpolish go to the same object, so whatever the wrapped style sets up on a widget or
// the application is also undone by it.
void CKrWindowsStyle::polish(QWidget* widget) { m_style->polish(widget); }
void CKrWindowsStyle::polish(QApplication* application) { m_style->polish(application); }
void CKrWindowsStyle::polish(QPalette& palette) { m_style->polish(palette); }
void CKrWindowsStyle::unpolish(QWidget* widget) { m_style->unpolish(widget); }
void CKrWindowsStyle::unpolish(QApplication* application) { m_style->unpolish(application); }

void CKrWindowsStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    // The handle's own drawing reads the option and uses the painter, so a call that lacks either
    // goes to the wrapped style, like the other elements.
    if (element != PE_IndicatorDockWidgetResizeHandle || !option || !painter) {
        m_style->drawPrimitive(element, option, painter, widget);
        return;
    }
    int x1, y1, x2, y2;
    // getCoords gives inclusive corners: a 100 by 6 rectangle at 0,0 has x2 = 99 and y2 = 5. In
    // the horizontal case the light line is then at y = 0, the dark one at 4 and the shadow at 5.
    option->rect.getCoords(&x1, &y1, &x2, &y2);
    const QPen oldPen = painter->pen();
    if (option->state & State_Horizontal) {
        painter->setPen(option->palette.light().color());
        painter->drawLine(x1, y1, x2, y1);
        painter->setPen(option->palette.dark().color());
        painter->drawLine(x1, y2 - 1, x2, y2 - 1);
        painter->setPen(option->palette.shadow().color());
        painter->drawLine(x1, y2, x2, y2);
    } else {
        // The same three lines turned upright: light on the left edge, dark and shadow on the two
        // rightmost columns.
        painter->setPen(option->palette.light().color());
        painter->drawLine(x1, y1, x1, y2);
        painter->setPen(option->palette.dark().color());
        painter->drawLine(x2 - 1, y1, x2 - 1, y2);
        painter->setPen(option->palette.shadow().color());
        painter->drawLine(x2, y1, x2, y2);
    }
    // The painter belongs to the caller, who may go on drawing with it, so its pen is put back.
    painter->setPen(oldPen);
}

void CKrWindowsStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    m_style->drawControl(element, option, painter, widget);
}

QRect CKrWindowsStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return m_style->subElementRect(element, option, widget);
}

void CKrWindowsStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const
{
    m_style->drawComplexControl(control, option, painter, widget);
}

QRect CKrWindowsStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                      const QWidget* widget) const
{
    return m_style->subControlRect(control, option, subControl, widget);
}

int CKrWindowsStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    return m_style->pixelMetric(metric, option, widget);
}

QSize CKrWindowsStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const
{
    return m_style->sizeFromContents(type, option, size, widget);
}

int CKrWindowsStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    return m_style->styleHint(hint, option, widget, returnData);
}

QPixmap CKrWindowsStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption* option,
                                        const QWidget* widget) const
{
    return m_style->standardPixmap(standardPixmap, option, widget);
}

QIcon CKrWindowsStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const
{
    return m_style->standardIcon(standardIcon, option, widget);
}

QPixmap CKrWindowsStyle::generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                             const QStyleOption* option) const
{
    return m_style->generatedIconPixmap(iconMode, pixmap, option);
}

int CKrWindowsStyle::layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                                   Qt::Orientation orientation, const QStyleOption* option,
                                   const QWidget* widget) const
{
    return m_style->layoutSpacing(control1, control2, orientation, option, widget);
}
