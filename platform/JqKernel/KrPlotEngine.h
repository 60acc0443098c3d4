#pragma once
// The plot library's engines: a plot runs as begin plot, begin document,
// begin page, begin and end of generating graphics, end page, end
// document, end plot, and the engine is then destroyed. Every step answers
// 0 on success. The factory makes one engine at a time: while one lives it
// answers busy (non-zero) and makes none.
//
// The publish engine of this build draws each page with the built-in
// plotter's views, as vectors (no picture between), one page per page
// begun, each page the paper of its layout (KrPlotPaperOf), a sheet's
// limits filling it: into a PDF file (QPdfWriter)
// for a plot to a file, else on a printer of the machine through Qt's
// print support (QPrinter: CUPS here), the one that the first layout's
// plot settings name (KrPlotPrinterFor), as a print job named after the
// drawing; without a printer begin document fails. Each page is plotted
// with export settings of its own (the page's paper at the engine's
// resolution, the layout, the print stamp text composed from the plot-stamp
// preferences of the current profile), which the built-in plotter, the
// plot configuration manager's current device and the PDF settings
// context carry while the page is drawn; when the drawing kit's root
// extension wants a print stamp, it adds its overlay to the plotter's
// device. In a PDF file every text the page shows (the stamp's too) is
// also laid as invisible text over its outlines, so that it can be
// searched and copied. The preview engine draws the page of the plot info with the
// preview plotter (CKrPlPreviewEngine) when graphics are generated and shows
// it in the registered preview window at the end of a page that carries the
// preview record; the window offers no print from there.
#include "KrPreviewEngine.h"
#include "KrString.h"
#include <QDateTime>
#include <QSizeF>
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
    // Why the step that failed last failed, for the user; empty when the
    // engine does not tell.
    virtual QString failure() const { return QString(); }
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
// A whole plot of the drawing's layouts through the process-wide factory's
// engines: one page per layout, into the PDF file, on the printer (the
// copies), or in the preview window (the current layout). Busy when another
// plot runs; failed when a layout is none, the drawing has no plot settings
// validator, there is no printer for a plot to the device, or a step of the
// engine fails (a file that cannot be written, a layout that cannot be
// drawn). A file is written whole or not at all: a failed plot leaves a
// file already there as it was. Every plot that was not made is a record of
// the system log with its reason, which `reason` also gets (translated).
enum class KrPlotKind
{
    kDevice,
    kFile,
    kPreview,
};
enum class KrPlotOutcome
{
    kPlotted,
    kBusy,
    kFailed,
};
KrPlotOutcome KrPlotLayouts(OdDbDatabase* database, const OdArray<OdDbObjectId>& layouts, KrPlotKind kind,
                            const QString& file, int copies = 1, QString* reason = nullptr);

// What a print stamp tells of the plot.
struct KrPrintStampFields
{
    QString drawing;  // the drawing's file (full path) or name
    QString layout;   // the layout's name
    QString device;   // the plot device
    QSizeF paperMm;   // the paper in millimetres
    QDateTime when;   // the time of the plot
    QString login;    // the user's login name
};
class CKrPreferencesOutput;
// The stamp text: the fields the plot-stamp preferences choose, in the
// order drawing name, layout name, date and time, login name, device name,
// paper size, plot scale, then the user fields, separated by ", ". While
// the stamp is on but no field is chosen it tells the drawing name, the
// layout name and the date and time (a stamp never comes out empty). The
// date is written as yyyy-MM-dd HH:mm.
QString KrComposePrintStamp(const CKrPreferencesOutput& preferences, const KrPrintStampFields& fields);

// The name of the device that plots into PDF files, which the plot
// configuration manager knows (KrPlotConfigManager.cpp).
extern const char* const kKrBuiltInPlotDevice; // "Built-in PDF"

// The paper a plot of the layout is made on, in millimetres, its width
// across as the page is seen: the paper size and rotation of the layout's
// plot settings as the drawing file gave them; else the paper that the
// profile's plot settings name for model space or sheets; else ISO A4. A
// sheet's page is turned as the sheet is shown (landscape for a sheet
// wider than tall).
QSizeF KrPlotPaperOf(const OdDbObjectId& layout);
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
