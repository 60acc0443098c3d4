#pragma once
// The entity library's hook interface: the kit asks it for curve and block
// extents, hatch metrics, fonts, blocks and system-variable classes.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdDbHatch.h"
#include "OdGe.h"
#include "OdGi.h"
#include "OdGiExtents.h"
#include "OdResBuf.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"

class OdDbAuditInfo;
class OdDbDatabase;
class OdDbEntity;
class OdDbMPolygon;
class OdDbPlotSettings;
class OdDbPlotSettingsValidator;
class OdGeEntity3d;
class CKrModificationFilter;

class CKrDbExtension
{
public:
    virtual ~CKrDbExtension() = default;

    // Set while the application gathers the extents of entities that it
    // renders into an image. GetMode and SetMode are the older names (1
    // and 0) that callers still use.
    // The tolerance (a feature control frame) that a multileader shows as
    // its content: set from the frame, and read back as a new frame (null
    // when the multileader shows none). The defaults do nothing.
    virtual void krSetToleranceToMLeader(OdDbObject* /*mleader*/, OdDbObject* /*fcf*/, int /*value*/) {}
    virtual OdDbObjectPtr krGetToleranceFromMLeader(OdDbObject* /*mleader*/) { return OdDbObjectPtr(); }

    virtual void SetRenderExtentsFlag(bool /*on*/) {}
    virtual bool GetRenderExtentsFlag() const { return false; }
    virtual int GetMode() const { return GetRenderExtentsFlag() ? 1 : 0; }
    virtual void SetMode(int mode) { SetRenderExtentsFlag(mode != 0); }

