/*
 * Connects the pointer with the drawing view of one document: turns cursor positions into drawing
 * points, snaps them, passes input to the trackers and paints the overlays over the view.
 * HandleEvent takes raw events and notes the cursor, while translated ones arrive as hit-test
 * records and run through UpdateTrackerPass, then OfferToTrackers. Both leave results in members
 * (cross hairs, snap marker, current grip) that DrawTrackers paints later. Much depends on the
 * document's user I/O: whether a prompt is pending, and which kind of request waits. m_cursor
 * counts y upwards from the view's bottom, device points count it downwards, so the view's height
 * is needed to convert between them.
 */
#include "KrInputPointManagerImpl.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrDocumentWindowImpl.h"
#include "KrDocumentsModule.h"
#include "KrSharedDisplayContext.h"
#include "KrHitTestInfo.h"
#include "KrGeometryDrop.h"
#include "KrDisplayDevice.h"
#include "KrGridTracker.h"
#include "OdSysVarDict.h"
#include "KrGripPoints.h"
#include "KrHostAppServices.h"
#include "KrSelectionSet.h"
#include "OdGi.h"
#include "KrMainFrame.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include "KrViewInputEvents.h"
#include "KrUserIO.h"
#include "OdGsView.h"
#include "OdGsModule.h"
#include "OdGsEntityDraw.h"
#include "OdGsPainter.h"
#include "OdGsDevices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <gsl/gsl>
#include <QWidget>
#include <algorithm>
#include <cmath>

CKrInputPointManagerImpl::CKrInputPointManagerImpl(CKrDocument* document) : m_document(document)
{
    // Each tracked move starts the timer again, so it fires once the pointer has rested for half a
    // second.
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(500);
    // No context object is given: the timer is a member and goes with this object, so the lambda
    // cannot run after it.
    QObject::connect(&m_restTimer, &QTimer::timeout, [this] { OnCursorRest(); });
}

void CKrInputPointManagerImpl::GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis,
                                                     OdGeVector3d& yAxis) const
{
    // The base class fills in its system first, and that stays in place when there is no database
    // or the stored axes are unusable.
    CKrInputPointManager::GetWorkingPlaneSystem(origin, xAxis, yAxis);
    const OdDbDatabasePtr db = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    if (!db)
        return;
    const auto number = [&db](const char* name, int fallback) {
        // A missing variable gives the fallback. TILEMODE 1 and CVPORT 2 together mean model
        // space, so a drawing without them uses the UCS variables and not the paper space ones.
        return db->hasHeaderVar(OdString(name)) ? int(db->headerVar(OdString(name))->getInt16()) : fallback;
    };
    // A layout sheet (not a viewport of it) works in paper space.
    const bool paper = number("TILEMODE", 1) == 0 && number("CVPORT", 2) == 1;
    const auto point = [&db](const char* name, const OdGePoint3d& fallback) {
        return db->hasHeaderVar(OdString(name)) ? db->headerVar(OdString(name))->getPoint3d() : fallback;
    };
    const OdGePoint3d o = point(paper ? "PUCSORG" : "UCSORG", OdGePoint3d());
    const OdGePoint3d x = point(paper ? "PUCSXDIR" : "UCSXDIR", OdGePoint3d(1.0, 0.0, 0.0));
    const OdGePoint3d y = point(paper ? "PUCSYDIR" : "UCSYDIR", OdGePoint3d(0.0, 1.0, 0.0));
    const OdGeVector3d xv = x.asVector().normal(), yv = y.asVector().normal();
    // Axes must be finite, longer than zero and not parallel, or no plane can be built from them.
    // The outputs are written after this test, so origin and axes change together or not at all.
    if (!odgeIsFinite(o) || !odgeIsFinite(xv) || !odgeIsFinite(yv) || xv.isZeroLength(1e-12) ||
        yv.isZeroLength(1e-12) || xv.crossProduct(yv).isZeroLength(1e-9))
        return;
    origin = o;
    xAxis = xv;
    yAxis = yv;
}

void CKrInputPointManagerImpl::GetPathsUnderCursor(std::vector<std::vector<OdDbObjectId>>& paths) const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view)
        return;
    // The search happens at the primary point, not at the latest cursor position, so callers set
    // that point first.
    const OdGePoint2d device = view->worldToDevice(GetPrimaryPoint());
    if (!std::isfinite(device.x) || !std::isfinite(device.y))
        return;
    // The view's own pick box is put back afterwards.
    const int before = view->pickBoxSize();
    // APERTURE is held between 1 and 50 pixels, whatever the variable contains.
    view->setPickBoxSize(std::clamp(int(KrReadVariableNumber("APERTURE", 10)), 1, 50));
    const std::vector<OdGsPickedPath> picked = view->pick(&device, 1, OdGsView::kPoint);
    view->setPickBoxSize(before);
    // Drawn last is on top: it comes first. A path holds the block
    // references down to the entity that was hit.
    for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
        std::vector<OdDbObjectId> path;
        // Null ids are left out of a path, and a path with nothing left is dropped below, so
        // callers may read front() without a test.
        for (OdDbStub* stub : it->ids)
            if (const OdDbObjectId id(stub); !id.isNull())
                path.push_back(id);
        // Duplicates are looked for in the caller's vector too: results are added to what it
        // already holds.
        if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    }
}

// Reduces each path to its outermost entity. A line hit inside a block reference gives the
// reference, and two lines of the same reference give it once. The order, topmost first, is kept.
void CKrInputPointManagerImpl::GetEntitiesUnderCursor(std::vector<OdDbObjectId>& ids) const
{
    std::vector<std::vector<OdDbObjectId>> paths;
    GetPathsUnderCursor(paths);
    for (const std::vector<OdDbObjectId>& path : paths)
        if (std::find(ids.begin(), ids.end(), path.front()) == ids.end())
            ids.push_back(path.front());
}

OdGeVector3d CKrInputPointManagerImpl::GetViewDirection() const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    const OdGeVector3d direction = view ? view->viewDirection() : OdGeVector3d();
    // A view may report a direction of length zero, which is of no use for projecting; the base
    // class's direction replaces it.
    return direction.length() > 0.0 ? direction : CKrInputPointManager::GetViewDirection();
}

