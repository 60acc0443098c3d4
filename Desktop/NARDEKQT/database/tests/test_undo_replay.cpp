/*
 * Checks undo and redo of a drawing database by looking at the command line, the host values, the
 * edit stacks, the view and the reports. Each case builds a Fixture, sets the state that a record
 * expects to find, gets the record written, and then alternates undo and redo. A record that is
 * applied writes its counterpart for the other direction, so hasRedo tells whether anything took
 * effect. The logs grow until a test clears them, so exact list comparisons depend on where the
 * clears stand.
 */
#include "KrUndoReplaySupport.h"
#include "KrGsModel.h"
#include "OdDbDrawables.h"
#include "OdDbXrefGraph.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>

using namespace KrUndoReplay;

TEST_CASE("the command marker says which command is undone or redone and comes back turned")
{
    Fixture f;
    f.db->SetCommandName(OdString("LINE"));
    // What the command changed: without it, its step would go.
    f.db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, "line").get());
    // Opening a new record ends the step, so the undo takes back the header variable together with
    // the marker.
    f.db->startUndoRecord();
    REQUIRE(f.db->undo());
    CHECK(f.services.commandLine == QStringList({"\nUndo LINE"}));
    // With the current name empty, the "LINE" printed by the redo has to come from the marker that
    // the undo wrote back.
    CHECK(f.db->GetCommandName().isEmpty());
    REQUIRE(f.db->redo());
    CHECK(f.services.commandLine.last() == "\nRedo LINE");
    REQUIRE(f.db->undo());
    CHECK(f.services.commandLine.last() == "\nUndo LINE");

    // While the kit undoes a block the marker is quiet, and still turned.
    KrSetUndoingBlockQuery([](const OdDbDatabase*) { return true; });
    // Three lines are in the log by now; without this clear the isEmpty check could not show that
    // the redo printed nothing.
    f.services.commandLine.clear();
    REQUIRE(f.db->redo());
    // The query is set through a free function, not the fixture, so it stays in force until taken
    // out. Left in place, it would silence the undo below.
    KrSetUndoingBlockQuery({});
    CHECK(f.services.commandLine.isEmpty());
    REQUIRE(f.db->undo());
    // "Undo" here proves that the silent redo still turned the marker.
    CHECK(f.services.commandLine == QStringList({"\nUndo LINE"}));
    CHECK(f.reports.isEmpty());
}

TEST_CASE("program records: unknown ids are dropped, host values go to the host services, a refused one is skipped")
{
    Fixture f;
    // The inner lambda takes v by value because it runs after this call has returned.
    const auto value = [](OdInt16 v) { return [v](OdDbDwgFiler* filer) { CKrResBufVariant(v).Write(filer); }; };
    for (OdInt16 id : {OdInt16(4096), OdInt16(4742), OdInt16(32767), OdInt16(4533), OdInt16(4526)}) {
        CAPTURE(id);
        f.record(id, value(7));
        REQUIRE(f.db->undo());
        CHECK(f.services.host.log.isEmpty());
        CHECK_FALSE(f.db->hasRedo()); // nothing applied, nothing written back
    }
    // An unknown id is dropped without a report, while the refused value further down produces
    // one.
    CHECK(f.reports.isEmpty());

    // One step: the host value, a refused one, the kit's own copy, in that order.
    f.services.host.refusedId = 4272;
    f.db->startUndoRecord();
    // The three records go straight to the undo filer between two startUndoRecord calls, so one
    // undo must handle them all. Each is written as class, id, value.
    for (auto [id, v] : {std::pair<OdInt16, OdInt16>{4627, 3}, {4272, 1}, {4711, 9}}) {
        OdDbUndoFiler* filer = f.db->undoFiler();
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(id);
        CKrResBufVariant(v).Write(filer);
    }
    f.db->startUndoRecord();
    REQUIRE(f.db->undo()); // newest first; the refusal does not stop the step
    // The refused 4272 is in the log too: the host was asked and said no, and 4627 was still
    // reached after it.
    CHECK(f.services.host.log == QStringList({"replay 4711 = 9", "replay 4272 = 1", "replay 4627 = 3"}));
    REQUIRE(f.reports.size() == 1);
    CHECK(f.reports[0].contains("4272"));
    CHECK(f.reports[0].contains("LOGFILEPATH"));
}

