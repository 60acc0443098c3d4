/*
 * Lets COM clients create, fill, filter and delete named selection sets of a drawing. The
 * collection keeps a map from each set it made to its COM wrapper and holds one reference per
 * entry, while the sets themselves belong to the document's pick set table. A wrapper only points
 * at its set, unless it was given one to own. The selecting members turn the client's filter
 * arrays into a buffer chain, the chain into a predicate, and pass that to the set. Deleting takes
 * the wrapper out of the map before the table releases the set. Conversion helpers report bad
 * input by throwing KrComError.
 */
#include "KrAcadSelectionSets.h"
#include "KrAPI.h"
#include "KrAPIPickSets.h"
#include "KrAcadApplication.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrComEvents.h"
#include "KrDocumentManager.h"
#include "KrAutomationConversions.h"
#include "KrDatabase.h"
#include "KrQuiescentUserIO.h"
#include "KrSelectionUserIO.h"
#include "KrUnitsFormatter.h"
#include "KrUserIO.h"
#include "KrViSelectionSet.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "OdDxfCode.h"
#include "OdGsView.h"
#include "OdOxAutomation.h"
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace krcom_selection_sets {

// Turns a buffer chain into the predicate the selection calls use. An empty filter, returned for a
// null chain or when the document has no C interface, means that no filtering is done.
CKrSelectionFilter ssDefaultFilterMaker(CKrDocument* document, const OdResBufPtr& chain)
{
    if (!chain)
        return nullptr;
    CKrAPI2* api = KRAPI(document);
    if (!api)
        return nullptr;
    hvt_resbufW* converted = nullptr;
    // The conversion is refused only if the result is not 5100 and no list came back either; a
    // list that was returned is used whatever the result says.
    if (api->OdResBufToHvt(chain.get(), &converted, 1, 0) != 5100 && !converted)
        throw KrComError(E_INVALIDARG);
    // The C interface's filter decides for every candidate; the predicate
    // keeps the converted list.
    std::shared_ptr<hvt_resbufW> filter(converted, [api](hvt_resbufW* list) { api->ReleaseResBufChainW(list); });
    // Copies of the predicate share the one converted list, which is released when the last copy
    // goes. An id for which no name can be obtained does not pass.
    return [api, filter](const OdDbObjectId& id) {
        hvt_name name = {0, 0};
        return CKrAPI::GetADSName(name, id) == 5100 && api->TestSelectionFilter(name, filter.get());
    };
}

// Never null: the setter below puts the default in place of a null, so the selecting members call
// it without a test.
KrAcadSelectionFilterMaker g_ssFilterMaker = &ssDefaultFilterMaker;

// The variant a by-reference VARIANT names (E_POINTER for a null one).
const VARIANT& ssDereferenced(const VARIANT& value)
{
    // One level of reference is taken off. The result refers to the client's own VARIANT and is
    // not a copy, so it must not be kept longer than the argument.
    if (value.vt == (VT_VARIANT | VT_BYREF)) {
        if (!value.pvarVal)
            throw KrComError(E_POINTER);
        return *value.pvarVal;
    }
    return value;
}

// Converts into a new VARIANT and leaves the client's value alone. The text "3" asked for as VT_I4
// gives 3; a value that cannot be converted or does not fit throws the HRESULT of the conversion.
CComVariant ssChanged(const VARIANT& value, VARTYPE vt)
{
    CComVariant result;
    const HRESULT hr = VariantChangeType(&result, &value, 0, vt);
    if (FAILED(hr))
        throw KrComError(hr);
    return result;
}

bool ssIsText(const VARIANT& value)
{
    return value.vt == VT_BSTR || value.vt == (VT_BSTR | VT_BYREF);
}

// Call it only after ssIsText has said yes: for another type this would read the wrong member of
// the union.
QString ssTextOf(const VARIANT& value)
{
    return KrQStringFromBstr(value.vt == VT_BSTR ? value.bstrVal : *value.pbstrVal);
}

// One buffer of the filter: the group code and its value.
OdResBufPtr ssFilterBuffer(const VARIANT& typeValue, const VARIANT& dataValue)
{
    // The group code must fit 16 bits: 40000 makes the conversion fail and the call with it.
    const int code = ssChanged(typeValue, VT_I2).iVal;
    OdResBufPtr rb = OdResBuf::newRb(code);
    const VARIANT& data = ssDereferenced(dataValue);
    // The group code decides how the value is stored, not the type the client happened to pass.
    // For code 62, a 16-bit integer group in DXF, a text "1" or a double 1.0 both end up as the
    // integer 1.
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
        if (ssIsText(data))
            rb->setString(OdString(ssTextOf(data)));
        break;
    case OdDxfCode::Bool:
        // A real VT_BOOL counts as true for anything but zero, so a client's 1 works as well as
        // VARIANT_TRUE (-1). Other types go through the conversion, which yields exactly
        // VARIANT_TRUE or VARIANT_FALSE.
        if (data.vt == VT_BOOL)
            rb->setBool(data.boolVal != VARIANT_FALSE);
        else
            rb->setBool(ssChanged(data, VT_BOOL).boolVal == VARIANT_TRUE);
        break;
    case OdDxfCode::Integer8:
        // The number is converted as an unsigned byte: 200 is accepted and -1 is refused.
        rb->setInt8(OdInt8(ssChanged(data, VT_UI1).bVal));
        break;
    case OdDxfCode::Integer16:
        rb->setInt16(ssChanged(data, VT_I2).iVal);
        break;
    case OdDxfCode::Integer32:
        rb->setInt32(ssChanged(data, VT_I4).lVal);
        break;
    case OdDxfCode::Double:
    case OdDxfCode::Angle:
        rb->setDouble(ssChanged(data, VT_R8).dblVal);
        break;
    case OdDxfCode::Point:
        rb->setPoint3d(KrAcadFilterPoint(data));
        break;
    case OdDxfCode::Handle:
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId: {
        // Only a handle names an object: a client's number is no id.
        if (!ssIsText(data))
            throw KrComError(E_INVALIDARG);
        bool ok = false;
        const QString text = ssTextOf(data).trimmed();
        // Parsed only to check that the text is a hexadecimal handle. The buffer gets the trimmed
        // text itself, not an id.
        OdDbHandle::fromHex(OdString(text), &ok);
        if (!ok)
            throw KrComError(E_INVALIDARG);
        rb->setString(OdString(text));
        break;
    }
    // Other group types are no error; their buffer carries the code without a value.
    default:
        break;
    }
    return rb;
}

