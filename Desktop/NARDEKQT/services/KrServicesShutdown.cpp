// The stop of the drawing kit and the application's shut-down sequence.
// Every step runs: one that fails is logged with its name and the next goes
// on, so that the configuration and the profiles are still saved. Module
// unloads and class removals are steps of their own inside their group.
#include "KrActionMacro.h"
#include "KrAddinsModule.h"
#include "KrCapiBagFiler.h"
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrDocInitCommand.h"
#include "KrDatabaseModule.h"
#include "KrKitExtensions.h"
#include "KrUndoControllers.h"
#include "KrDocumentsModule.h"
#include "KrGeometryClipperImpl.h"
#include "KrKernelFeatures.h"
#include "KrKitHooksModule.h"
#include "KrLogger.h"
#include "KrMouseHook.h"
#include "KrProfileManager.h"
#include "KrProxyNotice.h"
#include "KrRefEditUI.h"
#include "KrStartupSwitches.h"
#include "KrSetVarValidator.h"
#include "KrSteps.h"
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
#include <vector>

// Qt's clean-up routines (qAddPostRoutine), exported by QtCore.
Q_CORE_EXPORT void qt_call_post_routines();

namespace {
// Failure handler that runStopSteps hands to KrRunSteps. With no error text the message stops
// after the name, so a step "editor" gives "Shut-down step editor failed".
void logStopFailure(const char* step, const QString& error)
{
    // Both values go into one arg call, which fills the places in a single pass: a "%1" inside the
    // error text is therefore not taken for a place to fill.
    const QString message = error.isEmpty()
                                ? QStringLiteral("Shut-down step %1 failed").arg(QLatin1String(step))
                                : QStringLiteral("Shut-down step %1 failed: %2").arg(QLatin1String(step), error);
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1, message);
}

// Runs every step; a failing one is logged and the next goes on.
void runStopSteps(const std::vector<CKrStep>& steps)
{
    KrRunSteps(steps, logStopFailure);
}

// Takes a pointer to a query method of CKrResources, so one null test serves each flag. Without
// resources the answer is false, and the feature counts as switched off.
bool stopResourceFlag(bool (CKrResources::*query)() const)
{
    const CKrResources* resources = GetKrResources();
    return resources && (resources->*query)();
}

// The name must outlive the run of the step.
CKrStep moduleUnload(const char* name)
{
    // The name is both the step's label in the log and the module to unload. The lambda keeps only
    // the pointer and makes the OdString when the step runs.
    return {name, [name] { odrxDynamicLinker()->unloadModule(OdString(name)); }};
}

// Like moduleUnload, with the same demand on the name's lifetime, but the linker is asked first
// whether it has the module. One that is not loaded is passed over and no unload is tried.
CKrStep moduleUnloadIfLoaded(const char* name)
{
    return {name, [name] {
                if (odrxDynamicLinker()->getModule(OdString(name)))
                    odrxDynamicLinker()->unloadModule(OdString(name));
            }};
}

// The steps are built and run before the function returns, so the names need to live only as long
// as the call. Literals meet this, and so does a buffer that the caller holds, as in
// unloadEditionModule.
void unloadModules(std::initializer_list<const char*> names)
{
    std::vector<CKrStep> steps;
    for (const char* name : names)
        steps.push_back(moduleUnload(name));
    runStopSteps(steps);
}

// The question whether a module is loaded is put when its own step runs, not when the list is
// built. A module that an earlier unload took along is therefore no longer asked to unload.
void unloadModulesIfLoaded(std::initializer_list<const char*> names)
{
    std::vector<CKrStep> steps;
    for (const char* name : names)
        steps.push_back(moduleUnloadIfLoaded(name));
    runStopSteps(steps);
}

// Removal by text: the name is the key given to KrUnregisterNamedClass and the label in the log.
// It needs no header of the class, unlike the steps that call a class's own rxUninit.
CKrStep namedClassRemoval(const char* name)
{
    return {name, [name] { KrUnregisterNamedClass(name); }};
}

