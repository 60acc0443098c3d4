#pragma once
// The kernel's curve routines that the extents hooks use: the type of a
// drawing object, bounding boxes of arcs, elliptical arcs, line segments
// and splines, the explosion of polylines into segments, the tolerance of
// a measurement and the closest point of an elliptical arc.
#include "OdDbEntities.h"
#include "OdGeEllipArc2d.h"
#include "OdGeTol.h"
#include "OdGiExtents.h"
#include <QHash>

class OdDbSplineImpl;

namespace KrCurvesHelper {

enum DbObjectType : int
{
    kUnknownType = 0,
    kLineType = 2,
    kXlineType = 3,
    kRayType = 4,
    kArcType = 5,
    kCircleType = 6,
    kEllipseType = 7,
    kLwPolylineType = 8,
    k2dPolylineType = 9,
    k3dPolylineType = 10,
    kSplineType = 11,
    kBlockReferenceType = 28,
};

// The group of types that a look-up answers; curves and block references.
enum DbObjectTypeGroup : int
{
    kCurvesAndReferences = 2,
};

// Run-time classes paired with type numbers.
class OdRxClassMapToObjectType
{
public:
    // A null class is ignored.
    void InsertRxClass(const OdRxClass* cls, DbObjectType type);
    // The type of exactly that class; kUnknownType when it has none.
    DbObjectType Find(const OdRxClass* cls) const { return m_types.value(cls, kUnknownType); }
    int Count() const { return m_types.size(); }

private:
    QHash<const OdRxClass*, DbObjectType> m_types;
};

// The type of the object's class or of its nearest parent class in the
// map; a polyline of vertex entities with the 3D flag is a 3D polyline.
// kUnknownType for a null object and for classes the map does not know.
DbObjectType GetDbObjectType(const OdDbObject* object, DbObjectTypeGroup group, const OdRxClassMapToObjectType& map,
                             bool exactClassOnly);

// The box of the curve added to the extents (which start empty with the
// caller). Arcs and elliptical arcs are bounded exactly; the geometric
// flag asks for the box of the curve itself, without it the box of the
// whole circle or ellipse may be given. False for a curve with a
// coordinate or radius that is not finite.
bool GetGeObjectExtents(const OdGeCircArc3d& arc, OdGeExtents3d& extents, bool geometric);
bool GetGeObjectExtents(const OdGeEllipArc3d& arc, OdGeExtents3d& extents, bool geometric);
bool GetGeObjectExtents(const OdGeLineSeg3d& segment, OdGeExtents3d& extents, bool geometric);

// The geometric form of an arc, circle or ellipse entity (world
// coordinates); false when the entity's data makes none.
bool ConvertToGeCurve(const OdDbArc& arc, OdGeCircArc3d& curve);
bool ConvertToGeCurve(const OdDbCircle& circle, OdGeCircArc3d& curve);
bool ConvertToGeCurve(const OdDbEllipse& ellipse, OdGeEllipArc3d& curve);

// The box of a spline: with the geometric flag the box of points of the
// curve, otherwise the box of its control points (which holds the curve).
// False for a spline without points.
bool GetSplineExtents(const OdDbSplineImpl& spline, OdGeExtents3d& extents, bool geometric);

// One segment of an exploded polyline: type 0 an arc, 1 a line segment.
struct GePolylineSegment3d
{
    int type = 1;
    OdGeCircArc3d arc;
    OdGeLineSeg3d line;
};

// The segments of a lightweight polyline, or of a 2D or 3D polyline of
// vertex entities (its vertices are opened for read), in order; segments
// of zero length are left out. eOk, or eNotApplicable for another object.
OdResult ExplodePolylineToGeCurves(const OdDbObject* polyline, OdArray<GePolylineSegment3d>& segments);

// The point tolerance for results of the size of the extents: the
// tolerance scaled by the largest coordinate (at least 1).
double NormalizeGeometricTolerance(const OdGeTol& tolerance, const OdGeExtents3d& extents);

// The point of the arc (not of its extension) closest to the point; false
// when the arc is degenerate or not finite.
bool GetClosestPointTo(const OdGeEllipArc3d& arc, const OdGePoint3d& point, OdGePoint3d& closest,
                       const OdGeTol& tolerance);
// The same for a 2D elliptical arc and a point of its plane.
bool GetClosestPointTo(const OdGeEllipArc2d& arc, const OdGePoint2d& point, OdGePoint2d& closest,
                       const OdGeTol& tolerance);

// Whether the curve is closed: it says so, or its start and end points are
// within the tolerance's point distance. False for a null curve and for one
// whose ends cannot be got.
bool IsDbCurveClosed(const OdDbCurve* curve, const OdGeTol& tolerance);

} // namespace KrCurvesHelper
