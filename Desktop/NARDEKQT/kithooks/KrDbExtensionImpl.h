#pragma once
#include "KrKitExtensions.h"
#include <QSet>
#include <atomic>

// The entity library's hook. Thread-safe: the SDK calls it from worker
// threads; the counter and the flags are atomic, and the plot bit of the
// solid-hatch draw flags belongs to the thread that draws.
class CKrDbExtensionImpl : public CKrDbExtension
{
public:
    void SetRenderExtentsFlag(bool on) override { m_renderExtents = on; }
    bool GetRenderExtentsFlag() const override { return m_renderExtents; }

    // Extents (see KrDbExtents.cpp).
    OdResult GetObjectExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                              bool useCache) override;
    OdResult GetBlockReferenceExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                      bool useCache) override;
    OdResult GetSplineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                              bool useCache) override;
    OdResult Get3dPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache) override;
    OdResult Get2dPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache) override;
    OdResult GetLwPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache) override;
    OdResult GetEllipseExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                               bool useCache) override;
    OdResult GetCircleExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache) override;
    OdResult GetArcExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric, bool useCache) override;
    OdResult GetRayExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric) override;
    OdResult GetXlineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric) override;
    OdResult GetLineExtents(const OdDbObject* object, OdGeExtents3d& extents) override;

    // Whether the block bears the name (letter case ignored) or references,
    // directly or through nested references, a block that does. Each block
    // is walked once, so cycles of references end. An id of something but
    // a block throws OdError_NotThatKindOfClass; an id that opens nothing
    // answers false.
    bool BlockReferencesName(const OdDbObjectId& blockId, const OdString& name) override;
    void IncrementHookCounter() override { ++m_hookCounter; }
    void ResetHookCounter() override { m_hookCounter = 0; }
    OdInt32 GetHookCounter() override { return m_hookCounter; }
    // The folder "Fonts" beside the application's folder, cleaned, without
    // a trailing separator.
    OdString GetFontsFolder() override;
    // "\f<name>.shx" becomes "\F<name>.shx" (name: ASCII letters, digits,
    // blanks and underscores; any letter case of ".shx"), but only where
    // the backslash starts a code: a backslash after an odd number of
    // backslashes is a literal one and stays as it is.
    bool NormalizeShxFontCodes(OdString& text) override;

    // The kernel's modification filter manager.
    void AddModificationFilter(CKrModificationFilter* filter) override;
    void RemoveModificationFilter(CKrModificationFilter* filter) override;
    // The registered resources' mechanical feature; false without them.
    bool IsMechanicalFeatureEnabled() override;

    int ClassifyHatchPattern(const OdHatchPattern* pattern, double size) override;
    // Draws through the kit with the plot bit set for this thread while a
    // plot is generated; the bit is cleared on every way out.
    bool DrawSolidHatch(const OdDbHatch* hatch, const OdGiContextForDbDatabase* context,
                        OdGiGeometry& geometry) override;
    // The flags as the calling thread sees them.
    OdUInt32 GetSolidHatchDrawFlags() override;
    void GetHatchPatternMetrics(const OdDbHatch* hatch, double* spacing, double* longestDash,
                                bool* solidReplacement) override;
    double GetMPolygonPerimeter(const OdDbMPolygon* polygon) override;
    int GetMPolygonClosestLoop(const OdDbMPolygon* polygon, const OdGePoint3d& point) override;

    // Bounds from the system-variable validator as two integer buffers
    // (type 5010; real bounds truncated toward zero); an integer range wins
    // over a real one. False, outputs untouched, without a validator or a
    // range.
    bool GetSysVarRange(OdResBufPtr& minimum, OdResBufPtr& maximum, const OdString& name) override;
    // 2 the drawing's own variables, 1 the application-wide ones, 0 the
    // kit's; -1 otherwise. Names compare exactly (letter case, no prefix).
    int GetSysVarStorageClass(const OdString& name) override;

private:
    // Extents of the kinds that the object cache serves.
    enum class CachedKind
    {
        kArc,
        kCircle,
        kEllipse,
        kPolyline,
        kSpline,
    };
    OdResult cachedExtents(CachedKind kind, const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                           bool useCache);
    bool referencesName(const OdDbObjectId& blockId, const OdString& name, QSet<OdDbStub*>& visited);

    std::atomic<bool> m_renderExtents{false};
    std::atomic<OdInt32> m_hookCounter{0};
    // Bits other than the per-thread plot bit.
    std::atomic<OdUInt32> m_solidHatchFlags{0};
};
