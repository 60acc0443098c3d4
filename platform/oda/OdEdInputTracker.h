#pragma once
// The kit's input trackers: what a kit command draws in a view while its
// prompt waits, and, for a point prompt, the point the cursor gives.
#include "OdGe.h"
#include "OdRxObject.h"

class OdGsView;

class OdEdInputTracker : public OdRxObject
{
public:
    // Adds the tracker's drawables to the view; answers how many.
    virtual int addDrawables(OdGsView* view) = 0;
    virtual void removeDrawables(OdGsView* view) = 0;
};

class OdEdPointTracker : public OdEdInputTracker
{
public:
    virtual void setValue(const OdGePoint3d& value) = 0;
};
