// The snap and grid spacings of the active viewport: SNAPUNIT and GRIDUNIT
// read and write its record, and a viewport that a drawing made anew or
// read without them gets the defaults of the drawing's units.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdSysVarDict.h"
#include "OdaDxfText.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>

namespace {
// The kit's own entries (inside the program its entries stand for them).
OdSysVarDictionary& spacingKit()
{
    // Built on the first call and then shared by the cases of this file; the static smart pointer
    // holds it until the program ends.
    static const OdSmartPtr<OdSysVarDictionary> kit = [] {
        OdSmartPtr<OdSysVarDictionary> made = OdRxObjectImpl<OdSysVarDictionary>::createObject();
        odSysVarDictInitKitEntries(made.get());
        return made;
    }();
    return *kit;
}

// Reads through the dictionary and not from the viewport record, so the variable's own way to the
// record is checked too.
OdGePoint2d spacingVariable(OdDbDatabase* db, const char* name)
{
    return spacingKit().getValue(db, OdString(name))->getPoint2d();
}

// A drawing file of a header with MEASUREMENT and a viewport table whose
// "*Active" record has the given groups.
QByteArray spacingDrawing(int measurement, const QByteArray& vportGroups)
{
    // The extra groups land inside the "*Active" record, before its table is closed. An empty byte
    // array leaves the record with its name and flags alone, which is how a drawing without
    // spacings is made.
    return dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1015\n9|$MEASUREMENT") +
           dxfGroups("70|" + QByteArray::number(measurement)) +
           dxfGroups("0|ENDSEC\n0|SECTION\n2|TABLES\n0|TABLE\n2|VPORT\n70|1\n0|VPORT\n2|*Active\n70|0") +
           dxfGroups(vportGroups) + dxfGroups("0|ENDTAB\n0|ENDSEC\n0|SECTION\n2|ENTITIES\n0|ENDSEC\n0|EOF");
}
} // namespace

TEST_CASE("the active viewport's spacings: the units' defaults for a new drawing and for one read without them, "
          "and SNAPUNIT and GRIDUNIT read and write them")
{
    OdStaticRxObject<OdDbHostAppServices2> services;
    QTemporaryDir dir;
    // Writes the bytes into the temporary directory and reads them as a drawing. The file is
    // closed first, as bytes still in its buffer would be missing for the reader.
    const auto read = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return services.readFile(OdString(file.fileName()));
    };
    struct Case
    {
        const char* what;
        // A function and not a finished database, so that each drawing is made inside the loop,
        // where CAPTURE names the row if something fails.
        std::function<OdDbDatabasePtr()> make;
        OdGePoint2d snap, grid;
    };
    const Case cases[] = {
        {"new imperial", [&] { return services.createDatabase(true, OdDb::kEnglish); }, {0.5, 0.5}, {0.5, 0.5}},
        {"new metric", [&] { return services.createDatabase(true, OdDb::kMetric); }, {10, 10}, {10, 10}},
        {"read imperial without them", [&] { return read("i.dxf", spacingDrawing(0, "")); }, {0.5, 0.5}, {0.5, 0.5}},
        {"read metric without them", [&] { return read("m.dxf", spacingDrawing(1, "")); }, {10, 10}, {10, 10}},
        // Entities alone: no header, no tables.
        {"read without tables",
         [&] { return read("e.dxf", dxfGroups("0|SECTION\n2|ENTITIES\n0|ENDSEC\n0|EOF")); }, {0.5, 0.5}, {0.5, 0.5}},
        // What the file says stays, zero too (a zero step never snaps).
        {"read with them", [&] { return read("w.dxf", spacingDrawing(1, "14|2\n24|3\n15|0\n25|0")); }, {2, 3}, {0, 0}},
    };
    // The last row has MEASUREMENT 1, whose defaults would be 10 and 10. Its groups 14 and 24 give
    // a snap of 2 and 3 instead, and its groups 15 and 25 a grid of 0, which must not be taken for
    // a missing value.
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const OdDbDatabasePtr db = c.make();
        REQUIRE(db);
        CHECK(spacingVariable(db.get(), "SNAPUNIT") == c.snap);
        CHECK(spacingVariable(db.get(), "GRIDUNIT") == c.grid);
    }

    // Setting them writes the record, which the file keeps; a negative step
    // is refused.
    const OdDbDatabasePtr db = services.createDatabase(true, OdDb::kEnglish);
    // The two numbers differ, so a mix-up of x and y would show after the round trip.
    spacingKit().setValue(db.get(), OdString("SNAPUNIT"),
                                   OdResBuf::newRb(kRtPoint2d, OdGePoint2d(0.25, 2)).get());
    spacingKit().setValue(db.get(), OdString("GRIDUNIT"), OdResBuf::newRb(kRtPoint2d, OdGePoint2d(1, 1)).get());
    // One negative part is enough for the refusal. The grid stays at 1 and 1 set just before,
    // which is what the file read back must hold.
    CHECK_THROWS_AS(spacingKit().setValue(db.get(), OdString("GRIDUNIT"),
                                                   OdResBuf::newRb(kRtPoint2d, OdGePoint2d(-1, 1)).get()),
                    OdError);
    const QString saved = dir.filePath(QStringLiteral("saved.dxf"));
    db->writeFile(OdString(saved), OdDb::kDxf, OdDb::kDHL_1032);
    const OdDbDatabasePtr back = services.readFile(OdString(saved));
    CHECK(spacingVariable(back.get(), "SNAPUNIT") == OdGePoint2d(0.25, 2));
    CHECK(spacingVariable(back.get(), "GRIDUNIT") == OdGePoint2d(1, 1));
}

