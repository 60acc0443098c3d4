#pragma once
// The application's system services facade: file search, alerts, output,
// command posting, the document manager, profiles, the UI manager and the
// start and end of the drawing kit.
//
// The class is implemented in several files, one per area; each area keeps
// its declarations in its own block below.
#include "KrAddinsImpl.h"
#include "KrDocumentManagerImpl.h"
#include "KrODASystemServices.h"
#include "KrProfileManagerImpl.h"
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
    QWidget* GetMainWidget() override;
    bool CanCreateFile(const CKrString& path) override;
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override;
    void Quit(int exitCode) override;
    bool IsQuitting() const override { return m_quitting; }
    int GetQuitExitCode() const { return m_quitExitCode; }
    void ReleaseATFBomb() override;
    void OnDWGDirectInitialized() override;
    void OnDWGDirectUninitialized() override;
    void OnMainWindowReady() override;
    void OnMainWindowClosing() override;
    void LoadStartupModules() override;
    void UnloadAllModules() override;
    // Starts the drawing kit once (nested starts only count).
    void StartDrawingSdk(CKrExtendedApiModule* extendedApi, CKrMFCUIImpl* mfcui, CKrLISPModule* lisp);
    void StopDrawingSdk();
    CKrDocumentManagerImpl& GetDocumentManager() { return m_documents; }
    CKrProfileManagerImpl& GetProfileManager() { return m_profiles; }
    CKrUIImpl& GetUI() { return m_ui; }
    CKrApplicationsImpl& GetApplications() { return m_applications; }
    CODASystemServices& GetOdaSystemServices() { return m_odaServices; }
    CKrMFCUIImpl* GetMFCUI() const { return m_mfcui; }
    CKrLISPModule* GetLISPModule() const { return m_lisp; }
    CKrExtendedApiModule* GetExtendedApiModule() const { return m_extendedApi; }
    bool IsModuleLoaded(const CKrString& name) const;
    // The host variable AUTONEW; false while no host services exist.
    bool IsAutoNew() const;
    void UpdateAllDocuments() { m_documents.UpdateAllDocuments(); }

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
    void AddOutputListener(CKrOutputListener* listener);
    void RemoveOutputListener(CKrOutputListener* listener);

    // --- file search ---------------------------------------------------------
    CKrString FindFile(const CKrString& name, bool report = false, OdRxObject* database = nullptr,
                       int hint = 0) override;

    // --- file locations, dialog folders and versions --------------------------

    // --- session data, rendering, fonts and object services -------------------

private:
    // --- facade, start and end of the drawing kit, quit, alerts -----------
    CKrApplication* m_application;
    short m_sdkStartCount = 0;
    OdStaticRxObject<CODASystemServices> m_odaServices;
    CKrDocumentManagerImpl m_documents;
    CKrProfileManagerImpl m_profiles;
    CKrUIImpl m_ui;
    CKrApplicationsImpl m_applications;
    CKrExtendedApiModule* m_extendedApi = nullptr;
    CKrMFCUIImpl* m_mfcui = nullptr;
    CKrLISPModule* m_lisp = nullptr;
    bool m_quitting = false;
    int m_quitExitCode = 0;

    // --- command posting and command-line output --------------------------
    QList<CKrOutputListener*> m_listeners;

    // --- file search ---------------------------------------------------------
    QMap<CKrString, CKrString> m_downloadedFiles;

    // --- file locations, dialog folders and versions --------------------------

    // --- session data, rendering, fonts and object services -------------------
};

// The application's services (null before they are registered).
CKrSystemServicesImpl* KrServices();
