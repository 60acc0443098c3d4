// The rectangle that follows the cursor from a fixed corner.
#include "KrHitTestInfo.h"
#include "KrInputPointManagerStub.h"
#include "KrRectTracker.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <doctest/doctest.h>

namespace rect_tracker_tests {
// An input point manager whose cursor is where the case puts it.
class RtPoints : public CKrInputPointManagerStub
{
public:
    OdGePoint3d cursor;
    OdGePoint3d GetCursorPoint() const override { return cursor; }
};
} // namespace rect_tracker_tests

using namespace rect_tracker_tests;

TEST_CASE("the rectangle tracker follows the cursor from its anchor and paints the rectangle the view shows")
{
    // 400 x 200 pixels showing 40 x 20 units about the origin: 10 pixels a unit.
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 400, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    REQUIRE(view->zoomWindow({-10, -10}, {10, 10}));

    CKrRectTracker tracker(OdGePoint3d(-5, -5, 0));
    CHECK(tracker.Corner() == OdGePoint3d(-5, -5, 0));
    RtPoints points;
    points.cursor = OdGePoint3d(5, 2, 0);
    CKrTrackerContext context;
    context.points = &points;
    context.view = view.get();
    CKrHitTestInfo info;
    tracker.Update(context, info);
    CHECK(tracker.Anchor() == OdGePoint3d(-5, -5, 0));
    CHECK(tracker.Corner() == OdGePoint3d(5, 2, 0));

    const QRectF rect = tracker.DeviceRect(view.get());
    CHECK(rect.width() == doctest::Approx(100));
    CHECK(rect.height() == doctest::Approx(70));
    CHECK(rect.center().x() == doctest::Approx(200));
    CHECK(tracker.DeviceRect(nullptr).isNull());

    // Painted: the rectangle's edges, nothing inside or outside it.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        tracker.DrawTracker(context, painter);
    }
    const int left = qRound(rect.left());
    const auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) > 128; };
    int onEdge = 0, inside = 0, outside = 0;
    for (int y = qRound(rect.top()) + 2; y < qRound(rect.bottom()) - 2; ++y) {
        onEdge += lit(left, y) || lit(left - 1, y) || lit(left + 1, y);
        inside += lit(qRound(rect.center().x()), y);
        outside += lit(left - 20, y);
    }
    CHECK(onEdge > 20);
    CHECK(inside == 0);
    CHECK(outside == 0);

    // The box of two corners in any order.
    OdGePoint3d low, high;
    CKrRectTracker::BoxOf(OdGePoint3d(4, -1, 2), OdGePoint3d(-3, 6, 0), low, high);
    CHECK(low == OdGePoint3d(-3, -1, 0));
    CHECK(high == OdGePoint3d(4, 6, 2));
}
