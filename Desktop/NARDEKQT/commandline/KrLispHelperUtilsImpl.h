#pragma once
// LISP helper utilities: the kernel reads and sets the two LISP flags of a
// document's command context through them. Registered with the kernel for
// the whole run.
#include "KrInterfaces.h"

class CKrLispHelperUtilsImpl : public CKrLispHelperUtils
{
public:
    CKrLispHelperUtilsImpl();
    ~CKrLispHelperUtilsImpl() override;

    bool IsLISPActive(CKrDocument* document) const override;
    bool GetSecondLISPFlag(CKrDocument* document) const override;
    // Only a change is written: while a LISP token runs the context counts
    // as LISP-active whatever its flag says, and setting true leaves the
    // flag as it is.
    void SetLISPActive(CKrDocument* document, bool active) override;
    void SetSecondLISPFlag(CKrDocument* document, bool on) override;
};
