// The user-input library's per-drawing objects, made through the kernel's
// maker once registered.
#include "KrDatabase.h"
#include "KrInputHistoriesImpl.h"
#include "KrInPlaceEditing.h"
#include "KrTestSupport.h"
#include "OdDbSymbolTables.h"
#include "OdSysVarDict.h"
#include <QDialog>
#include <doctest/doctest.h>
#include <memory>

// The factory is asked for each kind of object while the library is registered, and dynamic casts
// show which concrete type came back. After unregistering, the same request must no longer give
// the library's type.
TEST_CASE("registered, drawing databases make the user-input library's histories" * kKrRunnerOnly)
{
    struct KernelDatabase : CKrDatabase
    {
    };
    // Declared before the histories, so it is destroyed after them and the database pointer they
    // were made with stays good for their whole life.
    const OdSmartPtr<KernelDatabase> held = OdRxObjectImpl<KernelDatabase>::createObject();
    CKrDatabase* database = held.get();
    KrRegisterInputHistories();
    CKrInputHistoryFactory& factory = GetKrInputHistoryFactory();
    // The factory returns raw pointers that the caller owns, hence the unique_ptr around each.
    std::unique_ptr<CKrHistoryStack> ucs(factory.CreateUCSHistory(database));
    std::unique_ptr<CKrHistoryStack> refEdit(factory.CreateRefEditHistory(database));
    std::unique_ptr<CKrHistoryStack> forUndo(factory.CreateRefEditHistoryForUndo());
    std::unique_ptr<CKrRecentlyErased> erased(factory.CreateRecentlyErased(database));
    // REQUIRE rather than CHECK, because the static_cast on the next line is valid only if this
    // cast succeeded.
    REQUIRE(dynamic_cast<CKrUCSHistory*>(ucs.get()));
    CHECK(static_cast<CKrUCSHistory*>(ucs.get())->GetDatabase() == database);
    auto* edit = dynamic_cast<CKrRefEditHistory*>(refEdit.get());
    REQUIRE(edit);
    // The kernel's face of the history: one copy of the names and the lock.
    CHECK(dynamic_cast<CKrRefEditHistoryBase*>(refEdit.get()) == edit);
    CHECK(dynamic_cast<CKrRefEditHistoryBase*>(forUndo.get()));
    CHECK(dynamic_cast<CKrRefEditHistoryForUndo*>(forUndo.get()));
    REQUIRE(dynamic_cast<CKrRecentlyErasedImpl*>(erased.get()));
    CHECK(static_cast<CKrRecentlyErasedImpl*>(erased.get())->GetDatabase() == database);

    KrUnregisterInputHistories();
    // The factory is fetched again here instead of going through the earlier reference, as
    // unregistering changes which one is in force.
    std::unique_ptr<CKrHistoryStack> plain(GetKrInputHistoryFactory().CreateUCSHistory(database));
    CHECK_FALSE(dynamic_cast<CKrUCSHistory*>(plain.get()));
}

TEST_CASE("the recently-erased list keeps each id once, the latest last")
{
    // No database is needed here: the ids are handed in through Add directly and not gathered from
    // a running command.
    CKrRecentlyErasedImpl list(nullptr);
    OdDbObjectId a, b;
    auto db = OdRxObjectImpl<OdDbDatabase>::createObject();
    a = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    b = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    list.Add(a);
    list.Add(b);
    // Adding an id already listed moves it to the end: a, b, a gives b, a.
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
    // Only the origin differs from the model system, which is enough to count as another system.
    moved.Set(OdGePoint3d(1, 0, 0), model.GetXAxis(), model.GetYAxis());
    history.PushCCS(moved);
    history.PushCCS(moved);
    // A paper-space system goes to the other list, which a drawing in model
    // space does not read.
    CKrCCSInfo paper;
    // The final true marks the system as paper space. That flag, not the drawing's active space,
    // picks the list PushCCS writes to.
    paper.Set(OdGePoint3d(9, 9, 0), model.GetXAxis(), model.GetYAxis(), OdDbObjectId(), 0, true);
    history.PushCCS(paper);
    REQUIRE(history.TopCCS());
    CHECK(*history.TopCCS() == moved);
    // The model system was pushed before but is no longer on top, so it is accepted again. Only a
    // repeat of the top entry is dropped.
    history.PushCCS(model);
    CHECK(*history.TopCCS() == model);
}

