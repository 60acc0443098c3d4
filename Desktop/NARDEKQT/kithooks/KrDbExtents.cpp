// Extents of curves and block references for the entity library, with the
// kernel's object cache and the graphics cache.
#include "KrCurvesHelper.h"
#include "KrExtensionsImpl.h"
#include "KrObjectCache.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include <cmath>
#include <cstring>
#include <mutex>
#include <QSet>

namespace {
// The data block of an object cache context as the extents keep it.
struct ExtentsCacheRecord
{
    // The minimum point's x, y, z, followed by the maximum point's.
    double first[6];
    // Holds the box measured with the geometric option for arcs, ellipses and splines. It is kept
    // apart because that option can change the result.
    double second[6];
    OdUInt32 flags; // bit 0 first stored, bit 1 second stored
};
static_assert(sizeof(ExtentsCacheRecord) <= CKrObjectCtx::kDataSize, "the record fits a context's data block");
// A bit of the context's own state, not of the record's flags. A reader needs this bit and the
// slot's flag together before it uses a box.
constexpr OdUInt32 kStateHoldsExtents = 1;

// Taking the slot as a reference to an array of six lets the compiler reject a buffer of another
// size.
void storeExtents(double (&slot)[6], const OdGeExtents3d& e)
{
    const OdGePoint3d& a = e.minPoint();
    const OdGePoint3d& b = e.maxPoint();
    const double values[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    std::memcpy(slot, values, sizeof values);
}

// Reverses storeExtents, so the two must keep the same order: 0 to 2 minimum, 3 to 5 maximum.
OdGeExtents3d loadExtents(const double (&slot)[6])
{
    return OdGeExtents3d(OdGePoint3d(slot[0], slot[1], slot[2]), OdGePoint3d(slot[3], slot[4], slot[5]));
}

// One lock per family, recursive: a thread called back while it measures
// does not block itself.
std::recursive_mutex& familyLock(int family)
{
    // Indexed by the numeric value of CachedKind, which must stay within 0 to 4. A new kind needs
    // the array enlarged.
    static std::recursive_mutex locks[5];
    return locks[family];
}

// Objects that are not entities count as unmodified. The const_cast only satisfies the signature
// of cast(); nothing is written.
bool isModifiedObject(const OdDbObject* object)
{
    const auto* entity = OdDbEntity::cast(const_cast<OdDbObject*>(object));
    return entity && (entity->isModified() || entity->isModifiedGraphics());
}

// One cached computation: holds the family lock, and removes a context
// that it made and did not fill when it ends (on every path).
class ObjectCacheScope
{
public:
    // Takes the lock but does not touch the cache. A computation without the cache therefore still
    // runs under the lock, with a null context.
    ObjectCacheScope(std::recursive_mutex& lock, const OdDbObject* object)
        : m_lock(lock), m_manager(CKrObjectManager::GetObjectManager()), m_object(object)
    {
        m_lock.lock();
    }
    ~ObjectCacheScope()
    {
        // Runs before the unlock, so another thread of the same family does not meet the unfilled
        // context. A context that already existed is never removed here.
        if (m_discard && m_context && m_manager) {
            int result = 0;
            m_manager->ResetObj(m_object, m_object->objectId(), -1, result);
        }
        m_lock.unlock();
    }
    // A copy would release the same lock a second time.
    ObjectCacheScope(const ObjectCacheScope&) = delete;
    ObjectCacheScope& operator=(const ObjectCacheScope&) = delete;

    // Null until open() is called, and after it when there is no object manager.
    CKrObjectCtx* context() { return m_context.get(); }
    void open()
    {
        if (!m_manager)
            return;
        bool created = false;
        // A found context is shared with earlier users and must survive a failed measurement; one
        // created here is dropped unless keep() follows.
        m_context = m_manager->InsertObj(m_object, m_object->objectId(), nullptr, created);
        m_discard = created;
    }
    // Call this once the box has been written, or the destructor removes a newly made context
    // again.
    void keep() { m_discard = false; }

private:
    std::recursive_mutex& m_lock;
    CKrObjectManager* m_manager;
    const OdDbObject* m_object;
    CKrObjectCtxPtr m_context;
    bool m_discard = true;
};

// Grows the extents by the thickness along the normal when the thickness is
// above the tolerance of the extents' size.
void addThickness(OdGeExtents3d& extents, double thickness, const OdGeVector3d& normal)
{
    // The comparison is negated rather than reversed so that a NaN thickness is rejected too.
    if (thickness == 0.0 ||
        !(std::fabs(thickness) > KrCurvesHelper::NormalizeGeometricTolerance(OdGeContext::gTol, extents)))
        return;
    // Both corners are copied first, because addPoint changes the box they come from. A box from
    // (0,0,0) to (2,1,0) with thickness 3 along Z gains (0,0,3) and (2,1,3), so it ends at
    // (2,1,3); a negative thickness grows it the other way.
    const OdGePoint3d min = extents.minPoint();
    const OdGePoint3d max = extents.maxPoint();
    extents.addPoint(min + thickness * normal);
    extents.addPoint(max + thickness * normal);
}

// A const version of the class library's cast; the result is null when the object is of another
// class.
template <class T>
const T* as(const OdDbObject* object)
{
    return T::cast(const_cast<OdDbObject*>(object));
}

const KrCurvesHelper::OdRxClassMapToObjectType& classMap()
{
    // Filled once, at the first call, and only read afterwards.
    static const KrCurvesHelper::OdRxClassMapToObjectType map = [] {
        using namespace KrCurvesHelper;
        OdRxClassMapToObjectType m;
        // Each row pairs an index for odDbRegisteredDwgClass with the type that GetObjectExtents
        // switches on. A type added here also needs a case there, or it falls to the default
        // branch.
        const std::pair<int, DbObjectType> rows[] = {
            {19, kLineType},       {41, kXlineType},       {40, kRayType},        {17, kArcType},
            {18, kCircleType},     {35, kEllipseType},     {77, kLwPolylineType}, {15, k2dPolylineType},
            {16, k3dPolylineType}, {36, kSplineType},      {7, kBlockReferenceType},
        };
        for (const auto& row : rows)
            m.InsertRxClass(odDbRegisteredDwgClass(row.first), row.second);
        return m;
    }();
    return map;
}

// Extents by drawing the object: the box of its geometry as the drawable
// reports it.
bool computeFastExtents(const OdDbObject* object, OdGeExtents3d& extents)
{
    // The object must be open for reading.
    object->assertReadEnabled();
    extents.setEmpty();
    // An object that is not drawable leaves the box empty, which the validity test at the end
    // turns into false.
    const auto* drawable = dynamic_cast<const OdDbDrawableEntity*>(object);
    OdGePoint3d min, max;
    if (drawable && drawable->getGeomExtents(min, max)) {
        extents.addPoint(min);
        extents.addPoint(max);
    }
    return extents.isValidExtents();
}

// The fallback for types without a measuring routine of their own.
OdResult cachedOrFast(const OdDbObject* object, OdGeExtents3d& extents, bool useCache)
{
    if (useCache)
        if (CKrDbCoreExtension* core = GetKrDbCoreExtension()) {
            const OdResult cached = core->GetCachedExtents(object, extents);
            // eNotApplicable means that the core has no answer. Other results, errors included,
            // are final and are not measured again.
            if (cached != eNotApplicable)
                return cached;
        }
    return computeFastExtents(object, extents) ? eOk : kOdInvalidExtents;
}
} // namespace

// Chooses the measuring routine by class. Block references come back here for each entity of their
// block, so this function can be entered recursively.
OdResult CKrDbExtensionImpl::GetObjectExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                              bool useCache)
{
    if (!object)
        return eNullPtr;
    // The box of a changed entity may predate the change, so the caches are bypassed for it.
    if (isModifiedObject(object))
        useCache = false;
    using namespace KrCurvesHelper;
    switch (GetDbObjectType(object, kCurvesAndReferences, classMap(), false)) {
    // Lines, rays and construction lines take no cache argument: their boxes follow directly from
    // a point or two.
    case kLineType: return GetLineExtents(object, extents);
    case kXlineType: return GetXlineExtents(object, extents, geometric);
    case kRayType: return GetRayExtents(object, extents, geometric);
    case kArcType: return GetArcExtents(object, extents, geometric, useCache);
    case kCircleType: return GetCircleExtents(object, extents, useCache);
    case kEllipseType: return GetEllipseExtents(object, extents, geometric, useCache);
    case kLwPolylineType: return GetLwPolylineExtents(object, extents, useCache);
    case k2dPolylineType: return Get2dPolylineExtents(object, extents, useCache);
    case k3dPolylineType: return Get3dPolylineExtents(object, extents, useCache);
    case kSplineType: return GetSplineExtents(object, extents, geometric, useCache);
    case kBlockReferenceType: return GetBlockReferenceExtents(object, extents, geometric, useCache);
    default: return cachedOrFast(object, extents, useCache);
    }
}

