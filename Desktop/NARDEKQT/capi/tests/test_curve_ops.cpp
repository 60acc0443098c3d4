// Questions about curve entities through the C interface: parameters,
// points, lengths, derivatives, closest points, flags; what is no curve.
#include "KrCApiTestSupport.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include <doctest/doctest.h>
#include <cmath>
#include <QProcess>
#include <QStringList>
#include <vector>

using namespace KrCApiTest;

namespace krCurveOpsCases {

// Wrapping the pair of numbers in a struct lets a name be returned by value, which a bare array
// does not allow.
struct Name
{
    std::int64_t id[2] = {0, 0};
};

// The entity gets an id only by joining the model space, and that id is turned into the name the
// interface calls take. The space is open for writing until the function returns, so it is free
// again when the caller's questions begin. A failed conversion ends the test case.
Name append(OdDbDatabase* database, OdDbEntity* entity)
{
    OdDbObjectPtr space = database->getModelSpaceId().openObject(OdDb::kForWrite);
    Name name;
    REQUIRE(CKrAPI::GetADSName(name.id, OdDbBlockTableRecord::cast(space.get())->appendEntity(entity)) == 5100);
    return name;
}

// The tolerance is absolute and applies to each coordinate separately, which suits the small
// coordinates used here.
bool near(const double* a, double x, double y, double z)
{
    return std::fabs(a[0] - x) < 1e-9 && std::fabs(a[1] - y) < 1e-9 && std::fabs(a[2] - z) < 1e-9;
}

} // namespace krCurveOpsCases

TEST_CASE("a line is measured from its start: parameters, points, distances, closest points, flags")
{
    using namespace krCurveOpsCases;
    ApiDrawing drawing;
    CHvtWrapper& api = drawing.api;
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    // The start point is left at its default, the origin, so the line runs ten units along x and
    // its parameter equals the distance from the start.
    line->setEndPoint(OdGePoint3d(10, 0, 0));
    const Name name = append(drawing.database.get(), line.get());

    // The start value of -1 differs from the expected 0, so an output that was not written cannot
    // pass.
    double value = -1, point[3] = {0, 0, 0};
    CHECK(api.GetCurveStartParam(name.id, &value) == 5100);
    CHECK(value == 0.0);
    CHECK(api.GetCurveEndParam(name.id, &value) == 5100);
    CHECK(value == 10.0);
    CHECK(api.GetCurveStartPoint(name.id, point) == 5100);
    CHECK(near(point, 0, 0, 0));
    CHECK(api.GetCurveEndPoint(name.id, point) == 5100);
    CHECK(near(point, 10, 0, 0));
    const double at4[3] = {4, 0, 0};
    CHECK(api.GetCurveDistAtPoint(name.id, at4, &value) == 5100);
    CHECK(value == doctest::Approx(4.0));
    CHECK(api.GetCurvePointAtDist(name.id, 4.0, point) == 5100);
    CHECK(near(point, 4, 0, 0));
    CHECK(api.GetCurveParamAtPoint(name.id, at4, &value) == 5100);
    CHECK(value == doctest::Approx(4.0));
    CHECK(api.GetCurveFirstDeriv(name.id, 4.0, point) == 5100);
    // One unit of parameter is one unit of length, so the first derivative is the unit direction;
    // the second is zero because the line is straight.
    CHECK(near(point, 1, 0, 0));
    CHECK(api.GetCurveSecondDeriv(name.id, 4.0, point) == 5100);
    CHECK(near(point, 0, 0, 0));
    // Points beyond the line: not on it, or past its end.
    const double off[3] = {4, 3, 0};
    // The point is 3 units beside the line, and the distance 12 exceeds the length of 10. Both are
    // refused instead of being moved to the nearest valid place.
    CHECK(api.GetCurveParamAtPoint(name.id, off, &value) == -5001);
    CHECK(api.GetCurvePointAtDist(name.id, 12.0, point) == -5001);
    // Without extending, the answer stops at the end: x 12 gives 10. With it, the line goes on
    // both ways, giving 12 and -2. The 7 shows that any nonzero value switches extending on.
    const struct
    {
        double from[3];
        int extend;
        double x;
    } closest[] = {{{4, 3, 0}, 0, 4}, {{12, 1, 0}, 0, 10}, {{12, 1, 0}, 1, 12}, {{-2, 1, 0}, 7, -2}};
    for (const auto& c : closest) {
        CAPTURE(c.from[0]);
        CAPTURE(c.extend);
        CHECK(api.GetCurveClosestPoint(name.id, c.from, c.extend, point) == 5100);
        CHECK(near(point, c.x, 0, 0));
    }
    // Seen from above, (4, 3, 5) lies over the line at 4.
    const double above[3] = {4, 3, 5}, down[3] = {0, 0, -1};
    CHECK(api.GetCurveClosestPointProjected(name.id, above, down, 0, point) == 5100);
    CHECK(near(point, 4, 0, 0));
    // Neither 0 nor 1, so that both answers are recognizable as written.
    int flag = -1;
    CHECK(api.IsCurveClosed(name.id, &flag) == 5100);
    CHECK(flag == 0);
    CHECK(api.IsCurvePeriodic(name.id, &flag) == 5100);
    CHECK(flag == 0);
    CHECK(api.IsCurvePlanar(name.id, &flag) == 5100);
    CHECK(flag == 1);
    // An open line is no error here: the call succeeds with an area of 0.
    CHECK(api.GetCurveArea(name.id, &value) == 5100);
    CHECK(value == 0.0);
}

