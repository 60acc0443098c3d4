#pragma once
// The kernel's face of a document's input point manager: it follows the
// cursor over the document's view, takes the program's custom input events,
// and tells whether it consumed an event (a press may belong to a grip or
// tracking point that it handles itself).
#include "KrOsnapPoints.h"
#include "OdGe.h"
#include <functional>
#include <memory>
#include <vector>

class CKrDocument;
class CKrInputPointManager;
class OdDbObjectId;
class OdGsView;
class QEvent;
class QObject;
class QPainter;
class QWidget;

// A tracker of a document's input: told of the cursor and the input events
// by the input point manager it is registered with.
struct CKrHitTestInfo;

// What a tracker's update and draw passes see: the document, its input
// point manager, the active view and the widget that shows it (each may
// be null).
struct CKrTrackerContext
{
    CKrDocument* document = nullptr;
    CKrInputPointManager* points = nullptr;
    OdGsView* view = nullptr;
    QWidget* widget = nullptr;
};

class CKrTracker
{
public:
    virtual ~CKrTracker() = default;
    // The tracker's class name, by which requests tell trackers apart;
    // empty for a tracker that needs none.
    virtual const char* GetName() const { return ""; }
    // An event of the view that the trackers before this one left; true
    // when this tracker handled it.
    virtual bool DoAction(CKrHitTestInfo& /*info*/) { return false; }
    // The input point manager's update pass: every tracker it holds sees
    // each event of the view before the event is offered. A tracker that
    // draws asks the context's widget for a repaint.
    virtual void Update(const CKrTrackerContext& /*context*/, CKrHitTestInfo& /*info*/) {}
    // The manager's draw pass: the painter paints over the drawn view.
    virtual void DrawTracker(const CKrTrackerContext& /*context*/, QPainter& /*painter*/) {}
    // The document's pickfirst set has changed; the information names the
    // document and whether a command waits for input there.
    virtual void OnMainSelectionSetChanged(CKrHitTestInfo& /*info*/) {}
};

// What the ribbon's contextual tabs stand for, as the input point manager
// keeps it: kind 1 is the selection (its first object), which the ribbon's
// tracker publishes; other kinds come from other modules.
class CKrRibbonContextualState
{
public:
    virtual ~CKrRibbonContextualState() = default;
    virtual int GetKind() const = 0;
    // The object the state is about.
    virtual OdDbObjectId& ObjectId() = 0;
};

// A command's own tracker of a point or value request: it may draw a
// preview of what the answer would make, and is told the final point.
class CKrEdInputTracker : public CKrTracker
{
public:
    virtual void setValueFinal(const OdGePoint3d& /*point*/) {}
    virtual void EnablePreview(bool /*on*/) {}
    // The cursor's drawing point while the request waits (the request's
    // tracker passes each move on).
    virtual void setValue(const OdGePoint3d& /*point*/) {}
};

class CKrInputPointManager
{
public:
    virtual ~CKrInputPointManager() = default;

    // Custom events (types 1257-1521) are taken and consumed; mouse events
    // over the view move the cursor point and are consumed only when the
    // press hook takes them.
    virtual bool HandleEvent(QObject* receiver, QEvent* event) = 0;
    // How many custom events of a type were handed over.
    virtual int GetEventCount(int type) const = 0;
    // Between events 1265 and 1266 (an interaction of the user).
    virtual bool IsInteracting() const = 0;

    // The current input point is to be skipped: a wait it ends answers none.
    virtual bool IsSkipCurrentInputPoint() const = 0;
    virtual void SetSkipCurrentInputPoint(bool skip) = 0;
    virtual void ResetSkipCurrentInputPoint() = 0;

    // Cursor tracking (snap markers follow the moves) is suspended (false)
    // and restored (true) around synthetic moves.
    virtual void Suspend(bool restore) = 0;
    virtual bool IsTracking() const = 0;
    // Moves seen while tracking was on.
    virtual int GetTrackedMoveCount() const = 0;

