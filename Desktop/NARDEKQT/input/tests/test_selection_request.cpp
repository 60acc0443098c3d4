// Entity selection: the direct modes, the pickfirst set, the options of the
// interactive loop, windows, polygons and fences, and single-entity picks,
// on a drawing of two lines and a circle seen through a bitmap view.
#include "KrAPI.h"
#include "KrSelectionTestWorld.h"
#include "KrHitTestInfo.h"
#include "KrHvtSelectionSets.h"
#include "KrSelectionRequest.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrUserIOSdkBridge.h"
#include "KrViSelectionSet.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdGsDevices.h"
#include <algorithm>
#include <doctest/doctest.h>


// Each row runs one selection in a world of its own. The rows with points call a mode directly;
// those with scripted answers show what the mode still asks for. 5100 means something was
// selected, 5000 that Enter ended the request with an empty set, and the negative codes that it
// failed.
TEST_CASE("selection: direct modes and the end of the first prompt" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        int mode;
        std::vector<OdGePoint3d> points;
        std::vector<OdResBufPtr> answers;
        // B is already in the set before the request starts.
        bool prefilled;
        int code;
        std::vector<int> selected; // 0 A, 1 B, 2 C
        const char* prompt;        // written when asked, else null
    };
    // A lies between x = -5 and 15 and B between 15 and 35, so a window over either range holds
    // one line whole, while the crossing window from 5 to 25 touches both. Mode 12 refuses a third
    // point where mode 9 ignores it. The pick at y = 0.1 is off the line but within the pick box.
    const Row rows[] = {
        {"box with three points", 12, {{-5, -5, 0}, {15, 5, 0}, {0, 0, 0}}, {}, false, -5001, {}, nullptr},
        {"box with two points", 12, {{-5, -5, 0}, {15, 5, 0}}, {}, false, 5100, {0}, nullptr},
        {"window from one point", 9, {{-5, -5, 0}}, {selPoint(15, 5), selText("")}, false, 5100, {0}, "Specify opposite corner"},
        {"window of the first two of three", 9, {{15, -5, 0}, {35, 5, 0}, {0, 0, 0}}, {}, false, 5100, {1}, nullptr},
        {"crossing window", 3, {{5, -5, 0}, {25, 5, 0}}, {}, false, 5100, {0, 1}, nullptr},
        {"point by the pick box", 14, {{5, 0.1, 0}}, {}, false, 5100, {0}, nullptr},
        {"point with two points", 14, {{5, 0, 0}, {25, 0, 0}}, {}, false, -5001, {}, nullptr},
        {"point on nothing", 14, {{5, 10, 0}}, {}, false, -5001, {}, nullptr},
        {"unknown mode", 13, {{5, 0, 0}}, {}, false, -5002, {}, nullptr},
        {"last", 7, {}, {}, false, 5100, {2}, nullptr},
        {"all", 11, {}, {}, false, 5100, {0, 1, 2}, nullptr},
        {"fence", 6, {{25, -5, 0}, {25, 5, 0}}, {}, false, 5100, {1}, nullptr},
        {"window polygon", 10, {{15, -5, 0}, {35, -5, 0}, {35, 5, 0}, {15, 5, 0}}, {}, false, 5100, {1}, nullptr},
        {"Enter with nothing", 1, {}, {selText("")}, false, 5000, {}, "Pick"},
        {"Enter with entities", 1, {}, {selText("")}, true, 5100, {1}, "Pick"},
        {"crossline", 4, {{0, 0, 0}}, {}, false, -5001, {}, nullptr},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        for (const OdResBufPtr& rb : row.answers)
            w.services.script.answers << rb;
        if (row.prefilled)
            w.set->Append(w.b);
        // A copy, because the selection can write into the points it is given and the row is
        // const.
        std::vector<OdGePoint3d> points = row.points;
        CHECK(w.select(row.mode, &points) == row.code);
        SelIds expected;
        const OdDbObjectId all[] = {w.a, w.b, w.c};
        for (int i : row.selected)
            expected.push_back(all[i]);
        CHECK(w.members() == expected);
        // Leftover answers would mean that the request stopped asking too early.
        CHECK(w.services.script.answers.isEmpty());
        // A row without a prompt searches for the bold tag instead and expects not to find it.
        CHECK(w.wrote(row.prompt ? row.prompt : "<b>") == (row.prompt != nullptr));
    }
}

