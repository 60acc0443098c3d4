#pragma once
// The export library's print preview: the engine that a preview window is
// opened for, its plotter (the compatible paper and its resolution, the
// screen, the picture of the layout from the kit's bitmap device) and the
// handler that renders the page at a scale in a background task and
// reports back on the GUI thread.
#include "KrExportSettings.h"
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdDbPlotSettingsValidator.h"
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <atomic>
#include <memory>

class QGraphicsEffect;
class QThreadPool;
class CKrPlPreviewEngine;

// What a preview shows: plot settings that stand for the layouts' own (the
// first one is the page's) and the layouts.
struct CKrPreviewParameters
{
    OdArray<OdDbPlotSettingsPtr> overrides;
    OdArray<OdDbObjectId> layouts;
};

// What the plot is made of.
class CKrPlPlotInfo
{
public:
    void setLayouts(const OdArray<OdDbObjectId>& layouts) { m_layouts = layouts; }
    void setOverrideSettings(const OdArray<OdDbPlotSettingsPtr>& overrides) { m_overrides = overrides; }
    const OdArray<OdDbObjectId>& layouts() const { return m_layouts; }
    const OdArray<OdDbPlotSettingsPtr>& overrides() const { return m_overrides; }
    bool isValidated() const { return m_validated; }

private:
    friend class CKrPlPlotInfoValidator;
    OdArray<OdDbObjectId> m_layouts;
    OdArray<OdDbPlotSettingsPtr> m_overrides;
    bool m_validated = false;
};

class CKrPlPlotInfoValidator
{
public:
    // 2: the paper the settings name is used as it is.
    void setMediaMatchingPolicy(int policy) { m_policy = policy; }
    int mediaMatchingPolicy() const { return m_policy; }
    // A plot info is valid with a first override whose paper has an area;
    // false, leaving it unvalidated, otherwise.
    bool validate(CKrPlPlotInfo& info) const;

private:
    int m_policy = 0;
};

// One finished render task: the page at a level's scale.
class CKrRenderThreadResult
{
public:
    CKrRenderThreadResult() = default;
    CKrRenderThreadResult(int level, QImage image) : m_level(level), m_image(std::move(image)) {}
    bool isOk() const { return m_level >= 0 && !m_image.isNull(); }
    int level() const { return m_level; }
    const QImage& image() const { return m_image; }

private:
    int m_level = -1;
    QImage m_image;
};
Q_DECLARE_METATYPE(CKrRenderThreadResult)

class CKrPreviewPlotter
{
public:
    // The paper of the plot info's first override: its rectangle (0, 0,
    // width, height) in the settings' paper units, turned for a rotation of
    // 90 or 270 degrees, and the device's resolution in dots per inch (the
    // settings' shaded-plot resolution both ways). The picture of the first
    // layout is made here, on the calling (GUI) thread. False for a plot
    // info that was not validated.
    bool ComputeCompatiblePaper(const CKrPlPlotInfo& info, QRectF& paper, double& dpiX, double& dpiY);
    double GetCompatibleDeviceDPI() const { return m_dpi; }
    // The screen: its dots per inch (x, y) and its size in pixels (width,
    // height) — the primary screen's, or the ones set for tests.
    static void GetScreenParameters(unsigned& dpiX, unsigned& dpiY, unsigned& width, unsigned& height);
    static void SetScreenParameters(unsigned dpiX, unsigned dpiY, unsigned width, unsigned height);
    static void ResetScreenParameters();
    // The page with the layout as the bitmap device drew it, at the paper's
    // full pixel size (the layout's picture itself is made at most 2048
    // pixels on its longer side); null before ComputeCompatiblePaper.
    QImage GetImage() const;
    // The picture with the effect applied, grown by extent pixels on every
    // side for what the effect draws around it. The effect is taken over
    // (and deleted).
    static QImage applyEffectToImage(const QImage& picture, QGraphicsEffect* effect, int extent);

private:
    friend class CKrPreviewHandler;
    QImage m_layoutPicture;
    QSize m_pagePixels;
    double m_dpi = 0.0;
};

// The registered preview window: shows the preview of the parameters and
// answers 1 to print, 2 not to.
class CKrPreviewDialog
{
public:
    virtual ~CKrPreviewDialog() = default;
    virtual int Show(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters) = 0;
};

class CKrPlPreviewEngine
{
public:
    CKrPreviewPlotter* GetPreviewPlotter() { return &m_plotter; }
    bool isPlotAllowed() const { return m_plotAllowed; }
    void SetPlotAllowed(bool allowed) { m_plotAllowed = allowed; }
    // The window that previews run in (not owned); the previous one is
    // answered.
    static CKrPreviewDialog* SetPreviewDialog(CKrPreviewDialog* dialog);
    static CKrPreviewDialog* GetPreviewDialog();
    // Runs the registered window: 1 print, 2 not; 2 without a window.
    int Preview(const CKrPreviewParameters& parameters);

private:
    CKrPreviewPlotter m_plotter;
    bool m_plotAllowed = true;
};

// Renders the page at a level's scale in a background task, one task at a
// time per request; the result comes back through on_preview_task_finished
// on the GUI thread.
class CKrPreviewHandler : public QObject
{
    Q_OBJECT
public:
    CKrPreviewHandler();
    ~CKrPreviewHandler() override;
    // The plotter whose layout picture the pages show.
    void SetPlotter(CKrPreviewPlotter* plotter) { m_plotter = plotter; }
    // A task for the page at that scale of its full pixel size; quality 7
    // is a quick rescale, 6 a smooth one. The receiver is what the result
    // is for (kept for the signal's connection).
    void RequestRender(int level, const OdDbPlotSettingsPtr& settings, const CKrPreviewParameters& parameters,
                       double scale, QObject* receiver, int quality);
    // The receiver has taken a result.
    void TaskFinished() { ++m_acknowledged; }
    int Acknowledged() const { return m_acknowledged; }
    // No result is reported any more; a running task is waited for.
    void Stop();
    // Requests made so far (level, quality), oldest first.
    const QList<QPair<int, int>>& Requests() const { return m_requests; }

signals:
    void on_preview_task_finished(CKrRenderThreadResult result);

private:
    CKrPreviewPlotter* m_plotter = nullptr;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<std::atomic<bool>> m_alive;
    QList<QPair<int, int>> m_requests;
    int m_acknowledged = 0;
};
