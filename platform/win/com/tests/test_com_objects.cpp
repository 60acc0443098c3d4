// Objects of the class library: class objects, aggregation, the module's
// lock count, connection points, enumerators, error objects, the apartment.
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrComRuntime.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
struct ITestThing : public IUnknown
{
    KR_COM_IID("{4E5CB844-834C-49A7-A0CF-5DF776DA6A40}")
    virtual LONG Value() = 0;
};

const CLSID CLSID_TestThing = KrGuidFromLiteral("{CF6F00E6-2DCF-43C2-BE81-1A61A4519D60}");
// Counts constructions minus destructions. The tests that expect 0 rely on everything made earlier
// having been released by then.
int g_liveThings = 0;
// Both switches act on every TestThing made while they are set, so a test has to set them back
// before it creates another one.
bool g_failFinalConstruct = false;
bool g_throwFinalConstruct = false;

class TestThing : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<TestThing, &CLSID_TestThing>,
                  public ITestThing
{
public:
    BEGIN_COM_MAP(TestThing)
    COM_INTERFACE_ENTRY(ITestThing)
    END_COM_MAP()

    TestThing() { ++g_liveThings; }
    ~TestThing() { --g_liveThings; }
    // Runs when the object is already constructed. Whether it throws or returns a failure, the
    // creation must still destroy the object, which g_liveThings shows. The exception is tried
    // first, so it wins when both switches are set.
    HRESULT FinalConstruct()
    {
        if (g_throwFinalConstruct)
            AtlThrow(E_OUTOFMEMORY);
        return g_failFinalConstruct ? E_ACCESSDENIED : S_OK;
    }
    LONG Value() override { return 42; }
};

// An outer object that aggregates a TestThing.
class Outer final : public IUnknown
{
public:
    // Only the request for IUnknown is answered by the outer object itself, which makes it the
    // identity of the whole. Everything else goes to the inner object, or fails while there is
    // none.
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IUnknown::iid()) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    // Release only counts and never deletes, since an Outer lives on the stack. The count starts
    // at 1 for the test itself, so a return to 1 means that all references taken meanwhile were
    // given back.
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    int refs = 1;
    // The inner object's own IUnknown. Outer has no destructor that releases it, so the test must
    // do that by hand.
    IUnknown* inner = nullptr;
};

// The events of the test source.
const IID& TestEventsIid()
{
    static const IID id = KrGuidFromLiteral("{5D9C8AF3-C763-4A8F-8BF0-E51E5B59B07C}");
    return id;
}

class TestSource : public CComObjectRootEx<CComMultiThreadModel>, public KrComConnectionPointContainer
{
public:
    BEGIN_COM_MAP(TestSource)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    TestSource() { AddConnectionPoint(&events); }
    // Initialised before the constructor's body runs, although it is declared below it, so
    // AddConnectionPoint gets a finished connection point.
    KrComConnectionPoint events{TestEventsIid(), this};
};

// A sink: records the events it gets; may act while one fires.
class TestSink : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch
{
public:
    BEGIN_COM_MAP(TestSink)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY_IID(TestEventsIid, IDispatch)
    END_COM_MAP()

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Recorded before onEvent runs, so that a sink that throws there still shows that the
        // event reached it.
        calls.push_back(id);
        // The values are kept in the order of the array as it was passed, last argument first, and
        // not put back into the declared order.
        if (params->cArgs == 2)
            lastArgs = {params->rgvarg[0].lVal, params->rgvarg[1].lVal};
        if (onEvent)
            onEvent();
        return S_OK;
    }

    std::vector<DISPID> calls;
    std::vector<LONG> lastArgs;
    std::function<void()> onEvent;
};

// CreateInstance gives an object without a reference. The returned pointer takes the first one,
// and releasing the last one destroys the object.
template <class T>
CComPtr<CComObject<T>> make()
{
    CComObject<T>* object = nullptr;
    REQUIRE(CComObject<T>::CreateInstance(&object) == S_OK);
    return CComPtr<CComObject<T>>(object);
}
} // namespace

