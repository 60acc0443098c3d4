#pragma once
// The steps that every property write of the command library's controls
// shares (the ribbon's property controls, the drop-down lists of the
// current layer, colour, line type and line weight, the properties
// palette): the editor hears of the modeless operation "RIBBON_VALUE", the
// write is one undo step "Modify Property" and one transaction, and
// objects on locked layers are left out of the selection first.
#include "OdDbDatabase.h"
#include <functional>

// What every property write does around the write itself.
namespace KrRibbonProperty {
// The editor hears of the modeless operation "RIBBON_VALUE" (on the main
// thread) for the lifetime of the bracket; the end is announced also when
// the write throws.
class ModelessBracket
{
public:
    ModelessBracket();
    ~ModelessBracket();
    ModelessBracket(const ModelessBracket&) = delete;
    ModelessBracket& operator=(const ModelessBracket&) = delete;
    // Whether a bracket is open: the written objects are the selected ones,
    // and the selection itself does not change, so the contextual tabs
    // (whose control is writing) are left as they are.
    static bool IsOpen();
};

// Before a write: opens the undo step "Modify Property" on the database
// (unless it is undoing or a transaction is open), then takes the objects
// on locked layers out of the active document's selection and tells the
// user how many went. Nothing without a database.
void PrepareWrite(OdDbDatabase* database);

// Runs the write inside one transaction of the database (none without a
// database); the transaction is closed also when the write throws.
void InTransaction(OdDbDatabase* database, const std::function<void()>& write);

// Whether the active document's selection holds anything.
bool HasSelection();
// The active document's view widget takes the keyboard focus (nothing
// without one).
void FocusDrawingView();
// The running command of the active document is cancelled (the cancel
// element posted through the system services).
void PostCancel();
// A slot's boundary: the exception in flight is logged, never passed on.
void LogException();
} // namespace KrRibbonProperty

// Transparency as the controls show it: a percentage from 0 (opaque) to
// 90 of the 32-bit stored form (method in the high byte, alpha in the low).
namespace KrRibbonTransparency {
// 0 for any method but by alpha.
int ToPercent(OdUInt32 value);
OdUInt32 FromPercent(int percent);
} // namespace KrRibbonTransparency