// The resources' module file, less "_24.7_17.tx", when it lies in the
// program folder.
void unloadEditionModule()
{
    // An empty name or a file that is not in the program folder ends the function, so no unload is
    // tried for an edition that is not installed.
    const QString moduleFile = KrResourcesModuleFilename();
    if (moduleFile.isEmpty() || !QFileInfo::exists(QDir(CKrUtils::applicationDirPath()).filePath(moduleFile)))
        return;
    // The suffix has 11 characters. "Abc_24.7_17.tx" has 14, so left(3) gives "Abc". A change of
    // the suffix needs a change of this number too. The byte array stays alive until the unload
    // has run.
    const QByteArray name = moduleFile.left(moduleFile.size() - 11).toUtf8();
    unloadModules({name.constData()});
}

// Each family's bare name, then the name with 10 to 120.
void unloadAecEnablers()
{
    // The names are gathered completely before any step takes a pointer into them, and the vector
    // lives until runStopSteps returns. Each family gives 112 names: the bare one and 111 numbered
    // ones.
    std::vector<QByteArray> names;
    for (const QString& family : AecEnablerFamilies()) {
        names.push_back(family.toLatin1());
        for (int n = 10; n <= 120; ++n)
            names.push_back(QStringLiteral("%1%2").arg(family).arg(n).toLatin1());
    }
    std::vector<CKrStep> steps;
    for (const QByteArray& name : names)
        steps.push_back(moduleUnload(name.constData()));
    runStopSteps(steps);
}

// CKrDocumentImpl and CKrBagFilerImpl are removed by functions of their own, the rest by name. The
// group runs after the named modules and the unreferenced ones are unloaded, since a module may
// still use these classes while it goes.
void unregisterDocumentClasses()
{
    runStopSteps({
        namedClassRemoval("CKrMultiModesGripPE"),
        namedClassRemoval("CKrEntityDimensionInfoPE"),
        namedClassRemoval("CKrCommandDimExt"),
        namedClassRemoval("CKrEntityDraggingPreview"),
        namedClassRemoval("CKrDraggingPreviewOverride"),
        namedClassRemoval("CKrDraggingPreview"),
        {"CKrDocumentImpl", [] { KrUnregisterDocumentClass(); }},
        namedClassRemoval("CKrSubentRxPath"),
        namedClassRemoval("CKrSubentPath"),
        {"CKrBagFilerImpl", [] { KrUnregisterBagFilerClasses(); }},
    });
}

// Runs after KrRemoveViewExtensions, so that the extensions are taken off before the classes are
// unregistered. The first four classes have their own rxUninit; the others go by name.
void unregisterViewClasses()
{
    runStopSteps({
        {"CKrAbstractViewTableRecordPE", [] { CKrAbstractViewTableRecordPE::rxUninit(); }},
        {"CKrAbstractViewportTableRecordPE", [] { CKrAbstractViewportTableRecordPE::rxUninit(); }},
        {"CKrAbstractViewportPE", [] { CKrAbstractViewportPE::rxUninit(); }},
        {"CKrAbstractViewPE", [] { CKrAbstractViewPE::rxUninit(); }},
        namedClassRemoval("CKrMarkupPE"),
        namedClassRemoval("CKrCommentingContextPE"),
        namedClassRemoval("CKrGsViewGate"),
        namedClassRemoval("CKrGiLayerTraits"),
        namedClassRemoval("CKrGiContextForDbDatabase"),
    });
}

// Runs when the editor reactor is removed and the kit's editor is back in place, so the active
// editor should no longer depend on these classes. CKrEditor comes last in the list, after the
// reactor and clipper classes.
void unregisterEditorClasses()
{
    runStopSteps({
        namedClassRemoval("CKrAppInfo"),
        namedClassRemoval("CKrGripMenuEx"),
        namedClassRemoval("CKrGripMenu"),
        {"CKrGeometryClipperImpl", [] { CKrGeometryClipperImpl::rxUninit(); }},
        {"CKrGeometryClipper", [] { CKrGeometryClipper::rxUninit(); }},
        {"undo controllers", [] { KrUnregisterUndoControllerClasses(); }},
        namedClassRemoval("CKrFileBuf"),
        namedClassRemoval("CKrSelectionSetReactor2"),
        namedClassRemoval("CKrSelectionSetReactor"),
        namedClassRemoval("CKrEditorReactor_private"),
        namedClassRemoval("CKrEditorReactor"),
        {"CKrEditor", [] { CKrEditor::rxUninit(); }},
    });
}

