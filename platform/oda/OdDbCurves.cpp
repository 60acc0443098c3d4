// Curves: start and end points and areas of lines, circles, arcs,
// ellipses, polylines and splines; transforms of the simple kinds; the
// properties an entity takes from the drawing or from another entity, and
// the box of what an entity draws.
#include "KrDbExtension.h"
#include "KrKitExtensions.h"
#include "OdDbDrawSupport.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdGiRecorder.h"
#include "OdGiTextMeasure.h"
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
constexpr double kCurvePi = 3.14159265358979323846;
constexpr double kCurveTwoPi = 2.0 * kCurvePi;

// A vector too short to have a direction, or one with a non-finite part, becomes +Z, so callers
// can build axes from the result without testing for a zero normal.
OdGeVector3d curveNormal(const OdGeVector3d& n)
{
    return n.length() > 1e-12 && odgeIsFinite(n) ? n.normal() : OdGeVector3d(0.0, 0.0, 1.0);
}

// The area between a bulged segment from a to b and its chord, signed as
// the bulge (positive: counter-clockwise arc).
double bulgeSegmentArea(const OdGePoint2d& a, const OdGePoint2d& b, double bulge)
{
    if (bulge == 0.0 || !std::isfinite(bulge))
        return 0.0;
    // The bulge is the tangent of a quarter of the arc's angle. For a chord of 2 and a bulge of 1,
    // theta is π, r is 1 and the area is π/2, half a disc. Beyond a bulge of 1 the sine turns
    // negative, so the area grows past the half disc.
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (chord == 0.0)
        return 0.0;
    const double theta = 4.0 * std::atan(std::fabs(bulge));
    const double r = chord / (2.0 * std::sin(theta / 2.0));
    const double area = 0.5 * r * r * (theta - std::sin(theta));
    return bulge > 0.0 ? area : -area;
}

// The area of the closed outline of the points with their bulges (one per
// point, or none); the last point is joined to the first.
double bulgedArea(const std::vector<OdGePoint2d>& points, const std::vector<double>& bulges)
{
    const size_t n = points.size();
    // The shoelace sum and the bulge areas both stay signed until the end, so an arc bowing
    // outwards adds area and one bowing inwards takes it away, whichever way the outline runs. Two
    // points (0,0) and (2,0) with bulges of 1 give a shoelace sum of 0 and two half discs,
    // together π.
    double twice = 0.0, segments = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const OdGePoint2d& a = points[i];
        const OdGePoint2d& b = points[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
        if (i < bulges.size() && (i + 1 < n || n > 2 || bulges.size() == n))
            segments += bulgeSegmentArea(a, b, bulges[i]);
    }
    return std::fabs(0.5 * twice + segments);
}

// The area of a planar outline of 3D points (Newell's rule).
double outlineArea(const std::vector<OdGePoint3d>& points)
{
    // The summed vector points along the outline's normal and is twice the area long, so the plane
    // may be tilted in any way. A unit square in the XY plane sums to a length of 2, which gives
    // an area of 1.
    OdGeVector3d sum;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const OdGePoint3d& a = points[i];
        const OdGePoint3d& b = points[(i + 1) % n];
        sum += OdGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return 0.5 * sum.length();
}

// Grows the box by the ellipse centre + cos t * u + sin t * v for t from 0
// to the sweep (a full turn when at least 2π), exactly: its ends and the
// extremes along each axis.
void addArcToBox(OdGeExtents3d& box, const OdGePoint3d& c, const OdGeVector3d& u, const OdGeVector3d& v, double sweep)
{
    const auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
    // Written as a negation so that a NaN sweep also counts as a full turn.
    const bool full = !(sweep < kCurveTwoPi);
    box.addPoint(at(0.0));
    if (!full)
        box.addPoint(at(sweep));
    const double us[3] = {u.x, u.y, u.z}, vs[3] = {v.x, v.y, v.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (us[axis] == 0.0 && vs[axis] == 0.0)
            continue;
        // Along one axis the coordinate is us cos t + vs sin t, with its maximum at atan2(vs, us)
        // and its minimum half a turn later. For unit X and Y axes and a sweep of π, the y maximum
        // at π/2 is taken and the minimum at 3π/2 is passed over, so y runs from 0 to 1.
        double t = std::atan2(vs[axis], us[axis]);
        for (int k = 0; k < 2; ++k, t += kCurvePi) {
            // The angle is brought into the range from 0 to 2π because atan2 can be negative,
            // while the sweep is measured upwards from 0.
            double w = std::fmod(t, kCurveTwoPi);
            if (w < 0.0)
                w += kCurveTwoPi;
            if (full || w <= sweep)
                box.addPoint(at(w));
        }
    }
}

