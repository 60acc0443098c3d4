/*
 * Replays the recorded operations of cached drawables as device-space primitives with resolved
 * styles and hands them to a sink. The public walks start each entity with a default context at
 * depth 0; walkEntity applies the guards and the box test, and walkEntry replays the operations,
 * calling walkEntity again for nested references. Style resolution follows the context handed down
 * through the nesting, with layer and line type lookups cached for the walker's lifetime. One
 * transform stack, one clip stack and one point buffer are shared by all levels, so each walkEntry
 * must leave both stacks as it found them. The operation count and the truncated flag are never
 * reset, so they add up over all walks made with one walker.
 */
#include "OdGsWalker.h"
#include "KrIntersect.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr double kWalkTwoPi = 6.283185307179586476925;
// The depth test is "greater than", so depths 0 to 64 are walked. Each walkEntity level counts,
// including drawables that are not entities.
constexpr int kMaxNesting = 64;

// A null id gives a null pointer without an open, so callers must test what they get or what they
// cast it to.
OdDbObjectPtr walkOpen(OdDbStub* id)
{
    OdDbObjectPtr object;
    if (id)
        OdDbObjectId(id).openObject(object);
    return object;
}

// Looks a name up in a symbol table and gives the record's stub. A missing database, a null table
// id and an object that is not a symbol table all give null.
OdDbStub* recordOf(OdDbDatabase* db, const OdDbObjectId& tableId, const OdString& name)
{
    if (!db || tableId.isNull())
        return nullptr;
    const OdDbObjectPtr table = walkOpen(tableId);
    const auto* symbols = OdDbSymbolTable::cast(table.get());
    return symbols ? static_cast<OdDbStub*>(symbols->getAt(name)) : nullptr;
}

// The fallback stands in for a missing database, an unknown variable and a value that is not
// finite, so callers need only check the range.
double headerDouble(OdDbDatabase* db, const char* name, double fallback)
{
    if (!db || !db->hasHeaderVar(OdString(name)))
        return fallback;
    const double v = db->headerVar(OdString(name))->getDouble();
    return std::isfinite(v) ? v : fallback;
}

// Drops z after the transform: device space is flat here, and draw order comes from the order of
// the walk, not from depth.
OdGePoint2d walkToDevice(const OdGeMatrix3d& m, double x, double y, double z)
{
    const OdGePoint3d p = m * OdGePoint3d(x, y, z);
    return OdGePoint2d(p.x, p.y);
}

bool walkFinite2(const OdGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
} // namespace

// What a drawing entity hands down to the things it draws. The defaults are those of the top of a
// walk, so every root context is alike and can share serial 0.
struct OdGsWalker::Context
{
    OdCmEntityColor color = OdCmEntityColor::byACI(7);
    OdDbStub* linetype = nullptr; // resolved: a pattern record, or null for continuous
    OdInt32 lineWeight = -3;      // resolved: >= 0, or -3 for the default
    OdUInt8 alpha = 255;
    OdDbStub* layer = nullptr;    // the effective layer of the drawing entity
    bool nested = false;
    int highlight = 0;
    // Tells contexts apart for the resolution memo (0: the top's).
    unsigned serial = 0;
};

// The defaults also serve for a layer that cannot be opened: visible, colour 7, continuous,
// default lineweight.
struct OdGsWalker::LayerInfo
{
    bool off = false;
    bool frozen = false;
    OdCmEntityColor color = OdCmEntityColor::byACI(7);
    OdDbStub* linetype = nullptr;
    OdInt32 lineWeight = -3;
};

struct OdGsWalker::LinetypeInfo
{
    enum Kind
    {
        kPattern,
        kByLayer,
        kByBlock,
    } kind = kPattern;
    // Signed as in the record: the sign is kept for the sink, while `length` sums the absolute
    // values, so 0.5 and -0.25 give a length of 0.75.
    std::vector<double> pattern; // world lengths; empty: continuous
    double length = 0.0;
};

// The settings are copied, and layer and line type data are read once per walker, so a later
// change to a layer shows only in a new walker.
OdGsWalker::OdGsWalker(OdGsCacheModel& model, const OdGsWalkSettings& settings)
    : m_model(model), m_settings(settings), m_layers(new std::unordered_map<OdDbStub*, LayerInfo>),
      m_linetypes(new std::unordered_map<OdDbStub*, LinetypeInfo>)
{
    OdDbDatabase* db = settings.database;
    if (db) {
        m_layerZero = recordOf(db, db->getLayerTableId(), OdString("0"));
        m_modelSpace = db->getModelSpaceId();
        m_paperSpace = db->getPaperSpaceId();
        const double lt = headerDouble(db, "LTSCALE", 1.0);
        // A zero or negative scale would collapse or invert the dashes, so it counts as 1.
        m_ltscale = lt > 0.0 ? lt : 1.0;
        m_lineWeights = headerDouble(db, "LWDISPLAY", 0.0) != 0.0;
        const double lwDefault = headerDouble(db, "LWDEFAULT", 25.0);
        // Hundredths of a millimetre. The range is tested before the cast to an integer, and a
        // value outside 0 to 211 falls back to 25.
        m_lwDefault = lwDefault >= 0.0 && lwDefault <= 211.0 ? OdInt32(lwDefault) : 25;
    }
    m_model.beginPass();
}

