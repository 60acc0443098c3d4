// The automation objects of drawing objects, and the collections.
#include "OdOxAutomation.h"
#include "OdOxObjects.h"
#include "KrComEvents.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <QHash>
#include <functional>
#include <mutex>

// --- the live objects and the id numbers ---------------------------------------------

namespace {
std::atomic<long> g_oxLiveObjects{0};

std::mutex g_oxIdMutex;
QHash<OdDbStub*, LONG_PTR>& idKeys()
{
    static auto* keys = new QHash<OdDbStub*, LONG_PTR>;
    return *keys;
}
// The ids hold their stubs: a number stays valid for the process.
QHash<LONG_PTR, OdDbObjectId>& idsByKey()
{
    static auto* ids = new QHash<LONG_PTR, OdDbObjectId>;
    return *ids;
}
LONG_PTR g_oxNextKey = 1;
} // namespace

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
HRESULT textOut(const QString& text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = KrBstrFromQString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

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
    BEGIN_COM_MAP(ObjectT)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    COM_INTERFACE_ENTRY2(IAcadObject, Itf)
    COM_INTERFACE_ENTRY(IAcadBaseObject)
    END_COM_MAP()

    void bind(const OdDbObjectId& id, IDispatch* application)
    {
        m_id = id;
        m_application = application;
    }

    HRESULT get_Handle(BSTR* out) override
    {
        return odOxGuard([&] { return textOut(openForRead(m_id)->getDbHandle().ascii(), out); });
    }
    HRESULT get_ObjectName(BSTR* out) override
    {
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(m_id);
            const char* name = nullptr;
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
    OdOxLiveObject m_live;
};

template <class Itf>
class RecordT : public ObjectT<Itf>
{
public:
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
    BEGIN_COM_MAP(EntityT)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    COM_INTERFACE_ENTRY2(IAcadObject, Itf)
    COM_INTERFACE_ENTRY2(IAcadEntity, Itf)
    COM_INTERFACE_ENTRY(IAcadBaseObject)
    END_COM_MAP()

    HRESULT get_Layer(BSTR* out) override
    {
        return odOxGuard([&] {
            const OdDbObjectPtr object = openForRead(this->m_id);
            auto* entity = dynamic_cast<OdDbEntity*>(object.get());
            return textOut(entity ? QString(entity->layer()) : QString(), out);
        });
    }
};

class PaperViewport : public EntityT<IAcadPViewport>
{
public:
    HRESULT get_Width(double* out) override { return size(out, true); }
    HRESULT get_Height(double* out) override { return size(out, false); }

private:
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
    HRESULT hr = VariantCopyInd(&plain, &index);
    if (FAILED(hr))
        return hr;
    if (plain.vt == VT_BSTR) {
        const QString name = KrQStringFromBstr(plain.bstrVal);
        VariantClear(&plain);
        *found = byName ? byName(name) : OdDbObjectId();
        return found->isNull() ? odOxInvalidArgument(QStringLiteral("No item is named \"%1\"").arg(name)) : S_OK;
    }
    hr = VariantChangeType(&plain, &plain, 0, VT_I4);
    if (FAILED(hr)) {
        VariantClear(&plain);
        return hr;
    }
    const LONG position = plain.lVal;
    if (position < 0 || position >= LONG(ids.length()))
        return odOxInvalidArgument(QStringLiteral("No item at %1").arg(position));
    *found = ids[unsigned(position)];
    return S_OK;
}

template <class Out>
HRESULT objectOut(const OdDbObjectId& id, IDispatch* application, Out** out)
{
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
        const HRESULT hr = itemId(index, ids(), byName, &id);
        return FAILED(hr) ? hr : objectOut(id, application, out);
    });
}

template <class Ids>
HRESULT countOut(Ids ids, LONG* out)
{
    if (!out)
        return E_INVALIDARG;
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

private:
    OdArray<OdDbObjectId> entities() const
    {
        const OdDbObjectPtr object = openForRead(m_id);
        auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
        return block ? block->entityIds() : OdArray<OdDbObjectId>();
    }
};

class Collection : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadCollection>
{
public:
    BEGIN_COM_MAP(Collection)
    COM_INTERFACE_ENTRY(IAcadCollection)
    COM_INTERFACE_ENTRY(IDispatch)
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

    OdDbObjectId m_source;
    OdOxCollectionKind m_kind = OdOxCollectionKind::kSymbolTable;
    CComPtr<IDispatch> m_application;

private:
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
            for (const OdDbDictionary::Entry& entry : dictionary->entries())
                if (entry.id.isValid() && !entry.id.isErased())
                    ids.append(entry.id);
        }
        return ids;
    }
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

template <class T>
HRESULT makeBound(const OdDbObjectId& id, IDispatch* application, REFIID iid, void** ppv)
{
    CComPtr<CComObject<T>> object;
    const HRESULT hr = KrComNewObject(object);
    if (FAILED(hr))
        return hr;
    object->bind(id, application);
    return object->QueryInterface(iid, ppv);
}
} // namespace

HRESULT odOxMakeObject(const OdDbObjectId& id, IDispatch* application, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    return odOxGuard([&] {
        OdDbObjectPtr object;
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
        if (dynamic_cast<OdDbEntity*>(o))
            return makeBound<EntityT<IAcadEntity>>(id, application, iid, ppv);
        return makeBound<ObjectT<IAcadObject>>(id, application, iid, ppv);
    });
}

HRESULT odOxMakeCollection(const OdDbObjectId& source, OdOxCollectionKind kind, IDispatch* application,
                           IAcadCollection** collection)
{
    if (!collection)
        return E_INVALIDARG;
    *collection = nullptr;
    CComPtr<CComObject<Collection>> object;
    const HRESULT hr = KrComNewObject(object);
    if (FAILED(hr))
        return hr;
    object->m_source = source;
    object->m_kind = kind;
    object->m_application = application;
    *collection = object.Detach();
    return S_OK;
}

IUnknown* OdOxGetIUnknownOfObject(const OdDbObjectId& id, IDispatch* application)
{
    IUnknown* object = nullptr;
    if (FAILED(odOxMakeObject(id, application, IUnknown::iid(), reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}