// Returns true when the event is used up. The program's own event types are counted and consumed,
// moves are noted but passed on, and presses and releases are consumed if the press hook says so.
bool CKrInputPointManagerImpl::HandleEvent(QObject* receiver, QEvent* event)
{
    const int type = int(event->type());
    // Type 1520 is left out of the range because it is handled as a mouse move further down.
    if (type >= 1257 && type <= 1521 && type != 1520) {
        ++m_eventCounts[type];
        if (type == 1265)
            m_interacting = true;
        else if (type == 1266)
            m_interacting = false;
        // A wait begins or ends: what the pointer showed was for the prompt
        // before (the next move shows what this one finds).
        if (type == 1265 || type == 1266) {
            HideSnapMarker();
            ClearHover();
        }
        return true;
    }
    const bool move = type == QEvent::MouseMove || type == 1520;
    if (!move && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    // The type number alone does not prove the class of a 1520 event, hence the checked cast. Such
    // an event is also accepted from a receiver other than the view.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    if (!mouse || !view || (receiver && receiver != view && type != 1520))
        return false;
    // Turns y around: in a view 600 high a pointer at y = 100 is stored as 500. CursorToWorld
    // turns it back.
    m_cursor = OdGePoint3d(mouse->localPos().x(), view->height() - mouse->localPos().y(), 0.0);
    if (move) {
        // Moves count and restart the rest timer only while tracking is on.
        if (m_tracking) {
            ++m_trackedMoves;
            m_restTimer.start();
        }
        return false;
    }
    // Without a hook the answer is false, and the press goes on its normal way.
    return m_pressHook && m_pressHook(event);
}

// Tries the object snap first, then the grid snap, then takes the plain point under the cursor. So
// an end point near a grid crossing wins over the crossing. If no drawing point can be found, the
// manager's own cursor point is returned, or the origin without a manager.
OdGePoint3d CKrCursor::GetFinalPoint(CKrInputPointManager* points)
{
    // A pick answers the drawing's point under the cursor, through the
    // document's active view.
    if (auto* manager = dynamic_cast<CKrInputPointManagerImpl*>(points)) {
        OdGePoint3d world;
        if (manager->CursorToWorld(world)) {
            OdGePoint3d snap;
            if (manager->RunningSnapAt(world, snap))
                return snap;
            if (manager->GridSnapAt(world, snap))
                return snap;
            return world;
        }
    }
    return points ? points->GetCursorPoint() : OdGePoint3d();
}

bool CKrInputPointManagerImpl::IsPointRequestWaiting() const
{
    // Only a waiting request that asks for a point snaps its picks: not a
    // selection's pick, a text or number prompt, a caller's tracker-driven
    // read or the idle request of the main tracker.
    CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr;
    const CKrInputContext* request = io ? io->GetCurrentInputContext() : nullptr;
    // A request that exists but is not waiting does not count, so picks between prompts are not
    // snapped.
    if (!request || !request->waiting)
        return false;
    switch (request->kind) {
    case 4:  // point
    case 9:  // angle
    case 10: // orientation
    case 12: // corner
    case 13: // distance
        return true;
    // Kinds 1 to 3, which UpdateHover treats as selections, end up here too.
    default:
        return false;
    }
}

// Rounds x and y to the snap spacing and leaves z as picked. False also means that the point
// already lies on the grid; the caller then uses the picked point, which is the same.
bool CKrInputPointManagerImpl::GridSnapAt(const OdGePoint3d& world, OdGePoint3d& snapped) const
{
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    if (database.isNull() || !IsPointRequestWaiting())
        return false;
    // The variables of the drawing: through the program's entries, or the
    // kit's own for a drawing that is not the program's.
    const auto value = [&database](const char* name) -> OdResBufPtr {
        try {
            return odSysVarDictionary()->getValue(database.get(), OdString(name));
        } catch (const OdError&) {
        }
        // Built once, on the first variable the program's dictionary cannot give, and kept for
        // later calls from any document.
        static const OdSysVarDictionaryPtr kit = [] {
            OdSmartPtr<OdSysVarDictionary> made = OdRxObjectImpl<OdSysVarDictionary>::createObject();
            odSysVarDictInitKitEntries(made.get());
            return OdSysVarDictionaryPtr(made.get());
        }();
        try {
            return kit->getValue(database.get(), OdString(name));
        } catch (const OdError&) {
            return OdResBufPtr(); // a drawing without it does not snap
        }
    };
    const OdResBufPtr mode = value("SNAPMODE");
    // SNAPMODE has to be exactly 1; a missing or empty value means no snapping.
    if (!mode || mode->restype() == kRtNone || mode->getInt16() != 1)
        return false;
    const OdResBufPtr unit = value("SNAPUNIT");
    const OdResBufPtr origin = value("SNAPBASE");
    // A missing spacing or base is read as (0, 0). With a spacing of 0 the step below leaves the
    // coordinate alone, so nothing is divided by zero.
    const OdGePoint2d spacing = unit && unit->restype() != kRtNone ? unit->getPoint2d() : OdGePoint2d();
    const OdGePoint2d base = origin && origin->restype() != kRtNone ? origin->getPoint2d() : OdGePoint2d();
    // A step of 0 (or none that makes sense) leaves its axis as picked.
    const auto step = [](double value, double from, double by) {
        // Rounds to the nearest multiple counted from the base. For value 12.4, base 1 and step 5:
        // 11.4 / 5 = 2.28, rounded to 2, gives 1 + 2 * 5 = 11.
        return by > 0.0 && std::isfinite(by) ? from + std::round((value - from) / by) * by : value;
    };
    snapped = OdGePoint3d(step(world.x, base.x, spacing.x), step(world.y, base.y, spacing.y), world.z);
    return snapped != world;
}

bool CKrInputPointManagerImpl::RunningSnapAt(const OdGePoint3d& world, OdGePoint3d& snap)
{
    const int osmode = GetCurrentOSMODE();
    // OSMODE 0 has no snap selected. Bit 16384 switches the running snaps off while the selected
    // modes stay stored in the value.
    if (osmode == 0 || (osmode & 16384) || !IsOsnapCalculationEnabled())
        return false;
    if (!IsPointRequestWaiting())
        return false;
    // The snaps are looked for where the cursor is.
    SetPrimaryPoint(world, false);
    int mode = 0;
    // The snap mode found is not handed out here; UpdateSnapMarker asks for it separately. The
    // call also changes the manager's primary point, so it is more than a query.
    return GetOsnapPoint(true, snap, mode);
}

bool CKrInputPointManagerImpl::CursorToWorld(OdGePoint3d& world) const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr;
    if (!view || !widget)
        return false;
    // world is written before the test for finite values, so a caller may use it only after a true
    // result. A stored y of 500 in a view 600 high becomes the device y 100.
    world = view->deviceToWorld(OdGePoint2d(m_cursor.x, widget->height() - m_cursor.y));
    return odgeIsFinite(world);
}

void CKrInputPointManagerImpl::OnCursorRest()
{
    // The view is repainted only if resting the pointer brought a new tracking curve.
    if (AcquireOtrackCurve())
        if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
            widget->update();
}

OdGePoint3d CKrInputPointManagerImpl::GetCursorWorldPoint() const
{
    OdGePoint3d world;
    // Without a view, or with a point that is not finite, the base class's cursor point is given.
    return CursorToWorld(world) ? world : GetCursorPoint();
}

void CKrInputPointManagerImpl::AddTracker(CKrTracker* tracker, bool last)
{
    // A null tracker is ignored, and one already registered keeps its place in the order.
    if (!tracker || m_trackers.contains(tracker))
        return;
    // The place in the list decides who is asked first in OfferToTrackers, where the first tracker
    // that acts ends the round.
    if (last)
        m_trackers.append(tracker);
    else
        m_trackers.prepend(tracker);
}

