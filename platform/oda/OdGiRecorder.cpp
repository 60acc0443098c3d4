/*
 * Turns the drawing calls of a drawable into a flat list of entries that a caller can read or
 * replay later. The public draw() starts the path of open drawables and the entry limit, then
 * drawSteps() runs the drawable's attributes, world draw and, when that asks for it, viewport
 * draw. Their geometry calls land in the nested Geometry, which builds an entry and appends it,
 * stamped with the traits, depth and viewport flag of that moment. A nested drawable comes back
 * through drawNested() into drawSteps(), so one recursion serves all levels. The draw contexts,
 * geometry and traits work on one shared Impl, reached through owner pointers that must be set
 * before the first call.
 */
#include "OdGiRecorder.h"
#include <algorithm>

namespace {
// Traits of a drawable drawn as part of another one (a dimension's picture,
// a proxy's graphics), as block contents take them from their reference:
// ByBlock colour, line weight and transparency, no layer and no line type
// are the enclosing drawable's.
OdGiRecordedTraits inheritedTraits(OdGiRecordedTraits t, const OdGiRecordedTraits& enclosing)
{
    // Only ByBlock values and null ids fall through to the enclosing drawable; material, fill
    // type, draw flags, line type scale and selection marker stay the drawable's own. The
    // enclosing traits passed in are already resolved, so one step is enough at any depth: a
    // ByBlock part inside a ByBlock part inside a red drawable comes out red.
    if (t.color.colorMethod() == OdCmEntityColor::kByBlock)
        t.color = enclosing.color;
    if (!t.layer)
        t.layer = enclosing.layer;
    if (!t.lineType)
        t.lineType = enclosing.lineType;
    if (t.lineWeight == OdDb::kLnWtByBlock)
        t.lineWeight = enclosing.lineWeight;
    if (t.transparency.method() == OdCmTransparency::kByBlock)
        t.transparency = enclosing.transparency;
    return t;
}
} // namespace

// Compares the whole set of fields exactly, the ids as pointers and the line type scale without a
// tolerance. A field added to the struct has to be added here too, or traits that differ only in
// it would count as equal.
bool OdGiRecordedTraits::operator==(const OdGiRecordedTraits& o) const
{
    return color == o.color && drawFlags == o.drawFlags && transparency == o.transparency &&
           lineWeight == o.lineWeight && lineType == o.lineType && material == o.material && layer == o.layer &&
           lineTypeScale == o.lineTypeScale && fillType == o.fillType && selectionMarker == o.selectionMarker;
}

// Holds the state of one recorder and the objects handed to drawables. The context objects keep no
// copies of the settings: they read them through owner at each call, so a setter takes effect at
// once.
struct OdGiRecorder::Impl
{
    // Keeps the values exactly as set, so a drawable that reads back a ByBlock colour gets
    // ByBlock. Inheritance is applied only when an entry is recorded, in effectiveTraits().
    struct Traits : OdGiSubEntityTraits
    {
        OdGiRecordedTraits t;
        void setTrueColor(const OdCmEntityColor& color) override { t.color = color; }
        OdCmEntityColor trueColor() const override { return t.color; }
        void setDrawFlags(OdUInt32 flags) override { t.drawFlags = flags; }
        OdUInt32 drawFlags() const override { return t.drawFlags; }
        void setTransparency(const OdCmTransparency& transparency) override { t.transparency = transparency; }
        OdCmTransparency transparency() const override { return t.transparency; }
        void setLineWeight(OdDb::LineWeight weight) override { t.lineWeight = weight; }
        OdDb::LineWeight lineWeight() const override { return t.lineWeight; }
        void setLineType(OdDbStub* lineType) override { t.lineType = lineType; }
        OdDbStub* lineType() const override { return t.lineType; }
        void setMaterial(OdDbStub* material) override { t.material = material; }
        OdDbStub* material() const override { return t.material; }
        void setLayer(OdDbStub* layer) override { t.layer = layer; }
        OdDbStub* layer() const override { return t.layer; }
        void setLineTypeScale(double scale) override { t.lineTypeScale = scale; }
        double lineTypeScale() const override { return t.lineTypeScale; }
        void setFillType(OdGiFillType type) override { t.fillType = type; }
        OdGiFillType fillType() const override { return t.fillType; }
        void setSelectionMarker(OdGsMarker marker) override { t.selectionMarker = marker; }
        OdGsMarker selectionMarker() const override { return t.selectionMarker; }
    };

    // Points are stored as the drawable gave them, without applying the model transforms. A reader
    // has to follow the push and pop entries in order to place them.
    struct Geometry : OdGiGeometry
    {
        Impl* owner = nullptr;

