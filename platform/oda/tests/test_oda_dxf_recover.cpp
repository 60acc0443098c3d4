// Damaged drawing files: refused by the plain read, read by the recovering
// read with every repair in its audit; names a file gives twice made unique
// at reading; what every version the kit writes holds reads back.
#include "OdDbHostAppServices2.h"
#include "OdDxfCodec.h"
#include "OdaDxfText.h"
#include "OdaKit.h"
#include <QStringList>
#include <doctest/doctest.h>

namespace {
// Catches the messages an audit prints, so a test can compare them by text and order. The error
// and fix counts stay with the base class, which is why the tests can check both the lines and the
// counters.
struct RecordedAudit : OdDbAuditInfo
{
    QStringList lines;
    void printInfo(const OdString& info) override { lines << QString(info); }
};

OdDbDatabasePtr recoverDxf(const QByteArray& bytes, OdDbAuditInfo* audit)
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(bytes);
    db->recoverFile(stream.get(), audit);
    return db;
}

// Counterpart of recoverDxf for the plain read. It takes no audit: damage comes out as a thrown
// OdError, and what the read does mend is found afterwards in the database's readAudit().
OdDbDatabasePtr readDxf(const QByteArray& bytes)
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(bytes);
    db->readFile(stream.get());
    return db;
}

// Turns an expected refusal into a value, so the caller can check its code and description. Only
// OdError is caught; an exception of another type passes through and fails the test case under its
// own message.
OdError readError(const std::function<void()>& read)
{
    try {
        read();
    } catch (const OdError& e) {
        return e;
    }
    // Reached only when the read succeeded. FAIL throws and ends the test case, so the return
    // after it merely satisfies the compiler.
    FAIL("the read must fail");
    return OdError(eOk);
}

// Gives a null pointer both when the id does not open and when the object is of another class, so
// a caller that needs the object has to test the result.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.openObject(object) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(T::cast(object.get()));
}

// "handle TYPE layer" of each entity of a block, in order.
QStringList entitiesOf(const OdDbObjectId& blockId)
{
    QStringList out;
    const auto block = openAs<OdDbBlockTableRecord>(blockId);
    // A null id or an id of something other than a block ends the test case here, before the loop
    // dereferences the pointer. Lookups by name, such as getAt("DOOR"), are passed in without a
    // check of their own and rely on this.
    REQUIRE(block);
    for (const OdDbObjectId& id : block->entityIds()) {
        const auto entity = openAs<OdDbEntity>(id);
        out << QStringLiteral("%1 %2 %3").arg(id.getHandle().ascii(), QString(entity->dxfName()), QString(entity->layer()));
    }
    return out;
}

QByteArray written(OdDbDatabase* db, OdDb::DwgVersion version)
{
    OdSmartPtr<OdFlatMemStream> out = OdFlatMemStream::createNew();
    db->writeFile(out.get(), OdDb::kDxf, version);
    return out->data();
}

const QByteArray kHead = dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1015\n9|$INSBASE\n10|0.0\n20|0.0\n30|0.0");
// Unlike kHead and kEntities this piece closes its own section. The handles matter: the case with
// TABLES named twice cuts the bytes in front of the layer with handle 11, searching for the padded
// form that dxfGroups gives the codes.
const QByteArray kTables =
    dxfGroups("0|SECTION\n2|TABLES\n0|TABLE\n2|LAYER\n5|2\n100|AcDbSymbolTable\n70|2\n"
              "0|LAYER\n5|10\n100|AcDbSymbolTableRecord\n100|AcDbLayerTableRecord\n2|0\n70|0\n62|7\n6|Continuous\n"
              "0|LAYER\n5|11\n100|AcDbSymbolTableRecord\n100|AcDbLayerTableRecord\n2|Walls\n70|0\n62|1\n6|Continuous\n"
              "0|ENDTAB\n0|ENDSEC");