TEST_CASE("selection: the pickfirst set answers an interactive request, and a cancel keeps the previous selection" *
          kKrRunnerOnly)
{
    {
        SelWorld w;
        w.document->pickfirst->Append(w.b);
        // No answer is queued: the preselected B alone satisfies the request, and is taken out of
        // the pickfirst set as it is used.
        CHECK(w.select(1) == 5100);
        CHECK(w.members() == SelIds{w.b});
        CHECK(w.document->pickfirst->GetCount() == 0);
        CHECK_FALSE(w.wrote("Pick"));
    }
    {
        SelWorld w;
        w.world.host.setPICKFIRST(false);
        w.document->pickfirst->Append(w.b);
        w.answer({selText("")});
        CHECK(w.select(1) == 5000);
        // With PICKFIRST off the preselection is not used, yet it is emptied all the same.
        CHECK(w.document->pickfirst->GetCount() == 0);
        CHECK(w.wrote("Pick"));
    }
    {
        SelWorld w;
        w.answer({selPoint(5, 0), selText("")});
        CHECK(w.select(1) == 5100);
        // A selection that succeeds becomes the previous one.
        CHECK(w.io->GetPreviousSelection() == SelIds{w.a});
        // Emptied by hand, so that A from the first selection cannot show up in the checks after
        // the cancel.
        w.set->Clear();
        w.answer({selPoint(25, 0), OdResBuf::newRb(kRtCancel)});
        CHECK(w.select(1) == -5002);
        // B had been picked before the cancel; the cancel takes it out again and leaves A as the
        // previous selection.
        CHECK(w.members().empty());
        CHECK(w.io->GetPreviousSelection() == SelIds{w.a});
        CHECK(w.select(8) == 5100); // Previous, directly
        CHECK(w.members() == SelIds{w.a});
    }
}

TEST_CASE("selection options: window for one pick, Undo, Last, Previous and what is not offered" * kKrRunnerOnly)
{
    SUBCASE("w makes the next pick a window, then picks again")
    {
        SelWorld w;
        // The window (-5,-5)-(25,5) holds A only; the next click picks B.
        w.answer({selText("w"), selPoint(-5, -5), selPoint(25, 5), selPoint(25, 0), selText("")});
        CHECK(w.select(1) == 5100);
        CHECK(w.members() == SelIds{w.a, w.b});
        CHECK(w.wrote("Specify first corner"));
        // The prompt appears for the w, again after the window, and again after the click on B,
        // where Enter ends it.
        CHECK(w.services.commandWindow.filter("Pick").size() == 3);
    }
    SUBCASE("Undo with nothing recorded")
    {
        SelWorld w;
        // The Undo is not an error: it writes its message and the prompt goes on, so an Enter is
        // still needed.
        w.answer({selText("u"), selText("")});
        CHECK(w.select(1) == 5000);
        CHECK(w.services.commandWindow.contains("\nAll selections have been undone.\n"));
    }
    SUBCASE("Last, a pick and Undo keep what Last added")
    {
        SelWorld w;
        w.answer({selText("l"), selPoint(5, 0), selText("u"), selText("")});
        CHECK(w.select(1) == 5100);
        // Undo takes back one step, the pick on A, so C from Last stays.
        CHECK(w.members() == SelIds{w.c});
    }
    SUBCASE("Previous without one")
    {
        SelWorld w;
        w.answer({selText("p"), selText("")});
        CHECK(w.select(1) == 5000);
        CHECK(w.services.commandWindow.contains("\nNo previous selection set.\n"));
    }
    SUBCASE("a keyword of the calling command ends the selection")
    {
        SelWorld w;
        w.answer({selText("ex")});
        // The global name comes first, then the local one, whose capitals EX are what has to be
        // typed.
        w.io->InitGet(0, {"_Exit"}, {"EXit"});
        CHECK(w.select(1) == -5005);
        // The caller gets the global name, not the ex that was typed.
        CHECK(w.io->GetLastKeyword() == "_Exit");
    }
    SUBCASE("SUbobject and Object are not offered")
    {
        // With no other option set, these two bits yield an empty list rather than keywords nobody
        // can use.
        CHECK(KrSelectionOptionKeywords(0x80000 | 0x100000).empty());
        // 0x180000 is the same two bits again, now together with the other options.
        const CKrKeywordArray all = KrSelectionOptionKeywords(0x7F1FF | 0x180000);
        CHECK(all.size() == 17);
        // The positions are checked as well as the names, because a keyword's place in the list is
        // what its index refers to.
        CHECK(all.global(3) == "_BOX");
        CHECK(all.global(4) == "_ALL");
        CHECK(all.global(9) == "_Group");
    }
}

