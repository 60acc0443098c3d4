#include "KrAcadApplication.h"
#include "KrApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadDocuments.h"
#include "KrAcadUtility.h"
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrComRuntime.h"
#include "KrComVariant.h"
#include "KrCustomEvent.h"
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrDocumentStub.h"
#include "KrKeywordArray.h"
#include "KrPointUserIO.h"
#include "KrSelectionSetStub.h"
#include "KrSelectionUserIO.h"
#include "KrServices.h"
#include "KrSetVarValidator.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrTypedUserIO.h"
#include "KrUserIOStub.h"
#include "KrWinRegistry.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdOxAutomation.h"
#include "OdSysVarDict.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QEventLoop>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWidget>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace automation_documents_tests {

CComPtr<IUnknown> identity(IUnknown* object)
{
    CComPtr<IUnknown> unknown;
    if (object)
        object->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&unknown));
    return unknown;
}

// A drawing of the case: a database of the kit and, when set, a user-input
// service.
class Drawing : public CKrDocumentStub
{
public:
    OdDbDatabasePtr db;
    CKrUserIO* io = nullptr;
    OdDbDatabasePtr GetDatabase() const override { return db; }
    CKrUserIO* GetUserIO() const override { return io; }
    CKrSelectionSet* NewSelectionSet() override { return new CKrSelectionSetStub; }
};

// The program's documents as the cases need them: a list with an active
// one, the manager's notices to its reactors, and a close a case may refuse.
class Documents : public CKrDocumentManager
{
public:
    OdStaticRxObject<OdDbHostAppServices> kit;
    std::vector<std::shared_ptr<Drawing>> list;
    Drawing* active = nullptr;
    std::vector<CKrDocumentManagerReactor*> reactors;
    bool refuseClose = false;
    CKrOpenDocumentRequest lastOpen;
    CKrString lastPath;

    Drawing* Make(bool notify = true)
    {
        auto drawing = std::make_shared<Drawing>();
        drawing->db = kit.createDatabase(true);
        list.push_back(drawing);
        if (notify)
            for (CKrDocumentManagerReactor* r : std::vector<CKrDocumentManagerReactor*>(reactors))
                r->DocumentCreated(drawing.get());
        active = drawing.get();
        return drawing.get();
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&,
                             const CKrString&) override
    {
        return Make();
    }
    CKrDocument* OpenDocument(const CKrString& path, const OdCodePageId*, const CKrOpenDocumentRequest& request,
                              const OdString&) override
    {
        lastOpen = request;
        lastPath = path;
        return path.isEmpty() ? nullptr : Make();
    }
    void CloseDocument(CKrDocument* document) override
    {
        if (refuseClose)
            return;
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.get() == document; });
        if (it == list.end())
            return;
        const std::shared_ptr<Drawing> keep = *it;
        for (CKrDocumentManagerReactor* r : std::vector<CKrDocumentManagerReactor*>(reactors))
            r->DocumentToBeDestroyed(document);
        list.erase(it);
        active = list.empty() ? nullptr : list.back().get();
    }
    void CloseAllDocuments() override
    {
        while (!list.empty())
            CloseDocument(list.back().get());
    }
    CKrDocument* GetActiveDocument() const override { return active; }
    CKrDocument* ActivateDocument(CKrDocument* document) override
    {
        CKrDocument* was = active;
        for (const auto& d : list)
            if (d.get() == document)
                active = d.get();
        return was;
    }
    int GetDocumentCount() const override { return int(list.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        return index >= 0 && index < int(list.size()) ? list[std::size_t(index)].get() : nullptr;
    }
    bool IsOpenDocument(const CKrDocument* document) const override
    {
        return std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.get() == document; });
    }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase* database) const override
    {
        for (const auto& d : list)
            if (d->db.get() == database)
                return d.get();
        return nullptr;
    }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* document) const override
    {
        for (const auto& d : list)
            if (d.get() == document)
                return d;
        return nullptr;
    }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return GetDocumentRef(active); }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor* reactor) override
    {
        if (!HasReactor(reactor))
            reactors.push_back(reactor);
    }
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
    }
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override
    {
        return std::find(reactors.begin(), reactors.end(), reactor) != reactors.end();
    }
};

class Services : public CKrSystemServicesStub
{
public:
    Documents documents;
    std::vector<std::pair<int, QString>> posted; // (type, text) of each post, the end mark checked
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    void PostCommand(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        REQUIRE(chain);
        REQUIRE(chain->next());
        CHECK(chain->next()->restype() == kRtNone);
        posted.emplace_back(chain->restype(), QString(chain->getString()));
    }
};

// The program's services replaced by the case's, with the process-wide
// application and its documents collection made for the case.
struct World
{
    QTemporaryDir registry;
    Services services;
    CKrSystemServices* previous = GetKrSystemServices();
    CComPtr<CComObject<CKrAcadApplication>> application;
    CComPtr<IAcadDocuments> documents;
    World()
    {
        KrWin::SetRegistryFiles(registry.filePath("machine.ini"), registry.filePath("user.ini"));
        odOxRegisterAutomationLibrary();
        SetKrSystemServices(&services);
        CComObject<CKrAcadApplication>* made = nullptr;
        REQUIRE(CreateApplicationObject(&made) == S_OK);
        application = made;
        REQUIRE(application->get_Documents(&documents) == S_OK);
    }
    ~World()
    {
        documents.Release();
        application.Release();
        services.documents.list.clear();
        SetKrSystemServices(previous);
        KrWin::SetRegistryFiles(QString(), QString());
    }
    CComPtr<IAcadDocument> item(const CComVariant& index, HRESULT expected = S_OK)
    {
        CComPtr<IAcadDocument> document;
        CHECK(documents->Item(index, &document) == expected);
        return document;
    }
    CComObject<CKrAcadDocument>* wrapperOf(CKrDocument* document)
    {
        return CKrAcadDocuments::GetDocumentWrapper(document);
    }
};

const char* const kRunnerOnly = "it replaces the running program's services and application";

