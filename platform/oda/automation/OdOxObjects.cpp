// The automation objects of drawing objects, and the collections.
#include "OdOxAutomation.h"
#include "OdOxObjects.h"
#include "KrComEvents.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdWblock.h"
#include <QHash>
#include <functional>
#include <mutex>

// --- the live objects and the id numbers ---------------------------------------------

namespace {
// Counts the automation objects alive now. It is atomic because objects may be made and released
// on different threads; OdOxDllCanUnloadNow reads it through odOxLiveObjectCount.
std::atomic<long> g_oxLiveObjects{0};

// Guards the two id maps and g_oxNextKey together, so a new number and both of its entries appear
// as one change.
std::mutex g_oxIdMutex;
QHash<OdDbStub*, LONG_PTR>& idKeys()
{
    // Allocated once and never deleted, so the map is still there for code that runs while the
    // process shuts down.
    static auto* keys = new QHash<OdDbStub*, LONG_PTR>;
    return *keys;
}
// The ids hold their stubs: a number stays valid for the process.
QHash<LONG_PTR, OdDbObjectId>& idsByKey()
{
    static auto* ids = new QHash<LONG_PTR, OdDbObjectId>;
    return *ids;
}
// Counts up from 1 and does not hand out a number again, which leaves 0 free to mean the null id.
LONG_PTR g_oxNextKey = 1;
} // namespace

// A class counts its objects by holding an OdOxLiveObject member: construction adds one and
// destruction takes it away.
OdOxLiveObject::OdOxLiveObject()
{
    ++g_oxLiveObjects;
}

OdOxLiveObject::~OdOxLiveObject()
{
    --g_oxLiveObjects;
}

long odOxLiveObjectCount()
{
    return g_oxLiveObjects;
}

// Gives the same number for the same stub each time: the first id seen gets 1, the next gets 2,
// and asking for the first again gives 1. A null id gives 0 and is not stored.
LONG_PTR OdOxObjectIdToKey(const OdDbObjectId& id)
{
    if (id.isNull())
        return 0;
    std::lock_guard<std::mutex> lock(g_oxIdMutex);
    OdDbStub* stub = id;
    const auto it = idKeys().constFind(stub);
    if (it != idKeys().constEnd())
        return it.value();
    const LONG_PTR key = g_oxNextKey++;
    idKeys().insert(stub, key);
    idsByKey().insert(key, id);
    return key;
}

// An unknown number, 0 included, gives a default-constructed id, which SetObjectId tests with
// isNull.
OdDbObjectId OdOxObjectIdFromKey(LONG_PTR key)
{
    std::lock_guard<std::mutex> lock(g_oxIdMutex);
    return idsByKey().value(key);
}

HRESULT odOxInvalidArgument(const QString& why)
{
    return KrComReportError(E_INVALIDARG, why, IID_NULL, QStringLiteral("ZOLT_DB_X"));
}

// --- drawing objects ---------------------------------------------------------------------

namespace {
// Null from the conversion is answered as E_OUTOFMEMORY; on success the caller owns the string and
// has to free it.
HRESULT textOut(const QString& text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = KrBstrFromQString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The pointer is written first, so a missing application leaves null in *out along with the error.
// The reference added below belongs to the caller.
HRESULT applicationOut(IDispatch* application, IDispatch** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = application;
    if (!application)
        return KrComReportError(E_FAIL, QStringLiteral("The object has no application"), IID_NULL,
                                QStringLiteral("ZOLT_DB_X"));
    application->AddRef();
    return S_OK;
}

// The object of the id, open for read; throws the kit's error when it does
// not open.
OdDbObjectPtr openForRead(const OdDbObjectId& id)
{
    return id.openObject(OdDb::kForRead);
}

// What every drawing object's automation object answers; Itf is its most
// derived interface.
template <class Itf>
class ObjectT : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<Itf>, public IAcadBaseObject
{
public:
    // The two-argument entries say which base to go through for IDispatch and IAcadObject. RecordT
    // and Block use this map unchanged, so they answer IAcadObject but not IAcadEntity.
    BEGIN_COM_MAP(ObjectT)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    COM_INTERFACE_ENTRY2(IAcadObject, Itf)
    COM_INTERFACE_ENTRY(IAcadBaseObject)
    END_COM_MAP()

    void bind(const OdDbObjectId& id, IDispatch* application)
    {
        // Only the id is kept. Methods that need the object open it anew, so this class holds
        // nothing open between calls and a later change in the drawing is seen at once.
        m_id = id;
        m_application = application;
    }

    HRESULT get_Handle(BSTR* out) override
    {
        // openForRead throws when the object does not open, and an exception must not leave a COM
        // method, so the work runs inside odOxGuard.
        return odOxGuard([&] { return textOut(openForRead(m_id)->getDbHandle().ascii(), out); });
    }
    HRESULT get_ObjectName(BSTR* out) override
    {
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(m_id);
            const char* name = nullptr;
            // Walks a null-ended list to its last marker: with A, B, null the name ends as B. An
            // empty list leaves name null, and the name of the object's class is used instead.
            for (const char* const* marker = object->dxfClassMarkers(); *marker; ++marker)
                name = *marker;
            return textOut(name ? QString::fromLatin1(name) : QString(object->isA()->name()), out);
        });
    }
    HRESULT get_ObjectID(LONG_PTR* out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = OdOxObjectIdToKey(m_id);
        return S_OK;
    }
    HRESULT get_Application(IDispatch** out) override { return applicationOut(m_application, out); }
    HRESULT get_OwnerID(LONG_PTR* out) override
    {
        if (!out)
            return E_INVALIDARG;
        return odOxGuard([&] {
            *out = OdOxObjectIdToKey(openForRead(m_id)->ownerId());
            return S_OK;
        });
    }