// A one-dimensional array's bounds (E_INVALIDARG for another shape).
void ssOneDimension(SAFEARRAY* array, LONG& lower, LONG& upper)
{
    // For an array without elements the upper bound is one below the lower, so the callers' loops
    // run zero times.
    if (!array || SafeArrayGetDim(array) != 1)
        throw KrComError(E_INVALIDARG);
    HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &upper);
    if (FAILED(hr))
        throw KrComError(hr);
}

// Null if the value is no array or its reference is null. The array remains the client's and is
// not to be destroyed.
SAFEARRAY* ssArrayOf(const VARIANT& value)
{
    if (!(value.vt & VT_ARRAY))
        return nullptr;
    return (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
}

// An element of the array as a VARIANT, whatever the array's element type.
CComVariant ssElementOf(SAFEARRAY* array, LONG index)
{
    VARTYPE vt = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(array, &vt);
    if (FAILED(hr))
        throw KrComError(hr);
    CComVariant element;
    if (vt == VT_VARIANT) {
        hr = SafeArrayGetElement(array, &index, &element);
    } else {
        // The element is read into the VARIANT's value and typed after.
        VARIANT raw;
        VariantInit(&raw);
        hr = SafeArrayGetElement(array, &index, &raw.lVal);
        // The type is set only after a successful read, so a failed one leaves an empty VARIANT.
        // SafeArrayGetElement has made a copy of a string or added a reference to an object;
        // Attach moves that into the result, which releases it once.
        if (SUCCEEDED(hr)) {
            raw.vt = vt;
            element.Attach(&raw);
        }
    }
    if (FAILED(hr))
        throw KrComError(hr);
    return element;
}

// The application's dispatch (a reference for the caller), or null.
CComPtr<IDispatch> ssApplicationDispatch()
{
    CComPtr<IDispatch> dispatch;
    // The query adds the reference that the smart pointer then owns. If it fails the pointer stays
    // null, just as without an application object.
    if (CKrAcadApplication* application = GetAcadApplicationObject())
        application->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

// Used by both classes. The output is cleared first, so it never holds a stale pointer on E_FAIL;
// Detach then hands the reference to the client without releasing it.
HRESULT ssHandOutApplication(IDispatch** application)
{
    if (!application)
        return E_INVALIDARG;
    *application = nullptr;
    CComPtr<IDispatch> dispatch = ssApplicationDispatch();
    if (!dispatch)
        return E_FAIL;
    *application = dispatch.Detach();
    return S_OK;
}

// The kit's automation entity of the id (a reference for the caller).
HRESULT ssEntityOf(const OdDbObjectId& id, IAcadEntity** entity)
{
    *entity = nullptr;
    CComPtr<IUnknown> object;
    // Attach takes over the reference that comes with the returned object, without adding another.
    // The query below adds the caller's own, and the first one is released on return.
    object.Attach(OdOxGetIUnknownOfObject(id, ssApplicationDispatch()));
    if (!object)
        return E_FAIL;
    return object->QueryInterface(IAcadEntity::iid(), reinterpret_cast<void**>(entity));
}

// The object id of one element of AddItems or RemoveItems.
HRESULT ssIdOfElement(IDispatch* element, OdDbObjectId& id)
{
    if (!element)
        return E_POINTER;
    CComPtr<IAcadEntity> entity;
    HRESULT hr = element->QueryInterface(IAcadEntity::iid(), reinterpret_cast<void**>(&entity));
    if (FAILED(hr))
        return hr;
    LONG_PTR key = 0;
    // The id is obtained through the entity's COM interface and mapped back from its key. A key
    // that maps to no object is refused.
    hr = entity->get_ObjectID(&key);
    if (FAILED(hr))
        return hr;
    id = OdOxObjectIdFromKey(key);
    return id.isNull() ? E_INVALIDARG : S_OK;
}

// Runs over the objects of an array of objects (in index order), stopping
// at the first failure, which is the answer.
template <class Each>
HRESULT ssForEachElement(SAFEARRAY* array, Each each)
{
    // The elements are read straight into an IDispatch pointer, so callers must have checked that
    // the array holds VT_DISPATCH. Nothing is rolled back: if the third of five elements fails,
    // the first two have already been handled.
    LONG lower = 0;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &upper);
    if (FAILED(hr))
        return hr;
    for (LONG i = lower; i <= upper; ++i) {
        // Declared inside the loop so that the reference of one element is released before the
        // next is read.
        CComPtr<IDispatch> element;
        hr = SafeArrayGetElement(array, &i, &element);
        if (FAILED(hr))
            return hr;
        OdDbObjectId id;
        hr = ssIdOfElement(element, id);
        if (FAILED(hr))
            return hr;
        each(id);
    }
    return S_OK;
}

// An optional argument that the client leaves out arrives as VT_ERROR; the error code in it is not
// looked at.
bool ssOmitted(const VARIANT& value)
{
    return value.vt == VT_EMPTY || value.vt == VT_ERROR;
}

} // namespace krcom_selection_sets

