// The trackers of a selection: the frame that follows the cursor from a
// first corner (rectangle, polygon, fence line or lasso) and may select by
// its lasso, and the click tracker that tells a click from a press-and-drag.
#include "KrDocumentManager.h"
#include "KrHitTestInfo.h"
#include "KrUserIOTracker.h"
#include "KrViSelectionSet.h"
#include "OdGsView.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {
// The view is sought in order: the context's own, then the active view of the context's document,
// then that of the hit test's document. DrawTracker has no hit test and passes null, so there the
// last step drops out. The result can be null, and both callers then give up before converting a
// point.
OdGsView* krFrameView(const CKrTrackerContext& context, const CKrHitTestInfo* info)
{
    if (context.view)
        return context.view;
    CKrDocument* document = context.document ? context.document : (info ? info->document : nullptr);
    return document ? document->GetActiveView() : nullptr;
}

// Update compares these device coordinates directly with the cursor position, so drag and lasso
// distances are measured in pixels whatever the zoom.
QPointF krFramePixel(OdGsView* view, const OdGePoint3d& point)
{
    const OdGePoint2d p = view->worldToDevice(point);
    return QPointF(p.x, p.y);
}

// Twice the signed area of the path as the screen shows it (y down):
// above 0 for a path drawn clockwise.
double krScreenArea(OdGsView* view, const std::vector<OdGePoint3d>& path)
{
    // Shoelace sum over the closed path; the modulo joins the last point to the first. For the
    // pixels (0,0), (10,0), (10,10), (0,10) the terms are 0, 100, 100 and 0, giving 200 for an
    // area of 100, positive because that order runs clockwise on the screen.
    double area = 0.0;
    for (size_t i = 0; i < path.size(); ++i) {
        const QPointF a = krFramePixel(view, path[i]);
        const QPointF b = krFramePixel(view, path[(i + 1) % path.size()]);
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area;
}

// The lasso's path gets a point each time the cursor has moved this far.
constexpr int kKrLassoStep = 2;
} // namespace

// With implied set, window or crossing is not fixed here: DrawTracker and DoCustomSelection derive
// it from the cursor's side or the lasso's direction.
CKrFrameTracker::CKrFrameTracker(CKrSelectionSetImplPrivate* set, const CKrSelectionFilter& filter,
                                 const OdGePoint3d& start, bool implied)
    : m_corner(start), m_colourMode(1), m_set(set), m_filter(filter), m_implied(implied), m_points{start}
{
}

CKrFrameTracker::CKrFrameTracker(CKrSelectionSetImplPrivate* set, const CKrSelectionFilter& filter, int frameMode,
                                 int colourMode, const std::vector<OdGePoint3d>& points, bool singlePoint)
    : m_corner(points.empty() ? OdGePoint3d() : points.front()), m_colourMode(colourMode), m_set(set),
      m_filter(filter), m_frameMode(frameMode), m_singlePoint(singlePoint), m_points(points)
{
    // Update and GetOutline read m_points.front() unchecked, so the list must hold at least one
    // point; an empty series gets the default corner.
    if (m_points.empty())
        m_points.push_back(m_corner);
}

// Takes in cursor moves and the left release, the latter also fixing the release point. A move may
// turn the frame into a lasso and extend its path, and the widget is then repainted so that
// DrawTracker shows the new state.
void CKrFrameTracker::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    if (!info.moveEvent && !info.leftRelease)
        return;
    OdGsView* view = krFrameView(context, &info);
    if (!view)
        return;
    const OdGePoint3d point = view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y()));
    // Rejected before any member changes, so the last usable cursor point stays in force.
    if (!odgeIsFinite(point))
        return;
    m_cursorPoint = point;
    m_haveCursor = true;
    if (info.leftRelease) {
        // Nothing in this method clears the flag again, so after the release no lasso can start
        // and only a forced one still grows.
        m_released = true;
        m_releasePoint = point;
    }
    const QPointF start = krFramePixel(view, m_points.front());
    // A drag with the button held away from where the frame began becomes
    // a lasso (a series only from its first point).
    if (!m_lasso && m_lassoAllowed && info.moveEvent && info.leftHeld && !m_released
        && (m_frameMode == 0 || m_singlePoint)
        && (info.cursor - start.toPoint()).manhattanLength() >= CKrClickTracker::DragDistance())
        m_lasso = true;
    // A forced lasso grows on plain moves too; otherwise the path grows only while the button is
    // held.
    if (m_lasso && info.moveEvent && (m_lassoForced || (info.leftHeld && !m_released))) {
        // The path starts at the frame's first point, not at the place where the drag distance was
        // reached, so the outline includes the original press.
        if (m_path.empty()) {
            m_path.push_back(m_points.front());
            m_lastPathPixel = start.toPoint();
        }
        if ((info.cursor - m_lastPathPixel).manhattanLength() >= kKrLassoStep) {
            m_path.push_back(point);
            m_lastPathPixel = info.cursor;
        }
    }
    if (context.widget)
        context.widget->update();
}

