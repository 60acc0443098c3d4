// The kit's graphics devices: pictures of drawings, property resolution,
// picking, views of layouts, the cache, bad drawings and the screen device.
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdDbPolylines.h"
#include "OdGsDevices.h"
#include "OdGsWalker.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <doctest/doctest.h>
#include <limits>

namespace {
// A drawing with the tables every drawing has, to add to.
struct Drawing
{
    // The members are destroyed in reverse order, so the database goes first, then the services
    // that made it, then the folder its file lies in. Keep this order when adding members.
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;

    Drawing()
    {
        // The new database is written as DXF and read back, so a test starts from what the reader
        // builds out of a file and not from the state createDatabase() leaves in memory.
        OdDbDatabasePtr fresh = services.createDatabase();
        const QString path = dir.filePath(QStringLiteral("empty.dxf"));
        fresh->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        db = services.readFile(OdString(path));
    }

    // A failed open ends the test case at the REQUIRE. Callers mostly use the result as a
    // temporary, so it is let go at the end of the statement, before the next picture or pick
    // looks at the object. A caller that keeps it in a variable has to release it itself.
    template <class T>
    OdSmartPtr<T> open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite)
    {
        OdDbObjectPtr object;
        REQUIRE(id.openObject(object, mode) == eOk);
        return OdSmartPtr<T>(T::cast(object.get()));
    }
    // A null block id stands for model space. The line, circle and insert helpers pass their own
    // block argument on, so they share this default.
    OdDbObjectId add(OdDbEntity* entity, OdDbObjectId block = OdDbObjectId())
    {
        if (block.isNull())
            block = db->getModelSpaceId();
        return open<OdDbBlockTableRecord>(block)->appendEntity(entity);
    }
    // The colour is an ACI number: the tests use 1 for red and 3 for green, matching kRed and
    // kGreen below. The id returned is that of the record in the layer table.
    OdDbObjectId layer(const char* name, OdInt16 color)
    {
        auto record = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        record->setName(OdString(name));
        record->setColor(OdCmEntityColor::byACI(color));
        return open<OdDbSymbolTable>(db->getLayerTableId())->add(record.get());
    }
    OdDbObjectId block(const char* name)
    {
        auto record = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        record->setName(OdString(name));
        return open<OdDbSymbolTable>(db->getBlockTableId())->add(record.get());
    }
    OdDbObjectId line(const OdGePoint3d& a, const OdGePoint3d& b, OdDbObjectId block = OdDbObjectId())
    {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(a);
        line->setEndPoint(b);
        return add(line.get(), block);
    }
    OdDbObjectId circle(const OdGePoint3d& c, double r, OdDbObjectId block = OdDbObjectId())
    {
        auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter(c);
        circle->setRadius(r);
        return add(circle.get(), block);
    }
    // The block is given by name and not by id, so the record with that name is made with block()
    // first.
    OdDbObjectId insert(const char* name, const OdGePoint3d& at, OdDbObjectId block = OdDbObjectId())
    {
        auto ref = OdRxObjectImpl<OdDbBlockReference>::createObject();
        ref->setBlockName(OdString(name));
        ref->setPosition(at);
        return add(ref.get(), block);
    }
    // Each call draws the database anew, without a device kept between calls, so a changed layer
    // or entity shows in the next picture. The black background is what allBackground() counts.
    QImage picture(int w = 200, int h = 100)
    {
        OdGsPictureOptions options;
        options.background = ODRGB(0, 0, 0);
        return odgsPicture(db.get(), QSize(w, h), options);
    }
};

// A device of the given size showing model space.
struct Screen
{
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    OdGsViewPtr view;
    // The same object as view, seen as its implementation class for calls such as zoomToExtents()
    // and viewExtents(). It owns nothing and is valid only as long as view is.
    OdGsViewImpl* impl = nullptr;
    Screen(OdDbDatabase* db, int w, int h, OdDbObjectId block = OdDbObjectId())
    {
        // The rectangle takes both x bounds first, then both y bounds.
        device->onSize(OdGsDCRect(0, w, 0, h));
        device->setLogicalPalette(odcmAcadPalette(0), 256);
        // Zero is black, so allBackground() works on this device's image as it does on
        // Drawing::picture(). A test that wants another background sets it after construction.
        device->setBackgroundColor(0);
        view = device->createView();
        device->addView(view.get());
        impl = static_cast<OdGsViewImpl*>(view.get());
        OdDbObjectPtr object;
        // With no block given the screen shows model space; the layout tests pass paper space. The
        // block record itself is the drawable, so entities added to it after the screen is made
        // are shown and picked too.
        REQUIRE((block.isNull() ? db->getModelSpaceId() : block).openObject(object) == eOk);
        view->add(dynamic_cast<OdGiDrawable*>(object.get()), nullptr);
    }
    // The points are in device coordinates, so callers turn world points into pixels with
    // worldToDevice() first.
    std::vector<OdGsPickedPath> pick(OdGsView::SelectionMode mode, std::vector<OdGePoint2d> points)
    {
        return view->pick(points.data(), int(points.size()), mode);
    }
};

