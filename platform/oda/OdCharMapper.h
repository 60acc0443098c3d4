#pragma once
// The kit's code-page descriptions: the text a code page is offered and
// chosen by (its header name, "ANSI_1252"), over the one code-page table.
#include "OdCodePage.h"
#include "OdError.h"

class OdCharMapper
{
public:
    // The description of a code page; eInvalidInput (desc untouched) for a
    // number that names none.
    static OdResult codepageIdToDesc(OdCodePageId id, OdString& desc);
    // The code page of a description, letter case and surrounding blanks
    // ignored; eInvalidInput (id untouched) for a text that is none.
    static OdResult codepageDescToId(const OdString& desc, OdCodePageId& id);
};
