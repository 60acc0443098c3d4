#pragma once
// The kernel's solids, surfaces and faces: extrusions, revolutions, sweeps
// and walls made through the kit's solid and surface classes (which ask the
// registered modeler). Every function answers its status (eOk is 0) and a
// null or empty result when it made nothing; none throws.
#include "OdDbEntities.h"
#include <vector>

namespace KrSolids {

// The closed curve or the region pulled `height` along the direction (its
// sense; the length does not count), tapered by the angle (radians,
// positive narrows). With `checkValid` a body the modeler's checks refuse
// is not returned. The working plane is not read by these forms.
OdDb3dSolidPtr MakeSolidExtrude(const OdDbCurve* curve, const OdGePlane& workingPlane, double height,
                                const OdGeVector3d& direction, double taperAngle, OdResult& status,
                                bool checkValid);
OdDb3dSolidPtr MakeSolidExtrude(const OdDbRegion* region, const OdGePlane& workingPlane, double height,
                                const OdGeVector3d& direction, double taperAngle, OdResult& status,
                                bool checkValid);

// The region or closed curve turned about the axis by the angle (radians;
// a full turn or more makes a whole ring) from the start angle.
OdDb3dSolidPtr MakeSolidRevolve(const OdDbRegion* region, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status);
OdDb3dSolidPtr MakeSolidRevolve(const OdDbCurve* curve, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status);

// A wall along the curve: its outline in the curve's plane `thickness`
// wide (side 0 centred on the curve, 1 on its left, 2 on its right, looking
// along it with the normal up), pulled `height` along the normal. Lines,
// arcs, circles and lightweight polylines (open or closed, with arc
// segments) take walls; closed curves give rings. At a polyline's joints
// the sides are trimmed where their offsets cross, else carried on along
// their tangents to the mitre (within ten thicknesses of the vertex), else
// bridged by a line. Null with a status for other curves.
OdDb3dSolidPtr MakeWall(const OdDbCurve* curve, const OdGePlane& workingPlane, double height,
                        const OdGeVector3d& normal, double thickness, int side, OdResult& status, bool checkValid);

} // namespace KrSolids

namespace KrSurfaces {

// The curve pulled as MakeSolidExtrude does (open or closed: a surface).
OdDbExtrudedSurfacePtr MakeSurfaceExtrude(const OdDbCurve* curve, const OdGePlane& workingPlane, double height,
                                          const OdGeVector3d& direction, double taperAngle, OdResult& status);
// The region's outline pulled so: one surface.
std::vector<OdDbExtrudedSurfacePtr> MakeSurfaceExtrude(const OdDbRegion* region, const OdGePlane& workingPlane,
                                                       double height, const OdGeVector3d& direction,
                                                       double taperAngle, OdResult& status);

// The curve (the region's outline) turned about the axis.
OdDbRevolvedSurfacePtr MakeSurfaceRevolve(const OdDbCurve* curve, const OdGePoint3d& axisPoint,
                                          const OdGeVector3d& axisDir, double angle, double startAngle,
                                          const OdDbRevolveOptions& options, OdResult& status);
std::vector<OdDbRevolvedSurfacePtr> MakeSurfaceRevolve(const OdDbRegion* region, const OdGePoint3d& axisPoint,
                                                       const OdGeVector3d& axisDir, double angle, double startAngle,
                                                       const OdDbRevolveOptions& options, OdResult& status);

// The curve (the region's outline) moved along the path, the path carried
// to it (its start at the profile, square to it); the draft angle narrows
// it along the way.
OdDbSweptSurfacePtr MakeSurfaceSwept(const OdDbCurve* curve, OdDbCurvePtr& path, double draftAngle,
                                     OdResult& status);
std::vector<OdDbSweptSurfacePtr> MakeSurfaceSwept(const OdDbRegion* region, OdDbCurvePtr& path, double draftAngle,
                                                  OdResult& status);

} // namespace KrSurfaces

namespace KrFaces {

// The region the 3D face's corners bound; null when they bound no area.
OdDbRegionPtr face2region(const OdDbFace* face);

} // namespace KrFaces
