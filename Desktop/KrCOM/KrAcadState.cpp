/*
 * Answers two automation queries: the shared application object, and whether the active drawing is
 * free of a running command. Nothing is cached here, so each call looks up the current state
 * afresh.
 */
#include "KrAcadState.h"
#include "KrAcadApplication.h"
#include "KrComApiFrame.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"

HRESULT CKrAcadState::get_Application(IDispatch** application)
{
    return KR_COM_API_CALL("get_Application", [&]() -> HRESULT {
        if (!application)
            return E_INVALIDARG;
        *application = nullptr;
        CKrAcadApplication* shared = GetAcadApplicationObject();
        if (!shared)
            return E_FAIL;
        return shared->GetUnknown()->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(application));
    });
}

HRESULT CKrAcadState::get_IsQuiescent(VARIANT_BOOL* quiescent)
{
    return KR_COM_API_CALL("get_IsQuiescent", [&]() -> HRESULT {
        if (!quiescent)
            return E_INVALIDARG;
        CKrSystemServices* services = GetKrSystemServices();
        // Missing services are treated like a missing active document, so the client then reads
        // false with S_OK instead of getting an error.
        const CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
        *quiescent = document && !document->IsCommandActive() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}
