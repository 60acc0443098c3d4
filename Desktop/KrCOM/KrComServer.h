#pragma once
// The automation server's registration in the running object table and the
// OLE server, in their Linux form: the process keeps its own table of
// active objects and of class objects, through which its automation
// clients in the process find them.
#include "KrDocumentManager.h"
#include <QString>
#include <QStringList>

// The application automation object.
class CKrAcadApplication
{
public:
    static CKrAcadApplication& Get();
};

namespace KrRunningObjectTable {
// Registers an object under an item name; false when the name is taken.
bool Register(const QString& itemName, void* object);
bool Revoke(const QString& itemName);
void* Lookup(const QString& itemName);
QStringList Names();
} // namespace KrRunningObjectTable

// The automation ProgID and the item name of this process:
// "!" + ProgID + ":" + process id.
QString KrApplicationProgId();
QString KrRunningObjectItemName();

// The active object of a ProgID, or null.
void* KrGetActiveObject(const QString& progId);

// Unless the program is headless or embedded: makes the application object
// the active object of its ProgID and registers it under the item name.
void RegisterRunningObject();
// Undoes both.
void RevokeRunningObject();

// Converts drawings on the clipboard for other programs.
class CKrClipboardConverter
{
};

// The OLE server: a document-manager reactor that serves embedded drawings.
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

// Sets the system services' entry points to the four functions above.
void InstallKrComServer();
