/*
 * Draws and measures large tool buttons, those with text under the icon, as an icon over up to two
 * lines of text, and leaves everything else to the base style. sizeFromContents and drawControl
 * pick these buttons with the same test and split the text with the same helper. Their pixel
 * offsets belong together, so a change to one needs the same change in the other.
 */
#include "QtnRibbonStyle.h"
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionToolButton>

namespace Qtitan {

CommonStyle::CommonStyle(QStyle* base) : QProxyStyle(base) {}

// Breaks at the space nearest the middle and drops that space; on a tie the earlier one wins.
// "Paste from file" has 15 characters, so its spaces at 5 and 10 are both 2.5 from 7.5, giving
// "Paste" and "from file". Without a space the whole text is the first line.
void CommonStyle::splitString(const QString& text, QString& first, QString& second)
{
    const double middle = text.size() / 2.0;
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best < 0) {
        first = text;
        second.clear();
        return;
    }
    first = text.left(best);
    second = text.mid(best + 1);
}

OfficeStyle::OfficeStyle(QStyle* base) : CommonStyle(base) {}

RibbonStyle::RibbonStyle(QStyle* base) : OfficeStyle(base) {}

bool RibbonStyle::drawMenuItem(const QStyleOption*, QPainter*, const QWidget*) const
{
    // False tells drawControl that nothing was painted, so the item goes on to the base style.
    return false;
}

namespace {
// The button's text lines and their bounding sizes.
struct TwoLines
{
    QString first, second;
    int width = 0;
    int lineHeight = 0;
};

TwoLines twoLines(const QStyleOptionToolButton& option)
{
    TwoLines lines;
    CommonStyle::splitString(option.text, lines.first, lines.second);
    const QFontMetrics metrics(option.fontMetrics);
    // Measured with mnemonics on, as they are drawn, so the ampersand marking a shortcut adds no
    // width.
    lines.width = qMax(metrics.size(Qt::TextShowMnemonic, lines.first).width(),
                       metrics.size(Qt::TextShowMnemonic, lines.second).width());
    lines.lineHeight = metrics.height();
    return lines;
}

bool isLargeButton(const QStyleOption* option)
{
    // The cast gives null for a null option or one of another type, so callers can use their own
    // cast unchecked once this returns true.
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    return button && button->toolButtonStyle == Qt::ToolButtonTextUnderIcon && !button->text.isEmpty();
}
} // namespace

void RibbonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == CE_MenuItem && drawMenuItem(option, painter, widget))
        return;
    if (element == CE_ToolButtonLabel && isLargeButton(option)) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        const TwoLines lines = twoLines(*button);
        const QRect area = button->rect;
        const QIcon::Mode mode = !(button->state & State_Enabled) ? QIcon::Disabled
                                 : (button->state & State_MouseOver) ? QIcon::Active
                                                                     : QIcon::Normal;
        const QPixmap pixmap = button->icon.pixmap(button->iconSize, mode);
        // Without a pixmap the text moves up into the icon's place.
        const int iconHeight = pixmap.isNull() ? 0 : button->iconSize.height();
        if (!pixmap.isNull())
            painter->drawPixmap(QRect(area.center().x() - button->iconSize.width() / 2, area.top() + 3,
                                      button->iconSize.width(), button->iconSize.height()),
                                pixmap);
        // With a 32 pixel icon and lines of 16 in an area starting at 0, the icon starts at 3, the
        // lines at 37 and 53, and the text ends at 69.
        const int top = area.top() + 3 + iconHeight + 2;
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
        const QPalette::ColorRole role = QPalette::ButtonText;
        proxy()->drawItemText(painter, QRect(area.left(), top, area.width(), lines.lineHeight), flags, button->palette,
                              button->state & State_Enabled, lines.first, role);
        if (!lines.second.isEmpty())
            proxy()->drawItemText(painter, QRect(area.left(), top + lines.lineHeight, area.width(), lines.lineHeight),
                                  flags, button->palette, button->state & State_Enabled, lines.second, role);
        return;
    }
    OfficeStyle::drawControl(element, option, painter, widget);
}

QSize RibbonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const
{
    if (type == CT_ToolButton && isLargeButton(option)) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        const TwoLines lines = twoLines(*button);
        // Two lines are reserved even for a one-line text, so buttons with the same icon size and
        // font are equally high. The 7 is 3 above the icon, 2 below it and 2 under the text: 32 +
        // 2 * 16 + 7 = 71.
        return QSize(qMax(button->iconSize.width(), lines.width) + 8,
                     button->iconSize.height() + 2 * lines.lineHeight + 7);
    }
    return OfficeStyle::sizeFromContents(type, option, size, widget);
}
} // namespace Qtitan