int countColor(const QImage& image, QRgb color)
{
    int n = 0;
    // The mask drops the alpha byte, so images with and without an alpha channel compare alike.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

// Columns holding the colour: the first and the last.
std::pair<int, int> columnsOf(const QImage& image, QRgb color)
{
    // Without a match the result stays (width, -1), which fails a check for a small first column
    // and a large last one, so a missing line can't pass as a wide one.
    int lo = image.width(), hi = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

// Compares the count of black pixels with the whole area. An image without pixels gives 0 on both
// sides and so counts as background.
bool allBackground(const QImage& image)
{
    return countColor(image, qRgb(0, 0, 0)) == image.width() * image.height();
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kWhite = qRgb(255, 255, 255);
} // namespace

TEST_CASE("pictures: a line's colour, its layer off or frozen, ByBlock through an insert")
{
    Drawing d;
    // The line gets no colour of its own, so red can only come from its layer.
    const OdDbObjectId layerA = d.layer("A", 1);
    const OdDbObjectId lineId = d.line({0, 0, 0}, {100, 0, 0});
    d.open<OdDbLine>(lineId)->setLayer(layerA);

    const QImage red = d.picture();
    REQUIRE(!red.isNull());
    CHECK(red.size() == QSize(200, 100));
    const auto [lo, hi] = columnsOf(red, kRed);
    // The width less the margin (2 % each side of 104 % of the drawing).
    CHECK(lo <= 5);
    // By that margin the 100 units cover 200 / 1.04, about 192 pixels, from column 4 to 196. The
    // bounds leave a pixel or two for rounding.
    CHECK(hi >= 194);
    CHECK(countColor(red, kRed) >= 190);
    // Red and black together fill all 20000 pixels, so no blended edge colour is present. The
    // exact colour counts in the other tests need that as well.
    CHECK(countColor(red, kRed) + countColor(red, qRgb(0, 0, 0)) == 200 * 100);

    // doctest runs the case from its top once for each subcase, so each one starts with a new
    // drawing and the red line; nothing done in one reaches the next.
    SUBCASE("layer off")
    {
        d.open<OdDbLayerTableRecord>(layerA)->setIsOff(true);
        CHECK(allBackground(d.picture()));
    }
    SUBCASE("layer frozen")
    {
        d.open<OdDbLayerTableRecord>(layerA)->setIsFrozen(true);
        CHECK(allBackground(d.picture()));
    }
    SUBCASE("ByBlock inside a block inserted with colour 3")
    {
        // The red line lies where the inserted one will, so it has to go before the colours are
        // counted.
        d.open<OdDbLine>(lineId)->erase();
        const OdDbObjectId b = d.block("B");
        const OdDbObjectId inner = d.line({0, 0, 0}, {100, 0, 0}, b);
        // ByBlock makes the line take the colour of the reference that draws it, here index 3,
        // green.
        d.open<OdDbLine>(inner)->setColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
        const OdDbObjectId ref = d.insert("B", {0, 0, 0});
        d.open<OdDbBlockReference>(ref)->setColorIndex(3);
        const QImage green = d.picture();
        CHECK(countColor(green, kGreen) >= 190);
        CHECK(countColor(green, kRed) == 0);
        // Nested twice: the outer reference's colour reaches through.
        const OdDbObjectId outer = d.block("OUTER");
        // This inner reference is ByBlock itself and hands on whatever colour its own parent has.
        d.open<OdDbBlockReference>(d.insert("B", {0, 0, 0}, outer))
            ->setColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
        // The green reference would draw over the same place as the nested one, so it is erased
        // first.
        d.open<OdDbBlockReference>(ref)->erase();
        const OdDbObjectId top = d.insert("OUTER", {0, 0, 0});
        d.open<OdDbBlockReference>(top)->setColorIndex(1);
        // The red passes two ByBlock steps: from the top reference to the one inside OUTER, and
        // from there to the line in B.
        CHECK(countColor(d.picture(), kRed) >= 190);
    }
}

TEST_CASE("pictures: an empty drawing shows its limits; scaled and rotated inserts land where they should")
{
    Drawing d;
    // 120 by 90 has the same 4 to 3 shape as the limits, so neither direction is padded more than
    // the other.
    Screen s(d.db.get(), 120, 90);
    s.impl->zoomToExtents();
    // LIMMIN/LIMMAX: (0, 0) to (12, 9) in a new drawing.
    const OdGePoint2d centre = s.view->worldToDevice({6, 4.5, 0});
    // The middle of the limits, (6, 4.5), must land in the middle of the device, 60 by 45,
    // whatever margin the zoom leaves.
    CHECK(centre.x == doctest::Approx(60.0));
    CHECK(centre.y == doctest::Approx(45.0));
    // With no entities there is no box to divide by, so the scale is checked to be a real number.
    CHECK(std::isfinite(s.view->pixelsPerUnit()));
    s.device->update();
    CHECK(allBackground(s.device->image()));

    // A block with a line along x, inserted at (10, 0) scaled 2 and turned a
    // quarter: the line runs from (10, 0) to (10, 20).
    const OdDbObjectId b = d.block("B");
    d.line({0, 0, 0}, {10, 0, 0}, b);
    const OdDbObjectId ref = d.insert("B", {10, 0, 0});
    // The reference is kept open for two changes and let go below, before the extents are asked
    // for.
    auto r = d.open<OdDbBlockReference>(ref);
    r->setScaleFactors({2, 2, 2});
    // The far end (10, 0) becomes (20, 0) by the scale, (0, 20) by the turn and (10, 20) by the
    // position. The cosine of a rounded quarter turn is not exactly 0, which is why the checks use
    // Approx.
    r->setRotation(3.14159265358979323846 / 2);
    r.release();
    OdGeExtents3d extents;
    // The screen was made and zoomed while the drawing was empty, so the box must come from model
    // space as it is now.
    REQUIRE(s.impl->drawablesExtents(extents));
    CHECK(extents.minPoint().x == doctest::Approx(10.0));
    CHECK(extents.minPoint().y == doctest::Approx(0.0));
    CHECK(extents.maxPoint().y == doctest::Approx(20.0));
}

TEST_CASE("picking: pick box, windows, polygons, fence and nested paths")
{
    Drawing d;
    const OdDbObjectId circle = d.circle({0, 0, 0}, 10);
    const OdDbObjectId line = d.line({20, 0, 0}, {30, 0, 0});
    Screen s(d.db.get(), 400, 200);
    // The window is 60 by 40 units on 400 by 200 pixels. Fitted whole, its height decides the
    // scale: 200 / 40 is 5 pixels a unit.
    REQUIRE(s.view->zoomWindow({-20, -20}, {40, 20}));
    // Test points are written in world units and turned into pixels here, so they stay right if
    // the window or the device size changes.
    const auto device = [&](double x, double y) { return s.view->worldToDevice({x, y, 0}); };
    // Reduces each path to its top-level entity, which keeps the order of the picks, so the
    // comparisons below check the order as well as the set.
    const auto ids = [](const std::vector<OdGsPickedPath>& paths) {
        std::vector<OdDbStub*> out;
        for (const auto& p : paths)
            out.push_back(p.top());
        return out;
    };
    s.view->setPickBoxSize(3);
    const OdGePoint2d rim = device(0, 10);
    CHECK(ids(s.pick(OdGsView::kPoint, {rim})) == std::vector<OdDbStub*>{circle});
    // 2 pixels off the rim still picks; the centre picks nothing.
    CHECK(ids(s.pick(OdGsView::kPoint, {OdGePoint2d(rim.x, rim.y - 2)})) == std::vector<OdDbStub*>{circle});
    // The centre is 10 units from the rim, far outside the pick box, and a circle has no filled
    // inside to hit.
    CHECK(s.pick(OdGsView::kPoint, {device(0, 0)}).empty());
    // A window around the line takes the line only; one that cuts the
    // circle takes nothing more.
    CHECK(ids(s.pick(OdGsView::kWindow, {device(15, -5), device(35, 5)})) == std::vector<OdDbStub*>{line});
    // The window starts at x 5 while the circle reaches to x 10, so the circle is only partly
    // inside and a plain window leaves it out.
    CHECK(ids(s.pick(OdGsView::kWindow, {device(5, -5), device(35, 5)})) == std::vector<OdDbStub*>{line});
    // A crossing window through both: both, in draw order.
    CHECK(ids(s.pick(OdGsView::kCrossing, {device(5, -5), device(25, 5)})) ==
          std::vector<OdDbStub*>{circle, line});
    // Polygons and a fence.
    CHECK(ids(s.pick(OdGsView::kWPoly, {device(15, -5), device(35, -5), device(35, 5), device(15, 5)})) ==
          std::vector<OdDbStub*>{line});
    // The triangle closes itself from the last point to the first. Its corner (5, -5) lies within
    // the circle, so its lower edge cuts the rim, and it holds the line's part from x 20 to 25.
    CHECK(ids(s.pick(OdGsView::kCPoly, {device(5, -5), device(25, -5), device(25, 5)})) ==
          std::vector<OdDbStub*>{circle, line});
    // At x 0 the fence cuts the circle at y 10 and -10; the line starts at x 20 and is not
    // touched.
    CHECK(ids(s.pick(OdGsView::kFence, {device(0, -15), device(0, 15)})) == std::vector<OdDbStub*>{circle});
    CHECK(ids(s.pick(OdGsView::kFence, {device(25, -15), device(25, 15)})) == std::vector<OdDbStub*>{line});
    // Too few points, or points that are not finite, select nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two points enclose no area, though they would do for a window or a fence.
    CHECK(s.pick(OdGsView::kWPoly, {device(15, -5), device(35, -5)}).empty());
    CHECK(s.pick(OdGsView::kPoint, {OdGePoint2d(nan, 0)}).empty());

    // An entity of a nested block: the reference, with the path to it.
    const OdDbObjectId b = d.block("NEST");
    const OdDbObjectId inner = d.circle({0, 0, 0}, 2, b);
    const OdDbObjectId ref = d.insert("NEST", {0, -15, 0});
    // The block's circle of radius 2 sits at (0, -15), so (2, -15) is on its rim. The large circle
    // ends at y -10 and can't be the one hit.
    const auto found = s.pick(OdGsView::kPoint, {device(2, -15)});
    REQUIRE(found.size() == 1);
    // The path runs from the outside in: the reference in model space first, then the entity
    // within the block.
    CHECK(found[0].ids == std::vector<OdDbStub*>{ref, inner});
}

TEST_CASE("picking after changes: moved entities, changed blocks, erased and added entities are found where they are")
{
    Drawing d;
    const OdDbObjectId a = d.line({0, 0, 0}, {10, 0, 0});
    const OdDbObjectId b = d.line({0, 10, 0}, {10, 10, 0});
    const OdDbObjectId nest = d.block("NEST");
    const OdDbObjectId inner = d.circle({0, 0, 0}, 2, nest);
    const OdDbObjectId ref = d.insert("NEST", {30, 0, 0});
    // Drawn under a transform of its own.
    auto polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
    polyline->addVertexAt(0, OdGePoint2d(40, -15));
    polyline->addVertexAt(1, OdGePoint2d(45, -15));
    const OdDbObjectId pline = d.add(polyline.get());
    Screen s(d.db.get(), 400, 200);
    // Again 60 by 40 units on 400 by 200 pixels, about 5 pixels a unit. The moves below are 2
    // units or more, well beyond a pick box of 3, so an old place and a new one can't be confused.
    REQUIRE(s.view->zoomWindow({-10, -20}, {50, 20}));
    s.view->setPickBoxSize(3);
    const auto at = [&](double x, double y) {
        std::vector<OdDbStub*> out;
        for (const auto& p : s.pick(OdGsView::kPoint, {s.view->worldToDevice({x, y, 0})}))
            out.push_back(p.top());
        return out;
    };
    using Ids = std::vector<OdDbStub*>;
    CHECK(at(5, 0) == Ids{a});
    CHECK(at(5, 10) == Ids{b});
    CHECK(at(32, 0) == Ids{ref});
    CHECK(at(42, -15) == Ids{pline});
    // The four picks above share one index, built by the first of them.
    REQUIRE(s.impl->pickIndexBuilds() == 1);

    // Changes that leave model space's entities as they were (nothing
    // painted between): the index follows them without being built again.
    d.open<OdDbLine>(a)->setStartPoint({0, 5, 0});
    // Moved by two separate opens, so the line passes through a slanted state; the pick after both
    // must see only the final one at y 5.
    d.open<OdDbLine>(a)->setEndPoint({10, 5, 0});
    CHECK(at(5, 5) == Ids{a});
    CHECK(at(5, 0).empty());
    // Only the circle in the block definition changes, not the reference in model space. The
    // reference's picked outline must still grow, from x 32 to x 34.
    d.open<OdDbCircle>(inner)->setRadius(4);
    CHECK(at(34, 0) == Ids{ref});
    CHECK(at(32, 0).empty());
    // This change comes through transformBy() and not through a setter of the entity, and must
    // reach the index all the same.
    REQUIRE(d.open<OdDbPolyline>(pline)->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0))) == eOk);
    CHECK(at(42, -10) == Ids{pline});
    CHECK(at(42, -15).empty());
    // The same line moves a second time, from y 5 to y -5, so the index must follow from the last
    // place and not from the one it was built with.
    d.open<OdDbLine>(a)->setStartPoint({0, -5, 0});
    d.open<OdDbLine>(a)->setEndPoint({10, -5, 0});
    CHECK(at(5, -5) == Ids{a});
    CHECK(at(5, 5).empty());
    // The line that was not touched is still found after its neighbours moved.
    CHECK(at(5, 10) == Ids{b});
    // A window finds the moved line where it is now, in draw order.
    std::vector<OdDbStub*> inWindow;
    // The window reaches down to y -6, so it takes the line at -5 but not the polyline, now at y
    // -10.
    for (const auto& p : s.pick(OdGsView::kCrossing, {s.view->worldToDevice({-1, -6, 0}), s.view->worldToDevice({40, 11, 0})}))
        inWindow.push_back(p.top());
    // The moved line comes first because it was added first; moving an entity does not change its
    // place in the order.
    CHECK(inWindow == Ids{a, b, ref});
    CHECK(s.impl->pickIndexBuilds() == 1);

    // Erased and added entities: built again.
    d.open<OdDbLine>(b)->erase(true);
    // This pick builds the index a second time, now without the erased line.
    CHECK(at(5, 10).empty());
    const OdDbObjectId c = d.line({0, -10, 0}, {10, -10, 0});
    // The added line makes the index out of date again, so this pick is the third build; the next
    // one reuses it, which gives the 3 checked below.
    CHECK(at(5, -10) == Ids{c});
    CHECK(at(5, -5) == Ids{a});
    CHECK(s.impl->pickIndexBuilds() == 3);
}

