#pragma once
// The plot object of one document (a child of the document object).
// TODO(KrCOM): a skeleton that knows its document; its members come with
// the plot object.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrDocument;

class CKrAcadPlot : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadPlot>
{
public:
    BEGIN_COM_MAP(CKrAcadPlot)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadPlot)
    END_COM_MAP()

    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }

private:
    CKrDocument* m_document = nullptr;
};
