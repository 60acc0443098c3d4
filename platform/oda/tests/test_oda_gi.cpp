// The kit's matrix, NURBS curve, recorder, the entities' world draw and
// the view's camera and matrices.
#include "OdDbDrawables.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiRecorder.h"
#include "OdGsModule.h"
#include "OdaTestSupport.h"
#include <cmath>
#include <doctest/doctest.h>
#include <limits>

namespace {
// Compares by distance, so tol bounds both differences together. A NaN coordinate makes the
// comparison false and fails the check.
bool near2(const OdGePoint2d& a, const OdGePoint2d& b, double tol = 1e-6)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tol;
}

using Kind = OdGiRecordedPrimitive::Kind;
// Reduces a recording to the order of its kinds, so that a whole drawing can be compared with one
// expected list.
std::vector<Kind> kinds(const OdGiRecorder& r)
{
    std::vector<Kind> k;
    for (const auto& p : r.primitives())
        k.push_back(p.kind);
    return k;
}
} // namespace

TEST_CASE("matrix: transforms of points and vectors")
{
    struct Row
    {
        const char* name;
        OdGeMatrix3d m;
        OdGePoint3d in, out;
    };
    // Each row gives a point and its image. Scaling by 2 about (1, 1, 0) takes x = 2 to 1 + 2 * (2
    // - 1) = 3, and the mirror in x = 2 takes x = 3 to 2 * 2 - 3 = 1.
    const Row rows[] = {
        {"translation", OdGeMatrix3d::translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
        {"scaling about a centre", OdGeMatrix3d::scaling(2.0, {1, 1, 0}), {2, 1, 0}, {3, 1, 0}},
        {"scaling per axis", OdGeMatrix3d::scaling(OdGeScale3d(2, 3, -1)), {1, 1, 1}, {2, 3, -1}},
        {"quarter turn about Z", OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis), {1, 0, 0}, {0, 1, 0}},
        {"half turn about a point", OdGeMatrix3d::rotation(kPi, OdGeVector3d::kZAxis, {5, 5, 0}), {6, 5, 0}, {4, 5, 0}},
        {"turn about X", OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kXAxis), {0, 1, 0}, {0, 0, 1}},
        {"mirror in x = 2", OdGeMatrix3d::mirroring({2, 0, 0}, OdGeVector3d::kXAxis), {3, 7, 1}, {1, 7, 1}},
        // The plane of normal -Z: its X axis is -X by the arbitrary-axis rule.
        {"plane of -Z to world", OdGeMatrix3d::planeToWorld({0, 0, -1}), {1, 2, 3}, {-1, 2, -3}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(near(row.m * row.in, row.out));
        // The inverse brings it back.
        CHECK(near(row.m.inverse() * row.out, row.in));
    }

    // A vector ignores the translation.
    CHECK(OdGeMatrix3d::translation({5, 5, 5}) * OdGeVector3d(1, 0, 0) == OdGeVector3d(1, 0, 0));
    // A * B applies B first: scale then move.
    const OdGeMatrix3d moveAfterScale = OdGeMatrix3d::translation({10, 0, 0}) * OdGeMatrix3d::scaling(2.0);
    // 1 is doubled and then moved: 1 * 2 + 10 = 12.
    CHECK(near(moveAfterScale * OdGePoint3d(1, 0, 0), {12, 0, 0}));
    OdGeMatrix3d post = OdGeMatrix3d::translation({10, 0, 0});
    // postMultBy puts its argument on the right, so the scaling acts first, as in moveAfterScale.
    post.postMultBy(OdGeMatrix3d::scaling(2.0));
    CHECK(post.isEqualTo(moveAfterScale));
    OdGeMatrix3d pre = OdGeMatrix3d::translation({10, 0, 0});
    pre.preMultBy(OdGeMatrix3d::scaling(2.0));
    // preMultBy puts the scaling on the left, so it acts last and enlarges the translation too: (1
    // + 10) * 2 = 22.
    CHECK(near(pre * OdGePoint3d(1, 0, 0), {22, 0, 0}));

    // World to plane and back for slanted normals.
    for (const OdGeVector3d& n : {OdGeVector3d(1, 1, 1), OdGeVector3d(0.001, 0, 1), OdGeVector3d(0, -1, 0)}) {
        // The normals reach both branches of the arbitrary-axis rule: 0.001 is under its limit of
        // 1/64, so the second normal derives its X axis from world Y, the other two from world Z.
        const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(n);
        CHECK(near(toPlane * n.normal(), {0, 0, 1}));
        CHECK((toPlane * OdGeMatrix3d::planeToWorld(n)).isIdentity(1e-12));
        CHECK(OdGeMatrix3d::planeToWorld(n).isUniScaledOrtho());
    }

    // Singular and broken matrices have no inverse.
    bool ok = true;
    OdGeMatrix3d flat = OdGeMatrix3d::scaling(OdGeScale3d(1, 0, 1));
    CHECK(flat.isSingular());
    // A failed inverse returns the identity, which looks like a usable result, so only ok tells
    // the two cases apart.
    CHECK(flat.inverse(&ok).isIdentity());
    CHECK_FALSE(ok);
    CHECK_FALSE(flat.invert());
    OdGeMatrix3d broken;
    broken(0, 0) = std::numeric_limits<double>::quiet_NaN();
    CHECK_FALSE(broken.isFinite());
    CHECK_FALSE(broken.invert());
    // One negative factor makes the determinant negative, which is what turns a right-handed
    // system into a left-handed one.
    CHECK(OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1)).isMirroring());
    CHECK(OdGeMatrix3d::scaling(3.0).scale() == doctest::Approx(3.0));

    // Aligning one coordinate system onto another.
    const OdGeMatrix3d align =
        OdGeMatrix3d::alignCoordSys({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // One unit along the source X axis becomes one unit along the target's X axis, which is world
    // Y, counted from the target origin (5, 0, 0).
    CHECK(near(align * OdGePoint3d(1, 0, 0), {5, 1, 0}));

    OdGePlane plane({0, 0, 2}, {0, 0, 1});
    OdGePoint3d hit;
    REQUIRE(plane.intersectWith({1, 1, 0}, {0, 0, 1}, hit));
    CHECK(near(hit, {1, 1, 2}));
    // This direction runs parallel to the plane z = 2, so there is no single point to return.
    CHECK_FALSE(plane.intersectWith({1, 1, 0}, {1, 0, 0}, hit));
}

TEST_CASE("NURBS curve: evaluation and the counts a file controls")
{
    // A rational quadratic quarter of the unit circle.
    const double w = std::sqrt(0.5);
    // The middle weight, cos 45 degrees, makes the curve an exact arc. With weights of 1 it would
    // be a parabola, whose middle (0.75, 0.75) lies about 1.06 from the origin instead of 1.
    const OdGeNurbCurve3d quarter(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, w, 1});
    REQUIRE(quarter.isValid());
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
        CHECK(quarter.evalPoint(t).distanceTo(OdGePoint3d::kOrigin) == doctest::Approx(1.0));
    CHECK(near(quarter.evalPoint(0.0), {1, 0, 0}));
    CHECK(near(quarter.evalPoint(1.0), {0, 1, 0}));
    OdArray<OdGePoint3d> points;
    REQUIRE(quarter.getSamplePoints(8, 1000, points));
    // The knots hold one span, cut into 8 pieces, which gives 9 points with both ends included.
    CHECK(points.size() == 9);
    CHECK(near(points.back(), {0, 1, 0}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* name;
        OdGeNurbCurve3d curve;
    };
    // A curve needs as many knots as points + degree + 1, so degree 1 with two points needs 4. The
    // rows about falling knots, a missing span, NaN and weights keep to that count, so that each
    // is refused for its own reason; the first row also has the right count for its degree.
    const Row invalid[] = {
        {"degree 0", OdGeNurbCurve3d(0, {0, 1}, {{0, 0, 0}})},
        {"too few knots", OdGeNurbCurve3d(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}})},
        {"falling knots", OdGeNurbCurve3d(1, {0, 2, 1, 3}, {{0, 0, 0}, {1, 0, 0}})},
        {"no span", OdGeNurbCurve3d(1, {0, 0, 0, 0}, {{0, 0, 0}, {1, 0, 0}})},
        {"NaN point", OdGeNurbCurve3d(1, {0, 0, 1, 1}, {{0, 0, 0}, {nan, 0, 0}})},
        {"zero weight", OdGeNurbCurve3d(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {1, 0})},
        {"weights short", OdGeNurbCurve3d(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {1})},
    };
    for (const Row& row : invalid) {
        CAPTURE(row.name);
        CHECK_FALSE(row.curve.isValid());
        CHECK_FALSE(row.curve.getSamplePoints(4, 100, points));
        // At the first row points still holds the nine samples taken above, so an empty list shows
        // that a refusal clears the output.
        CHECK(points.empty());
    }

    // Degree 50 is beyond what is evaluated.
    OdArray<double> knots(102, 0.0);
    // Half zeros and half ones form a valid clamped knot vector, and 51 points + 50 + 1 = 102
    // knots is the right count, so only the degree can be the reason for refusal.
    std::fill(knots.begin() + 51, knots.end(), 1.0);
    CHECK_FALSE(OdGeNurbCurve3d(50, knots, OdArray<OdGePoint3d>(51)).isValid());

    // Many spans share a bounded number of points.
    const int n = 200000;
    // The first and last values are added once more around 0..n, giving n + 3 knots for n + 1
    // points of degree 1.
    OdArray<double> many;
    many.push_back(0.0);
    for (int i = 0; i <= n; ++i)
        many.push_back(double(i));
    many.push_back(double(n));
    OdArray<OdGePoint3d> line;
    for (int i = 0; i <= n; ++i)
        line.push_back(OdGePoint3d(i, 0, 0));
    const OdGeNurbCurve3d long_(1, many, line);
    REQUIRE(long_.isValid());
    // 16 pieces for each of 200000 spans would be 3.2 million points. The limit wins over the
    // requested density, but the last sample must still be the end of the curve.
    REQUIRE(long_.getSamplePoints(16, 5000, points));
    CHECK(points.size() <= 5000);
    CHECK(near(points.back(), {double(n), 0, 0}));
}