TEST_CASE("a class object registered single use and suspended serves once, after the resumption")
{
    CComPtr<IClassFactory> factory;
    REQUIRE(TestThing::GetClassFactory(&factory) == S_OK);
    DWORD cookie = 0;
    // REGCLS_SUSPENDED holds the class back although the registration succeeds and gives a cookie.
    // Until CoResumeClassObjects a client gets the same answer as for a class that is not
    // registered.
    REQUIRE(CoRegisterClassObject(CLSID_TestThing, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE | REGCLS_SUSPENDED,
                                  &cookie) == S_OK);
    CHECK(cookie != 0);

    CComPtr<ITestThing> thing;
    CHECK(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, ITestThing::iid(),
                           reinterpret_cast<void**>(&thing)) == REGDB_E_CLASSNOTREG);
    REQUIRE(CoResumeClassObjects() == S_OK);
    REQUIRE(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, ITestThing::iid(),
                             reinterpret_cast<void**>(&thing)) == S_OK);
    CHECK(thing->Value() == 42);
    CComPtr<ITestThing> second;
    // The one use went to the first client. The suspended attempt before it did not count, or the
    // first client would have been refused.
    CHECK(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, ITestThing::iid(),
                           reinterpret_cast<void**>(&second)) == REGDB_E_CLASSNOTREG);
    // A used-up registration still has to be revoked. Its cookie is good for that once, and the
    // second attempt finds nothing.
    CHECK(CoRevokeClassObject(cookie) == S_OK);
    CHECK(CoRevokeClassObject(cookie) == CO_E_OBJNOTREG);

    // A multiple-use one makes a new object for every client.
    REQUIRE(CoRegisterClassObject(CLSID_TestThing, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK);
    CComPtr<ITestThing> a, b;
    REQUIRE(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, ITestThing::iid(), reinterpret_cast<void**>(&a)) ==
            S_OK);
    REQUIRE(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, ITestThing::iid(), reinterpret_cast<void**>(&b)) ==
            S_OK);
    // Both objects are alive at this point, so different identities prove two objects and not one
    // address used again.
    CHECK_FALSE(KrComSameObject(a, b));
    CHECK(CoRevokeClassObject(cookie) == S_OK);

    // From another thread nothing is created.
    REQUIRE(CoRegisterClassObject(CLSID_TestThing, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK);
    // Starts as S_OK, so the error can only have been written by the thread, which is joined
    // before the value is read.
    HRESULT elsewhere = S_OK;
    std::thread([&] {
        void* p = nullptr;
        elsewhere = CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, ITestThing::iid(), &p);
    }).join();
    CHECK(elsewhere == RPC_E_WRONG_THREAD);
    // Without this the class would stay registered for the tests that follow.
    CoRevokeClassObject(cookie);
}

