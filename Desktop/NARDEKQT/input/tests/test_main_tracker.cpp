// The main tracker: wheel zoom in whole notches about the cursor, Escape
// outside commands, the posted pan, zoom and quick right click, and the pick
// that fills the drag set.
#include "KrDynamicInputTrackerStub.h"
#include "KrHitTestInfo.h"
#include "KrMainTracker.h"
#include "KrMouseHook.h"
#include "KrHighDPIUtils.h"
#include "KrSelectionTestWorld.h"
#include "KrTestSupport.h"
#include "KrDeviceViews.h"
#include "KrExtCommands.h"
#include "OdEdCommandStack.h"
#include "OdRxDynamicLinker.h"
#include "KrDisplayDevice.h"
#include "OdDbEntities.h"
#include "OdaKit.h"
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QWidget>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <utility>

namespace {
// Keeps the order in which the input context tells of quiescent states, so a test can compare one
// list instead of two counters. The tests put it on the stack and hand over its address, so it has
// to be taken off the reactor list before it goes out of scope.
struct TrackerQuiescence : CKrInputContextReactor
{
    void beginQuiescentState(CKrDocument*) override { events << "begin"; }
    void endQuiescentState(CKrDocument*) override { events << "end"; }
    QStringList events;
};

constexpr double kTrackerPi = 3.14159265358979323846;

// Flattens a posted chain to strings so that a test can compare it in one line. A string buffer
// gives its text, another kind just its type number: a text followed by a buffer of type 5000
// gives {"text", "5000"}. The value of a non-string buffer is lost here, so the tests read it from
// the chain itself. A null chain gives an empty list.
QStringList trackerTexts(const OdResBufPtr& chain)
{
    QStringList out;
    // The raw pointer comes from a temporary smart pointer. It stays good because the caller's
    // reference holds the head and the chain holds what follows.
    for (const OdResBuf* rb = chain.get(); rb; rb = rb->next().get())
        out << (rb->restype() == kRtString ? QString(rb->getString()) : QString::number(rb->restype()));
    return out;
}
} // namespace

TEST_CASE("main tracker: wheel deltas add up to whole notches; ZOOMWHEEL 1 reverses" * kKrRunnerOnly)
{
    SelWorld w;
    // The deltas of a row are sent in turn without a reset between them, and factors[i] is what
    // the call with deltas[i] must return. So factors needs at least as many entries as deltas.
    struct Row
    {
        int zoomwheel;
        std::vector<int> deltas;
        std::vector<double> factors;
    };
    // Three deltas of 40 make one notch of 120, so the first two return 1.0 and the third 1.6.
    // -240 is two notches back, 1 / 2.56. In the last row -60 is kept and 300 brings the sum to
    // 240, two notches forward: dropping the remainder on a change of direction would show up
    // here. ZOOMFACTOR isn't set in this test, so 1.6 rests on the value SelWorld starts with.
    const Row rows[] = {
        {0, {40, 40, 40}, {1.0, 1.0, 1.6}},
        {0, {120, -240}, {1.6, 1 / (1.6 * 1.6)}},
        {1, {120}, {1 / 1.6}},
        {0, {-60, 300}, {1.0, 1.6 * 1.6}},
    };
    for (const Row& row : rows) {
        // The accumulator is one object shared by the whole process, not part of SelWorld. A
        // remainder from an earlier row or test would shift the point at which the next notch is
        // reached.
        CKrMouseWheelAccumulator::instance().setAccumulatedDelta(0);
        w.world.host.setZOOMWHEEL(OdInt16(row.zoomwheel));
        for (size_t i = 0; i < row.deltas.size(); ++i) {
            CAPTURE(i);
            CHECK(CKrMainTracker::WheelZoomFactor(row.deltas[i]) == doctest::Approx(row.factors[i]));
        }
    }
    CKrMouseWheelAccumulator::instance().setAccumulatedDelta(0);
}

TEST_CASE("main tracker: a notch zooms by ZOOMFACTOR about the point under the cursor" * kKrRunnerOnly)
{
    SelWorld w;
    CKrMouseWheelAccumulator::instance().setAccumulatedDelta(0);
    w.world.host.setZOOMFACTOR(60);
    w.world.host.setZOOMWHEEL(0);
    CKrMainTracker tracker(w.document.get());
    const QPoint cursor(100, 50);
    // The world point under the cursor is taken before the zoom, because the same pixel must show
    // the same point afterwards. A zoom about the view's centre would pass the width check below
    // but move this point.
    const OdGePoint3d before = w.view->deviceToWorld(OdGePoint2d(cursor.x(), cursor.y()));
    const double width = w.view->visibleFieldWidth();
    CKrHitTestInfo info;
    info.wheelEvent = true;
    info.wheelDelta = 120;
    info.cursor = cursor;
    CHECK(tracker.DoAction(info));
    // ZOOMFACTOR 60 makes a notch worth 1 + 60 / 100 = 1.6, and zooming in narrows the visible
    // field by that factor.
    CHECK(w.view->visibleFieldWidth() == doctest::Approx(width / 1.6));
    const OdGePoint3d after = w.view->deviceToWorld(OdGePoint2d(cursor.x(), cursor.y()));
    CHECK(after.x == doctest::Approx(before.x));
    CHECK(after.y == doctest::Approx(before.y));
}

