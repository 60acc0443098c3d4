/*
 * Draws the graphics system's views onto a Qt image or widget and picks entities in them. A device
 * paints its views in turn; a view turns its state into walk settings, and for each drawable a
 * walker sends the cache model's recorded operations to a sink, which paints them, boxes them or
 * tests them against a selection. Plan views keep a grid of entity world boxes, so a pick walks
 * just the candidates near it; the grid is patched or rebuilt when the model's recordings move on.
 * The bitmap device finishes in one call, while the screen device prepares entries in timed slices
 * from the event loop and shows what is ready meanwhile. Module factories and a one-call picture
 * function sit on top.
 */
#include "OdGsDevices.h"
#include "KrIntersect.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {
// Gives a null pointer for a null id and for an id that does not open, so callers can cast the
// result and test just the cast.
OdDbObjectPtr deviceOpen(OdDbStub* id)
{
    OdDbObjectPtr object;
    if (id)
        OdDbObjectId(id).openObject(object);
    return object;
}

// The block a drawable stands for, when it is one.
OdDbStub* blockOf(const OdGiDrawable* drawable)
{
    // Returns the drawable's id when it opens as a block table record and null for everything
    // else. Callers use the answer to choose between walking a block's entities and walking a
    // single drawable, so null also covers drawables without an id.
    OdDbStub* id = drawable ? drawable->id() : nullptr;
    if (!id)
        return nullptr;
    const OdDbObjectPtr object = deviceOpen(id);
    return OdDbBlockTableRecord::cast(object.get()) ? id : nullptr;
}

QColor deviceColor(ODCOLORREF c) { return QColor(ODGETRED(c), ODGETGREEN(c), ODGETBLUE(c)); }

// Collects the box of everything drawn, in the walk's device space.
struct ExtentsSink : OdGsSink
{
    // The box starts inside out, so the first point sets both corners without a special case. With
    // no point added it stays that way, and "any" tells the two states apart.
    OdGePoint2d min{HUGE_VAL, HUGE_VAL}, max{-HUGE_VAL, -HUGE_VAL};
    bool any = false;
    void add(const OdGePoint2d& p)
    {
        // One NaN or infinite coordinate would spoil the box for everything drawn after it, so
        // such points are left out.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        min = OdGePoint2d(std::min(min.x, p.x), std::min(min.y, p.y));
        max = OdGePoint2d(std::max(max.x, p.x), std::max(max.y, p.y));
        any = true;
    }
    void polyline(const OdGePoint2d* points, size_t count, const OdGsStyle&) override
    {
        for (size_t i = 0; i < count; ++i)
            add(points[i]);
    }
    void polygons(const OdGePoint2d* points, const std::uint32_t* loops, size_t numLoops, const OdGsStyle&) override
    {
        // The loops lie one after the other in the point array, so their sizes sum to the number
        // of points: loops of 4 and 3 points give 7.
        size_t total = 0;
        for (size_t l = 0; l < numLoops; ++l)
            total += loops[l];
        for (size_t i = 0; i < total; ++i)
            add(points[i]);
    }
};

// The box in model space (x and y) of what an entry draws itself, when it
// draws no nested drawables and no lines without end: the box it keeps, or
// its points and its circles' and arcs' squares. False otherwise, and when
// it draws nothing.
bool odgsOwnBox(const OdGsEntry& entry, OdGePoint2d& lo, OdGePoint2d& hi)
{
    // Nested references are stored as ids, without geometry in this entry, and lines without end
    // have no box, so both leave the answer to a walk.
    if (entry.unbounded() || entry.numRefs > 0)
        return false;
    OdGePoint3d boxLo, boxHi;
    if (entry.box(boxLo, boxHi)) {
        lo = OdGePoint2d(boxLo.x, boxLo.y);
        hi = OdGePoint2d(boxHi.x, boxHi.y);
        return true;
    }
    lo = OdGePoint2d(HUGE_VAL, HUGE_VAL);
    hi = OdGePoint2d(-HUGE_VAL, -HUGE_VAL);
    // Grows the box by a square of half side r around the point; r is 0 for plain points. A circle
    // at (10, 5) with radius 2 gives 8 to 12 in x and 3 to 7 in y, which also holds the circle
    // when its normal is tilted.
    const auto add = [&](double x, double y, double r) {
        lo = OdGePoint2d(std::min(lo.x, x - r), std::min(lo.y, y - r));
        hi = OdGePoint2d(std::max(hi.x, x + r), std::max(hi.y, y + r));
    };
    const OdGsOp* ops = entry.ops();
    const double* data = entry.data();
    for (std::uint32_t o = 0; o < entry.numOps; ++o) {
        const OdGsOp& op = ops[o];
        const double* d = data + op.first;
        switch (op.kind) {
        case OdGsOp::kPolyline:
        case OdGsOp::kPolygons:
            for (std::uint32_t i = 0; i < op.count; ++i)
                add(d[3 * i], d[3 * i + 1], 0.0);
            break;
        // Centre and normal take entries 0 to 5, so a circle's radius is entry 6. An arc has its
        // start vector in 6 to 8 and its radius in 9; its whole circle is taken, so the box may be
        // larger than the arc but not smaller.
        case OdGsOp::kCircle: add(d[0], d[1], d[6]); break;
        case OdGsOp::kArc: add(d[0], d[1], d[9]); break;
        case OdGsOp::kPushClip:
        case OdGsOp::kPopClip: break; // a clip only takes away
        default: return false;         // transforms: the walk knows
        }
    }
    // Still inside out when no operation added a point; the caller then gets false, as it does for
    // an entry that needs a walk.
    return lo.x <= hi.x && lo.y <= hi.y;
}

// The path of a picked entity, as the selection reactor takes it.
class PathNode : public OdGiPathNode
{
public:
    PathNode(const PathNode* parent, OdDbStub* id, OdGsMarker marker, OdDbStub* viewport = nullptr)
        : m_parent(parent), m_id(id), m_marker(marker), m_viewport(viewport)
    {
    }
    const OdGiPathNode* parent() const override { return m_parent; }
    OdDbStub* persistentDrawableId() const override { return m_id; }
    OdGsMarker selectionMarker() const override { return m_marker; }
    OdDbStub* viewportId() const override { return m_viewport; }

private:
    // A plain pointer to the enclosing node: the parent has to outlive this node and must not move
    // in memory while the path is in use.
    const PathNode* m_parent;
    OdDbStub* m_id;
    OdGsMarker m_marker;
    OdDbStub* m_viewport;
};

// Tests what a walk draws against a selection's shape, entity by entity.
class PickSink : public OdGsSink
{
public:
    // Box and polygon tests share m_min and m_max. For a point pick they are the pick box around
    // the first shape point: (100, 50) with a pick box of 5 gives 95 to 105 and 45 to 55. For the
    // other modes they are the bounds of the shape's points, which lets a window's corners come in
    // either order. The shape must hold at least one point; select() sees to that.
    PickSink(OdGsView::SelectionMode mode, std::vector<OdGePoint2d> shape, double pickBox,
             OdGsSelectionReactor* reactor, const OdGsView& view)
        : m_mode(mode), m_shape(std::move(shape)), m_reactor(reactor), m_view(view)
    {
        if (mode == OdGsView::kPoint) {
            const OdGePoint2d c = m_shape.front();
            m_min = OdGePoint2d(c.x - pickBox, c.y - pickBox);
            m_max = OdGePoint2d(c.x + pickBox, c.y + pickBox);
        } else {
            m_min = OdGePoint2d(HUGE_VAL, HUGE_VAL);
            m_max = OdGePoint2d(-HUGE_VAL, -HUGE_VAL);
            for (const OdGePoint2d& p : m_shape) {
                m_min = OdGePoint2d(std::min(m_min.x, p.x), std::min(m_min.y, p.y));
                m_max = OdGePoint2d(std::max(m_max.x, p.x), std::max(m_max.y, p.y));
            }
        }
    }

