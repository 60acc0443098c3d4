/*
 * Drives a drawing's symbol tables through adds, renames, erasures, undo and a trip through a DXF
 * file, and checks which record a name then finds. SymDrawing supplies a drawing read back from a
 * file, symOpen() opens a table or record by its id, and symAddLayer() goes through the table's
 * add(), which refuses a name in use. Renames and erasures are made on the record while lookups
 * ask the table, so the table's answers have to follow changes it was not called for. Names are
 * compared without regard to letter case, and among records sharing a name the first one not
 * erased is found.
 */
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include "OdTestUndoMemory.h"
#include "OdaKit.h"
#include <QTemporaryDir>
#include <algorithm>
#include <doctest/doctest.h>

namespace {
// A new drawing with its tables and standard records, read back from a file.
struct SymDrawing
{
    // The order of the members matters: `db` is destroyed first, then the services that read it,
    // then the folder.
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    SymDrawing()
    {
        const QString path = dir.filePath(QStringLiteral("new.dxf"));
        // The new drawing is a temporary and gone after this statement, so `db` is built from the
        // file alone.
        services.createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        db = services.readFile(OdString(path));
    }
};

// Opens for writing unless told otherwise. An erased object needs `erased` set to true, and
// REQUIRE ends the test when the id does not open. Callers mostly use the result as a temporary,
// so the object is let go at the end of the statement and the next one can open it again.
template <class T>
OdSmartPtr<T> symOpen(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite, bool erased = false)
{
    OdDbObjectPtr object;
    REQUIRE(id.openObject(object, mode, erased) == eOk);
    return OdSmartPtr<T>(T::cast(object.get()));
}

// Lets the OdError of add() through when the name is taken, which a test below relies on.
OdDbObjectId symAddLayer(OdDbDatabase* db, const QString& name)
{
    auto record = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    record->setName(OdString(name));
    return symOpen<OdDbSymbolTable>(db->getLayerTableId())->add(record.get());
}
} // namespace

TEST_CASE("a table finds its records by name through adds, renames, erasures and undo")
{
    SymDrawing drawing;
    OdDbDatabase* db = drawing.db.get();
    REQUIRE(!db->getLayerTableId().isNull());
    OdSmartPtr<OdTestUndoMemory> controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    // Set before the first undo record starts, so that the changes below are there for undo() to
    // take back.
    db->setUndoController(controller.get());
    // Opens the table anew at each call, so no lookup keeps it open while the records are changed.
    const auto layers = [&] { return symOpen<OdDbSymbolTable>(db->getLayerTableId(), OdDb::kForRead); };

    // Three undo records follow: the first adds Walls, the second renames it and adds another
    // layer, the third erases that layer. Each undo() below takes back one whole record.
    db->startUndoRecord();
    const OdDbObjectId walls = symAddLayer(db, QStringLiteral("Walls"));
    CHECK(layers()->getAt(OdString("WALLS")) == walls);
    CHECK(layers()->getAt(OdString("0")) != walls);
    CHECK(layers()->getAt(OdString("Wall")).isNull());
    // A name in use, whatever its letter case, is refused.
    CHECK_THROWS_AS(symAddLayer(db, QStringLiteral("wALLS")), OdError);

    db->startUndoRecord();
    // The rename goes through the record alone; the table must drop the old name and learn the new
    // one all the same.
    symOpen<OdDbLayerTableRecord>(walls)->setName(OdString("Partitions"));
    CHECK(layers()->getAt(OdString("walls")).isNull());
    CHECK(layers()->getAt(OdString("partitions")) == walls);
    // The free name can be taken again.
    const OdDbObjectId second = symAddLayer(db, QStringLiteral("WALLS"));
    CHECK(layers()->getAt(OdString("Walls")) == second);

    db->startUndoRecord();
    symOpen<OdDbLayerTableRecord>(second)->erase(true);
    CHECK(layers()->getAt(OdString("Walls")).isNull());

    // Undo brings the erased record back, then the first one's name (read
    // back as its fields), then takes the second one out.
    REQUIRE(db->undo());
    CHECK(layers()->getAt(OdString("Walls")) == second);
    // The rename and the second add share an undo record, so one call reverses both, and the
    // redo() below brings both back.
    REQUIRE(db->undo());
    CHECK(layers()->getAt(OdString("Partitions")).isNull());
    CHECK(layers()->getAt(OdString("walls")) == walls);
    REQUIRE(db->redo());
    CHECK(layers()->getAt(OdString("Partitions")) == walls);
    CHECK(layers()->getAt(OdString("Walls")) == second);

    // Blocks are renamed the same way.
    auto block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->setName(OdString("Door"));
    const OdDbObjectId door = symOpen<OdDbSymbolTable>(db->getBlockTableId())->add(block.get());
    symOpen<OdDbBlockTableRecord>(door)->setName(OdString("Gate"));
    const auto blocks = symOpen<OdDbSymbolTable>(db->getBlockTableId(), OdDb::kForRead);
    CHECK(blocks->getAt(OdString("GATE")) == door);
    CHECK(blocks->getAt(OdString("door")).isNull());
    CHECK(blocks->getAt(OdDbBlockTableRecord::modelSpaceName()) == db->getModelSpaceId());
}

