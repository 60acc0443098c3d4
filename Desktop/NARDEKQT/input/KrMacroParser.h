#pragma once
// The menu-macro parser: menu and toolbar macro text as the user would have
// typed it. A blank, a line feed, ";" or "^M" ends a token, "^C" is a
// cancel of its own, "^P" switches the echo of command output off and on,
// and "\" leaves the answer to the user (no result).
#include "KrCommandParser.h"

class CKrMacroParser : public CKrCommandParser
{
public:
    CKrMacroParser(CKrDocument* document, const CKrCommandExpressionPtr& expression);

protected:
    bool NextToken(const QString& text, CKrString& token, int& used) override;
};
