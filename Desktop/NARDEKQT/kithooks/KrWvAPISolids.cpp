// The Wv API helper's solids and surfaces: extrusions and walls, sweeps,
// lofts and revolutions of the drawing's entities, and the slices and
// sections of its solids. The geometry comes from the kernel's solid,
// surface and curve functions and the kit's solid classes.
#include "KrCurves.h"
#include "KrCurvesHelper.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrSolids.h"
#include "KrSystemServices.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbDrawables.h"
#include "OdDbHelix.h"
#include "OdDbHostAppServices2.h"
#include "OdDbPolylines.h"
#include "OdError.h"
#include "OdGeTol.h"
#include <cmath>

// Named: the unity build joins this file with others.
namespace kr_wvapi_solids {

// The direction profiles are measured against while ClassifyProfiles looks for their plane and
// while a normalised profile is tested by turning it into regions. ExtrudeProfiles also converts
// along the working plane's normal in one case, so the two conversions are not interchangeable.
const OdGeVector3d kRegionNormal(0.0, 0.0, 1.0);

// The normal is the cross product of the two axes, so their order decides which way is up: x
// (1,0,0) and y (0,1,0) give (0,0,1). Without a document or an input point manager the world XY
// plane through the origin stands in.
OdGePlane workingPlaneOf(CKrDocument* document)
{
    if (document) {
        if (CKrInputPointManager* manager = document->GetInputPointManager()) {
            OdGePoint3d origin;
            OdGeVector3d xAxis, yAxis;
            manager->GetWorkingPlaneSystem(origin, xAxis, yAxis);
            const OdGeVector3d normal = xAxis.crossProduct(yAxis);
            // Parallel or zero axes have a cross product of zero length, which cannot serve as a
            // normal; such a system also falls through to the world XY plane.
            if (!normal.isZeroLength(1e-12))
                return OdGePlane(origin, normal);
        }
    }
    return OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d(0.0, 0.0, 1.0));
}

// DELOBJ through the drawing's host services (the application's when the
// drawing has none of that kind).
bool deleteSources(OdDbDatabase* database)
{
    if (database)
        if (auto* services = dynamic_cast<OdDbHostAppServices2*>(database->appServices()))
            return services->getDELOBJ();
    if (CKrSystemServices* system = GetKrSystemServices())
        if (CKrHostAppServices* host = system->GetHostAppServices())
            return host->getDELOBJ();
    // With no host services to ask, sources count as deletable, so builders erase what they
    // consumed.
    return true;
}

// The object, or null when the id names none or an erased one.
OdDbObjectPtr openLive(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    // The pointer is emptied on a null id and on a result other than eOk, so callers need to test
    // nothing but the pointer.
    if (id.isNull() || id.openObject(object, mode) != eOk)
        object.release();
    return object;
}

// Every id opened for write, in order; ids that do not open are left out.
OdArray<OdDbObjectPtr> openForWrite(const OdArray<OdDbObjectId>& ids)
{
    // The result can be shorter than ids, so positions in the two arrays need not match.
    // ClassifyProfiles therefore reads the source id from the object itself.
    OdArray<OdDbObjectPtr> objects;
    for (const OdDbObjectId& id : ids)
        if (OdDbObjectPtr object = openLive(id, OdDb::kForWrite))
            objects.push_back(object);
    return objects;
}

// Erases what can still be opened and passes over the rest without reporting it. An id listed
// twice does no harm, since openLive gives null once the object is erased.
void eraseAll(const OdArray<OdDbObjectId>& ids)
{
    for (const OdDbObjectId& id : ids) {
        // A source id comes from an entity's objectId, which is null for an entity that is not in
        // a drawing.
        if (id.isNull())
            continue;
        if (OdDbObjectPtr object = openLive(id, OdDb::kForWrite))
            object->erase(true);
    }
}

// The const is dropped just to satisfy cast; the object is not changed.
bool isCurve(const OdRxObject* object) { return OdDbCurve::cast(const_cast<OdRxObject*>(object)) != nullptr; }

// The solid-or-surface rule: the records to build from (solids: the
// closed ones; surfaces: the open ones, then the closed ones).
bool applyModeRule(bool surfaces, std::vector<ProfileRecord>& closed, std::vector<ProfileRecord>& open)
{
    // For solids the open records stay in their list although nothing is built from them.
    // ExtrudeProfiles still counts them when it compares planes.
    if (!surfaces)
        return !closed.empty();
    // With open {B, C} and closed {A}, open becomes {B, C, A} and closed becomes empty. The
    // callers' loops over closed then do nothing, so one profile cannot yield both a solid and a
    // surface.
    open.insert(open.end(), closed.begin(), closed.end());
    closed.clear();
    return !open.empty();
}

// Sets the result up as a made entity: back where its source lies, with
// the drawing's defaults for solids.
void finish(OdDbEntity* entity, const ProfileRecord& record, OdDbDatabase* database, bool solid,
            OdArray<OdRxObjectPtr>& results, bool& created)
{
    created = true;
    // The entity was built from a normalised copy, and toSource is the inverse of the normalising
    // transform. Leaving this out would put the result where the copy was, not where the source
    // lies.
    entity->transformBy(record.toSource);
    if (solid)
        entity->setDatabaseDefaults(database);
    // The array takes its own reference, which keeps the entity alive after the builder's local
    // pointer goes.
    results.push_back(OdRxObjectPtr(entity));
}

