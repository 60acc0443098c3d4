/*
 * Turns client VARIANTs into points and drawing data back into VARIANTs, builds coordinate-system
 * matrices and takes prompts apart. The point readers fetch elements through readDouble and hand
 * refusals to refusedPoint, which attaches a text to the HRESULT. VariantToPoint3d is the lenient
 * reader (text, references, empty values); the others accept nothing but a plain array of doubles.
 * The conversions answer with HRESULTs, while the functions that take a database can throw
 * OdError. GetCoordinateSystemMatrix builds on GetActiveViewport, which goes through
 * GetActivePaperLayout unless the model layout is active.
 */
#include "KrAutomationConversions.h"
#include "KrComAtl.h"
#include "KrComError.h"
#include "KrComVariant.h"
#include "KrDrawingQueries.h"
#include "KrKeywordArray.h"
#include "KrString.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHeaderSetters.h"
#include "OdError.h"
#include "OdOxAutomation.h"
#include "OdRxProtocolExtension.h"
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {
constexpr VARTYPE kDoubleArray = VT_ARRAY | VT_R8;

// One element of a one-dimensional array, read only from an array that
// really holds doubles (whatever the VARIANT around it claims).
HRESULT readDouble(SAFEARRAY* array, LONG index, double& value)
{
    // The element type must be checked first: SafeArrayGetElement copies an element of the array's
    // own size, so an array of VARIANTs would write past the eight bytes of a double.
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_R8)
        return DISP_E_BADVARTYPE;
    double read = 0.0;
    const HRESULT hr = SafeArrayGetElement(array, &index, &read);
    if (SUCCEEDED(hr))
        value = read;
    return hr;
}

// The leading number of the text, read as the C library reads it in the
// "C" locale (whatever locale the process runs in).
double leadingNumber(const QString& text)
{
    // Made once, at the first call, and kept for the life of the process. Parsing stops at the
    // first character that fits no number, so "2.5mm" gives 2.5 and a lone "-" gives 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    return cLocale ? strtod_l(bytes.constData(), nullptr, cLocale) : std::strtod(bytes.constData(), nullptr);
}

// The comma-separated parts of a text, one at a time, each trimmed of
// blanks; a part that does not begin like a number is empty.
class NumberParts
{
public:
    explicit NumberParts(const QString& text) : m_rest(text), m_done(false) {}
    QString next()
    {
        if (m_done)
            return QString();
        const int comma = m_rest.indexOf(QLatin1Char(','));
        QString part = comma < 0 ? m_rest : m_rest.left(comma);
        m_done = comma < 0;
        m_rest = comma < 0 ? QString() : m_rest.mid(comma + 1);
        int first = 0;
        int last = part.size();
        while (first < last && (part[first] == QLatin1Char(' ') || part[first] == QLatin1Char('\t')))
            ++first;
        while (last > first && (part[last - 1] == QLatin1Char(' ') || part[last - 1] == QLatin1Char('\t')))
            --last;
        part = part.mid(first, last - first);
        if (!part.isEmpty() && !QStringLiteral("+-.0123456789").contains(part[0]))
            part.clear();
        return part;
    }

private:
    QString m_rest;
    bool m_done;
};

// The first empty part ends the reading, and coordinates not reached keep what the caller put
// there: "1.5,,7" sets x alone. An empty x is refused before anything is written.
HRESULT textToPoint(const QString& text, OdGePoint3d& point)
{
    NumberParts parts(text);
    const QString x = parts.next();
    if (x.isEmpty())
        return E_INVALIDARG;
    point.x = leadingNumber(x);
    const QString y = parts.next();
    if (!y.isEmpty()) {
        point.y = leadingNumber(y);
        const QString z = parts.next();
        if (!z.isEmpty())
            point.z = leadingNumber(z);
    }
    return S_OK;
}

// The exact comparison turns down arrays by reference, which variantToPoint3d takes. Null stands
// for a wrong type as well as a missing array, so callers need a single test.
SAFEARRAY* exactDoubleArray(const VARIANT& variant)
{
    return variant.vt == kDoubleArray ? variant.parray : nullptr;
}

// A refused point says why (the caller's client reads it with the failure).
const char* const kPointShape = "A point is an array of three numbers (VT_ARRAY | VT_R8, lower bound 0)";

HRESULT refusedPoint(HRESULT hr, const char* shape = kPointShape)
{
    return FAILED(hr) ? KrComReportError(hr, QString::fromLatin1(shape)) : hr;
}

