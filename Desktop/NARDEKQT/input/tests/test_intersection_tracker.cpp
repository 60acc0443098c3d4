// The intersection override's tracker while the cursor moves: its snap
// tooltip, the result computed anew on each move, and the icon at the first
// curve. Expected points are worked by hand from the geometry.
#include "KrHitTestInfo.h"
#include "KrInputTestWorld.h"
#include "KrOsnapPoint.h"
#include "KrTestSupport.h"
#include "KrToolTip.h"
#include "KrUserIOExtendedIntersectionTracker.h"
#include "KrUserIOTracker.h"
#include "OdDbEntities.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <QImage>
#include <QPainter>
#include <cmath>
#include <doctest/doctest.h>

namespace {
// Three lines that meet nowhere within their ends: a on y = x, b on
// y = 10 - x, c on y = 3; each found within one unit of its hit point.
struct IntersectionDrawing
{
    explicit IntersectionDrawing(InputTestWorld& world) : points(world.document->points)
    {
        points.kernelSnaps = true;
        points.SetCurrentOSMODE(32); // the running intersection snap
        OdDbDatabase* db = world.document->database.get();
        const auto add = [&](const OdGePoint3d& at, const OdGePoint3d& from, const OdGePoint3d& to) {
            OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
            line->setStartPoint(from);
            line->setEndPoint(to);
            points.hits.push_back({at, db->addOdDbObject(line.get())});
        };
        add(onA, {0, 0, 0}, {1, 1, 0});
        add(onB, {10, 0, 0}, {9, 1, 0});
        add(onC, {20, 3, 0}, {21, 3, 0});
        device = OdGsBitmapDevice::createObject();
        device->onSize(OdGsDCRect(0, 400, 0, 400));
        view = device->createView();
        device->addView(view.get());
        context.points = &points;
        context.view = view.get();
    }
    // The cursor moves to a drawing point: the tracker's update pass.
    void Move(CKrTracker& tracker, const OdGePoint3d& to)
    {
        points.cursor = to;
        CKrHitTestInfo info;
        info.moveEvent = true;
        tracker.Update(context, info);
    }

    const OdGePoint3d onA{0.5, 0.5, 0}, onB{9.5, 0.5, 0}, onC{20.5, 3, 0}, nowhere{50, 50, 0};
    InputTestPoints& points;
    OdSmartPtr<OdGsBitmapDevice> device;
    OdGsViewPtr view;
    CKrTrackerContext context;
};

constexpr int kSnapToolTip = 4;
} // namespace

TEST_CASE("the intersection tracker's snap tooltip shows in the first stage over a first curve" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        int mode;
        bool overCurve;
        bool secondStage;
        bool destroyed;
        const char* text; // empty: hidden
    };
    const Row rows[] = {
        {"intersection, over a curve", 6, true, false, false, "Extended Intersection"},
        {"virtual intersection, over a curve", 12, true, false, false, "Apparent Extended Intersection"},
        {"no curve under the cursor", 6, false, false, false, ""},
        {"the second stage", 6, true, true, false, ""},
        {"the tracker gone", 12, true, false, true, ""},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        IntersectionDrawing drawing(world);
        REQUIRE(drawing.view->zoomWindow({-2, -2}, {2, 2}));
        {
            CKrUserIOTracker inner(nullptr);
            CKrUserIOExtendedIntersectionTracker tracker(&inner, row.mode);
            // Shown once first, so that hiding is seen.
            drawing.Move(tracker, drawing.onA);
            REQUIRE(CKrToolTip::IsToolTipVisible(kSnapToolTip));
            if (row.secondStage)
                tracker.SetSecondStage(true);
            drawing.Move(tracker, row.overCurve ? drawing.onA : drawing.nowhere);
            if (!row.destroyed) {
                CHECK(CKrToolTip::IsToolTipVisible(kSnapToolTip) == (*row.text != 0));
                CHECK(CKrToolTip::GetToolTipText(kSnapToolTip).toStdString() == row.text);
            }
            if (*row.text) {
                // Beside the curve's point nearest the cursor, clear of
                // its icon (no widget: in the view's pixels).
                const OdGePoint2d at = drawing.view->worldToDevice(drawing.onA);
                const QPoint tip = CKrToolTip::GetToolTipScreenPosition(kSnapToolTip);
                CHECK(tip.x() > at.x + CKrOsnapPoint::GetOsnapSize());
                CHECK(tip.y() > at.y + CKrOsnapPoint::GetOsnapSize());
            }
        }
        CHECK_FALSE(CKrToolTip::IsToolTipVisible(kSnapToolTip));
    }
}

