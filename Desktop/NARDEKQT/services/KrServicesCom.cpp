#include "KrServicesCom.h"

KrComEntryPoints& GetKrComEntryPoints()
{
    static KrComEntryPoints entryPoints;
    return entryPoints;
}
