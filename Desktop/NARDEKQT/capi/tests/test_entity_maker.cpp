// Making entities from a client's list: the type of group 0, the layout of
// group 410, nothing left behind when the list cannot be applied.
#include "KrCApiTestSupport.h"
#include "KrAPIRecords.h"
#include "KrActionRecorderStub.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbEntityWalk.h"
#include "OdDbGroup.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krEntityMakerCases {

// Owns one chain of group records. head starts null, each method appends one record through it and
// returns the list so that calls can be chained, and the destructor releases the chain. Records
// stand in the order of the calls, which matters to lists where an earlier group decides.
struct List
{
    ~List() { KrAPIReleaseW(head); }
    List& text(int code, const wchar_t* value)
    {
        hvt_valueW v{};
        v.rstring = const_cast<wchar_t*>(value);
        REQUIRE(KrAPIAppendW(&head, code, 5005, v) == 0);
        return *this;
    }
    List& point(int code, double x, double y, double z)
    {
        hvt_valueW v{};
        v.rpoint[0] = x;
        v.rpoint[1] = y;
        v.rpoint[2] = z;
        REQUIRE(KrAPIAppendW(&head, code, 5009, v) == 0);
        return *this;
    }
    List& empty(int code)
    {
        // The group code serves as the value type too and the value stays zero. That suits a
        // marker such as -3, which opens the extended data and carries nothing itself.
        hvt_valueW v{};
        REQUIRE(KrAPIAppendW(&head, code, code, v) == 0);
        return *this;
    }
    hvt_resbufW* head = nullptr;
};

OdDbObjectId idOf(const hvt_name name, OdDbDatabase* database)
{
    // The status of GetObjectId is dropped, so a name that cannot be resolved has to show as a
    // null id. Test the result with isNull() before relying on it.
    OdDbObjectId id;
    CKrAPI::GetObjectId(id, name, database);
    return id;
}

std::vector<OdDbObjectId> walk(OdDbDatabase* database)
{
    // Starts with the first entity and asks for the one after each id until a null id ends the
    // walk. Two results compare equal only if the ids and their order both match, so a stored walk
    // serves as a before-and-after picture of the drawing.
    std::vector<OdDbObjectId> ids;
    for (OdDbObjectId id = oddbEntNext(database); !id.isNull(); id = oddbEntNext(database, id))
        ids.push_back(id);
    return ids;
}

} // namespace krEntityMakerCases

TEST_CASE("a list makes the entity its group 0 names, with the list's groups, in model space")
{
    using namespace krEntityMakerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // The flag says whether the row should come out as a line: it adds the group 11 end point and
    // picks the checks. Lower case "line" and "3DLINE" must give the same class as "LINE". The
    // other two rows get just groups 0, 8 and 10, so they also show that a reference without a
    // block name and a circle without a radius are accepted.
    const struct
    {
        const wchar_t* type;
        bool line;
    } cases[] = {{L"LINE", true}, {L"line", true}, {L"3DLINE", true}, {L"BLOCKREF", false}, {L"CIRCLE", false}};
    for (const auto& c : cases) {
        CAPTURE(QString::fromWCharArray(c.type));
        List list;
        list.text(0, c.type).text(8, L"0").point(10, 1, 2, 0);
        if (c.line)
            list.point(11, 4, 6, 0);
        hvt_name name{0, 0};
        REQUIRE(drawing.api.EntMake(list.head, name) == 5100);
        const OdDbObjectId id = idOf(name, db);
        REQUIRE(!id.isNull());
        OdDbObjectPtr object = id.openObject();
        CHECK(object->ownerId() == db->getModelSpaceId());
        if (c.line) {
            const auto* line = OdDbLine::cast(object.get());
            REQUIRE(line);
            CHECK(line->startPoint() == OdGePoint3d(1, 2, 0));
            CHECK(line->endPoint() == OdGePoint3d(4, 6, 0));
        } else if (QString::fromWCharArray(c.type) == QLatin1String("BLOCKREF")) {
            CHECK(OdDbBlockReference::cast(object.get()) != nullptr);
        } else {
            CHECK(OdDbCircle::cast(object.get())->center() == OdGePoint3d(1, 2, 0));
        }
    }
    // EntCreate makes it too, without a name.
    List more;
    more.text(0, L"LINE").point(10, 0, 0, 0).point(11, 1, 0, 0);
    // EntCreate hands back no name, so growth of the walk by one is the evidence that the entity
    // exists.
    const size_t before = walk(db).size();
    CHECK(drawing.api.EntCreate(more.head) == 5100);
    CHECK(walk(db).size() == before + 1);
}