TEST_CASE("main tracker: Escape outside commands, middle button, double click and quick right click" * kKrRunnerOnly)
{
    SelWorld w;
    // doctest runs the body from the top for every subcase, so each of them gets a new world and
    // tracker and sees no posts or settings of the others.
    CKrMainTracker tracker(w.document.get());
    SUBCASE("Escape clears the pickfirst set and tells the cancel")
    {
        TrackerQuiescence quiescence;
        CKrUserIO* io = w.document->GetUserIO();
        REQUIRE(io);
        io->AddInputContextReactor(&quiescence);
        w.document->pickfirst->Append(w.a);
        CKrHitTestInfo info;
        info.escape = true;
        CHECK(tracker.DoAction(info));
        CHECK(w.document->pickfirst->GetCount() == 0);
        CHECK(w.services.commandLine == QStringList{"*Cancel*\n"});
        // "end" comes before "begin": the cancel first leaves the quiescent state and then enters
        // it again, once each, within the one DoAction call.
        CHECK(quiescence.events == QStringList{"end", "begin"});
        io->RemoveInputContextReactor(&quiescence);
    }
    SUBCASE("the middle button pans with MBUTTONPAN 1; a middle double click zooms to fit")
    {
        w.world.host.setMBUTTONPAN(1);
        CKrHitTestInfo press;
        press.middlePress = true;
        CHECK(tracker.DoAction(press));
        CKrHitTestInfo twice;
        twice.middleDoubleClick = true;
        // The double click posts its zoom and still answers false, unlike the press above. The
        // return value alone therefore doesn't tell whether something was posted.
        CHECK_FALSE(tracker.DoAction(twice));
        REQUIRE(w.services.postedCommands.size() == 2);
        CHECK(trackerTexts(w.services.postedCommands[0]) == QStringList{"'._PAN_INTERNAL", "5000"});
        CHECK(trackerTexts(w.services.postedCommands[1]) == QStringList{"'._ZOOM", "_FIT", "5000"});
        // The flags are matched by index with postedCommands, so entry 1 belongs to the zoom. Flag
        // 8 is what the two commands differ in below: set for the pan, clear for the zoom.
        for (int flag : {0, 1, 2, 5, 6})
            CHECK(w.services.postedData[1].flag(size_t(flag)) == 1);
        CHECK(w.services.postedData[0].flag(8) == 1);
        CHECK(w.services.postedData[1].flag(8) == 0);
        // While the view is in an interactive change (the pan follows the
        // mouse) neither a press nor a move with the middle button held
        // starts a second pan.
        w.view->beginInteractivity();
        CKrHitTestInfo move;
        move.moveEvent = move.middleHeld = true;
        CHECK(tracker.DoAction(press));
        // The answer to this move is left unchecked. What counts is that the number of posted
        // commands stays at 2.
        tracker.DoAction(move);
        CHECK(w.services.postedCommands.size() == 2);
        w.view->endInteractivity();
        // Once the interactive change is over, a move with the button still held is enough to post
        // the pan, without a new press.
        CHECK(tracker.DoAction(move));
        REQUIRE(w.services.postedCommands.size() == 3);
        CHECK(trackerTexts(w.services.postedCommands[2]) == QStringList{"'._PAN_INTERNAL", "5000"});
    }
    SUBCASE("SHORTCUTMENU 0x10: a quick right click is Enter; after a held right button the release does nothing")
    {
        w.world.host.setSHORTCUTMENU(0x10);
        CKrHitTestInfo release;
        release.rightRelease = true;
        CHECK(tracker.DoAction(release));
        REQUIRE(w.services.postedCommands.size() == 1);
        CHECK(trackerTexts(w.services.postedCommands[0]) == QStringList{"\n", "5000"});
        CKrHitTestInfo hold;
        hold.holdEvent = true;
        hold.rightHeld = true;
        // The hold uses up the right button, so the release that follows answers false and posts
        // nothing. That lasts for one release: the loop further down sends the same event again
        // and expects it to be handled.
        CHECK(tracker.DoAction(hold));
        CHECK(tracker.IsButtonConsumed());
        CHECK_FALSE(tracker.DoAction(release));
        CHECK(w.services.postedCommands.size() == 1);

        // What was typed into the dynamic-input tooltip goes instead, while
        // dynamic input is on.
        CKrDynamicInputTracker::SetCreator([](CKrDocument*) { return std::make_unique<CKrDynamicInputTrackerStub>(); });
        // The cast is valid because the creator set just before makes this stub type. The pointer
        // is a borrowed one: DestroyFor ends the tracker, and nothing may use `typed` after that.
        auto* typed = static_cast<CKrDynamicInputTrackerStub*>(CKrDynamicInputTracker::CreateFor(w.document.get()));
        REQUIRE(typed);
        // The order of the two passes matters, as `refreshed` isn't reset between them. With 0 the
        // typed text is passed over and the count stays 0, with 1 the text is sent and the count
        // becomes 1, which is why it can be compared with dynmode itself.
        for (const int dynmode : {0, 1}) {
            CAPTURE(dynmode);
            w.world.host.setDYNMODE(OdInt16(dynmode));
            typed->text = QStringLiteral("10,20");
            w.services.postedCommands.clear();
            CHECK(tracker.DoAction(release));
            REQUIRE(w.services.postedCommands.size() == 1);
            CHECK(trackerTexts(w.services.postedCommands[0]).first() == (dynmode ? "10,20\n" : "\n"));
            CHECK(typed->refreshed == dynmode);
        }
        // The tracker and its creator are kept outside this test's objects, so both are taken back
        // here. Otherwise later tests would go on getting the stub.
        CKrDynamicInputTracker::DestroyFor(w.document.get());
        CKrDynamicInputTracker::SetCreator(nullptr);
    }
}

TEST_CASE("main tracker: a left press sends the pick and keeps what a hold would drag" * kKrRunnerOnly)
{
    SelWorld w;
    CKrMainTracker tracker(w.document.get());
    w.document->pickfirst->Append(w.a);
    w.document->pickfirst->Append(w.b);
    const OdGePoint2d onA = w.view->worldToDevice(OdGePoint3d(5, 0, 0));
    CKrHitTestInfo press;
    press.leftPress = true;
    // The cursor is held in whole pixels, so the point on A is rounded to the nearest one. The
    // point sent with the pick is thus a little off 5, and the check allows for it: 0.05 * (1 + 5)
    // gives about 0.3 units.
    press.cursor = QPoint(int(std::lround(onA.x)), int(std::lround(onA.y)));
    CHECK(tracker.DoAction(press));
    REQUIRE(w.services.posted.size() == 1);
    CHECK(trackerTexts(w.services.posted[0]).first() == "._MAINSELECT ");
    CHECK(w.services.posted[0]->next()->getPoint3d().x == doctest::Approx(5).epsilon(0.05));
    // The press hits A alone, yet the drag set takes both members of the pickfirst set, in the
    // set's order.
    CHECK(tracker.GetDragSet()->GetIdArray() == SelIds{w.a, w.b});
    // On nothing, nothing would be dragged.
    press.cursor = QPoint(5, 5);
    CHECK(tracker.DoAction(press));
    // The second press misses, and that has to empty what the first one stored. Otherwise a hold
    // over empty space would drag A and B.
    CHECK(tracker.GetDragSet()->GetCount() == 0);
}

