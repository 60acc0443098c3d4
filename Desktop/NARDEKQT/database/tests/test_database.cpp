#include "KrDatabaseImpl.h"
#include "OdEditor.h"
#include <QStringList>
#include <doctest/doctest.h>

namespace {
struct HeaderRecorder : OdDbDatabaseReactor
{
    QStringList events;
    void headerSysVarWillChange(const OdDbDatabase*, const OdString& name) override { events << "will " + name; }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
};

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

TEST_CASE("the database class registers under its kernel parent, once")
{
    if (odrxFindClass(OdString("CKrDatabaseImpl")))
        return; // registered by the running application
    CKrDatabase::rxInit();
    CKrDatabaseImpl::rxInit();
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl"))->myParent() == CKrDatabase::desc());
    CHECK(errorCode(&CKrDatabaseImpl::rxInit) == 315);
    CKrDatabaseImpl::rxUninit();
    CHECK(errorCode(&CKrDatabaseImpl::rxUninit) == 255);
    CKrDatabase::rxUninit();
    CHECK(odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr);
}

TEST_CASE("the command name is recorded for undo when a controller exists")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    db->SetCommandName(OdString("LINE")); // no controller: nothing recorded
    auto controller = OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
    db->SetUndoController(controller.get());
    db->SetCommandName(OdString("CIRCLE"));
    db->SetCommandName(OdString("ARC"));
    CHECK(controller->RecordCount() == 2);
    CHECK(controller->UndoLast(db.get()));
    CHECK(db->GetCommandName() == "CIRCLE");
    CHECK(controller->UndoLast(db.get()));
    CHECK(db->GetCommandName() == "LINE");
    CHECK_FALSE(controller->UndoLast(db.get()));
    CHECK_FALSE(db->ApplyUndoRecord(OdString("Other"), QVariant()));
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

    const OdRxObjectPtr made = OdDbDatabase::pseudoConstructor();
    OdDbDatabasePtr plain = OdDbDatabasePtr::checked(made.get());
    REQUIRE(plain);
    CHECK_THROWS_AS(getORTHOMODE(plain.get()), OdError_NotThatKindOfClass);
    CHECK_THROWS_AS(setORTHOMODE(plain.get(), true), OdError_NotThatKindOfClass);
}
