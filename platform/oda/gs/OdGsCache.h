#pragma once
// The graphics cache of the kit's graphics system: what each drawable drew,
// recorded once (OdGiRecorder) and compiled into a compact list of
// operations in the drawable's model space. Nested drawables with an id
// (the entities of a block, the block of a reference) are references to
// their own entries, so a block's entities are recorded once however often
// it is inserted. An entry stays until its drawable changes (its cache
// node is invalidated by the entity's changes and undo), the model is
// invalidated, or a regen drops everything.
//
// Text becomes the kernel's text engine's outlines, elliptical arcs and
// NURBS curves become polylines (bounded counts) when recorded; circles,
// arcs, lines without end and transforms stay exact.
#include "OdGiRecorder.h"
#include "OdGsModel.h"
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class OdDbDatabase;
class OdDbEntity;

// One operation of a compiled drawable.
struct OdGsOp
{
    enum Kind : std::uint8_t
    {
        kPolyline,      // data: count points (x, y, z)
        kPolygons,      // data: count points; loops: auxCount loop sizes from aux (holes by even-odd)
        kCircle,        // data: centre, normal, radius
        kArc,           // data: centre, normal, start vector, radius, sweep; arcType
        kXline,         // data: two points
        kRay,           // data: base point, through point
        kPushTransform, // data: 16 entries, row by row
        kPopTransform,
        kPushClip,      // data: count points of the boundary polygon in model space
        kPopClip,
        kNested,        // aux: index into refs; the traits are the drawing's (ByBlock source)
    };
    Kind kind = kPolyline;
    std::uint8_t arcType = 0;
    std::uint32_t traits = 0; // index into the model's traits table
    std::uint32_t first = 0;  // into data (doubles)
    std::uint32_t count = 0;  // points
    std::uint32_t aux = 0;
    std::uint32_t auxCount = 0;
};

// A block of doubles from the kit's object pool: no header of its own, and
// chunks the system may back with large pages (a drawing's entries are
// hundreds of thousands of small blocks).
class OdGsBlob
{
public:
    OdGsBlob() = default;
    ~OdGsBlob() { reset(); }
    OdGsBlob(OdGsBlob&& other) noexcept : m_data(other.m_data), m_size(other.m_size)
    {
        other.m_data = nullptr;
        other.m_size = 0;
    }
    OdGsBlob& operator=(OdGsBlob&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_data = other.m_data;
            m_size = other.m_size;
            other.m_data = nullptr;
            other.m_size = 0;
        }
        return *this;
    }
    OdGsBlob(const OdGsBlob&) = delete;
    OdGsBlob& operator=(const OdGsBlob&) = delete;
    // Gives the block back and takes one of that many doubles (0: none).
    void reset(size_t size = 0);
    double* get() const { return m_data; }
    double& operator[](size_t i) const { return m_data[i]; }

private:
    double* m_data = nullptr;
    std::uint32_t m_size = 0;
};

// A compiled drawable: its operations, their data, loop sizes and nested
// references packed in one block of memory.
struct OdGsEntry
{
    enum Flags : std::uint8_t
    {
        // It draws nested references or lines without end (its box does
        // not hold all it draws).
        kUnbounded = 1,
        // Its draw was cut short (limits, cycles, a failure).
        kTruncated = 2,
        kRecorded = 4,
        // The blob starts with the box of its own operations.
        kHasBox = 8,
        // It draws lines without end.
        kInfinite = 16,
    };
    std::shared_ptr<OdGsCacheNode> node;
    OdGsBlob blob;
    std::uint32_t numOps = 0, numData = 0, numLoops = 0, numRefs = 0;
    // The cache node's version when recorded; without a node the entry
    // lasts one pass of the views (a block's while its entities are the
    // same, sourceIds).
    unsigned version = 0;
    unsigned pass = 0;
    // Flags of the drawable's attributes (kDrawableIsInvisible ...).
    OdUInt32 attributes = 0;
    std::uint8_t flags = 0;
    std::unique_ptr<std::vector<OdDbStub*>> sourceIds;

    bool unbounded() const { return (flags & kUnbounded) != 0; }
    bool truncated() const { return (flags & kTruncated) != 0; }
    // The box of its own operations in model space, kept for entries of
    // more than a few points; false when it has none.
    bool box(OdGePoint3d& min, OdGePoint3d& max) const
    {
        if (!(flags & kHasBox))
            return false;
        min = OdGePoint3d(blob[0], blob[1], blob[2]);
        max = OdGePoint3d(blob[3], blob[4], blob[5]);
        return true;
    }
    const OdGsOp* ops() const { return reinterpret_cast<const OdGsOp*>(blob.get() + boxSize()); }
    const double* data() const { return blob.get() + boxSize() + opsSize(); }
    OdDbStub* const* refs() const
    {
        return reinterpret_cast<OdDbStub* const*>(blob.get() + boxSize() + opsSize() + numData);
    }
    const std::uint32_t* loops() const
    {
        return reinterpret_cast<const std::uint32_t*>(blob.get() + boxSize() + opsSize() + numData + numRefs);
    }
    size_t boxSize() const { return (flags & kHasBox) ? 6 : 0; }
    size_t opsSize() const { return (size_t(numOps) * sizeof(OdGsOp) + 7) / 8; }
};

