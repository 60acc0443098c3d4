#pragma once
// Runs work on the GUI thread.
#include "KrString.h"
#include <functional>

namespace KrProgressorUtils {
class Progressor;
}

namespace KrThreadUtils {
bool IsMainThread();

// Runs a long task (a load) on a worker thread while the calling GUI thread
// keeps serving events, user input excluded: what the task hands to the GUI
// thread (messages, questions, notifications) runs meanwhile, and the GUI
// thread never waits for a worker that waits for it. Called off the GUI
// thread, or without an application object, the task runs at once on the
// calling thread. The process-wide progress display (Task's static
// progressor) shows the title while the task runs (progressMode 0 shows
// nothing); the task reaches the display through
// Task::UpdateStaticProgressor. text, detail, detailMode, showProgress and
// allowCancel are the progress dialog's, which this build does not show.
// An exception of the task reaches the caller.
void RunInlineTask(const std::function<void()>& task, const CKrString& title, const CKrString& text = CKrString(),
                   int progressMode = 2, const CKrString& detail = CKrString(), int detailMode = 0,
                   bool showProgress = true, bool allowCancel = false);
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
