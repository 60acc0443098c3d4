// The start of the drawing kit and the application's initialisation
// sequence: services, run-time classes, extensions, the program's editor,
// profiles and the modules in their fixed order.
#include "KrActionMacro.h"
#include "KrAddinsModule.h"
#include "KrCapiBagFiler.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrInputModule.h"
#include "KrPredefinedShortcutKeys.h"
#include "KrRefEditUI.h"
#include "KrDatabaseModule.h"
#include "KrDebugSettings.h"
#include "KrDemandLoad.h"
#include "KrDocumentsModule.h"
#include "KrGeometryClipperImpl.h"
#include "KrHostAppModule.h"
#include "KrKernelFeatures.h"
#include "KrKitExtensions.h"
#include "KrUIMigrationMerger.h"
#include "KrUndoControllers.h"
#include "KrKitHooksModule.h"
#include "KrLogger.h"
#include "KrMessageBox.h"
#include "KrMouseHook.h"
#include "KrProxyNotice.h"
#include "KrStartupSwitches.h"
#include "KrSetVarValidator.h"
#include "KrSteps.h"
#include "KrMigration.h"
#include "KrPathMacros.h"
#include "KrSystemFiles.h"
#include "KrSystemFilesImpl.h"
#include "KrExtCommands.h"
#include "KrModeler.h"
#include "KrRasterImage.h"
#include "KrRegisteredCommands.h"
#include "KrResources.h"
#include "KrServicesCom.h"
#include "KrServicesParts.h"
#include "KrDocInitCommand.h"
#include "KrSession.h"
#include "KrSystemServicesImpl.h"
#include "KrSystemVariableTable.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include "KrVectorizeDevice.h"
#include "KrWinLibrary.h"
#include "KrWinRegistry.h"
#include "KrWvAPILoader.h"
#include "OdAssert.h"
#include "OdDbEntities.h"
#include "OdGsDevices.h"
#include "OdOxAutomation.h"
#include "OdaKit.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QMutex>
#include <algorithm>
#include <vector>

// Runs the application's start as two ordered lists of named steps. StartDrawingSdk registers what
// later steps look up by name, initialises the kit and calls OnDWGDirectInitialized as one of its
// own steps; that list registers classes, swaps in the program's editor, starts the profiles and
// loads the modules in groups. The module steps share one CKrStartRun, which holds conditions read
// once and collects the essential modules that failed, until ReportModuleFailures reads that list.
// Longer-lived objects sit in m_parts, and many steps test m_quitting before they load more.
#define KR_INIT_RECORD(message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectInitialized", 0x21, 1, QStringLiteral(message))

namespace {

// Without resources the answer is no, so steps guarded by "not product 2" still run in that case.
bool isProduct(int product)
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->isProduct(product);
}

// Without resources the feature counts as off, which sends LoadModuleRows11To32 to its blocking
// branch instead of the loading one.
bool featureMechanical()
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->featureMechanical();
}

bool featureCloudStorage()
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->featureCloudStorage();
}

// A no, also given when there are no resources, makes StartWvAPI take its Init(false) path.
bool apiWvAPI()
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->apiWvAPI();
}

// The Windows version is not there to read on this platform: the checks
// that need a version answer as for an unreadable one.
bool windowsVersionAtLeast(int /*major*/, int /*minor*/)
{
    // Both callers in LoadModuleRows1To10 pass their version test this way; KRWin7Preview then
    // depends on the embedding and GUI conditions alone.
    return true;
}

// A function-local static is built at its first use, so a registration finds the map ready however
// early it comes.
QHash<QString, OdRxClass*>& namedClasses()
{
    static QHash<QString, OdRxClass*> classes;
    return classes;
}

// Puts each family name first and then the name with each number appended: "AeccLand" with {10,
// 100} gives AeccLand, AeccLand10, AeccLand100. The family equal to bareOnly gets no numbered
// names.
QStringList familyNames(const QStringList& families, const QList<int>& numbers, const QString& bareOnly = QString())
{
    QStringList names;
    for (const QString& family : families) {
        names << family;
        if (family == bareOnly)
            continue;
        for (int n : numbers)
            names << family + QString::number(n);
    }
    return names;
}

// Mixes two kinds of registration: classes known here by name alone get a plain descriptor from
// KrRegisterNamedClass, while classes with code of their own go through their rxInit.
void registerRuntimeClasses()
{
    for (const char* name : {"CKrModule", "CKrHairlineModule", "CKrView", "CKrViewImpl"})
        KrRegisterNamedClass(name);
    CKrVectorizeDevice::rxInit();
    KrRegisterNamedClass("CKrGsPE");
    KrRegisterDatabaseClasses();
    for (const char* name : {"CKrDatabaseReactor", "CKrDocument", "CKrDocumentIterator"})
        KrRegisterNamedClass(name);
    CKrCommandContext::rxInit();
    for (const char* name : {"CKrInputPointManager", "CKrBitmapDevice", "CKrInputContextReactor",
                             "CKrDocumentManagerReactor", "CKrCustomOsnapInfo", "CKrLayoutManagerReactor"})
        KrRegisterNamedClass(name);
}

// Runs one step before InstallProgramEditor, so CKrEditor has had its rxInit when the program's
// editor is created.
void registerEditorClasses()
{
    KrRegisterNamedClass("CKrEditorReactor");
    KrRegisterNamedClass("CKrEditorReactor_private");
    CKrEditor::rxInit();
    for (const char* name : {"CKrSelectionSetReactor", "CKrSelectionSetReactor2", "CKrFileBuf"})
        KrRegisterNamedClass(name);
    KrRegisterUndoControllerClasses();
    CKrGeometryClipper::rxInit();
    CKrGeometryClipperImpl::rxInit();
    for (const char* name : {"CKrAppInfo", "CKrGripMenu", "CKrGripMenuEx"})
        KrRegisterNamedClass(name);
}

