// Selections of a set taken from the drawing: the modes that merge what is
// found, the last entity, every entity, and given ids that may be gone.
#include "KrDocumentStub.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include <doctest/doctest.h>

namespace {
class SelOpsDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return db; }
    OdDbDatabasePtr db;
};

struct SelOpsDrawing
{
    OdStaticRxObject<OdDbHostAppServices> services;
    SelOpsDocument document;
    OdDbObjectId ids[3];

    SelOpsDrawing()
    {
        document.db = services.createDatabase();
        OdDbObjectPtr model = document.db->getModelSpaceId().openObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            auto line = OdRxObjectImpl<OdDbLine>::createObject();
            line->setStartPoint(OdGePoint3d(i * 10.0, 0, 0));
            line->setEndPoint(OdGePoint3d(i * 10.0 + 5, 0, 0));
            ids[i] = OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
        }
    }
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
    set.SetRemoveMode(true);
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
    set.Clear();
    CHECK(set.SelectLast());
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[1]});
    set.Clear();
    CHECK_FALSE(set.SelectIds({d.ids[2], OdDbObjectId()}, nullptr));
    CHECK(set.GetFound() == 0);
    CHECK(set.SelectAll(nullptr));
    CHECK(set.GetIdArray() == SelOpsIds{d.ids[0], d.ids[1]});
    // A selection through no view finds nothing.
    CHECK_FALSE(set.SelectByWindow({-1, -1, 0}, {100, 1, 0}, nullptr, nullptr));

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
    line({40, 0, 0}, {50, 0, 0});
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 400, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->add(dynamic_cast<OdGiDrawable*>(model.get()), nullptr);
    REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));

    CKrSelectionSetImplPrivate set(&document, false, false);
    CKrSelectionSet& face = set;
    CHECK(face.SelectByPoint({5, 0.2, 0}, 0.6, view.get()));
    CHECK(set.GetIdArray() == SelOpsIds{flat, steep});
    set.Clear();
    CHECK_FALSE(face.SelectByPoint({25, 10, 0}, 0.6, view.get()));
    CHECK_FALSE(face.SelectByPoint({5, 0, 0}, 0.6, nullptr));
    CHECK(set.GetCount() == 0);
}
