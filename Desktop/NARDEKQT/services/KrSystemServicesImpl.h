#pragma once
// The application's system services facade: file search, alerts, output,
// command posting, the document manager, profiles, the UI manager and the
// start and end of the drawing kit.
//
// The class is implemented in several files, one per area; each area keeps
// its declarations in its own block below.
#include "KrApplications.h"
#include "KrDocumentManager.h"
#include "KrODASystemServices.h"
#include "OdEditor.h"
#include "KrProfileManager.h"
#include "KrResBufList.h"
#include "KrServicesModule.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include <atomic>
#include <QList>
#include <QMap>
#include <mutex>

class CKrModuleHandler;
class CKrWvAPIHelperImpl;
struct IDispatch;

class CKrSystemServicesImpl : public CKrSystemServices
{
public:
    // The parts the upper layers make (UI manager, ribbon, reactors,
    // security, command execution context) are handed over; missing ones
    // leave their steps out.
    explicit CKrSystemServicesImpl(CKrApplication* application,
                                   CKrSystemServicesParts parts = CKrSystemServicesParts());
    ~CKrSystemServicesImpl() override;
    CKrApplication* GetApplication() const override { return m_application; }

    // --- facade, start and end of the drawing kit, quit, alerts -----------
    // The facade's operations in the order of the kernel's facade table;
    // positions the kernel interface declares are overrides.
    bool GetPassword(const CKrString& file, bool reserved, OdString& password) override;
    bool CanCreateFile(const CKrString& path) override;
    CKrMainFrame* GetMainFrame() const override;
    QWidget* GetMainWidget() override;
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override;
    void Beep() override;
    // The stacked buttons stretch to the box's width.
    int AskQuestion(const CKrString& text, const CKrString& title, const QStringList& buttons,
                    QWidget* parent) override;
    CKrDocumentManager& GetDocumentManager() override { return *m_documents; }
    CKrHostAppServices* GetHostAppServices() const override;
    // The host services that make and read drawings: the kit's start makes
    // them; a caller that runs without the kit (a test) may give its own,
    // null taking them away again.
    void SetHostAppServices(CKrHostAppServices* host);
    CODASystemServices& GetOdaSystemServices() { return m_odaServices; }
    void* GetUnusedHook() const override { return nullptr; }
    CKrProfileManager& GetProfileManager() override { return *m_profiles; }
    CKrIO& GetIO();
    CKrApplications& GetApplications() override { return *m_applications; }
    // The macro-IDE host's entry with the services and the three arguments;
    // null without the host library or its entry.
    void* GetVstaHost(void* a, void* b, void* c);
    void UpdateRibbonFrame(bool enable);
    // The automation application's IDispatch with a reference for the
    // caller (the automation server's hook), or null.
    IDispatch* GetApplicationDispatch() const;
    CKrUI* GetUI() override { return m_ui.get(); }
    // Off the GUI thread the exit is posted to the GUI thread.
    void Quit(int exitCode) override;
    bool IsQuitting() const override { return m_quitting; }
    int GetQuitExitCode() const override { return m_quitExitCode; }
    bool UserBreak() override;
    void SetUserBreak(bool pending) override { m_userBreakPending = pending; }
    void* GetPointHook() const override { return nullptr; }
    int GetSystemCodePage() const { return m_systemCodePage; }
    void SetSystemCodePage(int codePage) { m_systemCodePage = codePage; }
    void SetHostString(const CKrString& text) override { m_hostString = text; }
    CKrString GetHostString() const override { return m_hostString; }
    // Nested lock of the user interface: the first disable locks, the enable
    // that brings the count back to 0 unlocks; an enable at 0 is ignored.
    void DisableUserInterface(bool disable, bool includeCommandWindow, bool includeFileTabs,
                              bool includeFramePanel) override;
    static int GetUserInterfaceLockCount();
    void SetHostFlag(bool flag) { m_hostFlag = flag; }
    bool GetHostFlag() const { return m_hostFlag; }
    CKrActionMacroManager* GetActionMacroManager() override;
    CHvtWrapper* GetHvtWrapper(CKrDocument* document = nullptr) override;
    CKrAPI2* GetKrAPI(CKrDocument* document = nullptr) override;
    void ReleaseATFBomb() override;
    int GetColorTheme() const override { return m_colorTheme; }
    void SetColorTheme(int theme) override { m_colorTheme = theme; }
    void ShowMainFrame(bool show);
    // Loads the extended API module on first use, with the name part of
    // SetExtendedApiPath, and answers its API object (null without one).
    CKrARX* LoadExtendedApi() override;
    CKrMFCUI* GetMFCUI() const override { return m_mfcui; }
    void SetMFCUI(CKrMFCUI* loader) override { m_mfcui = loader; }
    CKrString GetKrxApiVersion() const override { return m_krxApiVersion; }
    void SetKrxApiVersion(const CKrString& version) override { m_krxApiVersion = version; }
    void SetExtendedApiPath(const CKrString& path) { m_extendedApiPath = path; }
    void ForEachDocument() { m_documents->UpdateAllDocuments(); }
    void OnDWGDirectInitialized() override;
    void OnDWGDirectUninitialized() override;
    void OnMainWindowReady() override;
    void OnMainWindowClosing() override;
    void LoadStartupModules() override;
    void UnloadAllModules() override;