// Comes directly before ReplaceViewExtensions in the step list, so these descriptors are in place
// before the view extensions are exchanged.
void registerViewClasses()
{
    for (const char* name : {"CKrGsViewGate", "CKrGiLayerTraits", "CKrGiContextForDbDatabase",
                             "CKrCommentingContextPE", "CKrMarkupPE"})
        KrRegisterNamedClass(name);
    CKrAbstractViewPE::rxInit();
    CKrAbstractViewportPE::rxInit();
    CKrAbstractViewportTableRecordPE::rxInit();
    CKrAbstractViewTableRecordPE::rxInit();
}

void registerDocumentClasses()
{
    KrRegisterBagFilerClasses();
    KrRegisterNamedClass("CKrSubentPath");
    KrRegisterNamedClass("CKrSubentRxPath");
    KrRegisterDocumentClass();
    // Every drawing's coordinate-system and in-place edit histories and its
    // list of recently erased entities; the fixed function keys.
    KrRegisterInputHistories();
    KrRegisterPredefinedShortcutKeys();
    // Each document's dynamic-input tooltip.
    KrRegisterDynamicInput();
    for (const char* name : {"CKrDraggingPreview", "CKrDraggingPreviewOverride", "CKrEntityDraggingPreview",
                             "CKrMultiModesGripPE", "CKrEntityDimensionInfoPE", "CKrCommandDimExt"})
        KrRegisterNamedClass(name);
}

// The step stands ahead of LoadModuleRows38To49, which loads KrNewNoteEditor, so these names are
// registered by then.
void registerNoteClasses()
{
    for (const char* name : {"CKrNoteEditor", "CKrNoteGlyph", "CKrNoteLine", "CKrNoteMarker"})
        KrRegisterNamedClass(name);
}

// The two events of LANGUAGE, on the GUI thread like every variable event.
void announceLanguage(const OdSmartPtr<OdEditorImpl>& editor)
{
    // AddEditorReactor leaves the pointer null when no editor is registered; there is then nobody
    // to tell.
    if (!editor)
        return;
    // The lambda holds its own smart pointer, so the editor lives until the event has run, even if
    // the call is queued. The database is null because no drawing is involved. Both events go out
    // at each start, whether or not ApplyChangedSystemLanguage changed anything.
    CKrDbCoreExtension::StaticExecuteInMainThread(
        [editor] { editor->fire_sysVarWillChange(nullptr, OdString("LANGUAGE")); });
    CKrDbCoreExtension::StaticExecuteInMainThread([editor] { editor->fire_sysVarChanged(nullptr, OdString("LANGUAGE")); });
}

// The default list of annotation scales in the user's support folder,
// written once: a list that is there already (the user's own) is kept.
void writeDefaultScaleList()
{
    // An empty path means there is no user folder to write to, and the list is left out without a
    // message.
    const QString userData = GetKrUserDataPath(0, true);
    if (userData.isEmpty())
        return;
    const QString folder = QDir::cleanPath(userData + QStringLiteral("/Support"));
    const QString path = QDir(folder).filePath(QStringLiteral("scalelist.xml"));
    // The existence test comes first, so nothing is created when the list is there. mkpath also
    // succeeds for a folder that already exists, so just a real failure to create it stops here.
    if (QFileInfo::exists(path) || !QDir().mkpath(folder))
        return;
    // Paper units to drawing units.
    static const struct
    {
        // The first number is the paper side: {1, 50} is a reduction written "1:50", {10, 1} an
        // enlargement written "10:1".
        double paper, drawing;
    } kScales[] = {{1, 1},  {1, 2},  {1, 4},  {1, 5},   {1, 8}, {1, 10}, {1, 16}, {1, 20}, {1, 30},
                   {1, 40}, {1, 50}, {1, 100}, {2, 1}, {4, 1},  {8, 1},  {10, 1}, {100, 1}};
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scalelist>\n";
    // Each placeholder is replaced wherever it stands, so {1, 2} fills both the name "1:2" and the
    // attributes paperunits="1" and drawingunits="2". Whole doubles print without a decimal point.
    for (const auto& scale : kScales)
        text += QStringLiteral("    <scale name=\"%1:%2\" paperunits=\"%1\" drawingunits=\"%2\"/>\n")
                    .arg(scale.paper)
                    .arg(scale.drawing)
                    .toUtf8();
    text += "</scalelist>\n";
    // QSaveFile writes to a temporary file and puts it in place at commit. A short write skips the
    // commit and leaves no file, which matters because a half-written list would be taken for the
    // user's own at the next start.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}

// The entry point may be null; the registration is then skipped without a record.
void registerAutomationObject()
{
    if (auto registerAutomationServer = GetKrComEntryPoints().registerAutomationServer)
        registerAutomationServer();
}

void startAutomationOleServer()
{
    // Logged before the entry point is tested, so this record shows that the step was reached, not
    // that a server started.
    KR_INIT_RECORD("Register OLE Server");
    if (auto startOleServer = GetKrComEntryPoints().startOleServer)
        startOleServer();
}
} // namespace

// Creates a descriptor derived directly from OdRxObject, with null where the kit takes a
// pseudo-constructor, so it serves for identification and not for creating objects. The map keeps
// one descriptor per name, so a name should be registered once and released through
// KrUnregisterNamedClass.
void KrRegisterNamedClass(const char* name)
{
    OdRxClass* cls = newOdRxClass(OdString(name), OdRxObject::desc(), nullptr, OdString("JqKernel"));
    namedClasses().insert(QString::fromLatin1(name), cls);
}

void KrUnregisterNamedClass(const char* name)
{
    // take removes the entry and returns it in one go, so the map does not keep a pointer to a
    // descriptor deleted below. For an unknown name it returns null, which becomes the
    // eNotRegistered error.
    OdRxClass* cls = namedClasses().take(QString::fromLatin1(name));
    if (!cls)
        throw OdError(eNotRegistered, OdString("Class %1 is not registered").arg(name));
    deleteOdRxClass(cls);
}

// Looks in this unit's map, not in the kit's class dictionary, so a class the kit knows by other
// means can still answer false.
bool KrIsNamedClassRegistered(const char* name)
{
    return namedClasses().contains(QString::fromLatin1(name));
}

