// Walking and searching the drawing's symbol tables through the C
// interface: each record's data in its table's layout.
#include "KrCApiTestSupport.h"
#include "KrAPIRecords.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdDbDictionary.h"
#include "OdDbGroup.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krTableOpsCases {

// Adds a record to its symbol table and gives the new id. The cast is unchecked, so the id must be
// a symbol table's; the table is let go on return, and the interface can then open it itself.
OdDbObjectId addRecord(OdDbDatabase*, const OdDbObjectId& table, OdDbSymbolTableRecord* record)
{
    OdDbObjectPtr object = table.openObject(OdDb::kForWrite);
    return static_cast<OdDbSymbolTable*>(object.get())->add(record);
}

// Gives the first entry with the code, or null. The pointer leads into the caller's chain and is
// good only until that chain is released; callers that use it directly count on the code being
// there.
const hvt_resbufW* find(const hvt_resbufW* chain, int code)
{
    for (; chain; chain = chain->rbnext)
        if (chain->restype == code)
            return chain;
    return nullptr;
}

// Keeps order and repeats, so one comparison checks a record's whole layout, for example the three
// 49 entries of a line type with three dashes.
std::vector<int> codesOf(const hvt_resbufW* chain)
{
    std::vector<int> codes;
    for (; chain; chain = chain->rbnext)
        codes.push_back(chain->restype);
    return codes;
}

// A missing code gives "(none)", so a comparison fails with a readable text and no null pointer is
// followed. It suits only codes whose value is a string.
QString textOf(const hvt_resbufW* chain, int code)
{
    const hvt_resbufW* r = find(chain, code);
    return r ? QString::fromWCharArray(r->resval.rstring) : QStringLiteral("(none)");
}

// Owns a chain the interface handed out and releases it at the end of the scope, also when a
// REQUIRE leaves the test early. A chain must have just one such owner, since each releases what
// it holds.
struct Data
{
    explicit Data(hvt_resbufW* c) : chain(c) {}
    ~Data() { KrAPIReleaseW(chain); }
    hvt_resbufW* chain;
};

} // namespace krTableOpsCases

