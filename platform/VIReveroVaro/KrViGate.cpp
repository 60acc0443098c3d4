/*
 * Makes the display devices and selection sets of documents, and lets windows share one display
 * context through a weak pointer that does not keep it alive. A new device is registered with the
 * shared context only when that context exists already and is the one the device is made for.
 */
#include "KrViGate.h"
#include "KrSharedDisplayContext.h"
#include "KrViSelectionSet.h"
#include <QImage>

CViReveroVaroGateImpl& CViReveroVaroGateImpl::Get()
{
    // Asked on each call, so a gate registered later takes over from the fallback below; state set
    // on the fallback stays behind with it.
    if (auto* registered = dynamic_cast<CViReveroVaroGateImpl*>(GetViReveroVaroGate()))
        return *registered;
    static CViReveroVaroGateImpl own;
    return own;
}

bool CViReveroVaroGateImpl::IsHighlightSupported(int highlightType) const
{
    return highlightType == kKrHighlightDashed || highlightType == kKrHighlightColored;
}

bool CViReveroVaroGateImpl::GetTrackerPicture(CKrDisplayDeviceBase* device, QImage& image, int /*flags*/) const
{
    // Emptied first, so that a failed call leaves no earlier picture in the caller's image.
    image = QImage();
    auto* own = dynamic_cast<CKrDisplayDevice*>(device);
    if (!own)
        return false;
    image = own->PictureWithOverlay();
    return !image.isNull();
}

CKrSelectionSetImplPrivate* CViReveroVaroGateImpl::CreateSelectionSetImpl(CKrDocument* document, bool nestedEntSelect,
                                                                          bool subentitySelection)
{
    return new CKrSelectionSetImplPrivate(document, nestedEntSelect, subentitySelection);
}

CKrDisplayDevicePtr CViReveroVaroGateImpl::CreateDisplayDevice(CKrDocument* document, OdDbDatabase* database,
                                                               CKrDisplayContext* context)
{
    CKrDisplayDevicePtr device = CKrDisplayDevice::Create(database, context);
    if (const std::shared_ptr<CKrSharedDisplayContext> shared = m_shared.lock();
        device && shared && context && context == shared->GetDisplayContext())
        shared->Register(document, device.get());
    return device;
}

std::shared_ptr<CKrSharedDisplayContext> CViReveroVaroGateImpl::GetSharedDisplayContext()
{
    std::shared_ptr<CKrSharedDisplayContext> shared = m_shared.lock();
    if (!shared) {
        shared = std::make_shared<CKrSharedDisplayContext>();
        // The caller must hold the returned pointer: the gate's own reference does not keep the
        // context.
        m_shared = shared;
    }
    return shared;
}
