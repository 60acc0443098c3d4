// The entity hook's hand-overs to the kit and the kernel: plot validators
// and paper, curve intersection, constraints and their stack, view gates
// and the views of the document that holds a changed object.
#include "KrARXEngine.h"
#include "KrConstraints.h"
#include "KrDbExtensionImpl.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrGsViewGate.h"
#include "KrHostAppServicesImpl.h"
#include "KrInputPointManagerStub.h"
#include "KrIntersect.h"
#include "KrKitHooksTestServices.h"
#include "KrPaperProperties.h"
#include "KrTestSupport.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdDbPolylines.h"
#include "OdDbSymbolTables.h"
#include "OdRxProtocolExtension.h"
#include <QList>
#include <algorithm>
#include <atomic>
#include <optional>
#include <doctest/doctest.h>
#include <thread>
#include <vector>

namespace {
// Compares index by index, so the order counts as well as the points. The tolerance is a distance
// in space: with 1e-9, a point off by 1e-6 along any axis fails.
bool pointsAre(const OdArray<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected, double tol = 1e-9)
{
    // Checked before the loop, which runs over the expected size and would otherwise read past the
    // end of a shorter actual array.
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (actual[i].distanceTo(expected[i]) > tol)
            return false;
    return true;
}

// The same points in any order.
bool pointsAreInAnyOrder(const OdArray<OdGePoint3d>& actual, std::vector<OdGePoint3d> expected, double tol = 1e-9)
{
    if (actual.size() != expected.size())
        return false;
    // Each actual point uses up one expected point, so repeats are counted: actual {a, a} against
    // expected {a, b} passes the size check, takes a, then finds no second a and fails.
    for (const OdGePoint3d& p : actual) {
        auto it = std::find_if(expected.begin(), expected.end(),
                               [&](const OdGePoint3d& q) { return q.distanceTo(p) <= tol; });
        if (it == expected.end())
            return false;
        // The list was passed by value, so erasing from it leaves the caller's points alone. The
        // loop leaves the iterator behind here, as erasing makes it invalid.
        expected.erase(it);
    }
    return true;
}

// The line is in no database until a case adds it to one; the intersection cases use it as it is.
OdDbEntityPtr lineFrom(const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(start);
    line->setEndPoint(end);
    return line;
}

// The normal defaults to Z, which puts the circle in a plane parallel to XY. A case passes another
// normal to tilt it, such as {0, 1, 0} for the XZ plane.
OdDbEntityPtr circleAt(const OdGePoint3d& center, double radius, const OdGeVector3d& normal = {0.0, 0.0, 1.0})
{
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter(center);
    circle->setRadius(radius);
    circle->setNormal(normal);
    return circle;
}

// Angles are in radians and run counterclockwise. No centre is set, and the cases count on the new
// arc being centred on the origin: radius 5 from 0 to a quarter turn runs from (5, 0) to (0, 5).
OdDbEntityPtr arcOf(double radius, double start, double end)
{
    OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
    arc->setRadius(radius);
    arc->setStartAngle(start);
    arc->setEndAngle(end);
    return arc;
}

// The square has one corner at the origin and runs counterclockwise. The zero bulge makes each
// side straight.
OdDbEntityPtr squareOf(double side)
{
    OdSmartPtr<OdDbPolyline> square = OdRxObjectImpl<OdDbPolyline>::createObject();
    const OdGePoint2d corners[] = {{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}};
    for (unsigned i = 0; i < 4; ++i)
        square->addVertexAt(i, corners[i], 0.0, -1.0, -1.0);
    // The flag supplies the fourth side, from (0, side) back to (0, 0). Without it a side of 10
    // crossed at y = 5 would give (10, 5) and miss (0, 5).
    square->setClosed(true);
    return square;
}

// Half of pi, in radians, as the arc's angles need it.
constexpr double kQuarterTurn = 1.5707963267948966;
} // namespace