    OdSmartPtr<CKrEditor> GetEditor() const override;
    CKrOleServer* GetOleServer() const override { return m_oleServer; }
    void SetOleServer(CKrOleServer* server) override { m_oleServer = server; }
    // Keeps a marker file open in the folder for the rest of the run, and
    // removes the undo spill files that killed sessions left there.
    void HoldTemporaryFolder(const CKrString& folder);
    // "InstallPath" of the .NET 4 registry key, read once.
    bool IsDotNetInstalled();
    // The drawing kit's assertion callback: one record to "velm.log" while
    // the kernel's custom assertion handling is on.
    static void OdaAssertHandler(const char* expression, const char* fileName, int line);
    void StartDrawingSdk() override;
    void StopDrawingSdk() override;
    CKrModuleHandler* GetModuleHandler() const;
    CKrWvAPIHelperImpl& GetWvAPIHelper();
    bool AreToolboxModulesLoaded() const;
    bool AreCivilEnablersPresent() const;
    bool IsModuleLoaded(const CKrString& name) const override;
    bool IsAutoNew() const override;
    void UpdateAllDocuments() override { m_documents->UpdateAllDocuments(); }
    OdEditorReactor* GetEditorReactor() override { return m_editorReactor.get(); }
    CKrInferencePointManager* GetInferencePointManager() override;
    OdEditorReactor* GetGripUpdateReactor() override { return m_gripReactor.get(); }
    // The trusted-folder check, registered with the kernel while these
    // services are the first made.
    CKrSecurity* GetSecurity() const override { return m_security.get(); }

