#include "KrFilletEngine.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include <cmath>

namespace {
constexpr double kTolerance = 1e-10;

struct V2
{
    double x = 0.0;
    double y = 0.0;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, double s) { return {a.x * s, a.y * s}; }
double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
double length(V2 a) { return std::hypot(a.x, a.y); }
V2 unit(V2 a)
{
    const double l = length(a);
    return l > kTolerance ? a * (1.0 / l) : V2{};
}
V2 v2(const OdGePoint3d& p) { return {p.x, p.y}; }

// A corner at X with legs going out along the unit vectors a and b, each
// as long as the given lengths: where the cut meets each leg, and the arc
// (centre, angles) for a fillet. False when the legs are parallel or the
// cut does not fit on them.
struct Corner
{
    V2 first;
    V2 second;
    V2 centre;
    double radius = 0.0;
    double bulge = 0.0; // of the arc from first to second
};

bool cutCorner(V2 x, V2 a, double lengthA, V2 b, double lengthB, double d1, double d2, bool arc, Corner& corner)
{
    const double turn = cross(a, b);
    const double cosine = std::max(-1.0, std::min(1.0, dot(a, b)));
    if (std::fabs(turn) < kTolerance)
        return false; // parallel legs meet nowhere
    const double angle = std::acos(cosine); // between the legs, 0 to pi
    double t1 = d1, t2 = d2;
    if (arc) {
        corner.radius = d1;
        t1 = t2 = d1 / std::tan(angle / 2.0);
        const double toCentre = d1 / std::sin(angle / 2.0);
        corner.centre = x + unit(a + b) * toCentre;
        // The arc turns by pi - angle; it runs clockwise when going from
        // leg a to leg b turns left.
        const double sweep = M_PI - angle;
        corner.bulge = std::tan(sweep / 4.0) * (turn > 0.0 ? -1.0 : 1.0);
    }
    if (t1 > lengthA + kTolerance || t2 > lengthB + kTolerance)
        return false;
    corner.first = x + a * t1;
    corner.second = x + b * t2;
    return true;
}

// The line's end that lies on the pick's side of X, and the leg from X
// towards it.
bool legOf(const OdDbLine& line, V2 x, V2 pick, V2& leg, double& legLength, bool& keepsStart)
{
    const V2 s = v2(line.startPoint()), e = v2(line.endPoint());
    const V2 along = unit(e - s);
    if (length(along) == 0.0)
        return false;
    double side = dot(pick - x, along);
    if (std::fabs(side) < kTolerance)
        side = dot(e - x, along) + dot(s - x, along); // the longer part
    leg = side > 0.0 ? along : along * -1.0;
    keepsStart = dot(s - x, leg) > dot(e - x, leg);
    legLength = keepsStart ? dot(s - x, leg) : dot(e - x, leg);
    return legLength > kTolerance;
}

bool lineIntersection(V2 p, V2 d, V2 q, V2 e, V2& x)
{
    const double denominator = cross(d, e);
    if (std::fabs(denominator) < kTolerance)
        return false;
    x = p + d * (cross(q - p, e) / denominator);
    return true;
}
// --- Fillets that involve an arc ------------------------------------------
// A line or an arc as a whole line or circle, with what the fillet needs.
struct Curve
{
    OdDbLine* line = nullptr;
    OdDbArc* arc = nullptr;
    V2 start, end;   // a line's ends
    V2 centre;       // an arc's circle
    double radius = 0.0;
};

bool curveOf(OdDbObject* object, Curve& curve)
{
    if (auto* line = OdDbLine::cast(object)) {
        curve.line = line;
        curve.start = v2(line->startPoint());
        curve.end = v2(line->endPoint());
        return length(curve.end - curve.start) > kTolerance;
    }
    if (auto* arc = OdDbArc::cast(object)) {
        curve.arc = arc;
        curve.centre = v2(arc->center());
        curve.radius = arc->radius();
        return curve.radius > kTolerance;
    }
    return false;
}

// Where a fillet circle of radius r touching the curve may have its
// centre: two lines beside a line, two circles around an arc's circle.
struct Locus
{
    bool isLine = true;
    V2 point, direction; // a line
    V2 centre;           // a circle
    double radius = 0.0;
};

std::vector<Locus> lociOf(const Curve& curve, double r)
{
    std::vector<Locus> loci;
    if (curve.line) {
        const V2 along = unit(curve.end - curve.start);
        const V2 normal{-along.y, along.x};
        for (double side : {1.0, -1.0})
            loci.push_back({true, curve.start + normal * (side * r), along, {}, 0.0});
    } else {
        loci.push_back({false, {}, {}, curve.centre, curve.radius + r});
        if (curve.radius > r + kTolerance)
            loci.push_back({false, {}, {}, curve.centre, curve.radius - r});
    }
    return loci;
}

void meet(const Locus& a, const Locus& b, std::vector<V2>& out)
{
    if (a.isLine && b.isLine) {
        V2 x;
        if (lineIntersection(a.point, a.direction, b.point, b.direction, x))
            out.push_back(x);
        return;
    }
    if (a.isLine != b.isLine) {
        const Locus& line = a.isLine ? a : b;
        const Locus& circle = a.isLine ? b : a;
        const V2 foot = line.point + line.direction * dot(circle.centre - line.point, line.direction);
        const double distance = length(circle.centre - foot);
        if (distance > circle.radius + kTolerance)
            return;
        const double half = std::sqrt(std::max(0.0, circle.radius * circle.radius - distance * distance));
        out.push_back(foot + line.direction * half);
        out.push_back(foot - line.direction * half);
        return;
    }
    const V2 between = b.centre - a.centre;
    const double d = length(between);
    if (d < kTolerance || d > a.radius + b.radius + kTolerance || d < std::fabs(a.radius - b.radius) - kTolerance)
        return;
    const double along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2.0 * d);
    const double half = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const V2 u = unit(between);
    const V2 base = a.centre + u * along;
    const V2 across{-u.y, u.x};
    out.push_back(base + across * half);
    out.push_back(base - across * half);
}

