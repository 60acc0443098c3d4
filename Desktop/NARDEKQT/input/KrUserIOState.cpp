// What the user-input service keeps of its document's drawing, and lets go
// when the document detaches it; its face as a reactor of the document's
// display device.
#include "KrDocumentManager.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOImpl.h"
#include "KrUserImageTracker.h"
#include "KrViDisplayDevice.h"
#include <QWidget>

// After each paint of the device the C interface's images follow the
// view's scale (a zoom or regeneration by a command moves no pointer, and
// the images were made for the scale of the last pointer event); the view
// paints again when an image changed its size.
class CKrUserIOImpl::DeviceFace : public CKrDeviceReactor
{
public:
    explicit DeviceFace(CKrUserIOImpl& io) : m_io(io) {}
    void OnDeviceUpdated(CKrDisplayDevice* device) override
    {
        OdGsView* view = device ? device->GetActiveView() : nullptr;
        if (!view)
            return;
        bool changed = false;
        for (const std::unique_ptr<CKrUserImageTracker>& image : m_io.m_userImages) {
            if (!image->IsEnabled() || image->GetDocument() != m_io.m_document)
                continue;
            const int width = image->GetPixelWidth();
            const int height = image->GetPixelHeight();
            image->Update(view);
            changed = changed || width != image->GetPixelWidth() || height != image->GetPixelHeight();
        }
        if (changed)
            if (QWidget* widget = m_io.m_document ? m_io.m_document->FindViewWidget() : nullptr)
                widget->update();
    }

private:
    CKrUserIOImpl& m_io;
};

bool CKrUserIOImpl::GetPreviousSelectionIds(std::vector<OdDbObjectId>& ids) const
{
    ids = m_previousSelection;
    return true;
}

void CKrUserIOImpl::ClearOwnSelection()
{
    // The previous selection names entities of the drawing that goes; the
    // next drawing starts without one. (It is never shown highlighted.)
    m_previousSelection.clear();
}

void CKrUserIOImpl::ReleaseInputState()
{
    // Entities that queued input left for a point request.
    m_suppliedAnswer.release();
    if (m_formatter)
        m_formatter->SetKrDatabase(nullptr);
    // No geometry of the drawing is dragged any more, and no caller's
    // tracker reads raw input from it.
    for (const std::unique_ptr<Request>& request : m_requests)
        request->dragging = false;
    m_rawPending = false;
}

CKrDeviceReactor* CKrUserIOImpl::GetDeviceReactor()
{
    if (!m_deviceFace)
        m_deviceFace = std::make_shared<DeviceFace>(*this);
    return m_deviceFace.get();
}