// The common path of the five cached kinds: the object cache first, then the core's cache, then a
// measurement from the geometry, whose result is stored. Only the measurement differs between
// kinds.
OdResult CKrDbExtensionImpl::cachedExtents(CachedKind kind, const OdDbObject* object, OdGeExtents3d& extents,
                                           bool geometric, bool useCache)
{
    extents.setEmpty();
    if (!object)
        return eNullPtr;
    // Every kind applies the modified test (arcs and circles too), and
    // every change of an entity's geometry drops its context (the core
    // hook's OnObjectChange), so no kind answers a stale box.
    if (isModifiedObject(object))
        useCache = false;
    // The object cache is only trusted while this program's core hook
    // hears of every change (and of every entity that goes): without it a
    // stale or reused entry could answer.
    if (!dynamic_cast<CKrDbCoreExtensionImpl*>(GetKrDbCoreExtension()))
        useCache = false;
    if (kind == CachedKind::kArc || kind == CachedKind::kCircle) {
        const auto* circle = as<OdDbCircle>(object);
        // A circle shrunk to a point gets its centre as the whole box, without thickness, and
        // returns before the lock is taken.
        if (circle && std::fabs(circle->radius()) <= 1e-10) {
            extents.addPoint(circle->center());
            return eOk;
        }
    }
    // Circles and polylines ignore the geometric option and always use the first slot. A geometric
    // arc uses the second slot and bit 2, so its box never overwrites the plain one.
    const bool secondSlot = geometric && (kind == CachedKind::kArc || kind == CachedKind::kEllipse ||
                                          kind == CachedKind::kSpline);
    const OdUInt32 slotBit = secondSlot ? 2u : 1u;

    // Held until the function returns, so the lookup, the measurement and the store form one step
    // for this kind.
    ObjectCacheScope scope(familyLock(int(kind)), object);
    if (useCache) {
        scope.open();
        if (CKrObjectCtx* context = scope.context()) {
            const auto* record = static_cast<const ExtentsCacheRecord*>(context->GetData());
            if ((context->GetState() & kStateHoldsExtents) && (record->flags & slotBit)) {
                extents = loadExtents(secondSlot ? record->second : record->first);
                // A stored box that does not load as valid is treated as a miss and measured
                // again.
                if (extents.isValidExtents())
                    return eOk;
            }
        }
        if (CKrDbCoreExtension* core = GetKrDbCoreExtension()) {
            const OdResult cached = core->GetCachedExtents(object, extents);
            // An object known to have no extents is final as well. Returning here stores nothing,
            // so a context just created is dropped by the scope.
            if (cached == eOk || cached == kOdNullExtents)
                return cached;
        }
        // A failed query may have left values behind, and the measurement has to start from an
        // empty box.
        extents.setEmpty();
    }

    // Kinds without a thickness, such as ellipses and splines, keep these values, and addThickness
    // then does nothing.
    double thickness = 0.0;
    OdGeVector3d normal(0.0, 0.0, 1.0);
    bool measured = false;
    switch (kind) {
    case CachedKind::kArc: {
        const auto* arc = as<OdDbArc>(object);
        OdGeCircArc3d curve;
        measured = arc && KrCurvesHelper::ConvertToGeCurve(*arc, curve) &&
                   KrCurvesHelper::GetGeObjectExtents(curve, extents, geometric);
        if (arc) {
            thickness = arc->thickness();
            normal = arc->normal();
        }
        break;
    }
    case CachedKind::kCircle: {
        const auto* circle = as<OdDbCircle>(object);
        OdGeCircArc3d curve;
        // Always measured with false, matching the single slot that circles have.
        measured = circle && KrCurvesHelper::ConvertToGeCurve(*circle, curve) &&
                   KrCurvesHelper::GetGeObjectExtents(curve, extents, false);
        if (circle) {
            thickness = circle->thickness();
            normal = circle->normal();
        }
        break;
    }
    case CachedKind::kEllipse: {
        const auto* ellipse = as<OdDbEllipse>(object);
        OdGeEllipArc3d curve;
        measured = ellipse && KrCurvesHelper::ConvertToGeCurve(*ellipse, curve) &&
                   KrCurvesHelper::GetGeObjectExtents(curve, extents, geometric);
        break;
    }
    case CachedKind::kSpline: {
        const auto* spline = dynamic_cast<const OdDbSplineImpl*>(object);
        measured = spline && KrCurvesHelper::GetSplineExtents(*spline, extents, geometric);
        break;
    }
    case CachedKind::kPolyline: {
        OdArray<KrCurvesHelper::GePolylineSegment3d> segments;
        measured = KrCurvesHelper::ExplodePolylineToGeCurves(object, segments) == eOk;
        for (const KrCurvesHelper::GePolylineSegment3d& segment : segments) {
            // One segment that cannot be measured fails the whole polyline, since a partial box
            // would be too small.
            if (!measured)
                break;
            OdGeExtents3d part;
            // Type 0 is an arc and type 1 a line; other types add nothing and do not count as a
            // failure.
            if (segment.type == 0)
                measured = KrCurvesHelper::GetGeObjectExtents(segment.arc, part, false);
            else if (segment.type == 1)
                measured = KrCurvesHelper::GetGeObjectExtents(segment.line, part, false);
            else
                continue;
            extents.addExt(part);
        }
        // A 3D polyline matches neither branch and so gets no thickness.
        if (const auto* lw = as<OdDbPolyline>(object)) {
            thickness = lw->thickness();
            normal = lw->normal();
        } else if (const auto* polyline = as<OdDb2dPolyline>(object); polyline && !polyline->is3d()) {
            thickness = polyline->thickness();
            normal = polyline->normal();
        }
        break;
    }
    }
    // Not measurable (a wrong class or a failed conversion) is kept apart from measured but empty,
    // which follows; a polyline without segments ends as the latter.
    if (!measured)
        return eNotApplicable;
    if (!extents.isValidExtents())
        return kOdInvalidExtents;
    // Applied before the store, so a cached box already contains the thickness and must not be
    // grown again.
    addThickness(extents, thickness, normal);

    // The context can still be null here, when there is no object manager; the box is then
    // returned without being stored.
    if (useCache)
        if (CKrObjectCtx* context = scope.context()) {
            auto* record = static_cast<ExtentsCacheRecord*>(context->GetData());
            storeExtents(secondSlot ? record->second : record->first, extents);
            // The flag is added to those already set, so a box in the other slot stays usable.
            record->flags |= slotBit;
            context->SetState(context->GetState() | kStateHoldsExtents);
            scope.keep();
        }
    return eOk;
}

