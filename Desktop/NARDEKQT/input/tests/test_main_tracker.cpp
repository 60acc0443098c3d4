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
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {
struct TrackerQuiescence : CKrInputContextReactor
{
    void beginQuiescentState(CKrDocument*) override { events << "begin"; }
    void endQuiescentState(CKrDocument*) override { events << "end"; }
    QStringList events;
};

QStringList trackerTexts(const OdResBufPtr& chain)
{
    QStringList out;
    for (const OdResBuf* rb = chain.get(); rb; rb = rb->next().get())
        out << (rb->restype() == kRtString ? QString(rb->getString()) : QString::number(rb->restype()));
    return out;
}
} // namespace

TEST_CASE("main tracker: wheel deltas add up to whole notches; ZOOMWHEEL 1 reverses" * kKrRunnerOnly)
{
    SelWorld w;
    struct Row
    {
        int zoomwheel;
        std::vector<int> deltas;
        std::vector<double> factors;
    };
    const Row rows[] = {
        {0, {40, 40, 40}, {1.0, 1.0, 1.6}},
        {0, {120, -240}, {1.6, 1 / (1.6 * 1.6)}},
        {1, {120}, {1 / 1.6}},
        {0, {-60, 300}, {1.0, 1.6 * 1.6}},
    };
    for (const Row& row : rows) {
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
    const OdGePoint3d before = w.view->deviceToWorld(OdGePoint2d(cursor.x(), cursor.y()));
    const double width = w.view->visibleFieldWidth();
    CKrHitTestInfo info;
    info.wheelEvent = true;
    info.wheelDelta = 120;
    info.cursor = cursor;
    CHECK(tracker.DoAction(info));
    CHECK(w.view->visibleFieldWidth() == doctest::Approx(width / 1.6));
    const OdGePoint3d after = w.view->deviceToWorld(OdGePoint2d(cursor.x(), cursor.y()));
    CHECK(after.x == doctest::Approx(before.x));
    CHECK(after.y == doctest::Approx(before.y));
}

TEST_CASE("main tracker: Escape outside commands, middle button, double click and quick right click" * kKrRunnerOnly)
{
    SelWorld w;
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
        CHECK_FALSE(tracker.DoAction(twice));
        REQUIRE(w.services.postedCommands.size() == 2);
        CHECK(trackerTexts(w.services.postedCommands[0]) == QStringList{"'._PAN_INTERNAL", "5000"});
        CHECK(trackerTexts(w.services.postedCommands[1]) == QStringList{"'._ZOOM", "_FIT", "5000"});
        for (int flag : {0, 1, 2, 5, 6})
            CHECK(w.services.postedData[1].flag(size_t(flag)) == 1);
        CHECK(w.services.postedData[0].flag(8) == 1);
        CHECK(w.services.postedData[1].flag(8) == 0);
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
        CHECK(tracker.DoAction(hold));
        CHECK(tracker.IsButtonConsumed());
        CHECK_FALSE(tracker.DoAction(release));
        CHECK(w.services.postedCommands.size() == 1);

        // What was typed into the dynamic-input tooltip goes instead, while
        // dynamic input is on.
        CKrDynamicInputTracker::SetCreator([](CKrDocument*) { return std::make_unique<CKrDynamicInputTrackerStub>(); });
        auto* typed = static_cast<CKrDynamicInputTrackerStub*>(CKrDynamicInputTracker::CreateFor(w.document.get()));
        REQUIRE(typed);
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
    press.cursor = QPoint(int(std::lround(onA.x)), int(std::lround(onA.y)));
    CHECK(tracker.DoAction(press));
    REQUIRE(w.services.posted.size() == 1);
    CHECK(trackerTexts(w.services.posted[0]).first() == "._MAINSELECT ");
    CHECK(w.services.posted[0]->next()->getPoint3d().x == doctest::Approx(5).epsilon(0.05));
    CHECK(tracker.GetDragSet()->GetIdArray() == SelIds{w.a, w.b});
    // On nothing, nothing would be dragged.
    press.cursor = QPoint(5, 5);
    CHECK(tracker.DoAction(press));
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
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nVIEWPORT\n8\n0\n10\n5\n20\n5\n30\n0\n40\n10\n41\n10\n68\n1\n69\n2\n"
                   "0\nVIEWPORT\n8\n0\n10\n15\n20\n5\n30\n0\n40\n10\n41\n10\n68\n1\n69\n3\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr layouts = services.readFile(OdString(path));
    REQUIRE(layouts);
    std::vector<OdDbObjectId> viewports;
    {
        OdDbObjectPtr space;
        REQUIRE(layouts->getModelSpaceId().openObject(space) == eOk);
        const OdArray<OdDbObjectId> ids = static_cast<OdDbBlockTableRecord*>(space.get())->entityIds();
        for (unsigned i = 0; i < ids.length(); ++i)
            viewports.push_back(ids[i]);
    }
    REQUIRE(viewports.size() == 2);

    // The active view on the left half of the device, a second one on the
    // right half.
    struct TwoViews : CKrDisplayDeviceBase, CKrDeviceViews
    {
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
            info.viewportObjectId = ids.at(size_t(index));
        }
    } device;
    OdGsViewPtr right = w.device->createView();
    w.device->addView(right.get());
    w.view->setViewport(OdGePoint2d(0, 0), OdGePoint2d(0.5, 1));
    right->setViewport(OdGePoint2d(0.5, 0), OdGePoint2d(1, 1));
    device.views = {w.view.get(), right.get()};
    device.ids = viewports;
    w.document->device = &device;
    CKrMainTracker tracker(w.document.get());

    // A press in the right viewport switches to it and sends no pick.
    w.services.posted.clear();
    CKrHitTestInfo press;
    press.leftPress = true;
    press.cursor = QPoint(300, 100);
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
    CHECK(chain->next()->next()->next()->getInt16() == 3);
    w.document->device = nullptr;
}

