#pragma once
// A 2D elliptical arc: centre, major and minor axes (unit vectors), their
// radii and the parameters of x = a cos t, y = b sin t along the axes. The
// minor axis may point either way from the major one.
#include "OdGe.h"
#include "OdGiExtents.h"
#include <cmath>

class OdGeEllipArc2d
{
public:
    OdGeEllipArc2d() = default;
    OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis, const OdGeVector2d& minorAxis,
                   double majorRadius, double minorRadius, double startAng, double endAng)
        : m_center(center), m_major(unit(majorAxis)), m_minor(unit(minorAxis)), m_a(majorRadius), m_b(minorRadius),
          m_start(startAng), m_end(endAng)
    {
    }
    OdGePoint2d center() const { return m_center; }
    OdGeVector2d majorAxis() const { return m_major; }
    OdGeVector2d minorAxis() const { return m_minor; }
    double majorRadius() const { return m_a; }
    double minorRadius() const { return m_b; }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    OdGePoint2d evalPoint(double t) const
    {
        const double u = m_a * std::cos(t), v = m_b * std::sin(t);
        return {m_center.x + u * m_major.x + v * m_minor.x, m_center.y + u * m_major.y + v * m_minor.y};
    }

private:
    static OdGeVector2d unit(const OdGeVector2d& v)
    {
        const double l = v.length();
        return l > 0.0 ? OdGeVector2d(v.x / l, v.y / l) : v;
    }

    OdGePoint2d m_center;
    OdGeVector2d m_major{1.0, 0.0};
    OdGeVector2d m_minor{0.0, 1.0};
    double m_a = 0.0;
    double m_b = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
};
