/*
 * Converts COM VARIANTs to and from D-Bus values of the shape (qv): the VARTYPE beside a variant
 * that holds the plain value. KrBusFromVariant takes a value outwards through scalarOf or
 * arrayFromVariant, and KrBusToVariant takes it back through toVariant, which checks the received
 * shape against the type before it builds anything. Objects cross as paths, and the two callbacks
 * given by the caller translate between pointer and path. Arrays carry their bounds and a flat
 * list of items with the last dimension fastest, and both directions walk them with nextIndex.
 * KrRegisterBusTypes has to run before QtDBus marshals any of these structures.
 */
#include "KrComBusTypes.h"
#include "KrComVariant.h"
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <cstdint>
#include <mutex>
#include <vector>

// The stream operators come in pairs that must name the same fields in the same order, since that
// order is the wire signature. Here it is (qv), the text valueOf compares a received argument
// with; changing a field means changing kValueSignature too.
QDBusArgument& operator<<(QDBusArgument& out, const KrBusValue& value)
{
    out.beginStructure();
    // The QDBusVariant wrapper gives the "v" of the signature; without it the bare content would
    // be written and the signature would differ from value to value.
    out << value.vt << QDBusVariant(value.value);
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KrBusValue& value)
{
    QDBusVariant inner;
    in.beginStructure();
    in >> value.vt >> inner;
    in.endStructure();
    // A structure inside the variant is not decoded here: QtDBus leaves it as a QDBusArgument,
    // which is why valueOf, ArrayItems::open and plainDoubles accept a QDBusArgument as well as
    // the type itself.
    value.value = inner.variant();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const KrBusBound& bound)
{
    out.beginStructure();
    out << bound.lower << bound.count;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KrBusBound& bound)
{
    in.beginStructure();
    in >> bound.lower >> bound.count;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const KrBusArray& array)
{
    out.beginStructure();
    // Writes (a(ii)av), the text of kArraySignature: the bounds come first so that a reader can
    // judge the size before it touches an item.
    out << array.bounds << array.items;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KrBusArray& array)
{
    in.beginStructure();
    in >> array.bounds >> array.items;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const KrBusByRef& byRef)
{
    out.beginStructure();
    out << byRef.index << byRef.value;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KrBusByRef& byRef)
{
    in.beginStructure();
    in >> byRef.index >> byRef.value;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const KrBusExcepInfo& info)
{
    out.beginStructure();
    out << info.scode << info.source << info.description;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KrBusExcepInfo& info)
{
    in.beginStructure();
    in >> info.scode >> info.source >> info.description;
    in.endStructure();
    return in;
}

void KrRegisterBusTypes()
{
    static std::once_flag once;
    // Repeated calls and calls from several threads register once. The lists are registered beside
    // their element types because QtDBus finds the marshalling operators by the exact meta type.
    std::call_once(once, [] {
        qDBusRegisterMetaType<KrBusValue>();
        qDBusRegisterMetaType<KrBusBound>();
        qDBusRegisterMetaType<QList<KrBusBound>>();
        qDBusRegisterMetaType<KrBusArray>();
        qDBusRegisterMetaType<KrBusByRef>();
        qDBusRegisterMetaType<QList<KrBusByRef>>();
        qDBusRegisterMetaType<QList<KrBusValue>>();
        qDBusRegisterMetaType<KrBusExcepInfo>();
    });
}

namespace kr_com_bus_types {

// The limit is used twice: ArrayItems::open stops reading after 33 bounds, and boundsOf refuses a
// list longer than 32.
constexpr int kMaxDimensions = 32;
const QLatin1String kValueSignature("(qv)");
const QLatin1String kArraySignature("(a(ii)av)");

// A received argument of exactly the signature, or none: its content is
// never read as another shape than it has.
bool receivedOf(const QVariant& value, const QLatin1String& signature, QDBusArgument* out)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return false;
    *out = value.value<QDBusArgument>();
    // The signature is compared before extraction because the >> operators read what they expect
    // without checking. out is already assigned when this comparison fails, so callers use it only
    // after true.
    return out->currentType() == QDBusArgument::StructureType && out->currentSignature() == signature;
}

