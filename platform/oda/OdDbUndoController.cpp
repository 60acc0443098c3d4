/*
 * Supplies the members that the record class declares through its macro.
 */
#include "OdDbUndoController.h"

ODKIT_DEFINE_MEMBERS(OdDbUndoControllerRecord, OdRxObject, nullptr)
