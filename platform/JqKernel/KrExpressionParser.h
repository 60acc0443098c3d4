#pragma once
// The kernel's expression parser: splits a queued input expression into
// tokens and hands each to the program's processing (ProcessToken).
#include "KrCommandExpression.h"
#include "KrString.h"

class CKrExpressionParser
{
public:
    // The parser reads (and shortens) the shared expression.
    CKrExpressionParser(CKrDocument* document, const CKrCommandExpressionPtr& expression);
    virtual ~CKrExpressionParser();
    CKrExpressionParser(const CKrExpressionParser&) = delete;
    CKrExpressionParser& operator=(const CKrExpressionParser&) = delete;

    // Takes the next token off the expression: typed text (1000) gives its
    // next token as a string buffer (5005) (the whole text when the
    // expression is marked literal), any other buffer comes whole;
    // end marks (5000) are skipped. Null when nothing is left. The
    // expression's chain is replaced, never changed in place.
    OdResBufPtr GetToken();
    // Processes one token into a result (null: no result).
    virtual OdResBufPtr ProcessToken(const OdResBufPtr& token) = 0;

    struct Token
    {
        CKrString text;
        int used = 0;          // characters taken, with the terminator
        // Ended by a terminator, or a closed expression or quoted text
        // followed by more text; not one closed at the end of the text
        // (typed input waits for the Enter that is its own).
        bool complete = false;
    };
    // The next token of a text: a word ended by a blank (unless blanks are
    // ignored) or a line feed, a double-quoted text (unless quotes are
    // ignored; the quotes are dropped), or a LISP expression from "(" to its
    // matching ")" (unless LISP is ignored: then "(" is a character like any
    // other). Without a terminator the rest of the text is the token.
    static Token ExtractToken(const QString& text, bool ignoreWhiteSpace, bool ignoreDoubleQuotes,
                              bool ignoreLISP = false);
    // Whether the text holds a complete first token.
    static bool HasCompleteToken(const QString& text);

    bool GetIgnoreDoubleQuotes() const { return m_ignoreDoubleQuotes; }
    void SetIgnoreDoubleQuotes(bool on) { m_ignoreDoubleQuotes = on; }
    bool GetIgnoreWhiteSpace() const { return m_ignoreWhiteSpace; }
    void SetIgnoreWhiteSpace(bool on) { m_ignoreWhiteSpace = on; }
    // Set while a text request reads: LISP expressions are text.
    bool GetIgnoreLISP() const { return m_ignoreLISP; }
    void SetIgnoreLISP(bool on) { m_ignoreLISP = on; }
    // While set, the services write nothing to the command line for the
    // parser's document.
    bool IsCommandOutputSuppressed() const { return m_outputSuppressed; }
    void SetCommandOutputSuppressed(bool on) { m_outputSuppressed = on; }
    // Set for the rest of the expression by the commands that ask for it:
    // the names of the commands run are not echoed, and (system output) the
    // answers of their prompts are not echoed either.
    bool IsCommandNamesSuppressed() const { return m_namesSuppressed; }
    void SuppressCommandNames() { m_namesSuppressed = true; }
    void SetCommandNamesSuppressed(bool on) { m_namesSuppressed = on; }
    bool IsSystemOutputSuppressed() const { return m_systemOutputSuppressed; }
    void SuppressSystemOutput() { m_systemOutputSuppressed = true; }
    // While set, nothing read through this parser is remembered: no
    // command name or answer reaches the document's value lists, command
    // records or session history.
    bool IsHistoryDisabled() const { return m_historyDisabled; }
    void SetHistoryDisabled(bool on) { m_historyDisabled = on; }

    const CKrExpressionParserData& GetParserData() const { return m_data; }
    void SetParserData(const CKrExpressionParserData& data) { m_data = data; }
    CKrDocument* GetDocument() const { return m_document; }
    const CKrCommandExpressionPtr& GetExpression() const { return m_expression; }

    // The parser whose token is being processed (process-wide, GUI thread).
    static CKrExpressionParser* GetStaticExpressionParser();
    static void SetStaticExpressionParser(CKrExpressionParser* parser);

protected:
    // Splits the next token off a text buffer: true with the token, or
    // false when the text holds none; used counts the characters taken.
    virtual bool NextToken(const QString& text, CKrString& token, int& used);
    // Once per expression, before its first text is split: a parser may
    // rewrite that text (true when it did).
    virtual bool PrepareText(QString& /*text*/) { return false; }

private:
    CKrDocument* m_document;
    CKrCommandExpressionPtr m_expression;
    CKrExpressionParserData m_data;
    bool m_ignoreDoubleQuotes = false;
    bool m_ignoreWhiteSpace = false;
    bool m_ignoreLISP = false;
    bool m_outputSuppressed = false;
    bool m_namesSuppressed = false;
    bool m_systemOutputSuppressed = false;
    bool m_historyDisabled = false;
};
