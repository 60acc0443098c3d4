#pragma once
// The global mouse reactor of the C API and its command "_MOUSEHOOK".
#include <functional>

class CKrMouseReactor
{
public:
    using Callback = std::function<void(int mode)>;
    Callback callback;
    int mode = 0;
};

// Creates the global mouse reactor (no callback, mode 0) and the
// "_MOUSEHOOK" command, and adds the command to the kit's command stack.
void RegisterMouseHookCommand();
// Removes and deletes the command (and the reactor).
void UnregisterMouseHookCommand();
CKrMouseReactor* GetMouseReactor();
