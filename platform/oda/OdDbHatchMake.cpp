// Making a hatch: its pattern from definition lines, its loops from edges,
// vertices or the curves of drawing objects, its associated objects and
// seed points, and the count of its pattern-line pieces.
#include "OdDbDrawables.h"
#include "OdDbHatchLines.h"
#include "OdDbPolylines.h"
#include "OdError.h"
#include <cmath>

namespace {
constexpr double kMakePi = 3.14159265358979323846;
// Degrees in one radian: dividing by it turns degrees into radians, multiplying turns radians into
// degrees. Edges and pattern lines hold degrees, while the setters and the curves' parameters come
// in radians.
constexpr double kMakeDegrees = 180.0 / kMakePi;
// Ends of curves within this distance follow each other in a loop.
constexpr double kChainTolerance = 1e-6;

// Turns a point or offset about the origin, counter-clockwise for positive degrees: (0, 5) by 90
// gives (-5, 0).
OdGePoint2d rotated(const OdGePoint2d& p, double degrees)
{
    const double a = degrees / kMakeDegrees, c = std::cos(a), s = std::sin(a);
    return OdGePoint2d(p.x * c - p.y * s, p.x * s + p.y * c);
}

double normalizedDegrees(double degrees)
{
    // fmod keeps the sign of its first argument, so -30 stays -30 and needs the full turn added to
    // become 330, while 390 gives 30 at once.
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d;
}

// Drops z, so the point has to be in the hatch's plane coordinates already; a world point must go
// through worldToPlane first.
OdGePoint2d flat(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }

// The ends of an edge.
OdGePoint2d edgeStart(const OdDbHatch::Edge& e);
OdGePoint2d edgeEnd(const OdDbHatch::Edge& e);

// The point of a circular or elliptical arc edge at one of its stored angles. For an ellipse the
// angle is the parameter of the curve, not the direction seen from the centre.
OdGePoint2d arcPoint(const OdDbHatch::Edge& e, double storedDeg)
{
    // A clockwise edge stores its angles negated, so the sign is taken back here: a stored -30 on
    // a clockwise arc is the point at 30 degrees. arcEdge and reverseEdge keep to the same
    // convention.
    const double t = (e.counterClockwise ? storedDeg : -storedDeg) / kMakeDegrees;
    if (e.type == OdDbHatch::Edge::kCircularArc)
        return OdGePoint2d(e.start.x + e.radius * std::cos(t), e.start.y + e.radius * std::sin(t));
    // On an elliptical edge, end holds the major axis as a vector from the centre and radius holds
    // the ratio of minor to major axis.
    const OdGePoint2d major = e.end;
    // The minor axis is the major one turned a quarter counter-clockwise and scaled by the ratio:
    // major (4, 0) with ratio 0.5 gives (0, 2).
    const OdGePoint2d minor(-major.y * e.radius, major.x * e.radius);
    return OdGePoint2d(e.start.x + major.x * std::cos(t) + minor.x * std::sin(t),
                       e.start.y + major.y * std::cos(t) + minor.y * std::sin(t));
}

OdGePoint2d edgeStart(const OdDbHatch::Edge& e)
{
    switch (e.type) {
    case OdDbHatch::Edge::kLine: return e.start;
    case OdDbHatch::Edge::kSpline:
        // Control points go before fit points, which curveEdges fills in only when a spline has no
        // control points. A spline with neither yields a default point instead of failing.
        return !e.controlPoints.isEmpty() ? e.controlPoints.front()
                                          : (!e.fitPoints.isEmpty() ? e.fitPoints.front() : OdGePoint2d());
    default: return arcPoint(e, e.startAngle);
    }
}

OdGePoint2d edgeEnd(const OdDbHatch::Edge& e)
{
    switch (e.type) {
    case OdDbHatch::Edge::kLine: return e.end;
    case OdDbHatch::Edge::kSpline:
        return !e.controlPoints.isEmpty() ? e.controlPoints.back()
                                          : (!e.fitPoints.isEmpty() ? e.fitPoints.back() : OdGePoint2d());
    default: return arcPoint(e, e.endAngle);
    }
}

// The same edge run from its end to its start.
void reverseEdge(OdDbHatch::Edge& e)
{
    switch (e.type) {
    case OdDbHatch::Edge::kLine: std::swap(e.start, e.end); break;
    case OdDbHatch::Edge::kCircularArc:
    case OdDbHatch::Edge::kEllipticalArc: {
        // Both the swap and the negation are needed, because changing the direction flag also
        // changes how arcPoint reads the angles. A counter-clockwise 30 to 90 becomes a clockwise
        // -90 to -30, which starts at the real 90 and ends at the real 30. Centre, radius and
        // major axis stay as they are.
        const double start = e.startAngle;
        e.startAngle = -e.endAngle;
        e.endAngle = -start;
        e.counterClockwise = !e.counterClockwise;
        break;
    }
    case OdDbHatch::Edge::kSpline: {
        std::reverse(e.controlPoints.begin(), e.controlPoints.end());
        // Weights turn round together with the control points, so that each weight stays with its
        // own point.
        std::reverse(e.weights.begin(), e.weights.end());
        std::reverse(e.fitPoints.begin(), e.fitPoints.end());
        if (!e.knots.isEmpty()) {
            // Mirroring each knot within the same range keeps the list rising and its ends in
            // place: 0, 0, 1, 3, 3 has the sum 3 and becomes 0, 0, 2, 3, 3. Reversing the order
            // alone would leave the knots falling.
            const double sum = e.knots.front() + e.knots.back();
            OdArray<double> knots;
            for (auto it = e.knots.rbegin(); it != e.knots.rend(); ++it)
                knots.append(sum - *it);
            e.knots = knots;
        }
        // The end tangent becomes the start tangent and the other way round, and both are negated
        // because the curve is now run against its old direction.
        std::swap(e.startTangent, e.endTangent);
        e.startTangent = OdGePoint2d(-e.startTangent.x, -e.startTangent.y);
        e.endTangent = OdGePoint2d(-e.endTangent.x, -e.endTangent.y);
        break;
    }
    }
}

bool near2d(const OdGePoint2d& a, const OdGePoint2d& b)
{
    // The tolerance grows with the size of the first point's coordinates, since doubles get
    // coarser far from the origin: it is 1e-6 up to a coordinate of 1 and 0.5 at 500000.
    return std::hypot(a.x - b.x, a.y - b.y) <= kChainTolerance * std::max(1.0, std::max(std::fabs(a.x), std::fabs(a.y)));
}

OdDbHatch::Edge lineEdge(const OdGePoint2d& a, const OdGePoint2d& b)
{
    OdDbHatch::Edge e;
    e.type = OdDbHatch::Edge::kLine;
    e.start = a;
    e.end = b;
    return e;
}

// A circular arc edge from the centre, radius and angles (radians) in the
// hatch's plane, counter-clockwise or not.
OdDbHatch::Edge arcEdge(const OdGePoint2d& center, double radius, double startRad, double endRad, bool ccw)
{
    OdDbHatch::Edge e;
    e.type = OdDbHatch::Edge::kCircularArc;
    e.start = center;
    e.radius = radius;
    e.counterClockwise = ccw;
    double s = startRad * kMakeDegrees, t = endRad * kMakeDegrees;
    // Angles are stored negated for a clockwise arc, as arcPoint expects. They are not shifted by
    // full turns, so the end can be a smaller number than the start.
    if (ccw) {
        e.startAngle = s;
        e.endAngle = t;
    } else {
        e.startAngle = -s;
        e.endAngle = -t;
    }
    return e;
}

// The edge of a bulged segment from a to b.
OdDbHatch::Edge bulgeEdge(const OdGePoint2d& a, const OdGePoint2d& b, double bulge)
{
    // A zero bulge makes the sine below zero and equal ends make the chord zero; either would
    // divide by zero, so these cases become a straight line.
    if (bulge == 0.0 || !std::isfinite(bulge) || a == b)
        return lineEdge(a, b);
    // A bulge is the tangent of a quarter of the sweep, positive for counter-clockwise: 1 is a
    // half circle and 0.4142 a quarter circle.
    const double theta = 4.0 * std::atan(bulge); // signed sweep
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // From chord = 2 r sin(sweep / 2). For a = (0, 0), b = (2, 0) and bulge 0.4142 the sweep is 90
    // degrees, so r = 2 / (2 * 0.7071) = 1.414.
    const double r = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
    // The centre lies on the chord's perpendicular bisector.
    const OdGePoint2d mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    // Signed distance from the chord's middle to the centre; in the same example 1.414 * 0.7071 =
    // 1.
    const double h = r * std::cos(std::fabs(theta) / 2.0);
    const double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
    // Left of the chord for a counter-clockwise arc of less than half a
    // turn; h turns negative past half a turn, which moves it across.
    const double side = bulge > 0.0 ? 1.0 : -1.0;
    // (-uy, ux) is the chord's direction turned a quarter to the left. The example gives the
    // centre (1, 1), and the arc runs counter-clockwise from -135 to -45 degrees.
    const OdGePoint2d c(mid.x - uy * h * side, mid.y + ux * h * side);
    const double sa = std::atan2(a.y - c.y, a.x - c.x), sb = std::atan2(b.y - c.y, b.x - c.x);
    return arcEdge(c, r, sa, sb, bulge > 0.0);
}

// True for normals pointing the same or opposite ways, within about 0.003 degrees. sign is -1 when
// they are opposed; the curve then turns the other way as seen in the hatch's plane, so callers
// use it to flip bulges and arc directions.
bool parallel(const OdGeVector3d& a, const OdGeVector3d& b, double& sign)
{
    const double d = a.normal().dotProduct(b.normal());
    sign = d >= 0.0 ? 1.0 : -1.0;
    return std::fabs(std::fabs(d) - 1.0) < 1e-9;
}

// The edges of one curve in the plane of the normal (worldToPlane the
// matrix from world to that plane).
void curveEdges(const OdDbEntity* entity, const OdGeVector3d& normal, const OdGeMatrix3d& worldToPlane,
                OdDbHatch::EdgeArray& out)
{
    const auto toPlane = [&](const OdGePoint3d& p) { return flat(worldToPlane * p); };
    if (const OdDbLine* line = OdDbLine::cast(const_cast<OdDbEntity*>(entity))) {
        out.append(lineEdge(toPlane(line->startPoint()), toPlane(line->endPoint())));
        return;
    }
    // The circle cast accepts arcs too, so the arc has to be told apart inside this branch before
    // the full circle is made.
    if (const OdDbCircle* circle = OdDbCircle::cast(const_cast<OdDbEntity*>(entity))) {
        double sign = 1.0;
        const bool flatInPlane = parallel(circle->normal(), normal, sign);
        const OdGePoint2d c = toPlane(circle->center());
        if (const OdDbArc* arc = OdDbArc::cast(const_cast<OdDbEntity*>(entity))) {
            OdGePoint3d s, e;
            arc->getStartPoint(s);
            arc->getEndPoint(e);
            const OdGePoint2d ps = toPlane(s), pe = toPlane(e);
            // The angles are measured from the projected end points, not taken from the arc's own
            // angles, which refer to the arc's own plane axes. With an opposed normal the same
            // ends are joined clockwise.
            if (flatInPlane) {
                out.append(arcEdge(c, circle->radius(), std::atan2(ps.y - c.y, ps.x - c.x),
                                   std::atan2(pe.y - c.y, pe.x - c.x), sign > 0.0));
                return;
            }
            // An arc tilted out of the plane is replaced by its chord, which keeps its ends so the
            // loop can still be joined. A tilted full circle has no such ends and is refused
            // below.
            out.append(lineEdge(ps, pe));
            return;
        }
        if (flatInPlane) {
            OdDbHatch::Edge e = arcEdge(c, circle->radius(), 0.0, 2.0 * kMakePi, true);
            out.append(e);
            return;
        }
        throw OdError(eInvalidInput);
    }
    if (const OdDbEllipse* ellipse = OdDbEllipse::cast(const_cast<OdDbEntity*>(entity))) {
        double sign = 1.0;
        // A tilted ellipse is refused, even if it is open and has two ends; it gets no chord as a
        // tilted arc does.
        if (!parallel(ellipse->normal(), normal, sign))
            throw OdError(eInvalidInput);
        OdDbHatch::Edge e;
        e.type = OdDbHatch::Edge::kEllipticalArc;
        e.start = toPlane(ellipse->center());
        const OdGeVector3d major = worldToPlane * ellipse->majorAxis();
        // The axis is transformed as a vector, because the edge stores it relative to the centre
        // and not as a point.
        e.end = OdGePoint2d(major.x, major.y);
        e.radius = ellipse->radiusRatio();
        e.counterClockwise = sign > 0.0;
        const double s = ellipse->startParam() * kMakeDegrees, t = ellipse->endParam() * kMakeDegrees;
        e.startAngle = e.counterClockwise ? s : -s;
        e.endAngle = e.counterClockwise ? t : -t;
        out.append(e);
        return;
    }
    if (const OdDbPolyline* pl = OdDbPolyline::cast(const_cast<OdDbEntity*>(entity))) {
        double sign = 1.0;
        const bool flatInPlane = parallel(pl->normal(), normal, sign);
        const unsigned n = pl->numVerts();
        // A closed polyline has one more segment, from the last vertex back to the first, which
        // the modulo below provides. With no vertices the count is 0, so n - 1 cannot wrap round.
        const unsigned segments = pl->isClosed() ? n : (n ? n - 1 : 0);
        for (unsigned i = 0; i < segments; ++i) {
            const OdGePoint2d a = toPlane(pl->worldPoint(i)), b = toPlane(pl->worldPoint((i + 1) % n));
            // A bulge describes an arc in the polyline's own plane, so it is used only when the
            // planes are parallel, with its sign turned for an opposed normal. Otherwise the
            // segment goes in as a straight line.
            const double bulge = flatInPlane ? pl->getBulgeAt(i) * sign : 0.0;
            // Repeated vertices give no edge, so a closing vertex that equals the first one does
            // not leave an edge without length.
            if (a != b)
                out.append(bulgeEdge(a, b, bulge));
        }
        return;
    }
    if (const OdDbSplineImpl* spline = dynamic_cast<const OdDbSplineImpl*>(entity)) {
        int degree = 3;
        bool rational = false, closed = false, periodic = false;
        OdArray<OdGePoint3d> points;
        OdArray<double> knots, weights;
        spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights);
        OdDbHatch::Edge e;
        e.type = OdDbHatch::Edge::kSpline;
        e.degree = degree;
        e.rational = rational;
        e.periodic = periodic;
        e.knots = knots;
        e.weights = weights;
        for (const OdGePoint3d& p : points)
            e.controlPoints.append(toPlane(p));
        // Fit points stand in when the spline has no control points; an edge made here does not
        // carry both.
        if (e.controlPoints.isEmpty())
            for (const OdGePoint3d& p : spline->fitPoints())
                e.fitPoints.append(toPlane(p));
        out.append(e);
        return;
    }
    if (const OdDb2dPolyline* pl = OdDb2dPolyline::cast(const_cast<OdDbEntity*>(entity))) {
        std::vector<OdGePoint2d> points;
        std::vector<double> bulges;
        const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(pl->normal());
        double sign = 1.0;
        const bool flatInPlane = !pl->is3d() && parallel(pl->normal(), normal, sign);
        // Vertices that cannot be opened, or that the flag test rules out, are left out together
        // with their bulges, so both lists keep the same indices.
        for (const OdDbObjectId& id : pl->vertexIds()) {
            OdDbObjectPtr object = id.openObject();
            const OdDbVertex* v = object ? OdDbVertex::cast(object.get()) : nullptr;
            if (!v || (v->vertexFlags() & 16) != 0)
                continue;
            const OdGePoint3d p = v->position();
            // A 3D polyline's vertices are taken as world points. The others are in the polyline's
            // own plane, with the height taken from the polyline's elevation and not from the
            // vertex.
            points.push_back(toPlane(pl->is3d() ? p : toWorld * OdGePoint3d(p.x, p.y, pl->elevation())));
            bulges.push_back(flatInPlane ? v->bulge() * sign : 0.0);
        }
        const size_t n = points.size();
        const size_t segments = pl->isClosed() ? n : (n ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i)
            if (points[i] != points[(i + 1) % n])
                out.append(bulgeEdge(points[i], points[(i + 1) % n], bulges[i]));
        return;
    }
    // A text's loop is the box around it.
    if (OdDbText::cast(const_cast<OdDbEntity*>(entity)) || OdDbMText::cast(const_cast<OdDbEntity*>(entity))) {
        OdGeExtents3d box;
        if (entity->getGeomExtents(box) != eOk)
            throw OdError(eInvalidInput);
        const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
        const OdGePoint2d c[4] = {toPlane(lo), toPlane(OdGePoint3d(hi.x, lo.y, lo.z)), toPlane(hi),
                                  toPlane(OdGePoint3d(lo.x, hi.y, lo.z))};
        // Four lines in order round the box; the modulo joins the last corner back to the first,
        // so the run closes by itself.
        for (int i = 0; i < 4; ++i)
            out.append(lineEdge(c[i], c[(i + 1) % 4]));
        return;
    }
    throw OdError(eNotThatKindOfClass);
}
} // namespace

