/*
 * Fills one static table with plain function pointers, so a client calls drawing, selection, hook
 * and menu operations without the program's classes. The selection, pick and drag adapters look up
 * the active drawing's wrapper on every call, turn two-word names into OdAdsName values and back,
 * and report an error code when no drawing is active. Setting or clearing the mouse hook needs no
 * drawing, while reading its mode does. Text handed out is allocated in the interface's memory and
 * must be returned through the table's free functions.
 */
#include "KrAPIFunctionTable.h"
#include "KrAPIRecords.h"
#include "KrAPIMenuCommand.h"
#include "KrAPIUserInput.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "OdError.h"
#include <cstring>

namespace {
// A UTF-16 copy in the interface's memory.
char16_t* krTableCopyText(const QString& text)
{
    // One extra unit is reserved for the terminator, so an empty text still yields a valid
    // one-unit string. A failed allocation gives null.
    auto* copy = static_cast<char16_t*>(KrAPIAlloc((std::size_t(text.size()) + 1) * sizeof(char16_t)));
    if (copy) {
        std::memcpy(copy, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
        copy[text.size()] = u'\0';
    }
    return copy;
}

void krTableFreeList(hvt_resbufW* list)
{
    KrAPIReleaseW(list);
}

void krTableFreeText(char16_t* text)
{
    // Pairs with the KrAPIAlloc in krTableCopyText; lists take the other route, through
    // KrAPIReleaseW.
    KrAPIFree(text);
}

int krTableMenuCommand(const char16_t* command, char16_t** result)
{
    // The output is cleared before any return, so a caller can test it for null whatever code
    // comes back.
    if (result)
        *result = nullptr;
    if (!command)
        return -5001;
    CKrString answer;
    const int code = KrAPIMenuCommand(CKrString(QString::fromUtf16(command)), answer);
    // Only a successful command with a non-empty answer allocates a string. If that allocation
    // fails, the code is still 5100 and *result stays null.
    if (result && code == 5100 && !answer.isEmpty())
        *result = krTableCopyText(answer);
    return code;
}

CKrUserImageTracker* krTableSetUserImage(const double* first, const double* second, KrUserImageCallback callback,
                                         void* data)
{
    return KrAPISetUserImage(first, second, callback, data);
}

int krTableSetMouseHook(KrMouseHookCallback callback, int mode)
{
    // A temporary wrapper is enough, because the hook belongs to the process and not to a drawing.
    return CHvtWrapper().SetMouseHook(callback, mode);
}

int krTableClearMouseHook()
{
    return CHvtWrapper().ClearMouseHook();
}

// The active drawing's C interface object, or null.
CHvtWrapper* krTableApi();

int krTableGetMouseHookMode()
{
    CHvtWrapper* api = krTableApi();
    return api ? api->GetMouseHookMode() : -5001;
}

CHvtWrapper* krTableApi()
{
    // Stays null when ACTIVE_DOCUMENT throws an OdError, so callers see that case just like having
    // no active drawing and must test the returned pointer.
    CKrDocument* document = nullptr;
    try {
        document = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        // Services without a document manager: no active drawing.
    }
    return document ? document->GetHvtWrapper() : nullptr;
}

// Null words give a default-constructed name. Callers for which null has its own meaning must test
// the pointer themselves.
OdAdsName krTableName(const std::int64_t* words)
{
    OdAdsName name;
    if (words) {
        name.id[0] = words[0];
        name.id[1] = words[1];
    }
    return name;
}

void krTableWrite(const OdAdsName& name, std::int64_t* words)
{
    if (words) {
        words[0] = name.id[0];
        words[1] = name.id[1];
    }
}

int krTableSSGet(const char16_t* mode, const void* first, const void* second, const hvt_resbufW* filter,
                 std::int64_t name[2])
{
    CHvtWrapper* api = krTableApi();
    OdAdsName handed;
    const int result = api ? api->SSGet(mode, first, second, filter, handed) : -5001;
    // Written back whatever the result, so after a failure the caller's two words no longer hold
    // their earlier content.
    krTableWrite(handed, name);
    return result;
}

int krTableSSFree(const std::int64_t name[2])
{
    CHvtWrapper* api = krTableApi();
    return api && name ? api->ReleaseSelectionSet(krTableName(name)) : -5001;
}

int krTableSSLength(const std::int64_t name[2], std::int32_t* length)
{
    CHvtWrapper* api = krTableApi();
    // Starting from zero means *length is set to 0 even when there is no drawing or no set name.
    std::int32_t count = 0;
    const int result = api && name ? api->GetSelectionSetLength(krTableName(name), count) : -5001;
    if (length)
        *length = count;
    return result;
}

int krTableSSName(const std::int64_t name[2], std::int32_t index, std::int64_t entity[2])
{
    CHvtWrapper* api = krTableApi();
    OdAdsName member;
    const int result = api && name ? api->GetSelectionSetEntity(krTableName(name), index, member) : -5001;
    krTableWrite(member, entity);
    return result;
}

int krTableSSAdd(const std::int64_t* entity, const std::int64_t* set, std::int64_t result[2], int currentSpace)
{
    CHvtWrapper* api = krTableApi();
    if (!api)
        return -5001;
    const OdAdsName entityName = krTableName(entity), setName = krTableName(set);
    OdAdsName output;
    // A null entity or set is passed on as a null pointer, not as a default name, so the wrapper
    // can tell an omitted argument from a given one.
    const int code =
        api->AddToSelectionSet(entity ? &entityName : nullptr, set ? &setName : nullptr, output, currentSpace != 0);
    krTableWrite(output, result);
    return code;
}

int krTableSSMember(const std::int64_t entity[2], const std::int64_t set[2])
{
    CHvtWrapper* api = krTableApi();
    return api && entity && set ? api->IsSelectionSetMember(krTableName(entity), krTableName(set)) : -5001;
}

int krTableSSDelete(const std::int64_t entity[2], const std::int64_t set[2])
{
    CHvtWrapper* api = krTableApi();
    return api && entity && set ? api->RemoveFromSelectionSet(krTableName(entity), krTableName(set)) : -5001;
}

int krTableSSGetFirst(hvt_resbufW** gripped, hvt_resbufW** pickfirst)
{
    if (gripped)
        *gripped = nullptr;
    if (pickfirst)
        *pickfirst = nullptr;
    // The active drawing's pickfirst set: any C interface object answers it.
    CHvtWrapper* api = krTableApi();
    // Without an active drawing this answers -5003, where the neighbouring selection functions
    // answer -5001.
    return api ? api->GetPickfirstSet(gripped, pickfirst) : -5003;
}

int krTableEntSel(const char16_t* prompt, std::int64_t entity[2], double point[3])
{
    CHvtWrapper* api = krTableApi();
    OdAdsName picked;
    const int result = api ? api->PickEntity(prompt, picked, point) : -5001;
    krTableWrite(picked, entity);
    return result;
}

int krTableNEntSelP(const char16_t* prompt, std::int64_t entity[2], double point[3], int pickFlag,
                    double matrix[4][4], hvt_resbufW** containers)
{
    CHvtWrapper* api = krTableApi();
    OdAdsName picked;
    // Cleared before the pick, so the caller never frees a stale list when no drawing is active.
    if (containers)
        *containers = nullptr;
    const int result = api ? api->PickNestedEntity(prompt, picked, point, pickFlag, matrix, containers) : -5001;
    krTableWrite(picked, entity);
    return result;
}

int krTableDragGen(const std::int64_t set[2], const char16_t* prompt, int cursorKind, KrDragGenCallback callback,
                   double point[3])
{
    CHvtWrapper* api = krTableApi();
    return api && set ? api->DragSelectionSet(krTableName(set), prompt, cursorKind, callback, point) : -5001;
}
} // namespace

const KrAPIFunctionTable* KrAPIGetFunctionTable()
{
    // The initialisers are positional and must follow the member order of KrAPIFunctionTable.
    // Append new entries at the end of both, since an older client finds its functions by their
    // offsets. The static is built once, and every caller gets the same address.
    static const KrAPIFunctionTable table = {
        sizeof(KrAPIFunctionTable), 1, &KrAPIGrRead, &KrAPIGetTrackedInput, &krTableSetUserImage,
        &KrAPIRemoveUserImage,      &krTableMenuCommand, &krTableFreeList, &krTableFreeText,
        &krTableSetMouseHook,       &krTableClearMouseHook, &krTableGetMouseHookMode,
        &krTableSSGet,              &krTableSSFree,         &krTableSSLength,
        &krTableSSName,             &krTableSSAdd,          &krTableSSMember,
        &krTableSSDelete,           &krTableSSGetFirst,     &krTableEntSel,
        &krTableNEntSelP,           &krTableDragGen,
    };
    return &table;
}
