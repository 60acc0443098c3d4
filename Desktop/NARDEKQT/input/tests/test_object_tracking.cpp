// Object tracking of the extension and parallel snaps: which curves a
// resting cursor acquires, the running snaps along their paths, the
// overrides on polyline segments and elliptical arcs, the markers of the
// acquired curves, and the selection's result printing after a snapped
// modifier answer. Expected points are worked by hand from the geometry.
#include "KrGetPointModifier.h"
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOExtendedIntersectionTracker.h"
#include "KrUserIOImpl.h"
#include "KrUserIOTracker.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <QImage>
#include <QPainter>
#include <doctest/doctest.h>

namespace {
constexpr double kHalfPi = 1.5707963267948966;

// The drawing of these cases, each curve with the place where the cursor
// finds it (within one unit):
// - a line (0,0)-(10,0), found at (5,0.2);
// - a 3-4-5 line (0,20)-(4,23), found at (2,21.5);
// - an arc about (50,0) of radius 5 from 0 to 90 degrees, found at (53.5,3.5);
// - an elliptical arc about (0,-50), major radius 6 along X, minor 3,
//   parameters 0 to 90 degrees (from (6,-50) to (0,-47)), found at its
//   point of 45 degrees (4.2426,-47.8787);
// - a whole ellipse about (30,-50), found at (34,-50);
// - a circle about (0,-35) of radius 4, found at (0,-39);
// - a polyline (0,-80)-(10,-80)-(10,-70), found on its first segment at
//   (5,-80.2) and on its second at (9.8,-75).
struct TrackingDrawing
{
    explicit TrackingDrawing(InputTestWorld& world) : points(world.document->points)
    {
        points.kernelSnaps = true;
        OdDbDatabase* db = world.document->database.get();
        const auto add = [&](const OdGePoint3d& at, OdDbEntity* entity) {
            const OdDbObjectId id = db->addOdDbObject(entity);
            points.hits.push_back({at, id});
            return id;
        };
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint({0, 0, 0});
        line->setEndPoint({10, 0, 0});
        lineId = add(onLine, line.get());
        OdSmartPtr<OdDbLine> diagonal = OdRxObjectImpl<OdDbLine>::createObject();
        diagonal->setStartPoint({0, 20, 0});
        diagonal->setEndPoint({4, 23, 0});
        add(onDiagonal, diagonal.get());
        OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter({50, 0, 0});
        arc->setRadius(5);
        arc->setStartAngle(0);
        arc->setEndAngle(kHalfPi);
        add(onArc, arc.get());
        OdSmartPtr<OdDbEllipse> ellipticalArc = OdRxObjectImpl<OdDbEllipse>::createObject();
        ellipticalArc->set({0, -50, 0}, {0, 0, 1}, {6, 0, 0}, 0.5, 0.0, kHalfPi);
        add(onEllipticalArc, ellipticalArc.get());
        OdSmartPtr<OdDbEllipse> ellipse = OdRxObjectImpl<OdDbEllipse>::createObject();
        ellipse->set({30, -50, 0}, {0, 0, 1}, {6, 0, 0}, 0.5);
        add(onEllipse, ellipse.get());
        OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter({0, -35, 0});
        circle->setRadius(4);
        add(onCircle, circle.get());
        OdSmartPtr<OdDbPolyline> polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        polyline->addVertexAt(0, OdGePoint2d(0, -80));
        polyline->addVertexAt(1, OdGePoint2d(10, -80));
        polyline->addVertexAt(2, OdGePoint2d(10, -70));
        const OdDbObjectId polylineId = add(onFirstSegment, polyline.get());
        points.hits.push_back({onSecondSegment, polylineId});
    }
    // The cursor rests at each place: what it acquires there.
    void Rest(const std::vector<OdGePoint3d>& places)
    {
        for (const OdGePoint3d& place : places) {
            points.cursor = place;
            points.AcquireOtrackCurve();
        }
    }

    const OdGePoint3d onLine{5, 0.2, 0}, onDiagonal{2, 21.5, 0}, onArc{53.5, 3.5, 0};
    const OdGePoint3d onEllipticalArc{4.242640687119285, -47.87867965644036, 0}, onEllipse{34, -50, 0};
    const OdGePoint3d onCircle{0, -39, 0}, onFirstSegment{5, -80.2, 0}, onSecondSegment{9.8, -75, 0};
    InputTestPoints& points;
    OdDbObjectId lineId;
};

std::string trackingPointText(const OdGePoint3d& p)
{
    return QStringLiteral("%1,%2,%3").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12).arg(p.z, 0, 'g', 12).toStdString();
}
} // namespace

