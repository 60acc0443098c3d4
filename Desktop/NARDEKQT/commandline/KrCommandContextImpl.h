/*
 * Declares the command context that holds one document's token stack next to a few flags for LISP,
 * repetition and state. Emptiness of the stack decides both whether the context is quiescent and
 * whether a command is active, so the two answers are always opposite. The flags are plain
 * storage: pushing or popping a token does not reset them, and whoever sets one must clear it.
 */
#pragma once
// The command context of a document: its face towards the kit's command
// stack, with the stack of command tokens running in it.
#include "KrCommandToken.h"
#include <QVector>

class CKrCommandContextImpl : public CKrCommandContext
{
public:
    explicit CKrCommandContextImpl(CKrDocument* document);

    OdRxObject* baseDatabase() override;
    CKrUserIO* userIO() override;
    CKrDocument* GetDocument() override;

    int GetTokenCount() const override { return m_tokens.size(); }
    // Points into the vector, so the pointer is good only until the stack next changes.
    const CKrCommandToken* GetTopToken() const override { return m_tokens.isEmpty() ? nullptr : &m_tokens.back(); }
    const CKrCommandToken* GetTokenAt(int index) const override;
    void PushToken(const CKrCommandToken& token) override { m_tokens.push_back(token); }
    void PopToken() override;
    // Does nothing on an empty stack. The token was copied in by PushToken, so the mark must be
    // set here and not on the caller's own token.
    void MarkTopTokenStarted() override
    {
        if (!m_tokens.isEmpty())
            m_tokens.back().SetCommandStarted(true);
    }

    bool IsEmpty() const override { return m_tokens.isEmpty(); }
    bool IsQuiescent() const override { return m_tokens.isEmpty(); }
    bool IsCommandActive() const override { return !m_tokens.isEmpty(); }
    bool IsLISPActive() const override;
    void SetLISPActive(bool on) override { m_lispActive = on; }
    bool IsTransparentCommandActive() const override;
    bool HasSetVarCommand() const override;
    CKrString GetCommandName() const override;
    CKrString GetCommandNames() const override;

    int GetStateValue() const override { return m_state; }
    void SetStateValue(int state) override { m_state = state; }

    bool IsRepeatActive() const override { return m_repeat; }
    void SetRepeatActive(bool on) override { m_repeat = on; }
    OdResBufPtr GetRepeatExpression() const override { return m_repeatExpression; }
    void SetRepeatExpression(const OdResBufPtr& expression) override { m_repeatExpression = expression; }
    bool GetSecondLISPFlag() const override { return m_secondLispFlag; }
    void SetSecondLISPFlag(bool on) override { m_secondLispFlag = on; }

private:
    // Not owned, and may be null; the database and user input getters then give null as well.
    CKrDocument* m_document;
    QVector<CKrCommandToken> m_tokens;
    OdResBufPtr m_repeatExpression;
    int m_state = 0;
    bool m_repeat = false;
    bool m_lispActive = false;
    bool m_secondLispFlag = false;
};
