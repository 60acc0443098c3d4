// The C interface's questions about a curve entity: parameters, points,
// lengths, derivatives, closest points, and whether it is closed, periodic
// or planar. Lines are parametrised by their length from the start point,
// circles and arcs by their angle in their own plane, ellipses by the angle
// of their parametric form, lightweight polylines by the vertex number.
// 2D and 3D polylines by the number of the vertices they pass through,
// splines by the parameter of their NURBS form (their knots).
#include "KrHvtWrapper.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdGeNurbCurve3d.h"
#include <algorithm>
#include <vector>
#include <cmath>

namespace krCurveOps {

constexpr double kTolerance = 1e-9;
constexpr double kTwoPi = 6.283185307179586;

OdGeVector3d add(const OdGeVector3d& a, const OdGeVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// One piece of a curve as the questions see it: a line, a circular arc (a
// circle is the arc over the whole turn) or an elliptical arc. Lines go by
// their length from the start point, arcs and ellipses by their angle.
struct Shape
{
    bool line = false;
    bool ellipse = false;
    OdGePoint3d start, end; // a line
    OdGePoint3d center;     // an arc or an ellipse
    OdGeVector3d xAxis, yAxis, normal;
    double radius = 0.0;
    OdGeVector3d major, minor; // an ellipse
    double startAngle = 0.0, endAngle = kTwoPi;
    bool fullCircle = false;

    double length() const { return (end - start).length(); }
    double startParam() const { return line ? 0.0 : startAngle; }
    double endParam() const { return line ? length() : endAngle; }
    bool inRange(double param) const
    {
        return param >= startParam() - kTolerance && param <= endParam() + kTolerance;
    }
    OdGePoint3d pointAt(double param) const
    {
        if (line)
            return length() > 0.0 ? start + (end - start).normal() * param : start;
        if (ellipse)
            return center + add(major * std::cos(param), minor * std::sin(param));
        return center + add(xAxis * (radius * std::cos(param)), yAxis * (radius * std::sin(param)));
    }
    OdGeVector3d firstDeriv(double param) const
    {
        if (line)
            return length() > 0.0 ? (end - start).normal() : OdGeVector3d();
        if (ellipse)
            return add(major * -std::sin(param), minor * std::cos(param));
        return add(xAxis * (-radius * std::sin(param)), yAxis * (radius * std::cos(param)));
    }
    OdGeVector3d secondDeriv(double param) const
    {
        if (line)
            return OdGeVector3d();
        if (ellipse)
            return add(major * -std::cos(param), minor * -std::sin(param));
        return add(xAxis * (-radius * std::cos(param)), yAxis * (-radius * std::sin(param)));
    }
    // The length along an ellipse from its start (Simpson's rule, fine
    // enough for the tolerance of the questions).
    double ellipseLength(double from, double to) const
    {
        const int steps = std::max(2, int(std::ceil(std::fabs(to - from) / kTwoPi * 2048.0)) * 2);
        const double h = (to - from) / steps;
        double sum = 0.0;
        for (int i = 0; i <= steps; ++i) {
            const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            sum += w * firstDeriv(from + i * h).length();
        }
        return sum * h / 3.0;
    }
    double distAt(double param) const
    {
        if (line)
            return param;
        if (ellipse)
            return ellipseLength(startAngle, param);
        return radius * (param - startAngle);
    }
    // A distance beyond the curve gives a parameter outside its range.
    double paramAtDist(double dist) const
    {
        if (line)
            return dist;
        if (!ellipse)
            return startAngle + dist / radius;
        if (dist < -kTolerance)
            return startAngle - 1.0;
        if (dist > ellipseLength(startAngle, endAngle) + 1e-9)
            return endAngle + 1.0;
        double low = startAngle, high = endAngle;
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (ellipseLength(startAngle, mid) < dist ? low : high) = mid;
        }
        return (low + high) / 2;
    }
    // The parameter of the curve's point nearest to the point (on the
    // extended curve when `extend`).
    double nearestParam(const OdGePoint3d& point, bool extend) const
    {
        if (line) {
            const double length = this->length();
            if (length <= 0.0)
                return 0.0;
            const double t = (point - start).dotProduct((end - start).normal());
            return extend ? t : std::min(std::max(t, 0.0), length);
        }
        if (ellipse) {
            // Sampled, then narrowed around the best sample.
            const double from = startAngle;
            const double to = extend || fullCircle ? startAngle + kTwoPi : endAngle;
            const int samples = 720;
            double best = from, bestDistance = pointAt(from).distanceTo(point);
            for (int i = 1; i <= samples; ++i) {
                const double t = from + (to - from) * i / samples;
                const double d = pointAt(t).distanceTo(point);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = t;
                }
            }
            double step = (to - from) / samples;
            for (int i = 0; i < 60; ++i) {
                const double low = std::max(from, best - step), high = std::min(to, best + step);
                const double a = pointAt(low).distanceTo(point), b = pointAt(high).distanceTo(point);
                if (a < bestDistance) {
                    bestDistance = a;
                    best = low;
                } else if (b < bestDistance) {
                    bestDistance = b;
                    best = high;
                } else {
                    step /= 2;
                }
            }
            return best;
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

// A spline as its NURBS curve: the point and the derivatives at a knot
// parameter (the basis functions' derivatives, then the quotient rule for
// the weights), lengths by Gauss-Legendre quadrature over the knot spans,
// the nearest point by sampling and Newton's method.
struct Spline
{
    OdGeNurbCurve3d nurbs;

    double startParam() const { return nurbs.startParam(); }
    double endParam() const { return nurbs.endParam(); }

    // The knot span of a parameter in the range (the last non-empty one at
    // the end).
    int spanOf(double t) const
    {
        const int p = nurbs.degree(), n = nurbs.numControlPoints();
        const OdArray<double>& u = nurbs.knots();
        int k = int(std::upper_bound(u.begin() + p, u.begin() + n, t) - u.begin()) - 1;
        k = std::min(std::max(k, p), n - 1);
        while (k > p && !(u[size_t(k + 1)] > u[size_t(k)]))
            --k;
        return k;
    }

    // The point (d[0]) and the first and second derivatives at t, clamped
    // to the range.
    void evaluate(double t, OdGeVector3d d[3]) const
    {
        constexpr int kMax = OdGeNurbCurve3d::kMaxDegree + 1;
        const int p = nurbs.degree();
        const OdArray<double>& u = nurbs.knots();
        t = std::min(std::max(t, startParam()), endParam());
        const int span = spanOf(t);
        // The basis functions and their derivatives up to the second.
        double ndu[kMax][kMax], left[kMax], right[kMax], a[2][kMax], ders[3][kMax];
        ndu[0][0] = 1.0;
        for (int j = 1; j <= p; ++j) {
            left[j] = t - u[size_t(span + 1 - j)];
            right[j] = u[size_t(span + j)] - t;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                ndu[j][r] = right[r + 1] + left[j - r];
                const double temp = ndu[r][j - 1] / ndu[j][r];
                ndu[r][j] = saved + right[r + 1] * temp;
                saved = left[j - r] * temp;
            }
            ndu[j][j] = saved;
        }
        const int orders = std::min(2, p);
        for (int j = 0; j <= p; ++j) {
            ders[0][j] = ndu[j][p];
            ders[1][j] = ders[2][j] = 0.0;
        }
        for (int r = 0; r <= p; ++r) {
            int s1 = 0, s2 = 1;
            a[0][0] = 1.0;
            for (int k = 1; k <= orders; ++k) {
                double value = 0.0;
                const int rk = r - k, pk = p - k;
                if (r >= k) {
                    a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                    value = a[s2][0] * ndu[rk][pk];
                }
                const int j1 = rk >= -1 ? 1 : -rk;
                const int j2 = r - 1 <= pk ? k - 1 : p - r;
                for (int j = j1; j <= j2; ++j) {
                    a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                    value += a[s2][j] * ndu[rk + j][pk];
                }
                if (r <= pk) {
                    a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                    value += a[s2][k] * ndu[r][pk];
                }
                ders[k][r] = value;
                std::swap(s1, s2);
            }
        }
        double factor = p;
        for (int k = 1; k <= orders; ++k) {
            for (int j = 0; j <= p; ++j)
                ders[k][j] *= factor;
            factor *= p - k;
        }
        // The homogeneous sums, then the quotient rule.
        OdGeVector3d sum[3];
        double weight[3] = {0.0, 0.0, 0.0};
        for (int j = 0; j <= p; ++j) {
            const size_t i = size_t(span - p + j);
            const double w = nurbs.isRational() ? nurbs.weights()[i] : 1.0;
            const OdGeVector3d point = nurbs.controlPoints()[i].asVector() * w;
            for (int k = 0; k < 3; ++k) {
                sum[k] = add(sum[k], point * ders[k][j]);
                weight[k] += ders[k][j] * w;
            }
        }
        d[0] = sum[0] * (1.0 / weight[0]);
        d[1] = (sum[1] - d[0] * weight[1]) * (1.0 / weight[0]);
        d[2] = (sum[2] - d[1] * (2.0 * weight[1]) - d[0] * weight[2]) * (1.0 / weight[0]);
    }
    OdGePoint3d pointAt(double t) const
    {
        OdGeVector3d d[3];
        evaluate(t, d);
        return OdGePoint3d() + d[0];
    }
    OdGeVector3d firstDeriv(double t) const
    {
        OdGeVector3d d[3];
        evaluate(t, d);
        return d[1];
    }
    OdGeVector3d secondDeriv(double t) const
    {
        OdGeVector3d d[3];
        evaluate(t, d);
        return d[2];
    }
    // The length from the start to t: sixteen Gauss-Legendre points on each
    // quarter of each knot span.
    double distAt(double t) const
    {
        static const double nodes[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                        0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                        0.9445750230732326, 0.9894009349916499};
        static const double weights[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                          0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                          0.0622535239386479, 0.0271524594117541};
        t = std::min(std::max(t, startParam()), endParam());
        const OdArray<double>& u = nurbs.knots();
        double length = 0.0;
        for (int k = nurbs.degree(); k < nurbs.numControlPoints(); ++k) {
            const double from = u[size_t(k)], to = std::min(u[size_t(k + 1)], t);
            if (!(to > from))
                continue;
            for (int q = 0; q < 4; ++q) {
                const double a = from + (to - from) * q / 4, b = from + (to - from) * (q + 1) / 4;
                const double half = (b - a) / 2, middle = (a + b) / 2;
                for (int i = 0; i < 8; ++i)
                    length += weights[i] * half *
                              (firstDeriv(middle - half * nodes[i]).length() +
                               firstDeriv(middle + half * nodes[i]).length());
            }
        }
        return length;
    }
    // A distance beyond the curve gives a parameter outside its range.
    double paramAtDist(double dist) const
    {
        if (dist < -kTolerance)
            return startParam() - 1.0;
        const double total = distAt(endParam());
        if (dist > total + 1e-9)
            return endParam() + 1.0;
        double low = startParam(), high = endParam();
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (distAt(mid) < dist ? low : high) = mid;
        }
        return (low + high) / 2;
    }
    double nearestParam(const OdGePoint3d& point) const
    {
        const double from = startParam(), to = endParam();
        const int samples = 64 * std::max(1, nurbs.numControlPoints() - nurbs.degree());
        double best = from, bestDistance = pointAt(from).distanceTo(point);
        for (int i = 1; i <= samples; ++i) {
            const double t = from + (to - from) * i / samples;
            const double d = pointAt(t).distanceTo(point);
            if (d < bestDistance) {
                bestDistance = d;
                best = t;
            }
        }
        // Newton's method on (C(t) - P) . C'(t) = 0, kept in the range.
        for (int i = 0; i < 30; ++i) {
            OdGeVector3d d[3];
            evaluate(best, d);
            const OdGeVector3d off = d[0] - point.asVector();
            const double f = off.dotProduct(d[1]);
            const double slope = d[2].dotProduct(off) + d[1].dotProduct(d[1]);
            if (std::fabs(slope) <= 1e-300)
                break;
            const double next = std::min(std::max(best - f / slope, from), to);
            if (pointAt(next).distanceTo(point) > bestDistance + 1e-12)
                break;
            bestDistance = pointAt(next).distanceTo(point);
            const bool settled = std::fabs(next - best) <= 1e-15 * std::max(1.0, std::fabs(best));
            best = next;
            if (settled)
                break;
        }
        return best;
    }
};

// Whether the points lie in one plane (within a millionth of their
// spread).
bool coplanar(const OdArray<OdGePoint3d>& points)
{
    if (points.size() < 4)
        return true;
    double spread = 0.0;
    for (const OdGePoint3d& p : points)
        spread = std::max(spread, p.distanceTo(points[0]));
    const double tolerance = 1e-6 * std::max(1.0, spread);
    // The plane of the first point and the two directions from it that
    // span the widest triangle.
    OdGeVector3d normal;
    for (size_t i = 1; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) {
            const OdGeVector3d n = (points[i] - points[0]).crossProduct(points[j] - points[0]);
            if (n.length() > normal.length())
                normal = n;
        }
    if (normal.length() <= tolerance * tolerance)
        return true; // on one line
    normal = normal.normal();
    for (const OdGePoint3d& p : points)
        if (std::fabs((p - points[0]).dotProduct(normal)) > tolerance)
            return false;
    return true;
}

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

// A curve of one or more pieces. A lightweight polyline's segments go by
// the vertex number (the segment after vertex k from k to k + 1); a curve
// of one piece by that piece's own parameter.
struct Path
{
    std::vector<Shape> pieces;
    bool spline = false;
    Spline nurbs; // a spline's
    bool polyline = false;
    bool line = false;      // one line
    OdGePoint3d start, end; // of that line
    OdGePoint3d center;     // a point of the curve's plane
    OdGeVector3d normal;

