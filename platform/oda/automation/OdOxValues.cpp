// What the library's objects share: values as clients pass them, undo
// steps and the records of tables.
#include "OdOxObjects.h"
#include "OdDbDatabase.h"
#include "OdDbPolylines.h"
#include "OdDbSymbolTables.h"
#include <cmath>

HRESULT odOxFailure(const QString& why)
{
    return KrComReportError(E_FAIL, why, IID_NULL, QStringLiteral("ZOLT_DB_X"));
}

OdOxUndoStep::OdOxUndoStep(OdDbDatabase* database)
{
    // When either test holds, m_database stays null, and that is how the destructor knows there is
    // no block of its own to end.
    if (!database || database->isUndoing())
        return;
    // A plain pointer without a reference: the database has to outlive the step, because the
    // destructor calls through it.
    m_database = database;
    m_database->startUndoBlock();
}

OdOxUndoStep::~OdOxUndoStep()
{
    if (m_database)
        m_database->endUndoBlock();
}

OdDbObjectId odOxRecordNamed(const OdDbObjectId& table, const QString& name)
{
    const OdDbObjectPtr object = KrOpenForReadOrNull(table);
    // The cast passes null on and turns an object of another kind into null, so both give the
    // caller a null id.
    auto* symbols = dynamic_cast<OdDbSymbolTable*>(object.get());
    return symbols ? symbols->getAt(OdString(name)) : OdDbObjectId();
}

namespace {
// The numbers of a one-dimensional array of numbers; false for anything
// else.
bool numbersOf(const VARIANT& value, std::vector<double>* numbers)
{
    CComVariant plain;
    // VariantCopyInd follows VT_BYREF and copies the array, so plain owns what it holds and frees
    // it on every return.
    if (FAILED(VariantCopyInd(&plain, &value)) || !(plain.vt & VT_ARRAY) || !plain.parray ||
        SafeArrayGetDim(plain.parray) != 1)
        return false;
    const VARTYPE element = VARTYPE(plain.vt & ~VT_ARRAY);
    if (element != VT_R8 && element != VT_VARIANT)
        return false;
    // An empty array has its upper bound one below the lower: the loop is skipped, the result is
    // true, and the callers refuse it by size.
    LONG low = 0, high = -1;
    if (FAILED(SafeArrayGetLBound(plain.parray, 1, &low)) || FAILED(SafeArrayGetUBound(plain.parray, 1, &high)))
        return false;
    numbers->clear();
    // The counter is 64 bits wide, so an upper bound of 2147483647 still ends the loop where a
    // LONG would overflow.
    for (qint64 at = low; at <= high; ++at) {
        const LONG i = LONG(at);
        double number = 0.0;
        if (element == VT_R8) {
            if (FAILED(SafeArrayGetElement(plain.parray, &i, &number)))
                return false;
        } else {
            CComVariant item;
            // Texts are refused before the conversion, since VariantChangeType would read "1" as
            // 1.0.
            if (FAILED(SafeArrayGetElement(plain.parray, &i, &item)) || item.vt == VT_BSTR ||
                FAILED(VariantChangeType(&item, &item, 0, VT_R8)))
                return false;
            number = item.dblVal;
        }
        // NaN and infinity stop here, so no caller builds geometry from them.
        if (!std::isfinite(number))
            return false;
        numbers->push_back(number);
    }
    return true;
}
} // namespace

HRESULT odOxPointFromVariant(const VARIANT& value, OdGePoint3d* point)
{
    std::vector<double> numbers;
    if (!numbersOf(value, &numbers) || numbers.size() != 3)
        return odOxInvalidArgument(QStringLiteral("A point is an array of three numbers"));
    *point = OdGePoint3d(numbers[0], numbers[1], numbers[2]);
    return S_OK;
}

HRESULT odOxVerticesFromVariant(const VARIANT& value, std::vector<OdGePoint2d>* vertices)
{
    std::vector<double> numbers;
    // Two vertices need four numbers, and an odd count leaves an x without its y: {0, 0, 5} fails
    // on both grounds.
    if (!numbersOf(value, &numbers) || numbers.size() < 4 || numbers.size() % 2 != 0)
        return odOxInvalidArgument(
            QStringLiteral("The vertices are an array of numbers, x and y of each of at least two in turn"));
    vertices->clear();
    for (size_t i = 0; i < numbers.size(); i += 2)
        vertices->emplace_back(numbers[i], numbers[i + 1]);
    return S_OK;
}

HRESULT odOxNumbersToVariant(const std::vector<double>& numbers, VARIANT* out)
{
    // VariantInit releases nothing, so a value that out already owned has to be cleared by the
    // caller beforehand.
    VariantInit(out);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, ULONG(numbers.size()));
    if (!array)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < LONG(numbers.size()); ++i) {
        const HRESULT hr = SafeArrayPutElement(array, &i, &numbers[size_t(i)]);
        if (FAILED(hr)) {
            // Until the array is stored in out nobody else owns it; out stays empty on this path.
            SafeArrayDestroy(array);
            return hr;
        }
    }
    // From here the array belongs to the caller, who frees it with VariantClear.
    out->vt = VT_ARRAY | VT_R8;
    out->parray = array;
    return S_OK;
}

HRESULT odOxPointToVariant(const OdGePoint3d& point, VARIANT* out)
{
    return odOxNumbersToVariant({point.x, point.y, point.z}, out);
}

void odOxSetVertices(OdDbPolyline* polyline, const std::vector<OdGePoint2d>& vertices)
{
    // The count is read again on each turn; with the old vertices gone, appending at numVerts()
    // keeps the order of the input.
    while (polyline->numVerts() > 0)
        polyline->removeVertexAt(polyline->numVerts() - 1);
    for (const OdGePoint2d& vertex : vertices)
        polyline->addVertexAt(polyline->numVerts(), vertex);
}
