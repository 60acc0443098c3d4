// The entity, geometry and root-database hooks: extents and their cache,
// font codes, blocks, hatch metrics, multi-polygons, arc lengths, raster
// explode, system-variable classes and ranges, fonts, solid hatches,
// previews and progress.
#include "KrExtensionsImpl.h"
#include "KrKitHookObjects.h"
#include "KrKitHooksTestServices.h"
#include "KrODASystemServices.h"
#include "KrModificationFilter.h"
#include "KrObjectCache.h"
#include "KrProgressor.h"
#include "KrSetVarValidator.h"
#include "KrTTFDatabase.h"
#include "KrTestSupport.h"
#include "KrThreadUtils.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include "OdDbSymbolTables.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cmath>
#include <doctest/doctest.h>
#include <thread>
#include <vector>

namespace {
// Angles in these cases are radians, so expected boxes and lengths are written as fractions of
// this constant.
constexpr double kPi = 3.141592653589793;

// Compares corner with corner by straight-line distance, so tol bounds the combined error of x, y
// and z rather than each one alone. The tolerance is absolute and does not grow with the size of
// the box.
bool sameExtents(const OdGeExtents3d& e, const OdGePoint3d& min, const OdGePoint3d& max, double tol = 1e-9)
{
    const auto near = [tol](const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) <= tol; };
    return near(e.minPoint(), min) && near(e.maxPoint(), max);
}

// Installs a core and an entity hook for the case, the ones before after it.
struct HookScope
{
    CKrDbCoreExtensionImpl core;
    CKrDbExtensionImpl entity;
    // Both previous pointers are read by member initialisers, which run before the constructor
    // body. That order matters: read after the calls in the body, they would name this scope's own
    // hooks, and nothing could be restored.
    CKrDbCoreExtension* previousCore = GetKrDbCoreExtension();
    CKrDbExtension* previousEntity = GetKrDbExtension();
    HookScope()
    {
        SetKrDbCoreExtension(&core);
        SetKrDbExtension(&entity);
    }
    // The destructor body runs before the members are destroyed, so the global pointers have
    // stopped naming core and entity by the time those two go away. A REQUIRE that leaves the case
    // early also comes through here.
    ~HookScope()
    {
        SetKrDbCoreExtension(previousCore);
        SetKrDbExtension(previousEntity);
    }
};

// Sets neither centre nor normal. The boxes expected of these arcs rely on a new arc lying around
// the origin in the XY plane: radius 1 from 0 to kPi / 2 must measure (0,0,0) to (1,1,0).
OdSmartPtr<OdDbArc> makeArc(double radius, double start, double end)
{
    OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
    arc->setRadius(radius);
    arc->setStartAngle(start);
    arc->setEndAngle(end);
    return arc;
}
} // namespace

TEST_CASE("extents of lines, rays, degenerate circles and bulged polylines")
{
    HookScope hooks;
    CKrDbExtensionImpl& ext = hooks.entity;
    OdGeExtents3d e;

    // A circle of radius 0 is its centre, without touching the cache.
    OdSmartPtr<OdDbCircle> dot = OdRxObjectImpl<OdDbCircle>::createObject();
    // The radius is left as createObject made it, which has to be 0 for this check to reach the
    // degenerate path.
    dot->setCenter(OdGePoint3d(5, 5, 0));
    // The two flags are, in order, the geometric measure and the use of the cache. The cache is
    // asked for here on purpose, so that the empty look-up below shows the shortcut and not merely
    // a cache that was switched off.
    CHECK(ext.GetObjectExtents(dot.get(), e, false, true) == eOk);
    CHECK(sameExtents(e, {5, 5, 0}, {5, 5, 0}));
    CHECK(CKrObjectManager::GetObjectManager()->FindObj(dot.get()).get() == nullptr);

    // Thickness along the normal, unless it is below the tolerance.
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setEndPoint(OdGePoint3d(10, 0, 0));
    // The line keeps its start at the origin and runs along x. A thickness of 5 along the z normal
    // therefore stretches the flat box from z = 0 up to z = 5.
    line->setThickness(5);
    CHECK(ext.GetObjectExtents(line.get(), e, false, true) == eOk);
    CHECK(sameExtents(e, {0, 0, 0}, {10, 0, 5}));
    line->setThickness(1e-12);
    CHECK(ext.GetLineExtents(line.get(), e) == eOk);
    CHECK(sameExtents(e, {0, 0, 0}, {10, 0, 0}));

    // A ray has extents only as geometry: its base and one unit along it.
    OdSmartPtr<OdDbRay> ray = OdRxObjectImpl<OdDbRay>::createObject();
    ray->setBasePoint(OdGePoint3d(1, 2, 3));
    // The direction is given with length 4 although one unit is expected: from base x = 1 the box
    // must end at x = 2, not at 5.
    ray->setUnitDir(OdGeVector3d(4, 0, 0));
    CHECK(ext.GetObjectExtents(ray.get(), e, true, false) == eOk);
    CHECK(sameExtents(e, {1, 2, 3}, {2, 2, 3}));
    // The same ray with the geometric flag off. e still holds the box of the previous call, so the
    // checks that follow show that a refused request resets the output to default extents instead
    // of leaving the old box in it.
    CHECK(ext.GetObjectExtents(ray.get(), e, false, false) == kOdInvalidExtents);
    CHECK_FALSE(e.isValidExtents());
    CHECK(e == OdGeExtents3d());

    // A square whose first side bulges into a half circle below it.
    OdDbPolylinePtr pline = OdRxObjectImpl<OdDbPolyline>::createObject();
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 180 degrees. The chord
    // from (0,0) to (2,0) gives centre (1,0) and radius 1, and a positive bulge turns
    // counter-clockwise, so the arc dips to (1,-1). Measuring vertices alone would give a lowest y
    // of 0.
    pline->addVertexAt(0, OdGePoint2d(0, 0), 1.0);
    pline->addVertexAt(1, OdGePoint2d(2, 0));
    pline->addVertexAt(2, OdGePoint2d(2, 2));
    pline->addVertexAt(3, OdGePoint2d(0, 2));
    pline->setClosed(true);
    CHECK(ext.GetObjectExtents(pline.get(), e, true, false) == eOk);
    CHECK(sameExtents(e, {0, -1, 0}, {2, 2, 0}));
}

