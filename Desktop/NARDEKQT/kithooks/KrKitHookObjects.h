#pragma once
// Objects that the application hands to the drawing kit and to the maker's
// libraries: the explode overrule of raster images and the Wv API helper.
#include "KrString.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbEntities.h"
#include "OdRxOverrule.h"
#include "OdaCommon.h"
#include <QVector>

class OdDbDatabase;
class CKrHostAppServices;

// Explodes a raster image into the lines of its outline: one line from
// each vertex to the next, in order (the outline's own closing vertex
// closes it; no line is added from the last vertex to the first).
class CKrRasterImageExplodeOverrule : public OdDbTransformOverrule
{
public:
    // Raster images and the classes derived from them.
    bool isApplicable(const OdRxObject* subject) const override;
    // eNotApplicable, the set unchanged, for an outline of fewer than 2
    // vertices.
    OdResult explode(const OdDbEntity* entity, OdArray<OdRxObjectPtr>& entitySet) override;
};
