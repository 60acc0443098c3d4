/*
 * Holds one atomic pointer for each of the five hook interfaces and gives the hook classes the
 * default behaviour that applies until an implementation overrides it. Code that wants a hook
 * calls its getter and has to handle null; StaticExecuteInMainThread does so here by running the
 * work itself. Most defaults decline by returning false, null or eNotApplicable, while a few do
 * real work: the debug log, the clock, the solid hatch fill, the block child count and the ellipse
 * arc length.
 */
#include "KrKitExtensions.h"
#include "OdDbDrawables.h"
#include "OdDbTable.h"
#include "OdRxRasterServices.h"
#include "OdStreamBuf.h"
#include <QElapsedTimer>
#include <QtGlobal>
#include <atomic>

// Expands to the pointer and its two accessors: KrGeExtension yields g_KrGeExtension,
// SetKrGeExtension and GetKrGeExtension. The atomic protects only the pointer, not the object's
// lifetime, so whoever registers an object must keep it alive until no thread can still be using
// it, even after unregistering.
#define KR_KIT_EXTENSION(Type, Name)                                      \
    namespace {                                                           \
    std::atomic<Type*> g_##Name{nullptr};                                 \
    }                                                                     \
    void Set##Name(Type* extension) { g_##Name = extension; }             \
    Type* Get##Name() { return g_##Name.load(); }

KR_KIT_EXTENSION(CKrRootExtension, KrRootExtension)
KR_KIT_EXTENSION(CKrDbRootExtension, KrDbRootExtension)
KR_KIT_EXTENSION(CKrDbCoreExtension, KrDbCoreExtension)
KR_KIT_EXTENSION(CKrDbExtension, KrDbExtension)
KR_KIT_EXTENSION(CKrGeExtension, KrGeExtension)

void CKrDbCoreExtension::StaticExecuteInMainThread(const std::function<void()>& f)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!f)
        return;
    // Read once into a local, so the pointer tested is the pointer called even if another thread
    // unregisters the hook in between.
    if (CKrDbCoreExtension* hook = GetKrDbCoreExtension())
        hook->ExecuteInMainThread(f);
    else
        f();
}

void CKrRootExtension::WriteDebugMessage(const OdString& message, int level) const
{
    qDebug("[%d] %s", level, qPrintable(message));
}

OdUInt64 CKrRootExtension::GetTickCount64() const
{
    // Started by the first call, with thread-safe initialisation. Values count from that call, not
    // from system start, so only differences between them mean anything.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return OdUInt64(clock.elapsed());
}

bool CKrDbCoreExtension::IsDynamicDimension(OdDbEntityPtr /*entity*/) { return false; }

void CKrDbCoreExtension::SetTableHasClonedBlock(OdDbObjectPtr table, bool /*cloned*/)
{
    // The result is dropped on purpose: the call is here for the exception it throws on an object
    // that is no table.
    OdDbTablePtr::checked(table.get());
}

OdDbTablePtr CKrDbCoreExtension::CastToTable(OdDbBlockReferencePtr /*reference*/) { return OdDbTablePtr(); }

OdRxObjectPtr CKrDbCoreExtension::ForwardIntegerCall(OdRxObject* /*object*/, int /*value*/) { return OdRxObjectPtr(); }

OdRxObjectPtr CKrDbCoreExtension::ForwardQueryCall(OdRxObject* /*object*/) { return OdRxObjectPtr(); }

OdStreamBufPtr CKrDbCoreExtension::ForwardFileBufCall(OdStreamBuf* /*stream*/) { return OdStreamBufPtr(); }

OdSmartPtr<OdGsView> CKrDbCoreExtension::GetActiveViewportGsView(OdDbDatabase* /*database*/, bool /*modelSpace*/)
{
    return OdSmartPtr<OdGsView>();
}

OdSmartPtr<OdGiRasterImage> CKrDbCoreExtension::CreateThumbnailBitmap(OdDbDatabase* /*database*/, int /*width*/,
                                                                      int /*height*/)
{
    return OdSmartPtr<OdGiRasterImage>();
}

OdSmartPtr<OdGiRasterImage> CKrDbCoreExtension::CreatePreviewImage(OdDbDatabase* /*database*/, int /*width*/,
                                                                   int /*height*/)
{
    return OdSmartPtr<OdGiRasterImage>();
}

// This default and the ones below leave the extents argument untouched, so a caller must check the
// result before using the box.
OdResult CKrDbExtension::GetBlockReferenceExtents(const OdDbObject*, OdGeExtents3d&, bool, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetSplineExtents(const OdDbObject*, OdGeExtents3d&, bool, bool) { return eNotApplicable; }
OdResult CKrDbExtension::Get3dPolylineExtents(const OdDbObject*, OdGeExtents3d&, bool) { return eNotApplicable; }
OdResult CKrDbExtension::Get2dPolylineExtents(const OdDbObject*, OdGeExtents3d&, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetLwPolylineExtents(const OdDbObject*, OdGeExtents3d&, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetEllipseExtents(const OdDbObject*, OdGeExtents3d&, bool, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetCircleExtents(const OdDbObject*, OdGeExtents3d&, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetArcExtents(const OdDbObject*, OdGeExtents3d&, bool, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetRayExtents(const OdDbObject*, OdGeExtents3d&, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetXlineExtents(const OdDbObject*, OdGeExtents3d&, bool) { return eNotApplicable; }
OdResult CKrDbExtension::GetLineExtents(const OdDbObject*, OdGeExtents3d&) { return eNotApplicable; }

bool CKrDbExtension::DrawSolidHatch(const OdDbHatch* hatch, const OdGiContextForDbDatabase* /*context*/,
                                    OdGiGeometry& geometry)
{
    if (!hatch)
        return false;
    const double z = hatch->elevation();
    for (const OdDbHatch::Loop& loop : hatch->loops()) {
        // Fewer than three vertices enclose no area; such loops and those that are not polylines
        // are skipped without failing the call.
        if (!loop.isPolyline() || loop.vertices.length() < 3)
            continue;
        OdArray<OdGePoint3d> points;
        for (const OdGePoint2d& p : loop.vertices)
            points.append(OdGePoint3d(p.x, p.y, z));
        geometry.polygon(OdInt32(points.length()), points.data());
    }
    // True means only that a hatch was given, even when every loop was skipped and nothing was
    // drawn.
    return true;
}

int CKrDbExtension::GetBlockChildCount(const OdDbObject* block)
{
    // The const_cast only satisfies the cast's signature; the record is just read. Anything that
    // is no block table record counts as 0 children.
    const auto* record = OdDbBlockTableRecord::cast(const_cast<OdDbObject*>(block));
    return record ? int(record->entityCount()) : 0;
}

double CKrGeExtension::GetEllipseArcLength(const OdGeEllipArc3d& arc)
{
    // Chords cut inside the curve, so the sum falls slightly short: for a full circle of radius 1
    // by about 6e-7 of 6.283185.
    constexpr int kChords = 4096;
    const double t0 = arc.startAng(), t1 = arc.endAng();
    double length = 0.0;
    OdGePoint3d previous = arc.evalPoint(t0);
    for (int i = 1; i <= kChords; ++i) {
        // Multiplying by i before dividing keeps the arithmetic in double; i / kChords alone would
        // be an integer division. Deriving each parameter from i also keeps rounding errors from
        // adding up.
        const OdGePoint3d p = arc.evalPoint(t0 + (t1 - t0) * i / kChords);
        length += previous.distanceTo(p);
        previous = p;
    }
    return length;
}
