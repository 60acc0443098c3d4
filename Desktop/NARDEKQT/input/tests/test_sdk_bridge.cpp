/*
 * Drives CKrUserIOSdkBridge, which serves the kit's input calls through CKrUserIOImpl, with
 * answers queued in a script beforehand. A queued result buffer plays typed text, a keyword, a
 * cancel or an error, and a request takes as many as it needs, in order. The outcome leaves the
 * bridge as a return value or as an exception: OdEdCancel for a cancel, OdEdKeyword for a keyword
 * the caller listed, and an OdError naming the call for a failure. Many cases finish by checking
 * that no request is still pending, also after an exception.
 */
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrUserIOSdkBridge.h"
#include "OdError.h"
#include <doctest/doctest.h>

namespace {
// An empty text stands for a bare Enter.
OdResBufPtr sdkBridgeTyped(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }

// The order of the members matters: io is built from the world's document and bridge refers to io,
// so each must exist before the next and outlive it.
struct SdkBridgeWorld
{
    InputTestWorld world;
    CKrUserIOImpl io{world.document.get()};
    CKrUserIOSdkBridge bridge{io};
    // Answers are added at the end of the script; one left unused would go to the next request.
    void answer(std::initializer_list<OdResBufPtr> answers)
    {
        for (const OdResBufPtr& a : answers)
            world.services.script.answers << a;
    }
};
} // namespace

TEST_CASE("kit input bridge: keyword requests answer the keyword's index" * kKrRunnerOnly)
{
    struct Row
    {
        const char* keywords;
        int defaultIndex;
        OdResBufPtr answer;
        int index;          // expected return, when no exception
        const char* thrown; // expected OdError text, or null
    };
    // A typed n is enough for No. In "Ja Nein _Yes No" the names before the underscore are the
    // ones typed and those after it their global partners, so nein is the second pair, index 1. An
    // empty answer with no usable default returns -1.
    const Row rows[] = {
        {"Yes No", 1, sdkBridgeTyped("Yes"), 0, nullptr},
        {"Yes No", 1, sdkBridgeTyped(""), 1, nullptr},  // the default keyword is "_No"
        {"Yes No", 1, sdkBridgeTyped("n"), 1, nullptr},
        {"Ja Nein _Yes No", -1, sdkBridgeTyped("nein"), 1, nullptr},
        {"Yes No", 2, sdkBridgeTyped(""), -1, nullptr}, // index past the end: no default
        {"Yes No", -1, sdkBridgeTyped(""), -1, nullptr},
        {"Yes No", 0, OdResBuf::newRb(kRtError), 0, "error in getKeyword()"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.keywords);
        CAPTURE(row.defaultIndex);
        // A new world for each row, so no unused answer or open request reaches the next one.
        SdkBridgeWorld t;
        t.answer({row.answer});
        if (row.thrown) {
            try {
                t.bridge.getKeyword("Answer", row.keywords, row.defaultIndex);
                // FAIL leaves by doctest's own exception, which the handlers below do not catch.
                FAIL("no error");
            } catch (const OdEdCancel&) {
                // OdEdCancel is itself an OdError, so its handler has to stand before the general
                // one or a cancel would pass for a failure.
                FAIL("cancel");
            } catch (const OdError& e) {
                CHECK(e.description() == row.thrown);
            }
        } else {
            CHECK(t.bridge.getKeyword("Answer", row.keywords, row.defaultIndex) == row.index);
        }
        // Holds for the row that threw too: the request must be closed on the way out.
        CHECK(!t.io.IsPending());
    }

    SdkBridgeWorld t;
    t.answer({OdResBuf::newRb(kRtCancel)});
    CHECK_THROWS_AS(t.bridge.getKeyword("Answer", "Yes No", 0), OdEdCancel);
    // A malformed keyword string offers no keywords: "Yes" is no answer of it.
    t.answer({sdkBridgeTyped("Yes"), sdkBridgeTyped("")});
    // Two local names face one global name. The second, empty answer ends the request, and default
    // index 0 has no keyword to point at, hence -1.
    CHECK(t.bridge.getKeyword("Answer", "Ja Nein _Yes", 0) == -1);
}