    // Points this automation object at another drawing object while its interface stays as it was.
    // The casts in readAs and changeAs run on each call and answer an error if the new object is
    // of another kind.
    HRESULT SetObjectId(LONG_PTR key) override
    {
        const OdDbObjectId id = OdOxObjectIdFromKey(key);
        if (id.isNull())
            return odOxInvalidArgument(QStringLiteral("%1 is no object id").arg(key));
        m_id = id;
        return S_OK;
    }
    HRESULT GetObjectId(LONG_PTR* out) override { return get_ObjectID(out); }

protected:
    OdDbObjectId m_id;
    CComPtr<IDispatch> m_application;
    // Counts this automation object for OdOxDllCanUnloadNow for as long as it exists.
    OdOxLiveObject m_live;
};

template <class Itf>
class RecordT : public ObjectT<Itf>
{
public:
    // A layout takes its name from getLayoutName, so it is tried before the general symbol table
    // record. An object of neither type falls back to an empty text and not to an error.
    HRESULT get_Name(BSTR* out) override
    {
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(this->m_id);
            if (auto* layout = dynamic_cast<OdDbLayout*>(object.get()))
                return textOut(layout->getLayoutName(), out);
            auto* record = dynamic_cast<OdDbSymbolTableRecord*>(object.get());
            return textOut(record ? QString(record->getName()) : QString(), out);
        });
    }
};

template <class Itf>
class EntityT : public ObjectT<Itf>
{
public:
    // Repeats the base map and adds IAcadEntity. Line, Circle and the other entity classes inherit
    // it with their own Itf, so each answers its own interface, IAcadEntity, IAcadObject and
    // IDispatch.
    BEGIN_COM_MAP(EntityT)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    COM_INTERFACE_ENTRY2(IAcadObject, Itf)
    COM_INTERFACE_ENTRY2(IAcadEntity, Itf)
    COM_INTERFACE_ENTRY(IAcadBaseObject)
    END_COM_MAP()

