/*
 * Fills, combines, tests and inverts the 4x4 matrices that move points and vectors, held as
 * entry[row][column] for column vectors, with translation in the last column. Builders start from
 * the identity and write the upper rows, so the bottom row stays 0 0 0 1 and the matrices they
 * make can be chained. In a product the right-hand factor acts first. Inversion works on a side
 * copy and reports failure instead of leaving a half-reduced matrix. The static makers and frame
 * conversions are thin layers over the in-place setters.
 */
#include "OdGe.h"
#include <algorithm>
#include <cstring>

const OdGePoint3d OdGePoint3d::kOrigin(0.0, 0.0, 0.0);
const OdGeVector3d OdGeVector3d::kXAxis(1.0, 0.0, 0.0);
const OdGeVector3d OdGeVector3d::kYAxis(0.0, 1.0, 0.0);
const OdGeVector3d OdGeVector3d::kZAxis(0.0, 0.0, 1.0);
// The identity of vector addition, hence all zeros, unlike the matrix constant below.
const OdGeVector3d OdGeVector3d::kIdentity(0.0, 0.0, 0.0);
// Filled at run time by the default constructor, so static initialisers in other source files
// can't count on it being ready.
const OdGeMatrix3d OdGeMatrix3d::kIdentity;
const OdGePlane OdGePlane::kXYPlane;

// Applies only the upper 3x3 part: a direction has no position, so translation and the bottom row
// don't count.
OdGeVector3d& OdGeVector3d::transformBy(const OdGeMatrix3d& m)
{
    // All three results are computed before x, y and z are overwritten, since every row reads the
    // old values.
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z;
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z;
    const double nz = m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

OdGePoint3d& OdGePoint3d::transformBy(const OdGeMatrix3d& m)
{
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z + m.entry[0][3];
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z + m.entry[1][3];
    const double nz = m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z + m.entry[2][3];
    const double w = m.entry[3][0] * x + m.entry[3][1] * y + m.entry[3][2] * z + m.entry[3][3];
    // Projective matrices need the division by w. A w of 0 has no finite image, so the undivided
    // coordinates are kept rather than producing infinities.
    if (w != 1.0 && w != 0.0) {
        x = nx / w;
        y = ny / w;
        z = nz / w;
    } else {
        x = nx;
        y = ny;
        z = nz;
    }
    return *this;
}

OdGeMatrix3d::OdGeMatrix3d() { setToIdentity(); }

OdGeMatrix3d& OdGeMatrix3d::setToIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

bool OdGeMatrix3d::isIdentity(double tolerance) const { return isEqualTo(kIdentity, tolerance); }

bool OdGeMatrix3d::isEqualTo(const OdGeMatrix3d& other, double tolerance) const
{
    // The test is written as "not within tolerance" so that a NaN entry makes the matrices
    // unequal; a plain "greater than" would let NaN pass as a match.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(entry[r][c] - other.entry[r][c]) <= tolerance))
                return false;
    return true;
}

bool OdGeMatrix3d::isFinite() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(entry[r][c]))
                return false;
    return true;
}

OdGeMatrix3d& OdGeMatrix3d::setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b)
{
    // The product is gathered in a local array because a or b may be this very matrix, as in
    // preMultBy and postMultBy; writing straight into entry would corrupt factors still to be
    // read.
    double result[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r][c] = a.entry[r][0] * b.entry[0][c] + a.entry[r][1] * b.entry[1][c] +
                           a.entry[r][2] * b.entry[2][c] + a.entry[r][3] * b.entry[3][c];
    std::memcpy(entry, result, sizeof(entry));
    return *this;
}

// The new transformation acts after the present one here, and before it in postMultBy.
OdGeMatrix3d& OdGeMatrix3d::preMultBy(const OdGeMatrix3d& left) { return setToProduct(left, *this); }
OdGeMatrix3d& OdGeMatrix3d::postMultBy(const OdGeMatrix3d& right) { return setToProduct(*this, right); }

OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& right) const
{
    OdGeMatrix3d result;
    return result.setToProduct(*this, right);
}

namespace {
// The determinant of the 3x3 minor without row r and column c.
double minor3(const double m[4][4], int r, int c)
{
    // Lists the three indices that remain, so removing row 1 gives rows 0, 2 and 3. The caller
    // supplies the cofactor sign.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r)
            rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c)
            cols[k++] = i;
    auto e = [&](int i, int j) { return m[rows[i]][cols[j]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}
} // namespace

// Expands along the first row with signs + - + -. With a bottom row of 0 0 0 1 this equals the
// determinant of the upper 3x3 part.
double OdGeMatrix3d::det() const
{
    double d = 0.0;
    for (int c = 0; c < 4; ++c)
        d += ((c % 2) ? -1.0 : 1.0) * entry[0][c] * minor3(entry, 0, c);
    return d;
}

// The tolerance is absolute, so it depends on scale: a uniform scaling by 0.001 has a determinant
// of 1e-9. invert() doesn't use this test but judges pivots against the largest entry.
bool OdGeMatrix3d::isSingular(double tolerance) const
{
    const double d = det();
    return !std::isfinite(d) || std::fabs(d) <= tolerance;
}

// Leaves this matrix untouched. On failure the result is the identity, so a caller that must tell
// this from a real inverse has to pass ok.
OdGeMatrix3d OdGeMatrix3d::inverse(bool* ok) const
{
    OdGeMatrix3d result = *this;
    const bool inverted = result.invert();
    if (ok)
        *ok = inverted;
    return inverted ? result : OdGeMatrix3d();
}

// Returns false for non-finite or singular input and then leaves entry as it was, because the
// reduction runs in a and is copied back only at the end.
bool OdGeMatrix3d::invert()
{
    if (!isFinite())
        return false;
    // Gauss-Jordan elimination with partial pivoting.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half starts as the matrix, the right half as the identity; the row steps
            // that turn the left into the identity turn the right into the inverse.
            a[r][c] = entry[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    double largest = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            largest = std::max(largest, std::fabs(entry[r][c]));
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // The limit is relative to the largest entry, translation included: with a translation of
        // 1e6 it is 1e-9, so a column whose best pivot is 1e-10 counts as singular.
        if (std::fabs(a[pivot][col]) <= largest * 1e-15)
            return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Copied first, since the loop turns a[col][col] itself into 1 and later columns would
        // then be divided by the wrong value.
        const double p = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            // Also a copy, because the loop clears a[r][col] on the way. Rows above the pivot are
            // reduced too, so no back substitution follows.
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            entry[r][c] = a[r][c + 4];
    return true;
}

OdGeMatrix3d OdGeMatrix3d::transpose() const
{
    OdGeMatrix3d t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.entry[r][c] = entry[c][r];
    return t;
}

OdGeMatrix3d& OdGeMatrix3d::setToTranslation(const OdGeVector3d& offset)
{
    setToIdentity();
    entry[0][3] = offset.x;
    entry[1][3] = offset.y;
    entry[2][3] = offset.z;
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(double factor, const OdGePoint3d& center)
{
    return setToScaling(OdGeScale3d(factor), center);
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(const OdGeScale3d& f, const OdGePoint3d& center)
{
    setToIdentity();
    entry[0][0] = f.sx;
    entry[1][1] = f.sy;
    entry[2][2] = f.sz;
    // Keeps the centre fixed: with centre 10 and factor 3 the offset is -20, and 10 * 3 - 20 gives
    // 10 again.
    entry[0][3] = center.x * (1.0 - f.sx);
    entry[1][3] = center.y * (1.0 - f.sy);
    entry[2][3] = center.z * (1.0 - f.sz);
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToRotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    setToIdentity();
    const OdGeVector3d u = axis.normal();
    // Without a usable axis the result stays the identity, whatever the angle.
    if (u.isZeroLength(0.0))
        return *this;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Rodrigues' formula, right-handed: a quarter turn about +z takes +x to +y.
    entry[0][0] = t * u.x * u.x + c;
    entry[0][1] = t * u.x * u.y - s * u.z;
    entry[0][2] = t * u.x * u.z + s * u.y;
    entry[1][0] = t * u.x * u.y + s * u.z;
    entry[1][1] = t * u.y * u.y + c;
    entry[1][2] = t * u.y * u.z - s * u.x;
    entry[2][0] = t * u.x * u.z - s * u.y;
    entry[2][1] = t * u.y * u.z + s * u.x;
    entry[2][2] = t * u.z * u.z + c;
    // Keep the centre fixed: translation = centre - R * centre.
    const OdGeVector3d rc = OdGeVector3d(center.x, center.y, center.z).transformBy(*this);
    // For a quarter turn about z with centre (1, 0, 0), rc is (0, 1, 0) and the translation (1,
    // -1, 0), which brings the centre back to itself.
    entry[0][3] = center.x - rc.x;
    entry[1][3] = center.y - rc.y;
    entry[2][3] = center.z - rc.z;
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGePoint3d& point, const OdGeVector3d& normal)
{
    setToIdentity();
    const OdGeVector3d n = normal.normal();
    if (n.isZeroLength(0.0))
        return *this;
    const double nv[3] = {n.x, n.y, n.z};
    // The reflection I - 2 n n^T, which needs n to be of unit length.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * nv[r] * nv[c];
    // The signed distance of the plane from the origin along n. For the plane x = 5 the x row
    // becomes -x + 10, so 2 goes to 8.
    const double d = OdGeVector3d(point.x, point.y, point.z).dotProduct(n);
    for (int r = 0; r < 3; ++r)
        entry[r][3] = 2.0 * d * nv[r];
    return *this;
}

// Puts the axes in the columns as given, neither normalised nor checked for being perpendicular,
// so the matrix takes local coordinates to the outer system. getCoordSystem reads the same columns
// back.
OdGeMatrix3d& OdGeMatrix3d::setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                           const OdGeVector3d& yAxis, const OdGeVector3d& zAxis)
{
    setToIdentity();
    const OdGeVector3d axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c) {
        entry[0][c] = axes[c].x;
        entry[1][c] = axes[c].y;
        entry[2][c] = axes[c].z;
    }
    entry[0][3] = origin.x;
    entry[1][3] = origin.y;
    entry[2][3] = origin.z;
    return *this;
}

void OdGeMatrix3d::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                                  OdGeVector3d& zAxis) const
{
    origin = OdGePoint3d(entry[0][3], entry[1][3], entry[2][3]);
    xAxis = OdGeVector3d(entry[0][0], entry[1][0], entry[2][0]);
    yAxis = OdGeVector3d(entry[0][1], entry[1][1], entry[2][1]);
    zAxis = OdGeVector3d(entry[0][2], entry[1][2], entry[2][2]);
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGeVector3d& normal)
{
    // A zero normal falls back to the z axis, so the plane always gets a frame.
    const OdGeVector3d z = normal.isZeroLength(0.0) ? OdGeVector3d::kZAxis : normal.normal();
    const OdGeVector3d x = odgeArbitraryXAxis(z);
    // The order z cross x makes the frame right-handed.
    const OdGeVector3d y = z.crossProduct(x).normal();
    return setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
}

// Transposing also relies on the frame's origin being zero; a translation would end up in the
// bottom row.
OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGeVector3d& normal)
{
    // The plane's axes are orthonormal: the inverse is the transpose.
    setToPlaneToWorld(normal);
    *this = transpose();
    return *this;
}

