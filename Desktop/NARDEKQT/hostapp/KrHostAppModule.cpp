/*
 * Plain factories for the host services, file input/output and module handler objects, so callers
 * depend on the interfaces and not the implementation classes.
 */
#include "KrHostAppModule.h"
#include "KrHostAppServicesImpl.h"
#include "KrIOImpl.h"
#include "KrModuleHandlerImpl.h"

CKrHostAppServicesPtr CreateKrHostAppServices()
{
    return OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
}

std::unique_ptr<CKrIO> CreateKrIO()
{
    return std::make_unique<CKrIOImpl>();
}

std::unique_ptr<CKrModuleHandler> CreateKrModuleHandler()
{
    return std::make_unique<CKrModuleHandlerImpl>();
}
