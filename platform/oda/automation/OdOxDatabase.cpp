// The automation object of a drawing database.
#include "OdOxAutomation.h"
#include "OdOxObjects.h"
#include "KrComGuid.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdResBuf.h"
#include "OdSmartPtr.h"
#include <functional>

namespace {
// Presents one drawing database to COM clients as an automation object. Drawing members share
// private helpers that fetch the bound database, run their work in the library's guard, and wrap
// the resulting ids as collections or objects with the stored application as parent. The database
// pointer is not owned: a reactor embedded in the object clears it when the database goes, and
// later drawing calls then fail with "The drawing is closed". An object from the class factory
// starts unbound and needs SetDatabase first, while odOxMakeDatabaseObject binds at once.
class Database;

// Tells the database object when its database goes.
class DatabaseWatcher : public OdDbDatabaseReactor
{
public:
    void goodbye(const OdDbDatabase* db) override;
    Database* owner = nullptr;
};

// The three interface bases each bring their own IUnknown, so a conversion to IUnknown has to name
// one of them; odOxMakeDatabaseObject goes through IAcadDatabase.
class Database : public CComObjectRootEx<CComMultiThreadModel>,
                 public IDispatchImpl<IAcadDatabase>,
                 public IAcadBaseDatabase,
                 public IRetrieveApplication
{
public:
    BEGIN_COM_MAP(Database)
    COM_INTERFACE_ENTRY(IAcadDatabase)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadBaseDatabase)
    COM_INTERFACE_ENTRY(IRetrieveApplication)
    END_COM_MAP()

    Database() { m_watcher.owner = this; }
    // The watcher lives inside this object, so it must be off the database's reactor list before
    // the memory goes; otherwise the database would later notify a destroyed reactor.
    void FinalRelease() { unbind(); }

    // Called from the database's own goodbye notification, so it only forgets the pointer and does
    // not call removeReactor on a database that is going away.
    void databaseGone() { m_database = nullptr; }

    // --- binding ------------------------------------------------------------------------
    HRESULT SetDatabase(OdDbDatabase** ppDatabase) override
    {
        // Only the address is required: a null pointer stored at that address is accepted and
        // leaves the object unbound.
        if (!ppDatabase)
            return E_INVALIDARG;
        // Detaching first keeps the watcher off the former database, whose goodbye would otherwise
        // clear the new binding. Binding the same database again also ends with one registration.
        unbind();
        m_database = *ppDatabase;
        if (m_database)
            m_database->addReactor(&m_watcher);
        return S_OK;
    }
    HRESULT GetDatabase(OdDbDatabase** ppDatabase) override
    {
        if (!ppDatabase)
            return E_INVALIDARG;
        *ppDatabase = m_database;
        // An unbound object stores null and answers E_FAIL. The pointer given out carries no
        // reference and is valid only as long as the database lives.
        return m_database ? S_OK : E_FAIL;
    }
    HRESULT GetClassID(CLSID* pClsid) override
    {
        if (!pClsid)
            return E_INVALIDARG;
        if (!m_database)
            return closed();
        return KrGuidFromString(m_database->getClassID(), pClsid) ? S_OK : E_FAIL;
    }
    HRESULT SetApplicationObject(IDispatch* pAppDisp) override
    {
        // The smart pointer adds a reference to the new application and releases the one held
        // before; null just drops the parent.
        m_application = pAppDisp;
        return S_OK;
    }
    HRESULT GetApplicationObject(IDispatch** ppAppDisp) override
    {
        if (!ppAppDisp)
            return E_INVALIDARG;
        // The caller receives a reference of its own. With no application set, the result is null
        // with S_OK.
        return m_application.CopyTo(ppAppDisp);
    }

