/*
 * Keeps a shared list of unowned filter pointers and reduces id arrays to the ids that pass all of
 * them; one mutex guards the list for adding, removing and filtering.
 */
#include "KrModificationFilter.h"
#include <algorithm>

CKrModificationFilterManager* CKrModificationFilterManager::GetManager()
{
    // Created on first use and never deleted, so it outlives static destruction.
    static auto* const manager = new CKrModificationFilterManager;
    return manager;
}

void CKrModificationFilterManager::AddFilter(CKrModificationFilter* filter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null and repeated filters are ignored, so a single RemoveFilter undoes any number of adds.
    if (filter && std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end())
        m_filters.push_back(filter);
}

void CKrModificationFilterManager::RemoveFilter(CKrModificationFilter* filter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), filter), m_filters.end());
}

OdArray<OdDbObjectId> CKrModificationFilterManager::FilterObjects(const OdArray<OdDbObjectId>& ids) const
{
    // The lock is held while Accept runs: a filter must not call back into the manager, as the
    // mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_mutex);
    OdArray<OdDbObjectId> accepted;
    // With no filters registered, all_of is true and every id passes.
    for (const OdDbObjectId& id : ids)
        if (std::all_of(m_filters.begin(), m_filters.end(), [&](const CKrModificationFilter* f) { return f->Accept(id); }))
            accepted.append(id);
    return accepted;
}
