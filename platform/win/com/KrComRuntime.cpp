/*
 * Provides the COM run-time calls within one process: the apartment, task memory, class objects,
 * the running-object table, active objects, the message filter and a table of named entry points.
 * The registries are process-wide, each behind its own mutex, and the object tables hand out
 * cookies that the matching revoke call takes back. A table owns one reference to each object it
 * holds, and a lookup adds another for its caller. Revoking takes the entry out under the lock and
 * releases the object after it, because a final Release can run code that calls back into the same
 * table and the mutexes are not recursive.
 */
#include "KrComRuntime.h"
#include "KrComAtl.h"
#include "KrComGuid.h"
#include "KrComRegistrar.h"
#include "KrComVariant.h"
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

// --- apartment ------------------------------------------------------------------------

namespace {
// Guards the three variables below, which change together.
std::mutex g_apartmentMutex;
bool g_apartmentSet = false;
std::thread::id g_apartmentThread;
int g_initCount = 0;

// On Linux the main thread's id equals the process id.
bool isProcessMainThread()
{
    return ::syscall(SYS_gettid) == ::getpid();
}
} // namespace

// The first thread to call owns the process's one apartment; both arguments are ignored. Its first
// call gives S_OK and further ones S_FALSE, and each of these needs a CoUninitialize. Another
// thread gets RPC_E_CHANGED_MODE and is not counted.
HRESULT CoInitializeEx(void*, DWORD)
{
    std::lock_guard<std::mutex> lock(g_apartmentMutex);
    if (!g_apartmentSet) {
        g_apartmentSet = true;
        g_apartmentThread = std::this_thread::get_id();
        g_initCount = 1;
        return S_OK;
    }
    if (g_apartmentThread != std::this_thread::get_id())
        return RPC_E_CHANGED_MODE;
    ++g_initCount;
    return S_FALSE;
}

HRESULT CoInitialize(void* pvReserved)
{
    return CoInitializeEx(pvReserved, 0);
}

void CoUninitialize()
{
    std::lock_guard<std::mutex> lock(g_apartmentMutex);
    // Calls from other threads are ignored. After two initializations the first call here takes
    // the count from 2 to 1 and the second to 0, which frees the apartment for whichever thread
    // initializes next.
    if (g_apartmentSet && g_apartmentThread == std::this_thread::get_id() && --g_initCount == 0)
        g_apartmentSet = false;
}

// Without an initialized apartment the application object's thread counts as the apartment, and
// before that object exists the process's main thread does. The inner block drops the lock before
// Qt is asked.
bool KrCom::IsApartmentThread()
{
    {
        std::lock_guard<std::mutex> lock(g_apartmentMutex);
        if (g_apartmentSet)
            return g_apartmentThread == std::this_thread::get_id();
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        return app->thread() == QThread::currentThread();
    return isProcessMainThread();
}

HRESULT KrCom::CheckApartment()
{
    return IsApartmentThread() ? S_OK : RPC_E_WRONG_THREAD;
}

void* CoTaskMemAlloc(std::size_t cb)
{
    // malloc(0) may return null, which callers would take for lack of memory, so at least one byte
    // is asked for.
    return std::malloc(cb == 0 ? 1 : cb);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}

// Copies the text's UTF-16 units and a terminating null into task memory. The caller frees the
// copy with CoTaskMemFree; null means that the allocation failed.
LPOLESTR KrCoTaskStringFromQString(const QString& text)
{
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((std::size_t(text.size()) + 1) * sizeof(OLECHAR)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.utf16(), std::size_t(text.size()) * sizeof(OLECHAR));
    copy[text.size()] = 0;
    return copy;
}

// --- class objects ------------------------------------------------------------------------

namespace {
// A row of the class table. A suspended or used row keeps its place and its reference until it is
// revoked.
struct ClassRegistration
{
    CLSID clsid;
    IUnknown* object; // referenced
    DWORD flags;
    bool suspended;
    bool used; // a single-use registration has served
};

std::mutex g_classMutex;
std::map<DWORD, ClassRegistration> g_classes;
// Cookies start at 1, since 0 is what a failed registration hands back.
DWORD g_nextClassCookie = 1;

// The class object that serves the class now (a reference added), marking
// a single-use registration as used.
IUnknown* takeClassObject(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    // The map runs in cookie order, so the oldest usable registration of a class serves first, and
    // a single-use one gives way to the next after serving once.
    for (auto& [cookie, registration] : g_classes) {
        if (registration.clsid != clsid || registration.suspended || registration.used)
            continue;
        if (!(registration.flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)))
            registration.used = true;
        // The reference is added under the lock; otherwise a revoke on another thread could
        // release the object before the caller has its own.
        registration.object->AddRef();
        return registration.object;
    }
    return nullptr;
}
} // namespace

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister)
{
    // The cookie is cleared before the arguments are checked, so a refused call does not leave an
    // old value that could later be revoked by mistake.
    if (lpdwRegister)
        *lpdwRegister = 0;
    if (!pUnk || !lpdwRegister || dwClsContext == 0)
        return E_INVALIDARG;
    pUnk->AddRef();
    std::lock_guard<std::mutex> lock(g_classMutex);
    const DWORD cookie = g_nextClassCookie++;
    g_classes[cookie] = ClassRegistration{rclsid, pUnk, flags, (flags & REGCLS_SUSPENDED) != 0, false};
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        const auto it = g_classes.find(dwRegister);
        if (it == g_classes.end())
            return CO_E_OBJNOTREG;
        object = it->second.object;
        g_classes.erase(it);
    }
    object->Release();
    return S_OK;
}

