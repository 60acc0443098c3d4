#pragma once
// The set step of the drawing variables (CKrVariable<N,T>::Set, also that
// of the quasi variables) and the two walks over a database's header
// reactors that it calls.
#include "KrDatabaseReactor.h"
#include "KrKitExtensions.h"
#include "KrResBufVariant.h"
#include "KrThreadUtils.h"
#include "KrVariable.h"
#include "OdEditor.h"

// Tell every header reactor of the program's database, in the order added,
// headerSysVarWillChange (headerSysVarChanged) with the name and then the
// variable's own notification. Nothing for a database of another class. A
// reactor may add or remove reactors while it is called; one removed is
// not called afterwards. An exception from a reactor ends the walk.
void FireHeaderSysVarWillChange(OdDbDatabase* database, KrHeaderSysVarNotification notification,
                                const OdString& name);
void FireHeaderSysVarChanged(OdDbDatabase* database, KrHeaderSysVarNotification notification, const OdString& name);

// The editor's variable event (sysVarWillChange, or sysVarChanged) on the
// GUI thread; nothing while no editor is registered. Throws
// OdError_NotThatKindOfClass when the registered editor is no OdEditorImpl.
void KrFireEditorSysVarEvent(OdDbDatabase* database, const OdString& name, bool willChange);

// The database's write check and, while undo is recorded, the program's
// undo record [class OdDbDatabase, id, old value].
void KrRecordValueUndo(OdDbDatabase* database, OdInt16 id, const CKrResBufVariant& oldValue);

class CKrFileData;
// What the value bodies of the drawing variables ask of the program's
// database beyond its variables: the record of the drawing's file (null for
// a database of another class) and the titled flag (false for a database of
// another class or none).
CKrFileData* KrDatabaseFileData(const OdDbDatabase* database);
bool KrDatabaseIsTitled(const OdDbDatabase* database);

// Sets a drawing variable held by the database:
//  1. a value equal to the stored one (KrVariableValuesEqual) answers true
//     and nothing else happens;
//  2. when `valid` is false: false, nothing else happens;
//  3. the will-change walk over the database's header reactors, then the
//     editor's will-change event;
//  4. the database's write check; with an undo filer, the record [class
//     OdDbDatabase, id N, old value];
//  5. the store, the changed walk, the editor's changed event; true.
// An exception before the store leaves the old value. The value lives on
// the GUI thread: a call from another thread runs there and returns when it
// has run.
template <int N, class T>
bool CKrVariable<N, T>::Set(T value, OdDbDatabase* database, const CKrString& name, bool valid,
                            KrHeaderSysVarNotification willChange, KrHeaderSysVarNotification changed)
{
    if (!KrThreadUtils::IsMainThread()) {
        bool result = false;
        KrThreadUtils::Task::StaticExecuteInMainThread(
            [&] { result = Set(std::move(value), database, name, valid, willChange, changed); });
        return result;
    }
    if (KrVariableValuesEqual(this->m_value, value))
        return true;
    if (!valid)
        return false;
    if (!database)
        throw OdError(eNullPtr, OdString("No database for variable %1").arg(name));
    const OdString text = name.toOdString();
    FireHeaderSysVarWillChange(database, willChange, text);
    KrFireEditorSysVarEvent(database, text, true);
    KrRecordValueUndo(database, OdInt16(N), CKrResBufVariant(this->m_value));
    this->m_value = std::move(value);
    FireHeaderSysVarChanged(database, changed, text);
    KrFireEditorSysVarEvent(database, text, false);
    return true;
}
