// The C interface's operations on polyline fitting: the kit's spline fit,
// the removal of fitted vertices, and the curve fit through the vertices
// with a tension and a density (a cardinal spline through the vertices, its
// samples added as fitted vertices).
// A lightweight polyline is made a 2D polyline under its own entity name
// before it is fitted.
#include "KrHvtWrapper.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdGeTol.h"
#include "OdResBuf.h"
#include <cstdlib>
#include <vector>

namespace krPolylineFit {

// A 2D polyline (no 3D polyline, no mesh).
OdDb2dPolyline* plane2dPolyline(OdDbObject* object)
{
    auto* polyline = OdDb2dPolyline::cast(object);
    if (!polyline || polyline->is3d() || polyline->isPolygonMesh() || polyline->isPolyFaceMesh())
        return nullptr;
    return polyline;
}

// The parameter step of a density.
double densityStep(int density)
{
    static const double steps[] = {0.01, 0.02, 0.04, 0.05, 0.1, 0.2, 0.5};
    return density >= 0 && density <= 6 ? steps[density] : 0.05;
}

// The samples of the cardinal spline through the control list: for each
// segment from list[i-1] to list[i] (i from 2 to N-2) the points at t = 0,
// step, 2 step … below 1 (the step added again and again), the segment's
// tension lowered where the segment before it is much longer; then the
// last segment's end.
std::vector<OdGePoint2d> cardinalSamples(const std::vector<OdGePoint2d>& list, double tension, double step)
{
    std::vector<OdGePoint2d> out;
    const int n = int(list.size());
    if (n < 4)
        return out;
    const auto distance = [](const OdGePoint2d& a, const OdGePoint2d& b) {
        return std::hypot(b.x - a.x, b.y - a.y);
    };
    for (int i = 2; i <= n - 2; ++i) {
        const OdGePoint2d& p0 = list[size_t(i - 2)];
        const OdGePoint2d& p1 = list[size_t(i - 1)];
        const OdGePoint2d& p2 = list[size_t(i)];
        const OdGePoint2d& p3 = list[size_t(i + 1)];
        const double next = distance(p1, p2);
        const double ratio = next > 0.0 ? distance(p0, p1) / next : 0.0;
        double s = tension;
        if (ratio > 10.0)
            s *= 0.1;
        else if (ratio > 5.0)
            s *= 0.25;
        else if (ratio > 2.0)
            s *= 0.5;
        for (double t = 0.0; t < 1.0; t += step) {
            const double t2 = t * t, t3 = t2 * t;
            const double b0 = 2 * s * t2 - s * t3 - s * t;
            const double b1 = (2 - s) * t3 + (s - 3) * t2 + 1;
            const double b2 = (s - 2) * t3 + (3 - 2 * s) * t2 + s * t;
            const double b3 = s * t3 - s * t2;
            out.emplace_back(p0.x * b0 + p1.x * b1 + p2.x * b2 + p3.x * b3,
                             p0.y * b0 + p1.y * b1 + p2.y * b2 + p3.y * b3);
        }
        if (i == n - 2)
            out.push_back(p2);
    }
    return out;
}

// Erases the vertices that a fit added (types 2 and 3); the others become
// plain vertices (type 0) and are answered in order.
std::vector<OdDbObjectId> dropFittedVertices(const OdDb2dPolyline* polyline)
{
    std::vector<OdDbObjectId> kept;
    for (const OdDbObjectId& id : polyline->liveVertexIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) != eOk)
            continue;
        auto* vertex = OdDbVertex::cast(object.get());
        if (!vertex)
            continue;
        if (vertex->vertexType() == 2 || vertex->vertexType() == 3) {
            vertex->erase(true);
            continue;
        }
        vertex->setVertexType(0);
        kept.push_back(id);
    }
    return kept;
}

// The vertices that a fit keeps (the others are the earlier fit's).
int controlVertexCount(const OdDb2dPolyline* polyline)
{
    int count = 0;
    for (const OdDbObjectId& id : polyline->liveVertexIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk || !OdDbVertex::cast(object.get()))
            return -1;
        const int type = OdDbVertex::cast(object.get())->vertexType();
        count += type == 2 || type == 3 ? 0 : 1;
    }
    return count;
}

} // namespace krPolylineFit

