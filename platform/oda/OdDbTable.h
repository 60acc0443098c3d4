#pragma once
// Table entities: a block reference whose block holds the table's drawing.
// The entity library notes when the table's block was cloned with it.
#include "OdDbDatabase.h"
#include "OdDbEntities.h"

class OdDbTable : public OdDbBlockReference
{
    ODKIT_DECLARE_MEMBERS(OdDbTable)

    bool hasClonedBlock() const { return m_hasClonedBlock; }

    // After the table's groups were read in (from a drawing file or a list
    // of groups): the block they name is the table's own, no longer a clone
    // made with it. eKeyNotFound, and nothing changed, when a table in a
    // drawing names a block the drawing does not have.
    OdResult composeForLoad(OdDb::SaveType format, OdDb::DwgVersion version, OdDbAuditInfo* audit);

private:
    friend void krSetHasClonedBlock(const OdSmartPtr<OdDbTable>& table, bool cloned);
    bool m_hasClonedBlock = false;
};

using OdDbTablePtr = OdSmartPtr<OdDbTable>;

// The entity library's record that the table's block was cloned with it;
// a null table is left alone.
void krSetHasClonedBlock(const OdDbTablePtr& table, bool cloned);
