// Curves: their ends, areas, drawn boxes and transforms. The expected values
// are worked out by hand from the geometry (the arbitrary-axis rule for the
// object coordinate systems, the axes' lengths for an ellipse's box).
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "KrKitExtensions.h"
#include "OdDbPolylines.h"
#include <cmath>
#include <doctest/doctest.h>
#include <functional>

// Named: the test files are built together, and their helpers' names meet.
namespace curve_cases {
namespace {
constexpr double kPi = 3.14159265358979323846;
const double kR2 = std::sqrt(0.5); // cos 45°

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

OdDbCurvePtr line(OdGePoint3d s, OdGePoint3d e)
{
    OdSmartPtr<OdDbLine> l = OdRxObjectImpl<OdDbLine>::createObject();
    l->setStartPoint(s);
    l->setEndPoint(e);
    return OdDbCurvePtr(l.get());
}

OdDbCurvePtr circle(OdGePoint3d c, double r, OdGeVector3d n = OdGeVector3d(0, 0, 1))
{
    OdSmartPtr<OdDbCircle> e = OdRxObjectImpl<OdDbCircle>::createObject();
    e->setCenter(c);
    e->setRadius(r);
    e->setNormal(n);
    return OdDbCurvePtr(e.get());
}

OdDbCurvePtr arc(OdGePoint3d c, double r, double a0, double a1, OdGeVector3d n = OdGeVector3d(0, 0, 1))
{
    OdSmartPtr<OdDbArc> e = OdRxObjectImpl<OdDbArc>::createObject();
    e->setCenter(c);
    e->setRadius(r);
    e->setNormal(n);
    e->setStartAngle(a0);
    e->setEndAngle(a1);
    return OdDbCurvePtr(e.get());
}

OdDbCurvePtr ellipse(OdGeVector3d major, double ratio, double p0, double p1)
{
    OdSmartPtr<OdDbEllipse> e = OdRxObjectImpl<OdDbEllipse>::createObject();
    e->set(OdGePoint3d(), OdGeVector3d(0, 0, 1), major, ratio, p0, p1);
    return OdDbCurvePtr(e.get());
}

// The box the kit measures from the curve's draw: a program's extents
// hook, when one is installed, answers for it otherwise.
OdResult kitBox(const OdDbCurvePtr& c, OdGeExtents3d& box)
{
    struct Restore
    {
        CKrDbExtension* saved = GetKrDbExtension();
        ~Restore() { SetKrDbExtension(saved); }
    } restore;
    SetKrDbExtension(nullptr);
    return c->getGeomExtents(box);
}

struct Vertex
{
    double x, y, bulge;
};
OdDbCurvePtr polyline(std::initializer_list<Vertex> vertices, bool closed, double elevation = 0.0,
                      OdGeVector3d n = OdGeVector3d(0, 0, 1))
{
    OdDbPolylinePtr p = OdRxObjectImpl<OdDbPolyline>::createObject();
    unsigned i = 0;
    for (const Vertex& v : vertices)
        p->addVertexAt(i++, OdGePoint2d(v.x, v.y), v.bulge);
    p->setClosed(closed);
    p->setNormal(n);
    p->setElevation(elevation);
    return OdDbCurvePtr(p.get());
}
} // namespace

TEST_CASE("curves: ends, areas and drawn boxes")
{
    // The arbitrary axes of the normal -Z: X' = (0,1,0) x N = (-1,0,0),
    // Y' = N x X' = (0,1,0). Of the normal +X: X' = (0,0,1) x N = (0,1,0).
    const struct Row
    {
        const char* name;
        std::function<OdDbCurvePtr()> make;
        OdGePoint3d start, end;
        double area;
        OdGePoint3d boxMin, boxMax;
    } rows[] = {
        {"line", [] { return line({1, 2, 3}, {4, -5, 6}); }, {1, 2, 3}, {4, -5, 6}, 0.0, {1, -5, 3}, {4, 2, 6}},
        {"circle", [] { return circle({1, 1, 0}, 2); }, {3, 1, 0}, {3, 1, 0}, 4 * kPi, {-1, -1, 0}, {3, 3, 0}},
        {"circle in the plane YZ", [] { return circle({0, 0, 0}, 1, {1, 0, 0}); }, {0, 1, 0}, {0, 1, 0}, kPi,
         {0, -1, -1}, {0, 1, 1}},
        // A quarter: segment area r²/2 (θ - sin θ) = 2 (π/2 - 1).
        {"quarter arc", [] { return arc({0, 0, 0}, 2, 0, kPi / 2); }, {2, 0, 0}, {0, 2, 0}, kPi - 2, {0, 0, 0},
         {2, 2, 0}},
        {"arc over its top", [] { return arc({0, 0, 0}, 2, kPi / 4, 3 * kPi / 4); }, {2 * kR2, 2 * kR2, 0},
         {-2 * kR2, 2 * kR2, 0}, kPi - 2, {-2 * kR2, 2 * kR2, 0}, {2 * kR2, 2, 0}},
        {"arc across angle 0", [] { return arc({0, 0, 0}, 1, 7 * kPi / 4, kPi / 4); }, {kR2, -kR2, 0}, {kR2, kR2, 0},
         0.5 * (kPi / 2 - 1), {kR2, -kR2, 0}, {1, kR2, 0}},
        // Seen from +Z it runs clockwise from (-2,0) through (-√2,√2) to (0,2).
        {"arc with the normal -Z", [] { return arc({0, 0, 0}, 2, 0, kPi / 2, {0, 0, -1}); }, {-2, 0, 0}, {0, 2, 0},
         kPi - 2, {-2, 0, 0}, {0, 2, 0}},
        {"ellipse", [] { return ellipse({4, 0, 0}, 0.5, 0, 2 * kPi); }, {4, 0, 0}, {4, 0, 0}, 8 * kPi, {-4, -2, 0},
         {4, 2, 0}},
        // Axes u = (3,4), v = 0.6 (-4,3) = (-2.4,1.8): half widths √(uₓ² + vₓ²).
        {"turned ellipse", [] { return ellipse({3, 4, 0}, 0.6, 0, 2 * kPi); }, {3, 4, 0}, {3, 4, 0}, kPi * 5 * 3,
         {-std::hypot(3, 2.4), -std::hypot(4, 1.8), 0}, {std::hypot(3, 2.4), std::hypot(4, 1.8), 0}},
        {"quarter of an ellipse", [] { return ellipse({4, 0, 0}, 0.5, 0, kPi / 2); }, {4, 0, 0}, {0, 2, 0},
         4 * (kPi / 2 - 1), {0, 0, 0}, {4, 2, 0}},
        {"closed square", [] { return polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, 5); },
         {0, 0, 5}, {0, 0, 5}, 100.0, {0, 0, 5}, {10, 10, 5}},
        // Bulge 1 from (0,0) to (2,0): counter-clockwise half circle about
        // (1,0), through (1,-1).
        {"open half circle", [] { return polyline({{0, 0, 1}, {2, 0, 0}}, false); }, {0, 0, 0}, {2, 0, 0}, kPi / 2,
         {0, -1, 0}, {2, 0, 0}},
        // A 2 x 2 square run counter-clockwise with its top side a half
        // circle about (1,2): bulge 1 runs it counter-clockwise too, above
        // the side through (1,3); bulge -1 runs it clockwise, into the square.
        {"square with a round top", [] { return polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}}, true); },
         {0, 0, 0}, {0, 0, 0}, 4 + kPi / 2, {0, 0, 0}, {2, 3, 0}},
        {"square with a hollow top", [] { return polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, -1}, {0, 2, 0}}, true); },
         {0, 0, 0}, {0, 0, 0}, 4 - kPi / 2, {0, 0, 0}, {2, 2, 0}},
        // OCS (1,2) at elevation 3 under -Z: X'·1 + Y'·2 + N·3.
        {"polyline under -Z", [] { return polyline({{1, 2, 0}, {4, 2, 0}}, false, 3, {0, 0, -1}); }, {-1, 2, -3},
         {-4, 2, -3}, 0.0, {-4, 2, -3}, {-1, 2, -3}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        const OdDbCurvePtr c = row.make();
        OdGePoint3d s, e;
        REQUIRE(c->getStartPoint(s) == eOk);
        REQUIRE(c->getEndPoint(e) == eOk);
        CHECK(near(s, row.start));
        CHECK(near(e, row.end));
        double area = -1.0;
        REQUIRE(c->getArea(area) == eOk);
        CHECK(area == doctest::Approx(row.area).epsilon(1e-9));
        OdGeExtents3d box;
        REQUIRE(kitBox(c, box) == eOk);
        CHECK(near(box.minPoint(), row.boxMin, 1e-9));
        CHECK(near(box.maxPoint(), row.boxMax, 1e-9));
    }
}

