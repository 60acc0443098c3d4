/*
 * Finds the closed boundary around a picked point and hands it to a hatch as contours of vertices
 * and bulges. Search maps the drawing's objects into the hatch plane as straight or arc pieces.
 * CalculateBoundaryData then bridges gaps, cuts the pieces where they meet, merges their ends
 * through VertexTable and walks half-edges around every face. The smallest face holding the point
 * becomes the first contour of CKrBoundaryData, and outlines of unconnected groups inside it
 * follow as islands. Apart from that search, createEdgesArraysForBlkRef turns closed curves of a
 * block reference into hatch edge lists.
 */
#include "KrHatchEngine.h"
#include "KrCurvesHelper.h"
#include "KrDocumentManager.h"
#include "KrIntersect.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include "OdGeTol.h"
#include <algorithm>
#include <cmath>
#include <map>

namespace {
constexpr double kPi = 3.14159265358979323846;

// --- boundary data ---------------------------------------------------------------------

void setBit(std::vector<OdUInt32>& words, int j, bool on)
{
    // The words grow even when the bit is off, so the word for every contour exists. Bit 35, for
    // example, is bit 3 of word 1. An off value does not clear a bit that is already set, so the
    // words must be emptied together with the contours.
    if (size_t(j / 32) >= words.size())
        words.resize(size_t(j / 32) + 1, 0);
    if (on)
        words[size_t(j / 32)] |= 1u << (j % 32);
}

// Two closed contours may start at different vertices, so every rotation is tried: A B C D equals
// C D A B at shift 2. The direction must agree, as a reversed order is not tried. The source
// objects play no part in the comparison.
bool sameContour(const CKrBoundaryData::Contour& a, const CKrBoundaryData::Contour& b, const OdGeTol& tol)
{
    const size_t n = a.vertices.size();
    if (n != b.vertices.size() || a.edges.size() != b.edges.size())
        return false;
    if (n == 0)
        return true;
    // A bulge that is missing from the list counts as 0, so a contour without bulges equals the
    // same one with explicit zeros.
    const auto bulge = [](const CKrBoundaryData::Contour& c, size_t i) { return i < c.bulges.size() ? c.bulges[i] : 0.0; };
    for (size_t shift = 0; shift < n; ++shift) {
        bool equal = true;
        for (size_t i = 0; i < n && equal; ++i) {
            const size_t k = (i + shift) % n;
            equal = odgeIsEqualTo(a.vertices[i], b.vertices[k], tol) &&
                    std::fabs(bulge(a, i) - bulge(b, k)) <= tol.equalVector();
        }
        if (equal)
            return true;
    }
    return false;
}

// --- the search ------------------------------------------------------------------------

// A piece of curve in the plane: from a to b, straight or an arc of that
// bulge (tan of a quarter of its signed sweep).
struct Piece
{
    // A positive bulge turns counter-clockwise from a to b. A half circle has bulge 1, a quarter
    // circle about 0.414, and 0 marks a straight piece.
    OdGePoint2d a, b;
    double bulge = 0.0;
    int source = -1; // index of the object; -1 for a gap joined
    bool text = false;
};

// The circle behind a bulged piece. The start is the angle of point a seen from the centre, and
// the sweep is signed, negative for clockwise.
struct ArcData
{
    OdGePoint2d c;
    double r = 0.0, start = 0.0, sweep = 0.0;
};

// Needs a bulge other than 0 and two different ends, since it divides by the sine of half the
// sweep and by the chord. From (0,0) to (2,0) with bulge 1 the sweep is pi, the radius 1, the
// centre (1,0) and the start angle pi.
ArcData arcOf(const Piece& p)
{
    ArcData d;
    const double sweep = 4.0 * std::atan(p.bulge);
    const double chord = std::hypot(p.b.x - p.a.x, p.b.y - p.a.y);
    d.r = chord / (2.0 * std::fabs(std::sin(sweep / 2.0)));
    const OdGePoint2d mid((p.a.x + p.b.x) / 2.0, (p.a.y + p.b.y) / 2.0);
    const double ux = (p.b.x - p.a.x) / chord, uy = (p.b.y - p.a.y) / chord;
    // For a counter-clockwise arc shorter than half a turn the centre lies left of the chord.
    // Beyond half a turn the cosine turns negative and moves it to the other side; clockwise arcs
    // mirror this.
    const double h = d.r * std::cos(sweep / 2.0) * (sweep > 0.0 ? 1.0 : -1.0);
    d.c = OdGePoint2d(mid.x - uy * h, mid.y + ux * h);
    d.start = std::atan2(p.a.y - d.c.y, p.a.x - d.c.x);
    d.sweep = sweep;
    return d;
}

// For an arc, t = 0 and t = 1 give the ends only up to rounding, so code that needs the exact ends
// takes a and b themselves. With the half circle from (0,0) to (2,0) and bulge 1, t = 0.5 gives
// (1,-1).
OdGePoint2d pointAt(const Piece& p, double t)
{
    if (p.bulge == 0.0)
        return OdGePoint2d(p.a.x + (p.b.x - p.a.x) * t, p.a.y + (p.b.y - p.a.y) * t);
    const ArcData d = arcOf(p);
    const double angle = d.start + d.sweep * t;
    return OdGePoint2d(d.c.x + d.r * std::cos(angle), d.c.y + d.r * std::sin(angle));
}

// The parameter (0 to 1) of a point on the piece.
double paramOf(const Piece& p, const OdGePoint2d& q)
{
    if (p.bulge == 0.0) {
        const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y;
        const double len2 = dx * dx + dy * dy;
        // The point is projected on the line and the result is not clamped, so a point beyond an
        // end gives a value below 0 or above 1.
        return len2 > 0.0 ? ((q.x - p.a.x) * dx + (q.y - p.a.y) * dy) / len2 : 0.0;
    }
    const ArcData d = arcOf(p);
    double delta = std::atan2(q.y - d.c.y, q.x - d.c.x) - d.start;
    if (d.sweep > 0.0) {
        // The angle is brought round into the direction of the sweep, so an arc's parameter is
        // never negative. A point just before the start of a quarter arc comes out near 4 and
        // falls outside the range kept when pieces are cut.
        while (delta < 0.0)
            delta += 2.0 * kPi;
    } else {
        while (delta > 0.0)
            delta -= 2.0 * kPi;
    }
    return delta / d.sweep;
}

// The piece as a drawing object in the plane z = 0, for the kernel's
// intersection of curves.
OdDbEntityPtr pieceEntity(const Piece& p)
{
    if (p.bulge == 0.0) {
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(p.a.x, p.a.y, 0.0));
        line->setEndPoint(OdGePoint3d(p.b.x, p.b.y, 0.0));
        return OdDbEntityPtr(line);
    }
    const ArcData d = arcOf(p);
    OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
    arc->setCenter(OdGePoint3d(d.c.x, d.c.y, 0.0));
    arc->setRadius(d.r);
    // Counter-clockwise from the start angle to the end angle.
    const double from = d.sweep > 0.0 ? d.start : d.start + d.sweep;
    // An arc object runs counter-clockwise only, so a clockwise piece with start 0 and sweep -pi/2
    // becomes the arc from -pi/2 to 0. The piece's direction is lost in the object, which is why
    // cuts are measured with paramOf on the piece.
    arc->setStartAngle(from);
    arc->setEndAngle(from + std::fabs(d.sweep));
    return OdDbEntityPtr(arc);
}

