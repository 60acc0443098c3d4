#pragma once
// The application facade that the kernel and every module reach through
// GetKrSystemServices(). The application implements it; the managers it
// hands out are kernel interfaces too.
#include "KrCommandExpression.h"
#include "KrServices.h"
#include "KrString.h"
#include "OdArray.h"
#include "OdResBuf.h"
#include "OdSmartPtr.h"
#include <QStringList>
#include <memory>
#include <vector>

class CKrActionMacroManager;
class CKrApplication;
class CKrApplications;
class CKrARX;
class CKrBagFiler;
class CKrCommonFileItem;
class CKrDialogFolderContext;
class CKrDocument;
class CKrDocumentManager;
class CKrEditor;
class CKrExecutionContext;
class CKrFormatIO;
class CKrGeometryClipper;
class CKrHostAppServices;
class CKrInferencePointManager;
class CKrMainFrame;
class CKrMFCUI;
class CKrOleServer;
// The macro IDE integration (there is no macro IDE module on this platform).
class CKrVSTA;
class CKrProfileManager;
class CKrSecurity;
class CKrUI;
class CKrVectorizeDevice;
class CKrViewDrawInfo;
class CHvtWrapper;
class CKrAPI2;
class OdDbDatabase;
class OdDbObjectId;
class OdEditorReactor;
class OdGiDrawable;
class OdGiRasterImage;
class OdRxObject;
class OdString;
class QMimeData;
class QWidget;

// Receives command-line output of the services.
class CKrOutputListener
{
public:
    virtual ~CKrOutputListener() = default;
    virtual void OnMessage(const CKrString& text, CKrDocument* document) = 0;
    virtual void OnPrompt(const CKrString& text, CKrDocument* document) = 0;
};

class CKrQtNetworkAccess;
class CKrSystemServices
{
public:
    using CKrExpressionParserData = ::CKrExpressionParserData;

    virtual ~CKrSystemServices() = default;

    // --- the application and its managers ----------------------------------
    // The application object that made the services; null for services made
    // on their own (tests).
    virtual CKrApplication* GetApplication() const = 0;
    virtual CKrDocumentManager& GetDocumentManager() = 0;
    // Null before the start-up made them and after the shut-down.
    virtual CKrHostAppServices* GetHostAppServices() const = 0;
    virtual CKrProfileManager& GetProfileManager() = 0;
    // Null when the program was made without a UI manager.
    virtual CKrUI* GetUI() = 0;
    virtual CKrApplications& GetApplications() = 0;
    virtual CKrActionMacroManager* GetActionMacroManager() = 0;
    // The program's editor object; null outside the kit's start and end.
    virtual OdSmartPtr<CKrEditor> GetEditor() const = 0;
    // The editor reactor and the grip update reactor that the initialisation
    // adds to the kit's editor and the shut-down removes.
    virtual OdEditorReactor* GetEditorReactor() = 0;
    // The inference points of the open drawings; null for services without
    // them.
    virtual CKrInferencePointManager* GetInferencePointManager() { return nullptr; }
    virtual OdEditorReactor* GetGripUpdateReactor() = 0;
    // The trusted-folder check (null when these services do not own it).
    virtual CKrSecurity* GetSecurity() const = 0;
    // The document's own C API object, or the application's without a document.
    virtual CHvtWrapper* GetHvtWrapper(CKrDocument* document = nullptr) = 0;
    // The same objects as the C interface's clients see them (KRAPI); null
    // for services without them.
    virtual CKrAPI2* GetKrAPI(CKrDocument* /*document*/ = nullptr) { return nullptr; }
    // The system code page as the drawing kit's code-page id.
    virtual int GetSystemCodePage() const { return 0; }
    // The main window's frame; null while there is no main window.
    virtual CKrMainFrame* GetMainFrame() const = 0;
    virtual QWidget* GetMainWidget() = 0;

