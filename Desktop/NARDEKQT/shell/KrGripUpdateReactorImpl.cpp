/*
 * As a command ends, uses the document's top token and the command's flags to decide whether its
 * selection set is cleared, then turns remove mode off.
 */
#include "KrGripUpdateReactorImpl.h"

namespace {
constexpr OdInt32 kUsesPickset = 0x2;
constexpr OdInt32 kKeepsPickset = 0x4000000;
} // namespace

void CKrGripUpdateReactorImpl::commandEnded(OdEdCommand* cmd, OdEdCommandContext* ctx)
{
    CKrReactorDocumentPtr document = Documents().Resolve(ctx);
    if (!document)
        return;
    const CKrReactorDocument::TopToken top = document->GetTopToken();
    const int tokens = document->GetTokenCount();
    const OdInt32 flags = cmd ? cmd->flags() : 0;
    // With two or more tokens, only active LISP still counts as top level. A null command has
    // flags 0, so it clears nothing.
    const bool topLevel = tokens == 1 || (tokens > 1 && document->IsLISPActive());
    if (document->HasSelectionSet()) {
        if (top.present && top.startedCommand && (flags & kUsesPickset) && !(flags & kKeepsPickset) && topLevel &&
            !top.lispRegistered)
            document->ClearSelectionSet();
        document->SetSelectionSetRemoveMode(false);
    }
}
