// Writing entities out into a new drawing: the drawing is copied through
// DXF in memory, and every entity of its layouts that is not one of the
// given ones is erased from the copy.
#include "OdWblock.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdDbProxy.h"
#include "OdStreamBuf.h"
#include <set>

OdDbDatabasePtr odDbWblock(OdDbDatabase* source, const OdArray<OdDbObjectId>& ids, const OdGePoint3d& basePoint)
{
    if (!source || !source->appServices())
        throw OdError(eNullPtr, OdString("A database without host services writes no block"));
    std::set<OdUInt64> wanted;
    for (unsigned i = 0; i < ids.length(); ++i) {
        OdDbObjectPtr object;
        if (ids[i].isNull() || ids[i].openObject(object, OdDb::kForRead) != eOk)
            continue;
        if (object->database() != source)
            throw OdError(eInvalidInput, OdString("The entity is not of this drawing"));
        if (dynamic_cast<OdDbProxyEntity*>(object.get()))
            throw OdError(OdResult(209), OdString("Proxy entities are not written out"));
        wanted.insert(OdUInt64(object->objectId().getHandle()));
    }
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    source->writeFile(stream.get(), OdDb::kDxf, OdDb::kDHL_CURRENT, false, 16);
    stream->seek(0, OdDb::kSeekFromStart);
    // The kit's own reading: a host's override may hand the drawing on.
    OdDbDatabasePtr copy = source->appServices()->OdDbHostAppServices::readFile(stream.get());
    if (copy.isNull())
        throw OdError(eNullPtr, OdString("The drawing could not be copied"));
    // What the layouts show, outside the given entities, goes.
    OdDbObjectPtr blocks;
    if (copy->getBlockTableId().openObject(blocks, OdDb::kForRead) == eOk)
        if (auto* table = dynamic_cast<OdDbSymbolTable*>(blocks.get()))
            for (const OdDbObjectId& blockId : table->recordIds()) {
                OdDbObjectPtr object;
                if (blockId.openObject(object, OdDb::kForRead) != eOk)
                    continue;
                auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
                if (!block || !block->isLayout())
                    continue;
                const OdArray<OdDbObjectId> entities = block->entityIds();
                for (unsigned i = 0; i < entities.length(); ++i) {
                    OdDbObjectPtr entity;
                    if (entities[i].openObject(entity, OdDb::kForWrite) == eOk
                        && !wanted.count(OdUInt64(entity->objectId().getHandle())))
                        entity->erase(true);
                }
            }
    copy->setSysVar(OdString("INSBASE"), OdResBuf::newRb(kRt3dPoint, basePoint));
    return copy;
}
