#pragma once
// How proxy objects are shown (the PROXYSHOW setting), held in 32 bits.
#include "OdaCommon.h"

namespace OdDb {
enum ProxyImage : OdInt32
{
    kProxyNotShow = 0,
    kProxyShow = 1,
    kProxyBoundingBox = 2,
};
} // namespace OdDb
