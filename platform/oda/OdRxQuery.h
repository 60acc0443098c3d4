#pragma once
// The kit's query of an object for a class: the object itself when its
// class is or derives from the class, else the protocol extension that is
// attached for that class to the object's class (or a parent class).
#include "OdRxProtocolExtension.h"
#include "OdSmartPtr.h"

// Null for a null object or class and for an object that answers neither.
inline OdRxObjectPtr odrxQueryX(const OdRxObject* object, const OdRxClass* cls)
{
    if (!object || !cls)
        return OdRxObjectPtr();
    if (object->isKindOf(cls))
        return OdRxObjectPtr(object);
    OdRxObjectPtr extension = odrxGetX(object->isA(), cls);
    if (extension && !extension->isKindOf(cls))
        return OdRxObjectPtr();
    return extension;
}