        // Compares with the size of the whole list, entries of earlier draws included, which is
        // why draw() raises the limit before it starts.
        bool room() const { return owner->primitives.size() < owner->limit; }
        OdGiRecordedPrimitive make(OdGiRecordedPrimitive::Kind kind) const
        {
            OdGiRecordedPrimitive p;
            p.kind = kind;
            return p;
        }
        void add(OdGiRecordedPrimitive p)
        {
            if (!room()) {
                owner->limitReached = true;
                return;
            }
            p.inViewportDraw = owner->inViewport;
            p.traits = owner->effectiveTraits();
            // A negative marker means the call gave none, so the selection marker from the traits
            // is used: a polyline called with marker 7 keeps 7, while a circle, which has no
            // marker argument, takes the marker set in the traits.
            if (p.marker < 0)
                p.marker = owner->traits.t.selectionMarker;
            p.depth = owner->depth;
            owner->primitives.push_back(std::move(p));
            // The flag goes up when the last free place is filled, not at the first dropped
            // primitive, so that regenAbort() can stop the drawable early. With room for 3, the
            // third add() already sets it.
            if (!room())
                owner->limitReached = true;
        }
        // Entries that must stay paired are recorded even past the limit.
        void addStructural(OdGiRecordedPrimitive p)
        {
            // These entries take up places that room() counts, though they are never refused. A
            // dropped pop or nested end would leave a reader with a transform, clip or drawable
            // that is never closed.
            p.inViewportDraw = owner->inViewport;
            p.traits = owner->effectiveTraits();
            p.depth = owner->depth;
            owner->primitives.push_back(std::move(p));
        }