TEST_CASE("a block reference measures its block's entities where it places them")
{
    HookScope hooks;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbSymbolTablePtr table = OdRxObjectImpl<OdDbSymbolTable>::createObject(OdString("BLOCK_RECORD"));
    // The insert names its block by a string, so the records have to be reachable by name: they go
    // into a table, and the table into the database's own list.
    db->dxfFileState().tables.append(db->addOdDbObject(table.get()));
    const auto block = [&](const char* name) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject(nullptr, OdString(name));
        table->add(record.get());
        return record;
    };
    OdDbBlockTableRecordPtr model = block("*Model_Space");
    OdDbBlockTableRecordPtr box = block("Box");
    // The diagonal is deliberately not square. With 2 along x and 1 along y, a mix-up of the axes
    // in the rotation changes the resulting box.
    OdSmartPtr<OdDbLine> diagonal = OdRxObjectImpl<OdDbLine>::createObject();
    diagonal->setEndPoint(OdGePoint3d(2, 1, 0));
    box->appendEntity(diagonal.get());
    OdDbBlockReferencePtr insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
    insert->setBlockName(OdString("Box"));
    insert->setPosition(OdGePoint3d(10, 0, 0));
    insert->setScaleFactors(OdGeVector3d(2, 2, 1));
    insert->setRotation(kPi / 2);
    model->appendEntity(insert.get());

    OdGeExtents3d e;
    CHECK(hooks.entity.GetObjectExtents(insert.get(), e, true, true) == eOk);
    // The block's box is 2 by 1. Scaled by 2 it is 4 by 2; the quarter turn maps (x, y) to (-y,
    // x), giving x from -2 to 0 and y from 0 to 4; the position then adds 10 to x. Applying the
    // steps in another order would give a different box.
    CHECK(sameExtents(e, {8, 0, 0}, {10, 4, 0}));

    // References of a block to itself (a damaged drawing) add nothing and
    // end the walk, however many there are.
    for (int i = 0; i < 40; ++i) {
        // Each reference sits inside the block it names. A walk that only limited its depth would
        // still branch 40 ways per level, 1600 visits after two levels and 64000 after three, so
        // the cycle itself has to be recognised.
        OdDbBlockReferencePtr loop = OdRxObjectImpl<OdDbBlockReference>::createObject();
        loop->setBlockName(OdString("Box"));
        box->appendEntity(loop.get());
    }
    // The cache flag is off this time, so that the box asked for with the flag on above cannot
    // answer in place of a new walk.
    CHECK(hooks.entity.GetObjectExtents(insert.get(), e, true, false) == eOk);
    CHECK(sameExtents(e, {8, 0, 0}, {10, 4, 0}));
}

TEST_CASE("the graphics cache answers extents only when its node holds valid ones")
{
    CKrDbCoreExtensionImpl core;
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    // The marker is a box that the line could not produce by itself. As long as e equals it, the
    // call has not written to the output.
    const OdGeExtents3d marker(OdGePoint3d(7, 7, 7), OdGePoint3d(8, 8, 8));
    OdGeExtents3d e = marker;
    // A line without a graphics node is no error: the answer is "not applicable", and the caller's
    // box stays as it was.
    CHECK(core.GetCachedExtents(line.get(), e) == eNotApplicable);
    CHECK(e == marker);

    auto node = std::make_shared<OdGsCacheNode>();
    line->setGsNode(node);
    CHECK(core.GetCachedExtents(line.get(), e) == eNotApplicable); // not valid yet
    node->setNullExtents();
    CHECK(core.GetCachedExtents(line.get(), e) == kOdNullExtents);
    // The minimum x of 3 exceeds the maximum x of 1. Such a box is reported as invalid but is
    // still copied out, so a caller has to look at the result code before using e.
    const OdGeExtents3d inverted(OdGePoint3d(3, 0, 0), OdGePoint3d(1, 1, 1));
    node->setExtents(inverted);
    CHECK(core.GetCachedExtents(line.get(), e) == kOdInvalidExtents);
    CHECK(e == inverted);
    node->setExtents(marker);
    CHECK(core.GetCachedExtents(line.get(), e) == eOk);
    CHECK(e == marker);
    // A change of the geometry makes the node's extents unusable.
    line->setStartPoint(OdGePoint3d(1, 0, 0));
    // The node still belongs to the line, but the answer falls back to the one for a node that was
    // never filled. e cannot show the difference here, since it already holds the marker.
    CHECK(core.GetCachedExtents(line.get(), e) == eNotApplicable);
}

TEST_CASE("arc extents come from the object cache per flag and are dropped when the arc changes")
{
    HookScope hooks;
    CKrObjectManager* manager = CKrObjectManager::GetObjectManager();
    OdSmartPtr<OdDbArc> arc = makeArc(1.0, 0.0, kPi / 2);
    OdGeExtents3d e;

    // This first request measures the arc and fills the slot for the non-geometric box. The rest
    // of the case depends on it, hence REQUIRE.
    REQUIRE(hooks.entity.GetArcExtents(arc.get(), e, false, true) == eOk);
    const CKrObjectCtxPtr context = manager->FindObj(arc.get());
    REQUIRE(context.get() != nullptr);
    // Poison the stored box: a second request served from the cache shows it.
    auto* record = static_cast<double*>(context->GetData());
    // The first double of the record is the minimum x of the non-geometric box. No measure of a
    // unit arc at the origin gives -50, so seeing that value later proves the answer came from the
    // cache.
    record[0] = -50.0;
    CHECK(hooks.entity.GetArcExtents(arc.get(), e, false, true) == eOk);
    CHECK(e.minPoint().x == -50.0);
    // A geometric request has its own slot: measured, the quarter arc only.
    CHECK(hooks.entity.GetArcExtents(arc.get(), e, true, true) == eOk);
    CHECK(sameExtents(e, {0, 0, 0}, {1, 1, 0}));
    // Asked again after the geometric request, the poisoned value is still there: filling one slot
    // must neither overwrite nor clear the other.
    CHECK(hooks.entity.GetArcExtents(arc.get(), e, false, true) == eOk);
    CHECK(e.minPoint().x == -50.0);

    // Changing the arc drops its context: the next answer is measured anew.
    arc->setRadius(2.0);
    // The change alone has to remove the context, before anything is measured again. It takes an
    // installed core hook, since that is what hears of the change.
    CHECK(manager->FindObj(arc.get()).get() == nullptr);
    CHECK(hooks.entity.GetArcExtents(arc.get(), e, true, true) == eOk);
    CHECK(sameExtents(e, {0, 0, 0}, {2, 2, 0}));

    // Without the program's core hook nothing tells the cache of changes:
    // it is not used.
    {
        // The arc is created after the hook is taken away, so no hook hears of it at any point.
        // Its extents must still be measured correctly; only the storing is skipped.
        SetKrDbCoreExtension(nullptr);
        OdSmartPtr<OdDbArc> unheard = makeArc(1.0, 0.0, kPi);
        CHECK(hooks.entity.GetArcExtents(unheard.get(), e, false, true) == eOk);
        CHECK(manager->FindObj(unheard.get()).get() == nullptr);
        // Put back by hand, because the checks below expect an active cache. Without the hook they
        // would find no context for that reason alone and prove nothing about the flag or the
        // failed measure.
        SetKrDbCoreExtension(&hooks.core);
    }

    // Without the use-cache flag nothing is stored; a failed measure
    // leaves no context behind.
    OdSmartPtr<OdDbArc> other = makeArc(1.0, 0.0, kPi);
    CHECK(hooks.entity.GetArcExtents(other.get(), e, true, false) == eOk);
    CHECK(manager->FindObj(other.get()).get() == nullptr);
    // A zero normal gives the arc no plane, which makes the measure fail. The cache flag is on in
    // the next call, so a context prepared before measuring has to be taken back on failure.
    other->setNormal(OdGeVector3d(0, 0, 0));
    CHECK(hooks.entity.GetArcExtents(other.get(), e, true, true) == eNotApplicable);
    CHECK(manager->FindObj(other.get()).get() == nullptr);
}

