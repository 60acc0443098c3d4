// Vertex types, poly types and the spline fit of polylines of vertex
// entities.
#include "OdDbPolylines.h"
#include "OdError.h"
#include <vector>

namespace odPolylineFit {

// These bits live in the flags word of a vertex. They are separate from the poly flags below,
// where the same numeric values carry other meanings.
constexpr OdInt16 kCurveFitExtra = 1;
constexpr OdInt16 kSplineFit = 8;
constexpr OdInt16 kSplineFrame = 16;
// Clearing this mask drops the type of a vertex and keeps its other bits, such as the 32 that
// vertices of a 3D polyline carry.
constexpr OdInt16 kTypeFlags = kCurveFitExtra | kSplineFit | kSplineFrame;

constexpr OdInt16 kPolyCurveFit = 2;
constexpr OdInt16 kPolySplineFit = 4;

// The point at u (0 … spans) of the uniform B-spline of the control
// points: clamped at both ends when open, periodic when closed.
OdGePoint3d bsplinePoint(const std::vector<OdGePoint3d>& control, int degree, bool closed, double u)
{
    // The control array must hold at least degree + 1 points, which splineFit checks before it
    // calls. With degree 2, three open points and u = 0.5, the result is a quarter of the first,
    // half of the second and a quarter of the third.
    const int n = int(control.size());
    // The knots and the control points of the de Boor evaluation.
    std::vector<double> knots;
    std::vector<OdGePoint3d> points;
    if (closed) {
        // The first degree points are repeated at the end so that the curve runs smoothly over the
        // seam: 5 points of degree 2 become 7.
        for (int i = 0; i < n + degree; ++i)
            points.push_back(control[size_t(i % n)]);
        // Starting at -degree puts knot 0 at index degree, so u runs from 0 to n.
        for (int i = 0; i < n + 2 * degree + 1; ++i)
            knots.push_back(double(i - degree));
    } else {
        points = control;
        // Repeating the end knots degree + 1 times makes the curve start and end on its outer
        // control points. Five points of degree 3 give 2 spans and the knots 0 0 0 0 1 2 2 2 2.
        const int spans = n - degree;
        for (int i = 0; i <= degree; ++i)
            knots.push_back(0.0);
        for (int i = 1; i < spans; ++i)
            knots.push_back(double(i));
        for (int i = 0; i <= degree; ++i)
            knots.push_back(double(spans));
    }
    // The span that holds u (the last one for the end itself).
    int k = degree;
    const int last = int(points.size()) - 1;
    while (k < last && u >= knots[size_t(k + 1)])
        ++k;
    std::vector<OdGePoint3d> d;
    for (int j = 0; j <= degree; ++j)
        d.push_back(points[size_t(k - degree + j)]);
    // Each round blends neighbours of the round before. Index j runs downwards so that d[j - 1]
    // still holds its old value when d[j] is replaced.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int i = k - degree + j;
            const double span = knots[size_t(i + degree - r + 1)] - knots[size_t(i)];
            const double a = span == 0.0 ? 0.0 : (u - knots[size_t(i)]) / span;
            const OdGePoint3d& p = d[size_t(j - 1)];
            d[size_t(j)] = p + (d[size_t(j)] - p) * a;
        }
    return d[size_t(degree)];
}

} // namespace odPolylineFit

// The bits are tested in a fixed order and the first hit wins, so flags of 24 (16 and 8) answer 1.
int OdDbVertex::vertexType() const
{
    using namespace odPolylineFit;
    if (m_vertexFlags & kSplineFrame)
        return 1;
    if (m_vertexFlags & kSplineFit)
        return 2;
    if (m_vertexFlags & kCurveFitExtra)
        return 3;
    return 0;
}

void OdDbVertex::setVertexType(int type)
{
    using namespace odPolylineFit;
    // Indexed by type, this table is the inverse of vertexType.
    static const OdInt16 flags[] = {0, kSplineFrame, kSplineFit, kCurveFitExtra};
    if (type < 0 || type > 3)
        throw OdError(eInvalidInput, OdString("A vertex type is 0 to 3"));
    // Flags 40 (32 and 8) set to type 1 become 48: the 8 goes, the 16 comes and the 32 stays.
    setVertexFlags(OdInt16((m_vertexFlags & ~kTypeFlags) | flags[type]));
}

void OdDbVertex::setStartWidth(double width)
{
    graphicsChanged();
    m_startWidth = width;
}