// Appends the entity's edges to those already in the array, in the plane of the normal; a zero
// normal counts as the z axis. Throws for a kind of entity that gives no edges.
void odDbHatchCurveEdges(const OdDbEntity* entity, const OdGeVector3d& normal, OdDbHatch::EdgeArray& edges)
{
    const OdGeVector3d n = normal.isZeroLength(1e-12) ? OdGeVector3d(0.0, 0.0, 1.0) : normal.normal();
    curveEdges(entity, n, OdGeMatrix3d::worldToPlane(n), edges);
}

void OdDbHatch::setPattern(OdInt16 patternType, const OdString& name, double angle, double scale,
                           const OdArray<PatternLine>& definition, const OdGePoint2d& basePoint)
{
    // All numbers are tested before anything changes, so a refused call leaves the old pattern
    // whole.
    if (!std::isfinite(angle) || !std::isfinite(scale) || !std::isfinite(basePoint.x) || !std::isfinite(basePoint.y))
        throw OdError(eInvalidInput);
    setPattern(patternType, name);
    m_patternAngle = angle * kMakeDegrees;
    m_patternScale = scale;
    m_origin = basePoint;
    // m_solid is read after the call that sets type and name. A solid hatch keeps no definition,
    // and remakePatternLines then returns at once.
    m_definition = m_solid ? OdArray<PatternLine>() : definition;
    remakePatternLines();
}

