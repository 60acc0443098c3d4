/*
 * Delivers events to registered sinks and hands out enumerators over copied lists of VARIANTs. A
 * connection point keeps its sinks in a slot array guarded by m_lock, which Advise and Unadvise
 * edit and FireDispatch walks by index, calling the sinks with the lock released. Its reference
 * count is the container's, so holding a point keeps the container alive. Enumerators pair a
 * position of their own with a shared holder of items, filled before the first enumerator is given
 * out.
 */
#include "KrComEvents.h"
#include "KrComRuntime.h"
#include <algorithm>

// --- connection points ---------------------------------------------------------------

KrComConnectionPoint::KrComConnectionPoint(const IID& iid, IConnectionPointContainer* container)
    : m_iid(iid), m_container(container)
{
}

KrComConnectionPoint::~KrComConnectionPoint()
{
    UnadviseAll();
}

HRESULT KrComConnectionPoint::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (iid != IUnknown::iid() && iid != IConnectionPoint::iid())
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

ULONG KrComConnectionPoint::AddRef()
{
    // The point is part of its container and cannot outlive it, so it keeps no count of its own.
    return m_container->AddRef();
}

ULONG KrComConnectionPoint::Release()
{
    return m_container->Release();
}

HRESULT KrComConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

HRESULT KrComConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = m_container;
    m_container->AddRef();
    return S_OK;
}

HRESULT KrComConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    // Zeroed before the checks, so a failed Advise leaves 0, a cookie that Unadvise refuses.
    if (pdwCookie)
        *pdwCookie = 0;
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    const HRESULT apartment = KrCom::CheckApartment();
    if (FAILED(apartment))
        return apartment;
    IUnknown* sink = nullptr;
    // The query runs sink code, so it comes before the lock is taken. The reference it returns is
    // the one the slot keeps until Unadvise or UnadviseAll.
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.sink == nullptr; });
    if (free == m_slots.end()) {
        // With 4 slots taken, a fifth sink grows the array to 8 and gets index 4, the first new
        // slot. The iterator is rebuilt because resize may move the array.
        const std::size_t used = m_slots.size();
        m_slots.resize(used == 0 ? 4 : used * 2);
        free = m_slots.begin() + std::ptrdiff_t(used);
    }
    free->sink = sink;
    free->cookie = m_nextCookie++;
    // When the counter wraps past its largest value it skips 0, which must never name a
    // connection.
    if (m_nextCookie == 0)
        m_nextCookie = 1;
    *pdwCookie = free->cookie;
    return S_OK;
}

HRESULT KrComConnectionPoint::Unadvise(DWORD dwCookie)
{
    const HRESULT apartment = KrCom::CheckApartment();
    if (FAILED(apartment))
        return apartment;
    IUnknown* sink = nullptr;
    {
        // The lock covers only the search. Release comes after it, since dropping the last
        // reference may run the sink's own code.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (Slot& slot : m_slots)
            if (slot.sink && slot.cookie == dwCookie) {
                sink = slot.sink;
                // Emptied in place rather than erased, so the other sinks keep their indexes for a
                // firing that is under way.
                slot = Slot{};
                break;
            }
    }
    if (!sink || dwCookie == 0)
        return CONNECT_E_NOCONNECTION;
    sink->Release();
    return S_OK;
}

int KrComConnectionPoint::slotCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return int(m_slots.size());
}

int KrComConnectionPoint::sinkCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.sink != nullptr; }));
}

IUnknown* KrComConnectionPoint::sinkAt(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A firing may ask for an index that no longer exists, when a sink's handler led to
    // UnadviseAll; null makes the loop pass over it.
    if (index < 0 || index >= int(m_slots.size()) || !m_slots[std::size_t(index)].sink)
        return nullptr;
    IUnknown* sink = m_slots[std::size_t(index)].sink;
    sink->AddRef();
    return sink;
}

HRESULT KrComConnectionPoint::FireDispatch(DISPID dispid, VARIANT* args, UINT count)
{
    // Invoke takes the arguments last first.
    std::vector<VARIANT> reversed(args, args + count);
    // Arguments (a, b, c) become (c, b, a). These are plain copies of the VARIANT structures:
    // strings and objects inside still belong to the caller, so they are not cleared here.
    std::reverse(reversed.begin(), reversed.end());
    HRESULT result = S_OK;
    // Fixed before the first call. If all 4 slots are taken and a handler advises a new sink, it
    // lands at index 4 and waits for the next firing; one placed in a free slot still ahead of i
    // is called in this one.
    const int length = slotCount();
    for (int i = 0; i < length; ++i) {
        IUnknown* sink = sinkAt(i);
        if (!sink)
            continue;
        // The connection interface is a dispinterface: its vtable is IDispatch's.
        IDispatch* dispatch = static_cast<IDispatch*>(sink);
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, count, 0};
        VARIANT answer;
        VariantInit(&answer);
        // Each sink has its own catch, so an exception ends only that call. The result is
        // overwritten every time: E_FAIL from one sink followed by S_OK from the last answers
        // S_OK.
        result = KrComCatch([&] {
            return dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &answer,
                                    nullptr, nullptr);
        });
        // No caller sees the sink's return value, so whatever it holds is freed here; the Release
        // then gives back the reference sinkAt added.
        VariantClear(&answer);
        sink->Release();
    }
    return result;
}