// doctest runs the case again from the top for each subcase, so each one starts with new settings,
// and what one subcase writes can't reach the next. The later checks for 210 wide and 300 dpi rely
// on these untouched defaults.
TEST_CASE("validator calls reach the extended validator's four operations, others answer Not implemented yet")
{
    CKrDbExtensionImpl hook;
    OdSmartPtr<OdDbPlotSettings> settings = OdRxObjectImpl<OdDbPlotSettings>::createObject();
    OdSmartPtr<OdDbPlotSettingsValidator2> extended = OdRxObjectImpl<OdDbPlotSettingsValidator2>::createObject();
    OdSmartPtr<OdDbPlotSettingsValidator> plain = OdRxObjectImpl<OdDbPlotSettingsValidator>::createObject();

    SUBCASE("each call reaches its own operation")
    {
        CHECK(hook.PlotValidatorCall1(extended.get(), settings.get(), 0x0005) == eOk);
        CHECK(settings->layoutFlags() == 0x0005u);
        CHECK(hook.PlotValidatorCall2(extended.get(), settings.get(), 420.0, 297.0) == eOk);
        CHECK(settings->paperWidth() == 420.0);
        CHECK(settings->paperHeight() == 297.0);
        // Four different margins, in the order left, bottom, right, top, so that a swapped pair
        // would show when they are read back.
        CHECK(hook.PlotValidatorCall3(extended.get(), settings.get(), 5.0, 10.0, 15.0, 20.0) == eOk);
        double m[4];
        settings->getMargins(m[0], m[1], m[2], m[3]);
        CHECK((m[0] == 5.0 && m[1] == 10.0 && m[2] == 15.0 && m[3] == 20.0));
        CHECK(hook.PlotValidatorCall4(extended.get(), settings.get(), 600) == eOk);
        CHECK(settings->shadePlotCustomDpi() == 600);
    }
    SUBCASE("a refusal comes back and changes nothing")
    {
        // Each refused call has one bad value beside good ones: the flag 0x8000, a width of zero,
        // margins that use up the paper, a resolution of 99.
        CHECK(hook.PlotValidatorCall1(extended.get(), settings.get(), 0x8000) == eInvalidInput);
        CHECK(hook.PlotValidatorCall2(extended.get(), settings.get(), 0.0, 297.0) == eInvalidInput);
        // Left and right margins of 105 each add up to 210, the full default paper width, so no
        // printable width would be left.
        CHECK(hook.PlotValidatorCall3(extended.get(), settings.get(), 105.0, 0.0, 105.0, 0.0) == eInvalidInput);
        CHECK(hook.PlotValidatorCall4(extended.get(), settings.get(), 99) == eInvalidInput);
        // With a validator that has the operation, missing settings give their own error. It
        // differs from the eNotImplemented that a validator without the operation gives.
        CHECK(hook.PlotValidatorCall4(extended.get(), nullptr, 600) == eNullPtr);
        // The values are still the defaults of new settings, so none of the refused calls wrote
        // anything before it failed.
        CHECK(settings->layoutFlags() == 0u);
        CHECK(settings->paperWidth() == 210.0);
        CHECK(settings->shadePlotCustomDpi() == 300);
    }
    SUBCASE("a plain or null validator answers 3 and changes nothing")
    {
        // The cast gives both list entries the same type; a bare nullptr beside a pointer would
        // keep the compiler from deducing the list's type.
        for (OdDbPlotSettingsValidator* validator : {plain.get(), static_cast<OdDbPlotSettingsValidator*>(nullptr)}) {
            CHECK(hook.PlotValidatorCall1(validator, settings.get(), 1) == eNotImplemented);
            CHECK(hook.PlotValidatorCall2(validator, settings.get(), 420.0, 297.0) == eNotImplemented);
            CHECK(hook.PlotValidatorCall3(validator, settings.get(), 1.0, 1.0, 1.0, 1.0) == eNotImplemented);
            CHECK(hook.PlotValidatorCall4(validator, settings.get(), 600) == eNotImplemented);
        }
        CHECK(settings->layoutFlags() == 0u);
        CHECK(settings->paperWidth() == 210.0);
        CHECK(settings->shadePlotCustomDpi() == 300);
    }
    SUBCASE("a validator whose class carries the extension answers through it")
    {
        // The extension is attached to the class, not to the one object, so while it is there a
        // plain validator also reaches the four operations through it.
        odrxAddX(OdDbPlotSettingsValidator::desc(), OdDbPlotSettingsValidator2::desc(), extended.get());
        const OdResult result = hook.PlotValidatorCall4(plain.get(), settings.get(), 1200);
        // Taken off before the checks, with the result kept aside. Left in place, it would make
        // the subcase that expects eNotImplemented from a plain validator fail if it ran later.
        odrxDelX(OdDbPlotSettingsValidator::desc(), OdDbPlotSettingsValidator2::desc());
        CHECK(result == eOk);
        CHECK(settings->shadePlotCustomDpi() == 1200);
    }
}

TEST_CASE("the paper and its printable area turn with the plot rotation")
{
    CKrDbExtensionImpl hook;
    OdSmartPtr<OdDbPlotSettings> settings = OdRxObjectImpl<OdDbPlotSettings>::createObject();
    OdSmartPtr<OdDbPlotSettingsValidator2> validator = OdRxObjectImpl<OdDbPlotSettingsValidator2>::createObject();
    // The rest of the case builds on these margins, so it stops here if they are refused.
    REQUIRE(validator->setPaperMargins(settings.get(), 5.0, 10.0, 15.0, 20.0) == eOk);
    OdArray<OdGePoint3d> paper, printable;

    hook.GetPlotPaperProperties(settings.get(), paper, printable);
    // The default sheet is 210 by 297, given as four corners counterclockwise from the origin.
    CHECK(pointsAre(paper, {{0, 0, 0}, {210, 0, 0}, {210, 297, 0}, {0, 297, 0}}));
    // The lower left corner is the left and bottom margin, (5, 10). The upper right is the sheet
    // less the other two: 210 - 15 = 195 and 297 - 20 = 277.
    CHECK(pointsAre(printable, {{5, 10, 0}, {195, 10, 0}, {195, 277, 0}, {5, 277, 0}}));

    // A quarter turn: the top margin becomes the left one, the left one the
    // bottom one.
    REQUIRE(validator->setPlotRotation(settings.get(), OdDbPlotSettings::k90degrees) == eOk);
    // The arrays still hold four points each from the first call. The call must replace them, as
    // appending would leave eight and fail the size check.
    hook.GetPlotPaperProperties(settings.get(), paper, printable);
    CHECK(pointsAre(paper, {{0, 0, 0}, {297, 0, 0}, {297, 210, 0}, {0, 210, 0}}));
    // On the turned sheet of 297 by 210 the lower left is (20, 5), from the top and left margins.
    // The bottom margin is now on the right, 297 - 10 = 287, and the right one on top, 210 - 15 =
    // 195.
    CHECK(pointsAre(printable, {{20, 5, 0}, {287, 5, 0}, {287, 195, 0}, {20, 195, 0}}));

    // Without settings the arrays are emptied, so a caller can't take the points of an earlier
    // call for an answer.
    hook.GetPlotPaperProperties(nullptr, paper, printable);
    CHECK(paper.isEmpty());
    CHECK(printable.isEmpty());
}

