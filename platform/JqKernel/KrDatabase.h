#pragma once
// Kernel base classes of the program's drawing database, its undo
// controllers and the result-buffer bag filer. Each run-time class exists
// between its rxInit and rxUninit (OdError 315 when registered twice, 255
// when removed without being registered).
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbUndoController.h"
#include <set>

class CKrDatabase : public OdDbDatabase
{
    KR_RX_DECLARE_MEMBERS(CKrDatabase)

    // The file name kept in the drawing's file data (which getFilename
    // answers when it is not empty); empty while the drawing has none.
    virtual OdString GetFileDataName() const { return OdString(); }
    // The objects that the program keeps referenced, in id order; a purge
    // must keep them.
    virtual const std::set<OdDbObjectId>& GetReferenceSet() const;
};

using CKrDatabasePtr = OdSmartPtr<CKrDatabase>;

// Keeps the undo records of one database for the drawing kit. A record, as
// GetRecordData gives it, is the 32-bit tag (little-endian) followed by the
// record's bytes.
class CKrUndoController : public OdDbUndoController
{
    KR_RX_DECLARE_MEMBERS(CKrUndoController)

    // The number of records held in memory.
    virtual OdUInt32 GetRecordCount() const = 0;
    // The record index places back from the newest (0 is the newest), or an
    // empty array for an index beyond the records in memory.
    virtual const OdArray<OdUInt8>& GetRecordData(OdUInt32 index) const = 0;
};

using CKrUndoControllerPtr = OdSmartPtr<CKrUndoController>;

class CKrBagFiler : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrBagFiler)
};
