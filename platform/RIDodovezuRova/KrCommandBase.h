#pragma once
// The command base's operations on chosen objects, block attributes and
// flat projections that the application's helpers hand work to.
#include "KrString.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include <vector>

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
    // The attribute definitions of the block handled for a new reference
    // (in a drawing, open for write): each definition that is not constant
    // gives the reference an attribute with its tag and default value,
    // placed by the reference's block transform, in the block's order.
    // Answers how many attributes were made; 0 for a null block or
    // reference.
    static int PreAttDefHandling(OdDbBlockTableRecordPtr block, OdDbBlockReferencePtr reference);
    // The references' attributes brought in line with their blocks'
    // definitions: an attribute whose tag a definition has (ignoring case)
    // keeps its value and takes the definition's place and properties; a
    // definition without attribute adds one with its default value; an
    // attribute without definition goes. False, and nothing changed, when
    // the list is empty or an id is no block reference that opens for
    // write.
    static bool SynchronizeAttributes(const OdArray<OdDbObjectId>& references);
    // The block's attribute definitions that give references an attribute
    // (those that are not constant), in the block's order: the order of the
    // attributes PreAttDefHandling makes.
    static std::vector<OdSmartPtr<OdDbAttributeDefinition>> VariableDefinitions(const OdDbBlockTableRecord* block);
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
