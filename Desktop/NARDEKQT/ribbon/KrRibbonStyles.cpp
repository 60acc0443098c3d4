/*
 * Provides the two styles shared by ribbon split buttons and their menus, and the special painting
 * and sizing of menu entries. Each style is created on first request, given the current theme, and
 * kept until the program ends; the getters hand out pointers that callers must not delete. The
 * menu style reads the list style from the split button menu it paints: 1 draws bare icons, 3 sets
 * a bold font, and anything else, including other widgets, takes the inherited drawing.
 */
#include "KrRibbonStyles.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrUtils.h"
#include <QPainter>
#include <QStyleOption>
#include <QStyleFactory>
#include <memory>

namespace {
// Each shared style has a base of its own (a style serves one owner).
QStyle* sharedStyleBase()
{
    // If Fusion cannot be created, the first style the factory lists takes its place.
    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    return base ? base : QStyleFactory::create(QStyleFactory::keys().value(0));
}

std::unique_ptr<CKrRibbonButtonStyle>& buttonStyle()
{
    // A function-local static is built on first use, so the order in which source files are
    // initialized does not matter. The reference lets the init function fill the pointer.
    static std::unique_ptr<CKrRibbonButtonStyle> style;
    return style;
}

std::unique_ptr<CKrRibbonLargeIconMenuStyle>& menuStyle()
{
    static std::unique_ptr<CKrRibbonLargeIconMenuStyle> style;
    return style;
}
} // namespace

CKrRibbonButtonStyle::CKrRibbonButtonStyle() : CKrRibbonStyle(sharedStyleBase()) {}
CKrRibbonButtonStyle::~CKrRibbonButtonStyle() = default;
CKrRibbonLargeIconMenuStyle::CKrRibbonLargeIconMenuStyle() : CKrRibbonStyle(sharedStyleBase()) {}
CKrRibbonLargeIconMenuStyle::~CKrRibbonLargeIconMenuStyle() = default;

void CKrRibbonLargeIconMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                              const QWidget* widget) const
{
    const auto* menu = qobject_cast<const CKrRibbonSplitButtonMenuImpl*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The cast of the widget fails for menus of other classes, so they keep the inherited drawing
    // even though they may use this style.
    if (element != CE_MenuItem || !menu || !item || (menu->GetListStyle() != 1 && menu->GetListStyle() != 3)) {
        CKrRibbonStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (menu->GetListStyle() == 3) {
        // The painter goes on to other entries after this one, so save and restore keep the bold
        // font from leaking into them.
        painter->save();
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        CKrRibbonStyle::drawControl(element, option, painter, widget);
        painter->restore();
        return;
    }
    const QRect rect = item->rect;
    // The highlight is filled first, since the icon has to appear on top of it.
    if (item->state & State_Selected)
        painter->fillRect(rect, item->palette.highlight());
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int middle = rect.center().y();
        // The right end follows the menu's own one-icon width: with left 0 and a width of 40 it is
        // 0 + 38 - 4 = 34. The dark line directly above the light one looks like an engraved
        // groove.
        const int right = rect.left() + (menu->sizeHint().width() - 2) - 4;
        painter->setPen(item->palette.dark().color());
        painter->drawLine(rect.left() + 1, middle - 1, right, middle - 1);
        painter->setPen(item->palette.light().color());
        painter->drawLine(rect.left() + 1, middle, right, middle);
        return;
    }
    // In list style 1 the text is not drawn, so an entry without an icon shows at most its
    // highlight.
    if (item->icon.isNull())
        return;
    const int large = pixelMetric(PM_LargeIconSize, option, widget);
    // The large icon is used only if the shorter side has room for it: a 30 by 24 cell with a
    // large size of 32 gets the small icon.
    const int side = qMin(rect.width(), rect.height()) < large ? pixelMetric(PM_SmallIconSize, option, widget) : large;
    const bool enabled = item->state & State_Enabled;
    const QIcon::Mode mode =
        !enabled ? QIcon::Disabled : (item->state & State_Selected ? QIcon::Active : QIcon::Normal);
    const QIcon::State state = item->checked ? QIcon::On : QIcon::Off;
    // The icon is centred in the cell: a side of 16 in a 30 by 24 cell at the origin starts at x
    // 7, y 4.
    const QRect target = QStyle::alignedRect(item->direction, Qt::AlignCenter, QSize(side, side),
                                             visualRect(item->direction, rect, rect));
    painter->drawPixmap(target, item->icon.pixmap(side, side, mode, state));
    if (item->checked) {
        // drawRect puts its right and bottom edges one pixel beyond the rectangle's size, so
        // moving just the top left corner out gives a frame that surrounds the icon without
        // covering it.
        painter->setPen(item->palette.text().color());
        painter->drawRect(target.adjusted(-1, -1, 0, 0));
    }
}

QSize CKrRibbonLargeIconMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                                    const QWidget* widget) const
{
    QSize result = CKrRibbonStyle::sizeFromContents(type, option, size, widget);
    const auto* menu = qobject_cast<const CKrRibbonSplitButtonMenuImpl*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !menu || !item || item->menuItemType == QStyleOptionMenuItem::Separator)
        return result;
    // Entries get extra width equal to their height, except in list style 3, whose icons are
    // hidden: 100 by 24 becomes 124 by 24. This uses the height before it is raised below.
    if (menu->GetListStyle() != 3)
        result.setWidth(result.width() + result.height());
    // With a small icon size of 16 and no screen scaling, a height of 12 first becomes 20 and then
    // the minimum of 22.
    const int small = pixelMetric(PM_SmallIconSize, option, widget);
    if (result.height() < small)
        result.setHeight(small + CKrUtils::dpiScaled(4));
    result.setHeight(qMax(result.height(), CKrUtils::dpiScaled(22)));
    return result;
}

void InitRibbonButtonStyle()
{
    // Later calls do nothing, so pointers already handed out stay valid and the theme is not set
    // again here.
    if (buttonStyle())
        return;
    buttonStyle() = std::make_unique<CKrRibbonButtonStyle>();
    buttonStyle()->SetTheme(CKrRibbonStyle::CurrentTheme());
}

CKrRibbonButtonStyle* GetRibbonButtonStyle()
{
    // Creates the style if needed, so callers need no init call of their own.
    InitRibbonButtonStyle();
    return buttonStyle().get();
}

void InitRibbonLargeIconMenuStyle()
{
    if (menuStyle())
        return;
    menuStyle() = std::make_unique<CKrRibbonLargeIconMenuStyle>();
    menuStyle()->SetTheme(CKrRibbonStyle::CurrentTheme());
}

CKrRibbonLargeIconMenuStyle* GetRibbonLargeIconMenuStyle()
{
    InitRibbonLargeIconMenuStyle();
    return menuStyle().get();
}

// These two report whether a style exists without creating it, which the getters would do.
bool HasRibbonButtonStyle() { return bool(buttonStyle()); }
bool HasRibbonLargeIconMenuStyle() { return bool(menuStyle()); }
