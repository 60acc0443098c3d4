/*
 * Puts the ribbon look over the application's existing style and feeds it the user's theme and
 * icon sizes. InstallApplicationStyle is the entry point: it makes or reuses the style, sets the
 * theme, then swaps the application palette to match. After that Qt calls the metric, icon and
 * pixmap overrides, which read the active profile's display preferences afresh and fall back to
 * the base style when no profile can answer. The palette from before the dark theme is the one
 * piece of state kept between installs.
 */
#include "KrRibbonStyle.h"
#include "KrPreferences.h"
#include "KrProductStyle.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QStyleFactory>
#include <optional>

namespace {
// Picks the style the new one will own: the given base, else one derived from the application's
// style, or null when there is no QApplication.
QStyle* ribbonStyleBase(QStyle* base)
{
    if (base)
        return base;
    QStyle* current = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    if (auto* ribbon = qobject_cast<CKrRibbonStyle*>(current)) {
        // That style owns its base: a copy of the same kind.
        QStyle* inner = ribbon->baseStyle();
        // Sharing the inner style would give it two owners and a double delete. The factory
        // returns null for a name it does not know, hence the Fusion fallback.
        QStyle* copy = inner ? QStyleFactory::create(inner->objectName()) : nullptr;
        return copy ? copy : QStyleFactory::create(QStringLiteral("Fusion"));
    }
    return current;
}
} // namespace

CKrRibbonStyle::CKrRibbonStyle(QStyle* base) : Qtitan::RibbonStyle(ribbonStyleBase(base))
{
    // A style made directly starts light whatever the UI style is; InstallApplicationStyle sets
    // the current theme afterwards.
    setTheme(kLightTheme);
}

int CKrRibbonStyle::CurrentTheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return ThemeForUIStyle(services ? services->GetColorTheme() : 0);
}

CKrRibbonStyle* CKrRibbonStyle::InstallApplicationStyle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* style = qobject_cast<CKrRibbonStyle*>(QApplication::style());
    if (!style) {
        // The style in force becomes the new style's base (its child), so
        // the application does not delete it when the new one comes.
        style = new CKrRibbonStyle;
        QApplication::setStyle(style);
    }
    style->SetTheme(CurrentTheme());
    // The UI style chosen for this run colours every window; back in the
    // light one, the colours from before the dark one return.
    static std::optional<QPalette> beforeDark;
    QPalette palette;
    if (ThemePalette(style->GetTheme(), palette)) {
        // Saved only on the first dark call, since a second one would save the dark palette as the
        // original. Dark, dark, light therefore saves, keeps, then restores; the reset lets the
        // next dark call save anew.
        if (!beforeDark)
            beforeDark = QApplication::palette();
        QApplication::setPalette(palette);
    } else if (beforeDark) {
        QApplication::setPalette(*beforeDark);
        beforeDark.reset();
    }
    return style;
}

// The palette argument is written only when the answer is true.
bool CKrRibbonStyle::ThemePalette(int theme, QPalette& palette)
{
    if (theme != kDarkTheme)
        return false;
    const QColor window = KrProductStyle::GetQuorelColor(4);
    const QColor frame = KrProductStyle::GetQuorelColor(6);
    const QColor text = KrProductStyle::GetQuorelColor(7);
    const QColor accent = KrProductStyle::GetQuorelColor(0);
    // QColor divides the brightness by the factor over 100: a window value of 100 gives a base of
    // 80.
    const QColor base = window.darker(125);
    const QColor disabled = text.darker(170);
    // This constructor derives the remaining roles, such as the bevel shades, from the two
    // colours; the calls below replace those that matter for text and backgrounds.
    palette = QPalette(frame, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, frame);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, frame);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent.lighter(150));
    palette.setColor(QPalette::PlaceholderText, disabled);
    // Must come after the calls above: setColor without a group writes the Disabled group too and
    // would overwrite these.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return true;
}

