// The print preview: its render order, status texts, zoom and wheel, the
// window's ends and remembered geometry, and what it shows.
#include "KrDialogTexts.h"
#include "KrDlgPlotPreview.h"
#include "KrDocumentWindowsTestSupport.h"
#include "KrDocumentsModule.h"
#include "KrHighDPIUtils.h"
#include "KrInkShare.h"
#include "KrPreviewEngine.h"
#include "OdDbDrawables.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <doctest/doctest.h>

namespace {
// Plot settings of a paper (millimetres) at a resolution.
OdDbPlotSettingsPtr krPreviewPaper(double width, double height, int dpi,
                                   OdDbPlotSettings::PlotPaperUnits units = OdDbPlotSettings::kMillimeters)
{
    OdDbPlotSettingsPtr settings = OdRxObjectImpl<OdDbPlotSettings>::createObject();
    OdSmartPtr<OdDbPlotSettingsValidator2> validator = OdRxObjectImpl<OdDbPlotSettingsValidator2>::createObject();
    REQUIRE(validator->setPaperSize(settings.get(), width, height) == eOk);
    REQUIRE(validator->setShadePlotCustomDpi(settings.get(), OdUInt64(dpi)) == eOk);
    REQUIRE(validator->setPlotPaperUnits(settings.get(), units) == eOk);
    return settings;
}

// Wraps one page's settings as the override. Without a layout the list of layouts stays empty,
// which is enough for the cases that look at sizes, order and texts; the case that compares pixels
// passes the model's layout.
CKrPreviewParameters krPreviewParameters(const OdDbPlotSettingsPtr& settings,
                                          const OdDbObjectId& layout = OdDbObjectId())
{
    CKrPreviewParameters parameters;
    parameters.overrides.push_back(settings);
    if (!layout.isNull())
        parameters.layouts.push_back(layout);
    return parameters;
}

// The screen the fit level is measured against, for one case.
struct KrPreviewScreenScope
{
    KrPreviewScreenScope(unsigned width, unsigned height) { CKrPreviewPlotter::SetScreenParameters(96, 96, width, height); }
    // Runs also when a REQUIRE throws out of the case, so a later case does not measure its fit
    // level against this one's screen.
    ~KrPreviewScreenScope() { CKrPreviewPlotter::ResetScreenParameters(); }
};

// Profiles whose current settings are in memory.
struct KrPreviewProfiles : CKrProfileManagerStub
{
    KrWindowsMemorySettings settings;
    // Hands out the same object at each call, cast because the override is const. What a window
    // writes can so be read from settings.values, and a second window finds what the first one
    // kept.
    CKrSettings* GetCurrentProfileSettings() const override { return const_cast<KrWindowsMemorySettings*>(&settings); }
};

// Runs events until the condition holds (or a generous while passes).
template <class Done>
bool krPreviewWait(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met during the last round of events counts as reached and
    // only a true timeout, after 30 seconds, gives false.
    return done();
}

QString krOrderText(const std::vector<CKrPlotPreviewScrollArea::OrderEntry>& order)
{
    QStringList entries;
    for (const auto& entry : order)
        entries << QStringLiteral("%1/%2").arg(entry.level).arg(entry.quality);
    return entries.join(QLatin1Char(' '));
}

void krSendWheel(QWidget* view, int delta, Qt::MouseButtons buttons = Qt::NoButton)
{
    // The wheel turns over the middle of the view, where a fitted page is centred. A delta of 120
    // is one notch in Qt's units, and sendEvent returns only after the view has handled it, so the
    // page rectangle can be read straight after.
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), buttons, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
}
} // namespace