OdGsWalker::~OdGsWalker()
{
    // The header only declares the mapped types, so the maps have to be deleted here, where those
    // types are complete. Copying is disabled, which keeps this the single owner.
    delete m_layers;
    delete m_linetypes;
}

// An id that does not open as a block table record gives an empty list, so walking it draws
// nothing.
std::vector<OdDbStub*> OdGsWalker::blockEntities(OdDbStub* blockId)
{
    std::vector<OdDbStub*> ids;
    const OdDbObjectPtr object = walkOpen(blockId);
    if (const auto* block = OdDbBlockTableRecord::cast(object.get()))
        block->entityStubs(ids);
    return ids;
}

// Failed lookups are cached too, with the defaults. The returned reference stays valid while more
// layers are added, because an unordered_map does not move its elements when it grows.
const OdGsWalker::LayerInfo& OdGsWalker::layerInfo(OdDbStub* layer)
{
    auto it = m_layers->find(layer);
    if (it != m_layers->end())
        return it->second;
    LayerInfo info;
    const OdDbObjectPtr object = walkOpen(layer);
    if (const auto* record = OdDbLayerTableRecord::cast(object.get())) {
        info.off = record->isOff();
        info.frozen = record->isFrozen();
        info.color = record->color();
        // Anything but a true colour is reduced to an index, so a layer's colour can never itself
        // be ByLayer or ByBlock when an entity takes it over.
        if (info.color.colorMethod() != OdCmEntityColor::kByColor)
            info.color = OdCmEntityColor::byACI(record->colorIndex());
        OdDbDatabase* db = m_settings.database;
        // A name that is not found leaves null here, which resolveNow ends up drawing as
        // continuous.
        info.linetype = db ? recordOf(db, db->getLinetypeTableId(), record->linetypeName()) : nullptr;
        info.lineWeight = record->lineWeight();
    }
    return m_layers->emplace(layer, info).first->second;
}

// Classifies a line type once: the ByLayer and ByBlock records are told by name without regard to
// case, and anything else is a pattern. A record that cannot be opened stays a pattern with no
// elements, which is continuous.
const OdGsWalker::LinetypeInfo& OdGsWalker::linetypeInfo(OdDbStub* linetype)
{
    auto it = m_linetypes->find(linetype);
    if (it != m_linetypes->end())
        return it->second;
    LinetypeInfo info;
    if (!linetype) {
        // No record named: as the layer says.
        info.kind = LinetypeInfo::kByLayer;
    } else if (const OdDbObjectPtr object = walkOpen(linetype)) {
        if (const auto* record = OdDbLinetypeTableRecord::cast(object.get())) {
            const OdString name = record->getName();
            if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
                info.kind = LinetypeInfo::kByLayer;
            else if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
                info.kind = LinetypeInfo::kByBlock;
            else {
                // At most a few dozen elements count; a pattern of no
                // length or of values that are not finite is continuous.
                double length = 0.0;
                for (const auto& dash : record->dashes()) {
                    // The size is tested before the push, so 64 elements are kept, while a 65th
                    // discards the whole pattern instead of cutting it short.
                    if (!std::isfinite(dash.length) || info.pattern.size() >= 64) {
                        info.pattern.clear();
                        length = 0.0;
                        break;
                    }
                    info.pattern.push_back(dash.length);
                    length += std::fabs(dash.length);
                }
                info.length = length;
                // The negated test also catches a NaN. Users test the pattern for emptiness before
                // they read the length, so a bad length left behind does no harm.
                if (!(length > 0.0) || !std::isfinite(length))
                    info.pattern.clear();
            }
        }
    }
    return m_linetypes->emplace(linetype, info).first->second;
}

