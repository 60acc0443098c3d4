/*
 * Keeps entity ids in the order appended; append skips null ids and searches the whole list for
 * repeats, so its cost grows with the set.
 */
#include "OdSelectionSet.h"
#include <algorithm>

OdSmartPtr<OdDbSelectionSet> OdDbSelectionSet::createObject(OdDbDatabase* database)
{
    return OdRxObjectImpl<OdDbSelectionSet>::createObject(database);
}

void OdDbSelectionSet::append(const OdDbObjectId& id)
{
    if (!id.isNull() && !isMember(id))
        m_ids.push_back(id);
}

bool OdDbSelectionSet::isMember(const OdDbObjectId& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}
