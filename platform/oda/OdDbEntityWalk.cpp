#include "OdDbEntityWalk.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdError.h"
#include <algorithm>
#include <vector>

namespace odEntityWalk {

// The sub-entities that follow a complex entity: a polyline's vertices or a
// block reference's attributes, then its sequence end; erased ones left out.
void appendSubentities(const OdDbObjectId& id, OdArray<OdDbObjectId>& ids)
{
    OdDbObjectPtr object;
    if (id.openObject(object) != eOk)
        return;
    OdArray<OdDbObjectId> parts;
    OdDbObjectId end;
    if (auto* polyline = dynamic_cast<OdDb2dPolyline*>(object.get())) {
        parts = polyline->vertexIds();
        end = polyline->sequenceEndId();
    } else if (auto* reference = dynamic_cast<OdDbBlockReference*>(object.get())) {
        parts = reference->attributeIds();
        end = reference->sequenceEndId();
    } else {
        return;
    }
    for (unsigned i = 0; i < parts.length(); ++i)
        if (!parts[i].isNull() && !parts[i].isErased())
            ids.append(parts[i]);
    if (!end.isNull() && !end.isErased())
        ids.append(end);
}

// The main entities of model space and of the paper space block, in the
// order they were added to the drawing (their handles), erased ones left
// out.
std::vector<OdDbObjectId> mainEntities(OdDbDatabase* database)
{
    std::vector<OdDbObjectId> ids;
    if (!database)
        return ids;
    for (const OdDbObjectId& space : {database->getModelSpaceId(), database->getPaperSpaceId()}) {
        OdDbObjectPtr object;
        if (space.openObject(object) != eOk)
            continue;
        if (auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get())) {
            const OdArray<OdDbObjectId> entities = block->entityIds(false);
            for (unsigned i = 0; i < entities.length(); ++i)
                ids.push_back(entities[i]);
        }
    }
    std::stable_sort(ids.begin(), ids.end(), [](const OdDbObjectId& a, const OdDbObjectId& b) {
        return OdUInt64(a.getHandle()) < OdUInt64(b.getHandle());
    });
    return ids;
}

// The walk: each main entity followed by its sub-entities.
OdArray<OdDbObjectId> walkOrder(OdDbDatabase* database)
{
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : mainEntities(database)) {
        ids.append(id);
        appendSubentities(id, ids);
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
    const std::vector<OdDbObjectId> ids = odEntityWalk::mainEntities(database);
    return ids.empty() ? OdDbObjectId() : ids.back();
}