using namespace krcom_selection_sets;

// Returns the maker that was in force, so that the caller can put it back later. Null brings back
// the default.
KrAcadSelectionFilterMaker KrAcadSetSelectionFilterMaker(KrAcadSelectionFilterMaker maker)
{
    return std::exchange(g_ssFilterMaker, maker ? maker : &ssDefaultFilterMaker);
}

// Accepts three forms: an empty value gives the origin, an array of doubles gives its elements,
// and a text gives up to three fields separated by commas. Anything else is E_INVALIDARG.
OdGePoint3d KrAcadFilterPoint(const VARIANT& given)
{
    const VARIANT& value = ssDereferenced(given);
    OdGePoint3d point;
    if (value.vt == VT_EMPTY)
        return point;
    if ((value.vt & ~VT_BYREF) == (VT_ARRAY | VT_R8)) {
        SAFEARRAY* array = ssArrayOf(value);
        LONG lower = 0;
        LONG upper = -1;
        ssOneDimension(array, lower, upper);
        for (LONG i = 0; i < 3; ++i) {
            double coordinate = 0.0;
            // The array index itself selects the coordinate. Elements outside the bounds are
            // skipped and keep 0, so a two-element array from index 0 gives x and y with z at 0.
            if (i >= lower && i <= upper && SUCCEEDED(SafeArrayGetElement(array, &i, &coordinate)))
                (i == 0 ? point.x : i == 1 ? point.y : point.z) = coordinate;
        }
        return point;
    }
    if (value.vt != VT_BSTR)
        throw KrComError(E_INVALIDARG);
    const QStringList fields = ssTextOf(value).split(QLatin1Char(','));
    QString parts[3];
    for (int i = 0; i < 3 && i < fields.size(); ++i) {
        const QString field = fields[i].trimmed();
        // A field counts only if it begins like a number. "1.5, 2mm, abc" gives the parts "1.5",
        // "2mm" and an empty one, and so the point (1.5, 2, 0).
        if (!field.isEmpty() && QStringLiteral("+-.0123456789").contains(field[0]))
            parts[i] = field;
    }
    if (parts[0].isEmpty())
        throw KrComError(E_INVALIDARG);
    // A decimal number at the start of the field; what follows it is left.
    const auto number = [](const QString& text) {
        const std::string bytes = text.toStdString();
        return std::strtod(bytes.c_str(), nullptr);
    };
    point.x = number(parts[0]);
    // z is looked at only if y is there: "1,,3" gives (1, 0, 0).
    if (!parts[1].isEmpty()) {
        point.y = number(parts[1]);
        if (!parts[2].isEmpty())
            point.z = number(parts[2]);
    }
    return point;
}

