// The drawing kit's automation library over a drawing of tests/dxf/data.
#include "KrComAtl.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "KrComTestDispatch.h"
#include "KrTestSupport.h"
#include "KrWinRegistry.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include "OdOxAutomation.h"
#include <QSet>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// A drawing with the layers "0" and "WALLS" and the line 40 on "WALLS".
struct KitDrawing
{
    QTemporaryDir registry;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    CComPtr<IDispatch> application;

    KitDrawing()
    {
        KrWin::SetRegistryFiles(registry.filePath("machine.ini"), registry.filePath("user.ini"));
        db = services.readFile(OdString(QStringLiteral(KR_DXF_TEST_DATA "/kept_2018.dxf")));
        application = KrComTestDispatch::Make();
        REQUIRE(application);
    }
    ~KitDrawing() { KrWin::SetRegistryFiles(QString(), QString()); }

    // The library found by its name; its database object made through its
    // class factory for the database's class id.
    CComPtr<IUnknown> makeDatabaseObject(HRESULT* result = nullptr)
    {
        CComPtr<IUnknown> object;
        KrCom::InProcessLibrary* library = KrCom::LoadInProcessLibrary(QString::fromLatin1(kOdOxLibraryName));
        if (!library)
            return object;
        auto* getClassObject =
            KrCom::GetInProcessFunction<HRESULT(REFCLSID, REFIID, void**)>(library, "DllGetClassObject");
        REQUIRE(bool(getClassObject));
        CLSID clsid = GUID_NULL;
        REQUIRE(KrGuidFromString(db->getClassID(), &clsid));
        CComPtr<IUnknown> unknown;
        HRESULT hr = getClassObject(clsid, IUnknown::iid(), reinterpret_cast<void**>(&unknown));
        if (SUCCEEDED(hr)) {
            CComQIPtr<IClassFactory> factory(unknown);
            REQUIRE(factory);
            hr = factory->CreateInstance(nullptr, IUnknown::iid(), reinterpret_cast<void**>(&object));
        }
        if (result)
            *result = hr;
        return object;
    }
};

QString textOf(BSTR text)
{
    const QString result = KrQStringFromBstr(text);
    SysFreeString(text);
    return result;
}
} // namespace

