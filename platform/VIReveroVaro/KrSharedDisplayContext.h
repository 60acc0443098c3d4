#pragma once
// A display context that the drawing windows of several documents share
// (the graphics back-ends that keep one context for the whole program):
// one view widget that stands in the window of the document it serves.
// The devices of the other documents paint nothing until the context
// serves them again; their windows show a picture taken when they let go.
#include "KrViDisplayDevice.h"
#include <QImage>
#include <QPointer>
#include <map>
#include <memory>

class CKrDisplayContext;
class CKrDocument;
class QWidget;

class CKrSharedDisplayContext : public CKrDeviceReactor
{
public:
    CKrSharedDisplayContext();
    ~CKrSharedDisplayContext() override;
    CKrSharedDisplayContext(const CKrSharedDisplayContext&) = delete;
    CKrSharedDisplayContext& operator=(const CKrSharedDisplayContext&) = delete;

    // The one display context (its widget is the shared view).
    CKrDisplayContext* GetDisplayContext() const { return m_context.get(); }
    // The document served now; null while none is.
    CKrDocument* GetCurrentDocument() const { return m_current; }
    // The device of the document paints into the shared view while the
    // context serves the document; kept until DestroyFor or the device's
    // detach. The context serves the document from now on. A device of
    // another context is refused.
    void Register(CKrDocument* document, CKrDisplayDevice* device);
    CKrDisplayDevice* GetDevice(CKrDocument* document) const;
    // Serves the document: the view moves into the document's drawing
    // window (hidden when it moves), the document's device paints into it
    // and every other device lets go of it. Null serves none.
    void UseFor(CKrDocument* document);
    // The document goes: its device is forgotten; when it was served, the
    // view leaves its window and none is served.
    void DestroyFor(CKrDocument* document);
    // The window goes: the view leaves it (it stays the context's).
    void ReleaseHost(QWidget* host);
    // A picture of the served document's view at the view's size, drawn
    // completely now (null without a served device).
    QImage GrabPicture() const;

    // CKrDeviceReactor
    void OnDeviceDetaching(CKrDisplayDevice* device) override;

private:
    std::unique_ptr<CKrDisplayContext> m_context;
    std::map<CKrDocument*, CKrDisplayDevice*> m_devices;
    CKrDocument* m_current = nullptr;
};
