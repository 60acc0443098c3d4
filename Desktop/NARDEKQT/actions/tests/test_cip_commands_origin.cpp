// The usage data of where commands come from.
#include "KrCIPCommandsOrigin.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace {
CKrCIPEvent originEvent(const char* name, const char* command, int count)
{
    CKrCIPEvent event;
    event.name = CKrString(name);
    event.pairs = {{CKrString("Execute"), CKrString(command)},
                   {CKrString("Count"), CKrString(QString::number(count))}};
    return event;
}
} // namespace

TEST_CASE("commands-origin usage data: cleaned commands counted per origin, reported when the service collects" *
          KrRunnerOnly("the process's recorder registers at its first use, which the running program's command line "
                       "has had before"))
{
    CKrCIPLocalService service;
    CKrCIP* previous = GetKrCIP();
    SetKrCIP(&service);
    // The process's one recorder registers with the service there is at
    // its first use.
    CKrCIPCommandsOriginRecorder* recorder = GetCommandsOriginRecorder();
    REQUIRE(recorder);
    CHECK(recorder == GetCommandsOriginRecorder());
    CHECK(service.IsRegistered(recorder));

    // Only letters and underscores stay, every "^C" (upper case only) out
    // first.
    const struct
    {
        const char* macro;
        const char* kept;
    } cleaned[] = {
        {"^C^C_line", "_line"},
        {"^C^C_.ZOOM _W", "_ZOOM_W"},
        {"'_-view;3", "_view"},
        {"^c_copy", "c_copy"},
        {"^C^C", ""},
        {"Zoom\u00e4 2", "Zoom\u00e4"},
    };
    for (const auto& c : cleaned) {
        CAPTURE(c.macro);
        CKrCIPCommandsOriginRecorder local;
        local.AddCommand(CKrCIPCommandsOriginRecorder::kToolBar, CKrString(QString::fromUtf8(c.macro)));
        const auto commands = local.Commands(CKrCIPCommandsOriginRecorder::kToolBar);
        REQUIRE(commands.size() == 1);
        CHECK(commands.begin()->first == QString::fromUtf8(c.kept));
    }

    // Origins ascending, commands ascending with their counts; an unknown
    // origin gets an empty event name. A report forgets what it sent: a
    // second collection in the same run sends only what came since.
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString("_PLINE"));
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kToolBar, CKrString("^C^C_line"));
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kToolBar, CKrString("^C^C_circle"));
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kToolBar, CKrString("^C^C_line"));
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kCommandLine, CKrString("MOVE"));
    recorder->AddCommand(9, CKrString("X"));
    service.Collect();
    const std::vector<CKrCIPEvent> expected = {
        originEvent("CommandFromCommandLine", "MOVE", 1), originEvent("CommandFromToolBar", "_circle", 1),
        originEvent("CommandFromToolBar", "_line", 2),    originEvent("CommandFromRibbon", "_PLINE", 1),
        originEvent("", "X", 1),
    };
    CHECK(service.Events() == expected);
    service.ClearEvents();
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kRibbon, CKrString("_PLINE"));
    service.Collect();
    CHECK(service.Events() == std::vector<CKrCIPEvent>{originEvent("CommandFromRibbon", "_PLINE", 1)});

    // Without a sink nothing is sent; the recorder still collects.
    service.ClearEvents();
    service.SetCollecting(false);
    recorder->AddCommand(CKrCIPCommandsOriginRecorder::kMenu, CKrString("_OPEN"));
    recorder->Report();
    CHECK(service.Events().empty());
    CHECK(recorder->Commands(CKrCIPCommandsOriginRecorder::kMenu).size() == 1);

    const std::pair<int, const char*> names[] = {{0, "CommandFromCommandLine"}, {1, "CommandFromContextMenu"},
                                                 {2, "CommandFromToolBar"},     {3, "CommandFromMenu"},
                                                 {4, "CommandFromRibbon"},      {5, "CommandFromAPI"},
                                                 {-1, ""},                      {6, ""}};
    for (const auto& n : names)
        CHECK(CKrCIPCommandsOriginRecorder::EventName(n.first) == QString::fromLatin1(n.second));
    service.UnregisterRecorder(recorder);
    SetKrCIP(previous);
}
