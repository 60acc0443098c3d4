/*
 * Tracks, for one drawing database, the ids whose cached graphics are out of date and the non-zero
 * display flags of its objects, both held in the caller's memory resource. A flag change ends in
 * Invalidate, so the object is also listed for redrawing. Once the database departs, both
 * containers are empty and later changes are ignored.
 */
#include "KrGsModel.h"
#include <algorithm>

CKrGsModel::CKrGsModel(CKrDatabase* database, boost::container::pmr::memory_resource* memory)
    : m_database(database), m_memory(memory), m_invalidated(CKrResourceAllocator<OdDbObjectId>(memory)),
      m_flags(CKrResourceAllocator<std::pair<const OdDbObjectId, OdUInt32>>(memory))
{
    if (!memory)
        throw OdError(eNullPtr, OdString("A graphics model needs a memory resource"));
}

void CKrGsModel::Invalidate(const OdDbObjectId& id)
{
    if (!m_database || id.isNull())
        return;
    if (std::find(m_invalidated.begin(), m_invalidated.end(), id) == m_invalidated.end())
        m_invalidated.push_back(id);
}

void CKrGsModel::UpdateObjectFlags(const std::vector<OdDbObjectId>& ids, OdUInt32 add, OdUInt32 remove)
{
    if (!m_database)
        return;
    for (const OdDbObjectId& id : ids) {
        if (id.isNull())
            continue;
        const OdUInt32 old = GetObjectFlags(id);
        // Removal comes last, so a bit in both masks ends up cleared: old 8, add 32, remove 40
        // gives 0, and the entry is erased.
        const OdUInt32 flags = (old | add) & ~remove;
        if (flags == old)
            continue;
        if (flags)
            m_flags[id] = flags;
        else
            m_flags.erase(id);
        Invalidate(id);
    }
}

OdUInt32 CKrGsModel::GetObjectFlags(const OdDbObjectId& id) const
{
    const auto it = m_flags.find(id);
    return it == m_flags.end() ? 0u : it->second;
}

void CKrGsModel::OnDatabaseDeparting(CKrDatabase* database)
{
    if (database != m_database)
        return;
    m_invalidated.clear();
    // clear alone keeps the vector's capacity; this asks for that memory to go back to the
    // resource.
    m_invalidated.shrink_to_fit();
    m_flags.clear();
    m_database = nullptr;
}

CKrGsModel* CreateModel(CKrDatabase* database, boost::container::pmr::memory_resource* memory)
{
    return new CKrGsModel(database, memory);
}