TEST_CASE("a record's data comes in its table's layout: layers, line types, blocks")
{
    using namespace krTableOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();

    OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    layer->setName(OdString("WALLS"));
    // The three states end up in two groups: frozen (1) and locked (4) add up to 5 in group 70,
    // while off turns colour 1 into -1 in group 62.
    layer->setIsOff(true);
    layer->setIsFrozen(true);
    layer->setIsLocked(true);
    layer->setColor(OdCmEntityColor::byACI(1));
    addRecord(db, db->getLayerTableId(), layer.get());

    OdSmartPtr<OdDbLinetypeTableRecord> dashed = OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    dashed->setName(OdString("DASH3"));
    dashed->setComments(OdString("three"));
    OdArray<OdDbLinetypeTableRecord::Dash> dashes;
    // A dash, a gap and a dot: the negative sign marks the gap, and the pattern length below is
    // the sum without signs, 0.5 + 0.25 + 0 = 0.75.
    for (double length : {0.5, -0.25, 0.0}) {
        OdDbLinetypeTableRecord::Dash dash;
        dash.length = length;
        dashes.append(dash);
    }
    dashed->setDashes(dashes);
    dashed->setPatternLength(0.75);
    addRecord(db, db->getLinetypeTableId(), dashed.get());

    OdSmartPtr<OdDbBlockTableRecord> empty = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    empty->setName(OdString("EMPTY"));
    addRecord(db, db->getBlockTableId(), empty.get());
    OdSmartPtr<OdDbBlockTableRecord> door = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    door->setName(OdString("DOOR"));
    const OdDbObjectId doorId = addRecord(db, db->getBlockTableId(), door.get());
    OdDbObjectId line;
    {
        // The block needs an entity so that its data has something to name in group -2. The scope
        // closes the block again before the searches.
        OdDbObjectPtr block = doorId.openObject(OdDb::kForWrite);
        line = OdDbBlockTableRecord::cast(block.get())->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
    }

    {
        // Table and entry are asked for in lower case, yet the data below gives the table's name
        // in capitals and the layer's name as it was stored.
        Data data(drawing.api.TblSearch(L"layer", L"walls", 0));
        REQUIRE(data.chain);
        CHECK(codesOf(data.chain) == std::vector<int>{0, 2, 70, 62, 6});
        CHECK(textOf(data.chain, 0) == QStringLiteral("LAYER"));
        CHECK(textOf(data.chain, 2) == QStringLiteral("WALLS"));
        CHECK(find(data.chain, 70)->resval.rint == 5); // frozen and locked
        CHECK(find(data.chain, 62)->resval.rint == -1); // off: negated
        CHECK(textOf(data.chain, 6) == QStringLiteral("Continuous"));
    }
    {
        Data data(drawing.api.TblSearch(L"LTYPE", L"DASH3", 0));
        REQUIRE(data.chain);
        CHECK(codesOf(data.chain) == std::vector<int>{0, 2, 70, 3, 72, 73, 40, 49, 49, 49});
        CHECK(textOf(data.chain, 3) == QStringLiteral("three"));
        CHECK(find(data.chain, 72)->resval.rint == 65);
        // Group 73 is the number of 49 entries that follow, here one for each of the three dashes.
        CHECK(find(data.chain, 73)->resval.rint == 3);
        std::vector<double> lengths;
        // Going from the first 49 to the end of the chain gathers just the dash lengths, because
        // the layout checked above has nothing after them.
        for (const hvt_resbufW* r = find(data.chain, 49); r; r = r->rbnext)
            lengths.push_back(r->resval.rreal);
        CHECK(lengths == std::vector<double>{0.5, -0.25, 0.0});
    }
    {
        Data data(drawing.api.TblSearch(L"BLOCK", L"DOOR", 0));
        REQUIRE(data.chain);
        CHECK(codesOf(data.chain) == std::vector<int>{0, 2, 70, 10, -2});
        hvt_name first;
        REQUIRE(CKrAPI::GetADSName(first, line) == 5100);
        CHECK(find(data.chain, -2)->resval.rlname[1] == first[1]);
    }
    // The narrow twin gives the same record.
    hvt_resbufA* narrow = drawing.api.TblSearchA("Layer", "WALLS", 0);
    REQUIRE(narrow);
    const int narrowType = narrow->restype;
    CHECK(narrowType == 0);
    // A narrow chain goes back through its own release call; Data holds wide chains only.
    drawing.api.ReleaseResBufChainA(narrow);
    // Unknown tables and entries, and no drawing: nothing.
    CHECK(drawing.api.TblSearch(L"NOTABLE", L"WALLS", 0) == nullptr);
    CHECK(drawing.api.TblSearch(L"LAYER", L"NOLAYER", 0) == nullptr);
    hvt_name name{0, 0};
    CHECK(drawing.api.TblObjName(L"LAYER", L"NOLAYER", name) == -5001);
    // This comes last, since the interface has no drawing to work on afterwards.
    drawing.api.SetDocument(nullptr);
    CHECK(drawing.api.TblNext(L"LAYER", 1) == nullptr);
}

TEST_CASE("the table walk: no layout block, the end, rewinding, a positioning search, entity names")
{
    using namespace krTableOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // Both tables get the same names, so the walks below must keep to the table they were asked
    // for.
    for (const char* name : {"A", "B"}) {
        OdSmartPtr<OdDbBlockTableRecord> block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString(name));
        addRecord(db, db->getBlockTableId(), block.get());
        OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        layer->setName(OdString(name));
        addRecord(db, db->getLayerTableId(), layer.get());
    }
    QStringList blocks;
    // A last argument of 1 starts from the first entry and 0 goes on from the previous call. Each
    // step hands over a chain of its own, released once its name has been copied out.
    for (hvt_resbufW* data = drawing.api.TblNext(L"BLOCK", 1); data; data = drawing.api.TblNext(L"BLOCK", 0)) {
        blocks << textOf(data, 2);
        KrAPIReleaseW(data);
        // A walk that never came to its end would fail here and not hang the test run.
        REQUIRE(blocks.size() < 10);
    }
    CHECK(blocks == QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    CHECK(drawing.api.TblNext(L"BLOCK", 0) == nullptr); // still at the end
    {
        // A finished walk stays finished until it is rewound with 1; after that it gives the first
        // block again.
        Data again(drawing.api.TblNext(L"BLOCK", 1));
        CHECK(textOf(again.chain, 2) == QStringLiteral("A"));
    }
    // A positioning search: the walk goes on after the found layer.
    {
        Data found(drawing.api.TblSearch(L"LAYER", L"A", 1));
        REQUIRE(found.chain);
        // The 0 is essential here, since a 1 would rewind the walk and lose the place the search
        // had set.
        Data next(drawing.api.TblNext(L"LAYER", 0));
        CHECK(textOf(next.chain, 2) == QStringLiteral("B"));
    }
    // A layer's entity name is its record's.
    hvt_name name{0, 0};
    // The layer is stored as "B" and found as "b"; the id behind the name is then compared with
    // the table's own lookup.
    REQUIRE(drawing.api.TblObjName(L"LAYER", L"b", name) == 5100);
    OdDbObjectId id;
    REQUIRE(CKrAPI::GetObjectId(id, name, db) == 5100);
    {
        OdDbObjectPtr table = db->getLayerTableId().openObject();
        CHECK(id == static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("B")));
    }
}

