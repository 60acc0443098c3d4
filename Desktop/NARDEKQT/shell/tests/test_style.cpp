/*
 * Checks the look of the shell: the style that wraps a Qt style, the lines of the dock resize
 * handle, and the colour theme. The style cases compare the wrapper's answers with those of the
 * wrapped style and read single pixels of a small image. The theme case swaps the global system
 * services for a local stub and follows a theme number from there to the colour of the vertical
 * label.
 */
#include "KrColorTheme.h"
#include "KrProductStyle.h"
#include "KrSystemServicesStub.h"
#include "KrVerticalLabel.h"
#include "KrWindowsStyle.h"
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <doctest/doctest.h>

TEST_CASE("the style wraps the best Windows style of the installed Qt and forwards to it")
{
    CKrWindowsStyle style;
    const QStringList keys = QStyleFactory::keys();
    auto has = [&](const char* key) { return keys.contains(QLatin1String(key), Qt::CaseInsensitive); };
    // The first key found wins, windowsxp before windows. Keys may be spelled with capitals, so
    // the search ignores case and the object name is lowered before the comparison.
    const QString expected = has("windowsxp") ? QStringLiteral("windowsxp") : has("windows") ? QStringLiteral("windows") : QString();
    REQUIRE(style.GetWrappedStyle());
    CHECK(style.GetWrappedStyle()->objectName().toLower() == expected);

    QStyle* wrapped = style.GetWrappedStyle();
    for (QStyle::PixelMetric metric : {QStyle::PM_ButtonMargin, QStyle::PM_DockWidgetSeparatorExtent, QStyle::PM_ScrollBarExtent})
        CHECK(style.pixelMetric(metric) == wrapped->pixelMetric(metric));
    CHECK(style.styleHint(QStyle::SH_DialogButtonLayout) == wrapped->styleHint(QStyle::SH_DialogButtonLayout));
}

TEST_CASE("the dock resize handle draws light, dark and shadow lines")
{
    CKrWindowsStyle style;
    QStyleOption option;
    // One colour for each palette role, on a white ground, lets a single pixel tell which line was
    // drawn there.
    option.palette.setColor(QPalette::Light, Qt::red);
    option.palette.setColor(QPalette::Dark, Qt::green);
    option.palette.setColor(QPalette::Shadow, Qt::blue);
    auto draw = [&](const QRect& rect, bool horizontal) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        option.rect = rect;
        // The state flag, not the shape of the rectangle, selects lines along a row or along a
        // column.
        option.state = horizontal ? QStyle::State_Horizontal : QStyle::State_None;
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, &option, &painter);
        return image;
    };

    // Height 1: the dark line lies one pixel above the top line.
    QImage image = draw(QRect(0, 5, 10, 1), true);
    CHECK(image.pixelColor(3, 4) == QColor(Qt::green));
    CHECK(image.pixelColor(3, 5) == QColor(Qt::blue));
    CHECK(image.pixelColor(3, 6) == QColor(Qt::white));

    // The rectangle covers columns 2 to 5: light on the first, shadow on the last, dark just
    // before it, and column 3 stays unpainted.
    image = draw(QRect(2, 0, 4, 10), false);
    CHECK(image.pixelColor(2, 3) == QColor(Qt::red));
    CHECK(image.pixelColor(4, 3) == QColor(Qt::green));
    CHECK(image.pixelColor(5, 3) == QColor(Qt::blue));
    CHECK(image.pixelColor(3, 3) == QColor(Qt::white));
}

TEST_CASE("the colour theme is the one the system services hold")
{
    struct ThemedServices : CKrSystemServicesStub
    {
        int theme = 0;
        int GetColorTheme() const override { return theme; }
        void SetColorTheme(int value) override { theme = value; }
    } services;
    // Kept so that the end of the case can put it back; the stub is a local and must not stay
    // installed after it.
    CKrSystemServices* running = GetKrSystemServices();
    SetKrSystemServices(&services);
    services.SetColorTheme(2); // set through the services ...
    CHECK(KrGetColorTheme() == 2);
    CHECK(CKrVerticalLabel::TextColor() == KrProductStyle::GetQuorelColor(7)); // ... it reaches the label
    // The other direction: the free function writes through to the installed services.
    KrSetColorTheme(1);
    CHECK(services.theme == 1);
    CHECK(CKrVerticalLabel::TextColor() == KrProductStyle::GetQuorelColor(8));
    // With no services installed the theme reads as 0 and setting it has no effect.
    SetKrSystemServices(nullptr);
    CHECK(KrGetColorTheme() == 0);
    KrSetColorTheme(3); // nowhere to keep it
    CHECK(KrGetColorTheme() == 0);
    SetKrSystemServices(running);
}
