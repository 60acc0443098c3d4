/*
 * Tests the program's database with undo controllers that keep records in memory: registration,
 * the cutting of changes into steps by command markers, the replay of single records, and
 * ORTHOMODE. Cases that need undo attach a controller before they make their changes. Changes
 * gather in an open step, which startUndoRecord() or the marker of a new command closes, and from
 * then on the controller can count it. Replayed markers write lines such as "\nUndo ARC" to the
 * Services fake, and from these lines the cases read which commands shared a step.
 */
#include "KrKitExtensions.h"
#include "KrDatabaseImpl.h"
#include "KrDatabaseModule.h"
#include "KrUndoReplaySupport.h"
#include "OdEditor.h"
#include <QStringList>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace {
// Notes header events in order, "will X" before a change and "changed X" after it. It is attached
// by raw pointer, so a case must remove it before it goes out of scope.
struct HeaderRecorder : OdDbDatabaseReactor
{
    QStringList events;
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& name) override { events << "will " + name; }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
};

// Gives the code of the OdError that `f` throws, or 0 when it returns normally; other exceptions
// pass through. A plain function pointer is enough because rxInit and rxUninit are static.
int errorCode(void (*f)())
{
    try {
        f();
    } catch (const OdError& e) {
        return e.code();
    }
    return 0;
}
} // namespace

TEST_CASE("the database class registers under its kernel parent, once" * kKrRunnerOnly)
{
    // The case starts from an unregistered class and stops here if there is one already, since the
    // steps below would take that registration apart.
    REQUIRE_FALSE(odrxFindClass(OdString("CKrDatabaseImpl")));
    // Parent before child, as the child is registered under the parent's descriptor; the removal
    // below goes the other way round.
    CKrDatabase::rxInit();
    CKrDatabaseImpl::rxInit();
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl"))->myParent() == CKrDatabase::desc());
    // The refused second registration must leave the first in force, or the rxUninit after it
    // would throw.
    CHECK(errorCode(&CKrDatabaseImpl::rxInit) == 315);
    CKrDatabaseImpl::rxUninit();
    CHECK(errorCode(&CKrDatabaseImpl::rxUninit) == 255);
    CKrDatabase::rxUninit();
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr);
}

TEST_CASE("the command marker of each command that changes something makes an undo step of its own; one that "
          "changes nothing leaves none; a replay empties the last name")
{
    KrUndoReplay::Services services;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    db->SetCommandName(OdString("LINE")); // no controller: nothing recorded
    CHECK_FALSE(db->hasUndo());
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    db->setUndoController(controller.get());
    // One command: its marker, perhaps one change, then the close of the step. USERS1 gets the
    // command's own name, so the value differs from the one before and the change is real.
    const auto command = [&db](const char* name, bool changes) {
        db->SetCommandName(OdString(name));
        if (changes)
            db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, name).get());
        db->startUndoRecord();
    };
    command("CIRCLE", true);
    command("ZOOM", false);
    command("ARC", true);
    command("COPY", false);
    // The last name is still COPY, although its step held nothing but the marker and has gone.
    CHECK(db->GetCommandName() == "COPY");

    // Four commands have left two steps, those of ARC and CIRCLE, so the third undo finds nothing.
    CHECK(db->undo());
    CHECK(db->GetCommandName().isEmpty());
    CHECK(db->undo());
    CHECK_FALSE(db->undo());
    CHECK(controller->GetRecordCount() == 0);
    CHECK(db->redo());
    CHECK(db->redo());
    CHECK_FALSE(db->redo());
    CHECK(db->undo());
    // Undo runs from the newest step and redo from the one undone last, so CIRCLE is where the
    // direction turns. ZOOM and COPY do not appear.
    CHECK(services.commandLine ==
          QStringList({"\nUndo ARC", "\nUndo CIRCLE", "\nRedo CIRCLE", "\nRedo ARC", "\nUndo ARC"}));
}