TEST_CASE_FIXTURE(World, "the documents collection lists the manager's drawings by position, one object each" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* first = services.documents.Make();
    services.documents.Make();
    services.documents.Make();
    LONG count = 0;
    REQUIRE(documents->get_Count(&count) == S_OK);
    CHECK(count == 3);

    const CComPtr<IAcadDocument> zero = item(CComVariant(LONG(0)));
    REQUIRE(zero);
    CHECK(FromAcadDocument(zero) == first);
    CHECK(identity(item(CComVariant(LONG(0)))) == identity(zero));
    CHECK(identity(item(CComVariant("1"))) == identity(item(CComVariant(LONG(1)))));

    struct Row
    {
        const char* what;
        CComVariant index;
        HRESULT expected;
    };
    const Row refused[] = {
        {"a file name", CComVariant("plan.dwg"), DISP_E_TYPEMISMATCH},
        {"a negative position", CComVariant(LONG(-1)), DISP_E_OVERFLOW},
        {"a position past the last", CComVariant(LONG(3)), E_INVALIDARG},
    };
    for (const Row& row : refused) {
        CAPTURE(row.what);
        CComPtr<IAcadDocument> none = item(row.index, row.expected);
        CHECK_FALSE(none);
    }
    CHECK(documents->Item(CComVariant(LONG(0)), nullptr) == E_INVALIDARG);
    CHECK(documents->get_Count(nullptr) == E_INVALIDARG);
    CHECK(documents->get__NewEnum(nullptr) == E_POINTER);

    // The Application is the process-wide object's IAcadApplication.
    CComPtr<IDispatch> parent;
    REQUIRE(documents->get_Application(&parent) == S_OK);
    CHECK(identity(parent) == identity(application->GetUnknown()));

    // Dispatch reaches the same members.
    CComPtr<ITypeLib> library;
    KrCom::AddTypeLibrary(KrAcadTypeLib());
    REQUIRE(RegisterTypeLibForUser(KrCom::TypeLibOf(KrAcadTypeLib()), u"velmc", u"") == S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant result;
    REQUIRE(documents->Invoke(0x60020002, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) == S_OK);
    CHECK(result.vt == VT_I4);
    CHECK(result.lVal == 3);
}

TEST_CASE_FIXTURE(World, "a drawing opened before any automation call is enumerated and found; an enumerator keeps "
                         "the object of a drawing closed meanwhile, which then answers E_FAIL" *
                             KrRunnerOnly(kRunnerOnly))
{
    // Opened without the collection hearing of it.
    Drawing* early = services.documents.Make(false);
    Drawing* later = services.documents.Make();

    CComPtr<IDispatch> found;
    found.Attach(GetAcadDocument(early));
    REQUIRE(found);
    CHECK(FromAcadDocument(found) == early);
    CHECK(GetAcadDocument(nullptr) == nullptr);
    Drawing stranger;
    CHECK(GetAcadDocument(&stranger) == nullptr);
    CHECK(FromAcadDocument(nullptr) == nullptr);
    CHECK(FromAcadDocument(application->GetUnknown()) == nullptr);

    CComPtr<IUnknown> unknown;
    REQUIRE(documents->get__NewEnum(&unknown) == S_OK);
    CComQIPtr<IEnumVARIANT> enumerator(unknown);
    REQUIRE(enumerator);
    services.documents.CloseDocument(later);

    std::vector<CComPtr<IAcadDocument>> listed;
    CComVariant element;
    while (enumerator->Next(1, &element, nullptr) == S_OK) {
        REQUIRE(element.vt == VT_DISPATCH);
        listed.push_back(CComQIPtr<IAcadDocument>(element.pdispVal));
        element.Clear();
    }
    REQUIRE(listed.size() == 2);
    int closedOnes = 0;
    for (const auto& document : listed) {
        CComPtr<IAcadBlock> model;
        const HRESULT hr = document->get_ModelSpace(&model);
        if (FromAcadDocument(document) == nullptr) {
            ++closedOnes;
            CHECK(hr == E_FAIL);
        } else {
            CHECK(hr == S_OK);
        }
    }
    CHECK(closedOnes == 1);
}

TEST_CASE_FIXTURE(World, "Add, Open and Close go to the document manager" * KrRunnerOnly(kRunnerOnly))
{
    CComPtr<IAcadDocument> added;
    REQUIRE(documents->Add(CComVariant(), &added) == S_OK);
    REQUIRE(added);
    CHECK(FromAcadDocument(added) == services.documents.active);

    struct Row
    {
        const char* what;
        CComVariant readOnly;
        OdInt32 flags;
    };
    VARIANT omitted;
    VariantInit(&omitted);
    omitted.vt = VT_ERROR;
    omitted.scode = DISP_E_PARAMNOTFOUND;
    const Row rows[] = {
        {"omitted", CComVariant(omitted), 0},
        {"true", CComVariant(true), CKrOpenDocumentRequest::kReadOnly},
        {"false", CComVariant(false), 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        CComPtr<IAcadDocument> opened;
        CHECK(documents->Open(KrBstrFromQString("plan.dwg"), row.readOnly, CComVariant(omitted), &opened) == S_OK);
        CHECK(opened);
        CHECK(services.documents.lastOpen.openFlags == row.flags);
        CHECK(services.documents.lastPath == QStringLiteral("plan.dwg"));
    }
    CComPtr<IAcadDocument> missing;
    CHECK(documents->Open(KrBstrFromQString(""), CComVariant(omitted), CComVariant(omitted), &missing) == E_FAIL);
    CHECK_FALSE(missing);

    // A refused close stops with E_FAIL and leaves the drawing open.
    services.documents.refuseClose = true;
    CHECK(documents->Close() == E_FAIL);
    CHECK(services.documents.list.size() == 4);
    services.documents.refuseClose = false;
    CHECK(documents->Close() == S_OK);
    CHECK(services.documents.list.empty());
    // With none open: S_OK at once.
    CHECK(documents->Close() == S_OK);
    // The closed drawings' objects are detached.
    CHECK(FromAcadDocument(added) == nullptr);
    CComPtr<IAcadBlock> model;
    CHECK(added->get_ModelSpace(&model) == E_FAIL);
}

TEST_CASE_FIXTURE(World, "the document object answers the kit's database members, its class id and its "
                         "application; detached, it answers E_FAIL" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* drawing = services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    REQUIRE(document);

    CComPtr<IAcadDatabase> database;
    REQUIRE(document->QueryInterface(IAcadDatabase::iid(), reinterpret_cast<void**>(&database)) == S_OK);
    CHECK(identity(database) == identity(document));
    CComPtr<IAcadCollection> layers;
    REQUIRE(database->get_Layers(&layers) == S_OK);
    LONG layerCount = 0;
    REQUIRE(layers->get_Count(&layerCount) == S_OK);
    CHECK(layerCount >= 1);
    CComPtr<IAcadObject> zero;
    REQUIRE(layers->Item(CComVariant("0"), &zero) == S_OK);

    CComQIPtr<IAcadBaseDatabase> base(document);
    REQUIRE(base);
    OdDbDatabase* bound = nullptr;
    REQUIRE(base->GetDatabase(&bound) == S_OK);
    CHECK(bound == drawing->db.get());
    CLSID id = GUID_NULL;
    CHECK(base->GetClassID(&id) == S_OK);
    CHECK(id == KrGuidFromLiteral("{2442F501-36EB-49B6-90DB-E7B08321048D}"));
    CHECK(base->GetClassID(nullptr) == E_POINTER);
    CComQIPtr<IRetrieveApplication> parent(document);
    REQUIRE(parent);
    CComPtr<IDispatch> app;
    REQUIRE(parent->GetApplicationObject(&app) == S_OK);
    CHECK(identity(app) == identity(application->GetUnknown()));

    services.documents.CloseDocument(drawing);
    CComPtr<IAcadBlock> model;
    CHECK(document->get_ModelSpace(&model) == E_FAIL);
    CComVariant value;
    CHECK(document->GetVariable(KrBstrFromQString("LTSCALE"), &value) == E_FAIL);
    CHECK(document->SendCommand(KrBstrFromQString("LINE")) == E_FAIL);
    CHECK(services.posted.empty());
    CHECK(base->GetDatabase(&bound) == E_FAIL);
    id = GUID_NULL;
    CHECK(base->GetClassID(&id) == S_OK);
    CHECK(id == CLSID_AcadDocument);
    app.Release();
    CHECK(parent->GetApplicationObject(&app) == S_OK);
    CComPtr<IAcadUtility> utility;
    CHECK(document->get_Utility(&utility) == E_FAIL);
}

TEST_CASE_FIXTURE(World, "each database constructed gets the kit's automation object until it is destroyed" *
                             KrRunnerOnly(kRunnerOnly))
{
    OdOxOleLinkManager* links = OdOxGetOleLinkManager();
    OdDbDatabasePtr db = services.documents.kit.createDatabase(true);
    // As the editor tells the collection.
    CKrAcadDocumentsEditorFace face;
    face.databaseConstructed(db.get());
    IUnknown* object = links->getIUnknown(db.get());
    REQUIRE(object);
    CComQIPtr<IAcadBaseDatabase> base(object);
    REQUIRE(base);
    OdDbDatabase* bound = nullptr;
    CHECK(base->GetDatabase(&bound) == S_OK);
    CHECK(bound == db.get());
    CComPtr<IUnknown> kept(object);
    face.databaseToBeDestroyed(db.get());
    CHECK(links->getIUnknown(db.get()) == nullptr);
}

// --- variables and commands ----------------------------------------------------------------

// Variables of the case in the kit's dictionary: their getters answer the
// stored buffer, their setters record what they are sent.
struct Variables
{
    std::map<QString, OdResBufPtr> stored;
    std::vector<QString> names;
    OdResBufPtr sent;

    void add(const char* name, OdResBufPtr value, bool readOnly = false)
    {
        const QString key = QString::fromLatin1(name);
        stored[key] = value;
        names.push_back(key);
        OdSysVarInfo::Setter setter;
        if (!readOnly)
            setter = [this, key](OdDbDatabase*, const OdResBuf* v) {
                sent = v->copyChain();
                stored[key] = v->copyChain();
            };
        odSysVarDictionary()->putInfo(OdString(key),
                                      OdSysVarInfo::createObject(
                                          OdString(key),
                                          [this, key](OdDbDatabase*) { return stored[key]->copyChain(); }, setter));
    }
    ~Variables()
    {
        for (const QString& name : names)
            odSysVarDictionary()->remove(OdString(name));
    }
};

CComVariant doubles(std::initializer_list<double> values)
{
    CComVariant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, ULONG(values.size()));
    LONG i = 0;
    for (double d : values) {
        SafeArrayPutElement(array, &i, &d);
        ++i;
    }
    v.vt = VT_ARRAY | VT_R8;
    v.parray = array;
    return v;
}

TEST_CASE_FIXTURE(World, "variables are read as their types and written after a check against the variable's type" *
                             KrRunnerOnly(kRunnerOnly))
{
    services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    Variables vars;
    vars.add("KRTFLAG", OdResBuf::newRb(290, true));
    vars.add("KRTSHORT", OdResBuf::newRb(kRtShort, OdInt16(3)));
    vars.add("KRTLONG", OdResBuf::newRb(kRtLong, OdInt32(5)));
    vars.add("KRTPOINT", OdResBuf::newRb(kRtPoint2d, OdGePoint2d(1, 2)));
    vars.add("KRTFIXED", OdResBuf::newRb(kRtShort, OdInt16(7)), true);

    CComVariant flag;
    REQUIRE(document->GetVariable(KrBstrFromQString("KRTFLAG"), &flag) == S_OK);
    CHECK(flag.vt == VT_BOOL);
    CHECK(flag.boolVal == VARIANT_TRUE);
    REQUIRE(document->SetVariable(KrBstrFromQString("KRTFLAG"), flag) == S_OK);
    REQUIRE(vars.sent);
    CHECK(vars.sent->getInt64() == 1);

    struct Row
    {
        const char* what;
        const char* name;
        CComVariant value;
        HRESULT expected;
        int sentType; // 0: nothing sent
        double sentValue;
    };
    const Row rows[] = {
        {"text 12 on a 16-bit variable", "KRTSHORT", CComVariant("12"), S_OK, 280, 12},
        {"300 on a 16-bit variable", "KRTSHORT", CComVariant(LONG(300)), S_OK, kRtShort, 300},
        {"40000 on a 16-bit variable", "KRTSHORT", CComVariant(LONG(40000)), E_INVALIDARG, 0, 0},
        {"70000 on a 16-bit variable", "KRTSHORT", CComVariant(LONG(70000)), E_INVALIDARG, 0, 0},
        {"70000 on a 32-bit variable", "KRTLONG", CComVariant(LONG(70000)), S_OK, kRtLong, 70000},
        {"4 doubles", "KRTPOINT", doubles({1, 2, 3, 4}), E_FAIL, 0, 0},
        {"a read-only variable", "KRTFIXED", CComVariant(SHORT(1)), E_FAIL, 0, 0},
        {"an unknown name", "KRTNOSUCHNAME", CComVariant(SHORT(1)), E_FAIL, 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        vars.sent = OdResBufPtr();
        CHECK(document->SetVariable(KrBstrFromQString(row.name), row.value) == row.expected);
        if (row.sentType == 0) {
            CHECK_FALSE(vars.sent);
            continue;
        }
        REQUIRE(vars.sent);
        CHECK(vars.sent->restype() == row.sentType);
        CHECK(vars.sent->getDouble() == doctest::Approx(row.sentValue));
    }
    CComVariant shortValue;
    REQUIRE(document->GetVariable(KrBstrFromQString("KRTSHORT"), &shortValue) == S_OK);
    CHECK(shortValue.vt == VT_I2);
    CHECK(shortValue.iVal == 300);

    vars.sent = OdResBufPtr();
    REQUIRE(document->SetVariable(KrBstrFromQString("KRTPOINT"), doubles({4, 5})) == S_OK);
    REQUIRE(vars.sent);
    CHECK(vars.sent->restype() == kRtPoint2d);
    CHECK(vars.sent->getPoint2d() == OdGePoint2d(4, 5));

    CComVariant point;
    REQUIRE(document->GetVariable(KrBstrFromQString("KRTPOINT"), &point) == S_OK);
    CHECK(point.vt == (VT_ARRAY | VT_R8));
    CComVariant unknown;
    CHECK(document->GetVariable(KrBstrFromQString("KRTNOSUCHNAME"), &unknown) == E_FAIL);
    CHECK(document->GetVariable(KrBstrFromQString("KRTFLAG"), nullptr) == E_INVALIDARG);
    CHECK(document->Regen(2) == E_INVALIDARG);
    CHECK(document->Regen(1) == S_OK);

    // The command library's validator refuses a value outside the range.
    const bool made = !CKrSetVarValidator::GetValidator();
    if (made)
        CKrSetVarValidator::CreateValidator();
    CKrSetVarValidator::GetValidator()->SetRangeInt(CKrString(QStringLiteral("KRTSHORT")), 0, 100);
    vars.sent = OdResBufPtr();
    CHECK(document->SetVariable(KrBstrFromQString("krtshort"), CComVariant(SHORT(101))) == E_FAIL);
    CHECK_FALSE(vars.sent);
    CHECK(document->SetVariable(KrBstrFromQString("KRTSHORT"), CComVariant(SHORT(100))) == S_OK);
    CHECK(vars.sent);
    if (made)
        CKrSetVarValidator::DestroyValidator();
}

TEST_CASE_FIXTURE(World, "SendCommand posts the text with line feeds, LISP as text, for the active drawing" *
                             KrRunnerOnly(kRunnerOnly))
{
    services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    REQUIRE(document->SendCommand(KrBstrFromQString("LINE\r0,0\r1,1\r\r")) == S_OK);
    REQUIRE(document->SendCommand(KrBstrFromQString("(setq a 1)\r")) == S_OK);
    REQUIRE(services.posted.size() == 2);
    CHECK(services.posted[0].first == 1000);
    CHECK(services.posted[0].second == QStringLiteral("LINE\n0,0\n1,1\n\n"));
    CHECK(services.posted[1].first == kRtString);
    CHECK(services.posted[1].second == QStringLiteral("(setq a 1)\n"));
}

TEST_CASE_FIXTURE(World, "undo marks, transactions and activation act on the document's drawing" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* first = services.documents.Make();
    services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    LONG open = -1;
    REQUIRE(document->StartTransaction() == S_OK);
    REQUIRE(document->NumActiveTransactions(&open) == S_OK);
    CHECK(open == 1);
    REQUIRE(document->AbortTransaction() == S_OK);
    REQUIRE(document->NumActiveTransactions(&open) == S_OK);
    CHECK(open == 0);
    REQUIRE(document->StartUndoMark() == S_OK);
    CHECK(first->db->isUndoBlockStarted());
    REQUIRE(document->EndUndoMark() == S_OK);
    CHECK_FALSE(first->db->isUndoBlockStarted());

    CHECK(services.documents.active != first);
    CHECK(document->Activate() == S_OK);
    CHECK(services.documents.active == first);
    CComPtr<IAcadDocument> active;
    REQUIRE(application->get_ActiveDocument(&active) == S_OK);
    CHECK(identity(active) == identity(document));
}

// --- events ------------------------------------------------------------------------------

const IID& documentEventsIid()
{
    return DIID__DAcadDocumentEvents;
}

// A client's sink: records the events, and cancels a close when asked to.
class Sink : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch
{
public:
    BEGIN_COM_MAP(Sink)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY_IID(documentEventsIid, IDispatch)
    END_COM_MAP()
    std::vector<DISPID> events;
    std::vector<std::vector<CComVariant>> arguments;
    bool cancelClose = false;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        events.push_back(dispid);
        std::vector<CComVariant> args;
        for (UINT i = params->cArgs; i > 0; --i)
            args.emplace_back(params->rgvarg[i - 1]);
        arguments.push_back(args);
        if (dispid == KrAcadDocumentEvent::kBeginDocClose && cancelClose)
            *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        return S_OK;
    }
};

CComPtr<CComObject<Sink>> advise(IAcadDocument* document)
{
    CComPtr<CComObject<Sink>> sink;
    REQUIRE(KrComNewObject(sink) == S_OK);
    CComQIPtr<IConnectionPointContainer> container(document);
    REQUIRE(container);
    CComPtr<IConnectionPoint> point;
    REQUIRE(container->FindConnectionPoint(DIID__DAcadDocumentEvents, &point) == S_OK);
    DWORD cookie = 0;
    REQUIRE(point->Advise(static_cast<IDispatch*>(sink.p), &cookie) == S_OK);
    return sink;
}

TEST_CASE_FIXTURE(World, "document events reach the sinks of the active drawing's object only" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* inactive = services.documents.Make();
    Drawing* active = services.documents.Make();
    CComObject<CKrAcadDocument>* activeObject = wrapperOf(active);
    CComObject<CKrAcadDocument>* inactiveObject = wrapperOf(inactive);
    const auto activeSink = advise(activeObject);
    const auto inactiveSink = advise(inactiveObject);

    // A line appended, erased and unerased in each drawing.
    OdDbObjectId lastLine;
    for (Drawing* drawing : {inactive, active}) {
        OdDbObjectPtr space;
        REQUIRE(drawing->db->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        lastLine = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
        space = OdDbObjectPtr();
        line->erase(true);
        line->erase(false);
    }
    CHECK(inactiveSink->events.empty());
    // Added first; erased once (the unerase raises nothing); the closes of
    // the objects may add ObjectModified.
    REQUIRE_FALSE(activeSink->events.empty());
    CHECK(activeSink->events[0] == KrAcadDocumentEvent::kObjectAdded);
    REQUIRE(activeSink->arguments[0].size() == 1);
    CHECK(activeSink->arguments[0][0].vt == VT_DISPATCH);
    CHECK(activeSink->arguments[0][0].pdispVal != nullptr);
    const auto erased =
        std::find(activeSink->events.begin(), activeSink->events.end(), KrAcadDocumentEvent::kObjectErased);
    REQUIRE(erased != activeSink->events.end());
    CHECK(std::count(activeSink->events.begin(), activeSink->events.end(), KrAcadDocumentEvent::kObjectErased) == 1);
    const auto& erasedArgs = activeSink->arguments[std::size_t(erased - activeSink->events.begin())];
    REQUIRE(erasedArgs.size() == 1);
    CHECK(erasedArgs[0].vt == VT_I4);
    CHECK(erasedArgs[0].lVal == LONG(OdUInt32(OdUInt64(lastLine.getHandle()))));
    for (DISPID event : activeSink->events)
        CHECK((event == KrAcadDocumentEvent::kObjectAdded || event == KrAcadDocumentEvent::kObjectErased ||
               event == KrAcadDocumentEvent::kObjectModified));

    // A cancel in BeginDocClose vetoes the close; BeginClose follows still.
    activeSink->events.clear();
    activeSink->cancelClose = true;
    CKrAcadDocumentEditorFace& face = activeObject->EditorFace();
    face.setVetoState(CKrEditorReactor::kVetoAllowed);
    face.beginClose(active->db.get());
    CHECK((face.vetoState() & CKrEditorReactor::kVetoed) != 0);
    CHECK(activeSink->events ==
          std::vector<DISPID>{KrAcadDocumentEvent::kBeginDocClose, KrAcadDocumentEvent::kBeginClose});
    face.setVetoState(0);

    // Saving, the pickfirst set and the window.
    activeSink->events.clear();
    activeSink->arguments.clear();
    face.beginSave(active->db.get(), OdString("a.dwg"));
    face.saveComplete(active->db.get(), OdString("a.dwg"));
    face.pickfirstModified();
    face.windowStateChanged(0, Qt::WindowMaximized);
    inactiveObject->EditorFace().pickfirstModified();
    CHECK(activeSink->events == std::vector<DISPID>{KrAcadDocumentEvent::kBeginSave, KrAcadDocumentEvent::kEndSave,
                                                    KrAcadDocumentEvent::kSelectionChanged,
                                                    KrAcadDocumentEvent::kWindowChanged});
    CHECK(activeSink->arguments[3][0].lVal == 3);
    CHECK(inactiveSink->events.empty());

    // A detached object raises nothing.
    CComPtr<IUnknown> keep(activeObject->GetUnknown());
    services.documents.CloseDocument(active);
    activeSink->events.clear();
    activeObject->EditorFace().pickfirstModified();
    CHECK(activeSink->events.empty());
}

// --- the utility -----------------------------------------------------------------------------

// A user-input service that answers from a script: each request takes the
// next (result code, answer text) and records its prompt and default.
class ScriptedInput : public CKrUserIOStub, public CKrTypedUserIO, public CKrPointUserIO, public CKrSelectionUserIO
{
public:
    std::deque<std::pair<int, QString>> script;
    QString prompt;
    bool hadDefault = false;
    double defaultValue = 0;
    QString lastInput;
    CKrKeywordArray keywords;
    std::uint32_t bits = 0;
    int quiescentEnds = 0;
    int quiescentBegins = 0;

    std::pair<int, QString> next(const CKrString& shown)
    {
        prompt = shown;
        if (script.empty())
            return {-5002, QString()};
        auto answer = script.front();
        script.pop_front();
        lastInput = answer.second;
        return answer;
    }
    void InitGet(std::uint32_t flags, const CKrKeywordArray& list) override
    {
        bits = flags;
        keywords = list;
    }
    CKrString GetLastInputText() const override { return lastInput; }
    CKrString FormatPrompt(const CKrString& message) override { return message; }
    CKrString FormatAnglePrompt(const CKrString& message, const double* value, bool) override
    {
        return message + QStringLiteral(" <%1>").arg(value ? *value : 0);
    }
    void FireBeginQuiescentState() override { ++quiescentBegins; }
    void FireEndQuiescentState() override { ++quiescentEnds; }

    template <class T>
    int answerNumber(const CKrString& shown, const T* def, T* result)
    {
        hadDefault = def != nullptr;
        defaultValue = def ? double(*def) : 0;
        const auto [code, text] = next(shown);
        if (code == 5100)
            *result = text.isEmpty() && def ? *def : T(text.toDouble());
        return code;
    }
    int GetInt(const CKrString& p, const int* d, int* r, const CKrUserIO::CKrRange<int>*, CKrEdInputTracker*,
               const CKrString&, const CKrTrackerList*) override
    {
        return answerNumber(p, d, r);
    }
    int GetDouble(const CKrString& p, const double* d, double* r, const CKrUserIO::CKrRange<double>*, CKrTracker*,
                  const CKrString&, const CKrTrackerList*) override
    {
        return answerNumber(p, d, r);
    }
    int GetAngle(const CKrString& p, const double* d, const OdGePoint3d*, double* r,
                 const CKrUserIO::CKrRange<double>*, CKrEdInputTracker*, const CKrString&, bool,
                 const CKrTrackerList*, const OdGePlane*) override
    {
        return answerNumber(p, d, r);
    }
    int GetOrient(const CKrString& p, const double* d, const OdGePoint3d*, double* r,
                  const CKrUserIO::CKrRange<double>*, CKrEdInputTracker*, const CKrString&, bool,
                  const CKrTrackerList*, const OdGePlane*) override
    {
        return answerNumber(p, d, r);
    }
    int GetDist(const CKrString& p, const double* d, const OdGePoint3d*, double* r,
                const CKrUserIO::CKrRange<double>*, CKrEdInputTracker*, const CKrString&, bool,
                const CKrTrackerList*, const OdGePlane*) override
    {
        return answerNumber(p, d, r);
    }
    int GetPoint(const CKrString& p, const OdGePoint3d*, const OdGePoint3d*, OdGePoint3d* r, CKrEdInputTracker*,
                 const CKrString&, bool, const CKrTrackerList*, const OdGePlane*) override
    {
        const auto [code, text] = next(p);
        if (code == 5100)
            *r = OdGePoint3d(1, 2, 3);
        return code;
    }
    int GetCorner(const CKrString& p, const OdGePoint3d* d, const OdGePoint3d* b, OdGePoint3d* r,
                  CKrEdInputTracker* t, const CKrString& m, const CKrTrackerList* l, const OdGePlane* pl) override
    {
        return GetPoint(p, d, b, r, t, m, false, l, pl);
    }
    int GetKeyword(const CKrString& p, const CKrString&, CKrString* r, CKrEdInputTracker*,
                   const CKrTrackerList*) override
    {
        const auto [code, text] = next(p);
        if (code == 5100)
            *r = text;
        return code;
    }
    int GetString(bool, const CKrString& p, const CKrString&, CKrString* r, CKrTracker*,
                  const CKrTrackerList*) override
    {
        const auto [code, text] = next(p);
        if (code == 5100)
            *r = text;
        return code;
    }
    int DoSSGet(int, CKrSelectionSet*, int, const CKrString&, const CKrString&, const CKrSelectionFilter*,
                std::vector<OdGePoint3d>*, bool, int, const CKrTrackerList*) override
    {
        return -5001;
    }
    int DoEntsel(const CKrString&, CKrSelectionSet*, const CKrSelectionFilter*, OdGePoint3d&, bool&, int, int,
                 const CKrTrackerList*) override
    {
        return -5001;
    }
    int DoEntselKeepPickfirst(const CKrString&, CKrSelectionSet*, const CKrSelectionFilter*, OdGePoint3d&, bool&,
                              int, int, const CKrTrackerList*) override
    {
        return -5001;
    }
    // A nested pick: records the prompt and answers from the script.
    int DoNentsel(const CKrString& p, CKrSelectionSet*, const CKrSelectionFilter*, OdGePoint3d&, int, OdGeMatrix3d&,
                  std::vector<OdDbObjectId>&, int, int, const CKrTrackerList*) override
    {
        return next(p).first;
    }
    CKrString FormatIntegerPrompt(const CKrString& m, int d) override { return m + QStringLiteral(" <%1>").arg(d); }
    CKrString FormatRealPrompt(const CKrString& m, double d) override { return m + QStringLiteral(" <%1>").arg(d); }
    CKrString FormatDistancePrompt(const CKrString& m, double d) override
    {
        return m + QStringLiteral(" <%1>").arg(d);
    }
    CKrString FormatStringPrompt(const CKrString& m, const CKrString& d) override
    {
        return m + QStringLiteral(" <") + d + QStringLiteral(">");
    }
    CKrString FormatKeywordPrompt(const CKrString& d, const CKrString& m) override
    {
        return m + QStringLiteral(" <") + d + QStringLiteral(">");
    }
};

VARIANT omittedArgument()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

struct UtilityWorld : World
{
    ScriptedInput input;
    CComPtr<IAcadUtility> utility;
    Drawing* drawing = nullptr;
    UtilityWorld()
    {
        drawing = services.documents.Make();
        drawing->io = &input;
        CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
        REQUIRE(document->get_Utility(&utility) == S_OK);
        SetErrorInfo(0, nullptr);
    }
    // The thread's error description after a call, taken.
    static QString errorDescription()
    {
        CComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, &info) != S_OK || !info)
            return QStringLiteral("<none>");
        BSTR text = nullptr;
        info->GetDescription(&text);
        const QString description = KrQStringFromBstr(text);
        SysFreeString(text);
        return description;
    }
};

