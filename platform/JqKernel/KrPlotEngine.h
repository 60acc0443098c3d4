#pragma once
// The plot library's engines: a plot runs as begin plot, begin document,
// begin page, begin and end of generating graphics, end page, end
// document, end plot, and the engine is then destroyed. Every step answers
// 0 on success. The factory makes one engine at a time: while one lives it
// answers busy (non-zero) and makes none.
//
// The publish engine of this build draws each page with the built-in
// bitmap plotter into a PDF file (QPdfWriter), one page per page begun; it
// knows no printer, so a plot that is not to a file fails at begin
// document. The preview engine draws the page of the plot info with the
// preview plotter (CKrPlPreviewEngine) when graphics are generated and shows
// it in the registered preview window at the end of a page that carries the
// preview record; the window offers no print from there.
#include "KrPreviewEngine.h"
#include "KrString.h"

// What a page of the plot is made of (nothing beyond the plot info here).
class CKrPlPlotPageInfo
{
};

class CKrPlPlotEngine
{
public:
    virtual ~CKrPlPlotEngine() = default;
    virtual int beginPlot() = 0;
    virtual int beginDocument(const CKrPlPlotInfo& info, const CKrString& documentName, int copies, bool plotToFile,
                              const CKrString& fileName, bool last) = 0;
    virtual int beginPage(const CKrPlPlotPageInfo& page, const CKrPlPlotInfo& info, bool lastPage) = 0;
    virtual int beginGenerateGraphics() = 0;
    virtual int endGenerateGraphics() = 0;
    // previewRecord: the page-end record of a preview.
    virtual int endPage(bool previewRecord) = 0;
    virtual int endDocument() = 0;
    virtual int endPlot() = 0;
    // Ends the engine; the factory makes another one afterwards.
    virtual void destroy() = 0;
};

class CKrPlPlotFactory
{
public:
    virtual ~CKrPlPlotFactory() = default;
    // 0 and an engine, else busy (non-zero) and null.
    virtual int createPreviewEngine(CKrPlPlotEngine*& engine) = 0;
    virtual int createPublishEngine(CKrPlPlotEngine*& engine) = 0;
};

// The process-wide factory.
CKrPlPlotFactory* GetPlotFactory();
// Test hook: another factory answers GetPlotFactory; null restores the
// process-wide one.
void SetPlotFactoryForTests(CKrPlPlotFactory* factory);
// The name of the one device this build plots to, which the plot
// configuration manager knows (KrPlotConfigManager.cpp).
extern const char* const kKrBuiltInPlotDevice; // "Built-in PDF"