TEST_CASE("undoing the start of a reference edit leaves it; redo enters it again")
{
    Fixture f;
    Edit edit;
    edit.block = f.objects[0];
    const OdDbObjectId a = f.objects[1], b = f.objects[2];
    // The edit is open: on "REFEDIT", names set, flag 8 on its block.
    f.stack("REFEDIT")->Push(element(edit));
    f.services.host.refEditName = OdString("REF");
    f.services.host.blockEditName = OdString("BLK");
    f.db->GetGsModel()->UpdateObjectFlags({edit.block}, 8, 0);
    // The payload is two flags, two names, a count and that many ids. The count of 2 must match
    // the ids written after it.
    f.record(CKrDatabaseImpl::kUndoRefEditState, [&](OdDbDwgFiler* filer) {
        // What the direction means depends on the next flag. With moving stacks, false makes the
        // undo leave the edit; with fixed stacks, the next test shows the same false entering it.
        filer->wrBool(false); // direction
        filer->wrBool(false); // stacks fixed
        filer->wrString(OdString("REF"));
        filer->wrString(OdString("BLK"));
        filer->wrInt32(2);
        filer->wrSoftPointerId(a);
        filer->wrSoftPointerId(b);
    });

    REQUIRE(f.db->undo());
    // Leaving empties both names, although the record carries REF and BLK. They return only with
    // the redo.
    CHECK(f.services.host.log == QStringList({"REFEDITNAME=", "BEDITNAME="}));
    CHECK(f.stack("REFEDIT")->IsEmpty());
    // The element moves from REFEDIT to REFEDITUNDO and is not dropped, because the redo needs it
    // to enter the same edit again.
    CHECK(f.stack("REFEDITUNDO")->Top() == element(edit));
    // Inside the program the colours are the profile's, and differ.
    CHECK((f.colours.display != nullptr) == KrInsideApplication());
    CHECK(f.view.log == QStringList({"working set cleared", QStringLiteral("background %1").arg(f.colours.model)}));
    CHECK(f.db->GetGsModel()->GetObjectFlags(edit.block) == 0);

    // Both logs are cleared so that the comparison after the redo sees only what the redo did.
    f.services.host.log.clear();
    f.view.log.clear();
    REQUIRE(f.db->redo());
    CHECK(f.services.host.log == QStringList({"REFEDITNAME=REF", "BEDITNAME=BLK"}));
    CHECK(f.stack("REFEDIT")->Top() == element(edit));
    CHECK(f.stack("REFEDITUNDO")->IsEmpty());
    // The ids come back in the order in which the record listed them.
    CHECK(f.view.workingSet == std::vector<OdDbObjectId>{a, b});
    CHECK(f.view.background == f.colours.refEdit);
    CHECK(f.db->GetGsModel()->GetObjectFlags(edit.block) == 8);
    // A second undo shows that the redo wrote a complete record in its turn, so the pair can be
    // repeated.
    REQUIRE(f.db->undo());
    CHECK(f.stack("REFEDITUNDO")->Top() == element(edit));
    CHECK(f.reports.isEmpty());
}

TEST_CASE("a reference edit with fixed stacks enters and leaves on the top of REFEDIT, stacks untouched")
{
    Fixture f;
    Edit edit, dynamicBlock;
    edit.block = f.objects[0];
    f.stack("REFEDIT")->Push(element(edit));
    f.record(CKrDatabaseImpl::kUndoRefEditState, [&](OdDbDwgFiler* filer) {
        filer->wrBool(false);
        filer->wrBool(true); // fixed: direction differs, so undo enters
        filer->wrString(OdString("R"));
        filer->wrString(OdString());
        filer->wrInt32(0);
    });
    REQUIRE(f.db->undo());
    CHECK(f.services.host.refEditName == "R");
    // The flag goes from 0 to 8 on the undo and back to 0 on the redo, the reverse of the case
    // with moving stacks.
    CHECK(f.db->GetGsModel()->GetObjectFlags(edit.block) == 8);
    REQUIRE(f.db->redo());
    CHECK(f.services.host.refEditName.isEmpty());
    CHECK(f.db->GetGsModel()->GetObjectFlags(edit.block) == 0);
    // One element on REFEDIT and none on REFEDITUNDO after both directions: the edit was read from
    // the top and never moved.
    CHECK(f.stack("REFEDIT")->Size() == 1);
    CHECK(f.stack("REFEDITUNDO")->IsEmpty());
}

