/*
 * Implements COM's value types on the C heap: length-prefixed texts, multi-dimensional arrays and
 * VARIANTs, with the conversions between VARIANT types and two owning wrappers. The layers build
 * on each other: VariantClear and VariantCopy use the text and array functions, while array
 * elements may be VARIANTs again. Functions that replace a value build the new one first and
 * release the old one afterwards, so most failures leave the destination as it was. Conversion
 * follows a by-reference source, passes numbers through an intermediate Number and asks objects
 * for their default value. The C-style functions report errors as null, false or an HRESULT, which
 * the wrappers' constructors and copy assignments turn into AtlThrow.
 */
#include "KrComVariant.h"
#include "KrComError.h"
#include <QLocale>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// --- BSTR --------------------------------------------------------------------------

namespace {
// Each text is one malloc block: a 4-byte length in bytes, the characters, then a zero character.
// A BSTR points at the characters, just past the length.
constexpr std::size_t kBstrPrefix = sizeof(std::uint32_t);
// Keeps the whole block within 0x7fffffff bytes: the limit is 1073741820 characters, and 4 +
// 1073741821 * 2 = 2147483646.
constexpr UINT kBstrMaxLength = (0x7fffffffu - kBstrPrefix) / sizeof(OLECHAR) - 1;

// Steps back to the start of the block, which is also the pointer malloc returned. It expects a
// non-null text made by SysAllocStringLen; callers test for null first.
std::uint32_t* bstrHeader(BSTR bstr)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(bstr) - kBstrPrefix);
}
} // namespace