// The last group of classes. It follows RemoveOverrules, so the overrules are detached while these
// classes are still registered.
void unregisterRuntimeClasses()
{
    runStopSteps({
        namedClassRemoval("CKrLayoutManagerReactor"),
        namedClassRemoval("CKrCustomOsnapInfo"),
        namedClassRemoval("CKrDocumentManagerReactor"),
        namedClassRemoval("CKrInputContextReactor"),
        namedClassRemoval("CKrBitmapDevice"),
        namedClassRemoval("CKrInputPointManager"),
        {"CKrCommandContext", [] { CKrCommandContext::rxUninit(); }},
        namedClassRemoval("CKrDocumentIterator"),
        namedClassRemoval("CKrDocument"),
        namedClassRemoval("CKrDatabaseReactor"),
        {"CKrDatabaseImpl", [] { KrUnregisterDatabaseClasses(); }},
        namedClassRemoval("CKrGsPE"),
        {"CKrVectorizeDevice", [] { CKrVectorizeDevice::rxUninit(); }},
        namedClassRemoval("CKrViewImpl"),
        namedClassRemoval("CKrView"),
        namedClassRemoval("CKrHairlineModule"),
        namedClassRemoval("CKrModule"),
        namedClassRemoval("CKrNoteEditor"),
        namedClassRemoval("CKrNoteGlyph"),
        namedClassRemoval("CKrNoteLine"),
        namedClassRemoval("CKrNoteMarker"),
    });
}

// Needs a session for the folder to write to; without one nothing is written. StopDrawingSdk calls
// it after the command count reactor is detached and before odUninitialize, while the kit is still
// up.
void writeUnloadedCommandsOfSession()
{
    if (CKrSession* session = krSession())
        WriteUnloadedCommands(session->GetSessionFolder());
}

// The caller passes the GUI state it read at the start of the shut-down, while the cloud storage
// flag is asked here. If the flag is off, or there are no resources, the four cloud modules are
// left alone.
void unloadServiceModules(bool gui)
{
    unloadModules({"ExtCommands"});
    if (gui)
        unloadModules({"GestureWidget"});
    if (stopResourceFlag(&CKrResources::featureCloudStorage))
        unloadModules({"KrCloudStorage", "KrCloudCommenting", "KrCloudStorageProtocol", "KrQRCode"});
    unloadModules({"KrNotificationsWidget", "KrNotificationsTestFramework", "KrDatasmithExport"});
}

// Both dialog registrations are called with false before the notice object is destroyed, so that
// neither dialog can be called up through a registration that outlives it. Without a GUI there is
// nothing to undo.
void destroyProxyNotice(bool gui)
{
    if (!gui)
        return;
    KrRegisterProxyInfoDialog(false);
    KrRegisterNewWorkspaceDialog(false);
    CKrProxyNotice::Destroy();
}

// Either entry point may be null, so each is tested by itself and a missing one does not hold back
// the other. The server is stopped before its registration is revoked.
void stopAutomationOleServer()
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1,
           QStringLiteral("Unregister OLE Server"));
    if (auto stopOleServer = GetKrComEntryPoints().stopOleServer)
        stopOleServer();
    if (auto revokeAutomationServer = GetKrComEntryPoints().revokeAutomationServer)
        revokeAutomationServer();
}
} // namespace

// The conditions of the unloads, read again at shut-down.
struct CKrSystemServicesImpl::CKrStopRun
{
    // A missing application counts as not headless, and missing resources as not product 2. With
    // neither, the unloads guarded by "not headless" and "not product 2" are therefore tried.
    explicit CKrStopRun(CKrApplication* application)
        : headless(application && application->GetStartupSwitches().IsHeadless()),
          product2(GetKrResources() && GetKrResources()->isProduct(2)),
          atf(CKrTestUtils::IsATFMode()),
          gui(IsGuiApplication())
    {
    }

