/*
 * Draws the sheet tabs in place of the platform style. Qt splits each tab into a shape and a
 * label, and drawControl sends these to DrawTabShape and DrawTabLabel; both work out the fill from
 * the same selection flag and colour scheme, so the label can be checked against the background it
 * really gets. The scheme is read anew at each drawing, while the bar's base text colour is set
 * when the style polishes the widget. What is not about tabs goes on to QProxyStyle.
 */
#include "KrSheetTabStyle.h"
#include "KrProductStyle.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTab>
#include <QTabBar>
#include <algorithm>
#include <cmath>

namespace {
int sheetStyleScheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetColorTheme() : 0;
}

const QStyleOptionTab* sheetStyleTabOption(const QStyleOption* option)
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    // An option of an older version counts as no tab option, and the drawing methods then draw
    // nothing.
    return tab && tab->version >= 3 ? tab : nullptr;
}
} // namespace

void CKrTabBarCommonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const
{
    if (element == PE_FrameTabWidget || element == PE_FrameTabBarBase || element == PE_IndicatorTabTear)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CKrTabBarCommonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (element == CE_TabBarTabShape)
        DrawTabShape(option, painter, widget);
    else if (element == CE_TabBarTabLabel)
        DrawTabLabel(option, painter, widget);
    else
        QProxyStyle::drawControl(element, option, painter, widget);
}

int CKrTabBarCommonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_TabBarTabShiftHorizontal || metric == PM_TabBarTabShiftVertical)
        return 0;
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // Each tab gets room for a bold label, current or not, so its width stays the same when it
    // becomes current. With a base of 24, a text 60 wide and 66 in bold, the space is 30.
    if (metric == PM_TabBarTabHSpace && widget)
        if (const QStyleOptionTab* tab = sheetStyleTabOption(option)) {
            QFont bold = widget->font();
            bold.setBold(true);
            return base + QFontMetrics(bold).horizontalAdvance(tab->text) -
                   QFontMetrics(widget->font()).horizontalAdvance(tab->text);
        }
    return base;
}

QPolygon CKrTabBarCommonStyle::TabOutline(int width, int height)
{
    // Width 100 and height 20 give c = 19, e = 6, m = 99: the left side runs from (0, 0) to (6,
    // 17) and over (8, 18) to (9, 19), and the right side mirrors it from (90, 19) to (99, 0). The
    // polygon stays open at the top, so no line is drawn there.
    const int c = height - 1;
    const int e = (height - 2) / 3;
    const int m = width - 1;
    QPolygon outline;
    outline << QPoint(0, -1) << QPoint(0, 0) << QPoint(e, c - 2) << QPoint(e + 2, c - 1) << QPoint(e + 3, c)
            << QPoint(m - e - 3, c) << QPoint(m - e - 2, c - 1) << QPoint(m - e, c - 2) << QPoint(m, 0)
            << QPoint(m, -1);
    return outline;
}

QColor CKrTabBarCommonStyle::TabFill(bool selected, int colorScheme)
{
    if (colorScheme != 0 && colorScheme != 1)
        return KrProductStyle::GetQuorelColor(selected ? 3 : 2);
    return selected ? QColor(Qt::white) : QColor(200, 200, 200);
}

QColor CKrTabBarCommonStyle::LabelColor(const QColor& text, const QColor& fill)
{
    // Relative luminance, as the accessibility guidelines weigh it.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&luminance](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // White text on the light grey fill of 200 reaches about 1.7, below the limit, so the two
    // product colours are tried; black reaches about 12.5 and is kept. The result is the best of
    // the three, which need not reach the limit.
    constexpr double kReadable = 4.5;
    if (contrast(text, fill) >= kReadable)
        return text;
    QColor best = text;
    for (const QColor& other : {KrProductStyle::GetQuorelColor(8), KrProductStyle::GetQuorelColor(7)})
        if (contrast(other, fill) > contrast(best, fill))
            best = other;
    return best;
}

void CKrTabBarCommonStyle::DrawTabShape(const QStyleOption* option, QPainter* painter, const QWidget*) const
{
    const QStyleOptionTab* tab = sheetStyleTabOption(option);
    if (!tab)
        return;
    painter->save();
    const QRect r = tab->rect;
    const int scheme = sheetStyleScheme();
    const bool selected = tab->state & State_HasFocus;
    QPen pen;
    if (scheme != 0 && scheme != 1)
        pen = QPen(KrProductStyle::GetQuorelColor(8));
    else
        pen = QPen(tab->palette.windowText(), 0);
    pen.setWidth(0);
    pen.setCosmetic(true);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    QPolygonF outline(TabOutline(r.width(), r.height()));
    outline.translate(r.topLeft());
    QPainterPath path;
    path.addPolygon(outline);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // With antialiasing a thin horizontal line on a whole coordinate smears over two pixel rows;
    // half a pixel down puts it in one.
    painter->translate(0, 0.5);
    painter->setPen(pen);
    painter->setBrush(QBrush(TabFill(selected, scheme), Qt::SolidPattern));
    painter->drawPath(path);
    painter->restore();
}

void CKrTabBarCommonStyle::DrawTabLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const QStyleOptionTab* tab = sheetStyleTabOption(option);
    if (!tab)
        return;
    const bool underline = proxy()->styleHint(SH_UnderlineShortcut, option, widget);
    QRect r = proxy()->subElementRect(SE_TabBarTabText, option, widget);
    const bool current = tab->state & State_Selected;
    if (current) {
        painter->save();
        QFont bold = painter->font();
        const int normal = QFontMetrics(bold).horizontalAdvance(tab->text);
        bold.setBold(true);
        painter->setFont(bold);
        // The text rectangle was measured for the normal font. A text 60 wide and 66 in bold grows
        // it by 3 on each side, which keeps the label centred and uncut.
        const int grow = (QFontMetrics(bold).horizontalAdvance(tab->text) - normal) / 2;
        r.adjust(-grow, 0, grow, 0);
    }
    int alignment = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!underline)
        alignment |= Qt::TextHideMnemonic;
    // The label stands out from the fill its tab shape was given.
    QPalette palette = tab->palette;
    // The fill must be worked out as in DrawTabShape, from State_HasFocus and not State_Selected,
    // or the contrast is measured against the wrong background.
    palette.setColor(QPalette::WindowText,
                     LabelColor(palette.color(QPalette::WindowText), TabFill(tab->state & State_HasFocus, sheetStyleScheme())));
    proxy()->drawItemText(painter, r, alignment, palette, tab->state & State_Enabled, tab->text, QPalette::WindowText);
    if (current)
        painter->restore();
}

void CKrTabBarWinStyle::polish(QWidget* widget)
{
    CKrTabBarCommonStyle::polish(widget);
    if (qobject_cast<QTabBar*>(widget)) {
        QPalette palette = widget->palette();
        // This colour is fixed when the widget is polished. LabelColor still swaps it while
        // painting if it stands out too little from the fill.
        palette.setColor(QPalette::WindowText, KrProductStyle::GetQuorelColor(sheetStyleScheme() < 2 ? 8 : 7));
        widget->setPalette(palette);
    }
}
