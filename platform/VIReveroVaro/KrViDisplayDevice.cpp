/*
 * Shows one block of a drawing (the block editor's space, a layout's block or model space) in one
 * view of a graphics device that paints into a widget or a bitmap. Changes of layout go through
 * ShowLayout, which refills the view, sets the camera and only invalidates; painting goes through
 * Paint, which updates the device and then tells the reactors. Detach ends the work for good: it
 * tells the reactors, empties the view and lets go of widget, context and database, after which
 * the painting calls return at once.
 */
#include "KrViDisplayDevice.h"
#include "KrDrawingQueries.h"
#include "KrDisplayContext.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdGsDevices.h"
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// The model background of the screen: black, as drawings are shown.
constexpr ODCOLORREF kBackground = 0x00000000;
} // namespace

OdSmartPtr<CKrDisplayDevice> CKrDisplayDevice::Create(OdDbDatabase* database, CKrDisplayContext* context)
{
    if (!database)
        return OdSmartPtr<CKrDisplayDevice>();
    OdSmartPtr<CKrDisplayDevice> device(static_cast<const CKrDisplayDevice*>(new CKrDisplayDevice));
    device->m_database = database;
    device->m_context = context;
    // A context whose widget has been deleted gives null here too, and so leads to a bitmap
    // device.
    CKrDisplayWidget* widget = context ? context->GetWidget() : nullptr;
    if (widget) {
        OdSmartPtr<OdGsScreenDevice> screen = OdGsScreenDevice::createObject();
        screen->setWidget(widget);
        device->m_device = OdGsDevicePtr(screen);
        context->SetDevice(device.get());
    } else {
        device->m_device = OdGsDevicePtr(OdGsBitmapDevice::createObject());
    }
    device->m_device->setLogicalPalette(odcmAcadPalette(kBackground), 256);
    device->m_device->setBackgroundColor(kBackground);
    device->m_view = device->m_device->createView();
    device->m_device->addView(device->m_view.get());
    // ShowLayout reads m_layout and fills m_view, so both have to be set before it runs.
    device->m_layout = database->currentLayoutId();
    device->ShowLayout(true);
    return device;
}

CKrDisplayDevice::~CKrDisplayDevice()
{
    // With a shared context another device may hold the widget by now; its entry must stay.
    if (m_context && m_context->GetDevice() == this)
        m_context->SetDevice(nullptr);
}

