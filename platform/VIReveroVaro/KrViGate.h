#pragma once
// The render base's gate: it makes the display devices and selection sets
// of documents, and answers the highlight question of the kernel's gate.
#include "KrVariableSources.h"
#include "KrViDisplayDevice.h"
#include <memory>

class CKrDocument;
class CKrDisplayContext;
class CKrSelectionSetImplPrivate;
class CKrSharedDisplayContext;

class CViReveroVaroGateImpl : public CViReveroVaroGate
{
public:
    // The registered gate (GetViReveroVaroGate) when it is one of these,
    // else the render base's own.
    static CViReveroVaroGateImpl& Get();

    // Dashed and coloured highlighting are both drawn.
    bool IsHighlightSupported(int highlightType) const override;
    // A new set of the document (delete it through its virtual destructor).
    virtual CKrSelectionSetImplPrivate* CreateSelectionSetImpl(CKrDocument* document, bool nestedEntSelect,
                                                               bool subentitySelection);
    // The display device of the document's database, painting into the
    // context's widget (null context: a bitmap device); null without a
    // database.
    virtual CKrDisplayDevicePtr CreateDisplayDevice(CKrDocument* document, OdDbDatabase* database,
                                                    CKrDisplayContext* context);
    // The display context that drawing windows share: made on the first
    // request, gone with the last holder. A device made for its context
    // is registered with it for the document.
    std::shared_ptr<CKrSharedDisplayContext> GetSharedDisplayContext();
    // Off unless the graphics start-up chose a device that draws without
    // the prints' GL context.
    bool DrawsWithoutPrintContext() const override { return m_withoutPrintContext; }
    // The device's picture with its overlay (the trackers' drawing) over it;
    // false for a device of another kind or one without a picture.
    bool GetTrackerPicture(CKrDisplayDeviceBase* device, QImage& image, int flags) const override;
    void SetDrawsWithoutPrintContext(bool on) { m_withoutPrintContext = on; }

private:
    bool m_withoutPrintContext = false;
    std::weak_ptr<CKrSharedDisplayContext> m_shared;
};
