#include "KrGsViewGate.h"

OdRxClass* CKrGsViewGate::desc()
{
    return odrxFindClass(OdString("CKrGsViewGate"));
}

OdRxClass* CKrGsViewGate::isA() const
{
    OdRxClass* cls = desc();
    return cls ? cls : OdGsView::desc();
}

CKrGsViewGate* CKrGsViewGate::cast(OdRxObject* object)
{
    const OdRxClass* cls = desc();
    // Only objects made as gates carry the gate's class, so the class test
    // stands for the C++ type.
    return (object && cls && object->isKindOf(cls)) ? static_cast<CKrGsViewGate*>(object) : nullptr;
}
