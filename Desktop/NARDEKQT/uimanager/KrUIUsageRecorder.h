#pragma once
// The usage-data recorder of the UI state: once per run, with the first
// drawing created while the usage-data service collects, it reports the
// current workspace, its toolbars and its shown dock windows.
#include "KrCIP.h"
#include "KrDocumentManager.h"

class CKrUI;

class CKrCIPUIRecorder : public CKrCIPRecorder, public CKrDocumentManagerReactor
{
public:
    explicit CKrCIPUIRecorder(CKrUI& ui) : m_ui(ui) {}
    // Leaves the document manager it listens to.
    ~CKrCIPUIRecorder() override;
    CKrCIPUIRecorder(const CKrCIPUIRecorder&) = delete;
    CKrCIPUIRecorder& operator=(const CKrCIPUIRecorder&) = delete;

    // Listens to the documents / stops listening.
    void Start() override;
    void Report() override;
    // With a document, while nothing was reported yet and the service has
    // a sink: "Workspace", then one "Toolbar" per toolbar of the workspace
    // and one "DockWidget" per dock record shown, each a value "Name"
    // counted once. Reported from then on (also without a workspace).
    void DocumentCreated(CKrDocument* document) override;
    bool IsReported() const { return m_reported; }
    bool IsListening() const { return m_listeningTo != nullptr; }

private:
    void StopListening();

    CKrUI& m_ui;
    bool m_reported = false;
    CKrDocumentManager* m_listeningTo = nullptr;
};
