#include "KrPlotEngine.h"
#include "KrBitmapPlotter.h"
#include "KrExportSettings.h"
#include "KrInternal.h"
#include "KrKitExtensions.h"
#include "KrPlotConfigManager.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDxfGroups.h"
#include "OdError.h"
#include "OdGiRecorder.h"
#include "OdDbSymbolTables.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QtMath>
#include <cmath>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <atomic>
#include <memory>

namespace kr_plot_engine {

std::atomic<KrPlotPrintersForTests*> g_testPrinters{nullptr};

QString tr(const char* text)
{
    return QCoreApplication::translate("KrPlotEngine", text);
}

// The plot-stamp preferences of the current profile; null without one.
CKrPreferencesOutput* stampPreferences()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    return profile ? profile->GetPreferences().GetOutput() : nullptr;
}

// While a page is drawn its export settings are those of the PDF settings
// context, of the built-in plotter and, through the plot configuration
// manager's current device, of the plot; all as before afterwards.
class PageExportScope
{
public:
    explicit PageExportScope(CKrExportSettings* settings)
        : m_context(GetPDFSettingsContext()), m_previousContext(m_context->GetExportSettings())
    {
        m_context->SetExportSettings(settings);
        m_manager = GetPlotConfigManager();
        const CKrString builtIn{QLatin1String(kKrBuiltInPlotDevice)};
        m_plotter = m_manager ? m_manager->GetPlotDevice(builtIn) : nullptr;
        if (!m_plotter)
            return;
        m_previousDevice = m_manager->GetCurrentDeviceName();
        m_previousSettings = m_plotter->GetExportSettings();
        m_manager->SetCurrentDevice(builtIn);
        m_plotter->SetExportSettings(settings);
    }
    ~PageExportScope()
    {
        if (m_plotter) {
            m_plotter->SetExportSettings(m_previousSettings);
            m_manager->SetCurrentDevice(m_previousDevice);
        }
        m_context->SetExportSettings(m_previousContext);
    }
    PageExportScope(const PageExportScope&) = delete;
    PageExportScope& operator=(const PageExportScope&) = delete;

private:
    CKrPDFSettingsContext* m_context;
    CKrExportSettings* m_previousContext;
    CKrPlotConfigManager* m_manager = nullptr;
    CKrPlotterBase* m_plotter = nullptr;
    CKrString m_previousDevice;
    CKrExportSettings* m_previousSettings = nullptr;
};

QString layoutName(const OdDbObjectId& id)
{
    const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    return layout ? QString(layout->getLayoutName()) : QString();
}

QString loginName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

// Whether entities on the layer are drawn (a layer that is off or
// frozen draws nothing).
bool layerShown(OdDbStub* layerId)
{
    if (!layerId)
        return true;
    const OdDbObjectPtr object = KrOpenForReadOrNull(OdDbObjectId(layerId));
    const OdDbLayerTableRecord* layer = OdDbLayerTableRecord::cast(object.get());
    return !layer || (!layer->isOff() && !layer->isFrozen());
}

