// A C-interface add-in for the program's own cases: its one LISP function,
// TB, does what a changing function does: it opens the undo record of the
// interface and then calls the change that the case handed in (through
// KrUndoProbeSetChange) on the drawing.
#include "KrAddin.h"

namespace {
void (*g_krUndoProbeChange)() = nullptr;
}

KR_ADDIN_EXPORT void KrUndoProbeSetChange(void (*change)()) { g_krUndoProbeChange = change; }

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    CKrAPI2* api = KRAPI();
    switch (message) {
    case kKrAddinLoad: return api && api->SendNameAndCodeToLispW(L"TB", 1) == 5100 ? 5100 : -5001;
    case kKrAddinUnload: return 5100;
    case kKrAddinInvoke:
        if (!api || !data || *static_cast<const int*>(data) != 1)
            return -5001;
        api->StartUndoRecord();
        if (g_krUndoProbeChange)
            g_krUndoProbeChange();
        return api->SetLispResultMarker5021();
    default: return -5001;
    }
}