// A value read from a structure: the value itself when it was made in this
// process, else the received argument's content when its signature is the
// value's.
bool valueOf(const QVariant& variant, KrBusValue* out)
{
    // Values that never crossed the bus still hold the C++ type itself; asking for a QDBusArgument
    // alone would refuse them.
    if (variant.userType() == qMetaTypeId<KrBusValue>()) {
        *out = variant.value<KrBusValue>();
        return true;
    }
    QDBusArgument argument;
    if (!receivedOf(variant, kValueSignature, &argument))
        return false;
    argument >> *out;
    return true;
}

// The types that travel as plain values. A type added here needs its case in scalarOf and in
// scalarToVariant as well: without the first it would go out as the zero byte of VT_EMPTY, without
// the second it would be refused on the way back. VT_VARIANT is left out because it is handled
// separately as an array element or a reference.
bool isCarried(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// The plain value of a VARIANT that is no array (its type carried).
QVariant scalarOf(const VARIANT& v, const KrBusPathOfObject& pathOf)
{
    switch (v.vt) {
    case VT_I2:
        return QVariant::fromValue(short(v.iVal));
    case VT_I4:
    case VT_INT:
        return QVariant::fromValue(int(v.lVal));
    case VT_ERROR:
        return QVariant::fromValue(int(v.scode));
    case VT_R4:
        // D-Bus has no single-precision type, so the float is widened; scalarToVariant expects a
        // double for VT_R4 too and narrows it again.
        return QVariant::fromValue(double(v.fltVal));
    case VT_R8:
        return QVariant::fromValue(v.dblVal);
    case VT_BSTR:
        return QVariant::fromValue(KrQStringFromBstr(v.bstrVal));
    case VT_BOOL:
        // Sent as a short, not as a D-Bus boolean, so VARIANT_TRUE arrives as -1 and
        // scalarToVariant can expect the same shape as for VT_I2.
        return QVariant::fromValue(short(v.boolVal));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        // D-Bus forbids an empty object path, so "/" stands for a null object, for a missing
        // callback and for an object that pathOf gives no path.
        QString path = v.punkVal && pathOf ? pathOf(v.punkVal) : QString();
        return QVariant::fromValue(QDBusObjectPath(path.isEmpty() ? QStringLiteral("/") : path));
    }
    case VT_UI1:
        return QVariant::fromValue(uchar(v.bVal));
    case VT_UI2:
        return QVariant::fromValue(ushort(v.uiVal));
    case VT_UI4:
    case VT_UINT:
        return QVariant::fromValue(uint(v.ulVal));
    case VT_I8:
        return QVariant::fromValue(qlonglong(v.llVal));
    case VT_UI8:
        return QVariant::fromValue(qulonglong(v.ullVal));
    default: // VT_EMPTY, VT_NULL
        // A D-Bus variant must contain something, so these two types send a zero byte. The reader
        // checks that it is a byte and ignores its value; vt alone tells empty from null.
        return QVariant::fromValue(uchar(0));
    }
}

// The next index of a walk over the array with the last dimension fastest
// (bounds whose last index is a LONG: nothing here overflows).
bool nextIndex(std::vector<LONG>& index, const QList<KrBusBound>& bounds)
{
    // Works like an odometer: the last index that can still grow is raised, and those behind it go
    // back to their lower bounds. With bounds (0, count 2) and (1, count 3) the walk is 0,1 then
    // 0,2 then 0,3 then 1,1. After the last position it wraps to the start and returns false; the
    // callers count items instead of using that result.
    for (int d = int(index.size()) - 1; d >= 0; --d) {
        // Both sums are 64-bit because an index may be 2147483647, where adding 1 in a LONG would
        // overflow.
        if (qint64(index[size_t(d)]) + 1 < qint64(bounds[d].lower) + bounds[d].count) {
            ++index[size_t(d)];
            return true;
        }
        index[size_t(d)] = bounds[d].lower;
    }
    return false;
}

