/*
 * Turns the polylines, polygons and clips of a walk into QPainter calls. Lines and dots gather in
 * a batch that belongs to one pen; a different pen, a full batch, a fill or a change of clip draws
 * the batch first, so that what came earlier stays beneath. Geometry is cut to the grown area
 * before it reaches the painter. Each pushed clip holds one saved painter state, counted so that
 * popClip or the destructor gives it back.
 */
#include "OdGsPainter.h"
#include "KrIntersect.h"
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {
// What lines must share to go into one batch. Widths compare exactly; a tiny difference merely
// starts another batch.
struct PenKey
{
    ODCOLORREF color = 0;
    OdUInt8 alpha = 255;
    double width = 1.0;
    bool operator==(const PenKey& o) const { return color == o.color && alpha == o.alpha && width == o.width; }
};

QColor paintColor(ODCOLORREF c, OdUInt8 alpha)
{
    return QColor(ODGETRED(c), ODGETGREEN(c), ODGETBLUE(c), alpha);
}

// Lengths in device pixels: a positive element is drawn, a negative one is a gap and zero is a
// dot, so this repeats every 10 pixels. It is static because stroke takes its address.
const std::vector<double>& highlightDashes()
{
    static const std::vector<double> dashes{6.0, -4.0};
    return dashes;
}
} // namespace

struct OdGsPainterSink::Impl
{
    QPainter& painter;
    OdGePoint2d min, max;     // the area grown by the margin
    OdGsHighlightStyle highlight;
    // Whatever waits in lines and dots is to be drawn with the pen in key.
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    PenKey key;
    int clipDepth = 0;

    Impl(QPainter& p) : painter(p) {}

    void setPen(const PenKey& k)
    {
        if (k == key)
            return;
        // Must come before the key changes, since flush builds its pen from the old key.
        flush();
        key = k;
    }
    void flush()
    {
        if (lines.empty() && dots.empty())
            return;
        QPen pen(paintColor(key.color, key.alpha));
        // Width 0 is Qt's cosmetic pen, one pixel wide under any painter transform. Wider pens get
        // round caps because the segments are drawn as separate lines, without joins, and the caps
        // fill the corners.
        pen.setWidthF(key.width <= 1.0 ? 0.0 : key.width);
        pen.setCapStyle(key.width <= 1.0 ? Qt::SquareCap : Qt::RoundCap);
        // Set on each flush rather than remembered, because the restore() in popClip brings back
        // an older pen.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (!lines.empty())
            painter.drawLines(lines.data(), int(lines.size()));
        if (!dots.empty())
            painter.drawPoints(dots.data(), int(dots.size()));
        lines.clear();
        dots.clear();
    }
    void segment(const OdGePoint2d& a, const OdGePoint2d& b)
    {
        // A segment without length becomes a dot.
        if (a.x == b.x && a.y == b.y) {
            if (a.x >= min.x && a.x <= max.x && a.y >= min.y && a.y <= max.y)
                dots.emplace_back(a.x, a.y);
            return;
        }
        // Inside: as it is; else cut.
        if (a.x >= min.x && a.x <= max.x && a.y >= min.y && a.y <= max.y && b.x >= min.x && b.x <= max.x &&
            b.y >= min.y && b.y <= max.y) {
            line(a.x, a.y, b.x, b.y);
            return;
        }
        double t0, t1;
        // t0 and t1 are fractions of the way from a to b. With min.x at -64, a line from x = -164
        // to x = 36 gets t0 = 0.5 and starts at -164 + 200 * 0.5 = -64.
        if (!KrIntersect::ClipSegmentToRect(a, b, min, max, t0, t1))
            return;
        const double dx = b.x - a.x, dy = b.y - a.y;
        line(a.x + dx * t0, a.y + dy * t0, a.x + dx * t1, a.y + dy * t1);
    }
    void line(double x0, double y0, double x1, double y1)
    {
        // Reserved once: clear() keeps the capacity, and the flush at 8192 lines keeps the vector
        // from growing past it.
        if (lines.capacity() == 0)
            lines.reserve(8192);
        lines.emplace_back(x0, y0, x1, y1);
        if (lines.size() >= 8192)
            flush();
    }
    // The dashes of the pattern over the segment's visible part; `along` is
    // the distance from the polyline's start to a.
    void dashed(const OdGePoint2d& a, const OdGePoint2d& b, double along, const std::vector<double>& pattern,
                double patternLength)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        double t0, t1;
        // The test also turns away a NaN length, and it guards the divisions by length below.
        if (!(length > 0.0) || !KrIntersect::ClipSegmentToRect(a, b, min, max, t0, t1))
            return;
        // Distances from a in pixels; starting at the visible part spares stepping through dashes
        // far outside the area.
        const double from = t0 * length, to = t1 * length;
        // Where in the pattern the visible part starts.
        double phase = std::fmod(along + from, patternLength);
        size_t element = 0;
        // Finds the element the start falls in and how far into it. For {6, -4} and a distance of
        // 17, the remainder 7 passes the dash and leaves phase 1 in the gap, so the next dash
        // starts 3 pixels on.
        while (element < pattern.size() && phase >= std::fabs(pattern[element])) {
            phase -= std::fabs(pattern[element]);
            ++element;
        }
        // Rounding in the subtractions can carry the search past the last element; it then wraps
        // to the first.
        element %= pattern.size();
        double s = from;
        while (s < to) {
            const double value = pattern[element];
            const double size = std::fabs(value);
            // Only the first element is shortened by the phase, which is zero from then on.
            const double end = std::min(to, s + size - phase);
            // (A sliver left by rounding at the very end is no dash.)
            if (value > 0.0 && end - s > 1e-9 * patternLength)
                line(a.x + dx * s / length, a.y + dy * s / length, a.x + dx * end / length, a.y + dy * end / length);
            else if (value == 0.0)
                dots.emplace_back(a.x + dx * s / length, a.y + dy * s / length);
            s = end;
            phase = 0.0;
            element = (element + 1) % pattern.size();
        }
    }
    void stroke(const OdGePoint2d* p, size_t n, const OdGsStyle& style, const std::vector<double>* dashes,
                double width)
    {
        PenKey k;
        k.color = style.color;
        k.alpha = style.alpha;
        k.width = width;
        setPen(k);
        double patternLength = 0.0;
        if (dashes)
            for (double d : *dashes)
                patternLength += std::fabs(d);
        // A pattern shorter than a pixel in total, or NaN, is drawn solid. This also keeps dashed
        // from dividing by a zero length or looping without moving on.
        if (!(patternLength >= 1.0))
            dashes = nullptr;
        if (n == 1) {
            segment(p[0], p[0]);
            return;
        }
        // Carries the pattern across vertices: with {6, -4} and a first segment of 8 pixels, the
        // second starts with the 2 pixels of gap that remain.
        double along = 0.0;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (dashes)
                dashed(p[i], p[i + 1], along, *dashes, patternLength);
            else
                segment(p[i], p[i + 1]);
            along += std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
            // A non-finite distance would make the phase of all later segments NaN, so the pattern
            // starts afresh.
            if (!std::isfinite(along))
                along = 0.0;
        }
    }
    void strokeStyled(const OdGePoint2d* p, size_t n, const OdGsStyle& style)
    {
        if (style.highlight == 0 || !highlight.enabled) {
            stroke(p, n, style, style.dashes, style.width);
            return;
        }
        // Highlight 1 is a selection; any other nonzero value takes the hover effect.
        const int effect = style.highlight == 1 ? highlight.selectionEffect : highlight.hoverEffect;
        if (effect == 0) {
            stroke(p, n, style, &highlightDashes(), style.width);
            return;
        }
        // Wider, with a glow around it.
        OdGsStyle glow = style;
        if (!highlight.glowOwnColor)
            glow.color = highlight.glowColor;
        glow.alpha = 96;
        // The glow goes first to lie beneath the line. At width 1 it is 5 wide, under a line of 1
        // when selected or 2 when hovered; the differing widths make setPen flush between the two.
        stroke(p, n, glow, nullptr, style.width + 4.0);
        stroke(p, n, style, style.dashes, style.width + (style.highlight == 2 ? 1.0 : 0.0));
    }
};

