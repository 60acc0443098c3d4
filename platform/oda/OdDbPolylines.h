#pragma once
// Polylines: the lightweight polyline ("LWPOLYLINE") and the polyline of
// vertex entities ("POLYLINE" with "VERTEX" … "SEQEND").
// Included by OdDbEntities.h.
#include "OdDbEntities.h"

class OdDb2dPolyline;

class OdDbPolyline : public OdDbCurve
{
    ODKIT_DECLARE_MEMBERS(OdDbPolyline)

    struct Vertex
    {
        OdGePoint2d point;
        double startWidth = 0.0;
        double endWidth = 0.0;
        double bulge = 0.0;
    };

    enum SegType
    {
        kLine = 0,
        kArc = 1,
        kCoincident = 2,
        kPoint = 3,
        kEmpty = 4,
    };

    unsigned numVerts() const { return m_vertices.length(); }
    // The kind of the segment from vertex index to the next (the closing
    // one of a closed polyline included).
    SegType segType(unsigned index) const;
    // The segment in world coordinates; throws OdError(eInvalidIndex) for
    // a segment of another kind.
    void getLineSegAt(unsigned index, OdGeLineSeg3d& segment) const;
    void getArcSegAt(unsigned index, OdGeCircArc3d& arc) const;
    const OdArray<Vertex>& vertices() const { return m_vertices; }
    // Adds a vertex at `index` (at the end when past it).
    void addVertexAt(unsigned index, const OdGePoint2d& point, double bulge = 0.0, double startWidth = 0.0,
                     double endWidth = 0.0);
    // Removes that vertex; throws OdError(eInvalidIndex) past the last.
    void removeVertexAt(unsigned index);
    void getPointAt(unsigned index, OdGePoint2d& point) const { point = m_vertices[index].point; }
    double getBulgeAt(unsigned index) const { return m_vertices[index].bulge; }
    bool isClosed() const override { return (m_flags & 1) != 0; }
    void setClosed(bool closed);
    // World points of the first and last vertex (the first again for a
    // closed one); eDegenerateGeometry-like eInvalidInput without vertices.
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    // The area enclosed, bulges included (closed by the straight line from
    // the last vertex to the first when open).
    OdResult getArea(double& area) const override;
    // The vertices in the other order, bulges and widths going with their
    // segments.
    OdResult reverseCurve() override;
    // Any matrix that keeps the plane's circles circles (uniform scale,
    // rotation, mirroring, translation); eNotApplicable otherwise.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
    void setNormal(const OdGeVector3d& normal);
    // A vertex point in world coordinates.
    OdGePoint3d worldPoint(unsigned index) const;
    // A 2D polyline of the same shape: its vertices with their bulges and
    // widths, closed flag, elevation, normal, thickness, constant width and
    // the entity's properties. With transferId the polyline (open for write,
    // in a database) hands its id over to the new one (handOverTo), which
    // gets its vertices and sequence end in the database and is answered
    // open for write. A 2D polyline's vertices live in a database, so
    // without transferId the answer is eNotApplicable; eNotInDatabase for
    // a polyline outside one; nothing changes on either.
    OdResult convertTo(OdSmartPtr<OdDb2dPolyline>& polyline, bool transferId = true);
    double elevation() const { return m_elevation; }
    void setElevation(double elevation);
    double thickness() const { return m_thickness; }
    OdGeVector3d normal() const { return m_normal; }
    // The width of every segment when set (group 43).
    bool hasConstantWidth() const { return m_hasConstantWidth; }
    double constantWidth() const { return m_constantWidth; }

