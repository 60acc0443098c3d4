#pragma once
// Table entities: a block reference whose block holds the table's drawing.
// The entity library notes when the table's block was cloned with it.
#include "OdDbEntities.h"

class OdDbTable : public OdDbBlockReference
{
    ODKIT_DECLARE_MEMBERS(OdDbTable)

    bool hasClonedBlock() const { return m_hasClonedBlock; }

private:
    friend void krSetHasClonedBlock(const OdSmartPtr<OdDbTable>& table, bool cloned);
    bool m_hasClonedBlock = false;
};

using OdDbTablePtr = OdSmartPtr<OdDbTable>;

// The entity library's record that the table's block was cloned with it;
// a null table is left alone.
void krSetHasClonedBlock(const OdDbTablePtr& table, bool cloned);