TEST_CASE("table entries changed by name: made current, renamed, their data applied")
{
    using namespace krTableOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    layer->setName(OdString("WALLS"));
    // The id is kept because it follows the record through the rename below, when the old name no
    // longer finds it.
    const OdDbObjectId walls = addRecord(db, db->getLayerTableId(), layer.get());

    CHECK(drawing.api.TblSetCurrent(L"layer", L"WALLS") == 5100);
    CHECK(db->getCLAYER() == walls);
    CHECK(drawing.api.TblSetCurrent(L"LAYER", L"NOLAYER") == -5001);
    // This block exists in the drawing, so the refusal concerns the table, which has no current
    // entry to set, and not a missing name.
    CHECK(drawing.api.TblSetCurrent(L"BLOCK", L"*Model_Space") == -5001);

    // Renaming: refused for the registered applications by their exact
    // name only.
    const struct
    {
        const wchar_t* table;
        const wchar_t* from;
        const wchar_t* to;
        // The first row really renames the layer, so everything after the loop has to look for
        // DOORS; the other rows are refused.
        int result;
    } renames[] = {
        {L"LAYER", L"WALLS", L"DOORS", 5100},
        {L"LAYER", L"NOLAYER", L"X", -5001},
        {L"APPID", L"ACAD", L"OTHER", -5001},
        {L"VPORT", L"*ACTIVE", L"OTHER", -5001},
    };
    for (const auto& r : renames) {
        CAPTURE(QString::fromWCharArray(r.table));
        CHECK(drawing.api.TblRename(r.table, r.from, r.to) == r.result);
    }
    {
        // The same id now carries the new name, so the record was renamed in place and not
        // replaced.
        OdDbObjectPtr object = walls.openObject();
        CHECK(QString(static_cast<OdDbSymbolTableRecord*>(object.get())->getName()) == QStringLiteral("DOORS"));
    }

    // Applying a record's data: the colour changes; a refused list is a
    // failure and changes nothing.
    Data data(drawing.api.TblSearch(L"LAYER", L"DOORS", 0));
    REQUIRE(data.chain);
    // The lookup gives a read-only view, but the chain belongs to this test and may be edited in
    // place before it is applied.
    hvt_resbufW* colour = const_cast<hvt_resbufW*>(find(data.chain, 62));
    REQUIRE(colour);
    colour->resval.rint = 3;
    CHECK(drawing.api.TblMod(data.chain) == 5100);
    {
        OdDbObjectPtr object = walls.openObject();
        CHECK(static_cast<OdDbLayerTableRecord*>(object.get())->colorIndex() == 3);
    }
    hvt_resbufW* linetype = const_cast<hvt_resbufW*>(find(data.chain, 6));
    REQUIRE(linetype);
    // The chain owns its strings and frees them on release, so the old one is freed here and the
    // new one comes from the interface's own copy function; a plain literal could not be released
    // with the chain.
    KrAPIFree(linetype->resval.rstring);
    linetype->resval.rstring = KrAPICopyString(L"a\nb");
    // A good new colour travels in the same list as the bad line type. It must stay 3, since a 5
    // would mean the list had been applied in part before it was refused.
    colour->resval.rint = 5;
    CHECK(drawing.api.TblMod(data.chain) == -5001);
    {
        OdDbObjectPtr object = walls.openObject();
        CHECK(static_cast<OdDbLayerTableRecord*>(object.get())->colorIndex() == 3);
    }
}

