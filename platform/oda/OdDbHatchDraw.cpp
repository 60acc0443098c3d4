// Hatches: their boundary loops as points, the loops a style fills, the
// pattern's lines clipped to them, and the world draw of solid, gradient
// and pattern hatches.
#include "OdDbDrawSupport.h"
#include "OdDbHatchLines.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdGeNurbCurve3d.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

namespace {
constexpr double kHatchPi = 3.14159265358979323846;

bool hatchFinite(const OdGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Drops a non-finite point, a repeat of the last point kept, and whatever comes once the limit is
// reached. The edge flattening passes its points through here, so later comparisons and the
// ordered set of ends meet no NaN, and the caller's budget holds.
void appendHatchPoint(OdHatchLoopPoints& out, const OdGePoint2d& p, unsigned maxPoints)
{
    if (out.size() >= maxPoints || !hatchFinite(p))
        return;
    if (out.empty() || out.back() != p)
        out.push_back(p);
}

// Points of an arc of a circle or ellipse: the centre, the two axes
// (for a circle the radius along x and y), from the start to the end
// parameter (degrees); clockwise arcs have their parameters mirrored.
void appendEdgeArc(OdHatchLoopPoints& out, const OdGePoint2d& center, const OdGeVector2d& major,
                   const OdGeVector2d& minor, double startDeg, double endDeg, bool counterClockwise, unsigned maxPoints)
{
    if (!std::isfinite(startDeg) || !std::isfinite(endDeg))
        return;
    // The angles are parameters of the two axes, not directions seen from the centre; for an
    // ellipse whose axes differ in length the two disagree between the axes.
    double start = startDeg * kHatchPi / 180.0, end = endDeg * kHatchPi / 180.0;
    double sweep = end - start;
    // A difference of a full turn or more, in either direction, becomes exactly one turn; without
    // this test fmod would reduce 0 to 720 degrees to nothing.
    if (std::fabs(sweep) >= 2.0 * kHatchPi - 1e-12)
        sweep = 2.0 * kHatchPi;
    else {
        // Brings the sweep into the range above 0 and up to one turn. From 350 to 10 degrees the
        // difference is -340, fmod leaves it, and adding 360 gives the 20 degrees meant. Equal
        // angles give 0 and so become a full turn.
        sweep = std::fmod(sweep, 2.0 * kHatchPi);
        if (sweep <= 0.0)
            sweep += 2.0 * kHatchPi;
    }
    // The segments are a share of a full circle's, rounded up. At least two steps give a middle
    // point, so a short arc keeps its bulge and does not collapse to its chord.
    const int count = std::max(2, int(std::ceil(sweep / (2.0 * kHatchPi) * OdDbDraw::kCircleSegments)));
    for (int i = 0; i <= count; ++i) {
        double t = start + sweep * i / count;
        // Negating the parameter after stepping keeps the sweep positive for both directions. A
        // clockwise arc from 0 to 90 thus runs from 0 to -90 degrees.
        if (!counterClockwise)
            t = -t;
        appendHatchPoint(out,
                         OdGePoint2d(center.x + major.x * std::cos(t) + minor.x * std::sin(t),
                                     center.y + major.y * std::cos(t) + minor.y * std::sin(t)),
                         maxPoints);
    }
}

// Turns one edge into points appended to out, reading the shared fields of the edge by its type:
// start is the centre for arcs, and radius is the axis ratio for ellipses. Data that make no shape
// add nothing, which the caller sees as a piece too short to join.
void appendEdge(OdHatchLoopPoints& out, const OdDbHatch::Edge& e, unsigned maxPoints)
{
    switch (e.type) {
    case OdDbHatch::Edge::kLine:
        appendHatchPoint(out, e.start, maxPoints);
        appendHatchPoint(out, e.end, maxPoints);
        break;
    case OdDbHatch::Edge::kCircularArc: {
        const double r = std::fabs(e.radius);
        if (std::isfinite(r) && r > 0.0)
            appendEdgeArc(out, e.start, OdGeVector2d(r, 0.0), OdGeVector2d(0.0, r), e.startAngle, e.endAngle,
                          e.counterClockwise, maxPoints);
        break;
    }
    case OdDbHatch::Edge::kEllipticalArc: {
        // The end field holds the major axis as a vector from the centre, not a point. The minor
        // axis is that vector turned a quarter left and scaled: major (4, 0) with ratio 0.5 gives
        // minor (0, 2).
        const OdGeVector2d major(e.end.x, e.end.y);
        const double ratio = std::fabs(e.radius);
        if (std::isfinite(ratio) && major.length() > 0.0)
            appendEdgeArc(out, e.start, major, OdGeVector2d(-major.y * ratio, major.x * ratio), e.startAngle,
                          e.endAngle, e.counterClockwise, maxPoints);
        break;
    }
    case OdDbHatch::Edge::kSpline: {
        OdGeNurbCurve3d curve;
        bool made = false;
        // Control points take precedence; fit points are used only when there are none, and need
        // at least two. Either way the curve is built in the plane z = 0 and its samples go back
        // to 2d.
        if (!e.controlPoints.isEmpty()) {
            OdArray<OdGePoint3d> points;
            for (const OdGePoint2d& p : e.controlPoints)
                points.append(OdGePoint3d(p.x, p.y, 0.0));
            // Weights are passed only for a rational spline, so weights left on a plain one do not
            // bend it.
            curve = OdGeNurbCurve3d(e.degree, e.knots, points, e.rational ? e.weights : OdArray<double>(), e.periodic);
            made = curve.isValid();
        } else if (e.fitPoints.size() >= 2) {
            OdArray<OdGePoint3d> fit;
            for (const OdGePoint2d& p : e.fitPoints)
                fit.append(OdGePoint3d(p.x, p.y, 0.0));
            const OdGeVector3d t0(e.startTangent.x, e.startTangent.y, 0.0), t1(e.endTangent.x, e.endTangent.y, 0.0);
            made = OdDbDraw::fitPointCurve(fit, e.hasTangents ? &t0 : nullptr, e.hasTangents ? &t1 : nullptr, curve);
        }
        OdArray<OdGePoint3d> samples;
        // The sample count is capped by the points still allowed, and at 100000 for one spline. A
        // curve that was made but could not be sampled takes the same path as one that could not
        // be made.
        if (made && curve.getSamplePoints(16, int(std::min<unsigned>(maxPoints, 100000)), samples))
            for (const OdGePoint3d& p : samples)
                appendHatchPoint(out, OdGePoint2d(p.x, p.y), maxPoints);
        else
            OdDbDraw::logOnce("a hatch edge spline whose data make no curve was left out");
        break;
    }
    }
}

// Even-odd test: counts the loop's edges crossed by a ray from p towards +x, flipping at each. The
// last point is joined to the first through j, so the loop need not repeat its start. An empty
// loop gives false.
bool insideLoop(const OdHatchLoopPoints& loop, const OdGePoint2d& p)
{
    bool inside = false;
    const size_t n = loop.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const OdGePoint2d& a = loop[i];
        const OdGePoint2d& b = loop[j];
        // The half-open comparison of y counts a vertex level with p for one of two edges passing
        // through it, not both. It also rules out level edges, so the division that follows it has
        // a divisor other than zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

struct Box2d
{
    // Starts inside out, with the minimum above the maximum, so the first point sets all four
    // sides and a box with no points fails valid().
    double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max(), maxY = -std::numeric_limits<double>::max();
    void add(const OdGePoint2d& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // A box of a single point or a level line counts as valid, since equal limits pass.
    bool valid() const { return maxX >= minX && maxY >= minY; }
    // Touching sides count as contained. A box with no points is contained in any box, so callers
    // have to leave empty loops out first.
    bool contains(const Box2d& o) const
    {
        return o.minX >= minX && o.maxX <= maxX && o.minY >= minY && o.maxY <= maxY;
    }
};

Box2d boxOf(const std::vector<OdHatchLoopPoints>& loops)
{
    Box2d box;
    for (const OdHatchLoopPoints& loop : loops)
        for (const OdGePoint2d& p : loop)
            box.add(p);
    return box;
}

// One family of lines: its direction, the normal across them, the spacing
// across and the first and last line over the box.
struct Family
{
    OdGePoint2d base;
    OdGeVector2d dir, across, offset;
    // Signed distance from one line to the next along across; it is negative when the offset
    // points to the other side of the direction.
    double spacing = 0.0;
    // Line k lies at k * spacing from base along across. The starting values, with last below
    // first, mean no lines.
    long long first = 0, last = -1;
    OdUInt64 lines() const { return last >= first ? OdUInt64(last - first + 1) : 0; }
};

// Works out which lines of an endless parallel family cross the box, without walking them. With
// angle 0, base (0, 0), offset (0, 0.5) and a box from y 0.2 to 1.7, spacing is 0.5, the quotients
// are 0.4 and 3.4, and the lines are 1 to 3. Returns false when the family has no usable spacing
// or range; f is then only partly filled.
bool makeFamily(const OdHatchPatternLine& line, const Box2d& box, Family& f)
{
    const double angle = line.angle * kHatchPi / 180.0;
    if (!std::isfinite(angle) || !hatchFinite(line.base) || !hatchFinite(line.offset) || !box.valid())
        return false;
    f.base = line.base;
    f.dir = OdGeVector2d(std::cos(angle), std::sin(angle));
    f.across = OdGeVector2d(-f.dir.y, f.dir.x);
    f.offset = OdGeVector2d(line.offset.x, line.offset.y);
    // Only the part of the offset across the lines separates them. The part along them shifts the
    // dashes from one line to the next and is applied when the lines are clipped.
    f.spacing = f.offset.x * f.across.x + f.offset.y * f.across.y;
    const double size = std::hypot(box.maxX - box.minX, box.maxY - box.minY);
    // An offset parallel to the lines puts them all on top of each other. The limit is relative to
    // the box, so tiny hatches keep their tiny spacings, and the negated form also rejects NaN.
    if (!(std::fabs(f.spacing) > 1e-12 * std::max(size, 1e-300)))
        return false;
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    // The box's extent across the lines is reached at its corners, whatever the angle, so four
    // projections are enough.
    for (const OdGePoint2d& c : {OdGePoint2d(box.minX, box.minY), OdGePoint2d(box.maxX, box.minY),
                                 OdGePoint2d(box.minX, box.maxY), OdGePoint2d(box.maxX, box.maxY)}) {
        const double v = (c.x - f.base.x) * f.across.x + (c.y - f.base.y) * f.across.y;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    double k0 = lo / f.spacing, k1 = hi / f.spacing;
    // A negative spacing turns the order of the quotients round.
    if (k0 > k1)
        std::swap(k0, k1);
    k0 = std::ceil(k0);
    k1 = std::floor(k1);
    // Beyond this a count means nothing drawable anyway.
    constexpr double kHuge = 4e18;
    // The bound keeps the casts to long long in range and also last - first + 1, which is at most
    // about 8e18 against a limit of about 9.2e18.
    if (!std::isfinite(k0) || !std::isfinite(k1) || std::fabs(k0) > kHuge || std::fabs(k1) > kHuge)
        return false;
    f.first = (long long)k0;
    f.last = (long long)k1;
    return true;
}
} // namespace

namespace {
// Two ends of boundary edges meet when they lie within the point tolerance
// of each other; far from the origin the tolerance grows with the
// coordinates, as the last digits of written numbers do.
double endTolerance(const OdGePoint2d& a, const OdGePoint2d& b)
{
    const double size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    // With coordinates around 1000000 the relative part gives 0.001; near the origin the library's
    // point tolerance takes over.
    return std::max(OdGeContext::gTol.equalPoint(), 1e-9 * size);
}

// Compares x and y separately, so the region is a square around the point. Meeting does not carry
// over: a may meet b and b meet c while a and c are too far apart.
bool endsMeet(const OdGePoint2d& a, const OdGePoint2d& b)
{
    const double t = endTolerance(a, b);
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}

// The edges of a loop flattened, each with its two ends, joined end to end
// into closed outlines.
class EdgeJoiner
{
public:
    // Each piece must have at least one point, because its front and back are read here as its
    // ends; odHatchLoopOutlines passes pieces of two points or more.
    explicit EdgeJoiner(std::vector<OdHatchLoopPoints> pieces) : m_pieces(std::move(pieces)), m_used(m_pieces.size())
    {
        for (size_t i = 0; i < m_pieces.size(); ++i)
            for (int end = 0; end < 2; ++end)
                m_ends.insert(endKey(i, end));
    }

    // The outlines: the chain grows from the first edge not yet used by the
    // next edge in order when that one meets either of its ends (turned
    // round when it meets with its own end), else by the first edge in
    // order that meets them; a chain whose ends meet is an outline of its
    // own. Where no edge meets an open chain, the chain goes on to the next
    // edge in order across the gap, and the last chain is closed by a
    // straight line from its end to its start.
    std::vector<OdHatchLoopPoints> outlines()
    {
        std::vector<OdHatchLoopPoints> out;
        size_t next = 0;
        for (;;) {
            // Pieces can be used out of order, so next moves past them here. Once next reaches the
            // end, no unused piece is left.
            while (next < m_pieces.size() && m_used[next])
                ++next;
            if (m_chain.empty()) {
                if (next == m_pieces.size())
                    break;
                take(next, false, false, false);
            } else {
                // The next edge in order is tried before the search, so a loop written in proper
                // order is followed as written even where several edges meet at one point.
                bool joined = next < m_pieces.size() && join(next);
                if (!joined) {
                    size_t piece = 0;
                    int end = 0;
                    // The end of the chain is searched before its start, so the chain prefers to
                    // grow forwards.
                    if (meeting(chainEnd(), piece, end) || meeting(chainStart(), piece, end))
                        joined = join(piece);
                }
                if (!joined) {
                    if (next == m_pieces.size()) {
                        finishChain(out);
                        break;
                    }
                    // Taken as not joined, so its first point is kept and the outline runs
                    // straight from the chain's end to it.
                    take(next, false, false, false); // across the gap
                }
            }
            // Tested after each piece taken, so a full circle closes by itself and the edges after
            // it start an outline of their own.
            if (closed())
                finishChain(out);
        }
        if (!m_chain.empty())
            finishChain(out);
        return out;
    }

private:
    // An end of a piece, ordered by x and then y so that meeting() can scan a narrow range. Piece
    // and end number are part of the key; without them, ends at the same point would replace each
    // other in the set.
    struct EndKey
    {
        double x, y;
        size_t piece;
        int end;
        bool operator<(const EndKey& o) const
        {
            if (x != o.x)
                return x < o.x;
            if (y != o.y)
                return y < o.y;
            if (piece != o.piece)
                return piece < o.piece;
            return end < o.end;
        }
    };
    // One piece of the chain: its points are not copied or turned until finishChain walks the
    // links.
    struct Link
    {
        size_t piece;
        bool reversed;
        bool joined; // its first point is the one before it
    };

    const OdGePoint2d& endOf(size_t piece, int end) const
    {
        return end == 0 ? m_pieces[piece].front() : m_pieces[piece].back();
    }
    EndKey endKey(size_t piece, int end) const { return {endOf(piece, end).x, endOf(piece, end).y, piece, end}; }
    // A reversed link is walked from its back to its front, so the chain starts at the back of
    // such a piece; chainEnd mirrors this. Both need a chain that is not empty.
    OdGePoint2d chainStart() const
    {
        const Link& l = m_chain.front();
        return endOf(l.piece, l.reversed ? 1 : 0);
    }
    OdGePoint2d chainEnd() const
    {
        const Link& l = m_chain.back();
        return endOf(l.piece, l.reversed ? 0 : 1);
    }
    // A single piece of two points does not count as closed, even when its ends lie within the
    // tolerance: a very short line would otherwise finish alone and be lost from its outline.
    bool closed() const
    {
        return (m_chain.size() > 1 || m_pieces[m_chain.front().piece].size() > 2) && endsMeet(chainStart(), chainEnd());
    }

    // Marks the piece used and takes both its ends out of the search set, so it cannot be found
    // twice. The keys are rebuilt from the piece's points, which therefore must not change while
    // the joiner works.
    void take(size_t piece, bool reversed, bool atStart, bool joined)
    {
        m_used[piece] = true;
        m_ends.erase(endKey(piece, 0));
        m_ends.erase(endKey(piece, 1));
        if (atStart) {
            // The joined flag belongs to the later of two links. With a piece put in front, the
            // former first link now follows another one and gets the flag, while the new first
            // link has none before it.
            if (!m_chain.empty())
                m_chain.front().joined = joined;
            m_chain.push_front({piece, reversed, false});
        } else {
            m_chain.push_back({piece, reversed, joined && !m_chain.empty()});
        }
    }

    // The piece joins the chain where one of its ends meets one of the
    // chain's: after its end, else before its start.
    bool join(size_t piece)
    {
        // Four cases: each end of the chain against each end of the piece. If the chain ends at
        // (1, 0) and the piece runs from (1, 1) to (1, 0), its own end meets, so it is added
        // reversed and the chain then ends at (1, 1).
        const OdGePoint2d& a = endOf(piece, 0);
        const OdGePoint2d& b = endOf(piece, 1);
        const OdGePoint2d end = chainEnd(), start = chainStart();
        if (endsMeet(end, a))
            take(piece, false, false, true);
        else if (endsMeet(end, b))
            take(piece, true, false, true);
        else if (endsMeet(start, b))
            take(piece, false, true, true);
        else if (endsMeet(start, a))
            take(piece, true, true, true);
        else
            return false;
        return true;
    }

    // The first piece in order, not yet used, with an end that meets p.
    bool meeting(const OdGePoint2d& p, size_t& piece, int& end) const
    {
        // The tolerance of a pair depends on the larger of its coordinates, which may belong to
        // the other point. The doubled window leaves room for that, and endsMeet decides for each
        // candidate.
        const double t = 2.0 * endTolerance(p, p);
        constexpr double kInf = std::numeric_limits<double>::infinity();
        bool found = false;
        auto it = m_ends.lower_bound({p.x - t, -kInf, 0, 0});
        while (it != m_ends.end() && it->x <= p.x + t) {
            if (it->y < p.y - t) {
                // Ends sharing one x are sorted by y, so those below the window are jumped over in
                // one search instead of stepped through. This matters when many edges lie on the
                // same upright line.
                it = m_ends.lower_bound({it->x, p.y - t, 0, 0});
                continue;
            }
            if (it->y > p.y + t) {
                // Above the window, the search jumps past all keys with this x: infinite y and the
                // largest piece number sort behind them.
                it = m_ends.upper_bound({it->x, kInf, std::numeric_limits<size_t>::max(), 2});
                continue;
            }
            // The whole window is scanned, as the set is sorted by place and not by piece; the
            // lowest piece number wins, which keeps the result independent of coordinates.
            if (endsMeet(p, OdGePoint2d(it->x, it->y)) && (!found || it->piece < piece)) {
                found = true;
                piece = it->piece;
                end = it->end;
            }
            ++it;
        }
        return found;
    }

    // Writes the chain as one outline and empties it, so the next piece taken starts a new one.
    // Outlines left with fewer than three points enclose nothing and are dropped.
    void finishChain(std::vector<OdHatchLoopPoints>& out)
    {
        OdHatchLoopPoints points;
        for (const Link& l : m_chain) {
            const OdHatchLoopPoints& p = m_pieces[l.piece];
            // A joined piece starts where the one before ended.
            const size_t skip = l.joined ? 1 : 0;
            if (l.reversed) {
                // Counts down from the back. With three points and skip 1 it visits 1 and 0,
                // leaving out point 2, which is where the piece before ended.
                for (size_t i = p.size() - skip; i-- > 0;)
                    if (points.empty() || points.back() != p[i])
                        points.push_back(p[i]);
            } else {
                for (size_t i = skip; i < p.size(); ++i)
                    if (points.empty() || points.back() != p[i])
                        points.push_back(p[i]);
            }
        }
        m_chain.clear();
        // The outline is closed by implication: consumers join the last point to the first, so a
        // repeated start is removed.
        while (points.size() > 1 && endsMeet(points.back(), points.front()))
            points.pop_back();
        if (points.size() >= 3)
            out.push_back(std::move(points));
    }

    // Must stay declared before m_used, whose size the constructor reads from the member m_pieces
    // after moving the argument into it.
    std::vector<OdHatchLoopPoints> m_pieces;
    std::vector<bool> m_used;
    std::set<EndKey> m_ends;
    std::deque<Link> m_chain;
};
} // namespace

// Gives outlines of at least three points without a repeated start, together at most maxPoints
// points. A polyline makes at most one outline; a loop of edges may make several, as its edges can
// form separate closed chains.
std::vector<OdHatchLoopPoints> odHatchLoopOutlines(const OdDbHatch::Loop& loop, unsigned maxPoints)
{
    if (loop.isPolyline()) {
        OdHatchLoopPoints out;
        const size_t n = loop.vertices.size();
        // Bulges are used only when there is one for each vertex; with any other count the whole
        // polyline is drawn straight.
        const bool bulged = loop.hasBulges && loop.bulges.size() == n;
        for (size_t i = 0; i < n && out.size() < maxPoints; ++i) {
            const OdGePoint2d& a = loop.vertices[i];
            if (!hatchFinite(a))
                continue;
            appendHatchPoint(out, a, maxPoints);
            const double bulge = bulged ? loop.bulges[i] : 0.0;
            if (bulge != 0.0 && std::isfinite(bulge)) {
                // The bulge belongs to the side that starts at its vertex. The modulo lets the
                // last vertex bend the closing side back to the first.
                const OdGePoint2d& b = loop.vertices[(i + 1) % n];
                std::vector<OdGePoint2d> arc;
                OdDbDraw::appendBulgePoints(a, b, bulge, arc);
                arc.pop_back(); // b comes as the next vertex
                for (const OdGePoint2d& p : arc)
                    appendHatchPoint(out, p, maxPoints);
            }
        }
        while (out.size() > 1 && out.back() == out.front())
            out.pop_back();
        if (out.size() < 3)
            return {};
        return {std::move(out)};
    }
    // Each edge flattened on its own; an edge that makes no line (a point,
    // an arc of no radius, a spline of no curve) joins nothing.
    std::vector<OdHatchLoopPoints> pieces;
    unsigned left = maxPoints;
    for (const OdDbHatch::Edge& e : loop.edges) {
        if (left == 0)
            break;
        OdHatchLoopPoints piece;
        appendEdge(piece, e, left);
        if (piece.size() < 2)
            continue;
        // Cannot wrap below zero: the piece was filled with left as its limit.
        left -= unsigned(piece.size());
        pieces.push_back(std::move(piece));
    }
    return EdgeJoiner(std::move(pieces)).outlines();
}

// Returns indices into loops, in ascending order, leaving out empty loops. Whoever fills the
// chosen loops does so even-odd, so the loops kept decide where the holes are. For squares A
// around B around C the depths are 0, 1 and 2: style 1 keeps A and B and fills the ring between
// them, style 2 keeps A alone and fills it whole, and any other style keeps all three.
std::vector<int> odHatchLoopsByStyle(const std::vector<OdHatchLoopPoints>& loops, int style)
{
    std::vector<int> chosen;
    const int n = int(loops.size());
    // Nesting is found for a bounded number of loops; beyond it every loop
    // counts (as the normal style).
    constexpr int kMaxNested = 4000;
    if (style != 1 && style != 2)
        style = 0;
    if (style == 0 || n > kMaxNested) {
        for (int i = 0; i < n; ++i)
            if (!loops[size_t(i)].empty())
                chosen.push_back(i);
        return chosen;
    }
    std::vector<Box2d> boxes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (const OdGePoint2d& p : loops[size_t(i)])
            boxes[size_t(i)].add(p);
    for (int i = 0; i < n; ++i) {
        const OdHatchLoopPoints& loop = loops[size_t(i)];
        if (loop.empty())
            continue;
        int depth = 0;
        // Counting stops at depth 2, since neither style keeps a loop that deep. The box test
        // comes first because it is cheap. A loop is placed by its first point only, which
        // presumes loops that do not cross each other.
        for (int j = 0; j < n && depth <= 1; ++j)
            if (j != i && !loops[size_t(j)].empty() && boxes[size_t(j)].contains(boxes[size_t(i)]) &&
                insideLoop(loops[size_t(j)], loop.front()))
                ++depth;
        if (depth == 0 || (style == 1 && depth == 1))
            chosen.push_back(i);
    }
    return chosen;
}

// Counts the lines over the box of all loops, not those that really cross a loop, so density can
// be judged before any clipping. Skipped families are added to stats and lines is overwritten; a
// caller reusing stats has to reset it, as odHatchClipLines does.
OdUInt64 odHatchLineCount(const std::vector<OdHatchLoopPoints>& loops, const OdHatchPattern& pattern,
                          OdHatchLineStats* stats)
{
    const Box2d box = boxOf(loops);
    OdUInt64 total = 0;
    for (const OdHatchPatternLine& line : pattern) {
        Family f;
        if (!makeFamily(line, box, f)) {
            if (stats)
                ++stats->skippedFamilies;
            continue;
        }
        const OdUInt64 count = f.lines();
        // The sum stops at the largest value instead of wrapping round to a small one, which would
        // pass the caller's limit.
        total = count > std::numeric_limits<OdUInt64>::max() - total ? std::numeric_limits<OdUInt64>::max()
                                                                      : total + count;
    }
    if (stats)
        stats->lines = total;
    return total;
}

// Hands the visible pieces of the pattern's lines to sink, as start and end points. Returns false
// only when the lines exceed maxLines, and sink has then not been called. Work cut short by sink,
// maxSegments or the step limit still returns true, with stopped set in the stats.
bool odHatchClipLines(const std::vector<OdHatchLoopPoints>& loops, const OdHatchPattern& pattern, OdUInt64 maxLines,
                      OdUInt64 maxSegments,
                      const std::function<bool(const OdGePoint2d& start, const OdGePoint2d& end)>& sink,
                      OdHatchLineStats* stats)
{
    OdHatchLineStats local;
    OdHatchLineStats& st = stats ? *stats : local;
    st = OdHatchLineStats();
    if (odHatchLineCount(loops, pattern, &st) > maxLines)
        return false;
    const Box2d box = boxOf(loops);
    // The loops' edges.
    struct Edge
    {
        OdGePoint2d a, b;
        // Positions of a and b across the current family's lines, with their minimum and maximum;
        // they are computed anew for each family.
        double ca = 0.0, cb = 0.0, lo = 0.0, hi = 0.0;
    };
    std::vector<Edge> edges;
    for (const OdHatchLoopPoints& loop : loops)
        for (size_t i = 0; i < loop.size(); ++i)
            edges.push_back({loop[i], loop[(i + 1) % loop.size()]});
    std::vector<size_t> order(edges.size());
    std::vector<size_t> active;
    std::vector<double> crossings;
    OdUInt64 steps = 0;
    for (const OdHatchPatternLine& line : pattern) {
        Family f;
        // Not counted as skipped here, because odHatchLineCount above has already counted this
        // family in the same stats.
        if (!makeFamily(line, box, f))
            continue;
        // Dashes: their lengths and the pattern's; all-zero dashes (dots
        // only) repeat nowhere and are left out.
        double period = 0.0;
        for (double d : line.dashes)
            period += std::isfinite(d) ? std::fabs(d) : 0.0;
        // A positive length draws, a negative one is a gap and zero is a dot. No dashes at all
        // means an unbroken line, while a pattern made of gaps only draws nothing.
        const bool dashed = !line.dashes.isEmpty();
        const bool drawsSomething =
            !dashed || std::any_of(line.dashes.begin(), line.dashes.end(), [](double d) { return d >= 0.0; });
        if ((dashed && !(period > 0.0)) || !drawsSomething) {
            ++st.skippedFamilies;
            continue;
        }
        // Edges by where they begin across the lines.
        for (Edge& e : edges) {
            e.ca = (e.a.x - f.base.x) * f.across.x + (e.a.y - f.base.y) * f.across.y;
            e.cb = (e.b.x - f.base.x) * f.across.x + (e.b.y - f.base.y) * f.across.y;
            e.lo = std::min(e.ca, e.cb);
            e.hi = std::max(e.ca, e.cb);
        }
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return edges[x].lo < edges[y].lo; });
        active.clear();
        size_t next = 0;
        const bool ascending = f.spacing > 0.0;
        // Lines in order across, so that edges enter the active set once.
        const long long count = f.last - f.first + 1;
        for (long long step = 0; step < count; ++step) {
            // The sweep needs c to rise at each step. With spacing -0.5 and lines -3 to -1 it
            // starts at k = -1, giving c = 0.5, 1 and 1.5.
            const long long k = ascending ? f.first + step : f.last - step;
            const double c = double(k) * f.spacing;
            while (next < order.size() && edges[order[next]].lo <= c)
                active.push_back(order[next++]);
            crossings.clear();
            size_t kept = 0;
            for (size_t idx : active) {
                const Edge& e = edges[idx];
                if (e.hi < c)
                    continue; // behind the lines from now on
                // Compacts the active edges in place while reading them; kept does not overtake
                // the read position, and the resize below drops the rest.
                active[kept++] = idx;
                // An end exactly on the line counts as below it. A corner where the outline passes
                // through the line is thus crossed once and a tip touching it twice or not at all,
                // which keeps the crossings of closed loops even in number. It also ensures ca and
                // cb differ for the division.
                if ((e.ca > c) == (e.cb > c))
                    continue;
                const double s = (c - e.ca) / (e.cb - e.ca);
                const OdGePoint2d p(e.a.x + (e.b.x - e.a.x) * s, e.a.y + (e.b.y - e.a.y) * s);
                // The crossing is kept as its position along the direction, measured from the
                // world origin, so crossings from all loops can be sorted together.
                crossings.push_back(p.x * f.dir.x + p.y * f.dir.y);
            }
            active.resize(kept);
            if (crossings.size() < 2)
                continue;
            std::sort(crossings.begin(), crossings.end());
            // The line's origin and its position along itself.
            const OdGePoint2d origin(f.base.x + f.offset.x * double(k), f.base.y + f.offset.y * double(k));
            const double o = origin.x * f.dir.x + origin.y * f.dir.y;
            // Goes back from a position along the line to a point. Positions are absolute, hence
            // the origin's own position o is taken off.
            const auto at = [&](double t) { return OdGePoint2d(origin.x + f.dir.x * (t - o), origin.y + f.dir.y * (t - o)); };
            // Returns false when the work has to end, after setting stopped. The limit is tested
            // before sink is called, so sink gets at most maxSegments pieces.
            const auto give = [&](double t0, double t1) {
                if (st.segments >= maxSegments) {
                    st.stopped = true;
                    return false;
                }
                ++st.segments;
                if (!sink(at(t0), at(t1))) {
                    st.stopped = true;
                    return false;
                }
                return true;
            };
            // Crossings are taken in pairs, which is the even-odd rule: crossings at 0, 3, 7 and
            // 10 draw from 0 to 3 and from 7 to 10 and leave the hole between. The loops must
            // therefore be clipped together, not one by one.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double t0 = crossings[i], t1 = crossings[i + 1];
                if (!(t1 > t0))
                    continue;
                if (!dashed) {
                    if (!give(t0, t1))
                        return true;
                    continue;
                }
                // Where in the pattern t0 falls, then dash by dash.
                double phase = std::fmod(t0 - o, period);
                if (phase < 0.0)
                    phase += period;
                size_t d = 0;
                double into = phase;
                while (d < line.dashes.size() && into >= std::fabs(line.dashes[d])) {
                    into -= std::fabs(line.dashes[d]);
                    ++d;
                }
                // Rounding can leave the phase just past the last dash, with d equal to the number
                // of dashes; the modulo then starts over at the first.
                d %= line.dashes.size();
                // Steps back to where the current dash began, which may lie before t0. The pattern
                // thus stays tied to the line's origin and not to the boundary; max and min below
                // cut the dash to the inside.
                double t = t0 - into;
                while (t < t1) {
                    const double length = std::isfinite(line.dashes[d]) ? line.dashes[d] : 0.0;
                    const double end = t + std::fabs(length);
                    // Dashes too short to move along the line, or too many
                    // steps between dashes, end the work.
                    if ((end <= t && length != 0.0) || ++steps > 4 * maxSegments) {
                        st.stopped = true;
                        return true;
                    }
                    if (length > 0.0) {
                        const double a = std::max(t, t0), b = std::min(end, t1);
                        if (b > a && !give(a, b))
                            return true;
                    } else if (length == 0.0 && t >= t0) {
                        // A dot is handed over as a segment whose two ends are the same point.
                        if (!give(t, t))
                            return true;
                    }
                    t = end;
                    d = (d + 1) % line.dashes.size();
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The world draw

namespace {
// The gradient's colours from the groups the hatch keeps (453 their
// count, each a 63 index or a 421 true colour); the entity's own when set
// through setGradient.
bool gradientColors(const OdDbHatch& hatch, OdCmEntityColor colors[2], double& angle)
{
    angle = 0.0;
    const OdDbDxfKept* kept = hatch.dxfKept();
    bool gradient = hatch.isGradient();
    if (gradient)
        hatch.getGradientColors(colors[0], colors[1]);
    if (!kept)
        return gradient;
    const OdDbDraw::GroupReader g(kept->residue);
    if (g.integerOf(450, 0) == 0)
        return gradient;
    angle = g.realOf(460, 0.0);
    int found = 0;
    for (int i = g.find(453); i >= 0 && i < g.groups().size() && found < 2; ++i) {
        const int code = g.groups().code(i);
        if (code == 421) {
            // The true colour is packed as red, green and blue from the high byte down: 0xFF8000
            // gives 255, 128 and 0.
            const OdUInt32 rgb = OdUInt32(g.integer(i, 0));
            colors[found++] = OdCmEntityColor(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
        } else if (code == 63 && (i + 1 >= g.groups().size() || g.groups().code(i + 1) != 421)) {
            colors[found++] = OdCmEntityColor::byACI(OdInt16(g.integer(i, 7)));
        }
    }
    // A gradient of one colour gets the same colour at both ends, so the second is not left unset.
    if (found == 1)
        colors[1] = colors[0];
    return found > 0 || gradient;
}

// The loop clipped to the slab lo <= (p . axis) <= hi (Sutherland and
// Hodgman against both sides).
OdHatchLoopPoints clipToSlab(const OdHatchLoopPoints& loop, const OdGeVector2d& axis, double lo, double hi)
{
    OdHatchLoopPoints current = loop, next;
    for (int side = 0; side < 2 && !current.empty(); ++side) {
        next.clear();
        const auto inside = [&](const OdGePoint2d& p) {
            const double v = p.x * axis.x + p.y * axis.y;
            return side == 0 ? v >= lo : v <= hi;
        };
        const double limit = side == 0 ? lo : hi;
        for (size_t i = 0; i < current.size(); ++i) {
            const OdGePoint2d& a = current[i];
            const OdGePoint2d& b = current[(i + 1) % current.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                next.push_back(a);
            if (ia != ib) {
                const double va = a.x * axis.x + a.y * axis.y, vb = b.x * axis.x + b.y * axis.y;
                // One end is inside and the other is not, so va and vb differ and the division is
                // defined.
                const double s = (limit - va) / (vb - va);
                next.emplace_back(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s);
            }
        }
        current.swap(next);
    }
    return current.size() >= 3 ? current : OdHatchLoopPoints();
}

// Fills the loops together (even-odd) as one shell.
void fillLoops(OdGiWorldGeometry& geometry, const std::vector<const OdHatchLoopPoints*>& loops)
{
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faces;
    for (const OdHatchLoopPoints* loop : loops) {
        if (loop->size() < 3)
            continue;
        // In a shell's face list a positive count starts a face and a negative one adds a hole to
        // it. A square and a triangle give 4, 0, 1, 2, 3, -3, 4, 5, 6. The test is on faces, not
        // on the loop's index, so a skipped first loop does not leave a list starting with a hole.
        faces.push_back(faces.empty() ? OdInt32(loop->size()) : -OdInt32(loop->size()));
        for (const OdGePoint2d& p : *loop) {
            faces.push_back(OdInt32(vertices.size()));
            vertices.emplace_back(p.x, p.y, 0.0);
        }
    }
    if (!faces.empty())
        geometry.shell(OdInt32(vertices.size()), vertices.data(), OdInt32(faces.size()), faces.data());
}

void outlineLoops(OdGiWorldGeometry& geometry, const std::vector<const OdHatchLoopPoints*>& loops)
{
    std::vector<OdGePoint3d> points;
    for (const OdHatchLoopPoints* loop : loops) {
        points.clear();
        for (const OdGePoint2d& p : *loop)
            points.emplace_back(p.x, p.y, 0.0);
        if (points.size() < 2)
            continue;
        // The polyline is drawn open, so the start is added again to close it.
        points.push_back(points.front());
        geometry.polyline(OdInt32(points.size()), points.data());
    }
}
} // namespace

// Draws in the hatch's own plane: outlines are gathered, the style picks among them, and one
// branch draws them under a pushed transform. Fill type, line type and colour are put back after
// use and the transform popped, so a new early return after the push would leave these changed for
// whatever is drawn next.
bool OdDbHatch::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    const OdDbDatabase* db = OdDbDraw::databaseOf(worldDraw, database());
    std::vector<OdHatchLoopPoints> loops;
    unsigned budget = OdDbDraw::kMaxVertices;
    for (const Loop& loop : m_loops) {
        if (budget == 0) {
            OdDbDraw::logOnce("a hatch beyond a million boundary points was cut");
            break;
        }
        for (OdHatchLoopPoints& outline : odHatchLoopOutlines(loop, budget)) {
            // The budget is shared by all loops, so one huge loop leaves less for those after it.
            budget -= unsigned(std::min<size_t>(budget, outline.size()));
            loops.push_back(std::move(outline));
        }
    }
    const std::vector<int> chosen = odHatchLoopsByStyle(loops, m_style);
    if (chosen.empty() || !std::isfinite(m_elevation.z))
        return true;
    // Holds pointers into loops, which must not grow or shrink from here on. The copies in used
    // exist because odHatchClipLines takes the loops themselves in one vector.
    std::vector<const OdHatchLoopPoints*> filled;
    std::vector<OdHatchLoopPoints> used;
    for (int i : chosen) {
        filled.push_back(&loops[size_t(i)]);
        used.push_back(loops[size_t(i)]);
    }
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(OdDbDraw::usableNormal(m_normal));
    // Multiplied on the right, the shift applies first, in the hatch's plane: the elevation is
    // measured along the hatch's normal, and all points can be given with z = 0.
    plane.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, m_elevation.z)));
    geometry.pushModelTransform(plane);
    const OdGiFillType fillBefore = traits.fillType();
    const bool fill = OdDbDraw::fillMode(db);
    OdCmEntityColor colors[2];
    double gradientAngle = 0.0;
    const bool gradient = gradientColors(*this, colors, gradientAngle);
    // Without fill mode, solid and gradient hatches show their boundary. Pattern hatches are not
    // affected here, as they consist of lines. Gradient is tested before solid, so a hatch that is
    // both gets its bands.
    if ((m_solid || gradient) && !fill) {
        outlineLoops(geometry, filled);
    } else if (gradient) {
        // Bands across the gradient's direction, each its blend of the two
        // colours, each the loops cut to the band.
        constexpr int kBands = 64;
        const OdGeVector2d axis(std::cos(gradientAngle), std::sin(gradientAngle));
        double lo = std::numeric_limits<double>::max(), hi = -lo;
        for (const OdHatchLoopPoints* loop : filled)
            for (const OdGePoint2d& p : *loop) {
                lo = std::min(lo, p.x * axis.x + p.y * axis.y);
                hi = std::max(hi, p.x * axis.x + p.y * axis.y);
            }
        const OdCmEntityColor colorBefore = traits.trueColor();
        traits.setFillType(kOdGiFillAlways);
        std::vector<OdHatchLoopPoints> cut;
        std::vector<const OdHatchLoopPoints*> band;
        // Loops with no extent along the axis draw no bands, and an abort is noticed between
        // bands.
        for (int b = 0; b < kBands && hi > lo && !worldDraw->regenAbort(); ++b) {
            // Each band takes the colour at its middle, so the first is at 0.5 / 64 and the last
            // at 63.5 / 64, just short of the two end colours.
            const double t = (b + 0.5) / kBands;
            // The difference y - x is taken as int, so it may be negative when the second colour
            // is darker. From 0 to 255, band 32 has t = 0.5078 and gives 129.
            const auto mix = [t](OdUInt8 x, OdUInt8 y) { return OdUInt8(std::lround(x + (y - x) * t)); };
            const OdCmEntityColor& c0 = colors[0];
            const OdCmEntityColor& c1 = colors[1];
            // Index colours blend through their palette values.
            const ODCOLORREF* palette = odcmAcadPalette(ODRGB(255, 255, 255));
            const auto rgb = [palette](const OdCmEntityColor& c) {
                if (c.isByColor())
                    return ODRGB(c.red(), c.green(), c.blue());
                const int index = c.colorIndex();
                // An index outside 1 to 255 has no palette entry of its own here and blends as
                // black.
                return index >= 1 && index <= 255 ? palette[index] : ODRGB(0, 0, 0);
            };
            const ODCOLORREF a = rgb(c0), z = rgb(c1);
            traits.setTrueColor(OdCmEntityColor(mix(ODGETRED(a), ODGETRED(z)), mix(ODGETGREEN(a), ODGETGREEN(z)),
                                                mix(ODGETBLUE(a), ODGETBLUE(z))));
            cut.clear();
            band.clear();
            // The upper limit of a band and the lower limit of the next come from the same
            // expression with the same values, so neighbours share their edge exactly.
            const double from = lo + (hi - lo) * b / kBands, to = lo + (hi - lo) * (b + 1) / kBands;
            for (const OdHatchLoopPoints* loop : filled) {
                OdHatchLoopPoints piece = clipToSlab(*loop, axis, from, to);
                if (!piece.empty())
                    cut.push_back(std::move(piece));
            }
            // Pointers are taken only after cut is complete, because growing it would move its
            // elements and leave them dangling.
            for (const OdHatchLoopPoints& piece : cut)
                band.push_back(&piece);
            // The pieces of a band are filled together, so holes stay open within it.
            fillLoops(geometry, band);
        }
        traits.setTrueColor(colorBefore);
    } else if (m_solid) {
        traits.setFillType(kOdGiFillAlways);
        fillLoops(geometry, filled);
    } else if (!m_patternLines.isEmpty()) {
        // The limit used when there is no database or its services are not of the type that holds
        // MAXHATCHDENSITY.
        OdUInt64 maxLines = 100000;
        if (db)
            if (auto* services = dynamic_cast<OdDbHostAppServices2*>(db->appServices()))
                maxLines = services->getMAXHATCHDENSITY();
        // The pattern's own dashes make its lines: they are drawn
        // continuous, whatever the hatch's line type.
        OdDbStub* lineTypeBefore = traits.lineType();
        if (db) {
            OdDbObjectPtr table;
            if (db->getLinetypeTableId().openObject(table) == eOk)
                if (const auto* linetypes = OdDbSymbolTable::cast(table.get())) {
                    const OdDbObjectId continuous = linetypes->getAt(OdString("Continuous"));
                    if (!continuous.isNull())
                        traits.setLineType(continuous);
                }
        }
        std::vector<OdGePoint3d> segment(2);
        OdHatchLineStats stats;
        // False here means the pattern is too dense and nothing was drawn yet, so the fill below
        // does not cover half-drawn lines.
        const bool drawn = odHatchClipLines(
            used, m_patternLines, maxLines, OdDbDraw::kMaxVertices,
            [&](const OdGePoint2d& a, const OdGePoint2d& b) {
                // Ends the clipping at an abort. That sets stopped in the stats as well, hence the
                // second look at regenAbort before the log reports a cut hatch.
                if (worldDraw->regenAbort())
                    return false;
                segment[0] = OdGePoint3d(a.x, a.y, 0.0);
                segment[1] = OdGePoint3d(b.x, b.y, 0.0);
                geometry.polyline(2, segment.data());
                return true;
            },
            &stats);
        if (!drawn) {
            // Lines that close together read as ink all over: the hatch is
            // filled in its colour (its boundary alone without FILLMODE).
            OdDbDraw::logOnce("a hatch whose pattern makes more lines than MAXHATCHDENSITY is drawn filled");
            if (fill) {
                traits.setFillType(kOdGiFillAlways);
                fillLoops(geometry, filled);
            } else {
                outlineLoops(geometry, filled);
            }
        } else if (stats.stopped && !worldDraw->regenAbort()) {
            OdDbDraw::logOnce("a hatch beyond a million pattern dashes was cut");
        }
        if (stats.skippedFamilies)
            OdDbDraw::logOnce("hatch pattern lines that repeat nowhere were left out");
        traits.setLineType(lineTypeBefore);
    } else {
        OdDbDraw::logOnce("a hatch with a pattern but no pattern lines shows its boundary only");
        outlineLoops(geometry, filled);
    }
    traits.setFillType(fillBefore);
    geometry.popModelTransform();
    return true;
}