TEST_CASE("an ellipse of a drawing open for write and changed is measured without the caches")
{
    HookScope hooks;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::createObject(db.get(), OdString("*MODEL_SPACE"));
    OdSmartPtr<OdDbEllipse> ellipse = OdRxObjectImpl<OdDbEllipse>::createObject();
    model->appendEntity(ellipse.get());
    // Set after the ellipse has joined the block, so the change happens to an object of the
    // drawing that is already open. The major axis has length 2 and the ratio 0.5 makes the minor
    // one 1, hence the box of ±2 by ±1.
    ellipse->set(OdGePoint3d(), OdGeVector3d(0, 0, 1), OdGeVector3d(2, 0, 0), 0.5);
    // Guards the precondition of the case: if the ellipse did not count as modified, the checks
    // below would exercise the ordinary path.
    REQUIRE(ellipse->isModifiedGraphics());
    OdGeExtents3d e;
    CHECK(hooks.entity.GetObjectExtents(ellipse.get(), e, true, true) == eOk);
    CHECK(sameExtents(e, {-2, -1, 0}, {2, 1, 0}));
    // Nothing is stored although the call asked for the cache, because a box taken in the middle
    // of a change could be outdated by the next one.
    CHECK(CKrObjectManager::GetObjectManager()->FindObj(ellipse.get()).get() == nullptr);
}

TEST_CASE("SHX font switches get an upper-case F only where a code starts")
{
    CKrDbExtensionImpl ext;
    struct Row
    {
        const char* in;
        const char* out;
    };
    // A null out means that the text must stay as it is and the call must return false.
    // Backslashes pair up from the left: two or four in a row leave the f as plain text, while
    // with three the first two are a literal backslash and the third starts a code. The C++
    // literals double each backslash once more.
    const Row rows[] = {
        {"\\ftxt.shx;", "\\Ftxt.shx;"},
        {"\\fmy font.SHX", "\\Fmy font.SHX"},
        {"\\fArial|b0|i0|c0|p34;", nullptr},
        {"\\Ftxt.shx;", nullptr},
        {"\\fiso-cp.shx", nullptr},
        // An escaped backslash is literal text.
        {"\\\\ftxt.shx", nullptr},
        {"a\\\\\\ftxt.shx", "a\\\\\\Ftxt.shx"},
        {"\\\\\\\\ftxt.shx", nullptr},
    };
    for (const Row& row : rows) {
        CAPTURE(row.in);
        OdString text(row.in);
        CHECK(ext.NormalizeShxFontCodes(text) == (row.out != nullptr));
        CHECK(text == OdString(row.out ? row.out : row.in));
    }
}

TEST_CASE("the fonts folder lies beside the program folder")
{
    // The program folder is shared by the whole process, so the old value is kept and put back for
    // the cases that run afterwards.
    const CKrString saved = CKrUtils::applicationDirPath();
    CKrUtils::SetApplicationDirPath(CKrString("/opt/velm/bin"));
    CKrDbExtensionImpl ext;
    // The last folder of the path is replaced, not extended: the result is a sibling of bin, not a
    // folder below it.
    CHECK(ext.GetFontsFolder() == OdString("/opt/velm/Fonts"));
    CKrUtils::SetApplicationDirPath(saved);
}

TEST_CASE("blocks bear names through nested references and cycles end")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbSymbolTablePtr table = OdRxObjectImpl<OdDbSymbolTable>::createObject(OdString("BLOCK_RECORD"));
    db->dxfFileState().tables.append(db->addOdDbObject(table.get()));
    // Adding the record to the table is what lets refer() reach it by name, and what gives it a
    // valid objectId for the queries.
    const auto block = [&](const char* name) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject(nullptr, OdString(name));
        table->add(record.get());
        return record;
    };
    const auto refer = [](const OdDbBlockTableRecordPtr& from, const char* to) {
        OdDbBlockReferencePtr reference = OdRxObjectImpl<OdDbBlockReference>::createObject();
        reference->setBlockName(OdString(to));
        from->appendEntity(reference.get());
    };
    OdDbBlockTableRecordPtr door = block("Door");
    OdDbBlockTableRecordPtr wall = block("Wall");
    OdDbBlockTableRecordPtr house = block("House");
    OdDbBlockTableRecordPtr a = block("A");
    OdDbBlockTableRecordPtr b = block("B");
    OdDbBlockTableRecordPtr self = block("Self");
    // The graph is House to Wall to Door, a ring of A and B, and Self pointing at itself. The
    // names are only strings, so the order in which blocks and references are made does not matter
    // here.
    refer(wall, "Door");
    refer(house, "Wall");
    refer(a, "B");
    refer(b, "A");
    refer(self, "Self");
    CKrDbExtensionImpl ext;
    // A block counts as bearing its own name, and letter case is ignored. Door contains no
    // references, so this answer cannot come from a nested block.
    CHECK(ext.BlockReferencesName(door->objectId(), OdString("door")));
    // Two levels deep: House holds only Wall, and Door is found inside that.
    CHECK(ext.BlockReferencesName(house->objectId(), OdString("DOOR")));
    // References are followed from a block into its contents, never back to the blocks that use
    // it.
    CHECK_FALSE(ext.BlockReferencesName(door->objectId(), OdString("House")));
    // A block that refers directly to itself answers true even for a name that does not exist. The
    // ring of A and B below differs: it is walked to its end and answers by name.
    CHECK(ext.BlockReferencesName(self->objectId(), OdString("Nothing")));
    // A cycle through two blocks (a damaged drawing) ends.
    CHECK_FALSE(ext.BlockReferencesName(a->objectId(), OdString("Door")));
    // A null id is a plain "no", whereas a valid id of something other than a block throws, as the
    // line below shows.
    CHECK_FALSE(ext.BlockReferencesName(OdDbObjectId(), OdString("Door")));
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    // The line has to belong to a block of the drawing to have an id that can be opened.
    wall->appendEntity(line.get());
    CHECK_THROWS_AS(ext.BlockReferencesName(line->objectId(), OdString("Door")), OdError);
}

