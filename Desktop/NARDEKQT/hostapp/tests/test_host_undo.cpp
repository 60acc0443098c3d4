/*
 * Checks that host variables changed through their setters are announced, written as undo records
 * and brought back by undo and redo. A record carries a class name, a variable id and a typed
 * value, and the drawing that was active at the change owns it. The cases compare the fixture's
 * event log, the controller's records and the getters. They also cover changes with no drawing,
 * damaged records and quiet changes, where recording or replay must leave the variable in a known
 * state.
 */
#include "KrHostTestSupport.h"
#include <doctest/doctest.h>

using namespace KrHostTest;

namespace {
struct Record
{
    QString cls;
    OdInt16 id = 0;
    CKrResBufVariant value;
};

// The records of the kit's undo that a change wrote, oldest first.
QList<Record> records(const MemoryController& controller)
{
    QList<Record> found;
    for (const auto& r : controller.records) {
        if (r.second.isEmpty())
            continue; // the start of a step
        OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew(r.second);
        OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), nullptr);
        Record record;
        // The stream carries no field names, so the reads must follow the order of writing: class
        // name, id, value.
        record.cls = reader.rdString();
        record.id = reader.rdInt16();
        record.value.Read(&reader);
        found << record;
    }
    return found;
}
} // namespace

TEST_CASE("a change in the active drawing is recorded, undone and redone through the public setter" * kKrRunnerOnly)
{
    Fixture f;
    Drawing& a = f.open();
    // Marks the point that undo returns to, so it has to come before the change.
    a.startUndoRecord();
    f.host->setCDEFAULTCOLOR(255);
    a.startUndoRecord();
    const QList<Record> written = records(*f.controller);
    REQUIRE(written.size() == 1);
    CHECK(written[0].cls == "OdDbDatabase");
    CHECK(written[0].id == 4195);
    CHECK(written[0].value.holds<OdInt32>());
    // The record holds the value from before the change, 16291880 and not 255, because that is
    // what undo writes back.
    CHECK(written[0].value.value<OdInt32>() == 16291880);
    CHECK(f.log.events == QStringList({"will CDEFAULTCOLOR db", "changed CDEFAULTCOLOR db"}));

    f.log.events.clear();
    REQUIRE(a.undo());
    CHECK(f.host->getCDEFAULTCOLOR() == 16291880);
    // Undo sends the same pair of events as a direct change, so listeners see it too.
    CHECK(f.log.events == QStringList({"will CDEFAULTCOLOR db", "changed CDEFAULTCOLOR db"}));
    REQUIRE(a.redo());
    CHECK(f.host->getCDEFAULTCOLOR() == 255);

    // The kit's copy goes back with the variable, and 32-bit values whole.
    a.startUndoRecord();
    // The top bit is set, so the value does not fit a signed 32-bit integer and would show a lossy
    // conversion.
    f.host->setVerticalApplicationsMode(0x80000001u);
    // The smallest 32-bit integer, written as a subtraction because 2147483648 is not an int
    // literal.
    f.host->setDEBUGMODE(-2147483647 - 1);
    // Both changes lie in one step, so a single undo restores both variables.
    REQUIRE(a.undo());
    CHECK(f.host->getVerticalApplicationsMode() == 0xFFFFFFFBu);
    // The qualified call reads the base class's own copy, which has to follow the host's value.
    CHECK(f.host->OdDbHostAppServices2::getVerticalApplicationsMode() == 0xFFFFFFFBu);
    CHECK(f.host->getDEBUGMODE() == 0);
    REQUIRE(a.redo());
    CHECK(f.host->getDEBUGMODE() == -2147483647 - 1);
    // Nothing was passed over during the replays above.
    CHECK(a.skipped.isEmpty());
}

TEST_CASE("a change without a drawing, or undone in another drawing, leaves the variable alone" * kKrRunnerOnly)
{
    Fixture f;
    f.host->setOSMODE(1);
    CHECK(f.log.events == QStringList({"will OSMODE", "changed OSMODE"}));

    Drawing& a = f.open();
    a.startUndoRecord();
    f.host->setOSMODE(2);
    // Keeps the first document, because opening another drawing makes that one active.
    const std::shared_ptr<CKrDocument> documentA = f.services.documents.active;
    Drawing& b = f.open();
    // The change was recorded in the first drawing, so the second has no step to undo and OSMODE
    // stays 2.
    CHECK_FALSE(b.undo());
    CHECK(f.host->getOSMODE() == 2);
    // The owning drawing must be active again before its undo can reach the variable.
    f.services.documents.active = documentA;
    REQUIRE(a.undo());
    CHECK(f.host->getOSMODE() == 1);
}