// Builds the chain for the selecting members. A null result means no filter; it comes from an
// omitted type argument, whose data is then ignored, and from an empty data array. A single code
// and value, not in arrays, make a chain of one buffer.
OdResBufPtr KrAcadBuildFilterChain(const VARIANT& filterTypeGiven, const VARIANT& filterDataGiven)
{
    if (ssOmitted(filterTypeGiven))
        return OdResBufPtr();
    const VARIANT& filterType = ssDereferenced(filterTypeGiven);
    const VARIANT& filterData = ssDereferenced(filterDataGiven);
    if (!(filterType.vt & VT_ARRAY))
        return ssFilterBuffer(filterType, filterData);
    SAFEARRAY* types = ssArrayOf(filterType);
    SAFEARRAY* data = ssArrayOf(filterData);
    if (!data)
        throw KrComError(E_INVALIDARG);
    LONG typeLower = 0, typeUpper = -1, lower = 0, upper = -1;
    ssOneDimension(types, typeLower, typeUpper);
    ssOneDimension(data, lower, upper);
    OdResBufPtr first;
    OdResBufPtr last;
    // The data array's bounds drive the loop. With more data than types the read beyond the types
    // fails and throws; surplus types are not read.
    for (LONG i = lower; i <= upper; ++i) {
        // Both arrays are read at the data's index.
        OdResBufPtr rb = ssFilterBuffer(ssElementOf(types, i), ssElementOf(data, i));
        // The first buffer is kept as the result and later ones are hung on the last, which
        // preserves the client's order.
        if (!first)
            first = rb;
        else
            last->setNext(rb);
        last = rb;
    }
    return first;
}

// --- the selection-set object --------------------------------------------------------

// Every member first needs a bound object.
#define KR_SELECTION_SET_CALL(method, ...)                                                                              \
    KR_COM_API_CALL(method, [&]() -> HRESULT {                                                                         \
        if (!IsBound())                                                                                                \
            return E_FAIL;                                                                                             \
        return [&]() -> HRESULT __VA_ARGS__();                                                                         \
    })

// Releases only a set the object owns. One that belongs to the document's table is not touched
// here.
void CKrAcadSelectionSet::FinalRelease()
{
    // An object Add made lives while the collection's map holds it: it
    // has left the map (ForgetWrapper) before it goes.
    m_owned.reset();
}

// Both pointers are borrowed. Whoever calls this must see to it that the set outlives the binding
// or that Delete clears it.
void CKrAcadSelectionSet::SetSelectionSet(CKrDocument* document, CKrSelectionSet* set)
{
    m_document = document;
    m_set = set;
}

// m_owned is what later tells Delete that this set is in no table and has no entry in the
// collection.
void CKrAcadSelectionSet::SetOwnedSelectionSet(CKrDocument* document, std::unique_ptr<CKrSelectionSet> set)
{
    m_owned = std::move(set);
    SetSelectionSet(document, m_owned.get());
}

namespace krcom_selection_sets {
// Null if the set is of another implementation. The members that highlight or select by geometry
// or mode then answer E_FAIL; Update and SelectOnScreen go on without it.
CKrSelectionSetImplPrivate* ssRenderSet(CKrSelectionSet* set)
{
    return dynamic_cast<CKrSelectionSetImplPrivate*>(set);
}

// A point of the drawing's user coordinates in world coordinates.
OdGePoint3d ssWorldFromUcs(OdDbDatabase* database, const OdGePoint3d& point)
{
    const CKrDatabase* drawing = dynamic_cast<const CKrDatabase*>(database);
    const CKrUnitsFormatter* formatter = drawing ? drawing->GetUnitsFormatter() : nullptr;
    return formatter ? formatter->PointFromUCS(point) : point;
}

// The pick box (PICKBOX pixels) in world units of the view.
double ssPickAperture(OdDbDatabase* database, OdGsView* view)
{
    // Falls back to 3 pixels if the host services are of another kind. The database itself is
    // dereferenced, so the caller must have ruled out null.
    const auto* host = dynamic_cast<const OdDbHostAppServices2*>(database->appServices());
    const double pixels = host ? double(host->getPICKBOX()) : 3.0;
    if (!view)
        return pixels;
    // A vector is used because its transformation leaves out the view's translation. At 20 pixels
    // per world unit, a pick box of 10 pixels gives an aperture of 0.5.
    return OdGeVector3d(pixels, 0, 0).transformBy(view->worldToDeviceMatrix().inverse()).length();
}

// A copy of the ids, so the callers' loops do not depend on the set staying unchanged while they
// work.
std::vector<OdDbObjectId> ssMembersOf(const CKrSelectionSet* set)
{
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < set->GetCount(); ++i)
        ids.push_back(set->GetAt(i));
    return ids;
}
} // namespace krcom_selection_sets

