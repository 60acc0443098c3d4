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
    // Runs f with the process-wide progress display of background work,
    // on the calling thread, one caller at a time.
    static void UpdateStaticProgressor(const std::function<void(KrProgressorUtils::Progressor&)>& f);
    // Reads the display the same way (for its view and for checks).
    static void ReadStaticProgressor(const std::function<void(const KrProgressorUtils::Progressor&)>& f);
};
} // namespace KrThreadUtils
