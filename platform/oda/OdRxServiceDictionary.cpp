#include "OdRxServiceDictionary.h"

OdRxDictionaryPtr odrxServiceDictionary()
{
    return odrxSysRegistry();
}

ODKIT_DEFINE_MEMBERS(OdModelerGeometryCreator, OdRxObject, nullptr)