// Copies exactly len characters, zeros among them included. For len 3 the block has 4 + 4 * 2 = 12
// bytes and the prefix says 6. Length 0 still gives a real, non-null text.
BSTR SysAllocStringLen(LPCOLESTR psz, UINT len)
{
    if (len > kBstrMaxLength)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(kBstrPrefix + (std::size_t(len) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t bytes = std::uint32_t(len * sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof(bytes));
    BSTR text = reinterpret_cast<BSTR>(block + kBstrPrefix);
    // With a null psz the characters stay uninitialised, for the caller to fill in; the terminator
    // is set either way.
    if (psz)
        std::memcpy(text, psz, std::size_t(len) * sizeof(OLECHAR));
    text[len] = 0;
    return text;
}

// Measures up to the first zero character, so a text with zeros inside must go through
// SysAllocStringLen. Null stays null.
BSTR SysAllocString(LPCOLESTR psz)
{
    if (!psz)
        return nullptr;
    UINT len = 0;
    while (psz[len])
        ++len;
    return SysAllocStringLen(psz, len);
}

void SysFreeString(BSTR bstr)
{
    if (bstr)
        std::free(bstrHeader(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, bstrHeader(bstr), sizeof(bytes));
    return bytes;
}

UINT SysStringLen(BSTR bstr)
{
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

// Copies before freeing, so psz may point into the old text and a failed allocation leaves *pbstr
// unchanged. A null psz is no failure: it frees the old text and stores null.
bool SysReAllocString(BSTR* pbstr, LPCOLESTR psz)
{
    if (!pbstr)
        return false;
    BSTR copy = SysAllocString(psz);
    if (psz && !copy)
        return false;
    SysFreeString(*pbstr);
    *pbstr = copy;
    return true;
}

// A null or empty QString becomes a non-null text of length 0, so a null result here means the
// allocation failed or the text was too long.
BSTR KrBstrFromQString(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

// Uses the stored length rather than the terminator, so zero characters inside the text survive.
QString KrQStringFromBstr(BSTR bstr)
{
    if (!bstr)
        return QString();
    return QString::fromUtf16(bstr, int(SysStringLen(bstr)));
}

QString KrQStringFromOleStr(LPCOLESTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// --- SAFEARRAY -----------------------------------------------------------------------

struct KrSafeArrayData
{
    // The element type given to SafeArrayCreate. fFeatures alone could not tell VT_I4 from VT_R4,
    // as neither sets a flag.
    VARTYPE vt;
    std::vector<SAFEARRAYBOUND> bounds; // dimension 1 first
};

namespace {
// These flags say how an element is owned: freed as text, released as an object or cleared as a
// VARIANT. Without any of them an element is plain bytes.
constexpr USHORT FADF_BSTR = 0x100;
constexpr USHORT FADF_UNKNOWN = 0x200;
constexpr USHORT FADF_DISPATCH = 0x400;
constexpr USHORT FADF_VARIANT = 0x800;

// Returns 0 for types that cannot be array elements here, VT_CY, VT_DATE and VT_DECIMAL among
// them, and SafeArrayCreate then refuses them.
ULONG elementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// A dimension with no elements makes the product 0. The size check in SafeArrayCreate keeps it
// from overflowing.
std::size_t elementCount(const SAFEARRAY* psa)
{
    std::size_t count = 1;
    for (const SAFEARRAYBOUND& b : psa->kr->bounds)
        count *= b.cElements;
    return count;
}

void* elementAt(const SAFEARRAY* psa, std::size_t index)
{
    return static_cast<char*>(psa->pvData) + index * psa->cbElements;
}

// The element's place in the data; false for an index outside the bounds.
bool offsetOf(const SAFEARRAY* psa, const LONG* rgIndices, std::size_t* offset)
{
    std::size_t result = 0;
    std::size_t stride = 1;
    // The first dimension varies fastest. With bounds of 3 and 4 elements starting at 0, indices
    // (2, 1) give 2 + 1 * 3 = 5.
    for (std::size_t d = 0; d < psa->kr->bounds.size(); ++d) {
        const SAFEARRAYBOUND& b = psa->kr->bounds[d];
        // Subtracted in 64 bits, since an index of 2147483647 with a lower bound of -1 would
        // overflow a LONG.
        const long long relative = (long long)rgIndices[d] - (long long)b.lLbound;
        if (relative < 0 || relative >= (long long)b.cElements)
            return false;
        result += std::size_t(relative) * stride;
        stride *= b.cElements;
    }
    *offset = result;
    return true;
}

// Frees what the slot owns and leaves it null or VT_EMPTY, so that clearing it a second time does
// no harm.
void clearElement(SAFEARRAY* psa, void* element)
{
    if (psa->fFeatures & FADF_BSTR) {
        BSTR* text = static_cast<BSTR*>(element);
        SysFreeString(*text);
        *text = nullptr;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown** object = static_cast<IUnknown**>(element);
        if (*object)
            (*object)->Release();
        *object = nullptr;
    } else if (psa->fFeatures & FADF_VARIANT) {
        VariantClear(static_cast<VARIANT*>(element));
    }
}

// Copies one element from `from` into the uninitialised `to`.
HRESULT copyElement(const SAFEARRAY* psa, void* to, const void* from)
{
    // A failed copy leaves nothing in the target to free: a text target stays unwritten and a
    // VARIANT target is VT_EMPTY.
    if (psa->fFeatures & FADF_BSTR) {
        const BSTR source = *static_cast<const BSTR*>(from);
        BSTR copy = nullptr;
        // Null must stay null here, because SysAllocStringLen would turn it into an allocated
        // empty text.
        if (source) {
            copy = SysAllocStringLen(source, SysStringLen(source));
            if (!copy)
                return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(to) = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        // Objects are shared, not cloned: the copy is the same pointer with one more reference.
        IUnknown* object = *static_cast<IUnknown* const*>(from);
        if (object)
            object->AddRef();
        *static_cast<IUnknown**>(to) = object;
    } else if (psa->fFeatures & FADF_VARIANT) {
        VARIANT* target = static_cast<VARIANT*>(to);
        // VariantCopy clears its destination first, so the raw memory has to be made a valid
        // VARIANT before the call.
        VariantInit(target);
        return VariantCopy(target, static_cast<const VARIANT*>(from));
    } else {
        std::memcpy(to, from, psa->cbElements);
    }
    return S_OK;
}
} // namespace

// Returns null for unsupported types, bad bounds and failed allocation alike. The array starts
// unlocked, with zeroed elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
{
    const ULONG size = elementSize(vt);
    if (size == 0 || cDims == 0 || cDims > 60 || !rgsabound)
        return nullptr;
    unsigned long long count = 1;
    for (UINT d = 0; d < cDims; ++d) {
        // Every index of the array, the last one too, is a LONG.
        const long long last = (long long)rgsabound[d].lLbound + (long long)rgsabound[d].cElements - 1;
        // A lower bound of 2147483647 with 2 elements would end at 2147483648 and is refused. So
        // is an empty dimension starting at -2147483648, whose upper bound would be one less.
        if (last > 0x7fffffffll || last < -0x80000000ll)
            return nullptr;
        count *= rgsabound[d].cElements;
        // Checking after each dimension also protects the arithmetic: what passes is below 2^31
        // bytes, so the next 32-bit factor cannot overflow 64 bits.
        if (count * size > 0x7fffffffull)
            return nullptr;
    }
    auto* psa = new (std::nothrow) SAFEARRAY{};
    if (!psa)
        return nullptr;
    psa->kr = new (std::nothrow) KrSafeArrayData{vt, {}};
    if (!psa->kr) {
        delete psa;
        return nullptr;
    }
    psa->kr->bounds.assign(rgsabound, rgsabound + cDims);
    psa->cDims = USHORT(cDims);
    psa->cbElements = size;
    psa->fFeatures = vt == VT_BSTR       ? FADF_BSTR
                     : vt == VT_UNKNOWN  ? FADF_UNKNOWN
                     : vt == VT_DISPATCH ? FADF_DISPATCH
                     : vt == VT_VARIANT  ? FADF_VARIANT
                                         : 0;
    // An empty array keeps pvData null, and calloc is skipped because for zero elements it may
    // return null, which would look like a failure.
    if (count > 0) {
        psa->pvData = std::calloc(std::size_t(count), size); // all bits zero: null texts and objects, VT_EMPTY
        if (!psa->pvData) {
            delete psa->kr;
            delete psa;
            return nullptr;
        }
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

// A locked array is refused untouched, and null counts as destroyed. The element count is taken
// first because it reads the bounds in kr, which are deleted near the end.
HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    const std::size_t count = elementCount(psa);
    if (psa->pvData)
        for (std::size_t i = 0; i < count; ++i)
            clearElement(psa, elementAt(psa, i));
    std::free(psa->pvData);
    delete psa->kr;
    delete psa;
    return S_OK;
}

// Each element is copied by its ownership rule, and the copy starts without locks even if the
// source is locked. A null source gives a null result and S_OK.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    SAFEARRAY* copy = SafeArrayCreate(psa->kr->vt, psa->cDims, psa->kr->bounds.data());
    if (!copy)
        return E_OUTOFMEMORY;
    const std::size_t count = elementCount(psa);
    for (std::size_t i = 0; i < count; ++i) {
        const HRESULT hr = copyElement(psa, elementAt(copy, i), elementAt(psa, i));
        if (FAILED(hr)) {
            // The elements not yet reached are still zero from calloc, so destroying a half-filled
            // copy works.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    *pvt = psa->kr->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    // Dimensions are numbered from 1, while the bounds vector starts at 0.
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = psa->kr->bounds[nDim - 1].lLbound;
    return S_OK;
}

// The upper bound is inclusive: 5 elements starting at 1 give 5. An empty dimension gives one less
// than its lower bound, so a loop from lower to upper runs zero times.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->kr->bounds[nDim - 1];
    *plUbound = LONG((long long)b.lLbound + (long long)b.cElements - 1);
    return S_OK;
}

// The caller owns the copy placed in pv. pv is treated as uninitialised memory, so a value it held
// before is neither read nor freed.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv)
        return E_INVALIDARG;
    std::size_t offset = 0;
    if (!offsetOf(psa, rgIndices, &offset))
        return DISP_E_BADINDEX;
    // While the lock is held SafeArrayDestroy refuses, so code that runs during the copy, such as
    // an object's AddRef, cannot free the data under it.
    SafeArrayLock(psa);
    const HRESULT hr = copyElement(psa, pv, elementAt(psa, offset));
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv)
{
    if (!psa || !rgIndices)
        return E_INVALIDARG;
    std::size_t offset = 0;
    if (!offsetOf(psa, rgIndices, &offset))
        return DISP_E_BADINDEX;
    // Text and objects come as the pointer itself.
    const void* from = pv;
    // For these types pv is the value itself, so its address stands in for an element slot. That
    // is also why a null pv is accepted here and stores a null element.
    if (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH))
        from = &pv;
    else if (!pv)
        return E_INVALIDARG;
    alignas(VARIANT) unsigned char copy[sizeof(VARIANT)];
    // The new value is copied before the old one is cleared: a failure leaves the element as it
    // was, and pv may refer to the old element itself.
    const HRESULT hr = copyElement(psa, copy, from);
    if (FAILED(hr))
        return hr;
    SafeArrayLock(psa);
    void* element = elementAt(psa, offset);
    clearElement(psa, element);
    // Ownership moves with the bytes, so the local buffer must not be cleared afterwards. It is
    // VARIANT-sized because that is the largest element.
    std::memcpy(element, copy, psa->cbElements);
    SafeArrayUnlock(psa);
    return S_OK;
}

// A nesting count, not a mutex: it does not keep threads apart, it makes SafeArrayDestroy refuse.
// Each call needs a matching SafeArrayUnlock.
HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    // Refusing at zero keeps the count from wrapping round and leaving the array locked for good.
    if (!psa || psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// The pointer is meant for use until SafeArrayUnaccessData drops the lock taken here. For an empty
// array it is null although the result is S_OK.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    SafeArrayLock(psa);
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}

// --- VARIANT --------------------------------------------------------------------------

void VariantInit(VARIANTARG* pvarg)
{
    if (pvarg) {
        // Frees nothing, so it is for fresh memory or for values whose ownership has moved on.
        // Zeroing the whole union lets callers set vt to an object or text type and have a null
        // pointer in place.
        std::memset(pvarg, 0, sizeof(VARIANT));
        pvarg->vt = VT_EMPTY;
    }
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    // A by-reference VARIANT does not own what it points at, so it is just reset.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            // A locked array stops the clearing, and pvarg keeps its type and array.
            const HRESULT hr = SafeArrayDestroy(pvarg->parray);
            if (FAILED(hr))
                return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            // One branch serves both object types: IDispatch derives from IUnknown alone, and the
            // two pointers share the union's storage.
            if (pvarg->punkVal)
                pvarg->punkVal->Release();
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

namespace {
// A deep copy of src into the uninitialised dest.
HRESULT copyInto(VARIANT* dest, const VARIANT* src)
{
    // From here on dest is a valid VARIANT whatever happens; on failure it is VT_EMPTY and needs
    // no clearing.
    VariantInit(dest);
    const VARTYPE vt = src->vt;
    // Copies the pointer, not the variable behind it, so both VARIANTs then refer to the same
    // storage.
    if (vt & VT_BYREF) {
        *dest = *src;
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        SAFEARRAY* copy = nullptr;
        const HRESULT hr = SafeArrayCopy(src->parray, &copy);
        if (FAILED(hr))
            return hr;
        dest->vt = vt;
        dest->parray = copy;
        return S_OK;
    }
    switch (vt) {
    case VT_BSTR:
        dest->vt = VT_BSTR;
        if (src->bstrVal) {
            dest->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!dest->bstrVal) {
                VariantInit(dest);
                return E_OUTOFMEMORY;
            }
        }
        return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        *dest = *src;
        if (dest->punkVal)
            dest->punkVal->AddRef();
        return S_OK;
    // VT_VARIANT has meaning only together with VT_BYREF or VT_ARRAY, both dealt with above.
    case VT_VARIANT:
        return DISP_E_BADVARTYPE;
    default:
        *dest = *src;
        return S_OK;
    }
}

// The value a by-reference VARIANT points at, as a plain (not owning)
// VARIANT view; false when it points nowhere.
bool dereference(const VARIANT* src, VARIANT* view)
{
    // The view borrows texts, arrays and objects from the referenced variable. Passing it to
    // VariantClear would free what that variable still owns.
    VariantInit(view);
    if (!src->byref)
        return false;
    const VARTYPE vt = VARTYPE(src->vt & ~VT_BYREF);
    if (vt == VT_VARIANT) {
        *view = *src->pvarVal;
        // Follows one level only: a reference to a VARIANT that is itself a reference is refused.
        return !(view->vt & VT_BYREF);
    }
    view->vt = vt;
    if (vt & VT_ARRAY) {
        view->parray = *src->pparray;
        return true;
    }
    switch (vt) {
    // Types of equal width share a case, since signed and unsigned values have the same bits in
    // the union and vt decides how they are read later.
    case VT_I1:
    case VT_UI1:
        view->bVal = *src->pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        view->iVal = *src->piVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        view->lVal = *src->plVal;
        break;
    case VT_I8:
    case VT_UI8:
        view->llVal = *src->pllVal;
        break;
    case VT_R4:
        view->fltVal = *src->pfltVal;
        break;
    case VT_R8:
    case VT_DATE:
        view->dblVal = *src->pdblVal;
        break;
    case VT_BSTR:
        view->bstrVal = *src->pbstrVal;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        view->punkVal = *src->ppunkVal;
        break;
    default:
        return false;
    }
    return true;
}
} // namespace

// The copy is made before the destination is cleared, so a failed copy leaves the destination
// intact, and the source may lie inside it, for example as an element of its array.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    VARIANT copy;
    HRESULT hr = copyInto(&copy, pvargSrc);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

// The result holds a value, never a reference: 0x4003 (VT_BYREF | VT_I4) pointing at a LONG of 7
// gives VT_I4 with 7. The referenced value is deep-copied before pvarDest is cleared, so both
// arguments may be the same VARIANT.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    VARIANT view;
    if (!dereference(pvargSrc, &view))
        return E_INVALIDARG;
    VARIANT copy;
    HRESULT hr = copyInto(&copy, &view);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvarDest = copy;
    return S_OK;
}

// --- VariantChangeType ----------------------------------------------------------------

namespace {
// A number on its way between types: an integer kept exactly, or a double.
struct Number
{
    // Tells which of s, u and d holds the value; the other two mean nothing. Integers are kept
    // apart from doubles because a double is exact only up to 2^53.
    enum Kind
    {
        kSigned,
        kUnsigned,
        kReal,
    } kind = kSigned;
    long long s = 0;
    unsigned long long u = 0;
    double d = 0.0;
};

bool isIntegerType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool isNumericType(VARTYPE vt)
{
    return isIntegerType(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_BOOL;
}

// Built once, on first use. Rejecting group separators makes "1,234" no number, and omitting them
// keeps output readable by the same locale.
const QLocale& cLocale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        return c;
    }();
    return locale;
}

// Text read as a number in the C locale; false when it is none.
bool numberFromText(const QString& text, Number* n)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The integer forms come first so that large values stay exact: "9223372036854775808" fails as
    // signed and is taken as unsigned, while "1.5" and "1e3" end up as doubles.
    const long long s = cLocale().toLongLong(t, &ok);
    if (ok) {
        n->kind = Number::kSigned;
        n->s = s;
        return true;
    }
    const unsigned long long u = cLocale().toULongLong(t, &ok);
    if (ok) {
        n->kind = Number::kUnsigned;
        n->u = u;
        return true;
    }
    const double d = cLocale().toDouble(t, &ok);
    if (ok) {
        n->kind = Number::kReal;
        n->d = d;
        return true;
    }
    return false;
}

// The cases that break out share the signed kind set at the end. VARIANT_TRUE comes through as -1,
// so it converts to -1 as VT_I4 but overflows as VT_UI1.
HRESULT numberFromVariant(const VARIANT& v, Number* n)
{
    switch (v.vt) {
    case VT_EMPTY:
        n->kind = Number::kSigned;
        n->s = 0;
        return S_OK;
    case VT_I1:
        n->s = v.cVal;
        break;
    case VT_UI1:
        n->s = v.bVal;
        break;
    case VT_I2:
    case VT_BOOL:
        n->s = v.iVal;
        break;
    case VT_UI2:
        n->s = v.uiVal;
        break;
    case VT_I4:
    case VT_INT:
        n->s = v.lVal;
        break;
    case VT_UI4:
    case VT_UINT:
        n->s = v.ulVal;
        break;
    case VT_I8:
        n->s = v.llVal;
        break;
    case VT_UI8:
        n->kind = Number::kUnsigned;
        n->u = v.ullVal;
        return S_OK;
    case VT_R4:
        n->kind = Number::kReal;
        n->d = v.fltVal;
        return S_OK;
    case VT_R8:
        n->kind = Number::kReal;
        n->d = v.dblVal;
        return S_OK;
    case VT_BSTR:
        return numberFromText(KrQStringFromBstr(v.bstrVal), n) ? S_OK : DISP_E_TYPEMISMATCH;
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
        return DISP_E_BADVARTYPE;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    n->kind = Number::kSigned;
    return S_OK;
}

// The number as an integer within [low, high]: doubles round half to even.
HRESULT toInteger(const Number& n, long double low, long double high, long long* sOut, unsigned long long* uOut)
{
    // On x86-64 Linux long double has a 64-bit mantissa and holds every 64-bit integer exactly, so
    // the range comparisons also work at the edges of VT_I8 and VT_UI8.
    long double value;
    switch (n.kind) {
    case Number::kSigned:
        value = n.s;
        break;
    case Number::kUnsigned:
        value = n.u;
        break;
    default:
        // NaN has to be caught here: it compares false with both limits and would pass the range
        // check.
        if (!std::isfinite(n.d))
            return DISP_E_OVERFLOW;
        // Rounding precedes the range check. For VT_UI1, 255.4 becomes 255 and fits, while 255.5
        // becomes 256 and overflows.
        value = std::nearbyint((long double)n.d);
        break;
    }
    if (value < low || value > high)
        return DISP_E_OVERFLOW;
    if (n.kind == Number::kUnsigned) {
        *uOut = n.u;
        *sOut = (long long)n.u;
    } else if (n.kind == Number::kSigned) {
        *sOut = n.s;
        *uOut = (unsigned long long)n.s;
    } else {
        // Values from 0 up go through the unsigned type, because those above 9223372036854775807
        // do not fit a signed one. Both outputs get the same 64 bits, and the caller takes the one
        // its type needs.
        if (value < 0) {
            *sOut = (long long)value;
            *uOut = (unsigned long long)*sOut;
        } else {
            *uOut = (unsigned long long)value;
            *sOut = (long long)*uOut;
        }
    }
    return S_OK;
}

double toDouble(const Number& n)
{
    switch (n.kind) {
    case Number::kSigned:
        return double(n.s);
    case Number::kUnsigned:
        return double(n.u);
    default:
        return n.d;
    }
}

// vt is set last, after the range check, so a failed conversion leaves out as VT_EMPTY even though
// the union was already written.
HRESULT numberToVariant(const Number& n, VARTYPE vt, VARIANT* out)
{
    long long s = 0;
    unsigned long long u = 0;
    HRESULT hr = S_OK;
    VariantInit(out);
    switch (vt) {
    case VT_I1:
        hr = toInteger(n, -128, 127, &s, &u);
        out->cVal = (signed char)s;
        break;
    case VT_UI1:
        hr = toInteger(n, 0, 255, &s, &u);
        out->bVal = BYTE(u);
        break;
    case VT_I2:
        hr = toInteger(n, -32768, 32767, &s, &u);
        out->iVal = SHORT(s);
        break;
    case VT_UI2:
        hr = toInteger(n, 0, 65535, &s, &u);
        out->uiVal = USHORT(u);
        break;
    case VT_I4:
    case VT_INT:
        hr = toInteger(n, -2147483648.0L, 2147483647.0L, &s, &u);
        out->lVal = LONG(s);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = toInteger(n, 0, 4294967295.0L, &s, &u);
        out->ulVal = ULONG(u);
        break;
    case VT_I8:
        hr = toInteger(n, -9223372036854775808.0L, 9223372036854775807.0L, &s, &u);
        out->llVal = s;
        break;
    case VT_UI8:
        hr = toInteger(n, 0, 18446744073709551615.0L, &s, &u);
        out->ullVal = u;
        break;
    case VT_R4: {
        const double d = toDouble(n);
        // Only finite values can overflow here; infinities and NaN pass on to float as they are.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            return DISP_E_OVERFLOW;
        out->fltVal = float(d);
        break;
    }
    case VT_R8:
        out->dblVal = toDouble(n);
        break;
    case VT_BOOL:
        out->boolVal = toDouble(n) != 0.0 || (n.kind == Number::kSigned && n.s != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantInit(out);
        return hr;
    }
    out->vt = vt;
    return S_OK;
}

QString realText(double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    // 'g' drops trailing zeros and switches to an exponent for very large or small values, so 0.5
    // gives "0.5" and 1e20 gives "1E+20" after the upper-casing.
    return cLocale().toString(value, 'g', digits).toUpper();
}

HRESULT textOf(const VARIANT& v, USHORT flags, QString* text)
{
    switch (v.vt) {
    case VT_EMPTY:
        text->clear();
        return S_OK;
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            *text = v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
        else
            *text = v.boolVal ? QStringLiteral("-1") : QStringLiteral("0");
        return S_OK;
    case VT_R4:
        *text = realText(v.fltVal, 7);
        return S_OK;
    case VT_R8:
        *text = realText(v.dblVal, 15);
        return S_OK;
    // Handled apart because numberFromVariant puts this type in u, while the integer branch below
    // prints s.
    case VT_UI8:
        *text = QString::number(v.ullVal);
        return S_OK;
    default:
        break;
    }
    if (isIntegerType(v.vt)) {
        Number n;
        numberFromVariant(v, &n);
        *text = QString::number(n.s);
        return S_OK;
    }
    if (v.vt == VT_CY || v.vt == VT_DATE || v.vt == VT_DECIMAL)
        return DISP_E_BADVARTYPE;
    return DISP_E_TYPEMISMATCH;
}

// Declared ahead because convert and convertObjectValue call each other when an object's default
// value is an object again.
HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth);

// The object's default value (DISPID_VALUE), converted.
HRESULT convertObjectValue(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth)
{
    // Stops objects whose default values lead to one another endlessly: depths 0 to 4 allow five
    // lookups and the sixth is refused.
    if ((flags & VARIANT_NOVALUEPROP) || depth > 4)
        return DISP_E_TYPEMISMATCH;
    IDispatch* object = nullptr;
    if (src.vt == VT_DISPATCH) {
        object = src.pdispVal;
        // Matches the reference that QueryInterface adds in the other branch, so one Release
        // serves both, and keeps the object alive during Invoke.
        if (object)
            object->AddRef();
    } else if (src.punkVal) {
        src.punkVal->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&object));
    }
    if (!object)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                                nullptr, nullptr);
    object->Release();
    if (FAILED(hr)) {
        // Cleared even after a failure, in case the object had already stored something. The
        // caller sees a type mismatch, not the object's own error.
        VariantClear(&value);
        return DISP_E_TYPEMISMATCH;
    }
    hr = convert(value, flags, vt, out, depth + 1);
    VariantClear(&value);
    return hr;
}

HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth)
{
    VariantInit(out);
    if (vt & VT_BYREF)
        return DISP_E_BADVARTYPE;
    // Comes before the refusals below, so a type with no conversion can still be copied to itself,
    // VT_DATE to VT_DATE for instance.
    if (src.vt == vt)
        return copyInto(out, &src);
    if ((vt & VT_ARRAY) || (src.vt & VT_ARRAY))
        return DISP_E_TYPEMISMATCH;
    if (vt == VT_CY || vt == VT_DATE || vt == VT_DECIMAL || vt == VT_VARIANT)
        return DISP_E_BADVARTYPE;
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        out->vt = VT_NULL;
        return S_OK;
    case VT_DISPATCH:
        // VT_EMPTY becomes a null object pointer; VariantInit has already zeroed the union.
        if (src.vt == VT_EMPTY) {
            out->vt = VT_DISPATCH;
            return S_OK;
        }
        if (src.vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_DISPATCH;
        if (src.punkVal &&
            FAILED(src.punkVal->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&out->pdispVal)))) {
            // Resets vt as well, so a failed query does not leave out marked as an object.
            VariantInit(out);
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    case VT_UNKNOWN:
        if (src.vt == VT_EMPTY) {
            out->vt = VT_UNKNOWN;
            return S_OK;
        }
        if (src.vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_UNKNOWN;
        if (src.pdispVal &&
            FAILED(src.pdispVal->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&out->punkVal)))) {
            VariantInit(out);
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    default:
        break;
    }
    // Placed after the object targets, so an object is asked for its default value only when
    // something other than an object is wanted.
    if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN)
        return convertObjectValue(src, flags, vt, out, depth);
    if (src.vt == VT_NULL || src.vt == VT_ERROR || vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;
    if (vt == VT_BSTR) {
        QString text;
        const HRESULT hr = textOf(src, flags, &text);
        if (FAILED(hr))
            return hr;
        BSTR bstr = KrBstrFromQString(text);
        if (!bstr)
            return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        out->bstrVal = bstr;
        return S_OK;
    }
    if (!isNumericType(vt))
        return DISP_E_BADVARTYPE;
    if (vt == VT_BOOL && src.vt == VT_BSTR) {
        const QString text = KrQStringFromBstr(src.bstrVal).trimmed();
        // The two words are matched in any case, and the length then tells them apart: 4 letters
        // is true, 5 is false. Other text must be a number, so "2" gives VARIANT_TRUE and "yes" a
        // type mismatch.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            out->vt = VT_BOOL;
            out->boolVal = text.size() == 4 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    Number n;
    const HRESULT hr = numberFromVariant(src, &n);
    if (FAILED(hr))
        return hr;
    return numberToVariant(n, vt, out);
}
} // namespace