    // --- command posting and command-line output --------------------------
    void PrintString(const CKrString& text) override;
    void WriteToCommandLine(const CKrString& text, CKrDocument* document = nullptr) override;
    void WriteMessage(const CKrString& text, CKrDocument* document = nullptr) override;
    OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain) override;
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override;
    OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData* data = nullptr) override;
    void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) override;
    using CKrSystemServices::SendCommandArgs;
    // The chain built from an argument list (BuildResBufList) to the active
    // document.
    OdResBufPtr SendCommandList(const CKrExpressionParserData* data, const KrResBufItems& items);
    template <class... Rest>
    OdResBufPtr SendCommandArgs(const CKrExpressionParserData* data, int firstType, Rest&&... rest)
    {
        return SendStringToActiveDocument(data, BuildResBufList(firstType, std::forward<Rest>(rest)...));
    }
    template <class... Rest>
    void PostCommandArgs(const CKrExpressionParserData* data, int firstType, Rest&&... rest)
    {
        PostCommand(data, BuildResBufList(firstType, std::forward<Rest>(rest)...));
    }
    // The text as one 1000 buffer for a paused command of the document.
    OdResBufPtr ExecuteStringOnPause(CKrDocument* document, const CKrString& text,
                                     const CKrExpressionParserData* data = nullptr);
    // Command window output, then every listener's message (message set) or
    // prompt operation; no suppression test. The second frames the text
    // with line feeds and tells the listeners first.
    void WriteToCommandWindow(const CKrString& text, CKrDocument* document, bool message) override;
    void WriteMessageToCommandWindow(const CKrString& text, CKrDocument* document, bool message);
    void AddOutputListener(CKrOutputListener* listener) override;
    void RemoveOutputListener(CKrOutputListener* listener) override;
    // The command execution context that runs queued input: made by the
    // initialisation, deleted by the shut-down; null before and after.
    void CreateCommandExecutionContext();
    void DestroyCommandExecutionContext();
    CKrExecutionContext* GetCommandExecutionContext() const override { return m_commandContext.get(); }

    // --- file search ---------------------------------------------------------
    CKrString FindFile(const CKrString& name, bool report = false, OdRxObject* database = nullptr,
                       int hint = 0) override;
    // Turns both find-file caches on or off (true at start).
    void SetFindFileFlag(bool enabled) override;
    bool GetFindFileFlag() const { return m_findFileCacheEnabled; }
    // The drawing into which an external reference is being attached (set
    // by the editor reactor from beginAttach to endAttach or abortAttach),
    // or null.
    void SetFindFileAttachTarget(OdDbDatabase* target) override;
    OdDbDatabase* GetFindFileAttachTarget() const override { return m_findFileAttachTarget; }
    void RemoveDownloadedFiles() override;
    // The network access manager; null before StartNetworking and after
    // StopNetworking. Between them the first call creates it and loads its
    // configuration: Qt's network manager loads its network plugins when
    // made, which a start without web access need not wait for.
    class CKrNetworkAccessManagerImpl* GetNetworkAccessManager() const;
    CKrQtNetworkAccess* GetNetworkAccess() const override;
    // From now on the network access manager is handed out (made on first
    // use).
    void StartNetworking();
    // Saves the configuration of the manager, if one was made, and deletes
    // it; none is handed out afterwards.
    void StopNetworking();
    // Takes over a manager (tests); a previous one is deleted unsaved.
    void SetNetworkAccessManager(class CKrNetworkAccessManagerImpl* manager);

    // --- file locations, dialog folders and versions --------------------------
    // Start folder of a file dialog (kinds 0 open, 1 attach, 2 insert,
    // 3 shape, 4 script, 5 LISP, 6 save, 7 publish); other kinds leave the
    // folder unchanged, as does kind 6 without a context.
    void GetDialogFolder(int kind, CKrString& folder, const CKrDialogFolderContext* context = nullptr) override;
    // Remembers the folder of a chosen path; kinds outside 0-7 are ignored.
    void SetDialogFolder(int kind, const CKrString& path) override;
    // The file dialog, every argument handed on unchanged; a null file-name
    // pointer answers -5001 without a dialog.
    int GetFileNameEx(int& result, CKrString* fileName, quint64 owner, int type, const CKrString& title,
                      const CKrString& defaultName, const CKrString& extensions, const CKrString& dialogName,
                      int* filterIndex, CKrString* folder, unsigned flags, int* codePage,
                      std::shared_ptr<CKrCommonFileItem>* item, bool remember) override;
    int GetFileNamesEx(int& result, std::vector<CKrString>* fileNames, quint64 owner, int type,
                       const CKrString& title, const CKrString& defaultName, const CKrString& extensions,
                       const CKrString& dialogName, int* filterIndex, CKrString* folder, unsigned flags,
                       int* codePage, std::vector<std::shared_ptr<class CKrCommonFileItem>>* items,
                       bool remember, const CKrString& extra1, const CKrString& extra2);
    int GetFileName(int& result, CKrString* fileName, quint64 owner, int type, const CKrString& title,
                    const CKrString& defaultName, const CKrString& extensions, const CKrString& dialogName,
                    int* filterIndex, CKrString* folder, unsigned flags, int* codePage);
    int GetFileNames(int& result, std::vector<CKrString>* fileNames, quint64 owner, int type, const CKrString& title,
                     const CKrString& defaultName, const CKrString& extensions, const CKrString& dialogName,
                     int* filterIndex, CKrString* folder, unsigned flags, int* codePage) override;
    // Extension of the open dialog's last filter (OPENFILTERINDEX).
    CKrString GetDefaultDrawingExtension() override;
    const CKrString& GetRememberedSaveFolder() const override { return m_savedFolder; }
    // The program's version: four numbers (null pointers skipped; answers
    // whether they were read) and "25.1.0.1234".
    bool GetProductVersion(int* major, int* minor, int* build, int* revision) override;
    CKrString GetProductVersionString() override;
    CKrString GetDefaultFilesVersion() override;

    // --- session data, rendering, fonts and object services -------------------
    // Writes "additional_data.xml" into the session's folder; nothing without
    // a session, its folder or a writable file.
    void WriteAdditionalData() override;
    OdSmartPtr<CKrVectorizeDevice> CreateBitmapDevice() override;
    // A new image of the raster services module; null when it is missing.
    OdRxObjectPtr GetRasterServices();
    // Kinds 0 and 1: the "*.shx" files of the current profile's font
    // folders; kinds 0 and 2: the TrueType families; other kinds: nothing.
    OdArray<CKrString> CollectShxFonts(unsigned kind) override;
    // The Display preferences of the active profile; null without one.
    CKrPreferencesDisplay* ActiveDisplayPreferences();
    static OdArray<CKrString> CollectFonts(unsigned kind, const QStringList& fontFolders);
    OdSmartPtr<CKrGeometryClipper> CreateGeometryClipper() override;
    OdSmartPtr<CKrBagFiler> CreateBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain, int flag) override;
    // 0 no modeler, 1 "OdModelerGeometryCreatorABImpl",
    // 2 "OdSpaModelerCreatorImpl", 3 another.
    int GetModelerGeometryCreator() override;
    // Draws the entities (with the draw information, else fitted to their
    // extents, on the active profile's background of the drawing's active
    // layout) into a kernel raster image of that size.
    OdSmartPtr<OdGiRasterImage> RenderViewToImage(unsigned width, unsigned height, OdDbDatabase* database,
                                                  const OdArray<const OdGiDrawable*>& entities,
                                                  const CKrViewDrawInfo* drawInfo = nullptr) override;
    bool LaunchOleServer(const OdDbObjectId& objectId) override;
    bool ExportOleData(QMimeData* data, const OdRxObjectPtr& object, int width, int height) override;