OdResult CKrDbExtensionImpl::GetArcExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                           bool useCache)
{
    return cachedExtents(CachedKind::kArc, object, extents, geometric, useCache);
}

// Passes false for geometric, as the polyline functions do, because these kinds have one box.
OdResult CKrDbExtensionImpl::GetCircleExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache)
{
    return cachedExtents(CachedKind::kCircle, object, extents, false, useCache);
}

OdResult CKrDbExtensionImpl::GetEllipseExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                               bool useCache)
{
    return cachedExtents(CachedKind::kEllipse, object, extents, geometric, useCache);
}

OdResult CKrDbExtensionImpl::GetSplineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                              bool useCache)
{
    return cachedExtents(CachedKind::kSpline, object, extents, geometric, useCache);
}

// The three polyline functions share one kind, and with it one lock; cachedExtents tells them
// apart by class when it reads the thickness.
OdResult CKrDbExtensionImpl::Get3dPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache)
{
    return cachedExtents(CachedKind::kPolyline, object, extents, false, useCache);
}

OdResult CKrDbExtensionImpl::Get2dPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache)
{
    return cachedExtents(CachedKind::kPolyline, object, extents, false, useCache);
}

OdResult CKrDbExtensionImpl::GetLwPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache)
{
    return cachedExtents(CachedKind::kPolyline, object, extents, false, useCache);
}