TEST_CASE("a resting cursor acquires lines, arcs, elliptical arcs and polyline segments, each once" * kKrRunnerOnly)
{
    InputTestWorld world;
    TrackingDrawing drawing(world);
    InputTestPoints& points = drawing.points;
    // Nothing is acquired while OSMODE asks for neither extension nor
    // parallel, nor while snaps are not computed.
    points.SetCurrentOSMODE(1);
    drawing.Rest({drawing.onLine});
    CHECK(points.GetOtrackCurveCount() == 0);
    points.SetCurrentOSMODE(4096);
    points.EnableOsnapCalculation(false);
    drawing.Rest({drawing.onLine});
    CHECK(points.GetOtrackCurveCount() == 0);
    points.EnableOsnapCalculation(true);
    points.SetCurrentOSMODE(8192 | 4096 | 16384); // snaps off
    drawing.Rest({drawing.onLine});
    CHECK(points.GetOtrackCurveCount() == 0);

    struct Row
    {
        const char* name;
        OdGePoint3d rest;
        bool acquired;
        OdGePoint3d marker; // the curve's point nearest the resting cursor
    };
    const Row rows[] = {
        {"a line", drawing.onLine, true, {5, 0, 0}},
        {"the same line again", {5.5, -0.3, 0}, false, {}},
        {"an arc", drawing.onArc, true, {50 + 5 * std::sqrt(0.5), 5 * std::sqrt(0.5), 0}},
        {"an elliptical arc", drawing.onEllipticalArc, true, drawing.onEllipticalArc},
        {"a whole ellipse has no extension", drawing.onEllipse, false, {}},
        {"a circle has none either", drawing.onCircle, false, {}},
        {"a polyline's first segment", drawing.onFirstSegment, true, {5, -80, 0}},
        {"its second segment is another curve", drawing.onSecondSegment, true, {10, -75, 0}},
        {"the first segment again", {5.5, -79.9, 0}, false, {}},
    };
    points.SetCurrentOSMODE(4096);
    std::vector<OdGePoint3d> expected;
    for (const Row& row : rows) {
        CAPTURE(row.name);
        points.cursor = row.rest;
        CHECK(points.AcquireOtrackCurve() == row.acquired);
        if (row.acquired)
            expected.push_back(row.marker);
        std::vector<OdGePoint3d> markers;
        points.GetOtrackMarkers(markers);
        REQUIRE(markers.size() == expected.size());
        for (size_t i = 0; i < markers.size(); ++i)
            CHECK(markers[i].distanceTo(expected[i]) < 1e-9);
    }
    CHECK(points.GetOtrackCurveCount() == 5);
    // The markers show only while the snaps follow the paths; an erased
    // curve shows none.
    std::vector<OdGePoint3d> markers;
    points.SetCurrentOSMODE(1);
    points.GetOtrackMarkers(markers);
    CHECK(markers.empty());
    points.SetCurrentOSMODE(8192);
    OdDbObjectPtr line;
    REQUIRE(drawing.lineId.openObject(line, OdDb::kForWrite) == eOk);
    REQUIRE(line->erase() == eOk);
    line.release();
    points.GetOtrackMarkers(markers);
    CHECK(markers.size() == 4);
}