    bool wants(const OdGePoint2d& min, const OdGePoint2d& max) override
    {
        // One unit of slack on each side keeps thin or rounded boxes at the edge. The test is a
        // negated "lies outside", so a box with NaN corners counts as wanted instead of being
        // dropped.
        return !(max.x < m_min.x - 1 || min.x > m_max.x + 1 || max.y < m_min.y - 1 || min.y > m_max.y + 1);
    }
    void enterEntity(const OdGsWalker& walker) override
    {
        // A path of length one is an entity of the drawable itself; longer paths are drawables
        // nested in it. The results are reset just for the outer one, so all that a block
        // reference nests adds up to one verdict for the reference.
        if (walker.path().size() == 1) {
            m_hit = false;
            m_allInside = true;
            m_drewAny = false;
            m_hitPath.clear();
            m_viewport = walker.viewport();
        }
        m_current = walker.path();
    }
    void leaveEntity(const OdGsWalker& walker) override
    {
        // Leaving a nested drawable decides nothing, because the outer entity may have more to
        // draw. Once the reactor has ended the selection, no further entity is reported.
        if (walker.path().size() != 1 || m_done)
            return;
        // An entity that drew nothing would count as all inside, since no point failed the test;
        // m_drewAny keeps it out of windows.
        const bool inside = m_drewAny && m_allInside;
        bool selected = false;
        switch (m_mode) {
        case OdGsView::kWindow:
        case OdGsView::kWPoly: selected = inside; break;
        case OdGsView::kCrossing:
        // Crossing modes also take what lies wholly inside. Point and fence picks go by the hit
        // alone.
        case OdGsView::kCPoly: selected = m_hit || inside; break;
        default: selected = m_hit; break;
        }
        if (!selected)
            return;
        // The path of the first hit names the nested drawable that was touched. An entity selected
        // without a recorded hit is reported by its own path.
        const std::vector<OdDbStub*> path = m_hitPath.empty() ? walker.path() : m_hitPath;
        std::vector<PathNode> nodes;
        // Each node points at the one before it, so the vector must not reallocate while it is
        // filled; without this reserve the parent pointers would dangle. For a path of reference
        // and line, the line's node comes last and its parent is the reference. The nodes live
        // until this function returns, so the reactor has to copy what it wants to keep.
        nodes.reserve(path.size());
        for (size_t i = 0; i < path.size(); ++i)
            nodes.emplace_back(i ? &nodes[i - 1] : nullptr, path[i], -1, m_viewport);
        // The reactor answers false to stop; done() then ends the loop over the view's drawables.
        // Without a reactor the selection runs to its end and reports nothing.
        if (m_reactor && !m_reactor->selected(nodes.back(), m_view))
            m_done = true;
    }
    void polyline(const OdGePoint2d* p, size_t n, const OdGsStyle&) override { test(p, n, false, nullptr, 0); }
    void polygons(const OdGePoint2d* p, const std::uint32_t* loops, size_t numLoops, const OdGsStyle& style) override
    {
        size_t at = 0;
        for (size_t l = 0; l < numLoops; ++l) {
            test(p + at, loops[l], true, nullptr, 0);
            at += loops[l];
        }
        // A point inside a fill picks it.
        if (style.filled && m_mode == OdGsView::kPoint) {
            const OdGePoint2d c = m_shape.front();
            int inside = 0;
            at = 0;
            for (size_t l = 0; l < numLoops; ++l) {
                // Counts the loops that hold the point, for the even-odd rule: inside the outer
                // loop alone gives 1 and hits the fill, inside a hole of it gives 2 and does not.
                inside += KrIntersect::PointInPolygon2d(c, p + at, int(loops[l])) ? 1 : 0;
                at += loops[l];
            }
            if (inside % 2)
                markHit();
        }
    }
    bool done() const override { return m_done; }

private:
    void markHit()
    {
        // Later hits of the same outer entity leave the path alone, so the first drawable touched
        // is the one reported.
        if (!m_hit)
            m_hitPath = m_current;
        m_hit = true;
    }
    bool insideShape(const OdGePoint2d& q) const
    {
        // Polygon modes ask the polygon itself; the others ask the upright box. For a fence that
        // box is merely the fence's bounds, and the answer has no effect, as a fence selects by
        // hits alone.
        if (m_mode == OdGsView::kWPoly || m_mode == OdGsView::kCPoly)
            return KrIntersect::PointInPolygon2d(q, m_shape.data(), int(m_shape.size()));
        return q.x >= m_min.x && q.x <= m_max.x && q.y >= m_min.y && q.y <= m_max.y;
    }
    void test(const OdGePoint2d* p, size_t n, bool closed, const void*, int)
    {
        if (n == 0)
            return;
        m_drewAny = true;
        // Four points make four segments when closed, the last running back to the first, and
        // three when open. A single point makes one segment from itself to itself, so points can
        // be hit too.
        const size_t segments = n == 1 ? 1 : (closed ? n : n - 1);
        for (size_t i = 0; i < n; ++i)
            if (!insideShape(p[i]))
                m_allInside = false;
        // With a hit recorded and a point outside, further segments cannot change either answer.
        // While all points are inside, later calls must still look for one that is not.
        if (m_hit && !m_allInside)
            return; // nothing more to learn
        for (size_t i = 0; i < segments && !m_hit; ++i) {
            const OdGePoint2d& a = p[i];
            const OdGePoint2d& b = n == 1 ? p[0] : p[(i + 1) % n];
            switch (m_mode) {
            case OdGsView::kPoint:
            case OdGsView::kCrossing:
            case OdGsView::kWindow: {
                double t0, t1;
                if (KrIntersect::ClipSegmentToRect(a, b, m_min, m_max, t0, t1))
                    markHit();
                break;
            }
            case OdGsView::kCPoly:
            case OdGsView::kWPoly:
                // A segment lying wholly inside the polygon crosses none of its edges, so its
                // start point is tested as well.
                if (KrIntersect::SegmentCrossesPolyline2d(a, b, m_shape.data(), int(m_shape.size()), true) ||
                    insideShape(a))
                    markHit();
                if (m_mode == OdGsView::kWPoly &&
                    KrIntersect::SegmentCrossesPolyline2d(a, b, m_shape.data(), int(m_shape.size()), true))
                    m_allInside = false;
                break;
            case OdGsView::kFence:
                // The last argument is false because a fence is an open line: its last point is
                // not joined to its first, unlike the polygons above.
                if (KrIntersect::SegmentCrossesPolyline2d(a, b, m_shape.data(), int(m_shape.size()), false))
                    markHit();
                break;
            }
        }
    }

    OdGsView::SelectionMode m_mode;
    std::vector<OdGePoint2d> m_shape;
    OdGePoint2d m_min, m_max;
    OdGsSelectionReactor* m_reactor;
    const OdGsView& m_view;
    std::vector<OdDbStub*> m_current;
    std::vector<OdDbStub*> m_hitPath;
    // The viewport the entity being tested is seen through (or null).
    OdDbStub* m_viewport = nullptr;
    bool m_hit = false;
    bool m_allInside = true;
    bool m_drewAny = false;
    bool m_done = false;
};
} // namespace