TEST_CASE("a name asked for again and again is answered anew after a rename, an add, an erasure and undo")
{
    // The same name, spelt alike each time (as entities ask for their
    // layers), between changes of the table, of another table and of
    // another drawing's table.
    SymDrawing drawing, other;
    OdDbDatabase* db = drawing.db.get();
    OdSmartPtr<OdTestUndoMemory> controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    // Takes the drawing as an argument, so the same name can be put to two drawings in turn.
    const auto layers = [](OdDbDatabase* in) {
        return symOpen<OdDbSymbolTable>(in->getLayerTableId(), OdDb::kForRead);
    };
    const auto linetypes = [&] { return symOpen<OdDbSymbolTable>(db->getLinetypeTableId(), OdDb::kForRead); };
    // One string serves for all the lookups, so an answer remembered for this spelling would be
    // used again if it had gone stale.
    const OdString name("Walls");

    db->startUndoRecord();
    const OdDbObjectId walls = symAddLayer(db, name);
    CHECK(layers(db)->getAt(name) == walls);
    CHECK(layers(db)->getAt(name) == walls);
    // The other drawing never got this layer, so an answer carried over from the first drawing
    // would show here.
    CHECK(layers(other.db.get())->getAt(name).isNull());
    // A lookup in another table of the same drawing comes between two equal questions; the layer
    // must still be found after it.
    CHECK(!linetypes()->getAt(OdString("Continuous")).isNull());
    CHECK(layers(db)->getAt(name) == walls);
    // Both drawings have a layer 0, but the ids belong to different drawings and so differ.
    CHECK(layers(db)->getAt(OdString("0")) != layers(other.db.get())->getAt(OdString("0")));

    symOpen<OdDbLayerTableRecord>(walls)->setName(OdString("Partitions"));
    CHECK(layers(db)->getAt(name).isNull());
    const OdDbObjectId second = symAddLayer(db, name);
    CHECK(layers(db)->getAt(name) == second);
    db->startUndoRecord();
    symOpen<OdDbLayerTableRecord>(second)->erase(true);
    CHECK(layers(db)->getAt(name).isNull());
    REQUIRE(db->undo());
    CHECK(layers(db)->getAt(name) == second);
    // This undo record holds the add of the first layer, its rename and the second add, so no
    // layer named Walls is left under either id.
    REQUIRE(db->undo());
    CHECK(layers(db)->getAt(name).isNull());
    // `controller` is declared after the drawing and let go before it, so the drawing is parted
    // from it here.
    db->setUndoController(nullptr);
}