std::vector<OdGePoint3d> CKrFrameTracker::GetOutline() const
{
    if (m_lasso && !m_path.empty())
        return m_path;
    std::vector<OdGePoint3d> outline = m_points;
    // Before the first usable move there is no opposite corner, so only the given points are
    // returned; DrawTracker draws nothing in that state.
    if (!m_haveCursor)
        return outline;
    if (m_frameMode == 0) {
        // The rectangle lies along the world axes: a = (1,2) and c = (5,7) give (1,2), (5,2),
        // (5,7), (1,7). The two derived corners take their height from a.
        const OdGePoint3d& a = m_points.front();
        const OdGePoint3d& c = m_cursorPoint;
        return {a, OdGePoint3d(c.x, a.y, a.z), c, OdGePoint3d(a.x, c.y, a.z)};
    }
    outline.push_back(m_cursorPoint);
    return outline;
}

void CKrFrameTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    OdGsView* view = krFrameView(context, nullptr);
    if (!view || !m_haveCursor)
        return;
    const std::vector<OdGePoint3d> outline = GetOutline();
    if (outline.size() < 2)
        return;
    QPolygonF polygon;
    for (const OdGePoint3d& p : outline) {
        const QPointF pixel = krFramePixel(view, p);
        // One pixel that is not finite drops the whole frame; the painter has not been touched
        // yet, so nothing needs restoring.
        if (!std::isfinite(pixel.x()) || !std::isfinite(pixel.y()))
            return;
        polygon << pixel;
    }
    // The colours: a window blue and solid, a crossing green and dashed, a
    // fence line orange; a corner request's frame only its outline.
    int colour = m_colourMode;
    // An implied lasso is a window when drawn clockwise and a crossing otherwise; an implied
    // rectangle is a window when the cursor is at or right of the first corner. The lasso rule
    // must agree with DoCustomSelection, or the colour would promise another selection than the
    // one made.
    if (m_implied) {
        if (m_lasso)
            colour = krScreenArea(view, outline) >= 0.0 ? 1 : 2;
        else
            colour = krFramePixel(view, m_cursorPoint).x() >= polygon.front().x() ? 1 : 2;
    }
    const bool fence = m_frameMode == 2 || colour == -1;
    QColor edge(0, 120, 215);
    Qt::PenStyle style = Qt::SolidLine;
    bool fill = m_set != nullptr && !m_selectionDisabled && !fence;
    if (colour == 2) {
        edge = QColor(0, 160, 60);
        style = Qt::DashLine;
    } else if (fence && m_set) {
        edge = QColor(230, 120, 0);
    } else if (!m_set) {
        // A corner request: dashed with input flag 0x20.
        edge = QColor(255, 255, 255);
        style = colour == -1 ? Qt::DashLine : Qt::SolidLine;
        fill = false;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(edge, 1, style));
    if (fill) {
        QColor area = edge;
        area.setAlpha(48);
        painter.setBrush(area);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    // A fence line stays open, while a lasso is closed even in fence mode.
    if (m_frameMode == 2 && !m_lasso)
        painter.drawPolyline(polygon);
    else
        painter.drawPolygon(polygon);
    painter.restore();
}

bool CKrFrameTracker::NeedCustomSelection() const
{
    // Three points are the least that can enclose an area; a shorter lasso is left to the caller
    // as no selection.
    return m_set && !m_selectionDisabled && m_lasso && m_path.size() >= 3;
}