// The curve types the loft and revolve code tells apart. Other marks an object those methods do
// not take as a curve.
enum class LoftKind
{
    Other,
    Line,
    Arc,
    Circle,
    Ellipse,
    Polyline,
    OldPolyline,
    Spline,
    Helix,
};

// Sorts an object by the first cast that succeeds, so the order of the tests is part of the
// result.
LoftKind loftKind(const OdRxObject* object)
{
    auto* o = const_cast<OdRxObject*>(object);
    if (OdDbLine::cast(o))
        return LoftKind::Line;
    if (OdDbArc::cast(o))
        return LoftKind::Arc;
    if (OdDbCircle::cast(o))
        return LoftKind::Circle;
    if (OdDbEllipse::cast(o))
        return LoftKind::Ellipse;
    if (OdDbPolyline::cast(o))
        return LoftKind::Polyline;
    if (OdDb2dPolyline::cast(o))
        return LoftKind::OldPolyline;
    // A helix is derived from the spline class and must be tested first. Otherwise it would be
    // reported as Spline and pass as a loft section or guide, both of which refuse helices.
    if (OdDbHelix::cast(o))
        return LoftKind::Helix;
    if (OdDbSpline::cast(o) || dynamic_cast<const OdDbSplineImpl*>(object))
        return LoftKind::Spline;
    return LoftKind::Other;
}

// The kind alone is not enough for a section: LoftSections also demands that the curve is closed.
bool acceptedAsSection(LoftKind kind) { return kind != LoftKind::Other && kind != LoftKind::Helix; }
// Circles, lightweight polylines and helices are refused as guides, while polylines of vertices
// are accepted.
bool acceptedAsGuide(LoftKind kind)
{
    return kind == LoftKind::Line || kind == LoftKind::Arc || kind == LoftKind::Ellipse || kind == LoftKind::Spline
           || kind == LoftKind::OldPolyline;
}
// A helix can be a path, though not a section or guide. LoftSections adds a smoothness test for
// lightweight polylines.
bool acceptedAsPath(LoftKind kind) { return kind != LoftKind::Other; }

// Polylines of vertices replaced by their lightweight copies.
void convertOldStylePolylines(OdDbEntityPtrArray& entities)
{
    // Only the pointers in the list change; the drawing's polylines stay as they are. An entry
    // that cannot be converted keeps its original.
    for (OdDbEntityPtr& entity : entities) {
        const auto* old = OdDb2dPolyline::cast(entity.get());
        if (!old)
            continue;
        OdDbPolylinePtr light;
        if (KrCurvesHelper::ConvertToDbPolyline(old, light, false) && light)
            entity = light;
    }
}

// A plain solid holding a copy of the solid's body (null when it has
// none).
OdDb3dSolidPtr workCopy(const OdDb3dSolid* solid)
{
    if (solid->isNull())
        return OdDb3dSolidPtr();
    OdDb3dSolidPtr copy = OdRxObjectImpl<OdDb3dSolid>::createObject();
    // The body is copied as well as the solid, so a slice of the copy leaves the drawing's solid
    // whole. SliceSolids relies on this to give up halfway without having changed anything.
    copy->setBody(solid->body()->copy());
    return copy;
}

// The ids that name 3D solids; ids that do not open are left out.
OdArray<OdDbObjectId> solidsOf(const OdArray<OdDbObjectId>& ids)
{
    OdArray<OdDbObjectId> solids;
    for (const OdDbObjectId& id : ids) {
        const OdDbObjectPtr object = openLive(id);
        if (object && OdDb3dSolid::cast(object.get()))
            solids.push_back(id);
    }
    return solids;
}

} // namespace kr_wvapi_solids

using namespace kr_wvapi_solids;

