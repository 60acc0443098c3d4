#pragma once
// The views of the kit's graphics system. A view shows drawables (a
// layout's block) through a camera: target, direction (from the target to
// the camera), up vector, and the field of the view plane it shows (width
// and height in drawing units), in parallel projection. It covers a
// rectangle of its device's window (the viewport, 0..1 of the device's
// width and height, lower left to upper right).
//
// The matrices, each an OdGeMatrix3d acting on column vectors:
//   viewingMatrix     world -> eye: the target at the origin, the camera
//                     on +Z, the up vector along +Y;
//   projectionMatrix  eye -> normalized: the field onto -1..1 in x and y
//                     (z kept);
//   screenMatrix      normalized -> device pixels of the viewport (x to
//                     the right, y downwards, z kept);
//   worldToDeviceMatrix = screen * projection * viewing, and the inverses.
// The field keeps the viewport's aspect: the larger of the two sizes asked
// for wins, the other grows.
//
// Drawing, picking and highlighting are the graphics system's: this base
// keeps the view's state and answers nothing for them; the devices of the
// graphics modules make views that do.
#include "OdArray.h"
#include "OdGe.h"
#include "OdGi.h"
#include "OdGiExtents.h"
#include "OdRxKitClass.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include <vector>

class OdDbStub;
class OdGiDrawable;
class OdGsDevice;
class OdGsModel;
class OdGsView;

// A rectangle of device pixels.
struct OdGsDCPoint
{
    int x = 0, y = 0;
    OdGsDCPoint() = default;
    OdGsDCPoint(int ax, int ay) : x(ax), y(ay) {}
    bool operator==(const OdGsDCPoint& o) const { return x == o.x && y == o.y; }
};

struct OdGsDCRect
{
    OdGsDCPoint m_min, m_max;
    OdGsDCRect() = default;
    OdGsDCRect(int xMin, int xMax, int yMin, int yMax) : m_min(xMin, yMin), m_max(xMax, yMax) {}
    int width() const { return m_max.x - m_min.x; }
    int height() const { return m_max.y - m_min.y; }
    bool isNull() const { return width() <= 0 || height() <= 0; }
    bool operator==(const OdGsDCRect& o) const { return m_min == o.m_min && m_max == o.m_max; }
};

// One step of the path to a picked drawable: the drawable's id (its
// database object) and the selection marker of the primitive hit; the
// parent is the block reference that drew it (null at the top).
class OdGiPathNode
{
public:
    virtual ~OdGiPathNode() = default;
    virtual const OdGiPathNode* parent() const = 0;
    virtual OdDbStub* persistentDrawableId() const = 0;
    virtual const OdGiDrawable* transientDrawable() const { return nullptr; }
    virtual OdGsMarker selectionMarker() const { return -1; }
    // The paper-space viewport through which the entity was seen (null
    // when it was not seen through one).
    virtual OdDbStub* viewportId() const { return nullptr; }
};

// What a pick found: the ids from the top-level entity down to the one hit
// (one id for an entity of the layout itself), and the marker.
struct OdGsPickedPath
{
    std::vector<OdDbStub*> ids;
    OdGsMarker marker = -1;
    OdDbStub* top() const { return ids.empty() ? nullptr : ids.front(); }
    // The paper-space viewport the entity was seen through, or null.
    OdDbStub* viewport = nullptr;
};

// Told each drawable a selection finds, in draw order; answering false
// stops the selection.
class OdGsSelectionReactor
{
public:
    virtual ~OdGsSelectionReactor() = default;
    virtual bool selected(const OdGiPathNode& pathNode, const OdGsView& view) = 0;
};