    // The answers are fixed once for the whole run, so later steps do not change course when the
    // objects asked here are already gone. The steps hold a reference to this struct, which must
    // outlive them.
    const bool headless;
    const bool product2;
    const bool atf;
    const bool gui;
};

// Called at shut-down as the step "macro-IDE host". It may be called again: with no record it does
// nothing.
void CKrSystemServicesImpl::ReleaseVstaHost()
{
    // Moving the record out empties m_parts->vsta at once, so a second call cannot run the
    // destroyer or free the library again, even if the destroyer throws.
    std::unique_ptr<CKrVstaRecord> record = std::move(m_parts->vsta);
    if (!record)
        return;
    // The destroyer comes before FreeLibrary, because code that lies in a library cannot run once
    // the library is unmapped.
    if (record->destroyer)
        record->destroyer();
    if (record->module)
        KrWin::FreeLibrary(record->module);
}

// Counterpart of a counted start: only the stop that brings the count to zero tears the kit down.
// After two starts the first stop goes from 2 to 1 and returns, the second reaches 0 and runs the
// steps, and a third finds 0 and returns.
void CKrSystemServicesImpl::StopDrawingSdk()
{
    // The zero test must come first: it keeps a surplus stop from decrementing the count below
    // zero.
    if (m_sdkStartCount == 0 || --m_sdkStartCount > 0)
        return;
    // Steps that use the kit, such as those that go through odrxDynamicLinker and odedRegCmds,
    // stand before odUninitialize. The editor is released here once more because RestoreKitEditor,
    // which normally drops that reference, may have failed before its end.
    runStopSteps({
        moduleUnload("TD_DgnUnderlay"),
        moduleUnloadIfLoaded("PDFiumModule"),
        {"OnDWGDirectUninitialized", [this] { OnDWGDirectUninitialized(); }},
        // In the start's reverse order: the count sees the command go.
        {"document initialisation command", [] { KrUnregisterDocInitCommand(); }},
        {"command count reactor", [] { DetachCmdCountReactor(odedRegCmds().get()); }},
        {"UnloadedCommands.txt", [] { writeUnloadedCommandsOfSession(); }},
        {"odUninitialize", [] { odUninitialize(); }},
        {"editor", [this] { m_parts->editor.release(); }},
        {"translators", [this] { RemoveTranslators(); }},
    });
}