// ---------------------------------------------------------------------------
// Views

struct OdGsViewImpl::PickIndex
{
    // A world box in single precision, rounded outwards.
    struct Box
    {
        float lo[2], hi[2];
        bool meets(const OdGePoint2d& qlo, const OdGePoint2d& qhi) const
        {
            // Boxes that merely touch count as meeting, so an entity on the border of the query
            // stays a candidate.
            return !(hi[0] < qlo.x || lo[0] > qhi.x || hi[1] < qlo.y || lo[1] > qhi.y);
        }
    };
    // An entity beside the grid with its box.
    struct Loose
    {
        std::uint32_t entity;
        Box box;
    };

    // The block and the model the index was built for, with the state it has seen: the process's
    // change count, the model's recording count and its clear count. Differing changes or records
    // call for an update; a different block, model or clear count rules out patching and forces a
    // new build.
    OdDbStub* block = nullptr;
    OdGsCacheModel* model = nullptr;
    unsigned changes = 0;
    long long records = 0;
    unsigned clears = 0;
    // The block's entities in draw order. The numbers in the lists below are positions in this
    // vector, so it stays fixed for the life of the grid.
    std::vector<OdDbStub*> ids;
    // Entities in no cell: their box is unknown or large.
    std::vector<std::uint32_t> always;
    OdGePoint2d origin;
    double cell = 1.0;
    int columns = 0, rows = 0;
    // The entities of cell k are items[offsets[k]] up to, but not including, items[offsets[k +
    // 1]]; hence offsets has one element more than there are cells.
    std::vector<std::uint32_t> offsets; // per cell into items (CSR)
    std::vector<std::uint32_t> items;
    // Entities that draw nested drawables (boxed again at each refresh:
    // what they nest may have changed), beside the grid.
    std::vector<Loose> walked;
    // Entities recorded again since the grid was filled: their cells are
    // out of date, their boxes are here (at movedAt).
    std::vector<Loose> moved;
    // Entity number to its slot in moved, so that an entity recorded several times keeps one slot
    // with its latest box.
    std::unordered_map<std::uint32_t, size_t> movedAt;
    // Where each entity is found.
    enum Place : std::uint8_t
    {
        kNowhere, // draws nothing, or is invisible
        kAlways,
        kGrid,
        kWalked,
        kMoved,
    };
    // The authority on where an entity lives. Cells and the moved list are not cleaned when an
    // entity leaves them; the query skips stale items by comparing with this.
    std::vector<std::uint8_t> place;

    // The indices of the entities whose boxes meet the box, in draw order.
    std::vector<std::uint32_t> query(const OdGePoint2d& lo, const OdGePoint2d& hi) const
    {
        // The result holds candidates, not hits. Grid items are taken by cell without comparing
        // boxes, so an entity near the query may come along; the walk and the sink decide exactly.
        std::vector<std::uint32_t> found = always;
        if (columns > 0) {
            const auto col = [this](double x) {
                // With origin 0 and cells of 10, x = 25 falls in column 2. Positions beside the
                // grid are clamped to its border cells. The build uses the same formula, and the
                // two have to stay alike, or entities would be looked for in other cells than they
                // were put in.
                return std::max(0, std::min(columns - 1, int(std::floor((x - origin.x) / cell))));
            };
            const auto row = [this](double y) {
                return std::max(0, std::min(rows - 1, int(std::floor((y - origin.y) / cell))));
            };
            for (int r = row(lo.y); r <= row(hi.y); ++r)
                for (int c = col(lo.x); c <= col(hi.x); ++c) {
                    const size_t k = size_t(r) * size_t(columns) + size_t(c);
                    for (std::uint32_t o = offsets[k]; o < offsets[k + 1]; ++o)
                        if (place[items[o]] == kGrid)
                            found.push_back(items[o]);
                }
        }
        for (const Loose& l : walked)
            if (l.box.meets(lo, hi))
                found.push_back(l.entity);
        for (const Loose& l : moved)
            if (place[l.entity] == kMoved && l.box.meets(lo, hi))
                found.push_back(l.entity);
        // Sorting restores draw order across the lists. An entity spanning several cells is found
        // once per cell, so duplicates are removed after the sort.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
};

OdGsViewImpl::OdGsViewImpl() = default;
OdGsViewImpl::~OdGsViewImpl() = default;

// A model given with the drawable wins when it is a cache model; otherwise the paint device's
// shared default is used. Null on other devices, and callers skip the drawable then.
OdGsCacheModel* OdGsViewImpl::modelFor(int index) const
{
    if (auto* model = dynamic_cast<OdGsCacheModel*>(modelAt(index)))
        return model;
    auto* device = dynamic_cast<OdGsPaintDevice*>(this->device());
    return device ? device->defaultModel() : nullptr;
}

// The database of the first drawable whose id belongs to one; null when the view shows just
// drawables without ids.
OdDbDatabase* OdGsViewImpl::database() const
{
    for (int i = 0; i < numDrawables(); ++i)
        if (OdDbStub* id = drawableAt(i)->id())
            if (OdDbDatabase* db = OdDbObjectId(id).database())
                return db;
    return nullptr;
}

// Gathers what a walk needs from the view: matrix, device rectangle, palette, highlighting and the
// drawables being dragged. The matrix is the caller's, so the same settings serve painting,
// extents in eye coordinates and boxes in world coordinates.
OdGsWalkSettings OdGsViewImpl::settings(const OdGeMatrix3d& worldToDevice) const
{
    OdGsWalkSettings s;
    s.database = database();
    s.worldToDevice = worldToDevice;
    OdGsDCRect rect;
    getViewport(rect);
    s.deviceMin = OdGePoint2d(rect.m_min.x, rect.m_min.y);
    s.deviceMax = OdGePoint2d(rect.m_max.x, rect.m_max.y);
    if (device()) {
        int count = 0;
        s.palette = device()->getLogicalPalette(count);
        // Colours are looked up by index up to 255, so a shorter palette is dropped in favour of
        // the standard one for a black background.
        if (count < 256)
            s.palette = nullptr;
    }
    if (!s.palette)
        s.palette = odcmAcadPalette(ODRGB(0, 0, 0));
    // On a layout's white sheet colour 7 is black.
    OdGePoint2d paperMin, paperMax;
    if (paperLayout(paperMin, paperMax)) {
        // The changed palette is kept in the view because the settings hold just a pointer to it.
        // The next call to settings() on this view fills it again, so the pointer is for immediate
        // use.
        m_paperPalette.assign(s.palette, s.palette + 256);
        m_paperPalette[0] = ODRGB(255, 255, 255);
        m_paperPalette[7] = ODRGB(0, 0, 0);
        s.palette = m_paperPalette.data();
    }
    for (const OdGsPickedPath& path : highlighted())
        if (path.top())
            s.highlighted.push_back(path.top());
    s.hover = hover().top();
    s.leftOut = dragged();
    return s;
}

// Looks for the first drawable that is a layout's block other than model space and gives its
// sheet's corners. The layout's own limits are preferred when finite and not empty, then the
// database's paper limits, then 12 by 9. A sheet without area gives false.
bool OdGsViewImpl::paperLayout(OdGePoint2d& paperMin, OdGePoint2d& paperMax) const
{
    for (int i = 0; i < numDrawables(); ++i) {
        const OdDbObjectPtr object = deviceOpen(blockOf(drawableAt(i)));
        const auto* block = OdDbBlockTableRecord::cast(object.get());
        if (!block || !block->isLayout() || block->isModelSpace())
            continue;
        OdDbDatabase* db = block->database();
        paperMin = db ? db->getPLIMMIN() : OdGePoint2d(0, 0);
        paperMax = db ? db->getPLIMMAX() : OdGePoint2d(12, 9);
        const OdDbObjectPtr layoutObject = deviceOpen(block->getLayoutId());
        if (const auto* layout = OdDbLayout::cast(layoutObject.get())) {
            const OdGePoint2d lo = layout->getLimMin(), hi = layout->getLimMax();
            if (hi.x > lo.x && hi.y > lo.y && std::isfinite(lo.x) && std::isfinite(hi.x) && std::isfinite(lo.y) &&
                std::isfinite(hi.y)) {
                paperMin = lo;
                paperMax = hi;
            }
        }
        return paperMax.x > paperMin.x && paperMax.y > paperMin.y;
    }
    return false;
}

void OdGsViewImpl::paint(QPainter& painter, bool recordMissing)
{
    if (!isVisible())
        return;
    OdGsDCRect rect;
    getViewport(rect);
    if (rect.isNull())
        return;
    const OdGeMatrix3d toDevice = worldToDeviceMatrix();
    painter.save();
    painter.setClipRect(QRect(rect.m_min.x, rect.m_min.y, rect.width(), rect.height()));
    OdGePoint2d paperMin, paperMax;
    if (paperLayout(paperMin, paperMax)) {
        // The sheet with its shadow, cut to the device.
        const OdGePoint2d a = worldToDevice(OdGePoint3d(paperMin.x, paperMin.y, 0));
        const OdGePoint2d b = worldToDevice(OdGePoint3d(paperMax.x, paperMax.y, 0));
        const double big = 1e6;
        // Far zoomed in, a sheet's corners may lie at enormous device positions; they are cut to a
        // million units either way before Qt sees them, and what is not finite becomes 0.
        const auto clampTo = [big](double v) { return std::isfinite(v) ? std::max(-big, std::min(big, v)) : 0.0; };
        const QRectF sheet(QPointF(clampTo(std::min(a.x, b.x)), clampTo(std::min(a.y, b.y))),
                           QPointF(clampTo(std::max(a.x, b.x)), clampTo(std::max(a.y, b.y))));
        const auto* paintDevice = dynamic_cast<const OdGsPaintDevice*>(device());
        if (!paintDevice || paintDevice->sheetShadow())
            painter.fillRect(sheet.translated(4, 4), QColor(96, 96, 96));
        painter.fillRect(sheet, Qt::white);
    }
    OdGsPainterSink sink(painter, QRectF(rect.m_min.x, rect.m_min.y, rect.width(), rect.height()), m_highlight);
    for (int i = 0; i < numDrawables(); ++i) {
        // Model and settings are taken anew for each drawable, since each may come with its own
        // cache model.
        OdGsCacheModel* model = modelFor(i);
        if (!model)
            continue;
        OdGsWalkSettings s = settings(toDevice);
        s.recordMissing = recordMissing;
        OdGsWalker walker(*model, s);
        if (OdDbStub* block = blockOf(drawableAt(i)))
            walker.walkBlock(block, sink);
        else
            walker.walkDrawable(drawableAt(i), sink);
    }
    // Flushed before the painter is restored, so that what the sink still has to draw falls under
    // this view's clip.
    sink.flush();
    painter.restore();
    setValid(true);
}

// Records missing or stale entries ahead of painting, for about the given time. The position is
// kept in two members: false means the budget ran out and the next call goes on at the same
// entity, true means all blocks were gone through. Drawables that are no blocks are passed over
// here.
bool OdGsViewImpl::prepare(double seconds)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 budget = qint64(seconds * 1000.0);
    for (; m_prepareDrawable < numDrawables(); ++m_prepareDrawable, m_prepareEntity = 0) {
        OdGsCacheModel* model = modelFor(m_prepareDrawable);
        OdDbStub* block = blockOf(drawableAt(m_prepareDrawable));
        if (!model || !block)
            continue;
        const std::vector<OdDbStub*> ids = OdGsWalker::blockEntities(block);
        for (; m_prepareEntity < int(ids.size()); ++m_prepareEntity) {
            // The clock is read at each 64th entity to keep its cost down, so a slice may overrun
            // by the time 64 recordings take. A slice of 0.03 seconds gives a budget of 30
            // milliseconds.
            if ((m_prepareEntity & 63) == 0 && timer.elapsed() > budget)
                return false;
            model->entry(ids[size_t(m_prepareEntity)]);
        }
    }
    // Back to the start, so the next update checks all entities again; those still up to date need
    // no new recording.
    m_prepareDrawable = 0;
    m_prepareEntity = 0;
    return true;
}

