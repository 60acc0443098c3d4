// The document and its user-input service around a drawing's attachment:
// the service's device face is registered with the document's display
// device, and the previous selection goes with the drawing it names; the
// pick box drawn over a drawing window.
#include "../../input/tests/KrInputTestWorld.h"
#include "KrApplication.h"
#include "KrBigCrossCursor.h"
#include "KrDocumentWindowsTestSupport.h"
#include "KrDocumentsModule.h"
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
#include <initializer_list>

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

// A shown main frame of that size with a drawing opened from a file the
// world writes into a folder of the case, and the drawing's view.
struct ShownDrawing : KrWindowsWorld
{
    ShownDrawing(const QSize& size, const char* name)
    {
        // The trackers' pictures alone: the view's own cross-hairs at the
        // pointer are off (the system's pointer).
        host->setCURSORTYPE(1);
        mainFrame.resize(size);
        mainFrame.show();
        document = manager->OpenDocument(CKrString(writeDrawing(dir.filePath(QString::fromLatin1(name)))));
        REQUIRE(document);
        view = document->FindViewWidget();
        REQUIRE(view);
    }
    // What the view shows once the events are done.
    QImage shown() const
    {
        for (int i = 0; i < 30; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The mouse moves over the view to that pixel.
    void moveTo(const QPoint& at) const
    {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }

    QTemporaryDir dir;
    CKrDocument* document = nullptr;
    QWidget* view = nullptr;
};

// The image is white, the colour the cursor's trackers draw in, at each
// point.
void checkWhiteAt(const QImage& image, std::initializer_list<QPoint> points)
{
    for (const QPoint& p : points) {
        CAPTURE(p.x());
        CAPTURE(p.y());
        CHECK(image.pixel(p) == qRgb(255, 255, 255));
    }
}

// The image is as it was before at each point.
void checkUnchangedAt(const QImage& image, const QImage& before, std::initializer_list<QPoint> points)
{
    for (const QPoint& p : points) {
        CAPTURE(p.x());
        CAPTURE(p.y());
        CHECK(image.pixel(p) == before.pixel(p));
    }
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
    ShownDrawing w(QSize(1000, 700), "picked.dxf");
    REQUIRE(w.view->isVisible());
    w.host->setPICKBOX(5);
    const QPoint at(w.view->width() / 2, w.view->height() / 2);
    w.moveTo(at);
    const QImage before = w.shown();

    CKrPickboxCursor box;
    CKrInputPointManager* points = w.document->GetInputPointManager();
    REQUIRE(points);
    points->AddTracker(&box, true);
    w.moveTo(at);
    const QImage with = w.shown();
    REQUIRE(with.size() == before.size());
    // The square's four sides, 5 pixels from the cursor; its inside and
    // the view beyond it as they were.
    checkWhiteAt(with, {at + QPoint(5, 0), at - QPoint(5, 0), at + QPoint(0, 5), at - QPoint(0, 5), at + QPoint(5, 5),
                        at - QPoint(5, 5)});
    checkUnchangedAt(with, before, {at, at + QPoint(2, 2), at + QPoint(7, 0), at - QPoint(0, 7)});
    // The box follows the cursor.
    const QPoint next = at + QPoint(40, 20);
    w.moveTo(next);
    const QImage moved = w.shown();
    CHECK(moved.pixel(next + QPoint(5, 0)) == qRgb(255, 255, 255));
    CHECK(moved.pixel(at + QPoint(5, 0)) == before.pixel(at + QPoint(5, 0)));
    // Gone with the request.
    points->RemoveTracker(&box);
    w.view->update();
    const QImage after = w.shown();
    CHECK(after.pixel(next + QPoint(5, 0)) == before.pixel(next + QPoint(5, 0)));
}

TEST_CASE("a drawing window shows the big cross across its view while a window or polygon prompt waits" *
          kKrRunnerOnly)
{
    ShownDrawing w(QSize(1000, 700), "crossed.dxf");
    REQUIRE(w.view->isVisible());
    const QPoint at(w.view->width() / 3, w.view->height() / 3);
    w.moveTo(at);
    const QImage before = w.shown();
    // The empty drawing's background is not the cross's white.
    REQUIRE(before.pixel(QPoint(0, at.y())) != qRgb(255, 255, 255));

    CKrBigCrossCursor cross;
    CKrInputPointManager* points = w.document->GetInputPointManager();
    REQUIRE(points);
    points->AddTracker(&cross, true);
    w.moveTo(at);
    const QImage with = w.shown();
    REQUIRE(with.size() == before.size());
    const int right = with.width() - 1;
    const int bottom = with.height() - 1;
    // The row and the column of the cursor, from edge to edge.
    checkWhiteAt(with, {QPoint(0, at.y()), QPoint(right, at.y()), QPoint(at.x(), 0), QPoint(at.x(), bottom),
                        at + QPoint(37, 0), at - QPoint(0, 23)});
    checkUnchangedAt(with, before, {at + QPoint(2, 2), at + QPoint(40, 30), QPoint(right, bottom)});
    // It follows the cursor and leaves nothing behind.
    const QPoint next = at + QPoint(50, 40);
    w.moveTo(next);
    const QImage moved = w.shown();
    CHECK(moved.pixel(QPoint(0, next.y())) == qRgb(255, 255, 255));
    CHECK(moved.pixel(QPoint(0, at.y())) == before.pixel(QPoint(0, at.y())));
    CHECK(moved.pixel(QPoint(at.x(), bottom)) == before.pixel(QPoint(at.x(), bottom)));
    points->RemoveTracker(&cross);
    w.view->update();
    const QImage after = w.shown();
    CHECK(after.pixel(QPoint(0, next.y())) == before.pixel(QPoint(0, next.y())));
}

namespace {
// The program's modal loop in short: the cursor moves over the view to the
// case's pixel, and the wait is answered with the point a pick there gives
// (as the loop answers a click).
class SelReqPickLoop : public CKrInputLoop
{
public:
    SelReqPickLoop(CKrDocument* document, QPoint at) : m_document(document), m_at(at) {}
    void SetDocument(CKrDocument*) override {}
    void SetPickOnPress(bool) override {}
    void SetPickOnRelease(bool) override {}
    void SetDelegate(bool, CKrNoteEditorTracker*) override {}
    int Run() override
    {
        // What the document tells of the request that waits.
        selecting << m_document->IsSelecting();
        selectingSet << m_document->IsSelectingSet();
        QWidget* view = m_document->FindViewWidget();
        QMouseEvent move(QEvent::MouseMove, QPointF(m_at), view->mapToGlobal(m_at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        m_expression.SetBuffer(
            OdResBuf::newRb(kRt3dPoint, CKrCursor::GetFinalPoint(m_document->GetInputPointManager())));
        return 0;
    }
    const CKrCommandExpression& GetExpression() const override { return m_expression; }
    static inline QList<bool> selecting, selectingSet;

private:
    CKrDocument* m_document;
    QPoint m_at;
    CKrCommandExpression m_expression;
};
} // namespace

TEST_CASE("a pick at a selection prompt with running snaps selects at the picked point, a point prompt snaps" *
          kKrRunnerOnly)
{
    ShownDrawing w(QSize(900, 700), "snapped.dxf");
    OdGsView* gsView = w.document->GetActiveView();
    REQUIRE(gsView);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QPoint at(w.view->width() / 2, w.view->height() / 2);
    const auto world = [&](QPoint offset) {
        const QPoint p = at + offset;
        return gsView->deviceToWorld(OdGePoint2d(p.x(), p.y()));
    };
    // Line "ended" starts 5 pixels from the pick (up and right) and leads
    // away from it; line "crossed" runs through the pick, 4 pixels from that
    // end and with its own ends far off.
    const auto addLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(from);
        line->setEndPoint(to);
        OdDbObjectPtr model = w.document->GetDatabase()->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
    };
    const OdGePoint3d end = world(QPoint(4, -3));
    const OdDbObjectId ended = addLine(end, world(QPoint(64, -48)));
    const OdDbObjectId crossed = addLine(world(QPoint(0, -120)), world(QPoint(0, 120)));
    const OdGePoint3d picked = world(QPoint(0, 0));

    InputTestApplication application;
    application.makeLoop = [&] { return std::make_unique<SelReqPickLoop>(w.document, at); };
    InputTestApplicationScope scope(&application);
    w.host->setOSMODE(1);
    w.host->setPICKBOX(2);
    w.host->setPICKFIRST(false);
    CKrUserIO* io = w.document->GetUserIO();
    auto* selection = dynamic_cast<CKrSelectionUserIO*>(io);
    REQUIRE(selection);

    // A point prompt takes the end point the running snap finds there.
    OdResBufPtr point = io->GetPoint(CKrString("\nPoint:"));
    REQUIRE(point);
    REQUIRE(point->restype() == kRt3dPoint);
    CHECK(point->getPoint3d().distanceTo(end) < 1e-6);
    CHECK(SelReqPickLoop::selecting == QList<bool>{false});

    // A selection picks where the user clicked: the line through the pick,
    // not the one whose end the snap would have given.
    std::unique_ptr<CKrSelectionSet> set(w.document->NewSelectionSet());
    REQUIRE(set);
    std::vector<OdGePoint3d> points;
    CHECK(selection->DoSSGet(1, set.get(), 0, CKrString(), CKrString(), nullptr, &points, true, 0, nullptr) == 5100);
    REQUIRE(set->GetCount() == 1);
    CHECK(set->GetAt(0) == crossed);
    CHECK(set->GetAt(0) != ended);
    REQUIRE(points.size() == 1);
    CHECK(points.front().distanceTo(picked) < 1e-6);
    // The document told that a selection into a set waited; nothing is
    // selecting now.
    CHECK(SelReqPickLoop::selecting == QList<bool>{false, true});
    CHECK(SelReqPickLoop::selectingSet == QList<bool>{false, true});
    CHECK_FALSE(w.document->IsSelecting());
}
