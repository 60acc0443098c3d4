#include "KrSolids.h"
#include "KrCurves.h"
#include "OdDbPolylines.h"
#include "OdRxServiceDictionary.h"
#include <algorithm>
#include <cmath>

namespace kr_kernel_solids {

OdDbEntity* entityOf(const OdDbEntity* entity) { return const_cast<OdDbEntity*>(entity); }

OdDbSweepOptions draftOptions(double angle)
{
    OdDbSweepOptions options;
    options.setDraftAngle(angle);
    options.setAlign(OdDbSweepOptions::kTranslatePathToSweepEntity);
    options.setAlignStart(true);
    return options;
}

// The vector of that length along the direction; false for a direction
// or height that makes none.
bool sweepVector(const OdGeVector3d& direction, double height, OdGeVector3d& vector)
{
    if (!std::isfinite(height) || height == 0.0 || direction.isZeroLength(1e-12))
        return false;
    vector = direction.normal() * height;
    return true;
}

OdDb3dSolidPtr extrudedSolid(const OdDbEntity* profile, double height, const OdGeVector3d& direction,
                             double taperAngle, OdResult& status, bool checkValid)
{
    OdGeVector3d vector;
    if (!profile) {
        status = eNullPtr;
        return OdDb3dSolidPtr();
    }
    if (!sweepVector(direction, height, vector)) {
        status = eInvalidInput;
        return OdDb3dSolidPtr();
    }
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    status = solid->createExtrudedSolid(entityOf(profile), vector, draftOptions(taperAngle));
    if (status == eOk && checkValid && !solid->isValid())
        status = eInvalidInput;
    return status == eOk ? solid : OdDb3dSolidPtr();
}

OdDb3dSolidPtr revolvedSolid(const OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                             double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status)
{
    if (!profile) {
        status = eNullPtr;
        return OdDb3dSolidPtr();
    }
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    status = solid->createRevolvedSolid(entityOf(profile), axisPoint, axisDir, angle, startAngle, options);
    return status == eOk ? solid : OdDb3dSolidPtr();
}

OdDbExtrudedSurfacePtr extrudedSurface(const OdDbEntity* profile, double height, const OdGeVector3d& direction,
                                       double taperAngle, OdResult& status)
{
    OdGeVector3d vector;
    if (!profile) {
        status = eNullPtr;
        return OdDbExtrudedSurfacePtr();
    }
    if (!sweepVector(direction, height, vector)) {
        status = eInvalidInput;
        return OdDbExtrudedSurfacePtr();
    }
    OdDbExtrudedSurfacePtr surface = OdRxObjectImpl<OdDbExtrudedSurface>::createObject();
    status = surface->createExtrudedSurface(entityOf(profile), vector, draftOptions(taperAngle));
    return status == eOk ? surface : OdDbExtrudedSurfacePtr();
}

OdDbRevolvedSurfacePtr revolvedSurface(const OdDbEntity* profile, const OdGePoint3d& axisPoint,
                                       const OdGeVector3d& axisDir, double angle, double startAngle,
                                       const OdDbRevolveOptions& options, OdResult& status)
{
    if (!profile) {
        status = eNullPtr;
        return OdDbRevolvedSurfacePtr();
    }
    OdDbRevolvedSurfacePtr surface = OdRxObjectImpl<OdDbRevolvedSurface>::createObject();
    status = surface->createRevolvedSurface(entityOf(profile), axisPoint, axisDir, angle, startAngle, options);
    return status == eOk ? surface : OdDbRevolvedSurfacePtr();
}

OdDbSweptSurfacePtr sweptSurface(const OdDbEntity* profile, OdDbCurvePtr& path, double draftAngle, OdResult& status)
{
    if (!profile || !path) {
        status = eNullPtr;
        return OdDbSweptSurfacePtr();
    }
    OdDbSweptSurfacePtr surface = OdRxObjectImpl<OdDbSweptSurface>::createObject();
    status = surface->createSweptSurface(entityOf(profile), path.get(), draftOptions(draftAngle));
    return status == eOk ? surface : OdDbSweptSurfacePtr();
}

template <class T>
std::vector<T> one(const T& made)
{
    std::vector<T> list;
    if (made)
        list.push_back(made);
    return list;
}

// The offsets of the wall's two faces from the curve, to its left.
void wallOffsets(double thickness, int side, double& first, double& second)
{
    switch (side) {
    case 1:
        first = thickness;
        second = 0.0;
        break;
    case 2:
        first = 0.0;
        second = -thickness;
        break;
    default:
        first = thickness / 2;
        second = -thickness / 2;
        break;
    }
}

void appendLines(OdModelerWire& wire, const OdArray<OdGePoint3d>& points)
{
    for (unsigned i = 0; i + 1 < points.size(); ++i)
        wire.push_back(OdModelerEdge::line(points[i], points[i + 1]));
}

// Twice the signed area of a polygon seen along the normal.
double polygonTwiceArea(const OdArray<OdGePoint3d>& points, const OdGeVector3d& normal)
{
    OdGeVector3d sum;
    for (unsigned i = 0; i < points.size(); ++i)
        sum += (points[i] - points[0]).crossProduct(points[(i + 1) % points.size()] - points[0]);
    return sum.dotProduct(normal);
}

OdModelerWire closedPolygon(const OdArray<OdGePoint3d>& points)
{
    OdModelerWire wire;
    OdArray<OdGePoint3d> loop = points;
    loop.push_back(points.front());
    appendLines(wire, loop);
    return wire;
}

// The wall's outline in the curve's plane, the outer loop first (a closed
// curve gives a ring of two loops); false for curves that take no wall.
bool wallOutline(const OdDbCurve* curve, const OdGeVector3d& normal, double first, double second,
                 OdArray<OdModelerWire>& loops)
{
    auto* c = const_cast<OdDbCurve*>(curve);
    OdArray<OdGePoint3d> run;
    bool closed = false;
    if (const auto* line = OdDbLine::cast(c)) {
        run.push_back(line->startPoint());
        run.push_back(line->endPoint());
    } else if (const auto* pline = OdDbPolyline::cast(c)) {
        closed = pline->isClosed();
        for (unsigned i = 0; i < pline->numVerts(); ++i) {
            if ((closed || i + 1 < pline->numVerts()) && pline->getBulgeAt(i) != 0.0)
                return false;
            const OdGePoint3d p = pline->worldPoint(i);
            if (run.isEmpty() || run.back().distanceTo(p) > 1e-12)
                run.push_back(p);
        }
        // A last vertex on the first closes the run as well.
        if (run.size() > 2 && run.front().distanceTo(run.back()) <= 1e-12) {
            run.removeAt(run.size() - 1);
            closed = true;
        }
        if (closed && run.size() < 3)
            return false;
    } else if (OdDbCircle::cast(c)) {
        // Concentric arcs: a left offset is towards the centre when the
        // arc turns counter-clockwise about the normal.
        const auto* arc = OdDbArc::cast(c);
        const auto* circle = arc ? nullptr : OdDbCircle::cast(c);
        const auto* round = OdDbCircle::cast(c);
        const OdGeVector3d own = round->normal().normal();
        const OdGePoint3d center = round->center();
        const double radius = round->radius();
        const double sense = own.dotProduct(normal) >= 0.0 ? 1.0 : -1.0;
        const double r1 = radius - sense * first, r2 = radius - sense * second;
        if (!(r1 > 0.0) || !(r2 > 0.0))
            return false;
        double start = 0.0, end = 6.283185307179586;
        if (arc) {
            start = arc->startAngle();
            end = arc->endAngle();
            while (end <= start)
                end += 6.283185307179586;
        }
        const OdGeVector3d ref = odgeArbitraryXAxis(own);
        const OdModelerEdge outer = OdModelerEdge::arc(center, own, ref, std::max(r1, r2), start, end);
        const OdModelerEdge inner = OdModelerEdge::arc(center, own, ref, std::min(r1, r2), start, end);
        if (circle) {
            loops.push_back(OdModelerWire{outer});
            loops.push_back(OdModelerWire{inner});
            return true;
        }
        OdModelerWire outline;
        outline.push_back(outer);
        outline.push_back(OdModelerEdge::line(outer.endPoint(), inner.endPoint()));
        // The modeler joins edges by their ends whichever way they run.
        outline.push_back(inner);
        outline.push_back(OdModelerEdge::line(inner.startPoint(), outer.startPoint()));
        loops.push_back(outline);
        return true;
    } else
        return false;
    if (run.size() < 2)
        return false;
    const OdArray<OdGePoint3d> a = KrCurvesHelper::OffsetStraightRun(run, normal, first, closed);
    const OdArray<OdGePoint3d> b = KrCurvesHelper::OffsetStraightRun(run, normal, second, closed);
    if (closed) {
        // Two loops, the wider one outside.
        const bool aOuter = std::fabs(polygonTwiceArea(a, normal)) >= std::fabs(polygonTwiceArea(b, normal));
        loops.push_back(closedPolygon(aOuter ? a : b));
        loops.push_back(closedPolygon(aOuter ? b : a));
        return true;
    }
    OdArray<OdGePoint3d> loop = a;
    for (unsigned i = b.size(); i-- > 0;)
        loop.push_back(b[i]);
    loop.push_back(a.front());
    OdModelerWire outline;
    appendLines(outline, loop);
    loops.push_back(outline);
    return true;
}

} // namespace kr_kernel_solids

