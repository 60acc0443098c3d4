/*
 * Exercises the COM automation layer of the drawing program, from the documents collection and the
 * document object to its events, user input, plotting, layer states and security parameters. Most
 * cases run in World, which swaps the process-wide services for a fake whose document manager is a
 * plain list, and puts the old ones back at the end. A call goes through the real automation
 * object to that fake, and the case checks both the HRESULT and what the fake recorded.
 * UtilityWorld and PlotWorld add a scripted user input and a recording plot engine. The cases
 * named "fresh program" work on the running program instead, through ProgramDrawings; there a sent
 * command runs once the case delivers the queued events.
 */
#include "KrAcadApplication.h"
#include "KrApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadDocuments.h"
#include "KrAcadUtility.h"
#include "KrAcadLayerStateManager.h"
#include "KrProfileStubs.h"
#include "OdDbSymbolTables.h"
#include "KrPlotConfigManager.h"
#include "KrPlotEngine.h"
#include "OdDxfGroups.h"
#include "KrPlotter.h"
#include "KrPreviewEngine.h"
#include "OdDbDictionary.h"
#include <tuple>
#include "KrNetworkAccess.h"
#include <QNetworkAccessManager>
#include "KrAcadSecurityParams.h"
#include "OdSecurityParams.h"
#include <QFileInfo>
#include <QProcess>
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrComRuntime.h"
#include "KrComVariant.h"
#include "KrAutomationConversions.h"
#include "OdDbHeaderSetters.h"
#include "KrCustomEvent.h"
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrDocumentStub.h"
#include "KrKeywordArray.h"
#include "KrPointUserIO.h"
#include "KrSelectionSetStub.h"
#include "KrSelectionUserIO.h"
#include "KrServices.h"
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

// COM promises one stable pointer per object only for IUnknown, so two interface pointers are
// compared through it rather than directly. A null object gives a null result, which means that
// two nulls compare equal; a case that relies on a match first requires one side to be there.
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
    // Filled by Documents::Make. A Drawing built on its own, such as the stranger in the
    // enumeration case, has none, and GetDatabase then returns a null pointer.
    OdDbDatabasePtr db;
    // Not owned: the case that sets it has to keep the service for as long as the drawing's
    // automation objects may ask for input. Left null, the drawing has no command line.
    CKrUserIO* io = nullptr;
    OdDbDatabasePtr GetDatabase() const override { return db; }
    CKrUserIO* GetUserIO() const override { return io; }
    // A fresh object on each call. Nothing here remembers or deletes it, so it belongs to the
    // caller.
    CKrSelectionSet* NewSelectionSet() override { return new CKrSelectionSetStub; }
};

// The program's documents as the cases need them: a list with an active
// one, the manager's notices to its reactors, and a close a case may refuse.
class Documents : public CKrDocumentManager
{
public:
    // Declared ahead of the list because members are destroyed in reverse order: the drawings let
    // go of their databases before the services that created them disappear.
    OdStaticRxObject<OdDbHostAppServices> kit;
    // Shared ownership lets GetDocumentRef hand out a reference that keeps a drawing alive after
    // it has left the list. The position in this vector is the index that the collection's Item
    // takes.
    std::vector<std::shared_ptr<Drawing>> list;
    // A plain pointer to an element of the list, or null when the list is empty. Make points it at
    // the newest drawing and CloseDocument at the last one left.
    Drawing* active = nullptr;
    std::vector<CKrDocumentManagerReactor*> reactors;
    // While set, CloseDocument returns without touching the list and without a notice to the
    // reactors, the way a program behaves when a user declines to close.
    bool refuseClose = false;
    CKrOpenDocumentRequest lastOpen;
    CKrString lastPath;

    // The drawing joins the list before the reactors hear of it, so a reactor that looks it up
    // finds it. It becomes the active one after the notices, so GetActiveDocument still gives the
    // previous drawing during DocumentCreated. With notify false no reactor is told, which
    // imitates a drawing opened before automation was listening.
    Drawing* Make(bool notify = true)
    {
        auto drawing = std::make_shared<Drawing>();
        drawing->db = kit.createDatabase(true);
        list.push_back(drawing);
        // Walks a copy of the vector, because a reactor may add or remove reactors while it is
        // being told, and that would invalidate iterators into the original.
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
        // The request and the path are recorded before the path is judged, so a case can look at
        // them after a failed open as well. An empty path is the one input that fails here; the
        // file itself is not looked for.
        lastOpen = request;
        lastPath = path;
        return path.isEmpty() ? nullptr : Make();
    }
    // Returns nothing, so a caller learns of a refusal by checking whether the document is still
    // open. A document that is not in the list is ignored. The reactors are told while the drawing
    // is still listed and whole, and it is removed afterwards.
    void CloseDocument(CKrDocument* document) override
    {
        if (refuseClose)
            return;
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.get() == document; });
        if (it == list.end())
            return;
        // This reference keeps the drawing alive until the function returns, past its removal from
        // the list. The iterator is used again after the notices, so a reactor must not open or
        // close drawings from within DocumentToBeDestroyed.
        const std::shared_ptr<Drawing> keep = *it;
        for (CKrDocumentManagerReactor* r : std::vector<CKrDocumentManagerReactor*>(reactors))
            r->DocumentToBeDestroyed(document);
        list.erase(it);
        // The last drawing left becomes active whichever one was closed. With A, B and C open and
        // A active, closing B leaves C active; closing the only drawing leaves null.
        active = list.empty() ? nullptr : list.back().get();
    }
    // Closes from the back through CloseDocument, so the reactors hear of each drawing. It expects
    // refuseClose to be false, as the loop ends once the closes have emptied the list.
    void CloseAllDocuments() override
    {
        while (!list.empty())
            CloseDocument(list.back().get());
    }
    CKrDocument* GetActiveDocument() const override { return active; }
    // Returns the drawing that was active before the call, not the new one. A pointer that is not
    // in the list changes nothing, so the active pointer cannot end up on a drawing the manager
    // does not hold.
    CKrDocument* ActivateDocument(CKrDocument* document) override
    {
        CKrDocument* was = active;
        for (const auto& d : list)
            if (d.get() == document)
                active = d.get();
        return was;
    }
    int GetDocumentCount() const override { return int(list.size()); }
    // The sign is checked before the conversion to an unsigned index; -1 would otherwise turn into
    // a huge position. Out of range answers null.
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
    // Finds the owning pointer by address, so the result shares ownership with the list instead of
    // starting a second count. Null and unknown pointers give an empty reference.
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
    // Adding a reactor twice keeps one entry, so it gets one notice for each event and a single
    // RemoveReactor takes it out completely.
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

// The services that the automation objects find through GetKrSystemServices during a World case.
// It answers for documents, profiles, alerts and posted commands with members that the case can
// set or read, and leaves the rest to the stub it derives from.
class Services : public CKrSystemServicesStub
{
public:
    Documents documents;
    std::vector<std::pair<int, QString>> posted; // (type, text) of each post, the end mark checked
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrQtNetworkAccess* network = nullptr;
    // Not owned. Null falls back to the stub's manager; a case that points it at a local object
    // has to set it back to null before that object goes out of scope.
    CKrProfileManager* profiles = nullptr;
    CKrProfileManager& GetProfileManager() override
    {
        return profiles ? *profiles : CKrSystemServicesStub::GetProfileManager();
    }
    std::vector<std::tuple<QString, QString, unsigned>> alerts;
    // Shows no window and answers 0, so a case does not stop to wait for a user. The text, title
    // and flags are kept for the case to compare.
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts.emplace_back(text, title, flags);
        return 0;
    }
    CKrQtNetworkAccess* GetNetworkAccess() const override { return network; }
    // Accepts a posted command as a buffer holding the text, followed by an end mark of type
    // kRtNone. The two REQUIREs end the case before a null pointer could be followed, while the
    // CHECK on the end mark lets it continue, so that the text is recorded too.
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
    // Read by the member initializer, which runs before the constructor body installs the case's
    // services; read any later it would give the fake itself.
    CKrSystemServices* previous = GetKrSystemServices();
    CComPtr<CComObject<CKrAcadApplication>> application;
    CComPtr<IAcadDocuments> documents;
    // The order matters. The registry files are redirected and the automation library is
    // registered first, then the services are installed, and after that the application object is
    // created, so that it starts out with the case's services in place. The documents collection
    // is fetched last and kept for the whole case.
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
    // Tears down in the opposite order: the automation objects are released while the case's
    // services are still installed, then the drawings go, and the previous services and registry
    // files come back. The list is cleared directly, so no closing notices are sent and a
    // refuseClose left set has no effect.
    ~World()
    {
        documents.Release();
        application.Release();
        services.documents.list.clear();
        SetKrSystemServices(previous);
        KrWin::SetRegistryFiles(QString(), QString());
    }
    // Fetches a document by index and checks the result code on the way, so a refused index is
    // tried with its expected error. It uses CHECK and may return null; a case that goes on to use
    // the object requires it first.
    CComPtr<IAcadDocument> item(const CComVariant& index, HRESULT expected = S_OK)
    {
        CComPtr<IAcadDocument> document;
        CHECK(documents->Item(index, &document) == expected);
        return document;
    }
    // Gives the implementing class instead of an interface, because the event case calls its
    // EditorFace, which no client interface offers.
    CComObject<CKrAcadDocument>* wrapperOf(CKrDocument* document)
    {
        return CKrAcadDocuments::GetDocumentWrapper(document);
    }
};

const char* const kRunnerOnly = "it replaces the running program's services and application";

// Three drawings give positions 0 to 2. The case settles what a client may pass as an index, which
// error each kind of bad index earns, and that a late-bound call through Invoke gives the same
// count as the direct one.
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
    // Asking twice for one position has to give the same COM object, since clients compare objects
    // and hang event sinks on them. The text "1" is converted and finds the same drawing as the
    // number 1.
    CHECK(identity(item(CComVariant(LONG(0)))) == identity(zero));
    CHECK(identity(item(CComVariant("1"))) == identity(item(CComVariant(LONG(1)))));

    struct Row
    {
        const char* what;
        CComVariant index;
        HRESULT expected;
    };
    // Each bad index has an error of its own. "plan.dwg" cannot be turned into a number, so
    // drawings are not looked up by file name. -1 is a number but no position. 3 converts without
    // trouble, but with three drawings the last valid position is 2.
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
    // A null place for the result is refused, but not uniformly: Item and the count answer
    // E_INVALIDARG and the enumerator E_POINTER. Clients can see the difference, so a change here
    // would be a change of behaviour.
    CHECK(documents->Item(CComVariant(LONG(0)), nullptr) == E_INVALIDARG);
    CHECK(documents->get_Count(nullptr) == E_INVALIDARG);
    CHECK(documents->get__NewEnum(nullptr) == E_POINTER);

    // The Application is the process-wide object's IAcadApplication.
    CComPtr<IDispatch> parent;
    REQUIRE(documents->get_Application(&parent) == S_OK);
    CHECK(identity(parent) == identity(application->GetUnknown()));

    // Dispatch reaches the same members.
    CComPtr<ITypeLib> library;
    // The type library is made known and registered for the user before the first Invoke, which
    // reaches the member by its number alone, as a script would. The 3 that comes back shows that
    // this number leads to the count.
    KrCom::AddTypeLibrary(KrAcadTypeLib());
    REQUIRE(RegisterTypeLibForUser(KrCom::TypeLibOf(KrAcadTypeLib()), u"velmc", u"") == S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant result;
    REQUIRE(documents->Invoke(0x60020002, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) == S_OK);
    CHECK(result.vt == VT_I4);
    CHECK(result.lVal == 3);
}

// The first drawing is made without a notice and the second with one, so the collection has to
// create an object on demand for a drawing it was not told about. Closing the second after the
// enumerator exists shows that the enumerator works on what it took at its creation.
TEST_CASE_FIXTURE(World, "a drawing opened before any automation call is enumerated and found; an enumerator keeps "
                         "the object of a drawing closed meanwhile, which then answers E_FAIL" *
                             KrRunnerOnly(kRunnerOnly))
{
    // Opened without the collection hearing of it.
    Drawing* early = services.documents.Make(false);
    Drawing* later = services.documents.Make();

    CComPtr<IDispatch> found;
    // GetAcadDocument returns a reference that is already counted for the caller. Attach takes it
    // over as it is, where an ordinary assignment would add a second count that nobody releases.
    found.Attach(GetAcadDocument(early));
    REQUIRE(found);
    CHECK(FromAcadDocument(found) == early);
    CHECK(GetAcadDocument(nullptr) == nullptr);
    // A drawing outside the manager's list gets no object, even though its type is right. The
    // lines after it cover the other direction: null, and an automation object that is not a
    // document, both lead back to no drawing.
    Drawing stranger;
    CHECK(GetAcadDocument(&stranger) == nullptr);
    CHECK(FromAcadDocument(nullptr) == nullptr);
    CHECK(FromAcadDocument(application->GetUnknown()) == nullptr);

    CComPtr<IUnknown> unknown;
    REQUIRE(documents->get__NewEnum(&unknown) == S_OK);
    CComQIPtr<IEnumVARIANT> enumerator(unknown);
    REQUIRE(enumerator);
    // Closed after the enumerator was made and before it is read. The list now holds one drawing,
    // yet the enumerator is expected to deliver two objects.
    services.documents.CloseDocument(later);

    std::vector<CComPtr<IAcadDocument>> listed;
    CComVariant element;
    // Next stops answering S_OK at the end of the sequence. The query for IAcadDocument takes a
    // reference of its own, so the Clear that follows releases the element's reference without
    // losing the object, and leaves the variant empty for the next round.
    while (enumerator->Next(1, &element, nullptr) == S_OK) {
        REQUIRE(element.vt == VT_DISPATCH);
        listed.push_back(CComQIPtr<IAcadDocument>(element.pdispVal));
        element.Clear();
    }
    REQUIRE(listed.size() == 2);
    int closedOnes = 0;
    // The order of the enumeration is not assumed. FromAcadDocument tells which object has lost
    // its drawing: that one must answer E_FAIL, the other S_OK, and there has to be exactly one of
    // the former.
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

// Follows the three calls from the collection into the fake manager. One Add and three successful
// Opens leave four drawings, the number that the refused close further down counts on.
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
    // A client that leaves out an optional argument sends an error variant holding
    // DISP_E_PARAMNOTFOUND. The method has to tell this from a value such as False, although here
    // both lead to no flags.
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
        CHECK(documents->Open(CComBSTR("plan.dwg"), row.readOnly, CComVariant(omitted), &opened) == S_OK);
        CHECK(opened);
        // The whole flag word is compared, so an additional flag would fail as well. Only True
        // sets kReadOnly; an omitted argument and False leave the word at 0.
        CHECK(services.documents.lastOpen.openFlags == row.flags);
        CHECK(services.documents.lastPath == QStringLiteral("plan.dwg"));
    }
    CComPtr<IAcadDocument> missing;
    // The fake answers an empty path with null, and the collection has to turn that into E_FAIL
    // without handing out an object.
    CHECK(documents->Open(CComBSTR(""), CComVariant(omitted), CComVariant(omitted), &missing) == E_FAIL);
    CHECK_FALSE(missing);

    // A refused close stops with E_FAIL and leaves the drawing open.
    services.documents.refuseClose = true;
    // CloseDocument has no result, so the collection must find out by itself that the drawing is
    // still there. The count of 4 shows that the first refusal stopped the loop and that the
    // failed open had added nothing.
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