// Lays the text that the views from `first` on draw (the layout's
// entities, blocks' texts and attributes with them, and the print
// stamp's overlay) as invisible text at its place on the page, over the
// letters the plotter drew as outlines, so that the plotted file can be
// searched and its text copied.
void layText(QPainter& painter, OdGsDevice* device, int first, const QPoint& pageOrigin)
{
    for (int i = first; i < device->numViews(); ++i) {
        const OdGsView* view = device->viewAt(i);
        if (!view || !view->isVisible())
            continue;
        const OdGeMatrix3d toDevice = view->worldToDeviceMatrix();
        for (int d = 0; d < view->numDrawables(); ++d) {
            // A block of the drawing is drawn opened for reading.
            const OdGiDrawable* drawable = view->drawableAt(d);
            OdDbObjectPtr opened;
            if (const auto* object = dynamic_cast<const OdDbObject*>(drawable); object && !object->objectId().isNull()) {
                opened = KrOpenForReadOrNull(object->objectId());
                drawable = dynamic_cast<const OdGiDrawable*>(opened.get());
            }
            if (!drawable)
                continue;
            OdGiRecorder recorder;
            recorder.setContext(device->userGiContext());
            recorder.draw(drawable);
            // The blocks' placements, nested as they were drawn.
            std::vector<OdGeMatrix3d> placed{OdGeMatrix3d::kIdentity};
            for (const OdGiRecordedPrimitive& p : recorder.primitives()) {
                if (p.kind == OdGiRecordedPrimitive::kPushTransform) {
                    placed.push_back(p.transform ? placed.back() * *p.transform : placed.back());
                    continue;
                }
                if (p.kind == OdGiRecordedPrimitive::kPopTransform) {
                    if (placed.size() > 1)
                        placed.pop_back();
                    continue;
                }
                if (p.kind != OdGiRecordedPrimitive::kText || !p.text || p.points.empty() ||
                    !layerShown(p.traits.layer))
                    continue;
                const OdGiRecordedText& text = *p.text;
                const OdGeMatrix3d toPage = toDevice * placed.back();
                const OdGeVector3d normal =
                    p.hasNormal && !p.normal.isZeroLength(0.0) ? p.normal.normal() : OdGeVector3d(0.0, 0.0, 1.0);
                const OdGePoint3d at = toPage * p.points[0];
                const OdGeVector3d direction = toPage * text.direction;
                const OdGeVector3d up = toPage * (normal.crossProduct(text.direction).normal() * text.style.textSize());
                const double height = up.length();
                if (!(height > 0.0) || !std::isfinite(height) || !(direction.length() > 0.0) ||
                    !std::isfinite(at.x) || !std::isfinite(at.y))
                    continue;
                QFont font(QString(text.style.ttfDescriptor().typeface()));
                font.setPixelSize(qMax(1, qRound(height)));
                // Letters stay letters: a ligature (a path's "fi") would be
                // found by no search for the letters it joins.
                font.setStyleStrategy(QFont::PreferNoShaping);
                painter.save();
                painter.translate(pageOrigin + QPointF(at.x, at.y));
                painter.rotate(qRadiansToDegrees(std::atan2(direction.y, direction.x)));
                painter.setFont(font);
                painter.setPen(QColor(0, 0, 0, 0));
                painter.drawText(QPointF(0.0, 0.0), QString(text.text));
                painter.restore();
            }
        }
    }
}