// The tangent direction (angle) where the piece leaves its start, or, run
// backwards, its end.
double leaveAngle(const Piece& p, bool backwards)
{
    // The tangent at an end differs from the chord by half the sweep. For the half circle from
    // (0,0) to (2,0) with bulge 1 the chord angle is 0 and the piece leaves at -pi/2, straight
    // down. Run backwards it gives pi plus pi/2, which is straight down as well.
    const double chord = backwards ? std::atan2(p.a.y - p.b.y, p.a.x - p.b.x) : std::atan2(p.b.y - p.a.y, p.b.x - p.a.x);
    const double half = 2.0 * std::atan(p.bulge); // half the signed sweep
    return backwards ? chord + half : chord - half;
}

// The points of the piece for containment and area tests.
void flatten(const Piece& p, bool backwards, std::vector<OdGePoint2d>& out)
{
    // 64 steps make a full turn, so a half circle gets 32 points, and no arc gets fewer than 4.
    // The last point is left out because the next piece of a face begins with it, which keeps
    // doubled points out of the outline.
    const int steps = p.bulge == 0.0 ? 1 : std::max(4, int(std::ceil(std::fabs(4.0 * std::atan(p.bulge)) / (2.0 * kPi) * 64)));
    for (int i = 0; i < steps; ++i) {
        const double t = double(i) / steps;
        out.push_back(pointAt(p, backwards ? 1.0 - t : t));
    }
}

// The area is signed: a unit square run counter-clockwise gives 1 and run clockwise -1. The search
// relies on the sign to tell an enclosed region from the outer outline of a group.
double polygonArea(const std::vector<OdGePoint2d>& pts)
{
    double twice = 0.0;
    for (size_t i = 0, n = pts.size(); i < n; ++i)
        twice += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
    return twice / 2.0;
}

// Collects the pieces in plane coordinates. toPlane and planeNormal must be set before the first
// addEntity, as map and facing use them. The source number of a piece is an index into sources, so
// that list may only grow while pieces refer to it.
struct Search
{
    OdGeMatrix3d toPlane;
    OdGeVector3d planeNormal;
    std::vector<Piece> pieces;
    std::vector<OdDbObjectId> sources;
    double scale = 1.0;