// Recovers the unscaled, unturned definition from the finished lines of a hatch that has none, by
// undoing remakePatternLines step by step. It must run before the angle, scale or origin changes,
// since it divides out the old values. Once made, the definition is kept, so repeated changes do
// not pile up rounding errors.
void OdDbHatch::keepDefinition()
{
    // User-defined patterns need no definition, as their lines come from spacing and angle. With a
    // scale of 0 the original sizes cannot be worked back, so nothing is recovered.
    if (m_solid || m_patternType == kUserDefined || !m_definition.isEmpty() || m_patternLines.isEmpty() ||
        m_patternScale == 0.0 || !std::isfinite(m_patternScale))
        return;
    const double scale = m_patternScale;
    for (const PatternLine& raw : m_patternLines) {
        PatternLine d;
        d.angle = raw.angle - m_patternAngle;
        // Undoes the steps in reverse: the origin first, then the pattern's angle, then the scale.
        // With origin (1, 1), angle 90 and scale 2, a base of (1, 5) becomes (0, 4), then (4, 0),
        // then (2, 0).
        const OdGePoint2d base =
            rotated(OdGePoint2d(raw.base.x - m_origin.x, raw.base.y - m_origin.y), -m_patternAngle);
        d.base = OdGePoint2d(base.x / scale, base.y / scale);
        // The offset is turned back by the line's own full angle, not just the pattern's, because
        // a definition gives it along and across the line.
        const OdGePoint2d offset = rotated(raw.offset, -raw.angle);
        d.offset = OdGePoint2d(offset.x / scale, offset.y / scale);
        for (double dash : raw.dashes)
            d.dashes.append(dash / scale);
        m_definition.append(d);
    }
}