HRESULT putDoubles(const double* values, ULONG count, VARIANT& variant)
{
    variant.vt = kDoubleArray;
    variant.parray = SafeArrayCreateVector(VT_R8, 0, count);
    if (!variant.parray)
        return E_FAIL;
    for (ULONG i = 0; i < count; ++i) {
        const LONG index = LONG(i);
        const HRESULT hr = SafeArrayPutElement(variant.parray, &index, &values[i]);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
} // namespace

namespace {
// Calls itself for a VARIANT by reference, so zeroing the point and reporting a refusal are left
// to VariantToPoint3d, which does each once. Coordinates that are not read here depend on that
// zeroing.
HRESULT variantToPoint3d(const VARIANT& variant, OdGePoint3d& point)
{
    const VARTYPE type = variant.vt;
    if (type == VT_BSTR)
        return textToPoint(KrQStringFromBstr(variant.bstrVal), point);
    // A mask and not an equality, so that VT_BYREF may be set as well. Element types that include
    // the bits of VT_R8 (5) pass too, such as VT_DATE (7); readDouble then looks at the array's
    // real type.
    if ((type & kDoubleArray) == kDoubleArray) {
        SAFEARRAY* array = (type & VT_BYREF) ? (variant.pparray ? *variant.pparray : nullptr) : variant.parray;
        if (!array || SafeArrayGetDim(array) != 1)
            return E_INVALIDARG;
        // A failed read leaves its 0, so an array of two numbers (3, 4) gives (3, 4, 0) with S_OK.
        readDouble(array, 0, point.x);
        readDouble(array, 1, point.y);
        readDouble(array, 2, point.z);
        return S_OK;
    }
    if (type == VT_EMPTY || (type == VT_BOOL && variant.boolVal == VARIANT_FALSE))
        return S_OK;
    if (type == (VT_BYREF | VT_VARIANT))
        return variant.pvarVal ? variantToPoint3d(*variant.pvarVal, point) : E_INVALIDARG;
    return E_INVALIDARG;
}
} // namespace

HRESULT VariantToPoint3d(const VARIANT& variant, OdGePoint3d& point)
{
    point = OdGePoint3d(0.0, 0.0, 0.0);
    return refusedPoint(variantToPoint3d(variant, point),
                        "A point is an array of two or three numbers (VT_ARRAY | VT_R8) or a text of numbers "
                        "separated by commas");
}

// Unlike VariantToPoint3d it does not zero the point and needs all three elements. Indices are
// absolute: an array with bounds 1 to 3 fails at index 0. Elements beyond the third are ignored.
HRESULT SafeArrayToPoint3d(const VARIANT& variant, OdGePoint3d& point)
{
    SAFEARRAY* array = exactDoubleArray(variant);
    if (!array)
        return refusedPoint(E_INVALIDARG);
    double* coordinates[] = {&point.x, &point.y, &point.z};
    for (LONG i = 0; i < 3; ++i) {
        const HRESULT hr = readDouble(array, i, *coordinates[i]);
        if (FAILED(hr))
            return refusedPoint(hr);
    }
    return S_OK;
}

HRESULT SafeArrayToPoint2d(const VARIANT& variant, OdGePoint2d& point)
{
    const char* const shape = "A point is an array of two numbers (VT_ARRAY | VT_R8, lower bound 0)";
    SAFEARRAY* array = exactDoubleArray(variant);
    if (!array)
        return refusedPoint(E_INVALIDARG, shape);
    const HRESULT hr = readDouble(array, 0, point.x);
    return refusedPoint(FAILED(hr) ? hr : readDouble(array, 1, point.y), shape);
}

HRESULT VariantToPoint3dArray(const VARIANT& variant, OdGePoint3dArray& points)
{
    const char* const shape = "A list of points is an array of numbers (VT_ARRAY | VT_R8), three for each point";
    SAFEARRAY* array = exactDoubleArray(variant);
    if (!array)
        return refusedPoint(E_INVALIDARG, shape);
    // Emptied only after the type check: a variant refused there leaves the caller's list as it
    // was.
    points.clear();
    LONG lower = 0;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &upper);
    if (FAILED(hr))
        return hr;
    // In 64 bits: the bounds of any array give the count without overflow,
    // and every index read lies between them.
    const qint64 count = (qint64(upper) - lower + 1) / 3;
    // The division rounds down: bounds 0 to 6 give 7 / 3 = 2 points and element 6 is left out.
    // With a lower bound of 1, point k = 1 starts at element 1 + 3 = 4.
    for (qint64 k = 0; k < count; ++k) {
        OdGePoint3d point;
        double* coordinates[] = {&point.x, &point.y, &point.z};
        for (qint64 i = 0; i < 3; ++i) {
            hr = readDouble(array, LONG(lower + 3 * k + i), *coordinates[i]);
            if (FAILED(hr))
                return refusedPoint(hr, shape);
        }
        points.push_back(point);
    }
    return S_OK;
}

