#include "KrWorkingSelectionSet.h"

CKrWorkingSelectionSet::CKrWorkingSelectionSet(CKrDocument* document)
    : CKrSelectionSetImplPrivate(document, false, true), m_document(document)
{
}

bool CKrWorkingSelectionSet::Append(const OdDbObjectId& id)
{
    const bool started = GetSelectionRecords().empty();
    if (started)
        OnSelectionStarted(false, 0, {}, nullptr, 0);
    CKrTemporarySet found(*this);
    found.AddEntity(id, {}, 1);
    MergeImpl(found, true);
    if (started)
        OnSelectionEnded(false, true);
    return true;
}
