#pragma once
// The application's menu bar (a child of the application object,
// shared by all its instances).
// TODO(KrCOM): a skeleton that answers IDispatch and a Count of 0; its
// members and the menus of the menu bar come with the menu bar.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrAcadMenuBar : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadMenuBar>
{
public:
    BEGIN_COM_MAP(CKrAcadMenuBar)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadMenuBar)
    END_COM_MAP()

    HRESULT get_Count(LONG* count) override;
};