// Turns each usable object into a record of its source id, a normalised copy and the transform
// back, and appends it to closed or open without clearing them. Regions count as closed. Objects
// that are not entities, entities of other types, curves without a plane and curves that cross
// themselves are left out silently, so callers must expect fewer records than objects.
void CKrWvAPIHelperImpl::ClassifyProfiles(const OdArray<OdDbObjectPtr>& objects, std::vector<ProfileRecord>& closed,
                                          std::vector<ProfileRecord>& open)
{
    for (const OdDbObjectPtr& object : objects) {
        const auto* entity = OdDbEntity::cast(object.get());
        if (!entity)
            continue;
        if (!isCurve(entity)) {
            if (OdDbRegion::cast(object.get())) {
                ProfileRecord record;
                record.profile = KrCurvesHelper::CopyEntity(entity);
                if (!record.profile)
                    continue;
                OdGeMatrix3d applied;
                KrCurvesHelper::GetNormalizedEntity(record.profile.get(), applied);
                record.sourceId = entity->objectId();
                // The inverse is stored for finish. If normalising moved the copy by (0,0,-5),
                // toSource moves the result by (0,0,5).
                record.toSource = applied.inverse();
                closed.push_back(record);
            } else if (const auto* face = OdDbFace::cast(object.get())) {
                const OdDbRegionPtr region = KrFaces::face2region(face);
                // The region goes back through this method as a list of one, takes the region
                // branch above and ends in closed.
                if (region)
                    ClassifyProfiles(OdArray<OdDbObjectPtr>{OdDbObjectPtr(region.get())}, closed, open);
            }
            continue;
        }
        const auto* curve = OdDbCurve::cast(object.get());
        OdGePlane plane;
        bool unique = false;
        // The call serves purely as a test here: neither the plane nor the unique flag is read
        // afterwards.
        if (!KrCurves::GetEntityPlane(curve, kRegionNormal, plane, unique, 1e-6))
            continue;
        OdDbEntityPtr copy;
        if (OdDb2dPolyline::cast(object.get())) {
            OdDbPolylinePtr light;
            if (!KrCurvesHelper::ConvertToDbPolyline(curve, light, true) || !light)
                continue;
            copy = light;
        } else
            copy = KrCurvesHelper::CopyEntity(curve);
        if (!copy)
            continue;
        OdGeMatrix3d applied;
        KrCurvesHelper::GetNormalizedEntity(copy.get(), applied);
        auto* copyCurve = OdDbCurve::cast(copy.get());
        // Two different questions: whether the curve says it is closed, and whether its ends meet
        // within 1e-6. Both are asked before the repair below changes the copy.
        const bool flagged = copyCurve->isClosed();
        const bool meets = KrCurvesHelper::IsDbCurveClosed(copyCurve, OdGeTol(1e-6, 1e-6));
        if (!flagged && meets)
            if (auto* light = OdDbPolyline::cast(copy.get())) {
                // A square drawn with five vertices, the fifth on the first and no closed flag,
                // becomes a closed polyline of four. Setting the flag without removing the last
                // vertex would leave a closing segment of practically no length.
                light->setClosed(true);
                light->removeVertexAt(light->numVerts() - 1);
            }
        // The test runs on the repaired copy. A crossing profile is skipped without stopping the
        // others.
        if (KrCurvesHelper::IsSelfIntersectingCurve(copyCurve, OdGeContext::gTol))
            continue;
        ProfileRecord record{curve->objectId(), copy, applied.inverse()};
        (meets ? closed : open).push_back(record);
    }
}

