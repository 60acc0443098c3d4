#pragma once
// Inside the kit's automation library: what its objects share.
#include "KrComAtl.h"
#include "KrComError.h"
#include "OdError.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include "OdOxInterfaces.h"
#include <atomic>
#include <vector>

class OdDbDatabase;
class OdDbPolyline;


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
// E_FAIL with an error object that says why.
HRESULT odOxFailure(const QString& why);

// One undo step of the drawing for what changes while it lives (inside a
// group that is open already, part of that group's step). Nothing for a
// null database or during an undo.
class OdOxUndoStep
{
public:
    explicit OdOxUndoStep(OdDbDatabase* database);
    ~OdOxUndoStep();
    OdOxUndoStep(const OdOxUndoStep&) = delete;
    OdOxUndoStep& operator=(const OdOxUndoStep&) = delete;

private:
    OdDbDatabase* m_database = nullptr;
};

// The record of that name (letter case ignored) in the symbol table of the
// id; null when there is none.
OdDbObjectId odOxRecordNamed(const OdDbObjectId& table, const QString& name);

// Values as clients pass them. A point is a one-dimensional array of three
// numbers (VT_ARRAY | VT_R8, or VT_ARRAY | VT_VARIANT of numbers; any lower
// bound; by reference too); anything else is E_INVALIDARG with the reason.
HRESULT odOxPointFromVariant(const VARIANT& value, OdGePoint3d* point);
// A lightweight polyline's vertices: x and y of each in turn, at least two
// vertices.
HRESULT odOxVerticesFromVariant(const VARIANT& value, std::vector<OdGePoint2d>* vertices);
// VT_ARRAY | VT_R8 from lower bound 0 (the output is overwritten).
HRESULT odOxPointToVariant(const OdGePoint3d& point, VARIANT* out);
HRESULT odOxNumbersToVariant(const std::vector<double>& numbers, VARIANT* out);
// The polyline's vertices become these (straight segments, no widths).
void odOxSetVertices(OdDbPolyline* polyline, const std::vector<OdGePoint2d>& vertices);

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
