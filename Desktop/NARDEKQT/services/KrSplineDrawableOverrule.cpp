/*
 * Adds the control frame to a spline's display in two stages. setAttributes and worldDraw let the
 * spline do its own work first and then ask for a draw per viewport; viewportDraw draws the frame,
 * because its circle size depends on the view's scale. ShowsControlFrame is the shared test, so
 * worldDraw and viewportDraw decide alike for the same spline and drag state.
 */
#include "KrSplineDrawableOverrule.h"
#include <cmath>

namespace {
const OdCmEntityColor kFrameLineColor(100, 100, 100);
const OdCmEntityColor kFramePointColor(20, 75, 130);
const double kCirclePixels = 5.0;
const OdGePoint3d kPixelSamplePoint(10.0, 10.0, 0.0);
// Below this many pixels per unit the view counts as degenerate. The limit also keeps the division
// for the radius away from zero.
const double kDegenerate = 1e-10;
const OdUInt32 kFrameTransparency = 0x02000099;
const OdUInt32 kFrameDrawFlags = 0x40000000;

// Null for a drawable of another kind or a null pointer; callers then fall back to the base
// behaviour or do nothing.
const OdDbSplineImpl* splineOf(const OdGiDrawable* drawable)
{
    return dynamic_cast<const OdDbSplineImpl*>(drawable);
}
} // namespace

bool CKrSplineDrawableOverrule::isApplicable(const OdRxObject* overruledSubject) const
{
    return overruledSubject && overruledSubject->isKindOf(OdDbSpline::desc());
}

OdUInt32 CKrSplineDrawableOverrule::setAttributes(const OdGiDrawable* drawable, OdGiDrawableTraits* traits)
{
    // The flag is added to the spline's own attributes, which stay in force.
    OdUInt32 flags = OdGiDrawableOverrule::setAttributes(drawable, traits);
    if (const OdDbSplineImpl* spline = splineOf(drawable))
        if (spline->cvFrame())
            flags |= OdGiDrawable::kDrawableViewDependentViewportDraw;
    return flags;
}

// The base draw runs in either case, so the curve itself is not lost. Returning false is what
// makes the kit call viewportDraw afterwards.
bool CKrSplineDrawableOverrule::worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw)
{
    const bool drawn = OdGiDrawableOverrule::worldDraw(drawable, worldDraw);
    const OdDbSplineImpl* spline = splineOf(drawable);
    if (spline && ShowsControlFrame(spline, worldDraw->isDragging()))
        return false;
    return drawn;
}

// The spline must lie directly in model or paper space of its own database, so one inside a block
// definition shows no frame. With the frame switched off, a control-point spline shows it only
// while dragged, a fit-point spline not at all.
bool CKrSplineDrawableOverrule::ShowsControlFrame(const OdDbSplineImpl* spline, bool dragging)
{
    if (!spline || !spline->database())
        return false;
    OdDbObjectPtr ownerObject;
    if (spline->blockId().openObject(ownerObject, OdDb::kForRead) != eOk)
        return false;
    const OdDbBlockTableRecord* owner = OdDbBlockTableRecord::cast(ownerObject.get());
    if (!owner || owner->database() != spline->database() || !(owner->isModelSpace() || owner->isPaperSpace()))
        return false;
    if (spline->cvFrame())
        return true;
    if (spline->type() == OdDbSplineImpl::kControlPoints)
        return dragging;
    return false;
}

void CKrSplineDrawableOverrule::viewportDraw(const OdGiDrawable* drawable, OdGiViewportDraw* viewportDraw)
{
    const OdDbSplineImpl* spline = splineOf(drawable);
    if (!spline)
        return;
    OdGePoint2d pixels;
    viewportDraw->viewport().getNumPixelsInUnitSquare(kPixelSamplePoint, pixels, true);
    if (std::fabs(pixels.x) <= kDegenerate || std::fabs(pixels.y) <= kDegenerate)
        return;
    if (!ShowsControlFrame(spline, viewportDraw->isDragging()))
        return;

    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdArray<OdGePoint3d> controlPoints;
    OdArray<double> knots, weights;
    spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights);
    const OdGeVector3d normal = spline->normal();
    // Five pixels turned into drawing units: at 20 pixels per unit the radius is 5 / 20 = 0.25.
    const double radius = kCirclePixels / std::fabs(pixels.x);

    // The traits are shared with whatever is drawn next, so they are read here and put back at the
    // end. The colour is the exception: it is set again from the spline.
    OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
    const OdUInt32 drawFlags = traits.drawFlags();
    const OdCmTransparency transparency = traits.transparency();
    const OdDb::LineWeight lineWeight = traits.lineWeight();
    OdDbStub* const lineType = traits.lineType();
    OdDbStub* const material = traits.material();

    OdCmTransparency frameTransparency;
    frameTransparency.serializeIn(kFrameTransparency);
    traits.setDrawFlags(kFrameDrawFlags);
    traits.setTransparency(frameTransparency);
    traits.setLineWeight(OdDb::kLnWt000);
    traits.setLineType(nullptr);
    traits.setMaterial(nullptr);

    OdGiViewportGeometry& geometry = viewportDraw->geometry();
    // Line and circle share one colour trait, so it is set twice per round. Four points give three
    // segments and four circles, as the last point starts no segment.
    for (size_t i = 0; i < controlPoints.size(); ++i) {
        traits.setTrueColor(kFrameLineColor);
        if (i + 1 < controlPoints.size()) {
            const OdGePoint3d segment[2] = {controlPoints[i], controlPoints[i + 1]};
            geometry.polyline(2, segment, nullptr, -1);
        }
        traits.setTrueColor(kFramePointColor);
        geometry.circle(controlPoints[i], radius, normal);
    }

    traits.setMaterial(material);
    traits.setLineWeight(lineWeight);
    traits.setLineType(lineType);
    traits.setTransparency(transparency);
    traits.setDrawFlags(drawFlags);
    traits.setTrueColor(spline->color());
}
