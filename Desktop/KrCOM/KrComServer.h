#pragma once
// The automation server's hooks into the system services, and the OLE
// server.
//
// RegisterAutomationServer (at the end of the services' start-up): unless
// the program was started headless or for embedding, makes the process-wide
// application object, registers it as the active object of the
// AcadApplication class and, when the class is registered, in the
// running-object table under the item moniker "!" + its versioned ProgID
// ("ZOLT_AC_X.AcadApplication.24.7") + ":" + the process id. Its failures
// are silent (a class that is not registered leaves the active object
// alone). RevokeAutomationServer (at shut-down, after the OLE server has
// stopped) undoes it, and revokes the module's class objects. GetApplicationDispatch: the process-wide application
// object's IDispatch with a reference for the caller, or null.
#include "KrComTypes.h"

void RegisterAutomationServer();
void RevokeAutomationServer();
IDispatch* GetApplicationDispatch();

// The OLE server's start and stop, called by the system services. This
// system has no OLE: no program here embeds a drawing or takes one from the
// clipboard as an OLE object, so no class object of the drawing is
// registered. The start takes the path of a failed registration (the
// services hold no OLE server, and their OLE render answers false); the stop
// then has nothing to undo.
void StartOleServer();
void StopOleServer();

// Sets the system services' entry points to the hooks and the OLE server's
// start and stop.
void InstallKrComServer();