    // --- start and end of the drawing kit and the application ------------------
    // Starts the drawing kit once (nested starts only count) and stops it;
    // every step of the stop runs, a failing one is logged.
    virtual void StartDrawingSdk() = 0;
    virtual void StopDrawingSdk() = 0;
    virtual void OnDWGDirectInitialized() = 0;
    virtual void OnDWGDirectUninitialized() = 0;
    virtual void OnMainWindowReady() = 0;
    virtual void OnMainWindowClosing() = 0;
    virtual void LoadStartupModules() = 0;
    virtual void UnloadAllModules() = 0;
    // The plug-in host: the extended API library's object, the library
    // loaded on first use; null without one.
    virtual CKrARX* LoadExtendedApi() { return nullptr; }
    // The loader of the optional compatibility UI module, handed over when
    // the drawing kit starts (not owned); null before and for services
    // without it. The modules reach the module's application through it.
    virtual CKrMFCUI* GetMFCUI() const { return nullptr; }
    virtual void SetMFCUI(CKrMFCUI* /*loader*/) {}
    // The KRX API version of the plug-in modules loaded so far; empty until
    // the first one loads (and always, for services that host none).
    virtual CKrString GetKrxApiVersion() const { return CKrString(); }
    virtual void SetKrxApiVersion(const CKrString& /*version*/) {}
    virtual bool IsModuleLoaded(const CKrString& name) const = 0;
    // The host variable AUTONEW; false while no host services exist.
    virtual bool IsAutoNew() const = 0;
    virtual void Quit(int exitCode) = 0;
    virtual bool IsQuitting() const = 0;
    virtual int GetQuitExitCode() const = 0;
    virtual void ReleaseATFBomb() = 0;
    // A pending user break (Escape) is taken: true once per break; true
    // while the program quits. Asking lets the program's events run now and
    // then (the user's input taken off), so that work which asks while it
    // runs long keeps the program alive.
    virtual bool UserBreak() = 0;
    virtual void SetUserBreak(bool pending) = 0;
    // Nested lock of the user interface: the first disable locks, the enable
    // that brings the count back to 0 unlocks; an enable at 0 is ignored.
    virtual void DisableUserInterface(bool disable, bool includeCommandWindow, bool includeFileTabs,
                                      bool includeFramePanel) = 0;
    virtual void UpdateRibbonFrame(bool enable) = 0;
    // The host callback's answer (the macro host the ribbon's macro panel
    // and controls work with). No macro host is part of this program, so
    // the answer is null and the macro panel, buttons and toolbar stay off;
    // tests install an in-memory host by overriding this.
    virtual void* InvokeHostCallback() { return nullptr; }
    virtual void UpdateAllDocuments() = 0;
    virtual void SetHostString(const CKrString& text) = 0;
    virtual CKrString GetHostString() const = 0;
    // The user-interface colour theme number (0 and 1 light, 2 and above
    // dark); 0 until set.
    virtual int GetColorTheme() const = 0;
    virtual void SetColorTheme(int theme) = 0;
    virtual void* GetUnusedHook() const = 0;
    virtual void* GetPointHook() const = 0;

