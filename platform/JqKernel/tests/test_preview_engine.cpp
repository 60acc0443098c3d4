// The export library's print preview stand-in and the program's one DPI
// measure.
#include "KrHighDPIUtils.h"
#include "KrPlotEngine.h"
#include "KrPreviewEngine.h"
#include "KrUtils.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QScreen>
#include <QWidget>
#include <doctest/doctest.h>

TEST_CASE("the DPI factor: the screen's logical dots per inch over 96, one setting for every caller")
{
    // The expected factor comes from the running screen, so the case holds on any display: 96 dots
    // per inch give 1.0, 144 give 1.5.
    const QScreen* screen = QGuiApplication::primaryScreen();
    REQUIRE(screen);
    const double own = screen->logicalDotsPerInch() / 96.0;
    // The widget is never shown. A call with it, with nullptr or with no argument must still come
    // to the primary screen's value.
    QWidget widget;
    CHECK(KrHighDPIUtils::GetDPIFactor() == doctest::Approx(own));
    CHECK(KrHighDPIUtils::GetDPIFactor(&widget) == doctest::Approx(own));
    CHECK(KrHighDPIUtils::GetDPIFactor(nullptr) == doctest::Approx(own));
    CHECK(CKrUtils::dpiFactor() == doctest::Approx(own));
    // A set factor wins over the screen for every caller, with or without a widget. It is stored
    // as given, so 1.5 can be compared exactly, while the quotients above need Approx.
    KrHighDPIUtils::SetDPIFactor(1.5);
    CHECK(KrHighDPIUtils::GetDPIFactor() == 1.5);
    CHECK(KrHighDPIUtils::GetDPIFactor(&widget) == 1.5);
    CHECK(CKrUtils::dpiFactor() == 1.5);
    // Zero takes the set factor away and the screen counts again. The setting is shared by the
    // whole process, so later cases would run at 1.5 without this step.
    KrHighDPIUtils::SetDPIFactor(0);
    CHECK(CKrUtils::dpiFactor() == doctest::Approx(own));
}

