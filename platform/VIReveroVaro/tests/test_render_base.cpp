// The render base: a document's display device over the kit's graphics,
// its display context, and selection sets.
#include "KrDisplayContext.h"
#include "KrViDisplayDevice.h"
#include "KrViGate.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// A drawing with its tables and one white line across model space.
struct LineDrawing
{
    // Members are destroyed in reverse order: db lets go of the database before services ends, and
    // the folder with the file is removed last.
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    OdDbObjectId line;

    LineDrawing()
    {
        OdDbDatabasePtr fresh = services.createDatabase();
        // The database used is the one read back from the DXF file, not the one just created. The
        // line is appended after reading, so the file itself does not hold it.
        const QString path = dir.filePath(QStringLiteral("line.dxf"));
        fresh->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        db = services.readFile(OdString(path));
        auto entity = OdRxObjectImpl<OdDbLine>::createObject();
        entity->setStartPoint(OdGePoint3d(0, 0, 0));
        entity->setEndPoint(OdGePoint3d(100, 50, 0));
        OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
        line = OdDbBlockTableRecord::cast(model.get())->appendEntity(entity.get());
    }
};

// Counts pixels whose gray value is above 128, so a faint, half-blended edge pixel of a white line
// on black may not count.
int litPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128)
                ++lit;
    return lit;
}

struct DeviceLog : CKrDeviceReactor
{
    int updates = 0;
    int detaching = 0;
    void OnDeviceUpdated(CKrDisplayDevice*) override { ++updates; }
    void OnDeviceDetaching(CKrDisplayDevice*) override { ++detaching; }
};
} // namespace

TEST_CASE("a display device shows the drawing's current layout and answers nothing once detached")
{
    LineDrawing d;
    CKrDisplayDevicePtr device = CViReveroVaroGateImpl::Get().CreateDisplayDevice(nullptr, d.db.get(), nullptr);
    REQUIRE(device);
    CHECK(device->GetCurrentLayout() == d.db->currentLayoutId());
    CHECK(device->numViews() == 1);
    REQUIRE(device->GetActiveView());
    CHECK(device->GetActiveView()->numDrawables() == 1);
    CHECK(device->GetBackgroundColor() == 0xFF000000u);

    DeviceLog log;
    device->AddReactor(&log);
    // Adding the same reactor again must not double its calls: the single SetSize below leaves
    // updates at 1, not 2. The one RemoveReactor at the end is then enough to make HasReactor
    // false.
    device->AddReactor(&log);
    CHECK(device->Redraw() == 0); // no size yet
    // The rectangle takes x min, x max, y min, y max. Giving 200 before 0 makes y run downwards,
    // and the height is still reported as 200.
    device->SetSize(OdGsDCRect(0, 320, 200, 0), OdDbObjectId(), true, 320.0, 200.0, true);
    CHECK(device->GetGsDevice()->width() == 320);
    CHECK(device->GetGsDevice()->height() == 200);
    CHECK(log.updates == 1);
    CHECK(device->Redraw() == 1);
    CHECK(device->Refresh() == 1);
    // One update each from SetSize, Redraw and Refresh; the Redraw before there was a size added
    // none.
    CHECK(log.updates == 3);
    CHECK(device->Forward(1, 2, 1) == 1);
    CHECK(device->Forward(1, 2, 0) == 0);
    CHECK(device->Forward(7, 0, 0) == 0);

    // Half the device's size, so the proportions stay the same. The fill is needed because a new
    // QImage has undefined pixels, which litPixels could count as lit.
    QImage image(160, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    device->RenderToImage(image);
    CHECK(litPixels(image) > 20);

    // The log is still registered here, so it hears of the detaching. The smart pointer keeps the
    // device object alive, which is why it can still be asked afterwards.
    device->Detach();
    CHECK(log.detaching == 1);
    CHECK(device->GetActiveView() == nullptr);
    CHECK(device->Redraw() == 0);
    CHECK(device->Refresh() == 0);
    CHECK(device->numViews() == 0);
    CHECK(device->Forward(3, 0, 0) == 0);
    // The log is declared after the device and so is destroyed first; taking it out here leaves
    // the device no pointer to a dead reactor.
    device->RemoveReactor(&log);
    CHECK_FALSE(device->HasReactor(&log));
}

TEST_CASE("a display context's release lets go of its device; its widget paints after a wake-up")
{
    // The runner of this folder and velmc both run a GUI application.
    REQUIRE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    LineDrawing d;
    CKrDisplayContext context;
    REQUIRE(context.GetWidget());
    CKrDisplayDevicePtr device = CKrDisplayDevice::Create(d.db.get(), &context);
    REQUIRE(device);
    CHECK(context.GetDevice() == device.get());
    device->SetSize(OdGsDCRect(0, 100, 100, 0), OdDbObjectId(), false, 100.0, 100.0, false);
    // Taken after SetSize, so the checks below count only what the wake-ups add, whatever the
    // sizing did.
    const int updates = device->GetUpdateCount();
    context.GetWidget()->OSWakeup();
    CHECK(context.GetWidget()->GetWakeupCount() == 1);
    CHECK(device->GetUpdateCount() == updates + 1);
    // The test's own pointer keeps the device alive past the release, so its state and update
    // count can still be read.
    context.Release();
    CHECK(device->IsDetached());
    CHECK(context.GetDevice() == nullptr);
    context.GetWidget()->OSWakeup(); // nothing to paint any more
    CHECK(device->GetUpdateCount() == updates + 1);
}

TEST_CASE("selection sets keep each object once and the records of their selections")
{
    LineDrawing d;
    std::unique_ptr<CKrSelectionSetImplPrivate> set(
        CViReveroVaroGateImpl::Get().CreateSelectionSetImpl(nullptr, false, true));
    REQUIRE(set);
    CHECK(set->IsSubentitySelection());
    CHECK(set->Append(d.line));
    // True does not mean that the set grew: the second Append of the same id succeeds and the
    // count stays 1.
    CHECK(set->Append(d.line));
    CHECK(set->GetCount() == 1);
    CHECK(set->GetAt(0) == d.line);
    // An index past the end gives a null id.
    CHECK(set->GetAt(1).isNull());
    set->OnSelectionStarted(true, 2, {OdGePoint3d(1, 1, 0)}, nullptr, 1);
    set->OnSelectionEnded(false, true);
    // The second end has no open record to close, so it neither adds a record nor raises the
    // started count.
    set->OnSelectionEnded(false, true); // none open: nothing
    REQUIRE(set->GetSelectionRecords().size() == 1);
    CHECK(set->GetSelectionRecords()[0].ended);
    CHECK(set->GetStartedCount() == 1);
    CHECK(set->Remove(d.line));
    // Unlike Append, Remove tells whether anything changed: the id is already gone, so the answer
    // is false.
    CHECK_FALSE(set->Remove(d.line));
    set->Clear();
    CHECK(set->GetSelectionRecords().empty());
}