// Twelve families with thirteen numbers: eleven families give 14 names each and AeccUiLand gives
// one, 155 in all. AecCivilBase has to stay first, because FindCivilEnablers builds its file
// pattern from the first entry.
const QStringList& CivilEnablerModules()
{
    static const QStringList names = familyNames(
        {"AecCivilBase", "AeccLand", "AeccNetwork", "AeccPlanProd", "AeccPointCloud", "AeccPressurePipes",
         "AeccRoadway", "AeccSurvey", "AeccUiLand", "AeccvBase", "AeccHydrology", "AeccBuildingSite"},
        {10, 100, 110, 120, 130, 20, 30, 40, 50, 60, 70, 80, 90}, QStringLiteral("AeccUiLand"));
    return names;
}

// LoadModuleRows11To32 requests these in list order, so a change of order here changes the load
// order.
const QStringList& MechanicalEnablerModules()
{
    static const QStringList names = {
        "AcmSymBB", "Amdt_StdImp", "AmgCaSym", "AmgDim", "AmgLay", "AmgTitle", "AcadM", "AcMeOE", "Dm",
        "Assembly", "Amdt_Attributes", "Grefacad", "McadApi", "MApiAm", "G3vAce", "G3vCom", "G3vDb",
        "G3vPPCustObj", "G3vAmSrv", "GenBh15", "Ge", "AcMe", "Ge_Acad", "Ge_Math", "Ge_Com"};
    return names;
}

// The same list as MechanicalEnablerModules without AmgCaSym, G3vCom, G3vDb, G3vPPCustObj and
// G3vAmSrv; those five are not blocked when the mechanical modules stay out. A name added to one
// list needs a decision about the other.
const QStringList& BlockedMechanicalModules()
{
    static const QStringList names = {
        "AcmSymBB", "Amdt_StdImp", "AmgDim", "AmgLay", "AmgTitle", "AcadM", "AcMeOE", "Dm", "Assembly",
        "Amdt_Attributes", "Grefacad", "McadApi", "MApiAm", "G3vAce", "GenBh15", "Ge", "AcMe", "Ge_Acad",
        "Ge_Math", "Ge_Com"};
    return names;
}

// Plain family names; unlike the civil list, no numbered variants are generated here.
const QStringList& AecEnablerFamilies()
{
    static const QStringList names = {"AecAreaCalculationBase", "AecArchDACHBase", "AecStructureBase", "AecArchBase",
                                      "AecSchedule", "AecScheduleData", "AecBase"};
    return names;
}

void CKrCivilEnablersSettingReactor::OnValueChanged(bool on)
{
    // The OR sets the bit of value 2 and keeps the others: a mode of 1 becomes 3, and 2 stays 2.
    // Switching off touches the module handler alone and leaves the mode as it is. Either pointer
    // may be null, and its part is then skipped.
    if (on) {
        if (m_host)
            m_host->setVerticalApplicationsMode(m_host->getVerticalApplicationsMode() | 2);
        if (m_handler)
            m_handler->UnblockModules(CivilEnablerModules());
    } else if (m_handler) {
        m_handler->BlockModules(CivilEnablerModules());
    }
}

void CKrSystemServicesImpl::LoadVstaHost()
{
    const KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine,
                                 QStringLiteral("SOFTWARE\\Microsoft\\VSTAHost\\Common\\11.0"));
    const QString installPath = key.stringValue(QStringLiteral("VstaInstallPath"));
    // Needs both the product's own permission and a registered install path; otherwise
    // m_parts->vsta is left untouched.
    if (!KrResourcesApiVsta() || installPath.isEmpty())
        return;
    // The library is looked for in the folder that holds the install path.
    auto record = std::make_unique<CKrVstaRecord>();
    // cleanPath drops a trailing slash first. For "/opt/host/vsta/" the result is then
    // "/opt/host"; with the slash kept, absolutePath would give "/opt/host/vsta" itself.
    const QString folder = QFileInfo(QDir::cleanPath(installPath)).absolutePath();
    record->module = KrWin::LoadLibraryW(QDir(folder).filePath(QStringLiteral("KrVSTA.dll")));
    if (record->module) {
        record->creator = reinterpret_cast<CKrVstaRecord::Creator>(KrWin::GetProcAddress(record->module, "GetKrVSTA"));
        record->destroyer =
            reinterpret_cast<CKrVstaRecord::Destroyer>(KrWin::GetProcAddress(record->module, "DeleteKrVSTA"));
    }
    // The record is stored even when the library did not load. A non-null m_parts->vsta therefore
    // says that the attempt was made; its module and function pointers have to be tested before
    // use.
    m_parts->vsta = std::move(record);
}

void CKrSystemServicesImpl::ReportModuleFailures(const QStringList& failed)
{
    // With no essential failure there is no record, no message box and no quit.
    if (failed.isEmpty())
        return;
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectInitialized", 0x21, 1,
           QStringLiteral("Failed to load modules: %1").arg(failed.join(QStringLiteral(", "))));
    const QString text =
        QCoreApplication::translate("CKrSystemServicesImpl", "Failed to load modules. The application will close.") +
        QLatin1Char('\n') + QCoreApplication::translate("CKrSystemServicesImpl", "Please reinstall the application.");
    // The log record is already written when this modal box opens, and the quit is requested after
    // the user has answered it. Control then goes back to the step list, where later steps test
    // m_quitting for themselves.
    CKrMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(), text,
                            QMessageBox::Ok);
    Quit(0);
}

// ---------------------------------------------------------------------------
// The start's module requests