    // --- output, alerts and command posting --------------------------------------
    virtual void PrintString(const CKrString& text) = 0;
    virtual void WriteToCommandLine(const CKrString& text, CKrDocument* document = nullptr) = 0;
    virtual void WriteMessage(const CKrString& text, CKrDocument* document = nullptr) = 0;
    // Command window output, then every listener's message (message set) or
    // prompt operation; no suppression test.
    virtual void WriteToCommandWindow(const CKrString& text, CKrDocument* document, bool message) = 0;
    virtual void AddOutputListener(CKrOutputListener* listener) = 0;
    virtual void RemoveOutputListener(CKrOutputListener* listener) = 0;
    // Windows-style flags (low four bits buttons, next four icon, 0x100 the
    // second button the default) and answers.
    virtual int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) = 0;
    // The warning sound of an alert (may be silent).
    virtual void Beep() {}
    // A warning over the parent (null: the main window) with the text and
    // one button for each of the names, stacked; the index of the button
    // chosen, -1 when the box was closed otherwise or cannot be shown.
    virtual int AskQuestion(const CKrString& /*text*/, const CKrString& /*title*/,
                            const QStringList& /*buttons*/, QWidget* /*parent*/)
    {
        return -1;
    }
    virtual OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                            const OdResBufPtr& chain) = 0;
    virtual OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data,
                                                   const OdResBufPtr& chain) = 0;
    OdResBufPtr SendCommandArgs(const CKrExpressionParserData* data, const OdResBufPtr& chain)
    {
        return SendStringToActiveDocument(data, chain);
    }
    virtual OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData* data = nullptr) = 0;
    virtual void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) = 0;
    // The command execution context that runs queued input; null before the
    // initialisation made it and after the shut-down.
    virtual CKrExecutionContext* GetCommandExecutionContext() const = 0;

    // --- files ---------------------------------------------------------------
    // Full path of a support file, or empty.
    virtual CKrString FindFile(const CKrString& name, bool report = false, OdRxObject* database = nullptr,
                               int hint = 0) = 0;
    // Points the find-file cache's entry of the name (a recorded miss, for
    // instance) at the path; false, changing nothing, when the cache holds
    // no entry of the name.
    virtual bool AddFindFileCacheEntry(const CKrString& /*name*/, const CKrString& /*path*/) { return false; }
    // The format modules (QMZ, DWF, SHP, Collada); null while there are none.
    virtual CKrFormatIO* GetFormatIO() { return nullptr; }
    virtual bool CanCreateFile(const CKrString& path) = 0;
    virtual bool GetPassword(const CKrString& file, bool reserved, OdString& password) = 0;
    // Turns both find-file caches on or off (true at start).
    virtual void SetFindFileFlag(bool enabled) = 0;
    // The drawing into which an external reference is being attached, or null.
    virtual void SetFindFileAttachTarget(OdDbDatabase* target) = 0;
    virtual OdDbDatabase* GetFindFileAttachTarget() const = 0;
    // Deletes the downloaded copies and their private folder.
    virtual void RemoveDownloadedFiles() = 0;
    // Keeps a marker file open in the folder for the rest of the run.
    virtual void HoldTemporaryFolder(const CKrString& folder) = 0;
    // Start folder of a file dialog (kinds 0 open, 1 attach, 2 insert,
    // 3 shape, 4 script, 5 LISP, 6 save, 7 publish) and the remembered one.
    virtual void GetDialogFolder(int kind, CKrString& folder, const CKrDialogFolderContext* context = nullptr) = 0;
    virtual void SetDialogFolder(int kind, const CKrString& path) = 0;
    virtual const CKrString& GetRememberedSaveFolder() const = 0;
    virtual int GetFileNameEx(int& result, CKrString* fileName, quint64 owner, int type, const CKrString& title,
                              const CKrString& defaultName, const CKrString& extensions, const CKrString& dialogName,
                              int* filterIndex, CKrString* folder, unsigned flags, int* codePage,
                              std::shared_ptr<CKrCommonFileItem>* item, bool remember) = 0;
    virtual int GetFileNames(int& result, std::vector<CKrString>* fileNames, quint64 owner, int type,
                             const CKrString& title, const CKrString& defaultName, const CKrString& extensions,
                             const CKrString& dialogName, int* filterIndex, CKrString* folder, unsigned flags,
                             int* codePage) = 0;
    // Extension of the open dialog's last filter (OPENFILTERINDEX).
    virtual CKrString GetDefaultDrawingExtension() = 0;
    // The program's version: four numbers (null pointers skipped; answers
    // whether they were read) and its text.
    virtual bool GetProductVersion(int* major, int* minor, int* build, int* revision) = 0;
    virtual CKrString GetProductVersionString() = 0;
    // "Product/version" of the installation's default files; empty when missing.
    virtual CKrString GetDefaultFilesVersion() = 0;
    // Writes "additional_data.xml" into the session's folder.
    virtual void WriteAdditionalData() = 0;

    // --- rendering, fonts and object services ----------------------------------
    virtual OdSmartPtr<CKrVectorizeDevice> CreateBitmapDevice() = 0;
    // Kinds 0 and 1: the "*.shx" files of the current profile's font
    // folders; kinds 0 and 2: the TrueType families.
    virtual OdArray<CKrString> CollectShxFonts(unsigned kind) = 0;
    virtual OdSmartPtr<CKrGeometryClipper> CreateGeometryClipper() = 0;
    virtual OdSmartPtr<CKrBagFiler> CreateBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain,
                                                   int flag) = 0;
    // 0 no modeler, 1 "OdModelerGeometryCreatorABImpl",
    // 2 "OdSpaModelerCreatorImpl", 3 another.
    virtual int GetModelerGeometryCreator() = 0;
    virtual OdSmartPtr<OdGiRasterImage> RenderViewToImage(unsigned width, unsigned height, OdDbDatabase* database,
                                                          const OdArray<const OdGiDrawable*>& entities,
                                                          const CKrViewDrawInfo* drawInfo = nullptr) = 0;
    virtual bool LaunchOleServer(const OdDbObjectId& objectId) = 0;
    // The OLE server that serves embedded drawings; null while none runs.
    virtual CKrOleServer* GetOleServer() const = 0;
    // The macro IDE integration; null while its module is not loaded, which
    // is always here.
    virtual CKrVSTA* GetVstaIntegration() const { return nullptr; }
    virtual void SetOleServer(CKrOleServer* server) = 0;
    virtual bool ExportOleData(QMimeData* data, const OdRxObjectPtr& object, int width, int height) = 0;
    // The application's network manager as the kernel sees it (made on
    // first use while networking runs); null without one.
    virtual CKrQtNetworkAccess* GetNetworkAccess() const { return nullptr; }
};