void CKrInputPointManagerImpl::AddInputContextReactor(CKrInputContextReactor* reactor)
{
    if (CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr)
        io->AddInputContextReactor(reactor);
}

void CKrInputPointManagerImpl::RemoveInputContextReactor(CKrInputContextReactor* reactor)
{
    if (CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr)
        io->RemoveInputContextReactor(reactor);
}

// Defaulted here, where the include gives the complete CKrViewInputEvents type that deleting
// m_viewEvents needs.
CKrInputPointManagerImpl::~CKrInputPointManagerImpl() = default;

void CKrInputPointManagerImpl::SetDefaultTracker(CKrTracker* tracker)
{
    m_defaultTracker = tracker;
    // Without a default tracker the event source is detached but kept, so a later call can attach
    // it again. The registered trackers get no view events meanwhile either.
    if (!tracker) {
        if (m_viewEvents)
            m_viewEvents->Attach(nullptr);
        return;
    }
    // Created once, on the first default tracker. For each translated event it runs the update
    // pass first and then the offer, so trackers act on a state that is already current.
    if (!m_viewEvents)
        m_viewEvents = std::make_unique<CKrViewInputEvents>([this](CKrHitTestInfo& info) {
            // A view shared with other documents speaks for the one it serves.
            if (!IsViewServingDocument())
                return false;
            UpdateTrackerPass(info);
            return OfferToTrackers(info);
        });
    // When the pointer leaves the view, the cross hairs and the highlighted entity would otherwise
    // stay behind.
    m_viewEvents->SetLeaveHandler([this] {
        HideCrossHairs();
        ClearHover();
    });
    // Attached at each call, so that a view widget made since the last one is picked up.
    m_viewEvents->Attach(m_document ? m_document->FindViewWidget() : nullptr);
}

// Asks the registered trackers in order and stops at the first that acts; the default tracker
// comes last. The cursor and the grip under it are brought up to date beforehand, because trackers
// may read both.
bool CKrInputPointManagerImpl::OfferToTrackers(CKrHitTestInfo& info)
{
    if (!info.document)
        info.document = m_document;
    if (info.moveEvent) {
        QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
        // The same upward y as in HandleEvent. Without a view there is no height to subtract from,
        // and y is taken as it comes.
        m_cursor = OdGePoint3d(info.cursor.x(), view ? view->height() - info.cursor.y() : info.cursor.y(), 0.0);
        ShowCursorCoordinates(info.cursor);
    }
    if (info.moveEvent || info.leftPress)
        UpdateGripUnderCursor(info.cursor);
    // A tracker may go while another one acts: each is asked only while it
    // is still registered.
    const QList<CKrTracker*> trackers = m_trackers;
    for (CKrTracker* tracker : trackers)
        if (m_trackers.contains(tracker) && tracker->DoAction(info))
            return true;
    if (!m_defaultTracker)
        return false;
    CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr;
    const bool leftButton = info.leftPress || info.leftRelease || info.leftDoubleClick || (info.holdEvent && info.leftHeld);
    // While a prompt is pending the left button belongs to the prompt. Returning false leaves the
    // event unused, and the default tracker does not see it.
    if (leftButton && io && io->IsPending())
        return false;
    return m_defaultTracker->DoAction(info);
}

void CKrInputPointManagerImpl::UpdateTrackers(QEvent* event)
{
    // The key is the document's whatever its view shows meanwhile.
    CKrHitTestInfo info;
    // Handles key presses alone, and only those the translation accepts. They take the same two
    // steps as view events, marked as coming from the keyboard.
    if (!event || event->type() != QEvent::KeyPress || !CKrViewInputEvents::Translate(event, info))
        return;
    info.keyboardEvent = true;
    UpdateTrackerPass(info);
    OfferToTrackers(info);
}

CKrTrackerContext CKrInputPointManagerImpl::GetTrackerContext() const
{
    CKrTrackerContext context;
    context.document = m_document;
    // The query is const, but trackers get a manager they may change.
    context.points = const_cast<CKrInputPointManagerImpl*>(this);
    context.view = m_document ? m_document->GetActiveView() : nullptr;
    context.widget = m_document ? m_document->FindViewWidget() : nullptr;
    return context;
}

void CKrInputPointManagerImpl::UpdateTrackerPass(CKrHitTestInfo& info)
{
    // Brings everything up to date for one event before a tracker acts on it. On a move, cross
    // hairs and snap come before the trackers, which may read the snap, and the marker and hover
    // come after them, since a tracker may have changed what those show.
    if (!info.document)
        info.document = m_document;
    CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr;
    info.commandInput = io && io->IsPending();
    if (info.moveEvent) {
        MoveCrossHairs(info.cursor);
        FollowSnapAt(info.cursor);
    }
    const CKrTrackerContext context = GetTrackerContext();
    {
        // A counter and not a flag, because a tracker may set off another pass inside this one.
        // gsl::finally lowers it again even if a tracker throws.
        ++m_updatingTrackers;
        const auto updated = gsl::finally([this] { --m_updatingTrackers; });
        // A tracker may go while another one updates.
        const QList<CKrTracker*> trackers = m_trackers;
        for (CKrTracker* tracker : trackers)
            if (m_trackers.contains(tracker))
                tracker->Update(context, info);
        // The default tracker is updated last, in line with its place in OfferToTrackers.
        if (m_defaultTracker)
            m_defaultTracker->Update(context, info);
    }
    if (info.moveEvent) {
        UpdateSnapMarker();
        UpdateHover(info.cursor);
    }
}

void CKrInputPointManagerImpl::DrawTrackers(QPainter& painter)
{
    // The order decides what covers what: the grid lies at the bottom, the trackers' drawings
    // above it, then drag preview, temporary vectors, grips and snap marker, with the cross hairs
    // on top.
    DrawGrid(painter);
    const CKrTrackerContext context = GetTrackerContext();
    const QList<CKrTracker*> trackers = m_trackers;
    for (CKrTracker* tracker : trackers)
        if (m_trackers.contains(tracker))
            tracker->DrawTracker(context, painter);
    if (m_defaultTracker)
        m_defaultTracker->DrawTracker(context, painter);
    DrawDragPreview(painter);
    DrawGrVecs(painter);
    DrawGrips(painter);
    DrawSnapMarker(painter);
    DrawCrossHairs(painter);
}

void CKrInputPointManagerImpl::AddGrVecsVector(OdGsView* view, int color, const OdGePoint3d& from,
                                               const OdGePoint3d& to, int highlight)
{
    // The base class stores the vector; this override adds the repaint that makes it visible.
    CKrInputPointManager::AddGrVecsVector(view, color, from, to, highlight);
    if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
        widget->update();
}

void CKrInputPointManagerImpl::ClearGrVecsVector()
{
    // Read before the list is emptied, so that clearing an empty list causes no repaint.
    const bool had = !GetGrVecsVectors().empty();
    CKrInputPointManager::ClearGrVecsVector();
    if (QWidget* widget = had && m_document ? m_document->FindViewWidget() : nullptr)
        widget->update();
}

