#pragma once
// The C interface's function table: what a client of the C interface (an
// add-in module, the LISP engine) calls, as plain function pointers with
// UTF-16 texts, so that it needs none of the program's classes. Lists and
// strings that the table's functions hand out go back through its own
// free functions (the C interface's memory, as its lists are).
#include "KrAPI.h"
#include "KrMouseHookFace.h"
#include "KrSelectionUserIO.h"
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
    // Selection sets and picks of the active drawing (its C interface
    // object, CHvtWrapper; -5001 without an active drawing). Names are two
    // words: a set's name as the program hands it out, an entity's its
    // handle and 0.
    // CHvtWrapper::SSGet, ReleaseSelectionSet, GetSelectionSetLength,
    // GetSelectionSetEntity, AddToSelectionSet (entity and set may be null;
    // currentSpace non-zero takes only entities of the current space),
    // IsSelectionSetMember, RemoveFromSelectionSet, GetPickfirstSet (as
    // lists), PickEntity, PickNestedEntity and DragSelectionSet.
    int (*ssGet)(const char16_t* mode, const void* first, const void* second, const hvt_resbufW* filter,
                 std::int64_t name[2]);
    int (*ssFree)(const std::int64_t name[2]);
    int (*ssLength)(const std::int64_t name[2], std::int32_t* length);
    int (*ssName)(const std::int64_t name[2], std::int32_t index, std::int64_t entity[2]);
    int (*ssAdd)(const std::int64_t* entity, const std::int64_t* set, std::int64_t result[2], int currentSpace);
    int (*ssMember)(const std::int64_t entity[2], const std::int64_t set[2]);
    int (*ssDelete)(const std::int64_t entity[2], const std::int64_t set[2]);
    int (*ssGetFirst)(hvt_resbufW** gripped, hvt_resbufW** pickfirst);
    int (*entSel)(const char16_t* prompt, std::int64_t entity[2], double point[3]);
    int (*nEntSelP)(const char16_t* prompt, std::int64_t entity[2], double point[3], int pickFlag,
                    double matrix[4][4], hvt_resbufW** containers);
    int (*dragGen)(const std::int64_t set[2], const char16_t* prompt, int cursorKind, KrDragGenCallback callback,
                   double point[3]);
};

// The program's table (never null; it lives as long as the program).
const KrAPIFunctionTable* KrAPIGetFunctionTable();