// Makes every registration in the table available, whether it was suspended by its flags or by
// CoSuspendClassObjects.
HRESULT CoResumeClassObjects()
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    for (auto& entry : g_classes)
        entry.second.suspended = false;
    return S_OK;
}

// Acts on the registrations present now; one made later is available unless it carries
// REGCLS_SUSPENDED.
HRESULT CoSuspendClassObjects()
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    for (auto& entry : g_classes)
        entry.second.suspended = true;
    return S_OK;
}

// Finds the class object in this process's table; the context is tested for zero and otherwise
// plays no part. The thread check comes before the lookup, so a call from the wrong thread does
// not use up a single-use registration.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (dwClsContext == 0)
        return E_INVALIDARG;
    const HRESULT apartment = KrCom::CheckApartment();
    if (FAILED(apartment))
        return apartment;
    IUnknown* object = takeClassObject(rclsid);
    if (!object)
        return REGDB_E_CLASSNOTREG;
    // Called outside the table's lock, because it runs the object's own code. The lookup's
    // reference is dropped whether or not the interface was found, and what remains is the one
    // QueryInterface gave the caller.
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    CComPtr<IClassFactory> factory;
    // Asks for the factory interface here; riid is meant for the new instance. The argument and
    // apartment checks of CoGetClassObject hold for this call too.
    const HRESULT hr =
        CoGetClassObject(rclsid, dwClsContext, nullptr, IClassFactory::iid(), reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr == E_NOINTERFACE ? REGDB_E_CLASSNOTREG : hr;
    return KrComCatch([&] { return factory->CreateInstance(pUnkOuter, riid, ppv); });
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    const QString progId = KrQStringFromOleStr(lpszProgID);
    // The ProgID becomes part of a key path below, where a backslash would lead to a deeper key.
    if (progId.isEmpty() || progId.contains(QLatin1Char('\\')) || progId.contains(QLatin1Char('/')))
        return CO_E_CLASSSTRING;
    // A missing value converts to an empty text, which fails the brace test and ends as
    // CO_E_CLASSSTRING.
    const QString text = KrCom::ClassesValue(progId + QStringLiteral("\\CLSID")).toString();
    if (!text.startsWith(QLatin1Char('{')) || !KrGuidFromString(text, lpclsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

// Reads the ProgID stored under the class's key, the user's entry before the machine's. The caller
// owns the string and frees it with CoTaskMemFree.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    const QString progId =
        KrCom::ClassesValue(QStringLiteral("CLSID\\%1\\ProgID").arg(KrGuidToString(clsid))).toString();
    if (progId.isEmpty())
        return REGDB_E_CLASSNOTREG;
    *lplpszProgID = KrCoTaskStringFromQString(progId);
    return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

// --- monikers and the running-object table ---------------------------------------------

namespace {
// A row of the running-object table. It stores the name rather than the moniker, so lookups
// compare texts and need no calls into monikers.
struct RunningEntry
{
    QString name;
    IUnknown* object; // referenced
    // Remembers that Register locked the module, so that Revoke unlocks it exactly when that
    // happened.
    bool keepsAlive;
};
std::mutex g_rotMutex;
std::map<DWORD, RunningEntry> g_running;
DWORD g_nextRunningCookie = 1;

// Fetches the moniker's name and frees the task-memory string. Empty for a null moniker or a
// failing one; Register refuses empty names, so such a moniker matches no entry.
QString displayNameOf(IMoniker* moniker)
{
    LPOLESTR text = nullptr;
    if (!moniker || FAILED(moniker->GetDisplayName(nullptr, nullptr, &text)))
        return QString();
    const QString name = KrQStringFromOleStr(text);
    CoTaskMemFree(text);
    return name;
}

// Monikers compare their display names as Windows does item names:
// ignoring case.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The table lives as long as the process.
class RunningObjectTable : public KrComStaticObject<IRunningObjectTable>
{
public:

    HRESULT Register(DWORD grfFlags, IUnknown* punkObject, IMoniker* pmkObjectName, DWORD* pdwRegister) override
    {
        if (pdwRegister)
            *pdwRegister = 0;
        if (!punkObject || !pmkObjectName || !pdwRegister)
            return E_INVALIDARG;
        // Asked for before the lock is taken, as the moniker runs its own code here.
        const QString name = displayNameOf(pmkObjectName);
        if (name.isEmpty())
            return E_INVALIDARG;
        const bool keepsAlive = (grfFlags & ROTFLAGS_REGISTRATIONKEEPSALIVE) != 0;
        punkObject->AddRef();
        if (keepsAlive)
            KrAtlModule()->Lock();
        std::lock_guard<std::mutex> lock(g_rotMutex);
        // A name already in the table does not stop the registration. The entry is added with its
        // own cookie, and MK_S_MONIKERALREADYREGISTERED is a success code whose cookie must be
        // revoked like any other.
        bool taken = false;
        for (const auto& entry : g_running)
            taken = taken || sameName(entry.second.name, name);
        const DWORD cookie = g_nextRunningCookie++;
        g_running[cookie] = RunningEntry{name, punkObject, keepsAlive};
        *pdwRegister = cookie;
        return taken ? MK_S_MONIKERALREADYREGISTERED : S_OK;
    }
    HRESULT Revoke(DWORD dwRegister) override
    {
        // A copy of the entry outlives the erase, so the object can be released and the module
        // unlocked after the lock is gone.
        RunningEntry entry;
        {
            std::lock_guard<std::mutex> lock(g_rotMutex);
            const auto it = g_running.find(dwRegister);
            if (it == g_running.end())
                return E_INVALIDARG;
            entry = it->second;
            g_running.erase(it);
        }
        entry.object->Release();
        if (entry.keepsAlive)
            KrAtlModule()->Unlock();
        return S_OK;
    }
    HRESULT IsRunning(IMoniker* pmkObjectName) override
    {
        // Holds the object just long enough to learn that it exists; a failure of any kind counts
        // as not running.
        CComPtr<IUnknown> object;
        return GetObject(pmkObjectName, &object) == S_OK ? S_OK : S_FALSE;
    }
    HRESULT GetObject(IMoniker* pmkObjectName, IUnknown** ppunkObject) override
    {
        if (!ppunkObject)
            return E_POINTER;
        *ppunkObject = nullptr;
        const QString name = displayNameOf(pmkObjectName);
        std::lock_guard<std::mutex> lock(g_rotMutex);
        // In cookie order, so among entries of the same name the oldest is returned until it is
        // revoked.
        for (const auto& entry : g_running)
            if (sameName(entry.second.name, name)) {
                entry.second.object->AddRef();
                *ppunkObject = entry.second.object;
                return S_OK;
            }
        return MK_E_UNAVAILABLE;
    }
};

RunningObjectTable g_rot;

// A bind context whose one service is to give access to the process's running-object table.
class BindContext : public CComObjectRootEx<CComMultiThreadModel>, public IBindCtx
{
public:
    BEGIN_COM_MAP(BindContext)
    COM_INTERFACE_ENTRY(IBindCtx)
    END_COM_MAP()

    HRESULT GetRunningObjectTable(IRunningObjectTable** pprot) override { return ::GetRunningObjectTable(0, pprot); }
};

// A moniker that is no more than a name. It holds no object: binding looks the name up in the
// running-object table at that moment, so it fails with MK_E_UNAVAILABLE when nothing is
// registered under it, and nothing is started.
class ItemMoniker : public CComObjectRootEx<CComMultiThreadModel>, public IMoniker
{
public:
    BEGIN_COM_MAP(ItemMoniker)
    COM_INTERFACE_ENTRY(IMoniker)
    END_COM_MAP()

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) override
    {
        if (!ppvResult)
            return E_POINTER;
        *ppvResult = nullptr;
        CComPtr<IUnknown> object;
        const HRESULT hr = g_rot.GetObject(this, &object);
        if (FAILED(hr))
            return hr;
        return object->QueryInterface(riidResult, ppvResult);
    }
    HRESULT IsEqual(IMoniker* other) override
    {
        // The other moniker is compared through its display name, so it need not be an
        // ItemMoniker.
        return other && sameName(displayNameOf(other), m_name) ? S_OK : S_FALSE;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* ppszDisplayName) override
    {
        if (!ppszDisplayName)
            return E_POINTER;
        *ppszDisplayName = KrCoTaskStringFromQString(m_name);
        return *ppszDisplayName ? S_OK : E_OUTOFMEMORY;
    }

    // The delimiter followed by the item, for example "!" and "Doc" as "!Doc". CreateItemMoniker
    // sets it before the moniker is handed out.
    QString m_name;
};
} // namespace

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** pprot)
{
    if (!pprot)
        return E_POINTER;
    *pprot = &g_rot;
    return S_OK;
}

HRESULT CreateBindCtx(DWORD, IBindCtx** ppbc)
{
    if (!ppbc)
        return E_POINTER;
    *ppbc = nullptr;
    CComPtr<CComObject<BindContext>> context;
    const HRESULT hr = KrComNewObject(context);
    // Detach passes the smart pointer's reference to the caller instead of releasing it at the end
    // of the function.
    if (SUCCEEDED(hr))
        *ppbc = context.Detach();
    return hr;
}

HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk)
{
    if (!ppmk)
        return E_POINTER;
    *ppmk = nullptr;
    if (!lpszItem)
        return E_INVALIDARG;
    CComPtr<CComObject<ItemMoniker>> moniker;
    const HRESULT hr = KrComCatch([&] {
        const HRESULT made = KrComNewObject(moniker);
        // The name is filled in before Detach below, so no caller sees a moniker without it.
        if (SUCCEEDED(made))
            moniker->m_name = KrQStringFromOleStr(lpszDelim) + KrQStringFromOleStr(lpszItem);
        return made;
    });
    if (SUCCEEDED(hr))
        *ppmk = moniker.Detach();
    return hr;
}

