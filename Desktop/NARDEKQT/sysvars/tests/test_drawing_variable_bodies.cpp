// The value bodies of the drawing variables, reached through the drawing
// database's public getters and setters once the slots are filled.
#include "KrDatabase.h"
#include "KrDatabaseModule.h"
#include "KrDatabaseVariableSet.h"
#include "KrDimBoundingBoxes.h"
#include "KrDrawingQueries.h"
#include "KrDrawingVariableBodies.h"
#include "KrFileData.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrVariableBodies.h"
#include "KrVariableBody.h"
#include "OdDbDictionary.h"
#include "OdEditor.h"
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct EditorLog : OdStaticRxObject<OdEditorReactor>
{
    QStringList events;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << "will " + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
};

// The bodies in their slots and an editor of its own for the case; a
// drawing of the program's class with an undo controller.
struct BodiesFixture
{
    bool ownClasses = odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr;
    bool ownUndoClasses = odrxFindClass(OdString("CKrUndoControllerImpl")) == nullptr;
    // The program may have filled the slots already (velmc /ut): left filled.
    const bool ownBodies = CKrVariableBody<4135, OdInt16>::get == nullptr;
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdEditorPtr previousEditor;
    EditorLog log;
    CKrDatabasePtr db;

    BodiesFixture()
    {
        if (ownClasses)
            KrRegisterDatabaseClasses();
        if (ownUndoClasses)
            KrRegisterUndoControllerClasses();
        KrRegisterDrawingVariableBodies();
        editor->addReactor(&log);
        previousEditor = odedSetEditor(editor);
        db = CKrDatabase::cast(odrxFindClass(OdString("CKrDatabaseImpl"))->create().get());
        REQUIRE(db);
        OdRxObjectPtr undo = odrxFindClass(OdString("CKrUndoControllerImpl"))->create();
        db->setUndoController(static_cast<OdDbUndoController*>(undo.get()));
    }
    ~BodiesFixture()
    {
        db.release();
        odedSetEditor(previousEditor);
        if (ownBodies)
            KrClearDrawingVariableBodies();
        if (ownUndoClasses)
            KrUnregisterUndoControllerClasses();
        if (ownClasses)
            KrUnregisterDatabaseClasses();
    }
    void metric()
    {
        db->setMEASUREMENT(OdDb::kMetric);
        db->ApplyMeasurementDefaults();
    }
    // Whether the named-objects dictionary holds the sub-dictionary.
    bool holds(const char* name) const
    {
        const OdDbObjectId root = db->getNamedObjectsDictionaryId();
        if (root.isNull())
            return false;
        OdDbObjectPtr object = root.openObject();
        return OdDbDictionary::cast(object.get())->has(OdString(name));
    }
    int undoRecords() const { return int(static_cast<CKrUndoController*>(db->undoController())->GetRecordCount()); }
};
} // namespace

TEST_CASE("a drawing without entries reads the fallbacks of its measurement and reads add nothing")
{
    BodiesFixture f;
    REQUIRE(f.db->setCOMPAREHATCH(1)); // the named-objects dictionary now exists
    f.metric();
    CHECK(f.db->getNUDGEOFFSET() == 2.5);
    CHECK(f.db->getDIMRAILFIRSTOFFSET() == 10.0);
    CHECK(f.db->getCLEXTENSION() == 2.5);
    CHECK(f.db->getCOMPARECOLORCLOUD() == "40");
    CHECK(f.db->getANNOMONITOR() == -2);
    CHECK(f.db->getDIMRAILSENABLED() == 1);
    CHECK_FALSE(f.holds("ArrowKeyNudge"));
    CHECK_FALSE(f.holds("DimOffsetDictionary"));
    CHECK_FALSE(f.holds("CENTERLINE"));
    // Entries written keep their values when the defaults change again.
    REQUIRE(f.db->setCLEXTENSION(0.75));
    f.db->setMEASUREMENT(OdDb::kEnglish);
    f.db->ApplyMeasurementDefaults();
    CHECK(f.db->getCLEXTENSION() == 0.75);
    CHECK(f.db->getNUDGEOFFSET() == 0.1);
}

