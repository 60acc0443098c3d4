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
#include "OdOxObjects.h"
#include "OdTestUndoMemory.h"
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <doctest/doctest.h>

namespace {
// A drawing with the layers "0" and "WALLS" and the line 40 on "WALLS".
struct KitDrawing
{
    // Members are destroyed in reverse order: the database goes before the services that read it,
    // and this folder goes last, after the destructor's body has stopped using its files.
    QTemporaryDir registry;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    CComPtr<IDispatch> application;

    KitDrawing()
    {
        // Registrations made by a case go into these two files in the temporary folder, so each
        // case starts with an empty registry and leaves nothing behind.
        KrWin::SetRegistryFiles(registry.filePath("machine.ini"), registry.filePath("user.ini"));
        // The result is not tested here; the cases that need the drawing begin with REQUIRE(db).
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
        // With no library the null object is returned at once and *result is left as it was, so a
        // caller who passes result has to initialise it.
        if (!library)
            return object;
        auto* getClassObject =
            KrCom::GetInProcessFunction<HRESULT(REFCLSID, REFIID, void**)>(library, "DllGetClassObject");
        REQUIRE(bool(getClassObject));
        CLSID clsid = GUID_NULL;
        // The database gives its class id as text, which has to be parsed before the library can
        // be asked for that class.
        REQUIRE(KrGuidFromString(db->getClassID(), &clsid));
        CComPtr<IUnknown> unknown;
        HRESULT hr = getClassObject(clsid, IUnknown::iid(), reinterpret_cast<void**>(&unknown));
        if (SUCCEEDED(hr)) {
            // The class object was asked for as IUnknown, so its factory interface is queried
            // separately before anything is created.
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
    // The text is copied before the BSTR is freed. textOf takes the BSTR over, which lets the
    // cases use one variable for getter after getter, but the pointer must not be used again after
    // the call.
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
    // The call takes the address of a pointer, hence the local raw; GetDatabase below has to hand
    // back that same address.
    REQUIRE(base->SetDatabase(&raw) == S_OK);
    OdDbDatabase* bound = nullptr;
    CHECK(base->GetDatabase(&bound) == S_OK);
    CHECK(bound == db.get());
    CComQIPtr<IRetrieveApplication> retrieve(object);
    REQUIRE(retrieve);
    // The application is handed over before any object is fetched, because the line found below is
    // expected to give it back from get_Application.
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
    // Indices start at zero, so with two layers 1 is the last one and the 2 tried further down is
    // just past the end.
    REQUIRE(layers->Item(CComVariant(1), &item) == S_OK);
    CComQIPtr<IAcadLayer> second(item);
    REQUIRE(second);
    REQUIRE(second->get_Name(&text) == S_OK);
    CHECK(textOf(text) == "WALLS");
    // The layer is stored as WALLS: names are looked up without regard to letter case, and a
    // number and a text both work as the key.
    CHECK(layers->Item(CComVariant("walls"), &item) == S_OK);
    CHECK(layers->Item(CComVariant("NOSUCH"), &item) == E_INVALIDARG);
    CHECK(layers->Item(CComVariant(2), &item) == E_INVALIDARG);

    // The line by its handle: handle, layer and a number for its id.
    CComPtr<IDispatch> found;
    // Handles are hexadecimal texts: "40" is the 0x40 that the id check below passes to
    // OdDbHandle.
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
    // Raw pointers are compared: it has to be the very object that was set, not merely another one
    // that works alike.
    CHECK(parent.p == application.p);
    // FFFF is a readable handle that no object has, while the next text cannot be read as a handle
    // at all; both give the same error.
    CHECK(database->HandleToObject(CComBSTR(QStringLiteral("FFFF")), &found) == E_INVALIDARG);
    CHECK(database->HandleToObject(CComBSTR(QStringLiteral("not hex")), &found) == E_INVALIDARG);

    LONG_PTR id = 0;
    REQUIRE(line->get_ObjectID(&id) == S_OK);
    CHECK(id != 0);
    CComQIPtr<IAcadBaseObject> lineBase(line);
    REQUIRE(lineBase);
    LONG_PTR sameId = 0;
    REQUIRE(lineBase->GetObjectId(&sameId) == S_OK);
    // The number is the same through both interfaces, so a client may take it from one and use it
    // with the other.
    CHECK(sameId == id);
    // The number is a key that the library turns back into the drawing's id; the loop below shows
    // that it is not the stub's address.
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
        // found held the line after the successful call above, so null here also shows that a
        // refused call leaves no earlier object in the output.
        CHECK(found.p == nullptr);
        CHECK(lineBase->SetObjectId(never) == E_INVALIDARG);
    }

    // Model space holds the line.
    CComPtr<IAcadBlock> model;
    REQUIRE(database->get_ModelSpace(&model) == S_OK);
    REQUIRE(model->get_Count(&count) == S_OK);
    // A lower bound is enough here: the case needs the line to be there and does not depend on
    // what else the drawing holds.
    CHECK(count >= 1);
    CComPtr<IUnknown> entities;
    REQUIRE(model->get__NewEnum(&entities) == S_OK);
    CHECK(database->CopyObjects(CComVariant(), CComVariant(), nullptr, nullptr) == E_NOTIMPL);

    // The database goes: its object answers E_FAIL.
    db.release();
    // The client still holds its references to the automation object after the drawing has ended,
    // so the object has to notice this and fail instead of reaching into the database.
    CHECK(base->GetDatabase(&bound) == E_FAIL);
    CHECK(database->get_Layers(&layers) == E_FAIL);
}

TEST_CASE_FIXTURE(KitDrawing, "through IDispatch a kit object names its type library ZOLT_DB_X once the library is "
                              "registered")
{
    // Registered here too, so that this case does not depend on another one having run before it.
    odOxRegisterAutomationLibrary();
    REQUIRE(db);
    const OdDbObjectPtr table = db->getLayerTableId().openObject();
    // The cast is to a reference: if the object were no symbol table it would throw and end the
    // case, where a pointer would be null.
    const OdDbObjectId walls = dynamic_cast<OdDbSymbolTable&>(*table).getAt(OdString("WALLS"));
    CComPtr<IUnknown> made;
    // Attach takes over the reference that the function returns without adding one; a plain
    // assignment would add a second and leak the object.
    made.Attach(OdOxGetIUnknownOfObject(walls, application));
    CComQIPtr<IDispatch> layer(made);
    REQUIRE(layer);

    ITypeInfo* typeInfo = nullptr;
    // The fixture's registry files are new, so nothing is registered yet, although the library
    // itself can already be found by its name.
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
    // Index -1 asks for the documentation of the type library itself and not of one of the types
    // in it.
    REQUIRE(containing->GetDocumentation(-1, &name, nullptr, nullptr, nullptr) == S_OK);
    CHECK(textOf(name) == "ZOLT_DB_X");

    // Name and the inherited Handle by name, in any case.
    for (const char16_t* member : {u"NAME", u"handle"}) {
        // GetIDsOfNames takes an array of non-const names; the address of this one pointer serves
        // as an array of length 1.
        LPOLESTR names = const_cast<LPOLESTR>(member);
        DISPID id = 0;
        REQUIRE(layer->GetIDsOfNames(IID_NULL, &names, 1, 0, &id) == S_OK);
        // Reading a property passes no arguments, so both arrays are null and both counts zero.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        REQUIRE(layer->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) == S_OK);
        CHECK(result.vt == VT_BSTR);
        CHECK_FALSE(KrQStringFromBstr(result.bstrVal).isEmpty());
        // The result owns its BSTR, so it is cleared on each turn before the next VARIANT is
        // declared.
        VariantClear(&result);
    }
    auto* unregisterServer = KrCom::GetInProcessFunction<HRESULT()>(library, "DllUnregisterServer");
    REQUIRE(bool(unregisterServer));
    CHECK(unregisterServer() == S_OK);
    // The same object succeeded a moment ago and now refuses, so an earlier success does not
    // outlast the registration.
    CHECK(layer->GetTypeInfo(0, 0, &typeInfo) == TYPE_E_LIBNOTREGISTERED);
}

TEST_CASE_FIXTURE(KitDrawing, "with the library declared missing no database object is made and nothing is "
                              "reported")
{
    odOxRegisterAutomationLibrary();
    const QString name = QString::fromLatin1(kOdOxLibraryName);
    // The count is compared with this starting value and not with zero, as objects made elsewhere
    // in the process may still be alive.
    const long live = odOxLiveObjectCount();
    KrCom::SetInProcessLibraryMissing(name, true);
    // CHECK and not REQUIRE: a failure here has to go on to the next line, or the library would
    // stay marked as missing for later cases.
    CHECK(makeDatabaseObject().p == nullptr);
    KrCom::SetInProcessLibraryMissing(name, false);
    CHECK(odOxLiveObjectCount() == live);
    IErrorInfo* reported = nullptr;
    // S_FALSE means that this thread has no error object: a missing library is an ordinary outcome
    // and must not leave a message for some later caller to pick up.
    CHECK(GetErrorInfo(0, &reported) == S_FALSE);

    // A class id the library does not serve gives no factory either.
    KrCom::InProcessLibrary* library = KrCom::LoadInProcessLibrary(name);
    REQUIRE(library);
    auto* getClassObject = KrCom::GetInProcessFunction<HRESULT(REFCLSID, REFIID, void**)>(library, "DllGetClassObject");
    void* factory = nullptr;
    // A GUID made this moment cannot be the id of a class that the library knows.
    CHECK(getClassObject(KrNewGuid(), IUnknown::iid(), &factory) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(factory == nullptr);
}

TEST_CASE_FIXTURE(KitDrawing, "the link manager keeps a database's object until it is cleared or the database goes")
{
    OdDbDatabase* raw = db.get();
    // A program that gives every database its object at construction has
    // registered one already: the case starts without.
    if (IUnknown* constructed = OdOxGetOleLinkManager()->getIUnknown(raw)) {
        // Clearing the entry does not release the object. The manager's reference passes to this
        // code, which gives it up on the next line.
        OdOxGetOleLinkManager()->setIUnknown(raw, nullptr);
        constructed->Release();
    }
    CComPtr<IUnknown> made;
    made.Attach(OdOxGetIUnknownOfDatabase(raw, application));
    REQUIRE(made);
    // Registered: the same object comes back.
    IUnknown* handed = made.p;
    // setIUnknown takes over a reference instead of adding one, so one is added for it first; made
    // keeps its own.
    handed->AddRef();
    OdOxGetOleLinkManager()->setIUnknown(raw, handed);
    CHECK(OdOxGetOleLinkManager()->getIUnknown(raw) == handed);
    CComPtr<IUnknown> again;
    again.Attach(OdOxGetIUnknownOfDatabase(raw, application));
    // A database with a registered object gets no second one: asking again returns the same
    // pointer with a further reference.
    CHECK(again.p == made.p);
    // This extra reference is dropped now, so that it does not disturb the counts checked below.
    again.Release();

    // Cleared with null: the reference goes back to whoever took it.
    IUnknown* taken = OdOxGetOleLinkManager()->getIUnknown(raw);
    // The pointer was fetched one line earlier because the manager returns null once it is
    // cleared, and the reference could then no longer be released.
    OdOxGetOleLinkManager()->setIUnknown(raw, nullptr);
    CHECK(OdOxGetOleLinkManager()->getIUnknown(raw) == nullptr);
    taken->Release();

    // Registered again and never cleared: the database's end releases it.
    made.p->AddRef();
    OdOxGetOleLinkManager()->setIUnknown(raw, made.p);
    made.p->AddRef();
    // AddRef and Release together read the count without changing it: made and the manager hold
    // one each, the line above raises that to 3, and Release returns 2.
    CHECK(made.p->Release() == 2);
    db.release();
    made.p->AddRef();
    // Only made is left: the count goes from 1 to 2 and back to 1, so the manager's reference went
    // with the database.
    CHECK(made.p->Release() == 1);
    CHECK(OdOxGetOleLinkManager()->getIUnknown(raw) == nullptr);
}

TEST_CASE("every member of the library's interfaces has its own dispatch id, its bases' included")
{
    for (KrComTypeLibInfo::InterfaceInfoFunction f : odOxTypeLib().interfaces()) {
        const KrComInterfaceInfo& itf = f();
        CAPTURE(itf.name);
        QSet<QPair<DISPID, int>> seen;
        // The walk goes from the interface up through its bases with one shared set, so an id that
        // a derived interface reuses from a base is found as well.
        for (const KrComInterfaceInfo* at = &itf; at; at = at->base ? at->base() : nullptr)
            for (UINT i = 0; i < at->memberCount; ++i) {
                const KrComMemberInfo& m = at->members[i];
                CAPTURE(m.name);
                // The key is the id together with the kind. A property with id 3 may appear once
                // as a read and once as a write, but a second read with id 3 fails the check.
                CHECK_FALSE(seen.contains({m.dispid, int(m.kind)}));
                seen.insert({m.dispid, int(m.kind)});
                // A property's read and write share their id; a method's is its own.
                if (m.kind == KrComMemberKind::kMethod)
                    CHECK(itf.find(m.dispid, DISPATCH_METHOD) == &m);
            }
    }
}

// --- drawing objects that clients make and change ------------------------------------

namespace {
// A vector of the values, of the element type vt, from the lower bound.
template <class T>
CComVariant vectorOf(VARTYPE vt, std::initializer_list<T> values, LONG lower = 0)
{
    SAFEARRAY* array = SafeArrayCreateVector(vt, lower, ULONG(values.size()));
    LONG i = lower;
    for (const T& value : values) {
        // SafeArrayPutElement reads the bytes as the type vt says, so T has to match it: double
        // for VT_R8, CComVariant for VT_VARIANT. Three values from lower bound 1 are stored at 1,
        // 2 and 3.
        SafeArrayPutElement(array, &i, &value);
        ++i;
    }
    CComVariant variant;
    variant.vt = VARTYPE(VT_ARRAY | vt);
    // The variant owns the array from here on and destroys it with itself, so callers can pass the
    // result as a temporary.
    variant.parray = array;
    return variant;
}

CComVariant numbers(std::initializer_list<double> values, LONG lower = 0)
{
    return vectorOf(VT_R8, values, lower);
}

std::vector<double> numbersIn(VARIANT& value)
{
    std::vector<double> out;
    // A value of another type gives an empty vector, which then fails the comparison in the case
    // instead of being misread.
    if (value.vt == (VT_ARRAY | VT_R8) && value.parray) {
        LONG low = 0, high = -1;
        SafeArrayGetLBound(value.parray, 1, &low);
        SafeArrayGetUBound(value.parray, 1, &high);
        for (LONG i = low; i <= high; ++i) {
            double number = 0;
            SafeArrayGetElement(value.parray, &i, &number);
            out.push_back(number);
        }
    }
    // Clearing frees the array that the getter allocated, so one VARIANT can serve several getters
    // in turn; after the call it is empty.
    VariantClear(&value);
    return out;
}

// The kit drawing's database object, bound, with an undo history of its
// own.
struct KitModel : KitDrawing
{
    OdSmartPtr<OdTestUndoMemory> undo = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    CComQIPtr<IAcadDatabase> database;
    CComPtr<IAcadBlock> model;

    KitModel()
    {
        REQUIRE(db);
        db->setUndoController(undo.get());
        CComPtr<IUnknown> object;
        object.Attach(OdOxGetIUnknownOfDatabase(db.get(), application));
        // Assigning the plain pointer queries it for IAcadDatabase and leaves null if the object
        // lacks that interface, which the next line tests.
        database = object.p;
        REQUIRE(database);
        REQUIRE(database->get_ModelSpace(&model) == S_OK);
    }
    ~KitModel()
    {
        // undo is a member of this struct and is destroyed before the base's db, so the database
        // has to let go of it first.
        if (db)
            db->setUndoController(nullptr);
    }
    LONG count()
    {
        // Starts at -1, so a failed call cannot be taken for an empty model space.
        LONG n = -1;
        CHECK(model->get_Count(&n) == S_OK);
        return n;
    }
    // Itf and Base are deduced separately because a getter is often declared in a base: get_Layer
    // belongs to IAcadEntity but is called on an IAcadLine pointer.
    template <class Itf, class Base>
    QString said(Itf* itf, HRESULT (Base::*get)(BSTR*))
    {
        BSTR value = nullptr;
        const HRESULT hr = (itf->*get)(&value);
        // A failure becomes a text such as "hr -2147467259" for E_FAIL, which matches no expected
        // value and shows the code in the failed check.
        return SUCCEEDED(hr) ? textOf(value) : QStringLiteral("hr %1").arg(hr);
    }
    CComPtr<IAcadLine> addLine(std::initializer_list<double> from, std::initializer_list<double> to)
    {
        CComPtr<IAcadLine> line;
        REQUIRE(model->AddLine(numbers(from), numbers(to), &line) == S_OK);
        return line;
    }
};
} // namespace

TEST_CASE_FIXTURE(KitModel, "model space adds lines, circles, arcs, texts, polylines and points with their "
                            "geometry, on the current layer; wrong geometry adds nothing")
{
    const LONG before = count();
    const OdDbObjectPtr layers = db->getLayerTableId().openObject();
    // The current layer is changed from its default, so that the layer check below cannot succeed
    // merely because everything lands on "0".
    db->setCLAYER(dynamic_cast<OdDbSymbolTable&>(*layers).getAt(OdString("WALLS")));

    CComPtr<IAcadLine> line = addLine({0, 0, 0}, {10, 0, 0});
    CComPtr<IAcadCircle> circle;
    REQUIRE(model->AddCircle(numbers({5, 5, 0}), 2.0, &circle) == S_OK);
    CComPtr<IAcadArc> arc;
    // Angles are in radians: this is a quarter circle from 0 to 90 degrees.
    REQUIRE(model->AddArc(numbers({1, 2, 0}), 3.0, 0.0, M_PI / 2, &arc) == S_OK);
    CComPtr<IAcadText> label;
    REQUIRE(model->AddText(CComBSTR(QStringLiteral("Größe")), numbers({4, 4, 0}), 2.5, &label) == S_OK);
    CComPtr<IAcadLWPolyline> polyline;
    // Six numbers make three vertices, (0,0), (5,0) and (5,5), with no z in between, unlike the
    // points of the other calls.
    REQUIRE(model->AddLightWeightPolyline(numbers({0, 0, 5, 0, 5, 5}), &polyline) == S_OK);
    CComPtr<IAcadPoint> point;
    // A point with another lower bound is the same point.
    REQUIRE(model->AddPoint(numbers({7, 8, 9}, 1), &point) == S_OK);
    CHECK(count() == before + 6);

    // Each is the drawing's: its class and layer as the file names them.
    const struct Row
    {
        // The pointer holds no reference; the smart pointers above keep the entities alive while
        // the table is in use.
        IAcadEntity* entity;
        const char* objectName;
    } rows[] = {{line, "AcDbLine"},   {circle, "AcDbCircle"},     {arc, "AcDbArc"},
                {label, "AcDbText"},   {polyline, "AcDbPolyline"}, {point, "AcDbPoint"}};
    for (const Row& row : rows) {
        CAPTURE(row.objectName);
        CHECK(said(row.entity, &IAcadObject::get_ObjectName) == row.objectName);
        CHECK(said(row.entity, &IAcadEntity::get_Layer) == "WALLS");
    }
    CComPtr<IAcadEntity> first;
    // Items count from zero and new entities go to the end, so the old count is the index of the
    // first one added, the line.
    REQUIRE(model->Item(CComVariant(before), &first) == S_OK);
    CHECK(said(first.p, &IAcadObject::get_Handle) == said(line.p, &IAcadObject::get_Handle));

    VARIANT value;
    REQUIRE(line->get_EndPoint(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{10, 0, 0});
    double length = 0;
    REQUIRE(line->get_Length(&length) == S_OK);
    CHECK(length == doctest::Approx(10));
    REQUIRE(circle->get_Center(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{5, 5, 0});
    double number = 0;
    REQUIRE(arc->get_EndAngle(&number) == S_OK);
    CHECK(number == doctest::Approx(M_PI / 2));
    CHECK(said(label.p, &IAcadText::get_TextString) == QStringLiteral("Größe"));
    REQUIRE(label->get_Height(&number) == S_OK);
    CHECK(number == 2.5);
    REQUIRE(polyline->get_Coordinates(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{0, 0, 5, 0, 5, 5});
    REQUIRE(point->get_Coordinates(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{7, 8, 9});

    // Geometry written back is the entity's.
    REQUIRE(line->put_StartPoint(numbers({-1, -2, -3})) == S_OK);
    REQUIRE(line->get_StartPoint(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{-1, -2, -3});
    // Four numbers after six: writing replaces the whole list, so the polyline shrinks from three
    // vertices to two.
    REQUIRE(polyline->put_Coordinates(numbers({1, 1, 2, 2})) == S_OK);
    REQUIRE(polyline->put_Closed(VARIANT_TRUE) == S_OK);
    REQUIRE(polyline->get_Coordinates(&value) == S_OK);
    // Closing is a flag of the polyline: the first vertex is not repeated at the end of the
    // coordinates.
    CHECK(numbersIn(value) == std::vector<double>{1, 1, 2, 2});
    VARIANT_BOOL closed = VARIANT_FALSE;
    REQUIRE(polyline->get_Closed(&closed) == S_OK);
    CHECK(closed == VARIANT_TRUE);

    // What is refused adds or changes nothing.
    CComPtr<IAcadCircle> none;
    CHECK(model->AddCircle(numbers({0, 0, 0}), 0.0, &none) == E_INVALIDARG);
    CHECK(model->AddCircle(numbers({0, 0, 0}), -1.0, &none) == E_INVALIDARG);
    // NaN is neither below, equal to nor above zero, so a plain test for radius <= 0 would let it
    // through.
    CHECK(model->AddCircle(numbers({0, 0, 0}), std::nan(""), &none) == E_INVALIDARG);
    CComPtr<IAcadLWPolyline> noPolyline;
    // Three numbers leave an x without its y; the next call has a full pair but only one vertex.
    CHECK(model->AddLightWeightPolyline(numbers({0, 0, 5}), &noPolyline) == E_INVALIDARG);
    CHECK(model->AddLightWeightPolyline(numbers({0, 0}), &noPolyline) == E_INVALIDARG);
    CHECK(none.p == nullptr);
    CHECK(noPolyline.p == nullptr);
    CHECK(circle->put_Radius(0.0) == E_INVALIDARG);
    CHECK(label->put_Height(-2.0) == E_INVALIDARG);
    // Still six more than at the start: none of the refused calls left a half-made entity behind.
    CHECK(count() == before + 6);
}

TEST_CASE("a point is an array of three finite numbers: any lower bound, doubles or numeric VARIANTs, by "
          "reference too")
{
    const auto variants = [](std::initializer_list<CComVariant> values) { return vectorOf(VT_VARIANT, values); };
    CComVariant doubles = numbers({1, 2.5, -3});
    CComVariant byRef;
    byRef.vt = VT_BYREF | VT_VARIANT;
    // byRef borrows the address of doubles and does not own it, so doubles has to stay alive until
    // the rows have been read.
    byRef.pvarVal = &doubles;
    // Each bound is a count and then a lower bound: 3 by 1 is still three numbers, so only the
    // second dimension can be the reason for the refusal.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {1, 0}};
    CComVariant twoDimensions;
    twoDimensions.vt = VT_ARRAY | VT_R8;
    twoDimensions.parray = SafeArrayCreate(VT_R8, 2, bounds);

    const struct Row
    {
        const char* what;
        CComVariant value;
        bool read;
    } rows[] = {
        {"doubles", doubles, true},
        {"numeric VARIANTs", variants({CComVariant(1), CComVariant(2.5), CComVariant(short(-3))}), true},
        {"by reference", byRef, true},
        {"two numbers", numbers({1, 2}), false},
        {"four numbers", numbers({1, 2, 3, 4}), false},
        {"not finite", numbers({1, INFINITY, 3}), false},
        {"two dimensions", twoDimensions, false},
        {"texts that spell numbers", variants({CComVariant("1"), CComVariant("2"), CComVariant("3")}), false},
        {"a text", CComVariant("1,2.5,-3"), false},
        {"nothing", CComVariant(), false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // The starting point differs from the expected one in every coordinate, so a success that
        // wrote nothing would be noticed.
        OdGePoint3d point(9, 9, 9);
        const HRESULT hr = odOxPointFromVariant(row.value, &point);
        CHECK(SUCCEEDED(hr) == row.read);
        if (row.read)
            CHECK(point == OdGePoint3d(1, 2.5, -3));
        else
            CHECK(hr == E_INVALIDARG);
    }
}

TEST_CASE_FIXTURE(KitModel, "an entity's layer, colour and line type are those of the drawing's records; it is "
                            "moved, copied and deleted")
{
    CComPtr<IAcadLine> line = addLine({0, 0, 0}, {10, 0, 0});
    CHECK(said(line.p, &IAcadEntity::get_Layer) == "0");
    REQUIRE(line->put_Layer(CComBSTR(QStringLiteral("walls"))) == S_OK);
    CHECK(said(line.p, &IAcadEntity::get_Layer) == "WALLS"); // the record's spelling
    // An unknown name is refused and no layer is made for it; the entity stays on the layer it
    // had.
    CHECK(line->put_Layer(CComBSTR(QStringLiteral("NOSUCH"))) == E_INVALIDARG);
    CHECK(said(line.p, &IAcadEntity::get_Layer) == "WALLS");

    LONG color = -1;
    REQUIRE(line->get_Color(&color) == S_OK);
    CHECK(color == 256); // by layer
    // Both ends of the accepted range and their inner neighbours. 256 comes last on purpose, since
    // the refusals below expect to find it unchanged.
    for (LONG accepted : {0, 1, 255, 256}) {
        CAPTURE(accepted);
        REQUIRE(line->put_Color(accepted) == S_OK);
        REQUIRE(line->get_Color(&color) == S_OK);
        CHECK(color == accepted);
    }
    // -1 and 257 lie just outside the range; 70000 also exceeds 16 bits and would become 4464 if
    // it were cut to a short.
    for (LONG refused : {-1, 257, 70000}) {
        CAPTURE(refused);
        CHECK(line->put_Color(refused) == E_INVALIDARG);
        REQUIRE(line->get_Color(&color) == S_OK);
        CHECK(color == 256);
    }

    CHECK(said(line.p, &IAcadEntity::get_Linetype) == "ByLayer");
    REQUIRE(line->put_Linetype(CComBSTR(QStringLiteral("continuous"))) == S_OK);
    CHECK(said(line.p, &IAcadEntity::get_Linetype) == "Continuous");
    // The drawing has no line type of that name, and setting one does not load or create it.
    CHECK(line->put_Linetype(CComBSTR(QStringLiteral("DASHED"))) == E_INVALIDARG);
    REQUIRE(line->put_Linetype(CComBSTR(QStringLiteral("BYBLOCK"))) == S_OK);
    CHECK(said(line.p, &IAcadEntity::get_Linetype) == "ByBlock");

    // Moved by the vector between two points.
    REQUIRE(line->Move(numbers({1, 1, 0}), numbers({4, 5, 0})) == S_OK);
    VARIANT value;
    REQUIRE(line->get_StartPoint(&value) == S_OK);
    // The vector is (4,5,0) minus (1,1,0), which is (3,4,0), and the line began at the origin. Its
    // end goes from (10,0,0) to (13,4,0), which the copy has to show further down.
    CHECK(numbersIn(value) == std::vector<double>{3, 4, 0});
    CHECK(line->Move(numbers({1, 1}), numbers({4, 5, 0})) == E_INVALIDARG);

    // A copy is a new entity of the same geometry and properties.
    const LONG before = count();
    CComPtr<IDispatch> copied;
    REQUIRE(line->Copy(&copied) == S_OK);
    CComQIPtr<IAcadLine> copy(copied);
    REQUIRE(copy);
    CHECK(count() == before + 1);
    // The handle tells a new entity from a second automation object for the same one.
    CHECK(said(copy.p, &IAcadObject::get_Handle) != said(line.p, &IAcadObject::get_Handle));
    CHECK(said(copy.p, &IAcadEntity::get_Layer) == "WALLS");
    REQUIRE(copy->get_EndPoint(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{13, 4, 0});

    // Deleted: gone from model space, and the object says so.
    const QString handle = said(copy.p, &IAcadObject::get_Handle);
    // The handle was read on the line before, while the copy could still answer; it is needed for
    // the search at the end.
    REQUIRE(copy->Delete() == S_OK);
    CHECK(count() == before);
    // The client's object lives on through its references, but reading from it and deleting it
    // again both fail.
    CHECK(copy->get_EndPoint(&value) == E_FAIL);
    CHECK(copy->Delete() == E_FAIL);
    CComPtr<IDispatch> found;
    CHECK(database->HandleToObject(CComBSTR(handle), &found) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(KitModel, "the layers add a layer by a valid name, or give the one of that name")
{
    CComPtr<IAcadCollection> collection;
    REQUIRE(database->get_Layers(&collection) == S_OK);
    CComQIPtr<IAcadLayers> layers(collection);
    REQUIRE(layers);
    LONG count = 0;
    REQUIRE(layers->get_Count(&count) == S_OK);
    CHECK(count == 2);

    CComPtr<IAcadLayer> added;
    REQUIRE(layers->Add(CComBSTR(QStringLiteral("A")), &added) == S_OK);
    CHECK(said(added.p, &IAcadLayer::get_Name) == "A");
    REQUIRE(layers->get_Count(&count) == S_OK);
    CHECK(count == 3);
    // The same name in another case is the same layer.
    CComPtr<IAcadLayer> again;
    REQUIRE(layers->Add(CComBSTR(QStringLiteral("a")), &again) == S_OK);
    // Handles are compared and not pointers: two automation objects may stand for the same layer
    // of the drawing.
    CHECK(said(again.p, &IAcadObject::get_Handle) == said(added.p, &IAcadObject::get_Handle));
    for (const char* refused : {"", "A<B", "semi;colon", "tab\there"}) {
        CAPTURE(refused);
        CComPtr<IAcadLayer> none;
        CHECK(layers->Add(CComBSTR(QString::fromUtf8(refused)), &none) == E_INVALIDARG);
        CHECK(none.p == nullptr);
    }
    REQUIRE(layers->get_Count(&count) == S_OK);
    // Still three: neither the repeated name nor the refused ones left a record in the table.
    CHECK(count == 3);
    // An entity goes on the new layer.
    CComPtr<IAcadLine> line = addLine({0, 0, 0}, {1, 0, 0});
    REQUIRE(line->put_Layer(CComBSTR(QStringLiteral("A"))) == S_OK);
    CHECK(said(line.p, &IAcadEntity::get_Layer) == "A");
}

TEST_CASE_FIXTURE(KitModel, "each change of a client is one undo step of the drawing; inside a group, part of it")
{
    const LONG before = count();
    CComPtr<IAcadLine> line = addLine({0, 0, 0}, {10, 0, 0});
    REQUIRE(line->put_Color(1) == S_OK);
    // With this there are three steps on the history, for adding, colour and move, and they are
    // undone in the opposite order.
    REQUIRE(line->Move(numbers({0, 0, 0}), numbers({0, 5, 0})) == S_OK);
    LONG color = 0;
    VARIANT value;

    REQUIRE(db->undo()); // the move
    REQUIRE(line->get_StartPoint(&value) == S_OK);
    CHECK(numbersIn(value) == std::vector<double>{0, 0, 0});
    REQUIRE(line->get_Color(&color) == S_OK);
    // The colour survives the first undo, so the move was a step of its own.
    CHECK(color == 1);
    REQUIRE(db->undo()); // the colour
    REQUIRE(line->get_Color(&color) == S_OK);
    CHECK(color == 256);
    // The line itself is still there after two undos; the third takes it away.
    CHECK(count() == before + 1);
    REQUIRE(db->undo()); // the line
    CHECK(count() == before);

    // A client's group (its undo mark) makes its changes one step.
    db->startUndoBlock();
    // Each of these calls opens and ends its own block inside the one opened above, so no step is
    // finished until the outer block ends.
    CComPtr<IAcadLine> first = addLine({0, 0, 0}, {1, 0, 0});
    CComPtr<IAcadLine> second = addLine({0, 0, 0}, {2, 0, 0});
    REQUIRE(second->put_Color(3) == S_OK);
    db->endUndoBlock();
    CHECK(count() == before + 2);
    // One undo takes back all three changes, the two lines and the colour; with separate steps the
    // first line would still be there.
    REQUIRE(db->undo());
    CHECK(count() == before);
}
