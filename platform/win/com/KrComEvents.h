#pragma once
// Connection points and enumerators of the class library.
//
// A connection point keeps its sinks in slots: 4 after the first Advise,
// twice as many whenever a new sink finds them all taken. Unadvise empties
// a slot and the array keeps its length. Firing reads the length once and
// takes each slot's sink (with a reference) under the lock, so a sink may
// advise or unadvise, itself or another, from inside an event: the sinks
// present when their turn comes are called. The connection interface of a
// point that fires through FireDispatch is a dispinterface: its sinks are
// called through IDispatch::Invoke.
#include "KrComAtl.h"
#include "KrComVariant.h"
#include <memory>
#include <mutex>
#include <vector>

class KrComConnectionPoint final : public IConnectionPoint
{
public:
    // The point lives inside its container (whose references it counts).
    KrComConnectionPoint(const IID& iid, IConnectionPointContainer* container);
    ~KrComConnectionPoint();

    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // The sink must answer the connection interface (else
    // CONNECT_E_CANNOTCONNECT); the point holds that interface.
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    // CONNECT_E_NOCONNECTION for a cookie that names no sink.
    HRESULT Unadvise(DWORD dwCookie) override;

    const IID& connectionInterface() const { return m_iid; }
    // The length of the slot array (0 before the first Advise).
    int slotCount() const;
    int sinkCount() const;
    // The sink of a slot with a reference added; null for an empty slot
    // or an index beyond the array.
    IUnknown* sinkAt(int index) const;
    // Calls Invoke(dispid, DISPATCH_METHOD) on every sink, the arguments
    // given in their declared order (they are passed last first, as Invoke
    // expects). Answers the last call's HRESULT (S_OK without sinks); a
    // failing sink, or one whose call throws, does not stop the others.
    HRESULT FireDispatch(DISPID dispid, VARIANT* args = nullptr, UINT count = 0);
    // Releases every sink.
    void UnadviseAll();

private:
    struct Slot
    {
        IUnknown* sink = nullptr;
        DWORD cookie = 0;
    };
    const IID m_iid;
    IConnectionPointContainer* m_container;
    mutable std::recursive_mutex m_lock;
    std::vector<Slot> m_slots;
    DWORD m_nextCookie = 1;
};

// The container side: FindConnectionPoint over the points a class adds
// (members of the class, added in its constructor).
class KrComConnectionPointContainer : public IConnectionPointContainer
{
public:
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

protected:
    void AddConnectionPoint(KrComConnectionPoint* point) { m_points.push_back(point); }
    ~KrComConnectionPointContainer() = default;

private:
    std::vector<KrComConnectionPoint*> m_points;
};

// An IEnumVARIANT over a snapshot: the items are copied into a counted data
// holder (the copy holds a reference on every object it lists, released
// with the holder), which the enumerator and its clones share. Next answers
// S_FALSE when fewer items than asked remain, Skip S_FALSE at the end.
// E_POINTER for a null out-pointer.
HRESULT KrComCreateEnumVARIANT(const std::vector<CComVariant>& items, IUnknown** ppEnum);
// The same over objects, each given as VT_DISPATCH (null ones as null).
HRESULT KrComCreateEnumVARIANT(const std::vector<IDispatch*>& objects, IUnknown** ppEnum);