TEST_CASE("a curve meets a line segment where the kernel finds the points")
{
    CKrDbExtensionImpl hook;
    // Put into the array before each call, to show that the hook appends its points and leaves
    // what the caller already had.
    const OdGePoint3d sentinel(-99.0, -99.0, -99.0);
    // The flag is what the hook must return, and the points are those it must add after the
    // sentinel, in any order. In this table the hook returns true just where points are added.
    struct Case
    {
        const char* name;
        OdDbEntityPtr entity;
        OdGeLineSeg3d segment;
        bool expected;
        std::vector<OdGePoint3d> added;
    };
    // An entity that is no curve. It must give false and add nothing, the same answer as a curve
    // that is missed.
    OdSmartPtr<OdDbPoint> point = OdRxObjectImpl<OdDbPoint>::createObject();
    // Some rows turn on one number. The passing lines are 1 apart in Z. The quarter arc runs from
    // (5, 0) to (0, 5), so y = 0 meets it at x = 5 and not at -5, while y = -3 would cut its full
    // circle at x = -4 and 4, both off the arc. Each corner of the square belongs to two sides, so
    // the diagonal touches four sides but must give two points.
    const Case cases[] = {
        {"crossing lines", lineFrom({0, 0, 0}, {10, 0, 0}), {{5, -5, 0}, {5, 5, 0}}, true, {{5, 0, 0}}},
        {"a segment that stops short", lineFrom({0, 0, 0}, {10, 0, 0}), {{5, 1, 0}, {5, 5, 0}}, false, {}},
        {"parallel lines", lineFrom({0, 0, 0}, {10, 0, 0}), {{0, 1, 0}, {10, 1, 0}}, false, {}},
        {"lines that pass each other in space", lineFrom({0, 0, 0}, {10, 0, 0}), {{5, -5, 1}, {5, 5, 1}}, false, {}},
        {"a circle cut through", circleAt({0, 0, 0}, 5.0), {{-10, 0, 0}, {10, 0, 0}}, true,
         {{-5, 0, 0}, {5, 0, 0}}},
        {"a circle touched", circleAt({0, 0, 0}, 5.0), {{-10, 5, 0}, {10, 5, 0}}, true, {{0, 5, 0}}},
        {"a circle pierced across its plane", circleAt({0, 0, 0}, 5.0), {{5, 0, -1}, {5, 0, 1}}, true,
         {{5, 0, 0}}},
        {"a segment inside a circle", circleAt({0, 0, 0}, 5.0), {{-1, 0, 0}, {1, 0, 0}}, false, {}},
        {"a quarter arc meets the line at one end only", arcOf(5.0, 0.0, kQuarterTurn), {{-10, 0, 0}, {10, 0, 0}},
         true, {{5, 0, 0}}},
        {"a quarter arc passed on its open side", arcOf(5.0, 0.0, kQuarterTurn), {{-10, -3, 0}, {10, -3, 0}}, false,
         {}},
        {"a square crossed", squareOf(10.0), {{-5, 5, 0}, {15, 5, 0}}, true, {{0, 5, 0}, {10, 5, 0}}},
        {"a square crossed through its corners, each corner once", squareOf(10.0), {{-5, -5, 0}, {15, 15, 0}},
         true, {{0, 0, 0}, {10, 10, 0}}},
        {"not a curve", point, {{-5, 0, 0}, {5, 0, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        OdArray<OdGePoint3d> points;
        points.append(sentinel);
        CHECK(hook.IntersectWithGeCurve(c.entity.get(), &c.segment, 0, &points) == c.expected);
        // A wrong size ends the case here, before the sentinel and the added points are read by
        // index.
        REQUIRE(points.size() == 1 + c.added.size());
        CHECK(points[0] == sentinel);
        OdArray<OdGePoint3d> added;
        // Starts at 1 to leave out the sentinel, which was checked by itself.
        for (unsigned i = 1; i < points.size(); ++i)
            added.append(points[i]);
        CHECK(pointsAreInAnyOrder(added, c.added));
    }
}

TEST_CASE("only a line segment is taken as the geometric curve")
{
    CKrDbExtensionImpl hook;
    const OdDbEntityPtr line = lineFrom({-10, 0, 0}, {10, 0, 0});
    // A circle that the line crosses: were it taken, points would be added.
    const OdGeCircArc3d circle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 5.0, 0.0, 6.283185307179586);
    OdArray<OdGePoint3d> points;
    points.append(OdGePoint3d(1, 2, 3));
    // All three calls must give false and leave the point that was there before. This first one
    // has a real line and a real circle that cross at x = -5 and 5, so just the kind of geometry
    // can stop it.
    CHECK_FALSE(hook.IntersectWithGeCurve(line.get(), &circle, 0, &points));
    CHECK_FALSE(hook.IntersectWithGeCurve(line.get(), nullptr, 0, &points));
    CHECK_FALSE(hook.IntersectWithGeCurve(nullptr, &circle, 0, &points));
    CHECK(pointsAre(points, {{1, 2, 3}}));

    // A spline is a curve that the kernel does not intersect: false.
    OdDbEntityPtr spline = OdRxObjectImpl<OdDbSpline>::createObject();
    const OdGeLineSeg3d segment({-10, 0, 0}, {10, 0, 0});
    // Shows that the false below is not the answer for an entity that is no curve: the spline
    // passes this test and is still not intersected.
    CHECK(KrIntersect::IsCurve(spline.get()));
    CHECK_FALSE(hook.IntersectWithGeCurve(spline.get(), &segment, 0, &points));
    CHECK(points.size() == 1);

    // The line made from the segment carries its points.
    OdSmartPtr<OdDbLine> made = OdRxObjectImpl<OdDbLine>::createObject();
    CHECK(KrCurvesHelper::ConvertToDbObject(segment, made.get()) == eOk);
    CHECK(made->startPoint() == OdGePoint3d(-10, 0, 0));
    CHECK(made->endPoint() == OdGePoint3d(10, 0, 0));
    // The target is a line, and a circular arc can't be written into it, so the conversion reports
    // an error instead of a partial result.
    CHECK(KrCurvesHelper::ConvertToDbObject(circle, made.get()) == eNotApplicable);
}

TEST_CASE("the kernel intersects circles, ellipses and extended curves, within extents")
{
    const OdGeTol tol(1e-9);
    OdArray<OdGePoint3d> points;
    // Starts at a value that the calls below never return: they give -1 for a refused pair and
    // otherwise zero or more points. A count that was not written would therefore show.
    int count = -2;
    // Unless a case says otherwise, a run has no extents, keeps tangent points and replaces the
    // points of the run before. The checks can therefore compare the whole array after each call.
    const auto run = [&](const OdDbEntityPtr& a, const OdDbEntityPtr& b, KrIntersect::ExtendPoint extendA,
                         KrIntersect::ExtendPoint extendB, const OdGeExtents3d* extents = nullptr,
                         bool tangents = true, bool append = false) {
        return KrIntersect::intersectCurveCurve(a.get(), b.get(), extendA, extendB, &count, &points, extents, tol,
                                                true, tangents, append);
    };
    const auto none = KrIntersect::kExtendNone;

    SUBCASE("two coplanar circles")
    {
        // The centres are 8 apart, so the circles meet halfway at x = 4, where y is the root of 25
        // - 16, that is 3 and -3.
        CHECK(run(circleAt({0, 0, 0}, 5.0), circleAt({8, 0, 0}, 5.0), none, none) == 2);
        CHECK(pointsAreInAnyOrder(points, {{4, 3, 0}, {4, -3, 0}}));
        CHECK(count == 2);
        // Circles that coincide share every point, yet the answer is 0: there are no single points
        // to list, and it is not an error.
        CHECK(run(circleAt({0, 0, 0}, 5.0), circleAt({0, 0, 0}, 5.0), none, none) == 0);
    }
    SUBCASE("circles of crossing planes meet on the planes' common line")
    {
        // The second circle has its normal along Y and so lies in the XZ plane. The two planes
        // share the X axis, which both circles cross at -5 and 5.
        CHECK(run(circleAt({0, 0, 0}, 5.0), circleAt({0, 0, 0}, 5.0, {0, 1, 0}), none, none) == 2);
        CHECK(pointsAreInAnyOrder(points, {{-5, 0, 0}, {5, 0, 0}}));
    }
    SUBCASE("an ellipse with a line")
    {
        OdSmartPtr<OdDbEllipse> ellipse = OdRxObjectImpl<OdDbEllipse>::createObject();
        // The major axis vector has length 4 and the ratio 0.5 makes the minor one 2. The line y =
        // 2 therefore touches the ellipse at its top, (0, 2), and gives one point.
        ellipse->set(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(4, 0, 0), 0.5);
        CHECK(run(ellipse, lineFrom({-10, 0, 0}, {10, 0, 0}), none, none) == 2);
        CHECK(pointsAreInAnyOrder(points, {{-4, 0, 0}, {4, 0, 0}}));
        CHECK(run(ellipse, lineFrom({-10, 2, 0}, {10, 2, 0}), none, none) == 1);
        CHECK(pointsAre(points, {{0, 2, 0}}));
        // Both are curves, but this pair is not worked out. The answer -1 keeps that apart from 0,
        // which means the curves were compared and don't meet.
        CHECK(run(ellipse, circleAt({0, 0, 0}, 3.0), none, none) == -1);
    }
    SUBCASE("extension reaches beyond a line's end and around an arc")
    {
        // The line ends at x = 1 and the post stands at x = 5. Extending the start goes towards
        // negative x and misses it; extending the end reaches it.
        const OdDbEntityPtr shortLine = lineFrom({0, 0, 0}, {1, 0, 0});
        const OdDbEntityPtr post = lineFrom({5, -1, 0}, {5, 1, 0});
        CHECK(run(shortLine, post, none, none) == 0);
        CHECK(run(shortLine, post, KrIntersect::kExtendStart, none) == 0);
        CHECK(run(shortLine, post, KrIntersect::kExtendEnd, none) == 1);
        CHECK(pointsAre(points, {{5, 0, 0}}));
        const OdDbEntityPtr quarter = arcOf(5.0, 0.0, kQuarterTurn);
        // Extended at both ends the quarter arc covers its full circle, which y = -3 cuts at x =
        // -4 and 4. Without extension it would not be met at all.
        CHECK(run(quarter, lineFrom({-10, -3, 0}, {10, -3, 0}), KrIntersect::kExtendBoth, none) == 2);
        CHECK(pointsAreInAnyOrder(points, {{-4, -3, 0}, {4, -3, 0}}));

        // A closed polyline is not extended, also when it begins with a
        // clockwise arc (whose piece runs backwards) or is closed by its
        // last vertex alone: the arc's circle and the last side's line
        // below the square would meet the line at y = -0.5.
        for (const bool byFlag : {true, false}) {
            CAPTURE(byFlag);
            OdSmartPtr<OdDbPolyline> closed = OdRxObjectImpl<OdDbPolyline>::createObject();
            // A bulge of -1 is a clockwise half circle, here from (0, 0) over (1, 1) to (2, 0). It
            // stays above y = 0, but its full circle reaches down to y = -1.
            closed->addVertexAt(0, OdGePoint2d(0, 0), -1.0);
            closed->addVertexAt(1, OdGePoint2d(2, 0));
            closed->addVertexAt(2, OdGePoint2d(2, 2));
            closed->addVertexAt(3, OdGePoint2d(0, 2));
            // Either the flag closes the outline, or a fifth vertex repeats the first with the
            // flag left off. Both must count as closed.
            if (byFlag)
                closed->setClosed(true);
            else
                closed->addVertexAt(4, OdGePoint2d(0, 0));
            const OdDbEntityPtr below = lineFrom({-5, -0.5, 0}, {5, -0.5, 0});
            // Nothing is met without extension, so a point in the next run could come just from
            // extending a piece.
            CHECK(run(closed, below, none, none) == 0);
            CHECK(run(closed, below, KrIntersect::kExtendBoth, none) == 0);
        }
    }
    SUBCASE("tangent points, extents and appending")
    {
        const OdDbEntityPtr circle = circleAt({0, 0, 0}, 5.0);
        // The line touches the circle at (0, 5). With tangent points turned off that contact is
        // dropped and the count is 0.
        CHECK(run(circle, lineFrom({-10, 5, 0}, {10, 5, 0}), none, none, nullptr, false) == 0);
        // The box covers x from 0 to 10, so of the two crossings at -5 and 5 the second one is
        // kept.
        const OdGeExtents3d right({0, -10, -1}, {10, 10, 1});
        CHECK(run(circle, lineFrom({-10, 0, 0}, {10, 0, 0}), none, none, &right) == 1);
        CHECK(pointsAre(points, {{5, 0, 0}}));
        // When appending, the return value counts the points of this run, not the size of the
        // array: it is 1 although two points are now there. The equal point of the earlier run is
        // kept too.
        CHECK(run(circle, lineFrom({-10, 0, 0}, {10, 0, 0}), none, none, &right, true, true) == 1);
        CHECK(pointsAre(points, {{5, 0, 0}, {5, 0, 0}}));
    }
    SUBCASE("what is not a curve is refused and the points stay")
    {
        // These runs don't append, so a normal run would replace this point. That it stays shows
        // that a refusal leaves the array alone.
        points.append(OdGePoint3d(7, 7, 7));
        OdSmartPtr<OdDbPoint> point = OdRxObjectImpl<OdDbPoint>::createObject();
        CHECK(run(point, circleAt({0, 0, 0}, 5.0), none, none) == -1);
        CHECK(run(nullptr, circleAt({0, 0, 0}, 5.0), none, none) == -1);
        CHECK(pointsAre(points, {{7, 7, 7}}));
    }
}

namespace {
// Notes each call with its arguments and answers a fixed value, so a case can tell from the answer
// and from the list which function was reached.
class CKrRecordingConstraintEvaluator : public CKrConstraintEvaluator
{
public:
    OdUInt64 Call1(OdUInt64 a, OdUInt64 b, OdUInt64 c) override { return record("e1", {a, b, c}, 101); }
    bool Call2(OdUInt64 a, OdUInt64 b, OdUInt64 c) override { return record("e2", {a, b, c}, 1) != 0; }
    bool Call3(OdUInt64 a, OdUInt64 b) override { return record("e3", {a, b}, 1) != 0; }

    // Public because the recording utilities below write into the same list, which keeps the order
    // of calls across both classes.
    OdUInt64 record(const char* name, QList<OdUInt64> args, OdUInt64 result)
    {
        calls << qMakePair(QString::fromLatin1(name), args);
        return result;
    }
    QList<QPair<QString, QList<OdUInt64>>> calls;
};

// Each function answers its own number, 11 to 15, so a hook call that went to the wrong one would
// show in the result. The evaluator belongs to this object and lives as long as it does.
class CKrRecordingConstraintUtils : public CKrConstraintUtils
{
public:
    OdUInt64 Call1(OdUInt64 a, OdUInt64 b, OdUInt64 c, bool flag) override
    {
        // The flag is stored as a fourth number, 1 for true, so that it can be compared along with
        // the others.
        return evaluator.record("u1", {a, b, c, OdUInt64(flag)}, 11);
    }
    OdUInt64 Call2(OdUInt64 a) override { return evaluator.record("u2", {a}, 12); }
    OdUInt64 Call3(OdUInt64 a, OdUInt64 b) override { return evaluator.record("u3", {a, b}, 13); }
    OdUInt64 Call4(OdUInt64 a, OdUInt64 b) override { return evaluator.record("u4", {a, b}, 14); }
    OdUInt64 Call5(OdUInt64 a) override { return evaluator.record("u5", {a}, 15); }
    CKrConstraintEvaluator* GetEvaluator() override { return hasEvaluator ? &evaluator : nullptr; }

    CKrRecordingConstraintEvaluator evaluator;
    bool hasEvaluator = true;
};

// Registers the utilities for its lifetime, then the ones before.
struct ConstraintUtilsScope
{
    // The member initializer below runs before this body, so the earlier utilities are saved
    // before the new ones replace them.
    explicit ConstraintUtilsScope(CKrConstraintUtils* utils) { SetConstraintUtils(utils); }
    ~ConstraintUtilsScope() { SetConstraintUtils(previous); }
    CKrConstraintUtils* previous = GetConstraintUtils();
};
} // namespace

TEST_CASE("constraint calls reach the module's utilities in order, and answer nothing without them")
{
    CKrDbExtensionImpl hook;
    // Held in an optional so that this scope can end in the middle of the case. Registering null
    // makes the first half run without utilities, whatever was registered before.
    std::optional<ConstraintUtilsScope> none(std::in_place, nullptr);
    CHECK_FALSE(hook.HasConstraintUtils());
    CHECK(hook.ConstraintCall1(1, 2, 3, true) == 0);
    CHECK(hook.ConstraintCall2(1) == 0);
    CHECK(hook.ConstraintCall3(1, 2) == 0);
    CHECK(hook.ConstraintCall4(1, 2) == 0);
    CHECK(hook.ConstraintCall5(1) == 0);
    CHECK(hook.ConstraintEvaluatorCall1(1, 2, 3) == 0);
    CHECK_FALSE(hook.ConstraintEvaluatorCall2(1, 2, 3));
    CHECK_FALSE(hook.ConstraintEvaluatorCall3(1, 2));

    // Puts back the utilities from before the case, so the next scope saves those and not the
    // null.
    none.reset();
    CKrRecordingConstraintUtils utils;
    // Declared after the utilities and so destroyed before them, which means they are never
    // registered once they are gone.
    const ConstraintUtilsScope scope(&utils);
    CHECK(hook.HasConstraintUtils());
    CHECK(hook.ConstraintCall1(1, 2, 3, true) == 11);
    CHECK(hook.ConstraintCall2(4) == 12);
    CHECK(hook.ConstraintCall3(5, 6) == 13);
    CHECK(hook.ConstraintCall4(7, 8) == 14);
    // All 64 bits are set, so an argument cut to 32 bits on the way would show in the recorded
    // list.
    CHECK(hook.ConstraintCall5(0xFFFFFFFFFFFFFFFFull) == 15);
    CHECK(hook.ConstraintEvaluatorCall1(9, 10, 11) == 101);
    CHECK(hook.ConstraintEvaluatorCall2(12, 13, 14));
    CHECK(hook.ConstraintEvaluatorCall3(15, 16));
    using Call = QPair<QString, QList<OdUInt64>>;
    // One entry for each call above, in the same order, with different numbers so that swapped
    // arguments would show. The true of the first call appears as 1.
    const QList<Call> expected = {
        {"u1", {1, 2, 3, 1}}, {"u2", {4}},          {"u3", {5, 6}},       {"u4", {7, 8}},
        {"u5", {0xFFFFFFFFFFFFFFFFull}}, {"e1", {9, 10, 11}}, {"e2", {12, 13, 14}}, {"e3", {15, 16}},
    };
    CHECK(utils.evaluator.calls == expected);

    // Utilities without an evaluator: the evaluator calls answer nothing.
    utils.hasEvaluator = false;
    // Drops the eight calls from above, so that the empty list at the end speaks for the three
    // calls that follow.
    utils.evaluator.calls.clear();
    CHECK(hook.ConstraintEvaluatorCall1(1, 2, 3) == 0);
    CHECK_FALSE(hook.ConstraintEvaluatorCall2(1, 2, 3));
    CHECK_FALSE(hook.ConstraintEvaluatorCall3(1, 2));
    CHECK(utils.evaluator.calls.isEmpty());
}

namespace {
class CKrCountingInputPointManager : public CKrInputPointManagerStub
{
public:
    bool IsTracking() const override { return true; }
    void DisableViewUpdates() override { ++disabled; }

    int disabled = 0;
};

// Answers what the case puts into its fields. The manager is a plain pointer that the document
// doesn't own, so the case must keep it alive; it is null until set.
class CKrDrawingDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrInputPointManager* GetInputPointManager() const override { return manager; }

    OdDbDatabasePtr database;
    CKrInputPointManager* manager = nullptr;
};

class CKrDocumentTestServices : public CKrTestServices
{
public:
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrDocumentManagerStub documents;
};
} // namespace

TEST_CASE("constraint helpers pair up last in, first out, for the active document")
{
    CKrDocumentTestServices services;
    const CKrTestServicesScope scope(&services);
    auto document = std::make_shared<CKrDrawingDocument>();
    document->database = OdRxObjectImpl<OdDbDatabase>::createObject();
    // The services now hold a second reference to the document, beside the local one.
    services.documents.document = document;
    // The objects go into the document's database to get ids, since a helper is pushed and looked
    // up by id.
    const OdDbObjectId first = document->database->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    const OdDbObjectId second = document->database->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    CKrDbExtensionImpl hook;
    // The count covers all live helpers, so the case compares with what it found at the start
    // instead of with zero.
    const int before = KrConstraints::Helper::LiveCount();

    hook.PopConstraintHelper(); // an empty stack: nothing happens
    CHECK(KrConstraints::Helper::LiveCount() == before);

    hook.PushConstraintHelper(&first);
    hook.PushConstraintHelper(&second);
    CHECK(KrConstraints::Helper::LiveCount() == before + 2);
    CHECK(KrConstraints::Helper::IsInOperation(first));
    CHECK(KrConstraints::Helper::IsInOperation(second));
    // The helpers keep the document alive while they live.
    CHECK(document.use_count() == 4);

    // Removes the helper of the second object, the last one pushed, while the first stays in
    // operation.
    hook.PopConstraintHelper();
    CHECK(KrConstraints::Helper::IsInOperation(first));
    CHECK_FALSE(KrConstraints::Helper::IsInOperation(second));
    hook.PopConstraintHelper();
    CHECK_FALSE(KrConstraints::Helper::IsInOperation(first));
    CHECK(KrConstraints::Helper::LiveCount() == before);
    // What is left is the local pointer and the one in the services. Each helper had added one
    // more, which made the 4 while two were live.
    CHECK(document.use_count() == 2);

    // Pushes and pops of many threads keep the stack whole.
    std::vector<std::thread> threads;
    // Four threads each do 500 pushes and pops. A pop may take the helper another thread pushed,
    // which makes no difference as all use the same id. Each thread pushes before it pops, so in
    // the end the pushes and pops cancel out.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&hook, &first] {
            for (int i = 0; i < 500; ++i) {
                hook.PushConstraintHelper(&first);
                hook.PopConstraintHelper();
            }
        });
    // All threads must finish before the count is read, and before the hook and the id that they
    // use by reference go away.
    for (std::thread& thread : threads)
        thread.join();
    CHECK(KrConstraints::Helper::LiveCount() == before);
}

