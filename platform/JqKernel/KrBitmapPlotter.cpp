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
    if (layout->isModelLayout())
    {
        m_activeView = addBlockView(m_device.get(), layout->getBlockTableRecordId(), layout->activeViewportId());
        return m_activeView != nullptr;
    }
    const OdArray<OdDbObjectId> viewports = layout->getViewportArray();
    OdDbStub* overallId = viewports.isEmpty() ? nullptr : static_cast<OdDbStub*>(viewports[0]);
    m_overallView = addBlockView(m_device.get(), layout->getBlockTableRecordId(), overallId);
    OdDbDatabase* database = layout->database();
    for (unsigned i = 1; database && i < viewports.size(); ++i)
        addBlockView(m_device.get(), database->getModelSpaceId(), viewports[i]);
    return m_overallView != nullptr;
}

void CKrBuiltInBitmapPlotter::DestroyLayout()
{
    m_device->eraseAllViews();
    m_activeView = nullptr;
    m_overallView = nullptr;
}

void CKrBuiltInBitmapPlotter::Update(double width, double height, bool /*partial*/)
{
    if (!m_painter)
        return;
    OverrideScreenRect(OdGePoint2d(0.0, height), OdGePoint2d(width, 0.0));
    m_device->update();
    m_image = m_device->image();
}
