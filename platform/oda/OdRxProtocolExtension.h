#pragma once
// Protocol extensions: an object attached to a run-time class under the
// class of the extension (the kit's OdRxClass::addX / delX / getX). The
// table holds a reference to each attached object.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"

// Attaches the extension and answers what was attached there before.
// Throws OdError(eNullPtr) for a null argument.
OdRxObjectPtr odrxAddX(OdRxClass* cls, OdRxClass* extensionClass, OdRxObject* extension);
// Detaches and answers the extension of exactly that class, or null.
OdRxObjectPtr odrxDelX(OdRxClass* cls, OdRxClass* extensionClass);
// The extension of the class or, failing that, of its nearest parent.
OdRxObjectPtr odrxGetX(const OdRxClass* cls, const OdRxClass* extensionClass);

// Extension classes of the views and layouts.
class OdAbstractViewPE : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdAbstractViewPE)
};

class OdDbAbstractViewportData : public OdAbstractViewPE
{
    ODKIT_DECLARE_MEMBERS(OdDbAbstractViewportData)
};

class OdDbLayoutPaperPE : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbLayoutPaperPE)
};