TEST_CASE("layouts: the sheet and a viewport showing model space cut to its frame")
{
    Drawing d;
    // A model-space line from far left to far right through the origin.
    d.line({-1000, 0, 0}, {1000, 0, 0});
    // The id of the layout's block, which takes the viewport as an entity and is what the screen
    // shows.
    const OdDbObjectId paper = d.db->getPaperSpaceId();
    REQUIRE(!paper.isNull());
    auto viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    // The frame is centred at (6, 4.5), 4 wide and 2 high, so it covers x 4 to 8 and y 3.5 to 5.5
    // on the sheet.
    viewport->setCenterPoint({6, 4.5, 0});
    viewport->setWidth(4);
    viewport->setHeight(2);
    viewport->setViewCenter({0, 0});
    // 20 model units in a frame 2 high make 10 model units for one on the sheet, so the frame
    // shows model x from -20 to 20 and the long line crosses it from side to side.
    viewport->setViewHeight(20);
    d.add(viewport.get(), paper);
    Screen s(d.db.get(), 240, 180, paper);
    // Blue replaces the black set by Screen, so the surroundings differ from both the white paper
    // and the black line.
    s.device->setBackgroundColor(ODRGB(0, 0, 255));
    // The sheet's limits, (0, 0) to (12, 9), with room around them.
    REQUIRE(s.view->zoomWindow({-3, -3}, {15, 12}));
    s.device->update();
    const QImage image = s.device->image();
    // Outside the sheet the layout background.
    CHECK((image.pixel(2, 2) & 0xFFFFFF) == 0x0000FFu);
    // On the sheet white paper, and the model line (colour 7: black on
    // paper) only within the viewport's frame.
    const auto paperAround = [&](double x, double y) {
        // Looks at the pixel and its neighbours above and below, so a line rounded to the next row
        // is still noticed. Only three white pixels count as bare paper.
        const OdGePoint2d p = s.view->worldToDevice({x, y, 0});
        int white = 0;
        for (int dy = -1; dy <= 1; ++dy)
            white += (image.pixel(int(p.x), int(p.y) + dy) & 0xFFFFFF) == 0xFFFFFFu;
        return white == 3;
    };
    // Sheet x 4.5 and 7.5 are just within the frame, so the line must show there; 2 and 10 are
    // outside and must be bare, though the model line runs on far beyond them.
    CHECK_FALSE(paperAround(4.5, 4.5));
    CHECK_FALSE(paperAround(7.5, 4.5));
    CHECK(paperAround(2, 4.5));
    CHECK(paperAround(10, 4.5));
    CHECK(countColor(image, qRgb(0, 0, 0)) > 0);
}

