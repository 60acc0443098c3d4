#pragma once
// The class library of the COM side: interface smart pointers, the module
// and its lock count, object roots, COM maps, CComObject and CComAggObject,
// class factories.
//
//   class CMyObject : public CComObjectRootEx<CComMultiThreadModel>,
//                     public CComCoClass<CMyObject, &CLSID_My>,
//                     public IMyDual
//   {
//   public:
//       BEGIN_COM_MAP(CMyObject)
//           COM_INTERFACE_ENTRY(IMyDual)
//           COM_INTERFACE_ENTRY(IDispatch)
//       END_COM_MAP()
//   };
//
// The first entry of the map is the object's identity (its IUnknown).
// Every live CComObject and CComAggObject holds a lock on the module
// (KrAtlModule) from its constructor to its destructor.
#include "KrComError.h"
#include "KrComTypes.h"
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

// --- interface pointers --------------------------------------------------------------

template <class T>
class CComPtr
{
public:
    CComPtr() = default;
    CComPtr(T* pointer) : p(pointer)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    CComPtr& operator=(const CComPtr& other)
    {
        if (other.p != p) {
            CComPtr copy(other);
            std::swap(p, copy.p);
        }
        return *this;
    }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != std::addressof(other)) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }
    CComPtr& operator=(T* pointer)
    {
        CComPtr copy(pointer);
        std::swap(p, copy.p);
        return *this;
    }
    ~CComPtr() { Release(); }

    T* operator->() const { return p; }
    operator T*() const { return p; }
    // The address for an out-parameter; whatever was held is released first.
    T** operator&()
    {
        Release();
        return &p;
    }
    bool operator!() const { return p == nullptr; }

    void Release()
    {
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over a reference.
    void Attach(T* pointer)
    {
        Release();
        p = pointer;
    }
    T* Detach() { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** out) const
    {
        if (!out)
            return E_POINTER;
        *out = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!p)
            return E_POINTER;
        return p->QueryInterface(Q::iid(), reinterpret_cast<void**>(out));
    }

    T* p = nullptr;
};

// A pointer to T asked of any interface.
template <class T>
class CComQIPtr : public CComPtr<T>
{
public:
    CComQIPtr() = default;
    CComQIPtr(IUnknown* unknown)
    {
        if (unknown)
            unknown->QueryInterface(T::iid(), reinterpret_cast<void**>(&this->p));
    }
};

// Whether two interfaces belong to one object (their IUnknowns are equal).
bool KrComSameObject(IUnknown* a, IUnknown* b);

// --- the module ------------------------------------------------------------------------

// The count of locks on the server module. A program may install a module
// of its own class (KrSetAtlModule); until then a default one counts.
class CAtlModule
{
public:
    CAtlModule() = default;
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;
    virtual ~CAtlModule();

    // Both answer the new count; when Unlock brings it to 0 the callback
    // runs once (on the unlocking thread).
    virtual LONG Lock();
    virtual LONG Unlock();
    virtual LONG GetLockCount();
    void SetLockCountZeroCallback(std::function<void()> callback);

protected:
    void NotifyLockCountZero();
    std::atomic<LONG> m_nLockCnt{0};

private:
    std::mutex m_callbackMutex;
    std::function<void()> m_onZero;
};

CAtlModule* KrAtlModule();
// Installs the program's module (null: the default one again). The modules
// must outlive every object.
void KrSetAtlModule(CAtlModule* module);

// --- object roots ---------------------------------------------------------------------

struct KrComMapEntry
{
    const IID& (*iid)();
    IUnknown* (*cast)(void* object); // the interface of the object, no reference added
};

struct CComMultiThreadModel
{
};
struct CComSingleThreadModel
{
};

class CComObjectRootBase
{
public:
    CComObjectRootBase() = default;
    CComObjectRootBase(const CComObjectRootBase&) = delete;
    CComObjectRootBase& operator=(const CComObjectRootBase&) = delete;

    // Hooks of the creation and the last release; a class hides them with
    // its own.
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    // Whether the class object may make the object part of an aggregate
    // (DECLARE_NOT_AGGREGATABLE says no).
    static constexpr bool kKrAggregatable = true;