// Writes to out only at the end, so a failure half-way leaves the caller's value as it was. The
// element type is checked first, because the items of a plain array travel without a type of their
// own and the reader relies on the one in vt.
HRESULT arrayFromVariant(const VARIANT& v, const KrBusPathOfObject& pathOf, KrBusValue* out)
{
    SAFEARRAY* psa = v.parray;
    VARTYPE elementType = VT_EMPTY;
    if (!psa || FAILED(SafeArrayGetVartype(psa, &elementType)) ||
        (elementType != VT_VARIANT && !isCarried(elementType)))
        return DISP_E_BADVARTYPE;
    KrBusArray array;
    const UINT dims = SafeArrayGetDim(psa);
    qint64 total = 1;
    for (UINT d = 1; d <= dims; ++d) {
        LONG lower = 0, upper = 0;
        if (FAILED(SafeArrayGetLBound(psa, d, &lower)) || FAILED(SafeArrayGetUBound(psa, d, &upper)))
            return E_INVALIDARG;
        // An empty dimension has an upper bound one below its lower bound, such as 0 and -1, and
        // gives a count of 0. Then total is 0 and the loop fetches nothing, while the bounds are
        // still sent.
        const qint64 count = qint64(upper) - lower + 1;
        if (count < 0 || count > INT32_MAX)
            return E_INVALIDARG;
        array.bounds << KrBusBound{lower, int(count)};
        total *= count;
    }
    std::vector<LONG> index;
    for (const KrBusBound& bound : array.bounds)
        index.push_back(bound.lower);
    for (qint64 n = 0; n < total; ++n, nextIndex(index, array.bounds)) {
        // The walk is row-major; the array's index vector lists dimension 1 first.
        VARIANT item;
        VariantInit(&item);
        // With the type set before the fetch, the VariantClear after a plain item frees a fetched
        // string or releases a fetched object.
        item.vt = elementType;
        // SafeArrayGetElement fills a whole VARIANT for VT_VARIANT elements but just the raw data
        // for others. That data goes to llVal, which shares its address with the other members of
        // the union.
        HRESULT hr = SafeArrayGetElement(psa, index.data(), elementType == VT_VARIANT ? static_cast<void*>(&item)
                                                                                      : static_cast<void*>(&item.llVal));
        if (FAILED(hr))
            return hr;
        if (elementType == VT_VARIANT) {
            KrBusValue inner;
            hr = KrBusFromVariant(item, pathOf, &inner);
            VariantClear(&item);
            if (FAILED(hr))
                return hr;
            // Elements of a VARIANT array may differ in type, so an item is a nested (qv). The
            // items of a plain array are sent bare, as vt already names their type.
            array.items << QDBusVariant(QVariant::fromValue(inner));
        } else {
            array.items << QDBusVariant(scalarOf(item, pathOf));
            VariantClear(&item);
        }
    }
    // The VT_ARRAY bit stays in vt; it is what sends the value to arrayToVariant on the way back.
    out->vt = v.vt;
    out->value = QVariant::fromValue(array);
    return S_OK;
}

