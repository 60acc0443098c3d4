/*
 * Exercises undo and redo of a drawing database through an in-memory undo controller, from the
 * stream filers that carry values up to steps, marks and groups. After a stream round trip, the
 * cases attach a controller, make changes that write records into the current step, and check the
 * state that undo() and redo() leave behind. startUndoRecord() divides the changes into steps,
 * setUndoMark() puts a mark between them, and a block joins several into one. Header variables
 * such as USERS1 serve as the visible state, since their text tells which step is in force.
 * ProbeDatabase takes over the replay of one class of records, so that a case can see the replay
 * order and make single records fail.
 */
#include "OdDbDrawables.h"
#include "OdaKit.h"
#include "OdTestUndoMemory.h"
#include <QList>
#include <QPair>
#include <doctest/doctest.h>

namespace {

// Hands the controller out through the parameter, so that the caller holds a reference to it as
// well for as long as the case runs.
OdDbDatabasePtr recordingDatabase(OdSmartPtr<OdTestUndoMemory>& controller)
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    return db;
}

// The callers pass text(...).get() straight into a call: the temporary smart pointer keeps the
// buffer alive until that full expression ends, so the raw pointer must not be kept beyond it.
OdResBufPtr text(const char* value) { return OdResBuf::newRb(kRtString, value); }

// Turns a thrown OdError into its code, so that a case can compare it; eOk stands for a call that
// returned. Another kind of exception passes through and fails the case.
int errorCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

// A database whose probe records log what they read: kind 1 reads its
// number, kind 2 reads nothing, kind 3 reads past its end, kind 4 throws
// after reading part.
struct ProbeDatabase : OdDbDatabase
{
    // Static, so that a case can register the class before it makes a database. Each case that
    // sets it deletes the class at its end and puts null back, as a stale pointer must not be
    // compared in a later replay.
    static OdRxClass* probe;
    // Filled in the order of replay, which for an undo is the reverse of the order of writing.
    QList<int> replayed;

    // Records of other classes go on to the base class. Without that, a header variable changed in
    // the same step as a probe record would not be taken back.
    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls) override
    {
        if (cls != probe) {
            OdDbDatabase::applyPartialUndo(filer, cls);
            return;
        }
        // The kind comes first in each probe record and decides how much of the rest is read; kind
        // 2 leaves its four-byte number unread on purpose.
        switch (filer->rdInt16()) {
        case 1: replayed << filer->rdInt32(); break;
        case 2: break;
        case 3: filer->rdInt64(); break;
        // Reads one byte of the four and then throws, so the record is left half read when the
        // replay goes on to the next one.
        case 4: filer->rdInt8(); throw OdError(eInvalidContext, OdString("replay refused"));
        }
    }
};
OdRxClass* ProbeDatabase::probe = nullptr;
} // namespace