        void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kCircle);
            p.points = {center};
            p.radius = radius;
            p.normal = normal;
            p.hasNormal = true;
            add(std::move(p));
        }
        void circle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c) override
        {
            // The override of the other circle form would hide this overload for calls made on a
            // Geometry, so it is overridden as well and left to the base class.
            OdGiGeometry::circle(a, b, c);
        }
        void polyline(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d* normal, OdGsMarker marker) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kPolyline);
            // A null array or a count of zero or less still records an entry, with no points, so
            // readers must not assume that points[0] exists.
            if (points && n > 0)
                p.points.assign(points, points + n);
            if (normal) {
                p.normal = *normal;
                p.hasNormal = true;
            }
            p.marker = marker;
            add(std::move(p));
        }
        void polygon(OdInt32 n, const OdGePoint3d* points) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kPolygon);
            if (points && n > 0)
                p.points.assign(points, points + n);
            add(std::move(p));
        }
        void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                         const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kCircularArc);
            p.points = {center};
            p.radius = radius;
            p.normal = normal;
            p.hasNormal = true;
            p.startVector = startVector;
            p.sweep = sweepAngle;
            p.arcType = arcType;
            add(std::move(p));
        }
        void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                         OdGiArcType arcType) override
        {
            OdGiGeometry::circularArc(start, point, end, arcType);
        }
        void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides, OdGiArcType arcType) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kEllipArc);
            // The arc is copied, since the entry outlives the call; copies of the entry then share
            // that one arc. The curve, text, transform and clip entries work the same way.
            p.ellipArc = std::make_shared<const OdGeEllipArc3d>(arc);
            // The overrides, when given, are an array of exactly two points, start and end. An
            // empty points list tells the reader that there were none.
            if (endPointOverrides)
                p.points = {endPointOverrides[0], endPointOverrides[1]};
            p.arcType = arcType;
            add(std::move(p));
        }
        void nurbs(const OdGeNurbCurve3d& curve) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kNurbs);
            p.nurbs = std::make_shared<const OdGeNurbCurve3d>(curve);
            add(std::move(p));
        }
        void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                  const char16_t* msg, OdInt32 length, bool raw, const OdGiTextStyle* style) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kText);
            p.points = {position};
            p.normal = normal;
            p.hasNormal = true;
            auto text = std::make_shared<OdGiRecordedText>();
            if (msg) {
                // A negative length means that the text ends at a zero character: -1 with "AB"
                // counts up to 2. A length of zero or more is taken as given, and a null msg
                // records an empty text.
                if (length < 0) {
                    length = 0;
                    while (msg[length])
                        ++length;
                }
                text->text = OdString(QString::fromUtf16(msg, length));
            }
            text->raw = raw;
            text->direction = direction;
            // Copies the style, so later changes to the caller's style do not alter the entry.
            // Without one the entry keeps a default-constructed style.
            if (style)
                text->style = *style;
            p.text = std::move(text);
            add(std::move(p));
        }
        void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                  double height, double width, double oblique, const OdString& msg) override
        {
            OdGiGeometry::text(position, normal, direction, height, width, oblique, msg);
        }
        void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                   const OdInt32* faceList) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kShell);
            if (vertexList && numVertices > 0)
                p.points.assign(vertexList, vertexList + numVertices);
            if (faceList && faceListSize > 0)
                p.faces.assign(faceList, faceList + faceListSize);
            add(std::move(p));
        }
        void xline(const OdGePoint3d& first, const OdGePoint3d& second) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kXline);
            p.points = {first, second};
            add(std::move(p));
        }
        void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override
        {
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kRay);
            p.points = {basePoint, throughPoint};
            add(std::move(p));
        }
        void pushModelTransform(const OdGeMatrix3d& transform) override
        {
            // The base class call keeps the stack whose size transformDepth() reports and unwind()
            // compares, so it has to go with the recorded entry.
            OdGiGeometry::pushModelTransform(transform);
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kPushTransform);
            p.transform = std::make_shared<const OdGeMatrix3d>(transform);
            addStructural(std::move(p));
        }
        void popModelTransform() override
        {
            // A pop on an empty stack is ignored and leaves no entry, so that the recorded list
            // does not close a transform that was not opened.
            if (m_modelTransforms.empty())
                return;
            OdGiGeometry::popModelTransform();
            addStructural(make(OdGiRecordedPrimitive::kPopTransform));
        }
        void pushClipBoundary(OdGiClipBoundary* boundary) override
        {
            OdGiGeometry::pushClipBoundary(boundary);
            OdGiRecordedPrimitive p = make(OdGiRecordedPrimitive::kPushClip);
            // A null boundary is recorded too, with clip left null, so that its later pop still
            // has a partner.
            if (boundary)
                p.clip = std::make_shared<const OdGiClipBoundary>(*boundary);
            addStructural(std::move(p));
        }
        void popClipBoundary() override
        {
            if (m_clipDepth == 0)
                return;
            OdGiGeometry::popClipBoundary();
            addStructural(make(OdGiRecordedPrimitive::kPopClip));
        }
        void draw(const OdGiDrawable* drawable) override { owner->drawNested(drawable); }

        // Pops what a drawable left pushed, back to the depths given.
        void unwind(size_t transforms, int clips)
        {
            // Goes through the pop methods rather than cutting the stacks down, so that each level
            // closed here also gets its entry. If a drawable began at depth 1 and left the stack
            // at 3, two kPopTransform entries are added.
            while (m_modelTransforms.size() > transforms)
                popModelTransform();
            while (m_clipDepth > clips)
                popClipBoundary();
        }
        size_t transformDepth() const { return m_modelTransforms.size(); }
        int clipDepth() const { return m_clipDepth; }
    };

    struct Viewport : OdGiViewport
    {
        OdGePoint2d area{1.0, 1.0};
        // The point and the last argument are ignored: the density is the same everywhere in this
        // viewport.
        void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& pixelArea, bool) const override
        {
            pixelArea = area;
        }
    };

    struct World : OdGiWorldDraw
    {
        Impl* owner = nullptr;
        OdGiGeometry& rawGeometry() const override { return owner->geometry; }
        OdGiWorldGeometry& geometry() const override { return owner->geometry; }
        OdGiSubEntityTraits& subEntityTraits() const override { return owner->traits; }
        bool isDragging() const override { return owner->dragging; }
        OdGiContext* context() const override { return owner->context; }
        OdGiRegenType regenType() const override { return owner->regenType; }
        bool regenAbort() const override { return owner->limitReached; }
    };

    // Shares its geometry and traits with World, so traits that a drawable set in its world draw
    // are still in effect in its viewport draw.
    struct ViewportDraw : OdGiViewportDraw
    {
        Impl* owner = nullptr;
        OdGiGeometry& rawGeometry() const override { return owner->geometry; }
        OdGiViewportGeometry& geometry() const override { return owner->geometry; }
        OdGiSubEntityTraits& subEntityTraits() const override { return owner->traits; }
        bool isDragging() const override { return owner->dragging; }
        OdGiContext* context() const override { return owner->context; }
        OdGiRegenType regenType() const override { return owner->regenType; }
        bool regenAbort() const override { return owner->limitReached; }
        OdGiViewport& viewport() const override
        {
            // The interface returns a non-const reference while setViewport() takes a const
            // pointer, hence the cast.
            return owner->externalViewport ? const_cast<OdGiViewport&>(*owner->externalViewport) : owner->viewport;
        }
    };

    // Draws the drawable's world and, when asked, viewport draw; the
    // viewport draw's primitives are marked as such.
    OdUInt32 drawSteps(const OdGiDrawable* drawable, bool& viewportCalled)
    {
        // The attributes must come first, since the entries recorded below take their traits from
        // what is set here.
        const OdUInt32 flags = drawable->setAttributes(&traits);
        // A false answer from worldDraw() asks for the viewport draw; whatever the world draw
        // recorded before that stays in the list.
        if (!drawable->worldDraw(&world)) {
            viewportCalled = true;
            // The previous value is restored rather than false, because this may be a drawable
            // nested in another one's viewport draw. There the flag is already true, and its world
            // draw's primitives are marked as viewport ones too.
            const bool was = inViewport;
            inViewport = true;
            drawable->viewportDraw(&viewportDraw);
            inViewport = was;
        }
        return flags;
    }

    void drawNested(const OdGiDrawable* drawable)
    {
        // A null drawable leaves no entries at all, not even an empty pair.
        if (!drawable)
            return;
        OdGiRecordedPrimitive begin;
        begin.kind = OdGiRecordedPrimitive::kNestedBegin;
        begin.drawable = drawable;
        begin.drawableId = drawable->id();
        // The id is compared as well as the pointer, so an object met again through a different
        // pointer is still recognised. Null ids are left out of the test, as drawables without an
        // id would otherwise all look like the same one.
        const bool onPath = std::find(path.begin(), path.end(), drawable) != path.end() ||
                            (begin.drawableId &&
                             std::find(pathIds.begin(), pathIds.end(), begin.drawableId) != pathIds.end());
        // The path includes the top drawable, so with a kMaxNesting of 64 the deepest one drawn is
        // the 64th counting the top, at depth 63. One nested in that gets an empty pair.
        begin.cycle = onPath || int(path.size()) >= kMaxNesting;
        if (begin.cycle)
            cycleFound = true;
        // Recorded before the traits are reset below, so that the entry carries those of the
        // enclosing drawing.
        geometry.addStructural(begin);
        // Once the limit is reached the pair also stays empty, but cycle remains false; an empty
        // pair alone therefore does not mean a cycle.
        if ((expandNested || !begin.drawableId) && !begin.cycle && !limitReached) {
            const OdGiRecordedTraits saved = traits.t;
            // A drawable outside the drawing is part of the one drawing it.
            const bool part = !begin.drawableId;
            // Must run before traits.t is reset, as effectiveTraits() reads it. Pushing the
            // resolved traits is what lets inheritedTraits() look only one level up.
            if (part)
                inherited.push_back(effectiveTraits());
            traits.t = OdGiRecordedTraits();
            path.push_back(drawable);
            pathIds.push_back(begin.drawableId);
            ++depth;
            const size_t transforms = geometry.transformDepth();
            const int clips = geometry.clipDepth();
            // A local flag, so that a nested viewport draw does not show up in
            // viewportDrawCalled(), which speaks for the top drawable alone.
            bool viewportCalled = false;
            drawSteps(drawable, viewportCalled);
            // Runs before the depth and traits are put back, so the closing entries belong to the
            // nested drawable and lie before its kNestedEnd.
            geometry.unwind(transforms, clips);
            --depth;
            path.pop_back();
            pathIds.pop_back();
            if (part)
                inherited.pop_back();
            traits.t = saved;
        }
        OdGiRecordedPrimitive end;
        end.kind = OdGiRecordedPrimitive::kNestedEnd;
        end.drawable = drawable;
        end.drawableId = begin.drawableId;
        geometry.addStructural(end);
    }

    // The traits primitives are recorded with: those set, through the
    // enclosing drawables' where a drawable is part of another.
    OdGiRecordedTraits effectiveTraits() const
    {
        // Only the innermost enclosing entry is needed, because it was resolved against the outer
        // ones when it was pushed.
        return inherited.empty() ? traits.t : inheritedTraits(traits.t, inherited.back());
    }

    mutable Traits traits;
    // The effective traits of the drawables that enclose the one drawn, the
    // innermost last.
    std::vector<OdGiRecordedTraits> inherited;
    mutable Geometry geometry;
    mutable Viewport viewport;
    mutable World world;
    mutable ViewportDraw viewportDraw;
    const OdGiViewport* externalViewport = nullptr;
    OdGiContext* context = nullptr;
    OdGiRegenType regenType = kOdGiStandardDisplay;
    std::vector<OdGiRecordedPrimitive> primitives;
    // The drawables being drawn now, outermost first. pathIds runs parallel to it, with null for a
    // drawable without an id, so both must be pushed and popped together.
    std::vector<const OdGiDrawable*> path;
    std::vector<OdDbStub*> pathIds;
    // Outside a draw this is the number of entries allowed per draw; during one it is the total
    // size at which the list is full.
    size_t limit = kMaxPrimitives;
    int depth = 0;
    bool dragging = false;
    bool inViewport = false;
    bool expandNested = true;
    bool viewportDrawCalled = false;
    bool limitReached = false;
    bool cycleFound = false;
};