    // The map's lookup: IID_IUnknown gives the first entry.
    static HRESULT InternalQueryInterface(void* object, const KrComMapEntry* entries, REFIID iid, void** ppv);

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) { return m_pOuterUnknown->QueryInterface(iid, ppv); }

    std::atomic<LONG> m_dwRef{0};
    IUnknown* m_pOuterUnknown = nullptr; // set while aggregated
};

// The reference count changes atomically whatever the model; Lock/Unlock
// take the object's own (recursive) lock.
template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase
{
public:
    ULONG InternalAddRef() { return ULONG(++m_dwRef); }
    ULONG InternalRelease() { return ULONG(--m_dwRef); }
    void Lock() { m_objectLock.lock(); }
    void Unlock() { m_objectLock.unlock(); }

private:
    std::recursive_mutex m_objectLock;
};

#define DECLARE_NOT_AGGREGATABLE(x) static constexpr bool kKrAggregatable = false;

#define BEGIN_COM_MAP(x)                                                                                               \
    using KrComMapClass = x;                                                                                           \
    static const KrComMapEntry* KrComMapEntries()                                                                      \
    {                                                                                                                  \
        static const KrComMapEntry entries[] = {
// An interface that the class derives from once.
#define COM_INTERFACE_ENTRY(I)                                                                                         \
    {&I::iid, [](void* object) -> IUnknown* { return static_cast<I*>(static_cast<KrComMapClass*>(object)); }},
// An interface reached through the base I2 (when the class has I more than once).
#define COM_INTERFACE_ENTRY2(I, I2)                                                                                    \
    {&I::iid, [](void* object) -> IUnknown* {                                                                          \
         return static_cast<I*>(static_cast<I2*>(static_cast<KrComMapClass*>(object)));                               \
     }},
// An IID (a function answering it) answered by the interface I.
#define COM_INTERFACE_ENTRY_IID(iidFunction, I)                                                                        \
    {&iidFunction, [](void* object) -> IUnknown* { return static_cast<I*>(static_cast<KrComMapClass*>(object)); }},
#define END_COM_MAP()                                                                                                  \
    {nullptr, nullptr}};                                                                                               \
    return entries;                                                                                                    \
    }                                                                                                                  \
    IUnknown* GetUnknown() { return KrComMapEntries()[0].cast(static_cast<KrComMapClass*>(this)); }                    \
    HRESULT KrInternalQueryInterface(REFIID iid, void** ppv)                                                           \
    {                                                                                                                  \
        return CComObjectRootBase::InternalQueryInterface(static_cast<KrComMapClass*>(this), KrComMapEntries(),        \
                                                          iid, ppv);                                                   \
    }

// --- objects ---------------------------------------------------------------------------

// Every CComObject answers this IID with its identity (a reference added):
// whoever names objects by their identity (the bridge to other processes)
// learns that the object will report its end through the hook below.
const IID& KrComTrackedObjectIid();
// Called with the identity of each CComObject when its destructor begins,
// on the thread that destroys it; null (the default) calls nothing.
using KrComObjectGoneHook = void (*)(IUnknown* identity);
void KrComSetObjectGoneHook(KrComObjectGoneHook hook);
void KrComReportObjectGone(IUnknown* identity);

// The class made into a COM object of its own; with LocksModule it holds
// a lock on the module while it lives (CComObject), without it not
// (CComObjectNoLock: class factories, whose LockServer locks instead).
template <class Base, bool LocksModule>
class KrComObjectT final : public Base
{
public:
    KrComObjectT()
    {
        if constexpr (LocksModule)
            KrAtlModule()->Lock();
    }
    ~KrComObjectT()
    {
        this->m_dwRef = -(INT32_MAX / 2);
        KrComReportObjectGone(this->GetUnknown());
        this->FinalRelease();
        if constexpr (LocksModule)
            KrAtlModule()->Unlock();
    }

    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (ppv && iid == KrComTrackedObjectIid()) {
            *ppv = this->GetUnknown();
            AddRef();
            return S_OK;
        }
        return this->KrInternalQueryInterface(iid, ppv);
    }

    // Makes an object (no reference added): constructor, then
    // FinalConstruct; a failure or an exception of either deletes it and
    // gives the HRESULT.
    static HRESULT CreateInstance(KrComObjectT** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        return KrComCatch([pp] {
            auto* object = new (std::nothrow) KrComObjectT();
            if (!object)
                return E_OUTOFMEMORY;
            object->InternalAddRef(); // alive while FinalConstruct hands itself out
            const HRESULT hr = KrComCatch([object] { return object->FinalConstruct(); });
            object->InternalRelease();
            if (FAILED(hr)) {
                delete object;
                return hr;
            }
            *pp = object;
            return S_OK;
        });
    }
};

