// The export library's settings: lengths between millimetres, inches and
// pixels, and the paper record in pixels.
#include "KrExportSettings.h"
#include "KrPlotConfigManager.h"
#include "KrPlotter.h"
#include <doctest/doctest.h>

// A length goes through inches: 25.4 mm is 1 inch, which at 300 dpi gives 300 pixels, and the
// reverse row takes 300 pixels back to 25.4 mm.
TEST_CASE("export settings: lengths convert through inches at the resolution")
{
    using S = CKrExportSettings;
    struct Case
    {
        double value;
        S::Units from, to;
        int dpi;
        double expected;
    };
    // The resolution matters only when exactly one side is pixels. Inches to millimetres at 0 dpi
    // still gives 25.4, and pixels to pixels at 0 dpi keeps 7, while a crossing with 0 or -5 dpi
    // gives 0 instead of dividing by it.
    const Case cases[] = {
        {25.4, S::kMillimetres, S::kPixels, 300, 300.0}, {300.0, S::kPixels, S::kMillimetres, 300, 25.4},
        {2.0, S::kInches, S::kPixels, 96, 192.0},        {1.0, S::kInches, S::kMillimetres, 0, 25.4},
        {2.54, S::kMillimetres, S::kPixels, 254, 25.4},  {7.0, S::kPixels, S::kPixels, 0, 7.0},
        // No resolution: no pixels.
        {10.0, S::kMillimetres, S::kPixels, 0, 0.0},     {10.0, S::kPixels, S::kInches, -5, 0.0},
    };
    for (const Case& c : cases)
    {
        CAPTURE(c.value);
        CAPTURE(c.dpi);
        CHECK(S::ConvertUnits(c.value, c.from, c.to, c.dpi) == doctest::Approx(c.expected));
    }

    S settings;
    settings.SetDPI(254, 127); // 10 and 5 pixels a millimetre
    // Paper is stored in millimetres as minimum and maximum corners. In pixels x is scaled by 10
    // and y by 5, so the sheet becomes 2100 by 1485, the printable left edge 5 * 10 = 50 and the
    // printable height (292 - 5) * 5 = 1435.
    settings.SetPaper({0.0, 0.0, 210.0, 297.0}, {5.0, 5.0, 205.0, 292.0});
    CKrPaperRect sheet, printable;
    settings.GetPaper(S::kPixels, sheet, printable);
    CHECK(sheet.width() == doctest::Approx(2100.0));
    CHECK(sheet.height() == doctest::Approx(1485.0));
    CHECK(printable.minX == doctest::Approx(50.0));
    CHECK(printable.height() == doctest::Approx(1435.0));
    settings.GetPaper(S::kMillimetres, sheet, printable);
    CHECK(printable.width() == doctest::Approx(200.0));
}

TEST_CASE("export settings: a paper rectangle converts between the plot settings' units, x and y at their own resolution")
{
    using P = OdDbPlotSettings;
    struct Case
    {
        QRectF rect;
        P::PlotPaperUnits from, to;
        double dpiX, dpiY;
        QRectF expected;
    };
    // The rectangles hold x, y, width and height, and the position is scaled like the size. In the
    // second row x is 1 * 100 = 100 and y is 2 * 50 = 100, with 850 by 550 for the size.
    const Case cases[] = {
        // A4 at 300 dpi: 2480.3 x 3507.9 pixels.
        {QRectF(0, 0, 210, 297), P::kMillimeters, P::kPixels, 300, 300, QRectF(0, 0, 2480.315, 3507.874)},
        {QRectF(1, 2, 8.5, 11), P::kInches, P::kPixels, 100, 50, QRectF(100, 100, 850, 550)},
        {QRectF(0, 0, 254, 127), P::kPixels, P::kMillimeters, 254, 127, QRectF(0, 0, 25.4, 25.4)},
        {QRectF(0, 0, 25.4, 50.8), P::kMillimeters, P::kInches, 0, 0, QRectF(0, 0, 1, 2)},
        {QRectF(0, 0, 10, 10), P::kMillimeters, P::kPixels, 0, -1, QRectF(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CAPTURE(c.from);
        CAPTURE(c.to);
        const QRectF got = CKrExportSettings::ConvertUnits(c.rect, c.from, c.to, c.dpiX, c.dpiY);
        // The tolerance is relative and wide enough for the expected pixel values, which are
        // rounded to three decimals.
        CHECK(got.x() == doctest::Approx(c.expected.x()).epsilon(1e-4));
        CHECK(got.y() == doctest::Approx(c.expected.y()).epsilon(1e-4));
        CHECK(got.width() == doctest::Approx(c.expected.width()).epsilon(1e-4));
        CHECK(got.height() == doctest::Approx(c.expected.height()).epsilon(1e-4));
    }
}

TEST_CASE("a print stamp is possible only where the current configuration's plotter allows one")
{
    // Knows a single device, A.pc3, and answers null for other names, which is how the B.pc3 check
    // gets its refusal.
    class Manager : public CKrPlotConfigManager
    {
    public:
        CKrString GetCurrentDeviceName() const override { return name; }
        void SetCurrentDevice(const CKrString& device) override { name = device; }
        CKrPlotterBase* GetPlotDevice(const CKrString& device) const override
        {
            return device == QStringLiteral("A.pc3") ? &plotter : nullptr;
        }
        CKrString name;
        // Mutable because the const GetPlotDevice hands out a pointer through which the plotter
        // can be changed.
        mutable CKrPlotterBase plotter;
    } manager;
    // isPrintStampPossible is static and takes no manager, so the test's own one has to be
    // installed first.
    SetPlotConfigManagerForTests(&manager);
    CHECK_FALSE(manager.HasCurrentPlotConfig());
    manager.SetCurrentDevice(CKrString(QStringLiteral("A.pc3")));
    CHECK(manager.HasCurrentPlotConfig());
    CHECK(CKrPlotstampSettings::isPrintStampPossible(CKrString(QStringLiteral("A.pc3"))));
    CHECK_FALSE(CKrPlotstampSettings::isPrintStampPossible(CKrString(QStringLiteral("B.pc3"))));
    manager.plotter.SetAllowsPrintStamp(false);
    CHECK_FALSE(CKrPlotstampSettings::isPrintStampPossible(CKrString(QStringLiteral("A.pc3"))));
    // The manager is a local object, so the registered pointer must be cleared before it goes out
    // of scope.
    SetPlotConfigManagerForTests(nullptr);

    CKrExportSettings settings;
    settings.SetPrintStampText(CKrString(QStringLiteral("Drawing1 - Layout1")));
    CHECK(manager.plotter.getPrintStamp(settings) == QStringLiteral("Drawing1 - Layout1"));
}
