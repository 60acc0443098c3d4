#include "KrUserIOExtendedIntersectionTracker.h"
#include "KrIntersect.h"
#include "OdDbEntities.h"
#include "OdGeTol.h"
#include <cmath>
#include <limits>

namespace {
// The single curve under the cursor; none when there is none or more than
// one.
OdDbObjectId extendedCurveUnderCursor(CKrInputPointManager* points)
{
    std::vector<OdDbObjectId> ids;
    points->GetEntitiesUnderCursor(ids);
    OdDbObjectId found;
    for (const OdDbObjectId& id : ids) {
        const OdDbObjectPtr object = id.openObject();
        if (!object || !object->isKindOf(OdDbCurve::desc()))
            continue;
        if (!found.isNull())
            return OdDbObjectId();
        found = id;
    }
    return found;
}

// A copy of a line or of a circle or arc lying across the view direction,
// flattened onto the plane through the origin across that direction; null
// for a curve that does not flatten to its own kind.
OdDbEntityPtr extendedFlattened(OdDbEntity* entity, const OdGeVector3d& direction)
{
    const OdGeVector3d n = direction.normal();
    const auto flatten = [&](const OdGePoint3d& p) { return p - n * (p - OdGePoint3d()).dotProduct(n); };
    if (const OdDbLine* line = OdDbLine::cast(entity)) {
        OdSmartPtr<OdDbLine> copy = OdRxObjectImpl<OdDbLine>::createObject();
        copy->setStartPoint(flatten(line->startPoint()));
        copy->setEndPoint(flatten(line->endPoint()));
        return copy;
    }
    if (const OdDbCircle* circle = OdDbCircle::cast(entity)) {
        if (circle->normal().crossProduct(n).length() > 1e-9)
            return OdDbEntityPtr();
        OdSmartPtr<OdDbCircle> copy = OdRxObjectImpl<OdDbCircle>::createObject();
        copy->setCenter(flatten(circle->center()));
        copy->setRadius(circle->radius());
        copy->setNormal(circle->normal());
        return copy;
    }
    if (const OdDbArc* arc = OdDbArc::cast(entity)) {
        if (arc->normal().crossProduct(n).length() > 1e-9)
            return OdDbEntityPtr();
        OdSmartPtr<OdDbArc> copy = OdRxObjectImpl<OdDbArc>::createObject();
        copy->setCenter(flatten(arc->center()));
        copy->setRadius(arc->radius());
        copy->setNormal(arc->normal());
        copy->setStartAngle(arc->startAngle());
        copy->setEndAngle(arc->endAngle());
        return copy;
    }
    return OdDbEntityPtr();
}
} // namespace

void CKrUserIOExtendedIntersectionTracker::Compute(CKrInputPointManager* points, const OdGeVector3d& viewDirection)
{
    if (!points || (m_mode != 6 && m_mode != 12))
        return;
    if (!m_secondStage) {
        m_firstCurve = OdDbObjectId();
        m_found = false;
        OdGePoint3d snap;
        int mode = 0;
        if (points->GetOsnapPoint(false, snap, mode)) {
            m_found = true;
            m_result = snap;
            return;
        }
        m_firstCurve = extendedCurveUnderCursor(points);
        m_firstPick = points->GetPrimaryPoint();
        return;
    }
    const OdGePoint3d primary = points->GetPrimaryPoint();
    if (m_found && odgeIsEqualTo(primary, m_secondPick))
        return;
    m_secondCurve = extendedCurveUnderCursor(points);
    m_secondPick = primary;
    if (m_secondCurve.isNull() || m_firstCurve.isNull())
        return;
    // TODO(input): a polyline is cut down to its segment at each pick.
    const OdDbObjectPtr firstObject = m_firstCurve.openObject();
    const OdDbObjectPtr secondObject = m_secondCurve.openObject();
    OdDbEntityPtr first = OdDbEntity::cast(firstObject.get());
    OdDbEntityPtr second = OdDbEntity::cast(secondObject.get());
    if (!first || !second)
        return;
    if (m_mode == 12) {
        first = extendedFlattened(first.get(), viewDirection);
        second = extendedFlattened(second.get(), viewDirection);
        if (!first || !second)
            return;
    }
    OdArray<OdGePoint3d> found;
    int count = 0;
    if (KrIntersect::intersectCurveCurve(first.get(), second.get(), KrIntersect::kExtendBoth, KrIntersect::kExtendBoth,
                                         &count, &found, nullptr, OdGeContext::gTol, true, true, false)
            <= 0
        || found.isEmpty())
        return;
    // The point nearest the cursor, measured as on the screen (across the
    // view direction, the two screen axes added).
    const OdGeVector3d n = viewDirection.normal();
    const OdGeVector3d u = odgeArbitraryXAxis(n).normal();
    const OdGeVector3d v = n.crossProduct(u).normal();
    double best = std::numeric_limits<double>::max();
    for (const OdGePoint3d& p : found) {
        const OdGeVector3d d = p - primary;
        const double distance = std::fabs(d.dotProduct(u)) + std::fabs(d.dotProduct(v));
        if (distance < best) {
            best = distance;
            m_result = p;
        }
    }
    m_found = true;
    points->SetOsnapPoint(&m_result, m_mode);
}
