// The C interface's names of tables and dictionaries, their entries and
// walks.
#include "KrCApiTestSupport.h"
#include "KrHvtTableUtils.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbGroup.h"
#include "KrHvtCache.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krTableUtilsCases {

// Builds a layer record, names it and files it in the layer table, returning the id that add gives
// it. The name is set first because a symbol table files its records by name. The table is open
// for writing only until the function returns, when the smart pointer lets it go, so callers can
// walk or search the table straight away.
OdDbObjectId addLayer(OdDbDatabase* database, const char* name)
{
    OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    layer->setName(OdString(name));
    OdDbObjectPtr table = database->getLayerTableId().openObject(OdDb::kForWrite);
    return static_cast<OdDbSymbolTable*>(table.get())->add(layer.get());
}

} // namespace krTableUtilsCases

TEST_CASE("table names are found whatever their letter case; the two names of the UCS table give one table")
{
    ApiDrawing drawing;
    CHvtTableUtils& utils = drawing.api.GetTableUtils();
    const struct
    {
        const char* name;
        // A null id here marks a name that must be refused.
        OdDbObjectId expected;
    } cases[] = {
        {"layer", drawing.database->getLayerTableId()}, {"Layer", drawing.database->getLayerTableId()},
        {"LAYER", drawing.database->getLayerTableId()}, {"CCS", drawing.database->getUCSTableId()},
        {"ucs", drawing.database->getUCSTableId()},     {"BLOCK", drawing.database->getBlockTableId()},
        {"NOTABLE", OdDbObjectId()},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        OdDbObjectId id;
        // The expected status follows from the expected id: "ucs" has a table, so 5100, while
        // "NOTABLE" has a null id, so -5001. Since id is declared anew in each pass, a result left
        // from the name before cannot satisfy the next check.
        CHECK(utils.GetTableId(QString::fromLatin1(c.name), id) == (c.expected.isNull() ? -5001 : 5100));
        CHECK(id == c.expected);
    }
    // Detached: no names.
    drawing.api.SetDocument(nullptr);
    OdDbObjectId id;
    // The same name gave 5100 in the loop above; the utils reference was taken before the document
    // was detached, so it must notice the change.
    CHECK(utils.GetTableId(QStringLiteral("LAYER"), id) == -5001);
}

TEST_CASE("walks: the block table's never yields a layout's block, two tables keep their own positions")
{
    using namespace krTableUtilsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    CHvtTableUtils& utils = drawing.api.GetTableUtils();
    {
        // The braces let go of the record and the write-opened table before the walk below starts
        // reading them.
        OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString("DOOR"));
        OdDbObjectPtr table = db->getBlockTableId().openObject(OdDb::kForWrite);
        static_cast<OdDbSymbolTable*>(table.get())->add(block.get());
    }
    std::vector<OdString> blocks;
    // Passing true starts the walk at the first entry, false goes on from the last one, and a null
    // id ends it.
    for (OdDbObjectId id = utils.TableNext(db->getBlockTableId(), true); !id.isNull();
         id = utils.TableNext(db->getBlockTableId(), false)) {
        OdDbObjectPtr object = id.openObject();
        blocks.push_back(static_cast<OdDbSymbolTableRecord*>(object.get())->getName());
        // Stops the test at the tenth name, so a walk that never reaches its end cannot loop
        // forever.
        REQUIRE(blocks.size() < 10);
    }
    CHECK(blocks == std::vector<OdString>{OdString("DOOR")});

    const OdDbObjectId a = addLayer(db, "A");
    const OdDbObjectId b = addLayer(db, "B");
    const OdDbObjectId layers = db->getLayerTableId();
    // Taken after both layers were added, so the walk has three entries to give: the drawing's own
    // first layer, then A and B.
    const OdDbObjectId zero = utils.TableNext(layers, true);
    CHECK(utils.TableNext(db->getBlockTableId(), true).isNull() == false);
    CHECK(utils.TableNext(layers, false) != zero); // the block walk moved nothing here
    OdDbObjectId found;
    // After a search with true as its last argument, the walk is expected to go on from the entry
    // found: A is found, the next step gives B, and the one after gives null.
    REQUIRE(utils.Search(layers, QStringLiteral("A"), found, true) == 5100);
    CHECK(found == a);
    CHECK(utils.TableNext(layers, false) == b);
    CHECK(utils.TableNext(layers, false).isNull());
    CHECK(utils.TableNext(layers, true) == zero); // rewound after the end
    CHECK(utils.Search(layers, QStringLiteral("NONE"), found, false) == -5001);
}

