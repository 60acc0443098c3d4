#include "OdGiRecorder.h"

bool OdGiRecordedTraits::operator==(const OdGiRecordedTraits& o) const
{
    return color == o.color && drawFlags == o.drawFlags && transparency == o.transparency &&
           lineWeight == o.lineWeight && lineType == o.lineType && material == o.material;
}

struct OdGiRecorder::Impl
{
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
    };

    struct Geometry : OdGiGeometry
    {
        Impl* owner = nullptr;
        bool viewport = false;
        void add(OdGiRecordedPrimitive p)
        {
            p.inViewportDraw = viewport;
            p.traits = owner->traits.t;
            owner->primitives.push_back(std::move(p));
        }
        void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override
        {
            OdGiRecordedPrimitive p;
            p.kind = OdGiRecordedPrimitive::kCircle;
            p.points = {center};
            p.radius = radius;
            p.normal = normal;
            p.hasNormal = true;
            add(std::move(p));
        }
        void polyline(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d* normal, OdGsMarker marker) override
        {
            OdGiRecordedPrimitive p;
            p.kind = OdGiRecordedPrimitive::kPolyline;
            p.points.assign(points, points + (n > 0 ? n : 0));
            if (normal) {
                p.normal = *normal;
                p.hasNormal = true;
            }
            p.marker = marker;
            add(std::move(p));
        }
        void polygon(OdInt32 n, const OdGePoint3d* points) override
        {
            OdGiRecordedPrimitive p;
            p.kind = OdGiRecordedPrimitive::kPolygon;
            p.points.assign(points, points + (n > 0 ? n : 0));
            add(std::move(p));
        }
    };

    struct Viewport : OdGiViewport
    {
        OdGePoint2d area{1.0, 1.0};
        void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& pixelArea, bool) const override
        {
            pixelArea = area;
        }
    };

    struct World : OdGiWorldDraw
    {
        Impl* owner = nullptr;
        OdGiGeometry& rawGeometry() const override { return owner->worldGeometry; }
        OdGiWorldGeometry& geometry() const override { return owner->worldGeometry; }
        OdGiSubEntityTraits& subEntityTraits() const override { return owner->traits; }
        bool isDragging() const override { return owner->dragging; }
    };

    struct ViewportDraw : OdGiViewportDraw
    {
        Impl* owner = nullptr;
        OdGiGeometry& rawGeometry() const override { return owner->viewportGeometry; }
        OdGiViewportGeometry& geometry() const override { return owner->viewportGeometry; }
        OdGiSubEntityTraits& subEntityTraits() const override { return owner->traits; }
        bool isDragging() const override { return owner->dragging; }
        OdGiViewport& viewport() const override { return owner->viewport; }
    };

    mutable Traits traits;
    mutable Geometry worldGeometry;
    mutable Geometry viewportGeometry;
    mutable Viewport viewport;
    mutable World world;
    mutable ViewportDraw viewportDraw;
    std::vector<OdGiRecordedPrimitive> primitives;
    bool dragging = false;
    bool viewportDrawCalled = false;
};

OdGiRecorder::OdGiRecorder() : d(new Impl)
{
    d->worldGeometry.owner = d.get();
    d->viewportGeometry.owner = d.get();
    d->viewportGeometry.viewport = true;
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
bool OdGiRecorder::viewportDrawCalled() const { return d->viewportDrawCalled; }
const std::vector<OdGiRecordedPrimitive>& OdGiRecorder::primitives() const { return d->primitives; }

void OdGiRecorder::clear()
{
    d->primitives.clear();
    d->viewportDrawCalled = false;
}

OdUInt32 OdGiRecorder::draw(const OdGiDrawable* drawable)
{
    d->viewportDrawCalled = false;
    if (!drawable)
        return OdGiDrawable::kDrawableNone;
    // The steps of odgiDraw, noting whether the viewport draw is reached.
    const OdUInt32 flags = drawable->setAttributes(&d->traits);
    if (!drawable->worldDraw(&d->world)) {
        d->viewportDrawCalled = true;
        drawable->viewportDraw(&d->viewportDraw);
    }
    return flags;
}
