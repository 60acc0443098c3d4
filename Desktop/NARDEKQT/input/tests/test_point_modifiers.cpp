/*
 * Plays scripted answers into the input code and checks what a point modifier, such as a snap
 * override, a coordinate filter or tracking, does when it is typed at a point prompt. A test
 * builds an InputTestWorld, queues answers in its script, lists pickable entities or segments,
 * then calls GetPoint, which takes the answers in order. The result code, the point and usually
 * the command window text are compared with a table row. The snap mode, the active custom snaps
 * and the modifier count outlive a single prompt, so tests also check that they are back to their
 * start values when the request returns.
 */
#include "KrGetPointModifier.h"
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include <doctest/doctest.h>
#include <gsl/gsl>

namespace {
// A string buffer plays a line typed at the prompt; the request itself has to decide whether it is
// a modifier, a keyword, a coordinate or a distance.
OdResBufPtr modifierTyped(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }
// A point buffer plays a pick. It holds the raw cursor position, so any snapping seen in a result
// was done by the request.
OdResBufPtr modifierPicked(double x, double y, double z = 0)
{
    return OdResBuf::newRb(kRt3dPoint, OdGePoint3d(x, y, z));
}

// Twelve significant digits hide rounding noise in the last places, and the 'g' format drops
// trailing zeros, so 5.0 compares as "5" and a row can state its point as short text.
std::string modifierPointText(const OdGePoint3d& p)
{
    return QStringLiteral("%1,%2,%3").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12).arg(p.z, 0, 'g', 12).toStdString();
}

// Counts the modifiers that start and end, with the keyword they end with.
class ModifierReactor : public CKrInputContextReactor
{
public:
    void BeginPointModifier(CKrUserIO*) override { ++begun; }
    // Keywords are stored in the order the modifiers end, so a nested modifier comes before the
    // one it was typed in.
    void EndPointModifier(CKrUserIO*, const CKrString& keyword) override { ended << keyword; }
    int begun = 0;
    QStringList ended;
};
} // namespace

