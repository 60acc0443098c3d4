#pragma once
// The application's menu groups collection (a child of the application object,
// shared by all its instances).
// TODO(KrCOM): a skeleton that answers IDispatch and a Count of 0; its
// members and the loaded menu groups come with the menu groups collection.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrAcadMenuGroups : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadMenuGroups>
{
public:
    BEGIN_COM_MAP(CKrAcadMenuGroups)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadMenuGroups)
    END_COM_MAP()

    HRESULT get_Count(LONG* count) override;
};