namespace {
// The linker's answer to the latest request of that name through that
// loader. Usually the last request; a module that loads others from its
// start (or a linker reactor that does) leaves their requests after its own.
bool findModuleRequest(const OdString& name, OdRxModuleRequest::Action action, OdRxModuleRequest& found)
{
    // Both name and action must match, so a request for the same name through the other loader is
    // not mistaken for this one. Without a match, found stays unchanged.
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const OdRxModuleRequest last = linker->lastRequest();
    if (last.name == name && last.action == action) {
        found = last;
        return true;
    }
    // Searched from the newest entry back. If module A requests B from its start, the journal ends
    // with A, B: the last request is B, and the search steps over it to A.
    const std::vector<OdRxModuleRequest> journal = linker->requestJournal();
    const auto it = std::find_if(journal.rbegin(), journal.rend(), [&](const OdRxModuleRequest& r) {
        return r.name == name && r.action == action;
    });
    if (it == journal.rend())
        return false;
    found = *it;
    return true;
}

// One system-log record for a module that the linker answered with a
// stand-in, or not at all ("not found", "failed"); a real load leaves none.
void recordModuleResult(const OdString& name, OdRxModuleRequest::Action action,
                        const char* function = "OnDWGDirectInitialized")
{
    OdRxModuleRequest request;
    // Also leaves without a record when the linker has no matching request, so silence in the log
    // is no proof that a module loaded.
    if (!findModuleRequest(name, action, request) || request.result == OdRxModuleRequest::kLoaded)
        return;
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1,
           QStringLiteral("Module %1: %2").arg(name, request.resultText()));
}

// Requests a module silently and records the answer; null when it did
// not load.
OdRxModulePtr requestStartModule(const OdString& name, OdRxModuleRequest::Action action,
                                 const char* function = "OnDWGDirectInitialized")
{
    // Any action other than kLoadApp goes to loadModule. The answer is recorded straight after the
    // request, while it is still the newest of its name. The function argument changes nothing but
    // the origin shown in the log record.
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    OdRxModulePtr module =
        action == OdRxModuleRequest::kLoadApp ? linker->loadApp(name, true) : linker->loadModule(name, true);
    recordModuleResult(name, action, function);
    return module;
}

// Reduces the answer to yes or no and drops the module pointer on return; from then on the
// module's stay is the linker's affair.
bool loadStartModule(const OdString& name, OdRxModuleRequest::Action action)
{
    return bool(requestStartModule(name, action));
}
} // namespace

// What the steps of one start share: the conditions of the module table,
// read once, and the essential modules that failed.
struct CKrSystemServicesImpl::CKrStartRun
{
    // A null application gives null switches, and headless and embedding then read as false, so
    // the start runs as a normal interactive one. The switches are pointed to, not copied, so the
    // application must outlive the run.
    explicit CKrStartRun(CKrApplication* application)
        : switches(application ? &application->GetStartupSwitches() : nullptr),
          headless(switches && switches->IsHeadless()),
          product2(isProduct(2)),
          atf(CKrTestUtils::IsATFMode()),
          gui(IsGuiApplication()),
          embedding(switches && switches->IsEmbedding())
    {
    }

    // Through the application loader; a failed essential module is noted.
    bool app(const char* name, bool essential = false)
    {
        // A failure is noted by name just for essential modules; for others the system log is the
        // only trace, and the start goes on.
        const bool loaded = loadStartModule(OdString(name), OdRxModuleRequest::kLoadApp);
        if (!loaded && essential)
            failed << QString::fromLatin1(name);
        return loaded;
    }
    // Loads in the order given. None of these counts as essential, and one failure does not keep
    // the next from being tried.
    void apps(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            app(name);
    }
    // Goes through loadModule instead of loadApp. A failure here is not added to the failed list.
    bool module(const char* name) { return loadStartModule(OdString(name), OdRxModuleRequest::kLoadModule); }
    // The kernel's modeler; its failure counts as an essential module's.
    void LoadModeler()
    {
        // KrLoadModeler makes its own request, bypassing requestStartModule, so the linker's
        // answer is looked up and recorded separately below.
        if (!KrLoadModeler())
            failed << QStringLiteral("ModelerGeometry");
        recordModuleResult(OdString("ModelerGeometry"), OdRxModuleRequest::kLoadModule);
    }

    // Members are initialised in order of declaration, and headless and embedding read switches,
    // so switches has to stay the first of them.
    CKrStartupSwitches* const switches;
    const bool headless;
    const bool product2;
    const bool atf;
    const bool gui;
    const bool embedding;
    // The kit's editor as the program's editor class, for the LANGUAGE
    // announcement.
    OdSmartPtr<OdEditorImpl> editor;
    // Filled by app, LoadModeler and LoadModuleRows1To10, and read once, after DbCryptModule. A
    // name added after that step would not reach the user.
    QStringList failed;
};

// ---------------------------------------------------------------------------
// The start

void CKrSystemServicesImpl::StartDrawingSdk()
{
    // Only the first call does the work; a later one adds to the count and returns, so the steps
    // are not run twice.
    if (m_sdkStartCount != 0) {
        ++m_sdkStartCount;
        return;
    }
    // Held until the end of the start, then left to the linker.
    OdRxModulePtr pdfium;
    try {
        // Modules that are linked in have to be registered before anything requests them by name:
        // the modeler and ExtCommands are requested inside the initialisation step. That step in
        // turn needs odInitialize behind it, since it uses the kit's editor, linker and class
        // registry.
        KrRunSteps({
            {"system services", [this] { SetKrSystemServices(this); }},
            // Before any module is loaded by name.
            {"raster services", [] { krRegisterRasterServices(); }},
            {"graphics modules", [] { odgsRegisterGraphicsModules(); }},
            // The modeler of solids, regions and surfaces ("ModelerGeometry").
            {"modeler module", [] { krRegisterModelerModule(); }},
            // The stand-in of the command module "ExtCommands".
            {"ExtCommands module", [] { KrRegisterExtCommandsModule(); }},
            // The kit's automation library, linked in and found by its file name.
            {"automation library", [] { odOxRegisterAutomationLibrary(); }},
            {"drawing kit", [this] { odInitialize(&m_odaServices); }},
            {"command count reactor", [] { AttachCmdCountReactor(odedRegCmds().get()); }},
            // The command that new and open documents post into themselves.
            {"document initialisation command", [] { KrRegisterDocInitCommand(); }},
            {"initialisation", [this] { OnDWGDirectInitialized(); }},
            {"PDFiumModule", [&pdfium] {
                 // Kept in the local pointer declared outside the list, so the module is held
                 // through the remaining steps, including the removal of the PdfUnderlay command
                 // group that follows.
                 pdfium =
                     requestStartModule(OdString("PDFiumModule"), OdRxModuleRequest::kLoadApp, "StartDrawingSdk");
             }},
            {"PdfUnderlay commands", [] { odedRegCmds()->removeGroup(OdString("PdfUnderlay")); }},
            {"TD_DgnUnderlay", [] {
                 requestStartModule(OdString("TD_DgnUnderlay"), OdRxModuleRequest::kLoadApp, "StartDrawingSdk");
             }},
        });
    } catch (const OdError& e) {
        // An OdError that leaves the step list ends here as a log record and is not passed on to
        // the caller.
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "StartDrawingSdk", 0x21, 1,
               QStringLiteral("The drawing kit start stopped: %1").arg(e.description()));
    }
    // Reached after a stopped start as well, so a later call counts up and does not repeat the
    // steps.
    ++m_sdkStartCount;
}

