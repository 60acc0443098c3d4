#pragma once
// Graphics modules and the devices they make. A graphics module is a kit
// module ("WinBitmap.txv", "WinOpenGL.txv") that makes devices; the host
// services ask one for a bitmap device when the kit needs a picture.
#include "OdRxDynamicLinker.h"

class OdGsDevice : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdGsDevice)

    // How the device shades what it plots: 0 as displayed, 1 wireframe,
    // 2 hidden, 3 rendered; and the handle of the layout whose plot settings
    // gave it (0: none). The export library sets both before a plot.
    OdInt16 shadePlotType() const { return m_shadePlotType; }
    OdUInt64 shadePlotLayout() const { return m_shadePlotLayout; }
    void setShadePlot(OdInt16 type, OdUInt64 layoutHandle)
    {
        m_shadePlotType = type;
        m_shadePlotLayout = layoutHandle;
    }

private:
    OdInt16 m_shadePlotType = 0;
    OdUInt64 m_shadePlotLayout = 0;
};

using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;

class OdGsModule : public OdRxModule
{
    ODKIT_DECLARE_MEMBERS(OdGsModule)

    // A new device that draws into a bitmap; null when the module has none.
    virtual OdGsDevicePtr createBitmapDevice() = 0;
};

using OdGsModulePtr = OdSmartPtr<OdGsModule>;
