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
    // Runs the token's command from the kit's command stack; inOwnContext:
    // an add-in's command in an execution context of its own (it does not
    // join the document's interruptible commands).
    OdResBufPtr ExecuteCommandToken(const CKrCommandToken& token, ParserTokenScope& scope, bool inOwnContext);
    OdResBufPtr EvaluateLISP(const CKrCommandToken& token);
    // The evaluation proper, in its own execution context: the document's
    // LISP kernel evaluates the text; a cancelled or nil value is none; the
    // token is popped.
    OdResBufPtr EvaluateLISPToken(const CKrCommandToken& token, const CKrExpressionParserData& data,
                                  ParserTokenScope& scope);
    // A command that the document's editing state forbids: the refusal is
    // written and the rest of the expression dropped.
    bool IsRefused(const OdEdCommand& command, CKrDocument* document, CKrCommandContext* context);
    // Repeat mode: the command (or the held repeat expression) follows the
    // first element of the expression.
    void QueueRepeat(CKrCommandContext& context, const OdEdCommandPtr& command);
    // Writes the token to the command window (only its line end when the
    // command window shows it already); nothing for a secret entry.
    void EchoText(const CKrString& text);
    // Drops what is left of the expression.
    void DropRest();
    // The document's history is told of the token before it is pushed.
    void RememberToken(const CKrCommandToken& token);
    // After a LISP or command token: when no command runs any more in the
    // document, the first of the application's deferred expressions is
    // posted to it.
    void PostDeferredExpression();
    // With no command left in the document, the command window shows the
    // idle prompt (a line the user is typing on stays).
    void ShowIdlePrompt(CKrDocument* document);
};