// Inside the application start-up has registered the gate's class.
TEST_CASE("a view gate is flagged while its draw context regenerates, selects or drags" * kKrRunnerOnly)
{
    CKrDbExtensionImpl hook;
    CKrObjectRendererImpl context;
    OdSmartPtr<CKrGsViewGate> gate = OdRxObjectImpl<CKrGsViewGate>::createObject();
    gate->SetDrawContext(&context);
    // A state that would flag a registered gate, so the false below comes from the missing class
    // and not from an idle context.
    context.SetState(CKrObjectRendererImpl::kRegenerating);

    // Without the gate's class registered no object is a gate.
    REQUIRE(CKrGsViewGate::desc() == nullptr);
    CHECK_FALSE(hook.IsGateViewFlagged(gate.get()));

    OdRxClass* gateClass = newOdRxClass(OdString("CKrGsViewGate"), OdGsView::desc());
    // Takes the class off again however the case ends, also when a REQUIRE stops it. If it stayed,
    // the check above that the class is missing would fail on another run.
    struct Unregister
    {
        OdRxClass* cls;
        ~Unregister() { deleteOdRxClass(cls); }
    } unregister{gateClass};

    // Any of the bits 0x02, 0x04 and 0x08 flags the view, while 0x01 and 0x10 alone do not. In
    // 0x0F the bit 0x01 is set as well and doesn't undo the others.
    const std::pair<std::uint8_t, bool> states[] = {
        {0x00, false}, {0x01, false}, {0x02, true}, {0x04, true}, {0x08, true}, {0x10, false}, {0x0F, true},
    };
    for (const auto& [state, flagged] : states) {
        // Shown as a number; an 8-bit value would be printed as a character.
        CAPTURE(int(state));
        context.SetState(state);
        CHECK(hook.IsGateViewFlagged(gate.get()) == flagged);
    }

    // This state flags a gate, so the false answers below are due to the view not being one.
    context.SetState(CKrObjectRendererImpl::kDragging);
    OdSmartPtr<OdGsView> plainView = OdRxObjectImpl<OdGsView>::createObject();
    CHECK_FALSE(hook.IsGateViewFlagged(plainView.get()));
    CHECK_FALSE(hook.IsGateViewFlagged(nullptr));
    // An object that answers the gate's class through its class's extension.
    odrxAddX(OdGsView::desc(), gateClass, gate.get());
    const bool throughExtension = hook.IsGateViewFlagged(plainView.get());
    // Removed before the check, as the extension is attached to the class of all plain views and
    // not to this one alone.
    odrxDelX(OdGsView::desc(), gateClass);
    CHECK(throughExtension);

    // A gate without a draw context has no state to look at and counts as not flagged, even though
    // the context it had is still dragging.
    gate->SetDrawContext(nullptr);
    CHECK_FALSE(hook.IsGateViewFlagged(gate.get()));
}