    // The cursor point in drawing coordinates (y upwards from the bottom of
    // the view).
    virtual OdGePoint3d GetCursorPoint() const = 0;

    // The drawing kit changes an object behind the views' back: the
    // manager stops refreshing the views for the cursor (markers and
    // tracking) until its next input point. A manager that draws nothing
    // into the views has nothing to stop.
    virtual void DisableViewUpdates() {}

    // The working plane: the plane of the current coordinate system, in
    // which points are given (origin and unit axes). World XY unless a
    // manager knows better.
    virtual void GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
    {
        origin = OdGePoint3d();
        xAxis = OdGeVector3d(1.0, 0.0, 0.0);
        yAxis = OdGeVector3d(0.0, 1.0, 0.0);
    }
    // The plane of that system (its coordinate system the origin and axes).
    virtual OdGePlane GetWorkingPlane() const
    {
        OdGePoint3d origin;
        OdGeVector3d x, y;
        GetWorkingPlaneSystem(origin, x, y);
        return OdGePlane(origin, x, y);
    }
    // From world coordinates to those of the working plane (x and y along
    // its axes, z along its normal).
    virtual OdGeMatrix3d WorldToWorkingPlaneMatrix() const
    {
        OdGePoint3d origin;
        OdGeVector3d x, y;
        GetWorkingPlaneSystem(origin, x, y);
        OdGeMatrix3d toWorld;
        toWorld.setCoordSystem(origin, x, y, x.crossProduct(y));
        return toWorld.inverse();
    }

    // Lets the manager's trackers see an event (the key releases that reach
    // a window while a shortcut key's command is submitted). A manager
    // without trackers has nothing to update.
    virtual void UpdateTrackers(QEvent* /*event*/) {}

    // The trackers that see the input: each once, one added with `last`
    // after the others, otherwise before them. A manager without trackers
    // keeps none.
    virtual void AddTracker(CKrTracker* /*tracker*/, bool /*last*/) {}
    virtual void RemoveTracker(CKrTracker* /*tracker*/) {}
    virtual bool HasTracker(const CKrTracker* /*tracker*/) const { return false; }

    // --- What point requests ask of the manager ----------------------------
    // A manager without a drawing of its own keeps these plain values: the
    // base point, OSMODE and the switches as set, no snap or ortho point
    // unless one was set, and the cursor as the rubber band's end.