void CKrDisplayDevice::AddReactor(CKrDeviceReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CKrDisplayDevice::RemoveReactor(CKrDeviceReactor* reactor)
{
    const auto it = std::find(m_reactors.begin(), m_reactors.end(), reactor);
    if (it == m_reactors.end())
        return;
    // Paint and Detach walk the list by index. Erasing here would shift it: if reactor 0 of 3
    // removed itself, the next would slide into slot 0 and be skipped.
    if (m_delivering)
        *it = nullptr; // dropped when the delivery ends
    else
        m_reactors.erase(it);
}

bool CKrDisplayDevice::HasReactor(const CKrDeviceReactor* reactor) const
{
    // A null argument is turned away first, as it would match a slot emptied during a delivery.
    return reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

OdDbObjectId CKrDisplayDevice::LayoutBlock() const
{
    // An open block editor wins over the layout. Model space is the last resort, for a layout id
    // that is null or no longer opens as a layout.
    const OdDbObjectId editor = KrGetBlockEditorSpace(m_database);
    if (!editor.isNull())
        return editor;
    if (auto* layout = OdDbLayout::cast(KrOpenForReadOrNull(m_layout).get()))
        return layout->getBlockTableRecordId();
    return m_database ? m_database->getModelSpaceId() : OdDbObjectId();
}

namespace {
// Shows model space as the drawing's active viewport record keeps it (the
// view its file was saved with); false when the record holds no view of
// its own (a new drawing's centre 0,0 and height 1).
bool showSavedModelView(OdDbDatabase* database, OdGsView* view)
{
    OdDbObjectPtr table = KrOpenForReadOrNull(database->getViewportTableId());
    const auto* vports = OdDbSymbolTable::cast(table.get());
    const OdDbObjectPtr object = KrOpenForReadOrNull(vports ? vports->getAt(OdString("*Active")) : OdDbObjectId());
    const auto* vport = OdDbViewportTableRecord::cast(object.get());
    if (!vport)
        return false;
    const OdGePoint2d center = vport->centerPoint();
    const double height = vport->height();
    // Written as a negated comparison next to the finite checks, so zero, negative and NaN heights
    // all count as no saved view.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(height) || !(height > 0.0) ||
        (center.x == 0.0 && center.y == 0.0 && height == 1.0))
        return false;
    const OdGePoint3d target = vport->target();
    OdGeVector3d direction = vport->viewDirection();
    // A direction of no length cannot be normalised; looking straight down stands in for it.
    if (direction.length() < 1e-12)
        direction = OdGeVector3d(0, 0, 1);
    // The up vector must not be parallel to the line of sight. Looking along Z, from above or
    // below, Y is up; otherwise Z is.
    const bool plan = std::fabs(std::fabs(direction.normal().z) - 1.0) < 1e-12;
    const OdGeVector3d up = plan ? OdGeVector3d(0, 1, 0) : OdGeVector3d(0, 0, 1);
    view->setView(target + direction.normal(), target, up, height, height);
    // The centre lies in the view's plane, measured from the target.
    const double half = height * 0.5;
    // The window has almost no width, so its height alone sets the scale, whatever the device's
    // proportions. Height 100 and centre (50, 20) give half = 50 and a window from (49.99995, -30)
    // to (50.00005, 70).
    return view->zoomWindow(OdGePoint2d(center.x - half * 1e-6, center.y - half),
                            OdGePoint2d(center.x + half * 1e-6, center.y + half));
}
} // namespace

void CKrDisplayDevice::ShowLayout(bool zoom)
{
    if (m_detached || !m_view)
        return;
    m_view->eraseAll();
    const OdDbObjectPtr block = KrOpenForReadOrNull(LayoutBlock());
    if (auto* drawable = dynamic_cast<OdGiDrawable*>(block.get()))
        m_view->add(drawable, nullptr);
    // Cleared first, so that the id of the layout shown before does not remain when m_layout
    // cannot be opened.
    m_view->setViewportObjectId(nullptr);
    if (auto* layout = OdDbLayout::cast(KrOpenForReadOrNull(m_layout).get()))
        m_view->setViewportObjectId(static_cast<OdDbStub*>(layout->activeViewportId()));
    const bool model = m_database && LayoutBlock() == m_database->getModelSpaceId();
    // showSavedModelView sets the camera itself when it succeeds; the extents are shown only for
    // other blocks or when model space has no usable saved view.
    if (zoom && !(model && showSavedModelView(m_database, m_view.get())))
        if (auto* view = dynamic_cast<OdGsViewImpl*>(m_view.get())) {
            // A sheet is seen from above, whatever the view of the model
            // shown before looked at.
            if (!model) {
                const OdGePoint3d target = view->target();
                view->setView(target + OdGeVector3d(0, 0, 1), target, OdGeVector3d(0, 1, 0), view->fieldWidth(),
                              view->fieldHeight());
            }
            view->zoomToExtents();
        }
    m_device->invalidate();
}

void CKrDisplayDevice::Paint()
{
    m_device->update();
    ++m_updates;
    // A counter and not a flag, because a reactor may paint again from its callback; only the
    // outermost delivery removes the emptied slots.
    ++m_delivering;
    // The count is taken once, so a reactor added during the delivery is first told at the next
    // one. Indexing stays valid even when that addition makes the vector reallocate.
    const size_t count = m_reactors.size();
    for (size_t i = 0; i < count; ++i)
        if (CKrDeviceReactor* r = m_reactors[i])
            r->OnDeviceUpdated(this);
    if (--m_delivering == 0)
        m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), nullptr), m_reactors.end());
}

void CKrDisplayDevice::SetSize(const OdGsDCRect& rect, const OdDbObjectId& layout, bool reset, double width,
                               double height, bool update)
{
    if (m_detached)
        return;
    // A usable width is cut to whole pixels (800.7 gives 800); zero, negative, infinite or NaN
    // falls back to the rectangle, whose sign is dropped because its corners come in any order.
    // The height is treated alike.
    const int w = std::isfinite(width) && width > 0.0 ? int(width) : std::abs(rect.width());
    const int h = std::isfinite(height) && height > 0.0 ? int(height) : std::abs(rect.height());
    m_device->onSize(OdGsDCRect(0, std::max(w, 0), 0, std::max(h, 0)));
    const OdDbObjectId shown = layout.isNull() && m_database ? m_database->currentLayoutId() : layout;
    const bool changed = shown != m_layout;
    m_layout = shown;
    // With the same layout and no reset the camera stays as it is, so a plain resize keeps the
    // user's zoom and pan.
    if (changed || reset)
        ShowLayout(true);
    if (update)
        Paint();
}

OdGsView* CKrDisplayDevice::GetActiveView() const
{
    return m_detached ? nullptr : m_view.get();
}

int CKrDisplayDevice::Redraw()
{
    if (m_detached || m_device->width() <= 0 || m_device->height() <= 0)
        return 0;
    m_device->invalidate();
    Paint();
    return 1;
}

