// The document's input point manager finds snap points of the drawing's
// entities at the primary point through the active view's picking.
#include "KrDocumentStub.h"
#include "KrDocumentsModule.h"
#include "KrInputPointManagerImpl.h"
#include "KrUserIOStub.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdGsDevices.h"
#include "OdSysVarDict.h"
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <doctest/doctest.h>

namespace {
class SnapTestDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdGsView* GetActiveView() const override { return view; }
    QWidget* FindViewWidget() const override { return widget; }
    CKrUserIO* GetUserIO() const override { return io; }
    OdDbDatabasePtr database;
    // Plain pointers, not owners: DrawingInView holds the view and the widget, and the case holds
    // the service, so those must stay alive while the document is asked for them.
    OdGsView* view = nullptr;
    QWidget* widget = nullptr;
    CKrUserIO* io = nullptr;
};

// A user-input service whose innermost request is the one the case sets.
class RequestUserIO : public CKrUserIOStub
{
public:
    CKrInputContext* GetCurrentInputContext() const override { return hasRequest ? &request : nullptr; }
    bool IsPending() const override { return hasRequest; }
    bool IsWaiting() const override { return hasRequest && request.waiting; }

    // Mutable because the const getter hands out a pointer through which the request can be
    // changed.
    mutable CKrInputContext request;
    bool hasRequest = false;
};

// A drawing whose model space holds the entities a case adds, shown in a
// 400 x 200 bitmap view of (-10,-20)-(70,20); the case's document answers
// that view (and the view's widget, when the case gives it one).
struct DrawingInView
{
    DrawingInView() { document.database = services.createDatabase(); }
    void add(OdDbEntity* entity)
    {
        OdDbObjectPtr space;
        REQUIRE(document.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(entity);
    }
    void addLine(const OdGePoint3d& from, const OdGePoint3d& to)
    {
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(from);
        line->setEndPoint(to);
        add(line.get());
    }
    void show()
    {
        device = OdGsBitmapDevice::createObject();
        // The window zoomed to below is 80 by 40 units and the bitmap 400 by 200 pixels, the same
        // 2:1 shape, so one unit is 5 pixels and one pixel 0.2 units. The pixel offsets and
        // tolerances in the cases rest on this scale.
        device->onSize(OdGsDCRect(0, 400, 0, 200));
        view = device->createView();
        device->addView(view.get());
        OdDbObjectPtr modelSpace;
        REQUIRE(document.database->getModelSpaceId().openObject(modelSpace) == eOk);
        view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
        REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));
        document.view = view.get();
    }
    void attachWidget()
    {
        // The same size as the device, so a mouse position in the widget is also a pixel of the
        // view and needs no scaling.
        widget.resize(400, 200);
        document.widget = &widget;
    }

    OdStaticRxObject<OdDbHostAppServices> services;
    SnapTestDocument document;
    OdSmartPtr<OdGsBitmapDevice> device;
    OdGsViewPtr view;
    QWidget widget;
};
} // namespace