TEST_CASE("dictionaries by entity name: the named objects, adding, walking in key order, renaming, removing")
{
    using namespace krTableOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    hvt_name named{0, 0};
    REQUIRE(drawing.api.NamedObjDict(named) == 5100);
    OdDbObjectId namedId;
    REQUIRE(CKrAPI::GetObjectId(namedId, named, db) == 5100);
    CHECK(namedId == db->getNamedObjectsDictionaryId());

    // A dictionary of our own under the named objects, and two entries.
    OdDbObjectId own;
    {
        // The database gives the new object an id first; it has no key anywhere until DictAdd puts
        // it under the named objects.
        OdSmartPtr<OdDbDictionary> dictionary = OdRxObjectImpl<OdDbDictionary>::createObject();
        own = db->addOdDbObject(dictionary.get());
    }
    hvt_name ownName, first, second;
    REQUIRE(CKrAPI::GetADSName(ownName, own) == 5100);
    REQUIRE(drawing.api.DictAdd(named, L"KR_OWN", ownName) == 5100);
    CHECK(drawing.api.DictAdd(named, L"kr_own", ownName) == -5001); // the key is taken
    // The entries are dictionaries too, and they stay empty, which the walk over the first of them
    // further down relies on.
    for (hvt_name* entry : {&first, &second}) {
        OdSmartPtr<OdDbDictionary> dictionary = OdRxObjectImpl<OdDbDictionary>::createObject();
        REQUIRE(CKrAPI::GetADSName(*entry, db->addOdDbObject(dictionary.get())) == 5100);
    }
    // B goes in before A, so a walk in the order of adding would give the two the other way round.
    REQUIRE(drawing.api.DictAdd(ownName, L"B", first) == 5100);
    REQUIRE(drawing.api.DictAdd(ownName, L"A", second) == 5100);
    {
        Data data(drawing.api.DictNext(ownName, 1));
        REQUIRE(data.chain);
        CHECK(find(data.chain, -1)->resval.rlname[1] == second[1]); // key order: A first
        // The place in the walk is kept by the interface and not in the chain, so the first
        // entry's data can still be held while the next is fetched.
        Data next(drawing.api.DictNext(ownName, 0));
        REQUIRE(next.chain);
        CHECK(find(next.chain, -1)->resval.rlname[1] == first[1]);
        CHECK(drawing.api.DictNext(ownName, 0) == nullptr);
    }
    // Both refusals must leave the entries alone: the rename of A to C after them works only if A
    // is still there under its key.
    CHECK(drawing.api.DictRename(ownName, L"A", L"B") == -5001); // onto a taken key
    CHECK(drawing.api.DictRename(ownName, L"NONE", L"C") == -5001);
    CHECK(drawing.api.DictRename(ownName, L"A", L"C") == 5100);
    {
        Data found(drawing.api.DictSearch(ownName, L"C", 0));
        REQUIRE(found.chain);
        CHECK(find(found.chain, -1)->resval.rlname[1] == second[1]);
    }
    // It starts at zero, so the match below shows that the removal itself filled in the entry's
    // name.
    hvt_name removed{0, 0};
    CHECK(drawing.api.DictRemove(ownName, L"C", removed) == 5100);
    CHECK(removed[1] == second[1]);
    CHECK(drawing.api.DictSearch(ownName, L"C", 0) == nullptr);
    // A name that is no dictionary.
    CHECK(drawing.api.DictNext(first, 1) == nullptr); // empty
    // The record of layer 0 is a real object of the drawing but not a dictionary, so its name
    // resolves and the adding must fail for its kind.
    hvt_name layerZero{0, 0};
    REQUIRE(drawing.api.TblObjName(L"LAYER", L"0", layerZero) == 5100);
    CHECK(drawing.api.DictAdd(layerZero, L"X", first) == -5001);
}

