#pragma once
// The kit's geometry value types: points and vectors in 2D and 3D, scale
// factors, the 4x4 transformation matrix and the plane.
#include <cmath>

class OdGeMatrix3d;

struct OdGeVector3d
{
    double x = 0.0, y = 0.0, z = 0.0;
    OdGeVector3d() = default;
    OdGeVector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    bool operator==(const OdGeVector3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const OdGeVector3d& o) const { return !(*this == o); }
    OdGeVector3d operator-() const { return {-x, -y, -z}; }
    OdGeVector3d operator-(const OdGeVector3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    OdGeVector3d operator*(double t) const { return {x * t, y * t, z * t}; }
    OdGeVector3d operator/(double t) const { return {x / t, y / t, z / t}; }
    OdGeVector3d& operator+=(const OdGeVector3d& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    OdGeVector3d& operator-=(const OdGeVector3d& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    OdGeVector3d& operator*=(double t)
    {
        x *= t;
        y *= t;
        z *= t;
        return *this;
    }
    double dotProduct(const OdGeVector3d& o) const { return x * o.x + y * o.y + z * o.z; }
    OdGeVector3d crossProduct(const OdGeVector3d& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // The unit vector of the same direction; a zero vector stays zero.
    OdGeVector3d normal() const
    {
        const double l = length();
        return l > 0.0 ? OdGeVector3d(x / l, y / l, z / l) : *this;
    }
    OdGeVector3d& normalize() { return *this = normal(); }
    bool isZeroLength(double tolerance = 1e-10) const { return length() <= tolerance; }
    bool isEqualTo(const OdGeVector3d& o, double tolerance = 1e-10) const { return (*this - o).length() <= tolerance; }
    // The vector transformed without the matrix's translation.
    OdGeVector3d& transformBy(const OdGeMatrix3d& matrix);

    static const OdGeVector3d kXAxis;
    static const OdGeVector3d kYAxis;
    static const OdGeVector3d kZAxis;
    static const OdGeVector3d kIdentity; // the zero vector
};

struct OdGePoint3d
{
    double x = 0.0, y = 0.0, z = 0.0;
    OdGePoint3d() = default;
    OdGePoint3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    OdGeVector3d operator-(const OdGePoint3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGePoint3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGePoint3d& operator+=(const OdGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    OdGePoint3d& operator-=(const OdGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    OdGeVector3d asVector() const { return {x, y, z}; }
    double distanceTo(const OdGePoint3d& o) const { return (*this - o).length(); }
    bool operator==(const OdGePoint3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const OdGePoint3d& o) const { return !(*this == o); }
    bool isEqualTo(const OdGePoint3d& o, double tolerance = 1e-10) const { return distanceTo(o) <= tolerance; }
    // The point transformed by the matrix (divided by w for a projection).
    OdGePoint3d& transformBy(const OdGeMatrix3d& matrix);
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

inline OdGeVector3d operator*(double t, const OdGeVector3d& v) { return {t * v.x, t * v.y, t * v.z}; }
inline OdGeVector3d operator+(const OdGeVector3d& a, const OdGeVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline OdGeVector3d odgeCross(const OdGeVector3d& a, const OdGeVector3d& b) { return a.crossProduct(b); }
inline OdGeVector3d odgeNormalized(const OdGeVector3d& v) { return v.normal(); }
// A unit vector perpendicular to the normal: the X axis of the plane of
// that normal by the kit's arbitrary-axis rule.
inline OdGeVector3d odgeArbitraryXAxis(const OdGeVector3d& normal)
{
    const OdGeVector3d n = normal.normal();
    constexpr double kLimit = 1.0 / 64.0;
    const OdGeVector3d base = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? OdGeVector3d(0.0, 1.0, 0.0)
                                                                                   : OdGeVector3d(0.0, 0.0, 1.0);
    return base.crossProduct(n).normal();
}

inline bool odgeIsFinite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
inline bool odgeIsFinite(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Scale factors along x, y and z.
struct OdGeScale3d
{
    double sx = 1.0, sy = 1.0, sz = 1.0;
    OdGeScale3d() = default;
    explicit OdGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    OdGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
};

// A 4x4 matrix of homogeneous coordinates acting on column vectors: a
// point p becomes M * (p, 1). The product A * B applies B first. A new
// matrix is the identity.
class OdGeMatrix3d
{
public:
    OdGeMatrix3d();
    static const OdGeMatrix3d kIdentity;

    double entry[4][4];
    double operator()(int row, int column) const { return entry[row][column]; }
    double& operator()(int row, int column) { return entry[row][column]; }

    OdGeMatrix3d& setToIdentity();
    bool isIdentity(double tolerance = 0.0) const;
    bool isEqualTo(const OdGeMatrix3d& other, double tolerance = 1e-10) const;
    bool operator==(const OdGeMatrix3d& other) const { return isEqualTo(other, 0.0); }
    bool operator!=(const OdGeMatrix3d& other) const { return !isEqualTo(other, 0.0); }
    // Whether every entry is finite.
    bool isFinite() const;

    // This matrix becomes A * B.
    OdGeMatrix3d& setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b);
    // This matrix becomes left * this (left applies after it).
    OdGeMatrix3d& preMultBy(const OdGeMatrix3d& left);
    // This matrix becomes this * right (right applies before it).
    OdGeMatrix3d& postMultBy(const OdGeMatrix3d& right);
    OdGeMatrix3d operator*(const OdGeMatrix3d& right) const;
    OdGeMatrix3d& operator*=(const OdGeMatrix3d& right) { return postMultBy(right); }

    double det() const;
    // Whether the determinant is within the tolerance of zero (then the
    // matrix has no inverse).
    bool isSingular(double tolerance = 1e-300) const;
    // The inverse; a singular matrix answers the identity and false in *ok.
    OdGeMatrix3d inverse(bool* ok = nullptr) const;
    // Inverts in place; false (the matrix unchanged) when it is singular.
    bool invert();
    OdGeMatrix3d transpose() const;

    OdGeMatrix3d& setToTranslation(const OdGeVector3d& offset);
    // Uniform scaling, or by factors along each axis, about the centre.
    OdGeMatrix3d& setToScaling(double factor, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    OdGeMatrix3d& setToScaling(const OdGeScale3d& factors, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    // Rotation by the angle (radians, counter-clockwise looking down the
    // axis) about the axis through the centre.
    OdGeMatrix3d& setToRotation(double angle, const OdGeVector3d& axis,
                                const OdGePoint3d& center = OdGePoint3d::kOrigin);
    // Mirroring in the plane through the point with that normal.
    OdGeMatrix3d& setToMirroring(const OdGePoint3d& point, const OdGeVector3d& normal);
    // The coordinate system of the origin and axes: a point (x, y, z) of it
    // goes to origin + x * xAxis + y * yAxis + z * zAxis.
    OdGeMatrix3d& setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                                 const OdGeVector3d& zAxis);
    void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis, OdGeVector3d& zAxis) const;
    // From the coordinates of the plane of that normal through the origin
    // (its axes by the arbitrary-axis rule) to world coordinates, and back.
    OdGeMatrix3d& setToPlaneToWorld(const OdGeVector3d& normal);
    OdGeMatrix3d& setToWorldToPlane(const OdGeVector3d& normal);

    static OdGeMatrix3d translation(const OdGeVector3d& offset);
    static OdGeMatrix3d scaling(double factor, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d scaling(const OdGeScale3d& factors, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d rotation(double angle, const OdGeVector3d& axis,
                                 const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d mirroring(const OdGePoint3d& point, const OdGeVector3d& normal);
    static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);
    static OdGeMatrix3d worldToPlane(const OdGeVector3d& normal);
    // Maps the first coordinate system onto the second.
    static OdGeMatrix3d alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromX,
                                      const OdGeVector3d& fromY, const OdGeVector3d& fromZ,
                                      const OdGePoint3d& toOrigin, const OdGeVector3d& toX, const OdGeVector3d& toY,
                                      const OdGeVector3d& toZ);

    OdGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    // The largest factor by which the matrix stretches a unit vector of an axis.
    double scale() const;
    // Whether x, y and z are scaled alike and stay perpendicular.
    bool isUniScaledOrtho(double tolerance = 1e-9) const;
    // Whether the matrix turns space inside out (negative determinant of
    // its 3x3 part).
    bool isMirroring() const;
    // Whether the bottom row is (0, 0, 0, 1).
    bool isAffine() const;
};

inline OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p) { return OdGePoint3d(p).transformBy(m); }
inline OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v) { return OdGeVector3d(v).transformBy(m); }

// A plane: a point on it and its unit normal.
class OdGePlane
{
public:
    OdGePlane() = default;
    OdGePlane(const OdGePoint3d& point, const OdGeVector3d& normal) : m_point(point), m_normal(normal.normal()) {}
    // The plane through three points (the normal by the right-hand rule).
    OdGePlane(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
        : m_point(a), m_normal((b - a).crossProduct(c - a).normal())
    {
    }
    // The plane through the origin spanned by the two axes, which stay its
    // coordinate system; the normal is their cross product.
    OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis)
        : m_point(origin), m_normal(uAxis.crossProduct(vAxis).normal()), m_u(uAxis), m_v(vAxis)
    {
    }
    OdGePoint3d pointOnPlane() const { return m_point; }
    OdGeVector3d normal() const { return m_normal; }
    // The origin and the two axes: those the plane was made with, else
    // unit axes by the arbitrary-axis rule of its normal.
    void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& axis1, OdGeVector3d& axis2) const
    {
        origin = m_point;
        if (m_u.isZeroLength(0.0) || m_v.isZeroLength(0.0)) {
            axis1 = odgeArbitraryXAxis(m_normal);
            axis2 = m_normal.crossProduct(axis1);
        } else {
            axis1 = m_u;
            axis2 = m_v;
        }
    }
    // Signed distance along the normal.
    double signedDistanceTo(const OdGePoint3d& p) const { return (p - m_point).dotProduct(m_normal); }
    OdGePoint3d closestPointTo(const OdGePoint3d& p) const { return p - m_normal * signedDistanceTo(p); }
    // The point where the line through p along the direction meets the
    // plane; false when it runs parallel.
    bool intersectWith(const OdGePoint3d& p, const OdGeVector3d& direction, OdGePoint3d& result) const;

    static const OdGePlane kXYPlane;

private:
    OdGePoint3d m_point;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_u, m_v;
};
