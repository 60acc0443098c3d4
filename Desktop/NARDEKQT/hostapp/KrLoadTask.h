#pragma once
// Loading on a worker thread while the main thread keeps serving events.
//
// A load (readFile) hands its messages, questions and notifications to the
// main thread and waits for them. A main thread that simply waited for the
// load would never run them: both would wait for ever. KrRunLoadTask runs
// the work on a worker thread and, meanwhile, a modal loop on the calling
// main thread that processes events (user input excluded), so that what
// the worker hands over runs. Exceptions of the work reach the caller.
#include <functional>

// Called off the main thread, or without an application object, the work
// runs at once on the calling thread.
void KrRunLoadTask(const std::function<void()>& work);
