#pragma once
// Kernel base classes of the program's drawing database, its undo
// controllers and the result-buffer bag filer. Each run-time class exists
// between its rxInit and rxUninit (OdError 315 when registered twice, 255
// when removed without being registered).
#include "OdDbDatabase.h"
#include <QVariant>

class CKrDatabase : public OdDbDatabase
{
    KR_RX_DECLARE_MEMBERS(CKrDatabase)
};

using CKrDatabasePtr = OdSmartPtr<CKrDatabase>;

// Collects the undo records of one database: each names what changed and
// holds the value to put back.
class CKrUndoController : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrUndoController)

    virtual void WriteRecord(const OdString& what, const QVariant& oldValue) = 0;
    virtual int RecordCount() const = 0;
};

class CKrBagFiler : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrBagFiler)
};
