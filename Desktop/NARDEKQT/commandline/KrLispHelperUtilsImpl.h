#pragma once
// LISP helper utilities: registered with the kernel for the whole run.
#include "KrInterfaces.h"

class CKrLispHelperUtilsImpl : public CKrLispHelperUtils
{
public:
    CKrLispHelperUtilsImpl();
    ~CKrLispHelperUtilsImpl() override;
};