    const Shape& only() const { return pieces.front(); }
    double startParam() const { return spline ? nurbs.startParam() : polyline ? 0.0 : only().startParam(); }
    double endParam() const
    {
        return spline ? nurbs.endParam() : polyline ? double(pieces.size()) : only().endParam();
    }
    bool inRange(double param) const
    {
        return param >= startParam() - kTolerance && param <= endParam() + kTolerance;
    }
    // The piece of a polyline's parameter, the piece's own parameter there
    // and how far the piece's parameter runs.
    const Shape& locate(double param, size_t& index, double& local, double& scale) const
    {
        const int k = std::min(std::max(int(std::floor(param)), 0), int(pieces.size()) - 1);
        index = size_t(k);
        const Shape& piece = pieces[index];
        scale = piece.endParam() - piece.startParam();
        local = piece.startParam() + (param - k) * scale;
        return piece;
    }
    double pieceLength(size_t i) const { return pieces[i].distAt(pieces[i].endParam()); }
    OdGePoint3d pointAt(double param) const
    {
        if (spline)
            return nurbs.pointAt(param);
        if (!polyline)
            return only().pointAt(param);
        size_t k;
        double local, scale;
        return locate(param, k, local, scale).pointAt(local);
    }
    OdGeVector3d firstDeriv(double param) const
    {
        if (spline)
            return nurbs.firstDeriv(param);
        if (!polyline)
            return only().firstDeriv(param);
        size_t k;
        double local, scale;
        const OdGeVector3d along = locate(param, k, local, scale).firstDeriv(local);
        return along * scale;
    }
    OdGeVector3d secondDeriv(double param) const
    {
        if (spline)
            return nurbs.secondDeriv(param);
        if (!polyline)
            return only().secondDeriv(param);
        size_t k;
        double local, scale;
        const OdGeVector3d bend = locate(param, k, local, scale).secondDeriv(local);
        return bend * (scale * scale);
    }
    double distAt(double param) const
    {
        if (spline)
            return nurbs.distAt(param);
        if (!polyline)
            return only().distAt(param);
        size_t k;
        double local, scale;
        const Shape& piece = locate(param, k, local, scale);
        double before = 0.0;
        for (size_t i = 0; i < k; ++i)
            before += pieceLength(i);
        return before + piece.distAt(local);
    }
    double paramAtDist(double dist) const
    {
        if (spline)
            return nurbs.paramAtDist(dist);
        if (!polyline)
            return only().paramAtDist(dist);
        if (dist < -kTolerance)
            return -1.0;
        double before = 0.0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const double length = pieceLength(k);
            if (dist <= before + length + kTolerance) {
                const Shape& piece = pieces[k];
                const double scale = piece.endParam() - piece.startParam();
                const double local = piece.paramAtDist(std::min(dist - before, length));
                return double(k) + (scale > 0.0 ? (local - piece.startParam()) / scale : 0.0);
            }
            before += length;
        }
        return endParam() + 1.0;
    }
    double nearestParam(const OdGePoint3d& point, bool extend) const
    {
        // A spline is not extended.
        if (spline)
            return nurbs.nearestParam(point);
        if (!polyline)
            return only().nearestParam(point, extend);
        double best = 0.0, bestDistance = -1.0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const Shape& piece = pieces[k];
            const double scale = piece.endParam() - piece.startParam();
            const double local = piece.nearestParam(point, false);
            const double d = piece.pointAt(local).distanceTo(point);
            if (bestDistance < 0.0 || d < bestDistance - kTolerance) {
                bestDistance = d;
                best = double(k) + (scale > 0.0 ? (local - piece.startParam()) / scale : 0.0);
            }
        }
        return best;
    }
    bool paramAtPoint(const OdGePoint3d& point, double& param) const
    {
        if (spline) {
            param = nurbs.nearestParam(point);
            return nurbs.pointAt(param).distanceTo(point) <= 1e-6 * std::max(1.0, nurbs.distAt(nurbs.endParam()));
        }
        if (!polyline)
            return only().paramAtPoint(point, param);
        param = nearestParam(point, false);
        return pointAt(param).distanceTo(point) <= 1e-6 * std::max(1.0, distAt(endParam()));
    }
};

