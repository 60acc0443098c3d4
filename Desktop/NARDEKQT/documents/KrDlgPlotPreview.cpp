#include "KrDlgPlotPreview.h"
#include "KrDocumentsModule.h"
#include "KrDialogTexts.h"
#include "KrHighDPIUtils.h"
#include "KrHostAppServices.h"
#include "KrProductStyle.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemServices.h"
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QWheelEvent>
#include <cmath>

namespace {
CKrHostAppServices* krPreviewHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// The current profile's settings; null without one.
CKrSettings* krPreviewSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        return services->GetProfileManager().GetCurrentProfileSettings();
    } catch (const OdError&) {
        return nullptr;
    }
}

// A status bar field with margins 4, 0, 4, 0.
QWidget* krStatusField(QWidget* parent, QLabel* label)
{
    auto* field = new QWidget(parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(label);
    return field;
}

class KrPreviewDialogImp : public CKrPreviewDialog
{
public:
    int Show(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters) override
    {
        return CKrDlgPlotPreview::RunPreview(engine, parameters);
    }
};
KrPreviewDialogImp g_krPreviewDialogImp;
} // namespace

// --- the page view ------------------------------------------------------------------

CKrPlotPreviewScrollArea::CKrPlotPreviewScrollArea(CKrDlgPlotPreview* window, CKrPlPreviewEngine* engine,
                                                   QStatusBar* statusBar, QScrollBar* vertical,
                                                   QScrollBar* horizontal, const CKrPreviewParameters& parameters,
                                                   QWidget* parent)
    : QFrame(parent), m_vertical(vertical), m_horizontal(horizontal), m_engine(engine),
      m_overrides(parameters.overrides), m_parameters(parameters), m_layouts(parameters.layouts), m_window(window)
{
    for (int k = 0; k < kLevels; ++k)
        m_levels[size_t(k)].scale = std::ldexp(1.0, -k);
    m_handler.SetPlotter(engine ? engine->GetPreviewPlotter() : nullptr);
    connect(&m_handler, &CKrPreviewHandler::on_preview_task_finished, this,
            &CKrPlotPreviewScrollArea::on_preview_task_finished);

    if (statusBar) {
        auto* holder = new QWidget(statusBar);
        holder->setMinimumHeight(24);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 4, 0);
        m_statusText = new QLabel(KrDialogTexts::kPreviewGenerating.text(), holder);
        m_statusText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_progress = new QProgressBar(holder);
        m_progress->setMinimumWidth(200);
        m_progress->setMaximumWidth(300);
        m_progress->setRange(0, 0);
        m_progress->setValue(-1);
        m_progress->setTextVisible(false);
        row->addWidget(m_statusText);
        row->addWidget(m_progress);
        statusBar->addPermanentWidget(holder);
        m_paperText = new QLabel(statusBar);
        m_qualityText = new QLabel(statusBar);
        m_zoomText = new QLabel(statusBar);
        for (QLabel* label : {m_paperText, m_qualityText, m_zoomText})
            statusBar->addPermanentWidget(krStatusField(statusBar, label));
    }
    // The platform style of the original look exists only where its style
    // plug-in does.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windowsvista"))) {
        style->setParent(this);
        for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(statusBar),
                                static_cast<QWidget*>(vertical), static_cast<QWidget*>(horizontal)})
            if (widget)
                widget->setStyle(style);
    }
    setMouseTracking(true);
    if (m_vertical)
        connect(m_vertical, &QScrollBar::valueChanged, this, &CKrPlotPreviewScrollArea::onVSliderChanged);
    if (m_horizontal)
        connect(m_horizontal, &QScrollBar::valueChanged, this, &CKrPlotPreviewScrollArea::onHSliderChanged);
    const QPixmap zoomPicture(QStringLiteral(":/images/dzoom.png"));
    m_zoomCursor = zoomPicture.isNull() ? QCursor(Qt::SizeVerCursor) : QCursor(zoomPicture);
    SetTool(kZoom);
    m_pageHolder = new QLabel();
    m_pageHolder->setGeometry(0, 0, -1, -1);
}

