// Selections of a set taken from the drawing: the modes that merge what is
// found, the last entity, every entity, and given ids that may be gone.
#include "KrDocumentStub.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Gives a selection set its drawing: the stub's GetDatabase is overridden to return db, which each
// test fills in before it selects.
class SelOpsDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return db; }
    OdDbDatabasePtr db;
};

struct SelOpsDrawing
{
    // Declared before the document so that it is destroyed after it, when the document's database
    // pointer has been released.
    OdStaticRxObject<OdDbHostAppServices> services;
    SelOpsDocument document;
    OdDbObjectId ids[3];

    SelOpsDrawing()
    {
        document.db = services.createDatabase();
        OdDbObjectPtr model = document.db->getModelSpaceId().openObject(OdDb::kForWrite);
        // The lines lie along the x axis at 0 to 5, 10 to 15 and 20 to 25. ids keeps the order of
        // appending, which the checks on the last entity and on the order of members rely on.
        for (int i = 0; i < 3; ++i) {
            auto line = OdRxObjectImpl<OdDbLine>::createObject();
            line->setStartPoint(OdGePoint3d(i * 10.0, 0, 0));
            line->setEndPoint(OdGePoint3d(i * 10.0 + 5, 0, 0));
            ids[i] = OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
        }
    }
    // The id stays non-null after this, so a set can tell that the entity is gone only by looking
    // at the object behind it.
    void erase(const OdDbObjectId& id) { id.openObject(OdDb::kForWrite)->erase(true); }
};
using SelOpsIds = std::vector<OdDbObjectId>;
} // namespace

TEST_CASE("selection operations: add, remove and toggle modes; last and all skip erased entities")
{
    SelOpsDrawing d;
    CKrSelectionSetImplPrivate set(&d.document, false, false);
    CHECK(set.SelectIds({d.ids[0], d.ids[1]}, nullptr));
    CHECK(set.GetFound() == 2);
    // The mode stays on until it is switched off, so each one is reset before the next is tried.
    // Removing ids[0] from {0, 1} leaves {1}. Toggling with {1, 2} then drops 1, which was a
    // member, and adds 2, which was not.
    set.SetRemoveMode(true);
    // The result is true although the set shrinks: in this mode too it says that something was
    // found.
    CHECK(set.SelectIds({d.ids[0]}, nullptr));
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[1]});
    set.SetRemoveMode(false);
    set.SetToggleMode(true);
    CHECK(set.SelectIds({d.ids[1], d.ids[2]}, nullptr));
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[2]});
    set.SetToggleMode(false);

    // The filter decides what is found.
    set.Clear();
    const CKrSelectionFilter notFirst = [&](const OdDbObjectId& id) { return id != d.ids[0]; };
    CHECK(set.SelectAll(notFirst));
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[1], d.ids[2]});

    // Erased entities are neither last nor part of all nor taken back.
    d.erase(d.ids[2]);
    // With ids[2] erased, ids[1] becomes the last entity although it was not appended last.
    set.Clear();
    CHECK(set.SelectLast());
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[1]});
    set.Clear();
    // One erased id and one null id: both are passed over, so nothing is found and the call
    // answers false.
    CHECK_FALSE(set.SelectIds({d.ids[2], OdDbObjectId()}, nullptr));
    CHECK(set.GetFound() == 0);
    CHECK(set.SelectAll(nullptr));
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[0], d.ids[1]});
    // A selection through no view finds nothing.
    CHECK_FALSE(set.SelectByWindow({-1, -1, 0}, {100, 1, 0}, nullptr, nullptr));

    // The first of two equal ids keeps its place and the null id is dropped. The given order is
    // kept, so ids[1] stays before ids[0].
    set.SetIdArray({d.ids[1], d.ids[1], OdDbObjectId(), d.ids[0]});
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[1], d.ids[0]});
}

