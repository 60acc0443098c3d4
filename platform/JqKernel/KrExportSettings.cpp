/*
 * Converts paper measures between units and works out how a plot is shaded. GetPaper scales the
 * stored millimetre rectangles through the scalar ConvertUnits, while the QRectF overload does the
 * same kind of conversion for plot-settings units; both use inches as the middle step, so no pair
 * of units needs a formula of its own. SetupShadePlotType passes a device what GetShadePlotType
 * reads from the layout's kept DXF groups, where a value that is absent or unusable falls back to
 * kAsDisplayed.
 */
#include "KrExportSettings.h"
#include "OdDxfGroups.h"
#include <charconv>

CKrExportSettings::ShadePlotType CKrExportSettings::GetShadePlotType(const OdDbLayout* plotSettings)
{
    const OdDbDxfKept* kept = plotSettings ? plotSettings->dxfKept() : nullptr;
    if (!kept)
        return kAsDisplayed;
    // The layout reads its own group 76 (the coordinate system's type); a
    // kept 76 is the plot settings' shade-plot mode.
    const int at = kept->residue.find(76);
    if (at < 0)
        return kAsDisplayed;
    std::string_view text = kept->residue.text(at);
    // from_chars does not skip leading blanks, so a padded "     2" would fail to parse without
    // this.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    int value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range check makes the cast below yield a declared enumerator: 2 gives kHidden, 4 gives
    // kAsDisplayed.
    if (parsed.ec != std::errc() || value < kAsDisplayed || value > kRendered)
        return kAsDisplayed;
    return ShadePlotType(value);
}

void CKrExportSettings::SetupShadePlotType(OdGsDevice* device, const OdDbObjectId& layoutId,
                                           const OdDbLayout* plotSettings)
{
    if (!device)
        return;
    device->setShadePlot(plotSettings ? GetShadePlotType(plotSettings) : kAsDisplayed,
                         plotSettings ? OdUInt64(layoutId.getHandle()) : 0);
}

double CKrExportSettings::ConvertUnits(double value, Units from, Units to, int dpi)
{
    if (from == to)
        return value;
    // Guards the division by dpi below. It comes after the equal-units test, so pixels to pixels
    // is unchanged even at resolution 0.
    if ((from == kPixels || to == kPixels) && dpi <= 0)
        return 0.0;
    // For example, 254 mm to pixels at 300 dpi: 254 / 25.4 = 10 inches, then 10 * 300 = 3000.
    double inches = value;
    if (from == kMillimetres)
        inches = value / 25.4;
    else if (from == kPixels)
        inches = value / dpi;
    if (to == kMillimetres)
        return inches * 25.4;
    if (to == kPixels)
        return inches * dpi;
    return inches;
}

void CKrExportSettings::GetPaper(Units units, CKrPaperRect& sheet, CKrPaperRect& printable) const
{
    const auto convert = [&](const CKrPaperRect& r) {
        CKrPaperRect out;
        out.minX = ConvertUnits(r.minX, kMillimetres, units, m_dpiX);
        out.maxX = ConvertUnits(r.maxX, kMillimetres, units, m_dpiX);
        out.minY = ConvertUnits(r.minY, kMillimetres, units, m_dpiY);
        out.maxY = ConvertUnits(r.maxY, kMillimetres, units, m_dpiY);
        return out;
    };
    sheet = convert(m_sheet);
    printable = convert(m_printable);
}

CKrPDFSettingsContext* GetPDFSettingsContext()
{
    // Constructed on the first call and shared by all later ones, so settings set through one
    // caller are seen by the others.
    static CKrPDFSettingsContext context;
    return &context;
}

QRectF CKrExportSettings::ConvertUnits(const QRectF& rect, OdDbPlotSettings::PlotPaperUnits from,
                                       OdDbPlotSettings::PlotPaperUnits to, double dpiX, double dpiY)
{
    // Everything goes through inches.
    auto toInches = [from](double value, double dpi) {
        switch (from) {
        case OdDbPlotSettings::kMillimeters: return value / 25.4;
        case OdDbPlotSettings::kPixels: return dpi > 0.0 ? value / dpi : 0.0;
        // Units other than millimetres and pixels are taken as inches already.
        default: return value;
        }
    };
    auto fromInches = [to](double value, double dpi) {
        switch (to) {
        case OdDbPlotSettings::kMillimeters: return value * 25.4;
        case OdDbPlotSettings::kPixels: return dpi > 0.0 ? value * dpi : 0.0;
        default: return value;
        }
    };
    if (from == to)
        return rect;
    // Position and size are scaled alike, x and width with dpiX, y and height with dpiY: a width
    // of 50.8 mm at 300 dpi becomes 2 inches, then 600 pixels.
    return QRectF(fromInches(toInches(rect.x(), dpiX), dpiX), fromInches(toInches(rect.y(), dpiY), dpiY),
                  fromInches(toInches(rect.width(), dpiX), dpiX), fromInches(toInches(rect.height(), dpiY), dpiY));
}