// A snapshot in order of registration; a name registered twice appears twice.
QStringList KrCom::RunningObjectNames()
{
    std::lock_guard<std::mutex> lock(g_rotMutex);
    QStringList names;
    for (const auto& entry : g_running)
        names << entry.second.name;
    return names;
}

// --- active objects ----------------------------------------------------------------

namespace {
std::mutex g_activeMutex;
// Cookie to class and object; the object is referenced.
std::map<DWORD, std::pair<CLSID, IUnknown*>> g_active;
DWORD g_nextActiveCookie = 1;
} // namespace

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister)
{
    if (pdwRegister)
        *pdwRegister = 0;
    // The table holds a strong reference, so ACTIVEOBJECT_STRONG is the one flag value accepted.
    if (!punk || !pdwRegister || dwFlags != ACTIVEOBJECT_STRONG)
        return E_INVALIDARG;
    punk->AddRef();
    std::lock_guard<std::mutex> lock(g_activeMutex);
    const DWORD cookie = g_nextActiveCookie++;
    g_active[cookie] = {rclsid, punk};
    *pdwRegister = cookie;
    return S_OK;
}

// Drops the table's reference; an unknown or already revoked cookie gives E_INVALIDARG.
HRESULT RevokeActiveObject(DWORD dwRegister, void*)
{
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_activeMutex);
        const auto it = g_active.find(dwRegister);
        if (it == g_active.end())
            return E_INVALIDARG;
        object = it->second.second;
        g_active.erase(it);
    }
    object->Release();
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk)
{
    if (!ppunk)
        return E_POINTER;
    *ppunk = nullptr;
    std::lock_guard<std::mutex> lock(g_activeMutex);
    // The newest registration of the class.
    for (auto it = g_active.rbegin(); it != g_active.rend(); ++it)
        if (it->second.first == rclsid) {
            // The caller's reference is added before the lock is released, so a concurrent revoke
            // cannot end the object first.
            it->second.second->AddRef();
            *ppunk = it->second.second;
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}

// --- message filter -----------------------------------------------------------------

namespace {
std::mutex g_filterMutex;
IMessageFilter* g_filter = nullptr; // referenced
} // namespace

// Swaps the process's filter; null removes it. The table's reference to the previous filter passes
// to the caller when lplpMessageFilter is given, and is otherwise released once the lock is
// dropped.
HRESULT CoRegisterMessageFilter(IMessageFilter* lpMessageFilter, IMessageFilter** lplpMessageFilter)
{
    if (lpMessageFilter)
        lpMessageFilter->AddRef();
    IMessageFilter* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_filterMutex);
        previous = g_filter;
        g_filter = lpMessageFilter;
    }
    if (lplpMessageFilter)
        *lplpMessageFilter = previous;
    else if (previous)
        previous->Release();
    return S_OK;
}

