#pragma once
// The selection sets of one document (a child of the document object).
// TODO(KrCOM): a skeleton that knows its document; its members and sets
// come with the selection sets.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrDocument;

class CKrAcadSelectionSets : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadSelectionSets>
{
public:
    BEGIN_COM_MAP(CKrAcadSelectionSets)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadSelectionSets)
    END_COM_MAP()

    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }

private:
    CKrDocument* m_document = nullptr;
};
