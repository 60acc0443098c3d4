// The start of the drawing kit and the application's initialisation
// sequence: services, run-time classes, extensions, the program's editor,
// profiles and the modules in their fixed order.
#include "KrAddinsModule.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrDatabaseModule.h"
#include "KrDebugSettings.h"
#include "KrDemandLoad.h"
#include "KrDocumentsModule.h"
#include "KrGeometryClipperImpl.h"
#include "KrHostAppModule.h"
#include "KrKernelFeatures.h"
#include "KrKitExtensions.h"
#include "KrKitHooksModule.h"
#include "KrLogger.h"
#include "KrMessageBox.h"
#include "KrMouseHook.h"
#include "KrProxyNotice.h"
#include "KrStartupSwitches.h"
#include "KrSystemFiles.h"
#include "KrRasterImage.h"
#include "KrRegisteredCommands.h"
#include "KrResources.h"
#include "KrServicesCom.h"
#include "KrServicesParts.h"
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
#include "OdaKit.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>

#define KR_INIT_RECORD(message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectInitialized", 0x21, 1, QStringLiteral(message))

namespace {

bool isProduct(int product)
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->isProduct(product);
}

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

bool apiWvAPI()
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->apiWvAPI();
}

// The Windows version is not there to read on this platform: the checks
// that need a version answer as for an unreadable one.
bool windowsVersionAtLeast(int /*major*/, int /*minor*/)
{
    return true;
}

QHash<QString, OdRxClass*>& namedClasses()
{
    static QHash<QString, OdRxClass*> classes;
    return classes;
}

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
} // namespace

void KrRegisterNamedClass(const char* name)
{
    OdRxClass* cls = newOdRxClass(OdString(name), OdRxObject::desc(), nullptr, OdString("JqKernel"));
    namedClasses().insert(QString::fromLatin1(name), cls);
}

void KrUnregisterNamedClass(const char* name)
{
    OdRxClass* cls = namedClasses().take(QString::fromLatin1(name));
    if (!cls)
        throw OdError(eNotRegistered, OdString("Class %1 is not registered").arg(name));
    deleteOdRxClass(cls);
}

bool KrIsNamedClassRegistered(const char* name)
{
    return namedClasses().contains(QString::fromLatin1(name));
}

const QStringList& CivilEnablerModules()
{
    static const QStringList names = familyNames(
        {"AecCivilBase", "AeccLand", "AeccNetwork", "AeccPlanProd", "AeccPointCloud", "AeccPressurePipes",
         "AeccRoadway", "AeccSurvey", "AeccUiLand", "AeccvBase", "AeccHydrology", "AeccBuildingSite"},
        {10, 100, 110, 120, 130, 20, 30, 40, 50, 60, 70, 80, 90}, QStringLiteral("AeccUiLand"));
    return names;
}

const QStringList& MechanicalEnablerModules()
{
    static const QStringList names = {
        "AcmSymBB", "Amdt_StdImp", "AmgCaSym", "AmgDim", "AmgLay", "AmgTitle", "AcadM", "AcMeOE", "Dm",
        "Assembly", "Amdt_Attributes", "Grefacad", "McadApi", "MApiAm", "G3vAce", "G3vCom", "G3vDb",
        "G3vPPCustObj", "G3vAmSrv", "GenBh15", "Ge", "AcMe", "Ge_Acad", "Ge_Math", "Ge_Com"};
    return names;
}

const QStringList& BlockedMechanicalModules()
{
    static const QStringList names = {
        "AcmSymBB", "Amdt_StdImp", "AmgDim", "AmgLay", "AmgTitle", "AcadM", "AcMeOE", "Dm", "Assembly",
        "Amdt_Attributes", "Grefacad", "McadApi", "MApiAm", "G3vAce", "GenBh15", "Ge", "AcMe", "Ge_Acad",
        "Ge_Math", "Ge_Com"};
    return names;
}

const QStringList& AecEnablerFamilies()
{
    static const QStringList names = {"AecAreaCalculationBase", "AecArchDACHBase", "AecStructureBase", "AecArchBase",
                                      "AecSchedule", "AecScheduleData", "AecBase"};
    return names;
}

