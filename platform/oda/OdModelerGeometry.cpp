/*
 * Builds the edges of wires and finds points on them. Arcs and ellipses share one form, a centre
 * with perpendicular unit axes, two radii and an angle range, which pointAt evaluates; lines and
 * NURBS curves rely on their stored end points.
 */
#include "OdModelerGeometry.h"
#include <cmath>

ODKIT_DEFINE_MEMBERS(OdModelerGeometry, OdRxObject, nullptr)

OdModelerEdge OdModelerEdge::line(const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdModelerEdge edge;
    edge.kind = kLine;
    edge.start = start;
    edge.end = end;
    return edge;
}

OdModelerEdge OdModelerEdge::arc(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refAxis,
                                 double radius, double startAngle, double endAngle)
{
    OdModelerEdge edge;
    edge.kind = kArc;
    edge.center = center;
    edge.normal = normal.normal();
    // The reference axis made perpendicular to the normal.
    const OdGeVector3d axis = refAxis - edge.normal * refAxis.dotProduct(edge.normal);
    // A reference axis along the normal leaves nothing after the projection, so an arbitrary
    // perpendicular one stands in. Normal (0,0,2) with reference (3,0,4) gives (3,0,0), then
    // (1,0,0).
    edge.majorAxis = axis.isZeroLength() ? odgeArbitraryXAxis(edge.normal) : axis.normal();
    edge.majorRadius = edge.minorRadius = radius;
    edge.startAngle = startAngle;
    edge.endAngle = endAngle;
    edge.start = edge.pointAt(startAngle);
    edge.end = edge.pointAt(endAngle);
    return edge;
}

OdModelerEdge OdModelerEdge::ellipse(const OdGePoint3d& center, const OdGeVector3d& normal,
                                     const OdGeVector3d& majorAxis, double majorRadius, double minorRadius,
                                     double startParam, double endParam)
{
    // arc computes the end points with both radii equal, so they are computed again once the minor
    // radius is set. With radii 4 and 2, the point at pi/2 moves from 4 to 2 along the minor axis.
    OdModelerEdge edge = arc(center, normal, majorAxis, majorRadius, startParam, endParam);
    edge.kind = kEllipse;
    edge.minorRadius = minorRadius;
    edge.start = edge.pointAt(startParam);
    edge.end = edge.pointAt(endParam);
    return edge;
}

OdModelerEdge OdModelerEdge::curve(const OdGeNurbCurve3d& nurbs)
{
    OdModelerEdge edge;
    edge.kind = kNurbs;
    edge.nurbs = nurbs;
    // An invalid curve is not evaluated; its end points keep their defaults.
    if (nurbs.isValid()) {
        edge.start = nurbs.evalPoint(nurbs.startParam());
        edge.end = nurbs.evalPoint(nurbs.endParam());
    }
    return edge;
}

OdGePoint3d OdModelerEdge::pointAt(double angle) const
{
    const OdGeVector3d minorAxis = normal.crossProduct(majorAxis);
    return center + majorAxis * (majorRadius * std::cos(angle)) + minorAxis * (minorRadius * std::sin(angle));
}

OdGePoint3d OdModelerEdge::startPoint() const
{
    // Computed from the angles, so it follows later changes to the centre, axes or radii, which
    // the stored start does not.
    switch (kind) {
    case kArc:
    case kEllipse: return pointAt(startAngle);
    default: return start;
    }
}

OdGePoint3d OdModelerEdge::endPoint() const
{
    switch (kind) {
    case kArc:
    case kEllipse: return pointAt(endAngle);
    default: return end;
    }
}