void OdDbHatch::setPatternAngle(double radians)
{
    if (!std::isfinite(radians))
        throw OdError(eInvalidInput);
    graphicsChanged();
    // The definition has to be secured while m_patternAngle still holds the angle that the present
    // lines were made with.
    keepDefinition();
    m_patternAngle = radians * kMakeDegrees;
    remakePatternLines();
}

void OdDbHatch::setPatternScale(double scale)
{
    if (!std::isfinite(scale))
        throw OdError(eInvalidInput);
    graphicsChanged();
    // Also guards against a scale of 0: the definition is saved first, so a later non-zero scale
    // can bring the lines back.
    keepDefinition();
    m_patternScale = scale;
    remakePatternLines();
}

void OdDbHatch::setPatternSpace(double spacing)
{
    if (!std::isfinite(spacing))
        throw OdError(eInvalidInput);
    graphicsChanged();
    // The spacing is used only by user-defined patterns; for the others the remake gives the same
    // lines again, so no definition needs to be recovered.
    m_patternSpace = spacing;
    remakePatternLines();
}

void OdDbHatch::setPatternDouble(bool isDouble)
{
    graphicsChanged();
    m_patternDouble = isDouble;
    remakePatternLines();
}

void OdDbHatch::setOriginPoint(const OdGePoint2d& origin)
{
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
        throw OdError(eInvalidInput);
    graphicsChanged();
    keepDefinition();
    m_origin = origin;
    remakePatternLines();
}

