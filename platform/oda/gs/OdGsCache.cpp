/*
 * Turns what a drawable draws into compact, replayable entries and keeps them by object id, so
 * that an unchanged object need not be drawn again. A request looks in the entry table first; when
 * the entry is missing or stale, the object is opened and drawn into the recorder, the recorded
 * primitives are compiled into the builder's vectors, and these are packed into one block of
 * memory owned by the entry. The recorder and the builder are shared by all recordings of a model,
 * so one recording has to end before the next begins. Traits are stored once in a list per model
 * and ops refer to them by index, which is why that list outlives the entries. A node version or a
 * pass number tells whether an entry is still current, while change notices drop entries outright.
 * A process-wide list of models, guarded by a mutex, lets a database change reach each of them.
 */
#include "OdGsCache.h"
#include "KrLogger.h"
#include "KrTextEngine.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbObjectPool.h"
#include <QSet>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>

namespace {
constexpr double kCacheTwoPi = 6.283185307179586476925;

bool cacheFinite(const OdGePoint3d& p) { return odgeIsFinite(p); }

// Equal traits must give equal hashes, or internTraits would store them twice. A collision costs
// no more than an extra comparison there, since candidates are compared in full.
size_t hashTraits(const OdGiRecordedTraits& t)
{
    size_t h = std::hash<OdUInt32>()(t.color.serializeOut());
    // The running hash is shifted into each step, so the order of the fields counts: two fields
    // that swap their values generally give another result.
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(t.drawFlags);
    mix(t.transparency.serializeOut());
    mix(size_t(OdInt64(t.lineWeight)));
    mix(std::hash<const void*>()(t.lineType));
    mix(std::hash<const void*>()(t.material));
    mix(std::hash<const void*>()(t.layer));
    mix(std::hash<double>()(t.lineTypeScale));
    mix(size_t(t.fillType));
    return h;
}

// Collects the text engine's outlines as operations.
struct TextConveyor : OdGiConveyorGeometry
{
    // The flag is true for a closed polygon to be filled and false for an open polyline.
    std::function<void(OdInt32, const OdGePoint3d*, bool)> sink;
    void polylineProc(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d*, const OdGeVector3d*,
                      OdGsMarker) override
    {
        sink(n, points, false);
    }
    void polygonProc(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d*, const OdGeVector3d*) override
    {
        sink(n, points, true);
    }
    // Glyphs: their loops filled together.
    std::function<void(OdInt32, const OdInt32*, const OdGePoint3d*)> loops;
    void polygonsProc(OdInt32 numLoops, const OdInt32* loopSizes, const OdGePoint3d* points,
                      const OdGeVector3d* normal) override
    {
        // Without a loops handler the base class decides what becomes of the group.
        if (loops)
            loops(numLoops, loopSizes, points);
        else
            OdGiConveyorGeometry::polygonsProc(numLoops, loopSizes, points, normal);
    }
};

} // namespace

// What a recording compiles to before it is packed into its entry.
struct OdGsCacheModel::Builder
{
    std::vector<OdGsOp> ops;
    std::vector<double> data;
    std::vector<std::uint32_t> loops;
    std::vector<OdDbStub*> refs;
    OdGeExtents3d box;
    std::uint8_t flags = 0;
    // Products of the transforms open so far, innermost last. The identity at the bottom means
    // back() is valid even with no transform open.
    std::vector<OdGeMatrix3d> stack;
    // The traits interned last (drawables one after another mostly draw
    // with the same): kept from one recording to the next.
    std::uint32_t lastTraits = 0xFFFFFFFFu;
    // Clearing keeps the vectors' capacity for the next recording. lastTraits is left alone on
    // purpose: the model's traits list only grows, so an old index still names the same traits.
    void reset()
    {
        ops.clear();
        data.clear();
        loops.clear();
        refs.clear();
        box.setEmpty();
        flags = 0;
        stack.assign(1, OdGeMatrix3d());
    }
};

// The size counts doubles, not bytes. Old contents are freed rather than carried over, and the
// members are emptied before anything can throw, so a failed allocation leaves an empty blob and
// not a dangling pointer.
void OdGsBlob::reset(size_t size)
{
    if (m_data)
        odDbPoolFree(m_data, size_t(m_size) * sizeof(double));
    m_data = nullptr;
    m_size = 0;
    if (size == 0)
        return;
    // m_size has 32 bits and is what the next free computes its byte count from, so a larger size
    // must not be cut down silently.
    if (size > 0xFFFFFFFFu)
        throw std::bad_alloc();
    m_data = static_cast<double*>(odDbPoolAllocate(size * sizeof(double)));
    m_size = std::uint32_t(size);
}

// The entries: in chunks that never move, so that an entry stays where it is
// while others are added (a walk holds the entries it is inside), found by
// id through an open-addressing table of entry numbers (linear probing,
// at most half full). A dropped entry's place is taken by the next one.
struct OdGsCacheModel::EntryTable
{
    // An entry number splits into chunk and position: entry 5000 is position 904 of chunk 1.
    static constexpr size_t kChunk = 4096;
    std::vector<std::unique_ptr<OdGsEntry[]>> chunks;
    std::vector<OdDbStub*> keys;       // by entry number; null: free
    std::vector<std::uint32_t> freed;  // entry numbers free for reuse
    // Storing the number plus one lets zero mean empty, so entry 0 can be told from a free slot.
    std::vector<std::uint32_t> places; // entry number + 1, 0 empty; a power of two long
    size_t count = 0;