TEST_CASE("class factories hand out aggregated objects whose interfaces answer with the outer object, and turn "
          "failures and exceptions of the creation into results")
{
    CComPtr<IClassFactory> factory;
    REQUIRE(TestThing::GetClassFactory(&factory) == S_OK);
    Outer outer;
    {
        // An aggregated object may only be asked for IUnknown when it is created, because the
        // outer object needs the inner one's own IUnknown to control its life. Any other interface
        // is refused.
        CHECK(factory->CreateInstance(&outer, ITestThing::iid(), reinterpret_cast<void**>(&outer.inner)) ==
              CLASS_E_NOAGGREGATION);
        REQUIRE(factory->CreateInstance(&outer, IUnknown::iid(), reinterpret_cast<void**>(&outer.inner)) == S_OK);
        CComPtr<ITestThing> thing;
        // Asked through the inner object's own IUnknown, which finds the interface itself. The
        // pointer it returns counts its references on the outer object.
        REQUIRE(outer.inner->QueryInterface(ITestThing::iid(), reinterpret_cast<void**>(&thing)) == S_OK);
        CComPtr<IUnknown> identity;
        REQUIRE(thing->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&identity)) == S_OK);
        // The request went through the inner object's interface and yet reached
        // Outer::QueryInterface, so a client sees a single identity.
        CHECK(identity.p == &outer);
        CHECK(outer.inner != identity.p);
    }
    // thing and identity ended with the block. The references they held were counted on outer,
    // which is now back at its starting value.
    CHECK(outer.refs == 1);
    // Gives back the reference from the creation. It is the last one, so the inner object is
    // destroyed.
    outer.inner->Release();
    CHECK(g_liveThings == 0);

    void* object = nullptr;
    g_failFinalConstruct = true;
    CHECK(factory->CreateInstance(nullptr, ITestThing::iid(), &object) == E_ACCESSDENIED);
    g_failFinalConstruct = false;
    g_throwFinalConstruct = true;
    CHECK(factory->CreateInstance(nullptr, ITestThing::iid(), &object) == E_OUTOFMEMORY);
    g_throwFinalConstruct = false;
    CHECK(object == nullptr);
    // Here the construction succeeds and only the query for the interface fails. The finished
    // object must be destroyed all the same, which the count below checks.
    CHECK(factory->CreateInstance(nullptr, IDispatch::iid(), &object) == E_NOINTERFACE);
    CHECK(g_liveThings == 0);
}

TEST_CASE("every object locks the module while it lives, and the last unlock calls the module's callback once" *
          KrRunnerOnly("it puts a module of its own in place of the running program's"))
{
    // Declared outside the inner block, so it outlives every object and the factory that use it.
    CAtlModule module;
    int zeros = 0;
    module.SetLockCountZeroCallback([&] { ++zeros; });
    KrSetAtlModule(&module);
    {
        CComPtr<IClassFactory> factory;
        REQUIRE(TestThing::GetClassFactory(&factory) == S_OK);
        CHECK(module.GetLockCount() == 0); // a class object holds no lock
        CComPtr<ITestThing> a, b;
        REQUIRE(factory->CreateInstance(nullptr, ITestThing::iid(), reinterpret_cast<void**>(&a)) == S_OK);
        REQUIRE(factory->CreateInstance(nullptr, ITestThing::iid(), reinterpret_cast<void**>(&b)) == S_OK);
        // One lock for each of the two objects.
        CHECK(module.GetLockCount() == 2);
        // LockServer raises the same count to 3. With both objects released 1 remains, so the
        // callback must wait for the matching LockServer(0).
        factory->LockServer(1);
        a.Release();
        b.Release();
        CHECK(module.GetLockCount() == 1);
        CHECK(zeros == 0);
        factory->LockServer(0);
        CHECK(zeros == 1);
    }
    // Releasing the factory at the end of the block changes no count, so the callback is not
    // called a second time.
    CHECK(zeros == 1);
    // Withdraws the module before it goes out of scope, since the program would otherwise keep a
    // pointer to a destroyed local.
    KrSetAtlModule(nullptr);
}

