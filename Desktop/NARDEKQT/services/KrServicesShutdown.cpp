// The stop of the drawing kit and the application's shut-down sequence.
// Every step runs: one that fails is logged and the next goes on, so that
// the configuration and the profiles are still saved.
#include "KrAddinsModule.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrDatabaseModule.h"
#include "KrDocumentsModule.h"
#include "KrGeometryClipperImpl.h"
#include "KrKernelFeatures.h"
#include "KrKitHooksModule.h"
#include "KrLogger.h"
#include "KrMouseHook.h"
#include "KrProfileManager.h"
#include "KrProxyNotice.h"
#include "KrStartupSwitches.h"
#include "KrRegisteredCommands.h"
#include "KrResources.h"
#include "KrServicesCom.h"
#include "KrServicesParts.h"
#include "KrSession.h"
#include "KrSystemServicesImpl.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include "KrVectorizeDevice.h"
#include "KrWinLibrary.h"
#include "KrWvAPILoader.h"
#include "OdAssert.h"
#include "OdDbEntities.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

// Qt's clean-up routines (qAddPostRoutine), exported by QtCore.
Q_CORE_EXPORT void qt_call_post_routines();

#define KR_STOP_RECORD(function, message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1, message)

namespace {
// Runs one step; an error is logged with the step's name.
template <class F>
void guarded(const char* step, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        KR_STOP_RECORD("OnDWGDirectUninitialized",
                       QStringLiteral("Shut-down step %1 failed: %2").arg(QLatin1String(step), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        KR_STOP_RECORD("OnDWGDirectUninitialized", QStringLiteral("Shut-down step %1 failed").arg(QLatin1String(step)));
    }
}

bool resourceFlag(bool (CKrResources::*query)() const)
{
    const CKrResources* resources = GetKrResources();
    return resources && (resources->*query)();
}

// A module whose unloading fails is logged; the next one goes on.
void unload(const char* name)
{
    guarded(name, [name] { odrxDynamicLinker()->unloadModule(OdString(name)); });
}

void unloadIfLoaded(const char* name)
{
    if (odrxDynamicLinker()->getModule(OdString(name)))
        unload(name);
}

void uninitNamed(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        guarded(name, [name] { KrUnregisterNamedClass(name); });
}
} // namespace

void CKrSystemServicesImpl::ReleaseVstaHost()
{
    std::unique_ptr<CKrVstaRecord> record = std::move(m_parts->vsta);
    if (!record)
        return;
    if (record->destroyer)
        record->destroyer();
    if (record->module)
        KrWin::FreeLibrary(record->module);
}

void CKrSystemServicesImpl::StopDrawingSdk()
{
    if (m_sdkStartCount == 0 || --m_sdkStartCount > 0)
        return;
    guarded("TD_DgnUnderlay", [] { unload("TD_DgnUnderlay"); });
    guarded("PDFiumModule", [] { unloadIfLoaded("PDFiumModule"); });
    guarded("OnDWGDirectUninitialized", [this] { OnDWGDirectUninitialized(); });
    guarded("command count reactor", [] { DetachCmdCountReactor(odedRegCmds().get()); });
    guarded("UnloadedCommands.txt", [] {
        if (CKrSession* session = krSession())
            WriteUnloadedCommands(session->GetSessionFolder());
    });
    guarded("odUninitialize", [] { odUninitialize(); });
    guarded("editor", [this] { m_parts->editor.release(); });
    guarded("translators", [this] {
        if (m_application)
            m_application->SetTranslators(OdArray<QTranslator*>());
    });
}

void CKrSystemServicesImpl::OnDWGDirectUninitialized()
{
    CKrFacadeParts& p = *m_parts;
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool headless = m_application && m_application->GetStartupSwitches().IsHeadless();
    const bool product2 = GetKrResources() && GetKrResources()->isProduct(2);
    const bool atf = CKrTestUtils::IsATFMode();
    const bool gui = IsGuiApplication();

    // Qt's clean-up routines run only when the application itself ends.
    if (m_application && GetKrApplication() == m_application)
        guarded("post routines", [] { qt_call_post_routines(); });

    guarded("modules", [&] {
        for (const char* name : {"MemoryLeakDetection", "KrNewNoteEditor", "KrBIMCommands", "KrFlatten",
                                 "KrVelmAssistantPalette", "KrDGNExport", "Kr3dFindIt"})
            unload(name);
        if (!atf && !headless)
            unload("KrBlockLibraryPalette");
        unload("KrSmartCalculator");
        if (p.toolboxModulesLoaded)
            for (const char* name : {"TB_Properties", "Toolbox", "TB_MechanicalTx"})
                unload(name);
        if (!headless) {
            if (!atf) {
                unload("KrToolPalette");
                unload("KrBlockStructure");
            }
            unload("KrVisualStyleManager");
        }
        for (const char* name : {"KrDataLink", "KrCadExchange", "KrSTEPIO", "KrSheetGroupManager", "TD_Sm"})
            unload(name);
    });
    guarded("block editor reactor", [this] {
        if (m_ribbonUI)
            m_ribbonUI->DestroyBEditUIReactor();
    });
    guarded("command execution context", [this] { DestroyCommandExecutionContext(); });
    guarded("CKrTextEngine", [] { KrUnregisterNamedClass("CKrTextEngine"); });
    guarded("action macros", [&] { p.actionMacros->UnloadMacros(p.hostServices.get()); });
    guarded("mouse hook", [] { UnregisterMouseHookCommand(); });
    guarded("CKrGiXForm", [] { KrUnregisterNamedClass("CKrGiXForm"); });
    guarded("system language", [this] {
        if (CKrProfile* profile = m_profiles->GetCurrentProfile())
            profile->GetSystemPreferences().SetSavedSystemLanguage(int(QLocale::system().language()));
    });
    guarded("document reactors", [&] {
        if (m_ui)
            m_documents->RemoveReactor(m_ui.get());
    });
    guarded("macro-IDE host", [this] { ReleaseVstaHost(); });
    guarded("OLE server", [] {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1,
               QStringLiteral("Unregister OLE Server"));
        if (auto stopOleServer = GetKrComEntryPoints().stopOleServer)
            stopOleServer();
        if (auto revokeRunningObject = GetKrComEntryPoints().revokeRunningObject)
            revokeRunningObject();
    });
    guarded("editor reactor", [this] {
        if (const OdEditorPtr editor = odedEditor())
            if (m_editorReactor)
                editor->removeReactor(m_editorReactor.get());
    });
    guarded("editor", [&] {
        if (p.editor && p.sdkEditor) {
            p.editor->CopyTo(p.sdkEditor.get());
            p.editor->Clear();
            odedSetEditor(OdEditorPtr(p.sdkEditor));
        }
        p.editor.release();
        p.sdkEditor.release();
    });
    guarded("document reactors", [&] {
        m_documents->RemoveReactor(p.xrefReactor.get());
        m_documents->RemoveReactor(p.documentReactor.get());
    });
    guarded("grip update reactor", [this] {
        if (const OdEditorPtr editor = odedEditor())
            if (m_gripReactor)
                editor->removeReactor(m_gripReactor.get());
    });
    guarded("format libraries", [&] { p.io->FreeLibraries(); });
    guarded("modules", [&] {
        for (const char* name : {"Kr3DConnexion", "CADenas", "PDFImport", "DGNImport", "ArcText", "XtraTools",
                                 "LispExtension", "ComUnix", "KrStandards"})
            unload(name);
        unloadIfLoaded("KrDataExtractor");
        unloadIfLoaded("KrTrackers");
        if (!headless && gui)
            unload("KrDesignResources");
        unload("DbConstraints.dll");
        if (!headless)
            unload("KrAssocPattern");
        unload("KrConstraints");
        if (!headless)
            for (const char* name : {"KrCustomBlockConstraintConverter", "KrCustomizableConstraintBlock",
                                     "KrCustomizableConstraintBlockBase", "KrCustomBlockConverter",
                                     "KrCustomizableBlocks", "KrCustomizableBlocksBase", "KrDrawingCompare",
                                     "KrCenterline"})
                unload(name);
        for (const char* name : {"QdCentermark", "QdAutoSplitDimension", "KrVersionManager", "KrImageProcessing"})
            unloadIfLoaded(name);
        if (gui)
            unload("KRWin7Preview");
        const QString moduleFile = KrResourcesModuleFilename();
        if (!moduleFile.isEmpty() && QFileInfo::exists(QDir(CKrUtils::applicationDirPath()).filePath(moduleFile)))
            unload(moduleFile.left(moduleFile.size() - 11).toUtf8().constData());
        if (!headless)
            unload("KrGripPoints");
        for (const char* name : {"KRProperties", "KrCurves", "TD_DynBlocks", "KRCIP", "KrEvalWatcher"})
            unload(name);
    });
    guarded("Wv API", [&] {
        if (!headless && resourceFlag(&CKrResources::apiWvAPI))
            CKrWvAPILoader::Get().UnloadModule();
        CKrWvAPILoader::Get().Uninit();
        if (::GetWvAPIHelper() == &p.wvApiHelper)
            SetWvAPIHelper(nullptr);
    });
    guarded("modules", [&] {
        if (!product2)
            unload("KrSketchupExport");
        unload("KRCommands");
        unload("KRDimCommands");
        if (!headless)
            unload("KrPL");
        unload("TD_3DSolidHistory");
        if (IsDotNetInstalled()) {
            unload("KrManagedCommands");
            if (!headless)
                unload("TD_Mgd.dll");
        }
        for (const QString& family : AecEnablerFamilies()) {
            unload(family.toLatin1().constData());
            for (int n = 10; n <= 120; ++n)
                unload(QStringLiteral("%1%2").arg(family).arg(n).toLatin1().constData());
        }
    });
    guarded("civil enablers", [&] { p.civilReactor.reset(); });
    guarded("modules", [&] {
        linker->removeReactor(&p.autoModuleLoader);
        unload("ExtCommands");
        if (gui)
            unload("GestureWidget");
        if (resourceFlag(&CKrResources::featureCloudStorage))
            for (const char* name : {"KrCloudStorage", "KrCloudCommenting", "KrCloudStorageProtocol", "KrQRCode"})
                unload(name);
        for (const char* name : {"KrNotificationsWidget", "KrNotificationsTestFramework", "KrDatasmithExport"})
            unload(name);
    });
    guarded("networking", [this] {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1,
               QStringLiteral("Uninitialize Networking"));
        StopNetworking();
    });
    guarded("profiles", [this] {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1,
               QStringLiteral("Uninitialize Profile Manager"));
        m_profiles->ShutDown();
    });
    guarded("unreferenced modules", [linker] { linker->unloadUnreferenced(); });

    uninitNamed({"CKrMultiModesGripPE", "CKrEntityDimensionInfoPE", "CKrCommandDimExt", "CKrEntityDraggingPreview",
                 "CKrDraggingPreviewOverride", "CKrDraggingPreview"});
    guarded("CKrDocumentImpl", [] { KrUnregisterDocumentClass(); });
    uninitNamed({"CKrSubentRxPath", "CKrSubentPath"});
    guarded("CKrBagFilerImpl", [] { KrUnregisterBagFilerClasses(); });

    guarded("view extensions", [] { KrRemoveViewExtensions(); });
    guarded("CKrAbstractViewTableRecordPE", [] { CKrAbstractViewTableRecordPE::rxUninit(); });
    guarded("CKrAbstractViewportTableRecordPE", [] { CKrAbstractViewportTableRecordPE::rxUninit(); });
    guarded("CKrAbstractViewportPE", [] { CKrAbstractViewportPE::rxUninit(); });
    guarded("CKrAbstractViewPE", [] { CKrAbstractViewPE::rxUninit(); });
    uninitNamed({"CKrMarkupPE", "CKrCommentingContextPE", "CKrGsViewGate", "CKrGiLayerTraits",
                 "CKrGiContextForDbDatabase"});
    guarded("layout paper", [] { odrxDelX(odDbRegisteredDwgClass(OdDwgType::kLayout), OdDbLayoutPaperPE::desc()); });

    uninitNamed({"CKrAppInfo", "CKrGripMenuEx", "CKrGripMenu"});
    guarded("CKrGeometryClipperImpl", [] { CKrGeometryClipperImpl::rxUninit(); });
    guarded("CKrGeometryClipper", [] { CKrGeometryClipper::rxUninit(); });
    guarded("undo controllers", [] { KrUnregisterUndoControllerClasses(); });
    uninitNamed({"CKrFileBuf", "CKrSelectionSetReactor2", "CKrSelectionSetReactor", "CKrEditorReactor_private",
                 "CKrEditorReactor"});
    guarded("CKrEditor", [] { CKrEditor::rxUninit(); });

    guarded("overrules", [&] {
        OdRxOverrule::removeOverrule(OdDbRasterImage::desc(), &p.rasterOverrule);
        if (KrIsDynamicUcsEnabled())
            OdRxOverrule::removeOverrule(odDbRegisteredDwgClass(OdDwgType::k3dSolid), &p.solidOverrule);
        OdRxOverrule::removeOverrule(odDbRegisteredDwgClass(OdDwgType::kSpline), &p.splineOverrule);
    });

    uninitNamed({"CKrLayoutManagerReactor", "CKrCustomOsnapInfo", "CKrDocumentManagerReactor",
                 "CKrInputContextReactor", "CKrBitmapDevice", "CKrInputPointManager"});
    guarded("CKrCommandContext", [] { CKrCommandContext::rxUninit(); });
    uninitNamed({"CKrDocumentIterator", "CKrDocument", "CKrDatabaseReactor"});
    guarded("CKrDatabaseImpl", [] { KrUnregisterDatabaseClasses(); });
    uninitNamed({"CKrGsPE"});
    guarded("CKrVectorizeDevice", [] { CKrVectorizeDevice::rxUninit(); });
    uninitNamed({"CKrViewImpl", "CKrView", "CKrHairlineModule", "CKrModule", "CKrNoteEditor", "CKrNoteGlyph",
                 "CKrNoteLine", "CKrNoteMarker"});

    if (gui)
        guarded("proxy notice", [] { CKrProxyNotice::Destroy(); });
    guarded("host services", [&] { p.hostServices.release(); });
    guarded("extensions", [this] {
        if (GetKrSystemServices() == this)
            SetKrSystemServices(nullptr);
        if (odGetAssertFunc() == &CKrSystemServicesImpl::OdaAssertHandler)
            odSetAssertFunc(nullptr);
        RemoveKrExtensions();
    });
}