    OdGsEntry& at(std::uint32_t index) { return chunks[index / kChunk][index % kChunk]; }
    // Stubs made one after another lie one after another: their places do
    // too, so that a walk in draw order finds its entries close together.
    // Higher bits are folded in against strides of a power of two.
    static size_t hash(OdDbStub* id)
    {
        // The shift drops the low address bits: stubs at 0x1000 and 0x1040 get the hashes 0x100
        // and 0x104, four slots apart.
        const std::uint64_t p = std::uint64_t(reinterpret_cast<std::uintptr_t>(id)) >> 4;
        return size_t(p ^ (p >> 20) ^ (p >> 40));
    }
    // The slot that holds the id, or the empty one where it would go.
    size_t slotOf(OdDbStub* id) const
    {
        // The table must not be empty, and at least one slot must be free or the probe for an
        // unknown id would not end. Keeping it at most half full guarantees that. The mask works
        // as a remainder because the length is a power of two.
        const size_t mask = places.size() - 1;
        for (size_t p = hash(id) & mask;; p = (p + 1) & mask)
            if (places[p] == 0 || keys[places[p] - 1] == id)
                return p;
    }
    // The pointer stays good while other entries are added, but not beyond clear(), and after
    // erase() its place may be given to another id.
    OdGsEntry* find(OdDbStub* id)
    {
        if (places.empty())
            return nullptr;
        const std::uint32_t v = places[slotOf(id)];
        return v ? &at(v - 1) : nullptr;
    }
    // Rebuilt from the keys alone, so the old slots need not be read. Freed numbers have a null
    // key and are passed over. The size must be a power of two and greater than the number of live
    // keys.
    void rehash(size_t size)
    {
        places.assign(size, 0);
        const size_t mask = size - 1;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!keys[i])
                continue;
            size_t p = hash(keys[i]) & mask;
            while (places[p])
                p = (p + 1) & mask;
            places[p] = std::uint32_t(i + 1);
        }
    }
    // Places for that many entries, at most half full.
    void grow(size_t entries)
    {
        // Eight entries fit in 16 slots; nine need 18 and so get 32.
        size_t size = 16;
        while (size < entries * 2)
            size *= 2;
        // The table is never made smaller here, so reserving less than it holds does nothing.
        if (size > places.size())
            rehash(size);
    }
    void reserve(size_t entries)
    {
        grow(entries);
        keys.reserve(entries);
    }
    // A new, empty entry for an id that has none.
    OdGsEntry& insert(OdDbStub* id)
    {
        // Growing comes before the search, because a rehash moves the slots and would make a slot
        // found earlier wrong.
        grow(count + 1);
        const size_t slot = slotOf(id);
        std::uint32_t index;
        if (!freed.empty()) {
            // erase() has already reset this entry, so it is as empty as one in a new chunk.
            index = freed.back();
            freed.pop_back();
            keys[index] = id;
        } else {
            index = std::uint32_t(keys.size());
            // Numbers are handed out without gaps, so a new chunk is due exactly when the number
            // is a multiple of the chunk size: at 0, 4096, 8192 and so on.
            if (index % kChunk == 0)
                chunks.emplace_back(new OdGsEntry[kChunk]);
            keys.push_back(id);
        }
        places[slot] = index + 1;
        ++count;
        return at(index);
    }
    void erase(OdDbStub* id)
    {
        if (places.empty())
            return;
        size_t hole = slotOf(id);
        if (!places[hole])
            return;
        const std::uint32_t index = places[hole] - 1;
        // Overwriting with a fresh entry lets go of what the old one held now, not when the number
        // is next used.
        at(index) = OdGsEntry();
        keys[index] = nullptr;
        freed.push_back(index);
        --count;
        // Later entries of the run move up into the hole when their home
        // slot does not lie between the hole and them.
        const size_t mask = places.size() - 1;
        // Just emptying the slot would break the probe run: an id placed further along would no
        // longer be found, since a search stops at the first empty slot. The run ends at the next
        // empty slot.
        for (size_t j = (hole + 1) & mask; places[j]; j = (j + 1) & mask) {
            const size_t home = hash(keys[places[j] - 1]) & mask;
            // Both distances are taken modulo the table length, so runs that wrap around work too.
            // With the hole at 3, an entry at 5 whose home is 2 gives 3 >= 2 and moves. One whose
            // home is 4 gives 1 >= 2 and stays, as a search for it starts at 4 and would miss slot
            // 3.
            if (((j - home) & mask) >= ((j - hole) & mask)) {
                places[hole] = places[j];
                hole = j;
            }
        }
        places[hole] = 0;
    }
    // Frees the chunks themselves, so every entry pointer handed out before is invalid afterwards.
    void clear()
    {
        chunks.clear();
        keys.clear();
        freed.clear();
        places.clear();
        count = 0;
    }
};

namespace {
// Compiles recorded primitives into a builder.
class Compiler
{
public:
    using Builder = OdGsCacheModel::Builder;
    // The builder must have been reset first: its transform stack is used by reference and needs
    // the identity at the bottom.
    Compiler(Builder& builder, std::function<std::uint32_t(const OdGiRecordedTraits&)> intern)
        : m_entry(builder), m_intern(std::move(intern)), m_stack(builder.stack)
    {
    }

