#pragma once
// The export library's plot and export settings: here, how a device shades
// the layout it plots.
#include "OdDbDictionary.h"
#include "OdGsModule.h"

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

    // Sets the device up to shade a plot of the layout: the shade-plot type
    // of the plot settings (a layout's, kept as its group 76) and the
    // layout's handle; without plot settings "as displayed" and no layout.
    // A type the plot settings do not know counts as "as displayed".
    // Nothing without a device.
    static void SetupShadePlotType(OdGsDevice* device, const OdDbObjectId& layoutId, const OdDbLayout* plotSettings);

    // The shade-plot type that the layout's plot settings keep.
    static ShadePlotType GetShadePlotType(const OdDbLayout* plotSettings);
};