// Every row gets a world of its own and one GetPoint call. Besides the answer, the row fixes the
// messages, the modifiers reported to the reactor and the state left behind, whether the request
// succeeds or is cancelled.
TEST_CASE("point modifiers typed at a point prompt" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        // Taken from the front, one for each prompt, including the prompts that modifiers open.
        QList<OdResBufPtr> answers;
        int code;
        // Compared only when code is 5100; the cancelled row carries a value here that no check
        // reads.
        const char* point;
        // Prompts and messages after the point prompt's own, in order.
        QStringList shown;
        // Global keywords in ending order: for ".y" typed inside ".x" the list is "_.Y" and then
        // "_.X".
        QStringList modifiers;
    };
    // The filters show how coordinates are merged. With ".x", the pick (1,2,3) gives X = 1 and the
    // next pick (7,8,9) gives Y and Z, so the answer is (1,8,9). With ".y" typed inside ".x", the
    // first pick gives Y = 2 and the second gives X and Z, so the answer is (7,2,9). An override
    // that finds nothing falls back to the outer prompt, which then takes the following pick.
    const Row rows[] = {
        {"end point", {modifierTyped("end"), modifierPicked(9.6, 0.2)}, 5100, "10,0,0", {"\nof "}, {"_ENDpoint"}},
        {"end point in any language", {modifierTyped("_end"), modifierPicked(0.3, 0)}, 5100, "0,0,0", {"\nof "},
         {"_ENDpoint"}},
        {"no end point near the pick",
         {modifierTyped("end"), modifierPicked(5, 5), modifierPicked(2, 2)},
         5100,
         "2,2,0",
         {"\nof ", "\nNo End point found for specified point.", "\nInvalid point."},
         {"_ENDpoint"}},
        {"two letters are no modifier", {modifierTyped("en"), modifierPicked(1, 1)}, 5100, "1,1,0",
         {"\nInvalid point."}, {}},
        {"X filter", {modifierTyped(".x"), modifierPicked(1, 2, 3), modifierPicked(7, 8, 9)}, 5100, "1,8,9",
         {"\nof ", "(need YZ) "}, {"_.X"}},
        {"XY filter and a typed Z", {modifierTyped(".xy"), modifierPicked(1, 2, 3), modifierTyped("5")}, 5100,
         "1,2,5", {"\nof ", "(need Z) "}, {"_.XY"}},
        {"XYZ filter", {modifierTyped(".xyz"), modifierPicked(4, 5, 6)}, 5100, "4,5,6", {"\nof "}, {"_.XYZ"}},
        {"Y typed at the X filter's prompt",
         {modifierTyped(".x"), modifierTyped(".y"), modifierPicked(1, 2, 3), modifierPicked(7, 8, 9)},
         5100,
         "7,2,9",
         {"\nof ", "\nof ", "(need XZ) "},
         {"_.Y", "_.X"}},
        // The same filter again repeats the pass: no coordinate comes from
        // the origin the nested filter answers with.
        {"X typed at the X filter's prompt",
         {modifierTyped(".x"), modifierTyped(".x"), modifierPicked(1, 2, 3), modifierPicked(7, 8, 9)},
         5100,
         "1,8,9",
         {"\nof ", "\nof ", "(need YZ) "},
         {"_.X", "_.X"}},
        {"mid between two points", {modifierTyped("m2p"), modifierPicked(0, 0, 0), modifierPicked(10, 4, 2)}, 5100,
         "5,2,1", {"\nFirst point of mid", "\nSecond point of mid"}, {"_M2P"}},
        {"mtp", {modifierTyped("MTP"), modifierPicked(0, 0, 0), modifierPicked(2, 2, 2)}, 5100, "1,1,1",
         {"\nFirst point of mid", "\nSecond point of mid"}, {"_MTP"}},
        {"from a base point", {modifierTyped("fro"), modifierPicked(10, 10, 0), modifierTyped("@5,0")}, 5100,
         "15,10,0", {"\nBase point", "(Offset)"}, {"_FROm"}},
        {"an override at an override's prompt",
         {modifierTyped("end"), modifierTyped("mid"), modifierPicked(3, 3)},
         5100,
         "3,3,0",
         {"\nof ", "\nInvalid point."},
         {"_MIDpoint", "_ENDpoint"}},
        {"cancel inside a modifier", {modifierTyped("end"), OdResBuf::newRb(kRtCancel)}, -5002, "0,0,0",
         {"\nof ", "*Cancel*\n"}, {"_ENDpoint"}},
        {"temporary tracking point", {modifierTyped("tt"), modifierPicked(4, 4), modifierPicked(1, 1)}, 5100,
         "1,1,0", {"\nSpecify temporary point: ", "\nInvalid point."}, {"_TT"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // A new world for each row keeps leftover answers and command window text from reaching
        // the next one.
        InputTestWorld world;
        world.document->points.segments.push_back({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)});
        // The value is neither 0 nor the 1 that the end override sets, so an override that failed
        // to put the mode back would show in the check after the request.
        world.host.OSMODE = 37; // what each request starts from
        CKrUserIOImpl io(world.document.get());
        ModifierReactor reactor;
        io.AddInputContextReactor(&reactor);
        world.services.script.answers = row.answers;
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == row.code);
        if (row.code == 5100)
            CHECK(modifierPointText(point) == row.point);
        // An empty queue proves that the request went on through all its prompts; a modifier that
        // ended too early would leave an answer behind.
        CHECK(world.services.script.answers.isEmpty());
        QStringList shown = world.services.commandWindow;
        // removeAll drops only entries equal to the whole string. The outer prompt "P" goes, even
        // when it was shown again after an invalid answer, while "\nof " and the messages stay.
        shown.removeAll("P");
        shown.removeAll("\n");
        // Typed text is echoed with a line break after it. Removing the echoes leaves just prompts
        // and messages; picks are skipped because they hold no string.
        for (const OdResBufPtr& answer : row.answers)
            if (answer->restype() == kRtString)
                shown.removeAll(QString(answer->getString()) + "\n");
        // Joining the lists compares number, order and text at once, and a failure prints both
        // sides as one readable line.
        CHECK(shown.join('|').toStdString() == row.shown.join('|').toStdString());
        CHECK(reactor.ended.join('|').toStdString() == row.modifiers.join('|').toStdString());
        // With the check on the ended keywords, this shows that each modifier that began also
        // ended, on the cancelled path as well.
        CHECK(reactor.begun == row.modifiers.size());
        // Every way out leaves the snap modes and the modifier stack as
        // they were.
        CHECK(world.document->points.GetCurrentOSMODE() == 37);
        CHECK(KrPointModifierCount() == 0);
    }
}

