#include "KrGsModel.h"
#include <algorithm>

CKrGsModel::CKrGsModel(CKrDatabase* database, boost::container::pmr::memory_resource* memory)
    : m_database(database), m_memory(memory), m_invalidated(CKrResourceAllocator<OdDbObjectId>(memory))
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

void CKrGsModel::OnDatabaseDeparting(CKrDatabase* database)
{
    if (database != m_database)
        return;
    m_invalidated.clear();
    m_invalidated.shrink_to_fit();
    m_database = nullptr;
}

CKrGsModel* CreateModel(CKrDatabase* database, boost::container::pmr::memory_resource* memory)
{
    return new CKrGsModel(database, memory);
}