// The pieces through vertices in world coordinates: a line, or an arc for
// a segment with a bulge (in the plane of the normal); the closing segment
// of a closed one.
int vertexPath(const std::vector<OdGePoint3d>& points, const std::vector<double>& bulges, bool closed,
               const OdGeVector3d& normal, Path& path)
{
    const size_t count = points.size();
    const size_t segments = closed ? count : (count ? count - 1 : 0);
    if (count < 2 || segments == 0)
        return -5001;
    path.polyline = true;
    path.normal = normal;
    path.center = points[0];
    for (size_t i = 0; i < segments; ++i) {
        const OdGePoint3d a = points[i], b = points[(i + 1) % count];
        const double bulge = i < bulges.size() ? bulges[i] : 0.0;
        Shape piece;
        const double chord = (b - a).length();
        if (std::fabs(bulge) <= kTolerance || chord <= 0.0) {
            piece.line = true;
            piece.start = a;
            piece.end = b;
        } else {
            // The arc's centre lies off the chord's middle, to the left for
            // a counter-clockwise (positive) bulge.
            const double sweep = 4.0 * std::atan(std::fabs(bulge));
            const OdGeVector3d along = (b - a).normal();
            const OdGeVector3d left = normal.crossProduct(along);
            const double offset = chord * (1.0 - bulge * bulge) / (4.0 * bulge);
            const OdGePoint3d middle = a + (b - a) * 0.5;
            piece.center = middle + left * offset;
            piece.radius = (a - piece.center).length();
            piece.normal = bulge > 0.0 ? normal : normal * -1.0;
            piece.xAxis = (a - piece.center).normal();
            piece.yAxis = piece.normal.crossProduct(piece.xAxis).normal();
            piece.startAngle = 0.0;
            piece.endAngle = sweep;
        }
        path.pieces.push_back(piece);
    }
    return 5100;
}

