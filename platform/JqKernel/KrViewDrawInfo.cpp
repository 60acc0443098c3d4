/*
 * Describes how a drawing maps to a picture and draws objects through a QPainter. BeginUpdate
 * copies the draw information and works out the world-to-device transform; Draw then sends the
 * object through the kit's walker into a painter sink, with a new cache model for each call. Draw
 * does nothing outside BeginUpdate and EndUpdate, and changes made to the caller's draw
 * information after BeginUpdate do not reach it.
 */
#include "KrViewDrawInfo.h"
#include "OdGsPainter.h"
#include "OdGsWalker.h"
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

CKrViewDrawInfo::CKrViewDrawInfo()
{
    InitializePalette(odcmAcadPalette(ODRGB(0, 0, 0)));
}

void CKrViewDrawInfo::InitializeViewByExtents(const OdGePoint3d& min, const OdGePoint3d& max)
{
    m_center = OdGePoint3d((min.x + max.x) / 2.0, (min.y + max.y) / 2.0, (min.z + max.z) / 2.0);
    const double tiny = 1e-9;
    // The corners may come in either order, and a flat box still gets a positive size: x from 10
    // to 4 gives 6, x from 5 to 5 gives 1e-9.
    m_viewSize = OdGePoint2d(std::max(std::fabs(max.x - min.x), tiny), std::max(std::fabs(max.y - min.y), tiny));
}

void CKrViewDrawInfo::InitializePalette(const ODCOLORREF* palette)
{
    if (palette)
        m_palette.assign(palette, palette + 256);
}

ODCOLORREF CKrViewDrawInfo::PaletteColor(int index) const
{
    // An index outside the table, such as -1 or 256, falls back to entry 7.
    return index >= 0 && index < int(m_palette.size()) ? m_palette[size_t(index)] : m_palette[7];
}

QColor CKrViewDrawInfo::GetBackgroundColor() const
{
    const ODCOLORREF c = PaletteColor(0);
    return QColor(ODGETRED(c), ODGETGREEN(c), ODGETBLUE(c));
}

QTransform CKrViewDrawInfo::WorldToDevice() const
{
    // Qt applies the left factor first, so the centre moves to the origin before the device
    // transform acts: with centre (100, 50), the point (110, 50) enters it as (10, 0).
    return QTransform::fromTranslate(-m_center.x, -m_center.y) * m_device;
}

CKrGDIContext::CKrGDIContext(QPainter* painter) : m_painter(painter) {}

CKrGDIContext::~CKrGDIContext() = default;

void CKrGDIContext::BeginUpdate(const CKrViewDrawInfo& info)
{
    m_info = info;
    m_toDevice = info.WorldToDevice();
    // Pixels per drawing unit along x and y of the device transform.
    const QPointF unitX = m_toDevice.map(QPointF(1, 0)) - m_toDevice.map(QPointF(0, 0));
    const QPointF unitY = m_toDevice.map(QPointF(0, 1)) - m_toDevice.map(QPointF(0, 0));
    m_recorder.setPixelArea(OdGePoint2d(unitX.x(), unitY.y()));
    m_recorder.traits().setTrueColor(OdCmEntityColor::byACI(7));
    m_updating = true;
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, false); // as the kit's devices paint
}

void CKrGDIContext::EndUpdate()
{
    m_updating = false;
}

QColor CKrGDIContext::ColorOf(const OdGiRecordedTraits& traits) const
{
    QColor color;
    if (traits.color.isByColor()) {
        color = QColor(traits.color.red(), traits.color.green(), traits.color.blue());
    } else {
        const ODCOLORREF c = m_info.PaletteColor(traits.color.isByACI() ? traits.color.colorIndex() : 7);
        color = QColor(ODGETRED(c), ODGETGREEN(c), ODGETBLUE(c));
    }
    if (traits.transparency.method() == OdCmTransparency::kByAlpha)
        color.setAlpha(traits.transparency.alpha());
    return color;
}

void CKrGDIContext::Draw(const OdGiDrawable* drawable)
{
    if (!m_updating || !m_painter || !drawable)
        return;
    // The kit's graphics draw it: recorded into a cache of this draw, its
    // properties resolved, painted through the device transform.
    OdGsCacheModel model;
    OdGsWalkSettings settings;
    settings.database = m_info.GetDatabase();
    OdGeMatrix3d toDevice;
    // QTransform multiplies row vectors while this matrix takes column vectors, so the
    // off-diagonal terms change places: m21, the share of y in device x, goes to row 0, column 1.
    toDevice(0, 0) = m_toDevice.m11();
    toDevice(0, 1) = m_toDevice.m21();
    toDevice(0, 3) = m_toDevice.dx();
    toDevice(1, 0) = m_toDevice.m12();
    toDevice(1, 1) = m_toDevice.m22();
    toDevice(1, 3) = m_toDevice.dy();
    settings.worldToDevice = toDevice;
    const QSize size = m_info.GetOutputSize();
    settings.deviceMax = OdGePoint2d(std::max(size.width(), 1), std::max(size.height(), 1));
    std::vector<ODCOLORREF> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = m_info.PaletteColor(i);
    // The settings get a bare pointer, so the local palette has to outlive the walk.
    settings.palette = palette.data();
    OdGsPainterSink sink(*m_painter, QRectF(0, 0, settings.deviceMax.x, settings.deviceMax.y));
    OdGsWalker walker(model, settings);
    walker.walkDrawable(drawable, sink);
}

void CKrGsMetafileContext::DrawObject(CKrGDIContext& context, const OdGiDrawable* drawable)
{
    context.Draw(drawable);
}