namespace {
// In the dash list, positive values are drawn lengths and negative values are gaps; an empty list
// is an unbroken line. The offset leads from one line of the family to the next.
OdHatchPatternLine patternLine(double angle, OdGePoint2d offset, std::initializer_list<double> dashes)
{
    OdHatchPatternLine line;
    line.angle = angle;
    line.offset = offset;
    for (double d : dashes)
        line.dashes.append(d);
    return line;
}

OdDbHatchPtr patternHatch(const OdHatchPattern& lines)
{
    OdDbHatchPtr hatch = OdRxObjectImpl<OdDbHatch>::createObject();
    hatch->setPattern(OdDbHatch::kPreDefined, OdString("ANSI31"));
    // The raw lines are set after the named pattern, so that the lines passed in are the ones
    // measured whatever the name stands for. The name is still needed: it marks the pattern as
    // predefined, and later checks compare it to see that the hatch was left alone.
    hatch->setRawPattern(lines);
    OdDbHatch::Loop loop;
    loop.type = OdDbHatch::kPolyline;
    loop.vertices = {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)};
    hatch->appendLoop(loop);
    return hatch;
}
} // namespace

TEST_CASE("hatch patterns are classified by their gaps and spacings")
{
    CKrDbExtensionImpl ext;
    struct Row
    {
        OdHatchPatternLine line;
        int expected;
    };
    // The result is a pair of bits: 1 for a wide gap, 2 for a wide spacing. At scale 1.0 a size of
    // 0.5 is fine and 2 is wide, so gap 2 with spacing 2 gives 3. The last row is turned by 90
    // degrees: its lines run along y, so the spacing is the x part of the offset, and reading y
    // would give 0.
    const Row rows[] = {
        {patternLine(0, {0, 0.5}, {0.5, -0.5}), 0},
        {patternLine(0, {0, 2}, {0.5, -0.5}), 2},
        {patternLine(0, {0, 0.5}, {0.5, -2}), 1},
        {patternLine(0, {0, 2}, {0.5, -2}), 3},
        {patternLine(kPi / 2, {2, 0}, {}), 2},
    };
    for (const Row& row : rows) {
        OdHatchPattern pattern;
        pattern.append(row.line);
        CHECK(ext.ClassifyHatchPattern(&pattern, 1.0) == row.expected);
    }
    // No pattern and a pattern without lines get 0, the same answer as a fine pattern, so a caller
    // cannot tell these cases apart by the result.
    CHECK(ext.ClassifyHatchPattern(nullptr, 1.0) == 0);
    const OdHatchPattern empty;
    CHECK(ext.ClassifyHatchPattern(&empty, 1.0) == 0);
}

TEST_CASE("hatch metrics: spacing, longest dash and whether a solid fill may stand in")
{
    CKrDbExtensionImpl ext;
    double spacing = 0, dash = 0;
    bool solid = false;

    OdDbHatchPtr fill = OdRxObjectImpl<OdDbHatch>::createObject();
    // A leftover value on purpose: a hatch without pattern lines must set the dash to 0 and not
    // leave 5 in place.
    dash = 5;
    ext.GetHatchPatternMetrics(fill.get(), &spacing, &dash, &solid);
    CHECK(spacing == 0.0);
    CHECK(dash == 0.0);
    CHECK_FALSE(solid);

    // One line of value 2: gaps 2, spacing 1.
    OdDbHatchPtr one = patternHatch({patternLine(0, {0, 1}, {0.5, -2})});
    dash = 0;
    ext.GetHatchPatternMetrics(one.get(), &spacing, &dash, &solid);
    CHECK(spacing == doctest::Approx(2.0));
    // Only the drawn length of 0.5 counts as a dash; the gap of 2, though longer, does not.
    CHECK(dash == 0.5);
    CHECK(solid);
    CHECK(one->patternName() == OdString("ANSI31")); // the hatch itself stays

    OdDbHatchPtr two = patternHatch({patternLine(0, {0, 1}, {1, -1}), patternLine(0, {0, 3}, {})});
    dash = 0;
    ext.GetHatchPatternMetrics(two.get(), &spacing, &dash, &solid);
    CHECK(spacing == doctest::Approx(0.875));
    // The second family has no dashes, so it is unbroken and counts as an endless dash. The
    // largest double stands for that and outranks the dash of 1 in the first family.
    CHECK(dash == std::numeric_limits<double>::max());

    // An open loop: no solid stand-in, the metrics still computed.
    OdDbHatch::Loop open;
    // The loop goes into the hatch that has just answered true, so the open boundary is the only
    // thing that can turn the answer to false.
    open.closed = false;
    one->appendLoop(open);
    ext.GetHatchPatternMetrics(one.get(), &spacing, &dash, &solid);
    CHECK_FALSE(solid);
    CHECK(spacing == doctest::Approx(2.0));

    // A predefined pattern without spacing or gaps.
    OdDbHatchPtr flat = patternHatch({patternLine(0, {0, 0}, {1})});
    ext.GetHatchPatternMetrics(flat.get(), &spacing, &dash, &solid);
    CHECK(spacing == 0.0);
    CHECK_FALSE(solid);
}

TEST_CASE("multi-polygons measure their loops and find the closest one")
{
    CKrDbExtensionImpl ext;
    OdSmartPtr<OdDbMPolygon> polygon = OdRxObjectImpl<OdDbMPolygon>::createObject();
    // A polygon without loops is valid input: its perimeter is 0, and the closest loop is -1,
    // which no real index can be.
    CHECK(ext.GetMPolygonPerimeter(polygon.get()) == 0.0);
    CHECK(ext.GetMPolygonClosestLoop(polygon.get(), OdGePoint3d()) == -1);
    // The corner list does not repeat its first point, and an empty bulge list means straight
    // sides. The closing side from (0,2) back to (0,0) counts, so the perimeter is 4 times 2.
    polygon->appendMPolygonLoop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {});
    CHECK(ext.GetMPolygonPerimeter(polygon.get()) == doctest::Approx(8.0));

    OdSmartPtr<OdDbMPolygon> round = OdRxObjectImpl<OdDbMPolygon>::createObject();
    // Two corners with bulge 1 on both sides make two half circles of radius 1, a full circle of
    // length 2 kPi. Adding up the chords would give only 4.
    round->appendMPolygonLoop({{-1, 0}, {1, 0}}, {1.0, 1.0});
    CHECK(ext.GetMPolygonPerimeter(round.get()) == doctest::Approx(2 * kPi));

    polygon->appendMPolygonLoop({{10, 0}, {12, 0}, {12, 2}, {10, 2}}, {});
    // The point is 1 away from the second square and 7 away from the first, so the index is 1,
    // counted in the order of appending.
    CHECK(ext.GetMPolygonClosestLoop(polygon.get(), OdGePoint3d(9, 1, 0)) == 1);
    CHECK(ext.GetMPolygonClosestLoop(polygon.get(), OdGePoint3d(1, 1.5, 0)) == 0); // inside: to the boundary
    CHECK(ext.GetMPolygonClosestLoop(polygon.get(), OdGePoint3d(6, 1, 0)) == 0);  // equal: the first
    // The bulges must be either absent or one for each corner; one bulge for two corners is
    // refused.
    CHECK_THROWS_AS(polygon->appendMPolygonLoop({{0, 0}, {1, 0}}, {1.0}), OdError);
}

