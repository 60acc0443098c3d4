#pragma once
// Raster images and the raster services module ("RxRasterServices") that
// makes them. The module's images are of the class its maker sets
// (odrxSetRasterImageFactory); without one it gives none.
#include "OdRxDynamicLinker.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <functional>

class OdGiRasterImage : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdGiRasterImage)

    virtual OdUInt32 pixelWidth() const = 0;
    virtual OdUInt32 pixelHeight() const = 0;
};

using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;

class OdRxRasterServices : public OdRxModule
{
    ODKIT_DECLARE_MEMBERS(OdRxRasterServices)

    // A new image; the source and the two values select a prepared image
    // (none: null and zeros, an empty image). Null when no image class is set.
    virtual OdRxObjectPtr createRasterImage(const void* source = nullptr, OdUInt32 a = 0, OdUInt32 b = 0);
};

using OdRxRasterServicesPtr = OdSmartPtr<OdRxRasterServices>;
using OdRxRasterImageFactory = std::function<OdRxObjectPtr()>;

// Sets the maker of the module's images and registers the module's factory
// under "RxRasterServices" (once).
void odrxSetRasterImageFactory(OdRxRasterImageFactory factory);
OdRxRasterImageFactory odrxGetRasterImageFactory();
