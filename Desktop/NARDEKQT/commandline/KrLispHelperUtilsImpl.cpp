#include "KrLispHelperUtilsImpl.h"
#include "KrServices.h"

CKrLispHelperUtilsImpl::CKrLispHelperUtilsImpl()
{
    SetKrLispHelperUtils(this);
}

CKrLispHelperUtilsImpl::~CKrLispHelperUtilsImpl()
{
    if (GetKrLispHelperUtils() == this)
        SetKrLispHelperUtils(nullptr);
}
