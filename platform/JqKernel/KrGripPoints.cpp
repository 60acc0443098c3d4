#include "KrGripPoints.h"
#include "KrOsnapPoints.h"

namespace KrCurvesHelper {

void GetGripPoints(const OdDbEntity* entity, OdArray<OdGePoint3d>& points)
{
    if (!entity)
        return;
    for (const OsnapMode mode : {kOsModeEnd, kOsModeMid, kOsModeCen, kOsModeQuad, kOsModeNode, kOsModeIns}) {
        OdArray<OdGePoint3d> found;
        if (GetOsnapPoints(entity, mode, OdGePoint3d(), OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0), found) != eOk)
            return;
        for (const OdGePoint3d& point : found) {
            bool known = false;
            for (const OdGePoint3d& other : points)
                known = known || other.isEqualTo(point);
            if (!known)
                points.push_back(point);
        }
    }
}

bool MoveGripPoint(OdDbEntity* entity, const OdGePoint3d& grip, const OdGeVector3d& offset, double tolerance)
{
    if (!entity)
        return false;
    const auto at = [&grip, tolerance](const OdGePoint3d& point) { return point.distanceTo(grip) <= tolerance; };
    if (auto* line = OdDbLine::cast(entity)) {
        if (at(line->startPoint())) {
            line->setStartPoint(line->startPoint() + offset);
            return true;
        }
        if (at(line->endPoint())) {
            line->setEndPoint(line->endPoint() + offset);
            return true;
        }
    }
    OdArray<OdGePoint3d> grips;
    GetGripPoints(entity, grips);
    bool found = false;
    for (const OdGePoint3d& point : grips)
        found = found || at(point);
    return found && entity->transformBy(OdGeMatrix3d::translation(offset)) == eOk;
}

} // namespace KrCurvesHelper
