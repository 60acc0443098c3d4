// The C interface's point geometry, coordinate transforms and snap modes.
#include "KrAPIRecords.h"
#include "KrCApiTestSupport.h"
#include "OdDbEntities.h"
#include "OdDbDrawables.h"
#include "OdGeLinearEnt3d.h"
#include <doctest/doctest.h>
#include <cmath>
#include <cstring>
#include <string>

using namespace KrCApiTest;

// Checks the C interface's point functions against tables of inputs with results worked out by
// hand. Plain geometry needs nothing but a CHvtWrapper, while the transforms and snap modes run on
// the CKrAPI2 of an ApiDrawing with an ActiveDocument in place, and the transform cases set header
// variables such as UCSORG, TILEMODE and CVPORT before the calls that depend on them. Success is
// 5100 and refusal -5001, and many outputs are preset so that a refused call shows whether it
// wrote anything. The last case tests the geometry kit's own line helpers without the interface.
TEST_CASE("the C interface's angle, distance and polar point of points")
{
    CHvtWrapper api;
    const double origin[3] = {0, 0, 0};
    const struct
    {
        // Only X and Y count for the angle: the row with Z = 5 still gives 0.
        double to[3];
        double angle;
    } angles[] = {
        {{-1, 1e-11, 0}, 3.141592653589793}, // dy below 1e-10: the X axis
        {{0, -2, 0}, 4.71238898038469},
        {{0, 3, 0}, 1.5707963267948966},
        {{2, 1e-11, 5}, 0.0},
        {{1, -1, 0}, 7 * std::atan(1.0)}, // negative atan2 comes up to 0..2 pi
    };
    for (const auto& c : angles) {
        CAPTURE(c.to[1]);
        // The tolerance is tight on purpose: a plain atan2 for (-1, 1e-11) would miss pi by 1e-11,
        // far more than 1e-14 allows. For (1, -1) atan2 gives -pi/4, and adding 2 pi makes 7 pi/4,
        // which is 7 * atan(1).
        CHECK(api.PointAngle(origin, c.to) == doctest::Approx(c.angle).epsilon(1e-14));
    }
    const double a[3] = {1, 2, 3}, b[3] = {4, 6, 15};
    // The differences are 3, 4 and 12, so the root of 9 + 16 + 144 is 13; without Z it would be 5.
    CHECK(api.PointDistance(a, b) == doctest::Approx(13.0));
    double polar[3];
    // The angle is pi/2, so the point moves 5 along Y from (1, 2) to (1, 7) and keeps the Z of its
    // start.
    api.PolarPoint(a, std::atan(1.0) * 2, 5, polar);
    CHECK(polar[0] == doctest::Approx(1.0));
    CHECK(polar[1] == doctest::Approx(7.0));
    CHECK(polar[2] == 3.0);
}

TEST_CASE("the C interface intersects lines and segments")
{
    CHvtWrapper api;
    const struct
    {
        // The lines are pq and rs. When the two ends of one coincide it is a point, and it must
        // then lie between the other's ends even with onSegments 0: X = 3 is found on 0..10, X =
        // 13 is refused both ways.
        double p[3], q[3], r[3], s[3];
        // Nonzero limits the meeting point to both segments, 0 extends them to full lines. The
        // lines y = x and y = 10 - x meet at (5, 5), beyond the ends of the short segments, so the
        // same input fails with 1 and succeeds with 0.
        int onSegments;
        int status;
        double x, y;
    } cases[] = {
        {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, 1, 5100, 5, 5},
        {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, 0, 5100, 5, 5},
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, 1, -5001, 0, 0}, // parallel
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, 0, -5001, 0, 0},
        {{0, 0, 0}, {1, 1, 0}, {0, 10, 0}, {1, 9, 0}, 1, -5001, 0, 0}, // segments do not meet
        {{0, 0, 0}, {1, 1, 0}, {0, 10, 0}, {1, 9, 0}, 0, 5100, 5, 5},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, 0, -5001, 0, 0},   // skew lines
        {{3, 0, 0}, {3, 0, 0}, {0, 0, 0}, {10, 0, 0}, 1, 5100, 3, 0},   // a point inside rs
        {{3, 0, 0}, {3, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0, 5100, 3, 0},
        {{13, 0, 0}, {13, 0, 0}, {0, 0, 0}, {10, 0, 0}, 1, -5001, 0, 0}, // outside rs
        {{13, 0, 0}, {13, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0, -5001, 0, 0},
        {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {2, 0, 0}, 1, 5100, 2, 0},     // r = s on pq
        {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, 0, 5100, 1, 1},     // both points, equal
        {{1, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 0}, 0, -5001, 0, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.p[0]);
        CAPTURE(c.r[1]);
        CAPTURE(c.onSegments);
        // No expected result uses -7, so an untouched array can be told from a written one.
        double out[3] = {-7, -7, -7};
        CHECK(api.IntersectLines(c.p, c.q, c.r, c.s, c.onSegments, out) == c.status);
        if (c.status == 5100) {
            CHECK(out[0] == doctest::Approx(c.x));
            CHECK(out[1] == doctest::Approx(c.y));
        } else {
            CHECK(out[0] == -7); // written only on success
        }
    }
}

