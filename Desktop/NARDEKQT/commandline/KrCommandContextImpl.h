#pragma once
// The command context of a document: its face towards the kit's command
// stack, with the stack of command tokens running in it (the outermost
// first, each transparent command or LISP evaluation on top).
#include "KrCommandToken.h"
#include <QVector>

class CKrDocumentImpl;

class CKrCommandContextImpl : public CKrCommandContext
{
public:
    explicit CKrCommandContextImpl(CKrDocumentImpl* document);

    OdRxObject* baseDatabase() override;
    CKrUserIO* userIO() override;
    CKrDocument* GetDocument() override;
    CKrDocumentImpl* GetDocumentImpl() const { return m_document; }

    int GetTokenCount() const { return m_tokens.size(); }
    // The innermost token, or null.
    const CKrCommandToken* GetTopToken() const { return m_tokens.isEmpty() ? nullptr : &m_tokens.back(); }
    // The token at a zero-based index from the outermost, or null.
    const CKrCommandToken* GetTokenAt(int index) const;
    void PushToken(const CKrCommandToken& token) { m_tokens.push_back(token); }
    void PopToken();

    bool IsEmpty() const { return m_tokens.isEmpty(); }
    // No command runs.
    bool IsQuiescent() const { return m_tokens.isEmpty(); }
    bool IsCommandActive() const { return !m_tokens.isEmpty(); }
    // A LISP token on the stack, or the LISP-running mark.
    bool IsLISPActive() const;
    void SetLISPActive(bool on) { m_lispActive = on; }
    // Two or more tokens, one of them quoted.
    bool IsTransparentCommandActive() const;
    bool HasSetVarCommand() const;
    // The command name of the innermost token; empty without one.
    CKrString GetCommandName() const;
    // The running command names from the outermost ("LINE'ZOOM").
    CKrString GetCommandNames() const;

    // The last command run, repeated by an empty input line.
    const CKrString& GetLastCommand() const { return m_lastCommand; }
    void SetLastCommand(const CKrString& text) { m_lastCommand = text; }
    int GetStateValue() const { return m_state; }
    void SetStateValue(int state) { m_state = state; }

private:
    CKrDocumentImpl* m_document;
    QVector<CKrCommandToken> m_tokens;
    CKrString m_lastCommand;
    int m_state = 0;
    bool m_lispActive = false;
};
