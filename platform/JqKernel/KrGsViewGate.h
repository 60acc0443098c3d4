#pragma once
// The render base's gate of a graphics view: the view object that the kit
// sees, tied to the draw context that draws it. Its run-time class is the
// one that start-up registers under the name "CKrGsViewGate"; while no
// such class is registered, no object is a gate.
#include "KrObjectRenderer.h"
#include "OdDbEntities.h"

class CKrGsViewGate : public OdGsView
{
public:
    // The registered class, or null.
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    // The object as a gate when its class is the gate's (or derives from
    // it); null otherwise.
    static CKrGsViewGate* cast(OdRxObject* object);

    // The draw context of the view; null while the view has none. The
    // gate does not own it.
    CKrObjectRendererImpl* GetDrawContext() const { return m_drawContext; }
    void SetDrawContext(CKrObjectRendererImpl* context) { m_drawContext = context; }

private:
    CKrObjectRendererImpl* m_drawContext = nullptr;
};