TEST_CASE("a name a file gave twice finds the first record that is not erased, and a gone table is not found")
{
    SymDrawing drawing;
    OdDbDatabase* db = drawing.db.get();
    const OdDbObjectId first = symAddLayer(db, QStringLiteral("Twice"));
    // As the reader lists a record it added: no check of the name.
    auto record = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    record->setName(OdString("TWICE"));
    // The record gets the layer table as its owner, but the table lists it only through
    // appendLoaded(). add() would have refused TWICE, since Twice is in use.
    const OdDbObjectId later = db->addOdDbObject(record.get(), db->getLayerTableId());
    symOpen<OdDbSymbolTable>(db->getLayerTableId())->appendLoaded(later);
    const auto layers = [&] { return symOpen<OdDbSymbolTable>(db->getLayerTableId(), OdDb::kForRead); };
    CHECK(layers()->getAt(OdString("twice")) == first);
    symOpen<OdDbLayerTableRecord>(first)->erase(true);
    CHECK(layers()->getAt(OdString("twice")) == later);
    // Opened with `erased` set, as the record is erased at this point. Once restored it is found
    // again ahead of the later one: the place in the table decides, not the time of the change.
    symOpen<OdDbLayerTableRecord>(first, OdDb::kForWrite, true)->erase(false);
    CHECK(layers()->getAt(OdString("twice")) == first);

    // The tables themselves: an erased table is no longer the layer table.
    const OdDbObjectId table = db->getLayerTableId();
    symOpen<OdDbSymbolTable>(table)->erase(true);
    CHECK(db->getLayerTableId().isNull());
    // `table` keeps the id, because getLayerTableId() gives a null id while the table is erased.
    symOpen<OdDbSymbolTable>(table, OdDb::kForWrite, true)->erase(false);
    CHECK(db->getLayerTableId() == table);
    CHECK(db->getSymbolTableId(OdString("layer")) == table);
}

TEST_CASE("names are equal as QString's case-insensitive compare says, and equal names hash alike")
{
    struct Case
    {
        QString a, b;
    };
    const Case cases[] = {
        {QStringLiteral("Layer_1"), QStringLiteral("LAYER_1")},
        {QStringLiteral("\u00c4rger"), QStringLiteral("\u00e4RGER")},          // Latin-1 letters
        {QStringLiteral("Stra\u00dfe"), QStringLiteral("STRASSE")},           // no full folding
        {QStringLiteral("\u03a3\u0399\u0393\u039c\u0391"), QStringLiteral("\u03c3\u03b9\u03b3\u03bc\u03b1")},
        {QString::fromUcs4(U"\U00010400x"), QString::fromUcs4(U"\U00010428X")}, // outside the BMP
        {QStringLiteral("a"), QStringLiteral("ab")},
        {QString(), QStringLiteral("")},
    };
    SymDrawing drawing;
    OdDbDatabase* db = drawing.db.get();
    for (const Case& c : cases) {
        CAPTURE(c.a);
        CAPTURE(c.b);
        // QString itself supplies the expected answer, so the cases need no column for it.
        const bool equal = c.a.compare(c.b, Qt::CaseInsensitive) == 0;
        CHECK(odSymbolNamesEqual(c.a, c.b) == equal);
        // Only equal names must share a hash; different names may collide, so nothing is asked of
        // them.
        if (equal)
            CHECK(odSymbolNameHash(c.a) == odSymbolNameHash(c.b));
        // An empty name is only compared and hashed, not given to a layer.
        if (c.a.isEmpty())
            continue;
        // The layers of earlier rounds stay in the table, so the first names must all differ or
        // add() would refuse one.
        const OdDbObjectId id = symAddLayer(db, c.a);
        const OdDbObjectId found = symOpen<OdDbSymbolTable>(db->getLayerTableId(), OdDb::kForRead)->getAt(OdString(c.b));
        // The lookup must agree with the comparison: "ab" must not find the layer "a".
        CHECK((found == id) == equal);
    }
}