void OdDbVertex::setEndWidth(double width)
{
    graphicsChanged();
    m_endWidth = width;
}

OdArray<OdDbObjectId> OdDb2dPolyline::liveVertexIds() const
{
    // Erasing a vertex, as splineFit does, leaves its id in m_vertices, so null and erased ids are
    // filtered out here.
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : m_vertices)
        if (id.isValid() && !id.isErased())
            ids.append(id);
    return ids;
}

int OdDb2dPolyline::polyType() const
{
    using namespace odPolylineFit;
    // Under the spline bit, a curve type other than 5 counts as type 3.
    if (m_polyFlags & kPolySplineFit)
        return m_curveType == 5 ? 2 : 3;
    if (m_polyFlags & kPolyCurveFit)
        return 1;
    return 0;
}

void OdDb2dPolyline::setPolyType(int type)
{
    using namespace odPolylineFit;
    if (type < 0 || type > 3)
        throw OdError(eInvalidInput, OdString("A poly type is 0 to 3"));
    graphicsChanged();
    m_polyFlags = OdInt16(m_polyFlags & ~(kPolyCurveFit | kPolySplineFit));
    // The curve type is cleared first so that types 0 and 1 keep none from an earlier spline fit.
    m_curveType = 0;
    if (type == 1)
        m_polyFlags |= kPolyCurveFit;
    if (type >= 2) {
        m_polyFlags |= kPolySplineFit;
        m_curveType = OdInt16(type == 2 ? 5 : 6);
    }
}

void OdDb2dPolyline::setClosed(bool closed)
{
    graphicsChanged();
    m_polyFlags = OdInt16(closed ? (m_polyFlags | 1) : (m_polyFlags & ~1));
}

OdResult OdDb2dPolyline::splineFit(int type, int segments)
{
    using namespace odPolylineFit;
    // The type doubles as the degree of the curve. Every refusal of this method comes before its
    // first change to a vertex or flag.
    if ((type != 2 && type != 3) || segments < 1 || isPolygonMesh() || isPolyFaceMesh())
        return eInvalidInput;
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        return eNotInDatabase;
    // The control vertices: those that no earlier fit added.
    std::vector<OdDbObjectId> fitted;
    std::vector<OdDbObjectId> frame;
    std::vector<OdGePoint3d> control;
    for (const OdDbObjectId& id : liveVertexIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk || !OdDbVertex::cast(object.get()))
            return eInvalidInput;
        const auto* vertex = OdDbVertex::cast(object.get());
        // Points made by an earlier fit are set aside for erasing, while plain and frame vertices
        // serve as control points. A second fit therefore starts from the original frame and not
        // from the curve.
        if (vertex->vertexType() == 2 || vertex->vertexType() == 3) {
            fitted.push_back(id);
        } else {
            frame.push_back(id);
            control.push_back(vertex->position());
        }
    }
    const int degree = type;
    if (int(control.size()) < degree + 1)
        return eInvalidInput;
    const bool closed = isClosed();
    std::vector<OdGePoint3d> curve;
    // An open polyline of 5 control points with type 3 has 2 spans; 8 segments each give 16
    // points, and the end point makes 17.
    const int spans = closed ? int(control.size()) : int(control.size()) - degree;
    for (int s = 0; s < spans; ++s)
        for (int i = 0; i < segments; ++i)
            curve.push_back(bsplinePoint(control, degree, closed, s + double(i) / segments));
    // The loop stops short of the end parameter. A closed curve would only repeat its first point
    // there, while an open one ends exactly on the last control point.
    if (!closed)
        curve.push_back(control.back());

    assertWriteEnabled();
    for (const OdDbObjectId& id : fitted) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) == eOk)
            object->erase(true);
    }
    // Marked as frame, the control vertices stay for later fits, and getPoints of a 3D polyline
    // passes over them.
    for (const OdDbObjectId& id : frame) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) == eOk)
            OdDbVertex::cast(object.get())->setVertexType(1);
    }
    const OdString marker = OdString(is3d() ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
    for (const OdGePoint3d& p : curve) {
        OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
        vertex->setPropertiesFrom(this);
        vertex->setKindMarker(marker);
        vertex->setPosition(p);
        vertex->setVertexFlags(OdInt16((is3d() ? 32 : 0) | kSplineFit));
        appendVertex(vertex.get());
    }
    // This records the fit on the polyline itself: the spline bit, and curve type 5 for type 2 or
    // 6 for type 3.
    setPolyType(type);
    return eOk;
}
