#pragma once
// Where a database keeps its undo data: a stack of records, each a tag and
// bytes. The database pushes what it records and pops it back, newest
// first, when it undoes; what the tags and bytes mean is the database's.
#include "OdRxIterator.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"

// One record as an iterator over a controller shows it: its tag.
class OdDbUndoControllerRecord : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbUndoControllerRecord)

    virtual OdUInt32 tag() const = 0;
};

using OdDbUndoControllerRecordPtr = OdSmartPtr<OdDbUndoControllerRecord>;

class OdDbUndoController : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbUndoController)

    // Keeps the next size bytes of source, from its position, under tag.
    virtual void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) = 0;
    virtual bool HasRecords() const = 0;
    // Takes the newest record off, writes its bytes to destination and
    // answers its tag; with none left it throws OdError(eEndOfFile).
    virtual OdUInt32 PopRecord(OdStreamBuf* destination) = 0;
    // A walk over the records held, newest first, each an
    // OdDbUndoControllerRecord. Never null: a controller that cannot show
    // its records answers a walk that is done at once (the default).
    virtual OdRxIteratorPtr NewRecordIterator() const { return OdRxEmptyIterator::createObject(); }
    virtual void ClearRecords() = 0;
};

using OdDbUndoControllerPtr = OdSmartPtr<OdDbUndoController>;