TEST_CASE("a list of a non-graphical object makes it in the drawing without an owner, whatever owner the list names")
{
    using namespace krEntityMakerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    const std::vector<OdDbObjectId> before = walk(db);
    hvt_name owner{0, 0};
    CKrAPI::GetADSName(owner, db->getNamedObjectsDictionaryId());
    List xrecord;
    xrecord.text(0, L"XRECORD").text(100, L"AcDbXrecord").text(1, L"kept");
    // List has no method for entity names, so the owner record is appended by hand: group 330,
    // type 5006, with both halves of the name copied into the value.
    hvt_valueW ownerValue{};
    ownerValue.rlname[0] = owner[0];
    ownerValue.rlname[1] = owner[1];
    REQUIRE(KrAPIAppendW(&xrecord.head, 330, 5006, ownerValue) == 0);
    hvt_name name{0, 0};
    REQUIRE(drawing.api.EntMake(xrecord.head, name) == 5100);
    const OdDbObjectId id = idOf(name, db);
    REQUIRE(!id.isNull());
    OdDbObjectPtr object = id.openObject();
    REQUIRE(OdDbXrecord::cast(object.get()));
    // The list named the named objects dictionary in group 330, yet the owner must stay null. The
    // caller is left to place the object in a dictionary.
    CHECK(object->ownerId().isNull());
    // Its data reads back as the list gave it.
    hvt_resbufW* data = drawing.api.EntGet(name, 0);
    // The type is tested before the string is read, because the value is a union and rstring has
    // meaning only in a string record. The answer goes into a bool, as the chain is released
    // before the check.
    bool kept = false;
    for (const hvt_resbufW* r = data; r; r = r->rbnext)
        kept = kept || (r->restype == 1 && QString::fromWCharArray(r->resval.rstring) == QLatin1String("kept"));
    drawing.api.ReleaseResBufChainW(data);
    CHECK(kept);

    List dictionary;
    dictionary.text(0, L"DICTIONARY").text(100, L"AcDbDictionary");
    REQUIRE(drawing.api.EntMake(dictionary.head, name) == 5100);
    CHECK(OdDbDictionary::cast(idOf(name, db).openObject().get()) != nullptr);
    // No entity came of them.
    CHECK(walk(db) == before);
}

TEST_CASE("lists that make nothing: unknown types, pieces of a sequence with none open, lists that cannot be applied")
{
    using namespace krEntityMakerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    const std::vector<OdDbObjectId> before = walk(db);
    for (const wchar_t* type : {L"NOSUCHTYPE", L"VERTEX", L"ATTRIB", L"SEQEND", L"ENDBLK"}) {
        CAPTURE(QString::fromWCharArray(type));
        List list;
        list.text(0, type).point(10, 0, 0, 0);
        // Starting from a name that is not zero shows that a failing EntMake clears it; with {0,
        // 0} an untouched name would pass as well.
        hvt_name name{7, 7};
        CHECK(drawing.api.EntMake(list.head, name) == -5001);
        CHECK((name[0] == 0 && name[1] == 0));
    }
    // No group 0.
    List untyped;
    untyped.text(8, L"0");
    hvt_name name{0, 0};
    CHECK(drawing.api.EntMake(untyped.head, name) == -5001);
    CHECK(drawing.api.EntMake(nullptr, name) == -5001);
    // A group the line refuses (a line break in a text): the half-made line
    // does not stay.
    List refused;
    refused.text(0, L"LINE").text(8, L"a\nb").point(10, 0, 0, 0);
    CHECK(drawing.api.EntMake(refused.head, name) == -5001);
    // Extended data of an application the drawing does not know: ERRNO 50.
    List unknownApp;
    // The order carries the meaning: the -3 marker first, then group 1001 with the application,
    // then that application's data. NOAPP is not registered here, so the whole line is refused and
    // not just its extended data.
    unknownApp.text(0, L"LINE").point(10, 0, 0, 0).empty(-3).text(1001, L"NOAPP").text(1000, L"x");
    CHECK(drawing.api.EntMake(unknownApp.head, name) == -5001);
    // Read straight after the failing call, before another call can set a different number. The
    // walk that follows covers each failure above at once, since its reference was taken before
    // the first of them.
    CHECK(drawing.Errno() == 50);
    CHECK(walk(db) == before);
    // No drawing.
    drawing.api.SetDocument(nullptr);
    // The same group 0 makes a line in the tests above, so the missing document is what has to
    // make this call fail.
    List line;
    line.text(0, L"LINE");
    CHECK(drawing.api.EntMake(line.head, name) == -5001);
}

TEST_CASE("the first group 410 names the layout the entity goes to")
{
    using namespace krEntityMakerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // Both are taken from the first layout that is not the model layout: the name goes into group
    // 410 and the block is the owner expected afterwards. Without a sheet the test stops, as its
    // first row would mean nothing.
    OdString sheet;
    OdDbObjectId sheetBlock;
    {
        OdDbObjectPtr object = db->getLayoutDictionaryId().openObject();
        auto* layouts = OdDbDictionary::cast(object.get());
        REQUIRE(layouts);
        for (const auto& entry : layouts->entries())
            if (auto* layout = OdDbLayout::cast(entry.id.openObject().get()); layout && !layout->isModelLayout()) {
                sheet = layout->getLayoutName();
                sheetBlock = layout->getBlockTableRecordId();
                break;
            }
    }
    REQUIRE(!sheetBlock.isNull());
    // Keeps the characters alive for the rows below, which hold bare pointers from c_str(). It
    // must outlive the table and the loop.
    const std::wstring sheetName = QString(sheet).toStdWString();
    // A null pointer leaves that 410 out of the list. In the second row the first 410 matches no
    // layout; the line then goes to model space and the valid name after it is not tried. A list
    // without any 410 ends there too.
    const struct
    {
        const wchar_t* first;
        const wchar_t* second;
        bool onSheet;
    } cases[] = {
        {sheetName.c_str(), nullptr, true},
        {L"NOSUCHLAYOUT", sheetName.c_str(), false}, // the first one decides
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        List list;
        list.text(0, L"LINE").point(10, 0, 0, 0).point(11, 1, 1, 0);
        if (c.first)
            list.text(410, c.first);
        if (c.second)
            list.text(410, c.second);
        hvt_name name{0, 0};
        REQUIRE(drawing.api.EntMake(list.head, name) == 5100);
        OdDbObjectPtr object = idOf(name, db).openObject();
        CHECK(object->ownerId() == (c.onSheet ? sheetBlock : db->getModelSpaceId()));
    }
}

