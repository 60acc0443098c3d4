// The built-in bitmap plotter, which every plot, picture export and print
// preview draws with: a layout comes out as the drawing view shows it at
// its extents, on white paper. And a plot into a file, made or refused.
#include "KrExport.h"
#include "KrInkShare.h"
#include "KrLogger.h"
#include "KrPlotEngine.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdGsDevices.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <doctest/doctest.h>

namespace {
// A drawing far from the origin: a red line and a green circle in model
// space, and on Layout1 a viewport that shows them.
struct PlottedDrawing
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase();

    OdDbBlockTableRecord* block(const OdDbObjectId& id)
    {
        OdDbObjectPtr object;
        REQUIRE(id.openObject(object, OdDb::kForWrite) == eOk);
        m_opened.push_back(object);
        return OdDbBlockTableRecord::cast(object.get());
    }
    OdDbObjectId layoutOf(const OdDbObjectId& blockId) { return block(blockId)->getLayoutId(); }
    PlottedDrawing()
    {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint({1000, 1000, 0});
        line->setEndPoint({1100, 1050, 0});
        line->setColorIndex(1);
        block(db->getModelSpaceId())->appendEntity(line.get());
        auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter({1050, 1025, 0});
        circle->setRadius(20);
        circle->setColorIndex(3);
        block(db->getModelSpaceId())->appendEntity(circle.get());
        auto viewport = OdRxObjectImpl<OdDbViewport>::createObject();
        viewport->setNumber(2);
        viewport->setCenterPoint({6, 4.5, 0});
        viewport->setWidth(10);
        viewport->setHeight(7);
        viewport->setViewCenter({1050, 1025});
        viewport->setViewHeight(80);
        block(db->getPaperSpaceId())->appendEntity(viewport.get());
        m_opened.clear();
    }
    // The drawing view's picture of the layout's block at its extents, on
    // white (the kit's own picture).
    QImage viewPicture(const OdDbObjectId& blockId, const QSize& size)
    {
        OdGsPictureOptions options;
        options.background = ODRGB(255, 255, 255);
        options.block = static_cast<OdDbStub*>(blockId);
        return odgsPicture(db.get(), size, options).convertToFormat(QImage::Format_RGB32);
    }

private:
    std::vector<OdDbObjectPtr> m_opened;
};

bool coloured(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60;
}

int count(const QImage& image, const std::function<bool(QRgb)>& is)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += is(image.pixel(x, y));
    return n;
}
} // namespace

TEST_CASE("the plotter draws model space and a sheet as the drawing view shows them at their extents, the sheet "
          "without its shadow")
{
    PlottedDrawing d;
    const QSize size(400, 300);
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    const auto green = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80; };
    const auto shadow = [](QRgb p) { return qRed(p) == 96 && qGreen(p) == 96 && qBlue(p) == 96; };
    for (const bool model : {true, false}) {
        CAPTURE(model);
        const OdDbObjectId blockId = model ? d.db->getModelSpaceId() : d.db->getPaperSpaceId();
        const QImage plotted =
            CKrExport::RenderLayout(d.layoutOf(blockId), size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
        const QImage shown = d.viewPicture(blockId, size);
        REQUIRE(plotted.size() == size);
        // The same drawing at the same place: the coloured ink of each
        // lies on the other's.
        const auto plottedInk = KrInkShare(plotted, shown, coloured);
        const auto shownInk = KrInkShare(shown, plotted, coloured);
        CHECK(plottedInk.first > 300);
        CHECK(plottedInk.second >= 0.95);
        CHECK(shownInk.second >= 0.95);
        CHECK(count(plotted, red) > 50);
        CHECK(count(plotted, green) > 50);
        // White paper all round; the view's sheet casts a shadow, the
        // plotted one none.
        CHECK(plotted.pixel(0, 0) == qRgb(255, 255, 255));
        CHECK(plotted.pixel(size.width() - 1, size.height() - 1) == qRgb(255, 255, 255));
        CHECK(count(plotted, shadow) == 0);
        if (!model)
            CHECK(count(shown, shadow) > 100);
    }
    // Anything but a layout draws nothing.
    CHECK(CKrExport::RenderLayout(d.db->getModelSpaceId(), 40, 30).isNull());
}

TEST_CASE("a plot to a file writes the PDF; a file that cannot be made is refused with its reason, also in the "
          "system log, and nothing is written")
{
    PlottedDrawing d;
    QTemporaryDir folder;
    REQUIRE(folder.isValid());
    OdArray<OdDbObjectId> layouts;
    layouts.push_back(d.layoutOf(d.db->getModelSpaceId()));
    layouts.push_back(d.layoutOf(d.db->getPaperSpaceId()));
    const QString plotted = folder.filePath(QStringLiteral("plotted.pdf"));
    QString reason = QStringLiteral("untouched");
    REQUIRE(KrPlotLayouts(d.db.get(), layouts, KrPlotKind::kFile, plotted, 1, &reason) == KrPlotOutcome::kPlotted);
    CHECK(reason == QStringLiteral("untouched"));
    QFile pdf(plotted);
    REQUIRE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    CHECK(bytes.startsWith("%PDF-"));
    // One page a layout.
    CHECK(bytes.count("/Type /Page") - bytes.count("/Type /Pages") == 2);
    // Nothing lies beside it (the file was put in place whole).
    CHECK(QDir(folder.path()).entryList(QDir::Files) == QStringList{QStringLiteral("plotted.pdf")});

    // No file can be made in /proc, whoever runs the case.
    const QString refused = QStringLiteral("/proc/velmc-plot-%1.pdf").arg(QCoreApplication::applicationPid());
    REQUIRE(KrPlotLayouts(d.db.get(), layouts, KrPlotKind::kFile, refused, 1, &reason) == KrPlotOutcome::kFailed);
    CAPTURE(reason.toStdString());
    CHECK(reason.startsWith(refused + QStringLiteral(" cannot be written: ")));
    CHECK_FALSE(QFileInfo::exists(refused));
    QFile log(QString(GetNewLogger().logFilePath(CKrString(QStringLiteral("vc_system_logfile.log")))));
    REQUIRE(log.open(QIODevice::ReadOnly));
    CHECK(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Plot to %1 not made: %2").arg(refused, reason)));
}