TEST_CASE("dictionary-kept setters refuse an invalid value without writing and store a valid one")
{
    BodiesFixture f;
    CHECK_FALSE(f.db->setNUDGEFACTOR(0));
    CHECK_FALSE(f.holds("ArrowKeyNudge"));
    CHECK(f.db->getNUDGEFACTOR() == 1);
    CHECK(f.db->setNUDGEFACTOR(10));
    CHECK(f.holds("ArrowKeyNudge"));
    CHECK(f.db->getNUDGEFACTOR() == 10);
    CHECK_FALSE(f.db->setCOMPARETOLERANCE(20));
    CHECK_FALSE(f.db->setDIMRAILOFFSET(-1.0));
    CHECK_FALSE(f.db->setCOMPARECOLORCLOUD(OdString("no colour")));
    CHECK(f.log.events.isEmpty());
    // Values come back as written, texts and negative integers included.
    CHECK(f.db->setANNOMONITOR(-1));
    CHECK(f.db->getANNOMONITOR() == -1);
    CHECK(f.db->setDIMRAILOFFSET(0.25));
    CHECK(f.db->getDIMRAILOFFSET() == 0.25);
    CHECK(f.db->setNUDGEOFFSET(0.1));
    CHECK(f.db->getNUDGEOFFSET() == 0.1);
    CHECK(f.db->setCOMPARECOLORCLOUD(OdString("RGB:1,2,3")));
    CHECK(f.db->getCOMPARECOLORCLOUD() == "RGB:1,2,3");
}

TEST_CASE("comparison settings tell the editor and are undone; the other dictionary values are quiet")
{
    BodiesFixture f;
    f.db->startUndoRecord();
    REQUIRE(f.db->setDIMRAILOFFSET(3.0));
    CHECK(f.log.events.isEmpty());
    const int afterQuiet = f.undoRecords();
    REQUIRE(f.db->setCOMPAREFRONT(2));
    CHECK(f.log.events == QStringList({"will COMPAREFRONT", "changed COMPAREFRONT"}));
    CHECK(f.undoRecords() > afterQuiet);
    CHECK(f.db->getCOMPAREFRONT() == 2);
    // The same value again is written and told all the same.
    REQUIRE(f.db->setCOMPAREFRONT(2));
    CHECK(f.log.events.size() == 4);
    f.db->startUndoRecord();
    REQUIRE(f.db->undo());
    CHECK(f.db->getCOMPAREFRONT() == 1);
}

TEST_CASE("DIMRAILSENABLED is never written by a read; the drawing gets its entry when it is prepared")
{
    BodiesFixture f;
    REQUIRE(KrDatabaseFileData(f.db.get()));
    SUBCASE("a drawing that takes dimension rails")
    {
        CHECK(f.db->getDIMRAILSENABLED() == 1);
        CHECK_FALSE(f.holds("DimOffsetDictionary"));
        KrPrepareDrawingVariables(f.db.get());
        CHECK(f.holds("DimOffsetDictionary"));
        // The entry answers from now on.
        REQUIRE(f.db->setDIMRAILSENABLED(0));
        CHECK(f.db->getDIMRAILSENABLED() == 0);
        KrPrepareDrawingVariables(f.db.get());
        CHECK(f.db->getDIMRAILSENABLED() == 0);
    }
    SUBCASE("with the dimension-bounding-box service the in-memory value is the fallback")
    {
        struct Boxes : CKrDimBoundingBoxes
        {
        } boxes;
        SetKrDimBoundingBoxes(&boxes);
        CHECK(f.db->getDIMRAILSENABLED() == 1);
        KrPrepareDrawingVariables(f.db.get());
        CHECK_FALSE(f.holds("DimOffsetDictionary"));
        SetKrDimBoundingBoxes(nullptr);
    }
}

TEST_CASE("an entry that is no dictionary variable reads as the fallback")
{
    BodiesFixture f;
    REQUIRE(f.db->setNUDGEFACTOR(4));
    OdDbObjectPtr root = f.db->getNamedObjectsDictionaryId().openObject();
    OdDbObjectPtr nudge = OdDbDictionary::cast(root.get())->getAt(OdString("ArrowKeyNudge")).openObject(OdDb::kForWrite);
    OdDbDictionary::cast(nudge.get())->setAt(OdString("NUDGEFACTOR"), OdRxObjectImpl<OdDbDictionary>::createObject().get());
    nudge.release();
    root.release();
    CHECK(f.db->getNUDGEFACTOR() == 1);
}

