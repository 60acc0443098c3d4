/*
 * Multiplies block transforms along a nested path, opening its objects only for reading.
 */
#include "KrGeomUtils.h"
#include "OdDbEntities.h"

OdGeMatrix3d CKrGeomUtils::GetTransform(const std::vector<OdDbObjectId>& path)
{
    OdGeMatrix3d transform;
    // Written as i + 1 because size() - 1 would wrap around for an empty path.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        OdDbObjectPtr object;
        if (path[i].isNull() || path[i].openObject(object, OdDb::kForRead) != eOk || object.isNull())
            continue;
        if (const auto* reference = dynamic_cast<const OdDbBlockReference*>(object.get()))
            transform = transform * reference->blockTransform();
    }
    return transform;
}