TEST_CASE("viewport configurations: records sharing a name, the active one first, settings copied and kept in a file")
{
    SymDrawing drawing;
    OdDbDatabase* db = drawing.db.get();
    const auto vports = [&](OdDb::OpenMode mode = OdDb::kForWrite) {
        return symOpen<OdDbSymbolTable>(db->getViewportTableId(), mode);
    };
    const OdDbObjectId first = vports(OdDb::kForRead)->getAt(OdString("*Active"));
    REQUIRE_FALSE(first.isNull());
    // The height also goes into the centre, so a record made with 9 has its centre at (9, -9) and
    // can be told from one made with 7.
    const auto makeRecord = [](const char* name, double height) {
        auto record = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
        record->setName(OdString(name));
        record->setHeight(height);
        record->setCenterPoint(OdGePoint2d(height, -height));
        record->setLowerLeftCorner(OdGePoint2d(0.5, 0));
        record->setRenderMode(3);
        record->setCircleSides(500);
        return record;
    };
    // A configuration's records share its name; add keeps refusing it.
    CHECK_THROWS_AS(vports()->add(makeRecord("*ACTIVE", 1.0).get()), OdError);
    // Placed after the record that already has the name, so the next lookup still finds `first`.
    const OdDbObjectId second = vports()->addSharingName(makeRecord("*Active", 7.0).get());
    CHECK(vports(OdDb::kForRead)->getAt(OdString("*active")) == first);
    // Sharing a name does not extend to having none: an empty name is refused here too.
    CHECK_THROWS_AS(vports()->addSharingName(makeRecord("", 1.0).get()), OdError);

    // The record moved to the front of its name is the one found by it.
    const OdDbObjectId named = vports()->add(makeRecord("Two", 9.0).get());
    CHECK(vports()->moveToFrontOfName(second));
    CHECK(vports(OdDb::kForRead)->getAt(OdString("*Active")) == second);
    CHECK(vports()->moveToFrontOfName(named)); // alone under its name
    // The id of something that is not a record of this table gives false, not an error.
    CHECK_FALSE(vports()->moveToFrontOfName(db->getLayerTableId()));
    const OdArray<OdDbObjectId> order = vports(OdDb::kForRead)->recordIds();
    // Compares positions: if `second` were missing, find() would return the end and the check
    // would fail.
    CHECK(std::find(order.begin(), order.end(), second) < std::find(order.begin(), order.end(), first));

    // Settings copied; name and flags stay.
    auto target = symOpen<OdDbViewportTableRecord>(first);
    // The source is named Two, so the name check below would show a copy that took too much.
    target->copySettingsFrom(*symOpen<OdDbViewportTableRecord>(named, OdDb::kForRead));
    CHECK(target->getName() == OdString("*Active"));
    CHECK(target->height() == 9.0);
    CHECK(target->centerPoint() == OdGePoint2d(9.0, -9.0));
    CHECK(target->lowerLeftCorner() == OdGePoint2d(0.5, 0));
    CHECK(target->renderMode() == 3);
    CHECK(target->circleSides() == 500);
    // The record is let go before the table is changed and the drawing written.
    target.release();

    vports()->setViewportCopies({{named, first}});
    CHECK(vports(OdDb::kForRead)->viewportCopies() == OdDbSymbolTable::ViewportCopies{{named, first}});

    // Written and read back, the active record is still the first of its name.
    const QString path = drawing.dir.filePath(QStringLiteral("configured.dxf"));
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    const OdDbDatabasePtr again = drawing.services.readFile(OdString(path));
    const OdDbObjectId active = symOpen<OdDbSymbolTable>(again->getViewportTableId(), OdDb::kForRead)
                                    ->getAt(OdString("*Active"));
    // Height 7 belongs to `second`, which was moved to the front; `first` has 9 since the copy, so
    // the number tells which record came first out of the file.
    CHECK(symOpen<OdDbViewportTableRecord>(active, OdDb::kForRead)->height() == 7.0);
}