// Positions start at 0. The comparison is unsigned, so one test catches both ends: -1 becomes
// 4294967295, which is not below the count.
HRESULT CKrAcadSelectionSet::Item(VARIANT index, IAcadEntity** entity)
{
    return KR_SELECTION_SET_CALL("Item", {
        if (!entity)
            return E_INVALIDARG;
        *entity = nullptr;
        const LONG position = ssChanged(index, VT_I4).lVal;
        if (ULONG(position) >= ULONG(m_set->GetCount()))
            return E_INVALIDARG;
        return ssEntityOf(m_set->GetAt(int(position)), entity);
    });
}

HRESULT CKrAcadSelectionSet::get_Count(LONG* count)
{
    return KR_SELECTION_SET_CALL("get_Count", {
        if (!count)
            return E_INVALIDARG;
        *count = m_set->GetCount();
        return S_OK;
    });
}

HRESULT CKrAcadSelectionSet::get__NewEnum(IUnknown** enumerator)
{
    return KR_SELECTION_SET_CALL("get__NewEnum", {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        std::vector<CComVariant> items;
        for (const OdDbObjectId& id : ssMembersOf(m_set)) {
            CComPtr<IAcadEntity> entity;
            // One member without an automation entity fails the whole enumeration, and no partial
            // list is handed out.
            const HRESULT hr = ssEntityOf(id, &entity);
            if (FAILED(hr))
                return hr;
            // The VARIANT takes its own reference; the local one is released at the end of the
            // round.
            items.emplace_back(static_cast<IDispatch*>(entity.p));
        }
        return KrComCreateEnumVARIANT(items, enumerator);
    });
}

HRESULT CKrAcadSelectionSet::get_Name(BSTR* name)
{
    return KR_SELECTION_SET_CALL("get_Name", {
        if (!name)
            return E_INVALIDARG;
        return CComBSTR(m_name).CopyTo(name);
    });
}

// Any value other than 0 switches the highlighting on.
HRESULT CKrAcadSelectionSet::Highlight(VARIANT_BOOL on)
{
    return KR_SELECTION_SET_CALL("Highlight", {
        CKrSelectionSetImplPrivate* set = ssRenderSet(m_set);
        if (!set)
            return E_FAIL;
        set->SetHighlightEnabled(on != VARIANT_FALSE);
        return S_OK;
    });
}

// Works in two passes: the first opens the members for reading and collects them, the second
// erases them inside one undo block. The set is emptied at the end, even if nothing was left to
// erase.
HRESULT CKrAcadSelectionSet::Erase()
{
    return KR_SELECTION_SET_CALL("Erase", {
        // Every member is checked first: all are erased or none.
        std::vector<OdDbObjectPtr> entities;
        for (const OdDbObjectId& id : ssMembersOf(m_set)) {
            // Members that are already erased are passed over, so they do not block the others.
            if (id.isNull() || id.isErased())
                continue;
            const OdDbObjectPtr object = id.openObject(OdDb::kForRead);
            if (!object)
                continue;
            if (!OdDbEntity::cast(object.get()))
                return E_FAIL;
            entities.push_back(object);
        }
        OdDbDatabase* database = m_document->GetDatabase().get();
        if (database && !entities.empty()) {
            // One block around the whole loop lets a single undo bring the entities back. It is
            // not opened for an empty list, which would leave an undo step with no change in it.
            database->startUndoRecord();
            database->startUndoBlock();
        }
        for (const OdDbObjectPtr& entity : entities) {
            // The first pass opened the object for reading only; erasing needs it open for
            // writing.
            entity->upgradeOpen();
            entity->erase();
        }
        if (database && !entities.empty())
            database->endUndoBlock();
        m_set->Clear();
        return S_OK;
    });
}

HRESULT CKrAcadSelectionSet::Update()
{
    return KR_SELECTION_SET_CALL("Update", {
        if (CKrSelectionSetImplPrivate* set = ssRenderSet(m_set))
            for (const OdDbObjectId& id : ssMembersOf(m_set))
                set->Update(id);
        return S_OK;
    });
}

HRESULT CKrAcadSelectionSet::get_Application(IDispatch** application)
{
    return KR_SELECTION_SET_CALL("get_Application", { return ssHandOutApplication(application); });
}

// Takes a single object or an array of objects, either of them also by reference. The id is
// resolved before the set is touched, so a failing single object changes nothing.
HRESULT CKrAcadSelectionSet::AddItems(VARIANT objects)
{
    return KR_SELECTION_SET_CALL("AddItems", {
        const VARTYPE vt = objects.vt;
        if (vt == VT_DISPATCH || vt == (VT_DISPATCH | VT_BYREF)) {
            IDispatch* object = vt == VT_DISPATCH ? objects.pdispVal : *objects.ppdispVal;
            OdDbObjectId id;
            const HRESULT hr = ssIdOfElement(object, id);
            if (FAILED(hr))
                return hr;
            m_set->Append(id);
            return S_OK;
        }
        if ((vt & ~VT_BYREF) != (VT_ARRAY | VT_DISPATCH) || !ssArrayOf(objects))
            return E_INVALIDARG;
        return ssForEachElement(ssArrayOf(objects), [this](const OdDbObjectId& id) { m_set->Append(id); });
    });
}