// The first half asks the static lookups directly. The second half runs three requests through one
// CKrUserIOImpl to show where a typed word is read as a modifier and where as a keyword.
TEST_CASE("point modifiers: override modes, display names and where modifiers are offered" * kKrRunnerOnly)
{
    struct Row
    {
        const char* keyword;
        int code;
        int mode;
    };
    // The global names map to small mode numbers, not to the bits kept in OSMODE. "_N" and "_X"
    // match no override, so they return -5001.
    const Row rows[] = {
        {"_ENDpoint", 5100, 1}, {"_CENter", 5100, 3}, {"_GCENter", 5100, 11}, {"_INTersection", 5100, 6},
        {"_APPint", 5100, 12},  {"_NONe", 5100, 0},   {"_PER", 5100, 8},      {"_N", -5001, -1},
        {"_X", -5001, -1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.keyword);
        // Starts at a value that is no mode. The failing rows expect -1 again, which proves that a
        // failed lookup leaves the output argument alone.
        int mode = -1;
        CHECK(CKrGetPointModifier::OverrideMode(row.keyword, mode) == row.code);
        CHECK(mode == row.mode);
    }
    CHECK(CKrGetPointModifier::OsnapDisplayName(1) == "End point");
    CHECK(CKrGetPointModifier::OsnapDisplayName(12) == "Virtual intersection");
    // 16 is the mode the lookup gives for a custom snap's name, so this is the word used in the
    // "No ESnaps found" message when such a snap misses.
    CHECK(CKrGetPointModifier::OsnapDisplayName(16) == "ESnaps");

    // A real-number prompt offers no modifiers: the text is the request's
    // keyword or stays text.
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    world.services.script.answers << modifierTyped("end");
    // "end" would be an override at a point prompt, but here it matches the capitals of "ENDless".
    // The request returns -5005, and GetLastKeyword gives the global name "_Endless", not the
    // local one.
    io.InitGet(0, {"_Endless"}, {"ENDless"});
    double value = 0;
    CHECK(io.GetDouble("N", nullptr, &value) == -5005);
    CHECK(io.GetLastKeyword() == "_Endless");

    // A prompt keyword typed at an override's prompt ends the override and
    // answers the outer prompt.
    world.services.script.answers << modifierTyped("end") << modifierTyped("Lo");
    io.InitGet(0, {"_Loop"}, {"Loop"});
    OdGePoint3d point;
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == -5005);
    CHECK(io.GetLastKeyword() == "_Loop");
    CHECK(KrPointModifierCount() == 0);

    // "None" takes the pick as it is.
    world.services.script.answers << modifierTyped("non") << modifierPicked(9.9, 0.1);
    // The pick (9.9,0.1) lies close to the segment's end (10,0), so an end snap would have
    // something to find. The unchanged result shows that "non" really suppresses snapping.
    world.document->points.segments.push_back({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)});
    CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
    CHECK(modifierPointText(point) == "9.9,0.1,0");
}

#include "KrCustomOsnapManager.h"

// Alpha and Beta are on before each request and Gamma is only registered. While an override waits
// for its pick, the active set must be empty or hold Gamma alone; afterwards it must be Alpha and
// Beta again.
TEST_CASE("custom snaps: an override rests them, a custom snap's name snaps with it alone" * kKrRunnerOnly)
{
    // The manager comes from a global accessor and is not part of InputTestWorld, so what is
    // registered here lasts across the rows and has to be removed by hand.
    CKrCustomOsnapManager& custom = *GetKrCustomOsnapManager();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        REQUIRE(custom.addCustomOsnapMode(name));
    // Runs when the test case is left, also when a later REQUIRE throws, so the three names do not
    // stay registered for other tests.
    const auto removeModes = gsl::finally([&] {
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            custom.removeCustomOsnapMode(name);
    });
    custom.activateOsnapMode("Alpha");
    custom.activateOsnapMode("Beta");
    const QStringList before{"Alpha", "Beta"};

    int mode = -1;
    // A custom snap is found with or without the leading underscore. "Delta" was never registered,
    // so it is refused like any unknown word.
    CHECK(CKrGetPointModifier::OverrideMode("Gamma", mode) == 5100);
    CHECK(mode == 16);
    CHECK(CKrGetPointModifier::OverrideMode("_Gamma", mode) == 5100);
    CHECK(CKrGetPointModifier::OverrideMode("Delta", mode) == -5001);

    struct Row
    {
        const char* name;
        QList<OdResBufPtr> answers;
        int code;
        QStringList activeAtPick; // the custom snaps on while the pick is read
        QStringList shown;
    };
    // The custom snap row goes all the way round: Gamma is typed, the pick (5,5) finds nothing,
    // the outer prompt reports an invalid point, and the cancel ends the request with -5002.
    const Row rows[] = {
        {"a built-in override", {modifierTyped("end"), modifierPicked(9.6, 0.2)}, 5100, {}, {"\nof "}},
        {"Esc at a built-in override", {modifierTyped("end"), OdResBuf::newRb(kRtCancel)}, -5002, {},
         {"\nof ", "*Cancel*\n"}},
        {"a custom snap by name, finding nothing",
         {modifierTyped("Gamma"), modifierPicked(5, 5), OdResBuf::newRb(kRtCancel)},
         -5002,
         {"Gamma"},
         {"\nof ", "\nNo ESnaps found for specified point.", "\nInvalid point.", "*Cancel*\n"}},
        {"Esc at a custom snap", {modifierTyped("Gamma"), OdResBuf::newRb(kRtCancel)}, -5002, {"Gamma"},
         {"\nof ", "*Cancel*\n"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        world.document->points.segments.push_back({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)});
        world.host.OSMODE = 37; // what each request starts from
        // The current mode starts at 0 while the host variable is 37. Reading 37 at the first
        // answer therefore proves that the request loaded the host's value when it began.
        world.document->points.SetCurrentOSMODE(0);
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers = row.answers;
        // What is active when the modifier's own answer (the second) is taken.
        QList<QStringList> seen;
        QList<int> osmodes;
        // Called just before an answer is handed out, so it samples the state while a prompt is
        // waiting. Index 0 belongs to the outer prompt and index 1 to the modifier's. The lambda
        // holds references to these lists, which live until the request is over.
        world.services.script.beforeNext = [&] {
            seen << KrActiveCustomOsnaps();
            osmodes << world.document->points.GetCurrentOSMODE();
        };
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == row.code);
        // REQUIRE stops the test here, because the checks below index the first two samples.
        REQUIRE(seen.size() >= 2);
        CHECK(osmodes[0] == 37);
        CHECK(osmodes[1] == (row.activeAtPick.isEmpty() ? 1 : 0)); // the end bit, or none for a custom snap
        CHECK(seen[1].join('|').toStdString() == row.activeAtPick.join('|').toStdString());
        QStringList shown = world.services.commandWindow;
        shown.removeAll("P");
        shown.removeAll("\n");
        for (const OdResBufPtr& answer : row.answers)
            if (answer->restype() == kRtString)
                shown.removeAll(QString(answer->getString()) + "\n");
        CHECK(shown.join('|').toStdString() == row.shown.join('|').toStdString());
        // The comparison includes order, so the snaps must come back as Alpha, then Beta.
        CHECK(KrActiveCustomOsnaps() == before);
        CHECK(world.document->points.GetCurrentOSMODE() == 37);
        CHECK(KrPointModifierCount() == 0);
    }
}

