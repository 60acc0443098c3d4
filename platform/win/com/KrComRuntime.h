#pragma once
// The COM run time within the process: the apartment, class objects,
// ProgIDs, monikers, the running-object table, active objects, the message
// filter and the table of in-process libraries.
//
// Apartment: the process has one, the thread that first called
// CoInitialize (else the application's GUI thread, else the process's main
// thread). Calls inside the process are direct; a call of the dispatch,
// class-object, connection-point or enumerator stand-ins from another
// thread answers RPC_E_WRONG_THREAD instead of running. Other processes
// reach these tables through the session bus.
//
// Class registrations (ProgIDs, class ids, type libraries) are read below
// HKEY_CLASSES_ROOT: the user root's "Software\Classes" over the machine
// root's (KrComRegistrar.h).
#include "KrComTypes.h"
#include <QString>
#include <QStringList>
#include <cstddef>
#include <initializer_list>

// --- apartment ---------------------------------------------------------------------

// S_OK on the first call (the thread becomes the apartment's), S_FALSE on
// later calls from that thread, RPC_E_CHANGED_MODE from any other thread.
HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
void CoUninitialize();

namespace KrCom {
// S_OK on the apartment's thread, RPC_E_WRONG_THREAD elsewhere.
HRESULT CheckApartment();
bool IsApartmentThread();
} // namespace KrCom

void* CoTaskMemAlloc(std::size_t cb);
void CoTaskMemFree(void* pv);
// A CoTaskMemAlloc copy of the text with its terminating null; null when
// it cannot be allocated.
LPOLESTR KrCoTaskStringFromQString(const QString& text);

// --- class objects ----------------------------------------------------------------

// Contexts (only their presence is checked: every class object of the
// process serves every context).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;
constexpr DWORD REGCLS_SUSPENDED = 4;

// A registration holds a reference on the class object. A single-use one
// serves one connection (CoGetClassObject or CoCreateInstance) and then
// is out of view; a suspended one serves nothing until
// CoResumeClassObjects. The cookie is never 0.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD dwRegister);
HRESULT CoResumeClassObjects();
HRESULT CoSuspendClassObjects();
// REGDB_E_CLASSNOTREG when no registration serves the class.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// "ProgID\CLSID" below HKEY_CLASSES_ROOT; CO_E_CLASSSTRING when absent or
// not a class id.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// "CLSID\{…}\ProgID"; REGDB_E_CLASSNOTREG when absent. The text comes
// from CoTaskMemAlloc.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// --- monikers and the running-object table ----------------------------------------

struct IRunningObjectTable;

struct IBindCtx : public IUnknown
{
    KR_COM_IID("{0000000E-0000-0000-C000-000000000046}")
    virtual HRESULT GetRunningObjectTable(IRunningObjectTable** pprot) = 0;

protected:
    ~IBindCtx() = default;
};

// Monikers name objects by their display name.
struct IMoniker : public IUnknown
{
    KR_COM_IID("{0000000F-0000-0000-C000-000000000046}")
    // The object registered under this moniker in the running-object table;
    // MK_E_UNAVAILABLE when none is.
    virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
    virtual HRESULT IsEqual(IMoniker* pmkOtherMoniker) = 0; // S_OK or S_FALSE
    // The text comes from CoTaskMemAlloc.
    virtual HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) = 0;

protected:
    ~IMoniker() = default;
};

constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;
constexpr DWORD ROTFLAGS_ALLOWANYCLIENT = 0x2;

struct IRunningObjectTable : public IUnknown
{
    KR_COM_IID("{00000010-0000-0000-C000-000000000046}")
    // The table holds a reference on the object until Revoke; with
    // ROTFLAGS_REGISTRATIONKEEPSALIVE it locks the module as well. A name
    // registered already gives MK_S_MONIKERALREADYREGISTERED (and a cookie
    // of its own).
    virtual HRESULT Register(DWORD grfFlags, IUnknown* punkObject, IMoniker* pmkObjectName, DWORD* pdwRegister) = 0;
    // E_INVALIDARG for an unknown cookie.
    virtual HRESULT Revoke(DWORD dwRegister) = 0;
    virtual HRESULT IsRunning(IMoniker* pmkObjectName) = 0; // S_OK or S_FALSE
    virtual HRESULT GetObject(IMoniker* pmkObjectName, IUnknown** ppunkObject) = 0;

protected:
    ~IRunningObjectTable() = default;
};

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** pprot);
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ppbc);
// The display name of an item moniker is the delimiter followed by the
// item name.
HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk);