CKrPlotPreviewScrollArea::~CKrPlotPreviewScrollArea()
{
    m_handler.Stop();
    disconnect();
    m_handler.disconnect();
    delete m_pageHolder;
    m_pageHolder = nullptr;
    for (MipLevel& level : m_levels) {
        delete level.picture;
        level.picture = nullptr;
    }
}

QRectF CKrPlotPreviewScrollArea::PaperRect()
{
    double width = 0.0, height = 0.0;
    m_plotSettings->getPlotPaperSize(width, height);
    if (m_plotSettings->plotRotation() == OdDbPlotSettings::k90degrees ||
        m_plotSettings->plotRotation() == OdDbPlotSettings::k270degrees)
        std::swap(width, height);
    QRectF paper(0.0, 0.0, width, height);
    if (m_plotSettings->plotPaperUnits() != OdDbPlotSettings::kPixels) {
        const double dpi = m_engine ? m_engine->GetPreviewPlotter()->GetCompatibleDeviceDPI() : 0.0;
        paper = CKrExportSettings::ConvertUnits(paper, OdDbPlotSettings::kMillimeters, OdDbPlotSettings::kPixels,
                                                dpi, dpi);
    }
    m_paperWidth = paper.width();
    m_paperHeight = paper.height();
    return paper;
}

double CKrPlotPreviewScrollArea::ZoomLimit() const
{
    return std::max(m_fitRect.width() > 0.0 ? m_paperWidth / m_fitRect.width() : 1.0, 1.0);
}

bool CKrPlotPreviewScrollArea::WithinZoomLimit(double width, double height, double factor) const
{
    if (width <= m_paperWidth && height <= m_paperHeight)
        return true;
    if (m_fitRect.width() < 0.001 || m_fitRect.height() < 0.001)
        return true;
    return factor <= ZoomLimit() + 1e-8;
}

int CKrPlotPreviewScrollArea::ClosestLevel(double m) const
{
    int n = kLevels - 1;
    for (int k = 0; k < kLevels; ++k)
        if (m_levels[size_t(k)].scale < m) {
            n = k;
            break;
        }
    if (n > 0) {
        const double gap = m_levels[size_t(n - 1)].scale - m_levels[size_t(n)].scale;
        if (gap >= 0.1 && m - m_levels[size_t(n)].scale > gap / 2.0)
            --n;
    }
    return n;
}

void CKrPlotPreviewScrollArea::PreparePreview()
{
    if (m_pageWidth >= 0.0)
        return;
    if (m_overrides.empty())
        throw OdError(eInvalidIndex);
    m_plotSettings = m_overrides.front();

    CKrPlPlotInfo info;
    info.setLayouts(m_layouts);
    info.setOverrideSettings(m_overrides);
    CKrPlPlotInfoValidator validator;
    validator.setMediaMatchingPolicy(2);
    validator.validate(info);
    QRectF paper;
    double dpiX = 0.0, dpiY = 0.0;
    if (m_engine)
        m_engine->GetPreviewPlotter()->ComputeCompatiblePaper(info, paper, dpiX, dpiY);

    if (m_qualityText)
        m_qualityText->setText(dpiX == dpiY ? KrDialogTexts::kPreviewQuality.text().arg(dpiX, 0, 'g')
                                            : KrDialogTexts::kPreviewQualityXY.text().arg(dpiX, 0, 'g').arg(dpiY, 0, 'g'));
    const OdDbPlotSettings::PlotPaperUnits units = m_plotSettings->plotPaperUnits();
    const double shownWidth = std::round(paper.width() * 100.0) / 100.0;
    const double shownHeight = std::round(paper.height() * 100.0) / 100.0;
    const KrDialogText* paperText = nullptr;
    switch (units) {
    case OdDbPlotSettings::kInches: paperText = &KrDialogTexts::kPreviewPaperInches; break;
    case OdDbPlotSettings::kMillimeters: paperText = &KrDialogTexts::kPreviewPaperMm; break;
    case OdDbPlotSettings::kPixels: paperText = &KrDialogTexts::kPreviewPaperPixels; break;
    }
    if (paperText && m_paperText)
        m_paperText->setText(paperText->text().arg(shownWidth, 0, 'g', 8).arg(shownHeight, 0, 'g', 8));

    const QRectF pixels = CKrExportSettings::ConvertUnits(paper, units, OdDbPlotSettings::kPixels, dpiX, dpiY);
    m_pageWidth = std::round(pixels.width());
    m_pageHeight = std::round(pixels.height());
    PaperRect();

    unsigned screenDpiX = 0, screenDpiY = 0, screenWidth = 0, screenHeight = 0;
    CKrPreviewPlotter::GetScreenParameters(screenDpiX, screenDpiY, screenWidth, screenHeight);
    const double m = std::min(screenHeight * 0.9 * 1.05 / std::max(m_pageHeight, 1.0),
                              screenWidth * 0.9 * 1.05 / std::max(m_pageWidth, 1.0));
    const int n = ClosestLevel(m);
    m_fitLevel = n;
    for (int k = n; k < kLevels; ++k)
        m_levels[size_t(k)].quality = 7;

    m_orderLength = 0;
    auto append = [this](int level, int quality) {
        if (m_orderLength < kOrderSize)
            m_order[m_orderLength++] = OrderEntry{static_cast<unsigned char>(level), quality};
    };
    auto listed = [this](int level) {
        for (int i = 0; i < m_orderLength; ++i)
            if (m_order[size_t(i)].level == level)
                return true;
        return false;
    };
    append(n, 0);
    if (n > 0) {
        append(n - 1, 0);
        append(0, 0);
    } else {
        append(1, 0);
    }
    for (int k = n - 2; k >= 1; --k)
        if (!listed(k))
            append(k, 0);
    for (int k = n + 1; k < kLevels; ++k)
        if (!listed(k))
            append(k, 0);
    CKrHostAppServices* host = krPreviewHost();
    const bool refine = !host || !(host->getDEBUGMODE2() & 0x80);
    if (refine)
        for (int k = n; k < kLevels && m_orderLength < kOrderSize; ++k)
            append(k, 6);
}

