/*
 * Builds a new entity from the curve's defining points, moved along the plane's normal; the source
 * is only read.
 */
#include "KrIntersect.h"
#include <cmath>

OdDbEntityPtr KrIntersect::ProjectCurveOntoPlane(const OdDbEntity* entity, const OdGePlane& plane)
{
    const OdGeVector3d n = plane.normal();
    // The negated comparison refuses a NaN length as well as a zero one.
    if (!entity || !(n.length() > 0.0))
        return OdDbEntityPtr();
    const OdGePoint3d origin = plane.pointOnPlane();
    // Takes off the signed distance from the plane, which needs n of unit length: with n (0,0,1)
    // and origin z 2, a point at z 5 loses 3 and lands at z 2.
    const auto flatten = [&](const OdGePoint3d& p) { return p - n * (p - origin).dotProduct(n); };
    auto* object = const_cast<OdDbEntity*>(entity);
    if (const OdDbLine* line = OdDbLine::cast(object)) {
        OdSmartPtr<OdDbLine> copy = OdRxObjectImpl<OdDbLine>::createObject();
        copy->setStartPoint(flatten(line->startPoint()));
        copy->setEndPoint(flatten(line->endPoint()));
        return copy;
    }
    if (const OdDbCircle* circle = OdDbCircle::cast(object)) {
        // Only a circle facing the direction stays a circle.
        if (circle->normal().normal().crossProduct(n).length() > 1e-9)
            return OdDbEntityPtr();
        if (const OdDbArc* arc = OdDbArc::cast(object)) {
            OdSmartPtr<OdDbArc> copy = OdRxObjectImpl<OdDbArc>::createObject();
            copy->setCenter(flatten(arc->center()));
            copy->setRadius(arc->radius());
            copy->setNormal(arc->normal());
            copy->setStartAngle(arc->startAngle());
            copy->setEndAngle(arc->endAngle());
            return copy;
        }
        OdSmartPtr<OdDbCircle> copy = OdRxObjectImpl<OdDbCircle>::createObject();
        copy->setCenter(flatten(circle->center()));
        copy->setRadius(circle->radius());
        // The parallel test also passes a normal opposite to n, so the copy keeps the circle's own
        // direction.
        copy->setNormal(circle->normal());
        return copy;
    }
    return OdDbEntityPtr();
}
