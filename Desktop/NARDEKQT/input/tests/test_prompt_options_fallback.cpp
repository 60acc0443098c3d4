// The options a waiting request offers when its prompt shows none: its own
// keywords, for arbitrary-input requests only.
#include "KrApplication.h"
#include "KrInputTestWorld.h"
#include "KrUserIOImpl.h"
#include "OdError.h"
#include <doctest/doctest.h>
#include <functional>
#include <utility>
#include <vector>

namespace {
using Options = std::vector<std::pair<CKrString, CKrString>>;

} // namespace

TEST_CASE("prompt options: a waiting arbitrary-input request whose prompt shows no options offers its keywords")
{
    InputTestWorld world;
    InputTestLookApplication application;
    InputTestApplicationScope scope(&application);
    CKrUserIOImpl io(world.document.get());

    struct Row
    {
        const char* name;
        std::uint32_t flags;
        bool fallBack;
        Options expected;
    };
    const Options yesNo{{CKrString("Yes"), CKrString("Yes")}, {CKrString("No"), CKrString("No")}};
    // Both conditions are needed: the 0x100 flag on the request and the fallback argument on the
    // call. Dropping either one gives an empty list.
    const Row rows[] = {{"arbitrary input, with fallback", 0x100, true, yesNo},
                        {"arbitrary input, without fallback", 0x100, false, {}},
                        {"no arbitrary input", 0, true, {}}};
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // Starts with a marker entry, so a callback that never ran cannot pass for the empty list
        // two rows expect.
        Options seen{{CKrString("unset"), CKrString()}};
        bool pending = false;
        // The fallback exists only while the request waits, so the options are read from inside
        // the wait that GetPoint starts.
        application.during = [&] {
            pending = io.IsPending();
            seen = io.GetPromptOptions(row.fallBack);
        };
        io.InitGet(row.flags, {"_Yes", "_No"}, {"Yes", "No"});
        OdGePoint3d point;
        // The prompt has no bracketed list and therefore shows no options itself. No point is
        // supplied, so the request ends as cancelled.
        CHECK(io.GetPoint(CKrString("\nPick a point:"), nullptr, nullptr, &point, nullptr, CKrString(), false, nullptr,
                          nullptr) == kRtCancel);
        CHECK(pending);
        CHECK(seen == row.expected);
    }
    // Once the request is over nothing falls back.
    CHECK(io.GetPromptOptions(true).empty());
    // The callback refers to locals of a loop pass that has ended, so it must not be called again.
    application.during = nullptr;
}
