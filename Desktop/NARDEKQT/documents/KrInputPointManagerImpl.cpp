#include "KrInputPointManagerImpl.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrDocumentWindowImpl.h"
#include "KrDocumentsModule.h"
#include "KrSharedDisplayContext.h"
#include "KrHitTestInfo.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include "KrViewInputEvents.h"
#include "KrUserIO.h"
#include "OdGsView.h"
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

CKrInputPointManagerImpl::CKrInputPointManagerImpl(CKrDocument* document) : m_document(document)
{
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(500);
    QObject::connect(&m_restTimer, &QTimer::timeout, [this] { OnCursorRest(); });
}

void CKrInputPointManagerImpl::GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis,
                                                     OdGeVector3d& yAxis) const
{
    CKrInputPointManager::GetWorkingPlaneSystem(origin, xAxis, yAxis);
    const OdDbDatabasePtr db = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    if (!db)
        return;
    const auto number = [&db](const char* name, int fallback) {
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
    if (!odgeIsFinite(o) || !odgeIsFinite(xv) || !odgeIsFinite(yv) || xv.isZeroLength(1e-12) ||
        yv.isZeroLength(1e-12) || xv.crossProduct(yv).isZeroLength(1e-9))
        return;
    origin = o;
    xAxis = xv;
    yAxis = yv;
}

void CKrInputPointManagerImpl::GetEntitiesUnderCursor(std::vector<OdDbObjectId>& ids) const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (!view)
        return;
    const OdGePoint2d device = view->worldToDevice(GetPrimaryPoint());
    if (!std::isfinite(device.x) || !std::isfinite(device.y))
        return;
    // The view's own pick box is put back afterwards.
    const int before = view->pickBoxSize();
    view->setPickBoxSize(std::clamp(int(KrReadVariableNumber("APERTURE", 10)), 1, 50));
    const std::vector<OdGsPickedPath> paths = view->pick(&device, 1, OdGsView::kPoint);
    view->setPickBoxSize(before);
    // Drawn last is on top: it comes first.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const OdDbObjectId id(it->top());
        if (!id.isNull() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
}

OdGeVector3d CKrInputPointManagerImpl::GetViewDirection() const
{
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    const OdGeVector3d direction = view ? view->viewDirection() : OdGeVector3d();
    return direction.length() > 0.0 ? direction : CKrInputPointManager::GetViewDirection();
}

bool CKrInputPointManagerImpl::HandleEvent(QObject* receiver, QEvent* event)
{
    const int type = int(event->type());
    if (type >= 1257 && type <= 1521 && type != 1520) {
        ++m_eventCounts[type];
        if (type == 1265)
            m_interacting = true;
        else if (type == 1266)
            m_interacting = false;
        return true;
    }
    const bool move = type == QEvent::MouseMove || type == 1520;
    if (!move && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    if (!mouse || !view || (receiver && receiver != view && type != 1520))
        return false;
    m_cursor = OdGePoint3d(mouse->localPos().x(), view->height() - mouse->localPos().y(), 0.0);
    if (move) {
        if (m_tracking) {
            ++m_trackedMoves;
            m_restTimer.start();
        }
        return false;
    }
    return m_pressHook && m_pressHook(event);
}

OdGePoint3d CKrCursor::GetFinalPoint(const CKrInputPointManager* points)
{
    return points ? points->GetCursorPoint() : OdGePoint3d();
}

void CKrInputPointManagerImpl::AddTracker(CKrTracker* tracker, bool last)
{
    if (!tracker || m_trackers.contains(tracker))
        return;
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

CKrInputPointManagerImpl::~CKrInputPointManagerImpl() = default;

void CKrInputPointManagerImpl::SetDefaultTracker(CKrTracker* tracker)
{
    m_defaultTracker = tracker;
    if (!tracker) {
        if (m_viewEvents)
            m_viewEvents->Attach(nullptr);
        return;
    }
    if (!m_viewEvents)
        m_viewEvents = std::make_unique<CKrViewInputEvents>([this](CKrHitTestInfo& info) {
            // A view shared with other documents speaks for the one it serves.
            if (!IsViewServingDocument())
                return false;
            UpdateTrackerPass(info);
            return OfferToTrackers(info);
        });
    m_viewEvents->Attach(m_document ? m_document->FindViewWidget() : nullptr);
}

bool CKrInputPointManagerImpl::OfferToTrackers(CKrHitTestInfo& info)
{
    if (!info.document)
        info.document = m_document;
    if (info.moveEvent) {
        QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
        m_cursor = OdGePoint3d(info.cursor.x(), view ? view->height() - info.cursor.y() : info.cursor.y(), 0.0);
        ShowCursorCoordinates(info.cursor);
    }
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
    if (leftButton && io && io->IsPending())
        return false;
    return m_defaultTracker->DoAction(info);
}

CKrTrackerContext CKrInputPointManagerImpl::GetTrackerContext() const
{
    CKrTrackerContext context;
    context.document = m_document;
    context.points = const_cast<CKrInputPointManagerImpl*>(this);
    context.view = m_document ? m_document->GetActiveView() : nullptr;
    context.widget = m_document ? m_document->FindViewWidget() : nullptr;
    return context;
}

void CKrInputPointManagerImpl::UpdateTrackerPass(CKrHitTestInfo& info)
{
    if (!info.document)
        info.document = m_document;
    const CKrTrackerContext context = GetTrackerContext();
    // A tracker may go while another one updates.
    const QList<CKrTracker*> trackers = m_trackers;
    for (CKrTracker* tracker : trackers)
        if (m_trackers.contains(tracker))
            tracker->Update(context, info);
    if (m_defaultTracker)
        m_defaultTracker->Update(context, info);
}

void CKrInputPointManagerImpl::DrawTrackers(QPainter& painter)
{
    const CKrTrackerContext context = GetTrackerContext();
    const QList<CKrTracker*> trackers = m_trackers;
    for (CKrTracker* tracker : trackers)
        if (m_trackers.contains(tracker))
            tracker->DrawTracker(context, painter);
    if (m_defaultTracker)
        m_defaultTracker->DrawTracker(context, painter);
}

void CKrInputPointManagerImpl::RefreshHitTestInfo()
{
    ++m_hitTestRefreshes;
    m_hitTestDocument = m_document;
    if (m_viewEvents)
        m_viewEvents->StopContinuousEventTimer();
}

bool CKrInputPointManagerImpl::IsViewServingDocument() const
{
    auto* window = m_document ? dynamic_cast<CKrDocumentWindowImpl*>(m_document->GetDocumentWindow()) : nullptr;
    CKrSharedDisplayContext* shared = window ? window->GetSharedDisplayContext() : nullptr;
    return !shared || shared->GetCurrentDocument() == m_document;
}

void CKrInputPointManagerImpl::OnDragEvent(const QPoint& globalPosition)
{
    QWidget* view = m_document ? m_document->FindViewWidget() : nullptr;
    if (!view || !IsViewServingDocument())
        return;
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
    const int coords = host ? int(host->getCOORDS()) : 1;
    if (coords == 0 || !m_document)
        return;
    CKrDocumentManager* documents = nullptr;
    try {
        documents = services ? &services->GetDocumentManager() : nullptr;
    } catch (const OdError&) {
        documents = nullptr;
    }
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
    const OdGeMatrix3d toPlane = WorldToWorkingPlaneMatrix();
    const OdGePoint3d point = toPlane * world;
    OdGePoint3d base;
    if (coords == 2 && GetBasePoint(base)) {
        const OdGePoint3d from = toPlane * base;
        bar->SetCoordinates(from, true, &point);
    } else {
        bar->SetCoordinates(point, false, nullptr);
    }
}
