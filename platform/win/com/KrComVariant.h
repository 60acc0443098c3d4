#pragma once
// BSTR, VARIANT and SAFEARRAY of the COM run time.
//
// A BSTR is UTF-16 text preceded by its length in bytes (32 bits) and
// followed by a null; the pointer is to the first character, and null is
// the empty text. Text crosses between BSTRs and the program only through
// QString (KrBstrFromQString, KrQStringFromBstr).
//
// VariantChangeType converts numbers and text in the C locale, whatever
// locale the process runs in: "1.5" is one and a half everywhere.
//
// Safe arrays keep any lower bound per dimension. Dimensions are numbered
// from 1, as SafeArrayGetLBound numbers them; SafeArrayCreate's bounds and
// the index vectors of SafeArrayGetElement/PutElement list them in that
// order (rgIndices[0] is the index in dimension 1). In the data that
// SafeArrayAccessData gives, dimension 1 varies fastest. SafeArrayCreate
// makes no array with an index that is no LONG (a lower bound near the
// largest LONG with too many elements, or an empty dimension at the
// smallest), so that every upper bound is a LONG too and upper − lower + 1
// taken in 64 bits is the count.
#include "KrComTypes.h"
#include <QString>
#include <utility>

// --- BSTR ------------------------------------------------------------------------

BSTR SysAllocString(LPCOLESTR psz);
// len characters from psz, or len uninitialised characters for null psz.
BSTR SysAllocStringLen(LPCOLESTR psz, UINT len);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
// Replaces *pbstr by a copy of psz; false when it cannot be allocated (the
// old text stays).
bool SysReAllocString(BSTR* pbstr, LPCOLESTR psz);

// A new BSTR holding the text; null only when it cannot be allocated (an
// empty text gives an empty BSTR, not null).
BSTR KrBstrFromQString(const QString& text);
QString KrQStringFromBstr(BSTR bstr);
// A null-terminated UTF-16 text (LPCOLESTR) as QString; null gives empty.
QString KrQStringFromOleStr(LPCOLESTR text);

// --- VARIANT -----------------------------------------------------------------------

void VariantInit(VARIANTARG* pvarg);
// Frees what the VARIANT owns (text, array, interface reference) and makes
// it VT_EMPTY. A by-reference VARIANT owns nothing.
HRESULT VariantClear(VARIANTARG* pvarg);
// A deep copy: text and arrays are copied, interfaces get a reference.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// The same, the referenced value taken when the source is by reference.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
constexpr USHORT VARIANT_ALPHABOOL = 0x2;

// Converts pvarSrc (dereferenced when by reference) to vt into pvargDest,
// which may be pvarSrc itself; pvargDest keeps what it held when the
// conversion fails, else that is freed. Numbers convert among themselves (a
// double to an integer rounds half to even, a value out of range gives
// DISP_E_OVERFLOW), text to a number reads a C-locale number
// (DISP_E_TYPEMISMATCH when it is none), numbers to text write the C
// locale's form, booleans are -1 and 0 ("True"/"False" with
// VARIANT_ALPHABOOL; text "true"/"false" in any case reads as one),
// VT_EMPTY gives 0 or empty text, an object gives its default value
// (DISPID_VALUE) unless VARIANT_NOVALUEPROP, and VT_UNKNOWN/VT_DISPATCH
// convert by QueryInterface. Other pairings give DISP_E_TYPEMISMATCH;
// currency, dates and decimals DISP_E_BADVARTYPE.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

// --- SAFEARRAY ----------------------------------------------------------------------

struct SAFEARRAYBOUND
{
    ULONG cElements;
    LONG lLbound;
};

struct KrSafeArrayData;
// An array descriptor; reach it through the functions below.
struct SAFEARRAY
{
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    KrSafeArrayData* kr; // the bounds and the element type
};

// Arrays of VT_I1 … VT_UI8, VT_INT, VT_UINT, VT_R4, VT_R8, VT_BOOL,
// VT_ERROR, VT_BSTR, VT_VARIANT, VT_UNKNOWN and VT_DISPATCH elements. Null
// for another type, no dimension or too many elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// DISP_E_ARRAYISLOCKED while locked (the array then stays).
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
// DISP_E_BADINDEX for a dimension outside 1 … cDims.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// Copies the element (text copied, interfaces referenced) into pv, which
// holds the element type (a VARIANT for VT_VARIANT arrays). DISP_E_BADINDEX
// for an index outside the bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
// Stores a copy of the value at pv; for text and interfaces pv is the BSTR
// or interface pointer itself (no further indirection), for VARIANTs a
// VARIANT pointer, for every other type a pointer to the value.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// --- owning wrappers (the class library's string and variant classes) ------------

// A BSTR owned by the object. Allocation failures throw CAtlException
// (KrComError.h) with E_OUTOFMEMORY.
class CComBSTR
{
public:
    CComBSTR() = default;
    CComBSTR(const QString& text);
    CComBSTR(LPCOLESTR text);
    CComBSTR(const CComBSTR& other);
    CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    ~CComBSTR();

    operator BSTR() const { return m_str; }
    BSTR* operator&() { return &m_str; }
    UINT Length() const { return SysStringLen(m_str); }
    QString toQString() const { return KrQStringFromBstr(m_str); }
    // Gives the BSTR away; null afterwards.
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    void Attach(BSTR text);
    void Empty();
    // A new copy for an out-parameter; E_POINTER for null, E_OUTOFMEMORY.
    HRESULT CopyTo(BSTR* out) const;

    BSTR m_str = nullptr;
};

// A VARIANT owned by the object (cleared when it goes). Copies that fail
// throw CAtlException with the copy's HRESULT.
class CComVariant : public VARIANT
{
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& other);
    CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
    CComVariant(CComVariant&& other) noexcept;
    CComVariant(LONG value);
    CComVariant(LONGLONG value);
    CComVariant(SHORT value, VARTYPE vt = VT_I2);
    CComVariant(double value);
    CComVariant(bool value);
    CComVariant(const QString& text);
    CComVariant(const char16_t* text) : CComVariant(KrQStringFromOleStr(text)) {}
    CComVariant(const char* text) : CComVariant(QString::fromUtf8(text)) {}
    CComVariant(IDispatch* object);
    CComVariant(IUnknown* object);
    CComVariant& operator=(const CComVariant& other);
    CComVariant& operator=(CComVariant&& other) noexcept;
    ~CComVariant() { VariantClear(this); }

    HRESULT Clear() { return VariantClear(this); }
    // Takes over the VARIANT's contents; the source becomes VT_EMPTY.
    void Attach(VARIANT* source);
    // Moves the contents out; this becomes VT_EMPTY.
    HRESULT Detach(VARIANT* dest);
    HRESULT Copy(const VARIANT* source);
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* source = nullptr);
};