OdGiRecorder::OdGiRecorder() : d(new Impl)
{
    // The owner pointers stay valid because the Impl lives on the heap for the recorder's whole
    // life and the recorder cannot be copied.
    d->geometry.owner = d.get();
    d->world.owner = d.get();
    d->viewportDraw.owner = d.get();
}

OdGiRecorder::~OdGiRecorder() = default;

OdGiWorldDraw* OdGiRecorder::worldDraw() const { return &d->world; }
OdGiViewportDraw* OdGiRecorder::viewportDraw() const { return &d->viewportDraw; }
OdGiSubEntityTraits& OdGiRecorder::traits() const { return d->traits; }
OdGiRecordedTraits OdGiRecorder::currentTraits() const { return d->traits.t; }
void OdGiRecorder::setDragging(bool dragging) { d->dragging = dragging; }
void OdGiRecorder::setPixelArea(const OdGePoint2d& pixelArea) { d->viewport.area = pixelArea; }
// The pointer is kept, not the viewport, so it has to outlive the draws that use it; the same
// holds for the context.
void OdGiRecorder::setViewport(const OdGiViewport* viewport) { d->externalViewport = viewport; }
void OdGiRecorder::setContext(OdGiContext* context) { d->context = context; }
void OdGiRecorder::setRegenType(OdGiRegenType type) { d->regenType = type; }
void OdGiRecorder::setExpandNested(bool expand) { d->expandNested = expand; }
void OdGiRecorder::setPrimitiveLimit(size_t limit) { d->limit = std::min(limit, kMaxPrimitives); }
bool OdGiRecorder::viewportDrawCalled() const { return d->viewportDrawCalled; }
bool OdGiRecorder::limitReached() const { return d->limitReached; }
bool OdGiRecorder::cycleFound() const { return d->cycleFound; }
const std::vector<OdGiRecordedPrimitive>& OdGiRecorder::primitives() const { return d->primitives; }

