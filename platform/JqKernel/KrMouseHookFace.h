#pragma once
// The C interface's mouse hook as the rest of the program reaches it: one
// callback for the whole process, installed by a client with the events it
// wants (mode bits: 1 left press, 2 right release, 4 middle press). The
// add-in services keep the hook and register it here while they run.
#include "OdGe.h"

// A client's mouse callback: the event code and two points (three doubles
// each); answers a result code.
using KrMouseHookCallback = int (*)(int code, const double* first, const double* second);

class CKrMouseHookFace
{
public:
    virtual ~CKrMouseHookFace() = default;
    // Installs the client's callback (null: none) with its mode, taken as a
    // signed 16-bit value: below 0 becomes 0, above 7 becomes 7. A second
    // client's hook replaces the first's.
    virtual void SetMouseHook(KrMouseHookCallback callback, int mode) = 0;
    virtual bool HasMouseHook() const = 0;
    virtual int GetMouseHookMode() const = 0;
    // Hands an event to the callback when one is set and the code shares a
    // bit with the mode (SHORTCUTMENU is 32 while it runs); its answer, or
    // 5100 when it is not called.
    virtual int DispatchMouseEvent(int code, const OdGePoint3d& first, const OdGePoint3d& second) = 0;
};

// The hook the add-in services registered, or null.
CKrMouseHookFace* GetKrMouseHookFace();
void SetKrMouseHookFace(CKrMouseHookFace* face);