    HRESULT get_Layer(BSTR* out) override
    {
        return read([&](OdDbEntity* entity) { return textOut(entity->layer(), out); });
    }
    HRESULT put_Layer(BSTR name) override
    {
        const QString text = KrQStringFromBstr(name);
        OdDbObjectId layer;
        // The name is looked up before change() starts, so an unknown layer is refused without
        // opening an undo step.
        const HRESULT hr = findRecord(&OdDbDatabase::getLayerTableId, text, QStringLiteral("layer"), &layer);
        if (FAILED(hr))
            return hr;
        return change([&](OdDbEntity* entity) {
            entity->setLayer(layer);
            return S_OK;
        });
    }
    HRESULT get_Color(LONG* out) override
    {
        if (!out)
            return E_INVALIDARG;
        return read([&](OdDbEntity* entity) {
            *out = entity->colorIndex();
            return S_OK;
        });
    }
    HRESULT put_Color(LONG color) override
    {
        // Both ends are valid: 0 and 256 pass, -1 and 257 are refused. The check must come before
        // the OdInt16 cast, which would turn 65537 into 1.
        if (color < 0 || color > 256)
            return odOxInvalidArgument(
                QStringLiteral("%1 is no colour: 0 by block, 1 to 255, 256 by layer").arg(color));
        return change([&](OdDbEntity* entity) {
            entity->setColorIndex(OdInt16(color));
            return S_OK;
        });
    }
    HRESULT get_Linetype(BSTR* out) override
    {
        return read([&](OdDbEntity* entity) { return textOut(entity->linetype(), out); });
    }
    HRESULT put_Linetype(BSTR name) override
    {
        const QString text = KrQStringFromBstr(name);
        // By layer and by block need no record of their own.
        QString spelled;
        // A match stores the spelling from this list and not the caller's. For other names spelled
        // stays empty, which sends them to the table lookup below.
        for (const char* special : {"ByLayer", "ByBlock"})
            if (odSymbolNamesEqual(text, QLatin1String(special)))
                spelled = QLatin1String(special);
        OdDbObjectId linetype;
        if (spelled.isEmpty()) {
            const HRESULT hr =
                findRecord(&OdDbDatabase::getLinetypeTableId, text, QStringLiteral("line type"), &linetype);
            if (FAILED(hr))
                return hr;
        }
        return change([&](OdDbEntity* entity) {
            // The record's own spelling.
            entity->setLinetype(OdString(spelled.isEmpty() ? recordName(linetype) : spelled));
            return S_OK;
        });
    }
    HRESULT Delete() override
    {
        return change([&](OdDbEntity* entity) { return entity->erase() == eOk ? S_OK : E_FAIL; });
    }
    // The two points only define a displacement: from (1, 2, 0) to (4, 6, 0) moves the entity by
    // (3, 4, 0), wherever it lies. Both are read before the undo step opens, so a bad point
    // changes nothing.
    HRESULT Move(VARIANT from, VARIANT to) override
    {
        OdGePoint3d a, b;
        HRESULT hr = odOxPointFromVariant(from, &a);
        if (SUCCEEDED(hr))
            hr = odOxPointFromVariant(to, &b);
        if (FAILED(hr))
            return hr;
        return change([&](OdDbEntity* entity) {
            if (entity->transformBy(OdGeMatrix3d::translation(b - a)) != eOk)
                return odOxFailure(QStringLiteral("This kind of object cannot be moved"));
            return S_OK;
        });
    }
    // Puts the copy in the block that owns the original, with no displacement, so it lies exactly
    // on top of it. The owner is opened for write because it receives the new entity.
    HRESULT Copy(IDispatch** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        OdDbObjectId copy;
        const HRESULT hr = odOxGuard([&] {
            const OdOxUndoStep step(this->m_id.database());
            const OdDbObjectPtr entity = openForRead(this->m_id);
            if (!dynamic_cast<OdDbEntity*>(entity.get()))
                return odOxFailure(QStringLiteral("The object is no entity"));
            const OdDbObjectPtr owner = entity->ownerId().openObject(OdDb::kForWrite);
            auto* block = dynamic_cast<OdDbBlockTableRecord*>(owner.get());
            OdArray<OdDbObjectId> copies;
            if (!block || odDbCopyEntities(OdArray<OdDbObjectId>{this->m_id}, block, OdGeVector3d(), &copies) != 0 ||
                copies.isEmpty())
                return odOxFailure(QStringLiteral("This kind of object cannot be copied"));
            copy = copies[0];
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        // Runs after the guarded body has ended, when the undo step is over and the pointers to
        // the original and its owner are released.
        return odOxMakeObject(copy, this->m_application, IDispatch::iid(), reinterpret_cast<void**>(out));
    }

protected:
    // The record of that name in the entity's drawing's table (the table's
    // id from table()); E_INVALIDARG when there is none.
    HRESULT findRecord(OdDbObjectId (OdDbDatabase::*table)() const, const QString& name, const QString& kind,
                       OdDbObjectId* record)
    {
        // The table is chosen by a member function pointer, so one lookup serves layers and line
        // types. A null database is answered as a closed drawing before it can be used.
        return odOxGuard([&] {
            OdDbDatabase* db = this->m_id.database();
            if (!db)
                return odOxFailure(QStringLiteral("The drawing is closed"));
            *record = odOxRecordNamed((db->*table)(), name);
            return record->isNull() ? odOxInvalidArgument(QStringLiteral("No %1 is named \"%2\"").arg(kind, name))
                                    : S_OK;
        });
    }
    // Opens the record, so it may throw and has to be called inside a guarded body, as
    // put_Linetype does. A record of another type gives an empty name.
    static QString recordName(const OdDbObjectId& id)
    {
        const OdDbObjectPtr record = openForRead(id);
        auto* named = dynamic_cast<OdDbSymbolTableRecord*>(record.get());
        return named ? QString(named->getName()) : QString();
    }
    // Runs body(entity) on the entity open for read.
    template <class Body>
    HRESULT read(Body body)
    {
        // SetObjectId may have pointed this automation object at something that is no entity, so
        // the cast is checked on each call.
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(this->m_id);
            auto* entity = dynamic_cast<OdDbEntity*>(object.get());
            return entity ? body(entity) : odOxFailure(QStringLiteral("The object is no entity"));
        });
    }
    // Runs body(entity) on the entity open for write, as one undo step of
    // its drawing.
    template <class Body>
    HRESULT change(Body body)
    {
        return odOxGuard([&] {
            // Declared before the object pointer and so destroyed after it: the entity is released
            // before the undo step ends.
            const OdOxUndoStep step(this->m_id.database());
            const OdDbObjectPtr object = this->m_id.openObject(OdDb::kForWrite);
            auto* entity = dynamic_cast<OdDbEntity*>(object.get());
            return entity ? body(entity) : odOxFailure(QStringLiteral("The object is no entity"));
        });
    }
    // The same on the entity as the kind K.
    template <class K, class Body>
    HRESULT readAs(Body body)
    {
        return read([&](OdDbEntity* entity) {
            auto* kind = dynamic_cast<K*>(entity);
            return kind ? body(kind) : odOxFailure(QStringLiteral("The object is not of this kind"));
        });
    }
    template <class K, class Body>
    HRESULT changeAs(Body body)
    {
        return change([&](OdDbEntity* entity) {
            auto* kind = dynamic_cast<K*>(entity);
            return kind ? body(kind) : odOxFailure(QStringLiteral("The object is not of this kind"));
        });
    }
    template <class K>
    HRESULT pointOut(OdGePoint3d (K::*get)() const, VARIANT* out)
    {
        if (!out)
            return E_INVALIDARG;
        // Set to empty first, so that a failed read still leaves the caller a valid VARIANT. Old
        // content is not freed, as an out argument by COM convention carries none.
        VariantInit(out);
        return readAs<K>([&](K* kind) { return odOxPointToVariant((kind->*get)(), out); });
    }
    template <class K>
    HRESULT pointIn(void (K::*set)(const OdGePoint3d&), const VARIANT& value)
    {
        OdGePoint3d point;
        const HRESULT hr = odOxPointFromVariant(value, &point);
        if (FAILED(hr))
            return hr;
        return changeAs<K>([&](K* kind) {
            (kind->*set)(point);
            return S_OK;
        });
    }
    template <class K, class Get>
    HRESULT realOut(Get get, double* out)
    {
        if (!out)
            return E_INVALIDARG;
        // get may be any callable that takes a K, so a computed value such as a line's length
        // works like a stored one. *out is written only once the entity is open and known to be a
        // K.
        return readAs<K>([&](K* kind) {
            *out = get(kind);
            return S_OK;
        });
    }
    // A length that must be above 0 (a radius, a text height).
    template <class K>
    HRESULT lengthIn(void (K::*set)(double), double value, const char* what)
    {
        // NaN is refused by the first test, because NaN > 0.0 is false; positive infinity passes
        // that test and is stopped by isfinite.
        if (!(value > 0.0) || !std::isfinite(value))
            return odOxInvalidArgument(QStringLiteral("The %1 must be above 0").arg(QLatin1String(what)));
        return changeAs<K>([&](K* kind) {
            (kind->*set)(value);
            return S_OK;
        });
    }
    template <class K>
    HRESULT angleIn(void (K::*set)(double), double value)
    {
        // Zero, negative angles and angles beyond one turn are accepted and handed on as given;
        // only NaN and the infinities are refused.
        if (!std::isfinite(value))
            return odOxInvalidArgument(QStringLiteral("An angle is a finite number"));
        return changeAs<K>([&](K* kind) {
            (kind->*set)(value);
            return S_OK;
        });
    }
};

