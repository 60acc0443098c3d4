#pragma once
// The walk over what a view shows: the entities of a block (a layout) in
// draw order, each from the graphics cache, with its nested drawables
// (blocks of references) under their transforms, every primitive's
// properties resolved and its geometry in device coordinates, handed to a
// sink (the painter, the picker, the extents).
//
// Properties: ByLayer takes the layer's, ByBlock the block reference's that
// draws the entity (colour 7 and Continuous at the top); an entity on layer
// "0" inside a block takes the reference's layer. A layer that is off hides
// its primitives, a frozen one its entities with their nested drawables.
// Line type dashes are scaled by LTSCALE and the entity's own scale, in
// device pixels (continuous when a pattern is shorter than a pixel);
// lineweights count when LWDISPLAY is on.
#include "OdGsCache.h"
#include <unordered_map>
#include <vector>

class OdDbDatabase;

// A resolved style of a primitive.
struct OdGsStyle
{
    ODCOLORREF color = 0xFFFFFF;
    OdUInt8 alpha = 255;
    // Pen width in device pixels (1 for the thinnest).
    double width = 1.0;
    // The dash pattern in device pixels: positive a dash, negative a gap,
    // 0 a dot; empty: continuous.
    const std::vector<double>* dashes = nullptr;
    bool filled = false;
    // Highlight: 0 none, 1 selected, 2 hovered.
    int highlight = 0;
};

class OdGsWalker;

class OdGsSink
{
public:
    virtual ~OdGsSink() = default;
    // Whether the primitives within the device box are of interest (false
    // skips an entity whose box is all outside).
    virtual bool wants(const OdGePoint2d& /*min*/, const OdGePoint2d& /*max*/) { return true; }
    // An entity's primitives follow / ended (the walker's path() names it).
    virtual void enterEntity(const OdGsWalker& /*walker*/) {}
    virtual void leaveEntity(const OdGsWalker& /*walker*/) {}
    virtual void polyline(const OdGePoint2d* points, size_t count, const OdGsStyle& style) = 0;
    // Loops (sizes in `loops`) of points, filled by the even-odd rule when
    // the style says so, else their outlines.
    virtual void polygons(const OdGePoint2d* points, const std::uint32_t* loops, size_t numLoops,
                          const OdGsStyle& style) = 0;
    // A clip polygon for what follows, until popped (nested).
    virtual void pushClip(const std::vector<OdGePoint2d>& /*polygon*/) {}
    virtual void popClip() {}
    // Whether the walk should stop (a picker that found enough).
    virtual bool done() const { return false; }
};

struct OdGsWalkSettings
{
    OdDbDatabase* database = nullptr;
    // World to device pixels (y downwards).
    OdGeMatrix3d worldToDevice;
    // The device area that lines without end are cut to.
    OdGePoint2d deviceMin{0.0, 0.0};
    OdGePoint2d deviceMax{1.0, 1.0};
    // 256 colours, entry 0 the background.
    const ODCOLORREF* palette = nullptr;
    // Entities that are drawn highlighted (top-level ids), and the hovered one.
    std::vector<OdDbStub*> highlighted;
    OdDbStub* hover = nullptr;
    // Top-level entities left out (the originals of entities being dragged,
    // whose moved preview is drawn instead).
    std::vector<OdDbStub*> leftOut;
    // Entities without an up-to-date recording are recorded (true) or left
    // out (false, for a quick partial picture).
    bool recordMissing = true;
    // The most operations one walk replays (nested copies included).
    long long maxOperations = 50000000;
};

class OdGsWalker
{
public:
    OdGsWalker(OdGsCacheModel& model, const OdGsWalkSettings& settings);
    ~OdGsWalker();
    OdGsWalker(const OdGsWalker&) = delete;
    OdGsWalker& operator=(const OdGsWalker&) = delete;

    // The entities of the block (a layout's or any block) from index
    // `first` on, `count` of them (-1: all), in draw order. The paper space
    // layout's viewports show model space clipped to their frames.
    void walkBlock(OdDbStub* blockId, OdGsSink& sink, int first = 0, int count = -1);
    // Entities as the top of a walk, in the order given.
    void walkEntities(const std::vector<OdDbStub*>& ids, OdGsSink& sink);
    // One drawable (with an id: through the cache; without: recorded now).
    void walkDrawable(const OdGiDrawable* drawable, OdGsSink& sink);

    // The ids of the entities from the top-level one to the one drawing now
    // (blocks aside).
    const std::vector<OdDbStub*>& path() const { return m_path; }
    // Whether the walk left something out (limits, cycles).
    bool truncated() const { return m_truncated; }
    // The paper-space viewport through which the walk draws model space
    // now (null outside one).
    OdDbStub* viewport() const { return m_viewport; }
    // The block's entities, as walkBlock sees them.
    static std::vector<OdDbStub*> blockEntities(OdDbStub* blockId);

private:
    struct Context;
    struct LayerInfo;
    struct LinetypeInfo;
    struct Frame;

    void walkEntry(const OdGsEntry& entry, OdDbStub* id, const OdGeMatrix3d& modelToDevice, const Context& ctx,
                   OdGsSink& sink, int depth);
    void walkEntity(OdDbStub* id, const OdGeMatrix3d& modelToDevice, const Context& ctx, OdGsSink& sink, int depth);
    bool walkViewport(OdDbStub* id, OdGsSink& sink);
    bool resolve(const OdGiRecordedTraits& traits, const Context& ctx, OdGsStyle& style, double scale);
    bool resolveNow(const OdGiRecordedTraits& traits, const Context& ctx, OdGsStyle& style, double scale);
    Context nestedContext(const OdGiRecordedTraits& traits, const Context& ctx);
    const LayerInfo& layerInfo(OdDbStub* layer);
    const LinetypeInfo& linetypeInfo(OdDbStub* linetype);
    bool layerHides(OdDbStub* layer, const Context& ctx, bool frozenOnly);
    void emitCurve(const double* data, bool arc, int arcType, const OdGeMatrix3d& m, const OdGsStyle& style,
                   OdGsSink& sink);
    void emitInfinite(const double* data, bool ray, const OdGeMatrix3d& m, const OdGsStyle& style, OdGsSink& sink);

    OdGsCacheModel& m_model;
    OdGsWalkSettings m_settings;
    std::unordered_map<OdDbStub*, LayerInfo>* m_layers;
    std::unordered_map<OdDbStub*, LinetypeInfo>* m_linetypes;
    std::vector<OdDbStub*> m_path;
    OdDbStub* m_viewport = nullptr;
    std::vector<OdDbStub*> m_drawing; // entries being walked (cycle guard)
    std::vector<OdGePoint2d> m_points;
    std::vector<OdGeMatrix3d> m_stack;
    // The last resolution: the traits (by address while the traits table
    // keeps its size), the context's serial, the scale and highlight.
    struct Memo
    {
        bool valid = false;
        const OdGiRecordedTraits* traits = nullptr;
        unsigned ctx = 0;
        size_t traitsCount = 0;
        double scale = 0.0;
        int highlight = 0;
        bool visible = false;
        OdGsStyle style;
    } m_memo;
    std::vector<double> m_memoDashes;
    unsigned m_serial = 0;
    std::vector<bool> m_clips;
    OdDbStub* m_layerZero = nullptr;
    OdDbStub* m_modelSpace = nullptr;
    OdDbStub* m_paperSpace = nullptr;
    double m_ltscale = 1.0;
    bool m_lineWeights = false;
    OdInt32 m_lwDefault = 25;
    long long m_operations = 0;
    bool m_truncated = false;
    bool m_inViewport = false;
};