// Selects with the lasso's path and hands that path back as the outline. A fence takes precedence
// over window and crossing. True means that the lasso was used, not that it found anything; on
// false the outline is untouched.
bool CKrFrameTracker::DoCustomSelection(OdGsView* view, std::vector<OdGePoint3d>& outline, bool /*flag*/)
{
    if (!NeedCustomSelection())
        return false;
    outline = m_path;
    if (m_frameMode == 2 || m_colourMode == -1)
        m_set->SelectByFence(m_path, view, m_filter);
    else if (m_implied ? (view && krScreenArea(view, m_path) < 0.0) : m_colourMode == 2)
        m_set->SelectByCrossingPolygon(m_path, view, m_filter);
    else
        m_set->SelectByPolygon(m_path, view, m_filter);
    return true;
}

// --- Click or press-and-drag -------------------------------------------------------------------

int CKrClickTracker::DragDistance()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const int distance = app ? QGuiApplication::styleHints()->startDragDistance() : 10;
    // A distance of zero or less would make every press a drag at once, so 10 replaces it.
    return distance > 0 ? distance : 10;
}

void CKrClickTracker::Follow(const CKrHitTestInfo& info)
{
    // A press starts a new decision and clears the last one. With a drag distance of 10, a press
    // at (100,100) and a held move to (104,105) sum to 9 and remain a click; (105,105) sums to 10
    // and is a drag. Seeing the same event twice changes nothing, so Update and DoAction can both
    // feed it.
    if (info.leftPress) {
        m_pressed = true;
        m_released = m_dragged = false;
        m_pressPixel = info.cursor;
    } else if (m_pressed && !m_released && info.leftRelease) {
        m_released = true;
    } else if (m_pressed && !m_released && !m_dragged && info.moveEvent && info.leftHeld
               && (info.cursor - m_pressPixel).manhattanLength() >= DragDistance()) {
        m_dragged = true;
    }
}

void CKrClickTracker::Update(const CKrTrackerContext& /*context*/, CKrHitTestInfo& info)
{
    Follow(info);
}

bool CKrClickTracker::DoAction(CKrHitTestInfo& info)
{
    Follow(info);
    // The event is only observed, not claimed, in contrast to Swallow below.
    return false;
}

void CKrClickTracker::Settle(CKrInputPointManager* points)
{
    // Without a press, or once it is known to be a click or a drag, there is nothing to wait for.
    if (!m_pressed || m_released || m_dragged)
        return;
    // The tracker passes itself along so that it receives the very events that make the condition
    // true.
    KrWaitWhileLeftHeld(points, {this}, [this] { return m_released || m_dragged; });
}

void KrWaitWhileLeftHeld(CKrInputPointManager* points, const std::vector<CKrTracker*>& trackers,
                         const std::function<bool()>& done)
{
    if (!points || done())
        return;
    for (CKrTracker* tracker : trackers)
        points->AddTracker(tracker, false);
    // Asks Qt for the button state instead of relying on tracker events. Without a QGuiApplication
    // it counts as not held, and no loop is started.
    const auto held = [] {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               && (QGuiApplication::mouseButtons() & Qt::LeftButton);
    };
    if (!done() && held()) {
        // No request waits meanwhile: the held button's moves and its
        // release are the selection's, not the idle tracker's (which would
        // take them for a selection or a drag of its own).
        struct Swallow : CKrTracker
        {
            bool DoAction(CKrHitTestInfo& info) override
            {
                return info.moveEvent || info.leftPress || info.leftRelease || info.holdEvent;
            }
        } swallow;
        points->AddTracker(&swallow, true);
        // Declared after swallow, so it runs first and the manager never keeps a pointer to a
        // destroyed local.
        const auto unswallow = qScopeGuard([&] { points->RemoveTracker(&swallow); });
        QEventLoop loop;
        QTimer check;
        check.setInterval(15);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            // Polling the button as well as done() ends the loop even when the trackers missed the
            // release.
            if (done() || !held())
                loop.quit();
        });
        check.start();
        loop.exec();
    }
    // The trackers are only borrowed for the wait; they remain the caller's.
    for (CKrTracker* tracker : trackers)
        points->RemoveTracker(tracker);
}
