#pragma once
// The document-manager reactor that the system services hold for the whole
// run: when a drawing has been attached to a document it detaches the
// external references that lie on a reference cycle, and tells the user
// which it detached.
#include "KrDocumentManager.h"

class CKrXrefSymbolsReactor : public CKrDocumentManagerReactor
{
public:
    // Walks the drawing's reference graph: from each node towards the host,
    // stopping at a node on a cycle or at one that nothing references; a
    // walk that stops anywhere but at the host detaches the reference of
    // that node. Undo recording is off while references are detached and
    // back as it was afterwards, also when a detachment throws (a node or
    // object of the wrong class: OdError_NotThatKindOfClass, detachments
    // already done stay done).
    void DatabaseAttached(CKrDocument* document) override;
};