class Line : public EntityT<IAcadLine>
{
public:
    HRESULT get_StartPoint(VARIANT* out) override { return pointOut(&OdDbLine::startPoint, out); }
    HRESULT put_StartPoint(VARIANT value) override { return pointIn(&OdDbLine::setStartPoint, value); }
    HRESULT get_EndPoint(VARIANT* out) override { return pointOut(&OdDbLine::endPoint, out); }
    HRESULT put_EndPoint(VARIANT value) override { return pointIn(&OdDbLine::setEndPoint, value); }
    HRESULT get_Length(double* out) override
    {
        return realOut<OdDbLine>([](OdDbLine* line) { return line->startPoint().distanceTo(line->endPoint()); }, out);
    }
};

template <class Itf, class K>
class RoundT : public EntityT<Itf>
{
public:
    // If K inherits center from a base, the member pointer has the base's type and pointOut casts
    // to that base. For an arc the cast still succeeds, since OdDbArc derives from OdDbCircle.
    HRESULT get_Center(VARIANT* out) override { return this->pointOut(&K::center, out); }
    HRESULT put_Center(VARIANT value) override { return this->pointIn(&K::setCenter, value); }
    HRESULT get_Radius(double* out) override
    {
        return this->template realOut<K>([](K* round) { return round->radius(); }, out);
    }
    HRESULT put_Radius(double value) override { return this->lengthIn(&K::setRadius, value, "radius"); }
};

class Circle : public RoundT<IAcadCircle, OdDbCircle>
{
};

class Arc : public RoundT<IAcadArc, OdDbArc>
{
public:
    HRESULT get_StartAngle(double* out) override
    {
        return realOut<OdDbArc>([](OdDbArc* arc) { return arc->startAngle(); }, out);
    }
    // Start and end are set by separate calls, each an undo step of its own, so between the two
    // the arc runs from the new start to the old end.
    HRESULT put_StartAngle(double value) override { return angleIn(&OdDbArc::setStartAngle, value); }
    HRESULT get_EndAngle(double* out) override
    {
        return realOut<OdDbArc>([](OdDbArc* arc) { return arc->endAngle(); }, out);
    }
    HRESULT put_EndAngle(double value) override { return angleIn(&OdDbArc::setEndAngle, value); }
};

// Serves plain OdDbText objects: odOxMakeObject compares the exact class and gives the derived
// kinds to EntityT<IAcadEntity>.
class Text : public EntityT<IAcadText>
{
public:
    HRESULT get_TextString(BSTR* out) override
    {
        return readAs<OdDbText>([&](OdDbText* text) { return textOut(text->textString(), out); });
    }
    HRESULT put_TextString(BSTR value) override
    {
        const QString string = KrQStringFromBstr(value);
        return changeAs<OdDbText>([&](OdDbText* text) {
            text->setTextString(OdString(string));
            return S_OK;
        });
    }
    HRESULT get_InsertionPoint(VARIANT* out) override { return pointOut(&OdDbText::position, out); }
    HRESULT put_InsertionPoint(VARIANT value) override { return pointIn(&OdDbText::setPosition, value); }
    HRESULT get_Height(double* out) override
    {
        return realOut<OdDbText>([](OdDbText* text) { return text->height(); }, out);
    }
    HRESULT put_Height(double value) override { return lengthIn(&OdDbText::setHeight, value, "height"); }
};