TEST_CASE("main tracker: a click into another viewport makes it current without picking; a double click there "
          "posts CVPORT" * kKrRunnerOnly)
{
    SelWorld w;
    // Viewport entities numbered 2 and 3 (as a layout's), read from a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("viewports.dxf"));
    {
        // The inner braces close the file, and so write out its buffer, before readFile opens it
        // by its path.
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        // Two viewports side by side, each 10 wide and 10 high, with centres at (5, 5) and (15,
        // 5). Group 69 at the end of each gives its number, 2 for the first and 3 for the second.
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nVIEWPORT\n8\n0\n10\n5\n20\n5\n30\n0\n40\n10\n41\n10\n68\n1\n69\n2\n"
                   "0\nVIEWPORT\n8\n0\n10\n15\n20\n5\n30\n0\n40\n10\n41\n10\n68\n1\n69\n3\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    // Declared before the database read through it, so that it is destroyed after that database.
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr layouts = services.readFile(OdString(path));
    REQUIRE(layouts);
    std::vector<OdDbObjectId> viewports;
    {
        OdDbObjectPtr space;
        REQUIRE(layouts->getModelSpaceId().openObject(space) == eOk);
        // The ids come in the order of the file, so viewports[0] is number 2 and viewports[1]
        // number 3. The device below relies on that order.
        const OdArray<OdDbObjectId> ids = static_cast<OdDbBlockTableRecord*>(space.get())->entityIds();
        for (unsigned i = 0; i < ids.length(); ++i)
            viewports.push_back(ids[i]);
    }
    REQUIRE(viewports.size() == 2);

    // The active view on the left half of the device, a second one on the
    // right half.
    struct TwoViews : CKrDisplayDeviceBase, CKrDeviceViews
    {
        // The two lists run in parallel: ids[i] is the viewport entity shown by views[i], and
        // clientViewInfo is how the tracker gets from a view to its entity. The views are borrowed
        // pointers, kept alive by w.view and `right`.
        std::vector<OdGsView*> views;
        std::vector<OdDbObjectId> ids;
        bool isViewportNumberAdded(OdInt16 number) const override { return number == 2 || number == 3; }
        void Update() override {}
        void Rebuild() override {}
        void Regenerate(const OdDbObjectId&) override {}
        void DropLayout(const OdDbObjectId&) override {}
        void SetCurrentLayout(const OdDbObjectId&) override {}
        OdDbObjectId GetCurrentLayout() const override { return OdDbObjectId(); }
        void RenderToImage(QImage&) override {}
        OdUInt32 GetBackgroundColor() const override { return 0; }
        int numViews() const override { return int(views.size()); }
        OdGsView* viewAt(int index) const override { return views.at(size_t(index)); }
        void clientViewInfo(int index, OdGsClientViewInfo& info) const override
        {
            // Just the entity id is filled in. The other fields of `info` keep what the caller put
            // there.
            info.viewportObjectId = ids.at(size_t(index));
        }
    } device;
    OdGsViewPtr right = w.device->createView();
    w.device->addView(right.get());
    // The viewports are given as fractions of the device, split at half its width. The presses
    // below count on x 100 falling into the left half and x 300 into the right one.
    w.view->setViewport(OdGePoint2d(0, 0), OdGePoint2d(0.5, 1));
    right->setViewport(OdGePoint2d(0.5, 0), OdGePoint2d(1, 1));
    device.views = {w.view.get(), right.get()};
    device.ids = viewports;
    // The document gets a plain pointer to a local object. It is set back to null at the end of
    // the test, since `device` is destroyed before `w`.
    w.document->device = &device;
    CKrMainTracker tracker(w.document.get());

    // A press in the right viewport switches to it and sends no pick.
    w.services.posted.clear();
    CKrHitTestInfo press;
    press.leftPress = true;
    press.cursor = QPoint(300, 100);
    // The press answers true although nothing is posted: switching the viewport uses it up.
    CHECK(tracker.DoAction(press));
    CHECK(w.services.posted.isEmpty());
    // A press in the current one picks.
    press.cursor = QPoint(100, 100);
    CHECK(tracker.DoAction(press));
    REQUIRE(w.services.posted.size() == 1);
    CHECK(trackerTexts(w.services.posted.at(0)).value(0) == QLatin1String("._MAINSELECT "));

    // A double click in the right viewport: two cancels, CVPORT and its number.
    w.services.postedCommands.clear();
    CKrHitTestInfo twice;
    twice.leftDoubleClick = true;
    twice.cursor = QPoint(300, 100);
    CHECK(tracker.DoAction(twice));
    REQUIRE(w.services.postedCommands.size() == 1);
    const OdResBufPtr chain = w.services.postedCommands.at(0);
    CHECK(trackerTexts(chain) == QStringList({"-5002", "-5002", "CVPORT", "5003", "5000"}));
    // trackerTexts shows just the type of this buffer, 5003, so the number is read directly. It is
    // 3 because the right view is paired with viewports[1].
    CHECK(chain->next()->next()->next()->getInt16() == 3);
    w.document->device = nullptr;
}

TEST_CASE("MAINSELECT: the click's entity joins the pickfirst set, a click beside every entity opens a window, "
          "Shift removes, PICKADD 0 replaces" * kKrRunnerOnly)
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    // Remembers whether the module was loaded before this test, since loadApp below would hide
    // that. The end of the test uses it to put things back as they were.
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("MAINSELECT"));
    REQUIRE(command);

    // The members are given as indices into `all`, because the ids don't exist until a SelWorld is
    // made for the row. The first answer is also the place where the press happens.
    struct Row
    {
        const char* name;
        int pickadd;
        bool shift;                // the click's press held Shift
        std::vector<int> before;   // 0 A, 1 B, 2 C
        std::vector<OdGePoint3d> answers;
        std::vector<int> after;
    };
    // A runs from x 0 to 10, B from 20 to 30, and C is a circle of radius 5 about (50, 0). The
    // window from -5 to 35 holds A and B whole and misses C, which starts at 45. The one from 25
    // back to 5 holds neither line whole, so it finds them by crossing alone. In the first row B
    // was there before, hence the order {1, 0}. (50, 5) is the top of C.
    const Row rows[] = {
        {"a pick adds", 2, false, {1}, {{5, 0.1, 0}}, {1, 0}},
        {"a window from left to right takes what lies inside", 2, false, {}, {{-5, -5, 0}, {35, 5, 0}}, {0, 1}},
        {"a window from right to left also what it crosses", 2, false, {}, {{25, 5, 0}, {5, -5, 0}}, {0, 1}},
        {"Shift removes", 1, true, {0, 1}, {{5, 0, 0}}, {1}},
        {"PICKADD 0 replaces", 0, false, {0, 1}, {{50, 5, 0}}, {2}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        w.world.host.setPICKADD(OdInt16(row.pickadd));
        const OdDbObjectId all[] = {w.a, w.b, w.c};
        for (int i : row.before)
            w.document->pickfirst->Append(all[i]);
        // The press reaches the main tracker, which sets the pickfirst
        // set's mode by Shift and PICKADD and posts the command.
        CKrMainTracker tracker(w.document.get());
        const OdGePoint2d at = w.view->worldToDevice(row.answers.front());
        CKrHitTestInfo press;
        press.leftPress = true;
        press.shift = row.shift;
        press.cursor = QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
        CHECK(tracker.DoAction(press));
        REQUIRE(w.services.posted.size() == 1);
        CHECK(trackerTexts(w.services.posted[0]).first() == "._MAINSELECT ");
        for (const OdGePoint3d& point : row.answers)
            w.answer({OdResBuf::newRb(kRt3dPoint, point)});
        // The posted command is checked but not run by the test's services, so it is executed
        // here. The points it would ask the user for wait in the script as answers.
        command->execute(&w.document->context);
        SelIds expected;
        for (int i : row.after)
            expected.push_back(all[i]);
        CHECK(w.document->pickfirst->GetIdArray() == expected);
        // An empty script shows how many points were asked for: one where the pick hits an entity,
        // two where the first point hits nothing and a window opens. A prompt too few would leave
        // an answer behind.
        CHECK(w.services.script.answers.isEmpty());
        // One interactive selection went into the set and ended (which
        // tells the set's followers).
        const auto& records = w.document->pickfirst->GetSelectionRecords();
        REQUIRE(records.size() == 1);
        CHECK(records[0].interactive);
        CHECK(records[0].ended);
    }
    // unloadModule answers true when the module really goes. That is expected if this test was the
    // first to load it; if it was loaded before, the earlier load keeps it in place, and its
    // registration is then left alone too.
    CHECK(linker->unloadModule(module) == !programs);
    if (!programs)
        KrUnregisterExtCommandsModule();
}

