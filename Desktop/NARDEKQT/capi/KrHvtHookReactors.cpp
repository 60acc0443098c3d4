/*
 * Calls the callbacks that clients registered for drawing events and selections, and finds the
 * interface object that serves a given drawing. Notify and RunHooksOnce both go through RunHooks:
 * the first keeps the event's kind and object current during the walk so that hooks can ask for
 * them, the second refuses to start a walk inside another. Both put their state back when a hook
 * throws.
 */
#include "KrHvtHookReactors.h"
#include "KrAPI.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdError.h"

template <class Callback>
int CHvtHookReactorT<Callback>::RunHooks(const OdDbObjectId& id)
{
    if (id.isNull())
        return -5001;
    int result = 5100;
    // A hook may register or remove hooks: the walk goes over a copy.
    const std::list<HOOKT> hooks = m_hooks;
    for (const HOOKT& hook : hooks) {
        if (!hook.application.isEmpty()) {
            // Scoped to this block, so this reference to the object is gone before the callback
            // runs. Erased objects are opened too, or filtered hooks would miss erasures.
            OdDbObjectPtr object;
            if (id.openObject(object, OdDb::kForRead, true) != eOk || object.isNull())
                continue;
            if (object->xData(OdString(hook.application)).isNull())
                continue;
        }
        if (!hook.callback)
            return -5001;
        hvt_name name = {0, 0};
        CKrAPI::GetADSName(name, id);
        if (hook.callback(name) != 5100)
            result = -5001;
    }
    return result;
}

// The body of RunHooks is visible only here, so a list with another callback type needs its own
// instantiation to link.
template class CHvtHookReactorT<hvt_hook_callback>;

CKrAPI2* KrHvtApiOfDatabase(OdDbDatabase* database)
{
    CKrSystemServices* services = database ? GetKrSystemServices() : nullptr;
    if (!services)
        return nullptr;
    CKrDocumentManager* manager = nullptr;
    try {
        manager = &services->GetDocumentManager();
    } catch (const OdError&) {
        return nullptr;
    }
    const auto owns = [database](const CKrDocument* document) {
        return document && document->GetDatabase().get() == database;
    };
    CKrDocument* active = manager->GetActiveDocument();
    if (owns(active))
        return active->GetHvtWrapper();
    if (auto documents = manager->NewIterator()) {
        for (documents->Start(); !documents->Done(); documents->Step())
            if (owns(documents->GetDocument()))
                return documents->GetDocument()->GetHvtWrapper();
    }
    return nullptr;
}

// Example: during kind 1 for A a hook modifies B; the nested call shows 4 and B, then 1 and A are
// current again. The outermost call restores 0 and the null id.
int CHvtDatabaseReactor::Notify(int kind, const OdDbObjectId& id)
{
    // A hook's own change notifies anew: the outer event comes back after it.
    const int outerKind = m_kind;
    const OdDbObjectId outer = m_current;
    m_kind = kind;
    m_current = id;
    int result = -5001;
    try {
        result = RunHooks(id);
    } catch (...) {
        m_kind = outerKind;
        m_current = outer;
        throw;
    }
    m_kind = outerKind;
    m_current = outer;
    return result;
}

int CHvtDatabaseReactor::GetCurrentObject(const OdDbObjectId& given, OdDbObjectId& current) const
{
    if (!given.isNull())
        return -5001;
    current = m_current;
    return 5100;
}

hvt_resbufW* CHvtDatabaseReactor::GetEntityDataFor(const OdDbObjectId& id, bool openErased) const
{
    CKrAPI2* api = KrHvtApiOfDatabase(id.database());
    hvt_name name = {0, 0};
    if (!api || CKrAPI::GetADSName(name, id) != 5100)
        return nullptr;
    return api->EntGet(name, openErased ? 1 : 0);
}

int CHvtDatabaseReactor::ModifyEntityFor(const hvt_resbufW* chain) const
{
    // Outside a notification there is no current object, so the chain is not applied and the
    // answer is 0.
    CKrAPI2* api = m_current.isNull() ? nullptr : KrHvtApiOfDatabase(m_current.database());
    return api ? api->EntMod(chain) : 0;
}

void CHvtDatabaseReactor::Reset()
{
    ClearHooks();
    m_kind = 0;
    m_current = OdDbObjectId();
}

int CHvtSelectReactor::RunHooksOnce(const OdDbObjectId& id)
{
    if (m_busy)
        return 5100;
    m_busy = true;
    int result = -5001;
    try {
        result = RunHooks(id);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
    return result;
}

// The busy flag is left alone: a hook may get here while RunHooksOnce is still running, and that
// call clears it itself.
void CHvtSelectReactor::Reset()
{
    ClearHooks();
    m_clientCallback = nullptr;
    m_second = nullptr;
}
