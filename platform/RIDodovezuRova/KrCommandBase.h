#pragma once
// The command base's operations on chosen objects, block attributes and
// flat projections that the application's helpers hand work to.
#include "KrString.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"

class CKrDatabase;
class CKrDocument;

class CKrCommandBase
{
public:
    // Every object of the ids transformed by the matrix where it lies
    // (copies: the objects are not copied here, and nothing is done). The
    // objects must be entities of that drawing that open for write; when
    // one does not, none is changed. False when nothing could be done or an
    // entity refused the matrix (it then stays as it was).
    static bool TransformSelectionSet(OdDbDatabase* database, const OdArray<OdDbObjectId>& ids,
                                      const OdGeMatrix3d& matrix, bool copies);
    // The attribute definitions of the block handled for a new reference:
    // no command module handles them here, so none is (0 attributes made).
    static int PreAttDefHandling(OdDbBlockTableRecordPtr block, OdDbBlockReferencePtr reference);
    // The references' attributes brought in line with their blocks: no
    // command module does that here (false, nothing changed).
    static bool SynchronizeAttributes(const OdArray<OdDbObjectId>& references);
};

class CKrInsertCommands
{
public:
    // The entities projected flat into the block under the name: no
    // command module projects here; answers eNotImplemented and changes
    // nothing.
    static int FlatShot(void* commandContext, OdDbBlockTableRecordPtr block, CKrDocument* document,
                        const CKrString& name, const OdArray<OdDbEntityPtr>& entities);
};
