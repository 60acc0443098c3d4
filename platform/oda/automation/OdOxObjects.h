#pragma once
// Inside the kit's automation library: what its objects share.
#include "KrComAtl.h"
#include "KrComError.h"
#include "OdError.h"
#include "OdOxInterfaces.h"
#include <atomic>

class OdDbDatabase;

// Counts the library's live objects (a member of each).
class OdOxLiveObject
{
public:
    OdOxLiveObject();
    OdOxLiveObject(const OdOxLiveObject&) = delete;
    OdOxLiveObject& operator=(const OdOxLiveObject&) = delete;
    ~OdOxLiveObject();
};

// Runs a member's work: the kit's errors give E_FAIL with their text as the
// error object, other exceptions their HRESULT (KrComCatch).
template <class Body>
HRESULT odOxGuard(Body&& body) noexcept
{
    try {
        return body();
    } catch (const OdError& error) {
        return KrComReportError(E_FAIL, error.description(), IID_NULL, QStringLiteral("ZOLT_DB_X"));
    } catch (...) {
        return KrComCurrentExceptionResult();
    }
}

// E_INVALIDARG with an error object that says why.
HRESULT odOxInvalidArgument(const QString& why);

// The kinds of collections.
enum class OdOxCollectionKind
{
    kSymbolTable, // the records of a symbol table
    kDictionary,  // the entries of a dictionary
};

// A new collection over the table or dictionary of that id (a null id is
// an empty collection), with the application as its parent.
HRESULT odOxMakeCollection(const OdDbObjectId& source, OdOxCollectionKind kind, IDispatch* application,
                           IAcadCollection** collection);
// A new automation object of the drawing object, asked for iid; E_INVALIDARG
// for an id that names no object (none, erased or its drawing gone).
HRESULT odOxMakeObject(const OdDbObjectId& id, IDispatch* application, REFIID iid, void** ppv);
// The database's class factory.
HRESULT odOxMakeDatabaseFactory(IClassFactory** factory);
// A new database object, bound to the database when one is given.
HRESULT odOxMakeDatabaseObject(OdDbDatabase* database, IDispatch* application, IUnknown** object);