TEST_CASE("the running snaps follow the extension and parallel paths of the acquired curves" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        int osmode;
        std::vector<OdGePoint3d> rests;
        OdGePoint3d pick;
        bool withBase; // the base point (100,0)
        bool found;
        OdGePoint3d point;
        int mode;
    };
    // The 3-4-5 line's parallel through (100,0): the foot of (108.2,5.8) is
    // (100,0) + (4,3) * ((8.2*4 + 5.8*3) / 25) = (108.032,6.024).
    const OdGePoint3d line{5, 0.2, 0}, diagonal{2, 21.5, 0}, arc{53.5, 3.5, 0};
    const OdGePoint3d ellipticalArc{4.242640687119285, -47.87867965644036, 0};
    const OdGePoint3d firstSegment{5, -80.2, 0}, secondSegment{9.8, -75, 0};
    const Row rows[] = {
        {"beyond a line's end", 4096, {line}, {14, 0.6, 0}, false, true, {14, 0, 0}, 13},
        {"too far from the path", 4096, {line}, {14, 1.5, 0}, false, false, {}, 0},
        {"nothing acquired", 4096, {}, {14, 0.6, 0}, false, false, {}, 0},
        {"extension not asked for", 1 | 8192, {line}, {14, 0.6, 0}, false, false, {}, 0},
        {"snaps off", 4096 | 16384, {line}, {14, 0.6, 0}, false, false, {}, 0},
        // (10.2,0.1) finds the line under the cursor: its end point wins
        // over the path beyond it.
        {"an end point under the cursor comes first", 4096 | 1, {line}, {10.2, 0.1, 0}, false, true, {10, 0, 0}, 1},
        {"the path where the entities give nothing", 4096 | 1, {line}, {14, 0.6, 0}, false, true, {14, 0, 0}, 13},
        {"parallel through the base point", 8192, {diagonal}, {108.2, 5.8, 0}, true, true, {108.032, 6.024, 0}, 14},
        {"parallel without a base point", 8192, {diagonal}, {108.2, 5.8, 0}, false, false, {}, 0},
        {"an arc's circle off its sweep", 4096, {arc}, {44.6, 0, 0}, false, true, {45, 0, 0}, 13},
        // (-6.3,-50) lies on the major axis beyond a - b*b/a = 4.5: the
        // vertex (-6,-50) is the ellipse's nearest point.
        {"an elliptical arc's ellipse off its sweep", 4096, {ellipticalArc}, {-6.3, -50, 0}, false, true, {-6, -50, 0}, 13},
        {"beyond the polyline's last vertex", 4096, {secondSegment}, {10.4, -64, 0}, false, true, {10, -64, 0}, 13},
        {"beyond the polyline's corner", 4096, {firstSegment}, {15, -80.3, 0}, false, true, {15, -80, 0}, 13},
        {"a segment not acquired has no path", 4096, {firstSegment}, {10.4, -64, 0}, false, false, {}, 0},
        // The first line's extension beyond (10,0) and the upright line's
        // below (20,5) cross at (20,0), within the aperture of the pick.
        {"where two extensions cross", 4096, {line, {20, 0.3, 0}}, {20.3, -0.4, 0}, false, true, {20, 0, 0}, 13},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        TrackingDrawing drawing(world);
        InputTestPoints& points = drawing.points;
        // An upright line (20,5)-(20,10), found at (20,0.3) below it; and
        // the first line found near its end as well.
        OdSmartPtr<OdDbLine> upright = OdRxObjectImpl<OdDbLine>::createObject();
        upright->setStartPoint({20, 5, 0});
        upright->setEndPoint({20, 10, 0});
        points.hits.push_back({{20, 0.3, 0}, world.document->database->addOdDbObject(upright.get())});
        points.hits.push_back({{10, 0.2, 0}, drawing.lineId});
        points.SetCurrentOSMODE(row.osmode);
        drawing.Rest(row.rests);
        const OdGePoint3d base(100, 0, 0);
        points.SetBasePoint(row.withBase ? &base : nullptr);
        points.SetPrimaryPoint(row.pick, false);
        OdGePoint3d point;
        int mode = 0;
        CHECK(points.GetOsnapPoint(true, point, mode) == row.found);
        if (row.found) {
            CAPTURE(trackingPointText(point));
            CHECK(point.distanceTo(row.point) < 1e-9);
            CHECK(mode == row.mode);
        }
    }
}

TEST_CASE("extension overrides on polyline segments and elliptical arcs" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        std::vector<OdGePoint3d> rests;
        OdGePoint3d pick;
        OdGePoint3d point;
        QStringList shown;
    };
    const QStringList miss{"\nof ", "\nNo Extension found for specified point.", "\nInvalid point."};
    const Row rows[] = {
        {"beyond the polyline's last vertex", {{9.8, -75, 0}}, {10.4, -64, 0}, {10, -64, 0}, {"\nof "}},
        {"the polyline's first segment beyond the corner", {{5, -80.2, 0}}, {15, -80.3, 0}, {15, -80, 0}, {"\nof "}},
        {"beside the segment itself", {{9.8, -75, 0}}, {10.3, -72, 0}, {101, 101, 0}, miss},
        {"an elliptical arc's ellipse", {{4.242640687119285, -47.87867965644036, 0}}, {-6.3, -50, 0}, {-6, -50, 0},
         {"\nof "}},
        {"a whole ellipse is never acquired", {{34, -50, 0}}, {30, -46.5, 0}, {101, 101, 0}, miss},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        TrackingDrawing drawing(world);
        world.host.OSMODE = 0;
        world.services.script.beforeNext = [&] { drawing.Rest(row.rests); };
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << OdResBuf::newRb(kRtString, OdString("ext"))
                                      << OdResBuf::newRb(kRt3dPoint, row.pick)
                                      << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(101, 101, 0));
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
        CAPTURE(trackingPointText(point));
        CHECK(point.distanceTo(row.point) < 1e-9);
        QStringList shown = world.services.commandWindow;
        shown.removeAll("P");
        shown.removeAll("\n");
        shown.removeAll("ext\n");
        CHECK(shown.join('|').toStdString() == row.shown.join('|').toStdString());
        CHECK(world.document->points.GetCurrentOSMODE() == 0);
    }
}

