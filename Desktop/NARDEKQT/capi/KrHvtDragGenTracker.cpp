#include "KrHvtDragGenTracker.h"
#include "KrCommandExpression.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdGsEntityDraw.h"
#include "OdGsView.h"
#include "OdResBuf.h"
#include <QPainter>
#include <QPaintDevice>
#include <cmath>

CKrHvtDragGenTracker::CKrHvtDragGenTracker(const CKrSelectionSet* set, KrDragGenCallback callback)
    : m_callback(callback)
{
    for (int i = 0; set && i < set->GetCount(); ++i) {
        const OdDbObjectId id = set->GetAt(i);
        OdDbObjectPtr object;
        if (!id.isNull() && id.openObject(object, OdDb::kForRead) == eOk && !object.isNull())
            m_ids.push_back(id);
    }
}

void CKrHvtDragGenTracker::setValue(const OdGePoint3d& point)
{
    double client[3] = {point.x, point.y, point.z};
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m_lastResult = m_callback ? m_callback(client, matrix) : -5001;
    if (m_lastResult == -5001 && !m_failed) {
        m_failed = true;
        if (CKrSystemServices* services = GetKrSystemServices()) {
            const CKrExpressionParserData data;
            services->SendStringToActiveDocument(&data, OdResBuf::newRb(kRtCancel));
        }
    }
    m_point = OdGePoint3d(client[0], client[1], client[2]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_matrix(r, c) = matrix[r][c];
}

void CKrHvtDragGenTracker::setValueFinal(const OdGePoint3d& point)
{
    setValue(point);
}

void CKrHvtDragGenTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (m_lastResult != 5100 || !context.view)
        return;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m_matrix(r, c)))
                return;
    const QSize size = painter.device() ? QSize(painter.device()->width(), painter.device()->height()) : QSize();
    odgsDrawEntities(painter, *context.view, size, m_ids, m_matrix);
}
