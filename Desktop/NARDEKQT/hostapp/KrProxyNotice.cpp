/*
 * Tells the user that a drawing holds proxy entities and lets them change PROXYSHOW in answer. One
 * instance listens to the document manager: a created document waits in m_pending until it is
 * activated, and that activation, or a database attached to the active document, leads to
 * ShowProxyNotice. That method goes through its conditions, then either tells an unattended caller
 * or runs the dialog registered through SetDialogRunner.
 */
#include "KrProxyNotice.h"
#include "KrUnattended.h"
#include "KrApplication.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "OdDbDrawables.h"
#include "OdDbProxy.h"
#include "OdDbSymbolTables.h"
#include <QCoreApplication>
#include <mutex>

namespace {
CKrProxyNotice* g_notice = nullptr;
std::mutex g_runnerMutex;

CKrProxyNotice::DialogRunner& dialogRunner()
{
    // A local static is built on the first call, so a runner can be registered whatever the order
    // in which the program's static objects are set up. Callers hold g_runnerMutex while they use
    // the reference.
    static CKrProxyNotice::DialogRunner runner;
    return runner;
}

CKrHostAppServices* hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// A run with a user to tell: not an automation server, not headless. (The
// dialog exists only where the user interface registered it, which it does
// in a GUI run alone.)
bool interactive()
{
    CKrApplication* application = GetKrApplication();
    // Without an application object the run counts as interactive.
    return !application || (!application->IsEmbedding() && !application->GetStartupSwitches().IsHeadless());
}
} // namespace

void CKrProxyNotice::Create(CKrDocumentManager& manager)
{
    if (g_notice)
        return;
    g_notice = new CKrProxyNotice(manager);
    manager.AddReactor(g_notice);
}

void CKrProxyNotice::Destroy()
{
    if (!g_notice)
        return;
    // The reactor leaves the manager before the delete, or the manager would be left with a
    // pointer to a freed object.
    g_notice->m_manager.RemoveReactor(g_notice);
    delete g_notice;
    g_notice = nullptr;
}

CKrProxyNotice* CKrProxyNotice::Get()
{
    return g_notice;
}

CKrProxyNotice::DialogRunner CKrProxyNotice::SetDialogRunner(DialogRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    DialogRunner previous = std::move(dialogRunner());
    dialogRunner() = std::move(runner);
    return previous;
}

void CKrProxyNotice::DocumentCreated(CKrDocument* document)
{
    if (document && document->GetDatabase())
        m_pending = document;
}

void CKrProxyNotice::DocumentActivated(CKrDocument* document)
{
    m_active = document;
    const bool wasPending = document && document == m_pending;
    // Cleared whichever document was activated: if another document is activated before the
    // pending one, the pending notice is dropped.
    m_pending = nullptr;
    if (wasPending)
        ShowProxyNotice();
}

void CKrProxyNotice::DatabaseAttached(CKrDocument* document)
{
    if (document && document == m_active && document->GetDatabase())
        ShowProxyNotice();
}

void CKrProxyNotice::DocumentToBeDestroyed(CKrDocument* document)
{
    // No pointer to a document that is gone stays behind.
    if (document == m_pending)
        m_pending = nullptr;
    if (document == m_active)
        m_active = nullptr;
}

void CKrProxyNotice::ShowProxyNotice()
{
    if (!m_active)
        return;
    const OdDbDatabasePtr db = m_active->GetDatabase();
    if (!db || !interactive())
        return;
    CKrHostAppServices* host = hostServices();
    if (!host || !host->getPROXYNOTICE())
        return;
    // The walk through the drawing comes after the cheaper tests because it may open every entity
    // of every block.
    if (!HasProxyEntities(db.get()))
        return;
    // Nobody to choose (an automation client's open, a script's): the
    // notice is told, PROXYSHOW stays.
    if (const KrUnattended caller = KrUnattendedCall(true); caller != KrUnattended::None) {
        KrTellUnattended(caller, QCoreApplication::translate("CKrDlgProxyInfo", "Proxy Information"),
                         QCoreApplication::translate("CKrDlgProxyInfo",
                                                     "The drawing you have openned or referenced contains custom "
                                                     "entities created by an unavailable application."));
        return;
    }
    DialogRunner run;
    {
        // The runner is copied under the lock and run after the lock is released; a dialog run
        // under it would block SetDialogRunner until the user closed the dialog.
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        run = dialogRunner();
    }
    if (!run)
        return;
    int choice = -1;
    // The answer counts when the runner returns 1 and has filled in choice; the -1 set above marks
    // a choice not made.
    if (run(m_active, int(host->getPROXYSHOW()), choice) == 1 && choice >= 0)
        host->setPROXYSHOW(OdDb::ProxyImage(choice));
}

bool CKrProxyNotice::HasProxyEntities(OdDbDatabase* database)
{
    if (!database)
        return false;
    OdDbObjectPtr tableObject;
    if (database->getBlockTableId().openObject(tableObject) != eOk)
        return false;
    const auto* table = OdDbSymbolTable::cast(tableObject.get());
    if (!table)
        throw OdError_NotThatKindOfClass(tableObject->isA(), OdDbSymbolTable::desc());
    for (const OdDbObjectId& blockId : table->recordIds()) {
        OdDbObjectPtr blockObject;
        // A block that cannot be opened is passed over, so it does not hide proxies in the others;
        // an opened object of the wrong class throws instead.
        if (blockId.openObject(blockObject) != eOk)
            continue;
        const auto* block = OdDbBlockTableRecord::cast(blockObject.get());
        if (!block)
            throw OdError_NotThatKindOfClass(blockObject->isA(), OdDbBlockTableRecord::desc());
        for (const OdDbObjectId& entityId : block->entityIds()) {
            OdDbObjectPtr entity;
            if (entityId.openObject(entity) == eOk && OdDbProxyEntity::cast(entity.get()))
                return true;
        }
    }
    return false;
}
