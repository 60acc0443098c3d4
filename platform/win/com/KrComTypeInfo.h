#pragma once
// Type information as data. Each automation interface is one table, an
// X-macro with one row per member in vtable order:
//
//   #define KR_IMYTHING_TABLE(X)
//       X(Get, Name, 0x1, KrRetVal<BSTR>)
//       X(Put, Name, 0x1, KrIn<BSTR>)
//       X(Method, Item, 0x0, KrIn<VARIANT>, KrOpt<VARIANT>, KrRetVal<IMyItem*>)
//
//   struct IMyThing : public IDispatch          // or a base interface of its own
//   {
//       KR_COM_IID("{…}")
//       KR_COM_INTERFACE_MEMBERS(KR_IMYTHING_TABLE)
//   };
//   KR_COM_DEFINE_INTERFACE_INFO(IMyThing, IDispatch, KR_IMYTHING_TABLE, MyTypeLib)  // in one source
//
// A row is (kind, name, DISPID, parameters…): kind Method, Get ("get_Name"),
// Put ("put_Name") or PutRef ("putref_Name"); parameters KrIn<T>,
// KrOpt<VARIANT> ([in, optional]), KrInOut<T> ([in, out], by reference),
// KrOptInOut<VARIANT> ([in, out, optional]) and KrRetVal<T> ([out, retval],
// last). T is LONG, SHORT, USHORT, ULONG,
// LONGLONG (also LONG_PTR), BYTE, double, float, BSTR, VARIANT, KrBool (a
// VARIANT_BOOL, VT_BOOL) or an interface pointer (VT_DISPATCH for a dual or
// dispatch interface, VT_UNKNOWN otherwise). The same table gives the
// abstract interface (its pure virtual functions, after IUnknown's and
// IDispatch's, in table order: the dual vtable), the dispatch table behind
// GetIDsOfNames (names ignoring case) and Invoke, and the interface's type
// information in its library.
//
// Invoke coerces each argument to its parameter's type with
// VariantChangeType (a failure gives that HRESULT, usually
// DISP_E_TYPEMISMATCH, and the argument's position in puArgErr), passes an
// omitted optional argument as VT_ERROR DISP_E_PARAMNOTFOUND, answers
// DISP_E_BADPARAMCOUNT for too few or too many arguments, and turns a
// failing member (or an exception it throws) into DISP_E_EXCEPTION with
// EXCEPINFO filled from the thread's error object.
//
// Dispatch needs the interface's type library registered (its
// "TypeLib\{id}\<major>.<minor>" key below HKEY_CLASSES_ROOT): without it
// GetTypeInfo, GetIDsOfNames and Invoke answer TYPE_E_LIBNOTREGISTERED,
// while calls through the vtable work.
#include "KrComTypes.h"
#include "KrComVariant.h"
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// --- the data ------------------------------------------------------------------------

enum KrComParamFlags : USHORT
{
    kKrParamIn = 0x1,
    kKrParamOut = 0x2,
    kKrParamOptional = 0x4,
    kKrParamRetval = 0x8,
    // Taken only as a value of exactly its type (no conversion): an
    // argument whose meaning a conversion would change (a file name given
    // as a number) is refused with DISP_E_TYPEMISMATCH.
    kKrParamExact = 0x10,
};

struct KrComParamInfo
{
    VARTYPE vt; // the value's type (VT_VARIANT for a VARIANT); out parameters come by reference
    USHORT flags;
    const IID& (*iid)(); // the interface asked of an object argument; null for other types
};

enum class KrComMemberKind
{
    kMethod,
    kGet,
    kPut,
    kPutRef,
};

// Calls the member on the interface (itf) with args, the member's
// non-retval arguments in declared order, each already of its parameter's
// type (out parameters as VT_BYREF references); stores an [out, retval]
// value into *retval.
using KrComThunk = HRESULT (*)(void* itf, VARIANT* args, VARIANT* retval);

struct KrComMemberInfo
{
    DISPID dispid;
    const char* name;
    KrComMemberKind kind;
    const KrComParamInfo* params;
    UINT paramCount; // the [out, retval] one included
    KrComThunk invoke;

