/*
 * Takes stamp text straight from the export settings; a device with no manager or no plotter
 * counts as not allowing a stamp.
 */
#include "KrPlotter.h"
#include "KrExportSettings.h"
#include "KrPlotConfigManager.h"

CKrString CKrPlotterBase::getPrintStamp(const CKrExportSettings& settings) const
{
    return settings.GetPrintStampText();
}

bool CKrPlotstampSettings::isPrintStampPossible(const CKrString& deviceName)
{
    CKrPlotConfigManager* manager = GetPlotConfigManager();
    CKrPlotterBase* plotter = manager ? manager->GetPlotDevice(deviceName) : nullptr;
    return plotter && plotter->AllowsPrintStamp();
}
