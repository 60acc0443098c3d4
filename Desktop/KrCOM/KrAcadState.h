#pragma once
// The state object (coclass AcadState): tells a client whether the program
// is idle enough for its calls. The application's GetAcadState makes a new
// one on every call; clients cannot create it.
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"

class CKrAcadState : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadState>
{
public:
    BEGIN_COM_MAP(CKrAcadState)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadState)
    END_COM_MAP()

    HRESULT get_Application(IDispatch** application) override;
    // False without an active drawing and while a command runs in it.
    HRESULT get_IsQuiescent(VARIANT_BOOL* quiescent) override;
};
