// The C interface object: the entry convention, the table as clients call
// it, attaching and detaching a document, entity names.
#include "KrCApiTestSupport.h"
#include "KrHvtDialogs.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <array>
#include <functional>
#include <string>

using namespace KrCApiTest;

TEST_CASE("the C interface's entry convention: ERRNO cleared on entry, kept until the next call, none without a drawing")
{
    ApiDrawing drawing;
    CHvtWrapper application;
    CKrAPI2& document = drawing.api;

    // Operations on a drawing answer -5001 on the application-wide object,
    // which has no drawing: the document's ERRNO is not its to touch.
    REQUIRE(drawing.RefuseASearch() == 106);
    CHECK(application.GetMouseHookMode() == -5001);
    CHECK(application.RegAppW(L"MYAPP") == -5001);
    CHECK(application.GetDatabase() == nullptr);
    CHECK(drawing.Errno() == 106);

    // A failure's reason stays readable until the next call clears it.
    CHECK(document.BuildListW(85, 1, 0) == nullptr);
    CHECK(drawing.Errno() == 22);
    CHECK(drawing.Errno() == 22);
    CHECK(document.IsDigit('7') == 1);
    CHECK(drawing.Errno() == 0);

    // The operations without names keep their places: unsupported ones
    // answer -5001 with ERRNO 0, one only clears ERRNO, one answers 0.
    const std::vector<std::pair<const char*, std::function<int(CKrAPI2&)>>> unnamed = {
        {"280", [](CKrAPI2& api) { return api.Reserved280(); }},
        {"346", [](CKrAPI2& api) { return api.Reserved346(0); }},
        {"404", [](CKrAPI2& api) { return api.Reserved404(); }},
        {"264", [](CKrAPI2& api) { return api.Reserved264(), 1; }},
        {"217", [](CKrAPI2& api) { return api.Reserved217(); }},
    };
    const int expected[] = {-5001, -5001, -5001, 1, 0};
    for (std::size_t i = 0; i < unnamed.size(); ++i) {
        INFO(unnamed[i].first);
        REQUIRE(drawing.RefuseASearch() == 106);
        CHECK(unnamed[i].second(document) == expected[i]);
        CHECK(drawing.Errno() == (i == 4 ? 106 : 0));
    }
    // A family that is not built yet answers as an unsupported operation.
    REQUIRE(drawing.RefuseASearch() == 106);
    CHECK(document.TblDelete(L"LAYER", L"0") == -5001);
    CHECK(document.EntMake(nullptr, nullptr) == -5001);
    CHECK(drawing.Errno() == 0);
}

TEST_CASE("the C interface's table reaches the same operations on the application-wide object and a document's")
{
    ApiDrawing drawing;
    ActiveDocument services;
    // KRAPI: the application-wide object without an active document, the
    // active document's with one; the per-document form takes any.
    REQUIRE(KRAPI() == &services.application);
    CHECK(KRAPI(drawing.document.get()) == &drawing.api);
    services.manager.document = drawing.document;
    CHECK(KRAPI() == &drawing.api);
    CHECK(KRAPI(nullptr) == &services.application);

    struct Row
    {
        const char* name;
        std::function<long long(CKrAPI2*)> call;
        bool sameOnBoth;
    };
    const Row rows[] = {
        {"GetResultType", [](CKrAPI2* a) { return a->GetResultType(1071); }, true},
        {"IsDigit", [](CKrAPI2* a) { return a->IsDigit(55); }, true},
        {"ToUpper", [](CKrAPI2* a) { return a->ToUpper(97); }, true},
        {"WcMatchW", [](CKrAPI2* a) { return a->WcMatchW(L"DWG", L"DWG,DXF"); }, true},
        {"GetDocument", [](CKrAPI2* a) { return a->GetDocument() != nullptr; }, false},
        {"GetDatabase", [](CKrAPI2* a) { return a->GetDatabase() != nullptr; }, false},
    };
    CKrAPI2* application = KRAPI(nullptr);
    CKrAPI2* document = KRAPI(drawing.document.get());
    for (const Row& row : rows) {
        INFO(row.name);
        CHECK((row.call(application) == row.call(document)) == row.sameOnBoth);
    }
    CHECK(document->GetDocument() == drawing.document.get());
    CHECK(document->GetDatabase() == drawing.database.get());
}

