// The C interface's hooks: database hooks by application, their order,
// removal and results, the notified entity and kind; selection hooks that
// refuse an entity; and the selection-set slots of the interface.
#include "KrAPIRecords.h"
#include "KrCApiTestSupport.h"
#include "KrHvtHookReactors.h"
#include "KrHvtWrapper.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <vector>

namespace krHvtHookCases {

// What the hooks saw: which hook, which entity, and the interface's answers
// from inside the hook.
struct Seen
{
    std::vector<int> calls;
    std::vector<std::int64_t> handles;
    int kind = -1;
    std::int64_t notified = 0;
    int answerOfSecond = 5100;
    CHvtWrapper* api = nullptr;
};

Seen& seen()
{
    static Seen state;
    return state;
}

int firstHook(const std::int64_t* entity)
{
    seen().calls.push_back(1);
    seen().handles.push_back(entity[1]);
    if (seen().api) {
        seen().kind = seen().api->GetNotificationKind();
        const hvt_name none = {0, 0};
        hvt_name current = {0, 0};
        if (seen().api->GetNotifiedEntity(none, current) == 5100)
            seen().notified = current[1];
    }
    return -5001;
}

int secondHook(const std::int64_t* entity)
{
    seen().calls.push_back(2);
    seen().handles.push_back(entity[1]);
    return seen().answerOfSecond;
}

void registerApp(OdDbDatabase* database, const char* name)
{
    OdSmartPtr<OdDbRegAppTableRecord> app = OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
    app->setName(OdString(name));
    OdDbObjectPtr table;
    REQUIRE(database->getRegAppTableId().openObject(table, OdDb::kForWrite) == eOk);
    static_cast<OdDbSymbolTable*>(table.get())->add(app.get());
}

OdDbObjectId appendLine(OdDbDatabase* database, const char* application = nullptr)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    if (application) {
        OdResBufPtr xdata = OdResBuf::newRb(1001, application);
        xdata->setNext(OdResBuf::newRb(1000, "x"));
        line->setXData(xdata.get());
    }
    OdDbObjectPtr space;
    REQUIRE(database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
}

std::int64_t handleOf(const OdDbObjectId& id)
{
    return std::int64_t(OdUInt64(id.getHandle()));
}

} // namespace krHvtHookCases

TEST_CASE("database hooks: one entry per callback, removal by callback, the notified entity's data, a detach")
{
    using namespace krHvtHookCases;
    KrCApiTest::ApiDrawing drawing;
    KrCApiTest::ActiveDocument services(drawing.document);
    OdDbDatabase* db = drawing.database.get();
    registerApp(db, "MINE");
    appendLine(db);
    const OdDbObjectId tagged = appendLine(db, "MINE");
    seen() = Seen();
    seen().api = &drawing.api;

    CHECK(drawing.api.GetNotificationKind() == 0);
    CHECK(drawing.api.HasDatabaseHooks() == -5001);
    // The named hook and the same unnamed callback twice: one unnamed entry.
    CHECK(drawing.api.AddDatabaseHookW(&secondHook, L"MINE") == 5100);
    CHECK(drawing.api.AddDatabaseHookW(&firstHook, nullptr) == 5100);
    CHECK(drawing.api.AddDatabaseHookA(&firstHook, nullptr) == 5100);
    CHECK(drawing.api.HasDatabaseHooks() == 5100);
    CHECK(drawing.api.GetDatabaseReactor()->GetHooks().size() == 2);

    // Which hooks hear which entity, in which order, and what the notified
    // entity is are tried with the program's own appends, modifications and
    // erasures (the process cases of the C interface's hooks).

    // A callback registered only with a name is not removed by callback.
    CHECK(drawing.api.RemoveDatabaseHook(&secondHook) == 5000);
    CHECK(drawing.api.GetDatabaseReactor()->GetHooks().size() == 2);
    CHECK(drawing.api.RemoveDatabaseHook(&firstHook) == 5100);
    CHECK(drawing.api.RemoveDatabaseHook(&firstHook) == 5000);

    // The notified entity's data through the interface object of its
    // document.
    hvt_name name = {0, handleOf(tagged)};
    hvt_resbufW* data = drawing.api.GetNotifiedEntityDataW(name, 0);
    REQUIRE(data);
    CHECK(data->restype == -1);
    KrAPIReleaseW(data);
    // Outside a notification there is no entity to modify.
    CHECK(drawing.api.ModifyNotifiedEntityW(nullptr) == 0);

    CHECK(drawing.api.ClearDatabaseHooks() == 5100);
    CHECK(drawing.api.HasDatabaseHooks() == -5001);
    CHECK(drawing.api.HasDatabaseHooks2() == -5001);

    // A detach empties the lists; detached, the operations answer -5001.
    CHECK(drawing.api.AddDatabaseHookW(&firstHook, nullptr) == 5100);
    CHECK(drawing.api.AddSelectHookW(&firstHook, nullptr) == 5100);
    drawing.api.SetDocument(nullptr);
    CHECK(drawing.api.HasDatabaseHooks() == -5001);
    CHECK(drawing.api.GetNotificationKind() == -5001);
    CHECK(drawing.api.AddDatabaseHookW(&firstHook, nullptr) == -5001);
    drawing.api.SetDocument(drawing.document.get());
    CHECK(drawing.api.HasDatabaseHooks() == -5001);
    CHECK(drawing.api.GetSelectReactor()->GetHooks().empty());
}