void CKrPlotPreviewScrollArea::AskHandler(int k)
{
    MipLevel& level = m_levels[size_t(k)];
    level.requested = true;
    level.timer.start();
    m_handler.RequestRender(k, m_plotSettings, m_parameters, level.scale, this, level.quality);
}

bool CKrPlotPreviewScrollArea::Request(const OrderEntry& entry)
{
    MipLevel& level = m_levels[entry.level];
    if ((level.picture || level.requested) && (entry.quality == 0 || entry.quality == level.quality))
        return false;
    if (entry.quality != 0)
        level.quality = entry.quality;
    AskHandler(entry.level);
    return true;
}

bool CKrPlotPreviewScrollArea::RequestLevel(int k)
{
    const MipLevel& level = m_levels[size_t(k)];
    if (level.picture || level.requested)
        return false;
    AskHandler(k);
    return true;
}

void CKrPlotPreviewScrollArea::StartRendering()
{
    if (m_started)
        return;
    m_started = true;
    PreparePreview();
    if (m_nextOrder < m_orderLength)
        Request(m_order[size_t(m_nextOrder++)]);
}

void CKrPlotPreviewScrollArea::on_preview_task_finished(CKrRenderThreadResult result)
{
    if (!result.isOk() || result.level() < 0 || result.level() >= kLevels)
        return;
    MipLevel& level = m_levels[size_t(result.level())];
    if (!level.picture)
        level.picture = new QImage();
    *level.picture = result.image();
    m_handler.TaskFinished();
    update();
    ApplyMode();

    const double shownScale = std::min(m_pageHeight > 0.0 ? m_pageRect.height() / m_pageHeight : 0.0,
                                       m_pageWidth > 0.0 ? m_pageRect.width() / m_pageWidth : 0.0);
    const int l = ClosestLevel(shownScale);
    bool complete = false;
    if (m_progress) {
        if (m_nextOrder > 0)
            m_progress->setRange(0, 100);
        complete = m_levels[0].picture && m_levels[0].quality == 6;
        int value = 100;
        if (!complete && m_orderLength > 0) {
            value = std::max(25, int(std::lround(double(m_nextOrder) / m_orderLength * 100.0)));
            complete = value > 99;
        }
        m_progress->setValue(complete ? 100 : value);
    }
    if (!RequestNext(l))
        complete = true; // nothing is left to render
    if (complete && m_progress) {
        m_progress->setValue(100);
        m_progress->hide();
        if (m_statusText)
            m_statusText->hide();
    }
}