namespace krEntityMakerCases {

// A recorder that records changes and keeps the custom actions it gets.
struct NotingRecorder : CKrActionRecorderStub
{
    bool IsRecording() const override { return true; }
    // Hands out the address of the member, so a test can set changes after construction and the
    // reader sees the new value.
    const bool* GetRecordChangesFlag() const override { return &changes; }
    void PauseRecording() override { ++pauses; }
    void ResumeRecording() override { ++resumes; }
    void AddCustomAction(int kind, const std::vector<CKrCustomActionData>& data) override
    {
        // Keeps the kind and the first value; further values are dropped, and empty data gives an
        // empty string rather than a read past the end.
        actions.push_back({kind, data.empty() ? QString() : QString(data[0].value)});
    }
    bool changes = true;
    int pauses = 0, resumes = 0;
    std::vector<std::pair<int, QString>> actions;
};

struct RecordedDocument : ApiDocument
{
    CKrActionRecorder* GetActionRecorder() const override { return recorder; }
    // Not owned. The recorder has to outlive the document, which the test ensures by declaring it
    // first.
    CKrActionRecorder* recorder = nullptr;
};

} // namespace krEntityMakerCases

TEST_CASE("an empty sheet gets its viewport before the first entity; a recorder that records changes notes the layout")
{
    using namespace krEntityMakerCases;
    for (const bool recordsChanges : {true, false}) {
        CAPTURE(recordsChanges);
        // Each pass needs a new drawing, because the viewport is made once per sheet and a used
        // sheet would have nothing left to prepare.
        ApiDrawing drawing;
        OdDbDatabase* db = drawing.database.get();
        NotingRecorder recorder;
        recorder.changes = recordsChanges;
        auto document = std::make_shared<RecordedDocument>();
        document->database = drawing.database;
        document->api = &drawing.api;
        document->recorder = &recorder;
        drawing.api.SetDocument(document.get());
        ActiveDocument active(document);
        OdString sheet;
        OdDbObjectId sheetBlock;
        {
            OdDbObjectPtr object = db->getLayoutDictionaryId().openObject();
            for (const auto& entry : OdDbDictionary::cast(object.get())->entries())
                if (auto* layout = OdDbLayout::cast(entry.id.openObject().get()); layout && !layout->isModelLayout()) {
                    sheet = layout->getLayoutName();
                    sheetBlock = layout->getBlockTableRecordId();
                    break;
                }
        }
        REQUIRE(!sheetBlock.isNull());
        {
            OdDbObjectPtr block = sheetBlock.openObject();
            // The count of 2 further down relies on this zero: one viewport plus one line.
            REQUIRE(OdDbBlockTableRecord::cast(block.get())->entityCount() == 0);
        }
        const std::wstring sheetName = QString(sheet).toStdWString();
        List list;
        list.text(0, L"LINE").point(10, 0, 0, 0).point(11, 1, 1, 0).text(410, sheetName.c_str());
        hvt_name name{0, 0};
        REQUIRE(drawing.api.EntMake(list.head, name) == 5100);
        {
            // The sheet's viewport came first, then the line.
            OdDbObjectPtr block = sheetBlock.openObject();
            CHECK(OdDbBlockTableRecord::cast(block.get())->entityCount() == 2);
        }
        // Recording is paused and resumed once whether or not changes are recorded. The flag
        // decides just about the noted action, of kind 13 with the sheet's name as its first
        // value.
        CHECK(recorder.pauses == 1);
        CHECK(recorder.resumes == 1);
        if (recordsChanges)
            CHECK(recorder.actions == std::vector<std::pair<int, QString>>{{13, QString(sheet)}});
        else
            CHECK(recorder.actions.empty());
        // A second entity finds the sheet ready: nothing more is noted.
        REQUIRE(drawing.api.EntMake(list.head, name) == 5100);
        // The same list is sent again and the count stays at 1, so the pause belongs to preparing
        // the sheet and not to making an entity.
        CHECK(recorder.pauses == 1);
        // The document is declared after the drawing and is destroyed before it, so the API must
        // let go of the raw pointer here.
        drawing.api.SetDocument(nullptr);
    }
}