TEST_CASE("cache: a pan replays, a change records one entity again, an erase removes it")
{
    Drawing d;
    std::vector<OdDbObjectId> lines;
    for (int i = 0; i < 20; ++i)
        lines.push_back(d.line({0, double(i), 0}, {10, double(i), 0}));
    Screen s(d.db.get(), 200, 200);
    s.impl->zoomToExtents();
    s.device->update();
    OdGsCacheModel* model = s.device->defaultModel();
    // recordCount() is a running total of recordings, not the number of entries held: it stays the
    // same when an entity is erased below.
    const long long first = model->recordCount();
    CHECK(first == 20);
    CHECK(countColor(s.device->image(), kWhite) > 0);

    // Only the view changes here, so what is recorded can be drawn again under the new transform.
    s.view->pan({3, 0, 0});
    s.device->update();
    s.view->zoom(1.5);
    s.device->update();
    CHECK(model->recordCount() == first);

    d.open<OdDbLine>(lines[5])->setColorIndex(1);
    // Setting a colour draws nothing by itself; the changed line is recorded at the next update,
    // and the 19 others are not.
    s.device->update();
    CHECK(model->recordCount() == first + 1);
    CHECK(countColor(s.device->image(), kRed) > 0);

    d.open<OdDbLine>(lines[5])->erase();
    s.device->update();
    CHECK(countColor(s.device->image(), kRed) == 0);
    // Taking an entity out needs no recording, so the total stays at 21.
    CHECK(model->recordCount() == first + 1);

    // Another drawing's regen changes nothing; this one's drops everything.
    Drawing other;
    // The call is static and names a database, so a model has to tell whether the change concerns
    // the drawing it holds.
    OdGsCacheModel::databaseGraphicsChanged(other.db.get(), 0);
    s.device->update();
    CHECK(model->recordCount() == first + 1);
    OdGsCacheModel::databaseGraphicsChanged(d.db.get(), 0);
    s.device->update();
    // After the regen the 19 lines left are recorded again: 20 + 1 + 19 makes 40.
    CHECK(model->recordCount() == first + 1 + 19);
}

TEST_CASE("cache: a text or multiline text whose height, string or place changes is recorded again")
{
    struct Case
    {
        const char* name;
        // Decides which text class the loop below creates, and must match the cast in change: a
        // false with a cast to OdDbMText would be undefined behaviour.
        bool multiline;
        std::function<void(OdDbEntity&)> change;
    };
    // One change for each row, so a setter that fails to report its change is named by CAPTURE
    // when the count doesn't move.
    const Case cases[] = {
        {"text height", false, [](OdDbEntity& e) { static_cast<OdDbText&>(e).setHeight(1.0); }},
        {"text string", false, [](OdDbEntity& e) { static_cast<OdDbText&>(e).setTextString(OdString("Other")); }},
        {"text position", false,
         [](OdDbEntity& e) { static_cast<OdDbText&>(e).setPosition(OdGePoint3d(20, 0, 0)); }},
        {"multiline height", true, [](OdDbEntity& e) { static_cast<OdDbMText&>(e).setTextHeight(1.0); }},
        {"multiline contents", true,
         [](OdDbEntity& e) { static_cast<OdDbMText&>(e).setContents(OdString("Other")); }},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Drawing d;
        // The second entity must not be recorded again when the text changes, which is what makes
        // the count below go up by exactly one.
        d.line({0, 0, 0}, {100, 0, 0});
        OdDbObjectId id;
        if (c.multiline) {
            auto text = OdRxObjectImpl<OdDbMText>::createObject();
            text->setContents(OdString("Note"));
            text->setTextHeight(5.0);
            text->setLocation(OdGePoint3d(10, 30, 0));
            id = d.add(text.get());
        } else {
            auto text = OdRxObjectImpl<OdDbText>::createObject();
            text->setTextString(OdString("Note"));
            text->setHeight(5.0);
            text->setPosition(OdGePoint3d(10, 10, 0));
            id = d.add(text.get());
        }
        Screen s(d.db.get(), 200, 200);
        s.impl->zoomToExtents();
        s.device->update();
        OdGsCacheModel* model = s.device->defaultModel();
        const long long first = model->recordCount();
        // A second update with nothing changed must record nothing, otherwise the increase checked
        // below would prove nothing about the change.
        s.device->update();
        REQUIRE(model->recordCount() == first);
        // The opened text lives until the end of this statement, so it is let go before the update
        // that follows.
        c.change(*d.open<OdDbEntity>(id));
        s.device->update();
        CHECK(model->recordCount() == first + 1);
    }
}

