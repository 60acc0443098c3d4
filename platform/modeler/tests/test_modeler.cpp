// The modeler's bodies against the maths: volumes and areas within 1e-4
// relative of the closed forms (prisms, Pappus for revolutions and pipes,
// the frustum for ruled lofts and tapers).
#include "KrModeler.h"
#include "OdRxDynamicLinker.h"
#include <doctest/doctest.h>
#include <clocale>
#include <cmath>
#include <string>

// Named, so that the helpers of the unity batch's other files do not
// meet these.
namespace modeler_cases {

const double kPi = 3.141592653589793;

// Made directly from the factory function, not fetched through the module service, so the geometry
// cases work whether or not the module is loaded. The static inside is built on the first call and
// shared by the helpers below.
OdModelerGeometryCreatorPtr creator()
{
    static const OdModelerGeometryCreatorPtr c = krCreateModelerGeometryCreator();
    return c;
}

// Closes the loop itself: n points give n edges, the last one back to the first. Nothing is
// checked, so the refusal cases can use it for crossing or non-planar loops too.
OdModelerWire polygon(std::initializer_list<OdGePoint3d> points)
{
    OdModelerWire wire;
    const std::vector<OdGePoint3d> p(points);
    // The modulo supplies the closing edge: with four points, i = 3 draws from p[3] to p[0]. An
    // empty list never reaches it, so there is no division by zero.
    for (size_t i = 0; i < p.size(); ++i)
        wire.push_back(OdModelerEdge::line(p[i], p[(i + 1) % p.size()]));
    return wire;
}

// Two opposite corners at one height, counter-clockwise seen from +Z when x0 < x1 and y0 < y1.
// Equal y values give the zero-area loop of the refusal case.
OdModelerWire rectangle(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return polygon({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

// A closed loop of a single edge: the arc runs from 0 to 2 pi, so its start and end meet. The
// angle's zero direction is derived from the normal, as a full circle does not care where it
// starts.
OdModelerWire circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal = {0, 0, 1})
{
    OdModelerWire wire;
    wire.push_back(OdModelerEdge::arc(center, normal, odgeArbitraryXAxis(normal), radius, 0.0, 2 * kPi));
    return wire;
}

// One outer loop, no holes; a region with holes goes to makeRegion directly. REQUIRE ends the
// running test case on failure, so a caller may use the result without testing it for null.
OdModelerGeometryPtr region(const OdModelerWire& outer)
{
    OdModelerGeometryPtr body;
    const OdResult status = creator()->makeRegion(OdArray<OdModelerWire>{outer}, body);
    REQUIRE(status == eOk);
    return body;
}

// Unlike region(), accepts open chains, which serve as sweep paths and as profiles for surfaces.
OdModelerGeometryPtr wire(const OdModelerWire& edges)
{
    OdModelerGeometryPtr body;
    REQUIRE(creator()->makeWire(edges, body) == eOk);
    return body;
}

double volume(const OdModelerGeometryPtr& body)
{
    REQUIRE(body);
    // Starts at -1, which no case expects, so a call that answers eOk without writing its result
    // still fails the comparison.
    double v = -1;
    REQUIRE(body->getVolume(v) == eOk);
    return v;
}

double area(const OdModelerGeometryPtr& body)
{
    REQUIRE(body);
    double a = -1;
    REQUIRE(body->getArea(a) == eOk);
    return a;
}

// The 10 x 20 x 5 box with one corner at the origin: volume 1000, extents (0,0,0) to (10,20,5).
// The figures in the cases below follow from these sizes. Each call builds a new body.
OdModelerGeometryPtr box()
{
    OdModelerGeometryPtr solid;
    REQUIRE(region(rectangle(0, 0, 10, 20))->extrude({0, 0, 5}, 0.0, solid) == eOk);
    return solid;
}

// The comma-decimal locale of the process for the scope, when the system
// has one.
struct CommaLocale
{
    // A null locale name only asks for the current setting. The answer is copied into a string
    // because a later setlocale call may overwrite the buffer it points to.
    CommaLocale() : saved(std::setlocale(LC_NUMERIC, nullptr))
    {
        // Systems spell the same locale differently, so the first accepted name wins. A refused
        // name returns null and leaves the locale as it was; if all three fail, active stays
        // false.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) {
                active = true;
                break;
            }
    }
    // In the destructor so that a REQUIRE leaving the scope by exception also restores the locale;
    // otherwise later cases would run with decimal commas.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    std::string saved;
    bool active = false;
};


TEST_CASE("bodies have the volumes and areas of the maths")
{
    // One row per body. The maker is a function so that the body is built inside the loop, after
    // the row's name has been captured for failure messages.
    struct Case
    {
        const char* name;
        std::function<OdModelerGeometryPtr()> make;
        double expected;
        // True compares the volume with expected; false compares the area, for the rows that give
        // surfaces or a flat region.
        bool isVolume;
    };
    // The rows with [&] hold this by reference, so it has to outlive the table.
    const OdGeVector3d yAxis(0, 1, 0);
    const Case cases[] = {
        {"box 10 x 20 x 5", [] { return box(); }, 1000.0, true},
        {"cylinder r 1 h 5",
         [] {
             // Placed away from the origin on purpose of generality: position must not enter the
             // volume, pi * 1 * 5.
             OdModelerGeometryPtr s;
             CHECK(region(circle({3, 4, 1}, 1))->extrude({0, 0, 5}, 0.0, s) == eOk);
             return s;
         },
         5 * kPi, true},
        {"oblique prism keeps base times height",
         [] {
             // Only the part of the pull along the normal counts: base 2 * 3 = 6 times height 2
             // gives 12; the sideways 4 and 1 add nothing.
             OdModelerGeometryPtr s;
             CHECK(region(rectangle(0, 0, 2, 3))->extrude({4, 1, 2}, 0.0, s) == eOk);
             return s;
         },
         12.0, true},
        {"tapered square 2 -> 1 over 3 (frustum)",
         [] {
             OdModelerGeometryPtr s;
             // A positive taper narrows. Each side moves in by 3 * tan(angle) = 0.5, so the top
             // square has side 1 and the volume is 3 / 3 * (4 + 1 + 2) = 7.
             CHECK(region(rectangle(-1, -1, 1, 1))->extrude({0, 0, 3}, std::atan(0.5 / 3.0), s) == eOk);
             return s;
         },
         7.0, true},
        {"line pulled 5 gives a surface of area 50",
         [] {
             OdModelerGeometryPtr s;
             CHECK(wire({OdModelerEdge::line({0, 0, 0}, {10, 0, 0})})->extrude({0, 0, 5}, 0.0, s) == eOk);
             return s;
         },
         50.0, false},
        {"square x 2..3 turned about Y: Pappus 2 pi 2.5",
         [&] {
             OdModelerGeometryPtr s;
             CHECK(region(rectangle(2, 0, 3, 1))->revolve({0, 0, 0}, yAxis, 2 * kPi, s) == eOk);
             return s;
         },
         5 * kPi, true},
        {"half a turn",
         [&] {
             OdModelerGeometryPtr s;
             CHECK(region(rectangle(2, 0, 3, 1))->revolve({0, 0, 0}, yAxis, kPi, s) == eOk);
             return s;
         },
         2.5 * kPi, true},
        {"line x = 2 turned about Y: cylinder side 4 pi",
         [&] {
             OdModelerGeometryPtr s;
             CHECK(wire({OdModelerEdge::line({2, 0, 0}, {2, 1, 0})})->revolve({0, 0, 0}, yAxis, 2 * kPi, s) == eOk);
             return s;
         },
         4 * kPi, false},
        {"circle r 1 along a line of 10",
         [] {
             OdModelerGeometryPtr s;
             // The path starts at (50,50,50), far from the profile, and the volume must still be
             // pi * 10. The temporary wire behind get() lives until the whole expression ends, so
             // the raw pointer stays valid during the sweep.
             CHECK(region(circle({0, 0, 0}, 1))
                       ->sweep(wire({OdModelerEdge::line({50, 50, 50}, {50, 50, 60})}).get(), 0.0, true, true, s)
                   == eOk);
             return s;
         },
         10 * kPi, true},
        {"circle r 1 along a quarter arc of 10: Pappus 5 pi^2",
         [] {
             OdModelerGeometryPtr s;
             // The path lies in the circle's own plane, so the profile has to be turned square to
             // it to get this volume: area pi times arc length 10 * pi / 2.
             const OdModelerEdge arc = OdModelerEdge::arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10, 0, kPi / 2);
             CHECK(region(circle({0, 0, 0}, 1))->sweep(wire({arc}).get(), 0.0, true, true, s) == eOk);
             return s;
         },
         5 * kPi * kPi, true},
        {"circle r 1 along 10 drafted to r 0.5: frustum",
         [] {
             OdModelerGeometryPtr s;
             // The draft takes 10 * 0.05 = 0.5 off the radius along the path. The frustum formula
             // then sums 1 * 1, 1 * 0.5 and 0.5 * 0.5.
             CHECK(region(circle({0, 0, 0}, 1))
                       ->sweep(wire({OdModelerEdge::line({0, 0, 0}, {0, 0, 10})}).get(), std::atan(0.05), true,
                               true, s)
                   == eOk);
             return s;
         },
         kPi * 10 / 3 * (1 + 0.5 + 0.25), true},
        {"circle swept as a surface: the tube's side",
         [] {
             OdModelerGeometryPtr s;
             // With the first flag false the closed profile gives only the side, 2 pi * 10,
             // without the two end discs.
             CHECK(wire(circle({0, 0, 0}, 1))
                       ->sweep(wire({OdModelerEdge::line({0, 0, 0}, {0, 0, 10})}).get(), 0.0, false, true, s)
                   == eOk);
             return s;
         },
         20 * kPi, false},
        {"loft of two circles: cylinder",
         [] {
             OdModelerGeometryPtr s;
             CHECK(creator()->loft({wire(circle({0, 0, 0}, 1)), wire(circle({0, 0, 4}, 1))}, nullptr, true, false, s)
                   == eOk);
             return s;
         },
         4 * kPi, true},
        {"ruled loft of squares 2 -> 1 over 3: 7",
         [] {
             OdModelerGeometryPtr s;
             // The sections are a region and a wire, so this also covers mixing the two kinds.
             // Areas 4 and 1 at distance 3 give 3 / 3 * (4 + 1 + 2) = 7.
             CHECK(creator()->loft({region(rectangle(-1, -1, 1, 1)), wire(rectangle(-0.5, -0.5, 0.5, 0.5, 3))},
                                   nullptr, true, true, s)
                   == eOk);
             return s;
         },
         7.0, true},
        {"region with a hole",
         [] {
             OdModelerGeometryPtr r;
             // The second loop is cut out of the first: 10 * 10 less pi * 2 * 2.
             CHECK(creator()->makeRegion({rectangle(0, 0, 10, 10), circle({5, 5, 0}, 2)}, r) == eOk);
             return r;
         },
         100 - 4 * kPi, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const OdModelerGeometryPtr body = c.make();
        // The makers only CHECK their status and may hand back null. Stopping here keeps the calls
        // below from using it, at the price of not running the remaining rows.
        REQUIRE(body);
        CHECK(body->isValid());
        const double value = c.isVolume ? volume(body) : area(body);
        // Approx scales its epsilon by the size of the values plus one, so 1000 may be off by
        // about 0.1 and 4 pi by about 0.0014.
        CHECK(value == doctest::Approx(c.expected).epsilon(1e-4));
    }
}

// doctest runs the case again from the top for each subcase, so each one starts with a new box and
// freshly read extents.
TEST_CASE("box extents, transforms, slices and sections")
{
    const OdModelerGeometryPtr solid = box();
    CHECK(solid->kind() == OdModelerGeometry::kSolid);
    OdGeExtents3d extents;
    REQUIRE(solid->getExtents(extents) == eOk);
    CHECK(extents.minPoint().distanceTo({0, 0, 0}) < 1e-6);
    CHECK(extents.maxPoint().distanceTo({10, 20, 5}) < 1e-6);

    SUBCASE("a transform moves it; a shearing matrix is refused and changes nothing")
    {
        OdModelerGeometryPtr moved = solid->copy();
        REQUIRE(moved->transformBy(OdGeMatrix3d::translation({1, 2, 3})) == eOk);
        REQUIRE(moved->getExtents(extents) == eOk);
        CHECK(extents.minPoint().distanceTo({1, 2, 3}) < 1e-6);
        CHECK(volume(moved) == doctest::Approx(1000).epsilon(1e-4));
        // Doubling only Y is not a uniform scale. Had it been applied, the largest y would be 44,
        // not the 22 checked next.
        CHECK(moved->transformBy(OdGeMatrix3d::scaling({1, 2, 1})) == eNotApplicable);
        REQUIRE(moved->getExtents(extents) == eOk);
        CHECK(extents.maxPoint().distanceTo({11, 22, 8}) < 1e-6);
        // The copy's source did not move.
        REQUIRE(solid->getExtents(extents) == eOk);
        CHECK(extents.minPoint().distanceTo({0, 0, 0}) < 1e-6);
    }
    SUBCASE("half-space cut at z = 2: the side of the normal keeps 600")
    {
        OdModelerGeometryPtr up, down;
        // The first result is the side the normal points to: z from 2 to 5, so 10 * 20 * 3 = 600,
        // and 400 below.
        REQUIRE(solid->slice(OdGePlane({0, 0, 2}, {0, 0, 1}), up, down) == eOk);
        CHECK(volume(up) == doctest::Approx(600).epsilon(1e-4));
        CHECK(volume(down) == doctest::Approx(400).epsilon(1e-4));
        // A plane that misses the box leaves one side empty.
        REQUIRE(solid->slice(OdGePlane({0, 0, 9}, {0, 0, 1}), up, down) == eOk);
        // Both pointers still held the pieces of the first cut, so this also shows that slice
        // clears a side that ends up empty.
        CHECK_FALSE(up);
        CHECK(volume(down) == doctest::Approx(1000).epsilon(1e-4));
    }
    SUBCASE("cut by a surface: pieces sorted by its normal")
    {
        // The plane x = 4 as a surface (a line pulled upwards); the line's
        // sense decides where the surface's normal points.
        auto sides = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
            OdModelerGeometryPtr tool, positive, negative;
            // The tool spans y -5 to 25 and z -1 to 9, past the box on all sides, so it cuts right
            // through.
            REQUIRE(wire({OdModelerEdge::line(from, to)})->extrude({0, 0, 10}, 0.0, tool) == eOk);
            REQUIRE(solid->slice(tool.get(), positive, negative) == eOk);
            REQUIRE(positive);
            REQUIRE(negative);
            CHECK(volume(positive) + volume(negative) == doctest::Approx(1000).epsilon(1e-4));
            OdGePoint3d centre;
            // The centroid tells which piece came back as positive: x = 2 for the piece from 0 to
            // 4, x = 7 for the one from 4 to 10.
            REQUIRE(positive->getCentroid(centre) == eOk);
            return std::make_pair(volume(positive), centre.x);
        };
        // The same line drawn both ways. Reversing it flips the surface's normal, so the positive
        // piece must change sides.
        const auto one = sides({4, -5, -1}, {4, 25, -1});
        const auto other = sides({4, 25, -1}, {4, -5, -1});
        CHECK(one.first + other.first == doctest::Approx(1000).epsilon(1e-4));
        // Exactly one of the two positive pieces lies below x = 4. Which line gives which is left
        // open, so the test does not fix the sense of the normal.
        CHECK((one.second < 4) != (other.second < 4));
        // The smaller piece is 4 * 20 * 5 = 400.
        CHECK(std::min(one.first, other.first) == doctest::Approx(400).epsilon(1e-4));
    }
    SUBCASE("section at z = 2: a region of 200 bounded by the rectangle")
    {
        OdModelerGeometryPtr r;
        REQUIRE(solid->section(OdGePlane({0, 0, 2}, {0, 0, 1}), r) == eOk);
        CHECK(r->kind() == OdModelerGeometry::kRegion);
        CHECK(area(r) == doctest::Approx(200).epsilon(1e-4));
        OdArray<OdModelerEdge> edges;
        REQUIRE(r->getEdges(edges) == eOk);
        // The order and direction of the edges are not assumed: the count, the height and the
        // total length 2 * (10 + 20) = 60 together pin the rectangle down.
        REQUIRE(edges.size() == 4);
        double length = 0;
        for (const OdModelerEdge& e : edges) {
            CHECK(e.kind == OdModelerEdge::kLine);
            CHECK(std::fabs(e.start.z - 2) < 1e-9);
            length += e.start.distanceTo(e.end);
        }
        CHECK(length == doctest::Approx(60).epsilon(1e-9));
        OdGePlane plane;
        REQUIRE(r->getPlane(plane) == eOk);
        // The region's normal may point either way along Z, hence the absolute value.
        CHECK(std::fabs(plane.normal().z) == doctest::Approx(1));
        // A plane that misses it gives nothing.
        CHECK(solid->section(OdGePlane({0, 0, 7}, {0, 0, 1}), r) == eNotApplicable);
        // r held the region from the first section, so a refused call must also reset its result.
        CHECK_FALSE(r);
    }
}

TEST_CASE("the outline of curved faces as seen along a direction")
{
    using namespace modeler_cases;
    // The lines of the outline (any order, either way along) against the
    // ends expected.
    const auto lines = [](const OdModelerGeometryPtr& body, const OdGeVector3d& eye) {
        OdArray<OdModelerEdge> outline;
        REQUIRE(body->getSilhouettes(eye, outline) == eOk);
        return outline;
    };
    // Tries both directions of each line, with 1e-6 allowed at each end, and passes over edges
    // that are not lines.
    const auto hasLine = [](const OdArray<OdModelerEdge>& outline, const OdGePoint3d& a, const OdGePoint3d& b) {
        for (const OdModelerEdge& e : outline)
            if (e.kind == OdModelerEdge::kLine
                && ((e.start.distanceTo(a) < 1e-6 && e.end.distanceTo(b) < 1e-6)
                    || (e.start.distanceTo(b) < 1e-6 && e.end.distanceTo(a) < 1e-6)))
                return true;
        return false;
    };
    // A cylinder of radius 2 and height 5 on the origin.
    OdModelerGeometryPtr cylinder;
    REQUIRE(region(circle({0, 0, 0}, 2))->extrude({0, 0, 5}, 0.0, cylinder) == eOk);
    SUBCASE("a cylinder from the side: the two lines where it turns away, whatever the side")
    {
        // The last direction is tilted out of the XY plane. That must not move the lines, as only
        // the part across the axis decides where the side turns away.
        for (const OdGeVector3d& eye : {OdGeVector3d(0, -1, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(1, 1, 0.5)}) {
            CAPTURE(eye.x);
            const OdArray<OdModelerEdge> outline = lines(cylinder, eye);
            REQUIRE(outline.size() == 2);
            // The axis crossed with the view direction, scaled to the radius: for (0,-1,0) this is
            // (2,0,0), so the lines stand at x = 2 and x = -2. The Z part of a tilted direction
            // drops out of the product.
            const OdGeVector3d side = OdGeVector3d(0, 0, 1).crossProduct(eye).normal() * 2.0;
            CHECK(hasLine(outline, OdGePoint3d::kOrigin + side, OdGePoint3d(0, 0, 5) + side));
            CHECK(hasLine(outline, OdGePoint3d::kOrigin - side, OdGePoint3d(0, 0, 5) - side));
        }
    }
    SUBCASE("a cylinder along its axis and a box show no outline of their own")
    {
        // Along the axis the whole side is seen edge-on, so there is no line where it turns from
        // front to back. The box has only flat faces, which never turn.
        CHECK(lines(cylinder, {0, 0, 1}).isEmpty());
        CHECK(lines(box(), {1, 1, 1}).isEmpty());
    }
    SUBCASE("half a cylinder shows only the line on its half")
    {
        // The half ring from revolving about the Y axis by pi: seen along X,
        // the outer and the inner surface turn away at z = 3 and 2, or at
        // -3 and -2: only on the side the half lies on.
        OdModelerGeometryPtr half;
        REQUIRE(region(rectangle(2, 0, 3, 1))->revolve({0, 0, 0}, {0, 1, 0}, kPi, half) == eOk);
        const OdArray<OdModelerEdge> outline = lines(half, {1, 0, 0});
        CHECK(outline.size() == 2);
        // On two booleans != means exactly one: the outer line is at z = 3 or at z = -3, not both.
        // The side depends on the sense of a positive turn, which this test leaves open.
        CHECK(hasLine(outline, {0, 0, 3}, {0, 1, 3}) != hasLine(outline, {0, 0, -3}, {0, 1, -3}));
    }
    SUBCASE("a cone from the side: the lines from its base to its tip")
    {
        OdModelerGeometryPtr cone;
        // One side of the triangle lies on the Z axis, so the full turn gives a closed cone of
        // base radius 2 with its tip at (0,0,4).
        OdModelerWire triangle = polygon({{0, 0, 0}, {2, 0, 0}, {0, 0, 4}});
        REQUIRE(region(triangle)->revolve({0, 0, 0}, {0, 0, 1}, 2 * kPi, cone) == eOk);
        const OdArray<OdModelerEdge> outline = lines(cone, {0, -1, 0});
        REQUIRE(outline.size() == 2);
        CHECK(hasLine(outline, {2, 0, 0}, {0, 0, 4}));
        CHECK(hasLine(outline, {-2, 0, 0}, {0, 0, 4}));
    }
    SUBCASE("a null direction is refused")
    {
        OdArray<OdModelerEdge> outline;
        CHECK(cylinder->getSilhouettes(OdGeVector3d(), outline) == eInvalidInput);
    }
}

TEST_CASE("the stored text reads back, with C-locale numbers")
{
    const OdModelerGeometryPtr solid = box();
    std::string text;
    REQUIRE(solid->write(text) == eOk);
    // rfind with position 0 can match only at the start, so this is a test for a prefix that does
    // not search the rest of the text.
    CHECK(text.rfind(odModelerTextMarker(), 0) == 0);
    OdModelerGeometryPtr back;
    REQUIRE(creator()->read(text, back) == eOk);
    CHECK(back->kind() == OdModelerGeometry::kSolid);
    CHECK(volume(back) == doctest::Approx(1000).epsilon(1e-4));

    SUBCASE("under a comma-decimal LC_NUMERIC")
    {
        // Stays in force to the end of the subcase, so the writing and both readings below run
        // under it. The box's text was written before the switch.
        CommaLocale comma;
        if (!comma.active) {
            doctest::skip();
            MESSAGE("skipped: no de_DE locale (scripts/deps.sh makes one)");
            return;
        }
        OdModelerGeometryPtr cylinder;
        // Fractional sizes, so that decimal separators have to appear in the text; the box has
        // whole-number sizes and might show none.
        REQUIRE(region(circle({0.5, 0.25, 0}, 1.5))->extrude({0, 0, 2.5}, 0.0, cylinder) == eOk);
        std::string written;
        REQUIRE(cylinder->write(written) == eOk);
        CHECK(written.find("0.5") != std::string::npos);
        CHECK(written.find("0,5") == std::string::npos);
        REQUIRE(creator()->read(written, back) == eOk);
        CHECK(volume(back) == doctest::Approx(1.5 * 1.5 * kPi * 2.5).epsilon(1e-4));
        // Text written under the earlier locale must read the same under this one.
        REQUIRE(creator()->read(text, back) == eOk);
        CHECK(volume(back) == doctest::Approx(1000).epsilon(1e-4));
    }
    SUBCASE("text of another modeler or cut short is refused")
    {
        // The halved text still begins as a valid one, so it has to be refused for its missing end
        // and not for its marker.
        for (const std::string& bad : {std::string("400 0 1 0\n16 ACIS data"), std::string(),
                                       text.substr(0, text.size() / 2), std::string("KrBRep 1 solid\nnonsense")}) {
            CAPTURE(bad.substr(0, 40));
            OdModelerGeometryPtr body;
            // Any failure status will do; what counts is that no half-read body comes out.
            CHECK(creator()->read(bad, body) != eOk);
            CHECK_FALSE(body);
        }
    }
}

TEST_CASE("profiles the modeler refuses answer a status and make nothing")
{
    struct Case
    {
        const char* name;
        OdArray<OdModelerWire> loops;
    };
    // The open and the unjoined chains are spelled out edge by edge because polygon() would close
    // them. In the figure eight the two diagonals cross at (1,1); in the non-planar loop one
    // corner is lifted to z = 1.
    const Case cases[] = {
        {"zero-area rectangle", {rectangle(0, 0, 10, 0)}},
        {"open loop", {OdModelerWire{OdModelerEdge::line({0, 0, 0}, {1, 0, 0}), OdModelerEdge::line({1, 0, 0}, {1, 1, 0})}}},
        {"figure eight", {polygon({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}})}},
        {"edges that do not join", {OdModelerWire{OdModelerEdge::line({0, 0, 0}, {1, 0, 0}), OdModelerEdge::line({5, 5, 0}, {6, 6, 0})}}},
        {"loop leaving the plane", {polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}})}},
        {"no loop", {}},
        {"a zero-length edge", {OdModelerWire{OdModelerEdge::line({0, 0, 0}, {0, 0, 0})}}},
        {"a circle of radius 0", {circle({0, 0, 0}, 0)}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        OdModelerGeometryPtr body;
        CHECK(creator()->makeRegion(c.loops, body) != eOk);
        CHECK_FALSE(body);
    }

    SUBCASE("operations on the wrong kind of body or with bad values")
    {
        const OdModelerGeometryPtr solid = box();
        // Shared by the calls below and checked once at the end, when it must still be null.
        OdModelerGeometryPtr result, other;
        // A body of the wrong kind answers eNotApplicable, a bad value on a fitting body
        // eInvalidInput; a zero axis has a status of its own.
        CHECK(solid->extrude({0, 0, 1}, 0.0, result) == eNotApplicable);
        CHECK(region(rectangle(0, 0, 1, 1))->extrude({0, 0, 0}, 0.0, result) == eInvalidInput);
        CHECK(region(rectangle(0, 0, 1, 1))->revolve({0, 0, 0}, {0, 0, 0}, kPi, result) == eInvalidAxis);
        // A profile across the axis makes no sound solid.
        CHECK(region(rectangle(-1, 0, 1, 1))->revolve({0, 0, 0}, {0, 1, 0}, 2 * kPi, result) != eOk);
        // The path has to be a wire; a solid in its place is a wrong kind.
        CHECK(region(circle({0, 0, 0}, 1))->sweep(solid.get(), 0.0, true, true, result) == eNotApplicable);
        // The half circle is open, so it cannot bound the solid that the first flag asks for.
        CHECK(wire({OdModelerEdge::arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 0, kPi)})
                  ->sweep(wire({OdModelerEdge::line({0, 0, 0}, {0, 0, 1})}).get(), 0.0, true, true, result)
              == eInvalidInput);
        CHECK(region(rectangle(0, 0, 1, 1))->slice(OdGePlane(), result, other) == eNotApplicable);
        // One section is too few for a loft. The next call has two, but one is closed and the
        // other open, so they cannot be joined.
        CHECK(creator()->loft({wire(circle({0, 0, 0}, 1))}, nullptr, true, false, result) == eInvalidInput);
        CHECK(creator()->loft({wire(circle({0, 0, 0}, 1)),
                               wire({OdModelerEdge::arc({0, 0, 2}, {0, 0, 1}, {1, 0, 0}, 1, 0, kPi)})},
                              nullptr, true, false, result)
              == eInvalidInput);
        CHECK_FALSE(result);
    }
}

