/*
 * Both previews split the work the same way: setValue turns the cursor's point into geometry and
 * decides whether it can be shown, and DrawTracker later paints that stored state. Nothing is
 * painted until setValue has accepted a point.
 */
#include "KrExtDragPreviews.h"
#include "OdGsEntityDraw.h"
#include "OdGsView.h"
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace KrExt {

namespace {
QSize paintedSize(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? QSize(device->width(), device->height()) : QSize();
}
} // namespace

CirclePreview::CirclePreview(OdDbDatabase* database, const OdGePoint3d& center, bool diameter)
    : m_database(database), m_circle(OdRxObjectImpl<OdDbCircle>::createObject()), m_diameter(diameter)
{
    if (database)
        m_circle->setDatabaseDefaults(database);
    m_circle->setCenter(center);
}

void CirclePreview::setValue(const OdGePoint3d& point)
{
    const double distance = point.distanceTo(m_circle->center());
    const double radius = m_diameter ? distance / 2.0 : distance;
    // A cursor on the centre gives 0 and hides the circle, while m_circle keeps its last usable
    // radius.
    m_shown = std::isfinite(radius) && radius > 0.0;
    if (m_shown)
        m_circle->setRadius(radius);
}

void CirclePreview::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (!m_shown || !context.view)
        return;
    // The identity matrix suffices because the circle already holds its real centre and radius.
    odgsDrawDrawables(painter, *context.view, paintedSize(painter), m_database, {m_circle.get()}, OdGeMatrix3d());
}

void DisplacementPreview::setValue(const OdGePoint3d& point)
{
    // Base (1,1,0) and cursor (4,5,0) give the offset (3,4,0).
    m_offset = point - m_base;
    m_shown = odgeIsFinite(point);
}

void DisplacementPreview::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (!m_shown || !context.view || m_ids.empty())
        return;
    odgsDrawEntities(painter, *context.view, paintedSize(painter), m_ids, OdGeMatrix3d::translation(m_offset));
}

} // namespace KrExt