TEST_CASE("dictionary entries: added once per key, renamed only onto a free key, removed by key; APPDATA made on first use")
{
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    CHvtTableUtils& utils = drawing.api.GetTableUtils();
    {
        // The drawing must start without APPDATA, or the call below would find the dictionary and
        // not have to make it. The braces close the named objects dictionary before that call adds
        // to it.
        OdDbObjectPtr named = db->getNamedObjectsDictionaryId().openObject();
        REQUIRE_FALSE(static_cast<OdDbDictionary*>(named.get())->has(OdString("APPDATA")));
    }
    OdDbObjectId appdata;
    REQUIRE(utils.GetTableId(QStringLiteral("appdata"), appdata) == 5100);
    {
        OdDbObjectPtr named = db->getNamedObjectsDictionaryId().openObject();
        CHECK(static_cast<OdDbDictionary*>(named.get())->getAt(OdString("APPDATA")) == appdata);
    }
    OdDbObjectId second;
    REQUIRE(utils.GetTableId(QStringLiteral("APPDATA"), second) == 5100);
    // A second request finds the dictionary made by the first and does not make another.
    CHECK(second == appdata);

    OdDbObjectId first, other;
    // K1 is made before K0 on purpose: order of creation and order of keys then differ, which the
    // walk further down depends on.
    REQUIRE(utils.CreateEntry(appdata, QStringLiteral("LAYOUT"), QStringLiteral("K1"), first) == 5100);
    REQUIRE(utils.CreateEntry(appdata, QStringLiteral("LAYOUT"), QStringLiteral("K0"), other) == 5100);
    CHECK(utils.CreateEntry(appdata, QStringLiteral("NOKIND"), QStringLiteral("K2"), other) == -5001);
    CHECK(utils.AddEntry(appdata, QStringLiteral("k1"), other) == -5001); // the key is taken
    CHECK(utils.RenameEntry(appdata, QStringLiteral("K1"), QStringLiteral("K0")) == -5001);
    CHECK(utils.RenameEntry(appdata, QStringLiteral("NONE"), QStringLiteral("K9")) == -5001);
    // Works only if the two refused renames above left K1 in place.
    REQUIRE(utils.RenameEntry(appdata, QStringLiteral("K1"), QStringLiteral("K9")) == 5100);
    OdDbObjectId found;
    CHECK(utils.Search(appdata, QStringLiteral("K9"), found, false) == 5100);
    // Renaming changes the key alone; the object keeps its id.
    CHECK(found == first);

    // The walk goes by key: K0, then K9.
    CHECK(utils.DictNext(appdata, true) != first);
    CHECK(utils.DictNext(appdata, false) == first);
    CHECK(utils.DictNext(appdata, false).isNull());

    OdDbObjectId removed;
    REQUIRE(utils.RemoveEntry(appdata, QStringLiteral("K9"), removed) == 5100);
    // The caller gets back the id of the entry taken out, here the object made as K1 and renamed
    // to K9.
    CHECK(removed == first);
    CHECK(utils.RemoveEntry(appdata, QStringLiteral("K9"), removed) == -5001);
    // A symbol table is no dictionary, so its id is refused even though a layer "0" exists in it.
    CHECK(utils.RenameEntry(db->getLayerTableId(), QStringLiteral("0"), QStringLiteral("1")) == -5001);
    OdDbObjectId named;
    CHECK(utils.GetNamedObjectsDictionaryId(named) == 5100);
    CHECK(named == db->getNamedObjectsDictionaryId());
}

TEST_CASE("GROUP and APPDATA entries are a group and an Xrecord; a list applied to the Xrecord is its data")
{
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    CHvtTableUtils& utils = drawing.api.GetTableUtils();
    OdDbObjectId groups, appdata, group, record;
    REQUIRE(utils.GetTableId(QStringLiteral("GROUP"), groups) == 5100);
    REQUIRE(utils.GetTableId(QStringLiteral("APPDATA"), appdata) == 5100);
    REQUIRE(utils.CreateEntry(groups, QStringLiteral("GROUP"), QStringLiteral("DOORS"), group) == 5100);
    REQUIRE(utils.CreateEntry(appdata, QStringLiteral("APPDATA"), QStringLiteral("SETTINGS"), record) == 5100);
    // The type names go exactly, in upper case.
    OdDbObjectId other;
    CHECK(utils.CreateEntry(groups, QStringLiteral("group"), QStringLiteral("X"), other) == -5001);
    {
        OdDbObjectPtr made = group.openObject();
        auto* g = dynamic_cast<OdDbGroup*>(made.get());
        REQUIRE(g);
        CHECK(g->numEntities() == 0);
        CHECK(g->isSelectable());
        // Also shows that the id GetTableId gave for "GROUP" is the database's own group
        // dictionary.
        CHECK(g->ownerId() == db->getGroupDictionaryId());
    }
    OdDbObjectId found;
    CHECK(utils.Search(groups, QStringLiteral("DOORS"), found, false) == 5100);
    CHECK(found == group);

    // The list as a new APPDATA entry gets it: its marker in front.
    hvt_resbufW* list = KrAPIBuildList(100, L"AcDbXrecord", 1, L"note", 40, 2.5, 70, 7, 0);
    REQUIRE(list);
    OdDbObjectPtr object = record.openObject(OdDb::kForWrite);
    REQUIRE(KrApplyResBufToObject(list, object, false) == 5100);
    // The list is freed before the record is read back, so the checks below hold only if the
    // Xrecord kept its own copy of the values.
    KrAPIReleaseW(list);
    OdDbObjectPtr read = record.openObject();
    auto* xrecord = dynamic_cast<OdDbXrecord*>(read.get());
    REQUIRE(xrecord);
    CHECK(xrecord->ownerId() == appdata);
    OdResBufPtr data = xrecord->rbChain();
    std::vector<int> codes;
    // The raw pointers stay valid because data holds the head of the chain and each item holds the
    // next.
    for (const OdResBuf* rb = data.get(); rb; rb = rb->next().get())
        codes.push_back(rb->restype());
    // Four pairs went in, 100, 1, 40 and 70; the leading 100 marker is not stored as data, so
    // three codes remain, in their order.
    CHECK(codes == std::vector<int>{1, 40, 70});
    CHECK(data->getString() == "note");
    CHECK(data->next()->getDouble() == 2.5);
    CHECK(data->next()->next()->getInt16() == 7);
}