TEST_CASE("the command marker joins zoom, pan and layer commands to the step before by UNDOCTL")
{
    struct Case
    {
        const char* first;
        const char* second;
        // Combined with 1 before it is set: 0x10 gives UNDOCTL 17 and joins zoom and pan, 0x20
        // gives 33 and joins the layer commands.
        OdInt16 flags;
        // With "same step" one undo takes back both commands, with "new step" just the second, and
        // with "nothing" the repeated command adds no record.
        const char* outcome; // "new step", "same step" or "nothing"
    };
    // Both names must belong to the family that the flag covers. LINE then LAYER stays apart
    // because the first does not, LAYER then LAYERDIALOG because 0x10 is the flag of the other
    // family. The lower-case "layer" still joins.
    const Case cases[] = {
        {"INTELLIZOOM", "INTELLIZOOM", 0x10, "nothing"},
        {"INTELLIZOOM", "PAN", 0x10, "same step"},
        {"PAN", "_INTELLI3DMOUSE", 0x10, "same step"},
        {"INTELLIZOOM", "PAN", 0x20, "new step"},
        {"PAN", "EXPAND", 0x10, "new step"}, // names are matched whole
        {"PAN", "PANELS", 0x10, "new step"},
        {"layer", "LAYERPALETTE", 0x20, "same step"},
        {"LINE", "LAYER", 0x20, "new step"},
        {"LAYER", "LAYERDIALOG", 0x10, "new step"},
    };
    for (const Case& c : cases) {
        INFO(c.first << " then " << c.second << " with UNDOCTL " << c.flags);
        // Services, database and controller are new for each row, so no step of an earlier row can
        // be joined or counted.
        KrUndoReplay::Services services;
        CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
        auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
        db->setUndoController(controller.get());
        REQUIRE(db->setUNDOCTL(OdInt16(1 | c.flags)));
        // Each command changes something: a step with nothing but its
        // marker would go again.
        const auto changed = [&db](const char* name) {
            db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, name).get());
        };
        db->SetLastCommandName(CKrString(QString::fromLatin1(c.first)));
        changed(c.first);
        const QString outcome(c.outcome);
        if (outcome == "nothing") {
            db->startUndoRecord(); // hands the step to the controller
            // Counted after the first step has been handed over, so a record added by the repeated
            // command would show as one more.
            const OdUInt32 records = controller->GetRecordCount();
            db->SetLastCommandName(CKrString(QString::fromLatin1(c.second)));
            db->startUndoRecord();
            CHECK(controller->GetRecordCount() == records);
            CHECK(db->GetCommandName() == c.first);
            continue;
        }
        // There is no startUndoRecord() in between: the second marker itself must close the first
        // step or join it.
        db->SetLastCommandName(CKrString(QString::fromLatin1(c.second)));
        changed(c.second);
        db->startUndoRecord();
        CHECK(db->GetCommandName() == c.second);
        // One undo takes the step back: both markers when they share it.
        REQUIRE(db->undo());
        // Each replayed marker writes one line, so two lines mean that one undo went through both
        // commands.
        CHECK(services.commandLine.size() == (outcome == "same step" ? 2 : 1));
        CHECK(db->GetCommandName().isEmpty());
    }
}

TEST_CASE("the command marker keeps one step with UNDOCTL flag 2, and commands inside an undo group share one")
{
    KrUndoReplay::Services services;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    db->setUndoController(controller.get());
    // UNDOCTL 3: undo is on and keeps a single step.
    REQUIRE(db->setUNDOCTL(OdInt16(1 | 2)));
    const auto command = [&db](const char* name) {
        db->SetLastCommandName(CKrString(QString::fromLatin1(name)));
        db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, name).get());
    };
    for (const char* name : {"LINE", "ARC", "CIRCLE"})
        command(name);
    db->startUndoRecord();
    REQUIRE(db->undo());
    CHECK_FALSE(db->undo()); // the steps of LINE and ARC went
    CHECK(services.commandLine == QStringList({"\nUndo CIRCLE"}));
    CHECK(db->redo()); // what the last undo took back comes again

    // Drops the lines of the undo and redo above, so that the next comparison sees the group
    // alone.
    services.commandLine.clear();
    REQUIRE(db->setUNDOCTL(1));
    command("LINE");
    db->startUndoBlock();
    command("ARC");
    command("CIRCLE");
    db->endUndoBlock();
    REQUIRE(db->undo());
    // The commands the group held, newest first; inside the program the
    // kit's hook names the group once before them.
    QStringList undone{"\nUndo CIRCLE", "\nUndo ARC"};
    if (GetKrDbCoreExtension())
        undone.prepend(QStringLiteral("GROUP"));
    CHECK(services.commandLine == undone);

    // A command that changed nothing leaves no step: undo names and takes
    // back the one before it.
    services.commandLine.clear();
    command("MOVE");
    db->SetLastCommandName(CKrString(QStringLiteral("COPY")));
    REQUIRE(db->undo());
    CHECK(services.commandLine == QStringList({"\nUndo MOVE"}));
    // CIRCLE and ARC went with the group and MOVE with this undo, so USERS1 is back at the value
    // that the LINE before the group gave it.
    CHECK(db->headerVar(OdString("USERS1"))->getString() == "LINE");
}

TEST_CASE("a coordinate system changes as one: one record, one UCSNAME event before and after, undone whole")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    db->setUndoController(controller.get());
    HeaderRecorder recorder;
    db->addReactor(&recorder);
    // Closes what has been recorded so far, so that the undo below takes back SetUCS alone.
    db->startUndoRecord();

    // A quarter turn about z with a moved origin: x goes from (1, 0, 0) to (0, 1, 0) and y from
    // (0, 1, 0) to (-1, 0, 0). All three values differ from the default, so a part left out of the
    // undo would show.
    db->SetUCS(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
    db->startUndoRecord();
    CHECK(recorder.events == QStringList({"will UCSNAME", "changed UCSNAME"}));
    OdGePoint3d origin;
    OdGeVector3d x, y;
    db->GetUCS(false, origin, x, y);
    CHECK(origin == OdGePoint3d(1, 2, 3));
    CHECK(x == OdGeVector3d(0, 1, 0));
    db->GetUCS(true, origin, x, y); // paper space is another system
    CHECK(origin == OdGePoint3d());

    REQUIRE(db->undo());
    db->GetUCS(false, origin, x, y);
    CHECK(origin == OdGePoint3d());
    CHECK(x == OdGeVector3d(1, 0, 0));
    CHECK(y == OdGeVector3d(0, 1, 0));
    REQUIRE(db->redo());
    db->GetUCS(false, origin, x, y);
    CHECK(y == OdGeVector3d(-1, 0, 0));
    db->removeReactor(&recorder);
}