    void add(const OdGiRecordedPrimitive& p)
    {
        // Interned before the kind is looked at, so even a primitive that is then skipped may add
        // its traits to the list.
        const std::uint32_t traits = m_intern(p.traits);
        switch (p.kind) {
        case OdGiRecordedPrimitive::kPolyline: points(OdGsOp::kPolyline, traits, p.points.data(), p.points.size()); break;
        case OdGiRecordedPrimitive::kPolygon: polygon(traits, p.points.data(), p.points.size()); break;
        case OdGiRecordedPrimitive::kCircle: circle(traits, p); break;
        case OdGiRecordedPrimitive::kCircularArc: arc(traits, p); break;
        case OdGiRecordedPrimitive::kEllipArc: ellipArc(traits, p); break;
        case OdGiRecordedPrimitive::kNurbs: nurbs(traits, p); break;
        case OdGiRecordedPrimitive::kText: text(traits, p); break;
        case OdGiRecordedPrimitive::kShell: shell(traits, p); break;
        case OdGiRecordedPrimitive::kXline:
        case OdGiRecordedPrimitive::kRay: infinite(traits, p); break;
        case OdGiRecordedPrimitive::kPushTransform: pushTransform(traits, p); break;
        case OdGiRecordedPrimitive::kPopTransform: pop(OdGsOp::kPopTransform, traits, m_transformsOpen); break;
        case OdGiRecordedPrimitive::kPushClip: pushClip(traits, p); break;
        case OdGiRecordedPrimitive::kPopClip: pop(OdGsOp::kPopClip, traits, m_clipsOpen); break;
        case OdGiRecordedPrimitive::kNestedBegin: nested(traits, p); break;
        case OdGiRecordedPrimitive::kNestedEnd: break;
        }
    }

    // Must follow the last add(), so that the ops hold as many pops as pushes. The closing pops
    // use traits 0, the defaults that the model's constructor puts first.
    void finish()
    {
        // Close what the recording left open.
        while (m_clipsOpen > 0)
            pop(OdGsOp::kPopClip, 0, m_clipsOpen);
        while (m_transformsOpen > 0)
            pop(OdGsOp::kPopTransform, 0, m_transformsOpen);
    }

private:
    // Call this before pushing the op's numbers, since first is where the data end at this moment.
    // The reference holds until the next call, which may move the ops; adding to data or loops
    // does not disturb it.
    OdGsOp& op(OdGsOp::Kind kind, std::uint32_t traits)
    {
        m_entry.ops.emplace_back();
        OdGsOp& o = m_entry.ops.back();
        o.kind = kind;
        o.traits = traits;
        o.first = std::uint32_t(m_entry.data.size());
        return o;
    }
    void push(const OdGePoint3d& p)
    {
        m_entry.data.push_back(p.x);
        m_entry.data.push_back(p.y);
        m_entry.data.push_back(p.z);
    }
    void push(const OdGeVector3d& v)
    {
        m_entry.data.push_back(v.x);
        m_entry.data.push_back(v.y);
        m_entry.data.push_back(v.z);
    }
    // The point goes through all transforms open now, which brings it into the coordinates the
    // drawable started in. The data keep the untransformed point, and clips do not narrow the box.
    void grow(const OdGePoint3d& p) { m_entry.box.addPoint(m_stack.back() * p); }
    // One bad coordinate rejects the whole primitive. Callers test before they create an op, so
    // nothing half written is left behind.
    bool allFinite(const OdGePoint3d* pts, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!cacheFinite(pts[i])) {
                OdGsCacheModel::logOnce("a primitive with a coordinate that is not finite was skipped");
                return false;
            }
        return true;
    }

