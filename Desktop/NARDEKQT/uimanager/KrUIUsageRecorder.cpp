/*
 * Registers a recorder with the document manager and sends the workspace's usage values when a
 * document is created. Start joins the manager, DocumentCreated does the sending, and Report or
 * the destructor leaves the manager again. The remembered manager pointer shows whether the
 * recorder is registered, while a separate flag keeps the values from being sent twice.
 */
#include "KrUIUsageRecorder.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"

namespace {
CKrDocumentManager* recorderDocuments()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? &services->GetDocumentManager() : nullptr;
}
} // namespace

CKrCIPUIRecorder::~CKrCIPUIRecorder()
{
    StopListening();
}

void CKrCIPUIRecorder::Start()
{
    CKrDocumentManager* documents = recorderDocuments();
    // A repeated Start with the same manager ends here, so the recorder is not registered twice.
    if (!documents || documents == m_listeningTo)
        return;
    StopListening();
    documents->AddReactor(this);
    m_listeningTo = documents;
}

// Sends nothing itself; the values went out in DocumentCreated.
void CKrCIPUIRecorder::Report()
{
    StopListening();
}

void CKrCIPUIRecorder::StopListening()
{
    // The manager it joined, while that one exists (a manager that went has
    // no list to leave).
    if (CKrDocumentManager::IsLive(m_listeningTo))
        m_listeningTo->RemoveReactor(this);
    m_listeningTo = nullptr;
}

void CKrCIPUIRecorder::DocumentCreated(CKrDocument* document)
{
    if (!document || m_reported)
        return;
    CKrCIP* service = GetKrCIP();
    CKrCIPEventSink* sink = service ? service->GetEventSink() : nullptr;
    // The flag stays unset here, so a later document tries again.
    if (!sink)
        return;
    const CKrString name(QStringLiteral("Name"));
    if (CKrUIWorkspace* workspace = m_ui.GetCurrentWorkspace()) {
        sink->SendCountedValue(CKrString(QStringLiteral("Workspace")), name, 1, workspace->GetName());
        if (CKrUIToolbarItemCollection* toolbars = workspace->GetToolbars())
            for (unsigned i = 0; i < toolbars->GetCount(); ++i)
                if (CKrUIToolbarItem* toolbar = toolbars->GetAt(i))
                    sink->SendCountedValue(CKrString(QStringLiteral("Toolbar")), name, 1, toolbar->GetName());
        if (CKrUIDockableWindowCollection* docks = workspace->GetDockableWindows())
            for (unsigned i = 0; i < docks->GetCount(); ++i)
                if (CKrUIDockableWindow* dock = docks->GetAt(i); dock && dock->IsVisible())
                    sink->SendCountedValue(CKrString(QStringLiteral("DockWidget")), name, 1, dock->GetName());
    }
    m_reported = true;
}