TEST_CASE("selection options: EGroup lists the groups and refuses an unknown name" * kKrRunnerOnly)
{
    SelWorld w;
    {
        OdDbObjectPtr object;
        // Opened for writing, since groups are added. The block around it lets the dictionary go
        // before the selection reads it.
        REQUIRE(w.document->database->getGroupDictionaryId().openObject(object, OdDb::kForWrite) == eOk);
        auto* groups = OdDbDictionary::cast(object.get());
        REQUIRE(groups);
        groups->setAt("DOORS", OdRxObjectImpl<OdDbDictionary>::createObject().get());
        groups->setAt("WINDOWS", OdRxObjectImpl<OdDbDictionary>::createObject().get());
    }
    // The question mark lists the groups, nosuch is refused, the first Enter leaves the name
    // prompt and the second ends the selection.
    w.answer({selText("eg"), selText("?"), selText("nosuch"), selText(""), selText("")});
    CHECK(w.select(1) == 5000);
    CHECK(w.services.messages == QStringList{"DOORS", "WINDOWS"});
    CHECK(w.services.commandWindow.contains("\nInvalid EGroup name.\n"));
    // One prompt each for the question mark, the unknown name and the Enter.
    CHECK(w.services.commandWindow.filter("Specify EGroup name").size() == 3);
}

TEST_CASE("selection: polygons, fences and Escape at the opposite corner" * kKrRunnerOnly)
{
    SUBCASE("crossing polygon: Undo after two points leaves one; Enter after three selects")
    {
        SelWorld w;
        std::vector<OdGePoint3d> points;
        // The u removes (60, -5), leaving one point; the next two make three, enough for the first
        // Enter to close the polygon. The last Enter ends the selection.
        w.answer({selText("cp"), selPoint(-5, -5), selPoint(60, -5), selText("u"), selPoint(15, -5),
                  selPoint(15, 5), selText(""), selText("")});
        CHECK(w.select(1, &points) == 5100);
        // The triangle (-5, -5), (15, -5), (15, 5) meets y = 0 only from x = 5 to 15, which
        // reaches A but not B.
        CHECK(w.members() == SelIds{w.a});
        // The points come back to the caller with the first one entered twice and without the
        // undone (60, -5).
        CHECK(points == std::vector<OdGePoint3d>{{-5, -5, 0}, {-5, -5, 0}, {15, -5, 0}, {15, 5, 0}});
    }
    SUBCASE("fence")
    {
        SelWorld w;
        w.answer({selText("f"), selPoint(25, -5), selPoint(25, 5), selText(""), selText("")});
        CHECK(w.select(1) == 5100);
        // The fence runs straight up at x = 25 and so crosses B alone.
        CHECK(w.members() == SelIds{w.b});
        CHECK(w.wrote("Specify next crossline point"));
    }
    SUBCASE("Escape at the opposite corner abandons only that window")
    {
        SelWorld w;
        // The cancel is taken by the corner prompt, so the selection goes on and the next click
        // picks B. At the main prompt the same answer would end the request with -5002.
        w.answer({selText("w"), selPoint(-5, -5), OdResBuf::newRb(kRtCancel), selPoint(25, 0), selText("")});
        CHECK(w.select(1) == 5100);
        CHECK(w.members() == SelIds{w.b});
    }
    SUBCASE("a click on nothing opens an implied window; SIngle ends after one pick")
    {
        SelWorld w;
        // No Enter is queued, since SIngle closes the selection by itself. The first point hits
        // nothing and becomes a corner, and the window to (15, 5) holds A.
        w.answer({selText("si"), selPoint(-5, -5), selPoint(15, 5)});
        CHECK(w.select(1) == 5100);
        CHECK(w.members() == SelIds{w.a});
    }
}