namespace {
// Draws a little of everything; with a nested drawable when given.
struct Everything : OdGiDrawable
{
    const OdGiDrawable* nested = nullptr;
    // Number of transforms pushed at the end of the draw and not popped by the drawable itself.
    int pushesLeft = 0;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        OdGiWorldGeometry& g = wd->geometry();
        OdGiSubEntityTraits& t = wd->subEntityTraits();
        const OdGePoint3d pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        t.setColor(1);
        t.setSelectionMarker(7);
        g.polyline(3, pts);
        // Set between the first two primitives, so the polyline must be recorded with the earlier
        // fill type and the polygon with this one.
        t.setFillType(kOdGiFillAlways);
        g.polygon(3, pts);
        g.circle({0, 0, 0}, 2, {0, 0, 1});
        g.circularArc({0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, kPi / 2);
        g.ellipArc(OdGeEllipArc3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 0, kPi));
        g.nurbs(OdGeNurbCurve3d(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}));
        g.text({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.5, 1.0, 0.0, OdString("abc"));
        // A face list in one array: the number of corners, then their indices into pts. The 4
        // passed to shell is the length of this array, not a number of faces.
        const OdInt32 faces[] = {3, 0, 1, 2};
        g.shell(3, pts, 4, faces);
        g.xline({0, 0, 0}, {1, 1, 0});
        g.ray({0, 0, 0}, {0, 1, 0});
        g.pushModelTransform(OdGeMatrix3d::translation({10, 0, 0}));
        OdGiClipBoundary clip;
        clip.points = {{0, 0}, {5, 5}};
        g.pushClipBoundary(&clip);
        if (nested)
            g.draw(nested);
        // Popped in the reverse order of the pushes: the clip was set inside the transform.
        g.popClipBoundary();
        g.popModelTransform();
        for (int i = 0; i < pushesLeft; ++i)
            g.pushModelTransform(OdGeMatrix3d::scaling(2.0));
        return true;
    }
};