TEST_CASE("system services without documents: a change is stored and announced, nothing recorded" * kKrRunnerOnly)
{
    Fixture f;
    CKrSystemServicesStub bare; // its document manager is not there (it throws)
    SetKrSystemServices(&bare);
    f.host->setOSMODE(5);
    // Put back at once, because bare is destroyed before the fixture and must not stay registered.
    SetKrSystemServices(&f.services);
    CHECK(f.host->getOSMODE() == 5);
    CHECK(f.log.events == QStringList({"will OSMODE", "changed OSMODE"}));
}

TEST_CASE("a damaged record is skipped; ids of no host variable are not read" * kKrRunnerOnly)
{
    Fixture f;
    Drawing& a = f.open();
    f.host->setPICKBOX(9);
    // Writes a record by hand: a valid class and the id 4627, then whatever the payload adds, so
    // each call can damage the value part alone.
    const auto writeRecord = [&a](const std::function<void(OdDbDwgFiler*)>& payload) {
        a.startUndoRecord();
        OdDbUndoFiler* filer = a.undoFiler();
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(4627);
        payload(filer);
    };
    writeRecord([](OdDbDwgFiler* filer) { CKrResBufVariant(true).Write(filer); }); // another type
    // The undo itself succeeds; the damaged value is passed over without failing the step.
    REQUIRE(a.undo());
    writeRecord([](OdDbDwgFiler* filer) { filer->wrInt16(99); }); // no kind
    REQUIRE(a.undo());
    writeRecord([](OdDbDwgFiler*) {}); // ends at the id
    REQUIRE(a.undo());
    CHECK(f.host->getPICKBOX() == 9);

    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> filer(bytes.get(), nullptr);
    // A well-formed value, so a refusal below is due to the id and not to the data.
    CKrResBufVariant(OdInt16(1)).Write(&filer);
    for (OdInt16 id : {OdInt16(4096), OdInt16(4097), OdInt16(4149), OdInt16(4526), OdInt16(4800)}) {
        CAPTURE(id);
        filer.seek(0, OdDb::kSeekFromStart);
        CHECK_FALSE(f.host->ReplayVariableUndo(id, &filer));
        // Position 0 shows that the id is turned down before a byte is read, which leaves the
        // value for another reader.
        CHECK(filer.tell() == 0);
    }
    // The two held variables without a public pair replay nothing.
    filer.seek(0, OdDb::kSeekFromStart);
    // True means that the id is recognised, unlike the five above, even though no setter is
    // called.
    CHECK(f.host->ReplayVariableUndo(4446, &filer));
}

TEST_CASE("a quiet change is stored and checked, but neither announced nor recorded" * kKrRunnerOnly)
{
    Fixture f;
    Drawing& a = f.open();
    a.startUndoRecord();
    f.log.events.clear();
    f.host->SetVariableQuietly(OdString("SHORTCUTMENU"), CKrResBufVariant(OdInt16(32)).GetResBuf());
    // Takes a 32-bit value where the call above takes a 16-bit one, so both widths pass through
    // the quiet path.
    f.host->SetVariableQuietly(OdString("PICKAUTO"), CKrResBufVariant(OdInt32(0)).GetResBuf());
    CHECK(f.host->getSHORTCUTMENU() == 32);
    CHECK(f.host->getPICKAUTO() == 0);
    CHECK(f.log.events.isEmpty());
    CHECK(records(*f.controller).isEmpty());
    // The setter's check still holds, and the value stays.
    CHECK_THROWS_AS(f.host->SetVariableQuietly(OdString("SHORTCUTMENU"), CKrResBufVariant(OdInt16(64)).GetResBuf()),
                    OdError_InvalidSysvarValue);
    CHECK(f.host->getSHORTCUTMENU() == 32);
}