// The box of the recorded primitives, each under the transforms in force.
void boxOfPrimitives(const std::vector<OdGiRecordedPrimitive>& primitives, OdGeExtents3d& box)
{
    // The bottom entry is the transform in force before any push, and it must stay on the stack
    // because each primitive reads back().
    std::vector<OdGeMatrix3d> stack(1);
    for (const OdGiRecordedPrimitive& p : primitives) {
        const OdGeMatrix3d& m = stack.back();
        switch (p.kind) {
        case OdGiRecordedPrimitive::kPushTransform:
            // The new transform goes on the right, so points pass through the innermost one first.
            // A push without a transform still adds an entry, otherwise its pop would remove the
            // parent's.
            stack.push_back(p.transform ? m * *p.transform : m);
            break;
        case OdGiRecordedPrimitive::kPopTransform:
            // A pop with no matching push is ignored, which keeps the bottom entry.
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case OdGiRecordedPrimitive::kPolyline:
        case OdGiRecordedPrimitive::kPolygon:
        case OdGiRecordedPrimitive::kShell:
            for (const OdGePoint3d& q : p.points)
                if (odgeIsFinite(q))
                    box.addPoint(m * q);
            break;
        case OdGiRecordedPrimitive::kCircle:
        case OdGiRecordedPrimitive::kCircularArc: {
            if (p.points.empty() || !std::isfinite(p.radius))
                break;
            const OdGeVector3d n = curveNormal(p.normal);
            // An arc's sweep is measured from its start vector. A circle may begin anywhere, so
            // the arbitrary axis serves, as it does for an arc whose start vector is zero.
            const OdGeVector3d x = p.kind == OdGiRecordedPrimitive::kCircularArc && p.startVector.length() > 0.0
                                       ? p.startVector.normal()
                                       : odgeArbitraryXAxis(n);
            const OdGeVector3d y = n.crossProduct(x);
            double sweep = p.kind == OdGiRecordedPrimitive::kCircle ? kCurveTwoPi : p.sweep;
            OdGeVector3d u = x * p.radius, v = y * p.radius;
            if (sweep < 0.0) { // clockwise: the same arc run the other way
                v = -v;
                sweep = -sweep;
            }
            // The centre is transformed as a point and the two radii as vectors. Under an uneven
            // scale or a shear they become the half axes of a slanted ellipse, which addArcToBox
            // still bounds exactly because it does not need them perpendicular.
            addArcToBox(box, m * p.points[0], m * u, m * v, sweep);
            break;
        }
        case OdGiRecordedPrimitive::kEllipArc:
            if (p.ellipArc) {
                const OdGeEllipArc3d& e = *p.ellipArc;
                const OdGeVector3d u = e.majorAxis() * e.majorRadius(), v = e.minorAxis() * e.minorRadius();
                // Start at the arc's start: rotate the axes.
                const double s = e.startAng();
                // With the angle s + t expanded, these two vectors describe the same ellipse with
                // t counted from 0 at the arc's start, as addArcToBox expects. For a start at π/2,
                // us is v and vs is -u.
                const OdGeVector3d us = u * std::cos(s) + v * std::sin(s), vs = v * std::cos(s) - u * std::sin(s);
                addArcToBox(box, m * e.center(), m * us, m * vs, e.endAng() - s);
            }
            break;
        case OdGiRecordedPrimitive::kNurbs:
            if (p.nurbs) {
                // The curve is bounded by sampled points, so unlike the arcs its box is
                // approximate and may fall slightly short of the true extremes.
                OdArray<OdGePoint3d> samples;
                if (p.nurbs->getSamplePoints(16, 100000, samples))
                    for (const OdGePoint3d& q : samples)
                        box.addPoint(m * q);
            }
            break;
        case OdGiRecordedPrimitive::kText:
            if (p.text && !p.points.empty()) {
                OdGeExtents3d local;
                double advance = 0.0;
                const OdString& s = p.text->text;
                odgiTextExtents(p.text->style, reinterpret_cast<const char16_t*>(s.c_str()), int(s.getLength()),
                                p.text->raw, local, advance);
                // Text that measures to nothing must stop here, since an empty local box has no
                // usable corners.
                if (!local.isValidExtents())
                    break;
                const OdGeVector3d n = curveNormal(p.normal);
                const OdGeVector3d dir = p.text->direction.length() > 0.0 ? p.text->direction.normal()
                                                                          : odgeArbitraryXAxis(n);
                const OdGeVector3d up = n.crossProduct(dir);
                // All four corners of the measured rectangle are placed, because under a turned
                // direction or transform any of them can be the outermost.
                for (double x : {local.minPoint().x, local.maxPoint().x})
                    for (double y : {local.minPoint().y, local.maxPoint().y})
                        box.addPoint(m * (p.points[0] + dir * x + up * y));
            }
            break;
        default: break;
        }
    }
}
} // namespace

