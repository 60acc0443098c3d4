#include "OdDbPolylines.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"

ODKIT_DEFINE_MEMBERS(OdDbPolyline, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbVertex, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDb2dPolyline, OdDbEntity, nullptr)

namespace {
const OdGeVector3d kPlineZAxis(0.0, 0.0, 1.0);

enum VertexPresent : OdUInt8
{
    kVxTangent = 1,
};
} // namespace

// --- lightweight polylines --------------------------------------------------------

const char* const* OdDbPolyline::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbPolyline", nullptr};
    return markers;
}

void OdDbPolyline::addVertexAt(unsigned index, const OdGePoint2d& point, double bulge, double startWidth,
                               double endWidth)
{
    assertWriteEnabled();
    Vertex v;
    v.point = point;
    v.bulge = bulge;
    v.startWidth = startWidth;
    v.endWidth = endWidth;
    if (index >= m_vertices.length())
        m_vertices.append(v);
    else
        m_vertices.insert(m_vertices.begin() + index, v);
}

void OdDbPolyline::setClosed(bool closed)
{
    assertWriteEnabled();
    m_flags = OdInt16(closed ? (m_flags | 1) : (m_flags & ~1));
}

void OdDbPolyline::setElevation(double elevation)
{
    assertWriteEnabled();
    m_elevation = elevation;
}

void OdDbPolyline::dxfInFields(OdDbDxfInFiler* filer)
{
    m_vertices.clear();
    m_normal = kPlineZAxis;
    m_elevation = m_thickness = m_constantWidth = 0.0;
    m_flags = 0;
    m_hasConstantWidth = false;
    while (filer->nextItem()) {
        const int code = filer->code();
        switch (code) {
        case 90: filer->rdInt32(); break; // the count follows from the vertices
        case 70: m_flags = filer->rdInt16(); break;
        case 43:
            m_constantWidth = filer->rdDouble();
            m_hasConstantWidth = true;
            break;
        case 38: m_elevation = filer->rdDouble(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        case 10:
            m_vertices.append(Vertex());
            m_vertices.back().point = filer->rdPoint2d();
            break;
        case 40:
        case 41:
        case 42:
            if (m_vertices.isEmpty()) {
                filer->keep();
                break;
            }
            if (code == 40)
                m_vertices.back().startWidth = filer->rdDouble();
            else if (code == 41)
                m_vertices.back().endWidth = filer->rdDouble();
            else
                m_vertices.back().bulge = filer->rdDouble();
            break;
        default: filer->keep(); break;
        }
    }
}

void OdDbPolyline::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbPolyline");
    filer->wrInt32(90, OdInt32(m_vertices.size()));
    filer->wrInt16(70, m_flags);
    if (m_hasConstantWidth)
        filer->wrDouble(43, m_constantWidth);
    if (m_elevation != 0.0)
        filer->wrDouble(38, m_elevation);
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    for (const Vertex& v : m_vertices) {
        filer->wrPoint2d(10, v.point);
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            filer->wrDouble(40, v.startWidth);
            filer->wrDouble(41, v.endWidth);
        }
        if (v.bulge != 0.0)
            filer->wrDouble(42, v.bulge);
    }
    if (m_normal != kPlineZAxis)
        filer->wrVector3d(210, m_normal);
}

// --- vertices ---------------------------------------------------------------------

const char* const* OdDbVertex::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbVertex",           "AcDb2dVertex",          "AcDb3dPolylineVertex",
                                          "AcDbPolygonMeshVertex", "AcDbPolyFaceMeshVertex", "AcDbFaceRecord",
                                          nullptr};
    return markers;
}

void OdDbVertex::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = p;
}

void OdDbVertex::dxfInFields(OdDbDxfInFiler* filer)
{
    m_kind = OdString(QStringLiteral("AcDb2dVertex"));
    m_position = OdGePoint3d();
    m_startWidth = m_endWidth = m_bulge = m_tangent = 0.0;
    m_vertexFlags = 0;
    for (OdInt16& f : m_face)
        f = 0;
    m_present = 0;
    bool kindSeen = false;
    int subclasses = 0;
    while (filer->nextItem()) {
        // The kind's marker is the last one read.
        if (filer->subclassCount() != subclasses) {
            subclasses = filer->subclassCount();
            for (const char* const* m = dxfClassMarkers() + 1; *m; ++m)
                if (filer->inSubclass(*m)) {
                    m_kind = OdString(QLatin1String(*m));
                    kindSeen = true;
                }
        }
        switch (filer->code()) {
        case 10: m_position = filer->rdPoint3d(); break;
        case 40: m_startWidth = filer->rdDouble(); break;
        case 41: m_endWidth = filer->rdDouble(); break;
        case 42: m_bulge = filer->rdDouble(); break;
        case 70: m_vertexFlags = filer->rdInt16(); break;
        case 50:
            m_tangent = filer->rdDouble();
            m_present |= kVxTangent;
            break;
        case 71:
        case 72:
        case 73:
        case 74: m_face[filer->code() - 71] = filer->rdInt16(); break;
        default: filer->keep(); break;
        }
    }
    (void)kindSeen;
}