TEST_CASE("the edited block of an external reference is found by name in the external drawing")
{
    Fixture f;
    CKrDatabaseImplPtr external = CKrDatabaseImpl::createObject();
    const OdDbObjectId door = OdDbBlockTableRecord::createObject(external.get(), OdString("DOOR"))->objectId();
    const OdDbObjectId xref = odDbAttachXref(f.db.get(), OdString("EXT"), OdString("ext.dwg"));
    odDbSetXrefDatabase(xref, external.get());
    Edit edit;
    edit.xref = true;
    edit.xrefBlock = xref;
    // The edit starts on a block of the host drawing, so finding door in it later proves that the
    // undo looked the block up and replaced this id.
    edit.block = f.objects[0];
    f.stack("REFEDIT")->Push(element(edit));
    f.record(CKrDatabaseImpl::kUndoRefEditState, [](OdDbDwgFiler* filer) {
        filer->wrBool(false);
        filer->wrBool(true); // enter on the top of REFEDIT
        // Lower case against the block's "DOOR": the lookup by name ignores case.
        filer->wrString(OdString("door"));
        filer->wrString(OdString());
        filer->wrInt32(0);
    });
    REQUIRE(f.db->undo());
    CHECK_MESSAGE(f.reports.isEmpty(), f.reports.join("|").toStdString());
    // The test reads its own edit object, so the element on the stack has to refer to it and not
    // to a copy.
    CHECK(edit.block == door);
    CHECK(f.db->GetGsModel()->GetObjectFlags(door) == 8);
    CHECK(f.db->GetGsModel()->GetObjectFlags(f.objects[0]) == 0);
    // The link is cut while both drawings exist. Locals are destroyed in reverse order, so
    // external would otherwise go before the fixture whose drawing refers to it.
    odDbDetachXref(xref);
}

TEST_CASE("working objects and the base translation of the open edit go back and forth")
{
    Fixture f;
    Edit edit;
    const OdDbObjectId a = f.objects[1], b = f.objects[2];
    edit.objects = {a, b};
    edit.translation = OdGeVector3d(5, 0, 0);
    f.stack("REFEDIT")->Push(element(edit));
    f.record(CKrDatabaseImpl::kUndoRefEditObjects, [&](OdDbDwgFiler* filer) {
        // True makes the undo take the listed ids out of the working objects, and the redo then
        // adds them again.
        filer->wrBool(true);
        filer->wrInt32(1);
        filer->wrSoftPointerId(a);
    });
    REQUIRE(f.db->undo());
    CHECK(edit.objects == std::vector<OdDbObjectId>{b});
    REQUIRE(f.db->redo());
    // The id is appended, not put back in its old place: {a, b} becomes {b} and then {b, a}.
    // Membership is restored, the order is not.
    CHECK(edit.objects == std::vector<OdDbObjectId>{b, a});

    // The record holds the value to set. The displaced (5, 0, 0) goes into the redo record, so
    // each direction swaps the two.
    f.record(CKrDatabaseImpl::kUndoRefEditTranslation,
             [](OdDbDwgFiler* filer) { filer->wrVector3d(OdGeVector3d(1, 2, 3)); });
    REQUIRE(f.db->undo());
    CHECK(edit.translation == OdGeVector3d(1, 2, 3));
    REQUIRE(f.db->redo());
    CHECK(edit.translation == OdGeVector3d(5, 0, 0));
}

