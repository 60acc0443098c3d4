#pragma once
// The export library's built-in bitmap plotter: a plotter whose device is a
// bitmap device of the kit. It draws one layout into a picture of the size
// asked, on white paper, as the drawing view shows the layout at its
// extents: model space in its active view, or a sheet (without a shadow)
// in its overall view, which draws model space through the sheet's
// viewports; each further viewport has a hidden view of model space of
// its own.
#include "KrPlotter.h"
#include "OdDbObject.h"
#include "OdGsModule.h"
#include <QImage>

class QPainter;

class OdGsBitmapDevice;

class CKrBuiltInBitmapPlotter : public CKrPlotterBase
{
public:
    CKrBuiltInBitmapPlotter();
    ~CKrBuiltInBitmapPlotter() override;
    CKrBuiltInBitmapPlotter(const CKrBuiltInBitmapPlotter&) = delete;
    CKrBuiltInBitmapPlotter& operator=(const CKrBuiltInBitmapPlotter&) = delete;

    // The device's output rectangle in pixels, corners in any order (y may
    // run downward).
    void OverrideScreenRect(const OdGePoint2d& first, const OdGePoint2d& second);
    // The painter that Update paints with exists between these.
    void CreatePainter() { m_painter = true; }
    void DestroyPainter() { m_painter = false; }
    // The device's views for the layout of that id, the shown one fitted
    // to the device's size at the layout's extents; false (no views) for an
    // id of anything else.
    bool InitializeLayout(const OdDbObjectId& layoutId);
    // The view of model space for a model layout, the overall view of a
    // sheet; null when the layout has none.
    OdGsView* getActiveView() const { return m_activeView; }
    OdGsView* getPaperSpaceOverallView() const { return m_overallView; }
    // Drops the layout's views.
    void DestroyLayout();
    OdGsDevice* device() const;
    // Paints the views into a picture of width x height pixels; nothing
    // without a painter. The last flag asks for a partial update, which
    // this plotter does not make (it paints all).
    void Update(double width, double height, bool partial);
    // The picture of the last update; null before one.
    QImage GetImage() const { return m_image; }
    // Shows exactly the sheet of a paper layout (its limits) on the device,
    // scaled to fit and centred, for a plot on paper of the sheet's size;
    // false for a model layout or a sheet without limits (the view stays
    // at the layout's extents).
    bool ShowSheet(const OdDbObjectId& layoutId);
    // Paints the views with the painter onto its area of width x height
    // device units, without a picture between: lines, fills and the
    // letters' outlines stay vectors on a vector device (a PDF file, a
    // printer). The area is painted white first, as the paper is.
    void Paint(QPainter& painter, double width, double height);

private:
    OdSmartPtr<OdGsBitmapDevice> m_device;
    OdGsView* m_activeView = nullptr;
    OdGsView* m_overallView = nullptr;
    bool m_painter = false;
    QImage m_image;
};