// Neither kLine nor kCircle names an owner (group 330), and the tests expect both in model space.
// Their handles 2A and 2B are what entitiesOf is compared with.
const QByteArray kLine = dxfGroups("0|LINE\n5|2A\n100|AcDbEntity\n8|Walls\n100|AcDbLine\n10|0.0\n20|0.0\n30|0.0\n"
                                   "11|4.0\n21|3.0\n31|0.0");
const QByteArray kCircle = dxfGroups("0|CIRCLE\n5|2B\n100|AcDbEntity\n8|0\n100|AcDbCircle\n10|1.0\n20|1.0\n30|0.0\n40|2.5");
const QByteArray kEntities = dxfGroups("0|SECTION\n2|ENTITIES");
const QByteArray kEnd = dxfGroups("0|ENDSEC");
const QByteArray kEof = dxfGroups("0|EOF");
} // namespace

TEST_CASE("a damaged file: the plain read names the line, the recovering read keeps what it holds and notes each repair")
{
    // The same result is expected from each damaged file: both entities, in this order, with their
    // handles and layers. Extra content must not show up here, such as the stray POINT or the line
    // inside block DOOR.
    const QStringList both{QStringLiteral("2A LINE Walls"), QStringLiteral("2B CIRCLE 0")};
    const struct
    {
        const char* name;
        QByteArray bytes;
        QStringList repairs; // a piece of each audit line, in order
    } cases[] = {
        {"an early ENDSEC, header variables after it",
         kHead + kEnd + dxfGroups("9|$EXTMIN\n10|-1.0\n20|-2.0\n30|0.0\n9|$LUNITS\n70|4") + kTables + kEntities + kLine
             + kCircle + kEnd + kEof,
         {"line 19: the header variable \"$EXTMIN\" outside any section; it is taken into the header",
          "line 27: the header variable \"$LUNITS\" outside any section"}},
        {"a missing ENDSEC, ended at the next section",
         kHead + kEnd + kEntities + kLine + kCircle + kTables + kEof, {"the ENTITIES section has no ENDSEC; it ends at the next SECTION"}},
        {"a missing ENDSEC, ended at EOF", kHead + kEnd + kTables + kEntities + kLine + kCircle + kEof,
         {"the ENTITIES section has no ENDSEC; it ends at EOF"}},
        {"an entity without its group 0 end: the file ends in it", kHead + kEnd + kTables + kEntities + kLine + kCircle,
         {"the file ends inside the ENTITIES section, without ENDSEC and EOF"}},
        {"a file that ends between a group's code and its value",
         kHead + kEnd + kTables + kEntities + kLine + kCircle + " 62\n",
         {"the file ends after group code 62, before its value", "the file ends inside the ENTITIES section"}},
        {"a section named twice", kHead + kEnd + kTables + kEntities + kLine + kEnd + kEntities + kCircle + kEnd + kEof,
         {"a second ENTITIES section; its groups join the first"}},
        {"TABLES named twice, the LAYER table in each",
         kHead + kEnd + kTables.left(kTables.indexOf("  0\nLAYER\n  5\n11")) + dxfGroups("0|ENDTAB\n0|ENDSEC")
             + dxfGroups("0|SECTION\n2|TABLES\n0|TABLE\n2|LAYER\n5|3\n100|AcDbSymbolTable\n70|1")
             + kTables.mid(kTables.indexOf("  0\nLAYER\n  5\n11")) + kEntities + kLine + kCircle + kEnd + kEof,
         {"a second TABLES section", "the table LAYER comes twice; its records join the first"}},
        {"ENDSEC without SECTION, an entity outside any section",
         kHead + kEnd + kEnd + dxfGroups("0|POINT\n8|0\n10|5.0\n20|5.0\n30|0.0") + kTables + kEntities + kLine + kCircle
             + kEnd + kEof,
         {"\"ENDSEC\" outside any section; it is left out", "\"POINT\" outside any section; its 5 groups are left out"}},
        {"a block without ENDBLK, a record outside its table",
         kHead + kEnd + kTables.chopped(dxfGroups("0|ENDSEC").size())
             + dxfGroups("0|LAYER\n2|Stray\n0|ENDSEC\n0|SECTION\n2|BLOCKS\n0|BLOCK\n8|0\n2|DOOR\n70|0\n10|0.0\n20|0.0\n"
                         "30|0.0\n3|DOOR\n0|LINE\n8|0\n10|0.0\n20|0.0\n30|0.0\n11|1.0\n21|0.0\n31|0.0\n0|ENDSEC")
             + kEntities + kLine + kCircle + kEnd + kEof,
         {"\"LAYER\" outside a table; it is left out", "the block DOOR never ends; it ends with the section"}},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // The same bytes go through the plain read first, which proves that the file really is
        // damaged and that the recovering read is what makes the difference.
        const OdError refused = readError([&] { readDxf(c.bytes); });
        CHECK(QString(refused.description()).contains(QLatin1String(", line ")));

        // A fresh audit for each case, so that lines and counters start from zero.
        RecordedAudit audit;
        const OdDbDatabasePtr db = recoverDxf(c.bytes, &audit);
        CHECK(db->originalFileVersion() == OdDb::kDHL_1015);
        CHECK(entitiesOf(db->getModelSpaceId()) == both);
        INFO("audit: " << audit.lines.join(QLatin1Char('\n')).toStdString());
        // REQUIRE rather than CHECK, because the loop below indexes audit.lines by the positions
        // of c.repairs and would run past the end of a shorter list.
        REQUIRE(audit.lines.size() == c.repairs.size());
        for (int i = 0; i < c.repairs.size(); ++i)
            CHECK(audit.lines[i].contains(c.repairs[i]));
        // A repair counts once as an error and once as a fix, so both counters equal the number of
        // lines. The database keeps the same number of entries in its own readAudit().
        CHECK(audit.numErrors() == c.repairs.size());
        CHECK(audit.numFixes() == c.repairs.size());
        CHECK(db->readAudit().size() == unsigned(c.repairs.size()));
        // What was recovered is a well-formed drawing: the plain read takes
        // what the kit writes of it.
        const OdDbDatabasePtr back = readDxf(written(db.get(), OdDb::kDHL_1032));
        CHECK(entitiesOf(back->getModelSpaceId()) == both);
        CHECK(back->readAudit().isEmpty());
    }

    // The header variables after the early ENDSEC are the drawing's.
    RecordedAudit audit;
    const OdDbDatabasePtr early = recoverDxf(cases[0].bytes, &audit);
    CHECK(early->headerVar(OdString("LUNITS"))->getInt16() == 4);
    CHECK(early->headerVar(OdString("EXTMIN"))->getPoint3d() == OdGePoint3d(-1, -2, 0));
    // The block without its end keeps its line, and its end is written.
    const OdDbDatabasePtr block = recoverDxf(cases[8].bytes, &audit);
    const auto blocks = openAs<OdDbSymbolTable>(block->getBlockTableId());
    // Compared by count and not by text, because the LINE inside DOOR has no group 5 and so no
    // handle known in advance.
    CHECK(entitiesOf(blocks->getAt(OdString("DOOR"))).size() == 1);
    CHECK(written(block.get(), OdDb::kDHL_1032).contains(dxfGroups("0|ENDBLK")));
}