// Takes "2.5" to VT_I4 by reading the text as the double 2.5, rounding it to 2 and storing that in
// lVal. When the conversion fails, pvargDest keeps its old value.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    // A borrowed copy of the bits, without references or texts of its own, so it is not cleared on
    // any path.
    VARIANT source;
    if (pvarSrc->vt & VT_BYREF) {
        if (!dereference(pvarSrc, &source))
            return E_INVALIDARG;
    } else {
        source = *pvarSrc;
    }
    VARIANT result;
    const HRESULT hr = convert(source, wFlags, vt, &result, 0);
    if (FAILED(hr))
        return hr;
    // The source may be the destination: clear it only now.
    const HRESULT cleared = VariantClear(pvargDest);
    if (FAILED(cleared)) {
        VariantClear(&result);
        return cleared;
    }
    *pvargDest = result;
    return S_OK;
}

// --- owning wrappers -------------------------------------------------------------------

CComBSTR::CComBSTR(const QString& text) : m_str(KrBstrFromQString(text))
{
    // Even an empty QString yields a non-null text, so null can be taken as a failure without
    // looking at the argument.
    if (!m_str)
        AtlThrow(E_OUTOFMEMORY);
}

CComBSTR::CComBSTR(LPCOLESTR text) : m_str(SysAllocString(text))
{
    // A null argument is allowed and gives a wrapper holding null; only a failed copy of real text
    // throws.
    if (text && !m_str)
        AtlThrow(E_OUTOFMEMORY);
}

