#pragma once
// The objects selected in a document, as the menus' state rules ask for
// them: a registered source answers; without one the document's pickfirst
// set does.
#include "OdDbObject.h"
#include <vector>

class CKrDocument;

class CKrSelectionSource
{
public:
    virtual ~CKrSelectionSource() = default;
    // The ids of the document's selection set, in selection order.
    virtual std::vector<OdDbObjectId> GetSelectedObjects(CKrDocument* document) const = 0;
};

// A source in place of the documents' pickfirst sets (null: none).
void SetKrSelectionSource(CKrSelectionSource* source);
CKrSelectionSource* GetKrSelectionSource();
// The selection of the document, in selection order; empty without a
// document.
std::vector<OdDbObjectId> KrSelectedObjects(CKrDocument* document);