TEST_CASE("kit input bridge: values, keywords as exceptions and failures by name" * kKrRunnerOnly)
{
    SdkBridgeWorld t;
    t.answer({sdkBridgeTyped("12")});
    CHECK(t.bridge.getInt("N", 0, 3) == 12);
    t.answer({sdkBridgeTyped("")});
    // An empty answer gives the default, the third argument.
    CHECK(t.bridge.getInt("N", 0, 3) == 3);
    t.answer({sdkBridgeTyped("2.5")});
    CHECK(t.bridge.getReal("R", 0, 1.0) == doctest::Approx(2.5));
    t.answer({sdkBridgeTyped("3,4")});
    CHECK(t.bridge.getPoint("P") == OdGePoint3d(3, 4, 0));
    t.answer({sdkBridgeTyped("7")});
    CHECK(t.bridge.getDist("D", 0, 1.0) == doctest::Approx(7.0));

    // A keyword of the kit's string leaves as OdEdKeyword with its index.
    t.answer({sdkBridgeTyped("se")});
    try {
        t.bridge.getPoint("P", 0, nullptr, "First Second");
        FAIL("no keyword");
    } catch (const OdEdKeyword& k) {
        // se is short for Second, and indexes count from 0.
        CHECK(k.keywordIndex() == 1);
        // The kit's string had no global names, so the global name is the local one with an
        // underscore in front.
        CHECK(k.keyword() == "_Second");
    }
    // A keyword answer the kit does not know: the angle and distance
    // requests answer the caller's default.
    t.answer({OdResBuf::newRb(kRtKeyword, OdString("_Other"))});
    // _Other is not in the caller's list and so has no index to throw; the default comes back
    // instead.
    CHECK(t.bridge.getAngle("A", 0, 0.25, "First") == doctest::Approx(0.25));
    t.answer({OdResBuf::newRb(kRtKeyword, OdString("_Other"))});
    CHECK(t.bridge.getDist("D", 0, 4.5, "First") == doctest::Approx(4.5));

    struct Failure
    {
        const char* text;
        std::function<void(CKrUserIOSdkBridge&)> call;
    };
    // The calls drop their results, since only the text of the error counts here.
    const Failure failures[] = {
        {"error in getInt()", [](CKrUserIOSdkBridge& b) { b.getInt("N"); }},
        {"error in getReal()", [](CKrUserIOSdkBridge& b) { b.getReal("R"); }},
        {"error in getString()", [](CKrUserIOSdkBridge& b) { b.getString("S"); }},
        {"error in getPoint()", [](CKrUserIOSdkBridge& b) { b.getPoint("P"); }},
        {"error in getAngle()", [](CKrUserIOSdkBridge& b) { b.getAngle("A"); }},
        {"error in getDist()", [](CKrUserIOSdkBridge& b) { b.getDist("D"); }},
        {"error in getCmColor()", [](CKrUserIOSdkBridge& b) { b.getCmColor("C"); }},
    };
    for (const Failure& f : failures) {
        CAPTURE(f.text);
        t.answer({OdResBuf::newRb(kRtError)});
        try {
            f.call(t.bridge);
            FAIL("no error");
        } catch (const OdEdCancel&) {
            FAIL("cancel");
        } catch (const OdEdKeyword&) {
            // OdEdKeyword is an OdError as well and needs its handler before the general one.
            FAIL("keyword");
        } catch (const OdError& e) {
            CHECK(e.description() == f.text);
        }
        // The same call again with a cancel, to show that each request keeps cancel and failure
        // apart.
        t.answer({OdResBuf::newRb(kRtCancel)});
        CHECK_THROWS_AS(f.call(t.bridge), OdEdCancel);
    }
    CHECK(!t.io.IsPending());
}

TEST_CASE("kit input bridge: text requests, blanks and empty answers" * kKrRunnerOnly)
{
    SdkBridgeWorld t;
    t.answer({sdkBridgeTyped("a b")});
    CHECK(t.bridge.getString("S", 1) == "a b");
    t.answer({sdkBridgeTyped("a b  ")});
    // Without option 1 the blank inside the text still stays; only the two at the end are dropped.
    CHECK(t.bridge.getString("S", 0) == "a b");
    t.answer({sdkBridgeTyped("")});
    CHECK(t.bridge.getString("S", 0) == "");
    // Options 2 refuse an empty answer: the request asks again.
    t.answer({sdkBridgeTyped(""), sdkBridgeTyped("x")});
    CHECK(t.bridge.getString("S", 2) == "x");
    t.answer({sdkBridgeTyped("")});
    // The default replaces an empty answer; the call without one above returned the empty text.
    CHECK(t.bridge.getString("S", 0, "dflt") == "dflt");

    t.bridge.putString("hello");
    t.bridge.putError("oops");
    CHECK(t.world.services.commandWindow.contains("hello"));
    CHECK(t.world.services.commandWindow.contains("oops"));
}

