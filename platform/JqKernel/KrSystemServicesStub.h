/*
 * Lets code that needs the application's services run without an application. No state is kept:
 * setters and notifications discard their arguments, so a getter answers the same before and after
 * its setter. Code under test therefore takes its "nothing there" paths, or gets an OdError where
 * it asks for an object that has no empty form here. A test derives from the class and overrides
 * the calls its code depends on, keeping in its own members whatever has to be remembered.
 */
#pragma once
// A system-services object for tests: every operation answers nothing
// (null, false, 0, empty), and what it would hand out by reference or make
// throws OdError(eNotImplemented). Tests override what they use.
#include "KrSystemServices.h"
#include "OdError.h"

// A pure virtual added to CKrSystemServices needs an override here too, or the class becomes
// abstract and tests can no longer create it. Operations that have a body in the interface are not
// repeated and keep that answer, for example -1 from AskQuestion.
class CKrSystemServicesStub : public CKrSystemServices
{
public:
    CKrApplication* GetApplication() const override { return nullptr; }
    CKrDocumentManager& GetDocumentManager() override { throw OdError(eNotImplemented); }
    CKrHostAppServices* GetHostAppServices() const override { return nullptr; }
    // KrCurrentProfileTempPath() catches this OdError and answers an empty text; an exception of
    // another type would pass through it.
    CKrProfileManager& GetProfileManager() override { throw OdError(eNotImplemented); }
    CKrUI* GetUI() override { return nullptr; }
    CKrApplications& GetApplications() override { throw OdError(eNotImplemented); }
    CKrActionMacroManager* GetActionMacroManager() override { return nullptr; }
    // Throws instead of answering a null pointer, so code that merely tests whether there is an
    // editor needs an override as well.
    OdSmartPtr<CKrEditor> GetEditor() const override { throw OdError(eNotImplemented); }
    OdEditorReactor* GetEditorReactor() override { return nullptr; }
    OdEditorReactor* GetGripUpdateReactor() override { return nullptr; }
    CKrSecurity* GetSecurity() const override { return nullptr; }
    // The overrides repeat no default arguments. A call through CKrSystemServices may leave the
    // document out; a call through the stub's own type must pass it.
    CHvtWrapper* GetHvtWrapper(CKrDocument*) override { return nullptr; }
    CKrMainFrame* GetMainFrame() const override { return nullptr; }
    QWidget* GetMainWidget() override { return nullptr; }
    void StartDrawingSdk() override {}
    void StopDrawingSdk() override {}
    void OnDWGDirectInitialized() override {}
    void OnDWGDirectUninitialized() override {}
    void OnMainWindowReady() override {}
    void OnMainWindowClosing() override {}
    void LoadStartupModules() override {}
    void UnloadAllModules() override {}
    bool IsModuleLoaded(const CKrString&) const override { return false; }
    bool IsAutoNew() const override { return false; }
    void Quit(int) override {}
    // Stays false after Quit(), so a test of shut-down paths has to override both.
    bool IsQuitting() const override { return false; }
    int GetQuitExitCode() const override { return 0; }
    void ReleaseATFBomb() override {}
    // A break set with SetUserBreak(true) is not reported; loops that poll for it run to their
    // end.
    bool UserBreak() override { return false; }
    void SetUserBreak(bool) override {}
    void DisableUserInterface(bool, bool, bool, bool) override {}
    void UpdateRibbonFrame(bool) override {}
    void UpdateAllDocuments() override {}
    void SetHostString(const CKrString&) override {}
    CKrString GetHostString() const override { return {}; }
    int GetColorTheme() const override { return 0; }
    void SetColorTheme(int) override {}
    void* GetUnusedHook() const override { return nullptr; }
    void* GetPointHook() const override { return nullptr; }
    void PrintString(const CKrString&) override {}
    void WriteToCommandLine(const CKrString&, CKrDocument*) override {}
    void WriteMessage(const CKrString&, CKrDocument*) override {}
    void WriteToCommandWindow(const CKrString&, CKrDocument*, bool) override {}
    // The listener is not kept, so WriteToCommandWindow() reaches no listener.
    void AddOutputListener(CKrOutputListener*) override {}
    void RemoveOutputListener(CKrOutputListener*) override {}
    int ShowAlert(const CKrString&, const CKrString&, unsigned) override { return 0; }
    OdResBufPtr SendStringToExecute(CKrDocument*, const CKrExpressionParserData*, const OdResBufPtr&) override { return {}; }
    // SendCommandArgs() is not virtual and forwards here, so overriding this one operation catches
    // both calls.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr&) override { return {}; }
    OdResBufPtr ExecuteExpression(const CKrString&, const CKrExpressionParserData*) override { return {}; }
    void PostCommand(const CKrExpressionParserData*, const OdResBufPtr&) override {}
    CKrExecutionContext* GetCommandExecutionContext() const override { return nullptr; }
    CKrString FindFile(const CKrString&, bool, OdRxObject*, int) override { return {}; }
    bool CanCreateFile(const CKrString&) override { return false; }
    // Leaves the password text as the caller passed it.
    bool GetPassword(const CKrString&, bool, OdString&) override { return false; }
    void SetFindFileFlag(bool) override {}
    void SetFindFileAttachTarget(OdDbDatabase*) override {}
    OdDbDatabase* GetFindFileAttachTarget() const override { return nullptr; }
    void RemoveDownloadedFiles() override {}
    void HoldTemporaryFolder(const CKrString&) override {}
    // The folder keeps the caller's value, so it must be initialised before the call.
    void GetDialogFolder(int, CKrString&, const CKrDialogFolderContext*) override {}
    void SetDialogFolder(int, const CKrString&) override {}
    // Answers by reference without throwing: the one static text is shared by all stubs and
    // outlives each of them, so the reference stays valid after the stub is gone.
    const CKrString& GetRememberedSaveFolder() const override { static const CKrString empty; return empty; }
    // Writes none of the output parameters: a result holding 5 before the call still holds 5 after
    // it, whatever the returned 0.
    int GetFileNameEx(int&, CKrString*, quint64, int, const CKrString&, const CKrString&, const CKrString&, const CKrString&, int*, CKrString*, unsigned, int*, std::shared_ptr<CKrCommonFileItem>*, bool) override { return 0; }
    int GetFileNames(int&, std::vector<CKrString>*, quint64, int, const CKrString&, const CKrString&, const CKrString&, const CKrString&, int*, CKrString*, unsigned, int*) override { return 0; }
    CKrString GetDefaultDrawingExtension() override { return {}; }
    bool GetProductVersion(int*, int*, int*, int*) override { return false; }
    CKrString GetProductVersionString() override { return {}; }
    CKrString GetDefaultFilesVersion() override { return {}; }
    void WriteAdditionalData() override {}
    OdSmartPtr<CKrVectorizeDevice> CreateBitmapDevice() override { throw OdError(eNotImplemented); }
    // An empty array rather than an exception, so loops over the fonts simply do nothing.
    OdArray<CKrString> CollectShxFonts(unsigned) override { return {}; }
    OdSmartPtr<CKrGeometryClipper> CreateGeometryClipper() override { throw OdError(eNotImplemented); }
    OdSmartPtr<CKrBagFiler> CreateBagFiler(OdDbDatabase*, int, const OdResBuf*, int) override { throw OdError(eNotImplemented); }
    // 0 is the interface's answer for no modeler.
    int GetModelerGeometryCreator() override { return 0; }
    OdSmartPtr<OdGiRasterImage> RenderViewToImage(unsigned, unsigned, OdDbDatabase*, const OdArray<const OdGiDrawable*>&, const CKrViewDrawInfo*) override { throw OdError(eNotImplemented); }
    bool LaunchOleServer(const OdDbObjectId&) override { return false; }
    CKrOleServer* GetOleServer() const override { return nullptr; }
    void SetOleServer(CKrOleServer*) override {}
    bool ExportOleData(QMimeData*, const OdRxObjectPtr&, int, int) override { return false; }
};