// Compares the order right after it is built; nothing here runs events, so no picture has to be
// ready. The fit level k is the one whose scale, 1/2^k, lies nearest to 94.5 % of the screen
// divided by the page: for 2480 x 3508 pixels on 1080 lines that is 1080 * 0.945 / 3508 = 0.29,
// nearer 1/4 than 1/2, so k is 2.
TEST_CASE("print preview: the fit level and the render order follow the page's size on the screen" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    struct Row
    {
        const char* name;
        double width, height; // mm
        unsigned screenWidth, screenHeight;
        bool noRefinement;    // DEBUGMODE2 bit 0x80
        int fitLevel;
        // Level and quality of each entry as krOrderText writes them. In these rows the quality 0
        // entries come first and cover all eight levels; the quality 6 entries follow, from the
        // fit level on, and are absent without refinement.
        const char* order;
    };
    const Row rows[] = {
        // 50 x 40 mm at 100 dpi is far below 94.5 % of the screen.
        {"small page", 50, 40, 1920, 1080, false, 0,
         "0/0 1/0 2/0 3/0 4/0 5/0 6/0 7/0 0/6 1/6 2/6 3/6 4/6 5/6 6/6 7/6"},
        {"small page, no refinement", 50, 40, 1920, 1080, true, 0, "0/0 1/0 2/0 3/0 4/0 5/0 6/0 7/0"},
        // A4 at 300 dpi (2480 x 3508) on 1080 lines: 0.29 lies nearer 0.25.
        {"A4 on a full HD screen", 210, 297, 1920, 1080, false, 2,
         "2/0 1/0 0/0 3/0 4/0 5/0 6/0 7/0 2/6 3/6 4/6 5/6 6/6 7/6"},
        // 0.70 of the page: level 1, and the entry 0 twice.
        {"A4 on 2599 lines", 210, 297, 10000, 2599, false, 1,
         "1/0 0/0 0/0 2/0 3/0 4/0 5/0 6/0 7/0 1/6 2/6 3/6 4/6 5/6 6/6 7/6"},
        // 0.9 lies nearer 1 than 0.5.
        {"A4 on 3342 lines", 210, 297, 10000, 3342, false, 0,
         "0/0 1/0 2/0 3/0 4/0 5/0 6/0 7/0 0/6 1/6 2/6 3/6 4/6 5/6 6/6 7/6"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        KrPreviewScreenScope screen(row.screenWidth, row.screenHeight);
        w.host->setDEBUGMODE2(row.noRefinement ? 0x80 : 0);
        const int dpi = row.width < 100 ? 100 : 300;
        CKrPlPreviewEngine engine;
        CKrPlotPreviewScrollArea view(nullptr, &engine, nullptr, nullptr, nullptr,
                                      krPreviewParameters(krPreviewPaper(row.width, row.height, dpi)), nullptr);
        view.StartRendering();
        CHECK(view.GetFitLevel() == row.fitLevel);
        CHECK(krOrderText(view.GetRenderOrder()) == QString::fromLatin1(row.order));
        // The fit level and the smaller ones render quickly first.
        for (int k = 0; k < CKrPlotPreviewScrollArea::kLevels; ++k)
            CHECK(view.GetLevel(k).quality == (k >= row.fitLevel ? 7 : 6));
        // Ends the rendering that StartRendering began, since the view and its engine are
        // destroyed at the end of this round without anything having waited for the pictures.
        view.GetHandler().Stop();
    }
    w.host->setDEBUGMODE2(0);
}

TEST_CASE("print preview: every level is rendered once, refined, and the progress ends with the order" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    KrPreviewScreenScope screen(1920, 1080);
    for (const bool refine : {true, false}) {
        CAPTURE(refine);
        // Must be set before StartRendering, which lays down the order: with the bit the quality 6
        // pass is left out.
        w.host->setDEBUGMODE2(refine ? 0 : 0x80);
        CKrPlPreviewEngine engine;
        QStatusBar statusBar;
        CKrPlotPreviewScrollArea view(nullptr, &engine, &statusBar, nullptr, nullptr,
                                      krPreviewParameters(krPreviewPaper(50, 40, 100)), nullptr);
        // The view is not shown: its page rectangle is empty, so the smallest
        // level is the one shown and is rendered out of turn, and the order
        // ends on entries already done — the progress still ends.
        view.resize(600, 400);
        view.StartRendering();
        CHECK(view.GetProgressBar()->maximum() == 0); // busy until the first result
        // Eight levels at quality 0 and again at quality 6 make 16 requests; without refinement
        // the first eight remain.
        const int expected = refine ? 16 : 8;
        // The progress ends when the full size exists at its final quality
        // (or the order is used up); the smaller levels may still refine.
        REQUIRE(krPreviewWait([&] { return view.GetProgressBar()->isHidden(); }));
        CHECK(view.GetLevel(0).quality == (refine ? 6 : 7));
        // The full picture may be final while smaller levels are still due, so this second wait
        // counts acknowledged results. It waits for at least the expected number, and the exact
        // comparison below then fails if one too many was asked for.
        REQUIRE(krPreviewWait([&] { return view.GetHandler().Acknowledged() >= expected; }));
        // Nothing more is asked for once every entry is done.
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        const auto& requests = view.GetHandler().Requests();
        CHECK(requests.size() == expected);
        CHECK(view.GetHandler().Acknowledged() == expected);
        // In a set, a level asked for twice at the same quality would collapse into one pair, so
        // the equal size shows that no request was repeated.
        QSet<QPair<int, int>> distinct(requests.begin(), requests.end());
        CHECK(distinct.size() == expected);
        for (int k = 0; k < CKrPlotPreviewScrollArea::kLevels; ++k) {
            CAPTURE(k);
            REQUIRE(view.GetLevel(k).picture);
            // 50 mm at 100 dpi are 196.85, rounded to 197 pixels. Each level is rounded from the
            // full width, not from the level before: level 3 gives 197 / 8 = 24.6, so 25, and
            // level 7 gives 1.5, so 2. The lower bound of 1 keeps a picture from vanishing.
            CHECK(view.GetLevel(k).picture->width() == std::max(1, int(std::lround(197 * std::ldexp(1.0, -k)))));
            CHECK(view.GetLevel(k).quality == (refine ? 6 : 7));
        }
        CHECK(view.GetStatusText()->isHidden());
        CHECK(view.GetProgressBar()->value() == 100);
    }
    w.host->setDEBUGMODE2(0);
}

// doctest runs the case from the top once for each SUBCASE, so each of the three starts with a new
// window, a fitted page and the zoom tool, and what one leaves behind in the view does not reach
// the next.
TEST_CASE("print preview: the status texts, the zoom limit, the wheel and the zoom window" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    KrPreviewScreenScope screen(1920, 1080);
    CKrPlPreviewEngine engine;
    CKrDlgPlotPreview window(&engine, krPreviewParameters(krPreviewPaper(210, 297, 300)));
    window.resize(800, 600);
    window.show();
    CKrPlotPreviewScrollArea* view = window.GetView();
    // Sets the view's own size, apart from the window's, and fits the page again. The numbers
    // below rest on it: the page becomes 520 * 0.9 = 468 pixels high and 468 * 210 / 297 = 331
    // wide, with its centre at (390, 260).
    view->resize(780, 520);
    view->FitToWindow();
    CHECK(view->GetPaperText()->text() == QStringLiteral("Paper size: 210 x 297 mm"));
    CHECK(view->GetQualityText()->text() == QStringLiteral("Print quality: 300dpi"));
    // 210 x 297 mm at 300 dpi.
    const double paperWidth = 210 / 25.4 * 300;
    CHECK(view->GetPaperSize().width() == doctest::Approx(paperWidth));
    CHECK(view->GetPaperSize().height() == doctest::Approx(297 / 25.4 * 300));
    // A fitted page fills 90 % of the view's height, centred.
    CHECK(view->GetPageRect().height() == doctest::Approx(520 * 0.9));
    CHECK(view->GetZoomFactor() == 1.0);

    // The pictures exist: the tools take effect at once.
    view->generateMipMaps();
    view->SetTool(CKrPlotPreviewScrollArea::kZoom);
    REQUIRE(view->GetMode() == CKrPlotPreviewScrollArea::kZoom);

    SUBCASE("zooming in stops at the paper's full pixel width, shown as the maximum")
    {
        // A factor of 1000 would make the 331 pixels of the fitted page 331000; the width is held
        // at 2480, a factor of about 7.5. ZoomAt still returns true for a limited zoom; false is
        // for a refusal, as at the end of this subcase.
        CHECK(view->ZoomAt(1000.0, QPointF(390, 260)));
        CHECK(view->GetPageRect().width() == doctest::Approx(paperWidth));
        view->grab();
        CHECK(view->GetZoomText()->text() == QStringLiteral("Zoom: 100% (maximum)"));
        // Further steps in stay there.
        view->ZoomAt(2.0, QPointF(10, 10));
        CHECK(view->GetPageRect().width() == doctest::Approx(paperWidth));
        // Out of the page again; a page under 2 pixels is refused.
        view->FitToWindow();
        view->grab();
        CHECK(view->GetZoomText()->text().startsWith(QStringLiteral("Zoom: ")));
        CHECK_FALSE(view->GetZoomText()->text().contains(QStringLiteral("maximum")));
        CHECK_FALSE(view->ZoomAt(0.0001, QPointF(10, 10)));
    }
    SUBCASE("the wheel zooms in zoom mode only, never with the middle button held, and keeps partial steps")
    {
        // The accumulator is one object for the whole program. A remainder left by an earlier case
        // would make a single notch here count as more or less than one step.
        CKrMouseWheelAccumulator::instance().setAccumulatedDelta(0);
        w.host->setZOOMFACTOR(60);
        struct Row
        {
            const char* name;
            int tool;
            int delta;
            Qt::MouseButtons buttons;
            double factor; // of the page's width
        };
        const Row rows[] = {
            {"zoom, one step up", CKrPlotPreviewScrollArea::kZoom, 120, Qt::NoButton, 1.0 / 0.9},
            {"zoom, one step down", CKrPlotPreviewScrollArea::kZoom, -120, Qt::NoButton, 0.9},
            {"zoom, half a step", CKrPlotPreviewScrollArea::kZoom, 60, Qt::NoButton, 1.0},
            {"zoom, the other half", CKrPlotPreviewScrollArea::kZoom, 60, Qt::NoButton, 1.0 / 0.9},
            {"middle button held", CKrPlotPreviewScrollArea::kZoom, 120, Qt::MiddleButton, 1.0},
            {"pan", CKrPlotPreviewScrollArea::kPan, 120, Qt::NoButton, 1.0},
            {"zoom window", CKrPlotPreviewScrollArea::kZoomWindow, 120, Qt::NoButton, 1.0},
        };
        // The order of the rows matters: half a step of 60 changes nothing but stays in the
        // accumulator, and the next row's 60 completes it to 120. Fitting the page and choosing
        // the tool in between must not drop that remainder.
        for (const Row& row : rows) {
            CAPTURE(row.name);
            view->FitToWindow();
            view->SetTool(row.tool);
            const double before = view->GetPageRect().width();
            krSendWheel(view, row.delta, row.buttons);
            CHECK(view->GetPageRect().width() == doctest::Approx(before * row.factor).epsilon(0.01));
        }
        // Setting 1 turns the wheel round: the same upward notch that gave 1 / 0.9 now gives 0.9.
        w.host->setZOOMWHEEL(1);
        view->FitToWindow();
        view->SetTool(CKrPlotPreviewScrollArea::kZoom);
        const double before = view->GetPageRect().width();
        krSendWheel(view, 120);
        CHECK(view->GetPageRect().width() == doctest::Approx(before * 0.9).epsilon(0.01));
        w.host->setZOOMWHEEL(0);
        CKrMouseWheelAccumulator::instance().setAccumulatedDelta(0);
    }
    SUBCASE("a zoom window over one pixel zooms; a click does not")
    {
        // Without movement press and release fall on one point and the window is empty. A window
        // one pixel wide counts, and it asks for far more than the factor of 7.5 that remains up
        // to the full size.
        for (const int moved : {0, 1}) {
            CAPTURE(moved);
            view->FitToWindow();
            view->SetTool(CKrPlotPreviewScrollArea::kZoomWindow);
            REQUIRE(view->GetMode() == CKrPlotPreviewScrollArea::kZoomWindow);
            const double before = view->GetPageRect().width();
            const QPoint at(390, 260), to(390 + moved, 260);
            // The events follow Qt's convention: a press has the button both as cause and as held,
            // a move has no cause but the held button, and a release has the cause with nothing
            // held any more.
            QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &press);
            QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &release);
            if (moved) {
                // As far as the limit allows, and the tool turns to zoom.
                CHECK(view->GetPageRect().width() == doctest::Approx(paperWidth));
                CHECK(view->GetTool() == CKrPlotPreviewScrollArea::kZoom);
            } else {
                CHECK(view->GetPageRect().width() == doctest::Approx(before));
                CHECK(view->GetTool() == CKrPlotPreviewScrollArea::kZoomWindow);
            }
        }
    }
    view->GetHandler().Stop();
}

