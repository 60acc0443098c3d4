/*
 * Works out a page from plot settings and renders it at a requested scale on a worker thread. A
 * plot info passes the validator first; ComputeCompatiblePaper then stores the page size in pixels
 * and the first layout's picture in the plotter, and GetImage and RequestRender both paint from
 * these two. The registered dialog and the screen parameters are process-wide, shared by the
 * engines and plotters.
 */
#include "KrPreviewEngine.h"
#include "KrBitmapPlotter.h"
#include "OdDbDictionary.h"
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>
#include <atomic>
#include <cmath>

namespace {
CKrPreviewDialog* g_krPreviewDialog = nullptr;

struct KrPreviewScreen
{
    // True makes GetScreenParameters answer the stored numbers without asking the primary screen.
    // The defaults below also serve when there is no GUI application or no screen.
    bool set = false;
    unsigned dpiX = 96, dpiY = 96, width = 1920, height = 1080;
};
KrPreviewScreen& krPreviewScreen()
{
    static KrPreviewScreen screen;
    return screen;
}

// The longer side of the layout's picture.
constexpr int kKrPreviewPictureSide = 2048;

// The layout as the kit's bitmap device draws it, fitted into a picture of
// the page's proportions; null when the layout cannot be drawn.
QImage krDrawLayout(const OdDbObjectId& layoutId, QSize page)
{
    if (layoutId.isNull() || page.isEmpty())
        return QImage();
    const OdDbObjectPtr object = layoutId.openObject();
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    if (!layout)
        return QImage();
    // Fits the page into the 2048 square, then bounds it by the page itself so that a small page
    // is not enlarged: 4096 by 3000 gives 2048 by 1500, while 800 by 600 stays as it is.
    const QSize size = page.scaled(kKrPreviewPictureSide, kKrPreviewPictureSide, Qt::KeepAspectRatio)
                           .boundedTo(page.expandedTo(QSize(1, 1)));
    CKrBuiltInBitmapPlotter plotter;
    plotter.OverrideScreenRect(OdGePoint2d(0.0, size.height()), OdGePoint2d(size.width(), 0.0));
    plotter.CreatePainter();
    QImage picture;
    if (plotter.InitializeLayout(layoutId)) {
        plotter.Update(double(size.width()), double(size.height()), false);
        picture = plotter.GetImage();
    }
    // The teardown runs after a failed InitializeLayout too; the picture is then still null. It
    // has to come after GetImage, which reads from the plotter.
    plotter.DestroyPainter();
    plotter.DestroyLayout();
    return picture;
}
} // namespace

bool CKrPlPlotInfoValidator::validate(CKrPlPlotInfo& info) const
{
    // Cleared first, so an info that passed earlier does not stay validated when this check fails.
    info.m_validated = false;
    if (info.m_overrides.empty() || !info.m_overrides.front())
        return false;
    double width = 0.0, height = 0.0;
    info.m_overrides.front()->getPlotPaperSize(width, height);
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    info.m_validated = true;
    return true;
}

bool CKrPreviewPlotter::ComputeCompatiblePaper(const CKrPlPlotInfo& info, QRectF& paper, double& dpiX, double& dpiY)
{
    if (!info.isValidated())
        return false;
    const OdDbPlotSettings& settings = *info.overrides().front();
    double width = 0.0, height = 0.0;
    settings.getPlotPaperSize(width, height);
    if (settings.plotRotation() == OdDbPlotSettings::k90degrees ||
        settings.plotRotation() == OdDbPlotSettings::k270degrees)
        std::swap(width, height);
    m_dpi = double(settings.shadePlotCustomDpi());
    dpiX = dpiY = m_dpi;
    // The paper size is in millimetres, 25.4 to the inch: 297 by 210 at 300 dpi gives 3508 by 2480
    // pixels. The swap for rotation has to come first, so that the pixels and the paper rectangle
    // are turned alike.
    const QSize pagePixels(int(std::lround(width / 25.4 * m_dpi)), int(std::lround(height / 25.4 * m_dpi)));
    m_pagePixels = pagePixels;
    switch (settings.plotPaperUnits()) {
    case OdDbPlotSettings::kInches: paper = QRectF(0.0, 0.0, width / 25.4, height / 25.4); break;
    case OdDbPlotSettings::kPixels: paper = QRectF(0.0, 0.0, pagePixels.width(), pagePixels.height()); break;
    default: paper = QRectF(0.0, 0.0, width, height); break;
    }
    // Only the first layout is drawn. Without one, or when it cannot be drawn, the picture is null
    // and the result is still true; the page then shows plain white.
    m_layoutPicture = info.layouts().empty() ? QImage() : krDrawLayout(info.layouts().front(), pagePixels);
    return true;
}

