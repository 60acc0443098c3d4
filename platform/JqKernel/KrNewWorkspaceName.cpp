/*
 * Stores one replaceable callback and forwards the workspace name question to it.
 */
#include "KrNewWorkspaceName.h"

namespace {
KrNewWorkspaceNameAsker& newWorkspaceNameAsker()
{
    // A function-local static is built on first use, so registration works even during static
    // initialisation.
    static KrNewWorkspaceNameAsker asker;
    return asker;
}
} // namespace

void KrSetNewWorkspaceNameAsker(KrNewWorkspaceNameAsker asker)
{
    newWorkspaceNameAsker() = std::move(asker);
}

bool KrAskNewWorkspaceName(QWidget* parent, CKrString& name)
{
    // A copy, so the running asker survives being replaced during its own call.
    const KrNewWorkspaceNameAsker asker = newWorkspaceNameAsker();
    if (!asker)
        return false;
    // The answer goes to a local first, so `name` stays untouched when the user cancels.
    CKrString answer;
    if (!asker(parent, answer))
        return false;
    name = answer;
    return true;
}
