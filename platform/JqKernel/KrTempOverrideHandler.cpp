/*
 * Keeps the process's one pointer to the installed handler, null at start; Set returns the old
 * one, so a caller can put it back afterwards.
 */
#include "KrTempOverrideHandler.h"

namespace {
CKrTempOverrideHandler*& installedTempOverrideHandler()
{
    static CKrTempOverrideHandler* handler = nullptr;
    return handler;
}
} // namespace

CKrTempOverrideHandler* CKrTempOverrideHandler::Get()
{
    return installedTempOverrideHandler();
}

CKrTempOverrideHandler* CKrTempOverrideHandler::Set(CKrTempOverrideHandler* handler)
{
    CKrTempOverrideHandler* previous = installedTempOverrideHandler();
    installedTempOverrideHandler() = handler;
    return previous;
}