OdGsPainterSink::OdGsPainterSink(QPainter& painter, const QRectF& area, const OdGsHighlightStyle& highlight)
    : d(new Impl(painter))
{
    // A margin for wide pens: their lines start outside the area.
    constexpr double kMargin = 64.0;
    d->min = OdGePoint2d(area.left() - kMargin, area.top() - kMargin);
    d->max = OdGePoint2d(area.right() + kMargin, area.bottom() + kMargin);
    d->highlight = highlight;
    d->key.color = 0xFFFFFFFF; // no pen yet
}

// Flushes while the last clip is still in force, then restores the states of clips never popped,
// so the caller gets the painter back with its saves balanced.
OdGsPainterSink::~OdGsPainterSink()
{
    flush();
    while (d->clipDepth > 0) {
        d->painter.restore();
        --d->clipDepth;
    }
}

void OdGsPainterSink::flush() { d->flush(); }

bool OdGsPainterSink::wants(const OdGePoint2d& min, const OdGePoint2d& max)
{
    // Boxes that only touch the area count as wanted. A box with a non-finite corner is let
    // through as well, since comparing it proves nothing.
    return !(max.x < d->min.x || min.x > d->max.x || max.y < d->min.y || min.y > d->max.y) ||
           !std::isfinite(min.x) || !std::isfinite(max.x) || !std::isfinite(min.y) || !std::isfinite(max.y);
}

void OdGsPainterSink::polyline(const OdGePoint2d* points, size_t count, const OdGsStyle& style)
{
    if (!points || count == 0)
        return;
    d->strokeStyled(points, count, style);
}

