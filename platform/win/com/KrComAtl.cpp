/*
 * Carries out the non-template half of the COM classes: object identity, the module's lock count,
 * the lookup in a COM map and class factories. A factory passes CreateInstance to its creator
 * function; CComObjects lock the module that KrAtlModule() gives, and the Unlock that reaches zero
 * runs the callback set for it. Module pointer, gone hook and lock count are atomics, while the
 * callback has a mutex.
 */
#include "KrComAtl.h"
#include "KrComRuntime.h"

bool KrComSameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return a == b;
    CComPtr<IUnknown> identityA;
    CComPtr<IUnknown> identityB;
    a->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&identityA));
    b->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&identityB));
    // Comparing the IUnknown pointers works because COM requires an object to answer IUnknown with
    // the same pointer each time. The null test keeps two failed queries from counting as equal.
    return identityA && identityA == identityB;
}

// --- the module ---------------------------------------------------------------------

CAtlModule::~CAtlModule() = default;

const IID& KrComTrackedObjectIid()
{
    static const IID id = KrGuidFromLiteral("{6B0E6C1D-8F3A-4C52-9D57-2E1B7A4F0C39}");
    return id;
}

namespace kr_com_atl {
std::atomic<KrComObjectGoneHook> g_objectGoneHook{nullptr};
}

void KrComSetObjectGoneHook(KrComObjectGoneHook hook)
{
    kr_com_atl::g_objectGoneHook = hook;
}

void KrComReportObjectGone(IUnknown* identity)
{
    // Loaded once, so the hook tested is the hook called even when another thread replaces it in
    // between.
    if (const KrComObjectGoneHook hook = kr_com_atl::g_objectGoneHook.load())
        hook(identity);
}

LONG CAtlModule::Lock()
{
    return ++m_nLockCnt;
}

LONG CAtlModule::Unlock()
{
    // The local count decides, so only the thread that reached 0 notifies; reading m_nLockCnt
    // again could see another thread's change.
    const LONG count = --m_nLockCnt;
    if (count == 0)
        NotifyLockCountZero();
    return count;
}

LONG CAtlModule::GetLockCount()
{
    return m_nLockCnt;
}

void CAtlModule::SetLockCountZeroCallback(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_onZero = std::move(callback);
}

void CAtlModule::NotifyLockCountZero()
{
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        // The copy is called after the mutex is let go, so the callback may itself set a new
        // callback without deadlock.
        callback = m_onZero;
    }
    if (callback)
        callback();
}

namespace {
CAtlModule& defaultModule()
{
    // Never destroyed: objects may go after static destruction began.
    static CAtlModule* module = new CAtlModule;
    return *module;
}
std::atomic<CAtlModule*> g_module{nullptr};
} // namespace

CAtlModule* KrAtlModule()
{
    CAtlModule* module = g_module.load();
    return module ? module : &defaultModule();
}

void KrSetAtlModule(CAtlModule* module)
{
    g_module.store(module);
}

// --- object roots --------------------------------------------------------------------

HRESULT CComObjectRootBase::InternalQueryInterface(void* object, const KrComMapEntry* entries, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!entries || !entries[0].iid)
        return E_NOINTERFACE;
    IUnknown* found = nullptr;
    if (iid == IUnknown::iid()) {
        found = entries[0].cast(object);
    } else {
        for (const KrComMapEntry* entry = entries; entry->iid; ++entry)
            if (entry->iid() == iid) {
                found = entry->cast(object);
                break;
            }
    }
    if (!found)
        return E_NOINTERFACE;
    // The reference is added through the interface found, so for a part of an aggregate it counts
    // on the outer object.
    found->AddRef();
    *ppv = found;
    return S_OK;
}

// --- class factories --------------------------------------------------------------------

namespace {
class ClassFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory
{
public:
    BEGIN_COM_MAP(ClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        const HRESULT apartment = KrCom::CheckApartment();
        if (FAILED(apartment))
            return apartment;
        return KrComCatch([&] { return m_creator(outer, iid, ppv); });
    }
    HRESULT LockServer(int lock) override
    {
        if (lock)
            KrAtlModule()->Lock();
        else
            KrAtlModule()->Unlock();
        return S_OK;
    }

    // KrComMakeClassFactory sets it before handing the factory out and refuses null, so
    // CreateInstance calls it unchecked.
    KrComCreatorFunction m_creator = nullptr;
};
} // namespace

HRESULT KrComMakeClassFactory(KrComCreatorFunction creator, IClassFactory** factory)
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    if (!creator)
        return E_INVALIDARG;
    auto* object = new (std::nothrow) CComObjectNoLock<ClassFactory>();
    if (!object)
        return E_OUTOFMEMORY;
    object->m_creator = creator;
    // A new object counts 0; this is the one reference the caller receives and must release.
    object->AddRef();
    *factory = object;
    return S_OK;
}
