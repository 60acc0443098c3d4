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

namespace {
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
    OdGePoint2d min{HUGE_VAL, HUGE_VAL}, max{-HUGE_VAL, -HUGE_VAL};
    bool any = false;
    void add(const OdGePoint2d& p)
    {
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
        size_t total = 0;
        for (size_t l = 0; l < numLoops; ++l)
            total += loops[l];
        for (size_t i = 0; i < total; ++i)
            add(points[i]);
    }
};

// The path of a picked entity, as the selection reactor takes it.
class PathNode : public OdGiPathNode
{
public:
    PathNode(const PathNode* parent, OdDbStub* id, OdGsMarker marker) : m_parent(parent), m_id(id), m_marker(marker) {}
    const OdGiPathNode* parent() const override { return m_parent; }
    OdDbStub* persistentDrawableId() const override { return m_id; }
    OdGsMarker selectionMarker() const override { return m_marker; }

private:
    const PathNode* m_parent;
    OdDbStub* m_id;
    OdGsMarker m_marker;
};

// Tests what a walk draws against a selection's shape, entity by entity.
class PickSink : public OdGsSink
{
public:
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
        return !(max.x < m_min.x - 1 || min.x > m_max.x + 1 || max.y < m_min.y - 1 || min.y > m_max.y + 1);
    }
    void enterEntity(const OdGsWalker& walker) override
    {
        if (walker.path().size() == 1) {
            m_hit = false;
            m_allInside = true;
            m_drewAny = false;
            m_hitPath.clear();
        }
        m_current = walker.path();
    }
    void leaveEntity(const OdGsWalker& walker) override
    {
        if (walker.path().size() != 1 || m_done)
            return;
        const bool inside = m_drewAny && m_allInside;
        bool selected = false;
        switch (m_mode) {
        case OdGsView::kWindow:
        case OdGsView::kWPoly: selected = inside; break;
        case OdGsView::kCrossing:
        case OdGsView::kCPoly: selected = m_hit || inside; break;
        default: selected = m_hit; break;
        }
        if (!selected)
            return;
        const std::vector<OdDbStub*> path = m_hitPath.empty() ? walker.path() : m_hitPath;
        std::vector<PathNode> nodes;
        nodes.reserve(path.size());
        for (size_t i = 0; i < path.size(); ++i)
            nodes.emplace_back(i ? &nodes[i - 1] : nullptr, path[i], -1);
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
        if (!m_hit)
            m_hitPath = m_current;
        m_hit = true;
    }
    bool insideShape(const OdGePoint2d& q) const
    {
        if (m_mode == OdGsView::kWPoly || m_mode == OdGsView::kCPoly)
            return KrIntersect::PointInPolygon2d(q, m_shape.data(), int(m_shape.size()));
        return q.x >= m_min.x && q.x <= m_max.x && q.y >= m_min.y && q.y <= m_max.y;
    }
    void test(const OdGePoint2d* p, size_t n, bool closed, const void*, int)
    {
        if (n == 0)
            return;
        m_drewAny = true;
        const size_t segments = n == 1 ? 1 : (closed ? n : n - 1);
        for (size_t i = 0; i < n; ++i)
            if (!insideShape(p[i]))
                m_allInside = false;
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
                if (KrIntersect::SegmentCrossesPolyline2d(a, b, m_shape.data(), int(m_shape.size()), true) ||
                    insideShape(a))
                    markHit();
                if (m_mode == OdGsView::kWPoly &&
                    KrIntersect::SegmentCrossesPolyline2d(a, b, m_shape.data(), int(m_shape.size()), true))
                    m_allInside = false;
                break;
            case OdGsView::kFence:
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
    OdDbStub* block = nullptr;
    OdGsCacheModel* model = nullptr;
    unsigned changes = 0;
    long long records = 0;
    std::vector<OdDbStub*> ids;
    // Entities in no cell: their box is unknown or large.
    std::vector<std::uint32_t> always;
    OdGePoint2d origin;
    double cell = 1.0;
    int columns = 0, rows = 0;
    std::vector<std::uint32_t> offsets; // per cell into items (CSR)
    std::vector<std::uint32_t> items;

    // The indices of the entities whose boxes meet the box, in draw order.
    std::vector<std::uint32_t> query(const OdGePoint2d& lo, const OdGePoint2d& hi) const
    {
        std::vector<std::uint32_t> found = always;
        if (columns > 0) {
            const auto col = [this](double x) {
                return std::max(0, std::min(columns - 1, int(std::floor((x - origin.x) / cell))));
            };
            const auto row = [this](double y) {
                return std::max(0, std::min(rows - 1, int(std::floor((y - origin.y) / cell))));
            };
            for (int r = row(lo.y); r <= row(hi.y); ++r)
                for (int c = col(lo.x); c <= col(hi.x); ++c) {
                    const size_t k = size_t(r) * size_t(columns) + size_t(c);
                    found.insert(found.end(), items.begin() + offsets[k], items.begin() + offsets[k + 1]);
                }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
};

OdGsViewImpl::OdGsViewImpl() = default;
OdGsViewImpl::~OdGsViewImpl() = default;

OdGsCacheModel* OdGsViewImpl::modelFor(int index) const
{
    if (auto* model = dynamic_cast<OdGsCacheModel*>(modelAt(index)))
        return model;
    auto* device = dynamic_cast<OdGsPaintDevice*>(this->device());
    return device ? device->defaultModel() : nullptr;
}

OdDbDatabase* OdGsViewImpl::database() const
{
    for (int i = 0; i < numDrawables(); ++i)
        if (OdDbStub* id = drawableAt(i)->id())
            if (OdDbDatabase* db = OdDbObjectId(id).database())
                return db;
    return nullptr;
}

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
        if (count < 256)
            s.palette = nullptr;
    }
    if (!s.palette)
        s.palette = odcmAcadPalette(ODRGB(0, 0, 0));
    // On a layout's white sheet colour 7 is black.
    OdGePoint2d paperMin, paperMax;
    if (paperLayout(paperMin, paperMax)) {
        m_paperPalette.assign(s.palette, s.palette + 256);
        m_paperPalette[0] = ODRGB(255, 255, 255);
        m_paperPalette[7] = ODRGB(0, 0, 0);
        s.palette = m_paperPalette.data();
    }
    for (const OdGsPickedPath& path : highlighted())
        if (path.top())
            s.highlighted.push_back(path.top());
    s.hover = hover().top();
    return s;
}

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
        const auto clampTo = [big](double v) { return std::isfinite(v) ? std::max(-big, std::min(big, v)) : 0.0; };
        const QRectF sheet(QPointF(clampTo(std::min(a.x, b.x)), clampTo(std::min(a.y, b.y))),
                           QPointF(clampTo(std::max(a.x, b.x)), clampTo(std::max(a.y, b.y))));
        painter.fillRect(sheet.translated(4, 4), QColor(96, 96, 96));
        painter.fillRect(sheet, Qt::white);
    }
    OdGsPainterSink sink(painter, QRectF(rect.m_min.x, rect.m_min.y, rect.width(), rect.height()), m_highlight);
    for (int i = 0; i < numDrawables(); ++i) {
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
    sink.flush();
    painter.restore();
    setValid(true);
}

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
            if ((m_prepareEntity & 63) == 0 && timer.elapsed() > budget)
                return false;
            model->entry(ids[size_t(m_prepareEntity)]);
        }
    }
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
        const OdGePoint3d p((corner & 1) ? world.maxPoint().x : world.minPoint().x,
                            (corner & 2) ? world.maxPoint().y : world.minPoint().y,
                            (corner & 4) ? world.maxPoint().z : world.minPoint().z);
        extents.addPoint(viewing * p);
    }
    return true;
}

