#pragma once
// Runs work on the GUI thread.
#include <functional>

namespace KrProgressorUtils {
class Progressor;
}

namespace KrThreadUtils {
bool IsMainThread();
class Task
{
public:
    // Runs f on the GUI thread and returns when it has run. Called on the GUI
    // thread it runs f at once; from another thread it blocks until the GUI
    // thread's event loop has run it. Without an application object f runs
    // on the calling thread.
    static void StaticExecuteInMainThread(const std::function<void()>& f);
    // The same with the two flags of the kernel. wait: the caller blocks
    // until f has run (true), or f is copied and queued and the call
    // returns at once (false). defer, for a call on the GUI thread without
    // wait: f is queued behind the events waiting there instead of running
    // at once. Answers true once f has run (wait) or is queued; false when
    // the GUI thread takes no more work (the application is closing down
    // or its thread has ended): f has not run then, and the caller may run
    // it itself. Without an application object f runs on the calling
    // thread (true). An exception of f passes to a waiting caller.
    static bool StaticExecuteInMainThread(const std::function<void()>& f, bool wait, bool defer);
    // Runs f with the process-wide progress display of background work,
    // on the calling thread, one caller at a time.
    static void UpdateStaticProgressor(const std::function<void(KrProgressorUtils::Progressor&)>& f);
    // Reads the display the same way (for its view and for checks).
    static void ReadStaticProgressor(const std::function<void(const KrProgressorUtils::Progressor&)>& f);
};
} // namespace KrThreadUtils
