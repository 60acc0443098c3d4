/*
 * Finds the nearest point on a 2D elliptical arc by lifting arc and point into the plane z = 0 and
 * running the 3D overload, and tests whether a database curve ends where it starts.
 */
#include "KrCurvesHelper.h"
#include <cmath>

bool KrCurvesHelper::GetClosestPointTo(const OdGeEllipArc2d& arc, const OdGePoint2d& point, OdGePoint2d& closest,
                                       const OdGeTol& tolerance)
{
    const OdGeVector2d major = arc.majorAxis(), minor = arc.minorAxis();
    // Only an axis of exactly zero length is turned away here; a very short one still goes to the
    // 3D search.
    if (!std::isfinite(major.x) || !std::isfinite(major.y) || !std::isfinite(minor.x) || !std::isfinite(minor.y) ||
        major.length() == 0.0 || minor.length() == 0.0)
        return false;
    // The arc in the plane z = 0: the 3D search answers a point of that plane.
    const OdGeEllipArc3d arc3d(OdGePoint3d(arc.center().x, arc.center().y, 0.0), OdGeVector3d(major.x, major.y, 0.0),
                               OdGeVector3d(minor.x, minor.y, 0.0), arc.majorRadius(), arc.minorRadius(),
                               arc.startAng(), arc.endAng());
    OdGePoint3d found;
    if (!GetClosestPointTo(arc3d, OdGePoint3d(point.x, point.y, 0.0), found, tolerance))
        return false;
    closest = OdGePoint2d(found.x, found.y);
    return true;
}

bool KrCurvesHelper::IsDbCurveClosed(const OdDbCurve* curve, const OdGeTol& tolerance)
{
    if (!curve)
        return false;
    if (curve->isClosed())
        return true;
    OdGePoint3d start, end;
    // A curve that cannot give both ends counts as open, so the comparison below never sees unset
    // points.
    if (curve->getStartPoint(start) != eOk || curve->getEndPoint(end) != eOk)
        return false;
    return odgeIsEqualTo(start, end, tolerance);
}