namespace KrSolids {

using namespace kr_kernel_solids;

OdDb3dSolidPtr MakeSolidExtrude(const OdDbCurve* curve, const OdGePlane& /*workingPlane*/, double height,
                                const OdGeVector3d& direction, double taperAngle, OdResult& status, bool checkValid)
{
    return extrudedSolid(curve, height, direction, taperAngle, status, checkValid);
}

OdDb3dSolidPtr MakeSolidExtrude(const OdDbRegion* region, const OdGePlane& /*workingPlane*/, double height,
                                const OdGeVector3d& direction, double taperAngle, OdResult& status, bool checkValid)
{
    return extrudedSolid(region, height, direction, taperAngle, status, checkValid);
}

OdDb3dSolidPtr MakeSolidRevolve(const OdDbRegion* region, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status)
{
    return revolvedSolid(region, axisPoint, axisDir, angle, startAngle, options, status);
}

OdDb3dSolidPtr MakeSolidRevolve(const OdDbCurve* curve, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                                double angle, double startAngle, const OdDbRevolveOptions& options, OdResult& status)
{
    return revolvedSolid(curve, axisPoint, axisDir, angle, startAngle, options, status);
}

OdDb3dSolidPtr MakeWall(const OdDbCurve* curve, const OdGePlane& /*workingPlane*/, double height,
                        const OdGeVector3d& normal, double thickness, int side, OdResult& status, bool checkValid)
{
    OdGeVector3d up;
    if (!curve) {
        status = eNullPtr;
        return OdDb3dSolidPtr();
    }
    if (!sweepVector(normal, height, up) || !std::isfinite(thickness) || !(thickness > 0.0)) {
        status = eInvalidInput;
        return OdDb3dSolidPtr();
    }
    const OdModelerGeometryCreatorPtr creator = odrxModelerGeometryCreator();
    if (!creator) {
        status = eNotApplicable;
        return OdDb3dSolidPtr();
    }
    double first = 0.0, second = 0.0;
    wallOffsets(thickness, side, first, second);
    OdArray<OdModelerWire> loops;
    if (!wallOutline(curve, normal.normal(), first, second, loops)) {
        status = eNotImplemented;
        return OdDb3dSolidPtr();
    }
    OdModelerGeometryPtr region, body;
    status = creator->makeRegion(loops, region);
    if (status == eOk)
        status = region->extrude(up, 0.0, body);
    if (status == eOk && checkValid && !body->isValid())
        status = eInvalidInput;
    if (status != eOk)
        return OdDb3dSolidPtr();
    OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
    solid->setBody(body);
    return solid;
}

} // namespace KrSolids

