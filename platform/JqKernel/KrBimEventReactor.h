#pragma once
// What the optional BIM module ("KrBIM") answers to the drawing kit's events
// that concern it: its module object implements this interface as well.
#include "OdSmartPtr.h"

class CKrBimEventReactor
{
public:
    virtual ~CKrBimEventReactor() = default;
    virtual OdRxObjectPtr OnBimEvent(OdRxObject* value, int first, int second) = 0;
    virtual OdRxObjectPtr OnBimEvent(OdRxObject* value) = 0;
};
