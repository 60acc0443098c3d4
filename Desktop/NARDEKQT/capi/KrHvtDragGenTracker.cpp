#include "KrHvtDragGenTracker.h"
#include <typeinfo>
#include "KrCommandExpression.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdGsEntityDraw.h"
#include "OdGsView.h"
#include "OdDbDxfTypes.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdError.h"
#include "OdResBuf.h"
#include "OdStreamBuf.h"
#include <QPainter>
#include <QPaintDevice>
#include <cmath>

namespace krHvtDragGenTracker {
// A copy of the object outside the drawing (its fields filed out and in);
// null for a class that makes no objects.
OdDbObjectPtr copyOf(const OdDbObject* object)
{
    // A class of its own makes the copy; the kit's entities are made by
    // their DXF type.
    OdRxClass* cls = object->isA();
    OdDbObjectPtr copy;
    if (cls && cls->constructor()) {
        const OdRxObjectPtr made = cls->create();
        copy = OdDbObject::cast(made.get());
    } else if (const auto* entity = dynamic_cast<const OdDbEntity*>(object)) {
        copy = oddbNewEntityOfDxfType(entity->dxfName());
        // One DXF type may hold several kinds (a dimension's kind follows
        // its fields): the base class must match now, the kind once the
        // fields are read.
        if (!copy.isNull() && typeid(*copy.get()) != typeid(*object))
            copy.release();
    }
    if (copy.isNull())
        return copy;
    const OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    {
        OdDbStreamFiler out(stream.get(), object->database(), OdDbDwgFiler::kCopyFiler);
        object->dwgOutFields(&out);
    }
    stream->seek(0, OdDb::kSeekFromStart);
    OdDbStreamFiler in(stream.get(), object->database(), OdDbDwgFiler::kCopyFiler);
    if (copy->dwgInFields(&in) != eOk || copy->isA() != cls)
        return OdDbObjectPtr();
    return copy;
}
} // namespace krHvtDragGenTracker

CKrHvtDragGenTracker::CKrHvtDragGenTracker(const CKrSelectionSet* set, KrDragGenCallback callback)
    : m_callback(callback)
{
    for (int i = 0; set && i < set->GetCount(); ++i) {
        const OdDbObjectId id = set->GetAt(i);
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || object.isNull())
            continue;
        try {
            OdDbObjectPtr copy = krHvtDragGenTracker::copyOf(object.get());
            if (!copy.isNull()) {
                m_copies.push_back(copy);
                m_database = id.database();
            }
        } catch (const OdError&) {
            // A member that cannot be copied is not previewed.
        }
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
    std::vector<const OdGiDrawable*> drawables;
    for (const OdDbObjectPtr& copy : m_copies)
        if (const auto* entity = OdDbEntity::cast(copy.get()))
            drawables.push_back(entity);
    odgsDrawDrawables(painter, *context.view, size, m_database, drawables, m_matrix);
}