TEST_CASE("print preview window: its ends, its commands and the geometry it keeps" * kKrRunnerOnly)
{
    KrDocumentsWorld w;
    KrPreviewProfiles profiles;
    w.profiles = &profiles;
    KrPreviewScreenScope screen(1920, 1080);
    CKrPlPreviewEngine engine;
    const CKrPreviewParameters parameters = krPreviewParameters(krPreviewPaper(50, 40, 100));
    const QString stored = QStringLiteral("dialog_data/ckrdlgplotpreview/geometry");

    // The first run: no geometry yet, 800 x 600 and then maximised; Close
    // ends it with 2 and the geometry is kept.
    {
        CKrDlgPlotPreview window(&engine, parameters);
        CHECK(window.GetHelpId() == 2205);
        CHECK(window.windowTitle() == QStringLiteral("Print Preview"));
        CHECK(window.objectName() == QStringLiteral("ckrdlgplotpreview"));
        QStringList texts;
        for (QAction* action : window.GetActions())
            texts << action->text();
        CHECK(texts == QStringList{QStringLiteral("&Print"), QStringLiteral("&Pan"), QStringLiteral("&Zoom"),
                                   QStringLiteral("Zoom &Window"), QStringLiteral("Zoom &Original"),
                                   QStringLiteral("&Close")});
        CHECK(window.GetActions()[2]->isChecked());
        CHECK(window.GetActions()[0]->isVisible());
        // A right click offers the six commands.
        QMenu* menu = window.ShowContextMenu(QPoint(10, 10));
        CHECK(menu->actions() == window.GetActions());
        menu->hide();
        bool wasMaximised = false;
        QSize firstSize;
        // exec() blocks, so the steps in the open window run from a timer. The function asks every
        // 20 ms until the window is maximised, and only then measures, resizes and closes. It is a
        // std::function because it has to name itself to start the next timer.
        std::function<void()> close = [&] {
            if (!(window.windowState() & Qt::WindowMaximized)) {
                QTimer::singleShot(20, close);
                return;
            }
            wasMaximised = true;
            firstSize = window.normalGeometry().size();
            // Back to normal before the resize, so 700 x 520 becomes the window's ordinary size
            // and is what Close stores.
            window.showNormal();
            window.resize(700, 520);
            window.GetActions()[5]->trigger();
        };
        QTimer::singleShot(20, close);
        CHECK(window.exec() == 2);
        CHECK(wasMaximised);
        CHECK(firstSize == QSize(800, 600));
        CHECK(profiles.settings.values.contains(stored));
    }
    // The next run opens where the window was left; Print ends it with 1.
    {
        const QByteArray kept = profiles.settings.values.value(stored).toByteArray();
        CHECK_FALSE(kept.isEmpty());
        CKrDlgPlotPreview window(&engine, parameters);
        QSize shownSize;
        // Starts as the wrong value, so a timer that never fired cannot pass for a window in
        // normal state.
        bool maximised = true;
        QTimer::singleShot(50, [&] {
            shownSize = window.size();
            maximised = window.windowState() & Qt::WindowMaximized;
            window.GetActions()[0]->trigger();
        });
        CHECK(window.exec() == 1);
        CHECK_FALSE(maximised);
        CHECK(shownSize == QSize(700, 520));
    }
    // Without plotting allowed there is no Print command; the registered
    // preview turns every other end into 2.
    engine.SetPlotAllowed(false);
    KrRegisterPreviewDialog(true);
    {
        // Set before Preview, which does not return until its window is closed. The window is
        // created inside that call, so the callback finds it as the active modal widget.
        QTimer::singleShot(50, [] {
            auto* window = qobject_cast<CKrDlgPlotPreview*>(QApplication::activeModalWidget());
            REQUIRE(window);
            CHECK_FALSE(window->GetActions()[0]->isVisible());
            CHECK_FALSE(window->GetToolBar()->widgetForAction(window->GetActions()[0])->isVisible());
            window->reject();
        });
        CHECK(engine.Preview(parameters) == 2);
    }
    // With the dialog unregistered no timer is set to close anything: Preview has to come back by
    // itself with 2.
    KrRegisterPreviewDialog(false);
    CHECK(engine.Preview(parameters) == 2);
    // The profiles are declared after the world and destroyed before it, so the world must let go
    // of them first.
    w.profiles = nullptr;
}