// Works in stages: classify the profiles, find a direction they can share, plan the solids, build
// solids or surfaces, then erase the sources. A profile that fails to build is skipped and keeps
// its source, so the result can be shorter than ids; created turns true with the first entity
// made.
OdArray<OdRxObjectPtr> CKrWvAPIHelperImpl::ExtrudeProfiles(CKrDocument* document, OdDbDatabase* database,
                                                           OdArray<OdDbObjectId>& ids, double& height,
                                                           double& taperAngle, bool& surfaces, bool& created)
{
    created = false;
    const OdGePlane workingPlane = workingPlaneOf(document);
    std::vector<ProfileRecord> closed, open;
    ClassifyProfiles(openForWrite(ids), closed, open);
    if (!applyModeRule(surfaces, closed, open))
        return {};

    // Every profile, closed first, and the tolerance that suits them all.
    OdGeTol tolerance(1e-10, 1e-10);
    // Open profiles are included even when solids are wanted. They therefore affect the shared
    // plane, the parallel test, the tolerance and the check for a single profile below.
    OdArray<OdRxObjectPtr> all;
    for (const std::vector<ProfileRecord>* list : {&closed, &open})
        for (const ProfileRecord& record : *list) {
            all.push_back(OdRxObjectPtr(record.profile.get()));
            tolerance = KrCurvesHelper::GetEffectiveTolerance(
                tolerance, KrCurvesHelper::GetNormalizedTolerance(record.profile.get()));
        }
    // Taking the front element is valid because applyModeRule returned true: closed holds
    // something in solid mode, and open does in surface mode.
    const ProfileRecord& reference = closed.empty() ? open.front() : closed.front();
    OdGeVector3d referenceNormal = workingPlane.normal();
    // Filled by the GetNormalAndOrigin calls; this method goes on to use just the normals.
    OdGePoint3d origin;
    bool orient = true;
    KrCurves::GetNormalAndOrigin(reference.profile.get(), workingPlane, referenceNormal, origin, orient, true, 1e-5);
    OdGePlane samePlane = workingPlane;
    const bool same = KrCurves::AreAllEntitiesInSamePlane(all, workingPlane, samePlane, OdGeTol(1e-5, 1e-5));
    // Profiles in one plane share that plane's normal; otherwise the first profile's normal is the
    // reference the others are compared with.
    const OdGeVector3d commonNormal = same ? samePlane.normal() : referenceNormal;
    const bool eraseSources = deleteSources(database);
    OdGePlane parallelPlane;
    const bool parallel =
        !all.isEmpty() && KrCurves::AreAllEntitiesInParallelPlanes(all, workingPlane, parallelPlane, tolerance);

    // Solids: every direction is worked out before anything is built, so
    // that a profile that cannot be turned into regions along the working
    // plane ends the call with the drawing untouched.
    struct SolidPlan
    {
        // Points into closed, which must not grow or be reordered while the plans are in use.
        const ProfileRecord* record;
        // Selects what is extruded: the curve itself, or the region below when the profile is not
        // a curve.
        bool curve;
        // The first region the profile converts to. For a curve profile the conversion matters as
        // a test, since the solid is built from the curve.
        OdDbRegionPtr region;
        OdGeVector3d direction;
    };
    std::vector<SolidPlan> plans;
    for (const ProfileRecord& record : closed) {
        SolidPlan plan{&record, isCurve(record.profile.get()), OdDbRegionPtr(), OdGeVector3d()};
        std::vector<OdDbRegionPtr> regions;
        // Failing this conversion drops one profile, whereas failing the conversion along the
        // working plane further down ends the whole call.
        if (!KrCurves::ConvertToRegions(record.profile.get(), regions, kRegionNormal))
            continue;
        plan.region = regions.front();
        if (parallel) {
            // A lone profile lying in the working plane follows that plane's normal. With two or
            // more, the common normal is used, so that parallel profiles extrude the same way.
            plan.direction =
                KrCurves::IsEntityInPlane(workingPlane, record.profile.get(), true, 1e-6) && all.size() == 1
                    ? workingPlane.normal()
                    : commonNormal;
        } else {
            bool turn = true;
            if (plan.curve) {
                // The curve is converted again, this time along the working plane's normal, and
                // the direction is read from that region instead of from the curve.
                std::vector<OdDbRegionPtr> along;
                if (!KrCurves::ConvertToRegions(record.profile.get(), along, workingPlane.normal()) || along.empty())
                    return {};
                KrCurves::GetNormalAndOrigin(along.front().get(), workingPlane, plan.direction, origin, turn, true,
                                             1e-5);
                // A curve lying in the working plane overrides the direction just found.
                if (KrCurves::IsEntityInPlane(workingPlane, record.profile.get(), false, 1e-6))
                    plan.direction = workingPlane.normal();
            } else
                KrCurves::GetNormalAndOrigin(plan.region.get(), workingPlane, plan.direction, origin, turn, true,
                                             1e-5);
            // Unit vectors are parallel when their cross product has practically no length. With a
            // common normal of (0,0,1), a direction of (0,0,-1) gives a cross length of 0 and a
            // dot product of -1, so it is flipped and the solid rises on the same side as the
            // rest. A direction of (1,0,0) gives a cross length of 1 and is left alone.
            const bool alongCommon = plan.direction.normal().crossProduct(commonNormal.normal()).length()
                                     <= OdGeContext::gTol.equalVector();
            if (alongCommon && plan.direction.dotProduct(commonNormal) < -1e-10)
                plan.direction = -plan.direction;
        }
        plans.push_back(plan);
    }

    OdArray<OdRxObjectPtr> results;
    // Source ids are collected here and erased after both building loops, so a source goes only
    // when something was made from it.
    OdArray<OdDbObjectId> toErase;
    for (const SolidPlan& plan : plans) {
        OdResult status = eOk;
        const OdDb3dSolidPtr solid =
            plan.curve ? KrSolids::MakeSolidExtrude(OdDbCurve::cast(plan.record->profile.get()), workingPlane, height,
                                                    plan.direction, taperAngle, status, true)
                       : KrSolids::MakeSolidExtrude(plan.region.get(), workingPlane, height, plan.direction,
                                                    taperAngle, status, true);
        // A failed extrusion leaves its source in the drawing, because the id is not put on the
        // erase list.
        if (status != eOk || !solid)
            continue;
        finish(solid.get(), *plan.record, database, true, results, created);
        if (eraseSources)
            toErase.push_back(plan.record->sourceId);
    }

    if (surfaces) {
        for (const ProfileRecord& record : open) {
            OdGeVector3d direction;
            if (parallel) {
                // The shared plane's normal is used directly here, where solids use commonNormal.
                // samePlane starts out as the working plane.
                direction = KrCurves::IsEntityInPlane(workingPlane, record.profile.get(), true, 1e-6) && all.size() == 1
                                ? workingPlane.normal()
                                : samePlane.normal();
            } else {
                bool turn = true;
                // Unlike the solids' directions, this one is not turned towards a common normal
                // afterwards.
                direction = workingPlane.normal();
                KrCurves::GetNormalAndOrigin(record.profile.get(), workingPlane, direction, origin, turn, true, 1e-5);
            }
            OdResult status = eOk;
            // One region can give several surfaces, so both cases gather in a list. A status other
            // than eOk discards whatever a region call returned.
            std::vector<OdDbExtrudedSurfacePtr> made;
            if (const auto* region = OdDbRegion::cast(record.profile.get())) {
                made = KrSurfaces::MakeSurfaceExtrude(region, workingPlane, height, direction, taperAngle, status);
                if (status != eOk)
                    made.clear();
            } else {
                const OdDbExtrudedSurfacePtr surface = KrSurfaces::MakeSurfaceExtrude(
                    OdDbCurve::cast(record.profile.get()), workingPlane, height, direction, taperAngle, status);
                if (status == eOk && surface)
                    made.push_back(surface);
            }
            for (const OdDbExtrudedSurfacePtr& surface : made)
                finish(surface.get(), record, database, false, results, created);
            // The source is listed once however many surfaces it gave, and stays if it gave none.
            if (!made.empty() && eraseSources)
                toErase.push_back(record.sourceId);
        }
    }
    eraseAll(toErase);
    return results;
}