CComBSTR::CComBSTR(const CComBSTR& other)
{
    if (other.m_str) {
        // Copies by stored length, which keeps zero characters inside the text.
        m_str = SysAllocStringLen(other.m_str, other.Length());
        if (!m_str)
            AtlThrow(E_OUTOFMEMORY);
    }
}

CComBSTR& CComBSTR::operator=(const CComBSTR& other)
{
    if (this != std::addressof(other)) {
        // Copy and swap: if the copy throws, this object is unchanged; otherwise the old text
        // leaves with the temporary, whose destructor frees it.
        CComBSTR copy(other);
        std::swap(m_str, copy.m_str);
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept
{
    // Without this test a self-move would free the text and then keep the pointer to it.
    if (this != std::addressof(other)) {
        SysFreeString(m_str);
        m_str = std::exchange(other.m_str, nullptr);
    }
    return *this;
}

CComBSTR::~CComBSTR()
{
    SysFreeString(m_str);
}

// Takes over ownership, so the caller must not free the text. Attaching the pointer already held
// does nothing, as freeing it first would leave it dangling.
void CComBSTR::Attach(BSTR text)
{
    if (text != m_str) {
        SysFreeString(m_str);
        m_str = text;
    }
}

void CComBSTR::Empty()
{
    SysFreeString(m_str);
    m_str = nullptr;
}

// The caller frees the result with SysFreeString. Whatever *out held before is overwritten, not
// freed.
HRESULT CComBSTR::CopyTo(BSTR* out) const
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!m_str)
        return S_OK;
    *out = SysAllocStringLen(m_str, Length());
    return *out ? S_OK : E_OUTOFMEMORY;
}