TEST_CASE("print preview shows the sheet: the drawing fills the page at its extents, and the page on screen matches "
          "the bitmap device's picture" * kKrRunnerOnly)
{
    KrWindowsWorld w;
    KrPreviewScreenScope screen(1920, 1080);
    QTemporaryDir dir;
    const QString path = w.writeDrawing(dir.filePath(QStringLiteral("previewed.dxf")));
    CKrDocument* document = w.manager->OpenDocument(CKrString(path));
    REQUIRE(document);
    OdDbDatabasePtr database = document->GetDatabase();
    {
        // The inner block closes the model space and both lines before the space is opened again
        // for reading and the preview plots it.
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* space = OdDbBlockTableRecord::cast(model.get());
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        // A cross far from the origin.
        line->setStartPoint(OdGePoint3d(1000, 1000, 0));
        // 2000 units in each direction. Being square, the drawing is limited by the height of the
        // 100 x 80 mm page, not by its width.
        line->setEndPoint(OdGePoint3d(3000, 3000, 0));
        space->appendEntity(line.get());
        auto other = OdRxObjectImpl<OdDbLine>::createObject();
        other->setStartPoint(OdGePoint3d(1000, 3000, 0));
        other->setEndPoint(OdGePoint3d(3000, 1000, 0));
        space->appendEntity(other.get());
    }
    const OdDbObjectPtr modelObject = database->getModelSpaceId().openObject();
    const OdDbObjectId layout = OdDbBlockTableRecord::cast(modelObject.get())->getLayoutId();
    CKrPlPreviewEngine engine;
    CKrDlgPlotPreview window(&engine, krPreviewParameters(krPreviewPaper(100, 80, 100), layout));
    window.resize(900, 700);
    window.show();
    CKrPlotPreviewScrollArea* view = window.GetView();
    view->FitToWindow();
    REQUIRE(krPreviewWait([&] { return view->GetProgressBar()->isHidden(); }));
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect page = view->GetPageRect().toRect();
    const QImage expected = engine.GetPreviewPlotter()
                                ->GetImage()
                                .scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QImage shownPage = shown.copy(page);
    REQUIRE(shownPage.size() == expected.size());
    // Ink: the drawing's dark pixels on the white page.
    const auto isInk = [](QRgb p) { return qGray(p) < 160; };
    // Compared both ways: one direction finds ink on the screen that the device does not have, the
    // other ink of the device that the screen lost. One of them alone would accept a page with
    // extra or missing lines.
    const auto shownInk = KrInkShare(shownPage, expected, isInk);
    const auto expectedInk = KrInkShare(expected, shownPage, isInk);
    CHECK(expectedInk.first > 50);
    // The cross, square, spans the page's height (at its extents, with a
    // small margin).
    int top = expected.height(), bottom = -1;
    // Finds the first and the last row with ink. The start values are the wrong way round, so a
    // page without ink gives a negative height and fails.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (isInk(expected.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    CHECK(bottom - top >= expected.height() * 9 / 10);
    CHECK(shownInk.second >= 0.95);
    CHECK(expectedInk.second >= 0.95);
    // Around the page: the dark ground and the shadow, no ink of the page.
    const QRgb ground = shown.pixel(2, 2);
    CHECK(qGray(ground) < 245);
    CHECK(qGray(shown.pixel(page.right() + 3, page.center().y())) < qGray(ground));
}
