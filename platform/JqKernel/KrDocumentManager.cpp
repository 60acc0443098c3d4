/*
 * Keeps a process-wide registry of the document managers that exist, so that a membership can tell
 * whether the manager it remembers is still there. Managers enter and leave the set in their
 * constructor and destructor, under a mutex, and Leave consults it before removing the reactor.
 */
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <mutex>
#include <set>

namespace {
struct KrLiveManagers
{
    std::mutex mutex;
    std::set<const CKrDocumentManager*> managers;
};

KrLiveManagers& krLiveManagers()
{
    // Never destroyed: managers that go after the program's statics still
    // find it.
    static KrLiveManagers* live = new KrLiveManagers;
    return *live;
}
} // namespace

CKrDocumentManager::CKrDocumentManager()
{
    KrLiveManagers& live = krLiveManagers();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.managers.insert(this);
}

CKrDocumentManager::~CKrDocumentManager()
{
    KrLiveManagers& live = krLiveManagers();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.managers.erase(this);
}

bool CKrDocumentManager::IsLive(const CKrDocumentManager* manager)
{
    if (!manager)
        return false;
    KrLiveManagers& live = krLiveManagers();
    std::lock_guard<std::mutex> lock(live.mutex);
    // The pointer is only compared, not dereferenced, so the address of a destroyed manager may be
    // asked about.
    return live.managers.count(manager) != 0;
}

void CKrDocumentManagerMembership::Join(CKrDocumentManager* manager)
{
    if (manager == m_manager && CKrDocumentManager::IsLive(manager))
        return;
    // Comes before the null test, so Join(nullptr) still leaves the manager joined before.
    Leave();
    if (!manager || !m_reactor)
        return;
    manager->AddReactor(m_reactor);
    m_manager = manager;
}

bool CKrDocumentManagerMembership::JoinCurrent()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocumentManager* manager = nullptr;
    if (services) {
        try {
            manager = &services->GetDocumentManager();
        } catch (const OdError&) {
            // Services without documents.
        }
    }
    // Also runs with null: without a current manager the earlier membership ends.
    Join(manager);
    return manager != nullptr;
}

void CKrDocumentManagerMembership::Leave()
{
    CKrDocumentManager* manager = m_manager;
    // Cleared first, so a repeated Leave finds null and does nothing.
    m_manager = nullptr;
    if (CKrDocumentManager::IsLive(manager))
        manager->RemoveReactor(m_reactor);
}