class OdGsView : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdGsView)

    enum Projection
    {
        kParallel = 0,
        kPerspective = 1,
    };
    enum RenderMode
    {
        kBoundingBox = -1,
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6,
    };
    // How the device points of a selection are taken: a point with its
    // pick box (one point: the centre; the box is the view's pick box
    // size), a window (two corners: objects wholly inside), a crossing
    // window (objects inside or crossing), a polygon window or crossing
    // polygon (three points or more), a fence (a polyline: objects it
    // crosses).
    // What a view paints before its drawables: nothing (an overlay), the
    // device's background, or the palette's background entry.
    enum ClearColor
    {
        kTransparent = 0,
        kDeviceBackground = 1,
        kPaletteBackground = 2,
    };
    enum SelectionMode
    {
        kPoint = 0,
        kWindow = 1,
        kCrossing = 2,
        kFence = 3,
        kWPoly = 4,
        kCPoly = 5,
    };

    OdGsView();
    ~OdGsView() override;

    // The device that holds the view; null for a view of none.
    OdGsDevice* device() const { return m_device; }
    void setDevice(OdGsDevice* device) { m_device = device; }

    // The camera. Sizes that are not finite and positive are left as they
    // were; a zero direction or an up vector along the direction is
    // replaced (direction +Z, up the Y axis or the nearest perpendicular).
    virtual void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                         double fieldWidth, double fieldHeight, Projection projection = kParallel);
    OdGePoint3d position() const { return m_target + m_direction * m_distance; }
    OdGePoint3d target() const { return m_target; }
    OdGeVector3d upVector() const { return m_up; }
    // From the target towards the camera, unit length.
    OdGeVector3d viewDirection() const { return m_direction; }
    // As asked; the field shown keeps the viewport's aspect
    // (visibleFieldWidth/Height).
    double fieldWidth() const { return m_fieldWidth; }
    double fieldHeight() const { return m_fieldHeight; }
    double visibleFieldWidth() const;
    double visibleFieldHeight() const;
    bool isPerspective() const { return false; }
    double lensLength() const { return m_lensLength; }
    void setLensLength(double length);
    bool isFrontClipped() const { return false; }
    bool isBackClipped() const { return false; }
    ClearColor clearColor() const { return m_clearColor; }
    void setClearColor(ClearColor color) { m_clearColor = color; }
    RenderMode mode() const { return m_mode; }
    void setMode(RenderMode mode) { m_mode = mode; }

    // The viewport in the device's window: 0..1 of its size, or pixels
    // (the device's size then turns them into fractions).
    void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight);
    void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
    void setViewport(const OdGsDCRect& screenRect);
    // The viewport's rectangle of device pixels (y downwards).
    void getViewport(OdGsDCRect& screenRect) const;
    // The device size in pixels that the screen matrix uses: the device's,
    // or the one set here for a view of no device (at least 1 x 1).
    void setDeviceSize(int width, int height);
    OdGsDCRect deviceRect() const;

    OdGeMatrix3d viewingMatrix() const;
    OdGeMatrix3d projectionMatrix() const;
    OdGeMatrix3d screenMatrix() const;
    OdGeMatrix3d worldToDeviceMatrix() const;
    OdGeMatrix3d eyeToWorldMatrix() const { return viewingMatrix().inverse(); }
    OdGeMatrix3d deviceToWorldMatrix() const { return worldToDeviceMatrix().inverse(); }
    // A world point in device pixels, and a device pixel as the world point
    // on the view plane through the target.
    OdGePoint2d worldToDevice(const OdGePoint3d& point) const;
    OdGePoint3d deviceToWorld(const OdGePoint2d& pixel) const;
    // Device pixels per drawing unit.
    double pixelsPerUnit() const;

    // Zoom: the field shrinks by the factor (2 shows half the width) about
    // the target, or about a device point that stays where it is; factors
    // that are not finite and positive do nothing.
    void zoom(double factor);
    void zoomAt(double factor, const OdGePoint2d& devicePoint);
    // Shows the box of world points (its projection onto the view plane),
    // grown by the margin (a fraction of its size, 0.02 by default); an
    // empty, broken or invalid box leaves the view as it is and answers
    // false. A box of no width or height is shown by its other size (a
    // single point by 1 unit about it).
    bool zoomExtents(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint, double margin = 0.0);
    // Shows the window of eye coordinates (the target at 0,0), corners in
    // any order; false for an empty or broken window.
    bool zoomWindow(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight);
    // Moves camera and target by the vector in eye coordinates (x right, y
    // up on the screen).
    void dolly(const OdGeVector3d& eyeVector);
    // Moves camera and target by the world vector.
    void pan(const OdGeVector3d& worldVector);

    // The box of what the view shows in eye coordinates (the viewing
    // matrix applied); false when it shows nothing or cannot tell.
    virtual bool viewExtents(OdGeExtents3d& /*extents*/) { return false; }

    // What the view shows: drawables (a layout's block record, a block, an
    // entity) each with the graphics model that caches them (may be null).
    virtual bool add(OdGiDrawable* drawable, OdGsModel* model);
    virtual bool erase(OdGiDrawable* drawable);
    virtual void eraseAll();
    int numDrawables() const { return int(m_drawables.size()); }
    // Keeps the object alive as long as the view lives (a drawable made for
    // this view alone, which the view then owns).
    void keepAlive(const OdRxObjectPtr& object) { m_kept.push_back(object); }
    OdGiDrawable* drawableAt(int index) const;
    OdGsModel* modelAt(int index) const;

    // The viewport object the view shows (null for none).
    OdDbStub* viewportObjectId() const { return m_viewportId; }
    void setViewportObjectId(OdDbStub* id) { m_viewportId = id; }

    // Pick box half-size in pixels (kPoint selections); at least 1.
    int pickBoxSize() const { return m_pickBox; }
    void setPickBoxSize(int pixels) { m_pickBox = pixels < 1 ? 1 : pixels; }

    // Selects through the view: tells the reactor each drawable found, in
    // draw order, with its path. The base finds nothing.
    virtual void select(const OdGePoint2d* devicePoints, int numPoints, OdGsSelectionReactor* reactor,
                        SelectionMode mode = kCrossing);
    // The paths select finds (all of them).
    std::vector<OdGsPickedPath> pick(const OdGePoint2d* devicePoints, int numPoints, SelectionMode mode);

    // Highlight of objects by their paths (top id first); hover highlight
    // of one path (empty: none). The base keeps them for a graphics system
    // to draw.
    virtual void highlight(const OdGsPickedPath& path, bool on);
    virtual void clearHighlight();
    const std::vector<OdGsPickedPath>& highlighted() const { return m_highlighted; }
    virtual void setHover(const OdGsPickedPath& path);
    const OdGsPickedPath& hover() const { return m_hover; }

    // Top-level entities the view leaves out while they are dragged (their
    // moved preview is drawn over the view instead); empty: none.
    void setDragged(const std::vector<OdDbStub*>& ids)
    {
        if (ids == m_dragged)
            return;
        m_dragged = ids;
        invalidate();
    }
    const std::vector<OdDbStub*>& dragged() const { return m_dragged; }

    // The view's picture is out of date (all of it).
    virtual void invalidate();
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    bool isVisible() const { return m_visible; }
    virtual void show() { m_visible = true; }
    virtual void hide() { m_visible = false; }

    // An interactive change (a pan or zoom that follows the mouse): begun
    // and ended in pairs, nested changes counted; an end without a begin
    // changes nothing.
    void beginInteractivity() { ++m_interactivity; }
    void endInteractivity()
    {
        if (m_interactivity > 0)
            --m_interactivity;
    }
    bool isInInteractivity() const { return m_interactivity > 0; }