// The setter returns a reference to the temporary, which is copied into the return value before
// the temporary dies. The makers below work alike.
OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& offset) { return OdGeMatrix3d().setToTranslation(offset); }
OdGeMatrix3d OdGeMatrix3d::scaling(double factor, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToScaling(factor, center);
}
OdGeMatrix3d OdGeMatrix3d::scaling(const OdGeScale3d& factors, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToScaling(factors, center);
}
OdGeMatrix3d OdGeMatrix3d::rotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToRotation(angle, axis, center);
}
OdGeMatrix3d OdGeMatrix3d::mirroring(const OdGePoint3d& point, const OdGeVector3d& normal)
{
    return OdGeMatrix3d().setToMirroring(point, normal);
}
OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal) { return OdGeMatrix3d().setToPlaneToWorld(normal); }
OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGeVector3d& normal) { return OdGeMatrix3d().setToWorldToPlane(normal); }

OdGeMatrix3d OdGeMatrix3d::alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromX,
                                         const OdGeVector3d& fromY, const OdGeVector3d& fromZ,
                                         const OdGePoint3d& toOrigin, const OdGeVector3d& toX,
                                         const OdGeVector3d& toY, const OdGeVector3d& toZ)
{
    OdGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromX, fromY, fromZ);
    to.setCoordSystem(toOrigin, toX, toY, toZ);
    // Goes from the first system to local coordinates, then out to the second. If the first can't
    // be inverted, inverse() gives the identity and the result is the second system alone.
    return to * from.inverse();
}