namespace KrCom {
// The display names of the running-object table's entries, oldest first.
QStringList RunningObjectNames();
} // namespace KrCom

// --- active objects -------------------------------------------------------------

constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

// Keyed by the class id; the table holds a reference until the revocation.
// Only strong registrations are kept (a weak one, which the table could not
// keep alive, is refused with E_INVALIDARG).
HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
// MK_E_UNAVAILABLE when no object is registered for the class.
HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);

// --- message filter -------------------------------------------------------------

using HTASK = void*;

struct INTERFACEINFO
{
    IUnknown* pUnk;
    IID iid;
    WORD wMethod;
};
using LPINTERFACEINFO = INTERFACEINFO*;

constexpr DWORD CALLTYPE_TOPLEVEL = 1;
constexpr DWORD CALLTYPE_NESTED = 2;
constexpr DWORD CALLTYPE_ASYNC = 3;
constexpr DWORD CALLTYPE_TOPLEVEL_CALLPENDING = 4;
constexpr DWORD CALLTYPE_ASYNC_CALLPENDING = 5;
constexpr DWORD SERVERCALL_ISHANDLED = 0;
constexpr DWORD SERVERCALL_REJECTED = 1;
constexpr DWORD SERVERCALL_RETRYLATER = 2;
constexpr DWORD PENDINGMSG_CANCELCALL = 0;
constexpr DWORD PENDINGMSG_WAITNOPROCESS = 1;
constexpr DWORD PENDINGMSG_WAITDEFPROCESS = 2;

struct IMessageFilter : public IUnknown
{
    KR_COM_IID("{00000016-0000-0000-C000-000000000046}")
    virtual DWORD HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                                     LPINTERFACEINFO lpInterfaceInfo) = 0;
    virtual DWORD RetryRejectedCall(HTASK htaskCallee, DWORD dwTickCount, DWORD dwRejectType) = 0;
    virtual DWORD MessagePending(HTASK htaskCallee, DWORD dwTickCount, DWORD dwPendingType) = 0;

protected:
    ~IMessageFilter() = default;
};

// Installs the filter (a reference held; null removes it) and hands the
// previous one to the caller with its reference (lplpMessageFilter may be
// null: the previous one is then released).
HRESULT CoRegisterMessageFilter(IMessageFilter* lpMessageFilter, IMessageFilter** lplpMessageFilter);

namespace KrCom {
// The installed filter with a reference added, or null; the bridge that
// brings calls of other processes asks it before each call.
IMessageFilter* CurrentMessageFilter();
} // namespace KrCom

// --- in-process libraries ----------------------------------------------------

using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
using LPFNCANUNLOADNOW = HRESULT (*)();

namespace KrCom {
// A library linked into the program and known by a file name of the
// original ("OdaX_24.7_17.dll"): its entry points by name. No file is
// searched or loaded, and library and program share every process-wide
// object.
using InProcessProc = void (*)();
struct InProcessLibrary;

struct InProcessEntry
{
    const char* name;
    InProcessProc proc;
};

// Registers (or replaces) the library's entries; names match exactly.
void RegisterInProcessLibrary(const QString& name, std::initializer_list<InProcessEntry> entries);
void UnregisterInProcessLibrary(const QString& name);
bool IsInProcessLibraryRegistered(const QString& name);
// The library of that name, null when none is registered or it is
// declared missing. Handles stay valid for the process.
InProcessLibrary* LoadInProcessLibrary(const QString& name);
// An entry point, null when the library has none of that name.
InProcessProc GetInProcessProcAddress(InProcessLibrary* library, const char* name);
// Test hook: a library declared missing does not load, registered or not.
void SetInProcessLibraryMissing(const QString& name, bool missing);

template <class Function>
InProcessEntry MakeInProcessEntry(const char* name, Function* function)
{
    return InProcessEntry{name, reinterpret_cast<InProcessProc>(function)};
}
template <class Function>
Function* GetInProcessFunction(InProcessLibrary* library, const char* name)
{
    return reinterpret_cast<Function*>(GetInProcessProcAddress(library, name));
}
} // namespace KrCom