TEST_CASE("main tracker: a press on a grip posts SNAPGRIP with the grip point instead of the pick; erased members "
          "leave the pickfirst set first" * kKrRunnerOnly)
{
    SelWorld w;
    CKrMainTracker tracker(w.document.get());
    TrackerQuiescence quiescence;
    w.io->AddInputContextReactor(&quiescence);
    CKrInputPointManager* points = w.document->GetInputPointManager();
    REQUIRE(points);
    w.document->pickfirst->Append(w.a);
    w.document->pickfirst->Append(w.b);
    {
        OdDbObjectPtr erased;
        // B is erased while its id is still in the pickfirst set. The press has to sort it out
        // before the grip command works on the members.
        REQUIRE(w.b.openObject(erased, OdDb::kForWrite) == eOk);
        erased->erase();
    }
    points->SetGripPoint(w.a, OdGePoint3d(10, 0, 0));
    CKrHitTestInfo press;
    press.leftPress = true;
    // This pixel lies on no entity, so the post can't come from a hit on A. It comes from the grip
    // point set in the input point manager above.
    press.cursor = QPoint(5, 5);
    CHECK(tracker.DoAction(press));
    CHECK(w.services.posted.isEmpty());
    REQUIRE(w.services.postedCommands.size() == 1);
    const OdResBufPtr chain = w.services.postedCommands[0];
    // The chain ends with the point and has no closing buffer after it. trackerTexts shows the
    // point as its type number, so its coordinates are checked separately.
    CHECK(trackerTexts(chain) == QStringList{"._SNAPGRIP ", QString::number(kRt3dPoint)});
    CHECK(chain->next()->getPoint3d().isEqualTo(OdGePoint3d(10, 0, 0)));
    CHECK(w.services.postedData[0].flag(8) == 1);
    CHECK(w.services.postedData[0].flag(6) == 0);
    CHECK(quiescence.events == QStringList{"end", "begin"});
    CHECK(w.document->pickfirst->GetIdArray() == SelIds{w.a});

    // With Shift the set is left as it is; an empty set posts nothing.
    w.document->pickfirst->Clear();
    press.shift = true;
    // The grip is still set, but Shift is down and the set is empty. The press is answered as
    // handled, and neither SNAPGRIP nor a pick is added to what was posted before.
    CHECK(tracker.DoAction(press));
    CHECK(w.services.postedCommands.size() == 1);
    CHECK(w.services.posted.isEmpty());
    // A null id takes the grip away again.
    points->SetGripPoint(OdDbObjectId(), OdGePoint3d());
    w.io->RemoveInputContextReactor(&quiescence);
}

