/*
 * Checks a NURBS curve, evaluates points on it and samples it into a bounded list of points. The
 * public evaluators run isValid first, and the span evaluator relies on that for its array
 * indices. The parameter range runs from knot[degree] to knot[n], n being the number of control
 * points; knots outside it only shape the curve.
 */
#include "OdGeNurbCurve3d.h"
#include <algorithm>
#include <cmath>

bool OdGeNurbCurve3d::isValid() const
{
    const int n = numControlPoints();
    if (m_degree < 1 || m_degree > kMaxDegree || n < m_degree + 1)
        return false;
    // A cubic with 4 points needs 8 knots. This check must come before the range test below, which
    // indexes knot[n].
    if (m_knots.size() != size_t(n + m_degree + 1))
        return false;
    // No weights at all means a polynomial curve, treated as if each weight were 1.
    if (!m_weights.isEmpty() && m_weights.size() != m_points.size())
        return false;
    for (size_t i = 0; i < m_knots.size(); ++i)
        if (!std::isfinite(m_knots[i]) || (i > 0 && m_knots[i] < m_knots[i - 1]))
            return false;
    // Repeated knots are allowed, but the parameter range itself must not be empty, so at least
    // one span can be evaluated.
    if (!(m_knots[size_t(n)] > m_knots[size_t(m_degree)]))
        return false;
    for (const OdGePoint3d& p : m_points)
        if (!odgeIsFinite(p))
            return false;
    for (double w : m_weights)
        if (!(w > 0.0) || !std::isfinite(w))
            return false;
    return true;
}

double OdGeNurbCurve3d::startParam() const
{
    return m_knots.size() > size_t(m_degree) && m_degree >= 0 ? m_knots[size_t(m_degree)] : 0.0;
}

double OdGeNurbCurve3d::endParam() const
{
    const size_t n = m_points.size();
    return m_knots.size() > n ? m_knots[n] : 0.0;
}

// Needs a valid curve and a span from degree to n - 1, with t inside it. The degree limit in
// isValid keeps d large enough.
OdGePoint3d OdGeNurbCurve3d::evalInSpan(int span, double t) const
{
    // de Boor in homogeneous coordinates (x w, y w, z w, w).
    const int p = m_degree;
    double d[kMaxDegree + 1][4];
    for (int j = 0; j <= p; ++j) {
        const size_t i = size_t(j + span - p);
        const double w = m_weights.isEmpty() ? 1.0 : m_weights[i];
        d[j][0] = m_points[i].x * w;
        d[j][1] = m_points[i].y * w;
        d[j][2] = m_points[i].z * w;
        d[j][3] = w;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double left = m_knots[size_t(j + span - p)];
            const double right = m_knots[size_t(j + 1 + span - r)];
            // For degree 2 with knots 0 0 0 1 1 1 and t = 0.5, each a is 0.5, and the points blend
            // as 0.25, 0.5 and 0.25.
            const double a = right > left ? (t - left) / (right - left) : 0.0;
            for (int c = 0; c < 4; ++c)
                d[j][c] = (1.0 - a) * d[j - 1][c] + a * d[j][c];
        }
    const double w = d[p][3];
    return w != 0.0 ? OdGePoint3d(d[p][0] / w, d[p][1] / w, d[p][2] / w) : OdGePoint3d(d[p][0], d[p][1], d[p][2]);
}

OdGePoint3d OdGeNurbCurve3d::evalPoint(double t) const
{
    if (!isValid())
        return OdGePoint3d::kOrigin;
    const int n = numControlPoints();
    t = std::min(std::max(t, startParam()), endParam());
    // The span k with knot[k] <= t < knot[k+1], within degree .. n-1.
    const auto first = m_knots.begin() + m_degree;
    const auto last = m_knots.begin() + n;
    // The search leaves out knot[n], so the end parameter falls in span n - 1 instead of past the
    // last one.
    int k = int(std::upper_bound(first, last, t) - m_knots.begin()) - 1;
    k = std::min(std::max(k, m_degree), n - 1);
    // Steps back over empty spans, as when knot[n - 1] equals knot[n] and t is at the end.
    while (k > m_degree && !(m_knots[size_t(k + 1)] > m_knots[size_t(k)]))
        --k;
    return evalInSpan(k, t);
}

// The list is cleared even when false is returned.
bool OdGeNurbCurve3d::getSamplePoints(int perSpan, int maxPoints, OdArray<OdGePoint3d>& points) const
{
    points.clear();
    if (!isValid() || maxPoints < 2)
        return false;
    const int n = numControlPoints();
    int spans = 0;
    for (int k = m_degree; k < n; ++k)
        if (m_knots[size_t(k + 1)] > m_knots[size_t(k)])
            ++spans;
    perSpan = std::max(perSpan, 1);
    // Fewer points per span, or spans skipped evenly, to stay in bounds.
    const long long wanted = (long long)spans * perSpan + 1;
    int step = 1;
    if (wanted > maxPoints) {
        perSpan = std::max(1, int((maxPoints - 1) / std::max(spans, 1)));
        // Rounds spans / (maxPoints - 1) up. Ten spans with room for 5 points give step 3: spans
        // 0, 3, 6 and 9 plus the end point.
        if ((long long)spans * perSpan + 1 > maxPoints)
            step = int(((long long)spans + maxPoints - 2) / (maxPoints - 1));
    }
    points.reserve(size_t(std::min<long long>(wanted, maxPoints)));
    int seen = 0;
    for (int k = m_degree; k < n; ++k) {
        const double a = m_knots[size_t(k)], b = m_knots[size_t(k + 1)];
        if (!(b > a))
            continue;
        // Counts non-empty spans only, so repeated knots don't upset the even skipping.
        if (seen++ % step)
            continue;
        const int count = step > 1 ? 1 : perSpan;
        // Each span gives its start but not its end, which the next one supplies; the curve's end
        // is added after the loop.
        for (int s = 0; s < count; ++s)
            points.append(evalInSpan(k, a + (b - a) * s / count));
    }
    points.append(evalPoint(endParam()));
    return true;
}