HRESULT Point2dToVariant(const OdGePoint2d& point, VARIANT& variant)
{
    const double values[] = {point.x, point.y};
    return putDoubles(values, 2, variant);
}

HRESULT Point3dToVariant(const OdGePoint3d& point, VARIANT& variant)
{
    const double values[] = {point.x, point.y, point.z};
    return putDoubles(values, 3, variant);
}

// The array goes into the variant only once it is filled, so a failure leaves the variant
// VT_EMPTY.
HRESULT MatrixToVariant(const OdGeMatrix3d& matrix, VARIANT& variant)
{
    VariantInit(&variant);
    const SAFEARRAYBOUND bounds[] = {{4, 0}, {4, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_R8, 2, bounds);
    if (!array)
        return E_OUTOFMEMORY;
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(array, &data);
    if (SUCCEEDED(hr)) {
        // Dimension 1 (the row) varies fastest in the data.
        auto* values = static_cast<double*>(data);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                values[i + 4 * j] = matrix(i, j);
        hr = SafeArrayUnaccessData(array);
    }
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    variant.vt = kDoubleArray;
    variant.parray = array;
    return S_OK;
}

HRESULT ObjectIdsToVariant(const OdArray<OdDbObjectId>& ids, VARIANT& variant, IDispatch* parent)
{
    if (ids.empty()) {
        variant.vt = VT_EMPTY;
        return S_OK;
    }
    variant.vt = VT_ARRAY | VT_VARIANT;
    variant.parray = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(ids.size()));
    if (!variant.parray)
        return E_OUTOFMEMORY;
    void* data = nullptr;
    const HRESULT hr = SafeArrayAccessData(variant.parray, &data);
    if (FAILED(hr))
        return hr;
    auto* elements = static_cast<VARIANT*>(data);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CComPtr<IUnknown> object;
        // Attach takes over the reference that the call returns, and CComPtr releases it at the
        // end of the round. The element keeps the separate reference from QueryInterface, released
        // when the array is destroyed.
        object.Attach(OdOxGetIUnknownOfObject(ids[i], parent));
        IDispatch* dispatch = nullptr;
        if (object)
            object->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&dispatch));
        // Written even when dispatch is null, so element i belongs to ids[i] and no id is skipped.
        elements[i].vt = VT_DISPATCH;
        elements[i].pdispVal = dispatch;
    }
    return SafeArrayUnaccessData(variant.parray);
}

OdSmartPtr<OdDbLayout> GetActivePaperLayout(OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNullPtr);
    const OdSmartPtr<OdDbBlockTableRecord> block(database->getPaperSpaceId().openObject(OdDb::kForRead));
    return OdSmartPtr<OdDbLayout>(block->getLayoutId().openObject(OdDb::kForRead));
}

// The two branches open objects of different classes, hence the general pointer type;
// GetCoordinateSystemMatrix reaches the view of either through OdAbstractViewPE.
OdDbObjectPtr GetActiveViewport(OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNullPtr);
    if (KrIsModelLayoutActive(database))
        return KrGetActiveViewportId(database).openObject(OdDb::kForWrite);
    return GetActivePaperLayout(database)->activeViewportId().openObject(OdDb::kForWrite);
}

