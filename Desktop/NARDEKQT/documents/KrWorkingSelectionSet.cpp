/*
 * Adds single objects to a document's working selection and lets in-place editing reach that
 * selection and the device background. An added object travels in a temporary set through the
 * base's merge; the view's calls do nothing for a null document.
 */
#include "KrWorkingSelectionSet.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"

CKrWorkingSelectionSet::CKrWorkingSelectionSet(CKrDocument* document)
    : CKrSelectionSetImplPrivate(document, false, true), m_document(document)
{
}

bool CKrWorkingSelectionSet::Append(const OdDbObjectId& id)
{
    // Read before the merge, so that the end below pairs with the start whatever the merge does to
    // the records.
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

void CKrDocumentsInPlaceEditView::SetWorkingSelection(CKrDocument* document, const std::vector<OdDbObjectId>& ids)
{
    if (auto* set = dynamic_cast<CKrSelectionSetImplPrivate*>(document ? document->GetWorkingSelectionSet() : nullptr))
        set->SetIdArray(ids);
}

void CKrDocumentsInPlaceEditView::ClearWorkingSelection(CKrDocument* document)
{
    if (CKrSelectionSet* set = document ? document->GetWorkingSelectionSet() : nullptr)
        set->Clear();
}

void CKrDocumentsInPlaceEditView::SetBackground(CKrDocument* document, OdUInt32 colour)
{
    if (CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr)
        device->SetBackgroundColor(colour);
}

void CKrDocumentsInPlaceEditView::Register(bool on)
{
    static CKrDocumentsInPlaceEditView view;
    static int managers = 0;
    // Two managers count 1, 2; when one leaves, 1 keeps the view, and the next brings 0 and
    // removes it. A view set by other code is neither replaced nor cleared.
    managers += on ? 1 : -1;
    if (on && managers == 1 && !KrGetInPlaceEditView())
        KrSetInPlaceEditView(&view);
    else if (!on && managers == 0 && KrGetInPlaceEditView() == &view)
        KrSetInPlaceEditView(nullptr);
}