void CKrCivilEnablersSettingReactor::OnValueChanged(bool on)
{
    if (on) {
        if (m_host)
            m_host->setVerticalApplicationsMode(m_host->getVerticalApplicationsMode() | 2);
        if (m_handler)
            m_handler->RemoveBlockedModules(CivilEnablerModules());
    } else if (m_handler) {
        m_handler->AddBlockedModules(CivilEnablerModules());
    }
}

void CKrSystemServicesImpl::StartDrawingSdk()
{
    if (m_sdkStartCount != 0) {
        ++m_sdkStartCount;
        return;
    }
    try {
        SetKrSystemServices(this);
        // Before any module is loaded by name.
        krRegisterRasterServices();
        odInitialize(&m_odaServices);
        AttachCmdCountReactor(odedRegCmds().get());
        OnDWGDirectInitialized();
        // Held until the end of the start, then left to the linker.
        const OdRxModulePtr pdfium = odrxDynamicLinker()->loadApp(OdString("PDFiumModule"), true);
        odedRegCmds()->removeGroup(OdString("PdfUnderlay"));
        odrxDynamicLinker()->loadApp(OdString("TD_DgnUnderlay"), true);
    } catch (const OdError& e) {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "StartDrawingSdk", 0x21, 1,
               QStringLiteral("The drawing kit start stopped: %1").arg(e.description()));
    }
    ++m_sdkStartCount;
}

void CKrSystemServicesImpl::LoadVstaHost()
{
    const KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine,
                                 QStringLiteral("SOFTWARE\\Microsoft\\VSTAHost\\Common\\11.0"));
    const QString installPath = key.stringValue(QStringLiteral("VstaInstallPath"));
    if (!KrResourcesApiVsta() || installPath.isEmpty())
        return;
    // The library is looked for in the folder that holds the install path.
    auto record = std::make_unique<CKrVstaRecord>();
    const QString folder = QFileInfo(QDir::cleanPath(installPath)).absolutePath();
    record->module = KrWin::LoadLibraryW(QDir(folder).filePath(QStringLiteral("KrVSTA.dll")));
    if (record->module) {
        record->creator = reinterpret_cast<CKrVstaRecord::Creator>(KrWin::GetProcAddress(record->module, "GetKrVSTA"));
        record->destroyer =
            reinterpret_cast<CKrVstaRecord::Destroyer>(KrWin::GetProcAddress(record->module, "DeleteKrVSTA"));
    }
    m_parts->vsta = std::move(record);
}

void CKrSystemServicesImpl::ReportModuleFailures(const QStringList& failed)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectInitialized", 0x21, 1,
           QStringLiteral("Failed to load modules: %1").arg(failed.join(QStringLiteral(", "))));
    const QString text =
        QCoreApplication::translate("CKrSystemServicesImpl", "Failed to load modules. The application will close.") +
        QLatin1Char('\n') + QCoreApplication::translate("CKrSystemServicesImpl", "Please reinstall the application.");
    CKrMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(), text,
                            QMessageBox::Ok);
    Quit(0);
}