void CKrSystemServicesImpl::OnDWGDirectInitialized()
{
    // Built before the first step, so its conditions are those at the very beginning and stay
    // fixed for all the rows.
    CKrStartRun run(m_application);
    // The order carries dependencies. The host services are created before the profile, language
    // and civil steps use them; the program's editor is installed before its reactors are added;
    // AddEditorReactor fills run.editor before the LANGUAGE announcement reads it; the module
    // loader's reactor is in place before row 1.
    KrRunSteps({
        // Services, classes and extensions.
        {"VSTA host", [this] { LoadVstaHost(); }},
        {"extension hooks",
         [] {
             InstallKrExtensions();
             // The command marker's replay is quiet while the kit undoes a block.
             KrSetUndoingBlockQuery([](const OdDbDatabase* database) {
                 // Looked up at each call rather than captured, so the query answers false while
                 // there is no core extension.
                 const CKrDbCoreExtension* core = GetKrDbCoreExtension();
                 return core && core->IsUndoingBlock(database);
             });
         }},
        {"assertion handler", [] { odSetAssertFunc(&CKrSystemServicesImpl::OdaAssertHandler); }},
        {"host application services", [this] { m_parts->hostServices = CreateKrHostAppServices(); }},
        {"system-variable table", [] { BuildSystemVariableTable(); }},
        {"run-time classes", [] { registerRuntimeClasses(); }},
        {"raster image overrule", [this] { AddRasterImageOverrule(); }},
        {"editor classes", [] { registerEditorClasses(); }},
        {"program editor", [this] { InstallProgramEditor(); }},
        {"layout paper", [this] { AddLayoutPaperExtension(); }},
        {"view classes", [] { registerViewClasses(); }},
        {"view extensions", [this] { ReplaceViewExtensions(); }},
        {"document classes", [] { registerDocumentClasses(); }},
        {"system-variable validator", [] { CKrSetVarValidator::CreateValidator(); }},
        {"demand loading", [this] { ReadDemandLoadEntries(); }},
        {"networking", [this] { StartNetworking(); }},
        {"Wv API", [this, &run] { StartWvAPI(run); }},
        {"ExtCommands", [&run] { run.app("ExtCommands"); }},
        // Profiles and the language.
        {"profiles", [this] { StartProfiles(); }},
        {"editor reactor", [this, &run] { AddEditorReactor(run); }},
        {"system language", [this] { ApplyChangedSystemLanguage(); }},
        {"language folder", [this] { WriteLanguageInfo(); }},
        {"LANGUAGE announcement", [&run] { announceLanguage(run.editor); }},
        // Modules and the objects that come with them.
        {"civil object enablers", [this] { FindCivilEnablers(); }},
        {"module loader", [this] { odrxDynamicLinker()->addReactor(&m_parts->autoModuleLoader); }},
        {"modules, rows 1-10", [this, &run] { LoadModuleRows1To10(run); }},
        {"document reactors", [this] { AddDocumentReactors(); }},
        {"scale list", [this] {
             // A start that is already quitting leaves no new file in the user's folder.
             if (!m_quitting)
                 writeDefaultScaleList();
         }},
        {"entity overrules", [this] { AddEntityOverrules(); }},
        {"modeler", [&run] { run.LoadModeler(); }},
        {"modules, rows 11-32", [this, &run] { LoadModuleRows11To32(run); }},
        // Automation and OLE servers, reactors, row 33.
        {"automation object", [] { registerAutomationObject(); }},
        {"OLE server", [] { startAutomationOleServer(); }},
        {"UI document reactor", [this] { AddUIDocumentReactor(); }},
        {"CKrGiXForm", [] { KrRegisterNamedClass("CKrGiXForm"); }},
        {"DbCryptModule", [&run] { run.module("DbCryptModule"); }},
        {"module failures", [this, &run] { ReportModuleFailures(run.failed); }},
        // Rows 34-49 (after a failure report with the quit requested).
        {"CKrTextEngine", [] { KrRegisterNamedClass("CKrTextEngine"); }},
        {"modules, rows 34-37", [this, &run] { LoadModuleRows34To37(run); }},
        {"grip update reactor", [this] { AddGripUpdateReactor(); }},
        {"mouse hook command", [] { RegisterMouseHookCommand(); }},
        {"action macros", [this] { m_parts->actionMacros->LoadMacros(m_parts->hostServices.get()); }},
        {"TD_Mgd.dll", [this, &run] { LoadManagedKit(run); }},
        {"command execution context", [this] { CreateCommandExecutionContext(); }},
        {"ThreadPool", [this, &run] { LoadThreadPool(run); }},
        {"RxRasterServices", [&run] { run.app("RxRasterServices"); }},
        {"block editor reactor", [this] { CreateBlockEditorReactor(); }},
        {"note classes", [] { registerNoteClasses(); }},
        {"proxy notice", [this, &run] { CreateProxyNotice(run); }},
        {"print preview window", [] { KrRegisterPreviewDialog(true); }},
        {"modules, rows 38-49", [this, &run] { LoadModuleRows38To49(run); }},
    });
}

// ---------------------------------------------------------------------------
// The steps of the start