TEST_CASE_FIXTURE(KitDrawing, "the kit's automation library, found by its file name, makes the database object of "
                              "a drawing, whose collections and objects are the drawing's")
{
    const QString name = QString::fromLatin1(kOdOxLibraryName);
    if (KrInsideApplication())
        CHECK(KrCom::IsInProcessLibraryRegistered(name)); // the start-up registered it
    else
        odOxRegisterAutomationLibrary();
    REQUIRE(db);

    CComPtr<IUnknown> object = makeDatabaseObject();
    REQUIRE(object);
    CComQIPtr<IAcadBaseDatabase> base(object);
    REQUIRE(base);
    OdDbDatabase* raw = db.get();
    REQUIRE(base->SetDatabase(&raw) == S_OK);
    OdDbDatabase* bound = nullptr;
    CHECK(base->GetDatabase(&bound) == S_OK);
    CHECK(bound == db.get());
    CComQIPtr<IRetrieveApplication> retrieve(object);
    REQUIRE(retrieve);
    REQUIRE(retrieve->SetApplicationObject(application) == S_OK);
    CComQIPtr<IAcadDatabase> database(object);
    REQUIRE(database);

    CComPtr<IAcadCollection> layers;
    REQUIRE(database->get_Layers(&layers) == S_OK);
    LONG count = 0;
    REQUIRE(layers->get_Count(&count) == S_OK);
    CHECK(count == 2);
    CComPtr<IAcadObject> item;
    REQUIRE(layers->Item(CComVariant("0"), &item) == S_OK);
    CComQIPtr<IAcadLayer> layer(item);
    REQUIRE(layer);
    BSTR text = nullptr;
    REQUIRE(layer->get_Name(&text) == S_OK);
    CHECK(textOf(text) == "0");
    REQUIRE(layers->Item(CComVariant(1), &item) == S_OK);
    CComQIPtr<IAcadLayer> second(item);
    REQUIRE(second);
    REQUIRE(second->get_Name(&text) == S_OK);
    CHECK(textOf(text) == "WALLS");
    CHECK(layers->Item(CComVariant("walls"), &item) == S_OK);
    CHECK(layers->Item(CComVariant("NOSUCH"), &item) == E_INVALIDARG);
    CHECK(layers->Item(CComVariant(2), &item) == E_INVALIDARG);

    // The line by its handle: handle, layer and a number for its id.
    CComPtr<IDispatch> found;
    REQUIRE(database->HandleToObject(CComBSTR(QStringLiteral("40")), &found) == S_OK);
    CComQIPtr<IAcadEntity> line(found);
    REQUIRE(line);
    REQUIRE(line->get_Handle(&text) == S_OK);
    CHECK(textOf(text) == "40");
    REQUIRE(line->get_Layer(&text) == S_OK);
    CHECK(textOf(text) == "WALLS");
    REQUIRE(line->get_ObjectName(&text) == S_OK);
    CHECK(textOf(text) == "AcDbLine");
    CComPtr<IDispatch> parent;
    REQUIRE(line->get_Application(&parent) == S_OK);
    CHECK(parent.p == application.p);
    CHECK(database->HandleToObject(CComBSTR(QStringLiteral("FFFF")), &found) == E_INVALIDARG);
    CHECK(database->HandleToObject(CComBSTR(QStringLiteral("not hex")), &found) == E_INVALIDARG);

    LONG_PTR id = 0;
    REQUIRE(line->get_ObjectID(&id) == S_OK);
    CHECK(id != 0);
    CComQIPtr<IAcadBaseObject> lineBase(line);
    REQUIRE(lineBase);
    LONG_PTR sameId = 0;
    REQUIRE(lineBase->GetObjectId(&sameId) == S_OK);
    CHECK(sameId == id);
    CHECK(OdOxObjectIdFromKey(id) == db->getOdDbObjectId(OdDbHandle(0x40)));
    REQUIRE(database->ObjectIdToObject(id, &found) == S_OK);
    CComQIPtr<IAcadEntity> again(found);
    REQUIRE(again);
    REQUIRE(again->get_Handle(&text) == S_OK);
    CHECK(textOf(text) == "40");
    // A number never handed out, the address of the line's stub among them,
    // is refused and never used as a pointer.
    const LONG_PTR address = reinterpret_cast<LONG_PTR>(static_cast<OdDbStub*>(db->getOdDbObjectId(OdDbHandle(0x40))));
    for (LONG_PTR never : {LONG_PTR(0), LONG_PTR(-1), address, id + 1000000}) {
        CAPTURE(never);
        CHECK(database->ObjectIdToObject(never, &found) == E_INVALIDARG);
        CHECK(found.p == nullptr);
        CHECK(lineBase->SetObjectId(never) == E_INVALIDARG);
    }

    // Model space holds the line.
    CComPtr<IAcadBlock> model;
    REQUIRE(database->get_ModelSpace(&model) == S_OK);
    REQUIRE(model->get_Count(&count) == S_OK);
    CHECK(count >= 1);
    CComPtr<IUnknown> entities;
    REQUIRE(model->get__NewEnum(&entities) == S_OK);
    CHECK(database->CopyObjects(CComVariant(), CComVariant(), nullptr, nullptr) == E_NOTIMPL);

    // The database goes: its object answers E_FAIL.
    db.release();
    CHECK(base->GetDatabase(&bound) == E_FAIL);
    CHECK(database->get_Layers(&layers) == E_FAIL);
}

TEST_CASE_FIXTURE(KitDrawing, "through IDispatch a kit object names its type library ZOLT_DB_X once the library is "
                              "registered")
{
    odOxRegisterAutomationLibrary();
    REQUIRE(db);
    const OdDbObjectPtr table = db->getLayerTableId().openObject();
    const OdDbObjectId walls = dynamic_cast<OdDbSymbolTable&>(*table).getAt(OdString("WALLS"));
    CComPtr<IUnknown> made;
    made.Attach(OdOxGetIUnknownOfObject(walls, application));
    CComQIPtr<IDispatch> layer(made);
    REQUIRE(layer);

    ITypeInfo* typeInfo = nullptr;
    CHECK(layer->GetTypeInfo(0, 0, &typeInfo) == TYPE_E_LIBNOTREGISTERED);
    KrCom::InProcessLibrary* library = KrCom::LoadInProcessLibrary(QString::fromLatin1(kOdOxLibraryName));
    REQUIRE(library);
    auto* registerServer = KrCom::GetInProcessFunction<HRESULT()>(library, "DllRegisterServer");
    REQUIRE(bool(registerServer));
    REQUIRE(registerServer() == S_OK);

    REQUIRE(layer->GetTypeInfo(0, 0, &typeInfo) == S_OK);
    ITypeLib* containing = nullptr;
    REQUIRE(typeInfo->GetContainingTypeLib(&containing, nullptr) == S_OK);
    BSTR name = nullptr;
    REQUIRE(containing->GetDocumentation(-1, &name, nullptr, nullptr, nullptr) == S_OK);
    CHECK(textOf(name) == "ZOLT_DB_X");

    // Name and the inherited Handle by name, in any case.
    for (const char16_t* member : {u"NAME", u"handle"}) {
        LPOLESTR names = const_cast<LPOLESTR>(member);
        DISPID id = 0;
        REQUIRE(layer->GetIDsOfNames(IID_NULL, &names, 1, 0, &id) == S_OK);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        REQUIRE(layer->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) == S_OK);
        CHECK(result.vt == VT_BSTR);
        CHECK_FALSE(KrQStringFromBstr(result.bstrVal).isEmpty());
        VariantClear(&result);
    }
    auto* unregisterServer = KrCom::GetInProcessFunction<HRESULT()>(library, "DllUnregisterServer");
    REQUIRE(bool(unregisterServer));
    CHECK(unregisterServer() == S_OK);
    CHECK(layer->GetTypeInfo(0, 0, &typeInfo) == TYPE_E_LIBNOTREGISTERED);
}