// Returns null when there is no curve or it cannot be copied; otherwise the answer is whatever
// MakeWall gives. The copy is not normalised, so the wall needs no transform back, and the source
// curve is not erased.
OdSmartPtr<OdDb3dSolid> CKrWvAPIHelperImpl::CreateWallSolid(CKrDocument* document, OdDbDatabase* /*database*/,
                                                            const OdDbObjectId& /*curveId*/, OdDbCurvePtr curve,
                                                            double height, double thickness, int side)
{
    if (!curve)
        return OdDb3dSolidPtr();
    // The caller's curve stays as it is: the wall runs along a copy (a
    // polyline of vertices along its lightweight copy).
    OdDbEntityPtr copy;
    OdDbPolylinePtr light;
    if (OdDb2dPolyline::cast(curve.get()))
        copy = KrCurvesHelper::ConvertToDbPolyline(curve.get(), light, false) ? OdDbEntityPtr(light) : OdDbEntityPtr();
    else
        copy = KrCurvesHelper::CopyEntity(curve.get());
    auto* clone = OdDbCurve::cast(copy.get());
    if (!clone)
        return OdDb3dSolidPtr();
    const OdGePlane workingPlane = workingPlaneOf(document);
    // Reversing swaps left and right along the run, while side is passed on unchanged. Both the
    // normal below and the wall are worked out from the reversed copy, so moving or dropping this
    // line can change where the thickness goes.
    clone->reverseCurve();
    OdGeVector3d normal = workingPlane.normal();
    OdGePoint3d origin;
    bool orient = true;
    KrCurves::GetNormalAndOrigin(clone, workingPlane, normal, origin, orient, true, 1e-5);
    // Not read after the call: the caller learns the outcome from the returned pointer alone.
    OdResult status = eNotImplemented;
    return KrSolids::MakeWall(clone, workingPlane, height, normal, thickness, side, status, true);
}

// Sweeps the profiles along one path curve, sharing the classification, mode rule and delayed
// erasing of ExtrudeProfiles. The path itself is not erased. created is set to true on success but
// not cleared here, so the caller must start it at false.
OdArray<OdRxObjectPtr> CKrWvAPIHelperImpl::SweepProfiles(CKrDocument* /*document*/, OdDbDatabase* database,
                                                         OdArray<OdDbObjectId>& ids, OdDbObjectId& path,
                                                         double& draftAngle, double& mode, bool& created)
{
    const OdDbObjectPtr pathObject = openLive(path);
    OdDbCurvePtr pathCurve(OdDbCurve::cast(pathObject.get()));
    // Checked before the profiles are opened for write, so a missing path or one that is not a
    // curve ends the call early.
    if (!pathCurve)
        return {};
    const bool surfaces = mode != 0.0; // -0.0 makes solids, a NaN surfaces
    std::vector<ProfileRecord> closed, open;
    ClassifyProfiles(openForWrite(ids), closed, open);
    if (!applyModeRule(surfaces, closed, open))
        return {};
    const bool eraseSources = deleteSources(database);
    OdArray<OdRxObjectPtr> results;
    OdArray<OdDbObjectId> toErase;
    for (const ProfileRecord& record : closed) {
        // The regions are not used further: the conversion just rules out profiles that bound no
        // area, and the sweep takes the profile itself.
        std::vector<OdDbRegionPtr> regions;
        if (!KrCurves::ConvertToRegions(record.profile.get(), regions, kRegionNormal))
            continue;
        OdDbSweepOptions options;
        options.setDraftAngle(draftAngle);
        options.setAlign(3);
        options.setAlignStart(true);
        OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
        if (solid->createSweptSolid(record.profile.get(), pathCurve.get(), options) != eOk)
            continue;
        finish(solid.get(), record, database, true, results, created);
        if (eraseSources)
            toErase.push_back(record.sourceId);
    }
    if (surfaces) {
        for (const ProfileRecord& record : open) {
            OdResult status = eOk;
            // As with extrusions, a region may give several surfaces, and a failed call counts as
            // none.
            std::vector<OdDbSweptSurfacePtr> made;
            if (const auto* region = OdDbRegion::cast(record.profile.get())) {
                made = KrSurfaces::MakeSurfaceSwept(region, pathCurve, draftAngle, status);
                if (status != eOk)
                    made.clear();
            } else {
                const OdDbSweptSurfacePtr surface =
                    KrSurfaces::MakeSurfaceSwept(OdDbCurve::cast(record.profile.get()), pathCurve, draftAngle, status);
                if (status == eOk && surface)
                    made.push_back(surface);
            }
            for (const OdDbSweptSurfacePtr& surface : made)
                finish(surface.get(), record, database, false, results, created);
            if (!made.empty() && eraseSources)
                toErase.push_back(record.sourceId);
        }
    }
    eraseAll(toErase);
    return results;
}

// LoftSections uses this to refuse lightweight polylines with corners as loft paths.
bool CKrWvAPIHelperImpl::IsTangentContinuousPath(const OdDbPolyline* polyline)
{
    return KrCurves::isSmooth(polyline);
}

bool CKrWvAPIHelperImpl::CurveToPolyline(const OdDbCurve* curve, OdRxObjectPtr& polyline, bool reuse)
{
    // The answer is all that comes back: the caller's pointer stays.
    OdDbPolylinePtr local(OdDbPolyline::cast(polyline.get()));
    return KrCurvesHelper::ConvertToDbPolyline(curve, local, reuse);
}

bool CKrWvAPIHelperImpl::IsPolylineSmooth(OdRxObjectPtr polyline)
{
    return KrCurves::isSmooth(OdDbPolyline::cast(polyline.get()));
}

double CKrWvAPIHelperImpl::OffsetDistanceForObject(const OdDbObject* object, double distance)
{
    return KrCurvesHelper::GetOffsetDistanceByObjectType(object, distance);
}

