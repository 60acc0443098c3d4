#include "OdDbEntityWalk.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdError.h"

namespace odEntityWalk {

// The spaces' entities in walking order, erased ones left out.
OdArray<OdDbObjectId> walkOrder(OdDbDatabase* database)
{
    OdArray<OdDbObjectId> ids;
    if (!database)
        return ids;
    for (const OdDbObjectId& space : {database->getModelSpaceId(), database->getPaperSpaceId()}) {
        OdDbObjectPtr object;
        if (space.openObject(object) != eOk)
            continue;
        if (auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get())) {
            const OdArray<OdDbObjectId> entities = block->entityIds(false);
            for (unsigned i = 0; i < entities.length(); ++i)
                ids.append(entities[i]);
        }
    }
    return ids;
}

} // namespace odEntityWalk

OdDbObjectId oddbEntNext(OdDbDatabase* database, const OdDbObjectId& id)
{
    const OdArray<OdDbObjectId> ids = odEntityWalk::walkOrder(database);
    if (id.isNull())
        return ids.length() ? ids[0] : OdDbObjectId();
    for (unsigned i = 0; i < ids.length(); ++i) {
        if (ids[i] == id)
            return i + 1 < ids.length() ? ids[i + 1] : OdDbObjectId();
    }
    throw OdError(eInvalidInput, OdString("The object is no entity of the drawing's spaces"));
}

OdDbObjectId oddbEntLast(OdDbDatabase* database)
{
    const OdArray<OdDbObjectId> ids = odEntityWalk::walkOrder(database);
    return ids.length() ? ids[ids.length() - 1] : OdDbObjectId();
}
