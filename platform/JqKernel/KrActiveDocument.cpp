#include "KrActiveDocument.h"
#include "KrDocumentSelection.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"

CKrDocument* ACTIVE_DOCUMENT()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

namespace {
CKrSelectionSource* g_selectionSource = nullptr;
} // namespace

void SetKrSelectionSource(CKrSelectionSource* source)
{
    g_selectionSource = source;
}

CKrSelectionSource* GetKrSelectionSource()
{
    return g_selectionSource;
}

std::vector<OdDbObjectId> KrSelectedObjects(CKrDocument* document)
{
    return g_selectionSource && document ? g_selectionSource->GetSelectedObjects(document)
                                         : std::vector<OdDbObjectId>();
}