TEST_CASE("elliptical arc lengths, with either radius the larger")
{
    CKrGeExtensionImpl ge;
    const OdGeVector3d x(1, 0, 0), y(0, 1, 0);
    struct Row
    {
        double a, b, t0, t1, length;
    };
    // Row by row: the quarter of the 2 by 1 ellipse is a fourth of the full length. Angles given
    // backwards, kPi / 2 to 0, measure the same quarter and not the other three. Equal angles give
    // 0, not a full turn. With a first radius of 0 the ellipse collapses to a segment, travelled
    // from 0 up to 2 and back, hence 4.
    const Row rows[] = {
        {2, 1, 0, 2 * kPi, 9.688448220547675},
        {2, 1, 0, kPi / 2, 2.4221120551369},
        {3, 3, 0, kPi / 2, 4.71238898038469},
        {3, 3, kPi / 2, 0, 4.71238898038469},
        {2, 1, 1, 1, 0.0},
        // The minor radius larger: the same curves measured from the other axis.
        {1, 2, 0, 2 * kPi, 9.688448220547675},
        {1, 2, 0, kPi / 2, 2.4221120551369},
        {0, 2, 0, kPi, 4.0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.a);
        CAPTURE(row.b);
        const OdGeEllipArc3d arc(OdGePoint3d(), x, y, row.a, row.b, row.t0, row.t1);
        // CHECK_NOTHROW reports an exception and carries on. Starting from -1 makes the comparison
        // below fail as well in that case, even for the row that expects 0.
        double length = -1;
        CHECK_NOTHROW(length = ge.GetEllipseArcLength(arc));
        CHECK(length == doctest::Approx(row.length).epsilon(1e-12));
        // The kit's chord sum agrees.
        CHECK(ge.CKrGeExtension::GetEllipseArcLength(arc) == doctest::Approx(row.length).epsilon(1e-5));
    }
    // An odd arc (b > a, an eighth of a turn off the axes) against the chord sum.
    const OdGeEllipArc3d odd(OdGePoint3d(), x, y, 0.5, 3.0, 0.3, 2.2);
    CHECK(ge.GetEllipseArcLength(odd) == doctest::Approx(ge.CKrGeExtension::GetEllipseArcLength(odd)).epsilon(1e-6));
    // A radius that is not a number must come back as NaN. The outer check sees to it that the
    // call neither throws nor turns the value into a plausible length.
    const OdGeEllipArc3d broken(OdGePoint3d(), x, y, std::nan(""), 1, 0, 1);
    CHECK_NOTHROW(CHECK(std::isnan(ge.GetEllipseArcLength(broken))));
}