V2 touchPoint(const Curve& curve, V2 centre)
{
    if (curve.line) {
        const V2 along = unit(curve.end - curve.start);
        return curve.start + along * dot(centre - curve.start, along);
    }
    return curve.centre + unit(centre - curve.centre) * curve.radius;
}

double normalAngle(double angle)
{
    angle = std::fmod(angle, 2.0 * M_PI);
    return angle < 0.0 ? angle + 2.0 * M_PI : angle;
}

// Counter-clockwise from `from`, how far round `to` lies.
double ccwFrom(double from, double to) { return normalAngle(to - from); }

// Cuts (or lengthens) the curve at the touch point, keeping the part the
// pick lies on.
void trimAt(const Curve& curve, V2 touch, V2 pick, double z)
{
    if (curve.line) {
        const OdGePoint3d at(touch.x, touch.y, z);
        if (dot(pick - touch, curve.end - curve.start) > 0.0)
            curve.line->setStartPoint(at);
        else
            curve.line->setEndPoint(at);
        return;
    }
    const double from = normalAngle(curve.arc->startAngle());
    const double sweep = ccwFrom(from, curve.arc->endAngle());
    const double at = normalAngle(std::atan2(touch.y - curve.centre.y, touch.x - curve.centre.x));
    const double picked = ccwFrom(from, std::atan2(pick.y - curve.centre.y, pick.x - curve.centre.x));
    const double cut = ccwFrom(from, at);
    if (cut <= sweep + kTolerance) {
        // Inside the arc: the side with the pick stays.
        if (picked < cut)
            curve.arc->setEndAngle(at);
        else
            curve.arc->setStartAngle(at);
        return;
    }
    // Beyond the arc: the nearer end reaches out to it.
    if (cut - sweep < 2.0 * M_PI - cut)
        curve.arc->setEndAngle(at);
    else
        curve.arc->setStartAngle(at);
}
} // namespace

