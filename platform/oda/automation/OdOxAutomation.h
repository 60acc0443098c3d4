#pragma once
// The drawing kit's automation library: the automation objects of drawing
// databases and drawing objects.
//
// The library is linked into the program and known to the COM run time's
// table of in-process libraries by its original file name, "OdaX_24.7_17.dll"
// (odOxRegisterAutomationLibrary): its DllGetClassObject serves the class id
// that OdDbDatabase::getClassID names with a class factory making database
// objects, which answer IAcadDatabase, IAcadBaseDatabase and
// IRetrieveApplication. Its type library is "ZOLT_DB_X" 24.7.
//
// Object ids: the ids that the library's objects report (ObjectID,
// OwnerID, IAcadBaseObject::GetObjectId) are numbers of a per-process table
// of the ids handed out; a number that is not in it is refused with
// E_INVALIDARG and is never turned into a pointer.
#include "KrComTypeInfo.h"
#include "OdDbObject.h"
#include "OdOxInterfaces.h"

class OdDbDatabase;

// The library's file name in the table of in-process libraries.
extern const char* const kOdOxLibraryName; // "OdaX_24.7_17.dll"

// Registers the library in the table of in-process libraries (its
// DllGetClassObject, DllRegisterServer, DllUnregisterServer and
// DllCanUnloadNow) and its type library with the COM run time. Idempotent.
void odOxRegisterAutomationLibrary();

// Its type library, "ZOLT_DB_X" {12FD5D0B-1BC4-4E76-9769-80C3845FBE23} 24.7.
const KrComTypeLibInfo& odOxTypeLib();

// The library's entry points.
HRESULT OdOxDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
// Registers (unregisters) the type library below the machine's classes.
HRESULT OdOxDllRegisterServer();
HRESULT OdOxDllUnregisterServer();
// S_FALSE while automation objects of the library live.
HRESULT OdOxDllCanUnloadNow();
// The number of the library's automation objects alive.
long odOxLiveObjectCount();

// The number that stands for an object id (a new one the first time); 0
// for a null id.
LONG_PTR OdOxObjectIdToKey(const OdDbObjectId& id);
// The object id of a number handed out; null for any other number.
OdDbObjectId OdOxObjectIdFromKey(LONG_PTR key);

// The registrations of the program's automation objects per database.
class OdOxOleLinkManager
{
public:
    // The automation object registered for the database (no reference
    // added), null when none is.
    IUnknown* getIUnknown(OdDbDatabase* database) const;
    // Registers the object for the database, taking over the caller's
    // reference. A different object registered before is released. Null
    // clears the registration without releasing: the reference goes back
    // to whoever took the object with getIUnknown (as the destruction of
    // a database does).
    void setIUnknown(OdDbDatabase* database, IUnknown* object);
    // The automation document object of the database (a reference held);
    // null clears it.
    IDispatch* getDocument(OdDbDatabase* database) const;
    void setDocument(OdDbDatabase* database, IDispatch* document);
};

OdOxOleLinkManager* OdOxGetOleLinkManager();

// The database's automation object: the registered one, else a new one
// bound to the database with the application as its parent. A reference
// for the caller; null for a null database.
IUnknown* OdOxGetIUnknownOfDatabase(OdDbDatabase* database, IDispatch* application);
// A new automation object of the drawing object (the interface of its
// kind: layer, line type, dimension style, text style, coordinate system,
// viewport record, layout, paper-space viewport, block, other entities and
// other objects), with the application as its parent. A reference for the
// caller; null for an id that names no object.
IUnknown* OdOxGetIUnknownOfObject(const OdDbObjectId& id, IDispatch* application);
