// New, saved, closed and listed documents through the interface.
#include "KrCApiAppSupport.h"
#include "KrCustomEvent.h"
#include "KrFileData.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace KrCApiDocumentsTest {

using namespace KrCApiTest;

// A drawing with a file record; a save writes the text "saved" to the
// record's file (the target's when one is given) and keeps DBMOD.
class FileDatabase : public ApiDatabase
{
public:
    // The record stays owned by data; the caller gets a plain pointer that is valid only while
    // this database holds that record.
    CKrFileData* GetFileData() const override { return data.get(); }
    OdString GetFileDataName() const override { return OdString(QString(data->GetFileName())); }
    bool SaveFile(const CKrFileData* target, bool) override
    {
        // A target overrides the drawing's own record for both path and type. Both are noted
        // before the file is opened, so a failed write still counts as an attempt, and savedTo and
        // savedTypes stay in step index by index.
        const QString path = target ? QString(target->GetFileName()) : QString(data->GetFileName());
        savedTo << path;
        savedTypes << (target ? target->GetFileType() : data->GetFileType());
        QFile file(path);
        // Truncate drops the former contents, so a rewritten file holds exactly the five bytes of
        // "saved". A folder that does not exist makes the open fail and the save answer false.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("saved") == 5;
    }
    OdInt16 getDBMOD() const override { return modified; }
    bool setDBMOD(OdInt16 value) override
    {
        modified = value;
        return true;
    }
    std::shared_ptr<CKrFileData> data = CKrFileData::Create();
    QStringList savedTo;
    QList<int> savedTypes;
    // Starts as changed. SaveFile leaves it alone, so a 0 seen after a save must have come through
    // setDBMOD.
    OdInt16 modified = 1;
};

OdSmartPtr<FileDatabase> NewFileDatabase(const QString& path)
{
    OdSmartPtr<FileDatabase> database = OdRxObjectImpl<FileDatabase>::createObject();
    database->initialize(OdDb::kEnglish);
    database->data->SetFileName(CKrString(path));
    // Type 1 is the drawing's own type in these tests; a save that falls back on the record is
    // recognised by it.
    database->data->SetFileType(1);
    return database;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both read as empty, so comparing with a non-empty text also
    // proves that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // REQUIRE ends the test case here, since later checks would mean nothing without the prepared
    // file.
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records the close events posted to the application.
struct CloseEvents : QObject
{
    // The filter sits on the application object, so a QCoreApplication must exist before this is
    // built and still exist when it is destroyed.
    CloseEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Other events pass on untouched. This test must also come before the cast below, which
        // relies on the event type alone.
        if (event->type() != QEvent::Type(kEvtCloseDocument))
            return false;
        closed.push_back(static_cast<CKrCustomEvent*>(event)->GetDocument());
        // Returning true ends the delivery, so the document is not really closed and the noted
        // pointer can still be compared afterwards.
        return true;
    }
    std::vector<CKrDocument*> closed;
};

} // namespace KrCApiDocumentsTest

using namespace KrCApiDocumentsTest;

TEST_CASE("A new document from a template")
{
    // doctest runs the test case anew for each subcase, so each one starts with its own drawing,
    // services and empty request lists.
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);

    SUBCASE("a template that is not found is reported, nothing is made")
    {
        // The name has no entry in services.found, so the search fails before the document manager
        // is asked.
        CHECK(drawing.api.NewDocumentW(L"", L"missing.dwt") == -5001);
        CHECK(services.written == QStringList{QStringLiteral("\nTemplate \"missing.dwt\" cannot be loaded.\n")});
        CHECK(services.documents.newRequests.empty());
    }
    SUBCASE("a template found gives its full path to the request and to FCTEMPLATE")
    {
        services.found[QStringLiteral("plan.dwt")] = QStringLiteral("/support/plan.dwt");
        // The new drawing starts unnamed and with type 1, so the name "named" and the type -1
        // checked below can only come from the call.
        IdDrawing made(2, NewFileDatabase(QString()));
        // The manager hands out this document as its answer; made keeps ownership and must outlive
        // the call.
        services.documents.made = made.document.get();
        CHECK(drawing.api.NewDocumentW(L"named", L"plan.dwt") == 5100);
        REQUIRE(services.documents.newRequests.size() == 1);
        CHECK(services.documents.newRequests[0].first == QStringLiteral("/support/plan.dwt"));
        CHECK(QString(services.host.templatePath) == QStringLiteral("/support/plan.dwt"));
        // The cast holds because made was built on a FileDatabase.
        auto* database = static_cast<FileDatabase*>(made.database.get());
        CHECK(QString(database->data->GetFileName()) == QStringLiteral("named"));
        CHECK(database->data->GetFileType() == -1);
    }
    SUBCASE("no template: a plain new document; a manager that makes none is a failure")
    {
        // services.documents.made is left unset, so the request reaches the manager but yields no
        // document, and the call fails.
        CHECK(drawing.api.NewDocumentW(L"", L"") == -5001);
        REQUIRE(services.documents.newRequests.size() == 1);
        CHECK(services.documents.newRequests[0].first.isEmpty());
        CHECK(services.documents.newRequests[0].second == 1);
        CHECK(services.host.templatePath.isEmpty());
    }
}