TEST_CASE("the active viewport's circle sides, a dimension's constraint flag and the transparency variables "
          "go through a file unchanged")
{
    OdStaticRxObject<OdDbHostAppServices2> services;
    QTemporaryDir dir;
    const auto read = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return services.readFile(OdString(file.fileName()));
    };
    // Gives back a second database read from the file just written, so what it holds has passed
    // through both the writer and the reader.
    const auto roundTrip = [&](OdDbDatabase* db, const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        db->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        return services.readFile(OdString(path));
    };
    // Returns the id and not the record, so that the caller chooses whether to open it for reading
    // or for writing.
    const auto active = [](OdDbDatabase* db) {
        OdDbObjectPtr table = db->getViewportTableId().openObject(OdDb::kForRead);
        return OdDbSymbolTable::cast(table.get())->getAt(OdString("*Active"));
    };
    // The record is held only until the number is returned, so it does not stay open while the
    // drawing is written.
    const auto sides = [&](OdDbDatabase* db) {
        OdDbObjectPtr record = active(db).openObject(OdDb::kForRead);
        return OdDbViewportTableRecord::cast(record.get())->circleSides();
    };

    // Read: the file's value, the default without one, and a value out of
    // range kept as it was (the record shows the default).
    const std::pair<const char*, int> reads[] = {{"72|250", 250}, {"", 1000}, {"72|30000", 1000}};
    // Each pass overwrites the same two files. 250 lies within the range and is shown as it is;
    // with no group and with 30000, which is above the limit of 20000, the record shows 1000.
    for (const auto& [groups, expected] : reads) {
        CAPTURE(std::string(groups));
        OdDbDatabasePtr db = read("sides.dxf", spacingDrawing(0, groups));
        REQUIRE(db);
        CHECK(sides(db.get()) == expected);
        OdDbDatabasePtr again = roundTrip(db.get(), "sides-again.dxf");
        CHECK(sides(again.get()) == expected);
        // What the file gave goes back as it was.
        QFile written(dir.filePath(QStringLiteral("sides-again.dxf")));
        // circleSides() gives 1000 for a missing value and for 30000 alike, so only the bytes of
        // the file tell whether the value read was kept. Without a group 72 in the source, the
        // default must not be written as if it had been there.
        REQUIRE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        if (QByteArray(groups).size() > 0)
            CHECK(bytes.contains(dxfGroups(QByteArray(groups))));
        else
            CHECK_FALSE(bytes.contains(dxfGroups("72|1000")));
    }

    // Set, written and read back; out of range refused.
    OdDbDatabasePtr db = services.createDatabase();
    {
        // The inner block releases the record before the drawing is written further down, so it is
        // no longer open for writing then.
        OdDbObjectPtr record = active(db.get()).openObject(OdDb::kForWrite);
        auto* viewport = OdDbViewportTableRecord::cast(record.get());
        viewport->setCircleSides(4000);
        // 0 and 20001 lie just outside the range of 1 to 20000. A refused call must leave the 4000
        // set before.
        CHECK_THROWS_AS(viewport->setCircleSides(0), OdError);
        CHECK_THROWS_AS(viewport->setCircleSides(20001), OdError);
        CHECK(viewport->circleSides() == 4000);
    }
    OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
    auto dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    CHECK_FALSE(dimension->isConstraintDynamic());
    dimension->setConstraintDynamic(true);
    CHECK(dimension->isConstraintDynamic());
    const OdDbObjectId dimensionId = OdDbBlockTableRecord::cast(model.get())->appendEntity(dimension.get());
    // An object id belongs to one open database. The handle is what the file keeps, so the
    // dimension is looked up by it in the drawing read back.
    const OdDbHandle handle = dimensionId.getHandle();
    // Both objects are let go before writing, as the model space and the dimension were still held
    // open for writing.
    model.release();
    dimension.release();
    // The group code names the type of the value: 90 carries a 32-bit integer and 280 a 16-bit
    // one, which is why the checks below read them with getInt32() and getInt16().
    db->setSysVar(OdString("CETRANSPARENCY"), OdResBuf::newRb(90, OdInt32(0x0200007F)));
    db->setSysVar(OdString("HPTRANSPARENCY"), OdResBuf::newRb(90, OdInt32(0x01000000)));
    db->setSysVar(OdString("PDFFRAME"), OdResBuf::newRb(280, OdInt16(2)));

    OdDbDatabasePtr back = roundTrip(db.get(), "set.dxf");
    REQUIRE(back);
    CHECK(sides(back.get()) == 4000);
    CHECK(back->getSysVar(OdString("CETRANSPARENCY"))->getInt32() == 0x0200007F);
    CHECK(back->getSysVar(OdString("HPTRANSPARENCY"))->getInt32() == 0x01000000);
    CHECK(back->getSysVar(OdString("PDFFRAME"))->getInt16() == 2);
    const OdDbObjectId readBack = back->getOdDbObjectId(handle);
    OdDbObjectPtr object = readBack.openObject(OdDb::kForRead);
    // The cast gives null if the handle leads to an object of another class, so REQUIRE also
    // checks that the dimension came back as one.
    const OdDbDimension* kept = OdDbDimension::cast(object.get());
    REQUIRE(kept);
    CHECK(kept->isConstraintDynamic());
}
