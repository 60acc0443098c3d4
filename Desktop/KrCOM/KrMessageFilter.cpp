/*
 * Decides whether an incoming COM call must be retried later, and passes every other decision to
 * the filter installed before it. An incoming call is judged by its kind, then by the type library
 * of its target, then by the state of the program, and is held back only when all three say so.
 * The two methods for outgoing calls only forward, or answer with a fixed value.
 */
#include "KrMessageFilter.h"
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrCommandExpression.h"
#include "KrCommandToken.h"
#include "KrComTypeInfo.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrExpressionParser.h"
#include <QApplication>

namespace {
// The name of the type library that describes the object's IDispatch;
// empty when it has none.
QString typeLibraryName(IUnknown* object)
{
    // A failure at any step gives an empty name, which matches neither program library, so such a
    // call is not held back.
    CComQIPtr<IDispatch> dispatch(object);
    if (!dispatch)
        return QString();
    CComPtr<ITypeInfo> typeInfo;
    if (FAILED(dispatch->GetTypeInfo(0, 0, &typeInfo)) || !typeInfo)
        return QString();
    CComPtr<ITypeLib> library;
    UINT index = 0;
    if (FAILED(typeInfo->GetContainingTypeLib(&library, &index)) || !library)
        return QString();
    CComBSTR name;
    // Index -1 asks for the name of the library itself, not of one of its types.
    if (FAILED(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr)))
        return QString();
    return name.toQString();
}

bool isProgramLibrary(const QString& name)
{
    return name.compare(QLatin1String("ZOLT_AC_X"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("ZOLT_DB_X"), Qt::CaseInsensitive) == 0;
}

bool isDocumentBusy(const CKrDocument& document)
{
    // This context is the active one and is not looked up from the document passed in; an
    // expression waiting there makes the document count as busy.
    if (CKrExecutionContext* context = CKrExecutionContext::GetActiveKrExecutionContext())
        if (CKrExpressionParser* parser = context->GetExpressionParser())
            if (parser->GetExpression() && !parser->GetExpression()->IsEmpty())
                return true;
    if (const CKrCommandContext* commands = document.GetCommandContext())
        if (!commands->IsEmpty() || commands->IsLISPActive())
            return true;
    return document.IsScriptRunning();
}
} // namespace

bool CKrMessageFilter::IsProgramBusy()
{
    const CKrApplication* application = GetKrApplication();
    if (QApplication::activeModalWidget() || !application || !application->IsStartupComplete())
        return true;
    // With start-up complete, no modal window and no active document, the program is not busy.
    const CKrDocument* document = ACTIVE_DOCUMENT();
    return document && isDocumentBusy(*document);
}

DWORD CKrMessageFilter::HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                                           LPINTERFACEINFO lpInterfaceInfo)
{
    // The order matters: pUnk is checked before it is queried, and the busy state is worked out
    // only for calls into the program's own libraries.
    if (dwCallType == CALLTYPE_TOPLEVEL && lpInterfaceInfo && lpInterfaceInfo->pUnk &&
        isProgramLibrary(typeLibraryName(lpInterfaceInfo->pUnk)) && IsProgramBusy())
        return SERVERCALL_RETRYLATER;
    if (m_previous)
        return m_previous->HandleInComingCall(dwCallType, htaskCaller, dwTickCount, lpInterfaceInfo);
    return SERVERCALL_ISHANDLED;
}

DWORD CKrMessageFilter::RetryRejectedCall(HTASK htaskCallee, DWORD dwTickCount, DWORD dwRejectType)
{
    if (m_previous)
        return m_previous->RetryRejectedCall(htaskCallee, dwTickCount, dwRejectType);
    // COM takes 0 to 99 as an immediate retry and 100 or more as milliseconds to wait, so 99 is
    // the last value without a delay.
    return 99;
}

DWORD CKrMessageFilter::MessagePending(HTASK htaskCallee, DWORD dwTickCount, DWORD dwPendingType)
{
    if (m_previous)
        return m_previous->MessagePending(htaskCallee, dwTickCount, dwPendingType);
    return PENDINGMSG_WAITNOPROCESS;
}