class LWPolyline : public EntityT<IAcadLWPolyline>
{
public:
    HRESULT get_Coordinates(VARIANT* out) override
    {
        if (!out)
            return E_INVALIDARG;
        VariantInit(out);
        return readAs<OdDbPolyline>([&](OdDbPolyline* polyline) {
            // Holds the vertices as flat x, y pairs: (0, 0) and (4, 3) give 0, 0, 4, 3. The list
            // is therefore twice as long as the vertex count.
            std::vector<double> numbers;
            for (const OdDbPolyline::Vertex& vertex : polyline->vertices()) {
                numbers.push_back(vertex.point.x);
                numbers.push_back(vertex.point.y);
            }
            return odOxNumbersToVariant(numbers, out);
        });
    }
    HRESULT put_Coordinates(VARIANT value) override
    {
        std::vector<OdGePoint2d> vertices;
        // The list is converted in full first, so a malformed one leaves the polyline as it was
        // and opens no undo step.
        const HRESULT hr = odOxVerticesFromVariant(value, &vertices);
        if (FAILED(hr))
            return hr;
        return changeAs<OdDbPolyline>([&](OdDbPolyline* polyline) {
            odOxSetVertices(polyline, vertices);
            return S_OK;
        });
    }
    HRESULT get_Closed(VARIANT_BOOL* out) override
    {
        if (!out)
            return E_INVALIDARG;
        // COM's true is -1 and not 1, so the bool is mapped by hand.
        return readAs<OdDbPolyline>([&](OdDbPolyline* polyline) {
            *out = polyline->isClosed() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT put_Closed(VARIANT_BOOL closed) override
    {
        return changeAs<OdDbPolyline>([&](OdDbPolyline* polyline) {
            // Compared with VARIANT_FALSE, so a client that passes 1 in place of -1 also closes
            // the polyline.
            polyline->setClosed(closed != VARIANT_FALSE);
            return S_OK;
        });
    }
};

class Point : public EntityT<IAcadPoint>
{
public:
    // Coordinates is a single 3D point here, not the flat x, y list of LWPolyline.
    HRESULT get_Coordinates(VARIANT* out) override { return pointOut(&OdDbPoint::position, out); }
    HRESULT put_Coordinates(VARIANT value) override { return pointIn(&OdDbPoint::setPosition, value); }
};

class PaperViewport : public EntityT<IAcadPViewport>
{
public:
    HRESULT get_Width(double* out) override { return size(out, true); }
    HRESULT get_Height(double* out) override { return size(out, false); }

private:
    // In contrast to readAs, an object of another type gives 0.0 and S_OK here and not an error.
    HRESULT size(double* out, bool width)
    {
        if (!out)
            return E_INVALIDARG;
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(m_id);
            auto* viewport = dynamic_cast<OdDbViewport*>(object.get());
            *out = !viewport ? 0.0 : width ? viewport->width() : viewport->height();
            return S_OK;
        });
    }
};

// Items of a collection or block by a position or a name.
HRESULT itemId(const VARIANT& index, const OdArray<OdDbObjectId>& ids,
               const std::function<OdDbObjectId(const QString&)>& byName, OdDbObjectId* found)
{
    VARIANT plain;
    VariantInit(&plain);
    // Follows VT_BYREF, which a client may use to pass a variable, and makes a plain copy. The
    // copy belongs to this function, which has to clear it when it holds a string.
    HRESULT hr = VariantCopyInd(&plain, &index);
    if (FAILED(hr))
        return hr;
    // A string is taken as a name and not converted, so "3" looks for an item called 3 and not for
    // position 3.
    if (plain.vt == VT_BSTR) {
        const QString name = KrQStringFromBstr(plain.bstrVal);
        VariantClear(&plain);
        *found = byName ? byName(name) : OdDbObjectId();
        return found->isNull() ? odOxInvalidArgument(QStringLiteral("No item is named \"%1\"").arg(name)) : S_OK;
    }
    // Turns other types into a LONG, so a position sent as the double 2.0 becomes 2. A value that
    // cannot be converted gives the conversion's own error.
    hr = VariantChangeType(&plain, &plain, 0, VT_I4);
    if (FAILED(hr)) {
        VariantClear(&plain);
        return hr;
    }
    const LONG position = plain.lVal;
    // Positions start at 0: with three items, 0 to 2 are found, while -1 and 3 are refused. A
    // VT_I4 holds no memory, so the copy needs no clearing from here on.
    if (position < 0 || position >= LONG(ids.length()))
        return odOxInvalidArgument(QStringLiteral("No item at %1").arg(position));
    *found = ids[unsigned(position)];
    return S_OK;
}

template <class Out>
HRESULT objectOut(const OdDbObjectId& id, IDispatch* application, Out** out)
{
    // The interface id comes from the type of out, so the cast to void** and the interface asked
    // for cannot disagree.
    return odOxMakeObject(id, application, Out::iid(), reinterpret_cast<void**>(out));
}

// Item and Count of a collection: ids() gives its items' ids now, byName
// the id of a name (null when none).
template <class Out, class Ids>
HRESULT itemOut(const VARIANT& index, Ids ids, const std::function<OdDbObjectId(const QString&)>& byName,
                IDispatch* application, Out** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    return odOxGuard([&] {
        OdDbObjectId id;
        // ids() runs afresh for each request, so a position refers to the items as they are now
        // and can mean another item after one is added or erased.
        const HRESULT hr = itemId(index, ids(), byName, &id);
        return FAILED(hr) ? hr : objectOut(id, application, out);
    });
}

template <class Ids>
HRESULT countOut(Ids ids, LONG* out)
{
    if (!out)
        return E_INVALIDARG;
    // Counts the same list that Item indexes, so positions 0 to Count - 1 are the valid ones at
    // that moment.
    return odOxGuard([&] {
        *out = LONG(ids().length());
        return S_OK;
    });
}

HRESULT enumeratorOut(const OdArray<OdDbObjectId>& ids, IDispatch* application, IUnknown** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::vector<CComVariant> items;
    // The objects are made up front, so the enumeration works on a snapshot and does not see items
    // added later. One item that cannot be made fails the whole call, and those made so far are
    // released with the vector.
    for (const OdDbObjectId& id : ids) {
        CComPtr<IDispatch> object;
        const HRESULT hr = odOxMakeObject(id, application, IDispatch::iid(), reinterpret_cast<void**>(&object));
        if (FAILED(hr))
            return hr;
        items.emplace_back(object.p);
    }
    return KrComCreateEnumVARIANT(items, out);
}

class Block : public ObjectT<IAcadBlock>
{
public:
    HRESULT Item(VARIANT index, IAcadEntity** out) override
    {
        // There is no name lookup for entities: byName is null, so a string index is answered as
        // not found.
        return itemOut(index, [this] { return entities(); }, nullptr, m_application, out);
    }
    HRESULT get_Count(LONG* out) override
    {
        return countOut([this] { return entities(); }, out);
    }
    HRESULT get__NewEnum(IUnknown** out) override
    {
        return odOxGuard([&] { return enumeratorOut(entities(), m_application, out); });
    }
    HRESULT get_Name(BSTR* out) override
    {
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(m_id);
            auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
            return textOut(block ? QString(block->getName()) : QString(), out);
        });
    }

    // The Add methods share one course: read the arguments, set *out to null through noResult if
    // one is bad, then build the entity in memory and let add() put it in the block.
    HRESULT AddLine(VARIANT start, VARIANT end, IAcadLine** out) override
    {
        OdGePoint3d a, b;
        HRESULT hr = odOxPointFromVariant(start, &a);
        if (SUCCEEDED(hr))
            hr = odOxPointFromVariant(end, &b);
        if (FAILED(hr))
            return noResult(hr, out);
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(a);
        line->setEndPoint(b);
        return add(line.get(), out);
    }
    HRESULT AddCircle(VARIANT center, double radius, IAcadCircle** out) override
    {
        OdGePoint3d c;
        HRESULT hr = odOxPointFromVariant(center, &c);
        if (SUCCEEDED(hr))
            hr = positive(radius, "radius");
        if (FAILED(hr))
            return noResult(hr, out);
        OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter(c);
        circle->setRadius(radius);
        return add(circle.get(), out);
    }
    HRESULT AddArc(VARIANT center, double radius, double startAngle, double endAngle, IAcadArc** out) override
    {
        OdGePoint3d c;
        HRESULT hr = odOxPointFromVariant(center, &c);
        if (SUCCEEDED(hr))
            hr = positive(radius, "radius");
        // The angles are tested only if the earlier checks passed, so the first reason found is
        // the one reported.
        if (SUCCEEDED(hr) && (!std::isfinite(startAngle) || !std::isfinite(endAngle)))
            hr = odOxInvalidArgument(QStringLiteral("An angle is a finite number"));
        if (FAILED(hr))
            return noResult(hr, out);
        OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter(c);
        arc->setRadius(radius);
        arc->setStartAngle(startAngle);
        arc->setEndAngle(endAngle);
        return add(arc.get(), out);
    }
    HRESULT AddText(BSTR textString, VARIANT insertionPoint, double height, IAcadText** out) override
    {
        OdGePoint3d at;
        HRESULT hr = odOxPointFromVariant(insertionPoint, &at);
        if (SUCCEEDED(hr))
            hr = positive(height, "height");
        if (FAILED(hr))
            return noResult(hr, out);
        OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
        text->setTextString(OdString(KrQStringFromBstr(textString)));
        text->setPosition(at);
        text->setHeight(height);
        return add(text.get(), out);
    }
    HRESULT AddLightWeightPolyline(VARIANT verticesList, IAcadLWPolyline** out) override
    {
        std::vector<OdGePoint2d> vertices;
        const HRESULT hr = odOxVerticesFromVariant(verticesList, &vertices);
        if (FAILED(hr))
            return noResult(hr, out);
        OdSmartPtr<OdDbPolyline> polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        odOxSetVertices(polyline.get(), vertices);
        return add(polyline.get(), out);
    }
    HRESULT AddPoint(VARIANT position, IAcadPoint** out) override
    {
        OdGePoint3d at;
        const HRESULT hr = odOxPointFromVariant(position, &at);
        if (FAILED(hr))
            return noResult(hr, out);
        OdSmartPtr<OdDbPoint> point = OdRxObjectImpl<OdDbPoint>::createObject();
        point->setPosition(at);
        return add(point.get(), out);
    }

