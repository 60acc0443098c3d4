/*
 * Draws splines through a recorder and examines what the control frame overrule adds to the curve.
 * The fixture registers the overrule and sets up a database, and the recorder stands in for the
 * viewport by holding the pixel size, the dragging state and the traits in effect. A test appends
 * a spline to a block, draws it and reads the recorded primitives back, with frame() picking out
 * those of the viewport pass. The switch for overruling is shared by the whole process, so the
 * fixture saves and restores it.
 */
#include "KrSplineDrawableOverrule.h"
#include "OdDbDrawables.h"
#include "OdGiRecorder.h"
#include <doctest/doctest.h>

namespace {
// Makes a recognisable id out of a small number. The tests compare such pointers by value and do
// not dereference them.
OdDbStub* stub(int n)
{
    return reinterpret_cast<OdDbStub*>(static_cast<quintptr>(n));
}

// A database with model space, paper space and a block definition, and the
// overrule added for splines while the fixture lives.
struct SplineFixture
{
    // The member order matters: the block records are created in this database, so it has to be
    // initialised before them.
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::createObject(db.get(), OdString("*MODEL_SPACE"));
    OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::createObject(db.get(), OdDbBlockTableRecord::paperSpaceName());
    OdDbBlockTableRecordPtr definition = OdDbBlockTableRecord::createObject(db.get(), OdString("DOOR"));
    CKrSplineDrawableOverrule overrule;
    // Read while the members are initialised, before the constructor body turns overruling on, so
    // the destructor can put back the state that the test found.
    bool wasOverruling = OdRxOverrule::isOverruling();
    OdGiRecorder recorder;

    SplineFixture()
    {
        overrule.addRef(); // a member: never deleted through its count
        OdRxOverrule::setIsOverruling(true);
        OdRxOverrule::addOverrule(OdDbSpline::desc(), &overrule);
        // The negative y value shows that the sign of the pixel area does not suppress the frame.
        // The circle radius comes from x alone, 5 / 4 = 1.25 units.
        recorder.setPixelArea(OdGePoint2d(4.0, -2.0));
        // Traits in effect before the spline draws.
        OdGiSubEntityTraits& t = recorder.traits();
        t.setDrawFlags(5);
        t.setTransparency(OdCmTransparency(10));
        t.setLineWeight(OdDb::kLnWt025);
        t.setLineType(stub(8));
        t.setMaterial(stub(16));
    }
    ~SplineFixture()
    {
        // The overrule was registered by its address, so it is taken out before the member itself
        // is destroyed.
        OdRxOverrule::removeOverrule(OdDbSpline::desc(), &overrule);
        OdRxOverrule::setIsOverruling(wasOverruling);
    }

    static OdArray<OdGePoint3d> square()
    {
        return {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(0, 10, 0)};
    }

    // The frame's primitives of the last draw.
    std::vector<OdGiRecordedPrimitive> frame() const
    {
        // Filters on the viewport flag, because the recorder also holds the curve. Tests that draw
        // repeatedly clear the recorder when an earlier frame would be mixed in.
        std::vector<OdGiRecordedPrimitive> out;
        for (const OdGiRecordedPrimitive& p : recorder.primitives())
            if (p.inViewportDraw)
                out.push_back(p);
        return out;
    }
};
} // namespace