TEST_CASE("circles and arcs are measured by their angle")
{
    using namespace krCurveOpsCases;
    ApiDrawing drawing;
    CHvtWrapper& api = drawing.api;
    const double pi = 3.141592653589793;
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter(OdGePoint3d(1, 1, 0));
    circle->setRadius(2);
    const Name round = append(drawing.database.get(), circle.get());
    double value = 0, point[3];
    // The parameter is the angle, so its end does not depend on the radius, whereas distances do:
    // at angle pi the radius of 2 gives a length of 2 * pi.
    CHECK(api.GetCurveEndParam(round.id, &value) == 5100);
    CHECK(value == doctest::Approx(2 * pi));
    CHECK(api.GetCurvePointAtParam(round.id, pi / 2, point) == 5100);
    // A quarter turn from the x direction lies straight above the centre: (1, 1) plus the radius 2
    // in y.
    CHECK(near(point, 1, 3, 0));
    CHECK(api.GetCurveDistAtParam(round.id, pi, &value) == 5100);
    CHECK(value == doctest::Approx(2 * pi));
    CHECK(api.GetCurveArea(round.id, &value) == 5100);
    CHECK(value == doctest::Approx(4 * pi));
    int flag = 0;
    CHECK(api.IsCurvePeriodic(round.id, &flag) == 5100);
    CHECK(flag == 1);

    // The centre stays at the origin, so this quarter of the unit circle runs from (1, 0) to (0,
    // 1).
    OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
    arc->setRadius(1);
    arc->setStartAngle(0);
    arc->setEndAngle(pi / 2);
    const Name quarter = append(drawing.database.get(), arc.get());
    CHECK(api.GetCurveEndPoint(quarter.id, point) == 5100);
    CHECK(near(point, 0, 1, 0));
    // Beyond the arc the nearer end answers, the extended arc the circle's
    // point.
    const double below[3] = {-1, -0.1, 0};
    // The point is about 1.49 from (0, 1) and about 2.00 from (1, 0), so the arc's end answers and
    // not its start.
    CHECK(api.GetCurveClosestPoint(quarter.id, below, 0, point) == 5100);
    CHECK(near(point, 0, 1, 0));
    CHECK(api.GetCurveClosestPoint(quarter.id, below, 1, point) == 5100);
    // The extended answer lies on the unit circle in the direction of the point, below the x axis
    // and thus outside the arc itself.
    CHECK(std::hypot(point[0], point[1]) == doctest::Approx(1.0));
    CHECK(point[1] < 0);
    // Unlike the full circle above, the arc has two ends and does not repeat.
    CHECK(api.IsCurvePeriodic(quarter.id, &flag) == 5100);
    CHECK(flag == 0);
}

