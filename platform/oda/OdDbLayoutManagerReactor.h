#pragma once
// Events of the layouts of drawings. Cast from a run-time object with
// dynamic_cast: the reactor classes have no run-time class of their own.
#include "OdDbObject.h"

class OdDbLayoutManagerReactor : public virtual OdRxObject
{
public:
    virtual void layoutCreated(const OdString& /*layoutName*/, const OdDbObjectId& /*layoutId*/) {}
    virtual void layoutToBeRemoved(const OdString& /*layoutName*/, const OdDbObjectId& /*layoutId*/) {}
    virtual void layoutRemoved(const OdString& /*layoutName*/, const OdDbObjectId& /*layoutId*/) {}
    virtual void layoutSwitched(const OdString& /*layoutName*/, const OdDbObjectId& /*layoutId*/) {}
};