template <class Base>
using CComObject = KrComObjectT<Base, true>;
template <class Base>
using CComObjectNoLock = KrComObjectT<Base, false>;

// Makes a CComObject<T> held by `object` (one reference).
template <class T>
HRESULT KrComNewObject(CComPtr<CComObject<T>>& object)
{
    CComObject<T>* made = nullptr;
    const HRESULT hr = CComObject<T>::CreateInstance(&made);
    object = made;
    return hr;
}

// An object that lives as long as the process (a table of the run time):
// it answers IUnknown and Itf, and counts no references.
template <class Itf>
class KrComStaticObject : public Itf
{
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (iid != IUnknown::iid() && iid != Itf::iid())
            return E_NOINTERFACE;
        *ppv = static_cast<Itf*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// The inner object of an aggregate: its interfaces' IUnknown methods are
// the outer object's.
template <class Base>
class CComContainedObject : public Base
{
public:
    explicit CComContainedObject(IUnknown* outer) { this->m_pOuterUnknown = outer; }
    ULONG AddRef() override { return this->OuterAddRef(); }
    ULONG Release() override { return this->OuterRelease(); }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->OuterQueryInterface(iid, ppv); }
    IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
};

// The class as part of an aggregate: this object is the inner, non-delegating
// IUnknown that the outer object keeps; the interfaces it hands out delegate
// to the outer object (so their IUnknown is the outer's).
template <class Contained>
class CComAggObject final : public IUnknown, public CComObjectRootEx<CComMultiThreadModel>
{
public:
    explicit CComAggObject(IUnknown* outer) : m_contained(outer) { KrAtlModule()->Lock(); }
    ~CComAggObject()
    {
        m_dwRef = -(INT32_MAX / 2);
        m_contained.FinalRelease();
        KrAtlModule()->Unlock();
    }

    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override
    {
        const ULONG count = InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (iid == IUnknown::iid()) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained.KrInternalQueryInterface(iid, ppv);
    }

    // As CComObject::CreateInstance, with the outer object.
    static HRESULT CreateInstance(IUnknown* outer, CComAggObject** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!outer)
            return E_INVALIDARG;
        return KrComCatch([outer, pp] {
            auto* object = new (std::nothrow) CComAggObject(outer);
            if (!object)
                return E_OUTOFMEMORY;
            object->InternalAddRef();
            const HRESULT hr = KrComCatch([object] { return object->m_contained.FinalConstruct(); });
            object->InternalRelease();
            if (FAILED(hr)) {
                delete object;
                return hr;
            }
            *pp = object;
            return S_OK;
        });
    }

    CComContainedObject<Contained> m_contained;
};

// Makes a T as a client asks for it: aggregated when an outer object is
// given (which must ask for IID_IUnknown), plain otherwise; then the asked
// interface. A failing query deletes the new object and gives its result.
template <class T>
HRESULT KrComCreateInstance(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer) {
        if (!T::kKrAggregatable || iid != IUnknown::iid())
            return CLASS_E_NOAGGREGATION;
        CComAggObject<T>* object = nullptr;
        HRESULT hr = CComAggObject<T>::CreateInstance(outer, &object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        *ppv = static_cast<IUnknown*>(object);
        return S_OK;
    }
    CComObject<T>* object = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    object->AddRef();
    hr = object->QueryInterface(iid, ppv);
    object->Release();
    return hr;
}

using KrComCreatorFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** ppv);

// An ordinary class factory: every CreateInstance makes a new object
// through the creator (no exception leaves it); LockServer locks the module.
HRESULT KrComMakeClassFactory(KrComCreatorFunction creator, IClassFactory** factory);

// A creatable class with its class id.
template <class T, const CLSID* pclsid>
class CComCoClass
{
public:
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv)
    {
        return KrComCreateInstance<T>(outer, iid, ppv);
    }
    static HRESULT GetClassFactory(IClassFactory** factory)
    {
        return KrComMakeClassFactory(&CComCoClass::CreateInstance, factory);
    }
};
