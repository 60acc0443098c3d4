#include "OdHatchPatternManager.h"

namespace {
OdRxObjectPtr newHatchPatternManager()
{
    return OdRxObjectImpl<OdHatchPatternManager>::createObject();
}
} // namespace

ODKIT_DEFINE_MEMBERS(OdHatchPatternManager, OdRxObject, &newHatchPatternManager)