// A lightweight polyline's pieces, its vertices in its plane.
int polylinePath(const OdDbPolyline* polyline, Path& path)
{
    const unsigned count = polyline->numVerts();
    const OdGeVector3d normal = polyline->normal().normal();
    OdGeVector3d ox, oy;
    planeAxes(normal, ox, oy);
    const double elevation = polyline->elevation();
    std::vector<OdGePoint3d> points;
    std::vector<double> bulges;
    for (unsigned i = 0; i < count; ++i) {
        OdGePoint2d p;
        polyline->getPointAt(i, p);
        points.push_back(OdGePoint3d() + add(add(ox * p.x, oy * p.y), normal * elevation));
        bulges.push_back(polyline->getBulgeAt(i));
    }
    return vertexPath(points, bulges, polyline->isClosed(), normal, path);
}

// A polyline of vertex entities goes by the number of the vertices it
// passes through: a 2D polyline's in its plane with their bulges (a fitted
// one through its fitted vertices, straight), a 3D polyline's in space.
// Meshes have no parametrisation.
int vertexPolylinePath(const OdDb2dPolyline* polyline, Path& path)
{
    if (polyline->isPolygonMesh() || polyline->isPolyFaceMesh())
        return -5001;
    const bool fitted = polyline->polyType() != 0;
    const bool in3d = polyline->is3d();
    const OdGeVector3d normal = in3d ? OdGeVector3d(0.0, 0.0, 1.0) : polyline->normal().normal();
    OdGeVector3d ox, oy;
    planeAxes(normal, ox, oy);
    std::vector<OdGePoint3d> points;
    std::vector<double> bulges;
    for (const OdDbObjectId& id : polyline->liveVertexIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk || !OdDbVertex::cast(object.get()))
            return -5001;
        const auto* vertex = OdDbVertex::cast(object.get());
        // The frame of a fitted polyline is not on the curve.
        if (fitted && vertex->vertexType() == 1)
            continue;
        const OdGePoint3d p = vertex->position();
        points.push_back(in3d ? p : OdGePoint3d() + add(add(ox * p.x, oy * p.y), normal * polyline->elevation()));
        bulges.push_back(fitted || in3d ? 0.0 : vertex->bulge());
    }
    return vertexPath(points, bulges, polyline->isClosed(), normal, path);
}