#include "OdDbEntities.h"

namespace {
// Adds the line to the database and returns its id, which the table of hits uses to reach it. No
// owner is named in the call, so the tests find the entity by id and not by walking a block.
OdDbObjectId modifierAddLine(InputTestWorld& world, const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return world.document->database->addOdDbObject(line.get());
}

OdDbObjectId modifierAddCircle(InputTestWorld& world, const OdGePoint3d& center, double radius)
{
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter(center);
    circle->setRadius(radius);
    return world.document->database->addOdDbObject(circle.get());
}
} // namespace

// An override takes one curve from each of two picks and meets them as if they had no ends. Where
// curves meet more than once, the cursor's place at the second pick decides.
TEST_CASE("intersection overrides: two picks, the curves extended, the point nearest the cursor" * kKrRunnerOnly)
{
    // Expected points from ezdxf.math (intersection_line_line_2d with
    // virtual=True, ConstructionCircle.intersect_ray).
    struct Row
    {
        const char* name;
        const char* keyword;
        OdGePoint3d secondPick;
        int code;
        const char* point;
        QStringList shown;
    };
    // The first pair lies on y = x and x + y = 10 and meets at (5,5), beyond both short lines. The
    // circle of radius 5 meets y = 3 at x = 4 and x = -4, and the second pick at x = 3 or x = -3
    // selects one. The skew pair lies at z = 0 and z = 5: seen from above it crosses at (5,5), and
    // the answer takes its Z from the first curve.
    const Row rows[] = {
        {"lines meeting beyond their ends", "int", {9.5, 0.5, 0}, 5100, "5,5,0", {"\nof ", "and "}},
        {"parallel lines", "int", {0.5, 2, 0}, 5100, "1,1,0",
         {"\nof ", "and ", "\nNo Intersection found for specified point.", "\nInvalid point."}},
        {"circle and line, the right point", "int", {3, 3, 0}, 5100, "4,3,0", {"\nof ", "and "}},
        {"circle and line, the left point", "int", {-3, 3, 0}, 5100, "-4,3,0", {"\nof ", "and "}},
        {"skew lines crossing in the view", "app", {2, 8, 5}, 5100, "5,5,0", {"\nof ", "and "}},
    };
    for (const Row& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        InputTestWorld world;
        InputTestPoints& points = world.document->points;
        // Each hit ties a cursor position to an entity. A row's picks must repeat these positions,
        // or they reach no curve.
        points.hits.push_back({OdGePoint3d(0.5, 0.5, 0), modifierAddLine(world, {0, 0, 0}, {1, 1, 0})});
        points.hits.push_back({OdGePoint3d(9.5, 0.5, 0), modifierAddLine(world, {10, 0, 0}, {9, 1, 0})});
        points.hits.push_back({OdGePoint3d(0.5, 2, 0), modifierAddLine(world, {0, 2, 0}, {1, 2, 0})});
        points.hits.push_back({OdGePoint3d(0.5, -3, 0), modifierAddLine(world, {0, -3, 0}, {1, -3, 0})});
        points.hits.push_back({OdGePoint3d(0, -5, 0), modifierAddCircle(world, {0, 0, 0}, 5)});
        // This position is far from the line it reports, which runs from x = -10 to -9. The table,
        // not the geometry, decides what is picked, so this hit and the next offer the same line
        // from both sides of the circle.
        points.hits.push_back({OdGePoint3d(3, 3, 0), modifierAddLine(world, {-10, 3, 0}, {-9, 3, 0})});
        points.hits.push_back({OdGePoint3d(-3, 3, 0), modifierAddLine(world, {-10, 3, 0}, {-9, 3, 0})});
        points.hits.push_back({OdGePoint3d(8, 8, 0), modifierAddLine(world, {0, 0, 0}, {10, 10, 0})});
        points.hits.push_back({OdGePoint3d(2, 8, 5), modifierAddLine(world, {0, 10, 5}, {10, 0, 5})});
        world.host.OSMODE = 5;
        // Works out the first pick from the row: the keyword singles out the skew pair, the second
        // pick at (0.5,2) the parallel pair and x = 9.5 the line pair; what remains is the circle.
        // A new row falls through to the circle unless it gets a branch here.
        const OdGePoint3d first = row.keyword == std::string("app")               ? OdGePoint3d(8, 8, 0)
                                  : row.secondPick.distanceTo({0.5, 2, 0}) < 1e-9 ? OdGePoint3d(0.5, -3, 0)
                                  : row.secondPick.x == 9.5                       ? OdGePoint3d(0.5, 0.5, 0)
                                                                                  : OdGePoint3d(0, -5, 0);
        CKrUserIOImpl io(world.document.get());
        // The closing pick (1,1) is a reserve for the outer prompt. Only the parallel pair, which
        // has no crossing, gets as far as reading it.
        world.services.script.answers << modifierTyped(row.keyword) << modifierPicked(first.x, first.y, first.z)
                                      << modifierPicked(row.secondPick.x, row.secondPick.y, row.secondPick.z)
                                      << modifierPicked(1, 1);
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == row.code);
        CHECK(modifierPointText(point) == row.point);
        QStringList shown = world.services.commandWindow;
        shown.removeAll("P");
        shown.removeAll("\n");
        CHECK(shown.join('|').toStdString() == row.shown.join('|').toStdString());
        CHECK(points.GetCurrentOSMODE() == 5);
        // The last answer is left for nobody when the override took its
        // point from the two picks.
        CHECK(world.services.script.answers.size() == (row.shown.size() == 2 ? 1 : 0));
    }
}

