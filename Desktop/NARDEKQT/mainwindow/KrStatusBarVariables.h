#pragma once
// What the status bar reads and writes of the running program: the active
// document, the host variables and the drawing variables of its buttons,
// and the display preference of the layout tabs.
class CKrDocument;
class CKrHostAppServices;
class OdDbDatabase;

namespace KrStatusBarVariables {
CKrDocument* ActiveDocument();
OdDbDatabase* ActiveDatabase();
CKrHostAppServices* Host();
// A host variable of the status bar by name (DEBUGMODE2, COORDS, SNAPTYPE,
// OSMODE, DYNASNAP, 3DOSMODE, DYNMODE, SELECTIONCYCLING, UCSDETECT); the
// fallback without host services or for another name.
int HostInt(const char* name, int fallback);
// Writes one of those; false without host services or for another name.
// A refused value throws (OdError_InvalidSysvarValue).
bool SetHostInt(const char* name, int value);
// A drawing variable (GRIDMODE, SNAPMODE, ORTHOMODE, LWDISPLAY,
// ANNOMONITOR ...) by name, through the variable dictionary; throws for an
// unknown name. SetDbInt keeps the variable's type.
int DbInt(OdDbDatabase* database, const char* name);
void SetDbInt(OdDbDatabase* database, const char* name, int value);
// The state a toggle button of that object name shows for the variables of
// the active document; false when it has none to show (no document for a
// drawing variable, no host services, an unknown name, a variable that
// cannot be read).
bool ToggleState(const char* buttonName, bool& state);
// The display preference DisplayLayoutTabs of the active profile (true
// without one).
bool DisplayLayoutTabs();
void SetDisplayLayoutTabs(bool on);
// The OSMODE bit that suppresses the running snaps.
int SnapsOffBit();
} // namespace KrStatusBarVariables