TEST_CASE_FIXTURE(UtilityWorld, "the utility's input methods map the answers to results and error objects" *
                                    KrRunnerOnly(kRunnerOnly))
{
    // A keyword where a point was asked, then the keyword itself.
    REQUIRE(utility->InitializeUserInput(1, CComVariant("Yes No")) == S_OK);
    CHECK(input.bits == 1);
    REQUIRE(input.keywords.size() == 2);
    input.script = {{-5005, QStringLiteral("Yes")}};
    CComVariant point;
    CHECK(utility->GetPoint(omittedArgument(), omittedArgument(), &point) == DISP_E_EXCEPTION);
    CHECK(errorDescription() == QStringLiteral("User input is a keyword"));
    CHECK(point.vt == VT_EMPTY);
    BSTR typed = nullptr;
    REQUIRE(utility->GetInput(&typed) == S_OK);
    CHECK(KrQStringFromBstr(typed) == QStringLiteral("Yes"));
    SysFreeString(typed);
    CHECK(input.quiescentEnds == input.quiescentBegins);
    CHECK(input.quiescentEnds == 1);

    // A cancel: DISP_E_EXCEPTION without an error object.
    for (const char* method : {"GetPoint", "GetOrientation", "GetInteger"}) {
        CAPTURE(method);
        input.script = {{-5002, QString()}};
        HRESULT hr = S_OK;
        double angle = 0;
        LONG whole = 0;
        if (QByteArray(method) == "GetPoint")
            hr = utility->GetPoint(omittedArgument(), omittedArgument(), &point);
        else if (QByteArray(method) == "GetOrientation")
            hr = utility->GetOrientation(omittedArgument(), omittedArgument(), &angle);
        else
            hr = utility->GetInteger(omittedArgument(), &whole);
        CHECK(hr == DISP_E_EXCEPTION);
        CHECK(errorDescription() == QStringLiteral("<none>"));
    }

    // A point picked: three doubles.
    input.script = {{5100, QString()}};
    REQUIRE(utility->GetPoint(omittedArgument(), omittedArgument(), &point) == S_OK);
    CHECK(point.vt == (VT_ARRAY | VT_R8));
    CHECK(input.prompt.isEmpty());

    // Defaults from the prompt text.
    input.script = {{5100, QString()}};
    double real = 0;
    REQUIRE(utility->GetReal(CComVariant("Width <2.5>: "), &real) == S_OK);
    CHECK(real == 2.5);
    CHECK(input.hadDefault);
    input.script = {{5100, QString()}};
    LONG whole = -1;
    REQUIRE(utility->GetInteger(CComVariant("Count <many>: "), &whole) == S_OK);
    CHECK(input.hadDefault);
    CHECK(input.defaultValue == 0);
    CHECK(whole == 0);

    // Keywords in the GetKeyword prompt replace those set before.
    input.script = {{5100, QStringLiteral("No")}};
    BSTR keyword = nullptr;
    REQUIRE(utility->GetKeyword(CComVariant("Continue (Yes/No)"), &keyword) == S_OK);
    CHECK(KrQStringFromBstr(keyword) == QStringLiteral("No"));
    SysFreeString(keyword);
    CHECK(input.bits == 0);
    REQUIRE(input.keywords.size() == 2);
    CHECK(input.keywords.global(0) == QStringLiteral("Yes"));
    // Other codes: S_FALSE and no value.
    input.script = {{5000, QString()}};
    real = 7;
    CHECK(utility->GetReal(omittedArgument(), &real) == S_FALSE);
    CHECK(real == 7);
    CHECK(utility->GetReal(omittedArgument(), nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(UtilityWorld, "GetSubEntity without a prompt asks with an empty one" * KrRunnerOnly(kRunnerOnly))
{
    CComPtr<IDispatch> object;
    CComVariant point, matrix, context;
    input.prompt = QStringLiteral("not asked");
    input.script = {{-5002, QString()}};
    CHECK(utility->GetSubEntity(&object, &point, &matrix, &context, omittedArgument()) == DISP_E_EXCEPTION);
    CHECK(input.prompt.isEmpty());
    CHECK(input.script.empty());
}

TEST_CASE_FIXTURE(UtilityWorld, "InitializeUserInput reads keyword texts and arrays" * KrRunnerOnly(kRunnerOnly))
{
    REQUIRE(utility->InitializeUserInput(0, CComVariant("a,b c")) == S_OK);
    REQUIRE(input.keywords.size() == 2);
    CHECK(input.keywords.global(0) == QStringLiteral("a"));
    CHECK(input.keywords.local(0) == QStringLiteral("b"));
    CHECK(input.keywords.global(1) == QStringLiteral("c"));
    CHECK(input.keywords.local(1) == QStringLiteral("c"));

    SAFEARRAYBOUND bound{2, 1};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
    for (LONG i = 1; i <= 2; ++i) {
        BSTR word = KrBstrFromQString(i == 1 ? QStringLiteral("Left") : QStringLiteral("Right"));
        REQUIRE(SafeArrayPutElement(array, &i, word) == S_OK);
        SysFreeString(word);
    }
    CComVariant list;
    list.vt = VT_ARRAY | VT_BSTR;
    list.parray = array;
    REQUIRE(utility->InitializeUserInput(0, list) == S_OK);
    REQUIRE(input.keywords.size() == 2);
    CHECK(input.keywords.global(0) == QStringLiteral("Left"));
    CHECK(input.keywords.global(1) == QStringLiteral("Right"));

    // Anything else: no keywords.
    REQUIRE(utility->InitializeUserInput(0, omittedArgument()) == S_OK);
    CHECK(input.keywords.empty());
}

TEST_CASE_FIXTURE(UtilityWorld, "a utility whose drawing closed answers E_FAIL from every method" *
                                    KrRunnerOnly(kRunnerOnly))
{
    services.documents.CloseDocument(drawing);
    CComVariant point;
    double value = 0;
    LONG whole = 0;
    BSTR text = nullptr;
    CComPtr<IDispatch> object;
    CHECK(utility->GetPoint(omittedArgument(), omittedArgument(), &point) == E_FAIL);
    CHECK(utility->GetReal(omittedArgument(), &value) == E_FAIL);
    CHECK(utility->GetInteger(omittedArgument(), &whole) == E_FAIL);
    CHECK(utility->GetInput(&text) == E_FAIL);
    CHECK(utility->InitializeUserInput(0, omittedArgument()) == E_FAIL);
    CHECK(utility->GetEntity(&object, &point, omittedArgument()) == E_FAIL);
    CHECK(utility->Prompt(KrBstrFromQString("x")) == E_FAIL);
    CHECK(utility->AngleToReal(KrBstrFromQString("1"), 0, &value) == E_FAIL);
}
// --- in the running program ---------------------------------------------------------------

std::ptrdiff_t count(const std::vector<DISPID>& events, DISPID event)
{
    return std::count(events.begin(), events.end(), event);
}

// The lines of a drawing's model space as "x,y x,y".
QStringList linesOf(CKrDocument* document)
{
    QStringList out;
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    REQUIRE(database);
    const OdDbObjectPtr object = database->getModelSpaceId().openObject();
    const auto* space = OdDbBlockTableRecord::cast(object.get());
    REQUIRE(space);
    for (const OdDbObjectId& id : space->entityIds())
        if (const auto* line = OdDbLine::cast(id.openObject().get()))
            out << QStringLiteral("%1,%2 %3,%4")
                       .arg(line->startPoint().x)
                       .arg(line->startPoint().y)
                       .arg(line->endPoint().x)
                       .arg(line->endPoint().y);
    return out;
}

// Two drawings of the running program, closed at the end of the case.
struct ProgramDrawings
{
    CKrDocumentManager& manager = GetKrSystemServices()->GetDocumentManager();
    CKrDocument* previous = manager.GetActiveDocument();
    CKrDocument* first = manager.NewDocument();
    CKrDocument* second = manager.NewDocument();
    ProgramDrawings()
    {
        // The second drawing is the active one, whatever the windows did.
        QCoreApplication::processEvents();
        if (second)
            manager.ActivateDocument(second);
    }
    ~ProgramDrawings()
    {
        for (CKrDocument* document : {second, first})
            if (manager.IsOpenDocument(document))
                manager.CloseDocument(document);
        if (previous && manager.IsOpenDocument(previous))
            manager.ActivateDocument(previous);
    }
    static CComQIPtr<IAcadDocument> objectOf(CKrDocument* document)
    {
        CComPtr<IDispatch> dispatch;
        dispatch.Attach(GetAcadDocument(document));
        return CComQIPtr<IAcadDocument>(dispatch);
    }
    // The application's deferred commands as (type of the first buffer,
    // its text), each checked to end with 5000.
    static std::vector<std::pair<int, QString>> deferred()
    {
        std::vector<std::pair<int, QString>> out;
        for (const CKrApplication::DeferredEntry& entry : GetKrApplication()->GetDeferredQueue()) {
            REQUIRE(entry.second);
            REQUIRE(entry.second->next());
            CHECK(entry.second->next()->restype() == kRtNone);
            out.emplace_back(entry.second->restype(), QString(entry.second->getString()));
        }
        return out;
    }
    // Delivers event 1512 and the calls queued for the next pass of the
    // event loop (no window-system events, which could switch the active
    // drawing) until the deferred queue is empty.
    static void deliver()
    {
        for (int pass = 0; pass < 20; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, kEvtDeferredExpression);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        CHECK(GetKrApplication()->GetDeferredQueue().isEmpty());
    }
};

TEST_CASE("fresh program: two drawings' automation objects are made, handed out and let go as the drawings close" *
          KrProgramOnly("it opens and closes drawings of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.first);
    REQUIRE(drawings.second);
    CComQIPtr<IAcadDocument> first = ProgramDrawings::objectOf(drawings.first);
    CComQIPtr<IAcadDocument> second = ProgramDrawings::objectOf(drawings.second);
    REQUIRE(first);
    REQUIRE(second);
    CHECK(FromAcadDocument(first) == drawings.first);
    CHECK(FromAcadDocument(second) == drawings.second);
    drawings.manager.ActivateDocument(drawings.first);
    drawings.manager.CloseDocument(drawings.first);
    drawings.manager.CloseDocument(drawings.second);
    CHECK(FromAcadDocument(first) == nullptr);
    CComPtr<IAcadBlock> model;
    CHECK(second->get_ModelSpace(&model) == E_FAIL);
}

TEST_CASE("fresh program: SendCommand runs after the call returns, in the drawing of the object it was sent to" *
          KrProgramOnly("it runs commands in drawings of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.first);
    REQUIRE(drawings.second);
    REQUIRE(drawings.manager.GetActiveDocument() == drawings.second);
    REQUIRE(GetKrApplication()->GetDeferredQueue().isEmpty());
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    CComQIPtr<IAcadDocument> inactive = ProgramDrawings::objectOf(drawings.first);
    REQUIRE(active);
    REQUIRE(inactive);
    const auto sink = advise(active);

    // Posted as typed text ended by 5000; nothing has run yet.
    REQUIRE(active->SendCommand(KrBstrFromQString("LINE\r0,0\r1,1\r\r")) == S_OK);
    CHECK(ProgramDrawings::deferred() ==
          std::vector<std::pair<int, QString>>{{1000, QStringLiteral("LINE\n0,0\n1,1\n\n")}});
    CHECK(linesOf(drawings.second).isEmpty());
    CHECK(sink->events.empty());

    ProgramDrawings::deliver();
    CHECK(linesOf(drawings.second) == QStringList{QStringLiteral("0,0 1,1")});
    // The command's events in order (others, such as ObjectModified, may
    // come between them).
    std::vector<DISPID> seen;
    std::string all;
    for (std::size_t i = 0; i < sink->events.size(); ++i) {
        const DISPID event = sink->events[i];
        all += std::to_string(event) + " ";
        if (event != KrAcadDocumentEvent::kBeginCommand && event != KrAcadDocumentEvent::kObjectAdded &&
            event != KrAcadDocumentEvent::kEndCommand)
            continue;
        seen.push_back(event);
        REQUIRE(sink->arguments[i].size() == 1);
        if (event == KrAcadDocumentEvent::kObjectAdded) {
            CHECK(sink->arguments[i][0].vt == VT_DISPATCH);
            CHECK(sink->arguments[i][0].pdispVal != nullptr);
        } else {
            REQUIRE(sink->arguments[i][0].vt == VT_BSTR);
            CHECK(KrQStringFromBstr(sink->arguments[i][0].bstrVal) == QStringLiteral("LINE"));
        }
    }
    CAPTURE(all);
    CHECK(seen == std::vector<DISPID>{KrAcadDocumentEvent::kBeginCommand, KrAcadDocumentEvent::kObjectAdded,
                                      KrAcadDocumentEvent::kEndCommand});

    // LISP text travels as text (5005) and is evaluated.
    sink->events.clear();
    REQUIRE(active->SendCommand(KrBstrFromQString("(setq krsent 1)\r")) == S_OK);
    CHECK(ProgramDrawings::deferred() ==
          std::vector<std::pair<int, QString>>{{kRtString, QStringLiteral("(setq krsent 1)\n")}});
    ProgramDrawings::deliver();
    CHECK(count(sink->events, KrAcadDocumentEvent::kBeginLisp) == 1);
    CHECK(count(sink->events, KrAcadDocumentEvent::kEndLisp) == 1);

    // The drawing that is not active draws its own line and stays inactive;
    // its LISP raises the LISP events on its own object only.
    const auto inactiveSink = advise(inactive);
    sink->events.clear();
    REQUIRE(inactive->SendCommand(KrBstrFromQString("LINE\r2,2\r3,4\r\r")) == S_OK);
    CHECK(linesOf(drawings.first).isEmpty());
    ProgramDrawings::deliver();
    CHECK(linesOf(drawings.first) == QStringList{QStringLiteral("2,2 3,4")});
    CHECK(linesOf(drawings.second) == QStringList{QStringLiteral("0,0 1,1")});
    CHECK(drawings.manager.GetActiveDocument() == drawings.second);
    REQUIRE(inactive->SendCommand(KrBstrFromQString("(setq krsent 2)\r")) == S_OK);
    ProgramDrawings::deliver();
    CHECK(count(inactiveSink->events, KrAcadDocumentEvent::kBeginLisp) == 1);
    CHECK(count(inactiveSink->events, KrAcadDocumentEvent::kEndLisp) == 1);
    CHECK(count(sink->events, KrAcadDocumentEvent::kBeginLisp) == 0);
    CHECK(count(sink->events, KrAcadDocumentEvent::kBeginCommand) == 0);
}

TEST_CASE("fresh program: a running drawing's object reads the current layout, tells its window's moves and resizes, and a "
          "sink's cancel keeps the drawing open when the collection closes it" *
          KrProgramOnly("it works on drawings and windows of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.second);
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    REQUIRE(active);
    CComVariant layout;
    REQUIRE(active->GetVariable(KrBstrFromQString("CTAB"), &layout) == S_OK);
    REQUIRE(layout.vt == VT_BSTR);
    CHECK(KrQStringFromBstr(layout.bstrVal) == QStringLiteral("Model"));

    const auto sink = advise(active);
    QWidget* window = drawings.second->GetDocumentWidget();
    REQUIRE(window);
    QMoveEvent moved(window->pos() + QPoint(5, 5), window->pos());
    QCoreApplication::sendEvent(window, &moved);
    QResizeEvent resized(window->size(), window->size());
    QCoreApplication::sendEvent(window, &resized);
    std::vector<VARIANT_BOOL> movedFlags;
    for (std::size_t i = 0; i < sink->events.size(); ++i) {
        if (sink->events[i] != KrAcadDocumentEvent::kWindowMovedOrResized)
            continue;
        REQUIRE(sink->arguments[i].size() == 2);
        for (const CComVariant& argument : sink->arguments[i]) {
            if (argument.vt == VT_BOOL)
                movedFlags.push_back(argument.boolVal);
            else
                CHECK((argument.vt == VT_I4 && argument.lVal == LONG(OdUInt32(OdUInt64(window->winId())))));
        }
    }
    CHECK(movedFlags == std::vector<VARIANT_BOOL>{VARIANT_TRUE, VARIANT_FALSE});

    CKrAcadApplication* program = GetAcadApplicationObject();
    REQUIRE(program);
    CComPtr<IAcadDocuments> collection;
    REQUIRE(program->get_Documents(&collection) == S_OK);
    sink->events.clear();
    sink->cancelClose = true;
    CHECK(collection->Close() == E_FAIL);
    CHECK(drawings.manager.IsOpenDocument(drawings.second));
    CHECK(drawings.manager.GetActiveDocument() == drawings.second);
    CHECK(sink->events == std::vector<DISPID>{KrAcadDocumentEvent::kBeginDocClose, KrAcadDocumentEvent::kBeginClose});
    sink->cancelClose = false;
}

// The drawing's view widget as it paints now.
QImage devicePicture(CKrDocument* document)
{
    QWidget* view = document->FindViewWidget();
    REQUIRE(view);
    const QImage image = view->grab().toImage();
    REQUIRE_FALSE(image.isNull());
    return image.convertToFormat(QImage::Format_RGB32);
}

// The view's picture once the events queued have been handled and two
// pictures in a row agree (a repaint the changes asked for has happened).
QImage settledPicture(CKrDocument* document)
{
    QImage last = devicePicture(document);
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        QImage next = devicePicture(document);
        if (next == last)
            break;
        last = next;
    }
    return last;
}

// How many pixels two pictures of one size differ in.
int differingPixels(const QImage& a, const QImage& b)
{
    REQUIRE(a.size() == b.size());
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST_CASE("fresh program: a selection set's highlight shows in the drawing's view and goes again; ObjectSnapMode "
          "turns the status bar's running snaps off and on, keeping the snaps chosen; ReadOnly follows the file" *
          KrProgramOnly("it draws in a drawing of the running program and reads its status bar"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.second);
    CKrDocument* document = drawings.second;
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(document);
    REQUIRE(active);
    const OdDbDatabasePtr database = document->GetDatabase();
    REQUIRE(database);
    OdDbObjectId lineId;
    {
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(100, 60, 0));
        lineId = OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
    }
    CKrAcadApplication* program = GetAcadApplicationObject();
    REQUIRE(program);
    REQUIRE(program->ZoomExtents() == S_OK);
    const QImage plain = settledPicture(document);

    CComPtr<IAcadSelectionSets> sets;
    REQUIRE(active->get_SelectionSets(&sets) == S_OK);
    CComPtr<IAcadSelectionSet> set;
    REQUIRE(sets->Add(KrBstrFromQString("SHOWN"), &set) == S_OK);
    CComPtr<IUnknown> object;
    object.Attach(OdOxGetIUnknownOfObject(lineId, nullptr));
    CComQIPtr<IDispatch> line(object);
    REQUIRE(line);
    SAFEARRAY* items = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    LONG at = 0;
    SafeArrayPutElement(items, &at, line.p);
    CComVariant array;
    array.vt = VT_ARRAY | VT_DISPATCH;
    array.parray = items;
    REQUIRE(set->AddItems(array) == S_OK);
    CHECK(differingPixels(plain, settledPicture(document)) == 0);
    REQUIRE(set->Highlight(VARIANT_TRUE) == S_OK);
    // The line is drawn dashed: pixels along it change.
    CHECK(differingPixels(plain, settledPicture(document)) > 20);
    REQUIRE(set->Highlight(VARIANT_FALSE) == S_OK);
    CHECK(differingPixels(plain, settledPicture(document)) == 0);
    REQUIRE(set->Delete() == S_OK);

    // The status bar's running-snap toggle follows OSMODE's snaps-off bit.
    const CKrApplication* application = GetKrApplication();
    QWidget* window = application ? application->GetMainWindow() : nullptr;
    REQUIRE(window);
    auto* esnap = window->findChild<QAbstractButton*>(QStringLiteral("ESNAP"));
    REQUIRE(esnap);
    const auto osmode = [&] {
        CComVariant value;
        REQUIRE(active->GetVariable(KrBstrFromQString("OSMODE"), &value) == S_OK);
        REQUIRE(SUCCEEDED(value.ChangeType(VT_I4)));
        return int(value.lVal);
    };
    CComVariant before;
    REQUIRE(active->GetVariable(KrBstrFromQString("OSMODE"), &before) == S_OK);
    REQUIRE(active->SetVariable(KrBstrFromQString("OSMODE"), CComVariant(short(37))) == S_OK);
    QCoreApplication::processEvents();
    VARIANT_BOOL on = VARIANT_FALSE;
    REQUIRE(active->get_ObjectSnapMode(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);
    CHECK(esnap->isChecked());
    REQUIRE(active->put_ObjectSnapMode(VARIANT_FALSE) == S_OK);
    QCoreApplication::processEvents();
    CHECK(osmode() == (37 | 0x4000));
    CHECK_FALSE(esnap->isChecked());
    REQUIRE(active->put_ObjectSnapMode(VARIANT_TRUE) == S_OK);
    QCoreApplication::processEvents();
    CHECK(osmode() == 37);
    CHECK(esnap->isChecked());
    active->SetVariable(KrBstrFromQString("OSMODE"), before);

    // ReadOnly is the drawing file's read-only state.
    auto* programDatabase = dynamic_cast<CKrDatabase*>(database.get());
    REQUIRE(programDatabase);
    CKrFileData* file = programDatabase->GetFileData();
    REQUIRE(file);
    VARIANT_BOOL readOnly = VARIANT_TRUE;
    REQUIRE(active->get_ReadOnly(&readOnly) == S_OK);
    CHECK(readOnly == VARIANT_FALSE);
    file->SetReadOnly(true);
    REQUIRE(active->get_ReadOnly(&readOnly) == S_OK);
    CHECK(readOnly == VARIANT_TRUE);
    file->SetReadOnly(false);
}
} // namespace automation_documents_tests
