// Entity data through the C interface: the cache of filed chains, reading
// with and without extended data, and changing entities from chains.
#include "KrCApiTestSupport.h"
#include "KrHvtCache.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krEntityDataCases {

// Lists the group codes in chain order, so two chains can be compared by structure while their
// records sit at different addresses. A null chain gives an empty vector.
std::vector<int> codesOf(const hvt_resbufW* chain)
{
    std::vector<int> codes;
    for (; chain; chain = chain->rbnext)
        codes.push_back(chain->restype);
    return codes;
}

// Gives the first record with the code, counting the record passed in, or null at the chain's end.
// The result points into the caller's chain and dies with it. To go on past a hit, pass its
// rbnext, or the same record is found again.
hvt_resbufW* find(hvt_resbufW* chain, int code)
{
    while (chain && chain->restype != code)
        chain = chain->rbnext;
    return chain;
}

// Keeps the order in which the applications stand in the chain, since the tests compare against
// ordered lists: "B", "A-1" is a different result from "A-1", "B".
std::vector<QString> applicationsOf(const hvt_resbufW* chain)
{
    std::vector<QString> names;
    for (; chain; chain = chain->rbnext)
        if (chain->restype == 1001)
            names.push_back(KrAPIRecordText(chain));
    return names;
}

// The record gets its name before the table takes it in. The table is open for write until the
// function returns, so a caller can open it again right after the call.
OdDbObjectId addRecord(OdDbDatabase* database, const OdDbObjectId& tableId, OdDbSymbolTableRecord* record,
                       const char* name)
{
    record->setName(OdString(name));
    OdDbObjectPtr table;
    REQUIRE(tableId.openObject(table, OdDb::kForWrite) == eOk);
    (void)database;
    return static_cast<OdDbSymbolTable*>(table.get())->add(record);
}

OdDbObjectId addLayer(OdDbDatabase* database, const char* name)
{
    // The smart pointer made here lives until the whole call ends, so the raw pointer stays valid
    // while the table takes the record.
    return addRecord(database, database->getLayerTableId(),
                     OdRxObjectImpl<OdDbLayerTableRecord>::createObject().get(), name);
}

void registerApp(OdDbDatabase* database, const char* name)
{
    addRecord(database, database->getRegAppTableId(), OdRxObjectImpl<OdDbRegAppTableRecord>::createObject().get(),
              name);
}

// A line on the layer with extended data of the applications "A-1" (with a
// binary chunk) and "B".
OdDbObjectId addLine(OdDbDatabase* database, const char* layer)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    // Defaults come first, because they set the layer too and would overwrite the one chosen on
    // the next line.
    line->setDatabaseDefaults(database);
    line->setLayer(OdString(layer));
    // setNext hands back the record just linked, so each call extends the tail while xdata stays
    // at the head. The byte array states its length, 2, which the cache test later reads back as
    // clen.
    OdResBufPtr xdata = OdResBuf::newRb(1001, "A-1");
    xdata->setNext(OdResBuf::newRb(1000, "a"))
        ->setNext(OdResBuf::newRb(1004, QByteArray("\x01\x02", 2)))
        ->setNext(OdResBuf::newRb(1001, "B"))
        ->setNext(OdResBuf::newRb(1000, "b"));
    line->setXData(xdata.get());
    OdDbObjectPtr space;
    REQUIRE(database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
}

// The drawing most cases start from: three registered applications, layers "L" and "A", and one
// line on "L" with data of "A-1" and "B". "C" is registered but has no data on the line.
struct Drawing : ApiDrawing
{
    Drawing()
    {
        // Applications and layers go in before the line, which refers to them by name.
        for (const char* app : {"A-1", "B", "C"})
            registerApp(database.get(), app);
        addLayer(database.get(), "L");
        addLayer(database.get(), "A");
        line = addLine(database.get(), "L");
        CKrAPI::GetADSName(name, line);
    }
    OdDbObjectId line;
    // The line's name in the form the C interface takes, filled by the constructor. The tests pass
    // it to EntGet, EntGetX and EntMod and put it in group -1.
    std::int64_t name[2] = {0, 0};
};

} // namespace krEntityDataCases