TEST_CASE("filers read back what they wrote, in order, and stop at the end of their data")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    // The object has to live in the database that both filers are given, so that the soft pointer
    // read back can be compared with a real id.
    const OdDbObjectId id = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> out(bytes.get(), db.get());
    out.wrBool(true);
    out.wrInt8(-5);
    out.wrInt16(-4097);
    out.wrInt32(123456789);
    // Needs more than 32 bits, so a filer that cut the value to an int would be noticed.
    out.wrInt64(-(OdInt64(1) << 40));
    // A binary fraction that a double holds exactly, which allows the plain == after reading.
    out.wrDouble(-0.125);
    // Letters outside ASCII and a character outside the 16-bit range, which takes two UTF-16
    // units: a string counted in the wrong unit would come back cut or shift the values after it.
    out.wrString(OdString(QStringLiteral("Größe \U0001F600")));
    out.wrString(OdString());
    out.wrAddress(reinterpret_cast<void*>(quintptr(0xBEEF)));
    out.wrHandle(OdDbHandle(0x2A));
    out.wrSoftPointerId(id);
    out.wrHardOwnershipId(OdDbObjectId());
    out.wrPoint2d(OdGePoint2d(1, 2));
    out.wrPoint3d(OdGePoint3d(3, 4, 5));
    out.wrVector3d(OdGeVector3d(0, 0, 1));
    out.wrBytes("xyz", 3);

    // Writing left the position at the end of the stream; the reading filer shares that stream and
    // would otherwise start there.
    bytes->seek(0, OdDb::kSeekFromStart);
    OdStaticRxObject<OdDbStreamFiler> in(bytes.get(), db.get());
    CHECK(in.rdBool());
    CHECK(in.rdInt8() == -5);
    CHECK(in.rdInt16() == -4097);
    CHECK(in.rdInt32() == 123456789);
    CHECK(in.rdInt64() == -(OdInt64(1) << 40));
    CHECK(in.rdDouble() == -0.125);
    CHECK(in.rdString() == QStringLiteral("Größe \U0001F600"));
    CHECK(in.rdString().isEmpty());
    CHECK(in.rdAddress() == reinterpret_cast<void*>(quintptr(0xBEEF)));
    CHECK(in.rdHandle() == 0x2Au);
    CHECK(in.rdSoftPointerId() == id);
    CHECK(in.rdHardOwnershipId().isNull());
    CHECK(in.rdPoint2d() == OdGePoint2d(1, 2));
    CHECK(in.rdPoint3d() == OdGePoint3d(3, 4, 5));
    CHECK(in.rdVector3d() == OdGeVector3d(0, 0, 1));
    char tail[3];
    in.rdBytes(tail, 3);
    CHECK(QByteArray(tail, 3) == "xyz");
    // The reads above used up the data exactly, so even two more bytes are too many.
    CHECK(errorCode([&] { in.rdInt16(); }) == eEndOfFile);

    // A damaged string count fails at the end of the data, not in memory.
    OdSmartPtr<OdFlatMemStream> damaged = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> filer(damaged.get(), nullptr);
    // Stands where a string's count is read and claims 2147483647, while only the few bytes of the
    // next string follow. Taking memory for the claim before looking at the data would be the
    // failure.
    filer.wrInt32(0x7FFFFFFF);
    filer.wrString(OdString("ab"));
    filer.seek(0, OdDb::kSeekFromStart);
    CHECK(errorCode([&] { filer.rdString(); }) == eEndOfFile);
    filer.seek(0, OdDb::kSeekFromStart);
    // Overwrites the count at the start with a negative one. That is refused as invalid input and
    // not as an end of data, since no length of data could satisfy it.
    filer.wrInt32(-1);
    filer.seek(0, OdDb::kSeekFromStart);
    CHECK(errorCode([&] { filer.rdString(); }) == eInvalidInput);
    CHECK(errorCode([&] { filer.seek(100, OdDb::kSeekFromStart); }) == eInvalidInput);
}