TEST_CASE("a raster image explodes into the lines of its outline")
{
    // The overrule lives on the stack, so it has to be removed from the class list before the case
    // ends; otherwise the list would keep a pointer to a dead object.
    OdStaticRxObject<CKrRasterImageExplodeOverrule> overrule;
    OdSmartPtr<OdDbRasterImage> image = OdRxObjectImpl<OdDbRasterImage>::createObject();
    CHECK(overrule.isApplicable(image.get()));
    CHECK_FALSE(overrule.isApplicable(OdRxObjectImpl<OdDbLine>::createObject().get()));

    OdArray<OdRxObjectPtr> set;
    // One point makes no side. The overrule declines and leaves the set empty rather than adding a
    // line of no length.
    image->setVertices({OdGePoint3d(0, 0, 0)});
    CHECK(overrule.explode(image.get(), set) == eNotApplicable);
    CHECK(set.isEmpty());

    // The first corner is repeated at the end, so five points give four sides and the loop below
    // may read corners[i + 1] for i up to 3.
    const OdArray<OdGePoint3d> corners{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    image->setVertices(corners);
    OdRxOverrule::addOverrule(OdDbRasterImage::desc(), &overrule);
    const bool wasOverruling = OdRxOverrule::isOverruling();
    OdRxOverrule::setIsOverruling(true);
    // Goes through the general explode function instead of the overrule, to show that a registered
    // overrule is really consulted. The result is only stored here and checked once the global
    // switch and the class list are back as they were, since a failing REQUIRE leaves the case at
    // once.
    const OdResult result = odDbExplode(image.get(), set);
    OdRxOverrule::setIsOverruling(wasOverruling);
    OdRxOverrule::removeOverrule(OdDbRasterImage::desc(), &overrule);
    CHECK(result == eOk);
    REQUIRE(set.length() == 4);
    for (unsigned i = 0; i < 4; ++i) {
        const auto* line = OdDbLine::cast(set[i].get());
        REQUIRE(line);
        CHECK(line->startPoint() == corners[i]);
        CHECK(line->endPoint() == corners[i + 1]);
    }
}

TEST_CASE("storage classes of system variables by exact name")
{
    CKrDbExtensionImpl ext;
    struct Row
    {
        const char* name;
        int storageClass;
    };
    // The look-up neither folds case nor trims: AcisProxyMode is found only in its mixed spelling,
    // and a leading blank or underscore makes a name unknown. The answer -1 is shared by such
    // names, by the empty one and by names such as CTAB or AREA, so it does not prove a
    // misspelling.
    const Row rows[] = {
        {"CMDECHO", 2},       {"cmdecho", -1},      {" CMDECHO", -1},     {"_CMDECHO", -1},
        {"AcisProxyMode", 0}, {"ACISPROXYMODE", -1}, {"MENUNAME", 0},      {"CTAB", -1},
        {"CVPORT", -1},       {"DBMOD", -1},        {"", -1},             {"STARTUP", 1},
        {"WSCURRENT", 1},     {"RE_INIT", 1},       {"HOLVANESTORAGESERVER", 1},
        {"LASTPOINT", 2},     {"ANNOMONITOR", 2},   {"ANGBASE", 0},       {"TRACEOSNAP", 0},
        {"SERNUMBER", -1},    {"AREA", -1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(ext.GetSysVarStorageClass(OdString(row.name)) == row.storageClass);
    }
}

TEST_CASE("variable ranges come from the validator as integer buffers")
{
    CKrDbExtensionImpl ext;
    // Two separate buffers serve as sentinels. Comparing the pointers later shows that a failed
    // query does not even replace the outputs, which comparing values alone would miss.
    const OdResBufPtr keptMin = OdResBuf::newRb(5010, OdInt32(7));
    const OdResBufPtr keptMax = OdResBuf::newRb(5010, OdInt32(8));
    OdResBufPtr minimum = keptMin, maximum = keptMax;

    // The program makes its validator at start-up; a run without the
    // program has none until it is made here, and no range before.
    const bool made = !CKrSetVarValidator::GetValidator();
    if (made) {
        CHECK_FALSE(ext.GetSysVarRange(minimum, maximum, OdString("PICKBOX")));
        CHECK(minimum.get() == keptMin.get());
        CKrSetVarValidator::CreateValidator();
    }
    REQUIRE(CKrSetVarValidator::GetValidator().get() != nullptr);

    // A variable checked otherwise than by a range has none.
    CHECK_FALSE(ext.GetSysVarRange(minimum, maximum, OdString("ACISOUTVER")));
    CHECK_FALSE(ext.GetSysVarRange(minimum, maximum, OdString("KRNOSUCHVARIABLE")));
    CHECK(minimum.get() == keptMin.get());
    CHECK(maximum.get() == keptMax.get());

    struct Row
    {
        const char* name;
        OdInt32 low, high;
    };
    // Real ranges come back cut to integers.
    for (const Row& row : {Row{"3DMVELOCITY", 1, 100}, Row{"PICKBOX", 0, 50}, Row{"TSPACEFAC", 0, 4},
                           Row{"LWDISPSCALE", 0, 1}}) {
        CAPTURE(row.name);
        REQUIRE(ext.GetSysVarRange(minimum, maximum, OdString(row.name)));
        CHECK(minimum->restype() == 5010);
        CHECK(maximum->restype() == 5010);
        CHECK(minimum->getInt32() == row.low);
        CHECK(maximum->getInt32() == row.high);
    }
    CHECK(keptMin->numRefs() == 1); // the outputs let their old buffers go
    if (made)
        CKrSetVarValidator::DestroyValidator();
}

namespace {
// A font database that counts its look-ups.
struct CountingFonts : CKrTTFDatabase
{
    // Mutable because the overridden look-up is const.
    mutable int lookups = 0;
    // Counts and then passes on to the base class, so the results are those of the ordinary
    // database. The count lets a case prove that a look-up was skipped.
    CKrTTFStylePtr findByDescriptor(const OdTtfDescriptor& d, bool exact) const override
    {
        ++lookups;
        return CKrTTFDatabase::findByDescriptor(d, exact);
    }
};
} // namespace

TEST_CASE("TrueType faces and files resolve through the font database")
{
    CountingFonts fonts;
    // After the name and the path come bold, italic, and the pitch and family; the collection
    // below adds a face index of 2. The two Sans styles differ only in file and boldness, so a
    // match by name alone could not pick between them.
    fonts.addStyle(CKrTTFStyle(QStringLiteral("Sans"), QStringLiteral("/fonts/sans.ttf"), false, false, 34));
    fonts.addStyle(CKrTTFStyle(QStringLiteral("Sans"), QStringLiteral("/fonts/sansb.ttf"), true, false, 34));
    fonts.addStyle(CKrTTFStyle(QStringLiteral("Serif Bold"), QStringLiteral("/fonts/family.ttc"), true, false, 18, 2));
    fonts.addStyle(CKrTTFStyle(QStringLiteral("arial"), QStringLiteral("/fonts/arial.ttf"), false, true, 5));
    CKrDbRootExtensionImpl root;
    // Only the address of a local object is handed over, so the database must stay alive as long
    // as root may use it. It is taken away again at the end of the case.
    root.SetFontDatabase(&fonts);

    const OdTtfDescriptor serif(OdString("Serif Bold"), true, false);
    // A file that is not a collection has a single face, so the index 0 is known without asking
    // the database; the count of look-ups confirms it.
    CHECK(root.GetTtcFaceIndex(OdString("x.ttf"), serif) == 0);
    CHECK(fonts.lookups == 0);
    // The file name is compared without regard to case and without its folder: FAMILY.TTC matches
    // /fonts/family.ttc, and the style's face index 2 comes back.
    CHECK(root.GetTtcFaceIndex(OdString("FAMILY.TTC"), serif) == 2);
    CHECK(fonts.lookups > 0);
    // The typeface is known, but its style lies in another file. The index 2 would be wrong for
    // this file, so the answer falls back to 0.
    CHECK(root.GetTtcFaceIndex(OdString("other.ttc"), serif) == 0);

    OdTtfDescriptor resolved;
    OdString path;
    OdTtfDescriptor unknown;
    unknown.setFileName(OdString("foo.otf"));
    CHECK_FALSE(root.ResolveTtfDescriptor(unknown, resolved, path));
    CHECK_FALSE(root.ResolveTtfDescriptor(OdTtfDescriptor(OdString("Nope"), false, false), resolved, path));

    // Without a typeface: the name of the file, and the style's bits.
    OdTtfDescriptor byFile;
    byFile.setFileName(OdString("ARIAL.ttf"));
    // Bold is asked for although the file's only style is italic and not bold. Because there is no
    // typeface to respect, the style's own bits replace the request.
    byFile.setBold(true);
    REQUIRE(root.ResolveTtfDescriptor(byFile, resolved, path));
    CHECK(resolved.typeface() == OdString("arial"));
    CHECK(resolved.fileName() == OdString("arial.ttf"));
    CHECK_FALSE(resolved.isBold());
    CHECK(resolved.isItalic());
    CHECK(resolved.pitchAndFamily() == 5);
    CHECK(path == OdString("/fonts/arial.ttf"));

    // With a typeface its own bits stay; resolving in place works too.
    OdTtfDescriptor bold(OdString("sans"), true, false, 99);
    // Input and output are the same object, so whatever the call needs from the input has to be
    // read before it is overwritten. The spelling of the name is taken from the database, while
    // the pitch of 99 survives instead of the style's 34.
    REQUIRE(root.ResolveTtfDescriptor(bold, bold, path));
    CHECK(bold.fileName() == OdString("sansb.ttf"));
    CHECK(bold.typeface() == OdString("Sans"));
    CHECK(bold.pitchAndFamily() == 99);

    // Both queries are repeated with input that had a match before, so the answers 0 and false can
    // only come from the missing database.
    root.SetFontDatabase(nullptr);
    CHECK(root.GetTtcFaceIndex(OdString("family.ttc"), serif) == 0);
    CHECK_FALSE(root.ResolveTtfDescriptor(byFile, resolved, path));
}

TEST_CASE("hatches are simplified to solid fills and cloned as solid ones")
{
    HookScope hooks;
    CKrDbRootExtensionImpl root;
    OdDbHatchPtr gradient = OdRxObjectImpl<OdDbHatch>::createObject();
    // A gradient between two equal colours looks like a plain fill and is reported as one, not as
    // a gradient.
    gradient->setGradient(OdCmEntityColor(1, 2, 3), OdCmEntityColor(1, 2, 3));
    // Both outputs start with the opposite of what is expected, so a call that forgot to write one
    // of them would be caught.
    bool solid = false, isGradient = true;
    CHECK(root.QueryHatchSimplification(gradient.get(), 1.0, &solid, &isGradient));
    CHECK(solid);
    CHECK_FALSE(isGradient);
    gradient->setGradient(OdCmEntityColor(1, 2, 3), OdCmEntityColor(3, 2, 1));
    solid = false;
    isGradient = true;
    CHECK(root.QueryHatchSimplification(gradient.get(), 1.0, &solid, &isGradient));
    CHECK_FALSE(solid);
    CHECK(isGradient);

    // A fine pattern at this scale draws as a fill; a coarse one does not.
    OdDbHatchPtr fine = patternHatch({patternLine(0, {0, 0.5}, {0.5, -0.5})});
    solid = false;
    root.QueryHatchSimplification(fine.get(), 1.0, &solid, &isGradient);
    CHECK(solid);
    solid = false;
    // The same pattern with spacing and gap 0.5 counts as fine at scale 1.0 and as coarse at 0.1:
    // the smaller the scale, the less a pattern may be replaced by a fill.
    root.QueryHatchSimplification(fine.get(), 0.1, &solid, &isGradient);
    CHECK_FALSE(solid);
    // A null object is accepted and returns true, while an object that is not a hatch throws.
    // CreateSolidHatch below is milder and answers both with an empty pointer.
    CHECK(root.QueryHatchSimplification(nullptr, 1.0, &solid, &isGradient));
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    CHECK_THROWS_AS(root.QueryHatchSimplification(line.get(), 1.0, &solid, &isGradient), OdError);

    CHECK_FALSE(root.CreateSolidHatch(line.get()));
    CHECK_FALSE(root.CreateSolidHatch(nullptr));
    const OdDbHatchPtr clone = root.CreateSolidHatch(fine.get());
    REQUIRE(clone);
    CHECK(clone.get() != fine.get());
    CHECK(clone->patternName() == OdString("SOLID"));
    CHECK(clone->isSolidFill());
    // The source is checked after the clone, because the change to a solid pattern must happen on
    // the copy alone.
    CHECK(fine->patternName() == OdString("ANSI31"));
    CHECK_FALSE(fine->isSolidFill());
}

TEST_CASE("the plot bit of a solid hatch belongs to the thread that draws it")
{
    CKrDbExtensionImpl ext;
    struct Probe : OdGiGeometry
    {
        CKrDbExtensionImpl* ext;
        // 99 is a value the flags do not take in this case, so it would show that polygon() was
        // never reached.
        OdUInt32 seenHere = 99, seenElsewhere = 99;
        bool fail = false;
        void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
        void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {}
        void polygon(OdInt32, const OdGePoint3d*) override
        {
            seenHere = ext->GetSolidHatchDrawFlags();
            // The second thread asks while the first is still in the middle of drawing, the only
            // moment at which a bit shared between threads would show. It is joined at once, since
            // it writes to a member of this probe.
            std::thread other([this] { seenElsewhere = ext->GetSolidHatchDrawFlags(); });
            other.join();
            // The flags are recorded first and the exception thrown last, so it leaves
            // DrawSolidHatch while the plot bit is set.
            if (fail)
                throw OdError(eInvalidInput);
        }
    } probe;
    // The pointer has no initial value and polygon() uses it unchecked, so it must be set before
    // the first drawing call.
    probe.ext = &ext;
    OdDbHatchPtr hatch = OdRxObjectImpl<OdDbHatch>::createObject();
    OdDbHatch::Loop loop;
    loop.type = OdDbHatch::kPolyline;
    loop.vertices = {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)};
    hatch->appendLoop(loop);
    OdGiContextForDbDatabase plot;
    plot.setPlotGeneration(true);

    CHECK(ext.DrawSolidHatch(hatch.get(), &plot, probe));
    CHECK(probe.seenHere == 1);
    CHECK(probe.seenElsewhere == 0);
    CHECK(ext.GetSolidHatchDrawFlags() == 0);

    OdGiContextForDbDatabase screen;
    CHECK(ext.DrawSolidHatch(hatch.get(), &screen, probe));
    // seenHere was 1 after the plot. Reading 0 now proves both that the probe was called again and
    // that the bit depends on the context.
    CHECK(probe.seenHere == 0);

    probe.fail = true;
    CHECK_THROWS_AS(ext.DrawSolidHatch(hatch.get(), &plot, probe), OdError);
    // The exception has passed through the drawing call and the bit is nevertheless cleared. Left
    // set, it would make later screen drawing on this thread look like plotting.
    CHECK(ext.GetSolidHatchDrawFlags() == 0);
}

TEST_CASE("modification filters reach the kernel's manager through the hook")
{
    struct OddOnly : CKrModificationFilter
    {
        // Keeps the objects whose handle is odd. This is a rule that needs no drawing content and
        // that the check below can repeat.
        bool Accept(const OdDbObjectId& id) const override { return (OdUInt64(id.getHandle()) & 1) != 0; }
    } filter;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdArray<OdDbObjectId> ids;
    // The count of 2 expected below relies on the new objects getting consecutive handles: of four
    // in a row, two are odd wherever the numbering starts.
    for (int i = 0; i < 4; ++i)
        ids.append(db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get()));
    CKrDbExtensionImpl ext;
    CKrModificationFilterManager* manager = CKrModificationFilterManager::GetManager();
    ext.AddModificationFilter(&filter);
    // Adding null must not disturb the list: the filtering right after it still works with the one
    // real filter.
    ext.AddModificationFilter(nullptr);
    const OdArray<OdDbObjectId> filtered = manager->FilterObjects(ids);
    // The manager outlives this case and the filter does not, so the filter is removed before the
    // results are checked. The second filtering then returns all four ids, which shows that the
    // removal took effect.
    ext.RemoveModificationFilter(&filter);
    CHECK(filtered.length() == 2);
    for (const OdDbObjectId& id : filtered)
        CHECK((OdUInt64(id.getHandle()) & 1) != 0);
    CHECK(manager->FilterObjects(ids).length() == 4);
    CHECK(ext.AlwaysTrueQuery());
    CHECK_FALSE(ext.RejectNameQuery(OdString("anything")));
}

