#pragma once
// The plot library's engines: a plot runs as begin plot, begin document,
// begin page, begin and end of generating graphics, end page, end
// document, end plot, and the engine is then destroyed. Every step answers
// 0 on success. The factory makes one engine at a time: while one lives it
// answers busy (non-zero) and makes none.
//
// The publish engine of this build draws each page with the built-in
// bitmap plotter, one page per page begun: into a PDF file (QPdfWriter)
// for a plot to a file, else on a printer of the machine through Qt's
// print support (QPrinter: CUPS here), the one that the first layout's
// plot settings name (KrPlotPrinterFor), as a print job named after the
// drawing; without a printer begin document fails. The preview engine draws the page of the plot info with the
// preview plotter (CKrPlPreviewEngine) when graphics are generated and shows
// it in the registered preview window at the end of a page that carries the
// preview record; the window offers no print from there.
#include "KrPreviewEngine.h"
#include "KrString.h"
#include <QStringList>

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
// The name of the device that plots into PDF files, which the plot
// configuration manager knows (KrPlotConfigManager.cpp).
extern const char* const kKrBuiltInPlotDevice; // "Built-in PDF"

// The plot device (printer) that the layout's plot settings name, as the
// drawing file gave it; empty when they name none.
QString KrPlotDeviceNameOf(const OdDbObjectId& layout);
// The printer a plot to the device prints on: the printer of that name
// when the machine has it, else the machine's default printer (for an
// empty name, "None", or a device of another machine); empty when the
// machine has no printer.
QString KrPlotPrinterFor(const QString& deviceName);

// Test hook: the printers the machine has, its default one, and a file
// that every print goes to as PDF in place of the printer (the printer
// chosen is kept in printedOn). Null restores Qt's print support.
struct KrPlotPrintersForTests
{
    QStringList printers;
    QString defaultPrinter;
    QString outputFile;
    QString printedOn;
};
void SetPlotPrintersForTests(KrPlotPrintersForTests* printers);
