#pragma once
// What the database subsystem offers the rest of the program besides the
// kernel's database interfaces: the run-time classes of the program's
// database and undo controllers, and the drawing variables that are kept
// by the program's database class.
#include "KrHistoryStack.h"
#include "KrString.h"
#include "OdDbDatabase.h"

// Registers the run-time classes "CKrDatabase", "CKrDatabaseImpl",
// "CKrUndoController", "CKrUndoControllerImpl" and "CXeUndoControllerImpl";
// the database classes and the undo-controller classes go separately, in
// the start-up's order. OdError 315 when registered twice, 255 when removed
// unregistered.
void KrRegisterDatabaseClasses();
void KrUnregisterDatabaseClasses();
void KrRegisterUndoControllerClasses();
void KrUnregisterUndoControllerClasses();

// The drawing variable ORTHOMODE of a database of the program's class
// (CKrDatabase); any other database raises OdError_NotThatKindOfClass.
// Setting it fires the change events on the GUI thread.
bool getORTHOMODE(const OdDbDatabase* database);
void setORTHOMODE(OdDbDatabase* database, bool on);

// The named entry of the database's history ("FINDFILEDATA" and the
// others), the history being made on first use; null for a null database
// or an unknown name.
CKrHistoryStack* KrGetDatabaseHistoryEntry(OdDbDatabase* database, const CKrString& name);

// The command marker of a command that is starting in a database of the
// program's class (CKrDatabaseImpl::SetLastCommandName); other databases
// are left alone.
void KrSetDatabaseCommandName(OdDbDatabase* database, const OdString& name);

// Restarts the user timer of a drawing of the program's class when its
// document is made, becomes the active one or is about to stop being it
// (CKrDatabaseImpl::ResetUserTimer, which acts for the active document's
// drawing only). The start-up registers it with the document manager and
// the shut-down removes it.
class CKrDocumentManagerReactor;
CKrDocumentManagerReactor* KrDatabaseUserTimerReactor();
