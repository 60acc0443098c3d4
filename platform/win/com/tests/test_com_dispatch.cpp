// Dispatch over a table: the dual vtable, name lookup, argument coercion,
// type libraries and their registration.
#include "KrComAtl.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "KrComTypeInfo.h"
#include "KrWinRegistry.h"
#include <QTemporaryDir>
#include <algorithm>
#include <doctest/doctest.h>
#include <thread>
#include <vector>

namespace {
// clang-format off
#define KR_ITESTCALC_TABLE(X)                                                      \
    X(Method, Add, 0x1, KrIn<LONG>, KrIn<LONG>, KrRetVal<LONG>)                    \
    X(Method, Describe, 0x2, KrIn<BSTR>, KrOpt<VARIANT>, KrRetVal<BSTR>)           \
    X(Get, Scale, 0x3, KrRetVal<double>)                                           \
    X(Put, Scale, 0x3, KrIn<double>)                                               \
    X(Method, Fail, 0x4, KrIn<BSTR>)                                               \
    X(Method, Twice, 0x5, KrInOut<LONG>)                                           \
    X(Get, Enabled, 0x6, KrRetVal<KrBool>)                                         \
    X(Method, Self, 0x7, KrIn<IDispatch*>, KrRetVal<IDispatch*>)
// clang-format on

struct ITestCalc : public IDispatch
{
    KR_COM_IID("{D4AB87F0-C7A9-4948-93C7-6A2B75BD12F2}")
    KR_COM_INTERFACE_MEMBERS(KR_ITESTCALC_TABLE)
};

// Declared ahead of its definition because the two refer to each other: the interface's
// information names the library, and the library lists ITestCalc::typeInfoData.
const KrComTypeLibInfo& testLibrary();
KR_COM_DEFINE_INTERFACE_INFO(ITestCalc, IDispatch, KR_ITESTCALC_TABLE, testLibrary)

const KrComTypeLibInfo& testLibrary()
{
    // Built at the first call and kept for good, so every caller gets the same object. 3 and 2 are
    // the version, which the registration below stores under the key "3.2".
    static const KrComTypeLibInfo library("{FD86C95D-09E7-4C90-9436-C4DB2F7D8F78}", 3, 2, "KRCOM_TEST_LIB",
                                          "krcomtest.so", {&ITestCalc::typeInfoData});
    return library;
}

// The members are plain C++ overrides without any conversion or counting of arguments. Calls
// through Invoke reach them by way of IDispatchImpl, calls through the vtable go straight to them,
// so the test can compare both ways into one object.
class TestCalc : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<ITestCalc>
{
public:
    BEGIN_COM_MAP(TestCalc)
    COM_INTERFACE_ENTRY(ITestCalc)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        *sum = a + b;
        return S_OK;
    }
    HRESULT Describe(BSTR name, VARIANT option, BSTR* text) override
    {
        // Both vt and scode are looked at, since a VT_ERROR with another code is an argument the
        // caller did give. For a given argument the text shows its type number, so a test can see
        // in which form it arrived.
        const QString optional = option.vt == VT_ERROR && option.scode == DISP_E_PARAMNOTFOUND
                                     ? QStringLiteral("omitted")
                                     : QStringLiteral("vt %1").arg(option.vt);
        *text = KrBstrFromQString(KrQStringFromBstr(name) + QLatin1Char(' ') + optional);
        return S_OK;
    }
    HRESULT get_Scale(double* value) override
    {
        *value = scale;
        return S_OK;
    }
    HRESULT put_Scale(double value) override
    {
        scale = value;
        return S_OK;
    }
    HRESULT Fail(BSTR how) override
    {
        // Two ways to fail: the text "throw" leaves by an exception, any other text returns
        // E_INVALIDARG with an error object. Through Invoke both must end as DISP_E_EXCEPTION.
        if (KrQStringFromBstr(how) == "throw")
            AtlThrow(E_OUTOFMEMORY);
        return KrComReportError(E_INVALIDARG, QStringLiteral("Refused: ") + KrQStringFromBstr(how), ITestCalc::iid(),
                                QStringLiteral("TestCalc"));
    }
    HRESULT Twice(LONG* value) override
    {
        *value *= 2;
        return S_OK;
    }
    HRESULT get_Enabled(VARIANT_BOOL* value) override
    {
        *value = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Self(IDispatch* other, IDispatch** same) override
    {
        *same = other;
        // The returned pointer carries a reference of its own, which the receiver releases. Null
        // goes through as null.
        if (other)
            other->AddRef();
        return S_OK;
    }

    double scale = 1.0;
};

// Gives a test its own registry files in a temporary directory. The destructor's body runs before
// dir is destroyed, so the registry is switched away from the files while their directory still
// exists.
struct Registry
{
    QTemporaryDir dir;
    Registry() { KrWin::SetRegistryFiles(dir.filePath("machine.ini"), dir.filePath("user.ini")); }
    ~Registry() { KrWin::SetRegistryFiles(QString(), QString()); }
};

// Invoke with the arguments in their declared order.
HRESULT call(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
             UINT* argErr = nullptr, EXCEPINFO* exception = nullptr)
{
    // DISPPARAMS holds the arguments last first: Add(2, 3) is passed as {3, 2}. The vector's
    // elements are plain VARIANTs that free nothing, so their text and objects still belong to the
    // caller, whose values must live until the call returns.
    std::reverse(args.begin(), args.end());
    DISPID put = DISPID_PROPERTYPUT;
    // A property put has to name its new value with DISPID_PROPERTYPUT, as one named argument. The
    // pointer goes to the local put, which lives until Invoke has returned.
    DISPPARAMS params{args.empty() ? nullptr : args.data(), flags & DISPATCH_PROPERTYPUT ? &put : nullptr,
                      UINT(args.size()), flags & DISPATCH_PROPERTYPUT ? 1u : 0u};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, argErr);
}
} // namespace

