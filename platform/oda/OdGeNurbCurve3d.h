#pragma once
// A NURBS curve: degree, knots, control points and, when rational, their
// weights. It evaluates with de Boor's algorithm over its knot spans; the
// counts a drawing file controls are checked by isValid before any
// evaluation.
#include "OdArray.h"
#include "OdGe.h"

class OdGeNurbCurve3d
{
public:
    // The highest degree that is evaluated.
    static constexpr int kMaxDegree = 25;

    OdGeNurbCurve3d() = default;
    OdGeNurbCurve3d(int degree, const OdArray<double>& knots, const OdArray<OdGePoint3d>& controlPoints,
                    const OdArray<double>& weights = OdArray<double>(), bool periodic = false)
        : m_degree(degree), m_knots(knots), m_points(controlPoints), m_weights(weights), m_periodic(periodic)
    {
    }

    int degree() const { return m_degree; }
    const OdArray<double>& knots() const { return m_knots; }
    const OdArray<OdGePoint3d>& controlPoints() const { return m_points; }
    const OdArray<double>& weights() const { return m_weights; }
    int numControlPoints() const { return int(m_points.size()); }
    bool isRational() const { return !m_weights.isEmpty(); }
    bool isPeriodic() const { return m_periodic; }

    // Whether the data make a curve: degree 1 to kMaxDegree, at least
    // degree + 1 control points, one knot more than points and degree
    // together, knots not decreasing, weights (when given) one per point
    // and positive, everything finite.
    bool isValid() const;
    // The parameter range: knot[degree] to knot[points].
    double startParam() const;
    double endParam() const;
    // The point at the parameter (clamped to the range); the origin for an
    // invalid curve.
    OdGePoint3d evalPoint(double param) const;
    // Points of the curve: `perSpan` for each knot span of positive length,
    // then the end point; at most maxPoints in all (the spans share them).
    // False, with no points, for an invalid curve.
    bool getSamplePoints(int perSpan, int maxPoints, OdArray<OdGePoint3d>& points) const;

private:
    OdGePoint3d evalInSpan(int span, double param) const;

    int m_degree = 0;
    OdArray<double> m_knots;
    OdArray<OdGePoint3d> m_points;
    OdArray<double> m_weights;
    bool m_periodic = false;
};