    // The base point of the rubber band (null clears it).
    virtual void SetBasePoint(const OdGePoint3d* point)
    {
        m_hasBasePoint = point != nullptr;
        if (point)
            m_basePoint = *point;
    }
    virtual bool GetBasePoint(OdGePoint3d& point) const
    {
        if (m_hasBasePoint)
            point = m_basePoint;
        return m_hasBasePoint;
    }
    // Where the rubber band ends: the cursor.
    virtual OdGePoint3d GetRubberLinePoint() const { return GetCursorPoint(); }
    // The plane points are given in for the current request.
    virtual void SetWorkingPlane(const OdGePlane& /*plane*/) {}
    // The current object-snap point and its snap mode (the OsnapMode
    // numbers: 1 end point, 2 midpoint, 3 centre, ...); with `compute` it
    // is found anew at the primary point. False when there is none.
    // Computing asks the kernel's snap points of the entities under the
    // cursor for the OSMODE in force, perpendicular and tangent snaps
    // starting from the base point.
    virtual bool GetOsnapPoint(bool compute, OdGePoint3d& point, int& mode)
    {
        if (compute) {
            std::vector<OdDbObjectId> ids;
            GetEntitiesUnderCursor(ids);
            OdGePoint3d base;
            const bool hasBase = GetBasePoint(base);
            OdGePoint3d found;
            int foundMode = 0;
            // The acquired curves' paths give the extension and parallel
            // snaps.
            m_hasSnap = IsOsnapCalculationEnabled() &&
                        KrCurvesHelper::FindOsnapPoint(ids, GetCurrentOSMODE(), GetPrimaryPoint(),
                                                       hasBase ? &base : nullptr, GetViewDirection(), found,
                                                       foundMode, &m_otrackCurves, GetOtrackAperture());
            if (m_hasSnap) {
                m_snapPoint = found;
                m_snapMode = foundMode;
            }
        }
        if (m_hasSnap) {
            point = m_snapPoint;
            mode = m_snapMode;
        }
        return m_hasSnap;
    }
    // Makes a point the current snap point (null: none).
    virtual void SetOsnapPoint(const OdGePoint3d* point, int mode)
    {
        m_hasSnap = point != nullptr;
        if (point) {
            m_snapPoint = *point;
            m_snapMode = mode;
        }
    }
    // The point the snaps are looked for at: the cursor unless set.
    virtual void SetPrimaryPoint(const OdGePoint3d& point, bool /*update*/)
    {
        m_primary = point;
        m_hasPrimary = true;
    }
    virtual OdGePoint3d GetPrimaryPoint() const { return m_hasPrimary ? m_primary : GetCursorWorldPoint(); }
    // The cursor point forced along the ortho directions; false when the
    // manager has none.
    virtual bool GetOrthoPoint(OdGePoint3d& /*point*/) const { return false; }
    virtual bool IsOsnapCalculationEnabled() const { return m_osnapOn; }
    virtual void EnableOsnapCalculation(bool on) { m_osnapOn = on; }
    virtual bool IsOtrackCalculationEnabled() const { return m_otrackOn; }
    virtual void EnableOtrackCalculation(bool on) { m_otrackOn = on; }
    // The object-tracking point (false without one).
    virtual bool GetOtrackPoint(OdGePoint3d& /*point*/) const { return false; }
    // Points that object tracking starts from.
    virtual void AddOtrackBasePoint(const OdGePoint3d& point, bool /*temporary*/) { m_otrackBase.push_back(point); }
    virtual int GetOtrackBasePointCount() const { return int(m_otrackBase.size()); }
    // The entities under the primary point (within the pick box), nearest
    // first; a manager that picks nothing adds none.
    virtual void GetEntitiesUnderCursor(std::vector<OdDbObjectId>& /*ids*/) const {}
    // The same as paths, nearest first: an entity inside block references
    // comes with the references it sits in, outermost first, the entity
    // last. A manager that knows no nesting gives each entity on its own.
    virtual void GetPathsUnderCursor(std::vector<std::vector<OdDbObjectId>>& paths) const
    {
        std::vector<OdDbObjectId> ids;
        GetEntitiesUnderCursor(ids);
        for (const OdDbObjectId& id : ids)
            paths.push_back({id});
    }
    // The direction the active view looks along (plan view: down the Z
    // axis, given as +Z).
    virtual OdGeVector3d GetViewDirection() const { return OdGeVector3d(0.0, 0.0, 1.0); }
    // The snap modes in force (OSMODE bits) while the manager computes.
    virtual int GetCurrentOSMODE() const { return m_osmode; }
    virtual void SetCurrentOSMODE(int osmode) { m_osmode = osmode; }

    // Decides whether a press or release over the view is taken here.
    using PressHook = std::function<bool(QEvent* event)>;
    virtual void SetPressHook(PressHook hook) = 0;

    // The trackers want the keys typed into the command line for
    // themselves: the line swallows them. A manager without such trackers
    // wants none.
    virtual bool GetSkipKeyboardInput() const { return false; }

    // --- Grips --------------------------------------------------------------
    // The grip the cursor is on (or the hot one a grip edit works with):
    // its entity and point. A manager that shows no grips has none unless
    // one is set.
    virtual bool GetGripPoint(OdDbObjectId& entity, OdGePoint3d& point) const
    {
        if (m_hasGrip) {
            entity = m_gripEntity;
            point = m_gripPoint;
        }
        return m_hasGrip;
    }
    // Makes a grip the current one (entity null: none).
    virtual void SetGripPoint(const OdDbObjectId& entity, const OdGePoint3d& point)
    {
        m_hasGrip = !entity.isNull();
        m_gripEntity = entity;
        m_gripPoint = point;
    }