    void add(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, int source, bool text)
    {
        // Equal ends are refused because arcOf divides by the chord. A full circle therefore has
        // to come in as two pieces.
        if (a == b || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
            !std::isfinite(bulge))
            return;
        pieces.push_back(Piece{a, b, bulge, source, text});
    }
    OdGePoint2d map(const OdGePoint3d& p) const
    {
        // The height above the plane is dropped, so an object lying off the plane takes part with
        // its projection.
        const OdGePoint3d q = toPlane * p;
        return OdGePoint2d(q.x, q.y);
    }
    // +1 or -1 when the normal is the plane's (or its opposite), 0 otherwise.
    double facing(const OdGeVector3d& normal) const
    {
        // The sign tells whether an arc that is counter-clockwise about its own normal stays so in
        // the plane or must have its bulge negated. With 0 the object is tilted and a bulge cannot
        // describe its projection.
        const double d = normal.normal().dotProduct(planeNormal);
        return std::fabs(std::fabs(d) - 1.0) < 1e-9 ? (d > 0.0 ? 1.0 : -1.0) : 0.0;
    }
    void addPolyline(const std::vector<OdGePoint3d>& points, bool closed, int source)
    {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            add(map(points[i]), map(points[i + 1]), 0.0, source, false);
        // Two points get no closing side, since it would only run back over the first one.
        if (closed && points.size() > 2)
            add(map(points.back()), map(points.front()), 0.0, source, false);
    }

    void addEntity(const OdDbEntity* e, int source)
    {
        // Each branch returns, so an object is entered through one of them only. Arcs are asked
        // for before circles, so an arc cannot end up as a full circle.
        if (const OdDbArc* arc = OdDbArc::cast(const_cast<OdDbEntity*>(e))) {
            OdGePoint3d s, t;
            arc->getStartPoint(s);
            arc->getEndPoint(t);
            // An arc through angle 0 has an end angle below its start. From 350 to 10 degrees the
            // difference is -340, and a full turn added gives a sweep of 20 degrees and a bulge of
            // tan(5 degrees), about 0.087.
            double sweep = std::fmod(arc->endAngle() - arc->startAngle(), 2.0 * kPi);
            if (sweep <= 0.0)
                sweep += 2.0 * kPi;
            const double f = facing(arc->normal());
            if (f != 0.0) {
                add(map(s), map(t), f * std::tan(sweep / 4.0), source, false);
            } else {
                std::vector<OdGePoint3d> pts;
                // A tilted arc projects to part of an ellipse, so it is replaced by 32 chords. Its
                // angles count from the arbitrary x axis that belongs to its normal, so those axes
                // are rebuilt here to find the points.
                const OdGeVector3d n = arc->normal().normal(), x = odgeArbitraryXAxis(n), y = n.crossProduct(x);
                for (int i = 0; i <= 32; ++i) {
                    const double a = arc->startAngle() + sweep * i / 32;
                    pts.push_back(arc->center() + x * (arc->radius() * std::cos(a)) + y * (arc->radius() * std::sin(a)));
                }
                addPolyline(pts, false, source);
            }
            return;
        }
        if (const OdDbCircle* circle = OdDbCircle::cast(const_cast<OdDbEntity*>(e))) {
            const OdGePoint2d c = map(circle->center());
            const double r = circle->radius();
            if (facing(circle->normal()) != 0.0) {
                // Two half turns of bulge 1, since one piece cannot start and end at the same
                // point. The sign of facing does not matter, as the whole circle looks the same
                // from either side.
                add(OdGePoint2d(c.x + r, c.y), OdGePoint2d(c.x - r, c.y), 1.0, source, false);
                add(OdGePoint2d(c.x - r, c.y), OdGePoint2d(c.x + r, c.y), 1.0, source, false);
            }
            return;
        }
        if (const OdDbLine* line = OdDbLine::cast(const_cast<OdDbEntity*>(e))) {
            add(map(line->startPoint()), map(line->endPoint()), 0.0, source, false);
            return;
        }
        if (const OdDbEllipse* ellipse = OdDbEllipse::cast(const_cast<OdDbEntity*>(e))) {
            std::vector<OdGePoint3d> pts;
            double sweep = ellipse->endParam() - ellipse->startParam();
            // An end parameter that is not above the start means that the piece of ellipse passes
            // through 0. From 5 to 1 the sweep is -4 plus a full turn, about 2.28. It is then
            // followed with 64 chords.
            if (!(sweep > 0.0))
                sweep += 2.0 * kPi;
            for (int i = 0; i <= 64; ++i)
                pts.push_back(ellipse->pointAtParam(ellipse->startParam() + sweep * i / 64));
            addPolyline(pts, false, source);
            return;
        }
        if (OdDbPolyline::cast(const_cast<OdDbEntity*>(e)) || OdDb2dPolyline::cast(const_cast<OdDbEntity*>(e))) {
            OdArray<KrCurvesHelper::GePolylineSegment3d> segments;
            if (KrCurvesHelper::ExplodePolylineToGeCurves(e, segments) != eOk)
                return;
            for (const auto& seg : segments) {
                // Type 1 is a straight segment, and all other segments are read as arcs.
                if (seg.type == 1) {
                    add(map(seg.line.startPoint()), map(seg.line.endPoint()), 0.0, source, false);
                    continue;
                }
                const OdGeCircArc3d& arc = seg.arc;
                const double sweep = arc.endAng() - arc.startAng();
                const double f = facing(arc.normal());
                if (f != 0.0) {
                    add(map(arc.evalPoint(arc.startAng())), map(arc.evalPoint(arc.endAng())), f * std::tan(sweep / 4.0),
                        source, false);
                } else {
                    std::vector<OdGePoint3d> pts;
                    for (int i = 0; i <= 32; ++i)
                        pts.push_back(arc.evalPoint(arc.startAng() + sweep * i / 32));
                    addPolyline(pts, false, source);
                }
            }
            return;
        }
        if (const OdDbSplineImpl* spline = dynamic_cast<const OdDbSplineImpl*>(e)) {
            // The spline takes part as straight chords between its sample points, so the contour
            // is as fine as that sampling.
            const OdArray<OdGePoint3d> samples = spline->samplePoints();
            addPolyline(std::vector<OdGePoint3d>(samples.begin(), samples.end()), false, source);
            return;
        }
        if (OdDbText::cast(const_cast<OdDbEntity*>(e)) || OdDbMText::cast(const_cast<OdDbEntity*>(e)) ||
            e->isA()->name() == QLatin1String("OdDbFcf")) {
            OdGeExtents3d box;
            if (e->getGeomExtents(box) != eOk)
                return;
            // A text takes part as the rectangle of its extents, not as its letters. The sides are
            // marked as text, and contourOf uses the mark to recognise a contour made of such
            // sides alone.
            const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
            const OdGePoint2d c[4] = {map(lo), map(OdGePoint3d(hi.x, lo.y, lo.z)), map(hi),
                                      map(OdGePoint3d(lo.x, hi.y, lo.z))};
            for (int i = 0; i < 4; ++i)
                add(c[i], c[(i + 1) % 4], 0.0, source, true);
        }
    }
};

