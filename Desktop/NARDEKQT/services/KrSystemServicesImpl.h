#pragma once
// The application's system services facade: file search, alerts, output,
// command posting, the document manager, profiles, the UI manager and the
// start and end of the drawing kit.
//
// The class is implemented in several files, one per area; each area keeps
// its declarations in its own block below.
#include "KrAddinsImpl.h"
#include "KrEditorReactorImpl.h"
#include "KrGripUpdateReactorImpl.h"
#include "KrDocumentManagerImpl.h"
#include "KrODASystemServices.h"
#include "KrProfileManagerImpl.h"
#include "KrResBufList.h"
#include "KrSystemServices.h"
#include "KrUIImpl.h"
#include <QList>
#include <QMap>
#include <mutex>

class CKrApplication;
class CKrExtendedApiModule;
class CKrMFCUIImpl;
class CKrLISPModule;

// Receives command-line output of the services.
class CKrOutputListener
{
public:
    virtual ~CKrOutputListener() = default;
    virtual void OnMessage(const CKrString& text, CKrDocument* document) = 0;
    virtual void OnPrompt(const CKrString& text, CKrDocument* document) = 0;
};

class CKrSystemServicesImpl : public CKrSystemServices
{
public:
    explicit CKrSystemServicesImpl(CKrApplication* application);
    ~CKrSystemServicesImpl() override;
    CKrApplication* GetApplication() const { return m_application; }

    // --- facade, start and end of the drawing kit, quit, alerts -----------
    // The facade's operations in the order of the kernel's facade table;
    // positions the kernel interface declares are overrides.
    bool GetPassword(const CKrString& file, bool reserved, OdString& password);
    bool CanCreateFile(const CKrString& path) override;
    class CKrMainFrame* GetMainFrame() const;
    QWidget* GetMainWidget() override;
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override;
    CKrDocumentManagerImpl& GetDocumentManager() { return m_documents; }
    // Null before the start-up made them and after the shut-down.
    class CKrHostAppServicesImpl* GetHostAppServices() const;
    CODASystemServices& GetOdaSystemServices() { return m_odaServices; }
    void* GetUnusedHook() const { return nullptr; }
    CKrProfileManagerImpl& GetProfileManager() { return m_profiles; }
    class CKrIOImpl& GetIO();
    CKrApplicationsImpl& GetApplications() { return m_applications; }
    const CKrApplicationsImpl& GetApplications() const { return m_applications; }
    // The macro-IDE host's entry with the services and the three arguments;
    // null without the host library or its entry.
    void* GetVstaHost(void* a, void* b, void* c);
    void UpdateRibbonFrame(bool enable);
    // No automation object exists on this platform: null.
    void* GetApplicationDispatch() const { return nullptr; }
    CKrUIImpl& GetUI() { return m_ui; }
    // Off the GUI thread the exit is posted to the GUI thread.
    void Quit(int exitCode) override;
    bool IsQuitting() const override { return m_quitting; }
    int GetQuitExitCode() const { return m_quitExitCode; }
    bool UserBreak();
    void SetUserBreak(bool pending) { m_userBreakPending = pending; }
    void* GetPointHook() const { return nullptr; }
    int GetSystemCodePage() const { return m_systemCodePage; }
    void SetSystemCodePage(int codePage) { m_systemCodePage = codePage; }
    void SetHostString(const CKrString& text) { m_hostString = text; }
    CKrString GetHostString() const { return m_hostString; }
    // Nested lock of the user interface: the first disable locks, the enable
    // that brings the count back to 0 unlocks; an enable at 0 is ignored.
    void DisableUserInterface(bool disable, bool includeCommandWindow, bool includeFileTabs, bool includeFramePanel);
    static int GetUserInterfaceLockCount();
    void SetHostFlag(bool flag) { m_hostFlag = flag; }
    bool GetHostFlag() const { return m_hostFlag; }
    class CKrActionMacroManagerImpl* GetActionMacroManager();
    const class CKrActionMacroManagerImpl* GetActionMacroManager() const;
    // The document's own C API object, or the application's without a document.
    class CHvtWrapper* GetHvtWrapper(CKrDocument* document = nullptr);
    void ReleaseATFBomb() override;
    int GetColorTheme() const { return m_colorTheme; }
    void SetColorTheme(int theme) { m_colorTheme = theme; }
    void ShowMainFrame(bool show);
    // Loads the extended API module on first use, with the name part of
    // SetExtendedApiPath, and answers its API object (null without one).
    class CKrARX* LoadExtendedApi();
    void SetExtendedApiPath(const CKrString& path) { m_extendedApiPath = path; }
    CKrMFCUIImpl* GetMFCUI() const { return m_mfcui; }
    CKrLISPModule* GetLISPModule() const { return m_lisp; }
    void ForEachDocument() { m_documents.UpdateAllDocuments(); }
    void OnDWGDirectInitialized() override;
    void OnDWGDirectUninitialized() override;
    void OnMainWindowReady() override;
    void OnMainWindowClosing() override;
    void LoadStartupModules() override;
    void UnloadAllModules() override;