TEST_CASE("kit input bridge: a selection that ends with nothing chosen is an empty set" * kKrRunnerOnly)
{
    SdkBridgeWorld t;
    t.answer({sdkBridgeTyped("")});
    OdSelectionSetPtr chosen;
    // Enter with nothing chosen must not come out as a cancel or an error.
    CHECK_NOTHROW(chosen = t.bridge.select("Select objects: "));
    REQUIRE(chosen);
    CHECK(chosen->numEntities() == 0);
    CHECK_FALSE(t.io.IsPending());
}

TEST_CASE("kit input bridge: the caller's tracker draws through the request's, a point tracker gets the point" *
          kKrRunnerOnly)
{
    // Counts the drawing calls and keeps each point it is given, so the test can tell which calls
    // were passed on.
    struct SdkPointTracker : OdEdPointTracker
    {
        int addDrawables(OdGsView*) override { return ++added; }
        void removeDrawables(OdGsView*) override { ++removed; }
        void setValue(const OdGePoint3d& point) override { values.push_back(point); }
        int added = 0;
        int removed = 0;
        std::vector<OdGePoint3d> values;
    };
    // Lives on the stack: releasing the last reference does not delete it, so it can be handed
    // over by address and read afterwards.
    OdStaticRxObject<SdkPointTracker> sdk;
    SdkBridgeWorld t;
    t.answer({sdkBridgeTyped("3,4")});
    CHECK(t.bridge.getPoint("P", 0, nullptr, OdString(), &sdk) == OdGePoint3d(3, 4, 0));
    // Must hold before values[0] is read.
    REQUIRE(sdk.values.size() == 1);
    CHECK(sdk.values[0] == OdGePoint3d(3, 4, 0));
    // A cancelled request gives the tracker no point.
    t.answer({OdResBuf::newRb(kRtCancel)});
    CHECK_THROWS_AS(t.bridge.getPoint("P", 0, nullptr, OdString(), &sdk), OdEdCancel);
    CHECK(sdk.values.size() == 1);
    t.answer({sdkBridgeTyped("5")});
    CHECK(t.bridge.getDist("D", 0, 1.0, OdString(), &sdk) == doctest::Approx(5.0));
    // The distance request takes the same tracker but gives it no point.
    CHECK(sdk.values.size() == 1);

    // Drawing goes to the caller's tracker; without one nothing is drawn.
    CKrDDUserTracker wrapper(&sdk);
    // The tracker returns its running count, so 1 shows both that the result is passed back and
    // that this was the first drawing call.
    CHECK(wrapper.addDrawables(nullptr) == 1);
    wrapper.removeDrawables(nullptr);
    CHECK(sdk.removed == 1);
    CKrDDPointTracker none(nullptr);
    CHECK(none.addDrawables(nullptr) == 0);
    // With no tracker behind it the wrapper has to drop the point rather than call through null.
    none.setValueFinal(OdGePoint3d(1, 1, 0));
    CHECK(!t.io.IsPending());
}

TEST_CASE("kit input bridge: colours as the colour dialogs write them" * kKrRunnerOnly)
{
    SdkBridgeWorld t;
    struct Row
    {
        std::vector<const char*> answers;
        OdCmEntityColor expected;
        int refusals; // "Invalid color." lines
    };
    // In the fifth row 257, red and 256,0,0 are each refused and asked again, which makes three
    // refusals before 7 is taken.
    const Row rows[] = {
        {{"ByBlock"}, OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock), 0},
        {{"bylayer"}, OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer), 0},
        {{"1"}, OdCmEntityColor::byACI(1), 0},
        {{"255,128,0"}, OdCmEntityColor(255, 128, 0), 0},
        {{"257", "red", "256,0,0", "7"}, OdCmEntityColor::byACI(7), 3},
        {{""}, OdCmEntityColor(), 0}, // an empty answer: by layer
    };
    for (const Row& row : rows) {
        CAPTURE(row.answers.front());
        // One world serves all the rows, so the lines of the row before must go before refusals
        // are counted.
        t.world.services.commandWindow.clear();
        for (const char* answer : row.answers)
            t.answer({sdkBridgeTyped(answer)});
        const OdSharedPtr<OdCmColorBase> color = t.bridge.getCmColor("Color: ");
        REQUIRE(bool(color));
        CHECK(color->entityColor() == row.expected);
        CHECK(t.world.services.commandWindow.filter("Invalid color.").size() == row.refusals);
        CHECK(t.world.services.script.answers.isEmpty());
    }
    t.answer({OdResBuf::newRb(kRtKeyword, OdString("_Other"))});
    // A keyword outside the caller's list gives by layer, the same as an empty answer.
    CHECK(t.bridge.getCmColor("Color: ", 0, nullptr, "First")->colorMethod() == OdCmEntityColor::kByLayer);
    CHECK(!t.io.IsPending());
}
