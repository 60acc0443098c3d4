#include "OdGsModule.h"

ODKIT_DEFINE_MEMBERS(OdGsDevice, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdGsModule, OdRxModule, nullptr)
