#include "KrBitmapPlotter.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdError.h"
#include "OdGsDevices.h"
#include <algorithm>
#include <cmath>

namespace {
// A new view of the device showing the block (a drawable of the database).
OdGsView* addBlockView(OdGsDevice* device, const OdDbObjectId& blockId, OdDbStub* viewportId)
{
    const OdDbObjectPtr block = KrOpenForReadOrNull(blockId);
    auto* drawable = dynamic_cast<OdGiDrawable*>(block.get());
    if (!drawable)
        return nullptr;
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    // The database keeps the block alive as long as the view can draw it.
    view->add(drawable, nullptr);
    view->setViewportObjectId(viewportId);
    return view.get();
}
} // namespace

CKrBuiltInBitmapPlotter::CKrBuiltInBitmapPlotter() : m_device(OdGsBitmapDevice::createObject())
{
    m_device->setLogicalPalette(odcmAcadPalette(ODRGB(255, 255, 255)), 256);
    m_device->setBackgroundColor(ODRGB(255, 255, 255));
    m_device->setSheetShadow(false);
}

CKrBuiltInBitmapPlotter::~CKrBuiltInBitmapPlotter() { DestroyLayout(); }

OdGsDevice* CKrBuiltInBitmapPlotter::device() const { return m_device.get(); }

void CKrBuiltInBitmapPlotter::OverrideScreenRect(const OdGePoint2d& first, const OdGePoint2d& second)
{
    const int xMin = int(std::lround(std::min(first.x, second.x)));
    const int xMax = int(std::lround(std::max(first.x, second.x)));
    const int yMin = int(std::lround(std::min(first.y, second.y)));
    const int yMax = int(std::lround(std::max(first.y, second.y)));
    m_device->onSize(OdGsDCRect(xMin, xMax, yMin, yMax));
}

bool CKrBuiltInBitmapPlotter::InitializeLayout(const OdDbObjectId& layoutId)
{
    DestroyLayout();
    const OdDbObjectPtr object = KrOpenForReadOrNull(layoutId);
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    if (!layout)
        return false;
    // The layout as the drawing view shows it: one view of the layout's
    // block (a sheet draws model space through its viewports itself),
    // fitted to the device at the layout's extents (a sheet whole, with
    // what is drawn beside it).
    OdGsView* shown = nullptr;
    if (layout->isModelLayout()) {
        shown = m_activeView =
            addBlockView(m_device.get(), layout->getBlockTableRecordId(), layout->activeViewportId());
    } else {
        const OdArray<OdDbObjectId> viewports = layout->getViewportArray();
        OdDbStub* overallId = viewports.isEmpty() ? nullptr : static_cast<OdDbStub*>(viewports[0]);
        shown = m_overallView = addBlockView(m_device.get(), layout->getBlockTableRecordId(), overallId);
        // A view of model space for each further viewport, hidden: the
        // sheet's view draws them already. A caller that pictures one
        // viewport alone shows its view.
        OdDbDatabase* database = layout->database();
        for (unsigned i = 1; database && i < viewports.size(); ++i)
            if (OdGsView* view = addBlockView(m_device.get(), database->getModelSpaceId(), viewports[i]))
                view->hide();
    }
    if (auto* view = dynamic_cast<OdGsViewImpl*>(shown))
        view->zoomToExtents();
    return shown != nullptr;
}

void CKrBuiltInBitmapPlotter::DestroyLayout()
{
    m_device->eraseAllViews();
    m_activeView = nullptr;
    m_overallView = nullptr;
}

bool CKrBuiltInBitmapPlotter::ShowSheet(const OdDbObjectId& layoutId)
{
    const OdDbObjectPtr object = KrOpenForReadOrNull(layoutId);
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    auto* view = dynamic_cast<OdGsViewImpl*>(m_overallView);
    if (!layout || layout->isModelLayout() || !view)
        return false;
    const OdGePoint2d lo = layout->getLimMin(), hi = layout->getLimMax();
    if (!(hi.x > lo.x) || !(hi.y > lo.y) || !std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y))
        return false;
    return view->zoomExtents(OdGePoint3d(lo.x, lo.y, 0.0), OdGePoint3d(hi.x, hi.y, 0.0), 0.0);
}

void CKrBuiltInBitmapPlotter::Paint(QPainter& painter, double width, double height)
{
    OverrideScreenRect(OdGePoint2d(0.0, height), OdGePoint2d(width, 0.0));
    m_device->paint(painter);
}

void CKrBuiltInBitmapPlotter::Update(double width, double height, bool /*partial*/)
{
    if (!m_painter)
        return;
    OverrideScreenRect(OdGePoint2d(0.0, height), OdGePoint2d(width, 0.0));
    m_device->update();
    m_image = m_device->image();
}
