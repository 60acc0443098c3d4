#pragma once
// A multileader: leader lines that point at a content (a block, a text or
// a tolerance), all in one plane. The drawing reader does not make
// multileaders from files yet; code makes them with their content's
// geometric extents.
#include "OdDbEntities.h"
#include "OdGe.h"
#include "OdGiExtents.h"

class OdDbMLeader : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS(OdDbMLeader)

    enum ContentType
    {
        kNoneContent = 0,
        kBlockContent = 1,
        kMTextContent = 2,
        kToleranceContent = 3,
    };
    ContentType contentType() const { return m_contentType; }
    void setContentType(ContentType type);
    // The plane of the leaders and the content.
    OdGePlane plane() const { return m_plane; }
    void setPlane(const OdGePlane& plane);
    // The box that holds the content; eNotApplicable without content.
    OdResult getContentGeomExtents(OdGeExtents3d& extents) const;
    void setContentGeomExtents(const OdGeExtents3d& extents);

    OdString dxfName() const override { return OdString("MULTILEADER"); }

private:
    ContentType m_contentType = kNoneContent;
    OdGePlane m_plane{OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0)};
    OdGeExtents3d m_contentExtents;
};
