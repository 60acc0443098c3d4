#pragma once
// The body of a solid, region or surface, as the kit's modeler keeps it.
// The kit's classes hold one and ask it for measures and new bodies; the
// modeler module ("ModelerGeometry") registers the creator that makes them
// (OdModelerGeometryCreator, OdRxServiceDictionary.h). Every operation
// answers eOk or why it could not, never throws, and leaves the body as it
// was when it fails.
#include "OdArray.h"
#include "OdGe.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiExtents.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include <string>

// One edge of a wire, in world coordinates.
struct OdModelerEdge
{
    enum Kind
    {
        kLine,    // start to end
        kArc,     // circular: center, normal, radius (majorRadius), angles
        kEllipse, // center, normal, major axis, both radii, angles
        kNurbs,   // the NURBS curve
    };
    Kind kind = kLine;
    OdGePoint3d start, end;
    OdGePoint3d center;
    OdGeVector3d normal{0.0, 0.0, 1.0};
    // The direction of angle 0 (for an ellipse its major axis).
    OdGeVector3d majorAxis{1.0, 0.0, 0.0};
    double majorRadius = 0.0;
    double minorRadius = 0.0;
    // Counter-clockwise about the normal from the major axis; the end is
    // greater than the start (by 2 pi for a whole circle or ellipse). For
    // an ellipse they are its parameters.
    double startAngle = 0.0;
    double endAngle = 0.0;
    OdGeNurbCurve3d nurbs;

    static OdModelerEdge line(const OdGePoint3d& start, const OdGePoint3d& end);
    static OdModelerEdge arc(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refAxis,
                             double radius, double startAngle, double endAngle);
    static OdModelerEdge ellipse(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& majorAxis,
                                 double majorRadius, double minorRadius, double startParam, double endParam);
    static OdModelerEdge curve(const OdGeNurbCurve3d& nurbs);

    // The point at an angle (parameter) of an arc or ellipse.
    OdGePoint3d pointAt(double angle) const;
    // Its first and last point.
    OdGePoint3d startPoint() const;
    OdGePoint3d endPoint() const;
};

// Edges joined end to end, in their order.
using OdModelerWire = OdArray<OdModelerEdge>;

class OdModelerGeometry;
using OdModelerGeometryPtr = OdSmartPtr<OdModelerGeometry>;

class OdModelerGeometry : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdModelerGeometry)

    enum Kind
    {
        kEmpty,
        kWire,    // edges only (a profile curve, a path)
        kRegion,  // planar faces
        kSurface, // faces that enclose nothing
        kSolid,   // one or more closed volumes
    };
    virtual Kind kind() const = 0;
    // An independent copy.
    virtual OdModelerGeometryPtr copy() const = 0;

    // --- measures ------------------------------------------------------------
    // The volume enclosed (eNotApplicable unless a solid).
    virtual OdResult getVolume(double& volume) const = 0;
    // The area of its faces (eNotApplicable for a wire).
    virtual OdResult getArea(double& area) const = 0;
    // The centre of its volume (solids) or area (regions, surfaces).
    virtual OdResult getCentroid(OdGePoint3d& centroid) const = 0;
    // Its tight box (eInvalidExtents-like eNotApplicable when empty).
    virtual OdResult getExtents(OdGeExtents3d& extents) const = 0;
    // Whether the modeler's checks find it sound.
    virtual bool isValid() const = 0;
    // A region's plane.
    virtual OdResult getPlane(OdGePlane& plane) const = 0;
    // Its edges, each once: lines, arcs and ellipses as such, any other
    // curve as its NURBS form.
    virtual OdResult getEdges(OdArray<OdModelerEdge>& edges) const = 0;
    // The outline its curved faces show when seen along the direction (a
    // parallel view): the lines of its cylinders and cones where their
    // surface turns away from the eye, and the outline circle of a whole
    // sphere. Edges are not repeated; faces of other kinds add nothing.
    virtual OdResult getSilhouettes(const OdGeVector3d& /*viewDirection*/, OdArray<OdModelerEdge>& edges) const
    {
        edges.clear();
        return eNotImplemented;
    }
    // The number of its faces and solids.
    virtual int numFaces() const = 0;
    virtual int numSolids() const = 0;

    // --- changes ---------------------------------------------------------------
    // Any matrix that keeps angles (rotation, uniform scale, mirroring,
    // translation); eNotApplicable for others.
    virtual OdResult transformBy(const OdGeMatrix3d& matrix) = 0;

    // --- new bodies ------------------------------------------------------------
    // Pulls it along the vector (its length the height): a region gives a
    // solid, a wire a surface. A taper angle (radians, positive inwards)
    // narrows a region's outline towards the far end.
    virtual OdResult extrude(const OdGeVector3d& direction, double taperAngle, OdModelerGeometryPtr& result) const = 0;
    // Turns it about the axis by the angle (radians; 2 pi or more a full
    // turn): a region gives a solid, a wire a surface.
    virtual OdResult revolve(const OdGePoint3d& axisPoint, const OdGeVector3d& axisDirection, double angle,
                             OdModelerGeometryPtr& result) const = 0;
    // Moves it along the path (a wire). With carryPath the path is moved
    // to the profile (its start at the profile's centre, its start
    // tangent along the profile's normal) and the profile stays; without,
    // the profile travels along the path as it lies. A region (or a closed
    // wire with solid) gives a solid, a wire a surface. The draft angle
    // (radians) narrows the profile linearly along the path.
    virtual OdResult sweep(const OdModelerGeometry* path, double draftAngle, bool solid, bool carryPath,
                           OdModelerGeometryPtr& result) const = 0;
    // Cuts a solid by the plane: the part on the side the normal points to
    // and the other part; a part that would be empty is null.
    virtual OdResult slice(const OdGePlane& plane, OdModelerGeometryPtr& positive,
                           OdModelerGeometryPtr& negative) const = 0;
    // Cuts a solid by a surface: the pieces on the side its normal points
    // to, and the others; a side without pieces is null.
    virtual OdResult slice(const OdModelerGeometry* surface, OdModelerGeometryPtr& positive,
                           OdModelerGeometryPtr& negative) const = 0;
    // The region where the plane cuts a solid (eNotApplicable, with a null
    // region, when it misses it).
    virtual OdResult section(const OdGePlane& plane, OdModelerGeometryPtr& region) const = 0;

    // --- stored form -----------------------------------------------------------
    // Its text (lines joined by '\n'), with C-locale numbers whatever the
    // process's locale; the creator's read takes it back.
    virtual OdResult write(std::string& text) const = 0;
};

// The marker that opens the stored text of a body made by this kit's
// modeler; stored data without it comes from another modeler.
inline const char* odModelerTextMarker() { return "KrBRep 1"; }