// Takes the application's parts off the kit while the kit still runs. Reactors and modules go
// first, then networking and profiles, then the classes, and last the services' global
// registrations. RemoveExtensions must stay at the end: it clears the pointer behind
// GetKrSystemServices, which earlier steps may still need.
void CKrSystemServicesImpl::OnDWGDirectUninitialized()
{
    // Lives on this stack frame while the steps refer to it, which holds because runStopSteps
    // returns only after the last step.
    const CKrStopRun run(m_application);
    // Some places in the list are bound to others. The action macros need the host services, which
    // are released near the end. The system language is set in the current profile before the
    // profiles shut down. The editor reactor is removed before the kit's editor returns, because
    // odedEditor() gives another object afterwards.
    runStopSteps({
        {"post routines", [this] { CallPostRoutines(); }},
        {"late modules", [this, &run] { UnloadLateModules(run); }},
        {"block editor reactor", [this] { DestroyBlockEditorReactor(); }},
        {"command execution context", [this] { DestroyCommandExecutionContext(); }},
        {"CKrTextEngine", [] { KrUnregisterNamedClass("CKrTextEngine"); }},
        {"action macros", [this] { m_parts->actionMacros->UnloadMacros(m_parts->hostServices.get()); }},
        {"mouse hook", [] { UnregisterMouseHookCommand(); }},
        {"CKrGiXForm", [] { KrUnregisterNamedClass("CKrGiXForm"); }},
        {"system-variable validator", [] { CKrSetVarValidator::DestroyValidator(); }},
        {"system language", [this] { SaveSystemLanguage(); }},
        {"UI document reactor", [this] { RemoveUIDocumentReactor(); }},
        {"macro-IDE host", [this] { ReleaseVstaHost(); }},
        {"OLE server", [] { stopAutomationOleServer(); }},
        {"editor reactor", [this] { RemoveEditorReactor(); }},
        {"editor", [this] { RestoreKitEditor(); }},
        {"document reactors", [this] { RemoveDocumentReactors(); }},
        {"grip update reactor", [this] { RemoveGripUpdateReactor(); }},
        {"format libraries", [this] { m_parts->io->FreeLibraries(); }},
        {"editing modules", [this, &run] { UnloadEditingModules(run); }},
        {"Wv API", [this, &run] { StopWvAPI(run); }},
        {"command modules", [this, &run] { UnloadCommandModules(run); }},
        {"AEC object enablers", [] { unloadAecEnablers(); }},
        {"civil enablers", [this] { m_parts->civilReactor.reset(); }},
        {"module loader", [this] { odrxDynamicLinker()->removeReactor(&m_parts->autoModuleLoader); }},
        {"service modules", [&run] { unloadServiceModules(run.gui); }},
        {"networking", [this] { ShutDownNetworking(); }},
        {"profiles", [this] { ShutDownProfiles(); }},
        // The profiles' last save wrote the add-in list: the manager stops listening.
        {"add-in manager", [this] { m_profiles->RemoveReactor(m_applications->GetProfileReactor()); }},
        {"unreferenced modules", [] { odrxDynamicLinker()->unloadUnreferenced(); }},
        {"document classes", [] { unregisterDocumentClasses(); }},
        {"view extensions", [] { KrRemoveViewExtensions(); }},
        {"view classes", [] { unregisterViewClasses(); }},
        {"layout paper", [] { odrxDelX(odDbRegisteredDwgClass(OdDwgType::kLayout), OdDbLayoutPaperPE::desc()); }},
        {"editor classes", [] { unregisterEditorClasses(); }},
        {"overrules", [this] { RemoveOverrules(); }},
        {"run-time classes", [] { unregisterRuntimeClasses(); }},
        {"proxy notice", [&run] { destroyProxyNotice(run.gui); }},
        {"print preview window", [] { KrRegisterPreviewDialog(false); }},
        {"host services", [this] { m_parts->hostServices.release(); }},
        {"extensions", [this] { RemoveExtensions(); }},
    });
}

// ---------------------------------------------------------------------------
// The steps of the shut-down

void CKrSystemServicesImpl::RemoveTranslators()
{
    // An empty array replaces the list, so the application holds no translators from here on. It
    // is the last step of StopDrawingSdk, so texts of earlier steps can still be translated.
    if (m_application)
        m_application->SetTranslators(OdArray<QTranslator*>());
}

// Qt's clean-up routines run only when the application itself ends.
void CKrSystemServicesImpl::CallPostRoutines()
{
    // The routines belong to the whole process. The comparison makes sure that services without an
    // application, or with one that is not the registered application, do not run them.
    if (m_application && GetKrApplication() == m_application)
        qt_call_post_routines();
}

// ATF mode and a headless run leave out different modules. In ATF mode with a window,
// KrVisualStyleManager is unloaded, but KrBlockLibraryPalette, KrToolPalette and KrBlockStructure
// are not.
void CKrSystemServicesImpl::UnloadLateModules(const CKrStopRun& run)
{
    unloadModules({"MemoryLeakDetection", "KrNewNoteEditor", "KrBIMCommands", "KrFlatten", "KrVelmAssistantPalette",
                   "KrDGNExport", "Kr3dFindIt"});
    if (!run.atf && !run.headless)
        unloadModules({"KrBlockLibraryPalette"});
    unloadModules({"KrSmartCalculator"});
    // The flag in m_parts records whether the toolbox modules were loaded, so they are unloaded
    // only in that case.
    if (m_parts->toolboxModulesLoaded)
        unloadModules({"TB_Properties", "Toolbox", "TB_MechanicalTx"});
    if (!run.headless) {
        if (!run.atf)
            unloadModules({"KrToolPalette", "KrBlockStructure"});
        unloadModules({"KrVisualStyleManager"});
    }
    unloadModules({"KrDataLink", "KrCadExchange", "KrSTEPIO", "KrSheetGroupManager", "TD_Sm"});
}

