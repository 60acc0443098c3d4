#pragma once
// The program's execution contexts: where command input comes from and in
// which order (CKrExecutionContextImpl), and the outermost context that runs
// the input pump (CKrCommandExecutionContextImpl).
#include "KrCommandExpression.h"
#include <QList>

class CKrSystemServices;

// One step of the pump: takes the entry at the front (takeFront) or the
// back of the list, lets a parser take one token of it and process it. True
// when a token was processed; out then holds the result and the parser's
// data. Entries left empty are removed from that end of the list. Input
// that is not marked as prompt input waits while a prompt of its document
// waits. With script settings the parser reads like the current one and
// the script engine counts as active meanwhile. `paused` (when given) tells
// whether the token was a macro's pause, after which the rest of the entry
// waits for the user's input.
bool GetAndProcess(QList<CKrCommandExpressionPtr>& list, CKrCommandExpression& out, bool takeFront,
                   bool useScriptSettings, CKrSystemServices* services = nullptr, bool* paused = nullptr);

class CKrExecutionContextImpl : public CKrExecutionContext
{
public:
    // The services whose documents and application feed the context (the
    // registered ones when null).
    explicit CKrExecutionContextImpl(CKrSystemServices* services = nullptr) : m_services(services) {}

    CKrExpressionParser* GetExpressionParser() override;
    // Sources in order: the active document's list 1 (the application's
    // list without a document), newest first; the script queue, newest
    // first; the active document's list 2, oldest first.
    void GetNextExpression(CKrCommandExpression& out) override;

protected:
    CKrSystemServices* Services() const;

private:
    CKrSystemServices* m_services;
};

class CKrCommandExecutionContextImpl : public CKrExecutionContextImpl
{
public:
    using CKrExecutionContextImpl::CKrExecutionContextImpl;

    // Runs the pump until no input is left, or until the active document's
    // list 1 is shorter than when it began (what was queued before belongs
    // to an outer command); answers the last result (5000 when nothing ran).
    OdResBufPtr Execute() override;
    int GetKind() const override { return m_kind; }
    void SetKind(int kind) override { m_kind = kind; }

private:
    qint32 m_kind = 0;
};