// The VARIANT of a plain value of the type, or the HRESULT why not.
HRESULT scalarToVariant(VARTYPE type, const QVariant& value, const KrBusObjectOfPath& objectOf, VARIANT* out)
{
    // The received type must match exactly and nothing is converted: a 64-bit integer sent for
    // VT_I4 gives DISP_E_TYPEMISMATCH even when the number would fit.
    const auto expect = [&](int metaType) { return value.userType() == metaType; };
    VARIANT v;
    VariantInit(&v);
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
        if (!expect(QMetaType::UChar))
            return DISP_E_TYPEMISMATCH;
        break;
    case VT_I2:
    case VT_BOOL:
        if (!expect(QMetaType::Short))
            return DISP_E_TYPEMISMATCH;
        // iVal and boolVal occupy the same storage, so one assignment serves both types. The same
        // holds for lVal with VT_INT and VT_ERROR, and for ulVal with VT_UINT below.
        v.iVal = value.value<short>();
        break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        if (!expect(QMetaType::Int))
            return DISP_E_TYPEMISMATCH;
        v.lVal = value.toInt();
        break;
    case VT_R4:
        if (!expect(QMetaType::Double))
            return DISP_E_TYPEMISMATCH;
        v.fltVal = float(value.toDouble());
        break;
    case VT_R8:
        if (!expect(QMetaType::Double))
            return DISP_E_TYPEMISMATCH;
        v.dblVal = value.toDouble();
        break;
    case VT_BSTR:
        if (!expect(QMetaType::QString))
            return DISP_E_TYPEMISMATCH;
        // The new string belongs to the VARIANT; whoever receives the result frees it with
        // VariantClear.
        v.bstrVal = KrBstrFromQString(value.toString());
        if (!v.bstrVal)
            return E_OUTOFMEMORY;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        if (value.userType() != qMetaTypeId<QDBusObjectPath>())
            return DISP_E_TYPEMISMATCH;
        const QString path = value.value<QDBusObjectPath>().path();
        // The root path is scalarOf's sign for a null object, so objectOf is not asked about it.
        // Any other path must resolve, else the call fails with E_INVALIDARG.
        if (path != QLatin1String("/")) {
            IUnknown* object = objectOf ? objectOf(path) : nullptr;
            if (!object)
                return E_INVALIDARG;
            if (type == VT_DISPATCH) {
                // objectOf hands over one reference. For VT_DISPATCH, QueryInterface adds the one
                // the result keeps and the first is released, also on failure; for VT_UNKNOWN the
                // first is passed on. Either way the result owns exactly one.
                const HRESULT hr = object->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&v.pdispVal));
                object->Release();
                if (FAILED(hr))
                    return DISP_E_TYPEMISMATCH;
            } else {
                v.punkVal = object;
            }
        }
        break;
    }
    case VT_UI1:
        if (!expect(QMetaType::UChar))
            return DISP_E_TYPEMISMATCH;
        v.bVal = value.value<uchar>();
        break;
    case VT_UI2:
        if (!expect(QMetaType::UShort))
            return DISP_E_TYPEMISMATCH;
        v.uiVal = value.value<ushort>();
        break;
    case VT_UI4:
    case VT_UINT:
        if (!expect(QMetaType::UInt))
            return DISP_E_TYPEMISMATCH;
        v.ulVal = value.toUInt();
        break;
    case VT_I8:
        if (!expect(QMetaType::LongLong))
            return DISP_E_TYPEMISMATCH;
        v.llVal = value.toLongLong();
        break;
    case VT_UI8:
        if (!expect(QMetaType::ULongLong))
            return DISP_E_TYPEMISMATCH;
        v.ullVal = value.toULongLong();
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // The type is set and out written only after the value has been accepted, so the error returns
    // above leave the caller's VARIANT untouched.
    v.vt = type;
    *out = v;
    return S_OK;
}

// The safe-array bounds of a bus array and its number of items: every
// dimension's last index a LONG, at most kKrBusMaxArrayItems items (else
// E_BOUNDS).
HRESULT boundsOf(const QList<KrBusBound>& given, std::vector<SAFEARRAYBOUND>& bounds, qint64& total)
{
    if (given.isEmpty() || given.size() > kMaxDimensions)
        return E_INVALIDARG;
    total = 1;
    for (const KrBusBound& bound : given) {
        // Computed in 64 bits so that the range test itself cannot overflow: lower 2147483647 with
        // count 1 passes, with count 2 the last index would be 2147483648 and is refused. This is
        // the guarantee nextIndex and the LONG indices rely on.
        const qint64 last = qint64(bound.lower) + bound.count - 1;
        if (bound.count < 0 || last < INT32_MIN || last > INT32_MAX)
            return E_INVALIDARG;
        total *= bound.count;
        // Tested after each dimension, not once at the end: the product then stays small enough
        // for the next 64-bit multiplication.
        if (total > kKrBusMaxArrayItems)
            return E_BOUNDS;
        bounds.push_back(SAFEARRAYBOUND{ULONG(bound.count), bound.lower});
    }
    return S_OK;
}