// Null when no filter is installed. Otherwise the caller gets its own reference and must release
// it, so the filter survives being replaced during use.
IMessageFilter* KrCom::CurrentMessageFilter()
{
    std::lock_guard<std::mutex> lock(g_filterMutex);
    if (g_filter)
        g_filter->AddRef();
    return g_filter;
}

// --- in-process libraries -------------------------------------------------------------

struct KrCom::InProcessLibrary
{
    // The name the library was first registered under, which is also its key in the table.
    QString name;
    QHash<QByteArray, InProcessProc> entries;
};

namespace {
std::mutex g_libraryMutex;
// Never freed: handles stay valid for the process.
QHash<QString, KrCom::InProcessLibrary*>& libraries()
{
    // Created on first use, so registration also works during static initialization. Callers hold
    // g_libraryMutex while they use the table.
    static auto* table = new QHash<QString, KrCom::InProcessLibrary*>;
    return *table;
}
// Names that LoadInProcessLibrary treats as absent even if they are registered.
QSet<QString>& missingLibraries()
{
    static auto* names = new QSet<QString>;
    return *names;
}
} // namespace

void KrCom::RegisterInProcessLibrary(const QString& name, std::initializer_list<InProcessEntry> entries)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    // A reference to the table's slot: a new name starts as null and is filled in below. A known
    // name keeps its object, so handles loaded earlier see the new entries.
    InProcessLibrary*& library = libraries()[name];
    if (!library)
        library = new InProcessLibrary{name, {}};
    // A repeated registration replaces the old entries and does not merge with them. Entries
    // without a name or a procedure are skipped.
    library->entries.clear();
    for (const InProcessEntry& entry : entries)
        if (entry.name && entry.proc)
            library->entries.insert(QByteArray(entry.name), entry.proc);
}