bool CKrCornerEngine::FilletCurves(double radius)
{
    if (!m_owner || m_ids.size() != 2 || m_picks.size() != 2 || radius <= 0.0)
        return false;
    const OdDbObjectPtr firstObject = m_ids[0].openObject(OdDb::kForWrite);
    const OdDbObjectPtr secondObject = m_ids[1].openObject(OdDb::kForWrite);
    Curve first, second;
    if (firstObject.get() == secondObject.get() || !curveOf(firstObject.get(), first) ||
        !curveOf(secondObject.get(), second) || (first.line && second.line))
        return false; // two lines are joined at their corner only
    const V2 pickA = v2(m_picks[0]), pickB = v2(m_picks[1]);
    // Of every centre that touches both, the one whose touch points lie
    // nearest the picks.
    std::vector<V2> centres;
    for (const Locus& a : lociOf(first, radius))
        for (const Locus& b : lociOf(second, radius))
            meet(a, b, centres);
    if (centres.empty())
        return false;
    double best = 0.0;
    V2 centre;
    for (size_t i = 0; i < centres.size(); ++i) {
        const double score = length(touchPoint(first, centres[i]) - pickA) + length(touchPoint(second, centres[i]) - pickB);
        if (i == 0 || score < best) {
            best = score;
            centre = centres[i];
        }
    }
    const V2 touchA = touchPoint(first, centre), touchB = touchPoint(second, centre);
    const double z = first.line ? first.line->startPoint().z : first.arc->center().z;
    trimAt(first, touchA, pickA, z);
    trimAt(second, touchB, pickB, z);
    auto arc = OdRxObjectImpl<OdDbArc>::createObject();
    arc->setCenter(OdGePoint3d(centre.x, centre.y, z));
    arc->setRadius(radius);
    double from = std::atan2(touchA.y - centre.y, touchA.x - centre.x);
    double to = std::atan2(touchB.y - centre.y, touchB.x - centre.x);
    if (ccwFrom(from, to) > M_PI)
        std::swap(from, to);
    arc->setStartAngle(from);
    arc->setEndAngle(to);
    arc->setPropertiesFrom(OdDbEntity::cast(firstObject.get()));
    m_owner->appendEntity(arc.get());
    return true;
}

namespace {
// Where a chamfer meets one of its curves: `distance` from the crossing x
// along the part of the curve the pick keeps. False when the curve is not
// that long there.
struct ChamferEnd
{
    V2 point;
    bool keepsStart = false; // a line keeps its start, an arc its start angle
    double angle = 0.0;      // an arc's new end or start angle
};

bool chamferEnd(const Curve& curve, V2 x, V2 pick, double distance, ChamferEnd& end)
{
    if (curve.line) {
        V2 leg;
        double legLength = 0.0;
        if (!legOf(*curve.line, x, pick, leg, legLength, end.keepsStart) || distance > legLength + kTolerance)
            return false;
        end.point = x + leg * distance;
        return true;
    }
    const double r = curve.radius;
    const double from = normalAngle(curve.arc->startAngle());
    const double sweep = ccwFrom(from, curve.arc->endAngle());
    const double atX = std::atan2(x.y - curve.centre.y, x.x - curve.centre.x);
    const double cut = ccwFrom(from, atX);
    const double picked = ccwFrom(from, std::atan2(pick.y - curve.centre.y, pick.x - curve.centre.x));
    double available = 0.0;
    if (cut <= sweep + kTolerance) {
        // The crossing lies on the arc: the side with the pick stays.
        end.keepsStart = picked < cut;
        available = end.keepsStart ? cut * r : (sweep - cut) * r;
    } else if (cut - sweep < 2.0 * M_PI - cut) {
        end.keepsStart = true; // beyond the end, which reaches out to it
        available = cut * r;
    } else {
        end.keepsStart = false; // before the start
        available = (sweep + 2.0 * M_PI - cut) * r;
    }
    if (distance > available + kTolerance)
        return false;
    end.angle = end.keepsStart ? atX - distance / r : atX + distance / r;
    end.point = curve.centre + V2{std::cos(end.angle), std::sin(end.angle)} * r;
    return true;
}

void applyChamferEnd(const Curve& curve, const ChamferEnd& end, double z)
{
    if (curve.line) {
        const OdGePoint3d at(end.point.x, end.point.y, z);
        if (end.keepsStart)
            curve.line->setEndPoint(at);
        else
            curve.line->setStartPoint(at);
    } else if (end.keepsStart) {
        curve.arc->setEndAngle(end.angle);
    } else {
        curve.arc->setStartAngle(end.angle);
    }
}

std::vector<Locus> wholeCurve(const Curve& curve)
{
    if (curve.line)
        return {{true, curve.start, unit(curve.end - curve.start), {}, 0.0}};
    return {{false, {}, {}, curve.centre, curve.radius}};
}
} // namespace