// The page of a paper of that size (millimetres, width across as the
// page is seen), without margins: the plot places the layout itself.
QPageLayout pageLayoutFor(const QSizeF& paperMm)
{
    const QSizeF portrait(qMin(paperMm.width(), paperMm.height()), qMax(paperMm.width(), paperMm.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       paperMm.width() > paperMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Plots each page begun on a paged device: a PDF file, or a printer. The
// layouts of the plot info are drawn by the built-in bitmap plotter at the
// device's page size.
class PublishEngine : public CKrPlPlotEngine
{
public:
    explicit PublishEngine(std::atomic<bool>& busy) : m_busy(busy) {}
    int beginPlot() override { return 0; }
    int beginDocument(const CKrPlPlotInfo& info, const CKrString& documentName, int copies, bool plotToFile,
                      const CKrString& fileName, bool) override
    {
        if (copies < 1)
            return 1;
        m_toFile = plotToFile;
        m_documentName = documentName;
        if (plotToFile) {
            if (fileName.isEmpty())
                return fail(tr("No file name was given."));
            m_deviceName = QLatin1String(kKrBuiltInPlotDevice);
            // Written beside the target and put in its place at the end: a
            // plot given up leaves the file there as it was.
            m_file = std::make_unique<QSaveFile>(fileName);
            if (!m_file->open(QIODevice::WriteOnly))
                return fail(tr("%1 cannot be written: %2").arg(QString(fileName), m_file->errorString()));
            auto writer = std::make_unique<QPdfWriter>(m_file.get());
            writer->setResolution(kResolution);
            writer->setCreator(QCoreApplication::applicationName());
            writer->setTitle(QFileInfo(documentName).fileName());
            m_device = std::move(writer);
        } else {
            const QString printerName =
                KrPlotPrinterFor(info.layouts().isEmpty() ? QString() : KrPlotDeviceNameOf(info.layouts()[0]));
            if (printerName.isEmpty())
                return fail(tr("The machine has no printer."));
            auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            printer->setPrinterName(printerName);
            m_deviceName = printerName;
            if (KrPlotPrintersForTests* test = g_testPrinters.load()) {
                test->printedOn = printerName;
                printer->setOutputFileName(test->outputFile);
            }
            if (!printer->isValid())
                return fail(tr("The printer %1 cannot be used.").arg(printerName));
            printer->setResolution(kResolution);
            printer->setDocName(QFileInfo(documentName).fileName());
            printer->setCopyCount(copies);
            m_device = std::move(printer);
        }
        // The first page is the paper of the first layout.
        m_layouts = info.layouts();
        if (!m_layouts.isEmpty() && !m_device->setPageLayout(pageLayoutFor(KrPlotPaperOf(m_layouts[0]))))
            return fail(tr("The plot device %1 cannot take the paper of the layout \"%2\".")
                            .arg(m_deviceName, layoutName(m_layouts[0])));
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_device.get()))
            return fail(tr("The plot device %1 could not be opened.").arg(m_deviceName));
        // Raster images of the drawing go in whole (not as a JPEG, whose
        // blur turns thin coloured lines into other colours).
        m_painter->setRenderHint(QPainter::LosslessImageRendering);
        return 0;
    }
    int beginPage(const CKrPlPlotPageInfo&, const CKrPlPlotInfo& info, bool) override
    {
        if (!m_painter || !m_painter->isActive())
            return fail(tr("The plot device is not open."));
        m_layouts = info.layouts();
        if (m_pages++ > 0) {
            // Each further page is the paper of its layout.
            if (!m_layouts.isEmpty())
                m_device->setPageLayout(pageLayoutFor(KrPlotPaperOf(m_layouts[0])));
            if (!m_device->newPage())
                return fail(tr("The plot device %1 took no further page.").arg(m_deviceName));
        }
        return 0;
    }
    int beginGenerateGraphics() override { return m_painter && m_painter->isActive() ? 0 : 1; }
    int endGenerateGraphics() override
    {
        // The page as the device has it now (each page has the paper of its
        // layout), at the engine's resolution.
        const QRect page(QPoint(0, 0), m_device->pageLayout().paintRectPixels(kResolution).size());
        const QDateTime now = QDateTime::currentDateTime();
        for (const OdDbObjectId& layout : m_layouts) {
            // The page's paper is what the painter paints on, at the
            // engine's resolution.
            CKrExportSettings settings;
            settings.SetDPI(kResolution, kResolution);
            const CKrPaperRect paper{0.0, 0.0, page.width() * 25.4 / kResolution, page.height() * 25.4 / kResolution};
            settings.SetPaper(paper, paper);
            settings.SetLayoutId(layout);
            if (const CKrPreferencesOutput* preferences = stampPreferences()) {
                KrPrintStampFields fields;
                fields.drawing = m_documentName;
                fields.layout = layoutName(layout);
                fields.device = m_deviceName;
                fields.paperMm = QSizeF(paper.width(), paper.height());
                fields.when = now;
                fields.login = loginName();
                settings.SetPrintStampText(KrComposePrintStamp(*preferences, fields));
            }
            const PageExportScope scope(&settings);

            CKrBuiltInBitmapPlotter plotter;
            plotter.SetExportSettings(&settings);
            plotter.OverrideScreenRect(OdGePoint2d(0.0, page.height()), OdGePoint2d(page.width(), 0.0));
            plotter.CreatePainter();
            if (!plotter.InitializeLayout(layout)) {
                plotter.DestroyPainter();
                return fail(tr("The layout \"%1\" could not be drawn.").arg(layoutName(layout)));
            }
            // A sheet is its paper: its limits fill the page.
            plotter.ShowSheet(layout);
            // The print stamp, when the drawing kit's root extension wants
            // one: its overlay views come after the layout's.
            OdGiContextForDbDatabase context;
            context.setDatabase(layout.database());
            context.setPlotGeneration(true);
            plotter.device()->setUserGiContext(&context);
            CKrDbRootExtension* root = GetKrDbRootExtension();
            if (root && root->IsPrintStampEnabled()) {
                try {
                    root->AddPrintStampToDevice(plotter.device());
                } catch (const OdError&) {
                    // A drawing without a sheet to stamp plots without one.
                }
            }
            // Drawn on the device as it is: vectors in a PDF file and on a
            // printer, never a picture of the page.
            m_painter->save();
            m_painter->translate(page.topLeft());
            plotter.Paint(*m_painter, page.width(), page.height());
            m_painter->restore();
            if (m_toFile)
                layText(*m_painter, plotter.device(), 0, page.topLeft());
            plotter.device()->setUserGiContext(nullptr);
            plotter.DestroyPainter();
            plotter.DestroyLayout();
        }
        return 0;
    }
    int endPage(bool) override { return m_painter && m_painter->isActive() ? 0 : 1; }
    int endDocument() override
    {
        if (!m_painter || !m_painter->isActive())
            return fail(tr("The plot device is not open."));
        // For a printer: the job goes to the printer's queue now.
        if (!m_painter->end())
            return fail(m_toFile ? tr("%1 could not be written.").arg(m_file->fileName())
                                 : tr("The printer %1 did not take the job.").arg(m_deviceName));
        m_device.reset();
        if (m_file && !m_file->commit())
            return fail(tr("%1 could not be written: %2").arg(m_file->fileName(), m_file->errorString()));
        return 0;
    }
    int endPlot() override { return 0; }
    void destroy() override
    {
        // A plot given up half way prints nothing and writes no file.
        if (auto* printer = dynamic_cast<QPrinter*>(m_device.get()); printer && m_painter && m_painter->isActive())
            printer->abort();
        if (m_painter && m_painter->isActive())
            m_painter->end();
        m_painter.reset();
        m_device.reset();
        if (m_file)
            m_file->cancelWriting();
        m_busy = false;
        delete this;
    }
    QString failure() const override { return m_failure; }

private:
    int fail(const QString& why)
    {
        m_failure = why;
        return 1;
    }

    static constexpr int kResolution = 150;
    std::atomic<bool>& m_busy;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPagedPaintDevice> m_device;
    std::unique_ptr<QPainter> m_painter;
    OdArray<OdDbObjectId> m_layouts;
    int m_pages = 0;
    bool m_toFile = false;
    QString m_documentName;
    QString m_deviceName;
    QString m_failure;
};

// Draws the page of the plot info and shows it in the preview window.
class PreviewEngine : public CKrPlPlotEngine
{
public:
    explicit PreviewEngine(std::atomic<bool>& busy) : m_busy(busy) { m_preview.SetPlotAllowed(false); }
    int beginPlot() override { return 0; }
    int beginDocument(const CKrPlPlotInfo& info, const CKrString&, int, bool plotToFile, const CKrString&,
                      bool) override
    {
        m_info = info;
        return plotToFile ? 1 : 0;
    }
    int beginPage(const CKrPlPlotPageInfo&, const CKrPlPlotInfo& info, bool) override
    {
        m_info = info;
        m_drawn = false;
        return 0;
    }
    int beginGenerateGraphics() override { return 0; }
    int endGenerateGraphics() override
    {
        QRectF paper;
        double dpiX = 0.0, dpiY = 0.0;
        m_drawn = m_preview.GetPreviewPlotter()->ComputeCompatiblePaper(m_info, paper, dpiX, dpiY);
        return m_drawn ? 0 : 1;
    }
    int endPage(bool previewRecord) override
    {
        if (!m_drawn)
            return 1;
        if (previewRecord) {
            CKrPreviewParameters parameters;
            parameters.overrides = m_info.overrides();
            parameters.layouts = m_info.layouts();
            m_preview.Preview(parameters);
        }
        return 0;
    }
    int endDocument() override { return 0; }
    int endPlot() override { return 0; }
    void destroy() override
    {
        m_busy = false;
        delete this;
    }

private:
    std::atomic<bool>& m_busy;
    CKrPlPreviewEngine m_preview;
    CKrPlPlotInfo m_info;
    bool m_drawn = false;
};

class Factory : public CKrPlPlotFactory
{
public:
    int createPreviewEngine(CKrPlPlotEngine*& engine) override
    {
        engine = nullptr;
        bool idle = false;
        if (!m_busy.compare_exchange_strong(idle, true))
            return 1;
        engine = new PreviewEngine(m_busy);
        return 0;
    }
    int createPublishEngine(CKrPlPlotEngine*& engine) override
    {
        engine = nullptr;
        bool idle = false;
        if (!m_busy.compare_exchange_strong(idle, true))
            return 1;
        engine = new PublishEngine(m_busy);
        return 0;
    }

private:
    std::atomic<bool> m_busy{false};
};

std::atomic<CKrPlPlotFactory*> g_testFactory{nullptr};
} // namespace kr_plot_engine