    void points(OdGsOp::Kind kind, std::uint32_t traits, const OdGePoint3d* pts, size_t n)
    {
        if (n == 0 || !allFinite(pts, n))
            return;
        OdGsOp& o = op(kind, traits);
        o.count = std::uint32_t(n);
        for (size_t i = 0; i < n; ++i) {
            push(pts[i]);
            grow(pts[i]);
        }
    }
    // Stored as a group with a single loop: a square adds 12 doubles, one loop of 4, and an op
    // with count 4 and auxCount 1.
    void polygon(std::uint32_t traits, const OdGePoint3d* pts, size_t n)
    {
        if (n < 2 || !allFinite(pts, n))
            return;
        OdGsOp& o = op(OdGsOp::kPolygons, traits);
        o.count = std::uint32_t(n);
        o.aux = std::uint32_t(m_entry.loops.size());
        o.auxCount = 1;
        m_entry.loops.push_back(std::uint32_t(n));
        for (size_t i = 0; i < n; ++i) {
            push(pts[i]);
            grow(pts[i]);
        }
    }
    void growCircle(const OdGePoint3d& c, double r)
    {
        grow(c + OdGeVector3d(r, r, r));
        grow(c - OdGeVector3d(r, r, r));
    }
    // Takes seven doubles: centre, unit normal and radius. A negative radius counts by its size; a
    // zero radius or a normal without length yields no op.
    void circle(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        if (p.points.empty() || !cacheFinite(p.points[0]) || !std::isfinite(p.radius) || !odgeIsFinite(p.normal))
            return;
        const double r = std::fabs(p.radius);
        const OdGeVector3d n = p.normal.normal();
        if (!(r > 0.0) || n.isZeroLength(0.0))
            return;
        op(OdGsOp::kCircle, traits).count = 1;
        push(p.points[0]);
        push(n);
        m_entry.data.push_back(r);
        growCircle(p.points[0], r);
    }
    // Takes eleven doubles: centre, unit normal, unit start direction, radius and sweep. The
    // reader has to know this layout, since count is 1 and does not tell the length.
    void arc(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        if (p.points.empty() || !cacheFinite(p.points[0]) || !std::isfinite(p.radius) || !std::isfinite(p.sweep) ||
            !odgeIsFinite(p.normal) || !odgeIsFinite(p.startVector))
            return;
        const double r = std::fabs(p.radius);
        const OdGeVector3d n = p.normal.normal(), x = p.startVector.normal();
        if (!(r > 0.0) || n.isZeroLength(0.0) || x.isZeroLength(0.0) || p.sweep == 0.0)
            return;
        OdGsOp& o = op(OdGsOp::kArc, traits);
        o.count = 1;
        o.arcType = std::uint8_t(p.arcType);
        push(p.points[0]);
        push(n);
        push(x);
        m_entry.data.push_back(r);
        // The sign of the sweep, and so its direction, survives the limit: a sweep of -10 becomes
        // one full turn backwards.
        m_entry.data.push_back(std::max(-kCacheTwoPi, std::min(kCacheTwoPi, p.sweep)));
        growCircle(p.points[0], r);
    }
    // Has no op of its own: the curve is sampled here and stored as a polyline or, for the arc
    // types that enclose an area, as a polygon.
    void ellipArc(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        if (!p.ellipArc)
            return;
        const OdGeEllipArc3d& e = *p.ellipArc;
        double start = e.startAng(), end = e.endAng();
        if (!std::isfinite(start) || !std::isfinite(end) || !cacheFinite(e.center()) || !std::isfinite(e.majorRadius()) ||
            !std::isfinite(e.minorRadius()))
            return;
        // Adds as many whole turns as put the end at or after the start. From 5 to 1 the
        // difference is 4, one turn is added, the end becomes about 7.283 and the arc spans 2.283.
        if (end < start)
            end += kCacheTwoPi * std::ceil((start - end) / kCacheTwoPi);
        end = std::min(end, start + kCacheTwoPi);
        // 256 segments for a full turn and in proportion below it, so half a turn gets 128; very
        // short arcs still get 8.
        const int n = std::max(8, std::min(512, int(std::ceil((end - start) / kCacheTwoPi * 256.0))));
        std::vector<OdGePoint3d> pts;
        pts.reserve(size_t(n) + 2);
        for (int i = 0; i <= n; ++i)
            pts.push_back(e.evalPoint(start + (end - start) * i / n));
        // Recorded end points replace the evaluated ones, so the ends are free of rounding from
        // the angles.
        if (p.points.size() == 2) {
            pts.front() = p.points[0];
            pts.back() = p.points[1];
        }
        // With the centre as last corner, the closed polygon is a pie slice; without it the
        // closing edge is the chord.
        if (p.arcType == kOdGiArcSector)
            pts.push_back(e.center());
        if (p.arcType == kOdGiArcSimple)
            points(OdGsOp::kPolyline, traits, pts.data(), pts.size());
        else
            polygon(traits, pts.data(), pts.size());
    }
    void nurbs(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        OdArray<OdGePoint3d> pts;
        // About as many points as a whole ellipse gets, 16 a span at least.
        int spans = 0;
        if (p.nurbs)
            for (size_t k = 0; k + 1 < p.nurbs->knots().size() && spans < 16; ++k)
                spans += p.nurbs->knots()[k + 1] > p.nurbs->knots()[k];
        // Only knot intervals with length are counted, and no more than 16. Four spans get 64
        // samples each, 16 or more get 16 each, and a curve without any such interval asks for
        // 256.
        const int perSpan = std::max(16, 256 / std::max(spans, 1));
        if (!p.nurbs || !p.nurbs->getSamplePoints(perSpan, OdGsCacheModel::kMaxCurvePoints, pts)) {
            OdGsCacheModel::logOnce("a NURBS curve whose data make no curve was skipped");
            return;
        }
        points(OdGsOp::kPolyline, traits, pts.data(), pts.size());
    }
    // Lets the text engine draw into a conveyor whose callbacks add ordinary polylines and
    // polygons, so an entry holds outlines and no characters.
    void text(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        if (!p.text || p.points.empty() || !cacheFinite(p.points[0]))
            return;
        const OdGiRecordedText& t = *p.text;
        const OdGiTextStyle& style = t.style;
        const double height = style.textSize();
        const double width = style.xScale();
        if (!std::isfinite(height) || !std::isfinite(width) || !(height > 0.0))
            return;
        const OdGeVector3d normal = p.normal.isZeroLength(0.0) ? OdGeVector3d::kZAxis : p.normal.normal();
        // Takes out the part of the direction along the normal, so the baseline lies in the text
        // plane. If nothing usable remains, as when the direction is parallel to the normal, an
        // axis derived from the normal stands in.
        OdGeVector3d dir = t.direction - normal * t.direction.dotProduct(normal);
        if (dir.isZeroLength(1e-300) || !odgeIsFinite(dir))
            dir = odgeArbitraryXAxis(normal);
        dir = dir.normal();
        const OdGeVector3d up = normal.crossProduct(dir).normal();
        // The text engine lays out the characters; the style's own oblique
        // angle slants them.
        const OdGeVector3d u = dir * (height * (width > 0.0 ? width : 1.0));
        const OdGeVector3d v = up * height;
        constexpr int kMaxCharacters = 100000;
        int length = t.text.getLength();
        if (length > kMaxCharacters) {
            OdGsCacheModel::logOnce("text beyond 100000 characters was cut");
            length = kMaxCharacters;
        }
        TextConveyor conveyor;
        conveyor.sink = [this, traits](OdInt32 n, const OdGePoint3d* pts, bool filled) {
            if (n <= 0)
                return;
            if (filled)
                polygon(traits, pts, size_t(n));
            else
                points(OdGsOp::kPolyline, traits, pts, size_t(n));
        };
        // Glyph outlines are filled (the text's own fill, whatever the
        // traits say of polygons).
        OdGiRecordedTraits filledTraits = p.traits;
        filledTraits.fillType = kOdGiFillAlways;
        // A second traits index is needed because lines and simple polygons of the same text keep
        // the recorded fill type.
        const std::uint32_t filled = m_intern(filledTraits);
        conveyor.loops = [this, filled](OdInt32 numLoops, const OdInt32* sizes, const OdGePoint3d* pts) {
            polygonLoops(filled, numLoops, sizes, pts);
        };
        // Without an engine the text adds no ops.
        if (CKrTextEngine* engine = CKrTextEngine::Instance())
            engine->drawText(&conveyor, p.points[0], u, v, t.text.c_str(), length, t.raw, &style, nullptr);
    }
    // Loops of consecutive points as one op, filled by the even-odd rule.
    void polygonLoops(std::uint32_t traits, OdInt32 numLoops, const OdInt32* sizes, const OdGePoint3d* pts)
    {
        // Two loops of 4 and 3 points become one op with count 7 and auxCount 2. The loops must
        // stay together in one op, or a hole in a glyph would be filled as a shape of its own.
        size_t total = 0;
        for (OdInt32 i = 0; i < numLoops; ++i) {
            // One loop that is too short drops the whole group, and does so before any op exists.
            if (sizes[i] < 2)
                return;
            total += size_t(sizes[i]);
        }
        if (numLoops <= 0 || !allFinite(pts, total))
            return;
        OdGsOp& o = op(OdGsOp::kPolygons, traits);
        o.count = std::uint32_t(total);
        o.aux = std::uint32_t(m_entry.loops.size());
        o.auxCount = std::uint32_t(numLoops);
        for (OdInt32 i = 0; i < numLoops; ++i)
            m_entry.loops.push_back(std::uint32_t(sizes[i]));
        for (size_t i = 0; i < total; ++i) {
            push(pts[i]);
            grow(pts[i]);
        }
    }
    void shell(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        // The list holds a count followed by that many vertex indices; a negative count marks a
        // hole in the face before it. So 4, 0, 1, 2, 3, -3, 4, 5, 6 becomes one op with count 7
        // and auxCount 2.
        const auto& f = p.faces;
        const size_t nv = p.points.size();
        if (!allFinite(p.points.data(), nv))
            return;
        // Each face with the holes after it is one op of loops.
        OdGsOp* current = nullptr;
        for (size_t i = 0; i < f.size();) {
            const OdInt32 signedCount = f[i++];
            // Widened before the sign is changed, because the lowest 32-bit value has no positive
            // counterpart in 32 bits.
            const size_t count = size_t(signedCount < 0 ? -OdInt64(signedCount) : OdInt64(signedCount));
            // Once a count cannot be right, the start of the next face is unknown, so reading
            // stops. Faces compiled up to here stay.
            if (count == 0 || count > f.size() - i) {
                OdGsCacheModel::logOnce("a shell with a broken face list was cut");
                break;
            }
            bool good = true;
            for (size_t k = 0; k < count; ++k)
                good = good && f[i + k] >= 0 && size_t(f[i + k]) < nv;
            if (!good) {
                i += count;
                OdGsCacheModel::logOnce("a shell face with a vertex index out of range was skipped");
                continue;
            }
            // A hole with no face before it starts an op of its own. The pointer kept across
            // rounds stays valid because only op() adds to the ops, and it is set anew right
            // there.
            if (signedCount > 0 || !current) {
                current = &op(OdGsOp::kPolygons, traits);
                current->aux = std::uint32_t(m_entry.loops.size());
            }
            for (size_t k = 0; k < count; ++k) {
                push(p.points[size_t(f[i + k])]);
                grow(p.points[size_t(f[i + k])]);
            }
            current->count += std::uint32_t(count);
            current->auxCount += 1;
            m_entry.loops.push_back(std::uint32_t(count));
            i += count;
        }
    }
    void infinite(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        // The two points fix the direction, so they must differ.
        if (p.points.size() != 2 || !allFinite(p.points.data(), 2) || p.points[0] == p.points[1])
            return;
        op(p.kind == OdGiRecordedPrimitive::kXline ? OdGsOp::kXline : OdGsOp::kRay, traits).count = 2;
        push(p.points[0]);
        push(p.points[1]);
        // Only the base point can enter the box; the flags tell a reader that the box does not
        // bound the drawing.
        grow(p.points[0]);
        m_entry.flags |= OdGsEntry::kUnbounded | OdGsEntry::kInfinite;
    }
    void pushTransform(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        // The matrix goes into the data as 16 doubles, row by row, although count is 0. One that
        // is not finite is replaced by the identity instead of being skipped, because the recorded
        // pop still needs a push to match.
        const OdGeMatrix3d m = p.transform ? *p.transform : OdGeMatrix3d();
        op(OdGsOp::kPushTransform, traits).count = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m_entry.data.push_back(m.isFinite() ? m(r, c) : (r == c ? 1.0 : 0.0));
        // The new matrix is applied to a point first and the outer ones after it.
        m_stack.push_back(m_stack.back() * (m.isFinite() ? m : OdGeMatrix3d()));
        ++m_transformsOpen;
    }
    void pop(OdGsOp::Kind kind, std::uint32_t traits, int& open)
    {
        // A pop without an open push is ignored, so the ops never close more than they opened.
        if (open <= 0)
            return;
        op(kind, traits);
        --open;
        if (kind == OdGsOp::kPopTransform && m_stack.size() > 1)
            m_stack.pop_back();
    }
    void pushClip(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        // The op is written even if the boundary turns out unusable, so that the later pop has its
        // partner. Its count then stays 0.
        OdGsOp& o = op(OdGsOp::kPushClip, traits);
        ++m_clipsOpen;
        if (!p.clip)
            return;
        const OdGiClipBoundary& clip = *p.clip;
        std::vector<OdGePoint2d> corners(clip.points.begin(), clip.points.end());
        // Two points are opposite corners of a rectangle: (0,0) and (4,3) become (0,0), (4,0),
        // (4,3), (0,3).
        if (corners.size() == 2)
            corners = {corners[0], {corners[1].x, corners[0].y}, corners[1], {corners[0].x, corners[1].y}};
        bool ok = true;
        const OdGeMatrix3d toModel = clip.xToClipSpace.inverse(&ok);
        if (!ok || corners.size() < 3)
            return; // clips nothing away
        // All corners are tested before one is stored; otherwise a bad one halfway would leave
        // points in the data that count does not cover.
        for (const OdGePoint2d& c : corners) {
            const OdGePoint3d m = toModel * OdGePoint3d(c.x, c.y, 0.0);
            if (!cacheFinite(m))
                return;
        }
        o.count = std::uint32_t(corners.size());
        for (const OdGePoint2d& c : corners)
            push(toModel * OdGePoint3d(c.x, c.y, 0.0));
    }
    // Stores a reference to the other drawable and not its geometry, so that a block inserted many
    // times is recorded once. Its extents are unknown here, hence the unbounded flag.
    void nested(std::uint32_t traits, const OdGiRecordedPrimitive& p)
    {
        if (p.cycle) {
            m_entry.flags |= OdGsEntry::kTruncated;
            OdGsCacheModel::logOnce("a block that inserts itself was drawn once");
            return;
        }
        if (!p.drawableId)
            return; // expanded in place by the recorder
        OdGsOp& o = op(OdGsOp::kNested, traits);
        // aux is the position in refs, taken before the id is added.
        o.aux = std::uint32_t(m_entry.refs.size());
        m_entry.refs.push_back(p.drawableId);
        m_entry.flags |= OdGsEntry::kUnbounded;
    }

