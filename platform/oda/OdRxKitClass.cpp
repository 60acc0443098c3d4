/*
 * Lets kit types register on demand: a name already registered wins, and parent and ctor are then
 * ignored.
 */
#include "OdRxKitClass.h"

OdRxClass* odrxKitClass(const char* name, OdRxClass* parent, OdRxClass::Constructor ctor)
{
    const OdString className(name);
    if (OdRxClass* existing = odrxFindClass(className))
        return existing;
    return newOdRxClass(className, parent, ctor, OdString("OdaKit"));
}