// Declared early because arrays of VARIANTs and toVariant call each other. depth counts the levels
// entered so far and is what bounds that recursion.
HRESULT toVariant(const KrBusValue& value, const KrBusObjectOfPath& objectOf, VARIANT* out, int depth);

// The items of an array as they come: the list of an array made in this
// process, or the received argument read one item at a time (so that a
// too large array is refused before its items are read).
class ArrayItems
{
public:
    ArrayItems() = default;
    // Not copyable, because the destructor ends the array and structure that open began, and a
    // copy would end them a second time.
    ArrayItems(const ArrayItems&) = delete;
    ArrayItems& operator=(const ArrayItems&) = delete;
    // The bounds, and the items positioned at their first one; false for
    // a value of another shape.
    bool open(const QVariant& value, QList<KrBusBound>& bounds)
    {
        if (value.userType() == qMetaTypeId<KrBusArray>()) {
            m_local = value.value<KrBusArray>();
            m_isLocal = true;
            bounds = m_local.bounds;
            return true;
        }
        if (!receivedOf(value, kArraySignature, &m_received))
            return false;
        // At most one dimension more than an array may have is read.
        const QDBusArgument& in = m_received;
        in.beginStructure();
        in.beginArray();
        // Stops at 33 bounds, one more than allowed, which is enough for boundsOf to see the
        // excess and refuse the array.
        while (!in.atEnd() && bounds.size() <= kMaxDimensions) {
            KrBusBound bound;
            in >> bound;
            bounds << bound;
        }
        in.endArray();
        in.beginArray();
        // Set once the structure and the item array are begun, so the destructor ends nothing for
        // a local array or a value of another shape.
        m_opened = true;
        return true;
    }
    // What was begun is ended (whatever was read): the argument's readers
    // of the structure and its items go.
    ~ArrayItems()
    {
        if (!m_opened)
            return;
        const QDBusArgument& in = m_received;
        in.endArray();
        in.endStructure();
    }
    // The next item; false when there is none.
    bool next(QVariant& item)
    {
        if (m_isLocal) {
            if (m_next >= m_local.items.size())
                return false;
            item = m_local.items.at(m_next++).variant();
            return true;
        }
        const QDBusArgument& in = m_received;
        if (in.atEnd())
            return false;
        QDBusVariant read;
        in >> read;
        item = read.variant();
        return true;
    }
    // Asked after the last expected item to find out whether more were sent than the bounds hold.
    bool atEnd() const { return m_isLocal ? m_next >= m_local.items.size() : m_received.atEnd(); }

private:
    bool m_isLocal = false;
    bool m_opened = false;
    KrBusArray m_local;
    int m_next = 0;
    QDBusArgument m_received;
};

// A plain array of doubles (the D-Bus type ad) read into numbers: S_FALSE
// when the value is none, E_BOUNDS for more than kKrBusMaxArrayItems items
// (refused before the rest is read).
HRESULT plainDoubles(const QVariant& value, std::vector<double>& numbers)
{
    if (value.userType() == qMetaTypeId<QList<double>>()) {
        const QList<double> list = value.value<QList<double>>();
        if (list.size() > kKrBusMaxArrayItems)
            return E_BOUNDS;
        numbers.assign(list.begin(), list.end());
        return S_OK;
    }
    // S_FALSE means "not this shape" and is no failure: arrayToVariant then tries the form with
    // bounds. It needs its own test there, since SUCCEEDED is true for it.
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return S_FALSE;
    const QDBusArgument in = value.value<QDBusArgument>();
    if (in.currentType() != QDBusArgument::ArrayType || in.currentSignature() != QLatin1String("ad"))
        return S_FALSE;
    HRESULT hr = S_OK;
    in.beginArray();
    while (!in.atEnd()) {
        // Tested before the next number is read, so an endless list costs no more memory than the
        // permitted items.
        if (qint64(numbers.size()) >= kKrBusMaxArrayItems) {
            hr = E_BOUNDS;
            break;
        }
        double number = 0;
        in >> number;
        numbers.push_back(number);
    }
    if (SUCCEEDED(hr))
        in.endArray();
    return hr;
}

