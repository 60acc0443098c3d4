/*
 * Turns numbers read from a drawing, which may be missing or broken, into geometry that can be
 * drawn. Bulged segments are flattened by appendBulgePoints on top of bulgeArc; drawWidePolyline
 * builds an outline per segment from those points, joins neighbouring outlines and then emits
 * them, so joining has to finish before the drawing loop starts. fitPointCurve fills a banded
 * linear system whose solution is the control points of a cubic. Header and group reads answer a
 * default where a value cannot be used. The state kept between calls is the set of messages in
 * logOnce, guarded by a mutex.
 */
#include "OdDbDrawSupport.h"
#include "OdGeNurbCurve3d.h"
#include "OdDbDatabase.h"
#include "OdResBuf.h"
#include "OdRxSystemServices.h"
#include <QSet>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace OdDbDraw {
namespace {
constexpr double kSupportPi = 3.14159265358979323846;

double parseReal(std::string_view text, bool& ok)
{
    const QByteArray bytes = QByteArray(text.data(), int(text.size())).trimmed();
    return bytes.toDouble(&ok);
}
} // namespace

void logOnce(const char* message)
{
    // The set lives as long as the process and keeps each distinct text, so messages should be
    // fixed wording without handles or coordinates; otherwise each entity would log again and the
    // set would grow.
    static std::mutex mutex;
    static QSet<QString> logged;
    const QString text = QString::fromUtf8(message);
    {
        // The lock covers the set alone and is released before the message goes out; a warning
        // handler that itself came back here would otherwise deadlock on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex);
        if (logged.contains(text))
            return;
        logged.insert(text);
    }
    // Before the services exist Qt's log takes the message. It already counts as logged then and
    // is not repeated once they are there.
    if (OdRxSystemServices* services = odrxSystemServices())
        services->warning("drawing", OdString(text));
    else
        qWarning("drawing: %s", message);
}

OdGeVector3d usableNormal(const OdGeVector3d& normal)
{
    // The test looks at the normalised vector, not the input, so it catches a NaN or infinity that
    // arises in the division as well as a zero result.
    const OdGeVector3d n = normal.normal();
    return odgeIsFinite(n) && !n.isZeroLength(0.0) ? n : OdGeVector3d::kZAxis;
}

double headerDouble(const OdDbDatabase* database, const char* name, double defaultValue)
{
    if (!database)
        return defaultValue;
    const OdString key(name);
    if (!database->hasHeaderVar(key))
        return defaultValue;
    // A value of another type may throw on conversion; any exception ends in the default, so one
    // bad variable does not stop the drawing.
    try {
        const OdResBufPtr value = database->headerVar(key);
        if (!value || !value->hasValue())
            return defaultValue;
        const double v = value->getDouble();
        return std::isfinite(v) ? v : defaultValue;
    } catch (...) {
        return defaultValue;
    }
}

int headerInt(const OdDbDatabase* database, const char* name, int defaultValue)
{
    const double v = headerDouble(database, name, double(defaultValue));
    // The bound stays below the largest int (2147483647), which keeps the cast defined. The cast
    // drops the fraction: 2.9 gives 2.
    return std::fabs(v) < 2e9 ? int(v) : defaultValue;
}

OdDbDatabase* databaseOf(const OdGiCommonDraw* draw, const OdDbDatabase* own)
{
    // The entity's own database wins; the draw's context is asked only without one, and the result
    // is null when neither has any.
    if (own)
        return const_cast<OdDbDatabase*>(own);
    OdGiContext* context = draw ? draw->context() : nullptr;
    return context ? context->database() : nullptr;
}

bool fillMode(const OdDbDatabase* database)
{
    return headerInt(database, "FILLMODE", 1) != 0;
}