// Narrower than AddItems: only an array passed by value is accepted, so a single object has to be
// wrapped in an array.
HRESULT CKrAcadSelectionSet::RemoveItems(VARIANT objects)
{
    return KR_SELECTION_SET_CALL("RemoveItems", {
        if (objects.vt != (VT_ARRAY | VT_DISPATCH) || !objects.parray)
            return E_INVALIDARG;
        return ssForEachElement(objects.parray, [this](const OdDbObjectId& id) { m_set->Remove(id); });
    });
}

HRESULT CKrAcadSelectionSet::Clear()
{
    return KR_SELECTION_SET_CALL("Clear", {
        m_set->Clear();
        return S_OK;
    });
}

// The filter is built before the mode is looked at, so a malformed filter fails the call even for
// mode 4, which does not use it. The modes 2, 6 and 7 need a list of points and are served by
// SelectByPolygon; here they answer E_FAIL.
HRESULT CKrAcadSelectionSet::Select(LONG mode, VARIANT point1, VARIANT point2, VARIANT filterType,
                                    VARIANT filterData)
{
    return KR_SELECTION_SET_CALL("Select", {
        const CKrSelectionFilter filter = g_ssFilterMaker(m_document, KrAcadBuildFilterChain(filterType, filterData));
        CKrSelectionSetImplPrivate* set = ssRenderSet(m_set);
        if (!set)
            return E_FAIL;
        switch (mode) {
        case 0:
        case 1: {
            // The points are converted only for the two window modes. The other modes ignore them,
            // so a client may leave them out.
            OdGePoint3d first, second;
            HRESULT hr = VariantToPoint3d(point1, first);
            if (SUCCEEDED(hr))
                hr = VariantToPoint3d(point2, second);
            if (FAILED(hr))
                return hr;
            OdGsView* view = m_document->GetActiveView();
            if (mode == 0)
                set->SelectByWindow(first, second, view, filter);
            else
                set->SelectByCrossingWindow(first, second, view, filter);
            return S_OK;
        }
        case 3: {
            std::vector<OdDbObjectId> previous;
            // Without a user interface object the list stays empty and the selection is made from
            // no ids.
            if (CKrUserIO* io = m_document->GetUserIO())
                io->GetPreviousSelectionIds(previous);
            set->SelectIds(previous, filter);
            return S_OK;
        }
        case 4:
            // The last entity, whatever the filter says.
            set->SelectLast();
            return S_OK;
        case 5:
            set->SelectAll(filter);
            return S_OK;
        default:
            return E_FAIL;
        }
    });
}

// The point is taken in user coordinates and converted to world coordinates, and the aperture is
// worked out in world units to match. The database is tested before either step because the
// aperture reads its host services.
HRESULT CKrAcadSelectionSet::SelectAtPoint(VARIANT point, VARIANT filterType, VARIANT filterData)
{
    return KR_SELECTION_SET_CALL("SelectAtPoint", {
        const CKrSelectionFilter filter = g_ssFilterMaker(m_document, KrAcadBuildFilterChain(filterType, filterData));
        CKrSelectionSetImplPrivate* set = ssRenderSet(m_set);
        if (!set)
            return E_FAIL;
        OdGePoint3d picked;
        const HRESULT hr = VariantToPoint3d(point, picked);
        if (FAILED(hr))
            return hr;
        OdDbDatabase* database = m_document->GetDatabase().get();
        if (!database)
            return E_FAIL;
        OdGsView* view = m_document->GetActiveView();
        set->SelectByPoint(ssWorldFromUcs(database, picked), ssPickAperture(database, view), view, filter, false);
        return S_OK;
    });
}

// Serves the modes that take a list of points: 2 for a fence, 6 for a polygon and 7 for a crossing
// polygon. The points go to the set in the order given.
HRESULT CKrAcadSelectionSet::SelectByPolygon(LONG mode, VARIANT points, VARIANT filterType, VARIANT filterData)
{
    return KR_SELECTION_SET_CALL("SelectByPolygon", {
        const CKrSelectionFilter filter = g_ssFilterMaker(m_document, KrAcadBuildFilterChain(filterType, filterData));
        CKrSelectionSetImplPrivate* set = ssRenderSet(m_set);
        if (!set)
            return E_FAIL;
        OdGePoint3dArray given;
        const HRESULT hr = VariantToPoint3dArray(points, given);
        if (FAILED(hr))
            return hr;
        const std::vector<OdGePoint3d> list(given.begin(), given.end());
        OdGsView* view = m_document->GetActiveView();
        switch (mode) {
        case 2:
            set->SelectByFence(list, view, filter);
            return S_OK;
        case 6:
            set->SelectByPolygon(list, view, filter);
            return S_OK;
        case 7:
            set->SelectByCrossingPolygon(list, view, filter);
            return S_OK;
        default:
            return E_FAIL;
        }
    });
}