    // Straight runs as polylines and bulged segments as arcs, in the plane
    // of the normal at the elevation (widths are not drawn).
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdString dxfName() const override { return OdString("LWPOLYLINE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    // Draws a polyline with widths (constant or per vertex) as filled
    // outlines; false, drawing nothing, for one without widths.
    bool drawWithWidths(OdGiWorldDraw* worldDraw) const;

    OdArray<Vertex> m_vertices;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_constantWidth = 0.0;
    OdInt16 m_flags = 0;
    bool m_hasConstantWidth = false;
};

using OdDbPolylinePtr = OdSmartPtr<OdDbPolyline>;

// A vertex of a POLYLINE, owned by it. Its kind follows its marker:
// "AcDb2dVertex", "AcDb3dPolylineVertex", "AcDbPolyFaceMeshVertex",
// "AcDbPolygonMeshVertex" or "AcDbFaceRecord".
class OdDbVertex : public OdDbEntity
{
    ODKIT_DECLARE_MEMBERS_BY_KIND(OdDbVertex)

    OdGePoint3d position() const { return m_position; }
    void setPosition(const OdGePoint3d& p);
    double bulge() const { return m_bulge; }
    double startWidth() const { return m_startWidth; }
    double endWidth() const { return m_endWidth; }
    // 1 extra vertex of curve fitting, 8 spline vertex, 16 frame point,
    // 32 3D polyline vertex, 64 mesh vertex, 128 face record.
    OdInt16 vertexFlags() const { return m_vertexFlags; }
    // The vertex indices of a face record (groups 71 to 74).
    OdInt16 faceIndex(int i) const { return i >= 0 && i < 4 ? m_face[i] : 0; }
    const OdString& kindMarker() const { return m_kind; }
    void setVertexFlags(OdInt16 flags);
    // The type of a 2D polyline's vertex, from its flags: 0 a plain vertex,
    // 1 a spline control vertex (16), 2 a spline fit vertex (8), 3 a curve
    // fit vertex (1).
    int vertexType() const;
    // Sets the flags of the type, the others kept; OdError(eInvalidInput)
    // for a type outside 0 to 3.
    void setVertexType(int type);
    void setStartWidth(double width);
    void setEndWidth(double width);

    OdString dxfName() const override { return OdString("VERTEX"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;
    void setKindMarker(const OdString& marker) { m_kind = marker; }

private:
    friend class OdDbPolyline; // convertTo
    OdString m_kind = OdString("AcDb2dVertex");
    OdGePoint3d m_position;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_bulge = 0.0;
    double m_tangent = 0.0;
    OdInt16 m_vertexFlags = 0;
    OdInt16 m_face[4] = {0, 0, 0, 0};
    OdUInt8 m_present = 0;
};

using OdDbVertexPtr = OdSmartPtr<OdDbVertex>;

// A polyline of vertex entities. Its flags tell its kind: 8 a 3D
// polyline, 16 a polygon mesh, 64 a polyface mesh, otherwise a 2D
// polyline; 1 closed.
class OdDb2dPolyline : public OdDbCurve
{
    ODKIT_DECLARE_MEMBERS_BY_KIND(OdDb2dPolyline)

    OdInt16 polylineFlags() const { return m_polyFlags; }
    void setPolylineFlags(OdInt16 flags);
    bool isClosed() const override { return (m_polyFlags & 1) != 0; }
    // Through its vertices (opened for read); eInvalidInput without one.
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult getArea(double& area) const override;
    bool is3d() const { return (m_polyFlags & 8) != 0; }
    bool isPolygonMesh() const { return (m_polyFlags & 16) != 0; }
    bool isPolyFaceMesh() const { return (m_polyFlags & 64) != 0; }
    double elevation() const { return m_elevation.z; }
    void setElevation(double elevation);
    double thickness() const { return m_thickness; }
    double defaultStartWidth() const { return m_startWidth; }
    double defaultEndWidth() const { return m_endWidth; }
    OdGeVector3d normal() const { return m_normal; }

    const OdArray<OdDbObjectId>& vertexIds() const { return m_vertices; }
    // The vertices that are not erased, in order.
    OdArray<OdDbObjectId> liveVertexIds() const;
    // The poly type: 0 simple, 1 curve fit (flag 2), 2 quadratic spline
    // (flag 4 with curve type 5), 3 cubic spline (flag 4 with curve type
    // 6). setPolyType throws OdError(eInvalidInput) outside 0 to 3.
    int polyType() const;
    void setPolyType(int type);
    void setClosed(bool closed);
    // Makes the polyline (open for write, in a database) a spline of the
    // poly type (2 quadratic, 3 cubic): the fit vertices of an earlier fit
    // (types 2 and 3) are erased, the others become control vertices
    // (type 1), and `segments` fit vertices (type 2) per span of the
    // uniform B-spline of those control vertices are added after them (an
    // open spline runs from the first control vertex to the last, a closed
    // one is periodic). eInvalidInput, nothing changed, for another type,
    // fewer than 1 segment, a mesh, or fewer control vertices than the
    // spline's order (type + 1); eInvalidInput also when a vertex does not
    // open.
    OdResult splineFit(int type, int segments);
    // Adds the vertex to the polyline's database, owned by it.
    OdDbObjectId appendVertex(OdDbVertex* vertex);
    OdDbObjectId sequenceEndId() const { return m_seqEnd; }
    void setLoadedSubentities(const OdArray<OdDbObjectId>& vertices, const OdDbObjectId& seqEnd);
    // The subclass marker of the kind ("AcDb2dPolyline", "AcDb3dPolyline",
    // "AcDbPolygonMesh", "AcDbPolyFaceMesh").
    const char* kindMarker() const;

    // A 2D polyline with its bulges and widths in its plane; a 3D polyline
    // through its vertices; meshes as the wires of their faces.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // A move (translation) only, its vertices with it (a 2D polyline's in
    // its plane, its elevation taking the rest); eNotApplicable for other
    // matrices or when a vertex does not open.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdString dxfName() const override { return OdString("POLYLINE"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

private:
    friend class OdDbPolyline; // convertTo
    OdGePoint3d m_elevation;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_thickness = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    OdInt16 m_polyFlags = 0;
    OdInt16 m_meshM = 0;
    OdInt16 m_meshN = 0;
    OdInt16 m_smoothM = 0;
    OdInt16 m_smoothN = 0;
    OdInt16 m_curveType = 0;
    OdUInt8 m_present = 0;
    OdArray<OdDbObjectId> m_vertices;
    OdDbObjectId m_seqEnd;
};

using OdDb2dPolylinePtr = OdSmartPtr<OdDb2dPolyline>;

// A 3D polyline: a polyline of vertex entities in space joined by straight
// segments (its flags always hold 8). A drawing's POLYLINE whose flags say
// 3D, and no mesh, is read as one.
class OdDb3dPolyline : public OdDb2dPolyline
{
    ODKIT_DECLARE_MEMBERS(OdDb3dPolyline)

    OdDb3dPolyline();
    // Adds a vertex at the point (marked as a vertex of a 3D polyline); the
    // polyline must be in a database, as for appendVertex.
    OdDbObjectId appendPoint(const OdGePoint3d& point);
    void setClosed(bool closed);
    // The points of its vertices in order (frame points of a fitted
    // polyline left out); eInvalidInput when a vertex does not open.
    OdResult getPoints(OdArray<OdGePoint3d>& points) const;
};

using OdDb3dPolylinePtr = OdSmartPtr<OdDb3dPolyline>;