TEST_CASE("what is no curve, null outputs and bad names: -5001, the caller's output untouched")
{
    using namespace krCurveOpsCases;
    ApiDrawing drawing;
    CHvtWrapper& api = drawing.api;
    const Name text = append(drawing.database.get(), OdRxObjectImpl<OdDbText>::createObject().get());
    // The sevens are recognizable leftovers: a call that wrote anything before failing would
    // change them.
    double value = 7, point[3] = {7, 7, 7};
    int flag = 7;
    const double at[3] = {0, 0, 0}, along[3] = {0, 0, 1};
    CHECK(api.GetCurveArea(text.id, &value) == -5001);
    CHECK(api.GetCurveStartParam(text.id, &value) == -5001);
    CHECK(api.GetCurveStartPoint(text.id, point) == -5001);
    CHECK(api.GetCurveClosestPointProjected(text.id, at, along, 1, point) == -5001);
    CHECK(api.IsCurveClosed(text.id, &flag) == -5001);
    CHECK(value == 7);
    CHECK(near(point, 7, 7, 7));
    CHECK(flag == 7);
    // Null outputs, with a bad name as well; a bad name leaves ERRNO 0.
    const Name bad{{0, 0x7FFFFF}};
    // The null output and the bad name come together here, so the call must survive both faults at
    // once.
    CHECK(api.GetCurveArea(bad.id, nullptr) == -5001);
    CHECK(api.GetCurveStartPoint(text.id, nullptr) == -5001);
    CHECK(api.GetCurveFirstDeriv(text.id, 0.0, nullptr) == -5001);
    CHECK(api.IsCurvePlanar(bad.id, nullptr) == -5001);
    CHECK(api.GetCurveEndParam(bad.id, &value) == -5001);
    CHECK(drawing.Errno() == 0);
}

