/*
 * Turns a target point, a direction, an up vector, a field size and viewport fractions into the
 * matrices that lead from world to eye to device pixels. Zooming and panning change only the
 * target and the field and then call onViewChanged; the matrices built here are worked out from
 * that state at each call. Eye coordinates have their origin at the target, which the zoom methods
 * rely on. The view also keeps its drawables, the highlighted paths and the hovered path, and
 * changes to these invalidate the view and its device.
 */
#include "OdGsView.h"
#include "OdGsModule.h"
#include <algorithm>
#include <cmath>

ODKIT_DEFINE_MEMBERS(OdGsView, OdRxObject, nullptr)

namespace {
// Zero, negative, infinite and NaN values all fail, so whatever passes can be used as a divisor.
bool usableSize(double v) { return std::isfinite(v) && v > 0.0; }
// Sizes stay within what doubles scale without overflow or underflow.
constexpr double kMinField = 1e-12;
constexpr double kMaxField = 1e150;
} // namespace

OdGsView::OdGsView() = default;
OdGsView::~OdGsView() = default;

void OdGsView::setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection /*projection*/)
{
    // Set before the direction, which is measured from it; a target that is not finite leaves the
    // old one in place.
    if (odgeIsFinite(target))
        m_target = target;
    OdGeVector3d direction = odgeIsFinite(position) ? position - m_target : OdGeVector3d();
    const double distance = direction.length();
    // A position on the target, or one that is not finite, gives no direction, so the view looks
    // along the Z axis from distance 1.
    if (!(distance > 0.0) || !std::isfinite(distance)) {
        direction = OdGeVector3d::kZAxis;
        m_distance = 1.0;
    } else {
        direction = direction / distance;
        m_distance = distance;
    }
    m_direction = direction;
    // The up vector made perpendicular to the direction.
    OdGeVector3d up = odgeIsFinite(upVector) ? upVector : OdGeVector3d::kYAxis;
    // Takes away the part of the up vector that lies along the direction: with direction (0,0,1),
    // an up of (0,1,1) becomes (0,1,0).
    up = up - m_direction * up.dotProduct(m_direction);
    if (up.length() < 1e-9) {
        // The up vector was parallel to the direction, so the Y axis is tried in its place. That
        // fails too when the direction is the Y axis itself, and then an axis derived from the
        // direction alone is used.
        up = OdGeVector3d::kYAxis - m_direction * m_direction.y;
        if (up.length() < 1e-9)
            up = odgeArbitraryXAxis(m_direction).crossProduct(m_direction) * -1.0;
    }
    m_up = up.normal();
    // Width and height are judged separately: a bad one keeps its current value while the other is
    // still taken.
    setField(usableSize(fieldWidth) ? fieldWidth : m_fieldWidth, usableSize(fieldHeight) ? fieldHeight : m_fieldHeight);
    onViewChanged();
}

void OdGsView::setField(double width, double height)
{
    // Repeated zooming ends at these limits: a field of 1 zoomed by 1e20 would be 1e-20 and is
    // held at 1e-12.
    m_fieldWidth = std::min(std::max(width, kMinField), kMaxField);
    m_fieldHeight = std::min(std::max(height, kMinField), kMaxField);
}

void OdGsView::setLensLength(double length)
{
    if (usableSize(length))
        m_lensLength = length;
}

void OdGsView::setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight)
{
    auto clamp = [](double v) { return std::isfinite(v) ? std::min(std::max(v, 0.0), 1.0) : 0.0; };
    // Sorting the corners first lets the caller give any two opposite ones; the parts outside 0 to
    // 1 are then cut off.
    m_viewportMin = OdGePoint2d(clamp(std::min(lowerLeft.x, upperRight.x)), clamp(std::min(lowerLeft.y, upperRight.y)));
    m_viewportMax = OdGePoint2d(clamp(std::max(lowerLeft.x, upperRight.x)), clamp(std::max(lowerLeft.y, upperRight.y)));
    onViewChanged();
}

void OdGsView::getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const
{
    lowerLeft = m_viewportMin;
    upperRight = m_viewportMax;
}

void OdGsView::setDeviceSize(int width, int height)
{
    // At least one pixel each way, so that the fallback rectangle of deviceRect is never empty.
    m_deviceWidth = std::max(width, 1);
    m_deviceHeight = std::max(height, 1);
    onViewChanged();
}

OdGsDCRect OdGsView::deviceRect() const
{
    if (m_device && !m_device->getSize().isNull())
        return m_device->getSize();
    return OdGsDCRect(0, m_deviceWidth, 0, m_deviceHeight);
}