TEST_CASE("single-entity selection: a pick, Enter refused by flag 0x1, queued entity names" * kKrRunnerOnly)
{
    SUBCASE("a pick returns the entity and the point")
    {
        SelWorld w;
        w.answer({selPoint(25, 0)});
        OdGePoint3d point;
        bool returned = false;
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == 5100);
        CHECK(w.members() == SelIds{w.b});
        // Tells the caller that point was filled in.
        CHECK(returned);
        CHECK(point == OdGePoint3d(25, 0, 0));
    }
    SUBCASE("Enter with keyword flag 0x1")
    {
        SelWorld w;
        w.answer({selText("")});
        // The flag has to be set before the request; it makes Enter a failure instead of an empty
        // answer.
        w.io->InitGet(0x1);
        OdGePoint3d point;
        bool returned = false;
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == -5001);
        // The failure is recorded in ERRNO too, so callers that see only the code can read the
        // reason there.
        CHECK(w.document->Database()->getERRNO() == 52);
    }
    SUBCASE("Enter without the flag")
    {
        SelWorld w;
        w.answer({selText("")});
        OdGePoint3d point;
        bool returned = false;
        // The code is the one for a keyword; the empty last keyword is what tells a bare Enter
        // from a real one.
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == -5005);
        CHECK(w.io->GetLastKeyword().isEmpty());
    }
    SUBCASE("an entity name from queued input, with a point")
    {
        SelWorld w;
        OdAdsName name;
        hvt_name ads; // the entity's name as LISP and the C interface give it
        CKrAPI::GetADSName(ads, w.c);
        name.id[0] = ads[0];
        name.id[1] = ads[1];
        // One answer made of two linked buffers, the entity name followed by the point.
        OdResBufPtr list = OdResBuf::newRb(kRtEntName, name);
        list->setNext(selPoint(55, 0));
        w.answer({list});
        OdGePoint3d point;
        bool returned = false;
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == 5100);
        CHECK(w.members() == SelIds{w.c});
        // The point in the list counts as a picked point even though nobody clicked.
        CHECK(returned);
        CHECK(point == OdGePoint3d(55, 0, 0));
    }
    SUBCASE("keep-pickfirst leaves the preselection")
    {
        SelWorld w;
        w.document->pickfirst->Append(w.a);
        w.answer({selPoint(25, 0)});
        OdGePoint3d point;
        bool returned = false;
        CHECK(w.io->DoEntselKeepPickfirst("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr) == 5100);
        CHECK(w.members() == SelIds{w.b});
        // Unlike an ordinary selection, this request leaves the preselected A where it was.
        CHECK(w.document->pickfirst->GetCount() == 1);
    }
}

TEST_CASE("selection: a pick set the C interface handed out answers by its name" * kKrRunnerOnly)
{
    // The client's set holds C and A (and a member of another drawing);
    // the C interface's registry names it.
    CHvtSelectionSets registry;
    // doctest runs the whole case again for each subcase, so each one starts with a new registry
    // and a client set that holds only the foreign line.
    auto picks = std::make_unique<CHvtPickSet>();
    // Kept because the set itself moves into the registry below; from then on this pointer only
    // borrows it.
    CHvtPickSet* client = picks.get();
    auto otherDrawing = OdRxObjectImpl<SelTestDatabase>::createObject();
    otherDrawing->initialize(OdDb::kEnglish);
    OdDbObjectPtr otherSpace;
    REQUIRE(otherDrawing->getModelSpaceId().openObject(otherSpace, OdDb::kForWrite) == eOk);
    auto foreign = OdRxObjectImpl<OdDbLine>::createObject();
    // The line belongs to a second drawing, so a selection in the test's own drawing must pass
    // over it.
    client->Append(static_cast<OdDbBlockTableRecord*>(otherSpace.get())->appendEntity(foreign.get()));
    registry.Add(std::move(picks));
    const OdAdsName name = registry.GetName(client);
    // Builds a new buffer at each call, so no answer shares one with another.
    auto pickSet = [&name] { return OdResBuf::newRb(kRtPickSet, name); };
    OdGePoint3d point;
    bool returned = false;

    SUBCASE("a selection takes the members of this drawing")
    {
        SelWorld w;
        client->Append(w.c);
        client->Append(w.a);
        // The request asks again after the set until Enter.
        w.answer({pickSet(), selText("")});
        CHECK(w.io->DoSSGet(1, w.set.get(), 0, CKrString(), CKrString(), nullptr, nullptr, false, 0, nullptr) == 5100);
        // The foreign line is left out and the others keep the order of the client's set, C before
        // A.
        CHECK(w.members() == SelIds{w.c, w.a});
    }
    SUBCASE("one entity wanted: the first member alone, the client's set left whole")
    {
        SelWorld w;
        client->Append(w.c);
        client->Append(w.a);
        w.answer({pickSet()});
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0x100, nullptr) == 5100);
        // The foreign line comes first in the client's set, so the entity taken is the first one
        // of this drawing, not simply the first.
        CHECK(w.members() == SelIds{w.c});
        // A set brings no point with it.
        CHECK_FALSE(returned);
        // The foreign line, C and A: taking one entity from the set removes nothing.
        CHECK(client->GetCount() == 3);
    }
    SUBCASE("a released name is no answer")
    {
        SelWorld w;
        client->Append(w.a);
        // name is a copy of its own and can still be queued after the registry has let the set go.
        REQUIRE(registry.ReleaseByName(name) == 5100);
        CHECK(KrFindAPIPickSet(name) == nullptr);
        w.answer({OdResBuf::newRb(kRtPickSet, name)});
        // Only one answer is queued: the dead name fails the request at once instead of making it
        // ask again.
        CHECK(w.io->DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0x100, nullptr) == -5001);
        CHECK(w.members().empty());
    }
}

