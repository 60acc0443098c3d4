// The document and its user-input service around a drawing's attachment:
// the service's device face is registered with the document's display
// device, and the previous selection goes with the drawing it names.
#include "KrDocumentsTestSupport.h"
#include "KrSelectionUserIO.h"
#include "KrUserIO.h"
#include "KrViDisplayDevice.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"

namespace {
CKrDatabasePtr userInputDrawing(KrDocumentsWorld& w)
{
    CKrDatabasePtr drawing(CKrDatabase::cast(w.host->createDatabase(true, OdDb::kMetric).get()));
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(10, 0, 0));
    OdDbObjectPtr model = drawing->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
    return drawing;
}
} // namespace

TEST_CASE("attaching and detaching a drawing: the user-input service's device face and previous selection" *
          kKrRunnerOnly)
{
    KrDocumentsWorld w;
    std::shared_ptr<CKrDocumentImpl> document = w.manager->CreateDocumentObject();
    CKrUserIO* io = document->GetUserIO();
    REQUIRE(io);
    CKrDeviceReactor* face = io->GetDeviceReactor();
    REQUIRE(face);
    auto* selection = dynamic_cast<CKrSelectionUserIO*>(io);
    REQUIRE(selection);

    document->AttachDatabase(userInputDrawing(w));
    REQUIRE(document->GetDisplayDevice());
    CHECK(document->GetDisplayDevice()->HasReactor(face));
    // A window round the line: the previous selection holds it.
    std::vector<OdGePoint3d> corners{{-1, -1, 0}, {11, 1, 0}};
    CHECK(selection->DoSSGet(9, document->GetWorkingSelectionSet(), 0, CKrString(), CKrString(), nullptr, &corners,
                             false, 0, nullptr) == 5100);
    std::vector<OdDbObjectId> previous;
    REQUIRE(io->GetPreviousSelectionIds(previous));
    REQUIRE(previous.size() == 1);
    CHECK(previous.front().database() == document->GetDatabase().get());

    // Another drawing: nothing of the first one is offered as "Previous",
    // and the new device has the face.
    document->AttachDatabase(userInputDrawing(w));
    REQUIRE(io->GetPreviousSelectionIds(previous));
    CHECK(previous.empty());
    REQUIRE(document->GetDisplayDevice());
    CHECK(document->GetDisplayDevice()->HasReactor(face));

    // The device's paints reach the face once registered, and never after
    // the document let its drawing go.
    OdSmartPtr<CKrDisplayDevice> held = document->GetDisplayDevice();
    document->Deactivate();
    CHECK_FALSE(held->HasReactor(face));
    CHECK(document->GetDisplayDevice() == nullptr);
    document->ResetState();
}