TEST_CASE("what the recovering read cannot take is refused with the line and what was expected there")
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"a file of text", "Hello world\nthis is a letter\n",
         "line 1: a group code (a whole number from 0 to 1071) was expected, found \"Hello world\""},
        {"groups without any section", "1\nhello\n2\nworld\n",
         "line 1: a section (\"0\" and \"SECTION\") was expected, found group 1 \"hello\""},
        {"a value that is not its group's kind", kHead + kEnd + kEntities + dxfGroups("0|LINE\n10|1.5x") + kEnd + kEof,
         "the value \"1.5x\" of group code 10 is not a real number"},
        {"an empty file", QByteArray(), "line 1: the file is empty"},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // A refusal arrives as an exception and not as an audit line, so no audit is passed.
        const OdError e = readError([&] { recoverDxf(c.bytes, nullptr); });
        CAPTURE(e.description().toStdString());
        CHECK(QString(e.description()).contains(QLatin1String(c.text)));
    }
    // A well-formed file has nothing to repair.
    RecordedAudit audit;
    // The undamaged arrangement of the pieces that the damaged cases depart from. An empty audit
    // here shows that the repairs noted there come from the damage and not from the pieces
    // themselves.
    const OdDbDatabasePtr fine = recoverDxf(kHead + kEnd + kTables + kEntities + kLine + kCircle + kEnd + kEof, &audit);
    CHECK(audit.lines.isEmpty());
    CHECK(fine->readAudit().isEmpty());
}