// A one-entry memo in front of resolveNow. The highlight is compared apart from the serial because
// walkEntity changes it on a copy of the context that keeps the same serial. The dash pointer in
// the result holds only until the next resolve, so a sink that keeps a style must copy the dashes.
bool OdGsWalker::resolve(const OdGiRecordedTraits& t, const Context& ctx, OdGsStyle& style, double scale)
{
    // The same traits in the same context at the same scale resolve alike
    // (most primitives of a drawing follow one another so).
    if (m_memo.valid && m_memo.traits == &t && m_memo.ctx == ctx.serial && m_memo.scale == scale &&
        m_memo.highlight == ctx.highlight && m_memo.traitsCount == m_model.numTraits()) {
        style = m_memo.style;
        return m_memo.visible;
    }
    m_memo.valid = true;
    m_memo.traits = &t;
    m_memo.ctx = ctx.serial;
    m_memo.traitsCount = m_model.numTraits();
    m_memo.scale = scale;
    m_memo.highlight = ctx.highlight;
    m_memo.visible = resolveNow(t, ctx, m_memo.style, scale);
    style = m_memo.style;
    // resolveNow points at a scratch vector that its next call overwrites. The dashes are copied
    // into the walker, and both the memo and the caller's style are pointed at the copy, so later
    // hits still find them.
    if (m_memo.style.dashes) {
        m_memoDashes = *m_memo.style.dashes;
        m_memo.style.dashes = &m_memoDashes;
        style.dashes = &m_memoDashes;
    }
    return m_memo.visible;
}

// Works out a style from scratch; false means the layer is off or frozen, and the style is then
// not fully set. Each property goes the same way: its own value, the layer's for ByLayer, or the
// context's for ByBlock.
bool OdGsWalker::resolveNow(const OdGiRecordedTraits& t, const Context& ctx, OdGsStyle& style, double scale)
{
    OdDbStub* layer = t.layer;
    // Inside a block, an entity on layer zero takes the reference's layer, and that layer then
    // decides both visibility and every ByLayer property. nestedContext and layerHides repeat this
    // rule and must stay in step with it.
    if ((!layer || layer == m_layerZero) && ctx.nested && ctx.layer)
        layer = ctx.layer;
    if (!layer)
        layer = m_layerZero;
    const LayerInfo& li = layerInfo(layer);
    if (li.off || li.frozen)
        return false;

    OdCmEntityColor color = t.color;
    if (color.colorMethod() == OdCmEntityColor::kByLayer)
        color = li.color;
    else if (color.colorMethod() == OdCmEntityColor::kByBlock)
        color = ctx.color;
    if (color.isByColor()) {
        style.color = ODRGB(color.red(), color.green(), color.blue());
    } else {
        int index = color.isByACI() ? color.colorIndex() : 7;
        // Index 0 and anything from 256 up become 7, which keeps the palette lookup within 1 to
        // 255.
        if (index <= 0 || index >= 256)
            index = 7;
        style.color = m_settings.palette ? m_settings.palette[index] : ODRGB(255, 255, 255);
    }

    // Line type: ByLayer, ByBlock or its own.
    OdDbStub* linetype = t.lineType;
    const LinetypeInfo* info = &linetypeInfo(linetype);
    if (info->kind == LinetypeInfo::kByLayer) {
        linetype = li.linetype;
        info = &linetypeInfo(linetype);
        // The layer's line type is followed one step only. A null or another ByLayer or ByBlock
        // found there means continuous, so the lookup cannot loop.
        if (info->kind != LinetypeInfo::kPattern)
            info = nullptr;
    } else if (info->kind == LinetypeInfo::kByBlock) {
        linetype = ctx.linetype;
        info = linetype ? &linetypeInfo(linetype) : nullptr;
        if (info && info->kind != LinetypeInfo::kPattern)
            info = nullptr;
    }
    style.dashes = nullptr;
    if (info && !info->pattern.empty()) {
        const double entityScale = std::isfinite(t.lineTypeScale) && t.lineTypeScale > 0.0 ? t.lineTypeScale : 1.0;
        const double px = scale * m_ltscale * entityScale;
        // A pattern shorter than a pixel, or one that makes more than a
        // million dashes across the device, is drawn continuous.
        const double diagonal = std::hypot(m_settings.deviceMax.x - m_settings.deviceMin.x,
                                           m_settings.deviceMax.y - m_settings.deviceMin.y);
        // For a pattern 0.75 long, 10 pixels per unit give 7.5 pixels and dashes are drawn; 1
        // pixel per unit gives 0.75 and the line is continuous. As the pattern is at least a pixel
        // long by then, the second limit matters only for a diagonal of a million pixels or more.
        if (std::isfinite(px) && info->length * px >= 1.0 && diagonal / (info->length * px) < 1e6) {
            thread_local std::vector<double> dashes;
            dashes.clear();
            for (double d : info->pattern)
                dashes.push_back(d * px);
            style.dashes = &dashes;
        }
    }

    OdInt32 lw = t.lineWeight;
    if (lw == OdDb::kLnWtByLayer)
        lw = li.lineWeight;
    else if (lw == OdDb::kLnWtByBlock)
        lw = ctx.lineWeight;
    // Catches the default value, whether it is the entity's own or came from the layer or the
    // context.
    if (lw < 0)
        lw = m_lwDefault;
    style.width = 1.0;
    // A weight of 50 gives 1.89, rounded to 2 pixels; 25 gives 0.94, which becomes 1. Zero keeps
    // the thinnest pen.
    if (m_lineWeights && lw > 0) {
        // Hundredths of a millimetre at 96 pixels per inch.
        style.width = std::max(1.0, std::round(lw / 100.0 * 96.0 / 25.4));
    }

    switch (t.transparency.method()) {
    case OdCmTransparency::kByAlpha: style.alpha = t.transparency.alpha(); break;
    case OdCmTransparency::kByBlock: style.alpha = ctx.alpha; break;
    default: style.alpha = 255; break;
    }
    style.filled = t.fillType == kOdGiFillAlways;
    style.highlight = ctx.highlight;
    return true;
}