void KrComConnectionPoint::UnadviseAll()
{
    std::vector<Slot> taken;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // Swapping empties the array under the lock, and the sinks are released after it. A sink
        // that calls back during its release finds no slots. The cookie counter is not reset, so
        // numbering carries on.
        taken.swap(m_slots);
    }
    for (const Slot& slot : taken)
        if (slot.sink)
            slot.sink->Release();
}

HRESULT KrComConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    for (KrComConnectionPoint* point : m_points)
        if (point->connectionInterface() == riid) {
            // This raises the container's count, and the caller must release it; the list itself
            // holds plain pointers without references.
            point->AddRef();
            *ppCP = point;
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

// --- enumerators -----------------------------------------------------------------------

namespace {
// The snapshot: copies of the items, each object referenced.
class EnumHolder : public CComObjectRootEx<CComMultiThreadModel>, public IUnknown
{
public:
    BEGIN_COM_MAP(EnumHolder)
    COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()

    std::vector<CComVariant> items;
};

// A cursor over the shared holder. m_holder must be set before the object is given out, since Next
// and Skip use it unchecked.
class EnumVariant : public CComObjectRootEx<CComMultiThreadModel>, public IEnumVARIANT
{
public:
    BEGIN_COM_MAP(EnumVariant)
    COM_INTERFACE_ENTRY(IEnumVARIANT)
    END_COM_MAP()

    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override
    {
        if (pCeltFetched)
            *pCeltFetched = 0;
        // Without a count the caller could not tell how many of several items arrived; for a
        // single item, S_OK or S_FALSE says it.
        if (!rgVar || (celt > 1 && !pCeltFetched))
            return E_POINTER;
        const HRESULT apartment = KrCom::CheckApartment();
        if (FAILED(apartment))
            return apartment;
        const std::vector<CComVariant>& items = m_holder->items;
        ULONG fetched = 0;
        while (fetched < celt && m_position < items.size()) {
            // The caller's array may be uninitialised, and VariantCopy clears its destination
            // first, so each element is made empty beforehand.
            VariantInit(&rgVar[fetched]);
            const HRESULT hr = VariantCopy(&rgVar[fetched], &items[m_position]);
            if (FAILED(hr)) {
                // The reported count is still 0 here, so the caller would not know to clear the
                // items already copied.
                for (ULONG i = 0; i < fetched; ++i)
                    VariantClear(&rgVar[i]);
                return hr;
            }
            ++fetched;
            ++m_position;
        }
        if (pCeltFetched)
            *pCeltFetched = fetched;
        // With 5 items, a first Next(3) answers S_OK with 3 and a second S_FALSE with 2.
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        // The position never passes the size, so the subtraction cannot wrap. At position 4 of 5,
        // Skip(3) moves by one and answers S_FALSE; Skip(1) reaches the end and answers S_OK.
        const std::size_t left = m_holder->items.size() - m_position;
        const std::size_t step = std::min<std::size_t>(celt, left);
        m_position += step;
        return step == celt ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        *ppEnum = nullptr;
        CComPtr<CComObject<EnumVariant>> clone;
        const HRESULT hr = KrComNewObject(clone);
        if (FAILED(hr))
            return hr;
        // The clone shares the items but not the position: it starts where this enumerator stands,
        // and the two then move independently.
        clone->m_holder = m_holder;
        clone->m_position = m_position;
        *ppEnum = clone.Detach();
        return S_OK;
    }

    CComPtr<CComObject<EnumHolder>> m_holder;
    std::size_t m_position = 0;
};
} // namespace

HRESULT KrComCreateEnumVARIANT(const std::vector<CComVariant>& items, IUnknown** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    // Copying the items may throw; the caller then gets an HRESULT and the null already stored in
    // ppEnum.
    return KrComCatch([&] {
        CComPtr<CComObject<EnumHolder>> holder;
        HRESULT hr = KrComNewObject(holder);
        if (FAILED(hr))
            return hr;
        holder->items = items; // copies: each object gets the holder's reference
        CComPtr<CComObject<EnumVariant>> enumerator;
        hr = KrComNewObject(enumerator);
        if (FAILED(hr))
            return hr;
        enumerator->m_holder = holder;
        *ppEnum = static_cast<IEnumVARIANT*>(enumerator.Detach());
        return S_OK;
    });
}

HRESULT KrComCreateEnumVARIANT(const std::vector<IDispatch*>& objects, IUnknown** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    return KrComCatch([&] {
        std::vector<CComVariant> items;
        items.reserve(objects.size());
        for (IDispatch* object : objects)
            items.emplace_back(object);
        // The temporary list holds its own references until return, while the call copies the
        // items into the holder.
        return KrComCreateEnumVARIANT(items, ppEnum);
    });
}