TEST_CASE("names a file gives twice are made unique once, at reading; every version the kit writes reads back")
{
    // *Model_Space three times in the block records, an entity owned by each
    // later one; entities before the tables in a file without a header.
    const QByteArray records = dxfGroups(
        "0|SECTION\n2|TABLES\n0|TABLE\n2|BLOCK_RECORD\n5|1\n100|AcDbSymbolTable\n70|3\n"
        "0|BLOCK_RECORD\n5|1F\n100|AcDbSymbolTableRecord\n100|AcDbBlockTableRecord\n2|*Model_Space\n"
        "0|BLOCK_RECORD\n5|77\n100|AcDbSymbolTableRecord\n100|AcDbBlockTableRecord\n2|*Model_Space\n"
        "0|BLOCK_RECORD\n5|78\n100|AcDbSymbolTableRecord\n100|AcDbBlockTableRecord\n2|*MODEL_SPACE\n"
        "0|ENDTAB\n0|ENDSEC");
    // Each entity names its owner by handle in group 330: 1F, 77 and 78. The handles still tell
    // the three records apart where the names do not, so each entity can be followed to its own
    // block after the renaming.
    const QByteArray entities = dxfGroups(
        "0|SECTION\n2|ENTITIES\n"
        "0|LINE\n5|2A\n330|1F\n100|AcDbEntity\n8|0\n100|AcDbLine\n10|0.0\n20|0.0\n30|0.0\n11|1.0\n21|0.0\n31|0.0\n"
        "0|LINE\n5|2B\n330|77\n100|AcDbEntity\n8|0\n100|AcDbLine\n10|0.0\n20|1.0\n30|0.0\n11|1.0\n21|1.0\n31|0.0\n"
        "0|CIRCLE\n5|2C\n330|78\n100|AcDbEntity\n8|0\n100|AcDbCircle\n10|0.0\n20|0.0\n30|0.0\n40|1.0\n"
        "0|ENDSEC");
    // With the entities first, their owner handles refer to records that come later in the file.
    // Both orders must give the same blocks and entities; only the line numbers in the audit
    // differ.
    for (const bool entitiesFirst : {false, true}) {
        CAPTURE(entitiesFirst);
        const QByteArray file = (entitiesFirst ? entities + records : records + entities) + kEof;
        // The plain read is used on purpose: a repeated name is mended and noted in readAudit(),
        // not refused like the damage in the first test case.
        const OdDbDatabasePtr db = readDxf(file);
        const QStringList audit = [&] {
            QStringList lines;
            for (const OdString& line : db->readAudit())
                lines << QString(line);
            return lines;
        }();
        INFO("audit: " << audit.join(QLatin1Char('\n')).toStdString());
        CHECK(audit == QStringList{
                           QStringLiteral("line %1: the table BLOCK_RECORD names \"*Model_Space\" a second time; this "
                                          "record is \"*Model_Space (2)\" now")
                               .arg(entitiesFirst ? 99 : 25),
                           QStringLiteral("line %1: the table BLOCK_RECORD names \"*MODEL_SPACE\" a second time; this "
                                          "record is \"*MODEL_SPACE (3)\" now")
                               .arg(entitiesFirst ? 109 : 35)});
        const auto blocks = openAs<OdDbSymbolTable>(db->getBlockTableId());
        // The first record keeps its name and stays the drawing's model space; the later ones
        // become ordinary blocks, found under their new names.
        CHECK(entitiesOf(db->getModelSpaceId()) == QStringList{QStringLiteral("2A LINE 0")});
        CHECK(entitiesOf(blocks->getAt(OdString("*Model_Space (2)"))) == QStringList{QStringLiteral("2B LINE 0")});
        CHECK(entitiesOf(blocks->getAt(OdString("*MODEL_SPACE (3)"))) == QStringList{QStringLiteral("2C CIRCLE 0")});

        // Every version the kit writes reads back with the plain read, the
        // same entities in the same blocks, nothing to mend any more.
        for (const OdDb::DwgVersion version : odDxfWrittenVersions()) {
            CAPTURE(int(version));
            const OdDbDatabasePtr back = readDxf(written(db.get(), version));
            CHECK(back->originalFileVersion() == version);
            CHECK(back->readAudit().isEmpty());
            const auto backBlocks = openAs<OdDbSymbolTable>(back->getBlockTableId());
            CHECK(entitiesOf(back->getModelSpaceId()).size() == 1);
            CHECK(entitiesOf(backBlocks->getAt(OdString("*Model_Space (2)"))).size() == 1);
            CHECK(entitiesOf(backBlocks->getAt(OdString("*MODEL_SPACE (3)"))).size() == 1);
        }
    }
}