namespace KrSurfaces {

using namespace kr_kernel_solids;

OdDbExtrudedSurfacePtr MakeSurfaceExtrude(const OdDbCurve* curve, const OdGePlane& /*workingPlane*/, double height,
                                          const OdGeVector3d& direction, double taperAngle, OdResult& status)
{
    return extrudedSurface(curve, height, direction, taperAngle, status);
}

std::vector<OdDbExtrudedSurfacePtr> MakeSurfaceExtrude(const OdDbRegion* region, const OdGePlane& /*workingPlane*/,
                                                       double height, const OdGeVector3d& direction,
                                                       double taperAngle, OdResult& status)
{
    return one(extrudedSurface(region, height, direction, taperAngle, status));
}

OdDbRevolvedSurfacePtr MakeSurfaceRevolve(const OdDbCurve* curve, const OdGePoint3d& axisPoint,
                                          const OdGeVector3d& axisDir, double angle, double startAngle,
                                          const OdDbRevolveOptions& options, OdResult& status)
{
    return revolvedSurface(curve, axisPoint, axisDir, angle, startAngle, options, status);
}

std::vector<OdDbRevolvedSurfacePtr> MakeSurfaceRevolve(const OdDbRegion* region, const OdGePoint3d& axisPoint,
                                                       const OdGeVector3d& axisDir, double angle, double startAngle,
                                                       const OdDbRevolveOptions& options, OdResult& status)
{
    return one(revolvedSurface(region, axisPoint, axisDir, angle, startAngle, options, status));
}

OdDbSweptSurfacePtr MakeSurfaceSwept(const OdDbCurve* curve, OdDbCurvePtr& path, double draftAngle, OdResult& status)
{
    return sweptSurface(curve, path, draftAngle, status);
}

std::vector<OdDbSweptSurfacePtr> MakeSurfaceSwept(const OdDbRegion* region, OdDbCurvePtr& path, double draftAngle,
                                                  OdResult& status)
{
    return one(sweptSurface(region, path, draftAngle, status));
}

} // namespace KrSurfaces

namespace KrFaces {

OdDbRegionPtr face2region(const OdDbFace* face)
{
    if (!face)
        return OdDbRegionPtr();
    OdArray<OdRxObjectPtr> regions;
    if (OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(const_cast<OdDbFace*>(face))}, regions)
            != eOk
        || regions.isEmpty())
        return OdDbRegionPtr();
    return OdDbRegionPtr(OdDbRegion::cast(regions.front().get()));
}

} // namespace KrFaces
