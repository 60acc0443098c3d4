// A drawing opened into, or made new in, the active document through the C
// interface: the document stays, its drawing is replaced, and the document's
// own interface object follows the new drawing.
#include "KrAPI.h"
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrRoutingTestSupport.h"
#include "KrTestSupport.h"
#include "OdDbSymbolTables.h"
#include "OdStreamBuf.h"
#include <QFileInfo>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krcapi_drawing_swap_tests {

bool HasRecord(const OdDbObjectId& tableId, const char* name)
{
    const OdDbObjectPtr object = tableId.openObject();
    const auto* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
    return table && table->has(OdString(name));
}

bool HasLayer(const OdDbDatabasePtr& database, const char* name)
{
    return HasRecord(database->getLayerTableId(), name);
}

CKrFileData* FileDataOf(const OdDbDatabasePtr& database)
{
    auto* drawing = dynamic_cast<CKrDatabase*>(database.get());
    return drawing ? drawing->GetFileData() : nullptr;
}

} // namespace krcapi_drawing_swap_tests

TEST_CASE_FIXTURE(RoutingFixture, "a drawing opened into the active document replaces its drawing, and a new one "
                                  "replaces that; the document and its id stay")
{
    using namespace krcapi_drawing_swap_tests;
    // A drawing file with a layer of its own, written beside the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("swapped.dxf"));
    {
        CKrHostAppServices* hostServices = services().GetHostAppServices();
        REQUIRE(hostServices);
        const OdDbDatabasePtr other = hostServices->createDatabase(true, OdDb::kMetric);
        REQUIRE(other);
        OdDbObjectPtr table = other->getLayerTableId().openObject(OdDb::kForWrite);
        auto* layers = static_cast<OdDbSymbolTable*>(table.get());
        OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        layer->setName(OdString("KRSWAP"));
        REQUIRE_FALSE(layers->add(layer.get()).isNull());
        OdStreamBufPtr file = OdFileBuf::open(OdString(path), Oda::kFileWrite, Oda::kCreateAlways);
        other->writeFile(file.get(), OdDb::kDxf, OdDb::kDHL_CURRENT);
    }
    REQUIRE(documents().GetActiveDocument() == document);
    const OdInt16 id = document->GetDocumentId();
    const OdDbDatabasePtr first = document->GetDatabase();
    REQUIRE(first);
    CKrAPI2* api = KRAPI(document);
    REQUIRE(api);

    // Refused: a file that is not there, and nothing changes.
    CHECK(api->OpenDrawingInActiveDocumentW(dir.filePath(QStringLiteral("missing.dxf")).toStdWString().c_str(), 0) ==
          -5001);
    CHECK(api->OpenDrawingInActiveDocumentW(nullptr, 0) == -5001);
    CHECK(document->GetDatabase() == first);

    // Opened read-only into the document.
    CHECK(api->OpenDrawingInActiveDocumentA(path.toLocal8Bit().constData(), 1) == 5100);
    const OdDbDatabasePtr opened = document->GetDatabase();
    REQUIRE(opened);
    CHECK(opened != first);
    CHECK(documents().GetActiveDocument() == document);
    CHECK(document->GetDocumentId() == id);
    CHECK(HasLayer(opened, "KRSWAP"));
    REQUIRE(FileDataOf(opened));
    CHECK(QFileInfo(QString(FileDataOf(opened)->GetFileName())).canonicalFilePath() ==
          QFileInfo(path).canonicalFilePath());
    CHECK(FileDataOf(opened)->IsReadOnly());
    CHECK_FALSE(opened->hasUndo()); // nothing of the load to undo
    // The document's interface object works on the new drawing.
    CHECK(KRAPI(document)->RegAppW(L"krswapapp") == 5100);
    CHECK(HasRecord(opened->getRegAppTableId(), "KRSWAPAPP"));
    CHECK_FALSE(HasRecord(first->getRegAppTableId(), "KRSWAPAPP"));

    // A new drawing without a template: a default one of the present units,
    // with an automatic name; then one with the name given.
    CHECK(api->NewDrawingInActiveDocumentW(L"", L"") == 5100);
    const OdDbDatabasePtr fresh = document->GetDatabase();
    REQUIRE(fresh);
    CHECK(fresh != opened);
    CHECK_FALSE(HasLayer(fresh, "KRSWAP"));
    CHECK(fresh->getMEASUREMENT() == OdDb::kMetric);
    REQUIRE(FileDataOf(fresh));
    CHECK_FALSE(QString(FileDataOf(fresh)->GetFileName()).isEmpty());
    CHECK(FileDataOf(fresh)->GetFileType() == -1);
    CHECK(api->NewDrawingInActiveDocumentA("named.dwg", "") == 5100);
    CHECK(QString(FileDataOf(document->GetDatabase())->GetFileName()) == QStringLiteral("named.dwg"));

    // From the template file: its layer comes along.
    CHECK(api->NewDrawingInActiveDocumentW(L"", path.toStdWString().c_str()) == 5100);
    CHECK(HasLayer(document->GetDatabase(), "KRSWAP"));
    CHECK(document->GetDocumentId() == id);
}