TEST_CASE("each cursor move recomputes the extended intersection" * kKrRunnerOnly)
{
    InputTestWorld world;
    IntersectionDrawing drawing(world);
    REQUIRE(drawing.view->zoomWindow({-2, -2}, {2, 2}));
    CKrUserIOExtendedIntersectionTracker tracker(nullptr, 6);
    drawing.Move(tracker, drawing.onA);
    CHECK(tracker.HasFirstCurve());
    CHECK_FALSE(tracker.IsFound());
    tracker.SetSecondStage(true);
    // a with b: x = 10 - x; a with c: y = 3; with nothing under the cursor
    // the last one found stays.
    struct Step
    {
        const char* name;
        OdGePoint3d cursor;
        OdGePoint3d expected;
    };
    const Step steps[] = {
        {"over b", drawing.onB, {5, 5, 0}},
        {"over c", drawing.onC, {3, 3, 0}},
        {"over nothing", drawing.nowhere, {3, 3, 0}},
    };
    for (const Step& step : steps) {
        CAPTURE(step.name);
        drawing.Move(tracker, step.cursor);
        REQUIRE(tracker.IsFound());
        CHECK(tracker.GetResultPoint().distanceTo(step.expected) < 1e-9);
        // The manager's current snap point is the result, of the tracker's
        // mode.
        OdGePoint3d snap;
        int mode = 0;
        REQUIRE(drawing.points.GetOsnapPoint(false, snap, mode));
        CHECK(snap.distanceTo(step.expected) < 1e-9);
        CHECK(mode == 6);
    }
}

TEST_CASE("the intersection tracker draws its icon at the first curve's point nearest the cursor" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        int mode;
        bool secondStage;
        bool drawn;
        bool square; // the virtual intersection's frame
    };
    const Row rows[] = {
        {"intersection", 6, false, true, false},
        {"virtual intersection", 12, false, true, true},
        {"the second stage", 6, true, false, false},
    };
    const QColor white(Qt::white);
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        IntersectionDrawing drawing(world);
        REQUIRE(drawing.view->zoomWindow({-2, -2}, {2, 2}));
        CKrUserIOExtendedIntersectionTracker tracker(nullptr, row.mode);
        // The cursor beside a: the nearest point of y = x to (0.8, 0.4) is
        // (0.6, 0.6).
        drawing.Move(tracker, {0.8, 0.4, 0});
        REQUIRE(tracker.HasFirstCurve());
        if (row.secondStage)
            tracker.SetSecondStage(true);
        const OdGePoint2d at = drawing.view->worldToDevice(OdGePoint3d(0.6, 0.6, 0));
        const OdGePoint2d cursor = drawing.view->worldToDevice(OdGePoint3d(0.8, 0.4, 0));
        const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
        const int s = CKrOsnapPoint::GetOsnapSize();
        REQUIRE(std::hypot(at.x - cursor.x, at.y - cursor.y) > 3 * s);
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(white);
        {
            QPainter painter(&image);
            tracker.DrawTracker(drawing.context, painter);
        }
        // The cross: its centre and the ends of its arms; the middle of
        // the right side only on the frame; nothing at the cursor.
        for (const QPoint& p : {QPoint(x, y), QPoint(x - s, y - s), QPoint(x + s, y + s), QPoint(x + s, y - s)})
            CHECK((QColor(image.pixel(p)) != white) == row.drawn);
        CHECK((QColor(image.pixel(x + s, y)) != white) == row.square);
        CHECK(QColor(image.pixel(int(std::lround(cursor.x)), int(std::lround(cursor.y)))) == white);
    }
}

TEST_CASE("the extended intersection takes a curve inside a block reference where the reference shows it" *
          kKrRunnerOnly)
{
    InputTestWorld world;
    IntersectionDrawing drawing(world);
    REQUIRE(drawing.view->zoomWindow({-2, -2}, {40, 40}));
    OdDbDatabase* db = world.document->database.get();
    // A block holding the line y = x from 0,0 to 1,1, shown at 30,0 (there
    // on y = x - 30), once directly and once through a second reference
    // at 0,5 (there on y = x - 25); away from the other lines.
    OdSmartPtr<OdDbLine> inBlock = OdRxObjectImpl<OdDbLine>::createObject();
    inBlock->setStartPoint({0, 0, 0});
    inBlock->setEndPoint({1, 1, 0});
    const OdDbObjectId line = db->addOdDbObject(inBlock.get());
    const auto reference = [db](const OdGePoint3d& at) {
        OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
        insert->setPosition(at);
        return db->addOdDbObject(insert.get());
    };
    const OdDbObjectId outer = reference({0, 5, 0});
    const OdDbObjectId inner = reference({30, 0, 0});
    struct Row
    {
        const char* name;
        std::vector<OdDbObjectId> path;
        OdGePoint3d on;       // a point of the curve as shown
        OdGePoint3d expected; // where it meets c (y = 3) extended
    };
    const Row rows[] = {
        {"one reference", {inner, line}, {30.5, 0.5, 0}, {33, 3, 0}},
        {"a reference inside another", {outer, inner, line}, {30.5, 5.5, 0}, {28, 3, 0}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        drawing.points.nestedHits = {{row.on, row.path}};
        for (const int mode : {6, 12}) {
            CAPTURE(mode);
            CKrUserIOExtendedIntersectionTracker tracker(nullptr, mode);
            drawing.Move(tracker, row.on);
            REQUIRE(tracker.HasFirstCurve());
            tracker.SetSecondStage(true);
            drawing.Move(tracker, drawing.onC);
            REQUIRE(tracker.IsFound());
            CHECK(tracker.GetResultPoint().distanceTo(row.expected) < 1e-9);
        }
    }
    // The reference itself under the cursor is no curve.
    drawing.points.nestedHits = {{{30.5, 0.5, 0}, {inner}}};
    CKrUserIOExtendedIntersectionTracker tracker(nullptr, 6);
    drawing.Move(tracker, {30.5, 0.5, 0});
    CHECK_FALSE(tracker.HasFirstCurve());
}