// Measured from the two end points each time. An object that is not a line gives eNotApplicable
// with an empty box.
OdResult CKrDbExtensionImpl::GetLineExtents(const OdDbObject* object, OdGeExtents3d& extents)
{
    extents.setEmpty();
    const auto* line = as<OdDbLine>(object);
    if (!line)
        return eNotApplicable;
    extents.addPoint(line->startPoint());
    extents.addPoint(line->endPoint());
    addThickness(extents, line->thickness(), line->normal());
    return eOk;
}

OdResult CKrDbExtensionImpl::GetRayExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric)
{
    extents.setEmpty();
    const auto* ray = as<OdDbRay>(object);
    if (!ray)
        return eNotApplicable;
    // A ray has no end, so without the geometric option there is no finite box to give.
    if (!geometric)
        return kOdInvalidExtents;
    // The geometric box covers one unit of the ray: base point (1,2,0) and direction (1,0,0) give
    // (1,2,0) to (2,2,0).
    extents.addPoint(ray->basePoint());
    extents.addPoint(ray->basePoint() + ray->unitDir());
    return eOk;
}

OdResult CKrDbExtensionImpl::GetXlineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric)
{
    // A construction line is a ray of the kit's classes.
    return GetRayExtents(object, extents, geometric);
}

// Tries three sources in turn: the core's cache, the reference's own drawable box, and last the
// entities of its block.
OdResult CKrDbExtensionImpl::GetBlockReferenceExtents(const OdDbObject* object, OdGeExtents3d& extents,
                                                      bool geometric, bool useCache)
{
    extents.setEmpty();
    if (!object)
        return eNullPtr;
    if (useCache && !isModifiedObject(object))
        if (CKrDbCoreExtension* core = GetKrDbCoreExtension()) {
            const OdResult cached = core->GetCachedExtents(object, extents);
            // With the geometric option, an invalid box from the core is not accepted as final,
            // because the block's entities may still yield one.
            if (cached != eNotApplicable && !(cached == kOdInvalidExtents && geometric))
                return cached;
        }
    // The box of what the reference draws: its block's entities, each
    // measured as geometry, carried by the insertion's scale, rotation and
    // position; a drawable reference answers its own box.
    if (computeFastExtents(object, extents))
        return eOk;
    const auto* reference = as<OdDbBlockReference>(object);
    if (!reference)
        return kOdInvalidExtents;
    const OdDbObjectId blockId = reference->blockTableRecord();
    // A block that contains itself, directly or not (a damaged drawing),
    // adds nothing inside itself: the blocks being measured on this thread
    // are skipped.
    thread_local QSet<OdDbStub*> measuring;
    // The block's id stub serves as the key, so two references to the same block share one entry.
    OdDbStub* const key = static_cast<OdDbStub*>(blockId);
    // The outer measurement skips an entity with this result, so a block that holds itself still
    // gets a box from its other entities.
    if (measuring.contains(key))
        return kOdInvalidExtents;
    measuring.insert(key);
    // Takes the block off the set on each way out. A key left behind would make later references
    // to that block on this thread come back invalid.
    struct Leave
    {
        OdDbStub* key;
        ~Leave() { measuring.remove(key); }
    } leave{key};
    OdDbObjectPtr blockObject;
    if (blockId.isNull() || blockId.openObject(blockObject) != eOk)
        return kOdInvalidExtents;
    const auto* block = OdDbBlockTableRecord::cast(blockObject.get());
    if (!block)
        return kOdInvalidExtents;
    const OdGePoint3d origin = block->origin();
    const OdGeVector3d scale = reference->scaleFactors();
    const double rotation = reference->rotation();
    // The normal is normalized and the X axis derived from it by the arbitrary axis rule, which
    // gives the plane in which position and rotation are expressed.
    const OdGeVector3d n = odgeNormalized(reference->normal());
    const OdGeVector3d xAxis = odgeArbitraryXAxis(n);
    const OdGeVector3d yAxis = odgeCross(n, xAxis);
    const double c = std::cos(rotation), sn = std::sin(rotation);
    const OdGePoint3d position = reference->position();
    // Block coordinates to world: scaled and turned in the reference's
    // plane, then placed at its position (given in that plane too).
    const auto toWorld = [&](const OdGePoint3d& p) {
        // Scale comes before rotation, and both work relative to the block's origin. With origin
        // (1,0,0), scale 2, a quarter turn, position (10,5,0) and normal Z, the point (3,0,0)
        // gives x = 4, then u = 10 and v = 9, so it lands at (10,9,0).
        const double x = (p.x - origin.x) * scale.x, y = (p.y - origin.y) * scale.y, z = (p.z - origin.z) * scale.z;
        const double u = position.x + x * c - y * sn, v = position.y + x * sn + y * c, w = position.z + z;
        return OdGePoint3d() + (u * xAxis + v * yAxis + w * n);
    };
    for (const OdDbObjectId& id : block->entityIds()) {
        OdDbObjectPtr entity;
        // An entity that cannot be opened is left out, and the others still count.
        if (id.openObject(entity) != eOk)
            continue;
        OdGeExtents3d part;
        // Nested references return to this function through here. The geometric option is on, so
        // rays contribute their unit piece, and the cache is off.
        if (GetObjectExtents(entity.get(), part, true, false) != eOk || !part.isValidExtents())
            continue;
        const OdGePoint3d& a = part.minPoint();
        const OdGePoint3d& b = part.maxPoint();
        // All eight corners are needed, since after a rotation any of them can become an extreme.
        // The bits of the counter pick the sides: corner 5 takes the maximum x, the minimum y and
        // the maximum z. The result encloses the part but can be larger than its tightest box.
        for (int corner = 0; corner < 8; ++corner)
            extents.addPoint(toWorld(OdGePoint3d(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y,
                                                 corner & 4 ? b.z : a.z)));
    }
    // An empty block, or one whose entities all gave no box, ends here as invalid.
    return extents.isValidExtents() ? eOk : kOdInvalidExtents;
}