TEST_CASE("a coordinate system whose named UCS has been erased comes back from the history without the name, its "
          "origin and axes kept")
{
    OdSmartPtr<CKrDatabase> db = OdRxObjectImpl<CKrDatabase>::createObject();
    db->initialize(OdDb::kEnglish);
    CKrUCSHistory history(db.get());
    OdDbObjectPtr tableObject = db->getUCSTableId().openObject(OdDb::kForWrite);
    auto* table = dynamic_cast<OdDbSymbolTable*>(tableObject.get());
    REQUIRE(table);
    OdSmartPtr<OdDbUCSTableRecord> record = OdRxObjectImpl<OdDbUCSTableRecord>::createObject();
    record->setName(OdString("Front"));
    const OdDbObjectId named = table->add(record.get());
    REQUIRE_FALSE(named.isNull());
    CKrCCSInfo front;
    // The axes are turned a quarter about Z, so a history that fell back to default axes when the
    // name is lost would fail the checks below.
    front.Set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), named, 1);
    CKrCCSInfo plain;
    plain.Set(OdGePoint3d(4, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
    history.PushCCS(plain);
    history.PushCCS(front);
    OdDbObjectPtr erased;
    // The record is erased only after both pushes, so the stored entry still carries the id and
    // the history has to deal with it by the time the top is read.
    REQUIRE(named.openObject(erased, OdDb::kForWrite) == eOk);
    REQUIRE(erased->erase(true) == eOk);
    const CKrCCSInfo* top = history.TopCCS();
    REQUIRE(top);
    CHECK(top->GetNamedCCS().isNull());
    CHECK(top->GetOrigin() == OdGePoint3d(1, 2, 3));
    CHECK(top->GetXAxis() == OdGeVector3d(0, 1, 0));
    // The entry is stripped of its name, not removed, so both systems still count.
    CHECK(history.Size() == 2);
    // The entry below is another system: it stays.
    history.Pop();
    REQUIRE(history.TopCCS());
    CHECK(*history.TopCCS() == plain);
}

namespace {
// Sets a system variable of the given drawing through the variable dictionary. The value is
// narrowed to 16 bits, so it must fit a short.
void historySetValue(OdDbDatabase* db, const char* name, int value)
{
    odSysVarDictionary()->setValue(db, OdString(name), OdResBuf::newRb(kRtShort, OdInt16(value)).get());
}
} // namespace

TEST_CASE("the coordinate-system history as a stack of the active space" *
          KrRunnerOnly("the running program's variable table needs its own drawings, not the kernel's test drawing"))
{
    OdSmartPtr<CKrDatabase> db = OdRxObjectImpl<CKrDatabase>::createObject();
    db->initialize(OdDb::kEnglish);
    CKrUCSHistory history(db.get());
    CKrCCSInfo a, b;
    a.Init(db.get());
    b.Set(OdGePoint3d(5, 0, 0), a.GetXAxis(), a.GetYAxis());
    // Push and Top work on the space that is active in the drawing, unlike PushCCS, which goes by
    // the flag in the system.
    history.Push(&a);
    history.Push(&a);
    CHECK(history.Size() == 1);
    history.Push(&b);
    history.Push(&a);
    // Four pushes a, a, b, a leave a, b, a: the second is dropped as a repeat of the top, while
    // the last one follows b and is kept.
    CHECK(history.Size() == 3);
    REQUIRE(history.Top());
    CHECK(*static_cast<CKrCCSInfo*>(history.Top()) == a);
    history.Pop();
    CHECK(*static_cast<CKrCCSInfo*>(history.Top()) == b);

    // A paper-space layout with no model viewport current has its own stack.
    historySetValue(db.get(), "TILEMODE", 0);
    historySetValue(db.get(), "CVPORT", 1);
    REQUIRE(CKrCCSInfo::IsPaperSpaceActive(db.get()));
    CHECK(history.IsEmpty());
    CHECK(history.Top() == nullptr);
    history.Pop(); // nothing to pop
    history.Push(&b);
    CHECK(history.Size() == 1);
    historySetValue(db.get(), "TILEMODE", 1);
    // The model stack still holds the a and b left after the first Pop. Neither the Pop nor the
    // Push made in paper space touched it.
    CHECK(history.Size() == 2);
}

TEST_CASE("the in-place edit history keeps the edited names and locks the open edit's references")
{
    CKrRefEditHistory history(nullptr);
    history.SetRefEditName(CKrString("XREF1"));
    CHECK(history.GetRefEditName() == "XREF1");
    // A name alone is not an edit: the stack stays empty until PushEdit.
    CHECK(history.IsEmpty());
    CKrRefEditSettings edit;
    history.PushEdit(&edit);
    // The name is the one already held, yet the edit pushed since then must end up locked. Setting
    // an empty name below releases it.
    history.SetRefEditName(CKrString("XREF1"));
    CHECK(edit.IsXRefLocked());
    history.SetRefEditName(CKrString());
    CHECK_FALSE(edit.IsXRefLocked());
    history.SetBlockEditName(CKrString("DOOR"));
    CHECK(history.GetBlockEditName() == "DOOR");
}

TEST_CASE("the in-place edit history hands the drawing's changes to the current edit: every one while a reference "
          "is edited; while only the block editor is open, one in the edited space marks the edit modified")
{
    struct Edit : CKrRefEditSettings, CKrRefEditBlockState
    {
        QStringList log;
        OdDbObjectId space;
        OdDbObjectId GetBlockId() const override { return OdDbObjectId(); }
        void SetBlockId(const OdDbObjectId&) override {}
        OdDbObjectId GetXrefBlockId() const override { return OdDbObjectId(); }
        OdDbObjectId GetBlockReferenceId() const override { return OdDbObjectId(); }
        bool IsXref() const override { return false; }
        bool IsDynBlock() const override { return false; }
        OdGeVector3d GetBaseTranslation() const override { return OdGeVector3d(); }
        void SetBaseTranslation(const OdGeVector3d&) override {}
        void AppendObject(OdDbObject*, bool flag) override { log << (flag ? "appended" : "appended quietly"); }
        void RemoveObject(const OdDbObjectId&) override {}
        void ObjectModified(const OdDbObject*) override { log << "modified"; }
        void ObjectErased(const OdDbObject*, bool erased) override { log << (erased ? "erased" : "unerased"); }
        OdDbObjectId GetSpace() const override { return space; }
    };
    OdSmartPtr<CKrDatabase> db = OdRxObjectImpl<CKrDatabase>::createObject();
    const auto add = [&](const OdDbObjectId& owner) {
        return db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get(), owner);
    };
    // Opening with the erased flag set lets the same helper bring an erased object back.
    const auto erase = [](const OdDbObjectId& id, bool erased) { id.openObject(OdDb::kForWrite, true)->erase(erased); };
    CKrRefEditHistory history(db.get());
    Edit edit;
    edit.space = add(OdDbObjectId());
    // The ownership chain is built before PushEdit: inner belongs to the edited space, and deep
    // will later belong to inner.
    const OdDbObjectId inner = add(edit.space);
    history.PushEdit(&edit);

    // No name: nothing is handed on, nothing marked.
    const OdDbObjectId outside = add(OdDbObjectId());
    // Added inside the edited space, so only the missing name can explain why nothing is reported.
    add(inner);
    CHECK(edit.log.isEmpty());
    CHECK_FALSE(edit.IsBEditModified());

    history.SetRefEditName(CKrString("B"));
    // Owned by nothing, hence outside the edited space, yet logged: while a reference is edited
    // the owner does not matter.
    const OdDbObjectId drawn = add(OdDbObjectId());
    erase(drawn, true);
    erase(drawn, false);
    OdDbObjectPtr written = outside.openObject(OdDb::kForWrite);
    // Marks the object as changed without altering any data. Releasing the pointer closes it, so
    // the notification is out before the log is compared.
    written->assertWriteEnabled();
    written.release();
    CHECK(edit.log == QStringList{"appended", "erased", "unerased", "modified"});
    CHECK_FALSE(edit.IsBEditModified());

    // The block editor alone: what happens elsewhere leaves the edit as it
    // was; an addition or an erasure two owners down in its space marks it.
    edit.log.clear();
    // The reference name has to be cleared first, otherwise changes would still be logged as part
    // of the reference edit.
    history.SetRefEditName(CKrString());
    history.SetBlockEditName(CKrString("B"));
    erase(outside, true);
    add(OdDbObjectId());
    CHECK_FALSE(edit.IsBEditModified());
    // The search for the edited space climbs the owners: deep belongs to inner, which belongs to
    // the space.
    const OdDbObjectId deep = add(inner);
    CHECK(edit.IsBEditModified());
    // Reset so that the erasure has to set the mark by itself.
    edit.SetBEditModified(false);
    erase(deep, true);
    CHECK(edit.IsBEditModified());
    // With only the block editor open, changes set the mark but are not passed to the edit's own
    // callbacks.
    CHECK(edit.log.isEmpty());
}