struct Dot : OdGiDrawable
{
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override
    {
        // The colour is set in the attribute step, before anything is drawn. ByBlock leaves it to
        // whoever draws the dot, so the recorder has to resolve it from the enclosing traits.
        static_cast<OdGiSubEntityTraits*>(traits)->setTrueColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
        return kDrawableNone;
    }
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        // Two equal points: a line of no length still counts as one primitive.
        const OdGePoint3d p[2] = {{0, 0, 0}, {0, 0, 0}};
        wd->geometry().polyline(2, p);
        return true;
    }
};

// A drawable of a database (its id is only compared).
struct PersistentDot : Dot
{
    // The object's own address serves as an id that is not null and differs between live objects.
    // It points to no OdDbStub, so it must never be dereferenced.
    OdDbStub* id() const override { return reinterpret_cast<OdDbStub*>(const_cast<PersistentDot*>(this)); }
};

// Draws itself through a chain of others (a block inserting itself).
struct Chain : OdGiDrawable
{
    // Not owned; linking a chain back to an earlier element forms the cycle the recorder has to
    // break.
    const OdGiDrawable* next = nullptr;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        wd->geometry().draw(next);
        return true;
    }
};

// Draws as many points as it is asked, stopping when the graphics system
// says so.
struct Flood : OdGiDrawable
{
    int count = 0;
    // Mutable because subWorldDraw is const; it tells the test how far the loop got.
    mutable int drawn = 0;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        const OdGePoint3d p[2] = {{0, 0, 0}, {1, 0, 0}};
        // regenAbort is asked before each line, so the loop ends as soon as the recorder wants no
        // more.
        for (drawn = 0; drawn < count && !wd->regenAbort(); ++drawn)
            wd->geometry().polyline(2, p);
        return true;
    }
};
} // namespace