TEST_CASE("the closest point of an elliptical arc lies on the arc")
{
    CKrGeExtensionImpl ge;
    // The quarter from (2,0) to (0,1) of an ellipse with radii 2 and 1. Its ends matter below,
    // because the nearest point of the full ellipse may lie outside this range.
    const OdGeEllipArc3d arc(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 2, 1, 0, kPi / 2);
    OdGePoint3d closest;
    REQUIRE(ge.GetClosestPointOnEllipse3d(arc, OdGePoint3d(5, 0, 0), closest, OdGeTol(1e-9)));
    CHECK(closest.distanceTo(OdGePoint3d(2, 0, 0)) < 1e-6);
    // From inside: no point of the arc is nearer than the one found.
    const OdGePoint3d inside(0.1, 0.2, 0);
    REQUIRE(ge.GetClosestPointOnEllipse3d(arc, inside, closest, OdGeTol(1e-9)));
    double nearestSample = 1e9;
    for (int i = 0; i <= 1000; ++i)
        nearestSample = std::min(nearestSample, inside.distanceTo(arc.evalPoint(kPi / 2 * i / 1000)));
    // The comparison is one-sided: the true nearest point usually falls between two of the 1001
    // samples and may be closer than each of them, but it must not be farther away. The small
    // allowance only covers rounding.
    CHECK(inside.distanceTo(closest) <= nearestSample + 1e-12);
    // A point beyond the arc's end: the end, not the extension.
    REQUIRE(ge.GetClosestPointOnEllipse3d(arc, OdGePoint3d(-3, -0.5, 0), closest, OdGeTol(1e-9)));
    // The full ellipse has nearer points on its left side, but they are not part of the arc. Of
    // the two ends, (0,1) is about 3.35 away and (2,0) about 5.02.
    CHECK(closest.distanceTo(OdGePoint3d(0, 1, 0)) < 1e-6);
}

