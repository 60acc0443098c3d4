/*
 * Exercises how drawing objects live in a database: ids that find them, open modes that gate
 * access, handles given out from a seed, and blocks that own entities by id. Objects enter through
 * addOdDbObject, appendEntity or a record's createObject, and stay open for writing while their
 * maker's pointer holds them. The cases therefore release that pointer before testing a closed
 * object or a fresh opening. Errors arrive both as returned codes and as thrown OdError, and
 * openCode turns the thrown form into a code that can be compared.
 */
#include "OdDbDrawables.h"
#include "OdaKit.h"
#include <doctest/doctest.h>

namespace {
// In calls like addOdDbObject(newObject().get()) this temporary pointer ends with the full
// expression, so from then on the object lives only by the database's own hold on it.
OdDbObjectPtr newObject()
{
    return OdRxObjectImpl<OdDbObject>::createObject();
}

// Uses the throwing form of openObject and drops the returned pointer at once, so a successful
// probe leaves nothing open behind it.
OdResult openCode(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false)
{
    try {
        id.openObject(mode, openErased);
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

OdDbSplineImplPtr line()
{
    return OdDbSplineImpl::createByControlPoints({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)}, 1);
}
} // namespace

TEST_CASE("ids outlive their objects: erased objects and gone databases give the kit's errors")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbObjectId erasedId;
    {
        OdDbObjectPtr object = newObject();
        erasedId = db->addOdDbObject(object.get());
        CHECK(object->objectId() == erasedId);
        CHECK(object->database() == db.get());
        CHECK(object->isWriteEnabled()); // its maker still holds it
        CHECK(object->erase() == eOk);
        CHECK(object->erase() == eWasErased);
    }
    // The maker's pointer is gone by now. The id still answers because the table keeps the erased
    // object.
    CHECK(erasedId.isErased());
    OdDbObjectPtr opened;
    CHECK(erasedId.openObject(opened) == eWasErased);
    CHECK_FALSE(opened);
    CHECK(openCode(erasedId) == eWasErased);
    // Erased objects stay in the table and come back.
    REQUIRE(erasedId.openObject(opened, OdDb::kForWrite, true) == eOk);
    CHECK(opened->erase(false) == eOk);
    CHECK(opened->erase(false) == eWasNotErased);
    // Ends the write opening, so the next probe meets a closed object that is no longer erased.
    opened.release();
    CHECK(openCode(erasedId) == eOk);
    CHECK(openCode(OdDbObjectId()) == eNullObjectId);

    OdDbObjectPtr kept = newObject();
    const OdDbObjectId keptId = db->addOdDbObject(kept.get());
    OdDbObjectId fixedId;
    {
        // An object of fixed life ends its entry when it goes.
        OdStaticRxObject<OdDbObject> fixed;
        fixedId = db->addOdDbObject(&fixed);
        CHECK(openCode(fixedId) == eOk);
    }
    CHECK(openCode(fixedId) == ePermanentlyErased);
    // Asking for erased objects does not help here: erase() can be undone with erase(false), but
    // an object that has been destroyed cannot come back.
    CHECK(openCode(fixedId, OdDb::kForWrite, true) == ePermanentlyErased);

    db.release();
    // One id's object went with the database and the other's is still held by kept, yet both ids
    // must answer alike without reaching into the database that is gone.
    for (const OdDbObjectId& id : {erasedId, keptId}) {
        CHECK(id.database() == nullptr);
        CHECK_FALSE(id.isValid());
        CHECK(id.openObject(opened, OdDb::kForWrite, true) == ePermanentlyErased);
        CHECK(openCode(id) == ePermanentlyErased);
    }
    // An object held elsewhere outlives its database, belonging to none.
    CHECK(kept->database() == nullptr);
    CHECK_FALSE(kept->isDBRO());
    CHECK(kept->erase() == eNotInDatabase);
}