TEST_CASE("Opening a document checks the file and the manager's answer")
{
    QTemporaryDir folder;
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);
    const QString path = folder.filePath(QStringLiteral("a.dxf"));
    Write(path, "0\nEOF\n");
    services.found[QStringLiteral("a.dxf")] = path;
    // This name fails in the search. The single request counted below belongs to the next call,
    // which proves that the manager was not asked here.
    CHECK(drawing.api.OpenDocumentW(L"missing.dxf", 0) == -5001);
    CHECK(drawing.api.OpenDocumentW(L"a.dxf", 1) == -5001); // the manager opened nothing
    REQUIRE(services.documents.openRequests.size() == 1);
    // The argument 1 given to the interface arrives at the manager as 2.
    CHECK(services.documents.openRequests[0].second == 2);
    // With a document to hand back, the same file now opens; only the manager's answer has
    // changed.
    services.documents.made = drawing.document.get();
    CHECK(drawing.api.OpenDocumentA("a.dxf", 0) == 5100);
}

TEST_CASE("Saving the active drawing with a backup beside it")
{
    QTemporaryDir folder;
    // The name has two dots on purpose. Exchanging what follows the last dot gives plan.rev.bak,
    // while cutting at the first would give plan.bak.
    const QString path = folder.filePath(QStringLiteral("plan.rev.dxf"));
    Write(path, "before");
    // An older backup is already there, so the save has to replace it rather than stop at it.
    Write(folder.filePath(QStringLiteral("plan.rev.bak")), "older");
    // A file that only the last-dot rule would take for the backup.
    Write(folder.filePath(QStringLiteral("plan.bak")), "unrelated");
    IdDrawing drawing(1, NewFileDatabase(path));
    auto* database = static_cast<FileDatabase*>(drawing.database.get());
    AppServices services;
    services.Open(drawing);
    services.host.saveBackup = true;

    CHECK(drawing.api.SaveActiveDocument() == 5100);
    // The backup holds the bytes from before the save, so it must be taken before SaveFile
    // truncates the drawing's file.
    CHECK(Contents(folder.filePath(QStringLiteral("plan.rev.bak"))) == "before");
    CHECK(Contents(folder.filePath(QStringLiteral("plan.bak"))) == "unrelated");
    CHECK(Contents(path) == "saved");
    CHECK(database->modified == 0);

    SUBCASE("a read-only drawing is not saved, nor closed with the save-first flag")
    {
        // The save above cleared the mark. Setting it again lets the check below show that a
        // refused save does not clear it.
        database->modified = 1;
        database->data->SetReadOnly(true);
        CloseEvents events;
        CHECK(drawing.api.SaveActiveDocument() == -5001);
        CHECK(drawing.api.CloseActiveDocument(1) == -5001);
        // A close is posted, not sent, so the queue has to run before an empty list proves that
        // none was asked for.
        QCoreApplication::processEvents();
        CHECK(events.closed.empty());
        CHECK(database->modified == 1);
        // The one entry is the successful save made before the subcases.
        CHECK(database->savedTo.size() == 1);
    }
    SUBCASE("a close without saving is posted and done by the event loop")
    {
        CloseEvents events;
        CHECK(drawing.api.CloseActiveDocument(0) == 5100);
        // Still empty right after the call: the document stays usable until control returns to the
        // event loop.
        CHECK(events.closed.empty());
        QCoreApplication::processEvents();
        REQUIRE(events.closed.size() == 1);
        CHECK(events.closed[0] == drawing.document.get());
    }
}

