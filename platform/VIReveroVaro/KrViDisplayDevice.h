#pragma once
// The render base's display device of a document: it draws the document's
// current layout through the kit's graphics system, into the widget of a
// display context (a screen device) or, without one, into a picture of its
// size (a bitmap device). One view shows the layout's block: model space
// through the camera of the view, a paper layout with its viewports.
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "OdDbDatabase.h"
#include "OdGsModule.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include <functional>
#include <vector>

class CKrDisplayContext;
class CKrDisplayDevice;
class QImage;
class QPainter;

// Told what happens to a display device (none of the calls needs to be
// answered).
class CKrDeviceReactor
{
public:
    virtual ~CKrDeviceReactor() = default;
    // The device painted (update or redraw).
    virtual void OnDeviceUpdated(CKrDisplayDevice* /*device*/) {}
    // The document detaches from the device; it paints nothing afterwards.
    virtual void OnDeviceDetaching(CKrDisplayDevice* /*device*/) {}
};

class CKrDisplayDevice : public OdRxObject, public CKrDisplayDeviceBase, public CKrDeviceViews
{
public:
    // A device of the database (which must outlive it, or the device must
    // be detached first) for the context (null: a bitmap device). Null for
    // a null database.
    static OdSmartPtr<CKrDisplayDevice> Create(OdDbDatabase* database, CKrDisplayContext* context);
    ~CKrDisplayDevice() override;

    // Reactors, each kept once; removal during a delivery is safe.
    void AddReactor(CKrDeviceReactor* reactor);
    void RemoveReactor(CKrDeviceReactor* reactor);
    bool HasReactor(const CKrDeviceReactor* reactor) const;

    // Sizes the device: the rectangle (corners (0, height) and (width, 0)
    // as the document gives them; any order), the layout to show (null:
    // the drawing's current one), whether to show it from scratch, the
    // size of the view in pixels and whether to paint at once.
    void SetSize(const OdGsDCRect& rect, const OdDbObjectId& layout, bool reset, double width, double height,
                 bool update);
    // The view that shows the layout; null once detached.
    OdGsView* GetActiveView() const;
    // Paints again; 1 when it painted, 0 when there is nothing to paint
    // (detached, no size).
    int Redraw();
    // Records again what changed and paints; the same answers.
    int Refresh();
    // The document's forwarding to the device: operation 1 zooms by the
    // factor a / b (b not 0), 2 pans by (a, b) pixels, 3 shows the
    // extents; answers 1 when done, 0 for an operation it does not know
    // or bad arguments.
    int Forward(int operation, OdInt64 a, OdInt64 b);
    // The document detaches: the reactors are told, the view forgets the
    // drawing and the widget is let go; the device paints nothing more.
    void Detach();
    bool IsDetached() const { return m_detached; }
    // How often the device painted (updates and redraws).
    int GetUpdateCount() const { return m_updates; }
    // The kit's device.
    OdGsDevice* GetGsDevice() const { return m_device.get(); }
    // The context the device was made for (null: a bitmap device, or
    // detached).
    CKrDisplayContext* GetContext() const { return m_context; }
    // A screen device paints into its context's widget only while bound
    // (from its making on); a shared context lets one device at a time
    // hold the widget. Nothing for a bitmap device or once detached.
    void SetWidgetBound(bool bound);
    bool IsWidgetBound() const;
    // A picture of the device's views as they are now, drawn completely
    // (null without a size or once detached).
    QImage Picture() const;
    // What the screen shows over the drawing, painted with each paint of
    // the widget (an empty function: nothing).
    void SetOverlay(std::function<void(QPainter&)> overlay);
    // The picture with the overlay painted over it (null as Picture).
    QImage PictureWithOverlay() const;

    // CKrDisplayDeviceBase
    bool isViewportNumberAdded(OdInt16 number) const override;
    void Update() override;
    void Rebuild() override;
    void Regenerate(const OdDbObjectId& object) override;
    void DropLayout(const OdDbObjectId& layout) override;
    void SetCurrentLayout(const OdDbObjectId& layout) override;
    // Shows from scratch what the drawing works in now: the block editor's
    // space while it is open (KrGetBlockEditorSpace), else the layout.
    void ShowWorkingSpace() { ShowLayout(true); }
    OdDbObjectId GetCurrentLayout() const override { return m_layout; }
    void RenderToImage(QImage& image) override;
    OdUInt32 GetBackgroundColor() const override;
    void SetBackgroundColor(OdUInt32 colour) override;

    // CKrDeviceViews
    int numViews() const override;
    OdGsView* viewAt(int index) const override;
    void clientViewInfo(int index, OdGsClientViewInfo& info) const override;

private:
    CKrDisplayDevice() = default;
    void ShowLayout(bool zoom);
    void Paint();
    OdDbObjectId LayoutBlock() const;

    OdDbDatabase* m_database = nullptr;
    CKrDisplayContext* m_context = nullptr;
    OdGsDevicePtr m_device;
    OdGsViewPtr m_view;
    OdDbObjectId m_layout;
    std::vector<CKrDeviceReactor*> m_reactors;
    int m_delivering = 0;
    int m_updates = 0;
    bool m_detached = false;
    std::function<void(QPainter&)> m_overlay;
};

using CKrDisplayDevicePtr = OdSmartPtr<CKrDisplayDevice>;