TEST_CASE("entity data is filed once and handed out as copies until the object or what it refers to changes")
{
    using namespace krEntityDataCases;
    Drawing drawing;
    OdDbObjectPtr object = drawing.line.openObject();
    // The counter takes no drawing or object, so the checks measure the rise from this value
    // instead of expecting a fixed number.
    const int filings = KrEntityDataFilings();
    hvt_resbufW* first = KrGetEntityData(object.get(), false);
    REQUIRE(first);
    CHECK(KrEntityDataFilings() == filings + 1);
    hvt_resbufW* second = KrGetEntityData(object.get(), false);
    REQUIRE(second);
    // Equal codes at a different address show a copy, which is why every chain fetched here is
    // released on its own.
    CHECK(second != first);
    CHECK(codesOf(second) == codesOf(first));
    CHECK(KrEntityDataFilings() == filings + 1);
    CHECK(find(first, 1004) == nullptr);
    KrAPIReleaseW(first); // the cache stays as it was
    // Kept with its 1004 groups: a later caller that asks for them gets them.
    hvt_resbufW* withBinary = KrGetEntityData(object.get(), true);
    // The first read asked for no binary data and got no 1004 group, yet this read finds one with
    // no new filing. The filter therefore works on the copy, not on what is filed.
    REQUIRE(find(withBinary, 1004));
    CHECK(find(withBinary, 1004)->resval.rbinary.clen == 2);
    CHECK(KrEntityDataFilings() == filings + 1);
    for (const hvt_resbufW* r = withBinary; r; r = r->rbnext)
        CHECK_FALSE((r->restype >= 310 && r->restype <= 319));
    KrAPIReleaseW(withBinary);
    KrAPIReleaseW(second);
    // The line is closed before its layer changes, and the next read goes by id.
    object.release();

    // The layer renamed: the line's data is filed again.
    {
        OdDbObjectPtr table = drawing.database->getLayerTableId().openObject();
        const OdDbObjectId layer = static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("L"));
        OdDbObjectPtr record = layer.openObject(OdDb::kForWrite);
        static_cast<OdDbSymbolTableRecord*>(record.get())->setName(OdString("L2"));
    }
    hvt_resbufW* after = KrGetEntityDataById(drawing.line, false);
    REQUIRE(after);
    // One filing for the first three reads and one after the rename: with n at the start, the
    // count goes n + 1, then n + 2.
    CHECK(KrEntityDataFilings() == filings + 2);
    KrAPIReleaseW(after);
}

TEST_CASE("at the cache's item limit entity data still comes, filed every time")
{
    using namespace krEntityDataCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    std::vector<OdDbObjectId> lines;
    // The live count may already be above zero, so the loop fills up from wherever it stands. The
    // bound of 9000 lines ends it if the limit is not reached, and the check after it then fails
    // instead of the test hanging.
    while (CKrHvtCache::LiveCount() < CKrHvtCache::kMaxItems && lines.size() < 9000) {
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        lines.push_back(static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get()));
        space.release();
        // Reading the data is what puts the line into the cache. The copy is released at once, and
        // the item goes on counting.
        KrAPIReleaseW(KrGetEntityDataById(lines.back(), false));
    }
    REQUIRE(CKrHvtCache::LiveCount() == CKrHvtCache::kMaxItems);
    OdSmartPtr<OdDbLine> extra = OdRxObjectImpl<OdDbLine>::createObject();
    OdDbObjectId id;
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        id = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(extra.get());
    }
    // Two passes are needed: had the first one filed the line for keeps, the second would find the
    // count unchanged. Here it rises by one both times.
    for (int i = 0; i < 2; ++i) {
        const int filings = KrEntityDataFilings();
        hvt_resbufW* data = KrGetEntityDataById(id, false);
        CHECK(data);
        CHECK(KrEntityDataFilings() == filings + 1);
        KrAPIReleaseW(data);
    }
}

