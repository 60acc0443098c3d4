#pragma once
// The command parser of a document: decides what one token of entered text
// does. While a prompt waits, a token answers it (a transparent "'" command
// or a LISP expression runs instead); otherwise "^C" cancels, an empty line
// repeats the last command (or runs "_HELP"), LISP goes to the LISP engine
// and a name runs its command from the kit's command stack, with the C
// interface told when it starts (10, its global name) and ends (11, 5000,
// -5002 or -5001). Entries marked literal answer prompts as typed; nothing
// of an entry marked secret is echoed, kept as the last command or recorded.
#include "KrCommandToken.h"
#include "KrExpressionParser.h"

class CKrCommandWindow;
class CKrDocument;
struct ParserTokenScope;

class CKrCommandParser : public CKrExpressionParser
{
public:
    // At most this many tokens may run nested in one document before a new
    // one is refused (so at most one more is ever on the stack).
    static constexpr int kMaxDepth = 10;
    // Command flags read here.
    static constexpr OdInt32 kNoRepeat = 0x00000010;
    static constexpr OdInt32 kInterruptible = 0x00400000;
    static constexpr OdInt32 kNameNotEchoed = 0x00800000;
    static constexpr OdInt32 kRefusedInBlockEditor = 0x02000000;
    static constexpr OdInt32 kNoSelfRestart = 0x08000000;
    static constexpr OdInt32 kSuppressOutput = 0x10000000;
    static constexpr OdInt32 kRefusedInRefEdit = 0x20000000;
    static constexpr OdInt32 kRunsWithoutDocument = 0x40000000;
    // Event codes of the C interface's notices.
    static constexpr int kApiCommandStarts = 10;
    static constexpr int kApiCommandEnded = 11;

    CKrCommandParser(CKrDocument* document, const CKrCommandExpressionPtr& expression);
    // The token's result: the prompt's answer (the token itself), -5002
    // cancel, -5001 error, 5000 none, 5100 a command ran (also an
    // unrecognized one), or null (a transparent command ran inside a
    // waiting prompt, or a command was refused).
    OdResBufPtr ProcessToken(const OdResBufPtr& in) override;

    // The main window's command window, or null.
    static CKrCommandWindow* CommandWindow();

protected:
    CKrDocument* Document() const;

private:
    OdResBufPtr RunCommand(const CKrCommandToken& token, const QString& text);
    OdResBufPtr ExecuteCommandToken(const CKrCommandToken& token, ParserTokenScope& scope);
    OdResBufPtr EvaluateLISP(const CKrCommandToken& token);
    // A command that the document's editing state forbids: the refusal is
    // written and the rest of the expression dropped.
    bool IsRefused(const OdEdCommand& command, CKrDocument* document, CKrCommandContext* context);
    // Repeat mode: the command (or the held repeat expression) follows the
    // first element of the expression.
    void QueueRepeat(CKrCommandContext& context, const OdEdCommandPtr& command);
    // Writes the token to the command window (only its line end when the
    // command window shows it already); nothing for a secret entry.
    void EchoText(const CKrString& text);
    // Hands the input to the document's action recorder while it records;
    // nothing for a secret entry.
    void Record(const CKrString& text);
    // Drops what is left of the expression.
    void DropRest();
};