// Vertices merged within the tolerance, found through a grid.
struct VertexTable
{
    // Must be above 0, since the cell size is derived from it. CalculateBoundaryData passes at
    // least 1e-9.
    double tol;
    std::map<std::pair<long long, long long>, std::vector<int>> grid;
    std::vector<OdGePoint2d> points;
    int find(const OdGePoint2d& p)
    {
        // Cells are four tolerances wide, so a stored point within reach is in the same cell or a
        // neighbouring one. With tolerance 0.25 the cells are 1 wide: 0.95 lies in cell 0 and 1.1
        // in cell 1, yet looking one cell around finds the match.
        const long long gx = (long long)std::floor(p.x / (tol * 4)), gy = (long long)std::floor(p.y / (tol * 4));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = grid.find({gx + dx, gy + dy});
                if (it == grid.end())
                    continue;
                for (int v : it->second)
                    if (std::hypot(points[size_t(v)].x - p.x, points[size_t(v)].y - p.y) <= tol)
                        return v;
            }
        // The first point of a cluster stands for all later ones and is not averaged, so a vertex
        // never moves once it has a number.
        points.push_back(p);
        grid[{gx, gy}].push_back(int(points.size()) - 1);
        return int(points.size()) - 1;
    }
};

// One direction of a piece. Every piece in the graph has two of these, each the other's twin, so
// each direction can belong to a different face. All links are indexes into the array of
// half-edges, while piece is an index into the cut parts.
struct HalfEdge
{
    int from = 0, to = 0, piece = 0;
    bool backwards = false;
    double angle = 0.0;
    int twin = -1, next = -1, face = -1;
};

// The contour of a face: its pieces, each run forwards or backwards.
struct Face
{
    std::vector<int> halfEdges;
    std::vector<OdGePoint2d> outline;
    double area = 0.0;
    int component = -1;
};
} // namespace

// --- CKrBoundaryData -----------------------------------------------------------------

void CKrBoundaryData::appendContour(const Contour& contour, bool polyline, bool textBox)
{
    // The number is taken before the contour is added, so the flags land on the bit that matches
    // its place in the list.
    const int j = int(m_contours.size());
    m_contours.push_back(contour);
    setBit(m_polylineBits, j, polyline);
    setBit(m_textBits, j, textBox);
}

void CKrBoundaryData::clear()
{
    // The three lists must be emptied together. A flag left over would stay set for the next
    // contour with that number, because setBit does not clear bits.
    m_contours.clear();
    m_polylineBits.clear();
    m_textBits.clear();
}

