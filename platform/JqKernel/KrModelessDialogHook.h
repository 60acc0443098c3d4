#pragma once
// The keyboard hook of modeless dialogs that clients of the C interface
// register: while at least one is registered, an application event filter
// offers key events to them, in ascending order of their window ids, as
// long as no popup (a menu) is open. A key aimed at a registered dialog or
// a widget inside it is the dialog's: no shortcut of the application takes
// it first. The hook is process-wide and tied to no document.
#include <cstdint>
#include <vector>

class CKrModelessDialogHook
{
public:
    virtual ~CKrModelessDialogHook() = default;
    // Registers the window (once; the filter comes with the first): 0, or -1
    // when the filter cannot be installed (no application), the window not
    // registered then.
    virtual int Install(std::uint64_t window) = 0;
    // Unregisters the window (the filter goes with the last): 5100, or -5001
    // for a window that is not registered (nothing changes).
    virtual int Remove(std::uint64_t window) = 0;
    virtual bool IsInstalled() const = 0;
    // The registered windows in ascending order.
    virtual std::vector<std::uint64_t> GetWindows() const = 0;
};

// The hook the application registered, or null (no GUI).
CKrModelessDialogHook* GetKrModelessDialogHook();
void SetKrModelessDialogHook(CKrModelessDialogHook* hook);
// The widget application's hook (the kernel's widget library).
CKrModelessDialogHook* KrWidgetModelessDialogHook();
