/*
 * Lets the devices of several documents take turns at one view widget. Register stores a device
 * and hands over to UseFor, which unbinds the other devices, moves the view into the document's
 * window and binds that document's device. As a reactor of the registered devices, the context
 * drops a device from its map when it detaches; DestroyFor and ReleaseHost take the view out of a
 * window.
 */
#include "KrSharedDisplayContext.h"
#include "KrDisplayContext.h"
#include "KrDocumentManager.h"
#include <QWidget>

CKrSharedDisplayContext::CKrSharedDisplayContext() : m_context(std::make_unique<CKrDisplayContext>(nullptr))
{
    if (QWidget* view = m_context->GetWidget())
        view->hide();
}

CKrSharedDisplayContext::~CKrSharedDisplayContext()
{
    // m_context is destroyed after this body and detaches the device it still holds; without the
    // removal that device would call back into an object already half gone.
    for (auto& entry : m_devices)
        entry.second->RemoveReactor(this);
    m_devices.clear();
}

void CKrSharedDisplayContext::Register(CKrDocument* document, CKrDisplayDevice* device)
{
    if (!document || !device || device->IsDetached() || device->GetContext() != m_context.get())
        return;
    if (CKrDisplayDevice* old = GetDevice(document); old && old != device)
        old->RemoveReactor(this);
    m_devices[document] = device;
    device->AddReactor(this);
    // A drawing is attached when its document opens, which it does to be
    // shown: the new device takes the view.
    UseFor(document);
}

CKrDisplayDevice* CKrSharedDisplayContext::GetDevice(CKrDocument* document) const
{
    const auto it = m_devices.find(document);
    return it == m_devices.end() ? nullptr : it->second;
}

void CKrSharedDisplayContext::UseFor(CKrDocument* document)
{
    // Null for a null or unregistered document; then each registered device lets go of the view.
    CKrDisplayDevice* device = GetDevice(document);
    for (auto& entry : m_devices)
        if (entry.second != device)
            entry.second->SetWidgetBound(false);
    m_current = document;
    QWidget* view = m_context->GetWidget();
    if (view && document) {
        CKrDocumentWindow* window = document->GetDocumentWindow();
        QWidget* host = window ? window->GetWidget() : nullptr;
        if (host && view->parentWidget() != host) {
            view->setParent(host);
            // Beneath the window's snapshot and bars.
            view->lower();
        }
    }
    // A device still bound since Create is not painted here; one that had let go is bound again
    // and redrawn.
    if (device && !device->IsWidgetBound()) {
        device->SetWidgetBound(true);
        device->Redraw();
    }
}

void CKrSharedDisplayContext::DestroyFor(CKrDocument* document)
{
    if (!document)
        return;
    if (CKrDisplayDevice* device = GetDevice(document)) {
        m_devices.erase(document);
        device->RemoveReactor(this);
        device->SetWidgetBound(false);
    }
    if (m_current != document)
        return;
    m_current = nullptr;
    CKrDocumentWindow* window = document->GetDocumentWindow();
    ReleaseHost(window ? window->GetWidget() : nullptr);
}

void CKrSharedDisplayContext::ReleaseHost(QWidget* host)
{
    QWidget* view = m_context->GetWidget();
    if (!view || !host || view->parentWidget() != host)
        return;
    // Without a parent the view outlives the host, which would otherwise delete it as its child.
    view->hide();
    view->setParent(nullptr);
}

QImage CKrSharedDisplayContext::GrabPicture() const
{
    CKrDisplayDevice* device = GetDevice(m_current);
    return device ? device->Picture() : QImage();
}

void CKrSharedDisplayContext::OnDeviceDetaching(CKrDisplayDevice* device)
{
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
        if (it->second == device) {
            // The device is told while it detaches: it removes the
            // reactor itself afterwards only from its own list.
            device->RemoveReactor(this);
            // m_current may still name the document; GetDevice then finds nothing for it and
            // GrabPicture gives a null image.
            m_devices.erase(it);
            return;
        }
}