// Looks at one document object from several interfaces, then closes its drawing and repeats the
// calls. The client's pointers stay valid after the close, since the object outlives the drawing;
// what changes is that the members needing a database answer E_FAIL.
TEST_CASE_FIXTURE(World, "the document object answers the kit's database members, its class id and its "
                         "application; detached, it answers E_FAIL" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* drawing = services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    REQUIRE(document);

    CComPtr<IAcadDatabase> database;
    REQUIRE(document->QueryInterface(IAcadDatabase::iid(), reinterpret_cast<void**>(&database)) == S_OK);
    // The database members come from the kit but have to belong to the same COM object. If that
    // part answered with an IUnknown of its own, a client could not get from the database back to
    // the document.
    CHECK(identity(database) == identity(document));
    CComPtr<IAcadCollection> layers;
    REQUIRE(database->get_Layers(&layers) == S_OK);
    LONG layerCount = 0;
    REQUIRE(layers->get_Count(&layerCount) == S_OK);
    // A lower limit is enough, as a new drawing may hold more layers. Layer 0 exists in every
    // drawing, which makes it usable as the sample for Item.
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
    CHECK(document->GetVariable(CComBSTR("LTSCALE"), &value) == E_FAIL);
    CHECK(document->SendCommand(CComBSTR("LINE")) == E_FAIL);
    // A command sent to a closed drawing must not be posted either, or it would run in whatever
    // drawing is active by then.
    CHECK(services.posted.empty());
    CHECK(base->GetDatabase(&bound) == E_FAIL);
    // Reset first, so that a call which answered S_OK without writing anything could not pass on
    // the value from before. The class id and the application are still answered when the drawing
    // is gone, since neither needs a database.
    id = GUID_NULL;
    CHECK(base->GetClassID(&id) == S_OK);
    CHECK(id == CLSID_AcadDocument);
    // Released before the pointer is passed again: the call writes over it and would not release
    // what it still holds.
    app.Release();
    CHECK(parent->GetApplicationObject(&app) == S_OK);
    CComPtr<IAcadUtility> utility;
    CHECK(document->get_Utility(&utility) == E_FAIL);
}

// Covers databases that belong to no document. The two calls on the face are those the editor
// would make, given here by hand so that the link between a database and its object can be checked
// on both sides of the destruction notice.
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
    // Holds the object across the notice. The missing link afterwards then shows that the notice
    // removed it, and not that the object happened to be deleted.
    CComPtr<IUnknown> kept(object);
    face.databaseToBeDestroyed(db.get());
    CHECK(links->getIUnknown(db.get()) == nullptr);
}

// --- variables and commands ----------------------------------------------------------------

// Variables of the case in the kit's dictionary: their getters answer the
// stored buffer, their setters record what they are sent.
struct Variables
{
    // Keyed by variable name, each entry holding the value that the getter answers. The names are
    // kept apart for the removal at the end, and the buffer named sent is the last one a setter
    // received; a case clears it before a call to see whether the setter ran.
    std::map<QString, OdResBufPtr> stored;
    std::vector<QString> names;
    OdResBufPtr sent;

    // Puts a variable into the kit's dictionary, which the whole process shares. The functions
    // registered there hold the address of this object, so it must stay where it is until the
    // destructor has removed them. A read-only variable gets an empty setter, which is what
    // SetVariable has to notice.
    void add(const char* name, OdResBufPtr value, bool readOnly = false)
    {
        const QString key = QString::fromLatin1(name);
        stored[key] = value;
        names.push_back(key);
        OdSysVarInfo::Setter setter;
        if (!readOnly)
            setter = [this, key](OdDbDatabase*, const OdResBuf* v) {
                // Two separate copies of the chain, so neither depends on the caller's buffer
                // after the call. Storing the value as well lets a later GetVariable read back
                // what was written.
                sent = v->copyChain();
                stored[key] = v->copyChain();
            };
        odSysVarDictionary()->putInfo(OdString(key),
                                      OdSysVarInfo::createObject(
                                          OdString(key),
                                          [this, key](OdDbDatabase*) { return stored[key]->copyChain(); }, setter));
    }
    // Entries left in the dictionary would outlive the case and call into an object that is gone,
    // so each name added is taken out again.
    ~Variables()
    {
        for (const QString& name : names)
            odSysVarDictionary()->remove(OdString(name));
    }
};

// Builds the array that a client passes for a point: one dimension, lower bound 0.
// SafeArrayPutElement wants the address of the index, hence the separate counter. Once the variant
// has the array it also frees it.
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

// Sets up one variable for each kind of value and checks both directions. A write must be judged
// against the type of the stored value before the setter is called, so a refused value may not
// show up in vars.sent.
TEST_CASE_FIXTURE(World, "variables are read as their types and written after a check against the variable's type" *
                             KrRunnerOnly(kRunnerOnly))
{
    services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    Variables vars;
    // Group 290 is a boolean in DXF, so this variable is the switch. The others hold a 16-bit
    // integer, a 32-bit one and a two-dimensional point; the last is registered without a setter.
    vars.add("KRTFLAG", OdResBuf::newRb(290, true));
    vars.add("KRTSHORT", OdResBuf::newRb(kRtShort, OdInt16(3)));
    vars.add("KRTLONG", OdResBuf::newRb(kRtLong, OdInt32(5)));
    vars.add("KRTPOINT", OdResBuf::newRb(kRtPoint2d, OdGePoint2d(1, 2)));
    vars.add("KRTFIXED", OdResBuf::newRb(kRtShort, OdInt16(7)), true);

    // A switch reads as VARIANT_TRUE, and that written back sends 1; so
    // does the integer 1.
    CComVariant flag;
    REQUIRE(document->GetVariable(CComBSTR("KRTFLAG"), &flag) == S_OK);
    CHECK(flag.vt == VT_BOOL);
    CHECK(flag.boolVal == VARIANT_TRUE);
    // Writing back what was read has to work although VARIANT_TRUE is -1 in automation: the setter
    // must receive 1, the same as for the plain integer 1.
    for (const CComVariant& written : {flag, CComVariant(SHORT(1))}) {
        vars.sent = OdResBufPtr();
        REQUIRE(document->SetVariable(CComBSTR("KRTFLAG"), written) == S_OK);
        REQUIRE(vars.sent);
        CHECK(vars.sent->getInt64() == 1);
    }

    struct Row
    {
        const char* what;
        const char* name;
        CComVariant value;
        HRESULT expected;
        int sentType; // 0: nothing sent
        double sentValue;
    };
    // The limit for a 16-bit variable is that of a signed number, 32767. 40000 would fit an
    // unsigned one and 70000 would wrap to 4464 if it were cut to 16 bits, and both must be
    // refused instead. The text "12" is converted and arrives in a buffer of type 280, while the
    // integer 300 arrives as kRtShort.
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
        CHECK(document->SetVariable(CComBSTR(row.name), row.value) == row.expected);
        // Rows marked 0 expect the refusal to come before the setter, so nothing may have been
        // sent. The later checks are skipped for them because there is no buffer to look at.
        if (row.sentType == 0) {
            CHECK_FALSE(vars.sent);
            continue;
        }
        REQUIRE(vars.sent);
        CHECK(vars.sent->restype() == row.sentType);
        CHECK(vars.sent->getDouble() == doctest::Approx(row.sentValue));
    }
    CComVariant shortValue;
    // Depends on the order of the rows: 300 is the last value KRTSHORT accepted, and the refused
    // 40000 and 70000 must not have replaced it. A further accepted row for this variable would
    // change the expected number.
    REQUIRE(document->GetVariable(CComBSTR("KRTSHORT"), &shortValue) == S_OK);
    CHECK(shortValue.vt == VT_I2);
    CHECK(shortValue.iVal == 300);

    vars.sent = OdResBufPtr();
    // Two doubles suit the two-dimensional variable, where four were refused above. The array has
    // to reach the setter as one point buffer, not as two numbers.
    REQUIRE(document->SetVariable(CComBSTR("KRTPOINT"), doubles({4, 5})) == S_OK);
    REQUIRE(vars.sent);
    CHECK(vars.sent->restype() == kRtPoint2d);
    CHECK(vars.sent->getPoint2d() == OdGePoint2d(4, 5));

    CComVariant point;
    REQUIRE(document->GetVariable(CComBSTR("KRTPOINT"), &point) == S_OK);
    CHECK(point.vt == (VT_ARRAY | VT_R8));
    CComVariant unknown;
    CHECK(document->GetVariable(CComBSTR("KRTNOSUCHNAME"), &unknown) == E_FAIL);
    CHECK(document->GetVariable(CComBSTR("KRTFLAG"), nullptr) == E_INVALIDARG);
    CHECK(document->Regen(2) == E_INVALIDARG);
    CHECK(document->Regen(1) == S_OK);

}

// Checks the translation alone, as the fake records posts and runs nothing. That the commands
// really run is left to the case on the running program further down.
TEST_CASE_FIXTURE(World, "SendCommand posts the text with line feeds, LISP as text, for the active drawing" *
                             KrRunnerOnly(kRunnerOnly))
{
    services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    // The carriage returns a client types become line feeds one for one, including the empty line
    // at the end, which is what ends LINE. "LINE", "0,0", "1,1" and the empty line make four line
    // feeds. The LISP text gets the same treatment but goes out under another buffer type.
    REQUIRE(document->SendCommand(CComBSTR("LINE\r0,0\r1,1\r\r")) == S_OK);
    REQUIRE(document->SendCommand(CComBSTR("(setq a 1)\r")) == S_OK);
    REQUIRE(services.posted.size() == 2);
    CHECK(services.posted[0].first == 1000);
    CHECK(services.posted[0].second == QStringLiteral("LINE\n0,0\n1,1\n\n"));
    CHECK(services.posted[1].first == kRtString);
    CHECK(services.posted[1].second == QStringLiteral("(setq a 1)\n"));
}

// The object belongs to the first drawing while the second is active, so each effect has to land
// in the object's own drawing and not in the active one.
TEST_CASE_FIXTURE(World, "undo marks, transactions and activation act on the document's drawing" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* first = services.documents.Make();
    services.documents.Make();
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    LONG open = -1;
    // The count starts at -1 so that a value left unwritten would be noticed. One start gives 1,
    // and the abort brings it back to 0.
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

    // Establishes that the first drawing is not active yet; otherwise the check after Activate
    // could pass without the call having done anything.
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
    // An event interface has no methods of its own beyond IDispatch. The map therefore answers a
    // query for the events id with the sink's IDispatch pointer, which is what the connection
    // point needs in order to accept it.
    BEGIN_COM_MAP(Sink)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY_IID(documentEventsIid, IDispatch)
    END_COM_MAP()
    std::vector<DISPID> events;
    // Runs parallel to events: the arguments at an index belong to the event at the same index.
    // This holds as long as both are cleared together; after clearing events alone, a case can
    // count events but must not look up arguments by position.
    std::vector<std::vector<CComVariant>> arguments;
    // Makes the sink answer BeginDocClose with a cancel. It has no effect on the other events.
    bool cancelClose = false;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Records the event, then its arguments, and answers S_OK whatever the event is. The three
    // methods above may refuse, because events are raised by number and need no type information
    // or name lookup.
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        events.push_back(dispid);
        std::vector<CComVariant> args;
        // Automation passes arguments last one first, so the loop runs downwards to store them in
        // the order of the declaration. With two arguments it takes element 1, then element 0.
        // Counting from cArgs and subtracting one keeps the unsigned index from going below zero.
        for (UINT i = params->cArgs; i > 0; --i)
            args.emplace_back(params->rgvarg[i - 1]);
        arguments.push_back(args);
        // The cancel argument is a reference to the caller's boolean, so the answer is written
        // through the pointer. Element 0 is the last declared argument.
        if (dispid == KrAcadDocumentEvent::kBeginDocClose && cancelClose)
            *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        return S_OK;
    }
};

// Connects a new sink to the document's event source the way a client does: container, connection
// point, Advise. The connection point holds its own reference to the sink. The cookie is dropped,
// so the sink stays connected and a case that wants silence clears the sink's records instead.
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