bool bulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& center, double& radius,
              double& startAngle, double& sweep)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    // Written as !(chord > 0.0) so that a NaN chord fails too. On false the outputs may be unset
    // or partly written, so callers must not use them.
    if (bulge == 0.0 || !std::isfinite(bulge) || !(chord > 0.0) || !std::isfinite(chord))
        return false;
    sweep = 4.0 * std::atan(bulge);
    const double half = std::fabs(sweep) / 2.0;
    // The half angle runs from 0 to pi, and its sine vanishes at both ends: for a nearly flat
    // bulge and for one so large that the arc is almost a full circle. Either would make the
    // radius below explode.
    if (!(std::sin(half) > 1e-12))
        return false;
    radius = chord / (2.0 * std::sin(half));
    // The centre lies off the chord's middle, to the left for a positive
    // bulge below a half turn.
    const double offset = radius * std::cos(half) * (bulge > 0.0 ? 1.0 : -1.0);
    // (-dy, dx) / chord is the unit normal to the left. From (0,0) to (2,0) with bulge 0.41421 the
    // sweep is a quarter turn, the radius 1.4142 and the offset 1, so the centre is (1,1). Beyond
    // a half turn the cosine is negative and the centre changes sides.
    center = OdGePoint2d((a.x + b.x) / 2.0 - dy / chord * offset, (a.y + b.y) / 2.0 + dx / chord * offset);
    startAngle = std::atan2(a.y - center.y, a.x - center.x);
    return std::isfinite(radius) && finite(center);
}

void appendBulgePoints(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, std::vector<OdGePoint2d>& out)
{
    OdGePoint2d center;
    double radius = 0.0, start = 0.0, sweep = 0.0;
    if (!bulgeArc(a, b, bulge, center, radius, start, sweep)) {
        out.push_back(b);
        return;
    }
    // A sweep of 1 radian gives 128 / 6.2832 = 20.37, so 21 pieces: 20 computed points and b. At
    // least two pieces keep a point off the chord even for a tiny arc.
    const int count = std::max(2, int(std::ceil(std::fabs(sweep) / (2.0 * kSupportPi) * kCircleSegments)));
    for (int i = 1; i < count; ++i) {
        const double t = start + sweep * i / count;
        out.emplace_back(center.x + radius * std::cos(t), center.y + radius * std::sin(t));
    }
    // The end is b itself, not a computed point, so the next segment starts exactly where this one
    // stops.
    out.push_back(b);
}

bool hasWidth(const std::vector<PolyVertex>& vertices)
{
    // Agrees with makeSegment: a width that is not finite counts as zero, and a negative one
    // counts as a width.
    for (const PolyVertex& v : vertices)
        if ((v.startWidth != 0.0 && std::isfinite(v.startWidth)) || (v.endWidth != 0.0 && std::isfinite(v.endWidth)))
            return true;
    return false;
}