void OdGsView::setViewport(const OdGsDCRect& screenRect)
{
    const OdGsDCRect device = deviceRect();
    // The lower bound of 1 avoids a division by zero. On a device 200 rows high starting at row 0,
    // rows 0 to 50 become the fractions 0.75 to 1.
    const double w = std::max(device.width(), 1), h = std::max(device.height(), 1);
    // Pixel rows run downwards, the viewport's fractions upwards.
    setViewport(OdGePoint2d((screenRect.m_min.x - device.m_min.x) / w, 1.0 - (screenRect.m_max.y - device.m_min.y) / h),
                OdGePoint2d((screenRect.m_max.x - device.m_min.x) / w, 1.0 - (screenRect.m_min.y - device.m_min.y) / h));
}

void OdGsView::getViewport(OdGsDCRect& screenRect) const
{
    const OdGsDCRect device = deviceRect();
    const double w = device.width(), h = device.height();
    // Edges are rounded, not sizes, so two viewports that share a fraction also share the pixel
    // edge, with no gap or overlap.
    screenRect = OdGsDCRect(device.m_min.x + int(std::lround(m_viewportMin.x * w)),
                            device.m_min.x + int(std::lround(m_viewportMax.x * w)),
                            device.m_min.y + int(std::lround((1.0 - m_viewportMax.y) * h)),
                            device.m_min.y + int(std::lround((1.0 - m_viewportMin.y) * h)));
}

void OdGsView::visibleField(double& width, double& height) const
{
    const OdGsDCRect device = deviceRect();
    // The small lower bounds keep the aspect finite and above zero when the viewport has no area.
    const double pw = std::max((m_viewportMax.x - m_viewportMin.x) * device.width(), 1e-9);
    const double ph = std::max((m_viewportMax.y - m_viewportMin.y) * device.height(), 1e-9);
    const double aspect = pw / ph;
    width = m_fieldWidth;
    height = m_fieldHeight;
    // The field is only ever enlarged, in one direction, so all of it stays visible: a 10 x 10
    // field in a 200 x 100 viewport has aspect 2 and is shown as 20 x 10.
    if (width / height > aspect)
        height = width / aspect;
    else
        width = height * aspect;
}

double OdGsView::visibleFieldWidth() const
{
    double w, h;
    visibleField(w, h);
    return w;
}

double OdGsView::visibleFieldHeight() const
{
    double w, h;
    visibleField(w, h);
    return h;
}

OdGeMatrix3d OdGsView::viewingMatrix() const
{
    // Up times direction gives a right-handed set of axes: Y up and Z towards the viewer give X to
    // the right.
    const OdGeVector3d x = m_up.crossProduct(m_direction).normal();
    OdGeMatrix3d eyeToWorld;
    eyeToWorld.setCoordSystem(m_target, x, m_up, m_direction);
    // The axes are orthonormal: the rotation's inverse is its transpose.
    OdGeMatrix3d worldToEye;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            worldToEye.entry[r][c] = eyeToWorld.entry[c][r];
    // The target is rotated and then negated as the translation, which brings it to the eye
    // origin.
    const OdGeVector3d t = OdGeVector3d(m_target.x, m_target.y, m_target.z).transformBy(worldToEye);
    worldToEye.entry[0][3] = -t.x;
    worldToEye.entry[1][3] = -t.y;
    worldToEye.entry[2][3] = -t.z;
    return worldToEye;
}

OdGeMatrix3d OdGsView::projectionMatrix() const
{
    double w, h;
    visibleField(w, h);
    // The visible field is scaled to -1 to 1 in x and y while z keeps its units. With a visible
    // width of 20, an eye x of 10 becomes 1.
    return OdGeMatrix3d::scaling(OdGeScale3d(2.0 / w, 2.0 / h, 1.0));
}

OdGeMatrix3d OdGsView::screenMatrix() const
{
    OdGsDCRect rect;
    getViewport(rect);
    const double w = rect.width(), h = rect.height();
    OdGeMatrix3d m;
    // Maps -1 to 1 onto the viewport's pixels, with y negated because rows run downwards. For 200
    // x 100 pixels at the origin, (1, 1) lands on (200, 0).
    m.entry[0][0] = w / 2.0;
    m.entry[0][3] = rect.m_min.x + w / 2.0;
    m.entry[1][1] = -h / 2.0;
    m.entry[1][3] = rect.m_min.y + h / 2.0;
    return m;
}