TEST_CASE("opening for read or null answers null where opening fails, without throwing")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    CHECK_FALSE(KrOpenForReadOrNull(OdDbObjectId()));

    OdDbObjectPtr live = newObject();
    const OdDbObjectId liveId = db->addOdDbObject(live.get());
    OdDbObjectId erasedId;
    {
        OdDbObjectPtr erased = newObject();
        erasedId = db->addOdDbObject(erased.get());
        REQUIRE(erased->erase() == eOk);
    }
    // While its maker holds it, an object is open for write. Without this release the check below
    // that the new opening is read-only would prove nothing.
    live.release();
    OdDbObjectPtr opened = KrOpenForReadOrNull(liveId);
    REQUIRE(opened);
    CHECK(opened->objectId() == liveId);
    CHECK(opened->isReadEnabled());
    CHECK_FALSE(opened->isWriteEnabled());
    opened.release();
    CHECK_FALSE(KrOpenForReadOrNull(erasedId));

    db.release();
    CHECK_FALSE(KrOpenForReadOrNull(liveId)); // its database is gone
}

TEST_CASE("an object in a database is read and written only as it is open")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbBlockTableRecordPtr made = OdDbBlockTableRecord::createObject(db.get(), OdString("DOOR"));
    const OdDbObjectId id = made->objectId();
    // The raw pointer stays usable after made.release() because the database keeps the object
    // alive; only the opening ends.
    OdDbBlockTableRecord* block = made.get();
    made.release(); // closed: only the table holds it now
    CHECK(block->openMode() == OdDb::kNotOpen);
    CHECK_THROWS_WITH_AS(block->entityIds(), doctest::Contains("not open for read"), OdError);
    CHECK_THROWS_AS(block->upgradeOpen(), OdError);

    OdDbSplineImplPtr spline = line();
    {
        OdDbBlockTableRecordPtr reading = OdDbBlockTableRecordPtr::checked(id.openObject(OdDb::kForRead).get());
        CHECK(reading->isReadEnabled());
        CHECK_FALSE(reading->isWriteEnabled());
        // The error's code matters, so the exception is caught by hand. FAIL throws doctest's own
        // type, which the OdError handler does not catch.
        try {
            reading->appendEntity(spline.get());
            FAIL("a block open for read must not take entities");
        } catch (const OdError& e) {
            CHECK(e.code() == eNotOpenForWrite);
        }
        // The same opening gains write access without being closed. The refused append left the
        // spline unowned, so the same spline can go in now.
        reading->upgradeOpen();
        const OdDbObjectId appended = reading->appendEntity(spline.get());
        CHECK(appended == spline->objectId());
        reading->downgradeOpen();
        CHECK_FALSE(reading->isWriteEnabled());
    }
    CHECK(block->openMode() == OdDb::kNotOpen);
    // The entity's maker holds it open; once released, writing needs an opening.
    spline->setCvFrame(true);
    OdDbSplineImpl* raw = spline.get();
    spline.release();
    CHECK_THROWS_AS(raw->setCvFrame(false), OdError);
    // The open mode belongs to the object and not to the pointer: while writing lives, changes
    // through raw are allowed as well.
    OdDbObjectPtr writing = raw->objectId().openObject(OdDb::kForWrite);
    raw->setCvFrame(false);
    CHECK_FALSE(raw->cvFrame());

    // Outside a database an object is its maker's to change.
    OdDbSplineImplPtr loose = line();
    CHECK(loose->openMode() == OdDb::kForWrite);
    loose->setCvFrame(true);
    CHECK(loose->erase() == eNotInDatabase);
}

