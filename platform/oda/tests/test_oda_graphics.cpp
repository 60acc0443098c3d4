/*
 * Runs the drawing, spline, colour and raster image classes and checks what comes out. An entity
 * is drawn through a recorder, which keeps the primitives and notes whether the viewport draw was
 * called; overrules registered on a parent class then step into the same path. Splines are checked
 * through their sampled points and NURBS data. The overrule list, the overruling switch and the
 * raster image factory are shared beyond one test case, so the code that changes them puts them
 * back at its end.
 */
#include "OdDbDrawables.h"
#include "OdGiRecorder.h"
#include "OdRxRasterServices.h"
#include <doctest/doctest.h>

namespace {
// Draws one polyline in its world draw; asks for the viewport draw when told.
struct Shape : OdDbEntity, OdDbDrawableEntity
{
    // Inverted to give the result of subWorldDraw: true makes that return false, which sends the
    // recorder on to subViewportDraw.
    bool wantViewport = false;
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override
    {
        return OdDbEntity::subSetAttributes(traits);
    }
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
        wd->geometry().polyline(2, pts);
        return !wantViewport;
    }
    void subViewportDraw(OdGiViewportDraw* vd) const override { vd->geometry().circle({0, 0, 0}, 1, {0, 0, 1}); }
    bool getGeomExtents(OdGePoint3d&, OdGePoint3d&) const override { return false; }
};

struct Marking : OdGiDrawableOverrule
{
    // The answer of isApplicable, so a test can take an overrule out of play while it stays
    // registered.
    bool take = true;
    int calls = 0;
    bool isApplicable(const OdRxObject*) const override { return take; }
    bool worldDraw(const OdGiDrawable* d, OdGiWorldDraw* wd) override
    {
        ++calls;
        return OdGiDrawableOverrule::worldDraw(d, wd);
    }
};
} // namespace

TEST_CASE("drawables: world and viewport draw, and overrules of parent classes")
{
    auto shape = OdRxObjectImpl<Shape>::createObject();
    auto* s = static_cast<Shape*>(shape.get());
    OdGiRecorder recorder;
    CHECK(recorder.draw(s) == OdGiDrawable::kDrawableIsAnEntity);
    CHECK_FALSE(recorder.viewportDrawCalled());
    CHECK(recorder.primitives().size() == 1);
    s->wantViewport = true;
    // Without this the polyline of the first draw would still be there and the count below would
    // be 3, not 2.
    recorder.clear();
    recorder.draw(s);
    CHECK(recorder.viewportDrawCalled());
    REQUIRE(recorder.primitives().size() == 2);
    // Index 0 is the polyline from the world draw, index 1 the circle from the viewport draw.
    CHECK(recorder.primitives()[1].inViewportDraw);

    // An overrule for a parent class applies, while overruling is on.
    Marking first, second;
    // The switch is static, so its value is kept here and set back in the last line.
    const bool was = OdRxOverrule::isOverruling();
    OdRxOverrule::addOverrule(OdDbEntity::desc(), &second);
    // Added last, yet asked first: the next draw with overruling on raises first.calls.
    OdRxOverrule::addOverrule(OdDbEntity::desc(), &first);
    OdRxOverrule::setIsOverruling(false);
    recorder.draw(s);
    CHECK(first.calls + second.calls == 0);
    OdRxOverrule::setIsOverruling(true);
    recorder.draw(s);
    CHECK(first.calls == 1);
    first.take = false;
    recorder.draw(s);
    // A count of exactly 1 also shows that second did not run in the draw before, when first took
    // the shape; had both run then, this would be 2.
    CHECK(second.calls == 1);
    // Both overrules are locals registered by address, so they must come off the class before the
    // function returns.
    OdRxOverrule::removeOverrule(OdDbEntity::desc(), &first);
    OdRxOverrule::removeOverrule(OdDbEntity::desc(), &second);
    OdRxOverrule::setIsOverruling(was);
}