CKrPlPlotFactory* GetPlotFactory()
{
    static auto* const factory = new kr_plot_engine::Factory;
    CKrPlPlotFactory* test = kr_plot_engine::g_testFactory.load();
    return test ? test : factory;
}

void SetPlotFactoryForTests(CKrPlPlotFactory* factory)
{
    kr_plot_engine::g_testFactory = factory;
}

namespace {
// The paper that the profile's plot settings name for model space or for
// sheets (a canonical media name ends in "(W_x_H_MM)" or
// "(W_x_H_Inches)"), turned as their rotation says; empty without one.
QSizeF preferredPaper(bool model)
{
    CKrPreferencesPlotSettings* settings = nullptr;
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrProfile* profile = services->GetProfileManager().GetCurrentProfile())
            settings = model ? profile->GetPreferences().GetModelSpacePlotSettings()
                             : profile->GetPreferences().GetPaperSpacePlotSettings();
    if (!settings)
        return QSizeF();
    static const QRegularExpression size(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)_x_([0-9]+(?:\\.[0-9]+)?)_(MM|Inches)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = size.match(QString(settings->GetCanonicalMediaName()));
    if (!match.hasMatch())
        return QSizeF();
    const double unit = match.captured(3).compare(QLatin1String("MM"), Qt::CaseInsensitive) == 0 ? 1.0 : 25.4;
    QSizeF paper(match.captured(1).toDouble() * unit, match.captured(2).toDouble() * unit);
    if (settings->GetPlotRotation() % 2 == 1)
        paper.transpose();
    return paper.isEmpty() ? QSizeF() : paper;
}
} // namespace