bool CKrCornerEngine::ChamferCurves(double first, double second)
{
    if (!m_owner || m_ids.size() != 2 || m_picks.size() != 2 || first < 0.0 || second < 0.0)
        return false;
    const OdDbObjectPtr firstObject = m_ids[0].openObject(OdDb::kForWrite);
    const OdDbObjectPtr secondObject = m_ids[1].openObject(OdDb::kForWrite);
    Curve a, b;
    if (firstObject.get() == secondObject.get() || !curveOf(firstObject.get(), a) ||
        !curveOf(secondObject.get(), b) || (a.line && b.line))
        return false; // two lines are cut at their corner only
    // The crossing of both (extended) curves nearest the picks.
    std::vector<V2> crossings;
    meet(wholeCurve(a).front(), wholeCurve(b).front(), crossings);
    if (crossings.empty())
        return false;
    const V2 pickA = v2(m_picks[0]), pickB = v2(m_picks[1]);
    V2 x = crossings.front();
    for (const V2& c : crossings)
        if (length(c - pickA) + length(c - pickB) < length(x - pickA) + length(x - pickB))
            x = c;
    ChamferEnd endA, endB;
    if (!chamferEnd(a, x, pickA, first, endA) || !chamferEnd(b, x, pickB, second, endB))
        return false;
    const double z = a.line ? a.line->startPoint().z : a.arc->center().z;
    applyChamferEnd(a, endA, z);
    applyChamferEnd(b, endB, z);
    if (first == 0.0 && second == 0.0)
        return true; // they meet
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(OdGePoint3d(endA.point.x, endA.point.y, z));
    line->setEndPoint(OdGePoint3d(endB.point.x, endB.point.y, z));
    line->setPropertiesFrom(OdDbEntity::cast(firstObject.get()));
    m_owner->appendEntity(line.get());
    return true;
}

CKrCornerEngine::CKrCornerEngine(CKrDocument* document, OdDbBlockTableRecord* owner, const OdArray<OdDbObjectId>& ids,
                                 const OdArray<OdGePoint3d>& picks)
    : m_document(document), m_owner(owner), m_ids(ids), m_picks(picks)
{
}

CKrCornerEngine::CKrCornerEngine(CKrDocument* document, OdDbBlockTableRecord* owner, const OdDbObjectId& polyline)
    : m_document(document), m_owner(owner), m_polyline(polyline)
{
}

double CKrCornerEngine::DrawingLength(const char* name) const
{
    OdDbDatabase* database = m_owner ? m_owner->database() : nullptr;
    const OdResBufPtr value = database ? database->findHeaderVar(OdString(name)) : OdResBufPtr();
    return value ? value->getDouble() : 0.0;
}

bool CKrCornerEngine::JoinLines(const Cut& cut)
{
    if (!m_owner || m_ids.size() != 2 || m_picks.size() != 2 || cut.first < 0.0 || cut.second < 0.0)
        return false;
    const OdDbObjectPtr firstObject = m_ids[0].openObject(OdDb::kForWrite);
    const OdDbObjectPtr secondObject = m_ids[1].openObject(OdDb::kForWrite);
    auto* first = OdDbLine::cast(firstObject.get());
    auto* second = OdDbLine::cast(secondObject.get());
    if (!first || !second || first == second)
        return false;
    const double z = first->startPoint().z;
    V2 x;
    if (!lineIntersection(v2(first->startPoint()), v2(first->endPoint()) - v2(first->startPoint()),
                          v2(second->startPoint()), v2(second->endPoint()) - v2(second->startPoint()), x))
        return false;
    V2 legA, legB;
    double lengthA = 0.0, lengthB = 0.0;
    bool keepsStartA = false, keepsStartB = false;
    if (!legOf(*first, x, v2(m_picks[0]), legA, lengthA, keepsStartA) ||
        !legOf(*second, x, v2(m_picks[1]), legB, lengthB, keepsStartB))
        return false;
    Corner corner;
    const bool meet = cut.first == 0.0 && (cut.arc || cut.second == 0.0);
    if (meet) {
        if (std::fabs(cross(legA, legB)) < kTolerance)
            return false;
        corner.first = corner.second = x;
    } else if (!cutCorner(x, legA, lengthA, legB, lengthB, cut.first, cut.second, cut.arc, corner)) {
        return false;
    }
    const auto place = [z](OdDbLine& line, bool keepsStart, V2 point) {
        const OdGePoint3d at(point.x, point.y, z);
        if (keepsStart)
            line.setEndPoint(at);
        else
            line.setStartPoint(at);
    };
    place(*first, keepsStartA, corner.first);
    place(*second, keepsStartB, corner.second);
    if (meet)
        return true;
    if (cut.arc) {
        auto arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter(OdGePoint3d(corner.centre.x, corner.centre.y, z));
        arc->setRadius(corner.radius);
        double from = std::atan2(corner.first.y - corner.centre.y, corner.first.x - corner.centre.x);
        double to = std::atan2(corner.second.y - corner.centre.y, corner.second.x - corner.centre.x);
        // Arcs run counter-clockwise: start where the shorter way begins.
        double sweep = std::fmod(to - from + 4.0 * M_PI, 2.0 * M_PI);
        if (sweep > M_PI)
            std::swap(from, to);
        arc->setStartAngle(from);
        arc->setEndAngle(to);
        arc->setPropertiesFrom(first);
        m_owner->appendEntity(arc.get());
    } else {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(corner.first.x, corner.first.y, z));
        line->setEndPoint(OdGePoint3d(corner.second.x, corner.second.y, z));
        line->setPropertiesFrom(first);
        m_owner->appendEntity(line.get());
    }
    return true;
}