TEST_CASE_FIXTURE(SplineFixture, "a control-point spline shows its frame only while dragged")
{
    OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints(square());
    spline->setColor(OdCmEntityColor(1, 2, 3));
    model->appendEntity(spline.get());

    // The result is compared as a whole: with no view-dependent flag beside the entity flag, the
    // viewport pass is not asked for.
    CHECK(recorder.draw(spline.get()) == OdGiDrawable::kDrawableIsAnEntity);
    CHECK_FALSE(recorder.viewportDrawCalled());
    CHECK(frame().empty());
    REQUIRE(recorder.primitives().size() == 1); // the curve itself

    recorder.clear();
    recorder.setDragging(true);
    recorder.draw(spline.get());
    CHECK(recorder.viewportDrawCalled());
    const auto f = frame();
    // Per point a grey segment to the next point (none after the last) and
    // a blue circle.
    REQUIRE(f.size() == 7);
    const OdCmEntityColor grey(100, 100, 100), blue(20, 75, 130);
    // Walks the primitives in drawing order: segment 0-1, circle 0, segment 1-2, circle 1, segment
    // 2-3, circle 2, circle 3. That makes 3 + 4 = 7, and the index ends there.
    size_t at = 0;
    for (size_t point = 0; point < 4; ++point) {
        CAPTURE(point);
        if (point < 3) {
            const OdGiRecordedPrimitive& segment = f[at++];
            CHECK(segment.kind == OdGiRecordedPrimitive::kPolyline);
            CHECK(segment.traits.color == grey);
            REQUIRE(segment.points.size() == 2);
            CHECK(segment.points[0] == square()[point]);
            CHECK(segment.points[1] == square()[point + 1]);
            CHECK_FALSE(segment.hasNormal);
            CHECK(segment.marker == -1);
        }
        const OdGiRecordedPrimitive& circle = f[at++];
        CHECK(circle.kind == OdGiRecordedPrimitive::kCircle);
        CHECK(circle.traits.color == blue);
        CHECK(circle.points[0] == square()[point]);
        CHECK(circle.radius == doctest::Approx(5.0 / 4.0)); // 5 pixels at 4 pixels per unit in x
        CHECK(circle.normal == OdGeVector3d(0, 0, 1));
    }
    for (const OdGiRecordedPrimitive& p : f) {
        CHECK(p.traits.drawFlags == 0x40000000u);
        // The low byte 0x99 is the alpha of 153 that the next line reads.
        CHECK(p.traits.transparency.serializeOut() == 0x02000099u);
        CHECK(p.traits.transparency.alpha() == 153);
        CHECK(p.traits.lineWeight == OdDb::kLnWt000);
        // The fixture set stub 8 as line type and stub 16 as material, so null here shows that the
        // frame replaces both instead of inheriting them.
        CHECK(p.traits.lineType == nullptr);
        CHECK(p.traits.material == nullptr);
    }
    // What follows carries the spline's own properties (the entity sets
    // them) and the saved traits it does not set.
    const OdGiRecordedTraits after = recorder.currentTraits();
    CHECK(after.color == OdCmEntityColor(1, 2, 3));
    // 5 is the fixture's value, so the frame's own flags were undone once it was drawn.
    CHECK(after.drawFlags == 5);
    // This is the spline's transparency, not the 10 of the fixture: the entity set its own traits
    // before the frame saved them.
    CHECK(after.transparency == spline->transparency());
    CHECK(after.lineWeight == spline->lineWeight());
    CHECK(after.lineType == static_cast<OdDbStub*>(spline->linetypeId()));
    CHECK(after.material == stub(16));
}

TEST_CASE_FIXTURE(SplineFixture, "a closed spline's frame has no closing segment")
{
    OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints(square(), 3, true);
    // With the frame switched on, the test needs no dragging.
    spline->setCvFrame(true);
    model->appendEntity(spline.get());
    // Masked rather than compared, since the result also carries other flags.
    CHECK((recorder.draw(spline.get()) & OdGiDrawable::kDrawableViewDependentViewportDraw) != 0);
    const auto f = frame();
    int segments = 0;
    for (const OdGiRecordedPrimitive& p : f) {
        if (p.kind != OdGiRecordedPrimitive::kPolyline)
            continue;
        ++segments;
        // The segment that would close the frame runs from point 3 at (0, 10, 0) back to point 0
        // at the origin.
        CHECK_FALSE((p.points[0] == square()[3] && p.points[1] == square()[0]));
    }
    CHECK(segments == 3);
    // The curve itself (a NURBS curve) is closed.
    REQUIRE(!recorder.primitives().empty());
    // The curve comes first in the record because it is drawn before the viewport pass adds the
    // frame.
    const OdGiRecordedPrimitive& curve = recorder.primitives().front();
    REQUIRE(curve.kind == OdGiRecordedPrimitive::kNurbs);
    REQUIRE(static_cast<bool>(curve.nurbs));
    // Closure is measured on the geometry by evaluating both ends of the parameter range, which
    // does not depend on how the curve stores its closed state.
    const OdGePoint3d start = curve.nurbs->evalPoint(curve.nurbs->startParam());
    const OdGePoint3d end = curve.nurbs->evalPoint(curve.nurbs->endParam());
    CHECK(start.distanceTo(end) < 1e-9);
}

