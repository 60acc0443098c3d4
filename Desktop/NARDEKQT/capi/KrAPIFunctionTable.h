#pragma once
// The C interface's function table: what a client of the C interface (an
// add-in module, the LISP engine) calls, as plain function pointers with
// UTF-16 texts, so that it needs none of the program's classes. Lists and
// strings that the table's functions hand out go back through its own
// free functions.
#include "KrHvtResBuf.h"
#include "KrMouseHookFace.h"
#include "KrUserImage.h"
#include <cstdint>

struct KrAPIFunctionTable
{
    // The size of the table as the program has it: a client built for a
    // shorter table reads only what it knows.
    std::uint32_t size;
    // 1 for this layout; later entries are appended.
    std::uint32_t version;
    // KrAPIGrRead.
    int (*grRead)(int trackFlags, int* type, hvt_resbufW* result, int tracking);
    // KrAPIGetTrackedInput.
    hvt_resbufW* (*getTrackedInput)(const char16_t* prompt, int trackerFlags);
    // KrAPISetUserImage and KrAPIRemoveUserImage (corners: x and y each).
    CKrUserImageTracker* (*setUserImage)(const double* first, const double* second, KrUserImageCallback callback,
                                         void* data);
    bool (*removeUserImage)(CKrUserImageTracker* image);
    // A menu command (null-terminated); a query's answer, when the command
    // gives one, comes back in *result as a new string (free it with
    // freeString; null without an answer). 5100 or -5001 as KrAPIMenuCommand.
    int (*menuCommand)(const char16_t* command, char16_t** result);
    void (*freeList)(hvt_resbufW* list);
    void (*freeString)(char16_t* text);
    // The process-wide mouse hook (CHvtWrapper::SetMouseHook and
    // ClearMouseHook: 5100, or -5001 while the program keeps no hook) and
    // its mode as the active drawing sees it (-5001 without one).
    int (*setMouseHook)(KrMouseHookCallback callback, int mode);
    int (*clearMouseHook)();
    int (*getMouseHookMode)();
};

// The program's table (never null; it lives as long as the program).
const KrAPIFunctionTable* KrAPIGetFunctionTable();
