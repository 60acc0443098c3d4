/*
 * Plants four faults in a small drawing built in memory, then audits that one drawing several
 * times and compares what is reported with what is changed. The fixture's constructor sets up the
 * faults before the test body runs. The order of the passes matters: the look-only pass has to
 * come before the repairing one, which removes what both report, and a last pass shows that
 * nothing is left. A recording audit object turns each report into one line of text, so a whole
 * pass can be compared as a list.
 */
#include "OdaKit.h"
#include "OdDbHostAppServices2.h"
#include <QStringList>
#include <doctest/doctest.h>

namespace oda_audit_tests {

// Keeps what the audit told.
class RecordingAudit : public OdDbAuditInfo
{
public:
    QStringList errors;
    void printError(const OdString& name, const OdString& value, const OdString&, const OdString& fixed) override
    {
        // Only the part of the name before its first space is kept, so an expected line starts
        // with just "OdDbLine" or "Layer".
        errors << QStringLiteral("%1|%2|%3").arg(QString(name).section(QLatin1Char(' '), 0, 0), value, fixed);
    }
};

// A drawing with one fault of each kind and a sound line beside them.
struct FaultyDrawing
{
    // Declared before the database, so it is destroyed after the database it created.
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();
    OdDbObjectId layer, onMissingLayer, withMissingLinetype, misowned, sound;

    // The layer name is not checked here: "NOWHERE" goes through like "WALLS" and becomes one of
    // the faults.
    OdDbObjectId addLine(const char* layerName)
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setLayer(OdString(layerName));
        return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }
    FaultyDrawing()
    {
        {
            OdDbObjectPtr table = db->getLayerTableId().openObject(OdDb::kForWrite);
            auto record = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
            record->setName(OdString("WALLS"));
            record->setLinetypeName(OdString("GONE"));
            layer = OdDbSymbolTable::cast(table.get())->add(record.get());
        }
        sound = addLine("WALLS");
        onMissingLayer = addLine("NOWHERE");
        withMissingLinetype = addLine("0");
        OdDbEntity::cast(withMissingLinetype.openObject(OdDb::kForWrite).get())->setLinetype(OdString("DASHY"));
        misowned = addLine("0");
        // Set after the append, so the line was added to model space but names paper space as its
        // owner.
        misowned.openObject(OdDb::kForWrite)->setOwnerId(db->getPaperSpaceId());
    }
    OdSmartPtr<OdDbEntity> entity(const OdDbObjectId& id) { return OdSmartPtr<OdDbEntity>(OdDbEntity::cast(id.openObject().get())); }
};

TEST_CASE_FIXTURE(FaultyDrawing, "the audit finds a drawing's broken references and repairs them only when asked")
{
    RecordingAudit look;
    look.setFixErrors(false);
    db->auditDatabase(&look);
    CHECK(look.numErrors() == 4);
    CHECK(look.numFixes() == 0);
    // Sorted so that the comparison does not depend on the order in which the audit visits the
    // objects.
    look.errors.sort();
    CHECK(look.errors == QStringList{QStringLiteral("Layer|GONE|Continuous"), QStringLiteral("OdDbLine|layer NOWHERE|0"),
                                     QStringLiteral("OdDbLine|line type DASHY|ByLayer"),
                                     QStringLiteral("OdDbLine|owner %1|%2")
                                         .arg(QString(db->getPaperSpaceId().getHandle().ascii()),
                                              QString(db->getModelSpaceId().getHandle().ascii()))});
    // Only looked: everything as it was.
    CHECK(QString(entity(onMissingLayer)->layer()) == QStringLiteral("NOWHERE"));
    CHECK(entity(misowned)->ownerId() == db->getPaperSpaceId());

    RecordingAudit repair;
    repair.setFixErrors(true);
    db->auditDatabase(&repair);
    CHECK(repair.numErrors() == 4);
    CHECK(repair.numFixes() == 4);
    CHECK(QString(entity(onMissingLayer)->layer()) == QStringLiteral("0"));
    CHECK(QString(entity(withMissingLinetype)->linetype()).compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0);
    CHECK(entity(misowned)->ownerId() == db->getModelSpaceId());
    CHECK(QString(OdDbLayerTableRecord::cast(layer.openObject().get())->linetypeName()) == QStringLiteral("Continuous"));
    // The sound line is untouched, and the repaired drawing audits clean.
    CHECK(QString(entity(sound)->layer()) == QStringLiteral("WALLS"));
    RecordingAudit again;
    db->auditDatabase(&again);
    CHECK(again.numErrors() == 0);
    CHECK(again.errors.isEmpty());
    CHECK_THROWS_AS(db->auditDatabase(nullptr), OdError);
}
} // namespace oda_audit_tests