    Builder& m_entry;
    std::function<std::uint32_t(const OdGiRecordedTraits&)> m_intern;
    std::vector<OdGeMatrix3d>& m_stack;
    int m_transformsOpen = 0;
    int m_clipsOpen = 0;
};

std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

// The live cache models.
std::mutex& modelsMutex()
{
    static std::mutex m;
    return m;
}

// Callers must hold modelsMutex(). The vector is never destroyed, so a model that goes away during
// program exit can still take itself off the list.
std::vector<OdGsCacheModel*>& liveModels()
{
    static auto* models = new std::vector<OdGsCacheModel*>;
    return *models;
}
} // namespace

void OdGsCacheModel::databaseGraphicsChanged(OdRxObject* database, OdInt64 value)
{
    std::vector<OdGsCacheModel*> models;
    {
        std::lock_guard<std::mutex> lock(modelsMutex());
        // Copied so that the lock is not held during the calls: the constructor and destructor of
        // a model take the same mutex, which is not recursive.
        models = liveModels();
    }
    for (OdGsCacheModel* model : models)
        model->onDatabaseGraphicsChanged(database, value);
}

// Each distinct text is logged once per process, so messages should be fixed texts: a number or
// name in them would make each one new and let the set grow.
void OdGsCacheModel::logOnce(const char* what)
{
    static QSet<QByteArray>* said = new QSet<QByteArray>;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        if (said->contains(QByteArray(what)))
            return;
        said->insert(QByteArray(what));
    }
    CKrLogRecord record;
    record.message = CKrString(QStringLiteral("Graphics: ") + QString::fromLatin1(what));
    record.source = CKrString("OdGsCache.cpp");
    record.channel = CKrString("GS");
    record.function = CKrString("logOnce");
    record.threadId = krCurrentThreadId();
    record.fileName = CKrString("vc_system_logfile.log");
    GetNewLogger().record(record);
}