OdGeMatrix3d OdGsView::worldToDeviceMatrix() const
{
    // Applied from right to left: world to eye, eye to the -1 to 1 square, square to pixels.
    return screenMatrix() * projectionMatrix() * viewingMatrix();
}

OdGePoint2d OdGsView::worldToDevice(const OdGePoint3d& point) const
{
    const OdGePoint3d p = worldToDeviceMatrix() * point;
    return OdGePoint2d(p.x, p.y);
}

OdGePoint3d OdGsView::deviceToWorld(const OdGePoint2d& pixel) const
{
    // z = 0 in eye coordinates: the plane through the target.
    return deviceToWorldMatrix() * OdGePoint3d(pixel.x, pixel.y, 0.0);
}

double OdGsView::pixelsPerUnit() const
{
    OdGsDCRect rect;
    getViewport(rect);
    // Uses the visible width, not the stored one, which may be narrower: 200 pixels over 20
    // visible units give 10.
    return rect.width() / visibleFieldWidth();
}

void OdGsView::zoom(double factor)
{
    if (!usableSize(factor))
        return;
    // A factor above 1 magnifies by shrinking the field: a width of 10 zoomed by 2 becomes 5.
    setField(m_fieldWidth / factor, m_fieldHeight / factor);
    onViewChanged();
}

void OdGsView::zoomAt(double factor, const OdGePoint2d& devicePoint)
{
    if (!usableSize(factor) || !std::isfinite(devicePoint.x) || !std::isfinite(devicePoint.y))
        return;
    // The world point under the device point stays there.
    const OdGePoint3d before = deviceToWorld(devicePoint);
    // The zoom holds the target still, so other points slide. With the target at 0, a pixel that
    // showed x = 4 shows 2 after a zoom by 2; panning by 4 - 2 brings 4 back under it.
    zoom(factor);
    const OdGePoint3d after = deviceToWorld(devicePoint);
    pan(before - after);
}

bool OdGsView::zoomExtents(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint, double margin)
{
    if (!odgeIsFinite(minPoint) || !odgeIsFinite(maxPoint) || minPoint.x > maxPoint.x || minPoint.y > maxPoint.y ||
        minPoint.z > maxPoint.z || !std::isfinite(margin) || margin < 0.0)
        return false;
    // The box's corners in eye coordinates.
    const OdGeMatrix3d toEye = viewingMatrix();
    // Starting inverted lets the first corner set both bounds.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the side on each axis: 5 takes the maximum x, the minimum y
        // and the maximum z.
        const OdGePoint3d corner((i & 1) ? maxPoint.x : minPoint.x, (i & 2) ? maxPoint.y : minPoint.y,
                                 (i & 4) ? maxPoint.z : minPoint.z);
        const OdGePoint3d e = toEye * corner;
        lo[0] = std::min(lo[0], e.x);
        lo[1] = std::min(lo[1], e.y);
        hi[0] = std::max(hi[0], e.x);
        hi[1] = std::max(hi[1], e.y);
    }
    double w = hi[0] - lo[0], h = hi[1] - lo[1];
    if (!std::isfinite(w) || !std::isfinite(h))
        return false;
    // A flat box keeps its one size (the viewport's aspect gives the
    // other); a single point shows one unit about it.
    const double largest = std::max(w, h);
    if (!(largest > 0.0))
        w = h = 1.0;
    else {
        if (!(w > 0.0))
            w = largest * 1e-9;
        if (!(h > 0.0))
            h = largest * 1e-9;
    }
    const OdGePoint2d center((lo[0] + hi[0]) / 2.0, (lo[1] + hi[1]) / 2.0);
    // The margin is a share of the size added on each side: 0.1 makes the window 1.2 times as wide
    // and high.
    return zoomWindow(OdGePoint2d(center.x - w * (0.5 + margin), center.y - h * (0.5 + margin)),
                      OdGePoint2d(center.x + w * (0.5 + margin), center.y + h * (0.5 + margin)));
}

bool OdGsView::zoomWindow(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight)
{
    // The corners are in eye coordinates and may come in any opposite order; a window without
    // width or height is refused before anything changes.
    const double w = std::fabs(upperRight.x - lowerLeft.x), h = std::fabs(upperRight.y - lowerLeft.y);
    if (!usableSize(w) || !usableSize(h))
        return false;
    const OdGeVector3d offset((lowerLeft.x + upperRight.x) / 2.0, (lowerLeft.y + upperRight.y) / 2.0, 0.0);
    if (!odgeIsFinite(offset))
        return false;
    // Since the eye origin is the target, the window's centre, turned into world axes, is just the
    // distance the target has to move.
    const OdGeVector3d world = OdGeVector3d(offset).transformBy(eyeToWorldMatrix());
    m_target += world;
    setField(w, h);
    onViewChanged();
    return true;
}