TEST_CASE("the C interface transforms points between coordinate systems")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    CKrAPI2& api = drawing.api;
    // A UCS turned by 90 degrees about Z with its origin at (10, 10, 0).
    drawing.database->setHeaderVar(OdString("UCSORG"), OdResBuf::newRb(5009, OdGePoint3d(10, 10, 0)).get());
    // With X along world Y and Y along world -X, a UCS point (x, y) lies at world (10 - y, 10 +
    // x); (1, 0) therefore maps to (10, 11).
    drawing.database->setHeaderVar(OdString("UCSXDIR"), OdResBuf::newRb(5009, OdGePoint3d(0, 1, 0)).get());
    drawing.database->setHeaderVar(OdString("UCSYDIR"), OdResBuf::newRb(5009, OdGePoint3d(-1, 0, 0)).get());
    // A 5003 record names a coordinate system by its code: 0 world, 1 UCS, 2 display, 3 sheet
    // display.
    const auto code = [](short value) {
        hvt_resbufW record{};
        record.restype = 5003;
        record.resval.rint = value;
        return record;
    };
    const hvt_resbufW wcs = code(0), ucs = code(1), psdcs = code(3), bad = code(7);
    const double x[3] = {1, 0, 0};
    double out[3] = {};

    // Leaves an error number behind on purpose, so that the 0 read after the next call shows that
    // a success clears it.
    REQUIRE(drawing.RefuseASearch() == 106);
    // A displacement is turned but not shifted: (1, 0) becomes (0, 1), without the origin's 10.
    CHECK(api.TransformPointW(x, &ucs, &wcs, 1, out) == 5100);
    CHECK(drawing.Errno() == 0);
    // Approx scales its tolerance by 1 plus the larger value, so comparing with 0 allows about
    // 1e-12 here.
    CHECK(out[0] == doctest::Approx(0).epsilon(1e-12));
    CHECK(out[1] == doctest::Approx(1));
    CHECK(api.TransformPointW(x, &ucs, &wcs, 0, out) == 5100); // a point moves with the origin
    CHECK(out[0] == doctest::Approx(10));
    CHECK(out[1] == doctest::Approx(11));
    // The same array is input and output, so the call must finish reading the point before it
    // writes the result.
    CHECK(api.TransformPointW(out, &wcs, &ucs, 0, out) == 5100); // and back
    CHECK(out[0] == doctest::Approx(1));
    CHECK(out[1] == doctest::Approx(0).epsilon(1e-12));
    const double p[3] = {4, 5, 6};
    CHECK(api.TransformPointW(p, &wcs, &psdcs, 0, out) == 5100);
    CHECK((out[0] == 4 && out[1] == 5 && out[2] == 6));
    // The point comes back as given and is not taken through the UCS, which would have made it (5,
    // 14, 6). The way back from PSDCS is refused instead.
    CHECK(api.TransformPointW(p, &ucs, &psdcs, 0, out) == 5100);
    CHECK((out[0] == 4 && out[1] == 5 && out[2] == 6));
    CHECK(api.TransformPointW(p, &psdcs, &wcs, 0, out) == -5001);
    CHECK(api.TransformPointW(p, &psdcs, &ucs, 0, out) == -5001);
    CHECK(api.TransformPointW(p, &bad, &wcs, 0, out) == -5001);

    // A direction names the plane whose normal it is; a zero one is refused.
    hvt_resbufW up{};
    up.restype = 5009;
    // The normal has length 3, yet the point comes back unscaled, so only the direction counts.
    up.resval.rpoint[2] = 3;
    CHECK(api.TransformPointW(p, &up, &wcs, 0, out) == 5100);
    CHECK((out[0] == doctest::Approx(4) && out[1] == doctest::Approx(5) && out[2] == doctest::Approx(6)));
    hvt_resbufW alongX{};
    alongX.restype = 5009;
    alongX.resval.rpoint[0] = 2;
    const double onX[3] = {0, 0, 7};
    CHECK(api.TransformPointW(onX, &alongX, &wcs, 0, out) == 5100);
    // Z = 7 in the plane becomes X = 7 and not 14, although the normal has length 2.
    CHECK(out[0] == doctest::Approx(7)); // the plane's Z is world X
    hvt_resbufW zero{};
    zero.restype = 5009;
    CHECK(api.TransformPointW(p, &zero, &wcs, 0, out) == -5001);
    hvt_resbufW text{};
    text.restype = 5005;
    CHECK(api.TransformPointW(p, &text, &wcs, 0, out) == -5001);

    // The narrow twin gives the same.
    hvt_resbufA ucsA{}, wcsA{};
    ucsA.restype = 5003;
    wcsA.restype = 5003;
    const std::int16_t one = 1, none = 0;
    // The number goes in as two bytes at the start of the field; the rest of the record stays zero
    // from its initialiser.
    std::memcpy(&ucsA.resval.rint, &one, sizeof one);
    std::memcpy(&wcsA.resval.rint, &none, sizeof none);
    CHECK(api.TransformPointA(x, &ucsA, &wcsA, 1, out) == 5100);
    CHECK(out[1] == doctest::Approx(1));

}

