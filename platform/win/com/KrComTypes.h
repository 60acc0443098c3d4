/*
 * Fixes the binary contract between COM callers and objects: sizes, numeric codes, struct layouts
 * and vtable order. A call reports its outcome in an HRESULT, names the interface it wants by IID
 * and gets back a pointer that carries a reference to release. Values travel in a VARIANT, whose
 * vt says which union member counts, and IDispatch::Invoke takes a list of them in DISPPARAMS.
 * Reordering fields or virtual methods breaks every object and client built against the old order.
 */
#pragma once
// The COM run time's basic types in their Linux form: result codes with the
// Windows values, GUIDs, UTF-16 text, VARIANTs, and the interfaces every
// object and client shares (IUnknown and IDispatch in COM's method order).
//
// UTF-16 never travels as wchar_t (4 bytes here): COM text is char16_t.
// COM's 32-bit integers (LONG, ULONG, DWORD) stay 32 bits; LONG_PTR is
// pointer-sized. Interfaces have no virtual destructor, so that the first
// slots of every vtable are IUnknown's and, for dual interfaces, IDispatch's.
#include <cstdint>

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using BYTE = std::uint8_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using LONG_PTR = std::intptr_t;
using LCID = DWORD;
using DISPID = LONG;
using MEMBERID = DISPID;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = SHORT;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// Length-prefixed UTF-16 text (KrComVariant.h); null is the empty text.
using BSTR = OLECHAR*;

