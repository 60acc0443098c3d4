#pragma once
// The program's drawing database and its undo controllers.
#include "KrDatabase.h"

class CKrDatabaseImpl : public CKrDatabase
{
    KR_RX_DECLARE_MEMBERS(CKrDatabaseImpl)

    // Ids of the program's own undo records (class OdDbDatabase), from 4096
    // up; lower ids are the drawing kit's.
    enum UndoRecordId : OdInt16
    {
        kUndoFirstProgramId = 4096,
        // The command name that SetCommandName replaced.
        kUndoCommandName = 4097,
    };

    CKrDatabaseImpl();
    static OdSmartPtr<CKrDatabaseImpl> createObject();

    // Stores the name of the command that is starting; while undo is
    // recorded the name it replaces is recorded first.
    void SetCommandName(const OdString& name);
    OdString GetCommandName() const { return m_commandName; }

    // Replays the program's records (class OdDbDatabase, id 4096 or more);
    // every other record goes to the drawing kit's database. A program
    // record of an id it does not know is dropped.
    void applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls) override;

private:
    OdString m_commandName;
};

using CKrDatabaseImplPtr = OdSmartPtr<CKrDatabaseImpl>;

// Keeps the undo records of a database in memory, without limit.
class CKrUndoControllerImpl : public CKrUndoController
{
    KR_RX_DECLARE_MEMBERS(CKrUndoControllerImpl)

    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) override;
    bool HasRecords() const override { return !m_records.empty(); }
    OdUInt32 PopRecord(OdStreamBuf* destination) override;
    void ClearRecords() override { m_records.clear(); }
    OdUInt32 GetRecordCount() const override { return OdUInt32(m_records.size()); }
    const OdArray<OdUInt8>& GetRecordData(OdUInt32 index) const override;

private:
    // Oldest first; each record its tag, then its bytes.
    OdArray<OdArray<OdUInt8>> m_records;
};

// The second undo controller of the program.
class CXeUndoControllerImpl : public CKrUndoControllerImpl
{
    KR_RX_DECLARE_MEMBERS(CXeUndoControllerImpl)
};

