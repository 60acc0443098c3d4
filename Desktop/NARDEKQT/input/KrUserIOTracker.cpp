/*
 * Follows the cursor for a command's own tracker and decides whether its preview is drawn. Update
 * keeps the drawing point of each move and hands it on, so drawing that depends on the cursor
 * needs a move first. The markers are drawn whatever the drag mode, and the line tracker lays its
 * rubber band over the rest.
 */
#include "KrUserIOTracker.h"
#include "KrDocumentManager.h"
#include "KrHitTestInfo.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdGsView.h"
#include <QWidget>

void CKrUserIOTracker::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    if (!info.moveEvent)
        return;
    OdGsView* view = context.view;
    if (!view && info.document)
        view = info.document->GetActiveView();
    if (!view)
        return;
    const OdGePoint3d point = view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y()));
    // A point that is not finite leaves the last good one in place.
    if (!odgeIsFinite(point))
        return;
    m_cursor = point;
    m_haveCursor = true;
    if (m_user)
        m_user->setValue(point);
    if (context.widget && FollowsCursor(context))
        context.widget->update();
}

bool CKrUserIOTracker::FollowsCursor(const CKrTrackerContext& context) const
{
    return m_user && ShowsPreview(context);
}

bool CKrUserIOTracker::ShowsPreview(const CKrTrackerContext& context) const
{
    int mode = context.points ? context.points->GetDragMode() : -1;
    // Below 0 means no client mode is set. Without a host the mode falls back to 2, so the preview
    // shows.
    if (mode < 0) {
        CKrSystemServices* services = GetKrSystemServices();
        const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        mode = host ? int(host->getDRAGMODE()) : 2;
    }
    return mode >= 2 || (mode == 1 && m_previewRequested);
}

void CKrUserIOTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (m_user && ShowsPreview(context)) {
        m_user->DrawTracker(context, painter);
        DrawDragAnchors(context, painter);
    }
    DrawOtrackMarkers(context, painter);
}

void CKrUserIOLineTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    CKrUserIOTracker::DrawTracker(context, painter);
    DrawRubberLine(context, painter, m_basePoint, GetFirstFlag());
}