TEST_CASE("loading the module registers the creator, unloading removes it")
{
    krRegisterModelerModule();
    krRegisterModelerModule(); // twice is once
    const OdString name("ModelerGeometry");
    // One unload may not be enough when the module was loaded more than once before, so this
    // repeats until it is gone and the case starts from a known state.
    while (odrxDynamicLinker()->isModuleLoaded(name))
        odrxDynamicLinker()->unloadModule(name);
    CHECK_FALSE(odrxModelerGeometryCreator());
    REQUIRE(odrxDynamicLinker()->loadModule(name, false));
    const OdModelerGeometryCreatorPtr service = odrxModelerGeometryCreator();
    REQUIRE(service);
    OdRxObjectPtr empty;
    CHECK(service->createModeler(empty, 0) == eOk);
    // createModeler hands the new object back through a general object pointer, so a cast is
    // needed to reach kind(). It must be a modeler body even though it holds no geometry yet.
    REQUIRE(OdModelerGeometry::cast(empty.get()));
    CHECK(OdModelerGeometry::cast(empty.get())->kind() == OdModelerGeometry::kEmpty);
    CHECK(odrxDynamicLinker()->unloadModule(name));
    // The accessor must answer null again even though service still holds a reference to the
    // creator.
    CHECK_FALSE(odrxModelerGeometryCreator());
    // Loaded again for the cases that follow in the same process.
    CHECK(odrxDynamicLinker()->loadModule(name, false));
}

} // namespace modeler_cases
