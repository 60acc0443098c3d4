#include "KrPlotEngine.h"
#include "KrBitmapPlotter.h"
#include "OdDbDictionary.h"
#include "OdDxfGroups.h"
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <atomic>
#include <memory>

namespace kr_plot_engine {

std::atomic<KrPlotPrintersForTests*> g_testPrinters{nullptr};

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
        if (plotToFile) {
            if (fileName.isEmpty())
                return 1;
            auto writer = std::make_unique<QPdfWriter>(fileName);
            writer->setResolution(kResolution);
            m_device = std::move(writer);
        } else {
            const QString printerName =
                KrPlotPrinterFor(info.layouts().isEmpty() ? QString() : KrPlotDeviceNameOf(info.layouts()[0]));
            if (printerName.isEmpty())
                return 1; // the machine has no printer
            auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            printer->setPrinterName(printerName);
            if (KrPlotPrintersForTests* test = g_testPrinters.load()) {
                test->printedOn = printerName;
                printer->setOutputFileName(test->outputFile);
            }
            if (!printer->isValid())
                return 1;
            printer->setResolution(kResolution);
            printer->setDocName(QFileInfo(documentName).fileName());
            printer->setCopyCount(copies);
            m_device = std::move(printer);
        }
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_device.get()))
            return 1;
        m_layouts = info.layouts();
        return 0;
    }
    int beginPage(const CKrPlPlotPageInfo&, const CKrPlPlotInfo& info, bool) override
    {
        if (!m_painter || !m_painter->isActive())
            return 1;
        if (m_pages++ > 0 && !m_device->newPage())
            return 1;
        m_layouts = info.layouts();
        return 0;
    }
    int beginGenerateGraphics() override { return m_painter && m_painter->isActive() ? 0 : 1; }
    int endGenerateGraphics() override
    {
        const QRect page = m_painter->viewport();
        for (const OdDbObjectId& layout : m_layouts) {
            CKrBuiltInBitmapPlotter plotter;
            plotter.OverrideScreenRect(OdGePoint2d(0.0, page.height()), OdGePoint2d(page.width(), 0.0));
            plotter.CreatePainter();
            if (!plotter.InitializeLayout(layout)) {
                plotter.DestroyPainter();
                return 1;
            }
            plotter.Update(page.width(), page.height(), false);
            m_painter->drawImage(page, plotter.GetImage());
            plotter.DestroyPainter();
            plotter.DestroyLayout();
        }
        return 0;
    }
    int endPage(bool) override { return m_painter && m_painter->isActive() ? 0 : 1; }
    int endDocument() override
    {
        if (!m_painter || !m_painter->isActive())
            return 1;
        // For a printer: the job goes to the printer's queue now.
        return m_painter->end() ? 0 : 1;
    }
    int endPlot() override { return 0; }
    void destroy() override
    {
        // A plot given up half way prints nothing.
        if (auto* printer = dynamic_cast<QPrinter*>(m_device.get()); printer && m_painter && m_painter->isActive())
            printer->abort();
        if (m_painter && m_painter->isActive())
            m_painter->end();
        m_busy = false;
        delete this;
    }

private:
    static constexpr int kResolution = 150;
    std::atomic<bool>& m_busy;
    std::unique_ptr<QPagedPaintDevice> m_device;
    std::unique_ptr<QPainter> m_painter;
    OdArray<OdDbObjectId> m_layouts;
    int m_pages = 0;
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