OdGsCacheModel::OdGsCacheModel()
    : m_builder(new Builder), m_entries(new EntryTable), m_transient(new OdGsEntry), m_recorder(new OdGiRecorder)
{
    // Nested drawables then arrive as ids, which the compiler turns into references.
    m_recorder->setExpandNested(false);
    m_recorder->setPrimitiveLimit(kMaxPrimitivesPerDrawable);
    std::lock_guard<std::mutex> lock(modelsMutex());
    liveModels().push_back(this);
    // Puts the default traits at index 0, which the compiler relies on for the pops it adds
    // itself.
    m_traits.emplace_back();
    m_traitsIndex.emplace(hashTraits(m_traits.back()), 0u);
}

// Affects recordings made from now on; entries already stored are not touched.
void OdGsCacheModel::setDragging(bool dragging, const OdGePoint2d& pixelsPerUnit)
{
    m_recorder->setDragging(dragging);
    m_recorder->setPixelArea(pixelsPerUnit);
}

OdGsCacheModel::~OdGsCacheModel()
{
    std::lock_guard<std::mutex> lock(modelsMutex());
    auto& models = liveModels();
    models.erase(std::remove(models.begin(), models.end(), this), models.end());
}

// Returns the index of equal traits or adds them at the end. Stored ops hold these indices, so
// elements must not be removed or reordered while entries exist.
std::uint32_t OdGsCacheModel::internTraits(const OdGiRecordedTraits& traits)
{
    const size_t h = hashTraits(traits);
    const auto range = m_traitsIndex.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        if (m_traits[it->second] == traits)
            return it->second;
    const auto index = std::uint32_t(m_traits.size());
    m_traits.push_back(traits);
    m_traitsIndex.emplace(h, index);
    return index;
}

