// How entities draw: their attributes and the world draw of each kind.
#include "OdDbEntities.h"
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586476925;

bool finite(const OdGePoint3d& p) { return odgeIsFinite(p); }

// The unit normal, or the Z axis for a zero or broken one.
OdGeVector3d usableNormal(const OdGeVector3d& normal)
{
    const OdGeVector3d n = normal.normal();
    return odgeIsFinite(n) && !n.isZeroLength(0.0) ? n : OdGeVector3d::kZAxis;
}
} // namespace

OdDbStub* OdDbEntity::id() const
{
    return objectId();
}

OdUInt32 OdDbEntity::subSetAttributes(OdGiDrawableTraits* traits) const
{
    if (auto* t = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
        t->setTrueColor(color());
        t->setLayer(layerId());
        t->setLineType(linetypeId());
        t->setLineTypeScale(linetypeScale());
        t->setLineWeight(lineWeight());
        t->setTransparency(transparency());
    }
    return isVisible() ? kDrawableIsAnEntity : (kDrawableIsAnEntity | kDrawableIsInvisible);
}

bool OdDbLine::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!finite(m_start) || !finite(m_end))
        return true;
    const OdGePoint3d points[2] = {m_start, m_end};
    worldDraw->geometry().polyline(2, points);
    return true;
}

bool OdDbCircle::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!finite(m_center) || !std::isfinite(m_radius))
        return true;
    worldDraw->geometry().circle(m_center, std::fabs(m_radius), usableNormal(m_normal));
    return true;
}

bool OdDbArc::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const double start = startAngle(), end = endAngle();
    if (!finite(m_center) || !std::isfinite(m_radius) || !std::isfinite(start) || !std::isfinite(end))
        return true;
    const OdGeVector3d normal = usableNormal(m_normal);
    // From the start angle counter-clockwise to the end angle; equal
    // angles make the whole circle.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 0.0)
        sweep += kTwoPi;
    const OdGeVector3d startVector = OdGeMatrix3d::rotation(start, normal) * odgeArbitraryXAxis(normal);
    worldDraw->geometry().circularArc(m_center, std::fabs(m_radius), normal, startVector, sweep);
    return true;
}

bool OdDbPolyline::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const unsigned n = numVerts();
    if (n == 0)
        return true;
    if (!std::isfinite(m_elevation))
        return true;
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    // The vertices are points of the polyline's plane at its elevation.
    OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(usableNormal(m_normal));
    toWorld.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, m_elevation)));
    geometry.pushModelTransform(toWorld);
    const auto at = [this](unsigned i) {
        const OdGePoint2d& p = m_vertices[i].point;
        return OdGePoint3d(p.x, p.y, 0.0);
    };
    const unsigned segments = isClosed() ? n : n - 1;
    std::vector<OdGePoint3d> run;
    const auto flush = [&run, &geometry]() {
        if (run.size() >= 2)
            geometry.polyline(OdInt32(run.size()), run.data());
        run.clear();
    };
    if (n == 1) {
        const OdGePoint3d p = at(0);
        if (finite(p)) {
            const OdGePoint3d points[2] = {p, p};
            geometry.polyline(2, points);
        }
    }
    for (unsigned i = 0; i < segments && !worldDraw->regenAbort(); ++i) {
        const OdGePoint3d a = at(i), b = at((i + 1) % n);
        const double bulge = m_vertices[i].bulge;
        if (!finite(a) || !finite(b) || !std::isfinite(bulge)) {
            flush();
            continue;
        }
        const double chord = a.distanceTo(b);
        if (bulge == 0.0 || !(chord > 0.0)) {
            if (run.empty())
                run.push_back(a);
            run.push_back(b);
            continue;
        }
        flush();
        // The included angle is 4 atan(bulge), counter-clockwise for a
        // positive bulge; the centre lies off the chord's middle.
        const double theta = 4.0 * std::atan(bulge);
        const double radius = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
        const OdGePoint3d middle((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
        const OdGeVector3d left(-(b.y - a.y) / chord, (b.x - a.x) / chord, 0.0);
        // Signed distance from the middle to the centre along `left`.
        const double offset = radius * std::cos(theta / 2.0) * (bulge > 0.0 ? 1.0 : -1.0);
        const OdGePoint3d center = middle + left * offset;
        geometry.circularArc(center, radius, OdGeVector3d::kZAxis, a - center, theta);
    }
    flush();
    geometry.popModelTransform();
    return true;
}