TEST_CASE("cache: entries dropped in any order leave every other entry found, and are recorded again once")
{
    Drawing d;
    std::vector<OdDbStub*> ids;
    for (int i = 0; i < 3000; ++i)
        ids.push_back(d.line({double(i), 0, 0}, {double(i), 1, 0}));
    // A model on its own, without a device or a view, so entries come and go only by the calls
    // made here.
    OdGsCacheModel model;
    // The first entry() for an entity records it, which the count of 3000 below confirms.
    for (OdDbStub* id : ids)
        REQUIRE(model.entry(id));
    CHECK(model.recordCount() == 3000);
    // Every third, in a scrambled order (runs of the table's probing are
    // cut in the middle, at their start and at their end).
    std::vector<size_t> order;
    // The indices 0, 3, 6 and so on to 2997, which makes 1000 of the 3000 entries.
    for (size_t i = 0; i < ids.size(); i += 3)
        order.push_back(i);
    for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[(i * 7919) % i]);
    for (size_t i : order)
        model.drop(ids[i]);
    // 3000 entries less the 1000 dropped.
    CHECK(model.numEntries() == 2000);
    for (size_t i = 0; i < ids.size(); ++i) {
        CAPTURE(i);
        // peek() only looks and never records, so a dropped entry gives null. An index that
        // divides by 3 must be missing and any other one found, which catches an entry lost
        // because a neighbour was dropped.
        CHECK((model.peek(ids[i]) == nullptr) == (i % 3 == 0));
    }
    // Only the 1000 dropped ones are recorded by this pass, so the total goes from 3000 to 4000;
    // the entries still there are returned as they are.
    for (OdDbStub* id : ids)
        REQUIRE(model.entry(id));
    CHECK(model.recordCount() == 4000);
    CHECK(model.numEntries() == 3000);
    // An entry keeps what its entity draws after others come and go.
    const OdGsEntry* last = model.peek(ids.back());
    REQUIRE(last);
    // Six numbers are the two end points with x, y and z each. The last line has index 2999, which
    // does not divide by 3, so this entry was kept through all the drops; its first number is the
    // line's x.
    REQUIRE(last->numData == 6);
    CHECK(last->data()[0] == 2999.0);
    model.clear();
    CHECK(model.numEntries() == 0);
    CHECK(model.peek(ids.front()) == nullptr);
}

TEST_CASE("properties: dashes scaled by LTSCALE and the entity's scale, lineweights when LWDISPLAY is on")
{
    Drawing d;
    auto dashed = OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    dashed->setName(OdString("DASHED"));
    OdDbLinetypeTableRecord::Dash dash, gap;
    // A positive length is drawn and a negative one is a gap, so one pattern is 5 units of ink and
    // 5 of nothing.
    dash.length = 5.0;
    gap.length = -5.0;
    dashed->setDashes({dash, gap});
    // The pattern length is the sum of the sizes of its parts, 5 + 5, and is set separately from
    // the dashes.
    dashed->setPatternLength(10.0);
    d.open<OdDbSymbolTable>(d.db->getLinetypeTableId())->add(dashed.get());
    const OdDbObjectId lineId = d.line({0, 0, 0}, {100, 0, 0});
    d.open<OdDbLine>(lineId)->setLinetype(OdString("DASHED"));
    d.open<OdDbLine>(lineId)->setColorIndex(1);
    // Runs of red along the line's row.
    const auto runs = [&](int& thickness) {
        // Drawn anew at each call, so a changed scale or header variable takes effect.
        const QImage image = d.picture(400, 100);
        int count = 0, rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            int inRow = 0;
            bool inside = false;
            for (int x = 0; x < image.width(); ++x) {
                const bool red = (image.pixel(x, y) & 0xFFFFFF) == (kRed & 0xFFFFFF);
                // Counts a run where red begins, that is at a red pixel with no red one just
                // before it in the row.
                inRow += red && !inside;
                inside = red;
            }
            if (inRow) {
                ++rows;
                // The row with the most runs gives the dash count, and the number of rows with any
                // red gives the thickness.
                count = std::max(count, inRow);
            }
        }
        thickness = rows;
        return count;
    };
    int thickness = 0;
    d.db->setLTSCALE(1.0);
    CHECK(runs(thickness) == 10); // 100 units of a 10-unit pattern
    // The entity's scale multiplies LTSCALE: the pattern becomes 20 units long and fits 5 times
    // into 100.
    d.open<OdDbLine>(lineId)->setLinetypeScale(2.0);
    CHECK(runs(thickness) == 5);
    // Shorter than a pixel: continuous.
    d.db->setLTSCALE(0.0001);
    // The pattern is now 10 * 2 * 0.0001, or 0.002 units. At less than 4 pixels a unit that is far
    // below one pixel, so the line is drawn whole as a single run.
    CHECK(runs(thickness) == 1);
    CHECK(thickness == 1);

    // 1 mm is 4 pixels wide, but only while LWDISPLAY is on.
    d.open<OdDbLine>(lineId)->setLineWeight(OdDb::LineWeight(100));
    // Called for the thickness only. The weight of 100 is in hundredths of a millimetre, and it
    // must not show yet.
    runs(thickness);
    CHECK(thickness == 1);
    d.db->setHeaderVar(OdString("LWDISPLAY"), OdResBuf::newRb(70, OdInt16(1)).get());
    runs(thickness);
    // The band of 3 to 5 rows allows for one row of rounding on either side of 4.
    CHECK(thickness >= 3);
    CHECK(thickness <= 5);
}

namespace {
// Draws what no drawing should hold.
struct Monster : OdGiDrawable
{
    // Selects what is drawn: 0 for huge and broken values, 1 for long curves, 2 for long text. It
    // is set before the object is added to a view.
    int kind = 0;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        OdGiWorldGeometry& g = wd->geometry();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        switch (kind) {
        case 0: {
            const OdGePoint3d huge[2] = {{-1e300, 0, 0}, {1e300, 1, 0}};
            g.polyline(2, huge);
            // One coordinate is not a number while the other point is fine, so a test of only one
            // end would miss it.
            const OdGePoint3d broken[2] = {{nan, 0, 0}, {1, 1, 0}};
            g.polyline(2, broken);
            g.circle({0, 0, 0}, 1e300, {0, 0, 1});
            // The two points are almost the same, so the direction has a length whose square falls
            // to zero in a double.
            g.xline({0, 0, 0}, {1e-300, 1e-300, 0});
            // An ordinary line comes last, so the drawing has to go on after the broken ones.
            const OdGePoint3d ok[2] = {{0, 0, 0}, {1, 1, 0}};
            g.polyline(2, ok);
            break;
        }
        case 1: {
            // Degree 50 over a million knots.
            OdArray<double> knots(1000051);
            // A curve needs as many knots as control points plus its degree plus one: 1000000 + 50
            // + 1.
            for (size_t i = 0; i < knots.size(); ++i)
                knots[i] = double(i);
            g.nurbs(OdGeNurbCurve3d(50, knots, OdArray<OdGePoint3d>(1000000)));
            // Degree 3 over a million knots: drawn with bounded points.
            OdArray<double> k3(1000004);
            // The same rule for degree 3: 1000000 + 3 + 1 knots.
            for (size_t i = 0; i < k3.size(); ++i)
                k3[i] = double(i);
            OdArray<OdGePoint3d> points(1000000);
            for (size_t i = 0; i < points.size(); ++i)
                points[i] = OdGePoint3d(double(i), 0, 0);
            g.nurbs(OdGeNurbCurve3d(3, k3, points));
            break;
        }
        case 2: {
            const std::u16string text(1000000, u'W');
            OdGiTextStyle style;
            style.setTextSize(1.0);
            // The length is passed along with the pointer, so the whole million characters are
            // handed over.
            g.text({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, text.c_str(), OdInt32(text.size()), false, &style);
            break;
        }
        }
        // True tells the caller that the drawing is done and no separate pass for each viewport is
        // needed.
        return true;
    }
};
} // namespace

