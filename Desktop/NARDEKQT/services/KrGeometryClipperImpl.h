/*
 * Declares the clipper that splits a polyline into its pieces inside a rectangle, without changing
 * the points it is given.
 */
#pragma once
// The program's geometry clipper (Liang-Barsky against the rectangle).
#include "KrVectorizeDevice.h"

class CKrGeometryClipperImpl : public CKrGeometryClipper
{
    KR_RX_DECLARE_MEMBERS(CKrGeometryClipperImpl)

    static OdSmartPtr<CKrGeometryClipperImpl> createObject();
    OdArray<OdArray<OdGePoint3d>> ClipPolyline(const OdArray<OdGePoint3d>& points, const OdGePoint2d& min,
                                              const OdGePoint2d& max) const override;
};