TEST_CASE("splines: the curve and its NURBS data")
{
    const OdArray<OdGePoint3d> points{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}};
    auto open = OdDbSplineImpl::createByControlPoints(points);
    const OdArray<OdGePoint3d> curve = open->samplePoints(8);
    CHECK(curve.front() == points.front());
    CHECK(curve.back() == points.back());
    // Five control points at degree 3 give 5 - 3 = 2 spans; 8 samples for each and the start point
    // make 17.
    CHECK(curve.size() == 2 * 8 + 1);
    int degree = 0;
    // These start as true, so the check that closed is false proves that getNurbsData wrote it.
    bool rational = true, closed = true, periodic = true;
    OdArray<OdGePoint3d> cps;
    OdArray<double> knots, weights;
    open->getNurbsData(degree, rational, closed, periodic, cps, knots, weights);
    CHECK(degree == 3);
    CHECK_FALSE(closed);
    CHECK(cps == points);
    CHECK(knots.size() == points.size() + 4);
    // Points plus degree plus one is 5 + 3 + 1 = 9 knots. The end values stand four times each,
    // which makes the curve start and end on the outer control points; the 1 between them parts
    // the two spans.
    CHECK(knots == OdArray<double>{0, 0, 0, 0, 1, 2, 2, 2, 2});

    auto loop = OdDbSplineImpl::createByControlPoints(points, 3, true);
    const OdArray<OdGePoint3d> ring = loop->samplePoints(4);
    CHECK(ring.front() == ring.back());
    // Closed, the five points give five spans, so 5 * 4 samples and the repeated start point make
    // 21.
    CHECK(ring.size() == 5 * 4 + 1);

    auto fit = OdDbSplineImpl::createByFitPoints(points);
    CHECK(fit->type() == OdDbSplineImpl::kFitPoints);
    // One sample for each of the four spans and the start point give back just the five fit
    // points.
    CHECK(fit->samplePoints(1) == points);
    OdGePoint3d min, max;
    REQUIRE(fit->getGeomExtents(min, max));
    CHECK(min == OdGePoint3d(0, 0, 0));
    // The box is that of the fit points themselves: x from 0 to 6, y from 0 to 2.
    CHECK(max == OdGePoint3d(6, 2, 0));
    CHECK_THROWS_AS(OdDbSplineImpl::createByControlPoints({{0, 0, 0}}), OdError);

    // An entity lies in one block at a time.
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    auto model = OdDbBlockTableRecord::createObject(db.get(), OdString("*model_space"));
    model->appendEntity(open.get());
    CHECK(open->database() == db.get());
    // The block was named in lower case, so the test for model space does not depend on case.
    CHECK(model->isModelSpace());
    CHECK_THROWS_AS(model->appendEntity(open.get()), OdError);
}

TEST_CASE("colours, transparency and the raster services module")
{
    CHECK(OdCmEntityColor().colorMethod() == OdCmEntityColor::kByLayer);
    CHECK(OdCmEntityColor::byACI(42).colorIndex() == 42);
    const OdCmEntityColor c(20, 75, 130);
    CHECK((c.red() == 20 && c.green() == 75 && c.blue() == 130 && c.isByColor()));
    OdCmTransparency t;
    t.serializeIn(0x02000099);
    CHECK(t.method() == OdCmTransparency::kByAlpha);
    // The low byte 0x99 comes back as the alpha value; the bits above it gave the method.
    CHECK(t == OdCmTransparency(0x99));

    // Images come from the maker set for the module.
    struct Image : OdGiRasterImage
    {
        OdUInt32 pixelWidth() const override { return 3; }
        OdUInt32 pixelHeight() const override { return 2; }
    };
    OdRxRasterServices services;
    // The factory is set for the module as a whole, so the earlier one is kept and set back at the
    // end.
    const OdRxRasterImageFactory previous = odrxGetRasterImageFactory();
    odrxSetRasterImageFactory([] { return OdRxObjectPtr(OdRxObjectImpl<Image>::createObject()); });
    const OdGiRasterImagePtr image = OdGiRasterImagePtr::checked(services.createRasterImage().get());
    CHECK(image->pixelWidth() == 3);
    CHECK(odrxHasModuleFactory(OdString("RxRasterServices")));
    odrxSetRasterImageFactory(nullptr);
    // With no factory set the call gives null and does not throw.
    CHECK(services.createRasterImage() == nullptr);
    odrxSetRasterImageFactory(previous);
}