HRESULT arrayToVariant(VARTYPE type, const QVariant& value, const KrBusObjectOfPath& objectOf, VARIANT* out,
                       int depth)
{
    // Drops the VT_ARRAY flag: VT_ARRAY | VT_R8 is 0x2005 and leaves 5, VT_R8.
    const VARTYPE elementType = type & VT_TYPEMASK;
    if (elementType != VT_VARIANT && !isCarried(elementType))
        return DISP_E_BADVARTYPE;
    // An array of doubles may come as the plain D-Bus array of its numbers
    // too (a point, a list of coordinates): one dimension from 0.
    if (elementType == VT_R8) {
        std::vector<double> numbers;
        const HRESULT plain = plainDoubles(value, numbers);
        if (plain != S_FALSE) {
            if (FAILED(plain))
                return plain;
            // Three numbers give the indices 0 to 2, and an empty list gives an array without
            // elements.
            SAFEARRAY* psa = SafeArrayCreateVector(VT_R8, 0, ULONG(numbers.size()));
            if (!psa)
                return E_OUTOFMEMORY;
            for (size_t i = 0; i < numbers.size(); ++i) {
                const LONG index = LONG(i);
                const HRESULT put = SafeArrayPutElement(psa, &index, &numbers[i]);
                if (FAILED(put)) {
                    SafeArrayDestroy(psa);
                    return put;
                }
            }
            VariantInit(out);
            out->vt = type;
            out->parray = psa;
            return S_OK;
        }
    }
    ArrayItems items;
    QList<KrBusBound> given;
    if (!items.open(value, given))
        return DISP_E_TYPEMISMATCH;
    std::vector<SAFEARRAYBOUND> bounds;
    qint64 total = 0;
    // The bounds are judged before SafeArrayCreate and before the first item is read, so the sizes
    // a caller claims cannot force a large allocation.
    HRESULT hr = boundsOf(given, bounds, total);
    if (FAILED(hr))
        return hr;
    SAFEARRAY* psa = SafeArrayCreate(elementType, UINT(bounds.size()), bounds.data());
    if (!psa)
        return E_OUTOFMEMORY;
    std::vector<LONG> index;
    for (const KrBusBound& bound : given)
        index.push_back(bound.lower);
    // The loop runs on the item count, not on nextIndex, because an array with an empty dimension
    // must not store even its first position.
    for (qint64 n = 0; n < total && SUCCEEDED(hr); ++n, nextIndex(index, given)) {
        QVariant itemValue;
        if (!items.next(itemValue)) {
            hr = E_INVALIDARG; // fewer items than the bounds hold
            break;
        }
        VARIANT item;
        VariantInit(&item);
        if (elementType == VT_VARIANT) {
            KrBusValue inner;
            hr = valueOf(itemValue, &inner) ? toVariant(inner, objectOf, &item, depth + 1) : DISP_E_TYPEMISMATCH;
            if (SUCCEEDED(hr))
                hr = SafeArrayPutElement(psa, index.data(), &item);
        } else {
            hr = scalarToVariant(elementType, itemValue, objectOf, &item);
            if (SUCCEEDED(hr)) {
                // SafeArrayPutElement takes a BSTR or an interface pointer itself, but the address
                // of the data for other types. Passing &item.llVal for a string would make it
                // treat the address of the pointer as the text.
                const void* element = &item.llVal;
                if (elementType == VT_BSTR)
                    element = item.bstrVal;
                else if (elementType == VT_DISPATCH || elementType == VT_UNKNOWN)
                    element = item.punkVal;
                hr = SafeArrayPutElement(psa, index.data(), element);
            }
        }
        // The array holds its own copy or reference after the put, so the temporary is cleared on
        // success and on failure. This works on failure because toVariant initialises item before
        // anything else.
        VariantClear(&item);
    }
    if (SUCCEEDED(hr) && !items.atEnd())
        hr = E_INVALIDARG; // more items than the bounds hold
    if (FAILED(hr)) {
        // Also frees the strings and releases the objects stored before the failure.
        SafeArrayDestroy(psa);
        return hr;
    }
    VariantInit(out);
    out->vt = type;
    out->parray = psa;
    return S_OK;
}