void CKrSystemServicesImpl::AddRasterImageOverrule()
{
    // This is a switch for overruling as a whole, not for one class. AddEntityOverrules relies on
    // it and does not set it again.
    OdRxOverrule::setIsOverruling(true);
    // Not in front: after any overrule that raster images already have.
    OdRxOverrule::addOverrule(OdDbRasterImage::desc(), &m_parts->rasterOverrule, true);
}

// The program's editor takes the kit editor's place.
void CKrSystemServicesImpl::InstallProgramEditor()
{
    // The order matters: the kit's editor is fetched and its state copied while the registry still
    // returns it. After odedSetEditor, odedEditor() gives the program's editor. p.sdkEditor keeps
    // a reference to the replaced one.
    CKrFacadeParts& p = *m_parts;
    p.editor = CKrEditor::createObject();
    p.sdkEditor = OdSmartPtr<OdEditorImpl>(odedEditor());
    p.editor->CopyFrom(p.sdkEditor.get());
    odedSetEditor(p.editor);
}

void CKrSystemServicesImpl::AddLayoutPaperExtension()
{
    // The extension hangs on the class, not on single layouts, so each layout object answers for
    // it. The object belongs to m_parts and has to stay alive as long as it is attached.
    odrxAddX(odDbRegisteredDwgClass(OdDwgType::kLayout), OdDbLayoutPaperPE::desc(), &m_parts->layoutPaper);
}

void CKrSystemServicesImpl::ReplaceViewExtensions()
{
    CKrFacadeParts& p = *m_parts;
    // Removal comes first because a class carries one extension object per protocol, and the ones
    // below are to take those places.
    KrRemoveViewExtensions();
    OdRxClass* const viewport = odDbRegisteredDwgClass(OdDwgType::kViewport);
    OdRxClass* const viewportRecord = odDbRegisteredDwgClass(OdDwgType::kViewportTableRecord);
    OdRxClass* const viewRecord = odDbRegisteredDwgClass(OdDwgType::kViewTableRecord);
    odrxAddX(OdGsView::desc(), OdAbstractViewPE::desc(), &p.viewPE);
    odrxAddX(viewport, OdAbstractViewPE::desc(), &p.viewportPE);
    odrxAddX(viewportRecord, OdAbstractViewPE::desc(), &p.viewportRecordPE);
    odrxAddX(viewRecord, OdAbstractViewPE::desc(), &p.viewRecordPE);
    // The three database classes answer under a second protocol with the same objects as above, so
    // both views of a viewport or view share one implementation. OdGsView has no entry here.
    odrxAddX(viewport, OdDbAbstractViewportData::desc(), &p.viewportPE);
    odrxAddX(viewportRecord, OdDbAbstractViewportData::desc(), &p.viewportRecordPE);
    odrxAddX(viewRecord, OdDbAbstractViewportData::desc(), &p.viewRecordPE);
}

// Has to precede StartProfiles, so that the profile reactor added here is already listening when
// the profiles start up. Machine entries are read before the user's, into the same application
// list.
void CKrSystemServicesImpl::ReadDemandLoadEntries()
{
    LoadDemandLoadEntries(CKrString("HKEY_LOCAL_MACHINE"), *m_applications);
    LoadDemandLoadEntries(CKrString("HKEY_CURRENT_USER"), *m_applications);
    // The manager reads its list from each profile that loads, writes it
    // back when one is saved, and lets go of the documents that close.
    if (CKrProfileManagerReactor* reactor = m_applications->GetProfileReactor())
        m_profiles->AddReactor(reactor);
    if (CKrDocumentManagerReactor* reactor = m_applications->GetDocumentReactor())
        m_documents->AddReactor(reactor);
}

void CKrSystemServicesImpl::StartWvAPI(const CKrStartRun& run)
{
    // Init is called on both paths, and its argument tells the loader whether the interface is
    // wanted. The module and the helper follow only in an interactive start whose product has the
    // interface.
    if (!run.headless && apiWvAPI()) {
        CKrWvAPILoader::Get().Init(true);
        CKrWvAPILoader::Get().LoadModule(false, true);
        SetWvAPIHelper(&m_parts->wvApiHelper);
    } else {
        CKrWvAPILoader::Get().Init(false);
    }
}

void CKrSystemServicesImpl::StartProfiles()
{
    // A start that is already quitting skips the profiles, so later steps have to cope with there
    // being no current profile.
    if (m_quitting)
        return;
    KR_INIT_RECORD("Initialize Profile Manager");
    // The migration that the profile start-up may run copies and finds
    // files the way the file locations do.
    KrMigrationHooks hooks = KrGetMigrationHooks();
    // Each hook is filled in only if it is still empty, so one set elsewhere beforehand is kept.
    // The completed set has to go back before StartUp, because the migration may run inside that
    // call.
    if (!hooks.copyFolderRecursive)
        hooks.copyFolderRecursive = &CKrSystemFilesImpl::CopyFolderRecursive;
    if (!hooks.findHelpFile)
        hooks.findHelpFile = [](const QString& folder, int languageId) {
            return QString(CKrSystemFilesImpl::FindHelpFile(CKrString(folder), languageId));
        };
    // The customization model merges the user's UI files and workspaces
    // into the new version's.
    if (!hooks.merger)
        hooks.merger = KrUIMakeMigrationMerger();
    if (!hooks.initDefaultFolders)
        hooks.initDefaultFolders = [] {
            CKrSystemFilesImpl files;
            files.InitDefaults();
        };
    KrSetMigrationHooks(hooks);
    m_profiles->StartUp();
}

void CKrSystemServicesImpl::AddEditorReactor(CKrStartRun& run)
{
    // The editor in the registry now is the program's.
    if (const OdEditorPtr programEditor = odedEditor())
        if (m_editorReactor)
            programEditor->addReactor(m_editorReactor.get());
    // Read again from the registry for announceLanguage, three steps further on; it stays null
    // when there is no editor.
    run.editor = OdSmartPtr<OdEditorImpl>(odedEditor());
}

