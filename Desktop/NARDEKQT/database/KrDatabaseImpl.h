#pragma once
// The program's drawing database and its undo controllers.
#include "KrDatabase.h"
#include <QPair>
#include <QVector>

class CKrDatabaseImpl : public CKrDatabase
{
    KR_RX_DECLARE_MEMBERS(CKrDatabaseImpl)

    CKrDatabaseImpl();
    static OdSmartPtr<CKrDatabaseImpl> createObject();

    // Stores the name of the command that is starting; with an undo
    // controller the previous name is recorded first ("CommandName").
    void SetCommandName(const OdString& name);
    OdString GetCommandName() const { return m_commandName; }

    void SetUndoController(CKrUndoController* controller) { m_undo = controller; }
    CKrUndoController* GetUndoController() const { return m_undo.get(); }
    // Puts a recorded value back; false for a record it does not know.
    bool ApplyUndoRecord(const OdString& what, const QVariant& value);

private:
    OdString m_commandName;
    OdSmartPtr<CKrUndoController> m_undo;
};

using CKrDatabaseImplPtr = OdSmartPtr<CKrDatabaseImpl>;

class CKrUndoControllerImpl : public CKrUndoController
{
    KR_RX_DECLARE_MEMBERS(CKrUndoControllerImpl)

    void WriteRecord(const OdString& what, const QVariant& oldValue) override;
    int RecordCount() const override { return m_records.size(); }
    // Puts the last record back into the database and drops it; false when
    // there is none.
    bool UndoLast(CKrDatabaseImpl* database);

private:
    QVector<QPair<OdString, QVariant>> m_records;
};

// The second undo controller of the program.
class CXeUndoControllerImpl : public CKrUndoControllerImpl
{
    KR_RX_DECLARE_MEMBERS(CXeUndoControllerImpl)
};

// The drawing variable ORTHOMODE of a database of the program's class
// (CKrDatabase); any other database raises OdError_NotThatKindOfClass.
// Setting it fires the change events on the GUI thread.
bool getORTHOMODE(const OdDbDatabase* database);
void setORTHOMODE(OdDbDatabase* database, bool on);
