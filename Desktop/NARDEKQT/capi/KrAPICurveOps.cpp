// The C interface's questions about a curve entity: parameters, points,
// lengths, derivatives, closest points, and whether it is closed, periodic
// or planar. Lines are parametrised by their length from the start point,
// circles and arcs by their angle in their own plane.
// TODO(capi): ellipses, splines and both polylines answer -5001 (no
// parametrisation of theirs yet).
#include "KrHvtWrapper.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include <algorithm>
#include <cmath>

namespace krCurveOps {

constexpr double kTolerance = 1e-9;
constexpr double kTwoPi = 6.283185307179586;

OdGeVector3d add(const OdGeVector3d& a, const OdGeVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// One curve as the questions see it: a line or a circular arc (a circle
// is the arc over the whole turn).
struct Shape
{
    bool line = false;
    OdGePoint3d start, end; // a line
    OdGePoint3d center;     // an arc
    OdGeVector3d xAxis, yAxis, normal;
    double radius = 0.0;
    double startAngle = 0.0, endAngle = kTwoPi;
    bool fullCircle = false;

    double startParam() const { return line ? 0.0 : startAngle; }
    double endParam() const { return line ? (end - start).length() : endAngle; }
    bool inRange(double param) const
    {
        return param >= startParam() - kTolerance && param <= endParam() + kTolerance;
    }
    OdGePoint3d pointAt(double param) const
    {
        if (line) {
            const OdGeVector3d direction = (end - start).normal();
            return start + direction * param;
        }
        return center + add(xAxis * (radius * std::cos(param)), yAxis * (radius * std::sin(param)));
    }
    OdGeVector3d firstDeriv(double param) const
    {
        if (line)
            return (end - start).normal();
        return add(xAxis * (-radius * std::sin(param)), yAxis * (radius * std::cos(param)));
    }
    OdGeVector3d secondDeriv(double param) const
    {
        if (line)
            return OdGeVector3d();
        return add(xAxis * (-radius * std::cos(param)), yAxis * (-radius * std::sin(param)));
    }
    double distAt(double param) const { return line ? param : radius * (param - startAngle); }
    double paramAtDist(double dist) const { return line ? dist : startAngle + dist / radius; }
    // The parameter of the curve's point nearest to the point (on the
    // extended curve when `extend`).
    double nearestParam(const OdGePoint3d& point, bool extend) const
    {
        if (line) {
            const double length = (end - start).length();
            const double t = (point - start).dotProduct((end - start).normal());
            return extend ? t : std::min(std::max(t, 0.0), length);
        }
        const OdGeVector3d v = point - center;
        double angle = std::atan2(v.dotProduct(yAxis), v.dotProduct(xAxis));
        while (angle < startAngle - kTolerance)
            angle += kTwoPi;
        while (angle > startAngle + kTwoPi + kTolerance)
            angle -= kTwoPi;
        if (fullCircle || extend || angle <= endAngle + kTolerance)
            return angle;
        // Beyond the arc: the nearer end.
        return pointAt(startAngle).distanceTo(point) <= pointAt(endAngle).distanceTo(point) ? startAngle : endAngle;
    }
    // The parameter of a point on the curve; false when it is not on it.
    bool paramAtPoint(const OdGePoint3d& point, double& param) const
    {
        param = nearestParam(point, false);
        return pointAt(param).distanceTo(point) <= 1e-6 * std::max(1.0, endParam() - startParam());
    }
};

// The arbitrary-axis directions of a plane of that normal.
void planeAxes(const OdGeVector3d& normal, OdGeVector3d& xAxis, OdGeVector3d& yAxis)
{
    const OdGeVector3d n = normal.normal();
    const double limit = 1.0 / 64.0;
    if (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
        xAxis = OdGeVector3d(0, 1, 0).crossProduct(n).normal();
    else
        xAxis = OdGeVector3d(0, 0, 1).crossProduct(n).normal();
    yAxis = n.crossProduct(xAxis).normal();
}

// 5100 and the shape of a line, circle or arc; -5001 for another curve.
int shapeOf(const OdDbCurve* curve, Shape& shape)
{
    if (const auto* line = dynamic_cast<const OdDbLine*>(curve)) {
        shape.line = true;
        shape.start = line->startPoint();
        shape.end = line->endPoint();
        return (shape.end - shape.start).length() > 0.0 ? 5100 : -5001;
    }
    if (const auto* circle = dynamic_cast<const OdDbCircle*>(curve)) {
        shape.center = circle->center();
        shape.radius = circle->radius();
        shape.normal = circle->normal();
        planeAxes(shape.normal, shape.xAxis, shape.yAxis);
        if (const auto* arc = dynamic_cast<const OdDbArc*>(curve)) {
            shape.startAngle = arc->startAngle();
            shape.endAngle = arc->endAngle();
            while (shape.endAngle <= shape.startAngle)
                shape.endAngle += kTwoPi;
        } else {
            shape.fullCircle = true;
        }
        return shape.radius > 0.0 ? 5100 : -5001;
    }
    return -5001;
}

// Every question: ERRNO cleared, the drawing, the name, the object; an
// object that is no curve (or a curve without a parametrisation here) is
// -5001 with the caller's output untouched.
template <class Question> int askCurve(CHvtWrapper& api, const hvt_name entity, Question question)
{
    OdDbDatabase* database = api.GetDatabase();
    OdDbObjectId id;
    if (!database || !entity || CKrAPI::GetObjectId(id, entity, database) != 5100)
        return -5001;
    OdDbObjectPtr object;
    if (id.openObject(object) != eOk)
        return -5001;
    const auto* curve = OdDbCurve::cast(object.get());
    if (!curve)
        return -5001;
    return question(*curve);
}

// The same with the shape.
template <class Question> int askShape(CHvtWrapper& api, const hvt_name entity, Question question)
{
    return askCurve(api, entity, [&](const OdDbCurve& curve) {
        Shape shape;
        if (shapeOf(&curve, shape) != 5100)
            return -5001;
        return question(shape);
    });
}
} // namespace krCurveOps

int CHvtWrapper::GetCurveArea(const hvt_name entity, double* area)
{
    ResetErrno();
    if (!area)
        return -5001;
    return krCurveOps::askCurve(*this, entity, [&](const OdDbCurve& curve) {
        double value = 0.0;
        if (curve.getArea(value) != eOk)
            return -5001;
        *area = value;
        return 5100;
    });
}

int CHvtWrapper::GetCurveClosestPoint(const hvt_name entity, const double point[3], int extend, double result[3])
{
    ResetErrno();
    if (!point || !result)
        return -5001;
    const OdGePoint3d from = GetPoint3D(point);
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        GetPointHvt(result, shape.pointAt(shape.nearestParam(from, extend != 0)));
        return 5100;
    });
}

