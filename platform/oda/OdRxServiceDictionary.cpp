/*
 * Finds services by name in the system registry, looking the modeler up anew on each call, so the
 * answer follows its registration.
 */
#include "OdRxServiceDictionary.h"

OdRxDictionaryPtr odrxServiceDictionary()
{
    return odrxSysRegistry();
}

ODKIT_DEFINE_MEMBERS(OdModelerGeometryCreator, OdRxObject, nullptr)

OdModelerGeometryCreatorPtr odrxModelerGeometryCreator()
{
    const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString("OdModelerGeometryCreator"));
    return OdModelerGeometryCreatorPtr(OdModelerGeometryCreator::cast(service.get()));
}