// The outcome is in both the return value and made. An object that is not a curve gives eOk with
// made empty, so a caller that needs copies must look at the array too.
int CKrWvAPIHelperImpl::OffsetCurveCopies(OdRxObjectPtr curve, double distance, int copies,
                                          OdArray<OdRxObjectPtr>& made)
{
    // Emptied before the curve is looked at, so earlier contents do not survive even when there is
    // nothing to offset.
    while (!made.isEmpty())
        made.removeAt(made.size() - 1);
    const auto* asCurve = OdDbCurve::cast(curve.get());
    if (!asCurve)
        return eOk;
    return KrCurves::offsetCurve(asCurve, distance, copies, made, false) ? eOk : eNotImplemented;
}

int CKrWvAPIHelperImpl::SignedDistanceToCurve(OdGePoint3d point, const OdDbCurve* curve, OdGeVector3d up,
                                              double& distance)
{
    return KrCurvesHelper::GetSignedDistance(point, curve, up, distance);
}

// fit decides which other arguments count: normalChoice matters for fit 2 alone and the four draft
// values for fit 3 alone. So fit 2 with normalChoice 5 gives kAllNormal, while fit 0 with the same
// choice gives a ruled loft with kNoNormal. An unknown fit keeps the base settings.
OdDbLoftOptions CKrWvAPIHelperImpl::LoftOptions(int fit, int normalChoice, double draftStart, double draftEnd,
                                                double draftStartMag, double draftEndMag)
{
    OdDbLoftOptions options;
    options.setClosed(false);
    options.setNormal(OdDbLoftOptions::kNoNormal);
    options.setArcLengthParam(false);
    options.setNoTwist(true);
    switch (fit) {
    case 0: options.setRuled(true); break;
    case 1: options.setRuled(false); break;
    case 2:
        switch (normalChoice) {
        case 4: options.setNormal(OdDbLoftOptions::kFirstNormal); break;
        case 5: options.setNormal(OdDbLoftOptions::kAllNormal); break;
        case 6: options.setNormal(OdDbLoftOptions::kLastNormal); break;
        case 7: options.setNormal(OdDbLoftOptions::kEndsNormal); break;
        // Other choices keep the kNoNormal set above.
        default: break;
        }
        break;
    case 3:
        options.setDraftStart(draftStart);
        options.setDraftEnd(draftEnd);
        options.setDraftStartMag(draftStartMag);
        options.setDraftEndMag(draftEndMag);
        break;
    default: break;
    }
    return options;
}

// Checks its inputs before building, and one unsuitable id ends the call with null, where the
// other builders skip it. The sources are used in place, not as normalised copies, so the result
// needs no transform back.
OdDbEntityPtr CKrWvAPIHelperImpl::LoftSections(CKrDocument* /*document*/, OdDbDatabase* database,
                                               OdArray<OdDbObjectId>& sections, OdArray<OdDbObjectId>& guidesOrPath,
                                               int& fit, int& normalChoice, bool& sectionsOnly, double& draftStart,
                                               double& draftEnd, double& draftStartMag, double& draftEndMag,
                                               bool& surface, bool& isPath, bool& created)
{
    created = false;
    // A loft needs at least two sections to run between.
    if (sections.size() < 2)
        return OdDbEntityPtr();
    OdDbEntityPtrArray sectionList, guideList;
    for (const OdDbObjectId& id : sections) {
        const OdDbObjectPtr object = openLive(id);
        const auto* curve = OdDbCurve::cast(object.get());
        // Regions are refused as well: they are not among the loft kinds, so loftKind reports
        // Other.
        if (!object || !acceptedAsSection(loftKind(object.get())) || !curve || !curve->isClosed())
            return OdDbEntityPtr();
        sectionList.push_back(OdDbEntityPtr(OdDbEntity::cast(object.get())));
    }
    OdDbEntityPtr pathEntity;
    if (!sectionsOnly) {
        for (const OdDbObjectId& id : guidesOrPath) {
            const OdDbObjectPtr object = openLive(id);
            if (!object)
                return OdDbEntityPtr();
            const LoftKind kind = loftKind(object.get());
            if (isPath) {
                if (!acceptedAsPath(kind))
                    return OdDbEntityPtr();
                // Smoothness is asked of lightweight polylines only; other path kinds pass on
                // their kind alone.
                if (kind == LoftKind::Polyline && !IsTangentContinuousPath(OdDbPolyline::cast(object.get())))
                    return OdDbEntityPtr();
                // The first entity becomes the path. Later ones must still pass the checks above,
                // but are neither used nor erased.
                if (!pathEntity)
                    pathEntity = OdDbEntity::cast(object.get());
            } else {
                if (!acceptedAsGuide(kind))
                    return OdDbEntityPtr();
                guideList.push_back(OdDbEntityPtr(OdDbEntity::cast(object.get())));
            }
        }
    }
    const OdDbLoftOptions options = LoftOptions(fit, normalChoice, draftStart, draftEnd, draftStartMag, draftEndMag);
    OdDbEntityPtr made;
    if (surface) {
        OdDbLoftedSurfacePtr lofted = OdRxObjectImpl<OdDbLoftedSurface>::createObject();
        lofted->setDatabaseDefaults(database);
        created = lofted->createLoftedSurface(sectionList, guideList, pathEntity.get(), options, false) == eOk;
        // Assigned whether or not the loft succeeded, so callers must go by created and not by the
        // pointer being set. The solid branch does the same.
        made = lofted;
    } else {
        OdDb3dSolidPtr solid = OdRxObjectImpl<OdDb3dSolid>::createObject();
        solid->setDatabaseDefaults(database);
        // Polylines of vertices loft as their lightweight copies (and, being
        // copies, stay in the drawing below).
        convertOldStylePolylines(sectionList);
        convertOldStylePolylines(guideList);
        created = solid->createLoftedSolid(sectionList, guideList, pathEntity.get(), options) == eOk;
        made = solid;
    }
    // Sources go only after a successful loft. Their ids are gathered first because the pointers
    // are about to be released.
    if (created && deleteSources(database)) {
        OdArray<OdDbObjectId> used;
        for (const OdDbEntityPtrArray* list : {&sectionList, &guideList})
            for (const OdDbEntityPtr& entity : *list)
                if (!entity->objectId().isNull())
                    used.push_back(entity->objectId());
        if (pathEntity && !pathEntity->objectId().isNull())
            used.push_back(pathEntity->objectId());
        // These pointers hold the sources open for read. They are let go so that eraseAll can open
        // the same objects for write.
        sectionList.clear();
        guideList.clear();
        pathEntity.release();
        eraseAll(used);
    }
    return made;
}