// Builds the finished lines from definition, angle, scale and origin. It starts from the
// definition each time and not from the present lines, so it can be called after any change
// without adding up turns or scales.
void OdDbHatch::remakePatternLines()
{
    if (m_solid)
        return;
    OdArray<PatternLine> definition;
    double scale = m_patternScale;
    if (m_patternType == kUserDefined) {
        PatternLine line;
        // With angle 0 and spacing 5 the first family moves by (0, 5). The second, at 90 degrees,
        // has the same offset turned with it to (-5, 0), which gives the cross pattern.
        line.offset = OdGePoint2d(0.0, m_patternSpace);
        definition.append(line);
        if (m_patternDouble) {
            line.angle = 90.0;
            definition.append(line);
        }
        // The spacing of a user-defined pattern is already its final size, so the pattern scale
        // must not be applied to it.
        scale = 1.0;
    } else {
        // A hatch read from a file keeps its lines as read.
        if (m_definition.isEmpty())
            return;
        definition = m_definition;
    }
    OdArray<PatternLine> lines;
    for (const PatternLine& d : definition) {
        PatternLine raw;
        const double angle = d.angle + m_patternAngle;
        raw.angle = normalizedDegrees(angle);
        // The base turns with the pattern's angle alone, while the offset below turns with pattern
        // and line angle together. keepDefinition relies on exactly this difference.
        const OdGePoint2d base = rotated(OdGePoint2d(d.base.x * scale, d.base.y * scale), m_patternAngle);
        raw.base = OdGePoint2d(m_origin.x + base.x, m_origin.y + base.y);
        raw.offset = rotated(OdGePoint2d(d.offset.x * scale, d.offset.y * scale), angle);
        for (double dash : d.dashes)
            raw.dashes.append(dash * scale);
        lines.append(raw);
    }
    m_patternLines = lines;
}