TEST_CASE("view updates stop for objects of a document's drawing, not for layouts or with DEVOPTIONS 0x100000" *
          kKrRunnerOnly)
{
    // Declared before the services and their scope, so it is destroyed after them and the pointer
    // they hold stays good.
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    CKrDocumentTestServices services;
    services.host = &host;
    const CKrTestServicesScope scope(&services);
    CKrCountingInputPointManager manager;
    auto document = std::make_shared<CKrDrawingDocument>();
    document->database = OdRxObjectImpl<OdDbDatabase>::createObject();
    document->manager = &manager;
    services.documents.document = document;
    CKrDbExtensionImpl hook;

    const OdDbEntityPtr line = lineFrom({0, 0, 0}, {1, 0, 0});
    document->database->addOdDbObject(line.get());
    // Belongs to no database, so there is no drawing by which to find a document.
    const OdDbEntityPtr looseLine = lineFrom({0, 0, 0}, {1, 0, 0});
    // A second drawing that no document in this case holds, for an object that has a database but
    // no open document.
    OdDbDatabasePtr otherDrawing = OdRxObjectImpl<OdDbDatabase>::createObject();
    const OdDbEntityPtr otherLine = lineFrom({0, 0, 0}, {1, 0, 0});
    otherDrawing->addOdDbObject(otherLine.get());
    // The layout, the viewport and the viewport record are put into the document's own drawing, so
    // it is their type that makes the difference below and not a missing document.
    OdSmartPtr<OdDbLayout> layout = OdRxObjectImpl<OdDbLayout>::createObject();
    document->database->addOdDbObject(layout.get());
    OdSmartPtr<OdDbViewport> viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    document->database->addOdDbObject(viewport.get());
    OdSmartPtr<OdDbViewportTableRecord> record = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
    document->database->addOdDbObject(record.get());

    // With this bit set the hook answers false for the line and the layout alike, and the manager
    // is not told, although the line's document has one.
    host.setDEVOPTIONS(0x100000);
    CHECK_FALSE(hook.DisableViewUpdatesForObject(line.get()));
    CHECK_FALSE(hook.DisableViewUpdatesForObject(layout.get()));
    CHECK(manager.disabled == 0);

    host.setDEVOPTIONS(0);
    // All five answer true and yet leave the manager alone, so true doesn't mean that updates were
    // stopped; the count tells that. The casts give the list entries one common type.
    for (const OdDbObject* object : {static_cast<const OdDbObject*>(layout.get()),
                                     static_cast<const OdDbObject*>(viewport.get()),
                                     static_cast<const OdDbObject*>(record.get()),
                                     static_cast<const OdDbObject*>(looseLine.get()),
                                     static_cast<const OdDbObject*>(otherLine.get())})
        CHECK(hook.DisableViewUpdatesForObject(object));
    CHECK(manager.disabled == 0);

    // The one object here that is in the document's drawing and of an ordinary type, and so the
    // manager is told once.
    CHECK(hook.DisableViewUpdatesForObject(line.get()));
    CHECK(manager.disabled == 1);

    // A document without an input point manager: nothing to tell.
    document->manager = nullptr;
    // The answer is the same true as with a manager; the count stays at 1 from the call before.
    CHECK(hook.DisableViewUpdatesForObject(line.get()));
    CHECK(manager.disabled == 1);
}

TEST_CASE("the ARX engine counts as loaded while one is registered")
{
    CKrDbExtensionImpl hook;
    CKrARXEngine* const previous = GetKrARXEngine();
    // Reports itself as not active, so the true expected below can come just from its being
    // registered.
    struct Engine : CKrARXEngine
    {
        bool IsActive() const override { return false; }
    } engine;
    SetKrARXEngine(nullptr);
    const bool loadedWithout = hook.IsArxEngineLoaded();
    SetKrARXEngine(&engine);
    const bool loadedWith = hook.IsArxEngineLoaded();
    // The earlier engine is put back before the checks, so the local one is no longer registered
    // when it goes out of scope.
    SetKrARXEngine(previous);
    CHECK_FALSE(loadedWithout);
    CHECK(loadedWith);
}