OdGeExtents3d OdDbDraw::drawnExtents(const OdGiDrawable* drawable, OdDbDatabase* database)
{
    // The context is declared before the recorder so that it outlives the recorder, which is given
    // its address.
    OdGiContextForDbDatabase context;
    context.setDatabase(database);
    OdGiRecorder recorder;
    if (database)
        recorder.setContext(&context);
    recorder.draw(drawable);
    // When nothing with a position was drawn the box stays invalid, so callers have to test
    // isValidExtents before reading its corners.
    OdGeExtents3d box;
    boxOfPrimitives(recorder.primitives(), box);
    return box;
}

// --- entities ----------------------------------------------------------------------

void OdDbEntity::setDatabaseDefaults(OdDbDatabase* database)
{
    if (!database)
        return;
    const OdDbObjectId layer = database->getCLAYER();
    // A null current layer leaves the entity on the layer it already has; the line type below is
    // treated likewise.
    if (!layer.isNull())
        setLayer(layer);
    setColor(database->getCECOLOR());
    const OdDbObjectId linetype = database->getCELTYPE();
    // The drawing keeps its current line type as an id, while the entity is given a name, so the
    // record is opened to read it. If the record does not open, the entity's line type is
    // unchanged.
    if (!linetype.isNull())
        if (OdDbObjectPtr record = linetype.openObject())
            if (auto* named = OdDbSymbolTableRecord::cast(record.get()))
                setLinetype(named->getName());
    if (database->hasHeaderVar(OdString("CELTSCALE"))) {
        const double scale = database->headerVar(OdString("CELTSCALE"))->getDouble();
        // A zero, negative or non-finite scale is not taken over, and the entity keeps its own.
        if (std::isfinite(scale) && scale > 0.0)
            setLinetypeScale(scale);
    }
    setLineWeight(OdDb::LineWeight(database->getCELWEIGHT()));
}