protected:
    // After any change of the camera or the viewport.
    virtual void onViewChanged() { invalidate(); }

private:
    // The field's size as shown: the aspect of the viewport in pixels.
    void visibleField(double& width, double& height) const;
    void setField(double width, double height);

    OdGsDevice* m_device = nullptr;
    OdGePoint3d m_target;
    OdGeVector3d m_direction{0.0, 0.0, 1.0};
    OdGeVector3d m_up{0.0, 1.0, 0.0};
    double m_distance = 1.0;
    double m_fieldWidth = 1.0;
    double m_fieldHeight = 1.0;
    double m_lensLength = 50.0;
    RenderMode m_mode = k2DOptimized;
    ClearColor m_clearColor = kDeviceBackground;
    OdGePoint2d m_viewportMin{0.0, 0.0};
    OdGePoint2d m_viewportMax{1.0, 1.0};
    int m_deviceWidth = 1;
    int m_deviceHeight = 1;
    std::vector<std::pair<OdGiDrawable*, OdGsModel*>> m_drawables;
    std::vector<OdRxObjectPtr> m_kept;
    OdDbStub* m_viewportId = nullptr;
    int m_pickBox = 3;
    std::vector<OdGsPickedPath> m_highlighted;
    OdGsPickedPath m_hover;
    std::vector<OdDbStub*> m_dragged;
    bool m_valid = false;
    bool m_visible = true;
    int m_interactivity = 0;
};

using OdGsViewPtr = OdSmartPtr<OdGsView>;
