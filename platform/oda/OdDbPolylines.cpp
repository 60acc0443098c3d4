/*
 * Keeps, edits and exchanges through DXF two forms of polyline: a lightweight one that holds its
 * vertices in an array of its own, and one whose vertices are separate database entities it refers
 * to by id, a form that 3D polylines and meshes share. A DXF read first resets the fields, then
 * fills them by group code and passes codes it does not know to the filer's keep. The second form
 * must be in a database before it takes a vertex. Segment queries classify a segment through
 * segType before computing it, and convertTo turns the first form into the second.
 */
#include "OdDbPolylines.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"

ODKIT_DEFINE_MEMBERS(OdDbPolyline, OdDbCurve, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbVertex, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDb2dPolyline, OdDbCurve, nullptr)
ODKIT_DEFINE_MEMBERS(OdDb3dPolyline, OdDb2dPolyline, nullptr)

// A vertex answers the class of its kind, which its subclass marker tells.
OdRxClass* OdDbVertex::isA() const
{
    // The table is built once, on the first call, and pairs each DXF subclass marker with its
    // class.
    static const struct
    {
        const char* marker;
        OdRxClass* cls;
    } kinds[] = {
        {"AcDb2dVertex", odrxKitClass("OdDb2dVertex", OdDbVertex::desc())},
        {"AcDb3dPolylineVertex", odrxKitClass("OdDb3dPolylineVertex", OdDbVertex::desc())},
        {"AcDbPolygonMeshVertex", odrxKitClass("OdDbPolygonMeshVertex", OdDbVertex::desc())},
        {"AcDbPolyFaceMeshVertex", odrxKitClass("OdDbPolyFaceMeshVertex", OdDbVertex::desc())},
        {"AcDbFaceRecord", odrxKitClass("OdDbFaceRecord", OdDbVertex::desc())},
    };
    for (const auto& kind : kinds)
        if (m_kind == OdString(kind.marker))
            return kind.cls;
    // A kind outside the table falls back to the general vertex class.
    return desc();
}

// A polyline of vertex entities whose flags say mesh is a mesh; a 3D
// polyline is an OdDb3dPolyline, which answers its own class.
OdRxClass* OdDb2dPolyline::isA() const
{
    static OdRxClass* const polyFace = odrxKitClass("OdDbPolyFaceMesh", OdDb2dPolyline::desc());
    static OdRxClass* const polygon = odrxKitClass("OdDbPolygonMesh", OdDb2dPolyline::desc());
    // The face mesh is tested before the polygon mesh, in the same order as in kindMarker, so that
    // class and marker agree.
    if (isPolyFaceMesh())
        return polyFace;
    if (isPolygonMesh())
        return polygon;
    return desc();
}

namespace {
const OdGeVector3d kPlineZAxis(0.0, 0.0, 1.0);

// Bits of m_present for optional values whose presence matters even when they are zero: a tangent
// of 0 that was read is written again.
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
    graphicsChanged();
    Vertex v;
    v.point = point;
    v.bulge = bulge;
    v.startWidth = startWidth;
    v.endWidth = endWidth;
    // An index at or past the end appends, so no index is refused here, unlike in removeVertexAt.
    if (index >= m_vertices.length())
        m_vertices.append(v);
    else
        m_vertices.insert(m_vertices.begin() + index, v);
}

OdResult OdDbPolyline::reverseCurve()
{
    graphicsChanged();
    const unsigned n = m_vertices.length();
    OdArray<Vertex> reversed;
    // With 4 vertices the new order is 3, 2, 1, 0. New segment 0 takes old segment 2, which ran
    // from vertex 2 to 3, and new segment 3 takes the old closing segment 3. The unsigned index
    // cannot wrap, since k is at most n - 1, and an empty polyline never reaches the remainder by
    // n.
    for (unsigned k = 0; k < n; ++k) {
        // Segment k now runs along the old segment that ended where it
        // starts, the other way.
        const Vertex& segment = m_vertices[(2 * n - 2 - k) % n];
        Vertex v;
        v.point = m_vertices[n - 1 - k].point;
        // Travelled from its other end, an arc turns the other way, so the bulge changes sign and
        // the two widths trade places.
        v.bulge = -segment.bulge;
        v.startWidth = segment.endWidth;
        v.endWidth = segment.startWidth;
        reversed.append(v);
    }
    // The result is built in a second array because each step still reads the old vertices.
    m_vertices = reversed;
    return eOk;
}