TEST_CASE("a connection point grows its sink slots, leaves empty slots that firing skips, and lets sinks come "
          "and go while an event fires")
{
    auto source = make<TestSource>();
    CComPtr<IConnectionPoint> point;
    REQUIRE(source->FindConnectionPoint(TestEventsIid(), &point) == S_OK);
    CHECK(source->FindConnectionPoint(IDispatch::iid(), &point) == CONNECT_E_NOCONNECTION);
    REQUIRE(source->FindConnectionPoint(TestEventsIid(), &point) == S_OK);

    std::vector<CComPtr<CComObject<TestSink>>> sinks;
    std::vector<DWORD> cookies;
    for (int i = 0; i < 5; ++i) {
        sinks.push_back(make<TestSink>());
        DWORD cookie = 0;
        REQUIRE(point->Advise(static_cast<IDispatch*>(sinks.back().p), &cookie) == S_OK);
        cookies.push_back(cookie);
        // The first sink brings four slots at once. The fifth finds them full, and the number
        // doubles to eight.
        if (i == 0)
            CHECK(source->events.slotCount() == 4);
    }
    CHECK(source->events.slotCount() == 8);
    CHECK(source->events.sinkCount() == 5);

    // The second sink goes: its slot stays, empty.
    REQUIRE(point->Unadvise(cookies[1]) == S_OK);
    CHECK(source->events.slotCount() == 8);
    CHECK(source->events.sinkCount() == 4);
    // A cookie ends with its connection: using it again gives the same error as a number that was
    // never handed out.
    CHECK(point->Unadvise(cookies[1]) == CONNECT_E_NOCONNECTION);
    CHECK(point->Unadvise(0xBEEF) == CONNECT_E_NOCONNECTION);

    // The first sink unadvises itself and the third while the event fires,
    // and the fourth throws: the fifth still hears it.
    sinks[0]->onEvent = [&] {
        // Empties the slots of the running sink and of one that firing has not reached yet, so the
        // third sink must not hear this event. The sinks themselves live on, because the vector
        // holds references to them.
        point->Unadvise(cookies[0]);
        point->Unadvise(cookies[2]);
    };
    sinks[3]->onEvent = [] { throw std::runtime_error("a sink that throws"); };
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = args[1].vt = VT_I4;
    args[0].lVal = 1; // the first declared argument
    args[1].lVal = 2;
    // Takes the arguments in their declared order, {1, 2}, and turns them round for Invoke, which
    // sees {2, 1}.
    source->events.FireDispatch(17, args, 2);
    CHECK(sinks[0]->calls == std::vector<DISPID>{17});
    CHECK(sinks[1]->calls.empty());
    CHECK(sinks[2]->calls.empty());
    CHECK(sinks[3]->calls == std::vector<DISPID>{17});
    CHECK(sinks[4]->calls == std::vector<DISPID>{17});
    // Invoke got them last first.
    CHECK(sinks[4]->lastArgs == std::vector<LONG>{2, 1});
    // Of five sinks the second left before the event and the first and third during it. The fourth
    // stays connected although it threw.
    CHECK(source->events.sinkCount() == 2);

    // A sink that does not answer the event interface is refused.
    auto stranger = make<TestThing>();
    DWORD cookie = 0;
    CHECK(point->Advise(static_cast<ITestThing*>(stranger.p), &cookie) == CONNECT_E_CANNOTCONNECT);
    // A new sink takes the first empty slot.
    REQUIRE(point->Advise(static_cast<IDispatch*>(sinks[1].p), &cookie) == S_OK);
    // The first three slots were empty, so the new sink needs no growth.
    CHECK(source->events.slotCount() == 8);
}