TEST_CASE("handles are unique, HANDSEED stays above them, and given handles are checked")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    const auto seedText = [&] { return db->headerVar(OdString("HANDSEED"))->getString(); };
    CHECK(seedText() == "1");
    const OdDbObjectId first = db->addOdDbObject(newObject().get());
    // The first object takes the seed's value, 1, and the seed moves on to 2.
    CHECK(first.getHandle() == 1u);
    CHECK(db->handseed() == 2u);
    CHECK(seedText() == "2");
    CHECK(db->headerVar(OdString("HANDSEED"))->restype() == 5);

    // A reader's given handles: kept, and the seed moves above them.
    const OdDbObjectId given = db->addOdDbObject(newObject().get(), first, OdDbHandle(0x2A0));
    // Handles are hexadecimal text. 0x2A0 pushes the seed to 0x2A1, the next object takes that,
    // and the seed becomes 0x2A2. The free handle 0x10 lies below the seed and leaves it where it
    // is.
    CHECK(given.getHandle().ascii() == "2A0");
    CHECK(given.openObject()->ownerId() == first);
    CHECK(seedText() == "2A1");
    CHECK(db->addOdDbObject(newObject().get()).getHandle() == 0x2A1u);
    CHECK(db->addOdDbObject(newObject().get(), OdDbObjectId(), OdDbHandle(0x10)).getHandle() == 0x10u);
    CHECK(db->handseed() == 0x2A2u);
    try {
        db->addOdDbObject(newObject().get(), OdDbObjectId(), OdDbHandle(0x2A0));
        FAIL("a handle in use must be refused");
    } catch (const OdError& e) {
        CHECK(e.code() == eHandleInUse);
    }
    OdDbObjectPtr twice = newObject();
    db->addOdDbObject(twice.get());
    CHECK_THROWS_AS(db->addOdDbObject(twice.get()), OdError);
    CHECK_THROWS_AS(db->addOdDbObject(db.get()), OdError);
    CHECK(db->getOdDbObjectId(OdDbHandle(0x2A0)) == given);
    CHECK(db->getOdDbObjectId(OdDbHandle(0x999)).isNull());

    // A handle asked for ahead of its object is reserved for it.
    const OdDbObjectId ahead = db->getOdDbObjectId(OdDbHandle(0x3000), true);
    CHECK(openCode(ahead) == eKeyNotFound);
    CHECK(seedText() == "3001");
    CHECK(db->addOdDbObject(newObject().get(), OdDbObjectId(), OdDbHandle(0x3000)) == ahead);
    CHECK(openCode(ahead) == eOk);

    // HANDSEED itself may only move above every handle in use.
    for (const char* bad : {"", "ZZ", "100", "0", "3000"}) {
        CAPTURE(bad);
        // ZZ is no hexadecimal number, 100 lies below handles already given out, and 3000 equals
        // the highest one, so being equal is refused too.
        CHECK_THROWS_AS(db->setHeaderVar(OdString("HANDSEED"), OdResBuf::newRb(kRtString, bad).get()),
                        OdError_InvalidSysvarValue);
    }
    db->setHeaderVar(OdString("handseed"), OdResBuf::newRb(kRtString, "4000").get());
    CHECK(db->addOdDbObject(newObject().get()).getHandle() == 0x4000u);
    CHECK(seedText() == "4001");

    const OdArray<OdDbObjectId> ids = db->objectIds();
    // The seven are 0x1, 0x2A0, 0x2A1, 0x10, 0x2A2 (twice), 0x3000 and 0x4000; refused additions
    // leave no entry. 0x10 came after 0x2A1, so the sorted order is not simply the order of
    // adding.
    REQUIRE(ids.size() == 7);
    CHECK(std::is_sorted(ids.begin(), ids.end()));
    CHECK(ids.front().getHandle() == 1u);
}

TEST_CASE("blocks own their entities by id")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::createObject(db.get(), OdDbBlockTableRecord::modelSpaceName());
    OdDbSplineImplPtr a = line();
    OdDbSplineImplPtr b = line();
    const OdDbObjectId idA = model->appendEntity(a.get());
    model->appendEntity(b.get());
    CHECK(a->blockId() == model->objectId());
    CHECK(a->database() == db.get());
    CHECK(model->entityIds() == OdArray<OdDbObjectId>{idA, b->objectId()});
    // Erasing an entity does not take its id out of the block: the count and the plain list skip
    // it, while entityIds(true) still gives both.
    REQUIRE(b->erase() == eOk);
    CHECK(model->entityCount() == 1);
    CHECK(model->entityIds(true).size() == 2);
    CHECK_THROWS_AS(model->appendEntity(nullptr), OdError);

    // With no database the record is still made, but its entities could get no ids, so appending
    // fails with eNotInDatabase.
    OdDbBlockTableRecordPtr nowhere = OdDbBlockTableRecord::createObject(nullptr, OdString("LOOSE"));
    try {
        nowhere->appendEntity(line().get());
        FAIL("a block in no database must not take entities");
    } catch (const OdError& e) {
        CHECK(e.code() == eNotInDatabase);
    }
    CHECK_FALSE(nowhere->isModelSpace());
}