TEST_CASE("undo takes back the newest step, redo puts it back, and a new change ends redo")
{
    OdSmartPtr<OdTestUndoMemory> controller;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    CHECK(db->undoFiler() == nullptr); // nothing records without a controller
    CHECK_FALSE(db->undo());
    db = recordingDatabase(controller);
    // Made before startUndoRecord(), so that the two undos below do not reach back to the block
    // record itself.
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::createObject(db.get(), OdDbBlockTableRecord::modelSpaceName());
    db->startUndoRecord();

    db->setHeaderVar(OdString("USERS1"), text("one").get());
    db->startUndoRecord();
    db->setHeaderVar(OdString("USERS1"), text("two").get());
    OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
    const OdDbObjectId id = model->appendEntity(spline.get());
    // Set after the spline was appended, so these changes belong to a resident object and are
    // recorded in the same step as the append.
    spline->setCvFrame(true);
    spline->setNormal(OdGeVector3d(0, 1, 0));
    // This step stays empty. The undo below still takes back the step with "two", so an empty step
    // does not count as one.
    db->startUndoRecord();
    CHECK(db->hasUndo());

    REQUIRE(db->undo());
    CHECK(db->headerVar(OdString("USERS1"))->getString() == "one");
    CHECK(id.isErased());
    CHECK_FALSE(spline->cvFrame());
    CHECK(spline->normal() == OdGeVector3d(0, 0, 1));
    CHECK(model->entityIds(true).isEmpty());
    CHECK(db->hasRedo());

    // USERS1 did not exist before "one" was set, so taking that back removes the variable and does
    // not leave it with an empty text.
    REQUIRE(db->undo());
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS1")));
    // Redo runs oldest first, the reverse of undo: "one" comes back before "two" and the spline.
    REQUIRE(db->redo());
    CHECK(db->headerVar(OdString("USERS1"))->getString() == "one");
    REQUIRE(db->redo());
    CHECK(db->headerVar(OdString("USERS1"))->getString() == "two");
    CHECK_FALSE(id.isErased());
    CHECK(spline->cvFrame());
    CHECK(spline->normal() == OdGeVector3d(0, 1, 0));
    CHECK(model->entityIds() == OdArray<OdDbObjectId>{id});
    CHECK_FALSE(db->redo());

    // Undo again, then change something: the undone step is gone for good.
    REQUIRE(db->undo());
    db->setHeaderVar(OdString("USERS2"), text("new").get());
    CHECK_FALSE(db->hasRedo());
    REQUIRE(db->undo());
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS2")));
    CHECK(db->headerVar(OdString("USERS1"))->getString() == "one");

    // With recording off nothing is written: the next undo leaves that change.
    db->disableUndoRecording(true);
    CHECK(db->undoFiler() == nullptr);
    db->setHeaderVar(OdString("USERS2"), text("quiet").get());
    db->disableUndoRecording(false);
    // The newest recorded step is now the one that set "one", so USERS1 goes, while USERS2 keeps
    // the text set during the pause.
    REQUIRE(db->undo());
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS1")));
    CHECK(db->headerVar(OdString("USERS2"))->getString() == "quiet");
}

TEST_CASE("a record that is skipped, read short, read past its end or refused leaves the others whole")
{
    ProbeDatabase::probe = newOdRxClass(OdString("KrOdaUndoProbe"), OdRxObject::desc());
    // Deleted after its record is written and before undo runs, so the replay meets a record whose
    // class can no longer be found.
    OdRxClass* const gone = newOdRxClass(OdString("KrOdaUndoGone"), OdRxObject::desc());
    auto db = OdRxObjectImpl<ProbeDatabase>::createObject();
    auto controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    OdDbUndoFiler* filer = db->undoFiler();
    REQUIRE(filer);
    // wrClass() is what begins a record; a value written before it would belong to none.
    CHECK(errorCode([&] { filer->wrInt16(1); }) == eInvalidContext); // no record begun

    // Naming the class also ends the record before, so a series of calls writes separate records
    // into one step.
    auto probe = [&](OdInt16 kind, OdInt32 number) {
        filer->wrClass(ProbeDatabase::probe);
        filer->wrInt16(kind);
        filer->wrInt32(number);
    };
    probe(1, 10);
    probe(2, 99);
    probe(1, 20);
    filer->wrClass(ProbeDatabase::probe);
    filer->wrInt16(3);
    filer->wrInt16(7); // two bytes where eight are read
    probe(1, 30);
    probe(4, 0);
    filer->wrClass(gone); // a class that will be gone
    filer->wrInt16(1);
    // This class exists, so the record reaches OdDbDatabase::applyPartialUndo(), which must pass
    // over the unknown id and leave the string after it unread.
    filer->wrClass(OdDbDatabase::desc()); // the database's, of an id it does not know
    filer->wrInt16(999);
    filer->wrString(OdString("later version"));
    probe(1, 40);
    deleteOdRxClass(gone);

    // The replay goes newest first: 40, the unknown id, the missing class, then kind 4, which
    // throws eInvalidContext. It goes on with 30, with kind 3, which runs out of data, and with
    // 20, 99 and 10. The code reported is that of kind 4, as it failed first, and not the end of
    // data met later.
    CHECK(errorCode([&] { db->undo(); }) == eInvalidContext); // the first failure, after the whole step
    CHECK(db->replayed == QList<int>{40, 30, 20, 10});
    // The step is used up although it failed, and the undoing state is left again; otherwise the
    // next undo would replay it or be refused.
    CHECK_FALSE(db->hasUndo());
    CHECK_FALSE(db->isUndoing());
    deleteOdRxClass(ProbeDatabase::probe);
    ProbeDatabase::probe = nullptr;
}