namespace {
// A polyline segment from `start` to `end`: straight, or an arc of the
// bulge (positive counter-clockwise) about `centre`.
struct Segment
{
    V2 start, end;
    double bulge = 0.0;
    V2 centre;
    double radius = 0.0;
    double sense = 1.0;   // +1 counter-clockwise, -1 clockwise
    double length = 0.0;  // along the segment

    bool isLine() const { return bulge == 0.0; }
};

Segment segmentOf(V2 start, V2 end, double bulge)
{
    Segment s;
    s.start = start;
    s.end = end;
    s.bulge = bulge;
    const double chord = length(end - start);
    if (bulge == 0.0 || chord < kTolerance) {
        s.bulge = 0.0;
        s.length = chord;
        return s;
    }
    const double sweep = 4.0 * std::atan(std::fabs(bulge));
    s.sense = bulge > 0.0 ? 1.0 : -1.0;
    s.radius = chord / (2.0 * std::sin(sweep / 2.0));
    // The centre lies on the chord's perpendicular, to the left of the way
    // for a counter-clockwise arc of less than half a turn.
    const V2 middle = (start + end) * 0.5;
    const V2 along = unit(end - start);
    const V2 left{-along.y, along.x};
    const double apothem = (chord / 2.0) / std::tan(sweep / 2.0);
    s.centre = middle + left * (apothem * s.sense);
    s.length = sweep * s.radius;
    return s;
}

// Of a point on the segment's line or circle: how far along the segment
// it lies from the start (may be below 0 or beyond the length).
double positionOn(const Segment& s, V2 p)
{
    if (s.isLine())
        return dot(p - s.start, unit(s.end - s.start));
    const double a0 = std::atan2(s.start.y - s.centre.y, s.start.x - s.centre.x);
    const double a1 = std::atan2(p.y - s.centre.y, p.x - s.centre.x);
    double turn = s.sense > 0.0 ? ccwFrom(a0, a1) : ccwFrom(a1, a0);
    // A point off the arc is read from the nearer end: one just before
    // the start would otherwise read as almost a whole turn.
    if (turn * s.radius > s.length && (2.0 * M_PI - turn) * s.radius < turn * s.radius - s.length)
        turn -= 2.0 * M_PI;
    return turn * s.radius;
}

V2 pointAt(const Segment& s, double position)
{
    if (s.isLine())
        return s.start + unit(s.end - s.start) * position;
    const double a0 = std::atan2(s.start.y - s.centre.y, s.start.x - s.centre.x);
    const double a = a0 + s.sense * position / s.radius;
    return s.centre + V2{std::cos(a), std::sin(a)} * s.radius;
}

// The way the segment runs at a point of it.
V2 directionAt(const Segment& s, V2 p)
{
    if (s.isLine())
        return unit(s.end - s.start);
    const V2 radial = unit(p - s.centre);
    return V2{-radial.y, radial.x} * s.sense;
}

// The bulge of the part of the segment's arc from a to b (0 for a line).
double partBulge(const Segment& s, V2 a, V2 b)
{
    if (s.isLine())
        return 0.0;
    const double from = std::atan2(a.y - s.centre.y, a.x - s.centre.x);
    const double to = std::atan2(b.y - s.centre.y, b.x - s.centre.x);
    const double sweep = s.sense > 0.0 ? ccwFrom(from, to) : ccwFrom(to, from);
    return s.sense * std::tan(sweep / 4.0);
}

Locus lineLocus(V2 point, V2 direction) { return {true, point, direction, {}, 0.0}; }
Locus circleLocus(V2 centre, double radius) { return {false, {}, {}, centre, radius}; }

std::vector<Locus> segmentLoci(const Segment& s, double r)
{
    std::vector<Locus> loci;
    if (s.isLine()) {
        const V2 along = unit(s.end - s.start);
        const V2 normal{-along.y, along.x};
        for (double side : {1.0, -1.0})
            loci.push_back(lineLocus(s.start + normal * (side * r), along));
    } else {
        loci.push_back(circleLocus(s.centre, s.radius + r));
        if (s.radius > r + kTolerance)
            loci.push_back(circleLocus(s.centre, s.radius - r));
    }
    return loci;
}

V2 touchOn(const Segment& s, V2 centre)
{
    if (s.isLine()) {
        const V2 along = unit(s.end - s.start);
        return s.start + along * dot(centre - s.start, along);
    }
    return s.centre + unit(centre - s.centre) * s.radius;
}

// The corner between `in` (ending at the vertex) and `out` (starting
// there) with at least one arc: the cut ends on `in` no further back than
// inLeft and on `out` no further on than outLeft. A fillet is the arc of
// radius `first` touching both that the way runs through smoothly; a
// chamfer cuts `first` back along `in` and `second` on along `out`.
bool cutCurvedCorner(const Segment& in, double inLeft, const Segment& out, double outLeft, double first,
                     double second, bool arc, Corner& corner)
{
    constexpr double kSmooth = 1e-9;
    if (!arc) {
        if (first > inLeft + kTolerance || second > outLeft + kTolerance)
            return false;
        corner.first = pointAt(in, in.length - first);
        corner.second = pointAt(out, second);
        corner.bulge = 0.0;
        return true;
    }
    const double r = first;
    std::vector<V2> centres;
    for (const Locus& a : segmentLoci(in, r))
        for (const Locus& b : segmentLoci(out, r))
            meet(a, b, centres);
    bool found = false;
    double best = 0.0;
    for (const V2& c : centres) {
        const V2 a = touchOn(in, c), b = touchOn(out, c);
        const double back = in.length - positionOn(in, a);
        const double on = positionOn(out, b);
        if (back < -kTolerance || back > inLeft + kTolerance || on < -kTolerance || on > outLeft + kTolerance ||
            back + on < kTolerance)
            continue;
        // The way leaves `in` at a along the fillet and joins `out` at b.
        const V2 radialA = unit(a - c), radialB = unit(b - c);
        const V2 wayA = directionAt(in, a), wayB = directionAt(out, b);
        const double sense = cross(radialA, wayA) > 0.0 ? 1.0 : -1.0;
        const V2 filletA = V2{-radialA.y, radialA.x} * sense;
        const V2 filletB = V2{-radialB.y, radialB.x} * sense;
        if (dot(filletA, wayA) < 1.0 - kSmooth || dot(filletB, wayB) < 1.0 - kSmooth)
            continue;
        if (found && back + on >= best)
            continue;
        found = true;
        best = back + on;
        const double from = std::atan2(radialA.y, radialA.x), to = std::atan2(radialB.y, radialB.x);
        const double sweep = sense > 0.0 ? ccwFrom(from, to) : ccwFrom(to, from);
        corner.first = a;
        corner.second = b;
        corner.centre = c;
        corner.radius = r;
        corner.bulge = sense * std::tan(sweep / 4.0);
    }
    return found;
}
} // namespace

