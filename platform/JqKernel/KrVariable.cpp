/*
 * Announces a system variable's change to the editor's reactors and records the old value for
 * undo. The constructor captures the active document, its database and the editor, so WillChange,
 * Changed and RecordUndo on one object all address the same drawing even if another becomes active
 * meanwhile.
 */
#include "KrVariable.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "OdDbDatabase.h"
#include "OdEditor.h"

struct CKrSysVariableChange::Held
{
    std::shared_ptr<CKrDocument> document; // keeps the document alive with its database
    OdDbDatabasePtr database;
    OdEditorPtr editor;
};

CKrSysVariableChange::CKrSysVariableChange() : m_held(std::make_unique<Held>())
{
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            m_held->document = services->GetDocumentManager().GetActiveDocumentRef();
        } catch (const OdError&) {
            // Services without a document manager have no active document.
        }
        if (m_held->document)
            m_held->database = m_held->document->GetDatabase();
    }
    m_held->editor = odedEditor();
}

CKrSysVariableChange::~CKrSysVariableChange()
{
    // The editor first, then the database.
    m_held->editor.release();
    // Both are let go here, while the document is still held; it goes last, when Held itself is
    // destroyed.
    m_held->database.release();
}

OdDbDatabase* CKrSysVariableChange::database() const
{
    return m_held->database.get();
}

void CKrSysVariableChange::fire(bool willChange, const CKrString& name)
{
    OdEditor* editor = m_held->editor.get();
    if (!editor)
        return;
    OdDbDatabase* db = m_held->database.get();
    const OdString text = name.toOdString();
    // The lambda holds text by reference, so it has to run before this function returns. The
    // database may be null here; only a missing editor suppresses the notification.
    KrThreadUtils::Task::StaticExecuteInMainThread([editor, db, &text, willChange] {
        if (willChange)
            editor->fire_sysVarWillChange(db, text);
        else
            editor->fire_sysVarChanged(db, text);
    });
}

void CKrSysVariableChange::WillChange(const CKrString& name)
{
    fire(true, name);
}

void CKrSysVariableChange::Changed(const CKrString& name)
{
    fire(false, name);
}

void CKrSysVariableChange::RecordUndo(OdInt16 id, const CKrResBufVariant& oldValue)
{
    OdDbDatabase* db = m_held->database.get();
    if (!db)
        return;
    // Write access comes before the request for the undo filer.
    db->assertWriteEnabled(false, true);
    OdDbUndoFiler* filer = db->undoFiler();
    if (!filer)
        return;
    // Class, id, then value: whatever reads the record back must follow this order.
    filer->wrClass(OdDbDatabase::desc());
    filer->wrInt16(id);
    if (!oldValue.Write(filer))
        throw OdError(eFileWriteError, OdString("The undo record of variable %1 could not be written").arg(id));
}
