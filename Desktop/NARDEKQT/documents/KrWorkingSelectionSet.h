#pragma once
// The working selection set of a document, beside its pickfirst set: made
// for each attached drawing and deleted with its detach. It is the render
// base's selection set; only a single object is appended its own way.
#include "KrViSelectionSet.h"

class CKrWorkingSelectionSet : public CKrSelectionSetImplPrivate
{
public:
    explicit CKrWorkingSelectionSet(CKrDocument* document);
    CKrDocument* GetWorkingDocument() const { return m_document; }
    // Appends one object as a selection of its own: when the set holds no
    // selection record yet, one is started (not interactive) around it and
    // ended. Always true, also for an object already in the set.
    bool Append(const OdDbObjectId& id) override;
    using CKrSelectionSetImplPrivate::Append;

private:
    CKrDocument* m_document;
};
