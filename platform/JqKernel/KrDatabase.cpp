#include "KrDatabase.h"

KR_RX_DEFINE_MEMBERS(CKrDatabase, OdDbDatabase, OdString("JqKernel"))

const std::set<OdDbObjectId>& CKrDatabase::GetReferenceSet() const
{
    static const std::set<OdDbObjectId> none;
    return none;
}
KR_RX_DEFINE_MEMBERS(CKrUndoController, OdDbUndoController, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrBagFiler, OdRxObject, OdString("JqKernel"))
