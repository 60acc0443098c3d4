#include "OdDbMLeader.h"

ODKIT_DEFINE_MEMBERS(OdDbMLeader, OdDbEntity, nullptr)

void OdDbMLeader::setContentType(ContentType type)
{
    assertWriteEnabled();
    m_contentType = type;
}

void OdDbMLeader::setPlane(const OdGePlane& plane)
{
    assertWriteEnabled();
    m_plane = plane;
}

OdResult OdDbMLeader::getContentGeomExtents(OdGeExtents3d& extents) const
{
    if (m_contentType == kNoneContent || !m_contentExtents.isValidExtents())
        return eNotApplicable;
    extents = m_contentExtents;
    return eOk;
}

void OdDbMLeader::setContentGeomExtents(const OdGeExtents3d& extents)
{
    assertWriteEnabled();
    m_contentExtents = extents;
}
