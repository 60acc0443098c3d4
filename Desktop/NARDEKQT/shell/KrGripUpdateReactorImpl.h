#pragma once
// Clears a document's pick-first selection (and the grips on it) when a
// command that used it ends at the top level, and takes the selection set
// out of its remove mode after every command.
#include "KrEditor.h"
#include "KrReactorDocuments.h"
#include "OdEdCommandStack.h"

class CKrGripUpdateReactorImpl : public CKrEditorReactor, public OdEdCommandStackReactor
{
public:
    using OdEditorReactor::commandEnded;
    void commandEnded(OdEdCommand* cmd, OdEdCommandContext* ctx) override;

protected:
    virtual CKrReactorDocuments& Documents() { return GetKrReactorDocuments(); }
};