// Sorts the ids into regions, open curves and closed curves, and builds in that order, so the
// results need not follow the order of ids. Geometry stays in drawing coordinates, matching the
// axis, and no transform back is needed. Open curves give surfaces but no solids.
OdArray<OdRxObjectPtr> CKrWvAPIHelperImpl::RevolveProfiles(CKrDocument* /*document*/, OdDbDatabase* database,
                                                           OdArray<OdDbObjectId>& ids, OdGePoint3d& axisPoint,
                                                           OdGeVector3d& axisDir, double& angle, bool& surfaces)
{
    OdArray<OdDbObjectId> curveIds, regionIds;
    for (const OdDbObjectId& id : ids) {
        const OdDbObjectPtr object = openLive(id);
        if (!object)
            continue;
        if (OdDbRegion::cast(object.get())) {
            regionIds.push_back(id);
            continue;
        }
        const LoftKind kind = loftKind(object.get());
        if (kind == LoftKind::Other)
            continue;
        // Curves that cross themselves are dropped here; regions skip this test.
        if (!KrCurvesHelper::IsSelfIntersectingCurve(OdDbCurve::cast(object.get()), OdGeContext::gTol))
            curveIds.push_back(id);
    }
    if (curveIds.isEmpty() && regionIds.isEmpty())
        return {};

    // Closed curves move to their own list as copies; the rest are open.
    std::vector<OdDbEntityPtr> closedCopies;
    OdArray<OdDbObjectId> closedSources, openIds;
    for (const OdDbObjectId& id : curveIds) {
        const OdDbObjectPtr object = openLive(id);
        const auto* curve = OdDbCurve::cast(object.get());
        if (!curve)
            continue;
        // Goes by what the curve itself answers. Unlike ClassifyProfiles, nothing here checks
        // whether the ends meet, so a polyline that returns to its start without being flagged
        // closed is treated as open.
        bool closedFlag = curve->isClosed();
        OdDbEntityPtr copy;
        if (OdDb2dPolyline::cast(object.get())) {
            OdDbPolylinePtr light;
            if (KrCurvesHelper::ConvertToDbPolyline(curve, light, false) && light) {
                // The lightweight copy's answer replaces the original's. If the conversion fails
                // there is no copy, and the id goes to openIds whatever the flag says.
                closedFlag = light->isClosed();
                copy = light;
            }
        } else
            copy = KrCurvesHelper::CopyEntity(curve);
        if (copy && closedFlag) {
            closedCopies.push_back(copy);
            // Kept in step with closedCopies: the last loop pairs the two by index, so they must
            // grow together.
            closedSources.push_back(object->objectId());
        } else
            openIds.push_back(id);
    }

    const bool eraseSources = deleteSources(database);
    const OdDbRevolveOptions options;
    OdArray<OdRxObjectPtr> results;
    for (const OdDbObjectId& id : regionIds) {
        // Opened for write at once, because the same pointer erases the region after a successful
        // revolve.
        const OdDbObjectPtr object = openLive(id, OdDb::kForWrite);
        const auto* region = OdDbRegion::cast(object.get());
        if (!region)
            continue;
        OdResult status = eOk;
        std::vector<OdDbEntityPtr> made;
        if (surfaces) {
            for (const OdDbRevolvedSurfacePtr& s :
                 KrSurfaces::MakeSurfaceRevolve(region, axisPoint, axisDir, angle, 0.0, options, status))
                made.push_back(s);
        } else if (const OdDb3dSolidPtr solid =
                       KrSolids::MakeSolidRevolve(region, axisPoint, axisDir, angle, 0.0, options, status))
            made.push_back(solid);
        // A failure drops whatever was made and leaves the region in the drawing.
        if (status != eOk || made.empty())
            continue;
        for (const OdDbEntityPtr& entity : made) {
            entity->setDatabaseDefaults(database);
            results.push_back(OdRxObjectPtr(entity.get()));
        }
        if (eraseSources)
            object->erase(true);
    }
    // In solid mode open curves are passed over and stay in the drawing.
    if (surfaces) {
        for (const OdDbObjectId& id : openIds) {
            OdDbRevolvedSurfacePtr surface = OdRxObjectImpl<OdDbRevolvedSurface>::createObject();
            surface->setDatabaseDefaults(database);
            const OdDbObjectPtr object = openLive(id, OdDb::kForWrite);
            auto* curve = OdDbEntity::cast(object.get());
            if (!curve
                || surface->createRevolvedSurface(curve, axisPoint, axisDir, angle, 0.0, options, false) != eOk)
                continue;
            if (eraseSources)
                object->erase(true);
            results.push_back(OdRxObjectPtr(surface.get()));
        }
    }
    // Closed curves are revolved from their copies; the source is opened again only to be erased.
    for (size_t i = 0; i < closedCopies.size(); ++i) {
        const auto* curve = OdDbCurve::cast(closedCopies[i].get());
        OdResult status = eOk;
        OdDbEntityPtr made;
        if (surfaces)
            made = KrSurfaces::MakeSurfaceRevolve(curve, axisPoint, axisDir, angle, 0.0, options, status);
        else
            made = KrSolids::MakeSolidRevolve(curve, axisPoint, axisDir, angle, 0.0, options, status);
        if (status != eOk || !made)
            continue;
        made->setDatabaseDefaults(database);
        results.push_back(OdRxObjectPtr(made.get()));
        if (eraseSources)
            eraseAll(OdArray<OdDbObjectId>{closedSources[unsigned(i)]});
    }
    return results;
}

