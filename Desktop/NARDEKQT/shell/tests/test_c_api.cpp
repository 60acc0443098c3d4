// The C interface in the running application: its objects through KRAPI,
// the undo step of the changes made through it, the last entity of a
// drawing, what it prints in the command window, and an add-in that calls
// it.
#include "KrAddin.h"
#include "KrCommandWindow.h"
#include "KrHvtWrapper.h"
#include "KrMainWindowImpl.h"
#include "KrRoutingTestSupport.h"
#include "KrTestSupport.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdTestUndoMemory.h"
#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>

using namespace KrRoutingTest;

namespace {
struct CApiOutput : CKrOutputListener
{
    QStringList messages;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

OdDbObjectId capiAddLine(OdDbDatabase* database)
{
    OdDbObjectPtr space = database->getModelSpaceId().openObject(OdDb::kForWrite);
    return OdDbBlockTableRecord::cast(space.get())->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
}

OdGePoint3d capiStart(const OdDbObjectId& line)
{
    return OdDbLine::cast(line.openObject().get())->startPoint();
}

// A change as the interface's changing operations make it: the undo record
// first.
void capiMove(CKrAPI2* api, const OdDbObjectId& line, const OdGePoint3d& start)
{
    api->StartUndoRecord();
    OdDbLine::cast(line.openObject(OdDb::kForWrite).get())->setStartPoint(start);
}
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "KRAPI hands out the active document's object, the application's without one")
{
    CHECK(KRAPI() == services().GetHvtWrapper(document));
    CHECK(KRAPI(document) == services().GetHvtWrapper(document));
    CHECK(KRAPI(nullptr) == services().GetHvtWrapper(nullptr));
    CHECK(KRAPI()->GetDocument() == document);
    CHECK(KRAPI(nullptr)->GetDocument() == nullptr);
}

TEST_CASE_FIXTURE(RoutingFixture, "changes through the C interface in one LISP evaluation are one undo step; a running command's are its own")
{
    OdDbDatabase* database = document->GetDatabase().get();
    REQUIRE(database);
    // The drawing's undo kept in memory, and recorded.
    OdSmartPtr<OdTestUndoMemory> undo = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    database->setUndoController(undo.get());
    database->disableUndoRecording(false);
    CKrAPI2* api = KRAPI(document);
    const OdDbObjectId line = capiAddLine(database);
    database->startUndoRecord();
    capiMove(api, line, OdGePoint3d(5, 5, 5)); // before the evaluation: a step of its own

    // An evaluation starts: two changes, one step.
    api->ResetUndoRecordFlag();
    capiMove(api, line, OdGePoint3d(1, 1, 1));
    capiMove(api, line, OdGePoint3d(2, 2, 2));
    REQUIRE(database->undo());
    CHECK(capiStart(line) == OdGePoint3d(5, 5, 5));

    // Inside a command the command's own bracket covers the change: the
    // interface opens no record.
    bool opened = true;
    AddCommand(QStringLiteral("CAPICHANGE"), [&](OdEdCommandContext*) {
        auto* wrapper = static_cast<CHvtWrapper*>(api);
        wrapper->ResetUndoRecordFlag();
        capiMove(api, line, OdGePoint3d(3, 3, 3));
        opened = wrapper->IsUndoRecordStarted();
    });
    Type(document, QStringLiteral("CAPICHANGE"));
    CHECK_FALSE(opened);
    CHECK(capiStart(line) == OdGePoint3d(3, 3, 3));
}

TEST_CASE_FIXTURE(RoutingFixture, "the C interface's last entity: the latest appended one, none once it is erased")
{
    auto* api = static_cast<CHvtWrapper*>(KRAPI(document));
    OdDbDatabase* database = document->GetDatabase().get();
    const OdDbObjectId first = capiAddLine(database);
    CHECK(api->GetLastEntity() == first);
    const OdDbObjectId second = capiAddLine(database);
    CHECK(api->GetLastEntity() == second);
    // Erasing another entity leaves it; erasing it clears it.
    REQUIRE(first.openObject(OdDb::kForWrite)->erase() == eOk);
    CHECK(api->GetLastEntity() == second);
    REQUIRE(second.openObject(OdDb::kForWrite)->erase() == eOk);
    CHECK(api->GetLastEntity().isNull());
}

TEST_CASE_FIXTURE(RoutingFixture, "EntStep steps around the entity the drawing appended last, which it never moves; "
                                  "once that one is erased, around the first")
{
    auto* api = static_cast<CHvtWrapper*>(KRAPI(document));
    OdDbDatabase* database = document->GetDatabase().get();
    const OdDbObjectId a = capiAddLine(database);
    const OdDbObjectId b = capiAddLine(database);
    const OdDbObjectId c = capiAddLine(database);
    const auto word = [](const OdDbObjectId& id) {
        std::int64_t name[2] = {0, 0};
        CKrAPI::GetADSName(name, id);
        return name[1];
    };
    const struct
    {
        int kind, status;
        OdDbObjectId expected;
    } rows[] = {
        {0, 5100, a}, {1, 5100, c}, {2, -5001, OdDbObjectId()}, {3, 5100, b}, {4, 5100, c}, {5, -5001, OdDbObjectId()},
    };
    for (const auto& row : rows) {
        CAPTURE(row.kind);
        std::int64_t out[2] = {7, 7};
        CHECK(api->EntStep(row.kind, out) == row.status);
        CHECK(out[1] == (row.expected.isNull() ? 0 : word(row.expected)));
        CHECK(api->GetLastEntity() == c);
    }
    // The last one erased: the drawing forgets it, and the step starts from
    // the first entity, which it remembers from then on.
    REQUIRE(c.openObject(OdDb::kForWrite)->erase() == eOk);
    REQUIRE(api->GetLastEntity().isNull());
    std::int64_t out[2] = {0, 0};
    CHECK(api->EntStep(2, out) == 5100);
    CHECK(out[1] == word(b));
    CHECK(api->GetLastEntity() == a);
}

TEST_CASE_FIXTURE(RoutingFixture, "a drawing that replaces another in its document leaves the C interface without the "
                                  "old drawing's last entity and selection sets")
{
    auto* api = static_cast<CHvtWrapper*>(KRAPI(document));
    OdDbDatabase* before = document->GetDatabase().get();
    capiAddLine(before);
    REQUIRE_FALSE(api->GetLastEntity().isNull());
    std::int64_t set[2] = {0, 0};
    REQUIRE(api->AddToSelectionSet(nullptr, nullptr, set, 0) == 5100);
    std::int32_t length = -1;
    REQUIRE(api->GetSelectionSetLength(set, &length) == 5100);

    REQUIRE(api->NewDrawingInActiveDocumentW(L"", L"") == 5100);
    REQUIRE(document->GetDatabase().get() != before);
    CHECK(api->GetDocument() == document);
    CHECK(api->GetLastEntity().isNull());
    CHECK(api->GetSelectionSetLength(set, &length) == -5001);
}

TEST_CASE_FIXTURE(RoutingFixture, "the C interface prints in the active drawing's command window: formatted text as written")
{
    CKrMainWindowImpl window;
    CKrCommandWindow* commandWindow = window.GetCommandWindow();
    REQUIRE(commandWindow);
    CApiOutput output;
    services().AddOutputListener(&output);
    CHECK(KRAPI()->PrintFormattedW(L"%ls", L"<b>x</b>") == 5100);
    CHECK(KRAPI()->PrintW(L"<b>y</b>") == 5100);
    services().RemoveOutputListener(&output);
    CHECK(output.messages == QStringList({QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), QStringLiteral("<b>y</b>")}));
    // The formatted text reads as written, never as markup.
    CHECK(commandWindow->GetHistoryText().contains(QStringLiteral("<b>x</b>")));
}

