#include "KrLispHelperUtilsImpl.h"
#include "KrCommandLineModule.h"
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

std::unique_ptr<CKrLispHelperUtils> CreateKrLispHelperUtils()
{
    return std::make_unique<CKrLispHelperUtilsImpl>();
}