// Draws the drawable, which must not be null, and replaces the entry's packed contents. The
// entry's node, version, pass and source ids are left for the caller to set.
void OdGsCacheModel::record(const OdGiDrawable* drawable, OdGsEntry& entry)
{
    entry.blob.reset();
    entry.numOps = entry.numData = entry.numLoops = entry.numRefs = 0;
    entry.attributes = 0;
    entry.flags = 0;
    ++m_recordCount;
    if (m_recent.empty())
        m_recent.assign(kRecentRecords, nullptr);
    // A ring of the latest ids, where record number n sits at (n - 1) modulo the ring size.
    // recordedSince() reads with the same formula.
    m_recent[size_t((m_recordCount - 1) % OdInt64(kRecentRecords))] = drawable->id();
    Builder& b = *m_builder;
    b.reset();
    OdGiRecorder& r = *m_recorder;
    r.clear();
    // Each drawable starts from the default traits.
    OdGiSubEntityTraits& t = r.traits();
    // The recorder is used again and again, so traits set by the previous drawable would otherwise
    // show up in this one.
    const OdGiRecordedTraits defaults;
    t.setTrueColor(defaults.color);
    t.setDrawFlags(defaults.drawFlags);
    t.setTransparency(defaults.transparency);
    t.setLineWeight(defaults.lineWeight);
    t.setLineType(defaults.lineType);
    t.setMaterial(defaults.material);
    t.setLayer(defaults.layer);
    t.setLineTypeScale(defaults.lineTypeScale);
    t.setFillType(defaults.fillType);
    t.setSelectionMarker(defaults.selectionMarker);
    // A draw that throws does not lose the entry: whatever reached the recorder before is still
    // compiled below, and the entry is marked as truncated.
    try {
        entry.attributes = r.draw(drawable);
    } catch (const std::exception&) {
        b.flags |= OdGsEntry::kTruncated;
        logOnce("a drawable whose draw failed is shown as far as it drew");
    } catch (const OdError&) {
        b.flags |= OdGsEntry::kTruncated;
        logOnce("a drawable whose draw failed is shown as far as it drew");
    }
    if (r.limitReached()) {
        b.flags |= OdGsEntry::kTruncated;
        logOnce("a drawable beyond the primitive limit was cut");
    }
    {
        // Trying the last index first saves hashing for runs of equal traits. The bounds test also
        // covers the starting value, which is no valid index.
        Compiler compiler(b, [this, &b](const OdGiRecordedTraits& traits) {
            if (b.lastTraits < m_traits.size() && m_traits[b.lastTraits] == traits)
                return b.lastTraits;
            return b.lastTraits = internTraits(traits);
        });
        for (const OdGiRecordedPrimitive& p : r.primitives())
            compiler.add(p);
        compiler.finish();
    }
    r.clear();
    // Packed: [box][ops][data][refs][loops].
    const bool withBox = b.box.isValidExtents() && b.data.size() > 12;
    // The box takes six doubles and is kept only for more than 12 data values: a line of two
    // points has 6 and goes without, a polyline of five has 15 and gets one. Flags and counts are
    // set before the sizes are asked for, since those go by the entry's own fields.
    entry.flags = std::uint8_t(b.flags | OdGsEntry::kRecorded | (withBox ? OdGsEntry::kHasBox : 0));
    entry.numOps = std::uint32_t(b.ops.size());
    entry.numData = std::uint32_t(b.data.size());
    entry.numRefs = std::uint32_t(b.refs.size());
    entry.numLoops = std::uint32_t(b.loops.size());
    // Counted in doubles. Loop sizes are 32-bit and share one double between two, rounded up, so
    // three loops take two doubles.
    const size_t size = entry.boxSize() + entry.opsSize() + b.data.size() + b.refs.size() + (b.loops.size() + 1) / 2;
    // A drawable that draws nothing still carries the recorded flag, so it is known to be empty
    // and is not taken for missing.
    if (size == 0)
        return;
    entry.blob.reset(size);
    double* at = entry.blob.get();
    if (withBox) {
        const OdGePoint3d& lo = b.box.minPoint();
        const OdGePoint3d& hi = b.box.maxPoint();
        const double box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        std::memcpy(at, box, sizeof(box));
        at += 6;
    }
    // The size tests keep memcpy from being given the null pointer that an empty vector may
    // return.
    if (!b.ops.empty())
        std::memcpy(at, b.ops.data(), b.ops.size() * sizeof(OdGsOp));
    at += entry.opsSize();
    if (!b.data.empty())
        std::memcpy(at, b.data.data(), b.data.size() * sizeof(double));
    at += b.data.size();
    if (!b.refs.empty())
        std::memcpy(at, b.refs.data(), b.refs.size() * sizeof(OdDbStub*));
    at += b.refs.size();
    if (!b.loops.empty())
        std::memcpy(at, b.loops.data(), b.loops.size() * sizeof(std::uint32_t));
}