void OdDbHatch::setHatchStyle(OdInt16 style)
{
    graphicsChanged();
    m_style = style;
}

// Changes the flag alone; the loops keep their source ids whichever way it is set.
void OdDbHatch::setAssociative(bool associative)
{
    assertWriteEnabled();
    commonChanged();
    m_associative = associative;
}

// Stores the normal at unit length. Loops and pattern lines are kept in plane coordinates and are
// not recalculated, so a new normal swings the whole hatch round with its plane.
void OdDbHatch::setNormal(const OdGeVector3d& normal)
{
    if (!odgeIsFinite(normal) || normal.isZeroLength(1e-12))
        throw OdError(eInvalidInput);
    graphicsChanged();
    m_normal = normal.normal();
}

void OdDbHatch::setElevation(double elevation)
{
    if (!std::isfinite(elevation))
        throw OdError(eInvalidInput);
    graphicsChanged();
    m_elevation.z = elevation;
}

void OdDbHatch::appendLoop(OdInt32 loopType, const EdgeArray& edges)
{
    Loop loop;
    // The polyline bit is taken out whatever the caller passed, so that the type agrees with a
    // loop that holds edges and not vertices.
    loop.type = loopType & ~OdInt32(kPolyline);
    loop.edges = edges;
    appendLoop(loop);
}