// Failure codes have the top bit set, too large for a signed 32-bit literal, hence the unsigned
// parameter and the cast: 0x80004005 becomes -2147467259.
constexpr HRESULT KrHresult(std::uint32_t value)
{
    return static_cast<HRESULT>(value);
}
// Looks at the sign alone, so S_FALSE (1) and MK_S_MONIKERALREADYREGISTERED (0x000401E7) count as
// success too. Code that must tell them from S_OK has to compare the value itself.
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = KrHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = KrHresult(0x80004002);
constexpr HRESULT E_POINTER = KrHresult(0x80004003);
constexpr HRESULT E_ABORT = KrHresult(0x80004004);
constexpr HRESULT E_FAIL = KrHresult(0x80004005);
constexpr HRESULT E_BOUNDS = KrHresult(0x8000000B);
constexpr HRESULT E_UNEXPECTED = KrHresult(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = KrHresult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = KrHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = KrHresult(0x80070057);
constexpr HRESULT RPC_E_SERVERFAULT = KrHresult(0x80010105);
constexpr HRESULT RPC_E_CHANGED_MODE = KrHresult(0x80010106);
constexpr HRESULT RPC_E_SERVERCALL_RETRYLATER = KrHresult(0x8001010A);
constexpr HRESULT RPC_E_WRONG_THREAD = KrHresult(0x8001010E);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = KrHresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = KrHresult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = KrHresult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = KrHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = KrHresult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = KrHresult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = KrHresult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = KrHresult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = KrHresult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = KrHresult(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = KrHresult(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = KrHresult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = KrHresult(0x8002000F);
constexpr HRESULT TYPE_E_REGISTRYACCESS = KrHresult(0x8002801C);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = KrHresult(0x8002801D);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = KrHresult(0x8002802B);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = KrHresult(0x80029C4A);
constexpr HRESULT REGDB_E_READREGDB = KrHresult(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = KrHresult(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = KrHresult(0x80040154);
constexpr HRESULT CLASS_E_NOAGGREGATION = KrHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = KrHresult(0x80040111);
constexpr HRESULT CONNECT_E_NOCONNECTION = KrHresult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = KrHresult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = KrHresult(0x80040202);
constexpr HRESULT MK_E_UNAVAILABLE = KrHresult(0x800401E3);
constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = KrHresult(0x000401E7);
constexpr HRESULT CO_E_NOTINITIALIZED = KrHresult(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = KrHresult(0x800401F3);
constexpr HRESULT CO_E_OBJNOTREG = KrHresult(0x800401FB);

// All 16 bits set, so that a bitwise NOT turns true into false (~-1 is 0). Test a VARIANT_BOOL
// against zero, not against 1.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A GUID, laid out as COM lays it out.
struct GUID
{
    // The first three fields are integers in the machine's byte order, while Data4 is a plain byte
    // sequence. Together they take 4 + 2 + 2 + 8 = 16 bytes with no padding.
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}
// Gives GUIDs an order, which containers such as std::map need for their keys.
bool operator<(const GUID& a, const GUID& b);
inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
inline bool IsEqualIID(REFIID a, REFIID b)
{
    return a == b;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return a == b;
}
extern const GUID GUID_NULL;
extern const IID IID_NULL;

// Marks an interface with its IID: KR_COM_IID("{…}") inside the interface
// gives `static const IID& iid()`, which the class library uses in place of
// __uuidof.
#define KR_COM_IID(text)                                                                                               \
    static const IID& iid()                                                                                            \
    {                                                                                                                  \
        static const IID id = KrGuidFromLiteral(text);                                                                 \
        return id;                                                                                                     \
    }
// The GUID of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional);
// GUID_NULL for a malformed text (KrComGuid.h has the checked parser).
GUID KrGuidFromLiteral(const char* text);

// Resolved at compile time from the type. An interface that leaves out KR_COM_IID inherits its
// base's iid() and silently yields the base's IID, so each new interface needs its own.
template <class T>
const IID& KrIidOf()
{
    return T::iid();
}

// The root of every interface: QueryInterface finds another interface of the same object, and
// AddRef and Release count the references that keep it alive. A successful QueryInterface hands
// out a pointer that the caller must release.
struct IUnknown
{
    KR_COM_IID("{00000000-0000-0000-C000-000000000046}")
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    // The object may be destroyed during this call, so the pointer must not be used afterwards
    // unless the caller holds another reference.
    virtual ULONG Release() = 0;

    // Takes the IID from the pointer's own type, so the two cannot disagree. As a non-virtual
    // template it adds no vtable slot. A class that declares its own QueryInterface hides this
    // overload.
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(Q::iid(), reinterpret_cast<void**>(pp));
    }

protected:
    // Protected, so deleting through an IUnknown* does not compile; clients give objects up with
    // Release.
    ~IUnknown() = default;
};

// Dispatch identifiers with fixed meanings.
constexpr DISPID DISPID_VALUE = 0;
// What GetIDsOfNames stores for a name the object does not know.
constexpr DISPID DISPID_UNKNOWN = -1;
// Labels the new value among the named arguments of a property put.
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

// How IDispatch::Invoke is asked to call a member.
constexpr WORD DISPATCH_METHOD = 0x1;
// These are bits and can be combined: a caller that cannot tell a method from a property read
// passes 0x1 | 0x2 = 0x3, so an object must test bits, not equality.
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// VARIANT type codes, as Windows numbers them.
enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    // VT_ARRAY and VT_BYREF are flags added to a base code: an array of LONG is 0x2003, a
    // reference to such an array 0x6003. VT_TYPEMASK strips them again, 0x6003 & 0xfff giving
    // VT_I4.
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0xfff,
};

struct IDispatch;
struct SAFEARRAY;

// A tagged value without constructor or destructor: nothing is freed unless VariantClear is
// called. The four 16-bit fields place the union at offset 8, where its 64-bit members are
// aligned, which makes 16 bytes in all.
struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        // The pointer members go with VT_BYREF and refer to a variable that someone else owns.
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        signed char cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        signed char* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
    };
};
using VARIANTARG = VARIANT;

struct DISPPARAMS
{
    VARIANTARG* rgvarg; // the arguments, last one first
    // Ids of the named arguments, which fill the first cNamedArgs entries of rgvarg. A property
    // put has cNamedArgs 1 and DISPID_PROPERTYPUT here, with the new value in rgvarg[0].
    DISPID* rgdispidNamedArgs;
    // Counts all arguments, the named ones included.
    UINT cArgs;
    UINT cNamedArgs;
};

// Filled in by the object when Invoke returns DISP_E_EXCEPTION; the caller then frees the three
// texts.
struct EXCEPINFO
{
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    // When not null, the object has put off the details, and the caller runs this function to get
    // them before reading the other fields.
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct ITypeInfo;

struct IDispatch : public IUnknown
{
    KR_COM_IID("{00020400-0000-0000-C000-000000000046}")
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    // The first name is the member and any further names are its parameters; rgDispId needs room
    // for cNames ids.
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    // A caller may pass null for outputs it does not want, as convertObjectValue does for
    // pExcepInfo and puArgErr, so an implementation must check before writing.
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

// Makes objects of one class. A non-null pUnkOuter asks for aggregation, which a class without
// support refuses with CLASS_E_NOAGGREGATION.
struct IClassFactory : public IUnknown
{
    KR_COM_IID("{00000001-0000-0000-C000-000000000046}")
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(int fLock) = 0;

protected:
    ~IClassFactory() = default;
};

// The reading side of an error object; the caller frees the texts it gets. ICreateErrorInfo is the
// writing side, usually reached on the same object through QueryInterface.
struct IErrorInfo : public IUnknown
{
    KR_COM_IID("{1CF2B120-547D-101B-8E65-08002B2BD119}")
    virtual HRESULT GetGUID(GUID* pGUID) = 0;
    virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : public IUnknown
{
    KR_COM_IID("{22F03340-547D-101B-8E65-08002B2BD119}")
    virtual HRESULT SetGUID(REFGUID rguid) = 0;
    virtual HRESULT SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

// Answers S_OK for yes and S_FALSE for no. SUCCEEDED accepts both, so compare with S_OK.
struct ISupportErrorInfo : public IUnknown
{
    KR_COM_IID("{DF0B3D60-548F-101B-8E65-08002B2BD119}")
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// Next returns S_FALSE when it delivers fewer than celt items, which is how a loop learns of the
// end. The caller clears each VARIANT it receives.
struct IEnumVARIANT : public IUnknown
{
    KR_COM_IID("{00020404-0000-0000-C000-000000000046}")
    virtual HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** ppEnum) = 0;

protected:
    ~IEnumVARIANT() = default;
};

struct IConnectionPointContainer;

struct IConnectionPoint : public IUnknown
{
    KR_COM_IID("{B196B286-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    // The connection point keeps a reference to the sink until Unadvise is called with the cookie
    // stored here, so a forgotten Unadvise keeps the sink alive.
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : public IUnknown
{
    KR_COM_IID("{B196B284-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
