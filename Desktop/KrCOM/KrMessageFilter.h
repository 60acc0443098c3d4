#pragma once
// The process's message filter while it serves as an automation server
// started for embedding (installed by the application object). It asks a
// top-level call into an object of the program's type libraries ("ZOLT_AC_X"
// or the drawing kit's "ZOLT_DB_X", in any letter case) to be retried
// (SERVERCALL_RETRYLATER) while the program starts up, while a modal window
// is open, and while the active document is busy: input waits in the
// active execution context's parser, a command or LISP runs in its command
// context, or a script runs. Every other call goes to the previous filter
// (accepted without one).
#include "KrComAtl.h"
#include "KrComRuntime.h"

class CKrMessageFilter : public CComObjectRootEx<CComMultiThreadModel>, public IMessageFilter
{
public:
    BEGIN_COM_MAP(CKrMessageFilter)
    COM_INTERFACE_ENTRY(IMessageFilter)
    END_COM_MAP()

    // The filter this one replaced (a reference held), may be null.
    void SetPreviousFilter(IMessageFilter* previous) { m_previous = previous; }

    DWORD HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                             LPINTERFACEINFO lpInterfaceInfo) override;
    // The previous filter's answer; without one 99 (retry at once) and
    // PENDINGMSG_WAITNOPROCESS.
    DWORD RetryRejectedCall(HTASK htaskCallee, DWORD dwTickCount, DWORD dwRejectType) override;
    DWORD MessagePending(HTASK htaskCallee, DWORD dwTickCount, DWORD dwPendingType) override;

    // Whether the program would ask a call into its objects to be retried now.
    static bool IsProgramBusy();

private:
    CComPtr<IMessageFilter> m_previous;
};
