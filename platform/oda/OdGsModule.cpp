/*
 * Keeps a device's views in order together with its pixel rectangle, background and palette, and
 * paints nothing. Inserting and erasing keep each view's back pointer in step with the list,
 * because a view reads its size from the device and passes invalidation up to it. Changes of
 * views, size or colours clear the valid flag, and update sets it again.
 */
#include "OdGsModule.h"
#include "OdGsModel.h"
#include <algorithm>

ODKIT_DEFINE_MEMBERS(OdGsDevice, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdGsModule, OdRxModule, nullptr)

OdGsDevice::OdGsDevice()
{
    const ODCOLORREF* palette = odcmAcadPalette(m_background);
    m_palette.assign(palette, palette + 256);
}

OdGsDevice::~OdGsDevice()
{
    // Views are held by shared pointers and may outlive the device, so their back pointers must
    // not be left dangling.
    for (const OdGsViewPtr& view : m_views)
        if (view->device() == this)
            view->setDevice(nullptr);
}

OdGsViewPtr OdGsDevice::createView()
{
    return OdRxObjectImpl<OdGsView>::createObject();
}

OdGsModelPtr OdGsDevice::createModel()
{
    return OdGsModelPtr();
}

void OdGsDevice::addView(OdGsView* view)
{
    insertView(numViews(), view);
}

void OdGsDevice::insertView(int index, OdGsView* view)
{
    if (!view)
        return;
    if (OdGsDevice* other = view->device(); other && other != this)
        other->eraseView(view);
    const auto it = std::find_if(m_views.begin(), m_views.end(), [view](const OdGsViewPtr& v) { return v.get() == view; });
    if (it != m_views.end())
        m_views.erase(it);
    // Clamped after the removal above, which may have shortened the list: with three views, moving
    // the first to index 3 gives 2, the new end.
    index = std::min(std::max(index, 0), numViews());
    m_views.insert(m_views.begin() + index, OdGsViewPtr(view));
    view->setDevice(this);
    invalidate();
}

bool OdGsDevice::eraseView(OdGsView* view)
{
    const auto it = std::find_if(m_views.begin(), m_views.end(), [view](const OdGsViewPtr& v) { return v.get() == view; });
    if (it == m_views.end())
        return false;
    // This reference keeps the view alive between its removal from the list and the setDevice
    // call.
    const OdGsViewPtr held = *it;
    m_views.erase(it);
    held->setDevice(nullptr);
    invalidate();
    return true;
}

void OdGsDevice::eraseAllViews()
{
    for (const OdGsViewPtr& view : m_views)
        view->setDevice(nullptr);
    m_views.clear();
    invalidate();
}

OdGsView* OdGsDevice::viewAt(int index) const
{
    return index >= 0 && index < numViews() ? m_views[size_t(index)].get() : nullptr;
}

void OdGsDevice::onSize(const OdGsDCRect& outputRect)
{
    OdGsDCRect rect = outputRect;
    if (rect.m_max.x < rect.m_min.x)
        std::swap(rect.m_max.x, rect.m_min.x);
    if (rect.m_max.y < rect.m_min.y)
        std::swap(rect.m_max.y, rect.m_min.y);
    if (rect == m_size)
        return;
    m_size = rect;
    invalidate();
    // The device's invalidate clears only its own flag, so the views are marked here.
    for (const OdGsViewPtr& view : m_views)
        view->setValid(false);
}

bool OdGsDevice::setBackgroundColor(ODCOLORREF color)
{
    // Only the low 24 bits are kept: 0xFF102030 becomes 0x102030.
    m_background = color & 0xFFFFFF;
    if (!m_palette.empty())
        m_palette[0] = m_background;
    invalidate();
    return true;
}

void OdGsDevice::setLogicalPalette(const ODCOLORREF* palette, int numColors)
{
    if (!palette || numColors <= 0)
        return;
    numColors = std::min(numColors, 256);
    std::copy(palette, palette + numColors, m_palette.begin());
    // The copy has overwritten entry 0, which must stay the background.
    m_palette[0] = m_background;
    invalidate();
}

const ODCOLORREF* OdGsDevice::getLogicalPalette(int& numColors) const
{
    numColors = int(m_palette.size());
    return m_palette.data();
}

void OdGsDevice::update(OdGsDCRect*)
{
    // No surface to paint: the views are as up to date as they can be.
    for (const OdGsViewPtr& view : m_views)
        view->setValid(true);
    m_valid = true;
}

void OdGsDevice::invalidate()
{
    m_valid = false;
}
