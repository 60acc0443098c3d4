#pragma once
// A walk over objects: object() is the current one until next() moves on;
// done() says that the walk is over.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"

class OdRxIterator : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxIterator)

    virtual bool done() const = 0;
    // Moves to the next object; false when the walk is then over.
    virtual bool next() = 0;
    // The current object; a finished walk throws OdError(eIteratorDone).
    virtual OdRxObjectPtr object() const = 0;
};

using OdRxIteratorPtr = OdSmartPtr<OdRxIterator>;

// A walk over nothing: done at once.
class OdRxEmptyIterator : public OdRxIterator
{
public:
    bool done() const override { return true; }
    bool next() override { return false; }
    OdRxObjectPtr object() const override;
    static OdRxIteratorPtr createObject();
};