// The ribbon may not exist, and then only its own reactor is skipped: the reference-edit reactor
// is destroyed in either case.
void CKrSystemServicesImpl::DestroyBlockEditorReactor()
{
    if (m_ribbonUI)
        m_ribbonUI->DestroyBEditUIReactor();
    DestroyRefEditUIReactor();
}

// The next start compares the system language with this one.
void CKrSystemServicesImpl::SaveSystemLanguage()
{
    // Stored as the number of the QLocale language. Without a current profile nothing is kept. It
    // must run before ShutDownProfiles, or the value would miss the last save.
    if (CKrProfile* profile = m_profiles->GetCurrentProfile())
        profile->GetSystemPreferences().SetSavedSystemLanguage(int(QLocale::system().language()));
}

// Only detaches: m_ui keeps the object, which must still be alive here because the document
// manager is given its plain pointer.
void CKrSystemServicesImpl::RemoveUIDocumentReactor()
{
    if (m_ui)
        m_documents->RemoveReactor(m_ui.get());
}

// Works on the editor that is active before RestoreKitEditor. The local smart pointer holds the
// editor during the call, and either of the two may be missing.
void CKrSystemServicesImpl::RemoveEditorReactor()
{
    if (const OdEditorPtr editor = odedEditor())
        if (m_editorReactor)
            editor->removeReactor(m_editorReactor.get());
}

// The kit's editor takes its place back.
void CKrSystemServicesImpl::RestoreKitEditor()
{
    CKrFacadeParts& p = *m_parts;
    // The state is copied before the application's editor is cleared; the other way round the kit
    // would get an empty editor. If either editor is missing, the active one is left as it is.
    if (p.editor && p.sdkEditor) {
        p.editor->CopyTo(p.sdkEditor.get());
        p.editor->Clear();
        odedSetEditor(OdEditorPtr(p.sdkEditor));
    }
    // The references are dropped in both cases. After a restore the kit's editor lives on, because
    // odedSetEditor was given a smart pointer of its own.
    p.editor.release();
    p.sdkEditor.release();
}

// The reactors are detached, not destroyed; their owners keep them. The add-in manager may have no
// document reactor, hence the test on that one.
void CKrSystemServicesImpl::RemoveDocumentReactors()
{
    m_documents->RemoveReactor(m_parts->xrefReactor.get());
    m_documents->RemoveReactor(m_parts->documentReactor.get());
    m_documents->RemoveReactor(KrDatabaseUserTimerReactor());
    if (CKrDocumentManagerReactor* addins = m_applications->GetDocumentReactor())
        m_documents->RemoveReactor(addins);
}

// The same pattern as RemoveEditorReactor, but run after RestoreKitEditor: odedEditor() now gives
// the kit's editor if the exchange took place.
void CKrSystemServicesImpl::RemoveGripUpdateReactor()
{
    if (const OdEditorPtr editor = odedEditor())
        if (m_gripReactor)
            editor->removeReactor(m_gripReactor.get());
}

