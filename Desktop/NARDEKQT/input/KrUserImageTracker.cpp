#include "KrUserImageTracker.h"
#include "OdGeTol.h"
#include "OdGsView.h"
#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <utility>

// The client's view of the image (its pixels) over the QImage that holds
// them.
struct KrUserImageBuffer : KrUserImage
{
    explicit KrUserImageBuffer(QImage image) : KrUserImage{-1, -1, 0, nullptr}, surface(std::move(image))
    {
        if (surface.isNull())
            return;
        width = surface.width();
        height = surface.height();
        bytesPerLine = int(surface.bytesPerLine());
        pixels = reinterpret_cast<std::uint32_t*>(surface.bits());
    }
    QImage surface;
};

QImage* KrUserImageSurface(KrUserImage* image)
{
    return image ? &static_cast<KrUserImageBuffer*>(image)->surface : nullptr;
}

namespace {
constexpr int kKrUserImageMost = 2048;
constexpr double kKrUserImageLeast = 10.0;

bool krImageParallel(const OdGeVector3d& a, const OdGeVector3d& b)
{
    const double scale = a.length() * b.length();
    return scale > 0.0 && a.crossProduct(b).length() <= OdGeContext::gTol.equalVector() * scale;
}

QPointF krImageDevicePoint(OdGsView* view, const OdGePoint3d& world)
{
    OdGePoint3d device = world;
    device.transformBy(view->worldToDeviceMatrix());
    return QPointF(device.x, device.y);
}
} // namespace

CKrUserImageTracker::CKrUserImageTracker(CKrDocument* document) : m_document(document) {}

CKrUserImageTracker::~CKrUserImageTracker() = default;

void CKrUserImageTracker::SetImage(const OdGePoint3d& first, const OdGePoint3d& second, KrUserImageCallback callback,
                                   void* data)
{
    m_first = first;
    m_second = second;
    m_callback = callback;
    m_data = data;
    m_enabled = true;
}

bool CKrUserImageTracker::HasImage() const { return m_image && !m_image->surface.isNull(); }

void CKrUserImageTracker::Update(OdGsView* view)
{
    // The image of the previous scale goes, whether or not one is made (an
    // image of the same size is cleared and used again: the update runs
    // with every move of the pointer).
    std::unique_ptr<KrUserImageBuffer> previous = std::move(m_image);
    m_pixelWidth = m_pixelHeight = -1;
    if (!m_enabled || !view)
        return;
    // Without a usable size the client still gets an image to paint on,
    // one without pixels.
    m_image = std::make_unique<KrUserImageBuffer>(QImage());
    const OdGeMatrix3d toEye = view->viewingMatrix();
    OdGeVector3d xEdge(m_second.x - m_first.x, 0.0, 0.0);
    OdGeVector3d yEdge(0.0, m_second.y - m_first.y, 0.0);
    xEdge.transformBy(toEye);
    yEdge.transformBy(toEye);
    // Only a rectangle seen square on, unrotated, gets an image.
    if (!krImageParallel(xEdge.crossProduct(yEdge), OdGeVector3d(0, 0, 1)) ||
        !krImageParallel(xEdge, OdGeVector3d(1, 0, 0)) || !krImageParallel(yEdge, OdGeVector3d(0, 1, 0)))
        return;
    const double width = std::fabs(xEdge.x) + std::fabs(yEdge.x);
    const double height = std::fabs(xEdge.y) + std::fabs(yEdge.y);
    const OdGeMatrix3d toDevice = view->screenMatrix() * view->projectionMatrix();
    OdGeVector3d across(width, 0.0, 0.0);
    OdGeVector3d up(0.0, height, 0.0);
    across.transformBy(toDevice);
    up.transformBy(toDevice);
    const double k = std::fabs(across.x);
    const double l = std::fabs(up.y);
    if (!(k >= kKrUserImageLeast && l >= kKrUserImageLeast))
        return;
    const int pixelWidth = int(std::min(k, double(kKrUserImageMost)));
    const int pixelHeight = int(std::min(l, double(kKrUserImageMost)));
    std::unique_ptr<KrUserImageBuffer> image = std::move(previous);
    if (!image || image->surface.size() != QSize(pixelWidth, pixelHeight))
        image = std::make_unique<KrUserImageBuffer>(
            QImage(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied));
    if (image->surface.isNull())
        return;
    image->surface.fill(Qt::transparent);
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_image = std::move(image);
}

void CKrUserImageTracker::DrawTracker(QPainter& painter, OdGsView* view, const OdGeVector3d& planeYAxis)
{
    if (!m_enabled || !view || !m_image)
        return;
    // The image stands upright on screen: it fits the working plane only
    // while the plane's second axis points up the view (a plan view of the
    // world plane has both along Y; the view's line of sight is never
    // along an axis of the plane it looks at square on).
    if (!krImageParallel(planeYAxis, view->upVector())) {
        // The outline of the rectangle, clipped by the painter to the view.
        const OdGePoint3d corners[] = {m_first, OdGePoint3d(m_first.x, m_second.y, 0.0), m_second,
                                       OdGePoint3d(m_second.x, m_first.y, 0.0)};
        QVector<QLineF> lines;
        for (int i = 0; i < 4; ++i)
            lines << QLineF(krImageDevicePoint(view, corners[i]), krImageDevicePoint(view, corners[(i + 1) % 4]));
        OdGsDCRect rect;
        view->getViewport(rect);
        painter.save();
        painter.setClipRect(QRect(QPoint(rect.m_min.x, rect.m_min.y), QPoint(rect.m_max.x, rect.m_max.y)).normalized());
        painter.drawLines(lines);
        painter.restore();
        return;
    }
    if (!m_callback)
        return;
    const double first[2] = {m_first.x, m_first.y};
    const double second[2] = {m_second.x, m_second.y};
    m_callback(this, m_image.get(), {0, m_pixelHeight}, {m_pixelWidth, 0}, first, second, first, second, 0, 0, m_data);
    if (!m_image->surface.isNull())
        painter.drawImage(krImageDevicePoint(view, OdGePoint3d(m_first.x, m_second.y, 0.0)), m_image->surface);
}

void CKrUserImageTracker::Update(const CKrTrackerContext& context, CKrHitTestInfo& /*info*/)
{
    Update(context.view);
    if (m_enabled && context.widget)
        context.widget->update();
}

void CKrUserImageTracker::DrawTracker(const CKrTrackerContext& context, QPainter& painter)
{
    if (!context.view)
        return;
    OdGePoint3d origin;
    OdGeVector3d xAxis(1, 0, 0), yAxis(0, 1, 0);
    if (context.points)
        context.points->GetWorkingPlaneSystem(origin, xAxis, yAxis);
    DrawTracker(painter, context.view, yAxis);
}

void CKrUserImageTracker::DocumentToBeDestroyed(CKrDocument* document)
{
    if (document != m_document)
        return;
    m_document = nullptr;
    m_enabled = false;
    m_image.reset();
}
