#pragma once
// Shows a running DCL dialog (see ../README.md) as a modal window: a label
// and a field per tile, in definition order, each widget named after its
// tile's key. What the user does reaches the tile's action through
// KrDCLActivateTile: a button or "accept"/"cancel" pressed, a toggle
// switched (value "1" or "0"), a list row chosen (its index; a double click
// gives reason 4), an edit box confirmed with Enter (reason 1) or left
// (reason 2). The window closes once the dialog is done; closing it (Escape,
// the title bar) presses "cancel", and ends the dialog with 0 when that
// does not.
#include "KrDCL.h"

// The runner: returns when the dialog is done.
void KrDCLRunWindow(hvt_dialog dialog);
// Makes KrDCLRunWindow the DCL stand-in's runner.
void KrDCLInstallWindows();