namespace {
// One segment's outline: its left and right offsets from start to end.
struct WideSegment
{
    // Both sides run in the direction of travel and have equal length; the same index in each
    // belongs to the same centre point. They stay empty when wide is false.
    std::vector<OdGePoint2d> left, right;
    bool wide = false;
    // The centre line for a segment without width.
    std::vector<OdGePoint2d> line;
};

// The intersection of the lines through p along d and through q along e;
// false when they run (nearly) parallel.
bool meet(const OdGePoint2d& p, const OdGeVector2d& d, const OdGePoint2d& q, const OdGeVector2d& e, OdGePoint2d& at)
{
    // The cross product over both lengths is the sine of the angle between the lines, so the test
    // does not depend on how long d and e are. A zero vector fails it as well.
    const double den = d.x * e.y - d.y * e.x;
    const double scale = d.length() * e.length();
    if (!(std::fabs(den) > 1e-9 * scale))
        return false;
    // For p (0,1) along (1,0) and q (9,0) along (0,1), den is 1 and t is 9, which puts the
    // intersection at (9,1).
    const double t = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / den;
    at = OdGePoint2d(p.x + d.x * t, p.y + d.y * t);
    return finite(at);
}

// Not normalised, since meet allows for the lengths. For a flattened arc this is the chord of its
// first or last piece, close to the tangent.
OdGeVector2d direction(const std::vector<OdGePoint2d>& points, bool atEnd)
{
    if (points.size() < 2)
        return OdGeVector2d();
    const OdGePoint2d& a = atEnd ? points[points.size() - 2] : points[0];
    const OdGePoint2d& b = atEnd ? points.back() : points[1];
    return OdGeVector2d(b.x - a.x, b.y - a.y);
}

WideSegment makeSegment(const PolyVertex& from, const OdGePoint2d& to)
{
    WideSegment s;
    // appendBulgePoints leaves out the start and appends at least the end, so the start is put in
    // here and center has two points or more; the indexing of center[1] below relies on that.
    std::vector<OdGePoint2d> center{from.point};
    appendBulgePoints(from.point, to, from.bulge, center);
    const double w0 = std::isfinite(from.startWidth) ? std::fabs(from.startWidth) : 0.0;
    const double w1 = std::isfinite(from.endWidth) ? std::fabs(from.endWidth) : 0.0;
    s.wide = w0 > 0.0 || w1 > 0.0;
    if (!s.wide) {
        s.line = std::move(center);
        return s;
    }
    // Cumulative length along the centre for the width in between.
    std::vector<double> at(center.size(), 0.0);
    for (size_t i = 1; i < center.size(); ++i)
        at[i] = at[i - 1] + std::hypot(center[i].x - center[i - 1].x, center[i].y - center[i - 1].y);
    const double total = at.back();
    // An arc's offsets run along its radii.
    OdGePoint2d arcCenter;
    double radius = 0.0, start = 0.0, sweep = 0.0;
    // Given the same input as the flattening above, so it succeeds exactly when those points came
    // from an arc, and the radius is then usable as a divisor.
    const bool arc = bulgeArc(from.point, to, from.bulge, arcCenter, radius, start, sweep);
    for (size_t i = 0; i < center.size(); ++i) {
        // Coinciding vertices have no length, so t stays 0 and the start width holds. Otherwise
        // the width is linear in length: from 2 to 4, the middle gets 3, half of it 1.5.
        const double t = total > 0.0 ? at[i] / total : 0.0;
        const double half = (w0 + (w1 - w0) * t) / 2.0;
        if (arc) {
            // Left of a counter-clockwise arc is towards its centre.
            const OdGeVector2d out((center[i].x - arcCenter.x) / radius, (center[i].y - arcCenter.y) / radius);
            // A clockwise arc has its centre on the right, so the sign turns and left becomes the
            // side away from the centre.
            const double inward = sweep > 0.0 ? 1.0 : -1.0;
            s.left.emplace_back(center[i].x - out.x * half * inward, center[i].y - out.y * half * inward);
            s.right.emplace_back(center[i].x + out.x * half * inward, center[i].y + out.y * half * inward);
            continue;
        }
        // The normal of the centre line there.
        OdGeVector2d d;
        if (i == 0)
            d = OdGeVector2d(center[1].x - center[0].x, center[1].y - center[0].y);
        else if (i + 1 == center.size())
            d = OdGeVector2d(center[i].x - center[i - 1].x, center[i].y - center[i - 1].y);
        else
            d = OdGeVector2d(center[i + 1].x - center[i - 1].x, center[i + 1].y - center[i - 1].y);
        const double len = d.length();
        // Coinciding points have no direction; the X axis stands in so that the offsets stay
        // finite.
        if (!(len > 0.0))
            d = OdGeVector2d(1.0, 0.0);
        else
            d = OdGeVector2d(d.x / len, d.y / len);
        // (-d.y, d.x) points left of the travel: heading along +X with half 1.5, the left point
        // lies 1.5 above the centre line.
        s.left.emplace_back(center[i].x - d.y * half, center[i].y + d.x * half);
        s.right.emplace_back(center[i].x + d.y * half, center[i].y - d.x * half);
    }
    return s;
}

// Joins the outlines of two wide segments at their common vertex: each
// side ends where the offset lines meet (a miter), unless that lies far.
void joinSegments(WideSegment& a, WideSegment& b)
{
    if (!a.wide || !b.wide || a.left.size() < 2 || b.left.size() < 2)
        return;
    // Each side is settled on its own, so one may get a miter while the other keeps its square
    // ends. Moving both outlines to the same point leaves no gap or overlap there.
    for (int side = 0; side < 2; ++side) {
        std::vector<OdGePoint2d>& first = side ? a.right : a.left;
        std::vector<OdGePoint2d>& second = side ? b.right : b.left;
        OdGePoint2d at;
        if (!meet(first.back(), direction(first, true), second.front(), direction(second, false), at))
            continue;
        // A miter longer than the width's double is cut (as a bevel).
        const double reach = std::hypot(first.back().x - second.front().x, first.back().y - second.front().y);
        // Width 2 turning left from +X to +Y at (10,0): the left ends (10,1) and (9,0) meet at
        // (9,1), which is 1 away and well under the limit of 4. A sharp turn pushes the meeting
        // point far out and is left unjoined.
        const double far = std::hypot(at.x - first.back().x, at.y - first.back().y);
        const double width = std::hypot(a.left.back().x - a.right.back().x, a.left.back().y - a.right.back().y);
        if (far > 2.0 * std::max(width, reach))
            continue;
        first.back() = at;
        second.front() = at;
    }
}
} // namespace