void CKrInputPointManagerImpl::DrawGrVecs(QPainter& painter) const
{
    OdGsView* active = m_document ? m_document->GetActiveView() : nullptr;
    if (GetGrVecsVectors().empty() || !active)
        return;
    // The stock palette for a black background serves until a display device offers its own.
    const ODCOLORREF* palette = odcmAcadPalette(ODRGB(0, 0, 0));
    if (const CKrDisplayDeviceBase* device = m_document->GetDevice())
        palette = device->GetPalette();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TemporaryVector& vector : GetGrVecsVectors()) {
        // A vector bound to another view is skipped; one without a view is drawn in whichever view
        // is active.
        if (vector.view && vector.view != active)
            continue;
        // A negative colour draws in the complement of what is below.
        const int index = std::abs(vector.color) % 256;
        // The sign picks the drawing mode and the absolute value the colour, wrapped to the
        // palette's size: -1 and 257 both use entry 1.
        const ODCOLORREF rgb = palette[index];
        QPen pen(QColor(ODGETRED(rgb), ODGETGREEN(rgb), ODGETBLUE(rgb)), 1);
        if (vector.highlight != 0)
            pen.setStyle(Qt::DashLine);
        painter.setCompositionMode(vector.color < 0 ? QPainter::RasterOp_SourceXorDestination
                                                    : QPainter::CompositionMode_SourceOver);
        painter.setPen(pen);
        const OdGeMatrix3d toDevice = active->worldToDeviceMatrix();
        const OdGePoint3d a = toDevice * vector.from, b = toDevice * vector.to;
        painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    painter.restore();
}

namespace {
// Half the length of each cross-hair line, in pixels of the view.
int krCrossHalfLength(const QWidget* view)
{
    // CURSORSIZE is a percentage of the view's longer side, and half of it goes to each arm: 5
    // percent of 1200 gives 1200 * 5 / 200 = 30 pixels. At 100 the arm is the whole side, so the
    // lines cross the view from any position. Small values stop at 4 pixels.
    const int percent = std::clamp(int(KrReadVariableNumber("CURSORSIZE", 5)), 1, 100);
    const int side = std::max(view->width(), view->height());
    return percent >= 100 ? side : std::max(side * percent / 200, 4);
}
} // namespace

void CKrInputPointManagerImpl::MoveCrossHairs(const QPoint& cursor)
{
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    // With another CURSORTYPE the system's pointer is used and no lines are drawn.
    if (!view || KrReadVariableNumber("CURSORTYPE", 0) != 0)
        return;
    // The lines stand for the pointer: the system's own one is hidden over
    // the view (a cursor another part set, such as the arrow of an alert,
    // is left as it is).
    if (!view->testAttribute(Qt::WA_SetCursor))
        view->setCursor(Qt::BlankCursor);
    // One pixel more than the painted arm, so the ends of the lines are erased as well.
    const int half = krCrossHalfLength(view) + 1;
    // Repaints two strips three pixels thick around the lines instead of the whole view, which
    // would be costly on every move.
    const auto strips = [view, half](const QPoint& at) {
        view->update(QRect(at.x() - half, at.y() - 1, 2 * half + 1, 3));
        view->update(QRect(at.x() - 1, at.y() - half, 3, 2 * half + 1));
    };
    // The old place is repainted before m_crossAt is overwritten; otherwise the lines drawn there
    // would remain.
    if (m_crossShown)
        strips(m_crossAt);
    m_crossShown = true;
    m_crossAt = cursor;
    strips(cursor);
}

void CKrInputPointManagerImpl::HideCrossHairs()
{
    if (!m_crossShown)
        return;
    m_crossShown = false;
    if (QWidget* view = m_document ? m_document->FindViewWidget() : nullptr)
        view->update();
}

bool CKrInputPointManagerImpl::GetCrossHairs(QPoint& at) const
{
    // The position is given even when the answer is false; then it is the last one shown.
    at = m_crossAt;
    return m_crossShown;
}

void CKrInputPointManagerImpl::DrawCrossHairs(QPainter& painter) const
{
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    if (!m_crossShown || !view || KrReadVariableNumber("CURSORTYPE", 0) != 0)
        return;
    // White over a dark background, black over a light one.
    const CKrDisplayDeviceBase* device = m_document->GetDevice();
    // Without a device the background counts as black, which gives white lines.
    const OdUInt32 background = device ? device->GetBackgroundColor() : 0;
    // A brightness from 0 to 255 with integer weights that add up to 32. A background of (33, 40,
    // 48) gives (363 + 640 + 240) / 32 = 38, which is below 128, so the lines are white.
    const int grey = (int(ODGETRED(background)) * 11 + int(ODGETGREEN(background)) * 16 +
                      int(ODGETBLUE(background)) * 5) / 32;
    const int half = krCrossHalfLength(view);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(grey < 128 ? QColor(Qt::white) : QColor(Qt::black), 1));
    painter.drawLine(m_crossAt - QPoint(half, 0), m_crossAt + QPoint(half, 0));
    painter.drawLine(m_crossAt - QPoint(0, half), m_crossAt + QPoint(0, half));
    painter.restore();
}