    bool hasRetval() const { return paramCount > 0 && (params[paramCount - 1].flags & kKrParamRetval); }
    UINT argumentCount() const { return hasRetval() ? paramCount - 1 : paramCount; }
    // The name as the vtable and the call log give it ("get_Name").
    QString slotName() const;
};

class KrComTypeLibInfo;

struct KrComInterfaceInfo
{
    const IID& (*iid)();
    const char* name;
    const KrComInterfaceInfo* (*base)(); // null for an interface right on IDispatch
    void* (*toBase)(void* itf);          // the interface pointer as its base's
    const KrComMemberInfo* members;      // this interface's own rows, in table order
    UINT memberCount;
    const KrComTypeLibInfo& (*library)();

    // The member of that DISPID that the dispatch flags ask for, searched
    // here and then in the bases; owner is the interface that declares it.
    // A method answers DISPATCH_METHOD (alone or with DISPATCH_PROPERTYGET),
    // never DISPATCH_PROPERTYGET alone; a property read answers either.
    const KrComMemberInfo* find(DISPID dispid, WORD flags, const KrComInterfaceInfo** owner = nullptr) const;
    // The DISPID of a member name (letter case ignored), DISPID_UNKNOWN when none.
    DISPID dispidOf(const QString& name) const;
};

// A type library: its id, version, name, the module that holds it (the
// file name that LoadTypeLib finds it by) and its interfaces.
class KrComTypeLibInfo
{
public:
    using InterfaceInfoFunction = const KrComInterfaceInfo& (*)();
    KrComTypeLibInfo(const char* libid, WORD major, WORD minor, const char* name, const char* moduleName,
                     std::initializer_list<InterfaceInfoFunction> interfaces);

    const GUID& libid() const { return m_libid; }
    WORD major() const { return m_major; }
    WORD minor() const { return m_minor; }
    const QString& name() const { return m_name; }
    const QString& moduleName() const { return m_moduleName; }
    const std::vector<InterfaceInfoFunction>& interfaces() const { return m_interfaces; }
    // "TypeLib\{libid}\<major>.<minor>"
    QString registryKeyPath() const;

private:
    GUID m_libid;
    WORD m_major;
    WORD m_minor;
    QString m_name;
    QString m_moduleName;
    std::vector<InterfaceInfoFunction> m_interfaces;
};

// --- the interfaces of type information ----------------------------------------------

struct ITypeLib;

