/*
 * Registers the helper with the kernel, and withdraws it only if no other has replaced it.
 */
#include "KrAPIHelperImpl.h"
#include "KrServices.h"

CKrAPIHelperImpl::CKrAPIHelperImpl()
{
    SetKrAPIHelper(this);
}

CKrAPIHelperImpl::~CKrAPIHelperImpl()
{
    if (GetKrAPIHelper() == this)
        SetKrAPIHelper(nullptr);
}

void CKrAPIHelperImpl::PopInputCall()
{
    if (!m_inputCalls.empty())
        m_inputCalls.pop_back();
}