void CKrInputPointManagerImpl::DrawGrid(QPainter& painter) const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    // A view shared between documents shows the grid only for the document it serves at the
    // moment.
    if (!view || database.isNull() || !IsViewServingDocument())
        return;
    const auto variable = [&database](const char* name) -> OdResBufPtr {
        try {
            return odSysVarDictionary()->getValue(database.get(), OdString(name));
        } catch (const OdError&) {
            return OdResBufPtr(); // a drawing without it shows no grid
        }
    };
    const OdResBufPtr mode = variable("GRIDMODE");
    // Only the value 1 turns the grid on; a missing variable leaves it off.
    if (!mode || mode->restype() == kRtNone || mode->getInt16() != 1)
        return;
    const OdResBufPtr gridUnit = variable("GRIDUNIT");
    const OdResBufPtr snapUnit = variable("SNAPUNIT");
    const OdResBufPtr snapBase = variable("SNAPBASE");
    const auto point = [](const OdResBufPtr& value) {
        return value && value->restype() != kRtNone ? value->getPoint2d() : OdGePoint2d();
    };
    OdGePoint2d spacing = point(gridUnit);
    const OdGePoint2d snap = point(snapUnit);
    // A grid spacing of 0 takes over the snap spacing, for each axis on its own: GRIDUNIT (0, 5)
    // with SNAPUNIT (10, 10) gives (10, 5).
    if (spacing.x <= 0.0)
        spacing.x = snap.x;
    if (spacing.y <= 0.0)
        spacing.y = snap.y;
    // Tested before the loops, which draw one point for each crossing and need a spacing above
    // zero to move on.
    if (CKrGridTracker::IsGridTooDense(view, database.get()))
        return;
    const OdGePoint2d base = point(snapBase);
    // The part of the drawing plane the view shows.
    OdGsDCRect pixels;
    view->getViewport(pixels);
    const int left = std::min(pixels.m_min.x, pixels.m_max.x), right = std::max(pixels.m_min.x, pixels.m_max.x);
    const int top = std::min(pixels.m_min.y, pixels.m_max.y), bottom = std::max(pixels.m_min.y, pixels.m_max.y);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    // Two opposite corners are not enough: in a turned view the extremes can lie at any of the
    // four. A corner without a finite point gives up the grid.
    for (const OdGePoint2d& corner : {OdGePoint2d(left, top), OdGePoint2d(right, top), OdGePoint2d(left, bottom),
                                      OdGePoint2d(right, bottom)}) {
        const OdGePoint3d world = view->deviceToWorld(corner);
        if (!std::isfinite(world.x) || !std::isfinite(world.y))
            return;
        minX = first ? world.x : std::min(minX, world.x);
        maxX = first ? world.x : std::max(maxX, world.x);
        minY = first ? world.y : std::min(minY, world.y);
        maxY = first ? world.y : std::max(maxY, world.y);
        first = false;
    }
    // The first grid line at or after the left edge, counted from the snap base. With base 0,
    // spacing 10 and a left edge at -23, ceil(-2.3) is -2 and the line is at -20.
    const double fromX = base.x + std::ceil((minX - base.x) / spacing.x) * spacing.x;
    const double fromY = base.y + std::ceil((minY - base.y) / spacing.y) * spacing.y;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    for (double y = fromY; y <= maxY; y += spacing.y)
        for (double x = fromX; x <= maxX; x += spacing.x) {
            const OdGePoint2d at = view->worldToDevice(OdGePoint3d(x, y, 0.0));
            // The half pixel puts the point in the middle of a pixel, so that it colours that one.
            painter.drawPoint(QPointF(std::floor(at.x) + 0.5, std::floor(at.y) + 0.5));
        }
    painter.restore();
}

// Takes the entities to show either from the live drag data or from the payload passed in, and
// returns whether there is something to draw. Each call replaces the previous preview completely.
bool CKrInputPointManagerImpl::ShowDragPreview(const QMimeData* data, Qt::DropAction action,
                                               const KrGeometryDrop::Payload* dragged)
{
    // Remembered before the ids go, so that a preview which becomes empty is still repainted away.
    const bool had = !m_dragIds.empty();
    m_dragIds.clear();
    m_dragDatabase = OdDbDatabasePtr();
    OdInt16 source = -1;
    std::vector<OdUInt64> handles;
    OdGePoint3d base;
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    OdDbDatabasePtr from;
    if (!database.isNull() && KrGeometryDrop::ReadLiveDrag(data, source, handles, base)) {
        // Out of this drawing only (another drawing's drag shows nothing).
        if (source == m_document->GetDocumentId())
            from = database;
    } else if (dragged && !dragged->database.isNull()) {
        from = dragged->database;
        handles = dragged->handles;
        base = dragged->basePoint;
    }
    if (!from.isNull()) {
        for (OdUInt64 handle : handles) {
            // Handles that lead to nothing, to an erased object or to something other than an
            // entity are dropped, so every id kept can be drawn.
            const OdDbObjectId id = from->getOdDbObjectId(OdDbHandle(handle));
            OdDbObjectPtr object;
            if (!id.isNull() && id.openObject(object) == eOk && !object->isErased()
                && dynamic_cast<OdDbEntity*>(object.get()))
                m_dragIds.push_back(id);
        }
        m_dragBase = base;
        // For entities of another drawing the smart pointer keeps that database alive as long as
        // their ids are in use. Null therefore means that the entities are this document's own.
        if (from != database)
            m_dragDatabase = from;
    }
    // A move within the drawing shows the entities where they go only: the
    // view leaves the originals out (not without a preview to show).
    const bool hide = !m_dragIds.empty() && m_dragDatabase.isNull() && action != Qt::CopyAction
                      && KrReadVariableNumber("DRAGMODE", 2) >= 2;
    // Needs m_dragIds filled in already. Originals stay visible for a copy, for entities of
    // another drawing and with DRAGMODE below 2, where DrawDragPreview paints nothing.
    SetDraggedOriginals(hide);
    if (had || !m_dragIds.empty())
        if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
            widget->update();
    return !m_dragIds.empty();
}

void CKrInputPointManagerImpl::SetDraggedOriginals(bool hide)
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    // Nothing is hidden and nothing is to be hidden, so the redraw at the end is saved. A repeated
    // request to hide goes through, since the ids may have changed.
    if (!hide && !m_hidingOriginals)
        return;
    m_hidingOriginals = hide && view;
    if (!view)
        return;
    std::vector<OdDbStub*> stubs;
    if (m_hidingOriginals)
        for (const OdDbObjectId& id : m_dragIds)
            stubs.push_back(id);
    // An empty list brings the originals back. The redraw is needed because the change concerns
    // the view's own drawing, not an overlay.
    view->setDragged(stubs);
    m_document->Redraw();
}

void CKrInputPointManagerImpl::HideDragPreview()
{
    // The originals come back before the test for an empty preview, so they do not stay hidden
    // when there are no ids.
    SetDraggedOriginals(false);
    m_dragDatabase = OdDbDatabasePtr();
    if (m_dragIds.empty())
        return;
    m_dragIds.clear();
    if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
        widget->update();
}

void CKrInputPointManagerImpl::DrawDragPreview(QPainter& painter) const
{
    if (m_dragIds.empty() || KrReadVariableNumber("DRAGMODE", 2) < 2)
        return;
    OdGsView* view = m_document->GetActiveView();
    QWidget* widget = m_document->FindViewWidget();
    OdGePoint3d at;
    // The cursor comes from OnDragEvent, because the widget gets no mouse moves during a drag and
    // drop. The shift is cursor minus base point: base (10, 10) and cursor (25, 12) move the
    // entities by (15, 2).
    if (!view || !widget || !CursorToWorld(at))
        return;
    // The entities as the view draws them, moved to the cursor (the dragged
    // drawing's own: this document's or the one another run dragged).
    odgsDrawEntities(painter, *view, widget->size(), m_dragIds, OdGeMatrix3d::translation(at - m_dragBase));
}

void CKrInputPointManagerImpl::RefreshHitTestInfo()
{
    ++m_hitTestRefreshes;
    m_hitTestDocument = m_document;
    // Stops the repeated events, so none arrives with the older hit-test data.
    if (m_viewEvents)
        m_viewEvents->StopContinuousEventTimer();
}

bool CKrInputPointManagerImpl::IsViewServingDocument() const
{
    auto* window = m_document ? dynamic_cast<CKrDocumentWindowImpl*>(m_document->GetDocumentWindow()) : nullptr;
    CKrSharedDisplayContext* shared = window ? window->GetSharedDisplayContext() : nullptr;
    // A document whose window has no shared display context has its view to itself, which counts
    // as serving it.
    return !shared || shared->GetCurrentDocument() == m_document;
}