// The sub-entity flag has no effect here: only this entity's own properties are set. A null source
// changes nothing.
void OdDbEntity::setPropertiesFrom(const OdDbEntity* other, bool /*doSubents*/)
{
    if (!other)
        return;
    setLayer(other->layer());
    setColor(other->color());
    setLinetype(other->linetype());
    setLinetypeScale(other->linetypeScale());
    setLineWeight(other->lineWeight());
    setTransparency(other->transparency());
    setVisibility(other->isVisible());
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d& extents) const
{
    // The result is emptied first, so on failure the caller does not read a box left from an
    // earlier call.
    extents.setEmpty();
    // The extension's measurement comes first. Recording what the entity draws is the fallback,
    // used when there is no extension, when it fails or when it returns an invalid box.
    if (CKrDbExtension* extension = GetKrDbExtension()) {
        OdGeExtents3d measured;
        if (extension->GetObjectExtents(this, measured, true, false) == eOk && measured.isValidExtents()) {
            extents = measured;
            return eOk;
        }
    }
    // No database is passed, so the recorder draws without a drawing's context.
    const OdGeExtents3d box = OdDbDraw::drawnExtents(this, nullptr);
    if (!box.isValidExtents())
        return eNotApplicable;
    extents = box;
    return eOk;
}

bool OdDbBlockTableRecord::flatLevel(double& level) const
{
    OdGeExtents3d box;
    OdGiRecorder recorder;
    // Nested references are not expanded; each adds its insertion point below, so the heights of
    // the contents inside them are not judged here.
    recorder.setExpandNested(false);
    for (const OdDbObjectId& id : entityIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        const auto* entity = OdDbEntity::cast(object.get());
        if (!entity)
            continue;
        // The recorder is cleared for each entity but the box is not, so the box gathers the whole
        // block.
        recorder.clear();
        recorder.draw(entity);
        boxOfPrimitives(recorder.primitives(), box);
        if (const auto* reference = OdDbBlockReference::cast(object.get()))
            if (odgeIsFinite(reference->position()))
                box.addPoint(reference->position());
    }
    // A block that yields no points counts as flat, at the height of its origin.
    if (!box.isValidExtents()) {
        level = origin().z;
        return true;
    }
    const OdGePoint3d& lo = box.minPoint();
    const OdGePoint3d& hi = box.maxPoint();
    // The tolerance grows with the block's width and with its distance from z = 0, because
    // rounding errors grow with the coordinates. A block 1000 wide near z = 0 may vary by 1e-6;
    // the floor of 1 stops tiny blocks from having almost no tolerance.
    const double size = std::max({1.0, hi.x - lo.x, hi.y - lo.y, std::fabs(lo.z), std::fabs(hi.z)});
    // On this path level is left unset, so callers may read it only after a true result.
    if (hi.z - lo.z > 1e-9 * size)
        return false;
    level = (lo.z + hi.z) / 2.0;
    return true;
}

// The base class refuses every matrix; kinds that can be transformed override this.
OdResult OdDbEntity::transformBy(const OdGeMatrix3d& /*matrix*/)
{
    return eNotApplicable;
}

// --- curves ------------------------------------------------------------------------

OdResult OdDbCurve::getStartPoint(OdGePoint3d& /*point*/) const { return eNotImplemented; }
// Curve kinds that do not override these queries report eNotImplemented and leave the argument
// untouched.
OdResult OdDbCurve::getEndPoint(OdGePoint3d& /*point*/) const { return eNotImplemented; }
OdResult OdDbCurve::getArea(double& /*area*/) const { return eNotImplemented; }

OdResult OdDbLine::getStartPoint(OdGePoint3d& point) const
{
    point = m_start;
    return eOk;
}

OdResult OdDbLine::getEndPoint(OdGePoint3d& point) const
{
    point = m_end;
    return eOk;
}

OdResult OdDbLine::getArea(double& area) const
{
    // A line encloses nothing, and that is a valid answer of 0 rather than an error.
    area = 0.0;
    return eOk;
}

OdResult OdDbLine::reverseCurve()
{
    graphicsChanged();
    std::swap(m_start, m_end);
    return eOk;
}

OdResult OdDbLine::transformBy(const OdGeMatrix3d& matrix)
{
    // Both ends are computed and checked before either is stored, so a failing matrix leaves the
    // line as it was. Any scale or shear is accepted, since a line stays a line.
    const OdGePoint3d s = matrix * m_start, e = matrix * m_end;
    if (!odgeIsFinite(s) || !odgeIsFinite(e))
        return eInvalidInput;
    setStartPoint(s);
    setEndPoint(e);
    OdGeVector3d n = matrix * m_normal;
    // A matrix that flattens the normal to zero leaves the old one in place, as a zero vector
    // cannot be normalised.
    if (n.length() > 0.0)
        setNormal(n.normal());
    return eOk;
}

