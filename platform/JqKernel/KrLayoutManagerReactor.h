#pragma once
// The kernel's layout reactor: the kit's layout events and the activation
// of a layout, before and after.
#include "OdDbLayoutManagerReactor.h"

class CKrLayoutManagerReactor : public OdDbLayoutManagerReactor
{
public:
    // The object as a kernel layout reactor, or null.
    static CKrLayoutManagerReactor* cast(OdRxObject* object) { return dynamic_cast<CKrLayoutManagerReactor*>(object); }

    virtual void layoutActivated(const OdString& /*layoutName*/, const OdDbObjectId& /*layoutId*/) {}
    virtual void layoutToBeActivated(const OdString& /*layoutName*/, const OdDbObjectId& /*layoutId*/) {}
};