std::vector<OdGePoint2d> OdGsPainterSink::clipPolygon(const std::vector<OdGePoint2d>& polygon, const OdGePoint2d& min,
                                                      const OdGePoint2d& max)
{
    std::vector<OdGePoint2d> out = polygon, in;
    // Each edge of the rectangle: inside test and crossing point.
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        // The result of the previous edge becomes the input of this one, so a polygon wholly
        // outside one edge ends up empty and stops the loop.
        in.swap(out);
        out.clear();
        const auto inside = [&](const OdGePoint2d& p) {
            switch (edge) {
            case 0: return p.x >= min.x;
            case 1: return p.x <= max.x;
            case 2: return p.y >= min.y;
            default: return p.y <= max.y;
            }
        };
        // Called only for points on opposite sides of the edge, so the divisor is not zero. For
        // min.x = 0, a = (-10, 0) and b = (30, 20), t is 0.25 and the crossing (0, 5).
        const auto cross = [&](const OdGePoint2d& a, const OdGePoint2d& b) {
            double t;
            switch (edge) {
            case 0: t = (min.x - a.x) / (b.x - a.x); break;
            case 1: t = (max.x - a.x) / (b.x - a.x); break;
            case 2: t = (min.y - a.y) / (b.y - a.y); break;
            default: t = (max.y - a.y) / (b.y - a.y); break;
            }
            return OdGePoint2d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        };
        for (size_t i = 0; i < in.size(); ++i) {
            const OdGePoint2d& cur = in[i];
            // For the first vertex this is the last one, which closes the polygon without a
            // repeated point.
            const OdGePoint2d& prev = in[(i + in.size() - 1) % in.size()];
            const bool ci = inside(cur), pi = inside(prev);
            if (ci) {
                if (!pi)
                    out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (pi) {
                out.push_back(cross(prev, cur));
            }
        }
    }
    return out;
}

void OdGsPainterSink::polygons(const OdGePoint2d* points, const std::uint32_t* loops, size_t numLoops,
                               const OdGsStyle& style)
{
    if (!points || !loops || numLoops == 0)
        return;
    if (!style.filled || (style.highlight && d->highlight.enabled)) {
        // Outlines (a highlighted fill shows its outline highlighted).
        std::vector<OdGePoint2d> ring;
        // The loops lie one after another in points, and loops[l] is the vertex count of each; at
        // has to advance even for an empty loop.
        size_t at = 0;
        for (size_t l = 0; l < numLoops; ++l) {
            ring.assign(points + at, points + at + loops[l]);
            at += loops[l];
            if (ring.empty())
                continue;
            ring.push_back(ring.front());
            d->strokeStyled(ring.data(), ring.size(), style);
        }
        if (!style.filled)
            return;
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    size_t at = 0;
    std::vector<OdGePoint2d> loop;
    for (size_t l = 0; l < numLoops; ++l) {
        loop.assign(points + at, points + at + loops[l]);
        at += loops[l];
        const std::vector<OdGePoint2d> cut = clipPolygon(loop, d->min, d->max);
        if (cut.size() < 3) {
            // A sliver or a loop outside: its edges show what is inside.
            for (size_t i = 0; i + 1 < loop.size(); ++i)
                d->segment(loop[i], loop[i + 1]);
            continue;
        }
        QPolygonF polygon;
        polygon.reserve(int(cut.size()));
        for (const OdGePoint2d& p : cut)
            polygon << QPointF(p.x, p.y);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    PenKey k;
    k.color = style.color;
    k.alpha = style.alpha;
    k.width = style.width;
    d->setPen(k);
    // Needed even when setPen found the same pen and did nothing: lines batched earlier would
    // otherwise be painted over the fill.
    d->flush();
    if (path.isEmpty())
        return;
    const QColor color = paintColor(style.color, style.alpha);
    QPen pen(color);
    // An outline in the fill's own colour keeps fills thinner than a pixel visible.
    pen.setWidthF(0.0);
    d->painter.setPen(pen);
    d->painter.setBrush(color);
    d->painter.drawPath(path);
    d->painter.setBrush(Qt::NoBrush);
}

void OdGsPainterSink::pushClip(const std::vector<OdGePoint2d>& polygon)
{
    // The waiting lines belong to the clip in force until now.
    d->flush();
    d->painter.save();
    ++d->clipDepth;
    const std::vector<OdGePoint2d> cut = clipPolygon(polygon, d->min, d->max);
    QPolygonF clip;
    for (const OdGePoint2d& p : cut)
        clip << QPointF(p.x, p.y);
    QPainterPath path;
    path.addPolygon(clip);
    // Inside another clip, be it an outer pushClip or one the caller set, the new one may only
    // narrow it.
    d->painter.setClipPath(path, d->painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void OdGsPainterSink::popClip()
{
    // A pop without a push is ignored, or it would restore a state that the caller saved.
    if (d->clipDepth == 0)
        return;
    // Lines drawn under this clip must be painted before restore() lifts it.
    d->flush();
    d->painter.restore();
    --d->clipDepth;
}