    // --- Object tracking of the extension and parallel snaps ---------------
    // The cursor rests: while snaps are computed and OSMODE asks for
    // extension or parallel snaps, the first curve under it that has a
    // tracking path is acquired: a line, an arc, an elliptical arc, or the
    // polyline segment nearest the cursor (each once; the oldest of more
    // than seven let go). True when one was acquired.
    virtual bool AcquireOtrackCurve()
    {
        if (!AsksForTrackingPaths())
            return false;
        // The entities under the cursor: the primary point is the cursor
        // for the look and is put back afterwards.
        const OdGePoint3d savedPrimary = m_primary;
        const bool hadPrimary = m_hasPrimary;
        const OdGePoint3d cursor = GetCursorWorldPoint();
        m_primary = cursor;
        m_hasPrimary = true;
        std::vector<OdDbObjectId> ids;
        GetEntitiesUnderCursor(ids);
        m_primary = savedPrimary;
        m_hasPrimary = hadPrimary;
        for (const OdDbObjectId& id : ids) {
            OdDbObjectPtr object;
            KrCurvesHelper::AcquiredCurve curve;
            curve.id = id;
            if (id.openObject(object) != eOk || object.isNull() ||
                !KrCurvesHelper::AcquireTrackingCurve(OdDbEntity::cast(object.get()), cursor, GetViewDirection(),
                                                      curve.segment, curve.marker))
                continue;
            for (const KrCurvesHelper::AcquiredCurve& held : m_otrackCurves)
                if (held.id == id && held.segment == curve.segment)
                    return false;
            m_otrackCurves.push_back(curve);
            if (m_otrackCurves.size() > 7)
                m_otrackCurves.erase(m_otrackCurves.begin());
            return true;
        }
        return false;
    }
    virtual int GetOtrackCurveCount() const { return int(m_otrackCurves.size()); }
    virtual void ClearOtrackCurves() { m_otrackCurves.clear(); }
    // How far (in drawing units) a tracking path may pass from the primary
    // point to be followed.
    virtual double GetOtrackAperture() const { return 1.0; }
    // The object-tracking point at the primary point, with the curve whose
    // path gives it and, where two paths cross there, the second curve
    // (its id null otherwise): the extension and parallel paths of the
    // acquired curves that OSMODE asks for, parallel ones through the base
    // point (the kernel's FindTrackingPoint). False without one.
    virtual bool GetOtrackPointAndCurves(OdGePoint3d& point, KrCurvesHelper::TrackingCurve& first,
                                         KrCurvesHelper::TrackingCurve& second)
    {
        if (!IsOsnapCalculationEnabled() || m_otrackCurves.empty())
            return false;
        OdGePoint3d base;
        const bool hasBase = GetBasePoint(base);
        return KrCurvesHelper::FindTrackingPoint(m_otrackCurves, GetCurrentOSMODE(), GetPrimaryPoint(),
                                                 hasBase ? &base : nullptr, GetViewDirection(),
                                                 GetOtrackAperture(), point, first, &second);
    }
    // The preview of geometry dragged over the view goes, and the view
    // shows the dragged originals again (the drag ended). Nothing here.
    virtual void ReleaseDragPreview() {}

    // The cursor's point in the drawing (world coordinates): where the
    // snaps look while no primary point is set and where a resting cursor
    // acquires curves. A manager that knows no view takes the cursor point
    // as it is.
    virtual OdGePoint3d GetCursorWorldPoint() const { return GetCursorPoint(); }
    // Where the acquired curves show their markers (the point of each
    // curve nearest the cursor when it was acquired), while the snaps
    // follow their paths: snaps computed and OSMODE asking for extension or
    // parallel snaps. Curves erased meanwhile show none.
    virtual void GetOtrackMarkers(std::vector<OdGePoint3d>& markers) const
    {
        if (!AsksForTrackingPaths())
            return;
        for (const KrCurvesHelper::AcquiredCurve& curve : m_otrackCurves) {
            OdDbObjectPtr object;
            if (curve.id.openObject(object) == eOk && !object.isNull() && !object->isErased())
                markers.push_back(curve.marker);
        }
    }