private:
    // An object that is no block gives an empty list, so Count is 0 and Item finds nothing. One
    // that does not open throws, so callers have to run this under a guard.
    OdArray<OdDbObjectId> entities() const
    {
        const OdDbObjectPtr object = openForRead(m_id);
        auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
        return block ? block->entityIds() : OdArray<OdDbObjectId>();
    }
    template <class Out>
    static HRESULT noResult(HRESULT hr, Out** out)
    {
        // Needed on an early refusal, where add() and its own clearing are not reached. A null out
        // has not been checked yet at that point.
        if (out)
            *out = nullptr;
        return hr;
    }
    static HRESULT positive(double value, const char* what)
    {
        return value > 0.0 && std::isfinite(value)
                   ? S_OK
                   : odOxInvalidArgument(QStringLiteral("The %1 must be above 0").arg(QLatin1String(what)));
    }
    // Appends the entity, with the drawing's current layer, colour and line
    // type, as one undo step, and answers its object.
    template <class Out>
    HRESULT add(OdDbEntity* entity, Out** out)
    {
        // A null out is refused before anything is appended, so the drawing gains no entity that
        // the caller has no way to receive.
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        OdDbObjectId id;
        const HRESULT hr = odOxGuard([&] {
            const OdOxUndoStep step(m_id.database());
            const OdDbObjectPtr object = m_id.openObject(OdDb::kForWrite);
            auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
            if (!block)
                return odOxFailure(QStringLiteral("The block is gone"));
            // The block's database is passed in because the new entity belongs to none until it is
            // appended.
            entity->setDatabaseDefaults(block->database());
            id = block->appendEntity(entity);
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        // Runs after the guarded body, so the undo step is over and the block released before the
        // new entity is opened by its id.
        return objectOut(id, m_application, out);
    }
};

// Itf is IAcadCollection or one derived from it.
template <class Itf>
class CollectionT : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<Itf>
{
public:
    BEGIN_COM_MAP(CollectionT)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IAcadCollection, Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    END_COM_MAP()

    HRESULT Item(VARIANT index, IAcadObject** out) override
    {
        return itemOut(
            index, [this] { return itemIds(); }, [this](const QString& name) { return named(name); }, m_application,
            out);
    }
    HRESULT get_Count(LONG* out) override
    {
        return countOut([this] { return itemIds(); }, out);
    }
    HRESULT get__NewEnum(IUnknown** out) override
    {
        return odOxGuard([&] { return enumeratorOut(itemIds(), m_application, out); });
    }
    HRESULT get_Application(IDispatch** out) override { return applicationOut(m_application, out); }

    // This field and the next two are filled in by makeCollection before the pointer is handed
    // out.
    OdDbObjectId m_source;
    OdOxCollectionKind m_kind = OdOxCollectionKind::kSymbolTable;
    CComPtr<IDispatch> m_application;

protected:
    // The items now: records or entries that are not erased.
    OdArray<OdDbObjectId> itemIds() const
    {
        OdArray<OdDbObjectId> ids;
        if (m_source.isNull())
            return ids;
        const OdDbObjectPtr object = openForRead(m_source);
        if (m_kind == OdOxCollectionKind::kSymbolTable) {
            if (auto* table = dynamic_cast<OdDbSymbolTable*>(object.get()))
                ids = table->recordIds();
        } else if (auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get())) {
            // Entries with an invalid or erased id are left out here, which keeps Count, Item and
            // the enumerator in step, since all three use this list.
            for (const OdDbDictionary::Entry& entry : dictionary->entries())
                if (entry.id.isValid() && !entry.id.isErased())
                    ids.append(entry.id);
        }
        return ids;
    }
    // Goes by the type of the opened object and does not look at m_kind. An id that is invalid or
    // erased becomes the null id, so callers need a single isNull test.
    OdDbObjectId named(const QString& name) const
    {
        if (m_source.isNull())
            return OdDbObjectId();
        const OdDbObjectPtr object = openForRead(m_source);
        OdDbObjectId id;
        if (auto* table = dynamic_cast<OdDbSymbolTable*>(object.get()))
            id = table->getAt(OdString(name));
        else if (auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get()))
            id = dictionary->getAt(OdString(name));
        return id.isValid() && !id.isErased() ? id : OdDbObjectId();
    }

    OdOxLiveObject m_live;
};