TEST_CASE("recorder: every primitive, trait and nesting entry")
{
    OdGiRecorder recorder;
    Dot dot;
    Everything everything;
    everything.nested = &dot;
    recorder.draw(&everything);
    using P = OdGiRecordedPrimitive;
    // The checks below address entries by their place in this list: 6 is the text, 7 the shell, 10
    // and 11 the pushes, 12 to 14 the nested drawable. A primitive added to Everything shifts the
    // ones after it.
    const std::vector<Kind> expected = {P::kPolyline,      P::kPolygon,   P::kCircle,      P::kCircularArc,
                                        P::kEllipArc,      P::kNurbs,     P::kText,        P::kShell,
                                        P::kXline,         P::kRay,       P::kPushTransform, P::kPushClip,
                                        P::kNestedBegin,   P::kPolyline,  P::kNestedEnd,   P::kPopClip,
                                        P::kPopTransform};
    CHECK(kinds(recorder) == expected);
    const auto& p = recorder.primitives();
    CHECK(p[0].traits.color == OdCmEntityColor::byACI(1));
    CHECK(p[0].marker == 7);
    // An entry keeps the traits in force when it was drawn; the later setFillType does not reach
    // back to it.
    CHECK(p[0].traits.fillType == kOdGiFillNever);
    CHECK(p[1].traits.fillType == kOdGiFillAlways);
    CHECK(p[3].sweep == doctest::Approx(kPi / 2));
    // Optional parts such as text, transform and clip are tested before use, as a missing one
    // would be dereferenced in the next check.
    REQUIRE(bool(p[6].text));
    CHECK(p[6].text->text == OdString("abc"));
    CHECK(p[6].text->style.textSize() == 2.5);
    CHECK(p[7].faces == std::vector<OdInt32>{3, 0, 1, 2});
    REQUIRE(bool(p[10].transform));
    CHECK(near(*p[10].transform * OdGePoint3d(0, 0, 0), {10, 0, 0}));
    REQUIRE(bool(p[11].clip));
    CHECK(p[11].clip->points.size() == 2);
    // The nested drawable's own traits, its begin entry with the drawing's;
    // a drawable outside the drawing is part of the one that draws it: its
    // ByBlock colour is the drawing's, as a block's contents take their
    // reference's.
    CHECK(p[12].drawable == &dot);
    CHECK(p[12].traits.color == OdCmEntityColor::byACI(1));
    CHECK(p[13].traits.color == OdCmEntityColor::byACI(1));
    // Depth rises for the contents of the nested drawable only; its end entry is already back at
    // the level of the drawing.
    CHECK(p[13].depth == 1);
    CHECK(p[14].depth == 0);
    // The drawing's traits are back after the nested drawable.
    CHECK(recorder.currentTraits().color == OdCmEntityColor::byACI(1));

    // Not expanded: a nested drawable with an id is a reference (an empty
    // pair); one without an id is expanded all the same.
    recorder.clear();
    recorder.setExpandNested(false);
    recorder.draw(&everything);
    // dot reports no id of its own, so entry 13 is its polyline and not the end of an empty pair.
    CHECK(kinds(recorder)[13] == P::kPolyline);
    PersistentDot persistent;
    everything.nested = &persistent;
    // clear() drops the recorded primitives but keeps the expansion setting, on which the empty
    // pair below depends.
    recorder.clear();
    recorder.draw(&everything);
    CHECK(kinds(recorder)[12] == P::kNestedBegin);
    // The id in the begin entry is what lets a reader of the recording find the drawable that was
    // not expanded.
    CHECK(recorder.primitives()[12].drawableId == persistent.id());
    CHECK(kinds(recorder)[13] == P::kNestedEnd);
    // The same recorder and drawable serve the next check, so both are put back.
    recorder.setExpandNested(true);
    everything.nested = &dot;

    // Transforms a drawable leaves pushed are popped after it.
    recorder.clear();
    everything.pushesLeft = 3;
    recorder.draw(&everything);
    int balance = 0;
    for (const auto& e : recorder.primitives())
        balance += e.kind == P::kPushTransform ? 1 : e.kind == P::kPopTransform ? -1 : 0;
    // Everything now pushes 1 + 3 transforms and pops one, so the recorder has to add three pops
    // for the sum to come to 0.
    CHECK(balance == 0);
}

