#pragma once
// The kit's graphics devices: views that draw through the graphics cache,
// a bitmap device that paints into a QImage, a screen device that paints
// into a widget handed to it, the graphics modules "WinBitmap.txv" and
// "WinOpenGL.txv" that make them, and pictures of a drawing.
//
// Painting links QtGui only: the screen device takes its widget as a
// QObject that is a QPaintDevice (a QWidget is both) and watches its paint
// and resize events.
#include "OdGsCache.h"
#include "OdGsModule.h"
#include "OdGsPainter.h"
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

class OdDbDatabase;
class QObject;
class QPainter;

// A view of the kit's devices.
class OdGsViewImpl : public OdGsView
{
public:
    OdGsViewImpl();
    ~OdGsViewImpl() override;

    // Paints the view's drawables into its viewport; the painter paints on
    // the device's whole area. Entities without an up-to-date recording are
    // recorded unless recordMissing is false (then they are left out).
    void paint(QPainter& painter, bool recordMissing = true);
    // Records, in draw order from where it stopped, the entities of the
    // view's drawables that need it, for at most `seconds`; true when
    // nothing is left to record.
    bool prepare(double seconds);

    // The world box of what the view shows (through the cache); false
    // when it shows nothing.
    bool drawablesExtents(OdGeExtents3d& extents);
    // The world box's corners through the viewing matrix.
    bool viewExtents(OdGeExtents3d& extents) override;
    // Shows what the view shows (its extents grown by the margin); an
    // empty drawing shows its limits (LIMMIN/LIMMAX, or the layout's).
    void zoomToExtents(double margin = 0.02);

    // Selection (device points; see OdGsView::SelectionMode): entities of
    // the view's drawables in draw order, each with its path of block
    // references.
    void select(const OdGePoint2d* devicePoints, int numPoints, OdGsSelectionReactor* reactor,
                SelectionMode mode = kCrossing) override;

    // Builds what picks in a plan view use (an index of the entities'
    // boxes) ahead of the first pick; a pick builds it itself when it is
    // missing or out of date. The screen device calls it once the drawing
    // has been still for a moment after an update.
    void preparePicking();
    // Whether what preparePicking builds is there and up to date.
    bool isPickingPrepared();
    // How often the pick index was built whole. After changes that leave a
    // block's entities as they were it is brought up to date instead: what
    // was recorded again is boxed again.
    int pickIndexBuilds() const { return m_pickIndexBuilds; }

    // The cache the view draws a drawable with: the model given with it,
    // else its device's.
    OdGsCacheModel* modelFor(int index) const;

    void setHighlightStyle(const OdGsHighlightStyle& style) { m_highlight = style; }
    const OdGsHighlightStyle& highlightStyle() const { return m_highlight; }

private:
    OdGsWalkSettings settings(const OdGeMatrix3d& worldToDevice) const;
    OdDbDatabase* database() const;
    bool paperLayout(OdGePoint2d& paperMin, OdGePoint2d& paperMax) const;

    // A grid of the world boxes of a block's entities, for picks in plan
    // views; rebuilt when anything recorded changed.
    struct PickIndex;
    const PickIndex* pickIndex(int drawable);
    // The block and model a pick index of the drawable is for; false when
    // the drawable gets none (not a block, a paper space, no model).
    bool pickIndexKey(int drawable, OdDbStub*& block, OdGsCacheModel*& model) const;
    bool pickIndexCurrent(OdDbStub* block, OdGsCacheModel* model) const;

    OdGsHighlightStyle m_highlight;
    mutable std::vector<ODCOLORREF> m_paperPalette;
    std::unique_ptr<PickIndex> m_pickIndex;
    int m_pickIndexBuilds = 0;
    int m_prepareDrawable = 0;
    int m_prepareEntity = 0;
};

// The devices' common base: views of OdGsViewImpl, a cache of its own for
// drawables added without one, the background and palette.
class OdGsPaintDevice : public OdGsDevice
{
public:
    OdGsPaintDevice();
    ~OdGsPaintDevice() override;

    OdGsViewPtr createView() override;
    OdGsModelPtr createModel() override;
    // The device's own cache.
    OdGsCacheModel* defaultModel() const { return m_model.get(); }

    // Paints the background and every visible view.
    void paint(QPainter& painter, bool recordMissing = true);
    // Whether the background is painted (true) or left transparent.
    void setPaintsBackground(bool paints) { m_paintsBackground = paints; }
    bool paintsBackground() const { return m_paintsBackground; }
    // Whether a layout's sheet casts its shadow (true); a plot's sheet is
    // the paper itself and casts none.
    void setSheetShadow(bool shadow) { m_sheetShadow = shadow; }
    bool sheetShadow() const { return m_sheetShadow; }

private:
    std::shared_ptr<OdGsCacheModel> m_model;
    bool m_paintsBackground = true;
    bool m_sheetShadow = true;
};

// Paints into a picture of the device's size.
class OdGsBitmapDevice : public OdGsPaintDevice
{
public:
    static OdSmartPtr<OdGsBitmapDevice> createObject();
    void update(OdGsDCRect* updatedRect = nullptr) override;
    // The picture of the last update (null before one).
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

// Paints into a widget: each update records what is missing in pieces of
// at most a few dozen milliseconds through the event loop, shows what is
// recorded so far, and paints the whole once all is recorded; the widget's
// paint events show the last picture, its resizes resize the device.
class OdGsScreenDevice : public OdGsPaintDevice
{
public:
    static OdSmartPtr<OdGsScreenDevice> createObject();
    ~OdGsScreenDevice() override;
    // The widget (a QObject that is a QPaintDevice); null detaches.
    // Anything else is refused (false).
    bool setWidget(QObject* widget);
    QObject* widget() const;
    void update(OdGsDCRect* updatedRect = nullptr) override;
    // Whether an update is still recording in pieces.
    bool isUpdating() const;
    // The last picture shown.
    const QImage& image() const;
    // How long one piece may record, in seconds (0.03 by default).
    void setSliceSeconds(double seconds);
    // What the widget's paint shows over the picture (an empty function:
    // nothing); the painter paints on the widget.
    void setOverlay(std::function<void(QPainter&)> overlay);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct Impl;
};

// The graphics modules: "WinBitmap.txv" and "WinOpenGL.txv" both make
// bitmap devices and screen devices. Registering twice registers once.
void odgsRegisterGraphicsModules();
void odgsUnregisterGraphicsModules();

struct OdGsPictureOptions
{
    // The background the colours are chosen for (colour 7 stands out on it).
    ODCOLORREF background = ODRGB(255, 255, 255);
    // Whether the picture leaves the background transparent.
    bool transparent = false;
    // The block to show: a layout's (null: model space).
    OdDbStub* block = nullptr;
    double margin = 0.02;
};

// A picture of the drawing at its extents; null for no database, no size,
// or a block that does not open.
QImage odgsPicture(OdDbDatabase* database, const QSize& size, const OdGsPictureOptions& options = OdGsPictureOptions());