bool drawWidePolyline(OdGiCommonDraw* draw, OdGiGeometry& geometry, const std::vector<PolyVertex>& vertices,
                      bool closed, bool fill)
{
    const size_t n = vertices.size();
    if (n == 0)
        return true;
    // Four vertices make four segments when closed and three when open. The early return for none
    // matters here, as n - 1 would wrap around.
    const size_t count = closed ? n : n - 1;
    std::vector<WideSegment> segments;
    segments.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const PolyVertex& v = vertices[i];
        const OdGePoint2d& to = vertices[(i + 1) % n].point;
        if (!finite(v.point) || !finite(to)) {
            // An empty segment holds the place of a broken one, so the wide segments on either
            // side of it are not taken for neighbours and joined.
            segments.emplace_back();
            continue;
        }
        segments.push_back(makeSegment(v, to));
    }
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        joinSegments(segments[i], segments[i + 1]);
    // The end of the last segment is the start of the first, a joint the loop above does not
    // reach.
    if (closed && segments.size() > 2)
        joinSegments(segments.back(), segments.front());

    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    // Put back after each filled polygon, so the caller's fill type survives the call.
    const OdGiFillType fillBefore = traits.fillType();
    std::vector<OdGePoint3d> points;
    std::vector<OdGePoint3d> run; // consecutive thin segments as one polyline
    // Has to run before each wide segment, to keep the drawing order along the polyline, and once
    // after the loop for the last run. A lone point is dropped.
    const auto flush = [&]() {
        if (run.size() >= 2)
            geometry.polyline(OdInt32(run.size()), run.data());
        run.clear();
    };
    bool whole = true;
    for (const WideSegment& s : segments) {
        // Stops before the next segment; the thin run gathered so far is still drawn by the flush
        // after the loop.
        if (draw->regenAbort()) {
            whole = false;
            break;
        }
        if (!s.wide) {
            for (const OdGePoint2d& p : s.line) {
                const OdGePoint3d q(p.x, p.y, 0.0);
                // Neighbouring segments share a vertex: A-B followed by B-C becomes A, B, C,
                // without B twice.
                if (run.empty() || run.back() != q)
                    run.push_back(q);
            }
            continue;
        }
        flush();
        points.clear();
        for (const OdGePoint2d& p : s.left)
            points.emplace_back(p.x, p.y, 0.0);
        // Back along the right side from its end, so the outline is a ring around the segment and
        // does not cross itself between the sides.
        for (auto it = s.right.rbegin(); it != s.right.rend(); ++it)
            points.emplace_back(it->x, it->y, 0.0);
        if (points.size() < 3)
            continue;
        if (fill) {
            traits.setFillType(kOdGiFillAlways);
            geometry.polygon(OdInt32(points.size()), points.data());
            traits.setFillType(fillBefore);
        } else {
            // A polyline does not close by itself, so the first point is repeated.
            points.push_back(points.front());
            geometry.polyline(OdInt32(points.size()), points.data());
        }
    }
    flush();
    return whole;
}