// Names are unloaded in the order written. The two "if loaded" lists ask the linker first, the
// others go straight to the unload. With a window system missing but not headless,
// KrDesignResources and KRWin7Preview are left out while KrGripPoints still goes.
void CKrSystemServicesImpl::UnloadEditingModules(const CKrStopRun& run)
{
    unloadModules({"Kr3DConnexion", "CADenas", "PDFImport", "DGNImport", "ArcText", "XtraTools", "LispExtension",
                   "ComUnix", "KrStandards"});
    unloadModulesIfLoaded({"KrDataExtractor", "KrTrackers"});
    if (!run.headless && run.gui)
        unloadModules({"KrDesignResources"});
    unloadModules({"DbConstraints.dll"});
    if (!run.headless)
        unloadModules({"KrAssocPattern"});
    unloadModules({"KrConstraints"});
    if (!run.headless)
        unloadModules({"KrCustomBlockConstraintConverter", "KrCustomizableConstraintBlock",
                       "KrCustomizableConstraintBlockBase", "KrCustomBlockConverter", "KrCustomizableBlocks",
                       "KrCustomizableBlocksBase", "KrDrawingCompare", "KrCenterline"});
    unloadModulesIfLoaded({"QdCentermark", "QdAutoSplitDimension", "KrVersionManager", "KrImageProcessing"});
    if (run.gui)
        unloadModules({"KRWin7Preview"});
    unloadEditionModule();
    if (!run.headless)
        unloadModules({"KrGripPoints"});
    unloadModules({"KRProperties", "KrCurves", "TD_DynBlocks", "KRCIP", "KrEvalWatcher"});
}

// UnloadModule depends on the feature flag and the headless state, but Uninit runs in each case,
// and after it.
void CKrSystemServicesImpl::StopWvAPI(const CKrStopRun& run)
{
    if (!run.headless && stopResourceFlag(&CKrResources::apiWvAPI))
        CKrWvAPILoader::Get().UnloadModule();
    CKrWvAPILoader::Get().Uninit();
    // The helper is a member of m_parts, so the global pointer must not outlive it. It is cleared
    // only while it still points to this one; a helper set by another owner stays.
    if (::GetWvAPIHelper() == &m_parts->wvApiHelper)
        SetWvAPIHelper(nullptr);
}

void CKrSystemServicesImpl::UnloadCommandModules(const CKrStopRun& run)
{
    if (!run.product2)
        unloadModules({"KrSketchupExport"});
    unloadModules({"KRCommands", "KRDimCommands"});
    if (!run.headless)
        unloadModules({"KrPL"});
    unloadModules({"TD_3DSolidHistory"});
    if (IsDotNetInstalled()) {
        unloadModules({"KrManagedCommands"});
        if (!run.headless)
            unloadModules({"TD_Mgd.dll"});
    }
}

// The log line is written before the call, so a stop that hangs in the networking can be placed
// from the log.
void CKrSystemServicesImpl::ShutDownNetworking()
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1,
           QStringLiteral("Uninitialize Networking"));
    StopNetworking();
}

// The manager is shut down but not destroyed: the next step still calls RemoveReactor on it.
void CKrSystemServicesImpl::ShutDownProfiles()
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OnDWGDirectUninitialized", 0x21, 1,
           QStringLiteral("Uninitialize Profile Manager"));
    m_profiles->ShutDown();
}

// The overrules are members of m_parts and the kit holds their addresses, so they must be removed
// before m_parts goes. Each removal names the class together with the overrule object; the one for
// solids depends on the dynamic UCS setting.
void CKrSystemServicesImpl::RemoveOverrules()
{
    CKrFacadeParts& p = *m_parts;
    OdRxOverrule::removeOverrule(OdDbRasterImage::desc(), &p.rasterOverrule);
    if (KrIsDynamicUcsEnabled())
        OdRxOverrule::removeOverrule(odDbRegisteredDwgClass(OdDwgType::k3dSolid), &p.solidOverrule);
    OdRxOverrule::removeOverrule(odDbRegisteredDwgClass(OdDwgType::kSpline), &p.splineOverrule);
}

// The global pointers are cleared only while they still refer to this object or its handler, so
// that a successor's registration is not undone. The block query is replaced by an empty one
// without such a test.
void CKrSystemServicesImpl::RemoveExtensions()
{
    if (GetKrSystemServices() == this)
        SetKrSystemServices(nullptr);
    if (odGetAssertFunc() == &CKrSystemServicesImpl::OdaAssertHandler)
        odSetAssertFunc(nullptr);
    KrSetUndoingBlockQuery({});
    RemoveKrExtensions();
}