bool CKrPlotPreviewScrollArea::RequestNext(int l)
{
    const MipLevel& shown = m_levels[size_t(l)];
    if (!shown.picture && !shown.requested)
        return RequestLevel(l);
    while (m_nextOrder < m_orderLength) {
        const OrderEntry entry = m_order[size_t(m_nextOrder++)];
        const MipLevel& ordered = m_levels[entry.level];
        if ((ordered.picture || ordered.requested) && entry.quality == 0)
            continue;
        if (Request(entry))
            return true;
    }
    for (int k = 0; k < kLevels; ++k)
        if (RequestLevel(k))
            return true;
    return false;
}

void CKrPlotPreviewScrollArea::generateMipMaps()
{
    const QImage source = m_engine ? m_engine->GetPreviewPlotter()->GetImage() : QImage();
    if (source.isNull())
        return;
    if (!m_levels[0].picture)
        m_levels[0].picture = new QImage();
    *m_levels[0].picture = source;
    for (int k = 1; k < kLevels; ++k) {
        MipLevel& level = m_levels[size_t(k)];
        if (level.picture && !level.picture->isNull())
            continue;
        const QImage& previous = *m_levels[size_t(k - 1)].picture;
        const QImage halved = previous.scaled(std::max(1, int(previous.width() * m_halvingFactor)),
                                              std::max(1, int(previous.height() * m_halvingFactor)),
                                              Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!level.picture)
            level.picture = new QImage();
        *level.picture = halved;
    }
    update();
}

void CKrPlotPreviewScrollArea::PlacePage(const QRectF& rect)
{
    m_pageRect = rect;
    if (m_pageHolder)
        m_pageHolder->setGeometry(rect.toRect());
}

void CKrPlotPreviewScrollArea::FitToWindow()
{
    PreparePreview();
    const double w = std::round(m_pageWidth), h = std::round(m_pageHeight);
    const double vw = width(), vh = height();
    if (w <= 0.0 || h <= 0.0)
        return;
    const double s = std::min(vw * 0.9 / w, vh * 0.9 / h);
    auto centred = [vw, vh](double width, double height) {
        return QRectF(int(vw / 2) - int(width / 2), int(vh / 2) - int(height / 2), width, height);
    };
    QRectF rect = centred(s * w, s * h);
    const bool degenerate = m_fitRect.width() < 0.001 || m_fitRect.height() < 0.001;
    if ((rect.width() > m_paperWidth || rect.height() > m_paperHeight) && !degenerate &&
        m_zoomFactor > ZoomLimit() + 1e-8)
        rect = centred(w, h);
    PlacePage(rect);
    m_anchorRect = rect;
    m_zoomFactor = 1.0;
    m_fitRect = rect;
    UpdateScrollBars();
    update();
}

bool CKrPlotPreviewScrollArea::ZoomAt(double factor, const QPointF& point)
{
    if (m_zoomFactor > 1000000.0 || m_zoomFactor < 0.000001)
        return false;
    auto scaled = [this, &point](double f) {
        return QRectF(point - (point - m_anchorRect.topLeft()) * f, m_anchorRect.size() * f);
    };
    QRectF rect = scaled(factor);
    if (rect.width() < 2.0 && rect.height() < 2.0)
        return false;
    double zoom = m_zoomFactor * factor;
    if (!WithinZoomLimit(rect.width(), rect.height(), zoom)) {
        zoom = ZoomLimit();
        rect = scaled(zoom / m_zoomFactor);
    }
    m_zoomFactor = zoom;
    m_anchorRect = rect;
    PlacePage(rect);
    return true;
}

void CKrPlotPreviewScrollArea::UpdateScrollBars()
{
    auto place = [](QScrollBar* bar, int p, int e, int v) {
        if (!bar)
            return;
        const QSignalBlocker block(bar);
        if (p >= 0 && p + e <= v) {
            bar->setEnabled(false);
            bar->setRange(0, 0);
            bar->setValue(0);
            return;
        }
        bar->setEnabled(true);
        if (p < 0)
            bar->setRange(std::min(p, v - e - 1), 1);
        else
            bar->setRange(v - e - 1, p);
        bar->setValue(p);
    };
    const QRect page = m_pageRect.toRect();
    place(m_vertical, page.y(), page.height(), height());
    place(m_horizontal, page.x(), page.width(), width());
}