    // Extents of curves and block references in world coordinates, with
    // the geometric and the use-cache flags where the kind takes them. The
    // default measures nothing (eNotApplicable).
    virtual OdResult GetObjectExtents(const OdDbObject* /*object*/, OdGeExtents3d& /*extents*/, bool /*geometric*/,
                                      bool /*useCache*/)
    {
        return eNotApplicable;
    }
    virtual OdResult GetBlockReferenceExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                              bool useCache);
    virtual OdResult GetSplineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                      bool useCache);
    virtual OdResult Get3dPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache);
    virtual OdResult Get2dPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache);
    virtual OdResult GetLwPolylineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache);
    virtual OdResult GetEllipseExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric,
                                       bool useCache);
    virtual OdResult GetCircleExtents(const OdDbObject* object, OdGeExtents3d& extents, bool useCache);
    virtual OdResult GetArcExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric, bool useCache);
    virtual OdResult GetRayExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric);
    virtual OdResult GetXlineExtents(const OdDbObject* object, OdGeExtents3d& extents, bool geometric);
    virtual OdResult GetLineExtents(const OdDbObject* object, OdGeExtents3d& extents);

    // Whether the block bears the name or references, directly or through
    // nested references, a block that does (the default: false).
    virtual bool BlockReferencesName(const OdDbObjectId& /*blockId*/, const OdString& /*name*/) { return false; }
    // A counter of the kit's.
    virtual void IncrementHookCounter() {}
    virtual void ResetHookCounter() {}
    virtual OdInt32 GetHookCounter() { return 0; }
    // The folder of the application's fonts.
    virtual OdString GetFontsFolder() { return OdString(); }
    // Turns the font switches of a formatted text that name an SHX file
    // with a lower-case f into upper-case ones; true when it changed the
    // text (the default changes nothing).
    virtual bool NormalizeShxFontCodes(OdString& /*text*/) { return false; }

    // 0 when no dash gap and no line spacing of the pattern is larger than
    // the size, 1 for a gap, 2 for a spacing, 3 for both (the default: 0).
    virtual int ClassifyHatchPattern(const OdHatchPattern* /*pattern*/, double /*size*/) { return 0; }
    // Draws a solid hatch; the kit's own drawing: each loop of the hatch
    // as a polygon. True when it drew.
    virtual bool DrawSolidHatch(const OdDbHatch* hatch, const OdGiContextForDbDatabase* context,
                                OdGiGeometry& geometry);
    // Bit 0: the solid hatch being drawn is drawn for a plot.
    virtual OdUInt32 GetSolidHatchDrawFlags() { return 0; }
    // A characteristic spacing of the hatch's pattern, the longest dash
    // (raised from the caller's value) and whether a solid fill may stand
    // in for it (the default leaves all three).
    virtual void GetHatchPatternMetrics(const OdDbHatch* /*hatch*/, double* /*spacing*/, double* /*longestDash*/,
                                        bool* /*solidReplacement*/)
    {
    }
    // The length of all loops of a multi-polygon, and the loop closest to
    // a point (-1 for none).
    virtual double GetMPolygonPerimeter(const OdDbMPolygon* /*polygon*/) { return 0.0; }
    virtual int GetMPolygonClosestLoop(const OdDbMPolygon* /*polygon*/, const OdGePoint3d& /*point*/) { return -1; }

    // The bounds of a system variable as two integer result buffers; the
    // outputs are only written on true (the default knows no ranges).
    virtual bool GetSysVarRange(OdResBufPtr& /*minimum*/, OdResBufPtr& /*maximum*/, const OdString& /*name*/)
    {
        return false;
    }
    // 0 the kit's own variables, 1 the application's application-wide
    // ones, 2 the application's per-drawing ones, -1 any other name (the
    // default: -1).
    virtual int GetSysVarStorageClass(const OdString& /*name*/) { return -1; }

    // Two fixed answers of the application: a query that it always
    // grants and a name query that it never rejects (the defaults alike).
    virtual bool AlwaysTrueQuery() { return true; }
    virtual bool RejectNameQuery(OdString /*name*/) { return false; }
    // Adds and removes a filter of the objects whose modification the kit
    // reports (the default keeps none).
    virtual void AddModificationFilter(CKrModificationFilter* /*filter*/) {}
    virtual void RemoveModificationFilter(CKrModificationFilter* /*filter*/) {}
    // Whether the product's mechanical features are on (the default: no).
    virtual bool IsMechanicalFeatureEnabled() { return false; }

    // Hand the settings and the values on to the four operations that the
    // extended validator (OdDbPlotSettingsValidator2) adds, in order, and
    // answer what they answer; eNotImplemented for a validator without
    // them, a null one included (the default: always).
    virtual OdResult PlotValidatorCall1(OdDbPlotSettingsValidator* /*validator*/, OdDbPlotSettings* /*settings*/,
                                        OdUInt64 /*value*/)
    {
        return eNotImplemented;
    }
    virtual OdResult PlotValidatorCall2(OdDbPlotSettingsValidator* /*validator*/, OdDbPlotSettings* /*settings*/,
                                        double /*first*/, double /*second*/)
    {
        return eNotImplemented;
    }
    virtual OdResult PlotValidatorCall3(OdDbPlotSettingsValidator* /*validator*/, OdDbPlotSettings* /*settings*/,
                                        double /*first*/, double /*second*/, double /*third*/, double /*fourth*/)
    {
        return eNotImplemented;
    }
    virtual OdResult PlotValidatorCall4(OdDbPlotSettingsValidator* /*validator*/, OdDbPlotSettings* /*settings*/,
                                        OdUInt64 /*value*/)
    {
        return eNotImplemented;
    }
    // The paper of the plot settings and its printable area, four corners
    // each (the default leaves both arrays).
    virtual void GetPlotPaperProperties(OdDbPlotSettings* /*settings*/, OdArray<OdGePoint3d>& /*paper*/,
                                        OdArray<OdGePoint3d>& /*printable*/)
    {
    }

    // Adds the points where the curve entity meets the geometric curve to
    // the array; true when there are any (the default: false, nothing
    // added). The third argument is not used.
    virtual bool IntersectWithGeCurve(const OdDbEntity* /*entity*/, const OdGeEntity3d* /*curve*/, int /*unused*/,
                                      OdArray<OdGePoint3d>* /*points*/)
    {
        return false;
    }

    // Two notifications that the application leaves empty.
    virtual void EmptyNotification1() {}
    virtual void EmptyNotification2() {}

    // The constraint module's utilities, handed on; 0, null or false when
    // there are none (the defaults: always).
    virtual OdUInt64 ConstraintCall1(OdUInt64 /*a*/, OdUInt64 /*b*/, OdUInt64 /*c*/, bool /*flag*/) { return 0; }
    virtual OdUInt64 ConstraintCall2(OdUInt64 /*a*/) { return 0; }
    virtual OdUInt64 ConstraintCall3(OdUInt64 /*a*/, OdUInt64 /*b*/) { return 0; }
    virtual OdUInt64 ConstraintCall4(OdUInt64 /*a*/, OdUInt64 /*b*/) { return 0; }
    virtual OdUInt64 ConstraintCall5(OdUInt64 /*a*/) { return 0; }
    virtual bool HasConstraintUtils() { return false; }
    virtual OdUInt64 ConstraintEvaluatorCall1(OdUInt64 /*a*/, OdUInt64 /*b*/, OdUInt64 /*c*/) { return 0; }
    virtual bool ConstraintEvaluatorCall2(OdUInt64 /*a*/, OdUInt64 /*b*/, OdUInt64 /*c*/) { return false; }
    virtual bool ConstraintEvaluatorCall3(OdUInt64 /*a*/, OdUInt64 /*b*/) { return false; }
    // Marks the object as changed by a constraint operation until the
    // matching pop; pushes and pops pair up, last in first out.
    virtual void PushConstraintHelper(const OdDbObjectId* /*id*/) {}
    virtual void PopConstraintHelper() {}

    // Whether the object is a graphics view that is busy (regenerating,
    // selecting or dragging); the default: false.
    virtual bool IsGateViewFlagged(OdRxObject* /*object*/) { return false; }
    // The kit is about to change the object behind the views' back: true
    // when the views may be told (the default: false).
    virtual bool DisableViewUpdatesForObject(const OdDbObject* /*object*/) { return false; }
    // Whether the add-in engine of the ARX compatibility is loaded.
    virtual bool IsArxEngineLoaded() { return false; }
    // The dimension styles last used in the drawing, most recent first
    // (the default: none).
    virtual OdArray<OdDbObjectId> GetLastUsedDimStyleIdArray(OdDbDatabase* /*database*/) { return {}; }

    // The number of entities of a block (not erased).
    static int GetBlockChildCount(const OdDbObject* block);
    // The audit of dual-dimension placeholders of a drawing; the default
    // has none to audit (eNotImplemented).
    virtual OdResult AuditDualDimPlaceholder(OdDbDatabase* /*database*/, OdDbAuditInfo* /*auditInfo*/)
    {
        return eNotImplemented;
    }

    // The object-snap points of one mode (the OdDb::OsnapMode numbers) of
    // the entity, appended to `points`: the pick point, the point that
    // perpendicular and tangent snaps start from and the view's world-to-eye
    // matrix (its Z axis is the view direction). The default knows no
    // entity (eNotApplicable).
    virtual OdResult GetOsnapPoints(const OdDbEntity* /*entity*/, int /*mode*/, const OdGePoint3d& /*pick*/,
                                    const OdGePoint3d& /*last*/, const OdGeMatrix3d& /*worldToEye*/,
                                    OdArray<OdGePoint3d>& /*points*/)
    {
        return eNotApplicable;
    }
    // The intersections of two entities (an OdDb::Intersect value: which
    // of them are extended), appended to `points`; with a projection
    // normal both are first laid flat onto the plane through the origin
    // square to it. The default intersects nothing (eNotApplicable).
    virtual OdResult IntersectEntities(const OdDbEntity* /*first*/, const OdDbEntity* /*second*/, int /*intersect*/,
                                       const OdGePlane* /*projection*/, OdArray<OdGePoint3d>& /*points*/)
    {
        return eNotApplicable;
    }
};