OdResult OdDbCircle::getStartPoint(OdGePoint3d& point) const
{
    // The circle starts where angle 0 lies for its normal, on the arbitrary X axis, which agrees
    // with how arcs measure their angles. Its end point is the same point.
    point = m_center + odgeArbitraryXAxis(curveNormal(m_normal)) * m_radius;
    return eOk;
}

OdResult OdDbCircle::getEndPoint(OdGePoint3d& point) const { return getStartPoint(point); }

OdResult OdDbCircle::getArea(double& area) const
{
    area = kCurvePi * m_radius * m_radius;
    return eOk;
}

OdResult OdDbCircle::transformBy(const OdGeMatrix3d& matrix)
{
    // An uneven scale would turn the circle into an ellipse, which this class cannot hold, so such
    // a matrix is refused with nothing changed.
    if (!matrix.isUniScaledOrtho())
        return eNotApplicable;
    const OdGePoint3d c = matrix * m_center;
    const OdGeVector3d n = (matrix * curveNormal(m_normal)).normal();
    const double r = m_radius * matrix.scale();
    if (!odgeIsFinite(c) || !std::isfinite(r))
        return eInvalidInput;
    setCenter(c);
    setRadius(r);
    setNormal(n);
    return eOk;
}

OdResult OdDbArc::getStartPoint(OdGePoint3d& point) const
{
    // The angles are turned about the normal from its arbitrary X axis, so an arc whose normal is
    // -Z runs clockwise when seen from +Z.
    const OdGeVector3d n = curveNormal(m_normal);
    point = m_center + (OdGeMatrix3d::rotation(startAngle(), n) * odgeArbitraryXAxis(n)) * m_radius;
    return eOk;
}

OdResult OdDbArc::getEndPoint(OdGePoint3d& point) const
{
    const OdGeVector3d n = curveNormal(m_normal);
    point = m_center + (OdGeMatrix3d::rotation(endAngle(), n) * odgeArbitraryXAxis(n)) * m_radius;
    return eOk;
}

OdResult OdDbArc::getArea(double& area) const
{
    // An arc may pass through angle 0: from 270° to 90° the difference is -180°, which becomes a
    // sweep of 180°. Equal angles give 360°, a full circle.
    double sweep = std::fmod(endAngle() - startAngle(), kCurveTwoPi);
    if (sweep <= 0.0)
        sweep += kCurveTwoPi;
    if (!std::isfinite(sweep) || !std::isfinite(m_radius))
        return eInvalidInput;
    // This is the area between the arc and its chord, not the pie slice to the centre. For a half
    // circle the sine is 0 and the area is half the disc.
    area = 0.5 * m_radius * m_radius * (sweep - std::sin(sweep));
    return eOk;
}

OdResult OdDbArc::transformBy(const OdGeMatrix3d& matrix)
{
    if (!matrix.isUniScaledOrtho())
        return eNotApplicable;
    // The angles cannot simply be carried over, because the new normal may have a different
    // arbitrary X axis. The end points are moved instead and their angles measured afresh.
    OdGePoint3d start, end;
    getStartPoint(start);
    getEndPoint(end);
    const OdGePoint3d c = matrix * m_center;
    OdGeVector3d n = (matrix * curveNormal(m_normal)).normal();
    start = matrix * start;
    end = matrix * end;
    // A mirror runs the arc the other way: its ends change places.
    if (matrix.isMirroring())
        std::swap(start, end);
    const double r = m_radius * matrix.scale();
    // A zero radius is refused because its end points coincide with the centre and have no angle.
    if (!odgeIsFinite(c) || !std::isfinite(r) || r == 0.0)
        return eInvalidInput;
    const OdGeVector3d x = odgeArbitraryXAxis(n), y = n.crossProduct(x);
    const auto angleOf = [&](const OdGePoint3d& p) {
        const OdGeVector3d d = p - c;
        // The angles come out between -π and π, so the end may be smaller than the start; getArea
        // wraps the difference.
        return std::atan2(d.dotProduct(y), d.dotProduct(x));
    };
    setCenter(c);
    setRadius(r);
    setNormal(n);
    setStartAngle(angleOf(start));
    setEndAngle(angleOf(end));
    return eOk;
}