TEST_CASE("bad drawings: huge and broken values, long curves and text, blocks inserting themselves")
{
    // Set up by hand and not with Screen, because these drawables belong to no database.
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, 300, 0, 200));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->zoomWindow({-10, -10}, {10, 10});
    for (int kind : {0, 1, 2}) {
        CAPTURE(kind);
        // Lives on the stack for one round only, and the view is given its address. The eraseAll()
        // at the end of the round must run before it goes out of scope.
        Monster monster;
        monster.kind = kind;
        view->eraseAll();
        view->add(&monster, nullptr);
        device->update();
        // The point is to get here at all: the update has to come back and leave an image behind.
        CHECK(!device->image().isNull());
        view->eraseAll();
    }

    // A inserts B, B inserts C, C inserts A.
    Drawing d;
    // All three blocks are made before any insert, so each name in the ring already has a record.
    const OdDbObjectId a = d.block("A"), b = d.block("B"), c = d.block("C");
    // The only real ink in the ring, one line in A. It must be painted even though following the
    // inserts would never end.
    d.line({0, 0, 0}, {1, 0, 0}, a);
    d.insert("B", {0, 1, 0}, a);
    d.insert("C", {0, 1, 0}, b);
    d.insert("A", {0, 1, 0}, c);
    d.insert("A", {0, 0, 0});
    const QImage image = d.picture();
    REQUIRE(!image.isNull());
    // Cutting the ring must not throw away the whole reference, so A's own line has to show.
    CHECK(countColor(image, kWhite) > 0);
}

TEST_CASE("screen and bitmap devices paint the same pixels")
{
    // The cast gives null when there is no application object or only a console one. A QWidget
    // can't be created then, so the case ends early.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        doctest::skip();
        MESSAGE("skipped: the screen device paints into a widget, which needs a GUI application");
        return;
    }
    Drawing d;
    const OdDbObjectId layerA = d.layer("A", 1);
    d.open<OdDbLine>(d.line({0, 0, 0}, {100, 0, 0}))->setLayer(layerA);
    d.circle({50, 20, 0}, 15);
    const OdDbObjectId b = d.block("B");
    d.open<OdDbLine>(d.line({0, 0, 0}, {10, 10, 0}, b))->setColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
    d.open<OdDbBlockReference>(d.insert("B", {80, 10, 0}))->setColorIndex(3);

    QWidget widget;
    // The same size as the bitmap device below, since the images are compared pixel by pixel.
    widget.resize(320, 200);
    OdSmartPtr<OdGsScreenDevice> screen = OdGsScreenDevice::createObject();
    REQUIRE(screen->setWidget(&widget));
    // Palette and background are set as Screen sets them, so any difference in the images comes
    // from the painting.
    screen->setLogicalPalette(odcmAcadPalette(0), 256);
    screen->setBackgroundColor(0);
    OdGsViewPtr view = screen->createView();
    screen->addView(view.get());
    OdDbObjectPtr modelSpace;
    REQUIRE(d.db->getModelSpaceId().openObject(modelSpace) == eOk);
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    // Unlike the pick test below, the comparison needs the view settled before the first update,
    // because the bitmap device copies this camera later.
    static_cast<OdGsViewImpl*>(view.get())->zoomToExtents();
    screen->update();
    QElapsedTimer timer;
    timer.start();
    // The screen device goes on painting from the event loop after update() returns, so events
    // have to run until it is finished. The time limit keeps a device that never finishes from
    // hanging the test.
    while (screen->isUpdating() && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    REQUIRE_FALSE(screen->isUpdating());
    // Both images are turned into the same format, since QImage compares formats as well as
    // pixels.
    const QImage grabbed = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);

    Screen bitmap(d.db.get(), 320, 200);
    // Takes the camera from the screen's view instead of zooming by itself, so both devices use
    // exactly the same transform.
    bitmap.view->setView(view->position(), view->target(), view->upVector(), view->fieldWidth(), view->fieldHeight());
    bitmap.device->update();
    const QImage painted = bitmap.device->image().convertToFormat(QImage::Format_RGB32);
    REQUIRE(grabbed.size() == painted.size());
    CHECK(grabbed == painted);
    // Two blank images would be equal too, so the red line and the green ByBlock line must really
    // be there.
    CHECK(countColor(painted, kRed) > 0);
    CHECK(countColor(painted, kGreen) > 0);

    // A corpus-like drawing read from a file paints the same way too.
    const QString file = QStringLiteral(KR_DXF_TEST_DATA) + QStringLiteral("/kept_2018.dxf");
    OdDbDatabasePtr kept = d.services.readFile(OdString(file));
    OdDbObjectPtr keptSpace;
    REQUIRE(kept->getModelSpaceId().openObject(keptSpace) == eOk);
    // The widget, device and view are used again for the second drawing, so the contents of the
    // first must be gone from the picture.
    view->eraseAll();
    view->add(dynamic_cast<OdGiDrawable*>(keptSpace.get()), nullptr);
    static_cast<OdGsViewImpl*>(view.get())->zoomToExtents();
    screen->update();
    // The timer was not started again, so the 20 seconds are counted from the first wait.
    while (screen->isUpdating() && timer.elapsed() < 20000)
        QCoreApplication::processEvents();
    Screen keptBitmap(kept.get(), 320, 200);
    keptBitmap.view->setView(view->position(), view->target(), view->upVector(), view->fieldWidth(),
                             view->fieldHeight());
    keptBitmap.device->update();
    CHECK(widget.grab().toImage().convertToFormat(QImage::Format_RGB32) ==
          keptBitmap.device->image().convertToFormat(QImage::Format_RGB32));
}

TEST_CASE("the screen device builds the pick index once the drawing is still, and picks find the same with it")
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        doctest::skip();
        MESSAGE("skipped: the screen device paints into a widget, which needs a GUI application");
        return;
    }
    Drawing d;
    const OdDbObjectId circle = d.circle({0, 0, 0}, 10);
    d.line({20, 0, 0}, {30, 0, 0});
    QWidget widget;
    widget.resize(300, 200);
    OdSmartPtr<OdGsScreenDevice> screen = OdGsScreenDevice::createObject();
    REQUIRE(screen->setWidget(&widget));
    OdGsViewPtr view = screen->createView();
    screen->addView(view.get());
    OdDbObjectPtr modelSpace;
    REQUIRE(d.db->getModelSpaceId().openObject(modelSpace) == eOk);
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    auto* impl = static_cast<OdGsViewImpl*>(view.get());
    impl->zoomToExtents();
    // Starts an update and runs the event loop until the painting is over and the index is in the
    // wanted state, or 10 seconds have passed. It returns whether both hold, so a timeout fails
    // the REQUIRE around it.
    const auto settle = [&](bool prepared) {
        screen->update();
        QElapsedTimer timer;
        timer.start();
        while ((screen->isUpdating() || impl->isPickingPrepared() != prepared) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !screen->isUpdating() && impl->isPickingPrepared() == prepared;
    };
    // Nothing has been painted and no event has run yet, so there was no idle time to build the
    // index in.
    CHECK_FALSE(impl->isPickingPrepared());
    REQUIRE(settle(true));
    // A pick of the rim uses the index built in idle time.
    const OdGePoint2d rim = view->worldToDevice(OdGePoint3d(10, 0, 0));
    const auto picked = view->pick(&rim, 1, OdGsView::kPoint);
    REQUIRE(picked.size() == 1);
    CHECK(picked[0].top() == static_cast<OdDbStub*>(circle));
    // A change makes it out of date until the next still moment.
    d.open<OdDbCircle>(circle)->setRadius(12);
    // Checked before any event runs, so the change itself must mark the index as out of date.
    CHECK_FALSE(impl->isPickingPrepared());
    REQUIRE(settle(true));
    // The view has not moved since the first pick; only the circle's rim has, from x 10 to x 12.
    const OdGePoint2d newRim = view->worldToDevice(OdGePoint3d(12, 0, 0));
    const auto again = view->pick(&newRim, 1, OdGsView::kPoint);
    REQUIRE(again.size() == 1);
    CHECK(again[0].top() == static_cast<OdDbStub*>(circle));
}

