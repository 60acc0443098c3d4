#pragma once
// Command tokens and the kernel's bases of a document's command context and
// user-input service.
#include "KrString.h"
#include "OdEdCommandStack.h"
#include "OdResBuf.h"

class CKrDocument;
class CKrExpressionParser;

// The kernel's face of a document's user-input service.
class CKrUserIO
{
public:
    virtual ~CKrUserIO() = default;
    // Waits for a text answer: a string (5005), or -5002 cancel, -5001
    // error, 5000 none.
    virtual OdResBufPtr GetString(const CKrString& prompt) = 0;
    // Writes a prompt text to the command line.
    virtual void Write(const CKrString& text) = 0;
};

// What a command of a document runs in.
class CKrCommandContext : public OdEdCommandContext
{
    ODKIT_DECLARE_MEMBERS(CKrCommandContext)

    virtual CKrUserIO* userIO() = 0;
    virtual CKrDocument* GetDocument() = 0;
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
    // The name is a system variable: its command asks for a new value.
    bool IsSetVarCommand() const { return m_setVar; }
    const CKrExpressionParser* GetParser() const { return m_parser; }

private:
    CKrString m_text;
    CKrString m_name;
    OdEdCommandPtr m_command;
    const CKrExpressionParser* m_parser = nullptr;
    bool m_quoted = false;
    bool m_lisp = false;
    bool m_setVar = false;
};