TEST_CASE("EntGet leaves extended data out; EntGetX gives the applications asked for, by name or pattern")
{
    using namespace krEntityDataCases;
    Drawing drawing;
    hvt_resbufW* plain = drawing.api.EntGet(drawing.name, 0);
    REQUIRE(plain);
    CHECK(plain->restype == -1);
    // The chain opens with the entity's own name, then its type in group 0. The second element
    // must match the one GetADSName gave.
    CHECK(plain->resval.rlname[1] == drawing.name[1]);
    CHECK(plain->rbnext->restype == 0);
    CHECK(find(plain, -3) == nullptr);
    CHECK(find(plain, 1001) == nullptr);
    drawing.api.ReleaseResBufChainW(plain);

    // Matching ignores case, as "b" finds "B" and "a-1" finds "A-1". A null list gives the same
    // result as "*", and a name without data on the line, "Z", still returns the entity, just
    // without extended data.
    const struct
    {
        const wchar_t* application; // null: no list
        std::vector<QString> kept;
    } cases[] = {
        {nullptr, {"A-1", "B"}}, {L"*", {"A-1", "B"}}, {L"b", {"B"}}, {L"a-1", {"A-1"}}, {L"A*", {"A-1"}}, {L"Z", {}},
    };
    for (const auto& c : cases) {
        CAPTURE(QString::fromWCharArray(c.application ? c.application : L"(none)"));
        hvt_resbufW* list = c.application ? KrAPIBuildList(1, c.application, 0) : nullptr;
        hvt_resbufW* data = drawing.api.EntGetX(drawing.name, list, 0);
        REQUIRE(data);
        CHECK(applicationsOf(data) == c.kept);
        // Group -3 heads the extended data, so it must be absent when no application is kept, not
        // present and empty.
        CHECK((find(data, -3) != nullptr) == !c.kept.empty());
        // The 1004 chunk belongs to "A-1", which comes first wherever it is kept, so looking at
        // the front is enough.
        if (!c.kept.empty() && c.kept.front() == "A-1")
            CHECK(find(data, 1004)); // EntGetX keeps binary data
        // The request list stays the caller's after EntGetX and is released here, apart from the
        // data.
        KrAPIReleaseW(list);
        drawing.api.ReleaseResBufChainW(data);
    }
    // EntGet first does not take the binary data from a later EntGetX.
    KrAPIReleaseW(drawing.api.EntGet(drawing.name, 0));
    hvt_resbufW* all = drawing.api.EntGetX(drawing.name, nullptr, 0);
    CHECK(find(all, 1004));
    drawing.api.ReleaseResBufChainW(all);

    std::int64_t bad[2] = {0, 0x7FFFFF};
    CHECK(drawing.api.EntGetX(bad, nullptr, 0) == nullptr);
    CHECK(drawing.Errno() == 2);
    CHECK(drawing.api.EntGet(bad, 0) == nullptr);
}

TEST_CASE("EntMod writes a changed chain back; extended data placed first is applied after the other groups")
{
    using namespace krEntityDataCases;
    Drawing drawing;
    // Read, change the layer group, write back.
    hvt_resbufW* data = drawing.api.EntGetX(drawing.name, nullptr, 0);
    REQUIRE(data);
    hvt_resbufW* layer = find(data, 8);
    REQUIRE(layer);
    // The old string is freed before its pointer is overwritten, or it would leak. The new one
    // comes from the interface's own allocator, because releasing the chain frees its strings.
    drawing.api.FreeStringW(layer->resval.rstring);
    layer->resval.rstring = KrAPINewStringW(QStringLiteral("A"));
    CHECK(drawing.api.EntMod(data) == 5100);
    drawing.api.ReleaseResBufChainW(data);
    {
        OdDbObjectPtr object = drawing.line.openObject();
        CHECK(static_cast<OdDbEntity*>(object.get())->layer() == OdString("A"));
        // The extended data the chain carried is still the object's, binary data too.
        const OdResBufPtr xdata = object->xData();
        REQUIRE(xdata.get());
        bool binary = false;
        for (const OdResBuf* rb = xdata.get(); rb; rb = rb->next().get())
            binary = binary || rb->restype() == 1004;
        CHECK(binary);
    }

    // (-3 ...)(-1 name)(0 ...): the application's groups replace its own.
    hvt_resbufW* change =
        KrAPIBuildList(-3, 1001, L"B", 1000, L"changed", -1, drawing.name, 5020, L"LINE", 8, L"A", 0);
    // The type is passed as 5020 because a plain 0 ends the argument list of KrAPIBuildList.
    REQUIRE(change);
    CHECK(drawing.api.EntMod(change) == 5100);
    drawing.api.ReleaseResBufChainW(change);
    hvt_resbufW* back = drawing.api.EntGetX(drawing.name, nullptr, 0);
    hvt_resbufW* b = find(back, 1001);
    // Stepping to rbnext before searching again avoids stopping at the same 1001 record. When none
    // is left, find returns null and the loop ends.
    while (b && KrAPIRecordText(b) != QString("B"))
        b = find(b->rbnext, 1001);
    REQUIRE(b);
    CHECK(KrAPIRecordText(b->rbnext) == QString("changed"));
    // The line had "A-1" before "B". Replacing the data of "B" puts it in front, and "A-1", which
    // the chain did not mention, is kept after it.
    CHECK(applicationsOf(back) == std::vector<QString>{"B", "A-1"});
    drawing.api.ReleaseResBufChainW(back);

    // Without group -1: ERRNO 2.
    hvt_resbufW* nameless = KrAPIBuildList(5020, L"LINE", 8, L"A", 0);
    CHECK(drawing.api.EntMod(nameless) == -5001);
    CHECK(drawing.Errno() == 2);
    drawing.api.ReleaseResBufChainW(nameless);
    CHECK(drawing.api.EntMod(nullptr) == -5001);
    CHECK(drawing.Errno() == 2);

    // An application the drawing does not know: ERRNO 50, nothing changed.
    hvt_resbufW* unknown =
        KrAPIBuildList(-1, drawing.name, 5020, L"LINE", 8, L"L", -3, 1001, L"NOPE", 1000, L"x", 0);
    CHECK(drawing.api.EntMod(unknown) == -5001);
    CHECK(drawing.Errno() == 50);
    drawing.api.ReleaseResBufChainW(unknown);
    OdDbObjectPtr object = drawing.line.openObject();
    // The refused chain asked for layer "L" ahead of the unknown application. The layer is still
    // "A" from the earlier change, so groups before the failing one are not left applied.
    CHECK(static_cast<OdDbEntity*>(object.get())->layer() == OdString("A"));
}