bool OdGsViewImpl::viewExtents(OdGeExtents3d& extents)
{
    OdGeExtents3d world;
    if (!drawablesExtents(world) || !world.isValidExtents())
        return false;
    const OdGeMatrix3d viewing = viewingMatrix();
    extents = OdGeExtents3d();
    for (int corner = 0; corner < 8; ++corner) {
        // The corner's three bits choose maximum or minimum in x, y and z: corner 5, binary 101,
        // takes the largest x, the smallest y and the largest z. All eight are needed because a
        // turned view can make any of them the outermost.
        const OdGePoint3d p((corner & 1) ? world.maxPoint().x : world.minPoint().x,
                            (corner & 2) ? world.maxPoint().y : world.minPoint().y,
                            (corner & 4) ? world.maxPoint().z : world.minPoint().z);
        extents.addPoint(viewing * p);
    }
    return true;
}

bool OdGsViewImpl::drawablesExtents(OdGeExtents3d& extents)
{
    // Emptied first, so that after a false return the caller holds an empty box to which it may
    // add; zoomToExtents relies on this for the sheet.
    extents.setEmpty();
    // In eye coordinates, so that the box is the one the view sees.
    const OdGeMatrix3d toEye = viewingMatrix();
    ExtentsSink sink;
    for (int i = 0; i < numDrawables(); ++i) {
        OdGsCacheModel* model = modelFor(i);
        if (!model)
            continue;
        OdGsWalkSettings s = settings(toEye);
        // Lines without end stay within the drawing's other extents.
        s.deviceMin = OdGePoint2d(0, 0);
        // An empty device rectangle leaves lines without end no room, while bounded geometry is
        // still collected.
        s.deviceMax = OdGePoint2d(0, 0);
        OdGsWalker walker(*model, s);
        if (OdDbStub* block = blockOf(drawableAt(i)))
            walker.walkBlock(block, sink);
        else
            walker.walkDrawable(drawableAt(i), sink);
    }
    if (!sink.any)
        return false;
    // The sink collects x and y alone, so the box's corners are taken at eye depth 0 when they go
    // back to the world.
    const OdGeMatrix3d toWorld = eyeToWorldMatrix();
    extents.addPoint(toWorld * OdGePoint3d(sink.min.x, sink.min.y, 0));
    extents.addPoint(toWorld * OdGePoint3d(sink.max.x, sink.max.y, 0));
    return extents.isValidExtents();
}

