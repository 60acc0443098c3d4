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

// A compiled drawable.
struct OdGsEntry
{
    std::vector<OdGsOp> ops;
    std::vector<double> data;
    std::vector<std::uint32_t> loops;
    std::vector<OdDbStub*> refs;
    // The box of its own operations in model space (nested references
    // aside); invalid when it drew nothing of its own.
    OdGeExtents3d box;
    // Flags of the drawable's attributes (kDrawableIsInvisible ...).
    OdUInt32 attributes = 0;
    // Whether it draws nested references or lines without end (its box
    // does not hold all it draws).
    bool unbounded = false;
    // Whether its draw was cut short (limits, cycles).
    bool truncated = false;
    // The cache node the entry follows (an entity's) and its version when
    // recorded; without a node the entry lasts one pass of the views.
    std::shared_ptr<OdGsCacheNode> node;
    unsigned version = 0;
    unsigned pass = 0;
    bool recorded = false;
    // For a block: its entities when recorded (the entry holds while they
    // are the same).
    std::vector<OdDbStub*> sourceIds;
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

    // A new pass of the views: entries of drawables without a cache node
    // (blocks) are checked again once in each pass (a block's entry holds
    // while its entities are the same).
    void beginPass() { ++m_pass; }
    // Drops every entry (regen) or that of one id.
    void clear();
    void drop(OdDbStub* id);
    int numEntries() const { return int(m_entries.size()); }
    // How many drawables were recorded since the model was made (the
    // world draw calls of the cache).
    long long recordCount() const { return m_recordCount; }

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

    // Told of each message that a recording logs once (a skipped part).
    static void logOnce(const char* what);

private:
    void record(const OdGiDrawable* drawable, OdGsEntry& entry);
    std::uint32_t internTraits(const OdGiRecordedTraits& traits);

    std::unordered_map<OdDbStub*, OdGsEntry> m_entries;
    OdGsEntry m_transient;
    std::vector<OdGiRecordedTraits> m_traits;
    std::unordered_multimap<size_t, std::uint32_t> m_traitsIndex;
    std::unordered_map<OdDbStub*, OdUInt32> m_flags;
    std::unique_ptr<OdGiRecorder> m_recorder;
    long long m_recordCount = 0;
    unsigned m_pass = 1;
};
