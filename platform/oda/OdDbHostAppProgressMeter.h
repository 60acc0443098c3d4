#pragma once
// The meter through which the drawing kit reports the progress of long
// operations (reading, writing, auditing) to its host.
#include "OdString.h"
#include "OdaCommon.h"

class OdDbHostAppProgressMeter
{
public:
    virtual ~OdDbHostAppProgressMeter() = default;
    // An operation starts; the label names it.
    virtual void start(const OdString& label = OdString()) = 0;
    virtual void stop() = 0;
    // One more of the steps that setLimit announced is done.
    virtual void meterProgress() = 0;
    // The number of steps that make the whole operation.
    virtual void setLimit(int max) = 0;
};
