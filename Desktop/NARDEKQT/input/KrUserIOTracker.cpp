#include "KrUserIOTracker.h"
#include "KrDocumentManager.h"
#include "KrHitTestInfo.h"
#include "OdGsView.h"

void CKrUserIOTracker::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    if (!m_user || !info.moveEvent)
        return;
    OdGsView* view = context.view;
    if (!view && info.document)
        view = info.document->GetActiveView();
    if (!view)
        return;
    const OdGePoint3d point = view->deviceToWorld(OdGePoint2d(info.cursor.x(), info.cursor.y()));
    if (!odgeIsFinite(point))
        return;
    m_user->setValue(point);
}

void CKrUserIOTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (m_user)
        m_user->DrawTracker(context, painter);
    DrawOtrackMarkers(context, painter);
}
