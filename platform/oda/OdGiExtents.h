#pragma once
// Geometry values that the kit's graphics and entities share: 2D vectors,
// axis-aligned extents, line segments, circular and elliptical arcs, and
// the graphics cache node that the graphics system keeps per drawable.
#include "OdGe.h"
#include "OdGeEntity3d.h"
#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>

class OdGsModel;

struct OdGeVector2d
{
    double x = 0.0, y = 0.0;
    OdGeVector2d() = default;
    OdGeVector2d(double ax, double ay) : x(ax), y(ay) {}
    double length() const { return std::hypot(x, y); }
    // Rotated counter-clockwise by the angle (radians).
    OdGeVector2d& rotateBy(double angle)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        return *this;
    }
};

// An axis-aligned box. A new box is empty: minimum (1e20, 1e20, 1e20),
// maximum (-1e20, -1e20, -1e20). It is valid when the maximum is at least
// the minimum on each axis (a single point is valid); a NaN makes it
// invalid.
class OdGeExtents3d
{
public:
    static constexpr double kEmpty = 1e20;
    OdGeExtents3d() = default;
    OdGeExtents3d(const OdGePoint3d& min, const OdGePoint3d& max) : m_min(min), m_max(max) {}
    const OdGePoint3d& minPoint() const { return m_min; }
    const OdGePoint3d& maxPoint() const { return m_max; }
    void set(const OdGePoint3d& min, const OdGePoint3d& max)
    {
        m_min = min;
        m_max = max;
    }
    void setEmpty() { *this = OdGeExtents3d(); }
    // Grows the box to hold the point.
    OdGeExtents3d& addPoint(const OdGePoint3d& p)
    {
        m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
        m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
        return *this;
    }
    // Grows the box to hold the other one when that is valid.
    OdGeExtents3d& addExt(const OdGeExtents3d& other)
    {
        if (other.isValidExtents()) {
            addPoint(other.m_min);
            addPoint(other.m_max);
        }
        return *this;
    }
    bool isValidExtents() const { return m_max.x >= m_min.x && m_max.y >= m_min.y && m_max.z >= m_min.z; }
    bool operator==(const OdGeExtents3d& o) const { return m_min == o.m_min && m_max == o.m_max; }

private:
    OdGePoint3d m_min{kEmpty, kEmpty, kEmpty};
    OdGePoint3d m_max{-kEmpty, -kEmpty, -kEmpty};
};

class OdGeLineSeg3d : public OdGeEntity3d
{
public:
    OdGeLineSeg3d() : OdGeEntity3d(OdGe::kLineSeg3d) {}
    OdGeLineSeg3d(const OdGePoint3d& start, const OdGePoint3d& end)
        : OdGeEntity3d(OdGe::kLineSeg3d), m_start(start), m_end(end)
    {
    }
    OdGePoint3d startPoint() const { return m_start; }
    OdGePoint3d endPoint() const { return m_end; }
    double length() const { return m_start.distanceTo(m_end); }

private:
    OdGePoint3d m_start;
    OdGePoint3d m_end;
};

// A circular arc: centre, normal, reference vector (angle 0), radius and
// the angles from the reference vector counter-clockwise about the normal;
// the arc runs from the start angle to the end angle (end above start).
class OdGeCircArc3d : public OdGeEntity3d
{
public:
    OdGeCircArc3d() : OdGeEntity3d(OdGe::kCircArc3d) {}
    OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec, double radius,
                  double startAng, double endAng)
        : OdGeEntity3d(OdGe::kCircArc3d), m_center(center), m_normal(odgeNormalized(normal)),
          m_ref(odgeNormalized(refVec)), m_radius(radius),
          m_start(startAng), m_end(endAng)
    {
    }
    OdGePoint3d center() const { return m_center; }
    OdGeVector3d normal() const { return m_normal; }
    OdGeVector3d refVec() const { return m_ref; }
    double radius() const { return m_radius; }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    OdGePoint3d evalPoint(double angle) const
    {
        const OdGeVector3d y = odgeCross(m_normal, m_ref);
        return m_center + (m_radius * std::cos(angle)) * m_ref + (m_radius * std::sin(angle)) * y;
    }

private:
    OdGePoint3d m_center;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_ref{1.0, 0.0, 0.0};
    double m_radius = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
};

// An elliptical arc: centre, major and minor axes (unit vectors), their
// radii and the parameters of x = a cos t, y = b sin t.
class OdGeEllipArc3d : public OdGeEntity3d
{
public:
    OdGeEllipArc3d() : OdGeEntity3d(OdGe::kEllipArc3d) {}
    OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                   double majorRadius, double minorRadius, double startAng, double endAng)
        : OdGeEntity3d(OdGe::kEllipArc3d), m_center(center), m_major(odgeNormalized(majorAxis)),
          m_minor(odgeNormalized(minorAxis)),
          m_a(majorRadius), m_b(minorRadius), m_start(startAng), m_end(endAng)
    {
    }
    OdGePoint3d center() const { return m_center; }
    OdGeVector3d majorAxis() const { return m_major; }
    OdGeVector3d minorAxis() const { return m_minor; }
    double majorRadius() const { return m_a; }
    double minorRadius() const { return m_b; }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    OdGePoint3d evalPoint(double t) const
    {
        return m_center + (m_a * std::cos(t)) * m_major + (m_b * std::sin(t)) * m_minor;
    }

private:
    OdGePoint3d m_center;
    OdGeVector3d m_major{1.0, 0.0, 0.0};
    OdGeVector3d m_minor{0.0, 1.0, 0.0};
    double m_a = 0.0;
    double m_b = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
};

// What the graphics system has cached of one drawable: its extents for no
// particular view, once they are known. Every drawn entity has a node, few
// have extents: they are held apart, so that a node stays small.
class OdGsCacheNode
{
public:
    // Whether the cached extents may be used at all.
    bool extentsValid() const { return m_valid; }
    // Whether the drawable showed nothing (null extents).
    bool extentsNull() const { return m_null; }
    const OdGeExtents3d& extents() const
    {
        static const OdGeExtents3d none;
        return m_extents ? *m_extents : none;
    }
    void setExtents(const OdGeExtents3d& extents)
    {
        if (m_extents)
            *m_extents = extents;
        else
            m_extents.reset(new OdGeExtents3d(extents));
        m_valid = true;
        m_null = false;
    }
    void setNullExtents()
    {
        m_valid = true;
        m_null = true;
    }
    // The drawable changed: its extents and its recorded graphics are out
    // of date.
    void invalidate()
    {
        m_valid = false;
        ++m_version;
        changes().fetch_add(1, std::memory_order_relaxed);
    }
    // Counts the invalidations: a recording of the drawable made at one
    // version is out of date at any other.
    unsigned version() const { return m_version; }
    // Counts the invalidations of every node of the process, and the
    // entities added to blocks and objects erased or brought back: what was
    // built from many recordings (a pick index) holds while it stays.
    static std::atomic<unsigned>& changes()
    {
        static std::atomic<unsigned> count{0};
        return count;
    }
    // The model whose node it is (OdGsModel::ownerOf).
    std::shared_ptr<std::atomic<OdGsModel*>> owner;

private:
    std::unique_ptr<OdGeExtents3d> m_extents;
    bool m_valid = false;
    bool m_null = false;
    unsigned m_version = 0;
};