TEST_CASE("SNAPGRIP: a line's end grip moves that end, another grip moves the entity; no grip there or a cancel "
          "changes nothing" * kKrRunnerOnly)
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("SNAPGRIP"));
    REQUIRE(command);

    struct Row
    {
        const char* name;
        std::vector<int> members; // 0 A (0,0)-(10,0), 1 B (20,0)-(30,0), 2 C about (50,0) radius 5
        OdGePoint3d grip;
        OdResBufPtr stretch;       // the answer to the stretch point
        OdGePoint3d aStart, aEnd;  // line A afterwards
        OdGePoint3d cCentre;       // circle C afterwards
        int answersLeft;
    };
    const OdGePoint3d a0(0, 0, 0), a1(10, 0, 0), c0(50, 0, 0);
    // The middle grip goes from (5, 0) to (5, 4), so both ends of A move up by 4. (3, 0) lies on A
    // but is not its start, middle or end, and (50, 0) is the centre of C, which isn't selected in
    // that row. In both cases the command stops before asking for the second point, which leaves
    // one answer. The cancel row does get to the second prompt and uses up both.
    const Row rows[] = {
        {"end grip", {0, 1}, a1, selPoint(12, 5), a0, {12, 5, 0}, c0, 0},
        {"start grip", {0}, a0, selPoint(-2, 3), {-2, 3, 0}, a1, c0, 0},
        {"middle grip", {0}, {5, 0, 0}, selPoint(5, 4), {0, 4, 0}, {10, 4, 0}, c0, 0},
        {"circle's centre", {0, 2}, c0, selPoint(60, 1), a0, a1, {60, 1, 0}, 0},
        {"no member's grip", {0}, {3, 0, 0}, selPoint(9, 9), a0, a1, c0, 1},
        {"grip of a non-member", {0}, c0, selPoint(9, 9), a0, a1, c0, 1},
        {"cancel", {0}, a1, OdResBuf::newRb(kRtCancel), a0, a1, c0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        const OdDbObjectId all[] = {w.a, w.b, w.c};
        for (int i : row.members)
            w.document->pickfirst->Append(all[i]);
        w.answer({OdResBuf::newRb(kRt3dPoint, row.grip), row.stretch});
        // A cancelled prompt may leave the command as an OdEdCancel exception. It is caught here
        // so that the checks below run for that row as well.
        try {
            command->execute(&w.document->context);
        } catch (const OdEdCancel&) {
        }
        OdDbObjectPtr object;
        REQUIRE(w.a.openObject(object) == eOk);
        // `a` points into what `object` holds, so the checks on A have to be done before `object`
        // is reused for C.
        const auto* a = OdDbLine::cast(object.get());
        CHECK(a->startPoint().isEqualTo(row.aStart));
        CHECK(a->endPoint().isEqualTo(row.aEnd));
        REQUIRE(w.c.openObject(object) == eOk);
        CHECK(OdDbCircle::cast(object.get())->center().isEqualTo(row.cCentre));
        CHECK(w.services.script.answers.size() == row.answersLeft);
        // The grip is no longer hot and the rubber band gone, on every way out.
        OdDbObjectId entity;
        OdGePoint3d point;
        CHECK_FALSE(w.document->GetInputPointManager()->GetGripPoint(entity, point));
        CHECK_FALSE(w.document->GetInputPointManager()->GetBasePoint(point));
        // The members stay selected.
        CHECK(int(w.document->pickfirst->GetCount()) == int(row.members.size()));
    }
    CHECK(linker->unloadModule(module) == !programs);
    if (!programs)
        KrUnregisterExtCommandsModule();
}

