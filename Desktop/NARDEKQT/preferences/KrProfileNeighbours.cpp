/*
 * Forwards what the profile code needs to the program's services, most of them looked up again on
 * each call. A lookup may come back null; the call then does nothing or answers false or an empty
 * string. ProfileNeighbours() hands out the object in use, and SetProfileNeighbours() swaps in
 * another whose virtual methods take over. Adding and removing a recent-file list share one map of
 * memberships, so that removal undoes the joining done earlier.
 */
#include "KrProfileNeighbours.h"
#include "KrDocumentManager.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "OdEditor.h"
#include "OdError.h"
#include <map>
#include <memory>

namespace {
// Not owned: nothing here deletes it, so a replacement must stay alive until another pointer is
// set. Null selects the default.
KrProfileNeighbours* g_neighbourNeighbours = nullptr;

CKrSystemServices* neighbourServices() { return GetKrSystemServices(); }

CKrHostAppServices* neighbourHost()
{
    CKrSystemServices* s = neighbourServices();
    return s ? s->GetHostAppServices() : nullptr;
}

CKrUI* neighbourUi()
{
    CKrSystemServices* s = neighbourServices();
    return s ? s->GetUI() : nullptr;
}
} // namespace

KrProfileNeighbours& ProfileNeighbours()
{
    // Built on the first call, even when a replacement is in place, and kept until the program
    // ends.
    static KrProfileNeighbours programNeighbours;
    return g_neighbourNeighbours ? *g_neighbourNeighbours : programNeighbours;
}

// Passing the answer back in restores the earlier state: if null was in place, null comes back and
// the default is used again.
KrProfileNeighbours* SetProfileNeighbours(KrProfileNeighbours* neighbours)
{
    KrProfileNeighbours* const previous = g_neighbourNeighbours;
    g_neighbourNeighbours = neighbours;
    return previous;
}

void KrProfileNeighbours::SaveVariables(CKrSettings& store)
{
    if (CKrHostAppServices* h = neighbourHost())
        h->SaveVariables(&store);
}

void KrProfileNeighbours::LoadVariables(CKrSettings& store)
{
    if (CKrHostAppServices* h = neighbourHost())
        h->LoadVariables(&store);
}

bool KrProfileNeighbours::HasWorkspace(const CKrString& name)
{
    CKrUI* u = neighbourUi();
    return u && u->HasWorkspace(name);
}

CKrString KrProfileNeighbours::CurrentWorkspace()
{
    CKrUI* u = neighbourUi();
    return u ? u->GetCurrentWorkspaceName() : CKrString();
}

void KrProfileNeighbours::SetCurrentWorkspaceVariable(const CKrString& name)
{
    if (CKrHostAppServices* h = neighbourHost())
        h->setWSCURRENT(OdString(name));
}

void KrProfileNeighbours::PostUpdate(int what)
{
    if (CKrUI* u = neighbourUi())
        u->PostUpdate(what);
}

void KrProfileNeighbours::SaveUserInterface(CKrSettings& store, const CKrString& menuFile)
{
    if (CKrUI* u = neighbourUi()) {
        u->SaveState(&store);
        u->SaveToolBarSettings(&store);
        u->SaveToolBarLayout(&store, menuFile);
    }
}

void KrProfileNeighbours::LoadUserInterface(CKrSettings& store, const CKrString& menuFile, bool rebuildLayout)
{
    CKrUI* u = neighbourUi();
    if (!u)
        return;
    u->LoadToolBarSettings(&store);
    u->LoadToolBarLayout(&store, menuFile);
    if (rebuildLayout) {
        CKrMainWindowLayout& layout = u->GetMainWindowLayout(1);
        layout.LoadFromWorkspace(1);
        layout.LoadFromWorkspace(2);
    }
    // Comes after both loads and the optional rebuild, so the reset meets the restored state.
    u->ResetToolBarState();
}

void KrProfileNeighbours::SaveMatrixToolBarState(CKrSettings& store)
{
    if (CKrUI* u = neighbourUi())
        u->SaveMatrixToolBarState(&store);
}

void KrProfileNeighbours::SetFullScreen(bool on)
{
    if (CKrUI* u = neighbourUi())
        u->SetFullScreen(on);
}

namespace {
// The document manager each recent-file list joined: it leaves that one.
std::map<CKrDocumentManagerReactor*, std::unique_ptr<CKrDocumentManagerMembership>>& recentFilesMemberships()
{
    static std::map<CKrDocumentManagerReactor*, std::unique_ptr<CKrDocumentManagerMembership>> memberships;
    return memberships;
}
} // namespace

void KrProfileNeighbours::AddRecentFilesReactors(CKrDocumentManagerReactor* documents, OdRxEventReactor* editor)
{
    // Indexing creates an empty entry for a list not seen before, and the test below fills it. A
    // list added again keeps its one membership, while the editor is handed the reactor on every
    // call.
    auto& membership = recentFilesMemberships()[documents];
    if (!membership)
        membership = std::make_unique<CKrDocumentManagerMembership>(documents);
    // Services without documents: no document events to follow.
    membership->JoinCurrent();
    if (OdEditorPtr e = odedEditor())
        e->addReactor(editor);
}

void KrProfileNeighbours::RemoveRecentFilesReactors(CKrDocumentManagerReactor* documents, OdRxEventReactor* editor)
{
    // Destroying the entry ends the membership, which leaves the manager it joined even if another
    // is current by now. For a list without an entry the erase does nothing.
    recentFilesMemberships().erase(documents);
    if (OdEditorPtr e = odedEditor())
        e->removeReactor(editor);
}

bool KrProfileNeighbours::CloudStorageUsable()
{
    const CKrResources* r = GetKrResources();
    return r && r->featureCloudStorage() && r->IsLoggedUser();
}

QString KrProfileNeighbours::CloudIdPrefix() { return CKrFileData::CloudIdPrefix(); }

bool KrProfileNeighbours::IsOpenDocumentDatabase(const void* database)
{
    CKrSystemServices* s = neighbourServices();
    if (!s || !database)
        return false;
    // An OdError from the manager lookup or from the search counts as "not open"; other exceptions
    // reach the caller.
    try {
        // The cast checks nothing, so the caller must pass the address of an OdDbDatabase.
        return s->GetDocumentManager().FindDocumentByDatabase(static_cast<const OdDbDatabase*>(database)) != nullptr;
    } catch (const OdError&) {
        return false;
    }
}

bool KrProfileNeighbours::IsMechanicalProduct()
{
    const CKrResources* r = GetKrResources();
    return r && r->isProduct(2);
}

bool KrProfileNeighbours::HasMechanicalFeature()
{
    const CKrResources* r = GetKrResources();
    return r && r->featureMechanical();
}

CKrString KrProfileNeighbours::ProgramName()
{
    const CKrResources* r = GetKrResources();
    return r ? r->appProgramName() : CKrString();
}

CKrString KrProfileNeighbours::Manufacturer()
{
    const CKrResources* r = GetKrResources();
    return r ? r->appManufacturer() : CKrString();
}
