#pragma once
// The input point manager of a document.
#include "KrInputPointManager.h"
#include "KrGeometryDrop.h"
#include <QHash>
#include <QList>
#include <QPoint>
#include <QTimer>
#include <memory>

class CKrDocument;
class CKrInputContextReactor;
class CKrViewInputEvents;
class QMimeData;
class QPainter;
struct CKrHitTestInfo;

class CKrInputPointManagerImpl : public CKrInputPointManager
{
public:
    explicit CKrInputPointManagerImpl(CKrDocument* document);

    bool HandleEvent(QObject* receiver, QEvent* event) override;
    int GetEventCount(int type) const override { return m_eventCounts.value(type); }
    bool IsInteracting() const override { return m_interacting; }

    bool IsSkipCurrentInputPoint() const override { return m_skip; }
    void SetSkipCurrentInputPoint(bool skip) override { m_skip = skip; }
    void ResetSkipCurrentInputPoint() override { m_skip = false; }

    void Suspend(bool restore) override { m_tracking = restore; }
    bool IsTracking() const override { return m_tracking; }
    int GetTrackedMoveCount() const override { return m_trackedMoves; }

    OdGePoint3d GetCursorPoint() const override { return m_cursor; }
    // The drawing's point under the cursor through the active view; false
    // without a view.
    bool CursorToWorld(OdGePoint3d& world) const;
    // The running snap point of a pick at the drawing point `world`: false
    // (nothing computed) unless a point-asking request waits and the
    // running snaps are on; else computed there (the primary point becomes
    // `world`) and false when no entity there gives one.
    bool RunningSnapAt(const OdGePoint3d& world, OdGePoint3d& snap);
    // The grid snap of a pick at the drawing point `world`: while SNAPMODE
    // is 1 and a point-asking request waits, the nearest point of the
    // SNAPUNIT grid from SNAPBASE; an axis whose step is 0 is not snapped.
    // False when nothing moved.
    bool GridSnapAt(const OdGePoint3d& world, OdGePoint3d& snapped) const;
    // A request that asks for a point (point, corner, angle, orientation,
    // distance) waits for an answer.
    bool IsPointRequestWaiting() const;

    void SetPressHook(PressHook hook) override { m_pressHook = std::move(hook); }

    // The entities of the active view within the snap aperture (APERTURE
    // pixels) of the primary point, through the view's picking, topmost
    // first; and the direction that view looks along.
    void GetEntitiesUnderCursor(std::vector<OdDbObjectId>& ids) const override;
    void GetPathsUnderCursor(std::vector<std::vector<OdDbObjectId>>& paths) const override;
    OdGeVector3d GetViewDirection() const override;

    // The current space's coordinate system (UCSORG, UCSXDIR, UCSYDIR, or
    // the paper-space ones on a layout sheet), world XY without a drawing
    // or for axes that make no plane. Views keep no coordinate system of
    // their own: every view of the drawing works in the current space's.
    void GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const override;

    // The trackers of the document: the default one and those added (each
    // once, a tracker added with `last` after the others).
    // The waits of the user-input service add their trackers here for the
    // time they wait.
    // The default tracker hears the view's events that no other tracker
    // takes, from its setting (the document's activation) until it is
    // taken away (null).
    void SetDefaultTracker(CKrTracker* tracker);
    CKrTracker* GetDefaultTracker() const { return m_defaultTracker; }
    void AddTracker(CKrTracker* tracker, bool last) override;
    void RemoveTracker(CKrTracker* tracker) override { m_trackers.removeAll(tracker); }
    bool HasTracker(const CKrTracker* tracker) const override
    {
        return m_trackers.contains(const_cast<CKrTracker*>(tracker));
    }
    // Input-context reactors go to the document's user-input service.
    void AddInputContextReactor(CKrInputContextReactor* reactor);
    void RemoveInputContextReactor(CKrInputContextReactor* reactor);
    // The manager follows the document's display device while one exists.
    void InitializeDeviceReactor() { m_deviceReactor = true; }
    void RemoveDeviceReactor() { m_deviceReactor = false; }
    bool HasDeviceReactor() const { return m_deviceReactor; }
    // The document of the hit-test information; null until given.
    CKrDocument* GetHitTestDocument() const { return m_hitTestDocument; }
    void SetHitTestDocument(CKrDocument* document) { m_hitTestDocument = document; }
    // The idle work of the document (the manager's UpdateAllDocuments).
    void OnIdle() { ++m_idleCount; }
    int GetIdleCount() const { return m_idleCount; }