void CKrPlotPreviewScrollArea::onVSliderChanged(int value)
{
    if (!m_vertical || !m_vertical->isEnabled())
        return;
    m_pageRect.moveTop(value);
    if (m_pageHolder)
        m_pageHolder->move(m_pageHolder->x(), value);
    update();
}

void CKrPlotPreviewScrollArea::onHSliderChanged(int value)
{
    if (!m_horizontal || !m_horizontal->isEnabled())
        return;
    m_pageRect.moveLeft(value);
    if (m_pageHolder)
        m_pageHolder->move(value, m_pageHolder->y());
    update();
}

void CKrPlotPreviewScrollArea::SetTool(int tool)
{
    m_tool = tool;
    ApplyMode();
}

void CKrPlotPreviewScrollArea::ApplyMode()
{
    const bool firstShown = m_orderLength > 0 && m_levels[m_order[0].level].picture;
    if (!firstShown) {
        setCursor(Qt::WaitCursor);
        m_waiting = true;
        return;
    }
    if (!m_waiting && m_mode == m_tool)
        return;
    m_waiting = false;
    m_mode = m_tool;
    if (m_window)
        m_window->CheckToolAction(m_mode);
    switch (m_mode) {
    case kZoom: setCursor(m_zoomCursor); break;
    case kPan: setCursor(Qt::OpenHandCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void CKrPlotPreviewScrollArea::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    m_pagePointAtPress = m_pageHolder ? m_pageHolder->pos() : QPoint();
    m_anchorRect = m_pageRect;
    m_lastPoint = m_pressPoint;
    m_rubberBand = QRect();
    if (event->buttons() & Qt::MiddleButton)
        m_mode = kPan;
    update();
}

void CKrPlotPreviewScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (m_mode == kPan && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
        const QPoint moved = m_pagePointAtPress + (point - m_pressPoint);
        if (m_pageHolder)
            m_pageHolder->move(moved);
        m_pageRect.moveTopLeft(moved);
        UpdateScrollBars();
        update();
    } else if (m_mode == kZoom && (event->buttons() & Qt::LeftButton)) {
        const double factor = double(m_lastPoint.y() - point.y()) / std::max(height(), 1) + 1.0;
        m_lastPoint = point;
        if (ZoomAt(factor, QPointF(width() / 2.0, height() / 2.0)))
            UpdateScrollBars();
        update();
    } else if (m_mode == kZoomWindow) {
        if (event->buttons() & Qt::LeftButton)
            m_rubberBand = QRect(m_pressPoint, QSize(point.x() - m_pressPoint.x(), point.y() - m_pressPoint.y()));
        update();
    }
}

void CKrPlotPreviewScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_mode == kZoomWindow &&
        (m_rubberBand.width() != 0 || m_rubberBand.height() != 0)) {
        const QRect band = m_rubberBand.normalized().adjusted(0, 0, 1, 1);
        const double k = std::min(double(height()) / band.height(), double(width()) / band.width());
        QSizeF size = m_pageRect.size() * k;
        double ratio = k;
        double zoom = m_zoomFactor * k;
        if (!WithinZoomLimit(size.width(), size.height(), zoom)) {
            ratio = ZoomLimit() / m_zoomFactor;
            zoom = ZoomLimit();
            size = m_pageRect.size() * ratio;
        }
        // The band's centre, in page coordinates, comes to the view's centre.
        const QPointF centre = QRectF(band).center() - m_pageRect.topLeft();
        const QPointF viewCentre(int(width() / 2), int(height() / 2));
        const QRectF rect(viewCentre - centre * ratio, size);
        m_zoomFactor = zoom;
        m_anchorRect = rect;
        PlacePage(rect);
        UpdateScrollBars();
        m_tool = kZoom;
    }
    m_rubberBand = QRect();
    ApplyMode();
    update();
}