TEST_CASE("selection operations: the kernel's pick takes every entity under the box")
{
    // Two lines crossing at (5,0) and one far off, seen at 5 pixels a unit.
    OdStaticRxObject<OdDbHostAppServices> services;
    SelOpsDocument document;
    document.db = services.createDatabase();
    OdDbObjectPtr model = document.db->getModelSpaceId().openObject(OdDb::kForWrite);
    const auto line = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
        auto entity = OdRxObjectImpl<OdDbLine>::createObject();
        entity->setStartPoint(a);
        entity->setEndPoint(b);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(entity.get());
    };
    const OdDbObjectId flat = line({0, 0, 0}, {10, 0, 0});
    const OdDbObjectId steep = line({5, -5, 0}, {5, 5, 0});
    // Its id is not kept, as the line is there only to be left out of the pick.
    line({40, 0, 0}, {50, 0, 0});
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 400, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->add(dynamic_cast<OdGiDrawable*>(model.get()), nullptr);
    // The window is 80 by 40 units on a device of 400 by 200 pixels: 5 pixels a unit in both
    // directions, so nothing has to be fitted.
    REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));

    CKrSelectionSetImplPrivate set(&document, false, false);
    // The picks go through the base class, whose SelectByPoint is called here without a filter.
    CKrSelectionSet& face = set;
    // The steep line runs through the point and the flat one passes 0.2 below it. That is within
    // reach even if 0.6 is the whole width of the box, 0.3 to each side.
    CHECK(face.SelectByPoint({5, 0.2, 0}, 0.6, view.get()));
    CHECK(set.GetIdArray() == SelOpsIds{flat, steep});
    set.Clear();
    // The nearest line ends are about 18 units away, far outside the box.
    CHECK_FALSE(face.SelectByPoint({25, 10, 0}, 0.6, view.get()));
    CHECK_FALSE(face.SelectByPoint({5, 0, 0}, 0.6, nullptr));
    CHECK(set.GetCount() == 0);
}

TEST_CASE("selection operations: what a layout's selection finds through its viewports is kept apart")
{
    // A sheet with one viewport onto model space (its middle (6,4.5) shows
    // the model line through the origin) and a line of its own at y 1.
    QTemporaryDir folder;
    OdStaticRxObject<OdDbHostAppServices> services;
    SelOpsDocument document;
    {
        const QString path = folder.filePath(QStringLiteral("sheet.dxf"));
        services.createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        document.db = services.readFile(OdString(path));
    }
    const auto append = [&](OdDbEntity* entity, const OdDbObjectId& block) {
        OdDbObjectPtr owner = block.openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(owner.get())->appendEntity(entity);
    };
    auto modelLine = OdRxObjectImpl<OdDbLine>::createObject();
    modelLine->setStartPoint({-1000, 0, 0});
    modelLine->setEndPoint({1000, 0, 0});
    const OdDbObjectId model = append(modelLine.get(), document.db->getModelSpaceId());
    const OdDbObjectId paper = document.db->getPaperSpaceId();
    REQUIRE(!paper.isNull());
    auto viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    // On the sheet the viewport covers x 4 to 8 and y 3.5 to 5.5. Its height of 2 shows 20 model
    // units, so one sheet unit is 10 model units and the view spans x -20 to 20 and y -10 to 10.
    // The model line therefore crosses its whole width at sheet y 4.5.
    viewport->setCenterPoint({6, 4.5, 0});
    viewport->setWidth(4);
    viewport->setHeight(2);
    viewport->setViewCenter({0, 0});
    viewport->setViewHeight(20);
    const OdDbObjectId viewportId = append(viewport.get(), paper);
    auto sheetLine = OdRxObjectImpl<OdDbLine>::createObject();
    // At y 1 the line lies 2.5 below the viewport's lower edge, so a small pick can hit one
    // without the other.
    sheetLine->setStartPoint({1, 1, 0});
    sheetLine->setEndPoint({11, 1, 0});
    const OdDbObjectId onSheet = append(sheetLine.get(), paper);
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 240, 0, 180));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->add(dynamic_cast<OdGiDrawable*>(paper.openObject().get()), nullptr);
    REQUIRE(view->zoomWindow({-3, -3}, {15, 12}));

    CKrSelectionSetImplPrivate set(&document, false, false);
    // Through the viewport: no member, one result of that viewport.
    CHECK_FALSE(set.SelectByPoint({6, 4.5, 0}, 0.2, view.get(), nullptr, true));
    CHECK(set.GetCount() == 0);
    // The call above answers false and adds no member even though it found the model line; such
    // finds can be read only from here. The same index gives the viewport that a result belongs
    // to.
    std::vector<const CKrSelectionSet*> results = set.GetPaperSpaceResults();
    REQUIRE(results.size() == 1);
    CHECK(results[0]->GetCount() == 1);
    CHECK(results[0]->GetAt(0) == model);
    CHECK(set.GetPaperSpaceViewport(0) == viewportId);
    // A crossing over the viewport's middle and the sheet's line: the line
    // (and the viewport it crosses) are members, the model line a result;
    // the next selection starts afresh, a filter holds for both.
    CHECK(set.SelectByCrossingWindow({5, 0.5, 0}, {7, 4.6, 0}, view.get(), nullptr));
    // The window spans y 0.5 to 4.6. It takes in the sheet's line at 1, crosses the viewport's
    // lower edge at 3.5 and just reaches over the model line, seen at 4.5.
    CHECK(set.Contains(onSheet));
    CHECK_FALSE(set.Contains(model));
    REQUIRE(set.GetPaperSpaceResults().size() == 1);
    CHECK(set.GetPaperSpaceResults()[0]->GetAt(0) == model);
    const CKrSelectionFilter sheetOnly = [&](const OdDbObjectId& id) { return id != model; };
    set.SelectByCrossingWindow({5, 0.5, 0}, {7, 4.6, 0}, view.get(), sheetOnly);
    // Asked for again after the new selection, as the pointers fetched earlier belong to the first
    // pick. With the model line filtered out, both no result and a result without members are
    // accepted.
    results = set.GetPaperSpaceResults();
    CHECK((results.empty() || results[0]->GetCount() == 0));
    // This pick touches only the sheet's line, so an empty list shows that results of earlier
    // selections do not linger.
    set.SelectByPoint({6, 1, 0}, 0.2, view.get(), nullptr, true);
    CHECK(set.GetPaperSpaceResults().empty());
}