TEST_CASE_FIXTURE(KitDrawing, "with the library declared missing no database object is made and nothing is "
                              "reported")
{
    odOxRegisterAutomationLibrary();
    const QString name = QString::fromLatin1(kOdOxLibraryName);
    const long live = odOxLiveObjectCount();
    KrCom::SetInProcessLibraryMissing(name, true);
    CHECK(makeDatabaseObject().p == nullptr);
    KrCom::SetInProcessLibraryMissing(name, false);
    CHECK(odOxLiveObjectCount() == live);
    IErrorInfo* reported = nullptr;
    CHECK(GetErrorInfo(0, &reported) == S_FALSE);

    // A class id the library does not serve gives no factory either.
    KrCom::InProcessLibrary* library = KrCom::LoadInProcessLibrary(name);
    REQUIRE(library);
    auto* getClassObject = KrCom::GetInProcessFunction<HRESULT(REFCLSID, REFIID, void**)>(library, "DllGetClassObject");
    void* factory = nullptr;
    CHECK(getClassObject(KrNewGuid(), IUnknown::iid(), &factory) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(factory == nullptr);
}

TEST_CASE_FIXTURE(KitDrawing, "the link manager keeps a database's object until it is cleared or the database goes")
{
    OdDbDatabase* raw = db.get();
    // A program that gives every database its object at construction has
    // registered one already: the case starts without.
    if (IUnknown* constructed = OdOxGetOleLinkManager()->getIUnknown(raw)) {
        OdOxGetOleLinkManager()->setIUnknown(raw, nullptr);
        constructed->Release();
    }
    CComPtr<IUnknown> made;
    made.Attach(OdOxGetIUnknownOfDatabase(raw, application));
    REQUIRE(made);
    // Registered: the same object comes back.
    IUnknown* handed = made.p;
    handed->AddRef();
    OdOxGetOleLinkManager()->setIUnknown(raw, handed);
    CHECK(OdOxGetOleLinkManager()->getIUnknown(raw) == handed);
    CComPtr<IUnknown> again;
    again.Attach(OdOxGetIUnknownOfDatabase(raw, application));
    CHECK(again.p == made.p);
    again.Release();

    // Cleared with null: the reference goes back to whoever took it.
    IUnknown* taken = OdOxGetOleLinkManager()->getIUnknown(raw);
    OdOxGetOleLinkManager()->setIUnknown(raw, nullptr);
    CHECK(OdOxGetOleLinkManager()->getIUnknown(raw) == nullptr);
    taken->Release();

    // Registered again and never cleared: the database's end releases it.
    made.p->AddRef();
    OdOxGetOleLinkManager()->setIUnknown(raw, made.p);
    made.p->AddRef();
    CHECK(made.p->Release() == 2);
    db.release();
    made.p->AddRef();
    CHECK(made.p->Release() == 1);
    CHECK(OdOxGetOleLinkManager()->getIUnknown(raw) == nullptr);
}

TEST_CASE("every member of the library's interfaces has its own dispatch id, its bases' included")
{
    for (KrComTypeLibInfo::InterfaceInfoFunction f : odOxTypeLib().interfaces()) {
        const KrComInterfaceInfo& itf = f();
        CAPTURE(itf.name);
        QSet<QPair<DISPID, int>> seen;
        for (const KrComInterfaceInfo* at = &itf; at; at = at->base ? at->base() : nullptr)
            for (UINT i = 0; i < at->memberCount; ++i) {
                const KrComMemberInfo& m = at->members[i];
                CAPTURE(m.name);
                CHECK_FALSE(seen.contains({m.dispid, int(m.kind)}));
                seen.insert({m.dispid, int(m.kind)});
                // A property's read and write share their id; a method's is its own.
                if (m.kind == KrComMemberKind::kMethod)
                    CHECK(itf.find(m.dispid, DISPATCH_METHOD) == &m);
            }
    }
}