void OdGsViewImpl::zoomToExtents(double margin)
{
    OdGeExtents3d extents;
    // The result may be ignored: without anything drawn the box is empty, and adding the sheet's
    // corners can still make it valid.
    drawablesExtents(extents);
    // A layout's sheet shows whole, with what is drawn beside it.
    OdGePoint2d paperMin, paperMax;
    if (paperLayout(paperMin, paperMax)) {
        extents.addPoint(OdGePoint3d(paperMin.x, paperMin.y, 0));
        extents.addPoint(OdGePoint3d(paperMax.x, paperMax.y, 0));
    }
    if (extents.isValidExtents() && zoomExtents(extents.minPoint(), extents.maxPoint(), margin))
        return;
    // Nothing drawn: the limits.
    OdGePoint2d lo(0, 0), hi(12, 9);
    if (!paperLayout(lo, hi))
        if (OdDbDatabase* db = database()) {
            if (db->hasHeaderVar(OdString("LIMMIN")) && db->hasHeaderVar(OdString("LIMMAX"))) {
                lo = db->headerVar(OdString("LIMMIN"))->getPoint2d();
                hi = db->headerVar(OdString("LIMMAX"))->getPoint2d();
            }
        }
    // The last resort when the limits give no usable window: a fixed 12 by 9 area.
    if (!zoomExtents(OdGePoint3d(lo.x, lo.y, 0), OdGePoint3d(hi.x, hi.y, 0), margin))
        zoomExtents(OdGePoint3d(0, 0, 0), OdGePoint3d(12, 9, 0), margin);
}

// Tells whether the drawable can have a pick index, and for which block and model. It needs a
// model and a block, and the database's paper space block is left out, so a selection there walks
// all its entities.
bool OdGsViewImpl::pickIndexKey(int drawable, OdDbStub*& block, OdGsCacheModel*& model) const
{
    model = modelFor(drawable);
    block = blockOf(drawableAt(drawable));
    return model && block &&
           block != static_cast<OdDbStub*>(database() ? database()->getPaperSpaceId() : OdDbObjectId());
}

bool OdGsViewImpl::pickIndexCurrent(OdDbStub* block, OdGsCacheModel* model) const
{
    // Entities added, erased or changed anywhere, or recorded again, make a
    // new index.
    const PickIndex* index = m_pickIndex.get();
    return index && index->block == block && index->model == model && index->changes == OdGsCacheNode::changes() &&
           index->records == model->recordCount();
}

static bool odgsPlanView(const OdGsView& view)
{
    // Looking straight down the z axis, an entity's place on screen depends on its x and y alone,
    // which is what the index's boxes hold. In other directions height would shift it and the
    // boxes would miss it.
    return view.viewDirection().isEqualTo(OdGeVector3d::kZAxis, 1e-12);
}

// Does the index work ahead of time, so that the next selection finds it ready. Selecting without
// this call gives the same result, with the first pick paying for the build.
void OdGsViewImpl::preparePicking()
{
    if (!odgsPlanView(*this))
        return;
    for (int i = 0; i < numDrawables(); ++i)
        pickIndex(i);
}

bool OdGsViewImpl::isPickingPrepared()
{
    if (!odgsPlanView(*this))
        return true; // picks in other views walk every entity
    OdDbStub* block = nullptr;
    OdGsCacheModel* model = nullptr;
    // Compares counters and builds nothing, so it is cheap to ask. Drawables that cannot have an
    // index do not hold up the answer.
    for (int i = 0; i < numDrawables(); ++i)
        if (pickIndexKey(i, block, model) && !pickIndexCurrent(block, model))
            return false;
    return true;
}