bool OdDbEllipse::isClosed() const
{
    // The small allowance accepts a full turn that rounding has left just short of 2π, and the
    // absolute value accepts one that runs backwards.
    return std::fabs(m_endParam - m_startParam) >= kCurveTwoPi - 1e-10;
}

OdGePoint3d OdDbEllipse::pointAtParam(double param) const
{
    const OdGeVector3d n = curveNormal(m_normal);
    // The minor axis is derived, not stored. The cross product is as long as the major axis, so
    // multiplying by the ratio gives its proper length.
    const OdGeVector3d minor = n.crossProduct(m_majorAxis) * m_ratio;
    return m_center + m_majorAxis * std::cos(param) + minor * std::sin(param);
}

OdResult OdDbEllipse::getStartPoint(OdGePoint3d& point) const
{
    point = pointAtParam(m_startParam);
    return eOk;
}

OdResult OdDbEllipse::getEndPoint(OdGePoint3d& point) const
{
    point = pointAtParam(m_endParam);
    return eOk;
}

OdResult OdDbEllipse::getArea(double& area) const
{
    const double a = m_majorAxis.length(), b = a * std::fabs(m_ratio);
    if (!std::isfinite(a) || !std::isfinite(b))
        return eInvalidInput;
    // A full ellipse is handled before the wrapping below, where a sweep just short of or beyond
    // 2π would depend on rounding.
    if (isClosed()) {
        area = kCurvePi * a * b;
        return eOk;
    }
    double sweep = std::fmod(m_endParam - m_startParam, kCurveTwoPi);
    if (sweep <= 0.0)
        sweep += kCurveTwoPi;
    // The circle's segment, stretched by the axes.
    area = 0.5 * a * b * (sweep - std::sin(sweep));
    return eOk;
}

// --- lightweight polylines -----------------------------------------------------------

OdGePoint3d OdDbPolyline::worldPoint(unsigned index) const
{
    // The index is not checked here, so callers must first make sure that the vertex exists.
    // Vertices are stored in the polyline's own plane, with the elevation as their shared z.
    const OdGePoint2d& p = m_vertices[index].point;
    return OdGeMatrix3d::planeToWorld(curveNormal(m_normal)) * OdGePoint3d(p.x, p.y, m_elevation);
}

OdResult OdDbPolyline::getStartPoint(OdGePoint3d& point) const
{
    if (m_vertices.isEmpty())
        return eInvalidInput;
    point = worldPoint(0);
    return eOk;
}

OdResult OdDbPolyline::getEndPoint(OdGePoint3d& point) const
{
    if (m_vertices.isEmpty())
        return eInvalidInput;
    // A closed polyline ends where it began, at vertex 0, not at its last stored vertex.
    point = worldPoint(isClosed() ? 0 : m_vertices.length() - 1);
    return eOk;
}

OdResult OdDbPolyline::getArea(double& area) const
{
    std::vector<OdGePoint2d> points;
    std::vector<double> bulges;
    for (const Vertex& v : m_vertices) {
        points.push_back(v.point);
        bulges.push_back(v.bulge);
    }
    // An open polyline's last segment is the straight closing line.
    if (!isClosed() && !bulges.empty())
        bulges.back() = 0.0;
    // Fewer than two vertices enclose nothing and give 0 with eOk. Two are enough for an area,
    // since bulged segments between them can enclose one.
    area = points.size() < 2 ? 0.0 : bulgedArea(points, bulges);
    return std::isfinite(area) ? eOk : eInvalidInput;
}

