#pragma once
// The command parser of a document: decides what one token of entered text
// does. While a prompt waits, a token answers it (a transparent "'" command
// or a LISP expression runs instead); otherwise "^C" cancels, an empty line
// repeats the last command (or runs "_HELP"), LISP goes to the LISP engine
// and a name runs its command from the kit's command stack.
#include "KrCommandToken.h"
#include "KrExpressionParser.h"

class CKrDocument;

class CKrCommandParser : public CKrExpressionParser
{
public:
    // At most this many tokens may run nested in one document.
    static constexpr int kMaxDepth = 10;
    // Command flags read here.
    static constexpr OdInt32 kInterruptible = 0x00400000;
    static constexpr OdInt32 kSuppressOutput = 0x10000000;

    CKrCommandParser(CKrDocument* document, const CKrCommandExpressionPtr& expression);
    // The token's result: the prompt's answer (the token itself), -5002
    // cancel, -5001 error, 5000 none, 5100 a command ran, or null (a
    // transparent command ran inside a waiting prompt).
    OdResBufPtr ProcessToken(const OdResBufPtr& in) override;

protected:
    CKrDocument* Document() const;

private:
    OdResBufPtr RunCommand(const CKrCommandToken& token);
    OdResBufPtr EvaluateLISP(const CKrCommandToken& token);
    void Echo(const CKrString& text);
};