TEST_CASE("UNDOCTL shows the live undo state and steers recording")
{
    BodiesFixture f;
    CHECK(f.db->getUNDOCTL() == 53);
    f.db->startUndoBlock(); // an undo group of the drawing
    CHECK(f.db->getUNDOCTL() == (53 | 8));
    REQUIRE(f.db->setUNDOCTL(8 | 4)); // bit 8 stored, recording switched off
    CHECK(f.db->isUndoRecordingDisabled());
    CHECK(f.db->getUNDOCTL() == (8 | 4));
    f.db->endUndoBlock();
    CHECK(f.db->getUNDOCTL() == 4);
    // A query set in the drawing's place answers for it.
    KrSetUndoBlockQuery([](const OdDbDatabase*) { return true; });
    CHECK(f.db->getUNDOCTL() == (4 | 8));
    KrSetUndoBlockQuery(nullptr);
    REQUIRE(f.db->setUNDOCTL(0));
    CHECK(f.db->isUndoRecordingDisabled());
    CHECK(f.db->getUNDOCTL() == 0);
    REQUIRE(f.db->setUNDOCTL(0)); // unchanged: still switches, tells nobody
    REQUIRE(f.db->setUNDOCTL(5));
    CHECK_FALSE(f.db->isUndoRecordingDisabled());
    CHECK(f.db->getUNDOCTL() == 5);
}

TEST_CASE("ERRNO and DBMOD are stored without telling anyone or recording")
{
    BodiesFixture f;
    f.db->startUndoRecord();
    const int before = f.undoRecords();
    REQUIRE(f.db->setERRNO(7));
    REQUIRE(f.db->setDBMOD(5));
    CHECK(f.db->getERRNO() == 7);
    CHECK(f.db->getDBMOD() == 5);
    CHECK(f.log.events.isEmpty());
    CHECK(f.undoRecords() == before);
}

// DWGNAME of a drawing read from its file: the readers' case in the program.
TEST_CASE("the file variables: LOGFILENAME and DWGPREFIX")
{
    BodiesFixture f;
    // A new drawing has no file yet.
    CHECK(f.db->getDWGNAME() == "");

    CHECK(KrLogFileNameFor(QString()) == "/history.txt");
    CHECK(KrLogFileNameFor(QStringLiteral("/logs")) == "/logs/history.txt");
    CHECK(KrLogFileNameFor(QStringLiteral("/logs/")) == "/logs/history.txt");

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString drawings = QDir(dir.path()).canonicalPath() + QStringLiteral("/drawings");
    const QString other = QDir(dir.path()).canonicalPath() + QStringLiteral("/other");
    REQUIRE(QDir().mkpath(drawings));
    REQUIRE(QDir().mkpath(other));
    const KrPathList folders{CKrString(drawings + "/"), CKrString(other + "/")};
    // An untitled drawing, and a titled one whose file is gone: the first
    // drawing folder with one trailing separator.
    CHECK(KrDrawingPrefixFor(QString(), false, folders) == drawings + "/");
    CHECK(KrDrawingPrefixFor(other + "/gone.dwg", true, folders) == drawings + "/");
    CHECK(KrDrawingPrefixFor(QString(), false, {CKrString(drawings)}) == drawings + "/");
    QFile file(other + "/here.dwg");
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    CHECK(KrDrawingPrefixFor(other + "/here.dwg", true, folders) == other + "/");
    CHECK(KrDrawingPrefixFor(QString(), false, {CKrString(other + "/missing/")}) == "");
    CHECK(KrDrawingPrefixFor(QString(), false, {}) == "");
    // Without system services there is no profile: an empty log name. The
    // running program's profile names the folder of the log.
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    if (!profile)
        CHECK(f.db->getLOGFILENAME() == "");
    else
        CHECK(f.db->getLOGFILENAME() == KrLogFileNameFor(profile->GetSystemFiles()->GetLogFilePath()));
}
