/*
 * Backs the walk over nothing: object() throws on every call, since there is never a current
 * object.
 */
#include "OdRxIterator.h"
#include "OdError.h"

ODKIT_DEFINE_MEMBERS(OdRxIterator, OdRxObject, nullptr)

OdRxObjectPtr OdRxEmptyIterator::object() const
{
    throw OdError(eIteratorDone, OdString("The walk is over"));
}

OdRxIteratorPtr OdRxEmptyIterator::createObject()
{
    return OdRxObjectImpl<OdRxEmptyIterator>::createObject();
}