QSizeF KrPlotPaperOf(const OdDbObjectId& layoutId)
{
    const OdDbObjectPtr object = layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject();
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    if (!layout)
        return QSizeF(210.0, 297.0);
    QSizeF paper;
    // The layout's plot settings as the file gave them: groups 44 and 45
    // the paper's width and height in millimetres, 73 its rotation in
    // quarter turns.
    if (const OdDbDxfKept* kept = object->dxfKept()) {
        const OdDxfGroupList& groups = kept->residue;
        const int w = groups.find(44), h = groups.find(45), r = groups.find(73);
        paper = QSizeF(w < 0 ? 0.0 : odDxfGroupReal(groups.text(w)), h < 0 ? 0.0 : odDxfGroupReal(groups.text(h)));
        if (!(paper.width() > 0.0 && paper.height() > 0.0 && std::isfinite(paper.width()) &&
              std::isfinite(paper.height())))
            paper = QSizeF();
        else if (r >= 0 && QString(groups.string(r)).trimmed().toInt() % 2 == 1)
            paper.transpose();
    }
    if (paper.isEmpty())
        paper = preferredPaper(layout->isModelLayout());
    if (paper.isEmpty())
        paper = QSizeF(210.0, 297.0); // ISO A4
    // A sheet is laid on its paper as it is shown: the page is turned as
    // the sheet is (its limits), whichever way the file turns the paper.
    const OdGePoint2d lo = layout->getLimMin(), hi = layout->getLimMax();
    const double sheetWidth = hi.x - lo.x, sheetHeight = hi.y - lo.y;
    if (!layout->isModelLayout() && sheetWidth > 0.0 && sheetHeight > 0.0 && std::isfinite(sheetWidth) &&
        std::isfinite(sheetHeight) && sheetWidth != sheetHeight &&
        (sheetWidth > sheetHeight) != (paper.width() > paper.height()))
        paper.transpose();
    return paper;
}