    OdSmartPtr<class CKrEditor> GetEditor() const;
    class CKrOleServer* GetOleServer() const { return m_oleServer; }
    void SetOleServer(class CKrOleServer* server) { m_oleServer = server; }
    // Keeps a marker file open in the folder for the rest of the run.
    void HoldTemporaryFolder(const CKrString& folder);
    // "InstallPath" of the .NET 4 registry key, read once.
    bool IsDotNetInstalled();
    // The drawing kit's assertion callback: one record to "velm.log" while
    // the kernel's custom assertion handling is on.
    static void OdaAssertHandler(const char* expression, const char* fileName, int line);
    // Starts the drawing kit once (nested starts only count).
    void StartDrawingSdk(CKrExtendedApiModule* extendedApi, CKrMFCUIImpl* mfcui, CKrLISPModule* lisp);
    // Every step of the stop runs; a failing one is logged.
    void StopDrawingSdk();
    CKrExtendedApiModule* GetExtendedApiModule() const { return m_extendedApi; }
    class CKrModuleHandlerImpl* GetModuleHandler() const;
    class CKrWvAPIHelperImpl& GetWvAPIHelper();
    bool AreToolboxModulesLoaded() const;
    bool AreCivilEnablersPresent() const;
    bool IsModuleLoaded(const CKrString& name) const;
    // The host variable AUTONEW; false while no host services exist.
    bool IsAutoNew() const;
    void UpdateAllDocuments() { m_documents.UpdateAllDocuments(); }
    // The editor reactor and the grip update reactor, added to the kit's
    // editor by the initialisation and removed by the shut-down.
    CKrEditorReactorImpl& GetEditorReactor() { return m_editorReactor; }
    CKrGripUpdateReactorImpl& GetGripUpdateReactor() { return m_gripReactor; }
    // The trusted-folder check, registered with the kernel while these
    // services are the first made (null otherwise).
    class CKrSecurityImpl* GetSecurity() const { return m_security.get(); }