TEST_CASE("the C interface object without a document: its accessors answer nothing")
{
    CHvtWrapper application;
    CHECK(application.GetDocument() == nullptr);
    CHECK(application.GetDatabaseUnchecked() == nullptr);
    CHECK(application.GetUserIO() == nullptr);
    CHECK(application.GetDocumentUserIO() == nullptr);
    CHECK(application.GetActiveView() == nullptr);
    CHECK(application.GetImageLibraries() != nullptr);
    CHECK(application.GetDialogHost() == nullptr);
    application.ResetErrno();
    application.StartUndoRecord();
    CHECK_FALSE(application.IsUndoRecordStarted());
}

TEST_CASE("attaching a document hands its dialog host what it works with; detaching lets the document's state go")
{
    ApiDrawing drawing; // attached once
    CHvtWrapper& api = drawing.api;
    auto* host = dynamic_cast<CHvtDialogsHost*>(api.GetDialogHost());
    REQUIRE(host);
    const int serial = host->serial;
    api.SetDocument(drawing.document.get());
    CHECK(api.GetDialogHost() == host);
    const std::vector<std::string> attach = {"document", "engine 0", "images", "api"};
    std::vector<std::string> twice = attach;
    twice.insert(twice.end(), attach.begin(), attach.end());
    CHECK(host->calls == twice);
    CHECK(host->document == drawing.document.get());
    CHECK(host->images == api.GetImageLibraries());
    CHECK(host->api == &api);

    // What the document held: a registered set (the last entity, which the
    // running program's drawing sets, is the in-program case of a drawing
    // replaced in its document).
    std::int64_t name[2] = {0, 0};
    REQUIRE(api.AddToSelectionSet(nullptr, nullptr, name, 0) == 5100);
    REQUIRE(CKrAPI::GetSSPtr(name) != nullptr);

    api.SetDocument(nullptr);
    CHECK(api.GetDialogHost() == nullptr);
    CHECK(api.GetDocument() == nullptr);
    CHECK(CKrAPI::GetSSPtr(name) == nullptr);
    CHECK(api.GetSelectionSets()->GetCount() == 0);

    // Attached again: a new host, whose handles are its own.
    api.SetDocument(drawing.document.get());
    auto* again = dynamic_cast<CHvtDialogsHost*>(api.GetDialogHost());
    REQUIRE(again);
    CHECK(again->serial != serial);
    CHECK(again->calls == attach);
}

TEST_CASE("entity names are {0, handle} in the object's drawing: looked up, never taken for addresses")
{
    ApiDrawing drawing;
    OdDbObjectId line;
    {
        OdDbObjectPtr space;
        REQUIRE(drawing.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        line = static_cast<OdDbBlockTableRecord*>(space.get())
                   ->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
    }
    std::int64_t name[2] = {9, 9};
    REQUIRE(CKrAPI::GetADSName(name, line) == 5100);
    CHECK(name[0] == 0);
    CHECK(name[1] == OdInt64(OdUInt64(line.getHandle())));
    OdDbObjectId back;
    CHECK(CKrAPI::GetObjectId(back, name, drawing.database.get()) == 5100);
    CHECK(back == line);

    const struct
    {
        std::int64_t first, second;
    } refused[] = {
        {1, name[1]},                    // the first word is not 0
        {0, 0},                          // no handle
        {0, 0x7FFFFFFFFFFF},             // no object has it
        {0, std::int64_t(&drawing)},     // an address means nothing here
    };
    for (const auto& row : refused) {
        const std::int64_t words[2] = {row.first, row.second};
        OdDbObjectId id = line;
        CHECK(CKrAPI::GetObjectId(id, words, drawing.database.get()) == -5001);
        CHECK(id.isNull());
    }
    CHECK(CKrAPI::GetObjectId(back, name, nullptr) == -5001);
    CHECK(CKrAPI::GetADSName(name, OdDbObjectId()) == -5001);
    CHECK((name[0] == 0 && name[1] == 0));
}