QString KrPlotDeviceNameOf(const OdDbObjectId& layout)
{
    // The layout's plot settings are kept as the file gave them: group 2
    // of the plot settings names the device.
    const OdDbObjectPtr object = layout.isNull() ? OdDbObjectPtr() : layout.openObject();
    const OdDbDxfKept* kept = object ? object->dxfKept() : nullptr;
    const int at = kept ? kept->residue.find(2) : -1;
    return at < 0 ? QString() : QString(kept->residue.string(at)).trimmed();
}

QString KrPlotPrinterFor(const QString& deviceName)
{
    QStringList printers;
    QString fallback;
    if (const KrPlotPrintersForTests* test = kr_plot_engine::g_testPrinters.load()) {
        printers = test->printers;
        fallback = test->defaultPrinter;
    } else {
        printers = QPrinterInfo::availablePrinterNames();
        fallback = QPrinterInfo::defaultPrinterName();
    }
    if (!deviceName.isEmpty() && printers.contains(deviceName))
        return deviceName;
    if (fallback.isEmpty() || !printers.contains(fallback))
        fallback = printers.value(0);
    return fallback;
}

void SetPlotPrintersForTests(KrPlotPrintersForTests* printers)
{
    kr_plot_engine::g_testPrinters = printers;
}

QString KrComposePrintStamp(const CKrPreferencesOutput& preferences, const KrPrintStampFields& fields)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrPlotterBase", text); };
    bool drawing = preferences.GetPlotStampDisplayDrawingName();
    bool layout = preferences.GetPlotStampDisplayLayoutName();
    bool date = preferences.GetPlotStampDisplayDate();
    const bool login = preferences.GetPlotStampDisplayLoginName();
    const bool device = preferences.GetPlotStampDisplayPlotDeviceName();
    const bool paper = preferences.GetPlotStampDisplayPaperSize();
    const bool scale = preferences.GetPlotStampDisplayPlotScale();
    const QString user = QString(preferences.GetPlotStampUserFields()).trimmed();
    if (!drawing && !layout && !date && !login && !device && !paper && !scale && user.isEmpty())
        drawing = layout = date = true;
    QStringList parts;
    if (drawing && !fields.drawing.isEmpty())
        parts << fields.drawing;
    if (layout && !fields.layout.isEmpty())
        parts << fields.layout;
    if (date && fields.when.isValid())
        parts << fields.when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (login && !fields.login.isEmpty())
        parts << fields.login;
    if (device && !fields.device.isEmpty())
        parts << fields.device;
    if (paper && !fields.paperMm.isEmpty())
        parts << tr("%1 x %2 mm").arg(fields.paperMm.width(), 0, 'f', 1).arg(fields.paperMm.height(), 0, 'f', 1);
    if (scale)
        parts << tr("Scaled to fit");
    if (!user.isEmpty())
        parts << user;
    return parts.join(QStringLiteral(", "));
}

