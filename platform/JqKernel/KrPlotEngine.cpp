#include "KrPlotEngine.h"
#include "KrBitmapPlotter.h"
#include "OdDbDictionary.h"
#include <QPainter>
#include <QPdfWriter>
#include <atomic>
#include <memory>

namespace kr_plot_engine {

// Plots each page begun into a PDF file: the layouts of the plot info drawn
// by the built-in bitmap plotter at the writer's page size.
class PdfPublishEngine : public CKrPlPlotEngine
{
public:
    explicit PdfPublishEngine(std::atomic<bool>& busy) : m_busy(busy) {}
    int beginPlot() override { return 0; }
    int beginDocument(const CKrPlPlotInfo& info, const CKrString&, int copies, bool plotToFile,
                      const CKrString& fileName, bool) override
    {
        if (!plotToFile || fileName.isEmpty() || copies < 1)
            return 1; // no printer here
        m_writer = std::make_unique<QPdfWriter>(fileName);
        m_writer->setResolution(150);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            return 1;
        m_layouts = info.layouts();
        return 0;
    }
    int beginPage(const CKrPlPlotPageInfo&, const CKrPlPlotInfo& info, bool) override
    {
        if (!m_painter || !m_painter->isActive())
            return 1;
        if (m_pages++ > 0 && !m_writer->newPage())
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
        return m_painter->end() ? 0 : 1;
    }
    int endPlot() override { return 0; }
    void destroy() override
    {
        if (m_painter && m_painter->isActive())
            m_painter->end();
        m_busy = false;
        delete this;
    }

private:
    std::atomic<bool>& m_busy;
    std::unique_ptr<QPdfWriter> m_writer;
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
        engine = new PdfPublishEngine(m_busy);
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