TEST_CASE("program records are told from the kit's by their id")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto controller = OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
    db->setUndoController(controller.get());
    db->SetCommandName(OdString("MOVE"));
    // A header change is the kit's record: handed back to the kit's database.
    setORTHOMODE(db.get(), true);
    // A program record of an id nobody knows is dropped, and the records
    // around it still replay.
    OdDbUndoFiler* filer = db->undoFiler();
    REQUIRE(filer);
    // Written in the order of a program record: class, id, payload. The string lies between MOVE's
    // records and the next marker, so a replay that misjudged its length would upset its
    // neighbours.
    filer->wrClass(OdDbDatabase::desc());
    filer->wrInt16(4600);
    filer->wrString(OdString("unknown payload"));
    db->SetCommandName(OdString("COPY"));
    // COPY's marker is alone in its step and leaves nothing to undo, so this single undo reaches
    // MOVE's step with ORTHOMODE in it.
    CHECK(db->undo());
    CHECK_FALSE(getORTHOMODE(db.get()));
    CHECK(db->GetCommandName().isEmpty());
    CHECK(db->redo());
    CHECK(getORTHOMODE(db.get()));
    // A redo empties the last name just as the undo did; it does not bring MOVE back.
    CHECK(db->GetCommandName().isEmpty());
}

TEST_CASE("the memory controller keeps tagged records, newest first")
{
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    CHECK_FALSE(controller->HasRecords());
    // An index without a record gives empty data and no error, unlike PopRecord below, which
    // throws.
    CHECK(controller->GetRecordData(0).empty());
    auto source = OdFlatMemStream::createNew(QByteArray("abcdef"));
    // A push copies from the stream's current position: three bytes from position 1 are "bcd". The
    // second push takes 0 bytes and so stores a tag alone.
    source->seek(1, OdDb::kSeekFromStart);
    controller->PushRecord(source.get(), 3, 7);
    controller->PushRecord(source.get(), 0, 0x01020304);
    CHECK(controller->GetRecordCount() == 2);
    // A record is its tag in four bytes, lowest first, and then the data: 0x01020304 is kept as 4,
    // 3, 2, 1, and tag 7 as 7, 0, 0, 0 before "bcd".
    CHECK(controller->GetRecordData(0) == OdArray<OdUInt8>{4, 3, 2, 1});
    CHECK(controller->GetRecordData(1) == OdArray<OdUInt8>{7, 0, 0, 0, 'b', 'c', 'd'});
    CHECK(controller->GetRecordData(2).empty());

    auto out = OdFlatMemStream::createNew();
    // A pop returns the tag and writes just the data to the stream: the first adds nothing to
    // `out`, the second adds "bcd".
    CHECK(controller->PopRecord(out.get()) == 0x01020304u);
    CHECK(controller->PopRecord(out.get()) == 7u);
    CHECK(out->data() == "bcd");
    // An empty controller has no tag to return, so it must throw. FAIL leaves by an exception that
    // is not an OdError, so the catch below does not swallow it.
    try {
        controller->PopRecord(out.get());
        FAIL("popping an empty controller must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == eEndOfFile);
    }
    controller->PushRecord(source.get(), 0, 1);
    controller->ClearRecords();
    CHECK_FALSE(controller->HasRecords());
}

TEST_CASE("ORTHOMODE needs the program's database and announces its changes")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    HeaderRecorder recorder;
    db->addReactor(&recorder);
    CHECK_FALSE(getORTHOMODE(db.get()));
    setORTHOMODE(db.get(), true);
    setORTHOMODE(db.get(), true); // unchanged: no events
    CHECK(getORTHOMODE(db.get()));
    CHECK(recorder.events == QStringList({"will ORTHOMODE", "changed ORTHOMODE"}));
    db->removeReactor(&recorder);

    // Makes a database of the kit's own class, which the accessors of the program's ORTHOMODE must
    // refuse both for reading and for setting.
    const OdRxObjectPtr made = OdDbDatabase::pseudoConstructor();
    OdDbDatabasePtr plain = OdDbDatabasePtr::checked(made.get());
    REQUIRE(plain);
    CHECK_THROWS_AS(getORTHOMODE(plain.get()), OdError_NotThatKindOfClass);
    CHECK_THROWS_AS(setORTHOMODE(plain.get(), true), OdError_NotThatKindOfClass);
}
