#pragma once
// Regions and surfaces of a drawing file, kept as their groups like the
// kept solids (OdDbKeptSolid, OdDbProxy.h): a body of this kit's modeler in
// the "AcDbModelerGeometry" groups is read, and a changed body goes into
// the groups in place of the old text; another modeler's data stays as it
// came, and operations on it answer a failure. Used by the kit's reader.
#include "OdDbEntities.h"

// The range of the "AcDbModelerGeometry" groups after their marker (first,
// one past the last); false without the marker.
bool odDxfModelerGroupRange(const OdDxfGroupList& groups, int& from, int& to);
// Puts the body's groups in place of the old ones (at the end, under their
// marker, when there are none).
void odDxfReplaceModelerGroups(OdDxfGroupList& groups, const OdModelerGeometry* body);

template <class Base>
class OdDbKeptModeler : public Base, public OdDbDxfRawGroups
{
public:
    explicit OdDbKeptModeler(const OdString& dxfName) { m_dxfName = dxfName; }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override
    {
        dxfInRaw(filer, this);
        int from = 0, to = 0;
        this->m_body = odDxfModelerGroupRange(m_groups, from, to)
                           ? Base::bodyFromText(Base::bodyText(m_groups, from, to))
                           : OdModelerGeometryPtr();
    }

protected:
    void bodyChanged() override { odDxfReplaceModelerGroups(m_groups, this->m_body.get()); }
};

using OdDbKeptRegion = OdDbKeptModeler<OdDbRegion>;
using OdDbKeptSurface = OdDbKeptModeler<OdDbSurface>;
