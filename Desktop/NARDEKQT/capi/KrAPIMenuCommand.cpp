/*
 * Runs a menu command through the UI manager and folds each answer other than 5100 into -5001, so
 * the manager's own codes don't reach callers.
 */
#include "KrAPIMenuCommand.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"

int KrAPIMenuCommand(const CKrString& command, CKrString& result)
{
    constexpr int done = 5100;
    constexpr int error = -5001;
    if (command.isEmpty())
        return error;
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!ui)
        return error;
    return ui->MenuCommand(command, result) == done ? done : error;
}