// Real entities are placed in the database and one pick under an override must land on the right
// snap point. Since the pick is always a little off, an answer equal to the pick would mean that
// no snap took place.
TEST_CASE("overrides snap to the drawing's entities through the kernel's snap points" * kKrRunnerOnly)
{
    // Expected points worked by hand from the geometry.
    struct Row
    {
        const char* name;
        const char* keyword;
        OdGePoint3d pick;
        const char* point;
        QStringList shown;
    };
    // The line (0,0)-(10,4) has its middle at (5,2). For the quadrant, the pick (33,24.5) is about
    // 3.0 from the top (30,25) and about 4.9 from the right (35,20), so the top wins. In the last
    // row nothing is hit, the override reports it, and the outer prompt takes the reserve pick
    // (101,101).
    const Row rows[] = {
        {"middle of a line", "mid", {4, 1.7, 0}, "5,2,0", {"\nof "}},
        {"nearer end of a line", "endp", {8, 3.1, 0}, "10,4,0", {"\nof "}},
        {"centre of a circle picked on its rim", "cen", {30, 25, 0}, "30,20,0", {"\nof "}},
        {"quadrant nearest the pick", "qua", {33, 24.5, 0}, "30,25,0", {"\nof "}},
        {"nearest point of a line", "nea", {-20, 0.4, 0}, "-20,0,0", {"\nto "}},
        {"middle of a polyline's bulge", "mid", {45.2, -4.9, 0}, "45,-5,0", {"\nof "}},
        {"node of a point", "nod", {60.3, 0, 0}, "60,0,0", {"\nof "}},
        {"insertion of a text", "ins", {70.5, 0.2, 0}, "70,0,0", {"\nof "}},
        {"crossing of two lines at the pick", "int", {-40, 0.1, 0}, "-40,0,0", {"\nof "}},
        {"nothing under the pick",
         "end",
         {100, 100, 0},
         "101,101,0",
         {"\nof ", "\nNo End point found for specified point.", "\nInvalid point."}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        InputTestPoints& points = world.document->points;
        points.kernelSnaps = true;
        OdDbDatabase* db = world.document->database.get();
        // Adds an entity built in this test to the database and makes it the one found at that
        // position.
        const auto hit = [&](const OdGePoint3d& at, OdDbEntity* entity) {
            points.hits.push_back({at, db->addOdDbObject(entity)});
        };
        points.hits.push_back({{4, 1.7, 0}, modifierAddLine(world, {0, 0, 0}, {10, 4, 0})});
        points.hits.push_back({{8, 3.1, 0}, modifierAddLine(world, {0, 0, 0}, {10, 4, 0})});
        points.hits.push_back({{30, 25, 0}, modifierAddCircle(world, {30, 20, 0}, 5)});
        points.hits.push_back({{33, 24.5, 0}, modifierAddCircle(world, {30, 20, 0}, 5)});
        points.hits.push_back({{-20, 0.4, 0}, modifierAddLine(world, {-30, 0, 0}, {-10, 0, 0})});
        OdSmartPtr<OdDbPolyline> polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. A
        // positive bulge turns counter-clockwise, which puts the arc from (40,0) to (50,0) below
        // its chord.
        polyline->addVertexAt(0, OdGePoint2d(40, 0), 1.0); // half circle through (45,-5)
        polyline->addVertexAt(1, OdGePoint2d(50, 0), 0.0);
        hit({45.2, -4.9, 0}, polyline.get());
        OdSmartPtr<OdDbPoint> node = OdRxObjectImpl<OdDbPoint>::createObject();
        node->setPosition(OdGePoint3d(60, 0, 0));
        hit({60.3, 0, 0}, node.get());
        OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
        text->setTextString(OdString("A"));
        text->setPosition(OdGePoint3d(70, 0, 0));
        hit({70.5, 0.2, 0}, text.get());
        // Two lines share one cursor position, so a single pick finds both and their crossing
        // (-40,0) answers at once, without the "and " prompt for a second curve.
        points.hits.push_back({{-40, 0.1, 0}, modifierAddLine(world, {-45, 0, 0}, {-35, 0, 0})});
        points.hits.push_back({{-40, 0.1, 0}, modifierAddLine(world, {-40, -5, 0}, {-40, 5, 0})});
        world.host.OSMODE = 0;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << modifierTyped(row.keyword) << modifierPicked(row.pick.x, row.pick.y)
                                      << modifierPicked(101, 101);
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
        CHECK(modifierPointText(point) == row.point);
        QStringList shown = world.services.commandWindow;
        shown.removeAll("P");
        shown.removeAll("\n");
        shown.removeAll(QString(row.keyword) + "\n");
        CHECK(shown.join('|').toStdString() == row.shown.join('|').toStdString());
        CHECK(points.GetCurrentOSMODE() == 0);
    }
}

// The walk keeps a current point and a current direction. A pick sets both, a typed number moves
// along the direction, and the point reached becomes the answer to the outer prompt.
TEST_CASE("tracking walks from a first point along the plane's axes until Enter" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        QList<OdResBufPtr> answers;
        int code;
        // Null when the request is cancelled; the comparison is then skipped.
        const char* point;
    };
    // In the row along -X, the step from (5,5) to (-4,6) is (-9,1), closest to -X, so only X is
    // taken from the pick and the point becomes (-4,5).
    const Row rows[] = {
        {"Enter right after the first point answers it", {modifierTyped("tk"), modifierPicked(1, 1), modifierTyped("")},
         5100, "1,1,0"},
        // Before any pick the direction is the plane's X axis.
        {"a typed distance goes along the current direction",
         {modifierTyped("tra"), modifierPicked(1, 1), modifierTyped("10"), modifierTyped("")}, 5100, "11,1,0"},
        // (1,1) to (2,9) lies nearest +Y: the pick projects to (1,9); then 3
        // more along +Y.
        {"a pick turns the direction and projects onto it",
         {modifierTyped("tk"), modifierPicked(1, 1), modifierPicked(2, 9), modifierTyped("3"), modifierTyped("")},
         5100, "1,12,0"},
        {"along -X", {modifierTyped("tk"), modifierPicked(5, 5), modifierPicked(-4, 6), modifierTyped("")}, 5100,
         "-4,5,0"},
        {"a word that is no number is passed over",
         {modifierTyped("tk"), modifierPicked(1, 1), modifierTyped("abc"), modifierTyped("")}, 5100, "1,1,0"},
        {"cancel ends tracking", {modifierTyped("tk"), modifierPicked(1, 1), OdResBuf::newRb(kRtCancel)}, -5002,
         nullptr},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers = row.answers;
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == row.code);
        if (row.point)
            CHECK(modifierPointText(point) == row.point);
        CHECK(world.services.script.answers.isEmpty());
        CHECK(KrPointModifierCount() == 0);
        const QStringList shown = world.services.commandWindow;
        // Only the opening prompt is checked; the other texts shown during the walk are left open.
        CHECK(shown.contains("\nFirst temporary point"));
    }
}