bool CKrBoundaryData::operator==(const CKrBoundaryData& other) const
{
    if (m_contours.size() != other.m_contours.size())
        return false;
    // Contours may come in any order, but each one of the other side can be matched once only. So
    // A, A, B does not equal A, B, B: the second A finds no partner left.
    std::vector<bool> used(m_contours.size(), false);
    for (int j = 0; j < numContours(); ++j) {
        bool found = false;
        for (int k = 0; k < other.numContours() && !found; ++k) {
            if (used[size_t(k)] || isPolyline(j) != other.isPolyline(k) || isTextBox(j) != other.isTextBox(k))
                continue;
            if (sameContour(contour(j), other.contour(k), OdGeContext::gTol)) {
                used[size_t(k)] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// --- CKrHatchEngine ------------------------------------------------------------------

bool CKrHatchEngine::CalculateBoundaryData(CKrDocument* document, OdGePoint3d point, OdArray<OdDbObjectId> boundarySet,
                                           OdGeMatrix3d planeToWorld, bool /*flag*/, double gapTolerance,
                                           CKrBoundaryData& out, std::function<bool()> abort, int /*mode*/,
                                           bool /*islands*/, bool /*retainPolylines*/, bool* cancelled)
{
    // Reset at the start, so after a false result this flag tells a cancelled search from one that
    // found nothing.
    if (cancelled)
        *cancelled = false;
    const OdDbDatabasePtr db = document ? document->GetDatabase() : OdDbDatabasePtr();
    bool invertible = true;
    Search s;
    s.toPlane = planeToWorld.inverse(&invertible);
    if (!db || !invertible || !odgeIsFinite(point))
        return false;
    s.planeNormal = (planeToWorld * OdGeVector3d(0.0, 0.0, 1.0)).normal();

    // The objects: the boundary set, else the current space's.
    OdArray<OdDbObjectId> ids = boundarySet;
    if (ids.isEmpty()) {
        const auto number = [&db](const char* name, int fallback) {
            return db->hasHeaderVar(OdString(name)) ? int(db->headerVar(OdString(name))->getInt16()) : fallback;
        };
        // TILEMODE 0 with CVPORT 1 means that the user works on the sheet itself. Inside a
        // viewport of a layout CVPORT is higher, and model space is searched. The fallbacks 1 and
        // 2 also lead to model space.
        const bool paper = number("TILEMODE", 1) == 0 && number("CVPORT", 2) == 1;
        const OdDbObjectId spaceId = paper ? db->getPaperSpaceId() : db->getModelSpaceId();
        if (OdDbObjectPtr space = spaceId.isNull() ? OdDbObjectPtr() : spaceId.openObject())
            if (const auto* block = OdDbBlockTableRecord::cast(space.get()))
                ids = block->entityIds();
    }
    for (const OdDbObjectId& id : ids) {
        // Abort is asked once before each object is read. The steps after this loop do not ask it
        // again.
        if (abort && abort()) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        OdDbObjectPtr object = id.openObject();
        const OdDbEntity* entity = object ? OdDbEntity::cast(object.get()) : nullptr;
        if (!entity || !entity->isVisible())
            continue;
        // Entered before the pieces are made, so that their source number is valid. An object that
        // yields no piece just leaves an entry that nothing refers to.
        s.sources.push_back(id);
        s.addEntity(entity, int(s.sources.size()) - 1);
        // Limits the work below, where every piece is compared with every other one and the cost
        // grows with the square of their number.
        if (s.pieces.size() > kMaxPieces)
            return false;
    }
    if (s.pieces.empty())
        return false;
    double extent = 1.0;
    for (const Piece& p : s.pieces)
        extent = std::max({extent, std::fabs(p.a.x), std::fabs(p.a.y), std::fabs(p.b.x), std::fabs(p.b.y)});
    // The tolerance follows the size of the coordinates, because the rounding error of a double
    // does. At coordinates around 500000 it is 0.0005, and it never falls below 1e-9.
    const double tol = 1e-9 * extent;

    // Gaps: an open end joined to the nearest other open end within the tolerance.
    if (gapTolerance > 0.0 && std::isfinite(gapTolerance)) {
        // Ends 2i and 2i+1 belong to piece i. The test k / 2 == i / 2 below uses this to keep a
        // piece from being joined to itself.
        std::vector<OdGePoint2d> ends;
        for (const Piece& p : s.pieces) {
            ends.push_back(p.a);
            ends.push_back(p.b);
        }
        // The number of other ends lying at the same place. Only an end with 0 is open and may be
        // joined.
        std::vector<int> count(ends.size(), 0);
        for (size_t i = 0; i < ends.size(); ++i)
            for (size_t k = 0; k < ends.size(); ++k)
                if (i != k && std::hypot(ends[i].x - ends[k].x, ends[i].y - ends[k].y) <= tol)
                    ++count[i];
        std::vector<bool> joined(ends.size(), false);
        for (size_t i = 0; i < ends.size(); ++i) {
            if (count[i] != 0 || joined[i])
                continue;
            size_t best = ends.size();
            // Starting from the tolerance rules out anything farther, while a gap of exactly that
            // width still counts. With tolerance 0.5 and open ends 0.3 and 0.4 away, the one at
            // 0.3 is taken.
            double bestDistance = gapTolerance;
            for (size_t k = 0; k < ends.size(); ++k) {
                if (k == i || count[k] != 0 || joined[k] || k / 2 == i / 2)
                    continue;
                const double d = std::hypot(ends[i].x - ends[k].x, ends[i].y - ends[k].y);
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            if (best < ends.size()) {
                joined[i] = joined[best] = true;
                // The list of ends was copied beforehand, so adding a piece here does not disturb
                // the loop. The source -1 keeps the bridge from naming any object in the finished
                // contour.
                s.add(ends[i], ends[best], 0.0, -1, false);
            }
        }
    }

    // Pieces split where they meet.
    const size_t n = s.pieces.size();
    // For each piece the parameters at which others meet it. The three arrays here share the
    // numbering of the pieces, which must not change from this point on.
    std::vector<std::vector<double>> cuts(n);
    std::vector<OdDbEntityPtr> entities(n);
    std::vector<OdGeExtents3d> boxes(n);
    for (size_t i = 0; i < n; ++i) {
        entities[i] = pieceEntity(s.pieces[i]);
        std::vector<OdGePoint2d> pts;
        flatten(s.pieces[i], false, pts);
        // flatten leaves out the end point, so the box needs it added.
        pts.push_back(s.pieces[i].b);
        for (const OdGePoint2d& p : pts)
            boxes[i].addPoint(OdGePoint3d(p.x, p.y, 0.0));
        // Bulged pieces may reach beyond their sampled points.
        if (s.pieces[i].bulge != 0.0) {
            const ArcData d = arcOf(s.pieces[i]);
            // The box of the whole circle is taken. It may be larger than the arc needs, which
            // costs only an extra intersection and cannot lose one.
            boxes[i].addPoint(OdGePoint3d(d.c.x - d.r, d.c.y - d.r, 0.0));
            boxes[i].addPoint(OdGePoint3d(d.c.x + d.r, d.c.y + d.r, 0.0));
        }
    }
    const OdGeTol meet(tol, 1e-10);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = i + 1; k < n; ++k) {
            const OdGeExtents3d& a = boxes[i];
            const OdGeExtents3d& b = boxes[k];
            // Pairs whose boxes lie apart are dropped before the far more costly intersection of
            // curves.
            if (a.minPoint().x > b.maxPoint().x + tol || b.minPoint().x > a.maxPoint().x + tol ||
                a.minPoint().y > b.maxPoint().y + tol || b.minPoint().y > a.maxPoint().y + tol)
                continue;
            OdArray<OdGePoint3d> points;
            if (KrIntersect::intersectCurveCurve(entities[i].get(), entities[k].get(), KrIntersect::kExtendNone,
                                                 KrIntersect::kExtendNone, nullptr, &points, nullptr, meet, true, true,
                                                 false) <= 0)
                continue;
            for (const OdGePoint3d& p : points) {
                const OdGePoint2d q(p.x, p.y);
                // The same point has a different parameter on each of the two pieces, and each is
                // cut by its own list.
                cuts[i].push_back(paramOf(s.pieces[i], q));
                cuts[k].push_back(paramOf(s.pieces[k], q));
            }
        }
    std::vector<Piece> parts;
    for (size_t i = 0; i < n; ++i) {
        const Piece& p = s.pieces[i];
        // With 0 and 1 always present, a piece that nothing meets comes through whole. Cuts at the
        // very ends are dropped, since pieces that touch there need no splitting.
        std::vector<double> ts{0.0, 1.0};
        for (double t : cuts[i])
            if (t > 1e-9 && t < 1.0 - 1e-9)
                ts.push_back(t);
        std::sort(ts.begin(), ts.end());
        for (size_t c = 0; c + 1 < ts.size(); ++c) {
            // Several curves through one point give the same cut repeatedly. From 0, 0.5, 0.5, 1
            // only two halves result, and the empty middle part is skipped.
            if (ts[c + 1] - ts[c] < 1e-9)
                continue;
            Piece part = p;
            // The outer ends are copied, not recomputed, so that they still coincide with the ends
            // of neighbouring pieces.
            part.a = c == 0 ? p.a : pointAt(p, ts[c]);
            part.b = c + 2 == ts.size() ? p.b : pointAt(p, ts[c + 1]);
            // The bulge follows the share of the sweep. Half of a half circle gives tan(pi / 8),
            // about 0.414 in place of 1.
            if (p.bulge != 0.0)
                part.bulge = std::tan(4.0 * std::atan(p.bulge) * (ts[c + 1] - ts[c]) / 4.0);
            parts.push_back(part);
        }
    }

    // The graph: vertices merged, pieces between distinct vertices, each
    // pair of vertices and bulge once.
    VertexTable table{tol, {}, {}};
    std::vector<HalfEdge> half;
    std::vector<std::pair<int, int>> ends;
    std::map<std::tuple<int, int, long long>, int> seen;
    for (size_t i = 0; i < parts.size(); ++i) {
        const int u = table.find(parts[i].a), v = table.find(parts[i].b);
        // A part whose ends merge into one vertex is too short to bound anything and has no usable
        // direction.
        if (u == v)
            continue;
        const long long bulgeKey = (long long)std::llround(parts[i].bulge * 1e9);
        // The key is the same whichever way the part was drawn: from vertex 5 to 2 with bulge 0.5
        // equals 2 to 5 with -0.5. Without this, lines drawn twice would enclose empty faces. A
        // line and an arc between the same vertices differ in bulge and are both kept.
        const auto key = u < v ? std::make_tuple(u, v, bulgeKey) : std::make_tuple(v, u, -bulgeKey);
        if (!seen.emplace(key, int(i)).second)
            continue;
        ends.push_back({u, v});
        HalfEdge f{u, v, int(i), false, leaveAngle(parts[i], false)};
        HalfEdge r{v, u, int(i), true, leaveAngle(parts[i], true)};
        // The two half-edges are pushed one after the other, so the forward one gets the current
        // size as its index and the backward one the next. Nothing may be pushed between them.
        f.twin = int(half.size()) + 1;
        r.twin = int(half.size());
        half.push_back(f);
        half.push_back(r);
    }
    // Dangling pieces are no part of any contour.
    std::vector<bool> removed(half.size(), false);
    // Removing the last piece of a tail can leave the one before it dangling. A tail of three
    // pieces on a square goes one piece per pass, and a fourth pass finds nothing more. A link
    // between two loops stays, as both its ends have other pieces.
    for (bool again = true; again;) {
        again = false;
        std::vector<int> degree(table.points.size(), 0);
        for (size_t h = 0; h < half.size(); ++h)
            if (!removed[h])
                ++degree[size_t(half[h].from)];
        for (size_t h = 0; h < half.size(); ++h)
            if (!removed[h] && (degree[size_t(half[h].from)] < 2 || degree[size_t(half[h].to)] < 2)) {
                removed[h] = removed[size_t(half[h].twin)] = true;
                again = true;
            }
    }
    std::vector<std::vector<int>> outgoing(table.points.size());
    for (size_t h = 0; h < half.size(); ++h)
        if (!removed[h])
            outgoing[size_t(half[h].from)].push_back(int(h));
    for (auto& list : outgoing)
        std::sort(list.begin(), list.end(), [&half](int x, int y) {
            // Brings angles into the range from 0 to a full turn, so -pi/2 sorts as 3pi/2. The
            // sorted list then runs counter-clockwise around the vertex.
            const auto norm = [](double a) {
                a = std::fmod(a, 2.0 * kPi);
                return a < 0.0 ? a + 2.0 * kPi : a;
            };
            return norm(half[size_t(x)].angle) < norm(half[size_t(y)].angle);
        });
    // The next half-edge of a face (the face on the left): at the end, the
    // outgoing one just clockwise of the way back.
    for (size_t h = 0; h < half.size(); ++h) {
        if (removed[h])
            continue;
        const auto& list = outgoing[size_t(half[h].to)];
        // The twin is always in this list: it starts at the vertex where this half-edge ends, and
        // the two are removed only together.
        const auto at = std::find(list.begin(), list.end(), half[h].twin);
        const size_t index = size_t(at - list.begin());
        // The entry before the twin is the next one clockwise. Adding the size first keeps the
        // unsigned index from going below 0: with three entries and the twin at 0, it is entry 2.
        half[h].next = list[(index + list.size() - 1) % list.size()];
    }
    std::vector<Face> faces;
    for (size_t h = 0; h < half.size(); ++h) {
        if (removed[h] || half[h].face >= 0)
            continue;
        Face face;
        int e = int(h);
        // The walk ends when it comes back to a half-edge that already has a face, and the counter
        // is a second limit on its length.
        for (size_t guard = 0; guard <= half.size() && half[size_t(e)].face < 0; ++guard) {
            half[size_t(e)].face = int(faces.size());
            face.halfEdges.push_back(e);
            flatten(parts[size_t(half[size_t(e)].piece)], half[size_t(e)].backwards, face.outline);
            e = half[size_t(e)].next;
        }
        // An enclosed region lies on the left and gets a positive area. The walk around the
        // outside of a connected group gives a negative one.
        face.area = polygonArea(face.outline);
        faces.push_back(face);
    }
    // Components: faces joined through their pieces' twins.
    std::vector<int> componentOf(faces.size(), -1);
    int components = 0;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (componentOf[f] >= 0)
            continue;
        // Spreads from one face to all that share a piece with it, directly or through others.
        // Faces with the same number belong to one connected group of curves.
        std::vector<size_t> stack{f};
        componentOf[f] = components;
        while (!stack.empty()) {
            const size_t g = stack.back();
            stack.pop_back();
            for (int e : faces[g].halfEdges) {
                const int other = half[size_t(half[size_t(e)].twin)].face;
                if (other >= 0 && componentOf[size_t(other)] < 0) {
                    componentOf[size_t(other)] = components;
                    stack.push_back(size_t(other));
                }
            }
        }
        ++components;
    }

    const OdGePoint3d planePoint = s.toPlane * point;
    const OdGePoint2d p(planePoint.x, planePoint.y);
    const auto inside = [](const Face& face, const OdGePoint2d& q) {
        // The outline consists of chords, so very near an arc the chord decides whether a point is
        // inside.
        return KrIntersect::PointInPolygon2d(q, face.outline.data(), int(face.outline.size()));
    };
    int found = -1;
    for (size_t f = 0; f < faces.size(); ++f)
        if (faces[f].area > 0.0 && inside(faces[f], p) && (found < 0 || faces[f].area < faces[size_t(found)].area))
            found = int(f);
    if (found < 0)
        return false;

    const auto contourOf = [&](const Face& face, bool reverse, bool& text) {
        CKrBoundaryData::Contour c;
        std::vector<int> order = face.halfEdges;
        text = true;
        if (reverse) {
            // An outer outline runs clockwise. Reversing the order and taking the twins makes it
            // counter-clockwise: AB, BC, CA becomes AC, CB, BA, with the vertices A, C, B.
            // Reversing alone would record the wrong start vertices.
            std::reverse(order.begin(), order.end());
            for (int& e : order)
                e = half[size_t(e)].twin;
        }
        for (int e : order) {
            const HalfEdge& he = half[size_t(e)];
            const Piece& piece = parts[size_t(he.piece)];
            c.vertices.append(table.points[size_t(he.from)]);
            // An arc run from its end to its start turns the other way, so its bulge changes sign.
            c.bulges.append(he.backwards ? -piece.bulge : piece.bulge);
            // A single piece that is not a side of a text's box makes the whole contour an
            // ordinary one.
            text = text && piece.text;
            if (piece.source >= 0 && !c.sources.contains(s.sources[size_t(piece.source)]))
                c.sources.append(s.sources[size_t(piece.source)]);
        }
        return c;
    };
    // Cleared only once a face is found, so a call that fails leaves the caller's earlier data as
    // it was.
    out.clear();
    bool text = false;
    const CKrBoundaryData::Contour outer = contourOf(faces[size_t(found)], false, text);
    // Must come before the islands, so that contour 0 is the outer one.
    out.appendContour(outer, true, text);
    // Islands: the outer outline of every other component inside it.
    const int own = componentOf[size_t(found)];
    for (size_t f = 0; f < faces.size(); ++f) {
        // Only outer outlines have a negative area. That of the found face's own group is left
        // out, because it surrounds the face and does not lie in it.
        if (faces[f].area >= 0.0 || componentOf[f] == own || faces[f].outline.empty())
            continue;
        // One point is enough to place the outline, since curves that cross would have been cut
        // and joined into one group. An outline that holds the picked point is no island. Only the
        // found face is tested, so an outline inside another island is added as well.
        if (!inside(faces[size_t(found)], faces[f].outline.front()) || inside(faces[f], p))
            continue;
        const CKrBoundaryData::Contour island = contourOf(faces[f], true, text);
        out.appendContour(island, true, text);
    }
    return true;
}

void CKrHatchEngine::createEdgesArraysForBlkRef(const OdDbEntity* entity, OdArray<OdDbHatch::EdgeArray>& edgeLists)
{
    const OdDbBlockReference* reference = entity ? OdDbBlockReference::cast(const_cast<OdDbEntity*>(entity)) : nullptr;
    if (!reference)
        return;
    const OdDbObjectId blockId = reference->blockTableRecord();
    OdDbObjectPtr object = blockId.isNull() ? OdDbObjectPtr() : blockId.openObject();
    const auto* block = object ? OdDbBlockTableRecord::cast(object.get()) : nullptr;
    if (!block)
        return;
    const OdGeMatrix3d transform = reference->blockTransform();
    for (const OdDbObjectId& id : block->entityIds()) {
        OdDbObjectPtr member = id.openObject();
        const OdDbCurve* curve = member ? OdDbCurve::cast(member.get()) : nullptr;
        // Tested on the block's own curve, so the tolerance applies in the block's units and not
        // at the size shown in the drawing.
        if (!curve || !KrCurvesHelper::IsDbCurveClosed(curve, OdGeTol(1e-6, 1e-6)))
            continue;
        // A copy placed where the reference shows it.
        OdDbEntityPtr placed;
        // The copy keeps the block's definition unchanged, which other references may share. The
        // second test keeps arcs out, as this branch copies centre, radius and normal but no
        // angles.
        if (const OdDbCircle* circle = OdDbCircle::cast(member.get()); circle && !OdDbArc::cast(member.get())) {
            OdSmartPtr<OdDbCircle> copy = OdRxObjectImpl<OdDbCircle>::createObject();
            copy->setCenter(circle->center());
            copy->setRadius(circle->radius());
            copy->setNormal(circle->normal());
            placed = copy;
        } else if (const OdDbPolyline* pl = OdDbPolyline::cast(member.get())) {
            OdSmartPtr<OdDbPolyline> copy = OdRxObjectImpl<OdDbPolyline>::createObject();
            copy->setNormal(pl->normal());
            copy->setElevation(pl->elevation());
            // Point and bulge of each vertex are carried over along with normal, elevation and the
            // closed flag. Other vertex data, such as widths, is not copied.
            for (unsigned i = 0; i < pl->numVerts(); ++i)
                copy->addVertexAt(i, pl->vertices()[i].point, pl->vertices()[i].bulge);
            copy->setClosed(pl->isClosed());
            placed = copy;
        } else if (const OdDbLine* line = OdDbLine::cast(member.get())) {
            (void)line; // a closed line is a point: no loop
            continue;
        } else {
            continue;
        }
        // A curve that cannot take the reference's transform is left out, and the remaining
        // members still go on.
        if (placed->transformBy(transform) != eOk)
            continue;
        OdDbHatch::EdgeArray edges;
        try {
            // The edges are asked for with the reference's normal, not the curve's own. An OdError
            // drops just this member.
            odDbHatchCurveEdges(placed.get(), reference->normal(), edges);
        } catch (const OdError&) {
            continue;
        }
        // Each curve adds one list of its own, and lists already in the caller's array stay there.
        if (!edges.isEmpty())
            edgeLists.append(edges);
    }
}
