#pragma once
// The objects selected in a document, as the menus' state rules ask for
// them: the registered source answers; without one nothing is selected.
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

// TODO(input): the selection sets of the documents register here.
void SetKrSelectionSource(CKrSelectionSource* source);
CKrSelectionSource* GetKrSelectionSource();
// The selection of the document; empty without a source or document.
std::vector<OdDbObjectId> KrSelectedObjects(CKrDocument* document);