TEST_CASE("selection hooks and the client callback: a refused entity leaves the set with ERRNO 144")
{
    using namespace krHvtHookCases;
    KrCApiTest::ApiDrawing drawing;
    KrCApiTest::ActiveDocument services(drawing.document);
    OdDbDatabase* db = drawing.database.get();
    const OdDbObjectId a = appendLine(db), b = appendLine(db);
    seen() = Seen();

    // An entity-less call without a set: a new, empty, registered set.
    hvt_name set = {0, 0};
    CHECK(drawing.api.AddToSelectionSet(nullptr, nullptr, set, 0) == 5100);
    std::int32_t length = -1;
    CHECK(drawing.api.GetSelectionSetLength(set, &length) == 5100);
    CHECK(length == 0);

    CHECK(drawing.api.AddSelectHookW(&secondHook, nullptr) == 5100);
    const hvt_name first = {0, handleOf(a)}, second = {0, handleOf(b)};
    CHECK(drawing.api.AddToSelectionSet(first, set, set, 0) == 5100);
    seen().answerOfSecond = -5001;
    CHECK(drawing.api.AddToSelectionSet(second, set, set, 0) == -5001);
    CHECK(drawing.Errno() == 144);
    CHECK(drawing.api.IsSelectionSetMember(second, set) == -5001);
    CHECK(drawing.api.GetSelectionSetLength(set, &length) == 5100);
    CHECK(length == 1);
    // A member the hooks refuse again stays a member.
    CHECK(drawing.api.AddToSelectionSet(first, set, set, 0) == -5001);
    CHECK(drawing.api.IsSelectionSetMember(first, set) == 5100);
    CHECK(drawing.api.RemoveSelectHook(&secondHook) == 5100);
    CHECK(drawing.api.AddToSelectionSet(second, set, set, 0) == 5100);

    // The client callback: the previous one handed back, the new stored.
    int marker = 0;
    void* previous = &marker;
    CHECK(drawing.api.SetSelectClientCallback(&marker, &previous) == 5100);
    CHECK(previous == nullptr);
    CHECK(drawing.api.SetSelectClientCallback(nullptr, &previous) == 5100);
    CHECK(previous == &marker);
    CHECK(drawing.api.SetSelectClientCallback(&marker, nullptr) == 5100);
    CHECK(drawing.api.ClearSelectClientCallback() == 5100);
    CHECK(drawing.api.SetSelectClientCallback(nullptr, &previous) == 5100);
    CHECK(previous == nullptr);
}

TEST_CASE("the selection-set slots: member index range, use counts, erase without losing the undo history")
{
    using namespace krHvtHookCases;
    KrCApiTest::ApiDrawing drawing;
    KrCApiTest::ActiveDocument services(drawing.document);
    OdDbDatabase* db = drawing.database.get();
    const OdDbObjectId ids[3] = {appendLine(db), appendLine(db), appendLine(db)};
    hvt_name set = {0, 0};
    for (const OdDbObjectId& id : ids) {
        const hvt_name entity = {0, handleOf(id)};
        REQUIRE(drawing.api.AddToSelectionSet(entity, set[0] ? set : nullptr, set, 0) == 5100);
    }
    hvt_name member = {0, 0};
    CHECK(drawing.api.GetSelectionSetEntity(set, 2, member) == 5100);
    CHECK(member[1] == handleOf(ids[2]));
    for (const std::int32_t index : {3, -1}) {
        CAPTURE(index);
        member[1] = 99;
        CHECK(drawing.api.GetSelectionSetEntity(set, index, member) == -5001);
        CHECK(drawing.Errno() == 137);
        CHECK(member[1] == 0);
    }
    CHECK(drawing.api.ValidateEntityName(member) == -5001);
    CHECK(drawing.Errno() == 2);
    const hvt_name line = {0, handleOf(ids[0])};
    CHECK(drawing.api.ValidateEntityName(line) == 5100);

    // A use count added: one release leaves the set, the second frees it.
    CHECK(drawing.api.AddRefSelectionSet(set) == 5100);
    CHECK(drawing.api.ReleaseSelectionSet(set) == 5100);
    std::int32_t length = 0;
    CHECK(drawing.api.GetSelectionSetLength(set, &length) == 5100);
    CHECK(length == 3);

    // Erasing keeps the drawing's undo history and empties the set.
    db->startUndoRecord();
    const bool hadUndo = db->hasUndo();
    CHECK(drawing.api.EraseSelectionSet(set) == 5100);
    CHECK((!hadUndo || db->hasUndo()));
    for (const OdDbObjectId& id : ids)
        CHECK(id.isErased());
    CHECK(drawing.api.GetSelectionSetLength(set, &length) == 5100);
    CHECK(length == 0);

    CHECK(drawing.api.ReleaseSelectionSet(set) == 5100);
    // A released name: an error, also for the use count and the pickfirst set.
    CHECK(drawing.api.AddRefSelectionSet(set) == -5001);
    CHECK(drawing.Errno() == 2);
    CHECK(drawing.api.EraseSelectionSet(set) == -5001);
    CHECK(drawing.api.SetPickfirstSet(set) == -5001);
    CHECK(drawing.api.SetPickfirstSet(nullptr) == 5100);

    // An empty pickfirst set: -5003 and both lists empty.
    hvt_resbufW* gripped = KrAPIBuildList(5005, L"x", 0);
    hvt_resbufW* pickfirst = gripped;
    hvt_resbufW* keep = gripped;
    CHECK(drawing.api.GetPickfirstSetW(&gripped, &pickfirst) == -5003);
    CHECK(gripped == nullptr);
    CHECK(pickfirst == nullptr);
    KrAPIReleaseW(keep);
}