void OdDbPolyline::removeVertexAt(unsigned index)
{
    // The index is checked before anything is touched, so a bad one leaves the polyline as it was.
    if (index >= m_vertices.length())
        throw OdError(eInvalidIndex);
    graphicsChanged();
    m_vertices.erase(m_vertices.begin() + index);
}

void OdDbPolyline::setClosed(bool closed)
{
    graphicsChanged();
    // Only bit 1 means closed; the other flag bits survive.
    m_flags = OdInt16(closed ? (m_flags | 1) : (m_flags & ~1));
}

void OdDbPolyline::setElevation(double elevation)
{
    graphicsChanged();
    m_elevation = elevation;
}

void OdDbPolyline::dxfInFields(OdDbDxfInFiler* filer)
{
    // Everything the fields below may leave out is reset first, so that no value from before the
    // read remains.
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
        // Each code 10 opens a new vertex, and the widths and bulge that follow belong to it until
        // the next code 10.
        case 10:
            m_vertices.append(Vertex());
            m_vertices.back().point = filer->rdPoint2d();
            break;
        case 40:
        case 41:
        case 42:
            // A width or bulge ahead of the first point has no vertex to go to and is handed to
            // keep.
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
    // The flag decides and not the value, so a constant width of 0 is written too.
    if (m_hasConstantWidth)
        filer->wrDouble(43, m_constantWidth);
    if (m_elevation != 0.0)
        filer->wrDouble(38, m_elevation);
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    for (const Vertex& v : m_vertices) {
        filer->wrPoint2d(10, v.point);
        // The widths go out as a pair as soon as one of them is not zero.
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

void OdDbVertex::setVertexFlags(OdInt16 flags)
{
    graphicsChanged();
    m_vertexFlags = flags;
}

void OdDbVertex::setPosition(const OdGePoint3d& p)
{
    graphicsChanged();
    m_position = p;
}

void OdDbVertex::dxfInFields(OdDbDxfInFiler* filer)
{
    // A record that names no kind is read as a 2D vertex.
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
            // The scan starts at the second marker because the first, AcDbVertex, is common to all
            // kinds. It runs only when the subclass count has changed, and a later marker replaces
            // an earlier one.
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
        // Codes 71 to 74 map to entries 0 to 3, so 73 fills m_face[2].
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
    // The bytes are held in a local so that the pointer passed on the next line stays valid during
    // the call.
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
    // The code follows the position and zeros are left out: face entries 1, 2, 3, 0 are written as
    // 71, 72 and 73. Reading restores the gap as 0.
    for (int i = 0; i < 4; ++i)
        if (m_face[i] != 0)
            filer->wrInt16(71 + i, m_face[i]);
}

// --- polylines of vertices --------------------------------------------------------

const char* const* OdDb2dPolyline::dxfClassMarkers() const
{
    // One list serves all the kinds of this class; a write picks its single marker through
    // kindMarker.
    static const char* const markers[] = {"AcDb2dPolyline", "AcDb3dPolyline", "AcDbPolygonMesh", "AcDbPolyFaceMesh",
                                          nullptr};
    return markers;
}

const char* OdDb2dPolyline::kindMarker() const
{
    // The mesh tests come first, so a polyline whose flags say both mesh and 3D is written as a
    // mesh.
    if (isPolyFaceMesh())
        return "AcDbPolyFaceMesh";
    if (isPolygonMesh())
        return "AcDbPolygonMesh";
    if (is3d())
        return "AcDb3dPolyline";
    return "AcDb2dPolyline";
}

void OdDb2dPolyline::setElevation(double elevation)
{
    graphicsChanged();
    // The elevation is the z of a point; its x and y stay as they were read.
    m_elevation.z = elevation;
}

void OdDb2dPolyline::setPolylineFlags(OdInt16 flags)
{
    graphicsChanged();
    m_polyFlags = flags;
}

// Adds the vertex to the database with this polyline as its owner and returns the new id. A null
// vertex, or a polyline outside a database, throws before anything changes.
OdDbObjectId OdDb2dPolyline::appendVertex(OdDbVertex* vertex)
{
    if (!vertex)
        throw OdError(eNullPtr, OdString("A polyline takes a vertex"));
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("The polyline is in no database"));
    graphicsChanged();
    const OdDbObjectId id = db->addOdDbObject(vertex, objectId());
    m_vertices.append(id);
    // The sequence end is made once, with the first vertex that finds none recorded.
    if (m_seqEnd.isNull())
        m_seqEnd = db->addOdDbObject(OdRxObjectImpl<OdDbSequenceEnd>::createObject().get(), objectId());
    return id;
}

// Only ids are recorded here: nothing is added to the database, and graphicsChanged is not called.
void OdDb2dPolyline::setLoadedSubentities(const OdArray<OdDbObjectId>& vertices, const OdDbObjectId& seqEnd)
{
    m_vertices = vertices;
    m_seqEnd = seqEnd;
}

void OdDb2dPolyline::dxfInFields(OdDbDxfInFiler* filer)
{
    // The read resets the polyline's own fields but leaves the vertex ids and the sequence end
    // alone; those come through setLoadedSubentities or appendVertex.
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
    // The marker follows from the flags written below, so the two describe the same kind.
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

// Segment i runs from vertex i to the next one. With 4 vertices, index 3 is kEmpty on an open
// polyline and leads back to vertex 0 on a closed one.
OdDbPolyline::SegType OdDbPolyline::segType(unsigned index) const
{
    const unsigned n = numVerts();
    if (index >= n)
        return kEmpty;
    if (n == 1)
        return kPoint;
    if (index + 1 == n && !isClosed())
        return kEmpty;
    const Vertex& a = m_vertices[index];
    const Vertex& b = m_vertices[(index + 1) % n];
    // Coincidence is tested before the bulge, so a bulge between equal points never counts as an
    // arc. getArcSegAt relies on this when it divides by the chord.
    if (a.point == b.point)
        return kCoincident;
    // A bulge of up to 1e-10 either way counts as straight, which also keeps the radius formula
    // away from a sine of zero.
    return std::fabs(a.bulge) > 1e-10 ? kArc : kLine;
}

namespace {
// A point of the polyline's plane (OCS) in world coordinates.
OdGePoint3d plineToWorld(const OdGePoint2d& p, double elevation, const OdGeVector3d& normal)
{
    // The normal is brought to unit length because the elevation is measured along it. With normal
    // (0, 0, 1) and x axis (1, 0, 0), the point (2, 3) at elevation 5 becomes (2, 3, 5).
    const OdGeVector3d n = odgeNormalized(normal);
    const OdGeVector3d xAxis = odgeArbitraryXAxis(n);
    const OdGeVector3d yAxis = odgeCross(n, xAxis);
    return OdGePoint3d() + (p.x * xAxis + p.y * yAxis + elevation * n);
}
} // namespace

void OdDbPolyline::getLineSegAt(unsigned index, OdGeLineSeg3d& segment) const
{
    // Coincident vertices are accepted and give a segment without length. Arcs, single points and
    // indices without a segment throw.
    if (segType(index) != kLine && segType(index) != kCoincident)
        throw OdError(eInvalidIndex);
    const unsigned n = numVerts();
    segment = OdGeLineSeg3d(plineToWorld(m_vertices[index].point, m_elevation, m_normal),
                            plineToWorld(m_vertices[(index + 1) % n].point, m_elevation, m_normal));
}

void OdDbPolyline::getArcSegAt(unsigned index, OdGeCircArc3d& arc) const
{
    // Worked example: from (1, 0) to (0, 1) with bulge 0.4142 the angle is a quarter turn, the
    // chord 1.4142 and the radius 1. The chord's middle is (0.5, 0.5), the centre lies 0.7071 to
    // the left of it at (0, 0), and the arc runs from 0 to half of pi.
    if (segType(index) != kArc)
        throw OdError(eInvalidIndex);
    const unsigned n = numVerts();
    const OdGePoint2d a = m_vertices[index].point;
    const OdGePoint2d b = m_vertices[(index + 1) % n].point;
    const double bulge = m_vertices[index].bulge;
    // The included angle is 4 atan(bulge); positive bulges turn
    // counter-clockwise.
    const double theta = 4.0 * std::atan(bulge);
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double radius = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
    const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
    // From the chord's middle to the centre, left of a to b for a positive
    // bulge when the arc is less than half a circle.
    const double d = std::fabs(radius * std::cos(std::fabs(theta) / 2.0));
    // This is the unit vector square to the chord, pointing left when looking from a to b.
    const double ux = -(b.y - a.y) / chord, uy = (b.x - a.x) / chord;
    // Past half a circle the centre crosses to the other side of the chord, and a negative bulge
    // mirrors both cases.
    const double side = (bulge > 0.0) == (std::fabs(theta) < 3.141592653589793) ? 1.0 : -1.0;
    const OdGePoint2d c(mx + side * d * ux, my + side * d * uy);
    double start = std::atan2(a.y - c.y, a.x - c.x);
    double end = std::atan2(b.y - c.y, b.x - c.x);
    // The arc is stored counter-clockwise. A negative bulge runs clockwise from a to b, so its arc
    // has to start at b.
    if (bulge < 0.0)
        std::swap(start, end);
    constexpr double kTwoPi = 6.283185307179586;
    // The angles from atan2 lie between -pi and pi, so an arc across that seam needs a full turn
    // added: a start of 170 degrees and an end of -170 become 170 and 190.
    while (end <= start)
        end += kTwoPi;
    // The angles count from the same x axis that plineToWorld uses; another axis here would rotate
    // the arc about its centre.
    const OdGeVector3d normal = odgeNormalized(m_normal);
    arc = OdGeCircArc3d(plineToWorld(c, m_elevation, m_normal), normal, odgeArbitraryXAxis(normal), radius, start,
                        end);
}

// --- 3D polylines ---------------------------------------------------------------

OdDb3dPolyline::OdDb3dPolyline() { setPolylineFlags(8); }

// Marker and flag 32 make the vertex one of a 3D polyline before appendVertex stores it. As there,
// the polyline must already be in a database.
OdDbObjectId OdDb3dPolyline::appendPoint(const OdGePoint3d& point)
{
    OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
    vertex->setKindMarker(OdString("AcDb3dPolylineVertex"));
    vertex->setVertexFlags(32);
    vertex->setPosition(point);
    return appendVertex(vertex.get());
}

void OdDb3dPolyline::setClosed(bool closed)
{
    // Bit 8, the mark of a 3D polyline, is set again on each call, and fit bits are kept: flags 12
    // closed become 13.
    setPolylineFlags(OdInt16((polylineFlags() & ~1) | 8 | (closed ? 1 : 0)));
}

OdResult OdDb3dPolyline::getPoints(OdArray<OdGePoint3d>& points) const
{
    points.clear();
    for (const OdDbObjectId& id : vertexIds()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* vertex = OdDbVertex::cast(object.get());
        // An id that does not open as a vertex ends the call, and the array then holds the points
        // gathered up to there.
        if (!vertex)
            return eInvalidInput;
        // Bit 16 marks the control frame of a spline fit, so a fitted polyline answers the points
        // of its curve only.
        if (vertex->vertexFlags() & 16)
            continue;
        points.push_back(vertex->position());
    }
    return eOk;
}

// --- a lightweight polyline made a 2D polyline ----------------------------------------

OdResult OdDbPolyline::convertTo(OdSmartPtr<OdDb2dPolyline>& polyline, bool transferId)
{
    // The result is emptied first, so a caller gets a null pointer from every refusal below.
    polyline.release();
    // The conversion is offered only as a replacement that takes over this object's place in the
    // database.
    if (!transferId)
        return eNotApplicable;
    if (!isDBRO())
        return eNotInDatabase;
    // A missing write permission throws, while the two refusals above are returned as codes.
    if (!isWriteEnabled())
        throw OdError(eNotOpenForWrite, OdString("Object %1 is not open for write").arg(getDbHandle().ascii()));
    OdSmartPtr<OdDb2dPolyline> made = OdRxObjectImpl<OdDb2dPolyline>::createObject();
    made->setPropertiesFrom(this);
    made->m_normal = m_normal;
    made->m_elevation = OdGePoint3d(0.0, 0.0, m_elevation);
    made->m_thickness = m_thickness;
    if (m_hasConstantWidth)
        made->m_startWidth = made->m_endWidth = m_constantWidth;
    // Of the flags only closed is carried over; other bits of the lightweight polyline are
    // dropped.
    made->m_polyFlags = isClosed() ? 1 : 0;
    // Read before the hand-over: afterwards this object is outside the
    // database.
    const OdArray<Vertex> vertices = m_vertices;
    const bool constantWidth = m_hasConstantWidth;
    const double width = m_constantWidth;
    // The hand-over has to come before the loop, because appendVertex throws for a polyline that
    // is in no database.
    handOverTo(made.get(), true, true);
    for (const Vertex& v : vertices) {
        OdDbVertexPtr vertex = OdRxObjectImpl<OdDbVertex>::createObject();
        vertex->setPropertiesFrom(made.get());
        // The height stays 0 because the new polyline itself holds the elevation.
        vertex->m_position = OdGePoint3d(v.point.x, v.point.y, 0.0);
        vertex->m_bulge = v.bulge;
        // A constant width wins over the widths of the vertices: with a constant 2, a vertex of
        // width 0.5 gets 2 at both ends.
        vertex->m_startWidth = constantWidth ? width : v.startWidth;
        vertex->m_endWidth = constantWidth ? width : v.endWidth;
        made->appendVertex(vertex.get());
    }
    polyline = made;
    return eOk;
}