    // An event of the view for the trackers: those added first, in order,
    // then the default tracker; true when one handled it. While a prompt
    // of the document asks, the left button's events belong to the prompt
    // and are not offered to the default tracker.
    bool OfferToTrackers(CKrHitTestInfo& info);
    // The status bar's coordinate read-out shows the point under the
    // pointer (a device position of the view) while this is the active
    // document's manager and COORDS is not 0.
    void ShowCursorCoordinates(const QPoint& cursor) const;
    // The view events that the trackers hear (null before the first
    // default tracker).
    CKrViewInputEvents* GetViewEvents() const { return m_viewEvents.get(); }
    // What the trackers' passes see: the document, this manager, the
    // active view and the view widget.
    CKrTrackerContext GetTrackerContext() const;
    // A key that reached another window of the document (the command line)
    // is told to the trackers as one of the view's: Escape passes the
    // update pass and is offered (with no command running the main tracker
    // takes it: the pickfirst set goes and the cancel is told). Other keys
    // tell the trackers nothing.
    void UpdateTrackers(QEvent* event) override;
    // The update pass: every tracker (those added, then the default one)
    // sees the event before it is offered.
    void UpdateTrackerPass(CKrHitTestInfo& info);
    // The draw pass over the drawn view: each tracker draws with the
    // painter, in the order of the update pass.
    void DrawTrackers(QPainter& painter);
    // The hit-test information starts afresh (the window lets go of a
    // shared view): no hold event is pending and it belongs to this
    // document. Answers how often it ran.
    void RefreshHitTestInfo();
    int GetHitTestRefreshCount() const { return m_hitTestRefreshes; }
    // A drag over the drawing window at the global position: the cursor
    // point follows it (the drop's point is where it went down).
    void OnDragEvent(const QPoint& globalPosition);
    // Whether the view's events are this document's: always with a view of
    // its own; with a shared view only while the view serves it.
    bool IsViewServingDocument() const;
    ~CKrInputPointManagerImpl() override;

    // Grips: while GRIPS is not 0, each member of the pickfirst set shows
    // its grip points (not when the set has more members than a GRIPOBJLIMIT
    // above 0), as squares of GRIPSIZE pixels either side in GRIPCOLOR; the
    // grip the cursor is on in GRIPHOVER, the hot one (while a prompt works
    // with it) in GRIPHOT.
    struct Grip
    {
        OdDbObjectId entity;
        OdGePoint3d point;
    };
    std::vector<Grip> GetShownGrips() const;
    // The grip within GRIPSIZE pixels of the cursor (a device position of
    // the view) becomes the current one, or none; while a prompt asks the
    // current (hot) grip stays. The view is painted again when it changed.
    void UpdateGripUnderCursor(const QPoint& cursor);
    // The current grip, while its entity is still in the pickfirst set.
    bool GetGripPoint(OdDbObjectId& entity, OdGePoint3d& point) const override;
    void DrawGrips(QPainter& painter) const;
    // The pickfirst set changed: a current grip whose entity left the set
    // goes, and the view is painted again (the grips follow the set).
    void UpdateOnMainSelectionChanged() override;
    // The cursor has rested where the last tracked move left it: the curve
    // under it is acquired for the extension and parallel snaps
    // (`AcquireOtrackCurve`). The rest timer calls it half a second after
    // the last tracked move.
    // A curve acquired shows its marker: the view is painted again.
    void OnCursorRest();
    // The drawing's point under the cursor (CursorToWorld); the cursor
    // point as it is without a view.
    OdGePoint3d GetCursorWorldPoint() const override;
    // The rubber band ends at the drawing's point under the cursor (a
    // direct distance goes that way).
    OdGePoint3d GetRubberLinePoint() const override { return GetCursorWorldPoint(); }

    // Geometry dragged over the view: while the drag that runs carries
    // entities of this document's drawing, they are drawn at the cursor
    // (moved by the cursor's point minus the drag's base point) in the draw
    // pass, unless DRAGMODE is below 2; unless the action is a copy, the
    // view leaves the originals out meanwhile (they are being moved). A drag
    // out of another drawing of this process shows nothing here; the
    // drawing another run dragged (`dragged`, read by the window) shows its
    // entities the same way. Answers whether a preview is shown now.
    bool ShowDragPreview(const QMimeData* data, Qt::DropAction action = Qt::CopyAction,
                         const KrGeometryDrop::Payload* dragged = nullptr);
    void HideDragPreview();
    void ReleaseDragPreview() override { HideDragPreview(); }
    bool HasDragPreview() const { return !m_dragIds.empty(); }
    void DrawDragPreview(QPainter& painter) const;