TEST_CASE("curves: transforms move ends and boxes as the matrix does")
{
    const OdGeMatrix3d quarterZ = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d(0, 0, 1));
    const OdGeMatrix3d quarterX = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d(1, 0, 0));
    const OdGeMatrix3d mirrorX = OdGeMatrix3d::mirroring(OdGePoint3d(), OdGeVector3d(1, 0, 0)); // x -> -x
    const OdGeMatrix3d mirrorY = OdGeMatrix3d::mirroring(OdGePoint3d(), OdGeVector3d(0, 1, 0)); // y -> -y
    const struct Row
    {
        const char* name;
        std::function<OdDbCurvePtr()> make;
        OdGeMatrix3d matrix;
        OdGePoint3d start, end;
        double area;
        OdGePoint3d boxMin, boxMax;
    } rows[] = {
        {"line moved", [] { return line({1, 2, 3}, {4, 5, 6}); }, OdGeMatrix3d::translation({1, -2, 3}), {2, 0, 6},
         {5, 3, 9}, 0.0, {2, 0, 6}, {5, 3, 9}},
        {"circle scaled about (1,0,0)", [] { return circle({2, 0, 0}, 1); },
         OdGeMatrix3d::scaling(3.0, OdGePoint3d(1, 0, 0)), {7, 0, 0}, {7, 0, 0}, 9 * kPi, {1, -3, 0}, {7, 3, 0}},
        {"arc turned a quarter", [] { return arc({0, 0, 0}, 1, 0, kPi / 2); }, quarterZ, {0, 1, 0}, {-1, 0, 0},
         kPi / 4 - 0.5, {-1, 0, 0}, {0, 1, 0}},
        // The mirror runs the arc the other way: it starts where it ended.
        {"arc mirrored", [] { return arc({0, 0, 0}, 1, 0, kPi / 2); }, mirrorX, {0, 1, 0}, {-1, 0, 0},
         kPi / 4 - 0.5, {-1, 0, 0}, {0, 1, 0}},
        // Standing up: (x, y, z) -> (x, -z, y); the plane's normal becomes -Y.
        {"polyline stood up", [] { return polyline({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, true); }, quarterX, {1, 0, 0},
         {1, 0, 0}, 0.5, {0, 0, 0}, {1, 0, 1}},
        // The half circle below the chord comes above it.
        {"half circle mirrored", [] { return polyline({{0, 0, 1}, {2, 0, 0}}, false); }, mirrorY, {0, 0, 0},
         {2, 0, 0}, kPi / 2, {0, 0, 0}, {2, 1, 0}},
        {"polyline under -Z turned", [] { return polyline({{1, 2, 0}, {4, 2, 0}}, false, 3, {0, 0, -1}); }, quarterZ,
         {-2, -1, -3}, {-2, -4, -3}, 0.0, {-2, -4, -3}, {-2, -1, -3}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        const OdDbCurvePtr c = row.make();
        REQUIRE(c->transformBy(row.matrix) == eOk);
        OdGePoint3d s, e;
        REQUIRE(c->getStartPoint(s) == eOk);
        REQUIRE(c->getEndPoint(e) == eOk);
        CHECK(near(s, row.start));
        CHECK(near(e, row.end));
        double area = -1.0;
        REQUIRE(c->getArea(area) == eOk);
        CHECK(area == doctest::Approx(row.area).epsilon(1e-9));
        OdGeExtents3d box;
        REQUIRE(kitBox(c, box) == eOk);
        CHECK(near(box.minPoint(), row.boxMin, 1e-9));
        CHECK(near(box.maxPoint(), row.boxMax, 1e-9));
    }

    SUBCASE("a matrix that would distort a circle is refused and leaves it alone")
    {
        const OdDbCurvePtr c = circle({1, 1, 0}, 2);
        CHECK(c->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1))) == eNotApplicable);
        OdGePoint3d s;
        c->getStartPoint(s);
        CHECK(near(s, {3, 1, 0}));
    }
}
} // namespace curve_cases