void OdDbHatch::appendLoop(OdInt32 loopType, const OdArray<OdGePoint2d>& vertices, const OdArray<double>& bulges)
{
    // Bulges are given for all vertices or for none; bulge i belongs to the segment that starts at
    // vertex i. When none are given, zeros fill the list so that its length still matches.
    if (!bulges.isEmpty() && bulges.length() != vertices.length())
        throw OdError(eInvalidInput);
    Loop loop;
    loop.type = loopType | kPolyline;
    loop.vertices = vertices;
    loop.hasBulges = std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0.0; });
    loop.bulges = bulges.isEmpty() ? OdArray<double>(vertices.size(), 0.0) : bulges;
    appendLoop(loop);
}

// Makes one loop from drawing objects taken in the given order, turning them round where needed so
// that they follow each other. The loop is added as the last step, so an object that is refused
// leaves the hatch without a half-made loop.
void OdDbHatch::appendLoop(OdInt32 loopType, const OdArray<OdDbObjectId>& objectIds)
{
    const OdGeVector3d normal = m_normal.isZeroLength(1e-12) ? OdGeVector3d(0.0, 0.0, 1.0) : m_normal.normal();
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
    // A single closed polyline of the hatch's plane stays a polyline.
    if (objectIds.length() == 1) {
        OdDbObjectPtr object = objectIds.front().openObject();
        if (const OdDbPolyline* pl = object ? OdDbPolyline::cast(object.get()) : nullptr) {
            double sign = 1.0;
            // An open or tilted polyline goes on to the general path below and becomes edges.
            if (pl->isClosed() && pl->numVerts() >= 2 && parallel(pl->normal(), normal, sign)) {
                OdArray<OdGePoint2d> vertices;
                OdArray<double> bulges;
                for (unsigned i = 0; i < pl->numVerts(); ++i) {
                    vertices.append(flat(toPlane * pl->worldPoint(i)));
                    bulges.append(pl->getBulgeAt(i) * sign);
                }
                Loop loop;
                loop.type = loopType | kPolyline;
                loop.vertices = vertices;
                loop.bulges = bulges;
                loop.hasBulges = std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0.0; });
                loop.sourceIds = objectIds;
                appendLoop(loop);
                return;
            }
        }
    }
    EdgeArray edges;
    // Held as index ranges, first to one past the last, because the edge array may move in memory
    // while it grows.
    std::vector<std::pair<size_t, size_t>> runs; // each object's edges
    for (const OdDbObjectId& id : objectIds) {
        OdDbObjectPtr object = id.openObject();
        const OdDbEntity* entity = object ? OdDbEntity::cast(object.get()) : nullptr;
        if (!entity)
            throw OdError(eNotThatKindOfClass);
        const size_t first = edges.size();
        curveEdges(entity, normal, toPlane, edges);
        runs.emplace_back(first, edges.size());
    }
    // Each object's run follows the end of the run before it.
    const auto reverseRun = [&edges](const std::pair<size_t, size_t>& run) {
        // A run is turned by reversing the order of its edges and also each edge; doing one
        // without the other would break the joints inside the run.
        std::reverse(edges.begin() + long(run.first), edges.begin() + long(run.second));
        for (size_t i = run.first; i < run.second; ++i)
            reverseEdge(edges[i]);
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        const auto& run = runs[r];
        if (run.first == run.second)
            continue;
        // The first object has nothing before it, so it is turned when its end touches neither end
        // of the second. For (0,0)-(1,0) followed by (0,0)-(0,1), the end (1,0) misses both, so
        // the first line is turned to end at (0,0), where the second starts.
        if (r == 0 && runs.size() > 1 && runs[1].first != runs[1].second) {
            const OdGePoint2d s1 = edgeStart(edges[runs[1].first]), e1 = edgeEnd(edges[runs[1].second - 1]);
            const OdGePoint2d end = edgeEnd(edges[run.second - 1]);
            if (!near2d(end, s1) && !near2d(end, e1))
                reverseRun(run);
        } else if (r > 0 && runs[r - 1].first != runs[r - 1].second) {
            // Earlier runs are already in their final direction here, which is why the loop must
            // go in order. A run is turned only if that closes the joint; where neither end meets
            // the previous one it stays as given.
            const OdGePoint2d previous = edgeEnd(edges[runs[r - 1].second - 1]);
            if (!near2d(edgeStart(edges[run.first]), previous) && near2d(edgeEnd(edges[run.second - 1]), previous))
                reverseRun(run);
        }
    }
    Loop loop;
    loop.type = loopType & ~OdInt32(kPolyline);
    loop.edges = edges;
    loop.sourceIds = objectIds;
    appendLoop(loop);
}

