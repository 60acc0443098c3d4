/*
 * Keeps one process-wide maker of raster images behind a mutex and lets the raster services module
 * call it. Setting a maker also makes the module available by name.
 */
#include "OdRxRasterServices.h"
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdGiRasterImage, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdRxRasterServices, OdRxModule, nullptr)

namespace {
std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}

OdRxRasterImageFactory& imageFactory()
{
    // Made on first use and never deleted, so it outlives the statics destroyed at exit.
    static OdRxRasterImageFactory* f = new OdRxRasterImageFactory;
    return *f;
}
} // namespace

OdRxObjectPtr OdRxRasterServices::createRasterImage(const void*, OdUInt32, OdUInt32)
{
    OdRxRasterImageFactory factory;
    {
        // The maker is copied under the lock and called after it, so a maker that itself sets or
        // reads the factory does not deadlock.
        std::lock_guard<std::mutex> lock(factoryMutex());
        factory = imageFactory();
    }
    return factory ? factory() : OdRxObjectPtr();
}

void odrxSetRasterImageFactory(OdRxRasterImageFactory factory)
{
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        imageFactory() = std::move(factory);
    }
    const OdString name(QStringLiteral("RxRasterServices"));
    if (!odrxHasModuleFactory(name))
        odrxRegisterModuleFactory(name, [] {
            return OdRxModulePtr(OdRxObjectImpl<OdRxRasterServices>::createObject());
        });
}

OdRxRasterImageFactory odrxGetRasterImageFactory()
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    return imageFactory();
}