TEST_CASE("object flags in another drawing reach it only while it lives")
{
    Fixture f;
    CKrDatabaseImplPtr other = CKrDatabaseImpl::createObject();
    const OdDbObjectId target = other->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    const OdDbObjectId foreign = f.objects[0]; // not the other drawing's
    // A plain address, because it is still used after the drawing is released. In this test it
    // serves only as a key and is not dereferenced.
    const void* address = other.get();
    // Writes a flag, the count, the drawing's address and two ids. Only the first id belongs to
    // the addressed drawing.
    const auto write = [&](const void* where) {
        f.record(CKrDatabaseImpl::kUndoXrefObjectFlags, [&](OdDbDwgFiler* filer) {
            filer->wrBool(false);
            filer->wrInt32(2);
            filer->wrAddress(where);
            filer->wrSoftPointerId(target);
            filer->wrSoftPointerId(foreign);
        });
    };
    write(address);
    REQUIRE(f.db->undo());
    // The undo sets flag 32 on the target and the redo removes it. The foreign id is passed over
    // without a report and without touching this drawing's own model.
    CHECK(other->GetGsModel()->GetObjectFlags(target) == 32);
    CHECK(f.db->GetGsModel()->GetObjectFlags(foreign) == 0);
    REQUIRE(f.db->redo());
    CHECK(other->GetGsModel()->GetObjectFlags(target) == 0);

    write(nullptr); // no drawing: nothing at all
    REQUIRE(f.db->undo());
    CHECK_FALSE(f.db->hasRedo());
    CHECK(f.reports.isEmpty());

    // The record has to be written before the release, so that it names a drawing that lived then
    // and is gone at the undo.
    write(address);
    other.release(); // the drawing is gone before the undo
    REQUIRE(f.db->undo());
    // A dead address is reported once, whereas the null address above was skipped silently.
    REQUIRE(f.reports.size() == 1);
    CHECK(f.reports[0].contains("gone"));
    CHECK(CKrDatabaseImpl::FindLiveDatabase(address) == nullptr);
    CHECK(CKrDatabaseImpl::FindLiveDatabase(f.db.get()) == f.db.get());
}

TEST_CASE("the block editor opens and closes again; its toolbars only in classic toolbar mode")
{
    for (bool classic : {true, false}) {
        CAPTURE(classic);
        // Built inside the loop, so the second mode starts with empty stacks, logs and reports.
        Fixture f;
        f.view.classic = classic;
        Edit edit;
        edit.block = f.objects[0];
        f.stack("BEDIT")->Push(element(edit));
        f.services.host.blockEditName = OdString("B1");
        // With all three flags false the undo closes the editor, moving the element from BEDIT to
        // BEDITUNDO.
        f.record(CKrDatabaseImpl::kUndoBlockEditorState, [](OdDbDwgFiler* filer) {
            filer->wrBool(false);
            filer->wrBool(false);
            filer->wrBool(false);
            filer->wrString(OdString("B1"));
        });
        REQUIRE(f.db->undo()); // closes
        // The order is part of the check: the toolbar line belongs at index 1, between leaving the
        // editor and changing the background. The opening sequence below follows the same pattern.
        QStringList closed{"leave block editor", QStringLiteral("background %1").arg(f.colours.model)};
        if (classic)
            closed.insert(1, "toolbars hidden");
        CHECK(f.view.log == closed);
        CHECK(f.services.host.blockEditName.isEmpty());
        CHECK(f.stack("BEDITUNDO")->Top() == element(edit));
        f.view.log.clear();
        REQUIRE(f.db->redo()); // opens
        QStringList opened{"enter block editor", QStringLiteral("background %1").arg(f.colours.refEdit)};
        if (classic)
            opened.insert(1, "toolbars shown");
        CHECK(f.view.log == opened);
        CHECK(f.services.host.blockEditName == "B1");
        CHECK(f.stack("BEDIT")->Top() == element(edit));
    }
}

