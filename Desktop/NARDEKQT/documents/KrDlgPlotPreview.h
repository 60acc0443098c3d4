#pragma once
// The print preview: the window the export library opens before printing
// (tool bar, page, scroll bars, status bar) and its page view, which shows
// the plotted sheet on a grey ground with a drop shadow, pans and zooms it,
// and asks the preview engine for the page at eight scales in an order
// that shows a usable picture first and refines it afterwards.
#include "KrDialog.h"
#include "KrPreviewEngine.h"
#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollBar;
class QStatusBar;
class QToolBar;
class CKrDlgPlotPreview;

class CKrPlotPreviewScrollArea : public QFrame
{
    Q_OBJECT
public:
    enum Tool
    {
        kPan = 0,
        kZoom = 1,
        kZoomWindow = 2,
    };
    static constexpr int kLevels = 8;
    static constexpr int kOrderSize = 16;

    struct MipLevel
    {
        QImage* picture = nullptr;
        double scale = 1.0;
        bool requested = false;
        int quality = 6;
        QElapsedTimer timer;
    };
    struct OrderEntry
    {
        unsigned char level = 0;
        int quality = 0;
    };

    CKrPlotPreviewScrollArea(CKrDlgPlotPreview* window, CKrPlPreviewEngine* engine, QStatusBar* statusBar,
                             QScrollBar* vertical, QScrollBar* horizontal, const CKrPreviewParameters& parameters,
                             QWidget* parent);
    ~CKrPlotPreviewScrollArea() override;

    void SetTool(int tool);
    void FitToWindow();

    // What the window and the cases read.
    int GetTool() const { return m_tool; }
    int GetMode() const { return m_mode; }
    double GetZoomFactor() const { return m_zoomFactor; }
    QRectF GetPageRect() const { return m_pageRect; }
    QSizeF GetPaperSize() const { return QSizeF(m_paperWidth, m_paperHeight); }
    int GetFitLevel() const { return m_fitLevel; }
    std::vector<OrderEntry> GetRenderOrder() const
    {
        return std::vector<OrderEntry>(m_order.begin(), m_order.begin() + m_orderLength);
    }
    const MipLevel& GetLevel(int k) const { return m_levels[size_t(k)]; }
    CKrPreviewHandler& GetHandler() { return m_handler; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    QLabel* GetStatusText() const { return m_statusText; }
    QLabel* GetZoomText() const { return m_zoomText; }
    QLabel* GetPaperText() const { return m_paperText; }
    QLabel* GetQualityText() const { return m_qualityText; }
    // Prepares the page (once) and asks for the first ordered level, as the
    // first paint does.
    void StartRendering();
    // Zooms by the factor about the point; false when refused.
    bool ZoomAt(double factor, const QPointF& point);

public slots:
    void generateMipMaps();
    void onVSliderChanged(int value);
    void onHSliderChanged(int value);
    void on_preview_task_finished(CKrRenderThreadResult result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PreparePreview();
    QRectF PaperRect();
    double ZoomLimit() const;
    bool WithinZoomLimit(double width, double height, double factor) const;
    int ClosestLevel(double scale) const;
    bool Request(const OrderEntry& entry);
    bool RequestLevel(int k);
    // After a result: the level shown now when it is missing, else the
    // next ordered entry still to render, else any level never asked for;
    // false when nothing is left.
    bool RequestNext(int shownLevel);
    void AskHandler(int k);
    void ApplyMode();
    void UpdateScrollBars();
    void PlacePage(const QRectF& rect);
    void DrawShadow(QPainter& painter);

    int m_tool = kZoom;
    int m_mode = kZoom;
    QPoint m_pressPoint;
    QPoint m_pagePointAtPress;
    QPoint m_lastPoint;
    QRect m_rubberBand;
    QRectF m_fitRect;
    QRectF m_anchorRect;
    QRectF m_pageRect;
    QLabel* m_pageHolder = nullptr;
    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    QCursor m_zoomCursor;
    QProgressBar* m_progress = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_zoomText = nullptr;
    QLabel* m_paperText = nullptr;
    QLabel* m_qualityText = nullptr;
    std::array<MipLevel, kLevels> m_levels;
    CKrPlPreviewEngine* m_engine;
    OdArray<OdDbPlotSettingsPtr> m_overrides;
    CKrPreviewParameters m_parameters;
    OdArray<OdDbObjectId> m_layouts;
    bool m_started = false;
    bool m_waiting = false;
    double m_zoomFactor = 1.0;
    double m_halvingFactor = 0.5;
    CKrPreviewHandler m_handler;
    std::array<OrderEntry, kOrderSize> m_order{};
    unsigned char m_orderLength = 0;
    OdDbPlotSettingsPtr m_plotSettings;
    int m_nextOrder = 0;
    double m_pageWidth = -1.0;
    double m_pageHeight = -1.0;
    double m_paperWidth = -1.0;
    double m_paperHeight = -1.0;
    QSize m_shadowSize;
    QImage m_shadow;
    double m_shadowMargin = 0.0;
    CKrDlgPlotPreview* m_window;
    int m_fitLevel = -1;
};

class CKrDlgPlotPreview : public CKrDialog
{
    Q_OBJECT
public:
    // Ends of the window.
    enum Result
    {
        kPrint = 1,
        kClose = 2,
    };
    CKrDlgPlotPreview(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters, QWidget* parent = nullptr);
    ~CKrDlgPlotPreview() override;

    int exec() override;
    int GetHelpId() const override { return 2205; }

    CKrPlotPreviewScrollArea* GetView() const { return m_view; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    QStatusBar* GetStatusBar() const { return m_statusBar; }
    // The six commands in tool bar order: print, pan, zoom, zoom window,
    // fit, close.
    QList<QAction*> GetActions() const;
    // The view checks the action of its mode.
    void CheckToolAction(int tool);
    // The menu of a right click (it deletes itself when it hides).
    QMenu* ShowContextMenu(const QPoint& globalPosition);

    // Runs a preview window for the engine: 1 print, 2 not. Registered as
    // the engine's preview dialog with KrRegisterPreviewDialog.
    static int RunPreview(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters);

public slots:
    void print();
    void pan();
    void zoom();
    void window();
    void reset();
    void cancel();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CKrPlPreviewEngine* m_engine;
    QAction* m_print = nullptr;
    QAction* m_pan = nullptr;
    QAction* m_zoom = nullptr;
    QAction* m_zoomWindow = nullptr;
    QAction* m_fit = nullptr;
    QAction* m_close = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    CKrPlotPreviewScrollArea* m_view = nullptr;
    OdArray<OdDbPlotSettingsPtr> m_overrides;
    OdArray<OdDbObjectId> m_layouts;
    bool m_placed = false;
};