void OdDbHatch::getAssocObjIdsAt(int loopIndex, OdArray<OdDbObjectId>& objectIds) const
{
    if (loopIndex < 0 || loopIndex >= numLoops())
        throw OdError(eInvalidIndex);
    objectIds = m_loops[unsigned(loopIndex)].sourceIds;
}

// Replaces the list of source objects only; the loop's geometry is not made again from them.
void OdDbHatch::setAssocObjIdsAt(int loopIndex, const OdArray<OdDbObjectId>& objectIds)
{
    if (loopIndex < 0 || loopIndex >= numLoops())
        throw OdError(eInvalidIndex);
    assertWriteEnabled();
    commonChanged();
    m_loops[unsigned(loopIndex)].sourceIds = objectIds;
}

// Breaks the links to the source objects in all loops, while the loops' geometry and the
// associative flag stay.
void OdDbHatch::removeAssocObjIds()
{
    assertWriteEnabled();
    commonChanged();
    for (Loop& loop : m_loops)
        loop.sourceIds.clear();
}

void OdDbHatch::appendSeedPoint(const OdGePoint2d& point)
{
    assertWriteEnabled();
    commonChanged();
    m_seeds.append(point);
}

// Counts the dashes and dots the pattern gives inside the loops by running the real clipping with
// a sink that only counts. The work is done anew on each call.
OdUInt32 OdDbHatch::numHatchLines() const
{
    assertReadEnabled();
    if (m_solid || m_patternLines.isEmpty())
        return 0;
    std::vector<OdHatchLoopPoints> loops;
    for (const Loop& loop : m_loops)
        for (OdHatchLoopPoints& outline : odHatchLoopOutlines(loop))
            loops.push_back(std::move(outline));
    std::vector<OdHatchLoopPoints> used;
    // Nesting is judged over the outlines of all loops together, so they must be gathered before
    // the style can pick among them.
    for (int i : odHatchLoopsByStyle(loops, m_style))
        used.push_back(loops[size_t(i)]);
    if (used.empty())
        return 0;
    OdUInt64 pieces = 0;
    OdHatchLineStats stats;
    const bool counted = odHatchClipLines(
        used, m_patternLines, kMaxCountedLines, kMaxCountedPieces,
        [&pieces](const OdGePoint2d&, const OdGePoint2d&) {
            ++pieces;
            return true;
        },
        &stats);
    // The largest value means too many to count: the pattern was refused as too dense, or the
    // piece limit was reached. The sink itself does not stop the work.
    if (!counted || stats.stopped || pieces > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    return OdUInt32(pieces);
}
