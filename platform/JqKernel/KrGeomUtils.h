#pragma once
// Geometry helpers of the kernel over drawing objects.
#include "OdDbObject.h"
#include "OdGe.h"
#include <vector>

class CKrGeomUtils
{
public:
    // The transform from the coordinates of the last object of a nested
    // path (block references from the outermost down, then the entity) to
    // the world: the block transforms of the references, outermost first.
    // Identity for a path of one object or none; an id that does not open
    // as a block reference adds nothing.
    static OdGeMatrix3d GetTransform(const std::vector<OdDbObjectId>& path);
};