TEST_CASE("a table gives the dual vtable in its order")
{
    // Slots count from 0: three members of IUnknown, then four of IDispatch, of which Invoke is
    // the last at 6. The first member of the table therefore follows at 7.
    CHECK(KrCom::VtableSlot(&IUnknown::AddRef) == 1);
    CHECK(KrCom::VtableSlot(&IDispatch::Invoke) == 6);
    const KrComInterfaceInfo& info = ITestCalc::typeInfoData();
    // Reading and writing Scale are two entries with a slot each, although they share the dispatch
    // id 3. That makes eight members, and Self, the last, sits at 7 + 7 = 14.
    REQUIRE(info.memberCount == 8);
    CHECK(KrCom::VtableSlot(&ITestCalc::Add) == 7);
    CHECK(KrCom::VtableSlot(&ITestCalc::get_Scale) == 9);
    CHECK(KrCom::VtableSlot(&ITestCalc::put_Scale) == 10);
    CHECK(KrCom::VtableSlot(&ITestCalc::Self) == 14);
    CHECK(info.members[2].slotName() == "get_Scale");
    // The return value counts as a parameter here: name, option and the resulting text make three.
    CHECK(info.members[1].paramCount == 3);
    CHECK(info.members[1].params[1].flags == (kKrParamIn | kKrParamOptional));
    CHECK(info.members[1].params[2].flags == (kKrParamOut | kKrParamRetval));
    CHECK(info.members[6].params[0].vt == VT_BOOL);
    CHECK(info.members[7].params[0].vt == VT_DISPATCH);
}

