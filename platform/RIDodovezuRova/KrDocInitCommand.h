#pragma once
// The initialisation command of documents ("._DOCINIT"). The document
// manager posts it into a document with its arguments; the command builds
// or loads that document's drawing by calling the manager back: NewDocument
// of kind 44, or OpenDocument with the flags kOpenDocEnd. The arguments are
// taken from the expression that carries the command:
//   42, active number, 0, -1, kind, extra text, name, template, 0
//                                     a new drawing (kind 0 or 1)
//   38 | 39 | 40, active number, 0   a default drawing
//   41, active number, open mode, code page, open flags, password, "",
//       path, cloud mark              an open
//   32..37 | 45, active number, open mode [, path]
//                                     an open (bit 2 recover, bit 1 read-only)
// A failed call back ends the command with an error (OdError), so that the
// document made for it is cancelled; an error that the reader left to its
// caller is told to the user first.
#include "OdEdCommandStack.h"

// The command's group in the kit's command stack.
extern const char* const kKrDocInitGroup; // "KRDOCUMENTS"

// Adds the command to the kit's command stack unless it is there / removes
// it; nothing while the kit has no command stack. Registrations are counted:
// the command goes with the last one, so that a part of the program that
// registers and unregisters it for a while (a test's world inside the running
// program) leaves the program's own registration in place.
void KrRegisterDocInitCommand();
void KrUnregisterDocInitCommand();
// Adds the command unless it is there, without taking a registration (the
// document manager: the command must exist while it posts it).
void KrEnsureDocInitCommand();