TEST_CASE("main tracker: the C interface's mouse hook gets the button events it wants as _MOUSEHOOK, whose command "
          "hands the code and both points to the client" * kKrRunnerOnly)
{
    RegisterMouseHookCommand();
    CKrMouseHookFace* hook = GetKrMouseHookFace();
    REQUIRE(hook);
    // The hook takes a plain function pointer, so the lambda can't capture anything and writes to
    // static variables instead. They keep their values between runs, which is why `calls` is set
    // back to 0.
    static int calls = 0;
    static int seenCode = 0;
    static double seen[6] = {};
    calls = 0;
    const KrMouseHookCallback client = [](int code, const double* first, const double* second) {
        ++calls;
        seenCode = code;
        // Both points go into one array: 0 to 2 are the first point, 3 to 5 the second.
        std::copy(first, first + 3, seen);
        std::copy(second, second + 3, seen + 3);
        return 5100;
    };
    struct Row
    {
        const char* name;
        int mode;
        int pickfirst;
        bool blocking;
        enum Event { LeftPress, MiddlePress, RightRelease } event;
        int code;     // the hook's event, 0: the tracker's own handling
        bool handled; // what DoAction answers for a hook event
    };
    // The mode is a sum of the codes wanted: 1 left press, 2 right release, 4 middle press. Mode 5
    // is 1 + 4, so the right release stays with the tracker. A left press goes to the hook just
    // with PICKFIRST 0, even though mode 7 includes it, and firstBlocking keeps the event from the
    // hook altogether. `handled` isn't compared in rows with code 0.
    const Row rows[] = {
        {"left press with PICKFIRST 0", 7, 0, false, Row::LeftPress, 1, true},
        {"left press with PICKFIRST 1 picks", 7, 1, false, Row::LeftPress, 0, true},
        {"middle press", 4, 1, false, Row::MiddlePress, 4, false},
        {"right release", 2, 1, false, Row::RightRelease, 2, false},
        {"right release not wanted", 5, 1, false, Row::RightRelease, 0, true},
        {"a blocked event", 7, 0, true, Row::LeftPress, 0, true},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        w.world.host.setPICKFIRST(row.pickfirst != 0);
        w.world.host.setSHORTCUTMENU(0);
        // The hook belongs to the process and not to the document, so every row replaces the one
        // before, and the end of the test clears it. A pointer left there would be called by later
        // tests.
        hook->SetMouseHook(client, row.mode);
        CKrMainTracker tracker(w.document.get());
        const OdGePoint2d at = w.view->worldToDevice(OdGePoint3d(40, 10, 0));
        CKrHitTestInfo info;
        info.cursor = QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
        info.firstBlocking = row.blocking;
        info.leftPress = row.event == Row::LeftPress;
        info.middlePress = row.event == Row::MiddlePress;
        info.rightRelease = row.event == Row::RightRelease;
        const bool handled = tracker.DoAction(info);
        // Looks through the posted commands anew at each call and picks out the hook's. Other
        // commands may be among them, since the tracker's own handling of a right release or
        // middle press can post too.
        const auto hookPosts = [&w] {
            QList<OdResBufPtr> found;
            for (const OdResBufPtr& chain : w.services.postedCommands)
                if (trackerTexts(chain).value(0) == QLatin1String("._MOUSEHOOK "))
                    found << chain;
            return found;
        };
        if (row.code == 0) {
            CHECK(hookPosts().isEmpty());
            continue;
        }
        CHECK(handled == row.handled);
        REQUIRE(hookPosts().size() == 1);
        CHECK(w.services.posted.isEmpty());
        const OdResBufPtr chain = hookPosts().first();
        // The data is found through the chain's position, because postedCommands and postedData
        // are filled side by side.
        CHECK(w.services.postedData.value(w.services.postedCommands.indexOf(chain)).flag(6) == 1);
        REQUIRE(chain->next());
        CHECK(chain->next()->restype() == kRtLong);
        CHECK(chain->next()->getInt32() == row.code);
        const OdGePoint3d world = chain->next()->next()->getPoint3d();
        CHECK(world.x == doctest::Approx(40).epsilon(0.02));
        CHECK(world.y == doctest::Approx(10).epsilon(0.05));
        // The chain is the name, the code, the world point and the same point in eye coordinates.
        // The eye point is compared with the posted world point, not with (40, 10), so the
        // rounding of the cursor to whole pixels doesn't matter.
        const OdGePoint3d eye = chain->next()->next()->next()->getPoint3d();
        CHECK(eye.isEqualTo(w.view->viewingMatrix() * world));

        // The command reads the code and the two points as its answers.
        calls = 0;
        w.answer({OdResBuf::newRb(kRtLong, OdInt32(row.code)), OdResBuf::newRb(kRt3dPoint, world),
                  OdResBuf::newRb(kRt3dPoint, eye)});
        const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("_MOUSEHOOK"));
        REQUIRE(command);
        command->execute(&w.document->context);
        CHECK(calls == 1);
        CHECK(seenCode == row.code);
        CHECK(seen[0] == doctest::Approx(world.x));
        // Index 4 is the second point's y, 3 + 1. Together with seen[0] this would show the two
        // points swapped or packed wrongly.
        CHECK(seen[4] == doctest::Approx(eye.y));
        CHECK(w.services.script.answers.isEmpty());
    }
    hook->SetMouseHook(nullptr, 0);
    UnregisterMouseHookCommand();
}

TEST_CASE("main tracker: touch gestures pan with the fingers and pinch-zoom by a share of ZOOMFACTOR; DEBUGMODE2 "
          "0x100000 takes pinches alone as one change" * kKrRunnerOnly)
{
    // One gesture event and the answer DoAction must give to it. The states used in this test are
    // 1 for the start, 2 for an update, 3 for the end and 4 for a cancel.
    struct Step
    {
        bool pan, pinch;
        int state;
        QPoint at;
        double dx, dy, scale;
        bool handled;
    };
    struct Row
    {
        const char* name;
        int debugmode2;
        std::vector<Step> steps;
        QPoint from, to;     // the world point under `from` before is under `to` after
        double zoom;         // how much narrower the view's field gets
    };
    const QPoint p(100, 50);
    // The pan of (30.7, -20.9) counts as (30, -20), which takes (100, 50) to (130, 30). A pinch
    // zooms by 1 + (scale - 1) / 5: 2.0 gives 1.2, 0.5 gives 0.9 and the 1.5 in the last row gives
    // 1.1. That row ends with a step of scale 1.0, which must leave the 1.1 as it is.
    const Row rows[] = {
        // Deltas are taken in whole pixels, rounded toward zero.
        {"pan", 0, {{true, false, 2, p, 30.7, -20.9, 1.0, true}}, p, {130, 30}, 1.0},
        // ZOOMFACTOR 60: a fifth of the pinch's change.
        {"pinch out", 0, {{false, true, 2, p, 0, 0, 2.0, true}}, p, p, 1.2},
        {"pinch in", 0, {{false, true, 2, p, 0, 0, 0.5, true}}, p, p, 0.9},
        {"a gesture of another kind", 0, {{false, false, 2, p, 5, 5, 2.0, false}}, p, p, 1.0},
        {"a pan while pinches alone count", 0x100000, {{true, false, 2, p, 30, 30, 1.0, false}}, p, p, 1.0},
        {"a pinch as one change: its middle carries the drawing, its spread zooms about it",
         0x100000,
         {{false, true, 1, p, 0, 0, 1.0, true},
          {false, true, 2, {110, 60}, 0, 0, 1.5, true},
          {false, true, 3, {110, 60}, 0, 0, 1.0, true}},
         p,
         {110, 60},
         1.1},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        w.world.host.setZOOMFACTOR(60);
        w.world.host.setDEBUGMODE2(row.debugmode2);
        CKrMainTracker tracker(w.document.get());
        // Taken before the steps run. Afterwards the same world point is turned back into pixels
        // and must be found at `to`, which checks the shift and the zoom's centre together.
        const OdGePoint3d under = w.view->deviceToWorld(OdGePoint2d(row.from.x(), row.from.y()));
        const double width = w.view->visibleFieldWidth();
        for (const Step& step : row.steps) {
            CKrHitTestInfo info;
            info.gestureEvent = true;
            info.panGesture = step.pan;
            info.pinchGesture = step.pinch;
            info.gestureState = step.state;
            info.cursor = info.gesturePosition = step.at;
            info.panDeltaX = step.dx;
            info.panDeltaY = step.dy;
            info.pinchScale = step.scale;
            CHECK(tracker.DoAction(info) == step.handled);
        }
        CHECK(w.view->visibleFieldWidth() == doctest::Approx(width / row.zoom));
        const OdGePoint2d now = w.view->worldToDevice(under);
        CHECK(now.x == doctest::Approx(row.to.x()));
        CHECK(now.y == doctest::Approx(row.to.y()));
    }

    // While a pinch of that kind is under way the holds of its fingers
    // start nothing; after it they are the tracker's again.
    SelWorld w;
    w.world.host.setDEBUGMODE2(0x100000);
    CKrMainTracker tracker(w.document.get());
    CKrHitTestInfo pinch;
    pinch.gestureEvent = pinch.pinchGesture = true;
    pinch.gestureState = 1;
    CHECK(tracker.DoAction(pinch));
    // The pinch is one interactive change of the view until it ends; a
    // second start ends the first rather than nesting in it.
    CHECK(w.view->isInInteractivity());
    CHECK(tracker.DoAction(pinch));
    CKrHitTestInfo hold;
    hold.holdEvent = hold.leftHeld = true;
    // True here means the hold is swallowed. After the pinch has ended the same event answers
    // false, because there is no drag set to start a drag with.
    CHECK(tracker.DoAction(hold));
    pinch.gestureState = 3;
    CHECK(tracker.DoAction(pinch));
    // Two starts were sent but one end. Had the second start nested in the first, the view would
    // still be in its change here.
    CHECK_FALSE(w.view->isInInteractivity());
    CHECK_FALSE(tracker.DoAction(hold));
    // A cancelled pinch ends its change too.
    pinch.gestureState = 1;
    CHECK(tracker.DoAction(pinch));
    pinch.gestureState = 4;
    CHECK(tracker.DoAction(pinch));
    CHECK_FALSE(w.view->isInInteractivity());
}