TEST_CASE("a step whose header stays alone in it goes before the next step, a mark or undo; one with more, or in a "
          "group, stays")
{
    ProbeDatabase::probe = newOdRxClass(OdString("KrOdaUndoHeader"), OdRxObject::desc());
    auto db = OdRxObjectImpl<ProbeDatabase>::createObject();
    auto controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    // Begins a step, writes one probe record and declares what the step holds so far to be its
    // header. The step is then worth keeping only if something else follows.
    const auto header = [&](OdInt32 number) {
        db->startUndoRecord();
        OdDbUndoFiler* filer = db->undoFiler();
        REQUIRE(filer);
        filer->wrClass(ProbeDatabase::probe);
        filer->wrInt16(1);
        filer->wrInt32(number);
        db->markUndoStepHeader();
    };

    // A change follows this header, so the step stays. The undo below passes over 20 and 30, which
    // were dropped, and replays this step: replayed gets 10 and USERS1 goes.
    header(10);
    db->setHeaderVar(OdString("USERS1"), text("one").get());
    header(20); // alone: goes when the next step begins
    header(30); // alone: goes when undo runs
    REQUIRE(db->undo());
    CHECK(db->replayed == QList<int>{10});
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS1")));
    CHECK_FALSE(db->undo());

    // Alone before a mark: gone, the mark is the newest thing.
    db->replayed.clear();
    header(40);
    db->setUndoMark();
    CHECK(db->undoBack());
    CHECK(db->replayed.isEmpty());

    // Inside a group the header is one record of the group's step.
    db->startUndoBlock();
    header(50);
    db->endUndoBlock();
    header(60);
    REQUIRE(db->undo());
    CHECK(db->replayed == QList<int>{50});
    CHECK_FALSE(db->hasUndo());
    deleteOdRxClass(ProbeDatabase::probe);
    ProbeDatabase::probe = nullptr;
}

TEST_CASE("undo inside a replay is refused")
{
    struct Reentrant : OdDbDatabase
    {
        int code = 0;
        // Tries to undo in the middle of a replay and keeps the error code, then lets the base
        // class take the record back, so the outer undo must still succeed.
        void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls) override
        {
            code = errorCode([&] { undo(); });
            OdDbDatabase::applyPartialUndo(filer, cls);
        }
    };
    auto db = OdRxObjectImpl<Reentrant>::createObject();
    auto controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    // No startUndoRecord() comes before it: a change made without one still gives a step that undo
    // can take.
    db->setHeaderVar(OdString("USERS3"), text("x").get());
    REQUIRE(db->undo());
    CHECK(db->code == eInvalidContext);
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS3")));
}

TEST_CASE("host services give each new database their undo controller")
{
    struct RecordingServices : OdDbHostAppServices
    {
        // Called while a database is being made; the new controller's ownership goes to the smart
        // pointer returned.
        OdDbUndoControllerPtr newUndoController() override
        {
            return OdDbUndoControllerPtr(OdRxObjectImpl<OdTestUndoMemory>::createObject());
        }
    };
    OdStaticRxObject<OdDbHostAppServices> plain;
    CHECK(plain.createDatabase()->undoController() == nullptr);
    OdStaticRxObject<RecordingServices> recording;
    OdDbDatabasePtr db = recording.createDatabase();
    REQUIRE(db->undoController());
    // The defaults of a new drawing are no change to undo.
    CHECK_FALSE(db->hasUndo());
    db->setHeaderVar(OdString("USERS4"), text("x").get());
    CHECK(db->hasUndo());
}