// Unlike Redraw it does not invalidate first, so the device decides from its own state what needs
// painting.
int CKrDisplayDevice::Refresh()
{
    if (m_detached || m_device->width() <= 0 || m_device->height() <= 0)
        return 0;
    Paint();
    return 1;
}

int CKrDisplayDevice::Forward(int operation, OdInt64 a, OdInt64 b)
{
    if (m_detached || !m_view)
        return 0;
    switch (operation) {
    case 1:
        if (b == 0 || a <= 0 || b < 0)
            return 0;
        // The factor is a fraction of integers: a = 3 and b = 2 zoom by 1.5.
        m_view->zoom(double(a) / double(b));
        break;
    case 2:
        // Pixels become drawing units, and the camera moves against the drawing: a = 100, b = 50
        // at 4 pixels per unit dolly by (-25, 12.5), which shifts the drawing right and down. The
        // lower bound keeps the division from hitting zero.
        m_view->dolly(OdGeVector3d(-double(a) / std::max(m_view->pixelsPerUnit(), 1e-12),
                                   double(b) / std::max(m_view->pixelsPerUnit(), 1e-12), 0.0));
        break;
    case 3:
        if (auto* view = dynamic_cast<OdGsViewImpl*>(m_view.get()))
            view->zoomToExtents();
        break;
    default:
        return 0;
    }
    // Only marks the device as out of date; the caller paints afterwards, for example with
    // Refresh.
    m_device->invalidate();
    return 1;
}

void CKrDisplayDevice::Detach()
{
    if (m_detached)
        return;
    // The reactors are told while m_detached is still false and the context and database are set,
    // so they can still query the device or take its Picture.
    ++m_delivering;
    const size_t count = m_reactors.size();
    for (size_t i = 0; i < count; ++i)
        if (CKrDeviceReactor* r = m_reactors[i])
            r->OnDeviceDetaching(this);
    if (--m_delivering == 0)
        m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), nullptr), m_reactors.end());
    m_detached = true;
    if (m_view)
        m_view->eraseAll();
    if (auto* screen = dynamic_cast<OdGsScreenDevice*>(m_device.get())) {
        screen->setOverlay({});
        screen->setWidget(nullptr);
    }
    // Cleared only if this device still holds the place. m_device itself is kept, so
    // GetBackgroundColor still answers after the detach.
    if (m_context && m_context->GetDevice() == this)
        m_context->SetDevice(nullptr);
    m_context = nullptr;
    m_database = nullptr;
}

void CKrDisplayDevice::SetWidgetBound(bool bound)
{
    auto* screen = dynamic_cast<OdGsScreenDevice*>(m_device.get());
    if (m_detached || !screen || !m_context)
        return;
    CKrDisplayWidget* widget = m_context->GetWidget();
    if (bound) {
        if (screen->widget() != widget)
            screen->setWidget(widget);
        // Replaces whichever device the context named before; that is why the branch below clears
        // the entry only when it is this device's own.
        m_context->SetDevice(this);
    } else {
        if (screen->widget())
            screen->setWidget(nullptr);
        if (m_context->GetDevice() == this)
            m_context->SetDevice(nullptr);
    }
}

bool CKrDisplayDevice::IsWidgetBound() const
{
    auto* screen = dynamic_cast<OdGsScreenDevice*>(m_device.get());
    // The widget is tested for null first: if the view has been deleted, two null pointers would
    // otherwise compare equal and count as bound.
    return !m_detached && screen && m_context && screen->widget() &&
           screen->widget() == static_cast<QObject*>(m_context->GetWidget());
}

QImage CKrDisplayDevice::Picture() const
{
    auto* paint = dynamic_cast<OdGsPaintDevice*>(m_device.get());
    if (m_detached || !paint || m_device->width() <= 0 || m_device->height() <= 0)
        return QImage();
    QImage picture(m_device->width(), m_device->height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    paint->paint(painter, true);
    return picture;
}

void CKrDisplayDevice::SetOverlay(std::function<void(QPainter&)> overlay)
{
    // Copied before the move below, because PictureWithOverlay needs the function as well as the
    // screen device.
    m_overlay = overlay;
    if (auto* screen = dynamic_cast<OdGsScreenDevice*>(m_device.get()))
        screen->setOverlay(std::move(overlay));
}

QImage CKrDisplayDevice::PictureWithOverlay() const
{
    QImage picture = Picture();
    if (!picture.isNull() && m_overlay) {
        QPainter painter(&picture);
        m_overlay(painter);
    }
    return picture;
}

bool CKrDisplayDevice::isViewportNumberAdded(OdInt16 number) const
{
    auto* layout = OdDbLayout::cast(KrOpenForReadOrNull(m_layout).get());
    if (!layout || layout->isModelLayout())
        return false;
    // 1 is the sheet itself; the others are the numbers of the sheet's
    // viewports that are on.
    if (number == 1)
        return true;
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        const OdDbObjectPtr object = KrOpenForReadOrNull(id);
        const auto* viewport = OdDbViewport::cast(object.get());
        if (viewport && viewport->number() == number && viewport->isOn() && viewport->status() >= 0)
            return true;
    }
    return false;
}