std::vector<OdGiRecordedPrimitive> OdGiRecorder::takePrimitives()
{
    // The limit, cycle and viewport flags are left alone, so they still describe the last draw
    // after its entries have been taken.
    std::vector<OdGiRecordedPrimitive> taken;
    taken.swap(d->primitives);
    return taken;
}

void OdGiRecorder::clear()
{
    // Resets only the entries and the results of the last draw. The traits, limit, viewport,
    // context and other settings stay.
    d->primitives.clear();
    d->viewportDrawCalled = false;
    d->limitReached = false;
    d->cycleFound = false;
}

// Entries are appended to those already recorded. The traits are neither reset before nor restored
// after, so what one drawable sets is still in effect for the next draw unless the caller changes
// it.
OdUInt32 OdGiRecorder::draw(const OdGiDrawable* drawable)
{
    // Cleared ahead of the null test, so that a draw of nothing does not report the results of the
    // one before.
    d->viewportDrawCalled = false;
    d->limitReached = false;
    d->cycleFound = false;
    if (!drawable)
        return OdGiDrawable::kDrawableNone;
    // The top drawable is on the path, so that it cannot draw itself.
    d->path.assign(1, drawable);
    d->pathIds.assign(1, drawable->id());
    const size_t limit = d->limit;
    // Makes the limit count from the present size: with 10 entries recorded and a limit of 100,
    // this draw may fill the list up to 110. The saved value is put back below, or the limit would
    // grow with each draw.
    d->limit = d->primitives.size() + limit;
    const size_t transforms = d->geometry.transformDepth();
    const int clips = d->geometry.clipDepth();
    bool viewportCalled = false;
    const OdUInt32 flags = d->drawSteps(drawable, viewportCalled);
    // Goes back to the depths at the start, not to zero, so a transform or clip that the caller
    // pushed beforehand stays open for further draws.
    d->geometry.unwind(transforms, clips);
    d->viewportDrawCalled = viewportCalled;
    d->limit = limit;
    d->path.clear();
    d->pathIds.clear();
    return flags;
}
