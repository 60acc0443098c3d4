/*
 * Paints chosen entities or loose drawables over a view's picture through one further transform.
 * Both functions take matrix and palette from the view, then a walker draws through a cache that
 * lives for the one call into a painter sink. The painter's state is saved around this and given
 * back.
 */
#include "OdGsEntityDraw.h"
#include "OdGi.h"
#include "OdGsModule.h"
#include "OdGsPainter.h"
#include "OdGsView.h"
#include "OdGsCache.h"
#include "OdGsWalker.h"
#include <QPainter>
#include <algorithm>

namespace {
// The device pixels that one drawing unit in x and in y spans.
OdGePoint2d pixelsPerUnit(const OdGeMatrix3d& worldToDevice)
{
    // A rotation leaves the lengths of the unit vectors alone, so at 4 pixels a unit a view turned
    // by 30 degrees still gives (4, 4).
    return OdGePoint2d((worldToDevice * OdGeVector3d(1.0, 0.0, 0.0)).length(),
                       (worldToDevice * OdGeVector3d(0.0, 1.0, 0.0)).length());
}
} // namespace

void odgsDrawEntities(QPainter& painter, const OdGsView& view, const QSize& size,
                      const std::vector<OdDbObjectId>& ids, const OdGeMatrix3d& model)
{
    if (ids.empty() || size.isEmpty())
        return;
    OdGsWalkSettings settings;
    // The first id decides the drawing; null ids and ids of another database are dropped below.
    settings.database = ids.front().database();
    if (!settings.database)
        return;
    settings.worldToDevice = view.worldToDeviceMatrix() * model;
    settings.deviceMax = OdGePoint2d(std::max(size.width(), 1), std::max(size.height(), 1));
    int colours = 0;
    settings.palette = view.device() ? view.device()->getLogicalPalette(colours) : nullptr;
    // With fewer than 256 entries a colour index could fall outside the palette; colours stays 0
    // when the view has no device.
    if (!settings.palette || colours < 256)
        settings.palette = odcmAcadPalette(ODRGB(0, 0, 0));
    std::vector<OdDbStub*> stubs;
    for (const OdDbObjectId& id : ids)
        if (!id.isNull() && id.database() == settings.database)
            stubs.push_back(id);
    // The inner block ends the sink first: its destructor restores clips left open, which must
    // happen before the outer restore() pops the state saved here.
    painter.save();
    {
        OdGsCacheModel cache;
        cache.setDragging(true, pixelsPerUnit(settings.worldToDevice));
        OdGsPainterSink sink(painter, QRectF(0, 0, settings.deviceMax.x, settings.deviceMax.y));
        OdGsWalker walker(cache, settings);
        walker.walkEntities(stubs, sink);
        sink.flush();
    }
    painter.restore();
}

void odgsDrawDrawables(QPainter& painter, const OdGsView& view, const QSize& size, OdDbDatabase* database,
                       const std::vector<const OdGiDrawable*>& drawables, const OdGeMatrix3d& model)
{
    if (drawables.empty() || size.isEmpty() || !database)
        return;
    OdGsWalkSettings settings;
    settings.database = database;
    settings.worldToDevice = view.worldToDeviceMatrix() * model;
    settings.deviceMax = OdGePoint2d(std::max(size.width(), 1), std::max(size.height(), 1));
    int colours = 0;
    settings.palette = view.device() ? view.device()->getLogicalPalette(colours) : nullptr;
    if (!settings.palette || colours < 256)
        settings.palette = odcmAcadPalette(ODRGB(0, 0, 0));
    painter.save();
    {
        OdGsCacheModel cache;
        cache.setDragging(true, pixelsPerUnit(settings.worldToDevice));
        OdGsPainterSink sink(painter, QRectF(0, 0, settings.deviceMax.x, settings.deviceMax.y));
        OdGsWalker walker(cache, settings);
        // One cache and one sink serve the whole list, so the drawables are handed over in list
        // order.
        for (const OdGiDrawable* drawable : drawables)
            walker.walkDrawable(drawable, sink);
        sink.flush();
    }
    painter.restore();
}
