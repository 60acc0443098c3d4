#pragma once
// The application's documents collection (a child of the application object,
// shared by all its instances).
// TODO(KrCOM): a skeleton that answers IDispatch and a Count of 0; its
// members and the open documents come with the documents collection.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrAcadDocuments : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadDocuments>
{
public:
    BEGIN_COM_MAP(CKrAcadDocuments)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadDocuments)
    END_COM_MAP()

    HRESULT get_Count(LONG* count) override;
};
