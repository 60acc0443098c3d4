#include "KrCommandBase.h"
#include "OdDbDatabase.h"
#include "OdError.h"

bool CKrCommandBase::TransformSelectionSet(OdDbDatabase* database, const OdArray<OdDbObjectId>& ids,
                                           const OdGeMatrix3d& matrix, bool copies)
{
    if (!database || copies || ids.isEmpty())
        return false;
    OdArray<OdDbObjectPtr> objects;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.database() != database || id.openObject(object, OdDb::kForWrite) != eOk
            || !OdDbEntity::cast(object.get()))
            return false;
        objects.push_back(object);
    }
    bool all = true;
    for (const OdDbObjectPtr& object : objects)
        all = OdDbEntity::cast(object.get())->transformBy(matrix) == eOk && all;
    return all;
}

int CKrCommandBase::PreAttDefHandling(OdDbBlockTableRecordPtr /*block*/, OdDbBlockReferencePtr /*reference*/)
{
    return 0;
}

bool CKrCommandBase::SynchronizeAttributes(const OdArray<OdDbObjectId>& /*references*/) { return false; }

int CKrInsertCommands::FlatShot(void* /*commandContext*/, OdDbBlockTableRecordPtr /*block*/,
                                CKrDocument* /*document*/, const CKrString& /*name*/,
                                const OdArray<OdDbEntityPtr>& /*entities*/)
{
    return eNotImplemented;
}