// Extending a whole polyline would be ambiguous, so the override has to choose the segment under
// the pick and extend that one alone.
TEST_CASE("the extended intersection takes a polyline's segment at the pick" * kKrRunnerOnly)
{
    // The polyline (0,0)-(10,0)-(10,10); its second segment lies on x = 10,
    // its first on y = 0 (worked by hand).
    struct Row
    {
        const char* name;
        OdGePoint3d polylinePick;
        OdGePoint3d linePick;
        const char* point;
    };
    // The pick (10,3) selects x = 10, which meets the level line y = 5 at (10,5). The pick (5,0)
    // selects y = 0, which meets x = 30 at (30,0), beyond the ends of both curves.
    const Row rows[] = {
        {"the upright segment and a level line", {10, 3, 0}, {20.5, 5, 0}, "10,5,0"},
        {"the level segment and an upright line", {5, 0, 0}, {30, 1.5, 0}, "30,0,0"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        InputTestPoints& points = world.document->points;
        points.kernelSnaps = true;
        OdSmartPtr<OdDbPolyline> polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        polyline->addVertexAt(0, OdGePoint2d(0, 0));
        polyline->addVertexAt(1, OdGePoint2d(10, 0));
        polyline->addVertexAt(2, OdGePoint2d(10, 10));
        // One id is listed at two positions, so the entity found is the same in both rows and only
        // the picked point can tell the segments apart.
        const OdDbObjectId polylineId = world.document->database->addOdDbObject(polyline.get());
        points.hits.push_back({{10, 3, 0}, polylineId});
        points.hits.push_back({{5, 0, 0}, polylineId});
        points.hits.push_back({{20.5, 5, 0}, modifierAddLine(world, {20, 5, 0}, {21, 5, 0})});
        points.hits.push_back({{30, 1.5, 0}, modifierAddLine(world, {30, 1, 0}, {30, 2, 0})});
        CKrUserIOImpl io(world.document.get());
        // There is no reserve pick here: the two picks must give the answer and leave the queue
        // empty.
        world.services.script.answers << modifierTyped("int") << modifierPicked(row.polylinePick.x, row.polylinePick.y)
                                      << modifierPicked(row.linePick.x, row.linePick.y);
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, nullptr, &point) == 5100);
        CHECK(modifierPointText(point) == row.point);
        CHECK(world.services.script.answers.isEmpty());
    }
}

