/*
 * Builds a cubic spline from the parameters of a helix and carries both through DXF. Construction,
 * setHelix and a DXF read with usable parameters all end in makeCurve, which samples pointAt and
 * replaces the spline data of the base class. The curve is derived, so a changed parameter does
 * not show in it until makeCurve runs. The axes and base radius are computed afresh by helixFrame
 * for each use and never stored.
 */
#include "OdDbHelix.h"
#include "OdDbDxfFiler.h"
#include <cmath>

ODKIT_DEFINE_MEMBERS(OdDbHelix, OdDbSpline, nullptr)

namespace {
const double kHelixTwoPi = 6.283185307179586;
// Cubic pieces to one turn.
const int kHelixPiecesPerTurn = 16;
const double kHelixMaxTurns = 10000.0;

bool finitePoint(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finiteVector(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The frame of the helix: the axis point level with the start, the axis
// (unit), the direction to the start and the one a quarter turn on.
struct HelixFrame
{
    OdGePoint3d foot;
    OdGeVector3d x, y, z;
    double baseRadius = 0.0;
};

// Drops the start point onto the axis to find the foot, so the axis point may lie anywhere along
// the axis: axis point (0,0,0), axis Z and start (1,0,5) give foot (0,0,5) and base radius 1. The
// axis must not be null, as it is normalised here.
HelixFrame helixFrame(const OdGePoint3d& axisPoint, const OdGeVector3d& axisVector, const OdGePoint3d& startPoint,
                      bool rightHanded)
{
    HelixFrame f;
    f.z = axisVector.normal();
    f.foot = axisPoint + f.z * (startPoint - axisPoint).dotProduct(f.z);
    const OdGeVector3d out = startPoint - f.foot;
    f.baseRadius = out.length();
    f.x = f.baseRadius > 0.0 ? out / f.baseRadius : OdGeVector3d(1.0, 0.0, 0.0);
    // A left-handed helix differs only in this reversed direction, so the sine and cosine terms
    // below need no case for the sense.
    f.y = f.z.crossProduct(f.x) * (rightHanded ? 1.0 : -1.0);
    return f;
}
} // namespace

OdDbHelix::OdDbHelix() { makeCurve(); }

bool OdDbHelix::valid(const OdGePoint3d& axisPoint, const OdGeVector3d& axisVector, const OdGePoint3d& startPoint,
                      double topRadius, double turns, double turnHeight)
{
    if (!finitePoint(axisPoint) || !finiteVector(axisVector) || !finitePoint(startPoint) || !std::isfinite(topRadius)
        || !std::isfinite(turns) || !std::isfinite(turnHeight))
        return false;
    // The turn height has no range check: 0 gives a flat spiral, and the curve uses its absolute
    // value. The limit on turns also bounds the spline, to 160000 pieces.
    if (axisVector.isZeroLength(1e-12) || !(topRadius >= 0.0) || !(turns > 0.0) || turns > kHelixMaxTurns)
        return false;
    return helixFrame(axisPoint, axisVector, startPoint, true).baseRadius > 1e-12;
}

OdResult OdDbHelix::setHelix(const OdGePoint3d& axisPoint, const OdGeVector3d& axisVector,
                             const OdGePoint3d& startPoint, double topRadius, double turns, double turnHeight,
                             bool rightHanded)
{
    // Checked before anything is touched, so a refused call leaves the parameters, the curve and
    // the graphics as they were.
    if (!valid(axisPoint, axisVector, startPoint, topRadius, turns, turnHeight))
        return eInvalidInput;
    assertWriteEnabled();
    graphicsChanged();
    m_axisPoint = axisPoint;
    m_axisVector = axisVector;
    m_startPoint = startPoint;
    m_topRadius = topRadius;
    m_turns = turns;
    m_turnHeight = turnHeight;
    m_rightHanded = rightHanded;
    makeCurve();
    return eOk;
}

double OdDbHelix::baseRadius() const
{
    return helixFrame(m_axisPoint, m_axisVector, m_startPoint, m_rightHanded).baseRadius;
}

OdGePoint3d OdDbHelix::pointAt(double angle) const
{
    const HelixFrame f = helixFrame(m_axisPoint, m_axisVector, m_startPoint, m_rightHanded);
    const double total = kHelixTwoPi * m_turns;
    // With base radius 1, top radius 3 and 2 turns, one full turn gives radius 1 + 2 * 1/2 = 2.
    // The angle is not clamped: beyond the last turn the radius and the rise go on linearly.
    const double radius = f.baseRadius + (m_topRadius - f.baseRadius) * angle / total;
    return f.foot + (f.x * std::cos(angle) + f.y * std::sin(angle)) * radius
           + f.z * (std::fabs(m_turnHeight) * angle / kHelixTwoPi);
}

void OdDbHelix::makeCurve()
{
    const HelixFrame f = helixFrame(m_axisPoint, m_axisVector, m_startPoint, m_rightHanded);
    const double total = kHelixTwoPi * m_turns;
    // Rounds up: 2.5 turns make 40 pieces, 0.01 turns make one. The small subtraction keeps a
    // product that rounding left just above a whole number from adding a piece.
    const int pieces = std::max(1, int(std::ceil(m_turns * kHelixPiecesPerTurn - 1e-9)));
    const double step = total / pieces;
    // Each piece a cubic: its ends on the helix, its handles along the
    // helix's tangents there, of the length that fits a circular arc best.
    // The rise and the widening take the same length, so that they keep
    // pace with the turning along the piece.
    const double handleLength = 4.0 / 3.0 * std::tan(step / 4.0);
    const double widening = (m_topRadius - f.baseRadius) / total;
    const double rising = std::fabs(m_turnHeight) / kHelixTwoPi;
    // The derivative of pointAt by the angle, scaled to the handle length. Neighbouring pieces use
    // the same vector at their shared end, so they join without a kink.
    auto handle = [&](double angle) {
        const OdGeVector3d out = f.x * std::cos(angle) + f.y * std::sin(angle);
        const OdGeVector3d along = f.y * std::cos(angle) - f.x * std::sin(angle);
        const double radius = f.baseRadius + widening * angle;
        return (out * widening + f.z * rising + along * radius) * handleLength;
    };
    OdArray<OdGePoint3d> points;
    OdArray<double> knots{0.0, 0.0, 0.0, 0.0};
    points.push_back(pointAt(0.0));
    for (int k = 0; k < pieces; ++k) {
        const double a0 = step * k, a1 = step * (k + 1);
        const OdGePoint3d end = pointAt(a1);
        points.push_back(points.back() + handle(a0));
        points.push_back(end - handle(a1));
        points.push_back(end);
        const double knot = double(k + 1);
        // Inner knots come three times and the end knots four, which clamps the curve to its end
        // points. Two pieces give 0000 111 2222: 11 knots for 7 points, as degree 3 requires
        // (points + 4).
        for (int i = 0; i < (k + 1 < pieces ? 3 : 4); ++i)
            knots.push_back(knot);
    }
    setNurbsData(3, points, knots);
}

const char* const* OdDbHelix::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbSpline", "AcDbHelix", nullptr};
    return markers;
}

bool OdDbHelix::dxfInSubclassGroup(OdDbDxfInFiler* filer)
{
    // Spline data in DXF use codes such as 10 and 40 too, for control points and knots, so groups
    // outside the helix's own subclass must not be taken here.
    if (!filer->inSubclass("AcDbHelix"))
        return false;
    switch (filer->code()) {
    case 90: m_majorVersion = filer->rdInt32(); break;
    case 91: m_maintenanceVersion = filer->rdInt32(); break;
    case 10: m_axisPoint = filer->rdPoint3d(); break;
    case 11: m_startPoint = filer->rdPoint3d(); break;
    case 12: m_axisVector = filer->rdVector3d(); break;
    case 40: m_topRadius = filer->rdDouble(); break;
    case 41: m_turns = filer->rdDouble(); break;
    case 42: m_turnHeight = filer->rdDouble(); break;
    case 290: m_rightHanded = filer->rdBool(); break;
    case 280: m_constrain = filer->rdInt16(); break;
    default: filer->keep(); break;
    }
    return true;
}

void OdDbHelix::dxfInFields(OdDbDxfInFiler* filer)
{
    // Set before the base class reads, so that a parameter whose group the file lacks has its
    // default and not the object's earlier value.
    m_axisPoint = OdGePoint3d();
    m_axisVector = OdGeVector3d(0.0, 0.0, 1.0);
    m_startPoint = OdGePoint3d(1.0, 0.0, 0.0);
    m_topRadius = m_turns = m_turnHeight = 1.0;
    m_rightHanded = true;
    m_constrain = 1;
    m_majorVersion = 29;
    m_maintenanceVersion = 63;
    OdDbSplineImpl::dxfInFields(filer);
    // The parameters make the curve; a helix whose parameters make none
    // keeps the spline data it came with.
    if (valid(m_axisPoint, m_axisVector, m_startPoint, m_topRadius, m_turns, m_turnHeight))
        makeCurve();
}

void OdDbHelix::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbSplineImpl::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbHelix");
    filer->wrInt32(90, m_majorVersion);
    filer->wrInt32(91, m_maintenanceVersion);
    filer->wrPoint3d(10, m_axisPoint);
    filer->wrPoint3d(11, m_startPoint);
    filer->wrVector3d(12, m_axisVector);
    filer->wrDouble(40, m_topRadius);
    filer->wrDouble(41, m_turns);
    filer->wrDouble(42, m_turnHeight);
    filer->wrBool(290, m_rightHanded);
    filer->wrInt16(280, m_constrain);
}