TEST_CASE("table entries made from a list, deleted when nothing uses them; names checked by the symbol rules")
{
    using namespace krTableOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // A line on layer WALLS; the line type DASHED used by nothing.
    OdSmartPtr<OdDbLayerTableRecord> walls = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    walls->setName(OdString("WALLS"));
    const OdDbObjectId wallsId = addRecord(db, db->getLayerTableId(), walls.get());
    OdSmartPtr<OdDbLinetypeTableRecord> dashed = OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    dashed->setName(OdString("DASHED"));
    const OdDbObjectId dashedId = addRecord(db, db->getLinetypeTableId(), dashed.get());
    {
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setLayer(OdString("WALLS"));
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }

    // Making: a new layer with its colour; a taken name, an over-long or
    // refused one, a block, a list without a name.
    hvt_resbufW* made = KrAPIBuildList(5020, L"LAYER", 2, L"DOORS", 70, 0, 62, 5, 6, L"Continuous", 0);
    CHECK(drawing.api.TblMake(made) == 5100);
    KrAPIReleaseW(made);
    {
        Data doors(drawing.api.TblSearch(L"LAYER", L"DOORS", 0));
        REQUIRE(doors.chain);
        CHECK(find(doors.chain, 62)->resval.rint == 5);
    }
    // The case tables below keep only pointers to this text, so it has to outlive both of them.
    const std::wstring longName(256, L'N');
    const struct
    {
        const wchar_t* table;
        const wchar_t* name;
        int result;
        // Three kinds of failure are told apart: a taken name gives -5001 with error 126, a name
        // the rules refuse gives 5019, and a table that takes no such entry gives -5001; the last
        // two leave the error number at 0.
        int errorNumber;
    } makes[] = {
        {L"LAYER", L"walls", -5001, 126}, {L"LAYER", longName.c_str(), 5019, 0}, {L"LAYER", L"A<B", 5019, 0},
        {L"BLOCK", L"NEWBLOCK", -5001, 0}, {L"NOTABLE", L"X", -5001, 0},
    };
    for (const auto& m : makes) {
        CAPTURE(QString::fromWCharArray(m.name).left(20));
        hvt_resbufW* list = KrAPIBuildList(5020, m.table, 2, m.name, 0);
        // "walls" fails because WALLS exists, as names are compared without regard to case.
        CHECK(drawing.api.TblMake(list) == m.result);
        CHECK(drawing.Errno() == m.errorNumber);
        KrAPIReleaseW(list);
    }
    hvt_resbufW* unnamed = KrAPIBuildList(5020, L"LAYER", 62, 1, 0);
    CHECK(drawing.api.TblMake(unnamed) == -5001);
    KrAPIReleaseW(unnamed);
    // A layer whose line type the drawing lacks is made and taken back.
    hvt_resbufW* faulty = KrAPIBuildList(5020, L"LAYER", 2, L"GHOST", 6, L"NOSUCHTYPE", 0);
    CHECK(drawing.api.TblMake(faulty) == -5001);
    KrAPIReleaseW(faulty);
    // The status alone would not show a layer left half made, so the table is searched for it as
    // well.
    CHECK(drawing.api.TblSearch(L"LAYER", L"GHOST", 0) == nullptr);
    // An APPDATA entry is an Xrecord with the list's data.
    hvt_resbufW* appdata = KrAPIBuildList(5020, L"APPDATA", 2, L"SETTINGS", 1, L"note", 40, 2.5, 0);
    CHECK(drawing.api.TblMake(appdata) == 5100);
    KrAPIReleaseW(appdata);
    {
        Data settings(drawing.api.TblSearch(L"APPDATA", L"SETTINGS", 0));
        REQUIRE(settings.chain);
        CHECK(textOf(settings.chain, 1) == QStringLiteral("note"));
        // The entry's data carries the class marker of an Xrecord next to the values from the
        // list.
        CHECK(textOf(settings.chain, 100) == QStringLiteral("AcDbXrecord"));
    }

    // The reference test and deleting.
    CHECK(drawing.api.TblIsReferenced(L"LAYER", L"WALLS") == 5100);
    CHECK(drawing.api.TblIsReferenced(L"LAYER", L"DOORS") == 5000);
    // Layer 0 counts as in use although this test puts nothing on it.
    CHECK(drawing.api.TblIsReferenced(L"LAYER", L"0") == 5100);
    CHECK(drawing.api.TblIsReferenced(L"LTYPE", L"DASHED") == 5000);
    CHECK(drawing.api.TblIsReferenced(L"VPORT", L"*ACTIVE") == -5001);
    CHECK(drawing.api.TblIsReferenced(L"LAYER", L"NOLAYER") == -5001);
    CHECK(drawing.api.TblDelete(L"LAYER", L"WALLS") == -5001);
    // The refusal is checked on the record itself, and the id is needed again below to give this
    // layer a line type.
    CHECK_FALSE(wallsId.isErased());
    CHECK(drawing.api.TblDelete(L"LTYPE", L"DASHED") == 5100);
    CHECK(dashedId.isErased());
    // A layer that names a line type keeps it.
    hvt_resbufW* dotted = KrAPIBuildList(5020, L"LTYPE", 2, L"DOTTED", 70, 0, 0);
    REQUIRE(drawing.api.TblMake(dotted) == 5100);
    KrAPIReleaseW(dotted);
    {
        OdDbObjectPtr object = wallsId.openObject(OdDb::kForWrite);
        // Here the only user is another table's record and not an entity, so the reference test
        // has to look at layers as well as at what is drawn.
        static_cast<OdDbLayerTableRecord*>(object.get())->setLinetypeName(OdString("DOTTED"));
    }
    CHECK(drawing.api.TblIsReferenced(L"ltype", L"DOTTED") == 5100);

    // The symbol rules.
    const struct
    {
        const wchar_t* name;
        // The rules change the verdict on the same name: " X" passes with 0 and fails with 1, and
        // "PLAN" passes with 1 and fails with 2. The empty name, the forbidden characters and the
        // 256 letters fail even with 0.
        int rules;
        int result;
    } names[] = {
        {L"DOOR-1", 0, 5100}, {L"", 0, -5001},     {L"A*B", 0, -5001},       {L"A|B", 0, -5001},
        {L" X", 0, 5100},     {L" X", 1, -5001},   {L"PLAN", 1, 5100},       {L"PLAN", 2, -5001},
        {longName.c_str(), 0, -5001},
    };
    for (const auto& n : names) {
        CAPTURE(QString::fromWCharArray(n.name).left(20));
        CAPTURE(n.rules);
        CHECK(drawing.api.SnValid(n.name, n.rules) == n.result);
    }
    CHECK(drawing.api.SnValidA("DOOR", 0) == 5100);
}