    // The document's pickfirst set has changed (a selection into it
    // ended): what the manager shows of it follows. A manager that shows
    // nothing of it does nothing.
    virtual void UpdateOnMainSelectionChanged() {}

    // --- Temporary vectors of the C interface -------------------------------
    // Line segments (world points) drawn over the view in a palette colour
    // until they are cleared; a highlighted one is drawn dashed. The
    // manager that shows them repaints its view when they change.
    struct TemporaryVector
    {
        OdGsView* view;
        int color;
        OdGePoint3d from;
        OdGePoint3d to;
        int highlight;
    };
    virtual void AddGrVecsVector(OdGsView* view, int color, const OdGePoint3d& from, const OdGePoint3d& to,
                                 int highlight)
    {
        m_vectors.push_back({view, color, from, to, highlight});
    }
    virtual void ClearGrVecsVector() { m_vectors.clear(); }
    const std::vector<TemporaryVector>& GetGrVecsVectors() const { return m_vectors; }
    // Whether the trackers are being updated now (a redraw then waits).
    virtual bool IsUpdateTrackersActive() const { return false; }

    // --- The drag mode of the C interface's clients ---------------------------
    // While set it stands in for DRAGMODE when a point request drags its
    // preview: 0 no preview, 1 a preview once "drag" is typed, 2 a preview
    // at once; -1 gives DRAGMODE back. The points (world, null for none)
    // are anchors that the drag joins to the cursor with rubber lines while
    // it shows its preview. 5100; -5001 for another mode (nothing changes).
    virtual int SetDragMode(int mode, const OdGePoint3d* first, const OdGePoint3d* second)
    {
        if (mode < -1 || mode > 2)
            return -5001;
        m_dragMode = mode;
        m_dragAnchors.clear();
        if (mode >= 0) {
            if (first)
                m_dragAnchors.push_back(*first);
            if (second)
                m_dragAnchors.push_back(*second);
        }
        return 5100;
    }
    // The client's mode (-1: none set, DRAGMODE holds) and its anchors.
    int GetDragMode() const { return m_dragMode; }
    const std::vector<OdGePoint3d>& GetDragAnchors() const { return m_dragAnchors; }

    // The ribbon's contextual state: the manager owns the state it is
    // given (null: none) and deletes the one it held before.
    void SetRibbonContextualState(CKrRibbonContextualState* state) { m_ribbonState.reset(state); }
    CKrRibbonContextualState* GetRibbonContextualState() const { return m_ribbonState.get(); }

private:
    // Snaps are computed and OSMODE (not off) asks for extension or
    // parallel snaps.
    bool AsksForTrackingPaths() const
    {
        const int osmode = GetCurrentOSMODE();
        return IsOsnapCalculationEnabled() && (osmode & 16384) == 0 &&
               (osmode & (KrCurvesHelper::OsnapModeBit(KrCurvesHelper::kOsModeExtension) |
                          KrCurvesHelper::OsnapModeBit(KrCurvesHelper::kOsModeParallel))) != 0;
    }

    std::vector<KrCurvesHelper::AcquiredCurve> m_otrackCurves;
    std::vector<TemporaryVector> m_vectors;
    std::vector<OdGePoint3d> m_dragAnchors;
    int m_dragMode = -1;
    OdGePoint3d m_basePoint;
    OdGePoint3d m_snapPoint;
    OdGePoint3d m_primary;
    std::vector<OdGePoint3d> m_otrackBase;
    int m_snapMode = 0;
    int m_osmode = 0;
    bool m_hasBasePoint = false;
    bool m_hasSnap = false;
    bool m_hasPrimary = false;
    bool m_osnapOn = true;
    bool m_otrackOn = true;
    OdDbObjectId m_gripEntity;
    OdGePoint3d m_gripPoint;
    bool m_hasGrip = false;
    std::unique_ptr<CKrRibbonContextualState> m_ribbonState;
};