bool OdGsViewImpl::drawablesExtents(OdGeExtents3d& extents)
{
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
        s.deviceMax = OdGePoint2d(0, 0);
        OdGsWalker walker(*model, s);
        if (OdDbStub* block = blockOf(drawableAt(i)))
            walker.walkBlock(block, sink);
        else
            walker.walkDrawable(drawableAt(i), sink);
    }
    if (!sink.any)
        return false;
    const OdGeMatrix3d toWorld = eyeToWorldMatrix();
    extents.addPoint(toWorld * OdGePoint3d(sink.min.x, sink.min.y, 0));
    extents.addPoint(toWorld * OdGePoint3d(sink.max.x, sink.max.y, 0));
    return extents.isValidExtents();
}

void OdGsViewImpl::zoomToExtents(double margin)
{
    OdGeExtents3d extents;
    if (drawablesExtents(extents) && zoomExtents(extents.minPoint(), extents.maxPoint(), margin))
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
    if (!zoomExtents(OdGePoint3d(lo.x, lo.y, 0), OdGePoint3d(hi.x, hi.y, 0), margin))
        zoomExtents(OdGePoint3d(0, 0, 0), OdGePoint3d(12, 9, 0), margin);
}

const OdGsViewImpl::PickIndex* OdGsViewImpl::pickIndex(int drawable)
{
    OdGsCacheModel* model = modelFor(drawable);
    OdDbStub* block = blockOf(drawableAt(drawable));
    if (!model || !block || block == static_cast<OdDbStub*>(database() ? database()->getPaperSpaceId() : OdDbObjectId()))
        return nullptr;
    // Entities added, erased or changed anywhere, or recorded again, make a
    // new index.
    PickIndex* index = m_pickIndex.get();
    if (index && index->block == block && index->model == model && index->changes == OdGsCacheNode::changes() &&
        index->records == model->recordCount())
        return index;
    m_pickIndex.reset(new PickIndex);
    index = m_pickIndex.get();
    index->block = block;
    index->model = model;
    index->ids = OdGsWalker::blockEntities(block);
    // Each entity's world box, by walking it in world coordinates.
    OdGsWalkSettings s = settings(OdGeMatrix3d());
    s.deviceMin = s.deviceMax = OdGePoint2d(0, 0);
    OdGsWalker walker(*model, s);
    struct Box
    {
        OdGePoint2d lo, hi;
    };
    std::vector<Box> boxes(index->ids.size());
    std::vector<bool> placed(index->ids.size(), false);
    OdGePoint2d lo(HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL);
    for (size_t i = 0; i < index->ids.size(); ++i) {
        const OdGsEntry* entry = model->entry(index->ids[i]);
        if (!entry)
            continue;
        if (entry->flags & OdGsEntry::kInfinite) {
            index->always.push_back(std::uint32_t(i));
            continue;
        }
        ExtentsSink extents;
        walker.walkEntities({index->ids[i]}, extents);
        if (!extents.any)
            continue; // draws nothing: never picked
        boxes[i] = {extents.min, extents.max};
        placed[i] = true;
        lo = OdGePoint2d(std::min(lo.x, extents.min.x), std::min(lo.y, extents.min.y));
        hi = OdGePoint2d(std::max(hi.x, extents.max.x), std::max(hi.y, extents.max.y));
    }
    const double width = hi.x - lo.x, height = hi.y - lo.y;
    if (!(width >= 0.0) || !(height >= 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        for (size_t i = 0; i < placed.size(); ++i)
            if (placed[i])
                index->always.push_back(std::uint32_t(i));
        std::sort(index->always.begin(), index->always.end());
        index->changes = OdGsCacheNode::changes();
        index->records = model->recordCount();
        return index;
    }
    // About one entity per cell, at most 1024 x 1024 cells.
    const double area = std::max(width * height, 1e-300);
    double cell = std::sqrt(area / double(std::max<size_t>(1, index->ids.size())));
    cell = std::max({cell, width / 1024.0, height / 1024.0, 1e-300});
    index->origin = lo;
    index->cell = cell;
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
    std::vector<std::uint32_t> counts(cells + 1, 0);
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i])
            continue;
        const int c0 = col(boxes[i].lo.x), c1 = col(boxes[i].hi.x), r0 = row(boxes[i].lo.y), r1 = row(boxes[i].hi.y);
        if (size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1) > 256) {
            index->always.push_back(std::uint32_t(i));
            placed[i] = false;
            continue;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++counts[size_t(r) * size_t(index->columns) + size_t(c)];
    }
    index->offsets.assign(cells + 1, 0);
    for (size_t k = 0; k < cells; ++k)
        index->offsets[k + 1] = index->offsets[k] + counts[k];
    index->items.resize(index->offsets[cells]);
    std::vector<std::uint32_t> fill(index->offsets.begin(), index->offsets.end() - 1);
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i])
            continue;
        const int c0 = col(boxes[i].lo.x), c1 = col(boxes[i].hi.x), r0 = row(boxes[i].lo.y), r1 = row(boxes[i].hi.y);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                index->items[fill[size_t(r) * size_t(index->columns) + size_t(c)]++] = std::uint32_t(i);
    }
    std::sort(index->always.begin(), index->always.end());
    // Recording while building counts as a change already seen.
    index->changes = OdGsCacheNode::changes();
    index->records = model->recordCount();
    return index;
}