TEST_CASE("the hook counter counts every increment from many threads")
{
    CKrDbExtensionImpl ext;
    CHECK(ext.GetHookCounter() == 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ext] {
            // Four threads with 20000 steps each must give exactly 80000. A plain read, add and
            // write would lose steps whenever two threads overlap, and the total would come out
            // lower.
            for (int i = 0; i < 20000; ++i)
                ext.IncrementHookCounter();
        });
    for (std::thread& t : threads)
        t.join();
    CHECK(ext.GetHookCounter() == 80000);
    ext.ResetHookCounter();
    CHECK(ext.GetHookCounter() == 0);
    // The mode and the render-extents flag show the same state: mode 1 switches the flag on, and
    // clearing the flag brings the mode back to 0.
    ext.SetMode(1);
    CHECK(ext.GetRenderExtentsFlag());
    ext.SetRenderExtentsFlag(false);
    CHECK(ext.GetMode() == 0);
}

TEST_CASE("preview sizes follow the device's shape, and a device without area changes nothing")
{
    struct Row
    {
        int deviceWidth, deviceHeight, width, height;
    };
    // The longer side keeps the requested size, and the other is scaled by the device's
    // proportions plus 1: 200 * 500 / 1000 + 1 = 101. A square device is treated like a wide one,
    // so its height becomes 200 + 1 = 201. A zero in either direction leaves both values alone,
    // which also avoids dividing by it.
    const Row rows[] = {
        {1000, 500, 200, 101}, {500, 1000, 101, 200}, {500, 500, 200, 201},
        {0, 500, 200, 200},    {500, 0, 200, 200},    {0, 0, 200, 200},
    };
    for (const Row& row : rows) {
        CAPTURE(row.deviceWidth);
        CAPTURE(row.deviceHeight);
        // Both are inputs as well as outputs: they carry the requested size in and the fitted size
        // out.
        int width = 200, height = 200;
        KrFitPreviewSize(width, height, row.deviceWidth, row.deviceHeight);
        CHECK(width == row.width);
        CHECK(height == row.height);
    }
    // A drawing without model space: no preview.
    CKrDbCoreExtensionImpl core;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    CHECK_FALSE(core.CreatePreviewImage(db.get(), 200, 200));
}

TEST_CASE("viewports get 20000 circle sides")
{
    CKrDbRootExtensionImpl root;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::createObject(db.get(), OdString("*PAPER_SPACE"));
    OdSmartPtr<OdDbViewport> viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    paper->appendEntity(viewport.get());
    const OdDbObjectId id = viewport->objectId();
    // The local pointer is given up, so the hook has to reach the viewport through its id, and the
    // check below reads what was stored in the object.
    viewport = OdSmartPtr<OdDbViewport>();
    // Neither a missing view info nor one without a viewport id may fail; both calls have to pass
    // without doing anything before the real one.
    root.SetMaxCircleSides(nullptr);
    OdGsClientViewInfo info;
    root.SetMaxCircleSides(&info);
    info.viewportObjectId = id;
    root.SetMaxCircleSides(&info);
    const OdSmartPtr<OdDbViewport> opened(id.openObject());
    CHECK(opened->circleSides() == 20000);
}

TEST_CASE("block progress opens a nested range of the block's children")
{
    const auto depth = [] {
        int d = 0;
        // The depth can only be read inside the callback, so it is copied out. If the callback is
        // not run, the answer stays 0.
        KrThreadUtils::Task::ReadStaticProgressor([&d](const KrProgressorUtils::Progressor& p) { d = p.Depth(); });
        return d;
    };
    CKrDbRootExtensionImpl root;
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbBlockTableRecordPtr empty = OdDbBlockTableRecord::createObject(db.get(), OdString("Empty"));
    // Depths are compared with this starting value, because a runner may already have ranges open
    // when the case begins.
    const int before = depth();
    {
        HookScope hooks;
        // Null and an object that is not a block are refused without opening a range, so a caller
        // must end a range only after a true answer.
        CHECK_FALSE(root.BeginBlockProgress(nullptr));
        OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
        CHECK_FALSE(root.BeginBlockProgress(line.get()));
        // A block without children still opens a range, and that range has to be ended like the
        // others.
        REQUIRE(root.BeginBlockProgress(empty.get()));
        CHECK(depth() == before + 1);
        root.BeginNestedProgress(2);
        root.MeterProgress();
        root.MeterProgress();
        CHECK(depth() == before + 2); // a range lasts until it is ended
        // The same call ends both kinds of range, innermost first: this one closes the range of
        // two steps, the next one the range of the block. Leaving one out would keep the depth
        // raised for whatever runs afterwards.
        root.EndNestedProgress();
        root.EndNestedProgress();
        CHECK(depth() == before);
    }
    CKrDbExtension* previous = GetKrDbExtension();
    // With no entity hook installed, even a valid block is refused. The scope above has already
    // ended, so the pointer saved here is the one from before the case.
    SetKrDbExtension(nullptr);
    CHECK_FALSE(root.BeginBlockProgress(empty.get()));
    SetKrDbExtension(previous);
}

// The GUI thread never blocks on a worker that may hand work to it: it
// keeps processing events until the worker is done, and only then joins.
TEST_CASE("a worker that warns is served while the GUI thread processes events" * kKrRunnerOnly)
{
    QCoreApplication* app = QCoreApplication::instance();
    REQUIRE(app);
    // The case takes the part of the GUI thread itself: processEvents below serves work only for
    // the thread it is called on.
    REQUIRE(QThread::currentThread() == app->thread());
    CKrTestServices services;
    const CKrTestServicesScope scope(&services);
    HookScope hooks;
    OdStaticRxObject<CODASystemServices> kit;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The kit's warning hands the message to the GUI thread and waits.
        kit.warning(nullptr, OdString("Warning: from a worker"));
        CKrDbCoreExtension::StaticExecuteInMainThread(
            [] { GetKrSystemServices()->WriteMessage(CKrString("and a task"), nullptr); });
        // Set as the very last step, so that the loop below keeps serving events until both
        // hand-overs have returned.
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // Each round handles events for at most about 10 ms and then looks at the flag again. The
    // limit of 20 seconds ends the loop if the worker makes no progress.
    while (!done && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    REQUIRE(done);
    // The messages are read only after the join, when the worker can no longer add to them. The
    // exact count is required first, because the checks below index into the list.
    REQUIRE(services.messages.size() == 2);
    // The kit's warning ends its text with a line break, while a message written directly arrives
    // unchanged. The order is fixed too: the worker starts the task only after its warning has
    // been served.
    CHECK(services.messages[0].text == "Warning: from a worker\n");
    CHECK(services.messages[1].text == "and a task");
    CHECK(services.messages[0].onGuiThread);
    CHECK(services.messages[1].onGuiThread);
}
