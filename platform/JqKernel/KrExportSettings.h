#pragma once
// The export library's plot and export settings: the paper and its
// printable area, the resolution, the layout exported, the composed print
// stamp text, and how a device shades the layout it plots.
#include "KrString.h"
#include "OdDbDictionary.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdGsModule.h"
#include <QRectF>

// A rectangle of the paper record, corners in the record's units.
struct CKrPaperRect
{
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

class CKrExportSettings
{
public:
    // Shade-plot types of a layout's plot settings.
    enum ShadePlotType : OdInt16
    {
        kAsDisplayed = 0,
        kWireframe = 1,
        kHidden = 2,
        kRendered = 3,
    };

    enum Units
    {
        kMillimetres = 0,
        kInches = 1,
        kPixels = 2,
    };

    // The paper record in millimetres: the sheet, and the area of it that
    // is printed.
    void SetPaper(const CKrPaperRect& sheet, const CKrPaperRect& printable)
    {
        m_sheet = sheet;
        m_printable = printable;
    }
    // The paper record in the units (pixels at the resolution: x at the
    // horizontal one, y at the vertical one).
    void GetPaper(Units units, CKrPaperRect& sheet, CKrPaperRect& printable) const;
    // Dots per inch, horizontally and vertically (300 by default).
    void SetDPI(int x, int y)
    {
        m_dpiX = x;
        m_dpiY = y;
    }
    void GetDPI(int& x, int& y) const
    {
        x = m_dpiX;
        y = m_dpiY;
    }
    // A length from one unit to another at a resolution of dpi dots per
    // inch; 0 for pixels at a resolution of 0 or less.
    static double ConvertUnits(double value, Units from, Units to, int dpi);
    // A rectangle from one paper unit of plot settings to another (inches,
    // millimetres, pixels), pixels at dpiX across and dpiY down; a
    // resolution of 0 or less makes pixels 0.
    static QRectF ConvertUnits(const QRectF& rect, OdDbPlotSettings::PlotPaperUnits from,
                               OdDbPlotSettings::PlotPaperUnits to, double dpiX, double dpiY);
    // The layout being exported.
    const OdDbObjectId& GetLayoutId() const { return m_layoutId; }
    void SetLayoutId(const OdDbObjectId& id) { m_layoutId = id; }
    // The print stamp text the export composed from the chosen fields.
    const CKrString& GetPrintStampText() const { return m_printStamp; }
    void SetPrintStampText(const CKrString& text) { m_printStamp = text; }

    // Sets the device up to shade a plot of the layout: the shade-plot type
    // of the plot settings (a layout's, kept as its group 76) and the
    // layout's handle; without plot settings "as displayed" and no layout.
    // A type the plot settings do not know counts as "as displayed".
    // Nothing without a device.
    static void SetupShadePlotType(OdGsDevice* device, const OdDbObjectId& layoutId, const OdDbLayout* plotSettings);

    // The shade-plot type that the layout's plot settings keep.
    static ShadePlotType GetShadePlotType(const OdDbLayout* plotSettings);

private:
    CKrPaperRect m_sheet;
    CKrPaperRect m_printable;
    int m_dpiX = 300;
    int m_dpiY = 300;
    OdDbObjectId m_layoutId;
    CKrString m_printStamp;
};

// The settings of the PDF export under way: its export settings while it
// runs (not owned), none otherwise.
class CKrPDFSettingsContext
{
public:
    CKrExportSettings* GetExportSettings() const { return m_settings; }
    void SetExportSettings(CKrExportSettings* settings) { m_settings = settings; }

private:
    CKrExportSettings* m_settings = nullptr;
};

// The process-wide context (never null).
CKrPDFSettingsContext* GetPDFSettingsContext();