void CKrPlotPreviewScrollArea::wheelEvent(QWheelEvent* event)
{
    if (event->buttons() & Qt::MiddleButton) {
        event->accept();
        return;
    }
    m_anchorRect = m_pageRect;
    if (m_mode != kZoom)
        return;
    CKrHostAppServices* host = krPreviewHost();
    int delta = event->angleDelta().y();
    if (host && host->getZOOMWHEEL() == 1)
        delta = -delta;
    const double zoomFactor = host ? double(host->getZOOMFACTOR()) : 60.0;
    CKrMouseWheelAccumulator& accumulator = CKrMouseWheelAccumulator::instance();
    int accumulated = accumulator.getAccumulatedDelta(delta);
    double factor = 1.0;
    while (std::abs(accumulated) > 119) {
        if (accumulated < 0) {
            factor *= 1.0 - zoomFactor / 600.0;
            accumulated += 120;
        } else {
            factor *= 1.0 / (1.0 - zoomFactor / 600.0);
            accumulated -= 120;
        }
    }
    accumulator.setAccumulatedDelta(accumulated);
    if (ZoomAt(factor, event->position()))
        UpdateScrollBars();
    update();
    event->accept();
}

void CKrPlotPreviewScrollArea::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (m_overrides.empty())
        return;
    if (m_pageRect.x() >= 0.0 && m_pageRect.y() >= 0.0 && width() > m_pageRect.right() &&
        height() > m_pageRect.bottom())
        FitToWindow();
}

void CKrPlotPreviewScrollArea::DrawShadow(QPainter& painter)
{
    const QSize fitted = QSize(int(m_pageWidth), int(m_pageHeight)).scaled(256, 256, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return;
    if (m_shadow.isNull()) {
        QImage source(fitted, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::black);
        auto* effect = new QGraphicsDropShadowEffect;
        effect->setColor(Qt::black);
        effect->setOffset(3, 5);
        effect->setBlurRadius(20);
        m_shadow = CKrPreviewPlotter::applyEffectToImage(source, effect, 45);
        m_shadowSize = m_shadow.size();
        m_shadowMargin = (m_shadow.width() - fitted.width()) / 2.0 - std::abs(fitted.width() - fitted.height()) / 64.0;
    }
    if (m_shadow.isNull())
        return;
    const double m = m_shadowMargin;
    const double grow = m * m_pageRect.width() / fitted.width();
    const QRectF inner = m_pageRect;
    const QRectF outer = inner.adjusted(-grow, -grow, grow, grow);
    const double sw = m_shadow.width(), sh = m_shadow.height();
    const double xs[4] = {0.0, m, sw - m, sw}, ys[4] = {0.0, m, sh - m, sh};
    const double xt[4] = {outer.left(), inner.left(), inner.right(), outer.right()};
    const double yt[4] = {outer.top(), inner.top(), inner.bottom(), outer.bottom()};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue;
            painter.drawImage(QRectF(QPointF(xt[column], yt[row]), QPointF(xt[column + 1], yt[row + 1])), m_shadow,
                              QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])));
        }
    painter.restore();
}

void CKrPlotPreviewScrollArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_levels[kLevels - 1].picture && !m_started && !m_overrides.empty())
        StartRendering();
    const int p = m_paperWidth > 0.0 ? int(std::lround(m_pageRect.width() / m_paperWidth * 100.0)) : 0;
    if (m_zoomText)
        m_zoomText->setText(p == 100 ? KrDialogTexts::kPreviewZoomMax.text().arg(p)
                                     : KrDialogTexts::kPreviewZoomText.text().arg(p));

    const double f = KrHighDPIUtils::GetDPIFactor(this);
    const double shownWidth = m_pageRect.width(), shownHeight = m_pageRect.height();
    int i = -1;
    for (int k = 0; k < kLevels && i < 0; ++k)
        if (m_levels[size_t(k)].picture && !m_levels[size_t(k)].picture->isNull())
            i = k;
    if (i >= 0 && m_pageWidth * m_pageHeight > shownWidth * shownHeight * f * f) {
        double least = 0.0;
        for (int k = 0; k < kLevels; ++k) {
            const QImage* picture = m_levels[size_t(k)].picture;
            if (!picture || picture->isNull())
                continue;
            const double amount =
                (picture->width() - shownWidth * f) + (picture->height() - shownHeight * f) - 100.0;
            if (amount > 0.0 && (least <= 0.0 || amount < least)) {
                least = amount;
                i = k;
            }
        }
    }
    const QImage* picture = i >= 0 ? m_levels[size_t(i)].picture : nullptr;
    const QImage* partner = i >= 0 && i < kLevels - 1 ? m_levels[size_t(i + 1)].picture : nullptr;
    if (partner && partner->isNull())
        partner = nullptr;

    if (!m_pageRect.contains(QRectF(rect())))
        DrawShadow(painter);

    if (!picture || picture->isNull()) {
        painter.fillRect(m_pageRect, QColor(245, 245, 245));
    } else if (!partner || partner->width() >= picture->width()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !(i == 0 && p >= 100));
        painter.drawImage(m_pageRect, *picture);
    } else {
        const double l = picture->width() - shownWidth * f;
        const double b = l / double(picture->width() - partner->width());
        if (b < 0.9999) {
            bool smooth;
            if (i > 0 || p <= 99)
                smooth = std::abs(l) > 0.5 && p <= 99;
            else
                smooth = l >= 1.0 || picture->width() / (shownWidth * f) > 0.25;
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            painter.drawImage(m_pageRect, *picture);
        }
        if (b > 0.6) {
            const double before = painter.opacity();
            const double opacity = b >= 1.0 ? before : std::pow(b, 10.0);
            if (b >= 1.0 || opacity > 0.05) {
                painter.setOpacity(opacity);
                painter.drawImage(m_pageRect, *partner);
            }
            painter.setOpacity(before);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        }
    }
    if (m_mode == kZoomWindow) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        painter.drawRect(QRect(pointer + QPoint(20, 20), pointer + QPoint(35, 30)));
        if (!m_rubberBand.isNull() && (m_rubberBand.width() != 0 || m_rubberBand.height() != 0))
            painter.drawRect(m_rubberBand.normalized());
    }
}

// --- the window -----------------------------------------------------------------------

CKrDlgPlotPreview::CKrDlgPlotPreview(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters,
                                     QWidget* parent)
    : CKrDialog(parent, false, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_engine(engine), m_overrides(parameters.overrides), m_layouts(parameters.layouts)
{
    setModal(true);
    auto* grid = new QGridLayout(this);
    setWindowTitle(KrDialogTexts::kPreviewTitle.text());
    setObjectName(QStringLiteral("ckrdlgplotpreview"));

    const QString folder = KrProductStyle::IsDarkStyleDialogUsed() ? QStringLiteral(":/images/plot/svg_icons/dark/")
                                                                   : QStringLiteral(":/images/plot/svg_icons/light/");
    auto action = [&](const char* icon, const KrDialogText& text, void (CKrDlgPlotPreview::*slot)()) {
        QIcon picture;
        picture.addFile(folder + QLatin1String(icon) + QStringLiteral(".svg"), QSize(), QIcon::Normal);
        auto* made = new QAction(picture, text.text(), this);
        connect(made, &QAction::triggered, this, slot);
        return made;
    };
    m_print = action("print", KrDialogTexts::kPreviewPrint, &CKrDlgPlotPreview::print);
    m_pan = action("pan", KrDialogTexts::kPreviewPan, &CKrDlgPlotPreview::pan);
    m_zoom = action("zoom", KrDialogTexts::kPreviewZoom, &CKrDlgPlotPreview::zoom);
    m_zoomWindow = action("zoom_window", KrDialogTexts::kPreviewZoomWindow, &CKrDlgPlotPreview::window);
    m_fit = action("zoom_original", KrDialogTexts::kPreviewFit, &CKrDlgPlotPreview::reset);
    m_close = action("cancel", KrDialogTexts::kPreviewClose, &CKrDlgPlotPreview::cancel);
    m_print->setVisible(!engine || engine->isPlotAllowed());
    auto* tools = new QActionGroup(this);
    tools->setExclusive(true);
    for (QAction* tool : {m_pan, m_zoom, m_zoomWindow}) {
        tool->setCheckable(true);
        tools->addAction(tool);
    }
    m_zoom->setChecked(true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->addAction(m_print);
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_pan, m_zoom, m_zoomWindow, m_fit});
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_close);
    m_toolBar->setMovable(true);
    m_toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* vertical = new QScrollBar(Qt::Vertical, this);
    auto* horizontal = new QScrollBar(Qt::Horizontal, this);
    vertical->setInvertedAppearance(true);
    horizontal->setInvertedAppearance(true);
    m_statusBar = new QStatusBar(this);

    m_view = new CKrPlotPreviewScrollArea(this, engine, m_statusBar, vertical, horizontal, parameters, this);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_view->setBackgroundRole(QPalette::Dark);
    m_view->setAutoFillBackground(true);
    m_view->SetTool(CKrPlotPreviewScrollArea::kZoom);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    grid->addWidget(m_toolBar, 0, 0);
    grid->addWidget(m_view, 1, 0);
    grid->addWidget(vertical, 1, 1);
    grid->addWidget(horizontal, 2, 0);
    grid->addWidget(m_statusBar, 3, 0, 1, 2);
    m_placed = false;
}

