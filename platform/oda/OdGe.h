#pragma once
// Minimal geometry value types.
#include <cmath>

struct OdGeVector3d
{
    double x = 0.0, y = 0.0, z = 0.0;
    OdGeVector3d() = default;
    OdGeVector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    bool operator==(const OdGeVector3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const OdGeVector3d& o) const { return !(*this == o); }
};

struct OdGePoint3d
{
    double x = 0.0, y = 0.0, z = 0.0;
    OdGePoint3d() = default;
    OdGePoint3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    OdGeVector3d operator-(const OdGePoint3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    double distanceTo(const OdGePoint3d& o) const { return (*this - o).length(); }
    bool operator==(const OdGePoint3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const OdGePoint3d& o) const { return !(*this == o); }
    static const OdGePoint3d kOrigin;
};

struct OdGePoint2d
{
    double x = 0.0, y = 0.0;
    OdGePoint2d() = default;
    OdGePoint2d(double ax, double ay) : x(ax), y(ay) {}
    bool operator==(const OdGePoint2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const OdGePoint2d& o) const { return !(*this == o); }
};
