// PDF and DGN underlays: read from a drawing file as their classes, their
// display settings read and changed in their groups, and written back
// without loss.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdDbUnderlay.h"
#include "OdError.h"
#include "OdaDxfText.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace OdaUnderlayTest {
// A drawing with one underlay of the kind, its groups as given.
QByteArray underlayDrawing(const char* kind, const QByteArray& groups)
{
    return dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1027\n0|ENDSEC\n0|SECTION\n2|ENTITIES") +
           dxfGroups(QByteArray("0|") + kind + "\n5|2A\n100|AcDbEntity\n8|0\n100|AcDbUnderlayReference") +
           dxfGroups(groups) + dxfGroups("0|ENDSEC\n0|EOF");
}

OdDbObjectId underlayFirstEntity(const OdDbDatabasePtr& db)
{
    OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForRead);
    const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(model.get());
    REQUIRE(block);
    const OdArray<OdDbObjectId> ids = block->entityIds();
    REQUIRE_FALSE(ids.empty());
    return ids[0];
}
} // namespace OdaUnderlayTest
using namespace OdaUnderlayTest;

TEST_CASE("underlays: their kind, display settings in their groups, and a round trip that keeps them")
{
    OdStaticRxObject<OdDbHostAppServices2> services;
    QTemporaryDir dir;
    const auto read = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return services.readFile(OdString(file.fileName()));
    };
    const QByteArray own = "340|2B\n10|1.5\n20|2.5\n30|0.0\n41|2.0\n42|2.0\n43|1.0\n280|14\n281|70\n282|25\n1000|kept";

    // Read: the kinds; flags 14 = on, monochrome, adjusted for the background.
    const OdDbDatabasePtr pdfDb = read(QStringLiteral("pdf.dxf"), underlayDrawing("PDFUNDERLAY", own));
    OdDbObjectPtr pdfObject = underlayFirstEntity(pdfDb).openObject(OdDb::kForRead);
    REQUIRE(OdDbPdfReference::cast(pdfObject.get()));
    CHECK_FALSE(OdDbDgnReference::cast(pdfObject.get()));
    const OdDbUnderlayReference* pdf = OdDbUnderlayReference::cast(pdfObject.get());
    CHECK(pdf->isOn());
    CHECK(pdf->isMonochrome());
    CHECK(pdf->isAdjustedForBackground());
    CHECK_FALSE(pdf->isClipped());
    CHECK(pdf->contrast() == 70);
    CHECK(pdf->fade() == 25);
    pdfObject.release();
    const OdDbDatabasePtr dgnDb = read(QStringLiteral("dgn.dxf"), underlayDrawing("DGNUNDERLAY", "340|2B\n280|0"));
    OdDbObjectPtr dgnObject = underlayFirstEntity(dgnDb).openObject(OdDb::kForRead);
    REQUIRE(OdDbDgnReference::cast(dgnObject.get()));
    const OdDbUnderlayReference* dgn = OdDbUnderlayReference::cast(dgnObject.get());
    // Missing groups read as their defaults.
    CHECK_FALSE(dgn->isOn());
    CHECK(dgn->contrast() == 50);
    CHECK(dgn->fade() == 0);
    dgnObject.release();

    // Changed, written and read again: the changes and every other group stay.
    {
        OdDbObjectPtr object = underlayFirstEntity(pdfDb).openObject(OdDb::kForWrite);
        auto* underlay = OdDbUnderlayReference::cast(object.get());
        underlay->setIsClipped(true);
        underlay->setIsMonochrome(false);
        underlay->setFade(80);
        CHECK_THROWS_AS(underlay->setContrast(10), OdError);
        CHECK_THROWS_AS(underlay->setFade(81), OdError);
        CHECK(underlay->contrast() == 70);
        CHECK(underlay->fade() == 80);
    }
    const QString saved = dir.filePath(QStringLiteral("saved.dxf"));
    pdfDb->writeFile(OdString(saved), OdDb::kDxf, OdDb::kDHL_1027);
    const OdDbDatabasePtr back = services.readFile(OdString(saved));
    OdDbObjectPtr backObject = underlayFirstEntity(back).openObject(OdDb::kForRead);
    const auto* kept = dynamic_cast<const OdDbPdfReference*>(backObject.get());
    REQUIRE(kept);
    CHECK(kept->isClipped());
    CHECK_FALSE(kept->isMonochrome());
    CHECK(kept->isAdjustedForBackground());
    CHECK(kept->fade() == 80);
    const OdDxfGroupList& groups = kept->dxfGroups();
    for (const auto& [code, text] : std::initializer_list<std::pair<int, const char*>>{
             {340, "2B"}, {10, "1.5"}, {41, "2.0"}, {281, "70"}, {1000, "kept"}}) {
        CAPTURE(code);
        const int index = groups.find(code);
        REQUIRE(index >= 0);
        CHECK(groups.text(index) == text);
    }

    // A new underlay is on with the default contrast; a setting missing
    // from the groups goes in among the underlay's own.
    auto made = OdRxObjectImpl<OdDbDgnReference>::createObject();
    CHECK(made->dxfName() == OdString("DGNUNDERLAY"));
    CHECK(made->isOn());
    CHECK(made->contrast() == 50);
    made->setIsMonochrome(true);
    CHECK(made->isMonochrome());
    CHECK(made->isOn());
}