// These snaps need a curve acquired earlier, when the cursor rested on it. The pick is then moved
// onto the path of that curve if it is close enough and not on the curve itself.
TEST_CASE("extension and parallel snaps follow the curves the cursor rested on" * kKrRunnerOnly)
{
    // Expected points worked by hand: the foot of the pick on the path
    // (a line's own line, an arc's circle, the parallel through the base
    // point), the crossing of two paths.
    struct Row
    {
        const char* name;
        const char* keyword;
        std::vector<OdGePoint3d> rests; // where the cursor rests during the pick
        OdGePoint3d pick;
        bool withBase;
        OdGePoint3d point;
        QStringList shown;
        // Curves still acquired after the request. The rows that snap end with none; a miss keeps
        // what was acquired, and resting twice on the same line counts once.
        int curvesLeft;
    };
    // The rests must be the same positions as the hits registered below, since a curve is acquired
    // through the hit at the cursor.
    const OdGePoint3d onLine(5, 0.2, 0), onUpright(20, 7, 0), onArc(53.5, 3.5, 0), onDiagonal(5, 25, 0);
    const QStringList missExt{"\nof ", "\nNo Extension found for specified point.", "\nInvalid point."};
    // An offset of 0.6 from the path still snaps and 1.5 does not. For the parallel, the diagonal
    // has direction (1,1) and the pick is (3.2,2.6) from the base (100,0). Its projection is (3.2
    // + 2.6) / 2 = 2.9 on both axes, which gives (102.9,2.9).
    const Row rows[] = {
        {"beyond a line's end", "ext", {onLine}, {14, 0.6, 0}, false, {14, 0, 0}, {"\nof "}, 0},
        {"behind a line's start", "ext", {onLine}, {-3, -0.5, 0}, false, {-3, 0, 0}, {"\nof "}, 0},
        {"beside the line itself", "ext", {onLine, onLine}, {8, 0.5, 0}, false, {101, 101, 0}, missExt, 1},
        {"too far from the path", "ext", {onLine}, {14, 1.5, 0}, false, {101, 101, 0}, missExt, 1},
        {"nothing rested on", "ext", {}, {14, 0.6, 0}, false, {101, 101, 0}, missExt, 0},
        {"where two extensions cross", "ext", {onLine, onUpright}, {20.3, -0.4, 0}, false, {20, 0, 0}, {"\nof "}, 0},
        {"an arc's circle off its sweep", "ext", {onArc}, {44.6, 0, 0}, false, {45, 0, 0}, {"\nof "}, 0},
        {"an arc's own sweep", "ext", {onArc}, {53.9, 3.9, 0}, false, {101, 101, 0}, missExt, 1},
        {"a circle has no extension", "ext", {{0, -39, 0}}, {0, -41, 0}, false, {101, 101, 0}, missExt, 0},
        {"parallel through the base point", "par", {onDiagonal}, {103.2, 2.6, 0}, true, {102.9, 2.9, 0}, {"\nto "}, 0},
        {"parallel without a base point",
         "par",
         {onDiagonal},
         {103.2, 2.6, 0},
         false,
         {101, 101, 0},
         {"\nto ", "\nNo Parallel found for specified point.", "\nInvalid point."},
         1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        InputTestPoints& points = world.document->points;
        points.kernelSnaps = true;
        points.hits.push_back({onLine, modifierAddLine(world, {0, 0, 0}, {10, 0, 0})});
        points.hits.push_back({onUpright, modifierAddLine(world, {20, 5, 0}, {20, 10, 0})});
        points.hits.push_back({onDiagonal, modifierAddLine(world, {0, 20, 0}, {10, 30, 0})});
        points.hits.push_back({{0, -39, 0}, modifierAddCircle(world, {0, -35, 0}, 4)});
        // A quarter circle from 0 to 90 degrees about (50,0). The point (45,0) lies at 180
        // degrees, so it is on the circle but off the arc, while the pick (53.9,3.9) at 45 degrees
        // falls on the arc's own sweep.
        OdSmartPtr<OdDbArc> arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter(OdGePoint3d(50, 0, 0));
        arc->setRadius(5);
        arc->setStartAngle(0);
        arc->setEndAngle(3.141592653589793 / 2);
        points.hits.push_back({onArc, world.document->database->addOdDbObject(arc.get())});
        // The cursor rests on the curves before each answer; only while the
        // override asks for its mode is anything acquired (OSMODE 0 else).
        world.host.OSMODE = 0;
        world.services.script.beforeNext = [&] {
            for (const OdGePoint3d& rest : row.rests) {
                // The cursor must be moved first, because the curve is acquired at the place where
                // it stands.
                points.cursor = rest;
                points.AcquireOtrackCurve();
            }
        };
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << modifierTyped(row.keyword) << modifierPicked(row.pick.x, row.pick.y)
                                      << modifierPicked(101, 101);
        const OdGePoint3d base(100, 0, 0);
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, row.withBase ? &base : nullptr, &point) == 5100);
        // Projected points carry rounding errors, so the distance is compared with a small
        // tolerance.
        CHECK(point.distanceTo(row.point) < 1e-9);
        CAPTURE(modifierPointText(point));
        QStringList shown = world.services.commandWindow;
        shown.removeAll("P");
        shown.removeAll("\n");
        shown.removeAll(QString(row.keyword) + "\n");
        CHECK(shown.join('|').toStdString() == row.shown.join('|').toStdString());
        CHECK(points.GetOtrackCurveCount() == row.curvesLeft);
        CHECK(points.GetCurrentOSMODE() == 0);
    }
}