void OdGsView::dolly(const OdGeVector3d& eyeVector)
{
    if (!odgeIsFinite(eyeVector))
        return;
    pan(OdGeVector3d(eyeVector).transformBy(eyeToWorldMatrix()));
}

void OdGsView::pan(const OdGeVector3d& worldVector)
{
    // The sum is checked before it is stored, so a vector that is not finite, or one that
    // overflows, leaves the target alone.
    const OdGePoint3d moved = m_target + worldVector;
    if (!odgeIsFinite(moved))
        return;
    m_target = moved;
    onViewChanged();
}

bool OdGsView::add(OdGiDrawable* drawable, OdGsModel* model)
{
    if (!drawable)
        return false;
    // A drawable is listed once, whatever its model: adding it again with another model returns
    // false and keeps the first model.
    for (const auto& entry : m_drawables)
        if (entry.first == drawable)
            return false;
    m_drawables.emplace_back(drawable, model);
    invalidate();
    return true;
}

bool OdGsView::erase(OdGiDrawable* drawable)
{
    const auto it = std::find_if(m_drawables.begin(), m_drawables.end(),
                                 [drawable](const auto& entry) { return entry.first == drawable; });
    if (it == m_drawables.end())
        return false;
    m_drawables.erase(it);
    invalidate();
    return true;
}

void OdGsView::eraseAll()
{
    m_drawables.clear();
    invalidate();
}

OdGiDrawable* OdGsView::drawableAt(int index) const
{
    return index >= 0 && index < numDrawables() ? m_drawables[size_t(index)].first : nullptr;
}

OdGsModel* OdGsView::modelAt(int index) const
{
    return index >= 0 && index < numDrawables() ? m_drawables[size_t(index)].second : nullptr;
}

// Reports nothing to the reactor, so a pick that runs through it returns an empty list.
void OdGsView::select(const OdGePoint2d*, int, OdGsSelectionReactor*, SelectionMode) {}

std::vector<OdGsPickedPath> OdGsView::pick(const OdGePoint2d* devicePoints, int numPoints, SelectionMode mode)
{
    struct Collect : OdGsSelectionReactor
    {
        std::vector<OdGsPickedPath> found;
        bool selected(const OdGiPathNode& node, const OdGsView&) override
        {
            OdGsPickedPath path;
            path.marker = node.selectionMarker();
            path.viewport = node.viewportId();
            // Walks from the picked node up to its root and inserts at the front, so the ids run
            // from the outermost down: C within B within A gives A, B, C.
            for (const OdGiPathNode* n = &node; n; n = n->parent())
                path.ids.insert(path.ids.begin(), n->persistentDrawableId());
            found.push_back(std::move(path));
            return true;
        }
    } collect;
    // The collector lives on this stack frame, so select has to make its calls before it returns
    // and must not keep the pointer.
    select(devicePoints, numPoints, &collect, mode);
    return std::move(collect.found);
}

void OdGsView::highlight(const OdGsPickedPath& path, bool on)
{
    // Paths are the same when their ids match; marker and viewport do not count.
    const auto same = [&path](const OdGsPickedPath& p) { return p.ids == path.ids; };
    const auto it = std::find_if(m_highlighted.begin(), m_highlighted.end(), same);
    // Only a real change reaches the invalidate below; highlighting a path twice, or clearing one
    // that is not listed, returns early.
    if (on && it == m_highlighted.end())
        m_highlighted.push_back(path);
    else if (!on && it != m_highlighted.end())
        m_highlighted.erase(it);
    else
        return;
    invalidate();
}

void OdGsView::clearHighlight()
{
    if (m_highlighted.empty())
        return;
    m_highlighted.clear();
    invalidate();
}

void OdGsView::setHover(const OdGsPickedPath& path)
{
    // Keeps mouse moves over the same path from causing a redraw; the stored marker and viewport
    // then stay as they were.
    if (path.ids == m_hover.ids)
        return;
    m_hover = path;
    invalidate();
}

void OdGsView::invalidate()
{
    // The device has a valid flag of its own, so a change in the view must clear both.
    m_valid = false;
    if (m_device)
        m_device->invalidate();
}
