#pragma once
// The kernel's vectorize device: a kit graphics device that draws objects
// with a draw information. The kit reaches it as an OdGsDevice (the host
// services hand it out as the bitmap device of last resort). The run-time
// class exists between its rxInit and rxUninit; before that it answers the
// kit's device class.
#include "OdArray.h"
#include "OdGsModule.h"
#include "OdSmartPtr.h"

class CKrViewDrawInfo;
class OdGiDrawable;

class CKrVectorizeDevice : public OdGsDevice
{
    KR_RX_DECLARE_MEMBERS(CKrVectorizeDevice)

    // Draws the objects with the draw information's view, palette and size.
    virtual void Render(const OdArray<const OdGiDrawable*>& drawables, const CKrViewDrawInfo& info) = 0;
};

using CKrVectorizeDevicePtr = OdSmartPtr<CKrVectorizeDevice>;