void CKrInputPointManagerImpl::OnDragEvent(const QPoint& globalPosition)
{
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    if (!view || !IsViewServingDocument())
        return;
    // Drag events carry a screen position, so it is first mapped into the view and then stored
    // with y upwards like the other cursor positions.
    const QPoint at = view->mapFromGlobal(globalPosition);
    m_cursor = OdGePoint3d(at.x(), view->height() - at.y(), 0.0);
}

void CKrInputPointManagerImpl::ShowCursorCoordinates(const QPoint& cursor) const
{
    // The read-out follows the pointer while COORDS is on: the point under
    // it in the current coordinate system, relative to the base point with
    // COORDS 2 while a command has one.
    CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    // Without host services the read-out behaves as with COORDS 1 and shows absolute coordinates.
    const int coords = host ? int(host->getCOORDS()) : 1;
    if (coords == 0 || !m_document)
        return;
    CKrDocumentManager* documents = nullptr;
    try {
        documents = services ? &services->GetDocumentManager() : nullptr;
    } catch (const OdError&) {
        documents = nullptr;
    }
    // The status bar is shared by the open documents, so only the active one may write to it.
    if (!documents || documents->GetActiveDocument() != m_document)
        return;
    CKrMainFrame* frame = services->GetMainFrame();
    CKrStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    OdGsView* view = m_document->GetActiveView();
    if (!bar || !view)
        return;
    const OdGePoint3d world = view->deviceToWorld(OdGePoint2d(cursor.x(), cursor.y()));
    if (!odgeIsFinite(world))
        return;
    // Both the point and the base point go through the same matrix, so their difference is
    // measured in the current coordinate system too.
    const OdGeMatrix3d toPlane = WorldToWorkingPlaneMatrix();
    const OdGePoint3d point = toPlane * world;
    OdGePoint3d base;
    if (coords == 2 && GetBasePoint(base)) {
        const OdGePoint3d from = toPlane * base;
        // Passes the base point together with the cursor's point, from which the bar can show the
        // relative position; the other branch passes the cursor's point alone.
        bar->SetCoordinates(from, true, &point);
    } else {
        bar->SetCoordinates(point, false, nullptr);
    }
}

namespace {
// A colour number of the drawing's palette as a colour.
QColor krGripColor(const char* variable, int fallback)
{
    // Limited to 1 to 255, so a bad variable cannot index outside the palette.
    const int index = std::clamp(int(KrReadVariableNumber(variable, fallback)), 1, 255);
    const ODCOLORREF colour = odcmAcadPalette(ODRGB(0, 0, 0))[index];
    return QColor(ODGETRED(colour), ODGETGREEN(colour), ODGETBLUE(colour));
}
} // namespace

// Collects the grips anew from the current selection at each call. UpdateGripUnderCursor and
// DrawGrips both use it, so the grips that react to the cursor are the ones that are drawn.
std::vector<CKrInputPointManagerImpl::Grip> CKrInputPointManagerImpl::GetShownGrips() const
{
    std::vector<Grip> grips;
    CKrSelectionSet* pickfirst = m_document ? m_document->GetSelectionSet() : nullptr;
    if (!pickfirst || pickfirst->GetCount() == 0 || KrReadVariableNumber("GRIPS", 2) == 0)
        return grips;
    const int limit = int(KrReadVariableNumber("GRIPOBJLIMIT", 100));
    // A selection above the limit shows no grips at all: with 100, a set of 100 entities has them
    // and one of 101 has none. A limit of 0 or less means no limit.
    if (limit > 0 && pickfirst->GetCount() > limit)
        return grips;
    for (int i = 0; i < pickfirst->GetCount(); ++i) {
        const OdDbObjectId id = pickfirst->GetAt(i);
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object) != eOk || !object)
            continue;
        OdArray<OdGePoint3d> points;
        KrCurvesHelper::GetGripPoints(dynamic_cast<const OdDbEntity*>(object.get()), points);
        for (const OdGePoint3d& point : points)
            grips.push_back(Grip{id, point});
    }
    return grips;
}

// Adds a condition to the base class's stored grip: its entity must still be selected. The outputs
// are written only on success. Code that needs the stored grip regardless calls the base version
// by name.
bool CKrInputPointManagerImpl::GetGripPoint(OdDbObjectId& entity, OdGePoint3d& point) const
{
    OdDbObjectId id;
    OdGePoint3d at;
    if (!CKrInputPointManager::GetGripPoint(id, at))
        return false;
    // A grip goes with its entity's membership of the pickfirst set.
    CKrSelectionSet* pickfirst = m_document ? m_document->GetSelectionSet() : nullptr;
    if (!pickfirst || !pickfirst->Contains(id))
        return false;
    entity = id;
    point = at;
    return true;
}

void CKrInputPointManagerImpl::UpdateGripUnderCursor(const QPoint& cursor)
{
    CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr;
    // During a prompt the current grip is frozen, since the prompt may be working with it; moving
    // over other grips must not replace it.
    if (io && io->IsPending())
        return;
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    // GRIPSIZE is half the side of the square, just as DrawGrips paints it: 5 reaches 5 pixels
    // each way, a square of 11.
    const double reach = std::clamp(int(KrReadVariableNumber("GRIPSIZE", 5)), 1, 255);
    const Grip* nearest = nullptr;
    // nearest points into this vector, so it has to live until the end of the method.
    std::vector<Grip> grips = view ? GetShownGrips() : std::vector<Grip>();
    double best = 0.0;
    for (const Grip& grip : grips) {
        const OdGePoint2d at = view->worldToDevice(grip.point);
        const double dx = std::fabs(at.x - cursor.x()), dy = std::fabs(at.y - cursor.y());
        // Written as a negated test so that a device point that is not a number is skipped as
        // well.
        if (!(dx <= reach && dy <= reach))
            continue;
        // The smallest squared distance wins: offsets (2, 2) with 8 beat (3, 4) with 25. On a tie
        // the earlier grip stays.
        if (!nearest || dx * dx + dy * dy < best) {
            nearest = &grip;
            best = dx * dx + dy * dy;
        }
    }
    OdDbObjectId before;
    OdGePoint3d beforePoint;
    // Asks the base class, without the selection test, because the comparison below is about what
    // was stored until now.
    const bool had = CKrInputPointManager::GetGripPoint(before, beforePoint);
    if (nearest)
        SetGripPoint(nearest->entity, nearest->point);
    else
        SetGripPoint(OdDbObjectId(), OdGePoint3d());
    // Repaints only if a grip appeared, went away or was replaced by another one.
    const bool changed = had != (nearest != nullptr) || (nearest && (before != nearest->entity ||
                                                                     !beforePoint.isEqualTo(nearest->point)));
    if (changed)
        if (QWidget* widget = m_document->FindViewWidget())
            widget->update();
}

