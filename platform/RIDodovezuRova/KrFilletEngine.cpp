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
} // namespace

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

bool CKrCornerEngine::JoinPolylineVertices(const Cut& cut)
{
    const OdDbObjectPtr object = m_polyline.openObject(OdDb::kForWrite);
    auto* polyline = OdDbPolyline::cast(object.get());
    if (!polyline || cut.first <= 0.0 || (!cut.arc && cut.second <= 0.0))
        return false;
    const unsigned count = polyline->numVerts();
    const bool closed = polyline->isClosed();
    if (count < 3)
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
    // What each segment has left after the cuts at its start.
    std::vector<double> used(count, 0.0);
    std::vector<Vertex> result;
    bool changed = false;
    for (unsigned i = 0; i < count; ++i) {
        const bool inner = closed || (i > 0 && i + 1 < count);
        const unsigned previous = (i + count - 1) % count;
        const unsigned next = (i + 1) % count;
        Corner corner;
        bool cutHere = false;
        if (inner && vertices[previous].bulge == 0.0 && vertices[i].bulge == 0.0) {
            const V2 x = vertices[i].point;
            const V2 toPrevious = vertices[previous].point - x;
            const V2 toNext = vertices[next].point - x;
            // The previous segment may already have lost part to the cut at
            // its start (one still to come, around a closed polyline's end,
            // may take half); the next one keeps half for a cut at its end.
            const double previousLeft =
                previous > i ? length(toPrevious) / 2.0 : length(toPrevious) - used[previous];
            const bool nextIsCorner = closed || next + 1 < count;
            const double nextLeft = nextIsCorner ? length(toNext) / 2.0 : length(toNext);
            cutHere = cutCorner(x, unit(toPrevious), previousLeft, unit(toNext), nextLeft, cut.first,
                                cut.arc ? cut.first : cut.second, cut.arc, corner);
            if (cutHere)
                used[i] = length(corner.second - x);
        }
        if (!cutHere) {
            result.push_back(vertices[i]);
            continue;
        }
        // The arc's bulge follows the polyline's way through the corner.
        result.push_back({corner.first, cut.arc ? corner.bulge : 0.0});
        result.push_back({corner.second, vertices[i].bulge});
        changed = true;
    }
    if (!changed)
        return false;
    while (polyline->numVerts() > 0)
        polyline->removeVertexAt(polyline->numVerts() - 1);
    for (unsigned i = 0; i < result.size(); ++i)
        polyline->addVertexAt(i, OdGePoint2d(result[i].point.x, result[i].point.y), result[i].bulge);
    return true;
}

bool CKrFilletEngine::FilletEntities()
{
    const double radius = DrawingLength("FILLETRAD");
    return JoinLines({radius, radius, true});
}

bool CKrFilletEngine::FilletPolyline()
{
    const double radius = DrawingLength("FILLETRAD");
    return JoinPolylineVertices({radius, radius, true});
}

bool CKrChamferEngine::ChamferEntities() { return JoinLines({DrawingLength("CHAMFERA"), DrawingLength("CHAMFERB"), false}); }

bool CKrChamferEngine::ChamferPolyline()
{
    return JoinPolylineVertices({DrawingLength("CHAMFERA"), DrawingLength("CHAMFERB"), false});
}