// Builds the context for what a reference draws, settling its ByLayer and ByBlock values now. A
// ByBlock reference inside a red one passes red on, so ByBlock works through several levels. A
// fresh serial keeps the memo from mixing up two references.
OdGsWalker::Context OdGsWalker::nestedContext(const OdGiRecordedTraits& t, const Context& ctx)
{
    Context child = ctx;
    child.nested = true;
    child.serial = ++m_serial;
    OdDbStub* layer = t.layer;
    if ((!layer || layer == m_layerZero) && ctx.nested && ctx.layer)
        layer = ctx.layer;
    if (!layer)
        layer = m_layerZero;
    child.layer = layer;
    const LayerInfo& li = layerInfo(layer);
    OdCmEntityColor color = t.color;
    if (color.colorMethod() == OdCmEntityColor::kByLayer)
        color = li.color;
    else if (color.colorMethod() == OdCmEntityColor::kByBlock)
        color = ctx.color;
    child.color = color;
    const LinetypeInfo& info = linetypeInfo(t.lineType);
    if (info.kind == LinetypeInfo::kByLayer)
        child.linetype = li.linetype;
    else if (info.kind == LinetypeInfo::kByBlock)
        child.linetype = ctx.linetype;
    else
        child.linetype = t.lineType;
    OdInt32 lw = t.lineWeight;
    if (lw == OdDb::kLnWtByLayer)
        lw = li.lineWeight;
    else if (lw == OdDb::kLnWtByBlock)
        lw = ctx.lineWeight;
    // May still be the default value; resolveNow replaces it when a primitive is drawn.
    child.lineWeight = lw;
    // A ByBlock transparency needs no branch, since the child began as a copy of the context and
    // already holds the inherited alpha.
    if (t.transparency.method() == OdCmTransparency::kByAlpha)
        child.alpha = t.transparency.alpha();
    else if (t.transparency.method() == OdCmTransparency::kByLayer)
        child.alpha = 255;
    return child;
}

bool OdGsWalker::layerHides(OdDbStub* layer, const Context& ctx, bool frozenOnly)
{
    if ((!layer || layer == m_layerZero) && ctx.nested && ctx.layer)
        layer = ctx.layer;
    if (!layer)
        layer = m_layerZero;
    const LayerInfo& li = layerInfo(layer);
    return li.frozen || (!frozenOnly && li.off);
}

void OdGsWalker::walkBlock(OdDbStub* blockId, OdGsSink& sink, int first, int count)
{
    const std::vector<OdDbStub*> ids = blockEntities(blockId);
    // Room for the block's entities (most have entries after a first walk:
    // a second one reserves nothing more).
    if (m_settings.recordMissing)
        m_model.reserve(std::max(size_t(m_model.numEntries()), ids.size()));
    const bool paper = blockId && blockId == m_paperSpace;
    const Context root;
    const int begin = std::max(0, first);
    // With 10 entities, a first of 8 and a count of 5, the end is cut to 10 and only entities 8
    // and 9 are walked.
    const int end = count < 0 ? int(ids.size()) : std::min<int>(int(ids.size()), begin + count);
    for (int i = begin; i < end && !sink.done(); ++i) {
        // The model space content goes out before the viewport entity itself, so the viewport's
        // own graphics come on top. The result is ignored because entities that are not viewports
        // simply return false.
        if (paper && !m_inViewport)
            walkViewport(ids[size_t(i)], sink);
        walkEntity(ids[size_t(i)], m_settings.worldToDevice, root, sink, 0);
    }
}