// The order matters: the sheet is tried before it has viewports, then with three of them, and last
// with the model layout current while the viewports still exist.
TEST_CASE("the C interface transforms between a sheet viewport's display and the sheet")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    CKrAPI2& api = drawing.api;
    OdDbDatabase* db = drawing.database.get();
    const auto code = [](short value) {
        hvt_resbufW record{};
        record.restype = 5003;
        record.resval.rint = value;
        return record;
    };
    const hvt_resbufW dcs = code(2), psdcs = code(3);
    // Adds a viewport to the paper space block. Its scale is height over view height, and a
    // display point maps to centre + (point - viewCentre) * scale.
    const auto viewport = [&](short number, OdGePoint3d centre, double width, double height, OdGePoint2d viewCentre,
                              double viewHeight) {
        auto made = OdRxObjectImpl<OdDbViewport>::createObject();
        made->setNumber(number);
        made->setCenterPoint(centre);
        made->setWidth(width);
        made->setHeight(height);
        made->setViewCenter(viewCentre);
        made->setViewHeight(viewHeight);
        OdDbObjectPtr paper = db->getPaperSpaceId().openObject(OdDb::kForWrite);
        OdDbBlockTableRecord::cast(paper.get())->appendEntity(made.get());
    };
    const double at[3] = {110, 50, 0};
    double out[3] = {-7, -7, -7};

    // A sheet without viewports has no display to map.
    db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(5003, OdInt16(0)).get());
    CHECK(api.TransformPointW(at, &dcs, &psdcs, 0, out) == -5001);

    // The sheet's own viewport (scale 1) is never the one; viewport 2 shows
    // the view about (100, 50), 30 high, on a 3-high window about (5, 5):
    // scale 0.1. Viewport 3 shows the view about the origin, 100 high, on
    // a 10-high window about (20, 20).
    viewport(1, {0, 0, 0}, 100, 100, {0, 0}, 100);
    // (110, 50) lies 10 to the right of the view centre (100, 50); times 0.1 that is 1, so it
    // lands at (6, 5).
    viewport(2, {5, 5, 0}, 4, 3, {100, 50}, 30);
    viewport(3, {20, 20, 0}, 10, 10, {0, 0}, 100);
    const struct
    {
        // Selects the viewport that does the mapping. With 1 it is viewport 2; with 3 the same
        // point (110, 50) gives 20 + 11 = 31 and 20 + 5 = 25.
        short cvport;
        int from, to, displacement;
        double in[3];
        int status;
        double x, y;
    } cases[] = {
        {1, 2, 3, 0, {110, 50, 0}, 5100, 6, 5}, // the sheet is current: the first other viewport
        {1, 3, 2, 0, {6, 5, 0}, 5100, 110, 50},
        {1, 2, 3, 1, {10, 0, 0}, 5100, 1, 0}, // a displacement is only scaled
        {3, 2, 3, 0, {110, 50, 0}, 5100, 31, 25}, // working inside viewport 3
        {3, 3, 2, 0, {31, 25, 0}, 5100, 110, 50},
        {3, 3, 0, 0, {31, 25, 0}, -5001, 0, 0}, // PSDCS to the world stays refused
    };
    for (const auto& c : cases) {
        CAPTURE(c.cvport);
        CAPTURE(c.from);
        CAPTURE(c.displacement);
        // Has to be set before each call, because the rows switch between the sheet and viewport
        // 3.
        db->setHeaderVar(OdString("CVPORT"), OdResBuf::newRb(5003, c.cvport).get());
        const hvt_resbufW from = code(short(c.from)), to = code(short(c.to));
        CHECK(api.TransformPointW(c.in, &from, &to, c.displacement, out) == c.status);
        if (c.status == 5100) {
            CHECK(out[0] == doctest::Approx(c.x));
            CHECK(out[1] == doctest::Approx(c.y));
        }
    }

    // In the model layout there is no sheet to map to.
    db->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(5003, OdInt16(1)).get());
    CHECK(api.TransformPointW(at, &dcs, &psdcs, 0, out) == -5001);
    // Both directions are refused, although the viewports used above are still in the drawing.
    CHECK(api.TransformPointW(at, &psdcs, &dcs, 0, out) == -5001);
}

