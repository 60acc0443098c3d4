// The rubber band a point request draws from its base point to the cursor,
// and the command's preview that follows the cursor, in a bitmap device's
// view.
#include "KrHitTestInfo.h"
#include "KrTestSupport.h"
#include "KrUserIOTracker.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <QImage>
#include <QPainter>
#include <cmath>
#include <doctest/doctest.h>

namespace {
// A 200 x 200 view of the square (0, 0) to (100, 100).
struct RubberBandView
{
    RubberBandView()
    {
        device = OdGsBitmapDevice::createObject();
        device->onSize(OdGsDCRect(0, 200, 0, 200));
        view = device->createView();
        device->addView(view.get());
        REQUIRE(view->zoomWindow({0, 0}, {100, 100}));
        context.view = view.get();
    }
    QPoint pixel(const OdGePoint3d& p) const
    {
        const OdGePoint2d at = view->worldToDevice(p);
        return QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
    }
    // The cursor moves over the view to the drawing point.
    void Move(CKrTracker& tracker, const OdGePoint3d& to)
    {
        CKrHitTestInfo info;
        info.moveEvent = true;
        info.cursor = pixel(to);
        tracker.Update(context, info);
    }
    QImage Draw(CKrTracker& tracker)
    {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        tracker.DrawTracker(context, painter);
        return image;
    }
    OdSmartPtr<OdGsBitmapDevice> device;
    OdGsViewPtr view;
    CKrTrackerContext context;
};

bool inkNear(const QImage& image, const QPoint& at)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(at.x() + dx, at.y() + dy) && qGray(image.pixel(at.x() + dx, at.y() + dy)) > 128)
                return true;
    return false;
}

int inkCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 128;
    return n;
}

class FollowingTracker : public CKrEdInputTracker
{
public:
    void setValue(const OdGePoint3d& point) override { seen = point; }
    OdGePoint3d seen{-1, -1, -1};
};
} // namespace

TEST_CASE("a point request's rubber band runs from its base point to the cursor, dashed with input flag 0x20, and "
          "the command's tracker follows the cursor" *
          kKrRunnerOnly)
{
    RubberBandView v;
    const OdGePoint3d base(10, 10, 0), cursor(90, 60, 0);

    // No cursor seen yet: no band.
    CKrUserIOLineTracker solid(nullptr, base, false, false);
    CHECK(inkCount(v.Draw(solid)) == 0);

    v.Move(solid, cursor);
    const QImage band = v.Draw(solid);
    for (double t = 0.05; t < 1.0; t += 0.1)
        CHECK_MESSAGE(inkNear(band, v.pixel(base + (cursor - base) * t)), "along the band at " << t);
    // Nothing beyond its ends, nothing off it.
    CHECK_FALSE(inkNear(band, v.pixel(base - (cursor - base) * 0.1)));
    CHECK_FALSE(inkNear(band, v.pixel(cursor + (cursor - base) * 0.1)));
    CHECK_FALSE(inkNear(band, v.pixel(OdGePoint3d(10, 60, 0))));

    // The band ends where the cursor went.
    v.Move(solid, OdGePoint3d(10, 90, 0));
    const QImage moved = v.Draw(solid);
    CHECK(inkNear(moved, v.pixel(OdGePoint3d(10, 50, 0))));
    CHECK_FALSE(inkNear(moved, v.pixel(base + (cursor - base) * 0.5)));

    // Dashed: the same ends, gaps between.
    CKrUserIOLineTracker dashed(nullptr, base, true, false);
    v.Move(dashed, cursor);
    const int dashes = inkCount(v.Draw(dashed));
    CHECK(dashes > 0);
    CHECK(dashes < inkCount(band) * 0.8);

    // The command's own tracker hears each point the cursor passes.
    FollowingTracker following;
    CKrUserIOLineTracker wrapping(&following, base, false, false);
    v.Move(wrapping, OdGePoint3d(50, 50, 0));
    CHECK(following.seen.distanceTo(OdGePoint3d(50, 50, 0)) < 0.5);
}