// A changed system language empties the language's files and applies the
// language again.
void CKrSystemServicesImpl::ApplyChangedSystemLanguage()
{
    // There is no profile when StartProfiles was skipped or none could be made current, and then
    // nothing is compared.
    CKrProfile* profile = m_profiles->GetCurrentProfile();
    if (!profile)
        return;
    CKrSystemFiles* files = profile->GetSystemFiles();
    if (files && int(QLocale::system().language()) != profile->GetSystemPreferences().GetSavedSystemLanguage()) {
        files->SetMenuFile(CKrString());
        files->SetHelpFile(CKrString());
        CKrHostAppServices* host = m_parts->hostServices.get();
        // Assigning the variable its own value looks idle, but it runs the setter again, now that
        // the menu and help file names are empty.
        host->setLANGUAGE(host->getLANGUAGE());
    }
}

// "lang_info.txt" in the session folder: the language's folder below
// "messages".
void CKrSystemServicesImpl::WriteLanguageInfo()
{
    if (!m_profiles->GetCurrentProfile() || !krSession())
        return;
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    const int language = m_parts->hostServices->getLANGUAGE();
    // A LANGUAGE of 0 stands for the system's language and is replaced by its id; any other value
    // is used as it is.
    const int id = language != 0 ? language : languages.GetSystemLangId();
    const CKrLanguageInfo* info = languages.GetInfoByLangId(id);
    // Opened only if the language is known, so for an unknown id an existing file stays as it was.
    // Truncation keeps no remains of a longer earlier path.
    QFile file(QDir(krSession()->GetSessionFolder()).filePath(QStringLiteral("lang_info.txt")));
    // The kernel names translator folders by their full path.
    if (info && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QDir::toNativeSeparators(CKrUtils::applicationDirPath() + QDir::separator() +
                                            QStringLiteral("messages") + QDir::separator() +
                                            QFileInfo(info->GetTranslatorDir()).fileName())
                       .toUtf8());
}

// Civil object enablers beside the program.
void CKrSystemServicesImpl::FindCivilEnablers()
{
    CKrFacadeParts& p = *m_parts;
    const QDir programFolder(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    // The pattern is "AecCivilBase*", so a plain or numbered file of that family beside the
    // program is enough to count the enablers as present.
    p.civilEnablersPresent =
        !programFolder.entryList({CivilEnablerModules().first() + QLatin1Char('*')}, QDir::Files).isEmpty();
    // Without the files there is neither a reactor nor a described setting, since there would be
    // nothing to switch.
    if (!p.civilEnablersPresent)
        return;
    // The reactor receives plain pointers to the handler and the host services, which m_parts
    // owns; it can use them only while those exist.
    p.civilReactor = std::make_unique<CKrCivilEnablersSettingReactor>(p.moduleHandler.get(), p.hostServices.get());
    CKrDebugSettings::SetDescription(
        CKrString("CivilEnablers"),
        CKrString(QCoreApplication::translate("CKrSystemServicesImpl", "Allow to load Civil Object Enablers")));
}

void CKrSystemServicesImpl::LoadModuleRows1To10(CKrStartRun& run)
{
    // Grip points serve interactive editing. In a headless start the module is not requested, so
    // it cannot count as a failed essential one either.
    if (!run.headless)
        run.app("KrGripPoints", true);
    run.app("KRProperties", true);
    if (!run.product2)
        run.app("KrStartPage");
    const QString moduleFile = KrResourcesModuleFilename();
    if (!moduleFile.isEmpty()) {
        // A configured module whose file is not in the program folder is noted as failed under its
        // file name, without asking the linker.
        if (!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(moduleFile))) {
            run.failed << moduleFile;
        } else {
            // Cuts the suffix and ".tx" from the end, leaving the bare name the loader takes: with
            // a suffix of three characters, six are removed. The name is kept in a local array
            // because app reads it through a raw pointer.
            const int suffix = QStringLiteral("%1.tx").arg(QLatin1String(CODASystemServices::kModuleSuffix)).size();
            const QByteArray name = moduleFile.left(moduleFile.size() - suffix).toUtf8();
            run.app(name.constData(), true);
        }
    }
    // The preview goes with an interactive window of the program's own, so it is left out when the
    // program is embedded or has no GUI.
    if (windowsVersionAtLeast(6, 1) && !run.embedding && run.gui)
        run.app("KRWin7Preview");
    run.app("KrCurves", true);
    run.app("TD_DynBlocks", true);
    run.app("KREvalWatcher", true);
    if (windowsVersionAtLeast(6, 0))
        run.app("KrCIP");
}

void CKrSystemServicesImpl::AddDocumentReactors()
{
    // Added after rows 1-10, so a document opened earlier would not be reported to these three.
    // The manager gets plain pointers, so the objects have to live as long as they are attached.
    m_documents->AddReactor(m_parts->documentReactor.get());
    // Each drawing's user timer restarts as its document comes and goes.
    m_documents->AddReactor(KrDatabaseUserTimerReactor());
    m_documents->AddReactor(m_parts->xrefReactor.get());
}

void CKrSystemServicesImpl::AddEntityOverrules()
{
    // Dynamic UCS is tested once, here: switching it on later does not add the overrule for
    // solids. The spline overrule does not depend on it.
    if (KrIsDynamicUcsEnabled())
        OdRxOverrule::addOverrule(odDbRegisteredDwgClass(OdDwgType::k3dSolid), &m_parts->solidOverrule, true);
    OdRxOverrule::addOverrule(odDbRegisteredDwgClass(OdDwgType::kSpline), &m_parts->splineOverrule, true);
}

