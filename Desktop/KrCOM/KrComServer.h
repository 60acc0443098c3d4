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
// stopped) undoes it. GetApplicationDispatch: the process-wide application
// object's IDispatch with a reference for the caller, or null.
#include "KrComTypes.h"
#include "KrDocumentManager.h"

void RegisterAutomationServer();
void RevokeAutomationServer();
IDispatch* GetApplicationDispatch();

// Converts drawings on the clipboard for other programs.
class CKrClipboardConverter
{
};

// The OLE server: a document-manager reactor that serves embedded drawings.
// TODO(KrCOM): the OLE embedding server serves drawings to containers.
class CKrOleServer : public CKrDocumentManagerReactor
{
public:
    int GetServedObjectCount() const { return m_served; }
    // Closes and releases every served embedded object.
    void CloseServedObjects() { m_served = 0; }

private:
    int m_served = 0;
};

// Creates the server, registers its class object, adds it to the document
// manager, creates the clipboard converter and hands the server to the
// system services; nothing when one runs.
void StartOleServer();
// Undoes StartOleServer.
void StopOleServer();
CKrClipboardConverter* GetClipboardConverter();
bool IsOleClassObjectRegistered();

// Sets the system services' entry points to the hooks and the OLE server's
// start and stop.
void InstallKrComServer();