int CKrAPIImpl::SplineFitPolyline(const hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdDbObjectId id;
    const int converted = GetObjectId(id, entity, database);
    if (converted != 5100)
        return converted;
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk)
        return -5001;
    OdDb2dPolyline* polyline = krPolylineFit::plane2dPolyline(object.get());
    if (!polyline)
        return -5001;
    int segments = 8;
    if (const OdResBufPtr value = database->findHeaderVar(OdString("SPLINESEGS")); !value.isNull())
        segments = std::abs(int(value->getInt16()));
    return polyline->splineFit(3, segments > 0 ? segments : 1) == eOk ? 5100 : -5001;
}

int CKrAPIImpl::DecurvePolyline(const hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdDbObjectId id;
    const int converted = GetObjectId(id, entity, database);
    if (converted != 5100)
        return converted;
    if (id.isNull())
        return -5001;
    StartUndoRecord();
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk)
        return -5001;
    OdDb2dPolyline* polyline = krPolylineFit::plane2dPolyline(object.get());
    if (!polyline || polyline->polyType() == 0)
        return -5001;
    krPolylineFit::dropFittedVertices(polyline);
    polyline->setPolyType(0);
    return 5100;
}

int CKrAPIImpl::CurveFitPolyline(const hvt_name entity, int density, double tension)
{
    using namespace krPolylineFit;
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    if (!(tension >= 0.0 && tension <= 1.0))
        return -5001;
    OdDbObjectId id;
    const int converted = GetObjectId(id, entity, database);
    if (converted != 5100)
        return converted;
    if (id.isNull())
        return -5001;
    StartUndoRecord();
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk)
        return -5001;
    // A polyline needs two vertices to be fitted; nothing changes before
    // that is known. A lightweight polyline becomes a 2D polyline under its
    // own entity name, and the fit goes on with that.
    OdDb2dPolylinePtr fitted2d;
    if (auto* light = OdDbPolyline::cast(object.get())) {
        if (light->numVerts() < 2 || light->convertTo(fitted2d, true) != eOk)
            return -5001;
    }
    OdDb2dPolyline* polyline = fitted2d.isNull() ? plane2dPolyline(object.get()) : fitted2d.get();
    if (!polyline || controlVertexCount(polyline) < 2)
        return -5001;
    const bool closed = polyline->isClosed();

    // The control list: the vertices that stay, the first and last doubled
    // when open, wrapped around when closed (… Y, Z, A, B, … Y, Z, A, B).
    std::vector<OdGePoint2d> list;
    const std::vector<OdDbObjectId> kept = dropFittedVertices(polyline);
    for (const OdDbObjectId& vertexId : kept) {
        OdDbObjectPtr vertexObject;
        if (vertexId.openObject(vertexObject, OdDb::kForWrite) != eOk)
            return -5001;
        auto* vertex = OdDbVertex::cast(vertexObject.get());
        const OdGePoint3d p = vertex->position();
        list.emplace_back(p.x, p.y);
        if (!closed && list.size() == 1)
            list.push_back(list.front());
        // The control vertices: type 1, no width.
        vertex->setVertexType(1);
        vertex->setStartWidth(0.0);
        vertex->setEndWidth(0.0);
    }
    if (closed) {
        const size_t n = list.size();
        std::vector<OdGePoint2d> wrapped{list[n - 2], list[n - 1]};
        wrapped.insert(wrapped.end(), list.begin(), list.end());
        wrapped.push_back(list[0]);
        wrapped.push_back(list[1]);
        list = wrapped;
    } else {
        list.push_back(list.back());
    }
    polyline->setPolyType(0);

    const std::vector<OdGePoint2d> curve = cardinalSamples(list, tension, densityStep(density));
    std::vector<OdGePoint2d> added;
    if (!closed)
        added.push_back(list.front());
    for (size_t i = 0; i < curve.size(); ++i) {
        if (i > 0 && odgeIsEqualTo(curve[i], curve[0]))
            break;
        added.push_back(curve[i]);
    }
    if (!closed)
        added.push_back(list.back());
    for (const OdGePoint2d& p : added) {
        OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
        vertex->setPropertiesFrom(polyline);
        vertex->setPosition(OdGePoint3d(p.x, p.y, 0.0));
        vertex->setVertexType(2);
        try {
            polyline->appendVertex(vertex.get());
        } catch (const OdError&) {
            return -5001;
        }
        polyline->setPolyType(1);
    }
    return 5100;
}

int CKrAPIImpl::DecurvePolylineChecked(const hvt_name entity)
{
    ResetErrno();
    return DecurvePolyline(entity) == 5100 ? 5100 : -5001;
}