CKrDlgPlotPreview::~CKrDlgPlotPreview()
{
    delete m_view;
    m_view = nullptr;
}

QList<QAction*> CKrDlgPlotPreview::GetActions() const
{
    return {m_print, m_pan, m_zoom, m_zoomWindow, m_fit, m_close};
}

void CKrDlgPlotPreview::CheckToolAction(int tool)
{
    switch (tool) {
    case CKrPlotPreviewScrollArea::kPan: m_pan->setChecked(true); break;
    case CKrPlotPreviewScrollArea::kZoom: m_zoom->setChecked(true); break;
    case CKrPlotPreviewScrollArea::kZoomWindow: m_zoomWindow->setChecked(true); break;
    default: break;
    }
}

int CKrDlgPlotPreview::exec()
{
    setMinimumSize(640, 480);
    const QString group = GetGroupName() + objectName();
    if (!m_placed) {
        m_placed = true;
        if (!objectName().isEmpty()) {
            CKrSettings* settings = krPreviewSettings();
            const QByteArray geometry =
                settings ? settings->GetVariant(CKrString(group), CKrString(QStringLiteral("geometry"))).toByteArray()
                         : QByteArray();
            if (!geometry.isEmpty()) {
                move(0, 0);
                restoreGeometry(geometry);
                show();
            } else {
                resize(800, 600);
                if (!QMetaObject::invokeMethod(this, "showMaximized", Qt::QueuedConnection))
                    showMaximized();
            }
        }
        m_view->FitToWindow();
    }
    const int result = CKrDialog::exec();
    if (result != -1) {
        m_placed = false;
        if (!objectName().isEmpty())
            if (CKrSettings* settings = krPreviewSettings())
                settings->SetVariant(CKrString(group), CKrString(QStringLiteral("geometry")), saveGeometry());
    }
    return result;
}

QMenu* CKrDlgPlotPreview::ShowContextMenu(const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    menu->setProperty("styleclass", QStringLiteral("customQMenuIcon"));
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->addActions(GetActions());
    menu->popup(globalPosition);
    return menu;
}

void CKrDlgPlotPreview::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
}

void CKrDlgPlotPreview::resizeEvent(QResizeEvent* /*event*/) {}

void CKrDlgPlotPreview::print()
{
    done(kPrint);
}

void CKrDlgPlotPreview::pan()
{
    m_view->SetTool(CKrPlotPreviewScrollArea::kPan);
}

void CKrDlgPlotPreview::zoom()
{
    m_view->SetTool(CKrPlotPreviewScrollArea::kZoom);
}

void CKrDlgPlotPreview::window()
{
    m_view->SetTool(CKrPlotPreviewScrollArea::kZoomWindow);
}

void CKrDlgPlotPreview::reset()
{
    m_view->FitToWindow();
}

void CKrDlgPlotPreview::cancel()
{
    done(kClose);
}

int CKrDlgPlotPreview::RunPreview(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters)
{
    CKrDlgPlotPreview dialog(engine, parameters, nullptr);
    return dialog.exec() == kPrint ? kPrint : kClose;
}

void KrRegisterPreviewDialog(bool on)
{
    if (on)
        CKrPlPreviewEngine::SetPreviewDialog(&g_krPreviewDialogImp);
    else if (CKrPlPreviewEngine::GetPreviewDialog() == &g_krPreviewDialogImp)
        CKrPlPreviewEngine::SetPreviewDialog(nullptr);
}
