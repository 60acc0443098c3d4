// Monikers, the running-object table, active objects, the message filter
// and the table of in-process libraries.
#include "KrComAtl.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "KrComTestDispatch.h"
#include "KrComVariant.h"
#include <doctest/doctest.h>

namespace {
// REQUIRE ends the test case when no object was made, so callers can use the result without a
// check of their own.
CComPtr<IDispatch> runningThing()
{
    CComPtr<IDispatch> thing = KrComTestDispatch::Make();
    REQUIRE(thing);
    return thing;
}

// The number of references an object has (besides the caller's own).
ULONG referencesOf(IUnknown* object)
{
    // The pair leaves the count as it was, and Release returns what remains. The tests compare two
    // such readings, taken before and after a call, instead of relying on an absolute number.
    object->AddRef();
    return object->Release();
}

// Gives constant answers and keeps no state. The test calls HandleInComingCall alone, and knows
// the filter by its SERVERCALL_RETRYLATER.
class CountingFilter : public CComObjectRootEx<CComMultiThreadModel>, public IMessageFilter
{
public:
    BEGIN_COM_MAP(CountingFilter)
    COM_INTERFACE_ENTRY(IMessageFilter)
    END_COM_MAP()
    DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_RETRYLATER; }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return 99; }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITNOPROCESS; }
};

// Shows that a call really reached the function below. It is never reset, and the library test
// expects exactly 1, so another call in the same process would upset that check.
int g_madeByLibrary = 0;
// Its signature has to match the function type given to GetInProcessFunction in the library test,
// since the entry is looked up by name and then called through that type.
HRESULT testLibraryClassObject(REFCLSID, REFIID, void** ppv)
{
    ++g_madeByLibrary;
    *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
} // namespace

TEST_CASE("an item moniker names an object in the running-object table, which holds it until the revocation")
{
    CComPtr<IMoniker> moniker;
    // The display name is the delimiter followed by the item, "!" and "ZOLT_AC_X...", and the
    // table lists the object under that joined text.
    REQUIRE(CreateItemMoniker(u"!", u"ZOLT_AC_X.AcadApplication.24.7:4242", &moniker) == S_OK);
    LPOLESTR name = nullptr;
    REQUIRE(moniker->GetDisplayName(nullptr, nullptr, &name) == S_OK);
    CHECK(KrQStringFromOleStr(name) == "!ZOLT_AC_X.AcadApplication.24.7:4242");
    CoTaskMemFree(name);

    CComPtr<IRunningObjectTable> table;
    REQUIRE(GetRunningObjectTable(0, &table) == S_OK);
    CComPtr<IDispatch> thing = runningThing();
    // Both counts are taken before the registration, so the checks after it measure what the table
    // adds: one reference and one module lock.
    const ULONG before = referencesOf(thing);
    const LONG locks = KrAtlModule()->GetLockCount();
    DWORD cookie = 0;
    REQUIRE(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, thing, moniker, &cookie) == S_OK);
    CHECK(referencesOf(thing) == before + 1);
    CHECK(KrAtlModule()->GetLockCount() == locks + 1);
    CHECK(KrCom::RunningObjectNames().contains(QStringLiteral("!ZOLT_AC_X.AcadApplication.24.7:4242")));

    // Another moniker of the same name finds it, and binds to it.
    CComPtr<IMoniker> same;
    // A separate moniker object with equal text, so a match can't come from comparing pointers.
    REQUIRE(CreateItemMoniker(u"!", u"ZOLT_AC_X.AcadApplication.24.7:4242", &same) == S_OK);
    CHECK(table->IsRunning(same) == S_OK);
    CHECK(moniker->IsEqual(same) == S_OK);
    CComPtr<IUnknown> found;
    REQUIRE(table->GetObject(same, &found) == S_OK);
    CHECK(KrComSameObject(found, thing));
    CComPtr<IDispatch> bound;
    REQUIRE(same->BindToObject(nullptr, nullptr, IDispatch::iid(), reinterpret_cast<void**>(&bound)) == S_OK);
    CHECK(KrComSameObject(bound, thing));
    // Both pointers hold references to thing. They must be gone before the count is compared with
    // before at the end.
    found.Release();
    bound.Release();
    DWORD second = 0;
    // A success code, not a failure: the second entry is made and gets a cookie of its own, which
    // has to be revoked separately.
    CHECK(table->Register(0, thing, same, &second) == MK_S_MONIKERALREADYREGISTERED);
    CHECK(table->Revoke(second) == S_OK);

    // Read again instead of reusing locks, so that the check covers the effect of this one
    // revocation.
    const LONG lockedBeforeRevoke = KrAtlModule()->GetLockCount();
    REQUIRE(table->Revoke(cookie) == S_OK);
    CHECK(referencesOf(thing) == before);
    CHECK(KrAtlModule()->GetLockCount() == lockedBeforeRevoke - 1);
    // A cookie is spent once revoked, and a second use is refused.
    CHECK(table->Revoke(cookie) == E_INVALIDARG);
    // S_FALSE counts as success for SUCCEEDED, so "not running" has to be told by comparing the
    // value itself.
    CHECK(table->IsRunning(moniker) == S_FALSE);
    CHECK(table->GetObject(moniker, &found) == MK_E_UNAVAILABLE);
}

