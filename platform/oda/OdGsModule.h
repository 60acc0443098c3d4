#pragma once
// Graphics modules and the devices they make. A graphics module is a kit
// module ("WinBitmap.txv", "WinOpenGL.txv") that makes devices; the host
// services ask one for a bitmap device when the kit needs a picture.
#include "OdRxDynamicLinker.h"

class OdGsDevice : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdGsDevice)
};

using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;

class OdGsModule : public OdRxModule
{
    ODKIT_DECLARE_MEMBERS(OdGsModule)

    // A new device that draws into a bitmap; null when the module has none.
    virtual OdGsDevicePtr createBitmapDevice() = 0;
};

using OdGsModulePtr = OdSmartPtr<OdGsModule>;