TEST_CASE("view extents: the world box of what the view shows, in eye coordinates")
{
    Drawing d;
    d.line({10, 20, 0}, {50, 80, 0});
    Screen s(d.db.get(), 200, 200);
    OdGeExtents3d eye;
    s.impl->zoomToExtents();
    REQUIRE(s.impl->viewExtents(eye));
    // A plan view: eye x and y run along world x and y, the target at 0, 0.
    const OdGePoint3d target = s.view->target();
    // Eye coordinates are measured from the target, so the target is subtracted from the world box
    // of the line, x 10 to 50 and y 20 to 80.
    CHECK(eye.minPoint().x == doctest::Approx(10 - target.x));
    CHECK(eye.maxPoint().x == doctest::Approx(50 - target.x));
    CHECK(eye.minPoint().y == doctest::Approx(20 - target.y));
    CHECK(eye.maxPoint().y == doctest::Approx(80 - target.y));
    // Panned by 5 to the right, the box lies 5 further left.
    s.view->pan({5, 0, 0});
    OdGeExtents3d panned;
    REQUIRE(s.impl->viewExtents(panned));
    // The pan moves the target by 5 and the line stays where it is, so its x measured from the
    // target drops by 5.
    CHECK(panned.minPoint().x == doctest::Approx(eye.minPoint().x - 5));

    Drawing empty;
    Screen nothing(empty.db.get(), 100, 100);
    OdGeExtents3d none;
    // An empty view has no box, which is told by the return value and not by some default box.
    // Zooming differs here, as it falls back on the drawing's limits.
    CHECK_FALSE(nothing.impl->viewExtents(none));
}