int CHvtWrapper::GetCurveClosestPointProjected(const hvt_name entity, const double point[3], const double direction[3],
                                               int extend, double result[3])
{
    ResetErrno();
    if (!point || !direction || !result)
        return -5001;
    const OdGePoint3d from = GetPoint3D(point);
    const OdGeVector3d along = GetPoint3D(direction).asVector();
    if (along.length() <= 0.0)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        const OdGeVector3d d = along.normal();
        if (shape.line) {
            // The point of the line nearest to the line through the point
            // along the direction.
            const OdGeVector3d u = (shape.end - shape.start).normal();
            const OdGeVector3d w = shape.start - from;
            const double b = u.dotProduct(d);
            const double denominator = 1.0 - b * b;
            if (denominator <= krCurveOps::kTolerance)
                return -5001; // seen along itself
            double t = (b * w.dotProduct(d) - w.dotProduct(u)) / denominator;
            if (!extend)
                t = std::min(std::max(t, 0.0), shape.endParam());
            GetPointHvt(result, shape.pointAt(t));
            return 5100;
        }
        // The point moved along the direction into the arc's plane.
        const double across = d.dotProduct(shape.normal.normal());
        if (std::fabs(across) <= krCurveOps::kTolerance)
            return -5001;
        const OdGePoint3d inPlane = from + d * ((shape.center - from).dotProduct(shape.normal.normal()) / across);
        GetPointHvt(result, shape.pointAt(shape.nearestParam(inPlane, extend != 0)));
        return 5100;
    });
}

int CHvtWrapper::GetCurveDistAtParam(const hvt_name entity, double param, double* distance)
{
    ResetErrno();
    if (!distance)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        if (!shape.inRange(param))
            return -5001;
        *distance = shape.distAt(param);
        return 5100;
    });
}

int CHvtWrapper::GetCurveDistAtPoint(const hvt_name entity, const double point[3], double* distance)
{
    ResetErrno();
    if (!distance || !point)
        return -5001;
    const OdGePoint3d at = GetPoint3D(point);
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        double param = 0.0;
        if (!shape.paramAtPoint(at, param))
            return -5001;
        *distance = shape.distAt(param);
        return 5100;
    });
}

int CHvtWrapper::GetCurveEndParam(const hvt_name entity, double* param)
{
    ResetErrno();
    if (!param)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        *param = shape.endParam();
        return 5100;
    });
}