TEST_CASE("snap points of the entities under the primary point, through the view's picking")
{
    DrawingInView drawing;
    SnapTestDocument& document = drawing.document;
    // A line (0,0)-(10,4) and a circle about (30,0) with radius 5.
    drawing.addLine({0, 0, 0}, {10, 4, 0});
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter({30, 0, 0});
    circle->setRadius(5);
    drawing.add(circle.get());
    drawing.show();
    const OdGsViewPtr& view = drawing.view;

    CKrInputPointManagerImpl points(&document);
    const int pickBox = view->pickBoxSize();
    struct Row
    {
        const char* name;
        // osmode is a set of bits, while mode is the 1-based position of the bit that gave the
        // point: 4 is 2 to the power 2, so it answers mode 3, and 16 answers mode 5.
        int osmode;
        OdGePoint3d primary;
        bool found;
        OdGePoint3d expected;
        int mode;
    };
    // Where a snap is found, the primary point lies on the geometry, and only in the quadrant row
    // is it the snap point itself. On the line, y is 0.4 times x, so x = 4 gives 1.6; (8,3.2) is
    // about 2.2 from (10,4) and 8.6 from (0,0), which makes (10,4) the nearer end. In the last row
    // 16384 overrides the middle bit that is still set.
    const Row rows[] = {
        {"middle of the line", 2, {4, 1.6, 0}, true, {5, 2, 0}, 2},
        {"nearer end of the line", 1, {8, 3.2, 0}, true, {10, 4, 0}, 1},
        {"centre of the circle picked on its rim", 4, {35, 0, 0}, true, {30, 0, 0}, 3},
        {"quadrant", 16, {30, 5, 0}, true, {30, 5, 0}, 5},
        {"nothing under the pick", 1, {50, 15, 0}, false, {}, 0},
        {"snaps off (16384)", 16384 | 2, {4, 1.6, 0}, false, {}, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        points.SetCurrentOSMODE(row.osmode);
        points.SetPrimaryPoint(row.primary, false);
        OdGePoint3d snap;
        int mode = 0;
        // True asks for a fresh computation with this row's OSMODE and primary point; the later
        // call with false reads back the result. The point and mode are checked only when a snap
        // is expected.
        CHECK(points.GetOsnapPoint(true, snap, mode) == row.found);
        if (row.found) {
            CHECK(snap.distanceTo(row.expected) < 1e-9);
            CHECK(mode == row.mode);
            // Asked again without computing: the same point.
            OdGePoint3d again;
            CHECK(points.GetOsnapPoint(false, again, mode));
            CHECK(again.distanceTo(row.expected) < 1e-9);
        }
        CHECK(view->pickBoxSize() == pickBox); // the view's own pick box is back
    }
    // The cross product with the Z axis has zero length for either sign of the direction, so this
    // checks that the view looks along Z without fixing which way.
    CHECK(points.GetViewDirection().normal().crossProduct(OdGeVector3d(0, 0, 1)).length() < 1e-9);
}

TEST_CASE("a resting cursor acquires the curve under it in the drawing, and snaps along its extension")
{
    DrawingInView drawing;
    SnapTestDocument& document = drawing.document;
    // A line (0,0)-(10,0).
    drawing.addLine({0, 0, 0}, {10, 0, 0});
    drawing.show();
    drawing.attachWidget();
    const OdGsViewPtr& view = drawing.view;
    QWidget& widget = drawing.widget;

    CKrInputPointManagerImpl points(&document);
    points.SetCurrentOSMODE(4096);
    // The pointer moves over the line's middle (its pixel on the view) and
    // rests there.
    const auto moveTo = [&](const OdGePoint3d& world) {
        // The event carries a pixel, so the world point goes through the view first: (5,0) becomes
        // x = (5 + 10) * 5 = 75 and y = 20 * 5 = 100.
        const OdGePoint2d at = view->worldToDevice(world);
        QMouseEvent move(QEvent::MouseMove, QPointF(at.x, at.y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        points.HandleEvent(&widget, &move);
    };
    moveTo({5, 0, 0});
    // The tolerance is one pixel, 0.2 units, since the cursor point has been to pixels and back.
    CHECK(points.GetCursorWorldPoint().distanceTo(OdGePoint3d(5, 0, 0)) < 0.2);
    // Called directly, so the case needs no real pause. It works on the position left by the last
    // mouse move, which must therefore come first.
    points.OnCursorRest();
    CHECK(points.GetOtrackCurveCount() == 1);
    points.OnCursorRest(); // the same curve is held once
    CHECK(points.GetOtrackCurveCount() == 1);
    // Beyond the line's end the running snap follows its extension.
    points.SetPrimaryPoint({14, 0.5, 0}, false);
    OdGePoint3d snap;
    int mode = 0;
    // The primary point is 4 units past the end and 0.5 off the line's axis, and the result drops
    // it square onto the extension at (14,0). The line itself ends 20 pixels away, so the snap
    // comes from the curve acquired above. Mode 13 matches 4096, which is 2 to the power 12.
    REQUIRE(points.GetOsnapPoint(true, snap, mode));
    CHECK(snap.distanceTo(OdGePoint3d(14, 0, 0)) < 1e-9);
    CHECK(mode == 13);
    // Away from every curve nothing more is acquired.
    moveTo({40, 15, 0});
    points.OnCursorRest();
    CHECK(points.GetOtrackCurveCount() == 1);
}

TEST_CASE("a pick at a waiting point request answers the running snap point; other picks the point under the cursor")
{
    DrawingInView drawing;
    SnapTestDocument& document = drawing.document;
    // A line (0,0)-(10,4).
    drawing.addLine({0, 0, 0}, {10, 4, 0});
    drawing.show();
    drawing.attachWidget();
    const OdGsViewPtr& view = drawing.view;
    QWidget& widget = drawing.widget;
    RequestUserIO io;
    document.io = &io;

    CKrInputPointManagerImpl points(&document);
    // The left button goes down three pixels left of and two below the
    // line's end (10,4).
    const OdGePoint2d end = view->worldToDevice(OdGePoint3d(10, 4, 0));
    // At 5 pixels per unit the offset is 0.6 by 0.4 units, about 0.72 from the end. That is near
    // enough for the end point to be found, yet far enough to tell a snapped answer from a plain
    // one.
    const QPointF at(end.x - 3, end.y + 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // One press sets the position for the whole table. The rows change only settings and the
    // request, then ask for the final point again.
    points.HandleEvent(&widget, &press);
    const OdGePoint3d under = view->deviceToWorld(OdGePoint2d(at.x(), at.y()));
    REQUIRE(under.distanceTo(OdGePoint3d(10, 4, 0)) > 0.1);

    struct Row
    {
        const char* name;
        int osmode;
        bool request;
        int kind;
        bool waiting;
        bool calculation;
        bool snapped;
    };
    // The first row is the base. Rows that expect no snap change one thing from it, whether the
    // OSMODE, the calculation switch, the kind or the waiting flag, except the last, which has no
    // request at all. Kinds 4, 9, 12 and 13 snap; 0, 1, 2, 5 and 15 do not.
    const Row rows[] = {
        {"point request, end points", 1, true, 4, true, true, true},
        {"corner request", 1, true, 12, true, true, true},
        {"distance request", 1, true, 13, true, true, true},
        {"angle request", 1, true, 9, true, true, true},
        {"OSMODE 0", 0, true, 4, true, true, false},
        {"snaps off (16384)", 16384 | 1, true, 4, true, true, false},
        {"snap calculation disabled", 1, true, 4, true, false, false},
        {"selection pick", 1, true, 2, true, true, false},
        {"selection set", 1, true, 1, true, true, false},
        {"text prompt", 1, true, 5, true, true, false},
        {"tracker-driven read", 1, true, 15, true, true, false},
        {"idle request of the main tracker", 1, true, 0, true, true, false},
        {"point request not waiting", 1, true, 4, false, true, false},
        {"no request", 1, false, 0, false, true, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        points.SetCurrentOSMODE(row.osmode);
        points.EnableOsnapCalculation(row.calculation);
        // Drops the snap point of the row before, so that what is read back without computing
        // after the pick was found by this pick.
        points.SetOsnapPoint(nullptr, 0);
        io.hasRequest = row.request;
        io.request.kind = row.kind;
        io.request.waiting = row.waiting;
        const OdGePoint3d picked = CKrCursor::GetFinalPoint(&points);
        if (row.snapped) {
            CHECK(picked.distanceTo(OdGePoint3d(10, 4, 0)) < 1e-9);
            // The snap found at the pick is the manager's current one.
            OdGePoint3d current;
            int mode = 0;
            REQUIRE(points.GetOsnapPoint(false, current, mode));
            CHECK(current.distanceTo(OdGePoint3d(10, 4, 0)) < 1e-9);
            CHECK(mode == 1);
        } else {
            CHECK(picked.distanceTo(under) < 1e-9);
        }
    }
}

TEST_CASE("with SNAPMODE on, a pick at a waiting point request snaps to the SNAPUNIT grid from SNAPBASE; an axis "
          "whose step is 0 keeps the picked coordinate")
{
    DrawingInView drawing;
    SnapTestDocument& document = drawing.document;
    drawing.show();
    drawing.attachWidget();
    const OdGsViewPtr& view = drawing.view;
    QWidget& widget = drawing.widget;
    RequestUserIO io;
    document.io = &io;
    io.hasRequest = true;
    io.request.kind = 4;
    io.request.waiting = true;

    CKrInputPointManagerImpl points(&document);
    // No object snap is running, so the grid alone can move the pick.
    points.SetCurrentOSMODE(0);
    // The pick lands at (13.3, -7.6) or near it.
    const OdGePoint2d pixel = view->worldToDevice(OdGePoint3d(13.3, -7.6, 0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pixel.x, pixel.y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    points.HandleEvent(&widget, &press);
    const OdGePoint3d under = view->deviceToWorld(pixel);
    // A drawing of the kit: its variables through the kit's own entries.
    OdDbDatabase* db = document.database.get();
    OdSmartPtr<OdSysVarDictionary> kit = OdRxObjectImpl<OdSysVarDictionary>::createObject();
    odSysVarDictInitKitEntries(kit.get());
    const auto set = [db, &kit](const char* name, const OdResBufPtr& value) {
        kit->setValue(db, OdString(name), value.get());
    };
    set("SNAPBASE", OdResBuf::newRb(kRtPoint2d, OdGePoint2d(1, 0)));

    struct Row
    {
        const char* name;
        OdInt16 mode;
        OdGePoint2d unit;
        bool waiting;
        double x, y; // NaN: the picked coordinate
    };
    const double picked = std::nan("");
    // Each coordinate goes to the nearest base + n * step. For x, (13.3 - 1) / 5 = 2.46 rounds to
    // 2, giving 1 + 2 * 5 = 11; for y, -7.6 / 5 = -1.52 rounds to -2, giving -10. A zero step
    // skips its own axis alone, so the other one still snaps.
    const Row rows[] = {
        {"a 5 by 5 grid from (1,0)", 1, {5, 5}, true, 11, -10},
        {"no step along x", 1, {0, 5}, true, picked, -10},
        {"no steps at all", 1, {0, 0}, true, picked, picked},
        {"snap off", 0, {5, 5}, true, picked, picked},
        {"no request waits", 1, {5, 5}, false, picked, picked},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        set("SNAPMODE", OdResBuf::newRb(kRtShort, row.mode));
        set("SNAPUNIT", OdResBuf::newRb(kRtPoint2d, row.unit));
        io.request.waiting = row.waiting;
        const OdGePoint3d at = CKrCursor::GetFinalPoint(&points);
        // NaN equals nothing, itself included, so the marker has to be tested with isnan; the
        // expected value is then the unsnapped coordinate under the pixel.
        CHECK(at.x == doctest::Approx(std::isnan(row.x) ? under.x : row.x));
        CHECK(at.y == doctest::Approx(std::isnan(row.y) ? under.y : row.y));
    }
}