void CKrDisplayDevice::Update()
{
    // Has no size check, unlike Redraw and Refresh: even without a size it counts as an update and
    // the reactors are told.
    if (!m_detached)
        Paint();
}

void CKrDisplayDevice::Rebuild()
{
    if (m_detached)
        return;
    // With the cache emptied, the paint below has to record the drawing anew instead of reusing
    // what it kept.
    if (auto* paint = dynamic_cast<OdGsPaintDevice*>(m_device.get()))
        if (OdGsCacheModel* cache = paint->defaultModel())
            cache->clear();
    m_device->invalidate();
    Paint();
}

void CKrDisplayDevice::Regenerate(const OdDbObjectId& object)
{
    if (m_detached)
        return;
    if (auto* paint = dynamic_cast<OdGsPaintDevice*>(m_device.get()))
        if (OdGsCacheModel* cache = paint->defaultModel()) {
            // A null id means the whole drawing; otherwise only that object's record goes. In
            // contrast to Rebuild nothing is painted here, so several objects can be regenerated
            // before one paint.
            if (object.isNull())
                cache->clear();
            else
                cache->drop(static_cast<OdDbStub*>(object));
        }
    m_device->invalidate();
}

void CKrDisplayDevice::DropLayout(const OdDbObjectId& layout)
{
    if (m_detached || layout != m_layout)
        return;
    // The layout shown is gone: the drawing's current one is shown.
    m_layout = m_database ? m_database->currentLayoutId() : OdDbObjectId();
    // The database may still name the dropped layout as current. A null id then makes LayoutBlock
    // fall back to model space, unless the block editor is open.
    if (m_layout == layout)
        m_layout = OdDbObjectId();
    ShowLayout(true);
}

void CKrDisplayDevice::SetCurrentLayout(const OdDbObjectId& layout)
{
    if (m_detached || layout == m_layout)
        return;
    m_layout = layout;
    // Invalidates without painting; the new layout appears with the next paint.
    ShowLayout(true);
}

void CKrDisplayDevice::RenderToImage(QImage& image)
{
    if (m_detached || !m_database || image.isNull())
        return;
    OdGsPictureOptions options;
    options.background = m_device->getBackgroundColor();
    // The picture is made from the block at the image's own size, not through m_view, so the
    // camera on the screen stays untouched and the device needs no size of its own.
    options.block = static_cast<OdDbStub*>(LayoutBlock());
    const QImage picture = odgsPicture(m_database, image.size(), options);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
}

void CKrDisplayDevice::SetBackgroundColor(OdUInt32 colour)
{
    if (m_detached)
        return;
    // The top byte is dropped before the comparison, so 0xFF000000 over a black background changes
    // nothing and causes no paint.
    const ODCOLORREF background = colour & 0x00FFFFFFu;
    if (background == m_device->getBackgroundColor())
        return;
    // The palette is built for a given background, so the two are changed together.
    m_device->setLogicalPalette(odcmAcadPalette(background), 256);
    m_device->setBackgroundColor(background);
    m_device->invalidate();
    Paint();
}

OdUInt32 CKrDisplayDevice::GetBackgroundColor() const
{
    const ODCOLORREF c = m_device->getBackgroundColor();
    // Packed as opaque alpha, red, green, blue from the top byte down: red 0x12, green 0x34 and
    // blue 0x56 give 0xFF123456.
    return 0xFF000000u | (OdUInt32(ODGETRED(c)) << 16) | (OdUInt32(ODGETGREEN(c)) << 8) | OdUInt32(ODGETBLUE(c));
}

int CKrDisplayDevice::numViews() const
{
    return m_detached ? 0 : m_device->numViews();
}

OdGsView* CKrDisplayDevice::viewAt(int index) const
{
    // numViews is 0 once detached, so no index passes then and clientViewInfo finds no view
    // either.
    return index >= 0 && index < numViews() ? m_device->viewAt(index) : nullptr;
}

void CKrDisplayDevice::clientViewInfo(int index, OdGsClientViewInfo& info) const
{
    // Without a view, or with a view that has no viewport id, info keeps what the caller put in
    // it.
    if (OdGsView* view = viewAt(index))
        if (view->viewportObjectId())
            info.viewportObjectId = OdDbObjectId(view->viewportObjectId());
}
