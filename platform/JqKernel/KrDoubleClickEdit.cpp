/*
 * Defines the class members that the header's ODKIT_DECLARE_MEMBERS declares, with OdRxObject as
 * base.
 */
#include "KrDoubleClickEdit.h"

ODKIT_DEFINE_MEMBERS(CKrDoubleClickEdit, OdRxObject, nullptr)
