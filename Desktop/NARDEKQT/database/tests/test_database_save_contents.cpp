// What a save puts into the drawing besides its objects: fields brought up
// to date against the file being written, who saved it last, a valid
// ANNOTATIVEDWG, and the items told before and after.
#include "KrDatabaseImpl.h"
#include "KrFileData.h"
#include "KrLayErpHandler.h"
#include "KrUtils.h"
#include "OdDbField.h"
#include "OdDbSummaryInfo.h"
#include "OdaKit.h"
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Nothing is written until SaveFile gets this data. The DXF type is only a starting value: the
// failed-save case below replaces it with kDwg.
CKrFileDataPtr dxfSaveTarget(const QString& path)
{
    CKrFileDataPtr data = CKrFileData::Create(CKrString(path));
    data->SetFileType(CKrFileData::kDxf);
    data->SetFileVersion(OdDb::kDHL_1032);
    return data;
}

// A field of the drawing's field list with one child of that code and
// option; answers the child.
OdDbObjectId addListedField(OdDbDatabase* db, OdDbFieldList* list, const char* code, int option)
{
    // The list holds ids, so the parent field joins the database before it is listed.
    OdDbFieldPtr field = OdRxObjectImpl<OdDbField>::createObject();
    const OdDbObjectId id = db->addOdDbObject(field.get());
    list->append(id);
    OdDbFieldPtr child = OdRxObjectImpl<OdDbField>::createObject();
    const OdDbObjectId childId = field->appendChild(child.get());
    child->setFieldCode(OdString(code));
    child->setEvaluationOption(option);
    return childId;
}

// Reads the stored text without evaluating the field, which is why the checks for an empty value
// mean that no save touched it.
OdString fieldValue(const OdDbObjectId& id)
{
    return OdDbFieldPtr::checked(id.openObject().get())->getValue();
}
} // namespace

TEST_CASE("a save to another file evaluates the save fields against that file and records who saved the drawing")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // This save runs before any field exists and gives the drawing a file of its own, so the next
    // target counts as another file.
    REQUIRE(db->SaveFile(dxfSaveTarget(dir.filePath("first.dxf")).get(), false));
    // The qualified call asks the base class, bypassing any override in the program's database
    // class.
    const OdString kitName = db->OdDbDatabase::getFilename();

    OdDbObjectId onSave, onOpen, erased;
    {
        // The inner scope drops the pointers opened for writing before the drawing is saved.
        OdDbDictionaryPtr root = OdDbDictionaryPtr::checked(
            db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
        OdSmartPtr<OdDbFieldList> list = OdRxObjectImpl<OdDbFieldList>::createObject();
        root->setAt(OdString("ACAD_FIELDLIST"), list.get());
        onSave = addListedField(db.get(), list.get(), "%<\\AcVar Filename>%", OdDbField::kOnSave);
        onOpen = addListedField(db.get(), list.get(), "%<\\AcVar Filename>%", OdDbField::kOnOpen);
        // kAutomatic covers saving too, so the empty value expected later comes from the erased
        // parent and not from the option.
        erased = addListedField(db.get(), list.get(), "%<\\AcVar Filename>%", OdDbField::kAutomatic);
        // The list is new, so index 2 is the third parent field; the id kept in erased is that of
        // its child.
        OdDbObjectPtr gone = list->getAt(2).openObject(OdDb::kForWrite);
        REQUIRE(gone->erase() == eOk);
    }

    const QString second = dir.filePath("second.dxf");
    REQUIRE(db->SaveFile(dxfSaveTarget(second).get(), false));
    CHECK(fieldValue(onSave) == OdString(second));
    CHECK(fieldValue(onOpen).isEmpty());
    CHECK(fieldValue(erased).isEmpty());
    // The kit's own file name was lent to the fields only.
    CHECK(db->OdDbDatabase::getFilename() == kitName);

    const OdString user(CKrUtilsBase::getUserName());
    CHECK(oddbGetSummaryInfo(db.get())->getLastSavedBy() == user);
    OdStaticRxObject<OdDbHostAppServices> services;
    // Reading second.dxf into a separate database shows that the name reached the file and not
    // just the drawing in memory.
    OdDbDatabasePtr read = services.readFile(OdString(second));
    CHECK(oddbGetSummaryInfo(read.get())->getLastSavedBy() == user);

    // A save to the drawing's own file evaluates nothing.
    {
        // The earlier save left this field evaluated. Setting its code again resets the status, so
        // a later evaluation would show.
        OdDbFieldPtr child = OdDbFieldPtr::checked(onSave.openObject(OdDb::kForWrite).get());
        child->setFieldCode(OdString("%<\\AcVar Filename>%"));
    }
    REQUIRE(db->SaveFile(nullptr, false));
    CHECK(OdDbFieldPtr::checked(onSave.openObject().get())->evaluationStatus() == OdDbField::kNotYetEvaluated);
}

TEST_CASE("items are told before and after every save, a failed one too, once ANNOTATIVEDWG is valid")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    // 5 lies outside the variable's values 0 and 1; the save is expected to turn it into 0.
    db->initHeaderVar(OdString("ANNOTATIVEDWG"), OdResBuf::newRb(70, OdInt16(5)).get());
    QStringList steps;
    // Both callbacks hold steps by reference, so the item must not outlive it; it is unregistered
    // below.
    CKrLayErpHandler::RegisterItem(
        db.get(), CKrString("sync"),
        [&](OdDbDatabase* saved) {
            // The value is noted at the moment of the call, so "begin 0" proves the correction
            // came first.
            steps << QStringLiteral("begin %1").arg(saved->headerVar(OdString("ANNOTATIVEDWG"))->getInt16());
        },
        [&](OdDbDatabase*) { steps << QStringLiteral("end"); });

    CHECK(db->SaveFile(dxfSaveTarget(dir.filePath("a.dxf")).get(), false));
    CHECK(steps == QStringList({"begin 0", "end"}));

    steps.clear();
    // Only the path and the file type differ from the save that succeeded above.
    CKrFileDataPtr dwg = dxfSaveTarget(dir.filePath("a.dwg"));
    dwg->SetFileType(CKrFileData::kDwg);
    CHECK_FALSE(db->SaveFile(dwg.get(), false));
    CHECK(steps == QStringList({"begin 0", "end"}));

    // Without items nobody is told.
    CHECK(CKrLayErpHandler::UnregisterItem(db.get(), CKrString("sync")));
    // Entries of the failed save would otherwise hide whether this one told anybody.
    steps.clear();
    CHECK(db->SaveFile(nullptr, false));
    CHECK(steps.isEmpty());
}
