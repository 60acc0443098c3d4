#include "KrInputPointManagerImpl.h"
#include "KrDocumentManager.h"
#include "KrDocumentsModule.h"
#include "KrUserIO.h"
#include <QMouseEvent>
#include <QWidget>

CKrInputPointManagerImpl::CKrInputPointManagerImpl(CKrDocument* document) : m_document(document) {}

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
        if (m_tracking)
            ++m_trackedMoves;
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
