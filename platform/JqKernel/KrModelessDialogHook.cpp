/*
 * Holds the process-wide hook pointer in an atomic; registering replaces it and never deletes the
 * previous hook.
 */
#include "KrModelessDialogHook.h"
#include <atomic>

namespace {
std::atomic<CKrModelessDialogHook*> g_krModelessDialogHook{nullptr};
} // namespace

CKrModelessDialogHook* GetKrModelessDialogHook()
{
    return g_krModelessDialogHook.load();
}

void SetKrModelessDialogHook(CKrModelessDialogHook* hook)
{
    g_krModelessDialogHook = hook;
}
