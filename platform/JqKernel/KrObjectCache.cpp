/*
 * Keeps one shared context per drawing object in a map keyed by the object's address, with map
 * accesses made under the manager's one mutex. The lock covers the map only: the data block and
 * state word of a context already handed out are read and written without it.
 */
#include "KrObjectCache.h"

CKrObjectManager* CKrObjectManager::GetObjectManager()
{
    static CKrObjectManager manager;
    return &manager;
}

CKrObjectCtxPtr CKrObjectManager::InsertObj(const OdDbObject* object, const OdDbObjectId& id,
                                            const CKrObjectCtx* /*parent*/, bool& created)
{
    created = false;
    if (!object)
        return CKrObjectCtxPtr();
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] adds an empty slot for an unknown address, so a null slot means a new object. The
    // id is stored only then; a later call with another id leaves the first in place.
    CKrObjectCtxPtr& slot = m_contexts[object];
    if (!slot) {
        slot = std::make_shared<CKrObjectCtx>();
        slot->m_id = id;
        created = true;
    }
    return slot;
}

CKrObjectCtxPtr CKrObjectManager::FindObj(const OdDbObject* object) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_contexts.find(object);
    return it == m_contexts.end() ? CKrObjectCtxPtr() : it->second;
}

void CKrObjectManager::ResetObj(const OdDbObject* object, const OdDbObjectId& /*id*/, int /*depth*/, int& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    result = m_contexts.erase(object) ? 1 : 0;
}

int CKrObjectManager::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_contexts.size());
}

void CKrObjectManager::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_contexts.clear();
}

void CKrObjectCache::Reset(const OdDbObject* object)
{
    int result = 0;
    CKrObjectManager::GetObjectManager()->ResetObj(object, OdDbObjectId(), -1, result);
}
