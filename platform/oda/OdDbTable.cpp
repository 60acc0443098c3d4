#include "OdDbTable.h"

ODKIT_DEFINE_MEMBERS(OdDbTable, OdDbBlockReference, nullptr)

void krSetHasClonedBlock(const OdDbTablePtr& table, bool cloned)
{
    if (table)
        table->m_hasClonedBlock = cloned;
}

OdResult OdDbTable::composeForLoad(OdDb::SaveType /*format*/, OdDb::DwgVersion /*version*/, OdDbAuditInfo* /*audit*/)
{
    if (database() && blockTableRecord().isNull())
        return eKeyNotFound;
    assertWriteEnabled(false, false);
    m_hasClonedBlock = false;
    return eOk;
}