// Two drawings with a sink on each object; the second one made is active. The rule under test is
// that an object raises events only while its drawing is the active one, so the inactive sink has
// to stay empty through all of it.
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
    // The active drawing comes last on purpose. After the loop lastLine is the line of the active
    // drawing, and its handle is compared with the argument of the erase event below.
    for (Drawing* drawing : {inactive, active}) {
        OdDbObjectPtr space;
        REQUIRE(drawing->db->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        lastLine = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
        // Letting the pointer go closes the model space before the line is erased and brought
        // back, so the append is complete by then.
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
    // The position found here serves as the index into the arguments as well. The count that
    // follows confirms a single erase event, although the line was erased and unerased.
    REQUIRE(erased != activeSink->events.end());
    CHECK(std::count(activeSink->events.begin(), activeSink->events.end(), KrAcadDocumentEvent::kObjectErased) == 1);
    const auto& erasedArgs = activeSink->arguments[std::size_t(erased - activeSink->events.begin())];
    REQUIRE(erasedArgs.size() == 1);
    CHECK(erasedArgs[0].vt == VT_I4);
    // A handle has 64 bits, the event carries a LONG. The low 32 bits are kept and read as signed,
    // so a handle of 0x80000001 would arrive as -2147483647; a client has to expect negative
    // numbers.
    CHECK(erasedArgs[0].lVal == LONG(OdUInt32(OdUInt64(lastLine.getHandle()))));
    for (DISPID event : activeSink->events)
        CHECK((event == KrAcadDocumentEvent::kObjectAdded || event == KrAcadDocumentEvent::kObjectErased ||
               event == KrAcadDocumentEvent::kObjectModified));

    // A cancel in BeginDocClose vetoes the close; BeginClose follows still.
    activeSink->events.clear();
    activeSink->cancelClose = true;
    CKrAcadDocumentEditorFace& face = activeObject->EditorFace();
    // The close protocol runs over this state: a veto is allowed first, beginClose raises the
    // events, and a cancelling sink leaves kVetoed in it. The bit is tested with a mask because
    // the state may carry others. It is set back to 0 afterwards so that the following calls start
    // clean.
    face.setVetoState(CKrEditorReactor::kVetoAllowed);
    face.beginClose(active->db.get());
    CHECK((face.vetoState() & CKrEditorReactor::kVetoed) != 0);
    CHECK(activeSink->events ==
          std::vector<DISPID>{KrAcadDocumentEvent::kBeginDocClose, KrAcadDocumentEvent::kBeginClose});
    face.setVetoState(0);

    // Saving, the pickfirst set and the window.
    activeSink->events.clear();
    // Both records are cleared here, because the check further down reads the arguments by
    // position: index 3 is the fourth event, kWindowChanged.
    activeSink->arguments.clear();
    face.beginSave(active->db.get(), OdString("a.dwg"));
    face.saveComplete(active->db.get(), OdString("a.dwg"));
    face.pickfirstModified();
    face.windowStateChanged(0, Qt::WindowMaximized);
    // The same call on the inactive drawing's object in the middle of the sequence; neither sink
    // may show an additional event for it.
    inactiveObject->EditorFace().pickfirstModified();
    CHECK(activeSink->events == std::vector<DISPID>{KrAcadDocumentEvent::kBeginSave, KrAcadDocumentEvent::kEndSave,
                                                    KrAcadDocumentEvent::kSelectionChanged,
                                                    KrAcadDocumentEvent::kWindowChanged});
    // A maximized window is reported to clients as 3, not as Qt's own state value.
    CHECK(activeSink->arguments[3][0].lVal == 3);
    CHECK(inactiveSink->events.empty());

    // A detached object raises nothing.
    CComPtr<IUnknown> keep(activeObject->GetUnknown());
    // The reference taken just above keeps the object alive while its drawing closes, so the plain
    // pointer activeObject can still be used. The object must recognise by itself that it has lost
    // its drawing and stay silent.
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
    // Answers are used up from the front, one for each request. A request that finds the script
    // empty gets -5002, the code the cases use for a cancel, so a forgotten entry ends in an error
    // and not in an endless wait.
    std::deque<std::pair<int, QString>> script;
    QString prompt;
    // Tells a default of 0 from no default at all, which defaultValue alone could not show.
    bool hadDefault = false;
    double defaultValue = 0;
    QString lastInput;
    CKrKeywordArray keywords;
    std::uint32_t bits = 0;
    int quiescentEnds = 0;
    int quiescentBegins = 0;

    // The one place where answers leave the script. The prompt is recorded even when the script is
    // empty. The answer's text becomes the last input whatever the code is, so GetInput can return
    // a keyword typed where a point was asked.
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
    // Keeps the flags and keywords that the utility passes before a request, replacing the
    // previous ones completely.
    void InitGet(std::uint32_t flags, const CKrKeywordArray& list) override
    {
        bits = flags;
        keywords = list;
    }
    CKrString GetLastInputText() const override { return lastInput; }
    // Returns the message unchanged, so the recorded prompt is what the utility sent. The
    // formatters for numbers further down append a default in angle brackets when one is given.
    CKrString FormatPrompt(const CKrString& message) override { return message; }
    CKrString FormatAnglePrompt(const CKrString& message, const double* value, bool) override
    {
        return message + QStringLiteral(" <%1>").arg(value ? *value : 0);
    }
    void FireBeginQuiescentState() override { ++quiescentBegins; }
    void FireEndQuiescentState() override { ++quiescentEnds; }

    // Shared by the five number requests. Code 5100 means an answer: an empty text takes the
    // default if there is one, and otherwise the text is converted. With a default of 2.5 and an
    // empty text the result is 2.5; an empty text without a default gives 0. For other codes the
    // result is left untouched, which lets a case check that the caller's value survives.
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
    // A successful answer gives the fixed point 1,2,3 and does not read the script's text. Base
    // point and default are ignored.
    int GetPoint(const CKrString& p, const OdGePoint3d*, const OdGePoint3d*, OdGePoint3d* r, CKrEdInputTracker*,
                 const CKrString&, bool, const CKrTrackerList*, const OdGePlane*) override
    {
        const auto [code, text] = next(p);
        if (code == 5100)
            *r = OdGePoint3d(1, 2, 3);
        return code;
    }
    // A corner is answered as a point from the same script, so both requests share one queue of
    // answers.
    int GetCorner(const CKrString& p, const OdGePoint3d* d, const OdGePoint3d* b, OdGePoint3d* r,
                  CKrEdInputTracker* t, const CKrString& m, const CKrTrackerList* l, const OdGePlane* pl) override
    {
        return GetPoint(p, d, b, r, t, m, false, l, pl);
    }
    // Hands over the scripted text as it is, without checking it against the keyword list. The
    // default in the arguments is ignored.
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
    // The selection requests answer a fixed -5001. They use up no script entry and fill in neither
    // the selection set nor the points.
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
    CKrString FormatIntegerPrompt(const CKrString& m, const int* d) override
    {
        return d ? m + QStringLiteral(" <%1>").arg(*d) : m;
    }
    CKrString FormatRealPrompt(const CKrString& m, const double* d) override
    {
        return d ? m + QStringLiteral(" <%1>").arg(*d) : m;
    }
    CKrString FormatDistancePrompt(const CKrString& m, const double* d) override
    {
        return d ? m + QStringLiteral(" <%1>").arg(*d) : m;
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

// The form in which COM passes an optional argument that was left out. An error variant owns no
// memory, so it can be returned and copied by value without a VariantClear.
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
        // The drawing gets its user input before the utility is asked for. Being the first one
        // made, it sits at position 0, and it stays active until a case opens another.
        drawing = services.documents.Make();
        drawing->io = &input;
        CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
        REQUIRE(document->get_Utility(&utility) == S_OK);
        // Clears an error that the set-up may have left on this thread, so that the first
        // description read in a case comes from the case's own call.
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

// Runs the utility's requests against scripted codes. In these cases 5100 is an answer, -5002 a
// cancel, -5005 a keyword and 5000 one of the remaining codes; each must reach the client as its
// own combination of HRESULT, error object and output value.
TEST_CASE_FIXTURE(UtilityWorld, "the utility's input methods map the answers to results and error objects" *
                                    KrRunnerOnly(kRunnerOnly))
{
    // A keyword where a point was asked, then the keyword itself.
    REQUIRE(utility->InitializeUserInput(1, CComVariant("Yes No")) == S_OK);
    CHECK(input.bits == 1);
    REQUIRE(input.keywords.size() == 2);
    // A keyword typed in place of a point is reported as an exception with a description, so a
    // script can catch it and then fetch the word through GetInput. The output variant must stay
    // empty.
    input.script = {{-5005, QStringLiteral("Yes")}};
    CComVariant point;
    CHECK(utility->GetPoint(omittedArgument(), omittedArgument(), &point) == DISP_E_EXCEPTION);
    CHECK(errorDescription() == QStringLiteral("User input is a keyword"));
    CHECK(point.vt == VT_EMPTY);
    BSTR typed = nullptr;
    REQUIRE(utility->GetInput(&typed) == S_OK);
    CHECK(KrQStringFromBstr(typed) == QStringLiteral("Yes"));
    SysFreeString(typed);
    // A request ends the program's quiet state before it asks and has to begin it again on every
    // way out, the failing one included. One pair so far: GetPoint asked, whereas GetInput merely
    // returned stored text.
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
    // The code alone makes this a success, and the point comes from GetPoint of the scripted
    // service. The empty prompt shows that an omitted argument is passed on as no text, not as
    // some placeholder.
    REQUIRE(utility->GetPoint(omittedArgument(), omittedArgument(), &point) == S_OK);
    CHECK(point.vt == (VT_ARRAY | VT_R8));
    CHECK(input.prompt.isEmpty());

    // Defaults from the prompt text.
    input.script = {{5100, QString()}};
    double real = 0;
    // The default is taken from the angle brackets in the prompt. The script answers with empty
    // text, which makes answerNumber return the default it was given, so 2.5 can only have come
    // from there.
    REQUIRE(utility->GetReal(CComVariant("Width <2.5>: "), &real) == S_OK);
    CHECK(real == 2.5);
    CHECK(input.hadDefault);
    input.script = {{5100, QString()}};
    LONG whole = -1;
    // Brackets with something other than a number still count as a default, with the value 0. The
    // variable starts at -1 so that this 0 is visibly written.
    REQUIRE(utility->GetInteger(CComVariant("Count <many>: "), &whole) == S_OK);
    CHECK(input.hadDefault);
    CHECK(input.defaultValue == 0);
    CHECK(whole == 0);

    // Keywords in the GetKeyword prompt replace those set before.
    input.script = {{5100, QStringLiteral("No")}};
    BSTR keyword = nullptr;
    // The words in parentheses, separated by slashes, become the keyword list. The flags are back
    // to 0 afterwards, although InitializeUserInput had set them to 1, which shows that the method
    // set up the input anew.
    REQUIRE(utility->GetKeyword(CComVariant("Continue (Yes/No)"), &keyword) == S_OK);
    CHECK(KrQStringFromBstr(keyword) == QStringLiteral("No"));
    SysFreeString(keyword);
    CHECK(input.bits == 0);
    REQUIRE(input.keywords.size() == 2);
    CHECK(input.keywords.global(0) == QStringLiteral("Yes"));
    // Other codes: S_FALSE and no value.
    input.script = {{5000, QString()}};
    real = 7;
    // Neither success nor error: the client's 7 must remain, because there is no value to give.
    // The null pointer after it is refused as an argument error instead.
    CHECK(utility->GetReal(omittedArgument(), &real) == S_FALSE);
    CHECK(real == 7);
    CHECK(utility->GetReal(omittedArgument(), nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(UtilityWorld, "GetSubEntity refuses an omitted prompt and asks with an empty one" *
                                      KrRunnerOnly(kRunnerOnly))
{
    CComPtr<IDispatch> object;
    CComVariant point, matrix, context;
    // A recognisable text to start from. It is still there after the first call, and so is the
    // script entry, which together prove that the refusal came before anything was asked.
    input.prompt = QStringLiteral("not asked");
    input.script = {{-5002, QString()}};
    CHECK(utility->GetSubEntity(&object, &point, &matrix, &context, omittedArgument()) == E_INVALIDARG);
    CHECK(input.prompt == QStringLiteral("not asked"));
    CHECK(input.script.size() == 1);
    // An empty variant is a given argument, unlike an omitted one, so this time the question is
    // put with an empty prompt. It uses up the scripted cancel, hence the exception code.
    CHECK(utility->GetSubEntity(&object, &point, &matrix, &context, CComVariant()) == DISP_E_EXCEPTION);
    CHECK(input.prompt.isEmpty());
    CHECK(input.script.empty());
}

TEST_CASE_FIXTURE(UtilityWorld, "InitializeUserInput reads keyword texts and arrays" * KrRunnerOnly(kRunnerOnly))
{
    // Spaces separate the keywords, and a comma separates a keyword's global name from its local
    // one. "a,b" gives a and b; "c" alone serves as both names.
    REQUIRE(utility->InitializeUserInput(0, CComVariant("a,b c")) == S_OK);
    REQUIRE(input.keywords.size() == 2);
    CHECK(input.keywords.global(0) == QStringLiteral("a"));
    CHECK(input.keywords.local(0) == QStringLiteral("b"));
    CHECK(input.keywords.global(1) == QStringLiteral("c"));
    CHECK(input.keywords.local(1) == QStringLiteral("c"));

    // Two elements starting at index 1, the way some clients declare their arrays. The reader has
    // to go by the array's own bounds; counting from 0 would miss "Right".
    SAFEARRAYBOUND bound{2, 1};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
    for (LONG i = 1; i <= 2; ++i) {
        BSTR word = KrBstrFromQString(i == 1 ? QStringLiteral("Left") : QStringLiteral("Right"));
        REQUIRE(SafeArrayPutElement(array, &i, word) == S_OK);
        // The array stores a copy of the string, so the original is freed here. The array itself
        // passes to the variant below, which destroys it.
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

// The utility object is held by the case and outlives its drawing. The check for the drawing has
// to be in each method, as a client may call any of them next.
TEST_CASE_FIXTURE(UtilityWorld, "a utility whose drawing closed answers E_FAIL from every method" *
                                    KrRunnerOnly(kRunnerOnly))
{
    // This destroys the Drawing, so the fixture's drawing pointer must not be used after it.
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
    CHECK(utility->Prompt(CComBSTR("x")) == E_FAIL);
    CHECK(utility->AngleToReal(CComBSTR("1"), 0, &value) == E_FAIL);
}
// A drawing object of the kit with a fixed id number.
class IdObject : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadObject>
{
public:
    // Both interfaces lead to the same object, so it can be passed as a plain IDispatch and still
    // be asked for IAcadObject, which is where the utility finds the id.
    BEGIN_COM_MAP(IdObject)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadObject)
    END_COM_MAP()
    LONG_PTR id = 0;
    // The members the id conversion does not need answer E_NOTIMPL; get_ObjectID is the one that
    // works, and the case sets its number directly.
    HRESULT get_Handle(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ObjectName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ObjectID(LONG_PTR* value) override
    {
        *value = id;
        return S_OK;
    }
    HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_OwnerID(LONG_PTR*) override { return E_NOTIMPL; }
};

// Goes through the program's own conversion, so the cases pass points in the form its methods
// expect. The REQUIRE inside ends the case on a failure, so callers need no check.
CComVariant pointVariant(double x, double y, double z)
{
    CComVariant v;
    REQUIRE(Point3dToVariant(OdGePoint3d(x, y, z), v) == S_OK);
    return v;
}

// Reads a point back out of an array variant. A result that is not a point array ends the case
// here, before its coordinates are compared.
OdGePoint3d pointOf(const VARIANT& v)
{
    OdGePoint3d p(-1, -1, -1);
    REQUIRE(SafeArrayToPoint3d(v, p) == S_OK);
    return p;
}

// A VARIANT array of VARIANTs (lower bound 0).
CComVariant variantArray(const std::vector<CComVariant>& items)
{
    CComVariant out;
    out.vt = VT_ARRAY | VT_VARIANT;
    // Setting an element copies the variant, strings included, so the caller's vector keeps its
    // own values and both sides free what they hold.
    out.parray = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(items.size()));
    for (LONG i = 0; i < LONG(items.size()); ++i)
        REQUIRE(SafeArrayPutElement(out.parray, &i, &items[std::size_t(i)]) == S_OK);
    return out;
}

// Pure conversions that need no user input; the script of the fixture stays empty here.
TEST_CASE_FIXTURE(UtilityWorld, "the utility converts points, angles, ids and typed arrays" * KrRunnerOnly(kRunnerOnly))
{
    CComVariant polar;
    // The angle is in radians and counts in the XY plane: from 1,2,3 at 90 degrees over a distance
    // of 2 gives x = 1 + 0, y = 2 + 2 = 4, and z stays 3.
    REQUIRE(utility->PolarPoint(pointVariant(1, 2, 3), M_PI / 2, 2, &polar) == S_OK);
    const OdGePoint3d p = pointOf(polar);
    CHECK(p.x == doctest::Approx(1));
    CHECK(p.y == doctest::Approx(4));
    CHECK(p.z == doctest::Approx(3));
    CHECK(utility->PolarPoint(CComVariant("x"), 0, 1, &polar) == E_INVALIDARG);

    // Angles run from 0 up to a full turn, so straight down is 3π/2 and not -π/2. The last row
    // leaves the plane: towards 2,0,5 the result is atan2(5, 2), about 1.19, where the angle in
    // plan would be 0.
    const struct AngleRow
    {
        OdGePoint3d end;
        double angle;
    } angles[] = {{{0, -1, 0}, 3 * M_PI / 2}, {{1, 1, 0}, M_PI / 4}, {{-1, 0, 0}, M_PI},
                   {{2, 0, 5}, std::atan2(5.0, 2.0)}}; // the angle in space, not its plan
    for (const AngleRow& row : angles) {
        CAPTURE(row.angle);
        double angle = -1;
        REQUIRE(utility->AngleFromXAxis(pointVariant(0, 0, 0), pointVariant(row.end.x, row.end.y, row.end.z),
                                        &angle) == S_OK);
        CHECK(angle == doctest::Approx(row.angle));
    }

    CComObject<IdObject>* object = nullptr;
    REQUIRE(CComObject<IdObject>::CreateInstance(&object) == S_OK);
    // CreateInstance delivers an object with a count of zero. This pointer takes the first
    // reference and so keeps it alive through the calls below, then deletes it at the end.
    CComPtr<IDispatch> keep(object);
    object->id = 255;
    CComBSTR text;
    REQUIRE(utility->GetObjectIdString(object, VARIANT_FALSE, &text) == S_OK);
    CHECK(KrQStringFromBstr(text) == QStringLiteral("255"));
    // Emptied between the calls because the method writes a new string over the old pointer
    // without freeing it.
    text.Empty();
    REQUIRE(utility->GetObjectIdString(object, VARIANT_TRUE, &text) == S_OK);
    CHECK(KrQStringFromBstr(text) == QStringLiteral("0XFF"));
    text.Empty();
    // Only -1 is true: 1 writes decimals.
    REQUIRE(utility->GetObjectIdString(object, 1, &text) == S_OK);
    CHECK(KrQStringFromBstr(text) == QStringLiteral("255"));
    CHECK(utility->GetObjectIdString(nullptr, VARIANT_TRUE, &text) == E_INVALIDARG);

    // Typed arrays: VARIANT elements converted (halves to even), plain
    // numbers of another type converted, the same type copied.
    CComVariant typed;
    // Three elements of different types, converted one by one: the text "2" becomes 2 and 3.5 is
    // rounded to the even neighbour 4. The output array starts at 0.
    REQUIRE(utility->CreateTypedArray(&typed, VT_I4,
                                      variantArray({CComVariant(LONG(1)), CComVariant("2"), CComVariant(3.5)})) ==
            S_OK);
    REQUIRE(typed.vt == (VT_ARRAY | VT_I4));
    LONG low = -1, high = -1;
    SafeArrayGetLBound(typed.parray, 1, &low);
    SafeArrayGetUBound(typed.parray, 1, &high);
    CHECK(low == 0);
    CHECK(high == 2);
    std::vector<LONG> values;
    for (LONG i = 0; i <= high; ++i) {
        LONG value = 0;
        SafeArrayGetElement(typed.parray, &i, &value);
        values.push_back(value);
    }
    CHECK(values == std::vector<LONG>{1, 2, 4});
    CComVariant doubles;
    doubles.vt = VT_ARRAY | VT_R8;
    // The source array starts at index 1 and holds 2.5 and 3.5.
    doubles.parray = SafeArrayCreateVector(VT_R8, 1, 2);
    for (LONG i : {1, 2}) {
        const double value = i + 1.5; // 2.5, 3.5
        SafeArrayPutElement(doubles.parray, &i, &value);
    }
    CComVariant shorts;
    REQUIRE(utility->CreateTypedArray(&shorts, VT_I2, doubles) == S_OK);
    REQUIRE(shorts.vt == (VT_ARRAY | VT_I2));
    SHORT second = 0;
    // Index 1 is the second element, because the result starts at 0 whatever the source did. There
    // 3.5 becomes 4. Had the lower bound of 1 been carried over, this index would hold 2.5,
    // rounded to 2, and the check would fail. The copy of the same type is read at the same index.
    LONG index = 1;
    SafeArrayGetElement(shorts.parray, &index, &second);
    CHECK(second == 4);
    CComVariant same;
    REQUIRE(utility->CreateTypedArray(&same, VT_R8, doubles) == S_OK);
    double copied = 0;
    SafeArrayGetElement(same.parray, &index, &copied);
    CHECK(copied == 3.5);
    CComVariant refused;
    // Strings are not an element type this method makes, and a single number is no list. The
    // output variant stays empty on refusal, so the client has nothing to free.
    CHECK(utility->CreateTypedArray(&refused, VT_BSTR, doubles) == E_INVALIDARG);
    CHECK(refused.vt == VT_EMPTY);
    CHECK(utility->CreateTypedArray(&refused, VT_I4, CComVariant(LONG(1))) == E_INVALIDARG);
    CHECK(utility->CreateTypedArray(nullptr, VT_I4, doubles) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(UtilityWorld, "the utility reads and writes angles and distances, refusing what it cannot read" *
                                    KrRunnerOnly(kRunnerOnly))
{
    double value = 7;
    // A text that cannot be read is refused and the client's 7 stays in place, so it cannot
    // mistake a leftover 0 for a measured value.
    CHECK(utility->AngleToReal(CComBSTR("abc"), 0, &value) == E_INVALIDARG);
    CHECK(value == 7);
    CHECK(utility->DistanceToReal(CComBSTR("abc"), 2, &value) == E_INVALIDARG);
    CHECK(value == 7);
    REQUIRE(utility->AngleToReal(CComBSTR("90"), 0, &value) == S_OK);
    CHECK(value == doctest::Approx(M_PI / 2));
    // The unit does not change how a distance is read.
    for (LONG unit : {1, 2, 4}) {
        // One foot and six inches are 12 + 6 = 18 inches, whichever unit the call names.
        REQUIRE(utility->DistanceToReal(CComBSTR("1'6\""), unit, &value) == S_OK);
        CHECK(value == doctest::Approx(18));
    }
    CComBSTR text;
    REQUIRE(utility->RealToString(15.5, 2, 2, &text) == S_OK);
    CHECK(KrQStringFromBstr(text) == QStringLiteral("15.50"));
    text.Empty();
    // The angle goes in as radians and comes out in degrees here: π/4 with no decimals is "45".
    // RealToString above pads to the precision asked for, so 15.5 with two places is "15.50".
    REQUIRE(utility->AngleToString(M_PI / 4, 0, 0, &text) == S_OK);
    CHECK(KrQStringFromBstr(text) == QStringLiteral("45"));
    CHECK(utility->RealToString(1, 2, 2, nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(UtilityWorld, "TranslateCoordinates works in the utility's own drawing" * KrRunnerOnly(kRunnerOnly))
{
    // Equal systems: the argument as given, even one that is no point.
    CComVariant same;
    // When source and target system are equal the argument is returned before it is looked at, so
    // even a text that is no point comes back unchanged and of its own type.
    REQUIRE(utility->TranslateCoordinates(CComVariant("any"), 1, 1, 0, omittedArgument(), &same) == S_OK);
    REQUIRE(same.vt == VT_BSTR);
    CHECK(KrQStringFromBstr(same.bstrVal) == QStringLiteral("any"));

    // The utility belongs to the first drawing, whose user system is moved;
    // the second, active drawing's is not.
    odDbSetUCSORG(drawing->db.get(), OdGePoint3d(10, 20, 0));
    services.documents.Make();
    REQUIRE(services.documents.active != drawing);
    CComVariant world;
    // From the user system, 1, to the world, 0: the origin at 10,20 is added, so 1,1 becomes
    // 11,21. Taking the active drawing instead would have given 1,1 back.
    REQUIRE(utility->TranslateCoordinates(pointVariant(1, 1, 0), 1, 0, 0, omittedArgument(), &world) == S_OK);
    CHECK(pointOf(world).x == doctest::Approx(11));
    CHECK(pointOf(world).y == doctest::Approx(21));
    // A displacement is only moved by the axes, and only read from an array.
    CComVariant moved;
    // As a displacement the same numbers keep their length and the origin is left out: x stays 1,
    // since the axes were not turned.
    REQUIRE(utility->TranslateCoordinates(pointVariant(1, 1, 0), 1, 0, 1, omittedArgument(), &moved) == S_OK);
    CHECK(pointOf(moved).x == doctest::Approx(1));
    CHECK(utility->TranslateCoordinates(CComVariant("1,1,0"), 1, 0, 1, omittedArgument(), &moved) == E_INVALIDARG);
    // The types and the point are fine here; it is the unknown system 9 that makes the call fail,
    // and with E_FAIL, not with the argument error of the line before.
    CHECK(utility->TranslateCoordinates(pointVariant(1, 1, 0), 9, 0, 0, omittedArgument(), &moved) == E_FAIL);
}

TEST_CASE_FIXTURE(UtilityWorld, "IsURL knows four schemes; the remote-file members are not there" *
                                    KrRunnerOnly(kRunnerOnly))
{
    // The scheme is compared without regard to case, as the FTP row shows. Other schemes, an empty
    // text and an address without a scheme are answered as no, which is a valid answer with S_OK
    // and not an error.
    const struct Row
    {
        const char* text;
        VARIANT_BOOL url;
    } rows[] = {{"https://h/x", VARIANT_TRUE}, {"FTP://h/x", VARIANT_TRUE}, {"file:///tmp/a.dxf", VARIANT_TRUE},
                {"mailto:a@b", VARIANT_FALSE},  {"", VARIANT_FALSE},          {"h/x", VARIANT_FALSE}};
    for (const Row& row : rows) {
        CAPTURE(row.text);
        // 7 is neither of the two boolean values, so a call that forgot to write its answer would
        // be caught.
        VARIANT_BOOL answer = 7;
        REQUIRE(utility->IsURL(CComBSTR(row.text), &answer) == S_OK);
        CHECK(answer == row.url);
    }
    CHECK(utility->PutRemoteFile(CComBSTR("http://h/x"), CComBSTR("/tmp/x")) == E_NOTIMPL);
    CHECK(utility->IsURL(CComBSTR("http://h/x"), nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(UtilityWorld, "GetRemoteFile without a place for the file's name is refused before any download" *
                                    KrRunnerOnly(kRunnerOnly))
{
    CHECK(utility->GetRemoteFile(CComBSTR("http://127.0.0.1:9/d/b.dwg"), nullptr, VARIANT_FALSE) == E_INVALIDARG);
}

// --- plot ----------------------------------------------------------------------------

struct PlotRecord
{
    // Kept outside the engine, because an engine deletes itself at the end of a plot. The steps
    // and layouts pile up over several plots, so a case clears them before it compares the next
    // run.
    std::vector<std::string> steps;
    QStringList layouts; // the layout of each document begun
    // Stays at -1 until a document is begun, which no valid number of copies could be mistaken
    // for.
    int copies = -1;
    bool toFile = false;
    QString file;
    int destroyed = 0;
};

class RecordingEngine : public CKrPlPlotEngine
{
public:
    // Holds the record by reference; the factory that owns it has to outlive its engines. The name
    // of the step that should fail is copied, so a change in the factory affects the next engine
    // and not this one.
    RecordingEngine(PlotRecord& record, std::string failAt) : m_record(record), m_failAt(std::move(failAt)) {}
    int beginPlot() override { return step("beginPlot"); }
    // The arguments are stored before the step is counted, so they are recorded even when this
    // very step is told to fail. The layouts are opened by id to get at their names, and an id of
    // something else is passed over.
    int beginDocument(const CKrPlPlotInfo& info, const CKrString&, int copies, bool toFile, const CKrString& file,
                      bool) override
    {
        m_record.copies = copies;
        m_record.toFile = toFile;
        m_record.file = file;
        for (const OdDbObjectId& id : info.layouts())
            if (const auto* layout = OdDbLayout::cast(id.openObject().get()))
                m_record.layouts << QString(layout->getLayoutName());
        return step("beginDocument");
    }
    int beginPage(const CKrPlPlotPageInfo&, const CKrPlPlotInfo&, bool) override { return step("beginPage"); }
    int beginGenerateGraphics() override { return step("beginGenerateGraphics"); }
    int endGenerateGraphics() override { return step("endGenerateGraphics"); }
    int endPage(bool) override { return step("endPage"); }
    int endDocument() override { return step("endDocument"); }
    int endPlot() override { return step("endPlot"); }
    // An engine ends itself here, so it has to come from new and must not be touched after the
    // call. The counter lives in the record and survives it.
    void destroy() override
    {
        ++m_record.destroyed;
        delete this;
    }

private:
    // Notes the step first and decides afterwards, so the failing step appears in the list too. 1
    // stands for failure and 0 for success; with an empty m_failAt no name matches and each step
    // succeeds.
    int step(const char* name)
    {
        m_record.steps.push_back(name);
        return m_failAt == name ? 1 : 0;
    }
    PlotRecord& m_record;
    std::string m_failAt;
};

class RecordingFactory : public CKrPlPlotFactory
{
public:
    PlotRecord record;
    // Set, the factory gives no engine and the code 1, the answer of a plot library that is
    // already at work.
    bool busy = false;
    std::string failAt;
    int createPreviewEngine(CKrPlPlotEngine*& engine) override { return createPublishEngine(engine); }
    // A new engine for every request, all writing into the same record, which is how the case can
    // tell one engine per plot. Previews come through here as well.
    int createPublishEngine(CKrPlPlotEngine*& engine) override
    {
        engine = busy ? nullptr : new RecordingEngine(record, failAt);
        return busy ? 1 : 0;
    }
};

class RecordingDevices : public CKrPlotConfigManager
{
public:
    // With this off the built-in device is unknown too, which is the way to test a device that is
    // not configured. Other names are unknown in any case.
    bool known = true;
    CKrString GetCurrentDeviceName() const override { return CKrString(); }
    void SetCurrentDevice(const CKrString&) override {}
    CKrPlotterBase* GetPlotDevice(const CKrString& name) const override
    {
        return known && name == QLatin1String(kKrBuiltInPlotDevice) ? &m_plotter : nullptr;
    }

private:
    // Mutable because the lookup is a const method but must return a pointer through which the
    // device can be changed.
    mutable CKrPlotterBase m_plotter;
};

struct PlotWorld : World
{
    RecordingFactory factory;
    RecordingDevices devices;
    // One printer named Office that is also the default; the two empty strings leave the output
    // file and the record of the printer used unset.
    KrPlotPrintersForTests printers{{QStringLiteral("Office")}, QStringLiteral("Office"), QString(), QString()};
    // Position 0 goes to the inactive drawing and position 1 to the active one, because Make
    // activates the newest. The order of these two lines therefore decides what the constructor
    // and the cases fetch by number.
    Drawing* inactive = services.documents.Make();
    Drawing* active = services.documents.Make();
    CComPtr<IAcadPlot> plot;
    PlotWorld()
    {
        // From here on the program plots through the recording objects. They are members of this
        // fixture and are installed as plain pointers, so the destructor must take them out again
        // before the members go.
        SetPlotFactoryForTests(&factory);
        SetPlotConfigManagerForTests(&devices);
        SetPlotPrintersForTests(&printers);
        // Fetched through position 1, the active drawing. The plot object of the other drawing is
        // expected to refuse.
        REQUIRE(item(CComVariant(LONG(1)))->get_Plot(&plot) == S_OK);
    }
    ~PlotWorld()
    {
        SetPlotFactoryForTests(nullptr);
        SetPlotConfigManagerForTests(nullptr);
        SetPlotPrintersForTests(nullptr);
    }
    // The description of the error a failed plot left, taken.
    static QString failure()
    {
        // Reading the error also removes it from the thread, so each failure text belongs to the
        // plot just before it.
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

// The lower bound is the caller's choice, so that arrays starting at 0 and at 1 can both be tried.
// Each string is copied into the array, and the local one is freed at the end of its round.
CComVariant stringArray(const QStringList& names, LONG lowerBound)
{
    CComVariant array;
    SAFEARRAYBOUND bound{ULONG(names.size()), lowerBound};
    array.parray = SafeArrayCreate(VT_BSTR, 1, &bound);
    array.vt = VT_ARRAY | VT_BSTR;
    for (LONG i = 0; i < LONG(names.size()); ++i) {
        const LONG at = lowerBound + i;
        CComBSTR name(names[int(i)]);
        SafeArrayPutElement(array.parray, &at, name.m_str);
    }
    return array;
}

// Walks one plot object through its settings, good plots and each kind of failure. The later parts
// build on the state the earlier ones leave, such as three copies and quiet mode on, so reordering
// them would change what is expected.
TEST_CASE_FIXTURE(PlotWorld, "the plot object drives one engine per layout through the fixed steps" *
                                 KrRunnerOnly(kRunnerOnly))
{
    VARIANT_BOOL flag = 7;
    LONG copies = 0;
    REQUIRE(plot->get_QuietErrorMode(&flag) == S_OK);
    CHECK(flag == VARIANT_TRUE);
    REQUIRE(plot->get_NumberOfCopies(&copies) == S_OK);
    CHECK(copies == 1);
    REQUIRE(plot->get_BatchPlotProgress(&flag) == S_OK);
    CHECK(flag == VARIANT_FALSE);
    // A refused number must leave the old one in force, which the read after it confirms.
    CHECK(plot->put_NumberOfCopies(0) == E_INVALIDARG);
    REQUIRE(plot->get_NumberOfCopies(&copies) == S_OK);
    CHECK(copies == 1);
    REQUIRE(plot->put_QuietErrorMode(1) == S_OK); // only -1 is true
    REQUIRE(plot->get_QuietErrorMode(&flag) == S_OK);
    CHECK(flag == VARIANT_FALSE);
    REQUIRE(plot->put_QuietErrorMode(VARIANT_TRUE) == S_OK);

    // Not the active drawing's plot object.
    CComPtr<IAcadPlot> other;
    REQUIRE(item(CComVariant(LONG(0)))->get_Plot(&other) == S_OK);
    flag = 7;
    // The flag starts at 7 and must come back false: the success value is written on failure as
    // well, since a client may look at it instead of the error. No engine may have been started
    // for the wrong drawing.
    CHECK(other->PlotToDevice(omittedArgument(), &flag) == E_FAIL);
    CHECK(flag == VARIANT_FALSE);
    CHECK(factory.record.steps.empty());

    // To a file with its copies, to the device with one.
    REQUIRE(plot->put_NumberOfCopies(3) == S_OK);
    REQUIRE(plot->PlotToFile(CComBSTR("/tmp/out.pdf"), omittedArgument(), &flag) == S_OK);
    CHECK(flag == VARIANT_TRUE);
    // The file plot takes the three copies set above. The device plot further down reports 1
    // although the property still says 3.
    CHECK(factory.record.copies == 3);
    CHECK(factory.record.toFile);
    CHECK(factory.record.file == QStringLiteral("/tmp/out.pdf"));
    // The list starts empty here, so it can be compared whole. The begin and end calls nest: a
    // page is closed before its document and a document before the plot, and the engine is
    // destroyed once at the end.
    CHECK(factory.record.steps ==
          std::vector<std::string>{"beginPlot", "beginDocument", "beginPage", "beginGenerateGraphics",
                                   "endGenerateGraphics", "endPage", "endDocument", "endPlot"});
    CHECK(factory.record.destroyed == 1);
    REQUIRE(plot->PlotToDevice(omittedArgument(), &flag) == S_OK);
    CHECK(factory.record.copies == 1);
    CHECK_FALSE(factory.record.toFile);

    // The layouts of the list in array order; a single string is no list.
    factory.record.layouts.clear();
    REQUIRE(plot->SetLayoutsToPlot(stringArray({"Layout1", "Model"}, 1)) == S_OK);
    // The list set before takes precedence over the argument. Had the text been used, it would
    // have been looked up as a layout name and failed, the way "No such layout" does below.
    REQUIRE(plot->PlotToDevice(CComVariant("ignored"), &flag) == S_OK);
    CHECK(factory.record.layouts == QStringList{"Layout1", "Model"});
    CHECK(plot->SetLayoutsToPlot(CComVariant("Model")) == E_INVALIDARG);
    CHECK(plot->PlotToDevice(CComVariant(LONG(1)), &flag) == E_INVALIDARG);

    // A failing step: the engine is still destroyed, and the next plot
    // starts from its own argument.
    const int destroyed = factory.record.destroyed;
    factory.failAt = "beginPage";
    CHECK(plot->PlotToDevice(CComVariant("Layout1"), &flag) == E_FAIL);
    CHECK(flag == VARIANT_FALSE);
    CHECK(factory.record.destroyed == destroyed + 1);
    CHECK(failure() == QStringLiteral("The plot engine failed at its step \"begin page\"."));
    factory.failAt.clear();
    factory.record.layouts.clear();
    // Plots Model alone: neither the failed plot's Layout1 nor the list from before may be carried
    // into this one.
    REQUIRE(plot->PlotToDevice(CComVariant("Model"), &flag) == S_OK);
    CHECK(factory.record.layouts == QStringList{"Model"});
    CHECK(plot->PlotToDevice(CComVariant("No such layout"), &flag) == E_FAIL);
    CHECK(failure() == QStringLiteral("No layout is named \"No such layout\"."));

    // A device the manager does not know, or a machine without a printer:
    // no engine is made.
    devices.known = false;
    // Cleared so that an empty list afterwards proves that no engine took a step. Device and
    // printer are both checked before the factory is asked.
    factory.record.steps.clear();
    CHECK(plot->PlotToDevice(omittedArgument(), &flag) == E_FAIL);
    CHECK(factory.record.steps.empty());
    CHECK(failure() == QStringLiteral("The plot device Built-in PDF is not configured."));
    devices.known = true;
    printers.printers.clear();
    CHECK(plot->PlotToDevice(omittedArgument(), &flag) == E_FAIL);
    CHECK(factory.record.steps.empty());
    CHECK(failure() == QStringLiteral("The machine has no printer."));
    // Restored, because the busy check that follows is meant to get past the printer check and
    // fail at the factory.
    printers.printers = QStringList{QStringLiteral("Office")};

    // A busy library: the alert only when quiet mode is off.
    factory.busy = true;
    // Quiet mode was switched on again near the top, so the first busy plot fails silently. With
    // it off the same failure also shows the alert; the error code and the description do not
    // depend on it.
    CHECK(plot->PlotToDevice(omittedArgument(), &flag) == E_FAIL);
    CHECK(services.alerts.empty());
    REQUIRE(plot->put_QuietErrorMode(VARIANT_FALSE) == S_OK);
    CHECK(plot->PlotToDevice(omittedArgument(), &flag) == E_FAIL);
    REQUIRE(services.alerts.size() == 1);
    CHECK(std::get<0>(services.alerts[0]) == QStringLiteral("Print engine is busy. Only one print can be processed at time."));
    CHECK(std::get<1>(services.alerts[0]) == QStringLiteral("Job Already In Progress"));
    CHECK(std::get<2>(services.alerts[0]) == 64u);
    CHECK(failure() == QStringLiteral("Print engine is busy. Only one print can be processed at time."));
    CHECK(plot->StartBatchMode(12) == S_OK);
}

// A new object of the class.
template <class T>
CComPtr<CComObject<T>> made()
{
    // Ends the case if the object cannot be made, so callers use the result without a check.
    CComPtr<CComObject<T>> object;
    REQUIRE(KrComNewObject(object) == S_OK);
    return object;
}

// --- layer states --------------------------------------------------------------------

class DrawingsFolderFiles : public CKrSystemFilesStub
{
public:
    QString folder;
    // A list with a single folder. The state manager puts bare file names into the first entry, so
    // the case decides where its exports land.
    KrPathList GetDrawingsPaths() const override { return {CKrString(folder)}; }
};

class DrawingsFolderProfile : public CKrProfileStub
{
public:
    DrawingsFolderFiles files;
    CKrSystemFiles* GetSystemFiles() override { return &files; }
};

class DrawingsFolderProfiles : public CKrProfileManagerStub
{
public:
    DrawingsFolderProfile profile;
    // The interface asks for a const method that returns a changeable profile. Casting is valid
    // here because the profile is a member of an object that was not declared const.
    CKrProfile* GetActiveProfile() const override { return const_cast<DrawingsFolderProfile*>(&profile); }
};

// Looks the layer up by name on each call and opens it for writing; the change is complete when
// the pointer goes out of scope at the end. Layer 0 is in every drawing, so the lookup is used
// without a check.
void setLayerZeroOff(OdDbDatabase* db, bool off)
{
    const OdDbObjectPtr table = db->getLayerTableId().openObject();
    const OdDbObjectId zero = OdDbSymbolTable::cast(table.get())->getAt(OdString("0"));
    OdDbObjectPtr layer = zero.openObject(OdDb::kForWrite);
    OdDbLayerTableRecord::cast(layer.get())->setIsOff(off);
}

// Opens the table and the record afresh, so it sees a change made in between by the state manager
// and not an earlier copy.
bool layerZeroOff(OdDbDatabase* db)
{
    const OdDbObjectPtr table = db->getLayerTableId().openObject();
    const OdDbObjectPtr layer = OdDbSymbolTable::cast(table.get())->getAt(OdString("0")).openObject();
    return OdDbLayerTableRecord::cast(layer.get())->isOff();
}

// The manager object is created on its own and tied to a drawing through SetDatabase, unlike the
// utility or the plot object, which a document hands out. The case covers the time before that
// tie, the work with two drawings, and the time after the first has closed.
TEST_CASE_FIXTURE(World, "the layer state manager saves, restores and moves states of its drawing until it closes" *
                             KrRunnerOnly(kRunnerOnly))
{
    QTemporaryDir folder;
    DrawingsFolderProfiles profiles;
    profiles.profile.files.folder = folder.path() + QLatin1Char('/');
    // Points the services at a local object, so the last line of the case takes it out again
    // before the local goes away.
    services.profiles = &profiles;
    const auto manager = made<CKrAcadLayerStateManager>();
    LONG mask = 0;
    // Before SetDatabase every member fails.
    CHECK(manager->Save(CComBSTR("S1"), 3) == E_FAIL);
    CHECK(manager->get_Mask(CComBSTR("S1"), &mask) == E_FAIL);
    CHECK(manager->Export(CComBSTR("S1"), CComBSTR("")) == E_FAIL);
    CHECK(manager->SetDatabase(nullptr) == E_INVALIDARG);

    Drawing* first = services.documents.Make();
    Drawing* second = services.documents.Make();
    const CComPtr<IAcadDocument> firstObject = item(CComVariant(LONG(0)));
    // From here on the manager works on the first drawing. A name that is not stored and an empty
    // name are argument errors, where an untied manager answered E_FAIL.
    REQUIRE(manager->SetDatabase(firstObject) == S_OK);
    CHECK(manager->Restore(CComBSTR("missing")) == E_INVALIDARG);
    CHECK(manager->Save(CComBSTR(""), 3) == E_INVALIDARG);

    // Layer 0 on when saved, off afterwards: the restore turns it on.
    REQUIRE(manager->Save(CComBSTR("S1"), 3) == S_OK);
    REQUIRE(manager->get_Mask(CComBSTR("S1"), &mask) == S_OK);
    CHECK(mask == 3);
    setLayerZeroOff(first->db.get(), true);
    // The name is given in lower case and still finds "S1". The mask of 3 includes the on state,
    // as layer 0 is on again afterwards.
    REQUIRE(manager->Restore(CComBSTR("s1")) == S_OK);
    CHECK_FALSE(layerZeroOff(first->db.get()));

    // Bare names go to the first drawings folder, ".las" added once.
    REQUIRE(manager->Export(CComBSTR("S1"), CComBSTR("a.las")) == S_OK);
    CHECK(QFileInfo::exists(folder.filePath("a.las")));
    // With an empty file name the state's own name is used, which gives S1.las. The name "a.las"
    // above already had its extension and did not get a second one.
    REQUIRE(manager->Export(CComBSTR("S1"), CComBSTR("")) == S_OK);
    CHECK(QFileInfo::exists(folder.filePath("S1.las")));
    // A path with folders is used as it stands. The folder does not exist and is not created, so
    // the export is refused.
    CHECK(manager->Export(CComBSTR("S1"), CComBSTR(folder.filePath("no/such/b.las"))) == E_INVALIDARG);

    // Another drawing imports it with its mask.
    const auto other = made<CKrAcadLayerStateManager>();
    REQUIRE(other->SetDatabase(item(CComVariant(LONG(1)))) == S_OK);
    CHECK(other->Import(CComBSTR(folder.filePath("missing.las"))) == E_INVALIDARG);
    // The extension is completed for reading as it was for writing: "S1" finds the file S1.las
    // exported a moment ago.
    REQUIRE(other->Import(CComBSTR(folder.filePath("S1"))) == S_OK);
    REQUIRE(other->get_Mask(CComBSTR("S1"), &mask) == S_OK);
    CHECK(mask == 3);
    REQUIRE(other->Rename(CComBSTR("S1"), CComBSTR("S2")) == S_OK);
    // After the rename the old name is gone, so deleting it is an error, and the new name is the
    // one that can be deleted.
    CHECK(other->Delete(CComBSTR("S1")) == E_INVALIDARG);
    CHECK(other->Delete(CComBSTR("S2")) == S_OK);
    CHECK(second->db);

    // The first drawing closes: its manager has no database any more.
    services.documents.CloseDocument(first);
    // Closing the drawing must cut the tie from the manager's side as well, for the client still
    // holds the object. It is back to the answers it gave before SetDatabase.
    CHECK(manager->get_Mask(CComBSTR("S1"), &mask) == E_FAIL);
    CHECK(manager->Restore(CComBSTR("S1")) == E_FAIL);
    services.profiles = nullptr;
}

// --- files and security parameters -----------------------------------------------------

// The $ACADVER that python3-ezdxf reads from a file and its entity count;
// empty when ezdxf is missing (the caller skips).
QString ezdxfRead(const QString& file)
{
    // The interpreter's path comes from the build and may be empty. Importing the module in a
    // process of its own is the test for its presence, since Python then exits with a code other
    // than 0.
    const QString python = QStringLiteral(KR_COM_PYTHON);
    if (python.isEmpty() || QProcess::execute(python, {"-c", "import ezdxf"}) != 0)
        return QString();
    QProcess reader;
    // The file name is passed as an argument and read from sys.argv[1], so a path with spaces or
    // quotes needs no escaping in the script text. The output is the version and the number of
    // entities, such as "AC1015 1".
    reader.start(python, {"-c",
                          "import sys, ezdxf\n"
                          "doc = ezdxf.readfile(sys.argv[1])\n"
                          "print(doc.dxfversion, len(doc.modelspace()))\n",
                          file});
    // Two minutes is the limit for the reader; after that the case fails instead of hanging. Its
    // error output is attached for the messages that follow.
    REQUIRE(reader.waitForFinished(120000));
    INFO(reader.readAllStandardError().toStdString());
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

TEST_CASE_FIXTURE(World, "SaveAs writes the format of its save-as type through the kit's writer, or answers its refusal" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* drawing = services.documents.Make();
    {
        // The line is added in a block of its own, so the model space is closed before the first
        // save.
        OdDbObjectPtr space;
        REQUIRE(drawing->db->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setEndPoint(OdGePoint3d(1, 1, 0));
        static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }
    const CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    QTemporaryDir folder;
    const struct Row
    {
        const char* type; // "" omitted
        // The three types with a version are written as DXF of that version; the others must end
        // in an error, including 12, which names the drawing format.
        const char* version; // as ezdxf reads it; "" refused
    } rows[] = {{"13", "AC1015"}, {"25", "AC1018"}, {"37", "AC1021"}, {"12", ""}, {"-1", ""}, {"-5", ""}, {"5", ""},
                // No type: a ".dxf" name is written as the default save
                // format says, DXF of the current version.
                {"", "AC1032"}};
    for (const Row& row : rows) {
        const std::string typeText = row.type;
        CAPTURE(typeText);
        // The type is part of the file name, so each row has a file of its own, and one written by
        // an earlier row cannot pass for a result of this one.
        const QString file = folder.filePath(QStringLiteral("t%1.dxf").arg(QString::fromLatin1(row.type)));
        const CComVariant type = *row.type ? CComVariant(LONG(QByteArray(row.type).toInt())) : CComVariant();
        // Clears old errors, so that a description found after a refusal belongs to this call.
        SetErrorInfo(0, nullptr);
        const HRESULT hr = document->SaveAs(CComBSTR(file), type, omittedArgument());
        // A written file is opened by an independent reader and has to show the version and
        // exactly one entity, the line from above. A refusal must leave no file behind and must
        // explain itself in the error text.
        if (*row.version) {
            REQUIRE(hr == S_OK);
            const QString read = ezdxfRead(file);
            if (read.isEmpty())
                MESSAGE("ezdxf part skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
            else
                CHECK(read == QStringLiteral("%1 1").arg(QString::fromLatin1(row.version)));
        } else {
            CHECK(hr == E_FAIL);
            CHECK_FALSE(QFileInfo::exists(file));
            CComPtr<IErrorInfo> info;
            REQUIRE(GetErrorInfo(0, &info) == S_OK);
            BSTR text = nullptr;
            info->GetDescription(&text);
            CHECK_FALSE(KrQStringFromBstr(text).isEmpty());
            SysFreeString(text);
        }
    }
    // No type and another name: a drawing file, which this program does not
    // write; the refusal says so.
    const QString drawingFile = folder.filePath(QStringLiteral("plain.dwg"));
    SetErrorInfo(0, nullptr);
    // Without a type the extension decides, as the row with the empty type shows for ".dxf". Here
    // it asks for a drawing file, and the description has to mention DXF as the format that can be
    // written.
    CHECK(document->SaveAs(CComBSTR(drawingFile), CComVariant(), omittedArgument()) == E_FAIL);
    CHECK_FALSE(QFileInfo::exists(drawingFile));
    CHECK(KrComPeekErrorDescription().contains(QStringLiteral("DXF")));
    // Security parameters of another type: refused before anything is written.
    const QString refused = folder.filePath(QStringLiteral("refused.dxf"));
    // Type 13 and the extension were accepted above, so the refusal can only come from the number
    // passed where a security object belongs.
    CHECK(document->SaveAs(CComBSTR(refused), CComVariant(LONG(13)), CComVariant(LONG(1))) == E_INVALIDARG);
    CHECK_FALSE(QFileInfo::exists(refused));
}

// The drawing's command line as the lines written to it.
class WrittenLines : public CKrUserIOStub
{
public:
    QStringList lines;
    // Line ends and surrounding blanks are cut off, so the lines can be compared with those of the
    // audit file, which are split at their line ends.
    void Write(const CKrString& text) override { lines << QString(text).trimmed(); }
};

// The audit file stands beside the drawing, so the drawing is first written to disk and given that
// name. The same fault is then audited twice, once without and once with fixing.
TEST_CASE_FIXTURE(World, "AuditInfo reports a drawing's faults on its command line and in its audit file, fixing "
                         "them only when asked" *
                             KrRunnerOnly(kRunnerOnly))
{
    Drawing* drawing = services.documents.Make();
    WrittenLines commandLine;
    drawing->io = &commandLine;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("site.dxf"));
    drawing->db->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_1015);
    drawing->db->setFilename(OdString(file));
    OdDbObjectId line;
    {
        OdDbObjectPtr space = drawing->db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto made = OdRxObjectImpl<OdDbLine>::createObject();
        // The fault to be found: the line names a layer that the drawing's layer table does not
        // hold.
        made->setLayer(OdString("NOWHERE"));
        line = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(made.get());
    }
    // Opens the line anew each time, so the answer is the layer as it is at that moment.
    const auto layerOfLine = [&] { return QString(OdDbEntity::cast(line.openObject().get())->layer()); };
    CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    REQUIRE(document);

    REQUIRE(document->AuditInfo(VARIANT_FALSE) == S_OK);
    CHECK(layerOfLine() == QStringLiteral("NOWHERE"));
    // One line for the fault and one for the total. Without fixing, the line must keep its wrong
    // layer; with fixing, it moves to layer 0 and the total says so.
    REQUIRE(commandLine.lines.size() == 2);
    CHECK(commandLine.lines[0].contains(QStringLiteral("layer NOWHERE")));
    CHECK(commandLine.lines[1] == QStringLiteral("1 errors found, 0 fixed"));

    REQUIRE(document->AuditInfo(VARIANT_TRUE) == S_OK);
    CHECK(layerOfLine() == QStringLiteral("0"));
    CHECK(commandLine.lines.last() == QStringLiteral("1 errors found, 1 fixed"));
    // The audit file beside the drawing holds both reports.
    QFile report(folder.filePath(QStringLiteral("site.adt")));
    REQUIRE(report.open(QIODevice::ReadOnly | QIODevice::Text));
    // The second audit adds to the file and does not replace it: the command line has collected
    // the lines of both runs, and the file has to match them in content and order.
    const QStringList written = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    CHECK(written == commandLine.lines);

    // A drawing without a file of its own reports on its command line only.
    drawing->db->setFilename(OdString());
    // Removed so that a file found afterwards could only come from the next audit. That one finds
    // no fault, because the previous run repaired the line.
    REQUIRE(report.remove());
    REQUIRE(document->AuditInfo(VARIANT_TRUE) == S_OK);
    CHECK(commandLine.lines.last() == QStringLiteral("0 errors found, 0 fixed"));
    CHECK_FALSE(report.exists());

    services.documents.CloseDocument(drawing);
    CHECK(document->AuditInfo(VARIANT_FALSE) == E_FAIL);
}

// Two parameter objects are used side by side. They hold no values of their own, so what is
// written through one has to be readable through the other, and both depend on which drawing is
// active at the moment of the call.
TEST_CASE_FIXTURE(World, "security parameters are a view on the active drawing's set, which SaveAs stores" *
                             KrRunnerOnly(kRunnerOnly))
{
    const auto a = made<CKrAcadSecurityParams>();
    const auto b = made<CKrAcadSecurityParams>();
    LONG number = 0;
    CComBSTR text;
    // No active drawing: every member fails.
    CHECK(a->get_Action(&number) == E_FAIL);
    CHECK(a->put_Comment(CComBSTR("c")) == E_FAIL);
    CHECK(a->get_Password(&text) == E_FAIL);

    Drawing* drawing = services.documents.Make();
    const CComPtr<IAcadDocument> document = item(CComVariant(LONG(0)));
    // A drawing without a set: a write fails, and so does the read after it.
    CHECK(a->put_Comment(CComBSTR("c")) == E_FAIL);
    CHECK(a->get_Comment(&text) == E_FAIL);

    QTemporaryDir folder;
    // Type 13 and the object as third argument. This save gives the drawing its set, already
    // filled with an algorithm and a key length, and from here on the properties can be read and
    // written.
    REQUIRE(document->SaveAs(CComBSTR(folder.filePath("s.dxf")), CComVariant(LONG(13)),
                             CComVariant(static_cast<IDispatch*>(a))) == S_OK);
    REQUIRE(a->get_Algorithm(&number) == S_OK);
    CHECK(number == 26625);
    REQUIRE(a->get_KeyLength(&number) == S_OK);
    CHECK(number == 40);

    REQUIRE(a->put_Action(17) == S_OK);
    REQUIRE(a->put_Subject(CComBSTR("s")) == S_OK);
    REQUIRE(a->put_Password(CComBSTR("secret")) == S_OK);
    REQUIRE(a->put_Comment(CComBSTR("c")) == S_OK);
    // Read through the second object, to show that the values live in the drawing and not in the
    // object that wrote them.
    REQUIRE(b->get_Comment(&text) == S_OK);
    CHECK(text.toQString() == QStringLiteral("c"));
    text.Empty();
    REQUIRE(b->get_Subject(&text) == S_OK);
    CHECK(text.toQString() == QStringLiteral("s"));
    text.Empty();
    REQUIRE(b->get_Action(&number) == S_OK);
    CHECK(number == 17);
    REQUIRE(b->get_Algorithm(&number) == S_OK);
    CHECK(number == 26625);
    // The password is kept, never read back.
    REQUIRE(b->get_Password(&text) == S_OK);
    CHECK(text.toQString().isEmpty());
    OdSecurityParams stored;
    // The drawing's own set does hold the value, so the empty answer of the property above comes
    // from the property and is not a failed write.
    REQUIRE(drawing->db->securityParams(stored));
    CHECK(stored.password == OdString("secret"));
    CHECK(a->get_Comment(nullptr) == E_INVALIDARG);

    // A second drawing becomes active: the view follows it.
    services.documents.Make();
    // The new drawing has no set, so reading fails at once, without falling back to the values of
    // the first drawing that is still open.
    CHECK(b->get_Comment(&text) == E_FAIL);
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
    // A null document leads to a null database, and the REQUIRE ends the case there. Entities
    // other than lines are passed over, so the result lists the lines alone, in the order in which
    // the model space holds them.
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
    // Read before the two new drawings are created, since members are initialised in the order of
    // their declaration; any later it would name one of the new ones. The destructor activates it
    // again.
    CKrDocument* previous = manager.GetActiveDocument();
    CKrDocument* first = manager.NewDocument();
    CKrDocument* second = manager.NewDocument();
    ProgramDrawings()
    {
        // The second drawing is the active one, whatever the windows did.
        QCoreApplication::processEvents();
        // Comes after the events have been handled, because the new windows may have switched the
        // active drawing through theirs.
        if (second)
            manager.ActivateDocument(second);
    }
    ~ProgramDrawings()
    {
        // A case may have closed one or both itself, so each is checked before it is closed. The
        // earlier active drawing is brought back under the same condition, which leaves the
        // program as the next case expects it.
        for (CKrDocument* document : {second, first})
            if (manager.IsOpenDocument(document))
                manager.CloseDocument(document);
        if (previous && manager.IsOpenDocument(previous))
            manager.ActivateDocument(previous);
    }
    static CComQIPtr<IAcadDocument> objectOf(CKrDocument* document)
    {
        CComPtr<IDispatch> dispatch;
        // Takes over the counted reference; the query afterwards adds its own, and the local
        // pointer releases the first on return. Null for a document without an object.
        dispatch.Attach(GetAcadDocument(document));
        return CComQIPtr<IAcadDocument>(dispatch);
    }
    // The application's deferred commands as (type of the first buffer,
    // its text), each checked to end with 5000.
    static std::vector<std::pair<int, QString>> deferred()
    {
        std::vector<std::pair<int, QString>> out;
        // Reads the queue without removing anything, so a case can look at a command before it
        // lets it run.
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
        // Several passes, since handling one entry may queue the next. The number is fixed, so a
        // command that keeps queueing more ends in the failed check below and not in an endless
        // loop.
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
    // The first drawing is made active before it is closed, and the second is closed after it. The
    // objects held by the case must be cut off both times; the fixture then finds nothing left to
    // close.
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
    // The comparison below expects the queue to hold the one command sent here, so nothing from
    // before may be waiting.
    REQUIRE(GetKrApplication()->GetDeferredQueue().isEmpty());
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    CComQIPtr<IAcadDocument> inactive = ProgramDrawings::objectOf(drawings.first);
    REQUIRE(active);
    REQUIRE(inactive);
    const auto sink = advise(active);

    // Posted as typed text ended by 5000; nothing has run yet.
    REQUIRE(active->SendCommand(CComBSTR("LINE\r0,0\r1,1\r\r")) == S_OK);
    CHECK(ProgramDrawings::deferred() ==
          std::vector<std::pair<int, QString>>{{1000, QStringLiteral("LINE\n0,0\n1,1\n\n")}});
    // The call has returned and nothing is drawn yet: a client that looks for the result right
    // after SendCommand will not find it.
    CHECK(linesOf(drawings.second).isEmpty());
    CHECK(sink->events.empty());

    ProgramDrawings::deliver();
    CHECK(linesOf(drawings.second) == QStringList{QStringLiteral("0,0 1,1")});
    // The command's events in order (others, such as ObjectModified, may
    // come between them).
    std::vector<DISPID> seen;
    // Collects the numbers of all events seen, so that a failed comparison prints the complete
    // order and not just the three kinds it compares.
    std::string all;
    for (std::size_t i = 0; i < sink->events.size(); ++i) {
        const DISPID event = sink->events[i];
        all += std::to_string(event) + " ";
        // Keeps the three events whose order matters. The arguments are read at the same index as
        // the event, which is valid because neither record was cleared since the sink was
        // connected.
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
    // From here on the case clears events without the arguments, so it only counts events and does
    // not look up what came with them.
    REQUIRE(active->SendCommand(CComBSTR("(setq krsent 1)\r")) == S_OK);
    CHECK(ProgramDrawings::deferred() ==
          std::vector<std::pair<int, QString>>{{kRtString, QStringLiteral("(setq krsent 1)\n")}});
    ProgramDrawings::deliver();
    CHECK(count(sink->events, KrAcadDocumentEvent::kBeginLisp) == 1);
    CHECK(count(sink->events, KrAcadDocumentEvent::kEndLisp) == 1);

    // The drawing that is not active draws its own line and stays inactive;
    // its LISP raises the LISP events on its own object only.
    const auto inactiveSink = advise(inactive);
    sink->events.clear();
    // Sent to the drawing that is not active. The line has to end up there, and the drawing the
    // user is working in must be the active one again afterwards.
    REQUIRE(inactive->SendCommand(CComBSTR("LINE\r2,2\r3,4\r\r")) == S_OK);
    CHECK(linesOf(drawings.first).isEmpty());
    ProgramDrawings::deliver();
    CHECK(linesOf(drawings.first) == QStringList{QStringLiteral("2,2 3,4")});
    CHECK(linesOf(drawings.second) == QStringList{QStringLiteral("0,0 1,1")});
    CHECK(drawings.manager.GetActiveDocument() == drawings.second);
    REQUIRE(inactive->SendCommand(CComBSTR("(setq krsent 2)\r")) == S_OK);
    ProgramDrawings::deliver();
    CHECK(count(inactiveSink->events, KrAcadDocumentEvent::kBeginLisp) == 1);
    CHECK(count(inactiveSink->events, KrAcadDocumentEvent::kEndLisp) == 1);
    // The active drawing's sink was cleared just before these commands, so the zeros cover both
    // the LINE and the LISP sent to the other drawing.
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
    // CTAB names the current layout, and a new drawing starts in Model. It has to be read from the
    // object's own drawing in the running program.
    REQUIRE(active->GetVariable(CComBSTR("CTAB"), &layout) == S_OK);
    REQUIRE(layout.vt == VT_BSTR);
    CHECK(KrQStringFromBstr(layout.bstrVal) == QStringLiteral("Model"));

    const auto sink = advise(active);
    QWidget* window = drawings.second->GetDocumentWidget();
    REQUIRE(window);
    // The events are built and sent by hand, so they arrive at once and do not depend on a window
    // system. The window itself is not moved, and the resize event even names the same size twice.
    QMoveEvent moved(window->pos() + QPoint(5, 5), window->pos());
    QCoreApplication::sendEvent(window, &moved);
    QResizeEvent resized(window->size(), window->size());
    QCoreApplication::sendEvent(window, &resized);
    std::vector<VARIANT_BOOL> movedFlags;
    for (std::size_t i = 0; i < sink->events.size(); ++i) {
        if (sink->events[i] != KrAcadDocumentEvent::kWindowMovedOrResized)
            continue;
        // The event carries the window's id, cut to its low 32 bits, and a flag: true for a move,
        // false for a resize. The loop sorts the two by type, so it does not rely on their order.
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
    // The close begins as usual and is stopped by the sink's cancel. BeginClose is still raised
    // after BeginDocClose, so a client cannot take BeginClose as proof that the drawing goes away.
    CHECK(collection->Close() == E_FAIL);
    CHECK(drawings.manager.IsOpenDocument(drawings.second));
    CHECK(drawings.manager.GetActiveDocument() == drawings.second);
    CHECK(sink->events == std::vector<DISPID>{KrAcadDocumentEvent::kBeginDocClose, KrAcadDocumentEvent::kBeginClose});
    // Taken back before the fixture closes the drawing, as the sink is still connected.
    sink->cancelClose = false;
}
// Appends a line to the drawing's model space and marks it modified.
void addLine(CKrDocument* document)
{
    // Expects a document that is open. The start point is left at the origin, and the model space
    // is closed again before the drawing is marked.
    const OdDbDatabasePtr database = document->GetDatabase();
    {
        OdDbObjectPtr space;
        REQUIRE(database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setEndPoint(OdGePoint3d(2, 3, 0));
        static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }
    auto* drawing = dynamic_cast<CKrDatabase*>(database.get());
    REQUIRE(drawing);
    // Sets the modified flag outright, so a case does not depend on whether an append made
    // directly through the kit would set it.
    drawing->setDBMOD(1);
}

// The number of lines in a DXF file, read by the kit; -1 without a file.
int linesInFile(const QString& file)
{
    // -1 keeps a file that does not exist apart from one that holds no lines, which gives 0.
    if (!QFileInfo::exists(file))
        return -1;
    // Services of its own, so the file is read independently of the program's open drawings.
    // Declared before the database, which is therefore released first.
    OdStaticRxObject<OdDbHostAppServices> kit;
    const OdDbDatabasePtr read = kit.readFile(OdString(file));
    const OdDbObjectPtr space = read->getModelSpaceId().openObject();
    int count = 0;
    for (const OdDbObjectId& id : static_cast<const OdDbBlockTableRecord*>(space.get())->entityIds())
        count += OdDbLine::cast(id.openObject().get()) ? 1 : 0;
    return count;
}

VARIANT_BOOL savedFlag(IAcadDocument* document)
{
    // Starts at a value that is neither true nor false, so an answer that was not written fails
    // the comparison in the caller.
    VARIANT_BOOL saved = 7;
    CHECK(document->get_Saved(&saved) == S_OK);
    return saved;
}

// Runs both drawings through the saves that succeed and those that are refused. The files are read
// back from disk, so their line counts tell which state of the drawing was really written.
TEST_CASE("fresh program: SaveAs and Close save through the drawing's own save, or stop where it refuses" *
          KrProgramOnly("it saves and closes drawings of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.first);
    REQUIRE(drawings.second);
    QTemporaryDir folder;
    const QString kept = folder.filePath(QStringLiteral("a.dxf"));
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    REQUIRE(active);
    const auto sink = advise(active);

    // The active drawing hears the save from the call and from the editor.
    addLine(drawings.second);
    REQUIRE(active->SaveAs(CComBSTR(kept), CComVariant(LONG(13)), omittedArgument()) == S_OK);
    // Two of each for one save: a client counting saves has to know that the call and the editor
    // both report it to the active drawing's object.
    CHECK(count(sink->events, KrAcadDocumentEvent::kBeginSave) == 2);
    CHECK(count(sink->events, KrAcadDocumentEvent::kEndSave) == 2);
    CHECK(savedFlag(active) == VARIANT_TRUE);
    CHECK(linesInFile(kept) == 1);

    // A refused save: E_FAIL, no file, the drawing still modified.
    addLine(drawings.second);
    const QString dwg = folder.filePath(QStringLiteral("b.dwg"));
    // Type 12 asks for the drawing format, which is refused. The flag must still say modified, or
    // the next close would drop the new line without saving it.
    CHECK(active->SaveAs(CComBSTR(dwg), CComVariant(LONG(12)), omittedArgument()) == E_FAIL);
    CHECK_FALSE(QFileInfo::exists(dwg));
    CHECK(savedFlag(active) == VARIANT_FALSE);
    // Close with a file name saves with type -1 (a drawing file): refused,
    // and the drawing stays open with an object that still answers.
    CHECK(active->Close(CComVariant(true), CComVariant(dwg)) == E_FAIL);
    // The refused save has to stop the close altogether. The object must remain attached, which
    // its name still being answered shows.
    CHECK(drawings.manager.IsOpenDocument(drawings.second));
    CComBSTR name;
    CHECK(active->get_Name(&name) == S_OK);
    CHECK_FALSE(QFileInfo::exists(dwg));

    // Close(True) saves in place, then closes.
    CHECK(active->Close(CComVariant(true), omittedArgument()) == S_OK);
    CHECK_FALSE(drawings.manager.IsOpenDocument(drawings.second));
    // One line from the first save and one added before the refused one. The failed attempts did
    // not change the drawing's own file name, so Close(True) wrote to a.dxf again.
    CHECK(linesInFile(kept) == 2);
    CHECK(active->get_Name(&name) == E_FAIL);

    // Close(False) discards the changes.
    CComQIPtr<IAcadDocument> first = ProgramDrawings::objectOf(drawings.first);
    REQUIRE(first);
    const QString other = folder.filePath(QStringLiteral("c.dxf"));
    REQUIRE(first->SaveAs(CComBSTR(other), CComVariant(LONG(13)), omittedArgument()) == S_OK);
    addLine(drawings.first);
    CHECK(first->Close(CComVariant(false), omittedArgument()) == S_OK);
    CHECK_FALSE(drawings.manager.IsOpenDocument(drawings.first));
    // The file was saved before the line was added, so it holds none. A 1 here would mean that
    // Close(False) had saved.
    CHECK(linesInFile(other) == 0);
}

// Plots through the program's real engine, first to files and then to a printer that writes to a
// file. The contents are judged by marks found in the PDF data.
TEST_CASE("fresh program: PlotToFile writes the current layout of the active drawing as PDF" *
          KrProgramOnly("it plots a drawing of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.second);
    addLine(drawings.second);
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    REQUIRE(active);
    CComPtr<IAcadPlot> plot;
    REQUIRE(active->get_Plot(&plot) == S_OK);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("plot.pdf"));
    VARIANT_BOOL success = VARIANT_FALSE;
    REQUIRE(plot->PlotToFile(CComBSTR(file), omittedArgument(), &success) == S_OK);
    CHECK(success == VARIANT_TRUE);
    QFile written(file);
    REQUIRE(written.open(QIODevice::ReadOnly));
    // The first four bytes identify a PDF, which is enough to tell that the file was written as
    // one and not merely created.
    CHECK(written.read(4) == QByteArray("%PDF"));
    // Several layouts: one file with a page each.
    const QString both = folder.filePath(QStringLiteral("both.pdf"));
    // The array starts at 0 here and at 1 in the recorded plot case, so both kinds of client array
    // are covered.
    REQUIRE(plot->SetLayoutsToPlot(stringArray({"Model", "Layout1"}, 0)) == S_OK);
    REQUIRE(plot->PlotToFile(CComBSTR(both), omittedArgument(), &success) == S_OK);
    QFile pages(both);
    REQUIRE(pages.open(QIODevice::ReadOnly));
    const QByteArray pdf = pages.readAll();
    // Each page of the file has a media box of its own.
    CAPTURE(pdf.size());
    CAPTURE(pdf.count("/Page"));
    CHECK(pdf.count("/MediaBox") == 2);
    // To the device: printed through Qt's print support on the default
    // printer (the layout names none), here a printer whose output is a
    // file; a machine without a printer fails.
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    // Two printers with Lab as the default, the path the output goes to, and an empty name that
    // the plot fills in with the printer it used.
    KrPlotPrintersForTests printers{{QStringLiteral("Office"), QStringLiteral("Lab")}, QStringLiteral("Lab"), printed,
                                    QString()};
    SetPlotPrintersForTests(&printers);
    REQUIRE(plot->PlotToDevice(omittedArgument(), &success) == S_OK);
    CHECK(success == VARIANT_TRUE);
    CHECK(printers.printedOn == QStringLiteral("Lab"));
    QFile print(printed);
    REQUIRE(print.open(QIODevice::ReadOnly));
    const QByteArray job = print.readAll();
    CHECK(job.startsWith("%PDF"));
    // One page for the current layout: the list of two layouts given before applied to that plot
    // alone.
    CHECK(job.count("/MediaBox") == 1);
    // The page carries the drawing as vectors, not as a picture of it.
    CHECK_FALSE(job.contains("/Subtype /Image"));
    // A layout whose plot settings name a printer of the machine (group 2,
    // as a drawing file gives it) prints there.
    {
        // The layout is changed inside a block, so it is closed before the plot reads it. The
        // printer's name then has to win over the default, Lab.
        OdDbObjectPtr layout = drawings.second->GetDatabase()->currentLayoutId().openObject(OdDb::kForWrite);
        REQUIRE(layout);
        OdDbDxfKept& kept = layout->dxfKeptForWrite();
        kept.residue.append(2, "Office");
        kept.anchors.push_back({1, OdDbDxfKept::kEndOfSubclass});
    }
    REQUIRE(plot->PlotToDevice(omittedArgument(), &success) == S_OK);
    CHECK(printers.printedOn == QStringLiteral("Office"));
    printers.printers.clear();
    // With no printer left the plot fails, although the layout still names one, and the success
    // value is written as false.
    CHECK(plot->PlotToDevice(omittedArgument(), &success) == E_FAIL);
    CHECK(success == VARIANT_FALSE);
    // The list is a local object, so the program must forget its address before the case ends.
    SetPlotPrintersForTests(nullptr);
    // The drawing is closed unsaved by the fixture.
    dynamic_cast<CKrDatabase*>(drawings.second->GetDatabase().get())->setDBMOD(0);
}


// The drawing's view widget as it paints now.
QImage devicePicture(CKrDocument* document)
{
    QWidget* view = document->FindViewWidget();
    REQUIRE(view);
    // Renders the widget into an image at once, without waiting for the window system. The common
    // format without transparency makes two pictures comparable pixel by pixel.
    const QImage image = view->grab().toImage();
    REQUIRE_FALSE(image.isNull());
    return image.convertToFormat(QImage::Format_RGB32);
}

// The view's picture once the events queued have been handled and two
// pictures in a row agree (a repaint the changes asked for has happened).
QImage settledPicture(CKrDocument* document)
{
    QImage last = devicePicture(document);
    // At most 20 rounds, so a view that keeps changing does not hang the case; the last picture is
    // returned then. In the usual run it stops at the first repeat.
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
    // Pictures of different sizes have no common pixels to count, so they end the case. Each
    // comparison adds 0 or 1 to the count.
    REQUIRE(a.size() == b.size());
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Compares pictures of the view before, during and after the highlight, and reads the state of the
// status bar's button next to the variable behind it. What the case changes in settings and in the
// file's state it puts back.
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
    // The reference picture, taken after the zoom, since any later change of the view would show
    // up as differing pixels.
    const QImage plain = settledPicture(document);

    CComPtr<IAcadSelectionSets> sets;
    REQUIRE(active->get_SelectionSets(&sets) == S_OK);
    CComPtr<IAcadSelectionSet> set;
    REQUIRE(sets->Add(CComBSTR("SHOWN"), &set) == S_OK);
    CComPtr<IUnknown> object;
    // The id is turned into the line's automation object; the returned reference is taken over
    // without adding another.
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
    // Putting the line into the set must not be visible by itself, so a difference found after the
    // next call comes from the highlight.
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
    // Reads the variable afresh and converts it to 32 bits, so the comparison does not depend on
    // the integer type it is delivered in.
    const auto osmode = [&] {
        CComVariant value;
        REQUIRE(active->GetVariable(CComBSTR("OSMODE"), &value) == S_OK);
        REQUIRE(SUCCEEDED(value.ChangeType(VT_I4)));
        return int(value.lVal);
    };
    // The user's own setting, written back once the checks on the snaps are done.
    CComVariant before;
    REQUIRE(active->GetVariable(CComBSTR("OSMODE"), &before) == S_OK);
    // 37 is 1 + 4 + 32, so three snaps are chosen. Turning the mode off has to add the bit 0x4000
    // and keep those three, giving 16421, and turning it on has to bring back exactly 37.
    REQUIRE(active->SetVariable(CComBSTR("OSMODE"), CComVariant(short(37))) == S_OK);
    QCoreApplication::processEvents();
    VARIANT_BOOL on = VARIANT_FALSE;
    REQUIRE(active->get_ObjectSnapMode(&on) == S_OK);
    CHECK(on == VARIANT_TRUE);
    CHECK(esnap->isChecked());
    REQUIRE(active->put_ObjectSnapMode(VARIANT_FALSE) == S_OK);
    // The button is updated through events, so they are handled before its state is read. Without
    // this the check could see the state from before the change.
    QCoreApplication::processEvents();
    CHECK(osmode() == (37 | 0x4000));
    CHECK_FALSE(esnap->isChecked());
    REQUIRE(active->put_ObjectSnapMode(VARIANT_TRUE) == S_OK);
    QCoreApplication::processEvents();
    CHECK(osmode() == 37);
    CHECK(esnap->isChecked());
    active->SetVariable(CComBSTR("OSMODE"), before);

    // ReadOnly is the drawing file's read-only state.
    auto* programDatabase = dynamic_cast<CKrDatabase*>(database.get());
    REQUIRE(programDatabase);
    CKrFileData* file = programDatabase->GetFileData();
    REQUIRE(file);
    VARIANT_BOOL readOnly = VARIANT_TRUE;
    REQUIRE(active->get_ReadOnly(&readOnly) == S_OK);
    CHECK(readOnly == VARIANT_FALSE);
    // The state is set on the file data and not through the property, to show that the property
    // reads it at each call. It is taken back at the end.
    file->SetReadOnly(true);
    REQUIRE(active->get_ReadOnly(&readOnly) == S_OK);
    CHECK(readOnly == VARIANT_TRUE);
    file->SetReadOnly(false);
}

// The names of the drawing variables whose change the drawing told.
struct HeaderWatch : OdDbDatabaseReactor
{
    // Collects the names in the order they arrive; a variable changed twice appears twice.
    QStringList changed;
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override { changed << QString(name); }
};

template <class T> CComQIPtr<T> kitObjectOf(const OdDbObjectId& id)
{
    CComPtr<IUnknown> object;
    // The returned reference is already counted and is taken over as it is. The result is null
    // when the object does not offer the interface asked for, so callers check it.
    object.Attach(OdOxGetIUnknownOfObject(id, nullptr));
    return CComQIPtr<T>(object);
}

// A point variable of the drawing, as the variable dictionary reads it.
OdGePoint3d headerPoint(const OdDbDatabasePtr& database, const char* name)
{
    // Directions are delivered as points as well, which is why the axes are compared with
    // OdGePoint3d values.
    const OdResBufPtr value = database->getSysVar(OdString(name));
    REQUIRE(value);
    return value->getPoint3d();
}

// The named system is stored first and made current through the property. The change touches
// origin, both axes and the name, and the point of the case is that a single undo reverts them
// together.
TEST_CASE("fresh program: ActiveUCS makes a named coordinate system current as one undo step and tells UCSNAME" *
          KrProgramOnly("it undoes in a drawing of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.second);
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    REQUIRE(active);
    const OdDbDatabasePtr database = drawings.second->GetDatabase();
    OdDbObjectId id;
    {
        auto record = OdRxObjectImpl<OdDbUCSTableRecord>::createObject();
        record->setName(OdString("Tilted"));
        // Origin 1,2,3 with the axes turned by 90 degrees about Z: X points along the old Y and Y
        // along the old negative X.
        record->setUcs(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
        OdDbObjectPtr table = database->getUCSTableId().openObject(OdDb::kForWrite);
        id = OdDbSymbolTable::cast(table.get())->add(record.get());
    }
    const OdGePoint3d origin = headerPoint(database, "UCSORG");
    const OdGePoint3d xAxis = headerPoint(database, "UCSXDIR");
    // The new X direction must differ from the present one, or the checks below could pass without
    // any change having been made.
    REQUIRE(xAxis != OdGePoint3d(0, 1, 0));
    OdStaticRxObject<HeaderWatch> watch;
    // The drawing keeps a plain pointer to this local object, so it is removed again further down,
    // before the object goes out of scope.
    database->addReactor(&watch);
    const CComQIPtr<IAcadUCS> ucs = kitObjectOf<IAcadUCS>(id);
    REQUIRE(ucs);
    REQUIRE(active->put_ActiveUCS(ucs) == S_OK);
    CHECK(headerPoint(database, "UCSORG") == OdGePoint3d(1, 2, 3));
    CHECK(headerPoint(database, "UCSXDIR") == OdGePoint3d(0, 1, 0));
    CHECK(headerPoint(database, "UCSYDIR") == OdGePoint3d(-1, 0, 0));
    CHECK(QString(database->getSysVar(OdString("UCSNAME"))->getString()) == QStringLiteral("Tilted"));
    CHECK(watch.changed.contains(QStringLiteral("UCSNAME")));

    // One U takes the whole change back.
    REQUIRE(active->SendCommand(CComBSTR("_U\r")) == S_OK);
    // The undo is a sent command like any other and waits in the queue, so it has to be delivered
    // before the variables are compared with their earlier values.
    ProgramDrawings::deliver();
    database->removeReactor(&watch);
    CHECK(headerPoint(database, "UCSORG") == origin);
    CHECK(headerPoint(database, "UCSXDIR") == xAxis);
    CHECK(QString(database->getSysVar(OdString("UCSNAME"))->getString()).isEmpty());
    // Marks the drawing as unmodified, since the fixture closes it without saving.
    dynamic_cast<CKrDatabase*>(database.get())->setDBMOD(0);
}

// A one-dimensional array of the values, each as its VARIANT.
CComVariant filterArray(VARTYPE type, const std::vector<CComVariant>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, ULONG(values.size()));
    for (LONG i = 0; i < LONG(values.size()); ++i) {
        // The array type decides what an element's address must point to: a bare 16-bit number for
        // VT_I2, a whole VARIANT for VT_VARIANT. In the first branch iVal is read directly, so the
        // values have to be given as shorts.
        if (type == VT_I2) {
            short code = values[std::size_t(i)].iVal;
            SafeArrayPutElement(array, &i, &code);
        } else {
            SafeArrayPutElement(array, &i, const_cast<CComVariant*>(&values[std::size_t(i)]));
        }
    }
    CComVariant out;
    out.vt = VARTYPE(VT_ARRAY | type);
    out.parray = array;
    return out;
}

// Three entities, chosen so that each of the two that must stay out fails one condition: the
// circle at 10 is on another layer, and the line on layer X is no circle. A filter that ignored
// either condition would pick two.
TEST_CASE("fresh program: a selection set's filter arrays pick only the circles on layer X of a drawing" *
          KrProgramOnly("the filter is the C interface of a drawing of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.second);
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    REQUIRE(active);
    const OdDbDatabasePtr database = drawings.second->GetDatabase();
    {
        auto layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        layer->setName(OdString("X"));
        OdDbObjectPtr table = database->getLayerTableId().openObject(OdDb::kForWrite);
        // The layer has to be in the table before an entity is put on it.
        OdDbSymbolTable::cast(table.get())->add(layer.get());
    }
    OdDbObjectId wanted;
    {
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* space = OdDbBlockTableRecord::cast(model.get());
        // Gives back the id of the new circle, and the caller keeps it for the one that should be
        // picked.
        const auto circle = [&](double x, const char* layer) {
            auto made = OdRxObjectImpl<OdDbCircle>::createObject();
            made->setCenter(OdGePoint3d(x, 0, 0));
            made->setRadius(2);
            made->setLayer(OdString(layer));
            return space->appendEntity(made.get());
        };
        wanted = circle(0, "X");
        circle(10, "0");
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 10, 0));
        line->setEndPoint(OdGePoint3d(5, 10, 0));
        line->setLayer(OdString("X"));
        space->appendEntity(line.get());
    }
    CComPtr<IAcadSelectionSets> sets;
    REQUIRE(active->get_SelectionSets(&sets) == S_OK);
    CComPtr<IAcadSelectionSet> set;
    REQUIRE(sets->Add(CComBSTR("FILTERED"), &set) == S_OK);
    // The arrays belong together by index. Group 0 is the entity type and group 8 the layer in
    // DXF, so the filter reads: type CIRCLE and layer X.
    const CComVariant types = filterArray(VT_I2, {CComVariant(short(0)), CComVariant(short(8))});
    const CComVariant data =
        filterArray(VT_VARIANT, {CComVariant("CIRCLE"), CComVariant("X")});
    // Reads the set through its public members and turns each numeric id back into the kit's id,
    // so the result can be compared with what the append returned. The order is that of the set.
    const auto picked = [&] {
        std::vector<OdDbObjectId> ids;
        LONG count = 0;
        REQUIRE(set->get_Count(&count) == S_OK);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IAcadEntity> entity;
            REQUIRE(set->Item(CComVariant(i), &entity) == S_OK);
            LONG_PTR key = 0;
            REQUIRE(entity->get_ObjectID(&key) == S_OK);
            ids.push_back(OdOxObjectIdFromKey(key));
        }
        return ids;
    };
    // Everything in the drawing, then a window around all three.
    REQUIRE(set->Select(5, omittedArgument(), omittedArgument(), types, data) == S_OK);
    CHECK(picked() == std::vector<OdDbObjectId>{wanted});
    REQUIRE(set->Clear() == S_OK);
    CComVariant corner1, corner2;
    // The window from -5,-5 to 15,15 holds all three entities: the circles reach from -2 to 12 in
    // x, and the line lies at y = 10. What keeps two of them out is again the filter. The set was
    // emptied before, so the first selection cannot answer for this one.
    REQUIRE(Point3dToVariant(OdGePoint3d(-5, -5, 0), corner1) == S_OK);
    REQUIRE(Point3dToVariant(OdGePoint3d(15, 15, 0), corner2) == S_OK);
    REQUIRE(set->Select(0, corner1, corner2, types, data) == S_OK);
    CHECK(picked() == std::vector<OdDbObjectId>{wanted});
    // Without a filter all three.
    REQUIRE(set->Clear() == S_OK);
    REQUIRE(set->Select(5, omittedArgument(), omittedArgument(), omittedArgument(), omittedArgument()) == S_OK);
    CHECK(picked().size() == 3);
    REQUIRE(set->Delete() == S_OK);
    dynamic_cast<CKrDatabase*>(database.get())->setDBMOD(0);
}

// How many pixels of the picture are not white.
int inkedPixels(const QImage& picture)
{
    // The top byte of a pixel is no colour, so it is masked away before the comparison with white.
    // A blank page gives 0.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            count += (rgb.pixel(x, y) & 0xffffffu) != 0xffffffu;
    return count;
}

// Whether the picture's ink spans nine tenths of its width or height: a
// drawing shown at its extents.
bool fillsPicture(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // Starts empty and grows to enclose each pixel that is not white. One direction is enough,
    // because a drawing keeps its proportions and usually touches just two sides: in a picture
    // 1000 pixels wide, ink spanning 900 counts. A blank picture gives false.
    QRect span;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xffffffu) != 0xffffffu)
                span |= QRect(x, y, 1, 1);
    return span.width() >= rgb.width() * 9 / 10 || span.height() >= rgb.height() * 9 / 10;
}

// A drawing's model space gets a diagonal line away from the origin.
void addDiagonal(CKrDocument* document)
{
    // Far from the origin, so that a picture filled by the line shows that the output was fitted
    // to the drawing's extents and not to some default view. The modified flag is left to the
    // caller.
    const OdDbDatabasePtr database = document->GetDatabase();
    OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(OdGePoint3d(1000, 600, 0));
    line->setEndPoint(OdGePoint3d(2000, 1200, 0));
    OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
}

// The first drawing stays blank and the second gets the line, so the ink in a picture tells which
// drawing was exported.
TEST_CASE("fresh program: Export writes the current layout as a raster image, a PDF page or an SVG document, "
          "leaving the drawing's modified flag" *
          KrProgramOnly("it draws layouts of drawings of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.first);
    REQUIRE(drawings.second);
    addDiagonal(drawings.second);
    auto* database = dynamic_cast<CKrDatabase*>(drawings.second->GetDatabase().get());
    REQUIRE(database);
    // Cleared after the line was added, so that the check of the saved flag at the end speaks
    // about the exports alone.
    database->setDBMOD(0);
    CComQIPtr<IAcadDocument> active = ProgramDrawings::objectOf(drawings.second);
    CComQIPtr<IAcadDocument> blank = ProgramDrawings::objectOf(drawings.first);
    REQUIRE(active);
    REQUIRE(blank);
    CComPtr<IAcadSelectionSets> sets;
    REQUIRE(active->get_SelectionSets(&sets) == S_OK);
    CComPtr<IAcadSelectionSet> set;
    // The method requires a selection set, so an empty one is passed. The pictures still show the
    // line, which means that the layout is exported whole and not just what is in the set.
    REQUIRE(sets->Add(CComBSTR("EXPORTED"), &set) == S_OK);
    QTemporaryDir folder;
    const auto path = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };

    // Raster images at the drawing view's pixel size; the extension is
    // added when the name lacks it.
    QWidget* view = drawings.second->FindViewWidget();
    REQUIRE(view);
    // The view's size is in logical units; on a screen with a factor of 2, a view of 800 by 600
    // has to give an image of 1600 by 1200.
    const QSize pixels = view->size() * view->devicePixelRatioF();
    for (const char* kind : {"png", "bmp", "jpg"}) {
        CAPTURE(kind);
        // The same bare name for each kind. The added extension keeps the three files apart.
        REQUIRE(active->Export(CComBSTR(path("picture")), CComBSTR(QLatin1String(kind)), set) == S_OK);
        const QImage picture(path("picture.") + QLatin1String(kind));
        REQUIRE_FALSE(picture.isNull());
        CHECK(picture.size() == pixels);
        CHECK(inkedPixels(picture) > 100);
        CHECK(fillsPicture(picture));
    }
    // A name holding the extension is kept.
    REQUIRE(active->Export(CComBSTR(path("named.png.old")), CComBSTR("png"), set) == S_OK);
    CHECK_FALSE(QImage(path("named.png.old")).isNull());

    // The drawing of the object the call came through: the blank one.
    REQUIRE(blank->Export(CComBSTR(path("blank.png")), CComBSTR("png"), set) == S_OK);
    // The second drawing is the active one during this call, so a white picture proves that the
    // drawing was chosen by the object and not by activity. The set passed along even belongs to
    // the other drawing.
    const QImage empty(path("blank.png"));
    REQUIRE_FALSE(empty.isNull());
    CHECK(inkedPixels(empty) == 0);

    REQUIRE(active->Export(CComBSTR(path("page.pdf")), CComBSTR("pdf"), set) == S_OK);
    QFile pdf(path("page.pdf"));
    REQUIRE(pdf.open(QIODevice::ReadOnly));
    CHECK(pdf.read(5) == QByteArray("%PDF-"));
    REQUIRE(active->Export(CComBSTR(path("vector.svg")), CComBSTR("svg"), set) == S_OK);
    QFile svg(path("vector.svg"));
    REQUIRE(svg.open(QIODevice::ReadOnly));
    const QByteArray document = svg.readAll();
    CHECK(document.contains("<svg"));
    CHECK(document.contains("<image"));

    // Refused: an extension the program does not write, an empty name; a
    // file that cannot be made fails with its reason.
    CHECK(active->Export(CComBSTR(QStringLiteral("/proc/velmc-export")), CComBSTR("png"), set) == E_FAIL);
    // The name in the message carries the extension that was added. Just its beginning is
    // compared, since the reason that follows comes from the system.
    CHECK(KrComPeekErrorDescription().startsWith(QStringLiteral("/proc/velmc-export.png cannot be written: ")));
    CHECK(active->Export(CComBSTR(path("x")), CComBSTR("wmf"), set) == E_INVALIDARG);
    CHECK(active->Export(CComBSTR(QString()), CComBSTR("png"), set) == E_INVALIDARG);
    CHECK_FALSE(QFileInfo::exists(path("x.wmf")));
    // Rendering, including the failed attempts, must not count as a change to the drawing.
    CHECK(savedFlag(active) == VARIANT_TRUE);
    REQUIRE(set->Delete() == S_OK);
    database->setDBMOD(0);
}

// The preview window of the case: keeps the page it was shown.
struct PreviewCatcher : CKrPreviewDialog
{
    // Counts the calls, so a case can tell that no preview was shown from one that showed an empty
    // page.
    int shown = 0;
    QImage page;
    OdArray<OdDbObjectId> layouts;
    int Show(CKrPlPreviewEngine* engine, const CKrPreviewParameters& parameters) override
    {
        ++shown;
        // The picture and the layouts are copied while the engine exists, because the case looks
        // at them after the preview has ended.
        page = engine->GetPreviewPlotter()->GetImage();
        layouts = parameters.layouts;
        return 2;
    }
};

// Replaces the preview window with one that returns at once, so the case needs no user. The plot
// object of the first drawing is used while the second is active, which makes the change of the
// active drawing visible.
TEST_CASE("fresh program: DisplayPlotPreview makes the drawing active and shows its current layout's page" *
          KrProgramOnly("it previews layouts of drawings of the running program"))
{
    ProgramDrawings drawings;
    REQUIRE(drawings.first);
    REQUIRE(drawings.second);
    addDiagonal(drawings.second);
    PreviewCatcher catcher;
    // The program's own dialog is remembered and put back at the end, as the catcher is a local
    // object.
    CKrPreviewDialog* const previous = CKrPlPreviewEngine::SetPreviewDialog(&catcher);
    CComPtr<IAcadPlot> blankPlot, drawnPlot;
    REQUIRE(ProgramDrawings::objectOf(drawings.first)->get_Plot(&blankPlot) == S_OK);
    REQUIRE(ProgramDrawings::objectOf(drawings.second)->get_Plot(&drawnPlot) == S_OK);

    // During batch progress nothing happens, not even the activation.
    REQUIRE(blankPlot->put_BatchPlotProgress(VARIANT_TRUE) == S_OK);
    // The check for batch progress has to come before the activation, so a refused preview leaves
    // the user's drawing in front.
    CHECK(blankPlot->DisplayPlotPreview(0) == E_FAIL);
    CHECK(drawings.manager.GetActiveDocument() == drawings.second);
    CHECK(catcher.shown == 0);
    REQUIRE(blankPlot->put_BatchPlotProgress(VARIANT_FALSE) == S_OK);

    REQUIRE(blankPlot->DisplayPlotPreview(0) == S_OK);
    CHECK(drawings.manager.GetActiveDocument() == drawings.first);
    CHECK(catcher.shown == 1);
    REQUIRE(catcher.layouts.size() == 1);
    // The layout must be that of the drawing the plot object belongs to, and the blank page that
    // follows confirms it: the other drawing's page would show the diagonal.
    CHECK(catcher.layouts[0] == drawings.first->GetDatabase()->currentLayoutId());
    REQUIRE_FALSE(catcher.page.isNull());
    CHECK(inkedPixels(catcher.page) == 0);

    // The engine of the last preview is gone: the next one runs.
    REQUIRE(drawnPlot->DisplayPlotPreview(0) == S_OK);
    CHECK(drawings.manager.GetActiveDocument() == drawings.second);
    CHECK(catcher.shown == 2);
    // The counterpart to the blank page: this drawing has ink, and it fills the page as a plot to
    // the extents does.
    CHECK(inkedPixels(catcher.page) > 100);
    CHECK(fillsPicture(catcher.page));
    CKrPlPreviewEngine::SetPreviewDialog(previous);
    dynamic_cast<CKrDatabase*>(drawings.second->GetDatabase().get())->setDBMOD(0);
}
} // namespace automation_documents_tests