CComVariant::CComVariant(const VARIANT& other)
{
    // Needed before VariantCopy, which clears its destination: an uninitialised vt could make it
    // free a random pointer.
    VariantInit(this);
    const HRESULT hr = VariantCopy(this, &other);
    if (FAILED(hr))
        AtlThrow(hr);
}

CComVariant::CComVariant(CComVariant&& other) noexcept : VARIANT(other)
{
    // The base copy duplicated the pointer, so the source is emptied to leave one owner.
    VariantInit(&other);
}

CComVariant::CComVariant(LONG value)
{
    VariantInit(this);
    vt = VT_I4;
    lVal = value;
}

CComVariant::CComVariant(LONGLONG value)
{
    VariantInit(this);
    vt = VT_I8;
    llVal = value;
}

// VT_BOOL turns a nonzero value into VARIANT_TRUE, so 5 becomes -1. With another type the value is
// stored unchanged as VT_I2.
CComVariant::CComVariant(SHORT value, VARTYPE type)
{
    VariantInit(this);
    vt = type == VT_BOOL ? VT_BOOL : VT_I2;
    iVal = type == VT_BOOL ? (value ? VARIANT_TRUE : VARIANT_FALSE) : value;
}

CComVariant::CComVariant(double value)
{
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
}

CComVariant::CComVariant(bool value)
{
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(const QString& text)
{
    VariantInit(this);
    BSTR bstr = KrBstrFromQString(text);
    if (!bstr)
        AtlThrow(E_OUTOFMEMORY);
    vt = VT_BSTR;
    bstrVal = bstr;
}

// Adds a reference of its own and leaves the caller's alone. Null is accepted and gives
// VT_DISPATCH with a null pointer.
CComVariant::CComVariant(IDispatch* object)
{
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object)
        object->AddRef();
}