// Returns the up-to-date index for the drawable's block, or null when it can have none. Three ways
// lead there: the index is current, it is patched with what was recorded since, or it is built
// anew. The view holds a single index, so a call for another block replaces it and the earlier
// pointer is no longer valid.
const OdGsViewImpl::PickIndex* OdGsViewImpl::pickIndex(int drawable)
{
    OdDbStub* block = nullptr;
    OdGsCacheModel* model = nullptr;
    if (!pickIndexKey(drawable, block, model))
        return nullptr;
    PickIndex* index = m_pickIndex.get();
    if (pickIndexCurrent(block, model))
        return index;
    using Box = PickIndex::Box;
    // Each entity's world box: from its own operations when it draws no
    // nested drawables, else by walking it in world coordinates. Kept in
    // single precision, rounded outwards.
    OdGsWalkSettings s = settings(OdGeMatrix3d());
    // No room for lines without end, as for the extents; entities with such lines go to the always
    // list before any walk.
    s.deviceMin = s.deviceMax = OdGePoint2d(0, 0);
    OdGsWalker walker(*model, s);
    // Converting to float rounds to the nearest value, which may shrink the box. For 0.1 the
    // nearest float is slightly above it, so down() steps to the next one below, while up() keeps
    // it.
    const auto down = [](double v) {
        float f = float(v);
        return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
    };
    const auto up = [](double v) {
        float f = float(v);
        return double(f) < v ? std::nextafter(f, HUGE_VALF) : f;
    };
    // Below the largest float, about 3.4e38, so the rounding above does not reach infinity and
    // widths stay finite.
    constexpr double kMostCoordinate = 1e37;
    std::vector<OdDbStub*> one(1);
    // Where the entity belongs, with its box for the grid, the walked and
    // the moved.
    const auto boxOf = [&](OdDbStub* id, Box& box) -> PickIndex::Place {
        // Recording happens here when the entry is missing or stale, so boxing entities raises the
        // model's recording count. The index therefore takes its counters after all boxes are
        // made.
        const OdGsEntry* entry = model->entry(id);
        if (!entry || (entry->attributes & OdGiDrawable::kDrawableIsInvisible))
            return PickIndex::kNowhere;
        if (entry->flags & OdGsEntry::kInfinite)
            return PickIndex::kAlways;
        OdGePoint2d boxLo, boxHi;
        PickIndex::Place where = PickIndex::kGrid;
        // Reached by entries that nest drawables, use transforms or draw nothing. The walk
        // resolves all three, at a higher cost than reading the entry.
        if (!odgsOwnBox(*entry, boxLo, boxHi)) {
            ExtentsSink extents;
            one[0] = id;
            walker.walkEntities(one, extents);
            if (!extents.any)
                return PickIndex::kNowhere; // draws nothing: never picked
            boxLo = extents.min;
            boxHi = extents.max;
            // What nests drawables may change with them; what only
            // transforms its own operations changes when it is recorded.
            if (entry->numRefs > 0)
                where = PickIndex::kWalked;
        }
        // Written as a negated "all are small enough", so NaN also ends up on the always list. The
        // box is left unset for places other than grid and walked.
        if (!(std::fabs(boxLo.x) < kMostCoordinate && std::fabs(boxLo.y) < kMostCoordinate &&
              std::fabs(boxHi.x) < kMostCoordinate && std::fabs(boxHi.y) < kMostCoordinate))
            return PickIndex::kAlways; // beyond what a grid holds
        box = {{down(boxLo.x), down(boxLo.y)}, {up(boxHi.x), up(boxHi.y)}};
        return where;
    };

    // After changes that left the block's entities as they were: only what
    // was recorded again is boxed again (and what nests drawables, whose
    // blocks may have changed); a change the index cannot follow so, or too
    // many, build it anew.
    if (index && index->block == block && index->model == model && index->clears == model->clearCount() &&
        OdGsWalker::blockEntities(block) == index->ids) {
        bool follows = true;
        // Out-of-date entries are recorded now: the model tells which.
        for (OdDbStub* id : index->ids)
            model->entry(id);
        std::vector<OdDbStub*> recorded;
        // False when more was recorded than the model remembers; the changed entities can then not
        // be named, and the index is built anew.
        follows = model->recordedSince(index->records, recorded);
        for (PickIndex::Loose& w : index->walked) {
            if (!follows)
                break;
            // Boxed in place. An entity that no longer nests drawables, draws nothing or has
            // become unbounded belongs elsewhere, and that ends the patching.
            follows = boxOf(index->ids[w.entity], w.box) == PickIndex::kWalked;
        }
        if (follows && !recorded.empty()) {
            // Sorted so that each entity of the block can be looked up by binary search; the list
            // may also name drawables that are not in this block, and these simply match nothing.
            std::sort(recorded.begin(), recorded.end());
            recorded.erase(std::unique(recorded.begin(), recorded.end()), recorded.end());
            for (std::uint32_t i = 0; i < std::uint32_t(index->ids.size()) && follows; ++i) {
                if (!std::binary_search(recorded.begin(), recorded.end(), index->ids[i]))
                    continue;
                std::uint8_t& where = index->place[i];
                if (where == PickIndex::kWalked)
                    continue; // boxed again above
                // Entities that drew nothing, or were on the always list, cannot be patched: the
                // patch can add to moved but does not take anything off that list.
                if (where != PickIndex::kGrid && where != PickIndex::kMoved) {
                    follows = false;
                    break;
                }
                Box box{};
                const PickIndex::Place now = boxOf(index->ids[i], box);
                // Its old cell items and any slot in moved stay, but the query passes over them
                // because the place no longer matches.
                if (now == PickIndex::kNowhere) {
                    where = PickIndex::kNowhere;
                    continue;
                }
                if (now != PickIndex::kGrid) {
                    follows = false;
                    break;
                }
                where = PickIndex::kMoved;
                const auto at = index->movedAt.find(i);
                if (at != index->movedAt.end()) {
                    index->moved[at->second].box = box;
                } else {
                    // The slot number is the size before the push that follows; swapping the two
                    // lines would make it point one too far.
                    index->movedAt.emplace(i, index->moved.size());
                    index->moved.push_back({i, box});
                }
            }
        }
        // The query reads the moved list from end to end, so its length is bounded: 4096, or an
        // eighth of the entities if that is more. A block of 100,000 entities allows 12,500 before
        // the grid is filled again.
        if (follows && index->moved.size() <= std::max<size_t>(4096, index->ids.size() / 8)) {
            index->changes = OdGsCacheNode::changes();
            index->records = model->recordCount();
            return index;
        }
    }

    // The old index is freed before the new one is made, so the two large tables are not in memory
    // together.
    m_pickIndex.reset();
    m_pickIndex.reset(new PickIndex);
    ++m_pickIndexBuilds;
    index = m_pickIndex.get();
    index->block = block;
    index->model = model;
    index->clears = model->clearCount();
    index->ids = OdGsWalker::blockEntities(block);
    std::vector<Box> boxes(index->ids.size());
    index->place.assign(index->ids.size(), PickIndex::kNowhere);
    OdGePoint2d lo(HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL);
    for (size_t i = 0; i < index->ids.size(); ++i) {
        const PickIndex::Place where = boxOf(index->ids[i], boxes[i]);
        index->place[i] = where;
        if (where == PickIndex::kAlways)
            index->always.push_back(std::uint32_t(i));
        else if (where == PickIndex::kWalked)
            index->walked.push_back({std::uint32_t(i), boxes[i]});
        if (where != PickIndex::kGrid)
            continue;
        // The grid's bounds come from grid entities alone; one far-off or unbounded entity would
        // otherwise stretch the cells for all.
        lo = OdGePoint2d(std::min(lo.x, double(boxes[i].lo[0])), std::min(lo.y, double(boxes[i].lo[1])));
        hi = OdGePoint2d(std::max(hi.x, double(boxes[i].hi[0])), std::max(hi.y, double(boxes[i].hi[1])));
    }
    // Shared by both exits. The always list is sorted because entities are appended to it at
    // different stages.
    const auto finish = [&] {
        std::sort(index->always.begin(), index->always.end());
        // Recording while building counts as a change already seen.
        index->changes = OdGsCacheNode::changes();
        index->records = model->recordCount();
        return index;
    };
    const double width = hi.x - lo.x, height = hi.y - lo.y;
    // Without a grid entity the bounds are still inside out and the width is negative infinity,
    // which lands here. Columns stay 0 and the query skips the grid altogether.
    if (!(width >= 0.0) || !(height >= 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        for (size_t i = 0; i < index->place.size(); ++i)
            if (index->place[i] == PickIndex::kGrid) {
                index->place[i] = PickIndex::kAlways;
                index->always.push_back(std::uint32_t(i));
            }
        return finish();
    }
    // About one entity per cell, at most 1024 x 1024 cells.
    const double area = std::max(width * height, 1e-300);
    // For 5000 entities in 1000 by 500 units, the area per entity is 100, so a cell is 10 wide and
    // the grid gets 101 columns and 51 rows. Entities all on one horizontal line leave height 0;
    // the floor of width / 1024 then sets the cell, and one row remains.
    double cell = std::sqrt(area / double(std::max<size_t>(1, index->ids.size())));
    cell = std::max({cell, width / 1024.0, height / 1024.0, 1e-300});
    index->origin = lo;
    index->cell = cell;
    // One column more than the width needs, because the right edge itself falls there: with width
    // 1000 and cells of 10, x = 1000 is column 100, the 101st. At the cap of 1024 the clamping in
    // col and row takes over.
    index->columns = std::max(1, std::min(1024, int(std::ceil(width / cell)) + 1));
    index->rows = std::max(1, std::min(1024, int(std::ceil(height / cell)) + 1));
    const size_t cells = size_t(index->columns) * size_t(index->rows);
    const auto col = [index](double x) {
        return std::max(0, std::min(index->columns - 1, int(std::floor((x - index->origin.x) / index->cell))));
    };
    const auto row = [index](double y) {
        return std::max(0, std::min(index->rows - 1, int(std::floor((y - index->origin.y) / index->cell))));
    };
    // Counted, then filled; an entity over more than 256 cells is asked always.
    index->offsets.assign(cells + 1, 0);
    for (size_t i = 0; i < index->place.size(); ++i) {
        if (index->place[i] != PickIndex::kGrid)
            continue;
        const Box& b = boxes[i];
        const int c0 = col(b.lo[0]), c1 = col(b.hi[0]), r0 = row(b.lo[1]), r1 = row(b.hi[1]);
        // An entity over 16 by 16 cells still goes in the grid, one over 17 by 16 does not. This
        // bounds the items, which hold one number per entity and cell. It has to be settled in the
        // counting pass, so that the filling pass sees the same places.
        if (size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1) > 256) {
            index->always.push_back(std::uint32_t(i));
            index->place[i] = PickIndex::kAlways;
            continue;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++index->offsets[size_t(r) * size_t(index->columns) + size_t(c) + 1];
    }
    // Running sums turn counts into ends. Three cells with 2, 0 and 1 entities are counted as 0,
    // 2, 0, 1 and become 0, 2, 2, 3: offsets[k + 1] is now where cell k ends.
    for (size_t k = 0; k < cells; ++k)
        index->offsets[k + 1] += index->offsets[k];
    index->items.resize(index->offsets[cells]);
    // Filled from each cell's end backwards, in reverse draw order, which
    // leaves each cell in draw order and its offsets where they began.
    for (size_t i = index->place.size(); i-- > 0;) {
        if (index->place[i] != PickIndex::kGrid)
            continue;
        const Box& b = boxes[i];
        const int c0 = col(b.lo[0]), c1 = col(b.hi[0]), r0 = row(b.lo[1]), r1 = row(b.hi[1]);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const size_t k = size_t(r) * size_t(index->columns) + size_t(c);
                // Takes the end down by one and writes there. For the cells with 2, 0 and 1
                // entities the offsets go from 0, 2, 2, 3 to 0, 0, 2, 2, each cell's start
                // standing one place too far right.
                index->items[--index->offsets[k + 1]] = std::uint32_t(i);
            }
    }
    // Each cell's start now sits where the next cell's offset is.
    for (size_t k = 0; k < cells; ++k)
        index->offsets[k] = index->offsets[k + 1];
    // The shift above leaves 0, 2, 2 in the first three places of that example; the last offset
    // has no right neighbour to copy and is set to the total, 3.
    index->offsets[cells] = std::uint32_t(index->items.size());
    return finish();
}

