/*
 * Follows the pointer over a view and either paints a square around it or, while hidden, blanks
 * the widget's own cursor. Update only requests repaints, and DrawTracker does the painting from
 * the position that FollowMove recorded. A blanked widget is remembered in m_hiddenOn so that
 * RestoreCursor can undo the change.
 */
#include "KrPickboxCursor.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include <QPainter>
#include <algorithm>

CKrPickboxCursor::~CKrPickboxCursor()
{
    RestoreCursor();
}

int CKrPickboxCursor::HalfSize()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? std::clamp(int(host->getPICKBOX()), 0, 50) : 3;
}

void CKrPickboxCursor::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible)
        RestoreCursor();
}

void CKrPickboxCursor::RestoreCursor()
{
    // The QPointer turns null once the widget is destroyed, so a late restore does nothing.
    if (!m_hiddenOn)
        return;
    // Only a cursor that is still the blank one this box set goes back.
    if (m_hiddenOn->cursor().shape() == Qt::BlankCursor) {
        if (m_hadCursor)
            m_hiddenOn->setCursor(m_savedCursor);
        else
            m_hiddenOn->unsetCursor();
    }
    m_hiddenOn.clear();
}

void CKrPickboxCursor::Update(const CKrTrackerContext& context, CKrHitTestInfo& info)
{
    const Move move = FollowMove(context, info);
    QWidget* widget = move.view;
    if (!widget)
        return;
    if (!m_visible) {
        if (m_hiddenOn != widget) {
            RestoreCursor();
            // Tells a cursor set on the widget itself from an inherited one, which must be unset
            // rather than pinned.
            m_hadCursor = widget->testAttribute(Qt::WA_SetCursor);
            m_savedCursor = widget->cursor();
            m_hiddenOn = widget;
        }
        if (widget->cursor().shape() != Qt::BlankCursor)
            widget->setCursor(Qt::BlankCursor);
        return;
    }
    // One pixel of margin; a half size of 3 paints offsets -3 to 3 and repaints -4 to 4.
    const int half = HalfSize() + 1;
    if (move.hadCursor)
        widget->update(QRect(move.previous - QPoint(half, half), move.previous + QPoint(half, half)));
    widget->update(QRect(m_cursor - QPoint(half, half), m_cursor + QPoint(half, half)));
}

void CKrPickboxCursor::DrawTracker(const CKrTrackerContext& /*context*/, QPainter& painter)
{
    const int half = HalfSize();
    if (!m_visible || !m_hasCursor || half <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(Qt::white), 1));
    painter.drawRect(QRect(m_cursor.x() - half, m_cursor.y() - half, 2 * half, 2 * half));
    painter.restore();
}