// Lets the user pick in the drawing, with highlighting on for the duration. The inner block
// matters: it ends the quiescent object before the highlighting is switched off. The filter is
// passed by address and null stands for no filter. Without a selection interface nothing is asked
// and the call still succeeds.
HRESULT CKrAcadSelectionSet::SelectOnScreen(VARIANT filterType, VARIANT filterData)
{
    return KR_SELECTION_SET_CALL("SelectOnScreen", {
        const CKrSelectionFilter filter = g_ssFilterMaker(m_document, KrAcadBuildFilterChain(filterType, filterData));
        CKrSelectionSetImplPrivate* set = ssRenderSet(m_set);
        if (set)
            set->SetHighlightEnabled(true);
        {
            const CKrQuiescentUserIO quiescent(m_document);
            if (CKrSelectionUserIO* io = KrSelectionUserIO(quiescent.GetUserIO()))
                io->DoSSGet(1, m_set, 0x7F1FF, CKrString(), CKrString(), filter ? &filter : nullptr, nullptr, false,
                            104, nullptr);
        }
        if (set)
            set->SetHighlightEnabled(false);
        return S_OK;
    });
}

// Does not use the bound-object macro, because a second Delete must succeed quietly instead of
// answering E_FAIL.
HRESULT CKrAcadSelectionSet::Delete()
{
    return KR_COM_API_CALL("Delete", [&]() -> HRESULT {
        if (!m_document)
            return E_FAIL;
        // The pointer is cleared before anything is released, so the object is already unbound
        // when the set goes.
        CKrSelectionSet* set = std::exchange(m_set, nullptr);
        if (!set)
            return S_OK;
        if (m_owned) {
            m_owned.reset();
            return S_OK;
        }
        // The object may go with the collection's reference: it is held
        // until the call ends.
        const CComPtr<IUnknown> keep(GetUnknown());
        // The map entry goes first, while its key still points at a living set; only then does the
        // table release the set.
        if (m_parent)
            m_parent->ForgetWrapper(set);
        if (CKrAPIPickSets* table = m_document->GetAPIPickSets())
            table->ReleasePickSet(set);
        return S_OK;
    });
}

// --- the collection ------------------------------------------------------------------

void CKrAcadSelectionSets::FinalRelease()
{
    // The map is moved to a local first, so that it is already empty while the wrappers are
    // released. A client may still hold a wrapper after the collection is gone, so its parent
    // pointer is cleared, and that before Release, which may destroy it.
    auto wrappers = std::exchange(m_wrappers, {});
    for (auto& [set, wrapper] : wrappers) {
        wrapper->SetParent(nullptr);
        wrapper->Release();
    }
}

void CKrAcadSelectionSets::SetDocument(CKrDocument* document)
{
    m_document = document;
    // The wrappers keep their sets and only change the document. The map's key is a pointer to
    // const, hence the cast.
    for (auto& [set, wrapper] : m_wrappers)
        wrapper->SetSelectionSet(document, const_cast<CKrSelectionSet*>(set));
}

// The pointer is lent, without a reference for the caller.
CComObject<CKrAcadSelectionSet>* CKrAcadSelectionSets::FindWrapper(const CKrSelectionSet* set) const
{
    const auto it = m_wrappers.find(set);
    return it == m_wrappers.end() ? nullptr : it->second;
}

void CKrAcadSelectionSets::ForgetWrapper(const CKrSelectionSet* set)
{
    const auto it = m_wrappers.find(set);
    if (it == m_wrappers.end())
        return;
    // The wrapper is taken out of the entry before the entry is erased, since the iterator is
    // invalid afterwards. Release comes last because it gives up the map's reference and may
    // destroy the object.
    CComObject<CKrAcadSelectionSet>* wrapper = it->second;
    m_wrappers.erase(it);
    wrapper->SetParent(nullptr);
    wrapper->Release();
}

namespace krcom_selection_sets {
// Compares addresses and does not look into the set, so it can be asked about a set that no longer
// exists.
bool ssRegistered(CKrAPIPickSets* table, const CKrSelectionSet* set)
{
    if (!table)
        return false;
    for (int i = 0; i < table->GetPickSetCount(); ++i)
        if (table->GetPickSetAt(unsigned(i)) == set)
            return true;
    return false;
}
} // namespace krcom_selection_sets

