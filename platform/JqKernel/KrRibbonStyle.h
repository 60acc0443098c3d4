#pragma once
// The application style of the main window, a ribbon style of the ribbon
// kit: the ribbon look over the style in force when it is made (it takes that style over as its base, so the
// program keeps its look), holding the ribbon theme of the UI style: 15 for
// the light one, 17 for the dark one. The ribbon's shared button and menu
// styles derive from it.
//
// Its icon metrics follow the user's display preferences (the ribbon's
// small and large button icons, the small ribbon icon), except for combo
// boxes, status-bar widgets, the ribbon's application menu and the file,
// colour and font dialogs, which keep the base style's. The title buttons
// of docks are drawn inverted in the dark scheme and scaled for the
// display.
#include "QtnRibbonStyle.h"
#include <QPalette>
#include <QProxyStyle>
#include <QSize>

class CKrRibbonStyle : public Qtitan::RibbonStyle
{
    Q_OBJECT
public:
    enum Theme
    {
        kLightTheme = 15,
        kDarkTheme = 17,
    };
    // Over the given base style (the style takes it over), or over the
    // application's style: a CKrRibbonStyle in force lends its own base (a
    // new copy of it by name), any other style in force is taken over.
    explicit CKrRibbonStyle(QStyle* base = nullptr);

    // The kit's theme (OfficeStyle::setTheme).
    int GetTheme() const { return getTheme(); }
    void SetTheme(int theme) { setTheme(theme); }
    // The theme of a UI style value (the system services' colour theme):
    // 17 for any value but 0, else 15.
    static int ThemeForUIStyle(int uiStyle) { return uiStyle != 0 ? kDarkTheme : kLightTheme; }
    // The theme of the system services' UI style now (15 without services).
    static int CurrentTheme();

    // Makes the application style a CKrRibbonStyle of the current theme:
    // the one in force is kept and given the theme, else a new one takes
    // over the style in force and is installed. Null without an
    // application.
    static CKrRibbonStyle* InstallApplicationStyle();
    // The application's colours under a theme: the dark theme's from the
    // product palette (dark backgrounds, light text); the light theme keeps
    // the base style's (false).
    static bool ThemePalette(int theme, QPalette& palette);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap which, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    // A dock's title buttons are drawn from standardPixmap (the base style
    // may have icons of its own for them).
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The ribbon's button icon sizes from the active profile's display
    // preferences, square, by "UseLargeToolbarsButtons": small buttons
    // "Large"/"SmallRibbonSmallButtonIconSize", big buttons
    // "Large"/"SmallRibbonBigButtonIconSize"; (-1, -1) without a profile.
    static QSize RibbonSmallButtonIconSize();
    static QSize RibbonBigButtonIconSize();
    // The display preference "SmallRibbonSmallButtonIconSize"; 0 without a
    // profile (the style then keeps the base style's size).
    static int SmallRibbonIconSize();
};