    // --- IAcadDatabase -------------------------------------------------------------------
    HRESULT get_ModelSpace(IAcadBlock** out) override { return block(out, true); }
    HRESULT get_PaperSpace(IAcadBlock** out) override { return block(out, false); }
    // The member function pointer is not called here; collection() invokes it on the database once
    // that is known to be there.
    HRESULT get_Blocks(IAcadCollection** out) override { return table(out, &OdDbDatabase::getBlockTableId); }
    HRESULT CopyObjects(VARIANT, VARIANT, VARIANT*, VARIANT* out) override
    {
        // The result is made an empty variant before the refusal, so a caller can clear it without
        // meeting uninitialised contents.
        if (out)
            VariantInit(out);
        return KrComReportError(E_NOTIMPL, QStringLiteral("The automation library makes no drawing objects"),
                                IAcadDatabase::iid(), QStringLiteral("ZOLT_DB_X"));
    }
    HRESULT get_Groups(IAcadCollection** out) override { return dictionary(out, &OdDbDatabase::getGroupDictionaryId); }
    HRESULT get_DimStyles(IAcadCollection** out) override { return table(out, &OdDbDatabase::getDimStyleTableId); }
    HRESULT get_Layers(IAcadCollection** out) override { return table(out, &OdDbDatabase::getLayerTableId); }
    HRESULT get_Linetypes(IAcadCollection** out) override { return table(out, &OdDbDatabase::getLinetypeTableId); }
    HRESULT get_Dictionaries(IAcadCollection** out) override
    {
        // The named objects dictionary is itself the collection, so its entries are the drawing's
        // top-level dictionaries.
        return dictionary(out, &OdDbDatabase::getNamedObjectsDictionaryId);
    }
    HRESULT get_RegisteredApplications(IAcadCollection** out) override
    {
        return table(out, &OdDbDatabase::getRegAppTableId);
    }
    HRESULT get_TextStyles(IAcadCollection** out) override { return table(out, &OdDbDatabase::getTextStyleTableId); }
    HRESULT get_UserCoordinateSystems(IAcadCollection** out) override
    {
        return table(out, &OdDbDatabase::getUCSTableId);
    }
    HRESULT get_Views(IAcadCollection** out) override { return table(out, &OdDbDatabase::getViewTableId); }
    HRESULT get_Viewports(IAcadCollection** out) override { return table(out, &OdDbDatabase::getViewportTableId); }
    HRESULT get_ElevationModelSpace(double* out) override { return real(QStringLiteral("ELEVATION"), out); }
    HRESULT put_ElevationModelSpace(double value) override { return setReal(QStringLiteral("ELEVATION"), value); }
    HRESULT get_ElevationPaperSpace(double* out) override { return real(QStringLiteral("PELEVATION"), out); }
    HRESULT put_ElevationPaperSpace(double value) override { return setReal(QStringLiteral("PELEVATION"), value); }
    // The model-space limits: lower-left x and y, upper-right x and y.
    HRESULT get_Limits(VARIANT* out) override
    {
        if (!out)
            return E_INVALIDARG;
        // Done before the database is checked, so a closed drawing leaves an empty variant and not
        // an undefined one.
        VariantInit(out);
        return withDatabase([&](OdDbDatabase* db) {
            const OdGePoint2d low = db->getSysVar(OdString("LIMMIN"))->getPoint2d();
            const OdGePoint2d high = db->getSysVar(OdString("LIMMAX"))->getPoint2d();
            SAFEARRAY* corners = SafeArrayCreateVector(VT_R8, 0, 4);
            if (!corners)
                return E_OUTOFMEMORY;
            const double values[] = {low.x, low.y, high.x, high.y};
            for (LONG i = 0; i < 4; ++i)
                SafeArrayPutElement(corners, &i, &values[i]);
            // The variant is filled in only after the array is complete. From here the caller owns
            // the array and frees it by clearing the variant.
            out->vt = VT_ARRAY | VT_R8;
            out->parray = corners;
            return S_OK;
        });
    }
    HRESULT put_Limits(VARIANT value) override
    {
        return withDatabase([&](OdDbDatabase* db) {
            CComVariant corners;
            // VariantCopyInd follows a by-reference variant and yields a copy that corners frees
            // on every return. The type test is exact: an array of integers or of variants is
            // refused, even when its elements hold numbers.
            if (FAILED(VariantCopyInd(&corners, &value)) || corners.vt != (VT_ARRAY | VT_R8) ||
                SafeArrayGetDim(corners.parray) != 1)
                return odOxInvalidArgument(QStringLiteral("Limits are an array of four numbers"));
            // These starting bounds describe an empty array, so they would fail the length test
            // below if they were left unset.
            LONG low = 0, high = -1;
            SafeArrayGetLBound(corners.parray, 1, &low);
            SafeArrayGetUBound(corners.parray, 1, &high);
            // Tests the length without assuming a lower bound: 0 to 3 and 1 to 4 both pass, 0 to 2
            // does not.
            if (high - low != 3)
                return odOxInvalidArgument(QStringLiteral("Limits are an array of four numbers"));
            double v[4] = {0, 0, 0, 0};
            for (LONG i = 0; i < 4; ++i) {
                // Indexes follow the array's own lower bound: for an array running from 1 to 4, i
                // = 0 reads element 1 into v[0] and i = 3 reads element 4 into v[3].
                const LONG at = low + i;
                SafeArrayGetElement(corners.parray, &at, &v[i]);
            }
            // The values 0, 0, 420, 297 store LIMMIN as (0, 0) and LIMMAX as (420, 297), the same
            // order that get_Limits returns.
            db->setSysVar(OdString("LIMMIN"), OdResBuf::newRb(kRtPoint2d, OdGePoint2d(v[0], v[1])));
            db->setSysVar(OdString("LIMMAX"), OdResBuf::newRb(kRtPoint2d, OdGePoint2d(v[2], v[3])));
            return S_OK;
        });
    }
    HRESULT HandleToObject(BSTR handle, IDispatch** out) override
    {
        // Converted up front because the text serves both the lookup and the refusal message.
        const QString text = KrQStringFromBstr(handle);
        return objectOut(
            out,
            [&](OdDbDatabase* db) {
                bool ok = false;
                // Handles are hexadecimal, so "1F" means 31. Text that does not parse gives a null
                // id and ends in the same refusal as an unknown handle.
                const OdDbHandle value = OdDbHandle::fromHex(OdString(text), &ok);
                const OdDbObjectId id = ok ? db->getOdDbObjectId(value) : OdDbObjectId();
                // An erased object can still have an id in the database, so it is turned into a
                // null id here and reported as not found.
                return id.isValid() && !id.isErased() ? id : OdDbObjectId();
            },
            QStringLiteral("No object has the handle \"%1\"").arg(text));
    }
    HRESULT ObjectIdToObject(LONG_PTR objectId, IDispatch** out) override
    {
        return objectOut(
            out,
            [&](OdDbDatabase* db) {
                const OdDbObjectId id = OdOxObjectIdFromKey(objectId);
                // The table of numbers is shared by the whole process, so a known number may
                // belong to another open drawing; comparing databases refuses it here.
                return id.database() == db && !id.isErased() ? id : OdDbObjectId();
            },
            QStringLiteral("%1 is no object id of this drawing").arg(objectId));
    }
    HRESULT get_Layouts(IAcadCollection** out) override
    {
        return dictionary(out, &OdDbDatabase::getLayoutDictionaryId);
    }
    HRESULT get_PlotConfigurations(IAcadCollection** out) override
    {
        // This dictionary is found by its name and not by a database member, hence a lambda;
        // collection() accepts either form.
        return dictionary(out, [](OdDbDatabase* db) { return namedEntry(db, "ACAD_PLOTSETTINGS"); });
    }
    HRESULT get_Preferences(IDispatch** out) override { return notProvided(out, "database preferences"); }
    HRESULT get_FileDependencies(IDispatch** out) override { return notProvided(out, "file dependencies"); }
    HRESULT get_SummaryInfo(IDispatch** out) override { return notProvided(out, "summary information"); }
    HRESULT get_SectionManager(IDispatch** out) override { return notProvided(out, "section manager"); }
    HRESULT get_Materials(IAcadCollection** out) override
    {
        return dictionary(out, [](OdDbDatabase* db) { return namedEntry(db, "ACAD_MATERIAL"); });
    }

private:
    OdDbDatabase* database() const { return m_database; }