void OdGsWalker::walkEntities(const std::vector<OdDbStub*>& ids, OdGsSink& sink)
{
    const Context root;
    for (OdDbStub* id : ids) {
        if (sink.done())
            break;
        walkEntity(id, m_settings.worldToDevice, root, sink, 0);
    }
}

void OdGsWalker::walkDrawable(const OdGiDrawable* drawable, OdGsSink& sink)
{
    if (!drawable)
        return;
    const Context root;
    if (OdDbStub* id = drawable->id()) {
        walkEntity(id, m_settings.worldToDevice, root, sink, 0);
        return;
    }
    // Without an id there is nothing to look up or guard against, so walkEntity is bypassed: no
    // box test, no highlight, and no enter or leave call to the sink for this drawable.
    const OdGsEntry* entry = m_model.transientEntry(drawable);
    if (entry)
        walkEntry(*entry, nullptr, m_settings.worldToDevice, root, sink, 0);
}

// Every early return comes before the clip is pushed, so a rejected viewport leaves the sink and
// the walker's viewport state untouched.
bool OdGsWalker::walkViewport(OdDbStub* id, OdGsSink& sink)
{
    const OdDbObjectPtr object = walkOpen(id);
    const auto* viewport = OdDbViewport::cast(object.get());
    // The first viewport of a layout is the sheet itself; one that is off
    // shows nothing of model space.
    if (!viewport || viewport->number() == 1 || viewport->status() < 0 || !m_modelSpace)
        return false;
    const double w = viewport->width(), h = viewport->height(), vh = viewport->viewHeight();
    const OdGePoint3d center = viewport->centerPoint();
    const OdGePoint2d viewCenter = viewport->viewCenter();
    // The negated comparisons reject NaN as well as zero and negative sizes; the view height is a
    // divisor below.
    if (!(w > 0.0) || !(h > 0.0) || !(vh > 0.0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(vh) ||
        !odgeIsFinite(center) || !std::isfinite(viewCenter.x) || !std::isfinite(viewCenter.y))
        return false;
    // Model space to the viewport's eye (target at the origin), twisted,
    // scaled onto the sheet around the viewport's centre.
    OdGsView eye;
    OdGeVector3d direction = viewport->viewDirection();
    if (!odgeIsFinite(direction) || direction.isZeroLength(0.0))
        direction = OdGeVector3d::kZAxis;
    const OdGePoint3d target = odgeIsFinite(viewport->viewTarget()) ? viewport->viewTarget() : OdGePoint3d::kOrigin;
    eye.setView(target + direction, target, OdGeVector3d::kYAxis, 1.0, 1.0);
    const double scale = h / vh;
    const double twist = std::isfinite(viewport->twistAngle()) ? viewport->twistAngle() * kWalkTwoPi / 360.0 : 0.0;
    // The factors apply to a point in reverse order of writing: eye, twist, shift by the view
    // centre, scale, then the sheet position. With a height of 100 showing a view height of 50,
    // the scale is 2, and a point 10 units right of the view centre lands 20 units right of the
    // viewport's centre.
    OdGeMatrix3d modelToPaper = OdGeMatrix3d::translation(center.asVector());
    modelToPaper.postMultBy(OdGeMatrix3d::scaling(scale));
    modelToPaper.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(-viewCenter.x, -viewCenter.y, 0.0)));
    modelToPaper.postMultBy(OdGeMatrix3d::rotation(twist, OdGeVector3d::kZAxis));
    modelToPaper.postMultBy(eye.viewingMatrix());
    const OdGeMatrix3d modelToDevice = m_settings.worldToDevice * modelToPaper;
    if (!modelToDevice.isFinite())
        return false;
    std::vector<OdGePoint2d> frame = {
        walkToDevice(m_settings.worldToDevice, center.x - w / 2, center.y - h / 2, center.z),
        walkToDevice(m_settings.worldToDevice, center.x + w / 2, center.y - h / 2, center.z),
        walkToDevice(m_settings.worldToDevice, center.x + w / 2, center.y + h / 2, center.z),
        walkToDevice(m_settings.worldToDevice, center.x - w / 2, center.y + h / 2, center.z),
    };
    sink.pushClip(frame);
    const std::vector<OdDbStub*> ids = blockEntities(m_modelSpace);
    const Context root;
    // Set before the walk so that walkEntity does not highlight model space entities seen through
    // a viewport. These entities still start at depth 0, so the left-out list and the display
    // flags apply to them.
    m_inViewport = true;
    m_viewport = id;
    for (OdDbStub* entity : ids) {
        if (sink.done())
            break;
        walkEntity(entity, modelToDevice, root, sink, 0);
    }
    m_inViewport = false;
    m_viewport = nullptr;
    sink.popClip();
    return true;
}