TEST_CASE("the active object of a class is what RegisterActiveObject entered, until its revocation")
{
    const CLSID application = KrGuidFromLiteral("{5D82EB88-6813-49B1-B2E4-9FF4AB059188}");
    // The running program may hold its own application there already.
    CComPtr<IUnknown> earlier;
    // Remembered because the table is shared with the rest of the process: what should be found
    // after the revocation depends on it.
    const bool hadOne = GetActiveObject(application, nullptr, &earlier) == S_OK;

    CComPtr<IDispatch> thing = runningThing();
    const ULONG before = referencesOf(thing);
    DWORD cookie = 0;
    // A weak registration is refused outright. Only the strong one that follows enters the object,
    // and it holds one reference to it.
    CHECK(RegisterActiveObject(thing, application, ACTIVEOBJECT_WEAK, &cookie) == E_INVALIDARG);
    REQUIRE(RegisterActiveObject(thing, application, ACTIVEOBJECT_STRONG, &cookie) == S_OK);
    CHECK(referencesOf(thing) == before + 1);
    CComPtr<IUnknown> active;
    // Expected even when hadOne is true, so the newer registration is found ahead of the earlier
    // one.
    REQUIRE(GetActiveObject(application, nullptr, &active) == S_OK);
    CHECK(KrComSameObject(active, thing));
    active.Release();

    REQUIRE(RevokeActiveObject(cookie, nullptr) == S_OK);
    CHECK(referencesOf(thing) == before);
    CHECK(RevokeActiveObject(cookie, nullptr) == E_INVALIDARG);
    // With the new entry gone, the lookup has to give the earlier object again, or nothing if
    // there was none.
    const HRESULT after = GetActiveObject(application, nullptr, &active);
    if (hadOne)
        CHECK(KrComSameObject(active, earlier));
    else
        CHECK(after == MK_E_UNAVAILABLE);
    CHECK(GetActiveObject(KrNewGuid(), nullptr, &active) == MK_E_UNAVAILABLE);
}

TEST_CASE("the installed message filter is kept for the bridge, and the previous one handed back")
{
    CComObject<CountingFilter>* filter = nullptr;
    REQUIRE(CComObject<CountingFilter>::CreateInstance(&filter) == S_OK);
    // CreateInstance returns an object with a reference count of zero, so this pointer takes the
    // first reference and keeps the filter alive.
    CComPtr<IMessageFilter> mine(filter);
    IMessageFilter* previous = nullptr;
    REQUIRE(CoRegisterMessageFilter(mine, &previous) == S_OK);
    CComPtr<IMessageFilter> current;
    // Attach takes over the reference that CurrentMessageFilter returns without adding one.
    // Assigning the pointer instead would leave one reference too many.
    current.Attach(KrCom::CurrentMessageFilter());
    CHECK(current.p == mine.p);
    CHECK(current->HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr) == SERVERCALL_RETRYLATER);
    current.Release();

    IMessageFilter* replaced = nullptr;
    // Puts back what was installed before the test; previous may be null, which leaves no filter.
    // The reference to the replaced filter passes to the caller, hence the Release below.
    REQUIRE(CoRegisterMessageFilter(previous, &replaced) == S_OK);
    CHECK(replaced == mine.p);
    replaced->Release();
    if (previous)
        previous->Release();
    current.Attach(KrCom::CurrentMessageFilter());
    // Compares addresses only, because the test's own reference to previous has been released by
    // now.
    CHECK(current.p == previous);
}

TEST_CASE("a library linked into the program is found by its file name unless declared missing")
{
    const QString name = QStringLiteral("KrComTest_1.7.dll");
    CHECK(KrCom::LoadInProcessLibrary(name) == nullptr);
    KrCom::RegisterInProcessLibrary(name, {KrCom::MakeInProcessEntry("DllGetClassObject", &testLibraryClassObject)});
    KrCom::InProcessLibrary* library = KrCom::LoadInProcessLibrary(name);
    REQUIRE(library);
    // Unlike value names in the registry, library names are matched with their case.
    CHECK(KrCom::LoadInProcessLibrary(QStringLiteral("krcomtest_1.7.dll")) == nullptr);
    CHECK_FALSE(bool(KrCom::GetInProcessProcAddress(library, "DllCanUnloadNow")));
    auto* getClassObject = KrCom::GetInProcessFunction<HRESULT(REFCLSID, REFIID, void**)>(library, "DllGetClassObject");
    REQUIRE(bool(getClassObject));
    void* object = nullptr;
    CHECK(getClassObject(GUID_NULL, IUnknown::iid(), &object) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(g_madeByLibrary == 1);

    // Hides the library without dropping its registration: once the mark is cleared, the same
    // pointer comes back.
    KrCom::SetInProcessLibraryMissing(name, true);
    CHECK(KrCom::LoadInProcessLibrary(name) == nullptr);
    KrCom::SetInProcessLibraryMissing(name, false);
    CHECK(KrCom::LoadInProcessLibrary(name) == library);
    // The table belongs to the process, so the name is taken out again before other tests run.
    KrCom::UnregisterInProcessLibrary(name);
    CHECK(KrCom::LoadInProcessLibrary(name) == nullptr);
}