void KrCom::UnregisterInProcessLibrary(const QString& name)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    // The handle stays valid, without entries.
    if (InProcessLibrary* library = libraries().value(name))
        library->entries.clear();
}

// Ignores the missing mark, so it can answer true for a library that LoadInProcessLibrary refuses.
bool KrCom::IsInProcessLibraryRegistered(const QString& name)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    InProcessLibrary* library = libraries().value(name);
    return library && !library->entries.isEmpty();
}

KrCom::InProcessLibrary* KrCom::LoadInProcessLibrary(const QString& name)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    if (missingLibraries().contains(name))
        return nullptr;
    // A library emptied by UnregisterInProcessLibrary is still in the table, so the entries are
    // tested as well as the pointer.
    InProcessLibrary* library = libraries().value(name);
    return library && !library->entries.isEmpty() ? library : nullptr;
}

// Names must match exactly, including case. A handle whose library has been unregistered may still
// be passed and gives null for any name.
KrCom::InProcessProc KrCom::GetInProcessProcAddress(InProcessLibrary* library, const char* name)
{
    if (!library || !name)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    return library->entries.value(QByteArray(name), nullptr);
}

// Affects later loads only: a handle obtained before keeps resolving its entries, and clearing the
// mark makes the registered library loadable again.
void KrCom::SetInProcessLibraryMissing(const QString& name, bool missing)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    if (missing)
        missingLibraries().insert(name);
    else
        missingLibraries().remove(name);
}