void OdDbVertex::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbVertex");
    const QByteArray kind = m_kind.toLatin1();
    filer->wrSubclassMarker(kind.constData());
    filer->wrPoint3d(10, m_position);
    if (m_startWidth != 0.0)
        filer->wrDouble(40, m_startWidth);
    if (m_endWidth != 0.0)
        filer->wrDouble(41, m_endWidth);
    if (m_bulge != 0.0)
        filer->wrDouble(42, m_bulge);
    filer->wrInt16(70, m_vertexFlags);
    if (m_present & kVxTangent)
        filer->wrDouble(50, m_tangent);
    for (int i = 0; i < 4; ++i)
        if (m_face[i] != 0)
            filer->wrInt16(71 + i, m_face[i]);
}

// --- polylines of vertices --------------------------------------------------------

const char* const* OdDb2dPolyline::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDb2dPolyline", "AcDb3dPolyline", "AcDbPolygonMesh", "AcDbPolyFaceMesh",
                                          nullptr};
    return markers;
}

const char* OdDb2dPolyline::kindMarker() const
{
    if (isPolyFaceMesh())
        return "AcDbPolyFaceMesh";
    if (isPolygonMesh())
        return "AcDbPolygonMesh";
    if (is3d())
        return "AcDb3dPolyline";
    return "AcDb2dPolyline";
}

void OdDb2dPolyline::setPolylineFlags(OdInt16 flags)
{
    assertWriteEnabled();
    m_polyFlags = flags;
}

OdDbObjectId OdDb2dPolyline::appendVertex(OdDbVertex* vertex)
{
    if (!vertex)
        throw OdError(eNullPtr, OdString("A polyline takes a vertex"));
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("The polyline is in no database"));
    assertWriteEnabled();
    const OdDbObjectId id = db->addOdDbObject(vertex, objectId());
    m_vertices.append(id);
    if (m_seqEnd.isNull())
        m_seqEnd = db->addOdDbObject(OdRxObjectImpl<OdDbSequenceEnd>::createObject().get(), objectId());
    return id;
}

void OdDb2dPolyline::setLoadedSubentities(const OdArray<OdDbObjectId>& vertices, const OdDbObjectId& seqEnd)
{
    m_vertices = vertices;
    m_seqEnd = seqEnd;
}

void OdDb2dPolyline::dxfInFields(OdDbDxfInFiler* filer)
{
    m_elevation = OdGePoint3d();
    m_normal = kPlineZAxis;
    m_thickness = m_startWidth = m_endWidth = 0.0;
    m_polyFlags = m_meshM = m_meshN = m_smoothM = m_smoothN = m_curveType = 0;
    m_present = 0;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 66: filer->rdInt16(); break; // vertices follow: they always do
        case 10: m_elevation = filer->rdPoint3d(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 70: m_polyFlags = filer->rdInt16(); break;
        case 40: m_startWidth = filer->rdDouble(); break;
        case 41: m_endWidth = filer->rdDouble(); break;
        case 71: m_meshM = filer->rdInt16(); break;
        case 72: m_meshN = filer->rdInt16(); break;
        case 73: m_smoothM = filer->rdInt16(); break;
        case 74: m_smoothN = filer->rdInt16(); break;
        case 75: m_curveType = filer->rdInt16(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        default: filer->keep(); break;
        }
    }
}

void OdDb2dPolyline::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(kindMarker());
    filer->wrInt16(66, 1);
    filer->wrPoint3d(10, m_elevation);
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    filer->wrInt16(70, m_polyFlags);
    if (m_startWidth != 0.0)
        filer->wrDouble(40, m_startWidth);
    if (m_endWidth != 0.0)
        filer->wrDouble(41, m_endWidth);
    if (m_meshM != 0)
        filer->wrInt16(71, m_meshM);
    if (m_meshN != 0)
        filer->wrInt16(72, m_meshN);
    if (m_smoothM != 0)
        filer->wrInt16(73, m_smoothM);
    if (m_smoothN != 0)
        filer->wrInt16(74, m_smoothN);
    if (m_curveType != 0)
        filer->wrInt16(75, m_curveType);
    if (m_normal != kPlineZAxis)
        filer->wrVector3d(210, m_normal);
}
