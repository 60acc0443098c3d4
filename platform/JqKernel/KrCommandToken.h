#pragma once
// Command tokens and the kernel's base of a document's command context.
#include "KrString.h"
#include "KrUserIO.h"
#include "OdEdCommandStack.h"
#include "OdResBuf.h"

class CKrDocument;
class CKrCommandToken;
class CKrExpressionParser;

// A value (a variable's, an answer's) as the command line shows it: text as
// it is, a flag as 1 or 0, reals with 12 significant digits, points as
// x,y[,z]; other kinds as nothing.
QString KrShownValueText(const OdResBuf& value);

// A command flag of the program's commands: the command is never kept as
// the last command (an empty entry never repeats it), as an internal
// command that runs only with the arguments of its caller.
constexpr OdInt32 kKrCommandNoRepeat = 0x20000000;
// A command flag: once the command has ended without a cancel, the
// document's start-up applications are loaded (the initialising command
// of a new or opened drawing carries it).
constexpr OdUInt32 kKrCommandLoadsStartupApplications = 0x80000000u;

// What a command of a document runs in.
class CKrCommandContext : public OdEdCommandContext
{
    KR_RX_DECLARE_MEMBERS(CKrCommandContext)

    virtual CKrUserIO* userIO() = 0;
    virtual CKrDocument* GetDocument() = 0;

    // The stack of command tokens running in the context: the outermost
    // first, each transparent command or LISP evaluation on top.
    virtual int GetTokenCount() const = 0;
    // The innermost token, or null.
    virtual const CKrCommandToken* GetTopToken() const = 0;
    // The token at a zero-based index from the outermost, or null.
    virtual const CKrCommandToken* GetTokenAt(int index) const = 0;
    virtual void PushToken(const CKrCommandToken& token) = 0;
    virtual void PopToken() = 0;
    // The command processor hands the innermost token's command to the
    // command stack now: the token is marked as its starter
    // (CKrCommandToken::HasStartedCommand). Nothing without a token.
    virtual void MarkTopTokenStarted() = 0;
    virtual bool IsEmpty() const = 0;
    // No command runs.
    virtual bool IsQuiescent() const = 0;
    virtual bool IsCommandActive() const = 0;
    // A LISP token on the stack, or the LISP-running mark.
    virtual bool IsLISPActive() const = 0;
    virtual void SetLISPActive(bool on) = 0;
    // Two or more tokens, one of them quoted.
    virtual bool IsTransparentCommandActive() const = 0;
    virtual bool HasSetVarCommand() const = 0;
    // The command name of the innermost token; empty without one.
    virtual CKrString GetCommandName() const = 0;
    // The running command names from the outermost ("LINE'ZOOM").
    virtual CKrString GetCommandNames() const = 0;
    virtual int GetStateValue() const = 0;
    virtual void SetStateValue(int state) = 0;

    // Repeat mode: set after the command "_REPEAT" has run; while it holds
    // the parser queues the command again after every command (or a copy
    // of the repeat expression, which a menu macro's "*^C" sets).
    virtual bool IsRepeatActive() const = 0;
    virtual void SetRepeatActive(bool on) = 0;
    virtual OdResBufPtr GetRepeatExpression() const = 0;
    virtual void SetRepeatExpression(const OdResBufPtr& expression) = 0;
    // Ends repeat mode: the flag is cleared and the expression let go.
    void EndRepeatMode()
    {
        SetRepeatActive(false);
        SetRepeatExpression(OdResBufPtr());
    }
    // The second LISP flag (kept for the LISP engine, read through the
    // LISP helper utilities).
    virtual bool GetSecondLISPFlag() const = 0;
    virtual void SetSecondLISPFlag(bool on) = 0;

    // The held object of the context (kept by a dialog command for the one
    // that follows it) and its flag. Clearing the flag lets go of the object.
    void SetHeldObjectFlag(bool held)
    {
        m_heldObjectFlag = held;
        if (!held)
            m_heldObject.release();
    }
    bool GetHeldObjectFlag() const { return m_heldObjectFlag; }
    void SetHeldObject(const OdRxObjectPtr& object)
    {
        m_heldObject = object;
        m_heldObjectFlag = !object.isNull();
    }
    const OdRxObjectPtr& GetHeldObject() const { return m_heldObject; }

    // The value that the C interface's clients store for the command they
    // run (0 until one is stored); the ribbon's contextual tabs read it.
    void SetApiCommandFlag(int value) { m_apiCommandFlag = value; }
    int GetApiCommandFlag() const { return m_apiCommandFlag; }

private:
    OdRxObjectPtr m_heldObject;
    bool m_heldObjectFlag = false;
    int m_apiCommandFlag = 0;
};

// One token of entered text as the command processor sees it: a command
// name (possibly with the prefixes "'" transparent, "_" untranslated and
// "." built-in), a system variable name used as a command, or a LISP
// expression. The command is resolved in the kit's command stack when the
// token is built.
class CKrCommandToken
{
public:
    CKrCommandToken() = default;
    explicit CKrCommandToken(const CKrString& text, const CKrExpressionParser* parser = nullptr);

    // The text as entered, without trailing white space.
    const CKrString& GetToken() const { return m_text; }
    // The name without its prefixes.
    const CKrString& GetCommandName() const { return m_name; }
    // The command the name stands for, or null.
    const OdEdCommandPtr& GetCommand() const { return m_command; }
    bool IsQuoted() const { return m_quoted; }
    bool IsLISP() const { return m_lisp; }
    // The name is a system variable, found as the variable dictionary finds
    // names (OdSysVarDictionary::findInfo), whatever its letter case: its
    // command, named by the variable's key, asks for a new value.
    bool IsSetVarCommand() const { return m_setVar; }
    // The command was registered by LISP (a "C:" function of the LISP
    // engine): its command runs LISP code, not a command of the program.
    bool IsLISPRegisteredCommand() const { return m_lispRegistered; }
    void SetLISPRegisteredCommand(bool registered) { m_lispRegistered = registered; }
    // The command belongs to an add-in (a command that a loaded plug-in
    // module registered, not one of the program): set when the token is
    // built.
    bool IsKrARX() const { return m_krArx; }
    void SetKrARX(bool addIn) { m_krArx = addIn; }
    // The command processor started the token's command: a command that
    // ends while this token is the innermost one is the token's own, not
    // one that another program ran beneath it.
    bool HasStartedCommand() const { return m_commandStarted; }
    void SetCommandStarted(bool started) { m_commandStarted = started; }
    const CKrExpressionParser* GetParser() const { return m_parser; }

private:
    CKrString m_text;
    CKrString m_name;
    OdEdCommandPtr m_command;
    const CKrExpressionParser* m_parser = nullptr;
    bool m_quoted = false;
    bool m_lisp = false;
    bool m_setVar = false;
    bool m_lispRegistered = false;
    bool m_krArx = false;
    bool m_commandStarted = false;
};