TEST_CASE("lightweight polylines go by vertex number, across lines and bulged arcs; ellipses by their angle")
{
    using namespace krCurveOpsCases;
    ApiDrawing drawing;
    CHvtWrapper& api = drawing.api;
    // (0,0) to (10,0), then a half circle (bulge 1) to (10,10), then back to (0,10).
    OdSmartPtr<OdDbPolyline> polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
    // A bulge belongs to the segment that starts at its vertex and is the tangent of a quarter of
    // the arc's angle. The 1 at vertex 1 therefore makes a half circle of radius 5 from there to
    // vertex 2.
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(10, 0), 1.0);
    polyline->addVertexAt(2, OdGePoint2d(10, 10));
    polyline->addVertexAt(3, OdGePoint2d(0, 10));
    const Name p = append(drawing.database.get(), polyline.get());
    const double pi = 3.141592653589793;
    double value = -1, point[3] = {0, 0, 0};
    CHECK(api.GetCurveStartParam(p.id, &value) == 5100);
    CHECK(value == 0.0);
    CHECK(api.GetCurveEndParam(p.id, &value) == 5100);
    // Four vertices of an open polyline make three segments, so the parameter ends at 3.
    CHECK(value == 3.0);
    // The half circle bulges to the right of the way (counter-clockwise
    // around the centre (10,5)): its middle is (15,5).
    CHECK(api.GetCurvePointAtParam(p.id, 1.5, point) == 5100);
    CHECK(near(point, 15, 5, 0));
    CHECK(api.GetCurveDistAtParam(p.id, 2.0, &value) == 5100);
    // The straight 10 plus half the circumference of a circle of radius 5; the last segment adds
    // another 10 in the check after it.
    CHECK(value == doctest::Approx(10 + 5 * pi));
    CHECK(api.GetCurveDistAtParam(p.id, 3.0, &value) == 5100);
    CHECK(value == doctest::Approx(20 + 5 * pi));
    // Four units past the arc's end at (10, 10), walking toward (0, 10), is x 6.
    CHECK(api.GetCurvePointAtDist(p.id, 10 + 5 * pi + 4, point) == 5100);
    CHECK(near(point, 6, 10, 0));
    const double onTop[3] = {6, 10, 0}, off[3] = {6, 11, 0};
    CHECK(api.GetCurveParamAtPoint(p.id, onTop, &value) == 5100);
    // Vertex 2 plus 4 of the segment's 10 units gives 2.4.
    CHECK(value == doctest::Approx(2.4));
    CHECK(api.GetCurveParamAtPoint(p.id, off, &value) == -5001);
    CHECK(api.GetCurveClosestPoint(p.id, off, 0, point) == 5100);
    CHECK(near(point, 6, 10, 0));
    CHECK(api.GetCurveFirstDeriv(p.id, 0.5, point) == 5100);
    CHECK(near(point, 10, 0, 0)); // the segment's length per unit of parameter
    // The whole length is about 35.7, so 100 lies past the end, just as -1 lies before the start.
    CHECK(api.GetCurvePointAtDist(p.id, 100.0, point) == -5001);
    CHECK(api.GetCurveParamAtDist(p.id, -1.0, &value) == -5001);

    // An ellipse: major axis 4 along x, minor 2, the upper half.
    OdSmartPtr<OdDbEllipse> ellipse = OdRxObjectImpl<OdDbEllipse>::createObject();
    // The ratio 0.5 makes the minor axis 2 long, and the angles 0 and pi keep the upper half.
    ellipse->set(OdGePoint3d(1, 1, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(4, 0, 0), 0.5, 0.0, pi);
    const Name e = append(drawing.database.get(), ellipse.get());
    CHECK(api.GetCurveEndParam(e.id, &value) == 5100);
    CHECK(value == doctest::Approx(pi));
    CHECK(api.GetCurvePointAtParam(e.id, pi / 2, point) == 5100);
    CHECK(near(point, 1, 3, 0));
    // Half the perimeter of the 4 by 2 ellipse (Ramanujan: 19.3768…).
    CHECK(api.GetCurveDistAtParam(e.id, pi, &value) == 5100);
    // The arc length of an ellipse has no closed form, so the comparison allows a small relative
    // error.
    CHECK(value == doctest::Approx(9.6884482205).epsilon(1e-7));
    const double top[3] = {1, 3, 0};
    CHECK(api.GetCurveDistAtPoint(e.id, top, &value) == 5100);
    // The top point splits the upper half evenly, so the length up to it is half of the length
    // above.
    CHECK(value == doctest::Approx(9.6884482205 / 2).epsilon(1e-7));
    CHECK(api.GetCurvePointAtDist(e.id, 9.6884482205 / 2, point) == 5100);
    // Finding a point from a length inverts the length calculation, so a wider tolerance applies
    // than for the length itself.
    CHECK(point[0] == doctest::Approx(1.0).epsilon(1e-6));
    CHECK(point[1] == doctest::Approx(3.0).epsilon(1e-6));
    int flag = -1;
    CHECK(api.IsCurvePeriodic(e.id, &flag) == 5100);
    CHECK(flag == 0);
}