// 5100 and the path of a line, circle, arc, ellipse, polyline (a mesh
// excepted) or spline; -5001 for another curve.
int pathOf(const OdDbCurve* curve, Path& path)
{
    Shape shape;
    if (shapeOf(curve, shape) == 5100) {
        path.pieces.push_back(shape);
        path.line = shape.line;
        path.start = shape.start;
        path.end = shape.end;
        path.center = shape.center;
        path.normal = shape.normal;
        return 5100;
    }
    if (const auto* ellipse = dynamic_cast<const OdDbEllipse*>(curve)) {
        shape.ellipse = true;
        shape.center = ellipse->center();
        shape.normal = ellipse->normal().normal();
        shape.major = ellipse->majorAxis();
        shape.minor = shape.normal.crossProduct(shape.major) * ellipse->radiusRatio();
        shape.startAngle = ellipse->startParam();
        shape.endAngle = ellipse->endParam();
        while (shape.endAngle <= shape.startAngle + kTolerance)
            shape.endAngle += kTwoPi;
        shape.fullCircle = std::fabs(shape.endAngle - shape.startAngle - kTwoPi) <= 1e-9;
        if (shape.major.length() <= 0.0 || ellipse->radiusRatio() <= 0.0)
            return -5001;
        path.pieces.push_back(shape);
        path.center = shape.center;
        path.normal = shape.normal;
        return 5100;
    }
    if (const auto* polyline = dynamic_cast<const OdDbPolyline*>(curve))
        return polylinePath(polyline, path);
    if (const auto* polyline = dynamic_cast<const OdDb2dPolyline*>(curve))
        return vertexPolylinePath(polyline, path);
    if (const auto* spline = dynamic_cast<const OdDbSplineImpl*>(curve)) {
        if (!spline->nurbsCurve(path.nurbs.nurbs) || !(path.nurbs.endParam() > path.nurbs.startParam()))
            return -5001;
        path.spline = true;
        path.normal = spline->normal();
        path.center = path.nurbs.pointAt(path.nurbs.startParam());
        return 5100;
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

// The same with the curve's path.
template <class Question> int askShape(CHvtWrapper& api, const hvt_name entity, Question question)
{
    return askCurve(api, entity, [&](const OdDbCurve& curve) {
        Path path;
        if (pathOf(&curve, path) != 5100)
            return -5001;
        return question(path);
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
    return krCurveOps::askShape(*this, entity, [&](const krCurveOps::Path& shape) {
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
        // A whole circle or ellipse comes back to its start, and so does a
        // periodic spline; nothing else here does.
        if (const auto* spline = dynamic_cast<const OdDbSplineImpl*>(&curve)) {
            int degree = 0;
            bool rational = false, closed = false, isPeriodic = false;
            OdArray<OdGePoint3d> points;
            OdArray<double> knots, weights;
            spline->getNurbsData(degree, rational, closed, isPeriodic, points, knots, weights);
            *periodic = isPeriodic ? 1 : 0;
            return 5100;
        }
        krCurveOps::Path path;
        const bool wholeEllipse = dynamic_cast<const OdDbEllipse*>(&curve) && krCurveOps::pathOf(&curve, path) == 5100
                                  && path.only().fullCircle;
        *periodic = (dynamic_cast<const OdDbCircle*>(&curve) && !dynamic_cast<const OdDbArc*>(&curve)) || wholeEllipse
                        ? 1
                        : 0;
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
        // plane; a spline when its control points (or fit points) do; 3D
        // polylines are not taken for planar.
        if (const auto* spline = dynamic_cast<const OdDbSplineImpl*>(&curve)) {
            *planar = krCurveOps::coplanar(spline->controlPoints().isEmpty() ? spline->fitPoints()
                                                                             : spline->controlPoints())
                          ? 1
                          : 0;
            return 5100;
        }
        krCurveOps::Shape shape;
        *planar = krCurveOps::shapeOf(&curve, shape) == 5100 || dynamic_cast<const OdDbEllipse*>(&curve) ||
                          dynamic_cast<const OdDbPolyline*>(&curve) || dynamic_cast<const OdDb2dPolyline*>(&curve)
                      ? 1
                      : 0;
        return 5100;
    });
}
