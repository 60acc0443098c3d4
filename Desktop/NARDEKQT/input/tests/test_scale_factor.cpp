/*
 * Checks how CKrUserIOImpl turns a scale text into a factor and how it holds points against the
 * drawing limits. Each scale case hands ParseScaleFactor a text and a stub view with a 10 x 10
 * field; a text in x gives its own number, a plain number is measured against the limits and the
 * view's picture, and one in xp may also write the view height of the viewport the view shows. The
 * view keeps its picture box and viewport id between calls, so later steps of a case build on
 * earlier ones. The limits case switches LIMCHECK in the database and ends with a scripted point
 * request.
 */
#include "KrDrawingQueries.h"
#include "KrInputTestWorld.h"
#include "KrUserIOImpl.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include "OdGsView.h"
#include <QDir>
#include <QFileInfo>
#include <doctest/doctest.h>

namespace {
// A view whose picture covers the given box of eye coordinates.
class ScaleTestView : public OdGsView
{
public:
    // A default box is not valid, so the result is false until a test fills in shown; that is how
    // a view with nothing in it is played.
    bool viewExtents(OdGeExtents3d& extents) override
    {
        extents = shown;
        return shown.isValidExtents();
    }
    OdGeExtents3d shown;
};

// A plan view of 10 x 10 drawing units about the origin.
void planView(OdGsView& view)
{
    view.setDeviceSize(100, 100);
    // Looking straight down at the origin with Y up, eye coordinates equal drawing coordinates, so
    // the tests can write picture boxes in drawing units.
    view.setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 10.0, 10.0);
}
} // namespace

TEST_CASE("scale texts: nX, n/m, malformed and non-positive numbers")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    OdStaticRxObject<ScaleTestView> view;
    planView(view);
    // 1/4x is 1 / 4 = 0.25 and 1e1x reads an exponent, giving 10. Leading blanks pass, but a blank
    // between number and x does not. 2xp gives the plain 2 here, where the view was given no
    // viewport object.
    const struct
    {
        const char* text;
        int code;
        double value;
    } rows[] = {
        {"2x", 5100, 2.0},     {"2X", 5100, 2.0},    {"  1.5x", 5100, 1.5}, {"1/4x", 5100, 0.25},
        {".5x", 5100, 0.5},    {"1e1x", 5100, 10.0}, {"2xp", 5100, 2.0},    {"1/0", -5001, 0.0},
        {"1/0x", -5001, 0.0},  {"1/x", -5001, 0.0},  {"3q", -5001, 0.0},    {"x", -5001, 0.0},
        {"", -5001, 0.0},      {"0x", -5001, 0.0},   {"-2x", -5001, 0.0},   {"0xp", -5001, 0.0},
        {"-1/2x", -5001, 0.0}, {"2 x", -5001, 0.0},
    };
    for (const auto& row : rows) {
        CAPTURE(row.text);
        // Reset for each row, so the 0.0 expected of a refused text cannot be a number left by the
        // row before.
        double value = 0.0;
        CHECK(io.ParseScaleFactor(&value, row.text, &view) == row.code);
        CHECK(value == doctest::Approx(row.value));
    }
    CHECK(io.ParseScaleFactor(nullptr, "2x", &view) == -5001);
}

TEST_CASE("scale texts relative to the limits: the field over what the view and the limits cover")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    InputTestDatabase* database = world.document->Database();
    OdStaticRxObject<ScaleTestView> view;
    planView(view);
    database->setPoint("LIMMIN", OdGePoint3d(0, 0, 0));
    database->setPoint("LIMMAX", OdGePoint3d(20, 10, 0));
    double value = 0.0;
    // Nothing shown: the limits alone, 20 x 10 in a field of 10 x 10.
    CHECK(io.ParseScaleFactor(&value, "2", &view) == 5100);
    // The limits fill the field at min(10 / 20, 10 / 10) = 0.5, and 2 x 0.5 = 1.
    CHECK(value == doctest::Approx(1.0));
    CHECK(io.ParseScaleFactor(&value, "1", &view) == 5100);
    CHECK(value == doctest::Approx(0.5));
    // A picture from -15 to 15 across and -5 to 5 up widens the box to
    // 35 x 15: the width decides.
    view.shown = OdGeExtents3d(OdGePoint3d(-15, -5, 0), OdGePoint3d(15, 5, 0));
    CHECK(io.ParseScaleFactor(&value, "1", &view) == 5100);
    // The joined box runs from -15 to 20 across and from -5 to 10 up. 10 / 35 is smaller than 10 /
    // 15, so the width sets the factor.
    CHECK(value == doctest::Approx(10.0 / 35.0));
    // Limits of no width refuse the scale, whatever the view shows.
    database->setPoint("LIMMAX", OdGePoint3d(0, 10, 0));
    // A value no scale can give, to show that a refusal leaves the caller's number alone.
    value = -1.0;
    CHECK(io.ParseScaleFactor(&value, "2", &view) == -5001);
    CHECK(value == -1.0);
    CHECK(io.ParseScaleFactor(&value, "2", nullptr) == -5001);
}

