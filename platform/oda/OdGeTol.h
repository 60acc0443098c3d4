#pragma once
// Tolerances of geometric comparisons and the kit's global tolerance.
#include "OdGe.h"
#include <cmath>

class OdGeTol
{
public:
    explicit OdGeTol(double t = 1.0e-10) : m_equalPoint(t), m_equalVector(t) {}
    OdGeTol(double point, double vector) : m_equalPoint(point), m_equalVector(vector) {}
    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    void setEqualPoint(double t) { m_equalPoint = t; }
    void setEqualVector(double t) { m_equalVector = t; }

private:
    double m_equalPoint;
    double m_equalVector;
};

struct OdGeContext
{
    // The tolerance that comparisons use when none is given.
    static OdGeTol gTol;
};

// Two points are equal when their distance is within the point tolerance.
// A point with a NaN coordinate equals nothing.
inline bool odgeIsEqualTo(const OdGePoint2d& a, const OdGePoint2d& b, const OdGeTol& tol = OdGeContext::gTol)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tol.equalPoint();
}
inline bool odgeIsEqualTo(const OdGePoint3d& a, const OdGePoint3d& b, const OdGeTol& tol = OdGeContext::gTol)
{
    return a.distanceTo(b) <= tol.equalPoint();
}