TEST_CASE("a group's data lists its key, flags, description and one 340 per member in the group's order")
{
    using namespace krTableOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    OdArray<OdDbObjectId> lines;
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        for (int i = 0; i < 2; ++i)
            lines.append(static_cast<OdDbBlockTableRecord*>(space.get())
                             ->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get()));
    }
    OdDbObjectId groupId;
    {
        OdSmartPtr<OdDbGroup> made = OdRxObjectImpl<OdDbGroup>::createObject();
        OdDbObjectPtr groups = db->getGroupDictionaryId().openObject(OdDb::kForWrite);
        // The group gets its name from the dictionary key, and this id lets it be opened again
        // once both scopes' pointers are gone.
        groupId = static_cast<OdDbDictionary*>(groups.get())->setAt(OdString("PAIR"), made.get());
    }
    {
        OdDbObjectPtr object = groupId.openObject(OdDb::kForWrite);
        auto* group = static_cast<OdDbGroup*>(object.get());
        // The second line goes in first, so the group's order differs from the order in which the
        // lines were made and the checks at the end can tell the two apart.
        group->append(lines[1]);
        group->append(lines[0]);
        group->setDescription(OdString("two lines"));
    }
    Data data(drawing.api.TblSearch(L"GROUP", L"PAIR", 0));
    REQUIRE(data.chain);
    CHECK(codesOf(data.chain) == std::vector<int>{0, 2, 70, 3, 71, 300, 340, 340});
    CHECK(textOf(data.chain, 2) == QStringLiteral("PAIR"));
    CHECK(textOf(data.chain, 3) == QStringLiteral("two lines"));
    // The test never sets this flag, so the 1 is what a newly made group carries.
    CHECK(find(data.chain, 71)->resval.rint == 1);
    // The layout check above puts the two 340 entries side by side at the end, so the second
    // member is simply the next in the chain.
    const hvt_resbufW* first = find(data.chain, 340);
    OdDbObjectId id;
    REQUIRE(CKrAPI::GetObjectId(id, first->resval.rlname, db) == 5100);
    CHECK(id == lines[1]);
    REQUIRE(CKrAPI::GetObjectId(id, first->rbnext->resval.rlname, db) == 5100);
    CHECK(id == lines[0]);
}
