/*
 * Lets raster images explode into plain lines: isApplicable picks the entities, and explode turns
 * the image's outline vertices into new line entities in the caller's set.
 */
#include "KrKitHookObjects.h"

bool CKrRasterImageExplodeOverrule::isApplicable(const OdRxObject* subject) const
{
    return subject && subject->isKindOf(OdDbRasterImage::desc());
}

OdResult CKrRasterImageExplodeOverrule::explode(const OdDbEntity* entity, OdArray<OdRxObjectPtr>& entitySet)
{
    const auto* image = OdDbRasterImage::cast(const_cast<OdDbEntity*>(entity));
    if (!image)
        return eNotApplicable;
    OdArray<OdGePoint3d> vertices;
    image->getVertices(vertices);
    if (vertices.length() < 2)
        return eNotApplicable;
    // Starts at 1 to pair each vertex with its predecessor: 5 vertices, the last repeating the
    // first, give 4 lines.
    for (unsigned i = 1; i < vertices.length(); ++i) {
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(vertices[i - 1]);
        line->setEndPoint(vertices[i]);
        // The set's smart pointer keeps the line alive once the local one goes.
        entitySet.append(OdRxObjectPtr(line));
    }
    return eOk;
}