// Cuts the solids with the surface if its id is set, otherwise with the plane. Cutting and
// changing the drawing are separate passes: one failed cut returns an empty list with no solid
// altered. The returned pieces are new entities, while the originals take over the other piece.
OdArray<OdRxObjectPtr> CKrWvAPIHelperImpl::SliceSolids(OdArray<OdDbObjectId> ids, const OdDbObjectId& surface,
                                                       const OdGePlane& plane, const bool& bothSides,
                                                       const OdGePoint3d& keep)
{
    const OdArray<OdDbObjectId> solids = solidsOf(ids);
    if (solids.isEmpty())
        return {};
    // Every solid is cut as a copy; the drawing changes only once every
    // cut succeeded.
    struct Cut
    {
        OdDbObjectId id;
        // The working copy, which holds the piece for the original solid once getSlice has run.
        OdDb3dSolidPtr kept;
        // The piece cut off, null when the slice yields none.
        OdDb3dSolidPtr other;
    };
    std::vector<Cut> cuts;
    OdDbSurfacePtr cutter;
    if (!surface.isNull()) {
        const OdDbObjectPtr object = openLive(surface);
        if (!object)
            return {};
        cutter = OdDbSurface::cast(object.get());
        // An id that opens as something other than a surface is reported by an exception, whereas
        // one that does not open gives an empty result.
        if (!cutter)
            throw OdError_NotThatKindOfClass(object->isA(), OdDbSurface::desc());
    }
    // Tells the plane slice to return the half behind the plane too. For a plane at z = 0 facing
    // up, keep at (0,0,5) has distance 5 and gives false, while (0,0,-5) gives true; a point on
    // the plane counts as behind it.
    const bool negative = cutter || bothSides || plane.signedDistanceTo(keep) <= 0.0;
    for (const OdDbObjectId& id : solids) {
        const OdDbObjectPtr object = openLive(id);
        const auto* solid = OdDb3dSolid::cast(object.get());
        Cut cut{id, workCopy(solid), OdDb3dSolidPtr()};
        // A solid without a body ends the whole call, not just its own cut.
        if (!cut.kept)
            return {};
        const OdResult status =
            cutter ? cut.kept->getSlice(cutter.get(), true, cut.other) : cut.kept->getSlice(plane, negative, cut.other);
        if (status != eOk)
            return {};
        // The new piece takes properties such as layer and colour from the solid it came from.
        if (cut.other)
            cut.other->setPropertiesFrom(solid);
        cuts.push_back(cut);
    }
    OdArray<OdRxObjectPtr> results;
    for (const Cut& cut : cuts) {
        const OdDbObjectPtr object = openLive(cut.id, OdDb::kForWrite);
        auto* solid = OdDb3dSolid::cast(object.get());
        if (!solid)
            continue;
        // The original keeps its id and takes the piece left in the copy.
        solid->setBody(cut.kept->body());
        if (cutter) {
            if (cut.other)
                results.push_back(OdRxObjectPtr(cut.other.get()));
            continue;
        }
        // A plane cut adds an entry even when there is no second piece, so callers must test the
        // pointers. The surface branch above leaves such entries out.
        results.push_back(OdRxObjectPtr(cut.other.get()));
        // When just the half behind the plane is wanted, that half is in the results and the
        // original, now holding the front half, is erased. With keep at (0,0,-5) and a plane at z
        // = 0 the lower piece remains; with bothSides set, both do.
        if (negative && cut.other && !bothSides)
            solid->erase(true);
    }
    return results;
}

// Leaves the solids as they are and returns new regions. Solids whose section fails or is empty
// are left out, so the results cannot be matched to ids by position; a null plane gives an empty
// list.
OdArray<OdRxObjectPtr> CKrWvAPIHelperImpl::SectionSolids(OdArray<OdDbObjectId> ids, OdGePlane* plane)
{
    OdArray<OdRxObjectPtr> results;
    if (!plane)
        return results;
    for (const OdDbObjectId& id : solidsOf(ids)) {
        const OdDbObjectPtr object = openLive(id);
        const auto* solid = OdDb3dSolid::cast(object.get());
        OdDbRegionPtr region;
        if (solid && solid->getSection(*plane, region) == eOk && region)
            results.push_back(OdRxObjectPtr(region.get()));
    }
    return results;
}
