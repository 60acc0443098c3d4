#pragma once
// The custom-block utilities of the kernel, when a module provides them:
// among other things they may veto the change of a system variable while a
// custom block is edited.
#include "OdString.h"

class CKrDocument;

class CKrCustBlockUtils
{
public:
    virtual ~CKrCustBlockUtils() = default;
    // The registered utilities, or null while no module provides them.
    static CKrCustBlockUtils* Get() { return instance(); }
    // Registers (or, with null, removes) the utilities; not owned.
    static void Set(CKrCustBlockUtils* utils) { instance() = utils; }
    // True when the change of the named variable in the document must not
    // happen.
    virtual bool IsVetoChangeVariable(CKrDocument* document, const OdString& name) = 0;

private:
    static CKrCustBlockUtils*& instance()
    {
        static CKrCustBlockUtils* utils = nullptr;
        return utils;
    }
};
