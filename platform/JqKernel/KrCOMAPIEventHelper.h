#pragma once
// The kernel's per-call scope objects of the automation server. An
// automation method holds a CKrCOMAPIEventHelper for the whole call; while
// one lives, the call counts as coming from an automation client
// (CKrEventHelperInfo::IsInsideCOM: message boxes become command-line
// messages, questions take their defaults). The documents collection holds a
// CKrSynchronousEventHelper around creating or opening a document for a
// client (CKrEventHelperInfo::IsSynchronousEvent). Both nest; GUI thread.
#include "KrEventHelperInfo.h"

class CKrCOMAPIEventHelper
{
public:
    CKrCOMAPIEventHelper() = default;
    CKrCOMAPIEventHelper(const CKrCOMAPIEventHelper&) = delete;
    CKrCOMAPIEventHelper& operator=(const CKrCOMAPIEventHelper&) = delete;

private:
    CKrEventHelperInfo::Scope m_scope;
};

class CKrSynchronousEventHelper
{
public:
    CKrSynchronousEventHelper() = default;
    CKrSynchronousEventHelper(const CKrSynchronousEventHelper&) = delete;
    CKrSynchronousEventHelper& operator=(const CKrSynchronousEventHelper&) = delete;

private:
    CKrEventHelperInfo::SynchronousScope m_scope;
};