HRESULT CKrAcadSelectionSets::Item(VARIANT index, IAcadSelectionSet** item)
{
    return KR_COM_API_CALL("Item", [&]() -> HRESULT {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        const CComVariant copy(index);
        if (!m_document)
            return E_FAIL;
        CKrAPIPickSets* table = m_document->GetAPIPickSets();
        CComObject<CKrAcadSelectionSet>* found = nullptr;
        // A text is looked up as a name, ignoring case, so "WALLS" finds "Walls". Anything else is
        // taken as a position in the table, which means that the text "0" is a name and not the
        // first set.
        if (ssIsText(copy)) {
            const QString name = ssTextOf(copy);
            for (auto it = m_wrappers.begin(); it != m_wrappers.end(); ++it) {
                if (it->second->GetName().compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                if (ssRegistered(table, it->first)) {
                    found = it->second;
                } else {
                    // Its set is gone: so is the entry.
                    ForgetWrapper(it->first);
                }
                // The break is needed as well as natural: ForgetWrapper may have erased the entry,
                // and the loop could not step on from its iterator.
                break;
            }
        } else {
            // The position is converted to 16 bits unsigned, so -1 or 70000 fails in the
            // conversion. A set in the table that has no wrapper here is reported as E_INVALIDARG.
            const USHORT position = ssChanged(copy, VT_UI2).uiVal;
            if (CKrSelectionSet* set = table ? table->GetPickSetAt(position) : nullptr)
                found = FindWrapper(set);
        }
        if (!found)
            return E_INVALIDARG;
        return found->QueryInterface(IAcadSelectionSet::iid(), reinterpret_cast<void**>(item));
    });
}

HRESULT CKrAcadSelectionSets::get_Count(LONG* count)
{
    return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
        if (!count)
            return E_INVALIDARG;
        if (!m_document)
            return E_FAIL;
        // Counts the table's sets, whereas the enumerator walks the wrappers in the map.
        const CKrAPIPickSets* table = m_document->GetAPIPickSets();
        *count = table ? table->GetPickSetCount() : 0;
        return S_OK;
    });
}

HRESULT CKrAcadSelectionSets::get__NewEnum(IUnknown** enumerator)
{
    return KR_COM_API_CALL("get__NewEnum", [&]() -> HRESULT {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        std::vector<IDispatch*> objects;
        for (const auto& [set, wrapper] : m_wrappers)
            objects.push_back(static_cast<IAcadSelectionSet*>(wrapper));
        return KrComCreateEnumVARIANT(objects, enumerator);
    });
}

HRESULT CKrAcadSelectionSets::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&]() -> HRESULT { return ssHandOutApplication(application); });
}

HRESULT CKrAcadSelectionSets::Add(BSTR name, IAcadSelectionSet** result)
{
    return KR_COM_API_CALL("Add", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        if (!m_document)
            return E_FAIL;
        const QString wanted = KrQStringFromBstr(name);
        // Adding a name that exists, in whatever case, returns the existing object with its
        // present contents and makes no new set.
        for (const auto& [set, wrapper] : m_wrappers)
            if (wrapper->GetName().compare(wanted, Qt::CaseInsensitive) == 0)
                return wrapper->QueryInterface(IAcadSelectionSet::iid(), reinterpret_cast<void**>(result));
        CKrAPIPickSets* table = m_document->GetAPIPickSets();
        std::unique_ptr<CKrSelectionSet> made(m_document->NewSelectionSet());
        if (!table || !made)
            return E_FAIL;
        CComObject<CKrAcadSelectionSet>* wrapper = nullptr;
        HRESULT hr = CComObject<CKrAcadSelectionSet>::CreateInstance(&wrapper);
        if (FAILED(hr))
            return hr;
        // CreateInstance returns an object with a count of zero. This reference becomes the map's;
        // until then it keeps the object alive.
        wrapper->AddRef();
        // Noted before the move, after which the smart pointer is empty and the table owns the
        // set.
        CKrSelectionSet* set = made.get();
        if (!table->AddPickSet(std::move(made))) {
            // Gives back the only reference, which destroys the wrapper. It is not yet bound or in
            // the map, so nothing else has to be undone.
            wrapper->Release();
            return E_FAIL;
        }
        wrapper->SetSelectionSet(m_document, set);
        wrapper->SetParent(this);
        wrapper->SetName(wanted);
        m_wrappers[set] = wrapper; // the reference taken above
        // The client gets a reference of its own, apart from the map's, so releasing it leaves the
        // set in the collection.
        return wrapper->QueryInterface(IAcadSelectionSet::iid(), reinterpret_cast<void**>(result));
    });
}