// The longest column, thus the greatest stretch along an axis: factors 2, 3 and 1 give 3.
double OdGeMatrix3d::scale() const
{
    double s = 0.0;
    for (int c = 0; c < 3; ++c)
        s = std::max(s, std::sqrt(entry[0][c] * entry[0][c] + entry[1][c] * entry[1][c] + entry[2][c] * entry[2][c]));
    return s;
}

bool OdGeMatrix3d::isUniScaledOrtho(double tolerance) const
{
    OdGePoint3d o;
    OdGeVector3d x, y, z;
    getCoordSystem(o, x, y, z);
    const double lx = x.length(), ly = y.length(), lz = z.length();
    if (!(lx > 0.0))
        return false;
    // Lengths are compared relative to lx and dot products to lx squared, so the verdict doesn't
    // depend on the size of the scale. Translation and handedness play no part; a mirrored matrix
    // can pass.
    const double tol = tolerance * lx;
    return std::fabs(lx - ly) <= tol && std::fabs(lx - lz) <= tol && std::fabs(x.dotProduct(y)) <= tol * lx &&
           std::fabs(y.dotProduct(z)) <= tol * lx && std::fabs(x.dotProduct(z)) <= tol * lx;
}

bool OdGeMatrix3d::isMirroring() const
{
    OdGePoint3d o;
    OdGeVector3d x, y, z;
    getCoordSystem(o, x, y, z);
    // A negative triple product means a left-handed frame. Flattened axes give 0 and don't count
    // as mirrored.
    return x.crossProduct(y).dotProduct(z) < 0.0;
}

bool OdGeMatrix3d::isAffine() const
{
    // Exact comparison works for the builders here, which leave the bottom row as setToIdentity
    // wrote it, and for finite products of such matrices.
    return entry[3][0] == 0.0 && entry[3][1] == 0.0 && entry[3][2] == 0.0 && entry[3][3] == 1.0;
}

bool OdGePlane::intersectWith(const OdGePoint3d& p, const OdGeVector3d& direction, OdGePoint3d& result) const
{
    // The length of the normal cancels out in t. A direction along the plane, or one of no length,
    // gives 0 and is refused, even if p lies in the plane.
    const double denominator = direction.dotProduct(m_normal);
    if (std::fabs(denominator) <= 1e-300 * direction.length() || !std::isfinite(denominator))
        return false;
    // A negative t is accepted, so the hit may lie behind p: the direction stands for a whole
    // line, not a ray.
    const double t = (m_point - p).dotProduct(m_normal) / denominator;
    result = p + direction * t;
    return true;
}
