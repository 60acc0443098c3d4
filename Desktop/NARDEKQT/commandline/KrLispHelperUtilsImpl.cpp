/*
 * Forwards reads and writes of the two LISP flags to the command context of the document passed
 * in; the object holds no flag state itself. Constructing it registers it as the global helper,
 * and destroying it withdraws that registration. A null document, or one without a context, reads
 * as false and ignores writes.
 */
#include "KrLispHelperUtilsImpl.h"
#include "KrCommandLineModule.h"
#include "KrCommandToken.h"
#include "KrDocumentManager.h"
#include "KrServices.h"

namespace {
CKrCommandContext* lispContextOf(CKrDocument* document)
{
    return document ? document->GetCommandContext() : nullptr;
}
} // namespace

CKrLispHelperUtilsImpl::CKrLispHelperUtilsImpl()
{
    SetKrLispHelperUtils(this);
}

CKrLispHelperUtilsImpl::~CKrLispHelperUtilsImpl()
{
    // Another instance may have registered since, so the slot is cleared only while it still
    // points here.
    if (GetKrLispHelperUtils() == this)
        SetKrLispHelperUtils(nullptr);
}

bool CKrLispHelperUtilsImpl::IsLISPActive(CKrDocument* document) const
{
    const CKrCommandContext* context = lispContextOf(document);
    return context && context->IsLISPActive();
}

bool CKrLispHelperUtilsImpl::GetSecondLISPFlag(CKrDocument* document) const
{
    const CKrCommandContext* context = lispContextOf(document);
    return context && context->GetSecondLISPFlag();
}

void CKrLispHelperUtilsImpl::SetLISPActive(CKrDocument* document, bool active)
{
    CKrCommandContext* context = lispContextOf(document);
    if (context && context->IsLISPActive() != active)
        context->SetLISPActive(active);
}

void CKrLispHelperUtilsImpl::SetSecondLISPFlag(CKrDocument* document, bool on)
{
    if (CKrCommandContext* context = lispContextOf(document))
        context->SetSecondLISPFlag(on);
}

std::unique_ptr<CKrLispHelperUtils> CreateKrLispHelperUtils()
{
    return std::make_unique<CKrLispHelperUtilsImpl>();
}