void OdDbPolyline::setNormal(const OdGeVector3d& normal)
{
    graphicsChanged();
    // The stored normal is of unit length, and a zero or non-finite argument becomes +Z.
    m_normal = curveNormal(normal);
}

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& matrix)
{
    if (!matrix.isUniScaledOrtho())
        return eNotApplicable;
    const OdGeVector3d oldNormal = curveNormal(m_normal);
    const OdGeVector3d newNormal = (matrix * oldNormal).normal();
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(oldNormal);
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(newNormal);
    // Read from right to left, this takes a vertex from the old plane to the world, applies the
    // matrix, and expresses the result in the new plane, giving plane coordinates and an elevation
    // again.
    const OdGeMatrix3d all = toPlane * matrix * toWorld;
    // The plane's z stays z, so a mirroring matrix mirrors the plane's own
    // axes: bulges then turn the other way.
    const bool mirrored = all.isMirroring();
    // The work is done on a copy, so a vertex that turns out non-finite halfway leaves the
    // polyline untouched.
    OdArray<Vertex> moved = m_vertices;
    double elevation = m_elevation;
    for (unsigned i = 0; i < moved.length(); ++i) {
        const OdGePoint2d& p = m_vertices[i].point;
        const OdGePoint3d q = all * OdGePoint3d(p.x, p.y, m_elevation);
        if (!odgeIsFinite(q))
            return eInvalidInput;
        moved[i].point = OdGePoint2d(q.x, q.y);
        // The old normal maps onto the new one, so all vertices land at the same height and the
        // first can supply the elevation.
        if (i == 0)
            elevation = q.z;
        // Widths are lengths and grow with the scale. Bulges depend only on the arc's angle, so at
        // most their sign changes.
        const double s = matrix.scale();
        moved[i].startWidth *= s;
        moved[i].endWidth *= s;
        if (mirrored)
            moved[i].bulge = -moved[i].bulge;
    }
    // Without vertices the plane must still move, so the elevation is taken from the plane's
    // origin.
    if (m_vertices.isEmpty())
        elevation = (all * OdGePoint3d(0.0, 0.0, m_elevation)).z;
    graphicsChanged();
    m_vertices = moved;
    m_normal = newNormal;
    m_elevation = elevation;
    return eOk;
}

// --- polylines of vertices -----------------------------------------------------------

namespace {
// The vertex points (world coordinates) and bulges of a polyline of
// vertex entities, frame and extra fit vertices left out.
bool polylineVertices(const OdDb2dPolyline& pl, std::vector<OdGePoint3d>& points, std::vector<OdGePoint2d>* planar,
                      std::vector<double>* bulges)
{
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(curveNormal(pl.normal()));
    for (const OdDbObjectId& id : pl.vertexIds()) {
        OdDbObjectPtr object = id.openObject();
        const OdDbVertex* vertex = object ? OdDbVertex::cast(object.get()) : nullptr;
        // An id that does not open as a vertex is skipped like a flagged one, and the remaining
        // vertices are still gathered.
        if (!vertex || (vertex->vertexFlags() & 16) != 0)
            continue;
        const OdGePoint3d p = vertex->position();
        if (pl.is3d()) {
            // A 3D polyline's vertices are already in world coordinates. The planar points and
            // bulges stay empty for it, so its area has to come from the world points.
            points.push_back(p);
        } else {
            // In a 2D polyline the vertex's own z is ignored; the height is the polyline's
            // elevation.
            points.push_back(toWorld * OdGePoint3d(p.x, p.y, pl.elevation()));
            if (planar)
                planar->push_back(OdGePoint2d(p.x, p.y));
            if (bulges)
                bulges->push_back(vertex->bulge());
        }
    }
    // True guarantees at least one point, which the callers rely on when they take front() or
    // back().
    return !points.empty();
}
} // namespace

OdResult OdDb2dPolyline::getStartPoint(OdGePoint3d& point) const
{
    std::vector<OdGePoint3d> points;
    if (!polylineVertices(*this, points, nullptr, nullptr))
        return eInvalidInput;
    point = points.front();
    return eOk;
}