// Draws one cached drawable after the cheap rejections. The sink hears of an entity only once it
// has passed all of them, so enter and leave calls come in pairs.
void OdGsWalker::walkEntity(OdDbStub* id, const OdGeMatrix3d& m, const Context& ctx, OdGsSink& sink, int depth)
{
    if (!id || depth > kMaxNesting || m_operations > m_settings.maxOperations) {
        m_truncated = true;
        return;
    }
    // Only the ids open at this moment are searched, so a block inserted twice side by side is
    // drawn twice, while one met again inside itself is stopped.
    if (std::find(m_drawing.begin(), m_drawing.end(), id) != m_drawing.end()) {
        m_truncated = true;
        OdGsCacheModel::logOnce("a block that inserts itself was drawn once");
        return;
    }
    if (depth == 0 && !m_settings.leftOut.empty()
        && std::find(m_settings.leftOut.begin(), m_settings.leftOut.end(), id) != m_settings.leftOut.end())
        return;
    // Display flags a client set on the drawable: 1 hides it, 2 highlights
    // it, until they are cleared.
    const OdUInt32 displayFlags = depth == 0 ? m_model.drawableFlags(id) : 0u;
    if (displayFlags & 1u)
        return;
    // entry() may record a missing drawable, while peek() serves the quick picture that leaves
    // such drawables out.
    const OdGsEntry* entry = m_settings.recordMissing ? m_model.entry(id) : m_model.peek(id);
    if (!entry || (entry->attributes & OdGiDrawable::kDrawableIsInvisible))
        return;
    OdGePoint3d lo, hi;
    // The three bits of i choose low or high for x, y and z; 5 means high x, low y, high z. All
    // eight corners are needed because a rotation can make any of them the outermost. Unbounded
    // entries have no box to test and are always walked.
    if (!entry->unbounded() && entry->box(lo, hi)) {
        OdGePoint2d dmin(HUGE_VAL, HUGE_VAL), dmax(-HUGE_VAL, -HUGE_VAL);
        for (int i = 0; i < 8; ++i) {
            const OdGePoint2d p =
                walkToDevice(m, (i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            dmin = OdGePoint2d(std::min(dmin.x, p.x), std::min(dmin.y, p.y));
            dmax = OdGePoint2d(std::max(dmax.x, p.x), std::max(dmax.y, p.y));
        }
        if (!sink.wants(dmin, dmax))
            return;
    }
    const bool entity = (entry->attributes & OdGiDrawable::kDrawableIsAnEntity) != 0;
    Context local = ctx;
    if (depth == 0 && !m_inViewport) {
        const auto& highlighted = m_settings.highlighted;
        // Selected wins over hovered. With neither, the inherited value stays, and nested contexts
        // copy it, so highlighting a reference highlights all it draws.
        if (std::find(highlighted.begin(), highlighted.end(), id) != highlighted.end() || (displayFlags & 2u))
            local.highlight = 1;
        else if (m_settings.hover == id)
            local.highlight = 2;
    }
    if (entity) {
        // Pushed before the enter call and popped after the leave call, so the sink finds this
        // entity last in path() both times.
        m_path.push_back(id);
        sink.enterEntity(*this);
    }
    m_drawing.push_back(id);
    walkEntry(*entry, id, m, local, sink, depth);
    m_drawing.pop_back();
    if (entity) {
        sink.leaveEntity(*this);
        m_path.pop_back();
    }
    if (entry->truncated())
        m_truncated = true;
}

// Replays one entry's operations in order. The matrix passed in must not be an element of m_stack,
// because it is read again after a push that may move the stack's storage.
void OdGsWalker::walkEntry(const OdGsEntry& entry, OdDbStub* /*id*/, const OdGeMatrix3d& m, const Context& ctx,
                           OdGsSink& sink, int depth)
{
    const bool entity = (entry.attributes & OdGiDrawable::kDrawableIsAnEntity) != 0;
    // The transforms and clips of this entry, above those of the entries
    // walking it (one pool, reused).
    const size_t stackBase = m_stack.size();
    const size_t clipBase = m_clips.size();
    m_stack.push_back(m);
    double scale = m.scale();
    OdGsStyle style;
    const OdGsOp* ops = entry.ops();
    const double* entryData = entry.data();
    OdDbStub* const* refs = entry.refs();
    const std::uint32_t* loops = entry.loops();
    for (std::uint32_t o = 0; o < entry.numOps; ++o) {
        const OdGsOp& op = ops[o];
        // Counts every operation, pushes and pops included. Leaving the loop here still runs the
        // cleanup below it.
        if (++m_operations > m_settings.maxOperations) {
            m_truncated = true;
            break;
        }
        if (sink.done())
            break;
        const OdGiRecordedTraits& traits = m_model.traits(op.traits);
        const double* data = entryData + op.first;
        // The stack may grow in a nested walk: copies where that happens.
        const OdGeMatrix3d& current = m_stack.back();
        switch (op.kind) {
        case OdGsOp::kPushTransform: {
            OdGeMatrix3d t;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    t(r, c) = data[r * 4 + c];
            // The new transform applies to points first and the current one after it. The product
            // is finished before the push, which may invalidate `current`.
            const OdGeMatrix3d pushed = current * t;
            m_stack.push_back(pushed);
            scale = pushed.scale();
            break;
        }
        case OdGsOp::kPopTransform:
            // The entry's own base matrix is never popped, so a surplus pop in a recording cannot
            // reach the caller's transforms.
            if (m_stack.size() > stackBase + 1) {
                m_stack.pop_back();
                scale = m_stack.back().scale();
            }
            break;
        case OdGsOp::kPushClip: {
            if (op.count < 3) {
                // Fewer than three points enclose nothing, so the sink gets no clip; the false
                // entry lets the matching pop find its partner without popping the sink.
                m_clips.push_back(false);
                break;
            }
            std::vector<OdGePoint2d> polygon;
            for (std::uint32_t i = 0; i < op.count; ++i)
                polygon.push_back(walkToDevice(current, data[3 * i], data[3 * i + 1], data[3 * i + 2]));
            sink.pushClip(polygon);
            m_clips.push_back(true);
            break;
        }
        case OdGsOp::kPopClip:
            if (m_clips.size() > clipBase) {
                if (m_clips.back())
                    sink.popClip();
                m_clips.pop_back();
            }
            break;
        case OdGsOp::kNested: {
            if (op.aux >= entry.numRefs)
                break;
            // An off layer does not stop the descent here: only frozen is asked for, and nested
            // entities are then tested against their own layers.
            if (entity && layerHides(traits.layer, ctx, true))
                break; // a frozen reference hides all it draws
            // A drawable that is not an entity passes its context on unchanged, so the entities of
            // a block still see the reference's properties.
            const Context child = entity ? nestedContext(traits, ctx) : ctx;
            // The nested walk pushes onto m_stack and may move its storage, so it gets a copy and
            // not the reference.
            const OdGeMatrix3d at = current;
            walkEntity(refs[op.aux], at, child, sink, depth + 1);
            break;
        }
        case OdGsOp::kPolyline:
        case OdGsOp::kPolygons: {
            if (!resolve(traits, ctx, style, scale))
                break;
            m_points.clear();
            bool good = true;
            for (std::uint32_t i = 0; i < op.count; ++i) {
                const OdGePoint2d p = walkToDevice(current, data[3 * i], data[3 * i + 1], data[3 * i + 2]);
                good = good && walkFinite2(p);
                m_points.push_back(p);
            }
            // One point that is not finite drops the whole primitive, so the sink never gets a
            // broken outline from here.
            if (!good)
                break;
            if (op.kind == OdGsOp::kPolyline)
                sink.polyline(m_points.data(), m_points.size(), style);
            else
                sink.polygons(m_points.data(), loops + op.aux, op.auxCount, style);
            break;
        }
        case OdGsOp::kCircle:
        case OdGsOp::kArc:
            if (resolve(traits, ctx, style, scale))
                emitCurve(data, op.kind == OdGsOp::kArc, op.arcType, current, style, sink);
            break;
        case OdGsOp::kXline:
        case OdGsOp::kRay:
            if (resolve(traits, ctx, style, scale))
                emitInfinite(data, op.kind == OdGsOp::kRay, current, style, sink);
            break;
        }
    }
    // Closes clips left open by the recording or by an early break, which keeps the sink's pushes
    // and pops balanced for whatever is drawn next.
    while (m_clips.size() > clipBase) {
        if (m_clips.back())
            sink.popClip();
        m_clips.pop_back();
    }
    m_stack.resize(stackBase);
}

// Flattens a circle or arc to chords. A circle holds centre, normal and radius; an arc holds
// centre, normal, start direction, radius and sweep in radians. The normal and start direction
// have to be perpendicular unit vectors, since the radius is applied to the axes as they are.
void OdGsWalker::emitCurve(const double* data, bool arc, int arcType, const OdGeMatrix3d& m, const OdGsStyle& style,
                           OdGsSink& sink)
{
    const OdGePoint3d c(data[0], data[1], data[2]);
    const OdGeVector3d n(data[3], data[4], data[5]);
    OdGeVector3d x;
    double r, sweep;
    if (arc) {
        x = OdGeVector3d(data[6], data[7], data[8]);
        r = data[9];
        sweep = data[10];
    } else {
        x = odgeArbitraryXAxis(n);
        r = data[6];
        sweep = kWalkTwoPi;
    }
    const OdGeVector3d y = n.crossProduct(x);
    const double deviceRadius = r * m.scale();
    if (!std::isfinite(deviceRadius))
        return;
    m_points.clear();
    if (deviceRadius < 0.5) {
        // Smaller than a pixel: a dot at the centre.
        const OdGePoint2d p = walkToDevice(m, c.x, c.y, c.z);
        if (!walkFinite2(p))
            return;
        m_points = {p, p};
        sink.polyline(m_points.data(), 2, style);
        return;
    }
    const double turns = std::fabs(sweep) / kWalkTwoPi;
    // The count grows with the square root of the radius, which keeps the chords about a quarter
    // of a pixel from the true curve until the cap of 4096. A full circle of 100 pixels radius
    // gets 45 segments, a quarter arc of it 12.
    const int segments =
        std::max(arc ? 4 : 8, std::min(4096, int(std::ceil(4.5 * std::sqrt(deviceRadius) * turns))));
    for (int i = 0; i <= segments; ++i) {
        const double a = sweep * i / segments;
        const OdGePoint3d p = c + x * (r * std::cos(a)) + y * (r * std::sin(a));
        m_points.push_back(walkToDevice(m, p.x, p.y, p.z));
    }
    if (!walkFinite2(m_points.front()) || !walkFinite2(m_points.back()))
        return;
    const bool closedShape = !arc || arcType != kOdGiArcSimple;
    // The centre follows the last arc point, so closing the loop draws both radii of the sector; a
    // chord arc closes straight from end to start.
    if (arc && arcType == kOdGiArcSector)
        m_points.push_back(walkToDevice(m, c.x, c.y, c.z));
    if (closedShape && style.filled) {
        const std::uint32_t loop = std::uint32_t(m_points.size());
        sink.polygons(m_points.data(), &loop, 1, style);
    } else {
        // A polyline does not close itself, so a closed arc repeats its first point. A full circle
        // already ends where it began.
        if (closedShape && arc)
            m_points.push_back(m_points.front());
        sink.polyline(m_points.data(), m_points.size(), style);
    }
}

// The data holds two points on the line, not a point and a direction. If both land on the same
// device point, as for a line seen end on, nothing is drawn.
void OdGsWalker::emitInfinite(const double* data, bool ray, const OdGeMatrix3d& m, const OdGsStyle& style,
                              OdGsSink& sink)
{
    const OdGePoint2d a = walkToDevice(m, data[0], data[1], data[2]);
    const OdGePoint2d b = walkToDevice(m, data[3], data[4], data[5]);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!walkFinite2(a) || !walkFinite2(b) || !(len > 0.0))
        return;
    // Long enough to cross the whole device area from wherever it starts.
    const OdGePoint2d lo = m_settings.deviceMin, hi = m_settings.deviceMax;
    const double reach = std::hypot(hi.x - lo.x, hi.y - lo.y) + std::hypot(a.x - (lo.x + hi.x) / 2, a.y - (lo.y + hi.y) / 2);
    // Turns pixels into multiples of the a-to-b step. On a 300 by 400 device with a at its centre,
    // reach is 500; with the two points 10 pixels apart t is 100, so the end lies 1000 pixels
    // away.
    const double t = 2.0 * reach / len;
    const OdGePoint2d start = ray ? a : OdGePoint2d(a.x - dx * t, a.y - dy * t);
    const OdGePoint2d end(a.x + dx * t, a.y + dy * t);
    double t0, t1;
    // A margin of two pixels on each side puts the cut ends outside the device area, where they do
    // not show.
    const OdGePoint2d grow(2.0, 2.0);
    if (!KrIntersect::ClipSegmentToRect(start, end, OdGePoint2d(lo.x - grow.x, lo.y - grow.y),
                                        OdGePoint2d(hi.x + grow.x, hi.y + grow.y), t0, t1))
        return;
    // t0 and t1 are fractions of the way from start to end, so both cut points are measured from
    // the same start.
    const OdGePoint2d pts[2] = {
        OdGePoint2d(start.x + (end.x - start.x) * t0, start.y + (end.y - start.y) * t0),
        OdGePoint2d(start.x + (end.x - start.x) * t1, start.y + (end.y - start.y) * t1),
    };
    sink.polyline(pts, 2, style);
}
