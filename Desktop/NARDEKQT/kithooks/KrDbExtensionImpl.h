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

    // Plot validators, paper and curves (see KrDbExtensionKernel.cpp).
    // The four validator calls reach, in order, the extended validator's
    // layout flags, paper size, paper margins and shaded-plot resolution.
    OdResult PlotValidatorCall1(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings,
                                OdUInt64 value) override;
    OdResult PlotValidatorCall2(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings, double first,
                                double second) override;
    OdResult PlotValidatorCall3(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings, double first,
                                double second, double third, double fourth) override;
    OdResult PlotValidatorCall4(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings,
                                OdUInt64 value) override;
    void GetPlotPaperProperties(OdDbPlotSettings* settings, OdArray<OdGePoint3d>& paper,
                                OdArray<OdGePoint3d>& printable) override;
    // Only a line segment is taken as the geometric curve; any other kind
    // answers false without asking the kernel.
    bool IntersectWithGeCurve(const OdDbEntity* entity, const OdGeEntity3d* curve, int unused,
                              OdArray<OdGePoint3d>* points) override;
    // The kernel's snap points (the view direction is the eye's Z axis in
    // world coordinates) and its intersection of curves.
    OdResult GetOsnapPoints(const OdDbEntity* entity, int mode, const OdGePoint3d& pick, const OdGePoint3d& last,
                            const OdGeMatrix3d& worldToEye, OdArray<OdGePoint3d>& points) override;
    OdResult IntersectEntities(const OdDbEntity* first, const OdDbEntity* second, int intersect,
                               const OdGePlane* projection, OdArray<OdGePoint3d>& points) override;

    // The kernel's constraint utilities; 0, null or false without them.
    OdUInt64 ConstraintCall1(OdUInt64 a, OdUInt64 b, OdUInt64 c, bool flag) override;
    OdUInt64 ConstraintCall2(OdUInt64 a) override;
    OdUInt64 ConstraintCall3(OdUInt64 a, OdUInt64 b) override;
    OdUInt64 ConstraintCall4(OdUInt64 a, OdUInt64 b) override;
    OdUInt64 ConstraintCall5(OdUInt64 a) override;
    bool HasConstraintUtils() override;
    OdUInt64 ConstraintEvaluatorCall1(OdUInt64 a, OdUInt64 b, OdUInt64 c) override;
    bool ConstraintEvaluatorCall2(OdUInt64 a, OdUInt64 b, OdUInt64 c) override;
    bool ConstraintEvaluatorCall3(OdUInt64 a, OdUInt64 b) override;
    // The constraint stack, one process-wide stack under one mutex: a push
    // makes a constraint helper for the active document and the object
    // (nothing is pushed when making it fails); a pop destroys the newest
    // helper, and does nothing on an empty stack.
    void PushConstraintHelper(const OdDbObjectId* id) override;
    void PopConstraintHelper() override;

    // True for a view gate (or an object that answers the gate's class)
    // whose draw context regenerates, selects or drags (state mask 0x0E).
    bool IsGateViewFlagged(OdRxObject* object) override;
    // False, doing nothing, while DEVOPTIONS has bit 0x100000; true, doing
    // nothing, for viewports, viewport records and layouts; otherwise the
    // input point manager of the document that holds the object's drawing
    // stops its view updates, and the answer is true.
    bool DisableViewUpdatesForObject(const OdDbObject* object) override;
    bool IsArxEngineLoaded() override;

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
