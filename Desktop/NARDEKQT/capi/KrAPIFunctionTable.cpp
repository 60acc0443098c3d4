#include "KrAPIFunctionTable.h"
#include "KrAPIMenuCommand.h"
#include "KrAPIUserInput.h"
#include "KrActiveDocument.h"
#include "KrHvtWrapper.h"
#include "OdError.h"

namespace {
int krTableMenuCommand(const char16_t* command, char16_t** result)
{
    if (result)
        *result = nullptr;
    if (!command)
        return -5001;
    CKrString answer;
    const int code = KrAPIMenuCommand(CKrString(QString::fromUtf16(command)), answer);
    if (result && code == 5100 && !answer.isEmpty())
        *result = KrHvtCopyString(answer);
    return code;
}

CKrUserImageTracker* krTableSetUserImage(const double* first, const double* second, KrUserImageCallback callback,
                                         void* data)
{
    return KrAPISetUserImage(first, second, callback, data);
}

int krTableSetMouseHook(KrMouseHookCallback callback, int mode)
{
    return CHvtWrapper().SetMouseHook(callback, mode);
}

int krTableClearMouseHook()
{
    return CHvtWrapper().ClearMouseHook();
}

int krTableGetMouseHookMode()
{
    CKrDocument* document = nullptr;
    try {
        document = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        // Services without a document manager: no active drawing.
    }
    return CHvtWrapper(document).GetMouseHookMode();
}
} // namespace

const KrAPIFunctionTable* KrAPIGetFunctionTable()
{
    static const KrAPIFunctionTable table = {
        sizeof(KrAPIFunctionTable), 1, &KrAPIGrRead, &KrAPIGetTrackedInput, &krTableSetUserImage,
        &KrAPIRemoveUserImage,      &krTableMenuCommand, &KrHvtFreeList, &KrHvtFreeString,
        &krTableSetMouseHook,       &krTableClearMouseHook, &krTableGetMouseHookMode,
    };
    return &table;
}