int CHvtWrapper::GetCurveEndPoint(const hvt_name entity, double point[3])
{
    ResetErrno();
    if (!point)
        return -5001;
    return krCurveOps::askCurve(*this, entity, [&](const OdDbCurve& curve) {
        OdGePoint3d end;
        if (curve.getEndPoint(end) != eOk)
            return -5001;
        GetPointHvt(point, end);
        return 5100;
    });
}

int CHvtWrapper::GetCurveStartParam(const hvt_name entity, double* param)
{
    ResetErrno();
    if (!param)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        *param = shape.startParam();
        return 5100;
    });
}

int CHvtWrapper::GetCurveStartPoint(const hvt_name entity, double point[3])
{
    ResetErrno();
    if (!point)
        return -5001;
    return krCurveOps::askCurve(*this, entity, [&](const OdDbCurve& curve) {
        OdGePoint3d start;
        if (curve.getStartPoint(start) != eOk)
            return -5001;
        GetPointHvt(point, start);
        return 5100;
    });
}

int CHvtWrapper::GetCurveParamAtDist(const hvt_name entity, double distance, double* param)
{
    ResetErrno();
    if (!param)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        const double at = shape.paramAtDist(distance);
        if (!shape.inRange(at))
            return -5001;
        *param = at;
        return 5100;
    });
}

int CHvtWrapper::GetCurvePointAtDist(const hvt_name entity, double distance, double point[3])
{
    ResetErrno();
    if (!point)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        const double at = shape.paramAtDist(distance);
        if (!shape.inRange(at))
            return -5001;
        GetPointHvt(point, shape.pointAt(at));
        return 5100;
    });
}

int CHvtWrapper::GetCurvePointAtParam(const hvt_name entity, double param, double point[3])
{
    ResetErrno();
    if (!point)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        if (!shape.inRange(param))
            return -5001;
        GetPointHvt(point, shape.pointAt(param));
        return 5100;
    });
}

int CHvtWrapper::GetCurveParamAtPoint(const hvt_name entity, const double point[3], double* param)
{
    ResetErrno();
    if (!param || !point)
        return -5001;
    const OdGePoint3d at = GetPoint3D(point);
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        double value = 0.0;
        if (!shape.paramAtPoint(at, value))
            return -5001;
        *param = value;
        return 5100;
    });
}

int CHvtWrapper::GetCurveFirstDeriv(const hvt_name entity, double param, double vector[3])
{
    ResetErrno();
    if (!vector)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        if (!shape.inRange(param))
            return -5001;
        GetPointHvt(vector, OdGePoint3d() + shape.firstDeriv(param));
        return 5100;
    });
}

int CHvtWrapper::GetCurveSecondDeriv(const hvt_name entity, double param, double vector[3])
{
    ResetErrno();
    if (!vector)
        return -5001;
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Shape& shape) {
        if (!shape.inRange(param))
            return -5001;
        GetPointHvt(vector, OdGePoint3d() + shape.secondDeriv(param));
        return 5100;
    });
}

int CHvtWrapper::IsCurveClosed(const hvt_name entity, int* closed)
{
    ResetErrno();
    if (!closed)
        return -5001;
    return krCurveOps::askCurve(*this, entity, [&](const OdDbCurve& curve) {
        *closed = curve.isClosed() ? 1 : 0;
        return 5100;
    });
}

int CHvtWrapper::IsCurvePeriodic(const hvt_name entity, int* periodic)
{
    ResetErrno();
    if (!periodic)
        return -5001;
    return krCurveOps::askCurve(*this, entity, [&](const OdDbCurve& curve) {
        // A whole circle comes back to its start; nothing else here does.
        *periodic = dynamic_cast<const OdDbCircle*>(&curve) && !dynamic_cast<const OdDbArc*>(&curve) ? 1 : 0;
        return 5100;
    });
}

int CHvtWrapper::IsCurvePlanar(const hvt_name entity, int* planar)
{
    ResetErrno();
    if (!planar)
        return -5001;
    return krCurveOps::askCurve(*this, entity, [&](const OdDbCurve& curve) {
        // Lines, circles, arcs, ellipses and the 2D polylines lie in a
        // plane; 3D polylines and splines are not taken for planar.
        krCurveOps::Shape shape;
        *planar = krCurveOps::shapeOf(&curve, shape) == 5100 || dynamic_cast<const OdDbEllipse*>(&curve) ||
                          dynamic_cast<const OdDbPolyline*>(&curve) || dynamic_cast<const OdDb2dPolyline*>(&curve)
                      ? 1
                      : 0;
        return 5100;
    });
}