TEST_CASE("an enumerator's snapshot keeps the objects it lists alive, and its clones share it")
{
    std::vector<IDispatch*> objects;
    for (int i = 0; i < 3; ++i) {
        CComObject<TestSink>* sink = nullptr;
        REQUIRE(CComObject<TestSink>::CreateInstance(&sink) == S_OK);
        // Gives each object a count of 1, held by the raw pointer in the vector. The snapshot adds
        // a second, which is why the Release below returns 1.
        sink->AddRef();
        objects.push_back(sink);
    }
    CComPtr<IUnknown> unknown;
    REQUIRE(KrComCreateEnumVARIANT(objects, &unknown) == S_OK);
    // The objects go; the snapshot still holds them.
    for (IDispatch* object : objects)
        CHECK(object->Release() == 1);

    CComQIPtr<IEnumVARIANT> items(unknown);
    REQUIRE(items);
    VARIANT got[3];
    ULONG fetched = 0;
    REQUIRE(items->Next(1, got, &fetched) == S_OK);
    CHECK(fetched == 1);
    CHECK(got[0].vt == VT_DISPATCH);
    CHECK(got[0].pdispVal == objects[0]);
    // Next gave the VARIANT a reference of its own. Unless it is cleared, the object would outlive
    // the enumerators and the last check would fail.
    VariantClear(&got[0]);

    CComPtr<IEnumVARIANT> clone;
    REQUIRE(items->Clone(&clone) == S_OK);
    // A clone starts where the original stands, here after the first object. Two of the three
    // wanted are left, so got[1] is the last object and the result is S_FALSE.
    CHECK(clone->Next(3, got, &fetched) == S_FALSE);
    CHECK(fetched == 2);
    CHECK(got[1].pdispVal == objects[2]);
    VariantClear(&got[0]);
    VariantClear(&got[1]);
    // The count may be left out only when a single item is asked for, since a caller of more could
    // not tell how many it got.
    CHECK(items->Next(2, got, nullptr) == E_POINTER);
    // The clone moved on by itself, and items still stands after the first object. Skipping five
    // of the two left goes to the end, so the following Next gives nothing.
    CHECK(items->Skip(5) == S_FALSE);
    CHECK(items->Next(1, got, &fetched) == S_FALSE);
    CHECK(fetched == 0);
    REQUIRE(items->Reset() == S_OK);
    REQUIRE(items->Next(1, got, nullptr) == S_OK);
    VariantClear(&got[0]);

    // With the enumerators gone the objects go too.
    objects[0]->AddRef();
    unknown.Release();
    items.Release();
    clone.Release();
    // The reference added above is the only one left. A result of 0 shows that the snapshot,
    // shared by both enumerators, gave back its own.
    CHECK(objects[0]->Release() == 0);
}

TEST_CASE("error objects belong to their thread, and exceptions become results")
{
    CHECK(KrComReportError(E_INVALIDARG, QStringLiteral("No such layer"), IDispatch::iid(), QStringLiteral("Test")) ==
          E_INVALIDARG);
    // Starts as S_OK, so S_FALSE, meaning no error object, must have come from the other thread.
    HRESULT seenElsewhere = S_OK;
    std::thread([&] {
        IErrorInfo* info = nullptr;
        seenElsewhere = GetErrorInfo(0, &info);
    }).join();
    CHECK(seenElsewhere == S_FALSE);

    IErrorInfo* info = nullptr;
    // Fetching moves the error object out of the thread together with its reference. info keeps
    // that reference for the last check of this test.
    REQUIRE(GetErrorInfo(0, &info) == S_OK);
    BSTR description = nullptr;
    GUID guid = GUID_NULL;
    info->GetDescription(&description);
    info->GetGUID(&guid);
    CHECK(KrQStringFromBstr(description) == "No such layer");
    CHECK(guid == IDispatch::iid());
    SysFreeString(description);
    // Taken: the thread has none left.
    IErrorInfo* again = nullptr;
    CHECK(GetErrorInfo(0, &again) == S_FALSE);

    struct Case
    {
        const char* name;
        std::function<HRESULT()> body;
        HRESULT result;
    };
    // The bodies that only throw state HRESULT as their return type. Without it the type would be
    // void, which does not fit the std::function.
    const Case cases[] = {
        {"a result", [] { return S_FALSE; }, S_FALSE},
        {"the class library's exception", []() -> HRESULT { AtlThrow(E_OUTOFMEMORY); }, E_OUTOFMEMORY},
        {"a COM error", []() -> HRESULT { throw KrComError(DISP_E_OVERFLOW); }, DISP_E_OVERFLOW},
        {"no memory", []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY},
        {"anything else", []() -> HRESULT { throw std::runtime_error("x"); }, E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(KrComCatch(c.body) == c.result);
    }
    // A COM error's error object becomes the thread's.
    CHECK(KrComCatch([&]() -> HRESULT { throw KrComError(E_FAIL, info); }) == E_FAIL);
    IErrorInfo* carried = nullptr;
    CHECK(GetErrorInfo(0, &carried) == S_OK);
    // The very same object and not a copy of its texts.
    CHECK(carried == info);
    // Two releases for one object: this one for the reference that came with carried, the next for
    // the one held by info since the first GetErrorInfo.
    carried->Release();
    info->Release();
}