namespace {
// A command of its own group that erases the given objects, then ends as
// asked.
class ErasingCommand : public OdEdCommand
{
public:
    ErasingCommand(const char* name, std::vector<OdDbObjectId> ids, bool cancel)
        : m_name(name), m_ids(std::move(ids)), m_cancel(cancel) {}
    const OdString groupName() const override { return OdString("KR_TEST_ERASED"); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override
    {
        // The erasing comes before the throw, so a cancelled command has already erased its
        // objects and the list must discard what it saw.
        for (const OdDbObjectId& id : m_ids)
            id.openObject(OdDb::kForWrite, true)->erase(true);
        if (m_cancel)
            throw OdEdCancel();
    }

private:
    OdString m_name;
    std::vector<OdDbObjectId> m_ids;
    bool m_cancel;
};

// Runs the command through the command stack, so that the recorder sees a command start and end
// around the erasures. The cancel exception is caught here to let the test go on.
void runErasing(const char* name, std::vector<OdDbObjectId> ids, bool cancel = false)
{
    OdSmartPtr<ErasingCommand> command = OdRxObjectImpl<ErasingCommand>::createObject(name, std::move(ids), cancel);
    try {
        odedRegCmds()->executeCommand(command.get(), nullptr);
    } catch (const OdEdCancel&) {
    }
}
} // namespace

TEST_CASE("recently erased: what the last erasing command erased" * kKrRunnerOnly)
{
    OdSmartPtr<CKrDatabase> db = OdRxObjectImpl<CKrDatabase>::createObject();
    CKrRecentlyErasedImpl list(db.get());
    std::vector<OdDbObjectId> ids;
    // Six objects, because each one can be erased only once with effect: the first three in one
    // command, then one each for the cancelled, the lowercase and the final run.
    for (int i = 0; i < 6; ++i)
        ids.push_back(db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get()));
    const std::vector<OdDbObjectId> three(ids.begin(), ids.begin() + 3);