struct ITypeInfo : public IUnknown
{
    KR_COM_IID("{00020401-0000-0000-C000-000000000046}")
    // Only the member name (rgszNames[0]) is known; parameter names give
    // DISP_E_UNKNOWNNAME with DISPID_UNKNOWN in their places.
    virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    // pvInstance is a pointer to the interface this type information describes.
    virtual HRESULT Invoke(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    // MEMBERID_NIL: the interface's name; else the member's.
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    // The interface's table (this stand-in's own member).
    virtual const KrComInterfaceInfo* GetInterfaceInfo() = 0;

protected:
    ~ITypeInfo() = default;
};

constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

enum SYSKIND
{
    SYS_WIN16 = 0,
    SYS_WIN32 = 1,
    SYS_MAC = 2,
    SYS_WIN64 = 3,
};

struct TLIBATTR
{
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

struct ITypeLib : public IUnknown
{
    KR_COM_IID("{00020402-0000-0000-C000-000000000046}")
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    // Index -1: the library's own name; else the name of that interface.
    virtual HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;

protected:
    ~ITypeLib() = default;
};

// TYPE_E_LIBNOTREGISTERED when the library's TypeLib key is absent,
// TYPE_E_CANTLOADLIBRARY when the process holds no such library.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
// The library held by the module of that file name (its last path part).
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
// Writes "TypeLib\{id}\<major>.<minor>" (its default value the library's
// name, "0\linux64" the module's path, "FLAGS" and "HELPDIR") into the
// machine's classes, or the user's for the …ForUser forms.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes the version's key (and the library's key once no version is left).
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);

namespace KrCom {
// Makes a library known to LoadRegTypeLib and LoadTypeLib (a library is
// also known once one of its interfaces has been asked for its type info).
void AddTypeLibrary(const KrComTypeLibInfo& library);
// The library's ITypeLib (never released), whether registered or not.
ITypeLib* TypeLibOf(const KrComTypeLibInfo& library);
// The vtable slot of a virtual member function (0 is QueryInterface):
// what tests compare a table's order with.
template <class MemberFunction>
int VtableSlot(MemberFunction member);
} // namespace KrCom

// The dispatch stand-in behind IDispatchImpl (usable by any dual object).
HRESULT KrComDispGetTypeInfo(const KrComInterfaceInfo& info, UINT iTInfo, ITypeInfo** ppTInfo);
HRESULT KrComDispGetIDsOfNames(const KrComInterfaceInfo& info, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                               DISPID* rgDispId);
HRESULT KrComDispInvoke(const KrComInterfaceInfo& info, void* itf, DISPID dispIdMember, REFIID riid, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

// IDispatch of a dual interface, over its table.
template <class Itf>
class IDispatchImpl : public Itf
{
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        return KrComDispGetTypeInfo(Itf::typeInfoData(), iTInfo, ppTInfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        return KrComDispGetIDsOfNames(Itf::typeInfoData(), riid, rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        return KrComDispInvoke(Itf::typeInfoData(), static_cast<Itf*>(this), dispIdMember, riid, wFlags, pDispParams,
                               pVarResult, pExcepInfo, puArgErr);
    }
};

// --- the machinery of the tables ------------------------------------------------------

// The type of a VARIANT_BOOL parameter in a table (VARIANT_BOOL itself is a
// SHORT, whose type is VT_I2).
struct KrBool
{
};

// How a value of a table's type travels in a VARIANT.
template <class T, class Enable = void>
struct KrComArg;

#define KR_COM_PLAIN_ARG(T, code, field)                                                                               \
    template <>                                                                                                        \
    struct KrComArg<T>                                                                                                 \
    {                                                                                                                  \
        using Type = T;                                                                                                \
        static constexpr VARTYPE vt = code;                                                                            \
        static constexpr const IID& (*iid)() = nullptr;                                                                \
        static Type get(const VARIANT& v) { return v.field; }                                                          \
        static void put(VARIANT& v, Type value)                                                                        \
        {                                                                                                              \
            v.vt = code;                                                                                               \
            v.field = value;                                                                                           \
        }                                                                                                              \
        static void drop(Type&) {}                                                                                     \
    };
KR_COM_PLAIN_ARG(LONG, VT_I4, lVal)
KR_COM_PLAIN_ARG(SHORT, VT_I2, iVal)
KR_COM_PLAIN_ARG(USHORT, VT_UI2, uiVal)
KR_COM_PLAIN_ARG(ULONG, VT_UI4, ulVal)
KR_COM_PLAIN_ARG(LONGLONG, VT_I8, llVal)
KR_COM_PLAIN_ARG(BYTE, VT_UI1, bVal)
KR_COM_PLAIN_ARG(double, VT_R8, dblVal)
KR_COM_PLAIN_ARG(float, VT_R4, fltVal)
#undef KR_COM_PLAIN_ARG

template <>
struct KrComArg<KrBool>
{
    using Type = VARIANT_BOOL;
    static constexpr VARTYPE vt = VT_BOOL;
    static constexpr const IID& (*iid)() = nullptr;
    static Type get(const VARIANT& v) { return v.boolVal; }
    static void put(VARIANT& v, Type value)
    {
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    static void drop(Type&) {}
};

template <>
struct KrComArg<BSTR>
{
    using Type = BSTR;
    static constexpr VARTYPE vt = VT_BSTR;
    static constexpr const IID& (*iid)() = nullptr;
    static Type get(const VARIANT& v) { return v.bstrVal; }
    static void put(VARIANT& v, Type value)
    {
        v.vt = VT_BSTR;
        v.bstrVal = value;
    }
    static void drop(Type& value) { SysFreeString(value); }
};

template <>
struct KrComArg<VARIANT>
{
    using Type = VARIANT;
    static constexpr VARTYPE vt = VT_VARIANT;
    static constexpr const IID& (*iid)() = nullptr;
    static Type get(const VARIANT& v) { return v; }
    static void put(VARIANT& v, Type value) { v = value; }
    static void drop(Type& value) { VariantClear(&value); }
};

// Interface pointers. Dispatch keeps the pointer that QueryInterface gave
// for the parameter's interface in the VARIANT's byref field.
template <class I>
struct KrComArg<I*, std::enable_if_t<std::is_base_of_v<IUnknown, I>>>
{
    using Type = I*;
    static constexpr VARTYPE vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
    static constexpr const IID& (*iid)() = &I::iid;
    static Type get(const VARIANT& v) { return static_cast<I*>(v.byref); }
    static void put(VARIANT& v, Type value)
    {
        v.vt = vt;
        if constexpr (std::is_base_of_v<IDispatch, I>)
            v.pdispVal = value;
        else
            v.punkVal = value;
    }
    static void drop(Type& value)
    {
        if (value)
            value->Release();
        value = nullptr;
    }
};

template <class T>
struct KrIn
{
    using Arg = typename KrComArg<T>::Type;
    static constexpr KrComParamInfo info{KrComArg<T>::vt, kKrParamIn, KrComArg<T>::iid};
    struct Storage
    {
    };
    static Arg pass(VARIANT* arg, Storage&) { return KrComArg<T>::get(*arg); }
    static void finish(Storage&, VARIANT*, HRESULT) {}
};

// An in parameter taken only as a value of exactly its type.
template <class T>
struct KrInExact : KrIn<T>
{
    static constexpr KrComParamInfo info{KrComArg<T>::vt, kKrParamIn | kKrParamExact, KrComArg<T>::iid};
};

template <class T>
struct KrOpt
{
    static_assert(std::is_same_v<T, VARIANT>, "optional parameters are VARIANTs");
    using Arg = VARIANT;
    static constexpr KrComParamInfo info{VT_VARIANT, kKrParamIn | kKrParamOptional, nullptr};
    struct Storage
    {
    };
    static Arg pass(VARIANT* arg, Storage&) { return *arg; }
    static void finish(Storage&, VARIANT*, HRESULT) {}
};

template <class T>
struct KrInOut
{
    using Arg = typename KrComArg<T>::Type*;
    static constexpr KrComParamInfo info{KrComArg<T>::vt, kKrParamIn | kKrParamOut, KrComArg<T>::iid};
    struct Storage
    {
    };
    static Arg pass(VARIANT* arg, Storage&) { return static_cast<Arg>(arg->byref); }
    static void finish(Storage&, VARIANT*, HRESULT) {}
};

// An optional VARIANT passed by reference ([in, out, optional]); omitted,
// it refers to a VT_ERROR DISP_E_PARAMNOTFOUND of the dispatcher's.
template <class T>
struct KrOptInOut
{
    static_assert(std::is_same_v<T, VARIANT>, "optional parameters are VARIANTs");
    using Arg = VARIANT*;
    static constexpr KrComParamInfo info{VT_VARIANT, kKrParamIn | kKrParamOut | kKrParamOptional, nullptr};
    struct Storage
    {
    };
    static Arg pass(VARIANT* arg, Storage&) { return arg->pvarVal; }
    static void finish(Storage&, VARIANT*, HRESULT) {}
};

template <class T>
struct KrRetVal
{
    using Arg = typename KrComArg<T>::Type*;
    static constexpr KrComParamInfo info{KrComArg<T>::vt, kKrParamOut | kKrParamRetval, KrComArg<T>::iid};
    struct Storage
    {
        typename KrComArg<T>::Type value{};
    };
    static Arg pass(VARIANT*, Storage& storage) { return &storage.value; }
    // The value goes into *retval when the member succeeded (else what it
    // may have left is freed).
    static void finish(Storage& storage, VARIANT* retval, HRESULT hr)
    {
        if (SUCCEEDED(hr))
            KrComArg<T>::put(*retval, storage.value);
        else
            KrComArg<T>::drop(storage.value);
    }
};

template <class... P>
struct KrComSignature
{
    using Function = HRESULT(typename P::Arg...);
    static constexpr UINT count = sizeof...(P);
    static constexpr KrComParamInfo params[sizeof...(P) + 1] = {P::info..., KrComParamInfo{VT_EMPTY, 0, nullptr}};

    template <class Itf, auto Member>
    static HRESULT invoke(void* itf, VARIANT* args, VARIANT* retval)
    {
        return call<Itf, Member>(static_cast<Itf*>(itf), args, retval, std::index_sequence_for<P...>{});
    }

private:
    template <class Itf, auto Member, std::size_t... I>
    static HRESULT call(Itf* itf, VARIANT* args, VARIANT* retval, std::index_sequence<I...>)
    {
        (void)args;
        (void)retval;
        std::tuple<typename P::Storage...> storage;
        const HRESULT hr = (itf->*Member)(P::pass(args + I, std::get<I>(storage))...);
        (P::finish(std::get<I>(storage), retval, hr), ...);
        return hr;
    }
};

template <class... P>
using KrComFunction = typename KrComSignature<P...>::Function;

#define KR_COM_SLOT(kind, name) KR_COM_SLOT_##kind(name)
#define KR_COM_SLOT_Method(name) name
#define KR_COM_SLOT_Get(name) get_##name
#define KR_COM_SLOT_Put(name) put_##name
#define KR_COM_SLOT_PutRef(name) putref_##name

#define KR_COM_DECLARE_MEMBER(kind, name, dispid, ...) virtual KrComFunction<__VA_ARGS__> KR_COM_SLOT(kind, name) = 0;

// The interface's members from its table, and its type information.
#define KR_COM_INTERFACE_MEMBERS(Table)                                                                                \
    Table(KR_COM_DECLARE_MEMBER) static const KrComInterfaceInfo& typeInfoData();

template <class I>
const KrComInterfaceInfo* KrComBaseInterfaceInfo()
{
    if constexpr (std::is_same_v<I, IDispatch>)
        return nullptr;
    else
        return &I::typeInfoData();
}

#define KR_COM_MEMBER_ENTRY(kind, name, dispid, ...)                                                                   \
    KrComMemberInfo{dispid,                                                                                            \
                    #name,                                                                                             \
                    KrComMemberKind::k##kind,                                                                          \
                    KrComSignature<__VA_ARGS__>::params,                                                               \
                    KrComSignature<__VA_ARGS__>::count,                                                                \
                    &KrComSignature<__VA_ARGS__>::template invoke<KrComItf, &KrComItf::KR_COM_SLOT(kind, name)>},

// The type information of Itf (derived from Base) in the library that the
// function Library answers.
#define KR_COM_DEFINE_INTERFACE_INFO(Itf, Base, Table, Library)                                                        \
    const KrComInterfaceInfo& Itf::typeInfoData()                                                                      \
    {                                                                                                                  \
        using KrComItf = Itf;                                                                                          \
        static const KrComMemberInfo members[] = {Table(KR_COM_MEMBER_ENTRY) KrComMemberInfo{}};                       \
        static const KrComInterfaceInfo info{                                                                          \
            &Itf::iid,                                                                                                 \
            #Itf,                                                                                                      \
            &KrComBaseInterfaceInfo<Base>,                                                                             \
            [](void* itf) -> void* { return static_cast<Base*>(static_cast<Itf*>(itf)); },                             \
            members,                                                                                                   \
            UINT(sizeof(members) / sizeof(members[0]) - 1),                                                            \
            &Library};                                                                                                 \
        return info;                                                                                                   \
    }

template <class MemberFunction>
int KrCom::VtableSlot(MemberFunction member)
{
    // A pointer to a virtual member function holds 1 + the slot's byte
    // offset in the vtable (the Itanium C++ ABI of Linux compilers).
    struct Representation
    {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } representation;
    static_assert(sizeof(member) == sizeof(representation));
    std::memcpy(&representation, &member, sizeof(representation));
    if (!(representation.pointer & 1))
        return -1;
    return int((representation.pointer - 1) / sizeof(void*));
}