void CKrInputPointManagerImpl::UpdateOnMainSelectionChanged()
{
    OdDbObjectId entity;
    OdGePoint3d point;
    // True when a grip is stored but its entity has left the selection. The second call writes
    // entity and point only if it succeeds.
    bool drop = CKrInputPointManager::GetGripPoint(entity, point) && !GetGripPoint(entity, point);
    // A grip the cursor was on goes when its entity changed and no longer
    // has it; the hot grip stays while a prompt works with it.
    CKrUserIO* io = m_document ? m_document->GetUserIO() : nullptr;
    if (!drop && CKrInputPointManager::GetGripPoint(entity, point) && !(io && io->IsPending())) {
        const OdDbObjectPtr object = KrOpenForReadOrNull(entity);
        OdArray<OdGePoint3d> points;
        KrCurvesHelper::GetGripPoints(dynamic_cast<const OdDbEntity*>(object.get()), points);
        // If the entity gives no grip at that place any more, or none at all, none_of is true and
        // the stored grip goes.
        drop = std::none_of(points.begin(), points.end(), [&point](const OdGePoint3d& p) { return p.isEqualTo(point); });
    }
    if (drop)
        SetGripPoint(OdDbObjectId(), OdGePoint3d());
    if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
        widget->update();
    // The trackers hear of the new selection (each while it is still
    // registered).
    CKrHitTestInfo info;
    info.document = m_document;
    info.commandInput = io && io->IsPending();
    const QList<CKrTracker*> trackers = m_trackers;
    for (CKrTracker* tracker : trackers)
        if (m_trackers.contains(tracker))
            tracker->OnMainSelectionSetChanged(info);
}

void CKrInputPointManagerImpl::DrawGrips(QPainter& painter) const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view)
        return;
    const std::vector<Grip> grips = GetShownGrips();
    if (grips.empty())
        return;
    const int size = std::clamp(int(KrReadVariableNumber("GRIPSIZE", 5)), 1, 255);
    OdDbObjectId currentId;
    OdGePoint3d current;
    // The checked version is used, so a grip of an entity that is no longer selected is not
    // highlighted.
    const bool hasCurrent = GetGripPoint(currentId, current);
    CKrUserIO* io = m_document->GetUserIO();
    const QColor cold = krGripColor("GRIPCOLOR", 160);
    const QColor hover = krGripColor("GRIPHOVER", 3);
    const QColor hot = krGripColor("GRIPHOT", 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Grip& grip : grips) {
        const OdGePoint2d at = view->worldToDevice(grip.point);
        if (!std::isfinite(at.x) || !std::isfinite(at.y))
            continue;
        // Compares positions, not entities: where the ends of two selected lines meet, both grips
        // take the highlight colour.
        const bool isCurrent = hasCurrent && grip.point.isEqualTo(current);
        // The same current grip is shown in the hot colour while a prompt is pending and in the
        // hover colour otherwise.
        const QColor fill = !isCurrent ? cold : (io && io->IsPending() ? hot : hover);
        const QRect square(int(std::lround(at.x)) - size, int(std::lround(at.y)) - size, 2 * size + 1, 2 * size + 1);
        painter.fillRect(square, fill);
    }
    painter.restore();
}

// --- The snap marker ------------------------------------------------------------------------------

void CKrInputPointManagerImpl::FollowSnapAt(const QPoint& cursor)
{
    // Looking for a snap at every move is only worth it while tracking is on and a point is being
    // asked for.
    if (!m_tracking || !IsPointRequestWaiting())
        return;
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view)
        return;
    const OdGePoint3d world = view->deviceToWorld(OdGePoint2d(cursor.x(), cursor.y()));
    if (!odgeIsFinite(world))
        return;
    // What a pick here would snap to (CKrCursor::GetFinalPoint); with the
    // snaps off there is no current snap point.
    OdGePoint3d snap;
    const int osmode = GetCurrentOSMODE();
    if (osmode == 0 || (osmode & 16384) || !IsOsnapCalculationEnabled()) {
        // Clears the snap of an earlier move; otherwise UpdateSnapMarker would go on showing it
        // after the snaps were switched off.
        SetOsnapPoint(nullptr, 0);
        return;
    }
    // The result is not needed: the call is made for the snap point it leaves in the manager,
    // which UpdateSnapMarker reads at the end of the pass.
    RunningSnapAt(world, snap);
}

bool CKrInputPointManagerImpl::GetSnapMarker(OdGePoint3d& point, int& mode) const
{
    // The request is tested again, because it may have ended after the marker was last updated.
    if (!m_markerShown || !IsPointRequestWaiting())
        return false;
    point = m_markerPoint;
    mode = m_markerMode;
    return true;
}

void CKrInputPointManagerImpl::UpdateSnapMarker()
{
    OdGePoint3d point;
    int mode = 0;
    // The marker needs a waiting point request, bit 1 of DYNASNAP, and a current snap with a valid
    // mode and position.
    const bool shown = IsPointRequestWaiting() && (KrReadVariableNumber("DYNASNAP", 63) & 1) &&
                       GetOsnapPoint(false, point, mode) && mode > 0 && odgeIsFinite(point);
    // Mode and position are compared only while the marker is shown; old values behind a hidden
    // marker cause no repaint.
    const bool changed =
        shown != m_markerShown || (shown && (mode != m_markerMode || !point.isEqualTo(m_markerPoint)));
    m_markerShown = shown;
    if (shown) {
        m_markerPoint = point;
        m_markerMode = mode;
    }
    if (changed)
        if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
            widget->update();
}

void CKrInputPointManagerImpl::HideSnapMarker()
{
    if (!m_markerShown)
        return;
    m_markerShown = false;
    if (QWidget* widget = m_document ? m_document->FindViewWidget() : nullptr)
        widget->update();
}