TEST_CASE("recorder: cycles, nesting depth and the primitive limit")
{
    OdGiRecorder recorder;
    // a -> b -> c -> a: the second a is not drawn again.
    Chain a, b, c;
    a.next = &b;
    b.next = &c;
    c.next = &a;
    // The recorder must end this walk itself, as no Chain checks whether it is already being
    // drawn.
    recorder.draw(&a);
    CHECK(recorder.cycleFound());
    int begins = 0;
    bool cycleMarked = false;
    for (const auto& e : recorder.primitives()) {
        begins += e.kind == OdGiRecordedPrimitive::kNestedBegin;
        // The repeated a gets a begin entry marked as a cycle, so the place where the drawing was
        // cut stays visible in the recording.
        cycleMarked = cycleMarked || (e.kind == OdGiRecordedPrimitive::kNestedBegin && e.cycle && e.drawable == &a);
    }
    // b, c and the repeated a each have a begin entry; the outermost a, passed to draw() directly,
    // has none.
    CHECK(begins == 3);
    CHECK(cycleMarked);

    // A deep chain without cycle stops at the nesting limit.
    std::vector<Chain> deep(OdGiRecorder::kMaxNesting + 10);
    // The vector gets its full size beforehand, because growing it would move the elements and
    // leave the next pointers dangling.
    for (size_t i = 0; i + 1 < deep.size(); ++i)
        deep[i].next = &deep[i + 1];
    recorder.clear();
    recorder.draw(&deep[0]);
    // The nesting limit is reported through the same flag as a real cycle, so cycleFound() alone
    // does not tell which one stopped the drawing.
    CHECK(recorder.cycleFound());

    // Past the limit the drawable is told to stop.
    Flood flood;
    flood.count = 1000;
    recorder.clear();
    recorder.setPrimitiveLimit(100);
    recorder.draw(&flood);
    CHECK(recorder.primitives().size() == 100);
    CHECK(recorder.limitReached());
    // After the 100th line regenAbort turns true, and the remaining 900 are not even attempted.
    CHECK(flood.drawn == 100);
}