namespace {
// The active profile; null without one. Qt asks the style from code that
// lets no exception through, so services that cannot answer count as none.
CKrProfile* styleProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? services->GetProfileManager().GetActiveProfile() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

CKrPreferencesDisplay* styleDisplay()
{
    CKrProfile* profile = styleProfile();
    // Needs its own guard, because the one in styleProfile has ended by the time the preferences
    // are read.
    try {
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// Takes the getters for both button settings and calls just the one in force. The negative size
// tells callers that there is no preference, so they must test for a positive value.
QSize styleIconSize(int (CKrPreferencesDisplay::*large)() const, int (CKrPreferencesDisplay::*small)() const)
{
    CKrPreferencesDisplay* display = styleDisplay();
    if (!display)
        return QSize(-1, -1);
    const int size = display->GetUseLargeToolbarsButtons() ? (display->*large)() : (display->*small)();
    return QSize(size, size);
}

// The file, colour and font dialogs, which the platform may draw itself,
// keep the base style's metrics.
bool styleInSystemDialog(const QWidget* widget)
{
    // The widget must not be null; pixelMetric checks that before calling. Matching by class name
    // with inherits also covers derived dialogs.
    const QWidget* window = widget->window();
    return window &&
           (window->inherits("QFileDialog") || window->inherits("QColorDialog") || window->inherits("QFontDialog"));
}

// A widget of the status bar: on the bar itself or in one of its groups.
bool styleInStatusBar(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && (qobject_cast<const QStatusBar*>(parent) ||
                      qobject_cast<const QStatusBar*>(parent->parentWidget()));
}

// The ribbon's application menu or a menu that opens from it.
bool styleInApplicationMenu(const QWidget* widget)
{
    // Anything but a menu is ruled out here, before the walk up the parents.
    CKrRibbonUI* ribbonUI = qobject_cast<const QMenu*>(widget) ? GetKrRibbonUI() : nullptr;
    if (!ribbonUI)
        return false;
    // Climbs to the nearest ribbon bar, then climbs again from the widget to that bar looking for
    // its application menu. For a submenu whose parent is the application menu, the second climb
    // matches at its second step.
    for (QWidget* ancestor = const_cast<QWidget*>(widget); ancestor; ancestor = ancestor->parentWidget()) {
        CKrRibbonBar* bar = ribbonUI->AsRibbonBar(ancestor);
        if (!bar)
            continue;
        const QMenu* menu = bar->GetApplicationMenu();
        for (const QWidget* inner = widget; menu && inner && inner != ancestor; inner = inner->parentWidget())
            if (inner == menu)
                return true;
        return false;
    }
    return false;
}
} // namespace

QSize CKrRibbonStyle::RibbonSmallButtonIconSize()
{
    return styleIconSize(&CKrPreferencesDisplay::GetLargeRibbonSmallButtonIconSize,
                         &CKrPreferencesDisplay::GetSmallRibbonSmallButtonIconSize);
}

QSize CKrRibbonStyle::RibbonBigButtonIconSize()
{
    return styleIconSize(&CKrPreferencesDisplay::GetLargeRibbonBigButtonIconSize,
                         &CKrPreferencesDisplay::GetSmallRibbonBigButtonIconSize);
}

namespace {
QSize scaledRibbonSize(QSize size, int fallback)
{
    // The fallback replaces the size before scaling, so (-1, -1) with 32 is scaled just as a
    // stored 32 would be.
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(fallback, fallback);
    return QSize(CKrUtils::dpiScaled(size.width()), CKrUtils::dpiScaled(size.height()));
}
} // namespace

QSize CKrUtils::GetRibbonBigButtonSize()
{
    return scaledRibbonSize(CKrRibbonStyle::RibbonBigButtonIconSize(), 32);
}

QSize CKrUtils::GetRibbonSmallButtonSize()
{
    return scaledRibbonSize(CKrRibbonStyle::RibbonSmallButtonIconSize(), 20);
}

QWidget* KrRibbonItemWidget(CKrRibbonItem* item)
{
    // A cross-cast from the item's interface to its widget side; null when the item is null or is
    // no widget.
    return dynamic_cast<QWidget*>(item);
}

int CKrRibbonStyle::SmallRibbonIconSize()
{
    // Reads the small preference even while large toolbar buttons are on, unlike
    // RibbonSmallButtonIconSize.
    CKrPreferencesDisplay* display = styleDisplay();
    return display ? display->GetSmallRibbonSmallButtonIconSize() : 0;
}

int CKrRibbonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The null test has to come first, as both helpers dereference the widget. A query without a
    // widget gets the base style's metric.
    const bool ours = widget && !styleInSystemDialog(widget) && !styleInApplicationMenu(widget);
    switch (metric) {
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        if (ours && !qobject_cast<const QComboBox*>(widget) && !styleInStatusBar(widget)) {
            // Without a profile there is no size to give (0 or -1 would
            // make the icons vanish): the base style's stands.
            const int size = metric == PM_SmallIconSize ? SmallRibbonIconSize() : RibbonSmallButtonIconSize().height();
            if (size > 0)
                return size;
        }
        break;
    case PM_LargeIconSize:
        if (ours) {
            const QSize size = RibbonBigButtonIconSize();
            if (size.height() > 0)
                return size.height();
        }
        break;
    default:
        break;
    }
    return Qtitan::RibbonStyle::pixelMetric(metric, option, widget);
}

namespace {
// The widget has to be the dock itself; a button inside the dock does not match.
bool styleDockTitleButton(QStyle::StandardPixmap which, const QWidget* widget)
{
    return (which == QStyle::SP_TitleBarCloseButton || which == QStyle::SP_TitleBarNormalButton) &&
           qobject_cast<const QDockWidget*>(widget);
}
} // namespace

QIcon CKrRibbonStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    if (styleDockTitleButton(which, widget)) {
        // A virtual call, so the icon gets the inverted and scaled pixmap from the override below.
        // A null pixmap falls through to the base style's icon.
        const QPixmap pixmap = standardPixmap(which, option, widget);
        if (!pixmap.isNull())
            return QIcon(pixmap);
    }
    return Qtitan::RibbonStyle::standardIcon(which, option, widget);
}

QPixmap CKrRibbonStyle::standardPixmap(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    QPixmap pixmap = Qtitan::RibbonStyle::standardPixmap(which, option, widget);
    // All other pixmaps leave here exactly as the base style made them.
    if (!styleDockTitleButton(which, widget) || pixmap.isNull())
        return pixmap;
    QImage image = pixmap.toImage();
    CKrSystemServices* services = GetKrSystemServices();
    // InvertRgb leaves alpha alone: a black glyph turns white and its transparent surroundings
    // stay transparent.
    if (services && styleProfile() && services->GetColorTheme() > 1)
        image.invertPixels(QImage::InvertRgb);
    pixmap = QPixmap::fromImage(image);
    return pixmap.scaled(CKrUtils::dpiScaled(pixmap.width()), CKrUtils::dpiScaled(pixmap.height()),
                         Qt::KeepAspectRatio, Qt::FastTransformation);
}