TEST_CASE("kit input bridge: select answers the entities chosen, and an empty set when none was" * kKrRunnerOnly)
{
    SelWorld w;
    CKrUserIOSdkBridge bridge{*w.io};
    // Two picks and the Enter that ends the loop.
    w.answer({selPoint(5, 0), selPoint(25, 0), selText("")});
    const OdSelectionSetPtr chosen = bridge.select("Pick");
    REQUIRE(chosen);
    CHECK(chosen->objectIdArray() == SelIds{w.a, w.b});
    CHECK(w.members().empty()); // the request's own set is not the caller's

    w.answer({selText("")});
    const OdSelectionSetPtr none = bridge.select("Pick");
    REQUIRE(none);
    // The A and B chosen by the first call must not carry over into this one.
    CHECK(none->numEntities() == 0);

    w.answer({OdResBuf::newRb(kRtCancel)});
    // A cancel throws, which sets it apart from the empty set that Enter gives.
    CHECK_THROWS_AS(bridge.select("Pick"), OdEdCancel);
    CHECK(!w.io->IsPending());
}

TEST_CASE("selection: the input-context reactors hear each selection begin and end with its result and members" *
          kKrRunnerOnly)
{
    // Writes each call down as text, so a single comparison checks number, order and result codes
    // together.
    struct Reactor : CKrInputContextReactor
    {
        QStringList heard;
        std::vector<OdDbObjectId> ids;
        void BeginSSGet(CKrUserIO*) override { heard << QStringLiteral("begin"); }
        void EndSSGet(int result, CKrUserIO*, const std::vector<OdDbObjectId>& members) override
        {
            heard << QStringLiteral("end %1").arg(result);
            ids = members;
        }
    };
    SelWorld w;
    Reactor reactor;
    w.io->AddInputContextReactor(&reactor);
    std::vector<OdGePoint3d> box{{-5, -5, 0}, {15, 5, 0}};
    CHECK(w.select(12, &box) == 5100);
    // An end with its code for the one begin, although mode 12 asked nothing.
    CHECK(reactor.heard == QStringList({"begin", "end 5100"}));
    CHECK(reactor.ids == SelIds{w.a});
    // A cancel at the prompt still ends (the set is cleared).
    reactor.heard.clear();
    w.answer({OdResBuf::newRb(kRtCancel)});
    CHECK(w.select(1) == -5002);
    CHECK(reactor.heard == QStringList({"begin", "end -5002"}));
    // ids still held A from the first selection, so an empty list shows that the reactor was given
    // the cleared set.
    CHECK(reactor.ids.empty());
    // A set that is not the render base's is refused without a word.
    reactor.heard.clear();
    // Does nothing and stays empty; it only has to be a CKrSelectionSet of a foreign kind.
    struct OtherSet : CKrSelectionSet
    {
        int GetCount() const override { return 0; }
        OdDbObjectId GetAt(int) const override { return OdDbObjectId(); }
        bool Contains(const OdDbObjectId&) const override { return false; }
        bool Append(const OdDbObjectId&) override { return false; }
        bool Remove(const OdDbObjectId&) override { return false; }
        void Clear() override {}
    } other;
    // Mode 7 needs no answer and succeeds with the world's own set, so the refusal comes from the
    // kind of set.
    CHECK(w.io->DoSSGet(7, &other, 0, "Pick", "", nullptr, nullptr, false, 0, nullptr) == -5001);
    CHECK(reactor.heard.isEmpty());
    // The reactor is declared after w and so is destroyed first; it has to be taken off before io
    // is left with a dead pointer.
    w.io->RemoveInputContextReactor(&reactor);
}

