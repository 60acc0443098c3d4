#pragma once
// The global mouse reactor of the C API and its command "_MOUSEHOOK".
#include "KrMouseHookFace.h"
#include <functional>

// The process-wide mouse hook: the client's callback and the events it
// wants. Registered as the kernel's mouse hook while it exists.
class CKrMouseReactor : public CKrMouseHookFace
{
public:
    using Callback = std::function<int(int code, const double* first, const double* second)>;
    Callback callback;
    int mode = 0;

    void SetMouseHook(KrMouseHookCallback client, int newMode) override;
    bool HasMouseHook() const override { return bool(callback); }
    int GetMouseHookMode() const override { return mode; }
    int DispatchMouseEvent(int code, const OdGePoint3d& first, const OdGePoint3d& second) override;
};

// Creates the global mouse reactor (no callback, mode 0) and the
// "_MOUSEHOOK" command, and adds the command to the kit's command stack.
// The command reads the event code and the two points that the main mouse
// tracker posts after it and hands them to the reactor.
void RegisterMouseHookCommand();
// Removes and deletes the command (and the reactor).
void UnregisterMouseHookCommand();
CKrMouseReactor* GetMouseReactor();