OdGeMatrix3d GetCoordinateSystemMatrix(int kind, const VARIANT& normal, OdDbDatabase* database)
{
    switch (kind) {
    case 0:
        return OdGeMatrix3d();
    case 1: {
        const OdGeVector3d x = odDbGetUCSXDIR(database);
        const OdGeVector3d y = odDbGetUCSYDIR(database);
        return OdGeMatrix3d().setCoordSystem(odDbGetUCSORG(database), x, y, x.crossProduct(y));
    }
    case 2: {
        const OdDbObjectPtr viewport = GetActiveViewport(database);
        const OdAbstractViewPE* view = OdAbstractViewPE::find(viewport.get());
        if (!view)
            throw OdError_NotThatKindOfClass(viewport->isA(), OdAbstractViewPE::desc());
        const OdGePoint2d offset = view->viewOffset(viewport.get());
        return OdGeMatrix3d::translation(OdGeVector3d(-offset.x, -offset.y, 0.0)) * view->eyeToWorld(viewport.get());
    }
    case 3: {
        const OdSmartPtr<OdDbViewport> viewport(GetActiveViewport(database));
        if (viewport->number() == 1)
            return OdGeMatrix3d();
        const OdAbstractViewPE* view = OdAbstractViewPE::find(viewport.get());
        if (!view)
            throw OdError_NotThatKindOfClass(viewport->isA(), OdAbstractViewPE::desc());
        const OdGePoint3d center = viewport->centerPoint();
        // Read from right to left: the viewport's centre moves to the origin, paper units are
        // scaled to view units, then the view goes to world. With a view height of 100 and a
        // height of 10 the factor is 10, so a point 2 units from the centre on paper lies 20 from
        // it in the view.
        return view->eyeToWorld(viewport.get()) * OdGeMatrix3d::scaling(viewport->viewHeight() / viewport->height()) *
               OdGeMatrix3d::translation(OdGeVector3d(-center.x, -center.y, -center.z));
    }
    case 4: {
        // An omitted argument (VT_EMPTY or VT_ERROR) skips the conversion, so no error is reported
        // for it. A failed conversion may have written some coordinates (an array of two numbers
        // sets x and y before index 2 fails); the reset keeps a half-read normal out of the
        // matrix.
        OdGePoint3d axis(0.0, 0.0, 0.0);
        if (normal.vt != VT_EMPTY && normal.vt != VT_ERROR && FAILED(SafeArrayToPoint3d(normal, axis)))
            axis = OdGePoint3d(0.0, 0.0, 0.0);
        return OdGeMatrix3d().setToPlaneToWorld(axis.asVector());
    }
    default:
        throw OdError(eInvalidInput);
    }
}

void ParsePromptText(const CKrString& prompt, CKrString& defaultText, CKrString& message, CKrKeywordArray* keywords)
{
    QString text = prompt;
    // These are typed backslashes and letters, not control characters. The longer sequence goes
    // first, since removing "\n" alone would leave the "\r" behind.
    text.remove(QStringLiteral("\\r\\n"));
    text.remove(QStringLiteral("\\n"));
    text = text.trimmed();
    defaultText.clear();

    // A position counts only after the first character.
    auto find = [&text](QChar c, int from) {
        // indexOf counts a negative start from the end of the text, so without this test a missing
        // "<" would make the search for ">" look at the last character.
        if (from < 0)
            return -1;
        const int at = text.indexOf(c, from);
        return at > 0 ? at : -1;
    };
    const int less = find(QLatin1Char('<'), 0);
    const int greater = find(QLatin1Char('>'), less);
    int open = find(QLatin1Char('('), 0);
    int close = find(QLatin1Char(')'), open);

    if (open > 0 && close > 0) {
        if (less > 0 && open < less) {
            if (greater > 0 && greater < close) {
                // In "Side (Left/<Right>)" less is 11 and greater 17, so the default is mid(12,
                // 5), "Right". The ">" is removed before the "<", whose position therefore still
                // holds.
                defaultText = text.mid(less + 1, greater - less - 1);
                text.remove(greater, 1);
            }
            text.remove(less, 1);
            // The deletions moved the list: find it again.
            open = find(QLatin1Char('('), 0);
            close = find(QLatin1Char(')'), open);
        }
        // In the same example the list now runs from 5 to 16 and gives "Left" and "Right". Its
        // removal leaves "Side " with the blank, since the trimming came earlier.
        if (keywords && open > 0 && close > 0) {
            const QStringList words = text.mid(open + 1, close - open - 1).split(QLatin1Char('/'));
            for (const QString& word : words)
                keywords->push_back(CKrString(word), CKrString(word + QLatin1Char(',') + word));
            text.remove(open, close - open + 1);
        }
    } else if (less > 0 && greater > 0) {
        // For "Width <2.5>:" less is 6 and greater 10: mid(7, 3) gives "2.5", and removing 5
        // characters leaves "Width :".
        defaultText = text.mid(less + 1, greater - less - 1);
        text.remove(less, greater - less + 1);
    }
    message = text;
}
