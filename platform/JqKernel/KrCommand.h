#pragma once
// The kernel's base of the program's own commands: a kit command whose body
// answers a result code (5100 normal, -5001 error, -5002 cancel, ...), which
// stays readable after the run.
#include "KrString.h"
#include "OdEdCommandStack.h"

class CKrCommand : public OdEdCommand
{
public:
    // The group of the program's commands unless a command names its own.
    static constexpr const char* kGroupName = "KR_COMMANDS";

    const OdString groupName() const override { return OdString(kGroupName); }
    // Runs the body and keeps its answer.
    void execute(OdEdCommandContext* context) override { m_lastResult = Execute(context); }
    virtual int Execute(OdEdCommandContext* context) = 0;
    // The answer of the last run; 0 before the first.
    int GetLastResult() const { return m_lastResult; }
    // Gives the command a help file (empty: none) and topic; true when the
    // command keeps help of its own (the commands a document's LISP
    // defined), false for every other command, which keeps nothing.
    virtual bool SetHelp(const CKrString& /*file*/, const CKrString& /*topic*/) { return false; }

private:
    int m_lastResult = 0;
};

// A command that a loaded plug-in module registered: its body is the
// module's code. Tokens of such commands are marked (CKrCommandToken::IsKrARX).
class CKrAddinCommand : public CKrCommand
{
};

// A command that a drawing's LISP defined (a "C:" function): its body runs
// LISP code, not a command of the program. Tokens of such commands are
// marked (CKrCommandToken::IsLISPRegisteredCommand).
class CKrLISPRegisteredCommand : public CKrCommand
{
};