using Collection = CollectionT<IAcadCollection>;

class Layers : public CollectionT<IAcadLayers>
{
public:
    HRESULT Add(BSTR name, IAcadLayer** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        const QString text = KrQStringFromBstr(name);
        // The name is checked before the lookup, so an invalid one is refused without opening the
        // table.
        if (!odSymbolNameValid(text))
            return odOxInvalidArgument(QStringLiteral("\"%1\" is no name for a layer").arg(text));
        OdDbObjectId id;
        const HRESULT hr = odOxGuard([&] {
            // Adding a name that exists is no error: the existing layer is returned and no undo
            // step is opened.
            id = named(text);
            if (!id.isNull())
                return S_OK; // the layer of that name
            const OdOxUndoStep step(m_source.database());
            const OdDbObjectPtr object = m_source.openObject(OdDb::kForWrite);
            auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
            if (!table)
                return odOxFailure(QStringLiteral("The drawing has no layer table"));
            OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
            // Has to come before add(), so that the record enters the table under the name that
            // named() looks for later.
            layer->setName(OdString(text));
            id = table->add(layer.get());
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        return objectOut(id, m_application, out);
    }
};

template <class T>
HRESULT makeBound(const OdDbObjectId& id, IDispatch* application, REFIID iid, void** ppv)
{
    CComPtr<CComObject<T>> object;
    const HRESULT hr = KrComNewObject(object);
    if (FAILED(hr))
        return hr;
    object->bind(id, application);
    // object holds one reference and QueryInterface adds the caller's. If iid is not supported,
    // the local reference is the last one, and the new automation object is destroyed on return.
    return object->QueryInterface(iid, ppv);
}
} // namespace

// Chooses the automation class from the type of the drawing object. The general tests come last,
// so a type without a class of its own ends at EntityT<IAcadEntity> if it is an entity and at
// ObjectT<IAcadObject> if not.
HRESULT odOxMakeObject(const OdDbObjectId& id, IDispatch* application, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    return odOxGuard([&] {
        OdDbObjectPtr object;
        // This form of openObject returns a status, so an id that does not open is reported as a
        // bad argument with its own message.
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk)
            return odOxInvalidArgument(QStringLiteral("The id names no object of an open drawing"));
        OdDbObject* o = object.get();
        if (dynamic_cast<OdDbLayerTableRecord*>(o))
            return makeBound<RecordT<IAcadLayer>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbLinetypeTableRecord*>(o))
            return makeBound<RecordT<IAcadLineType>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbDimStyleTableRecord*>(o))
            return makeBound<RecordT<IAcadDimStyle>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbTextStyleTableRecord*>(o))
            return makeBound<RecordT<IAcadTextStyle>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbUCSTableRecord*>(o))
            return makeBound<RecordT<IAcadUCS>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbViewportTableRecord*>(o))
            return makeBound<RecordT<IAcadViewport>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbLayout*>(o))
            return makeBound<RecordT<IAcadLayout>>(id, application, iid, ppv);
        if (dynamic_cast<OdDbBlockTableRecord*>(o))
            return makeBound<Block>(id, application, iid, ppv);
        if (dynamic_cast<OdDbViewport*>(o))
            return makeBound<PaperViewport>(id, application, iid, ppv);
        if (dynamic_cast<OdDbLine*>(o))
            return makeBound<Line>(id, application, iid, ppv);
        if (dynamic_cast<OdDbArc*>(o)) // before the circle it derives from
            return makeBound<Arc>(id, application, iid, ppv);
        if (dynamic_cast<OdDbCircle*>(o))
            return makeBound<Circle>(id, application, iid, ppv);
        if (dynamic_cast<OdDbText*>(o) && o->isA() == OdDbText::desc()) // not its attribute kinds
            return makeBound<Text>(id, application, iid, ppv);
        if (dynamic_cast<OdDbPolyline*>(o))
            return makeBound<LWPolyline>(id, application, iid, ppv);
        if (dynamic_cast<OdDbPoint*>(o))
            return makeBound<Point>(id, application, iid, ppv);
        if (dynamic_cast<OdDbEntity*>(o))
            return makeBound<EntityT<IAcadEntity>>(id, application, iid, ppv);
        return makeBound<ObjectT<IAcadObject>>(id, application, iid, ppv);
    });
}