    // Runs body(database) in the library's guard; E_FAIL once the database
    // is gone.
    template <class Body>
    HRESULT withDatabase(Body body)
    {
        // The pointer is read afresh on each call and tested inside the guard, so body never
        // receives null. An object that was never bound gets the same answer as one whose drawing
        // has closed.
        return odOxGuard([&] {
            OdDbDatabase* db = database();
            return db ? body(db) : closed();
        });
    }
    // The object of the id that find(database) gives, as IDispatch; null
    // ids are refused with E_INVALIDARG and the reason.
    template <class Find>
    HRESULT objectOut(IDispatch** out, Find find, const QString& refusal)
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // The result was set to null beforehand, so a closed drawing or a refused id leaves no
        // stale pointer with the caller.
        return withDatabase([&](OdDbDatabase* db) {
            const OdDbObjectId id = find(db);
            if (id.isNull())
                return odOxInvalidArgument(refusal);
            // The interface id must match the type of out, because the pointer passes through
            // void** unchecked.
            return odOxMakeObject(id, m_application, IDispatch::iid(), reinterpret_cast<void**>(out));
        });
    }

    static HRESULT closed()
    {
        return KrComReportError(E_FAIL, QStringLiteral("The drawing is closed"), IAcadDatabase::iid(),
                                QStringLiteral("ZOLT_DB_X"));
    }
    static HRESULT notProvided(IDispatch** out, const char* what)
    {
        if (out)
            *out = nullptr;
        return KrComReportError(E_NOTIMPL,
                                QStringLiteral("The automation library provides no %1").arg(QLatin1String(what)),
                                IAcadDatabase::iid(), QStringLiteral("ZOLT_DB_X"));
    }
    static OdDbObjectId namedEntry(OdDbDatabase* db, const char* name)
    {
        // The smart pointer has to stay in scope while the dictionary is used, since named is only
        // a plain pointer into it.
        const OdDbObjectPtr object = KrOpenForReadOrNull(db->getNamedObjectsDictionaryId());
        auto* named = dynamic_cast<OdDbDictionary*>(object.get());
        // The cast gives null both when the dictionary could not be opened and when the object is
        // of another kind. Either case yields a null id.
        return named ? named->getAt(OdString(name)) : OdDbObjectId();
    }

    template <class Source>
    HRESULT collection(IAcadCollection** out, OdOxCollectionKind kind, Source source)
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        return withDatabase([&](OdDbDatabase* db) {
            // std::invoke calls a member function pointer as db->source() and a lambda as
            // source(db), which lets table() and dictionary() take both.
            return odOxMakeCollection(std::invoke(source, db), kind, m_application, out);
        });
    }
    template <class Source>
    HRESULT table(IAcadCollection** out, Source source)
    {
        return collection(out, OdOxCollectionKind::kSymbolTable, source);
    }
    template <class Source>
    HRESULT dictionary(IAcadCollection** out, Source source)
    {
        return collection(out, OdOxCollectionKind::kDictionary, source);
    }

    HRESULT block(IAcadBlock** out, bool model)
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        return withDatabase([&](OdDbDatabase* db) {
            const OdDbObjectId id = model ? db->getModelSpaceId() : db->getPaperSpaceId();
            // Asks for IAcadBlock directly, matching the type of out behind the cast.
            return odOxMakeObject(id, m_application, IAcadBlock::iid(), reinterpret_cast<void**>(out));
        });
    }

    HRESULT real(const QString& name, double* out)
    {
        if (!out)
            return E_INVALIDARG;
        // On a closed drawing the function fails before writing, so the caller's number keeps its
        // former value.
        return withDatabase([&](OdDbDatabase* db) {
            *out = db->getSysVar(OdString(name))->getDouble();
            return S_OK;
        });
    }
    HRESULT setReal(const QString& name, double value)
    {
        return withDatabase([&](OdDbDatabase* db) {
            db->setSysVar(OdString(name), OdResBuf::newRb(kRtReal, value));
            return S_OK;
        });
    }

    // Harmless when nothing is bound, so SetDatabase and FinalRelease call it without a test. The
    // reactor is removed first because that step still needs the pointer.
    void unbind()
    {
        if (m_database)
            m_database->removeReactor(&m_watcher);
        m_database = nullptr;
    }

    OdDbDatabase* m_database = nullptr; // cleared when the database goes
    CComPtr<IDispatch> m_application;
    // Held by value, so its lifetime is that of this object and not governed by reference counts;
    // unbind() must therefore run before destruction.
    OdStaticRxObject<DatabaseWatcher> m_watcher;
    OdOxLiveObject m_live;
};

void DatabaseWatcher::goodbye(const OdDbDatabase*)
{
    if (owner)
        owner->databaseGone();
}
} // namespace

// On success the caller owns one reference; on failure the result is null. A null database is
// allowed and gives an unbound object.
HRESULT odOxMakeDatabaseObject(OdDbDatabase* database, IDispatch* application, IUnknown** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CComPtr<CComObject<Database>> made;
    const HRESULT hr = KrComNewObject(made);
    if (FAILED(hr))
        return hr;
    // SetDatabase reads the pointer through the address during the call and does not keep the
    // address, so that of a parameter is enough.
    if (database)
        made->SetDatabase(&database);
    made->SetApplicationObject(application);
    *object = static_cast<IAcadDatabase*>(made.Detach());
    return S_OK;
}

// The factory takes no database, so its objects answer drawing calls with E_FAIL until a client
// binds them through IAcadBaseDatabase.
HRESULT odOxMakeDatabaseFactory(IClassFactory** factory)
{
    return KrComMakeClassFactory(&KrComCreateInstance<Database>, factory);
}