TEST_CASE("a spline goes by its knot parameter: points, derivatives and lengths as another program evaluates them")
{
    using namespace krCurveOpsCases;
    const QString python = QStringLiteral(KR_CAPI_EZDXF_PYTHON);
    // With an empty path the case ends here without a single check of the spline.
    if (python.isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    ApiDrawing drawing;
    CHvtWrapper& api = drawing.api;
    // The z values vary on purpose, so the curve lies in no plane; the planar check near the end
    // depends on it.
    OdArray<OdGePoint3d> control;
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 4, 0), OdGePoint3d(5, -1, 1),
                                 OdGePoint3d(8, 3, 0), OdGePoint3d(10, 0, 2), OdGePoint3d(13, 2, 1)})
        control.append(p);
    auto spline = OdDbSplineImpl::createByControlPoints(control, 3, false);
    const Name name = append(drawing.database.get(), spline.get());
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdArray<OdGePoint3d> points;
    OdArray<double> knots, weights;
    // The knots are read back from the spline and given to the other program, so both evaluate the
    // same curve whatever spacing was chosen on creation.
    spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights);
    REQUIRE(degree == 3);
    // A B-spline has as many knots as control points plus degree plus one: 6 + 3 + 1 = 10.
    REQUIRE(knots.size() == control.size() + 4);

    double start = -1, end = -1;
    REQUIRE(api.GetCurveStartParam(name.id, &start) == 5100);
    REQUIRE(api.GetCurveEndParam(name.id, &end) == 5100);
    // The curve is defined between the knots at index 3, the degree, and index 6, the number of
    // control points.
    CHECK(start == knots[3]);
    CHECK(end == knots[control.size()]);

    // The other program's point, derivatives and length (a polyline of
    // twenty thousand chords) at four parameters.
    const std::vector<double> params = {start, start + 0.3 * (end - start), start + 0.77 * (end - start), end};
    // The script takes three comma-separated lists: coordinates, knots and parameters. For each
    // parameter it prints a line of ten numbers: the point at 0 to 2, the first derivative at 3 to
    // 5, the second at 6 to 8 and the length at 9. Its order of 4 is the degree plus one.
    QStringList args{QStringLiteral("-c"), QStringLiteral(R"(
import sys
from ezdxf.math import BSpline
def floats(text):
    return [float(v) for v in text.split(",")]
c = floats(sys.argv[1]); knots = floats(sys.argv[2])
s = BSpline([tuple(c[i:i + 3]) for i in range(0, len(c), 3)], order=4, knots=knots)
start = knots[3]
for t in floats(sys.argv[3]):
    p, d1, d2 = s.derivative(t, n=2)
    n = 20000
    ts = [start + (t - start) * i / n for i in range(n + 1)]
    pts = list(s.points(ts))
    length = sum((pts[i + 1] - pts[i]).magnitude for i in range(n))
    print(" ".join("%.15g" % v for v in (*p, *d1, *d2, length)))
)")};
    // Seventeen significant digits carry a double through text without loss, so the other program
    // works on exactly the same numbers.
    QStringList c, k, t;
    for (const OdGePoint3d& p : control)
        c << QString::number(p.x, 'g', 17) << QString::number(p.y, 'g', 17) << QString::number(p.z, 'g', 17);
    for (double v : knots)
        k << QString::number(v, 'g', 17);
    for (double v : params)
        t << QString::number(v, 'g', 17);
    args << c.join(',') << k.join(',') << t.join(',');
    QProcess process;
    // The arguments are passed as a list and not through a shell, so the script's quotes and line
    // breaks need no escaping.
    process.start(python, args);
    REQUIRE(process.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Placed before the line count so that a failed script shows its own error text along with the
    // failure.
    INFO(QString::fromUtf8(process.readAllStandardError()).toStdString());
    REQUIRE(lines.size() == int(params.size()));

    // The tolerance is absolute for expected values up to 1 and relative above: with 1e-9 an
    // expected 200 may differ by 2e-7. The offset selects the triple within the ten numbers.
    const auto close = [](const double* a, const std::vector<double>& b, size_t from, double tolerance) {
        for (int i = 0; i < 3; ++i)
            if (std::fabs(a[i] - b[from + size_t(i)]) > tolerance * std::max(1.0, std::fabs(b[from + size_t(i)])))
                return false;
        return true;
    };
    for (size_t i = 0; i < params.size(); ++i) {
        CAPTURE(i);
        std::vector<double> expected;
        for (const QString& v : lines[int(i)].split(' '))
            expected.push_back(v.toDouble());
        REQUIRE(expected.size() == 10);
        double point[3], first[3], second[3], value = -1;
        REQUIRE(api.GetCurvePointAtParam(name.id, params[i], point) == 5100);
        CHECK(close(point, expected, 0, 1e-9));
        REQUIRE(api.GetCurveFirstDeriv(name.id, params[i], first) == 5100);
        CHECK(close(first, expected, 3, 1e-9));
        REQUIRE(api.GetCurveSecondDeriv(name.id, params[i], second) == 5100);
        CHECK(close(second, expected, 6, 1e-9));
        const double length = expected[9];
        REQUIRE(api.GetCurveDistAtParam(name.id, params[i], &value) == 5100);
        // The expected length is a sum of chords and so slightly short of the true curve; exact
        // equality cannot be asked for.
        CHECK(value == doctest::Approx(length).epsilon(1e-7));
        // Back from the length and from the point.
        REQUIRE(api.GetCurveParamAtDist(name.id, length, &value) == 5100);
        // The length given back carries the error of the chords, and the search for a parameter
        // adds its own, so the tolerances here are wider than for direct evaluation.
        CHECK(value == doctest::Approx(params[i]).epsilon(1e-6));
        REQUIRE(api.GetCurvePointAtDist(name.id, length, point) == 5100);
        CHECK(close(point, expected, 0, 1e-6));
        // The other program's point is used, rounded to fifteen digits, so the call must accept a
        // point that misses the curve by a tiny amount.
        const double on[3] = {expected[0], expected[1], expected[2]};
        REQUIRE(api.GetCurveParamAtPoint(name.id, on, &value) == 5100);
        CHECK(value == doctest::Approx(params[i]).epsilon(1e-7));
        REQUIRE(api.GetCurveDistAtPoint(name.id, on, &value) == 5100);
        CHECK(value == doctest::Approx(length).epsilon(1e-6));
    }
    // The values are leftovers to recognize: the refused calls below must not overwrite the 9.
    double point[3] = {7, 7, 7}, value = 9;
    // Beyond either end, or a point off the curve.
    CHECK(api.GetCurveParamAtDist(name.id, -1.0, &value) == -5001);
    CHECK(api.GetCurvePointAtParam(name.id, end + 0.5, point) == -5001);
    const double off[3] = {5, 20, 0};
    CHECK(api.GetCurveParamAtPoint(name.id, off, &value) == -5001);
    CHECK(value == 9);
    // The closest point lies on the curve, the direction to it square to
    // the curve there.
    REQUIRE(api.GetCurveClosestPoint(name.id, off, 0, point) == 5100);
    double param = 0;
    // The closest point is given back to find its parameter, and the tangent is taken there.
    REQUIRE(api.GetCurveParamAtPoint(name.id, point, &param) == 5100);
    double tangent[3];
    REQUIRE(api.GetCurveFirstDeriv(name.id, param, tangent) == 5100);
    // The scalar product of the connecting vector and the tangent vanishes when they are
    // perpendicular. This holds for a closest point inside the curve; at one of its ends it need
    // not.
    CHECK(std::fabs((off[0] - point[0]) * tangent[0] + (off[1] - point[1]) * tangent[1] +
                    (off[2] - point[2]) * tangent[2]) < 1e-6);

    int flag = -1;
    CHECK(api.IsCurvePlanar(name.id, &flag) == 5100);
    CHECK(flag == 0);
    CHECK(api.IsCurveClosed(name.id, &flag) == 5100);
    CHECK(flag == 0);
    CHECK(api.IsCurvePeriodic(name.id, &flag) == 5100);
    CHECK(flag == 0);
    // The same control points with z set to 0 give a planar curve, so the 0 above came from the
    // shape and not from a fixed answer for splines.
    OdArray<OdGePoint3d> flat;
    for (const OdGePoint3d& p : control)
        flat.append(OdGePoint3d(p.x, p.y, 0));
    auto planar = OdDbSplineImpl::createByControlPoints(flat, 3, false);
    const Name flatName = append(drawing.database.get(), planar.get());
    CHECK(api.IsCurvePlanar(flatName.id, &flag) == 5100);
    CHECK(flag == 1);
}
