#pragma once
// The kernel's bitmap device, which keeps the picture it drew, and the
// geometry clipper.
#include "KrVectorizeDeviceBase.h"
#include "KrViewDrawInfo.h"
#include "OdArray.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include <QImage>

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
