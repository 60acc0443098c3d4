#include "KrDatabase.h"

KR_RX_DEFINE_MEMBERS(CKrDatabase, OdDbDatabase, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrUndoController, OdDbUndoController, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrBagFiler, OdRxObject, OdString("JqKernel"))
