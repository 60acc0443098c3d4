#include "KrKitHookObjects.h"
#include "KrHostAppServices.h"
#include "OdDbDatabase.h"

void CKrWvAPIHelperImpl::RefreshHatchSettings(OdDbDatabase* database, const CKrHostAppServices* host)
{
    if (database) {
        auto has = [database](const char* name) { return database->hasHeaderVar(OdString(name)); };
        if (has("HPNAME"))
            m_hatch.patternName = CKrString(database->headerVar(OdString("HPNAME"))->getString());
        if (has("HPSCALE"))
            m_hatch.scale = database->headerVar(OdString("HPSCALE"))->getDouble();
        if (has("HPANG"))
            m_hatch.angle = database->headerVar(OdString("HPANG"))->getDouble();
        if (has("HPSPACE"))
            m_hatch.spacing = database->headerVar(OdString("HPSPACE"))->getDouble();
    }
    if (host) {
        m_hatch.associativity = host->getHPASSOC();
        m_hatch.separateHatches = host->getHPSEPARATE();
    }
}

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
    for (unsigned i = 1; i < vertices.length(); ++i) {
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(vertices[i - 1]);
        line->setEndPoint(vertices[i]);
        entitySet.append(OdRxObjectPtr(line));
    }
    return eOk;
}
