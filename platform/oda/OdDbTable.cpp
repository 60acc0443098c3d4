#include "OdDbTable.h"

ODKIT_DEFINE_MEMBERS(OdDbTable, OdDbBlockReference, nullptr)

void krSetHasClonedBlock(const OdDbTablePtr& table, bool cloned)
{
    if (table)
        table->m_hasClonedBlock = cloned;
}