    // --- command posting and command-line output --------------------------
    void PrintString(const CKrString& text) override;
    void WriteToCommandLine(const CKrString& text, CKrDocument* document = nullptr) override;
    void WriteMessage(const CKrString& text, CKrDocument* document = nullptr) override;
    OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain) override;
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override;
    OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData* data = nullptr) override;
    void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) override;
    OdResBufPtr SendCommandArgs(const CKrExpressionParserData* data, const OdResBufPtr& chain)
    {
        return SendStringToActiveDocument(data, chain);
    }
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
    void WriteToCommandWindow(const CKrString& text, CKrDocument* document, bool message);
    void WriteMessageToCommandWindow(const CKrString& text, CKrDocument* document, bool message);
    void AddOutputListener(CKrOutputListener* listener);
    void RemoveOutputListener(CKrOutputListener* listener);
    // The command execution context that runs queued input: made by the
    // initialisation, deleted by the shut-down; null before and after.
    void CreateCommandExecutionContext();
    void DestroyCommandExecutionContext();
    class CKrCommandExecutionContextImpl* GetCommandExecutionContext() const;

    // --- file search ---------------------------------------------------------
    CKrString FindFile(const CKrString& name, bool report = false, OdRxObject* database = nullptr,
                       int hint = 0) override;
    // Turns both find-file caches on or off (true at start).
    void SetFindFileFlag(bool enabled);
    bool GetFindFileFlag() const { return m_findFileCacheEnabled; }
    // The drawing into which an external reference is being attached (set
    // by the editor reactor from beginAttach to endAttach or abortAttach),
    // or null.
    void SetFindFileAttachTarget(OdDbDatabase* target);
    OdDbDatabase* GetFindFileAttachTarget() const { return m_findFileAttachTarget; }
    // Deletes the downloaded copies and their private folder.
    void RemoveDownloadedFiles();
    // The network access manager; null before StartNetworking and after
    // StopNetworking.
    class CKrNetworkAccessManagerImpl* GetNetworkAccessManager() const { return m_networkManager.get(); }
    // Creates the network access manager and loads its configuration.
    void StartNetworking();
    // Saves its configuration and deletes it.
    void StopNetworking();
    // Takes over a manager (tests); a previous one is deleted unsaved.
    void SetNetworkAccessManager(class CKrNetworkAccessManagerImpl* manager);

    // --- file locations, dialog folders and versions --------------------------
    // Start folder of a file dialog (kinds 0 open, 1 attach, 2 insert,
    // 3 shape, 4 script, 5 LISP, 6 save, 7 publish); other kinds leave the
    // folder unchanged, as does kind 6 without a context.
    void GetDialogFolder(int kind, CKrString& folder, const class CKrDialogFolderContext* context = nullptr);
    // Remembers the folder of a chosen path; kinds outside 0-7 are ignored.
    void SetDialogFolder(int kind, const CKrString& path);
    // The file dialog, every argument handed on unchanged; a null file-name
    // pointer answers -5001 without a dialog.
    int GetFileNameEx(int& result, CKrString* fileName, quint64 owner, int type, const CKrString& title,
                      const CKrString& defaultName, const CKrString& extensions, const CKrString& dialogName,
                      int* filterIndex, CKrString* folder, unsigned flags, int* codePage,
                      std::shared_ptr<class CKrCommonFileItem>* item, bool remember);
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
                     int* filterIndex, CKrString* folder, unsigned flags, int* codePage);
    // Extension of the open dialog's last filter (OPENFILTERINDEX).
    CKrString GetDefaultDrawingExtension();
    const CKrString& GetRememberedSaveFolder() const { return m_savedFolder; }
    // The program's version: four numbers (null pointers skipped; answers
    // whether they were read) and "25.1.0.1234".
    bool GetProductVersion(int* major, int* minor, int* build, int* revision);
    CKrString GetProductVersionString();
    // "Product/version" of the installation's default files; empty when missing.
    CKrString GetDefaultFilesVersion();

    // --- session data, rendering, fonts and object services -------------------
    // Writes "additional_data.xml" into the session's folder; nothing without
    // a session, its folder or a writable file.
    void WriteAdditionalData();
    OdSmartPtr<class CKrVectorizeDevice> CreateBitmapDevice();
    // A new image of the raster services module; null when it is missing.
    OdRxObjectPtr GetRasterServices();
    // Kinds 0 and 1: the "*.shx" files of the current profile's font
    // folders; kinds 0 and 2: the TrueType families; other kinds: nothing.
    OdArray<CKrString> CollectShxFonts(unsigned kind);
    static OdArray<CKrString> CollectFonts(unsigned kind, const QStringList& fontFolders);
    OdSmartPtr<class CKrGeometryClipper> CreateGeometryClipper();
    OdSmartPtr<class CKrBagFiler> CreateBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain, int flag);
    // 0 no modeler, 1 "OdModelerGeometryCreatorABImpl",
    // 2 "OdSpaModelerCreatorImpl", 3 another.
    int GetModelerGeometryCreator();
    // Draws the entities (with the draw information, else fitted to their
    // extents) into a kernel raster image of that size.
    OdSmartPtr<class OdGiRasterImage> RenderViewToImage(unsigned width, unsigned height, OdDbDatabase* database,
                                                        const OdArray<const class OdGiDrawable*>& entities,
                                                        const class CKrViewDrawInfo* drawInfo = nullptr);
    bool LaunchOleServer(const class OdDbObjectId& objectId);
    bool ExportOleData(class QMimeData* data, const OdRxObjectPtr& object, int width, int height);