void OdGsViewImpl::select(const OdGePoint2d* points, int numPoints, OdGsSelectionReactor* reactor,
                          SelectionMode mode)
{
    if (!points || numPoints <= 0)
        return;
    std::vector<OdGePoint2d> shape(points, points + numPoints);
    // Comparisons with NaN would give meaningless boxes, so a shape with one bad point selects
    // nothing.
    for (const OdGePoint2d& p : shape)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
    // Brings the shape to what the sink expects: one point for a point pick, two corners for a
    // box, at least three for a polygon and two for a fence. Surplus points are dropped for the
    // first two kinds, and too few end the call without a report.
    switch (mode) {
    case kPoint: shape.resize(1); break;
    case kWindow:
    case kCrossing:
        if (shape.size() < 2)
            return;
        shape.resize(2);
        break;
    case kWPoly:
    case kCPoly:
        if (shape.size() < 3)
            return;
        break;
    case kFence:
        if (shape.size() < 2)
            return;
        break;
    }
    PickSink sink(mode, shape, pickBoxSize(), reactor, *this);
    const OdGeMatrix3d toDevice = worldToDeviceMatrix();
    // The selection's box in the world, for the index of a plan view.
    const bool plan = odgsPlanView(*this);
    OdGePoint2d worldLo(HUGE_VAL, HUGE_VAL), worldHi(-HUGE_VAL, -HUGE_VAL);
    {
        // The extra unit matches the slack in the sink's own box test, so the index does not leave
        // out an entity that the walk would have let through.
        const double grow = mode == kPoint ? pickBoxSize() + 1.0 : 1.0;
        OdGePoint2d dlo(HUGE_VAL, HUGE_VAL), dhi(-HUGE_VAL, -HUGE_VAL);
        for (const OdGePoint2d& p : shape) {
            dlo = OdGePoint2d(std::min(dlo.x, p.x - grow), std::min(dlo.y, p.y - grow));
            dhi = OdGePoint2d(std::max(dhi.x, p.x + grow), std::max(dhi.y, p.y + grow));
        }
        const OdGeMatrix3d toWorld = deviceToWorldMatrix();
        // All four corners go to the world, because in a twisted view the device box stands at an
        // angle and two opposite corners would not bound it.
        for (int k = 0; k < 4; ++k) {
            const OdGePoint3d w = toWorld * OdGePoint3d((k & 1) ? dhi.x : dlo.x, (k & 2) ? dhi.y : dlo.y, 0.0);
            worldLo = OdGePoint2d(std::min(worldLo.x, w.x), std::min(worldLo.y, w.y));
            worldHi = OdGePoint2d(std::max(worldHi.x, w.x), std::max(worldHi.y, w.y));
        }
    }
    for (int i = 0; i < numDrawables() && !sink.done(); ++i) {
        OdGsCacheModel* model = modelFor(i);
        if (!model)
            continue;
        // Used up within this round: the next drawable's call may replace the index this points
        // to.
        const PickIndex* index = plan ? pickIndex(i) : nullptr;
        OdGsWalker walker(*model, settings(toDevice));
        if (index) {
            // The indices come sorted, so the candidates are walked, and reported, in the block's
            // draw order, as they would be without an index.
            std::vector<OdDbStub*> candidates;
            for (std::uint32_t k : index->query(worldLo, worldHi))
                candidates.push_back(index->ids[k]);
            walker.walkEntities(candidates, sink);
        } else if (OdDbStub* block = blockOf(drawableAt(i)))
            walker.walkBlock(block, sink);
        else
            walker.walkDrawable(drawableAt(i), sink);
    }
}

// ---------------------------------------------------------------------------
// Devices

OdGsPaintDevice::OdGsPaintDevice() : m_model(std::make_shared<OdGsCacheModel>()) {}
OdGsPaintDevice::~OdGsPaintDevice() = default;

OdGsViewPtr OdGsPaintDevice::createView()
{
    return OdRxObjectImpl<OdGsViewImpl>::createObject();
}

// A fresh model with its own entries, unlike the device's default model, which views share for
// drawables added without one.
OdGsModelPtr OdGsPaintDevice::createModel()
{
    return std::make_shared<OdGsCacheModel>();
}

void OdGsPaintDevice::paint(QPainter& painter, bool recordMissing)
{
    const OdGsDCRect& size = getSize();
    const QRect area(size.m_min.x, size.m_min.y, size.width(), size.height());
    if (m_paintsBackground) {
        painter.fillRect(area, deviceColor(getBackgroundColor()));
    } else {
        // Under the usual blending, painting with a transparent colour changes nothing and the
        // previous picture would show through. Source mode overwrites the pixels, and the old mode
        // is put back before the views draw.
        const QPainter::CompositionMode mode = painter.compositionMode();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(mode);
    }
    for (int i = 0; i < numViews(); ++i)
        if (auto* view = dynamic_cast<OdGsViewImpl*>(viewAt(i)))
            view->paint(painter, recordMissing);
}

OdSmartPtr<OdGsBitmapDevice> OdGsBitmapDevice::createObject()
{
    return OdRxObjectImpl<OdGsBitmapDevice>::createObject();
}

void OdGsBitmapDevice::update(OdGsDCRect*)
{
    const OdGsDCRect& size = getSize();
    if (size.isNull()) {
        m_image = QImage();
        return;
    }
    // The image is kept while its size stays the same; the background fill in paint() clears it.
    if (m_image.size() != QSize(size.width(), size.height()))
        m_image = QImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return; // no memory for the picture
    QPainter painter(&m_image);
    // The device's rectangle need not begin at 0, 0; the shift brings its minimum corner to the
    // image's first pixel.
    painter.translate(-size.m_min.x, -size.m_min.y);
    // With true the walkers record what is missing, so the picture is complete when update()
    // returns, however long that takes.
    paint(painter, true);
    painter.end();
    m_valid = true;
}

// --- the screen device --------------------------------------------------------

struct OdGsScreenDevice::Impl : QObject
{
    OdGsScreenDevice* device = nullptr;
    // Becomes null by itself when the widget is destroyed, which is how the steps notice. The
    // surface is the same object seen as a paint device, so it is to be used just while this is
    // set.
    QPointer<QObject> widget;
    QPaintDevice* surface = nullptr;
    QImage picture;
    // Seconds of recording a view may use in one step before the event loop gets its turn.
    double slice = 0.03;
    std::function<void(QPainter&)> overlay;
    // True from the request until the last step is done, also between steps. A request in that
    // time sets "again" instead of queueing a second chain of steps.
    bool updating = false;
    bool again = false;
    // Picks get their index built once the drawing has been still a moment
    // (not after each of a quick series of updates).
    QTimer pickTimer;

    Impl()
    {
        pickTimer.setSingleShot(true);
        pickTimer.setInterval(250);
        QObject::connect(&pickTimer, &QTimer::timeout, this, [this] {
            if (updating)
                return; // the update's end starts it again
            for (int i = 0; i < device->numViews(); ++i)
                if (auto* view = dynamic_cast<OdGsViewImpl*>(device->viewAt(i)))
                    if (view->isVisible())
                        view->preparePicking();
        });
    }