void CKrPreviewPlotter::GetScreenParameters(unsigned& dpiX, unsigned& dpiY, unsigned& width, unsigned& height)
{
    const KrPreviewScreen& set = krPreviewScreen();
    dpiX = set.dpiX;
    dpiY = set.dpiY;
    width = set.width;
    height = set.height;
    // The static screen query below needs a QGuiApplication, so a program with only a
    // QCoreApplication, or none, keeps the stored values.
    if (set.set || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Qt gives the screen size in device-independent pixels; 1280 by 720 at a ratio of 1.5 is
        // answered as 1920 by 1080.
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        dpiX = unsigned(std::lround(screen->physicalDotsPerInchX()));
        dpiY = unsigned(std::lround(screen->physicalDotsPerInchY()));
        width = unsigned(pixels.width());
        height = unsigned(pixels.height());
    }
}

void CKrPreviewPlotter::SetScreenParameters(unsigned dpiX, unsigned dpiY, unsigned width, unsigned height)
{
    krPreviewScreen() = KrPreviewScreen{true, dpiX, dpiY, width, height};
}

void CKrPreviewPlotter::ResetScreenParameters()
{
    // A default-made value also clears the set flag, so the primary screen is asked again.
    krPreviewScreen() = KrPreviewScreen();
}

QImage CKrPreviewPlotter::GetImage() const
{
    if (m_pagePixels.isEmpty())
        return QImage();
    QImage page(m_pagePixels, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    if (!m_layoutPicture.isNull()) {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), m_pagePixels), m_layoutPicture);
    }
    return page;
}

QImage CKrPreviewPlotter::applyEffectToImage(const QImage& picture, QGraphicsEffect* effect, int extent)
{
    if (picture.isNull()) {
        // No item takes the effect over on this path, so it is deleted here. Otherwise the item
        // owns the effect and the scene owns the item, and both go when the scene does at the end
        // of the method.
        delete effect;
        return QImage();
    }
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(picture));
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    QImage result(picture.size() + QSize(extent * 2, extent * 2), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so whatever the scene does not cover must be cleared
    // first.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    scene.render(&painter, QRectF(), QRectF(-extent, -extent, result.width(), result.height()));
    painter.end();
    return result;
}

CKrPreviewDialog* CKrPlPreviewEngine::SetPreviewDialog(CKrPreviewDialog* dialog)
{
    CKrPreviewDialog* previous = g_krPreviewDialog;
    g_krPreviewDialog = dialog;
    return previous;
}

CKrPreviewDialog* CKrPlPreviewEngine::GetPreviewDialog()
{
    return g_krPreviewDialog;
}

int CKrPlPreviewEngine::Preview(const CKrPreviewParameters& parameters)
{
    return g_krPreviewDialog ? g_krPreviewDialog->Show(this, parameters) : 2;
}

CKrPreviewHandler::CKrPreviewHandler()
    : m_pool(std::make_unique<QThreadPool>()), m_alive(std::make_shared<std::atomic<bool>>(true))
{
    // Registers the result type with Qt's meta-object system, which needs it to carry the signal's
    // argument over a queued connection.
    qRegisterMetaType<CKrRenderThreadResult>();
    m_pool->setMaxThreadCount(1);
}

CKrPreviewHandler::~CKrPreviewHandler()
{
    // A running task still uses this object to post its result, so it must have ended before the
    // members and the QObject base are destroyed.
    Stop();
}

// The flag falls first, so a running task posts nothing more and a call already posted emits
// nothing; then waiting tasks are dropped and the running one is awaited. The flag is not raised
// again, so later requests are recorded but not rendered.
void CKrPreviewHandler::Stop()
{
    *m_alive = false;
    m_pool->clear();
    m_pool->waitForDone();
}

void CKrPreviewHandler::RequestRender(int level, const OdDbPlotSettingsPtr& /*settings*/,
                                      const CKrPreviewParameters& /*parameters*/, double scale,
                                      QObject* /*receiver*/, int quality)
{
    m_requests << qMakePair(level, quality);
    if (!*m_alive || !m_plotter)
        return;
    // Size and picture are taken on the calling thread, so the task does not touch the plotter.
    // QImage shares its data implicitly, and a later ComputeCompatiblePaper leaves this copy
    // unchanged.
    const QSize full = m_plotter->m_pagePixels;
    const QImage picture = m_plotter->m_layoutPicture;
    const std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_pool->start([this, alive, full, picture, scale, level, quality] {
        // A 3508 by 2480 page at scale 0.25 becomes 877 by 620. The lower bound of 1 keeps a tiny
        // scale from making a null image.
        const QSize size(std::max(1, int(std::lround(full.width() * scale))),
                         std::max(1, int(std::lround(full.height() * scale))));
        QImage page(size, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        if (!picture.isNull()) {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, quality != 7);
            painter.drawImage(QRect(QPoint(0, 0), size), picture);
        }
        if (!*alive)
            return;
        CKrRenderThreadResult result(level, page);
        // Hands the result to the handler's own thread, where the signal is emitted. The flag is
        // tested again there because Stop may run between the posting and the call.
        QMetaObject::invokeMethod(
            this,
            [this, alive, result] {
                if (*alive)
                    emit on_preview_task_finished(result);
            },
            Qt::QueuedConnection);
    });
}