private:
    // --- facade, start and end of the drawing kit, quit, alerts -----------
    struct CKrFacadeParts;
    class QMainWindow* MainWindow() const;
    void LockUserInterface(bool disable, bool includeCommandWindow);
    void LoadVstaHost();
    void ReleaseVstaHost();
    void ReportModuleFailures(const QStringList& failed);

    CKrApplication* m_application;
    short m_sdkStartCount = 0;
    OdStaticRxObject<CODASystemServices> m_odaServices;
    CKrDocumentManagerImpl m_documents;
    CKrProfileManagerImpl m_profiles;
    CKrUIImpl m_ui;
    CKrApplicationsImpl m_applications;
    std::unique_ptr<CKrFacadeParts> m_parts;
    CKrExtendedApiModule* m_extendedApi = nullptr;
    CKrMFCUIImpl* m_mfcui = nullptr;
    CKrLISPModule* m_lisp = nullptr;
    class CKrOleServer* m_oleServer = nullptr;
    bool m_quitting = false;
    int m_quitExitCode = 0;
    bool m_hostFlag = false;
    bool m_userBreakPending = false;
    int m_systemCodePage = 0;
    int m_dotNetState = 0; // 0 not checked, 1 installed, -1 not installed
    CKrString m_hostString;
    int m_colorTheme = 0;
    CKrString m_extendedApiPath;
    OdStaticRxObject<CKrEditorReactorImpl> m_editorReactor;
    OdStaticRxObject<CKrGripUpdateReactorImpl> m_gripReactor;
    std::unique_ptr<class CKrSecurityImpl> m_security;

    // --- command posting and command-line output --------------------------
    class CKrCommandWindow* CommandWindow() const;
    // The document whose parser decides about suppression: the one given,
    // else the command window's, else the active one.
    CKrDocument* OutputDocument(CKrDocument* document) const;
    static bool IsOutputSuppressed(CKrDocument* document);
    void NotifyListeners(const CKrString& text, CKrDocument* document, bool message);
    static void DeleteCommandContext(class CKrCommandExecutionContextImpl* context);

    QList<CKrOutputListener*> m_listeners;
    std::unique_ptr<class CKrCommandExecutionContextImpl, void (*)(class CKrCommandExecutionContextImpl*)>
        m_commandContext{nullptr, &CKrSystemServicesImpl::DeleteCommandContext};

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
    std::unique_ptr<class CKrNetworkAccessManagerImpl, void (*)(class CKrNetworkAccessManagerImpl*)> m_networkManager{
        nullptr, &CKrSystemServicesImpl::DeleteNetworkManager};

    // --- file locations, dialog folders and versions --------------------------
    CKrString m_savedFolder; // the remembered save folder

    // --- session data, rendering, fonts and object services -------------------
};

// The application's services (null before they are registered).
CKrSystemServicesImpl* KrServices();