TEST_CASE("a waiting point request draws a cross at each acquired curve" * kKrRunnerOnly)
{
    InputTestWorld world;
    TrackingDrawing drawing(world);
    InputTestPoints& points = drawing.points;
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 400, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));
    CKrTrackerContext context;
    context.points = &points;
    context.view = view.get();
    points.SetCurrentOSMODE(4096);
    drawing.Rest({drawing.onLine}); // marker at (5,0)
    const OdGePoint2d at = view->worldToDevice(OdGePoint3d(5, 0, 0));
    const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
    REQUIRE(x > 10);
    REQUIRE(y > 10);
    const QColor white(Qt::white);

    struct Row
    {
        const char* name;
        int osmode;
        bool intersectionWrapper; // drawn through the intersection override's tracker
        bool drawn;
    };
    const Row rows[] = {
        {"extension asked for", 4096, false, true},
        {"through the intersection tracker", 4096, true, true},
        {"extension not asked for", 1, false, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        points.SetCurrentOSMODE(row.osmode);
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(white);
        {
            QPainter painter(&image);
            CKrUserIOTracker tracker(nullptr);
            CKrUserIOExtendedIntersectionTracker intersection(&tracker, 6);
            CKrTracker& drawer = row.intersectionWrapper ? static_cast<CKrTracker&>(intersection) : tracker;
            drawer.DrawTracker(context, painter);
        }
        // The cross: its centre and the ends of its four arms, nothing
        // diagonally off it.
        for (const QPoint& p : {QPoint(x, y), QPoint(x - 4, y), QPoint(x + 4, y), QPoint(x, y - 4), QPoint(x, y + 4)})
            CHECK((QColor(image.pixel(p)) != white) == row.drawn);
        CHECK(QColor(image.pixel(x + 3, y + 3)) == white);
        CHECK(QColor(image.pixel(x + 6, y)) == white);
    }
}

namespace {
// What result printing is when the point request ends.
class PrintingReactor : public CKrInputContextReactor
{
public:
    explicit PrintingReactor(CKrUserIOImpl& io) : io(io) {}
    void EndGetPoint(int, CKrUserIO*, const OdGePoint3d&) override { printing << io.IsPrintSelectionResults(); }
    CKrUserIOImpl& io;
    QList<bool> printing;
};
} // namespace

TEST_CASE("a snapped modifier answer prints no selection results until its request ends" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        QList<OdResBufPtr> answers;
        bool printingAtEnd;
    };
    const Row rows[] = {
        {"an end point snapped", {OdResBuf::newRb(kRtString, OdString("end")), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(9.6, 0.2, 0))}, false},
        {"no snap: the picked point as it is", {OdResBuf::newRb(kRtString, OdString("non")), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(9.6, 0.2, 0))}, true},
        {"a mid point of two picks", {OdResBuf::newRb(kRtString, OdString("m2p")), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(0, 0, 0)), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(2, 2, 0))}, true},
        {"a plain pick", {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(9.6, 0.2, 0))}, true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        TrackingDrawing drawing(world);
        drawing.points.hits.push_back({{10, 0.2, 0}, drawing.lineId}); // the line near its end
        world.host.OSMODE = 0;
        CKrUserIOImpl io(world.document.get());
        PrintingReactor reactor(io);
        io.AddInputContextReactor(&reactor);
        world.services.script.answers = row.answers;
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
        io.RemoveInputContextReactor(&reactor);
        REQUIRE_FALSE(reactor.printing.isEmpty());
        // The outer request's end comes last.
        CHECK(reactor.printing.back() == row.printingAtEnd);
        CHECK(io.IsPrintSelectionResults()); // on again after the request
    }
}
