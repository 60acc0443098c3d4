#pragma once
// The kernel's vectorize devices: a device that draws objects with a draw
// information, and the bitmap device that keeps the picture it drew. The
// run-time class of the device exists between its rxInit and rxUninit.
#include "KrViewDrawInfo.h"
#include "OdArray.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include <QImage>

class CKrVectorizeDevice : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrVectorizeDevice)

    // Draws the objects with the draw information's view, palette and size.
    virtual void Render(const OdArray<const OdGiDrawable*>& drawables, const CKrViewDrawInfo& info) = 0;
};

using CKrVectorizeDevicePtr = OdSmartPtr<CKrVectorizeDevice>;

// Draws into a picture of the draw information's output size, filled with
// its background first.
class CKrGDIBitmapDevice : public CKrVectorizeDevice
{
public:
    static OdSmartPtr<CKrGDIBitmapDevice> createObject();
    void Render(const OdArray<const OdGiDrawable*>& drawables, const CKrViewDrawInfo& info) override;
    const QImage& GetImage() const { return m_image; }

private:
    QImage m_image;
};

// Clips geometry to a rectangle of the XY plane. The run-time class exists
// between its rxInit and rxUninit.
class CKrGeometryClipper : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrGeometryClipper)

    // The pieces of the polyline inside the rectangle (edges included), in
    // order; z is interpolated.
    virtual OdArray<OdArray<OdGePoint3d>> ClipPolyline(const OdArray<OdGePoint3d>& points, const OdGePoint2d& min,
                                                      const OdGePoint2d& max) const = 0;
};

using CKrGeometryClipperPtr = OdSmartPtr<CKrGeometryClipper>;