TEST_CASE("applying a list keeps a resident object's owner and empties the caller's pointer")
{
    using namespace krEntityDataCases;
    Drawing drawing;
    hvt_name owner;
    // The list names paper space as owner while the line sits in model space, so the checks can
    // tell an ignored group 330 from an applied one.
    CKrAPI::GetADSName(owner, drawing.database->getPaperSpaceId());
    hvt_resbufW* list = KrAPIBuildList(5020, L"LINE", 330, owner, 8, L"A", 0);
    REQUIRE(list);
    OdDbObjectPtr object = drawing.line.openObject(OdDb::kForWrite);
    CHECK(KrApplyResBufToObject(list, object, true) == 5100);
    // The pointer is emptied on success and, further down, on failure too, so a caller must open
    // the object again to go on using it.
    CHECK(object.isNull());
    OdDbObjectPtr read = drawing.line.openObject();
    CHECK(read->ownerId() == drawing.database->getModelSpaceId());
    CHECK(static_cast<OdDbEntity*>(read.get())->layer() == OdString("A"));
    // The read pointer has to go before the line is opened for write below.
    read.release();

    // Another kit error: -5001, ERRNO left as it was.
    REQUIRE(drawing.RefuseASearch() == 106);
    hvt_resbufW* broken = KrAPIBuildList(5020, L"LINE", 8, L"line\nbreak", 0);
    object = drawing.line.openObject(OdDb::kForWrite);
    CHECK(KrApplyResBufToObject(broken, object, true) == -5001);
    CHECK(object.isNull());
    CHECK(drawing.Errno() == 106);
    KrAPIReleaseW(broken);
    KrAPIReleaseW(list);
}