    // The temporary vectors of the C interface: kept by the base, drawn in
    // the draw pass over the view they were drawn for; the view is painted
    // again when they change.
    void AddGrVecsVector(OdGsView* view, int color, const OdGePoint3d& from, const OdGePoint3d& to,
                         int highlight) override;
    void ClearGrVecsVector() override;
    bool IsUpdateTrackersActive() const override { return m_updatingTrackers > 0; }
    void DrawGrVecs(QPainter& painter) const;
    // Whether the view leaves the dragged originals out now.
    bool HidesDraggedOriginals() const { return m_hidingOriginals; }

    // The cross-hairs: while the pointer is over the view (and CURSORTYPE
    // is 0), two lines through it, CURSORSIZE percent of the view's larger
    // side long (100: across the whole view), in a colour that stands out
    // from the view's background; the system's pointer is hidden there.
    // A move shows them at the pointer, leaving the view takes them away.
    void MoveCrossHairs(const QPoint& cursor);
    void HideCrossHairs();
    bool GetCrossHairs(QPoint& at) const;
    void DrawCrossHairs(QPainter& painter) const;
    // The grid: while GRIDMODE is 1, a dot at every GRIDUNIT step (SNAPUNIT
    // for a component that is 0) from SNAPBASE over the view, unless the
    // dots would come too close to tell apart.
    void DrawGrid(QPainter& painter) const;

    // The snap marker: while a request that asks for a point waits, each
    // tracked move over the view finds the snap point that a pick there
    // would take (the running snaps of OSMODE, or the one mode of an
    // override), before the trackers see the move (which may make another
    // point the current one); with DYNASNAP's marker bit (1) the current
    // snap point is then marked with the sign of its mode, in the drafting
    // preferences' marker colour (the sheet's on a layout sheet) and size.
    // A wait's beginning and end take the marker away.
    bool GetSnapMarker(OdGePoint3d& point, int& mode) const;
    void DrawSnapMarker(QPainter& painter) const;
    // The selection preview: with no prompt waiting (SELECTIONPREVIEW bit
    // 2), or while a selection asks (bit 1), the entity under the pick box
    // at the pointer is drawn highlighted, as PRESELECTIONEFFECT says (0
    // dashed, 1 wider); leaving the view, or a wait's beginning or end,
    // takes it away. The entity highlighted, or null.
    OdDbStub* GetHoveredEntity() const;

private:
    // The view leaves the dragged entities out (hide) or shows them again.
    void SetDraggedOriginals(bool hide);
    // The snap point at the device position of the view (above), and the
    // marker that shows the current one.
    void FollowSnapAt(const QPoint& cursor);
    void UpdateSnapMarker();
    void HideSnapMarker();
    // The selection preview at the device position (above); ClearHover
    // takes it away.
    void UpdateHover(const QPoint& cursor);
    void ClearHover();

    QTimer m_restTimer;
    CKrTracker* m_defaultTracker = nullptr;
    QList<CKrTracker*> m_trackers;
    CKrDocument* m_hitTestDocument = nullptr;
    bool m_deviceReactor = false;
    int m_idleCount = 0;
    int m_hitTestRefreshes = 0;

    CKrDocument* m_document;
    QHash<int, int> m_eventCounts;
    OdGePoint3d m_cursor;
    PressHook m_pressHook;
    int m_trackedMoves = 0;
    bool m_interacting = false;
    bool m_skip = false;
    bool m_tracking = true;
    std::unique_ptr<CKrViewInputEvents> m_viewEvents;
    std::vector<OdDbObjectId> m_dragIds;
    int m_updatingTrackers = 0;
    OdGePoint3d m_dragBase;
    OdDbDatabasePtr m_dragDatabase; // another run's drawing; null: this document's
    bool m_hidingOriginals = false;
    bool m_crossShown = false;
    QPoint m_crossAt;
    bool m_markerShown = false;
    OdGePoint3d m_markerPoint;
    int m_markerMode = 0;
};
