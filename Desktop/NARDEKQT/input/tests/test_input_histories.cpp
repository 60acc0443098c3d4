// The user-input library's per-drawing objects, made through the kernel's
// maker once registered.
#include "KrDatabase.h"
#include "KrInputHistoriesImpl.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>
#include <memory>

TEST_CASE("registered, drawing databases make the user-input library's histories" * kKrRunnerOnly)
{
    struct KernelDatabase : CKrDatabase
    {
    };
    const OdSmartPtr<KernelDatabase> held = OdRxObjectImpl<KernelDatabase>::createObject();
    CKrDatabase* database = held.get();
    KrRegisterInputHistories();
    CKrInputHistoryFactory& factory = GetKrInputHistoryFactory();
    std::unique_ptr<CKrHistoryStack> ucs(factory.CreateUCSHistory(database));
    std::unique_ptr<CKrHistoryStack> refEdit(factory.CreateRefEditHistory(database));
    std::unique_ptr<CKrHistoryStack> forUndo(factory.CreateRefEditHistoryForUndo());
    std::unique_ptr<CKrRecentlyErased> erased(factory.CreateRecentlyErased(database));
    REQUIRE(dynamic_cast<CKrUCSHistory*>(ucs.get()));
    CHECK(static_cast<CKrUCSHistory*>(ucs.get())->GetDatabase() == database);
    auto* edit = dynamic_cast<CKrRefEditHistory*>(refEdit.get());
    REQUIRE(edit);
    edit->SetEditName(CKrString("XREF1"));
    CHECK(edit->GetEditName() == "XREF1");
    CHECK(dynamic_cast<CKrRefEditHistoryForUndo*>(forUndo.get()));
    REQUIRE(dynamic_cast<CKrRecentlyErasedImpl*>(erased.get()));
    CHECK(static_cast<CKrRecentlyErasedImpl*>(erased.get())->GetDatabase() == database);

    KrUnregisterInputHistories();
    std::unique_ptr<CKrHistoryStack> plain(GetKrInputHistoryFactory().CreateUCSHistory(database));
    CHECK_FALSE(dynamic_cast<CKrUCSHistory*>(plain.get()));
}

TEST_CASE("the recently-erased list keeps each id once, the latest last")
{
    CKrRecentlyErasedImpl list(nullptr);
    OdDbObjectId a, b;
    auto db = OdRxObjectImpl<OdDbDatabase>::createObject();
    a = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    b = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    list.Add(a);
    list.Add(b);
    list.Add(a);
    CHECK(list.GetIds() == std::vector<OdDbObjectId>{b, a});
    list.Clear();
    CHECK(list.GetIds().empty());
}

TEST_CASE("the coordinate-system history keeps one list per space and no repeated top")
{
    OdSmartPtr<CKrDatabase> db = OdRxObjectImpl<CKrDatabase>::createObject();
    CKrUCSHistory history(db.get());
    CHECK(history.IsCCSEmpty());
    CHECK(history.TopCCS() == nullptr);
    CKrCCSInfo model;
    model.Init(db.get());
    CHECK_FALSE(model.IsPaperSpace());
    history.PushCCS(model);
    history.PushCCS(model);
    CKrCCSInfo moved = model;
    moved.Set(OdGePoint3d(1, 0, 0), model.GetXAxis(), model.GetYAxis());
    history.PushCCS(moved);
    history.PushCCS(moved);
    // A paper-space system goes to the other list, which a drawing in model
    // space does not read.
    CKrCCSInfo paper;
    paper.Set(OdGePoint3d(9, 9, 0), model.GetXAxis(), model.GetYAxis(), OdDbObjectId(), 0, true);
    history.PushCCS(paper);
    REQUIRE(history.TopCCS());
    CHECK(*history.TopCCS() == moved);
    history.PushCCS(model);
    CHECK(*history.TopCCS() == model);
}