KrPlotOutcome KrPlotLayouts(OdDbDatabase* database, const OdArray<OdDbObjectId>& layoutIds, KrPlotKind kind,
                            const QString& plotFile, int copies, QString* reason)
{
    using kr_plot_engine::tr;
    const bool toFile = kind == KrPlotKind::kFile;
    const bool preview = kind == KrPlotKind::kPreview;
    // Every way out that plots nothing tells why: the caller and the
    // system log.
    const auto refuse = [&](KrPlotOutcome outcome, const QString& why) {
        if (reason)
            *reason = why;
        const QString what = preview ? QStringLiteral("Plot preview") : toFile ? QStringLiteral("Plot to %1").arg(plotFile)
                                                                                : QStringLiteral("Plot to the printer");
        KR_SYSTEM_LOG("KrPlotLayouts", QStringLiteral("%1 not made: %2").arg(what, why));
        return outcome;
    };
    if (!database || layoutIds.empty())
        return refuse(KrPlotOutcome::kFailed, tr("There is no layout to plot."));
    for (const OdDbObjectId& layoutId : layoutIds) {
        const OdDbObjectPtr opened = layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject();
        if (!OdDbLayout::cast(opened.get()))
            return refuse(KrPlotOutcome::kFailed, tr("A layout to plot does not exist."));
    }
    OdDbHostAppServices* host = database->appServices();
    if (!host || !host->plotSettingsValidator())
        return refuse(KrPlotOutcome::kFailed, tr("The drawing has no plot settings validator."));
    // Files and the preview are drawn by the plot library's own PDF device;
    // a plot to the device prints on the printer that the first layout's
    // plot settings name (else the default printer), which must exist.
    CKrPlotConfigManager* manager = GetPlotConfigManager();
    if (!manager || !manager->GetPlotDevice(CKrString(QLatin1String(kKrBuiltInPlotDevice))))
        return refuse(KrPlotOutcome::kFailed,
                      tr("The plot device %1 is not configured.").arg(QLatin1String(kKrBuiltInPlotDevice)));
    if (kind == KrPlotKind::kDevice && KrPlotPrinterFor(KrPlotDeviceNameOf(layoutIds[0])).isEmpty())
        return refuse(KrPlotOutcome::kFailed, tr("The machine has no printer."));
    CKrPlPlotFactory* factory = GetPlotFactory();
    CKrPlPlotEngine* engine = nullptr;
    if (!factory || (preview ? factory->createPreviewEngine(engine) : factory->createPublishEngine(engine)) != 0 ||
        !engine)
        return refuse(KrPlotOutcome::kBusy, tr("Print engine is busy. Only one print can be processed at time."));
    // The engine ends on every way out.
    const std::unique_ptr<CKrPlPlotEngine, void (*)(CKrPlPlotEngine*)> guard(
        engine, [](CKrPlPlotEngine* e) { e->destroy(); });
    // A step of the engine failed: its reason, else the step's.
    const auto stepFailed = [&](const char* step) {
        const QString why = engine->failure();
        return refuse(KrPlotOutcome::kFailed,
                      why.isEmpty() ? tr("The plot engine failed at its step \"%1\".").arg(QLatin1String(step)) : why);
    };
    if (engine->beginPlot() != 0)
        return stepFailed("begin plot");
    CKrPlPlotInfoValidator validator;
    validator.setMediaMatchingPolicy(2);
    // The plot info of some layouts, validated; false when it is not valid.
    const auto infoOf = [&validator](const OdArray<OdDbObjectId>& layouts, CKrPlPlotInfo& info) {
        info.setLayouts(layouts);
        OdArray<OdDbPlotSettingsPtr> overrides;
        for (unsigned i = 0; i < layouts.size(); ++i)
            overrides.push_back(OdRxObjectImpl<OdDbPlotSettings>::createObject());
        info.setOverrideSettings(overrides);
        return validator.validate(info);
    };
    CKrPlPlotInfo documentInfo;
    if (!infoOf(layoutIds, documentInfo))
        return refuse(KrPlotOutcome::kFailed, tr("The plot settings name no paper."));
    if (engine->beginDocument(documentInfo, CKrString(database->getFilename()), toFile ? copies : 1, toFile,
                              toFile ? CKrString(plotFile) : CKrString(), true) != 0)
        return stepFailed("begin document");
    for (unsigned i = 0; i < layoutIds.size(); ++i) {
        CKrPlPlotPageInfo page;
        CKrPlPlotInfo info;
        OdArray<OdDbObjectId> one;
        one.push_back(layoutIds[i]);
        if (!infoOf(one, info))
            return refuse(KrPlotOutcome::kFailed, tr("The plot settings name no paper."));
        if (engine->beginPage(page, info, i + 1 == layoutIds.size()) != 0)
            return stepFailed("begin page");
        if (engine->beginGenerateGraphics() != 0)
            return stepFailed("begin generating graphics");
        if (engine->endGenerateGraphics() != 0)
            return stepFailed("end generating graphics");
        if (engine->endPage(preview) != 0)
            return stepFailed("end page");
    }
    if (engine->endDocument() != 0)
        return stepFailed("end document");
    if (engine->endPlot() != 0)
        return stepFailed("end plot");
    return KrPlotOutcome::kPlotted;
}