TEST_CASE_FIXTURE(Registry, "dispatch needs the registered type library; then it finds names in any case and "
                            "coerces, counts and reports the arguments")
{
    CComObject<TestCalc>* object = nullptr;
    REQUIRE(CComObject<TestCalc>::CreateInstance(&object) == S_OK);
    CComPtr<ITestCalc> calc(object);
    CComPtr<IDispatch> dispatch(static_cast<ITestCalc*>(object));

    // Not registered: dispatch fails, the vtable works.
    LPOLESTR name = const_cast<LPOLESTR>(u"aDD");
    DISPID id = 0;
    // The library is not registered yet, so even a name that the table holds is not looked up.
    // Everything that needs type information must give this same result until RegisterTypeLib
    // below.
    CHECK(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id) == TYPE_E_LIBNOTREGISTERED);
    VARIANT result;
    VariantInit(&result);
    CHECK(call(dispatch, 1, DISPATCH_METHOD, {CComVariant(2), CComVariant(3)}, &result) == TYPE_E_LIBNOTREGISTERED);
    ITypeInfo* typeInfo = nullptr;
    CHECK(dispatch->GetTypeInfo(0, 0, &typeInfo) == TYPE_E_LIBNOTREGISTERED);
    LONG sum = 0;
    CHECK(calc->Add(2, 3, &sum) == S_OK);
    CHECK(sum == 5);

    ITypeLib* library = KrCom::TypeLibOf(testLibrary());
    REQUIRE(RegisterTypeLib(library, u"/opt/velmc/krcomtest.so", u"") == S_OK);
    CHECK(KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine,
                             QStringLiteral("Software\\Classes\\TypeLib\\{FD86C95D-09E7-4C90-9436-C4DB2F7D8F78}\\3.2"))
              .stringValue(QString()) == "KRCOM_TEST_LIB");

    for (const char16_t* spelling : {u"Add", u"ADD", u"aDd"}) {
        name = const_cast<LPOLESTR>(spelling);
        CHECK(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id) == S_OK);
        CHECK(id == 1);
    }
    name = const_cast<LPOLESTR>(u"Subtract");
    CHECK(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id) == DISP_E_UNKNOWNNAME);
    // A failed lookup also writes the id: it still held 1 from the loop above.
    CHECK(id == DISPID_UNKNOWN);

    // Arguments: text coerced to the parameter's type, counted, reported.
    const CComVariant three(u"3");
    // The text "3" becomes the LONG 3 before Add runs, and the sum comes back as VT_I4, the type
    // of the return value.
    REQUIRE(call(dispatch, 1, DISPATCH_METHOD, {CComVariant(2), three}, &result) == S_OK);
    CHECK(result.vt == VT_I4);
    CHECK(result.lVal == 5);
    // Starts at a value that is no valid index here, so the check below shows that Invoke wrote
    // it. The index counts in the reversed array: {"abc", 1} is passed as {1, "abc"}, which puts
    // the bad text at 1.
    UINT argErr = 99;
    const CComVariant letters(u"abc");
    CHECK(call(dispatch, 1, DISPATCH_METHOD, {letters, CComVariant(1)}, &result, &argErr) == DISP_E_TYPEMISMATCH);
    CHECK(argErr == 1); // the first declared argument is the last one given
    // Add takes two arguments from a dispatch caller. Its return value goes to result and is not
    // counted, so one argument is too few and three are too many.
    CHECK(call(dispatch, 1, DISPATCH_METHOD, {CComVariant(1)}, &result) == DISP_E_BADPARAMCOUNT);
    CHECK(call(dispatch, 1, DISPATCH_METHOD, {CComVariant(1), CComVariant(1), CComVariant(1)}, &result) ==
          DISP_E_BADPARAMCOUNT);
    CHECK(call(dispatch, 0x99, DISPATCH_METHOD, {}, &result) == DISP_E_MEMBERNOTFOUND);
    // A property read never runs a method (it might wait for the user).
    CHECK(call(dispatch, 1, DISPATCH_PROPERTYGET, {CComVariant(2), three}, &result) == DISP_E_MEMBERNOTFOUND);
    // With both flags set the caller leaves open whether it means a method or a property, and the
    // method may run.
    REQUIRE(call(dispatch, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {CComVariant(2), three}, &result) == S_OK);
    CHECK(result.lVal == 5);

    // An omitted optional argument arrives as VT_ERROR DISP_E_PARAMNOTFOUND.
    const CComVariant who(u"x");
    REQUIRE(call(dispatch, 2, DISPATCH_METHOD, {who}, &result) == S_OK);
    CHECK(KrQStringFromBstr(result.bstrVal) == "x omitted");
    // result is a plain VARIANT without a destructor. The text it received has to be freed here
    // before the next call writes over it.
    VariantClear(&result);
    REQUIRE(call(dispatch, 2, DISPATCH_METHOD, {who, CComVariant(4)}, &result) == S_OK);
    // The LONG 4 reaches the VARIANT parameter unconverted, as VT_I4, whose number is 3.
    CHECK(KrQStringFromBstr(result.bstrVal) == "x vt 3");
    VariantClear(&result);

    // Properties, booleans, references and objects.
    const CComVariant half(0.5);
    REQUIRE(call(dispatch, 3, DISPATCH_PROPERTYPUT, {half}, nullptr) == S_OK);
    REQUIRE(call(dispatch, 3, DISPATCH_PROPERTYGET, {}, &result) == S_OK);
    // 0.5 has an exact binary form, so comparing with == is sound.
    CHECK((result.vt == VT_R8 && result.dblVal == 0.5));
    REQUIRE(call(dispatch, 6, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result) == S_OK);
    CHECK((result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE));
    LONG doubled = 21;
    VARIANT ref;
    VariantInit(&ref);
    // An in/out parameter needs the address of the caller's variable. Twice writes through it, and
    // 21 becomes 42 in doubled itself.
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &doubled;
    REQUIRE(call(dispatch, 5, DISPATCH_METHOD, {ref}, &result) == S_OK);
    CHECK(doubled == 42);
    // A plain value has no variable to write back to, so it is refused and not doubled in a
    // temporary.
    CHECK(call(dispatch, 5, DISPATCH_METHOD, {CComVariant(1)}, &result, &argErr) == DISP_E_TYPEMISMATCH);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_UNKNOWN;
    // The pointer is borrowed: no reference is added and self is not cleared, while calc keeps the
    // object alive.
    self.punkVal = calc; // coerced to IDispatch
    REQUIRE(call(dispatch, 7, DISPATCH_METHOD, {self}, &result) == S_OK);
    CHECK(result.vt == VT_DISPATCH);
    // Compares the identity of the objects, because two interface pointers to one object need not
    // be equal.
    CHECK(KrComSameObject(result.pdispVal, calc));
    VariantClear(&result);

    // A failing member: DISP_E_EXCEPTION with its error object; an
    // exception does not leave Invoke.
    EXCEPINFO exception{};
    CHECK(call(dispatch, 4, DISPATCH_METHOD, {CComVariant(u"no")}, nullptr, nullptr, &exception) ==
          DISP_E_EXCEPTION);
    CHECK(exception.scode == E_INVALIDARG);
    CHECK(KrQStringFromBstr(exception.bstrDescription) == "Refused: no");
    CHECK(KrQStringFromBstr(exception.bstrSource) == "TestCalc");
    // The texts in EXCEPINFO belong to the caller. They are freed before the structure is reset,
    // which would lose the pointers.
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    exception = EXCEPINFO{};
    CHECK(call(dispatch, 4, DISPATCH_METHOD, {CComVariant(u"throw")}, nullptr, nullptr, &exception) ==
          DISP_E_EXCEPTION);
    CHECK(exception.scode == E_OUTOFMEMORY);

    // From another thread nothing runs.
    HRESULT elsewhere = S_OK;
    // The thread is joined at once, so the locals it captures by reference outlive it. elsewhere
    // starts as S_OK, so the error must come from the call.
    std::thread([&] {
        VARIANT r;
        VariantInit(&r);
        elsewhere = call(dispatch, 1, DISPATCH_METHOD, {CComVariant(1), CComVariant(1)}, &r);
    }).join();
    CHECK(elsewhere == RPC_E_WRONG_THREAD);

    // The containing library names itself; unregistering ends dispatch.
    REQUIRE(dispatch->GetTypeInfo(0, 0, &typeInfo) == S_OK);
    ITypeLib* containing = nullptr;
    UINT index = 99;
    REQUIRE(typeInfo->GetContainingTypeLib(&containing, &index) == S_OK);
    // testLibrary lists ITestCalc alone, which is therefore type 0.
    CHECK(index == 0);
    BSTR libraryName = nullptr;
    // The index -1 asks for the name of the library itself and not of one of its types. The parts
    // not wanted are passed as null.
    REQUIRE(containing->GetDocumentation(-1, &libraryName, nullptr, nullptr, nullptr) == S_OK);
    CHECK(KrQStringFromBstr(libraryName) == "KRCOM_TEST_LIB");
    SysFreeString(libraryName);
    ITypeLib* loaded = nullptr;
    CHECK(LoadTypeLib(u"/somewhere/krcomtest.so", &loaded) == S_OK);
    // The directory asked for differs from the registered one, only the file name is the same, and
    // still the very same library object comes back.
    CHECK(loaded == containing);
    REQUIRE(UnRegisterTypeLib(testLibrary().libid(), 3, 2, 0, SYS_WIN64) == S_OK);
    CHECK(LoadRegTypeLib(testLibrary().libid(), 3, 2, 0, &loaded) == TYPE_E_LIBNOTREGISTERED);
    // The same object answered dispatch calls before. Its earlier success must not outlast the
    // registration.
    CHECK(call(dispatch, 1, DISPATCH_METHOD, {CComVariant(2), CComVariant(3)}, &result) == TYPE_E_LIBNOTREGISTERED);

    // Registered for the user only, it serves as well.
    REQUIRE(RegisterTypeLibForUser(library, u"/opt/velmc/krcomtest.so", u"") == S_OK);
    // The machine's entry was removed above, so only the user's entry can answer here.
    CHECK(LoadRegTypeLib(testLibrary().libid(), 3, 2, 0, &loaded) == S_OK);
    CHECK(UnRegisterTypeLibForUser(testLibrary().libid(), 3, 2, 0, SYS_WIN64) == S_OK);
}
