/*
 * Checks the grip points of splines and the direct setters for their points. Grips are collected
 * into an array by GetGripPoints, and MoveGripPoint finds the one to move by its position within a
 * tolerance and shifts it by a vector. Which points serve as grips depends on how the spline was
 * created, from control points or from fit points.
 */
#include "KrGripPoints.h"
#include "OdDbDrawables.h"
#include <doctest/doctest.h>

TEST_CASE("a spline's grips are its control points, or its fit points when it is defined by them; moving a grip "
          "moves that point alone")
{
    const OdArray<OdGePoint3d> control = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 20, 0), OdGePoint3d(30, 0, 0),
                                          OdGePoint3d(40, 10, 0)};
    const OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints(control, 3);
    OdArray<OdGePoint3d> grips;
    KrCurvesHelper::GetGripPoints(spline.get(), grips);
    CHECK(grips == control);

    // The grip at the second control point, moved up by 5.
    CHECK(KrCurvesHelper::MoveGripPoint(spline.get(), OdGePoint3d(10, 20, 0), OdGeVector3d(0, 5, 0), 1e-9));
    CHECK(spline->controlPoints()[1] == OdGePoint3d(10, 25, 0));
    CHECK(spline->controlPoints()[2] == control[2]);
    // No grip there: nothing moves, not even the whole spline.
    CHECK_FALSE(KrCurvesHelper::MoveGripPoint(spline.get(), OdGePoint3d(5, 5, 0), OdGeVector3d(1, 0, 0), 1e-9));
    CHECK(spline->controlPoints()[0] == control[0]);

    const OdArray<OdGePoint3d> fit = {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0), OdGePoint3d(10, 0, 0)};
    const OdDbSplineImplPtr through = OdDbSplineImpl::createByFitPoints(fit);
    // Emptied first so that the comparison sees just the second spline's points.
    grips.clear();
    KrCurvesHelper::GetGripPoints(through.get(), grips);
    CHECK(grips == fit);
    CHECK(KrCurvesHelper::MoveGripPoint(through.get(), OdGePoint3d(5, 5, 0), OdGeVector3d(0, -2, 0), 1e-9));
    CHECK(through->fitPoints()[1] == OdGePoint3d(5, 3, 0));
    // The curve follows the moved fit point.
    const OdArray<OdGePoint3d> samples = through->samplePoints(4);
    // The fit point moved from y 5 to 3, and the sampled curve has to pass through the new place.
    CHECK(std::any_of(samples.begin(), samples.end(), [](const OdGePoint3d& p) { return p.isEqualTo(OdGePoint3d(5, 3, 0)); }));
}

TEST_CASE("a spline defined by control points takes no fit point, and refuses a control point out of range")
{
    const OdDbSplineImplPtr spline = OdDbSplineImpl::createByControlPoints(
        {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 0, 0)}, 2);
    CHECK(spline->setFitPointAt(0, OdGePoint3d(9, 9, 0)) == false); // defined by control points
    CHECK(spline->setControlPointAt(2, OdGePoint3d(4, 1, 0)));
    CHECK(spline->controlPoints()[2] == OdGePoint3d(4, 1, 0));
    CHECK(spline->fitPoints().isEmpty());
    // With three control points the valid indexes are 0 to 2, so 3 and -1 are both refused.
    CHECK_FALSE(spline->setControlPointAt(3, OdGePoint3d()));
    CHECK_FALSE(spline->setControlPointAt(-1, OdGePoint3d()));
}