TEST_CASE("dragged entities: the view leaves them out until the drag ends, the others stay")
{
    Drawing d;
    const OdDbObjectId layerA = d.layer("A", 1);
    // The red line runs along y 0 and the green one in the block lies at y 10 to 20, so neither
    // covers the other and their pixel counts are independent.
    const OdDbObjectId red = d.line({0, 0, 0}, {100, 0, 0});
    d.open<OdDbLine>(red)->setLayer(layerA);
    const OdDbObjectId b = d.block("B");
    d.open<OdDbLine>(d.line({0, 0, 0}, {10, 10, 0}, b))->setColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
    const OdDbObjectId green = d.insert("B", {80, 10, 0});
    d.open<OdDbBlockReference>(green)->setColorIndex(3);

    Screen screen(d.db.get(), 320, 200);
    screen.impl->zoomToExtents();
    // update() must come before the image is read, otherwise the picture would still show the
    // state before the last change.
    const auto painted = [&screen] {
        screen.device->update();
        return screen.device->image().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = painted();
    REQUIRE(countColor(before, kRed) > 0);
    REQUIRE(countColor(before, kGreen) > 0);

    // The line is dragged: gone from the picture; the reference (a block's
    // entity inside is no top-level entity) stays.
    screen.view->setDragged({red});
    // Setting the dragged entities must itself mark the view as out of date, or the next update
    // would have no reason to paint.
    CHECK_FALSE(screen.view->isValid());
    const QImage during = painted();
    CHECK(countColor(during, kRed) == 0);
    CHECK(countColor(during, kGreen) == countColor(before, kGreen));
    // The reference dragged too, then the drag ends.
    screen.view->setDragged({red, green});
    // Each call replaces the list before it, so the line is named again together with the
    // reference.
    CHECK(allBackground(painted()));
    screen.view->setDragged({});
    // An empty list ends the drag, and the picture must come back pixel for pixel.
    CHECK(painted() == before);
}

TEST_CASE("display flags: 1 hides an entity and 2 highlights it until they are cleared")
{
    Drawing d;
    const OdDbObjectId red = d.line({0, 0, 0}, {100, 0, 0});
    d.open<OdDbLine>(red)->setColorIndex(1);
    const OdDbObjectId green = d.line({0, 20, 0}, {100, 20, 0});
    d.open<OdDbLine>(green)->setColorIndex(3);

    Screen screen(d.db.get(), 320, 200);
    screen.impl->zoomToExtents();
    const auto painted = [&screen] {
        screen.device->update();
        return screen.device->image().convertToFormat(QImage::Format_RGB32);
    };
    // This first painting is needed for more than the comparison: the entity has no node leading
    // to a model until it has been drawn.
    const QImage before = painted();
    REQUIRE(countColor(before, kRed) > 0);
    // The model that drew the line holds its flags.
    OdDbObjectPtr object;
    REQUIRE(red.openObject(object) == eOk);
    // Goes from the entity to its node and from there to the model that owns it, so the flags are
    // set where the view looks for them.
    OdGsModel* model = OdGsModel::ownerOf(static_cast<OdDbEntity*>(object.get())->gsNode());
    REQUIRE(model);
    object.release();

    // The second argument holds the flags to set and the third those to clear, so (1, 0) hides the
    // line and (0, 1) shows it again.
    model->setDrawableFlags(static_cast<OdDbStub*>(red), 1, 0);
    const QImage hidden = painted();
    CHECK(countColor(hidden, kRed) == 0);
    CHECK(countColor(hidden, kGreen) == countColor(before, kGreen));
    model->setDrawableFlags(static_cast<OdDbStub*>(red), 0, 1);
    CHECK(painted() == before);

    model->setDrawableFlags(static_cast<OdDbStub*>(red), 2, 0);
    const QImage highlighted = painted();
    // How a highlight looks is left open; the picture only has to change, while the green line
    // keeps its pixels.
    CHECK(highlighted != before);
    CHECK(countColor(highlighted, kGreen) == countColor(before, kGreen));
    model->setDrawableFlags(static_cast<OdDbStub*>(red), 0, 2);
    CHECK(painted() == before);
}

TEST_CASE("pick: an entity seen through a paper-space viewport names the viewport")
{
    Drawing d;
    const OdDbObjectId model = d.line({-1000, 0, 0}, {1000, 0, 0});
    const OdDbObjectId paper = d.db->getPaperSpaceId();
    REQUIRE(!paper.isNull());
    auto viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    viewport->setCenterPoint({6, 4.5, 0});
    viewport->setWidth(4);
    viewport->setHeight(2);
    viewport->setViewCenter({0, 0});
    viewport->setViewHeight(20);
    const OdDbObjectId viewportId = d.add(viewport.get(), paper);
    auto sheetLine = OdRxObjectImpl<OdDbLine>::createObject();
    // The sheet's line runs at y 1, below the viewport's frame, which covers y 3.5 to 5.5, so the
    // two picks can't hit the same thing.
    sheetLine->setStartPoint({1, 1, 0});
    sheetLine->setEndPoint({11, 1, 0});
    const OdDbObjectId onSheet = d.add(sheetLine.get(), paper);
    Screen s(d.db.get(), 240, 180, paper);
    REQUIRE(s.view->zoomWindow({-3, -3}, {15, 12}));
    const auto at = [&](double x, double y) { return s.pick(OdGsView::kPoint, {s.view->worldToDevice({x, y, 0})}); };
    // The model line shows at the viewport's middle (6, 4.5).
    const std::vector<OdGsPickedPath> through = at(6, 4.5);
    // Only the model line is reported at this point; the viewport does not come as a second path
    // of its own.
    REQUIRE(through.size() == 1);
    // The path begins with the entity in model space, and the viewport it was seen through is kept
    // beside the path, not in it.
    CHECK(OdDbObjectId(through[0].top()) == model);
    CHECK(OdDbObjectId(through[0].viewport) == viewportId);
    // The sheet's own line is seen through no viewport.
    const std::vector<OdGsPickedPath> sheet = at(6, 1);
    REQUIRE(sheet.size() == 1);
    CHECK(OdDbObjectId(sheet[0].top()) == onSheet);
    CHECK(sheet[0].viewport == nullptr);
}

TEST_CASE("drawings of other writers: a line of a reference with a zero Z scale picks the reference; a dimension "
          "without its block is painted and picked")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    // Entities from a file are known by the handles written in it, so the checks compare handles
    // and not ids.
    const auto handleOf = [](const OdGsPickedPath& path) { return OdDbObjectId(path.top()).getHandle(); };

    // The plan: a door's jamb at x 5 (a reference at (5, 0)); the door
    // nested in a room at (60, 0), its jamb at x 64.
    OdDbDatabasePtr plan = services.readFile(OdString(QStringLiteral(KR_DXF_TEST_DATA "/zero_z_scale_plan.dxf")));
    REQUIRE(plan);
    Screen s(plan.get(), 400, 300);
    REQUIRE(s.view->zoomWindow({0, -5}, {100, 45}));
    s.view->setPickBoxSize(2);
    // The screen is a parameter because the case has two, one for each file.
    const auto at = [&](Screen& screen, double x, double y) {
        return screen.pick(OdGsView::kPoint, {screen.view->worldToDevice({x, y, 0})});
    };
    std::vector<OdGsPickedPath> picked = at(s, 5, 4.5);
    REQUIRE(picked.size() == 1);
    CHECK(handleOf(picked[0]) == OdDbHandle(0x5A));
    // Two ids are the reference and the line in its block. The door within the room gives three:
    // room, door and line.
    CHECK(picked[0].ids.size() == 2);
    picked = at(s, 64, 4.5);
    REQUIRE(picked.size() == 1);
    CHECK(handleOf(picked[0]) == OdDbHandle(0x5F));
    CHECK(picked[0].ids.size() == 3);

    // The dimension 12.5 long: its line at y 8 from x 0 to 12.5, its text
    // above; the pixels of its line and arrows, and a pick there.
    OdDbDatabasePtr dims = services.readFile(OdString(QStringLiteral(KR_DXF_TEST_DATA "/dimensions_without_blocks.dxf")));
    REQUIRE(dims);
    Screen t(dims.get(), 400, 200);
    REQUIRE(t.view->zoomWindow({-5, 0}, {25, 15}));
    t.view->setPickBoxSize(2);
    // The point (4, 8) is on the dimension line, clear of the arrows and of the text in the
    // middle.
    picked = at(t, 4, 8);
    REQUIRE(picked.size() == 1);
    CHECK(handleOf(picked[0]) == OdDbHandle(0x39));
    // A crossing window over the middle of its text.
    picked = t.pick(OdGsView::kCrossing, {t.view->worldToDevice({5, 9.3, 0}), t.view->worldToDevice({7.5, 10.4, 0})});
    REQUIRE(picked.size() == 1);
    CHECK(handleOf(picked[0]) == OdDbHandle(0x39));
    t.device->update();
    const QImage image = t.device->image();
    // Looks at 3 by 3 pixels, so a line that rounding puts one pixel aside still counts. Ink is
    // whatever differs from the black background.
    const auto inked = [&](double x, double y) {
        const OdGePoint2d p = t.view->worldToDevice({x, y, 0});
        int found = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                found += (image.pixel(int(p.x) + dx, int(p.y) + dy) & 0xFFFFFF) != 0;
        return found > 0;
    };
    CHECK(inked(6.25, 8));   // the dimension line
    CHECK(inked(0, 5));      // the first extension line
    CHECK(inked(12.5, 5));   // the second
    CHECK(inked(1.5, 8.2));  // inside the first arrow
    CHECK(inked(11, 7.8));   // inside the second
    // Midway between the extension lines and 3 units below the dimension line there is nothing,
    // which shows that the checks above don't pass on a filled area.
    CHECK_FALSE(inked(6.25, 5));

    // Its picture is in the dimension's colours as a block's contents are in
    // their reference's: ByBlock parts (the style's colours) and parts
    // without a layer take the dimension's layer, here made yellow.
    const OdDbObjectId layers = dims->getLayerTableId();
    OdDbObjectPtr table, record;
    REQUIRE(layers.openObject(table) == eOk);
    REQUIRE(OdDbSymbolTable::cast(table.get())->getAt(OdString("DIMS")).openObject(record, OdDb::kForWrite) == eOk);
    OdDbLayerTableRecord::cast(record.get())->setColor(OdCmEntityColor::byACI(2));
    // The record is let go before the repaint, so the layer's new colour is in place when the
    // picture is made.
    record.release();
    // Asks for a full repaint, since the change was made to the layer and not to the dimension.
    t.device->invalidate();
    t.device->update();
    const QImage yellow = t.device->image();
    int yellowInk = 0, whiteInk = 0;
    for (int y = 0; y < yellow.height(); ++y)
        for (int x = 0; x < yellow.width(); ++x) {
            const QRgb p = yellow.pixel(x, y) & 0xFFFFFF;
            yellowInk += p == (qRgb(255, 255, 0) & 0xFFFFFF);
            whiteInk += p == (kWhite & 0xFFFFFF);
        }
    CHECK(yellowInk > 200);
    // No part may keep the white it would have in colour 7.
    CHECK(whiteInk == 0);
}