TEST_CASE("R12, which knows a block by its name alone, refuses two blocks of one name before writing")
{
    OdDbDatabasePtr db = readDxf(kHead + kEnd + kTables + kEntities + kLine + kEnd + kEof);
    OdDbObjectPtr tableObject;
    // Opened for writing because the loop below adds records to the table.
    REQUIRE(db->getBlockTableId().openObject(tableObject, OdDb::kForWrite) == eOk);
    OdDbObjectId second;
    // After the loop, second holds the id of the block added last, WINDOW, which is the one
    // renamed below.
    for (const char* name : {"DOOR", "WINDOW"}) {
        OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString(name));
        second = OdDbSymbolTable::cast(tableObject.get())->add(block.get());
    }
    OdDbObjectPtr renamed;
    REQUIRE(second.openObject(renamed, OdDb::kForWrite) == eOk);
    // The clash is made by renaming a block already in the table, so both names were distinct when
    // added. "door" against "DOOR" also shows that case does not count. Written as version 1015,
    // both blocks go into the file, and the reader then makes one name unique, which gives the
    // single audit entry checked at the end.
    OdDbBlockTableRecord::cast(renamed.get())->setName(OdString("door"));

    OdSmartPtr<OdFlatMemStream> out = OdFlatMemStream::createNew();
    const OdError refused = readError([&] { db->writeFile(out.get(), OdDb::kDxf, OdDb::kDHL_1009); });
    CHECK(refused.code() == eNotApplicable);
    CHECK(QString(refused.description()).contains(QLatin1String("the block name \"door\" twice")));
    // Refused before the first byte: the stream is still empty, so no half-written drawing is left
    // behind.
    CHECK(out->data().isEmpty());
    // Later versions tell blocks apart by their handles.
    CHECK(readDxf(written(db.get(), OdDb::kDHL_1015))->readAudit().size() == 1);
}

TEST_CASE("the version a drawing is saved in: the one it was read in, else the oldest newer one the kit writes")
{
    // Versions 1012 and 1014 are read but not written, so they move up to 1015 and never down to
    // 1009, which would be the nearest older one. A drawing whose version is unknown is saved as
    // 1032.
    const struct
    {
        OdDb::DwgVersion read;
        OdDb::DwgVersion saved;
    } rows[] = {
        {OdDb::kDHL_1009, OdDb::kDHL_1009}, {OdDb::kDHL_1012, OdDb::kDHL_1015}, {OdDb::kDHL_1014, OdDb::kDHL_1015},
        {OdDb::kDHL_1015, OdDb::kDHL_1015}, {OdDb::kDHL_1021, OdDb::kDHL_1021}, {OdDb::kDHL_1032, OdDb::kDHL_1032},
        {OdDb::kDHL_Unknown, OdDb::kDHL_1032},
    };
    for (const auto& row : rows) {
        CAPTURE(int(row.read));
        CHECK(odDxfSaveVersionFor(row.read) == row.saved);
    }
}
