#pragma once
// While the program switches the active drawing, closes one or opens one,
// its documents and windows are half changed: the manager's list, the
// active document, the frames, tabs, toolbars and views do not yet agree.
// Nothing from outside may run then (an automation client's calls, an
// add-in's or LISP's requests, a script's commands, posted requests): it
// would find the half-changed state, or change it under the change.
//
// The document manager marks each switch, close and open with a Scope
// (nested scopes count as one change). The places that hand control to
// outside code ask IsActive first and hold back, and work that must wait
// for the end goes to RunAfter.
//
// GUI thread only.
#include <functional>

namespace KrDocumentTransition {

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Whether a switch, close or open of a drawing runs now.
bool IsActive();

// Runs the work once no switch, close or open runs: at once when none
// runs, else after the outermost one has ended, from the event loop (the
// works in the order they were handed over). A work that finds another
// change running when its turn comes waits for that one's end.
void RunAfter(std::function<void()> work);

// The works still waiting (for tests and the report of a shut-down).
int PendingCount();

} // namespace KrDocumentTransition
