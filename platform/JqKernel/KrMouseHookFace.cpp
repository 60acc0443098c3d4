/*
 * Keeps one plain, unowned pointer to the registered mouse hook, null at start.
 */
#include "KrMouseHookFace.h"

namespace {
CKrMouseHookFace* g_mouseHook = nullptr;
}

CKrMouseHookFace* GetKrMouseHookFace()
{
    return g_mouseHook;
}

void SetKrMouseHookFace(CKrMouseHookFace* face)
{
    g_mouseHook = face;
}
