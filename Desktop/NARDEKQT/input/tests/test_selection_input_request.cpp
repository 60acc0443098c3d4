// A selection's own input request: while it waits, the innermost request
// says that entities are selected (and how), its reads count as selection
// reads rather than plain point prompts, and the options of a prompt that
// lists none fall back to the selection's keywords.
#include "KrApplication.h"
#include "KrSelectionTestWorld.h"
#include "KrUserIOImpl.h"
#include <doctest/doctest.h>
#include <functional>
#include <utility>
#include <vector>

namespace {
// What the innermost request and the document said while a wait looked.
struct SelReqSeen
{
    bool looked = false;
    int kind = -1;
    bool selecting = false, set = false, nested = false, prompted = false, marked = false;
    bool documentSelecting = false;
    CKrSelectionSet* selectionSet = nullptr;
};

SelReqSeen selReqLook(CKrUserIOImpl& io, CKrDocument& document)
{
    SelReqSeen seen;
    seen.looked = true;
    const CKrInputContext* request = io.GetInnermostRequest();
    REQUIRE(request);
    seen.kind = request->kind;
    seen.selecting = io.IsSelecting();
    seen.set = io.IsSelectingSet();
    seen.nested = io.IsSelectingEntity();
    seen.prompted = io.IsSelectionPrompted();
    seen.marked = io.IsSelectionMarked();
    seen.documentSelecting = document.IsSelecting();
    seen.selectionSet = request->selectionSet;
    return seen;
}
} // namespace

TEST_CASE("a selection's reads wait under its own request: which selection, and never a plain point prompt")
{
    SelWorld w;
    InputTestLookApplication application;
    InputTestApplicationScope scope(&application);
    CKrUserIOImpl& io = *w.io;
    SelTestDocument& document = *w.document;
    w.world.host.setPICKFIRST(false);

    struct Row
    {
        const char* name;
        std::function<int()> run;
        int kind;
        bool set, nested, marked;
    };
    OdGePoint3d point;
    bool returned = false;
    OdGeMatrix3d transform;
    std::vector<OdDbObjectId> containers;
    const Row rows[] = {
        {"a selection into a set", [&] { return w.select(1); }, 1, true, false, false},
        {"a window's first corner", [&] { return w.select(9); }, 1, true, false, false},
        {"a polygon's first point reads as a point", [&] { return w.select(5); }, 4, true, false, false},
        {"an entity pick",
         [&] { return io.DoEntsel("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr); }, 1, false,
         false, false},
        {"an entity pick that keeps the pickfirst set",
         [&] { return io.DoEntselKeepPickfirst("Pick one", w.set.get(), nullptr, point, returned, 0, 0, nullptr); },
         1, false, false, true},
        {"a nested pick",
         [&] {
             return io.DoNentsel("Pick nested", w.set.get(), nullptr, point, 0, transform, containers, 0, 0, nullptr);
         },
         1, false, true, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        SelReqSeen seen;
        application.during = [&] { seen = selReqLook(io, document); };
        CHECK(row.run() == -5002);
        REQUIRE(seen.looked);
        CHECK(seen.kind == row.kind);
        CHECK(seen.selecting);
        CHECK(seen.documentSelecting);
        CHECK(seen.set == row.set);
        CHECK(seen.nested == row.nested);
        CHECK(seen.marked == row.marked);
        CHECK(seen.prompted);
        CHECK(seen.selectionSet == w.set.get());
        // Over: no request selects any more.
        CHECK(io.GetInnermostRequest() == nullptr);
        CHECK_FALSE(io.IsSelecting());
        CHECK_FALSE(document.IsSelecting());
    }

    // A transparent prompt inside the selection's wait is a plain point
    // request of its own.
    // There the coordinate system changes: every open request loses its
    // frame flag, the one that waits outside too.
    SelReqSeen inner;
    SelReqSeen outer;
    bool outerFrameBefore = false, outerFrameAfter = true, innerFrameBefore = false;
    application.during = [&] {
        outer = selReqLook(io, document);
        outerFrameBefore = io.GetInnermostRequest()->frameCurrent;
        // The inner wait's look (the outer one comes back after it).
        application.during = [&] {
            inner = selReqLook(io, document);
            innerFrameBefore = io.GetInnermostRequest()->frameCurrent;
            io.ClearRequestFlags();
        };
        OdGePoint3d p;
        CHECK(io.GetPoint(CKrString("\nTransparent point:"), nullptr, nullptr, &p, nullptr, CKrString(), false,
                          nullptr, nullptr) == kRtCancel);
        outerFrameAfter = io.GetInnermostRequest()->frameCurrent;
    };
    CHECK(w.select(1) == -5002);
    CHECK(outerFrameBefore);
    CHECK(innerFrameBefore);
    CHECK_FALSE(outerFrameAfter);
    REQUIRE(outer.looked);
    CHECK(outer.selecting);
    REQUIRE(inner.looked);
    CHECK(inner.kind == 4);
    CHECK_FALSE(inner.selecting);
    CHECK_FALSE(inner.prompted);
    CHECK(inner.selectionSet == nullptr);
    application.during = nullptr;
}

TEST_CASE("prompt options at a selection prompt that lists none: the selection's options are offered")
{
    SelWorld w;
    InputTestLookApplication application;
    InputTestApplicationScope scope(&application);
    CKrUserIOImpl& io = *w.io;
    w.world.host.setPICKFIRST(false);

    std::vector<std::pair<CKrString, CKrString>> seen;
    application.during = [&] { seen = io.GetPromptOptions(true); };
    // Window, Last and Crossing; the prompt "Pick" shows no options.
    CHECK(io.DoSSGet(1, w.set.get(), 0x1 | 0x2 | 0x4, "Pick", "", nullptr, nullptr, false, 0, nullptr) == -5002);
    const std::vector<std::pair<CKrString, CKrString>> expected{
        {CKrString("Window"), CKrString("Window")}, {CKrString("Last"), CKrString("Last")},
        {CKrString("Crossing"), CKrString("Crossing")}};
    CHECK(seen == expected);
    // Without the fall-back nothing is offered.
    application.during = [&] { seen = io.GetPromptOptions(false); };
    CHECK(w.select(1) == -5002);
    CHECK(seen.empty());
    application.during = nullptr;
}