// Chooses the reader by the type sent. out is initialised first, so the caller may clear it
// whatever is returned.
HRESULT toVariant(const KrBusValue& value, const KrBusObjectOfPath& objectOf, VARIANT* out, int depth)
{
    VariantInit(out);
    // The outermost value has depth 0, and a VARIANT inside an array or behind a reference adds
    // one. Without this limit a deeply nested message could exhaust the stack.
    if (depth > kKrBusMaxNesting)
        return DISP_E_TYPEMISMATCH;
    // A by-reference value is sent as the value itself, so the flag is dropped and the result is a
    // by-value VARIANT: VT_BYREF | VT_I4 (0x4003) becomes VT_I4 (3). The original vt is still
    // needed for the VT_VARIANT test below.
    const VARTYPE type = value.vt & ~VT_BYREF;
    if (type & VT_ARRAY)
        return arrayToVariant(type, value.value, objectOf, out, depth);
    if (type == VT_VARIANT) {
        // Only by reference: the referenced VARIANT.
        if (!(value.vt & VT_BYREF))
            return DISP_E_BADVARTYPE;
        KrBusValue inner;
        if (!valueOf(value.value, &inner))
            return DISP_E_TYPEMISMATCH;
        return toVariant(inner, objectOf, out, depth + 1);
    }
    return scalarToVariant(type, value.value, objectOf, out);
}
} // namespace kr_com_bus_types

// The outward conversion, also called back by arrayFromVariant for VARIANT elements. The order of
// the tests matters: references are resolved first, then arrays, and what is left must be a
// carried plain type. out changes only on success.
HRESULT KrBusFromVariant(const VARIANT& variant, const KrBusPathOfObject& pathOf, KrBusValue* out)
{
    using namespace kr_com_bus_types;
    if (!out)
        return E_POINTER;
    if (variant.vt & VT_BYREF) {
        VARIANT copy;
        VariantInit(&copy);
        // VariantCopyInd replaces the reference by a copy of what it points to, so the inner call
        // meets a plain value or an array. The copy keeps an object alive while pathOf looks it
        // up, and is cleared on failure too.
        HRESULT hr = VariantCopyInd(&copy, &variant);
        if (SUCCEEDED(hr))
            hr = KrBusFromVariant(copy, pathOf, out);
        VariantClear(&copy);
        return hr;
    }
    if (variant.vt & VT_ARRAY)
        return arrayFromVariant(variant, pathOf, out);
    if (!isCarried(variant.vt))
        return DISP_E_BADVARTYPE;
    out->vt = variant.vt;
    out->value = scalarOf(variant, pathOf);
    return S_OK;
}

// The inward conversion, starting at nesting depth 0. On success the caller owns the strings,
// arrays and references in out and releases them with VariantClear; on failure out is left empty.
HRESULT KrBusToVariant(const KrBusValue& value, const KrBusObjectOfPath& objectOf, VARIANT* out)
{
    if (!out)
        return E_POINTER;
    return kr_com_bus_types::toVariant(value, objectOf, out, 0);
}