TEST_CASE("entities: world draw of lines, circles, arcs and lightweight polylines")
{
    // doctest runs the case anew from its start for each SUBCASE, so each of them begins with an
    // empty recorder.
    OdGiRecorder recorder;
    SUBCASE("a line and a line with a coordinate that is not finite")
    {
        OdDbLine line({0, 0, 0}, {100, 0, 0});
        recorder.draw(&line);
        REQUIRE(recorder.primitives().size() == 1);
        CHECK(recorder.primitives()[0].points == std::vector<OdGePoint3d>{{0, 0, 0}, {100, 0, 0}});
        OdDbLine bad({0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
        recorder.clear();
        recorder.draw(&bad);
        // A coordinate that is not finite suppresses the whole line, so NaN does not reach those
        // who read the recording.
        CHECK(recorder.primitives().empty());
    }
    SUBCASE("arcs: the sweep from the start to the end angle, counter-clockwise")
    {
        struct Row
        {
            double start, end, sweep;
            OdGeVector3d startVector;
        };
        // The sweep is end minus start, plus a full turn where that is not positive: 90 - 270 +
        // 360 = 180 degrees in the second row. Equal angles give a whole turn, not an empty arc.
        // The start vector is the cosine and sine of the start angle.
        const Row rows[] = {
            {0, kPi / 2, kPi / 2, {1, 0, 0}},
            {3 * kPi / 2, kPi / 2, kPi, {0, -1, 0}},
            {kPi, kPi, 2 * kPi, {-1, 0, 0}},
        };
        for (const Row& row : rows) {
            OdDbArc arc;
            arc.setCenter({1, 2, 0});
            arc.setRadius(3);
            arc.setStartAngle(row.start);
            arc.setEndAngle(row.end);
            recorder.clear();
            recorder.draw(&arc);
            REQUIRE(recorder.primitives().size() == 1);
            const auto& p = recorder.primitives()[0];
            CHECK(p.kind == OdGiRecordedPrimitive::kCircularArc);
            CHECK(p.sweep == doctest::Approx(row.sweep));
            // Normalised first, so the check concerns the direction alone and not the length of
            // the recorded vector.
            CHECK(near(p.startVector.normal(), row.startVector));
            CHECK(p.radius == 3);
        }
        OdDbCircle circle;
        circle.setCenter({1, 1, 0});
        circle.setRadius(10);
        recorder.clear();
        recorder.draw(&circle);
        REQUIRE(recorder.primitives().size() == 1);
        CHECK(recorder.primitives()[0].kind == OdGiRecordedPrimitive::kCircle);
        CHECK(recorder.primitives()[0].radius == 10);
    }
    SUBCASE("a lightweight polyline: straight runs, bulges as arcs, the closing segment")
    {
        OdDbPolyline pline;
        pline.addVertexAt(0, {0, 0});
        pline.addVertexAt(1, {10, 0}, 1.0); // a half circle to (10, 10), counter-clockwise
        pline.addVertexAt(2, {10, 10});
        pline.addVertexAt(3, {0, 10});
        pline.setClosed(true);
        pline.setElevation(5);
        recorder.draw(&pline);
        using P = OdGiRecordedPrimitive;
        // Neighbouring straight segments are gathered into one polyline and a bulge breaks the
        // run, so the four segments give three primitives inside one transform.
        CHECK(kinds(recorder) ==
              std::vector<Kind>{P::kPushTransform, P::kPolyline, P::kCircularArc, P::kPolyline, P::kPopTransform});
        const auto& p = recorder.primitives();
        // The elevation is carried by the transform alone; the recorded points stay in the
        // polyline's own plane at z = 0.
        CHECK(near(*p[0].transform * OdGePoint3d(1, 2, 0), {1, 2, 5}));
        // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. The
        // chord from (10, 0) to (10, 10) is then a diameter: centre (10, 5), radius 5, starting
        // downwards from the centre.
        CHECK(near(p[2].points[0], {10, 5, 0}));
        CHECK(p[2].radius == doctest::Approx(5));
        CHECK(p[2].sweep == doctest::Approx(kPi));
        CHECK(near(p[2].startVector.normal(), {0, -1, 0}));
        // From (10, 10) to (0, 10) and back to the start.
        CHECK(p[3].points == std::vector<OdGePoint3d>{{10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    }
    SUBCASE("a clockwise bulge puts the centre on the right")
    {
        OdDbPolyline pline;
        pline.addVertexAt(0, {0, 0}, -1.0);
        pline.addVertexAt(1, {10, 0});
        recorder.draw(&pline);
        // The push, the arc and the pop: without a straight segment no polyline is recorded.
        REQUIRE(recorder.primitives().size() == 3);
        const auto& arc = recorder.primitives()[1];
        CHECK(near(arc.points[0], {5, 0, 0}));
        // The sign of the bulge passes into the sweep, so a negative sweep means clockwise.
        CHECK(arc.sweep == doctest::Approx(-kPi));
    }
}

TEST_CASE("entities: attributes from the entity's properties")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbLine line({0, 0, 0}, {1, 0, 0});
    line.setColor(OdCmEntityColor(10, 20, 30));
    line.setLineWeight(OdDb::kLnWt025);
    line.setLinetypeScale(2.0);
    line.setTransparency(OdCmTransparency(OdUInt8(128)));
    OdGiRecorder recorder;
    // draw() hands back the drawable's attribute flags, so a caller learns what it drew without
    // asking again.
    CHECK(recorder.draw(&line) == OdGiDrawable::kDrawableIsAnEntity);
    // A copy, since the recorder is used again below; at(0) throws if nothing was recorded.
    const OdGiRecordedTraits t = recorder.primitives().at(0).traits;
    CHECK(t.color == OdCmEntityColor(10, 20, 30));
    CHECK(t.lineWeight == OdDb::kLnWt025);
    CHECK(t.lineTypeScale == 2.0);
    CHECK(t.transparency == OdCmTransparency(OdUInt8(128)));
    // Outside a database it has no layer record.
    CHECK(t.layer == nullptr);
    line.setVisibility(false);
    // The flags are bits of one value, so the invisible bit is masked out rather than compared as
    // a whole.
    CHECK((recorder.draw(&line) & OdGiDrawable::kDrawableIsInvisible) != 0);
}

TEST_CASE("views: camera, matrices, zoom and pan")
{
    OdGsView view;
    view.setDeviceSize(200, 100);
    REQUIRE(view.zoomWindow({0, 0}, {10, 10}));
    // The window's centre is the device's centre; the height wins.
    CHECK(near2(view.worldToDevice({5, 5, 0}), {100, 50}));
    // The width would allow 200 / 10 = 20 pixels a unit, the height 100 / 10 = 10. The smaller one
    // shows the whole window, so the width covers 200 / 10 = 20 units.
    CHECK(view.pixelsPerUnit() == doctest::Approx(10.0));
    CHECK(view.visibleFieldWidth() == doctest::Approx(20.0));
    // y runs downwards on the device.
    CHECK(near2(view.worldToDevice({5, 10, 0}), {100, 0}));
    // The device's lower left corner is half the visible width left of the centre: 5 - 20 / 2 =
    // -5.
    CHECK(near(view.deviceToWorld({0, 100}), {-5, 0, 0}));
    // Read from right to left: world to camera, camera to projection, projection to pixels.
    // Changing the order changes the result.
    CHECK(view.worldToDeviceMatrix().isEqualTo(view.screenMatrix() * view.projectionMatrix() * view.viewingMatrix()));
    CHECK((view.deviceToWorldMatrix() * view.worldToDeviceMatrix()).isIdentity(1e-9));

    // A pan of (10, 0) moves the drawing 10 units' pixels to the left.
    view.pan({10, 0, 0});
    // The centre moved to x = 15, so x = 5 lies 10 units or 100 pixels to its left: 100 - 100 = 0.
    CHECK(near2(view.worldToDevice({5, 5, 0}), {0, 50}));

    // Zoom about a device point keeps the world point under it.
    const OdGePoint3d under = view.deviceToWorld({30, 70});
    // The factor multiplies the scale, 10 * 4 = 40 pixels a unit, while the centre shifts to hold
    // the given point.
    view.zoomAt(4.0, {30, 70});
    CHECK(near2(view.worldToDevice(under), {30, 70}));
    CHECK(view.pixelsPerUnit() == doctest::Approx(40.0));

    // Broken requests leave the view as it is.
    const OdGeMatrix3d before = view.worldToDeviceMatrix();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A minimum above the maximum is how extents look before any point is added, so an empty
    // drawing leads here.
    CHECK_FALSE(view.zoomExtents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20)));
    CHECK_FALSE(view.zoomExtents({nan, 0, 0}, {1, 1, 1}));
    // A window without width would need an infinite scale.
    CHECK_FALSE(view.zoomWindow({0, 0}, {0, 5}));
    view.zoom(0.0);
    view.zoom(nan);
    view.pan({nan, 0, 0});
    // zoom and pan return no result that is checked here, so the unchanged matrix is the proof
    // that the bad values were ignored.
    CHECK(view.worldToDeviceMatrix().isEqualTo(before));

    // Extents of a single point: one unit about it.
    REQUIRE(view.zoomExtents({3, 3, 0}, {3, 3, 0}));
    // Without a size to fit, the scale comes from a height of one unit, and the point itself lands
    // in the middle of the 200 by 100 device.
    CHECK(near2(view.worldToDevice({3, 3, 0}), {100, 50}));
    CHECK(view.visibleFieldHeight() == doctest::Approx(1.0));

    // A view from the side: looking along -X, Z up.
    view.setView({10, 0, 0}, {0, 0, 0}, {0, 0, 1}, 10, 10);
    // The view's right is direction x up: (-1, 0, 0) x (0, 0, 1) = (0, 1, 0), so world Y becomes
    // view X and world Z becomes view Y.
    CHECK(near(view.viewingMatrix() * OdGePoint3d(0, 1, 0), {1, 0, 0}));
    CHECK(near(view.viewingMatrix() * OdGePoint3d(0, 0, 1), {0, 1, 0}));
    // An up vector along the direction is replaced by a perpendicular one.
    view.setView({0, 0, 5}, {0, 0, 0}, {0, 0, 1}, 10, 10);
    // The up vector passed in is parallel to the direction (0, 0, -1) and would leave the view
    // without a right axis.
    CHECK(std::fabs(view.upVector().dotProduct(view.viewDirection())) < 1e-12);
    CHECK(view.upVector().length() == doctest::Approx(1.0));
}

TEST_CASE("devices: views, size, viewports and palette")
{
    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    // The rectangle takes both x limits first and then both y limits: 400 wide and 300 high.
    device->onSize(OdGsDCRect(0, 400, 0, 300));
    OdGsViewPtr a = device->createView(), b = device->createView();
    device->addView(a.get());
    // Inserted at 0, b moves ahead of a, which was added first.
    device->insertView(0, b.get());
    CHECK(device->numViews() == 2);
    CHECK(device->viewAt(0) == b.get());
    CHECK(a->device() == device.get());
    // The right half of the window.
    a->setViewport(OdGePoint2d(0.5, 0), OdGePoint2d(1, 1));
    OdGsDCRect rect;
    a->getViewport(rect);
    // The fractions are taken of the device size: x from 0.5 * 400 = 200 to 400, y over the full
    // height.
    CHECK(rect == OdGsDCRect(200, 400, 0, 300));
    a->zoomWindow({-1, -1}, {1, 1});
    // The window's centre maps to the middle of the viewport, not of the device: (200 + 400) / 2 =
    // 300 and 300 / 2 = 150.
    CHECK(near2(a->worldToDevice({0, 0, 0}), {300, 150}));
    b->setViewport(OdGsDCRect(0, 100, 200, 300));
    OdGePoint2d ll, ur;
    b->getViewport(ll, ur);
    // Fractions count upwards from the bottom while device y runs downwards: y = 300 becomes 0 and
    // y = 200 becomes (300 - 200) / 300 = 1/3.
    CHECK(near2(ll, {0, 0}));
    CHECK(near2(ur, {0.25, 1.0 / 3.0}));

    device->setBackgroundColor(ODRGB(255, 255, 255));
    int count = 0;
    const ODCOLORREF* palette = device->getLogicalPalette(count);
    CHECK(count == 256);
    // Entry 0 follows the background colour set above, while entry 1 is red, as colour index 1 is.
    CHECK(palette[0] == ODRGB(255, 255, 255));
    CHECK(palette[1] == ODRGB(255, 0, 0));

    CHECK(device->eraseView(a.get()));
    // The view outlives its removal because a still holds a reference; only its link to the device
    // is cut, and a second removal finds nothing.
    CHECK(a->device() == nullptr);
    CHECK_FALSE(device->eraseView(a.get()));
    device->eraseAllViews();
    CHECK(device->numViews() == 0);
}
