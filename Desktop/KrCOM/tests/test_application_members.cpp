#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadDocuments.h"
#include "KrAcadState.h"
#include "KrApplicationStub.h"
#include "KrApplications.h"
#include "KrAutomationWindows.h"
#include "KrComAtl.h"
#include "KrComEvents.h"
#include "KrComGuid.h"
#include "KrComRegistrar.h"
#include "KrComRuntime.h"
#include "KrComVariant.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrInputPointManagerStub.h"
#include "KrRectTracker.h"
#include "KrKitExtensions.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrUserIOStub.h"
#include "KrWinRegistry.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "OdGsDevices.h"
#include "OdGsView.h"
#include "OdEdCommandStack.h"
#include "OdEdUserIO.h"
#include "OdEditor.h"
#include "OdRxDynamicLinker.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QWidget>
#include <algorithm>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

namespace acad_application_members_tests {

// The drawing's trackers: each one added is kept while it is there.
class AmPoints : public CKrInputPointManagerStub
{
public:
    std::vector<CKrTracker*> trackers;
    void AddTracker(CKrTracker* tracker, bool) override { trackers.push_back(tracker); }
    void RemoveTracker(CKrTracker* tracker) override
    {
        trackers.erase(std::remove(trackers.begin(), trackers.end(), tracker), trackers.end());
    }
};

// The scale texts the drawing's input service was asked to convert; its
// point requests answer from a queue (a null buffer when it is empty),
// keeping each prompt and what the drawing's trackers were meanwhile.
class AmUserIO : public CKrUserIOStub
{
public:
    QStringList scales;
    std::vector<OdResBufPtr> answers;
    QStringList prompts;
    AmPoints* points = nullptr;
    std::vector<QStringList> trackersSeen; // their names
    int ParseScaleFactor(double* result, const CKrString& text, OdGsView*) override
    {
        scales << QString(text);
        *result = 0.5;
        return 5100;
    }
    OdResBufPtr GetPoint(const CKrString& prompt) override
    {
        prompts << QString(prompt);
        QStringList names;
        if (points)
            for (const CKrTracker* tracker : points->trackers)
                names << QString::fromLatin1(tracker->GetName());
        trackersSeen.push_back(names);
        if (answers.empty())
            return OdResBufPtr();
        OdResBufPtr answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// A drawing with a view onto its model space (a line from (0,0) to (100,50)).
class AmDrawing : public CKrDocumentStub
{
public:
    OdDbDatabasePtr db;
    OdSmartPtr<OdGsBitmapDevice> device;
    OdGsViewPtr view;
    AmUserIO io;
    AmPoints points;
    bool commandActive = false;
    AmDrawing() { io.points = &points; }
    CKrInputPointManager* GetInputPointManager() const override { return const_cast<AmPoints*>(&points); }
    OdDbDatabasePtr GetDatabase() const override { return db; }
    OdGsView* GetActiveView() const override { return view.get(); }
    CKrUserIO* GetUserIO() const override { return const_cast<AmUserIO*>(&io); }
    bool IsCommandActive() const override { return commandActive; }
};

// An add-in entry of the case.
class AmAddIn : public CKrAppInfo
{
public:
    explicit AmAddIn(const QString& path, int type) : m_path(path), m_type(type) {}
    const CKrString& GetModulePath() const override { return m_path; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetName() const override { return m_name; }
    void SetLoadControls(int) override {}
    int GetLoadControls() const override { return 0; }
    void SetDescription(const CKrString&) override {}
    const CKrString& GetDescription() const override { return m_name; }
    void SetManaged(bool) override {}
    bool IsManaged() const override { return false; }
    void SetGroups(const QStringList&) override {}
    const QStringList& GetGroups() const override { return m_list; }
    void SetCommandValues(const QStringList&) override {}
    const QStringList& GetCommandValues() const override { return m_list; }
    void SetCommandNames(const QStringList&) override {}
    const QStringList& GetCommandNames() const override { return m_list; }
    bool IsLoaded() const override { return loaded; }
    int GetAppType() const override { return m_type; }
    bool loaded = false;

private:
    CKrString m_path;
    CKrString m_name;
    int m_type;
    QStringList m_list;
};

class AmAddIns : public CKrApplications
{
public:
    std::vector<std::unique_ptr<AmAddIn>> entries;
    bool refuse = false;
    CKrAppInfo* CreateAppInfo(const CKrString& path) override
    {
        entries.push_back(std::make_unique<AmAddIn>(QString(path), 1));
        return entries.back().get();
    }
    int GetAppInfoCount() const override { return int(entries.size()); }
    CKrAppInfo* GetAppInfo(int index) const override { return entries[std::size_t(index)].get(); }
    void SetLoadGate(LoadGate) override {}
    bool HasLoadGate() const override { return true; }
    bool CanLoad(const CKrString&) const override { return !refuse; }
    bool LoadApp(CKrAppInfo& app) override
    {
        if (refuse)
            return false;
        static_cast<AmAddIn&>(app).loaded = true;
        return true;
    }
    void LoadStartupApps() override {}
    void UnloadAll() override {}
    int GetLoadedCount() const override { return 0; }
    // Loads the file of the support folder named (its entry made), unless
    // refusing, which has its reason.
    CKrAppInfo* LoadApplication(CKrDocument*, const CKrString& name) override
    {
        const QString path = supportFolder + QLatin1Char('/') + QString(name);
        lastError = QFileInfo::exists(path) ? (refuse ? QStringLiteral("its folder is not trusted") : QString())
                                            : QStringLiteral("there is no such file");
        if (!lastError.isEmpty())
            return nullptr;
        CKrAppInfo* app = CreateAppInfo(CKrString(path));
        static_cast<AmAddIn*>(app)->loaded = true;
        return app;
    }
    CKrString GetLastLoadError() const override { return CKrString(lastError); }
    // The entry of that path or file name.
    CKrAppInfo* FindApplication(const CKrString& name) const override
    {
        for (const auto& entry : entries)
            if (QString(entry->GetModulePath()) == QString(name) ||
                QFileInfo(QString(entry->GetModulePath())).fileName() == QString(name))
                return entry.get();
        return nullptr;
    }
    QString supportFolder;
    QString lastError;
    // Unloads the entry of that module path, unless refusing; the names
    // asked for are kept.
    bool UnloadApplication(CKrDocument*, const CKrString& name) override
    {
        unloadAsked << QString(name);
        for (auto& entry : entries)
            if (QString(entry->GetModulePath()) == QString(name) && entry->loaded && !refuse) {
                entry->loaded = false;
                return true;
            }
        return false;
    }
    QStringList unloadAsked;
};

class AmServices : public CKrSystemServicesStub
{
public:
    CKrDocumentManagerStub documents;
    AmAddIns addIns;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrApplications& GetApplications() override { return addIns; }
};

// A root extension that keeps the call records.
class AmRecordingRoot : public CKrRootExtension
{
public:
    QStringList records;
    void WriteAPILog(const char* apiName, const char* logFileName, const OdString*) override
    {
        if (QLatin1String(logFileName) == QLatin1String("VELM_COM_API.log"))
            records << QString::fromLatin1(apiName);
    }
};

// The program replaced by the case's: services, an application with an
// offscreen main window, and the process-wide automation application.
struct AmWorld
{
    QTemporaryDir folder;
    AmServices services;
    CKrApplicationStub app;
    QMainWindow window;
    OdStaticRxObject<OdDbHostAppServices2> kit;
    AmRecordingRoot root;
    CKrRootExtension* previousRoot = GetKrRootExtension();
    CKrApplication* previousApp = GetKrApplication();
    CKrSystemServices* previousServices = GetKrSystemServices();
    CComPtr<CComObject<CKrAcadApplication>> application;

    AmWorld()
    {
        KrWin::SetRegistryFiles(folder.filePath("machine.ini"), folder.filePath("user.ini"));
        services.addIns.supportFolder = folder.path();
        app.window = &window;
        SetKrApplication(&app);
        SetKrSystemServices(&services);
        SetKrRootExtension(&root);
        CComObject<CKrAcadApplication>* made = nullptr;
        REQUIRE(CreateApplicationObject(&made) == S_OK);
        application = made;
    }
    ~AmWorld()
    {
        application.Release();
        CKrAcadDocuments::ReleaseWrappers();
        services.documents.document.reset();
        SetKrRootExtension(previousRoot);
        SetKrSystemServices(previousServices);
        SetKrApplication(previousApp);
        KrWin::SetRegistryFiles(QString(), QString());
    }
    AmDrawing* open()
    {
        auto drawing = std::make_shared<AmDrawing>();
        drawing->db = kit.createDatabase(true);
        OdDbObjectPtr model = drawing->db->getModelSpaceId().openObject(OdDb::kForWrite);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(100, 50, 0));
        OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
        drawing->device = OdGsBitmapDevice::createObject();
        drawing->device->onSize(OdGsDCRect(0, 400, 0, 200));
        drawing->view = drawing->device->createView();
        drawing->device->addView(drawing->view.get());
        drawing->view->add(dynamic_cast<OdGiDrawable*>(model.get()), nullptr);
        REQUIRE(drawing->view->zoomWindow({-10, -10}, {10, 10}));
        services.documents.document = drawing;
        return drawing.get();
    }
};

const char* const kAmRunnerOnly = "it replaces the running program's services, application and main window";

CComVariant amPoint(double x, double y)
{
    CComVariant array;
    SAFEARRAY* made = SafeArrayCreateVector(VT_R8, 0, 3);
    const double xyz[3] = {x, y, 0};
    for (LONG i = 0; i < 3; ++i)
        SafeArrayPutElement(made, &i, &xyz[i]);
    array.vt = VT_ARRAY | VT_R8;
    array.parray = made;
    return array;
}

QStringList amTexts(const VARIANT& list)
{
    QStringList texts;
    REQUIRE(list.vt == (VT_ARRAY | VT_BSTR));
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(list.parray, 1, &lower);
    SafeArrayGetUBound(list.parray, 1, &upper);
    CHECK(lower == 0);
    for (LONG i = lower; i <= upper; ++i) {
        BSTR text = nullptr;
        SafeArrayGetElement(list.parray, &i, &text);
        texts << KrQStringFromBstr(text);
        SysFreeString(text);
    }
    return texts;
}

TEST_CASE_FIXTURE(AmWorld, "the application's window members work on the main window" * KrRunnerOnly(kAmRunnerOnly))
{
    window.setGeometry(120, 80, 640, 480);
    window.show();
    VARIANT_BOOL visible = VARIANT_FALSE;
    LONG state = 0;

    // Only VARIANT_TRUE shows the window; a hidden one reads minimised.
    REQUIRE(application->put_Visible(1) == S_OK);
    CHECK(window.isHidden());
    REQUIRE(application->get_Visible(&visible) == S_OK);
    CHECK(visible == VARIANT_FALSE);
    REQUIRE(application->get_WindowState(&state) == S_OK);
    CHECK(state == 2);
    REQUIRE(application->put_Visible(VARIANT_TRUE) == S_OK);
    CHECK(window.isVisible());

    LONG left = 0, top = 0, width = 0, height = 0;
    REQUIRE(application->get_WindowLeft(&left) == S_OK);
    REQUIRE(application->get_WindowTop(&top) == S_OK);
    REQUIRE(application->get_Height(&height) == S_OK);
    CHECK(left == window.frameGeometry().left());
    CHECK(top == window.frameGeometry().top());
    REQUIRE(application->put_Width(800) == S_OK);
    REQUIRE(application->get_Width(&width) == S_OK);
    CHECK(width == 800);
    CHECK(window.frameGeometry().left() == left);
    CHECK(window.frameGeometry().top() == top);
    CHECK(window.frameGeometry().height() == height);
    REQUIRE(application->put_WindowTop(20) == S_OK);
    CHECK(window.frameGeometry().top() == 20);
    CHECK(window.frameGeometry().width() == 800);

    const LONG states[] = {3, 1, 2, 1};
    for (const LONG wanted : states) {
        CAPTURE(wanted);
        REQUIRE(application->put_WindowState(wanted) == S_OK);
        REQUIRE(application->get_WindowState(&state) == S_OK);
        CHECK(state == wanted);
    }
    CHECK(application->put_WindowState(4) == E_INVALIDARG);

    window.setWindowTitle(QString(1500, QLatin1Char('a')));
    CComBSTR caption;
    REQUIRE(application->get_Caption(&caption) == S_OK);
    CHECK(caption.Length() == 1022u);
    // The title as shown: the modified mark "[*]" resolved, for the main
    // window and for a window never shown (no window-system title yet).
    QWidget never;
    const struct Row
    {
        const char* title;
        bool modified;
        const char* shown;
    } titles[] = {
        {"Velm CAD - [a.dxf][*]", false, "Velm CAD - [a.dxf]"},
        {"Velm CAD - [a.dxf][*]", true, "Velm CAD - [a.dxf]*"},
        {"odd [*][*] and [*][*][*]", false, "odd [*] and [*]"},
    };
    for (const Row& row : titles) {
        CAPTURE(row.title);
        CAPTURE(row.modified);
        window.setWindowTitle(QString::fromUtf8(row.title));
        window.setWindowModified(row.modified);
        CComBSTR text;
        REQUIRE(application->get_Caption(&text) == S_OK);
        CHECK(KrQStringFromBstr(text) == QString::fromUtf8(row.shown));
        never.setWindowTitle(QString::fromUtf8(row.title));
        never.setWindowModified(row.modified);
        CHECK(KrWindowText(&never) == QString::fromUtf8(row.shown));
    }
    window.setWindowModified(false);
    LONG handle = 0;
    REQUIRE(application->get_HWND(&handle) == S_OK);
    CHECK(quint32(handle) == quint32(window.winId()));
    window.hide();
}

TEST_CASE_FIXTURE(AmWorld, "zooming the active drawing's view, and every zoom with no drawing open" *
                               KrRunnerOnly(kAmRunnerOnly))
{
    CComPtr<IAcadDocument> none;
    REQUIRE(application->get_ActiveDocument(&none) == S_OK);
    CHECK_FALSE(none);
    CHECK(application->ZoomExtents() == S_FALSE);
    CHECK(application->ZoomAll() == S_FALSE);
    CHECK(application->ZoomCenter(amPoint(0, 0), 10) == S_FALSE);
    CHECK(application->ZoomScaled(0.5, 1) == S_FALSE);
    CHECK(application->ZoomWindow(amPoint(0, 0), amPoint(1, 1)) == S_FALSE);
    CHECK(application->ZoomPrevious() == S_FALSE);
    CHECK(application->ZoomPickWindow() == S_FALSE);
    CHECK(application->SetShadeMode(3) == S_FALSE);

    AmDrawing* drawing = open();
    OdGsView* view = drawing->view.get();
    const double startHeight = view->fieldHeight();
    const OdGePoint3d startTarget = view->target();

    // Corners the other way round: nothing changes.
    CHECK(application->ZoomWindow(amPoint(50, 50), amPoint(0, 0)) == S_OK);
    CHECK(view->fieldHeight() == doctest::Approx(startHeight));
    CHECK(application->ZoomWindow(amPoint(0, 0), amPoint(100, 50)) == S_OK);
    CHECK(view->fieldHeight() > startHeight * 2);
    CHECK(view->target().x == doctest::Approx(50));
    // ZoomPrevious shows the earlier view again, as ZOOM Previous would.
    CHECK(application->ZoomPrevious() == S_OK);
    CHECK(view->fieldHeight() == doctest::Approx(startHeight));
    CHECK(view->target().x == doctest::Approx(startTarget.x));

    CHECK(application->ZoomScaled(0.5, 1) == S_OK);
    CHECK(drawing->io.scales == QStringList({"0.5X"}));
    CHECK(view->fieldHeight() == doctest::Approx(startHeight * 2));
    CHECK(application->ZoomScaled(2, 2) == S_OK);
    CHECK(drawing->io.scales.last() == "2XP");
    CHECK(application->ZoomScaled(0.5, 3) == E_INVALIDARG);

    // The picked window: two point requests, the rectangle anchored at the
    // first corner while the second is asked for; corners in any order.
    const double before = view->fieldHeight();
    drawing->io.answers = {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(60, 40, 0)),
                           OdResBuf::newRb(kRt3dPoint, OdGePoint3d(20, 20, 0))};
    CHECK(application->ZoomPickWindow() == S_OK);
    CHECK(drawing->io.prompts == QStringList({"Specify first corner: ", "Specify opposite corner: "}));
    REQUIRE(drawing->io.trackersSeen.size() == 2u);
    CHECK(drawing->io.trackersSeen[0].isEmpty());
    CHECK(drawing->io.trackersSeen[1] == QStringList({"CKrRectTracker"}));
    CHECK(drawing->points.trackers.empty());
    CHECK(view->target().x == doctest::Approx(40));
    CHECK(view->target().y == doctest::Approx(30));
    CHECK(view->fieldHeight() == doctest::Approx(20 * 1.02).epsilon(0.05));
    CHECK(view->fieldHeight() != doctest::Approx(before));
    // A cancel at either corner changes nothing; a failed request fails.
    const double picked = view->fieldHeight();
    for (const auto& answers : std::vector<std::vector<OdResBufPtr>>{
             {OdResBuf::newRb(-5002)}, {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(0, 0, 0)), OdResBuf::newRb(-5002)}}) {
        drawing->io.answers = answers;
        CHECK(application->ZoomPickWindow() == S_OK);
        CHECK(view->fieldHeight() == doctest::Approx(picked));
    }
    drawing->io.answers = {OdResBuf::newRb(-5001)};
    CHECK(application->ZoomPickWindow() == E_FAIL);
    CHECK(view->fieldHeight() == doctest::Approx(picked));
    CHECK(drawing->points.trackers.empty());