TEST_CASE("removing invalid members drops what the mask names: gone objects, entities on locked layers")
{
    SelOpsDrawing d;
    auto layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    layer->setName(OdString("Locked"));
    const OdDbObjectId locked =
        OdDbSymbolTable::cast(d.document.db->getLayerTableId().openObject(OdDb::kForWrite).get())->add(layer.get());
    // The line moves to the layer while that is still unlocked; the loop below locks it later.
    // ids[0] is left alone as the member that must survive each case.
    OdDbEntity::cast(d.ids[1].openObject(OdDb::kForWrite).get())->setLayer(locked);
    d.erase(d.ids[2]);

    struct Case
    {
        int mask;
        bool lock;
        SelOpsIds kept;
    };
    // In these rows bit 0x01 drops the erased ids[2] and bit 0x40 drops ids[1] while its layer is
    // locked. The last row has both bits but an unlocked layer, so only ids[2] goes.
    const Case cases[] = {
        {0x41, true, {d.ids[0]}},
        {0x40, true, {d.ids[0], d.ids[2]}},
        {0x01, true, {d.ids[0], d.ids[1]}},
        {0x41, false, {d.ids[0], d.ids[1]}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.mask);
        CAPTURE(c.lock);
        // The cases share one layer, so each sets the lock itself and does not depend on the row
        // before.
        OdDbLayerTableRecord::cast(locked.openObject(OdDb::kForWrite).get())->setIsLocked(c.lock);
        CKrSelectionSetImplPrivate set(&d.document, false, false);
        // The erased id is accepted as a member here, otherwise the 0x40 row could not keep it.
        set.SetIdArray({d.ids[0], d.ids[1], d.ids[2]});
        // The return value is the number dropped: 3 - 1 = 2 in the first row and 3 - 2 = 1 in the
        // others.
        CHECK(set.RemoveInvalid(c.mask, nullptr, false) == int(3 - c.kept.size()));
        CHECK(set.GetIdArray() == c.kept);
    }
}
