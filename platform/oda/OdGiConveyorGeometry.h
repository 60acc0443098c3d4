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
    // Loops filled together by the even-odd rule (a glyph with its holes):
    // loopSizes gives the points of each loop, one after the other in
    // points. The default fills each loop alone.
    virtual void polygonsProc(OdInt32 numLoops, const OdInt32* loopSizes, const OdGePoint3d* points,
                              const OdGeVector3d* normal)
    {
        if (!loopSizes || !points)
            return;
        for (OdInt32 i = 0; i < numLoops; ++i) {
            if (loopSizes[i] > 0)
                polygonProc(loopSizes[i], points, normal, nullptr);
            points += loopSizes[i] > 0 ? loopSizes[i] : 0;
        }
    }
};