TEST_CASE("main tracker: a held left button drags the drag set; the innermost request's drag flag is up during the "
          "drag only" * kKrRunnerOnly)
{
    SelWorld w;
    w.document->database->setAppServices(&w.world.host);
    QWidget widget;
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.show();
    QApplication::setActiveWindow(&widget);
    widget.setFocus();
    // The focus reaches the widget once its window is active and the events for that have been
    // handled. The REQUIRE on focusWidget below stops the test if the platform didn't grant it.
    QCoreApplication::processEvents();
    w.document->viewWidget = &widget;
    CKrMainTracker tracker(w.document.get());
    std::vector<int> flags;
    std::vector<OdDbObjectId> dragged;
    // Stands in for running the real drag, which would wait for the mouse. It notes the state at
    // the moment of the drag: 1 or 0 for the innermost request's flag, -1 if no request is open.
    // The ids are read back from the drag's data and not from the tracker, so the packing is
    // tested too.
    tracker.SetDragExec([&](QMimeData* data) {
        const CKrInputContext* request = w.io->GetCurrentInputContext();
        flags.push_back(request ? int(request->dragging) : -1);
        std::vector<OdDbObjectId> ids;
        OdGePoint3d base;
        CHECK(CKrGeometryDrag::ReadInProcess(data, true, w.document.get(), ids, base));
        dragged = ids;
        return true;
    });
    // A press on A, a member of the pickfirst set: a hold drags the set.
    const auto press = [&] {
        w.document->pickfirst->Clear();
        w.document->pickfirst->Append(w.a);
        w.document->pickfirst->Append(w.c);
        const OdGePoint2d onA = w.view->worldToDevice(OdGePoint3d(5, 0, 0));
        CKrHitTestInfo info;
        info.leftPress = true;
        info.cursor = QPoint(int(std::lround(onA.x)), int(std::lround(onA.y)));
        CHECK(tracker.DoAction(info));
        REQUIRE(tracker.GetDragSet()->GetCount() == 2);
    };
    REQUIRE(QApplication::focusWidget() == &widget);
    CKrHitTestInfo hold;
    hold.holdEvent = hold.leftHeld = true;

    // While a prompt waits (held before its answer comes) its request
    // carries the flag for the drag.
    press();
    bool held = false;
    // Called inside GetString, before it gets its answer, so the request is open when the hold
    // arrives. std::exchange sets `held` before DoAction runs, so a further call of this function
    // sends no second hold.
    w.services.script.beforeNext = [&] {
        if (!std::exchange(held, true))
            CHECK(tracker.DoAction(hold));
    };
    w.answer({OdResBuf::newRb(kRtString, OdString("done"))});
    w.io->GetString(CKrString(QStringLiteral("Text")));
    // The function refers to local variables and belongs to the first half of the test. The second
    // half needs a hold with no request open.
    w.services.script.beforeNext = nullptr;
    CHECK(flags == std::vector<int>{1});
    CHECK(dragged == SelIds{w.a, w.c});
    CHECK_FALSE(w.io->GetCurrentInputContext());

    // With no request open the drag runs all the same; the drag took the
    // set, so a second hold drags nothing.
    press();
    CHECK(tracker.DoAction(hold));
    CHECK(flags == std::vector<int>{1, -1});
    CHECK(tracker.GetDragSet()->GetCount() == 0);
    CHECK_FALSE(tracker.DoAction(hold));
    CHECK(flags.size() == 2);
    CKrGeometryDrag::RemovePendingFiles();
}

