// The C interface's image tracker: the image's size on screen, the client's
// routine, the outline in place of the image.
#include "KrTestSupport.h"
#include "KrUserImageTracker.h"
#include "OdGsModule.h"
#include "OdGsView.h"
#include <QPainter>
#include <doctest/doctest.h>

namespace {
struct ImageClientCalls
{
    int calls = 0;
    std::array<std::int32_t, 2> origin{}, extent{};
    double first[2] = {}, second[2] = {};
};

int imageClientPaint(CKrUserImageTracker*, KrUserImage* image, std::array<std::int32_t, 2> origin,
                     std::array<std::int32_t, 2> extent, const double* first, const double* second, const double*,
                     const double*, int, int, void* data)
{
    auto* calls = static_cast<ImageClientCalls*>(data);
    ++calls->calls;
    calls->origin = origin;
    calls->extent = extent;
    std::copy(first, first + 2, calls->first);
    std::copy(second, second + 2, calls->second);
    // The client paints the pixels it is given, as an add-in does.
    if (!image || !image->pixels)
        return 0;
    for (std::int32_t y = 0; y < image->height; ++y)
        for (std::int32_t x = 0; x < image->width; ++x)
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(image->pixels) +
                                             std::ptrdiff_t(y) * image->bytesPerLine)[x] = 0xFFFF0000u;
    return 0;
}

// A plan view of 1000 × 800 pixels showing 100 × 80 drawing units around
// the origin: 10 pixels a unit.
struct ImageView
{
    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    OdGsViewPtr view;
    ImageView()
    {
        device->onSize(OdGsDCRect(0, 1000, 0, 800));
        view = device->createView();
        device->addView(view.get());
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100, 80);
    }
};
} // namespace

TEST_CASE("image tracker: the image follows the rectangle's size on screen up to 2048 pixels; a small or oblique "
          "one has none, and the client of a small one is called with the size -1 by -1" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        OdGePoint3d first, second;
        bool oblique;
        int width, height;
    };
    const Row rows[] = {
        {"20 × 10 units", {0, 0, 0}, {20, 10, 0}, false, 200, 100},
        {"corners the other way round", {20, 10, 0}, {0, 0, 0}, false, 200, 100},
        {"5000 × 3000 pixels", {-250, -150, 0}, {250, 150, 0}, false, 2048, 2048},
        {"under 10 pixels wide", {0, 0, 0}, {0.5, 10, 0}, false, -1, -1},
        {"seen obliquely", {0, 0, 0}, {20, 10, 0}, true, -1, -1},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        ImageView v;
        if (row.oblique)
            v.view->setView(OdGePoint3d(1, 1, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), 100, 80);
        ImageClientCalls calls;
        CKrUserImageTracker tracker(nullptr);
        tracker.SetImage(row.first, row.second, imageClientPaint, &calls);
        // Repeated updates make one image at a time, or none.
        for (int i = 0; i < 3; ++i)
            tracker.Update(v.view.get());
        CHECK(tracker.GetPixelWidth() == row.width);
        CHECK(tracker.GetPixelHeight() == row.height);
        CHECK(tracker.HasImage() == (row.width > 0));
        QImage canvas(1000, 800, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        tracker.DrawTracker(painter, v.view.get(), OdGeVector3d(0, 1, 0));
        painter.end();
        // Seen obliquely, the view's up direction is not the plane's second
        // axis: the outline is drawn, and the client is not asked.
        CHECK(calls.calls == (row.oblique ? 0 : 1));
        if (row.oblique)
            continue;
        CHECK(calls.origin == std::array<std::int32_t, 2>{0, row.height});
        CHECK(calls.extent == std::array<std::int32_t, 2>{row.width, 0});
        CHECK(calls.first[0] == row.first.x);
        CHECK(calls.second[1] == row.second.y);
    }
}

TEST_CASE("image tracker: the client's image at the rectangle's top left corner, the outline while the working "
          "plane's second axis is not along the view, nothing once the document goes" * kKrRunnerOnly)
{
    ImageView v;
    ImageClientCalls calls;
    int document = 0; // any address stands for the document
    auto* owner = reinterpret_cast<CKrDocument*>(&document);
    CKrUserImageTracker tracker(owner);
    tracker.SetImage(OdGePoint3d(0, 0, 0), OdGePoint3d(20, 10, 0), imageClientPaint, &calls);
    tracker.Update(v.view.get());
    const auto draw = [&](const OdGeVector3d& planeY) {
        QImage canvas(1000, 800, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        tracker.DrawTracker(painter, v.view.get(), planeY);
        painter.end();
        return canvas;
    };
    // The origin is the middle of the view (500, 400); the rectangle's top
    // left corner (0, 10) lies 100 pixels above it.
    // The world plane seen in plan: its second axis points up the view.
    QImage shown = draw(OdGeVector3d(0, 1, 0));
    CHECK(calls.calls == 1);
    CHECK(shown.pixelColor(600, 350) == QColor(Qt::red));
    CHECK(shown.pixelColor(450, 350) == QColor(Qt::white));

    // A plane whose second axis runs along the line of sight (or across
    // the screen) gets the outline.
    shown = draw(OdGeVector3d(0, 0, 1));
    CHECK(calls.calls == 1);
    CHECK(shown.pixelColor(600, 350) == QColor(Qt::white));
    shown = draw(OdGeVector3d(1, 0, 0));
    CHECK(calls.calls == 1);
    CHECK(shown.pixelColor(600, 350) == QColor(Qt::white));
    CHECK(shown.pixelColor(600, 400) != QColor(Qt::white)); // the lower edge
    CHECK(shown.pixelColor(500, 350) != QColor(Qt::white)); // the left edge

    tracker.DocumentToBeDestroyed(nullptr);
    CHECK(tracker.IsEnabled());
    tracker.DocumentToBeDestroyed(owner);
    CHECK_FALSE(tracker.IsEnabled());
    tracker.Update(v.view.get());
    CHECK_FALSE(tracker.HasImage());
    shown = draw(OdGeVector3d(0, 1, 0));
    CHECK(calls.calls == 1);
}