TEST_CASE("nXP scales in a layout viewport set its view height from its height on the sheet")
{
    InputTestWorld world;
    InputTestDocument& document = *world.document;
    // Written by python3-ezdxf (data/paper_viewports.py): "Layout1" is
    // current; its viewports 3, 5 and 2 are 80 high on the sheet and show
    // 50 of model space.
    const QString file = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/paper_viewports.dxf"));
    OdSmartPtr<InputTestDatabase> paper = OdRxObjectImpl<InputTestDatabase>::createObject();
    paper->setAppServices(&world.host);
    OdStreamBufPtr stream = OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting);
    paper->readFile(stream.get());
    // The document must hold the drawing from the file before the requests below run, since they
    // look up the layout and its viewports there.
    document.database = paper;
    REQUIRE_FALSE(KrIsModelLayoutActive(paper.get()));
    OdDbObjectId sheet, floating;
    const OdDbObjectPtr space = paper->getPaperSpaceId().openObject();
    // Number 1 is the sheet's own viewport; the first other one in entity order serves as the
    // floating viewport.
    for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(space.get())->entityIds()) {
        const OdDbObjectPtr object = id.openObject();
        if (const auto* viewport = OdDbViewport::cast(object.get())) {
            if (viewport->number() == 1)
                sheet = id;
            else if (floating.isNull())
                floating = id;
        }
    }
    REQUIRE_FALSE(sheet.isNull());
    REQUIRE_FALSE(floating.isNull());
    // Opens the viewport anew at each call, so it reads what the database holds after
    // ParseScaleFactor has written.
    const auto viewHeight = [](const OdDbObjectId& id) {
        const OdDbObjectPtr object = id.openObject();
        return OdDbViewport::cast(object.get())->viewHeight();
    };
    REQUIRE(viewHeight(floating) == doctest::Approx(50.0));

    CKrUserIOImpl io(&document);
    OdStaticRxObject<ScaleTestView> view;
    planView(view);
    view.setViewportObjectId(floating);
    double value = 0.0;
    CHECK(io.ParseScaleFactor(&value, "0.5xp", &view) == 5100);
    // The scale has gone into the viewport itself, so the caller gets a factor of 1 and has
    // nothing left to zoom.
    CHECK(value == 1.0);
    // 80 on the sheet at half scale shows 80 / 0.5 = 160 of model space.
    CHECK(viewHeight(floating) == doctest::Approx(160.0));
    // Refused numbers write nothing.
    for (const char* text : {"0xp", "-1xp", "1/0xp"}) {
        CAPTURE(text);
        CHECK(io.ParseScaleFactor(&value, text, &view) == -5001);
        // Still the 160 of the accepted text above, not the 50 from the file.
        CHECK(viewHeight(floating) == doctest::Approx(160.0));
    }
    // The sheet's own view: the number as it is, nothing written.
    view.setViewportObjectId(sheet);
    const double sheetHeight = viewHeight(sheet);
    CHECK(io.ParseScaleFactor(&value, "2xp", &view) == 5100);
    CHECK(value == 2.0);
    CHECK(viewHeight(sheet) == sheetHeight);
    // A view said to show an object that is no viewport.
    view.setViewportObjectId(paper->getPaperSpaceId());
    // The paper space id names a block table record, so opening it works but taking it as a
    // viewport throws.
    CHECK_THROWS_AS(io.ParseScaleFactor(&value, "2xp", &view), OdError_NotThatKindOfClass);
}

TEST_CASE("points against the drawing limits: edges included, off without LIMCHECK, passed under flag 0x08")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    InputTestDatabase* database = world.document->Database();
    database->setPoint("LIMMIN", OdGePoint3d(0, 0, 0));
    database->setPoint("LIMMAX", OdGePoint3d(10, 5, 0));
    const struct
    {
        OdGePoint3d point;
        bool inside;
    } rows[] = {
        {{0, 0, 0}, true},    {{10, 5, 0}, true},   {{10, 2, 0}, true}, {{5, 5, 100}, true}, // z is not tested
        {{10.001, 2, 0}, false}, {{5, -0.1, 0}, false}, {{-1, 6, 0}, false},
    };
    for (const auto& row : rows) {
        CAPTURE(row.point.x);
        CAPTURE(row.point.y);
        // Set again in each pass, because the second half of the pass before left it at 0.
        database->setInt("LIMCHECK", 1);
        CHECK(io.CheckLimits(row.point) == row.inside);
        database->setInt("LIMCHECK", 0);
        CHECK(io.CheckLimits(row.point));
    }
    // A request whose input flags hold 0x08 takes a point outside.
    database->setInt("LIMCHECK", 1);
    world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(20, 20, 0));
    // InitGet comes before the request it applies to. LIMCHECK is on again, so only flag 0x08 can
    // let (20, 20) pass limits that end at (10, 5).
    io.InitGet(0x08);
    OdGePoint3d point;
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(point == OdGePoint3d(20, 20, 0));
    // The single answer was used, and no second asking was needed.
    CHECK(world.services.script.answers.isEmpty());
}