TEST_CASE("clearing the undo history forgets undo and redo, and the next change starts afresh")
{
    OdSmartPtr<OdTestUndoMemory> controller;
    OdDbDatabasePtr db = recordingDatabase(controller);
    db->setHeaderVar(OdString("USERS1"), text("one").get());
    db->startUndoRecord();
    db->setHeaderVar(OdString("USERS1"), text("two").get());
    REQUIRE(db->undo());
    CHECK(db->hasRedo());
    // Changed without startUndoRecord() after an undo, so clearUndo() meets a record in progress
    // and not just finished steps.
    db->setHeaderVar(OdString("USERS2"), text("open record").get()); // a record still being written
    db->clearUndo();
    CHECK_FALSE(db->hasUndo());
    CHECK_FALSE(db->hasRedo());
    CHECK_FALSE(db->undo());
    // Clearing forgets the history and not the state: USERS1 was "one" when it ran, so taking back
    // "three" leads to "one", and nothing lies before that.
    db->setHeaderVar(OdString("USERS1"), text("three").get());
    REQUIRE(db->undo());
    CHECK(db->headerVar(OdString("USERS1"))->getString() == "one");
    CHECK_FALSE(db->undo());
}

TEST_CASE("marks and groups: undo passes over marks, undoBack stops at the newest, a group is one step")
{
    OdSmartPtr<OdTestUndoMemory> controller;
    OdDbDatabasePtr db = recordingDatabase(controller);
    // Used only at points where USERS1 exists; where it should be gone, the case asks
    // hasHeaderVar() instead.
    const auto users1 = [&] { return QString(db->headerVar(OdString("USERS1"))->getString()); };
    const auto step = [&](const char* value) {
        db->startUndoRecord();
        db->setHeaderVar(OdString("USERS1"), text(value).get());
    };
    CHECK_FALSE(db->hasUndoMark());
    step("one");
    db->setUndoMark();
    CHECK(db->hasUndoMark());
    step("two");
    step("three");
    db->setUndoMark();
    db->setUndoMark(); // two marks in a row: the newest ends the walk
    step("four");

    // The history reads: one, mark, two, three, mark, mark, four. The first walk takes back "four"
    // and uses up the last mark, the second uses up the other mark of the pair, and the third
    // takes back "three" and "two" down to the first mark.
    REQUIRE(db->undoBack());
    CHECK(users1() == "three");
    CHECK(db->hasUndoMark());
    REQUIRE(db->undoBack()); // the second mark of the pair, nothing undone
    CHECK(users1() == "three");
    REQUIRE(db->undoBack());
    CHECK(users1() == "one");
    CHECK_FALSE(db->hasUndoMark());
    // A change after the walk is a step of its own, apart from "one".
    step("five");
    REQUIRE(db->undo());
    CHECK(users1() == "one");
    // Without a mark undoBack takes everything back.
    CHECK_FALSE(db->undoBack());
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS1")));
    CHECK_FALSE(db->hasUndo());

    // A group: the steps begun inside it are one; an end too many changes
    // nothing; a plain undo forgets the mark above the step it takes.
    step("a");
    db->setUndoMark();
    CHECK_FALSE(db->isUndoBlockStarted());
    // Blocks nest: two starts need two ends, so "b" and "c" share a step although an inner block
    // ended between them.
    db->startUndoBlock();
    db->startUndoBlock();
    CHECK(db->isUndoBlockStarted());
    step("b");
    db->endUndoBlock();
    CHECK(db->isUndoBlockStarted());
    step("c");
    db->endUndoBlock();
    db->endUndoBlock();
    CHECK_FALSE(db->isUndoBlockStarted());
    step("d");
    // "d" was begun after the group, so it goes first. The second undo takes "c" and "b" together
    // and leads to "a", with the mark still in place.
    REQUIRE(db->undo());
    CHECK(users1() == "c");
    REQUIRE(db->undo());
    CHECK(users1() == "a");
    CHECK(db->hasUndoMark());
    REQUIRE(db->undo());
    CHECK_FALSE(db->hasHeaderVar(OdString("USERS1")));
    CHECK_FALSE(db->hasUndoMark());
    // The first redo sets "a" again and the second the whole group, whose last text is "c"; "d"
    // would be a third.
    REQUIRE(db->redo());
    REQUIRE(db->redo());
    CHECK(users1() == "c");

    // Clearing the history forgets the marks; with recording off none is set.
    db->setUndoMark();
    db->clearUndo();
    CHECK_FALSE(db->hasUndoMark());
    db->disableUndoRecording(true);
    db->setUndoMark();
    CHECK_FALSE(db->hasUndoMark());
}
