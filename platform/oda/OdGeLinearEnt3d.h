#pragma once
// Straight lines of the kit: the unbounded line through two points and the
// parallel and intersection queries shared by lines and line segments.
// Tolerances: the point tolerance for distances between points, the
// vector tolerance for the sine of the angle between two directions.
#include "OdGe.h"
#include "OdGeEntity3d.h"
#include "OdGeTol.h"
#include "OdGiExtents.h"
#include <cmath>

class OdGeLine3d : public OdGeEntity3d
{
public:
    OdGeLine3d() : OdGeEntity3d(OdGe::kLine3d), m_direction(1.0, 0.0, 0.0) {}
    OdGeLine3d(const OdGePoint3d& first, const OdGePoint3d& second)
        : OdGeEntity3d(OdGe::kLine3d), m_point(first), m_direction(second - first)
    {
    }
    OdGePoint3d pointOnLine() const { return m_point; }
    OdGeVector3d direction() const { return m_direction; }

private:
    OdGePoint3d m_point;
    OdGeVector3d m_direction;
};

namespace OdGeLinear {

// A straight piece: origin, direction (the whole direction for a segment,
// so parameters 0 and 1 are its ends) and whether it is bounded.
struct Piece
{
    OdGePoint3d origin;
    OdGeVector3d direction;
    bool bounded;
};

inline Piece pieceOf(const OdGeLine3d& line) { return {line.pointOnLine(), line.direction(), false}; }
inline Piece pieceOf(const OdGeLineSeg3d& segment)
{
    return {segment.startPoint(), segment.endPoint() - segment.startPoint(), true};
}

// Whether the directions are parallel (or one of them has no length).
inline bool isParallel(const Piece& a, const Piece& b, const OdGeTol& tol)
{
    const double la = a.direction.length();
    const double lb = b.direction.length();
    if (la <= tol.equalPoint() || lb <= tol.equalPoint())
        return true;
    return a.direction.crossProduct(b.direction).length() <= tol.equalVector() * la * lb;
}

// The one point the pieces have in common: false for parallel pieces,
// skew lines, and a crossing outside a bounded piece.
inline bool intersect(const Piece& a, const Piece& b, OdGePoint3d& point, const OdGeTol& tol)
{
    if (isParallel(a, b, tol))
        return false;
    const OdGeVector3d w = a.origin - b.origin;
    const double aa = a.direction.dotProduct(a.direction);
    const double ab = a.direction.dotProduct(b.direction);
    const double bb = b.direction.dotProduct(b.direction);
    const double aw = a.direction.dotProduct(w);
    const double bw = b.direction.dotProduct(w);
    const double denominator = aa * bb - ab * ab;
    if (!(denominator > 0.0))
        return false;
    const double t = (ab * bw - bb * aw) / denominator;
    const double s = (aa * bw - ab * aw) / denominator;
    const OdGePoint3d onA = a.origin + t * a.direction;
    const OdGePoint3d onB = b.origin + s * b.direction;
    if (!(onA.distanceTo(onB) <= tol.equalPoint()))
        return false;
    const auto inside = [&tol](const Piece& piece, double parameter) {
        if (!piece.bounded)
            return true;
        const double length = piece.direction.length();
        return parameter * length >= -tol.equalPoint() && (parameter - 1.0) * length <= tol.equalPoint();
    };
    if (!inside(a, t) || !inside(b, s))
        return false;
    point = onA;
    return true;
}

} // namespace OdGeLinear

// The kit's queries over both kinds of straight line.
template <class A, class B>
bool odgeIsParallelTo(const A& a, const B& b, const OdGeTol& tol = OdGeContext::gTol)
{
    return OdGeLinear::isParallel(OdGeLinear::pieceOf(a), OdGeLinear::pieceOf(b), tol);
}
template <class A, class B>
bool odgeIntersectWith(const A& a, const B& b, OdGePoint3d& point, const OdGeTol& tol = OdGeContext::gTol)
{
    return OdGeLinear::intersect(OdGeLinear::pieceOf(a), OdGeLinear::pieceOf(b), point, tol);
}