private:
    // --- facade, start and end of the drawing kit, quit, alerts -----------
    struct CKrFacadeParts;
    class QMainWindow* MainWindow() const;
    void LockUserInterface(bool disable, bool includeCommandWindow);
    void LoadVstaHost();
    void ReleaseVstaHost();
    // The critical message and the quit when an essential module failed;
    // nothing for an empty list.
    void ReportModuleFailures(const QStringList& failed);

    // --- the steps of the kit's start and of the shut-down -------------------
    // What the steps of one start or shut-down share (the conditions of the
    // module table, the failed essential modules).
    struct CKrStartRun;
    struct CKrStopRun;
    void AddRasterImageOverrule();
    void InstallProgramEditor();
    void AddLayoutPaperExtension();
    void ReplaceViewExtensions();
    void ReadDemandLoadEntries();
    void StartWvAPI(const CKrStartRun& run);
    void StartProfiles();
    void AddEditorReactor(CKrStartRun& run);
    void ApplyChangedSystemLanguage();
    void WriteLanguageInfo();
    void FindCivilEnablers();
    void LoadModuleRows1To10(CKrStartRun& run);
    void AddDocumentReactors();
    void AddEntityOverrules();
    void LoadModuleRows11To32(CKrStartRun& run);
    void AddUIDocumentReactor();
    void LoadModuleRows34To37(CKrStartRun& run);
    void AddGripUpdateReactor();
    void LoadManagedKit(CKrStartRun& run);
    void LoadThreadPool(CKrStartRun& run);
    void CreateBlockEditorReactor();
    void CreateProxyNotice(const CKrStartRun& run);
    void LoadModuleRows38To49(CKrStartRun& run);

    void RemoveTranslators();
    void CallPostRoutines();
    void UnloadLateModules(const CKrStopRun& run);
    void DestroyBlockEditorReactor();
    void SaveSystemLanguage();
    void RemoveUIDocumentReactor();
    void RemoveEditorReactor();
    void RestoreKitEditor();
    void RemoveDocumentReactors();
    void RemoveGripUpdateReactor();
    void UnloadEditingModules(const CKrStopRun& run);
    void StopWvAPI(const CKrStopRun& run);
    void UnloadCommandModules(const CKrStopRun& run);
    void ShutDownNetworking();
    void ShutDownProfiles();
    void RemoveOverrules();
    void RemoveExtensions();

    CKrApplication* m_application;
    short m_sdkStartCount = 0;
    OdStaticRxObject<CODASystemServices> m_odaServices;
    std::unique_ptr<CKrDocumentManager> m_documents;
    std::unique_ptr<CKrProfileManager> m_profiles;
    std::unique_ptr<CKrUI> m_ui;
    std::unique_ptr<CKrApplications> m_applications;
    std::unique_ptr<CKrFacadeParts> m_parts;
    class CKrOleServer* m_oleServer = nullptr;
    // Read by work on other threads (a read that breaks off when the
    // program ends).
    std::atomic<bool> m_quitting{false};
    int m_quitExitCode = 0;
    bool m_hostFlag = false;
    bool m_userBreakPending = false;
    int m_systemCodePage = 0;
    int m_dotNetState = 0; // 0 not checked, 1 installed, -1 not installed
    CKrString m_hostString;
    int m_colorTheme = 0;
    CKrString m_extendedApiPath;
    CKrString m_krxApiVersion;
    std::unique_ptr<OdEditorReactor> m_editorReactor;
    std::unique_ptr<OdEditorReactor> m_gripReactor;
    std::unique_ptr<CKrSecurity> m_security;
    std::unique_ptr<CKrRibbonUI> m_ribbonUI;
    CKrSystemServicesParts::CommandContextMaker m_makeCommandContext;
    CKrSystemServicesParts::ExtendedApiLoader m_loadExtendedApi;
    CKrMFCUI* m_mfcui = nullptr;
    std::function<void()> m_askPerformanceConsent;

    // --- command posting and command-line output --------------------------
    class CKrCommandWindow* CommandWindow() const;
    // The document whose parser decides about suppression: the one given,
    // else the command window's, else the active one.
    CKrDocument* OutputDocument(CKrDocument* document) const;
    static bool IsOutputSuppressed(CKrDocument* document);
    void NotifyListeners(const CKrString& text, CKrDocument* document, bool message);

    QList<CKrOutputListener*> m_listeners;
    std::unique_ptr<CKrExecutionContext> m_commandContext;

    // --- file search ---------------------------------------------------------
    struct FindFileEntry
    {
        CKrString name;
        CKrString path;
        bool found = false;
        bool reported = false;
    };
    CKrString FindInDatabaseCache(OdDbDatabase* drawing, const CKrString& name);
    void StoreInDatabaseCache(OdDbDatabase* drawing, const CKrString& name, const CKrString& path);
    // 0, or E_FAIL; localPath is the copy (or the URL on failure).
    int DownloadUrl(const CKrString& url, CKrString& localPath);
    // 0 found, -1 not found.
    int SearchFolders(const CKrString& name, CKrString& found, int hint);
    void StoreFindFileEntry(const CKrString& key, const CKrString& name, const CKrString& path, bool found);
    static void DeleteNetworkManager(class CKrNetworkAccessManagerImpl* manager);

    QMap<CKrString, CKrString> m_downloadedFiles;
    QMap<CKrString, FindFileEntry> m_findFileCache;
    std::atomic<bool> m_findFileCacheEnabled{true};
    // Guards the drawings' caches, the global cache, the downloaded files
    // and the reported flags (FindFile may run on worker threads).
    std::mutex m_findFileMutex;
    std::atomic<OdDbDatabase*> m_findFileAttachTarget{nullptr};
    QString m_downloadFolder;
    int m_downloadCount = 0;
    mutable std::unique_ptr<class CKrNetworkAccessManagerImpl, void (*)(class CKrNetworkAccessManagerImpl*)>
        m_networkManager{nullptr, &CKrSystemServicesImpl::DeleteNetworkManager};
    bool m_networkingStarted = false;

    // --- file locations, dialog folders and versions --------------------------
    CKrString m_savedFolder; // the remembered save folder

    // --- session data, rendering, fonts and object services -------------------
};

// The application's services (null before they are registered).
CKrSystemServicesImpl* KrServices();
