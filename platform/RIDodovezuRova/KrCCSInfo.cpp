/*
 * Takes a snapshot of a drawing's current coordinate system from its header variables, to be kept
 * and compared later. Init() first finds the active space, then reads that space's set of
 * variables, with the world system's values for missing ones. Set() fills a record from given
 * values instead, and Validate() is for records kept while the drawing changes.
 */
#include "KrCCSInfo.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTables.h"

namespace {
OdResBufPtr header(const OdDbDatabase* database, const char* name)
{
    const OdString key(name);
    // A variable the drawing lacks gives a null buffer, which callers have to test before reading
    // it.
    return database->hasHeaderVar(key) ? database->headerVar(key) : OdResBufPtr();
}

OdGePoint3d headerPoint(const OdDbDatabase* database, const char* name, const OdGePoint3d& fallback)
{
    OdResBufPtr value = header(database, name);
    return value.isNull() ? fallback : value->getPoint3d();
}

OdGeVector3d asVector(const OdGePoint3d& p) { return OdGeVector3d(p.x, p.y, p.z); }
} // namespace

bool CKrCCSInfo::IsPaperSpaceActive(const OdDbDatabase* database)
{
    if (!database)
        return false;
    OdResBufPtr tile = header(database, "TILEMODE");
    // A missing TILEMODE counts as model space.
    if (tile.isNull() || tile->getInt16() != 0)
        return false;
    OdResBufPtr viewport = header(database, "CVPORT");
    // With TILEMODE 0, a CVPORT of 2 means work inside a viewport and gives false; a missing
    // CVPORT counts as paper space.
    return viewport.isNull() || viewport->getInt16() == 1;
}

void CKrCCSInfo::Init(const OdDbDatabase* database)
{
    *this = CKrCCSInfo();
    if (!database)
        return;
    m_paperSpace = IsPaperSpaceActive(database);
    const bool p = m_paperSpace;
    m_origin = headerPoint(database, p ? "PUCSORG" : "UCSORG", OdGePoint3d());
    m_xAxis = asVector(headerPoint(database, p ? "PUCSXDIR" : "UCSXDIR", OdGePoint3d(1, 0, 0)));
    m_yAxis = asVector(headerPoint(database, p ? "PUCSYDIR" : "UCSYDIR", OdGePoint3d(0, 1, 0)));
    // If the variable is missing, the 0 from the reset stays.
    if (OdResBufPtr ortho = header(database, p ? "PUCSORTHOVIEW" : "UCSORTHOVIEW"); !ortho.isNull())
        m_ortho = ortho->getInt16();
    OdResBufPtr name = header(database, p ? "PUCSNAME" : "UCSNAME");
    const OdDbObjectId tableId = database->getUCSTableId();
    if (!name.isNull() && !name->getString().isEmpty() && !tableId.isNull())
    {
        OdDbObjectPtr table = tableId.openObject();
        // If the table is of another type, the record stays unnamed but keeps its origin and axes.
        if (auto* ucs = dynamic_cast<OdDbSymbolTable*>(table.get()))
            m_named = ucs->getAt(name->getString());
    }
}

void CKrCCSInfo::Set(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                     const OdDbObjectId& named, int ortho, bool paperSpace)
{
    // The values are stored as given; the axes are neither normalized nor checked.
    m_origin = origin;
    m_xAxis = xAxis;
    m_yAxis = yAxis;
    m_named = named;
    m_ortho = ortho;
    m_paperSpace = paperSpace;
}

void CKrCCSInfo::Validate()
{
    // Once its name is dropped, a record no longer equals one that still names the system.
    if (!m_named.isNull() && m_named.isErased())
        m_named = OdDbObjectId();
}

bool CKrCCSInfo::operator==(const CKrCCSInfo& other) const
{
    // Equal axes are not enough: the same geometry under another name or in the other space is a
    // different record.
    return m_origin == other.m_origin && m_xAxis == other.m_xAxis && m_yAxis == other.m_yAxis &&
           m_named == other.m_named && m_ortho == other.m_ortho && m_paperSpace == other.m_paperSpace;
}
