// The plot picture: a raster picture of the layout a device shows, for the
// kit's PDF export.
#include "KrBitmapPlotter.h"
#include "KrDebugSettings.h"
#include "KrExportSettings.h"
#include "KrExtensionsImpl.h"
#include "KrKernelFeatures.h"
#include "KrRasterImageAccess.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include <vector>

namespace {
// Puts the print-stamp switches back on every way out.
class PlotPictureStampGuard
{
public:
    // The initialisers record both switches before the body changes them, so the order matters.
    // With the extension's switch set, IsPrintStampEnabled answers false, which keeps the stamp
    // out of the picture.
    PlotPictureStampGuard(CKrBuiltInBitmapPlotter& plotter, CKrDbRootExtensionImpl& extension)
        : m_plotter(plotter), m_extension(extension), m_plotterStamp(plotter.IsUsePrintStamp()),
          m_suppressed(extension.IsPrintStampSuppressed())
    {
        plotter.SetUsePrintStamp(false);
        extension.SuppressPrintStamp(true);
    }
    // Writes back the recorded values rather than fixed ones, so a caller that had suppressed the
    // stamp already still finds it suppressed.
    ~PlotPictureStampGuard()
    {
        m_extension.SuppressPrintStamp(m_suppressed);
        m_plotter.SetUsePrintStamp(m_plotterStamp);
    }
    PlotPictureStampGuard(const PlotPictureStampGuard&) = delete;
    PlotPictureStampGuard& operator=(const PlotPictureStampGuard&) = delete;

private:
    // Held by reference: the plotter and the extension must outlive the guard, so the guard is
    // declared after the plotter.
    CKrBuiltInBitmapPlotter& m_plotter;
    CKrDbRootExtensionImpl& m_extension;
    bool m_plotterStamp;
    bool m_suppressed;
};

// Tears the plotter's painter and layout down on every way out.
struct PlotPictureLayoutGuard
{
    CKrBuiltInBitmapPlotter& plotter;
    // Painter first, then layout. After a successful render DestroyPainter has already run once
    // before GetImage, so it runs a second time here.
    ~PlotPictureLayoutGuard()
    {
        plotter.DestroyPainter();
        plotter.DestroyLayout();
    }
};

// The layout to render: the sheet that owns a paper-space viewport, else
// the layout being exported.
OdDbObjectId plotPictureLayout(OdDbStub* viewportId, const CKrExportSettings& settings, bool& paperViewport)
{
    paperViewport = false;
    const OdDbObjectId id(viewportId);
    // A null id, or an object that is no OdDbViewport, falls through to the layout of the export
    // settings.
    const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject();
    if (const auto* viewport = OdDbViewport::cast(object.get()))
    {
        paperViewport = true;
        const OdDbObjectPtr owner = viewport->ownerId().openObject();
        const auto* block = OdDbBlockTableRecord::cast(owner.get());
        return block ? block->getLayoutId() : OdDbObjectId();
    }
    return settings.GetLayoutId();
}
} // namespace

// Renders the source view's scene through a private bitmap plotter and wraps the result as a kit
// image. A null result means that there is no picture, be it a refused request, a missing object
// or a kit error.
OdSmartPtr<OdGiRasterImage> CKrDbRootExtensionImpl::GetPlotPicture(int width, int height, OdGsDevice* device)
{
    if (!CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("pdfgspicture"))) || !device || width < 1 ||
        height < 1)
        return OdSmartPtr<OdGiRasterImage>();
    CKrExportSettings* settings = GetPDFSettingsContext()->GetExportSettings();
    if (!settings || KrResourcesDisableOpenGLPrinting() || device->numViews() < 1)
        return OdSmartPtr<OdGiRasterImage>();

    const OdGsView* source = nullptr;
    // The first visible view wins; views after it are not looked at.
    for (int i = 0; i < device->numViews() && !source; ++i)
    {
        const OdGsView* view = device->viewAt(i);
        if (view && view->isVisible())
            source = view;
    }
    // Only hidden-line and shaded views are pictured.
    if (!source || source->mode() < OdGsView::kHiddenLine)
        return OdSmartPtr<OdGiRasterImage>();

    CKrBuiltInBitmapPlotter plotter;
    PlotPictureStampGuard stamps(plotter, *this);
    plotter.SetExportSettings(settings);
    // Only OdError becomes a null result; other exceptions pass through. The guards run in both
    // cases.
    try
    {
        bool paperViewport = false;
        const OdDbObjectId layoutId = plotPictureLayout(source->viewportObjectId(), *settings, paperViewport);
        const OdDbObjectPtr layoutObject = layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject();
        const OdDbLayout* layout = OdDbLayout::cast(layoutObject.get());
        if (!layout)
            return OdSmartPtr<OdGiRasterImage>();

        // The corners run from bottom left to top right with y growing downwards: 800 by 600 gives
        // (0, 600) and (800, 0).
        plotter.OverrideScreenRect(OdGePoint2d(0.0, height), OdGePoint2d(width, 0.0));
        // Made before CreatePainter, so that a throw from it or from InitializeLayout still tears
        // down what exists.
        PlotPictureLayoutGuard teardown{plotter};
        plotter.CreatePainter();
        plotter.InitializeLayout(layoutId);
        OdGsView* target = layout->isModelLayout() ? plotter.getActiveView() : plotter.getPaperSpaceOverallView();
        if (!target)
            return OdSmartPtr<OdGiRasterImage>();

        // One view: the one of the source's viewport, with its camera.
        OdGsDevice* plotDevice = plotter.device();
        // Collected first and erased after the loop, because erasing inside it would change the
        // indexes and the view count being walked.
        std::vector<OdGsView*> others;
        OdGsView* shown = nullptr;
        for (int i = 0; i < plotDevice->numViews(); ++i)
        {
            OdGsView* view = plotDevice->viewAt(i);
            if (!view)
                continue;
            if (view->viewportObjectId() != source->viewportObjectId())
            {
                others.push_back(view);
                continue;
            }
            shown = view;
            view->show();
            // A model view is stretched over the whole picture. A paper viewport keeps its place
            // on the sheet.
            if (!paperViewport)
                view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
            // The projection is set to parallel whatever the source uses; the rest of the camera
            // is the source's.
            view->setView(source->position(), source->target(), source->upVector(), source->fieldWidth(),
                          source->fieldHeight(), OdGsView::kParallel);
        }
        for (OdGsView* view : others)
            plotDevice->eraseView(view);
        // No plotter view belongs to the source's viewport object, so there is nothing to render.
        if (!shown)
            return OdSmartPtr<OdGiRasterImage>();

        plotter.Update(double(width), double(height), false);
        plotter.DestroyPainter();
        const QImage picture = plotter.GetImage();
        if (picture.isNull())
            return OdSmartPtr<OdGiRasterImage>();
        // Set by KrNewKernelRasterImage through its reference parameter, and used only once the
        // image is known to exist.
        CKrRasterImageAccess* access = nullptr;
        OdSmartPtr<OdGiRasterImage> image = KrNewKernelRasterImage(access);
        if (!image)
            return OdSmartPtr<OdGiRasterImage>();
        access->Fill(picture, 4);
        return image;
    }
    catch (const OdError&)
    {
        return OdSmartPtr<OdGiRasterImage>();
    }
}