TEST_CASE("SNAPGRIP: a circle's quadrant sets its radius, an arc runs through its moved end or middle, a polyline's "
          "vertex moves alone; edits that leave no curve change nothing" * kKrRunnerOnly)
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("SNAPGRIP"));
    REQUIRE(command);

    // The arc D about (30,10) with radius 5 from -45 to 135 degrees: its
    // start s, middle m and end e; its chord lies on x + y = 40.
    const double h = 5 / std::sqrt(2.0);
    // In numbers h is about 3.54, so s is (33.54, 6.46), m is (33.54, 13.54) and e is (26.46,
    // 13.54). m lies at 45 degrees, halfway between -45 and 135.
    const OdGePoint3d s(30 + h, 10 - h, 0), m(30 + h, 10 + h, 0), e(30 - h, 10 + h, 0);
    enum Kind { Circle, Arc, Polyline };
    struct Row
    {
        const char* name;
        Kind kind;
        OdGePoint3d grip, to;
        // Circle: the radius. Arc: the start and end points and a point it
        // runs through (its middle grip, moved or not). Polyline: the vertices.
        double radius;
        std::vector<OdGePoint3d> expected;
    };
    // (58, 4) is sqrt(8 * 8 + 4 * 4) from the circle's centre, hence sqrt(80); a radius of 0 is
    // refused and 5 stays. (27, 7) has x + y = 34, across the chord from m, and as arcs run
    // counter-clockwise the ends change places. (30, 10) is in line with s and e, so no circle
    // fits. The arc's quadrant keeps centre and angles and takes radius 7. The segment's middle
    // goes up by 2, and the vertices with it.
    const Row rows[] = {
        {"circle's quadrant", Circle, {55, 0, 0}, {58, 4, 0}, std::sqrt(80.0), {}},
        {"circle's quadrant on its centre", Circle, {50, 5, 0}, {50, 0, 0}, 5, {}},
        {"arc's end", Arc, e, {20, e.y, 0}, 0, {s, {20, e.y, 0}, m}},
        {"arc's middle beyond the chord turns it round", Arc, m, {27, 7, 0}, 0, {e, s, {27, 7, 0}}},
        {"arc's middle on the chord", Arc, m, {30, 10, 0}, 0, {s, e, m}},
        {"arc's quadrant", Arc, {35, 10, 0}, {37, 10, 0}, 0,
         {{30 + 7 / std::sqrt(2.0), 10 - 7 / std::sqrt(2.0), 0}, {30 - 7 / std::sqrt(2.0), 10 + 7 / std::sqrt(2.0), 0},
          {37, 10, 0}}},
        {"polyline's vertex", Polyline, {10, 10, 0}, {12, 8, 0}, 0, {{0, 10, 0}, {12, 8, 0}, {10, 20, 0}}},
        {"polyline's segment middle moves it all", Polyline, {5, 10, 0}, {5, 12, 0}, 0,
         {{0, 12, 0}, {10, 12, 0}, {10, 22, 0}}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        auto arc = OdRxObjectImpl<OdDbArc>::createObject();
        arc->setCenter({30, 10, 0});
        arc->setRadius(5);
        arc->setStartAngle(-kTrackerPi / 4);
        arc->setEndAngle(3 * kTrackerPi / 4);
        const OdDbObjectId d = w.append(arc.get());
        auto polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        // Using the current number of vertices as the index adds each one at the end, so the order
        // is kept. This gives two segments of length 10 that meet at (10, 10).
        for (const OdGePoint2d& vertex : {OdGePoint2d(0, 10), OdGePoint2d(10, 10), OdGePoint2d(10, 20)})
            polyline->addVertexAt(polyline->numVerts(), vertex);
        const OdDbObjectId p = w.append(polyline.get());
        w.document->pickfirst->Append(row.kind == Circle ? w.c : row.kind == Arc ? d : p);
        w.answer({OdResBuf::newRb(kRt3dPoint, row.grip), OdResBuf::newRb(kRt3dPoint, row.to)});
        command->execute(&w.document->context);
        // Both answers are used up even in the rows that change nothing. The grip is found there
        // and the new point asked for, and it is the edit that is turned down.
        CHECK(w.services.script.answers.isEmpty());
        OdDbObjectPtr object;
        if (row.kind == Circle) {
            REQUIRE(w.c.openObject(object) == eOk);
            const auto* circle = OdDbCircle::cast(object.get());
            CHECK(circle->center().isEqualTo(OdGePoint3d(50, 0, 0)));
            CHECK(circle->radius() == doctest::Approx(row.radius));
        } else if (row.kind == Arc) {
            REQUIRE(d.openObject(object) == eOk);
            const auto* edited = OdDbArc::cast(object.get());
            OdGePoint3d start, end;
            edited->getStartPoint(start);
            edited->getEndPoint(end);
            // Measured against 0, the tolerance is an absolute distance of about 1e-9.
            CHECK(start.distanceTo(row.expected[0]) == doctest::Approx(0).epsilon(1e-9));
            CHECK(end.distanceTo(row.expected[1]) == doctest::Approx(0).epsilon(1e-9));
            // The third point lies on the arc's circle, inside its sweep
            // (counter-clockwise from the start).
            const OdGePoint3d& through = row.expected[2];
            CHECK(through.distanceTo(edited->center()) == doctest::Approx(edited->radius()));
            const auto angleOf = [&](const OdGePoint3d& point) {
                return std::atan2(point.y - edited->center().y, point.x - edited->center().x);
            };
            const auto sweep = [](double from, double to) {
                // fmod keeps the sign of its first argument, so one call could give a negative
                // angle. Adding a full turn and taking fmod again brings it into 0 up to 2 pi:
                // from 135 to -45 degrees is -180, which becomes 180.
                return std::fmod(std::fmod(to - from, 2 * kTrackerPi) + 2 * kTrackerPi, 2 * kTrackerPi);
            };
            // Lying on the circle is not enough, as the other part of the circle does so too. With
            // start and end swapped the third point would come after the end, and this check would
            // fail.
            CHECK(sweep(angleOf(start), angleOf(through)) < sweep(angleOf(start), angleOf(end)));
        } else {
            REQUIRE(p.openObject(object) == eOk);
            const auto* edited = OdDbPolyline::cast(object.get());
            // Required and not just checked, because the loop uses the same index for `expected`.
            REQUIRE(edited->numVerts() == row.expected.size());
            for (unsigned i = 0; i < edited->numVerts(); ++i) {
                CAPTURE(i);
                CHECK(edited->worldPoint(i).distanceTo(row.expected[i]) == doctest::Approx(0).epsilon(1e-9));
            }
        }
    }
    CHECK(linker->unloadModule(module) == !programs);
    if (!programs)
        KrUnregisterExtCommandsModule();
}