TEST_CASE("Save-as takes an existing file only, and completes a name of no drawing type with .dwg")
{
    QTemporaryDir folder;
    IdDrawing drawing(1, NewFileDatabase(folder.filePath(QStringLiteral("plan.dxf"))));
    auto* database = static_cast<FileDatabase*>(drawing.database.get());
    AppServices services;
    services.Open(drawing);
    // The upper-case suffix shows that letter case does not matter when the type is chosen from
    // the name.
    Write(folder.filePath(QStringLiteral("x.DWT")), "template");
    Write(folder.filePath(QStringLiteral("x.txt")), "notes");

    // The string is kept in a variable because c_str() points into it and must stay valid during
    // the call.
    const std::wstring dwt = folder.filePath(QStringLiteral("x.DWT")).toStdWString();
    CHECK(drawing.api.SaveActiveDocumentAsW(dwt.c_str()) == 5100);
    // The type follows the new name's suffix: 5 for the template, not the 1 in the drawing's
    // record.
    CHECK(database->savedTypes.last() == 5);

    // A path that does not exist: nothing is written.
    const std::wstring none = folder.filePath(QStringLiteral("none.dxf")).toStdWString();
    CHECK(drawing.api.SaveActiveDocumentAsW(none.c_str()) == -5001);
    // Still only the template save, so the refusal came before SaveFile was reached.
    CHECK(database->savedTo.size() == 1);
    CHECK_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.dxf"))));
    // x.txt exists: x.txt.dwg is written, with the drawing's type; x.txt
    // stays as it was.
    const std::wstring txt = folder.filePath(QStringLiteral("x.txt")).toStdWString();
    CHECK(drawing.api.SaveActiveDocumentAsW(txt.c_str()) == 5100);
    CHECK(database->savedTo.last() == folder.filePath(QStringLiteral("x.txt.dwg")));
    CHECK(database->savedTypes.last() == 1);
    CHECK(Contents(folder.filePath(QStringLiteral("x.txt"))) == "notes");
}

TEST_CASE("The document list pairs ids with file names and skips unnamed drawings")
{
    IdDrawing named(3, NewFileDatabase(QStringLiteral("/drawings/a.dxf")));
    // An empty file name makes this drawing open but unnamed; it should add neither an id nor a
    // name to the list.
    IdDrawing unnamed(4, NewFileDatabase(QString()));
    AppServices services;
    services.Open(named);
    services.Open(unnamed);
    hvt_resbufW* list = nullptr;
    REQUIRE(named.api.GetDocumentListW(&list) == 5100);
    REQUIRE(list);
    // Each drawing takes two linked nodes, a short with the id and then a string with the file
    // name. Here that is 3, then /drawings/a.dxf, then the end, as drawing 4 is skipped.
    CHECK(list->restype == 5003);
    CHECK(list->resval.rint == 3);
    REQUIRE(list->rbnext);
    CHECK(KrAPIText(list->rbnext->resval.rstring) == QStringLiteral("/drawings/a.dxf"));
    CHECK(list->rbnext->rbnext == nullptr);
    // The caller owns the returned chain and releases it with the function of the same width, wide
    // here and narrow below.
    KrAPIReleaseW(list);

    hvt_resbufA* narrow = nullptr;
    CHECK(named.api.GetDocumentListA(&narrow) == 5100);
    CHECK(narrow != nullptr);
    KrAPIReleaseA(narrow);
}

TEST_CASE("Looking a document up by its id hands nothing out and answers -5001, with ERRNO cleared")
{
    IdDrawing open(3);
    AppServices services;
    services.Open(open);
    auto* drawing = static_cast<ApiDatabase*>(open.database.get());
    // Both buffers start with known text, so anything written by the lookup would show.
    char first[8] = "kept", second[8] = "kept";
    wchar_t path[260] = {};
    // Id 3 belongs to the open drawing and 9 to none; the answer is the same for both.
    for (const short id : {short(3), short(9)}) {
        CAPTURE(id);
        open.api.FindFileW(L"", path); // a refused search leaves ERRNO 106
        // Without a non-zero ERRNO beforehand, the later check for 0 would pass even if the lookup
        // never touched it.
        REQUIRE(drawing->errorNumber == 106);
        CHECK(open.api.LookupDocumentW(L"ignored", id, first, second) == -5001);
        CHECK(drawing->errorNumber == 0);
        open.api.FindFileW(L"", path); // a refused search leaves ERRNO 106
        REQUIRE(drawing->errorNumber == 106);
        CHECK(open.api.LookupDocumentA("ignored", id, first, second) == -5001);
        CHECK(drawing->errorNumber == 0);
        CHECK(QByteArray(first) == "kept");
        CHECK(QByteArray(second) == "kept");
    }
}