class OdGsCacheModel : public OdGsModel
{
public:
    OdGsCacheModel();
    ~OdGsCacheModel() override;

    // The entry of the drawable with that id, recorded when there is none
    // or it is out of date; null when the id opens to no drawable. The
    // entry stays valid until the next call that records.
    const OdGsEntry* entry(OdDbStub* id);
    // The entry when it is there and up to date; null otherwise (nothing
    // is recorded).
    const OdGsEntry* peek(OdDbStub* id) const;
    // The entry of a drawable without id (recorded every time it is asked;
    // kept until the next call).
    const OdGsEntry* transientEntry(const OdGiDrawable* drawable);
    const OdGiRecordedTraits& traits(std::uint32_t index) const { return m_traits[index]; }
    size_t numTraits() const { return m_traits.size(); }
    // Room for that many entries (a walk of a block knows how many).
    void reserve(size_t entries);
    // A model that draws a drag (a preview following the cursor): the
    // drawables it records are told they are dragged, and their viewport
    // draws see the device's pixels per drawing unit (x and y). Set before
    // the first entry is recorded.
    void setDragging(bool dragging, const OdGePoint2d& pixelsPerUnit);

    // A new pass of the views: entries of drawables without a cache node
    // (blocks) are checked again once in each pass (a block's entry holds
    // while its entities are the same).
    void beginPass() { ++m_pass; }
    // Drops every entry (regen) or that of one id.
    void clear();
    void drop(OdDbStub* id);
    int numEntries() const;
    // How many drawables were recorded since the model was made (the
    // world draw calls of the cache).
    long long recordCount() const { return m_recordCount; }
    // How often everything was dropped (clear(), a regen).
    unsigned clearCount() const { return m_clears; }
    // The ids of the drawables recorded after the first `since` recordings
    // (recordCount() then), oldest first, null for drawables without an id;
    // false when the model no longer remembers them all (it remembers the
    // last kRecentRecords).
    bool recordedSince(long long since, std::vector<OdDbStub*>& ids) const;
    static constexpr size_t kRecentRecords = 16384;

    // The most primitives one drawable may record, and the most points a
    // curve becomes.
    static constexpr size_t kMaxPrimitivesPerDrawable = 2000000;
    static constexpr int kMaxCurvePoints = 20000;

    // OdGsModel: a graphics change of the database drops everything; flags
    // of a drawable drop its entry.
    void onDatabaseGraphicsChanged(OdRxObject* database, OdInt64 value) override;
    void setDrawableFlags(const OdGiDrawable* drawable, OdUInt32 set, OdUInt32 clear) override;
    void setDrawableFlags(OdDbStub* handle, OdUInt32 set, OdUInt32 clear) override;
    void onAdded(const OdGiDrawable* added, const OdGiDrawable* parent) override;
    void onModified(const OdGiDrawable* modified, const OdGiDrawable* parent) override;
    void onErased(const OdGiDrawable* erased, const OdGiDrawable* parent) override;
    void invalidate(InvalidationHint hint) override;
    // The display flags set for the drawable (0 when none).
    OdUInt32 drawableFlags(OdDbStub* id) const;

    // Tells every cache model of the process that the database's graphics
    // changed as a whole (a regen): those that drew it drop everything.
    static void databaseGraphicsChanged(OdRxObject* database, OdInt64 value);

    // Logs the message once in the process (a part that was skipped).
    static void logOnce(const char* what);
    // What a recording compiles to (OdGsCache.cpp).
    struct Builder;

private:
    void record(const OdGiDrawable* drawable, OdGsEntry& entry);
    std::unique_ptr<Builder> m_builder;
    std::uint32_t internTraits(const OdGiRecordedTraits& traits);

    // The entries by id (OdGsCache.cpp): they stay where they are while
    // others are added.
    struct EntryTable;
    std::unique_ptr<EntryTable> m_entries;
    std::unique_ptr<OdGsEntry> m_transient;
    std::vector<OdGiRecordedTraits> m_traits;
    std::unordered_multimap<size_t, std::uint32_t> m_traitsIndex;
    std::unordered_map<OdDbStub*, OdUInt32> m_flags;
    std::unique_ptr<OdGiRecorder> m_recorder;
    long long m_recordCount = 0;
    // The ids of the last recordings, recording n at (n - 1) % kRecentRecords.
    std::vector<OdDbStub*> m_recent;
    unsigned m_clears = 0;
    unsigned m_pass = 1;
    // The database of the entities recorded (the first one's).
    OdRxObject* m_database = nullptr;
};
