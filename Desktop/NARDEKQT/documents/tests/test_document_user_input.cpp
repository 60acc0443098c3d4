// The document and its user-input service around a drawing's attachment:
// the service's device face is registered with the document's display
// device, and the previous selection goes with the drawing it names; the
// pick box drawn over a drawing window.
#include "KrDocumentWindowsTestSupport.h"
#include "KrDocumentsTestSupport.h"
#include "KrInputPointManager.h"
#include "KrPickboxCursor.h"
#include "KrSelectionUserIO.h"
#include "KrUserIO.h"
#include "KrViDisplayDevice.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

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

TEST_CASE("a drawing window shows its drawing with the pick box at the cursor while a request picks" *
          kKrRunnerOnly)
{
    KrWindowsWorld w;
    w.mainFrame.resize(1000, 700);
    w.mainFrame.show();
    QTemporaryDir dir;
    const QString path = w.writeDrawing(dir.filePath(QStringLiteral("picked.dxf")));
    CKrDocument* document = w.manager->OpenDocument(CKrString(path));
    REQUIRE(document);
    QWidget* view = document->FindViewWidget();
    REQUIRE(view);
    REQUIRE(view->isVisible());
    w.host->setPICKBOX(5);
    const auto settle = [] {
        for (int i = 0; i < 30; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    const auto shown = [&] {
        settle();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto moveTo = [&](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    };
    const QPoint at(view->width() / 2, view->height() / 2);
    moveTo(at);
    const QImage before = shown();

    CKrPickboxCursor box;
    CKrInputPointManager* points = document->GetInputPointManager();
    REQUIRE(points);
    points->AddTracker(&box, true);
    moveTo(at);
    const QImage with = shown();
    REQUIRE(with.size() == before.size());
    // The square's four sides, 5 pixels from the cursor; its inside and
    // the view beyond it as they were.
    const QPoint edges[] = {at + QPoint(5, 0), at - QPoint(5, 0), at + QPoint(0, 5), at - QPoint(0, 5),
                            at + QPoint(5, 5), at - QPoint(5, 5)};
    for (const QPoint& p : edges) {
        CAPTURE(p.x());
        CAPTURE(p.y());
        CHECK(with.pixel(p) == qRgb(255, 255, 255));
    }
    const QPoint unchanged[] = {at, at + QPoint(2, 2), at + QPoint(7, 0), at - QPoint(0, 7)};
    for (const QPoint& p : unchanged) {
        CAPTURE(p.x());
        CAPTURE(p.y());
        CHECK(with.pixel(p) == before.pixel(p));
    }
    // The box follows the cursor.
    const QPoint next = at + QPoint(40, 20);
    moveTo(next);
    const QImage moved = shown();
    CHECK(moved.pixel(next + QPoint(5, 0)) == qRgb(255, 255, 255));
    CHECK(moved.pixel(at + QPoint(5, 0)) == before.pixel(at + QPoint(5, 0)));
    // Gone with the request.
    points->RemoveTracker(&box);
    view->update();
    const QImage after = shown();
    CHECK(after.pixel(next + QPoint(5, 0)) == before.pixel(next + QPoint(5, 0)));
}
