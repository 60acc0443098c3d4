#pragma once
// The undo controllers that the program's drawing databases get, and how a
// loss of undo data is told.
#include "KrDatabase.h"
#include "KrString.h"
#include <QString>
#include <functional>

// Bit of DEBUGMODE that asks for the controller with numbered files.
constexpr OdUInt32 kKrNumberedUndoDebugBit = 0x80000u;

// A new controller that keeps the records in memory up to a byte budget
// of about 96 MiB and moves older ones to a spill file ("XXXXXX.und") in the
// current profile's temporary folder.
CKrUndoControllerPtr CreateKrUndoController();
// A new controller that keeps every record in memory and can write them
// to, and read them from, a folder of numbered files (1.und, 2.und, ...).
CKrUndoControllerPtr CreateXeUndoController();

// The controller for a new drawing: the numbered one when debugMode (the
// host variable DEBUGMODE) has kKrNumberedUndoDebugBit, with the kit's
// permanent-undo flag switched on; else the budget one, with the flag off.
// Each call makes a new controller.
OdDbUndoControllerPtr KrNewUndoController(OdInt32 debugMode);

// Removes the spill files that killed sessions left in the folder: files
// of this user named like "XXXXXX.und" that begin with a spill file's mark
// and that no running process holds. Anything else is left alone. Answers
// how many were removed.
int KrRemoveStaleUndoSpillFiles(const QString& folder);

// Where the controllers report undo data that they lost or refused (a spill
// file that could not be written or read back, a record too large to keep,
// a folder refused). By default the message goes to the command line of the
// current document and to the program's log; tests set their own (an empty
// function goes back to the default).
void KrSetUndoLossReporter(std::function<void(const CKrString&)> reporter);
void KrReportUndoLoss(const CKrString& message);

// Whether the kit undoes a block of the database as one (its database
// extension knows); while it does, the command marker's replay writes no
// message. Unset: never (the system services set the kit's core hook's
// answer while the hooks are installed).
void KrSetUndoingBlockQuery(std::function<bool(const OdDbDatabase*)> query);
