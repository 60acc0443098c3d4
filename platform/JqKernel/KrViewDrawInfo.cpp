#include "KrViewDrawInfo.h"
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
    m_viewSize = OdGePoint2d(std::max(std::fabs(max.x - min.x), tiny), std::max(std::fabs(max.y - min.y), tiny));
}

void CKrViewDrawInfo::InitializePalette(const ODCOLORREF* palette)
{
    if (palette)
        m_palette.assign(palette, palette + 256);
}

ODCOLORREF CKrViewDrawInfo::PaletteColor(int index) const
{
    return index >= 0 && index < int(m_palette.size()) ? m_palette[size_t(index)] : m_palette[7];
}

QColor CKrViewDrawInfo::GetBackgroundColor() const
{
    const ODCOLORREF c = PaletteColor(0);
    return QColor(ODGETRED(c), ODGETGREEN(c), ODGETBLUE(c));
}

QTransform CKrViewDrawInfo::WorldToDevice() const
{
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
        m_painter->setRenderHint(QPainter::Antialiasing, true);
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
    m_recorder.clear();
    m_recorder.draw(drawable);
    for (const OdGiRecordedPrimitive& p : m_recorder.primitives()) {
        const QColor color = ColorOf(p.traits);
        m_painter->setPen(QPen(color, 0));
        switch (p.kind) {
        case OdGiRecordedPrimitive::kCircle: {
            const QPointF c = m_toDevice.map(QPointF(p.points[0].x, p.points[0].y));
            const QPointF rx = m_toDevice.map(QPointF(p.points[0].x + p.radius, p.points[0].y)) - m_toDevice.map(QPointF(p.points[0].x, p.points[0].y));
            const QPointF ry = m_toDevice.map(QPointF(p.points[0].x, p.points[0].y + p.radius)) - m_toDevice.map(QPointF(p.points[0].x, p.points[0].y));
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawEllipse(c, std::hypot(rx.x(), rx.y()), std::hypot(ry.x(), ry.y()));
            break;
        }
        case OdGiRecordedPrimitive::kPolyline:
        case OdGiRecordedPrimitive::kPolygon: {
            QPolygonF polygon;
            for (const OdGePoint3d& pt : p.points)
                polygon << m_toDevice.map(QPointF(pt.x, pt.y));
            if (p.kind == OdGiRecordedPrimitive::kPolygon) {
                m_painter->setBrush(color);
                m_painter->drawPolygon(polygon);
            } else {
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawPolyline(polygon);
            }
            break;
        }
        default: break;
        }
    }
}

void CKrGsMetafileContext::DrawObject(CKrGDIContext& context, const OdGiDrawable* drawable)
{
    context.Draw(drawable);
}
