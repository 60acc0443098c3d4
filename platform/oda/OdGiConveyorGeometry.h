#pragma once
// The geometry stage of the kit's graphics conveyor: what a drawable's
// primitives become once they pass the conveyor's transforms.
#include "OdGe.h"
#include "OdGi.h"
#include "OdaCommon.h"

class OdGiConveyorGeometry
{
public:
    virtual ~OdGiConveyorGeometry() = default;
    // An open polyline of the points; normal and extrusion may be null.
    virtual void polylineProc(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d* normal,
                              const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) = 0;
    // A closed polygon of the points; normal and extrusion may be null.
    virtual void polygonProc(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d* normal,
                             const OdGeVector3d* extrusion) = 0;
};
