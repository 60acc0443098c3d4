#pragma once
// Runs work on the GUI thread.
#include <functional>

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
};
} // namespace KrThreadUtils