    // Stands in for the widget's own painting. A paint event copies the last picture and adds the
    // overlay, so exposing the window or moving the overlay needs no walk. True keeps the event
    // from the widget, which would paint over it; a resize is passed on, since the widget needs it
    // too.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != widget.data())
            return false;
        if (event->type() == QEvent::Paint && surface) {
            QPainter painter(surface);
            if (!picture.isNull())
                painter.drawImage(0, 0, picture);
            if (overlay) {
                painter.save();
                overlay(painter);
                painter.restore();
            }
            return true;
        }
        if (event->type() == QEvent::Resize && surface) {
            device->onSize(OdGsDCRect(0, surface->width(), 0, surface->height()));
            device->update();
        }
        return false;
    }

    void step()
    {
        if (!widget || !surface) {
            updating = false;
            return;
        }
        // Cleared before the work, so a request arriving while this step runs is kept and brings
        // another step.
        again = false;
        const OdGsDCRect rect(0, surface->width(), 0, surface->height());
        if (!(rect == device->getSize()))
            device->onSize(rect);
        bool ready = true;
        // Stops at the first view that ran out of time, so one step spends about one slice on
        // recording rather than one per view.
        for (int i = 0; i < device->numViews() && ready; ++i)
            if (auto* view = dynamic_cast<OdGsViewImpl*>(device->viewAt(i)))
                ready = view->prepare(slice);
        const QSize size(std::max(rect.width(), 0), std::max(rect.height(), 0));
        if (picture.size() != size)
            picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull()) {
            QPainter painter(&picture);
            // While entries are missing the walk draws just what is recorded; the picture fills up
            // from step to step, and the last one, with ready true, may record what is left.
            device->paint(painter, ready);
        }
        // Called by name because the widget is held as a plain QObject. It asks for a repaint,
        // which the event filter answers.
        QMetaObject::invokeMethod(widget.data(), "update");
        if (!ready || again) {
            // Going through the event loop lets input and repaints in between slices. With this
            // object as context, a queued step is dropped when the object is destroyed.
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        updating = false;
        device->m_valid = true;
        pickTimer.start();
    }
};

// The inner object is attached after creation, since it needs the device's address. Its pointer
// back is a plain one: the device owns it, and a counted reference would keep both alive for good.
// Methods check d because a device made another way has none.
OdSmartPtr<OdGsScreenDevice> OdGsScreenDevice::createObject()
{
    OdSmartPtr<OdGsScreenDevice> device = OdRxObjectImpl<OdGsScreenDevice>::createObject();
    device->d.reset(new Impl);
    device->d->device = device.get();
    return device;
}

OdGsScreenDevice::~OdGsScreenDevice()
{
    if (d && d->widget)
        d->widget->removeEventFilter(d.get());
}

// Moves the device to another widget, or detaches it with null. An object that is not also a paint
// device is refused before anything changes, so the earlier widget stays connected. The filter is
// taken off the old widget first, so its events no longer reach this device.
bool OdGsScreenDevice::setWidget(QObject* widget)
{
    if (!d)
        return false;
    auto* surface = dynamic_cast<QPaintDevice*>(widget);
    if (widget && !surface)
        return false;
    if (d->widget)
        d->widget->removeEventFilter(d.get());
    d->widget = widget;
    d->surface = surface;
    if (widget) {
        widget->installEventFilter(d.get());
        onSize(OdGsDCRect(0, surface->width(), 0, surface->height()));
    }
    invalidate();
    return true;
}

QObject* OdGsScreenDevice::widget() const
{
    return d ? d->widget.data() : nullptr;
}

// Returns at once: the work starts from the event loop, so several calls in a row end in one run
// of steps. The picture is finished when isUpdating() turns false.
void OdGsScreenDevice::update(OdGsDCRect*)
{
    if (!d || !d->widget)
        return;
    if (d->updating) {
        d->again = true;
        return;
    }
    d->updating = true;
    QTimer::singleShot(0, d.get(), [impl = d.get()] { impl->step(); });
}

bool OdGsScreenDevice::isUpdating() const
{
    return d && d->updating;
}

// The overlay is drawn at each paint event, over the stored picture, so changing it asks for a
// repaint and not for an update of the drawing.
void OdGsScreenDevice::setOverlay(std::function<void(QPainter&)> overlay)
{
    if (!d)
        return;
    d->overlay = std::move(overlay);
    if (d->widget)
        QMetaObject::invokeMethod(d->widget.data(), "update");
}

const QImage& OdGsScreenDevice::image() const
{
    // A lasting empty image, because the function returns a reference and needs something to refer
    // to without an inner object.
    static const QImage none;
    return d ? d->picture : none;
}

void OdGsScreenDevice::setSliceSeconds(double seconds)
{
    if (d && std::isfinite(seconds) && seconds > 0.0)
        d->slice = seconds;
}

// ---------------------------------------------------------------------------
// Modules and pictures

namespace {
// One module class serves both registered names; which device comes out depends on the create
// method called, not on the name it was loaded by.
class GraphicsModule : public OdGsModule
{
public:
    OdGsDevicePtr createBitmapDevice() override { return OdGsDevicePtr(OdGsBitmapDevice::createObject()); }
    OdGsDevicePtr createDevice() override { return OdGsDevicePtr(OdGsScreenDevice::createObject()); }
};

const char* const kModuleNames[] = {"WinBitmap.txv", "WinOpenGL.txv"};
} // namespace

// Can be called repeatedly: a name that already has a factory keeps it.
void odgsRegisterGraphicsModules()
{
    for (const char* name : kModuleNames)
        if (!odrxHasModuleFactory(OdString(name)))
            odrxRegisterModuleFactory(OdString(name),
                                      [] { return OdRxModulePtr(OdRxObjectImpl<GraphicsModule>::createObject()); });
}

void odgsUnregisterGraphicsModules()
{
    for (const char* name : kModuleNames)
        odrxUnregisterModuleFactory(OdString(name));
}

// Draws a block, model space by default, into an image in one call. Gives a null image without a
// database, for an empty size, or when the block does not open as a drawable.
QImage odgsPicture(OdDbDatabase* database, const QSize& size, const OdGsPictureOptions& options)
{
    if (!database || size.width() <= 0 || size.height() <= 0)
        return QImage();
    OdDbStub* block = options.block ? options.block : static_cast<OdDbStub*>(database->getModelSpaceId());
    // Holds the block for the whole function; the view is given a plain pointer to it.
    const OdDbObjectPtr object = deviceOpen(block);
    const auto* drawable = dynamic_cast<const OdGiDrawable*>(object.get());
    if (!drawable)
        return QImage();
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->setPaintsBackground(!options.transparent);
    // The size is set before the view is zoomed, because fitting the extents depends on the shape
    // of the device's area.
    device->onSize(OdGsDCRect(0, size.width(), 0, size.height()));
    device->setLogicalPalette(odcmAcadPalette(options.background), 256);
    device->setBackgroundColor(options.background);
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    // Added without a model of its own, so the walk falls back to the device's default model,
    // which goes away with the device.
    view->add(const_cast<OdGiDrawable*>(drawable), nullptr);
    static_cast<OdGsViewImpl*>(view.get())->zoomToExtents(options.margin);
    device->update();
    // Returned by value: QImage shares its pixels by reference count, so the picture outlives the
    // device that drew it.
    return device->image();
}