TEST_CASE("selection: Shift at a pick removes with PICKADD 1 and toggles with PICKADD 0, for that pick only" *
          kKrRunnerOnly)
{
    // The view's events that the selection's trackers hear: Shift held.
    struct ShiftPoints : InputTestPoints
    {
        bool shift = true;
        std::vector<CKrTracker*> trackers;
        // Plays a left press the moment a tracker is added, so the Shift state is known before the
        // scripted pick arrives. DoAction must return false: the tracker notes the key but leaves
        // the click to the point request.
        void AddTracker(CKrTracker* tracker, bool) override
        {
            trackers.push_back(tracker);
            CKrHitTestInfo info;
            info.leftPress = true;
            info.shift = shift;
            CHECK_FALSE(tracker->DoAction(info));
        }
        // Keeps the list to trackers still in use, which the end of each row relies on.
        void RemoveTracker(CKrTracker* tracker) override
        {
            trackers.erase(std::remove(trackers.begin(), trackers.end(), tracker), trackers.end());
        }
    };
    struct Row
    {
        const char* name;
        int pickadd;
        bool shift;
        std::vector<int> expected; // after a pick on A and a pick on C, starting from A and B (0 A, 1 B, 2 C)
    };
    // The set starts as A and B, then A and C are picked. With PICKADD 0 and Shift, A goes out and
    // C comes in, leaving B and C; without Shift the pick on A replaces the set and the pick on C
    // replaces it again, leaving C.
    const Row rows[] = {
        {"PICKADD 2 with Shift removes A; C is not a member", 2, true, {1}},
        {"PICKADD 1 without Shift adds", 1, false, {0, 1, 2}},
        {"PICKADD 0 with Shift toggles A out and C in, keeping B", 0, true, {1, 2}},
        {"PICKADD 0 without Shift: each pick replaces", 0, false, {2}},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        SelWorld w;
        ShiftPoints points;
        points.shift = row.shift;
        // The document keeps a bare pointer to points, so it must be set before the request runs.
        w.document->ownPoints = &points;
        w.world.host.setPICKADD(row.pickadd);
        w.set->Append(w.a);
        w.set->Append(w.b);
        w.answer({selPoint(5, 0), selPoint(55, 0), selText("")});
        CHECK(w.select(1) == 5100);
        SelIds expected;
        const OdDbObjectId all[] = {w.a, w.b, w.c};
        for (int i : row.expected)
            expected.push_back(all[i]);
        CHECK(w.members() == expected);
        // A Shift removal lasts one pick; the tracker goes with the request.
        CHECK_FALSE(w.set->IsRemoveMode());
        // A tracker still listed here would be called after its request had ended.
        CHECK(points.trackers.empty());
        // points is destroyed before w at the end of the pass, so the document must let go of it
        // first.
        w.document->ownPoints = nullptr;
    }
}