CComVariant::CComVariant(IUnknown* object)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object)
        object->AddRef();
}

CComVariant& CComVariant::operator=(const CComVariant& other)
{
    if (this != &other) {
        const HRESULT hr = VariantCopy(this, &other);
        if (FAILED(hr))
            AtlThrow(hr);
    }
    return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& other) noexcept
{
    if (this != &other) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

// Moves the value in and leaves source as VT_EMPTY, so a later VariantClear on it frees nothing.
void CComVariant::Attach(VARIANT* source)
{
    if (!source || source == this)
        return;
    VariantClear(this);
    static_cast<VARIANT&>(*this) = *source;
    VariantInit(source);
}

// dest must already be a valid VARIANT, because it is cleared first. If that fails, this object
// keeps its value.
HRESULT CComVariant::Detach(VARIANT* dest)
{
    if (!dest)
        return E_POINTER;
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    *dest = *this;
    VariantInit(this);
    return S_OK;
}

HRESULT CComVariant::Copy(const VARIANT* source)
{
    return VariantCopy(this, source);
}

// A null source converts in place, which works because VariantChangeType clears its destination
// last. With flags 0 a boolean becomes "-1" or "0" as text, and objects may supply their default
// value.
HRESULT CComVariant::ChangeType(VARTYPE vtNew, const VARIANT* source)
{
    return VariantChangeType(this, source ? source : this, 0, vtNew);
}