namespace {
template <class T>
HRESULT makeCollection(const OdDbObjectId& source, OdOxCollectionKind kind, IDispatch* application,
                       IAcadCollection** collection)
{
    // Holds the new collection's first reference. Detach below passes it to the caller without a
    // Release, while an early return drops it.
    CComPtr<CComObject<T>> object;
    const HRESULT hr = KrComNewObject(object);
    if (FAILED(hr))
        return hr;
    object->m_source = source;
    object->m_kind = kind;
    object->m_application = application;
    *collection = object.Detach();
    return S_OK;
}
} // namespace

HRESULT odOxMakeCollection(const OdDbObjectId& source, OdOxCollectionKind kind, IDispatch* application,
                           IAcadCollection** collection)
{
    if (!collection)
        return E_INVALIDARG;
    *collection = nullptr;
    // The layer table's collection also adds layers.
    bool layers = false;
    // Only the layer table of the source's own database gets Layers, and with it Add. A null
    // source skips the test and becomes a plain, empty collection.
    if (kind == OdOxCollectionKind::kSymbolTable && !source.isNull()) {
        const OdDbDatabase* db = source.database();
        layers = db && source == db->getLayerTableId();
    }
    return layers ? makeCollection<Layers>(source, kind, application, collection)
                  : makeCollection<Collection>(source, kind, application, collection);
}

IUnknown* OdOxGetIUnknownOfObject(const OdDbObjectId& id, IDispatch* application)
{
    IUnknown* object = nullptr;
    // Null stands for any failure, as the return type has no room for an HRESULT; otherwise the
    // caller owns the reference.
    if (FAILED(odOxMakeObject(id, application, IUnknown::iid(), reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}