bool CKrCornerEngine::JoinPolylineVertices(const Cut& cut)
{
    const OdDbObjectPtr object = m_polyline.openObject(OdDb::kForWrite);
    auto* polyline = OdDbPolyline::cast(object.get());
    if (!polyline || cut.first <= 0.0 || (!cut.arc && cut.second <= 0.0))
        return false;
    const unsigned count = polyline->numVerts();
    const bool closed = polyline->isClosed();
    // A corner needs two segments: three vertices, or two closed (a line
    // and an arc back).
    if (count < (closed ? 2u : 3u))
        return false;
    struct Vertex
    {
        V2 point;
        double bulge;
    };
    std::vector<Vertex> vertices;
    for (unsigned i = 0; i < count; ++i) {
        OdGePoint2d point;
        polyline->getPointAt(i, point);
        vertices.push_back({{point.x, point.y}, polyline->getBulgeAt(i)});
    }
    // The original segment starting at each vertex.
    std::vector<Segment> segments;
    for (unsigned i = 0; i < count; ++i)
        segments.push_back(segmentOf(vertices[i].point, vertices[(i + 1) % count].point, vertices[i].bulge));
    // What each segment has left after the cuts at its start.
    std::vector<double> used(count, 0.0);
    // Each vertex of the result, and the original segment that starts
    // there (-1 for a fillet's or chamfer's own): an arc segment cut at
    // either end gets the bulge of what is left of it at the end.
    std::vector<Vertex> result;
    std::vector<int> origin;
    bool changed = false;
    for (unsigned i = 0; i < count; ++i) {
        const bool inner = closed || (i > 0 && i + 1 < count);
        const unsigned previous = (i + count - 1) % count;
        const unsigned next = (i + 1) % count;
        Corner corner;
        bool cutHere = false;
        if (inner && segments[previous].length > kTolerance && segments[i].length > kTolerance) {
            const V2 x = vertices[i].point;
            // The previous segment may already have lost part to the cut at
            // its start (one still to come, around a closed polyline's end,
            // may take half); the next one keeps half for a cut at its end.
            const double previousLength = segments[previous].length;
            const double previousLeft = previous > i ? previousLength / 2.0 : previousLength - used[previous];
            const bool nextIsCorner = closed || next + 1 < count;
            const double nextLeft = nextIsCorner ? segments[i].length / 2.0 : segments[i].length;
            const double second = cut.arc ? cut.first : cut.second;
            if (segments[previous].isLine() && segments[i].isLine()) {
                const V2 toPrevious = vertices[previous].point - x;
                const V2 toNext = vertices[next].point - x;
                cutHere = cutCorner(x, unit(toPrevious), previousLeft, unit(toNext), nextLeft, cut.first, second,
                                    cut.arc, corner);
            } else {
                cutHere = cutCurvedCorner(segments[previous], previousLeft, segments[i], nextLeft, cut.first, second,
                                          cut.arc, corner);
            }
            if (cutHere)
                used[i] = segments[i].isLine() ? length(corner.second - x) : positionOn(segments[i], corner.second);
        }
        if (!cutHere) {
            result.push_back(vertices[i]);
            origin.push_back(int(i));
            continue;
        }
        // The arc's bulge follows the polyline's way through the corner.
        result.push_back({corner.first, cut.arc ? corner.bulge : 0.0});
        origin.push_back(-1);
        result.push_back({corner.second, vertices[i].bulge});
        origin.push_back(int(i));
        changed = true;
    }
    if (!changed)
        return false;
    for (size_t k = 0; k < result.size(); ++k) {
        if (origin[k] < 0 || segments[origin[k]].isLine() || (!closed && k + 1 == result.size()))
            continue;
        result[k].bulge = partBulge(segments[origin[k]], result[k].point, result[(k + 1) % result.size()].point);
    }
    while (polyline->numVerts() > 0)
        polyline->removeVertexAt(polyline->numVerts() - 1);
    for (unsigned i = 0; i < result.size(); ++i)
        polyline->addVertexAt(i, OdGePoint2d(result[i].point.x, result[i].point.y), result[i].bulge);
    return true;
}

bool CKrFilletEngine::FilletEntities()
{
    const double radius = DrawingLength("FILLETRAD");
    if (JoinLines({radius, radius, true}))
        return true;
    // Not two lines that meet: an arc among them is filleted as a circle.
    return FilletCurves(radius);
}

bool CKrFilletEngine::FilletPolyline()
{
    const double radius = DrawingLength("FILLETRAD");
    return JoinPolylineVertices({radius, radius, true});
}

bool CKrChamferEngine::ChamferEntities()
{
    const double first = DrawingLength("CHAMFERA"), second = DrawingLength("CHAMFERB");
    if (JoinLines({first, second, false}))
        return true;
    // Not two lines that meet: an arc among them is cut along its length.
    return ChamferCurves(first, second);
}

bool CKrChamferEngine::ChamferPolyline()
{
    return JoinPolylineVertices({DrawingLength("CHAMFERA"), DrawingLength("CHAMFERB"), false});
}
