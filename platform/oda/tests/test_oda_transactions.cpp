// Transactions of the drawing database: ending keeps the changes, aborting
// takes back those of the innermost transaction.
#include "OdDbDrawables.h"
#include "OdaKit.h"
#include "OdTestUndoMemory.h"
#include <QList>
#include <QPair>
#include <doctest/doctest.h>
#include <functional>

namespace {

// Changes one small drawing inside ended, aborted and nested transactions and compares its objects
// and header values afterwards. Each case builds a TransactionDrawing, which starts an undo record
// before any transaction opens, then changes it and checks the outcome. Undo and redo have to
// agree with what the transactions left behind. Misuse is checked by the code of the OdError
// thrown, with eOk when the call succeeds; other exceptions pass through.
int transactionErrorCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

// A drawing of a model space with a spline and a line to be changed.
struct TransactionDrawing
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdSmartPtr<OdTestUndoMemory> controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    OdDbBlockTableRecordPtr model;
    OdSmartPtr<OdDbSplineImpl> spline =
        OdDbSplineImpl::createByControlPoints({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
    OdDbObjectId splineId, lineId;

    // The drawing is filled before the undo controller is attached and the record started, so one
    // undo returns to this state and not to an empty drawing.
    explicit TransactionDrawing(bool recordUndo)
    {
        model = OdDbBlockTableRecord::createObject(db.get(), OdDbBlockTableRecord::modelSpaceName());
        splineId = model->appendEntity(spline.get());
        lineId = model->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
        db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, "before").get());
        if (recordUndo)
            db->setUndoController(controller.get());
        db->startUndoRecord();
    }
    OdString users1() const { return db->headerVar(OdString("USERS1"))->getString(); }
    // Changes the spline, erases the line, adds a circle and USERS1.
    OdDbObjectId change(const char* text)
    {
        spline->setCvFrame(!spline->cvFrame());
        spline->setNormal(OdGeVector3d(0, 1, 0));
        lineId.openObject(OdDb::kForWrite)->erase();
        db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, text).get());
        return model->appendEntity(OdRxObjectImpl<OdDbCircle>::createObject().get());
    }
    // An entity whose adding was taken back keeps its id but reads as erased, and the model space
    // no longer lists it.
    void checkUnchanged(const OdDbObjectId& added) const
    {
        CHECK_FALSE(spline->cvFrame());
        CHECK(spline->normal() == OdGeVector3d(0, 0, 1));
        CHECK_FALSE(lineId.isErased());
        CHECK(added.isErased());
        CHECK(users1() == "before");
        CHECK(model->entityIds() == OdArray<OdDbObjectId>{splineId, lineId});
    }
};
} // namespace

TEST_CASE("an aborted transaction puts back objects and header values; an ended one keeps them")
{
    // Aborting must work without an undo controller too.
    for (const bool recordUndo : {false, true}) {
        CAPTURE(recordUndo);
        TransactionDrawing d(recordUndo);

        d.db->startTransaction();
        CHECK(d.db->numActiveTransactions() == 1);
        const OdDbObjectId added = d.change("aborted");
        d.db->abortTransaction();
        CHECK(d.db->numActiveTransactions() == 0);
        d.checkUnchanged(added);

        d.db->startTransaction();
        const OdDbObjectId kept = d.change("kept");
        d.db->endTransaction();
        CHECK(d.spline->cvFrame());
        CHECK(d.lineId.isErased());
        CHECK_FALSE(kept.isErased());
        CHECK(d.users1() == "kept");
        // Without a controller the ended transaction leaves nothing to undo.
        CHECK(d.db->hasUndo() == recordUndo);

        if (recordUndo) {
            // The history holds the aborted changes and their taking back:
            // one undo goes back to the start of the step, redo forward.
            d.db->startUndoRecord();
            REQUIRE(d.db->undo());
            d.checkUnchanged(added);
            CHECK(kept.isErased());
            REQUIRE(d.db->redo());
            CHECK(d.users1() == "kept");
            CHECK_FALSE(kept.isErased());
            // Redo passes through the aborted changes and their reversal, so that circle ends up
            // erased again.
            CHECK(added.isErased());
        }
    }
}

TEST_CASE("transactions nest: an inner abort keeps the outer changes, an outer abort takes back the committed inner ones")
{
    TransactionDrawing d(true);
    // Changed in this undo step before any transaction: the abort must still
    // put back what the spline held when the transaction began.
    d.spline->setCvFrame(true);

    d.db->startTransaction();
    d.spline->setNormal(OdGeVector3d(1, 0, 0));
    d.db->startTransaction();
    d.db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, "inner").get());
    // The ended inner transaction hands its change to the outer one, which can still take it back.
    d.db->endTransaction();
    d.db->startTransaction();
    CHECK(d.db->numActiveTransactions() == 2);
    d.spline->setCvFrame(false);
    d.lineId.openObject(OdDb::kForWrite)->erase();
    d.db->abortTransaction();
    // The abort restores true, the value when the inner transaction began, not the false of a new
    // spline.
    CHECK(d.spline->cvFrame());
    CHECK_FALSE(d.lineId.isErased());
    CHECK(d.spline->normal() == OdGeVector3d(1, 0, 0));
    CHECK(d.users1() == "inner");

    d.db->abortTransaction();
    // Stays true because it was set before the outer transaction, while the normal and the already
    // ended "inner" text go back.
    CHECK(d.spline->cvFrame());
    CHECK(d.spline->normal() == OdGeVector3d(0, 0, 1));
    CHECK(d.users1() == "before");
}

TEST_CASE("ending or aborting with no transaction open is the kit's error; undo waits for the transaction")
{
    TransactionDrawing d(true);
    CHECK(transactionErrorCode([&] { d.db->endTransaction(); }) == eNoActiveTransactions);
    CHECK(transactionErrorCode([&] { d.db->abortTransaction(); }) == eNoActiveTransactions);
    // The failed calls leave the count at zero instead of taking it below.
    CHECK(d.db->numActiveTransactions() == 0);

    d.db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, "step").get());
    // Closes the step holding "step", so there is something to undo when the calls below are
    // refused.
    d.db->startUndoRecord();
    d.db->startTransaction();
    CHECK(transactionErrorCode([&] { d.db->undo(); }) == eInvalidContext);
    CHECK(transactionErrorCode([&] { d.db->redo(); }) == eInvalidContext);
    // A refused undo or redo must change nothing.
    CHECK(d.users1() == "step");
    d.db->endTransaction();
    CHECK(transactionErrorCode([&] { d.db->endTransaction(); }) == eNoActiveTransactions);
    // The same undo works once the transaction has ended, so the refusals did not use up the step.
    REQUIRE(d.db->undo());
    CHECK(d.users1() == "before");
}