TEST_CASE("EntMod of a list without the entity's type changes only the groups it names; the others keep their "
          "values")
{
    using namespace krEntityDataCases;
    Drawing drawing;
    {
        OdDbObjectPtr object = drawing.line.openObject(OdDb::kForWrite);
        auto* line = static_cast<OdDbLine*>(object.get());
        // Both points are moved off the origin so that a value reset to its default would show.
        line->setStartPoint(OdGePoint3d(1, 2, 3));
        line->setEndPoint(OdGePoint3d(4, 5, 6));
    }
    // The colour alone, then the layer and the second point.
    hvt_resbufW* colour = KrAPIBuildList(-1, drawing.name, 62, 3, 0);
    REQUIRE(colour);
    CHECK(drawing.api.EntMod(colour) == 5100);
    drawing.api.ReleaseResBufChainW(colour);
    const double end[3] = {7, 8, 9};
    hvt_resbufW* more = KrAPIBuildList(-1, drawing.name, 8, L"A", 11, end, 0);
    REQUIRE(more);
    CHECK(drawing.api.EntMod(more) == 5100);
    drawing.api.ReleaseResBufChainW(more);

    OdDbObjectPtr object = drawing.line.openObject();
    const auto* line = static_cast<const OdDbLine*>(object.get());
    CHECK(line->colorIndex() == 3);
    CHECK(line->layer() == OdString("A"));
    // The second list carried group 11 but no group 10, so the end point moves to (7, 8, 9) and
    // the start stays at (1, 2, 3).
    CHECK(line->startPoint() == OdGePoint3d(1, 2, 3));
    CHECK(line->endPoint() == OdGePoint3d(7, 8, 9));
    // Its extended data is still there.
    hvt_resbufW* data = KrGetEntityData(object.get(), true);
    // Neither list held group -3, so the applications keep even their order, unlike after a change
    // that replaces one of them.
    CHECK(applicationsOf(data) == std::vector<QString>{"A-1", "B"});
    drawing.api.ReleaseResBufChainW(data);
}

TEST_CASE("a layer renamed through its record takes its entities with it, also through the table's rename; a line "
          "type renamed takes the entities and layers that draw in it")
{
    using namespace krEntityDataCases;
    Drawing drawing; // a line on layer "L"
    OdDbDatabase* db = drawing.database.get();
    // Opens the line afresh on each call and closes it on return, so the renames in between do not
    // meet an open object.
    const auto layerOf = [&]() {
        OdDbObjectPtr object = drawing.line.openObject();
        return QString(static_cast<const OdDbEntity*>(object.get())->layer());
    };
    // Through the record's data, as LISP's entmod of the record does it.
    std::int64_t record[2] = {0, 0};
    // Fills in the layer record's name, which then serves as group -1 just as an entity's would.
    REQUIRE(drawing.api.TblObjName(L"LAYER", L"L", record) == 5100);
    hvt_resbufW* rename = KrAPIBuildList(-1, record, 2, L"Walls", 0);
    REQUIRE(rename);
    CHECK(drawing.api.EntMod(rename) == 5100);
    drawing.api.ReleaseResBufChainW(rename);
    CHECK(layerOf() == QStringLiteral("Walls"));
    // Through the table's rename.
    CHECK(drawing.api.TblRename(L"LAYER", L"Walls", L"Outer") == 5100);
    CHECK(layerOf() == QStringLiteral("Outer"));
    // Another layer keeps its entities' name: only the renamed one moves.
    CHECK(drawing.api.TblRename(L"LAYER", L"A", L"B") == 5100);
    // This rename also yields the layer "B" that the line type part below uses.
    CHECK(layerOf() == QStringLiteral("Outer"));

    // A line type, used by the line and by the layer "B".
    OdSmartPtr<OdDbLinetypeTableRecord> dashed = OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    addRecord(db, db->getLinetypeTableId(), dashed.get(), "DASHED");
    {
        OdDbObjectPtr object = drawing.line.openObject(OdDb::kForWrite);
        static_cast<OdDbEntity*>(object.get())->setLinetype(OdString("DASHED"));
        OdDbObjectPtr table = db->getLayerTableId().openObject();
        // The line and the layer refer to the line type separately, so both are set here and both
        // are read back after the rename. The block closes them before TblRename runs.
        OdDbObjectPtr layer = static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("B")).openObject(OdDb::kForWrite);
        static_cast<OdDbLayerTableRecord*>(layer.get())->setLinetypeName(OdString("DASHED"));
    }
    CHECK(drawing.api.TblRename(L"LTYPE", L"DASHED", L"Hidden") == 5100);
    OdDbObjectPtr object = drawing.line.openObject();
    CHECK(QString(static_cast<const OdDbEntity*>(object.get())->linetype()) == QStringLiteral("Hidden"));
    OdDbObjectPtr table = db->getLayerTableId().openObject();
    OdDbObjectPtr layer = static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("B")).openObject();
    CHECK(QString(static_cast<const OdDbLayerTableRecord*>(layer.get())->linetypeName()) == QStringLiteral("Hidden"));
}