    runErasing("_DELETE", three);
    CHECK(list.GetIds() == three);
    CHECK_FALSE(list.IsRecording());
    // A cancelled one keeps the list; other commands and other drawings
    // are not recorded.
    runErasing("_DELETE", {ids[3]}, true);
    CHECK(list.GetIds() == three);
    // Command names are compared with their case, so the lowercase one is not recorded and the
    // list stays as it was.
    runErasing("_delete", {ids[4]});
    CHECK(list.GetIds() == three);
    OdSmartPtr<CKrDatabase> other = OdRxObjectImpl<CKrDatabase>::createObject();
    const OdDbObjectId elsewhere = other->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    runErasing("_MAKEBLOCK", {elsewhere});
    // A recorded command replaces the list even when it erased nothing in this drawing, so the
    // three earlier ids are gone.
    CHECK(list.GetIds().empty());
    runErasing("_DELETE", three); // already erased: no event
    runErasing("_DELETE", {ids[5]});
    CHECK(list.GetIds() == std::vector<OdDbObjectId>{ids[5]});
    // Undeleting empties the list too, although this run is given no objects.
    runErasing("_UNDELETE", {});
    CHECK(list.GetIds().empty());
}

TEST_CASE("closing popups closes only the innermost visible dialog")
{
    QWidget window;
    auto* outer = new QDialog(&window);
    // The inner dialog is a child of the outer one. That nesting, not the order of showing, is
    // what makes it the innermost.
    auto* inner = new QDialog(outer);
    outer->show();
    inner->show();
    CHECK(CloseVisibleDialogs(&window));
    CHECK(outer->isVisible());
    CHECK_FALSE(inner->isVisible());
    // The dialog is closed as a cancel, so code waiting on its result sees a rejection.
    CHECK(inner->result() == QDialog::Rejected);
    CHECK(CloseVisibleDialogs(&window));
    CHECK_FALSE(outer->isVisible());
    // Both dialogs still exist as children of the window but are hidden. False tells the caller
    // that nothing was left to close.
    CHECK_FALSE(CloseVisibleDialogs(&window));
    CHECK_FALSE(CloseVisibleMenus(&window));
}
