// The document's input point manager finds snap points of the drawing's
// entities at the primary point through the active view's picking.
#include "KrDocumentStub.h"
#include "KrInputPointManagerImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdGsDevices.h"
#include <QMouseEvent>
#include <QWidget>
#include <doctest/doctest.h>

namespace {
class SnapTestDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdGsView* GetActiveView() const override { return view; }
    QWidget* FindViewWidget() const override { return widget; }
    OdDbDatabasePtr database;
    OdGsView* view = nullptr;
    QWidget* widget = nullptr;
};
} // namespace

TEST_CASE("snap points of the entities under the primary point, through the view's picking")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    SnapTestDocument document;
    document.database = services.createDatabase();
    OdDbObjectPtr space;
    REQUIRE(document.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    auto* block = static_cast<OdDbBlockTableRecord*>(space.get());
    // A line (0,0)-(10,4) and a circle about (30,0) with radius 5.
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint({0, 0, 0});
    line->setEndPoint({10, 4, 0});
    block->appendEntity(line.get());
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter({30, 0, 0});
    circle->setRadius(5);
    block->appendEntity(circle.get());
    space.release();

    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 400, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    OdDbObjectPtr modelSpace;
    REQUIRE(document.database->getModelSpaceId().openObject(modelSpace) == eOk);
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));
    document.view = view.get();

    CKrInputPointManagerImpl points(&document);
    const int pickBox = view->pickBoxSize();
    struct Row
    {
        const char* name;
        int osmode;
        OdGePoint3d primary;
        bool found;
        OdGePoint3d expected;
        int mode;
    };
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
    CHECK(points.GetViewDirection().normal().crossProduct(OdGeVector3d(0, 0, 1)).length() < 1e-9);
}

TEST_CASE("a resting cursor acquires the curve under it in the drawing, and snaps along its extension")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    SnapTestDocument document;
    document.database = services.createDatabase();
    OdDbObjectPtr space;
    REQUIRE(document.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    // A line (0,0)-(10,0).
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint({0, 0, 0});
    line->setEndPoint({10, 0, 0});
    static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    space.release();

    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 400, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    OdDbObjectPtr modelSpace;
    REQUIRE(document.database->getModelSpaceId().openObject(modelSpace) == eOk);
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));
    document.view = view.get();
    QWidget widget;
    widget.resize(400, 200);
    document.widget = &widget;

    CKrInputPointManagerImpl points(&document);
    points.SetCurrentOSMODE(4096);
    // The pointer moves over the line's middle (its pixel on the view) and
    // rests there.
    const auto moveTo = [&](const OdGePoint3d& world) {
        const OdGePoint2d at = view->worldToDevice(world);
        QMouseEvent move(QEvent::MouseMove, QPointF(at.x, at.y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        points.HandleEvent(&widget, &move);
    };
    moveTo({5, 0, 0});
    CHECK(points.GetCursorWorldPoint().distanceTo(OdGePoint3d(5, 0, 0)) < 0.2);
    points.OnCursorRest();
    CHECK(points.GetOtrackCurveCount() == 1);
    points.OnCursorRest(); // the same curve is held once
    CHECK(points.GetOtrackCurveCount() == 1);
    // Beyond the line's end the running snap follows its extension.
    points.SetPrimaryPoint({14, 0.5, 0}, false);
    OdGePoint3d snap;
    int mode = 0;
    REQUIRE(points.GetOsnapPoint(true, snap, mode));
    CHECK(snap.distanceTo(OdGePoint3d(14, 0, 0)) < 1e-9);
    CHECK(mode == 13);
    // Away from every curve nothing more is acquired.
    moveTo({40, 15, 0});
    points.OnCursorRest();
    CHECK(points.GetOtrackCurveCount() == 1);
}
