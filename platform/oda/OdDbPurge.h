#pragma once
// What refers to a drawing's table records: the reference pass behind
// purging, and a silent check of one record.
#include "OdArray.h"
#include "OdDbObject.h"

class OdDbDatabase;
class OdDbSymbolTableRecord;

// Leaves in `ids` only the table records that nothing in the drawing refers
// to (those a purge may erase): a record goes out of the array when an
// object that is not erased names it (an entity's layer, line type, text
// style, block or dimension style; a layer's line type; extended data's
// application) or holds its handle (other than as the object's owner or a
// reactor), when the drawing's header has it current, or when the drawing
// always keeps it (layer "0" and "DEFPOINTS", the line types "ByLayer",
// "ByBlock" and "Continuous", the style and dimension style "Standard", the
// application "ACAD", the blocks of layouts and anonymous blocks; every text
// and dimension style while a leader, multileader, table or tolerance is in
// the drawing). Ids that are no table record go out too.
// OdDbDatabase::purge is this pass.
void oddbPurge(OdDbDatabase* database, OdArray<OdDbObjectId>& ids);

// Checks a record without changing or printing anything: the number of
// faults found (an empty name, another record of its table with the same
// name in any letter case, a layer whose line type the drawing lacks).
int oddbAuditRecord(const OdDbSymbolTableRecord* record);