TEST_CASE("MAINSELECT: the click's entity joins the pickfirst set, a click beside every entity opens a window, "
          "Shift removes, PICKADD 0 replaces" * kKrRunnerOnly)
{
    const OdString module(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const bool programs = odrxHasModuleFactory(module) && linker->isModuleLoaded(module);
    KrRegisterExtCommandsModule();
    REQUIRE(linker->loadApp(module));
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("MAINSELECT"));
    REQUIRE(command);

    struct Row
    {
        const char* name;
        int pickadd;
        bool remove;               // the tracker's Shift with PICKADD not 0
        std::vector<int> before;   // 0 A, 1 B, 2 C
        std::vector<OdGePoint3d> answers;
        std::vector<int> after;
    };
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
        w.document->pickfirst->SetRemoveMode(row.remove);
        for (const OdGePoint3d& point : row.answers)
            w.answer({OdResBuf::newRb(kRt3dPoint, point)});
        command->execute(&w.document->context);
        w.document->pickfirst->SetRemoveMode(false);
        SelIds expected;
        for (int i : row.after)
            expected.push_back(all[i]);
        CHECK(w.document->pickfirst->GetIdArray() == expected);
        CHECK(w.services.script.answers.isEmpty());
    }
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
        REQUIRE(w.b.openObject(erased, OdDb::kForWrite) == eOk);
        erased->erase();
    }
    points->SetGripPoint(w.a, OdGePoint3d(10, 0, 0));
    CKrHitTestInfo press;
    press.leftPress = true;
    press.cursor = QPoint(5, 5);
    CHECK(tracker.DoAction(press));
    CHECK(w.services.posted.isEmpty());
    REQUIRE(w.services.postedCommands.size() == 1);
    const OdResBufPtr chain = w.services.postedCommands[0];
    CHECK(trackerTexts(chain) == QStringList{"._SNAPGRIP ", QString::number(kRt3dPoint)});
    CHECK(chain->next()->getPoint3d().isEqualTo(OdGePoint3d(10, 0, 0)));
    CHECK(w.services.postedData[0].flag(8) == 1);
    CHECK(w.services.postedData[0].flag(6) == 0);
    CHECK(quiescence.events == QStringList{"end", "begin"});
    CHECK(w.document->pickfirst->GetIdArray() == SelIds{w.a});

    // With Shift the set is left as it is; an empty set posts nothing.
    w.document->pickfirst->Clear();
    press.shift = true;
    CHECK(tracker.DoAction(press));
    CHECK(w.services.postedCommands.size() == 1);
    CHECK(w.services.posted.isEmpty());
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
        try {
            command->execute(&w.document->context);
        } catch (const OdEdCancel&) {
        }
        OdDbObjectPtr object;
        REQUIRE(w.a.openObject(object) == eOk);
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
    static int calls = 0;
    static int seenCode = 0;
    static double seen[6] = {};
    calls = 0;
    const KrMouseHookCallback client = [](int code, const double* first, const double* second) {
        ++calls;
        seenCode = code;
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
        CHECK(w.services.postedData.value(w.services.postedCommands.indexOf(chain)).flag(6) == 1);
        REQUIRE(chain->next());
        CHECK(chain->next()->restype() == kRtLong);
        CHECK(chain->next()->getInt32() == row.code);
        const OdGePoint3d world = chain->next()->next()->getPoint3d();
        CHECK(world.x == doctest::Approx(40).epsilon(0.02));
        CHECK(world.y == doctest::Approx(10).epsilon(0.05));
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
        CHECK(seen[4] == doctest::Approx(eye.y));
        CHECK(w.services.script.answers.isEmpty());
    }
    hook->SetMouseHook(nullptr, 0);
    UnregisterMouseHookCommand();
}