// Returns a current entry, recording it first if needed, or null when the id is null, cannot be
// opened or is not drawable. The pointer belongs to the table and lasts until the entry is dropped
// or the cache cleared.
const OdGsEntry* OdGsCacheModel::entry(OdDbStub* id)
{
    if (!id)
        return nullptr;
    OdGsEntry* found = m_entries->find(id);
    // With a node, the entry is current as long as the version matches; without one, it is trusted
    // only within the pass that checked it.
    if (found && (found->node ? found->node->version() == found->version : found->pass == m_pass))
        return found;
    OdDbObjectPtr object;
    if (OdDbObjectId(id).openObject(object) != eOk) {
        // The object can no longer be opened, so its old recording must not be found again.
        if (found)
            m_entries->erase(id);
        return nullptr;
    }
    // Entities and blocks (nearly all that is asked) without a cross cast.
    auto* entity = OdDbEntity::cast(object.get());
    const auto* block = entity ? nullptr : OdDbBlockTableRecord::cast(object.get());
    const OdGiDrawable* drawable = entity ? static_cast<const OdGiDrawable*>(entity)
                                   : block ? static_cast<const OdGiDrawable*>(block)
                                           : dynamic_cast<const OdGiDrawable*>(object.get());
    if (!drawable)
        return nullptr;
    // A block whose entities are the same needs no new recording.
    std::unique_ptr<std::vector<OdDbStub*>> sourceIds;
    if (block) {
        sourceIds.reset(new std::vector<OdDbStub*>);
        block->entityStubs(*sourceIds);
        // A block's recording refers to its entities by id, so changes inside an entity do not
        // matter here; only the list of ids and its order do. On a match the entry is renewed for
        // this pass.
        if (found && !found->node && (found->flags & OdGsEntry::kRecorded) && found->sourceIds &&
            *found->sourceIds == *sourceIds) {
            found->pass = m_pass;
            return found;
        }
    }
    // A stale entry is recorded again in place, so pointers to it stay valid but show the new
    // contents.
    OdGsEntry& e = found ? *found : m_entries->insert(id);
    std::shared_ptr<OdGsCacheNode> node;
    if (entity) {
        if (!entity->gsNode())
            entity->setGsNode(createNode());
        // Shared with the entity: the node lives as long as either.
        node = entity->gsNodePtr();
    }
    // The database of the first object recorded becomes the one this model answers to.
    if (!m_database)
        m_database = OdDbObjectId(id).database();
    record(drawable, e);
    e.sourceIds = std::move(sourceIds);
    e.node = node;
    // Read after the drawing, so a version step made while drawing does not make the new entry
    // stale at once.
    e.version = node ? node->version() : 0;
    e.pass = m_pass;
    return &e;
}

// Applies the same test as entry() but opens and records nothing: a stale entry counts as absent.
const OdGsEntry* OdGsCacheModel::peek(OdDbStub* id) const
{
    const OdGsEntry* e = m_entries->find(id);
    if (!e)
        return nullptr;
    return (e->node ? e->node->version() == e->version : e->pass == m_pass) ? e : nullptr;
}

// There is a single slot for this, so the result is overwritten by the next call and emptied by
// clear().
const OdGsEntry* OdGsCacheModel::transientEntry(const OdGiDrawable* drawable)
{
    if (!drawable)
        return nullptr;
    record(drawable, *m_transient);
    return m_transient.get();
}

void OdGsCacheModel::reserve(size_t entries)
{
    m_entries->reserve(entries);
}

int OdGsCacheModel::numEntries() const
{
    return int(m_entries->count);
}

bool OdGsCacheModel::recordedSince(long long since, std::vector<OdDbStub*>& ids) const
{
    ids.clear();
    // False means the ids cannot be listed, because the count is not one this model has reached or
    // the ring has already overwritten some of them.
    if (since < 0 || since > m_recordCount || m_recordCount - since > OdInt64(kRecentRecords))
        return false;
    // Oldest first, and an id recorded twice appears twice. With since at 10 and 13 records made,
    // numbers 11 to 13 are listed; if nothing was recorded since, the list is empty and the result
    // true.
    for (long long n = since + 1; n <= m_recordCount; ++n)
        ids.push_back(m_recent[size_t((n - 1) % OdInt64(kRecentRecords))]);
    return true;
}

// Entry pointers held by callers become invalid. Traits, drawable flags and the record count stay,
// and m_clears tells one clearing from the next.
void OdGsCacheModel::clear()
{
    ++m_clears;
    m_entries->clear();
    *m_transient = OdGsEntry();
}

void OdGsCacheModel::drop(OdDbStub* id)
{
    m_entries->erase(id);
}

// An unknown database on either side counts as a match, so when in doubt the cache is emptied.
void OdGsCacheModel::onDatabaseGraphicsChanged(OdRxObject* database, OdInt64)
{
    // Another database's change leaves this cache as it is.
    if (!database || !m_database || database == m_database)
        clear();
}

void OdGsCacheModel::setDrawableFlags(const OdGiDrawable* drawable, OdUInt32 set, OdUInt32 clear)
{
    if (drawable)
        setDrawableFlags(drawable->id(), set, clear);
}

void OdGsCacheModel::setDrawableFlags(OdDbStub* handle, OdUInt32 set, OdUInt32 clear)
{
    if (!handle)
        return;
    // A bit given in both arguments ends up cleared: set 3 with clear 1 on an object without flags
    // gives 2.
    const OdUInt32 flags = (drawableFlags(handle) | set) & ~clear;
    // Zero is not stored, so the map holds only objects that have flags, and a missing id reads as
    // 0.
    if (flags)
        m_flags[handle] = flags;
    else
        m_flags.erase(handle);
    // The recording goes even if the flags came out the same; the next request makes it anew.
    drop(handle);
}

OdUInt32 OdGsCacheModel::drawableFlags(OdDbStub* id) const
{
    const auto it = m_flags.find(id);
    return it == m_flags.end() ? 0u : it->second;
}

// Nothing to drop: a block that gained an entity is noticed by entry(), which compares the list of
// ids once a new pass has begun.
void OdGsCacheModel::onAdded(const OdGiDrawable*, const OdGiDrawable*) {}

// Dropped at once, without waiting for a version or pass test to find the entry stale. An object
// that was never recorded is fine.
void OdGsCacheModel::onModified(const OdGiDrawable* modified, const OdGiDrawable*)
{
    if (modified)
        drop(modified->id());
}

void OdGsCacheModel::onErased(const OdGiDrawable* erased, const OdGiDrawable*)
{
    if (erased)
        drop(erased->id());
}

void OdGsCacheModel::invalidate(InvalidationHint hint)
{
    // Layers and line types are resolved when painting: only a full
    // invalidation drops what was recorded.
    if (hint == kInvalidateAll)
        clear();
}