    root.records.clear();
    CHECK(application->ZoomExtents() == S_OK);
    CHECK(view->target().x == doctest::Approx(50));
    CHECK(application->SetShadeMode(3) == S_OK);
    CHECK(view->mode() == OdGsView::kFlatShaded);
    CHECK(root.records == QStringList({"ZoomExtents", "_getView", "get_ActiveDocument", "SetShadeMode", "_getView",
                                       "get_ActiveDocument"}));
}

// The ProgID's class id in the registry of classes.
void amRegisterProgId(const QString& progId, const CLSID& clsid)
{
    REQUIRE(KrCom::ClassesKey(true, progId + QStringLiteral("\\CLSID")).setValue(QString(), KrGuidToString(clsid)));
}

TEST_CASE_FIXTURE(AmWorld, "interface objects come from the program's class registry, looked up by versioned names" *
                               KrRunnerOnly(kAmRunnerOnly))
{
    const CLSID versioned = KrGuidFromLiteral("{6C1D1E20-0000-4000-8000-000000000001}");
    const CLSID unversioned = KrGuidFromLiteral("{6C1D1E20-0000-4000-8000-000000000002}");
    const CLSID foreign = KrGuidFromLiteral("{6C1D1E20-0000-4000-8000-000000000003}");
    amRegisterProgId("ZOLT_AC_X.AcadLayerStateManager.24.7", versioned);
    amRegisterProgId("ZOLT_AC_X.AcadLayerStateManager", unversioned);
    amRegisterProgId("ZOLT_AC_X.AcadApplication.24.7", CLSID_AcadApplication);
    amRegisterProgId("Other.Thing", foreign);

    struct Row
    {
        const char* progId;
        HRESULT expected;
        CLSID clsid;
    };
    const Row rows[] = {
        {"ZOLT_AC_X.AcadLayerStateManager", S_OK, versioned},
        {"ZOLT_AC_X.AcadLayerStateManager.16", S_OK, versioned},
        {"ZOLT_DB_X.AcadApplication", S_OK, CLSID_AcadApplication},
        {"Other.Thing", S_OK, foreign},
        {"Other.Thing.24.7", CO_E_CLASSSTRING, {}},
        {"ZOLT_DB_X.Nothing", CO_E_CLASSSTRING, {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.progId);
        CLSID found{};
        CHECK(KrInterfaceObjectClass(QString::fromLatin1(row.progId), found) == row.expected);
        if (row.expected == S_OK)
            CHECK(found == row.clsid);
    }

    // A class registered in the program is made (in the frame); another
    // library's class is not in the program's registry: nothing is loaded.
    CComPtr<IClassFactory> factory;
    REQUIRE(CKrAcadApplication::GetClassFactory(&factory) == S_OK);
    DWORD cookie = 0;
    REQUIRE(CoRegisterClassObject(CLSID_AcadApplication, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) ==
            S_OK);
    root.records.clear();
    CComPtr<IDispatch> made;
    CHECK(application->GetInterfaceObject(CComBSTR(QStringLiteral("ZOLT_DB_X.AcadApplication")), &made) == S_OK);
    CComQIPtr<IAcadApplication> madeApplication(made);
    CHECK(madeApplication);
    CComPtr<IDispatch> notMade;
    CHECK(application->GetInterfaceObject(CComBSTR(QStringLiteral("Other.Thing")), &notMade) == REGDB_E_CLASSNOTREG);
    CHECK_FALSE(notMade);
    // Each call writes its record (the made application its own after it).
    REQUIRE_FALSE(root.records.isEmpty());
    CHECK(root.records.first() == "GetInterfaceObject");
    CHECK(root.records.count("GetInterfaceObject") == 2);
    CHECK(application->GetInterfaceObject(CComBSTR(QStringLiteral("Other.Thing")), nullptr) == E_POINTER);
    CHECK(CoRevokeClassObject(cookie) == S_OK);
}

// A module of the case's own.
class AmModule : public OdRxModule
{
};

TEST_CASE_FIXTURE(AmWorld, "add-ins and modules are listed, loaded by name, and the state object answers for the "
                           "active drawing" *
                               KrRunnerOnly(kAmRunnerOnly))
{
    services.addIns.entries.push_back(std::make_unique<AmAddIn>("/opt/addins/Tools.krx", 1));
    services.addIns.entries.push_back(std::make_unique<AmAddIn>("/opt/addins/helpers.lsp", 2));
    services.addIns.entries.push_back(std::make_unique<AmAddIn>("/opt/addins/more.krx", 1));
    CComVariant list;
    REQUIRE(application->ListArx(&list) == S_OK);
    CHECK(amTexts(list) == QStringList({"TOOLS.KRX", "MORE.KRX"}));

    // A load the add-in manager refuses fails with its reason.
    CHECK(application->LoadArx(CComBSTR(QStringLiteral("missing.krx"))) == E_FAIL);
    CHECK(KrComPeekErrorDescription() == QStringLiteral("Cannot load missing.krx: there is no such file."));
    QFile file(folder.filePath("extra.krx"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    services.addIns.refuse = true;
    CHECK(application->LoadArx(CComBSTR(QStringLiteral("extra.krx"))) == E_FAIL);
    CHECK(KrComPeekErrorDescription() == QStringLiteral("Cannot load extra.krx: its folder is not trusted."));
    services.addIns.refuse = false;
    CHECK(application->LoadArx(CComBSTR(QStringLiteral("extra.krx"))) == S_OK);
    REQUIRE(services.addIns.entries.size() == 4u);
    CHECK(services.addIns.entries.back()->IsLoaded());
    CHECK(application->ListArx(nullptr) == E_INVALIDARG);

    // Unloading goes to the add-in manager by the entry's file; a refusal,
    // an add-in not loaded and an unknown name are failures.
    services.addIns.refuse = true;
    CHECK(application->UnloadArx(CComBSTR(QStringLiteral("extra.krx"))) == E_FAIL);
    CHECK(services.addIns.entries.back()->IsLoaded());
    services.addIns.refuse = false;
    CHECK(application->UnloadArx(CComBSTR(QStringLiteral("extra.krx"))) == S_OK);
    CHECK_FALSE(services.addIns.entries.back()->IsLoaded());
    CHECK(services.addIns.unloadAsked == QStringList({folder.filePath("extra.krx"), folder.filePath("extra.krx")}));
    CHECK(application->UnloadArx(CComBSTR(QStringLiteral("extra.krx"))) == E_FAIL);
    CHECK(application->UnloadArx(CComBSTR(QStringLiteral("missing.krx"))) == E_FAIL);
    CHECK(services.addIns.unloadAsked.size() == 2);

    // Only modules named ".tx" (any letter case) are listed by ListDrx.
    const char* const modules[] = {"AmFirst.tx", "AmSecond.TX", "AmThird.krx"};
    for (const char* name : modules)
        odrxRegisterModuleFactory(OdString(name), [] { return OdRxModulePtr(OdRxObjectImpl<AmModule>::createObject()); });
    for (const char* name : modules)
        REQUIRE(odrxDynamicLinker()->loadModule(OdString(name)));
    CComVariant modulesList;
    REQUIRE(application->ListDrx(&modulesList) == S_OK);
    const QStringList listed = amTexts(modulesList);
    CHECK(listed.contains("AmFirst.tx"));
    CHECK(listed.contains("AmSecond.TX"));
    CHECK_FALSE(listed.contains("AmThird.krx"));
    for (const QString& name : listed)
        CHECK(name.endsWith(".tx", Qt::CaseInsensitive));
    for (const char* name : modules) {
        odrxDynamicLinker()->unloadModule(OdString(name));
        odrxUnregisterModuleFactory(OdString(name));
    }

    // Two state objects; quiescent only with a drawing without a command.
    CComPtr<IAcadState> first, second;
    REQUIRE(application->GetAcadState(&first) == S_OK);
    REQUIRE(application->GetAcadState(&second) == S_OK);
    CHECK(first.p != second.p);
    VARIANT_BOOL quiescent = VARIANT_TRUE;
    REQUIRE(first->get_IsQuiescent(&quiescent) == S_OK);
    CHECK(quiescent == VARIANT_FALSE);
    AmDrawing* drawing = open();
    drawing->commandActive = true;
    REQUIRE(first->get_IsQuiescent(&quiescent) == S_OK);
    CHECK(quiescent == VARIANT_FALSE);
    drawing->commandActive = false;
    REQUIRE(first->get_IsQuiescent(&quiescent) == S_OK);
    CHECK(quiescent == VARIANT_TRUE);
    CHECK(first->get_IsQuiescent(nullptr) == E_INVALIDARG);
    CComPtr<IDispatch> parent;
    REQUIRE(first->get_Application(&parent) == S_OK);
    CHECK(parent.p != nullptr);
}

const IID& amEventsIid()
{
    return DIID__DAcadApplicationEvents;
}

// A client's sink on the application: records the events, and cancels a
// quit when asked to.
class AmSink : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch
{
public:
    BEGIN_COM_MAP(AmSink)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY_IID(amEventsIid, IDispatch)
    END_COM_MAP()
    std::vector<DISPID> events;
    std::vector<std::vector<CComVariant>> arguments;
    bool cancelQuit = false;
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
        if (dispid == KrAcadApplicationEvent::kBeginQuit && cancelQuit)
            *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        return S_OK;
    }
};

// A command of the case with the flags given.
class AmCommand : public OdEdCommand
{
public:
    OdInt32 commandFlags = 0;
    const OdString groupName() const override { return OdString("AM"); }
    const OdString globalName() const override { return OdString("AMCOMMAND"); }
    OdInt32 flags() const override { return commandFlags; }
    void execute(OdEdCommandContext*) override {}
};

TEST_CASE_FIXTURE(AmWorld, "application events reach an advised sink; a sink's Cancel vetoes the quit" *
                               KrRunnerOnly(kAmRunnerOnly))
{
    CComPtr<CComObject<AmSink>> sink;
    REQUIRE(KrComNewObject(sink) == S_OK);
    CComPtr<IConnectionPoint> point;
    REQUIRE(application->FindConnectionPoint(DIID__DAcadApplicationEvents, &point) == S_OK);
    DWORD cookie = 0;
    REQUIRE(point->Advise(static_cast<IDispatch*>(sink.p), &cookie) == S_OK);
    CKrAcadApplicationEvents& face = application->EventsFace();

    // The quit: a sink's Cancel leaves as the kit's veto (OdEdCancel).
    sink->cancelQuit = true;
    CHECK_THROWS_AS(face.beginQuit(), OdEdCancel);
    sink->cancelQuit = false;
    CHECK_NOTHROW(face.beginQuit());
    CHECK(sink->events == std::vector<DISPID>{KrAcadApplicationEvent::kBeginQuit, KrAcadApplicationEvent::kBeginQuit});
    sink->events.clear();
    sink->arguments.clear();

    // Variables: a switch as VT_BOOL; a value of another kind raises
    // nothing.
    OdDbDatabasePtr db = kit.createDatabase(true);
    for (const bool on : {true, false}) {
        db->setHeaderVar(OdString("AMFLAG"), OdResBuf::newRb(290, on).get());
        sink->events.clear();
        sink->arguments.clear();
        face.sysVarChanged(db.get(), OdString("AMFLAG"));
        REQUIRE(sink->events == std::vector<DISPID>{KrAcadApplicationEvent::kSysVarChanged});
        CHECK(sink->arguments[0][0].vt == VT_BSTR);
        CHECK(sink->arguments[0][1].vt == VT_BOOL);
        CHECK(sink->arguments[0][1].boolVal == (on ? VARIANT_TRUE : VARIANT_FALSE));
    }
    sink->events.clear();
    db->setHeaderVar(OdString("AMHANDLE"), OdResBuf::newRb(kRtEntName, OdAdsName()).get());
    face.sysVarChanged(db.get(), OdString("AMHANDLE"));
    CHECK(sink->events.empty());

    // Commands: those flagged 0x10000000 raise nothing.
    OdStaticRxObject<AmCommand> command;
    face.commandWillStart(&command, nullptr);
    face.commandEnded(&command, nullptr);
    CHECK(sink->events == std::vector<DISPID>{KrAcadApplicationEvent::kBeginCommand, KrAcadApplicationEvent::kEndCommand});
    sink->events.clear();
    command.commandFlags = 0x10000000;
    face.commandWillStart(&command, nullptr);
    face.commandEnded(&command, nullptr);
    CHECK(sink->events.empty());

    // Windows: the main window's maximise (3); a drawing window's and a
    // floating window's moves raise nothing.
    sink->arguments.clear();
    face.windowStateChanged(1, int(Qt::WindowMaximized));
    face.windowStateChanged(0, int(Qt::WindowMaximized));
    REQUIRE(sink->events == std::vector<DISPID>{KrAcadApplicationEvent::kWindowChanged});
    CHECK(sink->arguments[0][0].lVal == 3);
    sink->events.clear();
    QWidget floating;
    face.mainFrameMovedOrResized(&floating, true);
    CHECK(sink->events.empty());

    CHECK(point->Unadvise(cookie) == S_OK);
}

} // namespace acad_application_members_tests