TEST_CASE("a block-editor switch to the name it already has moves the stacks only")
{
    Fixture f;
    Edit outer, inner;
    f.stack("BEDIT")->Push(element(outer));
    f.stack("BEDITUNDO")->Push(element(inner));
    f.services.host.blockEditName = OdString("SAME");
    // The undo here enters: BEDIT [outer] with BEDITUNDO [inner] becomes BEDIT [outer, inner] with
    // BEDITUNDO empty. The redo moves inner back.
    f.record(CKrDatabaseImpl::kUndoBlockEditorState, [](OdDbDwgFiler* filer) {
        filer->wrBool(true);
        filer->wrBool(false);
        filer->wrBool(true);
        filer->wrString(OdString("SAME"));
    });
    REQUIRE(f.db->undo());
    CHECK(f.stack("BEDIT")->Top() == element(inner));
    CHECK(f.stack("BEDITUNDO")->IsEmpty());
    CHECK(f.view.log.isEmpty());
    // The host already has the name SAME, so neither the view nor the host values are touched.
    CHECK(f.services.host.log.isEmpty());
    REQUIRE(f.db->redo());
    CHECK(f.stack("BEDIT")->Top() == element(outer));
    CHECK(f.stack("BEDITUNDO")->Top() == element(inner));

    // Another name switches the editor and comes back with the name before.
    f.services.host.blockEditName = OdString("OUTER");
    f.record(CKrDatabaseImpl::kUndoBlockEditorState, [](OdDbDwgFiler* filer) {
        filer->wrBool(true);
        filer->wrBool(false);
        filer->wrBool(true);
        filer->wrString(OdString("INNER"));
    });
    REQUIRE(f.db->undo());
    // An editor is open before and after, so there is one switch and no leave or enter line.
    CHECK(f.view.log == QStringList({"switch block editor"}));
    CHECK(f.services.host.blockEditName == "INNER");
    REQUIRE(f.db->redo());
    // The record held only INNER, so OUTER must have been saved from the host when the undo
    // replaced it.
    CHECK(f.services.host.blockEditName == "OUTER");
    CHECK(f.stack("BEDIT")->Top() == element(outer));
}

TEST_CASE("an in-place edit record whose document, stack or edit is gone is skipped whole")
{
    Fixture f;
    Edit edit;
    const auto refEdit = [](OdDbDwgFiler* filer) {
        filer->wrBool(false);
        filer->wrBool(false);
        filer->wrString(OdString("R"));
        filer->wrString(OdString());
        filer->wrInt32(0);
    };
    // Empty stacks.
    f.record(CKrDatabaseImpl::kUndoRefEditState, refEdit);
    f.record(CKrDatabaseImpl::kUndoBlockEditorState, [](OdDbDwgFiler* filer) {
        filer->wrBool(false);
        filer->wrBool(false);
        filer->wrBool(true);
        filer->wrString(OdString("X"));
    });
    f.record(CKrDatabaseImpl::kUndoRefEditTranslation, [](OdDbDwgFiler* filer) { filer->wrVector3d(OdGeVector3d()); });
    // Each undo succeeds although its record is skipped; the skip shows only as one more report.
    for (int i = 0; i < 3; ++i)
        REQUIRE(f.db->undo());
    CHECK(f.reports.size() == 3);
    // No document for the drawing.
    f.stack("REFEDIT")->Push(element(edit));
    // REFEDIT is filled by now, which leaves the missing document as the only reason for the skip.
    f.services.documents.document->database = OdDbDatabasePtr();
    f.record(CKrDatabaseImpl::kUndoRefEditState, refEdit);
    REQUIRE(f.db->undo());
    CHECK(f.reports.size() == 4);
    // A damaged count.
    f.services.documents.document->database = f.db;
    // The document is back and an edit is open, so the count of -1 alone must stop this record.
    f.record(CKrDatabaseImpl::kUndoRefEditObjects, [](OdDbDwgFiler* filer) {
        filer->wrBool(true);
        filer->wrInt32(-1);
    });
    REQUIRE(f.db->undo());
    CHECK(f.reports.size() == 5);
    // After five skipped records the element is where it was pushed. A record is therefore
    // rejected before it moves a stack or sets a name.
    CHECK(f.stack("REFEDIT")->Top() == element(edit));
    CHECK(f.stack("REFEDITUNDO")->IsEmpty());
    CHECK(f.services.host.log.isEmpty());
    CHECK(f.view.log.isEmpty());
    CHECK_FALSE(f.db->hasRedo());
}