TEST_CASE_FIXTURE(SplineFixture, "where the frame is not drawn")
{
    // One row of the table. A null block leaves the spline outside the database, and the last
    // member is the expected outcome.
    struct Case
    {
        const char* name;
        OdDbBlockTableRecord* block;
        bool fitPoints;
        bool cvFrame;
        bool dragging;
        OdGePoint2d pixels;
        bool frame;
    };
    // For control points in model or paper space, either the switch or dragging brings the frame
    // up; with fit points dragging alone is not enough. A block definition or no block rules it
    // out even with both on. So does a pixel area whose x or y is almost zero, tested with 1e-11
    // and with -1e-10, whose sign makes no difference.
    const Case cases[] = {
        {"frame switched on, not dragged", model.get(), false, true, false, {4, 4}, true},
        {"fit points, frame on", model.get(), true, true, false, {4, 4}, true},
        {"fit points, frame off, dragged", model.get(), true, false, true, {4, 4}, false},
        {"paper space, dragged", paper.get(), false, false, true, {4, 4}, true},
        {"block definition, frame on, dragged", definition.get(), false, true, true, {4, 4}, false},
        {"no block, frame on", nullptr, false, true, true, {4, 4}, false},
        {"degenerate x", model.get(), false, true, true, {1e-11, 4}, false},
        {"degenerate y", model.get(), false, true, true, {4, -1e-10}, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        OdDbSplineImplPtr spline =
            c.fitPoints ? OdDbSplineImpl::createByFitPoints(square()) : OdDbSplineImpl::createByControlPoints(square());
        spline->setCvFrame(c.cvFrame);
        if (c.block)
            c.block->appendEntity(spline.get());
        // Without this, the frame of an earlier row would still be in the record and a row that
        // expects none would fail.
        recorder.clear();
        recorder.setDragging(c.dragging);
        recorder.setPixelArea(c.pixels);
        recorder.draw(spline.get());
        CHECK(frame().empty() == !c.frame);
    }
}

TEST_CASE_FIXTURE(SplineFixture, "the overrule takes splines only and only while overruling is on")
{
    OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints(square());
    spline->setCvFrame(true);
    model->appendEntity(spline.get());
    CHECK(overrule.isApplicable(spline.get()));
    CHECK_FALSE(overrule.isApplicable(OdRxObjectImpl<OdDbRasterImage>::createObject().get()));
    // A null object is refused like one of a foreign class.
    CHECK_FALSE(overrule.isApplicable(nullptr));

    // The overrule stays registered and the spline keeps its frame switch, so the missing frame
    // below is due to the global switch alone.
    OdRxOverrule::setIsOverruling(false);
    CHECK(recorder.draw(spline.get()) == OdGiDrawable::kDrawableIsAnEntity);
    CHECK(frame().empty());
    OdRxOverrule::setIsOverruling(true);
    recorder.draw(spline.get());
    CHECK_FALSE(frame().empty());
}

TEST_CASE_FIXTURE(SplineFixture, "a spline whose block is erased shows no frame")
{
    OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints(square());
    spline->setCvFrame(true);
    model->appendEntity(spline.get());
    recorder.draw(spline.get());
    CHECK_FALSE(frame().empty());
    // Erases the block record while the spline pointer stays usable. The frame then disappears on
    // the next draw, so the block's state is looked at for each draw and not remembered from the
    // first.
    REQUIRE(model->erase() == eOk);
    recorder.clear();
    recorder.draw(spline.get());
    CHECK(frame().empty());
}