// Here the path comes from the running snap mode and not from a typed override. The only answer is
// a number, and the test checks which point it is measured from and in which direction.
TEST_CASE("a distance typed while a tracking path is followed runs from where the path leaves its curve" *
          kKrRunnerOnly)
{
    // Worked by hand: a line (0,0)-(10,0) followed beyond (10,0); a 3-4-5
    // line (0,20)-(4,23) followed in parallel through the base (100,0).
    struct Row
    {
        const char* name;
        int osmode;
        OdGePoint3d rest;
        OdGePoint3d cursor;
        // Null means that the request has no base point. Otherwise it points to one of the
        // constants declared before the table, which outlive every row.
        const OdGePoint3d* base;
        bool tracking;
        const char* typed;
        OdGePoint3d point;
    };
    const OdGePoint3d fromBelow(14, -3, 0), parallelBase(100, 0, 0);
    // In the first row the path leaves the line at (10,0), so 5 leads to (15,0) although the
    // cursor is at (14,0). With tracking off, the distance runs from the base (14,-3) towards the
    // cursor at (14,0), which gives (14,2). The parallel has direction (4,3)/5, so 10 from (100,0)
    // is (108,6).
    const Row rows[] = {
        {"along the extension, from the line's end", 4096, {5, 0.2, 0}, {14, 0, 0}, nullptr, true, "5", {15, 0, 0}},
        {"the base point while tracking is off", 4096, {5, 0.2, 0}, {14, 0, 0}, &fromBelow, false, "5", {14, 2, 0}},
        {"along the parallel, from the base point", 8192, {2, 21.5, 0}, {108, 6, 0}, &parallelBase, true, "10",
         {108, 6, 0}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        InputTestWorld world;
        InputTestPoints& points = world.document->points;
        points.kernelSnaps = true;
        points.hits.push_back({{5, 0.2, 0}, modifierAddLine(world, {0, 0, 0}, {10, 0, 0})});
        points.hits.push_back({{2, 21.5, 0}, modifierAddLine(world, {0, 20, 0}, {4, 23, 0})});
        world.host.OSMODE = OdInt16(row.osmode);
        points.EnableOtrackCalculation(row.tracking);
        // The order matters: the cursor rests on the curve to acquire it and then moves to where
        // the path is followed. The inner check proves that a curve is acquired in the row with
        // tracking off too, so its different result comes from the switch and not from a missing
        // curve.
        world.services.script.beforeNext = [&] {
            points.cursor = row.rest;
            CHECK(points.AcquireOtrackCurve());
            points.cursor = row.cursor;
        };
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << modifierTyped(row.typed);
        OdGePoint3d point;
        CHECK(io.GetPoint("P", nullptr, row.base, &point) == 5100);
        CHECK(point.distanceTo(row.point) < 1e-9);
        CAPTURE(modifierPointText(point));
    }
}