void OdGsViewImpl::select(const OdGePoint2d* points, int numPoints, OdGsSelectionReactor* reactor,
                          SelectionMode mode)
{
    if (!points || numPoints <= 0)
        return;
    std::vector<OdGePoint2d> shape(points, points + numPoints);
    for (const OdGePoint2d& p : shape)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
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
    const bool plan = viewDirection().isEqualTo(OdGeVector3d::kZAxis, 1e-12);
    OdGePoint2d worldLo(HUGE_VAL, HUGE_VAL), worldHi(-HUGE_VAL, -HUGE_VAL);
    {
        const double grow = mode == kPoint ? pickBoxSize() + 1.0 : 1.0;
        OdGePoint2d dlo(HUGE_VAL, HUGE_VAL), dhi(-HUGE_VAL, -HUGE_VAL);
        for (const OdGePoint2d& p : shape) {
            dlo = OdGePoint2d(std::min(dlo.x, p.x - grow), std::min(dlo.y, p.y - grow));
            dhi = OdGePoint2d(std::max(dhi.x, p.x + grow), std::max(dhi.y, p.y + grow));
        }
        const OdGeMatrix3d toWorld = deviceToWorldMatrix();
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
        const PickIndex* index = plan ? pickIndex(i) : nullptr;
        OdGsWalker walker(*model, settings(toDevice));
        if (index) {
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
    if (m_image.size() != QSize(size.width(), size.height()))
        m_image = QImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return; // no memory for the picture
    QPainter painter(&m_image);
    painter.translate(-size.m_min.x, -size.m_min.y);
    paint(painter, true);
    painter.end();
    m_valid = true;
}

// --- the screen device --------------------------------------------------------

struct OdGsScreenDevice::Impl : QObject
{
    OdGsScreenDevice* device = nullptr;
    QPointer<QObject> widget;
    QPaintDevice* surface = nullptr;
    QImage picture;
    double slice = 0.03;
    bool updating = false;
    bool again = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != widget.data())
            return false;
        if (event->type() == QEvent::Paint && surface) {
            QPainter painter(surface);
            if (!picture.isNull())
                painter.drawImage(0, 0, picture);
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
        again = false;
        const OdGsDCRect rect(0, surface->width(), 0, surface->height());
        if (!(rect == device->getSize()))
            device->onSize(rect);
        bool ready = true;
        for (int i = 0; i < device->numViews() && ready; ++i)
            if (auto* view = dynamic_cast<OdGsViewImpl*>(device->viewAt(i)))
                ready = view->prepare(slice);
        const QSize size(std::max(rect.width(), 0), std::max(rect.height(), 0));
        if (picture.size() != size)
            picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull()) {
            QPainter painter(&picture);
            device->paint(painter, ready);
        }
        QMetaObject::invokeMethod(widget.data(), "update");
        if (!ready || again) {
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        updating = false;
        device->m_valid = true;
    }
};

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

const QImage& OdGsScreenDevice::image() const
{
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
class GraphicsModule : public OdGsModule
{
public:
    OdGsDevicePtr createBitmapDevice() override { return OdGsDevicePtr(OdGsBitmapDevice::createObject()); }
    OdGsDevicePtr createDevice() override { return OdGsDevicePtr(OdGsScreenDevice::createObject()); }
};

const char* const kModuleNames[] = {"WinBitmap.txv", "WinOpenGL.txv"};
} // namespace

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

QImage odgsPicture(OdDbDatabase* database, const QSize& size, const OdGsPictureOptions& options)
{
    if (!database || size.width() <= 0 || size.height() <= 0)
        return QImage();
    OdDbStub* block = options.block ? options.block : static_cast<OdDbStub*>(database->getModelSpaceId());
    const OdDbObjectPtr object = deviceOpen(block);
    const auto* drawable = dynamic_cast<const OdGiDrawable*>(object.get());
    if (!drawable)
        return QImage();
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->setPaintsBackground(!options.transparent);
    device->onSize(OdGsDCRect(0, size.width(), 0, size.height()));
    device->setLogicalPalette(odcmAcadPalette(options.background), 256);
    device->setBackgroundColor(options.background);
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->add(const_cast<OdGiDrawable*>(drawable), nullptr);
    static_cast<OdGsViewImpl*>(view.get())->zoomToExtents(options.margin);
    device->update();
    return device->image();
}