TEST_CASE("the C interface reads object snap mode strings")
{
    ApiDrawing drawing;
    ActiveDocument services(drawing.document);
    CKrAPI2& api = drawing.api;
    const struct
    {
        // Names are accepted in short form or in full, with an optional underscore, but too short
        // a form such as "app" or "_gce" is refused. Spaces may lead the string but not follow a
        // comma, and an empty string is valid while one of blanks is not.
        const wchar_t* modes;
        int status;
        // The modes' bits are added up: end 1 and mid 2 give 3, end 1 and int 32 give 33. "none"
        // and "from" stand alone and drop the "end" after them.
        int bits;
    } cases[] = {
        {L"end,mid", 5100, 3},   {L"_END,int", 5100, 33}, {L"center", 5100, 4},   {L"end, mid", -5001, 0},
        {L"none,end", 5100, 8192}, {L"from,end", 5100, 4096}, {L"end,", -5001, 0}, {L"   ", -5001, 0},
        {L"", 5100, 0},          {L"app", -5001, 0},      {L"appint", 5100, 2048}, {L"  qua", 5100, 16},
        {L"_gcen", 5100, 1024},  {L"_gce", -5001, 0},     {L"nxt,pnt,imp", 5100, 512 | 8 | 2048},
    };
    for (const auto& c : cases) {
        CAPTURE(QString::fromWCharArray(c.modes));
        // 77 is no expected result, so the comparison with 0 shows that a refused string also
        // resets the output.
        short bits = 77;
        CHECK(api.ParseOsnapModesW(c.modes, &bits) == c.status);
        CHECK(bits == c.bits);
    }
    short bits = 0;
    CHECK(api.ParseOsnapModesA("end,MID", &bits) == 5100);
    CHECK(bits == 3);
    CHECK(api.ParseOsnapModesW(nullptr, &bits) == -5001);
    // A token of any length is read whole, never beyond a buffer.
    const std::wstring longToken = L"end" + std::wstring(400, L'x');
    // Cut to its first letters this token of 403 characters would pass as "end", so the refusal
    // shows that its full length is compared.
    CHECK(api.ParseOsnapModesW(longToken.c_str(), &bits) == -5001);
    CHECK(bits == 0);

    const double point[3] = {0, 0, 0};
    double out[3] = {9, 9, 9};
    // ParseOsnapModesW accepts "from", but OsnapW refuses it as a mode to snap with, sets error
    // number 121 and leaves the output point alone.
    CHECK(api.OsnapW(point, L"from", out) == -5001);
    CHECK(drawing.Errno() == 121);
    CHECK(api.OsnapW(point, L"end,,mid", out) == -5001);
    CHECK(drawing.Errno() == 121);
    CHECK(out[0] == 9);
}

TEST_CASE("the kit's straight lines: parallel and crossing")
{
    const OdGeLine3d xAxis(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    // Stands upright above the X axis from Y = 5 to Y = 6 and does not reach it.
    const OdGeLineSeg3d high(OdGePoint3d(5, 5, 0), OdGePoint3d(5, 6, 0));
    OdGePoint3d at;
    CHECK_FALSE(odgeIsParallelTo(xAxis, high));
    // Extended to a full line through the same two points, it crosses the axis at (5, 0).
    CHECK(odgeIntersectWith(xAxis, OdGeLine3d(high.startPoint(), high.endPoint()), at));
    CHECK(at.x == doctest::Approx(5));
    CHECK_FALSE(odgeIntersectWith(xAxis, high, at)); // the segment stops above the axis
    // The segment runs in the opposite direction, towards -X, and still counts as parallel.
    CHECK(odgeIsParallelTo(xAxis, OdGeLineSeg3d(OdGePoint3d(0, 1, 0), OdGePoint3d(-3, 1, 0))));
}