double GroupReader::real(int index, double defaultValue) const
{
    // Takes the -1 that find gives for a missing code, which is why realOf and integerOf pass its
    // result on unchecked.
    if (index < 0 || index >= m_groups.size())
        return defaultValue;
    bool ok = false;
    const double v = parseReal(m_groups.text(index), ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

int GroupReader::integer(int index, int defaultValue) const
{
    if (index < 0 || index >= m_groups.size())
        return defaultValue;
    bool ok = false;
    const double v = parseReal(m_groups.text(index), ok);
    // Read as a real so that "3.0" is accepted for an integer; a NaN fails the comparison and
    // gives the default.
    return ok && std::fabs(v) < 2e9 ? int(v) : defaultValue;
}

OdGePoint3d GroupReader::point(int index) const
{
    if (index < 0 || index >= m_groups.size())
        return OdGePoint3d();
    const int code = m_groups.code(index);
    OdGePoint3d p(real(index), 0.0, 0.0);
    // Coordinates count only when they follow directly: codes 10, 20, 30 fill x, y and z, while
    // 10, 20, 40 leave z at 0. Without the y group, z is not looked for either.
    if (index + 1 < m_groups.size() && m_groups.code(index + 1) == code + 10) {
        p.y = real(index + 1);
        if (index + 2 < m_groups.size() && m_groups.code(index + 2) == code + 20)
            p.z = real(index + 2);
    }
    return p;
}

double GroupReader::realOf(int code, double defaultValue) const { return real(find(code), defaultValue); }

int GroupReader::integerOf(int code, int defaultValue) const { return integer(find(code), defaultValue); }

OdGePoint3d GroupReader::pointOf(int code, const OdGePoint3d& defaultValue) const
{
    const int at = find(code);
    return at >= 0 ? point(at) : defaultValue;
}

OdString GroupReader::stringOf(int code) const
{
    const int at = find(code);
    return at >= 0 ? m_groups.string(at) : OdString();
}

namespace {
// A banded linear system: row r holds its columns r - kBand .. r + kBand.
// The interpolation's rows reach one column before and two after their
// own, and elimination without row exchanges (sound for B-spline
// collocation) keeps them inside.
constexpr int kBand = 3;
// Each row stores seven values, the diagonal at index 3: column 5 of row 4 is at index 4. The
// right side holds points, so x, y and z are solved in one pass, and time and memory grow linearly
// with the number of rows.
struct BandSystem
{
    std::vector<std::array<double, 2 * kBand + 1>> rows;
    std::vector<OdGePoint3d> rhs;
    explicit BandSystem(size_t n) : rows(n), rhs(n)
    {
        for (auto& r : rows)
            r.fill(0.0);
    }
    // False for a column outside the band.
    bool set(size_t row, size_t column, double value)
    {
        // Signed before subtracting, since a column left of the diagonal would wrap around in
        // size_t.
        const long long offset = (long long)column - (long long)row;
        if (offset < -kBand || offset > kBand)
            return false;
        rows[row][size_t(offset + kBand)] = value;
        return true;
    }
    double at(size_t row, size_t column) const
    {
        const long long offset = (long long)column - (long long)row;
        return offset < -kBand || offset > kBand ? 0.0 : rows[row][size_t(offset + kBand)];
    }
    // Solves in place (rhs becomes the solution); false for a pivot of
    // (near) zero.
    bool solve()
    {
        const size_t n = rows.size();
        for (size_t col = 0; col < n; ++col) {
            const double pivot = at(col, col);
            if (!(std::fabs(pivot) > 1e-14))
                return false;
            // Rows further down have nothing in this column. The columns touched lie at most three
            // left and two right of the diagonal of r, so set cannot refuse one.
            for (size_t r = col + 1; r < std::min(n, col + kBand + 1); ++r) {
                const double f = at(r, col) / pivot;
                if (f == 0.0)
                    continue;
                for (size_t c = col; c < std::min(n, col + kBand + 1); ++c)
                    set(r, c, at(r, c) - f * at(col, c));
                rhs[r] = rhs[r] - rhs[col].asVector() * f;
            }
        }
        // From the last row up, since row i needs the solved points after it. The divisor is a
        // pivot that already passed the test above.
        for (size_t i = n; i-- > 0;) {
            OdGeVector3d v = rhs[i].asVector();
            for (size_t c = i + 1; c < std::min(n, i + kBand + 1); ++c)
                v -= rhs[c].asVector() * at(i, c);
            rhs[i] = OdGePoint3d::kOrigin + v / at(i, i);
        }
        return std::all_of(rhs.begin(), rhs.end(), [](const OdGePoint3d& p) { return finite(p); });
    }
};

// The values of the p+1 basis functions that are not zero at u in the
// span (the standard triangular scheme).
void basisFunctions(int span, double u, int p, const std::vector<double>& knots, double* out)
{
    // Sized for the kit's highest degree; p must not exceed it, and out needs room for p + 1
    // values.
    double left[OdGeNurbCurve3d::kMaxDegree + 1], right[OdGeNurbCurve3d::kMaxDegree + 1];
    out[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots[size_t(span + 1 - j)];
        right[j] = knots[size_t(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            // Repeated knots can make the span zero; such a term counts as 0. For degree 1 with u
            // 0.25 between knots 0 and 1 the result is 0.75 and 0.25; the values add up to 1.
            const double temp = den != 0.0 ? out[r] / den : 0.0;
            out[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        out[j] = saved;
    }
}

// The span of u among the knots of a curve of n + 1 control points.
int findSpan(int n, int p, double u, const std::vector<double>& knots)
{
    // Spans are half open, so the end of the curve lies in none of them and is given to the last.
    if (u >= knots[size_t(n + 1)])
        return n;
    // Keeps knots[low] <= u < knots[high], so u must not lie before knots[p]. With p 3, knots
    // 0,0,0,0,0.5,1,1,1,1 and u 0.5, mid is 4 and low becomes 4, the span that starts at u.
    int low = p, high = n + 1;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (u < knots[size_t(mid)])
            high = mid;
        else
            low = mid;
    }
    return low;
}

} // namespace

// An early false leaves curve as it was; only the last validity check comes after the assignment.
bool fitPointCurve(const OdArray<OdGePoint3d>& fitIn, const OdGeVector3d* startTangent,
                          const OdGeVector3d* endTangent, OdGeNurbCurve3d& curve)
{
    // Consecutive equal points make no span.
    std::vector<OdGePoint3d> fit;
    for (const OdGePoint3d& p : fitIn) {
        if (!finite(p))
            return false;
        // A zero chord would make h1 or h2 zero in the parabola below. Only neighbours are
        // compared, so a curve may still return to its first point.
        if (fit.empty() || !fit.back().isEqualTo(p, 1e-12))
            fit.push_back(p);
    }
    const size_t count = fit.size();
    if (count < 2)
        return false;
    if (count > kMaxVertices) {
        logOnce("a spline beyond a million fit points was skipped");
        return false;
    }
    // Two points cannot carry the parabola below, so they make a degree 1 curve and the tangents
    // are not used.
    if (count == 2) {
        OdArray<double> knots;
        for (double k : {0.0, 0.0, 1.0, 1.0})
            knots.append(k);
        OdArray<OdGePoint3d> points;
        points.append(fit[0]);
        points.append(fit[1]);
        curve = OdGeNurbCurve3d(1, knots, points);
        return curve.isValid();
    }
    // Chord-length parameters in 0..1.
    std::vector<double> u(count, 0.0);
    double total = 0.0;
    // Chords of 1 and 3 give running sums 0, 1, 4 and, once divided by the total, parameters 0,
    // 0.25, 1.
    for (size_t i = 1; i < count; ++i)
        u[i] = total += fit[i].distanceTo(fit[i - 1]);
    if (!(total > 0.0) || !std::isfinite(total))
        return false;
    for (double& v : u)
        v /= total;
    u.back() = 1.0;
    // The end derivatives: along the tangents given, else along those of
    // the parabola through the first (last) three points.
    const auto parabola = [&](size_t i0, size_t i1, size_t i2, bool atStart) {
        // With equal steps the start derivative is 1.5 d1 - 0.5 d2, and the end one its mirror
        // image.
        const double h1 = u[i1] - u[i0], h2 = u[i2] - u[i1];
        const OdGeVector3d d1 = (fit[i1] - fit[i0]) / h1, d2 = (fit[i2] - fit[i1]) / h2;
        return atStart ? d1 * ((2.0 * h1 + h2) / (h1 + h2)) - d2 * (h1 / (h1 + h2))
                       : d2 * ((2.0 * h2 + h1) / (h1 + h2)) - d1 * (h2 / (h1 + h2));
    };
    // Either way the derivative is as long as the chords together.
    OdGeVector3d d0 = parabola(0, 1, 2, true).normal() * total;
    OdGeVector3d dn = parabola(count - 3, count - 2, count - 1, false).normal() * total;
    // Only the direction of a given tangent counts; a zero or broken one leaves the parabola's in
    // place.
    if (startTangent && !startTangent->isZeroLength() && odgeIsFinite(*startTangent))
        d0 = startTangent->normal() * total;
    if (endTangent && !endTangent->isZeroLength() && odgeIsFinite(*endTangent))
        dn = endTangent->normal() * total;
    // A cubic with knots at the fit points' parameters and two control
    // points more than fit points, for the end derivatives.
    const int p = 3;
    // Five fit points give 7 control points and 11 knots: four 0s, the three inner parameters and
    // four 1s, which the vector's initial value already supplies.
    const size_t n = count + 2;
    std::vector<double> knots(n + p + 1, 1.0);
    for (int i = 0; i <= p; ++i)
        knots[size_t(i)] = 0.0;
    for (size_t i = 1; i + 1 < count; ++i)
        knots[size_t(p) + i] = u[i];
    BandSystem system(n);
    double basis[OdGeNurbCurve3d::kMaxDegree + 1];
    // Row 0 pins the first control point to the first fit point. Row 1 sets P1 - P0, because a
    // clamped cubic starts with the derivative 3 (P1 - P0) / knots[4].
    system.set(0, 0, 1.0);
    system.rhs[0] = fit[0];
    system.set(1, 0, -1.0);
    system.set(1, 1, 1.0);
    system.rhs[1] = OdGePoint3d::kOrigin + d0 * (knots[size_t(p) + 1] / p);
    // Inner fit points fill rows 2 to n - 3. Since u[k] is knot p + k, k = 1 has span 4 and puts
    // columns 1 to 4 into row 2.
    for (size_t k = 1; k + 1 < count; ++k) {
        const int span = findSpan(int(n) - 1, p, u[k], knots);
        basisFunctions(span, u[k], p, knots, basis);
        for (int j = 0; j <= p; ++j)
            if (basis[j] != 0.0 && !system.set(k + 1, size_t(span - p + j), basis[j]))
                return false;
        system.rhs[k + 1] = fit[k];
    }
    // The last two rows mirror the first two; knots[n - 1] is the last inner knot, so the factor
    // is the length of the final span over p.
    system.set(n - 2, n - 2, -1.0);
    system.set(n - 2, n - 1, 1.0);
    system.rhs[n - 2] = OdGePoint3d::kOrigin + dn * ((1.0 - knots[n - 1]) / p);
    system.set(n - 1, n - 1, 1.0);
    system.rhs[n - 1] = fit[count - 1];
    if (!system.solve())
        return false;
    OdArray<double> knotArray;
    for (double k : knots)
        knotArray.append(k);
    OdArray<OdGePoint3d> points;
    // After solve the right side holds the control points, no longer the fit points.
    for (const OdGePoint3d& q : system.rhs)
        points.append(q);
    curve = OdGeNurbCurve3d(p, knotArray, points);
    return curve.isValid();
}

} // namespace OdDbDraw