namespace {
// A colour of the preferences (a Windows COLORREF: red in the low byte).
QColor krPreferenceColour(int colour)
{
    // The bytes run red, green, blue from the lowest: 65535 is 0x00FFFF, so red 255, green 255 and
    // blue 0, which is yellow.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The drafting preferences' marker colour (the sheet's on a layout sheet)
// and size in pixels.
void krSnapMarkerLook(bool sheet, QColor& colour, int& size)
{
    // The defaults used without a profile: 32767 gives red 255 and green 127, an orange, for
    // sheets, and 65535 gives yellow for model space.
    int value = sheet ? 32767 : 65535;
    size = 10;
    CKrSystemServices* services = GetKrSystemServices();
    try {
        CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
        if (CKrPreferencesDrafting* drafting = profile ? profile->GetPreferences().GetDrafting() : nullptr) {
            value = sheet ? drafting->GetSheetDynaSnapMarkerColor() : drafting->GetDynaSnapMarkerColor();
            size = drafting->GetDynaSnapMarkerSize();
        }
    } catch (const OdError&) {
        // No profile (yet): the preferences' defaults.
    }
    colour = krPreferenceColour(value);
    size = std::clamp(size, 1, 20);
}
} // namespace

void CKrInputPointManagerImpl::DrawSnapMarker(QPainter& painter) const
{
    OdGePoint3d point;
    int mode = 0;
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view || !GetSnapMarker(point, mode))
        return;
    const OdGePoint2d at = view->worldToDevice(point);
    // Positions far outside the view are skipped, which also keeps the conversion to int below in
    // range.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > 1e6 || std::fabs(at.y) > 1e6)
        return;
    const OdDbDatabasePtr database = m_document->GetDatabase();
    const auto number = [&database](const char* name, int fallback) {
        return !database.isNull() && database->hasHeaderVar(OdString(name))
                   ? int(database->headerVar(OdString(name))->getInt16())
                   : fallback;
    };
    const bool sheet = number("TILEMODE", 1) == 0 && number("CVPORT", 2) == 1;
    QColor colour;
    int size = 10;
    krSnapMarkerLook(sheet, colour, size);
    // Half the marker's width: the size is its whole width.
    const int h = std::max(size / 2, 2);
    const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
    // A marker size of 10 gives h = 5 and a box from x - 5 to x + 5. h does not go below 2, so the
    // signs stay recognisable.
    const QRect box(x - h, y - h, 2 * h, 2 * h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Square caps and mitred joins keep the corners of the signs sharp with a pen of 2 pixels.
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const auto cross = [&painter, x, y](int arm) {
        painter.drawLine(x - arm, y - arm, x + arm, y + arm);
        painter.drawLine(x - arm, y + arm, x + arm, y - arm);
    };
    // The sign of each snap mode.
    switch (mode) {
    case 1: // end point: a square
        painter.drawRect(box);
        break;
    case 2: // midpoint: a triangle
        painter.drawPolygon(QPolygon({QPoint(x, y - h), QPoint(x + h, y + h), QPoint(x - h, y + h)}));
        break;
    case 3: // centre: a circle
        painter.drawEllipse(QPoint(x, y), h, h);
        break;
    case 4: // node: a circle with a cross
        painter.drawEllipse(QPoint(x, y), h, h);
        cross(h * 2 / 3);
        break;
    case 5: // quadrant: a diamond
        painter.drawPolygon(QPolygon({QPoint(x, y - h), QPoint(x + h, y), QPoint(x, y + h), QPoint(x - h, y)}));
        break;
    case 7: // insertion point: two squares overlapping
        // Both squares have a side of h + h / 2, and the second is shifted towards the lower
        // right: with h = 5 the side is 7, one starts at -5 and the other at -2.
        painter.drawRect(QRect(x - h, y - h, h + h / 2, h + h / 2));
        painter.drawRect(QRect(x - h / 2, y - h / 2, h + h / 2, h + h / 2));
        break;
    case 8: // perpendicular: a right angle on its base
        painter.drawLine(x - h, y + h, x + h, y + h);
        painter.drawLine(x - h, y + h, x - h, y - h);
        painter.drawLine(x - h, y, x, y);
        painter.drawLine(x, y, x, y + h);
        break;
    case 9: // tangent: a circle with its tangent
        painter.drawEllipse(QPoint(x, y), h * 3 / 4, h * 3 / 4);
        painter.drawLine(x - h, y - h, x + h, y - h);
        break;
    case 10: // nearest: an hourglass
        // The corners run top left, top right, bottom left, bottom right, so the outline crosses
        // itself in the middle and forms two triangles.
        painter.drawPolygon(QPolygon({QPoint(x - h, y - h), QPoint(x + h, y - h), QPoint(x - h, y + h),
                                      QPoint(x + h, y + h)}));
        break;
    case 11: // geometric centre: a circle in a square
        painter.drawRect(box);
        painter.drawEllipse(QPoint(x, y), h / 2, h / 2);
        break;
    case 12: // apparent intersection: a cross in a square
        painter.drawRect(box);
        cross(h);
        break;
    case 13: // extension: a short dashed run
        // The step is at least 2, so the loop moves on for small markers too. With h = 5 the dots
        // are at -5, -3, -1, 1, 3 and 5.
        for (int dx = -h; dx <= h; dx += std::max(h / 2, 2))
            painter.drawPoint(x + dx, y);
        break;
    case 14: // parallel: two slanted lines
        painter.drawLine(x - h, y + h / 2, x + h / 2, y - h);
        painter.drawLine(x - h / 2, y + h, x + h, y - h / 2);
        break;
    default: // intersection and any other: a cross
        cross(h);
        break;
    }
    painter.restore();
}

// --- The selection preview -------------------------------------------------------------------------

OdDbStub* CKrInputPointManagerImpl::GetHoveredEntity() const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    return view ? view->hover().top() : nullptr;
}

void CKrInputPointManagerImpl::UpdateHover(const QPoint& cursor)
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view || !IsViewServingDocument())
        return;
    // With no prompt waiting (bit 2), or while a selection asks (bit 1).
    const int preview = int(KrReadVariableNumber("SELECTIONPREVIEW", 3));
    CKrUserIO* io = m_document->GetUserIO();
    const CKrInputContext* request = io ? io->GetCurrentInputContext() : nullptr;
    const bool idle = !io || !io->IsPending();
    // Only a request that waits counts as a selection prompt. A pending prompt of another kind
    // shows no preview, and an earlier highlight is then removed below.
    const bool selecting = request && request->waiting && request->kind >= 1 && request->kind <= 3;
    OdGsPickedPath hovered;
    if ((idle && (preview & 2)) || (selecting && (preview & 1))) {
        // The entity under the pick box, drawn last (on top) first.
        const int before = view->pickBoxSize();
        // The pick box is borrowed for this one search and restored right after it, as in
        // GetPathsUnderCursor, but with the size from PICKBOX.
        view->setPickBoxSize(std::clamp(int(KrReadVariableNumber("PICKBOX", 3)), 1, 50));
        const OdGePoint2d device(cursor.x(), cursor.y());
        std::vector<OdGsPickedPath> picked = view->pick(&device, 1, OdGsView::kPoint);
        view->setPickBoxSize(before);
        if (!picked.empty())
            hovered = picked.back();
    }
    // The topmost ids are compared, so a redraw happens only when another entity comes under the
    // cursor or the last one is left, not at every move.
    if (hovered.top() == view->hover().top())
        return;
    if (auto* shown = dynamic_cast<OdGsViewImpl*>(view)) {
        // The effect is set before the hover, so the redraw uses the current PRESELECTIONEFFECT.
        OdGsHighlightStyle style = shown->highlightStyle();
        style.hoverEffect = KrReadVariableNumber("PRESELECTIONEFFECT", 1) == 0 ? 0 : 1;
        shown->setHighlightStyle(style);
    }
    // An empty path takes the highlight away, which covers a cursor over nothing as well as a
    // preview that is switched off.
    view->setHover(hovered);
    m_document->Redraw();
}

void CKrInputPointManagerImpl::ClearHover()
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    // With nothing highlighted the redraw is saved.
    if (!view || !view->hover().top())
        return;
    view->setHover(OdGsPickedPath());
    m_document->Redraw();
}