void CKrSystemServicesImpl::LoadModuleRows11To32(CKrStartRun& run)
{
    CKrFacadeParts& p = *m_parts;
    if (!run.headless)
        run.apps({"KrCustomizableBlocksBase", "KrCustomizableBlocks", "KrCustomBlockConverter",
                  "KrCustomizableConstraintBlockBase", "KrCustomizableConstraintBlock",
                  "KrCustomBlockConstraintConverter", "KrDrawingCompare"});
    const bool constraints = run.module("DbConstraints");
    // The conditions run from left to right, so KrAssocPattern is requested only after
    // DbConstraints has loaded, and not in a headless start.
    const bool assocPattern = constraints && !run.headless && run.app("KrAssocPattern");
    // The mechanical modules need the constraints module and the product feature. An interactive
    // start also needs KrAssocPattern, while a headless one, which does not load it, is let
    // through without.
    if (constraints && (run.headless || assocPattern) && featureMechanical()) {
        // The single answers are not looked at, so toolboxModulesLoaded means that the whole list
        // was requested, not that each module loaded.
        for (const QString& name : MechanicalEnablerModules())
            loadStartModule(OdString(name), OdRxModuleRequest::kLoadModule);
        p.toolboxModulesLoaded = true;
    } else {
        // The handler is told to block the shorter list, so these are kept out when something else
        // asks for them later.
        p.moduleHandler->BlockModules(BlockedMechanicalModules());
    }
    run.apps({"TD_Sm", "KrSheetGroupManager"});
    if (!run.headless)
        run.apps({"KrAssocNetwork", "KrConstraints"});
    // m_quitting is read afresh before each such group instead of once at the top, because a quit
    // can be requested while an earlier module loads.
    if (!m_quitting && !run.headless)
        run.app("KrPL");
    run.app("KRCommands", true);
    if (!run.product2)
        run.app("KrSketchupExport");
    run.app("TD_3DSolidHistory");
    run.app("KRDimCommands", true);
    run.app("Kr3DConnexion");
    if (featureMechanical())
        run.apps({"TB_MechanicalTx", "Toolbox", "TB_Properties"});
    if (KrResourcesFeatureElectrical())
        run.app("QCLoader");
    if (!m_quitting) {
        run.app("PDFImport");
        if (!m_quitting)
            run.apps({"DGNImport", "ArcText"});
        if (!m_quitting)
            run.apps({"ComUnix", "XtraTools", "LispExtension"});
    }
    run.apps({"KrStandards", "KrDataExtractor", "KrTrackers"});
    // CADenas is tied to KrDesignResources and is requested only after that one has loaded. The
    // quit flag is tested once more in between.
    const bool designResources = !m_quitting && !run.headless && run.gui && run.app("KrDesignResources");
    if (designResources && !m_quitting)
        run.app("CADenas");
    if (!m_quitting)
        run.app("GestureWidget");
    if (!m_quitting && !run.headless)
        run.apps({"KrCenterline", "KrExportSheet"});
    run.apps({"AcDbPointCloudObj", "KrPointCloudHost", "KrVersionManager"});
}

void CKrSystemServicesImpl::AddUIDocumentReactor()
{
    // Without a user interface object there is nothing to attach.
    if (m_ui)
        m_documents->AddReactor(m_ui.get());
}

void CKrSystemServicesImpl::LoadModuleRows34To37(CKrStartRun& run)
{
    if (IsDotNetInstalled())
        run.app("KrManagedCommands");
    if (featureCloudStorage())
        run.apps({"KrCloudStorage", "KrCloudCommenting", "KrCloudStorageProtocol", "KrQRCode"});
    run.app("KrNotificationsWidget");
    // Asks the linker whether the module is there rather than using app's answer. The test
    // framework is added on top of it, and in test mode only.
    if (odrxDynamicLinker()->getModule(OdString("KrNotificationsWidget")) && run.atf)
        run.app("KrNotificationsTestFramework");
}

void CKrSystemServicesImpl::AddGripUpdateReactor()
{
    // Like AddEditorReactor, it takes the editor from the registry, which by now holds the
    // program's, and does nothing if the editor or the reactor is null.
    if (const OdEditorPtr programEditor = odedEditor())
        if (m_gripReactor)
            programEditor->addReactor(m_gripReactor.get());
}

void CKrSystemServicesImpl::LoadManagedKit(CKrStartRun& run)
{
    // Requested under its full file name through loadModule, and only for an interactive start
    // with .NET installed.
    if (IsDotNetInstalled() && !run.headless)
        run.module("TD_Mgd.dll");
}

void CKrSystemServicesImpl::LoadThreadPool(CKrStartRun& run)
{
    // Only the lowest bit decides: modes 1 and 3 load the module, 0 and 2 do not.
    if (m_parts->hostServices->getMtMode() & 1)
        run.module("ThreadPool");
}

void CKrSystemServicesImpl::CreateBlockEditorReactor()
{
    // The ribbon is optional. The reactor for reference editing is created in either case.
    if (m_ribbonUI)
        m_ribbonUI->CreateBEditUIReactor();
    CreateRefEditUIReactor();
}

void CKrSystemServicesImpl::CreateProxyNotice(const CKrStartRun& run)
{
    // These are windows and notices for a user, so a process without a GUI registers none of them.
    if (!run.gui)
        return;
    CKrProxyNotice::Create(*m_documents);
    KrRegisterProxyInfoDialog(true);
    KrRegisterNewWorkspaceDialog(true);
}

void CKrSystemServicesImpl::LoadModuleRows38To49(CKrStartRun& run)
{
    // Mechanical products get the module outright; product 2 gets it through the ACIS feature
    // instead. Product 2 with neither goes without.
    if (featureMechanical() || (run.product2 && KrResourcesFeatureAcis()))
        run.app("KrSTEPIO");
    if (!run.product2)
        run.app("KrCadExchange");
    // Test mode leaves these palettes out, while KrVisualStyleManager below is loaded there too.
    // No module in this group is marked essential, as the failure report has already been made.
    if (!run.headless && !m_quitting && !run.atf)
        run.apps({"KrToolPalette", "KrBlockStructure"});
    if (!run.headless && !m_quitting)
        run.app("KrVisualStyleManager");
    run.apps({"KrDataLink", "KrSmartCalculator"});
    if (!m_quitting)
        run.app("KrBIMCommands");
    run.app("Kr3dFindIt");
    if (!run.atf && !run.headless)
        run.app("KrBlockLibraryPalette");
    run.apps({"KrVelmAssistantPalette", "KrFlatten", "KrDGNExport", "KrNewNoteEditor"});
    // The switches are null when the run was built without an application, so they are tested
    // before use.
    if (run.switches && run.switches->IsMemoryLeakDetection())
        run.app("MemoryLeakDetection");
}