TEST_CASE("the preview stand-in: the paper of the settings, and pages rendered in the background")
{
    OdDbPlotSettingsPtr settings = OdRxObjectImpl<OdDbPlotSettings>::createObject();
    OdSmartPtr<OdDbPlotSettingsValidator2> validator = OdRxObjectImpl<OdDbPlotSettingsValidator2>::createObject();
    REQUIRE(validator->setPaperSize(settings.get(), 100.0, 50.8) == eOk);
    REQUIRE(validator->setShadePlotCustomDpi(settings.get(), 100) == eOk);
    REQUIRE(validator->setPlotRotation(settings.get(), OdDbPlotSettings::k90degrees) == eOk);
    // A unit the validator does not accept is reported through the result code, without an
    // exception.
    CHECK(validator->setPlotPaperUnits(settings.get(), OdDbPlotSettings::PlotPaperUnits(3)) == eInvalidInput);

    CKrPlPlotInfo info;
    CKrPlPlotInfoValidator infoValidator;
    CHECK_FALSE(infoValidator.validate(info)); // no settings
    // The settings have to be in the info before it is validated, and the plotter below is given
    // the validated info.
    info.setOverrideSettings(OdArray<OdDbPlotSettingsPtr>{settings});
    REQUIRE(infoValidator.validate(info));

    CKrPlPreviewEngine engine;
    CKrPreviewPlotter* plotter = engine.GetPreviewPlotter();
    // The plotter has no image until ComputeCompatiblePaper has run, which also makes the page
    // that the size check below reads.
    CHECK(plotter->GetImage().isNull());
    QRectF paper;
    double dpiX = 0, dpiY = 0;
    REQUIRE(plotter->ComputeCompatiblePaper(info, paper, dpiX, dpiY));
    // Turned a quarter: 50.8 x 100 mm, 200 x 394 pixels at 100 dpi.
    CHECK(paper == QRectF(0, 0, 50.8, 100.0));
    CHECK(dpiX == 100.0);
    CHECK(dpiY == 100.0);
    // The pixels are millimetres / 25.4 * dpi, rounded: 50.8 gives exactly 200, and 100 gives
    // 393.7, so 394.
    CHECK(plotter->GetImage().size() == QSize(200, 394));
    CHECK(plotter->GetImage().pixel(10, 10) == qRgb(255, 255, 255));

    CKrPreviewHandler handler;
    handler.SetPlotter(plotter);
    QList<CKrRenderThreadResult> results;
    // There is no context object in this connection, so Qt calls the lambda directly in the thread
    // that emits the signal.
    QObject::connect(&handler, &CKrPreviewHandler::on_preview_task_finished,
                     [&](const CKrRenderThreadResult& result) { results << result; });
    CKrPreviewParameters parameters;
    // The fourth argument scales the 200 x 394 page: 0.5 gives 100 x 197, and 0.125 gives 25 x
    // 49.25, which becomes 25 x 49.
    handler.RequestRender(1, settings, parameters, 0.5, nullptr, 7);
    handler.RequestRender(3, settings, parameters, 0.125, nullptr, 6);
    QElapsedTimer timer;
    timer.start();
    // Events must be processed here for the results to come in. The loop ends at the second result
    // or after 30 seconds, so a render that never finishes fails the case instead of hanging it.
    while (results.size() < 2 && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // REQUIRE ends the case here if a result is missing, before the list is indexed. The results
    // are expected in the order of the requests.
    REQUIRE(results.size() == 2);
    CHECK(results[0].isOk());
    CHECK(results[0].level() == 1);
    CHECK(results[0].image().size() == QSize(100, 197));
    CHECK(results[1].level() == 3);
    CHECK(results[1].image().size() == QSize(25, 49));
    // After Stop nothing is reported.
    handler.Stop();
    handler.RequestRender(0, settings, parameters, 1.0, nullptr, 6);
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    CHECK(results.size() == 2);
    CHECK_FALSE(CKrRenderThreadResult().isOk());
}

TEST_CASE("the preview stand-in: an effect is drawn around the picture, the screen can be set")
{
    QImage black(40, 20, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setOffset(3, 5);
    effect->setBlurRadius(20);
    const QImage shadow = CKrPreviewPlotter::applyEffectToImage(black, effect, 45);
    // The last argument is a margin added on all four sides: 40 + 2 * 45 = 130 and 20 + 2 * 45 =
    // 110. The picture itself then covers x 45 to 84 and y 45 to 64.
    REQUIRE(shadow.size() == QSize(130, 110));
    CHECK(qAlpha(shadow.pixel(65, 55)) == 255);          // the picture itself
    // Row 71 lies below the picture's last row, 64, so anything drawn there can only be the
    // shadow, which is moved down by 5 and blurred.
    CHECK(qAlpha(shadow.pixel(65 + 0, 45 + 20 + 6)) > 0); // its shadow below
    CHECK(qAlpha(shadow.pixel(2, 2)) == 0);              // nothing far off

    CKrPreviewPlotter::SetScreenParameters(96, 96, 1000, 700);
    unsigned dx = 0, dy = 0, width = 0, height = 0;
    CKrPreviewPlotter::GetScreenParameters(dx, dy, width, height);
    CHECK(width == 1000);
    CHECK(height == 700);
    // The screen parameters are static, so they are reset for the cases that follow. The width is
    // then the machine's own, and only its being above zero can be checked.
    CKrPreviewPlotter::ResetScreenParameters();
    CKrPreviewPlotter::GetScreenParameters(dx, dy, width, height);
    CHECK(width > 0);
}

TEST_CASE("a plot to the device prints on the printer the plot settings name, else on the default printer")
{
    KrPlotPrintersForTests machine{{QStringLiteral("Office"), QStringLiteral("Lab")}, QStringLiteral("Lab"), QString(),
                                   QString()};
    // The pointer is kept, not a copy: the changes to machine further down take effect without
    // another call. It must therefore be taken back before machine goes out of scope.
    SetPlotPrintersForTests(&machine);
    // A name counts only if it is in the list exactly as written. "office" differs in case and
    // "DWG To PDF.pc3" is not listed, so both end at the default, "Lab".
    const struct Row
    {
        const char* named;
        const char* printer;
    } rows[] = {{"Office", "Office"}, {"", "Lab"}, {"None", "Lab"}, {"DWG To PDF.pc3", "Lab"}, {"office", "Lab"}};
    for (const Row& row : rows) {
        CAPTURE(row.named);
        CHECK(KrPlotPrinterFor(QString::fromUtf8(row.named)) == QString::fromUtf8(row.printer));
    }
    // A default printer the machine does not list: its first one; no
    // printer at all: none.
    machine.defaultPrinter = QStringLiteral("Gone");
    CHECK(KrPlotPrinterFor(QString()) == QStringLiteral("Office"));
    machine.printers.clear();
    CHECK(KrPlotPrinterFor(QStringLiteral("Office")).isEmpty());
    SetPlotPrintersForTests(nullptr);
}