OdResult OdDb2dPolyline::getEndPoint(OdGePoint3d& point) const
{
    std::vector<OdGePoint3d> points;
    if (!polylineVertices(*this, points, nullptr, nullptr))
        return eInvalidInput;
    point = isClosed() ? points.front() : points.back();
    return eOk;
}

OdResult OdDb2dPolyline::getArea(double& area) const
{
    std::vector<OdGePoint3d> points;
    std::vector<OdGePoint2d> planar;
    std::vector<double> bulges;
    if (!polylineVertices(*this, points, &planar, &bulges))
        return eInvalidInput;
    if (is3d()) {
        area = outlineArea(points);
    } else {
        // The last bulge belongs to the segment back to the first vertex. An open polyline does
        // not draw that segment, so its outline is closed with a straight line.
        if (!isClosed() && !bulges.empty())
            bulges.back() = 0.0;
        area = bulgedArea(planar, bulges);
    }
    return std::isfinite(area) ? eOk : eInvalidInput;
}

// --- splines -------------------------------------------------------------------------

OdResult OdDbSplineImpl::getStartPoint(OdGePoint3d& point) const
{
    // The end points are taken from the sampled curve, so a spline that yields no samples has none
    // and the call fails.
    const OdArray<OdGePoint3d> samples = samplePoints();
    if (samples.isEmpty())
        return eInvalidInput;
    point = samples.front();
    return eOk;
}

OdResult OdDbSplineImpl::getEndPoint(OdGePoint3d& point) const
{
    const OdArray<OdGePoint3d> samples = samplePoints();
    if (samples.isEmpty())
        return eInvalidInput;
    point = samples.back();
    return eOk;
}

OdResult OdDbSplineImpl::getArea(double& area) const
{
    const OdArray<OdGePoint3d> samples = samplePoints();
    if (samples.length() < 2)
        return eInvalidInput;
    // The area is that of the polygon through the samples, closed by a straight line from last to
    // first, so it approximates a curved outline.
    area = outlineArea(std::vector<OdGePoint3d>(samples.begin(), samples.end()));
    return std::isfinite(area) ? eOk : eInvalidInput;
}

// ---------------------------------------------------------------------------
// Object snaps and intersections: the entity library's

OdResult OdDbEntity::getOsnapPoints(OdDb::OsnapMode mode, OdGsMarker /*gsSelectionMark*/,
                                    const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                    const OdGeMatrix3d& worldToEye, OdArray<OdGePoint3d>& snapPoints) const
{
    // Without an extension there is nothing to compute snaps with: the call returns eNotApplicable
    // and snapPoints keeps what it held. The selection marker is not passed on.
    CKrDbExtension* extension = GetKrDbExtension();
    return extension ? extension->GetOsnapPoints(this, int(mode), pickPoint, lastPoint, worldToEye, snapPoints)
                     : eNotApplicable;
}

OdResult OdDbEntity::intersectWith(const OdDbEntity* other, OdDb::Intersect type, OdArray<OdGePoint3d>& points,
                                   OdGsMarker /*thisGsMarker*/, OdGsMarker /*otherGsMarker*/) const
{
    // The null argument stands where the other overload passes its projection plane. A missing
    // extension or a null other entity gives eNotApplicable before any work is done.
    CKrDbExtension* extension = GetKrDbExtension();
    return extension && other ? extension->IntersectEntities(this, other, int(type), nullptr, points)
                              : eNotApplicable;
}

OdResult OdDbEntity::intersectWith(const OdDbEntity* other, OdDb::Intersect type, const OdGePlane& projectionPlane,
                                   OdArray<OdGePoint3d>& points, OdGsMarker /*thisGsMarker*/,
                                   OdGsMarker /*otherGsMarker*/) const
{
    CKrDbExtension* extension = GetKrDbExtension();
    return extension && other ? extension->IntersectEntities(this, other, int(type), &projectionPlane, points)
                              : eNotApplicable;
}