void CKrSystemServicesImpl::OnDWGDirectInitialized()
{
    CKrFacadeParts& p = *m_parts;
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    CKrStartupSwitches* switches = m_application ? &m_application->GetStartupSwitches() : nullptr;
    const bool headless = switches && switches->IsHeadless();
    const bool product2 = isProduct(2);
    const bool atf = CKrTestUtils::IsATFMode();
    const bool gui = IsGuiApplication();
    const bool embedding = switches && switches->IsEmbedding();
    QStringList failed;

    auto app = [&](const char* name, bool essential = false) {
        const bool loaded = bool(linker->loadApp(OdString(name), true));
        if (!loaded && essential)
            failed << QString::fromLatin1(name);
        return loaded;
    };
    auto module = [&](const char* name) { return bool(linker->loadModule(OdString(name), true)); };
    auto apps = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            app(name);
    };

    // Services, classes and extensions.
    LoadVstaHost();
    InstallKrExtensions();
    odSetAssertFunc(&CKrSystemServicesImpl::OdaAssertHandler);
    p.hostServices = CreateKrHostAppServices();
    BuildSystemVariableTable();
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
    OdRxOverrule::setIsOverruling(true);
    OdRxOverrule::addOverrule(OdDbRasterImage::desc(), &p.rasterOverrule, true);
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

    // The program's editor takes the kit editor's place.
    p.editor = CKrEditor::createObject();
    p.sdkEditor = OdSmartPtr<OdEditorImpl>(odedEditor());
    p.editor->CopyFrom(p.sdkEditor.get());
    odedSetEditor(p.editor);

    odrxAddX(odDbRegisteredDwgClass(OdDwgType::kLayout), OdDbLayoutPaperPE::desc(), &p.layoutPaper);
    for (const char* name : {"CKrGsViewGate", "CKrGiLayerTraits", "CKrGiContextForDbDatabase",
                             "CKrCommentingContextPE", "CKrMarkupPE"})
        KrRegisterNamedClass(name);
    CKrAbstractViewPE::rxInit();
    CKrAbstractViewportPE::rxInit();
    CKrAbstractViewportTableRecordPE::rxInit();
    CKrAbstractViewTableRecordPE::rxInit();

    KrRemoveViewExtensions();
    OdRxClass* const viewport = odDbRegisteredDwgClass(OdDwgType::kViewport);
    OdRxClass* const viewportRecord = odDbRegisteredDwgClass(OdDwgType::kViewportTableRecord);
    OdRxClass* const viewRecord = odDbRegisteredDwgClass(OdDwgType::kViewTableRecord);
    odrxAddX(OdGsView::desc(), OdAbstractViewPE::desc(), &p.viewPE);
    odrxAddX(viewport, OdAbstractViewPE::desc(), &p.viewportPE);
    odrxAddX(viewportRecord, OdAbstractViewPE::desc(), &p.viewportRecordPE);
    odrxAddX(viewRecord, OdAbstractViewPE::desc(), &p.viewRecordPE);
    odrxAddX(viewport, OdDbAbstractViewportData::desc(), &p.viewportPE);
    odrxAddX(viewportRecord, OdDbAbstractViewportData::desc(), &p.viewportRecordPE);
    odrxAddX(viewRecord, OdDbAbstractViewportData::desc(), &p.viewRecordPE);

    KrRegisterBagFilerClasses();
    KrRegisterNamedClass("CKrSubentPath");
    KrRegisterNamedClass("CKrSubentRxPath");
    KrRegisterDocumentClass();
    for (const char* name : {"CKrDraggingPreview", "CKrDraggingPreviewOverride", "CKrEntityDraggingPreview",
                             "CKrMultiModesGripPE", "CKrEntityDimensionInfoPE", "CKrCommandDimExt"})
        KrRegisterNamedClass(name);

    LoadDemandLoadEntries(CKrString("HKEY_LOCAL_MACHINE"), *m_applications);
    LoadDemandLoadEntries(CKrString("HKEY_CURRENT_USER"), *m_applications);
    StartNetworking();

    if (!headless && apiWvAPI()) {
        CKrWvAPILoader::Get().Init(true);
        CKrWvAPILoader::Get().LoadModule(false, true);
        SetWvAPIHelper(&p.wvApiHelper);
    } else {
        CKrWvAPILoader::Get().Init(false);
    }
    app("ExtCommands");

    // Profiles and the language.
    if (!m_quitting) {
        KR_INIT_RECORD("Initialize Profile Manager");
        m_profiles->StartUp();
    }
    // The editor in the registry now is the program's.
    if (const OdEditorPtr programEditor = odedEditor())
        if (m_editorReactor)
            programEditor->addReactor(m_editorReactor.get());
    const OdSmartPtr<OdEditorImpl> editor(odedEditor());
    if (CKrProfile* profile = m_profiles->GetCurrentProfile()) {
        // A changed system language empties the language's files and
        // applies the language again.
        CKrSystemFiles* files = profile->GetSystemFiles();
        if (files && int(QLocale::system().language()) != profile->GetSystemPreferences().GetSavedSystemLanguage()) {
            files->SetMenuFile(CKrString());
            files->SetHelpFile(CKrString());
            p.hostServices->setLANGUAGE(p.hostServices->getLANGUAGE());
        }
        if (krSession()) {
            CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
            const int language = p.hostServices->getLANGUAGE();
            const int id = language != 0 ? language : languages.GetSystemLangId();
            const CKrLanguageInfo* info = languages.GetInfoByLangId(id);
            QFile file(QDir(krSession()->GetSessionFolder()).filePath(QStringLiteral("lang_info.txt")));
            // The language's folder below "messages" (the kernel names
            // translator folders by their full path).
            if (info && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QDir::toNativeSeparators(CKrUtils::applicationDirPath() + QDir::separator() +
                                                    QStringLiteral("messages") + QDir::separator() +
                                                    QFileInfo(info->GetTranslatorDir()).fileName())
                               .toUtf8());
        }
    }
    if (editor) {
        CKrDbCoreExtension::StaticExecuteInMainThread(
            [&] { editor->fire_sysVarWillChange(nullptr, OdString("LANGUAGE")); });
        CKrDbCoreExtension::StaticExecuteInMainThread([&] { editor->fire_sysVarChanged(nullptr, OdString("LANGUAGE")); });
    }

    // Civil object enablers beside the program.
    const QDir programFolder(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    p.civilEnablersPresent =
        !programFolder.entryList({CivilEnablerModules().first() + QLatin1Char('*')}, QDir::Files).isEmpty();
    if (p.civilEnablersPresent) {
        p.civilReactor = std::make_unique<CKrCivilEnablersSettingReactor>(p.moduleHandler.get(), p.hostServices.get());
        CKrDebugSettings::SetDescription(
            CKrString("CivilEnablers"),
            CKrString(QCoreApplication::translate("CKrSystemServicesImpl", "Allow to load Civil Object Enablers")));
    }
    linker->addReactor(&p.autoModuleLoader);

    // Module table, rows 1-10.
    if (!headless)
        app("KrGripPoints", true);
    app("KRProperties", true);
    if (!product2)
        app("KrStartPage");
    const QString moduleFile = KrResourcesModuleFilename();
    if (!moduleFile.isEmpty()) {
        if (!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(moduleFile))) {
            failed << moduleFile;
        } else {
            const int suffix = QStringLiteral("%1.tx").arg(QLatin1String(CODASystemServices::kModuleSuffix)).size();
            const QByteArray name = moduleFile.left(moduleFile.size() - suffix).toUtf8();
            app(name.constData(), true);
        }
    }
    if (windowsVersionAtLeast(6, 1) && !embedding && gui)
        app("KRWin7Preview");
    app("KrCurves", true);
    app("TD_DynBlocks", true);
    app("KREvalWatcher", true);
    if (windowsVersionAtLeast(6, 0))
        app("KrCIP");

    m_documents->AddReactor(p.documentReactor.get());
    m_documents->AddReactor(p.xrefReactor.get());
    if (KrIsDynamicUcsEnabled())
        OdRxOverrule::addOverrule(odDbRegisteredDwgClass(OdDwgType::k3dSolid), &p.solidOverrule, true);
    OdRxOverrule::addOverrule(odDbRegisteredDwgClass(OdDwgType::kSpline), &p.splineOverrule, true);
    if (!KrLoadModeler())
        failed << QStringLiteral("ModelerGeometry");

    // Rows 11-32.
    if (!headless)
        apps({"KrCustomizableBlocksBase", "KrCustomizableBlocks", "KrCustomBlockConverter",
              "KrCustomizableConstraintBlockBase", "KrCustomizableConstraintBlock",
              "KrCustomBlockConstraintConverter", "KrDrawingCompare"});
    const bool constraints = module("DbConstraints");
    const bool assocPattern = constraints && !headless && app("KrAssocPattern");
    if (constraints && (headless || assocPattern) && featureMechanical()) {
        for (const QString& name : MechanicalEnablerModules())
            linker->loadModule(OdString(name), true);
        p.toolboxModulesLoaded = true;
    } else {
        p.moduleHandler->AddBlockedModules(BlockedMechanicalModules());
    }
    apps({"TD_Sm", "KrSheetGroupManager"});
    if (!headless)
        apps({"KrAssocNetwork", "KrConstraints"});
    if (!m_quitting && !headless)
        app("KrPL");
    app("KRCommands", true);
    if (!product2)
        app("KrSketchupExport");
    app("TD_3DSolidHistory");
    app("KRDimCommands", true);
    app("Kr3DConnexion");
    if (featureMechanical())
        apps({"TB_MechanicalTx", "Toolbox", "TB_Properties"});
    if (KrResourcesFeatureElectrical())
        app("QCLoader");
    if (!m_quitting) {
        app("PDFImport");
        if (!m_quitting)
            apps({"DGNImport", "ArcText"});
        if (!m_quitting)
            apps({"ComUnix", "XtraTools", "LispExtension"});
    }
    apps({"KrStandards", "KrDataExtractor", "KrTrackers"});
    const bool designResources = !m_quitting && !headless && gui && app("KrDesignResources");
    if (designResources && !m_quitting)
        app("CADenas");
    if (!m_quitting)
        app("GestureWidget");
    if (!m_quitting && !headless)
        apps({"KrCenterline", "KrExportSheet"});
    apps({"AcDbPointCloudObj", "KrPointCloudHost", "KrVersionManager"});

    // Automation and OLE servers, reactors, row 33.
    if (auto registerRunningObject = GetKrComEntryPoints().registerRunningObject)
        registerRunningObject();
    KR_INIT_RECORD("Register OLE Server");
    if (auto startOleServer = GetKrComEntryPoints().startOleServer)
        startOleServer();
    if (m_ui)
        m_documents->AddReactor(m_ui.get());
    KrRegisterNamedClass("CKrGiXForm");
    module("DbCryptModule");

    if (!failed.isEmpty())
        ReportModuleFailures(failed);

    // Rows 34-49 (after a failure report with the quit requested).
    KrRegisterNamedClass("CKrTextEngine");
    if (IsDotNetInstalled())
        app("KrManagedCommands");
    if (featureCloudStorage())
        apps({"KrCloudStorage", "KrCloudCommenting", "KrCloudStorageProtocol", "KrQRCode"});
    app("KrNotificationsWidget");
    if (linker->getModule(OdString("KrNotificationsWidget")) && atf)
        app("KrNotificationsTestFramework");
    if (const OdEditorPtr programEditor = odedEditor())
        if (m_gripReactor)
            programEditor->addReactor(m_gripReactor.get());
    RegisterMouseHookCommand();
    p.actionMacros->LoadMacros(p.hostServices.get());
    if (IsDotNetInstalled() && !headless)
        module("TD_Mgd.dll");
    CreateCommandExecutionContext();
    if (p.hostServices->getMtMode() & 1)
        module("ThreadPool");
    app("RxRasterServices");
    if (m_ribbonUI)
        m_ribbonUI->CreateBEditUIReactor();
    for (const char* name : {"CKrNoteEditor", "CKrNoteGlyph", "CKrNoteLine", "CKrNoteMarker"})
        KrRegisterNamedClass(name);
    if (gui)
        CKrProxyNotice::Create(*m_documents);
    if (featureMechanical() || (product2 && KrResourcesFeatureAcis()))
        app("KrSTEPIO");
    if (!product2)
        app("KrCadExchange");
    if (!headless && !m_quitting && !atf)
        apps({"KrToolPalette", "KrBlockStructure"});
    if (!headless && !m_quitting)
        app("KrVisualStyleManager");
    apps({"KrDataLink", "KrSmartCalculator"});
    if (!m_quitting)
        app("KrBIMCommands");
    app("Kr3dFindIt");
    if (!atf && !headless)
        app("KrBlockLibraryPalette");
    apps({"KrVelmAssistantPalette", "KrFlatten", "KrDGNExport", "KrNewNoteEditor"});
    if (switches && switches->IsMemoryLeakDetection())
        app("MemoryLeakDetection");
}