TEST_CASE_FIXTURE(RoutingFixture, "an add-in beside velmc finds KRAPI in velmc and prints through it" *
                                      KrProgramOnly("the add-in resolves KRAPI from velmc, which exports it"))
{
    CKrMainWindowImpl window;
    REQUIRE(window.GetCommandWindow());
    CApiOutput output;
    services().AddOutputListener(&output);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KrSampleAddin.so"));
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    INFO(::dlerror());
    REQUIRE(module);
    auto entry = reinterpret_cast<KrAddinEntryFunction>(::dlsym(module, KR_ADDIN_ENTRY_NAME));
    REQUIRE(bool(entry));
    int function = 1;
    CHECK(entry(kKrAddinLoad, nullptr) == 5100);
    CHECK(entry(kKrAddinInvoke, &function) == 5100);
    CHECK(entry(kKrAddinUnload, nullptr) == 5100);
    // Only its entries are exported.
    CHECK(::dlsym(module, KRX_ENTRY_NAME) != nullptr);
    CHECK(::dlsym(module, "kr_krx_api_version") == nullptr);
    ::dlclose(module);
    services().RemoveOutputListener(&output);
    CHECK(output.messages == QStringList({QStringLiteral("Hello from the sample add-in")}));
    CHECK(window.GetCommandWindow()->GetHistoryText().contains(QStringLiteral("Hello from the sample add-in")));
}

TEST_CASE_FIXTURE(RoutingFixture, "a prompt of the C interface goes on on a command-window line that a program left "
                                  "without a closing space, or starts a line of its own when it begins with one" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    CKrMainWindowImpl window;
    CKrCommandWindow* commandWindow = window.GetCommandWindow();
    REQUIRE(commandWindow);
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    // The lines of the history that begin with the text (the answers are
    // typed ahead, so the history marks them as such: "» ", left out here).
    const auto linesOf = [&](const QString& start) {
        QStringList lines;
        for (QString line : commandWindow->GetHistoryText().split(QLatin1Char('\n')))
            if (line.replace(QStringLiteral("\u00bb "), QString()).startsWith(start))
                lines << line;
        return lines;
    };

    // Printed "Value" ends without a space: the prompt continues its line.
    Type(document, QStringLiteral("(progn (princ \"Value1\") (getstring \"Name: \"))\nabc\n"));
    Drain();
    CHECK(linesOf(QStringLiteral("Value1")) == QStringList{QStringLiteral("Value1Name: abc")});
    // A prompt that begins with a line feed ends that line first.
    Type(document, QStringLiteral("(progn (princ \"Value2\") (getstring \"\\nName: \"))\nabc\n"));
    Drain();
    CHECK(linesOf(QStringLiteral("Value2")) == QStringList{QStringLiteral("Value2")});
    CHECK(linesOf(QStringLiteral("Name: abc")).size() == 1);
    // After a space nothing changes: the prompt has its own line.
    Type(document, QStringLiteral("(progn (princ \"Value3 \") (getstring \"Name: \"))\nabc\n"));
    Drain();
    CHECK(linesOf(QStringLiteral("Value3")) == QStringList{QStringLiteral("Value3")});
}
